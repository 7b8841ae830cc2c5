#!/usr/bin/env bash
# The console solves what the user wrote or refuses it: under either decimal
# convention a number, in an equation or a directive's key=value list, is read
# as the convention means or the Solve fails with the message at its line,
# never a solution with a value of 0 or a value cut short; a
# $SaveTable or $SaveLookup entry that cannot be carried out is a warning
# wherever it stands, and $SaveTable Arrays writes the Arrays table.
# usage: number_forms.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
run() { (cd "$tmp/work" && env HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" timeout 120 "$cli" "$@"); }
mkdir -p "$tmp/home" "$tmp/config" "$tmp/work"
cd "$tmp/work" || exit 1

# convention | equations (\n between lines) | x, or "refused" at the last line
while IFS='|' read -r conv eq want; do
  [ -z "$conv" ] && continue
  if [ "$conv" = EU ]; then printf '$Keyboard EU\n%b\n' "$eq" > case.txt; else printf '%b\n' "$eq" > case.txt; fi
  run solve case.txt > out 2> err; rc=$?
  if [ "$want" = refused ]; then
    # Refused: no solution, and the message names the line the number is on.
    line=$(grep -c '' case.txt)
    if [ "$rc" -ne 0 ] && ! grep -q '^x=' out && grep -qF "Line $line: " err; then ok "$conv refused: $eq"
    else bad "$conv refused: $eq (exit $rc): $(tr '\n' ' ' < out) $(tr '\n' ' ' < err)"; fi
  else
    if [ "$rc" -eq 0 ] && grep -qx "x=$want *" out; then ok "$conv $eq = $want"
    else bad "$conv $eq = $want (exit $rc): $(tr '\n' ' ' < out) $(tr '\n' ' ' < err)"; fi
  fi
done <<'CASES'
US|x = 2.5 + 1|3.5
US|x = -2.5e-1|-0.25
US|x = max(1.5, 2.5)|2.5
US|x = 2,5|refused
US|x = 1,000.5|refused
EU|x = 2,5 + 1|3.5
EU|x = -2,5e-1|-0.25
EU|x = max(1,5; 2,5)|2.5
EU|x = 2.5 + 1|refused
EU|x = 1.000,5|refused
EU|x = 2.5|refused
EU|x = 3 + 2.5*4|refused
US|x = 1.5e-400|refused
EU|x = 1,5e-400|refused
US|x = 1e400|refused
US|x = 4\n$VarInfo x LOWER=3,5|refused
US|x = 4\n$VarInfo x GUESS=abc|refused
EU|x = 4\n$VarInfo x GUESS=3;5|refused
US|x = 4\n$VarInfo x GUESS=3.5 LOWER=-INF|4
EU|x = 4\n$VarInfo x GUESS=3,5 LOWER=1,5|4
US|x = 4\n$StopCriteria Res=abc|refused
US|x = 4\n$StopCriteria Iter 100|refused
US|x = 4\n$StopCriteria Res=1E-7, Var=1E-9|4
EU|x = 4\n$StopCriteria Res=1,5E-7; Var=0,001|4
US|x = 4\n$IntegralAutoStep Reduce=abc|4
US|x = 4\n$TabStops 1 xyz|refused
US|x = 4\n$INCLUDE no_such_file.lib|refused
US|x = .|refused
US|x = -.|refused
US|x = sin(.)|refused
US|x = 4\na[1..3] = [1.5, 2.5, .]|refused
EU|x = ,|refused
US|x = 2.|2
US|x = 4\n$Constant g# . m/s^2|refused
US|x = 4\n$StopCriteria Rse=1e-30|refused
US|x = 4\n$StopCriteria Itr=1|refused
US|x = 4\n$IntegralAutoStep Fxed=100|4
US|x = 4\n$IntegralAutoStep Richardson=maybe|4
US|x = 4\n$IntegralAutoStep Min=-5|4
US|x = 4\n$VarInfo x GUES=2|refused
US|x = 4\n$VarInfo x GUESS=|refused
US|x = 4\n$OpenLookup 'no_such_file.lkt'|refused
US|x = 4\n$Export 'no_such_folder/x.csv' x|refused
US|x = 4\n$CopyToLookup 'nosuch' x|refused
CASES

# Macro statements read numbers as the directives do: a value that does not
# read stops the macro at its own line, not at a later SOLVE.
printf 'y = x + 1\n' > m.txt
while IFS= read -r stmt; do
  [ -z "$stmt" ] && continue
  printf 'OPEN m.txt\n%s\nSOLVE\n' "$stmt" > m.zmf
  run macro m.zmf > out 2> err; rc=$?
  if [ "$rc" -ne 0 ] && grep -qF "stopped at line 2: $stmt" out err; then ok "macro refused: $stmt"
  else bad "macro refused: $stmt (exit $rc): $(tr '\n' ' ' < out) $(tr '\n' ' ' < err)"; fi
done <<'MACROS'
STOPCRIT IT=1,5
STOPCRIT RES=1,5e-6
STOPCRIT IT=100 RES=1e-6 junk
VARINFO x LOWER=1,3
ASSIGN x = 1e-400
x = .
MACROS

# $SaveTable entries: one that cannot be carried out warns, last or not.
for order in last first; do
  if [ "$order" = last ]; then printf "y = 2\n\$SaveTable Bogus 'b.txt'\n" > st.txt
  else printf "\$SaveTable Bogus 'b.txt'\ny = 2\n" > st.txt; fi
  run solve st.txt > out 2> err; rc=$?
  if [ "$rc" -eq 0 ] && grep -qx 'y=2 *' out; then ok "bad \$SaveTable entry ($order) only warns"
  else bad "bad \$SaveTable entry ($order) (exit $rc): $(tr '\n' ' ' < out) $(tr '\n' ' ' < err)"; fi
done
printf "\$Arrays On\nx[1..3] = [1,2,3]\n\$SaveTable Arrays 'arr.csv'\n" > arr.txt
run solve arr.txt > out 2> err; rc=$?
if [ "$rc" -eq 0 ] && [ -s arr.csv ] && tr -d '\r' < arr.csv | grep -qx 3; then ok "\$SaveTable Arrays writes arr.csv"
else bad "\$SaveTable Arrays (exit $rc): $(tr '\n' ' ' < out) $(tr '\n' ' ' < err) [$(tr '\n' ' ' < arr.csv 2>/dev/null)]"; fi
# Without $Arrays On the option decides, and it puts arrays into the Arrays
# table by default, in the console too.
rm -f arr.csv
printf "x[1..3] = [1,2,3]\n\$SaveTable Arrays 'arr.csv'\n" > arr.txt
run solve arr.txt > out 2> err; rc=$?
if [ "$rc" -eq 0 ] && grep -qx 'x\[3\]=3 *' out && [ -s arr.csv ] && tr -d '\r' < arr.csv | grep -qx 3; then ok "\$SaveTable Arrays by the option writes arr.csv"
else bad "\$SaveTable Arrays by the option (exit $rc): $(tr '\n' ' ' < out) $(tr '\n' ' ' < err) [$(tr '\n' ' ' < arr.csv 2>/dev/null)]"; fi
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
