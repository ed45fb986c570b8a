#!/usr/bin/env bash
# ensembox.sh [--quick] [OUTDIR]: density of 49 hard disks (diameter 1)
# against beta*P in the isothermal-isobaric ensemble, in one scripted run
# that steps the pressure (key p), beside Henderson's equation of state for
# the hard-disk fluid, beta*P/rho = (1 + eta^2/8) / (1 - eta)^2 with the
# packing fraction eta = pi rho / 4 (Mol. Phys. 30, 971 (1975)). Writes
# OUTDIR/ensembox.csv (the log) and OUTDIR/ensembox.dat (beta*P, rho, error,
# rho by Henderson).
# --quick: beta*P = 2 only, shorter (the test runs this).
set -euo pipefail
source "$(dirname "$0")/common.sh"
start_experiment "$@"

if ((quick)); then
  pressures="2.0"; iterations=8000000
else
  pressures="0.25 0.5 1.0 1.5 2.0 3.0 4.0 5.0 6.0"; iterations=24000000
fi

# One click per disk: columns and rows 36 pixels (3 diameters) apart about the centre.
disks=""
for ((i = 0; i < 7; i++)); do
  for ((j = 0; j < 7; j++)); do
    disks+="mouse $((212 + 36 * i)) $((132 + 36 * j))"$'\n'"press left"$'\n'"release left"$'\n'"wait 2"$'\n'
  done
done
script="$out/ensembox.script"
{
  fill_template "$experiments_dir/ensembox.script" "DISKS=${disks%$'\n'}"
  for p in $pressures; do
    printf 'key p\nline %s\nwait %d\n' "$p" "$iterations"
  done
  echo "key Esc"
} > "$script"
"$runner" --seed 2026 --log "$out/ensembox.csv" "$script" ensembox "$out" > /dev/null

# Henderson's density at beta*P, by bisection (the fluid branch, eta < 0.7).
henderson() {
  awk -v bp="$1" 'function pressure(rho,   eta) { eta = 3.14159265358979324 * rho / 4
                                                   return rho * (1 + eta * eta / 8) / (1 - eta) ^ 2 }
    BEGIN { lo = 0; hi = 0.7 * 4 / 3.14159265358979324
            for (i = 0; i < 60; i++) { mid = (lo + hi) / 2; if (pressure(mid) < bp) lo = mid; else hi = mid }
            printf "%.5f\n", (lo + hi) / 2 }'
}

{
  echo "# beta_P rho error rho_Henderson  (49 hard disks, NPT; logstats: equilibration chosen, blocking errors, nan: no plateau)"
  # The NPT rows of each pressure, their density.
  segment_stats "$out/ensembox.csv" rho1 beta_P ensemble NPT | while read -r p rho error _; do
    echo "$p $rho $error $(henderson "$p")"
  done
} > "$out/ensembox.dat"
cat "$out/ensembox.dat"
echo "plot: gnuplot -e \"dir='$out'\" $experiments_dir/ensembox.gp   (writes $out/ensembox.png)"
