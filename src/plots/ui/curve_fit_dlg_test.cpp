// The Curve Fit dialog driven as a user would: a built-in form fitted and
// plotted, and a user equation fitted from NIST's Misra1a start through the
// guess dialog, with screenshots of each state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest/QTest>

#include "plots/ui/regression_dlg.h"
#include "core/host.h"
#include "core/ui/when_modal.h"
#include "plots/model/plot_list.h"
#include "plots/ui/curve_fit_dlg.h"
#include "solver/text_test_fixture.h"
#include "core/ui/screenshot.h"

namespace zor {
namespace {

// Misra1a (NIST): y against x.
const double kX[] = {77.6, 114.9, 141.1, 190.8, 239.9, 289.0, 332.8, 378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0};
const double kY[] = {10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78};

// The fixture gives its tests one plot tab holding the 14 Misra1a points. CurveFitInfo is shared
// by the whole process, so held_ keeps its content for TearDown to put back.
class CurveFitDlgTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    // The copy must come before the reset on the next line, or TearDown would bring back defaults
    // instead of the earlier settings.
    held_ = CurveFitInfo();
    CurveFitInfo() = CurveFitInfoRec{};
    // A failed assertion here leaves SetUp at once, and the test body is then skipped; TearDown
    // still runs.
    ASSERT_EQ(Compile("q = 1\n"), 0);
    Plots().DisposeAll();
    PlotTab& t = Plots().CreateTab();
    Plots().Select(0);
    PlotCurve c;
    c.TableNo = 2;
    c.AxisName = {"x", "y"};
    c.X.assign(std::begin(kX), std::end(kX));
    c.Y.assign(std::begin(kY), std::end(kY));
    // NPts must agree with the length of kX and kY; the dialog's last-point box is expected to
    // show this 14.
    c.NPts = 14;
    t.Curves.push_back(c);
  }
  void TearDown() override {
    Plots().DisposeAll();
    CurveFitInfo() = held_;
    EquationTextTest::TearDown();
  }
  CurveFitInfoRec held_;
};

// The OK button does two jobs: the first click fits and turns its caption to Plot, the second
// plots the curve and closes the dialog.
TEST_F(CurveFitDlgTest, PolynomialFitThenPlot) {
  CurveFitDialogModel m;
  m.Activate();
  TCurveFitDlg dlg(m);
  dlg.show();
  EXPECT_EQ(dlg.XName->text(), "x");
  EXPECT_EQ(dlg.SpinLast->value(), 14);
  QTest::mouseClick(dlg.PolyB, Qt::LeftButton);
  dlg.OrderBox->setValue(2);
  ShowAndSaveScreenshot(&dlg, "curve_fit_fit_state");
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  ASSERT_TRUE(m.DidFit());
  EXPECT_EQ(dlg.OKBtn->text(), "Plot");
  EXPECT_TRUE(dlg.StatsBtn->isEnabled());
  ShowAndSaveScreenshot(&dlg, "curve_fit_plot_state");
  // The handler has to be set before the click on StatsBtn, because that click does not return
  // until the modal window is closed.
  WhenModal([](QWidget* w) {
    auto* s = qobject_cast<TFitStatsDlg*>(w);
    ASSERT_NE(s, nullptr);
    ShowAndSaveScreenshot(s, "curve_fit_statistics");
    // The range is top, left, bottom, right: rows 1 to 3 of columns 1 and 2. Three rows give the
    // three carriage returns counted in the clipboard text below.
    s->Grid->setRangeSelected(QTableWidgetSelectionRange(1, 1, 3, 2), true);
    EXPECT_TRUE(s->Clipbox->isChecked());
    QTest::mouseClick(s->OKBtn, Qt::LeftButton);
  });
  QTest::mouseClick(dlg.StatsBtn, Qt::LeftButton);
  const std::string copied = Clipboard().GetText();
  EXPECT_EQ(std::count(copied.begin(), copied.end(), '\r'), 3) << copied;
  dlg.LegendBox->setChecked(true);
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  const PlotTab& t = *Plots().Tab(1);
  ASSERT_EQ(t.Curves.size(), 2u);
  EXPECT_EQ(t.Curves[1].NPts, 31);
  // The fitted curve carries the data's table number less 1000, here 2 - 1000 = -998.
  EXPECT_EQ(t.Curves[1].TableNo, 2 - 1000);
  ASSERT_EQ(t.Texts.size(), 1u);
  EXPECT_EQ(t.Texts[0].theText.rfind("y=", 0), 0u);
  // Opened again, the list tells the data from the fitted curve.
  m.Activate();
  TCurveFitDlg again(m);
  ASSERT_EQ(again.ListBox->count(), 2);
  EXPECT_NE(again.ListBox->item(0)->text(), again.ListBox->item(1)->text());
  EXPECT_TRUE(again.ListBox->item(1)->text().contains("Poly fit of ")) << again.ListBox->item(1)->text().toStdString();
}

TEST_F(CurveFitDlgTest, UserEquationThroughTheGuessDialog) {
  CurveFitDialogModel m;
  m.Activate();
  TCurveFitDlg dlg(m);
  dlg.show();
  QTest::mouseClick(dlg.UserB, Qt::LeftButton);
  EXPECT_TRUE(dlg.UserEqn->isVisible());
  dlg.UserEqn->setPlainText("y = a0*(1-exp(-a1*x))");
  ShowAndSaveScreenshot(&dlg, "curve_fit_user_equation");
  WhenModal([](QWidget* w) {
    auto* g = qobject_cast<TcfGuessDlg*>(w);
    ASSERT_NE(g, nullptr);
    // Rows 1 and 2 of column 1 take the starting values, 250 for a0 and 5E-4 for a1.
    g->Grid->item(1, 1)->setText("250");
    g->Grid->item(2, 1)->setText("5E-4");
    ShowAndSaveScreenshot(g, "curve_fit_guesses");
    // At its smallest, with its scroll bar showing, the Upper column is whole.
    g->resize(g->minimumSizeHint());
    g->Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The new size and the scroll bar must be laid out before the column is measured.
    QApplication::processEvents();
    EXPECT_LE(g->Grid->columnViewportPosition(3) + g->Grid->columnWidth(3), g->Grid->viewport()->width());
    g->Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QTest::mouseClick(g->OKBtn, Qt::LeftButton);
  });
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  ASSERT_TRUE(m.DidFit()) << alerts.last_text;
  // Both tolerances are about one part in a million of the expected value: 2.4e-4 against 238.9
  // and 5.5e-10 against 5.5e-4.
  EXPECT_NEAR(static_cast<double>(m.Engine().A[0]), 2.3894212918E+02, 2.4e-4);
  EXPECT_NEAR(static_cast<double>(m.Engine().A[1]), 5.5015643181E-04, 5.5e-10);
  EXPECT_TRUE(dlg.RetryBtn->isVisible());
  ShowAndSaveScreenshot(&dlg, "curve_fit_user_fitted");
  // Retry goes back to the fitting state and keeps the user equation's editor open.
  QTest::mouseClick(dlg.RetryBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.OKBtn->text(), "Fit");
  EXPECT_TRUE(dlg.UserEqn->isVisible());
}

}  // namespace
}  // namespace zor
