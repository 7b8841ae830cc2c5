// Hostile and mistaken equation text end to end: each case must end with a
// clear message or the right value, never a crash, a hang, or a partial
// answer reported as a solution. Cancelling is tested through the progress
// service (a thread asks to cancel), the way Escape and Ctrl-C reach the
// engine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>
#include <thread>

#include "core/abort.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "equations/compiler.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

using testing_support::SolveErrorCase;

class BadInput : public testing_support::EquationTextTest {};

// A chain of n functions, f1(x) = f2(x) + 1 ... fn(x) = x, and y = f1(1).
std::string FunctionChain(int n) {
  std::string t;
  // Each function calls the next, so the last is defined first.
  t += "FUNCTION f" + std::to_string(n) + "(x)\n  f" + std::to_string(n) + " := x\nEND\n";
  for (int i = n - 1; i >= 1; --i)
    t += "FUNCTION f" + std::to_string(i) + "(x)\n  f" + std::to_string(i) + " := f" +
         std::to_string(i + 1) + "(x) + 1\nEND\n";
  return t + "y = f1(1)\n";
}

// A range of array elements written last index first stands for nothing:
// the compile refuses it, quoting the range, wherever a range is expanded
// (in the main equations and in the bodies of functions and procedures);
// no such text reaches the solver to end in an internal error.
TEST_F(BadInput, AReversedArrayRangeIsRefusedWhenCompiled) {
  const std::string arrays = "x[1] = 1\nx[2] = 2\nx[3] = 3\n";
  const std::string routines = "PROCEDURE q(a : s)\n s := a\nEND\nPROCEDURE q3(a, b, c : s)\n s := a + b + c\nEND\n";
  const char* reversed = "ends before it starts";
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"CALL q(x[3..1] : s)", reversed},
      // The range is the fault, not the count of values it stands for.
      {"CALL q3(x[3..1] : s)", reversed},
      {"s = SUM(x[3..1])", reversed},
      {"s = PRODUCT(x[3..1])", reversed},
      {"s = MAX(x[2..1])", reversed},
      {"DUPLICATE i=1,2\n z[i] = SUM(x[3..i])\nEND", reversed},
      // The same in the bodies of functions and procedures.
      {"FUNCTION f(a)\n v[1]:=1; v[2]:=2; v[3]:=3\n f := SUM(v[3..1])\nEND\ns = f(1)", reversed},
      {"FUNCTION f(a)\n v[1]:=1; v[2]:=2; v[3]:=3\n f := PRODUCT(v[3..1])\nEND\ns = f(1)", reversed},
      {"FUNCTION f(a)\n v[1]:=1; v[2]:=2; v[3]:=3\n f := MAX(v[2..1])\nEND\ns = f(1)", reversed},
      {"PROCEDURE p(a : t)\n v[1]:=1; v[2]:=2; v[3]:=3\n t := SUM(v[3..1])\nEND\nCALL p(1 : s)", reversed},
      {"PROCEDURE p(a : t)\n v[1]:=1; v[2]:=2; v[3]:=3\n CALL q3(v[3..2], a : t)\nEND\nCALL p(1 : s)", reversed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Routines come before the main equations.
    const std::string_view t = c.text;
    const bool routine = t.starts_with("FUNCTION") || t.starts_with("PROCEDURE");
    const std::string text = routine ? routines + c.text + "\n" + arrays : routines + arrays + c.text + "\n";
    SetUp();
    Compile(text);
    EXPECT_NE(alerts.last_text.find(c.says), std::string::npos) << alerts.last_text;
    SetUp();
    EXPECT_NE(Solve(text), 0);
    EXPECT_NE(alerts.last_text.find(c.says), std::string::npos) << alerts.last_text;
    EXPECT_EQ(alerts.last_text.find("report"), std::string::npos) << alerts.last_text;
  }
  // Bounds a routine knows only as it runs are checked then.
  const std::string runtime = "FUNCTION f(a)\n v[1]:=1; v[2]:=2; v[3]:=3\n f := SUM(v[a..2])\nEND\n";
  SetUp();
  EXPECT_NE(Solve(runtime + "s = f(3)\n"), 0);
  EXPECT_NE(alerts.last_text.find("v[3..2] ends before it starts"), std::string::npos) << alerts.last_text;
  SetUp();
  ASSERT_EQ(Solve(runtime + "s = f(1)\n"), 0) << alerts.last_text;
  EXPECT_EQ(Value("s"), 3);
  // The same ranges in order still work.
  SetUp();
  ASSERT_EQ(Solve(routines + "FUNCTION f(a)\n v[1]:=1; v[2]:=2; v[3]:=a\n f := SUM(v[1..3]) + PRODUCT(v[2..3])\nEND\n" +
                  "PROCEDURE p(a : t)\n v[1]:=1; v[2]:=2; v[3]:=3\n CALL q3(v[2..3], a : t)\nEND\n" + arrays +
                  "CALL q3(x[1..3] : s)\nt = SUM(x[1..3])\ny[1..3] = [1, 2, 3]\nu = f(3)\nCALL p(4 : w)\n"),
            0)
      << alerts.last_text;
  EXPECT_EQ(Value("u"), 12);
  EXPECT_EQ(Value("w"), 9);
  EXPECT_EQ(Value("s"), 6);
  EXPECT_EQ(Value("t"), 6);
  EXPECT_EQ(Value("y[3]"), 3);
}

TEST_F(BadInput, RoutinesDefinedTwiceOrNestedDeep) {
  // Two definitions of g: the second would make f and g call each other.
  ASSERT_NE(Solve("FUNCTION g(n)\n g := n\nEND\nFUNCTION f(n)\n f := g(n)\nEND\n"
                  "FUNCTION g(n)\n g := f(n)\nEND\ny = f(1)\n"),
            0);
  EXPECT_NE(alerts.last_text.find("g is the name of an existing Function"), std::string::npos)
      << alerts.last_text;
  SetUp();
  ASSERT_NE(Solve("PROCEDURE p(a : b)\n b := a\nEND\nPROCEDURE P(a : b)\n b := 2*a\nEND\n"
                  "CALL p(1 : z)\n"),
            0);
  EXPECT_NE(alerts.last_text.find("existing Procedure"), std::string::npos) << alerts.last_text;
  // The deepest chain the routine limit (750) allows runs to its end.
  SetUp();
  ASSERT_EQ(Solve(FunctionChain(749)), 0) << alerts.last_text;
  EXPECT_EQ(Value("y"), 749.0);
}

// Routines of the four kinds: F function, P procedure, M module, S
// subprogram. Routine name (kind letter and a digit) whose body calls callee.
std::string RoutineCalling(char kind, const std::string& name, char calleeKind, const std::string& callee) {
  const bool byValue = calleeKind == 'F';
  switch (kind) {
    case 'F':
      return "FUNCTION " + name + "(a)\n" +
             (byValue ? "  r := " + callee + "(a)\n" : "  CALL " + callee + "(a : r)\n") + "  " + name +
             " := r\nEND\n";
    case 'P':
      return "PROCEDURE " + name + "(a : b)\n" +
             (byValue ? "  b := " + callee + "(a)\n" : "  CALL " + callee + "(a : b)\n") + "END\n";
    default:
      return std::string(kind == 'M' ? "MODULE " : "SUBPROGRAM ") + name + "(a : b)\n" +
             (byValue ? "  b = " + callee + "(a)\n" : "  CALL " + callee + "(a : b)\n") + "END\n";
  }
}

std::string MainCall(char kind, const std::string& name) {
  return kind == 'F' ? "y = " + name + "(1)\n" : "CALL " + name + "(1 : y)\n";
}

// Every pair of routine kinds calling each other round a cycle (a routine
// of each kind calling itself, two routines, three) is refused when the
// text compiles, with the recursion message and nothing solved; it must
// never run until the stack is gone.
TEST_F(BadInput, RoutinesCallingEachOtherAreRefused) {
  const std::string kinds = "FPMS";
  for (char a : kinds) {
    for (char b : kinds) {
      const std::string n1 = std::string(1, a) + "1", n2 = std::string(1, b) + "2";
      const std::string text = RoutineCalling(a, n1, b, n2) + RoutineCalling(b, n2, a, n1) + MainCall(a, n1);
      SetUp();
      alerts.count = 0;
      EXPECT_EQ(Solve(text), -1) << text;
      EXPECT_EQ(alerts.last_text, MessageText(kMsgRecursion)) << text;
      EXPECT_EQ(alerts.count, 1) << text;
    }
    // One routine of the kind calling itself.
    const std::string n = std::string(1, a) + "1";
    SetUp();
    EXPECT_EQ(Solve(RoutineCalling(a, n, a, n) + MainCall(a, n)), -1) << a;
    EXPECT_EQ(alerts.last_text, MessageText(kMsgRecursion)) << a;
  }
  // Three routines of three kinds: F1 -> P2 -> S3 -> F1.
  SetUp();
  EXPECT_EQ(Solve(RoutineCalling('F', "F1", 'P', "P2") + RoutineCalling('P', "P2", 'S', "S3") +
                  RoutineCalling('S', "S3", 'F', "F1") + MainCall('F', "F1")),
            -1);
  EXPECT_EQ(alerts.last_text, MessageText(kMsgRecursion));
  // Calls that merely meet again are no cycle: two routines call the same
  // function, and a module calls a subprogram that calls it too.
  SetUp();
  ASSERT_EQ(Solve("FUNCTION F1(a)\n  F1 := 2*a\nEND\n" + RoutineCalling('S', "S2", 'F', "F1") +
                  "MODULE M3(a : b)\n  CALL S2(a : c)\n  b = F1(c)\nEND\nCALL M3(1 : y)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("y"), 4.0, 1e-6);
}

TEST_F(BadInput, MalformedStatementsAreErrors) {
  const SolveErrorCase cases[] = {
      // No loop variable: nothing to replace, the form is wrong.
      {"DUPLICATE =1,2\ny = 1\nEND", "Duplicate statement must be of the form"},
      // A parenthesised list is no operand.
      {"x = arctanh(log10(if(factorial(30.18), 34, 1, (1,5), 3)))", "syntax error"},
      {"x = (1,5)", "syntax error"},
      {"x = 2*(3,4) + 1", "syntax error"},
      // An operator where a subscript's term belongs.
      {"s = sum(A[=-3..2])", "Subscripts must be enclosed within square brackets"},
      // Orders far beyond what the recurrences can step through.
      {"x = besselj(1e13, 1)", "Bessel function can not be evaluated"},
      {"y = besseli(3e9, 1)", "Bessel function can not be evaluated"},
      {"y = bessely(2e9, 3)", "Bessel function can not be evaluated"},
      // Numbers beyond the double range are named as such.
      {"x = STRINGVAL('1e999')", "The STRINGVAL function was unable to convert 1e999 into a number."},
      {"x = convert(m^600, ft^600)", "The conversion factor from m^600 to ft^600 is beyond the range of numbers"},
      {"x = convert(m^650, ft^650)", "The conversion factor from m^650 to ft^650 is beyond the range of numbers"},
      // Subscripts beyond the limit, inside int's range or beyond it.
      {"A[2147483600]=1", "The subscript 2147483600 is beyond the largest a subscript can be"},
      {"A[2147483648]=1", "The subscript 2147483648 is beyond the largest a subscript can be"},
      {"A[-2147483649]=1", "The subscript -2147483649 is beyond the largest a subscript can be"},
      {"N = 3000000000\nA[N]=1", "The subscript 3000000000 is beyond the largest a subscript can be"},
      // Complex mode: zero to a power that is not positive, as in real mode.
      {"$Complex On i\nx = 0^(-1)", "division by zero"},
      {"$Complex On i\nx = 0^(-2)", "division by zero"},
      {"$Complex On i\nx = 0^(-2.5)", "division by zero"},
  };
  ExpectSolveErrors(cases);
}

// A division by zero, a logarithm of a number that is not positive and a
// square root of a negative number name the operand and the values of its
// variables: a balanced heat exchanger's mean temperature difference, a
// friction factor whose Reynolds number went negative. Where the operand
// holds more than the arithmetic (a user function), the message stays as it
// was; a constant operand has no values to name.
TEST_F(BadInput, EvaluationErrorsNameTheirOperand) {
  const SolveErrorCase cases[] = {
      {"DT1 = 10\nDT2 = 10\nLMTD = (DT1-DT2)/ln(DT1/DT2)",
       "division by zero: the divisor ln(DT1/DT2) is 0 (DT1=10, DT2=10).  The dividend DT1-DT2 is 0 as well."},
      {"a = 2\nb = 4\ny = 3/(a*b-8)", "division by zero: the divisor a*b-8 is 0 (a=2, b=4)."},
      {"a = 2\ny = 3/(a-(1+1))^2", "the divisor (a-(1+1))^2 is 0 (a=2)."},
      {"Re = -2000\nD = 0.1\n1/sqrt(f) = -2*log10(1e-4/(3.7*D) + 2.51/(Re*sqrt(f)))",
       "logarithm of a number less than or equal to zero: the argument of "
       "log10(1E-04/(3.7*D)+2.51/(Re*sqrt(f))) is -0.0009847 (D=0.1, Re=-2000, f=1).  Try setting"},
      {"x = -3\ny = sqrt(2*x)", "square root of a negative number was attempted in this equation: the argument of "
                                "sqrt(2*x) is -6 (x=-3)."},
      {"y = 1/(2-2)", "Evaluation of this equation resulted in division by zero."},
      {"FUNCTION g(a)\n g := a\nEND\nx = 1\ny = 1/g(x-1)", "Evaluation of this equation resulted in division by zero."},
      // A list of values too long for the message says it was cut short; a
      // dividend too long to quote whole is not quoted.
      {"n_aaaaaaaaaaaa1 = 123.4\nn_aaaaaaaaaaaa2 = 123.4\nn_aaaaaaaaaaaa3 = 123.4\nn_aaaaaaaaaaaa4 = 123.4\n"
       "n_aaaaaaaaaaaa5 = 123.4\nn_aaaaaaaaaaaa6 = 123.4\n"
       "y = 1/(n_aaaaaaaaaaaa1-n_aaaaaaaaaaaa2+n_aaaaaaaaaaaa3-n_aaaaaaaaaaaa4+n_aaaaaaaaaaaa5-n_aaaaaaaaaaaa6)",
       "n_aaaaaaaaaaaa4=123.4, ...)."},
      {"alpha_long_name_number1 = 1\nalpha_long_name_number2 = 1\nd = 0\n"
       "y = (alpha_long_name_number1+alpha_long_name_number2-alpha_long_name_number1-alpha_long_name_number2)/d",
       "the divisor d is 0 (d=0).  The dividend is 0 as well."},
  };
  ExpectSolveErrors(cases);
}

// Values below the normal range (about 1E-308) are kept as the subnormal
// numbers they are: an underflow is no overflow, in real and complex mode.
// The complex cases also hold zero to the power zero, a divisor whose
// squared modulus would underflow, and array ranges set from a list.
TEST_F(BadInput, TinyValuesAndComplexEdgeCases) {
  struct Case {
    const char* eq;
    const char* var;
    double value;
  } cases[] = {
      {"y = 1e-310\nx = y", "x", 1e-310},
      {"x = exp(-710)", "x", std::exp(-710.0)},
      {"x = erfc(27)", "x", 5.237e-319},
      {"x = 1e-160*1e-160", "x", 1e-320},
      {"x = 1e-320/3", "x", 1e-320 / 3},
      {"$Complex On i\nx = 1e-310*(1+i)", "x_r", 1e-310},
      {"$Complex On i\nx = 1e-310*(1+i)", "x_i", 1e-310},
      {"$Complex On i\nx = 0^0", "x_r", 1},
      {"$Complex On i\nx = 0^(2+i)", "x_r", 0},
      {"$Complex On i\nx = 1/(1e-200 + 1e-200*i)", "x_r", 5e199},
      {"$Complex On i\nx = 1/(1e-200 + 1e-200*i)", "x_i", -5e199},
      {"$Complex On i\nx = 1/(1e200 - 1e200*i)", "x_i", 5e-201},
      {"$Complex On i\nA[1..2] = [1, 2]", "A[2]_r", 2},
      {"$Complex On i\nA[1..2] = [1+i, 2-i]", "A[2]_i", -1},
      {"$Complex On i\nA[1..2] = [1+i, 2-i]", "A[1]_i", 1},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_EQ(Solve(c.eq), 0) << c.eq << ": " << alerts.last_text;
    const double v = Value(c.var);
    if (std::fabs(c.value) < 1e-300)
      EXPECT_NEAR(v, c.value, 1e-321 + 1e-3 * std::fabs(c.value)) << c.eq << " " << c.var;
    else
      EXPECT_NEAR(v, c.value, 1e-12 * std::fabs(c.value) + 1e-300) << c.eq << " " << c.var;
  }
}

TEST_F(BadInput, OneElementRangeIsOneValue) {
  ASSERT_EQ(Solve("A[1] = 5e28\ns = max(A[1..1])"), 0) << alerts.last_text;
  EXPECT_EQ(Value("s"), 5e28);
  SetUp();
  ASSERT_EQ(Solve("A[1] = 2\nA[2] = 7\nA[3] = 3\ns = max(A[2..2], A[1..3]) + min(A[3..3])\n"
                  "t = average(A[1..1], 4)"),
            0)
      << alerts.last_text;
  EXPECT_EQ(Value("s"), 10.0);
  EXPECT_EQ(Value("t"), 3.0);
}

TEST_F(BadInput, ChiSquareFarInTheTail) {
  ASSERT_EQ(Solve("p = chi_square(1e308, 2)\nq = chi_square(5000, 4000)\nr = chi_square(4, 4)"), 0)
      << alerts.last_text;
  EXPECT_EQ(Value("p"), 1.0);
  EXPECT_NEAR(Value("q"), 1.0, 1e-12);
  EXPECT_NEAR(Value("r"), 0.5939941502901619, 1e-13);
  // chi_square(sinh(50), 50) is 1: sqrt(u2) + u2/3 = 1.
  SetUp();
  ASSERT_EQ(Solve("sqrt(abs(u2)) + u2/3 = chi_square(sinh(z1), z1)\nz1 = 50"), 0) << alerts.last_text;
  const double s = (-3 + std::sqrt(21.0)) / 2;
  EXPECT_NEAR(Value("u2"), s * s, 1e-6);
}

TEST_F(BadInput, DeepNestingIsRefusedWithAMessage) {
  const int n = 100000;
  std::string t = "x = ";
  for (int i = 0; i < n; ++i) t += "sin(";
  t += "1";
  t.append(n, ')');
  EXPECT_NE(Solve(t), 0);
  EXPECT_NE(alerts.last_text.find("more than " + std::to_string(kMaxNestingDepth) + " deep"),
            std::string::npos)
      << alerts.last_text.substr(0, 200);
  // Up to the limit an equation compiles and solves.
  SetUp();
  t = "x = ";
  for (int i = 0; i < kMaxNestingDepth; ++i) t += "(";
  t += "2";
  t.append(kMaxNestingDepth, ')');
  ASSERT_EQ(Solve(t), 0) << alerts.last_text.substr(0, 200);
  EXPECT_EQ(Value("x"), 2.0);
}

TEST_F(BadInput, HugeLoopCounts) {
  // An empty block is no work, however many times it would be repeated.
  ASSERT_EQ(Solve("DUPLICATE i=1,1000000000\nEND\nx = 1"), 0) << alerts.last_text;
  EXPECT_EQ(Value("x"), 1.0);
  // Elements a function makes stop at the variable limit, as in Main.
  SetUp();
  ASSERT_NE(Solve("FUNCTION fill(n)\n  DUPLICATE i=1,1000000000\n    A[i] = i\n  END\n"
                  "  fill := A[n]\nEND\ny = fill(3)\n"),
            0);
  EXPECT_NE(alerts.last_text.find("up to " + std::to_string(kMaxVariables) + " variables"),
            std::string::npos)
      << alerts.last_text;
}

// ---- cancelling and the time limit ---------------------------------------

// The progress service of a run that a thread cancels while it works.
class CancelFromThread : public ProgressHost {
 public:
  bool AbortRequested() override { return requested.load(); }
  std::atomic<bool> requested{false};
};

class LongRuns : public BadInput {
 protected:
  // The error a run ended with: the solution's, or the compile's when it
  // stopped before solving (an alert shown there leaves no error state; a
  // cancel is shown by nobody and leaves the abort flag). A cancelled or
  // timed-out run leaves no solution.
  int RunError() const {
    EXPECT_FALSE(report.available);
    EXPECT_FALSE(SolutionAvailable());
    if (report.ran && report.error > 0) return report.error;
    if (ErrorState > 0) return ErrorState;
    return AbortFlag ? kMsgCancelled : 0;
  }
  // Solves text while another thread asks to cancel soon after it starts.
  int SolveCancelled(const std::string& text) {
    CancelFromThread cancel;
    InstallProgressHost(&cancel);
    std::thread t([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      cancel.requested = true;
    });
    const int r = Solve(text);
    t.join();
    InstallProgressHost(nullptr);
    return r;
  }
};

// Each text would run for minutes (or for ever) unless a loop inside it
// looks for the cancel request.
const char* const kLongTexts[] = {
    // 1E12 integration steps.
    "y = Integral(t, t, 0, 1, 1e-12)",
    // A function with a long REPEAT loop, called from a block of two equations.
    "FUNCTION slow(x)\n  i := 0\n  REPEAT\n    i := i + 1\n  UNTIL (i > 1e12)\n  slow := x + i\nEND\n"
    "a + b = slow(1)\na - b = 1\n",
    // The same called by an equation with one unknown, solved while compiling.
    "FUNCTION slow(x)\n  i := 0\n  REPEAT\n    i := i + 1\n  UNTIL (i > 1e12)\n  slow := x + i\nEND\n"
    "y = slow(2)\n",
    // A counting loop in a function that stores no array.
    "FUNCTION count(n)\n  s := 0\n  DUPLICATE i=1,2000000000\n    s := s + 1\n  END\n"
    "  count := s\nEND\nz = count(1)\n",
};

TEST_F(LongRuns, CancelEndsWithMessage58) {
  for (const char* text : kLongTexts) {
    SetUp();
    EXPECT_NE(SolveCancelled(text), 0) << text;
    EXPECT_EQ(RunError(), kMsgCancelled) << text;
  }
}

TEST_F(LongRuns, TimeStopCriterionAppliesToEveryLoop) {
  for (const char* text : kLongTexts) {
    SetUp();
    EXPECT_NE(Solve(std::string("$StopCriteria Time=1\n") + text), 0) << text;
    EXPECT_FALSE(SolutionAvailable()) << text;
    EXPECT_EQ(alerts.last_text, MessageText(kMsgTimeExceeded)) << text;
  }
}

}  // namespace
}  // namespace zor
