#!/usr/bin/env bash
# Every compile of a document gives what its first compile gives: a routine
# that calls one defined below it, a library the user loaded and then changed
# on disk, a library read again; and a routine whose END is missing is named
# as such, wherever its text comes from.
# usage: routine_recompile.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
cli="$1"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
macro() {  # runs $tmp/run.zmf in $tmp; status in rc, output in out/err
  (cd "$tmp" && HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" timeout 120 "$cli" macro run.zmf) \
    > "$tmp/out" 2> "$tmp/err"
  rc=$?
}
# name, expected y in every one of three solves, document text (printf %b)
solves_alike() {
  printf '%b\n' "$3" > "$tmp/doc.txt"
  printf "OPEN 'doc.txt'\nSOLVE\nEXPORT 'a.csv' y\nSOLVE\nEXPORT 'b.csv' y\nSOLVE\nEXPORT 'c.csv' y\n" \
    > "$tmp/run.zmf"
  rm -f "$tmp"/[abc].csv
  macro
  local got
  got=$(cat "$tmp/a.csv" "$tmp/b.csv" "$tmp/c.csv" 2>/dev/null | tr '\n' ' ')
  if [ "$rc" -eq 0 ] && [ "$(echo "$got" | awk -v y="$2" '{n=0; for (i=1;i<=NF;i++) { d=$i-y; if (d<0) d=-d; if (d <= 1E-6*y) n++ } print n}')" = 3 ]; then
    ok "$1"
  else
    bad "$1: status $rc, values: $got $(head -3 "$tmp/err")"
  fi
}
mkdir -p "$tmp/config"
solves_alike "a module calls a module defined below it" 8 \
  'MODULE MA(x : y)\n  CALL MB(x : z)\n  y = z*2\nEND\nMODULE MB(x : z)\n  z = x + 1\nEND\nCALL MA(3 : y)'
solves_alike "a module calls a subprogram defined below it" 8 \
  'MODULE MA(x : y)\n  CALL SB(x : z)\n  y = z*2\nEND\nSUBPROGRAM SB(x : z)\n  z = x + 1\nEND\nCALL MA(3 : y)'
solves_alike "a subprogram calls a module defined below it" 8 \
  'SUBPROGRAM SA(x : y)\n  CALL MB(x : z)\n  y = z*2\nEND\nMODULE MB(x : z)\n  z = x + 1\nEND\nCALL SA(3 : y)'
solves_alike "a function calls a procedure defined below it" 8 \
  'FUNCTION f(x)\n  CALL p(x : z)\n  f = z*2\nEND\nPROCEDURE p(x : z)\n  z := x + 1\nEND\ny = f(3)'

# A library the user loaded, then changed on disk: a document that includes
# it, and a second LOADLIBRARY, read it as it is now.
printf 'FUNCTION Area(D)\r\n  Area = pi*D^2/4\r\nEND\r\nSUBPROGRAM Mass(V : m)\r\n  m = 2*V\r\nEND\r\n' > "$tmp/LIB.LIB"
printf 'FUNCTION Area(D)\r\n  Area = pi*D^2/2\r\nEND\r\nFUNCTION Twice(x)\r\n  Twice = 2*x\r\nEND\r\nSUBPROGRAM Mass(V : m)\r\n  m = 3*V\r\nEND\r\n' > "$tmp/NEW.LIB"
printf '$INCLUDE LIB.LIB\r\nA = Area(0.1)\r\nCALL Mass(3 : m)\r\n' > "$tmp/inc.txt"
printf 'CALL Mass(3 : m)\r\nB = Twice(2)\r\n' > "$tmp/loaded.txt"
cat > "$tmp/run.zmf" <<'EOF'
LOADLIBRARY 'LIB.LIB'
OPEN 'inc.txt'
SOLVE
EXPORT 'a.csv' A, m
RENAME LIB.LIB OLD.LIB
RENAME NEW.LIB LIB.LIB
OPEN 'inc.txt'
SOLVE
EXPORT 'b.csv' A, m
LOADLIBRARY 'LIB.LIB'
OPEN 'loaded.txt'
SOLVE
EXPORT 'c.csv' B, m
EOF
rm -f "$tmp"/[abc].csv
macro
# The values of a CSV line, each within a millionth of those expected.
near() {  # file, expected values...
  local f="$1"; shift
  [ -f "$f" ] && awk -F, -v want="$*" 'NR==1 { n=split(want, w, " "); if (NF != n) exit 1
    for (i=1;i<=n;i++) { d=$i-w[i]; if (d<0) d=-d; if (d > 1E-6*w[i]) exit 1 } ok=1 } END { exit !ok }' "$f"
}
near "$tmp/a.csv" 0.00785398163 6 && ok "the loaded library serves the document" \
  || bad "first solve: $(cat "$tmp/a.csv" 2>/dev/null) $(head -3 "$tmp/err")"
near "$tmp/b.csv" 0.0157079633 9 && ok "a changed library is read again by \$INCLUDE" \
  || bad "after the change: $(cat "$tmp/b.csv" 2>/dev/null) $(head -3 "$tmp/err")"
near "$tmp/c.csv" 4 9 && ok "a second LOADLIBRARY reads the changed file" \
  || bad "second LOADLIBRARY: $(cat "$tmp/c.csv" 2>/dev/null) $(head -3 "$tmp/err")"

# A table run compiles the document again: twice in a row.
printf 'MODULE MA(x : y)\r\n  CALL MB(x : z)\r\n  y = z*2\r\nEND\r\nMODULE MB(x : z)\r\n  z = x + 1\r\nEND\r\nCALL MA(x0 : y)\r\n' > "$tmp/fwdt.txt"
printf "OPEN 'fwdt.txt'\nNEWTABLE 'T' 2 x0 y\nALTERVAL 'T' x0 ROWS=1..2 FIRST=3 LAST=4\nSOLVETABLE 'T'\nSOLVETABLE 'T'\nSAVETABLE 'T' 't.csv'\n" > "$tmp/run.zmf"
rm -f "$tmp/t.csv"
macro
if [ "$rc" -eq 0 ] && awk -F, '{ d = $2 - 2*($1+1); if (d > 1E-6 || d < -1E-6) bad=1; n++ } END { exit bad || n != 2 }' "$tmp/t.csv"; then
  ok "a second table run of a forward module call"
else
  bad "second table run: status $rc, $(cat "$tmp/t.csv" 2>/dev/null) $(head -3 "$tmp/err")"
fi

# The same forward call in a library the user loads.
printf 'MODULE MA(x : y)\r\n  CALL MB(x : z)\r\n  y = z*2\r\nEND\r\nMODULE MB(x : z)\r\n  z = x + 1\r\nEND\r\n' > "$tmp/FWD.LIB"
printf 'CALL MA(3 : y)\r\n' > "$tmp/callma.txt"
printf "LOADLIBRARY 'FWD.LIB'\nOPEN 'callma.txt'\nSOLVE\nEXPORT 'a.csv' y\nSOLVE\nEXPORT 'b.csv' y\n" > "$tmp/run.zmf"
rm -f "$tmp"/[abc].csv
macro
near "$tmp/a.csv" 8 && near "$tmp/b.csv" 8 && ok "a loaded library's module calls one defined below it" \
  || bad "loaded forward call: $(cat "$tmp"/[ab].csv 2>/dev/null) $(head -3 "$tmp/err")"

# A routine without END: named as such, never as recursion, in the text, in
# an included library and in a loaded one (which is then not loaded).
noend() {  # name, how to run, expected text
  if [ "$rc" -ne 0 ] && grep -q "$3" "$tmp/out" "$tmp/err" && ! grep -q 'Recursion' "$tmp/out" "$tmp/err"; then ok "$1"
  else bad "$1: status $rc, $(cat "$tmp/out" "$tmp/err" | head -3)"; fi
}
printf 'MODULE M(x : y)\r\n  y = 2*x\r\nCALL M(2 : r)\r\n' > "$tmp/noend.txt"
(cd "$tmp" && "$cli" solve noend.txt) > "$tmp/out" 2> "$tmp/err"; rc=$?
noend "a module called below its missing END" "solve" "MODULE M, which begins in line 1, has no END"
printf 'FUNCTION f(x)\r\n  f = 2*x\r\ny = f(2)\r\n' > "$tmp/noendf.txt"
(cd "$tmp" && "$cli" solve noendf.txt) > "$tmp/out" 2> "$tmp/err"; rc=$?
noend "a function called below its missing END" "solve" "FUNCTION f, which begins in line 1, has no END"
printf 'MODULE NoEnd(x : y)\r\n  y = 2*x\r\n' > "$tmp/noend.lib"
printf '$INCLUDE noend.lib\r\nCALL NoEnd(2 : r)\r\n' > "$tmp/incnoend.txt"
(cd "$tmp" && "$cli" solve incnoend.txt) > "$tmp/out" 2> "$tmp/err"; rc=$?
noend "an included library's module without END" "solve" "MODULE NoEnd, which begins in line 1 of the included file noend.lib"
printf "LOADLIBRARY 'noend.lib'\nOPEN 'callnoend.txt'\nSOLVE\n" > "$tmp/run.zmf"
printf 'CALL NoEnd(2 : r)\r\n' > "$tmp/callnoend.txt"
macro
noend "a loaded library's module without END" "macro" "noend.lib"
if grep -q "noend.lib was loaded" "$tmp/out" "$tmp/err" "$tmp/ZORMacro.log" 2>/dev/null; then
  bad "a library with a routine left open is logged as loaded"
else
  ok "a library with a routine left open is not logged as loaded"
fi
# A routine that does call itself, END and all, is still recursion.
printf 'FUNCTION f(x)\r\n  f = f(x)\r\nEND\r\ny = f(2)\r\n' > "$tmp/rec.txt"
(cd "$tmp" && "$cli" solve rec.txt) > "$tmp/out" 2> "$tmp/err"; rc=$?
if [ "$rc" -ne 0 ] && grep -q 'Recursion is not supported' "$tmp/err"; then ok "a routine that calls itself is recursion"
else bad "recursion: status $rc, $(head -3 "$tmp/err")"; fi
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
