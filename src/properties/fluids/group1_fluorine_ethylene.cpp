// Fluorine (GenEOST3 with its own viscosity and a vapour-only conductivity)
// and ethylene (transport of GenEOST1).
#include <cmath>

#include "core/arith.h"
#include "core/errors.h"
#include "core/unitconv.h"
#include "properties/fluids/fluid_class.h"
#include "properties/fluids/group1.h"

namespace zor {

namespace {

// Fluorine terms 14..31 carry exp(-c (s delta)^2) with s = 1.0383171848:
// g = c s^2 on delta^2.
constexpr double kFs2 = 1.0383171848 * 1.0383171848;
// The c column is the power of delta inside the exponential, while the factor c of the formula
// above is already folded into g. Rows with c = 0 have no exponential and leave g out. With kFs2 =
// 1.0781, the last two rows get g = 3.2343, so at delta = 1 they are damped by exp(-3.2343), about
// 0.039.
const ResidualHelmholtz::PowerTerm kFluorinePower[] = {
    // n, d, t, c, g
    {1.51144749736, 1, 0, 0},          {-2.98666288409, 1, 0.5, 0},
    {3.29644905098, 1, 1.5, 0},        {-2.98458624201, 1, 2, 0},
    {-2.28688966459, 2, 0.5, 0},       {-1.094921934, 2, 1, 0},
    {3.04775277572, 3, 0.5, 0},        {0.115689564208, 3, 2, 0},
    {-1.16100171627, 4, 0.5, 0},       {0.295656394476, 4, 1, 0},
    {0.0711482542928, 5, 0, 0},        {-0.00171363832155, 8, 0.5, 0},
    {0.000665317955515, 9, 0, 0},                                           // 13
    {5.06026676251, 2, 1, 2, kFs2},    {-6.2926843544, 2, 3, 2, kFs2},
    {6.17784808739, 2, 4, 2, kFs2},    {-1.55366191788, 2, 5, 2, kFs2},
    {-2.87170687343, 3, 1, 2, kFs2},   {3.17214480494, 3, 4, 2, kFs2},
    {-2.67969025215, 3, 5, 2, kFs2},   {2.71865479252, 4, 1, 2, kFs2},
    {-1.07191065039, 4, 3, 2, kFs2},   {1.26597342291, 4, 5, 2, kFs2},
    {-0.706244695489, 5, 4, 2, kFs2},  {0.268707888826, 6, 4, 2, kFs2},
    {0.0527251190274, 7, 1, 2, kFs2},  {0.0544411481926, 8, 1, 2, kFs2},
    {0.000228949994105, 12, 5, 2, kFs2},                                    // 28
    {-5.47908264304E-10, 4, 30, 2, 2 * kFs2},
    {-0.096427322495, 6, 20, 2, 3 * kFs2},
    {0.000368084486225, 6, 25, 2, 3 * kFs2},
};

// The function-local static is built on the first call and lives until the program ends, so the
// address kept in Equation stays valid. The braces are positional: the constant, tau and ln tau
// coefficients, then pairs of coefficient and tau exponent, then the ln(1 - exp(-b tau)) pairs.
const HelmholtzEquation& FluorineEquation() {
  static const HelmholtzEquation eq = HelmholtzEquation::Make(
      {10.00615128, -6.70601406, 2.5011231,
       {{3.0717001E-6, -4}, {-5.2985762E-5, -3}, {3.6884682E-5, 2}},
       {{1.012767, 8.9057501}},
       {}},
      kFluorinePower);
  return eq;
}

// Ethylene: terms 1..15 polynomial, 16..41 with exp(-delta^c).
const ResidualHelmholtz::PowerTerm kEthylenePower[] = {
    // n, d, t, c
    {3.24893703388, 1, 0.5, 0},       {-10.1727886161, 1, 1, 0},
    {7.38660405252, 1, 1.25, 0},      {-1.56891635862, 1, 1.75, 0},
    {-0.0888451428662, 1, 4, 0},      {0.0602106814262, 2, 2, 0},
    {0.107832458846, 2, 4, 0},        {-0.0200402521069, 2, 5, 0},
    {0.00195049141244, 2, 6, 0},      {0.0671800640346, 3, 0.25, 0},
    {-0.0420045146918, 3, 3, 0},      {-0.00162050762577, 4, 0.25, 0},
    {0.000555515679497, 6, 0.5, 0},   {0.00075836711463, 6, 2.5, 0},
    {-0.000287854402074, 6, 3, 0},                                          // 15
    {0.06258987063, 1, 0.5, 3},       {-0.0641843116, 1, 1, 3},
    {-0.1368693752, 2, 0.5, 2},       {0.517920766, 2, 2, 2},
    {-0.3026331319, 2, 4, 2},         {0.7757213872, 2, 3, 4},
    {-2.639890864, 2, 4, 4},          {2.927563554, 2, 5, 4},
    {-1.066267599, 2, 6, 4},          {-0.0538047154, 2, 2, 6},
    {0.127792108, 2, 3, 6},           {-0.0745015231, 2, 4, 6},
    {-0.01624304356, 3, 1.5, 3},      {0.1476032429, 4, 0.5, 2},
    {-0.2003910489, 4, 1.5, 2},       {0.2926905618, 4, 4, 2},
    {-0.1389040901, 4, 5, 2},         {5.913513541, 4, 1, 4},
    {-38.0037013, 4, 2, 4},           {96.9194057, 4, 3, 4},
    {-122.6256839, 4, 4, 4},          {77.02379476, 4, 5, 4},
    {-19.22684672, 4, 6, 4},          {-0.003800045701, 8, 0.5, 2},
    {0.01118003813, 8, 1, 2},         {0.002945841426, 8, 5, 2},
};

// The empty inner list must stay: it holds the place of the tau powers and keeps the twelve pairs
// after it in the ln(1 - exp(-b tau)) position.
const HelmholtzEquation& EthyleneEquation() {
  static const HelmholtzEquation eq = HelmholtzEquation::Make(
      {8.68775974, -4.47964237, 3,
       {},
       {{1, 15.420510584207}, {1, 15.812902955319}, {1, 15.828190969777}, {1, 15.23195840588},
        {1, 8.270815822263},  {1, 7.3586309595488}, {1, 6.8388384679463}, {1, 6.2986619570653},
        {1, 5.2132129304837}, {1, 4.8361085738309}, {1, 4.8055325449131}, {1, 4.2092999810161}},
       {}},
      kEthylenePower);
  return eq;
}

// Only the pressure curve is filled, since Ethylene computes its saturated densities in its own
// rho_f and rho_g. Coefficients and exponents pair by position, for example 1.363317303 with 1.5.
const SaturationAncillaries& EthyleneAncillaries() {
  static const SaturationAncillaries a = [] {
    SaturationAncillaries s;
    s.pSat = {Ancillary::PressureExp, 282.3452, 5040.1, true,
              {-6.373572165, 1.363317303, -0.319726907, -1.157656259, -1.899024189},
              {1, 1.5, 2, 3, 5.5}};
    return s;
  }();
  return a;
}

const FluidConstants kFluorine = [] {
  FluidConstants c;
  c.ID = 90;
  c.R = 8.31448;
  c.MW = 37.99681;
  c.TCC = 144.414;
  c.PCC = 5239.52;
  // In m^3/kg; the inverse, 592.87 kg/m^3, is what rho_f and rho_g return from TCC upward.
  c.VCC = 0.001686727478814702866;
  c.Tf = 53.481;
  c.DELTAH_Fusion = 510;
  c.TCorrMin = 53.481; c.TCorrMax = 300; c.PCorrMax = 20000;
  c.TPlotLow = 60; c.TPLotHigh = 200;
  c.TSurTenMin = 53.481; c.TSurTenMax = 144.414;
  c.SurTenC = {0.0409, 0, 0};
  c.SurTenX = {1.26, 0, 0};
  c.DipoleV = 0;
  c.sigmaLJ = 3.357; c.ek = 112.6;
  return c;
}();

const FluidConstants kEthylene = [] {
  FluidConstants c;
  c.ID = 34;
  c.R = 8.31434;
  c.MW = 28.054;
  c.TCC = 282.3452;
  c.PCC = 5040.1;
  c.VCC = 0.00466931369437425584;
  c.Tf = 103.99;
  c.DELTAH_Fusion = 3350;
  c.TCorrMin = 104; c.TCorrMax = 450; c.PCorrMax = 260000;
  c.TPlotLow = 160; c.TPLotHigh = 400;
  c.TSurTenMin = 104; c.TSurTenMax = 282.34;
  c.SurTenC = {0.0534828, -0.0132207, 0.0199706};
  c.SurTenX = {1.25, 2.25, 3.25};
  c.DipoleV = 0;
  c.sigmaLJ = 4.163; c.ek = 224.7;
  return c;
}();

}  // namespace

// ---------------------------------------------------------------------------
// Fluorine

Fluorine::Fluorine() {
  // No Ancillaries are set, because PSat, rho_f and rho_g below supply the saturation curves
  // themselves.
  StoreFluidConstants(*this, kFluorine);
  Equation = &FluorineEquation();
  ShiftReference();
  StoreLennardJones(*this, kFluorine);
}

// The quality argument is ignored, as a pure fluid has one saturation pressure per temperature. At
// x = 0.5 (72.2 K) the exponent is -2.8534 / 0.5 = -5.707, which gives about 17.4 kPa. The guard
// stops the fit from being extrapolated above TCC.
double Fluorine::PSat(double T, double) {
  if (T >= TCC) return PCC;
  const double x = T / TCC;
  return PCC * std::exp((-6.886775 + 10.70305 * x - 6.727561 * x * x + 2.909978 * x * x * x) / x);
}

double Fluorine::rho_f(double T) {
  if (T >= TCC) return 1 / VCC;
  const double A = Power(1 - T / TCC, 1.0 / 3);
  // The cubic in A gives a starting density in kg/m^3; Improve_rho refines it, with 0 for the
  // liquid side and 1 for the vapour side.
  return Improve_rho(T, 592.3652 + 780.1789 * A + 591.2238 * A * A + 8.702063 * A * A * A, 0);
}

double Fluorine::rho_g(double T) {
  if (T >= TCC) return 1 / VCC;
  const double x = T / TCC, A = Power(1 - x, 1.0 / 3);
  // Unlike the liquid density, this fit is returned without refinement.
  return std::exp((6.390446 - 2.577222 * A + 1.677335 * A * A - 10.72073 * A * A * A) / x);
}

double Fluorine::Viscosity(const PropInfoItems& p) {
  TransportStateSI s;
  if (!TransportCallState(*this, p, "Viscosity", 144, s)) return -999;
  // This branch refuses the liquid, so the correlation below serves the remaining states.
  if (s.x < 1) return FluidFail(kMsgPropertyNotAvailable, "Liquid viscosity");
  const double T = s.T, rhoMolar = s.rho / MW;  // kmol/m^3
  // 112.6 here and 3.357 below repeat ek and sigmaLJ of kFluorine as literals; a change to one
  // place has to be made in the other.
  const double Ts = T / 112.6;
  const double omega = 1.16145 / std::pow(Ts, 0.14874) + 0.52487 / std::exp(0.7732 * Ts) +
                       2.16178 / std::exp(2.43787 * Ts);
  const double sig = 3.357;
  const double eta0 = 26.69 * std::sqrt(MW * T) / (sig * sig * omega);  // micropoise
  // MW cancels, leaving rr = s.rho * VCC, the density relative to critical.
  const double rr = rhoMolar * VCC * MW;
  const double g = 1.023 + 0.23364 * rr + 0.58533 * rr * rr - 0.40758 * rr * rr * rr +
                   0.093324 * rr * rr * rr * rr;
  // Dividing by 101.3 turns PCC from kPa into atmospheres, the unit this form of xi expects. With
  // the fluorine constants xi is about 0.0268.
  const double xi = std::pow(TCC, 1.0 / 6) / (std::sqrt(MW) * std::pow(PCC / 101.3, 2.0 / 3));
  // At zero density g is 1.023 and g^4 - 1 is 0.095, so the dense part starts at about 3.6
  // micropoise instead of zero.
  const double eta = eta0 + (g * g * g * g - 1) / xi;
  // One micropoise is 1e-7 Pa s.
  return TransportResult(Qty::Viscosity, eta * 1e-7);
}

double Fluorine::Conductivity(const PropInfoItems& p) {
  TransportStateSI s;
  if (!TransportCallState(*this, p, "Conductivity", 130, s)) return -999;
  NIndVar = 2;
  // Written as a negation so that NaN is refused too; a value of exactly 1 is also refused,
  // although Viscosity accepts it.
  if (!(s.x > 1)) return FluidFail(kMsgDataNotForConditions, "Conductivity");
  const double T = s.T;
  // The fit depends on temperature alone; at 300 K it gives 0.0266 W/(m K).
  return TransportResult(Qty::Conductivity, -0.0003162393 + 9.71888E-5 * T - 2.502347E-8 * T * T);
}

// ---------------------------------------------------------------------------
// Ethylene

Ethylene::Ethylene() {
  StoreFluidConstants(*this, kEthylene);
  Equation = &EthyleneEquation();
  Ancillaries = &EthyleneAncillaries();
  // Both coefficient lists are positional, so their zeros hold places and cannot be dropped.
  VisCoef = {21, 169, 475, -1373599, 45071.27, -20.15093, 0, 110, 270, 3111.31, -39.82256,
             0.1774713, -0.0002671139};
  ConCoef = {2, 169, 475, -0.0009231946, 2.687541E-5, 1.487888E-7, 0, 104, 270, 0.3715454,
             -0.001095929, 6.832366E-8, 0};
  ShiftReference();
  StoreLennardJones(*this, kEthylene);
}

double Ethylene::rho_f(double T) {
  // At and above Tc a = 0 would divide the second term: the critical density.
  if (T >= TCC) return 1 / VCC;
  const double a = std::cbrt(TCC / T - 1);
  const double a2 = a * a, a4 = a2 * a2, a5 = a4 * a, a8 = a4 * a4;
  // The 1/a term is tiny until very close to Tc: at a = 0.01, where TCC / T - 1 is 1e-6, it is
  // still only -0.0003.
  const double est = (1 - 2.973241426E-6 / a - 1.759597892 * a + 1.297770957 * a2 -
                      1.735448063 * a4 + 0.9422348274 * a5 - 0.04226244872 * a8 +
                      3.131180969 * Power(a, 0.975)) /
                     VCC;
  return Improve_rho(T, est, 0);
}

double Ethylene::rho_g(double T) {
  // The guard also keeps b positive, as the fractional powers below need.
  if (T >= TCC) return 1 / VCC;
  const double b = TCC / T - 1;
  // Each term tends to 0 as T nears TCC, so the estimate joins the critical density 1 / VCC
  // without a step.
  const double est =
      std::exp(-1.722832379 * Power(b, 1.0 / 3) + 19.03195837 * b +
               30.38649257 * Power(b, 4.0 / 3) - 41.14655232 * Power(b, 5.0 / 3) +
               12.75383046 * Power(b, 7.0 / 3) - 3.767668608 * Power(b, 8.0 / 3) +
               31.80542637 * std::log(T / TCC)) /
      VCC;
  return Improve_rho(T, est, 1);
}

}  // namespace zor
