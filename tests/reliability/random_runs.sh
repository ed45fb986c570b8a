#!/usr/bin/env bash
# Short random runs of every program through the runner (fixed seeds): no
# crash, no hang, progress, a finite state and an orderly end.
# Argument 1: the build directory.
set -uo pipefail
build=$(cd "${1:?usage: random_runs.sh BUILD_DIR}" && pwd)
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
status=0
for plan in partibox:5000:5 partibox-extreme:3000:3 spinlat:5000:5 ensembox:5000:5; do
  IFS=: read -r program events runs <<<"$plan"
  BUILD=$build TIME_LIMIT=120 "$tools/random_runs.sh" "$program" 20261 "$events" "$runs" || status=1
done
exit $status
