// Hostile and mistaken equation text end to end: each case must end with a
// clear message or the right value, never a crash, a hang, or a partial
// answer reported as a solution. Cancelling is tested through the progress
// service (a thread asks to cancel), the way Escape and Ctrl-C reach the
// engine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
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
  // Two functions that call each other: the compile checks one routine at
  // a time, the call finds the routine still running.
  SetUp();
  ASSERT_NE(Solve("FUNCTION f(n)\n f := g(n)\nEND\nFUNCTION g(n)\n g := f(n)\nEND\ny = f(1)\n"), 0);
  EXPECT_EQ(alerts.last_text, MessageText(kMsgRecursion));
  // The deepest chain the routine limit (750) allows runs to its end.
  SetUp();
  ASSERT_EQ(Solve(FunctionChain(749)), 0) << alerts.last_text;
  EXPECT_EQ(Value("y"), 749.0);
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
  };
  ExpectSolveErrors(cases);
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
