#!/usr/bin/env bash
# partibox in a real window under Xvfb: a gas with default answers, a few hot
# keys, help opened and closed, Esc and Y write partibox.dup; a second run
# starts from that file (initial condition 6) and saves it again.
# Argument 1: the build directory.
set -euo pipefail
build=${1:?usage: partibox_window.sh BUILD_DIR}
program="$build/partibox/partibox"
[[ -x "$program" ]] || { echo "missing $program" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "partibox window test: $*" >&2
  for f in "$work"/*.out "$work"/*.err; do [[ -f "$f" ]] && { echo "--- $f" >&2; tail -20 "$f" >&2; }; done
  exit 1
}

# A private display.
display=":$((200 + RANDOM % 700))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
export SDL_AUDIODRIVER=dummy

program_pid=""
start() {  # $1: name of the run's output files
  (cd "$work" && exec timeout 120 "$program") >"$work/$1.out" 2>"$work/$1.err" &
  program_pid=$!
  pids+=("$program_pid")
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^partibox' 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "no partibox window appeared"
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" || true
  sleep 0.5
}

press() {  # keys, with a pause for the program to take them
  kill -0 "$program_pid" 2>/dev/null || fail "partibox ended early"
  xdotool key --delay 60 "$@"
  sleep 0.3
}

finish() {  # waits for the run to end with code 0
  local code=0
  wait "$program_pid" || code=$?
  [[ $code -eq 0 ]] || fail "partibox exited with $code"
}

# Run 1: no special start, then boundary, atoms, box, wall density, sampling.
start first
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
[[ -f "$work/partibox.dup" ]] || fail "partibox.dup was not written"
grep -q "write configuration to file PARTIBOX.DUP ? (Y/N/C) Y" "$work/first.out" || fail "no exit question"
first_count=$(head -1 "$work/partibox.dup" | tr -d '\r')
[[ "$first_count" == "64 n" ]] || fail "unexpected first line: $first_count"
[[ $(wc -l <"$work/partibox.dup") -eq $((9 + 64)) ]] || fail "partibox.dup has the wrong number of lines"
box=$(sed -n 2p "$work/partibox.dup" | tr -d '\r')

# Run 2: special start, condition 6, sampling; save again.
start second
press y
press 6 Return
press Return
sleep 1
press e
press Escape
press y
finish
grep -q "6=read from file PARTIBOX.DUP" "$work/second.out" || fail "no initial-condition question"
if grep -q "number of atoms" "$work/second.out"; then fail "the file start asked for the atom count"; fi
[[ $(head -1 "$work/partibox.dup" | tr -d '\r') == "64 n" ]] || fail "the second save lost the atoms"
[[ $(sed -n 2p "$work/partibox.dup" | tr -d '\r') == "$box" ]] || fail "the second run did not keep the box"
echo "partibox window test passed"
