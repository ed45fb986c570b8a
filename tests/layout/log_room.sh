#!/usr/bin/env bash
# The log's room keeps its internals: no file outside platform/log/ includes a
# header of platform/log/; everyone else reaches the log through platform/log.h.
set -euo pipefail
root=$(cd "${1:?usage: log_room.sh SOURCE_DIR}" && pwd)
cd "$root"
found=$(find . \( -path './build*' -o -path ./.git -o -path ./platform/log \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/log/' || true)
if [[ -n "$found" ]]; then
  echo "the log's internals are included from outside platform/log/:"
  echo "$found"
  exit 1
fi
echo "only platform/log/ includes the log's internals"
