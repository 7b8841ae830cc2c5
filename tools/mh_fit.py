#!/usr/bin/python3
"""Fits the Martin-Hou coefficient sets of the built-in refrigerants.

For each fluid the reference Helmholtz-energy equation of state (a coefficient
file in the JSON layout of the fluid library) gives the reference data:
saturation states by the equal-area rule, single-phase P-v-T points of the
vapour and the supercritical gas, the ideal-gas heat capacity. The Martin-Hou
forms are then fitted by linear least squares:

  * vapour pressure: form 1 (log10 P = V1 + V2/T + V3 log10 T + V4 T) for the
    fluid indexes 1..8, form 3 (ln P = V1/T + V2 + V3 T + V4 tau^1.5 + V5 T^2)
    for the others;
  * saturated-liquid density: D1 + D2 c + D3 c^2 + D4 tau + D5 c^4 + D6 tau^0.5
    + D7 tau^2, c = tau^(1/3);
  * equation of state: P - R T/(v - b) = sum_{i=2..5} (Ai + Bi T + Ci E)/(v-b)^i,
    E = exp(-k T/Tc), linear in the twelve A, B, C for fixed b and k; b and k
    are chosen by a small scan (no exponential term);
  * ideal-gas cv0 = c0 + c1 T + c2 T^2 + c3 T^3 + c4/T^2;
  * X and Y put h = 0 and s = 0 on the saturated liquid at -40 F (0.8 Tc for a
    fluid whose critical point lies below that).

Everything is in the English units of the correlations (R, psia, ft^3/lb,
lb/ft^3, Btu/lb, Btu/lb-R). The result is written as C++ constants to
src/properties/eos/martinhou_fitted.inc with the fit range and the worst
deviations from the reference equation in a comment above each set.

Usage: tools/mh_fit.py DATA_DIR [OUT]   (DATA_DIR holds <fluid>.json)
Needs python3-numpy (Debian package). A developer tool: not part of the build.
"""
import json
import math
import os
import sys

import numpy as np

RU = 8.314462618  # J/(mol K), only for the English gas constant below
J = 0.185053
LN10 = 2.302585093

# fluid index, name in the program, reference file
FLUIDS = [
    (2, "R12", "R12"),
    (3, "R13", "R13"),
    (4, "R14", "R14"),
    (5, "R22_MH", "R22"),
    (6, "R114", "R114"),
    (9, "R134a_MH", "R134a"),
    (10, "Ammonia_MH", "Ammonia"),
    (15, "Propane_MH", "n-Propane"),
    (20, "R141b", "R141b"),
    (21, "R407C", "R407C"),
    (22, "R410A", "R410A"),
    (23, "R404A", "R404A"),
    (24, "R507A", "R507A"),
    (27, "R1234yf_MH", "R1234yf"),
]


# ---------------------------------------------------------------------------
# Reference equation.

class Reference:
    def __init__(self, path):
        d = json.load(open(path))
        eos = d["EOS"][0]
        self.M = eos["molar_mass"]  # kg/mol
        self.R = eos["gas_constant"]  # J/(mol K)
        red = eos["STATES"]["reducing"]
        self.Tr = red["T"]
        self.rhor = red["rhomolar"]
        self.Pc = red["p"]
        self.Ttriple = eos.get("Ttriple", 0.0)
        self.pseudo = eos.get("pseudo_pure", False)
        self.terms = []
        for t in eos["alphar"]:
            typ = t["type"]
            n = np.array(t["n"], float)
            dd = np.array(t["d"], float)
            tt = np.array(t["t"], float)
            if typ == "ResidualHelmholtzPower":
                ll = np.array(t["l"], float)
                self.terms.append(("exp", n, dd, tt, ll, (ll > 0).astype(float)))
            elif typ == "ResidualHelmholtzExponential":
                self.terms.append(("exp", n, dd, tt, np.array(t["l"], float), np.array(t["g"], float)))
            elif typ == "ResidualHelmholtzGaussian":
                self.terms.append(("gauss", n, dd, tt, np.array(t["eta"], float),
                                   np.array(t["epsilon"], float), np.array(t["beta"], float),
                                   np.array(t["gamma"], float)))
            elif typ == "ResidualHelmholtzGaoB":
                self.terms.append(("gaob", n, dd, tt, np.array(t["eta"], float),
                                   np.array(t["epsilon"], float), np.array(t["beta"], float),
                                   np.array(t["gamma"], float), np.array(t["b"], float)))
            else:
                raise ValueError("term type not handled: " + typ)
        self.ideal = eos["alpha0"]
        self.anc = d["ANCILLARIES"]

    # alphar, delta*ar_d, delta^2*ar_dd, tau*ar_t
    def ar(self, tau, delta):
        a = ad = add = at = 0.0
        for term in self.terms:
            if term[0] == "exp":
                _, n, d, t, l, g = term
                dl = np.where(l > 0, delta ** l, 0.0)
                f = n * delta ** d * tau ** t * np.exp(-g * dl)
                k = d - g * l * dl
                a += f.sum()
                ad += (f * k).sum()
                add += (f * (k * (k - 1) - g * l * l * dl)).sum()
                at += (f * t).sum()
            elif term[0] == "gaob":
                # n delta^d tau^t exp(eta (delta - eps)^2 + 1/(beta (tau - gam)^2 + b))
                _, n, d, t, eta, eps, beta, gam, bb = term
                den = beta * (tau - gam) ** 2 + bb
                f = n * delta ** d * tau ** t * np.exp(eta * (delta - eps) ** 2 + 1 / den)
                k = d + 2 * eta * delta * (delta - eps)
                a += f.sum()
                ad += (f * k).sum()
                add += (f * (k * k - d + 2 * eta * delta * delta)).sum()
                at += (f * (t - tau * 2 * beta * (tau - gam) / den ** 2)).sum()
            else:
                _, n, d, t, eta, eps, beta, gam = term
                f = n * delta ** d * tau ** t * np.exp(-eta * (delta - eps) ** 2 - beta * (tau - gam) ** 2)
                k = d - 2 * eta * delta * (delta - eps)
                a += f.sum()
                ad += (f * k).sum()
                add += (f * (k * k - d - 2 * eta * delta * delta)).sum()
                at += (f * (t - 2 * beta * tau * (tau - gam))).sum()
        return a, ad, add, at

    def pressure(self, T, rho):  # Pa, rho mol/m^3
        _, ad, _, _ = self.ar(self.Tr / T, rho / self.rhor)
        return rho * self.R * T * (1 + ad)

    def dPdrho(self, T, rho):  # Pa m^3/mol
        _, ad, add, _ = self.ar(self.Tr / T, rho / self.rhor)
        return self.R * T * (1 + 2 * ad + add)

    # Density (mol/m^3) at T and P by Newton from a start density.
    def density(self, T, P, rho):
        for _ in range(100):
            d = (self.pressure(T, rho) - P) / self.dPdrho(T, rho)
            rho_n = rho - d
            if rho_n <= 0:
                rho_n = rho / 2
            if abs(rho_n - rho) < 1e-12 * rho:
                return rho_n
            rho = rho_n
        return rho

    # Bubble and dew states of a pseudo-pure blend from its ancillaries:
    # P bubble, P dew (Pa), liquid density at the bubble pressure, vapour
    # densities at the dew and at the bubble pressure (mol/m^3).
    def blend_saturation(self, T):
        Pb = self.anc_eval("pL", T)
        Pd = self.anc_eval("pV", T)
        rl = self.density(T, Pb, self.anc_eval("rhoL", T))
        rvd = self.density(T, Pd, Pd / (self.R * T))
        rvb = self.density(T, Pb, Pb / (self.R * T))
        return Pb, Pd, rl, rvd, rvb

    def cp0R(self, T):
        tau = self.Tr / T
        c = 0.0
        for t in self.ideal:
            typ = t["type"]
            if typ == "IdealGasHelmholtzLogTau":
                c += t["a"] + 1  # cv0/R = a, cp0/R = a + 1
            elif typ == "IdealGasHelmholtzCP0Constant":
                c += t["cp_over_R"]
            elif typ == "IdealGasHelmholtzCP0PolyT":
                for ci, ti in zip(t["c"], t["t"]):
                    c += ci * T ** ti
            elif typ == "IdealGasHelmholtzPower":
                for ni, ti in zip(t["n"], t["t"]):
                    c += -ni * ti * (ti - 1) * tau ** ti
            elif typ in ("IdealGasHelmholtzPlanckEinstein",):
                for ni, ti in zip(t["n"], t["t"]):
                    x = ti * tau
                    e = math.exp(-x)
                    c += ni * x * x * e / (1 - e) ** 2
            elif typ in ("IdealGasHelmholtzLead", "IdealGasHelmholtzEnthalpyEntropyOffset"):
                pass
            else:
                raise ValueError("ideal term not handled: " + typ)
        return c

    # Enthalpy (J/mol) up to a constant: ideal part integrated from 300 K.
    def h(self, T, rho):
        tau, delta = self.Tr / T, rho / self.rhor
        _, ad, _, at = self.ar(tau, delta)
        xs = np.linspace(300.0, T, 201)
        cp = np.array([self.cp0R(x) for x in xs])
        hid = self.R * np.trapz(cp, xs)
        return hid + self.R * T * (at + ad)

    def s(self, T, rho):
        tau, delta = self.Tr / T, rho / self.rhor
        a, ad, _, at = self.ar(tau, delta)
        xs = np.linspace(300.0, T, 201)
        cp = np.array([self.cp0R(x) / x for x in xs])
        sid = self.R * (np.trapz(cp, xs) - math.log(rho * self.R * T / 101325.0))
        return sid + self.R * (at - a)

    def anc_eval(self, key, T):
        a = self.anc[key]
        Tr = a["T_r"]
        th = 1 - T / Tr
        s = sum(n * th ** t for n, t in zip(a["n"], a["t"]))
        if a.get("using_tau_r"):
            s *= Tr / T
        if a["type"] in ("pL", "pV", "rhoV"):
            return a["reducing_value"] * math.exp(s)
        if a["type"] == "rhoLnoexp":
            return a["reducing_value"] * (1 + s)
        return a["reducing_value"] * math.exp(s)

    # Saturation at T by the equal-area rule: P (Pa), rhoL, rhoV (mol/m^3).
    def saturation(self, T):
        rl = self.anc_eval("rhoL", T)
        rv = self.anc_eval("rhoV", T)
        tau = self.Tr / T
        for _ in range(100):
            dl, dv = rl / self.rhor, rv / self.rhor
            al, adl, addl, _ = self.ar(tau, dl)
            av, adv, addv, _ = self.ar(tau, dv)
            # J1 = P/(rho_r R T) equality, J2 = Gibbs equality
            pl = dl * (1 + adl)
            pv = dv * (1 + adv)
            gl = al + adl + math.log(dl)
            gv = av + adv + math.log(dv)
            F1, F2 = pl - pv, gl - gv
            # derivatives in delta
            dpl = 1 + 2 * adl + addl
            dpv = 1 + 2 * adv + addv
            dgl = (2 * adl + addl + 1) / dl
            dgv = (2 * adv + addv + 1) / dv
            det = -dpl * dgv + dpv * dgl
            ddl = (-F1 * dgv + dpv * F2) / det
            ddv = (dpl * F2 - dgl * F1) / det
            dl2, dv2 = dl - ddl, dv - ddv
            if dv2 <= 0:
                dv2 = dv / 2
            rl, rv = dl2 * self.rhor, dv2 * self.rhor
            if abs(ddl) < 1e-12 * dl and abs(ddv) < 1e-12 * dv:
                break
        return self.pressure(T, rl), rl, rv


# ---------------------------------------------------------------------------
# Martin-Hou forms (English units), mirroring the program's functions.

class MH:
    def __init__(self, q, index):
        self.q = q
        self.index = index

    def E(self, T):
        return math.exp(-self.q[31] * T / self.q[42])

    def P(self, T, v):
        q = self.q
        w = max(min(v - q[15], 1e12), 1e-5)
        E = self.E(T)
        p = q[14] * T / w
        for i in range(2, 6):
            j = 16 + 3 * (i - 2)
            p += (q[j] + q[j + 1] * T + q[j + 2] * E) / w ** i
        return p

    def dPdv(self, T, v):
        q = self.q
        w = max(min(v - q[15], 1e12), 1e-5)
        E = self.E(T)
        d = -q[14] * T / w ** 2
        for i in range(2, 6):
            j = 16 + 3 * (i - 2)
            d -= i * (q[j] + q[j + 1] * T + q[j + 2] * E) / w ** (i + 1)
        return d

    def psat(self, T):
        q = self.q
        V = q[8:14]
        if self.index <= 8:
            y = V[0] + V[1] / T + V[2] * math.log10(T) + V[3] * T
            return math.exp(LN10 * y)
        tau = max(1 - T / q[42], 0.0)
        return math.exp(V[0] / T + V[1] + V[2] * T + V[3] * tau ** 1.5 + V[4] * T * T)

    def pdew(self, T):
        q = self.q
        tau = max(1 - T / q[42], 0.0)
        return math.exp(q[48] / T + q[49] + q[50] * T + q[51] * tau ** 1.5 + q[52] * T * T)

    def hblend(self, T):
        q = self.q
        y = max(1 - T / q[42], 0.0) ** (1 / 3) - q[56]
        return max(q[57] + q[58] * y + q[59] * y * y + q[60] * y ** 3 + q[61] * y ** 4, 0.0)

    def dlnp(self, T):
        q = self.q
        V = q[8:14]
        if self.index <= 8:
            return -LN10 * V[1] / T ** 2 + V[2] / T + LN10 * V[3]
        tau = max(1 - T / q[42], 1e-6)
        return -V[0] / T ** 2 + V[2] - 1.5 * V[3] * math.sqrt(tau) / q[42] + 2 * V[4] * T

    def rhol(self, T):
        q = self.q
        tau = max(1 - T / q[42], 1e-6)
        c = tau ** (1 / 3)
        return q[1] + q[2] * c + q[3] * c * c + q[4] * tau + q[5] * c ** 4 + q[6] * math.sqrt(tau) + q[7] * tau * tau

    def volume(self, T, P):
        q = self.q
        R = q[14]
        Zc = q[41] * q[43] / (R * q[42])
        v = R * T / P
        for _ in range(200):
            r = self.P(T, v) - P
            d = self.dPdv(T, v)
            vn = v - r / d
            if vn < 0.9 * Zc * R * T / P:
                vn = 0.9 * Zc * R * T / P
            if abs(vn - v) < 1e-12 * v:
                return vn
            v = vn
        return v

    def h(self, P, v, T):
        q = self.q
        w = max(min(v - q[15], 1e12), 1e-5)
        E = self.E(T)
        h = q[34] * T + q[35] * T * T / 2 + q[36] * T ** 3 / 3 + q[37] * T ** 4 / 4 - q[38] / T
        h += J * P * v
        sa = sc = 0.0
        for i in range(2, 6):
            j = 16 + 3 * (i - 2)
            sa += q[j] / ((i - 1) * w ** (i - 1))
            sc += q[j + 2] / ((i - 1) * w ** (i - 1))
        return h + J * sa + J * (1 + q[31] * T / q[42]) * E * sc + q[39]

    def s(self, T, v):
        q = self.q
        w = max(min(v - q[15], 1e12), 1e-5)
        E = self.E(T)
        s = q[34] * math.log(T) + q[35] * T + q[36] * T * T / 2 + q[37] * T ** 3 / 3 - q[38] / (2 * T * T)
        s += J * q[14] * math.log(w)
        sb = sc = 0.0
        for i in range(2, 6):
            j = 16 + 3 * (i - 2)
            sb += q[j + 1] / ((i - 1) * w ** (i - 1))
            sc += q[j + 2] / ((i - 1) * w ** (i - 1))
        return s - J * sb + J * (q[31] / q[42]) * E * sc + q[40]

    def hfg(self, T, vg, vf, P):
        return J * T * (vg - vf) * P * self.dlnp(T)


# ---------------------------------------------------------------------------

def fit_fluid(index, name, ref, blend=False):
    M = ref.M * 1000.0  # g/mol = lb/lbmol
    KtoR = 1.8
    Pa_to_psia = 1.0 / 6894.757293168
    rho_to_lbft3 = ref.M / 16.01846337  # mol/m^3 -> lb/ft^3
    Jmol_to_Btulb = 1.0 / (ref.M * 1000.0) / 2.326  # J/mol -> kJ/kg -> Btu/lb
    Tc = ref.Tr * KtoR
    Pc = ref.Pc * Pa_to_psia
    vc = 1.0 / (ref.rhor * rho_to_lbft3)
    Rg = 10.731577089 / M  # psia ft^3/(lb R)
    Ttr = ref.Ttriple * KtoR if ref.Ttriple > 0 else -999.0

    # Saturation data from near the triple point (or 0.5 Tc) to 0.99 Tc.
    Tlo_K = max(ref.Ttriple + 1.0, 0.5 * ref.Tr, ref.anc["rhoV"].get("Tmin", 0), ref.anc["rhoL"].get("Tmin", 0))
    TsK = np.linspace(Tlo_K, (0.95 if blend else 0.99) * ref.Tr, 60)
    if blend:
        bsat = [ref.blend_saturation(T) for T in TsK]
        # (bubble P, liquid, dew vapour) in the shape of the pure-fluid data
        sat = [(b[0], b[2], b[3]) for b in bsat]
        Pd = np.array([b[1] for b in bsat]) * Pa_to_psia
    else:
        sat = [ref.saturation(T) for T in TsK]
    Ts = TsK * KtoR
    Ps = np.array([s[0] for s in sat]) * Pa_to_psia
    rl = np.array([s[1] for s in sat]) * rho_to_lbft3
    rv = np.array([s[2] for s in sat]) * rho_to_lbft3

    q = [0.0] * 66
    q[14], q[41], q[42], q[43], q[44] = Rg, Pc, Tc, vc, Ttr
    if index in (7, 8, 21, 22, 23, 24, 25, 26, 28):
        q[44] = -999.0  # the blends carry no triple point

    # Vapour pressure.
    tau = 1 - Ts / Tc
    if index <= 8:
        A = np.c_[np.ones_like(Ts), 1 / Ts, np.log10(Ts), Ts]
        c, *_ = np.linalg.lstsq(A, np.log10(Ps), rcond=None)
        q[8:12] = list(c)
        q[12] = q[13] = 0.0
    else:
        A = np.c_[1 / Ts, np.ones_like(Ts), Ts, tau ** 1.5, Ts ** 2]
        c, *_ = np.linalg.lstsq(A, np.log(Ps), rcond=None)
        q[8:13] = list(c)
        q[13] = 0.0

    if blend:
        A = np.c_[1 / Ts, np.ones_like(Ts), Ts, tau ** 1.5, Ts ** 2]
        c, *_ = np.linalg.lstsq(A, np.log(Pd), rcond=None)
        q[48:53] = list(c)
        q[0], q[44], q[45], q[53], q[55], q[56] = 400.0, -999.0, 7.0, 0.0, 1.0, 0.0
        # Enthalpy of vaporization as the program forms it: the vapour at the
        # bubble pressure less the bubble liquid, a quartic in (1 - T/Tc)^(1/3).
        Hb = np.array([(ref.h(T, b[4]) - ref.h(T, b[2])) * Jmol_to_Btulb for T, b in zip(TsK, bsat)])
        yy = (1 - Ts / Tc) ** (1 / 3)
        A = np.c_[np.ones_like(yy), yy, yy ** 2, yy ** 3, yy ** 4]
        c, *_ = np.linalg.lstsq(A, Hb, rcond=None)
        q[57:62] = list(c)

    # Saturated-liquid density.
    t6 = np.maximum(tau, 1e-6)
    cc = t6 ** (1 / 3)
    A = np.c_[np.ones_like(Ts), cc, cc ** 2, t6, cc ** 4, np.sqrt(t6), t6 ** 2]
    c, *_ = np.linalg.lstsq(A, rl, rcond=None)
    q[1:8] = list(c)

    # Ideal-gas cv0.
    Tg = np.linspace(Tlo_K, 2.0 * ref.Tr, 80)
    cv0 = np.array([(ref.cp0R(T) - 1.0) * ref.R for T in Tg]) * Jmol_to_Btulb / KtoR
    TgR = Tg * KtoR
    A = np.c_[np.ones_like(TgR), TgR, TgR ** 2, TgR ** 3, 1 / TgR ** 2]
    c, *_ = np.linalg.lstsq(A, cv0, rcond=None)
    q[34:39] = list(c)

    # P-v-T points: saturated vapour up to 0.95 Tc and the vapour / gas
    # region at densities up to the saturated vapour's (or 0.6 rhoc above Tc).
    # Denser gas points (beyond 0.6 rhoc, lightly weighted) only keep the
    # isotherms free of spurious loops; they are outside the fitted range.
    pts = []
    wts = []
    for T, rvs in zip(TsK, np.array([s[2] for s in sat])):
        if T <= 0.95 * ref.Tr:
            for f in (1.0, 0.7, 0.4, 0.15, 0.03):
                pts.append((T, f * rvs))
                wts.append(1.0)
    for T in np.linspace(1.05 * ref.Tr, 1.8 * ref.Tr, 12):
        for f in np.linspace(0.01, 1.2, 18):
            pts.append((T, f * ref.rhor))
            wts.append(1.0 if f <= 0.6 else 0.1)
    wts = np.array(wts)
    TK = np.array([p[0] for p in pts])
    rho = np.array([p[1] for p in pts])
    P = np.array([ref.pressure(T, r) for T, r in pts]) * Pa_to_psia
    T = TK * KtoR
    v = 1.0 / (rho * rho_to_lbft3)
    # dP/dv in psia per ft^3/lb: dP/drho times drho/dv = -rho/v (rho molar).
    dPdv = np.array([ref.dPdrho(Tk, r) for Tk, r in pts]) * Pa_to_psia * (-rho / v)
    best = None
    for k in (4.5, 5.475):
        for bf in (0.0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35):
            b = bf * vc
            w = v - b
            E = np.exp(-k * T / Tc)
            cols = []
            for i in range(2, 6):
                cols += [1 / w ** i, T / w ** i, E / w ** i]
            A = np.array(cols).T / P[:, None]
            y = (P - Rg * T / w) / P
            # The slope dP/dv at the same points, so that no spurious loop
            # appears in the isotherms: rows scaled by v/P.
            dcols = []
            for i in range(2, 6):
                dcols += [-i / w ** (i + 1), -i * T / w ** (i + 1), -i * E / w ** (i + 1)]
            D = np.array(dcols).T * (v / P)[:, None]
            dy = (dPdv - (-Rg * T / w ** 2)) * v / P
            W = wts[:, None]
            c, *_ = np.linalg.lstsq(np.vstack([W * A, 0.3 * W * D]),
                                    np.concatenate([wts * y, 0.3 * wts * dy]), rcond=None)
            err = np.max(np.abs(A @ c - y)[wts >= 1])
            if best is None or err < best[0]:
                best = (err, k, b, c)
    _, k, b, c = best
    q[15], q[31] = b, k
    q[16:28] = list(c)
    q[28] = q[29] = q[30] = q[32] = q[33] = 0.0

    mh = MH(q, index)
    # Reference state: h = s = 0 for the saturated liquid at Tref.
    Tref = min(419.67, 0.8 * Tc)
    P0 = mh.psat(Tref)
    vg0 = mh.volume(Tref, P0)
    vf0 = 1 / mh.rhol(Tref)
    H0 = mh.hfg(Tref, vg0, vf0, P0) if not blend else mh.hblend(Tref)
    q[39] = -(mh.h(P0, vg0, Tref) - H0)
    q[40] = -(mh.s(Tref, vg0) - H0 / Tref)

    # Deviations over the fitted range.
    dev = {"P": 0.0, "rhoL": 0.0, "vg": 0.0, "v": 0.0, "hfg": 0.0, "dh": 0.0}
    for Tk, (ps, rlm, rvm) in zip(TsK, sat):
        TR = Tk * KtoR
        Pm = mh.psat(TR)
        dev["P"] = max(dev["P"], abs(Pm / (ps * Pa_to_psia) - 1))
        dev["rhoL"] = max(dev["rhoL"], abs(mh.rhol(TR) / (rlm * rho_to_lbft3) - 1))
        if blend:
            Pdm = mh.pdew(TR)
            dev["Pdew"] = max(dev.get("Pdew", 0.0), abs(Pdm / (ref.anc_eval("pV", Tk) * Pa_to_psia) - 1))
            vg = mh.volume(TR, Pdm)
            dev["vg"] = max(dev["vg"], abs(vg * rvm * rho_to_lbft3 - 1))
            hfg_ref = (ref.h(Tk, rvm) - ref.h(Tk, rlm)) * Jmol_to_Btulb
            hfg = mh.h(Pdm, vg, TR) - (mh.h(Pm, mh.volume(TR, Pm), TR) - mh.hblend(TR))
            dev["hfg"] = max(dev["hfg"], abs(hfg - hfg_ref) * 2.326)
        elif Tk <= 0.95 * ref.Tr:
            vg = mh.volume(TR, Pm)
            dev["vg"] = max(dev["vg"], abs(vg * rvm * rho_to_lbft3 - 1))
            hfg_ref = (ref.h(Tk, rvm) - ref.h(Tk, rlm)) * Jmol_to_Btulb
            hfg = mh.hfg(TR, vg, 1 / mh.rhol(TR), Pm)
            dev["hfg"] = max(dev["hfg"], abs(hfg - hfg_ref) * 2.326)
    # Enthalpy differences in the vapour: from the saturated vapour at 0.7 Tc
    # along isotherms and isobars of the P-v-T points.
    Ta = 0.7 * ref.Tr
    if blend:
        _, _, _, rva, _ = ref.blend_saturation(Ta)
        Pa_ = mh.pdew(Ta * KtoR)
    else:
        _, _, rva = ref.saturation(Ta)
        Pa_ = mh.psat(Ta * KtoR)
    ha_ref = ref.h(Ta, rva) * Jmol_to_Btulb
    ha = mh.h(Pa_, mh.volume(Ta * KtoR, Pa_), Ta * KtoR)
    for Tk, r, Pp, wt in zip(TK, rho, P, wts):
        if wt < 1:
            continue
        TR = Tk * KtoR
        vm = mh.volume(TR, Pp)
        dev["v"] = max(dev["v"], abs(vm * r * rho_to_lbft3 - 1))
        dh = mh.h(Pp, vm, TR) - ha
        dh_ref = ref.h(Tk, r) * Jmol_to_Btulb - ha_ref
        dev["dh"] = max(dev["dh"], abs(dh - dh_ref) * 2.326)
    rng = (Tlo_K, TsK[-1], 1.8 * ref.Tr)
    return q, dev, rng, best[0]


def fmt(x):
    return repr(float(x))


def main():
    data = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        os.path.dirname(__file__), "..", "src", "properties", "eos", "martinhou_fitted.inc")
    blocks = []
    for index, name, fname in FLUIDS:
        ref = Reference(os.path.join(data, fname + ".json"))
        blend = index in (21, 22, 23)
        q, dev, rng, _ = fit_fluid(index, name, ref, blend)
        head = (f"    // {name} (fluid index {index}), fitted to the reference equation of state of {fname}.\n"
                f"    // Fit range: saturation {rng[0]:.2f} K to {rng[1]:.2f} K, vapour to 0.95 Tc, gas "
                f"from 1.05 Tc to {rng[2]:.1f} K up to 0.6 times the critical density.\n"
                f"    // Worst deviations: Psat {100*dev['P']:.3f} %"
                + (f" (bubble), dew pressure {100*dev['Pdew']:.3f} %" if blend else "")
                + f", saturated-liquid density {100*dev['rhoL']:.3f} %,\n"
                f"    // saturated-vapour volume {100*dev['vg']:.3f} % (to 0.95 Tc), vapour volume at (T, P) {100*dev['v']:.3f} %,\n"
                f"    // hfg {dev['hfg']:.3f} kJ/kg, vapour enthalpy differences {dev['dh']:.3f} kJ/kg.\n"
                + ("    // Viscosity and conductivity come from the blend class's own correlations.\n"
                   if index in (21, 22, 23, 24) else
                   "    // No transport data: viscosity and conductivity report them as not available.\n"))
        qq = ", ".join(fmt(x) for x in q)
        nod = ", ".join(["0", "-1", "-1"] + ["0"] * 4 + ["-1", "-1"] + ["0"] * 4)
        blocks.append(head + f"    {{{index},\n     {{{qq}}},\n     {{{nod}}},\n     {{{nod}}}}},\n")
        print(name, {k: round(v, 5) for k, v in dev.items()}, file=sys.stderr)
    with open(out, "w") as f:
        f.write("// Generated by tools/mh_fit.py from the reference equations of state; do not edit by hand.\n")
        f.write("// QQ in the index map of the coefficient record; transport entries 1 and 7 negative = no data.\n")
        f.write("constexpr BuiltinSet kFittedSets[] = {\n")
        for b in blocks:
            f.write(b)
        f.write("};\n")


if __name__ == "__main__":
    main()
