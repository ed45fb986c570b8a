# Shared by the experiment scripts: finds the runner, the log summariser
# (tools/logstats) and the output directory, and reads the summaries.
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

# LOGSTATS may name the log summariser; otherwise the one beside the runner.
find_logstats() {
  local beside
  beside="$(dirname "$1")/logstats"
  if [[ -n "${LOGSTATS:-}" ]]; then
    echo "$LOGSTATS"
  elif [[ -x "$beside" ]]; then
    echo "$beside"
  else
    echo "no logstats beside $1: build it with" >&2
    echo "  BUILD_TARGET=logstats scripts/build" >&2
    return 1
  fi
}

# The arguments every experiment takes, [--quick] [OUTDIR]: sets quick (0 or
# 1), out (made if missing), runner and logstats.
start_experiment() {
  quick=0
  if [[ "${1:-}" == "--quick" ]]; then quick=1; shift; fi
  out=${1:-experiments-out}
  mkdir -p "$out"
  runner=$(find_runner)
  logstats=$(find_logstats "$runner")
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

# segment_stats FILE OBSERVABLE KEY [FILTER_COLUMN FILTER_VALUE]: for each
# segment of a log (a stretch of unchanged parameters, see tools/logstats),
# "KEY mean error tau_int rows dropped status" of OBSERVABLE, with its own
# equilibration left out and the error from the blocking plateau; the error
# and tau_int are nan where no plateau is reached (status no-plateau).
# Segments too short to analyse are left out. ABSOLUTE=1 takes |OBSERVABLE|.
segment_stats() {
  local file=$1 observable=$2 key=$3 fcol=${4:-} fval=${5:-}
  local options=()
  if [[ "${ABSOLUTE:-0}" == 1 ]]; then options=(--abs "$observable"); observable="|$observable|"; fi
  "$logstats" --tsv "${options[@]}" "$file" | awk -F'\t' -v obs="$observable" -v key="$key" -v fcol="$fcol" -v fval="$fval" '
    NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    $col["observable"] != obs || (fcol != "" && $col[fcol] != fval) { next }
    $col["status"] == "too-few" || $col["status"] == "not-measured" { next }
    { print $col[key], $col["mean"], $col["error"], $col["tau_int"], $col["rows"], $col["dropped"], $col["status"] }'
}
