#!/usr/bin/env bash
# partibox.sh [--quick] [OUTDIR]: virial pressure against temperature of the
# 64-atom gas at density 1/6 (periodic cell), by NVT Monte Carlo and by NVT
# molecular dynamics (friction thermostat), one scripted run per method with
# the temperature stepped by keys (t / T: / 1.1, x 1.1). Writes
# OUTDIR/partibox-MC.csv, partibox-MD.csv (the logs) and OUTDIR/partibox.dat
# (T, P by MC, error, P by MD, error).
# --quick: T = 1 only, shorter (the test runs this).
set -euo pipefail
source "$(dirname "$0")/common.sh"
start_experiment "$@"

if ((quick)); then
  steps=20000; down=""; levels=1
else
  # From T = 1 down to 1.1^-4 = 0.683, then up two presses at a time to 1.1^10 = Tmax.
  steps=30000; down="t t t t"; levels=8
fi

for method in MC MD; do
  script="$out/partibox-$method.script"
  {
    fill_template "$experiments_dir/partibox.script"
    # Monte Carlo first takes the random start apart.
    [[ $method == MD ]] && echo "wait 2000"
    [[ -n $down ]] && echo "key $down"
    for ((level = 1; level <= levels; level++)); do
      # m switches between the methods; MD starts afresh at each temperature
      # (new velocities at T), so that no drift of the whole gas carries over.
      if [[ $method == MD ]]; then ((level == 1)) && echo "key m" || echo "key m m"; fi
      echo "wait $steps"
      ((level < levels)) && echo "key T T"
    done
    echo "key Esc"
    echo "type N"
  } > "$script"
  "$runner" --seed 2026 --log "$out/partibox-$method.csv" "$script" partibox "$out" > /dev/null
done

# The rows of each temperature (column 3) and method (column 2), their pressure (column 7).
group_stats "$out/partibox-MC.csv" 3 7 2 "NVT MC" > "$out/partibox-MC.stats"
group_stats "$out/partibox-MD.csv" 3 7 2 "NVT MD" > "$out/partibox-MD.stats"
{
  echo "# T P_MC error P_MD error  (N 64, L 19.596, periodic; block pressures, first quarter of each temperature left out)"
  join <(sort "$out/partibox-MC.stats") <(sort "$out/partibox-MD.stats") | awk '{ print $1, $2, $3, $5, $6 }' | sort -g
} > "$out/partibox.dat"
cat "$out/partibox.dat"
echo "plot: gnuplot -e \"dir='$out'\" $experiments_dir/partibox.gp   (writes $out/partibox.png)"
