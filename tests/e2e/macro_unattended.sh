#!/usr/bin/env bash
# Macros that nobody watches: a whole calculation (open, Solve Table, plot,
# picture, minimum, save) from the console and from the windowed program's
# command line, the document the console opens for a macro, IMPORT and
# EXPORT, Ctrl-C against ONERROR, and the post-solve files of the console's
# table and min/max commands.
# usage: macro_unattended.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
cli=$(realpath "$1"); zor="${3:-}"
[ -n "$zor" ] && zor=$(realpath "$zor")
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config"
mkdir -p "$tmp/home"

# y = (x-3)^2 + 1: the table over x = 0..4 is 10 5 2 1 2, the minimum 1 at 3.
# x = 1 stays an input the macro gave (a table run gives it back): RESET X
# lets MINIMIZE vary it.
calc() { printf 'y = (x-3)^2 + 1\n' > "$1"; }
cat > "$tmp/whole.zmf.in" <<'ZMF'
LOGFILENAME='whole.log'
OPEN 'calc.txt'
x = 1
NEWTABLE 'T' 5 X Y
ALTERVAL 'T' X ROWS=1..5 FIRST=0 LAST=4
SOLVETABLE 'T'
NEWPLOT TABLE='T' X=X Y=Y
SAVEPLOT 1 'DIR/plot.png'
VARINFO X LOWER=-10 UPPER=10
RESET X
MINIMIZE Y X
EXPORT 'result.csv' x y
SAVE 'DIR/calc.zor'
LOG finished
ZMF
whole() {  # folder: writes the macro and the document there
  mkdir -p "$1"; calc "$1/calc.txt"
  sed "s|DIR|$1|" "$tmp/whole.zmf.in" > "$1/whole.zmf"
}
check_whole() {  # form, folder, status
  local log="$2/whole.log"
  [ "$3" -eq 0 ] && grep -q "^finished" "$log" 2>/dev/null && ok "$1: the whole macro ran to its end" \
    || { bad "$1: status $3, log: $(cat "$log" 2>/dev/null)"; return; }
  [ -s "$2/plot.png" ] && ok "$1: the plot picture" || bad "$1: no plot.png ($(ls "$2"))"
  [ -s "$2/calc.zor" ] && ok "$1: the saved document" || bad "$1: no calc.zor ($(ls "$2"))"
  got=$(tr -d '\r' < "$2/result.csv" 2>/dev/null)
  case "$got" in
    3.0000*E+00?1.0000*E+00|2.9999*E+00?1.0000*E+00) ok "$1: EXPORT wrote the minimum" ;;
    *) bad "$1: result.csv: $got" ;;
  esac
  grep -q "^Solving Table 'T'  Runs 1..5" "$log" && ok "$1: the table solved" || bad "$1: $(cat "$log")"
  grep -q "^Question: \|^Error: " "$log" && bad "$1: a question or error: $(cat "$log")" || ok "$1: nothing asked"
}

whole "$tmp/cli"
(cd "$tmp/cli" && timeout 300 "$cli" macro whole.zmf) > /dev/null 2> "$tmp/err"; st=$?
check_whole "zor-cli macro" "$tmp/cli" "$st"
# The table the picture shows holds the column's values, not the macro's x.
if [ -s "$tmp/cli/calc.zor" ]; then
  timeout 60 "$cli" solvetable "$tmp/cli/calc.zor" > "$tmp/out" 2>&1
  tr -d '\r' < "$tmp/out" | grep -q "10" && ok "the saved table solves again" || bad "solvetable: $(cat "$tmp/out")"
fi

if [ -n "$zor" ] && [ -x "$zor" ]; then
  whole "$tmp/gui"
  # The windowed program stays open after a macro: the test ends it once the
  # log's last line is written (or after a minute, when something waits).
  (cd "$tmp/gui" && QT_QPA_PLATFORM=offscreen exec "$zor" calc.txt whole.zmf) > /dev/null 2> "$tmp/err" &
  pid=$!
  for _ in $(seq 600); do grep -q "^Stopping at: " "$tmp/gui/whole.log" 2>/dev/null && break; sleep 0.1; done
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  check_whole "zor DOC RUN.zmf" "$tmp/gui" 0
fi

# The document named after the macro opens as OPEN opens it: compiled, and
# the document SAVE writes.
mkdir -p "$tmp/doc"
printf 'f = (x-3)^2 + 1\n' > "$tmp/doc/f.txt"
printf 'VARINFO X LOWER=-10 UPPER=10\nMINIMIZE F X\nIF abs(x-3)<0.01 THEN LOG at3\nSAVE\n' > "$tmp/doc/min.zmf"
before=$(cat "$tmp/doc/f.txt")
timeout 120 "$cli" macro "$tmp/doc/min.zmf" "$tmp/doc/f.txt" > /dev/null 2> "$tmp/err"; st=$?
[ $st -eq 0 ] && grep -qi "^at3" "$tmp/doc/ZORMacro.log" && ok "zor-cli macro FILE DOC: DOC is compiled" \
  || bad "FILE DOC: status $st ($(cat "$tmp/err")) $(cat "$tmp/doc/ZORMacro.log")"
grep -q "f = (x-3)^2 + 1" "$tmp/doc/f.txt" && ok "SAVE wrote the document named" \
  || bad "SAVE: before '$before', now '$(cat "$tmp/doc/f.txt")'"

# IMPORT and EXPORT from the console.
mkdir -p "$tmp/ie"
printf '2.5 4\n' > "$tmp/ie/in.txt"
printf "IMPORT 'in.txt' a b\nc = a*b\nEXPORTTEXT 'out.txt' c\n\$EXPORT 'out.csv' a b c\n" > "$tmp/ie/ie.zmf"
timeout 60 "$cli" macro "$tmp/ie/ie.zmf" > /dev/null 2> "$tmp/err"; st=$?
[ $st -eq 0 ] && [ "$(tr -d '\r' < "$tmp/ie/out.txt")" = "1.00000000E+01" ] && ok "IMPORT then EXPORTTEXT" \
  || bad "IMPORT/EXPORT: status $st ($(cat "$tmp/err")) $(cat "$tmp/ie/out.txt" 2>/dev/null) $(cat "$tmp/ie/ZORMacro.log")"

# Ctrl-C: ONERROR takes the cancel of the first one and the lines after its
# label run; a second one ends the run (status 130, the cancel message).
catches_sigint() {
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null)
  [ -n "$mask" ] && (( (16#$mask >> 1) & 1 ))
}
mkdir -p "$tmp/int"
printf "ONERROR GOTO 20\n10: x=1\nPAUSE 0.05\nGOTO 10\n20: EXPORTTEXT 'handled.txt' x\n30: x=2\nGOTO 30\n" > "$tmp/int/loop.zmf"
"$cli" macro "$tmp/int/loop.zmf" > /dev/null 2> "$tmp/err" &
pid=$!
for _ in $(seq 600); do catches_sigint "$pid" || ! kill -0 "$pid" 2>/dev/null && break; sleep 0.05; done
sleep 0.5; kill -INT "$pid" 2>/dev/null
for _ in $(seq 300); do [ -s "$tmp/int/handled.txt" ] || ! kill -0 "$pid" 2>/dev/null && break; sleep 0.1; done
sleep 0.5
if kill -0 "$pid" 2>/dev/null && [ -s "$tmp/int/handled.txt" ]; then
  ok "one Ctrl-C under ONERROR: the handler runs and the run goes on"
else
  bad "one Ctrl-C under ONERROR: running $(kill -0 "$pid" 2>/dev/null && echo yes || echo no), handler $([ -s "$tmp/int/handled.txt" ] && echo ran || echo 'did not run') ($(cat "$tmp/err"))"
fi
kill -INT "$pid" 2>/dev/null
for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"; wait "$pid" 2>/dev/null
  bad "Ctrl-C twice: still running 30 s later"
else
  wait "$pid"; st=$?
  [ $st -eq 130 ] && grep -q "Calculations cancelled by user." "$tmp/err" && ok "Ctrl-C twice ends an ONERROR loop: 130" \
    || bad "Ctrl-C twice: status $st ($(cat "$tmp/err"))"
fi

# A calculation that fails ends the run there (its message on standard
# error, status 1, nothing after it runs), unless ONERROR catches it: the
# failures whose reports clear the error state before the macro sees it.
mkdir -p "$tmp/fail"
printf "y = 2\nx = TableValue('Tab', 2, 'y')\n" > "$tmp/fail/cell.txt"
printf 'x^2 + y^2 = -1\nx = y + 1\n' > "$tmp/fail/diverge.txt"
printf 'y = sqrt(x-1)\n' > "$tmp/fail/root.txt"
while IFS='|' read -r doc steps want; do
  for caught in no yes; do
    {
      [ $caught = yes ] && echo "ONERROR GOTO 9"
      echo "OPEN '$doc'"; printf '%b\n' "$steps"; echo "SAVESOL 'after.txt'"
      [ $caught = yes ] && printf 'GOTO 10\n9: LOG caught\n10: LOG end\n'
    } > "$tmp/fail/f.zmf"
    rm -f "$tmp/fail/after.txt" "$tmp/fail/ZORMacro.log"
    (cd "$tmp/fail" && timeout 120 "$cli" macro f.zmf) > /dev/null 2> "$tmp/err"; st=$?
    if [ $caught = no ]; then
      [ $st -eq 1 ] && grep -q "$want" "$tmp/err" && [ ! -e "$tmp/fail/after.txt" ] \
        && ok "$doc: the failed calculation ends the run" \
        || bad "$doc: status $st ($(cat "$tmp/err")) $(ls "$tmp/fail") $(cat "$tmp/fail/ZORMacro.log")"
    else
      [ $st -eq 0 ] && grep -qi "^caught" "$tmp/fail/ZORMacro.log" && [ ! -e "$tmp/fail/after.txt" ] \
        && ok "$doc: ONERROR catches the failed calculation" \
        || bad "$doc with ONERROR: status $st ($(cat "$tmp/err")) $(cat "$tmp/fail/ZORMacro.log")"
    fi
  done
done <<'CASES'
cell.txt|NEWTABLE 'Tab' 3 y\nSOLVE|does not have a value
cell.txt|NEWTABLE 'Tab' 3 y\nSOLVETABLE 'Tab'|Run 1: The cell referenced
diverge.txt|SOLVE|failed to converge after
root.txt|NEWTABLE 'T' 3 X Y\nALTERVAL 'T' X ROWS=1..3 FIRST=0 LAST=2\nSOLVETABLE 'T'|errors occurred in runs 1 
CASES

# zor-cli solvetable and minimize write what $EXPORT and $EXPORTPLOT ask.
mkdir -p "$tmp/post"
cat > "$tmp/post/t.txt" <<'EQ'
y = (x-3)^2 + 1
$VarInfo x GUESS=1 LOWER=-10 UPPER=10
$EXPORT 'e.csv' x y
EQ
(cd "$tmp/post" && timeout 120 "$cli" minimize t.txt y x) > /dev/null 2> "$tmp/err"; st=$?
[ $st -eq 0 ] && [ -s "$tmp/post/e.csv" ] && ok "zor-cli minimize runs \$EXPORT" \
  || bad "minimize: status $st ($(cat "$tmp/err")) $(ls "$tmp/post")"

# A saved table with its plot: solvetable writes each run's $EXPORT line and
# the picture of $EXPORTPLOT after the table.
printf "y = (x-3)^2 + 1\n\$EXPORT 'tab.csv' x y\n\$EXPORTPLOT 'tab.png' 1\n" > "$tmp/post/ep.txt"
printf "OPEN 'ep.txt'\nNEWTABLE 'T' 3 X Y\nALTERVAL 'T' X ROWS=1..3 FIRST=0 LAST=2\nSOLVETABLE 'T'\nNEWPLOT TABLE='T' X=X Y=Y\nSAVE '%s'\n" \
  "$tmp/post/ep.zor" > "$tmp/post/ep.zmf"
(cd "$tmp/post" && timeout 120 "$cli" macro ep.zmf) > /dev/null 2> "$tmp/err"
rm -f "$tmp/post/tab.csv" "$tmp/post/tab.png"
(cd "$tmp/post" && timeout 120 "$cli" solvetable ep.zor) > /dev/null 2> "$tmp/err"; st=$?
[ $st -eq 0 ] && [ -s "$tmp/post/tab.png" ] && [ "$(wc -l < "$tmp/post/tab.csv")" -eq 3 ] \
  && ok "zor-cli solvetable runs \$EXPORT per run and \$EXPORTPLOT after the table" \
  || bad "solvetable: status $st ($(cat "$tmp/err")) $(ls "$tmp/post") $(cat "$tmp/post/tab.csv" 2>/dev/null)"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
