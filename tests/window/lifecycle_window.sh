#!/usr/bin/env bash
# The window's life for every program in a real window under Xvfb: resized,
# minimised and restored, unmapped and mapped again, focus lost and regained,
# and closed by its close button at a question, in partibox's quiet mode and
# pause, in spinlat's freeze and at an ensembox prompt. Every run must end
# through its orderly path with exit code 0, in time; partibox asks its exit
# question (answered N: no configuration file).
# Argument 1: the build directory.
source "$(dirname "$0")/lib/window.bash"
window_begin "$@"
export WINDOW_CLOSER="$build/tools/window_close"
[[ -x "$WINDOW_CLOSER" ]] || window_fail "no $WINDOW_CLOSER (needs libx11-dev)"

root_window=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')

run_dir=""
start() {  # PROGRAM NAME: a fresh directory and window
  run_dir="$work/$1-$2"
  mkdir -p "$run_dir"
  window_start_program "$run_dir" "$build/$1/$1"
  window_find "$1"
  echo "--- $1: $2"
}

alive() {
  kill -0 "$WINDOW_PID" 2>/dev/null || window_fail "$1: the program ended early"
}

keys() {  # one key at a time, with time to take it
  local key
  for key in "$@"; do
    window_keys "$key"
    sleep 0.15
  done
}

# Resize, minimise and restore, unmap and map, lose and regain the focus.
shake() {
  local what=$1
  xdotool windowsize "$WINDOW_ID" 900 700
  sleep 0.3
  xdotool windowsize "$WINDOW_ID" 320 240
  sleep 0.3
  xdotool windowminimize "$WINDOW_ID" 2>/dev/null  # no window manager: only a request
  xdotool windowunmap "$WINDOW_ID"
  sleep 0.5
  alive "$what (unmapped)"
  xdotool windowmap "$WINDOW_ID"
  xdotool windowactivate "$WINDOW_ID" 2>/dev/null || true  # needs a window manager
  sleep 0.3
  xdotool windowfocus "$root_window" 2>/dev/null
  sleep 0.5
  alive "$what (focus lost)"
  xdotool windowfocus --sync "$WINDOW_ID" 2>/dev/null || xdotool windowfocus "$WINDOW_ID"
  xdotool windowsize "$WINDOW_ID" 640 480
  sleep 0.3
  alive "$what (restored)"
}

# The close button, then the orderly end (exit code 0 within the time limit).
close_and_expect_exit() {
  local what=$1
  window_close
  if [[ "${2:-}" == asks ]]; then  # the question waits for its answer
    sleep 0.7
    alive "$what (at the exit question)"
    keys n
  fi
  window_wait_exit
  [[ "$WINDOW_EXIT" == 0 ]] || { cat "$run_dir/stderr.txt" >&2; window_fail "$what: exit code $WINDOW_EXIT"; }
  [[ ! -e "$run_dir/partibox.dup" ]] || window_fail "$what: a configuration file was written after N"
  if [[ "${2:-}" == asks ]]; then
    grep -qF "write configuration to file PARTIBOX.DUP ? (Y/N/C) N" "$run_dir/stdout.txt" ||
      window_fail "$what: no exit question answered N"
  fi
}

partibox_title() {  # the first question comes right after the title
  window_wait_for_text "$run_dir/stdout.txt" "Repulsive atom-wall potential"
  sleep 0.3
}

partibox_running() {  # gas with the default answers
  partibox_title
  keys n Return Return Return Return Return
  window_wait_for_text "$run_dir/stdout.txt" "measure sampling rate"
  sleep 1
  alive "partibox start-up"
}

start partibox running
partibox_running
keys m T G
shake "partibox running"
keys r
close_and_expect_exit "partibox running" asks

start partibox question
partibox_title
shake "partibox at a question"
close_and_expect_exit "partibox at its first question"

start partibox menu
partibox_running
keys equal
sleep 0.5
alive "partibox in the parameter menu"
close_and_expect_exit "partibox in the parameter menu" asks

start partibox quiet
partibox_running
keys q
window_wait_for_text "$run_dir/stdout.txt" "Hi, I'm now in a quiet mode"
shake "partibox quiet"
close_and_expect_exit "partibox in quiet mode" asks

start partibox pause
partibox_running
keys space
shake "partibox paused"
close_and_expect_exit "partibox in a pause" asks

spinlat_running() {  # periodic lattice with the default answers
  window_wait_for_text "$run_dir/stdout.txt" "select boundary conditions:"
  keys Return Return Return Return Return Return Return
  window_wait_for_text "$run_dir/stdout.txt" "color of spin -1"
  sleep 1
  alive "spinlat start-up"
}

start spinlat running
spinlat_running
keys plus H
shake "spinlat running"
close_and_expect_exit "spinlat running"

start spinlat question
window_wait_for_text "$run_dir/stdout.txt" "select boundary conditions:"
keys 0 Return Return
window_wait_for_text "$run_dir/stdout.txt" "simulation square edge"
sleep 0.3
close_and_expect_exit "spinlat at a question"

start spinlat freeze
spinlat_running
keys space
shake "spinlat frozen"
close_and_expect_exit "spinlat in its freeze"

# ensembox: the picture may be scaled to the window; map its 640 x 480 pixels.
ensembox_point() {
  local geometry width height
  geometry=$(xdotool getwindowgeometry --shell "$WINDOW_ID")
  width=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
  height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  xdotool mousemove --window "$WINDOW_ID" $(($1 * width / 640)) $(($2 * height / 480))
  sleep 0.15
}
ensembox_click() {  # x y [button]
  ensembox_point "$1" "$2"
  xdotool mousedown "${3:-1}"
  sleep 0.2
  xdotool mouseup "${3:-1}"
  sleep 0.2
}
ensembox_running() {  # a box of half-size 110 with three particles
  sleep 0.5
  ensembox_point 400 250
  xdotool mousedown 1
  sleep 0.2
  local x
  for x in 410 420 430; do ensembox_point "$x" 260; done
  xdotool mouseup 1
  sleep 0.3
  ensembox_click 320 240
  ensembox_click 345 240
  ensembox_click 320 280
  ensembox_click 330 250 3
  sleep 1
  alive "ensembox set-up"
}

start ensembox running
ensembox_running
keys l
shake "ensembox running"
close_and_expect_exit "ensembox running"

start ensembox setup
sleep 0.5
ensembox_point 400 250
shake "ensembox in its set-up"
close_and_expect_exit "ensembox in the mouse set-up"

start ensembox prompt
ensembox_running
keys p 1
shake "ensembox at a prompt"
close_and_expect_exit "ensembox at a prompt"

echo "lifecycle window test passed"
