#!/usr/bin/env bash
# zor-cli reports failures on standard error with exit status 1.
# usage: cli_errors.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"; tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
check() {  # name, equations text, expected status, text expected on stderr
  printf '%s\n' "$2" > "$tmp/in.txt"
  "$cli" solve "$tmp/in.txt" > "$tmp/out" 2> "$tmp/err"; rc=$?
  if [ "$rc" -eq "$3" ] && grep -qF -- "$4" "$tmp/err"; then pass=$((pass+1)); echo "ok $1"
  else fail=$((fail+1)); echo "FAIL $1: status $rc, stderr: $(cat "$tmp/err")"; fi
}
check singular      $'x+y=3\nx+y=3'      1 "An inconsistency has been encountered in Block 1"
check set_twice     $'x=5\nx=6'          1 "The value of variable x has been previously set."
check neg_power     'y=(-8)^(1/3)'       1 "raise a negative number to a non-integer power"
check no_variable   $'x=1\n3=4'          1 "This equation does not contain a variable."
check open_comment  $'x=1 {never closed' 1 "Unmatched comment delimiters."
check unit_warning  $'a=2 [m]\nb=3 [ft]\nc=a+b' 0 "The units of a [m] and b [ft] differ by a factor of 3.281."
# Past the variable limit the console says the limit is fixed (it has no
# Options menu to purge from and no Help button).
check var_limit "$(seq -f 'x%g = 1' 1 12001)" 1 "This problem has exceeded this limit.  The limit is fixed: the console program cannot raise it."
if grep -q "Options menu\|Click Help" "$tmp/err"; then fail=$((fail+1)); echo "FAIL var_limit names the menus"; fi
# An angle from angleDeg may go to a variable without units, as from angle
# or arcsin: no unit warning.
printf '%s\n' '$Complex On i' 'z = 3 + 4*i' 'd = angleDeg(z)' 'e = angle(z)' > "$tmp/in.txt"
if "$cli" solve "$tmp/in.txt" > "$tmp/out" 2> "$tmp/err" && ! grep -q "Warning" "$tmp/err"; then pass=$((pass+1)); echo "ok angle_deg_units"
else fail=$((fail+1)); echo "FAIL angle_deg_units: $(cat "$tmp/err")"; fi
"$cli" solve "$tmp/missing.txt" >/dev/null 2>&1 && { fail=$((fail+1)); echo "FAIL missing file"; } || pass=$((pass+1))
# A message that stopped the command is its last word: no cancel after it,
# and no equation blamed for a file that could not be written.
said() {  # name, command, input text, expected on stderr, not expected on stderr
  printf '%s\n' "$3" > "$tmp/in.txt"
  $2 > "$tmp/out" 2> "$tmp/err"; rc=$?
  if [ "$rc" -eq 1 ] && grep -qF -- "$4" "$tmp/err" && ! grep -qF -- "$5" "$tmp/err"; then pass=$((pass+1)); echo "ok $1"
  else fail=$((fail+1)); echo "FAIL $1: status $rc, stderr: $(cat "$tmp/err")"; fi
}
said compile_loop_limit "$cli compile $tmp/in.txt" $'MODULE M(a : s)\n  n = a + 1\n  DUPLICATE i=1,n\n    x[i] = i\n  END\n  s = x[1]\nEND\nCALL M(3 : y)' \
  "n cannot be passed as a parameter" "Calculations cancelled by user."
said convert_unwritable "$cli convert $tmp/in.txt $tmp/no/such/folder/x.zor" $'x = 1\ny = 2' "x.zor was not saved" "Line 1:"
# A call that gives a routine more array elements than it declares is refused
# with that message alone.
said too_many_elements "$cli solve $tmp/in.txt" $'PROCEDURE p(y, x[1..2] : w)\n  w := x[2] + y\nEND\nTin[1..4] = [1, 2, 3, 4]\nCALL p(1, Tin[1..4] : r)' \
  "Array Tin in PROCEDURE p can have a maximum of 2 elements, but 4 were supplied." "Stack error"
# An error inside an open $IF stops the text: the open $IF is no second error.
said if_error "$cli solve $tmp/in.txt" $'$IF UNITSYSTEM(SI)\ny = (x\n$ENDIF' "unmatched parentheses" "Missing \$ENDIF"
# Random without a seed draws new values in each run of the program; with a
# seed it gives the same value every time.
printf '%s\n' 'r = Random(0, 1)' 'q = Random(0, 2)' 's = Random(0, 1, 7)' > "$tmp/in.txt"
"$cli" solve "$tmp/in.txt" > "$tmp/r1" 2>&1; "$cli" solve "$tmp/in.txt" > "$tmp/r2" 2>&1
if [ "$(grep -i '^[rq]\b' "$tmp/r1")" != "$(grep -i '^[rq]\b' "$tmp/r2")" ] && [ "$(grep -i '^s\b' "$tmp/r1")" = "$(grep -i '^s\b' "$tmp/r2")" ] && grep -qi '^s\b' "$tmp/r1"
then pass=$((pass+1)); echo "ok random_seeded_at_start"
else fail=$((fail+1)); echo "FAIL random_seeded_at_start: $(cat "$tmp/r1" "$tmp/r2")"; fi
# A command line that cannot be run names what is wrong in it (status 2);
# --help is the usage on standard output (status 0).
printf '%s\n' 'x = 1' > "$tmp/in.txt"
printf '%s\n' 'f = (x-2)^2' > "$tmp/min.txt"
argument() {  # name, expected status, text expected on stderr, then the arguments
  local name="$1" want="$2" text="$3"; shift 3
  "$cli" "$@" > "$tmp/out" 2> "$tmp/err"; rc=$?
  if [ "$rc" -eq "$want" ] && grep -qF -- "$text" "$tmp/err"; then pass=$((pass+1)); echo "ok $name"
  else fail=$((fail+1)); echo "FAIL $name: status $rc, stderr: $(head -c 300 "$tmp/err")"; fi
}
argument bad_method 2 "no such method: 'bogus'" minimize "$tmp/min.txt" f x --method bogus
argument negative_tol 2 "--tol takes a number of 0 or more: '-1'" minimize "$tmp/min.txt" f x --tol -1
argument no_meas 2 "uncertainty needs at least one measured variable: '--meas'" uncertainty "$tmp/in.txt" --calc x
argument bad_meas 2 "--meas takes NAME=U or NAME=Ur: 'x'" uncertainty "$tmp/in.txt" --calc x --meas x
argument unknown_option 2 "solve does not take this option, or it lacks its value: '--bogus'" solve --bogus "$tmp/in.txt"
argument unknown_command 2 "no such command: 'solv'" solv "$tmp/in.txt"
argument convert_extension 2 "convert writes .ZOR, .ZOZ, .XPT, .LIB or .TXT, not: '.pdf'" convert "$tmp/in.txt" "$tmp/out.pdf"
argument folder_as_file 1 "is a folder, not a file." solve "$tmp"
argument folder_as_plot 1 "is a folder, not a file." plot "$tmp" --tab 1 --out "$tmp/p.png"
argument folder_as_macro 1 "is a folder, not a file." macro "$tmp"
argument missing_table 1 "There is no Parametric table named nosuch." solvetable "$tmp/in.txt" --table nosuch
if [ -s "$tmp/out" ]; then fail=$((fail+1)); echo "FAIL missing_table printed a table: $(cat "$tmp/out")"; fi
if [ -e "$tmp/out.pdf" ]; then fail=$((fail+1)); echo "FAIL convert_extension wrote a file"; fi
"$cli" --help > "$tmp/out" 2> "$tmp/err"; rc=$?
if [ "$rc" -eq 0 ] && grep -q "usage: zor-cli solve" "$tmp/out"; then pass=$((pass+1)); echo "ok help"
else fail=$((fail+1)); echo "FAIL help: status $rc"; fi
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
