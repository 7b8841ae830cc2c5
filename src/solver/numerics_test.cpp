/*
 * Checks the numerical routines against answers known in advance. Each failure case also compares
 * the error number, and ClearError runs between cases because a number left by one case would show
 * up in the next.
 */
#include "solver/numerics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"

namespace zor {
namespace {

TEST(Numerics, HeapSortCarriesTheIndexes) {
  double a[6] = {3, 1, 2, 1, -5, 7};
  const double original[6] = {3, 1, 2, 1, -5, 7};
  int idx[6] = {0, 1, 2, 3, 4, 5};
  HeapSortIndexed(6, a, idx);
  for (int i = 0; i < 6; ++i) {
    if (i > 0) {
      EXPECT_LE(a[i - 1], a[i]);
    }
    // Values are compared, not positions: the two 1s, from places 1 and 3, may come out in either
    // order.
    EXPECT_EQ(a[i], original[idx[i]]);
  }
  HeapSortIndexed(0, a, idx);  // nothing to sort
}

TEST(Numerics, DenseSolvesPivotAndReportSingularity) {
  // A zero first pivot needs row exchanges; the solution is (1, 2, 3).
  double m[9] = {0, 2, 1, 1, 1, 1, 2, 1, 0};
  double b[3] = {7, 6, 4};
  int pivot[3];
  double scale[3];
  ClearError();
  ASSERT_TRUE(SolveDense(3, m, b, pivot, scale));
  EXPECT_NEAR(b[0], 1, 1e-14);
  EXPECT_NEAR(b[1], 2, 1e-14);
  EXPECT_NEAR(b[2], 3, 1e-14);

  double zeroRow[4] = {1, 2, 0, 0}, r[2] = {1, 1};
  EXPECT_FALSE(SolveDense(2, zeroRow, r, pivot, scale));
  EXPECT_EQ(ErrorState, 384);
  ClearError();
  // The second row is twice the first, so no row is zero, but elimination leaves 4 - 2*2 = 0 as
  // the last pivot.
  double dependent[4] = {1, 2, 2, 4};
  EXPECT_FALSE(SolveDense(2, dependent, r, pivot, scale));
  EXPECT_EQ(ErrorState, 301);
  ClearError();

  // The 6 x 6 elimination on a system with a known solution.
  double a[6][6], rhs[6];
  const double want[6] = {1, -2, 0.5, 3, 0, -1};
  for (int i = 0; i < 6; ++i) {
    rhs[i] = 0;
    for (int j = 0; j < 6; ++j) {
      // Diagonals of 10 to 15 outweigh the five sines beside them, whose sizes sum to at most 5,
      // so the system cannot be singular.
      a[i][j] = i == j ? 10.0 + i : std::sin(i + 2.0 * j);
      rhs[i] += a[i][j] * want[j];
    }
  }
  ASSERT_TRUE(GaussJordan6(a, rhs));
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(rhs[i], want[i], 1e-12) << i;
  double zero[6][6] = {};
  double z[6] = {1, 1, 1, 1, 1, 1};
  EXPECT_FALSE(GaussJordan6(zero, z));
  EXPECT_EQ(ErrorState, 384);
  ClearError();
}

TEST(Numerics, PolynomialThroughFourPoints) {
  // y = x^3 - 2x is reproduced exactly, and so is its derivative 3x^2 - 2.
  const double x[4] = {0, 1, 2, 3.5};
  double y[4];
  for (int i = 0; i < 4; ++i) y[i] = x[i] * x[i] * x[i] - 2 * x[i];
  ClearError();
  EXPECT_NEAR(NevilleInterpolate(x, y, 4, 1.5), 0.375, 1e-12);
  EXPECT_NEAR(NevilleInterpolate(x, y, 4, 5.0), 115.0, 1e-10);  // extrapolated
  EXPECT_NEAR(PolynomialDerivative(x, y, 4, 1.5), 4.75, 1e-12);
  // Only (0, 0) and (1, -1) are used here, giving -0.5; the cubic itself would give -0.875.
  EXPECT_NEAR(NevilleInterpolate(x, y, 2, 0.5), -0.5, 1e-14);  // the chord
  EXPECT_EQ(ErrorState, 0);
  const double same[2] = {1, 1}, ys[2] = {2, 3};
  EXPECT_EQ(NevilleInterpolate(same, ys, 2, 1.5), -999);
  EXPECT_EQ(ErrorState, 488);
  ClearError();
}

}  // namespace
}  // namespace zor
