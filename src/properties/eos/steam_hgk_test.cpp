// Checks of the 1984 steam formulation against the published NBS/NRC table
// values and the formulation's own reference state.
#include "properties/eos/steam_hgk.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"

namespace zor::hgk {
namespace {

class HgkTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

TEST_F(HgkTest, SaturationPressuresMatchTheTables) {
  // NBS/NRC tables (IPTS-68 temperatures): 0.0061173, 1.0132, 15.537, 85.838,
  // 165.21 bar.
  const struct { double T, P; } cases[] = {
      {273.16, 0.00061173}, {373.15, 0.101322}, {473.15, 1.55365},
      {573.15, 8.583784},   {623.15, 16.52113}};
  for (const auto& c : cases) {
    double rl = 0, rv = 0;
    const double P = SatPressureAtT(c.T, rl, rv);
    EXPECT_NEAR(P / c.P, 1.0, 5e-6) << c.T;
    EXPECT_EQ(ErrorState, 0);
  }
}

TEST_F(HgkTest, ReferenceStateIsTheTriplePointLiquid) {
  const SatState s = SatStateAtT(273.16);
  ASSERT_EQ(ErrorState, 0);
  // The constants of u and s are given to 10 and 8 digits.
  EXPECT_NEAR(s.uf, 0.0, 5e-5);
  EXPECT_NEAR(s.sf, 0.0, 5e-6);
  EXPECT_NEAR(s.P, 0.61173, 1e-4);
  // Saturated liquid density at 373.15 K: 958.39 kg/m^3.
  const SatState b = SatStateAtT(373.15);
  EXPECT_NEAR(1.0 / b.vf, 958.39, 0.02);
  EXPECT_NEAR(b.hg - b.hf, 2256.9, 1.0);
}

TEST_F(HgkTest, DensityAndCriticalPoint) {
  EXPECT_NEAR(DensityAtTP(298.15, 0.1, 1.0) * 1000, 997.061, 0.002);
  EXPECT_NEAR(DensityAtTP(273.15, 0.1, 1.0) * 1000, 999.828, 0.002);
  double P, dP;
  PressureAt(647.126, 0.322, P, dP);
  EXPECT_NEAR(P, 22.0549, 1e-3);
}

TEST_F(HgkTest, AuxiliaryPressureBranches) {
  // 273.15 K takes the water form, 314 K the low-temperature form.
  const double ice = AuxSatPressure(273.1499999);
  const double water = AuxSatPressure(273.15);
  EXPECT_NEAR(ice, water, 2e-6);
  EXPECT_NEAR(AuxSatPressure(314.0), 0.1 * std::exp(6.3573118 - 8858.843 / 314.0 +
                                                    607.56335 * std::pow(314.0, -0.6)), 1e-15);
  EXPECT_NEAR(AuxSatPressure(647.1421), 22.064, 0.001);
  // The slope is T dP/dT of the high-temperature form.
  const double T = 500, h = 1e-3;
  EXPECT_NEAR(AuxSatPressureSlope(T), T * (AuxSatPressure(T + h) - AuxSatPressure(T - h)) / (2 * h),
              1e-6);
}

TEST_F(HgkTest, SaturationStateLimits) {
  SatState s = SatStateAtT(99.99);
  EXPECT_EQ(ErrorState, kMsgTemperatureRange);
  EXPECT_EQ(Placeholder[1], ">173 K");
  EXPECT_EQ(s.P, 999);
  ClearError();
  s = SatStateAtT(647.1422);
  EXPECT_EQ(ErrorState, kMsgAboveCritical);
  ClearError();
  s = SatStateAtT(647.1421);  // power-law densities, no Gibbs correction
  EXPECT_EQ(ErrorState, 0);
  EXPECT_NEAR(s.P, 1000 * AuxSatPressure(647.1421), 1e-9);
  // Below 273.15 K: ice and vapour at the sublimation pressure.
  s = SatStateAtT(263.15);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_NEAR(s.P, 0.25987, 0.0005);
  EXPECT_LT(s.hf, -300);
  EXPECT_NEAR(s.vg, 0.001 / (s.P / 1000 / (kR * 263.15)), 0.5);
  s = SatStateAtT(150);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(HgkTest, SaturationTemperature) {
  // On the formulation's own (1968) temperature scale 101.322 kPa boils at
  // 373.15 K.
  EXPECT_NEAR(SatTemperature(101.322), 373.15, 0.0005);
  EXPECT_EQ(ErrorState, 0);
  const double Tsub = SatTemperature(0.5);
  EXPECT_LT(Tsub, 273.15);
  EXPECT_NEAR(AuxSatPressure(Tsub), 0.0005, 1e-6);
  EXPECT_EQ(SatTemperature(22065), 999);
  EXPECT_EQ(ErrorState, kMsgAboveCritical);
  ClearError();
  EXPECT_EQ(SatTemperature(-1), 999);
  EXPECT_EQ(ErrorState, kMsgZeroOrNegativePressure);
}

TEST_F(HgkTest, SinglePhaseStates) {
  SinglePhaseState st;
  SteamStateTP(573.15, 1000, st);  // superheated steam, 300 C, 1 MPa
  EXPECT_EQ(st.code, 100);
  // Exact values of this formulation; the 1995 formulation gives 0.25799,
  // 3051.6 and 7.1246.
  EXPECT_NEAR(st.v, 0.257927, 2e-6);
  EXPECT_NEAR(st.h, 3050.59, 0.01);
  EXPECT_NEAR(st.s, 7.12194, 2e-5);
  SteamStateTP(300, 101.325, st);
  EXPECT_EQ(st.code, -100);
  EXPECT_NEAR(st.h, 112.58, 0.01);
  SteamStateTP(700, 30000, st);
  EXPECT_EQ(st.code, 100);
  // Compressed ice: volume at the given pressure, enthalpy at the sublimation
  // pressure plus the p v shift of u.
  SteamStateTP(263.15, 101.325, st);
  EXPECT_EQ(st.code, -100);
  const double pSub = AuxSatPressure(263.15);
  EXPECT_NEAR(st.h, IceEnthalpy(pSub, 263.15), 1e-9);
  EXPECT_NEAR(st.s, IceEntropy(pSub, 263.15), 1e-12);
  EXPECT_NEAR(1 / st.v, 918.6, 1.0);
}

TEST_F(HgkTest, MemoOffGivesIdenticalResults) {
  const double pts[][2] = {{300, 101.325}, {573.15, 1000}, {700, 30000}, {640, 20000}};
  for (const auto& p : pts) {
    SinglePhaseState a, b;
    SetMemoEnabled(true);
    SteamStateTP(p[0], p[1], a);
    SetMemoEnabled(false);
    SteamStateTP(p[0], p[1], b);
    SetMemoEnabled(true);
    EXPECT_EQ(a.h, b.h);
    EXPECT_EQ(a.s, b.s);
    EXPECT_EQ(a.v, b.v);
  }
  SetMemoEnabled(false);
  const SatState s1 = SatStateAtT(450);
  SetMemoEnabled(true);
  const SatState s2 = SatStateAtT(450);
  EXPECT_EQ(s1.P, s2.P);
  EXPECT_EQ(s1.hg, s2.hg);
}

}  // namespace
}  // namespace zor::hgk
