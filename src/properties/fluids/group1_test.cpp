// The first group of Helmholtz library fluids against published values:
// the critical point of each equation, the normal boiling point of its
// vapour-pressure ancillary, the ancillary against the saturation pressure
// of the equation itself (phase equilibrium solved here), single-phase and
// saturation states from the literature, and round trips through every pair
// of independent properties.
#include "properties/fluids/group1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/host.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "properties/eos/eos_test_support.h"
#include "properties/fluids/fluid_class.h"
#include "properties/framework/factory.h"
#include "properties/install.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

class Group1Test : public testing_support::PropertyTest {
 protected:
  void SetUp() override { SetUpProperties(100, false); }
};

using testing_support::SolvePair;

// Saturation pressure of the equation of state itself at T: equal pressure
// and Gibbs energy of the two phases (Newton from the ancillary densities).
double EquationSaturationPressure(GenEOS& f, double T) {
  double rl = f.rho_f(T), rv = f.rho_g(T);
  auto pg = [&](double rho, double& P, double& g) {
    GenEOSState s;
    f.StateAt(T, rho, s);
    P = s.P;
    g = s.h - T * s.s;
  };
  for (int it = 0; it < 60; ++it) {
    double Pl, gl, Pv, gv;
    pg(rl, Pl, gl);
    pg(rv, Pv, gv);
    const double F1 = Pl - Pv, F2 = gl - gv;
    if (std::fabs(F1) < 1e-9 * Pl && std::fabs(F2) < 1e-12 * (1 + std::fabs(gl))) break;
    // Jacobian: dP/drho and dg/drho = (dP/drho)/rho at constant T.
    auto dP = [&](double r) {
      double a, b, c, d;
      pg(r * (1 + 1e-6), a, b);
      pg(r * (1 - 1e-6), c, d);
      return (a - c) / (2e-6 * r);
    };
    const double dl = dP(rl), dv = dP(rv);
    // [dl, -dv; dl/rl, -dv/rv] [drl; drv] = -[F1; F2]
    const double a11 = dl, a12 = -dv, a21 = dl / rl, a22 = -dv / rv;
    const double det = a11 * a22 - a12 * a21;
    double drl = (-F1 * a22 + F2 * a12) / det;
    double drv = (-a11 * F2 + a21 * F1) / det;
    if (std::fabs(drl) > 0.2 * rl) drl = drl > 0 ? 0.2 * rl : -0.2 * rl;
    if (std::fabs(drv) > 0.5 * rv) drv = drv > 0 ? 0.5 * rv : -0.5 * rv;
    rl += drl;
    rv += drv;
  }
  double P, g;
  pg(rv, P, g);
  return P;
}

struct Published {
  int c1;
  double v1;
  int c2;
  double v2;
  double rho;  // kg/m^3
  double tol;  // relative
};

struct FluidCase {
  const char* name;
  int substance;
  double critTol;          // relative tolerance of P(Tc, rhoc) against Pc
  double Tbub, Tdew;       // K at 101.325 kPa (Tdew 0: pure fluid); 0: none
  double nbpTol;           // relative tolerance of the ancillary there
  double Tsat;             // K where the ancillary is checked against the equation
  double satTol;           // its relative tolerance
  std::vector<Published> refs;
  std::vector<std::pair<double, double>> singleStates;  // (T K, P kPa) for round trips
  double Ttwo;             // K of the two-phase round trip
  std::vector<std::pair<double, double>> psat = {};  // published (T K, Psat kPa)
};

std::unique_ptr<GenEOS> Make(int substance) {
  ClearError();
  std::unique_ptr<GenEOS> f = testing_support::MakeGenEOS(substance);
  EXPECT_EQ(ErrorState, 0) << substance;
  return f;
}

const std::vector<FluidCase>& Cases() {
  static const std::vector<FluidCase> cases = {
      {"Nitrogen", 28, 2e-4, 77.355, 0, 2e-3, 100, 2e-3,
       {{1, 77.355, 7, 0, 806.08, 2e-3}, {1, 300, 2, 101.325, 1.1382, 5e-4},
        {1, 77.355, 7, 1, 4.612, 5e-3}},
       {{300, 101.325}, {100, 5000}, {200, 30000}},
       90},
      {"Argon", 59, 2e-4, 87.302, 0, 2e-3, 120, 2e-3,
       {{1, 87.302, 7, 0, 1395.4, 3e-3}, {1, 300, 2, 101.325, 1.6237, 1e-3}},
       {{300, 101.325}, {100, 5000}, {200, 30000}},
       110},
      {"Oxygen", 31, 2e-3, 90.188, 0, 3e-3, 120, 3e-3,
       {{1, 90.188, 7, 0, 1141.2, 3e-3}, {1, 300, 2, 101.325, 1.3007, 1e-3}},
       {{300, 101.325}, {100, 5000}, {200, 30000}},
       120},
      {"Air_ha", 74, 2e-3, 78.903, 81.721, 5e-3, 0, 0,
       {{1, 300, 2, 101.325, 1.1769, 1e-3}},
       {{300, 101.325}, {100, 5000}, {200, 30000}},
       0},
      {"R410A", 142, 1e-3, 221.71, 221.79, 1e-2, 0, 0,
       {{1, 298.15, 7, 0, 1062.0, 1e-2}},
       {{300, 101.325}, {250, 3000}, {400, 8000}},
       0},
      {"R407C", 143, 1e-3, 229.52, 236.55, 1.5e-2, 0, 0,
       {{1, 298.15, 7, 0, 1136.0, 1e-2}},
       {{300, 101.325}, {250, 3000}, {400, 8000}},
       0},
      {"R404A", 144, 1e-3, 226.93, 227.67, 1e-2, 0, 0,
       {{1, 298.15, 7, 0, 1044.0, 1e-2}},
       {{300, 101.325}, {250, 3000}, {400, 8000}},
       0},
      {"R507A", 145, 1e-3, 226.41, 226.41, 1e-2, 0, 0,
       {{1, 298.15, 7, 0, 1035.0, 1.5e-2}},
       {{300, 101.325}, {250, 3000}, {400, 8000}},
       0},
      {"Ammonia", 50, 2e-3, 239.82, 0, 5e-3, 300, 5e-3,
       {{1, 239.82, 7, 0, 682.0, 3e-3}, {1, 300, 7, 0, 600.2, 3e-3}},
       {{300, 101.325}, {300, 5000}, {500, 20000}},
       300},
      {"Methane", 51, 2e-4, 111.667, 0, 2e-3, 150, 2e-3,
       {{1, 111.667, 7, 0, 422.36, 3e-3}, {1, 300, 2, 101.325, 0.6528, 1e-3}},
       {{300, 101.325}, {120, 5000}, {250, 30000}},
       150},
      // The helium equation (an MBWR fit written in Helmholtz form) meets its
      // critical pressure within 0.5 % only.
      {"Helium", 33, 6e-3, 4.2224, 0, 5e-3, 4.5, 1e-2,
       {{1, 4.222, 7, 0, 124.96, 3e-3}, {1, 300, 2, 101.325, 0.16251, 5e-4}},
       {{50, 101.325}, {4.0, 200}, {10, 1000}},
       4.6},
      // Carbon dioxide has no normal boiling point (it sublimes at 1 atm).
      {"CarbonDioxide", 29, 2e-4, 0, 0, 0, 280, 1e-3,
       {{1, 300, 2, 5000, 128.40, 5e-4}, {1, 273.15, 7, 0, 927.43, 1e-3},
        {1, 273.15, 7, 1, 97.65, 2e-3}},
       {{300, 101.325}, {250, 5000}, {320, 10000}, {400, 100000}},
       280,
       {{273.15, 3485.1}, {250, 1785.0}}},
      {"R134a", 47, 2e-3, 247.08, 0, 3e-3, 300, 3e-3,
       {{1, 273.15, 7, 0, 1294.8, 2e-3}, {1, 298.15, 7, 0, 1206.7, 2e-3}},
       {{300, 101.325}, {250, 2000}, {400, 5000}},
       280,
       {{273.15, 292.8}, {298.15, 665.8}}},
      {"R22", 57, 2e-3, 232.34, 0, 3e-3, 300, 3e-3,
       {{1, 273.15, 7, 0, 1281.8, 3e-3}},
       {{300, 101.325}, {250, 2000}, {400, 6000}},
       280,
       {{273.15, 497.6}}},
      {"R32", 37, 2e-3, 221.50, 0, 5e-3, 300, 3e-3,
       {{1, 273.15, 7, 0, 1055.3, 3e-3}},
       {{300, 101.325}, {250, 3000}, {400, 7000}},
       280,
       {{273.15, 813.1}}},
      {"R152a", 58, 2e-3, 249.13, 0, 5e-3, 300, 3e-3,
       {{1, 298.15, 7, 0, 899.5, 1e-2}},
       {{300, 101.325}, {250, 2000}, {420, 6000}},
       280},
      {"Ethane", 48, 2e-4, 184.57, 0, 3e-3, 250, 2e-3,
       {{1, 184.57, 7, 0, 544.0, 3e-3}, {1, 300, 2, 101.325, 1.2306, 2e-3}},
       {{300, 101.325}, {200, 5000}, {400, 30000}},
       250},
      {"Neon", 55, 3e-3, 27.104, 0, 5e-3, 35, 5e-3,
       {{1, 27.104, 7, 0, 1206, 1e-2}, {1, 300, 2, 101.325, 0.8194, 1e-3}},
       {{300, 101.325}, {30, 2000}, {100, 10000}},
       35},
      // Xenon's vapour-pressure ancillary reads 1.1 % high at the normal
      // boiling point (the equation itself meets it within 0.2 %).
      {"Xenon", 75, 3e-3, 165.05, 0, 1.5e-2, 250, 5e-3,
       {{1, 165.05, 7, 0, 2942, 5e-3}, {1, 300, 2, 101.325, 5.362, 2e-3}},
       {{300, 101.325}, {200, 5000}, {400, 30000}},
       250},
      {"Krypton", 87, 3e-3, 119.73, 0, 5e-3, 180, 5e-3,
       {{1, 119.73, 7, 0, 2415, 5e-3}, {1, 300, 2, 101.325, 3.4115, 2e-3}},
       {{300, 101.325}, {150, 5000}, {300, 30000}},
       180},
      {"Benzene", 125, 3e-3, 353.22, 0, 5e-3, 450, 5e-3,
       {{1, 298.15, 2, 101.325, 873.6, 3e-3}},
       {{400, 101.325}, {350, 5000}, {600, 10000}},
       450},
      {"Toluene", 91, 3e-3, 383.75, 0, 1e-2, 450, 5e-3,
       {{1, 298.15, 2, 101.325, 862.2, 3e-3}},
       {{450, 101.325}, {350, 5000}, {650, 10000}},
       450},
      // R227ea's twelve-term equation is a coarse one: 1.2 % below its
      // critical pressure at (Tc, rhoc) and about as far from measured
      // liquid densities.
      {"R227ea", 93, 1.5e-2, 256.81, 0, 1e-2, 300, 1e-2,
       {{1, 298.15, 7, 0, 1388, 1.5e-2}},
       {{300, 101.325}, {250, 2000}, {400, 5000}},
       300},
      {"Isopentane", 60, 3e-3, 300.98, 0, 5e-3, 400, 5e-3,
       {{1, 298.15, 2, 101.325, 614.6, 5e-3}},
       {{350, 101.325}, {300, 5000}, {500, 8000}},
       400},
      {"Fluorine", 90, 3e-3, 85.037, 0, 5e-3, 120, 5e-3,
       {{1, 85.037, 7, 0, 1505, 1e-2}, {1, 300, 2, 101.325, 1.5449, 2e-3}},
       {{200, 101.325}, {80, 2000}, {250, 15000}},
       120},
      {"Ethylene", 34, 2e-3, 169.38, 0, 3e-3, 250, 3e-3,
       {{1, 169.38, 7, 0, 567.9, 3e-3}, {1, 300, 2, 101.325, 1.1456, 2e-3}},
       {{300, 101.325}, {200, 5000}, {400, 30000}},
       250},
  };
  return cases;
}

class Group1Fluids : public Group1Test {
 protected:
  void SetUp() override {
    Group1Test::SetUp();
  }
};

TEST_F(Group1Fluids, CriticalPointOfEachEquation) {
  for (const FluidCase& c : Cases()) {
    auto f = Make(c.substance);
    ASSERT_TRUE(f) << c.name;
    GenEOSState s;
    f->StateAt(f->TCC, 1.0 / f->VCC, s);
    EXPECT_NEAR(s.P / f->PCC, 1.0, c.critTol) << c.name << " P(Tc, rhoc) = " << s.P;
  }
}

TEST_F(Group1Fluids, NormalBoilingPointOfTheAncillaries) {
  for (const FluidCase& c : Cases()) {
    if (c.Tbub <= 0) continue;
    auto f = Make(c.substance);
    ASSERT_TRUE(f) << c.name;
    EXPECT_NEAR(f->PSat(c.Tbub, 0) / 101.325, 1.0, c.nbpTol) << c.name;
    if (c.Tdew > 0) {
      EXPECT_NEAR(f->PSat(c.Tdew, 1) / 101.325, 1.0, c.nbpTol) << c.name << " dew";
      // A blend boils over a range: its bubble pressure lies above its dew pressure.
      const double T = 0.5 * (c.Tbub + c.Tdew);
      EXPECT_GT(f->PBub(T), f->PDew(T)) << c.name;
      EXPECT_DOUBLE_EQ(f->PSat(T, 0), f->PBub(T));
      EXPECT_DOUBLE_EQ(f->PSat(T, 1), f->PDew(T));
    }
  }
}

TEST_F(Group1Fluids, AncillaryAgreesWithTheEquationsOwnSaturation) {
  for (const FluidCase& c : Cases()) {
    if (c.Tsat <= 0) continue;
    auto f = Make(c.substance);
    ASSERT_TRUE(f) << c.name;
    const double Peos = EquationSaturationPressure(*f, c.Tsat);
    EXPECT_NEAR(f->PSat(c.Tsat, 0) / Peos, 1.0, c.satTol) << c.name << " at " << c.Tsat;
  }
}

TEST_F(Group1Fluids, PublishedStates) {
  for (const FluidCase& c : Cases()) {
    auto f = Make(c.substance);
    ASSERT_TRUE(f) << c.name;
    for (auto [T, P] : c.psat) EXPECT_NEAR(f->PSat(T, 0) / P, 1.0, 2e-3) << c.name << " " << T;
    for (const Published& r : c.refs) {
      GenEOSState s;
      ASSERT_TRUE(SolvePair(*f, r.c1, r.v1, r.c2, r.v2, s)) << c.name << " " << r.v1;
      EXPECT_NEAR(1.0 / s.v / r.rho, 1.0, r.tol) << c.name << " at " << r.v1 << ", " << r.v2;
    }
  }
}

TEST_F(Group1Fluids, RoundTripThroughEveryPair) {
  for (const FluidCase& c : Cases()) {
    auto f = Make(c.substance);
    ASSERT_TRUE(f) << c.name;
    std::vector<GenEOSState> states;
    for (auto [T, P] : c.singleStates) {
      GenEOSState s;
      ASSERT_TRUE(SolvePair(*f, 1, T, 2, P, s)) << c.name << " " << T << " K " << P << " kPa";
      states.push_back(s);
    }
    if (c.Ttwo > 0) {
      GenEOSState s;
      ASSERT_TRUE(SolvePair(*f, 1, c.Ttwo, 7, 0.4, s)) << c.name;
      states.push_back(s);
    }
    // (s, x) names a second state for helium below 3.6 K.
    for (const GenEOSState& s : states)
      testing_support::ExpectEveryPairRoundTrips(*f, s, c.name, true);
  }
}

// A blend's two-phase state given by any pair is the state that T and x
// give: solved from (T, x) at cold, mild, warm and near-critical
// temperatures, each pair's answer taken back through its own T and x
// carries both given values.
TEST_F(Group1Fluids, BlendTwoPhaseStatesAgreeWithTheirTemperatureAndQuality) {
  const int pairs[][2] = {{2, 3}, {2, 4}, {2, 5}, {2, 6}, {3, 5}, {4, 5}, {3, 6}, {4, 6},
                          {5, 6}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 7}, {3, 7}, {4, 7},
                          {5, 7}, {6, 7}};
  for (int id : {142, 143, 144, 145}) {
    auto f = Make(id);
    ASSERT_TRUE(f) << id;
    for (double T : {243.15, 273.15, 303.15, f->TCC - 1}) {
      for (double x : {0.1, 0.5, 0.9}) {
        GenEOSState s;
        ASSERT_TRUE(SolvePair(*f, 1, T, 7, x, s)) << id << " " << T << " " << x;
        for (const auto& p : pairs) {
          GenEOSState r, back;
          const double a = testing_support::StateValue(s, p[0]);
          const double b = testing_support::StateValue(s, p[1]);
          ASSERT_TRUE(SolvePair(*f, p[0], a, p[1], b, r, true))
              << id << " pair " << p[0] << "," << p[1] << " at " << T << " K, x " << x;
          ASSERT_TRUE(SolvePair(*f, 1, r.T, 7, r.x, back, true));
          for (int k = 0; k < 2; ++k) {
            const double want = testing_support::StateValue(s, p[k]);
            EXPECT_NEAR(testing_support::StateValue(back, p[k]) / want, 1.0, 1e-6)
                << id << " pair " << p[0] << "," << p[1] << " at " << T << " K, x " << x
                << ": value " << p[k] << " comes back from T " << r.T << ", x " << r.x;
          }
        }
      }
    }
  }
}

TEST_F(Group1Fluids, SupercriticalStatesOfTheReferenceImplementations) {
  // (T, P) -> molar density at about 1.1 Tc as the reference implementations
  // of the published equations give it; a wrong coefficient of any term
  // shows here.
  struct Anchor {
    int substance;
    double T, P, rhoMolar;  // K, kPa, mol/dm^3
  };
  const Anchor anchors[] = {
      {28, 138.8112, 5255.537623499567, 10.065511318122558},
      {59, 165.7557, 7442.485613080789, 12.06668669270051},
      {31, 170.0391, 7781.961270045931, 12.267},
      {74, 145.89432, 5540.161790110859, 9.40293},
      {142, 378.9434, 8014.421638869781, 5.6916},
      {143, 395.2795, 7344.198397489059, 4.734000041761598},
      {144, 379.797, 6226.559494469155, 4.446},
      {145, 378.1415, 6205.991073617177, 4.467626685225048},
      {50, 445.94, 18635.643933141706, 11.890599438881152},
      {51, 209.6204, 7085.356490582594, 9.1252152},
      {29, 334.54102, 12034.846936049871, 9.56241567},
      {47, 411.598, 6858.7508080531115, 4.480947153900002},
      {37, 386.3805, 9738.718547689621, 7.33507614},
      {48, 335.8542, 7713.79349633431, 6.1711980165},
      {125, 618.222, 8048.971085007315, 3.5118},
      {91, 650.925, 6835.695766761496, 2.8521},
      {90, 158.8554, 8258.32998791896, 14.0427},
      {55, 48.94098, 4015.530894866329, 21.4938},
  };
  for (const Anchor& a : anchors) {
    auto f = Make(a.substance);
    GenEOSState s;
    ASSERT_TRUE(SolvePair(*f, 1, a.T, 2, a.P, s)) << a.substance;
    EXPECT_NEAR(1 / s.v / f->MW / a.rhoMolar, 1, 2e-4) << a.substance;
  }
}

TEST_F(Group1Fluids, CaloricPropertiesAgainstPublishedValues) {
  // Gas at 300 K and 1 atm: cp (kJ/(kg K)) and sound speed (m/s); these test
  // the ideal parts, which the volumetric checks above do not reach.
  struct Gas {
    int substance;
    double cp, w, tol;
  };
  const Gas gases[] = {{28, 1.0413, 353.1, 2e-3}, {59, 0.5215, 322.6, 2e-3},
                       {74, 1.0064, 347.4, 2e-3}, {29, 0.8530, 269.3, 3e-3},
                       {51, 2.2367, 450.2, 3e-3}, {33, 5.193, 1019.4, 2e-3},
                       {47, 0.8535, 162.0, 1e-2}};
  for (const Gas& g : gases) {
    auto f = Make(g.substance);
    f->NIndVar = 2;
    f->VarType = {1, 2, 0};
    ClearError();
    EXPECT_NEAR(f->SpecHeat(PropInfoItems{300, 101.325, 0}) / g.cp, 1, g.tol) << g.substance;
    EXPECT_NEAR(f->SoundSpeed(PropInfoItems{300, 101.325, 0}) / g.w, 1, g.tol) << g.substance;
    EXPECT_EQ(ErrorState, 0);
  }
  // Enthalpies of vaporization (kJ/kg).
  struct Latent {
    int substance;
    double T, hfg;
  };
  const Latent latent[] = {{28, 77.355, 199.2}, {50, 239.82, 1369.5}, {29, 273.15, 230.9},
                           {47, 273.15, 198.6}, {51, 111.667, 510.8}};
  for (const Latent& l : latent) {
    auto f = Make(l.substance);
    GenEOSState liq, vap;
    ASSERT_TRUE(SolvePair(*f, 1, l.T, 7, 0, liq));
    ASSERT_TRUE(SolvePair(*f, 1, l.T, 7, 1, vap));
    EXPECT_NEAR((vap.h - liq.h) / l.hfg, 1, 5e-3) << l.substance;
  }
}

// ---------------------------------------------------------------------------
// Transport properties

// Viscosity (Pa s) or conductivity (W/(m K)) of a state given by two inputs.
double Transport(GenEOS& f, bool viscosity, int c1, double v1, int c2, double v2) {
  ClearError();
  InvalidateGenEOSCache();
  f.NIndVar = 2;
  f.VarType = {c1, c2, 0};
  const PropInfoItems p{v1, v2, 0};
  return viscosity ? f.Viscosity(p) : f.Conductivity(p);
}

TEST_F(Group1Fluids, TransportAgainstPublishedValues) {
  struct Case {
    int substance;
    int c1;
    double v1;
    int c2;
    double v2;
    double mu, k;  // Pa s, W/(m K); 0: not checked
    double tol;
  };
  const Case cases[] = {
      {28, 1, 300, 2, 101.325, 17.89e-6, 25.97e-3, 1e-2},    // nitrogen gas
      {28, 1, 77.355, 7, 0, 160.9e-6, 145.3e-3, 3e-2},       // liquid nitrogen
      {59, 1, 300, 2, 101.325, 22.67e-6, 17.75e-3, 1.5e-2},  // argon
      {31, 1, 300, 2, 101.325, 20.65e-6, 26.4e-3, 2e-2},     // oxygen
      {74, 1, 300, 2, 101.325, 18.54e-6, 26.35e-3, 2e-2},    // air
      {29, 1, 300, 2, 101.325, 15.02e-6, 16.77e-3, 2e-2},    // carbon dioxide
      {50, 1, 300, 2, 101.325, 10.2e-6, 24.7e-3, 3e-2},      // ammonia gas
      {33, 1, 300, 2, 100, 19.93e-6, 0.156, 1e-2},           // helium gas
      {51, 1, 300, 2, 101.325, 11.2e-6, 34.3e-3, 2e-2},      // methane gas
      {90, 1, 300, 2, 1, 2.3896e-5, 0, 5e-3},                // fluorine, dilute
  };
  for (const Case& c : cases) {
    auto f = Make(c.substance);
    ASSERT_TRUE(f) << c.substance;
    if (c.mu > 0) {
      const double mu = Transport(*f, true, c.c1, c.v1, c.c2, c.v2);
      EXPECT_EQ(ErrorState, 0) << c.substance;
      EXPECT_NEAR(mu / c.mu, 1.0, c.tol) << "viscosity of " << c.substance << " at " << c.v1;
    }
    if (c.k > 0) {
      const double k = Transport(*f, false, c.c1, c.v1, c.c2, c.v2);
      EXPECT_EQ(ErrorState, 0) << c.substance;
      EXPECT_NEAR(k / c.k, 1.0, c.tol) << "conductivity of " << c.substance << " at " << c.v1;
    }
  }
}

TEST_F(Group1Fluids, TransportOnAMolarBasisIsTheSame) {
  // The models work in mass density whatever the basis of the inputs.
  for (int id : {28, 29, 50, 33, 142, 47, 90, 125}) {
    auto f = Make(id);
    const double T = 1.3 * f->TCC, P = 0.5 * f->PCC;
    const double mu = Transport(*f, true, 1, T, 2, P), k = Transport(*f, false, 1, T, 2, P);
    UnitInfo().Specific = SpecificType::Molar;
    EXPECT_NEAR(Transport(*f, true, 1, T, 2, P), mu, 1e-9 * std::fabs(mu)) << id;
    EXPECT_NEAR(Transport(*f, false, 1, T, 2, P), k, 1e-9 * std::fabs(k)) << id;
    UnitInfo().Specific = SpecificType::Mass;
  }
}

TEST_F(Group1Fluids, TwoPhaseTransportIsRefusedSaturatedStatesAnswer) {
  for (int id : {28, 50, 33, 29, 142, 47, 125}) {
    auto f = Make(id);
    ASSERT_TRUE(f);
    const double T = 0.8 * f->TCC;
    EXPECT_EQ(Transport(*f, true, 1, T, 7, 0.5), -999) << id;
    EXPECT_EQ(ErrorState, kMsgTwoPhaseUndetermined) << id;
    const double mu = Transport(*f, true, 1, T, 7, 0);
    EXPECT_EQ(ErrorState, 0) << id;
    EXPECT_GT(mu, 0) << id;
  }
}

TEST_F(Group1Fluids, NitrogenConductivityRisesNearTheCriticalPoint) {
  Nitrogen n;
  // Far from the critical point there is no enhancement ...
  EXPECT_NEAR(n.ConductivityAt(300, 1.1382), 25.97, 0.3);
  // ... and close to it the enhancement is a large, finite part.
  const double near = n.ConductivityAt(127, 1 / n.VCC);
  const double farT = n.ConductivityAt(200, 1 / n.VCC);
  EXPECT_TRUE(std::isfinite(near));
  EXPECT_GT(near, farT);
}

TEST_F(Group1Fluids, FluidSpecificRefusals) {
  auto r134a = Make(47);
  // A cold compressed liquid lies outside the viscosity correlation.
  EXPECT_EQ(Transport(*r134a, true, 1, 180, 2, 60000), -999);
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_NE(StoredMessageText.find("2.97"), std::string::npos);

  auto f2 = Make(90);
  EXPECT_EQ(Transport(*f2, true, 1, 80, 2, 1000), -999);  // liquid
  EXPECT_EQ(ErrorState, kMsgPropertyNotAvailable);
  EXPECT_EQ(Transport(*f2, false, 1, 100, 7, 1), -999);  // saturated vapour
  EXPECT_EQ(ErrorState, kMsgDataNotForConditions);

  auto r227 = Make(93);
  Transport(*r227, true, 1, 300, 2, 100);
  EXPECT_NE(ErrorState, 0);

  const PropInfoItems none{0, 0, 0};
  auto he = Make(33);
  ClearError();
  EXPECT_EQ(he->Ttriple(none), -999);
  EXPECT_EQ(ErrorState, kMsgPropertiesNotAvailable);
  auto air = Make(74);
  ClearError();
  EXPECT_EQ(air->Ttriple(none), -999);
  EXPECT_EQ(ErrorState, kMsgPropertiesNotAvailable);
  ClearError();
  EXPECT_NEAR(air->Tcrit(none), 132.5306, 1e-9);
  ClearError();
  air->NIndVar = 1;
  air->VarType = {2, 0, 0};
  EXPECT_EQ(air->T_sat(PropInfoItems{101.325, 0, 0}), -999);
  EXPECT_EQ(ErrorState, kMsgNotApplicable);
}

TEST_F(Group1Fluids, BlendsWarnOfTheirMixtureCriticalValues) {
  auto f = Make(144);
  const PropInfoItems none{0, 0, 0};
  ClearError();
  warnings_.items.clear();
  EXPECT_DOUBLE_EQ(f->Tcrit(none), 345.27);
  ASSERT_EQ(warnings_.items.size(), 1u);
  EXPECT_NE(warnings_.items[0].find("R404A"), std::string::npos);
  EXPECT_NE(warnings_.items[0].find("temperature"), std::string::npos);
  EXPECT_EQ(f->Ttriple(none), -999);
  EXPECT_EQ(ErrorState, kMsgPropertiesNotAvailable);
  // Above the critical temperature both lines answer the critical pressure.
  EXPECT_DOUBLE_EQ(f->PBub(f->TCC), f->PCC);
  EXPECT_DOUBLE_EQ(f->PDew(f->TCC + 5), f->PCC);
  // At a pressure the saturated liquid is at the bubble and the vapour at the
  // dew temperature; the blend's transport answers on each end.
  GenEOSState liq, vap;
  ASSERT_TRUE(SolvePair(*f, 2, 500, 7, 0, liq));
  ASSERT_TRUE(SolvePair(*f, 2, 500, 7, 1, vap));
  EXPECT_NEAR(f->PBub(liq.T), 500, 1e-3);
  EXPECT_NEAR(f->PDew(vap.T), 500, 1e-3);
  EXPECT_GT(vap.T, liq.T);
  // R507A: the liquid conductivity is of the order of 0.07 W/(m K).
  auto r507 = Make(145);
  const double k = Transport(*r507, false, 1, 298.15, 7, 0);
  EXPECT_GT(k, 0.05);
  EXPECT_LT(k, 0.1);
}

TEST_F(Group1Fluids, IdealPartFromAHeatCapacityPolynomial) {
  // Isopentane's ideal part is integrated from cp0(T), a polynomial in T,
  // with h = s = 0 for the ideal gas at 298.15 K and 1 kPa.
  IsoPentane f;
  HelmholtzDerivs d;
  f.Helmholtz(f.TCC / 300, 1e-9, d);
  const double tau = f.TCC / 300;
  const double cp0 = f.Rs() * (1 - tau * tau * d.a0_tt);
  EXPECT_NEAR(cp0, 0.396504 + 0.00260678 * 300 + 9.3677E-6 * 9e4 - 1.58286E-8 * 2.7e7 +
                       7.6525E-12 * 8.1e9, 1e-9);
  const double rho0 = 1.0 / (f.Rs() * 298.15), tau0 = f.TCC / 298.15;
  f.Helmholtz(tau0, rho0 * f.VCC, d);
  EXPECT_NEAR(f.Rs() * 298.15 * (1 + tau0 * d.a0_t), 0, 1e-9);  // ideal-gas h
  EXPECT_NEAR(f.Rs() * (tau0 * d.a0_t - d.a0), 0, 1e-12);       // ideal-gas s
}

TEST_F(Group1Fluids, XenonAndKryptonPiecesMeetWhereTheirConstantsJoinThem) {
  // Both equations add polynomial blocks only inside density bands. Their
  // constant terms close the bands at the outer bounds, the t = 22 and
  // t = 25.83 blocks share a root at the inner bound, and the two near-
  // critical blocks agree where they hand over; there the Helmholtz energy
  // must not step. Below T_c the liquid-side pieces switch at three densities
  // close to the critical one; each step is of order 1E-3 in alpha, but the
  // three cancel to within 1E-4, so the pieces belong together.
  struct Bounds { int id; double dL, d1, d2, d3, ideal; };
  const Bounds cases[] = {
      {75, 0.3690271065, 1.0131868972, 2.1159010009, 1.0022688917, 1.011086},
      {87, 0.3722733342, 1.0220995683, 2.1345139692, 1.0110855644, 1.00227}};
  for (const Bounds& b : cases) {
    auto f = Make(b.id);
    auto alpha = [&](double tau, double delta) {
      HelmholtzDerivs d;
      f->Helmholtz(tau, delta, d);
      return d.a0 + d.ar;
    };
    auto step = [&](double tau, double delta) {
      return alpha(tau, delta * (1 + 1e-12)) - alpha(tau, delta * (1 - 1e-12));
    };
    for (double tau : {0.9, 0.99, 1.01, 1.3})
      for (double delta : {b.dL, b.d1, b.d2})
        // The joins hold to the printed digits of the coefficients, which the
        // tau^25.83 factor magnifies below T_c.
        EXPECT_NEAR(step(tau, delta), 0, 1e-9 * std::pow(tau, 26))
            << b.id << " tau " << tau << " delta " << delta;
    // At and above T_c the liquid-side switches are off; only the hand-over
    // of the near-critical blocks remains at d3.
    for (double tau : {0.9, 0.99, 1.0}) {
      EXPECT_NEAR(step(tau, 1.0), 0, 1e-10) << b.id << " tau " << tau;
      EXPECT_NEAR(step(tau, b.ideal), 0, 1e-10) << b.id << " tau " << tau;
      EXPECT_NEAR(step(tau, b.d3), 0, 2e-7) << b.id << " tau " << tau;
    }
    const double tau = 1.005;
    const double s1 = step(tau, 1.0), s3 = step(tau, b.d3), si = step(tau, b.ideal);
    for (double s : {s1, s3, si}) EXPECT_GT(std::abs(s), 1e-3) << b.id;
    EXPECT_LT(std::abs(s1 + s3 + si), 1e-4) << b.id;
  }
}

TEST_F(Group1Fluids, OneClassForTwoSubstanceNumbers) {
  EXPECT_EQ(Make(41)->ID, 50);  // R717 is ammonia
  EXPECT_EQ(Make(43)->ID, 29);  // R744 is carbon dioxide
}

TEST_F(Group1Fluids, AncillariesAreDefinedAtAndAboveTheCriticalTemperature) {
  const int ids[] = {28, 59, 31, 74, 142, 143, 144, 145, 50, 51, 33, 29, 47, 57, 37, 58,
                     48, 55, 75, 87, 125, 91, 93, 60, 90, 34};
  for (int id : ids) {
    auto f = Make(id);
    for (double T : {f->TCC, 1.2 * f->TCC}) {
      const double P = f->PSat(T, 0), rl = f->rho_f(T), rv = f->rho_g(T);
      EXPECT_TRUE(std::isfinite(P) && P > 0) << id << " " << T;
      EXPECT_TRUE(std::isfinite(rl) && rl > 0) << id << " " << T;
      EXPECT_TRUE(std::isfinite(rv) && rv > 0) << id << " " << T;
      EXPECT_LE(P, 1.0001 * f->PCC) << id;
    }
  }
}

TEST_F(Group1Fluids, FusionEnthalpyAndSurfaceTensionRange) {
  const PropInfoItems none{0, 0, 0};
  auto bz = Make(125);
  ClearError();
  // 9.866 kJ/mol for benzene, reported per kg.
  EXPECT_NEAR(bz->enthalpyoffusion(none), 9866 / 78.1118, 1e-9);
  auto xe = Make(75);
  xe->NIndVar = 1;
  xe->VarType = {1, 0, 0};
  warnings_.items.clear();
  ClearError();
  const double sigma = xe->SurfaceTension(PropInfoItems{200, 0, 0});
  EXPECT_GT(sigma, 0.005);
  EXPECT_TRUE(warnings_.items.empty());  // 200 K lies inside xenon's range
}

// ---------------------------------------------------------------------------
// Property calls in equations, solved by the engine

class Group1Equations : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    saved_ = UnitInfo();
    testing_support::SetTestUnits(false);
    if (SubstanceCount() < 1) BuildSubstanceTable({});
  }
  void TearDown() override {
    UnitInfo() = saved_;
    EquationTextTest::TearDown();
  }
  UnitInfoRec saved_;
};

TEST_F(Group1Equations, PropertyCallsSolveThroughTheEngine) {
  ASSERT_EQ(Solve("rho=Density(CarbonDioxide,T=300,P=5000)\n"
                  "P_0=P_sat(R134a,T=273.15)\n"
                  "T_b=T_sat(Ammonia,P=101.325)\n"
                  "mu=Viscosity(Nitrogen,T=300,P=101.325)\n"
                  "h_2=Enthalpy(Methane,T=250,P=5000)\n"
                  "T_2=Temperature(Methane,P=5000,h=h_2)\n"
                  "T_3=Temperature(Nitrogen,P=1000,v=1/12)\n"
                  "P_b=Pressure(R410A,T=250,x=0)\n"
                  "P_d=Pressure(R410A,T=250,x=1)"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("rho"), 128.40, 0.1);
  EXPECT_NEAR(Value("P_0"), 292.8, 0.5);
  EXPECT_NEAR(Value("T_b"), 239.82, 0.1);
  EXPECT_NEAR(Value("mu"), 17.89e-6, 0.2e-6);
  EXPECT_NEAR(Value("T_2"), 250, 1e-6);
  Nitrogen n;
  GenEOSState st;
  n.StateAt(Value("T_3"), 12, st);
  EXPECT_NEAR(st.P, 1000, 1e-4);
  EXPECT_GT(Value("P_b"), Value("P_d"));
}

}  // namespace
}  // namespace zor
