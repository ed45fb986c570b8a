#!/usr/bin/env bash
# partibox's engine stays below its screens: no file of engine/ includes one
# of screens/ (the program's main loop, beside main.cpp, joins the two).
set -euo pipefail
root=${1:?usage: engine_below_screens.sh SOURCE_DIR}
engine="$root/partibox/engine"
[[ -d "$engine" ]] || { echo "no directory $engine"; exit 1; }
if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*/)?screens/' -r "$engine"; then
  echo "the engine includes the screens (above): report through the failure handler instead"
  exit 1
fi
echo "partibox/engine includes nothing of partibox/screens"
