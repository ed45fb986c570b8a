#!/usr/bin/env bash
# ensembox in a real window under Xvfb: drag the box, click three particles,
# right-click to start, switch the potential, type a pressure at the prompt,
# Enter for the plot, Esc back to the particles, Esc to end with code 0.
# Argument 1: the build directory.
set -euo pipefail
build=${1:?usage: ensembox_window.sh BUILD_DIR}
program="$(cd "$build" && pwd)/ensembox/ensembox"
[[ -x "$program" ]] || { echo "missing $program" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "ensembox window test: $*" >&2
  for f in "$work"/*.out "$work"/*.err; do [[ -f "$f" ]] && { echo "--- $f" >&2; tail -20 "$f" >&2; }; done
  exit 1
}

# A private display.
display=":$((200 + RANDOM % 700))"
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
export SDL_AUDIODRIVER=dummy

(cd "$work" && exec timeout 120 "$program") >"$work/run.out" 2>"$work/run.err" &
program_pid=$!
pids+=("$program_pid")
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^ensembox' 2>/dev/null | head -1 || true)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || fail "no ensembox window appeared"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" || true
sleep 0.5

# The picture may be scaled to the window: map 640 x 480 screen pixels onto it.
geometry=$(xdotool getwindowgeometry --shell "$window")
width=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
alive() { kill -0 "$program_pid" 2>/dev/null || fail "ensembox ended early"; }
point() {  # screen pixel x y of the program
  alive
  xdotool mousemove --window "$window" $(($1 * width / 640)) $(($2 * height / 480))
  sleep 0.15
}
click() {  # x y [button]
  point "$1" "$2"
  xdotool mousedown "${3:-1}"
  sleep 0.2
  xdotool mouseup "${3:-1}"
  sleep 0.2
}
press() {
  alive
  xdotool key --delay 80 "$@"
  sleep 0.3
}

# Size the box by dragging from (400, 250) out to (430, 260): half-size 110.
point 400 250
xdotool mousedown 1
sleep 0.2
for x in 405 410 415 420 425 430; do point "$x" 260; done
xdotool mouseup 1
sleep 0.3
click 320 240
click 345 240
click 320 280
click 330 250 3  # right button: the run starts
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
code=0
wait "$program_pid" || code=$?
[[ $code -eq 0 ]] || fail "ensembox exited with $code"
echo "ensembox window test passed"
