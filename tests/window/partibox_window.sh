#!/usr/bin/env bash
# partibox in a real window under Xvfb: a gas with default answers, a few hot
# keys, help opened and closed, Esc and Y write partibox.dup; a second run
# starts from that file (initial condition 6) and saves it again; a third,
# without the file, keeps its message in the window until a key.
# Argument 1: the build directory.
source "$(dirname "$0")/lib/window.bash"
window_begin "$@"

start() {  # a run in $work, which keeps partibox.dup between runs
  window_start_program "$work" "$build/partibox/partibox"
  window_find partibox
  sleep 0.5
}

press() {  # keys, with a pause for the program to take them
  kill -0 "$WINDOW_PID" 2>/dev/null || window_fail "partibox ended early"
  window_keys "$@"
  sleep 0.3
}

finish() {  # waits for the run to end with code 0
  window_wait_exit
  [[ "$WINDOW_EXIT" == 0 ]] || window_fail "partibox exited with $WINDOW_EXIT"
}

# Run 1: no special start, then boundary, atoms, box, wall density, sampling.
start
press n
for _ in 1 2 3 4 5; do press Return; done
sleep 1
press T G x c p Up Left
press h
sleep 0.5
press r
sleep 0.5
press Escape
press y
finish
[[ -f "$work/partibox.dup" ]] || window_fail "partibox.dup was not written"
grep -q "write configuration to file PARTIBOX.DUP ? (Y/N/C) Y" "$work/stdout.txt" || window_fail "no exit question"
first_count=$(head -1 "$work/partibox.dup" | tr -d '\r')
[[ "$first_count" == "64 n" ]] || window_fail "unexpected first line: $first_count"
[[ $(wc -l <"$work/partibox.dup") -eq $((9 + 64)) ]] || window_fail "partibox.dup has the wrong number of lines"
box=$(sed -n 2p "$work/partibox.dup" | tr -d '\r')

# Run 2: special start, condition 6, sampling; save again.
start
press y
press 6 Return
press Return
sleep 1
press e
press Escape
press y
finish
grep -q "6=read from file PARTIBOX.DUP" "$work/stdout.txt" || window_fail "no initial-condition question"
if grep -q "number of atoms" "$work/stdout.txt"; then window_fail "the file start asked for the atom count"; fi
[[ $(head -1 "$work/partibox.dup" | tr -d '\r') == "64 n" ]] || window_fail "the second save lost the atoms"
[[ $(sed -n 2p "$work/partibox.dup" | tr -d '\r') == "$box" ]] || window_fail "the second run did not keep the box"
# Run 3: no file to start from: the message stays until a key, then code 1.
rm -f "$work/partibox.dup"
start
press y
press 6 Return
sleep 1
kill -0 "$WINDOW_PID" 2>/dev/null || window_fail "the window closed without waiting for a key"
xdotool search --name "^partibox - press a key to end\$" >/dev/null || window_fail "no title asking for a key"
grep -q "cannot read the configuration file partibox.dup" "$work/stderr.txt" || window_fail "no message on stderr"
if grep -q "press a key to end" "$work/stdout.txt"; then window_fail "the key line went to stdout"; fi
press x
window_wait_exit
[[ "$WINDOW_EXIT" == 1 ]] || window_fail "partibox exited with $WINDOW_EXIT after the message, not 1"
echo "partibox window test passed"
