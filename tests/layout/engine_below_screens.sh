#!/usr/bin/env bash
# partibox's engine stays below its screens: no file of engine/ includes one of
# screens/, the prompts and drawing of promptio/, the virtual PC's screen and
# keys (platform/platform.h, platform/backend.h) or SDL. It shows what it does
# only through the hooks it is given (the program's main loop, beside main.cpp,
# joins the two).
set -euo pipefail
root=${1:?usage: engine_below_screens.sh SOURCE_DIR}
engine="$root/partibox/engine"
[[ -d "$engine" ]] || { echo "no directory $engine"; exit 1; }
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]'
above="${include}(([^\">]*/)?screens/|promptio/|platform/platform\.h|platform/backend\.h|SDL2?/|SDL[^\">/]*\.h)"
if grep -nE "$above" -r "$engine"; then
  echo "the engine includes a screen, prompt or drawing header (above): report through a hook instead"
  exit 1
fi
echo "partibox/engine includes nothing of partibox/screens, promptio, the screen or SDL"
