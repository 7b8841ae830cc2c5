#include "plots/readout/property_state.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "properties/eos/eos_test_support.h"

namespace zor {
namespace {

class PropertyReadout : public testing_support::PropertyTest {
 protected:
  void SetUp() override { SetUpProperties(0, true); }
};

TEST_F(PropertyReadout, WaterTSDiagram) {
  const int water = FindSubstance("Water");
  ASSERT_GT(water, 0);
  const uint8_t units = 1 | 2 | 8 | 16;  // defined, SI, K, mass, kPa
  UnitInfo().TUnits = TUnitType::CF;  // the plot's own units apply
  const UnitInfoRec before = UnitInfo();
  SetError(kMsgPropertyNotAvailable);
  const int pending = ErrorState;

  const std::string dome = PropertyStateTextOf(water, units, -11, "plain", 400, 4.0, 0);
  // Saturation pressure of water at 400 K and a quality between the branches.
  EXPECT_NE(dome.find("   P=245.5 kPa"), std::string::npos) << dome;
  EXPECT_NE(dome.find("   x=0.4"), std::string::npos) << dome;
  EXPECT_NE(dome.find("   P="), std::string::npos) << dome;
  EXPECT_NE(dome.find("   h="), std::string::npos) << dome;
  EXPECT_NE(dome.find("   x="), std::string::npos) << dome;
  EXPECT_NE(dome.find("   v="), std::string::npos) << dome;
  const std::string superheated = PropertyStateTextOf(water, units, -11, "", 700, 7.5, 0);
  EXPECT_NE(superheated.find("   P="), std::string::npos) << superheated;
  EXPECT_EQ(superheated.find("   x="), std::string::npos) << superheated;
  EXPECT_EQ(UnitInfo(), before);
  EXPECT_EQ(ErrorState, pending);
  ClearError();

}

TEST_F(PropertyReadout, PsychrometricChart) {
  const int air = FindSubstance("AirH2O");
  ASSERT_GT(air, 0);
  const uint8_t units = 1 | 2 | 4 | 8 | 16;  // defined, SI, C, mass, kPa
  const UnitInfoRec before = UnitInfo();
  const std::string s = PropertyStateTextOf(air, units, -51, "T=25   w=0.01", 0.01, 25, 101.325);
  // 25 C and w = 0.01 at sea level: about half saturated, dew point 14 C,
  // wet bulb 18 C, as psychrometric charts read.
  for (const char* part : {"T=25.0 ", "   w=", "   rh=0.506", "   h=50.6", "   WB=18.0", "   DP=14.0", "   v=0.858"})
    EXPECT_NE(s.find(part), std::string::npos) << part << " in " << s;
  // Above saturation: the plain read-out stays.
  const std::string wet = PropertyStateTextOf(air, units, -51, "plain", 0.05, 25, 101.325);
  EXPECT_EQ(wet, "plain");
  EXPECT_EQ(UnitInfo(), before);
  EXPECT_EQ(ErrorState, 0);
}

}  // namespace
}  // namespace zor
