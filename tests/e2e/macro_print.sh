#!/usr/bin/env bash
# PRINT in a console macro run writes a PDF file: beside the macro under its
# name by default, or the file --print-pdf names. A PRINT that stops with an
# error still ends its job, so the file is complete.
# usage: macro_print.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config"
mkdir -p "$tmp/home" "$tmp/m"
if ! command -v pdftotext >/dev/null; then echo "pdftotext is not installed"; exit 0; fi

printf 'Tank_volume = 2.5\nHeight = Tank_volume / 0.5\n' > "$tmp/eq.txt"
printf 'PRINT EQU SOL\n' > "$tmp/m/print.zmf"
(cd "$tmp" && timeout 120 "$cli" macro m/print.zmf eq.txt) > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st -eq 1 ] && ok "PRINT SOL before a solution ends the macro with an error" || bad "status $st"
grep -q "print the Solution.  Perhaps the Solution does not exist." "$tmp/err" \
  && ok "message 367 names the Solution" || bad "stderr: $(cat "$tmp/err")"
if [ -f "$tmp/m/print.pdf" ]; then
  pdftotext "$tmp/m/print.pdf" "$tmp/print.txt" 2>/dev/null
  grep -q "Height = Tank_volume / 0.5" "$tmp/print.txt" && ok "the PDF holds the Equations" \
    || bad "print.pdf text: $(cat "$tmp/print.txt")"
  grep -q "from m/print.zmf" "$tmp/print.txt" && ok "the page header names the macro" \
    || bad "no macro name in the header: $(head -5 "$tmp/print.txt")"
else
  bad "no print.pdf beside the macro: $(ls "$tmp/m")"
fi

cat > "$tmp/m/solved.zmf" <<'ZMF'
PRINTSETUP PRINTER='No such printer' ORIENTATION=LANDSCAPE COPIES=1
SOLVE
PRINT PLOT0 SOL
ZMF
(cd "$tmp" && timeout 120 "$cli" macro --print-pdf "$tmp/named.pdf" m/solved.zmf eq.txt) > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st -eq 0 ] && ok "PRINTSETUP of an unknown printer and PRINT PLOT0 are no errors" || bad "status $st: $(cat "$tmp/err")"
if [ -f "$tmp/named.pdf" ]; then
  pdftotext "$tmp/named.pdf" "$tmp/named.txt" 2>/dev/null
  grep -q "Height" "$tmp/named.txt" && grep -q "5" "$tmp/named.txt" && ok "--print-pdf names the file; the Solution prints" \
    || bad "named.pdf text: $(cat "$tmp/named.txt")"
else
  bad "--print-pdf wrote no file"
fi

# The Formatted Equations and the Residuals print without their windows.
cat > "$tmp/m/both.zmf" <<'ZMF'
SOLVE
PRINT FOR RES
ZMF
(cd "$tmp" && timeout 120 "$cli" macro --print-pdf "$tmp/both.pdf" m/both.zmf eq.txt) > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st -eq 0 ] && ok "PRINT FOR RES in a console run" || bad "status $st: $(cat "$tmp/err")"
if [ -f "$tmp/both.pdf" ]; then
  pdftotext "$tmp/both.pdf" "$tmp/both.txt" 2>/dev/null
  grep -q "Tank" "$tmp/both.txt" && ok "the Formatted Equations print" || bad "both.pdf text: $(cat "$tmp/both.txt")"
  grep -q "Rel. Res." "$tmp/both.txt" && ok "the Residuals print" || bad "both.pdf text: $(cat "$tmp/both.txt")"
else
  bad "PRINT FOR RES wrote no file"
fi

echo "$pass passed, $fail failed"
[ $fail -eq 0 ]
