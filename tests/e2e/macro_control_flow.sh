#!/usr/bin/env bash
# How a console macro ends: ONERROR takes a STOP once (a STOP in the handler
# ends the run), QUIT ends it whatever ONERROR says; a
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
check stop '' "ONERROR GOTO 9\nX = 1\nSTOP$after" 0 "" "at label 9" "^after$|Error"
check stop_plain '' "X = 1\nSTOP$after" 1 "$cancelled
$(at 2 STOP)" "*** Error *** $cancelled" "^at label 9$"
check stop_in_handler '' "ONERROR GOTO 9\nX = 1\nSTOP\n9: LOG at label 9\nSTOP\nLOG after\n" 1 "$cancelled
$(at 5 STOP)" "*** Error *** $cancelled" "^after$"
# QUIT ends the run as the macro asked: no error in the log or on standard error.
check quit '' "ONERROR GOTO 9\nX = 1\nQUIT$after" 0 "" "Quitting" "^at label 9$|Error"
[ -s "$tmp/stop/after.csv" ] && [ ! -e "$tmp/stop_plain/after.csv" ] && ok "ONERROR went on after STOP" \
  || bad "after.csv after STOP: $(ls "$tmp/stop" "$tmp/stop_plain")"
[ ! -e "$tmp/quit/after.csv" ] && ok "nothing after QUIT" || bad "after.csv written after QUIT"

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
# (The unknowns then hold no solution: the lines after the label write none.)
check solve_underspecified_onerror 'x + y = 10' "ONERROR GOTO 9\nSOLVE\nLOG after\n9: LOG at label 9" 0 "" "at label 9" "cancelled by user|^after$"
export_failed="Can not write to nodir/out.csv.  Check the file name and ensure the disk is not write-protected.  (cannot open the folder: No such file or directory)"
check export_fails "\$Export 'nodir/out.csv' x\nx = 2" "SOLVE$after" 1 "$export_failed
Line 1: \$Export 'nodir/out.csv' x
$(at 1 SOLVE)" \
  "*** Error *** $export_failed" "cancelled by user"
unc="No measured variable was named: the uncertainties were not propagated."
check uncertainty_unmeasured 'V = I*R\nI = 2\nR = 3' "UNCERTAINTY V$after" 1 "$unc
$(at 1 UNCERTAINTY V)" "*** Error *** $unc" "cancelled by user"

# An error in the lines ONERROR jumped to is not taken again (it would jump
# back to the lines that raised it without end): the run stops there. A jump
# back above the label leaves those lines, so a retry loop is caught each time.
undef() { echo "The right-hand side of equations in a Function, Procedure or Macro can refer only to previously defined variables. $1 is not defined."; }
check handler_fails 'x + y = 10' "ONERROR GOTO 8\nSOLVE\n8: V = nosuch + 1$after" 1 "$(undef nosuch)
$(at 3 8: V = nosuch + 1)" "*** Error *** $(undef nosuch)" "^after$"
check handler_fails_further_on 'x + y = 10' "ONERROR GOTO 8\nSOLVE\n8: GOTO 12\n12: V = nosuch$after" 1 "$(undef nosuch)
$(at 4 12: V = nosuch)" "*** Error *** $(undef nosuch)" "^after$"
check handler_retries 'x + y = 10' "N = 0\nONERROR GOTO 8\n5: N = N + 1\nSOLVE\n8: IF N < 3 THEN GOTO 5\nLOG after" 0 "" "after"
grep -c '^Solving' "$tmp/handler_retries/ZORMacro.log" | grep -qx 3 && ok "a retry above the label is caught each time" \
  || bad "retry loop: $(cat "$tmp/handler_retries/ZORMacro.log")"

# Values a macro set before OPEN apply to the document it opens: its W
# without a value of its own takes the macro's, a name it does not use comes
# along, and a value its own equations give stands.
mkdir -p "$tmp/open_keeps"
printf 'y = x^2\nz = W*2\n' > "$tmp/open_keeps/sqw.txt"
printf 'W = 5\nu = W*2\n' > "$tmp/open_keeps/own.txt"
check open_keeps '' "W = 7\nQ = 4\nOPEN sqw.txt\nx = 3\nSOLVE\nV = W + Q\nEXPORT 'first.csv' z, V\nOPEN own.txt\nSOLVE\nEXPORT 'second.csv' u, W" 0 "" "Opening own.txt"
[ "$(cat "$tmp/open_keeps/first.csv" 2>/dev/null)" = "1.40000000E+01,1.10000000E+01" ] \
  && [ "$(cat "$tmp/open_keeps/second.csv" 2>/dev/null)" = "1.00000000E+01,5.00000000E+00" ] \
  && ok "OPEN keeps the macro's values" \
  || bad "OPEN keeps: $(cat "$tmp/open_keeps/first.csv" "$tmp/open_keeps/second.csv" 2>&1)"

# A file the equations name that is not there: the question a macro answers
# No is no one's choice, so the SOLVE fails naming the file (ONERROR can take
# it), as zor-cli solve does.
missing="File missing.txt was not found."
check include_missing '$INCLUDE missing.txt\nx = 2' "SOLVE$after" 1 "$missing
Line 1: \$INCLUDE missing.txt
$(at 1 SOLVE)" "*** Error *** $missing" "^after$"
check include_missing_onerror '$INCLUDE missing.txt\nx = 2' "ONERROR GOTO 9\nSOLVE\nLOG after\n9: LOG at label 9" 0 "$missing
Line 1: \$INCLUDE missing.txt" "at label 9" "^after$"
nolookup="File missing.lkt was not found."
check openlookup_missing "\$OPENLOOKUP 'missing.lkt'\nx = 2" "SOLVE$after" 1 \
  "The filename provided to the \$OPENLOOKUP must either be a string constant surrounded by single quotes or a string variable.  $nolookup
Line 1: \$OPENLOOKUP 'missing.lkt'
$nolookup
$(at 1 SOLVE)" "*** Error *** $nolookup" "^after$"

# After a Solve that found no solution the Arrays table is the solution
# before it: SAVEARR refuses as SAVESOL does, and writes nothing.
check savearr_failed '$Arrays On\nA[1] = 1\nA[2] = 2\nt^2 = c' \
  "c = 4\nSOLVE\nc = -1\nONERROR GOTO 9\nSOLVE\n9: ONERROR GOTO 0\nSAVEARR 'Arrays' 'arr.csv'" 1 \
  "SAVEARR: the last Solve found no solution, so there is no Arrays table of it to save.
$(at 7 "SAVEARR 'Arrays' 'arr.csv'")" "*** Error *** SAVEARR: the last Solve found no solution, so there is no Arrays table of it to save."
[ ! -e "$tmp/savearr_failed/arr.csv" ] && ok "no arrays file after a failed Solve" || bad "arr.csv written after a failed Solve"

# A Min/Max whose lone unknowns could not be solved leaves no solution
# either: what the failed solving reached is not exported as the optimum.
mm_failed="EXPORT: the last Solve found no solution, so t has no solved value to write."
check minimize_failed 't^2 = c\nf = (a-2)^2 + t\n$VarInfo a GUESS=1 LOWER=-5 UPPER=5' \
  "c = -1\nONERROR GOTO 9\nMINIMIZE f a\n9: ONERROR GOTO 0\nEXPORT 'mm.csv' t a f" 1 \
  "$mm_failed
$(at 5 "EXPORT 'mm.csv' t a f")" "*** Error *** $mm_failed"
[ ! -e "$tmp/minimize_failed/mm.csv" ] && ok "no export after a failed Min/Max" || bad "mm.csv written after a failed Min/Max"
# A statement's number read from an unknown the failed Solve left (a run
# range, a row) is refused as an assignment reading it is: the table is not
# run over rows the stuck value picks.
st_failed="t: the last Solve found no solution, so it has no solved value to take as a number."
check solvetable_rows_unsolved 't^2 = c\nf = 2 + t\n$VarInfo t GUESS=2.6' \
  "NEWTABLE 'A' 3 c f\nALTERVAL 'A' c ROWS=1..3 FIRST=1 LAST=3\nc = -1\nONERROR GOTO 8\nSOLVE\n8: ONERROR GOTO 0\nSOLVETABLE 'A' 1..t" 1 \
  "$st_failed
$(at 7 "SOLVETABLE 'A' 1..t")" "*** Error *** $st_failed" "Solving Table"
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
