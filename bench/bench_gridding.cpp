// Gridding of scattered X-Y-Z samples by radial basis functions: the dense
// n x n system (LU decomposition, two substitutions) and the evaluation of
// the interpolant at every node of a 62-interval grid, for 1000 and 2000
// samples of a smooth surface.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "plots/gridding.h"

namespace {

using namespace zor;

SamplePoints Samples(int n) {
  SamplePoints s;
  uint32_t state = 2024;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  };
  for (int k = 0; k < n; ++k) {
    const double x = next(), y = next();
    s.X.push_back(x);
    s.Y.push_back(y);
    s.Z.push_back(std::sin(6 * x) * std::cos(4 * y) + x * y);
  }
  return s;
}

void BM_GridByRadialBasis(benchmark::State& state) {
  const SamplePoints samples = Samples(static_cast<int>(state.range(0)));
  ZGrid grid;
  grid.Resize(62, false);
  for (auto _ : state) {
    SamplePoints s = samples;
    const GridOutcome o = GridByRadialBasis(s, GridRect{}, 0.02, grid, nullptr);
    benchmark::DoNotOptimize(o);
    benchmark::DoNotOptimize(grid.Z.data());
  }
}
BENCHMARK(BM_GridByRadialBasis)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_GridByBiquadratic(benchmark::State& state) {
  const SamplePoints samples = Samples(static_cast<int>(state.range(0)));
  ZGrid grid;
  grid.Resize(62, false);
  for (auto _ : state) {
    const GridOutcome o = GridByBiquadratic(samples, GridRect{}, grid, nullptr);
    benchmark::DoNotOptimize(o);
    benchmark::DoNotOptimize(grid.Z.data());
  }
}
BENCHMARK(BM_GridByBiquadratic)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
