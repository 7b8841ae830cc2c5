#!/usr/bin/env bash
# Times a whole `zor-cli solve FILE` against the solve an engineer would write
# in Python (bench/sparse_newton_reference.py: a Newton with an analytic sparse
# Jacobian and scipy's spsolve, forward substitution for the chain, and
# scipy.optimize.root 'hybr' on the smaller sizes) on the fin, chain and pipes
# systems of bench_compile_against_solve.cpp, checks that the answers agree,
# and prints one table. A bench, run by hand on a quiet machine:
#
#   scripts/install-deps --bench        # NumPy and SciPy (Debian packages)
#   cmake --build build -j4 --target zor-cli
#   bench/compare_with_sparse_newton.sh [ZOR_CLI]   # default build/bin/zor-cli
#
# RUNS=N sets the number of runs each timing takes the best of (5); PYTHON the
# interpreter that has the Debian NumPy and SciPy (/usr/bin/python3).
# zor ms is the wall time of the whole process, its start-up included; the
# start-up alone is that of solving the text `x=1`. The Python figures leave
# out the interpreter's start and the imports but include building the
# Jacobian's structure. The aim beside the fin: a whole ZOR solve at most 2
# times the sparse Newton's time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zor=${1:-$here/../build/bin/zor-cli}
python=${PYTHON:-/usr/bin/python3}
runs=${RUNS:-5}
reference=$here/sparse_newton_reference.py
agree_tol=1e-5

if [ ! -x "$zor" ]; then
  echo "no zor-cli at $zor (build it: cmake --build build -j4 --target zor-cli)" >&2
  exit 2
fi
if ! "$python" -c "import numpy, scipy" 2>/dev/null; then
  echo "$python lacks NumPy or SciPy: run scripts/install-deps --bench" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The best wall time in milliseconds of `zor-cli solve FILE` over $runs runs;
# nothing when a run fails.
best_solve_ms() {
  local best="" t0 t1 us k
  for ((k = 0; k < runs; k++)); do
    t0=${EPOCHREALTIME/[.,]/}
    "$zor" solve "$1" >/dev/null 2>&1 || return 0
    t1=${EPOCHREALTIME/[.,]/}
    us=$((t1 - t0))
    if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
  done
  awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

load() { cut -d' ' -f1-3 /proc/loadavg; }

echo "zor-cli: $zor"
echo "machine: $(nproc) cores, load average $(load) at the start; each timing is the best of $runs runs"

printf 'x=1\n' >"$work/startup.txt"
startup=$(best_solve_ms "$work/startup.txt")
[ -n "$startup" ] || { echo "zor-cli solve fails on x=1" >&2; exit 1; }

rows=()
for case in "fin 100" "fin 1000" "fin 5000" "chain 1000" "chain 10000" "pipes 50" "pipes 500"; do
  set -- $case
  system=$1 n=$2
  text=$work/$system$n.txt
  "$python" "$reference" --text "$system" "$n" >"$text"
  if "$zor" solve --csv "$text" >"$work/$system$n.csv" 2>"$work/$system$n.err"; then
    zor_ms=$(best_solve_ms "$text")
    csv=(--zor-csv "$work/$system$n.csv")
  else
    zor_ms=failed
    csv=()
    echo "zor-cli solve fails on $system N=$n: $(grep -v '^Warning' "$work/$system$n.err" | head -n 1)" >&2
  fi
  aim=""
  [ "$system" = fin ] && aim="<= 2"
  while IFS=$'\t' read -r method ms iterations diff answers; do
    rows+=("$system"$'\t'"$n"$'\t'"$zor_ms"$'\t'"$startup"$'\t'"$method"$'\t'"$ms"$'\t'"$iterations"$'\t'"$diff"$'\t'"$aim"$'\t'"$answers")
  done < <("$python" "$reference" "$system" "$n" --repeats "$runs" "${csv[@]}")
done

echo "load average $(load) at the end"
echo
printf '%s\n' "${rows[@]}" | awk -F'\t' -v tol="$agree_tol" '
  function ratio(a, b) { return (a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && b > 0) ? sprintf("%.2f", a / b) : "-" }
  BEGIN {
    fmt = "%-6s %6s %9s %8s  %-26s %9s %5s %8s %12s %4s %5s  %-12s %s\n"
    printf fmt, "system", "N", "zor ms", "start ms", "Python reference", "Python ms", "iter",
           "zor/ref", "less start", "aim", "agree", "max rel diff", "answers (Python, zor)"
  }
  {
    net = ($3 ~ /^[0-9.]+$/) ? $3 - $4 : "-"
    agree = ($8 == "-" || $8 == "nan") ? "-" : (($8 + 0 <= tol) ? "yes" : "NO")
    printf fmt, $1, $2, $3, $4, $5, $6, $7, ratio($3, $6), ratio(net, $6), $9, agree, $8, $10
  }'
echo
echo "zor ms: whole zor-cli solve process; start ms: the same for the text x=1; less start: (zor ms - start ms) / Python ms."
echo "Python ms: best perf_counter span of the solve from the guesses (no interpreter start, no imports); iter: Newton iterations (hybr: function calls)."
echo "agree: the largest relative difference over every unknown ZOR lists is at most $agree_tol."
