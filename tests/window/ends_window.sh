#!/usr/bin/env bash
# The answers that end a program, in a real window under Xvfb: each message
# stays on the text screen (and in the transcript), the title asks for a key,
# and the key ends the program with its usual exit code.
# Argument 1: the build directory.
source "$(dirname "$0")/lib/window.bash"
window_begin "$@"

# program | first line on stdout to wait for | keys, one by one | message | exit code
ends=(
  "partibox|Repulsive atom-wall potential|n 0 Return 2 0 0 0 Return|sorry, maximum is 1000 atoms|0"
  "partibox|Repulsive atom-wall potential|n 0 Return 0 Return|too few atoms: at least 1|0"
  "spinlat|select boundary conditions:|5 Return|sorry, boundary conditions are 0 to 3|0"
  "spinlat|select boundary conditions:|2 Return 2 4 9 Return|sorry, maximum is 248|0"
  "spinlat|select boundary conditions:|0 Return 2 Return|too small lattice|0"
)
for row in "${ends[@]}"; do
  IFS='|' read -r program ready keys message code <<<"$row"
  echo "--- $program: $message"
  dir="$work/$program-${#message}-$RANDOM"
  mkdir -p "$dir"
  window_start_program "$dir" "$build/$program/$program"
  window_find "$program"
  window_wait_for_text "$dir/stdout.txt" "$ready"
  sleep 0.3
  for key in $keys; do
    window_keys "$key"
    sleep 0.1
  done
  window_wait_for_text "$dir/stdout.txt" "$message"
  window_wait_title "$program - press a key to end"
  sleep 0.5
  kill -0 "$WINDOW_PID" 2>/dev/null || window_fail "$program closed its window after '$message' without a key"
  if grep -q "press a key to end" "$dir/stdout.txt"; then window_fail "the key line went to stdout"; fi
  window_keys x
  window_wait_exit
  [[ "$WINDOW_EXIT" == "$code" ]] || window_fail "$program ended with $WINDOW_EXIT after '$message', not $code"
done
echo "ends window test passed"
