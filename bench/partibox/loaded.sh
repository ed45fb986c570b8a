#!/usr/bin/env bash
# MD thread scaling with every core held by another busy process: a busy loop
# per core (or BUSY of them), then the fixed thread counts and the automatic
# choice, repeated; the loops end with the script.
#
#   bench/partibox/loaded.sh build/release/bench/partibox_bench [repetitions]
set -euo pipefail
bench=${1:?usage: loaded.sh PARTIBOX_BENCH [REPETITIONS]}
repetitions=${2:-3}
busy=${BUSY:-$(nproc)}
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
for ((k = 0; k < busy; ++k)); do
  bash -c 'while :; do :; done' &
  pids+=($!)
done
sleep 1
"$bench" --benchmark_filter='DynamicsThreads/.*draw:0|DynamicsGas/.*draw:0' \
  --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E '_median'
