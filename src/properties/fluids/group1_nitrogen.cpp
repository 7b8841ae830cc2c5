// Nitrogen and its family (argon, oxygen, air): the equations of state, the
// saturation ancillaries and the family's viscosity and thermal-conductivity
// model (dilute gas from a collision integral, a residual term in tau and
// delta, a critical enhancement of the conductivity), whose coefficients each
// member stores in its own fields.
#include <cmath>

#include "core/arith.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "properties/fluids/fluid_class.h"
#include "properties/fluids/group1.h"

namespace zor {

namespace {

// ---------------------------------------------------------------------------
// Residual tables (tools/make_helmholtz_tables.py)

// Nitrogen: Span-JPCRD-2000 (tools/make_helmholtz_tables.py Nitrogen.json --no-ancillaries)
// Tc = 126.192 K, pc = 3395.8 kPa, rhoc = 11.183901464580623 mol/dm^3 = 313.3 kg/m^3, M = 28.01348 kg/kmol,
// R = 8.31451 kJ/(kmol K), Ttriple = 63.151 K, Tmax = 2000 K, pmax = 2200000 kPa
const ResidualHelmholtz::PowerTerm kNitrogenPower[] = {
    // n, d, t, l[, g]
    {0.924803575275, 1, 0.25, 0},  // 1
    {-0.492448489428, 1, 0.875, 0},  // 2
    {0.661883336938, 2, 0.5, 0},  // 3
    {-1.92902649201, 2, 0.875, 0},  // 4
    {-0.0622469309629, 3, 0.375, 0},  // 5
    {0.349943957581, 3, 0.75, 0},  // 6
    {0.564857472498, 1, 0.5, 1},  // 7
    {-1.61720005987, 1, 0.75, 1},  // 8
    {-0.481395031883, 1, 2, 1},  // 9
    {0.421150636384, 3, 1.25, 1},  // 10
    {-0.0161962230825, 3, 3.5, 1},  // 11
    {0.172100994165, 4, 1, 1},  // 12
    {0.00735448924933, 6, 0.5, 1},  // 13
    {0.0168077305479, 6, 3, 1},  // 14
    {-0.00107626664179, 7, 0, 1},  // 15
    {-0.0137318088513, 7, 2.75, 1},  // 16
    {0.000635466899859, 8, 0.75, 1},  // 17
    {0.00304432279419, 8, 2.5, 1},  // 18
    {-0.0435762336045, 1, 4, 2},  // 19
    {-0.0723174889316, 2, 6, 2},  // 20
    {0.0389644315272, 3, 6, 2},  // 21
    {-0.021220136391, 4, 3, 2},  // 22
    {0.00408822981509, 5, 3, 2},  // 23
    {-5.51990017984e-05, 8, 6, 2},  // 24
    {-0.0462016716479, 4, 16, 3},  // 25
    {-0.00300311716011, 5, 11, 3},  // 26
    {0.0368825891208, 5, 15, 3},  // 27
    {-0.0025585684622, 8, 12, 3},  // 28
    {0.00896915264558, 3, 12, 4},  // 29
    {-0.0044151337035, 5, 7, 4},  // 30
    {0.00133722924858, 6, 4, 4},  // 31
    {0.000264832491957, 9, 16, 4},  // 32
};
// Each row is n delta^d tau^t exp(-alpha (delta - epsilon)^2 - beta (tau - gamma)^2). Note the
// column order: epsilon stands before beta. At the critical point (delta = tau = 1) the last row
// is 2627.68 * exp(-275 * 0.0625), about 9e-5, so its large n has little effect there.
const ResidualHelmholtz::GaussianTerm kNitrogenGauss[] = {
    // n, d, t, alpha, epsilon, beta, gamma
    {19.6688194015, 1, 0, 20, 1, 325, 1.16},  // 33
    {-20.911560073, 1, 1, 20, 1, 325, 1.16},  // 34
    {0.0167788306989, 3, 2, 15, 1, 300, 1.13},  // 35
    {2627.67566274, 2, 3, 25, 1, 275, 1.25},  // 36
};

// Argon: Tegeler-JPCRD-1999 (tools/make_helmholtz_tables.py Argon.json --no-ancillaries)
// Tc = 150.687 K, pc = 4863 kPa, rhoc = 13.40742965855612 mol/dm^3 = 535.5999999999999 kg/m^3, M = 39.948 kg/kmol,
// R = 8.31451 kJ/(kmol K), Ttriple = 83.806 K, Tmax = 2000 K, pmax = 1000000 kPa
const ResidualHelmholtz::PowerTerm kArgonPower[] = {
    // n, d, t, l[, g]
    {0.088722304990011, 1, 0, 0},  // 1
    {0.70514805167298, 1, 0.25, 0},  // 2
    {-1.682011565409, 1, 1, 0},  // 3
    {-0.14909014431486, 1, 2.75, 0},  // 4
    {-0.1202480460094, 1, 4, 0},  // 5
    {-0.12164978798599, 2, 0, 0},  // 6
    {0.40035933626752, 2, 0.25, 0},  // 7
    {-0.27136062699129, 2, 0.75, 0},  // 8
    {0.24211924579645, 2, 2.75, 0},  // 9
    {0.005788958318557, 3, 0, 0},  // 10
    {-0.041097335615341, 3, 2, 0},  // 11
    {0.024710761541614, 4, 0.75, 0},  // 12
    {-0.32181391750702, 1, 3, 1},  // 13
    {0.33230017695794, 1, 3.5, 1},  // 14
    {0.031019986287345, 3, 1, 1},  // 15
    {-0.030777086002437, 4, 2, 1},  // 16
    {0.093891137419581, 4, 4, 1},  // 17
    {-0.090643210682031, 5, 3, 1},  // 18
    {-0.00045778349276654, 7, 0, 1},  // 19
    {-8.2659729025197e-05, 10, 0.5, 1},  // 20
    {0.00013013415603147, 10, 1, 1},  // 21
    {-0.011397840001996, 2, 1, 2},  // 22
    {-0.024455169960535, 2, 7, 2},  // 23
    {-0.064324067175955, 4, 5, 2},  // 24
    {0.058889471093674, 4, 6, 2},  // 25
    {-0.00064933552112965, 8, 6, 2},  // 26
    {-0.013889862158435, 3, 10, 3},  // 27
    {0.4048983929691, 5, 13, 3},  // 28
    {-0.38612519594749, 5, 14, 3},  // 29
    {-0.18817142332233, 6, 11, 3},  // 30
    {0.15977647596482, 6, 14, 3},  // 31
    {0.053985518513856, 7, 8, 3},  // 32
    {-0.028953417958014, 7, 14, 3},  // 33
    {-0.013025413381384, 8, 6, 3},  // 34
    {0.0028948696775778, 9, 7, 3},  // 35
    {-0.0022647134304796, 5, 24, 4},  // 36
    {0.0017616456196368, 6, 22, 4},  // 37
};
// The columns are those of the nitrogen table. The rows are centred on the critical density
// (epsilon = 1) and on tau from 1.11 to 1.17, which is about 136 K down to 129 K for argon.
const ResidualHelmholtz::GaussianTerm kArgonGauss[] = {
    // n, d, t, alpha, epsilon, beta, gamma
    {0.0058552454482774, 2, 3, 20, 1, 250, 1.11},  // 38
    {-0.69251908270028, 1, 1, 20, 1, 375, 1.14},  // 39
    {1.5315490030516, 2, 0, 20, 1, 300, 1.17},  // 40
    {-0.0027380447449783, 3, 0, 20, 1, 225, 1.11},  // 41
};

// Oxygen: Schmidt-FPE-1985,Stewart-JPCRD-1991 (tools/make_helmholtz_tables.py Oxygen.json --no-ancillaries)
// Tc = 154.581 K, pc = 5043 kPa, rhoc = 13.63 mol/dm^3 = 436.143644 kg/m^3, M = 31.9988 kg/kmol,
// R = 8.31434 kJ/(kmol K), Ttriple = 54.361 K, Tmax = 2000 K, pmax = 80000 kPa
const ResidualHelmholtz::PowerTerm kOxygenPower[] = {
    // n, d, t, l[, g]
    {0.3983768749, 1, 0, 0},  // 1
    {-1.846157454, 1, 1.5, 0},  // 2
    {0.4183473197, 1, 2.5, 0},  // 3
    {0.02370620711, 2, -0.5, 0},  // 4
    {0.09771730573, 2, 1.5, 0},  // 5
    {0.03017891294, 2, 2, 0},  // 6
    {0.02273353212, 3, 0, 0},  // 7
    {0.01357254086, 3, 1, 0},  // 8
    {-0.04052698943, 3, 2.5, 0},  // 9
    {0.0005454628515, 6, 0, 0},  // 10
    {0.0005113182277, 7, 2, 0},  // 11
    {2.953466883e-07, 7, 5, 0},  // 12
    {-8.687645072e-05, 8, 2, 0},  // 13
    {-0.2127082589, 1, 5, 2},  // 14
    {0.08735941958, 1, 6, 2},  // 15
    {0.127550919, 2, 3.5, 2},  // 16
    {-0.09067701064, 2, 5.5, 2},  // 17
    {-0.03540084206, 3, 3, 2},  // 18
    {-0.03623278059, 3, 7, 2},  // 19
    {0.0132769929, 5, 6, 2},  // 20
    {-0.0003254111865, 6, 8.5, 2},  // 21
    {-0.008313582932, 7, 4, 2},  // 22
    {0.002124570559, 8, 6.5, 2},  // 23
    {-0.0008325206232, 10, 5.5, 2},  // 24
    {-2.626173276e-05, 2, 22, 4},  // 25
    {0.002599581482, 3, 11, 4},  // 26
    {0.009984649663, 3, 18, 4},  // 27
    {0.002199923153, 4, 11, 4},  // 28
    {-0.02591350486, 4, 23, 4},  // 29
    {-0.1259630848, 5, 17, 4},  // 30
    {0.1478355637, 5, 18, 4},  // 31
    {-0.01011251078, 5, 23, 4},  // 32
};

// Air: Lemmon-JPCRD-2000 (tools/make_helmholtz_tables.py Air.json --no-ancillaries)
// Tc = 132.6312 K, pc = 3785.02 kPa, rhoc = 10.447700000000001 mol/dm^3 = 302.62243644200004 kg/m^3, M = 28.96546 kg/kmol,
// R = 8.31451 kJ/(kmol K), Ttriple = 59.75 K, Tmax = 2000 K, pmax = 2000000 kPa
const ResidualHelmholtz::PowerTerm kAirPower[] = {
    // n, d, t, l[, g]
    {0.118160747229, 1, 0, 0},  // 1
    {0.713116392079, 1, 0.33, 0},  // 2
    {-1.61824192067, 1, 1.01, 0},  // 3
    {0.0714140178971, 2, 0, 0},  // 4
    {-0.0865421396646, 3, 0, 0},  // 5
    {0.134211176704, 3, 0.15, 0},  // 6
    {0.0112626704218, 4, 0, 0},  // 7
    {-0.0420533228842, 4, 0.2, 0},  // 8
    {0.0349008431982, 4, 0.35, 0},  // 9
    {0.000164957183186, 6, 1.35, 0},  // 10
    {-0.101365037912, 1, 1.6, 1},  // 11
    {-0.17381369097, 3, 0.8, 1},  // 12
    {-0.0472103183731, 5, 0.95, 1},  // 13
    {-0.0122523554253, 6, 1.25, 1},  // 14
    {-0.146629609713, 1, 3.6, 2},  // 15
    {-0.0316055879821, 3, 6, 2},  // 16
    {0.000233594806142, 11, 3.25, 2},  // 17
    {0.0148287891978, 1, 3.5, 3},  // 18
    {-0.00938782884667, 3, 15, 3},  // 19
};

// One shared equation is built on the first call and kept for the life of the program, so objects
// can hold a pointer to it. Terms in 1/tau are entered as negative exponents: a4/tau becomes the
// pair {a4, -1}.
const HelmholtzEquation& NitrogenEquation() {
  // alpha0 = ln delta + 2.5 ln tau + a2 + a3 tau + a4/tau + a5/tau^2 + a6/tau^3
  //          + a7 ln(1 - exp(-a8 tau))
  static const HelmholtzEquation eq = HelmholtzEquation::Make(
      {-12.76952708, -0.00784163, 2.5,
       {{-1.934819e-4, -1}, {-1.247742e-5, -2}, {6.678326e-8, -3}},
       {{1.012941, 26.65788}},
       {}},
      kNitrogenPower, kNitrogenGauss);
  return eq;
}

// Argon is monatomic, so the ideal part needs just 1.5 ln tau and its three lists are empty.
// Through cv = -R tau^2 a0_tt this gives a constant ideal cv of 1.5 R, or 12.47 J/(mol K).
const HelmholtzEquation& ArgonEquation() {
  static const HelmholtzEquation eq =
      HelmholtzEquation::Make({8.316662434, -4.946511643, 1.5, {}, {}, {}}, kArgonPower,
                              kArgonGauss);
  return eq;
}

// This equation has no Gaussian terms, so Make receives the power table alone.
const HelmholtzEquation& OxygenEquation() {
  static const HelmholtzEquation eq = HelmholtzEquation::Make(
      {9.95768889, -6.75959023, 2.50042,
       {{-7.4077505597521e-4, 1.5}, {-6.6493012875835e-5, -2}},
       {{1.01258, 14.506634062401}},
       {}},
      kOxygenPower);
  return eq;
}

// For cold air exp(N13 tau) dwarfs 2/3, and the last term approaches -0.197938904 * 87.31279 tau =
// -17.2826 tau. That nearly cancels the linear coefficient 17.2753, so the two have to be changed
// together or not at all.
const HelmholtzEquation& AirEquation() {
  // sum N_i tau^(i-4) (i = 1..5) + N6 tau^1.5 + N7 ln tau
  //   + N8, N9 Planck-Einstein terms + N10 ln(2/3 + exp(N13 tau))
  static const HelmholtzEquation eq = HelmholtzEquation::Make(
      {-13.841928076, 17.275266575, 2.490888032,
       {{6.057194e-8, -3}, {-2.10274769e-5, -2}, {-1.58860716e-4, -1}, {-1.9536342e-4, 1.5}},
       {{0.791309509, 25.36365}, {0.212236768, 16.90741}},
       {{-0.197938904, 2.0 / 3.0, 1, 87.31279}}},
      kAirPower);
  return eq;
}

// ---------------------------------------------------------------------------
// Ancillaries

const SaturationAncillaries& NitrogenAncillaries() {
  static const SaturationAncillaries a = [] {
    SaturationAncillaries s;
    // The same product as in kNitrogen.VCC, 313.3 kg/m^3; both must agree for the fits to end at
    // the critical density.
    const double rhoc = 11.1839 * 28.0134;
    s.pSat = {Ancillary::PressureExp, 126.192, 3395.8, true,
              {-6.12445284, 1.2632722, -0.765910082, -1.77570564}, {1, 1.5, 2.5, 5}};
    s.rhoL = {Ancillary::DensityExp, 126.192, rhoc, false,
              {1.48654237, -0.280476066, 0.0894143085, -0.119879866},
              {0.3294, 2.0 / 3, 8.0 / 3, 35.0 / 6}};
    s.rhoV = {Ancillary::DensityExp, 126.192, rhoc, true,
              {-1.70127164, -3.70402649, 1.29859383, -0.561424977, -2.68505381},
              {0.34, 5.0 / 6, 7.0 / 6, 13.0 / 6, 14.0 / 3}};
    // Nitrogen has no rho_f or rho_g of its own here, so refinement of the fitted densities is
    // requested by this flag.
    s.improveDensities = true;
    return s;
  }();
  return a;
}

const SaturationAncillaries& ArgonAncillaries() {
  static const SaturationAncillaries a = [] {
    SaturationAncillaries s;
    // The inverse of kArgon.VCC, about 535.6 kg/m^3; the literal is repeated and must follow it.
    const double rhoc = 1.0 / 0.001867064973861090366;
    s.pSat = {Ancillary::PressureExp, 150.687, 4863, true,
              {-5.94097847, 1.35538882, -0.464976071, -1.53990433}, {1, 1.5, 2, 4.5}};
    s.rhoL = {Ancillary::DensityExp, 150.687, rhoc, false,
              {1.50042624, -0.313812895, 0.0864616215, -0.0414775245},
              {0.334, 0.6666666667, 7.0 / 3, 4}};
    s.rhoV = {Ancillary::DensityExp, 150.687, rhoc, true,
              {-1.70695656, -4.02739448, 1.55177558, -2.30683228}, {0.345, 5.0 / 6, 1, 13.0 / 3}};
    s.improveDensities = false;  // only rho_g is refined (Argon::rho_g)
    return s;
  }();
  return a;
}

const SaturationAncillaries& OxygenAncillaries() {
  static const SaturationAncillaries a = [] {
    SaturationAncillaries s;
    const double rhoc = 1.0 / 0.002292822822574950085;
    s.pSat = {Ancillary::PressureExp, 154.581, 5043, true,
              {-6.043938, 1.175627, -0.994086, -3.456781, 3.361499}, {1, 1.5, 3, 7, 9}};
    // Oxygen's liquid fit is of the polynomial kind, where nitrogen and argon use the exponential
    // one. The coefficients fit just the kind they were made for.
    s.rhoL = {Ancillary::DensityPoly, 154.581, rhoc, false,
              {1.507678, 0.85810805, 0.19035504}, {0.3333333333, 0.6666666667, 3}};
    // The flag is false here but true in the nitrogen and argon vapour fits; it belongs to these
    // coefficients and cannot be switched alone.
    s.rhoV = {Ancillary::DensityExp, 154.581, rhoc, false,
              {-1.498431, -2.116826, -0.905713, -5.65999, -18.90964, -53.780774},
              {1.0 / 3, 2.0 / 3, 1, 5.0 / 3, 4, 9}};
    s.improveDensities = false;
    return s;
  }();
  return a;
}

// Transport constants shared by the family.
constexpr double kCollisionB[5] = {0.431, -0.4623, 0.08406, 0.005341, -0.00331};
// The reference temperature 252.384 K is twice nitrogen's critical temperature, yet ConductivityAt
// uses it for the whole family. kXi0 and kQDinv are lengths in nm.
constexpr double kXi0 = 0.17, kGamma = 0.055, kQDinv = 0.4, kTref = 252.384;
constexpr double kNuOverGamma = 0.507450664518727346, kR0k = 1.39446458e-23;
constexpr double kPi = 3.14159265358979323846;

// Fills the parallel arrays that ViscosityAt and ConductivityAt index together: entry i of each
// array describes one term. Members with fewer terms pad the end with zeros, and a zero
// coefficient makes the residual loops skip the slot. Callers must run FillGammas afterwards,
// because its flags derive from plmu and plk.
void SetTransport(Nitrogen& f, const std::array<double, 6>& Nmu,
                  const std::array<double, 6>& ptmu, const std::array<int, 6>& pdmu,
                  const std::array<int, 6>& plmu, const std::array<double, 10>& Nk,
                  const std::array<double, 10>& ptk, const std::array<int, 10>& pdk,
                  const std::array<int, 10>& plk) {
  f.Nmu = Nmu; f.ptmu = ptmu; f.pdmu = pdmu; f.plmu = plmu;
  f.Nk = Nk; f.ptk = ptk; f.pdk = pdk; f.plk = plk;
}

}  // namespace

// ---------------------------------------------------------------------------
// Nitrogen

namespace {
// PCC is in kPa and VCC in m^3/kg. TCC and VCC turn T and density into the tau and delta used by
// the transport sums, so changing them alters those results as well.
const FluidConstants kNitrogen = [] {
  FluidConstants c;
  c.ID = 28;
  c.R = 8.31451;
  c.TCC = 126.192;
  c.PCC = 3395.8;
  c.MW = 28.0134;
  c.VCC = 1.0 / (28.0134 * 11.1839);
  c.Tf = 63.151;
  c.DELTAH_Fusion = 710;
  c.DipoleV = 0;
  c.TPlotLow = 65; c.TPLotHigh = 233.15;
  c.TCorrMin = 63.148; c.TCorrMax = 2000; c.PCorrMax = 2200000;
  c.TSurTenMin = 64; c.TSurTenMax = 125;
  c.SurTenC = {0.029107, 0, 0};
  c.SurTenX = {1.2572, 1, 1};
  c.sigmaLJ = 3.656; c.ek = 98.94;
  return c;
}();
}  // namespace

// Lets Argon, Oxygen and Air_ha skip the nitrogen set-up. The argument is ignored, and the derived
// constructor must fill in the constants, equation and transport arrays itself.
Nitrogen::Nitrogen(int) {}

Nitrogen::Nitrogen() {
  StoreFluidConstants(*this, kNitrogen);
  Equation = &NitrogenEquation();
  Ancillaries = &NitrogenAncillaries();
  // The constructors of the family keep this call after the constants and Equation have been
  // stored.
  ShiftReference();
  StoreLennardJones(*this, kNitrogen);
  SetTransport(*this, {10.72, 0.03989, 0.001208, -7.402, 4.62, 0}, {0.1, 0.25, 3.2, 0.9, 0.3, 0},
               {2, 10, 12, 2, 1, 0}, {0, 1, 1, 2, 3, 0},
               {1.511, 2.117, -3.332, 8.862, 31.11, -73.13, 20.03, -0.7096, 0.2672, 0},
               {0, -1, -0.7, 0, 0.03, 0.2, 0.8, 0.6, 1.9, 0}, {0, 0, 0, 1, 2, 3, 4, 8, 10, 0},
               {0, 0, 0, 0, 0, 1, 2, 2, 2, 0});
  FillGammas();
}

// Sets a flag to 1 where a term has an exponential factor. An exponent of 0 means no factor at
// all; without the flag, delta^0 = 1 would wrongly scale such a term by exp(-1), about 0.37.
void Nitrogen::FillGammas() {
  for (size_t i = 0; i < plmu.size(); ++i) Gammamu[i] = plmu[i] != 0 ? 1 : 0;
  for (size_t i = 0; i < plk.size(); ++i) gammak[i] = plk[i] != 0 ? 1 : 0;
}

// Evaluates exp(sum b_i ln(T / ek)^i), with p carrying the running power of the logarithm. At T =
// ek only the first coefficient remains, giving exp(0.431) = 1.54; for nitrogen at 300 K the
// result is 1.024. T must be positive.
double Nitrogen::CollisionInt(double T) const {
  const double l = std::log(T / ek);
  double s = 0, p = 1;
  for (double b : kCollisionB) { s += b * p; p *= l; }
  return std::exp(s);
}

// Returns uPa s for T in K and rho in kg/m^3: a dilute-gas part that depends on T alone, plus a
// residual sum in tau and delta. Conductivity's critical term calls it too, so a change here moves
// both properties.
double Nitrogen::ViscosityAt(double T, double rho) const {
  const double tau = TCC / T, delta = rho * VCC;
  // The formula below takes the diameter in nm, while sigmaLJ is in angstroms.
  const double sigma = sigmaLJ / 10;
  // For nitrogen at 300 K: 0.0266958 * sqrt(8404) / (0.3656^2 * 1.024) = 17.9 uPa s.
  const double eta0 = 0.0266958 * std::sqrt(MW * T) / (sigma * sigma * CollisionInt(T));
  double etar = 0;
  for (size_t i = 0; i < Nmu.size(); ++i) {
    if (Nmu[i] == 0) continue;
    // Mind the argument order: Power takes the base first, IntPower the exponent first.
    double v = Nmu[i] * Power(tau, ptmu[i]) * IntPower(pdmu[i], delta);
    if (Gammamu[i]) v *= std::exp(-IntPower(plmu[i], delta));
    etar += v;
  }
  return eta0 + etar;
}

// Returns mW/(m K) as the sum of a dilute part l0, a residual part lr and a critical part lc. The
// critical part needs the equation of state, so Equation must be set before this is called.
double Nitrogen::ConductivityAt(double T, double rho) {
  const double tau = TCC / T, delta = rho * VCC;
  const double sigma = sigmaLJ / 10;
  // Repeats the dilute-gas formula of ViscosityAt; the two have to stay the same.
  const double eta0 = 0.0266958 * std::sqrt(MW * T) / (sigma * sigma * CollisionInt(T));
  // Entries 0 to 2 belong to the dilute part. For nitrogen at 300 K the terms are 27.01 + 5.03 -
  // 6.11, or 25.9 mW/(m K).
  const double l0 = Nk[0] * eta0 + Nk[1] * Power(tau, ptk[1]) + Nk[2] * Power(tau, ptk[2]);
  double lr = 0;
  // Starts at 3 because the first three entries were used in l0.
  for (size_t i = 3; i < Nk.size(); ++i) {
    if (Nk[i] == 0) continue;
    double v = Nk[i] * Power(tau, ptk[i]) * IntPower(pdk[i], delta);
    if (gammak[i]) v *= std::exp(-IntPower(plk[i], delta));
    lr += v;
  }
  // Critical enhancement. chi = (Pc rho / rhoc^2) (d rho / dP)_T, the
  // derivative a one-sided difference on the specific volume (factor 0.9999).
  const double rhoc = 1.0 / VCC;
  auto chi = [&](double TT) {
    GenEOSState a, b;
    StateAt(TT, rho, a);
    StateAt(TT, rho / 0.9999, b);
    // Both states share the temperature, so the pressure difference is due to density alone.
    // Pressures are in kPa like PCC, which leaves chi without a unit.
    const double drdP = (rho / 0.9999 - rho) / (b.P - a.P);
    return PCC * rho / (rhoc * rhoc) * drdP;
  };
  double lc = 0;
  // Subtracts the background at the reference temperature, scaled by kTref / T. At T = kTref the
  // two parts cancel exactly and no enhancement is added.
  const double dchi = chi(T) - chi(kTref) * kTref / T;
  // A negative difference would make the fractional power below NaN. A NaN difference also fails
  // this test, so lc stays 0 in both cases.
  if (dchi > 0) {
    // With dchi = 0.055 the length is 0.17 nm; a dchi a hundred times larger raises it to about
    // 1.76 nm.
    const double xi = kXi0 * std::pow(dchi / kGamma, kNuOverGamma);  // nm
    HelmholtzDerivs d;
    Helmholtz(tau, delta, d);
    const double cv = -R * tau * tau * (d.a0_tt + d.ar_tt);  // J/(mol K)
    const double A = 1 + delta * d.ar_d - delta * tau * d.ar_dt;
    // B is proportional to dP/d rho at constant T. It shrinks towards 0 at the critical point,
    // which makes cp grow without bound there; for an ideal gas A = B = 1 and cp - cv = R.
    const double B = 1 + 2 * delta * d.ar_d + delta * delta * d.ar_dd;
    const double cp = cv + R * A * A / B;
    const double y = xi / kQDinv;
    const double omega = 2 / kPi * ((cp - cv) / cp * std::atan(y) + cv / cp * y);
    // For small y both omega and omega0 approach 2 y / pi, so their difference, and with it the
    // enhancement, fades out away from the critical region.
    const double omega0 =
        2 / kPi * (1 - std::exp(-1 / (1 / y + y * y * (rhoc / rho) * (rhoc / rho) / 3)));
    // The full viscosity including the residual part, not the dilute eta0 above.
    const double eta = ViscosityAt(T, rho);          // uPa s
    // kg/m^3 over kg/kmol gives kmol/m^3, hence the factor 1000.
    const double rhoMol = rho / MW * 1000;           // mol/m^3
    // W/(m K) from SI: xi in m, eta in Pa s; reported in mW/(m K).
    lc = 1000 * rhoMol * cp * kR0k * T * (omega - omega0) / (6 * kPi * eta * 1e-6 * xi * 1e-9);
  }
  return l0 + lr + lc;
}

double Nitrogen::Viscosity(const PropInfoItems& p) {
  TransportStateSI s;
  // -999 is the failure value handed back when no valid state could be set up.
  if (!TransportCallState(*this, p, "Viscosity", 144, s)) return -999;
  // From uPa s to Pa s.
  return TransportResult(Qty::Viscosity, ViscosityAt(s.T, s.rho) / 1e6);
}

double Nitrogen::Conductivity(const PropInfoItems& p) {
  TransportStateSI s;
  if (!TransportCallState(*this, p, "Conductivity", 130, s)) return -999;
  // From mW/(m K) to W/(m K).
  return TransportResult(Qty::Conductivity, ConductivityAt(s.T, s.rho) / 1000);
}

// ---------------------------------------------------------------------------
// Argon

namespace {
const FluidConstants kArgon = [] {
  FluidConstants c;
  c.ID = 59;
  c.R = 8.31451;
  c.TCC = 150.687;
  c.PCC = 4863;
  c.VCC = 0.001867064973861090366;
  c.MW = 39.948;
  c.Tf = 83.806;
  c.DELTAH_Fusion = 1120;
  c.TPlotLow = 85; c.TPLotHigh = 300;
  // The upper temperature of 700 K is narrower than the 2000 K noted for the equation of state
  // above.
  c.TCorrMin = 83.806; c.TCorrMax = 700; c.PCorrMax = 1000000;
  c.TSurTenMin = 90; c.TSurTenMax = 145;
  c.SurTenC = {0.03797, 0, 0};
  c.SurTenX = {1.2804, 1, 1};
  c.sigmaLJ = 3.35; c.ek = 143.2;
  return c;
}();
}  // namespace

// Inherits the transport methods of Nitrogen, which read the fields filled here. Nitrogen(0) keeps
// nitrogen's own data from being loaded first.
Argon::Argon() : Nitrogen(0) {
  StoreFluidConstants(*this, kArgon);
  Equation = &ArgonEquation();
  Ancillaries = &ArgonAncillaries();
  ShiftReference();
  StoreLennardJones(*this, kArgon);
  // Argon uses all six viscosity slots. Its third conductivity coefficient is 0, so the dilute
  // part has a single tau power.
  SetTransport(*this, {12.19, 13.99, 0.005027, -18.93, -6.698, -3.827},
               {0.42, 0, 0.95, 0.5, 0.9, 0.8}, {1, 2, 10, 5, 1, 2}, {0, 0, 0, 2, 4, 4},
               {0.8158, -0.432, 0, 13.73, 10.07, 0.7375, -33.96, 20.47, -2.274, -3.973},
               {0, -0.77, -1, 0, 0, 0, 0.8, 1.2, 0.8, 0.5}, {0, 0, 0, 1, 2, 4, 5, 6, 9, 1},
               {0, 0, 0, 0, 0, 0, 2, 2, 2, 4});
  FillGammas();
}

// Refines the fitted vapour density against the equation of state, with 1 for the vapour side. The
// liquid fit has no such override.
double Argon::rho_g(double T) {
  return Improve_rho(T, Ancillaries->rhoV.Evaluate(T), 1);
}

// ---------------------------------------------------------------------------
// Oxygen

namespace {
const FluidConstants kOxygen = [] {
  FluidConstants c;
  c.ID = 31;
  c.R = 8.31434;
  c.TCC = 154.581;
  c.PCC = 5043;
  c.VCC = 0.002292822822574950085;
  c.MW = 31.9988;
  c.Tf = 54.361;
  c.DELTAH_Fusion = 440;
  c.TPlotLow = 60; c.TPLotHigh = 300;
  c.TCorrMin = 54.36; c.TCorrMax = 2000; c.PCorrMax = 82000;
  c.TSurTenMin = 54.4; c.TSurTenMax = 154.5;
  c.SurTenC = {0.0382261, 0.0056313, -0.0077405};
  c.SurTenX = {1.25, 2.25, 3.25};
  c.sigmaLJ = 3.428; c.ek = 118.5;
  return c;
}();
}  // namespace

// Five viscosity and nine conductivity terms are in use; the zero in the last slot of each array
// is padding.
Oxygen::Oxygen() : Nitrogen(0) {
  StoreFluidConstants(*this, kOxygen);
  Equation = &OxygenEquation();
  Ancillaries = &OxygenAncillaries();
  ShiftReference();
  StoreLennardJones(*this, kOxygen);
  SetTransport(*this, {17.67, 0.4042, 0.0001077, 0.351, -13.67, 0}, {0.05, 0, 2.1, 0, 0.5, 0},
               {1, 5, 12, 8, 1, 0}, {0, 0, 0, 1, 2, 0},
               {1.036, 6.283, -4.262, 15.31, 8.898, -0.7336, 6.728, -4.374, -0.4747, 0},
               {0, -0.9, -0.6, 0, 0, 0.3, 4.3, 0.5, 1.8, 0}, {0, 0, 0, 1, 3, 4, 5, 7, 10, 0},
               {0, 0, 0, 0, 0, 0, 2, 2, 2, 0});
  FillGammas();
}

// ---------------------------------------------------------------------------
// Air (pseudo-pure, with bubble and dew lines)

namespace {
// The reducing point for the equation and for the four saturation fits. It differs from the
// critical point that Tcrit and Pcrit report (132.5306 K, 3786 kPa), so the two sets must not be
// swapped.
constexpr double kAirTj = 132.6312, kAirPj = 3785.02, kAirRhoj = 10.4477;
const FluidConstants kAir = [] {
  FluidConstants c;
  c.ID = 74;
  c.isBlend = true;
  c.R = 8.31451;
  c.TCC = kAirTj;
  c.PCC = kAirPj;
  c.MW = 28.9586;
  c.VCC = 1.0 / (28.9586 * kAirRhoj);
  // -999 stands for no value: a blend has no single melting point, and Ttriple below reports
  // failure.
  c.Tf = -999;
  c.DELTAH_Fusion = -999;
  c.TPlotLow = 70; c.TPLotHigh = 240;
  c.TCorrMin = 60; c.TCorrMax = 2000; c.PCorrMax = 2000000;
  c.TSurTenMin = 70; c.TSurTenMax = 130;
  c.SurTenC = {0.0293215, 0, 0};
  c.SurTenX = {1.23034, 1, 1};
  c.sigmaLJ = 3.6; c.ek = 103.3;
  return c;
}();
}  // namespace

namespace {
// One object serves all Air_ha instances. The language guards its construction on first use, but
// not later changes to it.
BlendLines& AirLines() {
  static BlendLines lines;
  return lines;
}
}  // namespace

// No Ancillaries are set, as the bubble and dew methods below supply pressures and densities.
Air_ha::Air_ha() : Nitrogen(0), lines_(AirLines()) {
  StoreFluidConstants(*this, kAir);
  Equation = &AirEquation();
  ShiftReference();
  StoreLennardJones(*this, kAir);
  SetTransport(*this, {10.72, 1.122, 0.002019, -8.876, 0.02916, 0}, {0.2, 0.05, 2.4, 0.6, 3.6, 0},
               {1, 4, 9, 1, 8, 0}, {0, 0, 0, 1, 1, 0},
               {1.308, 1.405, -1.036, 8.743, 14.76, -16.62, 3.793, -6.142, -0.3778, 0},
               {0, -1.1, -0.3, 0.1, 0, 0.5, 2.7, 0.3, 1.3, 0}, {0, 0, 0, 1, 2, 3, 7, 7, 11, 0},
               {0, 0, 0, 0, 0, 2, 2, 2, 2, 0});
  FillGammas();
}

namespace {
// With r = sqrt(1 - T / Tj), r^n stands for theta^(n/2), and r8 is built as 5 + 2 + 1. T must not
// exceed kAirTj, or the root is NaN; PDew guards its direct call. At 100 K the fit gives about 567
// kPa.
double AirDewFit(double T) {
  const double r = std::sqrt(1 - T / kAirTj);  // powers of sqrt(theta)
  const double r2 = r * r, r5 = r2 * r2 * r, r8 = r5 * r2 * r;
  return kAirPj * std::exp(kAirTj / T * (-0.1567266 * r - 5.539635 * r2 + 0.7567212 * r5 -
                                         3.514322 * r8));
}

// The same form with six terms. At 100 K it gives about 663 kPa, above the dew pressure, as a
// boiling mixture requires.
double AirBubbleFit(double T) {
  const double r = std::sqrt(1 - T / kAirTj);
  const double r2 = r * r, r3 = r2 * r, r4 = r2 * r2, r5 = r4 * r, r6 = r3 * r3;
  return kAirPj * std::exp(kAirTj / T * (0.2260724 * r - 7.080499 * r2 + 5.700283 * r3 -
                                         12.44017 * r4 + 17.81926 * r5 - 10.81364 * r6));
}
}  // namespace

double Air_ha::PDew(double T) {
  if (T >= kAirTj) return kAirPj;
  // Takes both the fitted value at T and the fit function, so the two arguments must name the same
  // curve.
  return lines_.dew.At(T, kAirTj, kAirPj, AirDewFit(T), AirDewFit);
}

double Air_ha::PBub(double T) {
  if (T >= kAirTj) return PCC;  // the guard also covers T = Tj, where the sum is 0
  return lines_.bubble.At(T, kAirTj, kAirPj, AirBubbleFit(T), AirBubbleFit);
}

// Interpolates linearly from the bubble line at Q = 0 to the dew line at Q = 1. With the fit
// values at 100 K, Q = 0.5 gives about 615 kPa. Q is not clamped, so values outside 0 to 1
// extrapolate.
double Air_ha::PSat(double T, double Q) { return (1 - Q) * PBub(T) + Q * PDew(T); }

namespace {
// The four power coefficients are large and of mixed sign but sum to just 1.07, so
// near-cancellation makes their trailing digits matter. At T = kAirTj the bracket is 1 and the
// reducing density remains.
double AirLiquidFit(double T) {
  const double th = 1 - T / kAirTj;
  return kAirRhoj * 28.9586 * (1 + 44.3413 * Power(th, 0.65) - 240.073 * Power(th, 0.85) +
                               285.139 * Power(th, 0.95) - 88.3366 * Power(th, 1.1) -
                               0.892181 * std::log(T / kAirTj));
}

// The exponent is 0 at kAirTj and falls below it, so the vapour density starts at the same
// reducing density as the liquid.
double AirVapourFit(double T) {
  const double th = 1 - T / kAirTj;
  return kAirRhoj * 28.9586 * std::exp(-2.0466 * Power(th, 0.41) - 4.752 * th -
                                       13.259 * Power(th, 2.8) - 47.652 * Power(th, 6.5));
}
}  // namespace

double Air_ha::rho_f(double T) {
  const double rc = kAirRhoj * MW;
  // The negated test sends NaN to the reducing density as well. MW must equal the 28.9586 written
  // in the fits, or the curve would jump at kAirTj.
  if (!(T < kAirTj)) return rc;
  return lines_.liquid.At(T, kAirTj, rc, AirLiquidFit(T), AirLiquidFit);
}

double Air_ha::rho_g(double T) {
  const double rc = kAirRhoj * MW;
  if (!(T < kAirTj)) return rc;
  return lines_.vapour.At(T, kAirTj, rc, AirVapourFit(T), AirVapourFit);
}

// Returns the true critical temperature instead of TCC, which holds the reducing value. Conversion
// is switched on before FromSI is called, as in Pcrit and vcrit.
double Air_ha::Tcrit(const PropInfoItems&) {
  PropertyConversionOn = true;
  return FromSI(Qty::Temperature, 132.5306);
}

double Air_ha::Pcrit(const PropInfoItems&) {
  PropertyConversionOn = true;
  return FromSI(Qty::Pressure, 3786);
}

double Air_ha::vcrit(const PropInfoItems&) {
  PropertyConversionOn = true;
  // The literal is in m^3/kmol; dividing by MW gives 0.002917 m^3/kg for the conversion.
  const double v = FromSI(Qty::SpecificVolume, 0.08446088616361762868 / MW);
  // On a molar basis the division by MW is undone after the conversion.
  return UnitInfo().Specific == SpecificType::Molar ? v * MW : v;
}

double Air_ha::Ttriple(const PropInfoItems&) { return FluidFail(kMsgPropertiesNotAvailable, "Triple point"); }
// A blend boils over a range, so one temperature or pressure cannot describe saturation; this and
// P_sat refuse, while PSat takes a quality.
double Air_ha::T_sat(const PropInfoItems&) { return FluidFail(kMsgNotApplicable, "T_sat"); }
double Air_ha::P_sat(const PropInfoItems&) { return FluidFail(kMsgNotApplicable, "P_sat"); }

}  // namespace zor
