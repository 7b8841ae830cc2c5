#!/usr/bin/env bash
# zor-cli minimize on engineering problems whose optima lie on their limits
# or need every trial point solved as a plain solution is: a steam Rankine
# cycle maximised at the corner of its box, a welded I-beam of least area,
# a two-bar truss of least weight at both lower limits, one-variable searches
# over huge ranges, and the free variable that the others fix. Every run is
# bounded by `timeout`: a search that never ends fails its case.
# usage: minimize_engineering.sh ZOR_CLI SOURCE_DIR
set -u
cli="$1"; tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
pass=0; fail=0
ok() { pass=$((pass+1)); echo "ok $1"; }
bad() { fail=$((fail+1)); echo "FAIL $1: $2"; }
# run ARGS...: status (124 for a run that did not end), output and messages
run() { timeout 300 "$cli" minimize "$@" --csv >"$tmp/out" 2>"$tmp/err"; echo $?; }
value() { grep "^$1," "$tmp/out" | cut -d, -f2; }
# near NAME X TOL: |value - X| <= TOL
near() { awk -v v="$(value "$1")" -v x="$2" -v t="$3" 'BEGIN { d = v - x; if (d < 0) d = -d; exit !(v != "" && d <= t) }'; }
# expect CASE RC CHECKS...: the status and every check (near arguments, ";"-separated)
expect() {
  local name=$1 want=$2 rc=$3; shift 3
  local good=1 check
  [ "$rc" -eq "$want" ] || good=0
  for check in "$@"; do
    # shellcheck disable=SC2086
    near $check || good=0
  done
  [ "$good" -eq 1 ] && ok "$name" || bad "$name" "rc=$rc $(head -1 "$tmp/out") $(tr '\n' ' ' <"$tmp/out" | cut -c1-300) $(cat "$tmp/err")"
}

# The cycle's efficiency rises with the boiler pressure and temperature and
# falls with the condenser pressure: the optimum is the corner (25000, 600,
# 6) of the box, eta = 0.398120. Every local method gets there.
cat > "$tmp/rankine.txt" <<'TXT'
$UnitSystem SI C kPa kJ mass
h[1] = Enthalpy(Steam_IAPWS, P=P_cond, x=0)
s[1] = Entropy(Steam_IAPWS, P=P_cond, x=0)
T[1] = Temperature(Steam_IAPWS, P=P_cond, x=0)
h_2s = Enthalpy(Steam_IAPWS, P=P_boil, s=s[1])
h[2] = h[1] + (h_2s - h[1])/eta_p
T[2] = Temperature(Steam_IAPWS, P=P_boil, h=h[2])
h[3] = Enthalpy(Steam_IAPWS, T=T_max, P=P_boil)
s[3] = Entropy(Steam_IAPWS, T=T_max, P=P_boil)
h_4s = Enthalpy(Steam_IAPWS, P=P_cond, s=s[3])
h[4] = h[3] - eta_t*(h[3] - h_4s)
x[4] = Quality(Steam_IAPWS, P=P_cond, h=h[4])
s[4] = Entropy(Steam_IAPWS, P=P_cond, h=h[4])
W_t = m_dot*(h[3] - h[4])
W_p = m_dot*(h[2] - h[1])
Q_b = m_dot*(h[3] - h[2])
Q_c = m_dot*(h[4] - h[1])
W_net = W_t - W_p
eta = W_net/Q_b
m_cw*c_w*DELTAT_cw = Q_c
$VarInfo m_cw units=kg/s
eta_t = 0.88
eta_p = 0.75
m_dot = 15 [kg/s]
c_w = 4.18 [kJ/kg-K]
DELTAT_cw = 10 [K]
$VarInfo P_boil GUESS=5000 LOWER=2500 UPPER=25000
$VarInfo T_max GUESS=450 LOWER=350 UPPER=600
$VarInfo P_cond GUESS=20 LOWER=6 UPPER=60
TXT
for m in variable-metric quadratic conjugate nelder-mead; do
  rc=$(run "$tmp/rankine.txt" eta P_boil T_max P_cond --maximize --method $m --seed 0)
  expect "rankine_$m" 0 "$rc" "eta 0.398120 1e-6" "P_boil 25000 0.01" "T_max 600 1e-4" "P_cond 6 1e-6"
done

# A welded I-beam carrying M = 120 kN m at a stress of 160 MPa, the web a
# sixtieth of the depth: the flange width b follows from the stress at each
# trial point. Least area A = 0.0056327 m^2 at h = 0.41900 m with the
# flange at its least thickness, from the closed form of b.
cat > "$tmp/ibeam.txt" <<'TXT'
M = 120e3
sigma_a = 160e6
t_w = h/60
I = (b*h^3 - (b - t_w)*(h - 2*t_f)^3)/12
sigma_a = M*(h/2)/I
A = 2*b*t_f + (h - 2*t_f)*t_w
$VarInfo h GUESS=0.4 LOWER=0.2 UPPER=1.2
$VarInfo t_f GUESS=0.02 LOWER=0.008 UPPER=0.04
$VarInfo b GUESS=0.2 LOWER=0.01 UPPER=2
TXT
for m in variable-metric conjugate nelder-mead; do
  rc=$(run "$tmp/ibeam.txt" A h t_f --method $m --seed 0 --log "$tmp/ibeam.log")
  expect "ibeam_$m" 0 "$rc" "A 0.0056327 5e-7" "h 0.41900 1e-4" "t_f 0.008 1e-7"
  # A value that is no number never becomes a trial point.
  grep -qi nan "$tmp/ibeam.log" && bad "ibeam_${m}_no_nan" "$(grep -i -m3 nan "$tmp/ibeam.log")" || ok "ibeam_${m}_no_nan"
done

# A two-bar truss of least weight: both variables on their lower limits,
# W = 2*7850*sqrt(1.04)*pi*0.005^2/4 = 0.31437.
cat > "$tmp/truss.txt" <<'TXT'
L_bar = sqrt(1 + H_t^2)
A_bar = pi*d_bar^2/4
W = 2*7850*L_bar*A_bar
$VarInfo H_t GUESS=1 LOWER=0.2 UPPER=3
$VarInfo d_bar GUESS=0.03 LOWER=0.005 UPPER=0.1
TXT
for m in variable-metric conjugate nelder-mead; do
  rc=$(run "$tmp/truss.txt" W H_t d_bar --method $m --seed 0)
  expect "truss_$m" 0 "$rc" "W 0.31437370 1e-8" "H_t 0.2 1e-9" "d_bar 0.005 1e-12"
done
# L_bar follows from H_t: the two can not both be free, and d_bar is left
# without a value. The message names the variable that can not be free.
rc=$(run "$tmp/truss.txt" W H_t L_bar)
[ "$rc" -eq 1 ] && grep -qF "Variable L_bar can not be an independent variable" "$tmp/err" && ok truss_fixed_free ||
  bad truss_fixed_free "rc=$rc $(cat "$tmp/err")"

# One variable over ranges of 20 and 100 decades: every trial point solves,
# and the searches find the optimum inside the range or at its end.
printf 'y = (x-5)^2 + 1\n$VarInfo x GUESS=1 LOWER=0 UPPER=1E20\n' >"$tmp/wide.txt"
printf 'y = -x\n$VarInfo x GUESS=1 LOWER=0 UPPER=1E100\n' >"$tmp/wider.txt"
for m in golden quadratic nelder-mead; do
  rc=$(run "$tmp/wide.txt" y x --method $m)
  expect "wide_$m" 0 "$rc" "x 5 1e-3" "y 1 1e-6"
  rc=$(run "$tmp/wider.txt" y x --method $m)
  expect "wider_$m" 0 "$rc" "x 1e100 1e90"
done
# Above x = 3 the equations have no solution: a search whose trial points
# mostly failed says so with status 1.
printf 'y = (x-5)^2 + 1 + 0*sqrt(3 - x)\n$VarInfo x GUESS=1 LOWER=0 UPPER=1E20\n' >"$tmp/failing.txt"
rc=$(run "$tmp/failing.txt" y x --method quadratic)
[ "$rc" -eq 1 ] && grep -qE "could not be solved at [0-9]+ of the [0-9]+ trial points" "$tmp/err" && ok mostly_failed ||
  bad mostly_failed "rc=$rc $(cat "$tmp/err")"

# A corner optimum with Nelder-Mead from several seeds: the simplex shrinks
# onto the corner and the run ends there, within its limit.
printf 'Cost = 100 + 3*s + 2*T\n$VarInfo s GUESS=0.9 LOWER=0 UPPER=1\n$VarInfo T GUESS=0.9 LOWER=0 UPPER=1\n' >"$tmp/corner.txt"
for seed in 2 3 5; do
  rc=$(run "$tmp/corner.txt" Cost s T --method nelder-mead --seed $seed --calls 50)
  expect "corner_nelder_mead_$seed" 0 "$rc" "Cost 100 1e-9" "s 0 1e-9" "T 0 1e-9"
done
# A limit that the equations compute from a free variable is refused, named.
cat >"$tmp/beam.txt" <<'TXT'
M = 2000
sigma_a = 1.5E8
h_min = sqrt(6*M/(b*sigma_a))
h_max = 4*b
A_cm2 = 1E4*b*h
$VarInfo b GUESS=0.05 LOWER=0.01 UPPER=0.5
$VarInfo h GUESS=0.15 LOWER=h_min UPPER=h_max
TXT
for m in variable-metric conjugate nelder-mead genetic direct; do
  rc=$(run "$tmp/beam.txt" A_cm2 b h --method $m)
  [ "$rc" -eq 1 ] && grep -qF "The lower limit of h is h_min, which the equations compute from the independent variable b" "$tmp/err" &&
    ok "moving_limit_$m" || bad "moving_limit_$m" "rc=$rc $(cat "$tmp/out" "$tmp/err")"
done
# DIRECT at its call limit, and golden section with 5 calls where most
# trial points fail: status 1 with the best point that solved.
rc=$(run "$tmp/corner.txt" Cost s T --method direct --calls 30)
[ "$rc" -eq 1 ] && grep -qF "The values are those of the best point found." "$tmp/err" &&
  awk -v c="$(value Cost)" -v s="$(value s)" -v t="$(value T)" 'BEGIN { d = c - (100 + 3*s + 2*t); exit !(c != "" && d < 1e-3 && d > -1e-3) }' &&
  ok direct_call_limit || bad direct_call_limit "rc=$rc $(cat "$tmp/out" "$tmp/err")"
printf 'f = sqrt(x - 3)\n$VarInfo x GUESS=5 LOWER=-10 UPPER=10\n' >"$tmp/sqrt.txt"
rc=$(run "$tmp/sqrt.txt" f x --method golden --calls 5)
expect golden_failing_short 1 "$rc" "x 5 1e-9" "f 1.414214 1e-6"
# The genetic search refuses a limit below its first generation.
rc=$(run "$tmp/corner.txt" Cost s T --method genetic --calls 4)
[ "$rc" -eq 1 ] && grep -qF "The genetic search needs at least 65 function calls" "$tmp/err" && ok genetic_too_few ||
  bad genetic_too_few "rc=$rc $(cat "$tmp/err")"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
