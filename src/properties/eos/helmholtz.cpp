/*
 * Evaluates the reduced Helmholtz energy and its tau and delta derivatives as sums of table terms.
 * The residual constructor sorts power-term exponents once into integer, whole-plus-fraction and
 * general kinds, and records the table sizes EvaluateTerms then relies on. Each evaluation builds
 * those power tables, sums the four term families in turn, and adds the totals to the caller's
 * struct, so ideal and residual parts can share one HelmholtzDerivs that starts at zero. Both tau
 * and delta must be positive, since logarithms and reciprocals of them are taken.
 */
#include "properties/eos/helmholtz.h"

#include <cmath>

namespace zor {

namespace {
constexpr int kMaxIntPower = 63;  // integer exponents up to this use product tables

// Binary powering: x is squared for each bit of n and multiplied in where the bit is set, so n = 5
// (101b) gives x * x^4. A negative n takes the reciprocal at the end, and n = 0 gives 1 for any x.
inline double IntPow(double x, int n) {
  double r = 1.0;
  bool neg = n < 0;
  unsigned k = static_cast<unsigned>(neg ? -n : n);
  while (k) {
    if (k & 1u) r *= x;
    x *= x;
    k >>= 1u;
  }
  return neg ? 1.0 / r : r;
}

}  // namespace

void IdealHelmholtz::Evaluate(double tau, double delta, HelmholtzDerivs& out) const {
  const double lt = std::log(tau);
  double a0 = std::log(delta) + a1 + a2 * tau + logTau * lt;
  double a0t = a2 + logTau / tau;
  double a0tt = -logTau / (tau * tau);
  for (const Power& p : powers) {
    // tau^t goes through the logarithm already taken, so any real exponent works, negative ones
    // included.
    const double v = p.n * std::exp(p.t * lt);
    a0 += v;
    a0t += v * p.t / tau;
    a0tt += v * p.t * (p.t - 1.0) / (tau * tau);
  }
  for (const PlanckEinstein& pe : planck) {
    const double e = std::exp(-pe.theta * tau);
    const double om = 1.0 - e;
    a0 += pe.m * std::log(om);
    // 1/om - 1 equals e / (1 - e), the slope of ln(1 - e) divided by theta.
    a0t += pe.m * pe.theta * (1.0 / om - 1.0);
    a0tt -= pe.m * pe.theta * pe.theta * e / (om * om);
  }
  for (const Generalized& g : generalized) {
    const double e = g.d * std::exp(g.theta * tau);
    const double den = g.c + e;
    a0 += g.m * std::log(den);
    a0t += g.m * g.theta * e / den;
    // The quotient rule on e / (c + e) leaves only c * e over the square, so a term with c = 0 is
    // linear in tau and adds nothing here.
    a0tt += g.m * g.c * g.theta * g.theta * e / (den * den);
  }
  out.a0 += a0;
  out.a0_t += a0t;
  out.a0_tt += a0tt;
}

ResidualHelmholtz::ResidualHelmholtz(std::vector<PowerTerm> p, std::vector<GaussianTerm> g,
                                     std::vector<NonAnalyticTerm> na,
                                     std::vector<GeneralTerm> general)
    : gauss_(std::move(g)), nonAnalytic_(std::move(na)), general_(std::move(general)) {
  power_.reserve(p.size());
  for (const PowerTerm& t : p) {
    Prepared q{};
    q.n = t.n;
    q.d = t.d;
    q.c = t.c;
    q.g = t.g;
    q.t = t.t;
    const double r = std::nearbyint(t.t);
    // Only whole exponents from 0 to 63 can index the tau table; the exact comparison keeps a
    // value such as 2.0001 out of it.
    q.tIsInt = r == t.t && r >= 0 && r <= kMaxIntPower;
    q.tInt = q.tIsInt ? static_cast<int>(r) : 0;
    q.frac = -1;
    const double whole = std::floor(t.t);
    // For t = 1.25 this stores tInt = 1 and the index of 0.25. A negative t such as -0.5 has floor
    // -1, keeps frac = -1 and is evaluated by exp instead.
    if (!q.tIsInt && whole >= 0 && whole <= kMaxIntPower) {
      const double f = t.t - whole;
      size_t k = 0;
      while (k < fracs_.size() && fracs_[k] != f) ++k;
      if (k == fracs_.size()) fracs_.push_back(f);
      q.frac = static_cast<int>(k);
      q.tInt = static_cast<int>(whole);
    }
    if ((q.tIsInt || q.frac >= 0) && q.tInt > maxTau_) maxTau_ = q.tInt;
    if (t.d > maxD_) maxD_ = t.d;
    if (t.c > maxC_) maxC_ = t.c;
    // Terms with g other than 1 take their own exponential during evaluation, so only the g = 1
    // exponents are listed for sharing.
    if (t.c > 0 && t.g == 1.0) {
      bool seen = false;
      for (int c : usedC_) seen = seen || c == t.c;
      if (!seen) usedC_.push_back(t.c);
    }
    power_.push_back(q);
  }
  eighths_ = !fracs_.empty();
  // Multiplying by 8 only shifts the binary exponent, so this test is exact. One fraction that is
  // not an eighth switches the whole set to exponentials.
  for (double f : fracs_) eighths_ = eighths_ && f * 8 == std::nearbyint(f * 8);
}

// kAll: every derivative; otherwise only phir and its tau-derivative (the
// energies of a state whose pressure is known), the same sums in the same
// order, so both agree to the last bit.
template <bool kAll>
void ResidualHelmholtz::EvaluateTerms(double tau, double delta, HelmholtzDerivs& out) const {
  // Powers of delta and tau by multiplication; exp(-delta^c) once per c.
  double dp[kMaxIntPower + 1];
  double tp[kMaxIntPower + 1];
  double ec[kMaxIntPower + 1];
  // The delta table must reach the largest c as well as the largest d, because the exponentials
  // read dp[c]. Both kinds of exponent have to lie within 0 to 63, the bounds of these arrays.
  const int nd = maxD_ > maxC_ ? maxD_ : maxC_;
  dp[0] = 1.0;
  for (int i = 1; i <= nd; ++i) dp[i] = dp[i - 1] * delta;
  // tau^i as tau^floor(i/2) tau^ceil(i/2): a chain of log2(i) products
  // instead of i (equations reach tau^50).
  tp[0] = 1.0;
  if (maxTau_ >= 1) tp[1] = tau;
  for (int i = 2; i <= maxTau_; ++i) tp[i] = tp[i >> 1] * tp[(i + 1) >> 1];
  // Entry 0 lets a term without an exponential read a factor of 1 through the same lookup.
  ec[0] = 1.0;
  for (int c : usedC_) ec[c] = std::exp(-dp[c]);
  const double lnTau = std::log(tau);
  double fr[kMaxIntPower + 1];
  // With more fractions than fr can hold, nf becomes 0 and the affected terms fall back to exp.
  const size_t nf = fracs_.size() <= kMaxIntPower + 1 ? fracs_.size() : 0;
  if (eighths_) {
    // Every fraction a multiple of 1/8: from the square, fourth and eighth
    // roots of tau.
    const double r2 = std::sqrt(tau), r4 = std::sqrt(r2), r8 = std::sqrt(r4);
    for (size_t k = 0; k < nf; ++k) {
      const int m = static_cast<int>(fracs_[k] * 8);
      // The bits of m choose the roots: 0.625 gives m = 5 (101b), hence tau^(1/2) * tau^(1/8).
      fr[k] = (m & 4 ? r2 : 1.0) * (m & 2 ? r4 : 1.0) * (m & 1 ? r8 : 1.0);
    }
  } else {
    for (size_t k = 0; k < nf; ++k) fr[k] = std::exp(fracs_[k] * lnTau);
  }

  double S = 0, Sd = 0, Sdd = 0, St = 0, Stt = 0, Sdt = 0;
  for (const Prepared& q : power_) {
    const double tpow = q.tIsInt ? tp[q.tInt]
                        : q.frac >= 0 && static_cast<size_t>(q.frac) < nf
                            ? tp[q.tInt] * fr[q.frac]
                            : std::exp(q.t * lnTau);
    const double e = q.g == 1.0 ? ec[q.c] : (q.c ? std::exp(-q.g * dp[q.c]) : 1.0);
    const double base = q.n * dp[q.d] * tpow * e;
    const double cdc = q.c ? q.g * q.c * dp[q.c] : 0.0;
    // k is delta times the logarithmic delta-slope of the term. Its own delta-slope times delta is
    // -c * cdc, which is where the extra part of Sdd comes from.
    const double k = q.d - cdc;
    S += base;
    St += base * q.t;
    if constexpr (kAll) {
      Sd += base * k;
      Sdd += base * (k * (k - 1.0) - q.c * cdc);
      Stt += base * q.t * (q.t - 1.0);
      Sdt += base * q.t * k;
    }
  }
  const double id = 1.0 / delta, it = 1.0 / tau;
  // The sums were kept free of 1/delta and 1/tau; the factors are applied once here instead of in
  // every term.
  double ar = S, ard = Sd * id, ardd = Sdd * id * id, art = St * it, artt = Stt * it * it,
         ardt = Sdt * id * it;

  for (const GaussianTerm& g : gauss_) {
    const double dd = delta - g.epsilon, dt = tau - g.gamma;
    const double tpow = g.t == 0.0                                   ? 1.0
                        : g.t == std::nearbyint(g.t) && std::fabs(g.t) <= 8 ? IntPow(tau, static_cast<int>(g.t))
                                                                             : std::exp(g.t * lnTau);
    const double base = g.n * IntPow(delta, g.d) * tpow *
                        std::exp(-g.alpha * dd * dd - g.beta * dt * dt);
    const double fd = g.d * id - 2.0 * g.alpha * dd;
    const double ft = g.t * it - 2.0 * g.beta * dt;
    ar += base;
    art += base * ft;
    if constexpr (kAll) {
      ard += base * fd;
      // Second derivative of an exponential form: the squared log-slope fd plus the slope of fd
      // itself.
      ardd += base * (fd * fd - g.d * id * id - 2.0 * g.alpha);
      artt += base * (ft * ft - g.t * it * it - 2.0 * g.beta);
      ardt += base * fd * ft;
    }
  }

  for (const GeneralTerm& q : general_) {
    // f = n delta^d tau^t E; ln f has the delta-slope A/delta and the
    // tau-slope B/tau.
    const double gl = q.g != 0.0 ? q.g * std::exp(q.l * std::log(delta)) : 0.0;
    const double hm = q.h != 0.0 ? q.h * std::exp(q.m * lnTau) : 0.0;
    const double f = q.n * std::exp(q.d * std::log(delta) + q.t * lnTau - gl - hm);
    const double A = q.d - q.l * gl, B = q.t - q.m * hm;
    ar += f;
    art += f * B * it;
    if constexpr (kAll) {
      ard += f * A * id;
      ardd += f * (A * A - A - q.l * q.l * gl) * id * id;
      artt += f * (B * B - B - q.m * q.m * hm) * it * it;
      ardt += f * A * B * id * it;
    }
  }

  // Powers of q = (delta - 1)^2 and of Delta from one logarithm each: q^y
  // and q^(y - 1) = q^y / q (0 at q = 0, as the terms take them there).
  const double dm1 = delta - 1.0;
  // At delta = 1 q is zero and its logarithm is undefined, so the powers below are set to 0 there.
  const double q = dm1 * dm1;
  const double lq = q > 0 ? std::log(q) : 0.0;
  // The terms of an equation share beta and a, often Delta too: each power
  // and logarithm is taken again only when its argument changed.
  double lastE2b = 0, qe = 0, lastA = 0, qa = 0, lastDelta = 0, lnDelta = 0;
  double lastC = 0, lastD = 0, psi = 0;
  bool first = true;
  for (const NonAnalyticTerm& t : nonAnalytic_) {
    const double e2b = 1.0 / (2.0 * t.beta);
    // The flag first forces the initial computation, since a term's values could equal the zeros
    // the remembered ones start from.
    if (first || e2b != lastE2b) qe = q > 0 ? std::exp(e2b * lq) : 0.0;  // q^(1/(2 beta))
    if (first || t.a != lastA) qa = q > 0 ? std::exp(t.a * lq) : 0.0;    // q^a
    lastE2b = e2b;
    lastA = t.a;
    const double qe1 = q > 0 ? qe / q : 0.0, qa1 = q > 0 ? qa / q : 0.0;
    const double qb1 = q > 0 ? qe * qe / q : 0.0;  // q^(1/beta - 1)
    const double theta = (1.0 - tau) + t.A * qe;
    const double Delta = theta * theta + t.B * qa;
    if (first || t.C != lastC || t.D != lastD)
      psi = std::exp(-t.C * q - t.D * (tau - 1.0) * (tau - 1.0));
    lastC = t.C;
    lastD = t.D;
    const double psiD = -2.0 * t.C * dm1 * psi;
    const double psiDD = (2.0 * t.C * q - 1.0) * 2.0 * t.C * psi;
    const double psiT = -2.0 * t.D * (tau - 1.0) * psi;
    const double psiTT = (2.0 * t.D * (tau - 1.0) * (tau - 1.0) - 1.0) * 2.0 * t.D * psi;
    const double psiDT = 4.0 * t.C * t.D * dm1 * (tau - 1.0) * psi;
    // dDelta/ddelta = (delta-1) * g with g free of negative powers of q.
    const double g = t.A * theta * (2.0 / t.beta) * qe1 + 2.0 * t.B * t.a * qa1;
    const double dDelta = dm1 * g;
    // Product rule on (delta - 1) * g: each factor (delta - 1)^2 is absorbed into a power of q,
    // which leaves no division by delta - 1.
    const double d2Delta = g + 4.0 * t.B * t.a * (t.a - 1.0) * qa1 +
                           2.0 * t.A * t.A / (t.beta * t.beta) * qb1 +
                           t.A * theta * (4.0 / t.beta) * (e2b - 1.0) * qe1;
    if (Delta > 0 && (first || Delta != lastDelta)) lnDelta = std::log(Delta);
    lastDelta = Delta;
    first = false;
    // At tau = 1, delta = 1 both theta and q vanish, so Delta is 0. Db, Db1 and Db2 are then 0,
    // and the term adds nothing to any sum.
    const double Db = Delta > 0 ? std::exp(t.b * lnDelta) : 0.0;  // Delta^b
    const double Db1 = Delta > 0 ? Db / Delta : 0.0;
    const double Db2 = Delta > 0 ? Db1 / Delta : 0.0;
    const double dDbD = t.b * Db1 * dDelta;
    const double d2DbD = t.b * (Db1 * d2Delta + (t.b - 1.0) * Db2 * dDelta * dDelta);
    // theta falls by one per unit of tau, hence the minus sign: Delta has the tau-slope -2 theta.
    const double dDbT = -2.0 * theta * t.b * Db1;
    const double d2DbT = 2.0 * t.b * Db1 + 4.0 * theta * theta * t.b * (t.b - 1.0) * Db2;
    const double d2DbDT = -t.A * t.b * (2.0 / t.beta) * Db1 * dm1 * qe1 -
                          2.0 * theta * t.b * (t.b - 1.0) * Db2 * dDelta;
    ar += t.n * Db * delta * psi;
    art += t.n * delta * (dDbT * psi + Db * psiT);
    if constexpr (kAll) {
      // The term is a product of Delta^b, delta and psi; these lines are the product rule over the
      // three factors.
      ard += t.n * (Db * (psi + delta * psiD) + dDbD * delta * psi);
      ardd += t.n * (Db * (2.0 * psiD + delta * psiDD) + 2.0 * dDbD * (psi + delta * psiD) +
                     d2DbD * delta * psi);
      artt += t.n * delta * (d2DbT * psi + 2.0 * dDbT * psiT + Db * psiTT);
      ardt += t.n * (Db * (psiT + delta * psiDT) + delta * dDbD * psiT +
                     dDbT * (psi + delta * psiD) + d2DbDT * delta * psi);
    }
  }
  out.ar += ar;
  out.ar_t += art;
  if constexpr (kAll) {
    out.ar_d += ard;
    out.ar_dd += ardd;
    out.ar_tt += artt;
    out.ar_dt += ardt;
  }
}

void ResidualHelmholtz::Evaluate(double tau, double delta, HelmholtzDerivs& out) const {
  EvaluateTerms<true>(tau, delta, out);
}

void ResidualHelmholtz::EvaluateEnergy(double tau, double delta, HelmholtzDerivs& out) const {
  EvaluateTerms<false>(tau, delta, out);
}

}  // namespace zor
