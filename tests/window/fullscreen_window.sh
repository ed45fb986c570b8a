#!/usr/bin/env bash
# Full screen and the data panel on a 1920 x 1080 display, without a window
# manager and with one (openbox): the window opens 16:9 with the panel beside
# the picture; Alt+Enter covers the display and back, with the picture scaled
# and placed for the size the window really has (its white frame at the
# corners, clicks landing on screen pixels); Ctrl+D gives the whole window to
# the picture and back. Argument 1: the build directory.
source "$(dirname "$0")/lib/window.bash"
export WINDOW_SCREEN=1920x1080x24
wm_pid=""
WINDOW_AT_EXIT='[[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null'
window_begin "$@"

demo=$build/tools/window_demo
pixel_tool=$build/tools/window_pixel
[[ -x "$pixel_tool" ]] || window_fail "no $pixel_tool (Xlib missing?)"

size() { xdotool getwindowgeometry "$WINDOW_ID" | sed -n 's/^ *Geometry: //p'; }
wait_size() {  # WxH: the window has that size (the resize events may lag)
  local tries
  for ((tries = 0; tries < 50; ++tries)); do
    [[ "$(size)" == "$1" ]] && return 0
    sleep 0.1
  done
  window_fail "$2: window is $(size), not $1"
}
# The picture's frame (white, screen pixels 0 and 639, 0 and 479) at window
# pixels x0..x1, y0..y1, with black or the panel just outside it.
expect_picture() {
  local x0=$1 y0=$2 x1=$3 y1=$4 what=$5 colours tries
  for ((tries = 0; tries < 30; ++tries)); do
    colours=$("$pixel_tool" "$WINDOW_ID" "$x0" "$y0" "$x1" "$y1" "$x0" "$y1" "$x1" "$y0" | tr '\n' ' ')
    [[ "$colours" == "ffffff ffffff ffffff ffffff " ]] && break
    sleep 0.1
  done
  [[ "$colours" == "ffffff ffffff ffffff ffffff " ]] ||
    window_fail "$what: corners of the picture at $x0,$y0 $x1,$y1 are $colours"
  if ((x1 + 1 < ${6:-100000})); then
    colours=$("$pixel_tool" "$WINDOW_ID" $((x1 + 1)) $(((y0 + y1) / 2)))
    [[ "$colours" != "ffffff" ]] || window_fail "$what: the picture goes on right of $x1"
  fi
}
click_at() {  # window x y, then the screen pixel the program must see
  xdotool mousemove --window "$WINDOW_ID" "$1" "$2" click 1
  window_wait_for_text "$work/stdout.txt" "click $3 $4" 5
}

run_demo() {  # what: the window manager or none
  local what=$1
  rm -f "$work"/stdout.txt
  window_start_program "$work" "$demo"
  window_find window_demo
  window_wait_for_text "$work/stdout.txt" "window demo of the virtual PC"
  window_type 'x'
  window_keys Return
  window_wait_for_text "$work/stdout.txt" "answer: [x]"
  # 2x fits 1920 x 1080 (with room for a title bar); 16:9 at that height holds the panel.
  wait_size 1706x960 "$what, opened"
  expect_picture 0 0 1279 959 "$what, opened with the panel" 1706
  click_at 640 480 320 240

  # The demo marks where the mouse is: keep it inside the picture as the window moves.
  xdotool mousemove --window "$WINDOW_ID" 600 400
  window_keys alt+Return
  wait_size 1920x1080 "$what, full screen"
  expect_picture 0 0 1439 1079 "$what, full screen" 1920
  click_at 720 540 320 240
  click_at 1437 3 638 1  # off the frame

  xdotool mousemove --window "$WINDOW_ID" 600 400
  window_keys alt+Return
  wait_size 1706x960 "$what, back from full screen"
  expect_picture 0 0 1279 959 "$what, back from full screen" 1706

  window_keys ctrl+d
  expect_picture 213 0 1492 959 "$what, panel hidden" 1706
  click_at 853 480 320 240
  window_keys ctrl+d
  expect_picture 0 0 1279 959 "$what, panel shown again" 1706
  grep -q "^key 4$" "$work/stdout.txt" && window_fail "$what: Ctrl+D reached the program"

  window_keys Escape
  window_wait_exit
  [[ "$WINDOW_EXIT" == 0 ]] || window_fail "$what: exit code $WINDOW_EXIT"
}

run_demo "no window manager"

command -v openbox >/dev/null || window_fail "openbox is not installed (scripts/setup --test)"
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1
run_demo "openbox"
echo "full screen window test passed"
