#!/usr/bin/env bash
# Runs the window benchmark of spinlat in a private Xvfb display.
#
#   run_under_xvfb.sh BUILD_DIR [--scale N] [benchmark options...]
#       the benchmark with the window at N x 640 x 480 (default 1): the Xvfb
#       screen is sized so that the window's own fitting picks N
#   run_under_xvfb.sh BUILD_DIR --poll-cost [REPETITIONS]
#       the headless attempt rate, then what the polls cost with the window at
#       1x and at 2x (BM_WindowPollCost), each as medians of REPETITIONS
#       (default 5)
set -euo pipefail
build=${1:?usage: run_under_xvfb.sh BUILD_DIR [--scale N | --poll-cost [REPETITIONS]] [benchmark options]}
shift
bench="$build/spinlat/spinlat_window_bench"
[[ -x "$bench" ]] || { echo "missing $bench (build target spinlat_window_bench)" >&2; exit 1; }

xvfb=""
numberFile=$(mktemp)
stopDisplay() {
  if [[ -n "$xvfb" ]]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  xvfb=""
}
trap 'stopDisplay; rm -f "$numberFile"' EXIT

# Starts Xvfb with a screen where a window of scale $1 fits and $1 + 1 does not
# (32 pixels of height stay free for a title bar); sets display.
startDisplay() {
  local scale=$1
  local width=$((640 * scale + 320)) height=$((480 * scale + 32 + 240))
  : >"$numberFile"
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$numberFile" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [[ -s "$numberFile" ]] && break; sleep 0.1; done
  display=":$(head -1 "$numberFile")"
  for _ in $(seq 50); do
    DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
}

runWindow() {
  local scale=$1
  shift
  startDisplay "$scale"
  DISPLAY=$display SDL_AUDIODRIVER=dummy "$bench" "$@"
  stopDisplay
}

# Column NAME of the median row of benchmark $2 in CSV file $1 (counters are
# columns of their own, named in the header).
median() {
  awk -F, -v name="$2" -v column="$3" '
    NR == 1 { for (i = 1; i <= NF; ++i) { h = $i; gsub(/"/, "", h); at[h] = i }; next }
    $1 ~ "^\"?" name "/.*_median\"?$" { print $(at[column]) }' "$1"
}

if [[ "${1:-}" == "--poll-cost" ]]; then
  repetitions=${2:-5}
  headless="$build/bench/spinlat_bench"
  [[ -x "$headless" ]] || { echo "missing $headless (build target spinlat_bench)" >&2; exit 1; }
  options=(--benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true
           --benchmark_format=csv)
  out=$(mktemp -d)
  trap 'stopDisplay; rm -f "$numberFile"; rm -rf "$out"' EXIT
  "$headless" --benchmark_filter='^BM_AttemptsDrawnWithPoll' "${options[@]}" >"$out/headless.csv" 2>/dev/null
  for scale in 1 2; do
    runWindow "$scale" --benchmark_filter='^BM_WindowPollCost' "${options[@]}" >"$out/window$scale.csv" 2>/dev/null
  done
  printf 'medians of %s repetitions; attempts per second\n' "$repetitions"
  printf '  headless, polling:  %.4g\n' "$(median "$out/headless.csv" BM_AttemptsDrawnWithPoll items_per_second)"
  for scale in 1 2; do
    csv=$out/window$scale.csv
    printf '  window %dx: without polls %.4g, polling %.4g: poll cost %.1f %%, of which the poll alone %.1f %%\n' \
      "$scale" "$(median "$csv" BM_WindowPollCost plain_rate)" "$(median "$csv" BM_WindowPollCost poll_rate)" \
      "$(median "$csv" BM_WindowPollCost cost_percent)" "$(median "$csv" BM_WindowPollCost bare_cost_percent)"
    printf '             %.0f frames/s; the main thread used %.1f %% of a core meanwhile\n' \
      "$(median "$csv" BM_WindowPollCost frames)" \
      "$(awk -v v="$(median "$csv" BM_WindowPollCost video_cpu)" 'BEGIN { print 100 * v }')"
  done
  exit 0
fi

scale=1
if [[ "${1:-}" == "--scale" ]]; then
  scale=${2:?--scale needs a number}
  shift 2
fi
runWindow "$scale" "$@"
