#!/usr/bin/env bash
# spinlat in a real window under Xvfb: start with the default answers, press a
# few command keys, end with Esc; the exit code must be 0.
# Argument 1: the build directory.
set -euo pipefail
build=${1:?usage: spinlat_window.sh BUILD_DIR}
program="$(cd "$build" && pwd)/spinlat/spinlat"
[[ -x "$program" ]] || { echo "missing $program" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A private display; Xvfb picks a free number itself.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

export SDL_AUDIODRIVER=dummy
(cd "$work" && exec timeout 120 "$program") >"$work/out.txt" 2>"$work/err.txt" &
program_pid=$!
pids+=("$program_pid")

window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^spinlat' 2>/dev/null | head -1 || true)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || { echo "no spinlat window appeared" >&2; cat "$work/err.txt" >&2; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" || true
sleep 0.5

press() {  # one key, with a pause for the program to take it
  kill -0 "$program_pid" 2>/dev/null || { echo "spinlat ended early" >&2; cat "$work/err.txt" >&2; exit 1; }
  xdotool key --delay 50 "$@"
  sleep 0.3
}

# Seven questions (boundary, edge, T, h, probability, two colours): all defaults.
for _ in 1 2 3 4 5 6 7; do press Return; done
sleep 1
# Warmer, the critical point, a field step, flip all, a seed, Up (acts as H),
# a freeze and its resuming key.
for key in plus c H f s Up space x; do press "$key"; done
sleep 0.5
press Escape

code=0
wait "$program_pid" || code=$?
if [[ $code -ne 0 ]]; then
  echo "spinlat exited with $code" >&2
  cat "$work/err.txt" >&2
  exit 1
fi
grep -q "select boundary conditions:" "$work/out.txt" || {
  echo "the start-up dialog was not shown" >&2
  exit 1
}
echo "spinlat window test passed"
