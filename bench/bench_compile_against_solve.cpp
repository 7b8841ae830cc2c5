// What turning the text into equations costs beside solving them, on three
// engineering systems written as an engineer writes them:
//  - a 1-D fin whose conductivity rises with temperature (one coupled block
//    of N - 2 unknowns, one DUPLICATE line of about 30 terms);
//  - a chain of explicit equations (each solved alone while compiling);
//  - N parallel pipes between two headers with Colebrook friction (one block
//    of 4 N + 1 unknowns, with a $VarInfo line for each unknown).
// Each benchmark compiles and solves the text as Solve does; its counters give
// the compile alone (a Check of the same text) and the rest of the solve, in
// milliseconds, and their ratio beside the aim (compile at most 1.5 times the
// solve). A further case times the DUPLICATE expansion on lines of 8 and 64
// terms: the cost per character should not grow with the line.
// bench/sparse_newton_reference.py --text makes the same three texts for
// bench/compare_with_sparse_newton.sh: keep the two alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/reuse.h"
#include "equations/solution_state.h"

namespace {

using namespace zor;

std::string FinText(int n) {
  return "N = " + std::to_string(n) +
         "\nL = 0.1 [m]\ndx = L/(N-1)\nk_0 = 200 [W/m-K]\nbeta = 0.002 [1/K]\nh = 25 [W/m^2-K]\n"
         "P_f = 0.02 [m]\nA_c = 1E-5 [m^2]\nT_inf = 20 [C]\nT[1] = 100 [C]\n"
         "DUPLICATE i = 2, N-1\n"
         "  (k_0*(1 + beta*(T[i+1] + T[i])/2)*(T[i+1] - T[i]) - k_0*(1 + beta*(T[i] + T[i-1])/2)*"
         "(T[i] - T[i-1]))/dx^2 = h*P_f/A_c*(T[i] - T_inf)\n"
         "END\nT[N] = T[N-1]\n";
}

std::string ChainText(int n) {
  return "N = " + std::to_string(n) + "\nx[1] = 1\nDUPLICATE i = 2, N\n  x[i] = x[i-1] + 0.001*sin(i)\nEND\n";
}

std::string PipesText(int n) {
  std::string t = "N = " + std::to_string(n) +
                  "\nQ_tot = 0.2\nrho = 1000\nmu = 0.001\neps = 0.00005\n"
                  "DUPLICATE i = 1, N\n"
                  "  D[i] = 0.05 + 0.0001*i\n  L[i] = 50 + 0.5*i\n  v[i] = Q[i]/(pi*D[i]^2/4)\n"
                  "  Re[i] = rho*v[i]*D[i]/mu\n"
                  "  1/sqrt(f[i]) = -2*log10(eps/(3.7*D[i]) + 2.51/(Re[i]*sqrt(f[i])))\n"
                  "  DP = f[i]*L[i]/D[i]*rho*v[i]^2/2\n"
                  "END\nQ_tot = sum(Q[1..N])\n";
  const std::string q = std::to_string(0.2 / n);
  for (int i = 1; i <= n; ++i) {
    const std::string k = "[" + std::to_string(i) + "]";
    t += "$VarInfo Q" + k + " GUESS=" + q + " LOWER=1E-9\n$VarInfo f" + k + " GUESS=0.02 LOWER=0.001\n" +
         "$VarInfo Re" + k + " GUESS=1E5 LOWER=1\n$VarInfo v" + k + " GUESS=1 LOWER=1E-9\n";
  }
  return t + "$VarInfo DP GUESS=1000 LOWER=0\n";
}

// A chain whose DUPLICATE line has `terms` terms of about 20 characters.
std::string LongLineChainText(int n, int terms) {
  std::string line = "x[i] = 1e-3*sin(i) + 1e-9*(";
  for (int j = 0; j < terms; ++j) {
    if (j > 0) line += " + ";
    line += std::to_string(j + 1) + "*x[i-1]^" + std::to_string(j % 3 + 1) + "/(" + std::to_string(j + 2) + "+i)";
  }
  line += ")";
  return "N = " + std::to_string(n) + "\nx[1] = 1e-3\nDUPLICATE i = 2, N\n  " + line + "\nEND\n";
}

// Seconds of one compile (solve false) or one compile and solve of text.
double Run(TextBufferEditor& editor, const std::string& text, bool solve, int& error) {
  editor.SetText(text);
  ResetBlocks();
  ClearEquationPool();
  ErrorState = 0;
  CompileOnly = !solve;
  const auto start = std::chrono::steady_clock::now();
  CompileEquations(false, solve);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  error = solve ? LastSolveReport().error : ErrorState;
  CompileOnly = false;
  return s;
}

void CompileAgainstSolve(benchmark::State& state, const std::string& text) {
  StopCriteria() = StopCriteriaRec{};
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  InstallEditorHost(&editor);
  InstallAlertHost(&alerts);
  double bestCompile = 1e30, bestWhole = 1e30;
  for (auto _ : state) {
    int error = 0;
    bestCompile = std::min(bestCompile, Run(editor, text, false, error));
    const double whole = Run(editor, text, true, error);
    if (error != 0) {
      state.SkipWithError(("solve error " + std::to_string(error) + ": " + alerts.last_text).c_str());
      break;
    }
    bestWhole = std::min(bestWhole, whole);
  }
  InstallEditorHost(nullptr);
  InstallAlertHost(nullptr);
  const double solve = std::max(bestWhole - bestCompile, 1e-9);
  state.counters["compile_ms"] = bestCompile * 1e3;
  state.counters["solve_ms"] = solve * 1e3;
  state.counters["compile_per_solve"] = bestCompile / solve;
  state.counters["target_ratio"] = 1.5;
}

void BM_FinCompileAgainstSolve(benchmark::State& state) {
  CompileAgainstSolve(state, FinText(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_FinCompileAgainstSolve)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ChainCompileAgainstSolve(benchmark::State& state) {
  CompileAgainstSolve(state, ChainText(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ChainCompileAgainstSolve)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PipesCompileAgainstSolve(benchmark::State& state) {
  CompileAgainstSolve(state, PipesText(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_PipesCompileAgainstSolve)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// The compile of 2,000 copies of a line of 8 and of 64 terms: the time per
// character of the longer line over that of the shorter (1 when linear).
void BM_DuplicateGrowthWithLineLength(benchmark::State& state) {
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  InstallEditorHost(&editor);
  InstallAlertHost(&alerts);
  const std::string shortText = LongLineChainText(2000, 8), longText = LongLineChainText(2000, 64);
  double bestShort = 1e30, bestLong = 1e30;
  for (auto _ : state) {
    int error = 0;
    bestShort = std::min(bestShort, Run(editor, shortText, false, error));
    bestLong = std::min(bestLong, Run(editor, longText, false, error));
  }
  InstallEditorHost(nullptr);
  InstallAlertHost(nullptr);
  state.counters["growth_per_char"] =
      (bestLong / static_cast<double>(longText.size())) / (bestShort / static_cast<double>(shortText.size()));
  state.counters["target_ratio"] = 1.0;
}
BENCHMARK(BM_DuplicateGrowthWithLineLength)->Unit(benchmark::kMillisecond);

}  // namespace
