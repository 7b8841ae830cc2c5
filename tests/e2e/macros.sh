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
log="$tmp/m/RUN.LOG"
if [ -f "$log" ]; then
  head -1 "$log" | grep -q "^Starting execution of m/golden.zmf at: " && ok "log start line" || bad "log: $(head -1 "$log")"
  grep -q "^\*\*\* Error \*\*\* Unrecognized command: FOO\.$(printf '\r')\$" "$log" && ok "log error line" || bad "log: $(cat "$log")"
  tail -1 "$log" | grep -q "^Stopping at: " && ok "log stop line" || bad "log end: $(tail -1 "$log")"
else
  bad "no RUN.LOG beside the macro: $(ls "$tmp/m")"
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

# The windowed program runs a macro named on its command line after start-up.
if [ -n "$zor" ] && [ -x "$zor" ]; then
  printf "LOGFILENAME='started.log'\nx=2\nLOG started\nQUIT\n" > "$tmp/m/run.zmf"
  QT_QPA_PLATFORM=offscreen timeout 60 "$zor" "$tmp/m/doc.txt" "$tmp/m/run.zmf" > /dev/null 2> "$tmp/err"
  [ -f "$tmp/m/STARTED.LOG" ] && grep -q "^started" "$tmp/m/STARTED.LOG" && ok "zor DOC RUN.zmf runs the macro" \
    || bad "zor DOC RUN.zmf: $(cat "$tmp/err") $(ls "$tmp/m")"
  grep -q "cannot be run" "$tmp/err" && bad "the old notice is still printed" || ok "no notice"
fi

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
