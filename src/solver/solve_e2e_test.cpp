// Solving equation text end to end: compile driver, single-unknown pass,
// guess checks, blocking and the Newton solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <complex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/abort.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/model_events.h"
#include "core/options.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/dispatch.h"
#include "equations/driver.h"
#include "solver/solve_driver.h"
#include "equations/solver_service.h"
#include "solver/install.h"
#include "solver/newton.h"
#include "solver/single_unknown.h"
#include "solver/text_test_fixture.h"
#include "solver/solver_state.h"

namespace zor {
namespace {

using SolveText = testing_support::EquationTextTest;

TEST_F(SolveText, LinearPairInOneBlock) {
  EXPECT_EQ(Solve("x+y=3\nx-y=1"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("x"), 2.0, 1e-9);
  EXPECT_NEAR(Value("y"), 1.0, 1e-9);
  EXPECT_EQ(MainBlock().Blocks, 1);
  EXPECT_TRUE(SolutionAvailable());
}

TEST_F(SolveText, EachCompileOrSolveAnnouncesOneChangeOfTheFinishedSolution) {
  struct Heard {
    uint64_t revision;
    bool available;
    double x;
  };
  std::vector<Heard> heard;
  ModelEvents::Subscription sub(SolutionEvents(), [&](uint64_t r) {
    const int k = VariableIndexByName(MainBlock(), "x");
    heard.push_back({r, SolutionAvailable(), k > 0 ? MainBlock().Var(k).Value : 0.0});
  });
  ASSERT_EQ(Solve("x+y=3\nx-y=1"), 0) << alerts.last_text;
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].revision, SolutionEvents().Revision());
  EXPECT_TRUE(heard[0].available);
  EXPECT_NEAR(heard[0].x, 2.0, 1e-9);
  // A failed solve and a compile alone are announced too, once each.
  EXPECT_NE(Solve("x+y=3\nx+y=4"), 0);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_FALSE(heard[1].available);
  EXPECT_EQ(Compile("x = 5"), 0);
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_GT(heard[2].revision, heard[1].revision);
}

// The compile and solve answers its report, which is also the solution state
// until something makes the solution stale.
TEST_F(SolveText, CompileAndSolveAnswersItsReport) {
  struct Case {
    const char* text;
    bool ran, available, converged;
    int error;  // -1: any error
  };
  const Case cases[] = {
      {"x+y=3\nx-y=1", true, true, true, 0},
      // An evaluation error stops the solution in its block.
      {"x = ln(y)\ny = -1 - x^2", true, false, false, -1},
      // One equation too few: the count is the error.
      {"x+y=3", true, false, false, 251},
      // A compile error: nothing is solved.
      {"x = = 2", false, false, false, 0},
      // Equations without a variable cannot be solved; no text at all is
      // the empty solution.
      {"3 = 4", false, false, false, 0},
      {"", false, true, false, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    Solve(c.text);
    EXPECT_EQ(report.ran, c.ran) << c.text;
    EXPECT_EQ(report.available, c.available) << c.text;
    EXPECT_EQ(report.converged, c.converged) << c.text;
    if (c.error >= 0) {
      EXPECT_EQ(report.error, c.error) << c.text;
    } else {
      EXPECT_GT(report.error, 0) << c.text;
    }
    EXPECT_EQ(SolutionAvailable(), c.available) << c.text;
    if (c.ran) {
      EXPECT_EQ(LastSolveReport().error, report.error) << c.text;
      EXPECT_EQ(LastSolveReport().iterations, report.iterations) << c.text;
    }
  }
  // A failed solve names the block that stopped it; an edit forgets the
  // solution but not how the last solve went.
  SetUp();
  Solve("z = 2\nx + y = 3\nx*y = ln(y-5)\n");
  EXPECT_GT(report.failedBlock, 0);
  ASSERT_EQ(Solve("a = 1"), 0);
  EXPECT_EQ(report.failedBlock, 0);
  ForgetSolution();
  EXPECT_FALSE(SolutionAvailable());
  EXPECT_TRUE(LastSolveReport().converged);
}

TEST_F(SolveText, NonlinearChainIsOrderedIntoBlocks) {
  // Typed last block first; a and b are coupled, then z and u, then w.
  EXPECT_EQ(Solve("w + z^2 = 10\n"
                  "z*u = 2*a\n"
                  "z - u = b - 1\n"
                  "a^2 + b = 11\n"
                  "a + b^2 = 7\n"
                  "a = 2.9 - 0*w"),
            251);  // one equation too many
  EXPECT_EQ(Solve("w + z^2 = 10\n"
                  "z*u = 2*a\n"
                  "z - u = b - 1\n"
                  "a^2 + b = 11\n"
                  "a + b^2 = 7"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("a"), 3.0, 1e-5);
  EXPECT_NEAR(Value("b"), 2.0, 1e-5);
  EXPECT_NEAR(Value("w"), 10 - Value("z") * Value("z"), 1e-5);
  const auto& eqs = MainBlock().Equations;
  ASSERT_EQ(eqs.size(), 5u);
  EXPECT_EQ(eqs[3]->Block, eqs[4]->Block);
  EXPECT_EQ(eqs[1]->Block, eqs[2]->Block);
  EXPECT_LT(eqs[3]->Block, eqs[1]->Block);
  EXPECT_LT(eqs[1]->Block, eqs[0]->Block);
}

TEST_F(SolveText, SingleUnknownsAndTheirErrors) {
  EXPECT_EQ(Solve("x^2=4"), 0) << alerts.last_text;
  EXPECT_NEAR(std::fabs(Value("x")), 2.0, 1e-6);
  // An equation without variables among others: found by the single-unknown pass.
  EXPECT_EQ(Solve("x=1\n3=4"), 21) << alerts.last_text;
  EXPECT_NE(alerts.last_text.find("does not contain a variable"), std::string::npos);
  // A second direct assignment is refused while compiling (message 310).
  Solve("x=5\nx=6");
  EXPECT_NE(alerts.last_text.find("previously set"), std::string::npos) << alerts.last_text;
  // The same through an equation the compiler cannot assign directly: 22.
  EXPECT_EQ(Solve("x=5\n2*x=12"), 22) << alerts.last_text;
  EXPECT_NE(alerts.last_text.find("2*x=12"), std::string::npos) << alerts.last_text;
  EXPECT_EQ(Solve("y=(-8)^(1/3)"), 5);
}

// An unknown that only opens its side ("x^2 = 1") is no equation solved by
// the other side's value: the value 1 is a root, but the guess asks for -1,
// in Main, through a function, in a subprogram and in complex mode; and the
// other side's value (0 for ln) is never evaluated as a trial.
TEST_F(SolveText, AnUnknownThatOnlyOpensItsSideIsSolvedFromItsGuess) {
  const struct {
    const char* text;
    const char* var;
    double root;
  } cases[] = {
      {"$VarInfo x guess=-3\nx^2 = 1", "x", -1},
      {"$VarInfo x guess=-3\nx^2 = 1\ny = x + 1", "y", 0},
      {"FUNCTION f(a)\n  f := a^2\nEND\n$VarInfo x guess=-3\nf(x) = 1", "x", -1},
      {"SUBPROGRAM sq(a : x)\n  $VarInfo x guess=-3\n  x^2 = a\nEND\nCALL sq(1 : y)", "y", -1},
      {"$Complex On i\n$VarInfo z guess=-3\nz^2 = 1", "z_r", -1},
      {"$VarInfo x guess=2\nln(x) = 0", "x", 1},
      {"$VarInfo x guess=-3\nx = 1", "x", 1},
  };
  for (const auto& c : cases) {
    SetUp();
    ASSERT_EQ(Solve(c.text), 0) << c.text << "\n" << alerts.last_text;
    EXPECT_NEAR(Value(c.var), c.root, 1e-9) << c.text;
  }
}

// A difference probe at which an equation cannot be evaluated is no error of
// the user's: from x = 1.5 the probe just above it takes a square root of a
// negative number (written out, in a function that raises its own error, in
// a module), and the difference is taken below; a residual flat in x whose
// widened probes leave the domain has the slope 0. The roots lie inside the
// domain, below x = 1.5. Held at a lower limit of 1.5 the probe has no
// side to go to, and the error stands.
TEST_F(SolveText, ADifferenceProbeOutsideTheDomainIsTakenWhereItEvaluates) {
  const char* const rest = "z^2 = x*y - 0.2\nx + y + z = 2.5";
  const struct {
    const char* text;
    bool solves;
  } cases[] = {
      {"$VarInfo x GUESS=1.5\ny = sqrt(1.5 - x) + z^3\n", true},
      {"FUNCTION g(x)\n  IF x > 1.5 THEN CALL ERROR('too big XXXE1', x)\n  g := sqrt(1.5 - x)\nEND\n"
       "$VarInfo x GUESS=1.5\ny = g(x) + z^3\n",
       true},
      {"MODULE m(x : r)\n  r = sqrt(1.5 - x)\nEND\n$VarInfo x GUESS=1.5\nCALL m(x : r)\ny = r + z^3\n", true},
      {"$VarInfo x GUESS=1.5\ny = z + 0*sqrt(1.50005 - x)\n", true},
      {"$VarInfo x GUESS=1.5 LOWER=1.5\ny = sqrt(1.5 - x) + z^3\n", false},
  };
  for (const auto& c : cases) {
    SetUp();
    const std::string text = std::string(c.text) + rest;
    if (c.solves) {
      ASSERT_EQ(Solve(text.c_str()), 0) << text << "\n" << alerts.last_text;
      EXPECT_NEAR(Value("x") + Value("y") + Value("z"), 2.5, 1e-9) << text;
      EXPECT_LT(Value("x"), 1.5) << text;
    } else {
      EXPECT_NE(Solve(text.c_str()), 0) << text;
      EXPECT_NE(alerts.last_text.find("square root of a negative"), std::string::npos) << alerts.last_text;
    }
  }
  // One unknown whose guess is the only point that evaluates: the trial
  // beside it (1.5015) is named as the value that left the range.
  SetUp();
  EXPECT_NE(Solve("$VarInfo x GUESS=1.5 LOWER=1.5\nsqrt(1.5 - x) + 0.001*x^2 = 0.5"), 0);
  EXPECT_NE(alerts.last_text.find("left the range"), std::string::npos) << alerts.last_text;
  EXPECT_NE(alerts.last_text.find("is -0.0015 "), std::string::npos) << alerts.last_text;
}

// An equation that sets a variable already known names the variable, and
// says that names ignore letter case when the equation spells it otherwise.
TEST_F(SolveText, ClashMessagesNameTheVariableAndItsOtherSpelling) {
  struct Case {
    const char *text;
    const char *says; // the end of the message
  };
  const Case cases[] = {
      {"x=5\n2*x=12", "The equation is: 2*x=12  The variable is x."},
      {"T_hot=3\nt_Hot*2=4", "The variable is T_hot.  Names ignore letter "
                             "case: t_Hot and T_hot are one variable."},
      // Only a whole name counts: X1 is not x.
      {"x1=1\nx=2\nX1+x=4", "The variable is x1.  Names ignore letter case: X1 "
                            "and x1 are one variable."},
      {"x=5\nx=6", "The value of variable x has been previously set."},
      {"x=5\nX=6", "The value of variable x has been previously set.  Names "
                   "ignore letter case: X and x "
                   "are one variable."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NE(Solve(c.text), 0);
    const std::string &m = alerts.last_text;
    const std::string says = c.says;
    ASSERT_GE(m.size(), says.size()) << m;
    EXPECT_EQ(m.substr(m.size() - says.size()), says) << m;
  }
}

// A residual tolerance below what double precision reaches for an equation
// is said to be so, naming the equation; an equation left unmet because a
// variable sits at its limit is still constrained.
TEST_F(SolveText, ToleranceBelowTheArithmeticIsNotAConstraint) {
  struct Case {
    const char* name;
    std::string text;
    int error;
    const char* says;
  };
  std::string fin = "$StopCriteria Iter=100 Res=1E-10 Var=1E-12 Time=60\nN = 1000\nL = 0.1\ndx = L/(N-1)\n"
                    "k_0 = 200\nbeta = 0.002\nh = 25\nP_f = 0.02\nA_c = 1E-5\nT_inf = 20\nT[1] = 100\n"
                    "DUPLICATE i = 2, N-1\n"
                    "  (k_0*(1 + beta*(T[i+1] + T[i])/2)*(T[i+1] - T[i]) - k_0*(1 + beta*(T[i] + T[i-1])/2)*"
                    "(T[i] - T[i-1]))/dx^2 = h*P_f/A_c*(T[i] - T_inf)\nEND\nT[N] = T[N-1]\n";
  const Case cases[] = {
      // 1E8 + x rounds to steps of 1.5E-8: 0.03 is met to about 5E-7 of itself.
      {"a sum of a large and a small term", "$StopCriteria Res=1E-12\na = 1e8\n(a + x) - a = 0.03",
       kMsgResidualBelowRounding, "(a+x)-a=0.03 cannot be brought below about"},
      // Flux terms of about 20 whose difference is about 0.03: about 2.5E-10.
      {"a fin of 1000 nodes", fin, kMsgResidualBelowRounding, "is below what the arithmetic can reach"},
      {"a variable held at its limit",
       "$StopCriteria Res=1E-12 Var=1E-2\nexp(x) + y = 1E5\ny = x^3 + x\n$VarInfo x LOWER=0 UPPER=5",
       kMsgConstrained, "constrained"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Solve(c.text), c.error) << c.name << ": " << alerts.last_text;
    EXPECT_NE(report.message.find(c.says), std::string::npos) << c.name << ": " << report.message;
  }
}

// Measuring how closely rounding lets an equation be met leaves the values,
// the error state and the equation whose warning is pending as they were.
TEST_F(SolveText, RoundingFloorLeavesTheSolutionStateAsItWas) {
  EXPECT_EQ(Solve("$StopCriteria Res=1E-12\na = 1e8\n(a + x) - a = 0.03"), kMsgResidualBelowRounding);
  auto& eqs = MainBlock().Equations;
  ASSERT_GE(eqs.size(), 2u);
  EquationRec* pending = eqs.front().get();
  EquationRec& probed = *eqs.back();
  const double x = Value("x");
  PendingWarningEquation = pending;
  ErrorState = -1;
  EXPECT_GT(RoundingFloorOfRelativeResidual(probed, MainBlock()), 0.0);
  EXPECT_EQ(PendingWarningEquation, pending);
  EXPECT_EQ(ErrorState, -1);
  EXPECT_EQ(Value("x"), x);
  ClearError();
  PendingWarningEquation = nullptr;
}

// A counter-flow heat exchanger sized by the log-mean temperature difference:
// Q = 2*4.18*60 = 501.6 kW, T_c_out = 60 C, LMTD = 20/ln(90/70), A = Q/(U LMTD).
TEST_F(SolveText, HeatExchangerByLogMeanTemperatureDifference) {
  EXPECT_EQ(Solve("T_h_in = 150\nT_h_out = 90\nT_c_in = 20\n"
                  "m_h = 2\nm_c = 3\ncp = 4.18\nU = 0.5\n"
                  "Q = m_h*cp*(T_h_in - T_h_out)\n"
                  "Q = m_c*cp*(T_c_out - T_c_in)\n"
                  "LMTD = ((T_h_in - T_c_out) - (T_h_out - T_c_in))/ln((T_h_in - T_c_out)/(T_h_out - T_c_in))\n"
                  "Q = U*A*LMTD"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("Q"), 501.6, 1e-9);
  EXPECT_NEAR(Value("T_c_out"), 60.0, 1e-6);
  const double lmtd = 20.0 / std::log(90.0 / 70.0);
  EXPECT_NEAR(Value("LMTD"), lmtd, 1e-5);
  EXPECT_NEAR(Value("A"), 501.6 / (0.5 * lmtd), 1e-4);
}

// Colebrook's friction factor at Re = 1E5 and relative roughness 1E-4, an
// implicit equation in one unknown written in s = 1/sqrt(f) (f = 0.0185).
TEST_F(SolveText, ColebrookFrictionFactor) {
  EXPECT_EQ(Solve("Re = 1E5\nrr = 1E-4\n"
                  "s = -2*log10(rr/3.7 + 2.51*s/Re)\n"
                  "f = 1/s^2"),
            0)
      << alerts.last_text;
  const double sv = Value("s");
  EXPECT_NEAR(sv, -2 * std::log10(1e-4 / 3.7 + 2.51 * sv / 1e5), 1e-5);
  EXPECT_NEAR(Value("f"), 0.0185, 2e-4);
  EXPECT_NEAR(Value("f"), 1 / (sv * sv), 1e-12);
}

// DUPLICATE makes the equations its statements make written out: the
// outer level's index stands in the inner level's statements. An inner
// level's loop variable that is also a variable outside it would be that
// variable only outside the inner level: a reader cannot tell which is
// meant, and it is refused naming both.
TEST_F(SolveText, DuplicateCopiesAreTheStatementsWrittenOut) {
  const struct {
    const char* text;
    std::vector<std::pair<const char*, double>> values;
  } cases[] = {
      {"kk = 10\nDUPLICATE i=1,2\n  B[i] = kk\n  DUPLICATE jj=1,2\n    A[i,jj] = i*jj\n  END\n  C[i] = kk + i\nEND",
       {{"B[1]", 10}, {"B[2]", 10}, {"C[1]", 11}, {"C[2]", 12}, {"A[2,2]", 4}}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Solve(c.text), 0) << c.text << ": " << alerts.last_text;
    for (const auto& [name, value] : c.values) EXPECT_NEAR(Value(name), value, 1e-12) << c.text << ": " << name;
  }
  EXPECT_NE(Solve("jj = 10\nDUPLICATE i=1,2\n  B[i] = jj\n  DUPLICATE jj=1,2\n    A[i,jj] = i*jj\n  END\n"
                  "  C[i] = jj + i\nEND"),
            0);
  EXPECT_EQ(alerts.last_text.rfind("Variable jj is currently being used as an index", 0), 0u) << alerts.last_text;
}

// In complex mode every copy DUPLICATE makes is two equations, a real and an
// imaginary part, as the statement written out for each value is: the same
// equations, the same unknowns, the same solution.
TEST_F(SolveText, DuplicateInComplexModeIsTheTextWrittenOut) {
  const struct {
    const char* duplicated;
    const char* writtenOut;
  } cases[] = {
      {"$Complex On i\nDUPLICATE k=1,2\n  Z[k] = k + 2*i\nEND", "$Complex On i\nZ[1] = 1 + 2*i\nZ[2] = 2 + 2*i"},
      {"$Complex On j\nDUPLICATE k=1,2\n  W[k]*(1 + j) = 2*k*j\nEND",
       "$Complex On j\nW[1]*(1 + j) = 2*1*j\nW[2]*(1 + j) = 2*2*j"},
      // Nested, the inner bound from the outer loop variable.
      {"$Complex On i\nDUPLICATE a=1,2\n  DUPLICATE b=a,2\n    M[a,b] = a*b + (a - b)*i\n  END\nEND",
       "$Complex On i\nM[1,1] = 1*1 + (1 - 1)*i\nM[1,2] = 1*2 + (1 - 2)*i\nM[2,2] = 2*2 + (2 - 2)*i"},
      // Array elements linked from copy to copy, and a statement after the loop.
      {"$Complex On i\nX[1] = 1 + i\nDUPLICATE k=2,3\n  X[k] = X[k-1]*(1 + i)\nEND\ns = X[3] - X[1]",
       "$Complex On i\nX[1] = 1 + i\nX[2] = X[2-1]*(1 + i)\nX[3] = X[3-1]*(1 + i)\ns = X[3] - X[1]"},
      // Functions of a complex argument, with unknowns on both sides.
      {"$Complex On i\nDUPLICATE k=1,2\n  exp(k*i) + sqrt(-k) = E[k]\n  F[k]*cis(k) = E[k]*conj(E[k])\nEND",
       "$Complex On i\nexp(1*i) + sqrt(-1) = E[1]\nF[1]*cis(1) = E[1]*conj(E[1])\n"
       "exp(2*i) + sqrt(-2) = E[2]\nF[2]*cis(2) = E[2]*conj(E[2])"},
  };
  auto solved = [this](const char* text) {
    ResetCompileState();
    ResetBlocks();
    std::ostringstream o;
    o << "error " << Solve(text) << " " << alerts.last_text << "\n";
    o << MainBlock().Equations.size() << " equations\n";
    std::vector<std::string> vars;
    for (int k = 1; k <= MainBlock().NVars(); ++k) {
      char value[40];
      std::snprintf(value, sizeof value, "%.12g", MainBlock().Var(k).Value);
      vars.push_back(MainBlock().Var(k).Name + " = " + value);
    }
    std::sort(vars.begin(), vars.end());
    for (const std::string& v : vars) o << v << "\n";
    return o.str();
  };
  for (const auto& c : cases) {
    const std::string writtenOut = solved(c.writtenOut);
    EXPECT_EQ(writtenOut.rfind("error 0 \n", 0), 0u) << writtenOut;
    EXPECT_EQ(solved(c.duplicated), writtenOut) << c.duplicated;
  }
}

TEST_F(SolveText, DuplicatedEquationsAreSingular) {
  EXPECT_EQ(Solve("x+y=3\nx+y=3"), 19) << alerts.last_text;
  EXPECT_NE(alerts.last_text.find("Block 1"), std::string::npos) << alerts.last_text;
}

// Two equations that say the same thing leave a block without a solution of
// its own, however they are written: the rounding of the numerical Jacobian
// differs from form to form, and every form is refused with the same
// message, never "solved" to an arbitrary point.
TEST_F(SolveText, EveryFormOfARedundantPairIsRefused) {
  const char* forms[] = {
      "x + y = 0.06\ny = 0.06 - x",
      "x + y = 0.06\n2*x + 2*y = 0.12",
      "x + y = 0.06\nx + y = 0.06",
      "$VarInfo x GUESS=0.5\nx + y = 0.06\ny = 0.06 - x",
      "$VarInfo x GUESS=0.2973 LOWER=-10 UPPER=10\nx + y = 0.06\n0.06 - y = x",
      "m_1 + m_2 = m_3\nm_3 - m_1 = m_2\nm_2 = 0.5",
      "h_1 = 100\nh_2 = 200\nh_3 = 150\nm_1 + m_2 = m_3\nm_3 - m_2 = m_1\nm_1*h_1 + m_2*h_2 = m_3*h_3",
      "1000*x + 3*y = 5\ny = (5 - 1000*x)/3",
      // A third row the sum of the other two, from a guess far out.
      "x + y + z = 1000.5\nx - z = 1\n2*x + y = 1000.5 + 1\n$VarInfo x GUESS=1000000.0\n$VarInfo y GUESS=1e-06\n"
      "$VarInfo z GUESS=1.7",
  };
  for (const char* text : forms) {
    EXPECT_EQ(Solve(text), 19) << text << "\n" << alerts.last_text;
    EXPECT_NE(alerts.last_text.find("inconsistency has been encountered in Block"), std::string::npos)
        << text << "\n" << alerts.last_text;
  }
}

// Regular systems near those forms still solve: nearly parallel lines, rows
// and columns twenty decades apart, and a pair whose Jacobian is singular at
// the default guesses only.
TEST_F(SolveText, IllConditionedButRegularSystemsSolve) {
  struct Regular {
    const char* text;
    const char* name;
    double want;
  };
  const Regular regular[] = {
      {"x + y = 2\nx + 1.000001*y = 2.000001", "y", 1.0},
      {"1e-8*x + y = 1\nx - 1e8*y = 3e7", "x", 6.5e7},
      {"a*1e12 + b = 3e12\na - b*1e-12 = 0.5", "a", 1.75},
      {"x^2 + y^2 = 2\nx*y = 0.9\n$VarInfo x LOWER=1", "x", std::sqrt(1 + std::sqrt(1 - 0.81))},
  };
  for (const Regular& r : regular) {
    EXPECT_EQ(Solve(r.text), 0) << r.text << "\n" << alerts.last_text;
    EXPECT_NEAR(Value(r.name), r.want, 1e-4 * std::fabs(r.want)) << r.text;
  }
}

// The unknown an equation solved on its own was solved for belongs to the
// compile that solved it: the next compile takes the same equation records
// again (or others at their addresses) with its variables numbered anew,
// and must find nothing of the earlier compile's answer before it solves.
TEST_F(SolveText, TheUnknownAnEquationWasSolvedForLastsOneCompile) {
  // x^2 + y = 7 comes first: compiling cannot solve it, the pass does.
  ASSERT_EQ(Solve("x^2 + y = 7\ny = 3"), 0) << alerts.last_text;
  std::vector<const EquationRec*> solvedBefore;
  for (const auto& e : MainBlock().Equations)
    if (e && UnknownSolvedFor(*e) > 0) solvedBefore.push_back(e.get());
  ASSERT_FALSE(solvedBefore.empty());
  ASSERT_EQ(Compile("w = 1\nz = y + w\nx^2 + y = 7\ny + z = 9"), 0) << alerts.last_text;
  int shared = 0;
  for (const auto& e : MainBlock().Equations) {
    if (!e || std::find(solvedBefore.begin(), solvedBefore.end(), e.get()) == solvedBefore.end()) continue;
    ++shared;
    EXPECT_EQ(UnknownSolvedFor(*e), 0) << e->PEqn;
  }
  EXPECT_GT(shared, 0);
  // Solved again, the answers are this compile's own.
  ASSERT_EQ(Solve("w = 1\nz = y + w\nx^2 + y = 7\ny + z = 9"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("x"), std::sqrt(3.0), 1e-9);
}

// The verdict on a block whose Jacobian is singular or nearly so at the
// point the iteration reaches: a regular system is solved to its solution
// (never stopped where its residuals are met far from it), two equations
// that say the same thing nonlinearly are refused as the linear forms are,
// and a complex solution met to rounding is no cause for a warning.
TEST_F(SolveText, TheVerdictAtANearlySingularPoint) {
  struct Case {
    const char* text;
    int error;                   // 0: solved
    const char* name = nullptr;  // solved: a variable and its value
    double want = 0.0;
  };
  const Case cases[] = {
      // Nearly parallel lines, x = 0 and y = 0.06: the residuals are met
      // after the first step while x is still far from 0.
      {"x + y = 0.06\ny = 0.06 - x*(1+1e-6)", 0, "y", 0.06},
      {"x + y = 0.06\ny = 0.06 - x*(1+1e-7)", 0, "y", 0.06},
      {"x + y = 0.06\ny = 0.06 - x*(1+1e-8)", 0, "y", 0.06},
      {"x + y = 0.06\ny = 0.06 - x*(1+1e-9)", 0, "y", 0.06},
      // The same pair said twice, nonlinearly: a curve of solutions.
      {"exp(x) + y = 5\nln(5 - y) = x", 19},
      {"(x + y)^2 = 0.0036\nx + y = 0.06", 19},
      {"x*y = 2\nln(x) + ln(y) = ln(2)", 19},
      // A series R with L, C across: both currents, in complex mode.
      {"$Complex On i\nomega = 2*pi*60\nR = 10\nL = 0.05\nC = 200e-6\nV = 120\n"
       "Z_res = R\nZ_ind = i*omega*L\nZ_cap = 1/(i*omega*C)\n"
       "V = I_1*Z_res + (I_1 - I_2)*Z_ind\n0 = (I_2 - I_1)*Z_ind + I_2*Z_cap",
       0, "I_2_r", 0.0},
  };
  for (const Case& c : cases) {
    warnings.items.clear();
    const int got = Solve(c.text);
    EXPECT_EQ(got, c.error) << c.text << "\n" << alerts.last_text;
    if (c.error == 19) {
      EXPECT_NE(alerts.last_text.find("inconsistency has been encountered in Block"), std::string::npos)
          << c.text << "\n" << alerts.last_text;
    }
    if (c.error != 0 || got != 0) continue;
    EXPECT_TRUE(warnings.items.empty()) << c.text << "\n" << warnings.items.front();
    if (std::string(c.name) == "I_2_r") {
      // I_2 = V Z_ind / (Z_res Z_ind + Z_res Z_cap + Z_ind Z_cap).
      const std::complex<double> zr(10, 0), zl(0, 2 * M_PI * 60 * 0.05), zc(0, -1 / (2 * M_PI * 60 * 200e-6));
      const std::complex<double> i2 = 120.0 * zl / (zr * zl + zr * zc + zl * zc);
      EXPECT_NEAR(Value("I_2_r"), i2.real(), 1e-9 * std::abs(i2));
      EXPECT_NEAR(Value("I_2_i"), i2.imag(), 1e-9 * std::abs(i2));
    } else {
      EXPECT_NEAR(Value(c.name), c.want, 1e-6 * c.want) << c.text;
      EXPECT_NEAR(Value("x"), 0.0, 1e-6 * c.want) << c.text;
    }
  }
}

// The verdict on regular blocks that are ill-conditioned, badly scaled or
// near a domain edge: each is solved to its root, every variable to its own
// size. The roots are those of the equations as written, in exact
// arithmetic: x_i = 1 for the Hilbert and Vandermonde systems (the default
// guesses), x = 1 + 1E-5 for the parabola and its nearly tangent line (the
// root nearer the guess), and so on.
TEST_F(SolveText, RegularBlocksSolveEveryVariableToItsRoot) {
  // sum_j a(i, j) x_j = sum_j a(i, j), written with the coefficients as
  // expressions, so that x_j = 1 exactly whatever their rounding.
  auto ones = [](auto coefficient, int n = 7) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
      std::string left, right;
      for (int j = 1; j <= n; ++j) {
        const std::string a = coefficient(i, j);
        left += (j > 1 ? " + " : "") + a + "*x" + std::to_string(j);
        right += (j > 1 ? " + " : "") + a;
      }
      text += left + " = " + right + "\n";
    }
    return text;
  };
  auto hilbertEntry = [](int i, int j) { return "1/" + std::to_string(i + j - 1); };
  const std::string hilbert = ones(hilbertEntry);
  const std::string hilbert8 = ones(hilbertEntry, 8);
  const std::string vandermonde = ones([](int i, int j) {
    return "1." + std::to_string(i - 1) + "^" + std::to_string(j - 1);
  });
  struct Root {
    const char* name;
    double value;
    double tolerance;  // relative
  };
  struct Case {
    std::string text;
    int error;  // 0: solved; kSolvedWithWarningOrRefused: either
    std::vector<Root> roots;
    const char* warning = nullptr;  // a warning the solution must carry
  };
  constexpr int kSolvedWithWarningOrRefused = -1;
  std::vector<Root> allOnes;
  for (const char* x : {"x1", "x2", "x3", "x4", "x5", "x6", "x7"}) allOnes.push_back({x, 1.0, 1e-5});
  std::vector<Root> allEightOnes = allOnes;
  allEightOnes.push_back({"x8", 1.0, 1e-5});
  const Case cases[] = {
      // Condition 1E10 and 1.9E9: double precision resolves them.
      {hilbert, 0, allOnes},
      {vandermonde, 0, allOnes},
      // Condition 1.5E10: the iteration's differences carry rounding enough
      // to make the matrix singular; differences over wider steps do not.
      {hilbert8, 0, allEightOnes},
      // Nearly parallel lines whose second variable is a millionth of the
      // first (and starts a million times too large).
      {"x + 1e6*z = 2\nx + (1+1e-6)*1e6*z = 2 + 1e-6", 0, {{"x", 1.0, 1e-6}, {"z", 1e-6, 1e-6}}},
      {"y = x^2 - 1\ny = (2+1e-5)*x - 2 - 1e-5\n$VarInfo x GUESS=1.5\n$VarInfo y GUESS=0.5", 0,
       {{"x", 1.00001, 1e-9}, {"y", 2.00001e-5, 1e-4}}},  // y to the change tolerance
      // The root lies 1E-6 above the domain edge of sqrt(x), well inside
      // the difference steps a guess of 1 would take.
      {"sqrt(x) + y = 2.001\n1e4*x + y^2 = 4.01", 0, {{"x", 1e-6, 1e-6}, {"y", 2.0, 1e-7}}},
      // Small variables far below the change tolerance, each of whose
      // steps the equations still resolve: followed down to their own size.
      {"sqrt(x) + y = 2 + 1e-7\n1e8*x + y^2 = 4 + 1e-6\n$VarInfo x LOWER=0", 0,
       {{"x", 1e-14, 1e-6}, {"y", 2.0, 1e-9}}},
      {"x*1e6 + y^3*1e15 = 1000001\nx*1e6 - y^3*1e15 = 999999", 0, {{"y", 1e-5, 1e-6}, {"x", 1.0, 1e-12}}},
      // Pressures, a flow and a work five and eleven decades apart.
      {"P_1 - P_2 = 2e6*Q^2\nP_1 + P_2 + 1e5*W = 399800.2\nP_1*Q + 1e3*W = 2000.002\n"
       "P_2 + 1e6*W*Q = 199800.02\n$VarInfo P_1 GUESS=1E5 LOWER=0\n$VarInfo P_2 GUESS=1E5 LOWER=0\n"
       "$VarInfo Q GUESS=0.1 LOWER=0\n$VarInfo W GUESS=1E-5 LOWER=0",
       0,
       {{"P_1", 200000.0, 1e-9}, {"P_2", 199800.0, 1e-9}, {"Q", 0.01, 1e-7}, {"W", 2e-6, 1e-6}}},
      // One unknown alone, the same way: x^3 = 1E-14.
      {"y = 4\n1e8*x^3 + y = 4 + 1e-6", 0, {{"x", 2.15443469003188372e-5, 1e-6}}},
      // y^5 is below the rounding of 1: doubles cannot resolve y at all,
      // and the solution says so, or there is none.
      {"x + y^5 = 1 + 1e-20\nx - y^5 = 1 - 1e-20", kSolvedWithWarningOrRefused, {{"x", 1.0, 1e-12}},
       "ill-conditioned"},
      // A small variable beside large ones: each to its own size.
      {"P_in + 500*V^2 = 101325.05\nP_in - 5000*V^2 = 101324.5", 0,
       {{"V", 0.01, 1e-6}, {"P_in", 101325.0, 1e-9}}},
      // A cube converging towards a small root by two thirds a step: the
      // steps shrink all the way down; one digit in the last place of 1E5
      // is 1.5 % of b^3, so b is resolvable to about 0.5 %.
      {"a + b^3 = 100000.000000001\na - b^3 = 99999.999999999", 0,
       {{"b", 0.001, 1e-2}, {"a", 100000.0, 1e-12}}},
      // x enters with terms a hundred-millionth of their equations': the
      // residuals are met long before x is, and its steps must be followed
      // down to its own size.
      {"-0.014832150017698447*x^3 - 6.786773055903973*y^2 + 3.0819485163199443*sqrt(z) = -267738.8388363973\n"
       "-7.526735364434458*x^2 - 0.02168174344135913*y + 2.38364768456214*z + 1 = -3.302441255188996\n"
       "0.025979074741737423*sqrt(x) + 301.2044592570721*y - 0.010566140987319452*z^2 = 59825.388273675344\n"
       "$VarInfo x GUESS=5.984677818023378e-05 LOWER=0\n$VarInfo y GUESS=178.75847297659078 LOWER=0\n"
       "$VarInfo z GUESS=0.0008386577824718401 LOWER=0",
       0,
       {{"x", 1.1969355636046756e-4, 1e-5}, {"y", 198.62052552954532, 1e-8}, {"z", 0.0016773155649436801, 1e-5}}},
      // Simple roots far below the change tolerance, approached slowly
      // from far guesses and along the lower limit: the steps shrink
      // slowly at first, but the equations resolve the variable, and
      // Newton steps reach it to its own size from there.
      {"P_in + 5e6*V^0.5 = 101325.05\nP_in - 5e7*V^0.5 = 101324.5\n$VarInfo V LOWER=0", 0,
       {{"V", 1e-16, 1e-5}, {"P_in", 101325.0, 1e-9}}},
      {"P_in + 5e6*V^0.5 = 101325.05 + k\nP_in - 5e7*V^0.5 = 101324.5\nk = -0.40291119005943576\n"
       "$VarInfo V LOWER=0",
       0, {{"V", 7.1521051e-18, 1e-5}}},
      {"X_4 + Z_4 + 384579439.25233644*s_4 = 3734.5012345\n"
       "X_4 - Z_4 + 324675324.67532468*t_4 = -1265.4974999999999\n"
       "X_4 + 384579439.25233644*s_4*s_4/3.2099999999999999e-12 - 324675324.67532468*t_4 = 1234.4987345\n"
       "Z_4 - 384579439.25233644*s_4 + 324675324.67532468*t_4^2/7.6999999999999999e-12 = 2500.0012655",
       0, {{"s_4", 3.21e-12, 1e-3}, {"t_4", 7.7e-12, 1e-3}}},
      // A double root, where the Jacobian is singular: the steps only
      // halve, and doubles resolve x to the square root of their
      // precision at best; the solution says it is ill-conditioned.
      {"y = x^2\ny = 2*x - 1\n$VarInfo x GUESS=2\n$VarInfo y GUESS=2", 0,
       {{"x", 1.0, 1e-5}, {"y", 1.0, 1e-5}}, "ill-conditioned"},
  };
  for (const Case& c : cases) {
    warnings.items.clear();
    const int got = Solve(c.text.c_str());
    if (c.error != kSolvedWithWarningOrRefused) {
      EXPECT_EQ(got, c.error) << c.text << "\n" << alerts.last_text;
    }
    if (got != 0) continue;
    if (c.warning != nullptr) {
      EXPECT_TRUE(HasWarning(c.warning)) << c.text;
    }
    for (const Root& r : c.roots) {
      EXPECT_NEAR(Value(r.name), r.value, r.tolerance * std::fabs(r.value)) << c.text << "\n" << r.name;
    }
  }
}

// A double or triple root of one unknown: the slope vanishes with the
// residual, the secant steps shrink only by a constant factor, and the
// unknown is a few steps from its root when the residual is met; it is
// taken as solved only where that distance is within the tolerance.
// Regular models whose Newton iteration alone is refused from reasonable
// guesses (a CSTR guessed on the cold side of its only steady state, steam
// reforming with only the extents guessed) are solved to their roots; a
// block with no real root, or with its root beyond a limit, stays refused.
TEST_F(SolveText, RegularModelsSolveFromGuessesTheIterationAloneIsRefusedFrom) {
  auto cstr = [](const char* scale, const char* guessT, const char* guessCA) {
    return std::string("F = 100; V = 100; CA0 = 1; T0 = 350; k0 = 7.2E10; ER = 8750\n"
                       "dH = -5E4; rho = 1000; Cp = 0.239; UA = 5E4; Tc = 310\n") +
           scale + "F*(CA0 - CA) = " + scale + "V*k*CA\nk = k0*exp(-ER/T)\n" + scale + "rho*Cp*F*(T0 - T) + " +
           scale + "(-dH)*V*k*CA + " + scale + "UA*(Tc - T) = 0\n$VarInfo T GUESS=" + guessT +
           " LOWER=250 UPPER=600\n$VarInfo CA GUESS=" + guessCA + " LOWER=0 UPPER=1\n";
  };
  auto reforming = [](const char* T, const char* P, const char* e1, const char* e2, bool quotients = false) {
    return std::string("T = ") + T + "; P = " + P +
           "\nKp1 = 1.198E17*exp(-26830/T)\nKp2 = 1.767E-2*exp(4400/T)\n"
           "nCH4 = 1 - e1\nnH2O = 3 - e1 - e2\nnCO = e1 - e2\nnH2 = 3*e1 + e2\nnCO2 = e2\nnT = 4 + 2*e1\n"
           "yCH4 = nCH4/nT\nyH2O = nH2O/nT\nyCO = nCO/nT\nyH2 = nH2/nT\nyCO2 = nCO2/nT\n" +
           std::string(quotients ? "Kp1 = yCO*yH2^3*P^2/(yCH4*yH2O)\nKp2 = yCO2*yH2/(yCO*yH2O)\n"
                      : "Kp1*yCH4*yH2O = yCO*yH2^3*P^2\nKp2*yCO*yH2O = yCO2*yH2\n") +
           "$VarInfo e1 GUESS=" + e1 + " LOWER=0 UPPER=1\n$VarInfo e2 GUESS=" + e2 + " LOWER=-1 UPPER=1\n";
  };
  struct Root {
    const char* name;
    double value;
  };
  struct Case {
    std::string text;
    std::vector<Root> roots;  // none: refused
  };
  // The only steady state within the limits, and the reforming equilibria
  // (mpmath, 30 digits).
  const std::vector<Root> steady = {{"T", 383.88759298594329}, {"CA", 0.099141375667758558}};
  const Case cases[] = {
      {cstr("", "300", "1"), steady},
      {cstr("", "380", "1"), steady},
      {cstr("1E6*", "300", "1"), steady},
      {cstr("1E-6*", "450", "0.01"), steady},
      {reforming("700", "20", "0.1", "0.2"), {{"e1", 0.44735782591850125}, {"e2", 0.41179437426431567}}},
      {reforming("900", "1", "0.5", "0.8"), {{"e1", 0.99997070269273898}, {"e2", 0.50114888319327072}}},
      {reforming("1100", "20", "0.1", "0.05"), {{"e1", 0.99994620803393016}, {"e2", 0.32671457422326796}}},
      {reforming("700", "1", "0.1", "0.05", true), {{"e1", 0.92974850076589925}, {"e2", 0.7284370031018789}}},
      // No real root: a sum of squares kept above zero, and a circle the
      // line misses.
      {"(x - 1)^2 + (y - 1)^2 + 1E-12 = 0\nx = y", {}},
      {"x^2 + y^2 = 1\nx + y = 3", {}},
      // The same written with a constant on both sides, from guesses the
      // iteration alone refuses: the floor of the residual is a minimum.
      {"(x-1)^2*(y-2)^2 + 7 = 7 - 1E-12\nx*y = 2 + (x-1)^2\n"
       "$VarInfo x GUESS=5 LOWER=-10 UPPER=10\n$VarInfo y GUESS=-5 LOWER=-10 UPPER=10",
       {}},
      // The root lies beyond a limit.
      {"x + y = 3\nx*y = 2\n$VarInfo x GUESS=0.5 UPPER=0.9", {}},
  };
  for (const Case& c : cases) {
    SetUp();
    const int error = Solve(c.text);
    if (c.roots.empty()) {
      EXPECT_NE(error, 0) << c.text;
      continue;
    }
    ASSERT_EQ(error, 0) << c.text << alerts.last_text;
    for (const Root& r : c.roots) EXPECT_NEAR(Value(r.name), r.value, 1e-9 * std::fabs(r.value)) << c.text << r.name;
  }
}

TEST_F(SolveText, MultipleRootsOfOneUnknownAreSolvedToTheTolerance) {
  for (const char* text : {"(x-3)^2 = 0\n$VarInfo x GUESS=5", "(x-3)^3 = 0\n$VarInfo x GUESS=5",
                           "(x^2-9)^2 = 0\n$VarInfo x GUESS=4"}) {
    ASSERT_EQ(Solve(text), 0) << text << "\n" << alerts.last_text;
    EXPECT_NEAR(Value("x"), 3.0, 1e-6 * 3.0) << text;
  }
}

// Wien's displacement: 5(1 - exp(-x)) = x with x = h c / (lambda k T) has
// the root x = 4.965 and a trivial one at an infinite lambda, where both
// sides vanish and the residual is met in absolute terms only. From the
// default guess the unknown runs off towards it: no solution is claimed
// there; from a guess near the root it is found.
TEST_F(SolveText, ATrivialRootAtInfinityIsNoSolution) {
  const std::string wien = "T_s = 5800\n5*(1 - exp(-h#*c#/(lambda*k#*T_s))) = h#*c#/(lambda*k#*T_s)\n";
  EXPECT_NE(Solve(wien.c_str()), 0) << Value("lambda");
  EXPECT_NE(alerts.last_text.find("lambda"), std::string::npos) << alerts.last_text;
  ASSERT_EQ(Solve((wien + "$VarInfo lambda GUESS=1E-6\n").c_str()), 0) << alerts.last_text;
  const double want = 6.62607015e-34 * 299792458.0 / (1.380649e-23 * 5800 * 4.965114231744276);
  EXPECT_NEAR(Value("lambda"), want, 1e-6 * want);
}

// Far out the slope of 1/x underflows to zero while each step is still as
// large as the unknown: from guesses that far out the trivial root at an
// infinite value is no solution either.
TEST_F(SolveText, ATrivialRootFarOutIsNoSolutionEither) {
  for (const char* guess : {"1E10", "1E150", "1E160"}) {
    const std::string text = std::string("1/x = 0\n$VarInfo x GUESS=") + guess + "\n";
    EXPECT_NE(Solve(text.c_str()), 0) << guess << ": x = " << Value("x");
  }
}

TEST_F(SolveText, TheTimeABoxWaitsForTheUserIsNoCalculationTime) {
  // The user takes 400 ms to answer the box about the missing equation.
  struct SlowReader : HeadlessAlertHost {
    int ShowMessage(const std::string& text, int kind, int help) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      return HeadlessAlertHost::ShowMessage(text, kind, help);
    }
  } slow;
  InstallAlertHost(&slow);
  const auto start = std::chrono::steady_clock::now();
  Solve("x + y = 3\n");
  const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  InstallAlertHost(&alerts);
  ASSERT_EQ(slow.count, 1);
  // Both clocks count whole milliseconds: one may be lost to the rounding.
  EXPECT_GE(static_cast<uint64_t>(wall.count()) - LastCalculationMs(), 399u);
  // The time limit of the stop criteria does not count it either.
  const auto sinceStart = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(static_cast<double>(sinceStart.count()) - ElapsedCalculationSeconds() * 1000.0, 399.0);
}

TEST_F(SolveText, IterationCapAndAbort) {
  StopCriteria().Iterations = 2;
  EXPECT_EQ(Solve("x^11 + y = 1E22\nx - y = 0"), 57);
  EXPECT_NE(alerts.last_text.find("after 2 iterations"), std::string::npos) << alerts.last_text;
  StopCriteria() = StopCriteriaRec{};
  // The user cancels once the solution has started (the compilation before
  // it is not cancelled).
  class Aborting : public ProgressHost {
   public:
    bool AbortRequested() override { return true; }
  } ab;
  // The solver as installed, but its Solve command runs with the aborting
  // progress host.
  class AbortingSolve : public SolverService {
   public:
    AbortingSolve(SolverService& real, ProgressHost& progress) : real_(real), progress_(progress) {}
    void SolveSingleUnknownEquations(bool first) override { real_.SolveSingleUnknownEquations(first); }
    void ClearRandomValueCache() override { real_.ClearRandomValueCache(); }
    void StartCalculationClock(double s) override { real_.StartCalculationClock(s); }
    void SolveWhileCompiling(EquationRec& e) override { real_.SolveWhileCompiling(e); }
    SolveReport Solve() override {
      InstallProgressHost(&progress_);
      const SolveReport r = real_.Solve();
      InstallProgressHost(nullptr);
      return r;
    }

   private:
    SolverService& real_;
    ProgressHost& progress_;
  };
  SolverService* real = SolverServices();
  AbortingSolve aborting(*real, ab);
  SetSolverService(&aborting);
  EXPECT_EQ(Solve("x^11 + y = 1E22\nx - y = 0"), 58);
  SetSolverService(real);
  InstallProgressHost(nullptr);
}

// The screen may raise floating-point flags while the solver polls it for a
// cancel (a window repaints, a timer runs): the equations being evaluated
// are not to blame. The stand-in raises the invalid-operation flag at every
// look and asks to be looked at again at once, so that a poll falls inside
// nearly every guarded evaluation; every model still solves.
TEST_F(SolveText, FlagsRaisedByTheScreenDuringAPollAreNotTheEquations) {
  class Noisy : public ProgressHost {
   public:
    bool AbortRequested() override {
      ++looks;
      volatile double zero = 0.0;
      volatile double nan = zero / zero;  // raises the invalid-operation flag
      (void)nan;
      std::feraiseexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
      ResetAbortPolling();
      return false;
    }
    void ShowBusyCursor(bool) override { std::feraiseexcept(FE_INVALID); }
    int looks = 0;
  } noisy;
  struct Case {
    const char* text;
    const char* name;
    double value;
  } cases[] = {
      {"x^3 + y = 10\nx - y^2 = 1", "x", 2.07716},  // one Newton block
      {"exp(a) = 5 + a", "a", 1.9368},              // a single unknown, solved by itself
      {"N = 40\nT[1] = 300\nduplicate i=2,N\n  k[i] = 1 + 0.01*T[i]\n  k[i]*(T[i]-T[i-1]) = 50\nend\nq = sum(T[i], i=1,N)",
       "T[40]", 0.0},  // a chain of blocks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    InstallProgressHost(&noisy);
    ResetAbortPolling();
    const int before = noisy.looks;
    const int r = Solve(c.text);
    InstallProgressHost(nullptr);
    EXPECT_EQ(r, 0) << alerts.last_text;
    EXPECT_GT(noisy.looks, before);
    if (c.value != 0.0) EXPECT_NEAR(Value(c.name), c.value, 1e-3);
    else EXPECT_TRUE(std::isfinite(Value(c.name)));
  }
  // Nor does a flag the screen raised hide one the equation raised itself.
  InstallProgressHost(&noisy);
  ResetAbortPolling();
  EXPECT_NE(Solve("y = 2\nx = sqrt(y - 3)"), 0);
  InstallProgressHost(nullptr);
}

// Limits that cross are the fault of the statement that gave them: a
// $VarInfo line's are shown with that line selected, wherever it stands and
// whatever equation the solution had reached; a DISPLAY value it cannot read
// is shown at its line too.
TEST_F(SolveText, CrossedLimitsAreShownAtTheirVarInfoLine) {
  struct Case {
    const char* text;
    const char* selected;  // the statement selected when the message is shown
  } const cases[] = {
      {"y = 2*x\ny + x = 3\n$VarInfo x LOWER=5 UPPER=-5", "$VarInfo x LOWER=5 UPPER=-5"},
      {"$VarInfo x LOWER=5 UPPER=-5\n$VarInfo y GUESS=2\ny = 2*x\ny + x = 3", "$VarInfo x LOWER=5 UPPER=-5"},
      // The limit given by another $VarInfo line than the one that crosses
      // it: the last line that gave x a limit.
      {"$VarInfo x LOWER=5\ny = 2*x\ny + x = 3\n$VarInfo x UPPER=-5", "$VarInfo x UPPER=-5"},
      {"y = 2*x\ny + x = 3\n$VarInfo x DISPLAY=FX", "$VarInfo x DISPLAY=FX"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(Solve(c.text), 0) << c.text;
    const std::string text = editor.Text();
    std::string selected =
        text.substr(static_cast<size_t>(editor.SelectionStart()), static_cast<size_t>(editor.SelectionLength()));
    while (!selected.empty() && (selected.back() == '\n' || selected.back() == '\r')) selected.pop_back();
    EXPECT_EQ(selected, c.selected) << c.text << "\n" << alerts.last_text;
  }
  // Limits that hold solve.
  EXPECT_EQ(Solve("y = 2*x\ny + x = 3\n$VarInfo x LOWER=-5 UPPER=5"), 0) << alerts.last_text;
}

// An equation with one unknown whose limits other equations compute is
// solved within them once they are known, wherever those equations stand:
// the limit variables' start values are no limits, and the guess is neither
// reported nor moved by them.
TEST_F(SolveText, LimitsComputedByOtherEquationsAreTakenOnceKnown) {
  const char* const texts[] = {
      "a = 2\nlo = a - 5\nhi = a + 5\n(x - 1)^2 = 4\n$VarInfo x GUESS=0 LOWER=lo UPPER=hi",
      "lo = a - 5\nhi = a + 5\n(x - 1)^2 = 4\na = 2\n$VarInfo x GUESS=0 LOWER=lo UPPER=hi",
      "(x - 1)^2 = 4\nlo = a - 5\nhi = a + 5\na = 2\n$VarInfo x GUESS=0 LOWER=lo UPPER=hi",
  };
  for (const char* text : texts) {
    SetUp();
    warnings.items.clear();
    EXPECT_EQ(Solve(text), 0) << text << "\n" << alerts.last_text;
    EXPECT_NEAR(Value("x"), -1, 1e-9) << text;
    EXPECT_FALSE(HasWarning("is not within")) << text;
  }
  // Limits that exclude the guess are still said, with their values.
  SetUp();
  warnings.items.clear();
  EXPECT_EQ(Solve("lo = a - 5\nhi = a + 5\n(x - 1)^2 = 4\na = 7\n$VarInfo x GUESS=0 LOWER=lo UPPER=hi"), 0)
      << alerts.last_text;
  EXPECT_NEAR(Value("x"), 3, 1e-9);
  EXPECT_TRUE(HasWarning("lower (2) and upper (12)"));
}

}  // namespace
}  // namespace zor
