// The Debug window's pages over real compilations and solutions: missing
// and redundant equations, the once-list, constrained variables and
// equations, unit problems and the traceback, with what a click reaches.
#include "windows/solution/debug_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <set>

#include "app/child_windows.h"
#include "core/binio.h"
#include "core/charsets.h"
#include "core/message_ids.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "equations/directives.h"
#include "equations/routines.h"
#include "equations/solution_state.h"
#include "solver/solver_state.h"
#include "tables/table_model.h"
#include "tables/table_view.h"
#include "solver/text_test_fixture.h"
#include "units/check/unitcheck.h"
#include "windows/solution/comp_flow.h"
#include "windows/solution/residuals_listing.h"
#include "windows/solution/solution_window.h"
#include "windows/solution/varinfo.h"

namespace zor {
namespace {

class RecordingDebugWindows : public DebugWindowHost {
 public:
  void ShowDebugWindow(DebugWindowMode mode, BlockRec* block) override {
    modes.push_back(mode);
    blocks.push_back(block);
  }
  std::vector<DebugWindowMode> modes;
  std::vector<BlockRec*> blocks;
};

class DebugPages : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallDebugWindowHost(&debug);
    InstallWindowHost(&windowTable);
    ClearTraceback();
    NoUnitCheckList().clear();
    FormatInfo().ShowLocal = true;
  }
  void TearDown() override {
    InstallDebugWindowHost(nullptr);
    InstallWindowHost(nullptr);
    ClearTraceback();
    EquationTextTest::TearDown();
  }
  DebugPage Page(DebugWindowMode mode, BlockRec* b = nullptr) { return BuildDebugPage(mode, b, memory); }
  static std::string All(const DebugPage& p) {
    std::string s;
    for (const std::string& l : DebugPageText(p)) s += l + "\n";
    return s;
  }
  // Page line of the first text equal to t; -1 none.
  static int LineOf(const DebugPage& p, const std::string& t) {
    for (const DebugText& x : p.texts)
      if (x.text == t) return x.line;
    return -1;
  }
  static bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
  BlockRec* BlockNamed(const std::string& uc) {
    for (auto& b : Blocks().blocks)
      if (b && b->UCName == uc) return b.get();
    return nullptr;
  }
  int VarNo(const BlockRec& b, const char* name) { return VariableIndexByName(b, name); }
  RecordingDebugWindows debug;
  WindowTableHost windowTable;
  DebugMemory memory;
};

TEST_F(DebugPages, AMissingEquationOpensTheWindowAndNamesTheSuspects) {
  // Five variables, four equations: the solve asks, the answer Yes opens the
  // page of missing equations on Main.
  EXPECT_NE(Solve("e = 1\nd = e + 1\nc = 2*d\na + b = c\n"), 0);
  ASSERT_EQ(debug.modes.size(), 1u);
  EXPECT_EQ(debug.modes[0], kDebugModeMissing);
  DebugPage p = Page(kDebugModeMissing);
  EXPECT_EQ(p.dof, 1);
  EXPECT_EQ(p.caption, "Debug");
  const std::string all = All(p);
  // The equations solved alone leave a + b = c with two unknowns: its block
  // is where an equation is missing.
  EXPECT_EQ(p.suspects, (std::vector<std::string>{"a", "b"})) << all;
  EXPECT_NE(all.find("Your problem definition is missing one equation that likely involves one or more of the "
                     "following variables."),
            std::string::npos)
      << all;
  EXPECT_NE(all.find(" Block "), std::string::npos) << all;
  EXPECT_NE(all.find("The problem seems to occur at block 1."), std::string::npos) << all;
  // a and b appear only in the last equation.
  EXPECT_TRUE(Has(p.once, "a")) << all;
  EXPECT_TRUE(Has(p.once, "b")) << all;
  EXPECT_FALSE(Has(p.once, "c")) << all;
  const DebugTarget* t = p.TargetAt(LineOf(p, "a"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->kind, DebugTarget::JumpToLine);
  EXPECT_EQ(t->editorLine, 4);
  EXPECT_TRUE(JumpToDebugLine(t->editorLine, t->name));
  const std::string text = editor.Text();
  EXPECT_EQ(text.substr(editor.SelStart(), editor.SelEnd() - editor.SelStart()), "a");
  EXPECT_EQ(editor.SelStart(), static_cast<int>(text.find("a + b")));
}

// The solution blocks as the blocking step would leave them, set by hand:
// block 2 has no equation, so the problem is placed after block 1.
TEST_F(DebugPages, SuspectsFollowTheBlockWithoutAnEquation) {
  ASSERT_EQ(Compile("e = 1\nd = e + 1\nc = 2*d\na + b = c\n"), 0);
  BlockRec& m = MainBlock();
  m.VarRefNo.clear();
  for (int k = 1; k <= m.NVars(); ++k) {
    m.Var(k).InUse = static_cast<int16_t>(k);
    m.Var(k).DebugBlock = 0;
    m.VarRefNo.push_back(static_cast<int16_t>(k));
  }
  m.Blocks = 3;
  const int blocks[] = {1, 3, 3, 3};
  for (int i = 0; i < 4; ++i) m.Equations[static_cast<size_t>(i)]->Block = blocks[i];
  const int16_t heldDebugBlock = m.Var(VarNo(m, "d")).DebugBlock;
  DebugPage p = Page(kDebugModeMissing);
  EXPECT_EQ(p.dof, 1);
  EXPECT_EQ(p.badBlock, 3);
  EXPECT_EQ(p.suspects, std::vector<std::string>{"d"});
  const std::string all = All(p);
  EXPECT_NE(all.find("Your problem definition is missing one equation that likely involves one or more of the "
                     "following variables."),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("may also help to identify the problem.  The problem seems to occur at block 2."),
            std::string::npos)
      << all;
  const int row = LineOf(p, "d");
  ASSERT_GT(row, 0);
  EXPECT_NE(all.find(" Block "), std::string::npos);
  // The block column holds 3; a click selects d on its equation's line.
  EXPECT_NE(DebugPageText(p)[static_cast<size_t>(row)].find("3"), std::string::npos);
  const DebugTarget* t = p.TargetAt(row);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->editorLine, 2);
  EXPECT_EQ(t->name, "d");
  // The page keeps its marks to itself.
  EXPECT_EQ(m.Var(VarNo(m, "d")).DebugBlock, heldDebugBlock);
  // The green link.
  const auto link = std::find_if(p.texts.begin(), p.texts.end(), [](const DebugText& x) { return x.link; });
  ASSERT_NE(link, p.texts.end());
  EXPECT_EQ(link->text, "Computational Flow Window");
  EXPECT_EQ(link->look, kLookGreen);

  // Degrees of freedom 0: the heading names the block; no block column.
  m.VarRefNo.pop_back();
  p = Page(kDebugModeMissing);
  EXPECT_EQ(p.dof, 0);
  EXPECT_NE(All(p).find("Module Main is missing equations that may involve  one or more of the following variables."),
            std::string::npos)
      << All(p);
  EXPECT_EQ(All(p).find(" Block "), std::string::npos);

  // Every block holding an equation: nothing is suspect.
  m.Equations[1]->Block = 2;
  p = Page(kDebugModeMissing);
  EXPECT_TRUE(p.suspects.empty());
  EXPECT_EQ(DebugPageText(p).back(), "Additional debug information is not available.  Sorry...");
}

TEST_F(DebugPages, RedundantEquationsAndTheOnceList) {
  EXPECT_NE(Solve("x = 2\ny = x + 1\nY = X + 1\n"), 0);
  DebugPage p = Page(kDebugModeMissing);
  EXPECT_EQ(p.dof, -1);
  EXPECT_TRUE(Has(p.redundant, "Y=X+1")) << All(p);
  EXPECT_NE(All(p).find("Your problem definition contains 1 too many equations.  The redundant equation(s) may "
                        "appear in the list"),
            std::string::npos);
  const DebugTarget* t = p.TargetAt(LineOf(p, "Y=X+1"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->editorLine, 3);
  EXPECT_TRUE(t->name.empty());
  EXPECT_FALSE(JumpToDebugLine(t->editorLine, t->name));
  const std::string text = editor.Text();
  EXPECT_EQ(text.substr(editor.SelStart(), editor.SelEnd() - editor.SelStart()), "Y = X + 1\n");
  // The list is kept by the window: a second page lists the same.
  const auto first = memory.redundant;
  p = Page(kDebugModeMissing);
  EXPECT_EQ(memory.redundant, first);
}

TEST_F(DebugPages, TooManyEquationsWithNoneFound) {
  ASSERT_EQ(Compile("x = 1\ny = 2\nz = 3\nw = 4\n"), 0);
  BlockRec& m = MainBlock();
  m.VarRefNo.assign({1, 2});
  m.Blocks = 4;
  for (int i = 0; i < 4; ++i) {
    m.Equations[static_cast<size_t>(i)]->Block = i + 1;
    m.Var(i + 1).DebugBlock = static_cast<int16_t>(i + 1);
  }
  DebugPage p = Page(kDebugModeMissing);
  EXPECT_EQ(p.dof, -2);
  EXPECT_TRUE(p.redundant.empty());
  const auto lines = DebugPageText(p);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Your problem definition contains 2 too many equations.");
  EXPECT_EQ(lines[1], "The Computational Flow Window may help to identify the problem.");
}

TEST_F(DebugPages, AnUnusedSubprogramInputIsListedOnce) {
  ASSERT_EQ(Compile("SUBPROGRAM S(u, v : w)\n  w = u*2\nEND\nCALL S(1, 2 : r)\n"), 0);
  BlockRec* s = BlockNamed("S");
  ASSERT_NE(s, nullptr);
  DebugPage p = Page(kDebugModeMissing, s);
  EXPECT_TRUE(Has(p.once, "v")) << All(p);
  EXPECT_FALSE(Has(p.once, "u")) << All(p);
  const DebugTarget* t = p.TargetAt(LineOf(p, "v"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->editorLine, 1);  // the header
  // Message 545 is split after its 104th character.
  const std::string msg = LoadMessage(kMsgVariablesAppearOnce);
  EXPECT_GE(LineOf(p, msg.substr(0, 104)), 0);
  EXPECT_GE(LineOf(p, msg.substr(104)), 0);
}

TEST_F(DebugPages, ConstrainedVariablesAndEquations) {
  ASSERT_EQ(Solve("SUBPROGRAM S(u : w)\n  w = u*2\nEND\nx + y = 3\nx - y = 1\nCALL S(5 : r)\n"), 0) << alerts.last_text;
  BlockRec& m = MainBlock();
  VariableRec& x = m.Var(VarNo(m, "x"));
  VariableRec& y = m.Var(VarNo(m, "y"));
  x.Lower = x.Value - 1e-100;  // within 1E-99 of its lower limit
  y.LowerVarNo = static_cast<int16_t>(VarNo(m, "x"));
  y.Value = x.Value;
  BlockRec* s = BlockNamed("S");
  ASSERT_NE(s, nullptr);
  VariableRec& u = s->Var(VarNo(*s, "u"));
  u.Lower = u.Value;  // an input: never listed
  m.Equations[0]->RelRes = 0.5;
  DebugPage p = Page(kDebugModeConstrained);
  EXPECT_EQ(p.caption, "Constrained Variable Information");
  EXPECT_EQ(p.constrainedVariables, (std::vector<std::string>{"x", "y"})) << All(p);
  const std::string all = All(p);
  EXPECT_NE(all.find("CONSTRAINED VARIABLES"), std::string::npos);
  EXPECT_NE(all.find("Routine"), std::string::npos);
  EXPECT_NE(all.find("CONSTRAINED EQUATIONS"), std::string::npos);
  EXPECT_EQ(p.constrainedEquations, std::vector<std::string>{"x+y=3"});
  const DebugTarget* t = p.TargetAt(LineOf(p, "x"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->kind, DebugTarget::ConstrainedVariable);
  EXPECT_TRUE(t->atLower);
  EXPECT_EQ(t->block, &m);
  // The Variable Information dialog opens on that row, Lower column current.
  {
    struct Capture : VarInfoDialogService {
      bool Open(const VarInfoCaller& c) override {
        VarInfoSession session(c);
        row = session.InitialRow();
        col = session.InitialColumn();
        var = session.RowVariable(row);
        return false;
      }
      int row = -1, col = -1, var = 0;
    } dialog;
    InstallVarInfoDialog(&dialog);
    OpenConstrainedVariable(*t);
    InstallVarInfoDialog(nullptr);
    EXPECT_EQ(dialog.var, VarNo(m, "x"));
    EXPECT_EQ(dialog.col, kVarInfoLower);
  }
  t = p.TargetAt(LineOf(p, "x+y=3"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->kind, DebugTarget::EquationMenu);
  EXPECT_EQ(p.clickColumns, 75);
}

TEST_F(DebugPages, CheckUnitsListsProblemsAndDisablingRemovesThem) {
  ASSERT_EQ(Solve("L1 = 2\nL2 = L1\nt = 3\n"), 0);
  DebugPage p = Page(kDebugModeCheckUnits);
  EXPECT_EQ(p.unitProblems, 0);
  EXPECT_EQ(DebugPageText(p).back(), "No unit problems were detected.");
  EXPECT_EQ(p.texts.back().look, kLookGreen);

  BlockRec& m = MainBlock();
  m.Var(VarNo(m, "L1")).Units = "m";
  m.Var(VarNo(m, "L2")).Units = "s";
  p = Page(kDebugModeCheckUnits);
  EXPECT_EQ(p.unitProblems, 1) << All(p);
  EXPECT_EQ(ErrorState, 0);
  const int row = LineOf(p, "L2=L1");
  ASSERT_GE(row, 0) << All(p);
  const DebugTarget* t = p.TargetAt(row);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->kind, DebugTarget::EquationMenu);
  EXPECT_EQ(p.TargetAt(row + 1), nullptr);  // a block equation only on its own line
  // "Disable Unit Checking" remembers the text and the page has nothing left.
  m.Equations[1]->PEqn = "~" + m.Equations[1]->PEqn;
  DisableUnitChecking(*t->eqn);
  EXPECT_EQ(NoUnitCheckList().back(), "L2=L1");
  p = Page(kDebugModeCheckUnits);
  EXPECT_EQ(p.unitProblems, 0) << All(p);
}

// Set Variable Units on an equation opens the Variable Information dialog on
// its variables; the Arrays table that exists is built again afterwards.
TEST_F(DebugPages, SetVariableUnitsRebuildsTheArraysTable) {
  ResetAllTables();
  FormatInfo().UseArrayWindow = true;
  ASSERT_EQ(Solve("A[1] = 2\nA[2] = A[1]*3\n"), 0) << alerts.last_text;
  BlockRec& m = MainBlock();
  m.UseArrayTable = true;
  ASSERT_TRUE(BuildArraysTable(true));
  struct SetUnits : VarInfoDialogService {
    bool Open(const VarInfoCaller&) override {
      BlockRec& b = MainBlock();
      b.Var(VariableIndexByName(b, "A[1]")).Units = "kg";
      return true;
    }
  } dialog;
  InstallVarInfoDialog(&dialog);
  const EquationRec* eqn = nullptr;
  for (const auto& e : m.Equations)
    if (e && e->PEqn.find("A[2]") != std::string::npos) eqn = e.get();
  ASSERT_NE(eqn, nullptr);
  EXPECT_TRUE(SetEquationVariableUnits(m, *eqn));
  InstallVarInfoDialog(nullptr);
  const TableRec* t = TableByID(kTableArrays, ArrayTablePosition("Main"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Col(1)->Title, "A[i]\r[kg]");
  ResetAllTables();
}

TEST_F(DebugPages, RoutineProblemsComeBeforeMainsAndFollowShowLocal) {
  ASSERT_EQ(Solve("FUNCTION f(L, t)\n  f = L + t\nEND\nL1 = 1\nL2 = L1\nv = f(2, 3)\n"), 0) << alerts.last_text;
  const int fn = FindRoutineNumber("f");
  ASSERT_GT(fn, 0);
  for (ParRec& par : Routine(fn)->Pars) {
    if (par.UCName == "L") par.Units = "m";
    if (par.UCName == "T") par.Units = "s";
  }
  BlockRec& m = MainBlock();
  m.Var(VarNo(m, "L1")).Units = "m";
  m.Var(VarNo(m, "L2")).Units = "s";
  DebugPage p = Page(kDebugModeCheckUnits);
  EXPECT_GE(p.unitProblems, 2) << All(p);
  const int title = LineOf(p, "Function f"), routineEq = LineOf(p, "f=L+t"), mainTitle = LineOf(p, "Main Program"),
            mainEq = LineOf(p, "L2=L1");
  ASSERT_GE(title, 0) << All(p);
  EXPECT_LT(title, routineEq);
  EXPECT_LT(routineEq, mainTitle);
  EXPECT_LT(mainTitle, mainEq);
  EXPECT_TRUE(std::find(p.rules.begin(), p.rules.end(), title) != p.rules.end());
  // A routine equation answers on its line and on its message's.
  ASSERT_NE(p.TargetAt(routineEq), nullptr);
  EXPECT_EQ(p.TargetAt(routineEq)->routine, fn);
  ASSERT_NE(p.TargetAt(routineEq + 1), nullptr);
  EXPECT_EQ(p.TargetAt(routineEq + 1)->eqn, p.TargetAt(routineEq)->eqn);
  FormatInfo().ShowLocal = false;
  p = Page(kDebugModeCheckUnits);
  EXPECT_EQ(LineOf(p, "f=L+t"), -1) << All(p);
  EXPECT_GE(LineOf(p, "L2=L1"), 0) << All(p);
}

// A unit problem of a CALL's output shows the CALL as the user wrote it, in
// Main, in a procedure's body and in a module's copy in Main, and names the
// set or routine it stands in.
TEST_F(DebugPages, CheckUnitsShowsACallAsWritten) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;  // in this order on the page
  };
  const Case cases[] = {
      {"SUBPROGRAM S(x : y)\n  y = 2 [m]*x\nEND\n$VarInfo h1 UNITS='s'\nCALL S(300 : h1)  { out }\n",
       {"CALL S(300 : h1)"}},
      {"PROCEDURE S(x : y)\n  y := 2 [m]*x\nEND\n$VarInfo h1 UNITS='s'\nz = 1; call S (300 : h1); w = 2\n",
       {"call S (300 : h1)"}},
      {"SUBPROGRAM S(x, w : y, v)\n  y = 2 [m]*x\n  v = w\nEND\n$VarInfo h2 UNITS='s'\n"
       "CALL S(300, 2*3 [m] : h1, h2)\n",
       {"CALL S(300, 2*3 [m] : h1, h2)"}},
      {"PROCEDURE I(x : y)\n  y := x\nEND\nPROCEDURE S(x : y)\n  CALL I(2 [m]*x : y)\nEND\n"
       "$VarInfo h1 UNITS='s'\nCALL S(300 : h1)\n",
       {"Main Program", "CALL S(300 : h1)"}},
      {"SUBPROGRAM I(x : y)\n  y = x\nEND\nMODULE S(x : y)\n$VarInfo y UNITS='s'\n  CALL I(2 [m]*x : y)\nEND\n"
       "CALL S(300 : h1)\n",
       {"Module S", "CALL I(2 [m]*x : y)", "Main Program", "S\\1: CALL I(2 [m]*x : y)"}},
      // Each output is quoted with its own CALL, not the line's first one
      // nor one in a comment.
      {"SUBPROGRAM S(x : y)\n  y = 2 [m]*x\nEND\n$VarInfo h1 UNITS='s'\n$VarInfo h2 UNITS='s'\n"
       "{CALL S(1 : h3)} \"CALL S(2 : h3)\" CALL S(300 : h1); CALL S(4 : h2) {CALL S(5 : h3)}\n",
       {"CALL S(300 : h1)", "CALL S(4 : h2)"}},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_EQ(Solve(c.text), 0) << c.text << alerts.last_text;
    const DebugPage p = Page(kDebugModeCheckUnits);
    int last = -1;
    for (const std::string& line : c.lines) {
      const int at = LineOf(p, line);
      EXPECT_GT(at, last) << c.text << " (" << line << ")\n" << All(p);
      last = at;
    }
    // The compiled form (h1=S(300,1)) is shown nowhere.
    EXPECT_EQ(All(p).find("=S("), std::string::npos) << All(p);
    EXPECT_EQ(All(p).find("=I("), std::string::npos) << All(p);
    EXPECT_EQ(All(p).find("h3"), std::string::npos) << All(p);
  }
}

// The Check Units page says how a unit name that two units answer to was
// read, as the console does: the ton is a mass, and the ton of refrigeration,
// which has no name of its own, is written out.
TEST_F(DebugPages, CheckUnitsSaysHowTonIsRead) {
  Solve("$VarInfo Q UNITS=kW\nQ = 5 [ton]\n");
  DebugPage p = Page(kDebugModeCheckUnits);
  bool said = false;
  for (const DebugText& x : p.texts)
    if (x.text.find("[ton] is read as ton (Mass); write 12000 [Btuh] for ton (Power).") != std::string::npos)
      said = true;
  EXPECT_TRUE(said) << All(p);
}

// A number written without its unit beside others that have units: the
// product takes the other factor's units and no equation shows a mismatch,
// so the page names the variable instead of reporting a clean check.
TEST_F(DebugPages, CheckUnitsListsVariablesWithoutUnitsBesideUnits) {
  ASSERT_EQ(Solve("P = 20 [W]\nt = 3600\nE = P*t\nn = 3\nm = 2*n\n"), 0);
  DebugPage p = Page(kDebugModeCheckUnits);
  EXPECT_EQ(p.unitProblems, 0) << All(p);
  EXPECT_EQ(p.variablesWithoutUnits, std::vector<std::string>{"t"}) << All(p);  // not n, m: no units there
  EXPECT_GE(LineOf(p, "Variables without units: t"), 0) << All(p);
  EXPECT_EQ(LineOf(p, "No unit problems were detected."), -1) << All(p);

  // Given its unit, t leaves the list, and the label E took from P alone
  // now shows as the mismatch it is.
  MainBlock().Var(VarNo(MainBlock(), "t")).Units = "s";
  p = Page(kDebugModeCheckUnits);
  EXPECT_TRUE(p.variablesWithoutUnits.empty()) << All(p);
  EXPECT_GE(LineOf(p, "The dimensions of E [W] and P * t [W * s] are inconsistent."), 0) << All(p);
}

// An equation whose check gives a variable units and still fails is shown
// with the verdict those units give: x takes m from L in x + x*L, after which
// the sum itself is the mismatch. One that gives nothing is checked once and
// shows its first verdict.
TEST_F(DebugPages, CheckUnitsShowsTheVerdictOfTheUnitsItGave) {
  ASSERT_EQ(Solve("L = 2\nz = 3\nz = x + x*L\nw = L\n"), 0);
  BlockRec& m = MainBlock();
  m.Var(VarNo(m, "L")).Units = "m";
  m.Var(VarNo(m, "z")).Units = "s";
  m.Var(VarNo(m, "w")).Units = "s";
  m.Var(VarNo(m, "x")).Units = "";
  FormatInfo().DoAutoSetUnits = true;
  DebugPage p = Page(kDebugModeCheckUnits);
  EXPECT_EQ(p.unitProblems, 2) << All(p);
  EXPECT_EQ(m.Var(VarNo(m, "x")).Units, "m");
  EXPECT_GE(LineOf(p, "The dimensions of x [m] and x * L [m * m] are inconsistent."), 0) << All(p);
  EXPECT_GE(LineOf(p, "The dimensions of w [s] and L [m] are inconsistent."), 0) << All(p);
}

// The page shows the verdicts the check after the compilation found while
// nothing they were made from has changed: the units of a variable (as the
// Variable Information dialog sets them), the unit system, a value in an
// exponent, the equations of a second solve. After each change the page
// says what the new state gives, and so does the console's verdict.
TEST_F(DebugPages, CheckUnitsFollowsWhatChangesAfterTheCompilation) {
  struct Case {
    const char* name;
    const char* text;
    std::function<void()> change;
    int before, after;
  };
  const UnitInfoRec units = UnitInfo();
  const std::vector<Case> cases = {
      {"units of a variable", "$VarInfo x UNITS=m\nL = 2 [m]\nx = L\n",
       [this] { MainBlock().Var(VarNo(MainBlock(), "x")).Units = "s"; }, 0, 1},
      {"units of a variable put right", "$VarInfo x UNITS=s\nL = 2 [m]\nx = L\n",
       [this] { MainBlock().Var(VarNo(MainBlock(), "x")).Units = "m"; }, 1, 0},
      {"unit system", "a = 30 [deg]\ny = sin(a)\n",
       [] { UnitInfo().Trig = TrigType::Radians; }, 0, 1},
      {"value in an exponent", "$VarInfo A UNITS=m^2\nL = 2 [m]\nn = 2\nA = L^n\n",
       [this] { MainBlock().Var(VarNo(MainBlock(), "n")).Value = 3; }, 0, 1},
      {"a second solve", "$VarInfo x UNITS=m\nL = 2 [m]\nx = L\n",
       [this] { ASSERT_EQ(Solve("$VarInfo x UNITS=m\nL = 2 [m]\nx = L*L\n"), 0); }, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnitInfo().Trig = TrigType::Degrees;
    ASSERT_EQ(Solve(c.text), 0);
    DebugPage p = Page(kDebugModeCheckUnits);
    EXPECT_EQ(p.unitProblems, c.before) << All(p);
    c.change();
    p = Page(kDebugModeCheckUnits);
    EXPECT_EQ(p.unitProblems, c.after) << All(p);
    EXPECT_EQ(UnitCheckVerdictLines().empty(), c.after == 0);
    // Asked again with nothing changed, the page says the same.
    EXPECT_EQ(Page(kDebugModeCheckUnits).unitProblems, c.after);
  }
  UnitInfo() = units;
}

// The console's verdict is the Check Units page as the window builds it:
// the count, then the page's lines trimmed, less the blank ones and the
// click hint. Over pages of each kind: routines, modules and subprograms
// shown locally or not, Main alone, nothing found, variables without units
// alone, an equation longer than a page line, module references, equations
// compiled again for each run ("~"), the decimal comma. The variables without
// units are those the check names beside units in any equation of Main.
TEST_F(DebugPages, TheConsoleVerdictIsTheCheckUnitsPageLineByLine) {
  const std::string modules =
      "FUNCTION f(L, t)\n  f = L + t\nEND\n"
      "PROCEDURE p(x : y)\n  y = x + 1 [s]\nEND\n"
      "MODULE md(a : b)\n  b = a + c\n  c = 2 [m]\n  d = 3 [s]\n  e = c + d\nEND\n"
      "SUBPROGRAM sp(u : w)\n  w = u + 5 [kg]\n  q = 2 [m]\n  r = q + w\nEND\n"
      "CALL md(3 [s] : z)\nCALL sp(2 [kg] : ww)\n"
      "L1 = 2 [m]\nt1 = 3 [s]\nL2 = L1 + t1\nv = f(2, 3)\nCALL p(L1 : yy)\n";
  const auto routineUnits = [] {
    for (ParRec& par : Routine(FindRoutineNumber("f"))->Pars) {
      if (par.UCName == "L") par.Units = "m";
      if (par.UCName == "T") par.Units = "s";
    }
  };
  std::string longSum = "L1 = 2 [m]\nt1 = 3 [s]\nL2 = L1 + t1";
  for (int k = 0; k < 60; ++k) longSum += " + 0*L1";
  struct Case {
    const char* name;
    std::string text;
    bool showLocal, comma;
    std::function<void()> change;  // after the solve
    const char* line;              // a line the verdict shows ("" none)
  };
  const std::vector<Case> cases = {
      {"routines and modules shown locally", modules, true, false, routineUnits, "Function f"},
      {"routines and modules, Main only", modules, false, false, routineUnits,
       "The dimensions of L1 [m] and t1 [s] are inconsistent."},
      {"module references", modules, true, false, {}, "md\\1: b=a+c"},
      {"Main alone", "L1 = 2 [m]\nt1 = 3 [s]\nL2 = L1 + t1\n", true, false, {}, "L2=L1+t1"},
      {"nothing found", "L1 = 2 [m]\nL2 = L1\n", true, false, {}, ""},
      {"variables without units alone", "P = 20 [W]\nt = 3600\nE = P*t\nn = 3\nm = 2*n\n", true, false, {},
       "Variables without units: t"},
      {"an equation longer than a line", longSum, true, false, {}, "The dimensions of L1 [m] and t1 [s] are inconsistent."},
      {"compiled for each run", "L1 = 2 [m]\nt1 = 3 [s]\nx = L1 + t1*Random(0,1)\n", true, false, {},
       "x=L1+t1*Random(0,1)"},
      {"decimal comma", "L1 = 2,5 [m]\nt1 = 3 [s]\nL2 = L1 + t1*0,5\nz = max(L1; t1)\n", true, true, {},
       "z=max(L1;t1)"},
  };
  const std::string hint = Trim(LoadMessage(kMsgEquationClickHint));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormatInfo().ShowLocal = c.showLocal;
    if (c.comma) SetDecimalCommaCharsets();
    ASSERT_EQ(Solve(c.text), 0) << alerts.last_text;
    if (c.change) c.change();
    const DebugPage page = Page(kDebugModeCheckUnits);
    std::vector<std::string> fromPage;
    if (page.unitProblems > 0 || !page.variablesWithoutUnits.empty()) {
      fromPage.push_back(UnitProblemsText(page.unitProblems));
      for (const std::string& l : DebugPageText(page))
        if (const std::string t = Trim(l); !t.empty() && t != hint) fromPage.push_back(t);
    }
    const std::vector<std::string> verdict = UnitCheckVerdictLines();
    EXPECT_EQ(verdict, fromPage) << All(page);
    EXPECT_EQ(UnitCheckVerdictText().Joined().size(),
              std::accumulate(verdict.begin(), verdict.end(), size_t{0},
                              [](size_t n, const std::string& l) { return n + l.size() + 1; }));
    if (*c.line != '\0') EXPECT_TRUE(Has(verdict, c.line)) << All(page);
    else EXPECT_TRUE(verdict.empty());

    std::vector<bool> named(static_cast<size_t>(MainBlock().NVars()) + 1, false);
    for (const auto& e : MainBlock().Equations)
      if (e && e->DoCheckUnits)
        for (int v : VariablesWithoutUnitsBesideUnits(*e)) named[static_cast<size_t>(v)] = true;
    std::vector<std::string> names;
    for (int16_t k : MainBlock().AlphaVar)
      if (named[static_cast<size_t>(k)] && MainBlock().Var(k).Name[0] != '@') names.push_back(MainBlock().Var(k).Name);
    EXPECT_EQ(page.variablesWithoutUnits, names);
    SetDecimalPointCharsets();
  }
  FormatInfo().ShowLocal = true;
}

// The working text keeps a blank inside a unit's brackets as an 8-bit byte;
// the console's lines are UTF-8 all the same.
TEST_F(DebugPages, TheConsoleVerdictIsUtf8) {
  ASSERT_EQ(Solve("T = 5 [N m]\nF = 2 [N]\nL = T/F\n"), 0);
  const std::vector<std::string> verdict = UnitCheckVerdictLines();
  ASSERT_FALSE(verdict.empty());
  for (const std::string& l : verdict) EXPECT_TRUE(IsValidUtf8(l)) << l;
  EXPECT_TRUE(std::any_of(verdict.begin(), verdict.end(),
                          [](const std::string& l) { return l.find("[N\xC2\xB7m]") != std::string::npos; }));
}

TEST_F(DebugPages, TracebackListsTheCallsAndGraysExternalOnes) {
  ASSERT_EQ(Solve("FUNCTION f(a)\n  f = a*2\nEND\nSUBPROGRAM S(u : w)\n  w = f(u)\nEND\nCALL S(5 : r)\n"), 0);
  BlockRec* s = BlockNamed("S");
  ASSERT_NE(s, nullptr);
  const int f = FindRoutineNumber("f");
  ASSERT_GT(f, 0);
  TracebackList.clear();
  TracebackList.push_back({nullptr, f, 3, Routine(f)->Eqns[0].get(), false, false});
  TracebackList.push_back({s, 0, 2, s->Equations[0].get(), false, true});
  TracebackList.push_back({&MainBlock(), 0, 1, MainBlock().Equations[0].get(), true, false});
  TracebackList.push_back({&MainBlock(), 0, 1, MainBlock().Equations[0].get(), false, false});
  DebugPage p = Page(kDebugModeTraceback);
  EXPECT_EQ(p.caption, "Traceback Information");
  const auto lines = DebugPageText(p);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[1].substr(0, 7), "Routine");
  EXPECT_EQ(lines[1].substr(18, 8), "Call No.");
  EXPECT_EQ(lines[1].substr(29, 8), "Equation");
  EXPECT_EQ(lines[2].substr(0, 1), "f");
  EXPECT_EQ(lines[2].substr(19, 1), "3");
  EXPECT_NE(lines[3].find("Private Equation"), std::string::npos);
  // From the first external entry on, every text is grey.
  for (const DebugText& t : p.texts) {
    if (t.line == 4 || t.line == 5) {
      EXPECT_EQ(t.look, kLookGray) << t.text;
    }
    if (t.line == 2) {
      EXPECT_EQ(t.look, kLookPlain) << t.text;
    }
  }
  // f's statement is reachable; the private and external entries are not.
  const DebugTarget* t = p.TargetAt(2);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->editorLine, 2);
  EXPECT_EQ(p.TargetAt(3), nullptr);
  EXPECT_EQ(p.TargetAt(4), nullptr);
  EXPECT_NE(p.TargetAt(5), nullptr);
}

TEST(DebugPieces, FormatRoutineEquation) {
  const std::string m(1, static_cast<char>(tok::IfTest));
  struct Case {
    std::string in, out;
  } cases[] = {
      {m + "(3,a,b)", "(a>b)"},
      {m + "(1,a,b)", "(a>=b)"},
      {"((" + m + "(5,x,y)))=0", "(x<>y)"},
      {"((a+b))", "(a+b)"},
      {"(((a)))", "(a)"},
      {"(a)+(b)", "(a)+(b)"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatRoutineEquation(c.in), c.out) << c.in;
}

TEST_F(DebugPages, ExpandBlockReferences) {
  ASSERT_EQ(Compile("SUBPROGRAM SUB(u : w)\n  w = u*2\nEND\nCALL SUB(1 : r)\n"), 0);
  const size_t k = static_cast<size_t>(std::find_if(Blocks().blocks.begin(), Blocks().blocks.end(),
                                                    [](const auto& b) { return b && b->UCName == "SUB"; }) -
                                       Blocks().blocks.begin());
  const std::string n = std::to_string(k);
  EXPECT_EQ(ExpandBlockReferences("@" + n + "\\X"), "SUB\\X");
  EXPECT_EQ(ExpandBlockReferences("a=@" + n + "\\X+@" + n + "\\Y"), "a=SUB\\X+SUB\\Y");
  EXPECT_EQ(ExpandBlockReferences("@99\\X"), "99\\X");
  EXPECT_EQ(ExpandBlockReferences("@x\\X"), "@x\\X");
  EXPECT_EQ(ExpandBlockReferences("@" + n + "\\LONGNAME", 5), "SUB\\L");
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// After each model the Computational Flow tree shows the blocks the
// Residuals window lists, none of them failed when the model solved, and a
// variable held by its limit inside a block is named on the constrained page.
TEST_F(DebugPages, FlowGroupsAreTheResidualBlocksAndAHeldVariableIsNamed) {
  struct Case {
    const char* text;
    bool solves;
    std::set<int> blocks;
    std::vector<std::string> constrained;
  };
  const std::vector<Case> cases = {
      {"x + y = 10\ny = 2*z\nz = 1\n", true, {}, {}},
      {"x^2 = 16\ny = ln(x)\n$VarInfo x GUESS=3\n", true, {}, {}},
      {"a + b = 3\na - b = 1\nc = a*b\n", true, {1, 2}, {}},
      {"$VarInfo x GUESS=1 LOWER=0 UPPER=3\nx*x + y = 30\ny - x = 1\n", false, {1}, {"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    warnings.items.clear();
    EXPECT_EQ(Solve(c.text) == 0, c.solves) << alerts.last_text;
    PrepareResidualsListing();
    const ResidualsListing l = BuildResidualsListing();
    std::set<int> listed;
    for (const auto& line : l.lines)
      if (line.eqn != nullptr && line.eqn->Block > 0) listed.insert(line.eqn->Block);
    EXPECT_EQ(listed, c.blocks);
    const FlowTree t = BuildFlowTree();
    ASSERT_FALSE(t.empty());
    std::set<int> shown;
    for (const FlowGroup& g : t.roots.back().groups) {
      if (g.kind != 0) continue;
      shown.insert(g.id);
      if (c.solves) {
        EXPECT_EQ(g.state, kFlowSolved) << g.text;
      }
    }
    EXPECT_EQ(shown, c.blocks);
    if (!c.solves) {
      EXPECT_EQ(Page(kDebugModeConstrained).constrainedVariables, c.constrained);
      // Stopped at a limit, the block is no ill-conditioned root.
      EXPECT_FALSE(HasWarning("ill-conditioned"));
    }
    // The values a failed block left are the last iteration's: the Solution
    // window shows its variables in grey.
    EXPECT_EQ(LastSolveReport().failedBlock, c.solves ? 0 : *c.blocks.begin());
  }
}

}  // namespace
}  // namespace zor
