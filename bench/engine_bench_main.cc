// The main of every benchmark program: the engine starts as the programs
// start it, then Google Benchmark runs the benchmarks of the program.
#include <benchmark/benchmark.h>

#include "app/engine.h"

int main(int argc, char** argv) {
  zor::StartEngine();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
