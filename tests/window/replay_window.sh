#!/usr/bin/env bash
# A window run of each program with keys pressed mid-run, logged, then run
# again by the runner from its metadata: the replay's CSV must be the same,
# byte for byte. spinlat: t T h f s; partibox: the cursor keys and m;
# ensembox: its mouse set-up and the pressure prompt p.
# Argument 1: the build directory.
set -uo pipefail
build=$(cd "${1:?usage: replay_window.sh BUILD_DIR}" && pwd)
source "$(dirname "$0")/lib/window.bash"

work=$(mktemp -d)
trap 'window_cleanup; rm -rf "$work"' EXIT

window_start_display
export SDL_AUDIODRIVER=dummy

press() {  # keys, with a pause for the program to take them
  kill -0 "$WINDOW_PID" 2>/dev/null || window_fail "the program ended early"
  window_keys "$@"
  sleep 0.3
}

# Ends the run with Esc (and the answers after it), then replays its log.
replay() {  # NAME
  local name=$1
  window_wait_exit
  [[ "$WINDOW_EXIT" == 0 ]] || window_fail "$name exited with $WINDOW_EXIT"
  [[ -s "$work/$name.csv" ]] || window_fail "$name wrote no log"
  "$build/tools/runner" --replay "$work/$name.csv.meta" "$work/replay" >"$work/replay-$name.txt" 2>&1 ||
    window_fail "the replay of $name failed: $(tail -3 "$work/replay-$name.txt")"
  cmp "$work/$name.csv" "$work/replay/$name.csv" ||
    window_fail "the replay of $name gave another CSV"
  echo "$name: $(wc -l <"$work/$name.csv") rows replayed the same; metadata $(wc -c <"$work/$name.csv.meta") bytes"
}

# spinlat: a 16 x 16 lattice between walls, the default answers after it.
window_start_program "$work" "$build/spinlat/spinlat" --log spinlat.csv --pace 4
window_find spinlat
window_wait_for_text "$work/stdout.txt" "select boundary conditions:"
press 0 Return
press 1 6 Return
for _ in 1 2 3; do press Return; done  # T, h, the probability of +1
press plus minus minus plus            # the boundary spins of the four sides
press Return Return                    # the colours
window_wait_for_text "$work/stdout.txt" "color of spin -1"
sleep 0.5
for key in t T h f s t; do
  press "$key"
  sleep 0.3
done
press Escape
replay spinlat

# partibox: the gas with the default answers, the cursor keys shift the atoms, m switches to MD.
window_start_program "$work" "$build/partibox/partibox" --log partibox.csv
window_find partibox
sleep 0.5
press n
for _ in 1 2 3 4; do press Return; done
press 0 period 2 Return  # blocks of 0.2 s: the clock decides where each ends
sleep 1
press Up Left
sleep 0.5
press m
sleep 0.8
press Down Right
sleep 0.5
press Escape n
replay partibox

# ensembox: the box dragged, three disks clicked, the right button starts, p asks the pressure.
window_start_program "$work" "$build/ensembox/ensembox" --log ensembox.csv
window_find ensembox
sleep 0.5
window_ensembox_setup
sleep 1
press p
press 1 period 5 Return
sleep 1
press Escape
replay ensembox
echo "replay window test passed"
