// Minimisation and maximisation end to end: equations compiled from text,
// solved at every trial point, against published optima of the standard
// test functions; the engines alone on plain functions; the settings block.
#include "analyses/minmax/minmax.h"
#include "analyses/install.h"
#include "analyses/minmax/minmax_dialog.h"
#include "analyses/solve_table.h"
#include "equations/varinfo_directive.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <array>
#include <functional>
#include <optional>
#include <sstream>

#include "shell/program.h"
#include "core/abort.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/random.h"
#include "core/run_context.h"
#include "core/values.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/driver.h"
#include "solver/solve_driver.h"
#include "equations/solver_service.h"
#include "windows/solution/solution_analyses.h"
#include "windows/solution/solution_window.h"
#include "windows/solution/varinfo.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// A request with its objective and free variables, the rest as default.
MinimizeRequest Request(const std::string& objective, std::vector<std::string> free) {
  MinimizeRequest r;
  r.objective = objective;
  r.freeVariables = std::move(free);
  return r;
}

const char* kQuadratic = "f = (x - 2)^2 + 1\n$VarInfo x GUESS=1 LOWER=0 UPPER=5\n";
const char* kRosenbrock =
    "f = 100*(y - x^2)^2 + (1 - x)^2\n"
    "$VarInfo x GUESS=-1.2 LOWER=-2 UPPER=2\n$VarInfo y GUESS=1 LOWER=-2 UPPER=2\n";
const char* kCamel =
    "f = (4 - 2.1*x^2 + x^4/3)*x^2 + x*y + (-4 + 4*y^2)*y^2\n"
    "$VarInfo x GUESS=1 LOWER=-3 UPPER=3\n$VarInfo y GUESS=1 LOWER=-2 UPPER=2\n";
const char* kBranin =
    "$UnitSystem SI Radian\n"
    "f = (y - 5.1/(4*pi^2)*x^2 + 5/pi*x - 6)^2 + 10*(1 - 1/(8*pi))*cos(x) + 10\n"
    "$VarInfo x GUESS=2.5 LOWER=-5 UPPER=10\n$VarInfo y GUESS=7.5 LOWER=0 UPPER=15\n";
// Published minima of the six-hump camel and Branin functions.
constexpr double kCamelMin = -1.0316284534898774;
constexpr double kBraninMin = 0.39788735772973816;
const char* kGoldsteinPriceText =
    "f = (1 + (x + y + 1)^2*(19 - 14*x + 3*x^2 - 14*y + 6*x*y + 3*y^2))"
    "*(30 + (2*x - 3*y)^2*(18 - 32*x + 12*x^2 + 48*y - 36*x*y + 27*y^2))\n"
    "$VarInfo x GUESS=1 LOWER=-2 UPPER=2\n$VarInfo y GUESS=1 LOWER=-2 UPPER=2\n";

class MinMaxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    SeedRandom(0);
  }
  void TearDown() override { ActiveMinMaxLog().Close(); }

  bool Run(const std::string& text, const std::string& objective, std::vector<std::string> free,
           int method, double tol = 1e-4, int32_t calls = 2000, bool maximize = false) {
    editor.SetText(text);
    MinimizeRequest q;
    q.objective = objective;
    q.freeVariables = std::move(free);
    q.method = method;
    q.tolerance = tol;
    q.callLimit = calls;
    q.maximize = maximize;
    q.stopIfError = stopIfError;
    q.logFile = logFile;
    q.logBestOnly = bestOnly;
    return MinimizeCommand(q);
  }
  double Value(const std::string& name) { return MainBlock().Var(VariableIndexByName(MainBlock(), name)).Value; }
  int Calls() { return LoadMinMaxRec().CallCount; }

  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  bool stopIfError = false, bestOnly = false;
  std::string logFile;
};

TEST_F(MinMaxTest, GoldenSectionKeepsItsIntervalOverTwentyDecades) {
  // Shrinking [0, 1E20] to a fine tolerance takes some 170 golden steps: the
  // points stay within the interval left and close in on x = 5.
  for (const double tol : {1e-15, 1e-4}) {
    SCOPED_TRACE(tol);
    ASSERT_TRUE(Run("y = (x-5)^2 + 1\n$VarInfo x GUESS=1 LOWER=0 UPPER=1E20\n", "y", {"x"}, kMethodConjugate, tol, 400))
        << alerts.last_text;
    EXPECT_NEAR(Value("x"), 5, 1e-3);
  }
}

TEST_F(MinMaxTest, OneVariableSearchesFindTheMinimumOfAParabola) {
  ASSERT_TRUE(Run(kQuadratic, "f", {"x"}, kMethodConjugate));
  // The guess, two start points, 21 passes (until the interval is below
  // the tolerance times x = 2), the final solution, the check of a step of
  // the tolerance both ways; the solution at the optimum again is no call.
  EXPECT_EQ(Calls(), 27);
  EXPECT_LT(std::fabs(Value("x") - 2), 1e-4);
  EXPECT_NEAR(Value("f"), 1, 1e-8);
  EXPECT_TRUE(LastMinMaxOutcome().valid);
  EXPECT_EQ(MinMaxHeading(), "Minimization of f(x)  27 iterations:  Golden Section method");

  ASSERT_TRUE(Run(kQuadratic, "f", {"x"}, kMethodVariableMetric));
  EXPECT_LT(std::fabs(Value("x") - 2), 1e-6);
  EXPECT_LE(Calls(), 20);
  EXPECT_EQ(MinMaxHeading().find(" Quadratic Approximations method") != std::string::npos, true);

  // Equal bounds: the single point four times and the guess.
  ASSERT_TRUE(Run("f = (x - 2)^2 + 1\n$VarInfo x GUESS=3 LOWER=3 UPPER=3\n", "f", {"x"}, kMethodConjugate));
  EXPECT_EQ(Calls(), 5);
  EXPECT_DOUBLE_EQ(Value("x"), 3);
  EXPECT_DOUBLE_EQ(Value("f"), 2);
}

struct Reference {
  const char* name;
  const char* text;
  int method;
  double tol;
  double fmin;    // the published minimum
  double within;  // how close the search must come
};

TEST_F(MinMaxTest, SeveralVariableSearchesReachPublishedOptima) {
  const Reference cases[] = {
      {"variable metric, Rosenbrock", kRosenbrock, kMethodVariableMetric, 1e-4, 0, 1e-5},
      {"variable metric, camel", kCamel, kMethodVariableMetric, 1e-4, kCamelMin, 1e-8},
      {"variable metric, Branin", kBranin, kMethodVariableMetric, 1e-4, kBraninMin, 1e-9},
      {"conjugate directions, Branin", kBranin, kMethodConjugate, 1e-4, kBraninMin, 1e-5},
      {"conjugate directions, camel", kCamel, kMethodConjugate, 1e-6, kCamelMin, 1e-8},
      {"Nelder-Mead, Rosenbrock", kRosenbrock, kMethodNelderMead, 1e-8, 0, 5e-5},
      {"Nelder-Mead, Branin", kBranin, kMethodNelderMead, 1e-8, kBraninMin, 1e-5},
      {"Nelder-Mead, camel", kCamel, kMethodNelderMead, 1e-8, kCamelMin, 1e-6},
  };
  for (const Reference& c : cases) {
    SCOPED_TRACE(c.name);
    SeedRandom(0);
    ASSERT_TRUE(Run(c.text, "f", {"x", "y"}, c.method, c.tol)) << alerts.last_text;
    EXPECT_NEAR(Value("f"), c.fmin, c.within);
    EXPECT_TRUE(LastMinMaxOutcome().valid);
  }
  // Rosenbrock's valley: the variable metric search reaches the optimum itself.
  ASSERT_TRUE(Run(kRosenbrock, "f", {"x", "y"}, kMethodVariableMetric));
  EXPECT_NEAR(Value("x"), 1, 2e-3);
  EXPECT_NEAR(Value("y"), 1, 2e-3);
  // Every engine ends solved at its best point: the objective agrees with
  // the free variables it is reported with.
  const double x = Value("x"), y = Value("y");
  EXPECT_NEAR(Value("f"), 100 * (y - x * x) * (y - x * x) + (1 - x) * (1 - x), 1e-12);
}

// Optima on a limit, and variables of very different sizes.
const char* kBoundedRosenbrock =
    "f = 100*(y - x^2)^2 + (1 - x)^2\n"
    "$VarInfo x GUESS=-1.2 LOWER=-2 UPPER=0.8\n$VarInfo y GUESS=1 LOWER=-2 UPPER=2\n";
// Four stages from 100 to 8100 kPa: least work with equal pressure ratios of 3.
const char* kCompressor =
    "k = 0.4/1.4\ncp = 1.005\nT = 300\nP1 = 100\nP5 = 8100\n"
    "W = cp*T*((P_a/P1)^k + (P_b/P_a)^k + (P_c/P_b)^k + (P5/P_c)^k - 4)\n"
    "$VarInfo P_a GUESS=200 LOWER=100 UPPER=8100\n$VarInfo P_b GUESS=1000 LOWER=100 UPPER=8100\n"
    "$VarInfo P_c GUESS=4000 LOWER=100 UPPER=8100\n";
const double kCompressorMin = 4 * 1.005 * 300 * (std::pow(3.0, 0.4 / 1.4) - 1);

TEST_F(MinMaxTest, VariableMetricGoesOnAlongTheOtherVariablesAtALimit) {
  struct Case {
    const char* name;
    std::string text;
    const char* objective;
    std::vector<std::string> free;
    double fmin, within;
  };
  const Case cases[] = {
      {"bounded Rosenbrock", kBoundedRosenbrock, "f", {"x", "y"}, 0.04, 1e-6},
      {"two variables at limits", "f = (x-3)^2 + (y+1)^2 + (z-0.5)^2 + x*y/10\n"
       "$VarInfo x GUESS=0 LOWER=-1 UPPER=1\n$VarInfo y GUESS=0 LOWER=0 UPPER=2\n$VarInfo z GUESS=0 LOWER=-2 UPPER=2\n",
       "f", {"x", "y", "z"}, 5, 1e-8},
      {"compressor", kCompressor, "W", {"P_a", "P_b", "P_c"}, kCompressorMin, 1e-5},
      {"compressor, product of pressures fixed", std::string(kCompressor) + "P_a*P_b*P_c = 729000000\n", "W",
       {"P_a", "P_b"}, kCompressorMin, 1e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Run(c.text, c.objective, c.free, kMethodVariableMetric, 1e-4, 5000)) << alerts.last_text;
    EXPECT_NEAR(Value(c.objective), c.fmin, c.within);
    EXPECT_TRUE(LastMinMaxOutcome().valid);
  }
}

// A two-bar truss of least weight: bars from supports at x = -b and x = b
// to a joint at height h, which carries P down and Q sideways. Statics gives
// the bars' compressive forces N_1,2 = (P L/h -+ Q L/b)/2 with L = sqrt(b^2
// + h^2); each bar's area is its force over its design stress s_i, which the
// stress limit of 150 MPa bounds. The weight W = rho L (N_1/s_1 + N_2/s_2)
// is least with both bars at the limit, where W = rho P (b^2 + h^2)/(h
// sigma), and then at h = b: W = 2 rho P b / sigma = 10.4667 kg.
const char* kTruss =
    "b = 1\nP = 100000\nQ = 20000\nrho = 7850\n"
    "L = sqrt(b^2 + h^2)\nN_1 = (P*L/h - Q*L/b)/2\nN_2 = (P*L/h + Q*L/b)/2\n"
    "W = rho*L*(N_1/(s_1*1E6) + N_2/(s_2*1E6))\n"
    "$VarInfo h GUESS=2.5 LOWER=0.2 UPPER=3\n"
    "$VarInfo s_1 GUESS=40 LOWER=10 UPPER=150\n$VarInfo s_2 GUESS=40 LOWER=10 UPPER=150\n";
const double kTrussMin = 2 * 7850.0 * 100000 * 1 / 150e6;

TEST_F(MinMaxTest, EveryMethodReachesTheOptimumOrSaysWhyNot) {
  struct Problem {
    const char* name;
    std::string text;
    const char* objective;
    std::vector<std::string> free;
    double fmin;
  };
  const Problem problems[] = {
      {"bounded Rosenbrock", kBoundedRosenbrock, "f", {"x", "y"}, 0.04},
      {"compressor, P_a P_b P_c fixed", std::string(kCompressor) + "P_a*P_b*P_c = 729000000\n", "W",
       {"P_a", "P_b"}, kCompressorMin},
      {"truss", kTruss, "W", {"h", "s_1", "s_2"}, kTrussMin},
  };
  // Why a search may end short of its tolerance; nothing else may.
  const char* reasons[] = {
      "An optimum with the specified tolerance was not found within ",
      "An optimum within the specified tolerance was not found within the specified number of function evaluations.",
      "The genetic search did not meet the specified tolerance",
      "The DIRECT search ended after ",
  };
  const int methods[] = {kMethodVariableMetric, kMethodConjugate, kMethodNelderMead, kMethodDirect,
                         kMethodGenetic};
  alerts.answer = kModalNo;  // the call limit is not doubled
  for (const Problem& p : problems) {
    for (int method : methods) {
      SCOPED_TRACE(std::string(p.name) + ", method " + std::to_string(method));
      SeedRandom(0);
      const bool ok = Run(p.text, p.objective, p.free, method, 1e-4, 5000);
      const double f = Value(p.objective);
      if (ok) {
        EXPECT_TRUE(LastMinMaxOutcome().valid);
        EXPECT_NEAR(f, p.fmin, 1e-4 * std::fabs(p.fmin)) << "reported as the optimum";
      } else {
        EXPECT_FALSE(LastMinMaxOutcome().valid);
        bool known = false;
        for (const char* r : reasons) known = known || alerts.last_text.rfind(r, 0) == 0;
        EXPECT_TRUE(known) << alerts.last_text;
        // The values shown are the best point found, solved.
        EXPECT_TRUE(LastMinMaxOutcome().solved);
        EXPECT_GE(f, p.fmin - 1e-4 * std::fabs(p.fmin));
      }
    }
  }
  // The default method reaches every one of them.
  for (const Problem& p : problems) {
    SCOPED_TRACE(p.name);
    ASSERT_TRUE(Run(p.text, p.objective, p.free, kMethodVariableMetric, 1e-4, 5000)) << alerts.last_text;
    EXPECT_NEAR(Value(p.objective), p.fmin, 1e-6 * std::fabs(p.fmin));
  }
  EXPECT_NEAR(Value("h"), 1, 1e-3);
  EXPECT_NEAR(Value("s_1"), 150, 1e-9);
  EXPECT_NEAR(Value("s_2"), 150, 1e-9);
}

// Every engine, the random ones from several seeds, over problems whose
// optimum lies in a corner of the limits, on a kinked valley, where a
// variable is exactly 0, and beside points where the equations fail: each
// run ends within its call limit (the closing solution at the best point
// aside), and a run that reports its optimum shows the equations' value at
// the point it shows, within the limits.
TEST_F(MinMaxTest, EveryEngineEndsWithinItsLimitAndShowsTheEquationsPoint) {
  using F = std::function<double(double, double)>;
  struct Problem {
    const char* name;
    std::string text;
    std::vector<std::string> free;
    std::array<double, 4> box;  // lower and upper of the first, then of the second
    F f;
    double fmin;
    double ftol = 1e-3;  // of the optimum reported
  };
  const Problem problems[] = {
      {"corner", "f = 100 + 3*s + 2*T\n$VarInfo s GUESS=0.9 LOWER=0 UPPER=1\n$VarInfo T GUESS=0.9 LOWER=0 UPPER=1\n",
       {"s", "T"}, {0, 1, 0, 1}, [](double s, double t) { return 100 + 3 * s + 2 * t; }, 100},
      {"zero", "f = 10 + 4*o^2 + (g-2)^2 + 0.5*o*(g-2)\n$VarInfo o GUESS=0 LOWER=-3 UPPER=3\n"
       "$VarInfo g GUESS=0.5 LOWER=0.1 UPPER=5\n",
       {"o", "g"}, {-3, 3, 0.1, 5}, [](double o, double g) { return 10 + 4 * o * o + (g - 2) * (g - 2) + 0.5 * o * (g - 2); },
       10},
      {"kinked valley", "f = 5 + 10*abs(y - x^2) + (1 - x)^2\n$VarInfo x GUESS=-1 LOWER=-2 UPPER=2\n"
       "$VarInfo y GUESS=2 LOWER=-1 UPPER=3\n",
       {"x", "y"}, {-2, 2, -1, 3}, [](double x, double y) { return 5 + 10 * std::fabs(y - x * x) + (1 - x) * (1 - x); },
       5},
      {"failing trials", "f = sqrt(x - 3) + (y - 1)^2\n$VarInfo x GUESS=5 LOWER=-10 UPPER=10\n"
       "$VarInfo y GUESS=0 LOWER=-4 UPPER=4\n",
       {"x", "y"}, {-10, 10, -4, 4}, [](double x, double y) { return std::sqrt(x - 3) + (y - 1) * (y - 1); }, 0,
       0.03},
      {"corner, one variable", "f = 5 + 2*s\n$VarInfo s GUESS=0.9 LOWER=0 UPPER=1\n", {"s"}, {0, 1, 0, 0},
       [](double s, double) { return 5 + 2 * s; }, 5},
      {"failing trials, one variable", "f = sqrt(x - 3)\n$VarInfo x GUESS=5 LOWER=-10 UPPER=10\n", {"x"},
       {-10, 10, 0, 0}, [](double x, double) { return std::sqrt(x - 3); }, 0, 0.03},
  };
  struct Engine {
    int method;
    int seeds;
    int32_t calls;
  };
  const Engine engines[] = {{kMethodVariableMetric, 1, 400}, {kMethodConjugate, 1, 400}, {kMethodNelderMead, 6, 400},
                            {kMethodDirect, 1, 400},         {kMethodGenetic, 3, 1000}};
  alerts.answer = kModalNo;  // the call limit is not doubled
  for (const Problem& p : problems) {
    for (const Engine& e : engines) {
      // With one free variable every method but variable metric is golden section.
      if (p.free.size() == 1 && e.method != kMethodVariableMetric && e.method != kMethodConjugate) continue;
      for (int seed = 0; seed < e.seeds; ++seed) {
        SCOPED_TRACE(std::string(p.name) + ", method " + std::to_string(e.method) + ", seed " + std::to_string(seed));
        SeedRandom(static_cast<uint32_t>(seed));
        alerts.last_text.clear();
        const bool ok = Run(p.text, "f", p.free, e.method, 1e-4, e.calls);
        EXPECT_LE(Calls(), e.calls);
        const double x = Value(p.free[0]), y = p.free.size() > 1 ? Value(p.free[1]) : 0.0;
        if (!ok && !LastMinMaxOutcome().solved) continue;
        // Shown as the optimum or as the best point found: a point that solved.
        EXPECT_GE(x, p.box[0]);
        EXPECT_LE(x, p.box[1]);
        if (p.free.size() > 1) {
          EXPECT_GE(y, p.box[2]);
          EXPECT_LE(y, p.box[3]);
        }
        EXPECT_NEAR(Value("f"), p.f(x, y), 1e-9 * std::max(1.0, std::fabs(Value("f")))) << alerts.last_text;
        // sqrt(x - 3) within the tolerance of x = 3 is up to sqrt(3E-4) above 0.
        if (ok) EXPECT_NEAR(Value("f"), p.fmin, p.ftol * std::max(1.0, std::fabs(p.fmin))) << "reported as the optimum";
      }
    }
  }
  alerts.answer = kModalYes;
}

TEST_F(MinMaxTest, ConjugateDirectionsEndAtAnOptimumWhereAVariableIsZero) {
  // The step test is relative to each value: about o = 0 it can never be
  // met, and the search ends when its iterations gain nothing.
  ASSERT_TRUE(Run("J = 10 + 4*o^2 + (g-2)^2 + 0.5*o*(g-2)\n$VarInfo o GUESS=0 LOWER=-3 UPPER=3\n"
                  "$VarInfo g GUESS=0.5 LOWER=0.1 UPPER=5\n",
                  "J", {"o", "g"}, kMethodConjugate, 1e-4, 400))
      << alerts.last_text;
  EXPECT_NEAR(Value("J"), 10, 1e-9);
  EXPECT_NEAR(Value("g"), 2, 1e-4);
  EXPECT_LT(Calls(), 200);
}

TEST_F(MinMaxTest, SearchesFollowAKinkOrSaySo) {
  // The optimum (1, 1) lies along the kink y = x^2: no step along x or y
  // alone improves a point on it. A tighter tolerance gives a closer point,
  // or the run says it did not get there: for the local searches a point
  // within the tolerance of the variables, for the global ones a value
  // within the tolerance of the objective.
  const char* kink = "f = 5 + 10*abs(y - x^2) + (1 - x)^2\n$VarInfo x GUESS=-1 LOWER=-2 UPPER=2\n"
                     "$VarInfo y GUESS=2 LOWER=-1 UPPER=3\n";
  alerts.answer = kModalNo;
  for (const int method : {kMethodVariableMetric, kMethodConjugate, kMethodNelderMead, kMethodDirect, kMethodGenetic})
    for (const double tol : {1e-4, 1e-6}) {
      SCOPED_TRACE("method " + std::to_string(method) + ", tolerance " + std::to_string(tol));
      SeedRandom(1);
      if (Run(kink, "f", {"x", "y"}, method, tol, 20000)) {
        if (method == kMethodDirect || method == kMethodGenetic) EXPECT_NEAR(Value("f"), 5, 10 * tol * 5);
        else EXPECT_NEAR(Value("x"), 1, 100 * tol);
      } else {
        EXPECT_FALSE(alerts.last_text.empty());
        EXPECT_TRUE(LastMinMaxOutcome().solved);
      }
    }
  alerts.answer = kModalYes;
}

TEST_F(MinMaxTest, APointWhoseEquationHasNoRootWithinTheLimitsFails) {
  // For c below 1E-10 the roots of (x - 1)^2 = c lie beyond x's lower limit:
  // those points have no solution, and the least c that has one is 1E-10,
  // with x at its limit.
  const char* text = "$VarInfo x GUESS=1.5 LOWER=1.00001 UPPER=2\n$VarInfo c GUESS=0.5 LOWER=1E-13 UPPER=1\n"
                     "(x-1)^2 - c = 0\nf = c\n";
  Run(text, "f", {"c"}, kMethodVariableMetric);
  EXPECT_GE(Value("c"), 1e-10 * (1 - 1e-12)) << alerts.last_text;
  EXPECT_NEAR(Value("c"), 1e-10, 1e-12) << alerts.last_text;
}

TEST_F(MinMaxTest, LocalSearchesFollowARidgeOrAValleyToItsEndOrSaySo) {
  // Rosenbrock's curved valley, a narrow straight valley and a kinked ridge
  // across both variables (optimum f = 2 at x = 1, y = 6 for both), each
  // at the default tolerance: where a step of the tolerance along one
  // variable with the other following to its least value still gains, the
  // search goes on or says that it stopped short; a search that reports
  // its optimum lies within the tolerance of the published one. Along the
  // ridges of three variables (optimum f = 2 at x = 1, y = 7, z = 4) a step
  // of x gains only with y and z following at once (y alone gains nothing
  // while z lags), whatever the weights of the two kinks.
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> free;
    double fmin, xmin;
  };
  const char* ridge3 =
      "$VarInfo x GUESS=3 LOWER=-10 UPPER=10\n$VarInfo y GUESS=3 LOWER=-20 UPPER=20\n"
      "$VarInfo z GUESS=3 LOWER=-20 UPPER=20\n";
  const std::string twoFollowers = std::string("f = (x-1)^2 + 50*abs(y-2*x-5) + 50*abs(z-y+3) + 2\n") + ridge3;
  const std::string unequal = std::string("f = (x-1)^2 + 50*abs(y-2*x-5) + 70*abs(z-y+3) + 2\n") + ridge3;
  const Case cases[] = {
      {"Rosenbrock", kRosenbrock, {"x", "y"}, 0, 1},
      {"narrow valley",
       "f = (x - 1)^2 + 10000*(y - x - 5)^2 + 2\n$VarInfo x GUESS=3 LOWER=-10 UPPER=10\n"
       "$VarInfo y GUESS=3 LOWER=-10 UPPER=20\n",
       {"x", "y"}, 2, 1},
      {"ridge",
       "f = (x - 1)^2 + 50*abs(y - x - 5) + 2\n$VarInfo x GUESS=3 LOWER=-10 UPPER=10\n"
       "$VarInfo y GUESS=3 LOWER=-10 UPPER=20\n",
       {"x", "y"}, 2, 1},
      {"ridge with two followers", twoFollowers.c_str(), {"x", "y", "z"}, 2, 1},
      {"ridge with two followers of unequal kinks", unequal.c_str(), {"x", "y", "z"}, 2, 1},
  };
  for (const Case& c : cases)
    for (const int method : {kMethodVariableMetric, kMethodConjugate, kMethodNelderMead})
      for (const int32_t calls : {400, 5000}) {
        SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(method) + ", calls " + std::to_string(calls));
        alerts.answer = kModalNo;
        const bool ok = Run(c.text, "f", c.free, method, 1e-4, calls);
        alerts.answer = kModalYes;
        if (ok) {
          EXPECT_NEAR(Value("x"), c.xmin, 1e-3);
          EXPECT_NEAR(Value("f"), c.fmin, 1e-6);
        } else {
          EXPECT_TRUE(alerts.last_text.rfind("The search stopped short of an optimum", 0) == 0 ||
                      alerts.last_text.rfind("An optimum with the specified tolerance was not found", 0) == 0)
              << alerts.last_text;
          EXPECT_TRUE(LastMinMaxOutcome().solved);
        }
      }
  // The variable metric search walks the ridges to their ends.
  for (const Case* c : {&cases[2], &cases[3], &cases[4]}) {
    SCOPED_TRACE(c->name);
    ASSERT_TRUE(Run(c->text, "f", c->free, kMethodVariableMetric, 1e-4, 5000)) << alerts.last_text;
    EXPECT_NEAR(Value("x"), 1, 1e-3);
    EXPECT_NEAR(Value("f"), 2, 1e-6);
  }
}

TEST_F(MinMaxTest, LimitsThatMoveWithTheFreeVariablesAreRefusedByName) {
  const char* beam =
      "M = 2000\nsigma_a = 1.5E8\nh_min = sqrt(6*M/(b*sigma_a))\nh_max = 4*b\nA_cm2 = 1E4*b*h\n"
      "$VarInfo b GUESS=0.05 LOWER=0.01 UPPER=0.5\n$VarInfo h GUESS=0.15 LOWER=h_min UPPER=h_max\n";
  const char* pair = "f = (x-0.8)^2 + (y-0.9)^2\n$VarInfo x GUESS=0.2 LOWER=0 UPPER=y\n$VarInfo y LOWER=0 UPPER=1\n";
  for (const int method : {kMethodVariableMetric, kMethodConjugate, kMethodNelderMead, kMethodDirect, kMethodGenetic}) {
    SCOPED_TRACE(method);
    EXPECT_FALSE(Run(beam, "A_cm2", {"b", "h"}, method));
    EXPECT_EQ(alerts.last_text,
              "The lower limit of h is h_min, which the equations compute from the independent variable b: a limit "
              "of an independent variable must not change with the independent variables.");
    EXPECT_FALSE(Run(pair, "f", {"x", "y"}, method));
    EXPECT_EQ(alerts.last_text,
              "The upper limit of x is y, an independent variable: a limit of an independent variable must not "
              "change with the independent variables.");
  }
  // Limits that the equations compute from constants alone (one equation
  // at a time or a block of two) serve as they are.
  ASSERT_TRUE(Run("lo = 0.5\nhi + lo2 = 3\nhi - lo2 = 1\nf = (x - 3)^2 + (y-1)^2\n"
                  "$VarInfo x GUESS=1 LOWER=lo UPPER=hi\n$VarInfo y LOWER=-5 UPPER=5\n",
                  "f", {"x", "y"}, kMethodVariableMetric))
      << alerts.last_text;
  EXPECT_NEAR(Value("x"), 2, 1e-6);
  EXPECT_NEAR(Value("f"), 1, 1e-6);
}

TEST_F(MinMaxTest, ASearchCutShortShowsItsBestSolvedPoint) {
  alerts.answer = kModalNo;
  // DIRECT at its call limit: the best point it solved, and why it is no optimum.
  EXPECT_FALSE(Run(kGoldsteinPriceText, "f", {"x", "y"}, kMethodDirect, 1e-9, 60));
  EXPECT_EQ(alerts.last_text.rfind("An optimum within the specified tolerance was not found", 0), 0u) << alerts.last_text;
  EXPECT_TRUE(LastMinMaxOutcome().solved);
  const double x = Value("x"), y = Value("y");
  EXPECT_NEAR(Value("f"),
              (1 + (x + y + 1) * (x + y + 1) * (19 - 14 * x + 3 * x * x - 14 * y + 6 * x * y + 3 * y * y)) *
                  (30 + (2 * x - 3 * y) * (2 * x - 3 * y) * (18 - 32 * x + 12 * x * x + 48 * y - 36 * x * y + 27 * y * y)),
              1e-9 * Value("f"));
  EXPECT_LE(Calls(), 62);
  // Golden section on sqrt(x - 3) from x = 5: the guess solved, so it is a
  // point to show; with 5 calls the best of them, never a failed one.
  for (const int32_t calls : {400, 5}) {
    SCOPED_TRACE(calls);
    const bool ok = Run("f = sqrt(x - 3)\n$VarInfo x GUESS=5 LOWER=-10 UPPER=10\n", "f", {"x"}, kMethodConjugate, 1e-4, calls);
    EXPECT_TRUE(LastMinMaxOutcome().solved) << alerts.last_text;
    EXPECT_GE(Value("x"), 3);
    EXPECT_NEAR(Value("f"), std::sqrt(Value("x") - 3), 1e-12);
    EXPECT_LE(Value("x"), 5);
    if (calls == 5) EXPECT_FALSE(ok);
  }
  // A tolerance below the rounding of the numbers is taken as the finest
  // one there is: the searches end, within their limit.
  // From the far side of the valley too, where the line searches of so fine
  // a tolerance can not move the point: that is no optimum, and the search
  // says it found none rather than showing the point it stalled at.
  for (const char* limits : {"$VarInfo x GUESS=2 LOWER=0.001 UPPER=10\n$VarInfo y GUESS=2 LOWER=0.001 UPPER=10\n",
                             "$VarInfo x GUESS=-1 LOWER=-2 UPPER=2\n$VarInfo y GUESS=2 LOWER=-1 UPPER=3\n"})
    for (const double tol : {1e-17, 1e-300, 0.0})
      for (const int method : {kMethodVariableMetric, kMethodConjugate, kMethodNelderMead}) {
        SCOPED_TRACE(std::string(limits) + std::to_string(tol) + ", method " + std::to_string(method));
        const int32_t limit = limits[17] == '-' ? 2000 : 400;
        const bool ok = Run(std::string("f = 100*(y - x^2)^2 + (1 - x)^2\n") + limits, "f", {"x", "y"}, method, tol, limit);
        EXPECT_LE(Calls(), limit);
        if (ok) EXPECT_NEAR(Value("f"), 0, 1e-12);
        else EXPECT_EQ(alerts.last_text.rfind("An optimum with the specified tolerance was not found", 0), 0u) << alerts.last_text;
      }
  alerts.answer = kModalYes;
}

TEST_F(MinMaxTest, NoMethodPassesItsCallLimit) {
  // Limits from 1 call up: a search ends within its limit, the closing
  // solution at the best point included, and shows a point that solved; a
  // limit below a method's first step is refused before any call, naming
  // the calls that step needs.
  alerts.answer = kModalNo;
  const char* three =
      "f = (x - 0.8)^2 + 10*(y - x^2)^2 + (z - 0.3)^2\n$VarInfo x GUESS=0.2 LOWER=0 UPPER=1\n"
      "$VarInfo y GUESS=0.2 LOWER=0 UPPER=1\n$VarInfo z GUESS=0.9 LOWER=0 UPPER=1\n";
  struct Engine {
    int method;
    int seeds;
    int32_t least;
    const char* refusal;
  };
  const Engine engines[] = {
      {kMethodConjugate, 1, 1, ""},
      {kMethodVariableMetric, 1, 4, "The variable metric search needs at least 4 function calls for its start point and "
                                    "first gradient over 3 independent variables: the limit is "},
      {kMethodNelderMead, 3, 4, "The Nelder-Mead search needs at least 4 function calls for its first simplex over 3 "
                                "independent variables: the limit is "},
      {kMethodDirect, 1, 8, "The DIRECT algorithm needs at least 8 function calls to divide its first box over 3 "
                            "independent variables: the limit is "}};
  for (const Engine& e : engines)
    for (int32_t limit = 1; limit <= 14; ++limit)
      for (int seed = 0; seed < e.seeds; ++seed) {
        SCOPED_TRACE("method " + std::to_string(e.method) + ", limit " + std::to_string(limit) + ", seed " +
                     std::to_string(seed));
        SeedRandom(static_cast<uint32_t>(seed));
        alerts.last_text.clear();
        Run(three, "f", {"x", "y", "z"}, e.method, 1e-4, limit);
        if (limit < e.least) {
          EXPECT_EQ(alerts.last_text, e.refusal + std::to_string(limit) + ".  Raise the maximum number of function calls.");
          EXPECT_EQ(Calls(), 0);
          continue;
        }
        EXPECT_LE(Calls(), limit);
        ASSERT_TRUE(LastMinMaxOutcome().solved) << alerts.last_text;
        const double x = Value("x"), y = Value("y"), z = Value("z");
        EXPECT_DOUBLE_EQ(Value("f"), (x - 0.8) * (x - 0.8) + 10 * (y - x * x) * (y - x * x) + (z - 0.3) * (z - 0.3));
      }
  // One variable: golden section and quadratic approximations.
  for (const int method : {kMethodConjugate, kMethodVariableMetric})
    for (int32_t limit = 1; limit <= 8; ++limit) {
      SCOPED_TRACE("one variable, method " + std::to_string(method) + ", limit " + std::to_string(limit));
      Run(kQuadratic, "f", {"x"}, method, 1e-4, limit);
      if (method == kMethodVariableMetric && limit < 3) {
        EXPECT_EQ(alerts.last_text, "The quadratic approximations need at least 3 function calls, for the guess and both "
                                    "limits of the independent variable: the limit is " +
                                        std::to_string(limit) + ".  Raise the maximum number of function calls.");
        EXPECT_EQ(Calls(), 0);
        continue;
      }
      EXPECT_LE(Calls(), limit);
      EXPECT_TRUE(LastMinMaxOutcome().solved) << alerts.last_text;
    }
  alerts.answer = kModalYes;
}

TEST_F(MinMaxTest, TheGeneticSearchKeepsToTheCallLimit) {
  alerts.answer = kModalNo;
  EXPECT_FALSE(Run(kBranin, "f", {"x", "y"}, kMethodGenetic, 1e-4, 4));
  EXPECT_EQ(alerts.last_text,
            "The genetic search needs at least 65 function calls, for its first population of 32 individuals and one "
            "generation: the limit is 4.");
  EXPECT_EQ(Calls(), 0);
  SeedRandom(0);
  EXPECT_FALSE(Run(kBranin, "f", {"x", "y"}, kMethodGenetic, 1e-4, 300));
  EXPECT_EQ(alerts.last_text.rfind("The genetic search reached the limit of 300 function calls after 8 of its 128", 0),
            0u)
      << alerts.last_text;
  EXPECT_LE(Calls(), 300);
  EXPECT_TRUE(LastMinMaxOutcome().solved);
  alerts.answer = kModalYes;
}

TEST_F(MinMaxTest, SearchesStopWhereTheirStoppingTestsSay) {
  // Conjugate directions test the whole iteration's move against the
  // tolerance times the point, and their line searches resolve finer than
  // that: they follow a curved valley to its end, on a limit too.
  ASSERT_TRUE(Run(kBoundedRosenbrock, "f", {"x", "y"}, kMethodConjugate, 1e-4, 5000)) << alerts.last_text;
  EXPECT_NEAR(Value("f"), 0.04, 1e-6);
  // Each line search starts its parabolas from the bracket it measured and
  // takes the values of points it knows: the compressor's optimum is
  // reached within the default call limit.
  ASSERT_TRUE(Run(kCompressor, "W", {"P_a", "P_b", "P_c"}, kMethodConjugate, 1e-4, 400)) << alerts.last_text;
  EXPECT_NEAR(Value("W"), kCompressorMin, 444.7 * 1e-6);
  EXPECT_NEAR(Value("P_b"), 900, 900 * 1e-4);
  // 400 calls are too few for the valley: the search says so.
  alerts.answer = kModalNo;
  Run(kBoundedRosenbrock, "f", {"x", "y"}, kMethodConjugate, 1e-4, 400);
  alerts.answer = kModalYes;
  EXPECT_EQ(alerts.last_text.rfind("An optimum with the specified tolerance was not found", 0), 0u)
      << alerts.last_text;
  // Rosenbrock's function of five variables from (1.3, 0.7, 0.8, 1.9, 1.2):
  // within the default 400 calls the variable metric search follows the
  // valley to the optimum itself rather than stopping on its floor short of
  // it, where no single variable's step gains.
  const char* rosenbrock5 =
      "f = 100*(x2-x1^2)^2 + (1-x1)^2 + 100*(x3-x2^2)^2 + (1-x2)^2 + 100*(x4-x3^2)^2 + (1-x3)^2"
      " + 100*(x5-x4^2)^2 + (1-x4)^2\n"
      "$VarInfo x1 GUESS=1.3 LOWER=-5 UPPER=5\n$VarInfo x2 GUESS=0.7 LOWER=-5 UPPER=5\n"
      "$VarInfo x3 GUESS=0.8 LOWER=-5 UPPER=5\n$VarInfo x4 GUESS=1.9 LOWER=-5 UPPER=5\n"
      "$VarInfo x5 GUESS=1.2 LOWER=-5 UPPER=5\n";
  ASSERT_TRUE(Run(rosenbrock5, "f", {"x1", "x2", "x3", "x4", "x5"}, kMethodVariableMetric, 1e-4, 400))
      << alerts.last_text;
  EXPECT_LT(Value("f"), 1e-8);
  EXPECT_NEAR(Value("x5"), 1, 2e-4);
  // Nelder-Mead at 1E-4 measures the spread against the simplex's present
  // values (not the wide first simplex) and draws the simplex again once it
  // has settled: it reaches Rosenbrock's optimum.
  SeedRandom(0);
  ASSERT_TRUE(Run(kRosenbrock, "f", {"x", "y"}, kMethodNelderMead));
  const double first = Value("f");
  EXPECT_NEAR(first, 0, 1e-6);
  // The vertices are drawn from the one random generator: the same seed
  // repeats the search.
  SeedRandom(0);
  ASSERT_TRUE(Run(kRosenbrock, "f", {"x", "y"}, kMethodNelderMead));
  EXPECT_EQ(Value("f"), first);
  // On a limit and over variables of very different sizes.
  SeedRandom(0);
  ASSERT_TRUE(Run(kBoundedRosenbrock, "f", {"x", "y"}, kMethodNelderMead));
  EXPECT_NEAR(Value("f"), 0.04, 1e-5);
  SeedRandom(0);
  ASSERT_TRUE(Run(kCompressor, "W", {"P_a", "P_b", "P_c"}, kMethodNelderMead));
  EXPECT_NEAR(Value("W"), kCompressorMin, 444.7 * 1e-4);
}

TEST_F(MinMaxTest, MaximisingTheNegatedObjectiveFindsTheSamePoint) {
  const std::string text = std::string(kCamel) + "g = -f\n";
  ASSERT_TRUE(Run(text, "g", {"x", "y"}, kMethodVariableMetric, 1e-4, 2000, true));
  EXPECT_NEAR(Value("g"), -kCamelMin, 1e-8);
  const std::string h = MinMaxHeading();
  EXPECT_EQ(h.rfind("Maximization of g(x,y)  ", 0), 0u) << h;
  ASSERT_TRUE(Run(kCamel, "f", {"x", "y"}, kMethodVariableMetric));
  EXPECT_EQ(MinMaxHeading(),
            "Minimization of f(x,y)  " + std::to_string(Calls()) + " iterations: Variable Metric method");
  // The Solution window heads this solution with it, and not the next one.
  ASSERT_NE(AnalysisResults().MinMax(), nullptr);
  EXPECT_EQ(MinMaxSummaryLine(*AnalysisResults().MinMax()), MinMaxHeading());
  editor.SetText("a = 1\n");
  SolveCommand();
  EXPECT_EQ(AnalysisResults().MinMax(), nullptr);
}

TEST_F(MinMaxTest, ProblemsThatCannotBeOptimisedAreRefused) {
  alerts.answer = kModalNo;
  EXPECT_FALSE(Run("f = x + y\nx = 1\ny = 2\n", "f", {"x"}, kMethodConjugate));
  EXPECT_EQ(alerts.last_text,
            "The number of degrees of freedom is 0.  Optimization is not possible. Show Debug information?");
  EXPECT_EQ(alerts.last_kind, kAlertErrorYesNo);

  std::string many = "f = 0";
  for (int i = 1; i <= 81; ++i) many += " + x" + std::to_string(i) + "^2";
  EXPECT_FALSE(Run(many + "\n", "f", {"x1"}, kMethodConjugate));
  EXPECT_EQ(alerts.last_text,
            "The number of degrees of freedom is 81.  The maximum degrees of freedom is 80. Show Debug information?");

  EXPECT_FALSE(Run(kRosenbrock, "f", {"x"}, kMethodConjugate));
  EXPECT_EQ(alerts.last_text, "Select 2 independent variables");
  EXPECT_FALSE(Run(kRosenbrock, "f", {"x", "q"}, kMethodConjugate));
  EXPECT_FALSE(Run(kRosenbrock, "f", {"x", "f"}, kMethodConjugate));

  const std::string strings = std::string(kRosenbrock) + "s$ = 'a'\nt$ = concat$(s$, u$)\n";
  struct Case {
    std::string text, objective;
    std::vector<std::string> free;
    int method;
    const char* message;
  };
  const Case cases[] = {
      {kRosenbrock, "f", {"x", "x"}, kMethodVariableMetric, "Independent variable x is named twice."},
      {strings, "t$", {"x", "y", "u$"}, kMethodVariableMetric,
       "The objective t$ is a string variable: it must be a number."},
      {strings, "f", {"x", "y", "u$"}, kMethodVariableMetric,
       "Independent variable u$ is a string variable: it must be a number."},
      {"f = (p - 2)^2\n", "f", {"p"}, kMethodVariableMetric,
       "The lower and upper limits of p must be set to search over one variable."},
      {"f = (q - 2)^2\n$VarInfo q LOWER=0\n", "f", {"q"}, kMethodConjugate,
       "The lower and upper limits of q must be set to search over one variable."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_FALSE(Run(c.text, c.objective, c.free, c.method));
    EXPECT_EQ(alerts.last_text, c.message);
  }
}

TEST_F(MinMaxTest, RunsWithoutASolutionEndWithAMessageNotAPoint) {
  // A^2 = -1 - x^2 has no real solution at any trial point.
  const char* noSolution =
      "f = x^2 + y^2 + A\nA*A = -1 - x^2\n"
      "$VarInfo x GUESS=1 LOWER=-5 UPPER=5\n$VarInfo y GUESS=1 LOWER=-5 UPPER=5\n";
  // A small population fails at every point as a large one does, in a
  // fraction of the time.
  MinMaxRec small = LoadMinMaxRec();
  small.Individuals = 8;
  small.Generations = 16;
  StoreMinMaxRec(small);
  for (int method : {kMethodVariableMetric, kMethodConjugate, kMethodNelderMead, kMethodDirect, kMethodGenetic}) {
    SCOPED_TRACE(method);
    SeedRandom(0);
    EXPECT_FALSE(Run(noSolution, "f", {"x", "y"}, method));
    EXPECT_EQ(alerts.last_text.rfind("The equations could not be solved at any trial point.", 0), 0u)
        << alerts.last_text;
    EXPECT_FALSE(LastMinMaxOutcome().valid);
  }
  EXPECT_FALSE(Run("f = x^2 + A\nA*A = -1 - x^2\n$VarInfo x GUESS=1 LOWER=-5 UPPER=5\n", "f", {"x"},
                   kMethodConjugate));
  EXPECT_FALSE(LastMinMaxOutcome().valid);
  // x = 1 fixes x: holding it elsewhere would break that equation.
  EXPECT_FALSE(Run("f = (x-3)^2 + (y-2)^2 + z\nx = 1\nz = y + w\n"
                   "$VarInfo x LOWER=-5 UPPER=5\n$VarInfo y LOWER=-5 UPPER=5\n",
                   "f", {"x", "y"}, kMethodVariableMetric));
  EXPECT_EQ(alerts.last_text, "Variable x is set by the equations: it can not be an independent variable.");
}

TEST_F(MinMaxTest, ASearchEndsWhenTheCalculationTimeIsSpent) {
  // y and z form a block that Newton's method solves at every trial point;
  // with the time of the stop criteria spent, the first trial ends the
  // search with that message instead of failing every later one.
  const char* block = "y + z = x\ny - z^3 = 1\nf = (x - 2)^2 + y\n"
                      "$VarInfo x GUESS=1 LOWER=0 UPPER=5\n$VarInfo w GUESS=1 LOWER=0 UPPER=5\nw2 = w^2 + f\n";
  const int32_t held = StopCriteria().Time;
  StopCriteria().Time = -1;
  EXPECT_FALSE(Run(block, "w2", {"x", "w"}, kMethodVariableMetric));
  StopCriteria().Time = held;
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgTimeExceeded));
  EXPECT_LE(Calls(), 3);
}

TEST_F(MinMaxTest, ACancelDuringATrialSolutionEndsEverySearchAsACancel) {
  // Every trial point integrates finely: the cancel, asked for at the
  // second look at the user's input, lands inside a trial point's solution
  // and cuts its integral short, which leaves a value below every true one.
  // Each method, and a table of searches, ends as cancelled: the command
  // fails with the cancel's message, with no optimum and no solution.
  struct CancelAtSecondPoll : ProgressHost {
    int polls = 0;
    bool AbortRequested() override { return ++polls == 2; }
  } progress;
  const std::string text =
      "f = Integral((t - x)^2 + (t - y)^2 + 1, t, 0, 1, 1e-5)\n"
      "$VarInfo x GUESS=0.2 LOWER=0 UPPER=1\n$VarInfo y GUESS=0.9 LOWER=0 UPPER=1\n";
  struct Case {
    int method;
    bool one, table;
  };
  const Case cases[] = {{kMethodConjugate, true, false},  {kMethodVariableMetric, true, false},
                        {kMethodConjugate, false, false}, {kMethodVariableMetric, false, false},
                        {kMethodNelderMead, false, false}, {kMethodGenetic, false, false},
                        {kMethodDirect, false, false},    {kMethodVariableMetric, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("method " + std::to_string(c.method) + (c.one ? ", one variable" : "") + (c.table ? ", table" : ""));
    SeedRandom(1);
    ClearError();
    alerts.last_text.clear();
    const CancellableRun cancellable;  // as the console's and the window's commands run
    progress.polls = 0;
    InstallProgressHost(&progress);
    bool ok;
    if (c.table) {
      editor.SetText(text);
      CompileOnly = true;
      CompileEquations(false, false);
      CompileOnly = false;
      ASSERT_EQ(ErrorState, 0);
      const BlockRec& m = MainBlock();
      TableRec* t = NewParametricTable(
          3, {VariableIndexByName(m, "y"), VariableIndexByName(m, "x"), VariableIndexByName(m, "f")}, "Table 1");
      for (int r = 1; r <= 3; ++r) t->SetCell(r, 1, 0.1 * r, true);
      MinimizeRequest q = Request("f", {"x"});
      q.method = c.method;
      q.callLimit = 100000;
      q.table = true;
      ok = MinimizeCommand(q);
    } else {
      ok = Run(text + (c.one ? "y = 0.7\n" : ""), "f",
               c.one ? std::vector<std::string>{"x"} : std::vector<std::string>{"x", "y"}, c.method, 1e-4, 100000);
    }
    InstallProgressHost(nullptr);
    EXPECT_GE(progress.polls, 2);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(LastMinMaxOutcome().solved);
    EXPECT_FALSE(LastMinMaxOutcome().valid);
    if (!c.table) {
      EXPECT_EQ(ErrorState, kMsgCancelled);
      EXPECT_EQ(alerts.last_text, LoadMessage(kMsgCancelled));
    }
    ResetAbortPolling();
  }
  ClearError();
}

TEST_F(MinMaxTest, EachTrialPointHasTheTimeOfTheStopCriteria) {
  // The search's progress window is drawn when it starts (and after each
  // generation of the genetic search); here every drawing finds the time
  // of the stop criteria spent. Each trial point is a solution of its own
  // and counts its time from its start: the searches reach their optima.
  struct LongSearch : ProgressHost {
    bool AbortRequested() override { return false; }
    void ShowProgress(std::string_view caption, double) override {
      if (caption.rfind("Minimization of ", 0) == 0) SolverServices()->StartCalculationClock(StopCriteria().Time + 10.0);
    }
  } progress;
  InstallProgressHost(&progress);
  const char* block = "y + z = x\ny - z^3 = 1\nf = (x - 2)^2 + y + (w - 1)^2\n"
                      "$VarInfo x GUESS=1 LOWER=0 UPPER=5\n$VarInfo w GUESS=0 LOWER=-5 UPPER=5\n";
  for (const int method : {kMethodConjugate, kMethodVariableMetric, kMethodNelderMead, kMethodDirect, kMethodGenetic})
    for (const bool one : {true, false}) {
      if (one && method != kMethodConjugate && method != kMethodVariableMetric) continue;
      SCOPED_TRACE("method " + std::to_string(method) + (one ? ", one variable" : ""));
      SeedRandom(0);
      alerts.answer = kModalNo;
      const bool ok = Run(std::string(block) + (one ? "w = 1\n" : ""), "f", one ? std::vector<std::string>{"x"}
                                                                            : std::vector<std::string>{"x", "w"},
                          method, 1e-4, 5000);
      alerts.answer = kModalYes;
      EXPECT_EQ(alerts.last_text.find("maximum time"), std::string::npos) << alerts.last_text << " calls " << Calls();
      EXPECT_TRUE(ok || method == kMethodDirect || method == kMethodGenetic) << alerts.last_text;
      EXPECT_TRUE(LastMinMaxOutcome().solved);
    }
  InstallProgressHost(nullptr);
}

// Below x = 1 the equations have no solution.
const char* kFailing =
    "f = (x-2)^2 + y\ny^2 = x - 1\n"
    "$VarInfo x GUESS=2 LOWER=-5 UPPER=5\n$VarInfo y GUESS=1 LOWER=0 UPPER=10\n";

TEST_F(MinMaxTest, FailedTrialPointsArePenalisedOrStopTheRun) {
  const std::string path = (std::filesystem::temp_directory_path() / ("zor_minmax_fail_" + std::to_string(::getpid()) + ".log")).string();
  logFile = path;
  ASSERT_TRUE(Run(kFailing, "f", {"x"}, kMethodConjugate));
  EXPECT_GE(Value("x"), 1.0);
  EXPECT_NEAR(Value("y"), std::sqrt(Value("x") - 1), 1e-6);
  std::ifstream in(path);
  std::string header, guess, second;
  std::getline(in, header);
  std::getline(in, guess);
  std::getline(in, second);
  EXPECT_EQ(header, "f\tx\tFunction Calls");
  EXPECT_EQ(guess, "1.00000000000000E+00\t2.00000000000000E+00\t1");
  EXPECT_EQ(second.rfind("***DID_NOT_CONVERGE***\t-1.18033990000000E+00\t2", 0), 0u) << second;

  logFile.clear();
  stopIfError = true;
  EXPECT_FALSE(Run(kFailing, "f", {"x"}, kMethodConjugate));
  EXPECT_EQ(alerts.last_text.rfind("Call 2: ", 0), 0u) << alerts.last_text;
  std::filesystem::remove(path);
}

// A trial point whose property call fails (T = 420 C, above the critical
// point) leaves nothing for the trial points after it: the search finds the
// optimum on its lower limit, T = 100 C (Merit 2151.526 from the IAPWS-95
// saturation states).
TEST_F(MinMaxTest, TrialPointsAfterAFailedPropertyCallSolve) {
  const std::string text =
      "$UnitSystem SI C kPa kJ mass deg\n"
      "P_s = P_sat(Steam_IAPWS, T=T)\n"
      "h_fg = Enthalpy(Steam_IAPWS, T=T, x=1) - Enthalpy(Steam_IAPWS, T=T, x=0)\n"
      "rho_f = Density(Steam_IAPWS, T=T, x=0)\n"
      "Merit = rho_f*h_fg/(1000 + 0.05*P_s)\n"
      "$VarInfo T GUESS=300 LOWER=100 UPPER=420\n";
  ASSERT_TRUE(Run(text, "Merit", {"T"}, MinMaxMethodByName("quadratic"), 1e-4, 2000, true)) << alerts.last_text;
  EXPECT_NEAR(Value("T"), 100, 1e-3);
  EXPECT_NEAR(Value("Merit"), 2151.526, 1e-3);
}

TEST_F(MinMaxTest, TheCallLimitDoublesOnYesAndEndsTheSearchOnNo) {
  ASSERT_TRUE(Run(kQuadratic, "f", {"x"}, kMethodConjugate, 1e-4, 10));
  // Yes (the headless default) each time: every pass starts the search again
  // while the count goes on, so 10 -> 20 -> 40 -> 80; the count sums the passes.
  EXPECT_EQ(LoadMinMaxRec().CallLimit, 80);
  EXPECT_EQ(alerts.count, 3);
  EXPECT_GT(Calls(), 40);
  EXPECT_LT(std::fabs(Value("x") - 2), 1e-4);
  EXPECT_EQ(alerts.last_kind, kAlertInformationYesNo);

  // No: the search ends short of its tolerance and says so; the command
  // fails, and the values are those of the best point found.
  alerts.answer = kModalNo;
  EXPECT_FALSE(Run(kQuadratic, "f", {"x"}, kMethodConjugate, 1e-4, 10));
  EXPECT_EQ(alerts.last_text,
            "An optimum with the specified tolerance was not found within 10 function calls: "
            "the values are those of the best point found.");
  EXPECT_EQ(alerts.last_kind, kAlertError);
  EXPECT_EQ(LoadMinMaxRec().CallLimit, 10);
  // The limit is met and never passed: the closing solution at the best
  // point solves a point counted already.
  EXPECT_EQ(Calls(), 10);
  EXPECT_FALSE(LastMinMaxOutcome().valid);
  EXPECT_TRUE(LastMinMaxOutcome().solved);
  // The best point found so far is kept, and the equations are solved there.
  const double x = Value("x");
  EXPECT_LT(Value("f"), 1.1);
  EXPECT_DOUBLE_EQ(Value("f"), (x - 2) * (x - 2) + 1);
}

TEST_F(MinMaxTest, BestOnlyLogWritesEachImprovement) {
  const std::string path = (std::filesystem::temp_directory_path() / ("zor_minmax_best_" + std::to_string(::getpid()) + ".log")).string();
  logFile = path;
  bestOnly = true;
  ASSERT_TRUE(Run(kQuadratic, "f", {"x"}, kMethodConjugate));
  EXPECT_FALSE(ActiveMinMaxLog().IsOpen());  // closed after a single run
  std::ifstream in(path);
  std::string line, last;
  double previous = 1e300;
  int lines = 0;
  std::getline(in, line);
  while (std::getline(in, line)) {
    ++lines;
    const double f = std::stod(line.substr(0, line.find('\t')));
    EXPECT_LT(f, previous);
    previous = f;
  }
  EXPECT_GT(lines, 3);
  EXPECT_NEAR(previous, 1, 1e-8);
  std::filesystem::remove(path);
}

// A log the rules of every write keep is neither emptied nor written, and
// the run says why: a hard link at the log's name (another name of someone's
// file), a file marked read-only, a folder.
TEST_F(MinMaxTest, ALogTheWriteRulesKeepIsRefusedSayingWhy) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zor_minmax_link_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "victim.txt") << "keep";
  std::filesystem::create_hard_link(folder / "victim.txt", folder / "run.log");
  std::ofstream(folder / "ro.log") << "keep";
  std::filesystem::permissions(folder / "ro.log", std::filesystem::perms::owner_read);
  std::filesystem::create_directory(folder / "dir.log");
  const std::pair<const char*, std::string> cases[] = {
      {"run.log", "not a regular file of one name"},
      {"ro.log", "File access denied.  Either the file is marked read-only"},
      {"dir.log", "not a regular file"},
  };
  for (const auto& [name, why] : cases) {
    SCOPED_TRACE(name);
    ClearError();
    logFile = (folder / name).string();
    EXPECT_FALSE(Run(kQuadratic, "f", {"x"}, kMethodConjugate));
    EXPECT_NE(StoredMessageText.find(why), std::string::npos) << StoredMessageText;
    EXPECT_NE(StoredMessageText.find(logFile), std::string::npos) << StoredMessageText;
    EXPECT_EQ(StoredMessageText.find("cannot open"), std::string::npos) << StoredMessageText;
    if (std::filesystem::is_directory(folder / name)) continue;
    std::ifstream in(folder / name);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep");
  }
  logFile.clear();
  std::filesystem::remove_all(folder);
}

TEST_F(MinMaxTest, TableRunsOptimiseEachRowIntoOneLog) {
  const std::string path = (std::filesystem::temp_directory_path() / ("zor_minmax_table_" + std::to_string(::getpid()) + ".log")).string();
  editor.SetText("f = (x - a)^2 + a\n$VarInfo x GUESS=0 LOWER=-10 UPPER=10\n");
  CompileOnly = true;
  CompileEquations(false, false);
  CompileOnly = false;
  ASSERT_EQ(ErrorState, 0);
  const BlockRec& m = MainBlock();
  TableRec* t = NewParametricTable(
      5, {VariableIndexByName(m, "a"), VariableIndexByName(m, "x"), VariableIndexByName(m, "f")}, "Table 1");
  for (int r = 1; r <= 5; ++r) t->SetCell(r, 1, r, true);

  MinimizeRequest q;
  q.objective = "f";
  q.freeVariables = {"x"};
  q.method = kMethodVariableMetric;
  q.callLimit = 400;
  q.logFile = path;
  q.table = true;
  // The window's end-of-run summary counts the calls of the last search.
  struct SummaryCalls : ProgressHost {
    bool AbortRequested() override { return false; }
    void HideProgress() override {
      ++ends;
      if (ActiveRun().MinMaxMode) calls = ActiveRun().MinMaxCallCount;
    }
    int ends = 0, calls = -1;
  } progress;
  InstallProgressHost(&progress);
  const bool done = MinimizeCommand(q);
  InstallProgressHost(nullptr);
  ASSERT_TRUE(done) << alerts.last_text;
  EXPECT_EQ(progress.ends, 1);
  EXPECT_GT(Calls(), 1);
  EXPECT_EQ(progress.calls, Calls());
  for (int r = 1; r <= 5; ++r) {
    SCOPED_TRACE(r);
    EXPECT_NEAR(t->Cell(r, 2), r, 1e-4);
    EXPECT_NEAR(t->Cell(r, 3), r, 1e-4);
    EXPECT_FALSE(t->IsInput(r, 2));
  }
  EXPECT_FALSE(ActiveMinMaxLog().IsOpen());
  std::ifstream in(path);
  std::string line;
  std::vector<std::string> runs;
  int points = 0;
  std::getline(in, line);
  EXPECT_EQ(line, "f\tx\tFunction Calls");
  while (std::getline(in, line)) {
    if (line.rfind("Run ", 0) == 0) runs.push_back(line);
    else ++points;
  }
  EXPECT_EQ(runs, (std::vector<std::string>{"Run 1", "Run 2", "Run 3", "Run 4", "Run 5"}));
  EXPECT_GT(points, 5 * 4);
  std::filesystem::remove(path);

  // A range of runs is optimised alone; the others keep their cells empty.
  ResetAllTables();
  t = NewParametricTable(
      5, {VariableIndexByName(m, "a"), VariableIndexByName(m, "x"), VariableIndexByName(m, "f")}, "Table 1");
  for (int r = 1; r <= 5; ++r) t->SetCell(r, 1, 10 - r, true);
  q.logFile.clear();
  q.firstRun = 2;
  q.lastRun = 3;
  ASSERT_TRUE(MinimizeCommand(q)) << alerts.last_text;
  EXPECT_FALSE(t->IsSet(1, 2));
  EXPECT_NEAR(t->Cell(2, 2), 8, 1e-4);
  EXPECT_NEAR(t->Cell(3, 3), 7, 1e-4);
  EXPECT_FALSE(t->IsSet(4, 2));

  // A recorded line names its table.
  ASSERT_TRUE(MinimizeRequestFromMacroLine("MINIMIZETABLE  /Method=Quadratic /Table='Table 1'  /Rows=4..5  f x", q));
  ASSERT_TRUE(MinimizeCommand(q)) << alerts.last_text;
  EXPECT_NEAR(t->Cell(5, 2), 5, 1e-4);
  q.tableName = "Table 9";
  EXPECT_FALSE(MinimizeCommand(q));
  EXPECT_EQ(alerts.last_text, "There is no Parametric table named Table 9.");
  q.tableName.clear();

  // Without a free variable left by the table the runs are refused.
  ResetAllTables();
  t = NewParametricTable(2, {VariableIndexByName(m, "a"), VariableIndexByName(m, "x")}, "Table 1");
  for (int r = 1; r <= 2; ++r) {
    t->SetCell(r, 1, r, true);
    t->SetCell(r, 2, r, true);
  }
  q.firstRun = 1;
  q.lastRun = 0;
  EXPECT_FALSE(MinimizeCommand(q));
  EXPECT_NE(alerts.last_text.find("The number of degrees of freedom is 0"), std::string::npos) << alerts.last_text;
  ResetAllTables();

  // A run whose search the call limit ends short of its tolerance keeps its
  // best point and says why in a warning.
  editor.SetText("f = 100*(y - x^2)^2 + (a - x)^2\n$VarInfo x GUESS=-1.2 LOWER=-2 UPPER=2\n"
                 "$VarInfo y GUESS=1 LOWER=-2 UPPER=4\n");
  CompileOnly = true;
  CompileEquations(false, false);
  CompileOnly = false;
  t = NewParametricTable(2, {VariableIndexByName(m, "a"), VariableIndexByName(m, "f")}, "Table 1");
  t->SetCell(1, 1, 1, true);
  t->SetCell(2, 1, 2, true);
  alerts.answer = kModalNo;
  MinimizeRequest valley = Request("f", {"x", "y"});
  valley.table = true;
  valley.method = kMethodConjugate;
  valley.callLimit = 50;
  warnings.items.clear();
  EXPECT_FALSE(MinimizeCommand(valley));
  alerts.answer = kModalYes;
  // A refused doubling ends that run's search, not the table: each run says so.
  ASSERT_EQ(warnings.items.size(), 2u);
  for (int r = 1; r <= 2; ++r)
    EXPECT_EQ(warnings.items[static_cast<size_t>(r - 1)],
              "Run " + std::to_string(r) +
                  ": An optimum with the specified tolerance was not found within 50 function calls: "
                  "the values are those of the best point found.");
  ResetAbortPolling();
  ResetAllTables();
}

TEST_F(MinMaxTest, CalculateMenuRunsTheDialogsAndTheirRuns) {
  // The headless dialog answers OK with the settings the document holds.
  editor.SetText(kCamel);
  ASSERT_TRUE(PrepareMinMax(Request("f", {"x", "y"})));
  editor.SetText(std::string(kCamel) + "g = f - y\n");
  MinMaxWithDialog();
  EXPECT_TRUE(SolutionAvailable()) << alerts.last_text;
  EXPECT_NEAR(Value("f"), kCamelMin, 1e-8);
  EXPECT_NEAR(Value("g"), Value("f") - Value("y"), 1e-12);

  // Min/Max Table: the free-variable check counts the table's inputs.
  editor.SetText("f = (x - a)^2 + a\n$VarInfo x GUESS=0 LOWER=-10 UPPER=10\n");
  CompileOnly = true;
  CompileEquations(false, false);
  CompileOnly = false;
  const BlockRec& m = MainBlock();
  TableRec* t = NewParametricTable(
      3, {VariableIndexByName(m, "a"), VariableIndexByName(m, "x"), VariableIndexByName(m, "f")}, "Table 1");
  for (int r = 1; r <= 3; ++r) t->SetCell(r, 1, 2 * r, true);
  ReadVariableInfoComment(1);
  MinMaxRec rec = LoadMinMaxRec();
  rec.ObjectiveVarNo = static_cast<int16_t>(VariableIndexByName(m, "f"));
  rec.NFree = 1;
  rec.FreeVars[0] = static_cast<int16_t>(VariableIndexByName(m, "x"));
  StoreMinMaxRec(rec);
  TableRuns().FirstRun = 1;
  TableRuns().LastRun = 3;
  ScopedRunContext run;
  ActiveRun().MinMaxMode = true;
  ASSERT_TRUE(CheckFreeVariables(true, CountTableSetVariables(TableRuns().FirstRun))) << alerts.last_text;
  MinMaxDialogModel dialog;
  dialog.Activate(true);
  const std::optional<SolveTableRequest> runs = AnalysisDialogs().MinMax(dialog);
  ASSERT_TRUE(runs.has_value());
  EXPECT_TRUE(runs->MinMaxTableMode);
  EXPECT_EQ(runs->LastRun, 3);
  SolveTable(*runs);
  for (int r = 1; r <= 3; ++r) EXPECT_NEAR(t->Cell(r, 2), 2 * r, 1e-4) << r;
  ResetAllTables();
}

// The Bounds button's editor as a user fills it: every free variable
// between 0.1 and 10 m.
struct BoundsInMetres : VarInfoDialogService {
  bool Open(const VarInfoCaller& c) override {
    VarInfoSession s(c);
    for (int row = 0; row < s.Rows(); ++row) {
      s.SetEditText(row, kVarInfoLower, "0.1");
      s.SetEditText(row, kVarInfoUpper, "10");
      s.SetEditText(row, kVarInfoUnits, "m");
    }
    return s.Ok();
  }
};

// The Min/Max dialog of the box of least surface as a user fills it: S,
// then L and W, the Bounds editor only when asked.
struct BoxDialog : AnalysesDialogs {
  std::optional<SolveTableRequest> MinMax(MinMaxDialogModel& m) override {
    auto at = [&m](const std::vector<int>& list, const std::string& name) {
      for (size_t i = 0; i < list.size(); ++i)
        if (m.ItemText(list[i]) == name) return static_cast<int>(i);
      return -1;
    };
    m.ClickObjective(at(m.List1, "S"));
    m.SetFreeSelected(at(m.List2, "L"), true);
    m.SetFreeSelected(at(m.List2, "W"), true);
    if (editBounds) m.EditBounds();
    if (!m.Ok()) return std::nullopt;
    return m.TableRequest();
  }
  bool editBounds = true;
};

TEST_F(MinMaxTest, UnitsTypedInTheBoundsEditorHoldFromTheFirstRun) {
  // A box of given volume with the least surface; the lengths have no units
  // until the user types them in the Bounds button's editor, so the compile
  // before the dialog suggests m^3 for H (and finds S's sum inconsistent).
  const char* box = "V = 2 [m^3]\nH = V/(L*W)\nS = 2*(L*W + L*H + W*H)\n";
  BoundsInMetres bounds;
  BoxDialog dialog;
  InstallVarInfoDialog(&bounds);
  InstallAnalysesDialogs(&dialog);
  struct Seen {
    std::string h, s;
    int problems;
    double area;
  };
  auto seen = [&] {
    BlockRec& m = MainBlock();
    int problems = 0;
    for (auto& e : m.Equations) problems += e && e->UnitsOK != 0 ? 1 : 0;
    return Seen{m.Var(VariableIndexByName(m, "H")).Units, m.Var(VariableIndexByName(m, "S")).Units, problems,
                Value("S")};
  };
  editor.SetText(box);
  MinMaxWithDialog();
  const Seen first = seen();
  dialog.editBounds = false;
  MinMaxWithDialog();
  const Seen second = seen();
  InstallAnalysesDialogs(nullptr);
  InstallVarInfoDialog(nullptr);
  ASSERT_TRUE(Run(box, "S", {"L", "W"}, 2));
  const Seen macro = seen();
  // A cube of side 2^(1/3) m.
  for (const Seen& run : {first, second, macro}) {
    EXPECT_EQ(run.h, "m");
    EXPECT_EQ(run.s, "m^2");
    EXPECT_EQ(run.problems, 0);
    EXPECT_NEAR(run.area, 6 * std::cbrt(4.0), 1e-3);
  }
}

TEST_F(MinMaxTest, TheCompileAfterTheBoundsEditorAsksForNoFileAgain) {
  // Files that cannot be found are asked for in the compile before the
  // dialog; with the text protected the names stay, and the compile after
  // the Bounds editor takes the files chosen then.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zor_minmax_files_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string consts = (dir / "constants.txt").string(), table = (dir / "pump.csv").string();
  { std::ofstream(consts) << "k = 1\n"; }
  { std::ofstream(table) << "1,2\n3,4\n"; }
  const std::string box = "$INCLUDE lost_constants.txt\n$OPENLOOKUP lost_pump.csv\nV = 2 [m^3]*k\nH = V/(L*W)\n"
                          "S = 2*(L*W + L*H + W*H)\n";
  BoundsInMetres bounds;
  BoxDialog dialog;
  struct Protectable : TextBufferEditor {
    bool ReadOnly() const override { return locked; }
    bool locked = false;
  } protectable;
  ScriptedFileDialogHost files;
  files.answer = [&](const FileDialogRequest& r) { return r.Title == "Open Lookup File" ? table : consts; };
  InstallFileDialogHost(&files);
  InstallVarInfoDialog(&bounds);
  InstallAnalysesDialogs(&dialog);
  InstallEditorHost(&protectable);
  for (const bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "protected" : "plain");
    protectable.locked = locked;
    protectable.SetText(box);
    files.count = 0;
    const int asked = alerts.count;
    MinMaxWithDialog();
    EXPECT_EQ(files.count, 2);
    EXPECT_EQ(alerts.count - asked, 2);
    EXPECT_EQ(protectable.Text().find("lost_") == std::string::npos, !locked);
    EXPECT_EQ(MainBlock().Var(VariableIndexByName(MainBlock(), "H")).Units, "m");
    EXPECT_NEAR(Value("S"), 6 * std::cbrt(4.0), 1e-3);
  }
  // Once the command is over, the protected names are asked for again.
  protectable.locked = true;
  protectable.SetText(box);
  files.count = 0;
  MinMaxWithDialog();
  EXPECT_EQ(files.count, 2);
  InstallEditorHost(&editor);
  InstallAnalysesDialogs(nullptr);
  InstallVarInfoDialog(nullptr);
  InstallFileDialogHost(nullptr);
  std::filesystem::remove_all(dir);
}

TEST_F(MinMaxTest, DialogModelListsCandidatesAndSurvivesAnUnwritableLog) {
  // Every variable that can be free is offered; array elements are listed
  // only with the box checked.
  editor.SetText(
      "b + c = x\nb - c = 1\nf = (x - 1)^2 + (q[1] - 2)^2\n"
      "$VarInfo x LOWER=-5 UPPER=5\n$VarInfo q[1] LOWER=-5 UPPER=5\n");
  ASSERT_TRUE(PrepareMinMax(Request("f", {"x", "q[1]"})));
  MinMaxDialogModel m;
  m.Activate(false);
  auto names = [&](const std::vector<int>& list) {
    std::vector<std::string> v;
    for (int k : list) v.push_back(m.ItemText(k));
    return v;
  };
  EXPECT_EQ(m.Degrees, 2);
  // b and c can be free as well as x (either of them fixes x and the
  // other), whichever of them the blocking left over.
  EXPECT_EQ(names(m.List1), (std::vector<std::string>{"b", "c", "f", "q[1]", "x"}));
  EXPECT_EQ(names(m.List2), (std::vector<std::string>{"b", "c", "f", "q[1]", "x"}));
  // The stored choice comes back selected.
  EXPECT_EQ(m.Objective, VariableIndexByName(MainBlock(), "f"));
  EXPECT_EQ(std::count(m.FreeChosen.begin(), m.FreeChosen.end(), true), 2);
  // Hiding the array elements drops their selection.
  m.SetShowArrays2(false);
  EXPECT_EQ(names(m.List2), (std::vector<std::string>{"b", "c", "f", "x"}));
  m.SetShowArrays2(true);
  EXPECT_EQ(std::count(m.FreeChosen.begin(), m.FreeChosen.end(), true), 1);
  m.SetFreeSelected(3, true);  // q[1] again

  m.LogState = 1;
  m.LogFile = "/nonexistent-folder/log.txt";
  EXPECT_TRUE(m.Ok());
  EXPECT_FALSE(alerts.last_text.empty());
  EXPECT_EQ(MinMaxLogModeSetting(), 0);
  EXPECT_FALSE(ActiveMinMaxLog().IsOpen());
  RunMinMax(0);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_NEAR(Value("x"), 1, 1e-4);

  // A table whose every column is entered in its first run offers nothing:
  // the warning, and the dialog still opens.
  NewParametricTable(2, {VariableIndexByName(MainBlock(), "x")}, "Table 1")->SetCell(1, 1, 1, true);
  alerts.last_text.clear();
  MinMaxDialogModel none;
  none.Activate(true);
  EXPECT_TRUE(none.List1.empty());
  EXPECT_EQ(alerts.last_text.rfind("There are no free variables to optimize.", 0), 0u) << alerts.last_text;
  ResetAllTables();
}

// ---- The engines on plain functions ----

class FunctionModel : public TrialModel {
 public:
  FunctionModel(std::function<double(const std::vector<double>&)> f, std::vector<double> x, double lo, double hi)
      : f_(std::move(f)), x_(std::move(x)), lo_(lo), hi_(hi) {}
  int FreeCount() const override { return static_cast<int>(x_.size()); }
  double Value(int i) const override { return x_[static_cast<size_t>(i)]; }
  void SetValue(int i, double v) override { x_[static_cast<size_t>(i)] = v; }
  double Lower(int) const override { return lo_; }
  double Upper(int) const override { return hi_; }
  double Guess(int i) const override { return x_[static_cast<size_t>(i)]; }
  bool HasUnknowns() const override { return true; }
  void Solve() override {
    ++solves;
    value_ = f_(x_);
    if (std::isnan(value_)) SetError(kMsgNoConvergenceInBlock);
  }
  double Objective() const override { return value_; }
  int solves = 0;

 private:
  std::function<double(const std::vector<double>&)> f_;
  std::vector<double> x_;
  double lo_, hi_, value_ = 0;
};

TEST(MinMaxEngines, GoldenSectionKeepsEveryTrialPointWithinItsLimits) {
  struct Case {
    double lo, hi, guess, optimum, tol;
  };
  const Case cases[] = {
      {0.001, 1, 0.5, 0.0005, 1e-4}, {0.001, 1, 0.5, -3, 1e-4},  {0.001, 1, 0.5, 2, 1e-4},
      {0.001, 1, 0.5, 0.0005, 1e-9}, {-1, 3, 0.2, 7, 1e-6},      {-1, 3, 0.2, -7, 1e-6},
      {0, 1e-3, 5e-4, 1, 1e-8},      {100, 1000, 400, 50, 1e-3}, {0.001, 0.002, 0.0015, 0, 1e-7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi) + " optimum " + std::to_string(c.optimum));
    ClearError();
    AbortFlag = false;
    MinMaxRec rec;
    rec.Tolerance = c.tol;
    std::vector<double> tried;
    FunctionModel m(
        [&](const std::vector<double>& x) {
          tried.push_back(x[0]);
          return (x[0] - c.optimum) * (x[0] - c.optimum);
        },
        {c.guess}, c.lo, c.hi);
    MinMaxRun run(rec, m);
    run.callLimit = 10000;
    run.ResetBest();
    double tmin = 0;
    GoldenSectionSearch(run, c.lo, c.hi, c.guess, tmin);
    for (double t : tried) {
      EXPECT_GE(t, c.lo);
      EXPECT_LE(t, c.hi);
    }
    // The tolerance is relative to the abscissa.
    const double target = std::clamp(c.optimum, c.lo, c.hi);
    EXPECT_NEAR(tmin, target, c.tol * std::fabs(target) * 1.5);
  }
  ResetAbortPolling();
}

TEST(MinMaxEngines, FailedFirstPointGetsAFinitePenaltyThatNeverWins) {
  ClearError();
  AbortFlag = false;
  MinMaxRec rec;
  FunctionModel m([](const std::vector<double>& x) { return x[0] < 0 ? std::nan("") : x[0] + x[1]; }, {-1, 0},
                  -5, 5);
  MinMaxRun run(rec, m);
  run.callLimit = 100;
  run.ResetBest();
  const double y = EvaluateObjective(run, {-1, 0});
  EXPECT_TRUE(std::isfinite(y));
  EXPECT_TRUE(run.trialFailed);
  EXPECT_EQ(run.bestValue, PenaltyCeiling());
  const double z = EvaluateObjective(run, {1, 1});
  EXPECT_EQ(z, 2);
  EXPECT_EQ(run.bestValue, 2);
  EXPECT_EQ(EvaluateObjective(run, {-2, 0}), 2 + 10 * 2);
  EXPECT_EQ(rec.CallCount, 3);
}

TEST(MinMaxEngines, NelderMeadStopsOnCancelAndTakesNoPointSolvedUnderIt) {
  ClearError();
  SeedRandom(0);
  MinMaxRec rec;
  rec.Tolerance = 1e-12;
  auto sphere = [](const std::vector<double>& x) { return (x[0] - 1) * (x[0] - 1) + (x[1] + 2) * (x[1] + 2); };
  FunctionModel m(sphere, {3, 3}, -5, 5);
  MinMaxRun run(rec, m);
  run.callLimit = 100000;
  run.ResetBest();
  AbortFlag = true;  // cancelled before the first pass
  NelderMeadSearch(run);
  EXPECT_EQ(ErrorState, kMsgCancelled);
  EXPECT_TRUE(run.stopRequested);
  ResetAbortPolling();
  ClearError();
  // A solution made while the cancel stands is cut short where it is a
  // real one: its value is no trial point's, and the search ends at once.
  EXPECT_LE(rec.CallCount, 2);
  EXPECT_GE(run.bestValue, PenaltyCeiling());

  // Uncancelled it converges.
  FunctionModel m2(sphere, {3, 3}, -5, 5);
  MinMaxRun run2(rec, m2);
  run2.callLimit = 100000;
  run2.ResetBest();
  NelderMeadSearch(run2);
  EXPECT_NEAR(m2.Value(0), 1, 1e-5);
  EXPECT_NEAR(m2.Value(1), -2, 1e-5);
}

// A model that ends a search that does not end by itself: past the given
// number of solves it cancels, as the user would, so that a search that
// never ends fails its test instead of hanging it.
class BoundedModel : public FunctionModel {
 public:
  using FunctionModel::FunctionModel;
  void Solve() override {
    FunctionModel::Solve();
    if (solves > 20000) AbortFlag = true;
  }
};

TEST(MinMaxEngines, LocalSearchesEndAtACornerOfTheirLimits) {
  // The objective falls towards the corner (1, 1) of the box [1, 2]^2: at
  // the corner every variable is held on its limit and no direction is left.
  for (const int method : {kMethodVariableMetric, kMethodConjugate, kMethodNelderMead}) {
    SCOPED_TRACE(method);
    ClearError();
    AbortFlag = false;
    SeedRandom(0);
    MinMaxRec rec;
    rec.MethodNo = static_cast<int16_t>(method);
    BoundedModel m([](const std::vector<double>& x) { return x[0] + 2 * x[1]; }, {1.5, 1.5}, 1, 2);
    MinMaxRun run(rec, m);
    run.callLimit = 400;
    run.ResetBest();
    SearchOptimum(run);
    EXPECT_FALSE(AbortFlag) << m.solves << " solves";
    EXPECT_LE(ErrorState, 0);
    EXPECT_TRUE(run.unmet.empty()) << run.unmet;
    EXPECT_EQ(run.bestPoint[0], 1);
    EXPECT_EQ(run.bestPoint[1], 1);
    EXPECT_LE(rec.CallCount, 400);
  }
  ResetAbortPolling();
  ClearError();
}

TEST(MinMaxEngines, VariableMetricStopsAtAnOptimumWhoseValueIsZero) {
  // Close to a minimum of exactly 0 the objective keeps halving from step to
  // step: only the size of the steps tells that the search has arrived.
  ClearError();
  AbortFlag = false;
  MinMaxRec rec;
  rec.MethodNo = kMethodVariableMetric;
  BoundedModel m([](const std::vector<double>& x) { return (x[0] - 2) * (x[0] - 2) + (x[1] - 1) * (x[1] - 1); },
                 {3, 1.6}, -5, 5);
  MinMaxRun run(rec, m);
  run.callLimit = 400;
  run.ResetBest();
  SearchOptimum(run);
  EXPECT_LE(ErrorState, 0);
  EXPECT_TRUE(run.unmet.empty()) << run.unmet;
  EXPECT_NEAR(run.bestPoint[0], 2, 1e-6);
  EXPECT_NEAR(run.bestPoint[1], 1, 1e-6);
  EXPECT_LT(rec.CallCount, 400);
  ResetAbortPolling();
  ClearError();
}

// ---- The global searches ----

const char* kGoldsteinPrice =
    "f = (1 + (x + y + 1)^2*(19 - 14*x + 3*x^2 - 14*y + 6*x*y + 3*y^2))"
    "*(30 + (2*x - 3*y)^2*(18 - 32*x + 12*x^2 + 48*y - 36*x*y + 27*y^2))\n"
    "$VarInfo x GUESS=1 LOWER=-2 UPPER=2\n$VarInfo y GUESS=1 LOWER=-2 UPPER=2\n";

TEST_F(MinMaxTest, DirectRefinesAroundALargeBestValue) {
  // With a best value of 445 the margin that a rectangle must promise to
  // beat stays 0.04, not 20: the search closes in on the optimum.
  ASSERT_TRUE(Run(kCompressor, "W", {"P_a", "P_b", "P_c"}, kMethodDirect, 1e-4, 2000)) << alerts.last_text;
  EXPECT_NEAR(Value("W"), kCompressorMin, 444.7 * 1e-5);
  // Ended by its no-improvement rule, the search says so; when a neighbour
  // of its best point is better (here along the limit x = 0.8) the check
  // walks on from it to the optimum on the limit.
  ASSERT_TRUE(Run(kBoundedRosenbrock, "f", {"x", "y"}, kMethodDirect, 1e-4, 2000)) << alerts.last_text;
  EXPECT_EQ(alerts.last_text.rfind("The DIRECT search ended after ", 0), 0u) << alerts.last_text;
  EXPECT_NE(alerts.last_text.find("(a fifth of the limit)"), std::string::npos) << alerts.last_text;
  EXPECT_NEAR(Value("f"), 0.04, 1e-6);
  EXPECT_NEAR(Value("x"), 0.8, 1e-9);
  EXPECT_TRUE(LastMinMaxOutcome().valid);
  // With too few calls left for that walk, the run says it stopped short.
  alerts.answer = kModalNo;
  EXPECT_FALSE(Run(kRosenbrock, "f", {"x", "y"}, kMethodDirect, 1e-4, 400));
  alerts.answer = kModalYes;
  EXPECT_EQ(alerts.last_text.rfind("The DIRECT search ended after ", 0), 0u) << alerts.last_text;
  EXPECT_NE(alerts.last_text.find("An optimum with the specified tolerance was not found within 400 function calls"),
            std::string::npos)
      << alerts.last_text;
  EXPECT_FALSE(LastMinMaxOutcome().valid);
  EXPECT_TRUE(LastMinMaxOutcome().solved);
  // Where no neighbour is better the run stands, with the note.
  ASSERT_TRUE(Run(kRosenbrock, "f", {"x", "y"}, kMethodDirect, 1e-4, 2000)) << alerts.last_text;
  EXPECT_EQ(alerts.last_kind, kAlertInformation);
  EXPECT_EQ(alerts.last_text.rfind("The DIRECT search ended after ", 0), 0u) << alerts.last_text;
  EXPECT_EQ(LastMinMaxOutcome().note, alerts.last_text);
}

TEST_F(MinMaxTest, GlobalSearchesReachPublishedOptima) {
  struct Case {
    const char* name;
    const char* text;
    int method;
    int32_t calls;
    double fmin, within;
  };
  const Case cases[] = {
      {"DIRECT, Branin", kBranin, kMethodDirect, 400, kBraninMin, 1e-5},
      {"DIRECT, camel", kCamel, kMethodDirect, 400, kCamelMin, 1e-5},
      {"DIRECT, Goldstein-Price", kGoldsteinPrice, kMethodDirect, 2000, 3, 1e-4},
      {"DIRECT, Rosenbrock", kRosenbrock, kMethodDirect, 2000, 0, 2e-4},
      {"genetic, Branin", kBranin, kMethodGenetic, 5000, kBraninMin, 1e-3},
      {"genetic, camel", kCamel, kMethodGenetic, 5000, kCamelMin, 1e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeedRandom(0);
    ASSERT_TRUE(Run(c.text, "f", {"x", "y"}, c.method, 1e-4, c.calls)) << alerts.last_text;
    EXPECT_NEAR(Value("f"), c.fmin, c.within);
    EXPECT_TRUE(LastMinMaxOutcome().valid);
    if (c.method == kMethodGenetic) {
      // The first population, 128 generations of 32 children and the elite,
      // the search's closing evaluation, the check of the fittest point
      // (its neighbours, then the steps walked while they gain, within the
      // 400 calls of the stored limit) and the driver's solution.
      EXPECT_GE(Calls(), 32 + 128 * 33 + 1 + 1);
      EXPECT_LE(Calls(), 32 + 128 * 33 + 400);
      const std::string h = MinMaxHeading();
      EXPECT_NE(h.find("  Genetic method (32 individuals, 128 generations)"), std::string::npos) << h;
    } else {
      EXPECT_LE(Calls(), c.calls);
      EXPECT_NE(MinMaxHeading().find("  DIRECT method"), std::string::npos) << MinMaxHeading();
    }
  }
  // The search ends solved at its best point: the other variables agree.
  ASSERT_TRUE(Run(std::string(kCamel) + "g = f + x\n", "f", {"x", "y"}, kMethodDirect, 1e-4, 400));
  EXPECT_NEAR(Value("g"), Value("f") + Value("x"), 1e-12);
  // The genetic log adds the generation to every line; the first points
  // are the start point and the two corners of the bounds.
  logFile = (std::filesystem::temp_directory_path() / ("zor_minmax_genetic_" + std::to_string(::getpid()) + ".log")).string();
  SeedRandom(0);
  ASSERT_TRUE(Run(kCamel, "f", {"x", "y"}, kMethodGenetic, 1e-4, 5000));
  {
    std::ifstream in(logFile);
    std::vector<std::string> lines;
    for (std::string line; lines.size() < 4 && std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "f\tx\ty\tFunction Calls\tGeneration");
    auto fields = [](const std::string& l) {
      std::vector<std::string> v;
      std::stringstream ss(l);
      for (std::string f; std::getline(ss, f, '\t');) v.push_back(f);
      return v;
    };
    const std::vector<std::string> first = fields(lines[1]), third = fields(lines[3]);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_DOUBLE_EQ(std::stod(first[1]), 1);
    EXPECT_DOUBLE_EQ(std::stod(first[2]), 1);
    EXPECT_EQ(first[3], "1");
    EXPECT_EQ(first[4], "0");
    ASSERT_EQ(third.size(), 5u);
    EXPECT_DOUBLE_EQ(std::stod(third[1]), 3);  // every parameter at its upper bound
    EXPECT_DOUBLE_EQ(std::stod(third[2]), 2);
  }
  std::filesystem::remove(logFile);
  logFile.clear();
  // Maximising the negated objective finds the same point.
  SeedRandom(0);
  ASSERT_TRUE(Run(std::string(kBranin) + "g = -f\n", "g", {"x", "y"}, kMethodGenetic, 1e-4, 5000, true));
  EXPECT_NEAR(Value("g"), -kBraninMin, 1e-3);
}

TEST_F(MinMaxTest, ATighterToleranceTightensDirectsResultOrItSaysItCouldNot) {
  // The same budget at finer tolerances: a run that reports an optimum
  // lies within its tolerance of the published one; the others say why.
  struct Case {
    const char* name;
    const char* text;
    double fmin;
  };
  for (const Case& c : {Case{"Branin", kBranin, kBraninMin}, Case{"camel", kCamel, kCamelMin}})
    for (const double tol : {1e-4, 1e-6, 1e-8}) {
      SCOPED_TRACE(std::string(c.name) + ", tolerance " + std::to_string(tol));
      alerts.answer = kModalNo;
      const bool ok = Run(c.text, "f", {"x", "y"}, kMethodDirect, tol, 400);
      alerts.answer = kModalYes;
      if (ok) EXPECT_LE(Value("f") - c.fmin, 10 * tol * std::fabs(c.fmin)) << alerts.last_text;
      else EXPECT_NE(alerts.last_text.find("An optimum with the specified tolerance was not found within 400"),
                     std::string::npos)
          << alerts.last_text;
    }
}

TEST_F(MinMaxTest, DirectRefusesWhatItCannotSearch) {
  // The search divides the box of the limits: a box it cannot divide, or a
  // call limit too small for its first division, is refused before any
  // evaluation with a message that names the variable or the limit needed.
  // (Each case has its own fifth variable: limits stay from one compile to
  // the next.)
  const char* kNoLimits =
      "The lower and upper limits of %s must be set to search with the DIRECT algorithm, which divides the box "
      "they bound.";
  struct Case {
    const char* name;
    const char* limits;
    int32_t calls;
    const char* message;
  } cases[] = {
      {"e", "", 400, kNoLimits},
      {"g", "LOWER=0", 400, kNoLimits},
      {"h", "UPPER=1", 400, kNoLimits},
      {"k", "LOWER=1 UPPER=1", 400,
       "The DIRECT algorithm has no range to search for %s: its lower and upper bounds are equal.  Give it a "
       "wider range, or set its value in the equations and leave it out of the independent variables."},
      {"m", "LOWER=-1 UPPER=1", 11,
       "The DIRECT algorithm needs at least 12 function calls to divide its first box over 5 independent "
       "variables: the limit is 11.  Raise the maximum number of function calls."},
  };
  auto five = [](const std::string& name, const std::string& limits) {
    return "f = (a-0.5)^2 + b^2 + c^2 + d^2 + (" + name + "-0.25)^2\n" +
           "$VarInfo a LOWER=-1 UPPER=1\n$VarInfo b LOWER=-1 UPPER=1\n$VarInfo c LOWER=-1 UPPER=1\n" +
           "$VarInfo d LOWER=-1 UPPER=1\n" + (limits.empty() ? "" : "$VarInfo " + name + " " + limits + "\n");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Run(five(c.name, c.limits), "f", {"a", "b", "c", "d", c.name}, kMethodDirect, 1e-4, c.calls));
    char expected[400];
    std::snprintf(expected, sizeof expected, c.message, c.name);
    EXPECT_EQ(alerts.last_text, expected);
    EXPECT_EQ(Calls(), 0);
  }
  // The limit that message names lets the search divide its box and run on.
  Run(five("m", "LOWER=-1 UPPER=1"), "f", {"a", "b", "c", "d", "m"}, kMethodDirect, 1e-4, 12);
  EXPECT_GE(Calls(), 12);
  EXPECT_EQ(alerts.last_text.find("function calls to divide"), std::string::npos) << alerts.last_text;
  // A budget beyond the short count keeps the full value.
  ASSERT_TRUE(Run(kBranin, "f", {"x", "y"}, kMethodDirect, 1e-4, 70000));
  EXPECT_EQ(LoadMinMaxRec().CallLimit, 70000);
  EXPECT_EQ(LoadMinMaxRec().MaxCallsShort, 65534);
  EXPECT_NEAR(Value("f"), kBraninMin, 1e-5);
}

// Limits that cross (given by other variables, they can) leave no box: the
// variable and both limits are named, and nothing is evaluated.
TEST(MinMaxEngines, DirectRefusesCrossedLimits) {
  MinMaxRec rec;
  rec.MaxCallsShort = 400;
  int calls = 0;
  FunctionModel m([&](const std::vector<double>& x) { return ++calls, x[0] * x[0]; }, {0.5}, 2, -2);
  MinMaxRun run(rec, m);
  run.callLimit = 400;
  run.ResetBest();
  ClearError();
  DirectSearch(run);
  EXPECT_EQ(ErrorState, kMsgDirectLimitsCrossed);
  EXPECT_EQ(LoadMessage(ErrorState),
            "The lower limit of x1 (2) is above its upper limit (-2): the DIRECT algorithm has no box to search.");
  EXPECT_EQ(calls, 0);
  ClearError();
}

// Limits each within the numbers whose distance is not (about 1.8E+308) give
// a box whose side cannot be divided: refused, named, nothing evaluated.
TEST(MinMaxEngines, DirectRefusesABoxWiderThanTheNumbers) {
  MinMaxRec rec;
  rec.MaxCallsShort = 400;
  int calls = 0;
  FunctionModel m([&](const std::vector<double>& x) { return ++calls, (x[0] - 2) * (x[0] - 2); }, {1}, -9.9e307,
                  9.9e307);
  MinMaxRun run(rec, m);
  run.callLimit = 400;
  run.ResetBest();
  ClearError();
  DirectSearch(run);
  EXPECT_EQ(ErrorState, kMsgDirectRangeTooWide);
  EXPECT_EQ(LoadMessage(ErrorState),
            "The range of x1 from -9.900E+307 to 9.900E+307 is wider than the numbers reach (about 1.8E+308): the DIRECT "
            "algorithm cannot divide it.  Narrow its limits.");
  EXPECT_EQ(calls, 0);
  ClearError();
}

TEST(MinMaxEngines, DirectStopsOnCancelWithTheBestPointWrittenBack) {
  MinMaxRec rec;
  rec.MaxCallsShort = 60000;
  rec.Tolerance = 1e-12;
  int calls = 0;
  auto f = [&](const std::vector<double>& x) {
    if (++calls == 300) AbortFlag = true;  // Escape during the search
    return std::sin(5 * x[0]) + std::cos(3 * x[1]) + 0.1 * x[0] * x[1];
  };
  FunctionModel m(f, {0.5, 0.5}, -2, 2);
  MinMaxRun run(rec, m);
  run.callLimit = 60000;
  run.ResetBest();
  DirectSearch(run);
  EXPECT_EQ(ErrorState, kMsgCancelled);
  EXPECT_LT(calls, 400);
  EXPECT_EQ(m.Value(0), run.bestPoint[0]);
  EXPECT_EQ(m.Value(1), run.bestPoint[1]);
  EXPECT_EQ(m.Objective(), run.bestValue);
  ResetAbortPolling();
  ClearError();
}

// However DIRECT ends (its best box small enough for the tolerance, no
// improvement over a fifth of its calls, its iterations done, its calls
// spent), the point it reports as the optimum has passed the check of the
// global searches; otherwise it says that it stopped short. Along the ridge
// f = (x-1)^2 + 50|y - 2x - 5| + 50|z - y + 3| + 2 (least, 2, at x = 1,
// y = 7, z = 4) the boxes close in on points from which only a step of x
// with y and z following at once gains: the check walks on from there.
TEST(MinMaxEngines, DirectReportsOnlyAnOptimumThatPassesTheCheckHoweverItEnds) {
  enum class Way { BoxSize, NoImprovement, Iterations, CallLimit };
  struct Case {
    const char* name;
    Way way;
    double bound;  // every variable within -bound..bound
    double tol;
    int32_t calls;
    uint16_t iterations;
    bool optimum;  // reported as the optimum, or stopped short
  };
  const Case cases[] = {
      {"box size", Way::BoxSize, 20, 1e-4, 2000, 65534, true},
      {"box size, check cut by the calls", Way::BoxSize, 10, 1e-4, 600, 65534, false},
      {"no improvement", Way::NoImprovement, 10, 1e-6, 2000, 65534, true},
      {"iterations done", Way::Iterations, 20, 1e-4, 2000, 20, true},
      {"call limit", Way::CallLimit, 20, 1e-4, 600, 65534, false},
  };
  auto ridge = [](const std::vector<double>& v) {
    return (v[0] - 1) * (v[0] - 1) + 50 * std::fabs(v[1] - 2 * v[0] - 5) + 50 * std::fabs(v[2] - v[1] + 3) + 2;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearError();
    MinMaxRec rec;
    rec.MethodNo = kMethodDirect;
    rec.Tolerance = c.tol;
    rec.MaxCallsShort = c.iterations;
    FunctionModel m(ridge, {3, 3, 3}, -c.bound, c.bound);
    MinMaxRun run(rec, m);
    run.callLimit = c.calls;
    run.ResetBest();
    const int status = DirectSearch(run);
    const bool noImprovement = (run.note + run.unmet).rfind("The DIRECT search ended after ", 0) == 0;
    const Way way = ErrorState == kMsgOptimumNotWithinEvaluations ? Way::CallLimit
                    : status == 2                                 ? Way::Iterations
                    : noImprovement                               ? Way::NoImprovement
                                                                  : Way::BoxSize;
    EXPECT_EQ(way, c.way) << "status " << status << ", " << run.note << run.unmet;
    EXPECT_LE(rec.CallCount, c.calls);
    // The point shown is the best one, solved.
    EXPECT_EQ(m.Objective(), run.bestValue);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.Value(i), run.bestPoint[static_cast<size_t>(i)]);
    const bool optimum = ErrorState <= 0 && run.unmet.empty();
    EXPECT_EQ(optimum, c.optimum) << run.bestValue << " " << run.unmet;
    if (optimum) {
      EXPECT_LE(run.bestValue - 2, 2 * c.tol) << "reported as the optimum";
    } else if (way != Way::CallLimit) {
      EXPECT_NE(run.unmet.find("An optimum with the specified tolerance was not found within " +
                               std::to_string(c.calls) + " function calls"),
                std::string::npos)
          << run.unmet;
    }
  }
  ClearError();
}

TEST(MinMaxEngines, GeneticControlDefaultsLimitsAndLargeProblems) {
  auto sphere = [](const std::vector<double>& x) {
    double s = 0;
    for (double v : x) s += (v - 0.3) * (v - 0.3);
    return s;
  };
  std::array<double, 12> ctrl;
  ctrl.fill(-1);
  {
    // Every entry at its default: 100 individuals and 500 generations.
    MinMaxRec rec;
    FunctionModel m(sphere, {0.9, 0.9}, 0, 1);
    MinMaxRun run(rec, m);
    run.callLimit = 1 << 30;
    run.sign = -1;
    run.ResetBest();
    run.bestValue = -PenaltyCeiling();
    std::vector<double> u = {0.9, 0.9};
    double f = 0;
    SeedRandom(0);
    EXPECT_EQ(GeneticSearch(run, ctrl, u, f), 0);
    EXPECT_EQ(rec.CallCount, 100 + 500 * 101 + 1);
    EXPECT_EQ(rec.GenerationsDone, 500);
    EXPECT_NEAR(u[0], 0.3, 1e-3);
    EXPECT_NEAR(-f, 0, 1e-6);
  }
  struct TooLarge {
    int n;
    double individuals, digits;
  };
  for (const TooLarge& c : {TooLarge{81, 16, -1}, TooLarge{2, 257, -1}, TooLarge{2, 16, 7}, TooLarge{2, 1, -1}}) {
    MinMaxRec rec;
    FunctionModel m(sphere, std::vector<double>(static_cast<size_t>(c.n), 0.5), 0, 1);
    MinMaxRun run(rec, m);
    run.callLimit = 1 << 30;
    run.ResetBest();
    std::array<double, 12> k = ctrl;
    k[0] = c.individuals;
    k[2] = c.digits;
    std::vector<double> u(static_cast<size_t>(c.n), 0.5);
    double f = 0;
    EXPECT_EQ(GeneticSearch(run, k, u, f), -1);
    EXPECT_EQ(StoredMessageText, " Number of parameters, population, or genes too large");
    EXPECT_EQ(m.solves, 0);
    ClearError();
  }
  {
    // 80 parameters of 6 digits: chromosomes of 480 digits; an odd population.
    MinMaxRec rec;
    FunctionModel m(sphere, std::vector<double>(80, 0.5), 0, 1);
    MinMaxRun run(rec, m);
    run.callLimit = 1 << 30;
    run.sign = -1;
    run.ResetBest();
    run.bestValue = -PenaltyCeiling();
    std::array<double, 12> k = ctrl;
    k[0] = 33;
    k[1] = 20;
    k[4] = 5;  // creep mutation too
    std::vector<double> u(80, 0.5);
    double f = 0;
    SeedRandom(0);
    EXPECT_EQ(GeneticSearch(run, k, u, f), 0);
    EXPECT_EQ(rec.CallCount, 33 + 20 * 34 + 1);
    EXPECT_GE(f, -sphere(std::vector<double>(80, 0.5)));
    for (double v : u) {
      EXPECT_GE(v, 0);
      EXPECT_LE(v, 1);
    }
  }
}

TEST_F(MinMaxTest, RecordedMacroLinesReadBackIntoTheSameRequest) {
  struct Case {
    const char* line;
    bool maximize, table;
    int method;
    std::vector<std::string> names;
    int first, last;
  };
  const Case cases[] = {
      {"MINIMIZE  /Method=VariableMetric f x y", false, false, kMethodVariableMetric, {"f", "x", "y"}, 1, 0},
      {"MAXIMIZE  /Method=Golden f x", true, false, kMethodConjugate, {"f", "x"}, 1, 0},
      {"MINIMIZETABLE  /Method=NelderMead /Table='Table 1'  /Rows=1..5  f x y", false, true, kMethodNelderMead,
       {"f", "x", "y"}, 1, 5},
      // DIRECT is recorded as a lone option; "/Method=Direct" is method 1.
      {"MINIMIZE  /DIRECT f x y", false, false, kMethodDirect, {"f", "x", "y"}, 1, 0},
      {"MINIMIZE  /Method=Direct f x y", false, false, kMethodConjugate, {"f", "x", "y"}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MinimizeRequest q;
    ASSERT_TRUE(MinimizeRequestFromMacroLine(c.line, q));
    EXPECT_EQ(q.maximize, c.maximize);
    EXPECT_EQ(q.table, c.table);
    EXPECT_EQ(q.method, c.method);
    std::vector<std::string> names = {q.objective};
    names.insert(names.end(), q.freeVariables.begin(), q.freeVariables.end());
    EXPECT_EQ(names, c.names);
    if (c.table) {
      EXPECT_EQ(q.tableName, "Table 1");
      EXPECT_EQ(q.firstRun, c.first);
      EXPECT_EQ(q.lastRun, c.last);
    }
  }
  MinimizeRequest q;
  EXPECT_FALSE(MinimizeRequestFromMacroLine("SOLVETABLE 'Table 1'", q));
  // The replay stores what the dialog stored.
  ASSERT_TRUE(MinimizeRequestFromMacroLine("MINIMIZE  /Method=VariableMetric f x y", q));
  editor.SetText(kCamel);
  ASSERT_TRUE(PrepareMinMax(q));
  const MinMaxRec r = LoadMinMaxRec();
  EXPECT_EQ(r.MethodNo, kMethodVariableMetric);
  EXPECT_EQ(r.NFree, 2);
  EXPECT_EQ(MainBlock().Var(r.FreeVars[0]).Name, "x");
  EXPECT_EQ(MainBlock().Var(r.ObjectiveVarNo).Name, "f");
}

// ---- The settings block ----

TEST_F(MinMaxTest, SettingsBlockDefaultsAndRoundTripsThroughADocument) {
  MinMaxRec r = LoadMinMaxRec();
  EXPECT_EQ(r.MaxCallsShort, 400);
  EXPECT_DOUBLE_EQ(r.Tolerance, 1e-4);
  EXPECT_EQ(r.MethodNo, 2);
  EXPECT_EQ(r.Individuals, 32);
  EXPECT_EQ(r.Generations, 128);

  editor.SetText("f = (x - 2)^2 + 1\n");
  r.Maximize = true;
  r.ObjectiveVarNo = 1;
  r.NFree = 12;
  for (int i = 0; i < 12; ++i) r.FreeVars[static_cast<size_t>(i)] = static_cast<int16_t>(i + 2);
  r.Tolerance = 3.5e-7;
  r.MethodNo = 4;
  r.StopIfError = true;
  r.Individuals = 64;
  r.Generations = 512;
  r.CallLimit = 70000;
  r.MaxCallsShort = 65534;
  StoreMinMaxRec(r);
  MinMaxBlock& live = OpenDocument().OptionsBlock;
  live[300] = 0xA5;  // bytes the record does not name travel as they lie
  const MinMaxBlock before = live;
  EXPECT_EQ(DecodeMinMaxRec(before).CallLimit, 70000);
  MinMaxBlock copy = before;
  EncodeMinMaxRec(DecodeMinMaxRec(copy), copy);
  EXPECT_EQ(copy, before);

  const auto dir = std::filesystem::temp_directory_path();
  const std::string path = (dir / ("zor_minmax_doc_" + std::to_string(::getpid()) + ".zor")).string();
  ASSERT_TRUE(SaveDocument(path));
  ResetEngineState();
  ASSERT_TRUE(ReadDocumentFile(false, path));
  EXPECT_EQ(OpenDocument().OptionsBlock, before);

  // The short form of earlier versions keeps the first ten free variables
  // and the genetic sizes packed in one number.
  const std::string old = (dir / ("zor_minmax_old_" + std::to_string(::getpid()) + ".zor")).string();
  ASSERT_TRUE(SaveDocument(old, true));
  ResetEngineState();
  ASSERT_TRUE(ReadDocumentFile(false, old));
  const MinMaxRec o = LoadMinMaxRec();
  EXPECT_TRUE(o.Maximize);
  EXPECT_EQ(o.MethodNo, 4);
  EXPECT_DOUBLE_EQ(o.Tolerance, 3.5e-7);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(o.FreeVars[static_cast<size_t>(i)], i + 2);
  EXPECT_EQ(o.Individuals, 64);
  EXPECT_EQ(o.Generations, 512);
  std::filesystem::remove(path);
  std::filesystem::remove(old);
}

}  // namespace
}  // namespace zor
