// The main of every benchmark program: the program starts as the console
// programs start it, then Google Benchmark runs the benchmarks of the program.
#include <benchmark/benchmark.h>

#include "shell/program.h"

int main(int argc, char** argv) {
  zor::StartProgram();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
