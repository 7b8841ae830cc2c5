#!/usr/bin/env bash
# Ctrl-C (SIGINT) stops a long zor-cli run: message 58 on standard error,
# exit status 1, and no solution printed.
# usage: cli_interrupt.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"; tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
# A job started in the background of a script ignores SIGINT until the
# program sets its own handler: the signal is sent once it catches it.
catches_sigint() {
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null)
  [ -n "$mask" ] && (( (16#$mask >> 1) & 1 ))
}
check() {  # name, equations text
  printf '%s\n' "$2" > "$tmp/in.txt"
  "$cli" solve "$tmp/in.txt" > "$tmp/out" 2> "$tmp/err" &
  pid=$!
  for _ in $(seq 600); do catches_sigint "$pid" || ! kill -0 "$pid" 2>/dev/null && break; sleep 0.05; done
  sleep 1
  kill -INT "$pid" 2>/dev/null
  # The run must end soon after the signal (the limit allows for a loaded
  # machine); a stuck run is killed and fails.
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"; wait "$pid" 2>/dev/null
    fail=$((fail+1)); echo "FAIL $1: still running 30 s after Ctrl-C"; return
  fi
  wait "$pid"; rc=$?
  if [ "$rc" -eq 1 ] && grep -qF "Calculations cancelled by user." "$tmp/err" && [ ! -s "$tmp/out" ]; then
    pass=$((pass+1)); echo "ok $1"
  else
    fail=$((fail+1)); echo "FAIL $1: status $rc, stdout: $(head -c 200 "$tmp/out"), stderr: $(cat "$tmp/err")"
  fi
}
check integral 'y = Integral(t, t, 0, 1, 1e-12)'
check repeat   $'FUNCTION slow(x)\n  i := 0\n  REPEAT\n    i := i + 1\n  UNTIL (i > 1e12)\n  slow := x + i\nEND\na + b = slow(1)\na - b = 1'
check chain    $'FUNCTION slow(x)\n  i := 0\n  REPEAT\n    i := i + 1\n  UNTIL (i > 1e12)\n  slow := x + i\nEND\ny = slow(2)'
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
