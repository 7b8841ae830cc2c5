#!/usr/bin/env bash
# Bad input at the console: inputs that are not regular files, Solve Table
# runs past the table, a variable-information file named by $INCLUDE,
# which must act exactly as the $VarInfo lines it stands for, routines that
# call each other, files of one name in two folders, devices named by a
# document, values below the normal range, byte-order marks and negative
# unit exponents.
# usage: bad_input.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"; src="$2"; tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1"; }

# Every command that reads a document or an equations file refuses a device
# or a folder at once (a device would be read without end).
printf 'x = 1\n' > "$tmp/eq.txt"
for input in /dev/zero "$tmp"; do
  for cmd in "solve" "compile" "convert @ $tmp/out.zor" "solvetable" "uncertainty @ --calc x --meas x=0.1" \
             "minimize @ x y"; do
    set -- $cmd
    name=$1; shift
    args=(); [ $# -eq 0 ] && args=("$input")
    for a in "$@"; do [ "$a" = @ ] && args+=("$input") || args+=("$a"); done
    timeout 120 "$cli" "$name" "${args[@]}" > /dev/null 2> "$tmp/err"; rc=$?
    { [ -d "$input" ] && said="$input is a folder, not a file." || said="$input was not found."; }
    [ "$rc" -eq 1 ] && grep -qF "$said" "$tmp/err" && ok "$name $input" \
      || bad "$name $input: status $rc, stderr: $(head -c 300 "$tmp/err")"
  done
done
# An equations file larger than any the Equations window holds.
head -c 20000000 /dev/zero | tr '\0' ' ' > "$tmp/huge.txt"
timeout 120 "$cli" solve "$tmp/huge.txt" > /dev/null 2> "$tmp/err"; rc=$?
[ "$rc" -eq 1 ] && grep -qF "larger than 16 MB" "$tmp/err" && ok huge_file || bad "huge_file: $rc $(cat "$tmp/err")"

# Solve Table: runs that do not exist are an error, and nothing is solved.
doc="$src/tests/e2e/data/steam_table.ZOR"
for runs in 7..9 5..7; do
  "$cli" solvetable "$doc" --runs "$runs" > "$tmp/out" 2> "$tmp/err"; rc=$?
  [ "$rc" -eq 1 ] && [ ! -s "$tmp/out" ] && grep -qF "The Parametric table has 6 run(s); there is no run ${runs#*..}." "$tmp/err" \
    && ok "runs $runs" || bad "runs $runs: status $rc, stderr: $(cat "$tmp/err")"
done
# A range that starts before run 1 or ends before it starts names the
# table's runs, for Solve Table and a table of searches alike.
for runs in 0..6 4..2; do
  for cmd in "solvetable $doc" "minimize $doc x y"; do
    $cli $cmd --runs "$runs" > "$tmp/out" 2> "$tmp/err"; rc=$?
    [ "$rc" -eq 1 ] && [ ! -s "$tmp/out" ] && grep -qF -- "--runs $runs is no range of runs of the Parametric table " "$tmp/err" \
      && grep -qF ": its runs are 1..6." "$tmp/err" && ok "${cmd%% *} runs $runs" \
      || bad "${cmd%% *} runs $runs: status $rc, stderr: $(cat "$tmp/err")"
  done
done
"$cli" solvetable "$doc" --runs 6..6 > "$tmp/out" 2> "$tmp/err"; rc=$?
[ "$rc" -eq 0 ] && [ -n "$(sed -n 7p "$tmp/out" | cut -d, -f2)" ] && ok "runs 6..6" || bad "runs 6..6: $rc $(cat "$tmp/err")"

# $INCLUDE of a .VAR file against the equivalent $VarInfo lines: the same
# solution, the same messages, the same status.
same() {  # name, .VAR line, $VarInfo arguments, expected status, expected text[, after]
  printf 'X\t%s\n' "$2" > "$tmp/x.var"
  if [ -z "${6:-}" ]; then
    printf '$INCLUDE %s\nx^2 = 4\n' "$tmp/x.var" > "$tmp/var.txt"
    printf '$VarInfo x %s\nx^2 = 4\n' "$3" > "$tmp/info.txt"
  else  # the directive after the equation it concerns
    printf 'x^2 = 4\n$INCLUDE %s\n' "$tmp/x.var" > "$tmp/var.txt"
    printf 'x^2 = 4\n$VarInfo x %s\n' "$3" > "$tmp/info.txt"
  fi
  "$cli" solve "$tmp/var.txt" > "$tmp/var.out" 2> "$tmp/var.err"; a=$?
  "$cli" solve "$tmp/info.txt" > "$tmp/info.out" 2> "$tmp/info.err"; b=$?
  if [ "$a" -eq "$4" ] && [ "$b" -eq "$4" ] && cmp -s "$tmp/var.out" "$tmp/info.out" \
     && cmp -s "$tmp/var.err" "$tmp/info.err" && cat "$tmp/var.out" "$tmp/var.err" | grep -qF -- "$5"; then ok "$1"
  else bad "$1: status $a/$b; .VAR: $(cat "$tmp/var.out" "$tmp/var.err"); \$VarInfo: $(cat "$tmp/info.out" "$tmp/info.err")"; fi
}
same var_guess  $'-5\t-infinity\tinfinity\tA3\t1\t\t0' "GUESS=-5"            0 "x=-2"
same var_limits $'5\t3\t10\tA3\t1\t\t0' "GUESS=5 LOWER=3 UPPER=10" 1 "Try changing the guess value and/or limits for variable x."
same var_limits_after $'5\t3\t10\tA3\t1\t\t0' "GUESS=5 LOWER=3 UPPER=10" 1 "limits for variable x." after

# Modules that call each other: the recursion message and status 1, never
# a crash when the stack is gone.
printf 'MODULE M1(a : b)\n  CALL M2(a : b)\nEND\nMODULE M2(a : b)\n  CALL M1(a : b)\nEND\nCALL M1(1 : y)\n' > "$tmp/rec.txt"
timeout 60 "$cli" solve "$tmp/rec.txt" > /dev/null 2> "$tmp/err"; rc=$?
[ "$rc" -eq 1 ] && grep -qF "Recursion is not supported in Functions, Procedures, Modules or Subprograms." "$tmp/err" \
  && ok recursion || bad "recursion: status $rc, stderr: $(head -c 300 "$tmp/err")"
# A cycle made in included libraries is placed at the main text's $INCLUDE
# that closes it (the library's own positions mean nothing there), on line 1
# as on later lines.
printf 'MODULE MA(a : b)\n  CALL MB(a : b)\nEND\n' > "$tmp/ma.lib"
printf 'MODULE MB(a : b)\n  CALL MA(a : b)\nEND\n' > "$tmp/mb.lib"
printf 'FUNCTION FF(a)\n  FF = GG(a)\nEND\nFUNCTION GG(a)\n  GG = FF(a)\nEND\n' > "$tmp/fg.lib"
while IFS='|' read -r name text want; do
  printf "$text" > "$tmp/inc_$name.txt"
  timeout 60 "$cli" solve "$tmp/inc_$name.txt" > /dev/null 2> "$tmp/err"; rc=$?
  [ "$rc" -eq 1 ] && grep -qF "Recursion is not supported" "$tmp/err" && grep -qxF "$want" "$tmp/err" \
    && ok "recursion_$name" || bad "recursion_$name: status $rc, stderr: $(head -c 300 "$tmp/err")"
done <<'ROWS'
two_libs|\n\n$INCLUDE ma.lib\n$INCLUDE mb.lib\nCALL MA(1 : y)\n|Line 4: $INCLUDE mb.lib
one_lib_line1|$INCLUDE fg.lib\ny = FF(1)\n|Line 1: $INCLUDE fg.lib
ROWS

# Two folders, each with a data.csv, an included inc.txt and a library
# u.lib of the same names: each document gets its own folder's files, in
# one run and when a macro opens one document after the other.
mkdir -p "$tmp/two/fa" "$tmp/two/fb" "$tmp/two/m" "$tmp/two/fa/sub"
for f in a b; do
  d="$tmp/two/f$f"; v=$([ $f = a ] && echo 1 || echo 2)
  # fa's data.csv has one row, fb's two: a name looked up while the
  # document runs (a string variable) counts its own folder's rows too.
  printf '%s00,0\n' $v > "$d/data.csv"; [ $f = b ] && printf '300,0\n' >> "$d/data.csv"
  printf 'c = %s\n' $v > "$d/inc.txt"
  printf 'FUNCTION U(x)\n  U := x + %s0\nEND\n' $v > "$d/u.lib"
  printf "\$INCLUDE u.lib\n\$INCLUDE inc.txt\ny = Lookup('data.csv', 1, 1)\nz = U(0)\nT\$ = 'data.csv'\nn = NLookupRows(T\$)\n" \
    > "$d/$f.txt"
done
printf "OPEN '../fa/a.txt'\nSOLVE\nEXPORT 'ya.csv' y, c, z, n\nOPEN '../fb/b.txt'\nSOLVE\nEXPORT 'yb.csv' y, c, z, n\n" \
  > "$tmp/two/m/m.zmf"
(cd "$tmp/two/m" && timeout 120 "$cli" macro m.zmf > /dev/null 2> "$tmp/err"); rc=$?
[ "$rc" -eq 0 ] \
  && grep -q '^2.00000000E+02,2.00000000E+00,2.00000000E+01,2.00000000E+00' "$tmp/two/m/yb.csv" 2>/dev/null \
  && grep -q '^1.00000000E+02,1.00000000E+00,1.00000000E+01,1.00000000E+00' "$tmp/two/m/ya.csv" \
  && ok "two folders: each document its own lookup, included and library files" \
  || bad "two folders: status $rc, $(cat "$tmp/two/m/ya.csv" "$tmp/two/m/yb.csv" "$tmp/err" 2>&1 | head -5)"
printf '7,0\n' > "$tmp/two/fa/sub/data.csv"
printf "a = Lookup('sub/data.csv', 1, 1)\nb = Lookup('data.csv', 1, 1)\n" > "$tmp/two/fa/ab.txt"
timeout 60 "$cli" solve "$tmp/two/fa/ab.txt" > "$tmp/out" 2> "$tmp/err"; rc=$?
[ "$rc" -eq 0 ] && grep -q '^a=7$' "$tmp/out" && grep -q '^b=100$' "$tmp/out" \
  && ok "sub/data.csv and data.csv are two files" || bad "sub/data.csv: $rc $(cat "$tmp/out" "$tmp/err")"
# A lookup file that can not be read is told once, by every function that
# reads it; a name that is no file counts 0 rows without an error.
mkdir -p "$tmp/badcsv"
printf 'a\n5\n' > "$tmp/badcsv/h.csv"
while IFS='|' read -r name eq want; do
  printf '%s\n' "$eq" > "$tmp/badcsv/$name.txt"
  timeout 60 "$cli" solve "$tmp/badcsv/$name.txt" > "$tmp/out" 2> "$tmp/err"; rc=$?
  if [ -z "$want" ]; then
    [ "$rc" -eq 0 ] && grep -qx 'x=0' "$tmp/out" && [ ! -s "$tmp/err" ] && ok "bad_csv_$name" \
      || bad "bad_csv_$name: $rc $(cat "$tmp/out" "$tmp/err")"
  else
    [ "$rc" -eq 1 ] && [ "$(grep -c "$want" "$tmp/err")" -eq 1 ] && ok "bad_csv_$name" \
      || bad "bad_csv_$name: $rc $(cat "$tmp/out" "$tmp/err")"
  fi
done <<'ROWS'
lookup|x = Lookup('h.csv', 1, 1)|illegal character was encountered in position 1 of the string a
rows|x = NLookupRows('h.csv')|illegal character was encountered in position 1 of the string a
colname|x$ = LookupColName$('h.csv', 1)|illegal character was encountered in position 1 of the string a
missing|x = NLookupRows('nothere.csv')|
ROWS
# A lookup file written between two solves (here by the macro, at once) is
# read again by the second: each calculation sees the file as it is then.
mkdir -p "$tmp/again"
printf '1\n' > "$tmp/again/data.csv"
printf "g = Lookup('data.csv', 1, 1)\n" > "$tmp/again/g.txt"
printf "OPEN g.txt\nSOLVE\nEXPORT 'o1.csv' g\nX = 7\nEXPORT 'data.csv' X\nSOLVE\nEXPORT 'o2.csv' g\n" > "$tmp/again/g.zmf"
(cd "$tmp/again" && timeout 60 "$cli" macro g.zmf > /dev/null 2> "$tmp/err"); rc=$?
[ "$rc" -eq 0 ] && grep -q '^1.00000000E+00' "$tmp/again/o1.csv" && grep -q '^7.00000000E+00' "$tmp/again/o2.csv" \
  && ok "a lookup file written between solves is read again" \
  || bad "lookup file written between solves: $rc $(cat "$tmp/again/o1.csv" "$tmp/again/o2.csv" "$tmp/err" 2>&1)"

# NFileRows reads regular files only: a device or a pipe counts no rows
# at once.
mkfifo "$tmp/fifo"
printf "n = NFileRows('/dev/zero')\nm = NFileRows('/dev/urandom')\nk = NFileRows('%s')\nr = NFileRows('%s')\n" \
  "$tmp/fifo" "$tmp/rec.txt" > "$tmp/rows.txt"
timeout 60 "$cli" solve "$tmp/rows.txt" > "$tmp/out" 2> "$tmp/err"; rc=$?
[ "$rc" -eq 0 ] && grep -q '^n=0$' "$tmp/out" && grep -q '^m=0$' "$tmp/out" && grep -q '^k=0$' "$tmp/out" \
  && grep -q '^r=7$' "$tmp/out" && ok "NFileRows of devices and pipes" || bad "NFileRows: $rc $(cat "$tmp/out" "$tmp/err")"

# A value below 1E-308 is a number: no overflow, whether computed or
# imported.
echo 1e-310 > "$tmp/tiny.txt"
printf "y = 1e-310\nx = y\nw = exp(-710)\n\$Import '%s' a\nb = 2*a\n" "$tmp/tiny.txt" > "$tmp/under.txt"
timeout 60 "$cli" solve --csv "$tmp/under.txt" > "$tmp/out" 2> "$tmp/err"; rc=$?
[ "$rc" -eq 0 ] && grep -q '^x,9.99999' "$tmp/out" && grep -q '^b,1.99999' "$tmp/out" \
  && ok "subnormal values" || bad "subnormal values: $rc $(cat "$tmp/out" "$tmp/err")"

# Such values are listed and exported as the numbers the solution holds
# (an export read back gives them again), never as 0.
mkdir -p "$tmp/small"
printf "a = 5e-307\nc = 1e-310\n\$Export 'e.csv' a, c\n" > "$tmp/small/d.txt"
(cd "$tmp/small" && timeout 60 "$cli" solve d.txt > "$tmp/out" 2> "$tmp/err"); rc=$?
[ "$rc" -eq 0 ] && grep -qx 'a=5.000E-307' "$tmp/out" && grep -qx 'c=1.000E-310' "$tmp/out" \
  && grep -qx '5.00000000E-307,1.00000000E-310' "$tmp/small/e.csv" && ok "small values listed and exported" \
  || bad "small values listed and exported: $rc $(cat "$tmp/out" "$tmp/err" "$tmp/small/e.csv")"

# Dividing by such a value passes the largest number: an overflow, in real
# and complex mode, never an invalid operation.
while IFS='|' read -r name text; do
  printf "$text" > "$tmp/over_$name.txt"
  timeout 60 "$cli" solve "$tmp/over_$name.txt" > "$tmp/out" 2> "$tmp/err"; rc=$?
  [ "$rc" -eq 1 ] && grep -qF "This statement generated an overflow exception." "$tmp/err" && ok "overflow_$name" \
    || bad "overflow_$name: $rc $(cat "$tmp/out" "$tmp/err")"
done <<'ROWS'
constant|p = 1/1e-310\n
variable|x = 1e-310\np = 1/x\n
exp|p = 1/exp(-710)\n
complex|$Complex On i\np = 1/(1e-310 + 1e-310*i)\n
ROWS

# A UTF-8 byte-order mark begins lookup files and imported files alike.
printf '\xEF\xBB\xBF7,8\n' > "$tmp/bom.csv"; printf '\xEF\xBB\xBF9\n' > "$tmp/bomi.txt"
printf "p = Lookup('%s', 1, 2)\n\$Import '%s' q\n" "$tmp/bom.csv" "$tmp/bomi.txt" > "$tmp/bom.txt"
timeout 60 "$cli" solve "$tmp/bom.txt" > "$tmp/out" 2> "$tmp/err"; rc=$?
[ "$rc" -eq 0 ] && grep -q '^p=8$' "$tmp/out" && grep -q '^q=9$' "$tmp/out" \
  && ok "byte-order mark" || bad "byte-order mark: $rc $(cat "$tmp/out" "$tmp/err")"

# A negative unit exponent is written with its minus in the listing, the
# $Export with units and SAVESOL.
mkdir -p "$tmp/un"
printf "x = 3 [m^-2]\n\$Export /U 'e.txt' x\n" > "$tmp/un/d.txt"
printf "SOLVE\nSAVESOL 's.txt'\n" > "$tmp/un/m.zmf"
(cd "$tmp/un" && timeout 60 "$cli" solve d.txt > "$tmp/un/list.txt" 2> "$tmp/err" \
  && timeout 60 "$cli" macro m.zmf d.txt > /dev/null 2>> "$tmp/err"); rc=$?
if [ "$rc" -eq 0 ] && grep -qF 'x=3 [m^-2]' "$tmp/un/list.txt" && grep -qF 'x [m^-2]' "$tmp/un/e.txt" \
   && grep -qF 'x=3 [m^-2]' "$tmp/un/s.txt" && ! LC_ALL=C grep -q $'\xC0\|\xC3' "$tmp/un/list.txt" "$tmp/un/e.txt" "$tmp/un/s.txt"; then
  ok "unit minus"
else
  bad "unit minus: $rc $(cat "$tmp/un/list.txt" "$tmp/un/e.txt" "$tmp/un/s.txt" "$tmp/err" 2>&1 | head -8)"
fi

# A whole-number option takes the whole text as a number within its range:
# a fraction, a trailing letter or a value past the range (once read as the
# number modulo 2^32) is refused with status 2 and a message, and nothing runs.
printf 'x = 2\n' > "$tmp/w.txt"
for opt in "plot $tmp/w.txt --out $tmp/w.png --tab 1 --res @" "plot $tmp/w.txt --out $tmp/w.png --res 1 --tab @" \
           "minimize $tmp/w.txt x --calls @" "minimize $tmp/w.txt x --seed @" "send --instance @ SOLVE"; do
  for v in 1.5 2x 4294967297 " 3" ""; do
    set -- $opt
    args=(); for a in "$@"; do [ "$a" = @ ] && args+=("$v") || args+=("$a"); done
    "$cli" "${args[@]}" > "$tmp/out" 2> "$tmp/err"; rc=$?
    flag=$(printf '%s\n' "$opt" | grep -o -- '--[a-z]* @' | cut -d' ' -f1)
    [ "$rc" -eq 2 ] && [ ! -s "$tmp/out" ] && [ ! -e "$tmp/w.png" ] && grep -qF -- "$flag takes a whole number from " "$tmp/err" \
      && ok "$flag '$v'" || bad "$flag '$v': status $rc, stderr: $(head -c 300 "$tmp/err")"
  done
done
for runs in 1.5..2 1..2x " 1..2"; do
  "$cli" solvetable "$doc" --runs "$runs" > "$tmp/out" 2> "$tmp/err"; rc=$?
  [ "$rc" -eq 2 ] && [ ! -s "$tmp/out" ] && ok "runs '$runs'" || bad "runs '$runs': status $rc"
done

# A library's error stops a macro's SOLVE with the message the console
# gives: a syntax error naming the library and its line, and libraries that
# include each other, refused by name (the macro used to go on as if solved).
mkdir -p "$tmp/libs"
printf 'FUNCTION Ok(x)\r\n  Ok := x\r\nEND\r\nFUNCTION Bad(x)\r\n  Bad := x +* 2\r\nEND\r\n' > "$tmp/libs/bad.lib"
printf '$INCLUDE lb.lib\r\nFUNCTION FA(x)\r\n  FA := x\r\nEND\r\n' > "$tmp/libs/la.lib"
printf '$INCLUDE la.lib\r\nFUNCTION FB(x)\r\n  FB := FA(x) + 1\r\nEND\r\n' > "$tmp/libs/lb.lib"
printf '$INCLUDE bad.lib\r\ny = Ok(1)\r\n' > "$tmp/libs/bad.txt"
printf '$INCLUDE la.lib\r\ny = FB(1)\r\n' > "$tmp/libs/loop.txt"
for row in "bad|There is a syntax error in this equation. (library $tmp/libs/bad.lib, line 5)" \
           "loop|deep with \$INCLUDE (does a library include itself?)"; do
  name=${row%%|*}; said=${row#*|}
  printf "OPEN '%s.txt'\r\nSOLVE\r\nEXPORT '%s.csv' y\r\n" "$name" "$name" > "$tmp/libs/$name.zmf"
  (cd "$tmp/libs" && timeout 60 "$cli" macro "$name.zmf" > /dev/null 2> "$tmp/err"); rc=$?
  [ "$rc" -eq 1 ] && grep -qF "$said" "$tmp/err" && grep -qF "The macro stopped at line 2: SOLVE" "$tmp/err" \
    && ok "macro_library_$name" || bad "macro_library_$name: status $rc, stderr: $(head -c 300 "$tmp/err")"
done

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
