#include "solver/evaluator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "core/tokens.h"
#include "solver/jacobian.h"
#include "solver/mathfuncs.h"
#include "solver/solver_state.h"
#include "solver/test_support.h"

namespace zor {
namespace {

using testing_support::C;
using testing_support::SetBuilder;
using testing_support::V;

TEST(Evaluator, ScaleAndRelativeResidual) {
  SetBuilder s;
  int x = s.Var("x", 5);
  int a = s.Var("a", 5), b = s.Var("b", 4);
  // x = 3
  EquationRec& e1 = s.Eq({V, x, C, tok::Equal}, {3});
  EXPECT_DOUBLE_EQ(EvaluateEquation(e1), 2.0);
  EXPECT_DOUBLE_EQ(e1.LHS, 3.0);
  EXPECT_DOUBLE_EQ(e1.RelRes, 2.0 / 3.0);
  // a - b = 0: the scale is the first term
  EquationRec& e2 = s.Eq({V, a, V, b, tok::Minus, C, tok::Equal}, {0});
  EXPECT_DOUBLE_EQ(EvaluateEquation(e2), 1.0);
  EXPECT_DOUBLE_EQ(e2.LHS, 5.0);
  EXPECT_DOUBLE_EQ(e2.RelRes, 0.2);
  // 0 = 0
  EquationRec& e3 = s.Eq({C, C, tok::Equal}, {0, 0});
  EXPECT_DOUBLE_EQ(EvaluateEquation(e3), 0.0);
  EXPECT_EQ(e3.LHS, kNoScaleSentinel);
  EXPECT_EQ(e3.RelRes, 0.0);
  EXPECT_EQ(ErrorState, 0);
}

TEST(Evaluator, DivisorRule) {
  SetBuilder s;
  int y = s.Var("y", 1), a = s.Var("a", 6), b = s.Var("b", 4);
  EquationRec& e = s.Eq({V, y, V, a, V, b, tok::Divide, tok::Equal});
  EXPECT_DOUBLE_EQ(EvaluateEquation(e), (1 - 1.5) * 4);
  EXPECT_DOUBLE_EQ(e.LHS, 1.5 * 4);
  FormatInfo().DontEnhanceConvergence = true;
  EXPECT_DOUBLE_EQ(EvaluateEquation(e), 1 - 1.5);
  FormatInfo().DontEnhanceConvergence = false;
  // y = a / b + c: the division is not the last operation
  int c = s.Var("c", 1);
  EquationRec& e2 = s.Eq({V, y, V, a, V, b, tok::Divide, V, c, tok::Plus, tok::Equal});
  EXPECT_DOUBLE_EQ(EvaluateEquation(e2), 1 - 2.5);
}

struct PowerCase {
  double base, expo;
  double want;
  int error;
};

TEST(Evaluator, PowerCases) {
  const PowerCase cases[] = {
      {-8, 1.0 / 3, -999, 5}, {-2, 3, -8, 0}, {-2, -2, 0.25, 0}, {0, 0, 1, 0},
      {0, -1, 1.0, 4},        {2, 10, 1024, 0}, {-1, 1e300, 1, 0}, {-1, 1e300 + 2 + 1e284, 1, 0},
  };
  for (const auto& pc : cases) {
    SetBuilder s;
    // r = base ^ expo  written as  base ^ expo = 0
    EquationRec& e = s.Eq({C, C, tok::Power, C, tok::Equal}, {pc.base, pc.expo, 0});
    double r = EvaluateEquation(e);
    EXPECT_EQ(ErrorState, pc.error) << pc.base << "^" << pc.expo;
    EXPECT_DOUBLE_EQ(r, pc.want) << pc.base << "^" << pc.expo;
  }
}

TEST(Evaluator, HugeWholePowersAndFactorialsFinishQuickly) {
  auto t0 = std::chrono::steady_clock::now();
  {
    SetBuilder s;
    EquationRec& e = s.Eq({C, C, tok::Power, C, tok::Equal}, {-2, 1e18, 0});
    SafeResidual(e);
    EXPECT_EQ(ErrorState, kMsgOverflowException);  // overflow, reported, not a hang
  }
  {
    SetBuilder s;
    EquationRec& e = s.Eq({C, C, tok::Power, C, tok::Equal}, {-0.5, 9e15, 0});
    EXPECT_EQ(SafeResidual(e), 0.0);
    EXPECT_EQ(ErrorState, 0);
  }
  {
    SetBuilder s;
    EquationRec& e = s.Eq({C, C, tok::OneArg, C, tok::Equal}, {21, 1e15, 0});
    SafeResidual(e);
    EXPECT_EQ(ErrorState, kMsgOverflowException);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  EXPECT_EQ(FactorialOf(5), 120);
  EXPECT_EQ(FactorialOf(0), 1);
  EXPECT_EQ(FactorialOf(-3), 1);
  EXPECT_NEAR(FactorialOf(170) / std::tgamma(171.0), 1.0, 1e-12);
  EXPECT_FALSE(std::isfinite(FactorialOf(171)));
}

TEST(Evaluator, FunctionsAndFamilies) {
  struct FnCase {
    std::vector<int32_t> pol;
    std::vector<double> cons;
    double want;
    int error;
  };
  UnitInfo().RDConv = kDegreesToRadians;
  const FnCase cases[] = {
      {{C, tok::Log10, C, tok::Equal}, {1000, 0}, 3.0, 0},  // to the last digit
      {{C, tok::Sin, C, tok::Equal}, {90, 0}, std::sin(90 * kDegreesToRadians), 0},
      {{C, tok::Ln, C, tok::Equal}, {0, 0}, -999, 6},
      {{C, tok::Sqrt, C, tok::Equal}, {-1, 0}, -999, 8},
      {{C, C, C, tok::TwoArg, C, tok::Equal}, {4, 7, 3, 0}, 1, 0},
      {{C, C, C, tok::TwoArg, C, tok::Equal}, {4, -7, 3, 0}, -1, 0},
      {{C, C, C, tok::TwoArg, C, tok::Equal}, {4, 7, -3, 0}, 1, 0},
      {{C, C, C, tok::TwoArg, C, tok::Equal}, {4, 5, 0, 0}, 1.0, 4},
      {{C, C, tok::OneArg, C, tok::Equal}, {17, 0, 0}, 1, 0},   // Sign(0)
      {{C, C, tok::OneArg, C, tok::Equal}, {10, 0, 0}, 1, 0},   // Step(0)
      {{C, C, tok::OneArg, C, tok::Equal}, {3, 0.5, 0}, -999, 329},
      {{C, C, tok::OneArg, C, tok::Equal}, {5, 1, 0}, -999, 226},  // arctanh(1) names arctanh
      {{C, C, C, C, C, tok::IfFunc, C, tok::Equal}, {1, 1, 10, 20, 30, 0}, 20, 0},
      {{C, C, C, C, C, tok::IfFunc, C, tok::Equal}, {1, 1 + 1e-15, 10, 20, 30, 0}, 10, 0},
      {{C, C, C, C, tok::ThreeArg, C, tok::Equal}, {4, 300, -5, 1, 0}, 255 + 65536, 0},
      {{C, C, C, tok::IfTest, C, tok::Equal}, {5, 1, 1 + 1e-11, 0}, 1, 0},
      {{C, C, C, tok::IfTest, C, tok::Equal}, {5, 0, 1e-11, 0}, 1, 0},
      {{C, C, C, tok::IfTest, C, tok::Equal}, {6, 1, 1 + 1e-11, 0}, 0, 0},
      {{C, C, C, tok::IfTest, C, tok::Equal}, {7, 1, 2, 0}, -999, 380},
      {{C, C, C, tok::Equal}, {1, 2, 3}, 1.0, 9},            // missing operator
      {{C, C, tok::Equal, C, tok::Equal}, {1, 1, 1}, 1.0, 13},  // two equal signs
      {{C, tok::DegSuffix, C, tok::Equal}, {90, 0}, 90, 0},  // degrees in effect
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SetBuilder s;
    EquationRec& e = s.Eq(cases[i].pol, cases[i].cons);
    double r = EvaluateEquation(e);
    EXPECT_EQ(ErrorState, cases[i].error) << "case " << i;
    EXPECT_NEAR(r, cases[i].want, 1e-12 * std::max(1.0, std::fabs(cases[i].want))) << "case " << i;
  }
  UnitInfo().RDConv = 1.0;
  SetBuilder s;
  EquationRec& e = s.Eq({C, tok::DegSuffix, C, tok::Equal}, {90, 0});
  EXPECT_NEAR(EvaluateEquation(e), std::asin(1.0), 1e-15);
  EquationRec& e2 = s.Eq({C, tok::ArcSin, C, tok::Equal}, {1, 0});
  EXPECT_NEAR(EvaluateEquation(e2), std::asin(1.0), 1e-15);
  UnitInfo().RDConv = kDegreesToRadians;
}

// Min, Max, Average, Sum and Product of (1, 1E16, -1E16): the sums add the
// operands from the last to the first, so the 1 is not lost to rounding.
TEST(Evaluator, ListFunctionsTakeTheirOperandsLastToFirst) {
  const double want[] = {-1e16, 1e16, 1.0 / 3, 1.0, -1e32};
  for (int kind = 1; kind <= 5; ++kind) {
    SetBuilder s;
    EquationRec& e = s.Eq({C, C, C, C, C, tok::NArgFunc, C, tok::Equal},
                          {static_cast<double>(kind), 1, 1e16, -1e16, 3, 0});
    EXPECT_EQ(EvaluateEquation(e), want[kind - 1]) << "kind " << kind;
    EXPECT_EQ(ErrorState, 0);
  }
}

TEST(Evaluator, StackLimit) {
  SetBuilder s;
  std::vector<int32_t> pol(2011, C);
  std::vector<double> cons(2011, 1.0);
  EquationRec& e = s.Eq(pol, cons);
  EXPECT_EQ(EvaluateEquation(e), -999.0);
  EXPECT_EQ(ErrorState, kMsgStackFull);
}

// Operands and operators that cannot be taken: each error as the equation's
// own, with the answer the caller sees (1 after an error noticed between
// tokens, -999 for one that ends the evaluation at once), also where the
// failing token follows others that were taken, or a function.
TEST(Evaluator, OperandsAndOperatorsThatFail) {
  struct FailCase {
    const char* what;
    std::vector<int32_t> pol;  // variables: x = 1 (number 1), y = 2 (number 2)
    std::vector<double> cons;
    double want;
    int error;
  };
  const FailCase cases[] = {
      {"a variable number past the block", {V, 1, V, 3, tok::Plus, C, tok::Equal}, {0}, 1.0, 9},
      {"a variable number 0", {V, 0, C, tok::Equal}, {0}, 1.0, 9},
      {"a variable token without its number", {C, V}, {1}, 1.0, 9},
      {"a constant token without its constant", {V, 1, C, tok::Equal}, {}, 1.0, 9},
      {"an operator without two operands", {V, 1, tok::Times, C, tok::Equal}, {0}, 1.0, 9},
      // (A divisor with a variable is named with the variable's value.)
      {"a division by zero", {V, 2, V, 1, C, tok::Minus, tok::Divide, C, tok::Equal}, {1, 0},
       1.0, kMsgDivZeroOperand},
      {"a division by a zero constant", {V, 2, C, tok::Divide, C, tok::Equal}, {0, 0}, 1.0, kMsgDivZero},
      {"a division by zero after a function",
       {V, 1, tok::Sqrt, C, tok::Divide, C, tok::Equal}, {0, 0}, 1.0, kMsgDivZero},
      {"a power beyond the number range", {V, 2, C, tok::Power, C, tok::Equal}, {2000, 0}, 1.0,
       kMsgOverflowException},
      {"a negative number to a fraction", {V, 1, tok::Negate, C, tok::Power, C, tok::Equal},
       {0.5, 0}, -999, kMsgNegativeBasePower},
      {"zero to a negative power", {C, V, 1, tok::Negate, tok::Power, C, tok::Equal}, {0, 0}, 1.0,
       kMsgDivZero},
  };
  for (const FailCase& fc : cases) {
    SetBuilder s;
    s.Var("x", 1);
    s.Var("y", 2);
    EquationRec& e = s.Eq(fc.pol, fc.cons);
    EXPECT_EQ(EvaluateEquation(e), fc.want) << fc.what;
    EXPECT_EQ(ErrorState, fc.error) << fc.what;
  }
  // A variable that no longer fits on a full stack sets the error and its
  // help, and the evaluation ends between tokens (a constant ends it at once,
  // see StackLimit).
  SetBuilder s;
  const int x = s.Var("x", 1);
  std::vector<int32_t> pol(kValueStackTop, C);
  pol.insert(pol.end(), {V, x});
  EquationRec& e = s.Eq(pol, std::vector<double>(kValueStackTop, 1.0));
  EXPECT_EQ(EvaluateEquation(e), 1.0);
  EXPECT_EQ(ErrorState, kMsgStackFull);
  EXPECT_EQ(MessageHelpContext, 231);
}

// The scale of an equation whose right side is 0 is its first term, also
// where the operations around that term run apart from the functions.
TEST(Evaluator, FirstTermScaleAroundFunctions) {
  SetBuilder s;
  const int a = s.Var("a", 16), b = s.Var("b", 3);
  // sqrt(a) - b = 0: residual 1, scale 4
  EquationRec& e = s.Eq({V, a, tok::Sqrt, V, b, tok::Minus, C, tok::Equal}, {0});
  EXPECT_EQ(EvaluateEquation(e), 1.0);
  EXPECT_EQ(e.LHS, 4.0);
  EXPECT_EQ(e.RelRes, 0.25);
  // b - sqrt(a) + a = 0: the first term is b, not what follows the function
  EquationRec& e2 =
      s.Eq({V, b, V, a, tok::Sqrt, tok::Minus, V, a, tok::Plus, C, tok::Equal}, {0});
  EXPECT_EQ(EvaluateEquation(e2), 15.0);
  EXPECT_EQ(e2.LHS, 3.0);
  EXPECT_EQ(ErrorState, 0);
}

TEST(Evaluator, PendingWarningClearsOnlyWarnings) {
  SetBuilder s;
  int x = s.Var("x", 4);
  EquationRec& e = s.Eq({V, x, C, tok::Equal}, {3});
  // A pending warning of this equation is cleared and it is evaluated.
  PendingWarningEquation = &e;
  ErrorState = -900;
  EXPECT_DOUBLE_EQ(EvaluateEquation(e), 1.0 * 1);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_DOUBLE_EQ(e.RelRes, 1.0 / 3);
  // A real error is never cleared by it: the code does not run.
  x = s.Var("z", 10);
  EquationRec& e2 = s.Eq({V, x, C, tok::Equal}, {3});
  PendingWarningEquation = &e2;
  ErrorState = kMsgNegativeBasePower;
  EXPECT_EQ(EvaluateEquation(e2), 1.0);
  EXPECT_EQ(ErrorState, kMsgNegativeBasePower);
  // Other equations with a warning state pending run normally.
  PendingWarningEquation = nullptr;
  ErrorState = -900;
  EXPECT_DOUBLE_EQ(EvaluateEquation(e2), 7.0);
  EXPECT_EQ(PendingWarningEquation, &e2);
  ErrorState = 0;
  PendingWarningEquation = nullptr;
}

TEST(Evaluator, FaultsMapToMessages) {
  SetBuilder s;
  int x = s.Var("x", 1e200);
  EquationRec& e = s.Eq({V, x, V, x, tok::Times, C, tok::Equal}, {0});
  EXPECT_EQ(SafeResidual(e), 1.0);
  EXPECT_EQ(ErrorState, kMsgOverflowException);
  ErrorState = 0;
  s.b().Var(x).Value = 1;
  EXPECT_EQ(SafeResidual(e), 1.0);
  EXPECT_EQ(ErrorState, 0);
}

}  // namespace
}  // namespace zor
