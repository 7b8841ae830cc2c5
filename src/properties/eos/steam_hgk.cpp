#include "properties/eos/steam_hgk.h"

#include <algorithm>
#include <cmath>

#include "core/arith.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/numformat.h"

namespace zor::hgk {
namespace {

// ---------------------------------------------------------------------------
// Constants of the formulation (Haar, Gallagher and Kell 1984, Appendix A;
// ideal-gas part after Woolley 1980).

// The four additional terms: T_j, rho_j, beta_j, alpha_j.
constexpr double kAddT[4] = {640.0, 640.0, 641.6, 270.0};
constexpr double kAddRho[4] = {0.319, 0.319, 0.319, 1.55};
constexpr double kAddBeta[4] = {20000.0, 20000.0, 40000.0, 25.0};
constexpr double kAddAlpha[4] = {34.0, 40.0, 30.0, 1050.0};

// Base function: b-series and B-series; term i (i >= 3, 1-based) multiplies
// (T0/T)^(i-2); b_2 multiplies ln(T/T0); B_2 is not used.
constexpr double kBCoef[10] = {0.7478629, -0.3540782, 0, 0, 0.007159876, 0, -0.003528426, 0, 0, 0};
constexpr double kBBCoef[10] = {1.1278334, 0, -0.5944001, -5.010996, 0, 0.63684256, 0, 0, 0, 0};

// Term coefficients g_1..g_40 (J/g).
constexpr double kG[40] = {
    -0.53062968529023e3, 0.22744901424408e4,  0.78779333020687e3,  -0.69830527374994e2,
    0.17863832875422e5,  -0.39514731563338e5, 0.33803884280753e5,  -0.13855050202703e5,
    -0.25637436613260e6, 0.48212575981415e6,  -0.34183016969660e6, 0.12223156417448e6,
    0.11797433655832e7,  -0.21734810110373e7, 0.10829952168620e7,  -0.25441998064049e6,
    -0.31377774947767e7, 0.52911910757704e7,  -0.13802577177877e7, -0.25109914369001e6,
    0.46561826115608e7,  -0.72752773275387e7, 0.41774246148294e6,  0.14016358244614e7,
    -0.31555231392127e7, 0.47929666384584e7,  0.40912664781209e6,  -0.13626369388386e7,
    0.69625220862664e6,  -0.10834900096447e7, -0.22722827401688e6, 0.38365486000660e6,
    0.68833257944332e4,  0.21757245522644e5,  -0.26627944829770e4, -0.70730418082074e5,
    -0.225,              -1.68,               0.055,               -93.0};
// n_i and m_i: for i <= 36 the published exponents are k = n + 1 and l = m - 1;
// for i = 37..40 n is the exponent of delta inside the exponential and m the
// power of delta.
constexpr int kKExp[40] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4,
                           5, 5, 5, 5, 6, 6, 6, 6, 8, 8, 8, 8, 2, 2, 0, 4, 2, 2, 2, 4};
constexpr int kLExp[40] = {2, 3, 5, 7, 2, 3, 5, 7, 2, 3, 5, 7, 2, 3, 5, 7, 2, 3, 5, 7,
                           2, 3, 5, 7, 2, 3, 5, 7, 2, 3, 5, 7, 1, 4, 4, 4, 0, 2, 0, 0};

// Ideal-gas coefficients c_1..c_18.
constexpr double kIdealCoef[18] = {
    0.197302710180e2,  0.209662681977e2,  -0.483429455355e0,  0.605743189245e1,
    0.225602388500e2,  -0.987532442000e1, -0.431355385130e1,  0.458155781000e0,
    -0.477549018830e-1, 0.412384606330e-2, -0.279290528520e-3, 0.144816952610e-4,
    -0.564736587480e-6, 0.162004460000e-7, -0.330382279600e-9, 0.451916067368e-11,
    -0.370734122710e-13, 0.137546068238e-15};

// Auxiliary vapour-pressure equation a_1..a_8.
constexpr double kPsatCoef[8] = {-7.8889166, 2.5514255, -6.716169, 33.239495,
                                 -105.38479, 174.35319, -148.39348, 48.631602};

constexpr double kUConst = 4328.455039;  // K, fixes u of the reference state
constexpr double kSConst = 7.6180802;    // fixes s of the reference state

// ---------------------------------------------------------------------------
// Memos.
bool memoOn = true;

struct BaseMemoRec {
  double T = 0;
  double b = 0, B = 0, dbdT = 0, dBdT = 0;
} baseMemo;

struct ResidualMemoRec {
  double T = -999, rho = -999;
  double sR = 0, uRT = 0, Pr = 0, dPr = 0;
} residualMemo;

struct IdealMemoRec {
  double T = -999;
  double uRT = 0, sR = 0;
} idealMemo;

void BaseCoefficients(double T) {
  if (memoOn && baseMemo.T == T) return;
  const double r = kT0 / T;
  double b = kBCoef[0] + kBCoef[1] * SafeLn(T / kT0);
  double B = kBBCoef[0];
  double dbdT = kBCoef[1] / T, dBdT = 0;
  double rp = 1;
  for (int i = 3; i <= 10; ++i) {
    rp *= r;  // (T0/T)^(i-2)
    const int k = i - 2;
    b += kBCoef[i - 1] * rp;
    B += kBBCoef[i - 1] * rp;
    dbdT -= k * kBCoef[i - 1] * rp / T;
    dBdT -= k * kBBCoef[i - 1] * rp / T;
  }
  baseMemo = {T, b, B, dbdT, dBdT};
}

struct BaseValues {
  double y, Zb, dZb, uRT, sR;
};

BaseValues BaseFunction(double T, double rho) {
  BaseCoefficients(T);
  const double b = baseMemo.b, B = baseMemo.B;
  const double q = B / b - 3.5;
  const double y = b * rho / 4.0;
  const double x = 1.0 - y;
  const double x3 = x * x * x;
  const double num = 1 + 11 * y + 44.333333333333 * y * y;
  BaseValues r;
  r.y = y;
  r.Zb = num / x3 + 4 * y * q;
  r.dZb = 3 * num / (x3 * x) + (11 + 88.666666666666 * y) / x3 + 4 * q;
  const double aRT = -SafeLn(x) - 43.333333333333 / x + 28.16666667 / (x * x) + 4 * y * q +
                     15.166666667 + SafeLn(rho * T * kR / 0.101325);
  r.uRT = -T * baseMemo.dbdT * (r.Zb - 1 - rho * B) / b - rho * T * baseMemo.dBdT;
  r.sR = r.uRT - aRT;
  return r;
}

void ResidualFunction(double T, double rho) {
  if (memoOn && residualMemo.T == T && residualMemo.rho == rho) return;
  const double e = std::exp(-rho);
  const double RT = kR * T;
  const double tr = kT0 / T;
  double Pr = 0, dPr = 0, aRT = 0, dAdT = 0;
  // Powers of T0/T for l = -1..6 (l = m - 1 with m = 0..7).
  double trPow[9];
  trPow[0] = 1;
  for (int i = 1; i < 9; ++i) trPow[i] = trPow[i - 1] * tr;
  const double rho2e = rho * rho * e;
  const double ome = 1.0 - e;
  int kPrev = -1;
  double omeK = 1, omeK1 = 1;  // (1-e)^k and (1-e)^(k-1)
  for (int i = 0; i < 36; ++i) {
    const int k = kKExp[i] + 1;
    const int l = kLExp[i] - 1;
    if (k != kPrev) {
      omeK1 = IntPower(k - 1, ome);
      omeK = omeK1 * ome;
      kPrev = k;
    }
    const double g = kG[i];
    const double tl = trPow[l];
    const double Pi = g * rho2e * omeK1 * tl;
    Pr += Pi;
    dPr += (2.0 / rho - 1.0 + (k - 1) * e / ome) * Pi;
    aRT += g * omeK * tl / (k * RT);
    dAdT -= l * g * omeK * trPow[l + 1] / (k * kT0);
  }
  for (int i = 36; i < 40; ++i) {
    const double g = kG[i];
    if (g == 0) break;
    const int j = i - 36;
    const int p = kKExp[i], m = kLExp[i];
    double d = rho / kAddRho[j] - 1.0;
    if (std::fabs(d) < 1e-10) d = 1e-10;
    const double tau = T / kAddT[j] - 1.0;
    const double psi = IntPower(m, d) * std::exp(-kAddAlpha[j] * IntPower(p, d)) *
                       std::exp(-kAddBeta[j] * tau * tau);
    const double w = m / d - p * kAddAlpha[j] * IntPower(p - 1, d);
    const double F = w * rho * rho * psi / kAddRho[j];
    Pr += g * F;
    const double rr = rho / kAddRho[j];
    dPr += g * (F * (2.0 / rho + w / kAddRho[j]) -
                rr * rr * psi * (m / (d * d) + p * (p - 1) * kAddAlpha[j] * IntPower(p - 2, d)));
    dAdT -= 2.0 * g * kAddBeta[j] * tau * psi / kAddT[j];
    aRT += g * psi / RT;
  }
  residualMemo.T = T;
  residualMemo.rho = rho;
  residualMemo.sR = -dAdT / kR;
  residualMemo.uRT = aRT + residualMemo.sR;
  residualMemo.Pr = Pr;
  residualMemo.dPr = dPr;
}

void IdealGasPart(double T) {
  if (memoOn && idealMemo.T == T) return;
  const double th = T / 100.0;
  const double L = SafeLn(th);
  double gi = -(kIdealCoef[0] / th + kIdealCoef[1]) * L;
  double hi = kIdealCoef[1] + kIdealCoef[0] * (1 - L) / th;
  double tp = th * th * th;  // theta^(j-6) for j = 3 is theta^-3
  tp = 1.0 / tp;
  for (int j = 3; j <= 18; ++j) {
    const double c = kIdealCoef[j - 1];
    gi -= c * tp;
    hi += (j - 6) * c * tp;
    tp *= th;
  }
  idealMemo.T = T;
  idealMemo.uRT = hi - 1;
  idealMemo.sR = idealMemo.uRT - (gi - 1);
}

}  // namespace

void SetMemoEnabled(bool on) {
  memoOn = on;
  InvalidateMemos();
}
bool MemoEnabled() { return memoOn; }

void InvalidateMemos() {
  baseMemo.T = -999;
  residualMemo.T = -999;
  residualMemo.rho = -999;
  idealMemo.T = -999;
}

void PressureAt(double T, double rho, double& P, double& dPdrho) {
  const BaseValues bv = BaseFunction(T, rho);
  ResidualFunction(T, rho);
  const double RT = kR * T;
  P = RT * rho * bv.Zb + residualMemo.Pr;
  dPdrho = RT * (bv.Zb + bv.y * bv.dZb) + residualMemo.dPr;
}

void ReducedProperties(double T, double rho, double& uRT, double& hRT, double& sR) {
  IdealGasPart(T);
  ResidualFunction(T, rho);
  const BaseValues bv = BaseFunction(T, rho);
  const double RT = kR * T;
  uRT = bv.uRT + residualMemo.uRT + idealMemo.uRT + kUConst / T;
  hRT = uRT + bv.Zb + residualMemo.Pr / (RT * rho);
  sR = bv.sR + residualMemo.sR + idealMemo.sR - kSConst;
}

bool CvAndSoundSpeed(double T, double rho, double& cv, double& w) {
  // A step of 1e-5 T keeps the truncation error of the differences far
  // below the formulation's accuracy and the rounding error near 1e-11.
  const double dT = 1e-5 * T;
  double uRT, hRT, sR, P1, P2, dPdrho, P, dummy;
  ReducedProperties(T + dT, rho, uRT, hRT, sR);
  const double u1 = uRT * kR * (T + dT);
  PressureAt(T + dT, rho, P1, dummy);
  ReducedProperties(T - dT, rho, uRT, hRT, sR);
  const double u2 = uRT * kR * (T - dT);
  PressureAt(T - dT, rho, P2, dummy);
  PressureAt(T, rho, P, dPdrho);
  cv = (u1 - u2) / (2 * dT);                 // J/(g K) = kJ/(kg K)
  const double dPdT = (P1 - P2) / (2 * dT);  // MPa/K
  // MPa per g/cm^3 is 1000 m^2/s^2, and so is T (dP/dT)^2 / (rho^2 cv).
  const double w2 = 1000.0 * (dPdrho + T * dPdT * dPdT / (rho * rho * cv));
  if (!(cv > 0) || !(w2 > 0) || !std::isfinite(w2)) return false;
  w = std::sqrt(w2);
  return true;
}

double DensityAtTP(double T, double P, double rho0) {
  double rho = rho0;
  int n = 0;
  for (;;) {
    ++n;
    if (rho <= 0) rho = 1e-8;
    if (rho > 1.9) rho = 1.9;
    double Pr, dPd;
    PressureAt(T, rho, Pr, dPd);
    if (dPd <= 0) {
      // Inside the dome: move away from it and try again.
      rho *= rho0 < 0.2967 ? 0.98 : 1.02;
      if (n <= 10) continue;
    }
    double s = 1.1 * dPd;
    if (s < 0.1) s = 0.1;
    const double r = std::fabs(1.0 - Pr / P);
    if (r < 1e-8 || (rho0 > 0.3 && r < 1e-7) || (rho0 > 0.7 && r < 1e-6)) return rho;
    double d = (P - Pr) / s;
    if (std::fabs(d) > 0.1) d = d > 0 ? 0.1 : -0.1;
    rho += d;
    if (rho <= 0) rho = 1e-8;
    if (n > 30) return rho;
  }
}

double PolishDensity(double T, double P, double rho) {
  for (int n = 0; n < 6; ++n) {
    double Pr, dPd;
    PressureAt(T, rho, Pr, dPd);
    if (!(dPd > 0)) break;
    const double d = (P - Pr) / dPd;
    if (!(std::fabs(d) < 0.01 * rho)) break;
    rho += d;
    // The error left after a step is of the order of the step squared.
    if (std::fabs(d) <= 1e-9 * rho) break;
  }
  return rho;
}

bool TemperatureAtDensity(double P, double rho, double T0, double& T) {
  // Newton steps on the pressure of the isochore, from a start on the stable
  // side of the dome (the saturation temperature of P, or the top of the
  // dome above the critical pressure). Along a liquid isochore the pressure
  // is convex in T and the start lies above the root, along a vapour
  // isochore it is concave and the start lies below: either way the steps
  // close in from one side and never cross into the dome, where the
  // formulation's loop has other roots.
  constexpr double kLo = 200.0, kHi = 5000.0;
  auto F = [&](double t) {
    double p, dPd;
    PressureAt(t, rho, p, dPd);
    return p - P;
  };
  T = T0;
  double Fv = F(T);
  for (int n = 0; n < 40; ++n) {
    if (!std::isfinite(Fv)) return false;
    if (Fv == 0) return true;
    const double h = 1e-7 * T;
    const double slope = (F(T + h) - Fv) / h;
    if (!(slope > 0)) return false;
    double step = -Fv / slope;
    const double cap = 0.3 * T;
    if (std::fabs(step) > cap) step = step > 0 ? cap : -cap;
    const double Tn = std::min(kHi, std::max(kLo, T + step));
    if (Tn == T) return std::fabs(Fv) <= 1e-10 * P;
    T = Tn;
    Fv = F(T);
    // Newton's error after a step is of the order of the step squared.
    if (std::fabs(step) <= 1e-9 * T) return std::isfinite(Fv);
  }
  return false;
}

double AuxSatPressure(double T) {
  if (T < 273.15) {
    const double lnP = -5674.5359 / T - 0.51523057 - 0.009677843 * T + 6.2215701e-7 * T * T +
                       2.0747825e-9 * T * T * T - 9.484024e-13 * T * T * T * T +
                       4.1635019 * SafeLn(T);
    return GuardedExp(lnP) / 1000.0;
  }
  if (T <= 314.0) return 0.1 * GuardedExp(6.3573118 - 8858.843 / T + 607.56335 * Power(T, -0.6));
  const double V = T / 647.1422;
  const double W = std::fabs(1.0 - V);
  double sum = 0;
  for (int i = 1; i <= 8; ++i) sum += kPsatCoef[i - 1] * Power(W, (i + 1) / 2.0);
  return 22.064 * GuardedExp(sum / V);
}

double AuxSatPressureSlope(double T) {
  const double V = T / 647.1422;
  const double W = 1.0 - V;
  double B = 0, C = 0;
  for (int i = 1; i <= 8; ++i) {
    const double y = kPsatCoef[i - 1] * Power(W, (i + 1) / 2.0);
    B += y;
    C += (y / W) * (0.5 - 0.5 * i - 1.0 / V);
  }
  return 22.064 * GuardedExp(B / V) * C;
}

double SublimationTemperature(double P) {
  double Ta = 268.15, Tb = 266.15;
  double fa = AuxSatPressure(Ta) - P;
  double fb = AuxSatPressure(Tb) - P;
  double Tnew = Tb;
  for (int n = 1; n <= 20; ++n) {
    if (fb == fa) break;
    Tnew = Tb - fb * (Tb - Ta) / (fb - fa);
    Ta = Tb;
    fa = fb;
    Tb = Tnew;
    fb = AuxSatPressure(Tb) - P;
    if (std::fabs(fb) < 1e-6 || ErrorState > 0) return Tnew;
  }
  if (std::fabs(fb) < 1e-6) return Tnew;
  SetError(kMsgNoConvergence);
  return Tnew;
}

double IceEnthalpy(double p, double T) {
  return -647.595 + 0.274292 * T + 0.002910583 * T * T + 1.083437e-6 * T * T * T + 1.07 * p;
}

double IceEntropy(double p, double T) {
  return 0.274292 * SafeLn(T) + 0.00582198 * T + 1.625155e-6 * T * T - 4.470727 +
         (7.43288e-10 * T - 2.49936e-8) * (101.325 - 1000.0 * p);
}

double IceIhMeltingPressure(double T) {
  // IAPWS release on the melting and sublimation pressures (2011), ice Ih,
  // reduced at the triple point 273.16 K, 611.657 Pa. Below 251.165 K (its
  // triple point with ice III and the liquid) the curve is extrapolated.
  const double theta = T / 273.16;
  return 611.657e-6 * (1 - 0.626e6 * (1 - std::pow(theta, -3)) +
                       0.197135e6 * (1 - std::pow(theta, 21.2)));
}

double IceState(double T, double& PkPa, double& v, double& h, double& s, double& u) {
  double p = PkPa / 1000.0;
  const double pSub = AuxSatPressure(T);
  if (p < pSub) p = pSub;
  const double v0 = 0.001070003 - 2.49936e-8 * T + 3.71611e-10 * T * T;
  v = v0 * (1.0 - (8.875 + 0.0165 * T) * 1e-5 * (p - pSub));
  h = IceEnthalpy(pSub, T);
  s = IceEntropy(pSub, T);
  u = h - 1000.0 * p * v;
  PkPa = 1000.0 * p;
  return pSub;
}

double SatCorrection(double T, double P, double& rhoL, double& rhoV) {
  if (T > 646.3) {
    const double Tp = T < kTSatMax ? T : kTSatMax;
    BaseCoefficients(Tp);
    const double g = 1.0 - Tp / 647.1422;
    rhoL = 0.32055176 + 1.3981 * Power(g, 0.43822);
    rhoV = 0.32356942 - 1.29490281 * Power(g, 0.4282);
    return 0;
  }
  if (T >= 273.15) {
    const double rl0 = rhoL > 0 ? rhoL : 1.11 - 0.0004 * T;
    BaseCoefficients(T);
    rhoL = DensityAtTP(T, P, rl0);
    double u, h, s;
    ReducedProperties(T, rhoL, u, h, s);
    const double gl = h - s;
    const double rv0 = rhoV > 0 ? rhoV : P / (kR * T);
    rhoV = DensityAtTP(T, P, rv0);
    if (rhoV < 5e-7) rhoV = 5e-7;
    ReducedProperties(T, rhoV, u, h, s);
    return gl - (h - s);
  }
  double Pk = -1, v, h, s, u;
  const double pSub = IceState(T, Pk, v, h, s, u);
  rhoL = 1.0 / v;
  double f = 1.0002355 + 1.44734666e-4 * T - 7.96709959e-7 * T * T - 6.5253931e-8 * T * T * T;
  if (f < 0.997) f = 0.997;
  if (f > 1.0001) f = 1.0001;
  rhoV = f * 1000.0 * pSub / (kR * T);
  return 0;
}

double SatPressureAtT(double T, double& rhoL, double& rhoV) {
  double P = AuxSatPressure(T);
  for (int n = 1;; ++n) {
    const double dG = SatCorrection(T, P, rhoL, rhoV);
    if (T < 273.15 && dG == 0) break;
    const double d = 1.0 / rhoV - 1.0 / rhoL;
    if (std::fabs(d) > 1e-6) P += dG * kR * T / d;
    if (n >= 26) {
      SetError(kMsgNoConvergence);
      break;
    }
    if (std::fabs(dG) < 1e-6 || ErrorState > 0) break;
  }
  return P;
}

double SatTemperature(double PkPa) {
  const double p = PkPa / 1000.0;
  if (p < 0) {
    SetError(kMsgZeroOrNegativePressure);
    return kFail;
  }
  if (p < 6.109e-4) return SublimationTemperature(p);
  if (p > 22.064) {
    SetError(kMsgAboveCritical);
    return kFail;
  }
  const double L = std::log(p) + 2.302585;
  double T = 372.83 + L * (22.7589 + L * (2.3819 + L * (0.24834 + L * 0.0193855)));
  // The slope of the auxiliary curve brings T within 1e-5 of the pressure;
  // from there a secant on the formulation's own vapour pressure closes in,
  // so that the temperature of Psat(T) is T again to well under a
  // microkelvin (the slope step alone stopped up to a millikelvin short,
  // and a saturated state carried from a call at T then missed its dome).
  double Tprev = 0, fprev = 0;
  bool secant = false;
  for (int n = 1; n <= 30; ++n) {
    if (T < 273.15) T = 273.15;
    if (T > kTSatMax) T = kTSatMax;
    double rl = 0, rv = 0;
    const double Ps = SatPressureAtT(T, rl, rv);
    if (ErrorState > 0) break;
    const double f = Ps / p - 1.0;
    if (std::fabs(f) < 1e-13) break;
    double Tn;
    if (secant && f != fprev) {
      Tn = T - f * (T - Tprev) / (f - fprev);
    } else {
      Tn = T * (1.0 + (p - Ps) / AuxSatPressureSlope(T));
    }
    if (std::fabs(f) < 1e-5) secant = true;
    Tprev = T;
    fprev = f;
    if (std::fabs(Tn - T) < 1e-10 * T) {
      T = Tn;
      break;
    }
    T = Tn;
  }
  if (ErrorState > 0) return kFail;
  // The formulation's vapour pressure reaches the stated critical pressure
  // only at 647.142 K, above the stated critical temperature (647.134 K,
  // where it gives 22.0618 MPa): the last 2.2 kPa below the critical
  // pressure saturate at the critical temperature, not above it.
  return std::min(T, 647.134);
}

SatState SatStateAtT(double T) {
  SatState r;
  if (T < 100.0) {
    SetPlaceholder(1, ">173 K");
    SetPlaceholder(2, FormatNumber(T, DecForm{DecStyle::Auto, 4}));
    SetPlaceholder(3, ". Try setting guess values or limits");
    SetError(kMsgTemperatureRange);
    return r;
  }
  if (!(T <= kTSatMax)) {
    SetError(kMsgAboveCritical);
    return r;
  }
  InvalidateMemos();
  const double RT = kR * T;
  BaseCoefficients(T);
  double rl = 0, rv = 0;
  double P = SatPressureAtT(T, rl, rv);
  if (ErrorState > 0) return r;
  SatState s;
  double uRT, hRT, sR;
  if (T >= 273.15) {
    const double rho = T <= 646.3 ? DensityAtTP(T, P, rl) : rl;
    ReducedProperties(T, rho, uRT, hRT, sR);
    s.vf = 0.001 / rho;
    s.uf = RT * uRT;
    s.hf = RT * hRT;
    s.sf = kR * sR;
  } else {
    double Pk = -1;
    IceState(T, Pk, s.vf, s.hf, s.sf, s.uf);
    P = Pk / 1000.0;
  }
  const double rho = T <= 646.3 ? DensityAtTP(T, P, rv) : rv;
  ReducedProperties(T, rho, uRT, hRT, sR);
  s.vg = 0.001 / rho;
  s.ug = RT * uRT;
  s.hg = RT * hRT;
  s.sg = kR * sR;
  s.P = 1000.0 * P;
  // A state on the line is reported with u = h - P v, and so are the ends,
  // so that u and a quality, a pressure or a temperature find that state.
  // Above 646.3 K the pressure is the auxiliary curve's and the densities
  // are fits, and the formulation's u at those densities is not h - P v;
  // below, the two differ by the tolerance of the phase equilibrium.
  s.uf = s.hf - s.P * s.vf;
  s.ug = s.hg - s.P * s.vg;
  const double all[9] = {s.P, s.vf, s.vg, s.uf, s.ug, s.hf, s.hg, s.sf, s.sg};
  for (double x : all) {
    if (!std::isfinite(x)) {
      SetError(kMsgAboveCritical);
      return r;
    }
  }
  if (ErrorState > 0) return r;
  return s;
}

double SteamStateTRho(double T, double rho, SinglePhaseState& st) {
  double P, dPd;
  PressureAt(T, rho, P, dPd);
  double uRT, hRT, sR;
  ReducedProperties(T, rho, uRT, hRT, sR);
  const double RT = kR * T;
  st.v = 0.001 / rho;
  st.u = RT * uRT;
  st.h = RT * hRT;
  st.s = kR * sR;
  return 1000.0 * P;
}

void SteamStateTP(double T, double PkPa, SinglePhaseState& st) {
  InvalidateMemos();
  const double p = PkPa / 1000.0;
  const double RT = kR * T;
  BaseCoefficients(T);
  double rhoS = p / (0.4 * T);
  double Ps = 20000.0;
  double rl = 0, rv = 0;
  if (T < kTSatMax && !(T < 273.15 && p >= 20000.0)) Ps = SatPressureAtT(T, rl, rv);
  if (ErrorState > 0) {
    st.u = st.h = st.s = 0;
    st.code = 0;
    return;
  }
  if (p > Ps) {
    st.code = -100;
    rhoS = rl;
    if (T < 273.15 && p > IceIhMeltingPressure(T)) {
      // Compressed beyond the melting line of ice Ih: liquid, on the same
      // function as above 273.15 K.
      rhoS = 1.05;
    } else if (T < 273.15) {
      double Pw = PkPa, v, h, s, u;
      const double pSub = IceState(T, Pw, v, h, s, u);
      const double pw = Pw / 1000.0;
      st.v = v;
      st.s = s;
      st.u = IceEnthalpy(pSub, T) - 1000.0 * pw * v;
      st.h = st.u + 1000.0 * pw * v;
      return;
    }
  } else {
    st.code = 100;
  }
  double rho = DensityAtTP(T, p, rhoS);
  rho = DensityAtTP(T, p, rho);
  // The damped iteration stops within 1e-6 of P in the liquid; the state is
  // taken at the density of P itself, so that (T, v) gives P back.
  rho = PolishDensity(T, p, rho);
  st.v = 0.001 / rho;
  double uRT, hRT, sR;
  ReducedProperties(T, rho, uRT, hRT, sR);
  st.u = RT * uRT;
  st.h = RT * hRT;
  st.s = kR * sR;
}

}  // namespace zor::hgk
