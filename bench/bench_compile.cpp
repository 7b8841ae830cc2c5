// Compiling generated equation texts: every statement goes through the blank
// removal, the text preparation, the postfix conversion and the variable
// table, as the compile driver hands it over.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/options.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/driver.h"
#include "solver/solve_driver.h"
#include "core/host.h"
#include "solver/solver_state.h"
#include "equations/reuse.h"

namespace {

using namespace zor;

// n equations over at most 11000 array elements, every text different.
std::vector<std::string> GenerateEquations(int n) {
  std::vector<std::string> eqs;
  eqs.reserve(static_cast<size_t>(n));
  const int m = 11000;
  for (int j = 0; j < n; ++j) {
    const int k = j % m + 1;
    if (j < m && j % 7 == 0) {
      eqs.push_back("A[" + std::to_string(k) + "] = " + std::to_string(j % 97) + ".5 [kPa]");
      continue;
    }
    eqs.push_back("A[" + std::to_string(k) + "] + 2.5*A[" + std::to_string((k * 7) % m + 1) +
                  "]^2 = sin(A[" + std::to_string((k * 13) % m + 1) + "]) - exp(-" +
                  std::to_string(j) + "/1000) + T_in*B[" + std::to_string(j % 50 + 1) + "-1]");
  }
  return eqs;
}

void ResetForCompile() {
  SetDecimalPointCharsets();
  ResetCompileState();
  ResetBlocks();
  ResetStringTable();
  ClearEquationPool();
  CompilePass = 2;
}

void CompileAll(const std::vector<std::string>& eqs) {
  int line = 0;
  for (const std::string& s : eqs) {
    std::string text = s;
    ++line;
    CompileEquation(text, 0, 0, false, line);
    if (ErrorState != 0) ClearError();  // a repeated direct assignment (large n)
  }
}

void BM_CompileEquations(benchmark::State& state) {
  const auto eqs = GenerateEquations(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    ResetForCompile();
    state.ResumeTiming();
    CompileAll(eqs);
    benchmark::DoNotOptimize(CurrentBlock().NEqns());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CompileEquations)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The second compile of an unchanged text takes the records over.
void BM_RecompileUnchanged(benchmark::State& state) {
  const auto eqs = GenerateEquations(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    ResetForCompile();
    CompileAll(eqs);
    BlockRec& b = CurrentBlock();
    AddToEquationPool(b.Tag, std::move(b.Equations));
    b.Equations.clear();
    b.VarRefNo.clear();
    b.AlphaVar.clear();
    for (auto& v : b.Variable) v.InUse = 0;
    state.ResumeTiming();
    CompileAll(eqs);
    benchmark::DoNotOptimize(CurrentBlock().NEqns());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecompileUnchanged)->Arg(10000)->Unit(benchmark::kMillisecond);

// A chain of array elements as equation text, compiled and solved:
// X[1] = 0, X[n+2] = 0 and X[i-1] - 2*X[i] + X[i+1] = h*exp(X[i]) for the
// rest, n equations in all. Element names differ only in their digits, the
// case the name hash of the variable table spreads worst.
std::string ArrayChainText(int n) {
  const int m = n - 3;  // interior equations
  char hText[40];
  std::snprintf(hText, sizeof hText, "%.17g", 1.0 / ((m + 1.0) * (m + 1.0)));
  std::string text = "X[1] = 0\nX[" + std::to_string(m + 2) + "] = 0\nh = " + hText + "\n";
  for (int i = 2; i <= m + 1; ++i) {
    text += "X[" + std::to_string(i - 1) + "] - 2*X[" + std::to_string(i) + "] + X[" +
            std::to_string(i + 1) + "] = h*exp(X[" + std::to_string(i) + "])\n";
  }
  return text;
}

void BM_ArrayChainFromText(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  StopCriteria() = StopCriteriaRec{};
  const std::string text = ArrayChainText(n);
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  InstallEditorHost(&editor);
  InstallAlertHost(&alerts);
  editor.SetText(text);
  for (auto _ : state) {
    // Every pass compiles afresh (no equation records kept from the last).
    state.PauseTiming();
    ResetBlocks();
    ClearEquationPool();
    state.ResumeTiming();
    ErrorState = 0;
    CompileOnly = false;
    CompileEquations(false, true);
    if (LastSolveReport().error != 0) {
      state.SkipWithError(("solve error " + std::to_string(LastSolveReport().error)).c_str());
      break;
    }
  }
  InstallEditorHost(nullptr);
  InstallAlertHost(nullptr);
  state.counters["us_per_equation"] = benchmark::Counter(
      static_cast<double>(n) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ArrayChainFromText)->Arg(1000)->Arg(11000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Growth of the chain's time from 1,000 to 11,000 equations, measured in
// one process with the two sizes taking turns (three runs of the small one,
// then one of the large one), so that a change of machine load between the
// two sizes does not show as growth. The counter growth is the large chain's
// best time per equation over the small chain's best time per equation.
void BM_ArrayChainGrowth(benchmark::State& state) {
  constexpr int kSmall = 1000, kLarge = 11000;
  StopCriteria() = StopCriteriaRec{};
  const std::string small = ArrayChainText(kSmall), large = ArrayChainText(kLarge);
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  InstallEditorHost(&editor);
  InstallAlertHost(&alerts);
  double bestSmall = 1e300, bestLarge = 1e300;
  auto timedRun = [&](const std::string& text) {
    editor.SetText(text);
    ResetBlocks();
    ClearEquationPool();
    ErrorState = 0;
    CompileOnly = false;
    // Processor time of this thread: time spent waiting for a processor on
    // a busy machine is left out.
    const double t0 = ThreadSeconds();
    CompileEquations(false, true);
    return ThreadSeconds() - t0;
  };
  for (auto _ : state) {
    for (int r = 0; r < 3; ++r) bestSmall = std::min(bestSmall, timedRun(small));
    bestLarge = std::min(bestLarge, timedRun(large));
    if (LastSolveReport().error != 0) {
      state.SkipWithError(("solve error " + std::to_string(LastSolveReport().error)).c_str());
      break;
    }
  }
  InstallEditorHost(nullptr);
  InstallAlertHost(nullptr);
  state.counters["small_us_per_eq"] = bestSmall / kSmall * 1e6;
  state.counters["large_us_per_eq"] = bestLarge / kLarge * 1e6;
  state.counters["growth"] = (bestLarge / kLarge) / (bestSmall / kSmall);
}
BENCHMARK(BM_ArrayChainGrowth)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
