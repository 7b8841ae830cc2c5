// Time per property call of the steam object (1984 formulation) for the main
// pairs of inputs, with the formulation's memos on and off. Each call solves
// afresh (the last-state record is invalidated before it). Before timing, the
// state with the memos off is checked to be identical to the one with them on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "core/errors.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "properties/eos/steam_hgk.h"
#include "properties/eos/steam_state.h"

namespace {

using namespace zor;

struct Pair {
  const char* name;
  int c1, c2;
  double v1, v2;  // K, kPa, kJ/kg, kJ/(kg K), m^3/kg
};

// States: superheated (573.15 K, 1000 kPa), liquid (300 K, 101.325 kPa) and
// wet (400 K, x = 0.4), each reached from several pairs.
const Pair kPairs[] = {
    {"T,P vapour", 1, 2, 573.15, 1000},
    {"T,P liquid", 1, 2, 300, 101.325},
    {"T,x", 1, 7, 400, 0.4},
    {"P,x", 2, 7, 245.77, 0.4},
    {"P,h vapour", 2, 3, 1000, 3050.5909},
    {"P,s vapour", 2, 5, 1000, 7.121940},
    {"T,s vapour", 1, 5, 573.15, 7.121940},
    {"T,v vapour", 1, 6, 573.15, 0.2579265},
    {"P,h liquid", 2, 3, 101.325, 112.5823},
    {"h,s vapour", 3, 5, 3050.5909, 7.121940},
    {"h,x", 3, 7, 1100, 0.4},
};

void Setup() {
  UnitInfo() = UnitInfoRec{};
  UnitInfo().TUnits = TUnitType::KR;
  PropertyConversionOn = true;
}

SteamStateRec Solve(const Pair& p) {
  InvalidateLastSteamState();
  ErrorState = 0;
  SteamNBSState(false, false, 2, p.c1 == 4 || p.c2 == 4 ? 3 : 4, p.c1, p.c2, p.v1, p.v2);
  return LastSteamState;
}

void BM_SteamState(benchmark::State& state) {
  Setup();
  const Pair& p = kPairs[state.range(0)];
  const bool memo = state.range(1) != 0;
  state.SetLabel(std::string(p.name) + (memo ? " memo" : " no-memo"));
  // Same results with and without the memos.
  hgk::SetMemoEnabled(true);
  const SteamStateRec a = Solve(p);
  const int errA = ErrorState;
  hgk::SetMemoEnabled(false);
  const SteamStateRec b = Solve(p);
  if (errA != 0 || ErrorState != 0) {
    state.SkipWithError("state failed");
    return;
  }
  if (std::memcmp(&a, &b, sizeof a) != 0) {
    state.SkipWithError("memo on and off differ");
    return;
  }
  hgk::SetMemoEnabled(memo);
  for (auto _ : state) {
    InvalidateLastSteamState();
    ErrorState = 0;
    SteamNBSState(false, false, 2, 4, p.c1, p.c2, p.v1, p.v2);
    benchmark::DoNotOptimize(LastSteamState.h);
  }
  hgk::SetMemoEnabled(true);
}
BENCHMARK(BM_SteamState)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(kPairs)) - 1, 1),
                   {1, 0}})
    ->Unit(benchmark::kMicrosecond);

// A repeated call with the same inputs answers from the last state.
void BM_SteamStateReuse(benchmark::State& state) {
  Setup();
  Solve(kPairs[0]);
  for (auto _ : state) {
    ErrorState = 0;
    SteamNBSState(false, false, 2, 3, 1, 2, 573.15, 1000);
    benchmark::DoNotOptimize(LastSteamState.h);
  }
}
BENCHMARK(BM_SteamStateReuse);

}  // namespace
