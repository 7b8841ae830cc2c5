#!/usr/bin/env python3
# Usage: tools/make_helmholtz_tables.py FLUID.json [--name Ident] [--eos N]
#            [--with-offsets] [--no-ancillaries] [--mw M]
#
# Reads one fluid file of the fluid-coefficient collection (JSON: EOS[N] with
# alpha0 / alphar term lists, ANCILLARIES with pS/pL/pV/rhoL/rhoV) and prints
# compact C++ constant tables for the Helmholtz engine (properties/eos):
#   k<Ident>Power[], k<Ident>Gauss[], k<Ident>NonAnalytic[], k<Ident>General[]
#   const HelmholtzEquation& <Ident>Equation()      (ideal + residual parts)
#   const SaturationAncillaries& <Ident>Ancillaries() (the file's ancillaries)
# and a comment line with the critical, triple and limit constants in the
# engine's units (K, kPa, kg/m^3, kg/kmol, kJ/(kmol K)).
#
# The printed text is meant to be pasted into a fluid source inside an
# anonymous namespace (it relies on `using` nothing: every name is
# zor-qualified where needed, so paste it inside `namespace zor`).
#
#   --name Ident       identifier prefix (default: the file name, cleaned)
#   --eos N            which equation of the file (default 0)
#   --with-offsets     keep the enthalpy/entropy offset terms of the file
#                      (left out by default: the engine sets its own reference
#                      states; the equation's own zero is the publication's)
#   --no-ancillaries   print no ancillary function
#   --mw M             molar mass in kg/kmol for the density ancillaries
#                      (default: the file's)
#
# Heat-capacity forms of the ideal part (cp0 constant, cp0 = sum c T^t,
# Aly-Lee hyperbolic terms) are integrated here into lead, log, power,
# Planck-Einstein and generalized terms; integrating from T0 adds the lead
# terms a1 += -F(tau0) + tau0 F'(tau0), a2 += -F'(tau0) for each term F.
# Plain python3, no third-party modules.
import json
import math
import os
import re
import sys


def num(x):
    """Shortest text that reads back as the same double."""
    x = float(x)
    if x == int(x) and abs(x) < 1e15:
        return repr(float(x)).replace('.0', '') if abs(x) >= 1 or x == 0 else repr(x)
    return repr(x)


def is_int(x):
    return float(x) == int(round(float(x)))


class Ideal:
    def __init__(self):
        self.a1 = 0.0
        self.a2 = 0.0
        self.logtau = 0.0
        self.powers = []    # (n, t)
        self.planck = []    # (m, theta)
        self.general = []   # (m, c, d, theta)
        self.notes = []

    def lead_from(self, F, dF, tau0):
        self.a1 += -F(tau0) + tau0 * dF(tau0)
        self.a2 += -dF(tau0)


def ideal_part(terms, with_offsets):
    I = Ideal()
    for t in terms:
        typ = t['type']
        if typ == 'IdealGasHelmholtzLead':
            I.a1 += t['a1']
            I.a2 += t['a2']
        elif typ == 'IdealGasHelmholtzLogTau':
            I.logtau += t['a']
        elif typ == 'IdealGasHelmholtzPower':
            I.powers += list(zip(t['n'], t['t']))
        elif typ == 'IdealGasHelmholtzPlanckEinstein':
            I.planck += list(zip(t['n'], t['t']))
        elif typ == 'IdealGasHelmholtzPlanckEinsteinFunctionT':
            Tc = t['Tcrit']
            I.planck += [(n, v / Tc) for n, v in zip(t['n'], t['v'])]
        elif typ == 'IdealGasHelmholtzPlanckEinsteinGeneralized':
            I.general += list(zip(t['n'], t['c'], t['d'], t['t']))
        elif typ == 'IdealGasHelmholtzEnthalpyEntropyOffset':
            if with_offsets:
                I.a1 += t['a1']
                I.a2 += t['a2']
            else:
                I.notes.append('offset term left out (reference %s: a1 %s, a2 %s)'
                               % (t.get('reference', '?'), num(t['a1']), num(t['a2'])))
        elif typ == 'IdealGasHelmholtzCP0Constant':
            c, Tc, T0 = t['cp_over_R'], t['Tc'], t['T0']
            I.logtau += c
            I.lead_from(lambda x: c * math.log(x), lambda x: c / x, Tc / T0)
        elif typ == 'IdealGasHelmholtzCP0PolyT':
            Tc, T0 = t['Tc'], t['T0']
            tau0 = Tc / T0
            for c, k in zip(t['c'], t['t']):
                if k == 0:
                    I.logtau += c
                    I.lead_from(lambda x, c=c: c * math.log(x), lambda x, c=c: c / x, tau0)
                elif k == -1:
                    # cp0/R = c/T: alpha0 gets c tau/Tc (ln tau - ...) -- written
                    # as F = -c tau ln(tau)/Tc... not needed by any fluid here.
                    raise SystemExit('cp0 term T^-1 is not supported')
                else:
                    b = -c * Tc ** k / (k * (k + 1))
                    I.powers.append((b, -k))
                    I.lead_from(lambda x, b=b, k=k: b * x ** (-k),
                                lambda x, b=b, k=k: -k * b * x ** (-k - 1), tau0)
        elif typ == 'IdealGasHelmholtzCP0AlyLee':
            A, B, C, D, E = t['c']
            Tc, T0 = t['Tc'], t['T0']
            tau0 = Tc / T0
            if A:
                I.logtau += A
                I.lead_from(lambda x: A * math.log(x), lambda x: A / x, tau0)
            if B:
                th = 2 * C / Tc
                I.planck.append((B, th))
                I.lead_from(lambda x: B * math.log(1 - math.exp(-th * x)),
                            lambda x: B * th / (math.exp(th * x) - 1), tau0)
            if D:
                th = -2 * E / Tc
                I.general.append((-D, 1.0, 1.0, th))
                I.lead_from(lambda x: -D * math.log(1 + math.exp(th * x)),
                            lambda x: -D * th * math.exp(th * x) / (1 + math.exp(th * x)), tau0)
        else:
            raise SystemExit('ideal term %s is not supported' % typ)
    return I


def residual_part(terms):
    power, gauss, na, general = [], [], [], []
    for t in terms:
        typ = t['type']
        if typ in ('ResidualHelmholtzPower', 'ResidualHelmholtzExponential'):
            gs = t.get('g', [1.0] * len(t['n']))
            for n, d, tt, l, g in zip(t['n'], t['d'], t['t'], t['l'], gs):
                if is_int(d) and is_int(l) and d >= 0:
                    power.append((n, int(round(d)), tt, int(round(l)), g if l else 1.0))
                else:
                    general.append((n, d, tt, g if l else 0.0, l, 0.0, 0.0))
        elif typ == 'ResidualHelmholtzGaussian':
            for n, d, tt, eta, eps, beta, gam in zip(t['n'], t['d'], t['t'], t['eta'],
                                                     t['epsilon'], t['beta'], t['gamma']):
                if not is_int(d):
                    raise SystemExit('Gaussian term with a real delta exponent')
                gauss.append((n, int(round(d)), tt, eta, eps, beta, gam))
        elif typ == 'ResidualHelmholtzNonAnalytic':
            for n, a, b, beta, A, B, C, D in zip(t['n'], t['a'], t['b'], t['beta'], t['A'],
                                                 t['B'], t['C'], t['D']):
                na.append((n, a, b, B, C, D, A, beta))
        elif typ == 'ResidualHelmholtzDoubleExponential':
            for n, d, tt, gd, ld, gt, lt in zip(t['n'], t['d'], t['t'], t['gd'], t['ld'],
                                                 t['gt'], t['lt']):
                general.append((n, d, tt, gd, ld, gt, lt))
        elif typ == 'ResidualHelmholtzLemmon2005':
            for n, d, tt, l, m in zip(t['n'], t['d'], t['t'], t['l'], t['m']):
                if m == 0 and is_int(d) and is_int(l) and d >= 0:
                    power.append((n, int(round(d)), tt, int(round(l)), 1.0))
                else:
                    general.append((n, d, tt, 1.0 if l else 0.0, l, 1.0 if m else 0.0, m))
        else:
            raise SystemExit('residual term %s is not supported' % typ)
    return power, gauss, na, general


def ancillary(a, M):
    """Initialiser of an Ancillary, or None."""
    typ = a.get('type')
    n, t = a['n'], a['t']
    Tr = a['T_r']
    tau = 'true' if a.get('using_tau_r') else 'false'
    if typ in ('pL', 'pV'):
        kind, red = 'Ancillary::PressureExp', a['reducing_value'] / 1000.0
    elif typ == 'rhoLnoexp':
        kind, red = 'Ancillary::DensityPoly', a['reducing_value'] * M / 1000.0
        tau = 'false'
    elif typ in ('rhoV', 'rhoL'):
        kind, red = 'Ancillary::DensityExp', a['reducing_value'] * M / 1000.0
    else:
        return None
    return '{%s, %s, %s, %s,\n     {%s},\n     {%s}}' % (
        kind, num(Tr), num(red), tau, ', '.join(num(x) for x in n), ', '.join(num(x) for x in t))


def main(argv):
    if len(argv) < 2 or argv[1] in ('-h', '--help'):
        print(open(__file__).read().split('\nimport')[0])
        return 0
    path = argv[1]
    opts = argv[2:]

    def opt(name, default=None):
        if name in opts:
            i = opts.index(name)
            return opts[i + 1] if i + 1 < len(opts) else default
        return default

    d = json.load(open(path))
    k = int(opt('--eos', '0'))
    e = d['EOS'][k]
    ident = opt('--name') or re.sub(r'[^A-Za-z0-9]', '', os.path.splitext(os.path.basename(path))[0])
    if ident[0].isdigit():
        ident = 'F' + ident
    M = float(opt('--mw', e['molar_mass'] * 1000.0))
    red = e['STATES']['reducing']
    Tc, pc, rhoc_mol = red['T'], red['p'] / 1000.0, red['rhomolar'] / 1000.0
    I = ideal_part(e['alpha0'], '--with-offsets' in opts)
    power, gauss, na, general = residual_part(e['alphar'])

    out = []
    w = out.append
    w('// %s: %s (tools/make_helmholtz_tables.py %s)' % (
        ident, e.get('BibTeX_EOS', ''), ' '.join([os.path.basename(path)] + opts)))
    w('// Tc = %s K, pc = %s kPa, rhoc = %s mol/dm^3 = %s kg/m^3, M = %s kg/kmol,' % (
        num(Tc), num(pc), num(rhoc_mol), num(rhoc_mol * M), num(M)))
    w('// R = %s kJ/(kmol K), Ttriple = %s K, Tmax = %s K, pmax = %s kPa' % (
        num(e['gas_constant']), num(e.get('Ttriple', -999)), num(e.get('T_max', -999)),
        num(e.get('p_max', -999e3) / 1000.0)))
    for note in I.notes:
        w('// ' + note)
    if power:
        w('const ResidualHelmholtz::PowerTerm k%sPower[] = {' % ident)
        w('    // n, d, t, l[, g]')
        for i, (n, dd, tt, l, g) in enumerate(power, 1):
            gtxt = '' if g == 1.0 else ', ' + num(g)
            w('    {%s, %d, %s, %d%s},  // %d' % (num(n), dd, num(tt), l, gtxt, i))
        w('};')
    base = len(power)
    if gauss:
        w('const ResidualHelmholtz::GaussianTerm k%sGauss[] = {' % ident)
        w('    // n, d, t, alpha, epsilon, beta, gamma')
        for i, g in enumerate(gauss, base + 1):
            w('    {%s, %d, %s},  // %d' % (num(g[0]), g[1], ', '.join(num(x) for x in g[2:]), i))
        w('};')
    base += len(gauss)
    if na:
        w('const ResidualHelmholtz::NonAnalyticTerm k%sNonAnalytic[] = {' % ident)
        w('    // n, a, b, B, C, D, A, beta')
        for i, g in enumerate(na, base + 1):
            w('    {%s},  // %d' % (', '.join(num(x) for x in g), i))
        w('};')
    base += len(na)
    if general:
        w('const ResidualHelmholtz::GeneralTerm k%sGeneral[] = {' % ident)
        w('    // n, d, t, g, l, h, m: n delta^d tau^t exp(-g delta^l - h tau^m)')
        for i, g in enumerate(general, base + 1):
            w('    {%s},  // %d' % (', '.join(num(x) for x in g), i))
        w('};')
    pw = ', '.join('{%s, %s}' % (num(n), num(t)) for n, t in I.powers)
    pe = ', '.join('{%s, %s}' % (num(n), num(t)) for n, t in I.planck)
    ge = ', '.join('{%s}' % ', '.join(num(x) for x in g) for g in I.general)
    w('const HelmholtzEquation& %sEquation() {' % ident)
    w('  static const HelmholtzEquation eq = HelmholtzEquation::Make(')
    w('      {%s, %s, %s,' % (num(I.a1), num(I.a2), num(I.logtau)))
    w('       {%s},' % pw)
    w('       {%s},' % pe)
    w('       {%s}},' % ge)
    args = ['k%sPower' % ident if power else '{}',
            'k%sGauss' % ident if gauss else '{}',
            'k%sNonAnalytic' % ident if na else '{}',
            'k%sGeneral' % ident if general else '{}']
    while len(args) > 1 and args[-1] == '{}':
        args.pop()
    w('      %s);' % ', '.join(args))
    w('  return eq;')
    w('}')
    if '--no-ancillaries' not in opts:
        A = d.get('ANCILLARIES', {})
        ps = A.get('pS') or A.get('pL')
        items = [('pSat', ps), ('rhoL', A.get('rhoL')), ('rhoV', A.get('rhoV'))]
        inits = []
        for name, a in items:
            txt = ancillary(a, M) if a else None
            inits.append((name, txt))
        w('const SaturationAncillaries& %sAncillaries() {' % ident)
        w('  static const SaturationAncillaries a = [] {')
        w('    SaturationAncillaries s;')
        for name, txt in inits:
            if txt:
                w('    s.%s = %s;' % (name, txt.replace('\n', '\n    ')))
        w('    s.improveDensities = false;')
        w('    return s;')
        w('  }();')
        w('  return a;')
        w('}')
        if 'pL' in A and 'pV' in A:
            w('// Dew line (pV): %s' % ancillary(A['pV'], M).replace('\n', ' '))
    print('\n'.join(out))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
