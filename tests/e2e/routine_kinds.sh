#!/usr/bin/env bash
# One body of equations gives the same values, warnings and units whether it
# is written in the Main program or moved into a SUBPROGRAM or a MODULE (or
# a PROCEDURE, where its statements are assignments): each body below is
# solved in every kind that admits it and compared with Main.
# usage: routine_kinds.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"; tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1: $2"; }

# Solves the text (printf %b escapes); prints "value|units|status|warnings|unit problem"
# for the variable named.
run() {  # text, variable
  printf '%b\n' "$1" > "$tmp/in.txt"
  (cd "$tmp" && HOME="$tmp" XDG_CONFIG_HOME="$tmp" timeout 300 "$cli" solve --csv in.txt > out 2> err); local rc=$?
  local line; line=$(awk -F, -v n="$2" 'toupper($1) == toupper(n) { print $2 "|" $3 }' "$tmp/out")
  local warnings; warnings=$(grep -c '^Warning: ' "$tmp/err")
  local units=0; grep -q 'potential unit problem' "$tmp/err" && units=1
  echo "${line:-none|}|$rc|$warnings|$units"
}

# Whether two values agree to rel (exactly with rel 0).
agree() { awk -v a="$1" -v b="$2" -v r="$3" 'BEGIN {
  if (a == b) exit 0; if (r == 0 || a == "none" || b == "none") exit 1
  d = a - b; if (d < 0) d = -d; s = (a < 0 ? -a : a); if (d <= r * (s > 1e-300 ? s : 1)) exit 0; exit 1 }'; }

# name, relative tolerance (0: exactly), variable, Main text, then one text per routine kind
same_as_main() {
  local name="$1" rel="$2" var="$3" main="$4"; shift 4
  local want; want=$(run "$main" "$var")
  IFS='|' read -r wv wu wrc ww wp <<< "$want"
  if [ "$wrc" -ne 0 ] || [ "$wv" = "none" ]; then bad "$name (Main)" "$want: $(cat "$tmp/err")"; return; fi
  local k=0
  for text in "$@"; do
    k=$((k+1))
    local kind; kind=$(printf '%b' "$text" | awk 'toupper($1) ~ /^(SUBPROGRAM|MODULE|PROCEDURE|FUNCTION)$/ { print toupper($1); exit }')
    local got; got=$(run "$text" "$var")
    IFS='|' read -r gv gu grc gw gp <<< "$got"
    if [ "$grc" = "$wrc" ] && agree "$gv" "$wv" "$rel" && [ "$gu" = "$wu" ] && [ "$gw" = "$ww" ] && [ "$gp" = "$wp" ]; then
      ok "$name ($kind)"
    else
      bad "$name ($kind)" "got value|units|status|warnings|unit problem $got, Main $want; stderr: $(cat "$tmp/err")"
    fi
  done
}

# An explicit line: the value exactly.
same_as_main "explicit line" 0 y 'x = 3\ny = 7*x' \
  'SUBPROGRAM S(x : y)\n  y = 7*x\nEND\nCALL S(3 : y)' \
  'MODULE S(x : y)\n  y = 7*x\nEND\nCALL S(3 : y)' \
  'PROCEDURE S(x : y)\n  y := 7*x\nEND\nCALL S(3 : y)'
same_as_main "explicit line, a second" 0 y 'x = 1\ny = 2*x' \
  'SUBPROGRAM S(x : y)\n  y = 2*x\nEND\nCALL S(1 : y)' \
  'MODULE S(x : y)\n  y = 2*x\nEND\nCALL S(1 : y)'
# An implicit block of two equations.
same_as_main "implicit block" 1e-12 a 'x = 10\na^3 + b = x\nb = a + 0.5' \
  'SUBPROGRAM S(x : a)\n  a^3 + b = x\n  b = a + 0.5\nEND\nCALL S(10 : a)' \
  'MODULE S(x : a)\n  a^3 + b = x\n  b = a + 0.5\nEND\nCALL S(10 : a)'
# Declared units on an input and an output: no unit problem, the output's units.
same_as_main "declared units" 0 z '$VarInfo x UNITS='"'"'m'"'"'\n$VarInfo z UNITS='"'"'m'"'"'\nx = 2 [m]\nz = x' \
  'SUBPROGRAM S(x : y)\n$VarInfo x UNITS='"'"'m'"'"'\n$VarInfo y UNITS='"'"'m'"'"'\n  y = x\nEND\n$VarInfo z UNITS='"'"'m'"'"'\nCALL S(2 [m] : z)' \
  'MODULE S(x : y)\n$VarInfo x UNITS='"'"'m'"'"'\n$VarInfo y UNITS='"'"'m'"'"'\n  y = x\nEND\n$VarInfo z UNITS='"'"'m'"'"'\nCALL S(2 [m] : z)'
same_as_main "declared units, two inputs" 0 z '$VarInfo x UNITS='"'"'m'"'"'\n$VarInfo z UNITS='"'"'m'"'"'\nx = 2 [m]\nk = 3\nz = k*x' \
  'SUBPROGRAM S(k, x : y)\n$VarInfo x UNITS='"'"'m'"'"'\n$VarInfo y UNITS='"'"'m'"'"'\n  y = k*x\nEND\n$VarInfo z UNITS='"'"'m'"'"'\nCALL S(3, 2 [m] : z)' \
  'MODULE S(k, x : y)\n$VarInfo x UNITS='"'"'m'"'"'\n$VarInfo y UNITS='"'"'m'"'"'\n  y = k*x\nEND\n$VarInfo z UNITS='"'"'m'"'"'\nCALL S(3, 2 [m] : z)'
# A function past its range warns wherever it is evaluated.
same_as_main "a warning of a function" 1e-12 y '$VarInfo t UNITS='"'"'C'"'"'\nt = -300 [C]\ny = ConvertTemp(C, K, t)' \
  'SUBPROGRAM S(t : y)\n$VarInfo t UNITS='"'"'C'"'"'\n  y = ConvertTemp(C, K, t)\nEND\nCALL S(-300 [C] : y)' \
  'MODULE S(t : y)\n$VarInfo t UNITS='"'"'C'"'"'\n  y = ConvertTemp(C, K, t)\nEND\nCALL S(-300 [C] : y)'
# Units given inside the routine reach the caller's variable, and from it
# the caller's other equations, though the argument has none.
same_as_main "units given inside" 0 z 'x = 300\nh1 = 2 [m]*x\nz = 2*h1' \
  'SUBPROGRAM S(x : y)\n  y = 2 [m]*x\nEND\nCALL S(300 : h1)\nz = 2*h1' \
  'MODULE S(x : y)\n  y = 2 [m]*x\nEND\nCALL S(300 : h1)\nz = 2*h1' \
  'PROCEDURE S(x : y)\n  y := 2 [m]*x\nEND\nCALL S(300 : h1)\nz = 2*h1' \
  'FUNCTION S(x)\n  S := 2 [m]*x\nEND\nh1 = S(300)\nz = 2*h1'
# Units declared for an output that the body does not give it: the
# declaration reaches the caller's variable (and the problem is reported).
same_as_main "units declared inside only" 0 z '$VarInfo y UNITS='"'"'m'"'"'\nx = 300\ny = 2*x\nh1 = y\nz = 2*h1' \
  'SUBPROGRAM S(x : y)\n$VarInfo y UNITS='"'"'m'"'"'\n  y = 2*x\nEND\nCALL S(300 : h1)\nz = 2*h1' \
  'MODULE S(x : y)\n$VarInfo y UNITS='"'"'m'"'"'\n  y = 2*x\nEND\nCALL S(300 : h1)\nz = 2*h1' \
  'MODULE S(x : y)\n$VarInfo y UNITS='"'"'m'"'"'\n  y = 2*x\nEND\nCALL S(100 : h0)\nCALL S(300 : h1)\nz = 2*h1'
same_as_main "units of a property inside" 1e-12 h1 'x = 300\nh1 = Enthalpy(Air, T=x)' \
  'SUBPROGRAM S(x : y)\n  y = Enthalpy(Air, T=x)\nEND\nCALL S(300 : h1)' \
  'MODULE S(x : y)\n  y = Enthalpy(Air, T=x)\nEND\nCALL S(300 : h1)' \
  'PROCEDURE S(x : y)\n  y := Enthalpy(Air, T=x)\nEND\nCALL S(300 : h1)'
# A block whose root is at zero, where the scale of its equations (their
# first terms) vanishes faster than their residuals; and an equation that
# a call's output of 0 leaves to the block solver.
# Regular roots whose equation's right side shrinks on the way there: step
# halving still guards them (the root-at-zero rule must not let a step that
# raised the residual through).
same_as_main "a right side that shrinks on the way" 1e-9 x '$VarInfo x guess=2.1759\n$VarInfo y guess=-1.758\ntanh(1.311*x) + y = -1.836\ny^3 = x - 2.384' \
  'SUBPROGRAM S(c : x)\n$VarInfo x guess=2.1759\n$VarInfo y guess=-1.758\n  tanh(1.311*x) + y = c\n  y^3 = x - 2.384\nEND\nCALL S(-1.836 : x)'
same_as_main "a right side that shrinks on the way, a second" 1e-9 x '$VarInfo x guess=-11.0523\n$VarInfo y guess=2.257\nln(1+x^2) + y = 2.844\ny^2 = 0.276*x + 0.813' \
  'SUBPROGRAM S(c : x)\n$VarInfo x guess=-11.0523\n$VarInfo y guess=2.257\n  ln(1+x^2) + y = c\n  y^2 = 0.276*x + 0.813\nEND\nCALL S(2.844 : x)'
same_as_main "root at zero" 0 u 'k = 1\nu^3 + u + w = 0\nw = 0.5*u^3*k' \
  'SUBPROGRAM S(k : u)\n  u^3 + u + w = 0\n  w = 0.5*u^3*k\nEND\nCALL S(1 : u)' \
  'MODULE S(k : u)\n  u^3 + u + w = 0\n  w = 0.5*u^3*k\nEND\nCALL S(1 : u)'
same_as_main "root at zero after a call" 0 u 'x = 0\ny1 = x\nu^3 + u = y1' \
  'SUBPROGRAM S(x : y)\n  y = x\nEND\nx = 0\nCALL S(x : y1)\nu^3 + u = y1' \
  'MODULE S(x : y)\n  y = x\nEND\nx = 0\nCALL S(x : y1)\nu^3 + u = y1' \
  'PROCEDURE S(x : y)\n  y := x\nEND\nx = 0\nCALL S(x : y1)\nu^3 + u = y1'
# A string output, joined to the caller's variable by an equation that
# has it on the right.
same_as_main "a string output" 0 'q$' "r\$ = 'abc'\nq\$ = concat\$(r\$, 'd')" \
  "SUBPROGRAM S(x : s\$)\n  s\$ = 'abc'\nEND\nCALL S(1 : r\$)\nq\$ = concat\$(r\$, 'd')" \
  "MODULE S(x : s\$)\n  s\$ = 'abc'\nEND\nCALL S(1 : r\$)\nq\$ = concat\$(r\$, 'd')"
# An array range as an argument.
same_as_main "array argument" 0 y 'A[1] = 1\nA[2] = 2\ny = A[1] + A[2]' \
  'SUBPROGRAM S(A[1..2] : y)\n  y = A[1] + A[2]\nEND\nX[1] = 1\nX[2] = 2\nCALL S(X[1..2] : y)' \
  'MODULE S(A[1..2] : y)\n  y = A[1] + A[2]\nEND\nX[1] = 1\nX[2] = 2\nCALL S(X[1..2] : y)' \
  'PROCEDURE S(A[1..2] : y)\n  y := A[1] + A[2]\nEND\nX[1] = 1\nX[2] = 2\nCALL S(X[1..2] : y)'
# An Integral: its variable is measured in its limits' units, and the
# result in the integrand's times those.
same_as_main "integral with units" 1e-12 d1 'tf = 10 [s]\nv = 3 [m/s] + 2 [m/s^2]*t\nd1 = Integral(v, t, 0 [s], tf)' \
  'SUBPROGRAM P(tf : d)\n  v = 3 [m/s] + 2 [m/s^2]*t\n  d = Integral(v, t, 0 [s], tf)\nEND\nCALL P(10 [s] : d1)' \
  'MODULE P(tf : d)\n  v = 3 [m/s] + 2 [m/s^2]*t\n  d = Integral(v, t, 0 [s], tf)\nEND\nCALL P(10 [s] : d1)'
# Nested calls: a subprogram called twice with different arguments by a
# routine, and once more from the caller's own set, which is implicit.
inner='SUBPROGRAM I(x : y)\n  y^3 + y = x\nEND\n'
same_as_main "nested calls" 1e-12 q 'a^3 + a = u\nb^3 + b = 2*u\nz1 = a + b\nw1^3 + w1 = z1\nq = z1 + w1\nu + q = 10' \
  "${inner}SUBPROGRAM O(x : z)\n  CALL I(x : a)\n  CALL I(2*x : b)\n  z = a + b\nEND\nCALL O(u : z1)\nCALL I(z1 : w1)\nq = z1 + w1\nu + q = 10" \
  "${inner}MODULE O(x : z)\n  CALL I(x : a)\n  CALL I(2*x : b)\n  z = a + b\nEND\nCALL O(u : z1)\nCALL I(z1 : w1)\nq = z1 + w1\nu + q = 10"
# A boundary-value problem of 2,000 equations (z'' + exp(z) = 0, z(0) =
# z(1) = 0): the same discrete root, z(0.5) = 0.1405...
bratu=$(printf 'z[0] = 0\\nz[2001] = 0\\nDUPLICATE i=1,2000\\n  (z[i-1] - 2*z[i] + z[i+1])*2001^2 + lam*exp(z[i]) = 0\\nEND\\nzmid = z[1000]')
same_as_main "boundary-value problem" 1e-9 zmid "lam = 1\\n$bratu" \
  "SUBPROGRAM B(lam : zmid)\\n$bratu\\nEND\\nCALL B(1 : zmid)" \
  "MODULE B(lam : zmid)\\n$bratu\\nEND\\nCALL B(1 : zmid)"

# The value of a solution: z(0.5) of the discrete problem's lower branch.
got=$(run "SUBPROGRAM B(lam : zmid)\\n$bratu\\nEND\\nCALL B(1 : zmid)" zmid)
if agree "${got%%|*}" 0.14054 1e-3; then ok "boundary-value problem's root"; else bad "boundary-value problem's root" "$got"; fi

# UncertaintyOf of a parameter is its argument's, in every kind of routine.
unc() {  # name, text, expected "ux uz" (rounded)
  printf '%b\n' "$2" > "$tmp/in.txt"
  (cd "$tmp" && HOME="$tmp" XDG_CONFIG_HOME="$tmp" "$cli" uncertainty in.txt --calc y1,ux1,uz1 --meas x1=0.1 --meas z1=0.3 > out 2> err); local rc=$?
  local ux uz
  ux=$(awk -F, 'toupper($1) == "UX1" { printf "%.4g", $2 }' "$tmp/out")
  uz=$(awk -F, 'toupper($1) == "UZ1" { printf "%.4g", $2 }' "$tmp/out")
  if [ "$rc" -eq 0 ] && [ "$ux $uz" = "$3" ]; then ok "$1"; else bad "$1" "status $rc, ux1 uz1 = $ux $uz; $(cat "$tmp/out" "$tmp/err")"; fi
}
body='  y = x^3 + z\n  ux = UncertaintyOf(x)\n  uz = UncertaintyOf(z)\nEND\nCALL m(x1, z1 : y1, ux1, uz1)\nx1 = 2\nz1 = 5'
unc "UncertaintyOf of a parameter (Main)" 'y1 = x1^3 + z1\nux1 = UncertaintyOf(x1)\nuz1 = UncertaintyOf(z1)\nx1 = 2\nz1 = 5' "0.1 0.3"
unc "UncertaintyOf of a parameter (SUBPROGRAM)" "SUBPROGRAM m(x, z : y, ux, uz)\\n$body" "0.1 0.3"
unc "UncertaintyOf of a parameter (MODULE)" "MODULE m(x, z : y, ux, uz)\\n$body" "0.1 0.3"
unc "UncertaintyOf of a parameter (PROCEDURE)" 'PROCEDURE m(x, z : y, ux, uz)\n  y := x^3 + z\n  ux := UncertaintyOf(x)\n  uz := UncertaintyOf(z)\nEND\nCALL m(x1, z1 : y1, ux1, uz1)\nx1 = 2\nz1 = 5' "0.1 0.3"
unc "UncertaintyOf of a parameter (FUNCTION)" 'FUNCTION u(x)\n  u := UncertaintyOf(x)\nEND\ny1 = x1^3 + z1\nux1 = u(x1)\nuz1 = u(z1)\nx1 = 2\nz1 = 5' "0.1 0.3"

# UncertaintyOf of a parameter given a number is 0; given an expression it
# is not known, which a subprogram and a module both say.
unc "UncertaintyOf of a parameter given a number (SUBPROGRAM)" "SUBPROGRAM m(x, z : y, ux, uz)\\n${body/m(x1,/m(2,}" "0 0.3"
unc "UncertaintyOf of a parameter given a number (MODULE)" "MODULE m(x, z : y, ux, uz)\\n${body/m(x1,/m(2,}" "0 0.3"
pbody='PROCEDURE m(x, z : y, ux, uz)\n  y := x^3 + z\n  ux := UncertaintyOf(x)\n  uz := UncertaintyOf(z)\nEND\nCALL m(2*x1, z1 : y1, ux1, uz1)\nx1 = 2\nz1 = 5'
for kind in SUBPROGRAM MODULE PROCEDURE; do
  if [ "$kind" = PROCEDURE ]; then printf '%b\n' "$pbody" > "$tmp/in.txt"
  else printf '%b\n' "$kind m(x, z : y, ux, uz)\\n${body/m(x1,/m(2*x1,}" > "$tmp/in.txt"; fi
  (cd "$tmp" && HOME="$tmp" XDG_CONFIG_HOME="$tmp" "$cli" uncertainty in.txt --calc y1,ux1,uz1 --meas x1=0.1 --meas z1=0.3 > out 2> err); rc=$?
  name="$(printf '%s' "${kind:0:1}")$(printf '%s' "${kind:1}" | tr 'A-Z' 'a-z')"
  if [ "$rc" -ne 0 ] && grep -q "UncertaintyOf(x) in $name m: the call gives x no variable of its own" "$tmp/out" "$tmp/err"; then
    ok "UncertaintyOf of a parameter given an expression ($kind)"
  else bad "UncertaintyOf of a parameter given an expression ($kind)" "status $rc, $(cat "$tmp/out" "$tmp/err")"; fi
done

# What the argument is as written decides, alike in every kind: a number
# (with units, signed, a named constant) has no uncertainty, a variable in
# parentheses or after a plus is that variable, and any other expression has
# none that is known.
written() {  # kind, argument given for x
  case $1 in
    PROCEDURE) printf '%s' "${pbody/m(2\*x1,/m($2,}" ;;
    FUNCTION) printf 'FUNCTION u(x)\n  u := UncertaintyOf(x)\nEND\ny1 = x1^3 + z1\nux1 = u(%s)\nuz1 = u(z1)\nx1 = 2\nz1 = 5' "$2" ;;
    *) printf '%s m(x, z : y, ux, uz)\n%s' "$1" "${body/m(x1,/m($2,}" ;;
  esac
}
for kind in SUBPROGRAM MODULE PROCEDURE FUNCTION; do
  for given in '2 [m]=0 0.3' '-2.5E-1=0 0.3' '( 2 [m] )=0 0.3' 'pi=0 0.3' '(x1)=0.1 0.3' '+x1=0.1 0.3'; do
    unc "UncertaintyOf of a parameter given ${given%%=*} ($kind)" "$(written "$kind" "${given%%=*}")" "${given#*=}"
  done
  for arg in -x1 '(x1+0)' '2*3'; do
    printf '%b\n' "$(written "$kind" "$arg")" > "$tmp/in.txt"
    (cd "$tmp" && HOME="$tmp" XDG_CONFIG_HOME="$tmp" "$cli" uncertainty in.txt --calc y1,ux1,uz1 --meas x1=0.1 --meas z1=0.3 > out 2> err); rc=$?
    if [ "$rc" -ne 0 ] && grep -q "UncertaintyOf(x) in [A-Za-z]* [mu]: the call gives x no variable of its own" "$tmp/out" "$tmp/err"; then
      ok "UncertaintyOf of a parameter given $arg ($kind)"
    else bad "UncertaintyOf of a parameter given $arg ($kind)" "status $rc, $(cat "$tmp/out" "$tmp/err")"; fi
  done
done

# The same through a routine called inside another: the outer one's input
# stands for what its call gave it (a Main variable, or an expression).
for outer in MODULE SUBPROGRAM; do for inner in MODULE SUBPROGRAM; do
  nest="$inner m(x, z : y, ux, uz)\\n${body%%END*}END\\n$outer w(a, b : y, ux, uz)\\n  CALL m(a, b : y, ux, uz)\\nEND\\nCALL w(x1, z1 : y1, ux1, uz1)\\nx1 = 2\\nz1 = 5"
  unc "UncertaintyOf through a $inner in a $outer" "$nest" "0.1 0.3"
  printf '%b\n' "${nest/w(x1,/w(2*x1,}" > "$tmp/in.txt"
  (cd "$tmp" && HOME="$tmp" XDG_CONFIG_HOME="$tmp" "$cli" uncertainty in.txt --calc y1,ux1,uz1 --meas x1=0.1 --meas z1=0.3 > out 2> err); rc=$?
  if [ "$rc" -ne 0 ] && grep -q "the call gives [xa] no variable of its own" "$tmp/out" "$tmp/err"; then
    ok "UncertaintyOf through a $inner in a $outer given an expression"
  else bad "UncertaintyOf through a $inner in a $outer given an expression" "status $rc, $(cat "$tmp/out" "$tmp/err")"; fi
done; done

# One name twice in a header is refused as it is in a procedure's, naming
# the routine by its kind.
for kind in SUBPROGRAM MODULE PROCEDURE FUNCTION; do
  case $kind in
    FUNCTION) printf 'FUNCTION S(x, X)\n  S := 2*x\nEND\nr = S(2, 3)\n' > "$tmp/in.txt" ;;
    PROCEDURE) printf 'PROCEDURE S(x : X)\n  X := 2*x\nEND\nCALL S(2 : r)\n' > "$tmp/in.txt" ;;
    *) printf '%s S(x : X)\n  X = 2*x\nEND\nCALL S(2 : r)\n' "$kind" > "$tmp/in.txt" ;;
  esac
  name="$(printf '%s' "${kind:0:1}")$(printf '%s' "${kind:1}" | tr 'A-Z' 'a-z')"
  (cd "$tmp" && HOME="$tmp" XDG_CONFIG_HOME="$tmp" "$cli" solve in.txt > out 2> err); rc=$?
  if [ "$rc" -ne 0 ] && grep -q "appears more than once in the input and/or output list for $name S\." "$tmp/err"; then ok "one name twice ($kind)"
  else bad "one name twice ($kind)" "status $rc, $(cat "$tmp/err")"; fi
done

# What the console says of a CALL's output (its unit problem, the equations
# a failed block solved together, an equation left at a limit) quotes the
# CALL as written, not the form it was compiled into.
for kind in SUBPROGRAM PROCEDURE; do
  if [ $kind = PROCEDURE ]; then def='PROCEDURE S(x : y)\n  y := 2 [m]*x\nEND\n'; else def='SUBPROGRAM S(x : y)\n  y = 2 [m]*x\nEND\n'; fi
  for c in "\$VarInfo h1 UNITS='s'\nCALL  S( 300 : h1 ) { out }|CALL  S( 300 : h1 )" \
           "\$VarInfo h1 UPPER=1\nCALL S(300 : h1)|equations not solved CALL S(300 : h1)." \
           "CALL S(a : h1)\na^2 = -1 - h1^2|line 4 (CALL S(a : h1))"; do
    printf '%b\n' "$def${c%%|*}" > "$tmp/in.txt"
    (cd "$tmp" && HOME="$tmp" XDG_CONFIG_HOME="$tmp" "$cli" solve in.txt > out 2> err)
    if grep -qF -- "${c#*|}" "$tmp/err" && ! grep -q "h1=S(" "$tmp/err"; then ok "a CALL quoted as written: ${c#*|} ($kind)"
    else bad "a CALL quoted as written: ${c#*|} ($kind)" "$(cat "$tmp/err")"; fi
  done
done
# Each output with its own CALL where a line holds two and a comment a third,
# by solve and (which finds a subprogram's) by compile.
for kind in SUBPROGRAM PROCEDURE; do
  if [ $kind = PROCEDURE ]; then def='PROCEDURE S(x : y)\n  y := 2 [m]*x\nEND\n'; else def='SUBPROGRAM S(x : y)\n  y = 2 [m]*x\nEND\n'; fi
  printf '%b\n' "$def{CALL S(1 : h2)} CALL S(3 : h1); CALL S(4 : h2); z = h2 + 1 [s]" > "$tmp/in.txt"
  for cmd in solve compile; do
    [ $kind$cmd = PROCEDUREcompile ] && continue
    (cd "$tmp" && HOME="$tmp" XDG_CONFIG_HOME="$tmp" "$cli" $cmd in.txt > out 2> err)
    if grep -qF "CALL S(4 : h2)" "$tmp/err" && ! grep -qE "CALL S\((1|3) |h2=S\(" "$tmp/err"; then ok "a CALL of two on a line quoted ($kind, $cmd)"
    else bad "a CALL of two on a line quoted ($kind, $cmd)" "$(cat "$tmp/err")"; fi
  done
done

# A CALL whose place in the text holds another text is quoted as the compiler
# read it: a DUPLICATE's copy with its loop value, a statement of an included
# file; a module call's link equation is quoted as its CALL.
mkdir -p "$tmp/q"
printf 'SUBPROGRAM S(x : y)\n  y = 2 [m]*x\nEND\n' > "$tmp/q/lib.txt"
printf '$VarInfo h1 UNITS=s\nCALL S(300 : h1)\n' > "$tmp/q/body.txt"
for c in "SUBPROGRAM S(x : y)\n  y = 2 [m]*x\nEND\n\$VarInfo h[2] UNITS=s\nDUPLICATE k=1,2\n  CALL S(100*k : h[k])\nEND|CALL S(100*2 : h[2])|h\[k\]|DUPLICATE, SUBPROGRAM" \
         "PROCEDURE S(x : y)\n  y := 2 [m]*x\nEND\n\$VarInfo h[2] UNITS=s\nDUPLICATE k=1,2\n  CALL S(100*k : h[k])\nEND|CALL S(100*2 : h[2])|h\[k\]|DUPLICATE, PROCEDURE" \
         "\$INCLUDE lib.txt\n\$INCLUDE body.txt\nz = 1|CALL S(300 : h1)|h1=S\(|included file" \
         "MODULE S(x : y)\n\$VarInfo y UNITS=m\n  y = 2 [m]*x\nEND\n\$VarInfo h1 UNITS=s\nCALL S(300 : h1)|CALL S(300 : h1)|S.1\.y=h1|MODULE link"; do
  IFS='|' read -r text want refused what <<< "$c"
  printf '%b\n' "$text" > "$tmp/q/in.txt"
  (cd "$tmp/q" && HOME="$tmp" XDG_CONFIG_HOME="$tmp" "$cli" solve in.txt > out 2> err)
  if grep -qF -- "$want" "$tmp/q/err" && ! grep -qE -- "$refused" "$tmp/q/err"; then ok "a CALL quoted as read: $what"
  else bad "a CALL quoted as read: $what" "$(cat "$tmp/q/err")"; fi
done

# A library whose routine takes a name the open document defined, or whose
# header names a variable twice, is not loaded: the statement's message
# names the routine, the document's line and the library's.
mkdir -p "$tmp/l"
for kind in SUBPROGRAM MODULE; do
  printf '%s F(x : z)\r\n  z = 2*x\r\nEND\r\n' "$kind" > "$tmp/l/A.LIB"
  printf '{doc}\r\n%s F(x : z)\r\n  z = 3*x\r\nEND\r\nCALL F(2 : y)\r\n' "$kind" > "$tmp/l/doc.txt"
  printf '%s D(x : X)\r\n  X = 2*x\r\nEND\r\n' "$kind" > "$tmp/l/D.LIB"
  name="$(printf '%s' "${kind:0:1}")$(printf '%s' "${kind:1}" | tr 'A-Z' 'a-z')"
  for c in "OPEN 'doc.txt'\nLOADLIBRARY 'A.LIB'|F is the name of an existing $name at line 2 of the Equations window;  please use a different name. (library" \
           "LOADLIBRARY 'D.LIB'|Could not load library file D.LIB.  Variable X appears more than once in the input and/or output list for $name D. (library"; do
    printf '%b\n' "${c%%|*}" > "$tmp/l/m.zmf"
    (cd "$tmp/l" && HOME="$tmp" XDG_CONFIG_HOME="$tmp" timeout 120 "$cli" macro m.zmf) > "$tmp/out" 2> "$tmp/err"; rc=$?
    case $c in OPEN*) what="a name the document defined" ;; *) what="a header with one name twice" ;; esac
    if [ "$rc" -ne 0 ] && grep -qF -- "${c#*|}" "$tmp/out" "$tmp/err"; then ok "library refused for $what ($kind)"
    else bad "library refused for $what ($kind)" "status $rc, $(cat "$tmp/out" "$tmp/err")"; fi
  done
done

# A macro's CALL with a number among its outputs is refused, as the
# equations refuse it.
mkdir -p "$tmp/m"
printf 'PROCEDURE Three(a : b, c, d)\n  b := a\n  c := 2*a\n  d := 3*a\nEND\nx = 1\n' > "$tmp/m/doc.txt"
printf 'OPEN doc.txt\nCALL Three(2 : B, 5, D)\n' > "$tmp/m/call.zmf"
(cd "$tmp/m" && HOME="$tmp" XDG_CONFIG_HOME="$tmp" timeout 120 "$cli" macro call.zmf) > "$tmp/out" 2> "$tmp/err"; rc=$?
if [ "$rc" -ne 0 ] && grep -q "each output of a CALL must be a variable" "$tmp/out" "$tmp/err"; then ok "macro CALL with a number as an output"
else bad "macro CALL with a number as an output" "status $rc, $(cat "$tmp/out" "$tmp/err")"; fi

# One macro: a table run whose first row has no root, a solve that fails,
# then a solve that succeeds. A routine's failure leaves its caller's solve
# as Main's leaves it: the other rows and the last solve give Main's values,
# and a subprogram's message names the subprogram.
tail_eqs='z = y1 + u\nu^3 + u = y1'
printf 'y1^2 = x\n%b\n' "$tail_eqs" > "$tmp/m/Main.txt"
for kind in SUBPROGRAM MODULE; do
  printf '%s S(x : y)\n  y^2 = x\nEND\nCALL S(x : y1)\n%b\n' "$kind" "$tail_eqs" > "$tmp/m/$kind.txt"
done
for kind in Main SUBPROGRAM MODULE; do
  printf "OPEN '%s.txt'\nNEWTABLE 'T' 4 x y1 z\nALTERVAL 'T' x ROWS=1..4 FIRST=-1 LAST=8\nONERROR GOTO 5\nSOLVETABLE 'T'\n5: ONERROR GOTO 0\nSAVETABLE 'T' %s.csv\nx = -1\nONERROR GOTO 10\nSOLVE\n10: ONERROR GOTO 0\nx = 4\nSOLVE\nEXPORT '%s.out' y1 z\n" \
    "$kind" "$kind" "$kind" > "$tmp/m/$kind.zmf"
  (cd "$tmp/m" && HOME="$tmp" XDG_CONFIG_HOME="$tmp" timeout 120 "$cli" macro "$kind.zmf") > "$tmp/m/$kind.log" 2>&1
done
for kind in SUBPROGRAM MODULE; do
  if cmp -s "$tmp/m/Main.csv" "$tmp/m/$kind.csv" && cmp -s "$tmp/m/Main.out" "$tmp/m/$kind.out" && [ -s "$tmp/m/Main.out" ]; then
    ok "table run and solves after a failure ($kind)"
  else
    bad "table run and solves after a failure ($kind)" "$(cat "$tmp/m/Main.csv" "$tmp/m/Main.out" "$tmp/m/$kind.csv" "$tmp/m/$kind.out" "$tmp/m/$kind.log" 2>&1)"
  fi
done
if grep -q "in Block 1 in S\." "$tmp/m/SUBPROGRAM.log"; then ok "a subprogram's failure names it"
else bad "a subprogram's failure names it" "$(cat "$tmp/m/SUBPROGRAM.log")"; fi

# A routine's set with too few or too many equations is refused, as the Main
# program's is, in every kind and on every path: never solved with a variable
# left at its guess or an equation left unsatisfied.
mkdir -p "$tmp/c"
refused() {  # name, file with the output, count of messages expected
  local n; n=$(grep -c "is ${spec}specified and cannot be solved" "$2")
  if [ "$rc" -ne 0 ] && [ "$n" -ge "$3" ]; then ok "$1"; else bad "$1" "status $rc, $n messages: $(cat "$2")"; fi
}
for spec in under over; do
  if [ $spec = under ]; then b='  y = 2*x + w'; else b='  y = 2*x\r\n  y = 3*x'; fi
  for kind in SUBPROGRAM MODULE "MODULE in a SUBPROGRAM" "SUBPROGRAM in a MODULE" "SUBPROGRAM with an integral"; do
    case $kind in
      "MODULE in a SUBPROGRAM") r="SUBPROGRAM A(x : y)\r\n  CALL S(x : y)\r\nEND\r\nMODULE S(x : y)\r\n$b\r\nEND\r\n"; c=A ;;
      "SUBPROGRAM in a MODULE") r="MODULE A(x : y)\r\n  CALL S(x : y)\r\nEND\r\nSUBPROGRAM S(x : y)\r\n$b\r\nEND\r\n"; c=A ;;
      "SUBPROGRAM with an integral") r="SUBPROGRAM S(x : y)\r\n$b\r\n  d = Integral(y, t, 0, 1)\r\nEND\r\n"; c=S ;;
      *) r="$kind S(x : y)\r\n$b\r\nEND\r\n"; c=S ;;
    esac
    printf "$r" > "$tmp/c/R.LIB"
    printf "${r}CALL $c(x0 : r)\r\nx0 = 2\r\n" > "$tmp/c/doc.txt"
    printf "${r}CALL $c(x0 : r)\r\n" > "$tmp/c/tdoc.txt"
    printf "CALL $c(x0 : r)\r\nx0 = 2\r\n" > "$tmp/c/lib.txt"
    (cd "$tmp/c" && HOME="$tmp" XDG_CONFIG_HOME="$tmp" "$cli" solve --csv doc.txt) > "$tmp/c/out" 2>&1; rc=$?
    refused "$spec""specified, solve ($kind)" "$tmp/c/out" 1
    printf "OPEN 'doc.txt'\nONERROR GOTO 5\nSOLVE\n5: ONERROR GOTO 6\nSOLVE\n6: ONERROR GOTO 0\nEXPORT 'r.csv' r\n" > "$tmp/c/twice.zmf"
    printf "OPEN 'tdoc.txt'\nNEWTABLE 'T' 2 x0 r\nALTERVAL 'T' x0 ROWS=1..2 FIRST=3 LAST=4\nSOLVETABLE 'T'\n" > "$tmp/c/table.zmf"
    printf "LOADLIBRARY 'R.LIB'\nOPEN 'lib.txt'\nSOLVE\n" > "$tmp/c/lib.zmf"
    for m in twice:2 table:2 lib:1; do
      rm -f "$tmp/c/ZORMacro.log"
      (cd "$tmp/c" && HOME="$tmp" XDG_CONFIG_HOME="$tmp" timeout 120 "$cli" macro "${m%:*}.zmf") > "$tmp/c/out" 2>&1; rc=$?
      refused "$spec""specified, macro ${m%:*} ($kind)" "$tmp/c/ZORMacro.log" "${m#*:}"
    done
  done
done

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
