#!/usr/bin/env bash
# spinlat.sh [--quick] [OUTDIR]: energy and magnetisation per spin of the
# periodic 128 x 128 Ising lattice against temperature, from one scripted run
# per temperature, beside the exact solution (Onsager's energy, Yang's
# spontaneous magnetisation). Writes OUTDIR/spinlat-T*.csv (the logs) and
# OUTDIR/spinlat.dat (T, e, error, |m|, error, exact e, exact m, rows kept,
# tau_int of e and of |m|), the statistics by tools/logstats.
# --quick: T = 2.0 only, shorter run (the test runs this).
set -euo pipefail
source "$(dirname "$0")/common.sh"
start_experiment "$@"

edge=128
if ((quick)); then
  temperatures="2.0"; quick_sweeps=5000
else
  temperatures="1.5 1.6 1.7 1.8 1.9 2.0 2.1 2.15 2.2 2.25 2.3 2.35 2.4 2.5 2.6 2.8 3.0 3.5"
fi
# Sweeps at T: near Tc the magnetisation's tau_int grows to a thousand sweeps
# and more, and a plateau needs 16 blocks of 8 tau_int.
sweeps_at() {
  if ((quick)); then echo "$quick_sweeps"; return; fi
  awk -v T="$1" 'BEGIN { print ((T >= 2.2 && T <= 2.4) ? 400000 : 40000) }'
}

# Exact values of the infinite lattice at T (J = 1): "e m".
exact() {
  awk -v T="$1" 'function cosh(x) { return (exp(x) + exp(-x)) / 2 }
    function sinh(x) { return (exp(x) - exp(-x)) / 2 }
    function tanh(x) { return sinh(x) / cosh(x) }
    function ellipticK(k,   a, b, t, i) {   # complete, first kind, by the arithmetic-geometric mean
      a = 1; b = sqrt(1 - k * k)
      for (i = 0; i < 40; i++) { t = (a + b) / 2; b = sqrt(a * b); a = t }
      return 3.14159265358979324 / (2 * a)
    }
    BEGIN {
      K = 1 / T; k = 2 * sinh(2 * K) / cosh(2 * K) ^ 2
      e = -(cosh(2 * K) / sinh(2 * K)) * (1 + 2 / 3.14159265358979324 * (2 * tanh(2 * K) ^ 2 - 1) * ellipticK(k))
      s = sinh(2 * K) ^ -4; m = s < 1 ? (1 - s) ^ 0.125 : 0
      printf "%.5f %.5f\n", e, m
    }'
}

# One run per temperature, up to JOBS (4) at a time.
running=0
for T in $temperatures; do
  polls=$(( ($(sweeps_at "$T") + 1) * edge * edge / 32 ))
  fill_template "$experiments_dir/spinlat.script" "L=$edge" "T=$T" "POLLS=$polls" > "$out/spinlat-T$T.script"
  "$runner" --seed 2026 --log "$out/spinlat-T$T.csv" "$out/spinlat-T$T.script" spinlat "$out" > /dev/null &
  if (( ++running >= ${JOBS:-4} )); then wait -n; ((running--)); fi
done
wait

summary="$out/spinlat.dat"
echo "# T e_per_spin error abs_m_per_spin error exact_e exact_m rows tau_e tau_m  (L $edge, periodic; logstats: equilibration chosen, blocking errors, nan: no plateau)" > "$summary"
for T in $temperatures; do
  log="$out/spinlat-T$T.csv"
  read -r _ e e_error e_tau rows _ < <(segment_stats "$log" energy_per_spin T)
  read -r _ m m_error m_tau _ < <(ABSOLUTE=1 segment_stats "$log" magnetisation_per_spin T)
  echo "$T $e $e_error $m $m_error $(exact "$T") $rows $e_tau $m_tau" >> "$summary"
done
cat "$summary"
echo "plot: gnuplot -e \"dir='$out'\" $experiments_dir/spinlat.gp   (writes $out/spinlat.png)"
