// The Martin-Hou family: R11's correlations against its published values,
// states from every pair of properties, the error paths, user .MHE files, and
// calls solved from equation text.
#include "app/engine.h"
#include "properties/eos/martinhou.h"
#include "properties/eos/martinhou_plots.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <memory>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "properties/framework/factory.h"
#include "properties/install.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

const std::string kData = std::string(ZOR_TESTDATA_DIR) + "/eos/testdata/";

void EnglishUnits() {
  UnitInfo() = UnitInfoRec{};
  UnitInfo().Units = UnitType::Eng;
  UnitInfo().TUnits = TUnitType::KR;  // R
  UnitInfo().PUnits = PUnitType::kP;  // psia
}

struct MartinHouTestAccess;
PropInfoItems In(PropertyObject& o, int c1, double v1, int c2, double v2);
PropInfoItems In1(PropertyObject& o, int c1, double v1);

class MartinHouTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    saved_ = UnitInfo();
    EnglishUnits();
    PropertyConversionOn = true;
    ClearError();
    MessageHelpContext = 0;
    InvalidateFreonResult();
    InstallWarningHost(&warnings_);
    if (SubstanceCount() < 1) BuildSubstanceTable({});
  }
  void TearDown() override {
    UnitInfo() = saved_;
    ClearError();
    InstallWarningHost(nullptr);
  }
  UnitInfoRec saved_;
  CollectingWarningHost warnings_;
};

PropInfoItems In(PropertyObject& o, int c1, double v1, int c2, double v2) {
  o.NIndVar = 2;
  o.VarType = {c1, c2, 0};
  return {v1, v2, 0};
}
PropInfoItems In1(PropertyObject& o, int c1, double v1) {
  o.NIndVar = 1;
  o.VarType = {c1, 0, 0};
  return {v1, 0, 0};
}

struct MartinHouTestAccess {
  // All seven properties of the state of (c1, v1), (c2, v2).
  static std::array<double, 8> StateOf(R11& o, int c1, double v1, int c2, double v2) {
    std::array<double, 8> s{};
    for (int c = 1; c <= 7; ++c) {
      if (c == c1 || c == c2) {
        s[c] = c == c1 ? v1 : v2;
        continue;
      }
      const PropInfoItems p = In(o, c1, v1, c2, v2);
      switch (c) {
        case 1: s[c] = o.Temperature(p); break;
        case 2: s[c] = o.Pressure(p); break;
        case 3: s[c] = o.Enthalpy(p); break;
        case 4: s[c] = o.IntEnergy(p); break;
        case 5: s[c] = o.Entropy(p); break;
        case 6: s[c] = o.Volume(p); break;
        case 7: s[c] = o.Quality(p); break;
      }
    }
    return s;
  }
};

// ---------------------------------------------------------------------------
// Correlations.

TEST_F(MartinHouTest, R11CorrelationsMeetThePublishedValues) {
  R11 o;
  SelectFreonFluid(1, o.PropDataPtr);
  EXPECT_NEAR(FreonVaporPressure(536.67), 15.32, 0.005);
  EXPECT_NEAR(FreonLiquidDensity(536.67), 92.14, 0.005);
  EXPECT_NEAR(FreonVaporPressure(419.67), 0.7432, 0.0005);
  EXPECT_NEAR(FreonPressure(536.67, 2.6275), 15.32, 0.01);
  EXPECT_NEAR(FreonEnthalpy(15.32, 2.6275, 536.67), 101.23, 0.005);
  EXPECT_NEAR(FreonEntropy(536.67, 2.6275), 0.1942, 0.00005);
  EXPECT_NEAR(FreonHfg(536.67, 2.6275, 1 / 92.14, 15.32), 77.32, 0.01);
  // Reference state: the saturated liquid at -40 F has h = s = 0.
  const double P40 = FreonVaporPressure(419.67);
  EXPECT_NEAR(FreonEnthalpy(P40, 43.92, 419.67), 87.19, 0.01);
  EXPECT_NEAR(FreonHfg(419.67, 43.92, 1 / FreonLiquidDensity(419.67), P40), 87.19, 0.03);
  EXPECT_NEAR(FreonEntropy(419.67, 43.92), 0.2078, 0.0001);
  // Volume at (T, P): vapour at the saturation pressure, liquid above it.
  EXPECT_NEAR(FreonVolumeOf(536.67, FreonVaporPressure(536.67)), 2.6275, 0.0005);
  EXPECT_NEAR(FreonVolumeOf(536.67, 20), 1 / 92.14, 1e-5);
  EXPECT_NEAR(FreonVolumeOf(600, 20), 2.2615, 0.0005);
  EXPECT_NEAR(FreonEnthalpy(20, 2.2615, 600), 110.03, 0.01);
  EXPECT_NEAR(FreonEntropy(600, 2.2615), 0.2060, 0.0001);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(MartinHouTest, VolumeRefusesANonPositivePressure) {
  R11 o;
  SelectFreonFluid(1, o.PropDataPtr);
  double v = 0;
  FreonVolume(900, 0, v);
  EXPECT_EQ(ErrorState, kMsgPressureNotPositive);
  ClearError();
  FreonVolume(900, -3, v);
  EXPECT_EQ(ErrorState, kMsgPressureNotPositive);
}

TEST_F(MartinHouTest, SaturationTemperatureSearchIsBounded) {
  R11 o;
  SelectFreonFluid(1, o.PropDataPtr);
  // The search stops within 0.1 psia of the pressure.
  EXPECT_NEAR(FreonSatTemperature(15.32), 536.67, 0.4);
  // Above the vapour pressure at Tc: the upward search ends at Tc.
  EXPECT_NEAR(FreonSatTemperature(5000), 848.07, 1e-9);
}

// ---------------------------------------------------------------------------
// The R11 object in English units.

TEST_F(MartinHouTest, R11SaturationStateEndToEnd) {
  R11 o;
  const PropInfoItems g = In(o, 1, 536.67, 7, 1);
  EXPECT_NEAR(o.Pressure(g), 15.32, 0.005);
  EXPECT_NEAR(o.Enthalpy(g), 101.23, 0.01);
  EXPECT_NEAR(o.Entropy(g), 0.1942, 0.0001);
  const PropInfoItems f = In(o, 1, 536.67, 7, 0);
  EXPECT_NEAR(1 / o.Volume(f), 92.14, 0.01);
  EXPECT_NEAR(o.Enthalpy_vaporization(In1(o, 1, 536.67)), 77.32, 0.02);
  EXPECT_NEAR(o.P_sat(In1(o, 1, 536.67)), 15.32, 0.005);
  EXPECT_NEAR(o.T_sat(In1(o, 2, 15.32)), 536.67, 0.01);
  EXPECT_NEAR(o.NormalBoilingPt(PropInfoItems{}), 534.5, 0.2);  // 74.9 F
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(StringByIndex(static_cast<int>(o.Phase(In(o, 1, 536.67, 7, 0.5)))), "saturated");
  EXPECT_EQ(StringByIndex(static_cast<int>(o.Phase(In(o, 1, 600, 2, 20)))), "superheated");
  EXPECT_EQ(StringByIndex(static_cast<int>(o.Phase(In(o, 1, 500, 2, 100)))), "liquid");
  EXPECT_EQ(StringByIndex(static_cast<int>(o.Phase(In(o, 1, 900, 2, 1000)))), "supercritical");
}

TEST_F(MartinHouTest, R11ConstantsAndUnits) {
  R11 o;
  EXPECT_NEAR(o.Tcrit({}), 848.07, 1e-9);
  EXPECT_NEAR(o.Pcrit({}), 639.5, 1e-9);
  EXPECT_NEAR(o.Ttriple({}), 292.824, 1e-9);
  EXPECT_NEAR(o.LJ_sigma({}), 5.447e-10 / 0.3048, 1e-20);
  UnitInfo() = UnitInfoRec{};  // SI, C, kPa, kJ
  UnitInfo().TUnits = TUnitType::KR;
  EXPECT_NEAR(o.Tcrit({}), 848.07 / 1.8, 1e-9);
  EXPECT_NEAR(o.LJ_sigma({}), 5.447e-10, 1e-20);
  // SI state: 25 C saturated vapour.
  const PropInfoItems g = In(o, 1, 298.15, 7, 1);
  EXPECT_NEAR(o.Pressure(g), 15.32 * 6.894758, 0.1);
  EXPECT_EQ(ErrorState, 0);
}

// Every pair of independent properties gives back the state it came from.
// Tolerances are in the units in effect.
void CheckAllPairs(R11& o, const char* what, int c1, double v1, int c2, double v2, double tolT,
                   double tolH, double tolS) {
  InvalidateFreonResult();
  ClearError();
  const auto ref = MartinHouTestAccess::StateOf(o, c1, v1, c2, v2);
  ASSERT_EQ(ErrorState, 0) << what << ": " << LoadMessage(ErrorState);
  const bool twoPhase = ref[7] >= 0 && ref[7] <= 1;
  for (int A = 1; A <= 7; ++A) {
    for (int B = A + 1; B <= 7; ++B) {
      if (A == 3 && B == 4) continue;              // (h, u) names no state
      if (!twoPhase && (A == 7 || B == 7)) continue;
      if (twoPhase && A == 1 && B == 2) continue;  // T and P are not independent there
      if (twoPhase && A == 2 && B == 4) continue;  // (P, u) has no two-phase branch
      InvalidateFreonResult();
      ClearError();
      const auto got = MartinHouTestAccess::StateOf(o, A, ref[A], B, ref[B]);
      ASSERT_EQ(ErrorState, 0) << what << " pair " << A << "," << B << ": "
                               << LoadMessage(ErrorState);
      EXPECT_NEAR(got[1], ref[1], tolT) << what << " T from " << A << "," << B;
      EXPECT_NEAR(got[2], ref[2], 0.002 * ref[2] + 0.01) << what << " P from " << A << "," << B;
      EXPECT_NEAR(got[3], ref[3], tolH) << what << " h from " << A << "," << B;
      EXPECT_NEAR(got[5], ref[5], tolS) << what << " s from " << A << "," << B;
      EXPECT_NEAR(got[6], ref[6], 0.002 * ref[6]) << what << " v from " << A << "," << B;
    }
  }
}

TEST_F(MartinHouTest, AllPairsRoundTrip) {
  R11 o;
  CheckAllPairs(o, "two-phase", 1, 520, 7, 0.4, 0.05, 0.05, 1e-4);
  CheckAllPairs(o, "superheated", 1, 620, 2, 20, 0.05, 0.05, 1e-4);
  CheckAllPairs(o, "supercritical", 1, 900, 2, 800, 0.05, 0.05, 1e-4);
}

// The fitted fluids against their reference equations of state (values
// computed from the reference equation: saturation at 0.75 Tc, a vapour
// state at 0.95 Tc and half its saturation pressure, and the enthalpy rise
// to 30 K above it at that pressure). SI units, K, kPa, kJ/kg.
TEST_F(MartinHouTest, FittedFluidsAgreeWithTheirReferenceEquations) {
  struct Ref {
    int substance;
    double T, Psat, rhoL, hfg, T2, P2, rho2, dh;
  };
  const Ref refs[] = {
      {16, 288.84, 500.608, 1343.88, 144.64, 365.86, 1462.17, 69.2639, 22.656},     // R12
      {18, 226.41, 473.272, 1377.93, 130.24, 286.79, 1373.94, 71.7473, 22.344},     // R13
      {20, 170.63, 454.477, 1457.3, 118.31, 216.13, 1331.03, 77.4664, 20.244},      // R14
      {21, 276.97, 562.847, 1268.42, 201.93, 350.83, 1749.94, 62.0271, 25.87},      // R22
      {22, 314.12, 347.928, 1404.03, 121.55, 397.89, 1133.03, 69.4393, 25.781},     // R114
      {19, 280.63, 380.817, 1269.64, 192.77, 355.47, 1382.97, 57.1496, 32.738},     // R134a
      {32, 277.42, 539.388, 522.761, 368.79, 351.4, 1515.31, 27.2883, 66.019},      // propane
      {3, 304.17, 1202.32, 593.793, 1140.2, 385.28, 3942.57, 25.44, 96.017},        // ammonia
      {38, 358.12, 476.881, 1108.23, 194.35, 453.62, 1474.76, 54.1697, 31.878},     // R141b
      {63, 257.82, 373.08, 1213.05, 174.8, 326.58, 1274.9, 55.7915, 31.94},         // R507A
      {108, 275.89, 346.292, 1167.44, 161.69, 349.46, 1167.53, 54.8275, 33.462},    // R1234yf
  };
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  for (const Ref& r : refs) {
    ClearError();
    auto obj = MakeMartinHouObject(r.substance);
    ASSERT_NE(obj, nullptr) << r.substance;
    auto& o = static_cast<R11&>(*obj);
    const std::string name = FreonFluidName(o.RefNo);
    EXPECT_NEAR(o.P_sat(In1(o, 1, r.T)), r.Psat, 0.005 * r.Psat) << name;
    EXPECT_NEAR(1 / o.Volume(In(o, 1, r.T, 7, 0)), r.rhoL, 0.005 * r.rhoL) << name;
    // Ammonia's fit is the loosest (see the deviations beside its set).
    const double tolH = r.substance == 3 ? 4.0 : 1.0;
    EXPECT_NEAR(o.Enthalpy_vaporization(In1(o, 1, r.T)), r.hfg, tolH) << name;
    EXPECT_NEAR(1 / o.Volume(In(o, 1, r.T2, 2, r.P2)), r.rho2, 0.005 * r.rho2) << name;
    const double h2 = o.Enthalpy(In(o, 1, r.T2, 2, r.P2));
    const double h3 = o.Enthalpy(In(o, 1, r.T2 + 30, 2, r.P2));
    EXPECT_NEAR(h3 - h2, r.dh, tolH) << name;
    EXPECT_EQ(ErrorState, 0) << name << ": " << LoadMessage(ErrorState);
    // Every pair solves on the fitted sets too.
    CheckAllPairs(o, (name + " two-phase").c_str(), 1, r.T, 7, 0.3, 0.03, 0.1, 3e-4);
    CheckAllPairs(o, (name + " vapour").c_str(), 1, r.T2 + 30, 2, r.P2, 0.03, 0.1, 3e-4);
  }
}

// The zeotropic blends: bubble and dew pressures, the enthalpy of
// vaporization from bubble liquid to dew vapour, a vapour state; reference
// values from the blends' reference equations and their bubble and dew
// correlations. SI units.
TEST_F(MartinHouTest, FittedBlendsAgreeWithTheirReferences) {
  struct Ref {
    int substance;
    double T, Pbub, Pdew, rhoL, hfg, T2, P2, rho2, dh;
  };
  const Ref refs[] = {
      {44, 269.51, 503.612, 404.828, 1249.29, 212.73, 341.38, 1528.6, 55.5601, 32.239},  // R407C
      {45, 258.37, 485.507, 483.858, 1226.25, 238.2, 327.27, 1682.15, 54.2376, 32.294},  // R410A
      {46, 258.95, 379.297, 371.529, 1201.79, 177.71, 328.01, 1281.45, 55.1321, 32.249}, // R404A
  };
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  for (const Ref& r : refs) {
    ClearError();
    auto obj = MakeMartinHouObject(r.substance);
    ASSERT_NE(obj, nullptr) << r.substance;
    auto& o = static_cast<R11&>(*obj);
    const std::string name = FreonFluidName(o.RefNo);
    EXPECT_TRUE(o.isBlend) << name;
    EXPECT_NEAR(o.Pressure(In(o, 1, r.T, 7, 0)), r.Pbub, 0.005 * r.Pbub) << name;
    EXPECT_NEAR(o.Pressure(In(o, 1, r.T, 7, 1)), r.Pdew, 0.005 * r.Pdew) << name;
    EXPECT_NEAR(1 / o.Volume(In(o, 1, r.T, 7, 0)), r.rhoL, 0.005 * r.rhoL) << name;
    EXPECT_NEAR(o.Enthalpy_vaporization(In1(o, 1, r.T)), r.hfg, 1.0) << name;
    EXPECT_NEAR(1 / o.Volume(In(o, 1, r.T2, 2, r.P2)), r.rho2, 0.005 * r.rho2) << name;
    const double h2 = o.Enthalpy(In(o, 1, r.T2, 2, r.P2));
    const double h3 = o.Enthalpy(In(o, 1, r.T2 + 30, 2, r.P2));
    EXPECT_NEAR(h3 - h2, r.dh, 1.0) << name;
    EXPECT_EQ(ErrorState, 0) << name << ": " << LoadMessage(ErrorState);
    // Saturation functions refuse a blend; transport comes from the class.
    o.P_sat(In1(o, 1, r.T));
    EXPECT_EQ(ErrorState, kMsgBlendSaturationPressure) << name;
    ClearError();
    const double mu = o.Viscosity(In(o, 1, r.T2, 2, r.P2));
    EXPECT_EQ(ErrorState, 0) << name;
    EXPECT_GT(mu, 5e-6);
    EXPECT_LT(mu, 2e-5);
    // A two-phase state inside the glide: quality from (T, h) and (P, h).
    ClearError();
    const double hm = o.Enthalpy(In(o, 1, r.T, 7, 0.5));
    const double Pm = o.Pressure(In(o, 1, r.T, 7, 0.5));
    EXPECT_NEAR(o.Quality(In(o, 1, r.T, 3, hm)), 0.5, 0.01) << name;
    EXPECT_NEAR(o.Quality(In(o, 2, Pm, 3, hm)), 0.5, 0.02) << name;
    EXPECT_EQ(ErrorState, 0) << name << ": " << LoadMessage(ErrorState);
  }
}

TEST_F(MartinHouTest, RepeatedInputsReuseTheStateExceptTPAndOtherFluids) {
  R11 o;
  o.Enthalpy(In(o, 1, 536.67, 7, 1));
  FreonResult[5] = 12345;  // a marker: reused states keep it
  EXPECT_EQ(o.Entropy(In(o, 7, 1, 1, 536.67)), 12345);  // inputs in either order
  o.Enthalpy(In(o, 1, 600, 2, 20));
  FreonResult[5] = 12345;
  EXPECT_NE(o.Entropy(In(o, 1, 600, 2, 20)), 12345);  // (T, P) is always solved
  o.Enthalpy(In(o, 1, 536.67, 7, 1));
  FreonResult[5] = 12345;
  auto r12 = MakeMartinHouObject(16);
  ASSERT_NE(r12, nullptr);
  EXPECT_NE(r12->Entropy(In(*r12, 1, 536.67, 7, 1)), 12345);  // another fluid
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(MartinHouTest, CompressedLiquidIsEstimatedAndWarned) {
  R11 o;
  FormatInfo().ShowWarnings = true;
  const PropInfoItems p = In(o, 1, 500, 2, 100);
  EXPECT_EQ(o.Quality(p), -100);
  EXPECT_EQ(ErrorState, 0);
  const double v = o.Volume(p);
  SelectFreonFluid(1, o.PropDataPtr);
  EXPECT_NEAR(v, 1 / FreonLiquidDensity(500), 1e-9);
  ASSERT_FALSE(warnings_.items.empty());
  EXPECT_NE(warnings_.items.back().find("subcooled"), std::string::npos);
}

TEST_F(MartinHouTest, DerivedProperties) {
  R11 o;
  const PropInfoItems gas = In(o, 1, 700, 2, 5);
  const double cp = o.SpecHeat(gas);
  const double cv = o.CVF(gas);
  ASSERT_EQ(ErrorState, 0);
  EXPECT_GT(cp, cv);
  EXPECT_NEAR(cp - cv, 1.9858 / 137.38, 0.002);  // near the ideal gas
  EXPECT_NEAR(o.Compressibility(gas), 1.0, 0.02);
  EXPECT_NEAR(o.Fugacity(In(o, 1, 700, 2, 1)), 1.0, 1e-3);
  const double c = o.SoundSpeed(gas);
  EXPECT_GT(c, 400);
  EXPECT_LT(c, 600);  // ft/s, about sqrt(k R T)
  EXPECT_GT(o.VolExpCoef(gas), 0.9 / 700);
  EXPECT_EQ(ErrorState, 0);
  o.SpecHeat(In(o, 1, 520, 7, 0.5));
  EXPECT_EQ(ErrorState, kMsgTwoPhaseUndetermined);
  ClearError();
  o.SoundSpeed(In(o, 1, 500, 2, 100));
  EXPECT_EQ(ErrorState, kMsgSubcooledSoundSpeed);
}

TEST_F(MartinHouTest, TransportOfR11) {
  R11 o;
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  // Liquid at 300 K: the liquid correlation, about 0.42 mPa s.
  const double muL = o.Viscosity(In(o, 1, 300, 7, 0));
  ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  EXPECT_NEAR(muL, 4.2e-4, 0.4e-4);
  const double muV = o.Viscosity(In(o, 1, 350, 2, 50));
  ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  EXPECT_NEAR(muV, 1.2e-5, 0.2e-5);
  const double kV = o.Conductivity(In(o, 1, 350, 2, 50));
  ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  EXPECT_GT(kV, 0.005);
  EXPECT_LT(kV, 0.02);
  o.Viscosity(In(o, 1, 300, 7, 0.5));
  EXPECT_EQ(ErrorState, kMsgTwoPhaseUndetermined);
}

// ---------------------------------------------------------------------------
// Errors.

TEST_F(MartinHouTest, ArgumentAndRangeErrors) {
  R11 o;
  struct Case {
    int c1;
    double v1;
    int c2;
    double v2;
    int wantedOp;  // 3 h, 7 x
    int error;
  };
  const Case cases[] = {
      {1, 500, 1, 600, 3, 202},     // the same code twice
      {1, 500, 3, 10, 3, 203},      // wanted is an input (h from h)
      {1, 500, 7, 1.001, 3, 211},   // quality above 1
      {1, 500, 7, -0.001, 3, 211},  // quality below 0
      {1, 900, 7, 0.5, 3, 209},     // above Tc
      {2, 700, 7, 0.5, 3, 209},     // above Pc
      {3, 50, 4, 40, 5, 205},       // (h, u)
      {1, 500, 2, 0, 3, 357},       // pressure of zero
      {1, -5, 2, 10, 3, 143},       // negative absolute temperature
      {1, 500, 2, -10, 3, 144},     // negative pressure
      {2, -10, 3, 50, 5, 357},      // negative pressure with an enthalpy
      {2, -10, 5, 0.2, 3, 357},     // negative pressure with an entropy
  };
  for (const Case& k : cases) {
    ClearError();
    const PropInfoItems p = In(o, k.c1, k.v1, k.c2, k.v2);
    const double r = k.wantedOp == 5 ? o.Entropy(p) : o.Enthalpy(p);
    EXPECT_EQ(ErrorState, k.error) << k.c1 << "," << k.c2;
    EXPECT_EQ(r, -999) << k.c1 << "," << k.c2;
  }
  // Saturation pressure given with its temperature: 204 in the user's units.
  ClearError();
  SelectFreonFluid(1, o.PropDataPtr);
  const double Ps = FreonVaporPressure(536.67);
  o.Enthalpy(In(o, 1, 536.67, 2, Ps));
  EXPECT_EQ(ErrorState, kMsgSaturatedTP);
  EXPECT_NE(Placeholder[1].find("psia"), std::string::npos);
  ClearError();
  o.NIndVar = 1;
  o.VarType = {0, 0, 0};
  o.Enthalpy(PropInfoItems{500, 0, 0});
  EXPECT_EQ(ErrorState, kMsgPropIndicator);
  ClearError();
  o.T_sat(In1(o, 1, 500));
  EXPECT_EQ(ErrorState, kMsgOnlyOneParameter);
}

TEST_F(MartinHouTest, StateAfterAnErrorIsNotThePreviousState) {
  R11 o;
  EXPECT_NEAR(o.Enthalpy(In(o, 1, 536.67, 7, 1)), 101.23, 0.01);
  ClearError();
  EXPECT_EQ(o.Enthalpy(In(o, 1, 900, 7, 1)), -999);
  EXPECT_EQ(ErrorState, kMsgAboveCritical);
}

TEST_F(MartinHouTest, NonConvergenceIsReported) {
  R11 o;
  // An entropy far beyond any state of the fluid at this temperature.
  o.Enthalpy(In(o, 1, 500, 5, 50));
  EXPECT_EQ(ErrorState, kMsgNoConvergenceWithInputs);
  EXPECT_EQ(Placeholder[1], "T");
  EXPECT_EQ(Placeholder[3], "s");
}

// A value no saturated state of its quality has is refused naming the reach
// of the line, never answered with a temperature above the critical one
// (R134a's h_g peaks near 280.8 kJ/kg); a value inside the reach is solved.
TEST_F(MartinHouTest, QualityPairsBeyondTheSaturationLineNameItsReach) {
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  auto obj = MakeMartinHouObject(19);
  ASSERT_NE(obj, nullptr);
  auto& o = static_cast<R11&>(*obj);
  const double Tc = o.Tcrit(In1(o, 1, 0));
  const struct {
    int code;
    double y, x;
    const char* side;
  } rows[] = {{3, 500, 1, "largest"},  {3, 5000, 1, "largest"}, {4, 5000, 1, "largest"},
              {5, 50, 1, "largest"},   {6, 1e-5, 0, "smallest"}, {3, -500, 0, "smallest"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.code) + " " + std::to_string(r.y));
    ClearError();
    const double T = o.Temperature(In(o, r.code, r.y, 7, r.x));
    EXPECT_EQ(ErrorState, kMsgNoSaturatedState) << T;
    EXPECT_NE(Placeholder[4].find(r.side), std::string::npos) << Placeholder[4];
    EXPECT_NE(Placeholder[3].find("R134a"), std::string::npos) << Placeholder[3];
  }
  ClearError();
  const double hg = o.Enthalpy(In(o, 1, 340, 7, 1));
  const double T = o.Temperature(In(o, 3, hg, 7, 1));
  EXPECT_EQ(ErrorState, 0);
  EXPECT_LT(T, Tc);
  EXPECT_NEAR(o.Enthalpy(In(o, 1, T, 7, 1)), hg, 1e-3);
  // Propane's search for this entropy meets a vapour volume whose pressure
  // slope vanishes: the infinite step there must end, not be halved forever.
  auto propane = MakeMartinHouObject(32);
  ASSERT_NE(propane, nullptr);
  ClearError();
  propane->Temperature(In(*propane, 5, 50, 7, 1));
  EXPECT_EQ(ErrorState, kMsgNoSaturatedState);
}

TEST_F(MartinHouTest, TriplePointWithoutDataIsReported) {
  R11 o;
  FreonPropDataRec rec = *o.PropDataPtr;
  rec.QQ[MHQ::Tt] = -999;
  o.PropDataPtr = &rec;
  EXPECT_EQ(o.Ttriple({}), -999);
  EXPECT_EQ(ErrorState, kMsgPropertyNotAvailable);
}

TEST_F(MartinHouTest, FluidsWithoutDataSayWhy) {
  // R500, R502, R508B and HFE7500 have no public reference equation.
  for (int n : {23, 24, 76, 111}) {
    ClearError();
    EXPECT_EQ(MakeMartinHouObject(n), nullptr) << n;
    EXPECT_EQ(ErrorState, kMsgStoredText) << n;
    EXPECT_NE(StoredMessageText.find("not available"), std::string::npos);
  }
}

// ---------------------------------------------------------------------------
// Property plots.

TEST_F(MartinHouTest, PlotDataOfR11) {
  R11 o;
  InfoArray info{};
  int nCode = 0, n = 0;
  PropertyPlotCurve c;
  ASSERT_TRUE(MartinHouPlots(o, 1, nCode, info, n, c));
  EXPECT_EQ(nCode, 4);
  EXPECT_EQ(info[0], 137.38);
  EXPECT_NEAR(info[1], 848.07, 1e-9);
  EXPECT_NEAR(info[3], 639.5 * 0.028927 / (0.078117 * 848.07), 1e-12);  // Zc, not vc
  // Saturation lines: every point is a state on the dome.
  ASSERT_TRUE(MartinHouPlots(o, 11, nCode, info, n, c));
  EXPECT_EQ(n, 35);
  EXPECT_NEAR(c.y[0], 420, 1e-6);  // from the smaller of 420 R and 0.65 Tc
  EXPECT_NEAR(c.x[0], 0.0, 0.001);   // s = 0 near the reference state
  ASSERT_TRUE(MartinHouPlots(o, 12, nCode, info, n, c));
  EXPECT_EQ(n, 35);
  EXPECT_NEAR(c.y[34], 420, 1e-6);
  // An isotherm below Tc on the P-v diagram: 40 points, saturated at 17, 18.
  nCode = 1;
  info[0] = 536.67;
  ASSERT_TRUE(MartinHouPlots(o, 33, nCode, info, n, c));
  EXPECT_EQ(n, 40);
  EXPECT_NEAR(c.y[16], 15.32, 0.005);
  EXPECT_NEAR(c.x[17], 2.6275, 0.001);
  EXPECT_NEAR(c.y[17], 15.32, 0.005);
  // A counted isobar above Pc on the T-s diagram.
  info[0] = 800;
  ASSERT_TRUE(MartinHouPlots(o, 13, nCode, info, n, c));
  EXPECT_GT(n, 20);
  for (int i = 1; i < n; ++i) EXPECT_GT(c.y[i - 1], c.y[i]) << i;  // falling entropy, falling T
  // Codes the family does not answer change nothing.
  info[0] = 7;
  EXPECT_FALSE(MartinHouPlots(o, 70, nCode, info, n, c));
  EXPECT_FALSE(MartinHouPlots(o, 90, nCode, info, n, c));
  EXPECT_EQ(info[0], 7);
  ClearError();
}

// The lines of the diagrams that form their own saturated points (constant
// h on T-s, the saturated vapour on P-h, constant x on h-s, the default
// entropies of P-v) stop at the limit of the fluid's sound dome, as the
// saturation lines do: R407C_MH's band is 8.5 K wide, and no line raises
// its warning.
TEST_F(MartinHouTest, PlotLinesStopAtTheSoundDomeLimit) {
  std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance("R407C_MH")));
  auto* o = dynamic_cast<R11*>(obj.get());
  ASSERT_NE(o, nullptr);
  auto bandWarnings = [&] {
    int k = 0;
    for (const std::string& w : warnings_.items) k += w.find("fitted forms disagree") != std::string::npos;
    warnings_.items.clear();
    return k;
  };
  int n = 0;
  std::vector<double> x, y;
  auto ask = [&](int code, int nCode, InfoArray& info) {
    ClearError();
    o->PlotRequest(code, nCode, info, n, x, y);
    return nCode;
  };
  InfoArray hs{}, ps{}, sat{};
  for (int i = 1; i <= 6; ++i) ps[i - 1] = sat[i - 1] = i / 7.0;
  const int nh = ask(88, 4, hs);
  ask(35, 4, ps);
  ask(40, 4, sat);
  ask(41, 4, sat);  // keeps the far end of the vapour line for 42
  EXPECT_EQ(bandWarnings(), 0);
  const double top = FreonSoundDomeTop(true);
  for (int j = 0; j < nh; ++j) {
    InfoArray in = sat;
    in[0] = hs[j];
    ask(89, 1, in);
    for (int i = 0; i < n; ++i) EXPECT_LE(y[i], top + 1e-6) << "constant-h line " << j << " point " << i;
  }
  ask(42, 1, sat);
  EXPECT_GT(n, 30);
  for (double q : {0.25, 0.5, 1.0}) {
    InfoArray in = sat;
    in[0] = q;
    ask(64, 1, in);
    EXPECT_GT(n, 20) << q;
  }
  EXPECT_EQ(bandWarnings(), 0);
}

// ---------------------------------------------------------------------------
// User fluid files.

class MartinHouFileTest : public MartinHouTest {
 protected:
  void SetUp() override {
    MartinHouTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("mhe_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::ifstream in(kData + "MYR11.MHE");
    std::string line;
    while (std::getline(in, line)) lines_.push_back(line);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    MartinHouTest::TearDown();
  }
  std::string Write(const std::string& name, const std::vector<std::string>& lines,
                    bool finalNewline = true) {
    const std::string p = (dir_ / name).string();
    std::ofstream out(p);
    for (size_t i = 0; i < lines.size(); ++i) {
      out << lines[i];
      if (i + 1 < lines.size() || finalNewline) out << "\n";
    }
    return p;
  }
  // Index in lines_ of value line k (header = 1; comments and the empty line
  // not counted).
  size_t IndexOfLine(int k) {
    int n = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (n == 0 && lines_[i].rfind("//", 0) == 0) continue;
      if (n > 0 && lines_[i].empty()) continue;
      if (++n == k) return i;
    }
    return lines_.size();
  }
  std::filesystem::path dir_;
  std::vector<std::string> lines_;
};

TEST_F(MartinHouFileTest, FixtureLoadsAndSolvesLikeR11) {
  const int n = 900;
  InvalidateFreonDataEntry(n);
  double MW = 0;
  bool blend = true;
  ReadUserFluidFile(kData + "MYR11.MHE", n, MW, blend);
  ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  EXPECT_EQ(MW, 137.38);
  EXPECT_FALSE(blend);
  ASSERT_NE(FreonCacheEntry(n), nullptr);
  EXPECT_EQ(FreonCacheEntry(n)->QQ[0], 137.38);
  EXPECT_EQ(FreonCacheEntry(n)->ConCoef[12], -3.7448037E-09);
  // Taken from the cache the second time.
  MW = 0;
  ReadUserFluidFile("/nonexistent", n, MW, blend);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(MW, 137.38);
  InvalidateFreonDataEntry(n);
}

TEST_F(MartinHouFileTest, BadFilesAreRefusedWithTheirLine) {
  const int n = 901;
  struct Case {
    const char* what;
    std::function<std::vector<std::string>(std::vector<std::string>)> edit;
    bool finalNewline;
    int line;
  };
  auto setLine = [this](int k, std::string text) {
    return [this, k, text](std::vector<std::string> l) {
      l[IndexOfLine(k)] = text;
      return l;
    };
  };
  const std::vector<Case> cases = {
      {"text instead of a number", setLine(30, "abc"), true, 30},
      {"infinite value", setLine(20, "1e999"), true, 20},
      {"ends after the last conductivity line",
       [this](std::vector<std::string> l) {
         l.resize(IndexOfLine(74) + 1);
         return l;
       },
       true, 74},
      {"cut in the middle", [this](std::vector<std::string> l) {
         l.resize(IndexOfLine(40));
         return l;
       },
       true, 39},
  };
  for (const Case& k : cases) {
    ClearError();
    InvalidateFreonDataEntry(n);
    const std::string p = Write("bad.mhe", k.edit(lines_), k.finalNewline);
    double MW = 0;
    bool blend = false;
    ReadUserFluidFile(p, n, MW, blend);
    EXPECT_EQ(ErrorState, kMsgReadErrorOnLine) << k.what;
    EXPECT_EQ(Placeholder[2], std::to_string(k.line)) << k.what;
    EXPECT_EQ(Placeholder[1], p) << k.what;
    // Nothing half-read stays behind: the next use reads the file again.
    EXPECT_EQ(FreonCacheEntry(n), nullptr) << k.what;
  }
  ClearError();
  double MW = 0;
  bool blend = false;
  ReadUserFluidFile((dir_ / "missing.mhe").string(), n, MW, blend);
  EXPECT_EQ(ErrorState, kMsgReadIOError);
}

TEST_F(MartinHouFileTest, BlendCountOutsideTheRecordIsRefused) {
  // A blend file: lines 4..10, then six lines of two numbers, then 14..44,
  // the count line 48 and its values.
  std::vector<std::string> l = {"BLENDX", "86.2", "400"};
  for (int i = 1; i <= 7; ++i) l.push_back("1");
  for (int k = 8; k <= 13; ++k) l.push_back("1 2");
  for (int i = 14; i <= 44; ++i) l.push_back("1");
  const size_t countLine = l.size();
  l.push_back("0");
  for (int i = 0; i < 26; ++i) l.push_back("1");
  l.push_back("end");
  const int n = 902;
  for (const char* count : {"12", "-1", "2.5"}) {
    ClearError();
    InvalidateFreonDataEntry(n);
    l[countLine] = count;
    double MW = 0;
    bool blend = false;
    ReadUserFluidFile(Write("blend.mhe", l), n, MW, blend);
    EXPECT_EQ(ErrorState, kMsgReadErrorOnLine) << count;
    EXPECT_EQ(Placeholder[2], "48") << count;
    EXPECT_EQ(FreonCacheEntry(n), nullptr);
  }
  ClearError();
  InvalidateFreonDataEntry(n);
  l[countLine] = "0";
  double MW = 0;
  bool blend = false;
  ReadUserFluidFile(Write("blend.mhe", l), n, MW, blend);
  EXPECT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  EXPECT_TRUE(blend);
  ASSERT_NE(FreonCacheEntry(n), nullptr);
  EXPECT_EQ(FreonCacheEntry(n)->QQ[49], 2);  // the dew coefficient beside V2
  EXPECT_EQ(FreonCacheEntry(n)->QQ[45], 1);
  InvalidateFreonDataEntry(n);
}

// A user's liquid-density coefficients whose fit gives no liquid denser than
// its vapour down to half of Tc: the saturated liquid is refused, and the
// message names no temperature range it cannot back.
TEST_F(MartinHouFileTest, UserLiquidFitFailingFarBelowTcIsRefusedPlainly) {
  std::vector<std::string> l = lines_;
  for (std::string& line : l) {
    if (line.rfind("MYR11|", 0) == 0) line = "BADLIQ|liquid density fitted badly";
    if (line == "57.63811") line = "-77.63811";
  }
  std::filesystem::create_directories(dir_ / "USERLIB");
  Write("USERLIB/BADLIQ.MHE", l);
  BuildSubstanceTable({"", dir_.string(), false});
  struct Restore {
    ~Restore() { BuildSubstanceTable({}); }
  } restore;
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance("BADLIQ")));
  auto* o = dynamic_cast<R11*>(obj.get());
  ASSERT_NE(o, nullptr);
  for (double T : {300.0, 460.0}) {
    ClearError();
    InvalidateFreonResult();
    o->Volume(In(*o, 1, T, 7, 0));
    EXPECT_EQ(ErrorState, kMsgTemperatureRange) << T;
    const std::string m = LoadMessage(ErrorState);
    EXPECT_NE(m.find("for BADLIQ"), std::string::npos) << m;
    EXPECT_EQ(m.find("at most for a liquid"), std::string::npos) << m;
  }
  ClearError();
  InvalidateFreonResult();
  EXPECT_GT(o->Volume(In(*o, 1, 300, 7, 1)), 0);  // its vapour is answered
  EXPECT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
}

// ---------------------------------------------------------------------------
// End to end from equation text.

class MartinHouEquations : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    saved_ = UnitInfo();
    EnglishUnits();
    if (SubstanceCount() < 1) BuildSubstanceTable({});
    InvalidateFreonResult();
  }
  void TearDown() override {
    UnitInfo() = saved_;
    EquationTextTest::TearDown();
  }
  UnitInfoRec saved_;
};

TEST_F(MartinHouEquations, R11StatesSolvedFromText) {
  ASSERT_EQ(Solve("T=536.67\n"
                  "P=Pressure(R11,T=T,x=1)\n"
                  "hg=Enthalpy(R11,T=T,x=1)\n"
                  "sg=Entropy(R11,T=T,x=1)\n"
                  "rho=1/Volume(R11,T=T,x=0)\n"
                  "hfg=Enthalpy_vaporization(R11,T=T)\n"
                  "T2=Temperature(R11,P=P,h=hg-10)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("P"), 15.32, 0.005);
  EXPECT_NEAR(Value("hg"), 101.23, 0.01);
  EXPECT_NEAR(Value("sg"), 0.1942, 0.0001);
  EXPECT_NEAR(Value("rho"), 92.14, 0.01);
  EXPECT_NEAR(Value("hfg"), 77.32, 0.02);
  EXPECT_NEAR(Value("T2"), 536.67, 0.02);
}

// Clausius-Clapeyron, h_fg = T (v_g - v_f) dP_sat/dT, holds in SI units up
// to the pressure conversion: the equations are worked in psia, and SI
// pressures are taken there and back by 0.145084 psia per kPa, not by
// 1/6.894758, so every pressure (and dP_sat/dT) in SI units is 0.03 % low
// on the other formulations' scale; the relation then misses by about
// -3.4E-4 for every fluid of the family.
TEST_F(MartinHouEquations, ClausiusClapeyronHoldsInSIUnits) {
  std::string text = "$UnitSystem SI K kPa kJ mass\nT=280\ndT=0.01\n";
  const char* const fluids[] = {"R134a_mh", "R22_mh", "R12"};
  for (int k = 0; k < 3; ++k) {
    const std::string f = fluids[k], n = std::to_string(k);
    text += "hfg" + n + "=Enthalpy(" + f + ",T=T,x=1)-Enthalpy(" + f + ",T=T,x=0)\n" + "dv" + n + "=Volume(" + f +
            ",T=T,x=1)-Volume(" + f + ",T=T,x=0)\n" + "dPdT" + n + "=(Pressure(" + f + ",T=T+dT,x=0)-Pressure(" + f +
            ",T=T-dT,x=0))/(2*dT)\n" + "rel" + n + "=T*dv" + n + "*dPdT" + n + "/hfg" + n + "-1\n";
  }
  ASSERT_EQ(Solve(text), 0) << alerts.last_text;
  const double conversionOffset = 1 / (6.894758 * 0.145084) - 1;  // -3.2E-4
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(Value(("rel" + std::to_string(k)).c_str()), conversionOffset, 6e-5) << fluids[k];
}

TEST_F(MartinHouEquations, UserFileFluidSolvesFromText) {
  const int n = LoadPropertyFileHeader(kData + "MYR11.MHE");
  if (n < 0) {
    // Already entered by an earlier test of this run.
    ClearError();
  }
  ASSERT_GT(FindSubstance("MYR11"), 150);
  InvalidateFreonDataEntry(FindSubstance("MYR11"));
  ASSERT_EQ(Solve("P=Pressure(MYR11,T=536.67,x=1)\n"
                  "h=Enthalpy(MYR11,T=600,P=20)\n"
                  "T=Temperature(MYR11,P=20,h=h)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("P"), 15.32, 0.05);  // the ln P form fitted to R11's curve
  EXPECT_NEAR(Value("h"), 110.03, 0.02);
  EXPECT_NEAR(Value("T"), 600, 0.01);
}

TEST_F(MartinHouEquations, UnavailableFluidIsAClearCompileError) {
  Compile("h=Enthalpy(R502,T=500,x=1)");
  EXPECT_NE(alerts.last_text.find("R502"), std::string::npos) << alerts.last_text;
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// A compressed liquid a tenth of a kelvin below the critical temperature of
// a blend: the two-phase trials of the (h, s), (u, s) and volume pairs meet
// saturated ends that nearly coincide, and must not divide by their vanishing
// difference (the equation solver turns the raised flag into an error).
TEST_F(MartinHouTest, NearCriticalLiquidPairsRaiseNoFloatingPointFlag) {
  constexpr int kFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
  std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance("R407C_MH")));
  auto* o = dynamic_cast<R11*>(obj.get());
  ASSERT_NE(o, nullptr);
  const double Tc = o->Tcrit(In1(*o, 1, 0));
  for (double dT : {0.18, 0.072}) {  // R: 0.1 K and 0.04 K
    const double T = Tc - dT;
    ClearError();
    const double P = 1.001 * o->Pressure(In(*o, 1, T, 7, 0));
    ASSERT_EQ(ErrorState, 0);
    const std::array<double, 8> s = MartinHouTestAccess::StateOf(*o, 1, T, 2, P);
    ASSERT_EQ(ErrorState, 0);
    for (auto [a, b] : {std::pair{3, 5}, {4, 5}, {3, 6}, {4, 6}, {5, 6}}) {
      SCOPED_TRACE("T " + std::to_string(T) + " pair " + std::to_string(a) + std::to_string(b));
      InvalidateFreonResult();
      ClearError();
      std::feclearexcept(FE_ALL_EXCEPT);
      const double got = o->Temperature(In(*o, a, s[a], b, s[b]));
      EXPECT_EQ(std::fetestexcept(kFlags), 0);
      if (ErrorState == 0) {
        EXPECT_TRUE(std::isfinite(got));
      }
    }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// Liquids within a kelvin of the critical point, saturated and compressed
// (the latter above the critical pressure once the bubble pressure passes
// it): the pressure pairs give back the liquid the (T, x) and (T, P) pairs
// formed, without a floating-point flag. Near Tc the fitted saturated
// liquid's enthalpy and entropy need not rise with T, and the same two
// inputs can also belong to a saturated mixture or another liquid; such an
// answer counts when the state it names, formed again from (T, x) or (T, P),
// carries both inputs.
TEST_F(MartinHouTest, NearCriticalLiquidsComeBackFromThePressurePairs) {
  constexpr int kFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  for (const char* name :
       {"Ammonia_mh", "R134a_mh", "R22_mh", "R1234yf_mh", "R507A_MH", "R404A_MH"}) {
    std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance(name)));
    auto* o = dynamic_cast<R11*>(obj.get());
    ASSERT_NE(o, nullptr) << name;
    const double Tc = o->Tcrit(In1(*o, 1, 0));
    for (double below : {1.0, 0.1, 0.01, 0.001}) {
      const double T = Tc - below;
      for (double lift : {0.0, 1e-5, 1e-3}) {
        ClearError();
        InvalidateFreonResult();
        const double P = (1 + lift) * o->Pressure(In(*o, 1, T, 7, 0));
        const auto ref = lift == 0 ? MartinHouTestAccess::StateOf(*o, 1, T, 7, 0)
                                   : MartinHouTestAccess::StateOf(*o, 1, T, 2, P);
        ASSERT_EQ(ErrorState, 0) << name;
        for (auto [a, b] : {std::pair{2, 3}, {2, 5}, {2, 6}}) {
          SCOPED_TRACE(std::string(name) + " " + std::to_string(below) + " K below Tc, P x " +
                       std::to_string(1 + lift) + ", pair " + std::to_string(a) +
                       std::to_string(b));
          InvalidateFreonResult();
          ClearError();
          std::feclearexcept(FE_ALL_EXCEPT);
          const auto got = MartinHouTestAccess::StateOf(*o, a, ref[a], b, ref[b]);
          EXPECT_EQ(std::fetestexcept(kFlags), 0);
          ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
          if (std::fabs(got[1] - T) <= 1e-6 * T) continue;
          const bool mixture = got[7] >= 0 && got[7] <= 1;
          const auto again = MartinHouTestAccess::StateOf(*o, 1, got[1], mixture ? 7 : 2,
                                                          mixture ? got[7] : got[2]);
          EXPECT_NEAR(again[a], ref[a], 1e-6 * std::fabs(ref[a]));
          EXPECT_NEAR(again[b], ref[b], 1e-6 * (std::fabs(ref[b]) + 1));
        }
      }
    }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

// Close below Tc the fitted saturated liquid of a blend runs to a pole and
// steps (R410A) or turns down (R404A), so the liquid's entropy changes sign
// about the target at temperatures that carry no state of the inputs. The
// compressed liquid a few kelvins lower still comes back from (h, s), (P, s)
// and (P, h); a (T, P) above Tc with no gas volume of the equation is refused.
TEST_F(MartinHouTest, BlendLiquidsComeBackPastTheFittedLiquidsFaults) {
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  struct Case { const char* name; double T, lift; };  // lift < 0: Tc + 1 K at 1.2 Pc
  for (const Case& c : {Case{"R410A_MH", 310.0446, 1e-3}, Case{"R410A_MH", 343.46, 1e-5},
                        Case{"R404A_MH", 341.8173, 1e-5}, Case{"R404A_MH", 344.2342, 1e-3},
                        Case{"R410A_MH", 0, -1}}) {
    std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance(c.name)));
    auto* o = dynamic_cast<R11*>(obj.get());
    ASSERT_NE(o, nullptr) << c.name;
    ClearError();
    InvalidateFreonResult();
    const double T = c.lift < 0 ? o->Tcrit(In1(*o, 1, 0)) + 1 : c.T;
    const double P = c.lift < 0 ? 1.2 * o->Pcrit(In1(*o, 1, 0))
                                : (1 + c.lift) * o->Pressure(In(*o, 1, T, 7, 0));
    const auto ref = MartinHouTestAccess::StateOf(*o, 1, T, 2, P);
    if (c.lift < 0) {
      // The equation has no gas volume at this (T, P): refused, where the
      // critical estimate of the volume used to answer.
      EXPECT_GT(ErrorState, 0);
      continue;
    }
    ASSERT_EQ(ErrorState, 0) << c.name;
    for (auto [a, b] : {std::pair{3, 5}, {2, 5}, {2, 3}}) {
      SCOPED_TRACE(std::string(c.name) + " T " + std::to_string(T) + " pair " +
                   std::to_string(a) + std::to_string(b));
      InvalidateFreonResult();
      ClearError();
      const auto got = MartinHouTestAccess::StateOf(*o, a, ref[a], b, ref[b]);
      ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
      EXPECT_NEAR(got[1], T, 1e-6 * T);
    }
  }
  // An energy no state of that liquid entropy carries is refused, and the
  // message names the inputs as given, not the solver's last trial.
  std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance("R410A_MH")));
  auto* o = dynamic_cast<R11*>(obj.get());
  ASSERT_NE(o, nullptr);
  InvalidateFreonResult();
  ClearError();
  o->Temperature(In(*o, 4, 300, 5, 0.4237));
  EXPECT_EQ(ErrorState, kMsgNoConvergenceWithInputs);
  EXPECT_EQ(Placeholder[2], "300 kJ/kg");
  EXPECT_EQ(Placeholder[4], "0.4237 kJ/kg-K");
}

// Gas states above Tc and saturated or superheated vapour beside the dew line
// come back from every pair without T: none of them as a two-phase state
// above Tc (the glide of a blend, or a fitted vapour pressure that reaches
// Pc above Tc), nor off by the stop of a search on the dew line. Only states
// whose (T, P) volume solves P(T, v) = P are taken: close to Tc the volume of
// (T, P) is otherwise the critical estimate, which no other pair can meet.
TEST_F(MartinHouTest, GasAndVapourStatesComeBackFromPairsWithoutT) {
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  struct Case { const char* name; double dT, pr; };  // pr 0: saturated vapour Tc - dT
  for (const Case& c : {Case{"R404A_MH", 0.1, 1.0}, Case{"R13", 0.01, 1.0},
                        Case{"R410A_MH", 1, 1.0}, Case{"R407C_MH", 1, 1.0},
                        // at Pc, where R407C's fitted bubble line still runs
                        Case{"R407C_MH", 0.1, 1.0},
                        Case{"Ammonia_mh", 0.1, 0.8},
                        Case{"R134a_mh", 12, 0}, Case{"R22_mh", 11, 0},
                        Case{"Propane_mh", 37, 0}, Case{"R1234yf_mh", 0.11, 0},
                        // the vapour end where the fitted liquid already fails,
                        // and (h, s) trials that step past Tc
                        Case{"R410A_MH", 0.0344, 0}, Case{"R410A_MH", 0.001, 0},
                        Case{"R14", 0.0228, 0}, Case{"Propane_mh", 0.37, 0}}) {
    std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance(c.name)));
    auto* o = dynamic_cast<R11*>(obj.get());
    ASSERT_NE(o, nullptr) << c.name;
    ClearError();
    InvalidateFreonResult();
    const double Tc = o->Tcrit(In1(*o, 1, 0));
    const double T = c.pr > 0 ? Tc + c.dT : Tc - c.dT;
    const auto ref = c.pr > 0 ? MartinHouTestAccess::StateOf(*o, 1, T, 2, c.pr * o->Pcrit(In1(*o, 1, 0)))
                              : MartinHouTestAccess::StateOf(*o, 1, T, 7, 1);
    ASSERT_EQ(ErrorState, 0) << c.name;
    InvalidateFreonResult();
    ASSERT_NEAR(MartinHouTestAccess::StateOf(*o, 1, T, 6, ref[6])[2], ref[2], 1e-6 * ref[2])
        << c.name << ": the reference is no state of the equation";
    for (auto [a, b] : {std::pair{2, 3}, {2, 5}, {2, 6}, {3, 5}, {4, 5}}) {
      SCOPED_TRACE(std::string(c.name) + " T " + std::to_string(T) + " pair " +
                   std::to_string(a) + std::to_string(b));
      InvalidateFreonResult();
      ClearError();
      const auto got = MartinHouTestAccess::StateOf(*o, a, ref[a], b, ref[b]);
      ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
      EXPECT_FALSE(got[1] > Tc && got[7] <= 1) << "two-phase above Tc, x " << got[7];
      if (std::fabs(got[1] - T) <= 1e-6 * T) continue;
      // Another state with both inputs (a liquid just below Tc) also answers.
      const bool mixture = got[7] >= 0 && got[7] <= 1;
      const auto again = MartinHouTestAccess::StateOf(*o, 1, got[1], mixture ? 7 : 2,
                                                      mixture ? got[7] : got[2]);
      EXPECT_NEAR(again[a], ref[a], 1e-6 * std::fabs(ref[a]));
      EXPECT_NEAR(again[b], ref[b], 1e-6 * (std::fabs(ref[b]) + 1));
    }
  }
}

// (T, s) in the gas where twice the fitted liquid volume is no start (past
// R410A's liquid-fit limit) and above Tc, where the fitted saturation lines
// carried past Tc must not make a two-phase state: the volume of the
// reference comes back.
TEST_F(MartinHouTest, EntropyAtTFindsTheGasNearAndAboveTc) {
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance("R410A_MH")));
  auto* o = dynamic_cast<R11*>(obj.get());
  ASSERT_NE(o, nullptr);
  const double Tc = o->Tcrit(In1(*o, 1, 0)), Pc = o->Pcrit(In1(*o, 1, 0));
  struct Case { double dT, pr; };  // pr 0: just beside the saturated vapour at Tc + dT
  for (const Case& c : {Case{-0.001, 0}, Case{0.001, 0.8}, Case{0.1, 0.8}, Case{1, 0.8},
                        Case{1, 1.0}}) {
    const double T = Tc + c.dT;
    SCOPED_TRACE("T " + std::to_string(T) + " P/Pc " + std::to_string(c.pr));
    ClearError();
    InvalidateFreonResult();
    const double P = c.pr > 0 ? c.pr * Pc : o->Pressure(In(*o, 1, T, 7, 1)) * (1 - 1e-3);
    const auto ref = MartinHouTestAccess::StateOf(*o, 1, T, 2, P);
    ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
    InvalidateFreonResult();
    const auto got = MartinHouTestAccess::StateOf(*o, 1, T, 5, ref[5]);
    ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
    EXPECT_NEAR(got[6], ref[6], 1e-6 * ref[6]);
    EXPECT_NEAR(got[2], P, 1e-6 * P);
  }
}

// (T, s) above Tc with entropies below the gas's main branch: where the
// equation meets s only at a negative pressure the pair is refused, and next
// to the co-volume, where the entropy turns up again, the root of the branch
// on which it rises with v is the answer. Each answer is formed again from
// (T, v).
TEST_F(MartinHouTest, EntropyAtTAboveTcOffTheGasBranch) {
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  struct Case { const char* name; double f, s; bool exists; };
  for (const Case& c : {Case{"R12", 1.00001, 0.3879, false}, Case{"R12", 1.05, -0.0543, false},
                        Case{"R22_mh", 1.5, 0.7166, true}, Case{"R11", 1.05, 0.03699, true}}) {
    SCOPED_TRACE(std::string(c.name) + " T/Tc " + std::to_string(c.f));
    std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance(c.name)));
    auto* o = dynamic_cast<R11*>(obj.get());
    ASSERT_NE(o, nullptr);
    const double T = c.f * o->Tcrit(In1(*o, 1, 0));
    ClearError();
    InvalidateFreonResult();
    const auto got = MartinHouTestAccess::StateOf(*o, 1, T, 5, c.s);
    if (!c.exists) {
      EXPECT_EQ(ErrorState, kMsgPropertyValueRange) << LoadMessage(ErrorState);
      ClearError();
      continue;
    }
    ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
    InvalidateFreonResult();
    const double up = MartinHouTestAccess::StateOf(*o, 1, T, 6, got[6] * (1 + 1e-4))[5];
    const double down = MartinHouTestAccess::StateOf(*o, 1, T, 6, got[6] * (1 - 1e-4))[5];
    ASSERT_EQ(ErrorState, 0);
    EXPECT_GT(up, down);
    EXPECT_GT(got[2], 0);
    EXPECT_NEAR(MartinHouTestAccess::StateOf(*o, 1, T, 6, got[6])[5], c.s, 1e-6);
  }
  ClearError();
}

// (T, h), (T, u) and (T, s) where no state has the value: below Tc under the
// saturated liquid's (the liquid carried above the saturation pressure keeps
// its u and s and only gains h), above Tc under the gas's at any positive
// pressure or, for u, above the ideal gas's. The liquid's own value, also a
// blend's, whose quality is taken against the dew end, is the saturated
// liquid; a gas's value above Tc is met on the gas branch. Every answer is
// formed again from (T, v).
TEST_F(MartinHouTest, TemperaturePairsRefuseValuesNoStateHas) {
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  // T/Tc; the value is the saturated liquid's at T plus `off` when `liquid`,
  // else `off` itself.
  struct Case { const char* name; double f; int code; bool liquid; double off; bool exists; };
  const Case cases[] = {
      {"R12", 0.8, 3, true, -1.0, false},        {"R12", 0.8, 4, true, -1.0, false},
      {"R12", 0.8, 5, true, -0.01, false},       {"R141b", 0.7, 5, true, -0.5, false},
      {"R12", 0.8, 3, true, 0, true},            {"R12", 0.8, 4, true, 0, true},
      {"R12", 0.8, 5, true, 0, true},            {"R407C_MH", 0.7, 5, true, 0, true},
      {"R407C_MH", 0.7, 3, true, 0, true},       {"R407C_MH", 0.7, 3, true, -1.0, false},
      {"R12", 400 / 384.95, 4, false, 150, true}, {"R12", 400 / 384.95, 4, false, 200, true},
      {"R12", 400 / 384.95, 4, false, 100, false}, {"R12", 400 / 384.95, 4, false, 400, false},
      {"Ammonia_mh", 1.05, 3, false, 364.79, false}, {"R12", 1.05, 3, false, 98.91, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " T/Tc " + std::to_string(c.f) + " code " + std::to_string(c.code) +
                 " off " + std::to_string(c.off));
    std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance(c.name)));
    auto* o = dynamic_cast<R11*>(obj.get());
    ASSERT_NE(o, nullptr);
    const double T = c.f * o->Tcrit(In1(*o, 1, 0));
    ClearError();
    double value = c.off;
    if (c.liquid) {
      InvalidateFreonResult();
      value += MartinHouTestAccess::StateOf(*o, 1, T, 7, 0)[static_cast<size_t>(c.code)];
      ASSERT_EQ(ErrorState, 0);
    }
    InvalidateFreonResult();
    const auto got = MartinHouTestAccess::StateOf(*o, 1, T, c.code, value);
    if (!c.exists) {
      EXPECT_EQ(ErrorState, kMsgPropertyValueRange) << LoadMessage(ErrorState);
      ClearError();
      continue;
    }
    ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
    EXPECT_GT(got[2], 0);
    if (c.liquid) {
      EXPECT_EQ(got[7], 0);
      continue;
    }
    InvalidateFreonResult();
    const auto back = MartinHouTestAccess::StateOf(*o, 1, T, 6, got[6]);
    ASSERT_EQ(ErrorState, 0);
    EXPECT_NEAR(back[static_cast<size_t>(c.code)], value, 1e-6 * std::fabs(value));
    EXPECT_NEAR(back[2], got[2], 1e-6 * got[2]);
  }
  ClearError();
}

// R407C's fitted dew line reaches Tc below its critical pressure: a dew
// state above that pressure is refused with the fluid and the pressure up to
// which the quality has a state; its bubble state at the same P stands.
TEST_F(MartinHouTest, BlendQualityPastTcBelowPcNamesTheLimit) {
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance("R407C_MH")));
  auto* o = dynamic_cast<R11*>(obj.get());
  ASSERT_NE(o, nullptr);
  const double Pc = o->Pcrit(In1(*o, 1, 0)), Tc = o->Tcrit(In1(*o, 1, 0));
  ClearError();
  InvalidateFreonResult();
  o->Temperature(In(*o, 2, 4550, 7, 1));
  ASSERT_EQ(ErrorState, kMsgPressureRange);
  const std::string m = LoadMessage(ErrorState);
  EXPECT_NE(m.find("R407C_MH"), std::string::npos) << m;
  const size_t at = m.find("P <= ");
  ASSERT_NE(at, std::string::npos) << m;
  const double top = std::stod(m.substr(at + 5));
  EXPECT_GT(top, 4400);
  EXPECT_LT(top, Pc);
  // Just below the named pressure the dew state exists, below Tc.
  ClearError();
  InvalidateFreonResult();
  const double T = o->Temperature(In(*o, 2, top - 0.2, 7, 1));
  ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  EXPECT_LT(T, Tc);
  EXPECT_GT(T, Tc - 0.01);
  ClearError();
  InvalidateFreonResult();
  o->Temperature(In(*o, 2, 4550, 7, 0));
  EXPECT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  ClearError();
}

// Just above Tc the equation may have no gas volume at P, where the volume
// function falls back to an estimate: such a (T, P) is refused, not answered
// from a volume that does not meet P. Nearby states with a volume stand.
TEST_F(MartinHouTest, TPWithoutAGasVolumeIsRefused) {
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  struct Case { const char* name; double dT, pr; bool state; };
  for (const Case& c : {Case{"R12", 0.01, 1.0, false}, Case{"Propane_mh", 0.01, 1.0, false},
                        Case{"R12", 0.01, 0.967, true}, Case{"R22_mh", 30, 0.6, true}}) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance(c.name)));
    auto* o = dynamic_cast<R11*>(obj.get());
    ASSERT_NE(o, nullptr);
    ClearError();
    InvalidateFreonResult();
    const double T = o->Tcrit(In1(*o, 1, 0)) + c.dT, P = c.pr * o->Pcrit(In1(*o, 1, 0));
    const double v = o->Volume(In(*o, 1, T, 2, P));
    if (!c.state) {
      EXPECT_GT(ErrorState, 0) << v;
      continue;
    }
    ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
    InvalidateFreonResult();
    EXPECT_NEAR(o->Pressure(In(*o, 1, T, 6, v)), P, 1e-4 * P);
  }
}

// A blend's two-phase state from a pressure pair is the state of the
// (T, x) pair: the same temperature and quality come back, through the glide
// and close to Tc. (R407C's states a third of a kelvin below Tc lie above its
// critical pressure, on isobars whose dew end is past where its fitted
// liquid fails.)
TEST_F(MartinHouTest, BlendTwoPhaseStatesFromPressurePairsAreThoseOfTX) {
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  for (const char* name : {"R404A_MH", "R407C_MH"}) {
    std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance(name)));
    auto* o = dynamic_cast<R11*>(obj.get());
    ASSERT_NE(o, nullptr) << name;
    const double Tc = o->Tcrit(In1(*o, 1, 0));
    const std::pair<double, std::vector<double>> cases[] = {
        {280.0, {0.0, 0.4, 1.0}}, {Tc - 1, {0.0, 0.4, 1.0}}, {Tc - 0.36, {0.001, 0.02}}};
    for (const auto& [T, qualities] : cases) {
      for (double x : qualities) {
        ClearError();
        InvalidateFreonResult();
        const auto ref = MartinHouTestAccess::StateOf(*o, 1, T, 7, x);
        ASSERT_EQ(ErrorState, 0) << name;
        for (int b : {3, 5, 6}) {
          SCOPED_TRACE(std::string(name) + " T " + std::to_string(T) + " x " +
                       std::to_string(x) + " pair 2" + std::to_string(b));
          InvalidateFreonResult();
          ClearError();
          const auto got = MartinHouTestAccess::StateOf(*o, 2, ref[2], b, ref[b]);
          ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
          EXPECT_NEAR(got[1], T, 1e-7 * T);
          EXPECT_NEAR(got[7], x, 1e-6);
        }
      }
    }
  }
}

// A saturated state of a quality whose energy lies within millikelvins of Tc,
// where Newton's trials step past the critical point, is found on the line.
TEST_F(MartinHouTest, QualityStatesCloseBelowTcAreFound) {
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance("R134a_mh")));
  auto* o = dynamic_cast<R11*>(obj.get());
  ASSERT_NE(o, nullptr);
  const double Tc = o->Tcrit(In1(*o, 1, 0));
  for (double h : {250.0, 250.6}) {  // kJ/kg; h at x = 0.5 reaches 250.67 just below Tc
    InvalidateFreonResult();
    ClearError();
    const double T = o->Temperature(In(*o, 3, h, 7, 0.5));
    ASSERT_EQ(ErrorState, 0) << h << ": " << LoadMessage(ErrorState);
    EXPECT_LT(T, Tc);
    InvalidateFreonResult();
    EXPECT_NEAR(o->Enthalpy(In(*o, 1, T, 7, 0.5)), h, 1e-7 * h);
  }
}

// The fitted saturated-liquid density of R410A gives a liquid lighter than
// its vapour from about 0.16 K below Tc and runs through zero about 4 mK
// below it: no saturated or compressed liquid is answered there, and the
// refusal names the fluid and the highest temperature of its liquid. The
// saturated vapour and the liquid below that temperature are answered.
TEST_F(MartinHouTest, LiquidBeyondTheFittedLiquidDensityIsRefused) {
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance("R410A_MH")));
  auto* o = dynamic_cast<R11*>(obj.get());
  ASSERT_NE(o, nullptr);
  const double Tc = o->Tcrit(In1(*o, 1, 0));
  for (double below : {0.1, 0.003, 0.001}) {
    SCOPED_TRACE(below);
    for (int code : {3, 5, 6}) {  // h, s and v of the saturated liquid
      ClearError();
      InvalidateFreonResult();
      const PropInfoItems p = In(*o, 1, Tc - below, 7, 0);
      code == 3 ? o->Enthalpy(p) : code == 5 ? o->Entropy(p) : o->Volume(p);
      EXPECT_EQ(ErrorState, kMsgTemperatureRange);
      EXPECT_NE(LoadMessage(ErrorState).find("for R410A_MH"), std::string::npos);
      EXPECT_NE(LoadMessage(ErrorState).find("344.33"), std::string::npos)
          << LoadMessage(ErrorState);
    }
    ClearError();
    InvalidateFreonResult();
    const double P = o->Pressure(In(*o, 1, Tc - below, 7, 1));
    EXPECT_EQ(ErrorState, 0);
    InvalidateFreonResult();
    o->Enthalpy(In(*o, 1, Tc - below, 2, 1.001 * P));  // a compressed liquid
    EXPECT_EQ(ErrorState, kMsgTemperatureRange);
  }
  ClearError();
  InvalidateFreonResult();
  const auto liq = MartinHouTestAccess::StateOf(*o, 1, Tc - 0.3, 7, 0);
  const auto vap = MartinHouTestAccess::StateOf(*o, 1, Tc - 0.3, 7, 1);
  ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  EXPECT_LT(liq[6], vap[6]);
  EXPECT_LT(liq[3], vap[3]);
}

// A trial temperature far below the range has a vapour pressure so small
// that the ideal-gas volume overflows: the volume is refused, with no flag.
TEST_F(MartinHouTest, VolumeAtAVanishingPressureIsRefusedWithoutAFlag) {
  R11 o;
  SelectFreonFluid(1, o.PropDataPtr);
  std::feclearexcept(FE_ALL_EXCEPT);
  double v = 0;
  FreonVolume(14, 1e-310, v);
  EXPECT_EQ(ErrorState, kMsgNoConvergence);
  EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID), 0);
  EXPECT_TRUE(std::isfinite(v));
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// Just below Tc the fitted liquid density, the vapour-pressure fit and the
// equation of the vapour part ways: the liquid crosses the critical volume,
// the latent heat stops falling, turns negative (R14), or the liquid volume
// runs through zero (R410A_MH). A saturated state there either warns, naming
// the fluid and the temperature up to which the dome is sound, or, where its
// ends are no saturated states, is refused; a kelvin lower nothing changes.
// Each row: fluid, kelvins below Tc, whether the state is refused.
TEST_F(MartinHouEquations, SaturatedStatesNearTcWarnOrAreRefused) {
  struct Row {
    const char* fluid;
    double below;
    bool refused;
  };
  const Row rows[] = {{"R134a_mh", 0.001, false}, {"Ammonia_mh", 0.01, false},
                      {"R404A_MH", 1.0, false},   {"R14", 0.001, true},
                      {"R410A_MH", 0.003, true},  {"R410A_MH", 0.1, true},
                      {"R410A_MH", 0.2, false}};
  std::string f;
  // A warning on saturated states that names the fluid.
  auto warned = [&] {
    bool any = false;
    for (const auto& w : warnings.items)
      any = any || (w.find("for saturated states") != std::string::npos &&
                    w.find("out of range for " + f) != std::string::npos);
    warnings.items.clear();
    return any;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.fluid) + " " + std::to_string(r.below) + " K below Tc");
    f = r.fluid;
    const std::string head = "$UnitSystem SI K kPa kJ mass\nT=T_crit(" + f + ")-" +
                             std::to_string(r.below) + "\n";
    // The vapour end holds no liquid: it stands, with the warning.
    warnings.items.clear();
    ASSERT_EQ(Solve(head + "vg=Volume(" + f + ",T=T,x=1)\n"), 0) << alerts.last_text;
    EXPECT_TRUE(warned());
    for (const std::string call : {"Volume(" + f + ",T=T,x=0)", "Enthalpy(" + f + ",T=T,x=0.5)"}) {
      warnings.items.clear();
      const int rc = Solve(head + "q=" + call + "\n");
      if (r.refused) {
        EXPECT_NE(rc, 0) << call;
        EXPECT_NE(alerts.last_text.find("out of range for " + f), std::string::npos) << alerts.last_text;
      } else {
        EXPECT_EQ(rc, 0) << call << alerts.last_text;
        EXPECT_TRUE(warned()) << call;
      }
    }
    // The pressure pair of the same state warns too.
    if (!r.refused) {
      warnings.items.clear();
      ASSERT_EQ(Solve(head + "P=Pressure(" + f + ",T=T,x=0)\nv=Volume(" + f + ",P=P,x=1)\n"), 0)
          << alerts.last_text;
      EXPECT_TRUE(warned());
    }
    // Far below, the dome is sound and nothing is said.
    warnings.items.clear();
    ASSERT_EQ(Solve("$UnitSystem SI K kPa kJ mass\nT=T_crit(" + f + ")-10\nv=Volume(" + f +
                    ",T=T,x=0)\n"),
              0);
    EXPECT_FALSE(warned());
  }
}

// The saturation lines of a diagram end where the dome stops being sound.
TEST_F(MartinHouTest, PlotSaturationLinesStopWhereTheDomeDoes) {
  std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance("R13")));
  auto* o = dynamic_cast<R11*>(obj.get());
  ASSERT_NE(o, nullptr);
  SelectFreonFluid(o->RefNo, o->PropDataPtr);
  const double top = FreonSoundDomeTop(false);
  EXPECT_LT(top, FreonQQ[MHQ::Tc] - 0.1);  // R13 parts ways about 0.3 K below Tc
  InfoArray info{};
  int nCode = 0, n = 0;
  PropertyPlotCurve c;
  ASSERT_TRUE(MartinHouPlots(*o, 1, nCode, info, n, c));  // T-s diagram
  ASSERT_TRUE(MartinHouPlots(*o, 11, nCode, info, n, c));
  ASSERT_EQ(n, 35);
  for (int i = 0; i < n; ++i) EXPECT_LE(c.y[i], top + 1e-9) << i;
  EXPECT_NEAR(c.y[34], top, 1e-9);
  for (const auto& w : warnings_.items) EXPECT_EQ(w.find("for saturated states"), std::string::npos);
}

// The last point of a saturation line lies on the limit itself: found
// through a pressure or the user's units, it may come back a rounding above
// it, and is no state beyond the limit.
TEST_F(MartinHouTest, SaturationLinesEndingAtTheLimitRaiseNoWarning) {
  const int codes[] = {11, 12, 31, 41, 61, 62};
  for (const bool celsius : {false, true}) {
    if (celsius) {
      UnitInfo().Units = UnitType::SI;
      UnitInfo().TUnits = TUnitType::CF;
    }
    for (const char* f : {"R12", "R13", "R22_mh", "R507A_MH", "R410A_MH"}) {
      std::unique_ptr<PropertyObject> obj(CreatePropertyObject(FindSubstance(f)));
      auto* o = dynamic_cast<R11*>(obj.get());
      ASSERT_NE(o, nullptr);
      for (const int code : codes) {
        warnings_.items.clear();
        ClearError();
        InfoArray info{};
        int nCode = 0, n = 0;
        PropertyPlotCurve c;
        ASSERT_TRUE(MartinHouPlots(*o, code, nCode, info, n, c));
        for (const auto& w : warnings_.items)
          EXPECT_EQ(w.find("for saturated states"), std::string::npos)
              << f << " diagram " << code << (celsius ? " in C: " : " in F: ") << w;
      }
    }
  }
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// A fluid of a user's file gets its own limit (its fitted forms agree up to
// about a thousandth of a degree R below Tc) and is named by the warning.
TEST_F(MartinHouEquations, UserFileFluidWarnsNearItsCriticalPoint) {
  if (LoadPropertyFileHeader(kData + "MYR11.MHE") < 0) ClearError();  // entered by an earlier test
  ASSERT_GT(FindSubstance("MYR11"), 150);
  InvalidateFreonDataEntry(FindSubstance("MYR11"));
  warnings.items.clear();
  ASSERT_EQ(Solve("T=T_crit(MYR11)-0.0001\nv=Volume(MYR11,T=T,x=0.5)\n"), 0) << alerts.last_text;
  bool named = false;
  for (const auto& w : warnings.items)
    named = named || (w.find("for saturated states") != std::string::npos && w.find("MYR11") != std::string::npos);
  EXPECT_TRUE(named);
  warnings.items.clear();
  ASSERT_EQ(Solve("T=T_crit(MYR11)-20\nv=Volume(MYR11,T=T,x=0.5)\n"), 0) << alerts.last_text;
  EXPECT_TRUE(warnings.items.empty());
}

}  // namespace
}  // namespace zor
