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

# The box of half-size 110, three disks.
window_ensembox_setup  # the right button starts the run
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
