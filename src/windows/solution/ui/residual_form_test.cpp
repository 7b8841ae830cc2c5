// The Residuals and Computational Flow windows after real solutions: the
// rendered listing, the status line, double presses, the unit-check
// commands, the flow grids and their sorting, Find, printing and
// screenshots.
#include <gtest/gtest.h>

#include <QAction>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeView>
#include <memory>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/document_state.h"
#include "core/ui/gform.h"
#include "equations/directives.h"
#include "equations/vartable.h"
#include "reports/print/line_printer.h"
#include "reports/print/recording_surface.h"
#include "windows/solution/varinfo.h"
#include "solver/text_test_fixture.h"
#include "windows/solution/ui/comp_flow_form.h"
#include "windows/solution/ui/residual_form.h"
#include "core/ui/screenshot.h"

namespace zor {
namespace {

// Keeps the text of each alert in order and then lets the headless host answer it, so a test can
// read the last message with texts.back() while the program gets its usual reply.
class RecordingAlerts : public HeadlessAlertHost {
 public:
  int ShowMessage(const std::string& text, int kind, int help) override {
    texts.push_back(text);
    return HeadlessAlertHost::ShowMessage(text, kind, help);
  }
  std::vector<std::string> texts;
};

// Puts a Residuals and a Computational Flow window into a real main window around the equation
// editor of the base fixture. The child-window table is headless: it records which window came to
// the front and which variable was located, and the tests read those records.
class ResultWindowsTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    // The unit state of the equations is part of what is tested, so a solve has to check units by
    // itself.
    FormatInfo().AutoCheckUnits = true;
    InstallAlertHost(&recorded);
    windows.Create(kSlotEquations, "Equations");
    InstallChildWindows(&windows);
    // The list belongs to the program and not to the fixture, so entries from an earlier test
    // would switch off checks in this one. TearDown empties it again for the same reason.
    NoUnitCheckList().clear();
    mainWindow = std::make_unique<ZorMainWindow>();
    mainWindow->resize(900, 560);
    residuals = new TResidualForm;
    mainWindow->AddChild(residuals, -1)->setGeometry(0, 0, 700, 300);
    flow = new TCompFlowForm;
    mainWindow->AddChild(flow, -1)->setGeometry(0, 300, 760, 260);
    mainWindow->show();
  }
  void TearDown() override {
    // The main window goes first, while the child-window table and the document its forms work on
    // are still in place. The table is a member of the fixture, so the program's pointer to it is
    // cleared next.
    mainWindow.reset();
    InstallChildWindows(nullptr);
    NoUnitCheckList().clear();
    EquationTextTest::TearDown();
  }
  // Finds the first listing line that holds an equation and contains the given text, or -1. Lines
  // without an equation, such as the headings, are skipped. Assignments are listed without blanks,
  // so "x + y = A" is looked up as "x+y=A".
  int LineOfText(const std::string& part) const {
    const auto& lines = residuals->Listing().lines;
    for (size_t k = 0; k < lines.size(); ++k)
      if (lines[k].eqn && lines[k].text.find(part) != std::string::npos) return static_cast<int>(k);
    return -1;
  }
  // Relies on one text block per listing line, so an index from LineOfText also addresses the
  // display. A block number past the end gives an empty string.
  std::string DisplayLine(int k) const {
    return residuals->Display()->document()->findBlockByNumber(k).text().toStdString();
  }

  RecordingAlerts recorded;
  HeadlessChildWindows windows;
  std::unique_ptr<ZorMainWindow> mainWindow;
  TResidualForm* residuals = nullptr;
  TCompFlowForm* flow = nullptr;
};

// A has the value 2^2 = 4, so x + y = 4 and x - y = 1 form a block with x = 2.5 and y = 1.5. The
// last equation adds metres to seconds, which gives the tests one equation with a unit fault.
constexpr const char* kProblem =
    "L = 2 [m]\n"
    "A = L^2\n"
    "x + y = A\n"
    "x - y = 1 [m^2]\n"
    "t = 3 [s]\n"
    "z = L + t\n";

TEST_F(ResultWindowsTest, ListingRendersBoldRunsAndStatusLineFollowsTheMouse) {
  ASSERT_EQ(Solve(kProblem), 0);
  residuals->ShowInMainWindow();
  ASSERT_FALSE(residuals->IsEmpty());
  EXPECT_EQ(DisplayLine(0), "There are a total of 6 equations.");
  const int block = LineOfText("x+y=A");
  ASSERT_GT(block, 0);
  // The block's unknowns are bold in the rendered text.
  const QTextBlock tb = residuals->Display()->document()->findBlockByNumber(block);
  bool boldX = false;
  // A fragment is a run of one character format. A fragment that is exactly "x" therefore exists
  // only where its format differs from the neighbouring text; in an evenly formatted line boldX
  // stays false.
  for (auto it = tb.begin(); !it.atEnd(); ++it)
    if (it.fragment().text() == "x") boldX = it.fragment().charFormat().fontWeight() == QFont::Bold;
  EXPECT_TRUE(boldX);

  // The units are written into the variable table after the window was built. The status line has
  // to read them at the moment of hovering and not from the listing.
  for (auto& v : MainBlock().Variable)
    if (v.Name == "x" || v.Name == "y" || v.Name == "A") v.Units = "m^2";
  residuals->HoverLine(block);
  EXPECT_EQ(residuals->StatusLine()->toPlainText().toStdString(), " x=2.5 [m^2]   y=1.5 [m^2]   A=4 [m^2]   ");
  residuals->SetShowStatusUnits(false);
  residuals->HoverLine(block);
  EXPECT_EQ(residuals->StatusLine()->toPlainText().toStdString(), " x=2.5   y=1.5   A=4   ");
  // The total line carries no equation, so hovering over it must clear the values left by the
  // previous line.
  residuals->HoverLine(0);
  EXPECT_TRUE(residuals->StatusLine()->toPlainText().isEmpty());
  residuals->SetAutoSize(false);
  residuals->HoverLine(block);
  EXPECT_EQ(residuals->StatusLine()->height(), 20);
  SaveScreenshot(residuals, "residuals_window");
}

// Each output of a CALL is listed with its own CALL as typed, where one line
// holds two of them and a comment a third.
TEST_F(ResultWindowsTest, EachCallOutputIsListedWithItsOwnCall) {
  // The first CALL stands in braces and is a comment, so the line has two live calls, with h1 = 6
  // and h2 = 8. Neither the commented call nor an equation form with "=S(" may turn up in the
  // listing.
  ASSERT_EQ(Solve("SUBPROGRAM S(x : y)\n  y = 2*x\nEND\n"
                  "{CALL S(1 : h1)} CALL S(3 : h1); CALL S(4 : h2)\n"),
            0);
  residuals->ShowInMainWindow();
  const int first = LineOfText("CALL S(3 : h1)"), second = LineOfText("CALL S(4 : h2)");
  EXPECT_GT(first, 0);
  EXPECT_GT(second, first);
  EXPECT_EQ(LineOfText("S(1 : h1)"), -1);
  EXPECT_EQ(LineOfText("=S("), -1);
  SaveScreenshot(residuals, "residuals_calls");
}

TEST_F(ResultWindowsTest, TwoPressesWithin200msJumpToTheEquation) {
  ASSERT_EQ(Solve(kProblem), 0);
  residuals->ShowInMainWindow();
  const int line = LineOfText("z=L+t");
  ASSERT_GT(line, 0);
  // An empty selection at the start of the text makes a jump visible: SelStart stays 0 until one
  // happens.
  editor.Select(0, 0);
  EXPECT_FALSE(residuals->PressLine(line, false, 10000));
  // The limit is exclusive: 10200 - 10000 = 200 does not count as a double press. This press
  // becomes the new first one, so the press at 10399 comes 199 ms after it and jumps.
  EXPECT_FALSE(residuals->PressLine(line, false, 10200)) << "200 ms is too slow";
  EXPECT_EQ(editor.SelStart(), 0);
  EXPECT_TRUE(residuals->PressLine(line, false, 10399));
  // The jump selects the equation as typed, blanks included, and not the condensed text of the
  // listing.
  const std::string text = editor.Text();
  EXPECT_EQ(text.substr(static_cast<size_t>(editor.SelStart()),
                        static_cast<size_t>(editor.SelEnd() - editor.SelStart())),
            "z = L + t");
  EXPECT_GT(windows.At(kSlotEquations).frontOrder, 0);
}

TEST_F(ResultWindowsTest, DisableAndEnableUnitCheckingKeepTheListAndTheNextCompile) {
  ASSERT_EQ(Solve(kProblem), 0);
  residuals->ShowInMainWindow();
  int line = LineOfText("z=L+t");
  // A right press chooses the equation the menu commands work on and does not take part in double
  // presses.
  residuals->PressLine(line, true, 0);
  EXPECT_TRUE(residuals->CheckUnitsAction()->isEnabled()) << "the faulty equation can be checked";
  EXPECT_EQ(residuals->ToggleUnitsAction()->text().toStdString(), "Disable Unit Checking");
  // Marking the document saved first makes the next check meaningful: only the toggle can have
  // turned it back to unsaved.
  MarkDocumentSaved();
  residuals->ToggleUnitCheckingOfEquation();
  EXPECT_FALSE(DocumentSaved());
  EXPECT_EQ(DisplayLine(line).find("\t X \t") != std::string::npos, true) << DisplayLine(line);
  EXPECT_EQ(NoUnitCheckList(), std::vector<std::string>{"z=L+t"});
  // The next compile keeps checking off.
  ASSERT_EQ(Solve(kProblem), 0);
  // The second solve compiles the equations again, so the listing is rebuilt and the line searched
  // anew before its equation pointer is used.
  residuals->SetupDisplay();
  line = LineOfText("z=L+t");
  EXPECT_FALSE(residuals->Listing().lines[static_cast<size_t>(line)].eqn->DoCheckUnits);
  EXPECT_NE(DisplayLine(line).find("\t X \t"), std::string::npos);
  residuals->PressLine(line, true, 0);
  EXPECT_EQ(residuals->ToggleUnitsAction()->text().toStdString(), "Enable Unit Checking");
  MarkDocumentSaved();
  residuals->ToggleUnitCheckingOfEquation();
  EXPECT_FALSE(DocumentSaved());
  EXPECT_TRUE(NoUnitCheckList().empty());
  // Enabling the check brings the field to "?" and not to a result, because no unit check has run
  // on the equation since.
  EXPECT_NE(DisplayLine(line).find("\t ? \t"), std::string::npos) << DisplayLine(line);
}

TEST_F(ResultWindowsTest, CheckUnitsReportsAndModuleVariablesGiveMessage467) {
  ASSERT_EQ(Solve(kProblem), 0);
  residuals->ShowInMainWindow();
  residuals->PressLine(LineOfText("A=L^2"), true, 0);
  residuals->CheckUnitsOfEquation();
  ASSERT_FALSE(recorded.texts.empty());
  EXPECT_EQ(recorded.texts.back(), "No unit problems were detected.");
  // An equation with a variable of a module or routine.
  const int line = LineOfText("A=L^2");
  EquationRec* e = residuals->Listing().lines[static_cast<size_t>(line)].eqn;
  // Renaming L in the table turns the already listed equation A=L^2 into one that uses a module
  // variable, without needing a module in the problem. The message is compared by its beginning
  // only.
  for (auto& v : MainBlock().Variable)
    if (v.Name == "L") v.Name = "@1\\L";
  residuals->PressLine(line, true, 0);
  ASSERT_EQ(residuals->PopupEquation(), e);
  residuals->VariableInformation();
  EXPECT_EQ(recorded.texts.back().rfind("This equation involves a variable in a Module.", 0), 0u);
}

// Stands in for the Variable Information dialog: it keeps what each caller asked for and reports
// success without opening anything.
class RecordingVarInfo : public VarInfoDialogService {
 public:
  bool Open(const VarInfoCaller& c) override {
    callers.push_back(c);
    return true;
  }
  std::vector<VarInfoCaller> callers;
};

TEST_F(ResultWindowsTest, LocateInDiagramWindowAsksForTheVariableADiagramInputSet) {
  ASSERT_EQ(Solve(kProblem), 0);
  flow->ShowInMainWindow();
  flow->SelectNode(0, static_cast<int>(flow->Tree().roots[0].groups.size()) - 1);
  ASSERT_GT(flow->GridModel()->rowCount(), 0);
  const std::string name = flow->GridModel()->item(0, 0)->text().toStdString();
  const int v = VariableIndexByName(MainBlock(), name);
  ASSERT_GT(v, 0);
  // Asks for the menu afresh on each call, so the action found reflects the model as it is now.
  // The entry needs two things, a variable set from the Diagram and an existing Diagram window,
  // and the checks below add them one at a time.
  auto locate = [&]() -> QAction* {
    for (QAction* a : flow->GridMenuFor(0)->actions())
      if (a->text() == "Locate in Diagram Window") return a;
    return nullptr;
  };
  ASSERT_NE(locate(), nullptr);
  EXPECT_FALSE(locate()->isEnabled());  // not set in the Diagram
  MainBlock().Var(v).IFBlock = kSourceDiagram;
  EXPECT_FALSE(locate()->isEnabled());  // no Diagram window
  windows.Create(kSlotDiagram, "Diagram Window");
  ASSERT_TRUE(locate()->isEnabled());
  locate()->trigger();
  EXPECT_EQ(windows.locatedInDiagram, MainBlock().Var(v).Name);
}

TEST_F(ResultWindowsTest, VariableInformationOpensOnTheEquationsVariables) {
  ASSERT_EQ(Solve(kProblem), 0);
  RecordingVarInfo dialog;
  InstallVarInfoDialog(&dialog);
  residuals->ShowInMainWindow();
  const int line = LineOfText("x+y=A");
  residuals->PressLine(line, true, 0);
  EXPECT_TRUE(residuals->VarInfoAction()->isEnabled());
  residuals->VariableInformation();
  flow->ShowInMainWindow();
  flow->SelectNode(0, static_cast<int>(flow->Tree().roots[0].groups.size()) - 1);
  flow->GridMenuFor(0)->actions().back()->trigger();
  // The dialog is a local object, so it is uninstalled before the first ASSERT below that could
  // leave the test early and keep a pointer to it installed.
  InstallVarInfoDialog(nullptr);
  ASSERT_EQ(dialog.callers.size(), 2u);
  const BlockRec& m = MainBlock();
  std::vector<std::string> names;
  for (int v : dialog.callers[0].onlyVars) names.push_back(m.Var(v).Name);
  // The variables come in the order in which they stand in the equation, not in that of the
  // alphabet.
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "A"}));
  EXPECT_TRUE(dialog.callers[0].unitsMode);
  EXPECT_EQ(dialog.callers[0].onlyBlock, &MainBlock());
  EXPECT_EQ(dialog.callers[1].onlyVars.size(), 3u) << "the block's variables x, y, A";
}

TEST_F(ResultWindowsTest, ClosingEmptiesAndReopeningRebuildsFromTheTop) {
  ASSERT_EQ(Solve(kProblem), 0);
  residuals->ShowInMainWindow();
  EXPECT_FALSE(residuals->IsEmpty());
  residuals->HideFromMainWindow();
  EXPECT_TRUE(residuals->IsEmpty());
  residuals->ShowInMainWindow();
  EXPECT_FALSE(residuals->IsEmpty());
  EXPECT_EQ(residuals->Display()->textCursor().position(), 0);
}

TEST_F(ResultWindowsTest, FindSelectsTheMatchAndPrintingUsesTheColumns) {
  ASSERT_EQ(Solve(kProblem), 0);
  residuals->ShowInMainWindow();
  EXPECT_TRUE(residuals->FindText("L^2", false, false));
  EXPECT_EQ(residuals->Display()->textCursor().selectedText().toStdString(), "L^2");
  EXPECT_FALSE(residuals->FindText("nowhere", false, false));

  RecordingSurface surface;
  LinePrinter lp(surface);
  ASSERT_TRUE(lp.BeginPrintJob("t", 1));
  residuals->Print(lp);
  lp.EndPrintJob();
  // emplace keeps the first position of a text that is printed more than once, so the heading row
  // is what gets measured. With a character width of 10, "Units" has to start 330 to the right of
  // the left margin.
  std::map<std::string, int> xOf;
  for (const auto& t : surface.pages[0].texts) xOf.emplace(t.text, t.x);
  const int left = lp.LeftMargin(), w = lp.CharWidth();
  EXPECT_EQ(xOf.at("Block"), left);
  EXPECT_EQ(xOf.at("Rel. Res. "), left + 7 * w);
  EXPECT_EQ(xOf.at("Abs. Res."), left + 20 * w);
  EXPECT_EQ(xOf.at("Units"), left + 33 * w);
  EXPECT_EQ(xOf.at("Calls"), left + 39 * w);
  EXPECT_EQ(xOf.at("Equations"), left + 48 * w);
  EXPECT_EQ(xOf.count("Variables shown in bold font are determined by the equation(s) in each block."), 0u);

  // To PDF, read back as a person would see it.
  QTemporaryDir dir;
  const QString pdf = dir.filePath("residuals.pdf");
  ASSERT_TRUE(residuals->PrintToPdf(pdf));
  // The text of the PDF is checked only where the pdftotext tool is installed; elsewhere the test
  // ends with the successful print.
  if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("There are a total of 6 equations.")) << text.toStdString();
    EXPECT_TRUE(text.contains("x+y=A")) << text.toStdString();
  }
}

TEST_F(ResultWindowsTest, FlowWindowGridsSortingMenusAndFind) {
  // The last two equations form the block, with a = 5 and b = 4, while x = 3 and y = 6 are known
  // before it. The grid of that block therefore shows two rows of its own and two constants.
  ASSERT_EQ(Solve("x = 3\ny = 2*x\nb + a = y + x\na - b = 1\n"), 0);
  flow->ShowInMainWindow();
  ASSERT_FALSE(flow->IsEmpty());
  EXPECT_GE(flow->width(), 500);
  EXPECT_EQ(flow->minimumWidth(), 500);
  const auto& groups = flow->Tree().roots[0].groups;
  ASSERT_EQ(groups.size(), 3u);
  flow->SelectNode(0, 2);
  QStandardItemModel* g = flow->GridModel();
  ASSERT_EQ(g->rowCount(), 4);
  auto column0 = [&] {
    std::string s;
    for (int r = 0; r < g->rowCount(); ++r) s += g->item(r, 0)->text().toStdString() + ",";
    return s;
  };
  EXPECT_EQ(column0(), "b,a,y,x,");
  // Own block bold red, "Const" plain.
  for (int r = 0; r < g->rowCount(); ++r) {
    const bool own = g->item(r, 1)->text() == "1";
    EXPECT_EQ(g->item(r, 1)->font().bold(), own) << r;
  }
  // Clicking the same heading steps through three orders: ascending, descending, and back to the
  // order of the equations. The menu checks below count on the third one, with b in row 0 and x in
  // row 3.
  flow->HeaderClicked(0);
  EXPECT_EQ(column0(), "a,b,x,y,");
  flow->HeaderClicked(0);
  EXPECT_EQ(column0(), "y,x,b,a,");
  flow->HeaderClicked(0);
  EXPECT_EQ(column0(), "b,a,y,x,");
  // "Select Block 1" on the own block is disabled; "Select Constants" is not.
  QMenu* m = flow->GridMenuFor(0);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->actions()[0]->isEnabled());
  m = flow->GridMenuFor(3);
  EXPECT_EQ(m->actions()[0]->text().toStdString(), "Select Constants");
  EXPECT_TRUE(m->actions()[0]->isEnabled());
  // An equation: its residuals in the equation grid.
  flow->SelectNode(0, 2, 0);
  ASSERT_EQ(flow->EquationGridModel()->rowCount(), 1);
  EXPECT_EQ(flow->EquationGridModel()->item(0, 3)->text().toStdString(), "OK ");
  SaveScreenshot(flow, "comp_flow_window");
  // Find selects the group and the variable's row.
  EXPECT_TRUE(flow->FindVariable("Y"));
  EXPECT_EQ(flow->Grid()->currentIndex().row(), 0);
  EXPECT_FALSE(flow->FindVariable("nothing"));
  flow->HideFromMainWindow();
  EXPECT_TRUE(flow->IsEmpty());
}

TEST_F(ResultWindowsTest, ShowCommandsAreRegistered) {
  CommandRegistry reg;
  RegisterResultWindowCommands(reg);
  EXPECT_NE(reg.Find("ShowResiduals"), nullptr);
  EXPECT_NE(reg.Find("ShowCompFlow"), nullptr);
  // The main window's F11 command, registered first, keeps its handler.
  CommandRegistry shell;
  int f11 = 0;
  shell.Add({"ShowResiduals", "Computational Flow", "F11", {}, [&f11] { ++f11; }});
  RegisterResultWindowCommands(shell);
  ASSERT_TRUE(shell.Find("ShowResiduals")->Handler);
  shell.Find("ShowResiduals")->Handler();
  EXPECT_EQ(f11, 1);
  EXPECT_EQ(shell.Find("ShowResiduals")->Caption, "Computational Flow");
}

}  // namespace
}  // namespace zor
