#!/usr/bin/env bash
# What a document brings into the process ends with it: a macro run by the
# console that opens a received document, solves it, then opens the user's
# own document gets the solution that document gives alone (the received
# document's constants, library routines, folders, decimal comma, imaginary
# unit and integration steps are gone). The same with NEW in between.
# usage: document_reset.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
run() { (cd "$tmp/work" && env HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" timeout 120 "$cli" "$@"); }
mkdir -p "$tmp/home" "$tmp/config/zor/USERLIB" "$tmp/work/a" "$tmp/work/b" "$tmp/work/common"
cd "$tmp/work" || exit 1
printf '$Constant g# 5 m/s^2 16 ft/s^2\nx = g#\n' > const.txt
printf 'y = g#\n' > uses_g.txt
printf 'FUNCTION f_loss(x)\n  f_loss := 3*x\nEND\n' > alib.lib
printf "\$INCLUDE 'alib.lib'\nz = f_loss(2)\n" > includes_lib.txt
printf 'y = f_loss(2)\n' > uses_lib.txt
printf 'x = 1\n' > a/a.txt
printf 'k = 999\n' > a/props.txt
printf 'c = 1\n' > common/c.txt
printf "\$INCLUDE 'props.txt'\ny = 2\n" > b/b.txt
printf '$IntegralAutoStep Fixed=2\ny = INTEGRAL(t^3, t, 0, 2)\n' > steps.txt
printf 'y = INTEGRAL(t^3, t, 0, 2)\n' > integral.txt
printf '$Keyboard EU\nx = 1,5*2\n' > comma.txt
printf 'y = 1.5*2\nz = 2.5\n' > point.txt
printf '$Complex On j\nw = 2*j + 1\n' > unit_j.txt
printf '$Complex On\nw = 2*i + 1\n' > unit_i.txt

# before... after: the macro's solution of after, then after's alone.
pair() {
  local after="${@: -1}" steps="" s
  for s in "${@:1:$#-1}"; do
    if [ "$s" = NEW ]; then steps+="NEW"$'\n'; else steps+="OPEN '$s'"$'\n'"SOLVE"$'\n'; fi
  done
  printf "%sOPEN '%s'\nSOLVE\nSAVESOL 'pair.out'\n" "$steps" "$after" > pair.zmf
  printf "OPEN '%s'\nSOLVE\nSAVESOL 'alone.out'\n" "$after" > alone.zmf
  rm -f pair.out alone.out
  run macro pair.zmf > /dev/null 2>&1
  run macro alone.zmf > /dev/null 2>&1
  # Both solved alike, or both failed (no solution written).
  if { [ -f alone.out ] && cmp -s pair.out alone.out; } || { [ ! -f alone.out ] && [ ! -f pair.out ]; }; then
    ok "$after after $*"
  else
    bad "$after after $*: $(cat pair.out 2>&1 | tr '\n' ' ') / alone: $(cat alone.out 2>&1 | tr '\n' ' ')"
  fi
}
pair const.txt uses_g.txt
pair includes_lib.txt uses_lib.txt
pair a/a.txt common/c.txt b/b.txt
pair steps.txt integral.txt
pair steps.txt NEW integral.txt
pair comma.txt point.txt
pair unit_j.txt unit_i.txt
# The fixtures mean what they say: alone, f_loss is not defined and the
# integral is 4.
run solve uses_lib.txt > /dev/null 2>&1 && bad "uses_lib alone solved" || ok "f_loss alone is not defined"
run solve integral.txt | grep -q '^y=4 *$' && ok "the integral alone is 4" || bad "integral alone"
# Main's arrays go to the Arrays table, as the option says by default,
# however the console takes the document in: an equations text, a
# document, an OPEN in a macro.
printf 'x[1..3]=[1,2,3]\n$SaveTable Arrays arr.csv\n' > arrs.txt
run convert arrs.txt arrs.zor > /dev/null 2>&1
printf "OPEN 'arrs.txt'\nSOLVE\n" > arrs.zmf
for way in "solve arrs.txt" "solve arrs.zor" "macro arrs.zmf"; do
  rm -f arr.csv
  # shellcheck disable=SC2086
  out=$(run $way 2>&1)
  if [ -s arr.csv ] && ! grep -q "must exist" <<< "$out"; then ok "Arrays table after $way"
  else bad "Arrays table after $way: $out"; fi
done
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
