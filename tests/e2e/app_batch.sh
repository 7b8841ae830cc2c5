#!/usr/bin/env bash
# The windowed program's batch switches, run as an outside caller would: no
# display, no platform chosen, an exit status to act on.
#   zor DOC /SOLVE       prints the solution
#   zor /SOLVEIW_ZOR     IW_ZOR_Eqns.txt of the current folder -> IW_ZOR_Solution.csv
#   zor DOC /SOLVETABLE  solves the Parametric table; $Export writes each run
# usage: app_batch.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
src="$2"; zor="${3:-}"
if [ -z "$zor" ] || [ ! -x "$zor" ]; then echo "zor was not built (ZOR_GUI off): nothing to run"; echo "0 passed, 0 failed"; exit 0; fi
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
# No screen at all: a batch run must not reach for one.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" \
        XDG_RUNTIME_DIR= timeout 120 "$zor" "$@"; }
mkdir -p "$tmp/home" "$tmp/work"

# /SOLVE on a document with a blank in its name: the Rankine example.
cp "$src/examples/rankine.txt" "$tmp/work/rankine cycle.txt"
if run "$tmp/work/rankine cycle.txt" /SOLVE > "$tmp/out" 2> "$tmp/err"; then
  # The same numbers as the console front end prints.
  HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" "$1" solve "$src/examples/rankine.txt" > "$tmp/cli" 2>/dev/null
  # The Solution window's copy: a heading, then the variables as zor-cli
  # lists them (its order and trailing blanks aside).
  head -1 "$tmp/out" | grep -q '^Variables in Main' && ok "/SOLVE heading" || bad "/SOLVE heading: $(head -1 "$tmp/out")"
  tail -n +2 "$tmp/out" | sed 's/ *$//' | grep -v '^$' | sort > "$tmp/out.sorted"
  sort "$tmp/cli" > "$tmp/cli.sorted"
  if cmp -s "$tmp/out.sorted" "$tmp/cli.sorted" && grep -q '^eta=0.26' "$tmp/out"; then ok "/SOLVE prints the solution"
  else bad "/SOLVE output differs from zor-cli"; diff "$tmp/out.sorted" "$tmp/cli.sorted" | head -5; fi
else bad "/SOLVE exit status $? ($(cat "$tmp/err"))"; fi
[ ! -e "$tmp/config/zor/ZOR.ini" ] && ok "/SOLVE writes no placement file" || bad "/SOLVE wrote ZOR.ini"

# Arrays are listed as zor-cli lists them, whichever tab the window would
# show them on.
printf 'A[1..3] = [1, 2, 3]\ns = SUM(A[1..3])\n' > "$tmp/work/arrays.txt"
if run "$tmp/work/arrays.txt" /SOLVE > "$tmp/out" 2> "$tmp/err"; then
  tail -n +2 "$tmp/out" | sed 's/ *$//' | grep -v '^$' | sort > "$tmp/out.sorted"
  HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" "$1" solve "$tmp/work/arrays.txt" 2>/dev/null | sort > "$tmp/cli.sorted"
  if cmp -s "$tmp/out.sorted" "$tmp/cli.sorted" && grep -q '^A\[2\]=2' "$tmp/out"; then ok "/SOLVE lists arrays"
  else bad "/SOLVE arrays differ from zor-cli"; diff "$tmp/out.sorted" "$tmp/cli.sorted" | head -5; fi
else bad "/SOLVE arrays: exit status $? ($(cat "$tmp/err"))"; fi
# A switch the program does not know, and two batch runs at once, are
# refused by name before anything runs.
run "$tmp/work/arrays.txt" /BOGUS > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st -eq 2 ] && grep -qF "/BOGUS is not a switch of the program." "$tmp/err" && ok "unknown switch" || bad "unknown switch: status $st $(cat "$tmp/err")"
# A folder named as the document is said to be one, a folder of one level
# ("/tmp", the form of a switch) as well.
for d in "$tmp/work" /tmp; do
  run "$d" /SOLVE > "$tmp/out" 2> "$tmp/err"; st=$?
  [ $st -eq 1 ] && grep -qF "$d is a folder, not a file." "$tmp/err" && ok "folder $d" || bad "folder $d: status $st $(cat "$tmp/err")"
done
run "$tmp/work/arrays.txt" /SOLVE /SOLVETABLE > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st -eq 2 ] && grep -qF "cannot be given together" "$tmp/err" && ok "two batch switches" || bad "two batch switches: status $st $(cat "$tmp/err")"

# A document that does not exist, and one that does not solve: status 1.
run "$tmp/work/missing.txt" /SOLVE > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st -eq 1 ] && grep -q "was not found" "$tmp/err" && ok "missing document: status 1" || bad "missing document: status $st"
printf 'x + y = 3\n' > "$tmp/work/under.txt"
run "$tmp/work/under.txt" /SOLVE > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st -eq 1 ] && [ ! -s "$tmp/out" ] && ok "unsolvable document: status 1" || bad "unsolvable document: status $st"

# /SOLVEIW_ZOR in the current folder.
printf 'x=3*4\n' > "$tmp/work/IW_ZOR_Eqns.txt"
(cd "$tmp/work" && run /SOLVEIW_ZOR > "$tmp/out" 2> "$tmp/err"); st=$?
if [ $st -eq 0 ] && tr -d '\r' < "$tmp/work/IW_ZOR_Solution.csv" | grep -q '^x=12 *$'; then ok "/SOLVEIW_ZOR writes x=12"
else bad "/SOLVEIW_ZOR status $st, file: $(cat "$tmp/work/IW_ZOR_Solution.csv" 2>/dev/null)"; fi
printf 'x = 1/(y-y)\ny = 2\n' > "$tmp/work/IW_ZOR_Eqns.txt"
(cd "$tmp/work" && run /SOLVEIW_ZOR > "$tmp/out" 2> "$tmp/err"); st=$?
[ $st -eq 1 ] && grep -qi "division by zero" "$tmp/work/IW_ZOR_Solution.csv" && ok "/SOLVEIW_ZOR failure: status 1, message in the file" \
  || bad "/SOLVEIW_ZOR failure: status $st, file: $(cat "$tmp/work/IW_ZOR_Solution.csv")"

# /SOLVETABLE: a steam table whose $Export writes every run (T, P, h_g, y)
# into steam_rows.csv beside the caller; the document itself is not saved.
cp "$src/tests/e2e/data/steam_export.ZOR" "$tmp/work/steam.ZOR"
(cd "$tmp/work" && run steam.ZOR /SOLVETABLE > "$tmp/out" 2> "$tmp/err"); st=$?
if [ $st -eq 0 ] && [ "$(wc -l < "$tmp/work/steam_rows.csv")" -eq 6 ]; then ok "/SOLVETABLE: status 0, six runs exported"
else bad "/SOLVETABLE status $st ($(cat "$tmp/err"))"; fi
cmp -s "$tmp/work/steam.ZOR" "$src/tests/e2e/data/steam_export.ZOR" && [ ! -s "$tmp/out" ] \
  && ok "/SOLVETABLE leaves the document as it was" || bad "/SOLVETABLE changed the document or printed"
# Saturated steam at 100 C: P = 101.3 kPa, h_g = 2675.6 kJ/kg (steam tables).
awk -F, '$1 + 0 == 100 { dp = $2 - 101.3; dh = $3 - 2675.6; if (dp < 0) dp = -dp; if (dh < 0) dh = -dh;
  found = 1; exit !(dp < 0.2 && dh < 1) } END { if (!found) exit 1 }' "$tmp/work/steam_rows.csv" \
  && ok "/SOLVETABLE: saturated steam at 100 C" || bad "/SOLVETABLE values: $(cat "$tmp/work/steam_rows.csv")"
# A file the runs cannot write (a folder in its place): status 1 and the message.
mkdir -p "$tmp/wr/steam_rows.csv"
cp "$src/tests/e2e/data/steam_export.ZOR" "$tmp/wr/steam.ZOR"
(cd "$tmp/wr" && run steam.ZOR /SOLVETABLE > "$tmp/out" 2> "$tmp/err"); st=$?
[ $st -eq 1 ] && grep -q "Run 1: Can not write to steam_rows.csv" "$tmp/err" && ok "/SOLVETABLE: a failed write is status 1" \
  || bad "/SOLVETABLE failed write: status $st ($(cat "$tmp/err"))"
# Every exported run equals zor-cli solvetable of the same document (9 digits);
# its own $Export goes to a folder of its own (beside its copy of the document).
mkdir -p "$tmp/clirun"
cp "$src/tests/e2e/data/steam_export.ZOR" "$tmp/clirun/steam.ZOR"
(cd "$tmp/clirun" && HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" "$1" solvetable steam.ZOR \
  2>/dev/null | tail -n +2 > "$tmp/cli.csv")
if paste -d, "$tmp/work/steam_rows.csv" "$tmp/cli.csv" | tr -d '\r' | awk -F, '
  { for (i = 1; i <= 4; i++) { a = $i; b = $(i + 4); d = a - b; if (d < 0) d = -d; s = b < 0 ? -b : b;
      if (d > 1e-8 * s) bad = 1 } n++ } END { exit bad || n != 6 }'; then ok "/SOLVETABLE rows equal zor-cli solvetable"
else bad "/SOLVETABLE rows differ from zor-cli solvetable"; fi

# A run that fails (T = 50 divides by zero): status 1 and the runs' summary.
run "$src/tests/e2e/data/steam_table.ZOR" /SOLVETABLE > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st -eq 1 ] && grep -qF "One or more errors occurred in runs 2  of Steam." "$tmp/err" \
  && ok "/SOLVETABLE failed run: status 1" || bad "/SOLVETABLE failed run: status $st ($(cat "$tmp/err"))"
# No Parametric table: status 1 and message 361.
run "$tmp/work/under.txt" /SOLVETABLE > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st -eq 1 ] && grep -q "Parametric table does not exist" "$tmp/err" && ok "/SOLVETABLE without a table: status 1" \
  || bad "/SOLVETABLE without a table: status $st ($(cat "$tmp/err"))"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
