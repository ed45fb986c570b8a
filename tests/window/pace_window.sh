#!/usr/bin/env bash
# The pace in a real window: spinlat's title names its default pace, the
# chords Ctrl+Up, Ctrl+Down, Ctrl+End and Ctrl+Home move it and the title
# follows, and none of them reaches the program: frozen with Space, whose next
# key would resume it (and Up would also raise the field), the picture stays
# as it was. Argument 1: the build directory.
source "$(dirname "$0")/lib/window.bash"
window_begin "$@"

window_start_program "$work" "$build/spinlat/spinlat"
window_find spinlat
window_wait_for_text "$work/stdout.txt" "select boundary conditions:"
window_wait_title "spinlat - pace 32 steps per frame"

# The default answers (periodic, L = 81), then the lattice runs at its own pace.
for _ in 1 2 3 4 5 6 7; do
  window_keys Return
  sleep 0.2
done
window_wait_for_text "$work/stdout.txt" "color of spin -1"
sleep 0.5
window_keys ctrl+Up
window_wait_title "spinlat - pace 64 steps per frame"

window_keys space
sleep 0.3
frozen=$(window_screenshot "$work")
window_keys ctrl+Down
window_wait_title "spinlat - pace 32 steps per frame"
window_keys ctrl+Down
window_wait_title "spinlat - pace 16 steps per frame"
window_keys ctrl+End
window_wait_title "spinlat - full speed"
window_keys ctrl+Home
window_wait_title "spinlat - pace 32 steps per frame"
window_keys ctrl+Up
window_wait_title "spinlat - pace 64 steps per frame"
still=$(window_screenshot "$work")
cmp -s "$frozen" "$still" || window_fail "the picture changed while frozen: a chord reached spinlat"

# A plain key resumes the run, so the frozen picture was a fair test.
window_keys x
sleep 0.5
moving=$(window_screenshot "$work")
cmp -s "$still" "$moving" && window_fail "the lattice did not move after the freeze"
window_keys Escape
window_wait_exit
[[ "$WINDOW_EXIT" == 0 ]] || window_fail "exit code $WINDOW_EXIT after Esc"
echo "pace window test passed"
