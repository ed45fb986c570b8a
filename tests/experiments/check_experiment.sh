#!/usr/bin/env bash
# check_experiment.sh BUILD_DIR NAME: runs docs/experiments/NAME.sh --quick on
# the runner of BUILD_DIR, checks its result against the reference, and checks
# that it prints what docs/experiments.md quotes for it.
set -euo pipefail
build=$1
name=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d /tmp/experiment_test_XXXXXX)
trap 'rm -rf "$out"' EXIT
RUNNER="$build/tools/runner" bash "$root/docs/experiments/$name.sh" --quick "$out" > "$out/output.txt"
cat "$out/output.txt"
data="$out/$name.dat"
case $name in
  spinlat)
    # T = 2.0, L = 128: within 0.005 of the exact energy and magnetisation per spin.
    awk '!/^#/ && $1 == "2.0" { found = 1
           de = $2 - $6; dm = $4 - $7; if (de < 0) de = -de; if (dm < 0) dm = -dm
           printf "energy off by %.5f, magnetisation off by %.5f (bound 0.005)\n", de, dm
           if (de > 0.005 || dm > 0.005) bad = 1 }
         END { exit (found && !bad) ? 0 : 1 }' "$data"
    ;;
  partibox)
    # The Monte Carlo and molecular-dynamics pressures agree within three combined standard errors.
    awk '!/^#/ { found = 1; d = $2 - $4; if (d < 0) d = -d; bar = 3 * sqrt($3 * $3 + $5 * $5)
           printf "T %s: MC and MD differ by %.5f (bar %.5f)\n", $1, d, bar
           if (!(bar > 0) || d > bar || $3 > 0.01 || $5 > 0.01) bad = 1 }
         END { exit (found && !bad) ? 0 : 1 }' "$data"
    # The dilute gas on the virial series within three standard errors plus the
    # neglected third term (at most B2^2 rho^2 of rho T), and off the ideal gas.
    awk '!/^#/ { found = 1; T = $1; rho = $2; p = $3; e = $4; b = $5; series = $6
           d = p - series; if (d < 0) d = -d; bar = 3 * e + rho * T * b * b * rho * rho
           ideal = p - rho * T; if (ideal < 0) ideal = -ideal
           printf "dilute T %s: off the virial series by %.6f (bar %.6f), off the ideal gas by %.6f\n", T, d, bar, ideal
           if (!(e > 0) || d > bar || ideal < 3 * bar) bad = 1 }
         END { exit (found && !bad) ? 0 : 1 }' "$out/partibox-dilute.dat"
    ;;
  ensembox)
    # The density at beta*P = 2 within three standard errors (at least 1 %) of Henderson's.
    awk '!/^#/ { found = 1; d = $2 - $4; if (d < 0) d = -d; bar = 3 * $3 > 0.01 * $4 ? 3 * $3 : 0.01 * $4
           printf "beta*P %s: density off by %.5f (bar %.5f)\n", $1, d, bar
           if (!($3 > 0) || d > bar || $3 > 0.01) bad = 1 }
         END { exit (found && !bad) ? 0 : 1 }' "$data"
    ;;
  *) echo "unknown experiment $name" >&2; exit 2 ;;
esac

# The doc quotes the quick run's lines in the fenced block after the line
# "<!-- quick output: NAME -->"; a change of results must change the doc too.
doc="$root/docs/experiments.md"
awk -v mark="<!-- quick output: $name -->" '
  $0 == mark { marked = 1; next }
  marked && /^```/ { if (inside) { done = 1; exit } inside = 1; next }
  inside { print }
  END { exit done ? 0 : 1 }' "$doc" > "$out/quoted.txt" || {
  echo "docs/experiments.md quotes no quick output for $name (a \"<!-- quick output: $name -->\" line and a fenced block)" >&2
  exit 1
}
grep -v '^plot: ' "$out/output.txt" > "$out/printed.txt" || true
if ! diff -u --label "quoted in docs/experiments.md" --label "printed by $name.sh --quick" "$out/quoted.txt" "$out/printed.txt"; then
  echo "the quick run no longer prints what docs/experiments.md quotes: run docs/experiments/$name.sh --quick and update the doc (its tables too, by the full run)" >&2
  exit 1
fi
echo "the quick run prints what docs/experiments.md quotes"
