#!/usr/bin/env bash
# zor-cli solvetable and uncertainty on real problems: every row of a solved
# steam table equals an independent solve of its inputs, a failing run is
# emptied and summarised, and propagated uncertainties match hand values.
# usage: solve_table.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"; src="$2"; tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
doc="$src/tests/e2e/data/steam_table.ZOR"
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
eqs=$'$UnitSystem SI C kPa kJ mass deg\nP = P_sat(Water, T=T)\nh_g = Enthalpy(Water, T=T, x=1)\ny = 1/(T - 50)'

# Run 2 (T = 50) divides by zero: its row stays empty, the others solve.
"$cli" solvetable "$doc" > "$tmp/table.csv" 2> "$tmp/err"; rc=$?
[ "$rc" -eq 1 ] && grep -qF "One or more errors occurred in runs 2  of Steam." "$tmp/err" && ok summary || bad "summary: $rc $(cat "$tmp/err")"
[ "$(sed -n 3p "$tmp/table.csv")" = "50,,," ] && ok empty_row || bad "empty_row: $(sed -n 3p "$tmp/table.csv")"

# Every other row equals zor-cli solve of its T to 1E-9 relative.
rows_ok=1
while IFS=, read -r T P h y; do
  [ "$T" = T ] || [ -z "$P" ] && continue
  printf '%s\nT = %s\n' "$eqs" "$T" > "$tmp/row.txt"
  "$cli" solve --csv "$tmp/row.txt" > "$tmp/row.csv" 2>/dev/null || { rows_ok=0; continue; }
  for pair in "P:$P" "h_g:$h" "y:$y"; do
    name=${pair%%:*}; want=${pair#*:}
    got=$(awk -F, -v n="$name" '$1 == n { print $2 }' "$tmp/row.csv")
    awk -v a="$got" -v b="$want" 'BEGIN { d = a - b; if (d < 0) d = -d; s = b < 0 ? -b : b; exit !(d <= 1e-9 * s) }' \
      || { rows_ok=0; echo "  T=$T $name: table $want, solve $got"; }
  done
done < "$tmp/table.csv"
[ "$rows_ok" -eq 1 ] && ok rows_match_solve || bad rows_match_solve

# Saturated vapour at 100 C: h_g = 2675.6 kJ/kg (steam tables).
awk -F, '$1 == 100 { d = $3 - 2675.6; if (d < 0) d = -d; exit !(d < 1) }' "$tmp/table.csv" && ok steam_hg || bad steam_hg

# Backwards over 3..5 with Stop on error: all three solve, rows 1, 2 and 6 stay empty.
"$cli" solvetable "$doc" --runs 3..5 --backwards --stop-on-error > "$tmp/b.csv" 2> "$tmp/err"; rc=$?
[ "$rc" -eq 0 ] && [ "$(sed -n 2p "$tmp/b.csv")" = "25,,," ] && [ "$(sed -n 7p "$tmp/b.csv")" = "300,,," ] \
  && [ -n "$(sed -n 5p "$tmp/b.csv" | cut -d, -f2)" ] && ok backwards_range || bad "backwards_range: $rc $(cat "$tmp/err")"

# Stop on error over 1..6: the failure is shown with its run.
"$cli" solvetable "$doc" --stop-on-error > "$tmp/s.csv" 2> "$tmp/err"; rc=$?
[ "$rc" -eq 1 ] && grep -q "^Run 2: " "$tmp/err" && [ "$(sed -n 4p "$tmp/s.csv")" = "100,,," ] \
  && ok stop_on_error || bad "stop_on_error: $rc $(cat "$tmp/err")"

"$cli" solvetable "$doc" --table Nosuch > /dev/null 2> "$tmp/err" && bad no_table || ok no_table

# Uncertainty: W = V^2/R with V = 10 +- 0.1 and R = 5 +- 1% gives 0.44721.
printf 'V = 10\nR = 5\nW = V^2/R\n' > "$tmp/u.txt"
"$cli" uncertainty "$tmp/u.txt" --calc W --meas V=0.1 --meas R=0.01r > "$tmp/u.csv" 2> "$tmp/err"
awk -F, '$1 == "W" { d = $3 - 0.447214; if (d < 0) d = -d; exit !(d < 1e-5 && $2 == 20) }' "$tmp/u.csv" \
  && ok uncertainty || bad "uncertainty: $(cat "$tmp/u.csv" "$tmp/err")"
# Equations that read UncertaintyOf print the uncertainties just found.
printf 'V = I*R\nI = 2\nR = 10\nu = UncertaintyOf(V)\nuR = UncertaintyOf(R)\n' > "$tmp/ohm.txt"
"$cli" uncertainty "$tmp/ohm.txt" --calc V,u,uR --meas I=0.05 --meas R=0.01r > "$tmp/u.csv" 2> "$tmp/err"
awk -F, 'function near(a, b) { d = a - b; if (d < 0) d = -d; return d < 1e-9 }
  $1 == "u" { n += near($2, 0.53851648071345) } $1 == "uR" { n += near($2, 0.1) } END { exit n != 2 }' "$tmp/u.csv" \
  && ok uncertainty_read_by_equations || bad "uncertainty_read_by_equations: $(cat "$tmp/u.csv" "$tmp/err")"
# An uncertainty that a variable gives must be above zero, as a typed one must.
for sig in 0 -0.3; do
  printf 'x = 10\ny = 2*x\nsig = %s\n' "$sig" > "$tmp/sig.txt"
  "$cli" uncertainty "$tmp/sig.txt" --calc y --meas x=sig > /dev/null 2> "$tmp/err"; rc=$?
  [ "$rc" -eq 1 ] && grep -qF "The uncertainty must be greater than zero." "$tmp/err" \
    && ok "uncertainty_variable_$sig" || bad "uncertainty_variable_$sig: $rc $(cat "$tmp/err")"
done
# The pressure drop of a pipe with Colebrook's implicit friction factor:
# the propagation agrees with central differences over the same narrow bands
# of fully converged solutions (u = 172.466156 Pa; exact derivatives give
# 172.466156) to 1.5E-8: the implicit friction factor is solved finely
# enough at each band's ends.
cat > "$tmp/pipe.txt" <<'TXT'
rho = 998
mu = 0.001
V = 2
D = 0.05
L = 100
eps = 4.5E-5
Re = rho*V*D/mu
1/sqrt(f) = -2*log10(eps/(3.7*D) + 2.51/(Re*sqrt(f)))
DELTAP = f*(L/D)*rho*V^2/2
$VarInfo f GUESS=0.02 LOWER=0.001 UPPER=1
TXT
"$cli" uncertainty "$tmp/pipe.txt" --calc DELTAP --meas V=0.002 --meas D=0.00002 --meas L=0.02 --meas rho=0.1 \
  --meas mu=1E-6 > "$tmp/u.csv" 2> "$tmp/err"
awk -F, '$1 == "DELTAP" { d = $3 - 172.4661561; if (d < 0) d = -d; exit !(d < 172.466 * 1.5e-8) }' "$tmp/u.csv" \
  && ok uncertainty_implicit || bad "uncertainty_implicit: $(cat "$tmp/u.csv" "$tmp/err")"
"$cli" uncertainty "$tmp/u.txt" --calc W --meas Q=0.1 > /dev/null 2> "$tmp/err"
grep -qF "Unrecognized variable: Q" "$tmp/err" && ok uncertainty_bad_name || bad "uncertainty_bad_name: $(cat "$tmp/err")"

# An uncertainty text that is neither a number nor a variable is named as such.
"$cli" uncertainty "$tmp/u.txt" --calc W --meas V=abc > /dev/null 2> "$tmp/err"; rc=$?
[ "$rc" -eq 1 ] && grep -qF "The uncertainty of V, abc, is neither a number nor a variable of the equations." "$tmp/err" \
  && ok uncertainty_bad_text || bad "uncertainty_bad_text: $rc $(cat "$tmp/err")"

# A file the runs cannot write (a folder stands where $Export writes) fails
# the table with its message and status 1; each run's failure is a warning
# naming the run. The same through a macro's SOLVETABLE, which ONERROR catches.
mkdir -p "$tmp/wr/steam_rows.csv"
cp "$src/tests/e2e/data/steam_export.ZOR" "$tmp/wr/steam.ZOR"
"$cli" solvetable "$tmp/wr/steam.ZOR" > "$tmp/wr.csv" 2> "$tmp/err"; rc=$?
[ "$rc" -eq 1 ] && grep -q "^Run 1: Can not write to steam_rows.csv" "$tmp/err" \
  && [ "$(grep -c '^Warning: Run [0-9]*: Can not write to steam_rows.csv' "$tmp/err")" -eq 6 ] \
  && [ -n "$(sed -n 7p "$tmp/wr.csv" | cut -d, -f2)" ] && ok table_write_failure || bad "table_write_failure: $rc $(cat "$tmp/err")"
printf 'SOLVETABLE Steam\nLOG after\n' > "$tmp/wr/m.zmf"
"$cli" macro "$tmp/wr/m.zmf" "$tmp/wr/steam.ZOR" > /dev/null 2> "$tmp/err"; rc=$?
[ "$rc" -eq 1 ] && grep -q "Run 1: Can not write to steam_rows.csv" "$tmp/err" && ok macro_table_write_failure \
  || bad "macro_table_write_failure: $rc $(cat "$tmp/err")"
printf 'ONERROR GOTO 9\nSOLVETABLE Steam\nx = 1\n9: y = 2\n' > "$tmp/wr/m2.zmf"
"$cli" macro "$tmp/wr/m2.zmf" "$tmp/wr/steam.ZOR" > /dev/null 2> "$tmp/err"; rc=$?
[ "$rc" -eq 0 ] && ok macro_table_write_failure_caught || bad "macro_table_write_failure_caught: $rc $(cat "$tmp/err")"

# A document names the line of an error as its text does (the stored form
# ends its lines with CR LF), and a table's summary names the table as
# written in the macro that made it.
mkdir -p "$tmp/hx"
cat > "$tmp/hx/hx.txt" <<'TXT'
"a counterflow exchanger whose ends cross"
T_hi = 100
T_ho = 60
T_ci = 20
T_co = 10 + 10*TableRun#
DT_1 = T_hi - T_co
DT_2 = T_ho - T_ci
Q = 1000
U = 50
LMTD = (DT_1 - DT_2)/ln(DT_1/DT_2)
A = Q/(U*LMTD)
TXT
printf "NEWTABLE 'Exchanger a' 12 T_co A\nSAVE 'hx.zor'\n" > "$tmp/hx/mk.zmf"
(cd "$tmp/hx" && "$cli" macro mk.zmf hx.txt >/dev/null 2>&1)
line='Line 10: LMTD = (DT_1 - DT_2)/ln(DT_1/DT_2)'
"$cli" solvetable "$tmp/hx/hx.zor" --stop-on-error > /dev/null 2> "$tmp/err"
grep -qxF "$line" "$tmp/err" && ok zor_error_line || bad "zor_error_line: $(cat "$tmp/err")"
"$cli" solvetable "$tmp/hx/hx.zor" > /dev/null 2> "$tmp/err"
grep -qF "occurred in runs 5 9 10 11 12  of Exchanger a." "$tmp/err" && ok summary_table_name || bad "summary_table_name: $(cat "$tmp/err")"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
