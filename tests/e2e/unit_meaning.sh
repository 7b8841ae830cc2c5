#!/usr/bin/env bash
# A unit means what it says, as a document meets it: a prefixed name read in
# another case keeps its SI prefix (in Convert, in units text given at run
# time, and in the unit check); rpm is rev/min; the power of a hyphenated
# unit raises the whole product; the middle dot and the degree sign are read
# in units; messages name units as written and are valid text; ConvertTemp
# warns below absolute zero.
# usage: unit_meaning.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"; tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1: $2"; }
solve() {  # equations text (printf %b escapes) -> $tmp/out, $tmp/err, $rc
  printf '%b\n' "$1" > "$tmp/in.txt"
  (cd "$tmp" && "$cli" solve --csv in.txt > out 2> err); rc=$?
}
field() { awk -F, -v n="$1" -v k="$2" 'toupper($1) == toupper(n) { print $k }' "$tmp/out"; }
# name, equations, variable, expected value, relative tolerance
value() {
  solve "$2"
  got=$(field "$3" 2)
  if [ "$rc" -eq 0 ] && [ -n "$got" ] &&
     awk -v g="$got" -v w="$4" -v t="$5" 'BEGIN { d = g - w; if (d < 0) d = -d; s = w < 0 ? -w : w; exit !(d <= t * s) }'; then
    ok "$1"
  else bad "$1" "status $rc, $3=$got (want $4), stderr: $(cat "$tmp/err")"; fi
}
# name, equations, variable, the units it must get; no unit warning allowed
units() {
  solve "$2"
  got=$(field "$3" 3)
  if [ "$rc" -eq 0 ] && [ "$got" = "$4" ] && ! grep -q "^Warning: The" "$tmp/err"; then ok "$1"
  else bad "$1" "status $rc, $3 [$got] (want [$4]), stderr: $(cat "$tmp/err")"; fi
}
# name, equations, text the output (stdout and stderr) must hold
says() {
  solve "$2"
  if grep -qF -- "$3" "$tmp/out" "$tmp/err"; then ok "$1"
  else bad "$1" "status $rc, no '$3' in: $(cat "$tmp/out" "$tmp/err")"; fi
}

# Prefixes: each conversion gives the SI meaning of the name as written.
while IFS='|' read -r from to want; do
  value "Convert($from, $to)" "x = Convert($from, $to)" x "$want" 1e-12
done <<'EOF'
mW|W|0.001
mJ|J|0.001
mPa-s|Pa-s|0.001
mHz|Hz|0.001
mohm|ohm|0.001
Mg|kg|1000
Mm|m|1000000
Ms|s|1000000
MV|V|1000000
MA|A|1000000
ML|L|1000000
Mbar|bar|1000000
Gmol|mol|1000000000
KPA|Pa|1000
MM|m|0.001
EOF
value "250 mW in W" "P = 250 [mW]*Convert(mW, W)" P 0.25 1e-12
value "a unit text given at run time" "u\$ = 'mW'\nP = 250*Convert(u\$, W)" P 0.25 1e-12

# rpm is rev/min: the shaft power of 100 N-m at 3000 rpm.
value "shaft power" "Tq = 100 [N-m]\nN = 3000 [rpm]\nW_dot = Tq*N*Convert(rpm, rad/s)" W_dot 31415.926535897932 1e-12
value "rpm to rev/min" "x = Convert(rpm, rev/min)" x 1 1e-12
value "rev/min to rpm" "x = Convert(rev/min, rpm)" x 1 1e-12
value "therm to Btu" "x = Convert(therm, Btu)" x 100000 1e-12
value "ftH2O to inH2O" "x = Convert(ftH2O, inH2O)" x 12 1e-12

# The power of a hyphenated unit raises the product.
units "square of a torque" "T = 10 [N-m]\nB = T^2" B "N^2-m^2"
# N-m and J are one unit; the automatic units name it with one name.
units "equivalent torque" "M = 30 [N-m]\nT = 40 [N-m]\nT_e = sqrt(M^2 + T^2)" T_e "J"
value "equivalent torque value" "M = 30 [N-m]\nT = 40 [N-m]\nT_e = sqrt(M^2 + T^2)" T_e 50 1e-12

# The middle dot and the degree sign in units.
units "middle dot in brackets" "T = 10 [N·m]" T "N-m"
value "degree sign in Convert" "x = Convert(°F, K)" x 0.5555555555555556 1e-12
value "middle dot in Convert" "x = Convert(kN·m, N-m)" x 1000 1e-12
value "blank in Convert" "x = Convert(kJ/kg K, Btu/lbm R)" x 0.2388458966274959 1e-12
value "Convert to a pure number" "x = Convert(deg, -)" x 0.017453292519943295 1e-12
says "an unknown unit named as written" "x = 2 [bar(g)]" "bar(g) appearing in variable x is not a recognized unit"
says "an unknown character in a unit" "x = 2 [N×m]" "N×m is not a recognized unit"
says "an illegal character in a name" "x = a×b" "characters ! \$ % & ~ _ # . @."

# Every message is valid text.
solve "x = Convert(kJ kg, J)"
if iconv -f UTF-8 -t UTF-8 "$tmp/err" > /dev/null 2>&1; then ok "messages are valid UTF-8"
else bad "messages are valid UTF-8" "$(od -c "$tmp/err" | head)"; fi

# ConvertTemp: a warning below absolute zero.
value "ConvertTemp of -40" "T = ConvertTemp(C, F, -40)" T -40 1e-12
says "below absolute zero" "T = ConvertTemp(C, K, -300)" "Temperature is out of range for ConvertTemp"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
