// Carbon dioxide on the equation of Span and Wagner (1996) with its
// ancillaries, the viscosity of Fenghour, Wakeham and Vesovic (1998) and the
// conductivity of Vesovic et al. (1990) with a critical enhancement of the
// simplified crossover form.
#include <cmath>

#include "core/arith.h"
#include "core/errors.h"
#include "core/numformat.h"
#include "core/unitconv.h"
#include "properties/fluids/fluid_class.h"
#include "properties/fluids/group1.h"

namespace zor {

namespace {

const ResidualHelmholtz::PowerTerm kCO2Power[] = {
    // n, d, t, c
    {0.38856823203161, 1, 0, 0},         {2.938547594274, 1, 0.75, 0},
    {-5.5867188534934, 1, 1, 0},         {-0.76753199592477, 1, 2, 0},
    {0.31729005580416, 2, 0.75, 0},      {0.54803315897767, 2, 2, 0},
    {0.12279411220335, 3, 0.75, 0},                                         // 7
    {2.165896154322, 1, 1.5, 1},         {1.5841735109724, 2, 1.5, 1},
    {-0.23132705405503, 4, 2.5, 1},      {0.058116916431436, 5, 0, 1},
    {-0.55369137205382, 5, 1.5, 1},      {0.48946615909422, 5, 2, 1},
    {-0.024275739843501, 6, 0, 1},       {0.062494790501678, 6, 1, 1},
    {-0.12175860225246, 6, 2, 1},                                           // 16
    {-0.370556852700086, 1, 3, 2},       {-0.016775879700426, 1, 6, 2},
    {-0.11960736637987, 4, 3, 2},        {-0.045619362508778, 4, 6, 2},
    {0.035612789270346, 4, 8, 2},        {-0.0074427727132052, 7, 6, 2},
    {-0.0017395704902432, 8, 0, 2},                                         // 23
    {-0.021810121289527, 2, 7, 3},       {0.024332166559236, 3, 12, 3},
    {-0.037440133423463, 3, 16, 3},                                         // 26
    {0.14338715756878, 5, 22, 4},        {-0.13491969083286, 5, 24, 4},
    {-0.02315122505348, 6, 16, 4},       {0.012363125492901, 7, 24, 4},
    {0.002105832197294, 8, 8, 4},        {-0.00033958519026368, 10, 2, 4},  // 32
    {0.0055993651771592, 4, 28, 5},      {-0.00030335118055646, 8, 14, 6},
};
// Term 39 is the publication's 212.47284400179.
const ResidualHelmholtz::GaussianTerm kCO2Gauss[] = {
    // n, d, t, alpha, epsilon, beta, gamma
    {-213.6548868832, 2, 1, 25, 1, 325, 1.16},   {26641.569149272, 2, 0, 25, 1, 300, 1.19},
    {-24027.212204557, 2, 1, 25, 1, 300, 1.19},  {-283.41603423999, 3, 3, 15, 1, 275, 1.25},
    {212.47284400179, 3, 3, 20, 1, 275, 1.22},
};
const ResidualHelmholtz::NonAnalyticTerm kCO2NonAnalytic[] = {
    // n, a, b, B, C, D, A, beta
    {-0.66642276540751, 3.5, 0.875, 0.3, 10, 275, 0.7, 0.3},
    {0.72608632349897, 3.5, 0.925, 0.3, 10, 275, 0.7, 0.3},
    {0.055068668612842, 3, 0.875, 1, 12.5, 275, 0.7, 0.3},
};

const HelmholtzEquation& CO2Equation() {
  static const HelmholtzEquation eq = HelmholtzEquation::Make(
      {8.37304456, -3.70454304, 2.5,
       {},
       {{1.99427042, 3.15163}, {0.62105248, 6.1119}, {0.41195293, 6.77708},
        {1.04028922, 11.32384}, {0.08327678, 27.08792}},
       {}},
      kCO2Power, kCO2Gauss, kCO2NonAnalytic);
  return eq;
}

const SaturationAncillaries& CO2Ancillaries() {
  static const SaturationAncillaries a = [] {
    SaturationAncillaries s;
    s.pSat = {Ancillary::PressureExp, 304.128, 7377.3, true,
              {-7.0602087, 1.9391218, -1.6463597, -3.2995634}, {1, 1.5, 2, 4}};
    s.rhoL = {Ancillary::DensityExp, 304.1282, 467.6, false,
              {1.9245108, -0.62385555, -0.32731127, 0.39245142},
              {0.34, 0.5, 1.666666667, 1.8333333333}};
    s.rhoV = {Ancillary::DensityExp, 304.1282, 467.6, false,
              {-1.7074879, -0.8227467, -4.6008549, -10.111178, -29.742252},
              {0.34, 0.5, 1, 2.3333333333, 4.6666666666667}};
    s.improveDensities = true;
    return s;
  }();
  return a;
}

const FluidConstants kCO2 = [] {
  FluidConstants c;
  c.ID = 29;
  c.R = 8.3144;
  c.MW = 44.01;
  c.TCC = 304.128;
  c.PCC = 7377.3;
  c.VCC = 0.00213857998289136;
  c.Tf = 216.59;
  c.DELTAH_Fusion = 9020;
  c.TCorrMin = 216.591; c.TCorrMax = 1100; c.PCorrMax = 800000;
  c.TPlotLow = 220; c.TPLotHigh = 400;
  c.TSurTenMin = 233.15; c.TSurTenMax = 304.1;
  c.SurTenC = {0.0759675, -0.0050913, 0.0039907};
  c.SurTenX = {1.25, 2.25, 3.25};
  c.DipoleV = 0;
  c.sigmaLJ = 3.941; c.ek = 195.2;
  return c;
}();

}  // namespace

CarbonDioxide::CarbonDioxide() {
  StoreFluidConstants(*this, kCO2);
  Equation = &CO2Equation();
  Ancillaries = &CO2Ancillaries();
  ShiftReference();
  StoreLennardJones(*this, kCO2);
}

double CarbonDioxide::mu(double T, double rho) {
  if (T < 200 || T > 1500)
    AddMessageWarning(kMsgTemperatureRange, {"200 K <= T <= 1500 K", FormatAuto(T) + " K", " for the viscosity of CarbonDioxide"},
                      HelpContext);
  constexpr double a[5] = {0.235156, -0.491266, 0.05211155, 0.05347906, -0.01537102};
  const double Ts = T / 251.196, l = std::log(Ts);
  double lnS = 0, p = 1;
  for (double ai : a) { lnS += ai * p; p *= l; }
  const double eta0 = 1.00697 * std::sqrt(T) / std::exp(lnS);
  const double r2 = rho * rho, r6 = r2 * r2 * r2, r8 = r6 * r2;
  const double de = 0.004071119 * rho + 7.198037e-5 * r2 + 2.411697e-17 * r6 / (Ts * Ts * Ts) +
                    2.971072e-23 * r8 - 1.627888e-23 * r8 / Ts;
  return (eta0 + de) * 1e-6;
}

double CarbonDioxide::ConductivityAt(double T, double P, double rho) {
  if (T < 200 || T > 1000)
    AddMessageWarning(kMsgTemperatureRange, {"200 K <= T <= 1000 K", FormatAuto(T) + " K", " for the conductivity of CarbonDioxide"},
                      HelpContext);
  if (P > 100000) AddMessageWarning(kMsgPressureRange, {"P <= 100 MPa"}, HelpContext);
  constexpr double c[5] = {0.02387869, 4.350794, -10.33404, 7.98159, -1.940558};
  double ci = 0;
  for (int i = 1; i <= 5; ++i) ci += c[i - 1] * IntPower(2 - i, T / 100);
  const double cint = 1 + std::exp(-183.5 / T) * ci;
  const double r2 = 0.4 * cint;  // r^2
  constexpr double b[8] = {0.4226159, 0.6280115, -0.5387661, 0.6735941, 0, 0, -0.4362677,
                           0.2255388};
  const double Ts = T / 251.196;
  double G = 0;
  for (int i = 0; i < 8; ++i) G += b[i] / IntPower(i, Ts);
  const double l0 = 0.475598 * std::sqrt(T) * (1 + r2) / G;
  constexpr double d[4] = {0.02447164, 8.705605e-5, -6.54795e-8, 6.594919e-11};
  double dl = 0, rp = 1;
  for (double di : d) { rp *= rho; dl += di * rp; }
  double lc = 0;
  if (T < 445) {
    // (d rho / dP)_T from the equation at the state's density, kg/m^3 per MPa.
    auto drdP = [&](double TT) {
      HelmholtzDerivs h;
      const double delta = rho * VCC;
      Helmholtz(TCC / TT, delta, h);
      return 1000.0 / (Rs() * TT * (1 + 2 * delta * h.ar_d + delta * delta * h.ar_dd));
    };
    const double Pc = 7.3721, rhoc = 467.69, TR = 450;
    auto chi = [&](double TT) { return Pc * rho * TT * drdP(TT) / (rhoc * rhoc * TCC); };
    const double dchi = chi(T) - chi(TR) * TR / T;
    if (dchi > 0) {
      const double xi = 1.5e-10 * std::pow(dchi / 0.052, 0.63 / 1.2415);
      const double qd = 2.5e9 * xi;
      HelmholtzDerivs h;
      const double tau = TCC / T, delta = rho * VCC;
      Helmholtz(tau, delta, h);
      const double cv = -Rs() * tau * tau * (h.a0_tt + h.ar_tt);  // kJ/(kg K)
      const double A = 1 + delta * h.ar_d - delta * tau * h.ar_dt;
      const double B = 1 + 2 * delta * h.ar_d + delta * delta * h.ar_dd;
      const double cp = cv + Rs() * A * A / B;
      const double twoPi = 0.6366197723675394444;
      const double om0 =
          twoPi * (1 - std::exp(-1 / (1 / qd + (qd * rhoc / rho) * (qd * rhoc / rho) / 3)));
      const double om = twoPi * ((cp - cv) / cp * std::atan(qd) + cv / cp * qd);
      const double eta = mu(T, rho) * 1e6;
      lc = 1.39446862e-23 * T * rho * cp * 1e12 / (18.84955592154 * eta * xi) * (om - om0);
    }
  }
  return (l0 + dl + lc) / 1000;
}

double CarbonDioxide::Viscosity(const PropInfoItems& p) {
  TransportStateSI s;
  if (!TransportCallState(*this, p, "Viscosity", 144, s)) return -999;
  if (s.P > 300000) AddMessageWarning(kMsgPressureRange, {"P <= 300 MPa"}, HelpContext);
  return TransportResult(Qty::Viscosity, mu(s.T, s.rho));
}

double CarbonDioxide::Conductivity(const PropInfoItems& p) {
  TransportStateSI s;
  if (!TransportCallState(*this, p, "Conductivity", 130, s)) return -999;
  NIndVar = 2;
  return TransportResult(Qty::Conductivity, ConductivityAt(s.T, s.P, s.rho));
}

}  // namespace zor
