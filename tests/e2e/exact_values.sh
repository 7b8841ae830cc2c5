#!/usr/bin/env bash
# Values the equations give exactly come back exactly in `solve --csv`: an
# unknown that an equation states explicitly (in complex mode too, and as the
# output of a CALL) and the column statistics of a Lookup file, which are
# sums. Also erfc to full relative accuracy where it is tiny, and the message
# for integrals over one variable with different limits.
# usage: exact_values.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"; tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1: $2"; }
solve() {  # equations text (printf %b escapes) -> $tmp/out, $tmp/err, $rc
  printf '%b\n' "$1" > "$tmp/in.txt"
  (cd "$tmp" && "$cli" solve --csv in.txt > out 2> err); rc=$?
}
# name, equations, variable, expected value, relative tolerance (0: exactly)
value() {
  solve "$2"
  got=$(awk -F, -v n="$3" 'toupper($1) == toupper(n) { print $2 }' "$tmp/out")
  if [ "$rc" -eq 0 ] && [ -n "$got" ] &&
     awk -v g="$got" -v w="$4" -v t="$5" 'BEGIN { d = g - w; if (d < 0) d = -d; s = w < 0 ? -w : w; exit !(d <= t * s) }'; then
    ok "$1"
  else bad "$1" "status $rc, $3=$got (want $4), stderr: $(cat "$tmp/err")"; fi
}

value "complex constant" '$Complex On i\nf = 50' f_r 50 0
value "complex constant, imaginary part" '$Complex On i\nf = 50 + 2*i' f_i 2 0
value "z*conj(z)" '$Complex On i\nz = 3 + 4*i\nw = z*conj(z)' w_r 25 0
value "complex unknown on the right" '$Complex On i\nz = 3 + 4*i\nz*z = w' w_i 24 0
value "CALL output" 'PROCEDURE Stats(a, b : total, d)\n  total := a + b\n  d := a - b\nEND\nCALL Stats(5,3 : total, d)' total 8 0
value "CALL second output" 'PROCEDURE Stats(a, b : total, d)\n  total := a + b\n  d := a - b\nEND\nCALL Stats(5,3 : total, d)' d 2 0

printf -- '-1 -2\nF3 x [-]\nF3 y [-]\n1 100.1\n2 120.3\n3 120.4\n' > "$tmp/cells.txt"
value "SumLookup of three cells" "s = SumLookup('cells.txt', 'y')" s 340.79999999999995 0
value "AvgLookup of three cells" "a = AvgLookup('cells.txt', 'y')" a 113.59999999999998 0

# erfc across the hand-over of its approximations (30-digit references).
value "erfc(3.7)" 'e = erfc(3.7)' e 1.671510579091462e-7 1e-13
value "erfc(4)" 'e = erfc(4)' e 1.5417257900280019e-8 1e-13
value "erfc(4.01)" 'e = erfc(4.01)' e 1.4196939421371026e-8 1e-13

solve 'A = Integral(x^2, x, 0, 3)\nD = Integral(1/x, x, 1, 1000)'
if [ "$rc" -eq 1 ] && grep -qF "All integrals with the same integration variable must have identical limits" "$tmp/err"; then
  ok "integrals over x with different limits"
else bad "integrals over x with different limits" "status $rc, stderr: $(cat "$tmp/err")"; fi

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
