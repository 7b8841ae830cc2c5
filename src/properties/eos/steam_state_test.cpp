// The steam state from every pair of independent properties.
#include "properties/eos/steam_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "core/errors.h"
#include "core/handles.h"
#include "core/options.h"
#include "core/unitconv.h"

namespace zor {
namespace {

class SteamStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = UnitInfo();
    UnitInfo() = UnitInfoRec{};
    UnitInfo().TUnits = TUnitType::KR;  // K, kPa, kJ, mass basis
    PropertyConversionOn = true;
    ClearError();
    InvalidateLastSteamState();
  }
  void TearDown() override {
    UnitInfo() = saved_;
    ClearError();
  }
  // State from two inputs; returns the error state.
  static int Solve(int c1, double v1, int c2, double v2, bool ice = false, int wanted = 0) {
    ClearError();
    if (wanted == 0) {
      wanted = 1;
      while (wanted == c1 || wanted == c2) ++wanted;
    }
    SteamNBSState(false, ice, 2, wanted, c1, c2, v1, v2);
    return ErrorState;
  }
  static std::string PhaseWord() { return StringByIndex(static_cast<int>(LastSteamState.PhaseIndex)); }
  UnitInfoRec saved_;
};

TEST_F(SteamStateTest, PhaseWordsAndQuality) {
  ASSERT_EQ(Solve(1, 300, 2, 101.325), 0);
  EXPECT_EQ(LastSteamState.x, -100);
  EXPECT_EQ(PhaseWord(), "liquid");
  ASSERT_EQ(Solve(1, 400, 2, 101.325), 0);
  EXPECT_EQ(LastSteamState.x, 100);
  EXPECT_EQ(PhaseWord(), "superheated");
  ASSERT_EQ(Solve(1, 700, 2, 30000), 0);
  EXPECT_EQ(PhaseWord(), "supercritical");
  ASSERT_EQ(Solve(1, 373.15, 7, 0.5), 0);
  EXPECT_EQ(PhaseWord(), "saturated");
  EXPECT_NEAR(LastSteamState.P, 101.42, 0.15);  // formulation on the 1968 scale: 101.32
  // Indicators in either order give the same state.
  ASSERT_EQ(Solve(3, 2000, 2, 500), 0);
  const double T1 = LastSteamState.T;
  InvalidateLastSteamState();
  ASSERT_EQ(Solve(2, 500, 3, 2000), 0);
  EXPECT_EQ(LastSteamState.T, T1);
}

TEST_F(SteamStateTest, EntryChecksAndMessages) {
  ClearError();
  SteamNBSState(false, false, 1, 3, 1, 2, 300, 0);
  EXPECT_EQ(ErrorState, kMsgNeedsTwoInputs);
  ClearError();
  SteamNBSState(false, false, 1, 3, 0, 2, 300, 0);
  EXPECT_EQ(ErrorState, kMsgPropIndicator);
  EXPECT_EQ(Solve(1, 300, 1, 300, false, 3), 202);
  EXPECT_EQ(Solve(1, 300, 2, 100, false, 2), 203);
  EXPECT_EQ(Solve(3, 300, 4, 100), 212);
  EXPECT_EQ(LastSteamState.Valid, 999);
  EXPECT_EQ(Solve(1, 400, 7, 1.2), 211);
  EXPECT_EQ(Solve(2, 22065, 7, 0.5), 209);
  EXPECT_EQ(Solve(2, 22064, 7, 0.5), 0);
  EXPECT_EQ(Solve(1, 300, 2, -5), 144);
  // On the saturation line (T, P) do not fix a state.
  ASSERT_EQ(Solve(1, 450, 7, 0), 0);
  const double Psat = LastSteamState.P;
  EXPECT_EQ(Solve(1, 450, 2, Psat), 204);
  // (T, h) below the saturated liquid is not solved; the message names the
  // inputs with their units.
  EXPECT_EQ(Solve(1, 400, 3, 100), 217);
  EXPECT_EQ(Placeholder[1], "T");
  EXPECT_EQ(Placeholder[3], "h");
  EXPECT_EQ(Placeholder[2].substr(0, 3), "400");
  EXPECT_NE(Placeholder[4].find("kJ/kg"), std::string::npos);
  // Checking computes nothing and leaves the record.
  ASSERT_EQ(Solve(1, 300, 2, 101.325), 0);
  const double h = LastSteamState.h;
  ClearError();
  SteamNBSState(true, false, 2, 3, 1, 2, 500, 1000);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(LastSteamState.h, h);
}

TEST_F(SteamStateTest, ErrorPendingBeforeTheCallIsKept) {
  ErrorState = kMsgCancelled;
  SetPlaceholder(1, "earlier");
  SteamNBSState(false, false, 2, 3, 1, 2, 500, 1000);
  EXPECT_EQ(ErrorState, kMsgCancelled);
  EXPECT_EQ(Placeholder[1], "earlier");
  EXPECT_EQ(LastSteamState.Valid, -1);  // the state is still computed
  ErrorState = kMsgCancelled;
  SteamNBSState(false, false, 2, 3, 1, 2, 500, 1000);  // reuse path
  EXPECT_EQ(ErrorState, kMsgCancelled);
  ErrorState = kMsgCancelled;
  SteamNBSState(false, false, 2, 3, 3, 4, 500, 1000);  // an error of its own
  EXPECT_EQ(ErrorState, kMsgCancelled);
}

TEST_F(SteamStateTest, IceSideAndMeltingPoint) {
  ASSERT_EQ(Solve(1, 263.15, 2, 101.325, true), 0);
  EXPECT_EQ(LastSteamState.x, -100);
  EXPECT_EQ(PhaseWord(), "liquid");
  EXPECT_LT(LastSteamState.h, -300);
  // (T, x) at 273.15 K reports 273.15 exactly, computed on the side of the flag.
  ASSERT_EQ(Solve(1, 273.15, 7, 0, true), 0);
  EXPECT_EQ(LastSteamState.T, 273.15);
  const double hIce = LastSteamState.h;
  ASSERT_EQ(Solve(1, 273.15, 7, 0, false), 0);
  EXPECT_EQ(LastSteamState.T, 273.15);
  EXPECT_NEAR(LastSteamState.h - hIce, 333.4, 2.0);  // heat of fusion
  // (T, P) at 273.15 K: ice for the ice object, liquid water otherwise.
  ASSERT_EQ(Solve(1, 273.15, 2, 101.325, true), 0);
  EXPECT_LT(LastSteamState.h, -300);
  ASSERT_EQ(Solve(1, 273.15, 2, 101.325, false), 0);
  EXPECT_NEAR(LastSteamState.h, 0.1, 0.1);
}

// A state found from (P, v) below 273.15 K is the state of (T, P): the
// volume of cold liquid compressed beyond the melting pressure of ice gives
// its temperature back, and at pressures where that temperature is ice (above
// the critical pressure as below it) the extrapolated liquid is no answer.
TEST_F(SteamStateTest, ColdLiquidVolumeAtAPressureOfIce) {
  ASSERT_EQ(Solve(1, 255, 2, 250000), 0);
  ASSERT_EQ(LastSteamState.x, -100);
  const double v = LastSteamState.v;
  ASSERT_EQ(Solve(2, 250000, 6, v), 0);
  EXPECT_NEAR(LastSteamState.T, 255, 1e-6);
  for (double P : {100000.0, 25000.0, 20000.0}) {
    InvalidateLastSteamState();
    if (Solve(2, P, 6, v) != 0) continue;
    const double T = LastSteamState.T;
    InvalidateLastSteamState();  // the state itself, not the record just made
    ASSERT_EQ(Solve(1, T, 2, P), 0) << P;
    EXPECT_NEAR(LastSteamState.v, v, 1e-6 * v) << P << " kPa gave " << T << " K";
  }
}

// Near the critical point the dome is the auxiliary vapour-pressure curve: a
// volume just outside it gives a pressure whose state at (T, P) has that
// volume again, or no state at all, never the state of another density.
TEST_F(SteamStateTest, VolumesJustOutsideTheDomeNearTheCriticalPoint) {
  for (double T : {646.5, 647.0, 647.1}) {
    ASSERT_EQ(Solve(1, T, 7, 0), 0);
    const double vf = LastSteamState.v;
    ASSERT_EQ(Solve(1, T, 7, 1), 0);
    const double vg = LastSteamState.v;
    for (double e : {1e-6, 1e-4, 1e-3}) {
      for (double v : {vf * (1 - e), vg * (1 + e)}) {
        InvalidateLastSteamState();
        if (Solve(1, T, 6, v) != 0) continue;
        const double P = LastSteamState.P;
        InvalidateLastSteamState();
        if (Solve(1, T, 2, P) != 0) continue;  // within 1e-6 of the vapour pressure
        EXPECT_NEAR(LastSteamState.v, v, 1e-4 * v) << T << " K " << v << " m3/kg " << P << " kPa";
      }
    }
  }
}

TEST_F(SteamStateTest, MolarBasis) {
  ASSERT_EQ(Solve(1, 500, 2, 1000), 0);
  const double hMass = LastSteamState.h, sMass = LastSteamState.s;
  UnitInfo().Specific = SpecificType::Molar;
  InvalidateLastSteamState();
  ASSERT_EQ(Solve(1, 500, 2, 1000), 0);
  EXPECT_NEAR(LastSteamState.h, hMass * kSteamMolarMass, 1e-9);
  ASSERT_EQ(Solve(2, 1000, 5, sMass * kSteamMolarMass), 0);
  EXPECT_NEAR(LastSteamState.T, 500, 1e-5);
}

TEST_F(SteamStateTest, ReuseOfTheLastState) {
  ASSERT_EQ(Solve(1, 500, 2, 1000), 0);
  LastSteamState.h = 12345;  // marks the record: a reuse leaves it alone
  ASSERT_EQ(Solve(2, 1000, 1, 500, false, 3), 0);
  EXPECT_EQ(LastSteamState.h, 12345);
  ASSERT_EQ(Solve(1, 500, 2, 1000, true, 3), 0);  // another ice flag: computed
  EXPECT_NE(LastSteamState.h, 12345);
  // A volume a part in a million away is another state, not the last one.
  ASSERT_EQ(Solve(1, 300, 2, 11032), 0);
  const double v = LastSteamState.v;
  ASSERT_EQ(Solve(1, 300, 6, v * (1 + 1e-6)), 0);
  const double P = LastSteamState.P;
  InvalidateLastSteamState();
  ASSERT_EQ(Solve(1, 300, 6, v * (1 + 1e-6)), 0);
  EXPECT_EQ(P, LastSteamState.P);
  EXPECT_LT(P, 11032 - 1);  // some 2 kPa below
  // A two-phase state is never reused for (T, P).
  ASSERT_EQ(Solve(1, 450, 7, 0.5), 0);
  EXPECT_EQ(Solve(1, 450, 2, LastSteamState.P), 204);
}

TEST_F(SteamStateTest, SolverEdges) {
  // (P, v) a hair beyond the dew volume answers saturated vapour.
  ASSERT_EQ(Solve(2, 500, 7, 1), 0);
  const double vg = LastSteamState.v, Tsat = LastSteamState.T;
  ASSERT_EQ(Solve(2, 500, 6, vg + 5e-7), 0);
  EXPECT_NEAR(LastSteamState.T, Tsat, 0.01);
  EXPECT_GT(LastSteamState.x, 0.99);
  // (P, h), (P, u) and (P, s) at the dew point's own values, carried at full
  // precision, answer the saturated vapour (they were refused near h_g).
  ASSERT_EQ(Solve(2, 6113.8567277677621, 3, 2782.6437010807567), 0);
  EXPECT_NEAR(LastSteamState.x, 1, 1e-6);
  for (double T : {550.0, 580.0, 600.0, 620.0, 640.0}) {
    ASSERT_EQ(Solve(1, T, 7, 1), 0);
    const SteamStateRec dew = LastSteamState;
    for (int code : {3, 4, 5}) {
      const double y = code == 3 ? dew.h : code == 4 ? dew.u : dew.s;
      ASSERT_EQ(Solve(2, dew.P, code, y), 0) << T << " " << code;
      EXPECT_NEAR(LastSteamState.T, T, 1e-6) << code;
      EXPECT_NEAR(LastSteamState.x, 1, 1e-6) << code;
    }
  }
  // At 22050 kPa and above (P, h) solves without a saturation test.
  ASSERT_EQ(Solve(1, 660, 2, 22050), 0);
  const double h = LastSteamState.h;
  ASSERT_EQ(Solve(2, 22050, 3, h), 0);
  EXPECT_NEAR(LastSteamState.T, 660, 1e-4);
  // (T, u), (T, s) and (T, v) below the dome solve from 5 Psat.
  ASSERT_EQ(Solve(1, 400, 2, 8000), 0);
  const SteamStateRec liq = LastSteamState;
  ASSERT_EQ(Solve(1, 400, 5, liq.s), 0);
  EXPECT_NEAR(LastSteamState.P, 8000, 30);
  // A pair with no state reports non-convergence, (s, v) included.
  EXPECT_GT(Solve(5, 20, 6, 0.001), 0);
  EXPECT_EQ(LastSteamState.Valid, 999);
  EXPECT_EQ(Solve(3, 100000, 5, 1), 217);
  // A pressure of zero is out of range for every pair that gives one.
  for (int c : {1, 3, 5, 7}) {
    EXPECT_EQ(Solve(c, c == 1 ? 400 : c == 3 ? 2700 : c == 5 ? 7 : 0.5, 2, 0), kMsgPressureRange) << c;
    EXPECT_EQ(Placeholder[1], "P > 0 kPa");
  }
  // A pair with x beyond the saturation line names its inputs too, the
  // quality without unit.
  EXPECT_EQ(Solve(3, 5000, 7, 0.5), kMsgNoSaturatedState);
  EXPECT_EQ(Placeholder[1], "0.5");
  EXPECT_EQ(Placeholder[2], "h=5000 kJ/kg");
}

// States on the edges of the liquid region and of the saturation line, given
// by values carried at full precision from a call at (T, P) or (T, x).
TEST_F(SteamStateTest, LiquidAndSaturationEdgesGiveTheStateBack) {
  // Near the critical temperature h falls with pressure along the isotherm:
  // below h_f the state is a compressed liquid, sought from (T, h) too.
  for (double T : {600.0, 640.0, 646.0, 647.0}) {
    for (double P : {22100.0, 25000.0, 50000.0}) {
      ASSERT_EQ(Solve(1, T, 2, P), 0);
      const SteamStateRec ref = LastSteamState;
      InvalidateLastSteamState();
      ASSERT_EQ(Solve(1, T, 3, ref.h), 0) << T << " " << P;
      EXPECT_NEAR(LastSteamState.P, P, 1e-6 * P) << T;
      EXPECT_EQ(LastSteamState.x, -100);
    }
  }
  // The saturation temperature never exceeds the critical temperature, up
  // to the critical pressure itself; below 22061.8 kPa it rises with P.
  double last = 0;
  for (double P : {22000.0, 22061.0, 22061.8, 22062.0, 22063.0, 22064.0}) {
    ASSERT_EQ(Solve(2, P, 7, 0.5), 0) << P;
    EXPECT_LE(LastSteamState.T, 647.134) << P;
    EXPECT_GE(LastSteamState.T, last) << P;
    last = LastSteamState.T;
  }
  // (h, x) and (u, x): along the dew line h and u rise to a maximum near
  // 505 K and fall again, so a value has two saturation temperatures; the
  // lower one answers, and the upper one where it is the only one.
  for (int code : {3, 4}) {
    for (double x : {1.0, 0.9}) {
      for (double T = 300; T <= 640; T += 20) {
        ASSERT_EQ(Solve(1, T, 7, x), 0);
        const double y = code == 3 ? LastSteamState.h : LastSteamState.u;
        InvalidateLastSteamState();
        ASSERT_EQ(Solve(code, y, 7, x), 0) << code << " " << x << " " << T;
        const double Tr = LastSteamState.T;
        EXPECT_LE(Tr, T + 1e-3) << code << " " << T;
        // The answer carries the given value at its own temperature, and no
        // lower temperature on the line does.
        ASSERT_EQ(Solve(1, Tr, 7, x), 0);
        EXPECT_NEAR(code == 3 ? LastSteamState.h : LastSteamState.u, y, 1e-6) << T;
        if (Tr < T - 1e-3) {
          ASSERT_EQ(Solve(1, 273.16, 7, x), 0);
          EXPECT_LT(code == 3 ? LastSteamState.h : LastSteamState.u, y);
        }
      }
    }
  }
}

// Along an isotherm a low-pressure vapour's h and u, and a liquid's u, hardly
// move with P: states a few parts in 1e6 beside the dome keep their phase
// and pressure from (T, h) and (T, u) and are not taken for the end.
TEST_F(SteamStateTest, StatesJustBesideTheDomeFromTemperatureAndEnergy) {
  struct Case {
    double T, rel;  // P = Psat (1 + rel)
  };
  for (const Case c : {Case{273.2, -3e-5}, Case{300, -1e-5}, Case{350, -3e-6}, Case{500, 3e-6}}) {
    ASSERT_EQ(Solve(1, c.T, 7, 0), 0);
    const double P = LastSteamState.P * (1 + c.rel);
    ASSERT_EQ(Solve(1, c.T, 2, P), 0);
    const SteamStateRec ref = LastSteamState;
    for (int code : c.rel < 0 ? std::initializer_list<int>{3, 4} : std::initializer_list<int>{4}) {
      InvalidateLastSteamState();
      ASSERT_EQ(Solve(1, c.T, code, ref.ByCode(code)), 0) << c.T << " code " << code;
      EXPECT_NEAR(LastSteamState.P, P, 1e-8 * P) << c.T << " code " << code;
      EXPECT_EQ(LastSteamState.x, ref.x) << c.T << " code " << code;
    }
  }
}

// Every pair of inputs gives back the state it was taken from.
TEST_F(SteamStateTest, AllPairsRoundTrip) {
  struct Ref { const char* name; int c1; double v1; int c2; double v2; };
  const Ref refs[] = {
      {"liquid", 1, 320, 2, 5000},      {"compressed", 1, 450, 2, 20000},
      {"vapour", 1, 500, 2, 100},       {"superheated", 1, 700, 2, 3000},
      {"wet", 1, 400, 7, 0.4},          {"wet-high", 1, 600, 7, 0.3},
      {"supercritical", 1, 750, 2, 30000}};
  const char* letters = " TPhusvx";
  for (const Ref& r : refs) {
    InvalidateLastSteamState();
    ASSERT_EQ(Solve(r.c1, r.v1, r.c2, r.v2), 0) << r.name;
    const SteamStateRec ref = LastSteamState;
    const bool twoPhase = std::fabs(ref.x) <= 1;
    for (int a = 1; a <= 7; ++a) {
      for (int b = a + 1; b <= 7; ++b) {
        if (a == 3 && b == 4) continue;
        if (twoPhase && a == 1 && b == 2) continue;
        if (!twoPhase && b == 7) continue;
        // The enthalpy of a compressed liquid lies between h_f and h_g at its
        // temperature: (T, h) names a wet state there too and answers that.
        if (ref.x < 0 && a == 1 && b == 3) continue;
        InvalidateLastSteamState();
        const int err = Solve(a, ref.ByCode(a), b, ref.ByCode(b));
        const std::string what = std::string(r.name) + " (" + letters[a] + "," + letters[b] + ")";
        ASSERT_EQ(err, 0) << what;
        const SteamStateRec& got = LastSteamState;
        EXPECT_NEAR(got.T, ref.T, 1e-4 * ref.T) << what;
        EXPECT_NEAR(got.P, ref.P, 1e-4 * ref.P) << what;
        EXPECT_NEAR(got.h, ref.h, 1e-4 * std::fabs(ref.h) + 1e-3) << what;
        EXPECT_NEAR(got.s, ref.s, 1e-4 * std::fabs(ref.s) + 1e-5) << what;
        EXPECT_NEAR(got.v, ref.v, 1e-4 * ref.v) << what;
        if (twoPhase) {
          EXPECT_NEAR(got.x, ref.x, 1e-4) << what;
        }
        else EXPECT_EQ(got.x, ref.x) << what;
      }
    }
  }
}

// Saturated ends just above the triple point (and the vapour at 300 K) come
// back from every pair that names them, at the temperature they were taken
// at. Near 0 C the liquid expands as it cools, its entropy and volume at
// given h hardly move with P, and the vapour is thousands of kelvins hot at
// 100 kPa: each of these once stopped a search (on P, or the (s, x) secant
// far below the line).
TEST_F(SteamStateTest, SaturatedEndsNearTheTriplePointRoundTrip) {
  const char* letters = " TPhusvx";
  for (double T : {273.17, 274.16, 280.0, 300.0}) {
    for (double x : {0.0, 1.0}) {
      InvalidateLastSteamState();
      ASSERT_EQ(Solve(1, T, 7, x), 0) << T;
      const SteamStateRec ref = LastSteamState;
      // (v, x=0) has two roots below about 284 K (v_f has a minimum at 277 K);
      // (h, x) and (u, x) have two along the vapour line.
      for (auto [a, b] : {std::pair{2, 6}, {3, 5}, {4, 5}, {3, 6}, {4, 6}, {5, 6}, {5, 7}, {6, 7}}) {
        if (a == 6 && x == 0 && T < 285) continue;
        InvalidateLastSteamState();
        const std::string what =
            std::to_string(T) + " x=" + std::to_string(x) + " (" + letters[a] + "," + letters[b] + ")";
        ASSERT_EQ(Solve(a, ref.ByCode(a), b, b == 7 ? x : ref.ByCode(b)), 0) << what;
        // (The search on P closes (u, s) of the liquid within 0.4 mK.)
        EXPECT_NEAR(LastSteamState.T, T, 1e-3) << what;
      }
    }
  }
}

// Saturated states close to the critical point come back from (P, h) and
// (P, s) at the temperature they were taken at: the saturation pressures
// there lie above 22050 kPa, and the saturation temperature of a pressure
// is the inverse of the vapour pressure to well under a millikelvin. The
// reference is the state itself: (T, x) -> (P, h, s) -> T.
TEST_F(SteamStateTest, SaturatedStatesNearTheCriticalPointRoundTrip) {
  for (double dT : {3.0, 0.1, 0.03, 0.01, 0.003, 0.001}) {
    for (double x : {0.0, 0.5, 1.0}) {
      const double T = kSteamTcrit - dT;
      InvalidateLastSteamState();
      ASSERT_EQ(Solve(1, T, 7, x), 0) << dT;
      const SteamStateRec ref = LastSteamState;
      for (int c : {3, 5}) {
        InvalidateLastSteamState();
        ASSERT_EQ(Solve(2, ref.P, c, ref.ByCode(c)), 0) << dT << " " << x << " code " << c;
        EXPECT_NEAR(LastSteamState.T, T, 1e-5) << dT << " " << x << " code " << c;
        EXPECT_NEAR(LastSteamState.x, x, 1e-6) << dT << " " << x << " code " << c;
      }
    }
  }
}

// (y, x) with a value no saturated state of that quality has (u_g peaks near
// 2604 kJ/kg, h_g near 2804, s_g is largest at the triple point) is refused
// naming the reach of the line; a value inside it is solved.
TEST_F(SteamStateTest, QualityPairsBeyondTheSaturationLineNameItsReach) {
  const struct {
    int code;
    double y, x;
    const char* side;
  } rows[] = {{4, 3000, 1, "largest"}, {3, 3000, 1, "largest"}, {3, 5000, 1, "largest"},
              {5, 20, 1, "largest"},   {5, 6, 0, "largest"},    {5, -5, 0, "smallest"},
              {3, -1000, 0, "smallest"}, {4, -1000, 0, "smallest"}, {6, 1e-5, 0, "smallest"},
              {6, 1e7, 1, "largest"},  {4, 2600, 1, nullptr},   {3, 2000, 0, nullptr}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.code) + " " + std::to_string(r.y));
    const int err = Solve(r.code, r.y, 7, r.x);
    if (!r.side) {
      EXPECT_EQ(err, 0);
      EXPECT_NEAR(LastSteamState.ByCode(r.code), r.y, 1e-6 * std::fabs(r.y));
      continue;
    }
    EXPECT_EQ(err, kMsgNoSaturatedState);
    EXPECT_NE(Placeholder[4].find(r.side), std::string::npos) << Placeholder[4];
    EXPECT_EQ(LastSteamState.Valid, 999);
  }
  // The reach is told in the user's units and basis.
  UnitInfo().Specific = SpecificType::Molar;
  ASSERT_EQ(Solve(4, 3000 * kSteamMolarMass, 7, 1), kMsgNoSaturatedState);
  EXPECT_NE(Placeholder[4].find("<= 46899, the largest"), std::string::npos) << Placeholder[4];
}

// Within a kelvin of the critical point the dome's ends are fitted, and the
// two-phase lines of neighbouring temperatures cross; at 646.3 K, where the
// fits take over, the line steps. A saturated state gives back its own
// temperature and end from every pair of h, u, s and v and from u with T, P
// or x; a wet state gives one of the program's states with those values.
TEST_F(SteamStateTest, SaturatedStatesNearTheCriticalPointFromPairsOfProperties) {
  const int pairs[][2] = {{3, 5}, {4, 5}, {3, 6}, {4, 6}, {5, 6}, {2, 4}, {2, 6}, {1, 4}, {4, 7}};
  for (double T : {646.25, 646.3, 646.31, 646.56, 646.76, 647.0, 647.034, 647.1, 647.13}) {
    for (double x : {0.0, 1.0, 0.5}) {
      InvalidateLastSteamState();
      ASSERT_EQ(Solve(1, T, 7, x), 0);
      const SteamStateRec ref = LastSteamState;
      for (const auto& pr : pairs) {
        const int a = pr[0], b = pr[1];
        // Below the fits a state at an end from P or v comes back at its
        // temperature but may be named the single phase beside it.
        if (T < 646.3 && (a == 2 || b == 6)) continue;
        const std::string what = std::to_string(T) + " x " + std::to_string(x) + " pair " +
                                 std::to_string(a) + std::to_string(b);
        InvalidateLastSteamState();
        ASSERT_EQ(Solve(a, ref.ByCode(a), b, ref.ByCode(b)), 0) << what;
        const SteamStateRec got = LastSteamState;
        if (x != 0.5) {
          EXPECT_NEAR(got.T, T, 1e-6) << what;
          EXPECT_NEAR(got.x, x, 1e-6) << what;
          continue;
        }
        ASSERT_TRUE(got.x >= 0 && got.x <= 1) << what;
        ASSERT_EQ(Solve(1, got.T, 7, got.x), 0);
        // (y, s) closes on s to the last digits; (y, v) accepts a residual
        // of some 1e-8 of y.
        for (int c : {a, b}) {
          const double tol = b == 5 ? (c == 5 ? 1e-9 : 1e-6) : 1e-7 * std::fabs(ref.ByCode(c)) + 1e-9;
          EXPECT_NEAR(LastSteamState.ByCode(c), ref.ByCode(c), tol) << what << " code " << c;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zor
