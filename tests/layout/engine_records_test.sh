#!/usr/bin/env bash
# The record check on a small tree of its own: each row gives a line of
# partibox's and of spinlat's engine record and whether the check must pass.
set -euo pipefail
check=$(cd "$(dirname "$0")" && pwd)/engine_records.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/partibox/engine" "$tree/spinlat/engine"

rows=(
  # partibox's line                       | spinlat's line                 | expected
  '  float boxSize = 0.0f;                 |  float temperature;            |pass'
  '  int16_t atomRadius = 0;               |  float temperature;            |fail'
  '  Pixel2 screenPos[kMaxAtoms + 1];      |  float temperature;            |fail'
  '  if (!s.quietMode) ReportMove(i);      |  float temperature;            |fail'
  '  float step;  // unlike scaleX         |  float temperature;            |pass'
  '  float scaleXY;                        |  float temperature;            |pass'
  '  float boxSize = 0.0f;                 |  float cellWidth;              |fail'
  '  float boxSize = 0.0f;                 |  int16_t cellLeft[kArraySide]; |fail'
  '  float boxSize = 0.0f;                 |  int16_t edge;  // not legendX |pass'
)
failures=0
for row in "${rows[@]}"; do
  IFS='|' read -r parti spin expected <<<"$row"
  printf '%s\n' "$(sed 's/[[:space:]]*$//' <<<"$parti")" > "$tree/partibox/engine/state.h"
  printf '%s\n' "$(sed 's/[[:space:]]*$//' <<<"$spin")" > "$tree/spinlat/engine/lattice.h"
  expected=${expected// /}
  if bash "$check" "$tree" > "$tree/out" 2>&1; then got=pass; else got=fail; fi
  if [[ "$got" != "$expected" ]]; then
    echo "'$parti' with '$spin': $got, expected $expected"
    cat "$tree/out"
    failures=1
  fi
done
(( failures == 0 )) && echo "the record check passes and fails where it should"
exit $failures
