// Every view of a solution follows the one record of whether a solution of
// the current equations stands, on every path that changes it, in the
// windowed program as a user drives it: an edit before Solve, a variable
// that leaves the equations, a Diagram input added after a solve, and
// windows hidden while the solution changes. One table of paths; after each
// step every view (Solution, Arrays, Residuals, Integral table, Report
// values and plots, Diagram inputs and outputs) is checked against the
// record and against what the next calculation takes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analyses/solve_table.h"
#include "analyses/solve_table_dialog.h"
#include "app/child_windows.h"
#include "app/commands.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "core/window_slots.h"
#include "diagram/diagram_draw_rules.h"
#include "diagram/diagram_model.h"
#include "diagram/draw/diagram_text.h"
#include "diagram/modes.h"
#include "diagram/run_items.h"
#include "diagram/ui/diagram_edit.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_item_dialogs.h"
#include "diagram/ui/text_item_dlg.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "documents/doc_io.h"
#include "documents/rich_text.h"
#include "equations/diagram_inputs.h"
#include "equations/solution_state.h"
#include "equations/vartable.h"
#include "plots/model/plot_list.h"
#include "reports/report_model.h"
#include "reports/ui/report_dialogs.h"
#include "reports/ui/report_form.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/program_screen.h"
#include "shell/ui/windowed_program_test_fixture.h"
#include "tables/table_model.h"
#include "windows/equations/ui/equations_window.h"
#include "windows/solution/residuals_listing.h"
#include "windows/solution/ui/comp_flow_form.h"

namespace zor {
namespace {

// The plant in small: an input, an output, two arrays the plot draws.
const char* kDocument =
    "x = 35\n"
    "y = 2*x\n"
    "DUPLICATE i=1,3\n"
    "  A[i] = i*x\n"
    "  B[i] = i\n"
    "END\n"
    "$Arrays On\n";

class ViewsFollowSolution : public testing_support::WindowedProgramTest {
 protected:
  static int Var(const char* name) { return VariableIndexByName(MainBlock(), name); }
  static double Value(const char* name) { return Var(name) > 0 ? MainBlock().Var(Var(name)).Value : -1; }

  // The user types: the whole text replaced in the Equations window.
  void UserTypes(const std::string& text) {
    QPlainTextEdit* ed = screen->Equations().MainEditor();
    QTextCursor c(ed->document());
    c.select(QTextCursor::Document);
    c.insertText(QString::fromStdString(text));
    QApplication::processEvents();
  }
  bool Solve() {
    const bool ok = Commands().Run("Solve");
    QApplication::processEvents();
    return ok;
  }
  static void Show(int slot) {
    ChildWindows().ShowChild(slot);
    ChildWindows().BringToFront(slot);
    QApplication::processEvents();
  }
  // An input or output item added in the Diagram's edit mode through its
  // dialog, as a user picks the variable from the list.
  void AddDiagramItem(const char* name, bool input) {
    Show(kSlotDiagram);
    WhenModalDialog([name, input](QDialog* d) {
      auto* t = qobject_cast<TDiagTextDlg*>(d);
      ASSERT_NE(t, nullptr);
      (input ? t->InputRB : t->OutputRB)->setChecked(true);
      const auto found = t->ListBox1->findItems(name, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1) << name;
      t->ListBox1->setCurrentItem(found[0]);
      t->OkClicked();
    });
    Commands().Run(kCmdAddDiagramText);
    QApplication::processEvents();
  }
  // The user types `text` into the run-mode box of the input item of `name`.
  static void TypeIntoDiagramInput(const char* name, const std::string& text) {
    DiagramModel& m = TheDiagram();
    for (size_t i = 0; i < m.TextList.size(); ++i) {
      if (m.TextList[i].TextType != static_cast<uint8_t>(DiagTextType::inputvar) || m.TextList[i].VarNo != Var(name))
        continue;
      LoadShow(m, DiagramEdit(), static_cast<int>(i), false);
      DiagramEdit().Text = text;
      ASSERT_TRUE(UnloadHide(m, DiagramEdit()));
      return;
    }
    FAIL() << "no input item of " << name;
  }
  // The Diagram's text items as the window draws them now.
  static std::vector<std::string> DiagramTexts(DiagTextType type) {
    DiagramTextContext ctx;
    ctx.draw.editMode = false;
    ctx.solutionCurrent = SolutionAvailable();
    std::vector<std::string> out;
    for (const DiagramTextRec& t : TheDiagram().TextList)
      if (t.TextType == static_cast<uint8_t>(type))
        out.push_back(DiagramItemText(t, ctx, MainBlockVars(), MainBlockValues()));
    return out;
  }
  // A curve of the Arrays table's B and A columns that follows the table.
  static void AddArraysPlot() {
    PlotTab tab;
    tab.H0 = 100, tab.HMax = 500, tab.V0 = 400, tab.VMax = 100;
    PlotCurve c;
    c.NPts = 3, c.TableNo = kTableArrays, c.PlotTableID = 1;
    c.AxisName = {"B[i]", "A[i]"};
    c.FirstRun = 1, c.LastRun = 3, c.HotWire = true, c.PlotAllRowsinTable = true;
    c.XScale = c.YScale = 1, c.PlotNo = 1, c.MinV = {0, 0}, c.MaxV = {4, 200};
    c.X = {1, 2, 3}, c.Y = {35, 70, 105};
    tab.Curves.push_back(c);
    Plots().Tabs.push_back(tab);
  }
  static std::string ReportText() { return RichTextPlain(TheReport().text.paragraphs); }

  // Every view against the record. `y` is the output the Report and the
  // Diagram show; `arrays` the arrays of the current equations.
  void ExpectViewsFollowTheRecord(const std::string& step, const std::vector<std::string>& arrays) {
    SCOPED_TRACE(step);
    const bool current = SolutionAvailable();
    EXPECT_EQ(Commands().IsEnabled("ShowSolution"), current);
    if (!current) {
      // The result windows are closed: none shows values of other equations.
      for (int slot : {kSlotSolution, kSlotResiduals, kSlotArrays, kSlotIntegral})
        EXPECT_FALSE(ChildWindows().IsShown(slot)) << WindowSlotName(slot);
      // And the Windows menu offers none that shows only a solution.
      for (const char* id : {"ShowSolution", "ShowArrays", "ShowIntegralTable"})
        EXPECT_FALSE(Commands().IsEnabled(id)) << id;
    } else {
      // The Arrays table holds exactly the arrays of the current equations.
      std::vector<std::string> titles;
      if (const TableRec* t = TableByID(kTableArrays, ArrayTablePosition("Main")))
        for (const TDataLink& c : t->Columns) titles.push_back(c.Name());
      EXPECT_EQ(titles, arrays);
    }
    // The Report, refreshed as its activation does, shows the solution's
    // values and its plots drawn from the current tables.
    if (ReportForm() != nullptr && Var("y") > 0 && current && !TheReport().text.paragraphs.empty()) {
      ReportForm()->Refresh();
      EXPECT_NE(ReportText().find("y=" + FormatNumber(Value("y"), MainBlock().Var(Var("y")).DisplayF)),
                std::string::npos)
          << ReportText();
      const TableRec* t = TableByID(kTableArrays, ArrayTablePosition("Main"));
      if (Plots().Count() > 0 && t != nullptr && t->ColumnCount() >= 1) {
        const PlotCurve& c = Plots().Tab(1)->Curves[0];
        for (int r = 1; r <= 3 && static_cast<size_t>(r) <= c.Y.size(); ++r)
          EXPECT_DOUBLE_EQ(c.Y[static_cast<size_t>(r - 1)], r * Value("x")) << "plot point " << r;
      }
    }
    // A Diagram input shows the value the next calculation takes; an output
    // shows the solution's value, or is grey while no solution stands.
    for (const DiagramTextRec& t : TheDiagram().TextList) {
      if (t.VarNo < 1) continue;
      const VariableRec& v = MainBlock().Var(t.VarNo);
      DiagramTextContext ctx;
      ctx.solutionCurrent = current;
      const std::string shown = DiagramItemText(t, ctx, MainBlockVars(), MainBlockValues());
      if (t.TextType == static_cast<uint8_t>(DiagTextType::inputvar)) {
        const std::string want = v.Name + " = " + FormatNumberUngrouped(DiagramInputValue(v), v.DisplayF);
        EXPECT_EQ(shown.substr(0, want.size()), want);  // units may follow
        EXPECT_NE(DiagramInputValue(v), kCleared);
      } else if (t.TextType == static_cast<uint8_t>(DiagTextType::outputvar)) {
        const std::string want = v.Name + " = " + FormatNumber(v.Value, v.DisplayF);
        if (current) EXPECT_EQ(shown.substr(0, want.size()), want);
        else EXPECT_TRUE(shown.empty() || shown.find(kGreyToggle) != std::string::npos) << shown;
      }
    }
  }

};

// An edit before Solve: the result windows close at once; Solve brings them
// back with the new values.
TEST_F(ViewsFollowSolution, AnEditBeforeSolve) {
  UserTypes(kDocument);
  ASSERT_TRUE(Solve());
  Show(kSlotArrays);
  Show(kSlotResiduals);
  Show(kSlotSolution);
  ExpectViewsFollowTheRecord("solved", {"A[i]", "B[i]"});
  UserTypes(std::string(kDocument).replace(0, 6, "x = 36"));
  EXPECT_FALSE(SolutionAvailable());
  ExpectViewsFollowTheRecord("edited", {});
  ASSERT_TRUE(Solve());
  EXPECT_DOUBLE_EQ(Value("y"), 72);
  ExpectViewsFollowTheRecord("solved again", {"A[i]", "B[i]"});
  SaveScreenshot(&screen->Frame(), "views_follow_edit");
}

// The Computational Flow and Residuals windows show the blocks of the last
// solve only while the text is the one that solve compiled: a failed solve
// is shown, an edit after it leaves both windows empty when they are opened
// again, and the next Solve shows its own blocks.
TEST_F(ViewsFollowSolution, TheFlowOfAFailedSolveGoesWithAnEdit) {
  auto* flow = dynamic_cast<TCompFlowForm*>(screen->Frame().Children().Form(kSlotCompFlow));
  ASSERT_NE(flow, nullptr);
  auto flowShown = [&] {
    ASSERT_TRUE(Commands().Run("ShowResiduals"));  // F11
    QApplication::processEvents();
    ASSERT_TRUE(flow->ShownByProgram());
  };
  UserTypes("x^2 = -4\ny = x + 1\n");
  Solve();
  EXPECT_FALSE(SolutionAvailable());
  flowShown();
  EXPECT_FALSE(flow->IsEmpty());
  EXPECT_FALSE(BuildResidualsListing().lines.empty());
  SaveScreenshot(flow, "comp_flow_failed_solve");

  UserTypes("x^2 = -4\ny = x + 1\nz = 1\n");
  flowShown();
  EXPECT_TRUE(flow->IsEmpty());
  EXPECT_TRUE(BuildResidualsListing().lines.empty());
  SaveScreenshot(flow, "comp_flow_after_edit");

  UserTypes("x^2 = 4\ny = x + 1\nz = 1\n");
  ASSERT_TRUE(Solve()) << alerts.last_text;
  flowShown();
  EXPECT_FALSE(flow->IsEmpty());
  EXPECT_FALSE(BuildResidualsListing().lines.empty());
}

// Another document opened after a failed solve: the views show nothing of
// the first document's blocks until the second is solved.
TEST_F(ViewsFollowSolution, AnotherDocumentShowsNoFlowOfTheFirst) {
  auto* flow = dynamic_cast<TCompFlowForm*>(screen->Frame().Children().Form(kSlotCompFlow));
  ASSERT_NE(flow, nullptr);
  UserTypes("w = 2\nz = w + 1\n");
  const std::string file = ::testing::TempDir() + "flow_other.zor";
  ASSERT_TRUE(SaveDocument(file));
  UserTypes("x^2 = -4\ny = x + 1\n");
  Solve();
  ASSERT_FALSE(SolutionAvailable());
  ASSERT_FALSE(BuildResidualsListing().lines.empty());
  ASSERT_TRUE(ReadDocumentFile(false, file));
  QApplication::processEvents();
  ASSERT_TRUE(Commands().Run("ShowResiduals"));
  QApplication::processEvents();
  EXPECT_TRUE(flow->IsEmpty());
  for (const ResidualLine& l : BuildResidualsListing().lines) EXPECT_EQ(l.eqn, nullptr) << l.text;
  ASSERT_TRUE(Solve()) << alerts.last_text;
  ASSERT_TRUE(Commands().Run("ShowResiduals"));
  QApplication::processEvents();
  EXPECT_FALSE(flow->IsEmpty());
}

// A variable that leaves the equations: the Arrays window that showed A and
// B closes with the edit and shows only C after the next Solve.
TEST_F(ViewsFollowSolution, AVariableLeavesTheEquations) {
  UserTypes(kDocument);
  ASSERT_TRUE(Solve());
  Show(kSlotArrays);
  Show(kSlotSolution);
  ASSERT_TRUE(ChildWindows().IsShown(kSlotArrays));
  UserTypes("C[1..2] = [1, 2]\n");
  ExpectViewsFollowTheRecord("A and B gone", {});
  EXPECT_FALSE(ChildWindows().IsShown(kSlotArrays));
  ASSERT_TRUE(Solve());
  ExpectViewsFollowTheRecord("solved with C", {"C[i]"});
}

// A Diagram input added after a solve whose equation for the variable was
// deleted: the box shows the value the next calculation takes (the last
// solution's), never the cleared mark, and the output stays grey until the
// calculation.
TEST_F(ViewsFollowSolution, ADiagramInputAddedAfterASolve) {
  UserTypes("x = 35\ny = 2*x\n");
  ASSERT_TRUE(Solve());
  UserTypes("y = 2*x\n");
  AddDiagramItem("x", true);
  AddDiagramItem("y", false);
  const std::vector<std::string> inputs = DiagramTexts(DiagTextType::inputvar);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].rfind("x = 35", 0), 0u) << inputs[0];
  ExpectViewsFollowTheRecord("input and output added", {});
  ASSERT_TRUE(Solve()) << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("x"), 35);
  EXPECT_DOUBLE_EQ(Value("y"), 70);
  ExpectViewsFollowTheRecord("calculated", {});
  // A new value typed into the box: shown and taken by the calculation.
  TypeIntoDiagramInput("x", "40");
  ExpectViewsFollowTheRecord("typed", {});
  ASSERT_TRUE(Solve());
  EXPECT_DOUBLE_EQ(Value("y"), 80);
  ExpectViewsFollowTheRecord("calculated again", {});
  SaveScreenshot(&screen->Frame(), "views_follow_diagram_input");
}

// A Solve Table whose every run fails, run without the Diagram's input:
// the windows are left as a Solve that fails leaves them. No solution is
// offered, the Diagram's input shows what the user typed and its output is
// grey, and the next Solve takes the typed input.
TEST_F(ViewsFollowSolution, ATableWhoseRunsAllFail) {
  UserTypes("y = ln(x - 10)\n");
  AddDiagramItem("x", true);
  AddDiagramItem("y", false);
  TypeIntoDiagramInput("x", "12");
  ASSERT_TRUE(Solve()) << alerts.last_text;
  ASSERT_NEAR(Value("y"), std::log(2.0), 1e-9);
  Show(kSlotSolution);
  TableRec* t = NewParametricTable(2, {Var("x"), Var("y")}, "Table 1");
  ASSERT_NE(t, nullptr);
  t->SetCell(1, 1, 3, true);
  t->SetCell(2, 1, 4, true);
  SolveTableSettings().UseDiagramInput = false;
  alerts.answer = kModalNo;  // no Debug window
  OkClicker ok;
  ok.Arm();
  Commands().Run("SolveTable");
  QApplication::processEvents();
  alerts.answer = 0;
  EXPECT_EQ(ok.title, "Solve Table");
  EXPECT_NE(LastSolveReport().error, 0);
  EXPECT_FALSE(SolutionAvailable());
  EXPECT_DOUBLE_EQ(DiagramInputValue(MainBlock().Var(Var("x"))), 12);
  const std::vector<std::string> inputs = DiagramTexts(DiagTextType::inputvar);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].rfind("x = 12", 0), 0u) << inputs[0];
  ExpectViewsFollowTheRecord("every run failed", {});
  EXPECT_FALSE(t->IsSet(1, 2));
  EXPECT_FALSE(t->IsSet(2, 2));
  SaveScreenshot(&screen->Frame(), "views_follow_failed_table");
  ASSERT_TRUE(Solve()) << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("x"), 12);
  EXPECT_NEAR(Value("y"), std::log(2.0), 1e-9);
  ExpectViewsFollowTheRecord("solved again", {});
}

// Windows hidden while the solution changes: a Diagram calculation with the
// Plot and Solution windows closed; the Report, refreshed, shows the new
// values and a plot of the new arrays, not the ones the Plot window last
// drew.
TEST_F(ViewsFollowSolution, WindowsHiddenWhileTheSolutionChanges) {
  UserTypes(kDocument);
  ASSERT_TRUE(Solve());
  AddArraysPlot();
  Show(kSlotReport);
  ASSERT_NE(ReportForm(), nullptr);
  ReportForm()->InsertVariable(6, Var("y"), false);
  ASSERT_TRUE(ReportForm()->InsertPlot(1, true)) << alerts.last_text;
  ExpectViewsFollowTheRecord("report made", {"A[i]", "B[i]"});
  // The input becomes a Diagram input; the windows go out of sight.
  UserTypes(std::string(kDocument).substr(7));
  AddDiagramItem("x", true);
  AddDiagramItem("y", false);
  ChildWindows().CloseChild(kSlotPlot);
  ChildWindows().CloseChild(kSlotSolution);
  ChildWindows().CloseChild(kSlotReport);
  Show(kSlotDiagram);
  TypeIntoDiagramInput("x", "40");
  ASSERT_TRUE(Solve()) << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("y"), 80);
  EXPECT_FALSE(ChildWindows().IsShown(kSlotPlot));
  Show(kSlotReport);
  ExpectViewsFollowTheRecord("calculated while hidden", {"A[i]", "B[i]"});
}

// Another program's text or picture pasted into the Diagram asks for the
// format first; Cancel adds nothing.
TEST_F(ViewsFollowSolution, APasteFromAnotherProgramAsksForTheFormat) {
  Show(kSlotDiagram);
  TDiagramForm* form = MainDiagramForm();
  ASSERT_NE(form, nullptr);
  TheDiagram().Settings.ToolBarVisible = true;  // edit mode
  DiagramEditController* ed = DiagramEditing(form);
  ASSERT_NE(ed, nullptr);
  auto* mime = new QMimeData;
  mime->setText("Flash intercooler");
  QGuiApplication::clipboard()->setMimeData(mime);
  const size_t before = TheDiagram().ObjectList.size() + TheDiagram().TextList.size();
  std::vector<std::string> asked;
  auto answer = [&asked](bool paste) {
    WhenModalDialog([&asked, paste](QDialog* d) {
      asked.push_back(d->windowTitle().toStdString());
      auto* p = qobject_cast<PasteSpecialDlg*>(d);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->List()->count(), 1);
      if (paste) d->accept();
      else d->reject();
    });
  };
  answer(false);
  ed->Paste();
  QApplication::processEvents();
  EXPECT_EQ(asked, std::vector<std::string>{"Select clipboard format to paste"});
  EXPECT_EQ(TheDiagram().ObjectList.size() + TheDiagram().TextList.size(), before);
  answer(true);
  ed->Paste();
  QApplication::processEvents();
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_GT(TheDiagram().ObjectList.size() + TheDiagram().TextList.size(), before);
}

// A Solve and a LaTeX report of a read document change nothing the file
// holds: New then asks no question about saving it.
class CalculationsLeaveTheFile : public testing_support::WindowedProgramTest {};

TEST_F(CalculationsLeaveTheFile, ASolveAndALatexReportLeaveTheDocumentSaved) {
  SetText("x = 2\ny = x^2\n");
  const std::string file = ::testing::TempDir() + "A.zor";
  ASSERT_TRUE(SaveDocument(file));
  ASSERT_TRUE(ReadDocumentFile(false, file));
  QApplication::processEvents();
  ASSERT_TRUE(DocumentSaved());
  Commands().Run("Solve");
  QApplication::processEvents();
  EXPECT_TRUE(SolutionAvailable()) << alerts.last_text;
  EXPECT_TRUE(DocumentSaved()) << "after Solve";
  bool opened = false;
  WhenModalDialog([&opened](QDialog* d) {
    opened = true;
    d->reject();
  });
  Commands().Run("CreateLatexReport");
  QApplication::processEvents();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(DocumentSaved()) << "after the LaTeX report";
  alerts.count = 0;
  Commands().Run("New");
  QApplication::processEvents();
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
}

}  // namespace
}  // namespace zor
