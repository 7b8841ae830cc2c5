// The compile summary sentence and the degrees of freedom it sets.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/run_context.h"
#include "equations/compile_state.h"
#include "equations/dispatch.h"
#include "equations/services.h"
#include "equations/driver.h"
#include "equations/solver_service.h"
#include "equations/summary.h"

namespace zor {
namespace {

// A block with n equations and v referenced variables.
void Fill(BlockRec& b, int equations, int variables) {
  // Emptied first so that a test can fill the same block again with other counts, as the module
  // test does with block m.
  b.Equations.clear();
  for (int i = 0; i < equations; ++i) {
    auto e = std::make_unique<EquationRec>();
    e->PEqn = "x" + std::to_string(i) + "=1";
    b.Equations.push_back(std::move(e));
  }
  // Fresh records drop whatever an earlier fill left in them; the loop below then numbers them
  // from 1, not 0.
  b.Variable.assign(static_cast<size_t>(variables), VariableRec{});
  b.AlphaVar.clear();
  for (int k = 1; k <= variables; ++k) {
    // InUse and AlphaVar both receive the numbers 1 to variables, so the alphabetical list names
    // every record exactly once.
    b.Var(k).InUse = static_cast<int16_t>(k);
    b.AlphaVar.push_back(static_cast<int16_t>(k));
  }
}

// The summary reads process-wide state (compile state, blocks, character sets, settings), so each
// test starts by resetting all of it. SetUp may also be called in the middle of a test.
class SummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCompileState();
    ResetBlocks();
    SetDecimalPointCharsets();
    // The whole record is replaced, so that a field set by an earlier test cannot leak in. With
    // Language 0 the expected sentences are English.
    SummarySettings() = SummaryContext{};
    SummarySettings().Language = 0;
  }
  void TearDown() override { SummarySettings() = SummaryContext{}; }
};

// In each row dof is the variables less the equations, the parametric count and the integration
// count: the integration row gives 5 - 2 - 1 - 2 = 0 and the over row 2 - 2 - 1 = -1. Zero brings
// the sentence with the compilation time, any other value a complaint, except in min/max mode.
TEST_F(SummaryTest, Sentences) {
  struct Row {
    const char* name;
    int equations, variables, parametric, integration;
    bool minmax;
    std::string expected;
    int dof;
  };
  const Row rows[] = {
      {"well posed", 3, 3, 0, 0, false,
       "There are 3 equations and 3 variables.  No syntax errors were detected.  Compilation time: .2 sec", 0},
      {"under", 1, 2, 0, 0, false,
       "There is one equation and 2 variables.  The problem is underspecified and cannot be solved.", 1},
      {"over", 2, 2, 1, 0, false,
       "There are 2 equations and 2 variables with 1 set in the Parametric table.  The problem is "
       "overspecified and cannot be solved.",
       -1},
      {"integration", 2, 5, 1, 2, false,
       "There are 2 equations and 5 variables with 2 variables used for integration and 1 set in the "
       "Parametric table.  No syntax errors were detected.  Compilation time: .2 sec",
       0},
      {"one variable", 1, 1, 0, 0, false,
       "There is one equation and one variable.  No syntax errors were detected.  Compilation time: .2 sec", 0},
      {"min/max, 3 free", 1, 4, 0, 0, true, "There is one equation and 4 variables.  ", 3},
      {"min/max, 12 free", 1, 13, 0, 0, true, LoadMessage(kMsgTooManyDegreesOfFreedom), 12},
  };
  for (const Row& r : rows) {
    // Run again for every row, since all rows share the main block and the global state that the
    // previous row has changed.
    SetUp();
    BlockRec& m = MainBlock();
    Fill(m, r.equations, r.variables);
    m.NEqnIntegralVars = r.integration;
    ActiveRun().MinMaxMode = r.minmax;
    // The two ticks lie 250 apart, which must be shown as ".2 sec". Fixed ticks keep the expected
    // text independent of the speed of the machine.
    CompileStartTick = 1000;
    CompileEndTick = 1250;
    EXPECT_EQ(CompileStatisticsText(m, r.parametric), r.expected) << r.name;
    // DegreesOfFreedom is set as a side effect of building the sentence, so it can be checked only
    // after that call.
    EXPECT_EQ(DegreesOfFreedom, r.dof) << r.name;
    EXPECT_EQ(CurrentEquation, nullptr);
  }
  // The last rows switch the mode on and TearDown restores only the summary settings, so it is
  // switched off here.
  ActiveRun().MinMaxMode = false;
}

TEST_F(SummaryTest, ModulesAndDiagramEquations) {
  BlockRec m;
  m.Tag = 2;
  m.Name = "PUMP";
  Fill(m, 1, 2);
  // The counts are those of the "under" row above, but a block with a module's tag and name is
  // named in the sentence in place of "The problem".
  EXPECT_EQ(CompileStatisticsText(m, 0),
            "There is one equation and 2 variables.  Module PUMP is underspecified and cannot be solved.");
  m.isSubProgram = true;
  // Two equations for two variables would be well posed in the main block; in a subprogram without
  // outputs the same counts must still give a complaint.
  Fill(m, 2, 2);
  EXPECT_EQ(CompileStatisticsText(m, 0),
            "There are 2 equations and 2 variables.  Subprogram PUMP is missing one or more equations since it "
            "currently does not have any outputs.");

  // Equations made from Diagram inputs count only when they set a value.
  BlockRec& main = MainBlock();
  Fill(main, 3, 3);
  main.Equations[0]->isDiagramEqn = true;
  main.Equations[1]->isDiagramEqn = true;
  // Of the three equations, the first is a Diagram equation that keeps its plain text and is left
  // out, the second counts because of its new text, and the third is an ordinary one: 2 in all.
  main.Equations[1]->PEqn = "~@X=1";
  EXPECT_EQ(CountBlockEquations(main), 2);
}

// The argument is a whole number of tenths: 105 is 10.5. Below one second no zero stands before
// the separator, so 3 gives ".3".
TEST_F(SummaryTest, TenthsOfASecond) {
  EXPECT_EQ(FormatTenths(12), "1.2");
  EXPECT_EQ(FormatTenths(3), ".3");
  EXPECT_EQ(FormatTenths(0), ".0");
  EXPECT_EQ(FormatTenths(105), "10.5");
  // The separator comes from the global character sets, so switching them changes the result of
  // the same call from "1.2" to "1,2".
  SetDecimalCommaCharsets();
  EXPECT_EQ(FormatTenths(12), "1,2");
  SetDecimalPointCharsets();
}

TEST_F(SummaryTest, FrenchNeedsTheLanguageFile) {
  SummarySettings().Language = 1;
  BlockRec& m = MainBlock();
  Fill(m, 2, 2);
  CompileStartTick = CompileEndTick = 0;
  // Only the parts with a built-in French wording change; the sentence on syntax errors stays
  // English. The bytes C3 A9 are the UTF-8 form of an accented e, and equal ticks give ".0".
  EXPECT_EQ(CompileStatisticsText(m, 0),
            "Il y a 2 \xC3\xA9quations et 2 variables.  No syntax errors were detected.  Temps de compilation: .0 sec");
  // A French locale without ZOR.FRA in the program folder keeps English.
  SummarySettings().Language = -1;
  // With Language -1 the locale of the environment is put to the test. Only the first ten
  // characters are compared, enough to tell the two languages apart.
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  EXPECT_EQ(CompileStatisticsText(m, 0).substr(0, 10), "There are ");
  unsetenv("LC_ALL");
}

// ---- Summaries of compiled texts (the equation compiler at work) ----

class CompiledSummaryTest : public SummaryTest {
 protected:
  void SetUp() override {
    SummaryTest::SetUp();
    // Default handlers replace those installed in the process, so the compile runs without them;
    // TearDown puts the held ones back.
    Handlers() = StatementHandlers{};
    // The compile alone: no equation is solved while compiling, whatever
    // solver an earlier test of the process left installed.
    SetSolverService(nullptr);
    InstallEditorHost(&editor);
    InstallAlertHost(&alerts);
    ErrorState = 0;
    AbortFlag = false;
  }
  // The hosts are members of the fixture, so the global pointers to them are cleared before the
  // fixture is destroyed.
  void TearDown() override {
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    Handlers() = heldHandlers;
    SetSolverService(heldSolver);
    SummaryTest::TearDown();
  }
  // The summary shown by the Check command for the text.
  std::string Check(const std::string& text) {
    // The editor must hold the text before the compile starts. The summary is not returned but
    // arrives as the last text of the alert host.
    editor.SetText(text);
    CompileOnly = true;
    CompileEquations(true, false);
    return alerts.last_text;
  }
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  // Taken once, when the fixture is made.
  StatementHandlers heldHandlers = Handlers();
  SolverService* heldSolver = SolverServices();
};

TEST_F(CompiledSummaryTest, WellUnderAndOverSpecifiedTexts) {
  if (!EquationCompilerAvailable()) GTEST_SKIP() << "the equation compiler is not part of the build yet";
  std::string t = Check("x + y = 3\nx - y = 1");
  // The time differs from run to run, so the comparison stops in front of it.
  EXPECT_EQ(t.substr(0, t.find("  Compilation time:")),
            "There are 2 equations and 2 variables.  No syntax errors were detected.");
  EXPECT_EQ(DegreesOfFreedom, 0);
  EXPECT_TRUE(EquationsCompiled);

  t = Check("a = b + c\nb = 2");
  EXPECT_EQ(t, "There are 2 equations and 3 variables.  The problem is underspecified and cannot be solved.");
  EXPECT_EQ(DegreesOfFreedom, 1);

  t = Check("p = 1\np + q = 4\nq = 2");
  EXPECT_EQ(t, "There are 3 equations and 2 variables.  The problem is overspecified and cannot be solved.");
  EXPECT_EQ(DegreesOfFreedom, -1);
}

// The time given covers the whole compile, the unit check after the text
// included: a unit check that takes a quarter of a second shows.
TEST_F(CompiledSummaryTest, CompilationTimeCoversTheUnitCheck) {
  if (!EquationCompilerAvailable()) GTEST_SKIP() << "the equation compiler is not part of the build yet";
  struct SlowUnitCheck : UnitCheckService {
    void CheckAfterCompile() override { std::this_thread::sleep_for(std::chrono::milliseconds(250)); }
  } slow;
  InstallUnitCheckService(&slow);
  const std::string t = Check("x + y = 3\nx - y = 1");
  // Taken out before the assertion below, which can leave the test early: the service is a local
  // object and must not stay installed after its scope ends.
  InstallUnitCheckService(nullptr);
  const size_t at = t.find("Compilation time: ");
  ASSERT_NE(at, std::string::npos) << t;
  // The label is 18 characters long. What follows begins like ".2 sec", so a zero is put in front,
  // and stod stops at the blank.
  const double seconds = std::stod("0" + t.substr(at + 18));
  // A pause of 0.25 s may be shown as .2, hence the lower bound; there is no upper one, as a busy
  // machine may take longer.
  EXPECT_GE(seconds, 0.2) << t;
}

}  // namespace
}  // namespace zor
