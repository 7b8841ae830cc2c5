#!/usr/bin/env bash
# PRINT in a console macro run writes a PDF file: beside the macro under its
# name by default, or the file --print-pdf names; every job of the run in it. A PRINT that stops with an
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
PRINT PLOT0 PLOT5 PLOTS SOL
ZMF
(cd "$tmp" && timeout 120 "$cli" macro --print-pdf "$tmp/named.pdf" m/solved.zmf eq.txt) > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st -eq 0 ] && ok "PRINTSETUP of an unknown printer and PRINT PLOT0 are no errors" || bad "status $st: $(cat "$tmp/err")"
log=$(cat "$tmp/ZORMacro.log" "$tmp/m/ZORMacro.log" 2>/dev/null)
grep -q "PRINT PLOT5 failed.  Plot not found" <<<"$log" && grep -q "PRINT PLOTS failed.  Plot not found" <<<"$log" \
  && ok "a plot that does not exist is logged as written, not printed" \
  || bad "log: $log"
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

# Every PRINT of a run survives: the jobs follow each other in the run's one
# file, each from the document open when it ran, and the log says which pages
# each job printed. A later run's file holds that run's jobs only.
printf 'Pump_work = 3\n' > "$tmp/m/second.txt"
cat > "$tmp/m/jobs.zmf" <<'ZMF'
LOGFILENAME='jobs.log'
SOLVE
PRINT SOL
PRINT EQU
OPEN 'second.txt'
PRINT EQU
ZMF
(cd "$tmp" && timeout 120 "$cli" macro m/jobs.zmf eq.txt) > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st -eq 0 ] && ok "three PRINTs in one run" || bad "status $st: $(cat "$tmp/err")"
if [ -f "$tmp/m/jobs.pdf" ]; then
  pages=$(pdfinfo "$tmp/m/jobs.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
  [ "$pages" = 3 ] && ok "one page for each job" || bad "jobs.pdf has $pages pages"
  p1=$(pdftotext -f 1 -l 1 "$tmp/m/jobs.pdf" - 2>/dev/null); p2=$(pdftotext -f 2 -l 2 "$tmp/m/jobs.pdf" - 2>/dev/null)
  p3=$(pdftotext -f 3 -l 3 "$tmp/m/jobs.pdf" - 2>/dev/null)
  grep -q "SOLUTION" <<<"$p1" && grep -q "Height = Tank_volume / 0.5" <<<"$p2" && grep -q "Pump_work = 3" <<<"$p3" \
    && ok "the jobs in their order, each from its own document" || bad "pages: [$p1] [$p2] [$p3]"
  grep -q "Printed to the PDF file .*jobs.pdf, page 3 " "$tmp/m/jobs.log" && ok "the log names each job's pages" \
    || bad "log: $(cat "$tmp/m/jobs.log")"
else
  bad "no jobs.pdf: $(ls "$tmp/m")"
fi
printf 'PRINT EQU\n' > "$tmp/m/jobs.zmf"
(cd "$tmp" && timeout 120 "$cli" macro m/jobs.zmf eq.txt) > "$tmp/out" 2> "$tmp/err"
pages=$(pdfinfo "$tmp/m/jobs.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
[ "$pages" = 1 ] && ok "the next run's file holds its own job only" || bad "after a second run: $pages pages"

# A Min/Max that found its optimum leaves a solution, as a Solve does: the
# Solution prints after MINIMIZE as it does after Min/Max in the window.
printf 'f = (x-1)^2 + (y+2)^2 + 3\n$VarInfo x GUESS=0 LOWER=-5 UPPER=5\n$VarInfo y GUESS=0 LOWER=-5 UPPER=5\n' > "$tmp/mm.txt"
printf 'MINIMIZE f x y\nPRINT SOL\n' > "$tmp/m/mm.zmf"
(cd "$tmp" && timeout 120 "$cli" macro m/mm.zmf mm.txt) > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st -eq 0 ] && grep -q "SOLUTION" <(pdftotext "$tmp/m/mm.pdf" - 2>/dev/null) \
  && ok "the Solution prints after MINIMIZE" || bad "status $st: $(cat "$tmp/err")"

echo "$pass passed, $fail failed"
[ $fail -eq 0 ]
