#!/usr/bin/env bash
# A module call that cannot be solved is reported by the lines the user
# wrote (the CALL, the module's own equation), never by the hidden equations
# the call adds (@1\1.x=y).
# usage: module_messages.sh ZOR_CLI SOURCE_DIR [ZOR]
set -u
cli="$1"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }
check() {  # name, equations: the solve fails, naming no hidden equation
  printf '%b\n' "$2" > "$tmp/in.txt"
  HOME="$tmp" XDG_CONFIG_HOME="$tmp" "$cli" solve "$tmp/in.txt" > "$tmp/out" 2> "$tmp/err"; rc=$?
  if [ "$rc" -ne 0 ] && ! grep -q '@[0-9]' "$tmp/err" && grep -qF -- "$3" "$tmp/err"; then ok "$1"
  else bad "$1: status $rc, stderr: $(cat "$tmp/err")"; fi
}
# The caller's limits leave the module's equation no root.
check "limits of the caller" 'MODULE m(a : x)\n  x^2 = a\nEND\n$VarInfo y LOWER=5 UPPER=10\nCALL m(4 : y)' 'x^2=a'
check "a link that cannot hold" 'MODULE m(a : x)\n  x = 2*a\nEND\nz = y^2 + 1\nCALL m(z : y)' 'CALL m(z : y)'
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
