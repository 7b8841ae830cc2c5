// Splitting macro lines into statements: a line of many short statements
// costs in proportion to its length (the time for 40000 statements is about
// ten times that for 4000).
#include <benchmark/benchmark.h>

#include <string>

#include "macros/macro_engine.h"

namespace {

void BM_SplitLongMacroLine(benchmark::State& state) {
  std::string line;
  for (int64_t i = 0; i < state.range(0); ++i) line += "x=1; ";
  size_t pieces = 0;
  for (auto _ : state) pieces += zor::SplitMacroLine(line).size();
  benchmark::DoNotOptimize(pieces);
}
BENCHMARK(BM_SplitLongMacroLine)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
