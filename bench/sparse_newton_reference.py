#!/usr/bin/python3
"""The three systems of bench_compile_against_solve.cpp solved as an engineer
would in Python: a hand-written Newton with an analytic sparse Jacobian
(scipy.sparse, scipy.sparse.linalg.spsolve), forward substitution for the chain
of explicit equations, and, on the smaller sizes, scipy.optimize.root('hybr').

  sparse_newton_reference.py --text SYSTEM N     the equations text ZOR solves
  sparse_newton_reference.py SYSTEM N [--zor-csv FILE] [--repeats R] [--no-hybr]
      one line per method, tab-separated: method, best milliseconds,
      iterations, max relative difference from ZOR's answers (or -), and the
      answers T[N/2], x[N] or Q[1] and DP beside ZOR's

SYSTEM is fin, chain or pipes. The texts are made here and only here (the
C++ benchmark holds the same generators; keep the two alike). The timings are
best-of-R perf_counter spans of the whole solve from the guesses, including
building the Jacobian's structure; interpreter start and imports are not in them.
Needs python3-numpy and python3-scipy (scripts/install-deps --bench).
"""
import math
import sys
import time

import numpy as np
import scipy.optimize
import scipy.sparse
import scipy.sparse.linalg

# ZOR's default stop criteria (StopCriteriaRec): a block has converged when the
# largest relative residual is below RESID_TOL, or when the largest change of a
# variable is below VAR_CHANGE_TOL after more than 8 iterations; at most
# MAX_ITERATIONS iterations. A relative residual is (left - right) / right,
# the residual itself where the right side is 0.
RESID_TOL = 1e-6
VAR_CHANGE_TOL = 1e-9
MAX_ITERATIONS = 250
# The step is halved back, up to 7 times, while the largest residual grew.
MAX_HALVINGS = 7
# scipy.optimize.root('hybr') works on a dense Jacobian; it runs only up to this
# many unknowns, where one solve stays within a few seconds.
HYBR_MAX_UNKNOWNS = 1000


# --------------------------------------------------------------------------
# The texts (the same characters as FinText, ChainText and PipesText).

def fin_text(n):
    return ("N = %d\nL = 0.1 [m]\ndx = L/(N-1)\nk_0 = 200 [W/m-K]\nbeta = 0.002 [1/K]\nh = 25 [W/m^2-K]\n"
            "P_f = 0.02 [m]\nA_c = 1E-5 [m^2]\nT_inf = 20 [C]\nT[1] = 100 [C]\n"
            "DUPLICATE i = 2, N-1\n"
            "  (k_0*(1 + beta*(T[i+1] + T[i])/2)*(T[i+1] - T[i]) - k_0*(1 + beta*(T[i] + T[i-1])/2)*"
            "(T[i] - T[i-1]))/dx^2 = h*P_f/A_c*(T[i] - T_inf)\n"
            "END\nT[N] = T[N-1]\n" % n)


def chain_text(n):
    return "N = %d\nx[1] = 1\nDUPLICATE i = 2, N\n  x[i] = x[i-1] + 0.001*sin(i)\nEND\n" % n


def pipes_text(n):
    t = ("N = %d\nQ_tot = 0.2\nrho = 1000\nmu = 0.001\neps = 0.00005\n"
         "DUPLICATE i = 1, N\n"
         "  D[i] = 0.05 + 0.0001*i\n  L[i] = 50 + 0.5*i\n  v[i] = Q[i]/(pi*D[i]^2/4)\n"
         "  Re[i] = rho*v[i]*D[i]/mu\n"
         "  1/sqrt(f[i]) = -2*log10(eps/(3.7*D[i]) + 2.51/(Re[i]*sqrt(f[i])))\n"
         "  DP = f[i]*L[i]/D[i]*rho*v[i]^2/2\n"
         "END\nQ_tot = sum(Q[1..N])\n" % n)
    q = "%f" % (0.2 / n)  # as std::to_string prints a double
    lines = [t]
    for i in range(1, n + 1):
        k = "[%d]" % i
        lines.append("$VarInfo Q%s GUESS=%s LOWER=1E-9\n$VarInfo f%s GUESS=0.02 LOWER=0.001\n"
                     "$VarInfo Re%s GUESS=1E5 LOWER=1\n$VarInfo v%s GUESS=1 LOWER=1E-9\n" % (k, q, k, k, k))
    lines.append("$VarInfo DP GUESS=1000 LOWER=0\n")
    return "".join(lines)


TEXTS = {"fin": fin_text, "chain": chain_text, "pipes": pipes_text}


# --------------------------------------------------------------------------
# Newton's method on F(u) = left - right, with the Jacobian's values filled into
# a structure (rows, cols) built once per solve.

def relative(left_minus_right, right):
    scale = np.where(right != 0.0, np.abs(right), 1.0)
    return np.abs(left_minus_right) / scale


def newton(u, residuals, jacobian_values, rows, cols, lower=None, ordering="COLAMD"):
    """Returns (u, iterations); raises RuntimeError when it does not converge.
    ordering is spsolve's column ordering (permc_spec), COLAMD when not told."""
    n = u.size
    r, rel = residuals(u)
    max_rel = rel.max()
    for it in range(1, MAX_ITERATIONS + 1):
        jac = scipy.sparse.csc_matrix((jacobian_values(u), (rows, cols)), shape=(n, n))
        step = scipy.sparse.linalg.spsolve(jac, r, permc_spec=ordering)
        start = u
        full = start - step
        if lower is not None:
            full = np.maximum(full, lower)
        u = full
        last = max_rel
        r, rel = residuals(u)
        max_rel = rel.max()
        factor = 1.0
        halvings = 0
        while last > RESID_TOL and not max_rel <= last and halvings < MAX_HALVINGS:
            factor *= 0.5
            halvings += 1
            u = start + factor * (full - start)
            r, rel = residuals(u)
            max_rel = rel.max()
        if not np.isfinite(max_rel):
            raise RuntimeError("residuals not finite")
        change = np.abs(u - start).max()
        if max_rel < RESID_TOL or (change < VAR_CHANGE_TOL and it > 8):
            return u, it
    raise RuntimeError("no convergence in %d iterations" % MAX_ITERATIONS)


# --------------------------------------------------------------------------
# The fin: unknowns T[2..N]; rows i = 2..N-1 the energy balance of node i, the
# last row T[N] = T[N-1].

class Fin:
    def __init__(self, n):
        self.n = n
        self.dx = 0.1 / (n - 1)
        self.k0, self.beta = 200.0, 0.002
        self.m = 25.0 * 0.02 / 1e-5  # h*P_f/A_c
        self.t_inf, self.t1 = 20.0, 100.0

    def guess(self):
        return np.ones(self.n - 1)

    def full(self, u):
        return np.concatenate(([self.t1], u))

    def flux(self, a, b):
        """k_0*(1 + beta*(a + b)/2)*(a - b) and its derivatives in a and b."""
        k = self.k0 * (1.0 + self.beta * (a + b) / 2.0)
        d = a - b
        half = self.k0 * self.beta / 2.0 * d
        return k * d, half + k, half - k

    def residuals(self, u):
        t = self.full(u)
        up, _, _ = self.flux(t[2:], t[1:-1])
        down, _, _ = self.flux(t[1:-1], t[:-2])
        right = self.m * (t[1:-1] - self.t_inf)
        r_in = (up - down) / self.dx ** 2 - right
        r_end = t[-1] - t[-2]
        r = np.append(r_in, r_end)
        return r, relative(r, np.append(right, t[-2]))

    def structure(self):
        # Row j (0-based) is node j + 2 and depends on T[j+1], T[j+2], T[j+3],
        # unknowns j - 1, j, j + 1; the first node's left neighbour is T[1].
        m = self.n - 2
        j = np.arange(m)
        rows = np.concatenate((j[1:], j, j, [m, m]))
        cols = np.concatenate((j[1:] - 1, j, j + 1, [m - 1, m]))
        return rows, cols

    def jacobian_values(self, u):
        t = self.full(u)
        _, ua, ub = self.flux(t[2:], t[1:-1])
        _, da, db = self.flux(t[1:-1], t[:-2])
        h2 = self.dx ** 2
        return np.concatenate((-db[1:] / h2, (ub - da) / h2 - self.m, ua / h2, [-1.0, 1.0]))

    def newton(self):
        rows, cols = self.structure()
        return newton(self.guess(), self.residuals, self.jacobian_values, rows, cols)

    def answers(self, u):
        t = self.full(u)
        return {"T[%d]" % (i + 1): t[i] for i in range(self.n)}

    def key(self, u):
        return "T[%d]" % (self.n // 2)


# --------------------------------------------------------------------------
# The chain: x[1] = 1, x[i] = x[i-1] + 0.001*sin(i) with i in degrees (ZOR's
# default trigonometric unit).

class Chain:
    def __init__(self, n):
        self.n = n

    def forward(self):
        x = [0.0] * (self.n + 1)
        x[1] = 1.0
        for i in range(2, self.n + 1):
            x[i] = x[i - 1] + 0.001 * math.sin(math.radians(i))
        return np.array(x[1:]), 0

    def guess(self):
        return np.ones(self.n)

    def residuals(self, x):
        add = 0.001 * np.sin(np.radians(np.arange(2, self.n + 1)))
        right = np.concatenate(([1.0], x[:-1] + add))
        r = x - right
        return r, relative(r, right)

    def structure(self):
        j = np.arange(self.n)
        return np.concatenate((j, j[1:])), np.concatenate((j, j[:-1]))

    def jacobian_values(self, x):
        return np.concatenate((np.ones(self.n), -np.ones(self.n - 1)))

    def newton(self):
        rows, cols = self.structure()
        return newton(self.guess(), self.residuals, self.jacobian_values, rows, cols)

    def answers(self, x):
        return {"x[%d]" % (i + 1): x[i] for i in range(self.n)}

    def key(self, x):
        return "x[%d]" % self.n


# --------------------------------------------------------------------------
# The pipes: unknowns Q[1..N], f[1..N], Re[1..N], v[1..N], DP, with the guesses
# and lower limits of the $VarInfo lines; D[i] and L[i] are given.

class Pipes:
    def __init__(self, n):
        self.n = n
        i = np.arange(1, n + 1)
        self.d = 0.05 + 0.0001 * i
        self.len = 50 + 0.5 * i
        self.area = math.pi * self.d ** 2 / 4
        self.rho, self.mu, self.eps, self.q_tot = 1000.0, 0.001, 0.00005, 0.2
        self.lower = np.concatenate((np.full(n, 1e-9), np.full(n, 0.001), np.full(n, 1.0),
                                     np.full(n, 1e-9), [0.0]))

    def guess(self):
        n = self.n
        q = float("%f" % (0.2 / n))  # the guess as the text states it
        return np.concatenate((np.full(n, q), np.full(n, 0.02), np.full(n, 1e5), np.ones(n), [1000.0]))

    def split(self, u):
        n = self.n
        return u[:n], u[n:2 * n], u[2 * n:3 * n], u[3 * n:4 * n], u[4 * n]

    def colebrook(self, f, re):
        sf = np.sqrt(f)
        g = self.eps / (3.7 * self.d) + 2.51 / (re * sf)
        return sf, g

    def residuals(self, u):
        q, f, re, v, dp = self.split(u)
        sf, g = self.colebrook(f, re)
        right = np.concatenate((q / self.area, self.rho * v * self.d / self.mu, -2 * np.log10(g),
                                f * self.len / self.d * self.rho * v ** 2 / 2, [q.sum()]))
        left = np.concatenate((v, re, 1 / sf, np.full(self.n, dp), [self.q_tot]))
        r = left - right
        return r, relative(r, right)

    def structure(self):
        n = self.n
        j = np.arange(n)
        iq, i_f, ire, iv, idp = j, n + j, 2 * n + j, 3 * n + j, 4 * n
        # Rows: v equations 0..n-1, Re n..2n-1, Colebrook 2n..3n-1, DP 3n..4n-1, sum 4n.
        rows = np.concatenate((j, j, n + j, n + j, 2 * n + j, 2 * n + j, 3 * n + j, 3 * n + j, 3 * n + j,
                               np.full(n, 4 * n)))
        cols = np.concatenate((iv, iq, ire, iv, i_f, ire, np.full(n, idp), i_f, iv, iq))
        return rows, cols

    def jacobian_values(self, u):
        n = self.n
        q, f, re, v, dp = self.split(u)
        sf, g = self.colebrook(f, re)
        c = 2 / (math.log(10) * g)
        dg_df = -0.5 * 2.51 / re * f ** -1.5
        dg_dre = -2.51 / (re ** 2 * sf)
        k = self.len / self.d * self.rho
        return np.concatenate((np.ones(n), -1 / self.area,
                               np.ones(n), -self.rho * self.d / self.mu,
                               -0.5 * f ** -1.5 + c * dg_df, c * dg_dre,
                               np.ones(n), -k * v ** 2 / 2, -k * f * v,
                               -np.ones(n)))

    def newton(self, ordering="COLAMD"):
        rows, cols = self.structure()
        return newton(self.guess(), self.residuals, self.jacobian_values, rows, cols, self.lower, ordering)

    def answers(self, u):
        q, f, re, v, dp = self.split(u)
        a = {"DP": dp}
        for name, values in (("Q", q), ("f", f), ("Re", re), ("v", v)):
            a.update({"%s[%d]" % (name, i + 1): values[i] for i in range(self.n)})
        return a

    def key(self, u):
        return "Q[1]"


SYSTEMS = {"fin": Fin, "chain": Chain, "pipes": Pipes}


def hybr(system):
    """scipy.optimize.root('hybr') from the same guesses, its Jacobian by differences."""
    sol = scipy.optimize.root(lambda u: system.residuals(u)[0], system.guess(), method="hybr")
    if not sol.success or not np.all(np.isfinite(sol.x)):
        raise RuntimeError(sol.message.replace("\n", " "))
    return sol.x, sol.nfev


# --------------------------------------------------------------------------

def best_time(solve, repeats):
    best, result = math.inf, None
    spent = 0.0
    for k in range(repeats):
        start = time.perf_counter()
        result = solve()
        span = time.perf_counter() - start
        best = min(best, span)
        spent += span
        if k >= 2 and spent > 20.0:  # slow methods: three runs are enough
            break
    return best, result


def read_zor_csv(path):
    values = {}
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split(",")
            if len(parts) >= 2:
                try:
                    values[parts[0]] = float(parts[1])
                except ValueError:
                    pass
    return values


def max_relative_difference(answers, zor):
    worst = 0.0
    shared = 0
    for name, value in answers.items():
        if name in zor:
            shared += 1
            scale = max(abs(value), abs(zor[name]), 1e-300)
            worst = max(worst, abs(value - zor[name]) / scale)
    return worst if shared == len(answers) else math.nan


def main(argv):
    if len(argv) == 3 and argv[0] == "--text" and argv[1] in TEXTS:
        sys.stdout.write(TEXTS[argv[1]](int(argv[2])))
        return 0
    if len(argv) < 2 or argv[0] not in SYSTEMS:
        sys.stderr.write(__doc__)
        return 2
    name, n = argv[0], int(argv[1])
    zor_csv, repeats, run_hybr = None, 7, True
    rest = argv[2:]
    while rest:
        if rest[0] == "--zor-csv" and len(rest) > 1:
            zor_csv, rest = rest[1], rest[2:]
        elif rest[0] == "--repeats" and len(rest) > 1:
            repeats, rest = int(rest[1]), rest[2:]
        elif rest[0] == "--no-hybr":
            run_hybr, rest = False, rest[1:]
        else:
            sys.stderr.write(__doc__)
            return 2
    zor = read_zor_csv(zor_csv) if zor_csv else None
    system = SYSTEMS[name](n)
    methods = []
    if name == "chain":
        methods.append(("forward substitution", system.forward))
    methods.append(("sparse Newton", system.newton))
    if name == "pipes":
        # The sum row and the DP column make COLAMD's ordering fill the factors
        # in; ordering on the pattern of A^T + A keeps them sparse.
        methods.append(("sparse Newton, AT+A order", lambda: system.newton("MMD_AT_PLUS_A")))
    if run_hybr and system.guess().size <= HYBR_MAX_UNKNOWNS:
        methods.append(("root hybr (dense)", lambda: hybr(system)))
    for label, solve in methods:
        try:
            seconds, (u, iterations) = best_time(solve, repeats)
        except (RuntimeError, np.linalg.LinAlgError, FloatingPointError) as e:
            print("%s\tfailed\t-\t-\t%s" % (label, e))
            continue
        answers = system.answers(u)
        diff = "%.1e" % max_relative_difference(answers, zor) if zor is not None else "-"
        keys = [system.key(u)] + (["DP"] if name == "pipes" else [])
        shown = " ".join("%s=%.10g" % (k, answers[k]) + (" (zor %.10g)" % zor[k] if zor and k in zor else "")
                         for k in keys)
        print("%s\t%.3f\t%d\t%s\t%s" % (label, seconds * 1e3, iterations, diff, shown))
        sys.stdout.flush()
    return 0


if __name__ == "__main__":
    with np.errstate(all="ignore"):
        sys.exit(main(sys.argv[1:]))
