#!/usr/bin/env bash
# Each program's engine stays below its screens: no file of PROGRAM/engine
# includes, itself or through the headers it includes, anything of
# PROGRAM/screens, promptio/, platform/platform.h, platform/backend.h or SDL
# (the main loop beside main.cpp joins the two). PROGRAM:screens checks only
# PROGRAM/screens, for an engine that still reaches a prompt or drawing header.
set -euo pipefail
usage="usage: engine_below_screens.sh SOURCE_DIR PROGRAM[:screens]..."
root=$(cd "${1:?$usage}" && pwd)
shift
(( $# > 0 )) || { echo "$usage"; exit 2; }

# The header a line's #include names, as it is written.
included() {
  sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^">]+[">]).*/\1/p' "$1"
}

# The file a quoted include names, relative to the source folder (root first,
# then beside the including file); empty when it is not one of ours.
resolve() {
  local name=$1 from=$2
  if [[ -f "$root/$name" ]]; then
    realpath -m --relative-to="$root" "$root/$name"
  elif [[ -f "$(dirname "$root/$from")/$name" ]]; then
    realpath -m --relative-to="$root" "$(dirname "$root/$from")/$name"
  fi
}

failed=0
for entry in "$@"; do
  program=${entry%%:*}
  strict=1
  [[ "$entry" == *:screens ]] && strict=0
  engine="$root/$program/engine"
  [[ -d "$engine" ]] || { echo "no directory $engine"; exit 1; }
  forbidden="^$program/screens/"
  if (( strict )); then
    forbidden="$forbidden|^promptio/|^platform/platform\.h$|^platform/backend\.h$|(^|/)SDL[^/]*\.h$"
  fi
  declare -A parent=()
  queue=()
  while IFS= read -r file; do
    file=$(realpath -m --relative-to="$root" "$file")
    parent[$file]=""
    queue+=("$file")
  done < <(find "$engine" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
  bad=0
  for ((i = 0; i < ${#queue[@]}; ++i)); do
    file=${queue[$i]}
    while IFS= read -r spelled; do
      name=${spelled:1:${#spelled}-2}
      target=$name
      if [[ "$spelled" == \"* ]]; then
        resolved=$(resolve "$name" "$file")
        [[ -n "$resolved" ]] && target=$resolved
      fi
      if [[ "$target" =~ $forbidden ]]; then
        chain="$target"
        at=$file
        while [[ -n "$at" ]]; do
          chain="$at -> $chain"
          at=${parent[$at]}
        done
        echo "$chain"
        bad=1
      elif [[ "$spelled" == \"* && -n "${resolved:-}" && -z "${parent[$target]+set}" ]]; then
        parent[$target]=$file
        queue+=("$target")
      fi
    done < <(included "$root/$file")
  done
  unset parent
  if (( bad )); then
    if (( strict )); then
      echo "$program/engine reaches a screen, prompt or drawing header (above): show through a hook it is given"
    else
      echo "$program/engine reaches $program/screens (above): report through a handler it is given"
    fi
    failed=1
  elif (( strict )); then
    echo "$program/engine includes nothing of $program/screens, promptio/, platform/platform.h, platform/backend.h or SDL"
  else
    echo "$program/engine includes nothing of $program/screens"
  fi
done
exit $failed
