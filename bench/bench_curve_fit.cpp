// Least-squares fits: CurveFit1D's polynomial (a Householder QR of the
// design) and the Curve Fit dialog's Levenberg-Marquardt fit of a typed
// equation on NIST reference sets, from NIST's second start to the minimum.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "analyses/fit/curve_fit.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/model.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "solver/least_squares.h"

namespace {

using namespace zor;

// A polynomial of order m through 40 slightly perturbed points on x = -9..-3.
void BM_CurveFit1DPoly(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  std::vector<double> in;
  const int n = 40;
  // The input array holds the 40 x values first and the 40 y values after them, which is why the
  // fit is handed 2 * n = 80 numbers. The last x is -9 + 0.15 * 39 = -3.15.
  for (int i = 0; i < n; ++i) in.push_back(-9 + 0.15 * i);
  for (int i = 0; i < n; ++i) {
    double y = 0, v = 1;
    // v runs through the powers of x, so y is 1 + x + ... + x^m, a polynomial whose coefficients
    // are all 1.
    for (int k = 0; k <= m; ++k, v *= in[static_cast<size_t>(i)]) y += v;
    // The perturbation repeats every five points as -2, 0, 2, -1, 1 millionths, so it sums to zero
    // and is the same in every run.
    in.push_back(y + 1E-6 * ((i * 7) % 5 - 2));
  }
  std::vector<double> out(static_cast<size_t>(2 * m + 5));
  for (auto _ : state) {
    ClearError();
    const bool ok = FitArraysByType("Poly" + std::to_string(m), out.data(), static_cast<int>(out.size()),
                                    in.data(), 2 * n);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_CurveFit1DPoly)->Arg(2)->Arg(8)->Unit(benchmark::kMicrosecond);

// One fit problem: x and y pair up by index, and guess needs an entry for each parameter of eqn,
// since it is read without a bounds check.
struct UserFit {
  const char* eqn;
  std::vector<double> x, y, guess;
};

// Misra1a (lower difficulty) and Rat42 (higher difficulty, a quotient).
const UserFit& Fits(int which) {
  // Constant reference sets, built once.
  static const UserFit misra{"y = a0*(1-exp(-a1*x))",
                             {77.6, 114.9, 141.1, 190.8, 239.9, 289.0, 332.8, 378.4, 434.8, 477.3,
                              536.8, 593.1, 689.1, 760.0},
                             {10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76, 55.05,
                              61.01, 66.40, 75.47, 81.78},
                             {250, 5E-4}};
  static const UserFit rat42{"y = a0/(1+exp(a1-a2*x))",
                             {9, 14, 21, 28, 42, 57, 63, 70, 79},
                             {8.93, 10.8, 18.59, 22.33, 39.35, 56.11, 61.73, 64.62, 67.08},
                             {75, 2.5, 0.07}};
  return which == 0 ? misra : rat42;
}

void BM_CurveFitUserEquation(benchmark::State& state) {
  const UserFit& f = Fits(static_cast<int>(state.range(0)));
  SetDecimalPointCharsets();
  ResetCompileState();
  ResetBlocks();
  CompilePass = 2;
  std::string main = "q = 1";
  CompileEquation(main, 0, 0, false, 1);
  ClearError();
  CurveFitInfoRec held = CurveFitInfo();
  CurveFitInfo().Button = kFitUserEquation;
  CurveFit fit;
  fit.SetPoints(f.x, f.y);
  if (!fit.CheckUserEqn(f.eqn, "x", "y")) {
    state.SkipWithError("the equation did not compile");
    return;
  }
  for (auto _ : state) {
    // The guesses are written again on every pass, inside the timed part, so that each fit sets
    // out from the same start. guess[k] goes to the parameter numbered ROrderA[k], whose variable
    // aVarNo gives; guess therefore follows the order of ROrderA, not that of aVarNo.
    for (int k = 0; k < fit.NPars; ++k)
      MainBlock().Var(fit.aVarNo[static_cast<size_t>(fit.ROrderA[static_cast<size_t>(k)])]).Guess =
          f.guess[static_cast<size_t>(k)];
    benchmark::DoNotOptimize(fit.Fit());
  }
  if (!fit.Converged) state.SkipWithError("the fit did not converge");
  CurveFitInfo() = held;
}
// Argument 0 runs the two-parameter exponential, 1 the three-parameter quotient.
BENCHMARK(BM_CurveFitUserEquation)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
