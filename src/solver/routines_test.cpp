// User routines end to end: FUNCTION and PROCEDURE bodies, CALL, MODULE and
// SUBPROGRAM, DUPLICATE and $COMMON, compiled from equation text and solved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/abort.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/tokens.h"
#include "equations/compile_state.h"
#include "equations/dispatch.h"
#include "equations/driver.h"
#include "equations/routines.h"
#include "equations/solve_driver.h"
#include "solver/install.h"
#include "solver/solver_state.h"

namespace zor {
namespace {

class Routines : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDecimalPointCharsets();
    ResetCompileState();
    ResetBlocks();
    DisposeUserRoutines();
    Handlers() = StatementHandlers{};
    DriverHooks() = DriverServices{};
    ErrorState = 0;
    AbortFlag = false;
    StopCriteria() = StopCriteriaRec{};
    FormatInfo().DontEnhanceConvergence = false;
    InstallEditorHost(&editor);
    InstallAlertHost(&alerts);
    InstallWarningHost(&warnings);
    InstallSolverService();
    InstallUserRoutines();
  }
  void TearDown() override {
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    InstallWarningHost(nullptr);
    Handlers() = StatementHandlers{};
    DriverHooks() = DriverServices{};
    AbortFlag = false;
    ResetAbortPolling();
    DisposeUserRoutines();
  }
  // Compiles without solving; answers the error id left by the report.
  int Compile(const std::string& text) {
    editor.SetText(text);
    CompileOnly = true;
    alerts.last_text.clear();
    ErrorState = 0;
    CompileEquations(false, false);
    return alerts.last_text.empty() ? 0 : ReportedId();
  }
  // Id of the message shown last: the message whose longest fixed piece of
  // text the alert holds.
  int ReportedId() {
    for (int id : {1, 3, 7, 15, 31, 32, 34, 35, 36, 38, 39, 40, 41, 80, 83, 84, 88, 90, 91, 92, 171,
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
  int Solve(const std::string& text) {
    editor.SetText(text);
    CompileOnly = false;
    alerts.last_text.clear();
    LastSolutionError = -1;
    CompileEquations(false, true);
    return LastSolutionError;
  }
  double Value(const char* name) {
    int k = VariableIndexByName(MainBlock(), name);
    EXPECT_GT(k, 0) << name;
    return k > 0 ? MainBlock().Var(k).Value : NAN;
  }
  bool Said(const std::string& piece) { return alerts.last_text.find(piece) != std::string::npos; }
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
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
  // The REPEAT label and the jump back to it.
  int label = -1;
  for (size_t i = 0; i < r.Eqns.size(); ++i)
    if (r.Eqns[i]->EqnLabel == 32001) label = static_cast<int>(i);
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
      {"CALL nothere(1 : y)\n", 15},
      {"CALL ERROR('bad', 1)\n", 171},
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

}  // namespace
}  // namespace zor
namespace zor {
TEST(RoutinesDebug, Dump) {
  const char* text = std::getenv("RT_TEXT");
  if (text == nullptr) return;
  SetDecimalPointCharsets();
  ResetCompileState();
  ResetBlocks();
  DisposeUserRoutines();
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  InstallEditorHost(&editor);
  InstallAlertHost(&alerts);
  InstallSolverService();
  InstallUserRoutines();
  editor.SetText(text);
  CompileOnly = std::getenv("RT_SOLVE") == nullptr;
  CompileEquations(false, !CompileOnly);
  printf("alert: %s\n", alerts.last_text.c_str());
  for (int i = 1; i <= RoutineCount(); ++i) {
    FuncProcRec* r = Routine(i);
    if (!r) continue;
    printf("routine %d %s NPars %d NOuts %d\n", i, r->Name.c_str(), r->NPars, r->NOuts);
    for (size_t k = 0; k < r->Eqns.size(); ++k) {
      printf("  [%zu] label %d '%s' :", k, r->Eqns[k]->EqnLabel, r->Eqns[k]->PEqn.c_str());
      for (int t : r->Eqns[k]->PolArray) printf(" %d", t);
      if (k < r->Links.size()) printf("  | kind %d next %d goto %d then %d else %d", r->Links[k].kind, r->Links[k].next, r->Links[k].gotoIdx, r->Links[k].thenIdx, r->Links[k].elseIdx);
      printf("\n");
    }
  }
  for (auto& bp : Blocks().blocks) {
    printf("block %s tag %d\n", bp->Name.c_str(), bp->Tag);
    for (auto& e : bp->Equations) {
      printf("  '%s' skip %d:", e->PEqn.c_str(), e->Skip);
      for (int t : e->PolArray) printf(" %d", t);
      printf("\n");
    }
    for (auto& v : bp->Variable) printf("  var %s = %g inuse %d\n", v.Name.c_str(), v.Value, v.InUse);
  }
  InstallEditorHost(nullptr);
  InstallAlertHost(nullptr);
}
}  // namespace zor
