// R134a (Tillner-Roth and Baehr 1994, own viscosity), R22, R32 (Tillner-Roth
// and Yokozeki 1997) and R152a on GenEOST4, whose hard-sphere liquid model
// and fitted dilute-gas functions give their transport properties.
#include <cmath>

#include "core/arith.h"
#include "core/errors.h"
#include "core/numformat.h"
#include "core/unitconv.h"
#include "properties/fluids/fluid_class.h"
#include "properties/fluids/group1.h"

namespace zor {

namespace {

// R134a: TillnerRoth-JPCRD-1994 (tools/make_helmholtz_tables.py R134a.json --no-ancillaries)
// Tc = 374.18 K, pc = 4059.28 kPa, rhoc = 4.978830171000001 mol/dm^3 = 508.0000000074721 kg/m^3, M = 102.032 kg/kmol,
// R = 8.314471 kJ/(kmol K), Ttriple = 169.85 K, Tmax = 455 K, pmax = 70000 kPa
const ResidualHelmholtz::PowerTerm kR134aPower[] = {
    // n, d, t, l[, g]
    {0.05586817, 2, -0.5, 0},  // 1
    {0.498223, 1, 0, 0},  // 2
    {0.02458698, 3, 0, 0},  // 3
    {0.0008570145, 6, 0, 0},  // 4
    {0.0004788584, 6, 1.5, 0},  // 5
    {-1.800808, 1, 1.5, 0},  // 6
    {0.2671641, 1, 2, 0},  // 7
    {-0.04781652, 2, 2, 0},  // 8
    {0.01423987, 5, 1, 1},  // 9
    {0.3324062, 2, 3, 1},  // 10
    {-0.007485907, 2, 5, 1},  // 11
    {0.0001017263, 4, 1, 2},  // 12
    {-0.5184567, 1, 5, 2},  // 13
    {-0.08692288, 4, 5, 2},  // 14
    {0.2057144, 1, 6, 2},  // 15
    {-0.005000457, 2, 10, 2},  // 16
    {0.0004603262, 4, 10, 2},  // 17
    {-0.003497836, 1, 10, 3},  // 18
    {0.006995038, 5, 18, 3},  // 19
    {-0.01452184, 3, 22, 3},  // 20
    {-0.0001285458, 10, 50, 4},  // 21
};

// R32: TillnerRoth-JPCRD-1997 (tools/make_helmholtz_tables.py R32.json --no-ancillaries)
// Tc = 351.255 K, pc = 5782 kPa, rhoc = 8.1500846 mol/dm^3 = 424.00000123039996 kg/m^3, M = 52.024 kg/kmol,
// R = 8.314471 kJ/(kmol K), Ttriple = 136.34 K, Tmax = 435 K, pmax = 70000 kPa
const ResidualHelmholtz::PowerTerm kR32Power[] = {
    // n, d, t, l[, g]
    {1.046634, 1, 0.25, 0},  // 1
    {-0.5451165, 2, 1, 0},  // 2
    {-0.002448595, 5, -0.25, 0},  // 3
    {-0.04877002, 1, -1, 0},  // 4
    {0.03520158, 1, 2, 0},  // 5
    {0.00162275, 3, 2, 0},  // 6
    {2.377225e-05, 8, 0.75, 0},  // 7
    {0.029149, 4, 0.25, 0},  // 8
    {0.003386203, 4, 18, 4},  // 9
    {-0.004202444, 4, 26, 3},  // 10
    {0.0004782025, 8, -1, 1},  // 11
    {-0.005504323, 3, 25, 4},  // 12
    {-0.02418396, 5, 1.75, 1},  // 13
    {0.4209034, 1, 4, 2},  // 14
    {-0.4616537, 1, 5, 2},  // 15
    {-1.200513, 3, 1, 1},  // 16
    {-2.59155, 1, 1.5, 1},  // 17
    {-1.400145, 2, 1, 1},  // 18
    {0.8263017, 3, 0.5, 1},  // 19
};

// Eight polynomial terms (c = 0), then fourteen damped by exp(-delta^c) with c rising from 1 to 4.
// The tau exponent may be fractional or negative, as in the term with -0.5.
const ResidualHelmholtz::PowerTerm kR22Power[] = {
    // n, d, t, c
    {0.2959920181, 1, 0, 0},      {-1.151392173, 1, 1.5, 0},     {0.5259746924, 2, 0, 0},
    {-0.6644393736, 2, 0.5, 0},   {0.1723481086, 2, 1.5, 0},     {-0.0001158525163, 5, 3, 0},
    {0.0003803104348, 7, 0, 0},   {4.119291557E-6, 8, 2.5, 0},   {-0.2267374456, 1, 2.5, 1},
    {0.01433024764, 3, 3.5, 1},   {-0.1392978541, 4, 1.5, 1},    {-0.11722214168, 5, -0.5, 1},
    {0.2003394173, 5, 0, 1},      {-0.20978574485, 1, 4, 2},     {0.01284497611, 1, 6, 2},
    {0.001724693488, 9, 4, 2},    {-0.0005663667308, 10, 2, 2},  {1.485459957E-5, 12, 2, 2},
    {-0.0005691734346, 1, 12, 3}, {0.008341057068, 3, 15, 3},    {-0.02526287501, 3, 18, 3},
    {0.001185506149, 6, 36, 4},
};

// R152a: polynomial terms 1..6, then exponential terms with real delta
// exponents.
const ResidualHelmholtz::PowerTerm kR152aPower[] = {
    {3.27282477979913, 1, 1, 0},      {-5.25887189160385, 1, 1.5, 0},
    {0.84995106715852, 1, 3, 0},      {-0.326056649432851, 1, 5, 0},
    {0.147973856820353, 2, 0.5, 0},   {0.00463200609308586, 5, 1, 0},
};
// A tiny coefficient does not make a term negligible here: 1.84E-10 goes with tau^25.5, which at
// tau = 2.5 (about 155 K) is 1.4E10, giving about 2.6 before the density factors.
const ResidualHelmholtz::GeneralTerm kR152aGeneral[] = {
    // n, d, t, g, l: n delta^d tau^t exp(-delta^l)
    {-0.018469303542179, 1.9, 8, 1, 1},       {-0.529265795606284, 2.2, 1.4, 1, 1},
    {1.39788588805247, 2.2, 3.1, 1, 1},       {-0.826528289800619, 2.5, 5, 1, 1},
    {0.603238985406408, 3, 5.5, 1, 1},        {1.84020254678691E-10, 3.3, 25.5, 1, 1},
    {0.019800063369089, 4.4, 5.2, 1, 1},      {0.0385227997762326, 4.9, 3.3, 1, 1},
    {-0.0354915684935072, 5.3, 3.5, 1, 1},    {-0.000146266261800962, 6.6, 6.7, 1, 1},
    {3.85244461907819E-5, 9.7, 5.3, 1, 1},    {-9.30695615881793E-8, 13.1, 5.7, 1, 1},
    {0.0079244330574841, 4.6, 6.4, 1, 2},     {-0.0117773096693244, 4, 30, 1, 3},
    {0.0078085666143288, 5.2, 28.4, 1, 3},    {-0.00335895387327679, 5.3, 8.2, 1, 3},
    {-9.05744836093298E-5, 13.3, 5.9, 1, 3},  {0.00034863054677375, 11.9, 20.3, 1, 5},
    {0.0167579895771929, 4.1, 27.1, 1, 6},    {-0.0159255383659542, 4.1, 29.3, 1, 6},
};

const HelmholtzEquation& R134aEquation() {
  static const HelmholtzEquation eq = HelmholtzEquation::Make(
      {-1.019535, 9.047135, -1.629789, {{-9.723916, -0.5}, {-3.92717, -0.75}}, {}, {}},
      kR134aPower);
  return eq;
}

// The pairs sit in the second inner group, so they are n and theta of n ln(1 - exp(-theta tau)).
// Moved to the first group they would be read as powers of tau.
const HelmholtzEquation& R22Equation() {
  static const HelmholtzEquation eq = HelmholtzEquation::Make(
      {-11.88291821, 8.09245192, 3.00671581,
       {},
       {{2.22706659, 1.55580861}, {1.87129085, 2.82862148}, {3.9321463, 4.82421333},
        {1.10074668, 11.392964}},
       {}},
      kR22Power);
  return eq;
}

const HelmholtzEquation& R32Equation() {
  static const HelmholtzEquation eq = HelmholtzEquation::Make(
      {-8.258096, 6.353098, 3.004486,
       {},
       {{1.160761, 2.2718538}, {2.645151, 11.914421}, {5.794987, 5.1415638},
        {1.129475, 32.768217}},
       {}},
      kR32Power);
  return eq;
}

// The ideal part uses the powers -1, -2 and -3 of tau. The two empty braces after kR152aPower hold
// the place of unused kinds of residual terms, so that kR152aGeneral lands in the argument for
// general terms.
const HelmholtzEquation& R152aEquation() {
  static const HelmholtzEquation eq = HelmholtzEquation::Make(
      {-5.969835, 7.421932, 0.0434935,
       {{-5.56713, -1}, {0.436101, -2}, {-0.0196281, -3}},
       {},
       {}},
      kR152aPower, {}, {}, kR152aGeneral);
  return eq;
}

// Holds pressure and liquid density; the vapour density comes from R22_ha::rho_g. The reducing
// values repeat TCC, PCC and 1 / VCC of kR22 and must change with them.
const SaturationAncillaries& R22Ancillaries() {
  static const SaturationAncillaries a = [] {
    SaturationAncillaries s;
    s.pSat = {Ancillary::PressureExp, 369.28, 4988.5, true,
              {-7.12505905806, 2.13594632671, -1.85470171486, -3.18937899429, 7.65063249703},
              {1, 1.5, 2, 4.5, 12.5}};
    s.rhoL = {Ancillary::DensityPoly, 369.28, 520, false,
              {1.66782802662, 1.10000518217, -0.625414021491, 0.573361957841, 0.20527063112},
              {1.0 / 3, 2.0 / 3, 1, 4.0 / 3, 13.0 / 3}};
    s.improveDensities = true;
    return s;
  }();
  return a;
}

const SaturationAncillaries& R152aAncillaries() {
  static const SaturationAncillaries a = [] {
    SaturationAncillaries s;
    // The huge last coefficient goes with the 36th power of 1 - T / Tc. At 213 K that power is
    // about 3E-13, so the term adds roughly 4E-5; it gains weight quickly at lower temperatures.
    s.pSat = {Ancillary::PressureExp, 386.41, 4519.8, true,
              {-7.45327148, 2.15316333, -1.65433092, -2.95084968, -208.908493, 149204765},
              {1, 1.5, 2, 4, 15.5, 36}};
    s.rhoL = {Ancillary::DensityPoly, 386.41, 368, false,
              {45.3931906, -490.92384, 4905.17957, -11257.9389, 9146.18119, -3891.76428,
               1547.38314},
              {4.0 / 6, 1, 8.0 / 6, 9.0 / 6, 10.0 / 6, 2, 13.0 / 6}};
    s.improveDensities = true;  // rho_g (own override) is not refined
    return s;
  }();
  return a;
}

// Gathers the constants of one refrigerant from twenty positional values. Apart from the id they
// are doubles, so a swapped pair still compiles; check the order here when adding a fluid. vcc is
// a volume per mass, passed as the inverse of the critical density in kg/m^3.
FluidConstants Refrigerant(int id, double R, double MW, double Tc, double Pc, double vcc,
                           double Tf, double dHf, double TCorrMin, double TCorrMax,
                           double PCorrMax, double TPlotLow, double TPlotHigh, double TSurMin,
                           double TSurMax, double C1, double X1, double dipole, double sigma,
                           double ek) {
  FluidConstants c;
  c.ID = id; c.R = R; c.MW = MW; c.TCC = Tc; c.PCC = Pc; c.VCC = vcc;
  c.Tf = Tf; c.DELTAH_Fusion = dHf;
  c.TCorrMin = TCorrMin; c.TCorrMax = TCorrMax; c.PCorrMax = PCorrMax;
  c.TPlotLow = TPlotLow; c.TPLotHigh = TPlotHigh;
  c.TSurTenMin = TSurMin; c.TSurTenMax = TSurMax;
  // Surface tension has a single term for these fluids: the zero coefficients cancel the second
  // and third, whatever their exponents.
  c.SurTenC = {C1, 0, 0}; c.SurTenX = {X1, 1, 1};
  c.DipoleV = dipole; c.sigmaLJ = sigma; c.ek = ek;
  return c;
}

// TCC is 374.1799 here, while the saturation fits below use their own 374.18. The -999 for the
// heat of fusion is not a physical value; R134a::Viscosity returns the same number on failure.
const FluidConstants kR134a = Refrigerant(47, 8.3144, 102.032, 374.1799, 4059, 1.0 / 508, 168.85,
                                          -999, 169.85, 460, 70000, 220, 500, 170, 374.1, 0.06015,
                                          1.2596, 2.06, 4.689, 299.36);
const FluidConstants kR22 = Refrigerant(57, 8.31451, 86.4686, 369.28, 4988.5, 1.0 / 520, 115.73,
                                        4120, 116, 550.001, 200000, 200, 500, 116, 369.28,
                                        0.061918, 1.2348, 1.4, 4.666, 284.7);
const FluidConstants kR32 = Refrigerant(37, 8.3144, 52.024, 351.255, 5784, 1.0 / 424, 136.34,
                                        4059, 136.34, 435, 70000, 140, 400, 136.34, 351.255,
                                        0.07216, 1.252, 2, 4.098, 289.65);
const FluidConstants kR152a = Refrigerant(58, 8.314471, 66.051, 386.41, 4519.8, 1.0 / 368,
                                          154.56, -999, 213, 433.01, 20000, 225, 425, 213, 386.41,
                                          0.059, 1.221, 2.3, 4.611, 354.8);

// Element k of the published arrays is index k - 1.
void SetGasTransport(GenEOST4& f, std::array<double, 7> vis, std::array<double, 7> con,
                     std::array<double, 3> vo, std::array<double, 2> co) {
  // Clears both arrays first because the loop fills just the first seven entries; any entries
  // after those must be zero, not left from an earlier state.
  f.VisCoef = {};
  f.ConCoef = {};
  for (size_t i = 0; i < 7; ++i) { f.VisCoef[i] = vis[i]; f.ConCoef[i] = con[i]; }
  f.vo = vo;
  f.co = co;
}

}  // namespace

// ---------------------------------------------------------------------------
// R134a

R134a::R134a() {
  // No Ancillaries are set, because R134a has its own PSat, rho_f and rho_g.
  StoreFluidConstants(*this, kR134a);
  Equation = &R134aEquation();
  // The viscosity list is a filler of zeros and -999, since R134a::Viscosity computes its own
  // value. The conductivity list and the vo and co values hold real numbers.
  SetGasTransport(*this, {0, -999, -999, 0, 0, 0, 0},
                  {2, 230, 475, -0.024142, 0.00017633, -1.6387E-7, -6.7929E-13}, {50.74, -7.48, 0},
                  {1.74, 0.74});
  ShiftReference();
  StoreLennardJones(*this, kR134a);
}

// Vapour pressure as PCC exp(Tc / T * series in th), constant at PCC from Tc upward. At 247.08 K,
// th = 0.3397, the exponent is about -3.69 and the pressure about 101.4 kPa.
double R134a::PSat(double T, double) {
  constexpr double Tc = 374.18;
  if (T >= Tc) return PCC;
  const double th = 1 - T / Tc;
  // This local object is bound to th and hides the library function of the same name: pow(1.5)
  // means th^1.5.
  PowersOf pow(th);
  return PCC * std::exp(Tc / T * (-7.686556 * th + 2.311791 * pow(1.5) -
                                  2.039554 * th * th - 3.583758 * th * th * th * th));
}

// Computes a liquid estimate in kg/m^3 and hands it to Improve_rho with 0 for liquid. At 247.08 K
// the estimate is about 1377. The guard tests TCC, which lies just below the local Tc, so th is
// still positive for any temperature that gets past it.
double R134a::rho_f(double T) {
  constexpr double Tc = 374.18;
  if (T >= TCC) return 1 / VCC;
  const double th = 1 - T / Tc;
  PowersOf pow(th);
  const double a = pow(1.0 / 3);
  const double est = 518.2 + 884.13 * a + 485.84 * a * a + 193.29 * pow(10.0 / 3);
  return Improve_rho(T, est, 0);
}

// Mirrors rho_f with an exponential fit, because vapour density falls by orders of magnitude as T
// drops, and passes 1 to Improve_rho for vapour.
double R134a::rho_g(double T) {
  constexpr double Tc = 374.18;
  if (T >= TCC) return 1 / VCC;
  const double th = 1 - T / Tc;
  PowersOf pow(th);
  const double a = pow(1.0 / 3);
  const double est = 516.86 * std::exp(-2.837294 * a - 7.875988 * a * a + 4.478586 * pow(0.5) -
                                       14.140125 * pow(2.25) - 52.361297 * pow(5.5));
  return Improve_rho(T, est, 1);
}

// Adds a density-dependent part to a dilute-gas viscosity. A state that cannot be set up, or a
// density outside the fit, ends in -999, so callers must test for that before using the result.
double R134a::Viscosity(const PropInfoItems& p) {
  TransportStateSI s;
  if (!TransportCallState(*this, p, "Viscosity", 144, s)) return -999;
  // 511.9 kg/m^3 is the reducing density of this viscosity fit, not the critical density of 508 in
  // kR134a.
  const double rr = s.rho / 511.9;
  // The upper limit also protects the 1 / (r0 - rr) term further down: up to TCorrMax = 460 K, r0
  // stays above about 3.03, so rr <= 2.97 cannot reach the pole.
  if (rr > 2.97 || rr < 0) {
    // The text has to be stored before SetError, which is passed just the code that refers to it.
    StoredMessageText =
        "The R134a viscosity correlation is valid for critical densities between 0 and 2.97. "
        "The critical density for this state is " +
        FormatNumber(rr, DecForm{DecStyle::Auto, 4});
    SetError(kMsgStoredText);
    return -999;
  }
  const double T = s.T;
  const double Ts = T / 299.363, l = std::log(Ts);
  // Collision integral as the exponential of a quadratic in ln(T / 299.363); it corrects the
  // dilute-gas value for molecular attraction.
  const double omega = std::exp(0.355404 - 0.464337 * l + 0.0257353 * l * l);
  // Dilute-gas viscosity in mPa s. At 300 K omega is about 1.425 and eta0 about 0.0119.
  const double eta0 = 2.1357E-5 * std::sqrt(MW * T) / (0.468932 * 0.468932 * omega);
  const double Tr = T / TCC;
  // Density, in the same reduced units as rr, at which the free-volume term would diverge. It
  // varies with temperature and is about 3.13 at Tr = 1.
  const double r0 = 3.16369563558749 / (1 - 0.08901733752064137 * Tr + 0.1000352946668359 * Tr * Tr);
  const double e1 = -0.02069007192080741, e2 = 0.01396014148308975, e3 = 0.0003560295489828222,
               e4 = 0.002111018162451597, e5 = -0.004564350196734897, e6 = -0.00351593274583689,
               e7 = 0.2147633195397038;
  // Subtracting 1 / r0 makes this part exactly zero at rr = 0, so the sum tends to eta0 for a thin
  // gas.
  const double de = e1 * rr +
                    (e2 / std::sqrt(Tr) + e3 / IntPower(6, Tr) + e4 * Tr * Tr + e5 * Tr * Tr) * rr * rr +
                    e6 * rr * rr * rr + e7 * (1 / (r0 - rr) - 1 / r0);
  // Dividing by 1000 turns mPa s into Pa s.
  return TransportResult(Qty::Viscosity, (eta0 + de) / 1000);
}

// ---------------------------------------------------------------------------
// R22

R22_ha::R22_ha() {
  StoreFluidConstants(*this, kR22);
  Equation = &R22Equation();
  // Covers pressure and liquid density; the vapour density is overridden below.
  Ancillaries = &R22Ancillaries();
  SetGasTransport(*this, {11, 220, 440, 6.1943E-7, 0.000239551, -0.00760574, 0},
                  {2, 220, 645, -0.007, 0.00006, 0, 0}, {51.8, -38.31, 22.85}, {1.62, 0.44});
  ShiftReference();
  StoreLennardJones(*this, kR22);
}

// Vapour density from an exponential fit, refined by Improve_rho with 1 for vapour. The terms
// 90.55 th and 92.60 ln(T / TCC) nearly cancel near the critical point, so their digits matter.
// IntPower takes the exponent first: IntPower(8, th) is th^8.
double R22_ha::rho_g(double T) {
  if (T >= TCC) return 1 / VCC;
  const double th = 1 - T / TCC, a = Power(th, 1.0 / 3);
  const double est =
      std::exp(-1.69481229867 * a - 2.25856327934 * a * a + 90.5505883904 * th +
               33.6728099593 * th * th + 13.5492947722 * Power(th, 7.0 / 3) +
               38.956980898 * Power(th, 11.0 / 3) + 17.6998069847 * IntPower(8, th) +
               92.6025375349 * std::log(T / TCC)) / VCC;
  return Improve_rho(T, est, 1);
}

// ---------------------------------------------------------------------------
// R32

R32::R32() {
  // No Ancillaries are set, because R32 overrides PSat, rho_f and rho_g.
  StoreFluidConstants(*this, kR32);
  Equation = &R32Equation();
  SetGasTransport(*this, {21, 190, 350, 575246.411, 35421.9975, 26.7145938, -0.0503600143},
                  {2, 190, 350, 0.00229059183, 7.2935466E-6, 1.26162096E-7, -5.80680852E-11},
                  {33.07, -18.61, 9.26}, {1.75, 0.44});
  ShiftReference();
  StoreLennardJones(*this, kR32);
}

// The factor 5781.16 kPa belongs with these coefficients and is separate from PCC. At 221.5 K, th
// = 0.3694 and the result is about 101.3 kPa.
double R32::PSat(double T, double) {
  constexpr double Tc = 351.255;
  if (T >= Tc) return PCC;
  const double th = 1 - T / Tc;
  return 5781.16 * std::exp(Tc / T * (-7.44892 * th + 1.6886 * Power(th, 1.5) -
                                      1.908 * Power(th, 2.5) - 2.81 * IntPower(5, th)));
}

// 424 kg/m^3 is the critical density, the same as 1 / VCC. The fit gives a starting value that
// Improve_rho then refines as liquid.
double R32::rho_f(double T) {
  constexpr double Tc = 351.255;
  if (T >= Tc) return 424;
  const double th = 1 - T / Tc;
  const double est = 424 + 434.55 * Power(th, 0.25) + 1296.53 * Power(th, 2.0 / 3) - 777.49 * th +
                     366.84 * Power(th, 5.0 / 3);
  return Improve_rho(T, est, 0);
}

// Picks its starting value by temperature and refines either one as vapour.
double R32::rho_g(double T) {
  constexpr double Tc = 351.255;
  if (T >= Tc) return 424;
  double est;
  if (T <= 220) {
    // At low pressure the ideal gas law is a good start: kPa * kg/kmol over kJ/kmol gives kg/m^3.
    // At 200 K the pressure is about 29.6 kPa and the estimate about 0.92. PSat ignores its second
    // argument.
    est = PSat(T, 1) * MW / (8.314471 * T);
  } else {
    const double th = 1 - T / Tc;
    est = 424 * std::exp(-1.969 * Power(th, 1.0 / 3) - 2.0222 * Power(th, 2.0 / 3) -
                         6.7409 * Power(th, 4.0 / 3) - 27.479 * Power(th, 11.0 / 3));
  }
  return Improve_rho(T, est, 1);
}

// ---------------------------------------------------------------------------
// R152a

R152a::R152a() {
  StoreFluidConstants(*this, kR152a);
  Equation = &R152aEquation();
  // Supplies pressure and liquid density; rho_g below replaces the vapour part.
  Ancillaries = &R152aAncillaries();
  SetGasTransport(*this, {21, 160, 440, -469100, 35962, 0, 0},
                  {2, 160, 440, -0.014942, 0.00009733, 0, 0}, {47.63, -16.91, 5.67}, {1.65, 0.75});
  ShiftReference();
  StoreLennardJones(*this, kR152a);
}

// Returns the fitted vapour density as it is, so its accuracy rests on these coefficients. The
// logarithm is of TCC / T and therefore positive below the critical temperature.
double R152a::rho_g(double T) {
  if (T >= TCC) return 1 / VCC;
  // Exponents are stored as k and used as (k + 1) / 3: k = 1 gives 2/3, 5 gives 2 and 59 gives 20.
  // The entries pair with a[] by position, and the last two, of opposite sign, largely offset each
  // other.
  constexpr int k[7] = {1, 3, 4, 5, 15, 58, 59};
  constexpr double a[7] = {-20.2698333, -326.308568, 480.243917, -350.558489, -128.120129,
                           -1289618.49, 1565212.8};
  const double th = 1 - T / TCC;
  double s = 107.600725 * std::log(TCC / T) - 0.655407892 * Power(th, 0.325);
  for (int i = 0; i < 7; ++i) s += a[i] * Power(th, (k[i] + 1) / 3.0);
  return std::exp(s) / VCC;
}

}  // namespace zor
