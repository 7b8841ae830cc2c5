// Moist air end to end from equation text, checked against the ASHRAE
// psychrometric tables, and the formulation's own procedures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "properties/install.h"
#include "properties/moistair/moistair.h"
#include "properties/moistair/moistair_formulation.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

class MoistAir : public testing_support::DefaultUnitsTextTest {
 protected:
  void SetUp() override {
    DefaultUnitsTextTest::SetUp();
    if (SubstanceCount() < 1) BuildSubstanceTable({});
  }
};

TEST_F(MoistAir, StateAt25CHalfSaturatedMatchesAshraeTables) {
  ASSERT_EQ(Solve("P=101.325\n"
                  "w=HumRat(AirH2O,T=25,P=P,R=0.5)\n"
                  "h=Enthalpy(AirH2O,T=25,P=P,R=0.5)\n"
                  "v=Volume(AirH2O,T=25,P=P,R=0.5)\n"
                  "rho=Density(AirH2O,T=25,P=P,R=0.5)\n"
                  "Td=DewPoint(AirH2O,T=25,P=P,R=0.5)\n"
                  "Tw=WetBulb(AirH2O,T=25,P=P,R=0.5)"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("w"), 0.009882, 2e-6);
  EXPECT_NEAR(Value("h"), 50.34, 0.05);
  EXPECT_NEAR(Value("v"), 0.858, 5e-4);
  EXPECT_NEAR(Value("rho") * Value("v"), 1.0, 1e-12);
  EXPECT_NEAR(Value("Td"), 13.86, 0.01);
  EXPECT_NEAR(Value("Tw"), 17.89, 0.02);
}

TEST_F(MoistAir, InversionsReturnToTheSameState) {
  // From w, h, B, D and v back to T and R.
  ASSERT_EQ(Solve("P=101.325\n"
                  "w=HumRat(AirH2O,T=25,P=P,R=0.5)\n"
                  "h=Enthalpy(AirH2O,T=25,P=P,R=0.5)\n"
                  "Tw=WetBulb(AirH2O,T=25,P=P,R=0.5)\n"
                  "Td=DewPoint(AirH2O,T=25,P=P,R=0.5)\n"
                  "v=Volume(AirH2O,T=25,P=P,R=0.5)\n"
                  "R1=RelHum(AirH2O,T=25,P=P,w=w)\n"
                  "R2=RelHum(AirH2O,T=25,P=P,B=Tw)\n"
                  "R3=RelHum(AirH2O,T=25,P=P,D=Td)\n"
                  "T1=Temperature(AirH2O,h=h,P=P,w=w)\n"
                  "T2=Temperature(AirH2O,B=Tw,P=P,R=0.5)\n"
                  "T3=Temperature(AirH2O,R=0.5,w=w,P=P)\n"
                  "T4=Temperature(AirH2O,v=v,P=P,w=w)\n"
                  "w2=HumRat(AirH2O,T=25,P=P,B=Tw)\n"
                  "w3=HumRat(AirH2O,T=25,P=P,h=h)\n"
                  "Tw2=WetBulb(AirH2O,h=h,P=P,w=w)\n"
                  "s=Entropy(AirH2O,T=25,P=P,R=0.5)\n"
                  "s2=Entropy(AirH2O,T=25,P=P,w=w)\n"
                  "sa=Entropy(Air,T=25,P=P-w*P/(w+0.62198))"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("R1"), 0.5, 1e-6);
  EXPECT_NEAR(Value("R2"), 0.5, 1e-4);
  EXPECT_NEAR(Value("R3"), 0.5, 1e-5);
  EXPECT_NEAR(Value("T1"), 25, 1e-5);
  EXPECT_NEAR(Value("T2"), 25, 0.01);
  EXPECT_NEAR(Value("T3"), 25, 1e-5);
  EXPECT_NEAR(Value("T4"), 25, 0.05);
  EXPECT_NEAR(Value("w2"), Value("w"), 2e-6);
  EXPECT_NEAR(Value("w3"), Value("w"), 1e-8);
  EXPECT_NEAR(Value("Tw2"), Value("Tw"), 1e-4);
  EXPECT_NEAR(Value("s2"), Value("s"), 1e-6);
  // Dry air at its partial pressure plus w times the vapour's entropy; steam
  // tables: 8.558 kJ/kg-K saturated at 25 C, + R ln(3.1699/1.5845) at the
  // partial pressure.
  EXPECT_NEAR((Value("s") - Value("sa")) / Value("w"), 8.558 + 0.46152 * std::log(3.1699 / 1.5845),
              0.01);
}

// Every way of giving the state of 25 C, 50 % at 101.325 kPa answers the
// same property (w = 0.0098816, h = 50.3355 kJ/kg in this formulation).
TEST_F(MoistAir, EveryInputCombinationGivesTheSameState) {
  const std::string base =
      "P=101.325\nw0=HumRat(AirH2O,T=25,P=P,R=0.5)\nh0=Enthalpy(AirH2O,T=25,P=P,R=0.5)\n"
      "v0=Volume(AirH2O,T=25,P=P,R=0.5)\nB0=WetBulb(AirH2O,T=25,P=P,R=0.5)\n"
      "D0=DewPoint(AirH2O,T=25,P=P,R=0.5)\n";
  struct Case {
    const char* eq;
    const char* ref;  // variable of the base state, or "" for a number
    double value, tol;
  };
  const Case cases[] = {
      {"x=RelHum(AirH2O,T=25,P=P,v=v0)", "", 0.5, 2e-3},
      {"x=RelHum(AirH2O,h=h0,P=P,w=w0)", "", 0.5, 1e-6},
      {"x=RelHum(AirH2O,B=B0,P=P,w=w0)", "", 0.5, 1e-3},
      {"x=RelHum(AirH2O,T=25,P=P,h=h0)", "", 0.5, 1e-6},
      {"x=HumRat(AirH2O,T=25,P=P,v=v0)", "w0", 0, 5e-5},
      {"x=HumRat(AirH2O,D=D0,P=P,T=25)", "w0", 0, 1e-7},
      {"x=HumRat(AirH2O,h=h0,P=P,R=0.5)", "w0", 0, 1e-7},
      {"x=HumRat(AirH2O,B=B0,P=P,R=0.5)", "w0", 0, 1e-5},
      {"x=Enthalpy(AirH2O,T=25,P=P,D=D0)", "h0", 0, 1e-4},
      {"x=Enthalpy(AirH2O,R=0.5,P=P,w=w0)", "h0", 0, 1e-4},
      {"x=Enthalpy(AirH2O,v=v0,P=P,R=0.5)", "h0", 0, 0.1},
      {"x=DewPoint(AirH2O,T=25,P=P,w=w0)", "D0", 0, 1e-4},
      {"x=DewPoint(AirH2O,R=0.5,P=P,w=w0)", "D0", 0, 1e-4},
      {"x=DewPoint(AirH2O,T=25,P=P,B=B0)", "D0", 0, 0.01},
      {"x=WetBulb(AirH2O,T=25,P=P,D=D0)", "B0", 0, 1e-3},
      {"x=WetBulb(AirH2O,R=0.5,P=P,w=w0)", "B0", 0, 1e-3},
      {"x=WetBulb(AirH2O,T=25,P=P,h=h0)", "B0", 0, 1e-3},
      {"x=Temperature(AirH2O,h=h0,P=P,R=0.5)", "", 25, 1e-4},
      {"x=Temperature(AirH2O,v=v0,P=P,R=0.5)", "", 25, 0.05},
      {"x=Volume(AirH2O,T=25,P=P,w=w0)", "v0", 0, 1e-6},
      {"x=Volume(AirH2O,T=25,P=P,D=D0)", "v0", 0, 1e-6},
      {"x=Volume(AirH2O,T=25,P=P,B=B0)", "v0", 0, 1e-5},
      {"x=Volume(AirH2O,h=h0,P=P,R=0.5)", "v0", 0, 1e-6},
      {"x=IntEnergy(AirH2O,h=h0,P=P,w=w0)-(h0-P*v0)", "", 0, 1e-4},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_EQ(Solve(base + c.eq), 0) << c.eq << ": " << alerts.last_text;
    const double want = c.ref[0] ? Value(c.ref) : c.value;
    EXPECT_NEAR(Value("x"), want, c.tol) << c.eq;
  }
  SetUp();
  ASSERT_EQ(Solve(base), 0);
  EXPECT_NEAR(Value("w0"), 0.0098816, 2e-7);
  EXPECT_NEAR(Value("h0"), 50.3355, 1e-3);
}

TEST_F(MoistAir, SpecificHeatsTransportAndInternalEnergy) {
  ASSERT_EQ(Solve("P=101.325\n"
                  "cp=Cp(AirH2O,T=25,P=P,R=0.5)\n"
                  "cv=Cv(AirH2O,T=25,P=P,R=0.5)\n"
                  "mu=Viscosity(AirH2O,T=25,P=P,R=0.5)\n"
                  "k=Conductivity(AirH2O,T=25,P=P,R=0.5)\n"
                  "u=IntEnergy(AirH2O,T=25,P=P,R=0.5)\n"
                  "h=Enthalpy(AirH2O,T=25,P=P,R=0.5)\n"
                  "v=Volume(AirH2O,T=25,P=P,R=0.5)"),
            0)
      << alerts.last_text;
  // cp of moist air per kg dry air: 1.006 + 1.86 w.
  EXPECT_NEAR(Value("cp"), 1.006 + 1.86 * 0.009882, 0.004);
  EXPECT_NEAR(Value("cp") - Value("cv"), (8.31441 / 28.9669) * (1 + 0.009882 / 0.62198), 0.002);
  EXPECT_NEAR(Value("mu"), 1.84e-5, 0.03e-5);
  EXPECT_NEAR(Value("k"), 0.0261, 0.0006);
  EXPECT_NEAR(Value("h") - Value("u"), 101.325 * Value("v"), 1e-6);
}

TEST_F(MoistAir, ErrorsAndUnsupportedOperations) {
  const testing_support::SolveErrorCase cases[] = {
      {"x=RelHum(AirH2O,T=25,P=101.325,R=0.5)", "same as the dependent variable"},
      {"x=HumRat(AirH2O,T=25,P=101.325,R=1.0000002)", "must be between 0 and 1"},
      {"x=Enthalpy(AirH2O,T=120,P=101.325,R=1)", "water vapor pressure is greater"},
      {"x=MolarMass(AirH2O)", "MolarMass=(1+HumRat)"},
      {"x=Prandtl(AirH2O,T=25,P=101.325,R=0.5)", "Prandtl is not available for moist air"},
      {"x=Volume(AirH2O,T=25,h=50,B=20)", "requires temperature (T), pressure (P)"},
      {"x=HumRat(AirH2O,T=25,P=101.325,w=0.01)", "humidity ratio can not be determined"},
      {"x=Enthalpy(AirH2O,T=25,P=101.325,w=-0.01)", "negative"},
      {"x=Pressure(AirH2O,T=25,h=50,R=0.5)", "Pressure is not available for moist air"},
      // A wet bulb above the dry bulb, through every route that takes the
      // humidity ratio from them.
      {"x=RelHum(AirH2O,T=25,P=101.325,B=28)", "wet-bulb temperature is above the dry-bulb"},
      {"x=HumRat(AirH2O,T=25,P=101.325,B=28)", "wet-bulb temperature is above the dry-bulb"},
      {"x=DewPoint(AirH2O,T=25,P=101.325,B=28)", "wet-bulb temperature is above the dry-bulb"},
      {"x=Enthalpy(AirH2O,T=25,P=101.325,B=28)", "wet-bulb temperature is above the dry-bulb"},
      {"x=Volume(AirH2O,T=25,P=101.325,B=28)", "wet-bulb temperature is above the dry-bulb"},
      // More water vapour than saturated air holds there.
      {"x=RelHum(AirH2O,T=100,P=200,w=1)", "above saturation"},
      {"x=WetBulb(AirH2O,T=100,P=200,w=1)", "above saturation"},
      {"x=RelHum(AirH2O,T=25,P=101.325,h=200)", "above saturation"},
      // Saturated air at its boiling point: R = 1 is taken as 0.999 for the
      // value, not for whether the state exists.
      {"x=HumRat(AirH2O,T=100,P=101.325,R=1)", "water vapor pressure is greater"},
      {"x=HumRat(AirH2O,T=80,P=40,R=1)", "water vapor pressure is greater"},
      // Dry air has no dew point.
      {"x=DewPoint(AirH2O,T=25,P=101.325,R=0)", "dew point can not be determined"},
      {"x=DewPoint(AirH2O,T=25,P=101.325,w=0)", "dew point can not be determined"},
  };
  ExpectSolveErrors(cases);
  // R = 1 to HumRat is taken as 0.999; a hair above 1 is accepted.
  SetUp();
  ASSERT_EQ(Solve("w1=HumRat(AirH2O,T=25,P=101.325,R=1)\n"
                  "w2=HumRat(AirH2O,T=25,P=101.325,R=0.999)\n"
                  "w3=HumRat(AirH2O,T=25,P=101.325,R=1.00000005)"),
            0)
      << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("w1"), Value("w2"));
  EXPECT_DOUBLE_EQ(Value("w3"), Value("w2"));
  // A wet bulb equal to the dry bulb is saturated air.
  SetUp();
  ASSERT_EQ(Solve("T_db = 25\nT_wb = WetBulb(AirH2O,T=T_db,P=101.325,R=1)\nr = RelHum(AirH2O,T=T_db,P=101.325,B=T_wb)\n"
                  "r2 = RelHum(AirH2O,T=T_db,P=101.325,B=T_db)"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("r"), 1, 1e-4);
  EXPECT_NEAR(Value("r2"), 1, 1e-4);
}

// The wet bulb of air hotter than water boils at its pressure: the wet bulb
// itself is below boiling, and taking the humidity ratio back from it gives
// the one the state started with, over dry bulbs up to 200 C and pressures
// from 50 to 500 kPa.
TEST_F(MoistAir, WetBulbGivesBackTheHumidityRatioUpTo200C) {
  int states = 0;
  for (double T : {25.0, 60.0, 90.0, 102.0, 120.0, 150.0, 200.0}) {
    for (double P : {50.0, 101.325, 200.0, 500.0}) {
      const double pSat = psych::SatPressure(T + 273.15);
      for (double w : {0.002, 0.02, 0.1, 0.5}) {
        const double pv = w * P / (w + psych::kMWRatio);
        if (pv >= 0.95 * std::min(P, pSat)) continue;
        SCOPED_TRACE("T=" + std::to_string(T) + " P=" + std::to_string(P) + " w=" + std::to_string(w));
        SetUp();
        ASSERT_EQ(Solve("T=" + std::to_string(T) + "\nP=" + std::to_string(P) + "\nw=" + std::to_string(w) +
                        "\nB=WetBulb(AirH2O,T=T,P=P,w=w)\nw2=HumRat(AirH2O,T=T,B=B,P=P)"),
                  0)
            << alerts.last_text;
        EXPECT_LT(Value("B"), T);
        EXPECT_LT(psych::SatPressure(Value("B") + 273.15), P);
        EXPECT_NEAR(Value("w2"), w, 1e-5 * (1 + w));
        ++states;
      }
    }
  }
  EXPECT_GT(states, 50);
}

// The saturation pressure of water vapour is continuous where the
// correlation hands over to the steam formulation (just below 100 C): the
// two are on different temperature scales, which once made a step of
// -0.09 % there. Saturated air at its boiling point does not exist.
TEST_F(MoistAir, SaturationPressureIsContinuousWhereSteamTakesOver) {
  ASSERT_EQ(Solve("w1=HumRat(AirH2O,T=99.849,P=200,R=0.999)\n"
                  "w2=HumRat(AirH2O,T=99.851,P=200,R=0.999)"),
            0)
      << alerts.last_text;
  auto pws = [&](const char* w) { return 200 * Value(w) / (0.62198 + Value(w)) / 0.999; };
  // 0.002 K apart: the pressures differ by the slope (3.6 kPa/K) times 0.002 K.
  EXPECT_NEAR(pws("w2") - pws("w1"), 0.0072, 0.005);
}

// Above 100 C every property takes water's saturation pressure from one
// curve: the dew point, the temperature from w and R and the relative
// humidity from the dew point come back to the state they came from.
TEST_F(MoistAir, InversionsAbove100CReturnToTheState) {
  ASSERT_EQ(Solve("$UnitSystem SI K kPa kJ mass\n"
                  "w=HumRat(AirH2O,T=403.15,P=500,D=393.15)\n"
                  "D=DewPoint(AirH2O,T=403.15,P=500,w=w)\n"
                  "Tb=Temperature(AirH2O,P=500,w=w,R=1)\n"
                  "w2=HumRat(AirH2O,T=403.15,P=500,R=0.8)\n"
                  "T2=Temperature(AirH2O,P=500,w=w2,R=0.8)\n"
                  "D2=DewPoint(AirH2O,T=403.15,P=500,R=0.8)\n"
                  "R2=RelHum(AirH2O,T=403.15,P=500,D=D2)"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("D"), 393.15, 1e-5);
  EXPECT_NEAR(Value("Tb"), 393.15, 1e-5);
  EXPECT_NEAR(Value("T2"), 403.15, 1e-5);
  EXPECT_NEAR(Value("R2"), 0.8, 1e-8);
}

// Saturated air does not cool by evaporation: its wet bulb is its dry bulb,
// also where the dry bulb is just below boiling at the pressure and the
// balance is steepest; close to saturation the wet bulb is just below it
// and gives the relative humidity back.
TEST_F(MoistAir, WetBulbAtAndNearSaturationUpToBoiling) {
  const struct {
    double T, P, R;
  } cases[] = {{120, 200, 1},          {120, 200, 0.999},    {120, 200, 0.99},    {25, 101.325, 1},
               {99.9, 101.325, 0.999}, {150, 500, 0.9999},   {60, 50, 0.999}};
  for (const auto& c : cases) {
    const std::string state = "T=" + std::to_string(c.T) + ",P=" + std::to_string(c.P);
    SCOPED_TRACE(state + " R=" + std::to_string(c.R));
    SetUp();
    ASSERT_EQ(Solve("B=WetBulb(AirH2O," + state + ",R=" + std::to_string(c.R) + ")\nr=RelHum(AirH2O," + state +
                    ",B=B)"),
              0)
        << alerts.last_text;
    if (c.R == 1) EXPECT_EQ(Value("B"), c.T);
    EXPECT_LE(Value("B"), c.T);
    EXPECT_NEAR(Value("r"), c.R, 1e-4);
  }
}

TEST_F(MoistAir, SaturationNearFreezingAndEnglishUnits) {
  // Dew point and wet bulb never exceed the dry bulb; at saturation all agree.
  ASSERT_EQ(Solve("Td=DewPoint(AirH2O,T=10,P=101.325,R=1)\n"
                  "Tw=WetBulb(AirH2O,T=10,P=101.325,R=1)\n"
                  "Td0=DewPoint(AirH2O,T=2,P=101.325,R=0.3)\n"
                  "Tw0=WetBulb(AirH2O,T=2,P=101.325,R=0.3)"),
            0)
      << alerts.last_text;
  EXPECT_LE(Value("Td"), 10.0);
  EXPECT_NEAR(Value("Td"), 10.0, 1e-3);
  EXPECT_LE(Value("Tw"), 10.0);
  EXPECT_NEAR(Value("Tw"), 10.0, 0.01);
  EXPECT_LT(Value("Td0"), -10.0);  // frost point over ice
  EXPECT_LT(Value("Tw0"), 0.0);

  // 77 F, 14.696 psia, 50 %: w 0.00988, h 31.6 Btu/lb (from 0 F).
  SetUp();
  UnitInfo().Units = UnitType::Eng;
  ASSERT_EQ(Solve("w=HumRat(AirH2O,T=77,P=14.696,R=0.5)\n"
                  "h=Enthalpy(AirH2O,T=77,P=14.696,R=0.5)"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("w"), 0.00988, 2e-5);
  EXPECT_NEAR(Value("h"), 0.240 * 77 + 0.00988 * (1061 + 0.444 * 77), 0.1);
}

TEST_F(MoistAir, StatesGivenByEnthalpyAndMolarBasis) {
  ASSERT_EQ(Solve("P=101.325\n"
                  "w=HumRat(AirH2O,T=60,P=P,R=0.2)\n"
                  "h=Enthalpy(AirH2O,T=60,P=P,w=w)\n"
                  "T1=Temperature(AirH2O,h=h,P=P,w=w)\n"
                  "v1=Volume(AirH2O,T=60,P=P,w=w)\n"
                  "v2=Volume(AirH2O,h=h,P=P,w=w)\n"
                  "c1=Cp(AirH2O,T=60,P=P,w=w)\n"
                  "c2=Cp(AirH2O,h=h,P=P,w=w)\n"
                  "Tw=WetBulb(AirH2O,T=1,P=P,R=0.9)\n"
                  "Tw1=WetBulb(AirH2O,T=1,P=P,R=0.999)"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("T1"), 60, 1e-5);  // h above h(298 K): the start moves up
  EXPECT_NEAR(Value("v2"), Value("v1"), 1e-8);
  EXPECT_NEAR(Value("c2"), Value("c1"), 1e-6);
  EXPECT_LT(Value("Tw"), 1.0);
  EXPECT_GT(Value("Tw"), 0.0);
  EXPECT_NEAR(Value("Tw1"), 1.0, 0.01);

  // Molar basis: h = MW h_a + w h_g / 0.62198 with h_g per kmol of water.
  double hMass = 0, w = 0;
  {
    ASSERT_EQ(Solve("h=Enthalpy(AirH2O,T=25,P=101.325,R=0.5)\n"
                    "w=HumRat(AirH2O,T=25,P=101.325,R=0.5)"),
              0);
    hMass = Value("h");
    w = Value("w");
  }
  SetUp();
  UnitInfo().Specific = SpecificType::Molar;
  ASSERT_EQ(Solve("h=Enthalpy(AirH2O,T=25,P=101.325,R=0.5)"), 0) << alerts.last_text;
  double pws = 0;
  const double hg = psych::SatVaporEnthalpy(25, pws);  // per kmol now
  const double ha = psych::DryAirEnthalpy(25);
  EXPECT_NEAR(Value("h"), 28.9669 * ha + w * hg / 0.62198, 1e-6);
  EXPECT_NEAR(hg, 18.015268 * (hMass - ha) / w, 1e-6);
}

TEST_F(MoistAir, ChartDataForThePropertyPlot) {
  PSYCH o;
  int ncode = 0, n = 0;
  std::vector<double> info(11, 0.0), x, y;
  o.PlotData(50, ncode, info, n, x, y);
  EXPECT_EQ(ncode, 6);
  EXPECT_DOUBLE_EQ(info[1], 10);
  EXPECT_DOUBLE_EQ(info[6], 35);
  EXPECT_DOUBLE_EQ(info[8], 0);
  EXPECT_NEAR(info[9], 40, 1e-9);
  EXPECT_DOUBLE_EQ(info[10], 101.3);
  o.PlotData(51, ncode, info, n, x, y);
  ASSERT_EQ(n, 19);
  EXPECT_DOUBLE_EQ(x[0], 0);
  EXPECT_NEAR(x[18], 40, 1e-9);
  EXPECT_NEAR(y[0], 0.62198 * 0.999 * 0.6112 / (101.3 - 0.999 * 0.6112), 2e-5);
  EXPECT_GT(y[18], y[9]);
  ncode = 2;  // the 15 C wet-bulb line
  o.PlotData(53, ncode, info, n, x, y);
  ASSERT_GE(n, 3);
  EXPECT_DOUBLE_EQ(x[0], 15);
  // Drier air along the line is warmer, with less water.
  for (int i = 2; i < n; ++i) {
    EXPECT_GT(x[static_cast<size_t>(i)], x[static_cast<size_t>(i - 1)]);
    EXPECT_LT(y[static_cast<size_t>(i)], y[static_cast<size_t>(i - 1)]);
  }
  info[9] = 20;
  info[10] = 101.3;
  o.PlotData(1, ncode, info, n, x, y);
  EXPECT_EQ(ncode, 2);
  info[9] = 120;
  o.PlotData(1, ncode, info, n, x, y);
  EXPECT_EQ(ncode, -1);
  EXPECT_EQ(ErrorState, 0);
}

TEST(MoistAirFormulation, SaturationPressureAndDryAir) {
  UnitInfoRec saved = UnitInfo();
  UnitInfo() = UnitInfoRec{};
  PropertyConversionOn = true;
  ErrorState = 0;
  EXPECT_NEAR(psych::SatPressure(373.15), 101.418, 0.005);  // IAPWS-95
  EXPECT_NEAR(psych::SatPressure(273.16), 0.61165, 2e-4);
  EXPECT_NEAR(psych::SatPressure(253.15), 0.10326, 2e-4);  // over ice
  EXPECT_NEAR(psych::SatTemperature(101.418, 300), 373.15, 1e-3);
  EXPECT_NEAR(psych::DryAirEnthalpy(0), 0, 1e-12);
  EXPECT_NEAR(psych::DryAirEnthalpy(25), 25.15, 0.02);
  EXPECT_NEAR(psych::WaterEnthalpy(0), -333.38, 1e-9);  // ice at 273.15 K
  double pws = 0;
  EXPECT_NEAR(psych::SatVaporEnthalpy(25, pws), 2547.2, 0.5);
  EXPECT_NEAR(pws, 3.1699, 2e-3);
  // Above 100 C the steam formulation answers: vapour at low pressure
  // (2783 kJ/kg at 150 C) and the saturation pressure.
  EXPECT_NEAR(psych::SatVaporEnthalpy(150, pws), 2783.0, 1.0);
  EXPECT_NEAR(pws, 476.2, 1.0);
  // The wet bulb equal to the dry bulb gives the saturation humidity ratio.
  double pw25 = 0;
  psych::SatVaporEnthalpy(25, pw25);
  EXPECT_NEAR(psych::WGivenB(101.325, 25, 25), 0.62198 * pw25 / (101.325 - pw25), 1e-9);
  EXPECT_EQ(ErrorState, 0);
  UnitInfo() = saved;
}

// The correlations for water hand over to the steam formulation between 371
// and 373 K: the saturation pressure and the enthalpies of the saturated
// vapour and the liquid keep their value and slope at both ends of the join
// (a step of 4E-5 in the pressure once stood at 373 K), SatPressure is the
// pws of SatVaporEnthalpy, and the joined pressure stays within the
// correlations' agreement with IAPWS-95.
TEST(MoistAirFormulation, WaterJoinsTheSteamFormulationSmoothly) {
  UnitInfoRec saved = UnitInfo();
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  PropertyConversionOn = true;
  ErrorState = 0;
  auto pws = [](double T) {
    double p = 0;
    psych::SatVaporEnthalpy(T, p);
    return p;
  };
  auto hg = [](double T) {
    double p = 0;
    return psych::SatVaporEnthalpy(T, p);
  };
  const struct {
    const char* name;
    double (*f)(double);
  } props[] = {{"SatPressure", psych::SatPressure}, {"pws", +pws}, {"hg", +hg},
               {"hf", psych::WaterEnthalpy}};
  const double d = 1e-3;
  for (const auto& pr : props)
    for (double T : {371.0, 373.0}) {
      SCOPED_TRACE(std::string(pr.name) + " at " + std::to_string(T));
      const double left = (pr.f(T) - pr.f(T - d)) / d, right = (pr.f(T + d) - pr.f(T)) / d;
      EXPECT_NEAR(left, right, 1e-3 * std::fabs(right));
    }
  // IAPWS-95 (the program's Steam_IAPWS) at 371, 372 and 373 K.
  const double iapws[] = {93.879850494738, 97.325993750755, 100.876312539414};
  for (int i = 0; i < 3; ++i) {
    const double T = 371.0 + i;
    EXPECT_NEAR(psych::SatPressure(T), pws(T), 1e-12 * pws(T));
    EXPECT_NEAR(psych::SatPressure(T) / iapws[i], 1, 5e-5) << T;
  }
  EXPECT_EQ(ErrorState, 0);
  UnitInfo() = saved;
}

}  // namespace
}  // namespace zor
