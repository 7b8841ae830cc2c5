#!/usr/bin/env bash
# zor-cli writing to a terminal shows the control characters of a document's
# strings as visible escapes (a title, a cleared screen, a clipboard write
# never reach the terminal); into a pipe the bytes stay as they are.
# Skipped when script(1), which gives the run a terminal, is missing.
# usage: terminal_output.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"
if ! command -v script >/dev/null 2>&1; then
  echo "skipped: script is not installed"
  exit 0
fi
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail=0
cat > "$tmp/esc.txt" <<'DOC'
t$ = CONCAT$(CONCAT$(CHR$(27), ']0;renamed'), CHR$(7))
c$ = CONCAT$(CONCAT$(CHR$(27), ']52;c;cm0gLXJmIH4='), CHR$(7))
x = 1
DOC
script -qec "'$cli' solve '$tmp/esc.txt'" /dev/null > "$tmp/tty.out" 2>&1
if grep -q $'\x1b' "$tmp/tty.out" || grep -q $'\x07' "$tmp/tty.out"; then
  fail=1; echo "FAIL control characters reached the terminal: $(cat -v "$tmp/tty.out")"
elif ! grep -qF '\x1b]0;renamed\x07' "$tmp/tty.out" || ! grep -qF '\x1b]52;c;' "$tmp/tty.out"; then
  fail=1; echo "FAIL escapes not shown: $(cat -v "$tmp/tty.out")"
else
  echo "ok terminal shows escapes"
fi
"$cli" solve "$tmp/esc.txt" > "$tmp/pipe.out" 2>&1
if grep -q $'\x1b]0;renamed\x07' "$tmp/pipe.out"; then echo "ok pipe keeps the bytes"
else fail=1; echo "FAIL pipe output changed: $(cat -v "$tmp/pipe.out")"; fi
exit $fail
