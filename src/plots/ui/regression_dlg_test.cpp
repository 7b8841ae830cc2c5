// The Linear Regression dialog driven as a user would: choose the columns
// with the mouse, fit, cross out a term in the equation and fit again, look
// at the statistics and plot the predicted values.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest/QTest>

#include "plots/ui/regression_dlg.h"
#include "app/commands.h"
#include "shell/menu_commands.h"
#include "core/host.h"
#include "core/ui/when_modal.h"
#include "plots/model/plot_list.h"
#include "plots/model/regression_plot.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"
#include "core/ui/screenshot.h"

namespace zor {
namespace {

class RegressionDialogTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    ResetAllTables();
    Plots().DisposeAll();
    // z = 1 + 2 x + 3 w exactly, over eight rows.
    TableRec* t = NewTable(kTableLookup, 8, 3, "Data");
    t->Col(1)->Title = "x";
    t->Col(2)->Title = "w";
    t->Col(3)->Title = "z\r[kPa]";
    for (int r = 1; r <= 8; ++r) {
      t->SetCell(r, 1, r);
      t->SetCell(r, 2, (r * r) % 5);
      t->SetCell(r, 3, 1 + 2.0 * r + 3.0 * ((r * r) % 5));
    }
  }
  void TearDown() override {
    ResetAllTables();
    Plots().DisposeAll();
    EquationTextTest::TearDown();
  }
};

TEST_F(RegressionDialogTest, FitExcludeStatisticsAndPlot) {
  RegressionDialogModel m;
  m.Activate(kTableLookup);
  TLinearRegressionDlg dlg(m);
  dlg.resize(640, 420);
  dlg.show();
  ASSERT_EQ(dlg.ListBox1->count(), 3);
  // Dependent z; independents x and w; order 1.
  QTest::mouseClick(dlg.ListBox1->viewport(), Qt::LeftButton, {},
                    dlg.ListBox1->visualItemRect(dlg.ListBox1->item(2)).center());
  for (int i : {0, 1})
    QTest::mouseClick(dlg.ListBox2->viewport(), Qt::LeftButton, {},
                      dlg.ListBox2->visualItemRect(dlg.ListBox2->item(i)).center());
  dlg.OrderBox->setValue(1);
  EXPECT_EQ(m.Regression()->Buffer, "z=a0+a1*x+a2*w");
  EXPECT_TRUE(dlg.OKBtn->isEnabled());
  ShowAndSaveScreenshot(&dlg, "regression_before_fit");

  // Cross out a0 by clicking it, then Exclude; the picture shows the cross.
  QApplication::processEvents();
  const QRect a0 = dlg.Equation->TermRect(0);
  ASSERT_FALSE(a0.isEmpty());
  QTest::mouseClick(dlg.Equation, Qt::LeftButton, {}, a0.center());
  EXPECT_EQ(m.SelectedTerm(), 0);
  EXPECT_EQ(dlg.ExcludeBtn->text(), "Exclude");
  QTest::mouseClick(dlg.ExcludeBtn, Qt::LeftButton);
  EXPECT_TRUE(m.Regression()->Exclude[0]);
  ShowAndSaveScreenshot(&dlg, "regression_term_crossed_out");
  // Include it again and fit.
  QTest::mouseClick(dlg.Equation, Qt::LeftButton, {}, a0.center());
  EXPECT_EQ(dlg.ExcludeBtn->text(), "Include");
  QTest::mouseClick(dlg.ExcludeBtn, Qt::LeftButton);
  EXPECT_FALSE(m.Regression()->Exclude[0]);

  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  ASSERT_TRUE(m.Fitted());
  EXPECT_NEAR(static_cast<double>(m.Regression()->A[0]), 1, 1e-10);
  EXPECT_NEAR(static_cast<double>(m.Regression()->A[1]), 2, 1e-10);
  EXPECT_NEAR(static_cast<double>(m.Regression()->A[2]), 3, 1e-10);
  EXPECT_EQ(dlg.OKBtn->text(), "Copy");
  EXPECT_EQ(dlg.ExcludeBtn->text(), "Plot");
  EXPECT_EQ(dlg.CancelBtn->text(), "Done");
  ShowAndSaveScreenshot(&dlg, "regression_after_fit");
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_EQ(Clipboard().GetText(), m.Regression()->Buffer);

  // Statistics: copy the value and error columns of two rows.
  WhenModal([](QWidget* w) {
    auto* s = qobject_cast<TFitStatsDlg*>(w);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Grid->rowCount(), 4);
    ShowAndSaveScreenshot(s, "regression_statistics");
    s->Grid->setRangeSelected(QTableWidgetSelectionRange(2, 1, 3, 2), true);
    s->Clipbox->setChecked(true);
    QTest::mouseClick(s->OKBtn, Qt::LeftButton);
  });
  QTest::mouseClick(dlg.StatsBtn, Qt::LeftButton);
  const std::string copied = Clipboard().GetText();
  EXPECT_EQ(copied.rfind("\r\n", 0), 0u) << copied;  // starts below the first coefficient row
  EXPECT_NE(copied.find('\t'), std::string::npos);

  // Plot twice in a row: the second replaces the first.
  QTest::mouseClick(dlg.ExcludeBtn, Qt::LeftButton);
  ASSERT_EQ(Plots().Count(), 1);
  QTest::mouseClick(dlg.ExcludeBtn, Qt::LeftButton);
  ASSERT_EQ(Plots().Count(), 1);
  const PlotTab& tab = *Plots().Tab(1);
  ASSERT_EQ(tab.Curves.size(), 2u);
  EXPECT_EQ(tab.Curves[0].TableNo, kRegressionCurveTable);
  EXPECT_EQ(tab.Curves[1].TableNo, kPerfectCorrelationTable);
  EXPECT_EQ(tab.Curves[0].NPts, 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_NEAR(tab.Curves[0].X[static_cast<size_t>(i)], tab.Curves[0].Y[static_cast<size_t>(i)], 1e-9);
  EXPECT_EQ(tab.Texts.front().theText, "z [kPa]");
}

TEST_F(RegressionDialogTest, TablesMenuOffersTheDialogOnceInstalled) {
  Commands().Clear();
  RegisterMenuCommands(Commands());
  EXPECT_FALSE(Commands().IsEnabled("LinearRegression"));
  InstallRegressionDialog(nullptr);
  EXPECT_TRUE(Commands().IsEnabled("LinearRegression"));
  Commands().Clear();
}

TEST_F(RegressionDialogTest, RowBoxesRefuseTooShortARange) {
  RegressionDialogModel m;
  m.Activate(0);
  m.SetDependent(2);
  m.ToggleIndependent(0);
  m.SetOrder(1);
  EXPECT_EQ(m.Fit(3, 4), RegressionDialogModel::FitOutcome::BadFirst);
  EXPECT_EQ(m.Fit(1, 9), RegressionDialogModel::FitOutcome::BadLast);
  EXPECT_EQ(m.Fit(3, 5), RegressionDialogModel::FitOutcome::Fitted);
  // Changing the order goes back to the first state and clears exclusions.
  m.SetOrder(2);
  EXPECT_FALSE(m.Fitted());
  EXPECT_EQ(m.OkCaption(), "Fit");
}

// Column names with letters outside ASCII are drawn as letters: a name that
// differs only by an accent takes the room of its plain twin, not that of
// the two 8-bit characters its bytes would make.
TEST_F(RegressionDialogTest, TheEquationDrawsLettersOfUtf8Names) {
  TableRec* t = TableByID(kTableLookup, 1);
  ASSERT_NE(t, nullptr);
  t->Col(1)->Title = "Tempe";
  t->Col(2)->Title = "Temp\xC3\xA9";
  RegressionDialogModel m;
  m.Activate(kTableLookup);
  TLinearRegressionDlg dlg(m);
  dlg.resize(640, 420);
  dlg.show();
  m.SetDependent(2);
  m.ToggleIndependent(0);
  m.ToggleIndependent(1);
  m.SetOrder(1);
  dlg.Equation->update();
  QApplication::processEvents();
  ShowAndSaveScreenshot(&dlg, "regression_utf8_names");
  ASSERT_EQ(m.Regression()->Buffer, "z=a0+a1*Tempe+a2*Temp\xC3\xA9");
  const QRect plain = dlg.Equation->TermRect(1), accented = dlg.Equation->TermRect(2);
  ASSERT_FALSE(plain.isEmpty());
  ASSERT_FALSE(accented.isEmpty());
  EXPECT_NEAR(accented.width(), plain.width(), 2);
}

}  // namespace
}  // namespace zor
