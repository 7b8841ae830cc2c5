#include "properties/fluids/group2_forms.h"

#include <algorithm>
#include <cmath>

#include "core/arith.h"

namespace zor::g2 {

namespace {

// Antiderivatives of one heat-capacity range at T: jh = int cp/R dT,
// js = int cp/(R T) dT (no lower limit), and cp/R itself.
void SegmentIntegrals(const CpSegment& s, double T, double& jh, double& js, double& cp) {
  jh = js = cp = 0;
  const double lnT = std::log(T);
  for (const CpPoly& p : s.poly) {
    const double tk = IPow(T, p.k);
    cp += p.c * tk;
    jh += p.k == -1 ? p.c * lnT : p.c * tk * T / (p.k + 1);
    js += p.k == 0 ? p.c * lnT : p.c * tk / p.k;
  }
  for (const CpPlanck& p : s.planck) {
    // Written in exp(-x) so that large theta/T cannot overflow.
    const double x = p.theta / T, e = std::exp(-x), om = 1 - e;
    cp += p.a * x * x * e / (om * om);
    jh += p.a * p.theta * e / om;
    js += p.a * (x / om - (x + std::log(om)));
  }
  for (const CpHyper& p : s.hyper) {
    const double x = p.theta / T, e2 = std::exp(-2 * x);
    if (!p.isCosh) {
      const double sh = std::sinh(x), coth = 1 / std::tanh(x);
      cp += p.a * (x / sh) * (x / sh);
      jh += p.a * p.theta * coth;
      js += p.a * (x * coth - (x + std::log1p(-e2) - std::log(2.0)));
    } else {
      const double ch = std::cosh(x), th = std::tanh(x);
      cp += p.a * (x / ch) * (x / ch);
      jh -= p.a * p.theta * th;
      js -= p.a * (x * th - (x + std::log1p(e2) - std::log(2.0)));
    }
  }
}

// H(T) = integral of cp/R dT and S(T) = integral of cp/(R T) dT of the
// heat-capacity form, with cp/R at T.
void CpIntegrals(const IdealPart& p, double T, double& H, double& S, double& cp) {
  const size_t n = p.segments.size();
  double jh, js, c;
  // First range: up to the start of the second (or everywhere).
  const double end0 = n > 1 ? p.segments[1].Tlo : 0;
  const double T0seg = n > 1 ? std::min(T, end0) : T;
  SegmentIntegrals(p.segments[0], T0seg, jh, js, c);
  H = jh + p.hOff;
  S = js + p.sOff;
  cp = c;
  if (!p.indefinite) {
    SegmentIntegrals(p.segments[0], p.T0, jh, js, c);
    H -= jh;
    S -= js;
  }
  for (size_t i = 1; i < n; ++i) {
    const double lo = p.segments[i].Tlo;
    if (T <= lo) break;
    const double hi = i + 1 < n ? p.segments[i + 1].Tlo : T;
    const double Ti = std::min(T, hi);
    double jh1, js1, c1;
    SegmentIntegrals(p.segments[i], Ti, jh, js, c);
    SegmentIntegrals(p.segments[i], lo, jh1, js1, c1);
    H += jh - jh1;
    S += js - js1;
    cp = c;
  }
}

}  // namespace

void EvalIdeal(const IdealPart& p, const GenEOS& f, double tau, double delta, double& a0,
               double& a0t, double& a0tt) {
  const double lnTau = std::log(tau);
  a0 = std::log(delta) + p.a1 + p.a2 * tau + p.logTau * lnTau;
  a0t = p.a2 + p.logTau / tau;
  a0tt = -p.logTau / (tau * tau);
  for (const PowTerm& q : p.powers) {
    const double v = q.b * std::exp(q.s * lnTau);
    a0 += v;
    a0t += v * q.s / tau;
    a0tt += v * q.s * (q.s - 1) / (tau * tau);
  }
  const double uScale = p.uInKelvin ? 1 / f.TCC : 1.0;
  for (const PETerm& q : p.pe) {
    const double u = q.u * uScale;
    const double e = std::exp(-u * tau), om = 1 - e;
    a0 += q.v * std::log(om);
    a0t += q.v * u * (1 / om - 1);
    a0tt -= q.v * u * u * e / (om * om);
  }
  if (!p.segments.empty()) {
    const double T = f.TCC / tau;
    double H, S, cp;
    CpIntegrals(p, T, H, S, cp);
    const double delta0 = p.P0 * f.MW * f.VCC / (f.R * p.T0);
    a0 += std::log(T / (delta0 * p.T0)) + p.h0 / (f.R * T) - p.s0 / f.R - 1 + H / T - S;
    a0t += -1 / tau + (p.h0 / f.R + H) / f.TCC;
    a0tt += (1 - cp) / (tau * tau);
  }
}

double EvalAnc(const Anc& a, GenEOS& f, double T) {
  double Tr = T / f.TCC;
  // A form with a 1/x term answers PCC from 1 - Tr < xMin on, above the
  // critical temperature as well (there the replaced Tr would make the 1/x
  // term explode).
  if (a.kind == Anc::Pressure && a.xMin > 0 && 1 - Tr < a.xMin) return f.PCC;
  if (a.trMax > 0 && Tr > 1) Tr = a.trMax;
  double x = 1 - Tr;
  if (a.xFloor > 0 && x <= 0) x = a.xFloor;
  double s = a.a0;
  if (x > 0) {
    PowersOf pow(x);
    for (const AncTerm& t : a.terms) s += t.n * pow(t.e);
  }
  if (a.lnTr != 0) s += a.lnTr * std::log(Tr);
  if (a.divTr) s /= Tr;
  double r = 0;
  switch (a.kind) {
    // Below Tc a vapour pressure with a 1/x term stays below the critical
    // pressure: that term overshoots it close to Tc (n-decane's reaches
    // 1e12 kPa a millikelvin below Tc), where the saturated energies
    // h = u + P v would otherwise take the stray pressure. A fit that only
    // ends a little above Pc (n-dodecane's 9 %) keeps rising to Tc: held at
    // Pc it would be flat over its last kelvins, where a pressure no longer
    // tells the saturation temperature and (h, s) or (P, h) in the two-phase
    // region could not be solved.
    case Anc::Pressure: {
      const double P = f.PCC * (a.guarded ? GuardedExp(s) : std::exp(s));
      return T < f.TCC && a.xMin > 0 ? std::min(P, f.PCC) : P;
    }
    case Anc::DensAdd: r = s / f.VCC; break;
    case Anc::DensExp: r = std::exp(s) / f.VCC; break;
    case Anc::DensAbs: r = s; break;
  }
  return a.refine >= 0 ? f.Improve_rho(T, r, a.refine) : r;
}

void StoreConstants(GenEOS& f, const Constants& c) {
  f.ID = c.ID;
  f.isBlend = false;
  f.R = c.R;
  f.MW = c.MW;
  f.TCC = c.TCC;
  f.PCC = c.PCC;
  f.VCC = c.VCC;
  f.Tf = c.Tf;
  f.DELTAH_Fusion = c.DELTAH_Fusion;
  f.TCorrMin = c.TCorrMin;
  f.TCorrMax = c.TCorrMax;
  f.PCorrMax = c.PCorrMax;
  f.TPlotLow = c.TPlotLow;
  f.TPLotHigh = c.TPLotHigh;
  f.TSurTenMin = c.TSurTenMin;
  f.TSurTenMax = c.TSurTenMax;
  for (int i = 0; i < 3; ++i) {
    f.SurTenC[static_cast<size_t>(i)] = c.SurTenC[i];
    f.SurTenX[static_cast<size_t>(i)] = c.SurTenX[i];
  }
  f.DipoleV = c.DipoleV;
}

void StoreLJ(GenEOS& f, const Constants& c) {
  f.ek = c.ek;
  f.sigmaLJ = c.sigmaLJ;
}

}  // namespace zor::g2

namespace zor::g2 {

ResidualHelmholtz PowerTable(std::span<const double> n, std::span<const double> t,
                             std::span<const int> d, std::span<const int> l, double g,
                             std::vector<ResidualHelmholtz::GaussianTerm> gauss,
                             std::vector<ResidualHelmholtz::GeneralTerm> general) {
  std::vector<ResidualHelmholtz::PowerTerm> p;
  p.reserve(n.size());
  for (size_t i = 0; i < n.size(); ++i)
    p.push_back({n[i], d[i], t[i], l[i], l[i] ? g : 1.0});
  return ResidualHelmholtz(std::move(p), std::move(gauss), {}, std::move(general));
}

ResidualHelmholtz ShortForm(ShortSet set, std::span<const double> n) {
  static constexpr double tNP[12] = {0.25, 1.125, 1.5, 1.375, 0.25, 0.875,
                                     0.625, 1.75, 3.625, 3.625, 14.5, 12};
  static constexpr int dNP[12] = {1, 1, 1, 2, 3, 7, 2, 5, 1, 4, 3, 4};
  static constexpr int lNP[12] = {0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3};
  static constexpr double tP[12] = {0.25, 1.25, 1.5, 0.25, 0.875, 2.375,
                                    2, 2.125, 3.5, 6.5, 4.75, 12.5};
  static constexpr int dP[12] = {1, 1, 1, 3, 7, 1, 2, 5, 1, 1, 4, 2};
  static constexpr int lP[12] = {0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3};
  static constexpr double tB[12] = {0.12, 1.3, 1.74, 2.1, 0.28, 0.69,
                                    0.75, 2.0, 4.4, 4.7, 15, 14};
  switch (set) {
    case ShortSet::NonPolar: return PowerTable(n, tNP, dNP, lNP);
    case ShortSet::Polar: return PowerTable(n, tP, dP, lP);
    case ShortSet::Butene: return PowerTable(n, tB, dNP, lNP);
  }
  return {};
}

}  // namespace zor::g2
