#!/usr/bin/env bash
# The default information of a received document (guess, limits and units by
# first letter) is that document's: a macro run by the console that opens it
# and then the user's own document solves the user's document as it solves
# alone, and a later run of the console is not touched either.
# usage: user_defaults.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
run() { (cd "$tmp/work" && env HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" timeout 120 "$cli" "$@"); }
mkdir -p "$tmp/home" "$tmp/config" "$tmp/work"
cd "$tmp/work" || exit 1

# The received document: saved after its default information for X was set.
printf 'y = 1\n' > a.txt
printf "OPEN 'a.txt'\nDEFVARINFO X GUESS=-3 LOWER=-10 UPPER=0 UNITS='m'\nSAVE 'A.zor'\n" > make.zmf
run macro make.zmf > /dev/null 2>&1
[ -f A.zor ] && ok "the received document is written" || bad "A.zor was not written"
printf 'x^2 = 4\n' > b.txt

printf "OPEN 'b.txt'\nSOLVE\nSAVESOL 'alone.out'\n" > alone.zmf
run macro alone.zmf > /dev/null 2>&1
for way in "OPEN 'A.zor'" "OPEN 'A.zor'
SOLVE" "OPEN 'A.zor'
NEW"; do
  rm -f pair.out
  printf "%s\nOPEN 'b.txt'\nSOLVE\nSAVESOL 'pair.out'\n" "$way" > pair.zmf
  run macro pair.zmf > /dev/null 2>&1
  if [ -f alone.out ] && cmp -s pair.out alone.out; then ok "b.txt after $(echo "$way" | tr '\n' ' ')"
  else bad "b.txt after $(echo "$way" | tr '\n' ' '): $(cat pair.out 2>&1 | tr '\n' ' ') / alone: $(cat alone.out | tr '\n' ' ')"; fi
done
grep -q -- '-2' alone.out && bad "b.txt alone gives -2" || ok "b.txt alone gives 2"

# A later, unrelated run of the console.
out=$(run solve b.txt 2>&1)
echo "$out" | grep -q '^x=2 *$' && ok "a later zor-cli solve: x=2 without units" || bad "a later zor-cli solve: $out"
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
