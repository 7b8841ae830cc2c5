#!/usr/bin/env bash
# The windowed program's batch switches, run as an outside caller would: no
# display, no platform chosen, an exit status to act on.
#   zor DOC /SOLVE       prints the solution
#   zor /SOLVEIW_ZOR     IW_ZOR_Eqns.txt of the current folder -> IW_ZOR_Solution.csv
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

# /SOLVETABLE is not part of this version: it says so and does nothing.
run "$tmp/work/under.txt" /SOLVETABLE > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st -eq 3 ] && grep -q "not available" "$tmp/err" && ok "/SOLVETABLE: not available, status 3" || bad "/SOLVETABLE status $st"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
