#!/usr/bin/env bash
# tools/random_runs.sh PROGRAM SEED EVENTS [RUNS]: RUNS seeded random runs
# (default 1) of PROGRAM (partibox, partibox-extreme, spinlat, ensembox) with
# EVENTS random events in all, each on the scripted device through the runner
# with a time limit. A run passes when it ends with code 0 (3, script used up,
# counts as no crash and no hang), makes progress (polls) and leaves every real
# of the state finite. Failing scripts are kept in build/random_runs/.
# Environment: BUILD (default build/release, as scripts/test builds it), TIME_LIMIT seconds per run (300).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ $# -lt 3 || $# -gt 4 ]]; then
  echo "usage: tools/random_runs.sh PROGRAM SEED EVENTS [RUNS]" >&2
  exit 2
fi
program=$1 seed=$2 events=$3 runs=${4:-1}
build=${BUILD:-$root/build/release}
limit=${TIME_LIMIT:-300}
generator="$build/tools/random_script" runner="$build/tools/runner"
[[ -x "$generator" && -x "$runner" ]] || { echo "random_runs.sh: build random_script and runner in $build" >&2; exit 2; }
target=${program%-extreme}
keep="$root/build/random_runs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
per=$(((events + runs - 1) / runs))
tried=0 early=0 failed=0 notes=0 polls=0 peak=0 first_peak=""
for ((k = 0; k < runs; ++k)); do
  s=$((seed + k))
  script="$work/$program-$s.txt"
  "$generator" "$program" "$s" "$per" >"$script" || { echo "generator failed for seed $s" >&2; exit 2; }
  (cd "$work" && exec timeout -s KILL "$limit" "$runner" --report "$script" "$target") >"$work/out" 2>"$work/err"
  code=$?
  report=$(grep '^runner report:' "$work/err" | tail -1)
  why=""
  if [[ $code -eq 137 ]]; then why="hang: killed after ${limit}s"
  elif [[ $code -ne 0 && $code -ne 3 ]]; then why="exit code $code"
  elif [[ -z "$report" ]]; then why="no report"
  elif [[ "$report" != *"state finite"* ]]; then why="state: ${report##*state }"
  fi
  run_polls=$(sed -n 's/.* polls \([0-9]*\) .*/\1/p' <<<"$report")
  if [[ -z "$why" && "${run_polls:-0}" -le 0 ]]; then why="no progress (no polls)"; fi
  if [[ -n "$why" ]]; then
    failed=$((failed + 1))
    mkdir -p "$keep"
    cp "$script" "$keep/"
    cp "$work/err" "$keep/$program-$s.err"
    echo "FAIL $program seed $s: $why (script kept: build/random_runs/$program-$s.txt)" >&2
    tail -3 "$work/err" >&2
    continue
  fi
  [[ "$report" == *"(measurements"* ]] && notes=$((notes + 1))
  polls=$((polls + run_polls))
  rss=$(sed -n 's/.* peak-rss-kb \([0-9]*\) .*/\1/p' <<<"$report")
  [[ -z "$first_peak" ]] && first_peak=$rss
  ((rss > peak)) && peak=$rss
  # Only a run that took its whole script counts its events as tried.
  if [[ "$report" == *"used-up 1"* ]]; then tried=$((tried + per)); else early=$((early + 1)); fi
done
echo "$program: runs $runs, events tried $tried, runs ended early by an orderly exit $early, failed $failed," \
  "runs with non-finite measurements of overlapping atoms $notes," \
  "polls $polls, peak RSS first run ${first_peak:-?} KB, largest $peak KB"
[[ $failed -eq 0 ]]
