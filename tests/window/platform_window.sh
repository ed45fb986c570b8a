#!/usr/bin/env bash
# The virtual PC in a real window: typed answers echo on the text screen and
# stdout, Print Screen and F12 save the picture, the mouse maps into screen pixels in
# a resized window, a key ends the program with 0, and the close button ends
# it in order too. Argument 1: the build directory.
source "$(dirname "$0")/lib/window.bash"
window_begin "$@"

demo=$build/tools/window_demo
export WINDOW_CLOSER=$build/tools/window_close

# Answer, graphics, screenshot, a key, as the programs run: the window on the
# main thread, the program beside it.
rm -f "$work"/stdout.txt "$work"/screen-*.png
window_start_program "$work" "$demo"
window_find window_demo
window_wait_for_text "$work/stdout.txt" "window demo of the virtual PC"
window_type 'Ab+=?x'
window_keys BackSpace Return
window_wait_for_text "$work/stdout.txt" "answer: [Ab+=?]"
for key in Print F12; do
  shot=$(window_screenshot "$work" "$key")
  size=$(window_png_size "$shot")
  [[ "$size" == "640 480" ]] || window_fail "$key: screenshot is $size, not 640 480"
done
grep -q "key 0" "$work/stdout.txt" && window_fail "a screenshot key reached the program"
# Resized to 960 x 480, the picture stands 1:1 between two 160-pixel bars.
xdotool windowsize --sync "$WINDOW_ID" 960 480 2>/dev/null || xdotool windowsize "$WINDOW_ID" 960 480
sleep 0.3
xdotool mousemove --window "$WINDOW_ID" 480 240 click 1
window_wait_for_text "$work/stdout.txt" "click 320 240"
xdotool mousemove --window "$WINDOW_ID" 5 470 click 1
window_wait_for_text "$work/stdout.txt" "click 0 470"
window_keys Up
window_wait_exit
[[ "$WINDOW_EXIT" == 0 ]] || { cat "$work/stderr.txt" >&2; window_fail "exit code $WINDOW_EXIT after a key"; }
grep -qF "key 0" "$work/stdout.txt" || window_fail "Up did not arrive as an extended key"
grep -q "^window demo of the virtual PC$" "$work/stdout.txt" || window_fail "stdout lost the title"

# The close button while the program waits for its answer.
rm -f "$work"/stdout.txt
window_start_program "$work" "$demo"
window_find window_demo
window_wait_for_text "$work/stdout.txt" "window demo"
if [[ -x "$WINDOW_CLOSER" ]]; then
  window_close
  window_wait_exit
  [[ "$WINDOW_EXIT" == 0 ]] || window_fail "exit code $WINDOW_EXIT after the close button"
  grep -qF "your answer?" "$work/stdout.txt" || window_fail "the unfinished line was lost on close"
else
  echo "note: no window_close helper (Xlib missing); close button not checked" >&2
  window_keys Escape Return Return
  window_wait_exit
fi
echo "platform window test passed"
