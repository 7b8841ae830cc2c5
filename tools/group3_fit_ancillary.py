#!/usr/bin/env python3
"""Refits the vapour-pressure ancillary of a siloxane,
    ln(P/Pc) = (Tc/T) (N1 theta^0.2 + N2 theta + N3 theta^1.5 + N4 theta^2.5
                       + N5 theta^5 + N6 theta^8),  theta = 1 - T/Tc,
to the saturation curve (equal pressure and Gibbs energy of the phases) of
its reference equation in the fluid-coefficient collection.

Usage: group3_fit_ancillary.py FILE.json[#k] Tc Pc Tlow N1 .. N6
(N1..N6: the published coefficients, used as first estimates of the
saturation pressure). Plain python3.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from group2_check_values import Eos  # noqa: E402

EXPONENTS = (0.2, 1, 1.5, 2.5, 5, 8)


def anc(N, Tc, Pc, T):
    th = 1 - T / Tc
    return Pc * math.exp(sum(n * th ** x for n, x in zip(N, EXPONENTS)) * Tc / T)


def sat_p(e, T, p):
    """Newton on p from an estimate p (Pa): p += (g_l - g_v)/(1/rho_v - 1/rho_l)."""
    rl_guess = 3.5 * e.rhoc
    for _ in range(100):
        rv = e.rho_at(T, p, p / (e.R * T))
        rl = e.rho_at(T, p, rl_guess)
        if rl < 1.15 * e.rhoc:
            rl_guess *= 1.1
            continue
        dg = (e.g_res(T, rl) - e.g_res(T, rv)) * e.R * T
        pn = p + dg / (1 / rv - 1 / rl)
        pn = min(max(pn, 0.2 * p), 5 * p)
        if abs(pn - p) < 1e-12 * p:
            return pn
        p = pn
    raise RuntimeError("no saturation at %g K" % T)


def lstsq(rows, y):
    """Least squares by modified Gram-Schmidt QR (columns scaled first)."""
    m, n = len(rows), len(rows[0])
    cols = [[rows[i][j] for i in range(m)] for j in range(n)]
    scale = [math.sqrt(sum(v * v for v in c)) for c in cols]
    Q = [[v / s for v in c] for c, s in zip(cols, scale)]
    R = [[0.0] * n for _ in range(n)]
    for j in range(n):
        for k in range(j):
            R[k][j] = sum(a * b for a, b in zip(Q[k], Q[j]))
            Q[j] = [a - R[k][j] * b for a, b in zip(Q[j], Q[k])]
        R[j][j] = math.sqrt(sum(v * v for v in Q[j]))
        Q[j] = [v / R[j][j] for v in Q[j]]
    qy = [sum(a * b for a, b in zip(Q[j], y)) for j in range(n)]
    x = [0.0] * n
    for j in reversed(range(n)):
        x[j] = (qy[j] - sum(R[j][k] * x[k] for k in range(j + 1, n))) / R[j][j]
    return [x[j] / scale[j] for j in range(n)]


def main():
    path, Tc, Pc, Tlow = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
    N0 = [float(v) for v in sys.argv[5:11]]
    e = Eos(path)
    pts = []
    n = 60
    ratio = 1.0  # equation over ancillary at the previous point
    for i in range(n + 1):
        T = Tlow + (0.95 * Tc - Tlow) * i / n
        p = sat_p(e, T, ratio * anc(N0, Tc, Pc, T) * 1000) / 1000
        ratio = p / anc(N0, Tc, Pc, T)
        pts.append((T, p))
    rows = [[(1 - T / Tc) ** x for x in EXPONENTS] for T, _ in pts]
    y = [T / Tc * math.log(p / Pc) for T, p in pts]
    N = lstsq(rows, y)
    print("N = {%s}" % ", ".join("%.10g" % v for v in N))
    for lab, C in (("published", N0), ("refitted", N)):
        worst = max(abs(anc(C, Tc, Pc, T) / p - 1) for T, p in pts)
        print("%s: largest relative deviation %.2e over %.1f..%.1f K" %
              (lab, worst, pts[0][0], pts[-1][0]))


if __name__ == "__main__":
    main()
