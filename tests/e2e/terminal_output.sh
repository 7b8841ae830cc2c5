#!/usr/bin/env bash
# zor-cli writing to a terminal shows the control characters of a document's
# strings as visible escapes (a title, a cleared screen, a clipboard write
# never reach the terminal), and so are a raw C1 byte (0x9B, a control to a
# terminal in an 8-bit locale) and a right-to-left override; into a pipe the
# bytes stay as they are.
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
printf '%s\n' "r\$ = CONCAT\$('"$'\xc2\x9b'"', '2J')" "b\$ = 'abc"$'\xe2\x80\xae'"fdp.exe'" 'x = 1' > "$tmp/c1.txt"
script -qec "'$cli' solve '$tmp/c1.txt'" /dev/null > "$tmp/c1tty.out" 2>&1
if LC_ALL=C grep -q $'\xc2\x9b' "$tmp/c1tty.out" || LC_ALL=C grep -q $'\xe2\x80\xae' "$tmp/c1tty.out"; then
  fail=1; echo "FAIL a C1 byte or an override reached the terminal: $(cat -v "$tmp/c1tty.out")"
elif ! grep -qF '\u009b2J' "$tmp/c1tty.out" || ! grep -qF 'abc\u202efdp.exe' "$tmp/c1tty.out"; then
  fail=1; echo "FAIL C1 byte or override not shown: $(cat -v "$tmp/c1tty.out")"
else
  echo "ok terminal shows a C1 byte and an override"
fi
"$cli" solve "$tmp/c1.txt" > "$tmp/c1pipe.out" 2>&1
if LC_ALL=C grep -q $'\xc2\x9b2J' "$tmp/c1pipe.out" && LC_ALL=C grep -q $'abc\xe2\x80\xaefdp' "$tmp/c1pipe.out"; then
  echo "ok pipe keeps the C1 byte and the override"
else fail=1; echo "FAIL pipe output changed: $(cat -v "$tmp/c1pipe.out")"; fi
"$cli" solve "$tmp/esc.txt" > "$tmp/pipe.out" 2>&1
if grep -q $'\x1b]0;renamed\x07' "$tmp/pipe.out"; then echo "ok pipe keeps the bytes"
else fail=1; echo "FAIL pipe output changed: $(cat -v "$tmp/pipe.out")"; fi
exit $fail
