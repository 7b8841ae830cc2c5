// Test fixture for solving equation text end to end with the program's own
// engine start-up (every subsystem wired as in zor-cli), headless alerts,
// warnings and editor.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "app/engine.h"
#include "core/abort.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "equations/compile_state.h"
#include "equations/dispatch.h"
#include "equations/driver.h"
#include "solver/solve_driver.h"

namespace zor::testing_support {

// An equation text that must fail to solve, and a part of the message its
// alert must show.
struct SolveErrorCase {
  const char* eq;
  const char* text;
};

class EquationTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    ResetCompileState();
    ResetBlocks();
    ErrorState = 0;
    AbortFlag = false;
    StopCriteria() = StopCriteriaRec{};
    FormatInfo().DontEnhanceConvergence = false;
    InstallEditorHost(&editor);
    InstallAlertHost(&alerts);
    InstallWarningHost(&warnings);
  }
  void TearDown() override {
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    InstallWarningHost(nullptr);
    InstallProgressHost(nullptr);
    AbortFlag = false;
    ResetAbortPolling();
  }
  // Compiles and solves; answers the error of the solution (0 when solved,
  // -1 when no solution was attempted). The whole report stays in `report`.
  int Solve(const std::string& text) {
    editor.SetText(text);
    CompileOnly = false;
    alerts.last_text.clear();
    report = CompileEquations(false, true);
    return report.ran ? report.error : -1;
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
  // Whether a warning holding part was given.
  bool HasWarning(const std::string& part) const {
    for (const auto& w : warnings.items)
      if (w.find(part) != std::string::npos) return true;
    return false;
  }
  // Solves each case after a fresh set-up and expects it to fail with an
  // alert that holds the case's text.
  void ExpectSolveErrors(std::span<const SolveErrorCase> cases) {
    for (const SolveErrorCase& c : cases) {
      SetUp();
      EXPECT_NE(Solve(c.eq), 0) << c.eq;
      EXPECT_NE(alerts.last_text.find(c.text), std::string::npos) << c.eq << ": "
                                                                   << alerts.last_text;
    }
  }
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  SolveReport report;  // of the last Solve()
};

// The same with the default unit settings (SI, C, kPa, kJ, mass) and no
// warnings after each set-up; the settings found at the first set-up come
// back at tear-down.
class DefaultUnitsTextTest : public EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    if (!savedUnits_) savedUnits_ = UnitInfo();
    UnitInfo() = UnitInfoRec{};
    warnings.items.clear();
  }
  void TearDown() override {
    if (savedUnits_) UnitInfo() = *savedUnits_;
    EquationTextTest::TearDown();
  }

 private:
  std::optional<UnitInfoRec> savedUnits_;
};

}  // namespace zor::testing_support
