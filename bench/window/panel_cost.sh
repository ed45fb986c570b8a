#!/usr/bin/env bash
# bench/window/panel_cost.sh BUILD [PAIRS] [SECONDS]: what the window's data
# panel costs the program. spinlat runs at full speed in a 1706 x 960 window
# (a private 1920 x 1080 Xvfb, so it opens with the panel); Ctrl+D turns the
# panel off and on every SECONDS (5) for PAIRS (5) pairs, interleaved in one
# run, and the sweeps done in each stretch come from its log's last row.
# Prints each stretch's sweeps a second, the medians and their ratio.
set -uo pipefail
build=$(cd "${1:?usage: panel_cost.sh BUILD [PAIRS] [SECONDS]}" && pwd)
pairs=${2:-5}
seconds=${3:-5}
work=$(mktemp -d)
xvfb=""
program=""
cleanup() {
  [[ -n "$program" ]] && kill "$program" 2>/dev/null
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for ((n = ${BENCH_DISPLAY:-640}; n < ${BENCH_DISPLAY:-640} + 50; ++n)); do
  [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=":$n"
  sleep 1
  kill -0 "$xvfb" 2>/dev/null && break
  xvfb=""
done
[[ -n "$xvfb" ]] || { echo "no Xvfb display" >&2; exit 1; }

(cd "$work" && exec "$build/spinlat/spinlat" --seed 1 --pace max --log run.csv >out.txt 2>&1) &
program=$!
window=""
for ((i = 0; i < 100; ++i)); do
  window=$(xdotool search --onlyvisible --name '^spinlat' 2>/dev/null | head -n 1)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || { echo "no spinlat window" >&2; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null
for _ in 1 2 3 4 5 6 7; do  # the start-up questions, each with its default
  xdotool key --window "$window" Return
  sleep 0.4
done
sleep 2

sweep() { tail -n 1 "$work/run.csv" | cut -d, -f1; }
stretch() {  # sweeps a second over the next $seconds
  local before after start end
  before=$(sweep)
  start=$(date +%s.%N)
  sleep "$seconds"
  after=$(sweep)
  end=$(date +%s.%N)
  echo "($after - $before) / ($end - $start)" | bc -l
}
on=()
off=()
for ((p = 0; p < pairs; ++p)); do
  on+=("$(stretch)")
  xdotool key --window "$window" ctrl+d
  sleep 0.3
  off+=("$(stretch)")
  xdotool key --window "$window" ctrl+d
  sleep 0.3
  printf 'pair %d: panel on %.0f, off %.0f sweeps/s\n' "$((p + 1))" "${on[p]}" "${off[p]}"
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
m_on=$(median "${on[@]}")
m_off=$(median "${off[@]}")
printf 'median: panel on %.0f, off %.0f sweeps/s; on/off %.3f\n' "$m_on" "$m_off" \
  "$(echo "$m_on / $m_off" | bc -l)"
