// Ammonia (Tillner-Roth, Harms-Watanabe and Baehr 1993, with its own
// viscosity and conductivity), methane (Setzmann and Wagner 1991, transport
// of GenEOST2) and helium-4 (three-part residual form, own transport).
#include <algorithm>
#include <cmath>

#include "core/arith.h"
#include "core/errors.h"
#include "core/unitconv.h"
#include "properties/fluids/fluid_class.h"
#include "properties/fluids/group1.h"

namespace zor {

namespace {

// Ammonia: TillnerRoth-DKV-1993 (tools/make_helmholtz_tables.py Ammonia.json --eos 1 --no-ancillaries --name Ammonia)
// Tc = 405.4 K, pc = 11333 kPa, rhoc = 13.21177715431239 mol/dm^3 = 225.0000000000001 kg/m^3, M = 17.03026 kg/kmol,
// R = 8.314471 kJ/(kmol K), Ttriple = 195.495 K, Tmax = 700 K, pmax = 1000000 kPa
const ResidualHelmholtz::PowerTerm kAmmoniaPower[] = {
    // n, d, t, l[, g]
    {0.04554431, 2, -0.5, 0},  // 1
    {0.7238548, 1, 0.5, 0},  // 2
    {0.0122947, 4, 1, 0},  // 3
    {-1.858814, 1, 1.5, 0},  // 4
    {2.141882e-11, 15, 3, 0},  // 5
    {-0.0143002, 3, 0, 1},  // 6
    {0.3441324, 3, 3, 1},  // 7
    {-0.2873571, 1, 4, 1},  // 8
    {2.352589e-05, 8, 4, 1},  // 9
    {-0.03497111, 2, 5, 1},  // 10
    {0.02397852, 1, 3, 2},  // 11
    {0.001831117, 8, 5, 2},  // 12
    {-0.04085375, 1, 6, 2},  // 13
    {0.2379275, 2, 8, 2},  // 14
    {-0.03548972, 3, 8, 2},  // 15
    {-0.1823729, 2, 10, 2},  // 16
    {0.02281556, 4, 10, 2},  // 17
    {-0.006663444, 3, 5, 3},  // 18
    {-0.008847486, 1, 7.5, 3},  // 19
    {0.002272635, 2, 15, 3},  // 20
    {-0.0005588655, 4, 30, 3},  // 21
};

// Methane: Setzmann-JPCRD-1991 (tools/make_helmholtz_tables.py Methane.json --no-ancillaries)
// Tc = 190.564 K, pc = 4599.2 kPa, rhoc = 10.139128000000001 mol/dm^3 = 162.66000267840002 kg/m^3, M = 16.0428 kg/kmol,
// R = 8.31451 kJ/(kmol K), Ttriple = 90.6941 K, Tmax = 625 K, pmax = 1000000 kPa
const ResidualHelmholtz::PowerTerm kMethanePower[] = {
    // n, d, t, l[, g]
    {0.04367901028, 1, -0.5, 0},  // 1
    {0.6709236199, 1, 0.5, 0},  // 2
    {-1.765577859, 1, 1, 0},  // 3
    {0.8582330241, 2, 0.5, 0},  // 4
    {-1.206513052, 2, 1, 0},  // 5
    {0.512046722, 2, 1.5, 0},  // 6
    {-0.0004000010791, 2, 4.5, 0},  // 7
    {-0.01247842423, 3, 0, 0},  // 8
    {0.03100269701, 4, 1, 0},  // 9
    {0.001754748522, 4, 3, 0},  // 10
    {-3.171921605e-06, 8, 1, 0},  // 11
    {-2.24034684e-06, 9, 3, 0},  // 12
    {2.947056156e-07, 10, 3, 0},  // 13
    {0.1830487909, 1, 0, 1},  // 14
    {0.1511883679, 1, 1, 1},  // 15
    {-0.4289363877, 1, 2, 1},  // 16
    {0.06894002446, 2, 0, 1},  // 17
    {-0.01408313996, 4, 0, 1},  // 18
    {-0.0306305483, 5, 2, 1},  // 19
    {-0.02969906708, 6, 2, 1},  // 20
    {-0.01932040831, 1, 5, 2},  // 21
    {-0.1105739959, 2, 5, 2},  // 22
    {0.09952548995, 3, 5, 2},  // 23
    {0.008548437825, 4, 2, 2},  // 24
    {-0.06150555662, 4, 4, 2},  // 25
    {-0.04291792423, 3, 12, 3},  // 26
    {-0.0181320729, 5, 8, 3},  // 27
    {0.0344590476, 5, 10, 3},  // 28
    {-0.00238591945, 8, 10, 3},  // 29
    {-0.01159094939, 2, 10, 4},  // 30
    {0.06641693602, 3, 14, 4},  // 31
    {-0.0237154959, 4, 12, 4},  // 32
    {-0.03961624905, 4, 18, 4},  // 33
    {-0.01387292044, 4, 22, 4},  // 34
    {0.03389489599, 5, 18, 4},  // 35
    {-0.002927378753, 6, 14, 4},  // 36
};
// Columns give n delta^d tau^t exp(-alpha (delta - epsilon)^2 - beta (tau - gamma)^2). Epsilon of
// 1 centres the bumps on the critical density. Terms 38 to 40 share one Gaussian, so they act as a
// quadratic in tau whose large coefficients nearly cancel: at tau = 1 they add up to about
// -0.00043. Dropping digits of any one of them would therefore swamp the sum.
const ResidualHelmholtz::GaussianTerm kMethaneGauss[] = {
    // n, d, t, alpha, epsilon, beta, gamma
    {9.324799946e-05, 2, 2, 20, 1, 200, 1.07},  // 37
    {-6.287171518, 0, 0, 40, 1, 250, 1.11},  // 38
    {12.71069467, 0, 1, 40, 1, 250, 1.11},  // 39
    {-6.423953466, 0, 2, 40, 1, 250, 1.11},  // 40
};

using PT = ResidualHelmholtz::PowerTerm;

// Helium: terms 1..3 are n tau^t (exp(-delta^2) - 1), each written as the
// pair {n, 0, t, 2}, {-n, 0, t, 0}; terms 4..22 polynomial, 23..37 with
// exp(-delta^2).
const PT kHeliumPower[] = {
    {2.08984171567, 0, 3, 2},          {-2.08984171567, 0, 3, 0},        // 1
    {-0.381792817549, 0, 4, 2},        {0.381792817549, 0, 4, 0},        // 2
    {0.0441393943069, 0, 5, 2},        {-0.0441393943069, 0, 5, 0},      // 3
    {0.0954038242224, 1, 0, 0},    {1.15744872054, 1, 0.5, 0},   {-2.87584069992, 1, 1, 0},
    {0.754294125268, 1, 2, 0},     {-0.237177092854, 1, 3, 0},   {0.026474346333, 2, 0, 0},
    {-0.164983375328, 2, 1, 0},    {0.764132237117, 2, 2, 0},    {0.312978947837, 2, 3, 0},
    {-0.00107558759761, 3, 0, 0},  {0.109732330796, 3, 1, 0},    {-0.30935483755, 3, 2, 0},
    {8.23154284944E-4, 4, 1, 0},   {0.0149309620852, 5, 2, 0},   {-0.0150469153718, 5, 3, 0},
    {-0.00213800009686, 6, 2, 0},  {1.98095303505E-4, 7, 2, 0},  {0.00195115121471, 7, 3, 0},
    {-3.20152846941E-4, 8, 3, 0},                                               // 22
    {1.19594006419, 2, 3, 2},      {-0.152740402594, 2, 4, 2},   {0.0441393943069, 2, 5, 2},
    {0.469369369369, 4, 3, 2},     {-0.0763702010715, 4, 4, 2},  {-0.00206787489008, 4, 5, 2},
    {0.0744548107827, 6, 3, 2},    {0.00393354771579, 6, 4, 2},  {-6.89291627989E-4, 6, 5, 2},
    {0.00601642971226, 8, 3, 2},   {9.83386926042E-4, 8, 4, 2},  {-2.35321870328E-4, 8, 5, 2},
    {2.01249794359E-4, 10, 3, 2},  {4.85142401906E-4, 10, 4, 2}, {-4.70643739266E-5, 10, 5, 2},
};

// The static local is built on the first call and shared by reference afterwards, so each ammonia
// object can keep a plain pointer to it without owning it. The third number, -1, is the factor of
// ln tau, and the pairs are {coefficient, exponent of tau}.
const HelmholtzEquation& AmmoniaEquation() {
  // ln delta + a1 + a2 tau - ln tau + a3 tau^(1/3) + a4 tau^-1.5 + a5 tau^-1.75
  static const HelmholtzEquation eq = HelmholtzEquation::Make(
      {-15.81502, 4.255726, -1,
       {{11.47433985, 1.0 / 3}, {-1.296211, -1.5}, {0.5706757, -1.75}},
       {},
       {}},
      kAmmoniaPower);
  return eq;
}

const HelmholtzEquation& MethaneEquation() {
  // 3.0016 multiplies ln tau. The five pairs go into the second list, not the power list that
  // ammonia fills: they are the vibrational terms a ln(1 - exp(-theta tau)), with theta already
  // divided by Tc.
  static const HelmholtzEquation eq = HelmholtzEquation::Make(
      {9.91243972, -6.33270087, 3.0016,
       {},
       {{0.008449, 3.4004324}, {4.6942, 10.26951575}, {3.4865, 20.43932747},
        {1.6572, 29.93744884}, {1.4115, 79.13351945}},
       {}},
      kMethanePower, kMethaneGauss);
  return eq;
}

const SaturationAncillaries& MethaneAncillaries() {
  static const SaturationAncillaries a = [] {
    SaturationAncillaries s;
    // In K and kPa, with th = 1 - T/Tc: the sum of c th^e is multiplied by Tc/T before the
    // exponential. At 111.667 K th is 0.4140, the sum -2.236, times 1.7065 gives -3.815, and
    // 4599.2 exp(-3.815) is about 101.3 kPa, the normal boiling point.
    s.pSat = {Ancillary::PressureExp, 190.564, 4599.2, true,
              {-6.036219, 1.409353, -0.4945199, -1.443048}, {1, 1.5, 2, 4.5}};
    // The density exponents carry no Tc/T factor, hence the false flag. At 111.667 K the sum is
    // 0.954 and 162.66 exp(0.954) is about 422.4 kg/m^3. Tc and the critical density repeat the
    // values in kMethane and have to change together with them.
    s.rhoL = {Ancillary::DensityExp, 190.564, 162.66, false,
              {1.9906389, -0.78756197, 0.036976723}, {0.354, 0.5, 2.5}};
    s.rhoV = {Ancillary::DensityExp, 190.564, 162.66, false,
              {-1.880284, -2.8526531, -3.000648, -5.251169, -13.191859, -37.553961},
              {0.354, 5.0 / 6, 1.5, 2.5, 25.0 / 6, 47.0 / 6}};
    s.improveDensities = false;
    return s;
  }();
  return a;
}

// The factor 1.5 of ln tau is cv/R of a monatomic gas, so no further ideal terms are needed: cp =
// 2.5 * 8.31431 / 4.0026 = 5.193 kJ/(kg K). The first two constants only set the zero points of
// entropy and enthalpy.
const HelmholtzEquation& HeliumEquation() {
  static const HelmholtzEquation eq =
      HelmholtzEquation::Make({13.62841792, -143.4710219, 1.5, {}, {}, {}}, kHeliumPower);
  return eq;
}

}  // namespace

// ---------------------------------------------------------------------------
// Ammonia

namespace {
const FluidConstants kAmmonia = [] {
  FluidConstants c;
  c.ID = 50;
  c.R = 8.3144;
  c.TCC = 405.4;
  c.PCC = 11333;
  c.VCC = 1.0 / 225;
  c.MW = 17.03;
  c.Tf = 195.5;
  // Molar value in kJ/kmol: 5660 / 17.03 is about 332 kJ/kg.
  c.DELTAH_Fusion = 5660;
  c.DipoleV = 1.5;
  c.TPlotLow = 220; c.TPLotHigh = 550;
  c.TCorrMin = 195.495; c.TCorrMax = 700; c.PCorrMax = 100000;
  c.TSurTenMin = 195.4; c.TSurTenMax = 405.6;
  // Unused surface tension terms get a zero coefficient; their exponent of 1 then has no effect.
  c.SurTenC = {0.100098, 0, 0};
  c.SurTenX = {1.222, 1, 1};
  c.sigmaLJ = 2.9; c.ek = 558.3;
  return c;
}();
}  // namespace

// All three constructors in this file keep the same order: constants, equation, reference shift,
// Lennard-Jones data.
ammonia::ammonia() {
  StoreFluidConstants(*this, kAmmonia);
  Equation = &AmmoniaEquation();
  ShiftReference();
  StoreLennardJones(*this, kAmmonia);
}

// The quality argument is ignored because a pure fluid has one saturation pressure. At Tc the
// exponent comes to about -0.001, so the curve meets the PCC returned from there on to within
// about 0.1 %. At 239.82 K it is -4.718, giving about 101.3 kPa.
double ammonia::PSat(double T, double) {
  if (T >= TCC) return PCC;
  const double th = (TCC - T) / TCC;
  return PCC * GuardedExp(0.2515515 * Power(th, 1.5) - 3592.871 / T + 14.23649 -
                          0.02202347 * T + 2.162013E-5 * T * T);
}

// The early return keeps th positive for the fractional power. The fit only supplies a starting
// density for Improve_rho, whose last argument is 0 for liquid and 1 for vapour. At 300 K th =
// 0.26 and s = 0.638, so the fit gives about 600.1 kg/m^3.
double ammonia::rho_f(double T) {
  if (T >= TCC) return 1 / VCC;
  const double th = (TCC - T) / TCC, s = Power(th, 1.0 / 3);
  return Improve_rho(T, 224.7745 + 470.4293 * s + 110.8694 * s * s + 115.0308 * th, 0);
}

double ammonia::rho_g(double T) {
  if (T >= TCC) return 1 / VCC;
  const double th = (TCC - T) / TCC, s = Power(th, 1.0 / 3);
  // Z is the fitted compressibility factor of the saturated vapour, which turns the ideal-gas
  // density into a real one. At 300 K Z is about 0.877 and PSat about 1062 kPa, so the estimate is
  // 7.25 / 0.877 = 8.26 kg/m^3.
  const double Z = 0.3785464 - 0.8049173 * s + 4.48494 * s * s - 3.132017 * th;
  return Improve_rho(T, PSat(T, 1) / (R / MW * T) / Z, 1);
}

// Takes rho in mol/dm^3, unlike ConductivityAt, and returns Pa s. The sum has a dilute-gas part, a
// term linear in density and a residual from rho^2 to rho^4, each in micropascal seconds until the
// final division.
double ammonia::ViscosityAt(double T, double rho) {
  constexpr double a[5] = {4.9931822, -0.61122364, 0, 0.18535124, -0.11160946};
  constexpr double b[13] = {-1.7999496, 46.692621, -534.60794, 3360.4074, -13019.164,
                            33414.23,   -58711.743, 71426.686, -59834.012, 33652.741,
                            -12027.35,  2434.8205, -208.07957};
  // d(i, j), i = 2..4, j = 0..4
  constexpr double d[3][5] = {{0, 0, 0.219664285, 0, -0.083651107},
                              {0.0017366936, -0.0064250359, 0, 0, 0},
                              {0, 0, 1.67668649E-4, -1.49710093E-4, 7.7012274E-5}};
  const double MW = 17.03;
  const double Ts = T / 386, lT = std::log(Ts);
  double lnS = 0, p = 1;
  for (double ai : a) { lnS += ai * p; p *= lT; }
  // Kinetic-theory form with a diameter of 0.2957 nm; the factor 100 belongs to the scale of the
  // fitted lnS. At 300 K lnS is about 5.144, and eta0 comes to about 10.2 micropascal seconds.
  const double eta0 = 100 * 0.021357 * std::sqrt(MW * T) / (0.2957 * 0.2957 * std::exp(lnS));
  double Bs = 0;
  for (int i = 0; i <= 12; ++i) Bs += b[i] * std::pow(Ts, -i / 2.0);
  // The cubed diameter in nm^3 times 0.6022137 gives dm^3/mol, so B * rho is dimensionless only
  // with a molar density.
  const double B = Bs * 0.2957 * 0.2957 * 0.2957 * 0.6022137;
  double de = 0;
  for (int i = 2; i <= 4; ++i) {
    double s = 0;
    // IntPower takes the exponent first. The rows start at i = 2 because B already covers the
    // linear density term.
    for (int j = 0; j <= 4; ++j) s += d[i - 2][j] / IntPower(j, Ts);
    de += IntPower(i, rho) * s;
  }
  return (eta0 + B * eta0 * rho + de) / 1e6;
}

// Here r is in kg/m^3 and the result in W/(m K). Temperature and density parts simply add, with no
// cross terms. At 300 K the temperature part alone is about 0.0250.
double ammonia::ConductivityAt(double T, double r) {
  return 0.03589 - 1.75E-4 * T + 4.551E-7 * T * T + 1.685E-10 * T * T * T -
         4.828E-13 * T * T * T * T + 1.6207E-4 * r + 1.2038E-6 * r * r - 2.3139E-9 * r * r * r +
         3.2749E-12 * r * r * r * r;
}

double ammonia::Viscosity(const PropInfoItems& p) {
  TransportStateSI s;
  if (!TransportCallState(*this, p, "Viscosity", 144, s)) return -999;
  // The state carries mass density, and the viscosity fit wants mol/dm^3: 600.2 kg/m^3 / 17.03 =
  // 35.24. Conductivity below passes s.rho undivided.
  return TransportResult(Qty::Viscosity, ViscosityAt(s.T, s.rho / MW));
}

double ammonia::Conductivity(const PropInfoItems& p) {
  TransportStateSI s;
  if (!TransportCallState(*this, p, "Conductivity", 130, s)) return -999;
  return TransportResult(Qty::Conductivity, ConductivityAt(s.T, s.rho));
}

// ---------------------------------------------------------------------------
// Methane

namespace {
const FluidConstants kMethane = [] {
  FluidConstants c;
  c.ID = 51;
  c.R = 8.3144;
  c.TCC = 190.564;
  c.PCC = 4599.2;
  c.VCC = 1.0 / 162.66;
  c.MW = 16.043;
  c.Tf = 90.694;
  c.DELTAH_Fusion = 940;
  c.TPlotLow = 100; c.TPLotHigh = 300;
  c.TCorrMin = 90.7; c.TCorrMax = 625; c.PCorrMax = 100000;
  c.TSurTenMin = 90.1; c.TSurTenMax = 188.15;
  c.SurTenC = {0.037555, 0, 0};
  c.SurTenX = {1.2102, 1, 1};
  c.sigmaLJ = 3.758; c.ek = 148.6;
  return c;
}();
}  // namespace

// Methane is described here by data alone: saturation values come through the Ancillaries pointer,
// and the transport constants are stored for the model it inherits.
Methane::Methane() {
  StoreFluidConstants(*this, kMethane);
  Tt = 90.68; Pt = 0.011744; rhotl = 28.147; rhotv = 0.015679;
  // The same diameter as sigmaLJ, in nm instead of angstrom, so 0.3758 against 3.758.
  sigma = 0.3758; eps_k = 148.6; C0 = 0.106925257;
  Fv = {0.16969859271, -0.013337234608, 1.4, 168};
  Ev = {-16.20427429, 427.0589027, 14.02597278, -3916.837745, -0.0347709909, 21.36542674,
        1436.802482};
  Et = {0.002325800819, -0.2477927999, 38.80593713, -1.579519146E-7, 0.003717991328,
        -0.9616989434, -0.0301735277, 0.4298153386};
  Gt = {1.346953698, -0.3254677753};
  Gi = {-1804475.0507, 77426.666393, -1324.165875, 15.438149595, -0.051479005257,
        1.0809172196E-4, -6.5501783437E-8, -6.7490056171, 3000};
  Equation = &MethaneEquation();
  Ancillaries = &MethaneAncillaries();
  ShiftReference();
  StoreLennardJones(*this, kMethane);
}

// ---------------------------------------------------------------------------
// Helium

namespace {
const FluidConstants kHelium = [] {
  FluidConstants c;
  c.ID = 33;
  c.R = 8.31431;
  c.TCC = 5.1953;
  c.PCC = 227.46;
  c.MW = 4.0026;
  // Critical density is given as 17.399 mol/dm^3; times the molar mass it is about 69.64 kg/m^3.
  // The density fits below use the same 17.399.
  c.VCC = 1.0 / (4.0026 * 17.399);
  c.Tf = 2.1768;
  c.DELTAH_Fusion = -999;
  c.TPlotLow = 2.2; c.TPLotHigh = 10;
  c.TCorrMin = 2.1768; c.TCorrMax = 1500; c.PCorrMax = 100000;
  c.TSurTenMin = 2.2; c.TSurTenMax = 5.1;
  c.SurTenC = {7.0841E-4, 0, 0};
  c.SurTenX = {1.1145, 1, 1};
  c.sigmaLJ = 2.551; c.ek = 10.22;
  return c;
}();

// Exponent of the density ancillaries in s = (5.195301 - T)/3.018501.
double HeliumE(double s, double c0, const double p[3], const double q[4]) {
  double E = c0 * std::log(s);
  // The exponents run -1, -2/3, -1/3 here and 1/3 to 4/3 in the next loop; 4.0 and 3.0 avoid
  // integer division. Every term vanishes at s = 1, which is 2.1768 K, so the liquid fit gives
  // 17.399 + 19.1159 = 36.515 mol/dm^3 there. As s nears 0 the 1/s term drives E to minus
  // infinity, and both densities tend to the critical one.
  for (int k = 1; k <= 3; ++k) E += p[k - 1] * (1 - Power(s, -(4.0 - k) / 3));
  for (int k = 1; k <= 4; ++k) E += q[k - 1] * (1 - Power(s, k / 3.0));
  return E;
}
}  // namespace

Helium::Helium() {
  StoreFluidConstants(*this, kHelium);
  Equation = &HeliumEquation();
  ShiftReference();
  StoreLennardJones(*this, kHelium);
}

double Helium::Ttriple(const PropInfoItems&) { return FluidFail(kMsgPropertiesNotAvailable, "Triple point"); }

double Helium::PSat(double T, double) {
  if (T >= TCC) return PCC;
  constexpr double c[10] = {-30.93285, 392.47361, -2328.04587, 8111.30347, -17809.80901,
                            25766.52747, -24601.4, 14944.65142, -5240.36518, 807.93168};
  const double Tr = T / TCC;
  double lnP = 14.53333 * Power(1 - Tr, 1.9);
  // The powers run from -1 to 8, so c[0] belongs to 1/Tr. The fit yields Pa, hence the division by
  // 1000: at Tr = 1 the coefficients add up to 12.3347, and exp gives 227460 Pa, which is PCC.
  for (int i = -1; i <= 8; ++i) lnP += c[i + 1] * IntPower(i, Tr);
  return std::exp(lnP) / 1000;
}

double Helium::rho_f(double T) {
  // At and above 5.195301 K the logarithm of s has no value: the critical
  // density stands in.
  const double s = (5.195301 - T) / 3.018501;
  if (T >= TCC || s <= 0) return 1 / VCC;
  static const double p[3] = {0.4501470666, -6.89546017, 54.42223002};
  static const double q[4] = {-97.16273774, 17.85061367, 0, 0};
  const double E = HeliumE(s, -34.34500882, p, q);
  return Improve_rho(T, (17.399 + 19.1159 * std::exp(E)) * MW, 0);
}

double Helium::rho_g(double T) {
  if (T >= TCC) return 1 / VCC;
  // The floor keeps the logarithm and negative powers finite just below the critical point. At s =
  // 1e-6 the exponential has already vanished, leaving the critical density as the estimate.
  const double s = std::max((5.195301 - T) / 3.018501, 1e-6);
  static const double p[3] = {3.300736785, -60.31200561, 612.990156};
  static const double q[4] = {-2718.577178, 1285.18502, -440.6873907, 71.63145577};
  const double E = HeliumE(s, -561.8979079, p, q);
  return Improve_rho(T, (17.399 - 17.104941 * std::exp(E)) * MW, 1);
}

namespace {
// Low-temperature viscosity form, micropoise; rho in kg/m^3.
double HeliumEtaL(double T, double rho) {
  // Density enters in g/cm^3, as a cubic inside the exponential. Dividing by L rules out T = 1 K;
  // from 2.1768 K upwards L is at least 0.77.
  const double a = rho / 1000, L = std::log(T);
  const double L2 = L * L, L3 = L2 * L;
  const double F = -0.135311743 / L + 1.00347841 + 1.20654649 * L - 0.149564551 * L2 +
                   0.0125208416 * L3;
  const double B1 = -47.5295259 / L + 87.6799309 - 42.0741589 * L + 8.33128289 * L2 -
                    0.589252385 * L3;
  const double B2 = 547.309267 / L - 904.870586 + 431.404928 * L - 81.450485 * L2 +
                    5.37008433 * L3;
  const double B3 = -1684.39324 / L + 3331.0863 - 1632.19172 * L + 308.804413 * L2 -
                    20.2936367 * L3;
  return std::exp(F + B1 * a + B2 * a * a + B3 * a * a * a);
}
double HeliumEtaH(double T, double rho) {
  // The first term below is the dilute gas at the true T. The difference of two HeliumEtaL calls
  // adds only the density effect, with its temperature capped at 300 K. At 300 K and low density
  // the result is about 199.3 micropoise.
  const double Tp = std::min(T, 300.0);
  return 196 * std::pow(T, 0.71938) * std::exp(12.451 / T - 295.67 / (T * T) - 4.1249) +
         HeliumEtaL(Tp, rho) - HeliumEtaL(Tp, 1e-6);
}
}  // namespace

double Helium::ViscosityAt(double T, double rho) {
  double eta;
  if (T <= 100) eta = HeliumEtaL(T, rho);
  else if (T >= 120) eta = HeliumEtaH(T, rho);
  else {
    // Blends the two end values at 100 K and 120 K, not the forms at T itself, so the result joins
    // both branches without a step. At 110 K w is 0.5 and eta is their mean.
    const double w = (T - 100) / 20;
    eta = (1 - w) * HeliumEtaL(100, rho) + w * HeliumEtaH(120, rho);
  }
  // One micropoise is 1e-7 Pa s, so 199.3 becomes 1.993e-5.
  return eta * 1e-7;
}

double Helium::ConductivityAt(double T, double rho) {
  const double l0 = 0.0027870034 * std::pow(T, 0.7034007057) *
                    std::exp(3.739232544 / T - 26.20316969 / (T * T) + 59.82252246 / (T * T * T) -
                             49.26397634 / (T * T * T * T));
  const double t1 = std::cbrt(T), t2 = t1 * t1;
  // rho^2 ln(rho/68) tends to 0 with rho.
  const double r2ln = rho > 0 ? rho * rho * std::log(rho / 68) : 0.0;
  const double le =
      rho * (1.86297053E-4 - 7.275964435E-7 * T - 1.427549651E-4 * t1 + 3.290833592E-5 * t2) +
      r2ln * (7.087321137E-6 - 6.013335678E-6 * t1 + 8.067145814E-7 * t2 + 3.995125013E-7 / T) +
      rho * rho * rho * (4.492659933E-8 * t1 - 5.213335363E-8 - 5.924416513E-9 * t2);
  return l0 + le;
}

double Helium::Viscosity(const PropInfoItems& p) {
  TransportStateSI s;
  if (!TransportCallState(*this, p, "Viscosity", 144, s)) return -999;
  // Both helium fits take kg/m^3, so no division by MW is made here as it is for ammonia's
  // viscosity.
  return TransportResult(Qty::Viscosity, ViscosityAt(s.T, s.rho));
}

double Helium::Conductivity(const PropInfoItems& p) {
  TransportStateSI s;
  if (!TransportCallState(*this, p, "Conductivity", 130, s)) return -999;
  return TransportResult(Qty::Conductivity, ConductivityAt(s.T, s.rho));
}

}  // namespace zor
