#!/usr/bin/env bash
# The layout check on a small tree of its own: each row gives an engine file's
# include line, the program's entry and whether the check must pass.
set -euo pipefail
check=$(cd "$(dirname "$0")" && pwd)/engine_below_screens.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/prog/engine" "$tree/prog/screens" "$tree/platform" "$tree/promptio" "$tree/common"
echo '#include "platform/platform.h"' > "$tree/platform/program.h"
echo '#include <cstdint>' > "$tree/platform/random_mix.h"
touch "$tree/platform/platform.h" "$tree/platform/backend.h" "$tree/promptio/services.h" "$tree/prog/screens/screens.h"
echo '#include "platform/program.h"' > "$tree/common/through.h"

rows=(
  # include line                        | entry         | expected
  '#include "platform/random_mix.h"      |prog          |pass'
  '#include <cmath>                      |prog          |pass'
  '#include "prog/screens/screens.h"     |prog          |fail'
  '#include "prog/screens/screens.h"     |prog:screens  |fail'
  '#include "promptio/services.h"        |prog          |fail'
  '#include "promptio/services.h"        |prog:screens  |pass'
  '#include "platform/backend.h"         |prog          |fail'
  '#  include <SDL2/SDL.h>                |prog          |fail'
  '#include "platform/program.h"         |prog          |fail'
  '#include "common/through.h"           |prog          |fail'
  '#include "../../common/through.h"     |prog          |fail'
)
failures=0
for row in "${rows[@]}"; do
  IFS='|' read -r line entry expected <<<"$row"
  line=$(sed 's/[[:space:]]*$//' <<<"$line")
  entry=${entry// /}
  expected=${expected// /}
  printf '%s\n' "$line" > "$tree/prog/engine/step.cpp"
  if bash "$check" "$tree" "$entry" > "$tree/out" 2>&1; then got=pass; else got=fail; fi
  if [[ "$got" != "$expected" ]]; then
    echo "'$line' with $entry: $got, expected $expected"
    cat "$tree/out"
    failures=1
  fi
done
# A header reached through another is named with the chain that reaches it.
printf '#include "../../common/through.h"\n' > "$tree/prog/engine/step.cpp"
bash "$check" "$tree" prog > "$tree/out" 2>&1 || true
if ! grep -qF 'prog/engine/step.cpp -> common/through.h -> platform/program.h -> platform/platform.h' "$tree/out"; then
  echo "the chain to platform/platform.h is not shown"
  failures=1
fi
(( failures == 0 )) && echo "the layout check passes and fails where it should"
exit $failures
