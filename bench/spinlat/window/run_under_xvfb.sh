#!/usr/bin/env bash
# Runs the window benchmark of spinlat in a private Xvfb display.
# Usage: run_under_xvfb.sh BUILD_DIR [benchmark options...]
set -euo pipefail
build=${1:?usage: run_under_xvfb.sh BUILD_DIR [benchmark options]}
shift
bench="$build/spinlat/spinlat_window_bench"
[[ -x "$bench" ]] || { echo "missing $bench (build target spinlat_window_bench)" >&2; exit 1; }
numberFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numberFile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$numberFile"' EXIT
for _ in $(seq 100); do [[ -s "$numberFile" ]] && break; sleep 0.1; done
display=":$(head -1 "$numberFile")"
for _ in $(seq 50); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
DISPLAY=$display SDL_AUDIODRIVER=dummy "$bench" "$@"
