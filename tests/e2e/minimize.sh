#!/usr/bin/env bash
# zor-cli minimize: the optimum of a known problem, the heading, the log and
# the refusal of an underspecified request.
# usage: minimize.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"; tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1: $2"; }
cat > "$tmp/branin.txt" <<'TXT'
$UnitSystem SI Radian
f = (y - 5.1/(4*pi^2)*x^2 + 5/pi*x - 6)^2 + 10*(1 - 1/(8*pi))*cos(x) + 10
g = -f
$VarInfo x GUESS=2.5 LOWER=-5 UPPER=10
$VarInfo y GUESS=7.5 LOWER=0 UPPER=15
TXT
out=$("$cli" minimize "$tmp/branin.txt" g x y --maximize --method variable-metric --calls 2000 --seed 0 --csv --log "$tmp/log.txt" 2>"$tmp/err"); rc=$?
[ "$rc" -eq 0 ] && ok status || bad status "$rc $(cat "$tmp/err")"
head -1 <<<"$out" | grep -q '^Maximization of g(x,y)  [0-9]* iterations: Variable Metric method$' && ok heading || bad heading "$out"
f=$(grep '^f,' <<<"$out" | cut -d, -f2)
awk -v f="$f" 'BEGIN { d = f - 0.397887357729738; exit !(d < 1e-9 && d > -1e-9) }' && ok optimum || bad optimum "f=$f"
head -1 "$tmp/log.txt" | grep -qP '^g\tx\ty\tFunction Calls$' && ok log_header || bad log_header "$(head -1 "$tmp/log.txt")"
[ "$(wc -l < "$tmp/log.txt")" -gt 30 ] && ok log_lines || bad log_lines "$(wc -l < "$tmp/log.txt")"
# The global searches: DIRECT stops on stagnation near the optimum; the
# genetic search makes its generations within the call limit.
out=$("$cli" minimize "$tmp/branin.txt" f x y --method direct --calls 400 --csv 2>"$tmp/err")
head -1 <<<"$out" | grep -q '^Minimization of f(x,y)  [0-9]* iterations:  DIRECT method$' && ok direct_heading || bad direct_heading "$out"
f=$(grep '^f,' <<<"$out" | cut -d, -f2)
awk -v f="$f" 'BEGIN { d = f - 0.397887357729738; exit !(d < 1e-5 && d > -1e-5) }' && ok direct || bad direct "f=$f"
# DIRECT searches the box of the limits: free variables without them are
# refused, named, never answered with a point of an infinite box.
printf 'y = (x-3)^2 + (z-1)^2\n' > "$tmp/nolimits.txt"
"$cli" minimize "$tmp/nolimits.txt" y x z --method direct > "$tmp/out" 2>"$tmp/err"; rc=$?
[ "$rc" -eq 1 ] && grep -qF "The lower and upper limits of x must be set to search with the DIRECT algorithm" "$tmp/err" &&
  [ ! -s "$tmp/out" ] && ok direct_no_limits || bad direct_no_limits "status $rc, $(cat "$tmp/out" "$tmp/err")"
out=$("$cli" minimize "$tmp/branin.txt" f x y --method genetic --seed 0 --calls 5000 --csv 2>"$tmp/err")
head -1 <<<"$out" | grep -q '^Minimization of f(x,y)  4[2-4][0-9][0-9] iterations:  Genetic method (32 individuals, 128 generations)$' && ok genetic_heading || bad genetic_heading "$out"
f=$(grep '^f,' <<<"$out" | cut -d, -f2)
awk -v f="$f" 'BEGIN { d = f - 0.397887357729738; exit !(d < 1e-3 && d > -1e-3) }' && ok genetic || bad genetic "f=$f"
"$cli" minimize "$tmp/branin.txt" f x >/dev/null 2>"$tmp/err" && bad one_free "status 0" || {
  grep -qF "Select 2 independent variables" "$tmp/err" && ok one_free || bad one_free "$(cat "$tmp/err")"; }
# No trial point solves (A^2 = -1 - x^2): a message and status 1, never a point.
cat > "$tmp/none.txt" <<'TXT'
f = x^2 + y^2 + A
A*A = -1 - x^2
$VarInfo x GUESS=1 LOWER=-5 UPPER=5
$VarInfo y GUESS=1 LOWER=-5 UPPER=5
TXT
for m in variable-metric direct; do
  "$cli" minimize "$tmp/none.txt" f x y --method $m --csv >"$tmp/out" 2>"$tmp/err" && bad "no_solution_$m" "status 0 $(cat "$tmp/out")" || {
    grep -qF "could not be solved at any trial point" "$tmp/err" && ok "no_solution_$m" || bad "no_solution_$m" "$(cat "$tmp/err")"; }
done
# Also when the call limit is too small for the search to end by its own test.
printf 'y = (x-3)^2 + 1 + sqrt(2 - a)\na=3\n$VarInfo x GUESS=0 LOWER=-10 UPPER=10\n' > "$tmp/none1.txt"
for m in golden quadratic nelder-mead direct; do
  "$cli" minimize "$tmp/none1.txt" y x --method $m --csv --calls 10 >"$tmp/out" 2>"$tmp/err"; rc=$?
  [ "$rc" -eq 1 ] && [ ! -s "$tmp/out" ] && grep -qF "could not be solved at any trial point" "$tmp/err" &&
    ok "no_solution_short_$m" || bad "no_solution_short_$m" "rc=$rc $(cat "$tmp/out" "$tmp/err")"
done
"$cli" minimize "$tmp/none.txt" f x y --method conjugate --csv --calls 10 >"$tmp/out" 2>"$tmp/err"; rc=$?
[ "$rc" -eq 1 ] && [ ! -s "$tmp/out" ] && grep -qF "could not be solved at any trial point" "$tmp/err" &&
  ok no_solution_short_conjugate || bad no_solution_short_conjugate "rc=$rc $(cat "$tmp/out" "$tmp/err")"
# The same failure in a macro ends it and is printed once.
printf "MINIMIZE f x y\nEXPORT 'after.csv' x\n" > "$tmp/none.zmf"
(cd "$tmp" && "$cli" macro none.zmf none.txt >/dev/null 2>"$tmp/err"); rc=$?
[ "$rc" -eq 1 ] && [ "$(grep -c "could not be solved at any trial point" "$tmp/err")" -eq 1 ] &&
  [ ! -e "$tmp/after.csv" ] && ok macro_failure_once || bad macro_failure_once "rc=$rc $(cat "$tmp/err")"
# Each method has its own heading.
out=$("$cli" minimize "$tmp/branin.txt" f x y --method conjugate --calls 2000 --csv 2>"$tmp/err")
head -1 <<<"$out" | grep -q '^Minimization of f(x,y)  [0-9]* iterations:  Direct Search method$' && ok conjugate_heading || bad conjugate_heading "$out"
# The call limit ends a search short of its tolerance (the console answers
# No to doubling it): the message, the best point found, and status 1.
cat > "$tmp/valley.txt" <<'TXT'
f = 100*(y - x^2)^2 + (1 - x)^2
$VarInfo x GUESS=-1.2 LOWER=-2 UPPER=0.8
$VarInfo y GUESS=1 LOWER=-2 UPPER=2
TXT
out=$("$cli" minimize "$tmp/valley.txt" f x y --method conjugate --calls 100 --csv 2>"$tmp/err"); rc=$?
[ "$rc" -eq 1 ] && ok limit_status || bad limit_status "$rc"
grep -qF "An optimum with the specified tolerance was not found within 100 function calls: the values are those of the best point found." "$tmp/err" && ok limit_message || bad limit_message "$(cat "$tmp/err")"
grep -q '^f,' <<<"$out" && ok limit_point || bad limit_point "$out"
# A limit of a few calls, for each method that counts against it: status 1,
# the limit reported once, no window's question, and no more calls counted
# than the limit (the closing solution at the best point solves a point
# counted already).
for c in "conjugate 1" "conjugate 5" "variable-metric 3" "variable-metric 5" "nelder-mead 3" "nelder-mead 5" "direct 7"; do
  set -- $c
  out=$("$cli" minimize "$tmp/valley.txt" f x y --method "$1" --calls "$2" --csv 2>"$tmp/err"); rc=$?
  n=$(head -1 <<<"$out" | sed -n 's/.*  \([0-9]*\) iterations:.*/\1/p')
  [ "$rc" -eq 1 ] && [ "$(grep -c "within $2 function calls\|within the specified number of function evaluations" "$tmp/err")" -eq 1 ] &&
    ! grep -q "double the iteration limit" "$tmp/err" && [ -n "$n" ] && [ "$n" -le "$2" ] &&
    ok "few_calls_$1_$2" || bad "few_calls_$1_$2" "rc=$rc n=$n $(cat "$tmp/err")"
done
# A limit below a method's first step (Nelder-Mead's simplex, variable
# metric's start point and first gradient) is refused before any call.
for m in "nelder-mead:Nelder-Mead" "variable-metric:variable metric"; do
  out=$("$cli" minimize "$tmp/valley.txt" f x y --method "${m%%:*}" --calls 2 --csv 2>"$tmp/err"); rc=$?
  [ "$rc" -eq 1 ] && grep -qF "The ${m#*:} search needs at least 3 function calls" "$tmp/err" && grep -qF "the limit is 2." "$tmp/err" &&
    ok "too_few_calls_${m%%:*}" || bad "too_few_calls_${m%%:*}" "rc=$rc $(cat "$tmp/err")"
done
# A two-bar truss of least weight under a stress limit of 150 MPa on both
# bars: W = 2 rho P b / sigma = 10.4667 kg at h = b (see the engine tests).
cat > "$tmp/truss.txt" <<'TXT'
b = 1
P = 100000
Q = 20000
rho = 7850
L = sqrt(b^2 + h^2)
N_1 = (P*L/h - Q*L/b)/2
N_2 = (P*L/h + Q*L/b)/2
W = rho*L*(N_1/(s_1*1E6) + N_2/(s_2*1E6))
$VarInfo h GUESS=2.5 LOWER=0.2 UPPER=3
$VarInfo s_1 GUESS=40 LOWER=10 UPPER=150
$VarInfo s_2 GUESS=40 LOWER=10 UPPER=150
TXT
out=$("$cli" minimize "$tmp/truss.txt" W h s_1 s_2 --calls 2000 --csv 2>"$tmp/err"); rc=$?
w=$(grep '^W,' <<<"$out" | cut -d, -f2)
[ "$rc" -eq 0 ] && awk -v w="$w" 'BEGIN { d = w - 2*7850*100000/150e6; exit !(d < 1e-6 && d > -1e-6) }' && ok truss || bad truss "rc=$rc W=$w $(cat "$tmp/err")"
# A search ends as a solve does: the document's $Export writes the point it
# leaves, from zor-cli minimize and from a macro's MINIMIZE alike.
cat > "$tmp/bowl.txt" <<'TXT'
c = (a - 3)^2 + 1
$VarInfo a GUESS=1 LOWER=0 UPPER=10
$Export 'bowl.csv' a c
TXT
(cd "$tmp" && "$cli" minimize bowl.txt c a --csv >/dev/null 2>"$tmp/err"); rc=$?
[ "$rc" -eq 0 ] && grep -q '^3' <(tail -1 "$tmp/bowl.csv" 2>/dev/null | tr -d '"') && ok export_after_minimize ||
  bad export_after_minimize "rc=$rc $(cat "$tmp/err" "$tmp/bowl.csv" 2>/dev/null)"
rm -f "$tmp/bowl.csv"
printf "OPEN bowl.txt\nMINIMIZE c a\n" > "$tmp/bowl.zmf"
(cd "$tmp" && "$cli" macro bowl.zmf >/dev/null 2>"$tmp/err"); rc=$?
[ "$rc" -eq 0 ] && [ -s "$tmp/bowl.csv" ] && ok export_after_macro_minimize ||
  bad export_after_macro_minimize "rc=$rc $(cat "$tmp/err")"
# A document that does not compile: its error is shown once and nothing is
# searched (no cancel message after it).
printf 'x = g(2)\nf = x^2 + y\n$VarInfo y GUESS=1 LOWER=0 UPPER=2\n' > "$tmp/nocompile.txt"
for m in variable-metric golden; do
  "$cli" minimize "$tmp/nocompile.txt" f y --method $m >"$tmp/out" 2>"$tmp/err"; rc=$?
  [ "$rc" -eq 1 ] && [ ! -s "$tmp/out" ] && [ "$(grep -c "Function g is not defined" "$tmp/err")" -eq 1 ] &&
    ! grep -q "cancelled" "$tmp/err" && ok "compile_error_$m" || bad "compile_error_$m" "rc=$rc $(cat "$tmp/out" "$tmp/err")"
done
# A table of searches that end short (10 calls): each run keeps its best
# point, the later runs are searched, the table is printed and the command
# exits 1; a failed run's row is printed empty, as solvetable prints it.
cat > "$tmp/bowl2.txt" <<'TXT'
y = (x - a)^2 + (z - 1)^2 + 1 + sqrt(2 - a)
$VarInfo x GUESS=0 LOWER=-10 UPPER=10
$VarInfo z GUESS=0 LOWER=-10 UPPER=10
TXT
printf "OPEN bowl2.txt\nNEWTABLE 'T' Runs=3 a x z y\nALTERVAL 'T' a ROWS=1..3 FIRST=1 LAST=3\nSAVE 'bowl2.zor'\n" > "$tmp/mk.zmf"
(cd "$tmp" && "$cli" macro mk.zmf >/dev/null 2>&1)
(cd "$tmp" && "$cli" minimize bowl2.zor y x z --table T --runs 1..2 --calls 10 >"$tmp/out" 2>"$tmp/err"); rc=$?
[ "$rc" -eq 1 ] && [ "$(grep -c '^[12],[-0-9]' "$tmp/out")" -eq 2 ] &&
  [ "$(grep -c '^Warning: Run [12]: An optimum with the specified tolerance was not found within 10 function calls' "$tmp/err")" -eq 2 ] &&
  ok table_ended_short || bad table_ended_short "rc=$rc $(cat "$tmp/out" "$tmp/err")"
# Run 3 (a = 3) solves at no trial point: listed failed and empty at any limit.
for m in golden conjugate; do
  (cd "$tmp" && "$cli" minimize bowl2.zor y x z --table T --method $m --calls 10 >"$tmp/out" 2>"$tmp/err"); rc=$?
  [ "$rc" -eq 1 ] && grep -q '^3,,,$' "$tmp/out" && [ "$(grep -c '^[12],[-0-9]' "$tmp/out")" -eq 2 ] &&
    grep -q '^Warning: Run 3: The equations could not be solved at any trial point' "$tmp/err" &&
    ok "table_no_solution_short_$m" || bad "table_no_solution_short_$m" "rc=$rc $(cat "$tmp/out" "$tmp/err")"
done
(cd "$tmp" && "$cli" minimize bowl2.zor y x z --table T --calls 2000 >"$tmp/out" 2>"$tmp/err"); rc=$?
[ "$rc" -eq 1 ] && grep -q '^1,[0-9.]*,[0-9.]*,2$' "$tmp/out" && grep -q '^3,,,$' "$tmp/out" &&
  ok table_failed_run_printed || bad table_failed_run_printed "rc=$rc $(cat "$tmp/out" "$tmp/err")"
# A table stopped by a failed run names the run once.
(cd "$tmp" && "$cli" minimize bowl2.zor y x z --table T --calls 2000 --stop-if-error >"$tmp/out" 2>"$tmp/err"); rc=$?
[ "$rc" -eq 1 ] && grep -q '^Run 3: Call [0-9]*: A square root' "$tmp/err" && ! grep -q 'Run 3: Run 3' "$tmp/err" &&
  ok table_stop_names_run_once || bad table_stop_names_run_once "rc=$rc $(cat "$tmp/err")"
# One search, one outcome: DIRECT that ends without improvement and then
# runs out of calls in the check of its best point says both in one message.
cat > "$tmp/rosen4.txt" <<'TXT'
k=0
q=1
f = (a - 1)^2 + (b-1)^2 + (c-1)^2 + (d-1)^2 + k*(100*(b - a^2)^2 + 100*(c - b^2)^2 + 100*(d - c^2)^2) + sqrt(q)
$VarInfo a GUESS=-1.2 LOWER=-3 UPPER=3
$VarInfo b GUESS=1 LOWER=-3 UPPER=3
$VarInfo c GUESS=-1.2 LOWER=-3 UPPER=3
$VarInfo d GUESS=1 LOWER=-3 UPPER=3
TXT
"$cli" minimize "$tmp/rosen4.txt" f a b c d --method direct --calls 60 >"$tmp/out" 2>"$tmp/err"; rc=$?
[ "$rc" -eq 1 ] && [ "$(wc -l < "$tmp/err")" -eq 1 ] && grep -q '^The DIRECT search ended after .*not found within 60 function calls' "$tmp/err" &&
  ok direct_one_outcome || bad direct_one_outcome "rc=$rc $(cat "$tmp/err")"
# A genetic search cut after one generation says so in the singular.
out=$("$cli" minimize "$tmp/branin.txt" f x y --method genetic --seed 0 --calls 70 --csv 2>"$tmp/err"); rc=$?
[ "$rc" -eq 1 ] && head -1 <<<"$out" | grep -q '(32 individuals, 1 generation)$' &&
  ok genetic_one_generation || bad genetic_one_generation "rc=$rc $out $(cat "$tmp/err")"
# A tolerance of 0 is taken as the finest one.
out=$("$cli" minimize "$tmp/branin.txt" f x y --method variable-metric --tol 0 --calls 2000 --csv 2>"$tmp/err"); rc=$?
f=$(grep '^f,' <<<"$out" | cut -d, -f2)
[ "$rc" -eq 0 ] && awk -v f="$f" 'BEGIN { d = f - 0.397887357729738; exit !(d < 1e-9 && d > -1e-9) }' &&
  ok tolerance_zero || bad tolerance_zero "rc=$rc $out $(cat "$tmp/err")"
# The genetic search makes its generations at the document's limit (400).
out=$("$cli" minimize "$tmp/branin.txt" f x y --method genetic --seed 0 --csv 2>"$tmp/err"); rc=$?
[ "$rc" -eq 0 ] && head -1 <<<"$out" | grep -q '  4[0-9][0-9][0-9] iterations:  Genetic method (32 individuals, 128 generations)$' &&
  ok genetic_generations || bad genetic_generations "rc=$rc $out $(cat "$tmp/err")"
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
