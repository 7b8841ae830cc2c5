#!/usr/bin/env bash
# A document saved by the console, in any form and solved or not, solves
# again as it did when zor-cli solves it or a macro opens it in a new
# process: a text that states its decimal comma with $Keyboard EU keeps it,
# and a text form written by a user of the decimal comma is read in that
# convention by a user of the decimal point.
# usage: text_form_conventions.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
run() { (cd "$tmp/work" && env HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" timeout 120 "$cli" "$@"); }
mkdir -p "$tmp/home" "$tmp/config" "$tmp/work"
cd "$tmp/work" || exit 1
printf '$Keyboard EU\nx = 1,5*2\ny = max(1,5; 2)\n' > eu.txt
printf "OPEN 'eu.txt'\nSAVE 'unsolved.txt'\nSAVE 'unsolved.zor'\nSOLVE\nSAVE 'solved.txt'\nSAVE 'solved.zor'\n" \
  > save.zmf
run macro save.zmf > /dev/null 2>&1
# Written by a user of the decimal comma, without a directive.
printf '{$DS,}x = 1,5*2\r\ny = max(1,5; 2)\r\n\0\r\n' > comma_user.txt

# Texts whose directive follows quote marks or braces in "//" lines or
# comments on its own line, and one whose convention an include states: a
# macro that opens and saves each in place keeps its equations as written.
printf "// it's\n\$Keyboard EU\nx = 1,5*2\n// that's it\ny = max(1,5; 2)\n" > apos.txt
printf '// 3" pipe\n$Keyboard EU\nx = 1,5*2\n// 4" pipe\ny = max(1,5; 2)\n' > dq.txt
printf '// see {note\n$Keyboard EU\nx = 1,5*2\n// end} here\ny = max(1,5; 2)\n' > brace.txt
printf '{c} $Keyboard EU\nx = 1,5*2\ny = max(1,5; 2)\n' > cpre.txt
printf '"c" $Keyboard EU\nx = 1,5*2\ny = max(1,5; 2)\n' > qpre.txt
printf '$Keyboard EU\n' > inc_eu.txt
printf "\$INCLUDE 'inc_eu.txt'\nx = 1,5*2\ny = max(1,5; 2)\n" > inc.txt
resaved="apos.txt dq.txt brace.txt cpre.txt qpre.txt inc.txt"
for f in $resaved; do
  printf "OPEN '%s'\nSAVE '%s'\n" "$f" "$f" > resave.zmf
  run macro resave.zmf > /dev/null 2>&1
  if tr -d '\r' < "$f" | grep -q '^y = max(1,5; 2)$'; then ok "saved in place $f"; else bad "saved in place $f: $(tr '\r\n\0' '   ' < "$f")"; fi
done

solves() { tr -d '\r' < "$1" | grep -q '^x=3 *$' && tr -d '\r' < "$1" | grep -q '^y=2 *$'; }
for f in unsolved.txt unsolved.zor solved.txt solved.zor comma_user.txt $resaved; do
  if [ ! -f "$f" ]; then bad "$f was not written"; continue; fi
  run solve "$f" > out 2> err
  if solves out; then ok "zor-cli solve $f"; else bad "zor-cli solve $f: $(cat out err | tr '\n' ' ')"; fi
  rm -f sol.out
  printf "OPEN '%s'\nSOLVE\nSAVESOL 'sol.out'\n" "$f" > open.zmf
  run macro open.zmf > out 2>&1
  if [ -f sol.out ] && solves sol.out; then ok "macro OPEN $f"; else bad "macro OPEN $f: $(tr '\n' ' ' < out)"; fi
done
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
