# Shared by the experiment scripts: finds the runner and the output directory,
# and the block-average statistics of a log column.
# RUNNER may name the runner; otherwise build/release's (scripts/test builds it).
experiments_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_root=$(cd "$experiments_dir/../.." && pwd)

find_runner() {
  if [[ -n "${RUNNER:-}" ]]; then
    echo "$RUNNER"
  elif [[ -x "$repo_root/build/release/tools/runner" ]]; then
    echo "$repo_root/build/release/tools/runner"
  else
    echo "no runner found: run scripts/test, or build it with" >&2
    echo "  BUILD_TARGET=runner scripts/build" >&2
    return 1
  fi
}

# The arguments every experiment takes, [--quick] [OUTDIR]: sets quick (0 or
# 1), out (made if missing) and runner.
start_experiment() {
  quick=0
  if [[ "${1:-}" == "--quick" ]]; then quick=1; shift; fi
  out=${1:-experiments-out}
  mkdir -p "$out"
  runner=$(find_runner)
}

# Fills a runner script template: every @NAME@ from the NAME=value arguments.
fill_template() {
  local template=$1
  shift
  local text
  text=$(<"$template")
  for pair in "$@"; do
    text=${text//@${pair%%=*}@/${pair#*=}}
  done
  printf '%s\n' "$text"
}

# block_stats FILE COLUMN SKIP [FILTER_COLUMN FILTER_VALUE]: mean and standard
# error of COLUMN over the data rows of a log after the first SKIP of them,
# from 10 block means (rows far apart in time are nearly independent; the
# blocks absorb the correlation of neighbouring rows). Prints "mean error".
block_stats() {
  awk -F, -v col="$2" -v skip="$3" -v fcol="${4:-0}" -v fval="${5:-}" -v absolute="${ABSOLUTE:-0}" '
    /^#/ || /^[a-z]/ { next }
    fcol > 0 && $fcol != fval { next }
    { seen++; if (seen <= skip || $col == "") next; v = $col + 0; if (absolute && v < 0) v = -v; x[++n] = v }
    END {
      if (n < 10) { print "nan nan"; exit }
      size = int(n / 10); total = 0; sq = 0
      for (b = 0; b < 10; b++) {
        s = 0
        for (i = 1; i <= size; i++) s += x[b * size + i]
        m[b] = s / size; total += m[b]
      }
      mean = total / 10
      for (b = 0; b < 10; b++) sq += (m[b] - mean) ^ 2
      printf "%.6f %.6f\n", mean, sqrt(sq / 9 / 10)
    }' "$1"
}

# group_stats FILE KEYCOL VALCOL [FILTERCOL VALUE]: for each run of rows with
# the same KEYCOL (in order of appearance; only rows whose FILTERCOL is VALUE), the mean and standard error of VALCOL over its
# last three quarters (the first quarter settles after the change), from 10
# block means. Prints "key mean error rows" per group.
group_stats() {
  awk -F, -v key="$2" -v col="$3" -v fcol="${4:-0}" -v fval="${5:-}" '
    /^#/ || /^[a-z]/ { next }
    fcol > 0 && $fcol != fval { next }
    $key != current { current = $key; order[++groups] = current }
    $col != "" { x[groups, ++n[groups]] = $col + 0 }
    END {
      for (g = 1; g <= groups; g++) {
        skip = int(n[g] / 4); count = n[g] - skip; size = int(count / 10)
        if (size < 1) { printf "%s nan nan %d\n", order[g], n[g]; continue }
        total = 0; sq = 0
        for (b = 0; b < 10; b++) {
          s = 0
          for (i = 1; i <= size; i++) s += x[g, skip + b * size + i]
          m[b] = s / size; total += m[b]
        }
        mean = total / 10
        for (b = 0; b < 10; b++) sq += (m[b] - mean) ^ 2
        printf "%s %.6f %.6f %d\n", order[g], mean, sqrt(sq / 9 / 10), n[g]
      }
    }' "$1"
}
