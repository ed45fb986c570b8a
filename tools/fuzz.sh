#!/usr/bin/env bash
# tools/fuzz.sh TARGET|all SECONDS: builds the fuzz targets with clang in
# build/fuzz and runs each for SECONDS on its seed corpus tests/fuzz/TARGET/.
# New corpus entries go to build/fuzz/corpus/TARGET; crash inputs are written
# into tests/fuzz/TARGET/ (as crash-*) so that the normal tests replay them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=(parse_number configuration ensembox_field)
if [[ $# -ne 2 ]]; then
  echo "usage: tools/fuzz.sh TARGET|all SECONDS   (TARGET: ${targets[*]})" >&2
  exit 2
fi
which=$1 seconds=$2
if [[ "$which" != all ]]; then
  [[ " ${targets[*]} " == *" $which "* ]] || { echo "fuzz.sh: unknown target $which" >&2; exit 2; }
  targets=("$which")
fi
"$root/scripts/setup" --fuzz
dir="$root/build/fuzz"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_FUZZERS=ON \
  -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
for t in "${targets[@]}"; do
  cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target "fuzz_$t" >/dev/null
done
status=0
pids=()
for t in "${targets[@]}"; do
  seeds="$root/tests/fuzz/$t"
  work="$dir/corpus/$t"
  mkdir -p "$work" "$seeds"
  log="$dir/fuzz_$t.log"
  echo "fuzzing $t for ${seconds}s (log: $log)"
  (cd "$dir" && "$dir/tools/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
     -rss_limit_mb=2048 -artifact_prefix="$seeds/" "$work" "$seeds" >"$log" 2>&1) &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "$t: clean; $(grep -E '^Done [0-9]+ runs' "$dir/fuzz_$t.log" | tail -1)"
  else
    echo "$t: FAILED, see $dir/fuzz_$t.log and tests/fuzz/$t/crash-*" >&2
    status=1
  fi
done
exit $status
