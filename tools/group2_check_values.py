#!/usr/bin/env python3
"""Check values for the group-2 fluid tests, computed from the published
reference equations of state (one JSON file per fluid, Helmholtz form).

Usage: group2_check_values.py COEFFICIENT_DIR FLUID [T rho_molar ...]

Prints the critical-point pressure of the equation, its normal boiling point
(equal Gibbs energies at 101.325 kPa) and, for each (T K, rho mol/dm^3) pair
given, p (kPa), cp (kJ/(kg K)) and w (m/s).
"""
import json
import math
import os
import sys


class Eos:
    def __init__(self, path):
        path, _, k = path.partition("#")
        if not path.endswith(".json"):
            path += ".json"
        e = json.load(open(path))["EOS"][int(k or 0)]
        self.R = e["gas_constant"]
        self.M = e["molar_mass"]
        red = e["STATES"]["reducing"]
        self.Tc = red["T"]
        self.rhoc = red["rhomolar"]
        self.ar = e["alphar"]
        self.a0 = e["alpha0"]

    # residual part: value and derivatives d, dd, t, tt, dt (times powers)
    def res(self, tau, delta):
        A = Ad = Add = At = Att = Adt = 0.0

        def add(f, fd, fdd, ft, ftt, fdt):
            nonlocal A, Ad, Add, At, Att, Adt
            A += f; Ad += fd; Add += fdd; At += ft; Att += ftt; Adt += fdt

        for blk in self.ar:
            ty = blk["type"]
            if ty in ("ResidualHelmholtzPower", "ResidualHelmholtzExponential"):
                gl = blk.get("g")
                for i, n in enumerate(blk["n"]):
                    d, t, l = blk["d"][i], blk["t"][i], blk["l"][i]
                    g = gl[i] if gl else 1.0
                    e = g * delta ** l if l else 0.0
                    f = n * delta ** d * tau ** t * math.exp(-e)
                    k = d - l * e
                    add(f, f * k / delta, f * (k * (k - 1) - l * l * e) / delta ** 2,
                        f * t / tau, f * t * (t - 1) / tau ** 2, f * t * k / (delta * tau))
            elif ty == "ResidualHelmholtzGaussian":
                for i, n in enumerate(blk["n"]):
                    d, t = blk["d"][i], blk["t"][i]
                    eta, eps, beta, gam = (blk["eta"][i], blk["epsilon"][i], blk["beta"][i],
                                           blk["gamma"][i])
                    f = n * delta ** d * tau ** t * math.exp(-eta * (delta - eps) ** 2 -
                                                             beta * (tau - gam) ** 2)
                    fd = d / delta - 2 * eta * (delta - eps)
                    ft = t / tau - 2 * beta * (tau - gam)
                    add(f, f * fd, f * (fd * fd - d / delta ** 2 - 2 * eta), f * ft,
                        f * (ft * ft - t / tau ** 2 - 2 * beta), f * fd * ft)
            elif ty == "ResidualHelmholtzDoubleExponential":
                for i, n in enumerate(blk["n"]):
                    d, t = blk["d"][i], blk["t"][i]
                    gd, ld, gt, lt = blk["gd"][i], blk["ld"][i], blk["gt"][i], blk["lt"][i]
                    ed, et = gd * delta ** ld, gt * tau ** lt
                    f = n * delta ** d * tau ** t * math.exp(-ed - et)
                    kd, kt = d - ld * ed, t - lt * et
                    add(f, f * kd / delta, f * (kd * (kd - 1) - ld * ld * ed) / delta ** 2,
                        f * kt / tau, f * (kt * (kt - 1) - lt * lt * et) / tau ** 2,
                        f * kd * kt / (delta * tau))
            else:
                raise ValueError(ty)
        return A, Ad, Add, At, Att, Adt

    def cp0R(self, T):
        tau = self.Tc / T
        c = 0.0
        for blk in self.a0:
            ty = blk["type"]
            if ty == "IdealGasHelmholtzLogTau":
                c += blk["a"]
            elif ty in ("IdealGasHelmholtzPlanckEinstein", "IdealGasHelmholtzPlanckEinsteinFunctionT"):
                ts = blk["t"] if "t" in blk else [v / self.Tc for v in blk["v"]]
                for n, t in zip(blk["n"], ts):
                    x = t * tau
                    c += n * x * x * math.exp(-x) / (1 - math.exp(-x)) ** 2
            elif ty == "IdealGasHelmholtzPower":
                for n, t in zip(blk["n"], blk["t"]):
                    c -= n * t * (t - 1) * tau ** t
            elif ty == "IdealGasHelmholtzCP0Constant":
                c += blk["cp_over_R"]
            elif ty == "IdealGasHelmholtzCP0PolyT":
                for n, t in zip(blk["c"], blk["t"]):
                    c += n * T ** t
            elif ty == "IdealGasHelmholtzCP0AlyLee":
                A, B, C, D, E = blk["c"]
                c += A
                if C:
                    c += B * (C / T / math.sinh(C / T)) ** 2
                if E:
                    c += D * (E / T / math.cosh(E / T)) ** 2
            elif ty in ("IdealGasHelmholtzLead", "IdealGasHelmholtzEnthalpyEntropyOffset"):
                pass
            else:
                raise ValueError(ty)
        # cp0/R = 1 + (cv0/R): the LogTau coefficient is (cp0/R - 1) for a constant cp
        return c + 1.0

    def props(self, T, rho):  # rho mol/m^3
        tau, delta = self.Tc / T, rho / self.rhoc
        A, Ad, Add, At, Att, Adt = self.res(tau, delta)
        p = rho * self.R * T * (1 + delta * Ad)
        cv0 = self.cp0R(T) - 1
        cv = -tau * tau * Att + cv0
        num = (1 + delta * Ad - delta * tau * Adt) ** 2
        cp = cv + num / (1 + 2 * delta * Ad + delta * delta * Add)
        w2 = self.R * T / self.M * (1 + 2 * delta * Ad + delta * delta * Add - num / (-cv))
        return p, cp * self.R / self.M / 1000, math.sqrt(w2) if w2 > 0 else float("nan")

    def p(self, T, rho):
        return self.props(T, rho)[0]

    def g_res(self, T, rho):
        tau, delta = self.Tc / T, rho / self.rhoc
        A, Ad = self.res(tau, delta)[:2]
        return A + delta * Ad + math.log(rho)  # g/RT up to a function of T

    def rho_at(self, T, p, guess):
        r = guess
        for _ in range(200):
            f = self.p(T, r) - p
            h = r * 1e-6
            df = (self.p(T, r + h) - self.p(T, r - h)) / (2 * h)
            if df <= 0:
                break
            step = f / df
            r2 = r - step
            if r2 <= 0:
                r2 = r / 2
            r = r2
            if abs(step) < 1e-12 * r:
                break
        return r

    def sat_T(self, p, T):
        # secant on T so that the liquid and vapour roots have equal Gibbs energy
        def gap(T):
            rl = self.rho_at(T, p, self.rhoc * 3.0)
            rv = self.rho_at(T, p, p / (self.R * T))
            return self.g_res(T, rl) - self.g_res(T, rv)
        T1, T2 = T, T * 1.001
        f1, f2 = gap(T1), gap(T2)
        for _ in range(60):
            T3 = T2 - f2 * (T2 - T1) / (f2 - f1)
            T1, f1, T2 = T2, f2, T3
            f2 = gap(T2)
            if abs(T2 - T1) < 1e-9:
                break
        return T2


def main():
    folder, name = sys.argv[1], sys.argv[2]
    e = Eos(os.path.join(folder, name + ".json"))
    print("%s: M=%.6f R=%.7f Tc=%.4f rhoc=%.4f mol/dm3" % (name, e.M * 1000, e.R, e.Tc,
                                                        e.rhoc / 1000))
    print("  p(Tc, rhoc) = %.4f kPa" % (e.p(e.Tc, e.rhoc) / 1000))
    try:
        print("  NBP = %.4f K" % e.sat_T(101325.0, 0.7 * e.Tc))
    except Exception as ex:  # noqa
        print("  NBP failed", ex)
    args = [float(x) for x in sys.argv[3:]]
    for T, r in zip(args[::2], args[1::2]):
        p, cp, w = e.props(T, r * 1000)
        print("  T=%g rho=%g mol/dm3 (%.6g kg/m3): p=%.8g kPa cp=%.8g w=%.8g" %
              (T, r, r * e.M * 1000, p / 1000, cp, w))




# Substance number, reference file, and whether the class uses that very
# equation (tight tolerances) or another one of the same fluid (loose).
GROUP2 = [
    (140, "1-Butene", True), (141, "IsoButene", True), (146, "cis-2-Butene", True),
    (147, "trans-2-Butene", True), (35, "n-Pentane#1", True), (84, "n-Heptane", True),
    (81, "n-Octane#1", True), (137, "Neopentane", True), (138, "Isohexane", True),
    (139, "CarbonylSulfide", True), (100, "n-Nonane", True), (102, "n-Decane", True),
    (107, "Acetone", True), (128, "NitrousOxide", True), (110, "SulfurDioxide#1", True),
    (150, "R236FA", True), (61, "Propylene", False), (62, "RC318", True),
    (64, "Methanol", True), (65, "Hydrogen", True), (104, "ParaHydrogen", True),
    (79, "Deuterium", False), (49, "R23", False), (17, "R123", False),
    (67, "CarbonMonoxide", False), (68, "n-Hexane", False), (78, "CycloHexane", False),
    (101, "R142b", True), (97, "R218", True), (98, "R245fa#1", True), (99, "R41", True),
    (82, "R143a", True), (85, "R116", False), (80, "Ethanol", False),
    (83, "SulfurHexafluoride", False), (88, "HydrogenSulfide", False), (86, "R124", True),
    (89, "n-Dodecane", True),
]


# Fluids whose normal boiling point lies below the triple point: a
# saturation state at this temperature instead.
SAT_T = {"SulfurHexafluoride": 230.0}


def sat_p(e, T):
    """Saturation pressure (Pa) of the equation at T, equal Gibbs energies."""
    p = 101325.0 * 2
    for _ in range(100):
        rl = e.rho_at(T, p, e.rhoc * 3.0)
        rv = e.rho_at(T, p, p / (e.R * T))
        dg = (e.g_res(T, rl) - e.g_res(T, rv)) * e.R * T  # J/mol
        dp = dg / (1 / rv - 1 / rl)
        p += dp
        if abs(dp) < 1e-10 * p:
            break
    return p


def table(folder):
    """C++ rows {no, Tsat, Psat kPa, {T, rho kg/m^3, p kPa, cp, w} x 3, same equation}."""
    for no, name, same in GROUP2:
        e = Eos(os.path.join(folder, name))
        if name in SAT_T:
            nbp = SAT_T[name]
            psat = sat_p(e, nbp) / 1000
        else:
            nbp = e.sat_T(101325.0, 0.7 * e.Tc)
            psat = 101.325
        rows = []
        Tl = 0.7 * e.Tc
        rl = e.rho_at(Tl, 10e6, e.rhoc * 3.0)
        for T, r in ((Tl, rl), (1.1 * e.Tc, 0.1 * e.rhoc), (1.3 * e.Tc, 1.5 * e.rhoc)):
            p, cp, w = e.props(T, r)
            rows.append("{%.6g, %.8g, %.8g, %.8g, %.8g}" % (T, r * e.M, p / 1000, cp, w))
        print("    {%d, %.5f, %.6g, {%s}, %s},  // %s" % (no, nbp, psat, ", ".join(rows),
                                                         "kSame" if same else "kOther", name))


if __name__ == "__main__" and len(sys.argv) == 3 and sys.argv[2] == "--table":
    table(sys.argv[1])


if __name__ == "__main__" and not (len(sys.argv) == 3 and sys.argv[2] == "--table"):
    main()
