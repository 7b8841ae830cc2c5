// Martin-Hou closed-form functions and their iterative helpers: pressure and
// its derivatives, vapour, dew and liquid-density correlations, enthalpy,
// entropy, enthalpy of vaporization, the volume at (T, P), the saturation
// temperature of a pressure and the residuals of the state solvers.
#include <cmath>

#include "core/abort.h"
#include "core/arith.h"
#include "core/errors.h"
#include "properties/eos/martinhou.h"
#include "properties/eos/regula_falsi.h"

namespace zor {

int FreonFluidIndex = 0;
QQArray FreonQQ{};
FreonWorkRec FreonWork;

namespace {

constexpr double kLn10 = 2.302585093;

inline double Q(int i) { return FreonQQ[i]; }
inline double Tc() { return FreonQQ[MHQ::Tc]; }
inline double Pc() { return FreonQQ[MHQ::Pc]; }
inline bool HasDewCurve() { return FreonQQ[MHQ::G] > 0.001; }

// w = v - b, bounded to [1e-5, 1e12].
inline double W(double v) {
  double w = v - Q(MHQ::b);
  w = MinReal(w, 1e12);
  return MaxReal(w, 1e-5);
}
inline double EFac(double T) { return GuardedExp(-Q(MHQ::k) * T / Tc()); }

// The exponential term's e = exp(alpha v), or 0 when the term is left out.
inline double ExpTerm(double v, double limit) {
  const double av = Q(MHQ::alpha) * v;
  if (av == 0 || std::fabs(av) > limit) return 0;
  return GuardedExp(av);
}

// Integral of the exponential term from v to infinity (c' nonzero only).
inline double I6(double e) {
  const double a = Q(MHQ::alpha), cp = Q(MHQ::cprime);
  return (1.0 / a) * (1.0 / e - cp * SafeLn(1.0 + 1.0 / (e * cp)));
}

int VaporForm() {
  if (FreonFluidIndex >= 1 && FreonFluidIndex <= 8) return 1;
  if (FreonFluidIndex == 28) return 2;
  return 3;
}

}  // namespace

double FreonPressure(double T, double v) {
  const double w = W(v), E = EFac(T);
  double P = Q(MHQ::R) * T / w;
  double wi = w;
  for (int i = 2; i <= 5; ++i) {
    wi *= w;
    const int j = MHQ::A2 + 3 * (i - 2);
    P += (Q(j) + Q(j + 1) * T + Q(j + 2) * E) / wi;
  }
  const double e = ExpTerm(v, 30);
  if (e != 0) P += (Q(28) + Q(29) * T + Q(30) * E) / (e * (1 + Q(MHQ::cprime) * e));
  return P;
}

double FreonPressureDv(double T, double v) {
  const double w = W(v), E = EFac(T);
  double d = -Q(MHQ::R) * T / (w * w);
  double wi = w * w;
  for (int i = 2; i <= 5; ++i) {
    wi *= w;
    const int j = MHQ::A2 + 3 * (i - 2);
    d -= i * (Q(j) + Q(j + 1) * T + Q(j + 2) * E) / wi;
  }
  const double e = ExpTerm(v, 25);
  if (e != 0) {
    const double a = Q(MHQ::alpha), cp = Q(MHQ::cprime);
    const double F = -(a * e + 2 * a * cp * e * e) / ((e + cp * e * e) * (e + cp * e * e));
    d += (Q(28) + Q(29) * T + Q(30) * E) * F;
  }
  return d;
}

double FreonPressureDT(double T, double v) {
  const double w = W(v), E = EFac(T), kt = Q(MHQ::k) / Tc();
  double d = Q(MHQ::R) / w;
  double wi = w;
  for (int i = 2; i <= 5; ++i) {
    wi *= w;
    const int j = MHQ::A2 + 3 * (i - 2);
    d += (Q(j + 1) - Q(j + 2) * kt * E) / wi;
  }
  const double e = ExpTerm(v, 30);
  if (e != 0) d += (Q(29) - Q(30) * kt * E) / (e * (1 + Q(MHQ::cprime) * e));
  return d;
}

double FreonVaporPressure(double T) {
  if (!(T > 0 && T <= 20000)) {
    SetError(kMsgNoConvergence);
    return -999;
  }
  const double V1 = Q(8), V2 = Q(9), V3 = Q(10), V4 = Q(11), V5 = Q(12), V6 = Q(13);
  switch (VaporForm()) {
    case 1: {
      double y = V1 + V2 / T + V3 * DecimalLog(T) + V4 * T;
      if (T < V6) y += V5 * ((V6 - T) / T) * DecimalLog(V6 - T);
      return std::exp(kLn10 * y);
    }
    case 2: {
      const double tau = 1 - T / Tc();
      const double s = V1 * tau + V2 * Power(tau, 1.5) + V3 * Power(tau, 2.5) + V4 * IntPower(5, tau);
      return Pc() * std::exp(s / (T / Tc()));
    }
    default: {
      const double tau = 1 - T / Tc();
      return GuardedExp(V1 / T + V2 + V3 * T + V4 * Power(tau, 1.5) + V5 * T * T);
    }
  }
}

double FreonDewPressure(double T) {
  if (!(T > 0 && T <= 10000)) {
    SetError(kMsgNoConvergence);
    return -999;
  }
  const double tau = 1 - T / Tc();
  return GuardedExp(Q(48) / T + Q(49) + Q(50) * T + Q(51) * Power(tau, 1.5) + Q(52) * T * T);
}

double FreonLiquidDensity(double T) {
  const double tau = MaxReal(1 - T / Tc(), 1e-6);
  const double c = Power(tau, 1.0 / 3.0);
  return Q(1) + Q(2) * c + Q(3) * c * c + Q(4) * tau + Q(5) * c * c * c * c +
         Q(6) * SafeSqrt(tau) + Q(7) * tau * tau;
}

double FreonEnthalpy(double P, double v, double T) {
  if (T <= 0) {
    SetError(kMsgNoConvergence);
    return -999;
  }
  const double w = W(v), E = EFac(T);
  double h = Q(34) * T + Q(35) * T * T / 2 + Q(36) * T * T * T / 3 + Q(37) * T * T * T * T / 4 -
             Q(38) / T;
  h += kFreonJ * P * v;
  double sa = 0, sc = 0, wi = 1;
  for (int i = 2; i <= 5; ++i) {
    wi *= w;
    const int j = MHQ::A2 + 3 * (i - 2);
    sa += Q(j) / ((i - 1) * wi);
    sc += Q(j + 2) / ((i - 1) * wi);
  }
  if (Q(MHQ::cprime) != 0) {
    const double e = ExpTerm(v, 30);
    if (e != 0) {
      const double i6 = I6(e);
      sa += Q(28) * i6;
      sc += Q(30) * i6;
    }
  }
  h += kFreonJ * sa + kFreonJ * (1 + Q(MHQ::k) * T / Tc()) * E * sc + Q(MHQ::X);
  return h;
}

double FreonEntropy(double T, double v) {
  if (T <= 0) {
    SetError(kMsgNoConvergence);
    return -999;
  }
  const double w = W(v), E = EFac(T);
  double s = Q(34) * SafeLn(T) + Q(35) * T + Q(36) * T * T / 2 + Q(37) * T * T * T / 3 -
             Q(38) / (2 * T * T);
  s += kFreonJ * Q(MHQ::R) * SafeLn(w);
  double sb = 0, sc = 0, wi = 1;
  for (int i = 2; i <= 5; ++i) {
    wi *= w;
    const int j = MHQ::A2 + 3 * (i - 2);
    sb += Q(j + 1) / ((i - 1) * wi);
    sc += Q(j + 2) / ((i - 1) * wi);
  }
  if (Q(MHQ::cprime) != 0) {
    const double e = ExpTerm(v, 18);
    if (e != 0) {
      const double i6 = I6(e);
      sb += Q(29) * i6;
      sc += Q(30) * i6;
    }
  }
  s += -kFreonJ * sb + kFreonJ * (Q(MHQ::k) / Tc()) * E * sc + Q(MHQ::Y);
  return s;
}

double FreonIntEnergy() { return FreonWork.h - kFreonJu * FreonWork.P * FreonWork.v; }

double FreonHfg(double T, double vg, double vf, double P) {
  if (std::lround(Q(MHQ::G)) >= 1 && std::fabs(T - Tc()) > 1) {
    const double y = Power(1 - T / Tc(), 1.0 / 3.0) - Q(MHQ::y0);
    const double h =
        Q(57) + Q(58) * y + Q(59) * y * y + Q(60) * y * y * y + Q(61) * y * y * y * y;
    return h < 0 ? 0 : h;
  }
  const double V1 = Q(8), V2 = Q(9), V3 = Q(10), V4 = Q(11), V5 = Q(12), V6 = Q(13);
  double S;
  switch (VaporForm()) {
    case 1: {
      const double L = T < V6 ? V6 * SafeLn(V6 - T) / kLn10 : 0.0;
      S = -kLn10 * (V2 + V5 * L) / (T * T) + (V3 - V5) / T + kLn10 * V4;
      break;
    }
    case 2: {
      // Defined up to Tc; above it the slope of the last point below is kept
      // (tau held at 0).
      const double tau = MaxReal(1 - T / Tc(), 0.0);
      S = -(V1 + 1.5 * V2 * std::sqrt(tau) + 2.5 * V3 * Power(tau, 1.5) +
            5 * V4 * Power(tau, 4)) / T -
          Tc() * (V1 * tau + V2 * Power(tau, 1.5) + V3 * Power(tau, 2.5) + V4 * Power(tau, 5)) /
              (T * T);
      break;
    }
    default: {
      double tau = 1 - T / Tc();
      if (tau <= 0) tau = 1e-6;
      S = -V1 / (T * T) + V3 - 1.5 * V4 * SafeSqrt(tau) / Tc() + 2 * V5 * T;
      break;
    }
  }
  return kFreonJ * T * (vg - vf) * P * S;
}

// ---------------------------------------------------------------------------
// Volume at (T, P).

namespace {

// Newton's method on P(T, v) = P from the start factor f; answers the pass
// count, v the last estimate.
int VapourIteration(double T, double P, double f, double& v) {
  const double R = Q(MHQ::R);
  const double Zc = Pc() * Q(MHQ::vc) / (R * Tc());
  const double vs = R * T * f / P;
  const double tol = P > 1 ? 2e-5 * P : 1e-5 * vs;
  double vw = vs;
  int n = 0;
  for (;;) {
    PollAbort();
    const double r = FreonPressure(T, vw) - P;
    ++n;
    const double d = FreonPressureDv(T, vw);
    double step = r / d;
    double vn = vw - step;
    // A flat or overflowing isotherm gives no step: the search ends there
    // (an infinite step is never halved into range).
    if (!std::isfinite(vn)) return 51;
    while (vn < 1e-6 && vw > 0 && step > 1e-10) {
      step /= 2;
      vn = vw - step;
    }
    const double Z = P * vn / (R * T);
    if (Z < 0.9 * Zc) vn = Zc * R * T / P;
    v = vn;
    vw = vn;
    double measure = std::fabs(r);
    if ((std::fabs(r) < tol && d > 0) || Z < 0.05) {
      vw = 0.9 * vs;
      measure = 1;
    }
    if (measure < tol || n > 50 || AbortFlag) break;
  }
  return n;
}

// The gas root of P(T, v) = P by a bracket: from beyond the ideal-gas
// volume the isotherm is walked down in small steps while it rises
// (dP/dv < 0, the mechanically stable gas), and the first crossing of P is
// closed by regula falsi to the precision of v. Near the critical point,
// where the isotherm is almost flat, Newton's steps overshoot into the
// two-phase loop; the walk cannot. False when the isotherm turns (the gas
// spinodal) or reaches the co-volume before it crosses P.
bool GasVolumeByBracket(double T, double P, double& v) {
  const double b = Q(MHQ::b);
  double hi = 2 * Q(MHQ::R) * T / P;
  double fhi = FreonPressure(T, hi) - P;
  for (int i = 0; i < 8 && fhi >= 0; ++i) {
    hi *= 4;
    fhi = FreonPressure(T, hi) - P;
  }
  if (!(fhi < 0)) return false;
  for (int i = 0; i < 200; ++i) {
    const double lo = hi * 0.92;
    if (lo <= b) return false;
    const double flo = FreonPressure(T, lo) - P;
    if (!std::isfinite(flo)) return false;
    if (flo >= 0) {
      double a = lo, fa = flo, c = hi, fc = fhi;
      int side = 0;
      v = lo;
      if (flo == 0) return true;
      for (int it = 0; it < 200 && c - a > 1e-14 * c; ++it) {
        double X = c - fc * (c - a) / (fc - fa);
        if (!(X > a && X < c)) X = 0.5 * (a + c);
        const double fx = FreonPressure(T, X) - P;
        v = X;
        if (fx == 0) break;
        IllinoisStep(X, fx, c, fc, a, fa, side);
      }
      return FreonPressureDv(T, v) < 0;
    }
    if (!(FreonPressureDv(T, lo) < 0)) return false;
    hi = lo;
    fhi = flo;
  }
  return false;
}

}  // namespace

void FreonVolume(double T, double P, double& v) {
  const double vl = 1.0 / FreonLiquidDensity(T);
  if (P - FreonVaporPressure(T) > 1e-5 && T < Tc()) {
    v = vl;
    return;
  }
  // A non-positive pressure has no vapour volume: refused, never replaced
  // by another pressure.
  if (!(P > 0)) {
    SetError(kMsgPressureNotPositive);
    v = vl;
    return;
  }
  // A pressure so low that the ideal-gas volume overflows (a trial
  // temperature far below the fluid's range) has no volume to iterate on.
  if (!(P >= 1e-200 * Q(MHQ::R) * T)) {
    SetError(kMsgNoConvergence);
    v = vl;
    return;
  }
  int n = VapourIteration(T, P, 1.0, v);
  if (AbortFlag) SetError(kMsgCancelled);  // the current estimate stands
  if (ErrorState > 0 || n <= 50) return;
  n = VapourIteration(T, P, 0.4, v);
  if (n <= 50) return;
  if (GasVolumeByBracket(T, P, v)) return;
  v = Q(MHQ::vc) * (Pc() / P) * (T / Tc());
  if (std::fabs(T / Tc() - 1) > 0.05) SetError(kMsgNoConvergence);
}

double FreonSatTemperature(double P) {
  ClearError();
  double T1 = 0.75 * Tc();
  double r1 = P - FreonVaporPressure(T1);
  const double dir = r1 > 0 ? 1.0 : -1.0;
  double T2 = T1, r2 = r1;
  auto sign = [](double x) { return x >= 0 ? 1 : -1; };
  // Bracket search, bounded: upward it ends at Tc - 0.01, downward at 0.
  for (int i = 0; i < 200; ++i) {
    double Tn = T2 + dir * 0.02 * Tc();
    if (Tn > Tc()) Tn = Tc() - 0.01;
    const bool atTop = T2 == Tc() - 0.01 && Tn == T2;
    T2 = Tn;
    if (T2 < 0) break;
    r2 = P - FreonVaporPressure(T2);
    if (ErrorState > 0) return T2;
    if (sign(r2) != sign(r1)) break;
    if (atTop) return Tc();  // above the vapour pressure at Tc
  }
  if (sign(r2) == sign(r1)) {
    SetError(kMsgNoConvergence);
    return T2 < 0 ? 0 : T2;
  }
  double T = T1;
  for (int n = 1;; ++n) {
    T = T1 - r1 * (T2 - T1) / (r2 - r1);
    const double r = P - FreonVaporPressure(T);
    if (sign(r) != sign(r1)) {
      T2 = T;
      r2 = r;
    } else {
      T1 = T;
      r1 = r;
    }
    if (std::fabs(r) < 0.1) break;
    if (n >= 51) {
      SetError(kMsgNoConvergence);
      break;
    }
  }
  return T;
}

// ---------------------------------------------------------------------------
// Residuals.

namespace {

struct SatAt {
  double Px, vg, vf, hg, sg, hfg;
};

// The saturated state at T and quality x; false on an error after the
// saturation pressure.
bool SatState(double T, double x, bool blend, SatAt& s) {
  s.Px = FreonVaporPressure(T);
  if (blend && HasDewCurve()) s.Px += x * (FreonDewPressure(T) - s.Px);
  if (ErrorState > 0) return false;
  s.vg = FreonVolumeOf(T, s.Px);
  s.vf = 1.0 / FreonLiquidDensity(T);
  s.hg = FreonEnthalpy(s.Px, s.vg, T);
  s.sg = FreonEntropy(T, s.vg);
  s.hfg = FreonHfg(T, s.vg, s.vf, s.Px);
  return true;
}

}  // namespace

void ResPsat(double& Res, double, double Target, double X) { Res = FreonVaporPressure(X) - Target; }
void ResPdew(double& Res, double, double Target, double X) { Res = FreonDewPressure(X) - Target; }

void ResVolumeTx(double& Res, double Given, double Target, double X) {
  SatAt s;
  if (!SatState(X, Given, true, s)) return;
  Res = Given * s.vg + (1 - Given) * s.vf - Target;
}

// A volume at or below the co-volume lies outside the equation of state:
// refused, so that no root is taken there.
bool VolumeOutside(double v, double& Res) {
  if (v > Q(MHQ::b) && v < 1e12) return false;
  SetError(kMsgNoConvergence);
  Res = -999;
  return true;
}

void ResEnthalpyTv(double& Res, double Given, double Target, double X) {
  if (VolumeOutside(X, Res)) return;
  if (Given <= 0) {
    SetError(kMsgNoConvergence);
    Res = -999;
    return;
  }
  Res = FreonEnthalpy(FreonPressure(Given, X), X, Given) - Target;
}

void ResEntropyTv(double& Res, double Given, double Target, double X) {
  if (VolumeOutside(X, Res)) return;
  Res = FreonEntropy(Given, X) - Target;
}
void ResEntropyvT(double& Res, double Given, double Target, double X) {
  Res = FreonEntropy(X, Given) - Target;
}

void ResEntropyTx(double& Res, double Given, double Target, double X) {
  SatAt s;
  if (!SatState(X, Given, true, s)) {
    Res = -999;
    return;
  }
  Res = s.sg - (1 - Given) * s.hfg / X - Target;
}

void ResEnthalpyTx(double& Res, double Given, double Target, double X) {
  SatAt s;
  if (!SatState(X, Given, true, s)) {
    Res = -999;
    return;
  }
  Res = s.hg - (1 - Given) * s.hfg - Target;
}

void ResIntEnergyTx(double& Res, double Given, double Target, double X) {
  SatAt s;
  if (!SatState(X, Given, true, s)) {
    Res = -999;
    return;
  }
  Res = s.hg - (1 - Given) * s.hfg - kFreonJu * s.Px * ((1 - Given) * s.vf + Given * s.vg) -
        Target;
}

void ResEntropyTP(double& Res, double Given, double Target, double X) {
  const double Ps = FreonVaporPressure(X);
  if (ErrorState > 0) {
    Res = -999;
    return;
  }
  // Gas at or below the vapour pressure, and at any pressure above Tc, as
  // the (T, P) pair forms the state.
  if (Given <= Ps || Given > Pc() || X > Tc()) {
    Res = FreonEntropy(X, FreonVolumeOf(X, Given)) - Target;
  } else {
    SatAt s;
    if (!SatState(X, 0, false, s)) {
      Res = -999;
      return;
    }
    Res = s.sg - s.hfg / X - Target;
  }
}

void ResEnthalpyTP(double& Res, double Given, double Target, double X) {
  const double Ps = FreonVaporPressure(X);
  if (ErrorState > 0) {
    Res = -999;
    return;
  }
  if (Given <= Ps || X > Tc()) {
    Res = FreonEnthalpy(Given, FreonVolumeOf(X, Given), X) - Target;
  } else {
    SatAt s;
    if (!SatState(X, 0, false, s)) {
      Res = -999;
      return;
    }
    Res = s.hg - s.hfg - Target;
  }
}

void ResIntEnergyTP(double& Res, double Given, double Target, double X) {
  FreonWork.v = FreonVolumeOf(Given, X);
  if (ErrorState > 0) {
    Res = -999;
    return;
  }
  FreonWork.h = FreonEnthalpy(X, FreonWork.v, Given);
  Res = Target - FreonIntEnergy();
}

void ResIntEnergyTPBlend(double& Res, double Given, double Target, double X) {
  const double T = X, P = Given;
  const double Pb = FreonVaporPressure(T);
  const double Pd = HasDewCurve() ? FreonDewPressure(T) : Pb;
  if (ErrorState > 0) {
    Res = -999;
    return;
  }
  if (P > Pb) {
    const double vf = 1.0 / FreonLiquidDensity(T);
    const double vg = FreonVolumeOf(T, Pb);
    const double hfg = FreonHfg(T, vg, vf, Pb);
    FreonWork.h = FreonEnthalpy(Pb, vg, T) - hfg;
    FreonWork.v = vf;
  } else if (P < Pd) {
    FreonWork.v = FreonVolumeOf(T, P);
    FreonWork.h = FreonEnthalpy(P, FreonWork.v, T);
  } else {
    // Inside the glide; a pure fluid meets this branch only at P = Pb, where
    // the state is taken as saturated liquid.
    FreonWork.x = Pd != Pb ? (P - Pb) / (Pd - Pb) : 0.0;
    const double vf = 1.0 / FreonLiquidDensity(T);
    const double vg = FreonVolumeOf(T, P);
    const double hfg = FreonHfg(T, vg, vf, P);
    FreonWork.h = FreonEnthalpy(P, vg, T) - (1 - FreonWork.x) * hfg;
    FreonWork.v = (1 - FreonWork.x) * vf + FreonWork.x * vg;
  }
  Res = Target - (FreonWork.h - kFreonJu * FreonWork.P * FreonWork.v);
}

// ---------------------------------------------------------------------------
// Root finder.

double ClampQuality(double x) {
  if (x > -1e-4 && x < 0) return 0;
  if (x > 1 && x < 1 + 1e-4) return 1;
  return x;
}

void FreonNewton(double& X, FreonResidual res, double Given, double Target, double Tol) {
  double R = 0;
  res(R, Given, Target, X);
  if (ErrorState > 0) return;
  for (int count = 1;; ++count) {
    PollAbort();
    const double X0 = X, R0 = R;
    X = X0 + MaxReal(Tol, Tol * X0);
    res(R, Given, Target, X);
    if (ErrorState > 0) return;
    const double slope = (R - R0) / (X - X0);
    if (std::fabs(slope) < 1e-10) {
      SetError(kMsgNoConvergence);
      return;
    }
    double step = 2 * R0 / slope;
    for (int trial = 0; trial < 11; ++trial) {
      PollAbort();
      step /= 2;
      X = X0 - step;
      ClearError();
      res(R, Given, Target, X);
      if (std::fabs(R) < std::fabs(R0) && ErrorState <= 0) break;
    }
    if (AbortFlag) {
      SetError(kMsgCancelled);
      return;
    }
    const bool done = Tol > std::fabs(step / X) || std::fabs(step) < 1e-6;
    if (count > 50) {
      SetError(kMsgNoConvergence);
      return;
    }
    if (ErrorState > 0) return;
    if (done) {
      // A tiny step at a jump of the residual (a phase boundary) is no root:
      // such an end is reported as not converged.
      if (!(std::fabs(R) <= 1e-3 * MaxReal(std::fabs(Target), 1.0))) SetError(kMsgNoConvergence);
      return;
    }
  }
}

}  // namespace zor
