#!/usr/bin/env bash
# partibox's workloads before and after in one interleaved run: the bench of a
# base commit and this one take turns, round after round, so that the load of
# a shared machine falls on both alike; medians of the rounds and the median
# of the per-round ratios. The limit of the sweep's sums (the grouped lanes
# over energies computed beforehand) and the MD thread counts come from this
# build alone.
#
#   git worktree add /tmp/base <commit> && (cd /tmp/base && BUILD_TARGET=partibox_bench scripts/build)
#   bench/partibox/compare.sh /tmp/base/build/release/bench/partibox_bench build/release/bench/partibox_bench [rounds]
set -euo pipefail
base=${1:?usage: compare.sh BASE_BENCH NEW_BENCH [ROUNDS]}
new=${2:?usage: compare.sh BASE_BENCH NEW_BENCH [ROUNDS]}
rounds=${3:-5}
filter='(MonteCarloGas|DynamicsGas)/atoms:(200|1000)/draw:0/|MonteCarloLanesLimit|DynamicsThreads/.*draw:0'
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for ((r = 0; r < rounds; ++r)); do
  "$base" --benchmark_filter="$filter" --benchmark_format=json >"$out/base$r.json" 2>/dev/null
  "$new" --benchmark_filter="$filter" --benchmark_format=json >"$out/new$r.json" 2>/dev/null
done
python3 - "$out" "$rounds" <<'PY'
import json, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
def rates(kind, r):
    runs = json.load(open(f"{out}/{kind}{r}.json"))["benchmarks"]
    return {b["name"].removesuffix("/real_time"): b.get("sweeps/s", b.get("steps/s")) for b in runs}
base = [rates("base", r) for r in range(rounds)]
new = [rates("new", r) for r in range(rounds)]
limit = {200: "MonteCarloLanesLimit/atoms:200", 1000: "MonteCarloLanesLimit/atoms:1000"}
print(f"{'workload':40} {'before':>10} {'after':>10} {'after/before':>12} {'limit':>10} {'after/limit':>11}")
for name in sorted(new[0]):
    if name.startswith("MonteCarloLanesLimit"):
        continue
    after = statistics.median(n[name] for n in new)
    line = f"{name:40} "
    if name in base[0]:
        before = statistics.median(b[name] for b in base)
        ratio = statistics.median(n[name] / b[name] for n, b in zip(new, base))
        line += f"{before:10.1f} {after:10.1f} {ratio:12.2f}"
    else:
        line += f"{'':10} {after:10.1f} {'':12}"
    if name.startswith("MonteCarloGas"):
        f = limit[200 if "atoms:200/" in name else 1000]
        line += f" {statistics.median(n[f] for n in new):10.1f} {statistics.median(n[name] / n[f] for n in new):11.2f}"
    print(line)
PY
