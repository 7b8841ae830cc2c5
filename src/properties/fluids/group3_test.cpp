// The third group of Helmholtz library fluids against published values: the
// critical point of each equation, the normal boiling point of its
// vapour-pressure ancillary and of the equation, states computed from the
// published reference equations (tools/group3_check_values.py), round trips
// through every pair of independent properties, transport values and the
// fluid-specific refusals.
#include "properties/fluids/group3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

class Group3Test : public testing_support::PropertyTest {
 protected:
  void SetUp() override {
    SetUpProperties(100, false);
  }
};

std::unique_ptr<GenEOS> Make(int substance) {
  ClearError();
  std::unique_ptr<GenEOS> f = testing_support::MakeGenEOS(substance);
  EXPECT_EQ(ErrorState, 0) << substance;
  return f;
}

using testing_support::SolvePair;

// A state of a published reference equation: T (K), rho (kg/m^3), p (kPa),
// cp (kJ/(kg K)), w (m/s).
struct RefState {
  double T, rho, p, cp, w;
};
enum Source { kSame, kOther };  // the class's own equation, or another one
struct RefRow {
  int substance;
  double Tnbp;  // K, equal Gibbs energies of the reference equation at 101.325 kPa
  RefState states[3];  // compressed liquid, gas, dense supercritical
  Source source;
};

// tools/group3_check_values.py /path/to/fluid-coefficients
const RefRow kRefs[] = {
    {52, 231.03621, {{258.923, 561.26519, 10000, 2.3198819, 1082.6683}, {406.879, 22.04781, 1530.7549, 2.2918321, 267.57857}, {480.857, 330.71715, 23757.111, 3.2497725, 460.52201}}, kOther},  // n-Propane
    {54, 272.65986, {{297.587, 588.42, 10000, 2.3749183, 1004.3479}, {467.638, 22.8, 1381.8329, 2.5488251, 244.77799}, {552.663, 342, 21889.877, 3.3813778, 418.22197}}, kOther},  // n-Butane
    {53, 261.40098, {{285.467, 581.64531, 10000, 2.2873676, 996.0839}, {448.591, 22.55, 1310.2968, 2.4666508, 239.86763}, {530.153, 338.25, 20605.339, 3.3102392, 407.73928}}, kOther},  // IsoButane
    {105, 373.40074, {{363.09, 720.19702, 10000, 2.0398425, 711.90271}, {570.57, 30.440439, 807.8641, 2.2424723, 157.93503}, {674.31, 456.60658, 15201.148, 2.6356274, 325.17073}}, kSame},  // MM
    {106, 448.50392, {{410.544, 843.20175, 10000, 1.7245389, 676.56907}, {645.14, 30.703359, 507.72237, 1.9622801, 124.16461}, {762.439, 460.55039, 9202.7654, 2.2866724, 230.82618}}, kSame},  // D4
    {149, 484.05029, {{433.464, 838.05215, 10000, 1.7140758, 579.62469}, {681.158, 29.257076, 412.31338, 2.0251953, 114.94103}, {805.005, 438.85614, 7926.7093, 2.352391, 210.01382}}, kSame},  // D5
    {127, 425.67697, {{394.863, 743.20114, 10000, 1.9971084, 658.93464}, {620.499, 25.673991, 508.18928, 2.2069636, 135.62258}, {733.317, 385.10986, 8991.5386, 2.5770565, 230.51657}}, kSame},  // MDM
    {148, 532.72336, {{457.24, 773.28142, 10000, 1.8733089, 596.10874}, {718.52, 28.565765, 334.86143, 2.2281372, 103.58784}, {849.16, 428.48648, 7201.3378, 2.5359146, 210.00273}}, kSame},  // MD4M
    {131, 417.52097, {{441.181, 762.50665, 10000, 2.2324249, 899.93763}, {693.285, 28.499994, 1383.4117, 2.512987, 213.33597}, {819.337, 427.49991, 22919.998, 3.0559879, 367.05651}}, kSame},  // o-Xylene
    {133, 411.47042, {{431.318, 750.02633, 10000, 2.1540079, 891.52212}, {677.785, 28.600002, 1351.3812, 2.4603341, 210.38423}, {801.018, 429.00003, 22814.29, 3.0170674, 372.42521}}, kSame},  // p-Xylene
    {132, 409.31417, {{431.984, 754.39077, 10000, 2.1947747, 889.33146}, {678.832, 29.099996, 1385.8528, 2.485872, 211.60636}, {802.256, 436.49995, 23163.143, 3.0258143, 369.9302}}, kSame},  // EthylBenzene
    {134, 412.21395, {{431.823, 752.2043, 10000, 2.1588145, 899.65505}, {678.579, 28.292972, 1343.7005, 2.4328281, 211.18024}, {801.957, 424.39459, 23001.943, 2.9776713, 382.43929}}, kSame},  // m-Xylene
    {129, 243.66487, {{257.495, 1256.0063, 10000, 1.1998566, 702.48288}, {404.635, 47.555344, 1263.9632, 1.1414586, 163.25777}, {478.205, 713.33016, 20329.659, 1.5388391, 280.47717}}, kSame},  // R1234yf
    {109, 254.17747, {{267.759, 1284.733, 10000, 1.2755989, 735.80296}, {420.764, 48.923843, 1353.3675, 1.1251986, 166.78497}, {497.267, 733.85765, 22980.656, 1.5340382, 305.10186}}, kOther},  // R1234ze(E)
    {130, 249.57056, {{264.545, 1225.4871, 10000, 1.3402183, 709.68425}, {415.713, 46.5, 1431.6958, 1.2036142, 176.11262}, {491.297, 697.5, 22413.749, 1.6077964, 296.48653}}, kSame},  // R143m
    {136, 235.59669, {{262.675, 791.83089, 10000, 2.012644, 1008.7665}, {412.775, 30.181366, 1929.7463, 1.7455219, 260.5922}, {487.825, 452.72049, 27090.281, 2.6420016, 406.64765}}, kSame},  // R161
    {126, 248.36780, {{280.265, 703.83862, 10000, 2.2893698, 1049.8148}, {440.416, 27.364653, 1955.7647, 2.0043592, 273.05635}, {520.491, 410.4698, 30008.176, 2.9138343, 465.62407}}, kSame},  // DimethylEther
    {135, 363.25608, {{389.9, 952.18745, 10000, 1.998924, 906.06574}, {612.7, 36.03116, 1836.6993, 1.9529433, 222.47497}, {724.1, 540.4674, 32355.288, 2.508333, 401.36254}}, kSame},  // DimethylCarbonate
};

// Each fluid's own critical point and normal boiling point.
struct FluidCase {
  const char* name;
  int substance;
  double critTol;  // relative tolerance of P(Tc, rhoc) against Pc
  double nbpTol;   // relative tolerance of the ancillary at the normal boiling point
};
const FluidCase kFluids[] = {
    {"Propane", 52, 3e-3, 5e-3},  {"n-Butane", 54, 3e-3, 5e-3},
    {"Isobutane", 53, 3e-3, 5e-3}, {"MM", 105, 1e-3, 5e-3},
    {"D4", 106, 1e-3, 5e-3},
    {"D5", 149, 1e-3, 5e-3},      {"MDM", 127, 1e-3, 5e-3},
    {"MD4M", 148, 1e-3, 5e-3},    {"o-Xylene", 131, 1e-3, 5e-3},
    {"p-Xylene", 133, 1e-3, 5e-3}, {"Ethylbenzene", 132, 1e-3, 5e-3},
    {"m-Xylene", 134, 1e-3, 5e-3}, {"R125", 73, 3e-3, 5e-3},
    // R1234ze is checked against a later equation of the fluid.
    {"R1234yf", 129, 1e-3, 5e-3}, {"R1234ze", 109, 3e-3, 1.5e-2},
    // The published equations of R143m and dimethyl ether meet their
    // critical pressures within 0.3 % and 0.6 % at (Tc, rhoc).
    {"R143m", 130, 3e-3, 5e-3},   {"R161", 136, 1e-3, 5e-3},
    {"Dimethylether", 126, 6e-3, 1e-2}, {"dimethylcarbonate", 135, 1e-3, 1e-2},
};

// R125 against the equation of Lemmon and Jacobsen (2005): T (K), P (kPa),
// rho (kg/m^3) and the relative tolerance (wider near the critical point).
struct R125State {
  double T, P, rho, tol;
};
const R125State kR125States[] = {{300, 101.325, 4.9492879, 3e-3},
                                 {273.15, 2000, 1329.8488, 3e-3},
                                 {250, 1000, 1422.6023, 3e-3},
                                 {400, 5000, 254.71475, 1e-2}};

double NbpOf(int substance) {
  if (substance == 73) return 225.06;  // R125, Lemmon and Jacobsen (2005)
  for (const RefRow& r : kRefs)
    if (r.substance == substance) return r.Tnbp;
  return 0;
}

TEST_F(Group3Test, CriticalPointOfEachEquation) {
  for (const FluidCase& c : kFluids) {
    auto f = Make(c.substance);
    ASSERT_TRUE(f) << c.name;
    GenEOSState s;
    f->StateAt(f->TCC, 1.0 / f->VCC, s);
    EXPECT_NEAR(s.P / f->PCC, 1.0, c.critTol) << c.name << " P(Tc, rhoc) = " << s.P;
  }
}

TEST_F(Group3Test, NormalBoilingPointOfAncillaryAndEquation) {
  for (const FluidCase& c : kFluids) {
    auto f = Make(c.substance);
    ASSERT_TRUE(f) << c.name;
    const double Tb = NbpOf(c.substance);
    EXPECT_NEAR(f->PSat(Tb, 0) / 101.325, 1.0, c.nbpTol) << c.name;
    // Saturated liquid at one atmosphere, through the engine.
    GenEOSState s;
    ASSERT_TRUE(SolvePair(*f, 2, 101.325, 7, 0, s)) << c.name;
    // Near one atmosphere dP/dT is about 4 % per kelvin.
    EXPECT_NEAR(s.T, Tb, std::max(0.5, 50 * c.nbpTol)) << c.name;
  }
}

TEST_F(Group3Test, StatesOfThePublishedEquations) {
  for (const RefRow& r : kRefs) {
    auto f = Make(r.substance);
    ASSERT_TRUE(f) << r.substance;
    // Same equation: rounding of the stored constants only; another
    // equation of the fluid: within the uncertainty of either.
    const double rhoTol = r.source == kSame ? 2e-5 : 1.5e-2;
    // MDM's ideal part is a heat-capacity polynomial of its own, not the
    // published equation's.
    const double cpTol = r.source == kSame ? (r.substance == 127 ? 1e-2 : 1e-4) : 4e-2;
    for (const RefState& st : r.states) {
      GenEOSState s;
      ASSERT_TRUE(SolvePair(*f, 1, st.T, 2, st.p, s)) << r.substance << " T " << st.T;
      EXPECT_NEAR(1 / s.v / st.rho, 1, rhoTol) << r.substance << " at " << st.T << " K, "
                                              << st.p << " kPa";
      f->NIndVar = 2;
      f->VarType = {1, 2, 0};
      ClearError();
      const PropInfoItems in{st.T, st.p, 0};
      EXPECT_NEAR(f->SpecHeat(in) / st.cp, 1, cpTol) << r.substance << " cp at " << st.T;
      EXPECT_NEAR(f->SoundSpeed(in) / st.w, 1, cpTol) << r.substance << " w at " << st.T;
    }
  }
}

TEST_F(Group3Test, R125AgainstTheLaterReferenceEquation) {
  auto f = Make(73);
  for (const R125State& st : kR125States) {
    GenEOSState s;
    ASSERT_TRUE(SolvePair(*f, 1, st.T, 2, st.P, s)) << st.T;
    EXPECT_NEAR(1 / s.v / st.rho, 1, st.tol) << st.T << " K, " << st.P << " kPa";
  }
}

TEST_F(Group3Test, RoundTripThroughEveryPair) {
  for (const FluidCase& c : kFluids) {
    auto f = Make(c.substance);
    ASSERT_TRUE(f) << c.name;
    std::vector<GenEOSState> states;
    // States above PCorrMax are answered for (T, P) with a warning, but the
    // pair solvers search pressures up to PCorrMax only: stay inside.
    const double Tc = f->TCC, Pc = f->PCC, Pmax = 0.9 * f->PCorrMax;
    const std::pair<double, double> tp[] = {{0.95 * Tc, 0.1 * Pc},
                                            {0.7 * Tc, std::min(2 * Pc, Pmax)},
                                            {1.2 * Tc, std::min(1.5 * Pc, Pmax)}};
    for (auto [T, P] : tp) {
      GenEOSState s;
      ASSERT_TRUE(SolvePair(*f, 1, T, 2, P, s)) << c.name << " " << T << " K " << P << " kPa";
      states.push_back(s);
    }
    GenEOSState two;
    ASSERT_TRUE(SolvePair(*f, 1, 0.8 * Tc, 7, 0.4, two)) << c.name;
    states.push_back(two);
    // (h, x) names a second, cold state for MM and MD4M, whose ancillaries
    // turn over below their range.
    for (const GenEOSState& s : states)
      testing_support::ExpectEveryPairRoundTrips(*f, s, c.name, false);
  }
}


// ---------------------------------------------------------------------------
// Transport

// Viscosity (Pa s) or conductivity (W/(m K)) of a state given by two inputs.
double Transport(GenEOS& f, bool viscosity, int c1, double v1, int c2, double v2) {
  ClearError();
  InvalidateGenEOSCache();
  return testing_support::CallPair(f, viscosity ? &GenEOS::Viscosity : &GenEOS::Conductivity, c1,
                                   v1, c2, v2);
}

TEST_F(Group3Test, TransportAgainstPublishedValues) {
  struct Case {
    int substance;
    int c1;
    double v1;
    int c2;
    double v2;
    double mu, k;  // Pa s, W/(m K)
    double tol;
  };
  // Lemmon-Huber reference correlations as tabulated by NIST.
  const Case cases[] = {
      {52, 1, 300, 2, 101.325, 8.20e-6, 18.3e-3, 4e-2},     // propane gas
      {52, 1, 258.923, 7, 0, 148e-6, 116e-3, 4e-2},        // saturated liquid propane
      {54, 1, 300, 2, 101.325, 7.47e-6, 16.5e-3, 4e-2},     // n-butane gas
      {53, 1, 300, 2, 101.325, 7.53e-6, 16.9e-3, 4e-2},     // isobutane gas
      {73, 1, 300, 2, 101.325, 13.3e-6, 14.1e-3, 4e-2},     // R125 gas
  };
  for (const Case& c : cases) {
    auto f = Make(c.substance);
    ASSERT_TRUE(f);
    const double mu = Transport(*f, true, c.c1, c.v1, c.c2, c.v2);
    EXPECT_EQ(ErrorState, 0) << c.substance;
    EXPECT_NEAR(mu / c.mu, 1.0, c.tol) << "viscosity of " << c.substance << " at " << c.v1;
    const double k = Transport(*f, false, c.c1, c.v1, c.c2, c.v2);
    EXPECT_EQ(ErrorState, 0) << c.substance;
    EXPECT_NEAR(k / c.k, 1.0, c.tol) << "conductivity of " << c.substance << " at " << c.v1;
  }
  // A two-phase state is refused; the molar basis gives the same value.
  auto p = Make(52);
  EXPECT_EQ(Transport(*p, false, 1, 250, 7, 0.5), -999);
  EXPECT_EQ(ErrorState, kMsgTwoPhaseUndetermined);
  const double k = Transport(*p, false, 1, 400, 2, 5000);
  UnitInfo().Specific = SpecificType::Molar;
  EXPECT_NEAR(Transport(*p, false, 1, 400, 2, 5000), k, 1e-9 * k);
  UnitInfo().Specific = SpecificType::Mass;
}

TEST_F(Group3Test, PropaneConductivityIsFiniteThroughTheCriticalTemperature) {
  Propane f;
  const double rhoc = 1 / f.VCC / f.MW;  // kmol/m^3
  // The enhancement's fitted denominator C2 + |Tr - 1| vanishes at
  // |Tr - 1| = 0.00221696 and is negative inside: the value stays finite,
  // positive and no larger than at 2 |C2|.
  const double cap = f.ConductivityAt(f.TCC * (1 + 2 * 0.00221696), 1.2 * rhoc);
  for (double dTr : {0.0, 1e-4, 0.00221696, -0.00221696, 0.003, 0.004433}) {
    const double k = f.ConductivityAt(f.TCC * (1 + dTr), 1.2 * rhoc);
    EXPECT_TRUE(std::isfinite(k)) << dTr;
    EXPECT_GT(k, 0) << dTr;
    EXPECT_LE(k, cap * (1 + 1e-6) + 1e-3) << dTr;
  }
  // Outside the capped band the fitted curve is unchanged, and below the
  // critical density there is no enhancement.
  auto background = [](double Tr, double rr) {
    const double B1[5] = {-0.0351152, 0.17089, -0.147688, 0.0519283, -0.00618662};
    const double B2[5] = {0.0469195, -0.148616, 0.132457, -0.0485636, 0.00660414};
    double s = -0.00124778 + 0.00816371 * Tr + 0.0199374 * Tr * Tr, rp = 1;
    for (int i = 0; i < 5; ++i) {
      rp *= rr;
      s += (B1[i] + B2[i] * Tr) * rp;
    }
    return s;
  };
  const double lc = 0.000366486 / (-0.00221696 + 0.01) * std::exp(-std::pow(2.64213 * 0.2, 2));
  EXPECT_NEAR(f.ConductivityAt(1.01 * f.TCC, 1.2 * rhoc), background(1.01, 1.2) + lc, 1e-12);
  EXPECT_NEAR(f.ConductivityAt(f.TCC, 0.5 * rhoc), background(1, 0.5), 1e-12);
}

TEST_F(Group3Test, RefusalsAndSingleValues) {
  const PropInfoItems none{0, 0, 0};
  // Propane's vapour pressure at 0 K: division by zero.
  Propane p;
  ClearError();
  EXPECT_EQ(p.PSat(0, 0), -999);
  EXPECT_EQ(ErrorState, kMsgDivZero);
  // R143m has no triple-point data: a message, not -999 as a value.
  auto r143m = Make(130);
  ClearError();
  EXPECT_EQ(r143m->Ttriple(none), -999);
  EXPECT_EQ(ErrorState, kMsgPropertiesNotAvailable);
  // Enthalpies of fusion per kg (kJ/kmol over the molar mass).
  struct Fusion {
    int substance;
    double kJperKmol;
  };
  for (const Fusion& c : {Fusion{105, 11920}, Fusion{127, 18000}, Fusion{131, 13600},
                          Fusion{133, 17100}, Fusion{132, 9200}, Fusion{52, 3530}}) {
    auto f = Make(c.substance);
    ClearError();
    EXPECT_NEAR(f->enthalpyoffusion(none), c.kJperKmol / f->MW, 1e-9) << c.substance;
    EXPECT_EQ(ErrorState, 0);
  }
  for (int id : {134, 148, 73, 135}) {
    auto f = Make(id);
    ClearError();
    EXPECT_EQ(f->enthalpyoffusion(none), -999) << id;
    EXPECT_EQ(ErrorState, kMsgPropertyNotAvailable) << id;
  }
  // Siloxanes without transport data report it, on both sides of the dome.
  for (int id : {149, 127, 148}) {
    auto f = Make(id);
    EXPECT_EQ(Transport(*f, true, 1, 0.8 * f->TCC, 2, 10), -999) << id;
    EXPECT_GT(ErrorState, 0) << id;
    Transport(*f, false, 1, 0.6 * f->TCC, 2, 1000);
    EXPECT_GT(ErrorState, 0) << id;
  }
  // No surface-tension data for D5 and R161.
  for (int id : {149, 136}) {
    auto f = Make(id);
    f->NIndVar = 1;
    f->VarType = {1, 0, 0};
    ClearError();
    f->SurfaceTension(PropInfoItems{300, 0, 0});
    EXPECT_EQ(ErrorState, kMsgPropertyNotAvailable) << id;
  }
  // Two substance numbers, one class.
  EXPECT_EQ(Make(39)->ID, 52);
  EXPECT_EQ(Make(40)->ID, 54);
}

TEST_F(Group3Test, AncillariesAtAndAboveTheCriticalTemperature) {
  for (const FluidCase& c : kFluids) {
    auto f = Make(c.substance);
    for (double T : {f->TCC, 1.2 * f->TCC}) {
      const double P = f->PSat(T, 0), rl = f->rho_f(T), rv = f->rho_g(T);
      EXPECT_TRUE(std::isfinite(P) && P > 0) << c.name << " " << T;
      EXPECT_TRUE(std::isfinite(rl) && rl > 0) << c.name << " " << T;
      EXPECT_TRUE(std::isfinite(rv) && rv > 0) << c.name << " " << T;
      // The propane family, R125, R1234ze and R143m extend their forms
      // unguarded above Tc (only the linear term remains); the others
      // answer the critical pressure there.
      const bool extends = c.substance == 52 || c.substance == 54 || c.substance == 53 ||
                           c.substance == 73 || c.substance == 109 || c.substance == 130;
      if (!extends) {
        EXPECT_LE(P, 1.0001 * f->PCC) << c.name << " " << T;
      }
    }
  }
  Propane p;
  const double th = 1 - 1.1;
  EXPECT_NEAR(p.PSat(1.1 * p.TCC, 0), p.PCC * std::exp(-6.741653 * th / 1.1), 1e-9);
  // A pure fluid's vapour pressure does not depend on the side asked for.
  auto f = Make(131);
  EXPECT_EQ(f->PSat(500, 0), f->PSat(500, 1));
}

// ---------------------------------------------------------------------------
// Property calls in equations, solved by the engine

class Group3Equations : public testing_support::EquationTextTest {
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

TEST_F(Group3Equations, PropertyCallsSolveThroughTheEngine) {
  // An isentropic expansion of propane and the boiling points of the fluids
  // of the group at one atmosphere (references: the published equations).
  ASSERT_EQ(Solve("T_1=400\nP_1=4000\n"
                  "h_1=Enthalpy(R290,T=T_1,P=P_1)\ns_1=Entropy(Propane,T=T_1,P=P_1)\n"
                  "P_2=500\nh_2=Enthalpy(Propane,P=P_2,s=s_1)\nT_2=Temperature(Propane,P=P_2,h=h_2)\n"
                  "T_b1=T_sat(R600,P=101.325)\n"
                  "T_b2=T_sat(Isobutane,P=101.325)\n"
                  "T_b3=T_sat(Dimethylether,P=101.325)\n"
                  "rho_l=Density(MM,T=363.09,P=10000)\n"
                  "mu=Viscosity(R125,T=300,P=101.325)"),
            0)
      << alerts.last_text;
  EXPECT_LT(Value("h_2"), Value("h_1"));
  EXPECT_LT(Value("T_2"), Value("T_1"));
  EXPECT_NEAR(Value("T_b1"), 272.66, 0.3);
  EXPECT_NEAR(Value("T_b2"), 261.40, 0.3);
  EXPECT_NEAR(Value("T_b3"), 248.37, 0.5);
  EXPECT_NEAR(Value("rho_l"), 720.197, 0.01);
  EXPECT_NEAR(Value("mu"), 13.3e-6, 0.5e-6);
}

}  // namespace
}  // namespace zor
