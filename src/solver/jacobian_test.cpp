#include "solver/jacobian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "solver/blocking.h"
#include "solver/solver_state.h"
#include "solver/sparse_lu.h"
#include "solver/test_support.h"

namespace zor {
namespace {

using testing_support::C;
using testing_support::SetBuilder;
using testing_support::V;

// d(x^2 - 0)/dx by a one-sided difference is 2x + h (forward) or 2x - h
// (backward), which shows the step taken.
TEST(Jacobian, StepSizeAndDirection) {
  struct Case {
    double x, upper, want;
  };
  const Case cases[] = {
      {0.0, kOpenUpper, 1e-5},           // absolute step at 0
      {200.0, kOpenUpper, 400 + 0.002},  // relative step 1E-5 * 200
      {200.0, 200.0, 400 - 0.002},       // at its upper limit: backwards
  };
  for (const auto& c : cases) {
    SetBuilder s;
    StepThreshold = 1e-99;
    int x = s.Var("x", c.x, kOpenLower, c.upper);
    EquationRec& e = s.Eq({V, x, C, tok::Power, C, tok::Equal}, {2, 0});
    e.Res = SafeResidual(e);
    EXPECT_NEAR(JacobianElement(x, e), c.want, 1e-6 * std::max(1.0, c.want)) << c.x;
    EXPECT_EQ(s.b().Var(x).Value, c.x);  // restored
  }
}

TEST(Jacobian, FlatResidualEnlargesStepThenGivesZero) {
  SetBuilder s;
  int x = s.Var("x", 1.0);
  // Round(x) - 5.5 = 0: flat near x = 1 until the step reaches 1.
  EquationRec& e = s.Eq({C, V, x, tok::OneArg, C, tok::Equal}, {1, 5.5});
  e.Res = SafeResidual(e);
  double d = JacobianElement(x, e);
  EXPECT_GT(d, 0.0);  // found by a step enlarged to about 1
  s.b().Var(x).Value = 1.0;
  EquationRec& flat = s.Eq({C, C, V, x, tok::Times, tok::Plus, C, tok::Equal}, {5, 0, 0});
  flat.Res = SafeResidual(flat);
  EXPECT_EQ(JacobianElement(x, flat), 0.0);
}

// The LU of a small block with zero diagonal entries, against a direct
// solution; then the kept pattern refactors new values, and a row that loses
// its pivot makes a fresh pivoting factorisation.
TEST(SparseLU, PivotingAndPatternReuse) {
  SparseStructure s;
  s.nRows = s.nCols = 3;
  // A = [[0 2 1], [1 0 3], [4 1 0]]
  s.ptr = {0, 2, 4, 6};
  s.col = {1, 2, 0, 2, 0, 1};
  s.var = {1, 1, 1, 1, 1, 1};
  s.val = {2, 1, 1, 3, 4, 1};
  s.blockStart = {0, 3};
  BlockLU lu;
  lu.Reset(s, 0, 3);
  int bad = -1;
  ASSERT_TRUE(lu.Factor(s, bad));
  auto check = [&](const double A[3][3]) {
    const double xWant[3] = {1, -2, 3};
    double r[3];
    for (int i = 0; i < 3; ++i) {
      r[i] = 0;
      for (int j = 0; j < 3; ++j) r[i] += A[i][j] * xWant[j];
    }
    lu.Solve(r, r);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(r[j], xWant[j], 1e-12);
  };
  const double A1[3][3] = {{0, 2, 1}, {1, 0, 3}, {4, 1, 0}};
  check(A1);
  EXPECT_EQ(lu.FullFactorizations(), 1);
  s.val = {3, -1, 2, 5, 1, 7};
  ASSERT_TRUE(lu.Factor(s, bad));
  EXPECT_EQ(lu.FullFactorizations(), 1);  // same pattern, new numbers
  const double A2[3][3] = {{0, 3, -1}, {2, 0, 5}, {1, 7, 0}};
  check(A2);
  // Singular (a new structure, so a new block): third row twice the first.
  s.col = {1, 2, 0, 2, 1, 2};
  s.val = {2, 1, 1, 3, 4, 2};
  lu.Reset(s, 0, 3);
  ASSERT_FALSE(lu.Factor(s, bad));
  EXPECT_TRUE(bad == 0 || bad == 2) << bad;  // either of the two dependent rows
}

// Random sparse blocks (some rows without a diagonal entry): the solution of
// A x = A x_true is x_true, first with fresh pivots, then with new values on
// the kept pattern.
TEST(SparseLU, RandomBlocksSolveExactly) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int trial = 0; trial < 30; ++trial) {
    const int n = 5 + trial * 3;
    SparseStructure s;
    s.nRows = s.nCols = n;
    s.blockStart = {0, n};
    s.ptr.assign(1, 0);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        bool diag = i == j && (i % 4 != 1);
        // A permuted diagonal keeps the matrix nonsingular for any ordering.
        bool perm = j == (i + 3) % n;
        if (diag || perm || (rng() % 100) < 8) {
          s.col.push_back(j);
          s.var.push_back(1);
        }
      }
      s.ptr.push_back(static_cast<int32_t>(s.col.size()));
    }
    BlockLU lu;
    lu.Reset(s, 0, n);
    for (int round = 0; round < 2; ++round) {
      s.val.resize(s.col.size());
      for (int i = 0; i < n; ++i) {
        for (int p = s.ptr[i]; p < s.ptr[i + 1]; ++p) {
          s.val[p] = u(rng) + (s.col[p] == (i + 3) % n ? 4.0 : 0.0);
        }
      }
      std::vector<double> xt(n), r(n, 0.0);
      for (int j = 0; j < n; ++j) xt[j] = u(rng);
      for (int i = 0; i < n; ++i) {
        for (int p = s.ptr[i]; p < s.ptr[i + 1]; ++p) r[i] += s.val[p] * xt[s.col[p]];
      }
      int bad = -1;
      ASSERT_TRUE(lu.Factor(s, bad)) << "trial " << trial;
      lu.Solve(r.data(), r.data());
      for (int j = 0; j < n; ++j) EXPECT_NEAR(r[j], xt[j], 1e-9) << "trial " << trial << " col " << j;
    }
  }
}

}  // namespace
}  // namespace zor
