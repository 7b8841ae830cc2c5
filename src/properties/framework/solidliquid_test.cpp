// The incompressible solid/liquid class on a small table whose values follow
// closed forms (c = 2 kJ/kg-K, u = 2 (T - 300), s = 2 ln(T/300)), and on the
// shipped copper table.
#include "app/engine.h"
#include "properties/framework/solidliquid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "properties/framework/factory.h"
#include "tables/lookup_files.h"

namespace zor {
namespace {

class SolidLiquid : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    saved = UnitInfo();
    UnitInfo().TUnits = TUnitType::KR;
    UnitInfo().PUnits = PUnitType::kP;
    UnitInfo().EUnits = EnergyType::kJoule;
    UnitInfo().Specific = SpecificType::Mass;
    FormatInfo().ShowWarnings = true;
    InstallWarningHost(&warnings);
    ErrorState = 0;
    k = AddSolidLiquidTable("TestLiquid", std::string(ZOR_TESTDATA_DIR) + "/framework/testdata/testliquid.txt");
    obj.ExternalStrNo = k;
    obj.NIndVar = 1;
    obj.VarType = {1, 0, 0};
    PropertyConversionOn = true;
  }
  void TearDown() override {
    UnitInfo() = saved;
    InstallWarningHost(nullptr);
    ErrorState = 0;
  }
  UnitInfoRec saved;
  CollectingWarningHost warnings;
  SolidLiquidObject obj;
  int k = 0;
};

TEST_F(SolidLiquid, InterpolatesInsideAndClampsOutsideTheTable) {
  EXPECT_DOUBLE_EQ(obj.SpecHeat({325, 0, 0}), 2.0);
  EXPECT_NEAR(obj.LinearExpCoef({325, 0, 0}), 1e-5 * 325 / 300, 1e-18);
  // Only alpha is tabulated: the volumetric coefficient is three times it.
  EXPECT_NEAR(obj.VolExpCoef({350, 0, 0}), 3 * 1e-5 * 350 / 300, 1e-18);
  EXPECT_EQ(ErrorState, 0);
  warnings.items.clear();
  EXPECT_NEAR(obj.Volume({500, 0, 0}), 0.001, 1e-15);
  ASSERT_EQ(warnings.items.size(), 1u);
  EXPECT_NE(warnings.items[0].find("The allowable range is 300 K to 400 K.  The temperature has been set to 400 K."),
            std::string::npos)
      << warnings.items[0];
}

TEST_F(SolidLiquid, EnergyAndEntropyAreExtrapolatedWithTheSpecificHeat) {
  EXPECT_NEAR(obj.IntEnergy({350, 0, 0}), 100.0, 1e-12);
  warnings.items.clear();
  EXPECT_NEAR(obj.IntEnergy({250, 0, 0}), -100.0, 1e-12);  // u(300) + c (250 - 300)
  EXPECT_NEAR(obj.Entropy({450, 0, 0}), 2 * std::log(450.0 / 300.0), 1e-12);
  bool extrapolated = false;
  for (const std::string& w : warnings.items)
    extrapolated = extrapolated || w.find("The value has been extrapolated.") != std::string::npos;
  EXPECT_TRUE(extrapolated);
  // h = u + P v with T and P given in either order.
  obj.NIndVar = 2;
  obj.VarType = {2, 1, 0};
  EXPECT_NEAR(obj.Enthalpy({500, 350, 0}), 100.0 + 500 * 0.001, 1e-12);
  EXPECT_EQ(obj.NIndVar, 2);
  EXPECT_EQ(obj.VarType[0], 2);
}

TEST_F(SolidLiquid, ConstantsAndInputChecks) {
  obj.NIndVar = 0;
  EXPECT_DOUBLE_EQ(obj.MolarMass({0, 0, 0}), 18.0);
  EXPECT_EQ(StringByIndex(static_cast<int>(obj.Phase({0, 0, 0}))), "incompressible liquid");
  EXPECT_NEAR(obj.FreezingPt({0, 0, 0}), 273.0, 1e-12);
  // Missing constant (row 4): 833 naming it.
  EXPECT_DOUBLE_EQ(obj.enthalpyoffusion({0, 0, 0}), kPropertyFailed);
  EXPECT_EQ(ErrorState, kMsgNoData);
  EXPECT_EQ(Placeholder[1], "Enthalpy_fusion");
  ErrorState = 0;
  // A constant with an input: 835; a temperature function with P: 831.
  obj.NIndVar = 1;
  EXPECT_DOUBLE_EQ(obj.MolarMass({300, 0, 0}), kPropertyFailed);
  EXPECT_EQ(ErrorState, kMsgNoInputs);
  ErrorState = 0;
  obj.NIndVar = 2;
  obj.VarType = {1, 2, 0};
  EXPECT_DOUBLE_EQ(obj.SpecHeat({300, 100, 0}), kPropertyFailed);
  EXPECT_EQ(ErrorState, kMsgInputT);
  ErrorState = 0;
  // No such column: 833 naming the property.
  obj.NIndVar = 1;
  obj.VarType = {1, 0, 0};
  EXPECT_DOUBLE_EQ(obj.Viscosity({300, 0, 0}), kPropertyFailed);
  EXPECT_EQ(ErrorState, kMsgNoData);
  EXPECT_EQ(Placeholder[1], "Viscosity");
  ErrorState = 0;
  // Molar basis: specific values times the molar mass.
  UnitInfo().Specific = SpecificType::Molar;
  EXPECT_NEAR(obj.IntEnergy({350, 0, 0}), 100.0 * 18, 1e-9);
}

TEST_F(SolidLiquid, ShippedCopperTableGivesHandbookValues) {
  const int cu = FindSolidLiquid("Copper");
  ASSERT_GT(cu, 0) << "the shipped tables were not found";
  SolidLiquidObject copper;
  copper.ExternalStrNo = cu;
  copper.NIndVar = 1;
  copper.VarType = {1, 0, 0};
  EXPECT_NEAR(copper.Conductivity({300, 0, 0}), 401.0, 1e-9);
  EXPECT_NEAR(copper.SpecHeat({300, 0, 0}), 0.385, 1e-12);
  EXPECT_NEAR(1.0 / copper.Volume({300, 0, 0}), 8933.0, 1e-9);
  EXPECT_EQ(ErrorState, 0);
}

}  // namespace
}  // namespace zor
