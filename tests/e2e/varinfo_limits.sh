#!/usr/bin/env bash
# Limits a $VarInfo line gives that cannot hold (the lower above the upper)
# are reported at that line, by Solve and by Min/Max alike, and so is a
# display format it gives that cannot be read.
# usage: varinfo_limits.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"; tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
# name, command after the file, equations text, message, line that must follow it
check() {
  printf '%b\n' "$3" > "$tmp/in.txt"
  "$cli" $2 > "$tmp/out" 2> "$tmp/err"; rc=$?
  if [ "$rc" -eq 1 ] && grep -qF -- "$4" "$tmp/err" && grep -qxF -- "$5" "$tmp/err"; then
    pass=$((pass+1)); echo "ok $1"
  else fail=$((fail+1)); echo "FAIL $1: status $rc, stderr: $(cat "$tmp/err")"; fi
}
crossed="The lower bound for x must be set to a value that is lower than the upper bound."
check "solve, crossed limits" "solve $tmp/in.txt" \
  'y = 2*x\ny + x = 3\n$VarInfo x LOWER=5 UPPER=-5' "$crossed" 'Line 3: $VarInfo x LOWER=5 UPPER=-5'
check "solve, crossed limits among other lines" "solve $tmp/in.txt" \
  '$VarInfo y GUESS=1\n$VarInfo x LOWER=5 UPPER=-5\ny = 2*x\ny + x = 3' "$crossed" 'Line 2: $VarInfo x LOWER=5 UPPER=-5'
check "minimize, crossed limits of the free variable" "minimize $tmp/in.txt f x" \
  'f = (x-1)^2 + 1\n$VarInfo x LOWER=5 UPPER=-5' "$crossed" 'Line 2: $VarInfo x LOWER=5 UPPER=-5'
check "minimize by DIRECT, crossed limits" "minimize $tmp/in.txt f x y --method direct" \
  'f = (x-1)^2 + (y-2)^2\n$VarInfo y LOWER=0 UPPER=4\n$VarInfo x LOWER=5 UPPER=-5' "$crossed" 'Line 3: $VarInfo x LOWER=5 UPPER=-5'
check "minimize, crossed limits of an unknown" "minimize $tmp/in.txt f w" \
  'f = (w-1)^2 + x\nx = 2*w\n$VarInfo x LOWER=5 UPPER=-5 GUESS=3' "$crossed" 'Line 3: $VarInfo x LOWER=5 UPPER=-5 GUESS=3'
check "solve, a display format that cannot be read" "solve $tmp/in.txt" \
  'y = 2*x\ny + x = 3\n$VarInfo x DISPLAY=FX' "Unrecognized format for the \$VARINFO DISPLAY=FX (a style letter A, E, F, G or T and 0 to 9 digits) directive." 'Line 3: $VarInfo x DISPLAY=FX'
check "solve, a range of array elements" "solve $tmp/in.txt" \
  'h[1] = 1\nh[2] = 2\n$VarInfo h[1..2] UNITS='"'"'m'"'"'' "h[1..2] is a range of array elements.  Write a \$VarInfo line for each element (h[1], ...)." "Line 3: \$VarInfo h[1..2] UNITS='m'"
# A blank or a list separator inside the brackets: the range is still quoted
# whole, and its first element is named without the blanks.
check "solve, a range written with blanks" "solve $tmp/in.txt" \
  'h[1] = 1\nh[2] = 2\n$VarInfo h[ 1 .. 2 ] UNITS=m' "h[ 1 .. 2 ] is a range of array elements.  Write a \$VarInfo line for each element (h[1], ...)." "Line 3: \$VarInfo h[ 1 .. 2 ] UNITS=m"
check "solve, a range of a two-dimensional array" "solve $tmp/in.txt" \
  'A[1,1] = 1\nA[2,2] = 2\n$VarInfo A[1..2,1..2] UNITS=m' "A[1..2,1..2] is a range of array elements." "Line 3: \$VarInfo A[1..2,1..2] UNITS=m"
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
