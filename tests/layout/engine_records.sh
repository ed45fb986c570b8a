#!/usr/bin/env bash
# No engine names a field of its screens: each program's screen-only names
# (below) appear in no code line of PROGRAM/engine, so the engine's record
# holds only the simulation. A program on the pending list still keeps them
# there: it passes while it does and fails once it no longer does, so that
# the list is kept true.
set -euo pipefail
root=$(cd "${1:?usage: engine_records.sh SOURCE_DIR}" && pwd)

# PROGRAM: the names that only its screens may hold.
screen_fields=(
  "partibox: quietMode trailColour trailOn graphDriver graphMode aspectX aspectY scaleX scaleY
   defaultAtomRadius atomRadius screenPos panelX panelY"
  "spinlat: plusColour minusColour cellWidth cellHeight barWidth barHeight aspectX aspectY
   graphDriver graphMode legendX legendY cellLeft cellTop"
)
# Programs whose engine record still holds its screen fields, until they move.
pending=()

failed=0
for row in "${screen_fields[@]}"; do
  program=${row%%:*}
  names=$(echo ${row#*:} | tr ' ' '|')
  engine="$root/$program/engine"
  [[ -d "$engine" ]] || { echo "no directory $engine"; exit 1; }
  # Code lines only: a comment may name a field of the screens.
  hits=$(find "$engine" -type f \( -name '*.cpp' -o -name '*.h' \) | sort | while read -r file; do
    sed 's://.*$::' "$file" | grep -nwE "$names" | sed "s|^|${file#"$root/"}:|" || true
  done)
  is_pending=0
  for p in "${pending[@]}"; do [[ "$p" == "$program" ]] && is_pending=1; done
  if (( is_pending )); then
    if [[ -n "$hits" ]]; then
      echo "$program/engine still names fields of its screens (known, pending)"
    else
      echo "$program/engine names no field of its screens now: take it off the pending list"
      failed=1
    fi
  elif [[ -n "$hits" ]]; then
    echo "$hits"
    echo "$program/engine names fields of its screens (above): keep them in the screens' view record"
    failed=1
  else
    echo "$program/engine names no field of its screens"
  fi
done
exit $failed
