// Property-diagram points of water.
#include "properties/eos/steam_plots.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "properties/eos/steam_nbs.h"
#include "properties/eos/steam_state.h"

namespace zor {
namespace {

// Sends requests straight to SteamPlots and keeps info_, n_ and curve_ between calls, so a test
// can load info_ first and check afterwards what a call left alone.
class SteamPlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The unit settings are global, so they are saved here and put back in TearDown.
    saved_ = UnitInfo();
    UnitInfo() = UnitInfoRec{};
    UnitInfo().TUnits = TUnitType::KR;
    PropertyConversionOn = true;
    ClearError();
    info_.fill(0);
  }
  void TearDown() override {
    UnitInfo() = saved_;
    ClearError();
  }
  bool Ask(int code, int nCode = 0) {
    // nCode is both input and output, so it goes through a member that tests can read back.
    nCode_ = nCode;
    return SteamPlots(o_, code, nCode_, info_, n_, curve_);
  }
  SteamNBS o_;
  InfoArray info_{};
  int nCode_ = 0, n_ = 0;
  PropertyPlotCurve curve_;
  UnitInfoRec saved_;
};

TEST_F(SteamPlotsTest, SaturationLinesMeetAtTheCriticalPoint) {
  ASSERT_TRUE(Ask(11));
  ASSERT_EQ(n_, 18);
  // Exact comparison works because this point comes from the constants, not from a state
  // calculation.
  EXPECT_EQ(curve_.x[17], 4.4298);
  EXPECT_EQ(curve_.y[17], 647.134);
  EXPECT_NEAR(curve_.y[0], 273.16, 1e-9);
  EXPECT_NEAR(curve_.x[0], 0.0, 1e-4);
  // Index 14 is point 15, where 0.15 * (15 - 18) = -0.45.
  EXPECT_NEAR(curve_.x[14], 4.4298 - 0.45, 1e-6);  // s steps of 0.15
  ASSERT_TRUE(Ask(12));
  ASSERT_EQ(n_, 14);
  EXPECT_EQ(curve_.x[0], 4.4298);
  EXPECT_NEAR(curve_.y[13], 273.16, 1e-9);
  ASSERT_TRUE(Ask(21));
  EXPECT_EQ(n_, 13);
  EXPECT_NEAR(curve_.y[12], 647.134, 1e-9);
  ASSERT_TRUE(Ask(31));
  EXPECT_EQ(n_, 24);
  EXPECT_NEAR(curve_.y[23], 22064, 1e-6);
  EXPECT_NEAR(curve_.y[0], 0.62, 1e-9);
  // On a molar basis the critical entropy and the steps scale by M.
  UnitInfo().Specific = SpecificType::Molar;
  ASSERT_TRUE(Ask(11));
  EXPECT_NEAR(curve_.x[17], 4.4298 * 18.015268, 1e-9);
  EXPECT_NEAR(curve_.x[14], (4.4298 - 0.45) * 18.015268, 1e-5);
}

TEST_F(SteamPlotsTest, DefaultValues) {
  ASSERT_TRUE(Ask(25));
  EXPECT_EQ(nCode_, 4);
  EXPECT_NEAR(info_[0], 5.0, 1e-12);
  EXPECT_NEAR(info_[1], 5.4, 1e-12);
  EXPECT_NEAR(info_[2], 5.8, 1e-12);
  EXPECT_NEAR(info_[3], 6.2, 1e-12);
  EXPECT_FALSE(curve_.allocated);
  ASSERT_TRUE(Ask(35));
  // The step is (9.5 - 5.0) / 4 = 1.125, rounded to 1.1.
  EXPECT_NEAR(info_[1], 6.1, 1e-12);
  EXPECT_NEAR(info_[3], 8.3, 1e-12);
  // Request 30 reads fractions from info_ and replaces them with temperatures; a larger fraction
  // means a lower pressure and so a lower temperature.
  for (int k = 0; k < 4; ++k) info_[k] = (k + 1) / 7.0;
  ASSERT_TRUE(Ask(30));
  EXPECT_GT(info_[0], info_[1]);
  EXPECT_GT(info_[3], 273.15);
  ASSERT_TRUE(Ask(1));
  EXPECT_EQ(info_[0], 18);
  EXPECT_NEAR(info_[1], 647.134, 1e-9);
  // Codes not answered change nothing.
  info_[0] = 123;
  // Marker values that a refused request must leave in place.
  n_ = 7;
  for (int code : {70, 88, 99, 50}) {
    EXPECT_FALSE(Ask(code, 3));
    EXPECT_EQ(nCode_, 3);
    EXPECT_EQ(info_[0], 123);
    EXPECT_EQ(n_, 7);
  }
}

TEST_F(SteamPlotsTest, LinesOfTheFamilies) {
  info_[0] = 400;  // isotherm below the critical temperature
  ASSERT_TRUE(Ask(33, 1));
  ASSERT_EQ(n_, 47);
  // Another curve in between shows that the next isotherm starts its arrays afresh.
  ASSERT_EQ(Ask(31), true);
  info_[0] = 400;
  ASSERT_TRUE(Ask(33, 1));
  // Points 17 and 18: saturated liquid and vapour at 400 K.
  EXPECT_NEAR(curve_.y[16], curve_.y[17], 1e-6);
  EXPECT_LT(curve_.x[16], 0.0011);
  EXPECT_GT(curve_.x[17], 0.5);
  // Below the critical pressure, so points are stored by fixed index and the count is exactly 22.
  info_[0] = 1000;  // isobar
  ASSERT_TRUE(Ask(13, 1));
  EXPECT_EQ(n_, 22);
  EXPECT_NEAR(curve_.y[1], 453.03, 0.05);  // saturated vapour at 1000 kPa
  EXPECT_GT(curve_.y[21], 940);
  info_[0] = 0.5;  // quality line
  ASSERT_TRUE(Ask(14, 1));
  // A lower bound, since failed states among the 22 tried are skipped.
  EXPECT_GE(n_, 20);
  info_[0] = 7.0;  // isentrope on P-h
  ASSERT_TRUE(Ask(46, 1));
  EXPECT_GE(n_, 15);
}

}  // namespace
}  // namespace zor
