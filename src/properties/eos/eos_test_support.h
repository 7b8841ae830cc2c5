// Helpers shared by the tests of the Helmholtz engine and of the fluid
// library: the fixture that sets the user's units, making a library fluid,
// solving a state from two inputs and reading it back from GenEOSResult, and
// the round trip through every pair of independent properties. Test code
// only (included by *_test.cpp files).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>

#include "app/engine.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "properties/eos/geneos.h"
#include "properties/framework/factory.h"

namespace zor::testing_support {

// The user's units of these tests: K, kPa, kJ on a mass basis; si: the SI
// unit system as well.
inline void SetTestUnits(bool si) {
  if (si) UnitInfo().Units = UnitType::SI;
  UnitInfo().TUnits = TUnitType::KR;
  UnitInfo().PUnits = PUnitType::kP;
  UnitInfo().EUnits = EnergyType::kJoule;
  UnitInfo().Specific = SpecificType::Mass;
}

// The substance table built, the test units (SetTestUnits) with conversion
// on, warnings collected; the units restored afterwards.
class PropertyTest : public ::testing::Test {
 protected:
  // minTable: the table is (re)built when it holds no more entries than
  // this; si: also select the SI unit system.
  void SetUpProperties(std::size_t minTable, bool si) {
    StartEngine();
    if (SubstanceTable().size() <= minTable) BuildSubstanceTable(PropertyFileFolders{"", "", true});
    saved_ = UnitInfo();
    SetTestUnits(si);
    PropertyConversionOn = true;
    InstallWarningHost(&warnings_);
    ClearError();
    InvalidateGenEOSCache();
  }
  void TearDown() override {
    InstallWarningHost(nullptr);
    UnitInfo() = saved_;
    ClearError();
  }
  UnitInfoRec saved_;
  CollectingWarningHost warnings_;
};

// The object of a substance when it is a GenEOS fluid, else null. The error
// state is left as it stands (callers clear it where they mean to).
inline std::unique_ptr<GenEOS> MakeGenEOS(int substance) {
  std::unique_ptr<PropertyObject> o = CreatePropertyObject(substance);
  auto* g = dynamic_cast<GenEOS*>(o.get());
  if (!g) return nullptr;
  o.release();
  return std::unique_ptr<GenEOS>(g);
}

// doCalc of f with two inputs (codes 1 T, 2 P, 3 h, 4 u, 5 s, 6 v, 7 x) and
// the first code not given as the dependent one; the state lands in
// GenEOSResult. freshCache drops the cached state first. True without error.
inline bool SolvePair(GenEOS& f, int c1, double v1, int c2, double v2, bool freshCache = false) {
  ClearError();
  if (freshCache) InvalidateGenEOSCache();
  f.NIndVar = 2;
  f.VarType = {c1, c2, 0};
  int dep = 1;
  while (dep == c1 || dep == c2) ++dep;
  f.doCalc(2, dep, c1, c2, v1, v2);
  return ErrorState == 0;
}

// The state in GenEOSResult.
inline GenEOSState ResultState() {
  GenEOSState st;
  st.T = GenEOSResult[1]; st.P = GenEOSResult[2]; st.h = GenEOSResult[3];
  st.u = GenEOSResult[4]; st.s = GenEOSResult[5]; st.v = GenEOSResult[6];
  st.x = GenEOSResult[7];
  return st;
}

// SolvePair, with the state copied to st on success.
inline bool SolvePair(GenEOS& f, int c1, double v1, int c2, double v2, GenEOSState& st,
                      bool freshCache = false) {
  if (!SolvePair(f, c1, v1, c2, v2, freshCache)) return false;
  st = ResultState();
  return true;
}

// The value of code 1..7 of a state (7 and anything else: the quality).
inline double StateValue(const GenEOSState& s, int code) {
  switch (code) {
    case 1: return s.T;
    case 2: return s.P;
    case 3: return s.h;
    case 4: return s.u;
    case 5: return s.s;
    case 6: return s.v;
    default: return s.x;
  }
}

// GenEOSResult[1..7] kept by value, indexed by the input code.
struct ResultSnap {
  double v[8];
};
inline ResultSnap TakeResult() {
  ResultSnap s{};
  for (int k = 1; k <= 7; ++k) s.v[k] = GenEOSResult[static_cast<std::size_t>(k)];
  return s;
}

// A property operation of f at two inputs, as a call from an equation
// makes it (the error state is left to the caller).
template <class Fluid, class Op>
double CallPair(Fluid& f, Op op, int c1, double v1, int c2, double v2) {
  f.NIndVar = 2;
  f.VarType = {c1, c2, 0};
  return (f.*op)(PropInfoItems{v1, v2, 0});
}

// From state s, every pair of the codes 1..7 the engine solves (x only for a
// two-phase state; not (T, P) inside the dome, not (h, u), not (T, h) of a
// dense fluid, where h has a minimum along the isotherm) must give back s:
// T and v within 1e-5, or a second state carrying both given values within
// 1e-6 (relative to 1 + |value|) -- and, when otherMustDifferInT, with a
// temperature more than 1e-3 away from that of s.
inline void ExpectEveryPairRoundTrips(GenEOS& f, const GenEOSState& s, const std::string& name,
                                      bool otherMustDifferInT) {
  const bool two = s.x >= 0 && s.x <= 1;
  for (int a = 1; a <= 7; ++a) {
    for (int b = a + 1; b <= 7; ++b) {
      if (!two && b == 7) continue;
      if (two && a == 1 && b == 2) continue;  // T and P are not independent there
      if (a == 3 && b == 4) continue;         // (h, u) is not a pair the engine solves
      if (a == 1 && b == 3 && !two && s.v < 2 * f.VCC) continue;
      GenEOSState r;
      InvalidateGenEOSCache();
      const bool ok = SolvePair(f, a, StateValue(s, a), b, StateValue(s, b), r);
      EXPECT_TRUE(ok) << name << " pair " << a << "," << b << " at T " << s.T << " P " << s.P
                      << ": error " << ErrorState;
      if (!ok) continue;
      const bool same = std::fabs(r.T - s.T) <= 1e-5 * s.T && std::fabs(r.v - s.v) <= 1e-5 * s.v;
      auto near = [](double p, double q) { return std::fabs(p - q) <= 1e-6 * (1 + std::fabs(q)); };
      const bool other = (!otherMustDifferInT || std::fabs(r.T - s.T) > 1e-3 * s.T) &&
                         near(StateValue(r, a), StateValue(s, a)) &&
                         near(StateValue(r, b), StateValue(s, b));
      EXPECT_TRUE(same || other) << name << " pair " << a << "," << b << " from T " << s.T
                                 << " v " << s.v << " to T " << r.T << " v " << r.v;
    }
  }
}

}  // namespace zor::testing_support
