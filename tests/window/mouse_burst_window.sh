#!/usr/bin/env bash
# Mouse buttons and the keypad in a real window: 200 clicks 1 ms apart reach
# the program as 200 clicks, a quick right click after a move is one right
# click, and the keypad's Delete with Num Lock off is Delete.
# Argument 1: the build directory.
source "$(dirname "$0")/lib/window.bash"
window_begin "$@"

demo=$build/tools/window_demo

window_start_program "$work" "$demo"
window_find window_demo
window_wait_for_text "$work/stdout.txt" "window demo of the virtual PC"
# A click while the program asks on its text screen (and reads no mouse) holds no key
# back; it shows at the first read of the mouse.
xdotool mousemove --window "$WINDOW_ID" 50 50 click 3
window_keys Return
window_wait_for_text "$work/stdout.txt" "answer: []"
sleep 0.3

clicks=200
xdotool mousemove --window "$WINDOW_ID" 100 100 click --repeat "$clicks" --delay 1 1
for ((t = 0; t < WINDOW_TIMEOUT * 10; t++)); do
  (($(grep -c '^click ' "$work/stdout.txt") >= clicks)) && break
  sleep 0.1
done
seen=$(grep -c '^click ' "$work/stdout.txt")
[[ "$seen" == "$clicks" ]] || window_fail "$seen of $clicks clicks 1 ms apart reached the program"

# A move, then a right click quicker than the program's polls: the second right click.
xdotool mousemove --window "$WINDOW_ID" 300 200 click 3
window_wait_for_text "$work/stdout.txt" "right "
for ((t = 0; t < 20 && $(grep -c '^right ' "$work/stdout.txt") < 2; t++)); do sleep 0.1; done
seen=$(grep -c '^right ' "$work/stdout.txt")
[[ "$seen" == 2 ]] || window_fail "$seen right clicks for two"

window_keys KP_Delete
window_wait_exit
[[ "$WINDOW_EXIT" == 0 ]] || window_fail "exit code $WINDOW_EXIT after a key"
grep -qx "key 0 83" "$work/stdout.txt" || window_fail "the keypad's Delete with Num Lock off was not Delete"
echo "mouse burst window test passed"
