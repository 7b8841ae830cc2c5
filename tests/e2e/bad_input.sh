#!/usr/bin/env bash
# Bad input at the console: inputs that are not regular files, Solve Table
# runs past the table, and a variable-information file named by $INCLUDE,
# which must act exactly as the $VarInfo lines it stands for.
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
    [ "$rc" -eq 1 ] && grep -qF "$input was not found." "$tmp/err" && ok "$name $input" \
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
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
