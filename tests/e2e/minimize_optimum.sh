#!/usr/bin/env bash
# zor-cli minimize reports an optimum only where it is one: on a curved
# valley against a limit, a one-variable cost of a diameter, a compressor's
# intermediate pressures, a five-variable valley and a ridge that two
# variables must follow at once (by the local searches and DIRECT), each
# against its closed form; a search stopped by the call limit says so with
# status 1; an objective that needs an implicit solution at every trial
# point solves as a plain solution does.
# usage: minimize_optimum.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"; tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1: $2"; }
# value NAME: the variable's value in the last --csv output
value() { grep "^$1," "$tmp/out" | cut -d, -f2; }
# near NAME X TOL: |value - X| <= TOL
near() { awk -v v="$(value "$1")" -v x="$2" -v t="$3" 'BEGIN { d = v - x; if (d < 0) d = -d; exit !(v != "" && d <= t) }'; }
# run CASE ARGS...: status, output and messages of one minimisation
run() { "$cli" minimize "$@" --csv >"$tmp/out" 2>"$tmp/err"; echo $?; }
# optimum CASE VAR X TOL ARGS...: status 0 and VAR within TOL of X
optimum() {
  local name=$1 var=$2 x=$3 t=$4; shift 4
  local rc; rc=$(run "$@")
  [ "$rc" -eq 0 ] && near "$var" "$x" "$t" && ok "$name" || bad "$name" "rc=$rc $var=$(value "$var") $(cat "$tmp/err")"
}
# short CASE TEXT ARGS...: status 1 with TEXT, the best point still shown
short() {
  local name=$1 text=$2; shift 2
  local rc; rc=$(run "$@")
  [ "$rc" -eq 1 ] && grep -qF "$text" "$tmp/err" && grep -q '^Minimization' "$tmp/out" && ok "$name" ||
    bad "$name" "rc=$rc $(cat "$tmp/err") $(head -3 "$tmp/out")"
}

# Rosenbrock's valley with x <= 0.8 from (-1.2, 1): the optimum is on the
# limit at (0.8, 0.64), f = 0.04. Every local method reaches it or says why not.
cat > "$tmp/valley.txt" <<'TXT'
f = 100*(y - x^2)^2 + (1 - x)^2
$VarInfo x GUESS=-1.2 UPPER=0.8
$VarInfo y GUESS=1
TXT
cat > "$tmp/boxed.txt" <<'TXT'
f = 100*(y - x^2)^2 + (1 - x)^2
$VarInfo x GUESS=-1.2 LOWER=-2 UPPER=0.8
$VarInfo y GUESS=1 LOWER=-2 UPPER=2
TXT
for file in valley boxed; do
  for m in conjugate variable-metric nelder-mead; do
    rc=$(run "$tmp/$file.txt" f x y --method $m --seed 0)
    if [ "$rc" -eq 0 ]; then
      near f 0.04 1e-6 && near x 0.8 1e-9 && ok "${file}_$m" || bad "${file}_$m" "reported f=$(value f) x=$(value x) y=$(value y)"
    else
      grep -qE "not found within|stopped short" "$tmp/err" && ok "${file}_$m" || bad "${file}_$m" "rc=$rc $(cat "$tmp/err")"
    fi
  done
done
# The projected variable metric search converges on the limit within the
# default 400 calls.
optimum valley_variable_metric_converges f 0.04 1e-8 "$tmp/valley.txt" f x y --method variable-metric
optimum valley_variable_metric_y y 0.64 1e-4 "$tmp/valley.txt" f x y --method variable-metric

# Nelder-Mead at its call limit says so, as the other methods do.

# A ridge along which a step of x gains only with y and z following at
# once: f = (x-1)^2 + 50|y - 2x - 5| + 50|z - y + 3| + 2 is least, 2, at
# (1, 7, 4). Every local method reaches it or says that it stopped short;
# the variable metric search gets there with calls enough.
cat > "$tmp/ridge3.txt" <<'TXT'
f = (x-1)^2 + 50*abs(y-2*x-5) + 50*abs(z-y+3) + 2
$VarInfo x GUESS=3 LOWER=-10 UPPER=10
$VarInfo y GUESS=3 LOWER=-20 UPPER=20
$VarInfo z GUESS=3 LOWER=-20 UPPER=20
TXT
for m in conjugate variable-metric nelder-mead; do
  rc=$(run "$tmp/ridge3.txt" f x y z --method $m --seed 0)
  if [ "$rc" -eq 0 ]; then
    near f 2 1e-6 && near x 1 1e-3 && ok "ridge3_$m" || bad "ridge3_$m" "reported f=$(value f) x=$(value x)"
  else
    grep -qE "not found within|stopped short" "$tmp/err" && ok "ridge3_$m" || bad "ridge3_$m" "rc=$rc $(cat "$tmp/err")"
  fi
done
optimum ridge3_variable_metric_2000 f 2 1e-6 "$tmp/ridge3.txt" f x y z --method variable-metric --calls 2000
# DIRECT's boxes close in on a point of the ridge off its end (f = 3.56),
# where they are small enough for the tolerance: the check of its best point
# walks on to the optimum; at a limit too small for that walk the run says
# that it stopped short.
optimum ridge3_direct f 2 1e-6 "$tmp/ridge3.txt" f x y z --method direct --calls 2000
near x 1 1e-3 && ok ridge3_direct_x || bad ridge3_direct_x "x=$(value x)"
short ridge3_direct_limit "not found within" "$tmp/ridge3.txt" f x y z --method direct --calls 400

# The cost of a diameter, D/D0 + (D0/D)^5/5, least at D = D0 = 0.000904: the
# tolerance is relative to D, so golden section and the quadratic search
# settle within 1E-4 of it, not within 1E-4 of the unit.
cat > "$tmp/pipe.txt" <<'TXT'
C = D/0.000904 + (0.000904/D)^5/5
$VarInfo D GUESS=0.005 LOWER=0.0001 UPPER=0.01
TXT
optimum golden_diameter D 0.000904 9e-8 "$tmp/pipe.txt" C D --method golden
optimum quadratic_diameter D 0.000904 9e-8 "$tmp/pipe.txt" C D --method quadratic

# y follows from x by an implicit equation whose derivative vanishes at y =
# 0: each trial point starts as a plain solution does, from the guesses.
# f = (y - 1.5)^2 is least at y = 1.5, x = 3.25.
cat > "$tmp/implicit.txt" <<'TXT'
y^2 + 1 = x
f = (y - 1.5)^2 + 0.01*(x - 3.25)^2
$VarInfo x GUESS=5 LOWER=1.5 UPPER=10
TXT
for m in golden quadratic; do
  optimum "implicit_$m" x 3.25 1e-3 "$tmp/implicit.txt" f x --method $m
done
cat > "$tmp/implicit2.txt" <<'TXT'
y^2 + 1 = x
z^3 + z = w
f = (y - 1.5)^2 + (z - 1)^2
$VarInfo x GUESS=5 LOWER=1.5 UPPER=10
$VarInfo w GUESS=5 LOWER=0.5 UPPER=10
TXT
for m in conjugate variable-metric nelder-mead; do
  optimum "implicit2_$m" w 2 1e-3 "$tmp/implicit2.txt" f x w --method $m --seed 0
done

# Four compressor stages from 100 to 8100 kPa: least work with equal
# pressure ratios of 3, W = 4 cp T (3^k - 1) = 443.648 kJ/kg.
cat > "$tmp/compressor.txt" <<'TXT'
k = 0.4/1.4
cp = 1.005
T = 300
P1 = 100
P5 = 8100
W = cp*T*((P_a/P1)^k + (P_b/P_a)^k + (P_c/P_b)^k + (P5/P_c)^k - 4)
$VarInfo P_a GUESS=200 LOWER=100 UPPER=8100
$VarInfo P_b GUESS=1000 LOWER=100 UPPER=8100
$VarInfo P_c GUESS=4000 LOWER=100 UPPER=8100
TXT
wmin=$(awk 'BEGIN { printf "%.10f", 4*1.005*300*(exp(0.4/1.4*log(3)) - 1) }')
for m in golden conjugate variable-metric; do
  optimum "compressor_$m" W "$wmin" 5e-6 "$tmp/compressor.txt" W P_a P_b P_c --method $m --calls 2000
  near P_b 900 0.5 && ok "compressor_${m}_P_b" || bad "compressor_${m}_P_b" "P_b=$(value P_b)"
done
# The conjugate directions and golden section reach it within the default 400 calls.
for m in golden conjugate; do
  optimum "compressor_${m}_400" W "$wmin" 5e-6 "$tmp/compressor.txt" W P_a P_b P_c --method $m
done

# The genetic search's fittest point is walked on while steps gain: at
# these seeds and tolerances its neighbours gained less than the tolerance
# while the walk on from them gains several tolerances. It reports the
# optimum within its tolerance or says that it fell short.
for st in "4 3e-5" "4 1e-5" "1 1e-6" "0 1e-6"; do
  set -- $st
  rc=$(run "$tmp/compressor.txt" W P_a P_b P_c --method genetic --seed $1 --tol $2)
  name="compressor_genetic_seed$1_tol$2"
  if [ "$rc" -eq 0 ]; then
    near W "$wmin" "$(awk -v t="$2" -v w="$wmin" 'BEGIN { print t*w }')" && ok "$name" || bad "$name" "exit 0 at W=$(value W)"
  else
    grep -qE "not found within|did not meet" "$tmp/err" && ok "$name" || bad "$name" "rc=$rc $(cat "$tmp/err")"
  fi
done

# A gentle slope down to a limit: f = 100 + 3x + |y - 0.37| + 0.01 z^2 is
# least, 103.0004, at x = 1 (a limit), y = 0.37, z = 0.2 (a limit). Near
# z = 0.28 a step of z gains less than the tolerance, the way on to its
# limit more than it: the global searches reach the optimum within their
# tolerance or say that they fell short.
cat > "$tmp/slope.txt" <<'TXT'
f = 100 + 3*x + abs(y - 0.37) + 0.01*z^2
$VarInfo x GUESS=2 LOWER=1 UPPER=3
$VarInfo y GUESS=0 LOWER=-1 UPPER=1
$VarInfo z GUESS=0.5 LOWER=0.2 UPPER=1
TXT
for m in genetic direct; do
  for st in "2 1e-6" "2 1e-5" "0 1e-6" "1 1e-6" "3 1e-6" "2 1e-4"; do
    set -- $st
    rc=$(run "$tmp/slope.txt" f x y z --method $m --seed $1 --tol $2)
    name="slope_${m}_seed$1_tol$2"
    if [ "$rc" -eq 0 ]; then
      near f 103.0004 "$(awk -v t="$2" 'BEGIN { print t*103.0004 }')" && ok "$name" || bad "$name" "exit 0 at f=$(value f) z=$(value z)"
    else
      grep -qE "not found within|did not meet|reached the limit" "$tmp/err" && ok "$name" || bad "$name" "rc=$rc $(cat "$tmp/err")"
    fi
  done
done

# Rosenbrock's function of five variables from (1.3, 0.7, 0.8, 1.9, 1.2):
# the variable metric search reaches (1, 1, 1, 1, 1) within 600 calls, its
# test of the point (steps along each variable, and along each with each
# other following) included, f below 1E-8 as the tolerance of 1E-4 on the
# variables implies.
cat > "$tmp/rosen5.txt" <<'TXT'
f = 100*(x2 - x1^2)^2 + (1 - x1)^2 + 100*(x3 - x2^2)^2 + (1 - x2)^2 + 100*(x4 - x3^2)^2 + (1 - x3)^2 + 100*(x5 - x4^2)^2 + (1 - x4)^2
$VarInfo x1 GUESS=1.3 LOWER=-5 UPPER=5
$VarInfo x2 GUESS=0.7 LOWER=-5 UPPER=5
$VarInfo x3 GUESS=0.8 LOWER=-5 UPPER=5
$VarInfo x4 GUESS=1.9 LOWER=-5 UPPER=5
$VarInfo x5 GUESS=1.2 LOWER=-5 UPPER=5
TXT
optimum rosenbrock5 f 0 1e-8 "$tmp/rosen5.txt" f x1 x2 x3 x4 x5 --method variable-metric --calls 600
near x5 1 2e-4 && ok rosenbrock5_x5 || bad rosenbrock5_x5 "x5=$(value x5)"
# Nelder-Mead at its call limit says so, as the other methods do.
short nelder_mead_limit "An optimum with the specified tolerance was not found within 100 function calls" \
  "$tmp/rosen5.txt" f x1 x2 x3 x4 x5 --method nelder-mead --calls 100 --seed 0

# A least-absolute-deviations fit of a pump curve H = a + b Q + c Q^2: a
# convex objective made of kinks only, least (SAD = 8.346667) at
# a = 51.9333, b = 1.63, c = -0.62333, where three residuals are 0. A point
# where two of them are 0 lies on a ridge along which a, b and c must move
# together. Every local method, from the document's guesses and from
# others, reaches the optimum or says that it stopped short; none claims a
# point of the ridge short of it.
cat > "$tmp/pump.txt" <<'TXT'
Q[1..9] = [0, 1, 2, 3, 4, 5, 6, 7, 8]
H[1..9] = [52.3, 52.7, 52.7, 50.7, 48.6, 44.5, 42.9, 32.8, 21.6]
DUPLICATE i=1,9
r[i] = abs(H[i] - (a + b*Q[i] + c*Q[i]^2))
END
SAD = sum(r[i], i=1, 9)
$VarInfo a GUESS=40 LOWER=0 UPPER=100
$VarInfo b GUESS=0 LOWER=-10 UPPER=10
$VarInfo c GUESS=0 LOWER=-5 UPPER=5
TXT
for guess in "40 0 0" "60 5 -2" "62 -6.4 -3.5" "60 -2.2 1.5"; do
  set -- $guess
  sed -e "s/a GUESS=40/a GUESS=$1/" -e "s/b GUESS=0/b GUESS=$2/" -e "s/c GUESS=0/c GUESS=$3/" "$tmp/pump.txt" >"$tmp/pumpg.txt"
  for m in variable-metric conjugate nelder-mead direct genetic; do
    for calls in 400 800 5000; do
      name="pump_${m}_${calls}_${1}_${2}_${3}"
      rc=$(run "$tmp/pumpg.txt" SAD a b c --method $m --calls $calls --seed 2)
      if [ "$rc" -eq 0 ]; then
        near SAD 8.346667 1e-3 && ok "$name" || bad "$name" "exit 0 at SAD=$(value SAD) b=$(value b)"
      else
        grep -qE "not found within|stopped short|did not meet|reached the limit" "$tmp/err" && ok "$name" || bad "$name" "rc=$rc $(cat "$tmp/err")"
      fi
    done
  done
done

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
