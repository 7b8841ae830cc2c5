// The analyses' dialogs as a user meets them, with a screenshot of each:
// Solve Table for one and for several tables, the uncertainty dialog for a
// solution and for a table, and the measured-uncertainty grid holding a
// rejected entry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "analyses/solve_table.h"
#include "analyses/ui/analysis_dialogs.h"
#include "app/child_windows.h"
#include "equations/compile_state.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"
#include "core/ui/screenshot.h"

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

  ASSERT_EQ(Compile("y = 2*x"), 0);
  Table("Table 1", 5);
  UncertaintyDialogModel tm;
  tm.Activate(true);
  TUncert tdlg(tm);
  EXPECT_TRUE(tdlg.SpinFirst->isVisibleTo(&tdlg));
  EXPECT_EQ(tdlg.ListBox2->count(), 1);
  ShowAndSaveScreenshot(&tdlg, "uncertainty_table");
}

}  // namespace
}  // namespace zor
