// IAPWS-95 water: the equation table, the 1992 saturation auxiliary
// equations, heat capacities, the IAPS 1985 transport equations and the
// surface tension.
#include "properties/eos/iapws95.h"

#include <cmath>

#include "core/arith.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "properties/eos/geneos_internal.h"

namespace zor {

namespace {

// Residual part, 56 terms of the release: power terms 1..51 (c = 0 for
// terms 1..7), Gaussian terms 52..54, non-analytic terms 55..56.
const ResidualHelmholtz::PowerTerm kPower[] = {
    {0.012533547935523, 1, -0.5, 0},  // 1
    {7.8957634722828, 1, 0.875, 0},  // 2
    {-8.7803203303561, 1, 1, 0},  // 3
    {0.31802509345418, 2, 0.5, 0},  // 4
    {-0.26145533859358, 2, 0.75, 0},  // 5
    {-0.0078199751687981, 3, 0.375, 0},  // 6
    {0.0088089493102134, 4, 1, 0},  // 7
    {-0.66856572307965, 1, 4, 1},  // 8
    {0.20433810950965, 1, 6, 1},  // 9
    {-6.6212605039687e-05, 1, 12, 1},  // 10
    {-0.19232721156002, 2, 1, 1},  // 11
    {-0.25709043003438, 2, 5, 1},  // 12
    {0.16074868486251, 3, 4, 1},  // 13
    {-0.040092828925807, 4, 2, 1},  // 14
    {3.9343422603254e-07, 4, 13, 1},  // 15
    {-7.5941377088144e-06, 5, 9, 1},  // 16
    {0.00056250979351888, 7, 3, 1},  // 17
    {-1.5608652257135e-05, 9, 4, 1},  // 18
    {1.1537996422951e-09, 10, 11, 1},  // 19
    {3.6582165144204e-07, 11, 4, 1},  // 20
    {-1.3251180074668e-12, 13, 13, 1},  // 21
    {-6.2639586912454e-10, 15, 1, 1},  // 22
    {-0.10793600908932, 1, 7, 2},  // 23
    {0.017611491008752, 2, 1, 2},  // 24
    {0.22132295167546, 2, 9, 2},  // 25
    {-0.40247669763528, 2, 10, 2},  // 26
    {0.58083399985759, 3, 10, 2},  // 27
    {0.0049969146990806, 4, 3, 2},  // 28
    {-0.031358700712549, 4, 7, 2},  // 29
    {-0.74315929710341, 4, 10, 2},  // 30
    {0.4780732991548, 5, 10, 2},  // 31
    {0.020527940895948, 6, 6, 2},  // 32
    {-0.13636435110343, 6, 10, 2},  // 33
    {0.014180634400617, 7, 10, 2},  // 34
    {0.0083326504880713, 9, 1, 2},  // 35
    {-0.029052336009585, 9, 2, 2},  // 36
    {0.038615085574206, 9, 3, 2},  // 37
    {-0.020393486513704, 9, 4, 2},  // 38
    {-0.0016554050063734, 9, 8, 2},  // 39
    {0.0019955571979541, 10, 6, 2},  // 40
    {0.00015870308324157, 10, 9, 2},  // 41
    {-1.638856834253e-05, 12, 8, 2},  // 42
    {0.043613615723811, 3, 16, 3},  // 43
    {0.034994005463765, 4, 22, 3},  // 44
    {-0.076788197844621, 4, 23, 3},  // 45
    {0.022446277332006, 5, 23, 3},  // 46
    {-6.2689710414685e-05, 14, 10, 4},  // 47
    {-5.5711118565645e-10, 3, 50, 6},  // 48
    {-0.19905718354408, 6, 44, 6},  // 49
    {0.31777497330738, 6, 46, 6},  // 50
    {-0.11841182425981, 6, 50, 6},  // 51
};
// The rows are filled by position, so the column order has to stay that of the members of
// GaussianTerm.
const ResidualHelmholtz::GaussianTerm kGauss[] = {
    // n, d, t, alpha, epsilon, beta, gamma
    {-31.306260323435, 3, 0.0, 20.0, 1.0, 150.0, 1.21},
    {31.546140237781, 3, 1.0, 20.0, 1.0, 150.0, 1.21},
    {-2521.3154341695, 3, 4.0, 20.0, 1.0, 250.0, 1.25},
};
// Case matters in this header: a and A, b and B are different columns. The two rows differ only in
// n, b, C and D.
const ResidualHelmholtz::NonAnalyticTerm kNonAnalytic[] = {
    // n, a, b, B, C, D, A, beta
    {-0.14874640856724, 3.5, 0.85, 0.2, 28.0, 700.0, 0.32, 0.3},
    {0.31806110878444, 3.5, 0.95, 0.2, 32.0, 800.0, 0.32, 0.3},
};

// Joins the ideal-gas and residual parts into one equation. a1 and a2 are the constant and the
// tau-linear part of the ideal-gas energy, so they drop out of its second tau-derivative: changing
// them moves u, h and s but leaves cv alone.
HelmholtzEquation MakeEquation() {
  HelmholtzEquation e;
  e.ideal.a1 = -8.32044648483;
  e.ideal.a2 = 6.68321052775;
  // The coefficient of ln tau adds itself to the ideal-gas cv/R, since -tau^2 times the second
  // derivative of 3.00632 ln tau is 3.00632.
  e.ideal.logTau = 3.00632;
  // Pairs of weight and exponent factor. The factor is a temperature divided by Tc, as tau is
  // Tc/T: 1.28728967 * 647.096 K gives 833 K.
  e.ideal.planck = {{0.012436, 1.28728967},
                    {0.97315, 3.53734222},
                    {1.2795, 7.74073708},
                    {0.96956, 9.24437796},
                    {0.24873, 27.5075105}};
  e.residual = ResidualHelmholtz(
      std::vector<ResidualHelmholtz::PowerTerm>(std::begin(kPower), std::end(kPower)),
      std::vector<ResidualHelmholtz::GaussianTerm>(std::begin(kGauss), std::end(kGauss)),
      std::vector<ResidualHelmholtz::NonAnalyticTerm>(std::begin(kNonAnalytic),
                                                      std::end(kNonAnalytic)));
  return e;
}

// Saturation auxiliary equations (IAPWS 1992 revised supplementary release).
constexpr double kA[6] = {-7.85951783, 1.84408259, -11.7866497,
                          22.6807411, -15.9618719, 1.80122502};
// Saturated-liquid coefficients, for the powers 1/3, 2/3, 5/3, 16/3, 43/3 and 110/3 of theta in
// that order; rho_f builds these powers by hand.
constexpr double kB[6] = {1.99274064, 1.09965342, -0.510839303,
                          -1.75493479, -45.5170352, -6.74694450e5};
// Saturated-vapour coefficients, for the powers 2/6, 4/6, 8/6, 18/6, 37/6 and 71/6 of theta, as
// rho_g forms them.
constexpr double kC[6] = {-2.03150240, -2.68302940, -5.38626492,
                          -17.2991605, -44.7586581, -63.9201063};
// K, kPa and kg/m3. PSat and the density equations give exactly kPc and kRhoc at kTc, where theta
// is 0.
constexpr double kTc = 647.096, kPc = 22064.0, kRhoc = 322.0;

// sum a_i theta^t_i of the vapour-pressure equation and its derivative by
// theta (theta >= 0).
inline void VapourSum(double th, double& sum, double& dsum) {
  // One square root serves all the half powers: the exponents are 1, 1.5, 3, 3.5, 4 and 7.5, and
  // each half is a factor r.
  const double r = std::sqrt(th);
  const double t2 = th * th, t3 = t2 * th, t6 = t3 * t3;
  sum = kA[0] * th + kA[1] * th * r + kA[2] * t3 + kA[3] * t3 * r + kA[4] * t3 * th +
        kA[5] * t6 * th * r;
  // At theta = 0 this is kA[0], about -7.86 and not zero, so the Newton step in TSat keeps a
  // usable slope up to the critical point.
  dsum = kA[0] + 1.5 * kA[1] * r + 3 * kA[2] * t2 + 3.5 * kA[3] * t2 * r + 4 * kA[4] * t3 +
         7.5 * kA[5] * t6 * r;
}

// IAPS 1985 transport coefficients (revised releases).
constexpr double kH[4] = {1.000000, 0.978197, 0.579829, -0.202354};
// Row i goes with (1/Tr - 1)^i and column j with (rr - 1)^j in TransportAt, whose loop bounds are
// written out as 6 and 7 and must follow any change of size.
constexpr double kHij[6][7] = {
    {0.5132047, 0.2151778, -0.2818107, 0.1778064, -0.0417661, 0.0, 0.0},
    {0.3205656, 0.7317883, -1.070786, 0.4605040, 0.0, -0.01578386, 0.0},
    {0.0, 1.241044, -1.263184, 0.2340379, 0.0, 0.0, 0.0},
    {0.0, 1.476783, 0.0, -0.4924179, 0.1600435, 0.0, -0.003629481},
    {-0.7782567, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {0.1885447, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}};
constexpr double kL[4] = {1.000000, 6.978267, 2.599096, -0.998254};
// Laid out like kHij, but with 5 rows and 6 columns.
constexpr double kLij[5][6] = {
    {1.3293046, -0.40452437, 0.24409490, 0.018660751, -0.12961068, 0.044809953},
    {1.7018363, -2.2156845, 1.6511057, -0.76736002, 0.37283344, -0.11203160},
    {5.2246158, -10.124111, 4.9874687, -0.27297694, -0.43083393, 0.13333849},
    {8.7127675, -9.5000611, 4.3786606, -0.91783782, 0.0, 0.0},
    {-1.8525999, 0.93404690, 0.0, 0.0, 0.0, 0.0}};

}  // namespace

// The table is built on the first call and lives until the program ends, so objects may keep a
// pointer to it without owning it.
const HelmholtzEquation& IAPWS95Equation() {
  static const HelmholtzEquation eq = MakeEquation();
  return eq;
}

// Sets the constants and the equation first and then calls ShiftReference, which takes no
// arguments and so has to find what it needs already in place.
stm_IAPWS::stm_IAPWS() {
  ID = kSteamIAPWSSubstance;
  // The formulation's own gas constant (R/MW = 0.46151805 kJ/(kg K)), so that
  // states, heat capacities and transport all match the release.
  R = kR * 18.015268;
  TCC = kTc;
  Tf = 273.16;
  TPlotLow = 300;
  TPLotHigh = 900;
  TCorrMin = 273.149;
  TCorrMax = 5000;
  PCorrMax = 1000000;
  PCC = kPc;
  // Reciprocal critical density, so that delta = rho * VCC is 1 at 322 kg/m3.
  VCC = 1.0 / kRhoc;
  MW = 18.015268;
  isBlend = false;
  TSurTenMin = 0;
  TSurTenMax = 0;
  SurTenC = {0, 0, 0};
  SurTenX = {0, 0, 0};
  DELTAH_Fusion = 0;
  Equation = &IAPWS95Equation();
  ShiftReference();
  Tf = 273.16;
  DipoleV = 1.8;
  // In kJ/kmol: divided by the molar mass it gives 6010 / 18.015268, about 333.6 kJ/kg.
  DELTAH_Fusion = 6010;
  ek = 809.1;
  sigmaLJ = 2.641;
}

// Evaluates ln(p/pc) = (Tc/T) * sum and returns kPa. T must not exceed Tc, because VapourSum takes
// the square root of theta. The second argument has no effect.
double stm_IAPWS::PSat(double T, double) {
  const double th = 1.0 - T / kTc;
  double sum, dsum;
  VapourSum(th, sum, dsum);
  return kPc * std::exp(kTc / T * sum);
}

// At and above Tc theta is held at 0, so the result is the critical density, 322 kg/m3, and no
// error is set.
double stm_IAPWS::rho_f(double T) {
  const double th = 1.0 - T / kTc;
  const double c = th > 0 ? std::cbrt(th) : 0.0;  // theta^(1/3)
  // Powers are built by multiplication from the cube root; the number in each name counts thirds.
  // For example c43 is 16 + 16 + 5 + 5 + 1 = 43 thirds.
  const double c2 = c * c, c5 = c2 * c2 * c, c16 = c5 * c5 * c5 * c;
  const double c43 = c16 * c16 * c5 * c5 * c;
  const double c110 = c43 * c43 * c16 * c5 * c2 * c;
  const double est = kRhoc * (1 + kB[0] * c + kB[1] * c2 + kB[2] * c5 + kB[3] * c16 +
                              kB[4] * c43 + kB[5] * c110);
  return est;
}

// Here the series is the logarithm of rho/rhoc, unlike in rho_f, so the density stays positive.
// From Tc upwards it is again 322 kg/m3.
double stm_IAPWS::rho_g(double T) {
  const double th = 1.0 - T / kTc;
  const double c = th > 0 ? std::cbrt(th) : 0.0;  // theta^(2/6)
  const double s = th > 0 ? std::sqrt(c) : 0.0;   // theta^(1/6)
  const double c2 = c * c, c4 = c2 * c2, c9 = c4 * c4 * c;
  // Counted in sixths, c9 is 18 and s is 1: 18 + 18 + 1 = 37, then 37 + 18 + 8 + 8 = 71.
  const double s37 = c9 * c9 * s, s71 = s37 * c9 * c4 * c4;  // theta^(37/6), (71/6)
  const double est = kRhoc * std::exp(kC[0] * c + kC[1] * c2 + kC[2] * c4 + kC[3] * c9 +
                                      kC[4] * s37 + kC[5] * s71);
  return est;
}

// Inverts PSat: seeks the x for which VapourSum(1 - x) / x equals ln(P/pc), with P in kPa. On
// failure it sets an error and still returns the critical temperature, so callers have to look at
// ErrorState.
double stm_IAPWS::TSat(double P, double) {
  // Newton on the vapour-pressure equation: ln p against 1/x, x = T/Tc.
  const double r = P / kPc;
  // At the critical pressure the root is the end of the curve, x = 1, which
  // the iteration below (held short of 1) never reaches.
  if (r == 1) return kTc;
  const double y = 2.302585 * std::log(r) + 7.1226152;
  double x = (((3e-5 * y + 3.837e-4) * y + 0.00368) * y + 0.042887) * y + 0.57602;
  // The start is kept between 0.422 and 0.9996, about 273.07 K and 646.84 K. The negated
  // comparison also sends a NaN to the lower bound.
  if (!(x >= 0.422)) x = 0.422;
  if (x > 0.9996) x = 0.9996;
  const double lnr = std::log(r);
  bool converged = false;
  for (int n = 0; n < 200; ++n) {
    const double th = 1.0 - x;
    double sum, dsum;
    VapourSum(th, sum, dsum);
    const double lnp = sum / x;
    // expm1 of the difference of logarithms is the relative pressure error, p/P - 1, without the
    // cancellation of subtracting near-equal numbers.
    if (std::fabs(std::expm1(lnp - lnr)) < 1e-13) { converged = true; break; }
    // With z = 1/x, ln p = z * sum and dtheta/dz = x^2, so the derivative is sum + z * x^2 * dsum
    // = sum + x * dsum.
    const double g = sum + x * dsum;  // d ln p / d(1/x)
    double inv = 1.0 / x + (lnr - lnp) / g;
    double xn = 1.0 / inv;
    // A step to or past the critical point goes halfway there: within a
    // part in 1e9 of the critical pressure the root lies closer to x = 1
    // than a fixed restart point, and a restart there cycled for ever.
    if (!(xn < 1.0) || !(xn > 0)) xn = x < 1.0 && x > 0 ? 0.5 * (x + 1.0) : 0.999999;
    // The step has shrunk below the spacing of doubles, so more rounds cannot help. The point is
    // accepted if ln p is within 1e-6.
    if (xn == x) { converged = std::fabs(lnp - lnr) < 1e-6; break; }
    x = xn;
  }
  if (!converged && r > 1) {
    SetError(kMsgAboveCritical);
    x = 1;
  } else if (!converged) {
    // The caller's inputs may not include a quality: name what failed.
    SetPlaceholder(1, "The saturation temperature of Steam_IAPWS at P = " +
                          MsgQuantity(FromSI(Qty::Pressure, P), 2));
    SetError(kMsgIterationFailed);
    x = 1;
  }
  return x * kTc;
}

// Solves the state with doCalc, then takes cp and cv from the Helmholtz derivatives at its T and
// density. Returns cp in the user's units and leaves cv in CV. Result slots 1, 6 and 7 hold
// temperature, specific volume and quality.
double stm_IAPWS::SpecHeat(const PropInfoItems& p) {
  if (Checking) return -999;
  const int before = ErrorState;
  doCalc(NIndVar, DependentCode(), VarType[0], VarType[1], p[0], p[1]);
  // Only an error raised by this call stops it; one that was pending before does not. The key
  // check makes sure the shared result record belongs to this substance.
  if ((ErrorState > 0 && before == 0) || GenEOSResult[GenSlot::Key] != ID) return -999;
  const double x = GenEOSResult[7];
  // Saturated liquid and vapour, x = 0 and 1, count as single phase, and so do the marks -100 and
  // 100 for liquid and superheated states.
  if (x > 0.001 && x < 0.999) {
    SetPlaceholder(1, "SpecHeat");
    SetPlaceholder(2, FormatNumber(x, DecForm{DecStyle::Auto, 4}));
    if (ErrorState == 0) MessageHelpContext = 139;
    SetError(kMsgTwoPhaseUndetermined);
    return -999;
  }
  const double T = ToSI(Qty::Temperature, GenEOSResult[1]);
  double rho = ToSI(Qty::Density, 1.0 / GenEOSResult[6]);
  const bool molar = UnitInfo().Specific == SpecificType::Molar;
  // The reciprocal of a molar volume is in kmol/m3; the equation needs kg/m3.
  if (molar) rho *= MW;
  const double tau = TCC / T, delta = rho * VCC;
  HelmholtzDerivs d;
  Helmholtz(tau, delta, d);
  // cv/R. Only second tau-derivatives enter, so the reference state does not matter.
  const double cvR = -tau * tau * (d.a0_tt + d.ar_tt);
  // A is (dp/dT)/(rho R) and, below, B is (dp/drho)/(R T). Both are 1 for an ideal gas, which
  // turns cp = cv + R A^2/B into cp = cv + R. B goes to 0 at the critical point, and cp grows
  // without bound.
  const double A = 1 + delta * d.ar_d - delta * tau * d.ar_dt;
  const double B = 1 + 2 * delta * d.ar_d + delta * delta * d.ar_dd;
  double cp = (cvR + A * A / B) * kR, cv = cvR * kR;
  if (molar) { cp *= MW; cv *= MW; }
  ConvertFromSI(Qty::HeatCapacity, cp);
  ConvertFromSI(Qty::HeatCapacity, cv);
  CV = cv;
  return cp;
}

// Runs SpecHeat for its side effect on CV. When SpecHeat returns early, CV still holds its former
// value, so failure shows in ErrorState and not as -999.
double stm_IAPWS::CVF(const PropInfoItems& p) {
  const int before = ErrorState;
  SpecHeat(p);
  // SpecHeat has put its own name in the message; this replaces it with the property asked for,
  // unless the message belongs to an earlier error.
  if (before == 0) SetPlaceholder(1, "Cv");
  return CV;
}

// Takes K and kg/m3 and does not check the phase. The Helmholtz derivatives serve only the
// critical enhancements; the basic correlations need just T and rho.
void stm_IAPWS::TransportAt(double T, double rho, double& Vis, double& THCond) {
  const double tau = TCC / T, delta = rho * VCC;
  HelmholtzDerivs d;
  Helmholtz(tau, delta, d);
  const double A = 1 + delta * d.ar_d - delta * tau * d.ar_dt;
  const double B = 1 + 2 * delta * d.ar_d + delta * delta * d.ar_dd;
  const double kappa = 1000.0 / (rho * kR * T * B);  // 1/MPa
  const double dpdT = rho * kR * A / 1000.0;         // MPa/K
  // The transport equations have their own reducing constants, 647.226 K, 317.763 kg/m3 and 22.115
  // MPa. They must not be replaced by kTc, kRhoc and kPc, which the coefficients were not fitted
  // to.
  const double Tr = T / 647.226, rr = rho / 317.763;
  const double chi = rr * rr * kappa * 22.115;
  const double dpT = dpdT * 647.226 / 22.115;
  const double it = 1.0 / Tr - 1.0, dr = rr - 1.0;

  // Viscosity.
  double den = 0;
  // Horner's scheme in 1/Tr. At Tr = 1 the sum is 2.355672, so mu0 is about 0.4245, or 23.4e-6 Pa
  // s after scaling.
  for (int i = 3; i >= 0; --i) den = den / Tr + kH[i];
  const double mu0 = std::sqrt(Tr) / den;
  double sum = 0, ti = 1;
  for (int i = 0; i < 6; ++i) {
    double row = 0, rj = 1;
    for (int j = 0; j < 7; ++j) { row += kHij[i][j] * rj; rj *= dr; }
    sum += row * ti;
    ti *= it;
  }
  // The factor rr makes mu1 go to 1 at zero density, leaving mu0 as the dilute-gas viscosity.
  const double mu1 = std::exp(rr * sum);
  double mur = mu0 * mu1;
  // The enhancement applies only in a small window around the critical point. At the threshold chi
  // = 21.93 the factor 0.922 * chi^0.0263 is about 1.000, so it sets in there without a jump.
  if (Tr >= 0.997 && Tr <= 1.0082 && dr >= -0.245 && dr <= 0.29 && chi >= 21.93)
    mur *= 0.922 * std::pow(chi, 0.0263);
  Vis = mur * 5.5071e-5;

  // Thermal conductivity.
  double lden = 0;
  for (int i = 3; i >= 0; --i) lden = lden / Tr + kL[i];
  const double l0 = std::sqrt(Tr) / lden;
  double lsum = 0;
  // ti still holds a power of it from the viscosity loop and has to start again at 1.
  ti = 1;
  for (int i = 0; i < 5; ++i) {
    double row = 0, rj = 1;
    for (int j = 0; j < 6; ++j) { row += kLij[i][j] * rj; rj *= dr; }
    lsum += row * ti;
    ti *= it;
  }
  const double l1 = std::exp(rr * lsum);
  double lr = l0 * l1;
  if (rr < 3) {
    const double E = -18.66 * (Tr - 1) * (Tr - 1) - dr * dr * dr * dr;
    // Below this, exp(E) is under 1e-260 and the term adds nothing.
    if (E >= -600) {
      // dp/dT is negative in cold liquid water below its density maximum. Since dp is squared, the
      // sign would be lost and a false enhancement added without the clamp.
      const double dp = dpT > 0 ? dpT : 0.0;
      lr += 0.0013848 / (mu0 * mu1) * (Tr / rr) * (Tr / rr) * dp * dp *
            std::pow(std::fabs(chi), 0.4678) * std::sqrt(rr) * std::exp(E);
    }
  }
  THCond = lr * 0.4945;
}

// Both outputs get -999 first, so each early return leaves them marked as failed. The name is
// handed to GetTrhoP so that messages can name the property asked for.
void stm_IAPWS::Transport(const PropInfoItems& p, double& Vis, double& THCond,
                          const char* name) {
  Vis = THCond = -999;
  if (Checking) return;
  double T, rho, P;
  if (!GetTrhoP(name, p, T, rho, P)) return;
  // The limit is in kPa, 1e7 kPa = 10000 MPa. Passing it only warns; the values are still
  // computed.
  if (P > 10000000) {
    AddMessageWarning(kMsgPressureRange, {"P <= 10000 MPa"}, HelpContext);
  }
  if (UnitInfo().Specific == SpecificType::Molar) rho *= MW;
  TransportAt(T, rho, Vis, THCond);
}

double stm_IAPWS::Viscosity(const PropInfoItems& p) {
  double mu, k;
  const int before = ErrorState;
  Transport(p, mu, k, "Viscosity");
  // With an error already pending, ErrorState cannot show a new failure, so the -999 mark decides.
  // It also covers the return while checking.
  if ((ErrorState > 0 && before == 0) || mu == -999) return -999;
  return FromSI(Qty::Viscosity, mu);
}

double stm_IAPWS::Conductivity(const PropInfoItems& p) {
  double mu, k;
  const int before = ErrorState;
  Transport(p, mu, k, "Conductivity");
  if ((ErrorState > 0 && before == 0) || k == -999) return -999;
  return FromSI(Qty::Conductivity, k);
}

// Depends on temperature alone, so exactly one argument with code 1 (temperature) is accepted.
// Outside the range it warns and still gives a value.
double stm_IAPWS::SurfaceTension(const PropInfoItems& p) {
  if (NIndVar != 1 || VarType[0] != 1) {
    SetPlaceholder(1, "SurfaceTension");
    SetError(kMsgOnlyTemperatureArg);
    return -999;
  }
  const double T = ToSI(Qty::Temperature, p[0]);
  if (T < TCorrMin || T > TCC)
    AddMessageWarning(kMsgTemperatureRange, {"273.15 K < T < 647.09 K", FormatNumber(T, DecForm{DecStyle::Auto, 3}) + " K",
                            " for the surface tension of Steam_IAPWS"},
                      HelpContext);
  const double Tr = T / 647.27;
  // t reaches 0 at Tr = 0.999686, about 647.067 K, and is negative above. The tests expect exactly
  // 0 at 647.1 K, so Power below cannot be swapped for std::pow, which gives NaN for a negative
  // base with a fractional exponent.
  const double t = (0.999686 - Tr) / 0.999686;
  // In N/m. At 300 K, t is about 0.5364 and sigma about 0.0717.
  const double sigma = 0.2358 * Power(t, 1.256) * (1 - 0.625 * t);
  return FromSI(Qty::SurfaceTension, sigma);
}

}  // namespace zor
