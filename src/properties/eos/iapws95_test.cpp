// IAPWS-95 water on the general Helmholtz engine: the release's check
// values, round trips through every pair of independent properties, the
// reference states, saturation, transport and the doCalc contract.
#include "properties/eos/iapws95.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "core/model.h"
#include "equations/compile_state.h"
#include "properties/eos/eos_test_support.h"
#include "solver/solver_state.h"

namespace zor {
namespace {

class WaterTest : public testing_support::PropertyTest {
 protected:
  void SetUp() override {
    SetUpProperties(56, true);
    SubstanceTable()[56].ReferenceState = 0;
    InvalidateGenEOSCache();
    water_ = std::make_unique<stm_IAPWS>();
    ClearError();
  }
  void TearDown() override {
    SubstanceTable()[56].ReferenceState = 0;
    PropertyTest::TearDown();
  }
  // doCalc on the object with two codes; the state in GenEOSResult.
  bool Solve(int c1, double v1, int c2, double v2) {
    return testing_support::SolvePair(*water_, c1, v1, c2, v2);
  }
  double Call(double (stm_IAPWS::*op)(const PropInfoItems&), int c1, double v1, int c2,
              double v2) {
    return testing_support::CallPair(*water_, op, c1, v1, c2, v2);
  }
  std::unique_ptr<stm_IAPWS> water_;
};

// Table 6 of the release: phi0, phir and derivatives at T = 500 K, rho = 838.025.
TEST_F(WaterTest, HelmholtzDerivativesMatchTheRelease) {
  HelmholtzDerivs d;
  water_->Helmholtz(647.096 / 500.0, 838.025 / 322.0, d);
  EXPECT_NEAR(d.a0, 0.204797733e1, 2e-8);
  EXPECT_NEAR(d.a0_t, 0.904611106e1, 2e-8);
  EXPECT_NEAR(d.a0_tt, -0.193249185e1, 2e-8);
  EXPECT_NEAR(d.ar, -0.342693206e1, 2e-8);
  EXPECT_NEAR(d.ar_d, -0.364366650, 2e-9);
  EXPECT_NEAR(d.ar_dd, 0.856063701, 2e-9);
  EXPECT_NEAR(d.ar_t, -0.581403435e1, 2e-8);
  EXPECT_NEAR(d.ar_tt, -0.223440737e1, 2e-8);
  EXPECT_NEAR(d.ar_dt, -0.112176915e1, 2e-8);
}

// Table 7 of the release: single-phase states at given T and rho.
TEST_F(WaterTest, StatesAtTemperatureAndDensityMatchTheRelease) {
  struct Row { double T, rho, PMPa, cv, w, s; };
  const Row rows[] = {
      {300, 0.9965560e3, 0.992418352e-1, 0.413018112e1, 0.150151914e4, 0.393062643},
      {300, 0.1005308e4, 0.200022515e2, 0.406798347e1, 0.153492501e4, 0.387405401},
      {300, 0.1188202e4, 0.700004704e3, 0.346135580e1, 0.244357992e4, 0.132609616},
      {500, 0.4350000, 0.999679423e-1, 0.150817541e1, 0.548314253e3, 0.794488271e1},
      {500, 0.4532000e1, 0.999938125, 0.166991025e1, 0.535739001e3, 0.682502725e1},
      {500, 0.8380250e3, 0.100003858e2, 0.322106219e1, 0.127128441e4, 0.256690919e1},
      {500, 0.1084564e4, 0.700000405e3, 0.307437693e1, 0.241200877e4, 0.203237509e1},
      {647, 0.3580000e3, 0.220384756e2, 0.618315728e1, 0.252145078e3, 0.432092307e1},
      {900, 0.2410000, 0.100062559, 0.175890657e1, 0.724027147e3, 0.916653194e1},
      {900, 0.5261500e2, 0.200000690e2, 0.193510526e1, 0.698445674e3, 0.659070225e1},
      {900, 0.8707690e3, 0.700000006e3, 0.266422350e1, 0.201933608e4, 0.417223802e1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("T=" + std::to_string(r.T) + " rho=" + std::to_string(r.rho));
    GenEOSState st;
    water_->StateAt(r.T, r.rho, st);
    EXPECT_NEAR(st.P / 1000, r.PMPa, 2e-9 * std::max(1.0, r.PMPa) + 1e-9 * r.PMPa);
    EXPECT_NEAR(st.s, r.s, 2e-9 * std::max(1.0, r.s));
    // cv and w through the property operations, from (T, v) inputs.
    const double cv = Call(&stm_IAPWS::CVF, 1, r.T, 6, 1.0 / r.rho);
    ASSERT_EQ(ErrorState, 0);
    EXPECT_NEAR(cv, r.cv, 2e-8 * r.cv);
    const double w = Call(&stm_IAPWS::SoundSpeed, 1, r.T, 6, 1.0 / r.rho);
    ASSERT_EQ(ErrorState, 0);
    EXPECT_NEAR(w, r.w, 2e-8 * r.w);
    const double P = Call(&stm_IAPWS::Pressure, 1, r.T, 6, 1.0 / r.rho);
    EXPECT_NEAR(P / 1000, r.PMPa, 1e-8 * std::max(1.0, r.PMPa));
  }
}

TEST_F(WaterTest, SaturationAncillaries) {
  EXPECT_NEAR(water_->TSat(101.325, 0), 373.124, 2e-3);
  const double T = water_->TSat(1000, 0);
  EXPECT_NEAR(water_->PSat(T, 0), 1000, 1e-8);
  // The 1992 equations: Psat(273.16) = 611.655 Pa; rho' and rho'' at 373.124 K.
  EXPECT_NEAR(water_->PSat(273.16, 0), 0.611657, 2e-6);
  EXPECT_NEAR(water_->rho_f(373.1243), 958.367, 0.01);
  EXPECT_NEAR(water_->rho_g(373.1243), 0.597657, 1e-4);
  // Above the critical pressure there is no saturation temperature: the
  // error says so, answered with the critical temperature.
  EXPECT_NEAR(water_->TSat(30000, 0), 647.096, 1e-9);
  EXPECT_EQ(ErrorState, kMsgAboveCritical);
  ClearError();
  // A hair below the critical pressure the curve is followed to its end
  // (the iteration once cycled there), from 1e-6 down to 1e-15 relative.
  for (double d : {1e-6, 1e-9, 1e-12, 1e-15}) {
    const double T = water_->TSat(22064 * (1 - d), 0);
    EXPECT_EQ(ErrorState, 0) << d;
    EXPECT_LT(T, 647.096) << d;
    EXPECT_GT(T, 647.096 * (1 - 2 * d)) << d;
  }
  // At the critical pressure itself the curve ends at the critical point,
  // and the saturated states there are the critical state.
  EXPECT_EQ(water_->TSat(22064, 0), 647.096);
  EXPECT_EQ(ErrorState, 0);
  for (double x : {0.0, 1.0}) {
    ASSERT_TRUE(Solve(2, 22064, 7, x)) << x;
    EXPECT_NEAR(GenEOSResult[1], 647.096, 1e-9);
    EXPECT_NEAR(GenEOSResult[6], 1 / 322.0, 1e-6);
  }
  ClearError();
  // A pending error survives TSat (the first error wins).
  ErrorState = kMsgLogOfNonPositive;
  water_->TSat(101.325, 0);
  EXPECT_EQ(ErrorState, kMsgLogOfNonPositive);
  ClearError();
}

// Every pair of independent properties recovers the state it came from.
TEST_F(WaterTest, AllPairsRoundTrip) {
  // cold: a liquid whose enthalpy and internal energy lie above those of the
  // saturated liquid, so that (T, h) and (T, u) also name a two-phase state
  // (which the solvers answer); those two pairs are not round trips there.
  // edge: a state on the saturation line, where the ancillary dome and the
  // equation of state meet only to the ancillaries' accuracy: a solver may
  // answer the single-phase neighbour (quality -100 or 100) a little away.
  struct Start {
    int c1; double v1; int c2; double v2; const char* what; bool cold = false; bool edge = false;
  };
  const Start starts[] = {
      {1, 300, 2, 101.325, "compressed liquid", true},
      {1, 450, 2, 20000, "hot compressed liquid", true},
      {1, 280, 2, 500000, "cold liquid at 500 MPa", true},
      {1, 500, 2, 100, "superheated vapour"},
      {1, 400, 2, 1, "low-pressure vapour"},
      {1, 1200, 2, 50000, "supercritical"},
      {1, 660, 2, 23000, "near-critical supercritical"},
      {1, 2000, 2, 100000, "hot dense gas"},
      {1, 350, 7, 0.3, "two-phase"},
      {1, 600, 7, 0.85, "two-phase near the critical point"},
      {2, 200, 7, 0.0, "saturated liquid", false, true},
      {2, 5000, 7, 1.0, "saturated vapour", false, true},
  };
  const char* names = "?TPhusvx";
  for (const Start& st : starts) {
    ASSERT_TRUE(Solve(st.c1, st.v1, st.c2, st.v2)) << st.what << " error " << ErrorState;
    const testing_support::ResultSnap snap = testing_support::TakeResult();
    const double* ref = snap.v;
    const double x = ref[7];
    const bool twoPhase = x >= 0 && x <= 1;
    for (int a = 1; a <= 7; ++a) {
      for (int b = a + 1; b <= 7; ++b) {
        if (a == 3 && b == 4) continue;
        if (!twoPhase && b == 7) continue;
        if (twoPhase && a == 1 && b == 2) continue;  // T and P are not independent
        if (st.cold && a == 1 && (b == 3 || b == 4)) continue;
        SCOPED_TRACE(std::string(st.what) + " from " + names[a] + "," + names[b]);
        ASSERT_TRUE(Solve(a, ref[static_cast<size_t>(a)], b, ref[static_cast<size_t>(b)]))
            << "error " << ErrorState;
        if (b == 7 && a >= 3) {
          // A two-phase property and a quality can name two saturation
          // temperatures (h_g and s of a mixture are not monotonic in T): the
          // answer must carry the given values.
          EXPECT_NEAR(GenEOSResult[static_cast<size_t>(a)], ref[static_cast<size_t>(a)],
                      1e-8 * (std::fabs(ref[static_cast<size_t>(a)]) + 1));
          EXPECT_NEAR(GenEOSResult[7], x, 1e-12);
          continue;
        }
        if (st.edge) {
          EXPECT_NEAR(GenEOSResult[1], ref[1], 1e-4 * ref[1]);
          EXPECT_NEAR(GenEOSResult[2], ref[2], 2e-2 * ref[2]);
          EXPECT_NEAR(GenEOSResult[3], ref[3], 1e-3 * (std::fabs(ref[3]) + 1));
          EXPECT_TRUE(GenEOSResult[7] == -100 || GenEOSResult[7] == 100 ||
                      std::fabs(GenEOSResult[7] - x) < 1e-4);
          continue;
        }
        EXPECT_NEAR(GenEOSResult[1], ref[1], 2e-7 * ref[1]);
        // At constant u and s the pressure of a liquid is ill-conditioned
        // (ds/dP at constant u is of order 1e-10 kJ/(kg K) per kPa).
        const bool illPosed = a == 4 && b == 5 && ref[7] == -100;
        EXPECT_NEAR(GenEOSResult[2], ref[2], (illPosed ? 2e-2 : 2e-6) * ref[2]);
        EXPECT_NEAR(GenEOSResult[3], ref[3], 1e-5 * (std::fabs(ref[3]) + 1));
        EXPECT_NEAR(GenEOSResult[5], ref[5], 1e-7 * (std::fabs(ref[5]) + 1));
        if (twoPhase) {
          EXPECT_NEAR(GenEOSResult[7], x, 1e-6);
        } else {
          EXPECT_EQ(GenEOSResult[7], x);
        }
      }
    }
  }
}

TEST_F(WaterTest, PhaseWordsAndQuality) {
  ASSERT_TRUE(Solve(1, 300, 2, 101.325));
  EXPECT_EQ(GenEOSResult[7], -100);
  EXPECT_EQ(StringByIndex(static_cast<int>(GenEOSResult[12])), "liquid");
  ASSERT_TRUE(Solve(2, 101.325, 1, 400));  // order of the codes does not matter
  EXPECT_EQ(GenEOSResult[7], 100);
  EXPECT_EQ(StringByIndex(static_cast<int>(GenEOSResult[12])), "superheated");
  ASSERT_TRUE(Solve(1, 700, 2, 30000));
  EXPECT_EQ(StringByIndex(static_cast<int>(GenEOSResult[12])), "supercritical");
  ASSERT_TRUE(Solve(1, 400, 7, 0.5));
  EXPECT_EQ(StringByIndex(static_cast<int>(GenEOSResult[12])), "saturated");
  EXPECT_NEAR(GenEOSResult[2], water_->PSat(400, 0), 1e-9);
}

TEST_F(WaterTest, IIRReferenceState) {
  SubstanceTable()[56].ReferenceState = 3;
  water_ = std::make_unique<stm_IAPWS>();
  ASSERT_EQ(ErrorState, 0);
  ASSERT_TRUE(Solve(1, 273.15, 7, 0));
  EXPECT_NEAR(GenEOSResult[3], 200, 1e-9);
  EXPECT_NEAR(GenEOSResult[5], 1, 1e-12);
  // The offsets hold in any energy unit and on the molar basis.
  UnitInfo().EUnits = EnergyType::Joule;
  ASSERT_TRUE(Solve(1, 273.15, 7, 0));
  EXPECT_NEAR(GenEOSResult[3], 200000, 1e-6);
  EXPECT_NEAR(GenEOSResult[5], 1000, 1e-9);
  UnitInfo().EUnits = EnergyType::kJoule;
  UnitInfo().Specific = SpecificType::Molar;
  ASSERT_TRUE(Solve(1, 273.15, 7, 0));
  EXPECT_NEAR(GenEOSResult[3], 200 * 18.015268, 1e-7);
  // An input enthalpy goes through the same offsets.
  ASSERT_TRUE(Solve(1, 273.15, 3, 200 * 18.015268));
  EXPECT_NEAR(GenEOSResult[7], 0, 1e-9);
  UnitInfo().Specific = SpecificType::Mass;
  // The default reference: u and s of the saturated liquid at the triple point
  // are zero (to the ancillary's accuracy).
  SubstanceTable()[56].ReferenceState = 0;
  water_ = std::make_unique<stm_IAPWS>();
  ASSERT_TRUE(Solve(1, 273.16, 7, 0));
  EXPECT_NEAR(GenEOSResult[4], 0, 0.02);
  EXPECT_NEAR(GenEOSResult[5], 0, 1e-4);
}

TEST_F(WaterTest, DoCalcArgumentErrors) {
  struct Case { int n, dep, in1, in2, msg; };
  const Case cases[] = {
      {1, 3, 0, 2, 28}, {1, 3, 1, 2, 201}, {2, 3, 2, 2, 202}, {2, 1, 1, 2, 203},
      {2, 3, 1, 9, 28}, {2, 1, 8, 2, 28},  {2, 1, 3, 4, 212},
  };
  for (const Case& c : cases) {
    ClearError();
    water_->doCalc(c.n, c.dep, c.in1, c.in2, 300, 100);
    EXPECT_EQ(ErrorState, c.msg) << c.in1 << "," << c.in2;
  }
  // While checking nothing is computed.
  ClearError();
  GenEOSResult[1] = 12345;
  water_->Checking = true;
  water_->doCalc(2, 3, 1, 2, 300, 100);
  water_->Checking = false;
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(GenEOSResult[1], 12345);
}

TEST_F(WaterTest, StateCacheAndPriorErrors) {
  ASSERT_TRUE(Solve(2, 1000, 3, 2800));
  const double T = GenEOSResult[1];
  // A cache hit leaves the record and a pending error as they are.
  GenEOSResult[1] = -1;
  ErrorState = kMsgLogOfNonPositive;
  water_->doCalc(2, 1, 2, 3, 1000, 2800);
  EXPECT_EQ(ErrorState, kMsgLogOfNonPositive);
  EXPECT_EQ(GenEOSResult[1], -1);
  // Inputs that differ in the last digits are a different state.
  ClearError();
  water_->doCalc(2, 1, 2, 3, 1000, 2800 * (1 + 1e-12));
  EXPECT_NEAR(GenEOSResult[1], T, 1e-6);
  // A change of units is a different state.
  UnitInfo().TUnits = TUnitType::CF;
  water_->doCalc(2, 1, 2, 3, 1000, 2800 * (1 + 1e-12));
  EXPECT_NEAR(GenEOSResult[1], T - 273.15, 1e-6);
  UnitInfo().TUnits = TUnitType::KR;
  // A fresh computation keeps an error that was set before it.
  ErrorState = kMsgLogOfNonPositive;
  water_->doCalc(2, 1, 2, 3, 2000, 2800);
  EXPECT_EQ(ErrorState, kMsgLogOfNonPositive);
  EXPECT_NE(GenEOSResult[1], 999);
  ClearError();
  // After a failure the slots read 999 and the phase "undefined".
  EXPECT_FALSE(Solve(1, 300, 7, 2));
  EXPECT_EQ(ErrorState, kMsgQualityRange);
  EXPECT_EQ(GenEOSResult[1], 999);
  EXPECT_EQ(StringByIndex(static_cast<int>(GenEOSResult[12])), "undefined");
}

// The same state in other unit systems: inputs and outputs are converted
// by quantity, h, u, s and v divided and multiplied by the molar mass.
TEST_F(WaterTest, UnitSystems) {
  ASSERT_TRUE(Solve(1, 400, 2, 200));
  const double h = GenEOSResult[3], s = GenEOSResult[5], v = GenEOSResult[6];
  UnitInfo().TUnits = TUnitType::CF;
  UnitInfo().PUnits = PUnitType::MPa;
  ASSERT_TRUE(Solve(1, 126.85, 2, 0.2));
  EXPECT_NEAR(GenEOSResult[3], h, 1e-9);
  ASSERT_TRUE(Solve(2, 0.2, 3, h));
  EXPECT_NEAR(GenEOSResult[1], 126.85, 1e-8);
  UnitInfo().Specific = SpecificType::Molar;
  ASSERT_TRUE(Solve(2, 0.2, 5, s * 18.015268));
  EXPECT_NEAR(GenEOSResult[1], 126.85, 1e-8);
  EXPECT_NEAR(GenEOSResult[6], v * 18.015268, 1e-9);
  UnitInfo().Specific = SpecificType::Mass;
  UnitInfo().Units = UnitType::Eng;
  UnitInfo().PUnits = PUnitType::kP;  // psia
  ASSERT_TRUE(Solve(1, 400 * 1.8 - 459.67, 3, h / 2.326));
  EXPECT_NEAR(GenEOSResult[2], 200 / 6.894757, 1e-4);
  EXPECT_NEAR(GenEOSResult[5], s / 4.1868, 1e-3 * s);
}

// During the evaluator's warning pass of an equation the cache is not used,
// so that warnings come again.
TEST_F(WaterTest, NoCacheInTheWarningPass) {
  ASSERT_TRUE(Solve(1, 6000, 3, 20000));
  const size_t before = warnings_.items.size();
  ASSERT_TRUE(Solve(1, 6000, 3, 20000));
  EXPECT_EQ(warnings_.items.size(), before);  // a cache hit: no new warning
  EquationRec eq;
  eq.DoWarning = true;
  eq.CountUse = 1;
  eq.CountUseWarning = 2;
  CurrentEquation = &eq;
  ASSERT_TRUE(Solve(1, 6000, 3, 20000));
  CurrentEquation = nullptr;
  EXPECT_EQ(warnings_.items.size(), before + 1);
}

TEST_F(WaterTest, SolverErrors) {
  struct Case { int c1; double v1; int c2; double v2; int msg; };
  const Case cases[] = {
      {1, -5, 2, 100, 143},     {1, 300, 2, -1, 144},   {1, 700, 7, 0.5, 209},
      {2, 30000, 7, 0.5, 209},  {1, 0, 7, 0.5, 4},      {3, 100, 6, -1, 115},
      {1, 373.1243, 2, 0, 144},
      // No state has these values: the solvers say so (217), never success.
      {1, 500, 3, 1e5, 217},    {3, 1e5, 5, 1.0, 217},   {2, 100, 5, 100, 217},
      // Colder than the range at that pressure: the range is named.
      {2, 100, 3, -1e4, 137},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Solve(c.c1, c.v1, c.c2, c.v2));
    EXPECT_EQ(ErrorState, c.msg) << c.c1 << "=" << c.v1 << " " << c.c2 << "=" << c.v2;
  }
  // The saturation pressure at its own temperature is refused (204).
  EXPECT_FALSE(Solve(1, 400, 2, water_->PSat(400, 1)));
  EXPECT_EQ(ErrorState, kMsgSaturatedTP);
  // Temperature reports 205 for a negative pressure.
  ClearError();
  Call(&stm_IAPWS::Temperature, 2, -5, 3, 100);
  EXPECT_EQ(ErrorState, kMsgPressureMustBePositive);
  ClearError();
}

// Liquid water is densest near 277 K, so at 100 kPa a volume a little
// below the one at the triple point belongs to warmer states: it is never
// called colder than the range.
TEST_F(WaterTest, VolumeBelowTheOneAtTheTriplePointIsNotCalledColder) {
  ASSERT_TRUE(Solve(1, 273.16, 2, 100));
  const double vTriple = GenEOSResult[6];
  ASSERT_TRUE(Solve(1, 277.13, 2, 100));
  const double vDensest = GenEOSResult[6];
  for (const double w : {0.1, 0.5, 0.9}) {
    const double v = vDensest + w * (vTriple - vDensest);
    const bool ok = Solve(2, 100, 6, v);
    EXPECT_NE(ErrorState, kMsgTemperatureRange) << v;
    if (ok) EXPECT_GT(GenEOSResult[1], 273.16) << v;
  }
}

// A value just past the reach of the saturation line is shown with the
// digits that tell it from the bound (h_g peaks at 2803.19 kJ/kg); one just
// inside is solved.
TEST_F(WaterTest, ValuesAtTheReachOfTheSaturationLine) {
  EXPECT_FALSE(Solve(3, 2803.4, 7, 1));
  EXPECT_EQ(ErrorState, kMsgNoSaturatedState);
  EXPECT_EQ(Placeholder[2], "h=2803.4 kJ/kg");
  EXPECT_NE(Placeholder[4].find("<= 2803.2, the largest"), std::string::npos) << Placeholder[4];
  ClearError();
  ASSERT_TRUE(Solve(3, 2803.18, 7, 1));
  EXPECT_NEAR(GenEOSResult[3], 2803.18, 1e-6);
  ASSERT_TRUE(Solve(4, 2603.21, 7, 1));
  EXPECT_NEAR(GenEOSResult[4], 2603.21, 1e-6);
}

TEST_F(WaterTest, RangeWarnings) {
  ASSERT_TRUE(Solve(1, 6000, 2, 100));
  ASSERT_EQ(warnings_.items.size(), 1u);
  EXPECT_NE(warnings_.items[0].find("Temperature is out of range"), std::string::npos);
  ASSERT_TRUE(Solve(1, 1000, 2, 2e6));
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(warnings_.items.size(), 2u);
  // Silent while a Jacobian is filled.
  JacobianDepth = 1;
  ASSERT_TRUE(Solve(1, 6000, 2, 101));
  JacobianDepth = 0;
  EXPECT_EQ(warnings_.items.size(), 2u);
}

TEST_F(WaterTest, DerivedPropertiesAndTwoPhaseMessages) {
  const double cp = Call(&stm_IAPWS::SpecHeat, 1, 300, 2, 101.325);
  EXPECT_NEAR(cp, 4.1806, 1e-3);
  // Ideal-gas-like steam: isentropic exponent near cp/cv.
  const double cp2 = Call(&stm_IAPWS::SpecHeat, 1, 600, 2, 1);
  const double cv2 = Call(&stm_IAPWS::CVF, 1, 600, 2, 1);
  const double k = Call(&stm_IAPWS::IsentropicExponent, 1, 600, 2, 1);
  EXPECT_NEAR(k, cp2 / cv2, 1e-3);
  EXPECT_EQ(water_->VarType[0], 1);
  EXPECT_EQ(water_->VarType[1], 2);
  // Two-phase states: message 214 naming the property.
  struct Case { double (stm_IAPWS::*op)(const PropInfoItems&); const char* name; double ret; };
  const Case cases[] = {{&stm_IAPWS::SpecHeat, "SpecHeat", -999},
                        {&stm_IAPWS::CVF, "Cv", -1e300},
                        {&stm_IAPWS::Viscosity, "Viscosity", -999},
                        {&stm_IAPWS::Conductivity, "Conductivity", -999}};
  for (const Case& c : cases) {
    ClearError();
    const double r = Call(c.op, 1, 400, 7, 0.5);
    EXPECT_EQ(ErrorState, kMsgTwoPhaseUndetermined) << c.name;
    EXPECT_EQ(Placeholder[1], c.name);
    if (c.ret != -1e300) {
      EXPECT_EQ(r, c.ret);
    }
  }
  ClearError();
  // Saturated liquid (x = 0) is single phase for cp.
  EXPECT_GT(Call(&stm_IAPWS::SpecHeat, 1, 400, 7, 0), 4.0);
  EXPECT_EQ(ErrorState, 0);
  // Fugacity of a dilute gas is its pressure.
  EXPECT_NEAR(Call(&stm_IAPWS::Fugacity, 1, 800, 2, 1), 1, 1e-4);
  // Enthalpy of vaporization at 100 C.
  water_->NIndVar = 1;
  water_->VarType = {1, 0, 0};
  EXPECT_NEAR(water_->Enthalpy_vaporization(PropInfoItems{373.124, 0, 0}), 2256.4, 0.5);
  EXPECT_EQ(water_->NIndVar, 1);
  water_->VarType = {2, 0, 0};
  EXPECT_NEAR(water_->T_sat(PropInfoItems{101.325, 0, 0}), 373.124, 2e-3);
  water_->VarType = {1, 0, 0};
  EXPECT_EQ(water_->T_sat(PropInfoItems{300, 0, 0}), -999);
  EXPECT_EQ(ErrorState, kMsgOnlyOneParameter);
  ClearError();
}

TEST_F(WaterTest, TransportProperties) {
  struct Case { double T, P, mu, k; };
  // Viscosity: IAPWS check values of the 1985 formulation; conductivity:
  // NBS/NRC steam tables.
  const Case cases[] = {
      {298.15, 100, 890.08e-6, 0.60717},
      {473.15, 100, 16.177e-6, 0.03328},
      {1073.15, 100, 40.376e-6, 0.10732},
      {298.15, 100000, 889.64e-6, -1},
      {473.15, 100000, 155.93e-6, -1},
  };
  for (const Case& c : cases) {
    const double mu = Call(&stm_IAPWS::Viscosity, 1, c.T, 2, c.P);
    ASSERT_EQ(ErrorState, 0);
    EXPECT_NEAR(mu, c.mu, 5e-4 * c.mu) << c.T << " " << c.P;
    if (c.k > 0) {
      const double k = Call(&stm_IAPWS::Conductivity, 1, c.T, 2, c.P);
      EXPECT_NEAR(k, c.k, 1e-3 * c.k) << c.T << " " << c.P;
    }
  }
  // Near the critical point the enhancement terms are finite and positive.
  double mu, k;
  water_->TransportAt(647.226 * 1.001, 317.763, mu, k);
  EXPECT_GT(k, 0.3);
  EXPECT_TRUE(std::isfinite(mu));
  // Surface tension.
  water_->NIndVar = 1;
  water_->VarType = {1, 0, 0};
  EXPECT_NEAR(water_->SurfaceTension(PropInfoItems{300, 0, 0}), 0.0717, 1e-4);
  EXPECT_EQ(water_->SurfaceTension(PropInfoItems{647.1, 0, 0}), 0);
  EXPECT_GT(water_->SurfaceTension(PropInfoItems{647.0, 0, 0}), 0);
}

TEST_F(WaterTest, ConstantOperations) {
  const PropInfoItems none{0, 0, 0};
  EXPECT_DOUBLE_EQ(water_->Tcrit(none), 647.096);
  EXPECT_DOUBLE_EQ(water_->Pcrit(none), 22064);
  EXPECT_DOUBLE_EQ(water_->MolarMass(none), 18.015268);
  EXPECT_NEAR(water_->enthalpyoffusion(none), 6010 / 18.015268, 1e-9);
  EXPECT_NEAR(water_->NormalBoilingPt(none), 373.117, 2e-3);  // at 101.3 kPa
  EXPECT_NEAR(water_->aCentricFactor(none), 0.344, 2e-3);
  EXPECT_DOUBLE_EQ(water_->diPoleF(none), 1.8);
  UnitInfo().TUnits = TUnitType::CF;
  EXPECT_NEAR(water_->Tcrit(none), 373.946, 1e-9);
}

}  // namespace
}  // namespace zor
