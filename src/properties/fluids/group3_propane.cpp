// Propane, n-butane and isobutane: the 19-term residual form of Miyamoto and
// Watanabe (propane 2000, the butanes 2001) with one exponent set, an ideal
// part of four Planck-Einstein terms, viscosity from GenEOST2 and a thermal
// conductivity of a dilute-gas polynomial, a residual sum in the reduced
// density and an empirical critical enhancement.
#include <cmath>

#include "core/arith.h"
#include "core/errors.h"
#include "properties/fluids/fluid_class.h"
#include "properties/fluids/group3.h"

namespace zor {

namespace {

using PT = ResidualHelmholtz::PowerTerm;

// Shared exponents: t_i, d_i and the exponential class c_i (0: none, else
// exp(-delta^c)).
constexpr double kT[19] = {-0.25, 1.5, -0.75, 0, 1.25, 1.5, 0.5, 2.5, 1.5, 1.75,
                           -0.25, 3,   3,     4, 2,    -1,  2,   19,  5};
// The exponent columns and each N table run in step, entry i of all four making one term. The last
// one for propane is 3.63467e-5 tau^5 delta^15 exp(-delta^3).
constexpr int kD[19] = {1, 1, 2, 2, 3, 5, 8, 8, 3, 3, 8, 5, 6, 1, 5, 7, 2, 3, 15};
constexpr int kC[19] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3};

constexpr double kPropaneN[19] = {
    0.2698378,   -1.339252,    -0.02273858, 0.2414973,   -0.03321461, 0.002203323,
    5.935588e-5, -1.137457e-6, -2.379299,   2.337373,    0.001242344, -0.007352787,
    0.001965751, -0.1402666,   -0.0209336,  -0.0002475221, -0.01482723, -0.01303038,
    3.63467e-5};
constexpr double kButaneN[19] = {
    0.2952054,   -1.32636,     -0.002031317, 0.2240301,  -0.03635425, 0.001905841,
    7.409154e-5, -1.401175e-6, -2.492172,    2.38692,    0.001424009, -0.009393388,
    0.00261659,  -0.1977323,   -0.03809534,  0.001523948, -0.02391345, -0.009535229,
    3.928384e-5};
constexpr double kIsobutaneN[19] = {
    0.2892737,   -1.34257,     -0.007976713, 0.2025793,  -0.04241612, 0.002617971,
    5.068955e-5, -1.144596e-6, -1.930153,    1.982609,   0.002076533, -0.004958752,
    0.001377372, -0.1582662,   -0.04961892,  0.000945103, -0.03037276, -0.01382675,
    8.876254e-5};

// ln delta + a1 + a2 tau + a3 ln tau + sum a_k ln(1 - exp(-n_k tau)).
HelmholtzEquation MakeEquation(const double (&n)[19], double a1, double a2, double a3,
                               const double (&pe)[4][2]) {
  // The parameter type fixes n at exactly 19 entries, so a table of another length does not
  // compile and the loop can use the bare count.
  std::vector<PT> terms;
  for (int i = 0; i < 19; ++i) terms.push_back({n[i], kD[i], kT[i], kC[i]});
  IdealHelmholtz id;
  id.a1 = a1;
  id.a2 = a2;
  // The log coefficient is the constant part of cv0/R, one less than that of cp0/R: propane's
  // 3.021394 means cp0/R tends to about 4.02 at low temperature, before the Planck-Einstein terms
  // add to it.
  id.logTau = a3;
  for (const auto& p : pe) id.planck.push_back({p[0], p[1]});
  return HelmholtzEquation::Make(std::move(id), terms);
}

// The table is built on the first call and then shared by all Propane objects. Being static, it
// outlives them, which the pointer kept in Equation relies on.
const HelmholtzEquation& PropaneEquation() {
  static const double pe[4][2] = {
      {2.88998, 1.048309}, {4.474243, 3.05317}, {8.139803, 11.4228}, {10.48251, 5.042815}};
  static const HelmholtzEquation eq =
      MakeEquation(kPropaneN, -4.992402, 4.291476, 3.021394, pe);
  return eq;
}
const HelmholtzEquation& ButaneEquation() {
  static const double pe[4][2] = {
      {5.513671, 0.7705025}, {7.38845, 3.10278}, {10.25063, 9.735094}, {11.06101, 4.385458}};
  static const HelmholtzEquation eq = MakeEquation(kButaneN, -5.404217, 4.91136, 3.240207, pe);
  return eq;
}
const HelmholtzEquation& IsobutaneEquation() {
  static const double pe[4][2] = {
      {4.940314, 0.9508183}, {4.090139, 2.383449}, {9.739581, 10.38655}, {15.68832, 4.347095}};
  static const HelmholtzEquation eq =
      MakeEquation(kIsobutaneN, -6.026745, 5.035251, 3.059347, pe);
  return eq;
}

// The two counts after e3 must match the filled part of the arrays that follow: 4 liquid and 6
// vapour terms here. Unfilled slots are zero and the loops stop before them.
const Propane::Data kPropaneData = {
    {-6.741653, 1.455497, -1.312986, -2.111039}, 2.5, 4, 6,
    {0.2758388, 1.810924, -0.8907309, 0.1273854}, {0.2, 0.4, 0.6, 1.8},
    {0.5312985, -1.702073, -4.998449, -12.18881, -42.75035, -107.8777},
    {0.1, 0.2, 0.8, 2.4, 5.8, 13.9}, true, true,
    {-0.00124778, 0.00816371, 0.0199374},
    {-0.0351152, 0.17089, -0.147688, 0.0519283, -0.00618662},
    {0.0469195, -0.148616, 0.132457, -0.0485636, 0.00660414},
    {0.000366486, -0.00221696, 2.64213}};
// Butane differs from the other two in its third vapour pressure exponent, 2 instead of 2.5, and
// in refineL being false, so its liquid density is the plain fit.
const Propane::Data kButaneData = {
    {-7.246998, 2.899084, -2.506508, -2.460527}, 2, 3, 5,
    {1.378063, -0.4003577, 0.3561708}, {0.3, 1.3, 1.7},
    {-1.903334, -4.860578, -11.11094, -28.93348, -73.96275}, {0.33, 0.9, 2.4, 4.9, 10},
    false, true,
    {0.00162676, 0.000975703, 0.0289887},
    {-0.0318363, 0.184389, -0.167, 0.0591397, -0.00706492},
    {0.0444132, -0.16625, 0.152511, -0.055227, 0.00723562},
    {0.00044993, 0.0131751, 2.66169}};
const Propane::Data kIsobutaneData = {
    {-6.995565, 1.754758, -1.833831, -2.19197}, 2.5, 3, 5,
    {1.60562, -2.374095, 2.098763}, {0.33, 1, 1.1},
    {-1.523942, -4.792479, -9.282003, -26.37251, -85.56735}, {0.33, 0.8, 2.3, 4.4, 10},
    true, true,
    {-0.00237901, 0.0106601, 0.0215811},
    {-0.0369057, 0.162553, -0.139673, 0.0488324, -0.00584727},
    {0.0472225, -0.149071, 0.131292, -0.0475446, 0.00631879},
    {0.000621767, 0.00782794, 2.7343}};

// Takes the critical density in kg/m^3 and stores its reciprocal in VCC. The plot range and the
// surface tension exponents are the same for all three fluids and are therefore set here.
FluidConstants PropaneFamilyConstants(int id, double R, double MW, double Tc, double Pc,
                                      double rhoc, double Tf, double hfus, double Tmax,
                                      double Pmax, double TsMin, double TsMax,
                                      std::array<double, 3> stC, double dipole,
                                      double sigmaLJ, double ek) {
  FluidConstants c;
  c.ID = id;
  c.R = R;
  c.MW = MW;
  c.TCC = Tc;
  c.PCC = Pc;
  c.VCC = 1.0 / rhoc;
  c.Tf = Tf;
  c.DELTAH_Fusion = hfus;
  // The correlation range starts at Tf, so one argument sets both fields.
  c.TCorrMin = Tf;
  c.TCorrMax = Tmax;
  c.PCorrMax = Pmax;
  c.TPlotLow = 200;
  c.TPLotHigh = 500;
  c.TSurTenMin = TsMin;
  c.TSurTenMax = TsMax;
  c.SurTenC = stC;
  c.SurTenX = {1.25, 2.25, 3.25};
  c.DipoleV = dipole;
  c.sigmaLJ = sigmaLJ;
  c.ek = ek;
  return c;
}

const FluidConstants kPropane =
    PropaneFamilyConstants(52, 8.31434, 44.09562, 369.825, 4247.09, 218.5, 85.48, 3530, 623,
                           103000, 86, 369.8, {0.0551756, -0.00786, 0.0021428}, 0, 5.118, 237.1);
const FluidConstants kButane =
    PropaneFamilyConstants(54, 8.314472, 58.1222, 425.125, 3796, 227.84, 134.87, 4660, 589,
                           69000, 134.9, 425.16, {0.0550822, -0.0025019, -0.0037758}, 0, 4.687,
                           531.4);
const FluidConstants kIsobutane =
    PropaneFamilyConstants(53, 8.314472, 58.1222, 407.817, 3640, 224.36, 113.56, 4540, 575,
                           35000, 113.54, 408, {0.0500587, 0.0040246, -0.00334}, 0.1, 5.278,
                           330.1);

}  // namespace

// Delegates to the protected constructor so that data_ is set before the body runs. The body loads
// the constants first, assigns Equation before it calls ShiftReference, and ends with the
// Lennard-Jones values; the two butanes follow the same order.
Propane::Propane() : Propane(&kPropaneData) {
  StoreFluidConstants(*this, kPropane);
  // These are not the sigmaLJ 5.118 and ek 237.1 of kPropane, which are passed to
  // StoreLennardJones at the end.
  sigma = 0.47;
  eps_k = 358.9;
  C0 = 0.177273976;
  Fv = {0, 0, 1.12, 359};
  Ev = {-14.113294896, 968.22940153, 13.686545032, -12511.628378, 0.0168910864,
        43.527109444, 7659.4543472};
  Equation = &PropaneEquation();
  ShiftReference();
  StoreLennardJones(*this, kPropane);
}

// Inherits every method of Propane; the behaviour differs only through data_, the stored constants
// and Equation.
n_butane::n_butane() : Propane(&kButaneData) {
  StoreFluidConstants(*this, kButane);
  Tt = 134.895; Pt = 0.000653; rhotl = 12.645; rhotv = 5.8e-4;
  sigma = 0.503103;
  eps_k = 440;
  C0 = 0.20352457;
  Fv = {1.630521851, 0, 1.4, 425.16};
  Ev = {-27.24386845, 801.2766611, 25.03978646, -13097.04275, -0.08313305258, 66.36975027,
        9849.317662};
  Equation = &ButaneEquation();
  ShiftReference();
  StoreLennardJones(*this, kButane);
}

Isobutane::Isobutane() : Propane(&kIsobutaneData) {
  StoreFluidConstants(*this, kIsobutane);
  Tt = 113.73; Pt = 2.2e-5; rhotl = 12.74; rhotv = 2.3e-5;
  sigma = 0.509217;
  eps_k = 418;
  C0 = 0.203525266;
  Fv = {1.687838652, 0, 1.4, 407.85};
  Ev = {-20.55498053, 1357.076181, 18.93774336, -18222.77344, -0.004599387773, 63.05247065,
        12822.53921};
  Equation = &IsobutaneEquation();
  ShiftReference();
  StoreLennardJones(*this, kIsobutane);
}

// The quality argument is ignored, since a pure fluid has one saturation pressure at a given T.
// For propane at 300 K theta is 0.1888, the exponent -1.448 and the result about 998 kPa; at TCC
// the exponent is 0 and the result is PCC.
double Propane::PSat(double T, double) {
  // The exponent contains TCC / T, so a zero T is reported as an error and answered with -999
  // instead of being divided by.
  if (T == 0) {
    SetError(kMsgDivZero);
    return -999;
  }
  const double th = 1 - T / TCC;
  const double* N = data_->N;
  PowersOf pow(th);
  return PCC * std::exp(TCC / T *
                        (N[0] * th + N[1] * pow(1.5) + N[2] * pow(data_->e3) + N[3] * pow(4.5)));
}

// At TCC the sum is 0 and the fit gives the critical density 1 / VCC. For butane at 300 K theta is
// 0.2943, the sum 0.9177 and the density 227.84 * 2.504, about 570 kg/m^3.
double Propane::rho_f(double T) {
  const double th = 1 - T / TCC;
  double s = 0;
  PowersOf pow(th);
  for (int i = 0; i < data_->nL; ++i) s += data_->nl[i] * pow(data_->kl[i]);
  const double rho = std::exp(s) / VCC;
  // With refineL set, the fit is only the starting value for Improve_rho. The last argument names
  // the phase: 0 for liquid here, 1 for vapour in rho_g.
  return data_->refineL ? Improve_rho(T, rho, 0) : rho;
}

double Propane::rho_g(double T) {
  const double th = 1 - T / TCC;
  double s = 0;
  PowersOf pow(th);
  for (int i = 0; i < data_->nV; ++i) s += data_->nv[i] * pow(data_->kv[i]);
  const double rho = std::exp(s) / VCC;
  return data_->refineV ? Improve_rho(T, rho, 1) : rho;
}

// Adds a dilute-gas part in T, a residual part in T and density, and a critical enhancement.
// Conductivity calls it once the state is known; it changes nothing in the object.
double Propane::ConductivityAt(double T, double rho) const {
  const Data& c = *data_;
  // 1 / VCC / MW is the molar critical density, 218.5 / 44.09562 = 4.955 kmol/m^3 for propane, so
  // rho must be molar too.
  const double Tr = T / TCC, rhor = rho / (1 / VCC / MW);
  const double l0 = c.A[0] + c.A[1] * Tr + c.A[2] * Tr * Tr;
  double lr = 0, rp = 1;
  for (int i = 0; i < 5; ++i) {
    // rp is multiplied before it is used, so the sum starts at the first power of rhor and
    // vanishes at zero density, leaving l0 alone.
    rp *= rhor;
    lr += (c.B1[i] + c.B2[i] * Tr) * rp;
  }
  double lc = 0;
  if (rhor >= 1) {
    // Propane's constant C2 is negative: its enhancement C1/(C2 + |Tr - 1|)
    // has a pole at |Tr - 1| = -C2 and changes sign inside it. The
    // denominator is kept at |C2| or more, which caps the enhancement at its
    // value at |Tr - 1| = 2|C2| (the fitted curve is unchanged outside).
    double den = c.C[1] + std::fabs(Tr - 1);
    // At Tr = 1 propane's denominator of -0.00221696 becomes +0.00221696, which limits C1/den to
    // 0.165 W/(m K). For the butanes C2 is positive, so den is never below it and this line has no
    // effect.
    if (den < std::fabs(c.C[1])) den = std::fabs(c.C[1]);
    const double a = c.C[2] * (rhor - 1);
    // The Gaussian fades the enhancement as density rises: for propane at rhor = 1.5, a is 1.321
    // and 17 % of the peak is left.
    lc = c.C[0] / den * std::exp(-a * a);
  }
  return l0 + lr + lc;
}

double Propane::Conductivity(const PropInfoItems& p) {
  // Leaves before any state is worked out when the object is only being checked or already holds
  // an error.
  if (Checking || ErrorState > 0) return -999;
  TransportStateSI s;
  if (!TransportCallState(*this, p, "Conductivity", 130, s)) return -999;
  // The state holds a mass density, hence the division by MW to get kmol/m^3.
  return TransportResult(Qty::Conductivity, ConductivityAt(s.T, s.rho / MW));
}

}  // namespace zor
