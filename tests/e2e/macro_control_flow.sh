#!/usr/bin/env bash
# How a console macro ends: STOP and QUIT end it whatever ONERROR says; a
# statement that fails (a program RUN cannot start, a SOLVE or UNCERTAINTY
# that fails, a document whose $Export cannot write) ends it with its own
# message, once, or is taken by ONERROR; the log says the same.
# usage: macro_control_flow.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
cli=$(realpath "$1")
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config"
mkdir -p "$tmp/home"

# case NAME DOCUMENT MACRO STATUS MESSAGE LOGGED [ABSENT]
#   DOCUMENT  the equations the macro is given ("" none)
#   MESSAGE   what the run prints on standard error ("" nothing): the message
#             and the line the macro stopped at
#   LOGGED    a line the log must hold
#   ABSENT    a pattern (grep -E) no line of the log or standard error may match
check() {
  local name="$1" doc="$2" macro="$3" status="$4" message="$5" logged="$6" absent="${7:-}"
  local d="$tmp/$name"; mkdir -p "$d"
  printf '%b' "$macro" > "$d/run.zmf"
  local args=("$d/run.zmf")
  if [ -n "$doc" ]; then printf '%b' "$doc" > "$d/doc.txt"; args+=("$d/doc.txt"); fi
  (cd "$d" && timeout 120 "$cli" macro "${args[@]}") > "$d/out" 2> "$d/err"; local st=$?
  local log; log=$(tr -d '\r' < "$d/ZORMacro.log" 2>/dev/null)
  local err; err=$(cat "$d/err")
  if [ "$st" -ne "$status" ]; then bad "$name: status $st, stderr: $err, log: $log"; return; fi
  if [ -z "$message" ] && [ -n "$err" ]; then bad "$name: stderr: $err"; return; fi
  if [ -n "$message" ] && [ "$err" != "$message" ]; then bad "$name: stderr [$err], not [$message]"; return; fi
  if ! grep -qxF -- "$logged" <<< "$log"; then bad "$name: no [$logged] in the log: $log"; return; fi
  if [ -n "$absent" ] && grep -qE -- "$absent" <<< "$log
$err"; then bad "$name: [$absent] in: $log $err"; return; fi
  ok "$name"
}

at() { echo "The macro stopped at line $1: ${*:2}"; }
after='\nLOG after\n9: LOG at label 9\nEXPORT '"'"'after.csv'"'"' X\n'
cancelled="Calculations cancelled by user."
check stop '' "ONERROR GOTO 9\nX = 1\nSTOP$after" 1 "$cancelled
$(at 3 STOP)" "*** Error *** $cancelled" "^at label 9$"
check quit '' "ONERROR GOTO 9\nX = 1\nQUIT$after" 1 "$cancelled
$(at 3 QUIT)" "*** Error *** $cancelled" "^at label 9$"
[ ! -e "$tmp/stop/after.csv" ] && [ ! -e "$tmp/quit/after.csv" ] && ok "nothing after STOP or QUIT" \
  || bad "after.csv written after STOP or QUIT"

# RUN of a program that is not there fails the statement, naming the program;
# no equation of the document is blamed.
norun="RUN: the program /nonexistent/prog could not be started."
check run_missing 'x + y = 10\ny = 3' "X = 1\nRUN /nonexistent/prog$after" 1 \
  "File /nonexistent/prog was not found.
$norun
$(at 2 RUN /nonexistent/prog)" "*** Error *** $norun" "^Line 1:"
check run_missing_onerror 'x + y = 10\ny = 3' "ONERROR GOTO 9\nX = 1\nRUN /nonexistent/prog$after" 0 \
  "File /nonexistent/prog was not found." "at label 9" "^after$"
[ -s "$tmp/run_missing_onerror/after.csv" ] && ok "ONERROR went on after RUN" || bad "no after.csv after RUN"

# A failing calculation ends the run with its own message, shown once.
under="There is one equation and 2 variables.  The problem is underspecified and cannot be solved."
check solve_underspecified 'x + y = 10' "SOLVE$after" 1 "$under
$(at 1 SOLVE)" "*** Error *** $under" "cancelled by user"
check solve_underspecified_onerror 'x + y = 10' "ONERROR GOTO 9\nSOLVE$after" 0 "" "at label 9" "cancelled by user"
export_failed="Can not write to nodir/out.csv.  Check the file name and ensure the disk is not write-protected."
check export_fails "\$Export 'nodir/out.csv' x\nx = 2" "SOLVE$after" 1 "$export_failed
$(at 1 SOLVE)" \
  "*** Error *** $export_failed" "cancelled by user"
unc="No measured variable was named: the uncertainties were not propagated."
check uncertainty_unmeasured 'V = I*R\nI = 2\nR = 3' "UNCERTAINTY V$after" 1 "$unc
$(at 1 UNCERTAINTY V)" "*** Error *** $unc" "cancelled by user"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
