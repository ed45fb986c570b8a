#!/usr/bin/env bash
# spinlat in a real window started by a set-up: no typing, and held at its
# first poll it shows the picture the runner shows for the same answers
# typed; Ctrl+P pauses (the title says so, the picture stands) and resumes;
# Ctrl+R starts the run again from the inputs of its set-up, no question asked;
# --save-setup writes the set-up the runner saves for the typed answers.
# Argument 1: the build directory.
set -uo pipefail
build=$(cd "${1:?usage: setup_window.sh BUILD_DIR}" && pwd)
source "$(dirname "$0")/lib/window.bash"

work=$(mktemp -d)
trap 'window_cleanup; rm -rf "$work"' EXIT

answers='line 0
line 12
line 2.2
line
line
type +
type -
type -
type +
line
line'
printf '%s\npause\n' "$answers" >"$work/held.script"
mkdir -p "$work/device"
printf '%s\npause\nkey F12\nresume\nwait 100\nkey Esc\n' "$answers" >"$work/typed.txt"
"$build/tools/runner" --seed 7 --save-setup "$work/device.script" "$work/typed.txt" spinlat \
  "$work/device" >/dev/null 2>"$work/runner.err" || window_fail "the runner could not run the typed answers"

window_start_display
export SDL_AUDIODRIVER=dummy
window_start_program "$work" "$build/spinlat/spinlat" --seed 7 --setup held.script \
  --save-setup saved.script
window_find spinlat
window_wait_title "spinlat - paused"
shot=$(window_screenshot "$work")
cmp "$shot" "$work"/device/screen-*.png || window_fail "the set-up's first picture is not the typed answers'"
grep -q "right column spins (+/-/Random/Cancel) ? +" "$work/stdout.txt" ||
  window_fail "the transcript lacks the set-up's answers"

window_keys ctrl+p  # resumes
sleep 1
[[ "$(window_title)" != *paused* ]] || window_fail "Ctrl+P did not resume"
window_keys ctrl+p
window_wait_title "spinlat - paused"
first=$(window_screenshot "$work")
sleep 1
second=$(window_screenshot "$work")
cmp "$first" "$second" || window_fail "the paused picture moved"
window_keys Pause  # the Pause key resumes too
sleep 0.5
[[ "$(window_title)" != *paused* ]] || window_fail "Pause did not resume"

window_keys ctrl+r  # the run again from the inputs of its set-up
for ((tries = 0; tries < 50; ++tries)); do
  [[ $(grep -c "color of spin -1" "$work/stdout.txt") -eq 2 ]] && break
  sleep 0.1
done
[[ $(grep -c "color of spin -1" "$work/stdout.txt") -eq 2 ]] ||
  window_fail "the restart did not take the answers once more"
sleep 0.5
kill -0 "$WINDOW_PID" 2>/dev/null || window_fail "spinlat ended after the restart"
window_keys Escape
window_wait_exit
[[ "$WINDOW_EXIT" == 0 ]] || window_fail "exit code $WINDOW_EXIT after Esc"
cmp "$work/saved.script" "$work/device.script" || window_fail "--save-setup differs from the runner's"
echo "setup window test passed"
