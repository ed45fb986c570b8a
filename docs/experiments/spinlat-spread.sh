#!/usr/bin/env bash
# spinlat-spread.sh [SEEDS] [OUTDIR]: checks spinlat.sh's error bars against
# the spread over seeds. At T = 1.5, 2.25 and 2.3 (the sweeps of spinlat.sh
# at that T) it runs SEEDS (default 20) seeds and writes OUTDIR/spread.dat:
# for the energy and |m| per spin, the mean over seeds, the spread (standard
# deviation of the seeds' means), the median error bar of logstats, how many
# seeds reached a plateau, and the bar of 10 fixed blocks after the first
# 1000 sweeps (the former method) for comparison. JOBS (4) runs at a time.
set -euo pipefail
source "$(dirname "$0")/common.sh"
seeds=${1:-20}
start_experiment "${2:-experiments-out}"
edge=128
# SWEEPS=N runs N sweeps at every T instead (5000: the former experiment).
sweeps_at() { awk -v T="$1" -v n="${SWEEPS:-0}" 'BEGIN { print (n > 0 ? n : (T >= 2.2 && T <= 2.4) ? 400000 : 40000) }'; }

# Mean and standard error of column COL (absolute values) over the rows after
# the first 1000, from 10 equal blocks.
ten_blocks() {
  awk -F, -v col="$2" '/^#/ || /^[a-z]/ { next }
    { if (++seen <= 1000) next; v = $col + 0; if (v < 0) v = -v; x[++n] = v }
    END { size = int(n / 10); t = 0
          for (b = 0; b < 10; b++) { s = 0; for (i = 1; i <= size; i++) s += x[b * size + i]; m[b] = s / size; t += m[b] }
          mean = t / 10; q = 0; for (b = 0; b < 10; b++) q += (m[b] - mean) ^ 2
          printf "%.8f %.8f\n", mean, sqrt(q / 90) }' "$1"
}

# READ_ONLY=1 summarises the logs an earlier run left in OUTDIR.
running=0
for T in 1.5 2.25 2.3; do
  [[ -n "${READ_ONLY:-}" ]] && break
  polls=$(( ($(sweeps_at "$T") + 1) * edge * edge / 32 ))
  fill_template "$experiments_dir/spinlat.script" "L=$edge" "T=$T" "POLLS=$polls" > "$out/spread-T$T.script"
  for ((seed = 1; seed <= seeds; seed++)); do
    "$runner" --seed "$seed" --log "$out/spread-T$T-s$seed.csv" "$out/spread-T$T.script" spinlat "$out" > /dev/null &
    if (( ++running >= ${JOBS:-4} )); then wait -n; ((running--)); fi
  done
done
wait

{
  echo "# T observable seeds mean_over_seeds spread median_logstats_bar plateaus median_10_block_bar spread/logstats spread/10_blocks"
  for T in 1.5 2.25 2.3; do
    for obs in energy_per_spin magnetisation_per_spin; do
      col=4; abs=0
      [[ $obs == magnetisation_per_spin ]] && { col=5; abs=1; }
      for ((seed = 1; seed <= seeds; seed++)); do
        log="$out/spread-T$T-s$seed.csv"
        read -r _ mean error _ < <(ABSOLUTE=$abs segment_stats "$log" "$obs" T)
        echo "$mean $error $(ten_blocks "$log" "$col")"
      done | awk -v T="$T" -v obs="$obs" '
        function median(a, n,   i, j, t) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
                                           return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
        { n++; x[n] = $1; s += $1; if ($2 != "nan") bar[++p] = $2; old[n] = $4 }
        END { mean = s / n; q = 0; for (i = 1; i <= n; i++) q += (x[i] - mean) ^ 2; spread = sqrt(q / (n - 1))
              mb = p ? median(bar, p) : "nan"; mo = median(old, n)
              printf "%s %s %d %.6f %.6f %s %d %.6f %s %.2f\n", T, obs, n, mean, spread, mb, p, mo,
                     p ? sprintf("%.2f", spread / mb) : "nan", spread / mo }'
    done
  done
} > "$out/spread.dat"
cat "$out/spread.dat"
