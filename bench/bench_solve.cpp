// Solving large generated equation sets: a tridiagonal chain of coupled
// nonlinear equations x[i-1] - 2 x[i] + x[i+1] = h exp(x[i]) with fixed ends
// (one block of n unknowns), and one dense block of 200 unknowns. The sets are
// built directly as token programs; the chain's unknowns are handed to the
// blocking with an explicit list, so sizes beyond the reference-list limit of
// compiled sets can be measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <memory>
#include <vector>

#include "core/errors.h"
#include "core/host.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "solver/solve_driver.h"
#include "solver/install.h"
#include "core/model.h"
#include "core/options.h"
#include "core/tokens.h"
#include "solver/blocking.h"
#include "solver/newton.h"
#include "solver/single_unknown.h"
#include "solver/solver_state.h"

namespace {

using namespace zor;

int AddVariable(BlockRec& b, double value, bool unknown) {
  VariableRec v;
  v.Name = "x" + std::to_string(b.NVars() + 1);
  v.Value = value;
  v.Guess = value;
  v.InUse = unknown ? 1 : -1;
  b.Variable.push_back(std::move(v));
  return b.NVars();
}

EquationRec& AddEquation(BlockRec& b, std::vector<int32_t> pol, std::vector<double> cons) {
  auto e = std::make_unique<EquationRec>();
  e->PolArray = std::move(pol);
  e->ConArray = std::move(cons);
  b.Equations.push_back(std::move(e));
  return *b.Equations.back();
}

// Builds the chain in a fresh Main set; returns the unknowns.
std::vector<int32_t> BuildChain(int n) {
  ResetBlocks();
  BlockRec& b = MainBlock();
  b.inUse = true;
  const double dx = 1.0 / (n + 1);
  const double h = dx * dx;
  int left = AddVariable(b, 0.0, false);
  std::vector<int32_t> unknowns;
  unknowns.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) unknowns.push_back(AddVariable(b, 0.0, true));
  int right = AddVariable(b, 0.0, false);
  using namespace zor::tok;
  for (int i = 0; i < n; ++i) {
    int xm = i == 0 ? left : unknowns[i - 1];
    int xi = unknowns[i];
    int xp = i == n - 1 ? right : unknowns[i + 1];
    AddEquation(b,
                {Var, xm, Const, Var, xi, Times, Minus, Var, xp, Plus, Const, Var, xi, Exp,
                 Times, Equal},
                {2.0, h});
  }
  return unknowns;
}

// Dense block: 3 x[i] + 1E-4 (x[1] + ... + x[n])^2 = 1.
std::vector<int32_t> BuildDense(int n) {
  ResetBlocks();
  BlockRec& b = MainBlock();
  b.inUse = true;
  std::vector<int32_t> unknowns;
  for (int i = 0; i < n; ++i) unknowns.push_back(AddVariable(b, 0.0, true));
  using namespace zor::tok;
  for (int i = 0; i < n; ++i) {
    std::vector<int32_t> pol{Const, Var, unknowns[i], Times};
    pol.push_back(Const);
    for (int j = 0; j < n; ++j) {
      pol.push_back(Var);
      pol.push_back(unknowns[j]);
      if (j > 0) pol.push_back(Plus);
    }
    pol.insert(pol.end(), {Const, tok::Power, Times, Plus, Const, Equal});
    AddEquation(b, pol, {3.0, 1e-4, 2.0, 1.0});
  }
  return unknowns;
}

// A k x k grid: 4 x[i,j] - (neighbours) = h exp(x[i,j]) with zero boundary,
// one block of k*k unknowns with a two-dimensional sparsity pattern.
std::vector<int32_t> BuildGrid(int k) {
  ResetBlocks();
  BlockRec& b = MainBlock();
  b.inUse = true;
  const double h = 1.0 / ((k + 1.0) * (k + 1.0));
  int zero = AddVariable(b, 0.0, false);
  std::vector<int32_t> unknowns;
  for (int i = 0; i < k * k; ++i) unknowns.push_back(AddVariable(b, 0.0, true));
  auto at = [&](int i, int j) { return (i < 0 || j < 0 || i >= k || j >= k) ? zero : unknowns[i * k + j]; };
  using namespace zor::tok;
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) {
      AddEquation(b,
                  {Const, Var, at(i, j), Times, Var, at(i - 1, j), Minus, Var, at(i + 1, j), Minus,
                   Var, at(i, j - 1), Minus, Var, at(i, j + 1), Minus, Const, Var, at(i, j), Exp,
                   Times, Equal},
                  {4.0, h});
    }
  }
  return unknowns;
}

void Solve(benchmark::State& state, const std::vector<int32_t>& unknowns) {
  ErrorState = 0;
  for (auto& v : MainBlock().Variable) v.Value = v.Guess;
  StartCalculationClock();
  BlockEquationSetWithUnknowns(MainBlock(), unknowns);
  SolveBlocks();
  if (ErrorState != 0) state.SkipWithError(("solver error " + std::to_string(ErrorState)).c_str());
}

void BM_TridiagonalChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  StopCriteria() = StopCriteriaRec{};
  std::vector<int32_t> unknowns = BuildChain(n);
  for (auto _ : state) Solve(state, unknowns);
  state.counters["unknowns"] = n;
  state.counters["newton_iterations"] = static_cast<double>(LastSolveCounters().iterations);
  state.counters["pivoting_factorizations"] =
      static_cast<double>(LastSolveCounters().fullFactorizations);
  state.counters["us_per_unknown"] = benchmark::Counter(
      static_cast<double>(n) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TridiagonalChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Grid2D(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  StopCriteria() = StopCriteriaRec{};
  std::vector<int32_t> unknowns = BuildGrid(k);
  for (auto _ : state) Solve(state, unknowns);
  state.counters["unknowns"] = k * k;
  state.counters["newton_iterations"] = static_cast<double>(LastSolveCounters().iterations);
}
BENCHMARK(BM_Grid2D)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_DenseBlock(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  StopCriteria() = StopCriteriaRec{};
  std::vector<int32_t> unknowns = BuildDense(n);
  for (auto _ : state) Solve(state, unknowns);
  state.counters["newton_iterations"] = static_cast<double>(LastSolveCounters().iterations);
}
BENCHMARK(BM_DenseBlock)->Arg(200)->Unit(benchmark::kMillisecond);

// Explicit equations typed last-first: y[i] = y[i+1] + 1, ..., y[n] = 5. The
// single-unknown pass solves them one per sweep of the set.
void BM_ExplicitChainReversed(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  StopCriteria() = StopCriteriaRec{};
  for (auto _ : state) {
    state.PauseTiming();
    ResetBlocks();
    BlockRec& b = MainBlock();
    b.inUse = true;
    for (int i = 0; i < n; ++i) {
      AddVariable(b, 1.0, true);
      b.VarRefNo.push_back(static_cast<int16_t>(i + 1));
      b.Var(i + 1).InUse = static_cast<int16_t>(i + 1);
    }
    using namespace zor::tok;
    for (int i = 1; i < n; ++i) AddEquation(b, {Var, i, Var, i + 1, Const, Plus, Equal}, {1.0});
    AddEquation(b, {Var, n, Const, Equal}, {5.0});
    ErrorState = 0;
    state.ResumeTiming();
    SolveSingleUnknownEquations(false);
    if (ErrorState != 0) state.SkipWithError("solve error");
  }
}
BENCHMARK(BM_ExplicitChainReversed)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The same chain as equation text, through the compiler, the single-unknown
// pass, blocking and the Newton solver (sizes within the reference limit of
// compiled sets).
void BM_ChainFromText(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  StopCriteria() = StopCriteriaRec{};
  char hText[40];
  std::snprintf(hText, sizeof hText, "%.17g", 1.0 / ((n + 1.0) * (n + 1.0)));
  std::string text = "x0 = 0\nx" + std::to_string(n + 1) + " = 0\nh = " + hText + "\n";
  for (int i = 1; i <= n; ++i) {
    text += "x" + std::to_string(i - 1) + " - 2*x" + std::to_string(i) + " + x" +
            std::to_string(i + 1) + " = h*exp(x" + std::to_string(i) + ")\n";
  }
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  InstallEditorHost(&editor);
  InstallAlertHost(&alerts);
  editor.SetText(text);
  for (auto _ : state) {
    ResetBlocks();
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
  state.counters["newton_iterations"] = static_cast<double>(LastSolveCounters().iterations);
  state.counters["us_per_unknown"] = benchmark::Counter(
      static_cast<double>(n) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainFromText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Growth of a set of independent one-unknown equations (x_i^3 + x_i = i),
// each solved by the single-unknown pass, from n to 10n equations: compile
// and solve of both sizes in turn over several rounds; the figure is the
// median of the rounds' ratios, against the 10x of linear growth (target 11).
void BM_OneUnknownGrowth(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto text = [](int count) {
    std::string t;
    for (int i = 1; i <= count; ++i) {
      const std::string x = "x_" + std::to_string(i);
      t += x + "^3 + " + x + " = " + std::to_string(i) + "\n";
    }
    return t;
  };
  const std::string small = text(n), large = text(10 * n);
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  InstallEditorHost(&editor);
  InstallAlertHost(&alerts);
  auto seconds = [&](const std::string& t) {
    editor.SetText(t);
    ResetBlocks();
    ErrorState = 0;
    CompileOnly = false;
    const auto a = std::chrono::steady_clock::now();
    CompileEquations(false, true);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
  };
  std::vector<double> ratios;
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) {
      const double a = seconds(small);
      const double b = seconds(large);
      if (LastSolveReport().error != 0) {
        state.SkipWithError("solve error");
        break;
      }
      if (a > 0) ratios.push_back(b / a);
    }
  }
  InstallEditorHost(nullptr);
  InstallAlertHost(nullptr);
  std::sort(ratios.begin(), ratios.end());
  state.counters["growth_10x"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  state.counters["target_growth"] = 11;
}
BENCHMARK(BM_OneUnknownGrowth)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
