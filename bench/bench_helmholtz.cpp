// The general Helmholtz engine on IAPWS-95 water: one state from each pair
// of inputs, in liquid, vapour, supercritical and two-phase states. Each call
// is a fresh solve (the state cache is cleared first).
#include <benchmark/benchmark.h>

#include "core/errors.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "properties/eos/iapws95.h"

namespace {

using namespace zor;

struct Point { const char* name; double T, P, x; };  // x < 0: single phase from (T, P)
const Point kPoints[] = {
    {"liquid", 300, 1000, -1},
    {"vapour", 500, 100, -1},
    {"supercritical", 700, 30000, -1},
    {"two-phase", 400, 0, 0.5},
};

stm_IAPWS& Water() {
  static stm_IAPWS* w = [] {
    BuildSubstanceTable(PropertyFileFolders{"", "", true});
    UnitInfo().TUnits = TUnitType::KR;
    UnitInfo().PUnits = PUnitType::kP;
    PropertyConversionOn = true;
    return new stm_IAPWS();
  }();
  return *w;
}

// The full state of a point in engine units (K, kPa, kJ/kg, m^3/kg).
std::array<double, 8> StateOf(const Point& p) {
  stm_IAPWS& w = Water();
  ClearError();
  if (p.x < 0) w.doCalc(2, 3, 1, 2, p.T, p.P);
  else w.doCalc(2, 3, 1, 7, p.T, p.x);
  std::array<double, 8> s{};
  for (int k = 1; k <= 7; ++k) s[static_cast<size_t>(k)] = GenEOSResult[static_cast<size_t>(k)];
  return s;
}

void BM_TRho(benchmark::State& state) {
  stm_IAPWS& w = Water();
  const auto s = StateOf(kPoints[state.range(0)]);
  GenEOSState st;
  for (auto _ : state) {
    w.StateAt(s[1], 1.0 / s[6], st);
    benchmark::DoNotOptimize(st.h);
  }
  state.SetLabel(kPoints[state.range(0)].name);
}

void Pair(benchmark::State& state, int a, int b) {
  stm_IAPWS& w = Water();
  const Point& p = kPoints[state.range(0)];
  const auto s = StateOf(p);
  int dep = 1;
  while (dep == a || dep == b) ++dep;
  for (auto _ : state) {
    InvalidateGenEOSCache();
    ClearError();
    w.doCalc(2, dep, a, b, s[static_cast<size_t>(a)], s[static_cast<size_t>(b)]);
    benchmark::DoNotOptimize(GenEOSResult[1]);
  }
  if (ErrorState != 0) state.SkipWithError("state not found");
  state.SetLabel(p.name);
}

void BM_TP(benchmark::State& s) { Pair(s, 1, 2); }
void BM_Ph(benchmark::State& s) { Pair(s, 2, 3); }
void BM_Ps(benchmark::State& s) { Pair(s, 2, 5); }
void BM_hs(benchmark::State& s) { Pair(s, 3, 5); }
void BM_Th(benchmark::State& s) { Pair(s, 1, 3); }
void BM_Px(benchmark::State& s) { Pair(s, 2, 7); }

}  // namespace

BENCHMARK(BM_TRho)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TP)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ph)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ps)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_hs)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Th)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Px)->DenseRange(3, 3)->Unit(benchmark::kMicrosecond);
