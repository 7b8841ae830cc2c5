// R125 (with its own viscosity and conductivity), R1234yf (Richter, McLinden
// and Lemmon 2011), R1234ze, R143m (Akasaka et al. 2012), R161 (Wu and Zhou
// 2012), dimethyl ether (Wu, Zhou and Lemmon 2011) and dimethyl carbonate
// (Zhou et al. 2011).
#include <array>
#include <cmath>

#include "core/arith.h"
#include "properties/fluids/fluid_class.h"
#include "properties/fluids/group3.h"
#include "properties/fluids/group3_forms.h"

namespace zor {

namespace {

using g3::Bell;
using g3::PowSum;

// Takes VCC as a specific volume, so callers pass the reciprocal of the critical density. Where a
// fluid has no value for an argument, -999 is passed, as for the fusion enthalpy of R125.
FluidConstants Constants(int id, double R, double MW, double Tc, double Pc, double VCC,
                         double Tf, double Tmin, double Tmax, double Pmax, double plotLo,
                         double plotHi, double TsMin, double TsMax, std::array<double, 3> stC,
                         std::array<double, 3> stX, double hfus, double dipole, double sLJ,
                         double ek) {
  FluidConstants c;
  c.ID = id;
  c.R = R;
  c.MW = MW;
  c.TCC = Tc;
  c.PCC = Pc;
  c.VCC = VCC;
  c.Tf = Tf;
  c.TCorrMin = Tmin;
  c.TCorrMax = Tmax;
  c.PCorrMax = Pmax;
  c.TPlotLow = plotLo;
  c.TPLotHigh = plotHi;
  c.TSurTenMin = TsMin;
  c.TSurTenMax = TsMax;
  c.SurTenC = stC;
  c.SurTenX = stX;
  c.DELTAH_Fusion = hfus;
  c.DipoleV = dipole;
  c.sigmaLJ = sLJ;
  c.ek = ek;
  return c;
}

// Builds a1 + a2 tau + c ln tau plus Planck-Einstein terms whose u are given in kelvin. Dividing
// by Tc makes them fit tau = Tc/T: 718 K of R1234yf becomes 718 / 367.85 = 1.952. Tc must
// therefore be the TCC of the same fluid's constants.
IdealHelmholtz Lead(double a1, double a2, double c, std::initializer_list<double> v,
                    std::initializer_list<double> uK, double Tc) {
  IdealHelmholtz id;
  id.a1 = a1;
  id.a2 = a2;
  id.logTau = c;
  auto u = uK.begin();
  // The loop runs over v and steps through uK without a bound, so uK needs at least as many
  // entries as v.
  for (double vi : v) id.planck.push_back({vi, *u++ / Tc});
  return id;
}

// ---------------------------------------------------------------------------
// R125

constexpr double kR125N[17] = {1.51628822,   -1.4959805,    -1.2893965,    1.47295195,
                               -2.22976436,  1.02082011,    -0.00961695881, 0.0414142522,
                               0.14621749,   -0.0656486371, -0.0918319727, -0.0290343386,
                               -0.0174343357, -0.000877406498, -0.00510648362, 0.00352425947,
                               0.00049802285};
constexpr double kR125T[17] = {0.5, 0.75, 2.25, 0.5, 0.875, 2, 3, 0.5, 4,
                               2,   3.25, 9.5,  4.5, 10.5, 25, 5, 28};
constexpr int kR125D[17] = {1, 1, 1, 2, 2, 2, 3, 4, 3, 6, 4, 2, 4, 4, 3, 5, 7};
constexpr int kR125L[17] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};

// Built once on first use and kept for the life of the program, because each R125 object stores
// its address. Besides the logarithm and two Planck-Einstein terms, the ideal part has one power
// term.
const HelmholtzEquation& R125Equation() {
  static const HelmholtzEquation eq = [] {
    IdealHelmholtz id;
    id.a1 = 13.79478971;
    id.a2 = 9.231669075;
    id.logTau = 11.990267052;
    id.powers = {{-27.87317349, 0.25}};
    id.planck = {{7.028445731, 4.907126427}, {4.58663536, 2.080818176}};
    return g3::BuildEquation(std::move(id), kR125N, kR125T, kR125D, kR125L);
  }();
  return eq;
}

// The critical density is 568 kg/m^3. Only the first surface tension coefficient is nonzero; the
// exponents beside the zeros are fillers.
const FluidConstants kR125 =
    Constants(73, 8.314472, 120.022, 339.165, 3617.5, 1.0 / 568, 172.52, 172.52, 500, 70000, 200,
              400, 172.52, 339.165, {0.0526, 0, 0}, {1.24, 1, 1}, -999, 1.5, 5.235, 237.1);

// ---------------------------------------------------------------------------
// R1234yf: the residual part of Richter, McLinden and Lemmon (2011)

constexpr double kR1234yfN[15] = {0.04592563, 1.546958,   -2.355237,  -0.4827835, 0.1758022,
                                  -1.210006,  -0.6177084, 0.6805262,  -0.6968555, -0.02695779,
                                  1.389966,   -0.4777136, -0.1975184, -1.147646,  0.0003428541};
constexpr double kR1234yfT[15] = {1,    0.32, 0.929, 0.94, 0.38, 2.28, 1.76, 0.97,
                                  2.44, 1.05, 1.4,   3,    3.5,  1,    3.5};
constexpr int kR1234yfD[15] = {4, 1, 1, 2, 3, 1, 3, 2, 2, 7, 1, 1, 3, 3, 2};
// The last five entries belong to the bells. BuildEquation does not read them, but they keep the
// column as long as the others.
constexpr int kR1234yfL[15] = {0, 0, 0, 0, 0, 2, 2, 1, 2, 1, 0, 0, 0, 0, 0};
// Entries follow the member order of Bell: eta, beta, gamma, eps. The large beta of the last two
// makes them narrow in tau: with beta = 80, a tau 0.1 away from gamma = 1.28 already cuts the term
// to exp(-0.8) = 0.45.
constexpr Bell kR1234yfBells[5] = {{1.02, 1.42, 1.13, 0.712},
                                   {1.336, 2.31, 0.67, 0.91},
                                   {1.055, 0.89, 0.46, 0.677},
                                   {5.84, 80, 1.28, 0.718},
                                   {16.2, 108, 1.2, 1.64}};

const FluidConstants kR1234yf =
    Constants(129, 8.3144, 114.04159, 367.85, 3382.2, 1.0 / 475.55, 220, 220, 410, 30000, 240,
              400, 243, 367.85, {0.05983, 0, 0}, {1.37, 1, 1}, -999, -999, 5.017, 292.11);

// ---------------------------------------------------------------------------
// R1234ze and R143m: one 17-term form, d_i and l_i shared

constexpr int kZeD[17] = {1, 1, 1, 2, 5, 1, 3, 5, 7, 1, 2, 2, 3, 4, 2, 3, 5};
// R1234ze and R143m both read this column and kZeD, so an edit made for one fluid changes the
// other. Their n and t tables have to keep the same term order.
constexpr int kZeL[17] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3};
constexpr double kR1234zeT[17] = {0.66886, 0.83393, 1.6982, 1.803,  0.36657, 3.8666,
                                  1.0194,  0,       1.1655, 8.3101, 6.1459,  8.3495,
                                  6.0422,  7.444,   15.433, 21.543, 15.499};
constexpr double kR1234zeN[17] = {8.5579765,    -9.4701332,   -0.25013623, 0.1378987,
                                  0.012177113,  -0.14227996,  0.10096648,  0.017504319,
                                  -0.017627303, -0.01470512,  0.37202269,  -0.30138266,
                                  -0.092927274, 0.087051177,  0.01811377,  -0.016018424,
                                  0.005380986};
constexpr double kR143mT[17] = {0.682, 0.851, 1.84, 1.87, 0.353, 3.92, 1.14, 0.104, 1.19,
                                6.58,  6.73,  7.99, 7.31, 7.45,  16.5, 24.8, 10.5};
constexpr double kR143mN[17] = {7.7715884,    -8.704257,    -0.28095049, 0.14540153,
                                0.0092291277, -0.2141651,   0.099475155, 0.023247135,
                                -0.012873573, -0.057366549, 0.3650465,   -0.25433763,
                                -0.090896436, 0.083503619,  0.015477603, -0.016641941,
                                0.0052410163};

const FluidConstants kR1234ze =
    Constants(109, 8.3144, 114.04, 382.51, 3632, 1.0 / 486, 168.62, 240, 420, 15000, 240, 400,
              170, 382.51, {0.06015, 0, 0}, {1.2596, 1, 1}, -999, -999, -999, -999);
// Tf is -999 because there is no triple-point value, which matches the Ttriple override below. TCC
// 377.921 and the density 465 are repeated in the ideal-gas call of the constructor and must stay
// equal to it.
const FluidConstants kR143m =
    Constants(130, 8.314472, 100.04, 377.921, 3635, 1.0 / 465, -999, 240, 420, 7200, 240, 400,
              240, 377.921, {0.06015, 0, 0}, {1.2596, 1, 1}, -999, -999, -999, -999);

// ---------------------------------------------------------------------------
// R161

constexpr double kR161N[15] = {1.511, -2.3,    -0.457, 0.1683,  0.04133,
                               0.62187, -0.0265, -1.03, -0.285,  -0.476,
                               0.82,  -0.3532, -0.116, -0.0220583, -1.63148};
constexpr double kR161T[15] = {0.37, 0.97, 1.14, 0.744, 1, 1.26, 1, 1.8,
                               3,    2.25, 1,    1.2,   5.3, 1,  4};
constexpr int kR161D[15] = {1, 1, 2, 3, 4, 2, 7, 1, 2, 3, 1, 1, 3, 3, 3};
constexpr int kR161L[15] = {0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0};
// The fifth bell, with beta = 413, is the narrowest: a tau 0.05 away from gamma = 1.15 cuts it to
// exp(-1.03) = 0.36.
constexpr Bell kR161Bells[5] = {{0.96, 2.7, 0.9, 0.683},
                                {1.35, 5.2, 0.69, 0.892},
                                {1.26, 3.9, 0.67, 0.785},
                                {1.23, 4.7, 0.67, 1.33},
                                {16.8, 413, 1.15, 0.86}};

const FluidConstants kR161 =
    Constants(136, 8.314472, 48.0595, 375.25, 5010, 1 / (6.28 * 48.0595), 130, 130, 450, 5000,
              180, 430, -1, -999, {0.05413, 0, 0}, {1.117, 2.25, 3.25}, -999, -999, -999, -999);

// ---------------------------------------------------------------------------
// Dimethyl ether and dimethyl carbonate

constexpr double kDmeN[15] = {0.029814139, 1.43517,     -2.64964,    -0.29515532, 0.17035607,
                              -0.94642918, -0.099250514, 1.1264071,  -0.76936548, -0.020717696,
                              0.24527037,  1.1863438,    -0.49398368, -0.16388716, -0.027583584};
constexpr double kDmeT[15] = {1,     0.4366, 1.011, 1.137, 0.45,  2.83,  1.5,  1.235,
                              2.675, 0.7272, 1.816, 1.783, 3.779, 3.282, 1.059};
constexpr int kDmeD[15] = {4, 1, 1, 2, 3, 1, 3, 2, 2, 7, 1, 1, 1, 3, 3};
constexpr int kDmeL[15] = {0, 0, 0, 0, 0, 2, 2, 1, 2, 1, 1, 0, 0, 0, 0};
// Four bells for 15 coefficients, so entries 0 to 10 are power terms. The eleventh, with l = 1,
// still has its exponential.
constexpr Bell kDmeBells[4] = {{0.965336, 1.28719, 1.27772, 0.672698},
                               {1.50858, 0.806235, 0.43075, 0.924246},
                               {0.963855, 0.777942, 0.429607, 0.750815},
                               {9.72643, 197.681, 1.13849, 0.800022}};

constexpr double kDmcN[18] = {0.00052683187, 1.353396,   -2.649283,  -0.2785412, 0.1742554,
                              0.031606252, 0.399866,   1.178144,   -0.0235281, -1.015,
                              -0.7880436,  -0.12696,   1.2198,     -0.4883,    -0.0033293,
                              -0.0035387,  -0.51172,   -0.16882};
constexpr double kDmcT[18] = {1,   0.227, 1.05, 1.06,  0.5, 0.78, 1.3, 1.347, 0.706,
                              2,   2.5,   4.262, 1,    2.124, 0.4, 3.5, 0.5,  2.7};
constexpr int kDmcD[18] = {5, 1, 1, 2, 3, 4, 1, 2, 7, 1, 2, 3, 1, 1, 2, 2, 3, 3};
constexpr int kDmcL[18] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 0};
// Six bells here, so the first 12 of the 18 entries are power terms and the last six zeros of
// kDmcL go unread.
constexpr Bell kDmcBells[6] = {{0.9667, 1.24, 1.2827, 0.6734},  {1.5154, 0.821, 0.4317, 0.9239},
                               {1.0591, 15.45, 1.1217, 0.8636}, {1.6642, 2.21, 1.1871, 1.0507},
                               {12.4856, 437, 1.1243, 0.8482},  {0.9662, 0.743, 0.4203, 0.7522}};

const FluidConstants kDme =
    Constants(126, 8.314472, 46.06844, 400.378, 5366.8, 1 / (5.94 * 46.06844), 131.65, 131.65,
              525, 40000, 280, 480, 131.65, 400.378, {0.06096, 0, 0}, {1.2286, 1.76, 2.26},
              4937, 1.3, 4.307, 395);
// A molar critical density of 4 kmol/m^3 gives 4 * 90.0779 = 360.3 kg/m^3. All three surface
// tension terms are in use, unlike for the other fluids built with Constants.
const FluidConstants kDmc =
    Constants(135, 8.314472, 90.0779, 557, 4908.8, 1 / (4 * 90.0779), 277.06, 277.06, 600,
              60000, 280, 600, 277.06, 557.38, {0.0377616, 0.1472082, -0.1491519},
              {1.25, 2.25, 3.25}, -999, -999, -999, -999);

// Common constructor steps of the fluids on GenEOST1.
void Init(GenEOST1& f, const FluidConstants& c, const HelmholtzEquation& eq,
          const std::array<double, 13>& con, const std::array<double, 13>& vis) {
  // The constants go in first and Equation is assigned before ShiftReference is called. Keep that
  // order when adding a step.
  StoreFluidConstants(f, c);
  f.ConCoef = con;
  f.VisCoef = vis;
  // Only the address is kept, so eq must outlive f. The constructors pass function-local statics
  // for this reason; a temporary would leave Equation dangling.
  f.Equation = &eq;
  f.ShiftReference();
  StoreLennardJones(f, c);
}

}  // namespace

// ---------------------------------------------------------------------------
// R125

R125::R125() {
  // Does not go through Init: R125 derives from GenEOST3 and has its own transport functions, so
  // there are no ConCoef and VisCoef tables to fill.
  StoreFluidConstants(*this, kR125);
  Equation = &R125Equation();
  ShiftReference();
  StoreLennardJones(*this, kR125);
}

// The divisor 1 - th is the reduced temperature T / TCC. At 300 K theta is 0.1155, the bracket
// -0.8109 and the quotient -0.9167, which gives 0.3998 * 3617.5, about 1446 kPa.
double R125::PSat(double T, double) {
  const double th = 1 - T / TCC;
  return PCC * std::exp((-7.532934 * th + 1.834267 * Power(th, 1.5) - 2.852399 * Power(th, 2.5) -
                         2.046637 * IntPower(5, th)) /
                        (1 - th));
}

// The bracket is the density over its critical value. At 300 K it is 2.076, so Improve_rho starts
// from about 1179 kg/m^3 in the liquid phase.
double R125::rho_f(double T) {
  const double th = 1 - T / TCC;
  const double rho = (1 + 1.830735 * Power(th, 1.0 / 3) + 0.777434 * Power(th, 2.0 / 3) +
                      6.326761 * Power(th, 13.0 / 3) - 6.639433 * Power(th, 14.0 / 3)) /
                     VCC;
  return Improve_rho(T, rho, 0);
}

// The fit is for the logarithm of the reduced density, which keeps the starting value positive. At
// TCC every term is 0 and the start is the critical density.
double R125::rho_g(double T) {
  const double th = 1 - T / TCC;
  const double rho = std::exp(-9.466522 * th - 1.966809 * Power(th, 1.0 / 3) +
                              6.888984 * Power(th, 4.0 / 3) - 17.805099 * Power(th, 7.0 / 3) -
                              57.623197 * IntPower(6, th)) /
                     VCC;
  return Improve_rho(T, rho, 1);
}

// Sum of a dilute-gas part that depends on T alone and a density part that is 0 at rho = 0. At 250
// K Ts is 1, omega 1.5925 and eta0 about 1.09e-5 Pa s.
double R125::ViscosityAt(double T, double rho) const {
  const double Ts = T / 250;
  const double omega = 1.16145 * std::pow(Ts, -0.14874) + 0.52487 * std::exp(-0.7732 * Ts) +
                       2.16178 * std::exp(-2.43787 * Ts);
  const double eta0 = 2.669579E-8 * std::sqrt(MW * T) / (0.265225 * omega);
  // The trailing -1 cancels exp(0) at zero density, so the total tends to eta0 there. rho * MW *
  // VCC is the reduced density, so the second summand of the inner exponent changes sign at the
  // critical density.
  const double de =
      1E-7 * std::exp(-16.674402 + 2216.9228 / T) *
      (std::exp(std::pow(rho, 0.1) * (17.25737 - 25584.315 * std::pow(T, -1.5)) +
                std::sqrt(rho) * (rho * MW * VCC - 1) *
                    (0.05567505 - 21.39703 / T + 24667.515 / (T * T))) -
       1);
  return eta0 + de;
}

// A fourth-degree polynomial in the molar density whose coefficients depend on T. At r = 0 only
// the first bracket is left: at 300 K it is -0.00201 + 0.00991 + 0.00603 = 0.0139 W/(m K).
double R125::ConductivityAt(double T, double r) const {
  return (-0.00200919 + 3.30401E-5 * T + 6.69723E-8 * T * T) + (0.000423907 + 2.8267E-6 * T) * r +
         (0.00138085 - 1.87798E-6 * T) * r * r + (-0.000171205 + 1.71075E-7 * T) * r * r * r +
         (7.21695E-6 + 8.19274E-11 * T) * r * r * r * r;
}

// TransportCallState fills s with T and a mass density, or returns false, in which case the answer
// is -999. Dividing by MW gives the molar density the correlation expects.
double R125::Viscosity(const PropInfoItems& p) {
  TransportStateSI s;
  if (!TransportCallState(*this, p, "Viscosity", 144, s)) return -999;
  return TransportResult(Qty::Viscosity, ViscosityAt(s.T, s.rho / MW));
}

double R125::Conductivity(const PropInfoItems& p) {
  TransportStateSI s;
  if (!TransportCallState(*this, p, "Conductivity", 130, s)) return -999;
  return TransportResult(Qty::Conductivity, ConductivityAt(s.T, s.rho / MW));
}

// ---------------------------------------------------------------------------
// R1234yf

R1234yf::R1234yf() {
  // Static, so the table is built by the first R1234yf object and shared by later ones. The log
  // coefficient 4.944 corresponds to a constant part of 5.944 in cp0/R.
  static const HelmholtzEquation eq = g3::BuildEquation(
      Lead(-12.837928, 8.042605, 4.944, {7.549, 1.537, 2.03, 7.455}, {718, 877, 4465, 1755},
           367.85),
      kR1234yfN, kR1234yfT, kR1234yfD, kR1234yfL, kR1234yfBells);
  // Conductivity list first, viscosity list second. Each holds 13 numbers: one leading value, then
  // twice a temperature range followed by four coefficients. The second range, 230 to 360 K, ends
  // below TCC.
  Init(*this, kR1234yf, eq,
       {2, 230, 700, -0.000692493, 1.23122e-5, 8.17251e-8, 1.85759e-15, 230, 360, 0.0882285,
        0.000268174, -1.1579e-6, 0},
       {21, 230, 700, -115375, 40727.9, -0.52096, -0.00654044, 230, 360, 5123.41, -42.3339,
        0.123076, -0.000123798});
}

double R1234yf::PSat(double T, double) {
  // At and above the critical temperature the critical pressure: the
  // 1/theta term of the fit would otherwise lift the value 27 % above it.
  const double Tr = T / TCC, th = 1 - Tr;
  // The early return also keeps th = 0 out of the division in the last term.
  if (Tr >= 1 || th < 1E-6) return PCC;
  // This fit is not divided by Tr, unlike the other vapour pressure fits in this file, so its
  // coefficients cannot be compared with theirs.
  return PCC * std::exp(-7.486921 * th + 2.569836 * Power(th, 1.5) - 9.835193 * th * th -
                        12.58742 * Power(th, 3.5) - 32.23909 * Power(th, 5.5) + 2.427001E-7 / th);
}

// With x the cube root of theta, x * x * x is theta itself. At 300 K x is 0.569 and the bracket
// 2.282, about 1085 kg/m^3. The fit is returned without refinement by the equation of state.
double R1234yf::rho_f(double T) {
  const double x = Power(1 - T / TCC, 1.0 / 3);
  return (1 + 1.821411 * x + 0.5624936 * x * x + 0.34175 * x * x * x) / VCC;
}

// A nested polynomial in x from the first to the sixth power. It has no constant term, so at x = 0
// the exponential is 1 and the result is the critical density.
double R1234yf::rho_g(double T) {
  const double x = Power(1 - T / TCC, 1.0 / 3);
  return std::exp(x * (-0.3848769 + x * (-24.50556 + x * (127.2274 +
                  x * (-351.1099 + x * (453.4633 - 235.7507 * x)))))) /
         VCC;
}

// ---------------------------------------------------------------------------
// R1234ze

R1234ze::R1234ze() {
  // ln(exp(u tau) - 1) = u tau + ln(1 - exp(-u tau))
  static const HelmholtzEquation eq = [] {
    IdealHelmholtz id;
    id.a1 = -10.8724711;
    // The split above leaves a part v u tau for each term, which is linear in tau and so belongs
    // to a2: -30.1326538 + 4.5902 + 33.9213 = 8.3788. The table then needs only the ordinary
    // Planck-Einstein form.
    id.a2 = -30.1326538 + 6.07536 * 0.75554 + 9.95795 * 3.40645;
    id.logTau = 3;
    id.planck = {{6.07536, 0.75554}, {9.95795, 3.40645}};
    return g3::BuildEquation(std::move(id), kR1234zeN, kR1234zeT, kZeD, kZeL);
  }();
  Init(*this, kR1234ze, eq,
       {2, 170, 400, -0.005930128, 4.907161e-5, 1.149314e-15, 0, 170, 382, 0.1698094,
        -0.0002322437, -2.948661e-7, 0},
       {22, 170, 400, -416170, 50684, -0.085507, 0, 170, 382, -2706, 2235060, -604533000,
        58670100000});
}

double R1234ze::PSat(double T, double) {
  // Leaves before the division by Tr, which would be 0 at T = 0.
  if (T <= 0) return 0;
  const double Tr = T / TCC, th = 1 - Tr;
  return PCC * std::exp((-7.47787 * th + 1.36548 * Power(th, 1.5) - 1.49704 * Power(th, 2.5) -
                         6.72434 * IntPower(5, th)) /
                        Tr);
}

double R1234ze::rho_f(double T) {
  const double th = 1 - T / TCC;
  // At and above TCC the critical density is returned directly, without calling Improve_rho.
  if (th <= 0) return 1 / VCC;
  const double rho = (1 + 2.08011 * Power(th, 1.0 / 3) - 1.33802 * Power(th, 2.0 / 3) +
                      5.87549 * th - 5.33744 * Power(th, 4.0 / 3) + 3.55692 * th * th * th) /
                     VCC;
  return Improve_rho(T, rho, 0);
}

// Fits the reciprocal of the reduced density, so den ends up below the line in 1 / (VCC * den). At
// TCC den is 1, which gives the critical density.
double R1234ze::rho_g(double T) {
  const double th = 1 - T / TCC;
  const double t23 = Power(th, 2.0 / 3);
  // The theta^(2/3) term appears twice; together the two count as 774.6292 * t23. The large terms
  // of opposite sign nearly cancel, so rounding a coefficient can shift the result noticeably.
  const double den = 1 - 1379.04315 * th - 334.427147 * Power(th, 0.5) +
                     40.6826691 * Power(th, 1.0 / 3) + 16615.5417 * t23 - 15840.9125 * t23 +
                     1447.40761 * Power(th, 4.0 / 3) - 10357.521 * Power(th, 5.5) +
                     3238856.51 * Power(th, 11) - 995.4007 * Power(th, 2.25) +
                     12304.0182 * Power(th, 4.5);
  // Refined like the liquid: near the critical point the fit strays from
  // the equation far enough that states of the superheated vapour next to
  // the dome (a (P, h) pair at 0.94 Pc) had no solution.
  return Improve_rho(T, 1 / (VCC * den), 1);
}

// ---------------------------------------------------------------------------
// R143m

R143m::R143m() {
  static const HelmholtzEquation eq = [] {
    const double R = 8.314472, MW = 100.04, T0 = 273.15, P0 = 256.64;
    // The ideal part comes from a cp0 polynomial in T in J/(mol K), divided by R; at T0 it sums to
    // about 86.5. The fourth argument is the ideal-gas density at T0 and P0: 256.64 * 100.04 /
    // (8.314472 * 273.15) = 11.30 kg/m^3. P0 is close to the 256.8 kPa that PSat gives at T0.
    IdealHelmholtz id = IdealFromCp0Poly(
        377.921, 465, T0, P0 * MW / (R * T0),
        {{20.37 / R, 0}, {0.2918 / R, 1}, {-0.000195 / R, 2}, {4.65e-8 / R, 3}}, 40617.6 / R,
        174.758 / R);
    return g3::BuildEquation(std::move(id), kR143mN, kR143mT, kZeD, kZeL);
  }();
  Init(*this, kR143m, eq,
       {2, 240, 450, -0.02312232, 0.0001672565, -1.543407e-7, 0, 240, 377.921, 0.0804, 0.00047,
        -1.56465e-6, 0},
       {21, 240, 450, -60589.96, 38622.22, -4.991085, 0, 240, 377.921, 2128.03, -10.34724,
        0.01292202, 0});
}

double R143m::Ttriple(const PropInfoItems&) { return FluidFail(kMsgPropertiesNotAvailable, "Triple point"); }

double R143m::PSat(double T, double) {
  // As in R1234ze, a T of zero or below gives 0 before Tr is used as a divisor.
  if (T <= 0) return 0;
  const double Tr = T / TCC, th = 1 - Tr;
  return PCC * std::exp((-7.44314 * th + 1.69164 * Power(th, 1.5) - 2.27778 * Power(th, 2.5) -
                         4.094 * IntPower(5, th)) /
                        Tr);
}

// Above TCC theta is negative and PowSum counts its fractional powers as 0, so the result stays at
// the critical density of 465 kg/m^3. rho_g levels off in the same way, since exp(0) is 1.
double R143m::rho_f(double T) {
  const double th = 1 - T / TCC;
  static constexpr double n[4] = {1.20552, 1.33568, 0.0981486, 0.248917};
  static constexpr double e[4] = {0.33, 0.5, 1.5, 2.5};
  return (1 + PowSum(n, e, th)) / VCC;
}

double R143m::rho_g(double T) {
  static constexpr double n[4] = {-3.02576, -6.97239, -20.2601, -53.4441};
  static constexpr double e[4] = {0.38, 1.24, 3.2, 6.9};
  return std::exp(PowSum(n, e, 1 - T / TCC)) / VCC;
}

// ---------------------------------------------------------------------------
// R161

R161::R161() {
  // The 375.25 passed to Lead has to equal TCC in kR161, because it scales the kelvin values to
  // tau.
  static const HelmholtzEquation eq = g3::BuildEquation(
      Lead(-6.9187, 5.4788, 3, {2.059, 9.253, 6.088}, {420, 1548, 3882}, 375.25), kR161N, kR161T,
      kR161D, kR161L, kR161Bells);
  Init(*this, kR161, eq,
       {2.1, 273, 1500, -0.00772, 6.7262e-5, 1.6128e-8, 0, 130, 357, -1.5942, 0.997, 375.31, 0},
       {25, 235, 1000, -456900, 39509, -9.5177, 0, 130, 375.25, -8.4713, 484.51, 0.018733,
        -2.9742e-5});
}

double R161::PSat(double T, double) {
  const double Tr = T / TCC, th = 1 - Tr;
  // From TCC upwards the critical pressure is returned, so the fractional powers below see only a
  // positive theta.
  if (th <= 0) return PCC;
  return PCC * std::exp((-7.139065 * th + 1.731613 * Power(th, 1.5) - 1.95318 * Power(th, 2.5) -
                         2.698969 * IntPower(5, th)) /
                        Tr);
}

// The first term, theta^12, matters only at the cold end: at 130 K it adds 0.019 to the reduced
// density, at 300 K about 1e-8.
double R161::rho_f(double T) {
  const double th = 1 - T / TCC;
  static constexpr double n[5] = {3.187771, 0.7545749, 2.178787, -1.025124, 0.814193};
  static constexpr double e[5] = {12, 0.33, 0.5, 1.5, 2.5};
  return (1 + PowSum(n, e, th)) / VCC;
}

// PowSum takes its count from n alone, so e needs an entry for every coefficient. The order of the
// pairs is free as long as both arrays are changed together.
double R161::rho_g(double T) {
  static constexpr double n[6] = {0.7151876, -175.0645, -2.07965, -13.45005, -45.74117, -5.078172};
  static constexpr double e[6] = {0.1, 13.9, 0.2, 2.4, 5.8, 0.8};
  return std::exp(PowSum(n, e, 1 - T / TCC)) / VCC;
}

// ---------------------------------------------------------------------------
// Dimethyl ether

DimethylEther::DimethylEther() {
  // The four kelvin values are scaled by 400.378, the TCC of kDme. The static outlives the object,
  // as Init requires.
  static const HelmholtzEquation eq = g3::BuildEquation(
      Lead(-1.980968, 3.171094, 3.039, {2.641, 2.123, 8.992, 6.191}, {361, 974, 1916, 4150},
           400.378),
      kDmeN, kDmeT, kDmeD, kDmeL, kDmeBells);
  Init(*this, kDme, eq,
       {2.1, 273, 1500, -0.0315, 0.00015032, 1.3879e-9, 0, 131.65, 483, -1.5099, 0.9936, 400.1,
        0},
       {25, 216, 373, -427600, 30262, 6.3528, 0, 132, 400.378, -10.4844, 583.92, 0.027815,
        -4.0433e-5});
}

double DimethylEther::PSat(double T, double) {
  double Tr = T / TCC;
  // Above TCC the fit is evaluated just below it. Theta is then about 1E-6 and the exponent about
  // -7E-6, so the result equals PCC to within some 7 parts in a million.
  if (Tr > 1) Tr = 0.999999;
  const double th = 1 - Tr;
  if (th < 1E-6) return PCC;
  return PCC * std::exp((-7.112782 * th + 1.971239 * Power(th, 1.5) - 2.276083 * Power(th, 2.5) -
                         2.215774 * IntPower(5, th)) /
                        Tr);
}

// The first three terms are large and partly cancel: at 300 K they are 3.735, -3.778 and 1.448.
// With the leading 1 this gives 2.406 times 273.6, about 658 kg/m^3.
double DimethylEther::rho_f(double T) {
  static constexpr double n[4] = {7.884834, -10.516328, 5.39142, 0.40489};
  static constexpr double e[4] = {0.54, 0.74, 0.95, 11.43};
  return (1 + PowSum(n, e, 1 - T / TCC)) / VCC;
}

double DimethylEther::rho_g(double T) {
  static constexpr double n[5] = {-4.136444, -4.302025, -12.03214, -39.527936, -89.47686};
  static constexpr double e[5] = {1.467, 4.2, 8, 17, 36};
  // The exponents apply to the cube root of theta, not to theta as in the other fits that use
  // PowSum: 36 here means theta^12 and 1.467 means theta^0.489.
  return std::exp(PowSum(n, e, Power(1 - T / TCC, 1.0 / 3))) / VCC;
}

// ---------------------------------------------------------------------------
// Dimethyl carbonate

dimethylcarbonate::dimethylcarbonate() {
  // 9.28421 is the constant part of cp0/R. The coefficient of ln tau is that of cv0/R, hence the -
  // 1, giving 8.28421.
  static const HelmholtzEquation eq = g3::BuildEquation(
      Lead(4.9916462, -0.1709449, 9.28421 - 1, {1.48525, 0.822585, 16.2453, 1.15925},
           {21, 1340, 1672, 7395}, 557),
      kDmcN, kDmcT, kDmcD, kDmcL, kDmcBells);
  Init(*this, kDmc, eq,
       {2, 277.06, 600, -0.006681992, 4.89536e-5, 0, 0, 277.06, 557.38, 0.414023, -0.001627701,
        3.670667e-6, -3.509395e-9},
       {20, 277.06, 600, -88620.12, 25585.23, -2.362957, 0, 277.06, 450, 12619.87, -89.71234,
        0.2201886, -0.0001834299});
}

double dimethylcarbonate::PSat(double T, double) {
  const double Tr = T / TCC, th = 1 - Tr;
  // Returns PCC from the critical temperature upwards, as R161 does.
  if (th <= 0) return PCC;
  return PCC * std::exp((-8.238487 * th + 2.984734 * Power(th, 1.5) - 3.670426 * Power(th, 2.5) -
                         2.94917 * IntPower(5, th)) /
                        Tr);
}

// The large first coefficient belongs to theta^12 and acts mainly near the cold end: at 277.06 K
// it takes 0.115 off the reduced density, at 400 K only about 0.0001.
double dimethylcarbonate::rho_f(double T) {
  static constexpr double n[5] = {-444.3985, 0.06784436, 3.578357, -4.463568, 6.317438};
  static constexpr double e[5] = {12, 0.33, 0.5, 1.5, 2.5};
  return (1 + PowSum(n, e, 1 - T / TCC)) / VCC;
}

double dimethylcarbonate::rho_g(double T) {
  static constexpr double n[6] = {2.106637, -1060.622, -4.35004, -17.97589, -44.83314, -3.73304};
  static constexpr double e[6] = {0.1, 13.9, 0.2, 2.4, 5.8, 0.8};
  return std::exp(PowSum(n, e, 1 - T / TCC)) / VCC;
}

}  // namespace zor
