#!/usr/bin/env python3
"""Fits the form-0 viscosity and conductivity polynomials of the built-in
ideal gases whose records carry no published fit, and writes them between the
//FITS-BEGIN and //FITS-END lines of
src/properties/framework/idealgas_transport.cpp.

Usage: fit_idealgas_transport.py FLUID_JSON_DIR [SOURCE_FILE]

Reference values (dilute gas):
  - viscosity and conductivity correlations of the fluid files (CoolProp-style
    JSON: collision_integral, powers_of_T, powers_of_Tr; eta0_and_poly,
    ratio_of_polynomials);
  - water: IAPWS 2008 (viscosity) and IAPWS 2011 (conductivity) dilute terms;
  - CO2: Laesecke and Muzny 2017 (viscosity), Huber et al. 2016 (conductivity);
  - otherwise Chapman-Enskog viscosity with the Neufeld collision integral and
    the gas's Lennard-Jones parameters, and for conductivity the mean of the
    Eucken and modified Eucken factors (15/4 R mu/M for monatomic gases) with
    the gas's own ideal-gas cp.
Each fit is the least-squares polynomial in T (relative deviations) of the
lowest degree (at most 5 for viscosity, 6 for conductivity) whose worst
deviation on 200 points over the record's range is below 0.3 %.
"""
import json
import math
import os
import re
import sys

R = 8.31446

# gas type: name, fluid file, (VTL, VTH), (CTL, CTH), LJ (eps/k K, sigma Angstrom), M
GASES = {
    203: ('C2H6', 'Ethane', (200, 1000), (200, 1000), (215.7, 4.443), 30.07),
    204: ('C3H8', 'n-Propane', (270, 600), (200, 600), (237.1, 5.118), 44.097),
    205: ('C4H10', 'n-Butane', (270, 520), (270, 520), (531.4, 4.687), 58.124),
    206: ('N2', 'Nitrogen', (80, 2500), (80, 1400), (98.94, 3.656), 28.013),
    208: ('CO2', 'CarbonDioxide', (150, 2000), (200, 1400), (195.2, 3.941), 44.01),
    209: ('CO', None, (73.15, 1273.15), (80, 2200), (91.7, 3.69), 28.01),
    211: ('H2O', 'Water', (245, 3500), (245, 3500), (809.1, 2.641), 18.016),
    212: ('NO2', None, (300, 1000), (300, 1670), (323, 3.636), 46.006),
    213: ('SO2', None, (200, 1250), (250, 900), (335.4, 4.112), 64.063),
    215: ('C2H4', None, (169, 475), (169, 475), (224.7, 4.163), 28.043),
    216: ('C2H2', None, (250, 500), (250, 600), (231.8, 4.033), 26.038),
    217: ('C8H18', 'n-Octane', (250, 550), (400, 650), (452.1, 6.362), 114.23),
    218: ('C6H14', 'n-Hexane', (342, 750), (342, 1000), (399.3, 5.949), 86.172),
    219: ('C2H5OH', 'Ethanol', (352, 600), (352, 1000), (362.6, 4.53), 46.069),
    220: ('C5H12', 'n-Pentane', (300, 900), (225, 480), (341.1, 5.784), 72.15),
    221: ('He', None, (150, 2000), (100, 2000), (10.22, 2.551), 4.003),
    222: ('Ar', 'Argon', (150, 1500), (150, 1500), (143.2, 3.35), 39.948),
    223: ('CH3OH', 'Methanol', (240, 1000), (270, 684), (481.8, 3.626), 32.042),
}

# Ideal-gas cp (kJ/kmol-K) of the gases, as the property code computes it.
POLY = {
    'C2H6': (-14.072523, 0.216082725, -9.98587352E-5, 1.72670322E-8, 3280.25468, 0),
    'C3H8': (119.521354, 0.125505829, -4.20918179E-5, 4.81903805E-9, -37993.0433, 4194786.24),
    'C4H10': (165.091415, 0.152654557, -5.15640776E-5, 5.92344254E-9, -51149.6974, 5635141.32),
    'N2': (17.540419, 0.0179864505, -6.16997196E-6, 7.42639992E-10, 2707.86101, -212232.72),
    'CO2': (53.0466414, 0.0127981675, -4.72049348E-6, 5.82641255E-10, -8281.21469, 742554.584),
    'CO': (20.6966946, 0.0156936121, -5.37612421E-6, 6.36536241E-10, 1449.0993, -64976.6401),
    'H2O': (15.8584938, 0.0274607784, -6.34391712E-6, 5.31296493E-10, 4264.23006, -368257.514),
    'NO2': (57.7415375, 0.00745949233, -3.40454419E-6, 5.46297599E-10, -10781.962, 1196763.42),
    'SO2': (64.4312944, 0.000484612731, -8.68444273E-7, 1.6957761E-10, -11178.4053, 1129875.87),
    'C2H4': (68.1477183, 0.0616705827, -2.03980365E-5, 2.31210245E-9, -20428.1561, 2347318.9),
    'C2H2': (52.1281008, 0.027373742, -7.28950779E-6, 7.13283658E-10, -5013.75946, 114011.254),
    'C2H5OH': (112.285628, 0.0842468481, -2.79545346E-5, 3.17330119E-9, -33103.244, 3645070.08),
    'CH3OH': (52.0056536, 0.0707377573, -2.33903428E-5, 2.66531797E-9, -14891.9542, 2005068.54),
}
HYPER = {
    'C8H18': (8.31451, 4, 15.6865, 158.922, 33.8029, 815.064, 48.1731, 1693.07),
    'C6H14': (8.31451, 4, 11.6977, 182.326, 26.8142, 859.207, 38.6164, 1826.59),
}


def cp_molar(name, T):
    if name in POLY:
        A, B, C, D, E, F = POLY[name]
        return A + B * T + C * T * T + D * T ** 3 + E / T + F / T ** 2
    if name in HYPER:
        r, c0, c1, t1, c2, t2, c3, t3 = HYPER[name]
        u1, u2, u3 = t1 / T, t2 / T, t3 / T
        return r * (c0 + c1 * (u1 / math.sinh(u1)) ** 2 + c2 * (u2 / math.cosh(u2)) ** 2 +
                    c3 * (u3 / math.sinh(u3)) ** 2)
    if name == 'C5H12':
        return 26.671 + 0.32324 * T + 4.282E-5 * T * T - 1.6639E-7 * T ** 3 + 5.6036E-11 * T ** 4
    if name in ('He', 'Ar'):
        return 20.786
    raise KeyError(name)


def omega22(ts):  # Neufeld et al. 1972
    return 1.16145 * ts ** -0.14874 + 0.52487 * math.exp(-0.77320 * ts) + 2.16178 * math.exp(-2.43787 * ts)


def mu_ce_pas(T, eps, sigma, M):
    # 26.69 sqrt(M T)/(sigma^2 Omega) micropoise -> Pa s
    return 26.69 * math.sqrt(M * T) / (sigma * sigma * omega22(T / eps)) * 1e-7


def k_eucken(name, T, mu, M):
    cp = cp_molar(name, T)
    Mkg = M / 1000
    if name in ('He', 'Ar'):
        return 15.0 / 4.0 * R * mu / Mkg
    cv = cp - R
    euck = mu / Mkg * (cp + 1.25 * R)
    mod = mu / Mkg * (1.32 * cv + 1.77 * R)
    return 0.5 * (euck + mod)


def reference(gtype, fluid_dir):
    name, fname, _, _, (eps, sig), M = GASES[gtype]
    data = None
    if fname:
        with open(os.path.join(fluid_dir, fname + '.json')) as f:
            data = json.load(f)
    tr = data['TRANSPORT'] if data else {}
    eos = data['EOS'][0] if data else {}
    Tc = eos.get('STATES', {}).get('reducing', {}).get('T') if data else None
    vd = tr.get('viscosity', {}).get('dilute') if tr else None
    cd = tr.get('conductivity', {}).get('dilute') if tr else None
    notes = []

    def mu(T):
        if name == 'H2O':
            t = T / 647.096
            H = (1.67752, 2.20462, 0.6366564, -0.241605)
            return 100 * math.sqrt(t) / sum(h / t ** i for i, h in enumerate(H)) * 1e-6
        if name == 'CO2':
            a = (1749.354893188350, -369.069300007128, 5423856.34887691, -2.21283852168356,
                 -269503.247933569, 73145.021531826, 5.34368649509278)
            t3 = T ** (1 / 3)
            den = (a[0] + a[1] * T ** (1 / 6) + a[2] * math.exp(a[3] * t3) +
                   (a[4] + a[5] * t3) / math.exp(t3) + a[6] * math.sqrt(T))
            return 1.0055 * math.sqrt(T) / den * 1e-3
        if vd and vd.get('type') == 'collision_integral':
            v = tr['viscosity']
            ts = T / v['epsilon_over_k']
            S = math.exp(sum(ai * math.log(ts) ** ti for ai, ti in zip(vd['a'], vd['t'])))
            return vd['C'] * math.sqrt(vd['molar_mass'] * 1000 * T) / ((v['sigma_eta'] * 1e9) ** 2 * S)
        if vd and vd.get('type') == 'powers_of_T':
            return sum(ai * T ** ti for ai, ti in zip(vd['a'], vd['t']))
        if vd and vd.get('type') == 'powers_of_Tr':
            return sum(ai * (T / vd['T_reducing']) ** ti for ai, ti in zip(vd['a'], vd['t']))
        v = tr.get('viscosity', {}) if tr else {}
        if v.get('sigma_eta') and v.get('epsilon_over_k'):
            return mu_ce_pas(T, v['epsilon_over_k'], v['sigma_eta'] * 1e10, M)
        return mu_ce_pas(T, eps, sig, M)

    def k(T):
        if name == 'H2O':
            t = T / 647.096
            L = (2.443221e-3, 1.323095e-2, 6.770357e-3, -3.454586e-3, 4.096266e-4)
            return math.sqrt(t) / sum(l / t ** i for i, l in enumerate(L)) * 1e-3
        if name == 'CO2':
            t = T / 304.1282
            L = (1.51874307e-2, 2.80674040e-2, 2.28564190e-2, -7.41624210e-3)
            return math.sqrt(t) / sum(l / t ** i for i, l in enumerate(L)) * 1e-3
        if cd and cd.get('type') == 'eta0_and_poly':
            tau = Tc / T
            return cd['A'][0] * mu(T) * 1e6 + sum(a * tau ** t for a, t in zip(cd['A'][1:], cd['t'][1:]))
        if cd and cd.get('type') == 'ratio_of_polynomials':
            tr_ = T / cd['T_reducing']
            num = sum(a * tr_ ** n for a, n in zip(cd['A'], cd['n']))
            den = sum(b * tr_ ** m for b, m in zip(cd['B'], cd['m']))
            return num / den
        return k_eucken(name, T, mu(T), M)

    def describe():
        if name in ('H2O', 'CO2'):
            return 'published dilute-gas correlations'
        vs = vd.get('type') if vd and 'type' in vd else 'Chapman-Enskog'
        cs = cd.get('type') if cd and 'type' in cd else 'Eucken'
        return 'viscosity %s, conductivity %s' % (vs, cs)

    return mu, k, describe()


def lstsq_poly(xs, ys, deg):
    """Weighted (relative) least squares in the scaled variable; QR by
    modified Gram-Schmidt. Returns coefficients of x^0..x^deg."""
    n = deg + 1
    A = [[x ** j / y for j in range(n)] for x, y in zip(xs, ys)]
    b = [1.0 for _ in ys]
    m = len(A)
    Q = [[A[i][j] for i in range(m)] for j in range(n)]
    Rm = [[0.0] * n for _ in range(n)]
    for j in range(n):
        for i in range(j):
            r = sum(Q[i][t] * Q[j][t] for t in range(m))
            Rm[i][j] = r
            Q[j] = [Q[j][t] - r * Q[i][t] for t in range(m)]
        norm = math.sqrt(sum(v * v for v in Q[j]))
        Rm[j][j] = norm
        Q[j] = [v / norm for v in Q[j]]
    qb = [sum(Q[j][t] * b[t] for t in range(m)) for j in range(n)]
    c = [0.0] * n
    for j in reversed(range(n)):
        c[j] = (qb[j] - sum(Rm[j][i] * c[i] for i in range(j + 1, n))) / Rm[j][j]
    return c


def fit(f, lo, hi, maxdeg):
    Ts = [lo + (hi - lo) * i / 199 for i in range(200)]
    ys = [f(T) for T in Ts]
    best = None
    for deg in range(1, maxdeg + 1):
        xs = [T / hi for T in Ts]
        c = lstsq_poly(xs, ys, deg)
        coef = [cj / hi ** j for j, cj in enumerate(c)]
        worst = max(abs(sum(cj * T ** j for j, cj in enumerate(coef)) / y - 1) for T, y in zip(Ts, ys))
        best = (coef, worst, deg)
        if worst < 0.003:
            break
    return best


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    fluid_dir = sys.argv[1]
    src = sys.argv[2] if len(sys.argv) == 3 else os.path.join(
        os.path.dirname(__file__), '..', 'src', 'properties', 'framework', 'idealgas_transport.cpp')
    text = open(src).read()
    rows = {}
    for m in re.finditer(r'  \{(\d+), "([^"]+)", ([^\n]+),\n   \{[^}]*\},\n   \{[^}]*\}\},', text):
        rows[int(m.group(1))] = (m.group(2), m.group(3))
    out = []
    report = []
    for gtype in sorted(GASES):
        name, head = rows[gtype]
        mu, k, how = reference(gtype, fluid_dir)
        (vlo, vhi), (clo, chi) = GASES[gtype][2], GASES[gtype][3]
        vc, vw, vd = fit(mu, vlo, vhi, 5)
        cc, cw, cdg = fit(k, clo, chi, 6)
        vc += [0.0] * (6 - len(vc))
        cc += [0.0] * (7 - len(cc))
        out.append('  {%d, "%s", %s,\n   {%s},\n   {%s}},' % (
            gtype, name, head, ', '.join('%.17g' % v for v in vc), ', '.join('%.17g' % v for v in cc)))
        report.append('%-7s %s; viscosity %g..%g K degree %d worst %.3f %%; conductivity %g..%g K degree %d worst %.3f %%; mu(300)=%.4g k(300)=%.4g' % (
            name, how, vlo, vhi, vd, 100 * vw, clo, chi, cdg, 100 * cw, mu(300), k(300)))
    new = re.sub(r'//FITS-BEGIN\n.*?//FITS-END', lambda _: '//FITS-BEGIN\n' + '\n'.join(out) + '\n//FITS-END',
                 text, flags=re.S)
    tmp = src + '.tmp'
    with open(tmp, 'w') as f:
        f.write(new)
    os.replace(tmp, src)
    print('\n'.join(report))


if __name__ == '__main__':
    main()
