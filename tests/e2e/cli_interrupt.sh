#!/usr/bin/env bash
# Ctrl-C (SIGINT) stops a long zor-cli run: message 58 on standard error,
# exit status 1, and no solution printed.
# usage: cli_interrupt.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"; tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
# A job started in the background of a script ignores SIGINT until the
# program sets its own handler: the signal is sent once it catches it.
catches_sigint() {
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null)
  [ -n "$mask" ] && (( (16#$mask >> 1) & 1 ))
}
# check NAME TEXT [COMMAND ARGS...]: Ctrl-C one second into `zor-cli COMMAND
# in.txt ARGS...` (default: solve); TEXT "@FILE" runs on FILE instead.
check() {
  local name=$1 doc="$tmp/in.txt"; shift
  if [ "${1:0:1}" = @ ]; then doc=${1:1}; else printf '%s\n' "$1" > "$doc"; fi
  shift
  local args=("$@")
  [ ${#args[@]} -gt 0 ] || args=(solve)
  "$cli" "${args[0]}" "$doc" "${args[@]:1}" > "$tmp/out" 2> "$tmp/err" &
  pid=$!
  for _ in $(seq 600); do catches_sigint "$pid" || ! kill -0 "$pid" 2>/dev/null && break; sleep 0.05; done
  sleep 1
  kill -INT "$pid" 2>/dev/null
  # The run must end soon after the signal (the limit allows for a loaded
  # machine); a stuck run is killed and fails.
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"; wait "$pid" 2>/dev/null
    fail=$((fail+1)); echo "FAIL $name: still running 30 s after Ctrl-C"; return
  fi
  wait "$pid"; rc=$?
  # A table prints its rows whatever its runs did; nothing else prints a
  # point or a solution after a cancel.
  if [ "$rc" -eq 1 ] && grep -qF "Calculations cancelled by user." "$tmp/err" &&
     { [ ! -s "$tmp/out" ] || [ "${args[0]}" = solvetable ] || [[ " ${args[*]} " == *" --table "* ]]; } &&
     ! grep -q '^Minimization' "$tmp/out"; then
    pass=$((pass+1)); echo "ok $name"
  else
    fail=$((fail+1)); echo "FAIL $name: status $rc, stdout: $(head -c 200 "$tmp/out"), stderr: $(cat "$tmp/err")"
  fi
}
check integral 'y = Integral(t, t, 0, 1, 1e-12)'
check repeat   $'FUNCTION slow(x)\n  i := 0\n  REPEAT\n    i := i + 1\n  UNTIL (i > 1e12)\n  slow := x + i\nEND\na + b = slow(1)\na - b = 1'
check chain    $'FUNCTION slow(x)\n  i := 0\n  REPEAT\n    i := i + 1\n  UNTIL (i > 1e12)\n  slow := x + i\nEND\ny = slow(2)'
# A search whose every trial point integrates finely: Ctrl-C lands inside a
# trial point's solution and cuts it short. Every method (one variable:
# golden section and quadratic; two: the others) and a table of searches
# end as cancelled, showing no point as an optimum; a table of solutions
# says it was cancelled too.
slowint=$'f = Integral((t - x)^2 + (t - y)^2 + 1, t, 0, 1, 1e-6)\n$VarInfo x GUESS=0.2 LOWER=0 UPPER=1\n$VarInfo y GUESS=0.9 LOWER=0 UPPER=1'
for m in golden quadratic; do
  check "minimize_$m" "$slowint"$'\ny = 0.7' minimize f x --method $m
done
for m in variable-metric conjugate nelder-mead genetic direct; do
  check "minimize_$m" "$slowint" minimize f x y --method $m --seed 1
done
# DIRECT at the largest call limit, on an objective quick to solve and the
# finest tolerance, makes its rectangles as it goes: the search starts at
# once and ends as cancelled, however large the limit.
check minimize_direct_huge_limit $'f = (x-0.3)^2 + (y-0.6)^2 + 0.01*sin(40*x)*cos(30*y)\n$VarInfo x GUESS=0.2 LOWER=0 UPPER=1\n$VarInfo y GUESS=0.9 LOWER=0 UPPER=1' \
  minimize f x y --method direct --calls 2000000000 --tol 0
printf '%s\n' "$slowint" > "$tmp/slow.txt"
printf "OPEN slow.txt\nNEWTABLE 'T' Runs=3 x y f\nALTERVAL 'T' x ROWS=1..3 FIRST=0.1 LAST=0.3\nSAVE 'search.zor'\nALTERVAL 'T' y ROWS=1..3 FIRST=0.1 LAST=0.3\nSAVE 'solve.zor'\n" > "$tmp/mk.zmf"
(cd "$tmp" && "$cli" macro mk.zmf >/dev/null 2>&1)
check minimize_table "@$tmp/search.zor" minimize f y --table T
check solvetable "@$tmp/solve.zor" solvetable --table T
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
