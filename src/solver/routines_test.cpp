// User routines end to end: FUNCTION and PROCEDURE bodies, CALL, MODULE and
// SUBPROGRAM, DUPLICATE and $COMMON, compiled from equation text and solved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <iterator>
#include <vector>

#include <unistd.h>

#include "core/abort.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/tokens.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/dispatch.h"
#include "equations/driver.h"
#include "equations/modules.h"
#include "equations/routines.h"
#include "equations/special_names.h"
#include "solver/solve_driver.h"
#include "solver/install.h"
#include "solver/jacobian.h"
#include "solver/routines_eval.h"
#include "solver/solver_state.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

class Routines : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    SetDecimalPointCharsets();
    DisposeUserRoutines();
    EquationTextTest::SetUp();
    StopCriteria().ResidTol = 1e-12;
  }
  void TearDown() override {
    EquationTextTest::TearDown();
    DisposeUserRoutines();
  }
  // Compiles without solving; answers the id of the message reported.
  int Compile(const std::string& text) {
    EquationTextTest::Compile(text);
    return alerts.last_text.empty() ? 0 : ReportedId();
  }
  // Id of the message shown last: the message whose longest fixed piece of
  // text the alert holds.
  int ReportedId() {
    for (int id : {1, 3, 7, 15, 31, 32, 34, 35, 36, 37, 38, 39, 40, 41, 80, 83, 84, 88, 90, 91, 92, 171,
                   183, 184, 218, 219, 221, 224, 249, 250, 252, 313, 314, 327, 333, 340, 341,
                   379, 381, 387, 487, 755}) {
      std::string t(MessageText(id));
      std::string best;
      size_t from = 0;
      while (from <= t.size()) {
        size_t p = t.find("%%", from);
        std::string piece = t.substr(from, p == std::string::npos ? std::string::npos : p - from);
        if (piece.size() > best.size()) best = piece;
        if (p == std::string::npos) break;
        from = p + 3;
      }
      if (best.size() > 8 && alerts.last_text.find(best) != std::string::npos) return id;
    }
    return -1;
  }
  static int FindBlockIndexForTest(const char* uc) {
    for (size_t i = 1; i < Blocks().blocks.size(); ++i)
      if (Blocks().blocks[i]->UCName == uc) return static_cast<int>(i);
    return 0;
  }
  bool Said(const std::string& piece) { return alerts.last_text.find(piece) != std::string::npos; }
};

TEST_F(Routines, FunctionWithIfElseAndRepeatCompilesToLinkedStatements) {
  ASSERT_EQ(Compile("FUNCTION f(x)\n"
                    "  IF x < 0 THEN y := 1 ELSE y := 2\n"
                    "  n := 0\n"
                    "  REPEAT\n"
                    "    n := n + 1\n"
                    "  UNTIL n > 5\n"
                    "  f := y + n\n"
                    "END\n"
                    "z = f(3)\n"),
            0)
      << alerts.last_text;
  const int slot = FindRoutineNumber("F");
  ASSERT_GT(slot, 0);
  const FuncProcRec& r = *Routine(slot);
  EXPECT_EQ(r.NPars, 1);
  EXPECT_EQ(r.NOuts, 0);
  EXPECT_TRUE(r.ValueAssigned);
  ASSERT_EQ(r.Links.size(), r.Eqns.size());
  // The IF test: code 199 with operator 1, THEN and ELSE branches.
  const EquationRec& test = *r.Eqns[0];
  ASSERT_GE(test.NPols(), 3);
  // IF ... THEN ... ELSE became IFNOT x<0 THEN GOTO 30003 (the ELSE part),
  // the THEN statement, GOTO 30004, label 30003, the ELSE statement, label
  // 30004.
  EXPECT_EQ(r.Links[0].kind, 2);
  EXPECT_EQ(r.Links[0].thenIdx, 1);
  EXPECT_EQ(r.Links[1].kind, 1);
  EXPECT_EQ(r.Eqns[static_cast<size_t>(r.Links[1].gotoIdx)]->EqnLabel, 30003);
  EXPECT_EQ(r.Links[0].elseIdx, 2);
  bool has199 = false;
  for (int32_t t : test.PolArray) has199 = has199 || t == tok::IfTest;
  EXPECT_TRUE(has199);
  // The REPEAT label (above the IF blocks' pairs and RETURN's) and the
  // jump back to it.
  int label = -1;
  for (size_t i = 0; i < r.Eqns.size(); ++i)
    if (r.Eqns[i]->EqnLabel == kRepeatLabelBase + 1) label = static_cast<int>(i);
  ASSERT_GE(label, 0);
  bool jumpBack = false;
  for (size_t i = 0; i < r.Eqns.size(); ++i)
    if (r.Links[i].kind == 1 && r.Links[i].gotoIdx == label) jumpBack = true;
  EXPECT_TRUE(jumpBack);
}

TEST_F(Routines, ProcedureHeaderCountsInputsAndOutputs) {
  ASSERT_EQ(Compile("PROCEDURE p(a, b : c, d[1..3])\n"
                    "  c := a\n"
                    "  d[1] := b\n  d[2] := b\n  d[3] := b\n"
                    "END\n"
                    "x = 1\n"),
            0)
      << alerts.last_text;
  const FuncProcRec& r = *Routine(FindRoutineNumber("P"));
  EXPECT_EQ(r.NPars, 2);
  EXPECT_EQ(r.NOuts, 4);
  EXPECT_EQ(r.NInArgs, 2);
  EXPECT_EQ(r.NOutArgs, 2);
}

struct ErrorCase {
  const char* text;
  int id;
};

TEST_F(Routines, CompileErrorsOfRoutines) {
  const ErrorCase cases[] = {
      {"FUNCTION f(x)\n  y := x\nEND\nz = f(1)\n", 39},
      {"FUNCTION g(x)\n  g := x\nEND\nFUNCTION f(g)\n  f := g\nEND\nz = f(1)\n", 41},
      {"FUNCTION f(x)\n  IF x > 0 THEN\n    f := 1\nEND\nz = f(1)\n", 90},
      {"FUNCTION f(x)\n  GOTO 10\n10: f := 1\n10: f := 2\nEND\nz = f(1)\n", 92},
      {"FUNCTION f(x)\n  GOTO 20\n  f := 1\nEND\nz = f(1)\n", 341},
      {"PROCEDURE p(a, b : a)\n  a := b\nEND\nz = 1\n", 487},
      {"FUNCTION f(x)\n  f := f(x)\nEND\nz = f(1)\n", 38},
      {"FUNCTION f(x)\n  f := x\n  UNTIL x > 1\nEND\nz = f(1)\n", 80},
      {"z = 1\nFUNCTION f(x)\n  f := x\nEND\n", 36},
      {"FUNCTION sin(x)\n  sin := x\nEND\nz = 1\n", 387},
      {"MODULE enthalpy(a : c)\n  c = a\nEND\nz = 1\n", 387},
      {"CALL nothere(1 : y)\n", 15},
      {"CALL ERROR('bad', 1)\n", 171},
      {"MODULE m(a : c)\n  CALL m(a : c)\nEND\nz = 1\n", 38},
      {"z = 1\nMODULE m(a : c)\n  c = a\nEND\n", 250},
      {"MODULE m(a : c)\n  FUNCTION f(x)\n", 31},
      {"MODULE m(a : c)\n  c = a\nEND\nMODULE m(a : c)\n  c = a\nEND\nz = 1\n", 755},
      {"FUNCTION m(x)\n  m := x\nEND\nMODULE m(a : c)\n  c = a\nEND\nz = 1\n", 387},
      {"MODULE m(a : c)\n  c = a\nEND\nCALL m(1, 2 : y)\n", 184},
      {"END\n", 35},
  };
  for (const ErrorCase& c : cases) {
    SetUp();
    EXPECT_EQ(Compile(c.text), c.id) << c.text << "\n" << alerts.last_text;
  }
}

TEST_F(Routines, ProcedureCallWithColonMismatchGives84) {
  EXPECT_EQ(Compile("PROCEDURE p(x, z : u, v)\n  u := x\n  v := z\nEND\n"
                    "CALL p(1, 2, y1, y2)\n"),
            84)
      << alerts.last_text;
}

TEST_F(Routines, FunctionWithIfElseAndRepeatSolves) {
  ASSERT_EQ(Solve("FUNCTION f(x)\n"
                  "  IF x < 0 THEN\n"
                  "    y := 1\n"
                  "  ELSE\n"
                  "    y := 2\n"
                  "  ENDIF\n"
                  "  n := 0\n"
                  "  REPEAT\n"
                  "    n := n + 1\n"
                  "  UNTIL n > 5\n"
                  "  f := y + n + x\n"
                  "END\n"
                  "z = f(3)\n"
                  "w = f(-1)\n"
                  "v = f(u)\n"
                  "u = v/2\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("z"), 11.0, 1e-12);  // 2 + 6 + 3
  EXPECT_NEAR(Value("w"), 6.0, 1e-12);   // 1 + 6 - 1
  // A function inside a block solved by Newton: u = (8 + u)/2.
  EXPECT_NEAR(Value("u"), 8.0, 1e-6);
  EXPECT_NEAR(Value("v"), 16.0, 1e-6);
}

TEST_F(Routines, ReturnAndGotoInsideAProcedure) {
  ASSERT_EQ(Solve("PROCEDURE r(x : a, b)\n"
                  "  a := 1\n"
                  "  b := 0\n"
                  "  IF x > 0 THEN GOTO 10\n"
                  "  a := 2\n"
                  "  IF x < -5 THEN RETURN\n"
                  "  b := 3\n"
                  "10: b := b + 10\n"
                  "END\n"
                  "CALL r(1 : p1, q1)\n"
                  "CALL r(-1 : p2, q2)\n"
                  "CALL r(-9 : p3, q3)\n"),
            0)
      << alerts.last_text;
  EXPECT_EQ(Value("p1"), 1.0);
  EXPECT_EQ(Value("q1"), 10.0);
  EXPECT_EQ(Value("p2"), 2.0);
  EXPECT_EQ(Value("q2"), 13.0);
  EXPECT_EQ(Value("p3"), 2.0);
  EXPECT_EQ(Value("q3"), 0.0);
}

TEST_F(Routines, RoutineRunTimeErrors) {
  EXPECT_NE(Solve("FUNCTION f(x)\n  IF x > 0 THEN f := 1\nEND\nz = f(-1)\n"), 0);
  EXPECT_TRUE(Said("was not set to a value")) << alerts.last_text;
  SetUp();
  EXPECT_NE(Solve("PROCEDURE p(x : a, b)\n  a := x\nEND\nCALL p(1 : y1, y2)\n"), 0);
  EXPECT_TRUE(Said("was not set in Procedure")) << alerts.last_text;
}

// More elements passed than a routine declares: message 186 names the
// caller's array, or the argument's place when it passes no array range.
TEST_F(Routines, TooManyElementsNamesTheCallersArray) {
  EXPECT_NE(Solve("FUNCTION f(x[1..2])\n  f := x[1]\nEND\nA[1..3] = [1, 2, 3]\nz = f(A[1..3])\n"), 0);
  EXPECT_TRUE(Said("Array A in FUNCTION f can have a maximum of 2 elements, but 3 were supplied.")) << alerts.last_text;
  SetUp();
  EXPECT_NE(Solve("PROCEDURE p(y, x[1..2] : w)\n  w := x[2] + y\nEND\nTin[1..4] = [1, 2, 3, 4]\n"
                  "CALL p(1, Tin[1..4] : r)\n"),
            0);
  EXPECT_TRUE(Said("Array Tin in PROCEDURE p can have a maximum of 2 elements, but 4 were supplied."))
      << alerts.last_text;
}

TEST_F(Routines, ReadingAnUnsetLocalIsError37NamingIt) {
  // A local read before any statement set it, also one that a later $COMMON
  // names: the read must stop the solve, never carry the not-set mark on as
  // a number.
  const struct {
    const char* text;
    const char* named;
  } cases[] = {
      {"FUNCTION f(x)\n  f = 2*q\nEND\nz = f(3)\n", "q is not defined"},
      {"FUNCTION f(x)\n  f = 2*g\n  $COMMON g\nEND\ng = 5\nz = f(3)\n", "g is not defined"},
      {"PROCEDURE p(x : y)\n  y = x + w\n  w = 1\nEND\nCALL p(3 : z)\n", "w is not defined"},
      {"FUNCTION f(x)\n  IF (a > 1) THEN f = 1 ELSE f = 2\nEND\nz = f(3)\n", "a is not defined"},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_NE(Solve(c.text), 0) << c.text;
    EXPECT_TRUE(Said("can refer only to previously defined variables")) << alerts.last_text;
    EXPECT_TRUE(Said(c.named)) << alerts.last_text;
  }
  // $COMMON after a statement that does not use its variable still works.
  SetUp();
  ASSERT_EQ(Solve("FUNCTION f(x)\n  y = 2*x\n  $COMMON g\n  f = y + g\nEND\ng = 5\nz = f(3)\n"), 0)
      << alerts.last_text;
  EXPECT_EQ(Value("z"), 11.0);
}

TEST_F(Routines, CallErrorAndWarningInsideAFunction) {
  const char* body =
      "FUNCTION f(T)\n"
      "  IF T > 100 THEN CALL ERROR('Too hot: XXXE1', T)\n"
      "  CALL WARNING('T = XXXF2', T)\n"
      "  f := T\n"
      "END\n";
  ASSERT_EQ(Solve(std::string(body) + "z = f(3.14159)\n"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("z"), 3.14159, 1e-12);
  ASSERT_FALSE(warnings.items.empty());
  EXPECT_EQ(warnings.items[0], "T = 3.14");
  SetUp();
  EXPECT_NE(Solve(std::string(body) + "z = f(314.159)\n"), 0);
  EXPECT_TRUE(Said("Too hot: 3.1E+02")) << alerts.last_text;
  SetUp();
  // Without a message the value is reported with message 236.
  EXPECT_NE(Solve("FUNCTION f(T)\n  CALL ERROR(T)\n  f := T\nEND\nz = f(314.159)\n"), 0);
  EXPECT_TRUE(Said("in FUNCTION f")) << alerts.last_text;
  // A warning without a message names the value and the routine, and the
  // routine goes on.
  SetUp();
  warnings.items.clear();
  ASSERT_EQ(Solve("PROCEDURE p(T, a : y)\n  CALL WARNING(T + a)\n  y := T\nEND\nCALL p(2.5, 3 : z)\n"), 0)
      << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("z"), 2.5);
  ASSERT_EQ(warnings.items.size(), 1u);
  EXPECT_NE(warnings.items[0].find("5.5000E+00 in PROCEDURE p"), std::string::npos) << warnings.items[0];
  // With two arguments the first is the message and the second the value: a
  // number where the text stands, or a text where the number does, is
  // refused where it is written (it was taken silently and the routine's
  // result went wrong); so is a third argument. In a function and a
  // procedure, plain or after IF.
  const struct {
    const char* call;
    int message;
  } refused[] = {
      {"CALL WARNING(T, a)", kMsgStringUse},        {"CALL ERROR(T, a)", kMsgStringUse},
      {"CALL WARNING(T + 1, a)", kMsgStringUse},    {"CALL WARNING('a', 'b')", kMsgStringUse},
      {"CALL ERROR('a XXXF1', m$)", kMsgStringUse}, {"IF (T > 1) THEN CALL WARNING(T, a)", kMsgStringUse},
      {"CALL WARNING('a XXXF1', T, a)", kMsgCallArgCount}, {"CALL WARNING('a XXXS', T)", kMsgStringUse},
  };
  for (const auto& c : refused) {
    for (const bool procedure : {false, true}) {
      SetUp();
      const std::string text =
          procedure ? std::string("PROCEDURE p(T, a : y)\n  m$ := 'x'\n  ") + c.call + "\n  y := T\nEND\nCALL p(2.5, 3 : z)\n"
                    : std::string("FUNCTION f(T, a)\n  m$ := 'x'\n  ") + c.call + "\n  f := T\nEND\nz = f(2.5, 3)\n";
      EXPECT_NE(Solve(text), 0) << text;
      EXPECT_NE(alerts.last_text.find(MessageText(c.message).substr(0, 40)), std::string::npos)
          << text << alerts.last_text;
    }
  }
  // Texts from a variable or a string function, a separator inside the
  // quoted text and a text in parentheses are messages; a text is the value
  // where the message inserts one (XXXS, XXX$).
  const struct {
    const char* call;
    const char* said;
  } accepted[] = {
      {"CALL WARNING(m$, T)", "x"},
      {"CALL WARNING(COPY$(m$, 1, 1), T)", "x"},
      {"CALL WARNING('a,b XXXF1', T)", "a,b 2.5"},
      {"CALL WARNING(('at XXXF1'), T)", "at 2.5"},
      {"CALL WARNING('at XXXF13 s', T)", "at 2.53 s"},
      {"CALL WARNING('name XXXS', m$)", "name x"},
      {"CALL WARNING('name XXX$', CONCAT$(m$, 'y'))", "name xy"},
  };
  for (const auto& c : accepted) {
    SetUp();
    warnings.items.clear();
    ASSERT_EQ(Solve(std::string("PROCEDURE p(T : y)\n  m$ := 'x'\n  ") + c.call + "\n  y := T\nEND\nCALL p(2.5 : z)\n"), 0)
        << c.call << alerts.last_text;
    ASSERT_EQ(warnings.items.size(), 1u) << c.call;
    EXPECT_EQ(warnings.items[0], c.said) << c.call;
  }
}

TEST_F(Routines, ProcedureWithSeveralOutputs) {
  ASSERT_EQ(Solve("PROCEDURE q(x : r)\n  r := 10*x\nEND\n"
                  "PROCEDURE p(a, b : s, d)\n"
                  "  s := a + b\n"
                  "  CALL q(a - b : d)\n"
                  "END\n"
                  "CALL p(5, c : y1, y2)\n"
                  "c = 2\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("y1"), 7.0, 1e-12);
  EXPECT_NEAR(Value("y2"), 30.0, 1e-12);
  // Two generated equations y1 = p(5,c,1) and y2 = p(5,c,2).
  int calls = 0;
  for (const auto& e : MainBlock().Equations)
    for (const FunctionRefRec& r : e->FuncRefs)
      if (UpperName(r.FuncName) == "P") {
        ++calls;
        EXPECT_EQ(r.NOuts, 2);
      }
  EXPECT_EQ(calls, 2);
}

TEST_F(Routines, ArrayElementsWithComputedSubscriptsAreAssignedAndRead) {
  // X[i] := ... creates the element at run time; reading an element that was
  // never assigned is an error naming it.
  ASSERT_EQ(Solve("PROCEDURE fill(n : s)\n"
                  "  i := 1\n"
                  "  REPEAT\n"
                  "    x[i] := i^2\n"
                  "    i := i + 1\n"
                  "  UNTIL (i > n)\n"
                  "  s := x[1] + x[2] + x[n]\n"
                  "END\n"
                  "CALL fill(3 : s)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("s"), 14.0, 1e-12);
  Solve("PROCEDURE g(n : s)\n  i := n + 1\n  s := x[i]\nEND\nCALL g(2 : s)\n");
  EXPECT_EQ(ReportedId(), 37) << alerts.last_text;
  EXPECT_NE(alerts.last_text.find("X[3]"), std::string::npos) << alerts.last_text;
}

TEST_F(Routines, ModuleCalledTwiceGivesIndependentVariables) {
  ASSERT_EQ(Solve("MODULE m(a, b : c)\n"
                  "  c = a*b + 1\n"
                  "END\n"
                  "x = 3\n"
                  "CALL m(2, x : y)\n"
                  "CALL m(4, y : z)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("y"), 7.0, 1e-9);
  EXPECT_NEAR(Value("z"), 29.0, 1e-9);
  const int t = Blocks().blocks[1]->Tag;
  const std::string p1 = "@" + std::to_string(t) + "\\1.", p2 = "@" + std::to_string(t) + "\\2.";
  EXPECT_NEAR(Value((p1 + "a").c_str()), 2.0, 1e-12);
  EXPECT_NEAR(Value((p2 + "a").c_str()), 4.0, 1e-12);
  EXPECT_NEAR(Value((p1 + "c").c_str()), 7.0, 1e-9);
  EXPECT_NEAR(Value((p2 + "b").c_str()), 7.0, 1e-9);
  // Each call copies the module's equation, hidden and prefixed.
  int copies = 0;
  for (const auto& e : MainBlock().Equations)
    if (e->PEqn.rfind("@" + std::to_string(t) + "\\", 0) == 0 && e->PEqn.find(": ") != std::string::npos) {
      ++copies;
      EXPECT_TRUE(e->EHide);
    }
  EXPECT_EQ(copies, 2);
}

// The guesses and limits a module gives its variables, and those the caller
// gives the variables of the CALL, reach the variables the call adds: the
// root within them is found, as the same equation finds it in the main
// program.
TEST_F(Routines, ModuleGuessesAndLimitsFromInsideAndFromTheCaller) {
  struct Case {
    const char* text;
    const char* name;
    double want;
  };
  const std::string colebrook = "MODULE col(Re, eps : f)\n"
                                "  1/sqrt(f) = -2*log10(eps/3.7 + 2.51/(Re*sqrt(f)))\n"
                                "END\n";
  // f of Colebrook at Re = 1E5, eps = 0.001 (1/sqrt(f) = 6.7155...).
  const double f = 0.022174;
  const std::string inCaller = colebrook + "$VarInfo y GUESS=0.02 LOWER=0.005 UPPER=0.1\nCALL col(1e5, 0.001 : y)\n";
  const std::string inModule = "MODULE col(Re, eps : f)\n"
                               "  $VarInfo f GUESS=0.02 LOWER=0.005 UPPER=0.1\n"
                               "  1/sqrt(f) = -2*log10(eps/3.7 + 2.51/(Re*sqrt(f)))\n"
                               "END\nCALL col(1e5, 0.001 : y)\n";
  const Case cases[] = {
      {"MODULE m(a : x)\n  $VarInfo x GUESS=-3 LOWER=-10 UPPER=-0.1\n  x^2 = a\nEND\nCALL m(4 : y)\n", "y", -2.0},
      {"MODULE m(a : x)\n  x^2 = a\nEND\n$VarInfo y GUESS=-3 LOWER=-10 UPPER=-0.1\nCALL m(4 : y)\n", "y", -2.0},
      // The caller's guess alone (no limits) is handed over too.
      {"MODULE m(a : x)\n  x^2 = a\nEND\n$VarInfo y GUESS=-3\nCALL m(4 : y)\n", "y", -2.0},
      // A guess left at its default in the caller keeps the module's.
      {"MODULE m(a : x)\n  $VarInfo x GUESS=-3\n  x^2 = a\nEND\nCALL m(4 : y)\n", "y", -2.0},
      {inCaller.c_str(), "y", f},
      {inModule.c_str(), "y", f},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Solve(c.text), 0) << c.text << "\n" << alerts.last_text;
    EXPECT_NEAR(Value(c.name), c.want, 1e-4 * std::fabs(c.want)) << c.text;
  }
  // The prefixed variable of the call carries both: the module's guess and
  // the tighter of the limits.
  ASSERT_EQ(Solve("MODULE m(a : x)\n  $VarInfo x GUESS=-3 LOWER=-10 UPPER=-0.1\n  x^2 = a\nEND\n"
                  "$VarInfo y LOWER=-5\nCALL m(4 : y)\n"),
            0)
      << alerts.last_text;
  const int t = Blocks().blocks[1]->Tag;
  const int k = VariableIndexByName(MainBlock(), "@" + std::to_string(t) + "\\1.x");
  ASSERT_GT(k, 0);
  EXPECT_EQ(MainBlock().Var(k).Guess, -3.0);
  EXPECT_EQ(MainBlock().Var(k).Lower, -5.0);
  EXPECT_EQ(MainBlock().Var(k).Upper, -0.1);
}

TEST_F(Routines, ModuleCopyKeepsLiteralConstants) {
  // 36005 looks like the code of a string variable of the module; the copy
  // must keep it as the number it is.
  ASSERT_EQ(Solve("MODULE m(a : c)\n  c = a + 36005\nEND\nCALL m(1 : y)\n"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("y"), 36006.0, 1e-9);
}

TEST(ModuleCopy, RenumbersOnlyRecordedOperands) {
  BlockRec module;
  for (int i = 1; i <= 25; ++i) {
    VariableRec v;
    v.Name = "v" + std::to_string(i);
    v.UCName = UpperName(v.Name);
    v.Extra = static_cast<int16_t>(100 + i);
    v.isStringVar = i == 4 || i == 25;
    module.Variable.push_back(v);
  }
  EquationRec e;
  // v2 = v3 + 36005 + T(36001+4) + T(36001+25) + 36026
  e.PolArray = {tok::Var, 2, tok::Var, 3, tok::Const, 5, tok::Const, 5, tok::Const, 5, tok::Const, 5, 7};
  e.ConArray = {36005.0, 36005.0, 36026.0, 36026.0};
  e.StringVarConstants = {1, 3};
  RenumberModuleCopy(e, module);
  EXPECT_EQ(e.PolArray[1], 102);
  EXPECT_EQ(e.PolArray[3], 103);
  EXPECT_EQ(e.ConArray[0], 36005.0);           // a literal stays a literal
  EXPECT_EQ(e.ConArray[1], 36001.0 + 104);     // string variable 4
  EXPECT_EQ(e.ConArray[2], 36026.0);           // a literal
  EXPECT_EQ(e.ConArray[3], 36001.0 + 125);     // string variable 25 is mapped too
}

TEST_F(Routines, SubprogramIsSolvedAsItsOwnBlock) {
  ASSERT_EQ(Solve("SUBPROGRAM sq(u : v)\n"
                  "  v^2 = u\n"
                  "END\n"
                  "CALL sq(16 : r)\n"
                  "CALL sq(16 : r2)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("r"), 4.0, 1e-9);
  EXPECT_NEAR(Value("r2"), 4.0, 1e-9);
  BlockRec& sb = *Blocks().blocks[static_cast<size_t>(FindBlockIndexForTest("SQ"))];
  EXPECT_TRUE(sb.isSubProgram);
  EXPECT_EQ(sb.NIns, 1);
  EXPECT_EQ(sb.NOuts, 1);
  // Two calls with the same input: the subprogram is solved once.
  EXPECT_EQ(sb.NCalls, 1);
  SetUp();
  // An input found by the Newton iteration of the Main program.
  ASSERT_EQ(Solve("SUBPROGRAM sq(u : v)\n  v^2 = u\nEND\nCALL sq(w : 3)\n"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("w"), 9.0, 1e-6);
}

// A call's recorded solution belongs to the compile that made it: a later
// compile makes its CALL equations anew, one may sit at the address of an
// earlier compile's (here it is put there), and the body it calls may say
// something else now.
TEST_F(Routines, ACallTakesBackOnlyWhatItsOwnCompileLeft) {
  const auto callSlot = []() -> std::unique_ptr<EquationRec>& {
    for (auto& e : MainBlock().Equations)
      if (e && e->CallBlockNo > 0) return e;
    ADD_FAILURE() << "no CALL equation";
    return MainBlock().Equations.front();
  };
  ASSERT_EQ(Solve("SUBPROGRAM S(x : y)\n  y = 2*x\nEND\nCALL S(3 : r)\n"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("r"), 6.0, 1e-9);
  std::unique_ptr<EquationRec> earlier = std::move(callSlot());
  ASSERT_EQ(Compile("SUBPROGRAM S(x : y)\n  y = 5*x\nEND\nCALL S(3 : r)\n"), 0) << alerts.last_text;
  std::unique_ptr<EquationRec>& slot = callSlot();
  *earlier = std::move(*slot);
  slot = std::move(earlier);
  BlockRec& sb = *Blocks().blocks[static_cast<size_t>(FindBlockIndexForTest("S"))];
  {
    const CallSolutionsTakenBack takenBack;
    SafeResidual(*slot);
  }
  EXPECT_EQ(ErrorState, 0);
  EXPECT_NEAR(sb.Var(sb.VarNoOuts[0]).Value, 15.0, 1e-9);
}

TEST_F(Routines, SubprogramWithAConstantAssignment) {
  // A constant set inside the body is one equation and one variable of the
  // block: the split of inputs and outputs must still balance.
  for (const char* text : {"SUBPROGRAM sp(x : y)\n  k = 1.5\n  y = k*x + 2\nEND\nCALL sp(3 : r)\n",
                           "SUBPROGRAM sp(x : y)\n  y = k*x + 2\n  k = 1.5\nEND\nCALL sp(3 : r)\n",
                           "SUBPROGRAM sp(x, y)\n  k = 1.5\n  y = k*x + 2\nEND\nCALL sp(3, r)\n"}) {
    SetUp();
    ASSERT_EQ(Solve(text), 0) << text << alerts.last_text;
    EXPECT_NEAR(Value("r"), 6.5, 1e-9) << text;
    BlockRec& sb = *Blocks().blocks[static_cast<size_t>(FindBlockIndexForTest("SP"))];
    EXPECT_EQ(sb.NIns, 1) << text;
    EXPECT_FALSE(sb.HasError) << text;
    // The block's variable list keeps all three names, in order.
    ASSERT_EQ(sb.AlphaVar.size(), 3u) << text;
    EXPECT_EQ(sb.Var(sb.AlphaVar[0]).UCName, "K");
  }
}

TEST_F(Routines, MaxCallsWarnsOnceUnlessWarningsAreOff) {
  const std::string body = "FUNCTION sq(x)\n$MaxCalls 3\nsq = x^2\nEND\nDUPLICATE i=1,5\ny[i] = sq(i)\nEND\n";
  for (const bool off : {false, true}) {
    SetUp();
    warnings.items.clear();
    ASSERT_EQ(Solve((off ? "$Warnings Off\n" : "") + body), 0) << alerts.last_text;
    // Past the limit the last values are reused.
    EXPECT_NEAR(Value("y[5]"), 16.0, 1e-12);
    const std::vector<std::string> want = off ? std::vector<std::string>{} : std::vector<std::string>{"MaxCalls exceeded in sq."};
    EXPECT_EQ(warnings.items, want) << "$Warnings Off: " << off;
  }
  FormatInfo().ShowWarnings = true;
}

TEST_F(Routines, FunctionCacheRunsTheBodyOncePerInput) {
  ASSERT_EQ(Solve("FUNCTION f(x)\n  f := 2*x\nEND\nz = f(3)\nz2 = f(3)\nz3 = f(4)*2 + f(3)\n"), 0)
      << alerts.last_text;
  EXPECT_NEAR(Value("z2"), 6.0, 1e-12);
  EXPECT_NEAR(Value("z3"), 22.0, 1e-12);
  EXPECT_EQ(Routine(FindRoutineNumber("F"))->NCalls, 2);
}

TEST_F(Routines, PrintWritesTheNamedFileInTheDocumentFolder) {
  ASSERT_EQ(Compile("FUNCTION f(x)\n  f := x\nEND\nz = 1\n"), 0) << alerts.last_text;
  const int n = FindRoutineNumber("F");
  char tmpl[] = "/tmp/zor_print_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string folder = tmpl;
  const double values[2] = {1.5, 2.0};
  RoutinePrint(n, 0, "out; rm -rf x.txt", folder, values, nullptr, 2);  // a plain name, no shell
  RoutinePrint(n, 0, "out; rm -rf x.txt", folder, values, nullptr, 1);
  std::ifstream in(folder + "/out; rm -rf x.txt");
  ASSERT_TRUE(in.good());
  std::string l1, l2, l3;
  std::getline(in, l1);
  std::getline(in, l2);
  EXPECT_FALSE(std::getline(in, l3));
  EXPECT_EQ(l1.substr(0, 6), "\"f(0)\"");
  EXPECT_NE(l1.find("1.5"), std::string::npos);
  EXPECT_EQ(std::count(l2.begin(), l2.end(), '\t'), 1);
  // A new solution starts the file afresh; mode 1 appends.
  Routine(n)->PrintFiles.clear();
  RoutinePrint(n, 0, "out; rm -rf x.txt", folder, values, nullptr, 1);
  RoutinePrint(n, 1, "out; rm -rf x.txt", folder, values, nullptr, 1);
  std::ifstream again(folder + "/out; rm -rf x.txt");
  int lines = 0;
  while (std::getline(again, l1)) ++lines;
  EXPECT_EQ(lines, 2);
  std::remove((folder + "/out; rm -rf x.txt").c_str());
  std::remove(folder.c_str());
}

TEST_F(Routines, SubprogramWithColonNeedsColonInCall) {
  EXPECT_EQ(Compile("SUBPROGRAM s(a : b)\n  b = 2*a\nEND\nCALL s(1, y)\n"), 183) << alerts.last_text;
  SetUp();
  // Without a colon in the header the split follows the equations.
  ASSERT_EQ(Solve("SUBPROGRAM s(a, b)\n  b = 2*a\nEND\nCALL s(1, y)\n"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("y"), 2.0, 1e-9);
}

TEST_F(Routines, DuplicateInMainAndInsideFunction) {
  ASSERT_EQ(Solve("FUNCTION total(a[1..3])\n"
                  "  s := 0\n"
                  "  DUPLICATE i=1,3\n"
                  "    s := s + a[i]\n"
                  "  END\n"
                  "  total := s\n"
                  "END\n"
                  "DUPLICATE k=1,3\n"
                  "  x[k] = k^2\n"
                  "  DUPLICATE j=1,k\n"
                  "    y[k,j] = j + x[k]\n"
                  "  END\n"
                  "END\n"
                  "w = total(x[1..3])\n"
                  "DUPLICATE k=3,1\n"
                  "  nothing[k] = 1\n"
                  "END\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("x[3]"), 9.0, 1e-12);
  EXPECT_NEAR(Value("y[3,3]"), 12.0, 1e-12);
  EXPECT_EQ(VariableIndexByName(MainBlock(), "y[1,2]"), 0);
  EXPECT_EQ(VariableIndexByName(MainBlock(), "nothing[1]"), 0);
  EXPECT_NEAR(Value("w"), 14.0, 1e-12);
  const FuncProcRec& r = *Routine(FindRoutineNumber("TOTAL"));
  // The loop jumps among labels above the range a text may use.
  int loopLabels = 0;
  for (const auto& e : r.Eqns) {
    EXPECT_TRUE(e->EqnLabel == 0 || e->EqnLabel > 30000) << e->EqnLabel;
    if (e->EqnLabel > 30000 && e->DuplicateInd != 0) ++loopLabels;
  }
  EXPECT_GE(loopLabels, 2);
}

TEST_F(Routines, DuplicateErrors) {
  EXPECT_EQ(Compile("DUPLICATE k=1\nx[k]=1\nEND\n"), 221);
  SetUp();
  EXPECT_EQ(Compile("DUPLICATE k=1,2\nDUPLICATE k=1,2\nx[k]=1\nEND\nEND\n"), 224);
  SetUp();
  EXPECT_EQ(Compile("DUPLICATE k=1,2\nDUPLICATE j=1,2\nx[k,j]=1\nEND\n"
                    "DUPLICATE i=1,2\ny[k,i]=1\nEND\nEND\n"),
            219);
}

TEST_F(Routines, CommonInFunctionAndSubprogram) {
  ASSERT_EQ(Solve("FUNCTION g(x)\n"
                  "  $COMMON k\n"
                  "  g := k*x\n"
                  "END\n"
                  "SUBPROGRAM sp(u : v)\n"
                  "  $COMMON k\n"
                  "  v = u + k\n"
                  "END\n"
                  "k = 10\n"
                  "z = g(2)\n"
                  "CALL sp(1 : t)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("z"), 20.0, 1e-12);
  EXPECT_NEAR(Value("t"), 11.0, 1e-9);
  const FuncProcRec& r = *Routine(FindRoutineNumber("G"));
  ASSERT_EQ(r.CommonPars.size(), 1u);
  EXPECT_EQ(r.CommonPars[0].ParVarNo, -VariableIndexByName(MainBlock(), "k"));
}

TEST_F(Routines, CommonAfterFirstModuleEquationGives252) {
  EXPECT_EQ(Compile("MODULE m(a : c)\n  c = a\n  $COMMON k\nEND\nk = 1\n"), 252);
  SetUp();
  EXPECT_EQ(Solve("FUNCTION g(x)\n  $COMMON k\n  k := x\n  g := x\nEND\nk = 1\nz = g(2)\n") != 0, true);
  EXPECT_TRUE(Said("is in $COMMON")) << alerts.last_text;
}

TEST_F(Routines, PrintStatementOfAFunctionWritesOneLinePerRun) {
  char tmpl[] = "/tmp/zor_print_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string folder = tmpl;
  struct DocumentFolder : SpecialNameService {
    std::string folder;
    std::string Text(const std::string& uc) override { return uc == "ZORFILEDIR$" ? folder + "/" : std::string(); }
  } names;
  names.folder = folder;
  SpecialNameService* hold = &SpecialNames();
  InstallSpecialNameService(&names);
  const int err = Solve("FUNCTION g(x)\n"
                        "  g := 2*x\n"
                        "  s$ := 'abc'\n"
                        "  PRINT 'prt.txt' x, g, s$\n"
                        "END\n"
                        "z = g(2)\n"
                        "w = g(3)\n");
  InstallSpecialNameService(hold);
  ASSERT_EQ(err, 0) << alerts.last_text;
  std::ifstream in(folder + "/prt.txt");
  std::string l1, l2, l3;
  ASSERT_TRUE(static_cast<bool>(std::getline(in, l1)));
  ASSERT_TRUE(static_cast<bool>(std::getline(in, l2)));
  EXPECT_FALSE(static_cast<bool>(std::getline(in, l3)));
  EXPECT_EQ(l1, "\"g(1)\"\t2\t4\tabc");
  EXPECT_EQ(l2, "\"g(2)\"\t3\t6\tabc");
  std::remove((folder + "/prt.txt").c_str());
  std::remove(folder.c_str());
}

TEST_F(Routines, TableHoldsAtMost750Routines) {
  std::string text;
  for (int i = 1; i <= 751; ++i)
    text += "FUNCTION f" + std::to_string(i) + "(x)\n  f" + std::to_string(i) + " := x\nEND\n";
  text += "z = 1\n";
  EXPECT_EQ(Compile(text), 40);
  EXPECT_TRUE(Said("750")) << alerts.last_text;
}

// The text ending inside a routine is refused naming the routine and the
// line of its header, with or without a last line of blanks; nothing after
// the header is taken as its body silently.
TEST_F(Routines, TextEndingInsideARoutineIsRefused) {
  struct Case {
    const char* text;
    const char* named;
  };
  const Case cases[] = {
      {"FUNCTION f(a)\n  f := 2*a\nz = 3\n", "FUNCTION f"},
      {"PROCEDURE p(a : b)\n  b := a\n", "PROCEDURE p"},
      {"MODULE M(p : q)\n  q = 2*p\n  x = 3\n  y = x + 1\n", "MODULE M"},
      {"SUBPROGRAM S(p : q)\n  q = 2*p\n", "SUBPROGRAM S"},
      {"MODULE M(p : q)\n  q = 2*p\nEND\nMODULE N(p : q)\n  q = p\n", "MODULE N"},
  };
  for (const Case& c : cases) {
    for (const char* tail : {"", "   \n", "\n  \n"}) {
      SetUp();
      const std::string text = std::string(c.text) + tail;
      EXPECT_NE(Solve(text), 0) << text;
      EXPECT_TRUE(Said(c.named)) << text << "\n" << alerts.last_text;
      EXPECT_TRUE(Said("has no END statement")) << text << "\n" << alerts.last_text;
      // The header's line is named and selected.
      const size_t header = text.find(c.named);
      const std::string line = std::to_string(std::count(text.begin(), text.begin() + static_cast<long>(header), '\n') + 1);
      EXPECT_TRUE(Said("begins in line " + line)) << text << "\n" << alerts.last_text;
      EXPECT_EQ(editor.SelectionStart(), static_cast<int>(header)) << text;
    }
  }
}

// A routine that an $INCLUDEd text file opens is closed in that file: the
// file ending inside it is refused naming the file and the header's line in
// it, and the main text after the $INCLUDE is not taken as its body.
TEST_F(Routines, IncludedFileEndingInsideARoutineIsRefused) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zor_routines_include_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    const char* file;
    const char* named;  // "" the file closes what it opens
    int line;
  };
  const Case cases[] = {
      {"FUNCTION g(a)\n  g := 2*a\n", "FUNCTION g", 1},
      {"\nMODULE M(p : q)\n  q = 2*p\n\n", "MODULE M", 2},
      {"FUNCTION g(a)\n  g := 2*a\nEND\nPROCEDURE p(a : b)\n  b := a\n", "PROCEDURE p", 4},
      {"FUNCTION g(a)\n  g := 2*a\nEND\n", "", 0},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::filesystem::path file = dir / "inc.txt";
    std::ofstream(file, std::ios::binary) << c.file;
    const std::string text = "$INCLUDE " + file.string() + "\nz = 3\n";
    if (*c.named == 0) {
      EXPECT_EQ(Solve(text), 0) << c.file << alerts.last_text;
      continue;
    }
    Solve(text);
    EXPECT_TRUE(Said(c.named)) << c.file << "\n" << alerts.last_text;
    EXPECT_TRUE(Said("begins in line " + std::to_string(c.line) + " of the included file inc.txt"))
        << c.file << "\n" << alerts.last_text;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// $COMMON shares main-program variables with a routine or module: in the
// main program it is refused with a message of its own.
TEST_F(Routines, CommonInTheMainProgramIsRefused) {
  EXPECT_NE(Compile("x = 1\n$COMMON x\ny = 2\n"), 0);
  EXPECT_TRUE(Said("$COMMON can only be used inside a function, procedure, module or subprogram"))
      << alerts.last_text;
  SetUp();
  ASSERT_EQ(Solve("MODULE M(p : q)\n  $COMMON x\n  q = p + x\nEND\nx = 1\nCALL M(2 : r)\n"), 0) << alerts.last_text;
  EXPECT_EQ(Value("r"), 3.0);
}

// An error found at the end of the text names a line that holds text, also
// when the text ends with lines of blanks.
TEST_F(Routines, ErrorAtTheEndOfTheTextNamesALineWithText) {
  const char* const texts[] = {
      "x = 1\nDUPLICATE i = 1, 3\n  y[i] = i\n",
      "x = 1\n$IF UnitSystem(SI)\ny = 2\n",
  };
  for (const char* body : texts) {
    for (const char* tail : {"", "   \n", "\n  \n\n"}) {
      SetUp();
      const std::string text = std::string(body) + tail;
      EXPECT_NE(Solve(text), 0) << text;
      const int from = editor.SelectionStart();
      ASSERT_LT(from, static_cast<int>(text.size())) << text << alerts.last_text;
      const size_t lineEnd = text.find('\n', static_cast<size_t>(from));
      const std::string line = text.substr(static_cast<size_t>(from), lineEnd - static_cast<size_t>(from));
      EXPECT_NE(line.find_first_not_of(' '), std::string::npos) << text << alerts.last_text;
    }
  }
}

// An error in a part of a one-line IF (its condition, its THEN or ELSE
// statement) selects the line from its IF, at the start of a line as well as
// indented.
TEST_F(Routines, ErrorInAPartOfAnIfLineSelectsTheLineFromItsIf) {
  const std::string lines[] = {
      "IF x >> 0 THEN f := 1",
      "IF x > 0 THEN f := 1 +* 3",
      "IF x > 0 THEN f := 1 ELSE f := 2 +* 3",
      "IF x > 0 THEN f := 1 ELSE f := 2 ELSE 3",
  };
  // A function's and a procedure's statements alike.
  const std::pair<std::string, std::string> kinds[] = {
      {"FUNCTION f(x)\n", "\nEND\nz = f(1)\n"},
      {"PROCEDURE p(x : f)\n", "\nEND\nCALL p(1 : z)\n"},
  };
  for (const auto& [head, tail] : kinds) {
    for (const std::string& line : lines) {
      for (const char* indent : {"", "  "}) {
        SetUp();
        const std::string text = head + std::string(indent) + line + tail;
        EXPECT_NE(Compile(text), 0) << text;
        size_t from = static_cast<size_t>(std::max(editor.SelectionStart(), 0));
        while (from < text.size() && (text[from] == ' ' || text[from] == '\n')) ++from;
        EXPECT_EQ(text.compare(from, line.size(), line), 0) << text << "selected from: " << text.substr(from);
      }
    }
  }
}

// GOTO names the labels of the text, 1 to 30000; the labels above belong to
// the jumps the compiler writes for IF blocks, REPEAT and RETURN.
TEST_F(Routines, GotoLabelsAtAndAroundTheLimits) {
  struct Case {
    const char* label;
    bool ok;
  };
  const Case cases[] = {{"1", true},      {"30000", true},  {"0", false},     {"30001", false},
                        {"30003", false}, {"32001", false}, {"32765", false}, {"32766", false},
                        {"32767", false}, {"99999", false}, {"100000", false},
                        // Leading zeros read as they do in a label.
                        {"0030000", true}, {"000000001", true}, {"0030001", false}};
  for (const Case& c : cases) {
    for (bool inIf : {false, true}) {
      SetUp();
      const std::string label = c.label;
      const std::string jump = inIf ? "  IF x > 0 THEN GOTO " + label + "\n" : "  GOTO " + label + "\n";
      const std::string text = "FUNCTION f(x)\n  f := 1\n  IF x > 5 THEN\n    f := 2\n  ENDIF\n"
                               "  REPEAT\n    f := f + 1\n  UNTIL f > 3\n" + jump +
                               "  f := 10\n" + (c.ok ? label + ": f := f + 1\n" : std::string()) +
                               "END\nz = f(1)\n";
      const int id = Compile(text);
      if (c.ok) {
        EXPECT_EQ(id, 0) << text << alerts.last_text;
      } else {
        EXPECT_TRUE(Said("must follow the GOTO keyword")) << text << alerts.last_text;
      }
    }
  }
  // A label written on a statement or on END is the text's own as well:
  // one the compiler gives (an IF block's, a REPEAT's, RETURN's, END's) is
  // refused there, not taken for the compiler's.
  for (const char* label : {"30003", "30005", "32766", "40001", "99999"}) {
    for (const char* stmt : {"f := f + 1", "END"}) {
      SetUp();
      const std::string text = std::string("FUNCTION f(x)\n  f := 1\n  IF x > 5 THEN\n    f := 2\n  ENDIF\n"
                                           "  IF x > 6 THEN f := 3\n  REPEAT\n    f := f + 1\n  UNTIL f > 3\n") +
                               label + ": " + stmt + "\n" + (std::string(stmt) == "END" ? "" : "END\n") + "z = f(1)\n";
      EXPECT_NE(Compile(text), 0) << text;
      EXPECT_TRUE(Said(std::string(MessageText(kMsgBadLabel)))) << text << alerts.last_text;
    }
  }
  // A REPEAT left open at END is refused as an ENDIF missing there is.
  SetUp();
  EXPECT_NE(Compile("FUNCTION f(x)\n  f := 0\n  REPEAT\n    f := f + 1\nEND\nz = f(1)\n"), 0);
  EXPECT_TRUE(Said(std::string(MessageText(kMsgUnbalancedRepeat)))) << alerts.last_text;
  SetUp();
  ASSERT_EQ(Solve("FUNCTION f(x)\n  f := 1\n  IF x > 0 THEN GOTO 30000\n  f := 2\n30000: END\nz = f(1)\n"), 0)
      << alerts.last_text;
  EXPECT_EQ(Value("z"), 1);
  // The highest label of the text, missing, is named as missing.
  SetUp();
  EXPECT_NE(Compile("FUNCTION f(x)\n  IF x > 5 THEN\n    f := 2\n  ENDIF\n  GOTO 30000\n  f := 1\nEND\nz = f(1)\n"), 0);
  EXPECT_TRUE(Said("label 30000 was not found")) << alerts.last_text;
  // The compiler's own jumps still run: IF blocks, REPEAT and RETURN.
  SetUp();
  ASSERT_EQ(Solve("FUNCTION f(x)\n  f := 0\n  IF x > 5 THEN\n    f := 2\n  ELSE\n    f := 1\n  ENDIF\n"
                  "  REPEAT\n    f := f + 1\n  UNTIL f > 3\n  IF x > 1 THEN RETURN\n  f := -f\nEND\n"
                  "a = f(9)\nb = f(1)\nc = f(3)\n"),
            0)
      << alerts.last_text;
  EXPECT_EQ(Value("a"), 4.0);
  EXPECT_EQ(Value("b"), -4.0);
  EXPECT_EQ(Value("c"), 4.0);
}

// The loops DUPLICATE writes inside a routine jump among labels of their
// own: the text's labels, whatever their number, neither clash with them
// nor reach into a loop.
TEST_F(Routines, DuplicateLoopsKeepTheirLabelsToThemselves) {
  const std::string loops = "FUNCTION f(n)\n  s := 0\n  DUPLICATE i = 1, n\n    DUPLICATE j = 1, i\n"
                            "      IF j > 1 THEN\n        s := s + j\n      ELSE\n        s := s + 100\n"
                            "      ENDIF\n    END\n  END\n";
  for (const char* label : {"1", "28001", "28002", "28003", "29999", "30000"}) {
    SetUp();
    const std::string text = loops + "  GOTO " + label + "\n  s := -1\n  " + label + ": f := s\nEND\nz = f(3)\n";
    ASSERT_EQ(Solve(text), 0) << text << alerts.last_text;
    EXPECT_EQ(Value("z"), 307.0) << label;
  }
  for (const char* label : {"28001", "28002", "30003", "30004"}) {
    SetUp();
    const std::string text = loops + "  GOTO " + label + "\n  f := s\nEND\nz = f(3)\n";
    EXPECT_NE(Compile(text), 0) << text;
  }
}

// A long routine: each IF block and DUPLICATE loop takes a pair of the
// compiler's labels, each REPEAT one of another range, so past a thousand IF
// blocks none meets a REPEAT, a loop or a label of the text; past the last
// pair the routine is refused naming itself, not run with jumps that meet.
TEST_F(Routines, ThousandsOfIfBlocksKeepTheirLabelsApart) {
  auto routine = [](int ifs) {
    std::string text = "FUNCTION f(x)\n  s := 0\n  i := 0\n  REPEAT\n    i := i + 1\n";
    for (int k = 1; k <= ifs; ++k) {
      const std::string n = std::to_string(k);
      if (k % 3 == 0)
        text += "    IF (x > " + n + ") THEN\n      s := s + 1\n    ELSE\n      s := s + 1000\n    ENDIF\n";
      else
        text += "    IF (x > " + n + ") THEN s := s + 1 ELSE s := s + 1000\n";
    }
    text += "    DUPLICATE j = 1, 2\n      s := s + 0.5\n    END\n"
            "  UNTIL (i >= 2)\n  GOTO 30000\n  s := -1\n  30000: f := s\nEND\n";
    return text;
  };
  // 1200 IF blocks and a loop: the IF labels run past where the REPEAT's once lay.
  ASSERT_EQ(Solve(routine(1200) + "y = f(600)\n"), 0) << alerts.last_text;
  EXPECT_EQ(Value("y"), 2 * (599 + 601 * 1000.0 + 1));
  // 1379 IF blocks and the loop (two pairs: its own and its test's) take
  // the last pair; one IF block more is refused.
  SetUp();
  ASSERT_EQ(Solve(routine(1379) + "y = f(2000)\n"), 0) << alerts.last_text;
  EXPECT_EQ(Value("y"), 2 * (1379 + 1));
  SetUp();
  EXPECT_NE(Solve(routine(1380) + "y = f(2000)\n"), 0);
  EXPECT_TRUE(Said("FUNCTION f has more IF blocks and DUPLICATE loops than one routine can hold (at most 1381)"))
      << alerts.last_text;
  // A label the text writes in an IF line is its own: one above 30000 is refused.
  SetUp();
  EXPECT_NE(Compile("FUNCTION f(x)\n  IF (x > 0) THEN 30003: f := 1\n  f := 2\nEND\nz = f(1)\n"), 0);
  EXPECT_TRUE(Said(std::string(MessageText(kMsgBadLabel)))) << alerts.last_text;
}

// A bubble sort in a procedure: IF compares two elements whose subscripts
// are known only at run time.
TEST_F(Routines, BubbleSortInAProcedure) {
  const double in[] = {7.5, -2, 3, 11, 0, 3, -8.25, 5};
  std::string text = "FUNCTION lower(a, b)\n  V[1] := a\n  V[2] := b\n  j := 1\n  lower := 0\n"
                     "  IF (V[j] < V[2]) THEN lower := 1\nEND\n"
                     "PROCEDURE sort(A[1..8] : W[1..8])\n"
                     "  DUPLICATE k = 1, 8\n    W[k] := A[k]\n  END\n"
                     "  n := 8\n"
                     "  REPEAT\n"
                     "    swapped := 0\n"
                     "    j := 1\n"
                     "    REPEAT\n"
                     "      IF (W[j] > W[j+1]) THEN\n"
                     "        t := W[j]\n        W[j] := W[j+1]\n        W[j+1] := t\n        swapped := 1\n"
                     "      ENDIF\n"
                     "      j := j + 1\n"
                     "    UNTIL j >= n\n"
                     "    n := n - 1\n"
                     "  UNTIL (swapped = 0) OR (n < 2)\n"
                     "END\n";
  for (int k = 0; k < 8; ++k) text += "X[" + std::to_string(k + 1) + "] = " + std::to_string(in[k]) + "\n";
  text += "CALL sort(X[1..8] : Y[1..8])\nl1 = lower(1, 2)\nl2 = lower(2, 1)\n";
  ASSERT_EQ(Solve(text), 0) << alerts.last_text;
  std::vector<double> sorted(std::begin(in), std::end(in));
  std::sort(sorted.begin(), sorted.end());
  for (int k = 0; k < 8; ++k) {
    const std::string name = "Y[" + std::to_string(k + 1) + "]";
    EXPECT_DOUBLE_EQ(Value(name.c_str()), sorted[static_cast<size_t>(k)]) << name;
  }
  EXPECT_EQ(Value("l1"), 1.0);
  EXPECT_EQ(Value("l2"), 0.0);
}

}  // namespace
}  // namespace zor
