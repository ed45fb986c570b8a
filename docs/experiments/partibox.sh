#!/usr/bin/env bash
# partibox.sh [--quick] [OUTDIR]: virial pressure against temperature of the
# 64-atom gas at density 1/6 (periodic cell), by NVT Monte Carlo and by NVT
# molecular dynamics (friction thermostat), one scripted run per method and
# temperature; and the dilute gas (density 0.04) by Monte Carlo against the
# virial series P = rho T (1 + B2(T) rho), B2 of u(r) = 1/r^8 - 1/r^4 by
# numerical integration. Writes OUTDIR/partibox-*.csv (the logs),
# OUTDIR/partibox.dat (T, P by MC, error, P by MD, error) and
# OUTDIR/partibox-dilute.dat (T, rho, P by MC, error, B2, P of the series).
# --quick: T = 1 only (and the dilute gas at T = 2), shorter (the test runs this).
set -euo pipefail
source "$(dirname "$0")/common.sh"
start_experiment "$@"
out=$(cd "$out" && pwd)
runner=$(cd "$(dirname "$runner")" && pwd)/$(basename "$runner")

side=19.5959179  # 64 atoms at density 1/6
dilute_side=40   # 64 atoms at density 0.04
dilute_T=2
if ((quick)); then
  temperatures="1"; steps=20000; dilute_steps=40000
else
  temperatures="0.7 1 1.5 2 2.5"; steps=150000; dilute_steps=150000
fi

# A start file: 64 atoms on an 8 x 8 square grid in a periodic cell of side L, at T.
start_file() {
  awk -v L="$2" -v T="$3" 'BEGIN {
    printf "64 n\r\n%.7f L\r\n%.3f T\r\n0.010 h\r\n2.594 Tmax\r\n1.000 dadj\r\n0.000 walldens\r\n2 bc\r\n     x         y\r\n", L, T
    for (i = 0; i < 8; i++) for (j = 0; j < 8; j++) printf "%10.5f %10.5f\r\n", (i + 0.5) * L / 8, (j + 0.5) * L / 8
  }' > "$1"
}

# run NAME L T METHOD STEPS: one run in its own directory (each reads its own start file).
run() {
  local name=$1 dir="$out/$1"
  mkdir -p "$dir"
  start_file "$dir/partibox.dup" "$2" "$3"
  {
    fill_template "$experiments_dir/partibox.script"
    # Monte Carlo first takes the grid apart; m then gives molecular dynamics
    # with fresh velocities at T.
    [[ $4 == MD ]] && printf 'wait 2000\nkey m\n'
    printf 'wait %d\nkey Esc\ntype N\n' "$5"
  } > "$dir/run.script"
  # partibox reads its start file from the working directory.
  (cd "$dir" && "$runner" --seed 2026 --log "$out/$name.csv" run.script partibox . > /dev/null)
}

running=0
for T in $temperatures; do
  for method in MC MD; do
    run "partibox-$method-T$T" "$side" "$T" "$method" "$steps" &
    if (( ++running >= ${JOBS:-4} )); then wait -n; ((running--)); fi
  done
done
run "partibox-dilute-T$dilute_T" "$dilute_side" "$dilute_T" MC "$dilute_steps" &
wait

{
  echo "# T P_MC error P_MD error  (N 64, L $side, periodic; logstats: equilibration chosen, blocking errors, nan: no plateau)"
  for T in $temperatures; do
    read -r _ mc mc_error _ < <(segment_stats "$out/partibox-MC-T$T.csv" P T method "NVT MC")
    read -r _ md md_error _ < <(segment_stats "$out/partibox-MD-T$T.csv" P T method "NVT MD")
    echo "$T $mc $mc_error $md $md_error"
  done
} > "$out/partibox.dat"

# B2(T) = -pi * integral (exp(-u(r)/T) - 1) r dr: Simpson's rule to r = 30, the
# tail beyond from its leading term 1 / (2 T r^2).
b2() {
  awk -v T="$1" 'function f(r,   u) { if (r < 0.05) return -r; u = r^-8 - r^-4; return (exp(-u / T) - 1) * r }
    BEGIN { R = 30; n = 300000; h = R / n; s = f(0) + f(R)
            for (i = 1; i < n; i++) s += (i % 2 ? 4 : 2) * f(i * h)
            printf "%.6f\n", -3.14159265358979324 * (s * h / 3 + 1 / (2 * T * R * R)) }'
}
{
  echo "# T rho P_MC error B2 P_virial  (N 64, L $dilute_side, periodic; P_virial = rho T (1 + B2 rho))"
  read -r _ p p_error _ < <(segment_stats "$out/partibox-dilute-T$dilute_T.csv" P T)
  B2=$(b2 "$dilute_T")
  awk -v T="$dilute_T" -v L="$dilute_side" -v p="$p" -v e="$p_error" -v b="$B2" \
    'BEGIN { rho = 64 / (L * L); printf "%s %.6f %s %s %s %.6f\n", T, rho, p, e, b, rho * T * (1 + b * rho) }'
} > "$out/partibox-dilute.dat"
cat "$out/partibox.dat" "$out/partibox-dilute.dat"
echo "plot: gnuplot -e \"dir='$out'\" $experiments_dir/partibox.gp   (writes $out/partibox.png)"
