#!/usr/bin/env bash
# Macro files run from the console and from the windowed program's command
# line: the log beside the macro, the stopping error on standard error and
# the exit status.
# usage: macros.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
cli="$1"; src="$2"; zor="${3:-}"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config"
mkdir -p "$tmp/home" "$tmp/m"

printf "LOGFILENAME='run.log'\r\nx=1\r\nREPEAT\r\nx=x+1\r\nUNTIL x>5\r\nLOG x is done\r\nFOO\r\n" > "$tmp/m/golden.zmf"
(cd "$tmp" && timeout 120 "$cli" macro m/golden.zmf) > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st -eq 1 ] && ok "an unknown command: status 1" || bad "an unknown command: status $st"
grep -qx "Unrecognized command: FOO." "$tmp/err" && ok "the error on standard error" || bad "stderr: $(cat "$tmp/err")"
log="$tmp/m/run.log"  # a quoted log name keeps its letters
if [ -f "$log" ]; then
  head -1 "$log" | grep -q "^Starting execution of m/golden.zmf at: " && ok "log start line" || bad "log: $(head -1 "$log")"
  grep -q "^\*\*\* Error \*\*\* Unrecognized command: FOO\.$(printf '\r')\$" "$log" && ok "log error line" || bad "log: $(cat "$log")"
  tail -1 "$log" | grep -q "^Stopping at: " && ok "log stop line" || bad "log end: $(tail -1 "$log")"
else
  bad "no run.log beside the macro: $(ls "$tmp/m")"
fi

: > "$tmp/m/empty.zmf"
timeout 120 "$cli" macro "$tmp/m/empty.zmf" > /dev/null 2> "$tmp/err"; st=$?
[ $st -eq 0 ] && [ "$(wc -l < "$tmp/m/ZORMacro.log")" -eq 2 ] && ok "an empty macro: two log lines, status 0" \
  || bad "an empty macro: status $st, log $(cat "$tmp/m/ZORMacro.log")"

timeout 120 "$cli" macro "$tmp/m/none.zmf" > /dev/null 2> "$tmp/err"; st=$?
[ $st -eq 1 ] && grep -q "none.zmf was not found" "$tmp/err" && ok "a missing macro file is reported" \
  || bad "a missing macro file: status $st ($(cat "$tmp/err"))"

# A macro that solves the document it was given.
printf "SOLVE\nIF y=4 THEN LOG solved\n" > "$tmp/m/solve.zmf"
printf "x=1\ny=x*4-x*3+3\n" > "$tmp/m/doc.txt"
timeout 120 "$cli" macro "$tmp/m/solve.zmf" "$tmp/m/doc.txt" > /dev/null 2> "$tmp/err"; st=$?
[ $st -eq 0 ] && grep -qi "^solved" "$tmp/m/ZORMacro.log" && ok "SOLVE on the given document" \
  || bad "SOLVE: status $st ($(cat "$tmp/err")) $(cat "$tmp/m/ZORMacro.log")"

# Files and folders from a macro: the folder it sets is the base of the names
# that follow (the console's own folder stays), the file list is handed out
# in turn, and the values the macro gives stay inputs of a SOLVE.
mkdir -p "$tmp/m/data"
printf "a\n" > "$tmp/m/data/a.txt"; printf "b\n" > "$tmp/m/data/b.txt"
printf "y=2*x\n" > "$tmp/m/half.txt"
cat > "$tmp/m/files.zmf" <<'ZMF'
SETDIRECTORY('data')
F$ = GETFIRSTFILE$('*.txt')
DELETE F$
G$ = GETNEXTFILE$
LOG G$
BEEP 2
PAUSE 0.1
x=3
SOLVE
IF y=6 THEN LOG kept ELSE LOG lost
ZMF
(cd "$tmp" && timeout 120 "$cli" macro m/files.zmf m/half.txt) > /dev/null 2> "$tmp/err"; st=$?
flog="$tmp/m/ZORMacro.log"
[ $st -eq 0 ] && [ ! -f "$tmp/m/data/a.txt" ] && [ -f "$tmp/m/data/b.txt" ] && ok "SETDIRECTORY, GETFIRSTFILE\$, DELETE" \
  || bad "file commands: status $st ($(cat "$tmp/err")) $(ls "$tmp/m/data") $(cat "$flog")"
grep -q "^/.*/m/data/b.txt" "$flog" && ok "GETNEXTFILE\$ gives the second file" || bad "next file: $(cat "$flog")"
grep -qi "^kept" "$flog" && ok "the macro's x stays an input of SOLVE" || bad "SOLVE after x=3: $(cat "$flog")"
[ ! -e "$tmp/a.txt" ] && ok "nothing lands in the console's folder" || bad "stray file in the console's folder"

# The windowed program runs a macro named on its command line after start-up.
if [ -n "$zor" ] && [ -x "$zor" ]; then
  printf "LOGFILENAME='started.log'\nx=2\nLOG started\nQUIT\n" > "$tmp/m/run.zmf"
  QT_QPA_PLATFORM=offscreen timeout 60 "$zor" "$tmp/m/doc.txt" "$tmp/m/run.zmf" > /dev/null 2> "$tmp/err"
  [ -f "$tmp/m/started.log" ] && grep -q "^started" "$tmp/m/started.log" && ok "zor DOC RUN.zmf runs the macro" \
    || bad "zor DOC RUN.zmf: $(cat "$tmp/err") $(ls "$tmp/m")"
  grep -q "cannot be run" "$tmp/err" && bad "the old notice is still printed" || ok "no notice"
fi

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
