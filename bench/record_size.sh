#!/usr/bin/env bash
# The input record's size: each program in a window under Xvfb for SECONDS
# (60 by default) with a key every few seconds (spinlat t T h f s; partibox the
# cursor keys and m at its default sampling of 1 s; ensembox its mouse set-up,
# then l and w), logged; prints the metadata's bytes and lines, those per
# minute, and the cmp of the runner's replay of the log.
# Usage: bench/record_size.sh BUILD_DIR [SECONDS]
set -uo pipefail
build=$(cd "${1:?usage: record_size.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-60}
source "$(dirname "$0")/../tests/window/lib/window.bash"
work=$(mktemp -d)
trap 'window_cleanup; rm -rf "$work"' EXIT
window_start_display
export SDL_AUDIODRIVER=dummy

# Presses the keys in turn, one every few seconds, for the run's length.
keys_for() {  # KEY...
  local end=$((SECONDS + seconds)) i=0 keys=("$@")
  while ((SECONDS < end)); do
    window_keys "${keys[i % ${#keys[@]}]}"
    i=$((i + 1))
    sleep 3
  done
}

report() {  # NAME
  local name=$1 meta=$work/$1.csv.meta bytes lines
  window_wait_exit
  bytes=$(wc -c <"$meta")
  lines=$(grep -c '' "$meta")
  "$build/tools/runner" --replay "$meta" "$work/replay" >/dev/null 2>&1
  if cmp -s "$work/$name.csv" "$work/replay/$name.csv"; then same="cmp: same"; else same="cmp: DIFFERS"; fi
  echo "$name: ${seconds} s, metadata $bytes bytes, $lines lines ($((bytes * 60 / seconds)) bytes a minute), $(grep -c '' "$work/$name.csv") CSV lines, replay $same"
}

window_start_program "$work" "$build/spinlat/spinlat" --log spinlat.csv
window_find spinlat
for _ in 1 2 3 4 5 6 7; do window_keys Return; sleep 0.2; done
keys_for t T h f s
window_keys Escape
report spinlat

window_start_program "$work" "$build/partibox/partibox" --log partibox.csv
window_find partibox
sleep 0.5
window_keys n
for _ in 1 2 3 4 5; do window_keys Return; sleep 0.2; done
keys_for Up Left m Down Right
window_keys Escape n
report partibox

window_start_program "$work" "$build/ensembox/ensembox" --log ensembox.csv
window_find ensembox
sleep 0.5
window_point 400 250
xdotool mousedown 1
for x in 410 420 430; do window_point "$x" 260; done
xdotool mouseup 1
for x in 320 345 370; do window_click "$x" 240; done
window_click 330 250 3
keys_for l w
window_keys Escape
report ensembox
