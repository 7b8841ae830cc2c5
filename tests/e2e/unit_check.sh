#!/usr/bin/env bash
# The unit check as a newcomer meets it: the table functions give their
# result the units of the column they read; a unit name written in its own
# case is that unit whatever conversions the document holds; the angle of a
# complex number is in rad or deg; the messages keep a unary minus, have no
# double blank, and name an integration variable without units.
# usage: unit_check.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"; tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1: $2"; }
solve() {  # equations text (printf %b escapes) -> $tmp/out, $tmp/err, $rc
  printf '%b\n' "$1" > "$tmp/in.txt"
  (cd "$tmp" && "$cli" solve --csv in.txt > out 2> err); rc=$?
}
units_of() { awk -F, -v n="$1" 'toupper($1) == toupper(n) { print $3 }' "$tmp/out"; }
# name, equations, variable, the units it must get; no unit warning allowed
units() {
  solve "$2"
  got=$(units_of "$3")
  if [ "$rc" -eq 0 ] && [ "$got" = "$4" ] && ! grep -q "^Warning: The" "$tmp/err"; then ok "$1"
  else bad "$1" "status $rc, $3 [$got] (want [$4]), stderr: $(cat "$tmp/err")"; fi
}
# name, equations, text the warnings must hold
warns() {
  solve "$2"
  if grep -qF -- "$3" "$tmp/err"; then ok "$1"
  else bad "$1" "status $rc, no '$3' in stderr: $(cat "$tmp/err")"; fi
}
# name, equations, text the warnings must not hold
quiet() {
  solve "$2"
  if [ "$rc" -eq 0 ] && ! grep -qF -- "$3" "$tmp/err"; then ok "$1"
  else bad "$1" "status $rc, stderr: $(cat "$tmp/err")"; fi
}

# A lookup file whose columns carry units: age in s, eps in mm.
printf -- '-1 -2\nF3 age [s]\nF3 eps [mm]\n0 0.05\n10 0.1\n20 0.2\n30 0.35\n40 0.55\n' > "$tmp/rough.txt"

# Every table function that reads one column: the result takes its units,
# the variable it is set to gets them, and nothing warns.
units "Interpolate" "x = Interpolate('rough.txt', 'eps', 'age', age=12)" x mm
units "Interpolate1" "x = Interpolate1('rough.txt', 'eps', 'age', age=12)" x mm
units "Interpolate2" "x = Interpolate2('rough.txt', 'eps', 'age', age=12)" x mm
units "Interpolate3" "x = Interpolate3('rough.txt', 'eps', 'age', age=12)" x mm
units "Interpolate, inverse" "a = Interpolate('rough.txt', 'eps', 'age', eps=0.15)" a s
units "Differentiate" "d = Differentiate('rough.txt', 'eps', 'age', age=12)" d mm/s
units "Differentiate1" "d = Differentiate1('rough.txt', 'eps', 'age', age=12)" d mm/s
units "Differentiate2" "d = Differentiate2('rough.txt', 'eps', 'age', age=12)" d mm/s
units "Lookup by number" "x2 = Lookup('rough.txt', 2, 2)" x2 mm
units "Lookup by name" "x2 = Lookup('rough.txt', 2, 'eps')" x2 mm
units "MaxLookup" "x3 = MaxLookup('rough.txt', 'eps')" x3 mm
units "MinLookup" "x3 = MinLookup('rough.txt', 'eps')" x3 mm
units "AvgLookup" "x3 = AvgLookup('rough.txt', 'eps')" x3 mm
units "StdDevLookup" "x3 = StdDevLookup('rough.txt', 'eps')" x3 mm
# A variable given the column's units takes the result without a warning,
# and one in other units is warned about, naming the column's units.
quiet "Interpolate into a variable in mm" "\$VarInfo x UNITS=mm\nx = Interpolate('rough.txt', 'eps', 'age', age=12)" "Warning"
quiet "Lookup into a variable in mm" "\$VarInfo x2 UNITS=mm\nx2 = Lookup('rough.txt', 2, 2)" "Warning"
quiet "MaxLookup into a variable in mm" "\$VarInfo x3 UNITS=mm\nx3 = MaxLookup('rough.txt', 'eps')" "Warning"
warns "Interpolate into a variable in s" "\$VarInfo x UNITS=s\nx = Interpolate('rough.txt', 'eps', 'age', age=12)" \
  "The dimensions of x [s] and Interpolate() [mm] are inconsistent."

# The same equations give the same verdict whatever else the document holds:
# H is the henry, and a conversion elsewhere changes nothing.
circuit='R = 10 [ohm]\nw = 377 [Hz]\nL = 0.1 [H]\nZ = R + w*L'
units "R + w*L with L in H" "$circuit" Z ohm
units "R + w*L beside a conversion to henry" "$circuit\nx = 1 [H]*Convert(H, henry)" Z ohm
# A unit is read in the case it is written in, whatever spelling of its
# name in another case came before it: [h] after [H] (or after 'H', a string)
# is an hour, [H] after [h] a henry, [g] after [G] a gram; a product of a
# henry and an hour never cancels them.
units "hour after henry" "L = 0.5 [H]\nt = 2 [h]" t h
units "henry after hour" "t = 2 [h]\nL = 0.5 [H]" L H
units "gram after gauss" "B = 2 [G]\nm = 3 [g]" m g
units "hour after a string H" "x\$ = 'H'\nt = 2 [h]" t h
units "henry over hour" "t = 2 [h]\nL = 0.5 [H]\nE = L*3 [A]^2/t" E J/h
units "convert of hour after henry" "x = 2 [H]\ny = 1 [h]*Convert(h, s)" y s
quiet "convert of hour after henry, no warning" "x = 2 [H]\ny = 1 [h]*Convert(h, s)" "Warning"
units "kJ and KJ are one unit" "a = 2 [kJ]\nb = 3 [KJ]\nc = a*b" c kJ^2
mass='$VarInfo F UNITS=N\nm = 2 [ton]\nF = m*9.81 [m/s^2]'
quiet "a mass in ton" "$mass" "inconsistent"
quiet "a mass in ton beside ton converted to kW" "c = Convert(ton, kW)\n$mass" "inconsistent"
warns "a name two units answer to is said" '$VarInfo theta UNITS=deg\ntheta = 5 [minute]' \
  "[minute] is read as min; write arcmin."
# The ton is a mass; the ton of refrigeration has no name of its own in the
# units file, and the note writes it out.
warns "ton read as a mass, the other ton written out" '$VarInfo Q UNITS=kW\nQ = 5 [ton]' \
  "[ton] is read as ton (Mass); write 12000 [Btuh] for ton (Power)."

# Automatic units come in the unit system's units where that needs no
# factor, and the value stays the one in the units given.
flow='Q = 10 [kW]\nDELTAh = 2500 [kJ/kg]\nm_dot = Q/DELTAh'
units "automatic units of a heat rate over an enthalpy" "$flow" m_dot kg/s
solve "$flow"
v=$(awk -F, 'toupper($1) == "M_DOT" { print $2 }' "$tmp/out")
awk -v v="$v" 'BEGIN { exit !(v == 0.004) }' && ok "automatic units keep the value" || bad "automatic units keep the value" "m_dot=$v"
# Btu/hr is the unit Btuh of the units file: the one name is offered.
units "automatic units cancel two names of one unit" \
  'm = 2 [lbm]\nq_m = 100 [Btu/hr-lb_m]\nQ_dot = m*q_m' Q_dot Btuh

# AngleDeg is in deg, AngleRad in rad and Angle in the unit system's angle
# unit, whatever the units of the number.
cplx='$Complex On i\nZ = (3 + 4*i)*1 [ohm]'
units "AngleDeg of an impedance" "$cplx\nphi = AngleDeg(Z)" phi_r deg
units "AngleRad of an impedance" "$cplx\nphi = AngleRad(Z)" phi_r rad
units "Angle of an impedance, degrees" "$cplx\nphi = Angle(Z)" phi_r deg
units "Angle of an impedance, radians" "\$UnitSystem SI C kPa kJ mass rad\n$cplx\nphi = Angle(Z)" phi_r rad
quiet "AngleDeg into an angle in deg" "$cplx\n\$VarInfo psi_r UNITS=deg\nphi = AngleDeg(Z)\npsi = phi" "Warning"

# Messages keep a unary minus and have single blanks.
warns "unary minus in a function's argument" 'tau = 10 [s]\ntime_1 = 2 [min]\ny = exp(-time_1/tau)' \
  "the Exp function (-time_1/tau) has units"
warns "no double blank without an ordinal" 'L = 2 [m]\ny = exp(L)' "The argument of Exp"
# The integration variable takes the units of its limits; without any, the
# mismatch says that it has none.
cool='$VarInfo T UNITS=C\ntau = 60 [s]\ndTdt = (20 [C] - T)/tau'
units "integration variable with limits in s" "$cool\nT = 80 [C] + Integral(dTdt, time, 0 [s], 600 [s])" time s
warns "integration variable without units" "$cool\nT = 80 [C] + Integral(dTdt, time, 0, 600)" \
  "The integration variable time has no units."
# A variable shown as a time of day is read in hours, with no units written
# for it: the units it gives come before the verdicts, as written units do.
warns "time of day gives its hours first" 'c = a/2 - 1\na = b\nb = t + c\nt = 2\n$VarInfo t DISPLAY=T1' \
  "The dimensions of a/2 [hr] and 1 [dim] are inconsistent."

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
