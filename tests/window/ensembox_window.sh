#!/usr/bin/env bash
# ensembox in a real window under Xvfb: drag the box, click three particles,
# right-click to start, switch the potential, type a pressure at the prompt,
# Enter for the plot, Esc back to the particles, Esc to end with code 0.
# Argument 1: the build directory.
source "$(dirname "$0")/lib/window.bash"
window_begin "$@"

window_start_program "$work" "$build/ensembox/ensembox"
window_find ensembox
sleep 0.5

alive() { kill -0 "$WINDOW_PID" 2>/dev/null || window_fail "ensembox ended early"; }
press() {
  alive
  window_keys "$@"
  sleep 0.3
}

# Size the box by dragging from (400, 250) out to (430, 260): half-size 110.
window_point 400 250
xdotool mousedown 1
sleep 0.2
for x in 405 410 415 420 425 430; do window_point "$x" 260; done
xdotool mouseup 1
sleep 0.3
window_click 320 240
window_click 345 240
window_click 320 280
window_click 330 250 3  # right button: the run starts
sleep 1
press l w      # Lennard-Jones, back to the square well
press p        # pressure prompt over the graphics
press 1 period Return
sleep 1.5      # samples accumulate
press Return   # plot view
sleep 1
press Escape   # back to the particles
sleep 0.5
alive          # the first Esc did not end the program: the plot was open
press Escape   # ends the program
window_wait_exit
[[ "$WINDOW_EXIT" == 0 ]] || window_fail "ensembox exited with $WINDOW_EXIT"
echo "ensembox window test passed"
