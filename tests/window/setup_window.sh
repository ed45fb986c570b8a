#!/usr/bin/env bash
# Each program in a real window started by a set-up: no typing, and held at its
# first poll it shows the picture the runner shows for the same answers
# typed. spinlat then: Ctrl+P pauses (the title says so, the picture stands) and resumes;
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

# partibox and ensembox alike: the set-up held at its first poll, its picture as the runner's.
held_picture() {  # PROGRAM SET-UP END-KEYS...
  local program=$1 setup=$2 shot
  shift 2
  mkdir -p "$work/$program"
  printf '%s\npause\n' "$setup" >"$work/$program/held.script"
  printf '%s\npause\nkey F12\n' "$setup" >"$work/$program/typed.txt"
  # The runner ends when the script is used up, with the picture taken.
  "$build/tools/runner" --seed 7 "$work/$program/typed.txt" "$program" "$work/$program/device" \
    >/dev/null 2>"$work/runner.err"
  ls "$work/$program"/device/screen-*.png >/dev/null 2>&1 ||
    window_fail "the runner took no picture of $program's set-up"
  window_start_program "$work/$program" "$build/$program/$program" --seed 7 --setup held.script
  window_find "$program"
  for ((tries = 0; tries < 100; ++tries)); do
    [[ "$(window_title)" == *" - paused" ]] && break
    sleep 0.1
  done
  [[ "$(window_title)" == *" - paused" ]] || window_fail "$program's set-up did not end in its pause"
  shot=$(window_screenshot "$work/$program")
  cmp "$shot" "$work/$program"/device/screen-*.png ||
    window_fail "$program: the set-up's first picture is not the typed answers'"
  window_keys Pause
  sleep 0.5
  window_keys "$@"
  window_wait_exit
  [[ "$WINDOW_EXIT" == 0 ]] || window_fail "$program exited with $WINDOW_EXIT"
}
held_picture partibox $'key n\nline 1\nline 30\nline\nline\nline 0' Escape n
disks=""
for x in 284 320 356; do disks+=$'\n'"mouse $x 240"$'\nwait 3\npress left\nrelease left\nwait 2'; done
held_picture ensembox $'mouse 441 361\npress left\nwait 2\nrelease left\nwait 2'"$disks"$'\nmouse 300 300\nwait 5\npress right\nrelease right\nwait 3' Escape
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
