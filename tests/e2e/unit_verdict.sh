#!/usr/bin/env bash
# The console programs say what Check Units finds, as the window does: a
# radiation equation with a temperature in Celsius (the Stefan-Boltzmann
# constant wants kelvin) and a variable written without units. zor-cli solve
# and the windowed program's /SOLVE print the same verdict on the error
# stream; the solution and the exit status stay those of the solve.
# usage: unit_verdict.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
cli="$1"; zor="${3:-}"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
mkdir -p "$tmp/home" "$tmp/config"
cat > "$tmp/radiation.txt" <<'EQ'
eps = 0.8
A = 2 [m^2]
T_s = 100 [C]
T_sur = 25 [C]
q = eps*sigma#*A*(T_s^4 - T_sur^4)
m_dot = 0.5 [kg/s]
cp = 4.18
Q_dot = m_dot*cp*(T_s - T_sur)
EQ
# The verdict: the lines of the error stream that are not warnings.
verdict() { grep -v '^Warning' "$1" | sed 's/ *$//'; }

HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" "$cli" solve "$tmp/radiation.txt" > "$tmp/cli.out" 2> "$tmp/cli.err"
rc=$?
[ "$rc" -eq 0 ] && ok "zor-cli solve exits 0" || bad "zor-cli solve exit status $rc"
grep -q '^q=' "$tmp/cli.out" && ok "the solution is printed" || bad "no solution: $(cat "$tmp/cli.out")"
verdict "$tmp/cli.err" > "$tmp/cli.verdict"
grep -q '^1 potential unit problem was detected\.$' "$tmp/cli.verdict" && ok "the count of unit problems" \
  || bad "no count: $(cat "$tmp/cli.err")"
grep -q 'both C and K temperature scales' "$tmp/cli.verdict" && ok "the Celsius temperature in the radiation equation" \
  || bad "no temperature-scale message: $(cat "$tmp/cli.err")"
grep -q 'q=eps\*sigma#\*A\*(T_s^4-T_sur^4)' "$tmp/cli.verdict" && ok "the equation is named" \
  || bad "the equation is not named: $(cat "$tmp/cli.err")"
grep -q '^Variables without units: .*\bcp\b' "$tmp/cli.verdict" && ok "the variable without units" \
  || bad "cp is not listed: $(cat "$tmp/cli.err")"
# The copies of a DUPLICATE line are judged each by its own units: those whose
# variable is in kg are named, their twins in m are not.
cat > "$tmp/copies.txt" <<'EQ'
v = 3 [m/s]
DUPLICATE i = 1, 5
  t[i] = i [s]
  d[i] = v*t[i]
END
$VarInfo d[1] UNITS=m
$VarInfo d[2] UNITS=m
$VarInfo d[3] UNITS=kg
$VarInfo d[4] UNITS=m
$VarInfo d[5] UNITS=kg
EQ
HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" "$cli" solve "$tmp/copies.txt" > /dev/null 2> "$tmp/copies.err"
verdict "$tmp/copies.err" > "$tmp/copies.verdict"
grep -q '^2 potential unit problems were detected\.$' "$tmp/copies.verdict" && ok "two copies with a problem" \
  || bad "not two problems: $(cat "$tmp/copies.err")"
if grep -q '^d\[3\]=v\*t\[3\]$' "$tmp/copies.verdict" && grep -q '^d\[5\]=v\*t\[5\]$' "$tmp/copies.verdict" &&
  ! grep -q '^d\[[124]\]=' "$tmp/copies.verdict"; then ok "the copies in kg are named, the others not"
else bad "copies named: $(cat "$tmp/copies.verdict")"; fi
# Consistent equations say nothing.
printf 'A = 2 [m^2]\nT_s = 373.15 [K]\nq = sigma#*A*T_s^4\n' > "$tmp/fine.txt"
HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" "$cli" solve "$tmp/fine.txt" > /dev/null 2> "$tmp/fine.err"
[ ! -s "$tmp/fine.err" ] && ok "no verdict where the units agree" || bad "verdict without a problem: $(cat "$tmp/fine.err")"

if [ -n "$zor" ] && [ -x "$zor" ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" \
    XDG_RUNTIME_DIR= timeout 120 "$zor" "$tmp/radiation.txt" /SOLVE > "$tmp/zor.out" 2> "$tmp/zor.err"
  rc=$?
  [ "$rc" -eq 0 ] && ok "/SOLVE exits 0" || bad "/SOLVE exit status $rc ($(cat "$tmp/zor.err"))"
  verdict "$tmp/zor.err" > "$tmp/zor.verdict"
  if [ -s "$tmp/zor.verdict" ] && cmp -s "$tmp/cli.verdict" "$tmp/zor.verdict"; then ok "/SOLVE gives the same verdict"
  else bad "/SOLVE verdict differs"; diff "$tmp/cli.verdict" "$tmp/zor.verdict" | head -10; fi
else
  echo "zor was not built (ZOR_GUI off): /SOLVE not run"
fi
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
