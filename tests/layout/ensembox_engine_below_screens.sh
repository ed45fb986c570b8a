#!/usr/bin/env bash
# ensembox's engine stays below its screens: no file of engine/ includes one of
# screens/, promptio's, the platform's drawing or backend header, or SDL (a
# move shows what it changed through the hooks the screens give it).
set -euo pipefail
root=${1:?usage: ensembox_engine_below_screens.sh SOURCE_DIR}
engine="$root/ensembox/engine"
[[ -d "$engine" ]] || { echo "no directory $engine"; exit 1; }
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]'
if grep -nE "$include(([^\">]*/)?screens/|promptio/|platform/platform\.h|platform/backend\.h|SDL2?/|SDL[^/\">]*\.h)" \
    -r "$engine"; then
  echo "the engine includes a screen, prompt or drawing header (above): give it a hook instead"
  exit 1
fi
echo "ensembox/engine includes nothing of its screens, promptio, the platform's drawing or SDL"
