// Benzene (Thol, Lemmon and Span 2012), toluene (Lemmon and Span 2006),
// R227ea and isopentane: short residual parts on GenEOST1. Benzene, toluene
// and isopentane have a conductivity correlation of their own; R227ea has no
// transport data.
#include <algorithm>
#include <cmath>

#include "core/arith.h"
#include "core/errors.h"
#include "core/unitconv.h"
#include "properties/fluids/fluid_class.h"
#include "properties/fluids/group1.h"

namespace zor {

namespace {

// Benzene: Thol-HTHP-2012 (tools/make_helmholtz_tables.py Benzene.json --no-ancillaries)
// Tc = 562.02 K, pc = 4894 kPa, rhoc = 3.902 mol/dm^3 = 304.7922436 kg/m^3, M = 78.1118 kg/kmol,
// R = 8.314472 kJ/(kmol K), Ttriple = 278.674 K, Tmax = 725 K, pmax = 500000 kPa
const ResidualHelmholtz::PowerTerm kBenzenePower[] = {
    // n, d, t, l[, g]
    {0.03513062, 4, 1, 0},  // 1
    {2.229707, 1, 0.3, 0},  // 2
    {-3.100459, 1, 0.744, 0},  // 3
    {-0.5763224, 2, 1.174, 0},  // 4
    {0.2504179, 3, 0.68, 0},  // 5
    {-0.7049091, 1, 2.5, 2},  // 6
    {-0.1393433, 3, 3.67, 2},  // 7
    {0.8319673, 2, 1.26, 1},  // 8
    {-0.3310741, 2, 2.6, 2},  // 9
    {-0.02793578, 7, 0.95, 1},  // 10
};
const ResidualHelmholtz::GaussianTerm kBenzeneGauss[] = {
    // n, d, t, alpha, epsilon, beta, gamma
    {0.7087408, 1, 1, 1.032, 0.7289, 1.867, 1.118},  // 11
    {-0.3723906, 1, 2.47, 1.423, 0.9074, 1.766, 0.6392},  // 12
    {-0.06267414, 3, 3.35, 1.071, 0.7655, 1.824, 0.6536},  // 13
    {-0.86295, 3, 0.75, 14.35, 0.8711, 297.5, 1.164},  // 14
};

// Toluene: Lemmon-JCED-2006 (tools/make_helmholtz_tables.py Toluene.json --no-ancillaries)
// Tc = 591.75 K, pc = 4126 kPa, rhoc = 3.169 mol/dm^3 = 291.98665298 kg/m^3, M = 92.13842 kg/kmol,
// R = 8.314472 kJ/(kmol K), Ttriple = 178 K, Tmax = 700 K, pmax = 500000 kPa
const ResidualHelmholtz::PowerTerm kToluenePower[] = {
    // n, d, t, l[, g]
    {0.96464, 1, 0.25, 0},  // 1
    {-2.7855, 1, 1.125, 0},  // 2
    {0.86712, 1, 1.5, 0},  // 3
    {-0.1886, 2, 1.375, 0},  // 4
    {0.11804, 3, 0.25, 0},  // 5
    {0.00025181, 7, 0.875, 0},  // 6
    {0.57196, 2, 0.625, 1},  // 7
    {-0.029287, 5, 1.75, 1},  // 8
    {-0.43351, 1, 3.625, 2},  // 9
    {-0.1254, 4, 3.625, 2},  // 10
    {-0.028207, 3, 14.5, 3},  // 11
    {0.014076, 4, 12, 3},  // 12
};

const ResidualHelmholtz::PowerTerm kR227eaPower[] = {
    // n, d, t, c
    {1.2217, 1, 0.25, 0},   {-3.1716, 1, 1.25, 0},  {0.59736, 1, 1.5, 0},
    {0.087591, 3, 0.25, 0}, {0.00024901, 7, 0.875, 0},
    {0.61371, 1, 2.375, 1}, {0.84383, 2, 2, 1},     {-0.018377, 5, 2.125, 1},
    {-0.4565, 1, 3.5, 2},   {-0.035079, 1, 6.5, 2}, {-0.13829, 4, 4.75, 2},
    {-0.018791, 2, 12.5, 3},
};

// Isopentane: terms 17..22 share the factor exp(-1.002528 delta^2).
constexpr double kIsoG = 1.002528;
const ResidualHelmholtz::PowerTerm kIsoPentanePower[] = {
    // n, d, t, c, g
    {-1.43819012123, 0, 3, 0},     {1.38298276836, 0, 4, 0},      {-0.203328695121, 0, 5, 0},
    {0.619304204378, 1, 0, 0},     {-3.11353942178, 1, 1, 0},     {3.16914412369, 1, 2, 0},
    {-2.18812895934, 1, 3, 0},     {0.211230723299, 1, 4, 0},     {0.765790344231, 2, 0, 0},
    {-0.851773312153, 2, 1, 0},    {0.706192861166, 2, 2, 0},     {-0.165802139239, 3, 0, 0},
    {0.078135654275, 3, 1, 0},     {0.106516957202, 4, 0, 0},     {-0.205642736936, 4, 1, 0},
    {0.0360787537633, 5, 1, 0},
    {1.43819012123, 0, 3, 2, kIsoG},   {-1.38298276836, 0, 4, 2, kIsoG},
    {0.203328695121, 0, 5, 2, kIsoG},  {-2.13463476736, 2, 3, 2, kIsoG},
    {5.47491842897, 2, 4, 2, kIsoG},   {-3.35666356499, 2, 5, 2, kIsoG},
};

const HelmholtzEquation& BenzeneEquation() {
  static const HelmholtzEquation eq = HelmholtzEquation::Make(
      {-0.6740687105, 2.5560188958, 2.94645,
       {},
       {{7.36374, 7.323583}, {18.649, 2.688516}, {4.01834, 1.1209566}},
       {}},
      kBenzenePower, kBenzeneGauss);
  return eq;
}

// ln delta + 3 ln tau + h0/(R T) + s0/R + sum v ln(1 - exp(-u tau/Tc)).
IdealHelmholtz OffsetIdeal(double R, double Tc, double h0, double s0,
                           std::initializer_list<std::pair<double, double>> vu) {
  IdealHelmholtz I;
  I.a1 = s0 / R;
  I.a2 = h0 / (R * Tc);
  I.logTau = 3;
  for (auto [v, u] : vu) I.planck.push_back({v, u / Tc});
  return I;
}

const HelmholtzEquation& TolueneEquation() {
  static const HelmholtzEquation eq = HelmholtzEquation::Make(
      OffsetIdeal(8.31451, 591.75, 5591.94739861, 29.29512378,
                  {{1.6994, 190}, {8.0577, 797}, {17.059, 1619}, {8.4567, 3072}, {8.6423, 7915}}),
      kToluenePower);
  return eq;
}

const HelmholtzEquation& R227eaEquation() {
  static const HelmholtzEquation eq = HelmholtzEquation::Make(
      OffsetIdeal(8.314472, 375.95, 4175.660199, 26.723725,
                  {{5.2417, 254}, {12.419, 804}, {6.5306, 1958}}),
      kR227eaPower);
  return eq;
}

const HelmholtzEquation& IsoPentaneEquation() {
  static const HelmholtzEquation eq = [] {
    const double MW = 72.151, R = 8.3143, Tc = 460.39, rhoc = 3.2709179 * MW;
    const double T0 = 298.15, rho0 = 1.0 * MW / (R * T0);  // P0 = 1 kPa
    const double k = MW / R;  // cp0 in kJ/(kg K) to cp0/R
    return HelmholtzEquation::Make(
        IdealFromCp0Poly(Tc, rhoc, T0, rho0,
                         {{0.396504 * k, 0}, {0.00260678 * k, 1}, {9.3677E-6 * k, 2},
                          {-1.58286E-8 * k, 3}, {7.6525E-12 * k, 4}}),
        kIsoPentanePower);
  }();
  return eq;
}

const SaturationAncillaries& BenzeneAncillaries() {
  static const SaturationAncillaries a = [] {
    SaturationAncillaries s;
    s.rhoL = {Ancillary::DensityPoly, 562.02, 3.902 * 78.1118, false,
              {1.9600182, 1.0628812, -1.585664, 2.0926704}, {0.35, 1, 2, 3}};
    s.improveDensities = true;  // rho_g (own override) is not refined
    return s;
  }();
  return a;
}

const SaturationAncillaries& IsoPentaneAncillaries() {
  static const SaturationAncillaries a = [] {
    SaturationAncillaries s;
    s.pSat = {Ancillary::PressureExp, 460.39, 3369.6, true,
              {-7.05084088145, 13.1569225959, -44.3831555075, 3332.00114538, -20456.1959397,
               56554.0391613, -81832.5740509, 53959.6306659, -13674.7202823, 2632.17330724},
              {1, 2, 2.5, 4, 4.5, 5, 5.5, 6, 7, 9}};
    s.rhoL = {Ancillary::DensityPoly, 460.39, 3.2709179 * 72.151, false,
              {1.21520300566, 10.583303741, -68.5828002418, 261.054092108, -612.644500572,
               909.251771093, -828.868009201, 422.091499548, -91.2897146176},
              {1.0 / 3, 2.0 / 3, 1, 4.0 / 3, 5.0 / 3, 2, 7.0 / 3, 8.0 / 3, 3}};
    s.improveDensities = true;
    return s;
  }();
  return a;
}

FluidConstants Aromatic(int id, double R, double MW, double Tc, double Pc, double vcc, double Tf,
                        double dHf, double TCorrMin, double TCorrMax, double PCorrMax,
                        double TPlotLow, double TPlotHigh, double TSurMin, double TSurMax,
                        std::array<double, 3> C, std::array<double, 3> X, double dipole,
                        double sigma, double ek) {
  FluidConstants c;
  c.ID = id; c.R = R; c.MW = MW; c.TCC = Tc; c.PCC = Pc; c.VCC = vcc;
  c.Tf = Tf; c.DELTAH_Fusion = dHf;
  c.TCorrMin = TCorrMin; c.TCorrMax = TCorrMax; c.PCorrMax = PCorrMax;
  c.TPlotLow = TPlotLow; c.TPLotHigh = TPlotHigh;
  c.TSurTenMin = TSurMin; c.TSurTenMax = TSurMax;
  c.SurTenC = C; c.SurTenX = X;
  c.DipoleV = dipole; c.sigmaLJ = sigma; c.ek = ek;
  return c;
}

// Benzene's enthalpy of fusion in kJ/kmol (9.866 kJ/mol).
const FluidConstants kBenzene =
    Aromatic(125, 8.314472, 78.1118, 562.02, 4894, 1 / (3.902 * 78.1118), 278.674, 9866, 278.674,
             725, 500000, 300, 600, 278.68, 562.16, {0.07944, 0, 0}, {1.2389, 2.25, 3.25}, 0,
             5.349, 412.3);
const FluidConstants kToluene =
    Aromatic(91, 8.31451, 92.138, 591.75, 4126.3, 0.0034247748210555156, 178.18, 6636, 178.18,
             700, 500000, 250, 650, 178, 591.75, {0.0689, 0, 0}, {1.29, 2.25, 3.25}, 0.36, 2.641,
             809.1);
const FluidConstants kR227ea =
    Aromatic(93, 8.314472, 170.02886, 375.95, 2999, 1 / (3.37 * 170.02886), 146.35, -999, 146.35,
             475, 60000, 250, 400, 146.35, 375.95, {0.048731, 0.016959, -0.023732},
             {1.26, 1.76, 2.26}, 1.456, 5.747, 289.3);
const FluidConstants kIsoPentane =
    Aromatic(60, 8.3143, 72.151, 460.39, 3369.6, 1 / (3.2709179 * 72.151), 112.65, 5150, 200,
             600, 10000, 273, 500, 200, 460.39, {0.055101, 0, 0}, {1.0955, 1, 1}, 0, 5.623,
             341.1);

// The conductivity of benzene, toluene and isopentane: a liquid form
// 10^(A (1 - T/Tx)^(2/7) - B) and a vapour polynomial.
struct SimpleConductivity {
  double A, Tx, B, c0, c1, c2;
};
constexpr SimpleConductivity kBenzeneK{1.052, 562.16, 1.6846, -0.00565, 3.44935E-5, 6.9298E-8};
constexpr SimpleConductivity kTolueneK{0.9773, 591.79, 1.6735, -0.00776, 4.4905E-5, 6.4514E-8};
constexpr SimpleConductivity kIsoPentaneK{0.9955, 460.43, 1.6824, -0.00389, 3.1816E-5,
                                          1.0396E-7};

double SimpleConductivityOf(GenEOS& f, const PropInfoItems& p, const SimpleConductivity& c) {
  TransportStateSI s;
  if (!TransportCallState(f, p, "Conductivity", 130, s)) return -999;
  const double T = s.T;
  const double k = s.x <= 0.999 ? std::pow(10.0, c.A * Power(1 - T / c.Tx, 2.0 / 7) - c.B)
                                : c.c0 + c.c1 * T + c.c2 * T * T;
  f.NIndVar = 2;
  return TransportResult(Qty::Conductivity, k);
}

// Refinement rule of toluene and R227ea: the critical density at Tc and for
// an estimate not above it, else the refined estimate.
double RefineLiquidAboveCritical(GenEOS& f, double T, double est) {
  const double rc = 1 / f.VCC;
  if (std::fabs(T - f.TCC) <= 1e-5 || T >= f.TCC || !(est > rc)) return rc;
  return f.Improve_rho(T, est, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Benzene

Benzene::Benzene() {
  StoreFluidConstants(*this, kBenzene);
  Equation = &BenzeneEquation();
  Ancillaries = &BenzeneAncillaries();
  VisCoef = {25, 287, 628, -15100, 25706, -0.89797, 0, 285, 562, -10.4005, 1181.5, 0.014888,
             -0.000013713};
  ShiftReference();
  StoreLennardJones(*this, kBenzene);
}

double Benzene::PSat(double T, double) {
  if (T >= TCC) return PCC;
  const double x = T / TCC, th17 = Power(1 - x, 1.7);
  return 100 * std::exp(25.5317789 - 23.9127765 * x + 20.35674 * x * x -
                        6.94750698 * x * x * x + 4.81585526 * th17 +
                        2.66217588 * th17 * th17 * th17 - 11.1351192 / x);
}

double Benzene::rho_g(double T) {
  if (T >= TCC) return 1 / VCC;
  const double A = Power(1 - T / TCC, 1.0 / 3);
  return (1.00553982 - 1.50808299 * A - 2.19833 * A * A + 4.61085813 * A * A * A -
          1.83314981 * A * A * A * A) /
         VCC;
}

double Benzene::Conductivity(const PropInfoItems& p) {
  return SimpleConductivityOf(*this, p, kBenzeneK);
}

// ---------------------------------------------------------------------------
// Toluene

Toluene::Toluene() {
  StoreFluidConstants(*this, kToluene);
  Equation = &TolueneEquation();
  VisCoef = {25, 270, 600, 178700, 23566, -0.93508, 0, 200, 592, -8.1649, 810.68, 0.010454,
             -0.000010488};
  ShiftReference();
  StoreLennardJones(*this, kToluene);
}

double Toluene::PSat(double T, double) {
  if (T >= TCC) return PCC;
  const double x = T / TCC;
  return PCC * std::exp((-10.09271 + 19.189 * x - 15.36683 * x * x + 6.275659 * x * x * x) / x);
}

double Toluene::rho_f(double T) {
  const double A = Power(1 - T / TCC, 1.0 / 3);
  const double est =
      (0.8877368 + 2.609414 * A - 1.185613 * A * A + 1.507491 * A * A * A) / VCC;
  return RefineLiquidAboveCritical(*this, T, est);
}

double Toluene::rho_g(double T) {
  if (T >= TCC) return 1 / VCC;
  const double th = 1 - T / TCC;
  return std::exp(-0.2755946 - 18.44475 * th + 73.68879 * th * th - 277.9159 * IntPower(3, th) +
                  452.463 * IntPower(4, th) - 326.3568 * IntPower(5, th)) /
         VCC;
}

double Toluene::Conductivity(const PropInfoItems& p) {
  return SimpleConductivityOf(*this, p, kTolueneK);
}

// ---------------------------------------------------------------------------
// R227ea

R227ea::R227ea() {
  StoreFluidConstants(*this, kR227ea);
  Equation = &R227eaEquation();
  VisCoef = {};
  ConCoef = {};
  VisCoef[1] = ConCoef[1] = -1;  // no vapour data
  VisCoef[7] = ConCoef[7] = -1;  // no liquid data
  ShiftReference();
  StoreLennardJones(*this, kR227ea);
}

double R227ea::PSat(double T, double) {
  if (T >= TCC) return PCC;
  const double x = T / TCC;
  return std::min(PCC, PCC * std::exp((-11.74548 + 24.58263 * x - 23.77246 * x * x +
                                       13.35308 * x * x * x - 2.42129 * x * x * x * x) /
                                      x));
}

double R227ea::rho_f(double T) {
  const double A = Power(1 - T / TCC, 1.0 / 3);
  const double est = (1.000005 + 2.543521 * A - 2.136544 * A * A + 4.390753 * IntPower(3, A) +
                      0.5796867 * IntPower(4, A) - 7.129518 * IntPower(5, A) +
                      4.914721 * IntPower(6, A)) /
                     VCC;
  return RefineLiquidAboveCritical(*this, T, est);
}

double R227ea::rho_g(double T) {
  if (T >= TCC) return 1 / VCC;
  const double th = 1 - T / TCC;
  return std::exp(6.178812 - 21.95695 * th + 102.6547 * th * th - 390.5813 * IntPower(3, th) +
                  639.6224 * IntPower(4, th) - 447.9868 * IntPower(5, th));
}

// ---------------------------------------------------------------------------
// Isopentane

IsoPentane::IsoPentane() {
  StoreFluidConstants(*this, kIsoPentane);
  Equation = &IsoPentaneEquation();
  Ancillaries = &IsoPentaneAncillaries();
  VisCoef = {25, 273, 600, -84200, 26759, -6.8487, 0, 210, 460, -8.8108, 706.56, 0.014826,
             -0.000018547};
  ShiftReference();
  StoreLennardJones(*this, kIsoPentane);
}

// The vapour-pressure series holds from 200 K up; below, its high powers of
// sqrt(theta) run away (10^20 kPa at the triple point), so the line goes on
// as ln P linear in 1/T with the value and slope of the series at 200 K.
namespace {
constexpr double kIsoPentaneTlow = 200;
}

double IsoPentane::PSat(double T, double Q) {
  if (T >= kIsoPentaneTlow) return GenEOST1::PSat(T, Q);
  const double T0 = kIsoPentaneTlow, h = 0.01;
  const double P0 = GenEOST1::PSat(T0, Q);
  const double slope = (std::log(GenEOST1::PSat(T0 + h, Q)) - std::log(P0)) /
                       (1 / (T0 + h) - 1 / T0);  // d ln P / d(1/T)
  return P0 * std::exp(slope * (1 / T - 1 / T0));
}

double IsoPentane::rho_g(double T) {
  if (T >= TCC) return 1 / VCC;
  if (T < kIsoPentaneTlow) return Improve_rho(T, PSat(T, 1) / (Rs() * T), 1);
  constexpr int m[9] = {1, 2, 3, 5, 6, 7, 8, 13, 20};
  constexpr double c[9] = {-1.24393642618, -7.13920605269, 455.458477129,
                           -204.573386562, 866.582232068,  -942.094876467,
                           640.051972871,  132.104992806,  208.24072385};
  const double A = Power(1 - T / TCC, 1.0 / 3);
  double s = 439.162715913 * std::log(T / TCC);
  for (int i = 0; i < 9; ++i) s += c[i] * IntPower(m[i], A);
  return Improve_rho(T, std::exp(s) / VCC, 1);
}

double IsoPentane::Conductivity(const PropInfoItems& p) {
  return SimpleConductivityOf(*this, p, kIsoPentaneK);
}

}  // namespace zor
