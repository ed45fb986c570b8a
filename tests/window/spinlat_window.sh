#!/usr/bin/env bash
# spinlat in a real window under Xvfb: the default answers, a few command keys
# while the lattice runs, then Esc; the exit code must be 0.
# Argument 1: the build directory.
source "$(dirname "$0")/lib/window.bash"
window_begin "$@"

window_start_program "$work" "$build/spinlat/spinlat"
window_find spinlat
window_wait_for_text "$work/stdout.txt" "select boundary conditions:"

# Seven questions (boundary, edge, T, h, probability, two colours): Enter keeps each default.
for _ in 1 2 3 4 5 6 7; do
  window_keys Return
  sleep 0.2
done
window_wait_for_text "$work/stdout.txt" "color of spin -1"
sleep 1
kill -0 "$WINDOW_PID" 2>/dev/null || window_fail "spinlat ended before its keys"

# Warmer, the critical point, a field step, flip all, a seed, Up (acts as H),
# renormalise with its "once more" prompt, a freeze and the key that resumes it.
for key in plus c H f s Up r x space x; do
  window_keys "$key"
  sleep 0.2
done
kill -0 "$WINDOW_PID" 2>/dev/null || window_fail "spinlat ended before Esc"
window_keys Escape
window_wait_exit
[[ "$WINDOW_EXIT" == 0 ]] || window_fail "exit code $WINDOW_EXIT after Esc"
echo "spinlat window test passed"
