// Test fixture for solving equation text end to end: compile driver,
// single-unknown pass, guess checks, blocking and the Newton solver, with
// headless alerts, warnings and editor.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/abort.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "equations/compile_state.h"
#include "equations/dispatch.h"
#include "equations/driver.h"
#include "equations/solve_driver.h"
#include "solver/install.h"

namespace zor::testing_support {

class EquationTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCompileState();
    ResetBlocks();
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
  }
  void TearDown() override {
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    InstallWarningHost(nullptr);
    InstallProgressHost(nullptr);
    Handlers() = StatementHandlers{};
    DriverHooks() = DriverServices{};
    AbortFlag = false;
    ResetAbortPolling();
  }
  // Compiles and solves; answers the error of the solution (0 when solved,
  // -1 when no solution was attempted).
  int Solve(const std::string& text) {
    editor.SetText(text);
    CompileOnly = false;
    alerts.last_text.clear();
    LastSolutionError = -1;
    CompileEquations(false, true);
    return LastSolutionError;
  }
  // Compiles only; answers the error state the compilation left.
  int Compile(const std::string& text) {
    editor.SetText(text);
    CompileOnly = true;
    alerts.last_text.clear();
    ErrorState = 0;
    CompileEquations(false, false);
    CompileOnly = false;
    return ErrorState;
  }
  double Value(const char* name) {
    int k = VariableIndexByName(MainBlock(), name);
    EXPECT_GT(k, 0) << name;
    return k > 0 ? MainBlock().Var(k).Value : NAN;
  }
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
};

}  // namespace zor::testing_support
