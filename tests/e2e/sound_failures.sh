#!/usr/bin/env bash
# Inputs that once ended with status 0 and a wrong or partial answer, or with
# a message that did not say where: each must end with the sound outcome
# (status 1 and the message, or the right value).
# usage: sound_failures.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"; tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1: $2"; }
run() {  # equations text (printf %b escapes allowed) -> $tmp/out, $tmp/err, $rc
  printf '%b\n' "$1" > "$tmp/in.txt"
  "$cli" solve ${2:-} "$tmp/in.txt" > "$tmp/out" 2> "$tmp/err"; rc=$?
}
# name, equations text, expected status, text expected on stderr
check() {
  run "$2"
  if [ "$rc" -eq "$3" ] && grep -qF -- "$4" "$tmp/err"; then ok "$1"
  else bad "$1" "status $rc, stderr: $(cat "$tmp/err")"; fi
}
# name, equations text, variable, expected value, relative tolerance
value() {
  run "$2" --csv
  got=$(awk -F, -v n="$3" 'toupper($1) == toupper(n) { print $2 }' "$tmp/out")
  if [ "$rc" -eq 0 ] && [ -n "$got" ] &&
     awk -v g="$got" -v w="$4" -v t="$5" 'BEGIN { d = g - w; if (d < 0) d = -d; s = w < 0 ? -w : w; exit !(d <= t * s) }'; then
    ok "$1"
  else bad "$1" "status $rc, $3=$got (want $4), stderr: $(cat "$tmp/err")"; fi
}

# Files that are not there: an error, not a partial solution.
check include_missing "\$Include '$tmp/no_such_file.txt'\nx=1\ny=2" 1 \
  "File $tmp/no_such_file.txt was not found."
[ -s "$tmp/out" ] && bad include_missing_output "a partial solution: $(cat "$tmp/out")"
check openlookup_missing "\$OpenLookup '$tmp/no_such_table.txt'\nx=1" 1 "no_such_table.txt was not found"
[ -s "$tmp/out" ] && bad openlookup_missing_output "a partial solution: $(cat "$tmp/out")"
# Files that cannot be written are reported.
check export_no_folder "x=1\n\$Export '$tmp/no_such_folder/out.csv' x" 1 \
  "Can not write to $tmp/no_such_folder/out.csv"
printf '2 2\n1 2\n3 4\n' > "$tmp/lk.txt"
check savelookup_no_folder "\$OpenLookup '$tmp/lk.txt'\n\$SaveLookup lk '$tmp/no_such_folder/t.lkt'\nx=1" 1 \
  "Can not write to"
# A lookup file whose header claims more rows than it has lines.
printf '10000000 2\n' > "$tmp/huge.txt"
check lookup_header_rows "\$OpenLookup '$tmp/huge.txt'\nx=1" 1 "huge.txt"
# Numbers at the ends of the range.
check literal_beyond_range 'x = 1e309' 1 "The number 1e309 is beyond the range of numbers"
run 'x = 1e308\ny = -1.7e308'
if [ "$rc" -eq 0 ] && grep -q '^x=1' "$tmp/out" && grep -q '^y=-1\.7' "$tmp/out" && ! grep -qi infinity "$tmp/out"; then
  ok near_top_of_range
else bad near_top_of_range "status $rc, stdout: $(cat "$tmp/out")"; fi
# Ideal gases refuse a negative absolute pressure as the real fluids do.
check ideal_gas_negative_pressure 'rho = Density(Air, T=300, P=-100)' 1 \
  "The absolute pressure supplied to this property function is neg"
check ideal_gas_negative_pressure_n2 '$UnitSystem SI K kPa\nv = Volume(N2, T=300, P=-5)' 1 \
  "The absolute pressure supplied to this property function is neg"
check ideal_gas_negative_temperature '$UnitSystem SI K kPa\nv = Volume(N2, T=-5, P=100)' 1 \
  "The absolute temperature supplied to this property function"
check real_fluid_negative_pressure 'rho = Density(Water, T=300, P=-100)' 1 \
  "The absolute pressure supplied to this property function is neg"
# An equation without a variable, alone.
check no_variable_alone '3 = 4' 1 "This equation does not contain a variable."
# $VarInfo guesses and limits hold whatever the order of the lines.
for order in "\$VarInfo x guess=5 lower=3 upper=10\na = 4\nx^2 = a" \
             "\$VarInfo x guess=5 lower=3 upper=10\nx^2 = a\na = 4" \
             "a = 4\nx^2 = a\n\$VarInfo x guess=5 lower=3 upper=10"; do
  run "$order"
  if [ "$rc" -eq 1 ] && ! grep -q '^x=2' "$tmp/out"; then ok "varinfo_limits"
  else bad varinfo_limits "order [$order]: status $rc, stdout: $(cat "$tmp/out")"; fi
done
value varinfo_guess_before "\$VarInfo x guess=-5 lower=-10 upper=0\na = 4\nx^2 = a" x -2 1e-6
value varinfo_guess_after "a = 4\nx^2 = a\n\$VarInfo x guess=-5 lower=-10 upper=0" x -2 1e-6
# Adiabatic flame temperature of methane with air: the limits keep the
# solution on the physical branch.
value flame_temperature "\$UnitSystem SI K kPa kJ mass
\$VarInfo T_ad guess=2000 lower=500 upper=4000
h_r = Enthalpy(CH4, T=298.15) + 2*Enthalpy(O2, T=298.15)*32/16 + 7.52*Enthalpy(N2, T=298.15)*28/16
h_p = Enthalpy(CO2, T=T_ad)*44/16 + 2*Enthalpy(H2O, T=T_ad)*18/16 + 7.52*Enthalpy(N2, T=T_ad)*28/16
h_r = h_p" T_ad 2300 0.05
# Text boundary: a byte-order mark, and the degree sign in UTF-8 and in code page 1252.
value bom "\xEF\xBB\xBFx = 2" x 2 0
value degree_utf8 'T = 25 [\xC2\xB0C]\nT_K = ConvertTemp(C, K, T)' T_K 298.15 1e-12
value degree_cp1252 'T = 25 [\xB0C]\nT_K = ConvertTemp(C, K, T)' T_K 298.15 1e-12
value degree_fahrenheit 'T = 212 [\xC2\xB0F]\nT_C = ConvertTemp(F, C, T)' T_C 100 1e-12
# Errors say where: the line number and the statement.
check error_line 'x = 1\n\ny = (-8)^(1/3)' 1 "Line 3: y = (-8)^(1/3)"
check error_line_set_twice 'x=5\nz=2\nx=6' 1 "Line 3: x=6"
check error_line_crlf 'x = 1\r\n\r\ny = (-8)^(1/3)\r' 1 "Line 3: y = (-8)^(1/3)"
printf 'b = 2\nc = 3\n' > "$tmp/part.txt"
check error_line_after_include "\$Include '$tmp/part.txt'\nx = 1\nx = 2" 1 "Line 3: x = 2"
# Questions the console cannot ask are answered No, with what the window would show.
check debug_line 'x + y = 3\nz = 1' 1 "The Debug window would show: no equation is left to determine"
check flow_line 'x + y = 3\nx + y = 3\nz = 1' 1 "The Computational Flow window would show Block 1"
check constrained_line 'x + y = 3\nx - y = 1\n$VarInfo x LOWER=0 UPPER=1.5' 1 \
  "The Debug window would show: variables at a limit x; equations not solved x+y=3, x-y=1."
# The console never prints a question it does not ask.
for doc in 'x + y = 3\nz = 1' 'x + y = 3\nx + y = 3\nz = 1' 'x + y = 3\nx - y = 1\n$VarInfo x LOWER=0 UPPER=1.5' \
           'X = 2\nexp(Y) = -X' "\$Include '$tmp/no_such_file.txt'\nx=1"; do
  run "$doc"
  if [ "$rc" -eq 1 ] && [ -s "$tmp/err" ] && ! grep -q '?' "$tmp/err"; then ok "no_question $doc"
  else bad "no_question $doc" "status $rc, stderr: $(cat "$tmp/err")"; fi
done
# Automatic units: a temperature difference times a specific heat.
run 'T1 = 20 [C]\nc = 2 [kJ/kg-K]\nq = c*(T2 - T1)\nT2 = 50' --csv
if [ "$rc" -eq 0 ] && grep -qi '^q,60,kJ/kg$' "$tmp/out"; then ok auto_units_q
else bad auto_units_q "status $rc, stdout: $(cat "$tmp/out")"; fi
# Ethanol: Table IV of Dillon and Penoncello (2004), 350 K and 0.1 MPa.
value ethanol_density 'rho = Density(Ethanol, T=76.85, P=100)' rho 737.85 1e-4
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
