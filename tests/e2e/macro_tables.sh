#!/usr/bin/env bash
# A macro run from the console makes a Parametric table, fills a column and
# saves it as CSV beside the macro.
# usage: macro_tables.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config"
mkdir -p "$tmp/home" "$tmp/m"

cat > "$tmp/m/table.zmf" <<'ZMF'
NEWTABLE 'Test' Runs=5 X Y
ALTERVAL 'Test' X ROWS=1..5 FIRST=0 LAST=10
SAVETABLE 'Test' out.csv
ZMF
(cd "$tmp" && timeout 120 "$cli" macro m/table.zmf) > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st -eq 0 ] && ok "the macro ran" || bad "status $st: $(cat "$tmp/err")"
if [ -f "$tmp/m/out.csv" ]; then
  got=$(cut -d, -f1 "$tmp/m/out.csv" | tr -d '\r' | tr '\n' ' ')
  [ "$got" = "0 2.5 5 7.5 10 " ] && ok "out.csv holds the column of X" || bad "out.csv: $(cat "$tmp/m/out.csv")"
else
  bad "no out.csv beside the macro: $(ls "$tmp/m") $(cat "$tmp/m/ZORMacro.log" 2>/dev/null)"
fi

echo "$pass passed, $fail failed"
[ $fail -eq 0 ]
