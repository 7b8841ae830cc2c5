#!/usr/bin/env bash
# What the console and a macro write of a solution: the CSV listing follows
# RFC 4180 (a string with a comma or a quote is one quoted field) and lists
# array elements by index; SAVESOL and EXPORT write only a solution of the
# equations as they stand (never the not-set marker after CLEAR, never the
# guesses before a Solve) and fail, saying why, without one.
# usage: solution_outputs.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config"
mkdir -p "$tmp/home"

# A double quote in an equation opens a comment, inside a string constant
# too: the quote marks of q$ come from CHR$(34).
cat > "$tmp/strings.txt" <<'DOC'
s$ = 'Pump A, stage 2'
q$ = CONCAT$('say ', CONCAT$(CHR$(34), CONCAT$('hi', CHR$(34))))
DOC
for i in 10 9 8 7 6 5 4 3 2 1; do echo "x[$i] = $i" >> "$tmp/strings.txt"; done
timeout 120 "$cli" solve --csv "$tmp/strings.txt" > "$tmp/csv" 2> "$tmp/err"; st=$?
[ $st -eq 0 ] && ok "solve --csv: status 0" || bad "solve --csv: status $st $(cat "$tmp/err")"
grep -qxF 's$,"Pump A, stage 2",' "$tmp/csv" && ok "a comma inside a string stays in one field" || bad "csv: $(cat "$tmp/csv")"
grep -qxF 'q$,"say ""hi""",' "$tmp/csv" && ok "an inner quote is doubled" || bad "csv: $(cat "$tmp/csv")"
awk -F, 'NF != 3 && $0 !~ /"/ { exit 1 }' "$tmp/csv" && ok "three fields a line" || bad "csv: $(cat "$tmp/csv")"
order=$(grep -o '^x\[[0-9]*\]' "$tmp/csv" | tr '\n' ' ')
[ "$order" = "x[1] x[2] x[3] x[4] x[5] x[6] x[7] x[8] x[9] x[10] " ] && ok "elements by index" || bad "order: $order"

printf 'y = 3\nx = sqrt(y*3)\n' > "$tmp/doc.txt"
run() {  # run NAME MACRO-TEXT: the macro in $tmp, status in st
  printf "%b" "$2" > "$tmp/$1.zmf"
  rm -f "$tmp/out.sol" "$tmp/out.csv"
  (cd "$tmp" && timeout 120 "$cli" macro "$1.zmf") > /dev/null 2> "$tmp/err"; st=$?
}
for state in "never solved:OPEN 'doc.txt'\n" "after CLEAR:OPEN 'doc.txt'\nSOLVE\nCLEAR\n"; do
  name=${state%%:*}; text=${state#*:}
  run sol "${text}SAVESOL 'out.sol'\n"
  if [ $st -ne 0 ] && [ ! -e "$tmp/out.sol" ] && grep -q "no solution" "$tmp/err"; then ok "$name: SAVESOL refuses"
  else bad "$name: SAVESOL status $st, $(cat "$tmp/out.sol" "$tmp/err" 2>&1)"; fi
  run exp "${text}EXPORT 'out.csv' x, y\n"
  if [ $st -ne 0 ] && [ ! -e "$tmp/out.csv" ] && grep -q "no solved value" "$tmp/err"; then ok "$name: EXPORT refuses"
  else bad "$name: EXPORT status $st, $(cat "$tmp/out.csv" "$tmp/err" 2>&1)"; fi
done
run good "OPEN 'doc.txt'\nSOLVE\nSAVESOL 'out.sol'\n"
if [ $st -eq 0 ] && grep -q '^x=3' "$tmp/out.sol" && ! grep -q 9999 "$tmp/out.sol"; then ok "after a Solve: SAVESOL writes it"
else bad "after a Solve: status $st, $(cat "$tmp/out.sol" "$tmp/err" 2>&1)"; fi

echo "$pass passed, $fail failed"
[ $fail -eq 0 ]
