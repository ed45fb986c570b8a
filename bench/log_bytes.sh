#!/usr/bin/env bash
# bench/log_bytes.sh [RUNNER]: bytes an hour of observables log, for each
# program, at full speed and at the program's default pace, with every
# measurement written (--log-every 1, what the log wrote before it was
# thinned) and with the default thinning (under 100 rows a second).
#
# The runner's clock is virtual (a tick per poll), and the thinning reads
# that clock. So a full-speed run first times its polls on the real clock;
# the thinned run then ticks that long per poll, and its virtual hour is
# about a real one. At the default pace the virtual clock is the program's
# own pace (frames of polls), so both runs count virtual seconds.
# Prints one line per case: program, case, pace, bytes/hour every row, bytes/hour thinned.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runner=${1:-${RUNNER:-$root/build/release/tools/runner}}
polls=${POLLS:-2000000}
work=$(mktemp -d /tmp/log_bytes_XXXXXX)
trap 'rm -rf "$work"' EXIT

# The start-up of each case, and what ends it.
start_of() {
  case $1 in
    spinlat-L81) printf 'line 2\nline 81\nline\nline\nline\nline\nline\n' ;;
    spinlat-L5) printf 'line 2\nline 5\nline\nline\nline\nline\nline\n' ;;
    partibox-gas) printf 'type Y\nline 0\nline 2\nline\nline\nline 0\n' ;;  # sampling 0: a block per step
    ensembox-3disks)
      printf 'mouse 441 361\npress left\nwait 2\nrelease left\nwait 2\n'
      for x in 284 320 356; do printf 'mouse %s 240\npress left\nrelease left\nwait 2\n' "$x"; done
      printf 'press right\nrelease right\n' ;;
  esac
}
end_of() {
  case $1 in
    partibox-*) printf 'key Esc\ntype N\n' ;;
    *) printf 'key Esc\n' ;;
  esac
}

# run CASE PACE EVERY TICK: bytes of the log and the seconds the run took (real, and virtual by the ticks).
run() {
  local name=$1 pace=$2 every=$3 tick=$4 program=${1%%-*}
  local script="$work/$name.script" log="$work/$name.csv"
  {
    [[ -n $tick ]] && printf 'tick %s\n' "$tick"
    [[ $pace == default ]] && printf 'pace default\n'
    start_of "$name"
    printf 'wait %s\n' "$polls"
    end_of "$name"
  } > "$script"
  local every_args=()
  [[ $every == 1 ]] && every_args=(--log-every 1)
  rm -f "$log" "$log.meta"
  local t0 t1
  t0=$(date +%s.%N)
  "$runner" --seed 1 --log "$log" "${every_args[@]}" "$script" "$program" "$work" > /dev/null
  t1=$(date +%s.%N)
  echo "$(stat -c %s "$log") $(echo "$t1 - $t0" | bc -l)"
}

# The default pace: 2^level polls a frame, 60 frames a virtual second (the
# tick is made negligible). The levels are the programs' own for each case:
# spinlat's follows the edge (10 sweeps a second: 5 at L = 81, -3 at L = 5),
# partibox's gas Monte Carlo has -2 (a sweep every 4 frames), ensembox 4.
level_of() {
  case $1 in
    spinlat-L81) echo 5 ;;
    spinlat-L5) echo -3 ;;
    partibox-gas) echo -2 ;;
    ensembox-*) echo 4 ;;
  esac
}

printf '%-16s %-8s %16s %16s\n' case pace "every row B/h" "thinned B/h"
for name in spinlat-L81 spinlat-L5 partibox-gas ensembox-3disks; do
  # Full speed: real seconds.
  read -r bytes seconds < <(run "$name" max 1 "")
  full=$(echo "$bytes / $seconds * 3600" | bc -l)
  tick=$(echo "scale=12; $seconds / $polls" | bc -l)
  read -r tbytes _ < <(run "$name" max auto "$tick")
  thinned=$(echo "$tbytes / ($polls * $tick) * 3600" | bc -l)
  printf '%-16s %-8s %16.3e %16.3e\n' "$name" max "$full" "$thinned"
  # Default pace: virtual seconds.
  virtual=$(echo "$polls / 2^$(level_of "$name") / 60" | bc -l)
  read -r bytes _ < <(run "$name" default 1 0.000000001)
  read -r tbytes _ < <(run "$name" default auto 0.000000001)
  printf '%-16s %-8s %16.3e %16.3e\n' "$name" default "$(echo "$bytes / $virtual * 3600" | bc -l)" \
    "$(echo "$tbytes / $virtual * 3600" | bc -l)"
done
