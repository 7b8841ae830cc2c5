// The state solvers of the Helmholtz engine per pair of inputs: (T, P),
// (T, v), (P, h), (P, s) and (h, s) for water (IAPWS-95), R134a, nitrogen,
// propane and carbon dioxide, each over a set of compressed-liquid, vapour,
// supercritical and two-phase states. Every call is a fresh solve (the state
// cache is cleared first). One benchmark per fluid, pair and region: its
// time is the mean over the region's states; the counters median_us and
// p90_us are the median and 90th percentile of the states of the region,
// each state timed on its own (the median of several batches of calls).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "properties/eos/geneos.h"
#include "properties/framework/factory.h"

namespace {

using namespace zor;

struct FluidSpec { int substance; const char* name; };
const FluidSpec kFluids[] = {{56, "Steam_IAPWS"},
                             {47, "R134a"},
                             {28, "Nitrogen"},
                             {52, "Propane"},
                             {29, "CarbonDioxide"}};
const char* const kRegions[] = {"liquid", "vapour", "supercritical", "two-phase"};
struct PairSpec { const char* name; int a, b; };
const PairSpec kPairs[] = {{"T,P", 1, 2}, {"T,v", 1, 6}, {"P,h", 2, 3}, {"P,s", 2, 5},
                           {"h,s", 3, 5}};

// A solved state: T, P, h, u, s, v, x in the user's units (K, kPa, kJ/kg).
using State = std::array<double, 8>;

void Solve(GenEOS& f, int a, double va, int b, double vb) {
  InvalidateGenEOSCache();
  ClearError();
  f.NIndVar = 2;
  f.VarType = {a, b, 0};
  int dep = 1;
  while (dep == a || dep == b) ++dep;
  f.doCalc(2, dep, a, b, va, vb);
}

struct Fluid {
  std::unique_ptr<PropertyObject> object;
  GenEOS* f = nullptr;
  std::vector<State> states[4];  // per region
};

std::vector<Fluid>& Fluids() {
  static std::vector<Fluid>* all = [] {
    auto* v = new std::vector<Fluid>;
    UnitInfo().TUnits = TUnitType::KR;
    UnitInfo().PUnits = PUnitType::kP;
    UnitInfo().Specific = SpecificType::Mass;
    UnitInfo().EUnits = EnergyType::kJoule;
    PropertyConversionOn = true;
    FormatInfo().ShowWarnings = false;
    for (const FluidSpec& spec : kFluids) {
      Fluid fl;
      ClearError();
      fl.object = CreatePropertyObject(spec.substance);
      fl.f = dynamic_cast<GenEOS*>(fl.object.get());
      if (!fl.f) {
        std::fprintf(stderr, "%s is not a Helmholtz fluid\n", spec.name);
        std::exit(1);
      }
      GenEOS& f = *fl.f;
      const double Tc = f.TCC, Pc = f.PCC;
      const double Tlo = std::max(f.TCorrMin, f.Tf) + 1;
      auto add = [&](int region, int c2, double T, double v2) {
        Solve(f, 1, T, c2, v2);
        if (ErrorState != 0) {
          std::fprintf(stderr, "%s: no state at T = %g, %d = %g (error %d)\n", spec.name, T,
                       c2, v2, ErrorState);
          return;
        }
        State s{};
        for (int k = 1; k <= 7; ++k) s[static_cast<size_t>(k)] = GenEOSResult[static_cast<size_t>(k)];
        fl.states[region].push_back(s);
      };
      // Eight states per region, spread over temperature and pressure.
      for (int i = 0; i < 8; ++i) {
        const double r = (i + 0.5) / 8;
        const double T = Tlo + r * (0.95 * Tc - Tlo);
        const double Ps = f.PSat(T, 0);
        add(0, 2, T, std::min(Ps * (1.2 + i) + 0.1 * (i + 1) * Pc, 0.9 * f.PCorrMax));
        add(1, 2, std::min(T * (1.0 + 0.1 * (i % 3)), 0.98 * Tc), (0.1 + 0.1 * i) * Ps);
        add(2, 2, std::min(Tc * (1.05 + 0.15 * i), f.TCorrMax),
            std::min(Pc * (1.1 + 0.5 * i), 0.9 * f.PCorrMax));
        add(3, 7, T, 0.05 + 0.9 * ((i * 3) % 8) / 7.0);
      }
      v->push_back(std::move(fl));
    }
    ClearError();
    return v;
  }();
  return *all;
}

double Microseconds(GenEOS& f, const PairSpec& p, const State& s) {
  constexpr int kBatch = 16, kBatches = 7;
  std::array<double, kBatches> t{};
  for (double& x : t) {
    const auto a = std::chrono::steady_clock::now();
    for (int k = 0; k < kBatch; ++k)
      Solve(f, p.a, s[static_cast<size_t>(p.a)], p.b, s[static_cast<size_t>(p.b)]);
    x = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count() /
        kBatch;
  }
  std::sort(t.begin(), t.end());
  return t[kBatches / 2];
}

void Run(benchmark::State& state, int fluid, int pair, int region) {
  Fluid& fl = Fluids()[static_cast<size_t>(fluid)];
  const PairSpec& p = kPairs[pair];
  const std::vector<State>& states = fl.states[region];
  if (states.empty()) {
    state.SkipWithError("no states");
    return;
  }
  size_t k = 0;
  int failures = 0;
  for (auto _ : state) {
    const State& s = states[k];
    Solve(*fl.f, p.a, s[static_cast<size_t>(p.a)], p.b, s[static_cast<size_t>(p.b)]);
    failures += ErrorState != 0;
    benchmark::DoNotOptimize(GenEOSResult[1]);
    if (++k == states.size()) k = 0;
  }
  std::vector<double> t;
  for (const State& s : states) t.push_back(Microseconds(*fl.f, p, s));
  std::sort(t.begin(), t.end());
  const auto at = [&](double q) {
    const double pos = q * static_cast<double>(t.size() - 1);
    const size_t i = static_cast<size_t>(pos);
    const double w = pos - static_cast<double>(i);
    return i + 1 < t.size() ? (1 - w) * t[i] + w * t[i + 1] : t[i];
  };
  state.counters["median_us"] = at(0.5);
  state.counters["p90_us"] = at(0.9);
  state.counters["failures"] = failures;
}

const bool kRegistered = [] {
  for (int f = 0; f < static_cast<int>(std::size(kFluids)); ++f) {
    for (int p = 0; p < static_cast<int>(std::size(kPairs)); ++p) {
      for (int r = 0; r < 4; ++r) {
        if (kPairs[p].a == 1 && kPairs[p].b == 2 && r == 3) continue;  // T, P: not on the dome
        const std::string name = std::string("StatePair/") + kFluids[f].name + "/" +
                                 kPairs[p].name + "/" + kRegions[r];
        benchmark::RegisterBenchmark(name.c_str(), [f, p, r](benchmark::State& s) {
          Run(s, f, p, r);
        })->Unit(benchmark::kMicrosecond);
      }
    }
  }
  return true;
}();

}  // namespace
