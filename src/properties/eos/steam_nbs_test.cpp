// The steam property object through its C++ operations, in the user's units.
#include "properties/eos/steam_nbs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "properties/eos/iapws95.h"
#include "properties/eos/steam_hgk.h"
#include "properties/eos/steam_state.h"

namespace zor {
namespace {

class SteamNbsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = UnitInfo();
    UnitInfo() = UnitInfoRec{};  // SI, C, kPa, kJ, mass
    PropertyConversionOn = true;
    ClearError();
    MessageHelpContext = 0;
    InvalidateLastSteamState();
    InstallWarningHost(&warnings_);
  }
  void TearDown() override {
    UnitInfo() = saved_;
    ClearError();
    InstallWarningHost(nullptr);
  }
  // Sets the inputs of a two-input call.
  PropInfoItems In(int c1, double v1, int c2, double v2) {
    o.NIndVar = 2;
    o.VarType = {c1, c2, 0};
    return {v1, v2, 0};
  }
  PropInfoItems In1(int c1, double v1) {
    o.NIndVar = 1;
    o.VarType = {c1, 0, 0};
    return {v1, 0, 0};
  }
  std::string Word(double idx) { return StringByIndex(static_cast<int>(idx)); }

  SteamNBS o;
  UnitInfoRec saved_;
  CollectingWarningHost warnings_;
};

TEST_F(SteamNbsTest, StatesAgainstTheSteamTables) {
  // Superheated steam, 300 C and 1000 kPa: the 1995-formulation table values,
  // which this formulation meets within its accuracy (0.03 % in h).
  const PropInfoItems sh = In(1, 300, 2, 1000);
  EXPECT_NEAR(o.Volume(sh), 0.25799, 1e-4);
  EXPECT_NEAR(o.Enthalpy(sh), 3051.6, 1.5);
  EXPECT_NEAR(o.Entropy(sh), 7.1246, 0.003);
  EXPECT_EQ(Word(o.Phase(sh)), "superheated");
  // Compressed liquid at 300 K (26.85 C) and 101.325 kPa.
  const PropInfoItems liq = In(1, 26.85, 2, 101.325);
  EXPECT_NEAR(o.Enthalpy(liq), 112.65, 0.1);
  EXPECT_EQ(Word(o.Phase(liq)), "liquid");
  EXPECT_EQ(Word(o.Phase(In(1, 500, 2, 30000))), "supercritical");
  EXPECT_EQ(Word(o.Phase(In(1, 100, 7, 0.5))), "saturated");
  EXPECT_EQ(ErrorState, 0);
  // Saturation at 100 C: 101.42 kPa on today's temperature scale; the 1984
  // formulation, on the 1968 scale, gives 101.32.
  EXPECT_NEAR(o.P_sat(In1(1, 100)), 101.42, 0.15);
  EXPECT_NEAR(o.T_sat(In1(2, 101.322)), 100.0, 0.001);
  EXPECT_LT(o.NormalBoilingPt(In1(0, 0)), o.T_sat(In1(2, 101.325)));
  EXPECT_NEAR(o.Enthalpy_vaporization(In1(1, 100)), 2256.7, 1.0);
  const double TsatAt500 = o.T_sat(In1(2, 500));
  EXPECT_NEAR(o.Enthalpy_vaporization(In1(2, 500)), o.Enthalpy_vaporization(In1(1, TsatAt500)),
              1e-6);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(SteamNbsTest, Constants) {
  const PropInfoItems none{};
  EXPECT_NEAR(o.Tcrit(none), 373.984, 1e-9);
  EXPECT_NEAR(o.Pcrit(none), 22064, 1e-9);
  EXPECT_NEAR(o.enthalpyoffusion(none), 333.606, 0.001);
  EXPECT_NEAR(o.Ttriple(none), 0.01, 1e-9);
  UnitInfo().Specific = SpecificType::Molar;
  EXPECT_NEAR(o.vcrit(none), 0.0031059 * 18.015268, 1e-12);
  EXPECT_NEAR(o.enthalpyoffusion(none), 6010, 1e-9);
  EXPECT_EQ(o.LJ_sigma(none), 2.641E-10);
  UnitInfo().Units = UnitType::Eng;
  EXPECT_EQ(o.LJ_sigma(none), 8.6646981627296583E-10);
  EXPECT_EQ(o.LJ_ek(none), 1456.38);
  EXPECT_EQ(o.MolarMass(none), 18.015268);
  EXPECT_EQ(o.isIdealGas(none), 0);
}

TEST_F(SteamNbsTest, FactoryAndIce) {
  auto ice = MakeSteamObject(kSubstanceIce);
  ASSERT_TRUE(ice);
  EXPECT_TRUE(static_cast<SteamNBS*>(ice.get())->isIce);
  auto water = MakeSteamObject(kSubstanceWater);
  ASSERT_TRUE(water);
  EXPECT_FALSE(static_cast<SteamNBS*>(water.get())->isIce);
  EXPECT_FALSE(MakeSteamObject(27));
  // Ice at -10 C: the ice correlation of conductivity, no viscosity.
  o.isIce = true;
  EXPECT_NEAR(o.Conductivity(In(1, -10, 2, 101.325)), 2.1255, 1e-4);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(Word(o.Phase(In(1, -10, 2, 101.325))), "liquid");
  EXPECT_GT(o.Viscosity(In(1, -10, 2, 101.325)), 0);
  EXPECT_EQ(ErrorState, kMsgDataNotForConditions);
}

TEST_F(SteamNbsTest, TransportProperties) {
  // Liquid conductivity reduced by 317.763 kg/m^3: 607.2 mW/(m K) at 25 C
  // in the steam tables (a reducing density of 321.97 would give 2 % less).
  EXPECT_NEAR(o.Conductivity(In(1, 25, 2, 101.325)), 0.6072, 0.001);
  EXPECT_NEAR(o.Conductivity(In(1, 50, 2, 101.325)), 0.6436, 0.001);
  EXPECT_NEAR(o.Viscosity(In(1, 26.85, 2, 100)), 854.2e-6, 1.5e-6);
  // Low-pressure steam at 400 C: 24.5 uPa s and 54.5 mW/(m K).
  EXPECT_NEAR(o.Viscosity(In(1, 400, 2, 100)), 24.45e-6, 0.2e-6);
  EXPECT_NEAR(o.Conductivity(In(1, 400, 2, 100)), 0.0545, 0.001);
  EXPECT_NEAR(o.Prandtl(In(1, 25, 2, 101.325)), 6.1, 0.15);
  EXPECT_EQ(ErrorState, 0);
  // English units: lbm/(ft h) and Btu/(h ft F).
  UnitInfo().Units = UnitType::Eng;
  EXPECT_NEAR(o.Conductivity(In(1, 77, 2, 14.696)), 0.6072 * 0.5778, 0.001);
  UnitInfo().Units = UnitType::SI;
  // Two-phase states are refused; the dome's edges are accepted.
  EXPECT_EQ(o.Viscosity(In(1, 100, 7, 0.5)), -999);
  EXPECT_EQ(ErrorState, kMsgTwoPhaseUndetermined);
  EXPECT_EQ(Placeholder[1], "Viscosity");
  EXPECT_EQ(Placeholder[2], "0.5");
  EXPECT_EQ(MessageHelpContext, 144);
  ClearError();
  EXPECT_GT(o.Viscosity(In(1, 100, 7, 1)), 0);
  EXPECT_EQ(ErrorState, 0);
  o.Checking = true;
  EXPECT_EQ(o.Conductivity(In(1, 25, 2, 100)), -999);
  EXPECT_EQ(ErrorState, 0);
  o.Checking = false;
  ClearError();
  EXPECT_EQ(o.Prandtl(In1(1, 25)), -999);
  EXPECT_EQ(ErrorState, kMsgNeedsTwoInputs);
}

TEST_F(SteamNbsTest, SurfaceTension) {
  UnitInfo().TUnits = TUnitType::KR;
  EXPECT_NEAR(o.SurfaceTension(In1(1, 300)), 0.07168, 1e-5);
  EXPECT_NEAR(o.SurfaceTension(In1(1, 373.15)), 0.05891, 1e-5);
  EXPECT_NEAR(o.SurfaceTension(In1(1, 273.15)), 0.07565, 1e-5);
  EXPECT_EQ(o.SurfaceTension(In1(1, 647.08)), 0);
  EXPECT_TRUE(warnings_.items.empty());
  EXPECT_EQ(o.SurfaceTension(In1(1, 650)), 0);
  ASSERT_EQ(warnings_.items.size(), 1u);
  EXPECT_NE(warnings_.items[0].find("273.15 K < T < 647.09 K"), std::string::npos);
  EXPECT_NE(warnings_.items[0].find("650 K"), std::string::npos);
  EXPECT_EQ(o.SurfaceTension(In1(2, 100)), -999);
  EXPECT_EQ(ErrorState, kMsgOnlyTemperatureArg);
}

// States beyond the range the formulation's authors give (the fluid to
// 4000 K and 4000 MPa, the liquid no higher than the melting pressure of ice)
// and the ice below the 173.15 K its correlations start at are computed but
// warned about, as the other fluids warn; states within it are not, ice
// above 173.15 K included, and the text names the limits checked.
TEST_F(SteamNbsTest, StatesBeyondTheFormulationsRangeWarn) {
  struct Case {
    double T, P;  // C, kPa
    const char* warning;  // part of the one warning expected, or nullptr
  } const cases[] = {
      {500, 100, nullptr},
      {1000, 1.5e6, nullptr},
      {3000, 100, nullptr},        // far above 1273 K, within 4000 K
      {500, 2e6, nullptr},         // 2000 MPa
      {25, 9e5, nullptr},          // compressed liquid below the melting pressure
      {-73.15, 100, nullptr},      // 200 K: ice
      {-100, 100, nullptr},        // 173.15 K
      {4000, 100, "Temperature is out of range"},
      {4000, 100, "173.15 K <= T <= 4000 K"},
      {-123.15, 100, "173.15 K <= T <= 4000 K"},  // 150 K: colder than the ice correlations
      {1000, 5e6, "P <= 4000 MPa"},
      {25, 1.5e6, "MPa (ice melts there at"},  // liquid beyond the ice VI line (about 1000 MPa)
  };
  for (const Case& c : cases) {
    warnings_.items.clear();
    ClearError();
    InvalidateLastSteamState();
    const double h = o.Enthalpy(In(1, c.T, 2, c.P));
    EXPECT_EQ(ErrorState, 0) << c.T;
    EXPECT_TRUE(std::isfinite(h) && std::fabs(h) != 999) << c.T << " " << h;
    if (c.warning == nullptr) {
      EXPECT_TRUE(warnings_.items.empty()) << c.T << " " << c.P << ": " << warnings_.items.front();
    } else {
      ASSERT_EQ(warnings_.items.size(), 1u) << c.T << " " << c.P;
      EXPECT_NE(warnings_.items[0].find(c.warning), std::string::npos) << warnings_.items[0];
    }
  }
  // The melting pressure of ice on its published curves: ice VI at its
  // triple point with ice VII (2216 MPa at 355 K) and at 300 K.
  EXPECT_NEAR(IceMeltingPressure(355) / 1000, 2216, 3);
  EXPECT_NEAR(IceMeltingPressure(300) / 1000, 997, 5);
}

TEST_F(SteamNbsTest, ColdWaterAboveTheMeltingPressureOfIceIsLiquid) {
  // Below 273.15 K water is ice up to the melting pressure of ice Ih and
  // liquid above it. Liquid rows carry the IAPWS-95 enthalpy, which this
  // formulation meets within its agreement there (wider toward 251 K).
  UnitInfo().TUnits = TUnitType::KR;
  struct Case {
    double T, P;          // K, MPa
    double h, tol;        // kJ/kg; tol 0: ice (about -340 kJ/kg or below)
    const char* warning;  // part of the one warning expected, or nullptr
  } const cases[] = {
      {270, 0.1, 0, 0, nullptr},         // ice
      {270, 100, 83.128, 0.2, nullptr},  // melting pressure about 40 MPa
      {270, 200, 170.394, 0.2, nullptr},
      {260, 100, 0, 0, nullptr},         // ice: melting pressure 139.4 MPa
      {260, 150, 90.078, 2, nullptr},
      {252, 210, 114.822, 8, nullptr},   // melting pressure 203.5 MPa
      {240, 215, 0, 0, "P <= 209.9 MPa for ice"},       // no ice Ih there
      {250, 230, 0, -1, "T >= 251.165 K for the liquid"},  // no stable liquid
      {260, 500, 0, -1, "MPa (ice melts there at 260 K)"},  // ice V
  };
  for (const Case& c : cases) {
    ClearError();
    InvalidateLastSteamState();
    const double v = o.Volume(In(1, c.T, 2, c.P * 1000));
    warnings_.items.clear();
    const double h = o.Enthalpy(In(1, c.T, 2, c.P * 1000));
    EXPECT_EQ(ErrorState, 0) << c.T << " " << c.P;
    if (c.tol > 0) EXPECT_NEAR(h, c.h, c.tol) << c.T << " " << c.P;
    if (c.tol == 0) EXPECT_LT(h, -300) << c.T << " " << c.P;
    // Liquid is denser than ice Ih (1.09e-3 m^3/kg).
    if (c.tol != 0) EXPECT_LT(v, 1.0e-3) << c.T << " " << c.P;
    if (c.warning == nullptr) {
      EXPECT_TRUE(warnings_.items.empty()) << c.T << " " << c.P << ": " << warnings_.items.front();
    } else {
      ASSERT_EQ(warnings_.items.size(), 1u) << c.T << " " << c.P;
      EXPECT_NE(warnings_.items[0].find(c.warning), std::string::npos) << warnings_.items[0];
    }
  }
  // The melting curves at their triple points: Ih-III-liquid, III-V-liquid
  // and V-VI-liquid.
  EXPECT_NEAR(hgk::IceIhMeltingPressure(251.165), 209.9, 0.1);
  EXPECT_NEAR(IceMeltingPressure(256.164) / 1000, 350.1, 0.1);
  EXPECT_NEAR(IceMeltingPressure(273.3099) / 1000, 632.4, 0.1);
}

TEST_F(SteamNbsTest, DerivedProperties) {
  UnitInfo().TUnits = TUnitType::KR;
  auto Liq = [&] { return In(1, 298.15, 2, 101.325); };
  EXPECT_NEAR(o.SpecHeat(Liq()), 4.181, 0.005);
  EXPECT_NEAR(o.CVF(Liq()), 4.137, 0.01);
  EXPECT_NEAR(o.SoundSpeed(Liq()), 1496.7, 1.5);
  EXPECT_NEAR(o.VolExpCoef(Liq()), 2.57e-4, 0.03e-4);
  EXPECT_EQ(ErrorState, 0);
  // Cold water: cp 4.228 kJ/(kg K) and 1401 m/s (table values at 0 C).
  EXPECT_NEAR(o.SpecHeat(In(1, 273.15, 2, 100)), 4.228, 0.003);
  EXPECT_NEAR(o.SoundSpeed(In(1, 273.15, 2, 100)), 1401.0, 1.5);
  // The state of the inputs stays in the record.
  o.SpecHeat(In(1, 298.15, 2, 101.325));
  EXPECT_EQ(LastSteamState.T, 298.15);
  // Just above the melting point cv is differenced upward, away from ice.
  EXPECT_NEAR(o.CVF(In(1, 273.2, 2, 100)), 4.217, 0.01);
  // Dilute steam: near an ideal gas.
  auto Gas = [&] { return In(1, 500, 2, 10); };
  const double cp = o.SpecHeat(Gas());
  const double cv = o.CVF(Gas());
  EXPECT_NEAR(cp - cv, 8.3144 / 18.015268, 0.002);
  EXPECT_NEAR(o.Compressibility(Gas()), 1.0, 0.001);
  EXPECT_NEAR(o.IsentropicExponent(Gas()), cp / cv, 0.002);
  EXPECT_NEAR(o.Fugacity(Gas()), 10.0, 0.01);
  EXPECT_NEAR(o.SoundSpeed(Gas()), std::sqrt(cp / cv * 461.5 * 500), 2.0);
  EXPECT_EQ(ErrorState, 0);
  // The molar basis gives the same speed of sound.
  const double c = o.SoundSpeed(Gas());
  UnitInfo().Specific = SpecificType::Molar;
  EXPECT_NEAR(o.SoundSpeed(Gas()), c, 1e-6 * c);
  UnitInfo().Specific = SpecificType::Mass;
  // Two-phase states are refused by name.
  EXPECT_EQ(o.SpecHeat(In(1, 373.15, 7, 0.5)), -99);
  EXPECT_EQ(ErrorState, kMsgTwoPhaseUndetermined);
  EXPECT_EQ(Placeholder[1], "SpecHeat");
  EXPECT_EQ(MessageHelpContext, 139);
  ClearError();
  EXPECT_EQ(o.CVF(In(1, 373.15, 7, 0.5)), -999);
  EXPECT_EQ(Placeholder[1], "Cv");
  ClearError();
  EXPECT_EQ(o.Compressibility(In(1, 373.15, 7, 0.5)), -999);
  EXPECT_EQ(Placeholder[1], "CompressibilityFactor");
  ClearError();
  // Saturated vapour is taken just above the dome.
  EXPECT_NEAR(o.SpecHeat(In(1, 373.15, 7, 1)), 2.08, 0.05);
  EXPECT_EQ(ErrorState, 0);
  o.Checking = true;
  EXPECT_EQ(o.Fugacity(Gas()), 1);
  EXPECT_EQ(o.SpecHeat(Gas()), -99);
  o.Checking = false;
  // Indicators of the object are restored.
  o.VarType = {1, 2, 0};
  o.SpecHeat(In(2, 1000, 3, 2900));
  EXPECT_EQ(o.VarType[0], 2);
  EXPECT_EQ(o.VarType[1], 3);
}

// cv and the speed of sound of compressed liquid and dense fluid come from
// the formulation at the state's own density. References: the IAPWS-95
// release's table of single-phase states (this formulation meets them
// within 0.3 % in cv and 0.2 % in w there), and over a grid of liquid and
// dense states the program's own IAPWS-95 water within 2 % and 1 %
// (difference quotients between solved states had been off by up to 20 %).
TEST_F(SteamNbsTest, CvAndSoundSpeedOfDenseStatesFollowTheFormulation) {
  UnitInfo().TUnits = TUnitType::KR;
  struct Row { double T, PkPa, cv, w; };
  const Row release[] = {
      {300, 20002.2515, 4.06798347, 1534.92501},
      {500, 10000.3858, 3.22106219, 1271.28441},
  };
  for (const Row& r : release) {
    SCOPED_TRACE("T=" + std::to_string(r.T) + " P=" + std::to_string(r.PkPa));
    EXPECT_NEAR(o.CVF(In(1, r.T, 2, r.PkPa)), r.cv, 3e-3 * r.cv);
    EXPECT_NEAR(o.SoundSpeed(In(1, r.T, 2, r.PkPa)), r.w, 2e-3 * r.w);
    ASSERT_EQ(ErrorState, 0);
  }
  stm_IAPWS w95;
  double worstCv = 0, worstW = 0;
  for (double T : {300.0, 400.0, 500.0, 550.0, 600.0, 800.0, 1000.0}) {
    for (double PMPa : {1.0, 11.032, 30.0, 60.0, 100.0}) {
      const double P = 1000 * PMPa;
      const double cv = o.CVF(In(1, T, 2, P)), w = o.SoundSpeed(In(1, T, 2, P));
      ASSERT_EQ(ErrorState, 0) << T << " K " << P << " kPa";
      if (LastSteamState.x > 0 && T < 700) continue;  // vapour below the critical region
      w95.NIndVar = 2;
      w95.VarType = {1, 2, 0};
      const double cvRef = w95.CVF({T, P, 0}), wRef = w95.SoundSpeed({T, P, 0});
      ASSERT_EQ(ErrorState, 0);
      worstCv = std::max(worstCv, std::fabs(cv / cvRef - 1));
      worstW = std::max(worstW, std::fabs(w / wRef - 1));
    }
  }
  EXPECT_LT(worstCv, 0.02);
  EXPECT_LT(worstW, 0.01);
  // The pressure of the state's density at T is the pressure given.
  double Pback = 0, slope = 0;
  o.Volume(In(1, 550, 2, 11032));
  hgk::PressureAt(550, 1.0 / (1000 * LastSteamState.v), Pback, slope);
  EXPECT_NEAR(Pback * 1000, 11032, 1e-4 * 11032);
}

// The formulation's variables are temperature and density: a state given by
// T and v is the formulation at that density, and the other pairs with v find
// the state whose density it is. Over compressed liquid and dense fluid the
// volume of (T, P) gives P back, the energies of (T, v) are those of (T, P),
// and (P, v), (h, v), (u, v), (s, v) find the same temperature and pressure.
// (The volume search had stopped within 1E-7 m^3/kg: up to 2 % in P.)
TEST_F(SteamNbsTest, StatesWithAVolumeAreTheFormulationAtThatDensity) {
  UnitInfo().TUnits = TUnitType::KR;
  auto near = [](double got, double want, double rel, double abs) {
    return std::fabs(got - want) <= rel * std::fabs(want) + abs;
  };
  int checked = 0;
  for (double T : {300.0, 400.0, 500.0, 550.0, 600.0, 640.0, 700.0}) {
    for (double P : {1000.0, 11032.0, 30000.0, 60000.0, 100000.0}) {
      const std::string at = std::to_string(T) + " K " + std::to_string(P) + " kPa";
      InvalidateLastSteamState();
      const double v = o.Volume(In(1, T, 2, P));
      const SteamStateRec ref = LastSteamState;
      ASSERT_EQ(ErrorState, 0) << at;
      if (ref.x > 0 && T < kSteamTcrit) continue;  // vapour
      ++checked;
      InvalidateLastSteamState();
      EXPECT_PRED4(near, o.Pressure(In(1, T, 6, v)), P, 1e-9, 0) << at;
      const SteamStateRec tv = LastSteamState;
      EXPECT_PRED4(near, tv.u, ref.u, 1e-10, 1e-9) << at;
      EXPECT_PRED4(near, tv.h, ref.h, 1e-10, 1e-9) << at;
      EXPECT_PRED4(near, tv.s, ref.s, 1e-10, 1e-12) << at;
      EXPECT_EQ(tv.x, ref.x) << at;
      InvalidateLastSteamState();
      EXPECT_PRED4(near, o.Temperature(In(2, P, 6, v)), T, 1e-11, 0) << at;
      EXPECT_EQ(LastSteamState.x, ref.x) << at;
      if (T < 400) continue;  // (h, v) of cold compressed liquid is not found from 100 kPa
      for (int c : {3, 4, 5}) {
        InvalidateLastSteamState();
        o.Pressure(In(c, ref.ByCode(c), 6, v));
        ASSERT_EQ(ErrorState, 0) << at << " code " << c;
        EXPECT_PRED4(near, LastSteamState.T, T, 1e-9, 0) << at << " code " << c;
        EXPECT_PRED4(near, LastSteamState.P, P, 1e-8, 0) << at << " code " << c;
      }
    }
  }
  EXPECT_GE(checked, 24);
}

// cv and the speed of sound of liquid states are the formulation's own
// derivatives: cv is du/dT at constant v, and w^2 = v^2 (T (dP/dT)_v^2 / cv -
// (dP/dv)_T), each from central differences of states given by T and v. They
// differ from IAPWS-95 (the program's Steam_IAPWS) by no more than the two
// formulations do over compressed liquid: 0.5 % in cv and 0.25 % in w.
TEST_F(SteamNbsTest, CvAndSoundSpeedOfLiquidAreTheDerivativesOfTheFormulation) {
  UnitInfo().TUnits = TUnitType::KR;
  stm_IAPWS w95;
  for (auto [T, P] : {std::pair{300.0, 11032.0}, {500.0, 30000.0}, {550.0, 11032.0}}) {
    const std::string at = std::to_string(T) + " K " + std::to_string(P) + " kPa";
    const double cv = o.CVF(In(1, T, 2, P)), w = o.SoundSpeed(In(1, T, 2, P));
    const double v = o.Volume(In(1, T, 2, P));
    ASSERT_EQ(ErrorState, 0) << at;
    const double dT = 0.01, dv = 1e-6 * v;
    const double cvq = (o.IntEnergy(In(1, T + dT, 6, v)) - o.IntEnergy(In(1, T - dT, 6, v))) / (2 * dT);
    const double dPdT = (o.Pressure(In(1, T + dT, 6, v)) - o.Pressure(In(1, T - dT, 6, v))) / (2 * dT);
    const double dPdv = (o.Pressure(In(1, T, 6, v + dv)) - o.Pressure(In(1, T, 6, v - dv))) / (2 * dv);
    ASSERT_EQ(ErrorState, 0) << at;
    EXPECT_NEAR(cv, cvq, 1e-6 * cv) << at;
    // kPa m^3/kg is 1000 m^2/s^2.
    EXPECT_NEAR(w, std::sqrt(1000 * v * v * (T * dPdT * dPdT / cv - dPdv)), 1e-5 * w) << at;
    w95.NIndVar = 2;
    w95.VarType = {1, 2, 0};
    EXPECT_NEAR(cv, w95.CVF({T, P, 0}), 5e-3 * cv) << at;
    EXPECT_NEAR(w, w95.SoundSpeed({T, P, 0}), 2.5e-3 * w) << at;
  }
}

TEST_F(SteamNbsTest, Failures) {
  EXPECT_EQ(o.Enthalpy(In(1, 300, 1, 300)), 999);
  EXPECT_EQ(ErrorState, kMsgIdenticalInputs);
  ClearError();
  EXPECT_EQ(o.T_sat(In1(1, 100)), -999);
  EXPECT_EQ(ErrorState, kMsgOnlyOneParameter);
  EXPECT_EQ(Placeholder[1], "T_sat");
  EXPECT_EQ(Placeholder[2], "pressure");
  ClearError();
  EXPECT_EQ(o.Enthalpy_vaporization(In1(3, 100)), -999);
  EXPECT_EQ(ErrorState, kMsgInputTOrP);
  ClearError();
  EXPECT_EQ(o.IntEnergy(In(1, 400, 3, 100)), 999);
  EXPECT_EQ(ErrorState, kMsgNoConvergenceWithInputs);
  EXPECT_EQ(LastSteamState.T, 999);
  ClearError();
  EXPECT_EQ(o.Phase(In(3, 100, 4, 100)), 0);
  ClearError();
  o.Checking = true;
  EXPECT_EQ(Word(o.Phase(In(1, 100, 2, 100))), "undefined");
  EXPECT_EQ(ErrorState, 0);
}

}  // namespace
}  // namespace zor
