#include "core/arith.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"
#include "core/options.h"

namespace zor {
namespace {

class Arith : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    FormatInfo().DoThousandsSeparator = false;
  }
  void TearDown() override {
    ClearError();
    FormatInfo().DoThousandsSeparator = false;
  }
};

TEST_F(Arith, GuardedFunctionsWithoutErrors) {
  EXPECT_EQ(Power(0, 2), 0);
  EXPECT_EQ(Power(-8, 1.0 / 3), 0);
  EXPECT_DOUBLE_EQ(Power(2, 0.5), std::sqrt(2.0));
  EXPECT_EQ(SafeExp(-20000), 0);
  EXPECT_DOUBLE_EQ(SafeExp(1), std::exp(1.0));
  EXPECT_DOUBLE_EQ(SafeExp(700), std::exp(700.0));
  EXPECT_EQ(IntPower(-3, 2), 0.125);
  EXPECT_EQ(IntPower(0, 2), 1);
  EXPECT_EQ(IntPower(3, -3), -27);
  EXPECT_EQ(IntPower(22, 10), 1e22);
  EXPECT_DOUBLE_EQ(IntPower(100, 1.01), std::pow(1.01, 100));
  EXPECT_DOUBLE_EQ(IntPower(-100, 2), std::pow(2.0, -100));
  EXPECT_TRUE(std::isinf(IntPower(-1, 0.0)));
  // To the last digit, not ln x over an eight-digit ln 10 (3E-9 low).
  EXPECT_EQ(DecimalLog(1000), 3.0);
  EXPECT_EQ(DecimalLog(2), 0.3010299956639812);
  EXPECT_EQ(IntegerSign(0), 1);
  EXPECT_EQ(IntegerSign(-4), -1);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(Arith, MinMaxOfEqualValuesAnswerTheSecond) {
  double a = 0.0, b = -0.0;  // equal but distinguishable
  EXPECT_TRUE(std::signbit(MinReal(a, b)));
  EXPECT_TRUE(std::signbit(MaxReal(a, b)));
  EXPECT_EQ(MinReal(1, 2), 1);
  EXPECT_EQ(MaxReal(1, 2), 2);
}

TEST_F(Arith, DomainErrorsSetTheMessageAndAnswerOne) {
  const struct { double (*fn)(double); double x; int msg; } cases[] = {
      {SafeLn, 0, 6}, {SafeLn, -1, 6}, {SafeSqrt, -1, 8}, {GuardedExp, 1e6, 317},
      {SafeExp, 20000, 323}, {SafeExp, 710, 323},  // e^710 is beyond a double
  };
  for (const auto& c : cases) {
    ClearError();
    EXPECT_EQ(c.fn(c.x), 1) << c.x;
    EXPECT_EQ(ErrorState, c.msg) << c.x;
  }
}

TEST_F(Arith, ExpOverflowQuotesTheArgument) {
  EXPECT_EQ(SafeExp(20000), 1);
  EXPECT_EQ(LoadMessage(ErrorState),
            "There was an attempt to evaluate exp(x) where x=20000.  This number is too "
            "large for ZOR to evaluate!");
  ClearError();
  FormatInfo().DoThousandsSeparator = true;
  SafeExp(20000);
  EXPECT_EQ(Placeholder[1], "20,000");
  // The first error wins, with its own placeholder.
  SetPlaceholder(1, "kept");
  SafeExp(30000);
  EXPECT_EQ(ErrorState, kMsgExpTooLarge);
  EXPECT_EQ(Placeholder[1], "kept");
}

// Solves r(x) = 0 with the secant step, as a property routine does.
// Solves r(x) = 0 the way property routines do: previous point x0, current
// point x1, iteration numbers from 1.
template <class F>
double SolveBySecant(F r, double x0, double x1, int maxIter, int* iterations) {
  double xPrev = x0, fPrev = r(x0), x = x1, f = r(x1);
  double xPos = 0, fPos = 0, xNeg = 0, fNeg = 0;
  bool bisected = false;
  for (int it = 1; it <= maxIter && std::fabs(f) >= 1e-12; ++it) {
    NextSecantEstimate(it, x, f, xPrev, fPrev, xPos, fPos, xNeg, fNeg, bisected);
    f = r(x);
    *iterations = it;
  }
  return x;
}

TEST_F(Arith, PowersOfOneBaseAgreeWithPow) {
  const double bases[] = {1e-9, 0.013, 0.5, 1, 2.7, 180};
  const double exponents[] = {0, 0.5, 1, 1.5, 2, 3, 4.5, 16, 0.34, 1.0 / 3, 10.0 / 3, 16.5, -1.5};
  for (double x : bases) {
    PowersOf pow(x);
    for (double k : exponents) {
      const double want = std::pow(x, k);
      // One logarithm multiplied by k: a relative error of a few ulp of k ln x.
      const double tol = 4e-16 * (1 + std::fabs(k * std::log(x))) * want;
      EXPECT_NEAR(pow(k), want, tol) << x << "^" << k;
    }
  }
  PowersOf four(4);
  EXPECT_EQ(four(1.5), 8);  // half-integers by multiplication: exact where pow is
  EXPECT_EQ(four(2.5), 32);
  for (double x : {0.0, -0.3}) {  // as Power: 0 for a base that is not positive
    PowersOf p(x);
    EXPECT_EQ(p(1.5), 0);
    EXPECT_EQ(p(0), 0);
  }
}

TEST_F(Arith, SecantStepSolvesALinearResidualInOneStep) {
  // r(x) = 3x - 6: previous point (0, -6), current point (5, 9).
  double x = 5, f = 9, xPrev = 0, fPrev = -6, xPos = 0, fPos = 0, xNeg = 0, fNeg = 0;
  bool bisected = true;
  NextSecantEstimate(1, x, f, xPrev, fPrev, xPos, fPos, xNeg, fNeg, bisected);
  EXPECT_DOUBLE_EQ(x, 2);
  EXPECT_FALSE(bisected);
  EXPECT_EQ(xPrev, 5);
  EXPECT_EQ(fPrev, 9);
  EXPECT_EQ(xPos, 5);
  EXPECT_EQ(fNeg, 0);  // iteration 1 emptied the bracket; (0, -6) was never filed
}

TEST_F(Arith, SecantStepNeverTakesAnEmptyBracketEnd) {
  // Iteration 1 with the same point twice and a negative residual: the
  // positive end is empty, its x left over from an earlier solve.
  double x = 2, f = -1, xPrev = 2, fPrev = -1, xPos = 777, fPos = 5, xNeg = 0, fNeg = 0;
  bool bisected = false;
  NextSecantEstimate(1, x, f, xPrev, fPrev, xPos, fPos, xNeg, fNeg, bisected);
  EXPECT_TRUE(bisected);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(xPrev, 2);
  EXPECT_EQ(fPrev, -1);
}

TEST_F(Arith, SecantStepOutsideTheBracketTakesTheMidpoint) {
  // Bracket [xNeg = 0, xPos = 4] kept from before; the current point (1, -1)
  // and the previous one (0.5, -0.5) give a secant step far beyond 4.
  double x = 1, f = -1, xPrev = 0.5, fPrev = -0.5, xPos = 4, fPos = 2, xNeg = 0, fNeg = -3;
  bool bisected = false;
  NextSecantEstimate(5, x, f, xPrev, fPrev, xPos, fPos, xNeg, fNeg, bisected);
  EXPECT_TRUE(bisected);
  EXPECT_DOUBLE_EQ(x, 2.5);  // midpoint of xNeg = 1 (just recorded) and xPos = 4
  EXPECT_EQ(xPrev, 1);       // the better bracket end became the previous point
  EXPECT_EQ(fPrev, -1);
}

TEST_F(Arith, SecantStepWithTheSamePointTwiceTakesTheMidpoint) {
  double x = 3, f = 1, xPrev = 3, fPrev = 1, xPos = 3, fPos = 1, xNeg = 1, fNeg = -2;
  bool bisected = false;
  NextSecantEstimate(4, x, f, xPrev, fPrev, xPos, fPos, xNeg, fNeg, bisected);
  EXPECT_TRUE(bisected);
  EXPECT_DOUBLE_EQ(x, 2);
  // No bracket at all: the point is kept, never NaN.
  x = 3; f = 1; xPrev = 3; fPrev = 1; fNeg = 0;
  NextSecantEstimate(4, x, f, xPrev, fPrev, xPos, fPos, xNeg, fNeg, bisected);
  EXPECT_EQ(x, 3);
}

TEST_F(Arith, SecantSolvesNonlinearResiduals) {
  int it = 0;
  double root = SolveBySecant([](double x) { return x * x * x - 2 * x - 5; }, 1, 3, 60, &it);
  EXPECT_NEAR(root, 2.0945514815423265, 1e-10);
  EXPECT_LT(it, 30);
  // A steep exponential from a poor start still converges (bracket safeguards).
  root = SolveBySecant([](double x) { return std::exp(x) - 1000; }, 0, 20, 200, &it);
  EXPECT_NEAR(root, std::log(1000.0), 1e-9);
}

}  // namespace
}  // namespace zor
