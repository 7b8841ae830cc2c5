// The Helmholtz fluid library as a whole: (T, P) and (P, h) calls over
// every fluid class of the library, each at a compressed-liquid, a vapour
// and a supercritical state. Each call is a fresh solve (the state cache is
// cleared first). Besides Google Benchmark's mean time per call (the calls
// cycle through every fluid and state), the counters median_us, min_us and
// max_us give the median, fastest and slowest (fluid, state) of the library,
// each timed on its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "core/errors.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "properties/eos/geneos.h"
#include "properties/fluids/group1.h"
#include "properties/fluids/group2.h"
#include "properties/fluids/group3.h"
#include "properties/framework/factory.h"

namespace {

using namespace zor;

struct Call {
  GenEOS* f;
  double T, P, h;
};

struct Library {
  std::vector<std::unique_ptr<PropertyObject>> objects;
  std::vector<Call> calls;
};

void Solve(GenEOS& f, int a, double va, int b, double vb) {
  InvalidateGenEOSCache();
  ClearError();
  f.NIndVar = 2;
  f.VarType = {a, b, 0};
  int dep = 1;
  while (dep == a || dep == b) ++dep;
  f.doCalc(2, dep, a, b, va, vb);
}

Library& Lib() {
  static Library* lib = [] {
    auto* L = new Library;
    BuildSubstanceTable(PropertyFileFolders{"", "", true});
    UnitInfo().TUnits = TUnitType::KR;
    UnitInfo().PUnits = PUnitType::kP;
    UnitInfo().Specific = SpecificType::Mass;
    UnitInfo().EUnits = EnergyType::kJoule;
    PropertyConversionOn = true;
    FormatInfo().ShowWarnings = false;
    std::set<int> seen;
    const auto& table = SubstanceTable();
    for (int no = 1; no <= kBuiltinSubstanceLast && no < static_cast<int>(table.size()); ++no) {
      if (table[static_cast<size_t>(no)].Kind != kSubstanceHelmholtz) continue;
      ClearError();
      auto o = CreatePropertyObject(no);
      auto* g = dynamic_cast<GenEOS*>(o.get());
      if (!g || !seen.insert(g->ID).second) continue;
      const double Tc = g->TCC, Pc = g->PCC;
      const double Tl = std::max(g->TCorrMin + 1, 0.7 * Tc);
      const double pts[3][2] = {{Tl, std::min(2 * g->PSat(Tl, 0) + 0.5 * Pc, 0.9 * g->PCorrMax)},
                                {0.9 * Tc, 0.5 * g->PSat(0.9 * Tc, 1)},
                                {std::min(1.3 * Tc, g->TCorrMax), std::min(1.5 * Pc, 0.9 * g->PCorrMax)}};
      for (const auto& p : pts) {
        Solve(*g, 1, p[0], 2, p[1]);
        if (ErrorState != 0) continue;
        const double h = GenEOSResult[3];
        Solve(*g, 2, p[1], 3, h);
        if (ErrorState != 0)
          std::fprintf(stderr, "(P, h) of %s at T = %g K, P = %g kPa: error %d\n",
                       table[static_cast<size_t>(no)].Name.c_str(), p[0], p[1], ErrorState);
        L->calls.push_back({g, p[0], p[1], h});
      }
      L->objects.push_back(std::move(o));
    }
    ClearError();
    return L;
  }();
  return *lib;
}

// Median, fastest and slowest time (microseconds) of one call of each
// (fluid, state), each the median of a few repeats.
void Spread(benchmark::State& state, bool ph) {
  std::vector<double> t;
  for (const Call& c : Lib().calls) {
    std::array<double, 7> r{};
    for (double& x : r) {
      const auto a = std::chrono::steady_clock::now();
      if (ph) Solve(*c.f, 2, c.P, 3, c.h);
      else Solve(*c.f, 1, c.T, 2, c.P);
      x = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count();
    }
    std::sort(r.begin(), r.end());
    t.push_back(r[3]);
  }
  std::sort(t.begin(), t.end());
  state.counters["median_us"] = t[t.size() / 2];
  state.counters["min_us"] = t.front();
  state.counters["max_us"] = t.back();
  state.counters["states"] = static_cast<double>(t.size());
}

void Run(benchmark::State& state, bool ph) {
  const auto& calls = Lib().calls;
  size_t k = 0;
  int failures = 0;
  for (auto _ : state) {
    const Call& c = calls[k];
    if (ph) Solve(*c.f, 2, c.P, 3, c.h);
    else Solve(*c.f, 1, c.T, 2, c.P);
    failures += ErrorState != 0;
    benchmark::DoNotOptimize(GenEOSResult[1]);
    if (++k == calls.size()) k = 0;
  }
  Spread(state, ph);
  state.counters["failures"] = failures;
}

void BM_LibraryTP(benchmark::State& s) { Run(s, false); }
void BM_LibraryPh(benchmark::State& s) { Run(s, true); }

}  // namespace

BENCHMARK(BM_LibraryTP)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryPh)->Unit(benchmark::kMicrosecond);
