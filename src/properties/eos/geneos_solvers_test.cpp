// The GenEOS pair solvers on library fluids where they are hardest to get
// right: compressed liquids from (h, s) and (u, s), two-phase states of a
// heavy fluid, the temperature glide of the blends, and states far outside a
// fluid's range, which must end in a clean error without a raised
// floating-point flag.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/host.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "properties/eos/eos_test_support.h"
#include "properties/eos/geneos.h"
#include "properties/eos/geneos_internal.h"
#include "properties/eos/steam_nbs.h"
#include "properties/fluids/group1.h"
#include "properties/fluids/group2.h"
#include "properties/framework/factory.h"

namespace zor {
namespace {

class GenEOSSolverTest : public testing_support::PropertyTest {
 protected:
  void SetUp() override {
    SetUpProperties(150, true);
  }
  static std::unique_ptr<GenEOS> Make(int no) {
    ClearError();
    return testing_support::MakeGenEOS(no);
  }
  // The state from two inputs in GenEOSResult; false with the error set.
  static bool Solve(GenEOS& f, int c1, double v1, int c2, double v2) {
    return testing_support::SolvePair(f, c1, v1, c2, v2, true);
  }
  using Snap = testing_support::ResultSnap;
  static Snap Take() { return testing_support::TakeResult(); }
};

// Inputs in the user's units (K, kPa, kJ/kg, kJ/(kg K), m^3/kg) of the
// states below; each row is reached from (T, P) or (T, x).
struct Start {
  int no;
  int c2;
  double T, v2;
  const char* what;
};

// Compressed liquids that (h, s) and (u, s) once missed: the (P, h) family
// above the critical pressure lost the liquid side of its bracket, and the
// outer search on the pressure shrank its bracket on the wrong side of a
// pressure without a state.
TEST_F(GenEOSSolverTest, EnergyAndEntropyFindCompressedLiquids) {
  const Start starts[] = {
      {67, 2, 93.002, 10000, "carbon monoxide"},  {67, 2, 100, 10000, "carbon monoxide"},
      {79, 2, 26.838, 10000, "deuterium"},        {83, 2, 223.106, 10000, "SF6 near its triple point"},
      {28, 2, 70, 50000, "nitrogen at 50 MPa"},   {56, 2, 300, 100000, "water at 100 MPa"},
  };
  for (const Start& st : starts) {
    auto f = Make(st.no);
    ASSERT_TRUE(f) << st.no;
    ASSERT_TRUE(Solve(*f, 1, st.T, st.c2, st.v2)) << st.what;
    const Snap ref = Take();
    ASSERT_EQ(ref.v[7], -100) << st.what;
    for (int a : {3, 4}) {
      SCOPED_TRACE(std::string(st.what) + (a == 3 ? " (h, s)" : " (u, s)"));
      ASSERT_TRUE(Solve(*f, a, ref.v[a], 5, ref.v[5])) << "error " << ErrorState;
      EXPECT_NEAR(GenEOSResult[1], ref.v[1], 1e-6 * ref.v[1]);
      EXPECT_NEAR(GenEOSResult[6], ref.v[6], 1e-6 * ref.v[6]);
      EXPECT_NEAR(GenEOSResult[2], ref.v[2], 1e-3 * ref.v[2]);
      EXPECT_EQ(GenEOSResult[7], -100);
    }
  }
}

// States on the edges of the dome that the solvers once refused: (T, P) a
// millikelvin below the critical temperature where the vapour-pressure
// ancillary calls the state liquid while the equation has only its vapour
// root there (ammonia, whose equation's critical point lies above the stated
// one), (P, v) of water's saturated liquid at the triple point, a root
// where P(T, v) - P touches zero without changing sign, and (h, s) at
// water's critical pressure.
TEST_F(GenEOSSolverTest, StatesOnTheEdgesOfTheDomeAreFound) {
  auto nh3 = Make(FindSubstance("Ammonia"));
  ASSERT_TRUE(nh3);
  ASSERT_TRUE(Solve(*nh3, 1, 405.399, 2, 11333)) << "error " << ErrorState;
  const Snap tp = Take();
  EXPECT_GT(tp.v[6], nh3->VCC);
  ASSERT_TRUE(Solve(*nh3, 1, 405.399, 6, tp.v[6]));
  EXPECT_NEAR(GenEOSResult[2], 11333, 1e-6 * 11333);

  auto water = Make(FindSubstance("Steam_IAPWS"));
  ASSERT_TRUE(water);
  ASSERT_TRUE(Solve(*water, 1, 273.16, 7, 0));
  const Snap liq = Take();
  ASSERT_TRUE(Solve(*water, 2, liq.v[2], 6, liq.v[6])) << "error " << ErrorState;
  EXPECT_NEAR(GenEOSResult[1], 273.16, 1e-9);
  EXPECT_NEAR(GenEOSResult[3], liq.v[3], 1e-9);
  // (h, s) of a state at the critical pressure: the search on P passes
  // within a part in 1e9 below it, where the saturation temperature's
  // iteration once cycled.
  ASSERT_TRUE(Solve(*water, 1, 650, 2, 22064));
  const Snap pc = Take();
  ASSERT_TRUE(Solve(*water, 3, pc.v[3], 5, pc.v[5])) << "error " << ErrorState;
  EXPECT_NEAR(GenEOSResult[1], 650, 1e-6);
  EXPECT_NEAR(GenEOSResult[2], 22064, 1e-4);
}

// Saturated ends a tenth of a millikelvin below the critical temperature,
// closer to it than the searches of (h, s) and (u, s) along the dome reach:
// each comes back as itself from both pairs.
TEST_F(GenEOSSolverTest, EnergyAndEntropyFindEndsClosestToTheCriticalPoint) {
  for (const char* name : {"R22", "Oxygen", "Methane", "Krypton", "Toluene"}) {
    auto f = Make(FindSubstance(name));
    ASSERT_TRUE(f) << name;
    const double T = f->TCC - 1e-4;
    for (int side : {0, 1}) {
      ASSERT_TRUE(Solve(*f, 1, T, 7, side)) << name;
      const Snap end = Take();
      for (int a : {3, 4}) {
        SCOPED_TRACE(std::string(name) + (side ? " vapour" : " liquid") +
                     (a == 3 ? " (h, s)" : " (u, s)"));
        ASSERT_TRUE(Solve(*f, a, end.v[a], 5, end.v[5])) << "error " << ErrorState;
        EXPECT_NEAR(GenEOSResult[1], T, 1e-6 * T);
        EXPECT_NEAR(GenEOSResult[6], end.v[6], 1e-3 * end.v[6]);
      }
    }
  }
}

// (u, s) of saturated liquids a few percent below Tc, where the liquid's u
// is the equation's at its density but the vapour pressure it is saturated
// at is not that density's pressure: these came back tens of millikelvins
// away as a compressed liquid, or were refused. A vapour a ten-thousandth
// lighter than the dew state (a stable state of the equation, outside the
// dome) came back from a jump of the entropy at the dew pressure, its
// entropy 1e-5 off.
TEST_F(GenEOSSolverTest, EnergyAndEntropyOfSaturatedLiquidsBelowTheBand) {
  const struct {
    const char* name;
    double T;
  } ends[] = {{"Steam_IAPWS", 623},  {"Steam_IAPWS", 633},   {"Steam_IAPWS", 644.5},
              {"Argon", 135.6183},   {"Neon", 40.041},       {"R161", 356.4875},
              {"o-Xylene", 567.2331}, {"Methane", 181.0358}, {"isobutene", 376.281}};
  for (const auto& e : ends) {
    SCOPED_TRACE(std::string(e.name) + " T " + std::to_string(e.T));
    auto f = Make(FindSubstance(e.name));
    ASSERT_TRUE(f);
    GenEOSState liq, st;
    ASSERT_TRUE(testing_support::SolvePair(*f, 1, e.T, 7, 0, liq, true));
    ASSERT_TRUE(testing_support::SolvePair(*f, 4, liq.u, 5, liq.s, st, true)) << "error " << ErrorState;
    EXPECT_NEAR(st.T, e.T, 1e-6);
    EXPECT_EQ(st.x, 0);
  }
  auto water = Make(FindSubstance("Steam_IAPWS"));
  ASSERT_TRUE(water);
  for (double T : {623.0, 626.0, 630.0}) {
    SCOPED_TRACE("Steam_IAPWS vapour beside the end at " + std::to_string(T));
    GenEOSState vap, st, r;
    ASSERT_TRUE(testing_support::SolvePair(*water, 1, T, 7, 1, vap, true));
    ASSERT_TRUE(testing_support::SolvePair(*water, 1, T, 6, vap.v * (1 + 1e-4), st, true));
    ASSERT_EQ(st.x, 100);
    ASSERT_TRUE(testing_support::SolvePair(*water, 4, st.u, 5, st.s, r, true)) << "error " << ErrorState;
    EXPECT_NEAR(r.T, T, 1e-5);
    EXPECT_NEAR(r.s, st.s, 1e-9);
  }
}

// The saturated vapour of a fluid whose vapour pressure is off its equation
// (the dry fluids and some others): (h, s) and (u, s) of the end were
// refused, or came back as a vapour of the same h and s up to half a kelvin
// warmer (for u at the end's own T and v, labelled single phase). The
// saturated end comes back. And a vapour just beside the end, which (T, v)
// names a vapour though its pressure lies past the vapour pressure, comes
// back as itself instead of being refused.
TEST_F(GenEOSSolverTest, EnergyAndEntropyOfSaturatedVapours) {
  const struct {
    const char* name;
    double T;
  } ends[] = {{"Ethanol", 477.927},   {"Toluene", 532.575}, {"n-Dodecane", 612.033}, {"D4", 527.842145},
              {"Deuterium", 36.423},  {"R116", 284.2391},   {"Fluorine", 134.30502}, {"R152a", 378.6818},
              {"Oxygen", 149.94357},  {"R227ea", 357.1525}};
  for (const auto& e : ends) {
    auto f = Make(FindSubstance(e.name));
    ASSERT_TRUE(f);
    GenEOSState vap, st;
    ASSERT_TRUE(testing_support::SolvePair(*f, 1, e.T, 7, 1, vap, true));
    for (int code : {3, 4}) {
      SCOPED_TRACE(std::string(e.name) + " T " + std::to_string(e.T) + (code == 3 ? " (h, s)" : " (u, s)"));
      ASSERT_TRUE(testing_support::SolvePair(*f, code, code == 3 ? vap.h : vap.u, 5, vap.s, st, true))
          << "error " << ErrorState;
      EXPECT_NEAR(st.T, e.T, 1e-6);
      EXPECT_NEAR(st.x, 1, 1e-6);
      EXPECT_NEAR(st.P / vap.P, 1, 1e-8);
    }
  }
  // Ammonia 4 K below Tc: the equation's pressure of these vapours lies
  // above the vapour pressure, where (P, h) has no vapour (refused). Butene
  // 29 K below Tc: the pressure searches took the dew end, 40 mK colder and
  // off h by 1e-4 of it.
  const struct {
    const char* name;
    double T;
  } beside[] = {{"R717", 401.346}, {"butene", 389.9397}};
  for (const auto& b : beside) {
    auto f = Make(FindSubstance(b.name));
    ASSERT_TRUE(f);
    GenEOSState vap, st, r;
    ASSERT_TRUE(testing_support::SolvePair(*f, 1, b.T, 7, 1, vap, true));
    for (double eps : {1e-5, 1e-3}) {
      SCOPED_TRACE(std::string(b.name) + " vapour beside the end, v/v_g - 1 = " + std::to_string(eps));
      ASSERT_TRUE(testing_support::SolvePair(*f, 1, b.T, 6, vap.v * (1 + eps), st, true));
      ASSERT_EQ(st.x, 100);
      ASSERT_TRUE(testing_support::SolvePair(*f, 3, st.h, 5, st.s, r, true)) << "error " << ErrorState;
      EXPECT_NEAR(r.T, b.T, 1e-6);
      EXPECT_NEAR(r.v / st.v, 1, 1e-8);
      EXPECT_EQ(r.x, 100);
    }
  }
}

// (u, s) of a liquid compressed a little above its vapour pressure, far
// below Tc: along the isentrope u moves with the density by only P dv, so
// such a liquid carries the u and s of a slightly colder saturated end to
// within the rounding of u. It is the compressed liquid, at its own
// temperature, that comes back, not that end (water at 30 C, 10 % above
// its vapour pressure, came back saturated and 2e-4 K colder).
TEST_F(GenEOSSolverTest, EnergyAndEntropyOfLiquidsJustAboveTheVapourPressure) {
  const struct {
    const char* name;
    double T;
  } cases[] = {{"Steam_IAPWS", 303.15}, {"R134a", 233.15}, {"n-Hexane", 273.15}, {"Nitrogen", 83.15}};
  for (const auto& c : cases) {
    auto f = Make(FindSubstance(c.name));
    ASSERT_TRUE(f);
    GenEOSState liq;
    ASSERT_TRUE(testing_support::SolvePair(*f, 1, c.T, 7, 0, liq, true));
    for (double above : {1e-5, 1e-4, 1e-2, 1e-1}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(above) + " above");
      GenEOSState st, r;
      ASSERT_TRUE(testing_support::SolvePair(*f, 1, c.T, 2, liq.P * (1 + above), st, true));
      ASSERT_TRUE(testing_support::SolvePair(*f, 4, st.u, 5, st.s, r, true)) << "error " << ErrorState;
      // (A hundred-thousandth above, at a few kPa, is the end to a rounding.)
      if (above >= 1e-2) {
        EXPECT_NE(r.x, 0);
      }
      EXPECT_NEAR(r.T, c.T, 1e-5);
    }
  }
}

// The temperature solvers at a given pressure above the critical pressure
// find a liquid colder than the critical temperature (carbon monoxide: the
// first density solve at Tc used to fail and fix the bracket above Tc).
TEST_F(GenEOSSolverTest, PressureSolversFindColdLiquidsAboveThCriticalPressure) {
  auto f = Make(67);
  ASSERT_TRUE(f);
  for (double P : {13017.3, 15910.0, 18770.0, 25635.0}) {
    ASSERT_TRUE(Solve(*f, 1, 92, 2, P));
    const Snap ref = Take();
    for (int c : {3, 4, 5, 6}) {
      SCOPED_TRACE(std::to_string(P) + " kPa, code " + std::to_string(c));
      ASSERT_TRUE(Solve(*f, 2, P, c, ref.v[c])) << "error " << ErrorState;
      EXPECT_NEAR(GenEOSResult[1], 92, 1e-6 * 92);
      EXPECT_NEAR(GenEOSResult[6], ref.v[6], 1e-6 * ref.v[6]);
    }
  }
}

// Two-phase states from (h, s) and (u, s): neopentane at its normal boiling
// point, inside the dome and on both saturation lines. A saturated end may
// come back as its single-phase neighbour (the ancillary dome and the
// equation meet only to the ancillaries' accuracy), but with the given values.
TEST_F(GenEOSSolverTest, EnergyAndEntropyInsideTheDome) {
  auto f = Make(137);
  ASSERT_TRUE(f);
  for (double x : {0.0, 0.4, 0.9, 1.0}) {
    ASSERT_TRUE(Solve(*f, 1, 282.65498, 7, x));
    const Snap ref = Take();
    for (int a : {3, 4}) {
      SCOPED_TRACE("x " + std::to_string(x) + (a == 3 ? " (h, s)" : " (u, s)"));
      ASSERT_TRUE(Solve(*f, a, ref.v[a], 5, ref.v[5])) << "error " << ErrorState;
      const double tol = x > 0 && x < 1 ? 1e-6 : 1e-4;
      EXPECT_NEAR(GenEOSResult[a], ref.v[a], tol * (1 + std::fabs(ref.v[a])));
      EXPECT_NEAR(GenEOSResult[5], ref.v[5], tol * (1 + std::fabs(ref.v[5])));
      EXPECT_NEAR(GenEOSResult[1], ref.v[1], 2e-4 * ref.v[1]);
      if (x > 0 && x < 1) {
        EXPECT_NEAR(GenEOSResult[7], x, 1e-6);
        EXPECT_NEAR(GenEOSResult[1], ref.v[1], 1e-6 * ref.v[1]);
      }
    }
  }
}

// (u, s) of a mixture far below Tc, where Newton on (T, rho) closes on a
// state of the equation's loop inside the dome: the search for a saturated
// vapour end from that state's temperature must stay within the fluid's
// range (below it the ends raise floating-point flags, which the equation
// solver turns into an error of the user's equation).
TEST_F(GenEOSSolverTest, EnergyAndEntropyOfMixturesFarFromTcRaiseNoFloatingPointFlag) {
  constexpr int kFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
  const struct {
    const char* name;
    double T, x;
  } cases[] = {{"n-Octane", 398.524, 0.5}, {"RC318", 341.7744, 0.5}, {"R116", 234.424, 0.95},
               {"o-Xylene", 441.1813, 0.5}};
  for (const auto& c : cases) {
    auto f = Make(FindSubstance(c.name));
    ASSERT_TRUE(f) << c.name;
    GenEOSState st, r;
    ASSERT_TRUE(testing_support::SolvePair(*f, 1, c.T, 7, c.x, st, true));
    for (int code : {3, 4}) {
      SCOPED_TRACE(std::string(c.name) + (code == 3 ? " (h, s)" : " (u, s)"));
      std::feclearexcept(FE_ALL_EXCEPT);
      const bool ok = testing_support::SolvePair(*f, code, code == 3 ? st.h : st.u, 5, st.s, r, true);
      EXPECT_EQ(std::fetestexcept(kFlags), 0);
      ASSERT_TRUE(ok) << "error " << ErrorState;
      EXPECT_NEAR(r.T, c.T, 1e-6);
      EXPECT_NEAR(r.x, c.x, 1e-6);
    }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

// The (h, s) solver keeps the saturated ends and the critical entropy it
// visits on the fluid object: a warm object answers every state bit for bit
// as a fresh one, and a changed critical volume is not answered from
// what was kept for the old one.
TEST_F(GenEOSSolverTest, KeptSaturationStatesChangeNoAnswer) {
  auto warm = Make(29);  // carbon dioxide
  ASSERT_TRUE(warm);
  struct In { int c2; double T, v2; };
  const In states[] = {{7, 250, 0.3}, {7, 290, 0.8}, {2, 260, 8000}, {2, 280, 2000}, {7, 250, 0.6}};
  for (int pass = 0; pass < 2; ++pass) {
    for (const In& in : states) {
      auto fresh = Make(29);
      ASSERT_TRUE(Solve(*fresh, 1, in.T, in.c2, in.v2));
      const Snap st = Take();
      ASSERT_TRUE(Solve(*fresh, 3, st.v[3], 5, st.v[5]));
      const Snap want = Take();
      ASSERT_TRUE(Solve(*warm, 3, st.v[3], 5, st.v[5])) << in.T;
      const Snap got = Take();
      for (int k = 1; k <= 7; ++k) EXPECT_EQ(got.v[k], want.v[k]) << in.T << " slot " << k;
    }
  }
  // A critical volume 1 % larger changes every state at the temperatures
  // kept: they are computed again, as a fresh object with the same change
  // computes them.
  auto moved = Make(29);
  GenEOSState st;
  GenEOSSolver a(*warm, st), b(*moved, st);
  const double temperatures[] = {220.0, 250.0, 300.0};
  for (double T : temperatures) {
    GenEOSState l, v;
    a.EstimatedEnds(T, l, &v);
  }
  a.CriticalEntropy();
  warm->VCC *= 1.01;
  moved->VCC *= 1.01;
  for (double T : temperatures) {
    GenEOSState la, va, lb, vb;
    a.EstimatedEnds(T, la, &va);
    b.EstimatedEnds(T, lb, &vb);
    EXPECT_EQ(la.s, lb.s) << T;
    EXPECT_EQ(la.h, lb.h) << T;
    EXPECT_EQ(va.s, vb.s) << T;
    EXPECT_EQ(va.h, vb.h) << T;
  }
  EXPECT_EQ(a.CriticalEntropy(), b.CriticalEntropy());
}

// A dilute gas whose saturation temperature at its pressure lies far below
// the range: the (P, h) family treats the range as vapour (R116 at 1 kPa; the
// inverted ancillary failed there), and (h, s) finds it.
TEST_F(GenEOSSolverTest, DiluteGasBelowTheAncillaryRange) {
  auto f = Make(85);
  ASSERT_TRUE(f);
  for (double P : {1.0, 0.01}) {
    ASSERT_TRUE(Solve(*f, 1, 425, 2, P));
    const Snap ref = Take();
    ASSERT_TRUE(Solve(*f, 2, P, 3, ref.v[3])) << ErrorState;
    EXPECT_NEAR(GenEOSResult[1], 425, 1e-6 * 425);
    ASSERT_TRUE(Solve(*f, 3, ref.v[3], 5, ref.v[5])) << ErrorState;
    EXPECT_NEAR(GenEOSResult[1], 425, 1e-5 * 425);
    EXPECT_NEAR(GenEOSResult[2], P, 1e-4 * P);
  }
}

// Enthalpy and internal energy are not an independent pair.
TEST_F(GenEOSSolverTest, EnthalpyAndEnergyAreRefused) {
  auto f = Make(28);
  ASSERT_TRUE(f);
  EXPECT_FALSE(Solve(*f, 3, 100, 4, 50));
  EXPECT_EQ(ErrorState, kMsgEnergyInputs);
}

// Blends: inside the dome the pressure of (T, x) lies between the bubble and
// the dew pressure of T as the quality says, and (P, x) inverts exactly that
// rule, so T, x -> P -> (P, x) -> T closes; at one pressure the bubble
// temperature lies below the dew temperature (the glide).
TEST_F(GenEOSSolverTest, BlendQualityRoundTripFollowsTheGlide) {
  for (int no : {142, 143, 144, 145}) {
    auto f = Make(no);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->isBlend);
    for (double T : {220.0, 250.0, 300.0}) {
      for (double x : {0.0, 0.3, 1.0}) {
        SCOPED_TRACE(std::to_string(no) + " T " + std::to_string(T) + " x " + std::to_string(x));
        ASSERT_TRUE(Solve(*f, 1, T, 7, x)) << ErrorState;
        const Snap a = Take();
        EXPECT_NEAR(a.v[2], (1 - x) * f->PBub(T) + x * f->PDew(T), 1e-9 * a.v[2]);
        ASSERT_TRUE(Solve(*f, 2, a.v[2], 7, x)) << ErrorState;
        EXPECT_NEAR(GenEOSResult[1], T, 1e-8 * T);
        EXPECT_NEAR(GenEOSResult[3], a.v[3], 1e-5 * (1 + std::fabs(a.v[3])));
        EXPECT_NEAR(GenEOSResult[6], a.v[6], 1e-6 * a.v[6]);
      }
      ASSERT_TRUE(Solve(*f, 1, T, 7, 0));
      const double P = GenEOSResult[2];
      ASSERT_TRUE(Solve(*f, 2, P, 7, 1));
      if (no != 145) {
        EXPECT_GT(GenEOSResult[1], T + 0.01);  // R507A is near-azeotropic
      }
    }
  }
}

// States far outside a fluid's range end in the range message or a clean
// error and never raise a floating-point flag, which the equation solver
// would turn into an error of its own. A given temperature far below the
// range (1 K, a first guess of the equation solver) is refused with the
// range message before anything is evaluated.
TEST_F(GenEOSSolverTest, FarOutsideTheRangeRaisesNoFloatingPointFlag) {
  constexpr int kFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
  int fluids = 0;
  for (int no = 2; no <= 150; ++no) {
    auto f = Make(no);
    if (!f) continue;
    ++fluids;
    const std::string name = SubstanceTable()[static_cast<size_t>(no)].Name;
    double lo = f->TCorrMin > 0 ? f->TCorrMin : 0;
    if (f->Tf > 0 && (lo <= 0 || f->Tf < lo)) lo = f->Tf;
    if (lo <= 0) lo = 0.2 * f->TCC;
    struct In { int c1; double v1; int c2; double v2; };
    std::vector<In> ins;
    for (double T : {1e-5, 1.0, 0.5 * lo, 0.8 * lo, 0.95 * lo, 3 * f->TCC, 1e5}) {
      for (double P : {1e-6, 1.0, 101.325, 1e4, 1e6, 1e8}) ins.push_back({1, T, 2, P});
      ins.push_back({1, T, 7, 0.5});
      ins.push_back({1, T, 3, 100});
      ins.push_back({1, T, 6, 1e-6});
    }
    for (double P : {1e-6, 1e6}) {
      for (double h : {-1e4, 0.0, 1e5}) ins.push_back({2, P, 3, h});
      ins.push_back({2, P, 5, -50});
      ins.push_back({2, P, 6, 1e-7});
    }
    ins.push_back({3, 1e5, 5, 100});
    ins.push_back({3, -1e4, 5, -100});
    ins.push_back({4, 0, 6, 1e-7});
    ins.push_back({5, 0, 6, 1e6});
    ins.push_back({3, -1e4, 7, 0.5});
    for (const In& in : ins) {
      SCOPED_TRACE(name + " " + std::to_string(in.c1) + "=" + std::to_string(in.v1) + " " +
                   std::to_string(in.c2) + "=" + std::to_string(in.v2));
      std::feclearexcept(FE_ALL_EXCEPT);
      const bool ok = Solve(*f, in.c1, in.v1, in.c2, in.v2);
      const int raised = std::fetestexcept(kFlags);
      EXPECT_EQ(raised, 0) << (raised & FE_DIVBYZERO ? "division by zero " : "")
                           << (raised & FE_OVERFLOW ? "overflow " : "")
                           << (raised & FE_INVALID ? "invalid" : "");
      if (ok) {
        for (int k = 1; k <= 7; ++k) {
          EXPECT_TRUE(std::isfinite(GenEOSResult[static_cast<size_t>(k)]));
        }
      } else {
        EXPECT_GT(ErrorState, 0);
      }
      if (in.c1 == 1 && in.v1 < 0.8 * lo) {
        EXPECT_EQ(ErrorState, kMsgTemperatureRange);
        EXPECT_EQ(Placeholder[3].rfind(" for ", 0), 0u);
        EXPECT_NE(Placeholder[1].find(" < T [K] < "), std::string::npos);
      }
    }
  }
  EXPECT_GT(fluids, 60);
  std::feclearexcept(FE_ALL_EXCEPT);
}

// Within a tenth of a kelvin of the critical point the saturated ends nearly
// meet, and the differences the (h, s) and (u, s) searches divide by (h_g -
// h_f, s_g - s_f, the slope of the pressure in density) vanish. A liquid just
// above the bubble pressure, a vapour just below the dew pressure and a
// mid-dome mixture must come back from Quality, Temperature and Pressure
// without a raised floating-point flag (the equation solver turns one into
// an error of the user's equation): as the state itself, as another state
// that carries both given values, or as a clean refusal.
TEST_F(GenEOSSolverTest, NearCriticalEnergyEntropyPairsRaiseNoFloatingPointFlag) {
  using testing_support::CallPair;
  using testing_support::StateValue;
  constexpr int kFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
  for (const char* name : {"R717", "R134a", "CarbonDioxide", "Steam_IAPWS", "Propane", "R410A"}) {
    auto f = Make(FindSubstance(name));
    ASSERT_TRUE(f) << name;
    for (double dT : {0.1, 1e-4 * f->TCC, 0.01}) {
      const double T = f->TCC - dT;
      // 0 liquid at 1.001 P_bubble, 1 vapour at 0.999 P_dew, 2 x = 0.5.
      for (int side = 0; side < 3; ++side) {
        SCOPED_TRACE(std::string(name) + " Tc - " + std::to_string(dT) + " side " +
                     std::to_string(side));
        GenEOSState st;
        ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 7, side == 2 ? 0.5 : side, st, true));
        if (side < 2) {
          const double P = st.P * (side == 0 ? 1.001 : 0.999);
          ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 2, P, st, true));
        }
        for (int energy : {3, 4}) {
          for (auto op : {&GenEOS::Quality, &GenEOS::Temperature, &GenEOS::Pressure}) {
            InvalidateGenEOSCache();
            ClearError();
            std::feclearexcept(FE_ALL_EXCEPT);
            const double got = CallPair(*f, op, energy, StateValue(st, energy), 5, st.s);
            const int raised = std::fetestexcept(kFlags);
            EXPECT_EQ(raised, 0) << "energy code " << energy;
            if (ErrorState > 0) {
              EXPECT_EQ(ErrorState, kMsgNoConvergenceWithInputs);
              continue;
            }
            const GenEOSState r = testing_support::ResultState();
            EXPECT_TRUE(std::isfinite(got));
            auto near = [](double p, double q, double tol) {
              return std::fabs(p - q) <= tol * (1 + std::fabs(q));
            };
            const bool same = std::fabs(r.T - st.T) <= 1e-6 && near(r.P, st.P, 1e-6);
            const bool other = near(StateValue(r, energy), StateValue(st, energy), 1e-9) &&
                               near(r.s, st.s, 1e-9);
            EXPECT_TRUE(same || other) << "energy code " << energy << ": T " << r.T << " for "
                                       << st.T << ", x " << r.x << " for " << st.x;
          }
        }
      }
    }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

// A compressed liquid or a vapour a relative 1e-3 in density beside the
// saturated ends, 0.999 and 0.9999 Tc (beside the equation's own equilibrium
// ends where they lie further out: between them a state is not stable):
// the fluid's ends near Tc need not carry the equation's own equilibrium at
// the pressure, so such a state may fall between the ends at the saturation
// temperature of its pressure, or beyond the end's temperature on the wrong
// side. (P, h), (P, u), (P, s) and (P, v) must all give the state back, not
// the mixture and not a refusal.
TEST_F(GenEOSSolverTest, PressurePairsBesideTheEndsNearTcGiveTheState) {
  int states = 0;
  for (const char* name : {"R134a", "CarbonDioxide", "n-Butane", "Steam_IAPWS"}) {
    auto f = Make(FindSubstance(name));
    ASSERT_TRUE(f) << name;
    for (double z : {1e-3, 1e-4}) {
      const double T = f->TCC * (1 - z);
      GenEOSState liq, vap;
      ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 7, 0, liq, true)) << name;
      ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 7, 1, vap, true)) << name;
      double rl = 1 / liq.v, rv = 1 / vap.v, Tce = 0, rce = 0;
      // The equation's own ends, from the fluid's or, closer to its own
      // critical point, from the classical law around its critical density.
      double l = rl, g = rv;
      auto own = [&] {
        if (f->SaturationEquilibrium(T, l, g)) return true;
        for (double k : {1.0, 2.0, 3.0, 0.5}) {
          const double half = k * std::sqrt(1 - T / Tce);
          l = rce * (1 + half);
          g = rce * (1 - half);
          if (f->SaturationEquilibrium(T, l, g)) return true;
        }
        return false;
      };
      // (Where Newton settles on no pair, the state beside the fluid's end
      // may lie inside the equation's dome: not a state to ask back.)
      if (f->EquationCriticalPoint(Tce, rce) && T < Tce) {
        if (!own()) {
          ClearError();
          continue;
        }
        rl = std::max(rl, l);
        rv = std::min(rv, g);
      }
      ClearError();
      for (int k = 0; k < 4; ++k) {
        const int side = k % 2;
        const double e = k < 2 ? 1e-3 : 1e-4;
        GenEOSState st;
        const double v = side == 0 ? 1 / (rl * (1 + e)) : 1 / (rv * (1 - e));
        ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 6, v, st, true)) << name;
        ASSERT_EQ(st.x, side == 0 ? -100 : 100) << name;
        ++states;
        for (int code : {3, 4, 5, 6}) {
          SCOPED_TRACE(std::string(name) + " T/Tc " + std::to_string(1 - z) +
                       (side ? " vapour" : " liquid") + " beside by " + std::to_string(e) + " code " +
                       std::to_string(code));
          GenEOSState r;
          ASSERT_TRUE(testing_support::SolvePair(*f, 2, st.P, code, testing_support::StateValue(st, code),
                                                 r, true));
          EXPECT_NEAR(r.T, T, 1e-6);
          EXPECT_NEAR(r.v, v, 1e-6 * v);
          EXPECT_EQ(r.x, st.x);
        }
      }
    }
  }
  EXPECT_GE(states, 28);
}

// At the saturation pressure of T within 0.04 K of Tc, a value a hair past
// an end: the fluid's ends there carry the vapour pressure while the
// equation's pressure at their densities is a little off it, so the branch
// of that pressure may have no state of the value beside the end. The
// answer is the equation's single-phase state of that P and value, or the
// end; never a refusal.
TEST_F(GenEOSSolverTest, PressurePairsAHairPastAnEndNearTcAreAnswered) {
  for (const char* name : {"R134a", "Ammonia", "Propane", "R23"}) {
    auto f = Make(FindSubstance(name));
    ASSERT_TRUE(f) << name;
    for (double dT : {0.01, 0.02, 0.04}) {
      const double T = f->TCC - dT;
      for (int side = 0; side < 2; ++side) {
        GenEOSState e;
        ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 7, side, e, true)) << name;
        for (int code : {3, 4, 5}) {
          SCOPED_TRACE(std::string(name) + " Tc - " + std::to_string(dT) + (side ? " vapour" : " liquid") +
                       " code " + std::to_string(code));
          const double d = code == 5 ? 0.05 / T : 0.05;
          const double y = testing_support::StateValue(e, code) + (side ? d : -d);
          GenEOSState r;
          ASSERT_TRUE(testing_support::SolvePair(*f, 2, e.P, code, y, r, true));
          if (r.x >= 0 && r.x <= 1) {
            EXPECT_EQ(r.x, side);
            EXPECT_NEAR(r.T, T, 1e-6);
          } else {
            EXPECT_EQ(r.x, side ? 100 : -100);
            EXPECT_NEAR(testing_support::StateValue(r, code), y, 1e-8 * (1 + std::fabs(y)));
            GenEOSState q;
            f->StateAt(r.T, 1 / r.v, q);
            EXPECT_NEAR(q.P, e.P, 1e-7 * e.P);
          }
        }
      }
    }
  }
}

// Further past an end near Tc, where the branch of the equation has no
// state of P with the value given, the end is no answer: it would carry
// another h than the one given. Whatever comes back carries the value.
TEST_F(GenEOSSolverTest, PressurePairsFarPastAnEndNearTcCarryTheValueOrFail) {
  for (const char* name : {"R134a", "Ammonia", "Propane", "R23"}) {
    auto f = Make(FindSubstance(name));
    ASSERT_TRUE(f) << name;
    for (double dT : {0.003, 0.02}) {
      const double T = f->TCC - dT;
      for (int side = 0; side < 2; ++side) {
        GenEOSState e;
        ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 7, side, e, true)) << name;
        for (double d : {2.0, 5.0, 20.0}) {
          SCOPED_TRACE(std::string(name) + " Tc - " + std::to_string(dT) + (side ? " vapour" : " liquid") +
                       " by " + std::to_string(d));
          const double y = testing_support::StateValue(e, 3) + (side ? d : -d);
          GenEOSState r;
          if (!testing_support::SolvePair(*f, 2, e.P, 3, y, r, true)) continue;
          EXPECT_NEAR(testing_support::StateValue(r, 3), y, 1e-3 * (1 + std::fabs(y)));
        }
      }
    }
  }
}

// A mixture away from Tc, or in the middle half of the dome below Tc,
// comes back through its pressure pairs as that mixture, though a stable
// single-phase state of the equation has the same P and h (u, s or v) where
// the fluid's vapour pressure runs off the equation's own: these came back
// tenths of a kelvin away as a superheated vapour. Codes 3 to 6: h, u, s, v.
TEST_F(GenEOSSolverTest, MixturesFarFromTcOrMidDomeKeepTheDome) {
  struct Case {
    const char* name;
    double z, x;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"Neon", 0.05, 0.999, {3, 4, 5}},          {"Fluorine", 0.05, 0.999, {3, 4, 5}},
      {"R116", 0.05, 0.999, {3, 5}},             {"n-Octane", 0.5, 0.999, {4}},
      {"n-Hexane", 3e-3, 0.7, {6}},              {"Dimethylether", 1e-3, 0.7, {6}},
      {"CarbonylSulfide", 3e-5, 0.3, {6}},
  };
  for (const Case& c : cases) {
    auto f = Make(FindSubstance(c.name));
    ASSERT_TRUE(f) << c.name;
    const double T = f->TCC * (1 - c.z);
    GenEOSState a;
    ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 7, c.x, a, true)) << c.name;
    for (int code : c.codes) {
      SCOPED_TRACE(std::string(c.name) + " code " + std::to_string(code));
      GenEOSState r;
      ASSERT_TRUE(testing_support::SolvePair(*f, 2, a.P, code, testing_support::StateValue(a, code), r, true));
      EXPECT_NEAR(r.x, c.x, 1e-6);
      EXPECT_NEAR(r.T, T, 1e-6 * T);
    }
  }
}

// A value that no saturated state of the quality has is refused naming the
// reach of the line (h_g and u_g have a maximum inside the range), not as a
// search that did not converge; a value inside the reach is solved.
TEST_F(GenEOSSolverTest, QualityPairsBeyondTheSaturationLineNameItsReach) {
  struct Row {
    const char* fluid;
    int code;
    double y, x;
    const char* side;  // "largest", "smallest", or nullptr: solved
  } rows[] = {
      {"R134a", 4, 3000, 1, "largest"},    {"R134a", 3, 3000, 1, "largest"},
      {"R134a", 5, 20, 1, "largest"},      {"R134a", 5, -5, 0, "smallest"},
      {"R134a", 3, -1000, 0, "smallest"},  {"R134a", 3, 2000, 0, "largest"},
      {"R134a", 6, 1e-5, 0, "smallest"},
      {"Steam_IAPWS", 4, 3000, 1, "largest"}, {"Steam_IAPWS", 3, 2000, 0, nullptr},
      {"Nitrogen", 3, 3000, 1, "largest"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.fluid) + " code " + std::to_string(r.code) + " " + std::to_string(r.y));
    auto f = Make(FindSubstance(r.fluid));
    ASSERT_TRUE(f);
    const bool ok = Solve(*f, r.code, r.y, 7, r.x);
    if (!r.side) {
      EXPECT_TRUE(ok) << ErrorState;
      EXPECT_NEAR(GenEOSResult[r.code], r.y, 1e-7 * std::fabs(r.y));
      continue;
    }
    EXPECT_EQ(ErrorState, kMsgNoSaturatedState);
    EXPECT_NE(Placeholder[4].find(r.side), std::string::npos) << Placeholder[4];
    EXPECT_NE(Placeholder[3].find(r.fluid), std::string::npos) << Placeholder[3];
  }
}

// Below the lowest temperature of its range a fluid's (T, P) state is given
// with a warning; the inverses of such a state say the same range instead
// of a search that did not converge.
TEST_F(GenEOSSolverTest, InversesOfStatesBelowTheRangeNameTheRange) {
  auto co2 = Make(FindSubstance("CarbonDioxide"));
  ASSERT_TRUE(co2);
  for (const auto& [T, P] : {std::pair{200.0, 1000.0}, {190.0, 100.0}, {180.0, 10000.0}}) {
    ASSERT_TRUE(Solve(*co2, 1, T, 2, P));
    const Snap st = Take();
    const struct {
      int c1;
      double v1;
      int c2;
      double v2;
    } pairs[] = {{2, P, 3, st.v[3]},       {2, P, 4, st.v[4]},       {2, P, 5, st.v[5]},
                 {2, P, 6, st.v[6]},       {3, st.v[3], 5, st.v[5]}, {4, st.v[4], 5, st.v[5]},
                 {3, st.v[3], 6, st.v[6]}, {4, st.v[4], 6, st.v[6]}, {5, st.v[5], 6, st.v[6]}};
    for (const auto& p : pairs) {
      SCOPED_TRACE(std::to_string(T) + " K, " + std::to_string(P) + " kPa, codes " +
                   std::to_string(p.c1) + ", " + std::to_string(p.c2));
      EXPECT_FALSE(Solve(*co2, p.c1, p.v1, p.c2, p.v2));
      EXPECT_EQ(ErrorState, kMsgTemperatureRange);
      EXPECT_NE(Placeholder[1].find("216.6"), std::string::npos) << Placeholder[1];
    }
  }
  // Just inside the range the inverse still gives the state.
  ASSERT_TRUE(Solve(*co2, 1, 220, 2, 1000));
  const double h = GenEOSResult[3];
  ASSERT_TRUE(Solve(*co2, 2, 1000, 3, h));
  EXPECT_NEAR(GenEOSResult[1], 220, 1e-6);
}

// The vapour pressure at the lowest temperature of the range has that
// temperature back from (P, x), also where the pressure is the equation's
// rather than the fit's (the inverse then lands within a rounding of the
// edge, on either side).
TEST_F(GenEOSSolverTest, VapourPressureAtTheEdgeOfTheRangeHasItsTemperatureBack) {
  for (const char* name : {"D5", "R227ea", "Methanol", "CarbonDioxide"}) {
    SCOPED_TRACE(name);
    auto f = Make(FindSubstance(name));
    ASSERT_TRUE(f);
    const double T = f->TCorrMin;
    const double P = f->VapourPressure(T, 0);
    for (double x : {0.0, 1.0}) {
      ASSERT_TRUE(Solve(*f, 2, P, 7, x)) << "x " << x << " error " << ErrorState;
      EXPECT_NEAR(GenEOSResult[1], T, 1e-9 * T) << "x " << x;
    }
    // A pressure clearly below it stays refused.
    EXPECT_FALSE(Solve(*f, 2, P * (1 - 1e-6), 7, 0.0));
    EXPECT_EQ(ErrorState, kMsgSaturationTemperatureRange);
  }
}

// Saturated ends far from Tc, given back through the pairs without T or P
// (and a blend's (P, v)), come back at the temperature they were taken at:
// a blend's liquid end, whose bubble pressure is not the equation's pressure
// at its density (the search met the liquid beside it: a negative pressure,
// or hundredths of a kelvin away); Steam_IAPWS's vapour end, whose pressure
// is a part in 1e4 off the equation's (h jumps at the edge of the dome);
// propane's liquid just above its triple point, where the estimated ends
// put the end below the lowest temperature.
TEST_F(GenEOSSolverTest, SaturatedEndsFarFromTcRoundTrip) {
  struct Row { const char* name; double T; int side; std::vector<std::pair<int, int>> pairs; };
  const std::vector<Row> rows = {
      {"R410A", 200.01, 0, {{2, 6}, {3, 5}, {4, 5}, {3, 6}, {4, 6}, {5, 6}}},
      {"R410A", 272.247, 0, {{2, 6}, {3, 5}, {4, 5}, {3, 6}}},
      {"R410A", 339.494, 0, {{4, 5}, {3, 6}}},
      {"R410A", 324.494, 1, {{2, 6}, {3, 6}}},
      {"Steam_IAPWS", 274.16, 1, {{3, 6}, {4, 6}, {5, 6}}},
      {"Steam_IAPWS", 400, 1, {{3, 6}}},
      {"Steam_IAPWS", 620, 0, {{3, 6}}},
      {"Propane", 85.535, 0, {{3, 5}, {4, 5}}},
  };
  for (const Row& r : rows) {
    auto f = Make(FindSubstance(r.name));
    ASSERT_TRUE(f) << r.name;
    GenEOSState e;
    ASSERT_TRUE(testing_support::SolvePair(*f, 1, r.T, 7, r.side, e, true)) << r.name;
    for (auto [a, b] : r.pairs) {
      SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.T) + (r.side ? " vapour" : " liquid") +
                   " codes " + std::to_string(a) + "," + std::to_string(b));
      GenEOSState got;
      ASSERT_TRUE(testing_support::SolvePair(*f, a, testing_support::StateValue(e, a), b,
                                             testing_support::StateValue(e, b), got, true));
      EXPECT_NEAR(got.T, r.T, 1e-5);
    }
  }
}

// A genuine single-phase state beside a saturated end is not taken for the
// end: a vapour a part in 1e5 below the saturation pressure and a liquid a
// part in 1e3 above it have a volume within a thousandth of an end's, and
// their h, u or s differ from that end's by parts in 1e6 or less; (y, v)
// gives back the single-phase state at its own temperature.
TEST_F(GenEOSSolverTest, StatesBesideAnEndAreNotTakenForIt) {
  struct Row { const char* name; double T, pRatio; };
  const std::vector<Row> rows = {
      {"Nitrogen", 70.66752, 1 - 1e-5}, {"R134a", 261.92593, 1 - 1e-5}, {"CarbonDioxide", 217.09, 1 - 1e-5},
      {"R32", 245.8785, 1 - 1e-5},      {"R32", 245.8785, 1 + 1e-3},    {"Propane", 300, 1 - 1e-5},
  };
  for (const Row& r : rows) {
    auto f = Make(FindSubstance(r.name));
    ASSERT_TRUE(f) << r.name;
    GenEOSState sat, e;
    ASSERT_TRUE(testing_support::SolvePair(*f, 1, r.T, 7, r.pRatio < 1 ? 1 : 0, sat, true)) << r.name;
    ASSERT_TRUE(testing_support::SolvePair(*f, 1, r.T, 2, sat.P * r.pRatio, e, true)) << r.name;
    for (int a : {3, 4, 5}) {
      SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.T) + " P/Psat " + std::to_string(r.pRatio) +
                   " code " + std::to_string(a));
      GenEOSState got;
      ASSERT_TRUE(testing_support::SolvePair(*f, a, testing_support::StateValue(e, a), 6, e.v, got, true));
      EXPECT_NEAR(got.T, r.T, 1e-7);
      EXPECT_EQ(got.x, e.x);
    }
  }
}

// Compressed liquids a little above a tiny vapour pressure: at such pressures
// the liquid's pressure is met only to its rounding (far above the pressure
// itself), and the (T, P) solve once fell back on the vapour root. The volume
// is the saturated liquid's compressed to P (from the slope of P(v) at the
// end), and h at (T, P) gives the state back.
TEST_F(GenEOSSolverTest, LiquidsAboveATinyVapourPressure) {
  for (const char* name : {"Methanol", "Acetone", "Isohexane", "m-Xylene", "MD4M", "R227ea"}) {
    auto f = Make(FindSubstance(name));
    ASSERT_TRUE(f) << name;
    const double Tt = f->Ttriple(PropInfoItems{});
    for (double dT : {0.01, 1.0, 10.0}) {
      const double T = Tt + dT;
      GenEOSState liq, thin;
      ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 7, 0, liq, true)) << name << " " << T;
      ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 6, liq.v * (1 - 1e-7), thin, true)) << name;
      const double dPdv = (thin.P - liq.P) / (-1e-7 * liq.v);
      for (double ratio : {1 + 1e-3, 10.0, 1e4}) {
        SCOPED_TRACE(std::string(name) + " T " + std::to_string(T) + " P/Psat " + std::to_string(ratio));
        const double P = liq.P * ratio;
        GenEOSState st, back;
        ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 2, P, st, true)) << "error " << ErrorState;
        EXPECT_NEAR(st.v, liq.v + (P - liq.P) / dPdv, 1e-6 * liq.v);
        EXPECT_LT(st.x, 0);
        ASSERT_TRUE(testing_support::SolvePair(*f, 3, st.h, 2, P, back, true)) << "error " << ErrorState;
        EXPECT_NEAR(back.T, T, 1e-6 * T);
        EXPECT_NEAR(back.v, st.v, 1e-6 * st.v);
      }
      // Vapours below the same vapour pressure stay vapour, on the near-ideal
      // isotherm through the vapour's end (to its second virial term).
      GenEOSState gas;
      ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 7, 1, gas, true)) << name;
      for (double ratio : {1 - 1e-3, 0.5, 1e-2}) {
        SCOPED_TRACE(std::string(name) + " T " + std::to_string(T) + " P/Psat " + std::to_string(ratio));
        GenEOSState st;
        ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 2, gas.P * ratio, st, true)) << "error " << ErrorState;
        EXPECT_NEAR(st.v * ratio, gas.v, 1e-3 * gas.v);
        EXPECT_GT(st.x, 1);
      }
    }
  }
}

}  // namespace
}  // namespace zor
