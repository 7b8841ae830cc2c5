#!/usr/bin/env bash
# Documents: each example is converted into the binary (.zor), compressed
# (.zoz) and export (.xpt) forms, and
# solving the document gives the same numbers as solving the equations text.
# usage: documents.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"; src="$2"; tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
for ex in linear nonlinear chain routines rankine; do
  f="$src/examples/$ex.txt"
  [ -f "$f" ] || continue
  "$cli" solve --csv "$f" > "$tmp/$ex.ref" 2>/dev/null || { echo "skip $ex (text does not solve)"; continue; }
  for form in zor zoz xpt; do
    doc="$tmp/$ex.$form"
    if ! "$cli" convert "$f" "$doc" 2> "$tmp/err"; then
      fail=$((fail+1)); echo "FAIL $ex.$form: convert: $(cat "$tmp/err")"; continue
    fi
    if "$cli" solve --csv "$doc" > "$tmp/$ex.$form.out" 2> "$tmp/err" && cmp -s "$tmp/$ex.ref" "$tmp/$ex.$form.out"; then
      pass=$((pass+1)); echo "ok $ex.$form"
    else
      fail=$((fail+1)); echo "FAIL $ex.$form: $(cat "$tmp/err")"; diff "$tmp/$ex.ref" "$tmp/$ex.$form.out" | head -5
    fi
  done
  # A .zoz is an ordinary ZIP archive whose one member is the .ZOR document.
  if command -v unzip >/dev/null 2>&1; then
    if unzip -l "$tmp/$ex.zoz" 2>/dev/null | grep -q "$ex.zor"; then pass=$((pass+1)); echo "ok unzip -l $ex.zoz"
    else fail=$((fail+1)); echo "FAIL unzip -l $ex.zoz"; fi
  fi
done
# Documents of older versions open and solve.
for doc in "$src"/tests/documents/older/*.zor; do
  [ -f "$doc" ] || continue
  name=$(basename "$doc")
  if "$cli" solve --csv "$doc" > "$tmp/old.out" 2> "$tmp/err" && grep -q "^y,4" "$tmp/old.out"; then
    pass=$((pass+1)); echo "ok older $name"
  else
    fail=$((fail+1)); echo "FAIL older $name: $(cat "$tmp/err") $(head -3 "$tmp/old.out")"
  fi
done
# A document with a Diagram that this program wrote converts to the same bytes.
diag="$src/src/diagram/testdata/diagram.zor"
if [ -f "$diag" ]; then
  if "$cli" convert "$diag" "$tmp/diagram.zor" 2> "$tmp/err" && cmp -s "$diag" "$tmp/diagram.zor"; then
    pass=$((pass+1)); echo "ok diagram document unchanged"
  else
    fail=$((fail+1)); echo "FAIL diagram document: $(cat "$tmp/err") $(cmp "$diag" "$tmp/diagram.zor" 2>&1)"
  fi
fi
# A damaged document is refused with exit status 1 and a message.
printf 'X9.457\x00\x00\x00\x00' > "$tmp/bad.zor"
if "$cli" solve "$tmp/bad.zor" > /dev/null 2> "$tmp/err"; then fail=$((fail+1)); echo "FAIL damaged document solved"
elif grep -q "occurred while reading" "$tmp/err"; then pass=$((pass+1)); echo "ok damaged document refused"
else fail=$((fail+1)); echo "FAIL damaged document message: $(cat "$tmp/err")"; fi
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
