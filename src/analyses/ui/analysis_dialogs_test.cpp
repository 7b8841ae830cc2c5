// The analyses' dialogs as a user meets them, with a screenshot of each:
// Solve Table for one and for several tables, the uncertainty dialog for a
// solution and for a table, and the measured-uncertainty grid holding a
// rejected entry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "analyses/solve_table.h"
#include "analyses/ui/analysis_dialogs.h"
#include "app/child_windows.h"
#include "equations/compile_state.h"
#include "shell/ui/windowed_program_test_fixture.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"
#include "core/ui/screenshot.h"
#include "analyses/minmax/minmax.h"
#include "analyses/minmax/minmax_rec.h"
#include "analyses/minmax/ui/minmax_dialog_view.h"
#include "app/commands.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/ui/when_modal.h"
#include "core/ui/alert_window.h"
#include "core/ui/progress_window.h"
#include "core/ui/qt_hosts.h"
#include "core/progress_model.h"
#include "equations/solution_state.h"
#include "diagram/diagram_model.h"
#include "equations/driver.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/program_screen.h"
#include "windows/equations/ui/equations_window.h"
#include "windows/solution/ui/varinfo_dlg.h"
#include "windows/solution/varinfo.h"

namespace zor {
namespace {

class AnalysisDialogsTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    ResetAllTables();
    SolveTableSettings() = SolveTableOptions{};
  }
  void TearDown() override {
    ResetAllTables();
    EquationTextTest::TearDown();
  }
  TableRec* Table(const char* name, int rows) {
    std::vector<int> vars = {VariableIndexByName(MainBlock(), "x"), VariableIndexByName(MainBlock(), "y")};
    TableRec* t = NewParametricTable(rows, vars, name);
    for (int r = 1; r <= rows; ++r) t->SetCell(r, 1, r, true);
    return t;
  }
};

TEST_F(AnalysisDialogsTest, SolveTableDialogSolvesTheChosenTables) {
  ASSERT_EQ(Compile("y = x^2"), 0);
  Table("Table 1", 10);
  SolveTableDialogModel m;
  m.Activate();
  {
    TSolveTableDlg dlg(m);
    EXPECT_FALSE(dlg.TableIDBox->isEnabled());  // one table
    EXPECT_EQ(dlg.SpinLast->value(), 10);
    ShowAndSaveScreenshot(&dlg, "solve_table_single");
    dlg.StoponErrorBox->setChecked(true);
    dlg.OKBtnClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_TRUE(dlg.Plan().has_value());
    EXPECT_TRUE(dlg.Plan()->Runs.StopOnError);
    SolveChosenTables(*dlg.Plan());
  }
  EXPECT_DOUBLE_EQ(ParametricTable()->Cell(7, 2), 49) << alerts.last_text;
  EXPECT_TRUE(SolveTableSettings().StopOnError);

  Table("Table 2", 4);
  SolveTableDialogModel two;
  two.Activate();
  two.ClickItem(0, false);
  TSolveTableDlg dlg(two);
  EXPECT_TRUE(dlg.TableIDBox->isEnabled());
  EXPECT_EQ(dlg.Selection->text().toStdString(), "All (2) tables selected");
  dlg.TableIDBox->showPopup();
  ShowAndSaveScreenshot(&dlg, "solve_table_several");
  dlg.TableIDBox->hidePopup();
  dlg.OKBtnClick();
  ASSERT_TRUE(dlg.Plan().has_value());
  EXPECT_EQ(dlg.Plan()->Tables, (std::vector<int>{1, 2}));
  SolveChosenTables(*dlg.Plan());
  EXPECT_DOUBLE_EQ(TableByID(kTableParametric, 2)->Cell(4, 2), 16);
}

// A run variable out of the table's rows asks whether to go on with the
// default run: No leaves the dialog open for another choice, Yes runs.
TEST_F(AnalysisDialogsTest, NoToTheRunVariableQuestionKeepsTheSolveTableDialogOpen) {
  ASSERT_EQ(Compile("y = x^2\nn = 0"), 0);
  Table("Table 1", 5);
  FormatInfo().ShowWarnings = true;
  SolveTableDialogModel m;
  m.Activate();
  TSolveTableDlg dlg(m);
  bool openAfterNo = false, acceptedAfterYes = false;
  WhenModalDialog([&](QDialog*) {
    dlg.FirstRunVar->setCurrentIndex(1);
    const int n = dlg.FirstVarList->findText("n");
    ASSERT_GE(n, 0);
    dlg.FirstVarList->setCurrentIndex(n);
    alerts.answer = kModalNo;
    dlg.OKBtnClick();
    QApplication::processEvents();
    openAfterNo = dlg.isVisible() && !dlg.Plan().has_value();
    alerts.answer = kModalYes;
    dlg.OKBtnClick();
    acceptedAfterYes = dlg.Plan().has_value();
    if (dlg.isVisible()) dlg.reject();
  });
  dlg.exec();
  EXPECT_TRUE(openAfterNo);
  EXPECT_TRUE(acceptedAfterYes);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(AnalysisDialogsTest, UseInputFromDiagramIsOfferedWhenTheDiagramHoldsAnInput) {
  ASSERT_EQ(Compile("y = x^2"), 0);
  Table("Table 1", 3);
  HeadlessChildWindows windows;
  InstallChildWindows(&windows);
  for (bool input : {false, true}) {
    SCOPED_TRACE(input);
    SolveTableSettings().UseDiagramInput = true;
    windows.diagramHasInput = input;
    SolveTableDialogModel m;
    m.Activate();
    TSolveTableDlg dlg(m);
    EXPECT_EQ(dlg.UseDiagramW->isEnabled(), input);
    EXPECT_EQ(dlg.UseDiagramW->isChecked(), input);  // the kept choice, where it can apply
    dlg.OKBtnClick();
    EXPECT_EQ(UseDiagramInput, input);
  }
  InstallChildWindows(nullptr);
  UseDiagramInput = false;
}

TEST_F(AnalysisDialogsTest, UncertaintyDialogsListTheVariablesAndKeepARejectedEntry) {
  editor.SetText("x = 200\ny = 2*x\nz = y + 1");
  UncertaintyDialogModel m;
  m.Activate(false);
  TUncert dlg(m);
  EXPECT_EQ(dlg.ListBox1->count(), 2);  // y, z
  EXPECT_EQ(dlg.ListBox2->count(), 1);  // x
  EXPECT_FALSE(dlg.OKBtn->isEnabled());
  dlg.ListBox1->item(0)->setSelected(true);
  dlg.ListBox2->item(0)->setSelected(true);
  EXPECT_TRUE(dlg.OKBtn->isEnabled());
  ShowAndSaveScreenshot(&dlg, "uncertainty_single");

  Uncertainties().MeasVars = {VariableIndexByName(MainBlock(), "x")};
  Uncertainties().ValueVars = {0};
  MeasuredGridModel g;
  g.Activate(false, 1);
  TMeasuredUncertainties grid(g);
  grid.Commit(1, 3, "-0.5");
  EXPECT_EQ(alerts.last_text, "Unrecognized variable: -0.5");
  EXPECT_EQ(grid.Grid->item(0, 3)->text(), "-0.5");
  EXPECT_EQ(grid.Grid->currentRow(), 0);
  EXPECT_EQ(grid.Grid->currentColumn(), 3);
  ShowAndSaveScreenshot(&grid, "measured_uncertainties_rejected");
  grid.Commit(1, 3, "0.5");
  EXPECT_EQ(grid.Grid->item(0, 3)->text().toStdString(), g.CellText(1, 3));
  EXPECT_FALSE(g.EditError());

  // Three measured variables: the grid shows all three rows, none cut.
  ASSERT_EQ(Compile("a = 1\nb = 2\nc = 3\ny = a + b + c"), 0);
  Uncertainties().MeasVars = {VariableIndexByName(MainBlock(), "a"), VariableIndexByName(MainBlock(), "b"),
                              VariableIndexByName(MainBlock(), "c")};
  Uncertainties().ValueVars = {0, 0, 0};
  MeasuredGridModel g3;
  g3.Activate(false, 1);
  TMeasuredUncertainties grid3(g3);
  ShowAndSaveScreenshot(&grid3, "measured_uncertainties_three_rows");
  const int lastBottom = grid3.Grid->rowViewportPosition(2) + grid3.Grid->rowHeight(2);
  EXPECT_GE(lastBottom, grid3.Grid->rowHeight(2) * 3 - 1);
  EXPECT_LE(lastBottom, grid3.Grid->viewport()->height());

  // Calculated variables that an equation with one unknown finds are red and
  // move with Include or a drag; one of a block of equations does not move.
  // A new text: the measured list of the last one goes, as a new document's does.
  Uncertainties().MeasVars.clear();
  Uncertainties().ValueVars.clear();
  editor.SetText("y = a + b\nb = 2*a\na = 3\nx + z = y\nx - z = 1");
  UncertaintyDialogModel mm;
  mm.Activate(false);
  TUncert mdlg(mm);
  auto row = [](QListWidget* l, const char* name) {
    const auto found = l->findItems(name, Qt::MatchExactly);
    return found.size() == 1 ? l->row(found.front()) : -1;
  };
  EXPECT_TRUE(mdlg.MoveLabel1->isVisibleTo(&mdlg));
  ASSERT_GE(row(mdlg.ListBox1, "b"), 0);
  ASSERT_GE(row(mdlg.ListBox1, "x"), 0);
  EXPECT_EQ(mdlg.ListBox1->item(row(mdlg.ListBox1, "b"))->foreground().color(), QColor(Qt::red));
  EXPECT_NE(mdlg.ListBox1->item(row(mdlg.ListBox1, "x"))->foreground().color(), QColor(Qt::red));
  EXPECT_FALSE(mdlg.IncludeBtn->isEnabled());
  mdlg.ListBox1->item(row(mdlg.ListBox1, "b"))->setSelected(true);
  EXPECT_TRUE(mdlg.IncludeBtn->isEnabled());
  ShowAndSaveScreenshot(&mdlg, "uncertainty_movable");
  mdlg.IncludeBtn->click();
  EXPECT_EQ(row(mdlg.ListBox1, "b"), -1);
  ASSERT_GE(row(mdlg.ListBox2, "b"), 0);
  EXPECT_TRUE(mdlg.ListBox2->item(row(mdlg.ListBox2, "b"))->isSelected());
  mdlg.ListBox1->setCurrentRow(row(mdlg.ListBox1, "x"), QItemSelectionModel::NoUpdate);
  EXPECT_FALSE(mdlg.DropFromCalculated());
  EXPECT_GE(row(mdlg.ListBox1, "x"), 0);
  mdlg.ListBox1->setCurrentRow(row(mdlg.ListBox1, "y"), QItemSelectionModel::NoUpdate);
  EXPECT_TRUE(mdlg.DropFromCalculated());
  EXPECT_GE(row(mdlg.ListBox2, "y"), 0);

  ASSERT_EQ(Compile("y = 2*x"), 0);
  Table("Table 1", 5);
  UncertaintyDialogModel tm;
  tm.Activate(true);
  TUncert tdlg(tm);
  EXPECT_TRUE(tdlg.SpinFirst->isVisibleTo(&tdlg));
  EXPECT_FALSE(tdlg.IncludeBtn->isVisibleTo(&tdlg));
  EXPECT_EQ(tdlg.ListBox2->count(), 1);
  ShowAndSaveScreenshot(&tdlg, "uncertainty_table");
}

// What the user types into the Min/Max dialogs reaches the run: bounds set
// with the Bounds button bind the search of Min/Max (F4) and of every run of
// Min/Max Table (F5) over the $VarInfo lines of the text, and a call limit
// typed for the genetic search binds it even when the same number stood in
// the field already. Driven through the windowed program's menu commands.

void ClickItem(QListWidget* list, const QString& text) {
  const auto found = list->findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
}

void TypeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

class MinMaxDialogEdits : public testing_support::WindowedProgramTest {
 protected:
  void SetUp() override {
    WindowedProgramTest::SetUp();
    alerts.answer = kModalNo;  // a question to go on with more calls
  }
  // The menu command (F4, F5) with `act` run on its dialog.
  void RunCommand(const char* id, std::function<void(TMinMaxDlg*)> act) {
    screen->Frame().UpdateNow();
    QAction* a = screen->Frame().Action(id);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled()) << id;
    bool opened = false;
    WhenModal([&](QWidget* w) {
      auto* dlg = qobject_cast<TMinMaxDlg*>(w);
      ASSERT_NE(dlg, nullptr);
      opened = true;
      act(dlg);
    });
    a->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(opened) << alerts.last_text;
  }
  double Value(const char* name) { return MainBlock().Var(VariableIndexByName(MainBlock(), name)).Value; }
};

// The Bounds button, then the upper limit of x typed into its row of the
// Variable Information dialog, then OK in both dialogs.
void SetUpperByBoundsButton(TMinMaxDlg* dlg, const char* upper) {
  bool edited = false;
  WhenModal([&](QWidget* w) {
    auto* vi = qobject_cast<TVarInfoDlg*>(w);
    ASSERT_NE(vi, nullptr);
    QTableView* grid = vi->Grid();
    int row = -1;
    for (int r = 0; r < vi->Session().Rows(); ++r)
      if (vi->Session().Cell(r, kVarInfoName).text == "x") row = r;
    ASSERT_GE(row, 0);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, kVarInfoUpper));
    QTest::keyClick(grid, upper[0]);  // the first key opens the cell editor with it
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, upper + 1);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    edited = true;
    vi->findChild<QPushButton*>("OKBtn")->click();
  });
  QTest::mouseClick(dlg->BoundsB, Qt::LeftButton);
  EXPECT_TRUE(edited);
  QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
}

TEST_F(MinMaxDialogEdits, BoundsSetWithTheBoundsButtonBindMinMaxAndEveryTableRun) {
  // Unbounded, the optimum is x = a (x = 1 for Min/Max); $VarInfo allows x
  // up to 0.5 and the Bounds button narrows that to 0.2.
  SetText("f = (x - 1)^2\n$VarInfo x GUESS=0 LOWER=-1 UPPER=0.5\n");
  RunCommand("MinMax", [](TMinMaxDlg* dlg) {
    ClickItem(dlg->ListBox1, "f");
    ClickItem(dlg->ListBox2, "x");
    SetUpperByBoundsButton(dlg, "0.2");
  });
  EXPECT_NEAR(Value("x"), 0.2, 1e-4) << alerts.last_text;


  SetText("f = (x - a)^2\n$VarInfo x GUESS=0 LOWER=-1 UPPER=0.5\n");
  CompileOnly = true;
  CompileEquations(false, false);
  CompileOnly = false;
  ASSERT_EQ(ErrorState, 0);
  TableRec* t = NewParametricTable(3, {VariableIndexByName(MainBlock(), "a"), VariableIndexByName(MainBlock(), "x"),
                                       VariableIndexByName(MainBlock(), "f")},
                                   "Table 1");
  ASSERT_NE(t, nullptr);
  for (int r = 1; r <= 3; ++r) t->SetCell(r, 1, r, true);
  TableRuns().FirstRun = 1;
  TableRuns().LastRun = 3;
  RunCommand("MinMaxTable", [](TMinMaxDlg* dlg) {
    ClickItem(dlg->ListBox1, "f");
    ASSERT_EQ(dlg->ListBox2->selectedItems().size(), 1);  // x, as the last run chose it
    SetUpperByBoundsButton(dlg, "0.2");
  });
  t = ParametricTable();
  ASSERT_NE(t, nullptr);
  for (int r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_NEAR(t->Cell(r, 2), 0.2, 1e-4) << alerts.last_text;
    EXPECT_NEAR(t->Cell(r, 3), (0.2 - r) * (0.2 - r), 1e-3);
  }
  // The $VarInfo line stands for the next run that is not given other bounds.
  RunCommand("MinMaxTable", [](TMinMaxDlg* dlg) { QTest::mouseClick(dlg->OKBtn, Qt::LeftButton); });
  for (int r = 1; r <= 3; ++r) EXPECT_NEAR(ParametricTable()->Cell(r, 2), 0.5, 1e-4) << r;
}

TEST_F(MinMaxDialogEdits, ACallLimitRetypedForTheGeneticSearchBindsIt) {
  SetText(
      "f = (4 - 2.1*x^2 + x^4/3)*x^2 + x*y + (-4 + 4*y^2)*y^2\n"
      "$VarInfo x GUESS=1 LOWER=-3 UPPER=3\n$VarInfo y GUESS=1 LOWER=-2 UPPER=2\n");
  // A run with a limit of 100 calls leaves 100 in the field.
  RunCommand("MinMax", [](TMinMaxDlg* dlg) {
    ClickItem(dlg->ListBox1, "f");
    ClickItem(dlg->ListBox2, "x");
    ClickItem(dlg->ListBox2, "y");
    QTest::mouseClick(dlg->Algorithm[0], Qt::LeftButton);
    TypeInto(dlg->MaxItV, "100");
    QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
  });
  // The same number typed again, then the genetic method.
  RunCommand("MinMax", [](TMinMaxDlg* dlg) {
    EXPECT_EQ(dlg->MaxItV->text(), "100");
    TypeInto(dlg->MaxItV, "100");
    QTest::mouseClick(dlg->Algorithm[2], Qt::LeftButton);
    QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
  });
  EXPECT_EQ(LoadMinMaxRec().MethodNo, kMethodGenetic);
  EXPECT_GT(LoadMinMaxRec().CallCount, 0);
  EXPECT_LE(LoadMinMaxRec().CallCount, 100) << alerts.last_text;
}

// A free variable fixed only outside Min/Max (by $IFNOT MINMAX, or in the
// $ELSE of $IF MINMAX): the window's Min/Max Table takes the document as its
// runs, the console and the macro do, with the variable free (the dialog
// opens and every run is optimised).
class MinMaxTableOfFixedOutside : public MinMaxDialogEdits, public ::testing::WithParamInterface<const char*> {};

TEST_P(MinMaxTableOfFixedOutside, CompilesTheDocumentAsItsRunsDo) {
  const std::string text = std::string(GetParam()) +
                           "cost = 1000*D + 1E-6*Q^2/D^5\n"
                           "$VarInfo D GUESS=0.1 LOWER=0.01 UPPER=1\n";
  SetText(text.c_str());
  CompileOnly = true;
  CompileEquations(false, false);
  CompileOnly = false;
  ASSERT_EQ(ErrorState, 0);
  const BlockRec& m = MainBlock();
  TableRec* t = NewParametricTable(2,
                                   {VariableIndexByName(m, "Q"), VariableIndexByName(m, "D"),
                                    VariableIndexByName(m, "cost")},
                                   "Table 1");
  ASSERT_NE(t, nullptr);
  t->SetCell(1, 1, 1, true);
  t->SetCell(2, 1, 10, true);
  TableRuns().FirstRun = 1;
  TableRuns().LastRun = 2;
  RunCommand("MinMaxTable", [](TMinMaxDlg* dlg) {
    ClickItem(dlg->ListBox1, "cost");
    ClickItem(dlg->ListBox2, "D");
    QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
  });
  EXPECT_EQ(alerts.last_text.find("degrees of freedom"), std::string::npos) << alerts.last_text;
  t = ParametricTable();
  ASSERT_NE(t, nullptr);
  for (int r = 1; r <= 2; ++r) {
    SCOPED_TRACE(r);
    const double q = r == 1 ? 1 : 10;
    ASSERT_TRUE(t->IsSet(r, 2));
    EXPECT_NEAR(t->Cell(r, 2), std::pow(5e-9 * q * q, 1.0 / 6), 1e-3);
  }
}

INSTANTIATE_TEST_SUITE_P(MinMaxDialogEdits, MinMaxTableOfFixedOutside,
                         ::testing::Values("$IFNOT MINMAX\nD = 0.1\n$ENDIF\n",
                                           "$IF MINMAX\nQ_max = 10\n$ELSE\nD = 0.1\n$ENDIF\n"));

// A Min/Max Table whose every run fails says so once, in one box, and
// leaves no solution.
TEST_F(MinMaxDialogEdits, AFailedMinMaxTableIsToldInOneBox) {
  SetText("f = (x - 1)^2 + sqrt(2 - a)\n$VarInfo x GUESS=0 LOWER=-5 UPPER=5\n");
  CompileOnly = true;
  CompileEquations(false, false);
  CompileOnly = false;
  ASSERT_EQ(ErrorState, 0);
  const BlockRec& m = MainBlock();
  TableRec* t = NewParametricTable(
      2, {VariableIndexByName(m, "a"), VariableIndexByName(m, "x"), VariableIndexByName(m, "f")}, "Table 1");
  t->SetCell(1, 1, 3, true);
  t->SetCell(2, 1, 4, true);
  TableRuns().FirstRun = 1;
  TableRuns().LastRun = 2;
  alerts.count = 0;
  RunCommand("MinMaxTable", [](TMinMaxDlg* dlg) {
    ClickItem(dlg->ListBox1, "f");
    ClickItem(dlg->ListBox2, "x");
    QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
  });
  EXPECT_EQ(alerts.count, 1) << alerts.last_text;
  EXPECT_NE(alerts.last_text.find("One or more errors occurred in runs 1 2"), std::string::npos) << alerts.last_text;
  EXPECT_FALSE(SolutionAvailable());
  screen->Frame().UpdateNow();
  EXPECT_FALSE(screen->Frame().Action("ShowSolution")->isEnabled());
}

// The message boxes of a run, answered as they come: Yes by a click on the
// first, No to any later one; whether a progress window stood over a box.
struct BoxesSeen {
  int asked = 0;
  bool covered = false, yesTook = false, stop = false;
};

void AnswerBoxes(std::shared_ptr<BoxesSeen> seen, int turns) {
  QTimer::singleShot(5, [seen, turns] {
    if (seen->stop) return;
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      if (turns > 0) AnswerBoxes(seen, turns - 1);
      return;
    }
    ++seen->asked;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TProgressDlg*>(w) != nullptr && w->isVisible() && w->geometry().intersects(box->geometry()))
        seen->covered = true;
    QAbstractButton* yes = box->button(QMessageBox::Yes);
    QAbstractButton* no = box->button(QMessageBox::No);
    if (seen->asked == 1 && yes != nullptr) {
      QPointer<QMessageBox> open(box);
      QTest::mouseClick(yes, Qt::LeftButton);
      QApplication::processEvents();
      seen->yesTook = open.isNull() || !open->isVisible();
      if (!open.isNull() && open->isVisible()) yes->click();  // the click went elsewhere
    } else if (no != nullptr) {
      no->click();
    } else {
      box->accept();
    }
    AnswerBoxes(seen, 2000);
  });
}

// The question whether to double a search's call limit, asked while the
// search's progress window shows: the box is not covered by the progress
// window, and its Yes button takes a click.
TEST_F(MinMaxDialogEdits, TheDoublingQuestionIsSeenAndItsYesTakesAClick) {
  QtAlertHost boxes;
  InstallAlertHost(&boxes);
  auto* progress = dynamic_cast<QtProgressHost*>(&Progress());
  ASSERT_NE(progress, nullptr);
  progress->Window()->AppearAfterMs = 0;
  progress->WaitAtEnd = false;
  SetText(
      "f = (x - 1)^2 + (y - 2)^2 + 3\n"
      "$VarInfo x GUESS=0 LOWER=-5 UPPER=5\n$VarInfo y GUESS=0 LOWER=-5 UPPER=5\n");
  auto boxesSeen = std::make_shared<BoxesSeen>();
  AnswerBoxes(boxesSeen, 4000);
  RunCommand("MinMax", [](TMinMaxDlg* dlg) {
    ClickItem(dlg->ListBox1, "f");
    ClickItem(dlg->ListBox2, "x");
    ClickItem(dlg->ListBox2, "y");
    QTest::mouseClick(dlg->Algorithm[0], Qt::LeftButton);
    TypeInto(dlg->MaxItV, "6");
    QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
  });
  boxesSeen->stop = true;
  InstallAlertHost(&alerts);
  ASSERT_GE(boxesSeen->asked, 1);
  EXPECT_FALSE(boxesSeen->covered);
  EXPECT_TRUE(boxesSeen->yesTook);
}

}  // namespace
}  // namespace zor
