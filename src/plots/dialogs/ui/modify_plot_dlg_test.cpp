// The Modify Plot dialog as a user drives it: a colour change and OK, a
// refused size, the colour-band layout, the automatic plot data and error bar
// dialogs, and the dialog reached from the Plots menu and through the Plot
// window's dialog host. Screenshots of each.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <algorithm>
#include <memory>

#include "app/child_windows.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/ui/dialog_titles.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "plots/dialogs/plot_setup.h"
#include "plots/dialogs/ui/modify_plot_dlg.h"
#include "plots/dialogs/ui/plot_dialog_host.h"
#include "plots/model/plot_list.h"
#include "plots/ui/modify3d_dlg.h"
#include "plots/ui/plot_form.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/stand_in_windows.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// Each test starts from a started program with three variables, a ten-row parametric table and one
// X-Y plot, P against T, built through the plot setup model. The hosts are members because
// StartProgram is handed their addresses: they have to outlive the test body and stay valid until
// TearDown uninstalls them.
class ModifyPlotGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    Plots().DisposeAll();
    ResetAllTables();
    // The three equations exist to create T, P and Q. They must be compiled before the lookup
    // below, which finds the variables by name for the table columns.
    editor.SetText("T = 1\nP = 2\nQ = 3\n");
    CompileOnly = true;
    CompileEquations(false, false);
    CompileOnly = false;
    ErrorState = 0;
    auto var = [](const char* n) { return VariableIndexByName(MainBlock(), n); };
    TableRec* t = NewParametricTable(10, {var("T"), var("P"), var("Q")}, "Table 1");
    // Row r holds T = r, P = 3r + 1 and Q = r²/2. Row 1 therefore has P = 4, the number the error
    // bar test builds its expected 0.4 from.
    for (int r = 1; r <= 10; ++r) {
      t->SetCell(r, 1, r);
      t->SetCell(r, 2, 3.0 * r + 1);
      t->SetCell(r, 3, 0.5 * r * r);
    }
    PlotSetupModel m;
    ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
    // The variables are picked by name, so the test does not depend on the order in which the
    // setup model lists them.
    for (size_t i = 0; i < m.Items.size(); ++i) {
      if (m.Items[i].Name == "T") m.ChooseX(static_cast<int>(i));
      if (m.Items[i].Name == "P") m.ChooseY({static_cast<int>(i)});
    }
    ASSERT_TRUE(m.Ok());
  }
  void TearDown() override {
    // The frame goes first, while the plots, tables and hosts that its windows were connected to
    // still exist.
    frame.reset();
    Plots().DisposeAll();
    ResetAllTables();
    InstallWarningHost(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  PlainTextEditorHost editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  std::unique_ptr<MainFrame> frame;
};

TEST_F(ModifyPlotGui, ColourChangeRefusedSizeAndOk) {
  TModifyPlotDlg dlg;
  ASSERT_TRUE(dlg.Model().Open(Plots()));
  dlg.Activate();
  dlg.show();
  EXPECT_EQ(dlg.width(), 471);
  EXPECT_EQ(dlg.height(), 551);
  EXPECT_EQ(dlg.windowTitle(), "Modify Plot 1: Plot 1");
  ASSERT_EQ(dlg.PlotListBox->count(), 1);
  EXPECT_EQ(dlg.PlotListBox->item(0)->text(), "1.  P vs T");
  EXPECT_TRUE(dlg.PlotOptions->isVisible());
  EXPECT_FALSE(dlg.BandGroup->isVisible());
  ShowAndSaveScreenshot(&dlg, "modify_plot");
  dlg.ColorBox->setCurrentIndex(4);
  // A width of 0.4 is refused, so this OK must leave the dialog open, with the typed text kept and
  // selected for retyping. The colour picked just before must not reach the plot either once the
  // dialog is cancelled.
  dlg.Width->setText("0.4");
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_FALSE(dlg.result() == QDialog::Accepted);
  EXPECT_EQ(dlg.Width->selectedText(), "0.4");
  EXPECT_EQ(dlg.Width->text(), "0.4");
  // Cancel keeps the colour; a second opening changes only the colour.
  dlg.reject();
  EXPECT_EQ(Plots().Tab(1)->Curves[0].ColorNo, 0);
  TModifyPlotDlg fresh;
  ASSERT_TRUE(fresh.Model().Open(Plots()));
  fresh.Activate();
  fresh.show();
  fresh.ColorBox->setCurrentIndex(4);
  QTest::mouseClick(fresh.OKBtn, Qt::LeftButton);
  EXPECT_EQ(fresh.result(), QDialog::Accepted);
  EXPECT_EQ(Plots().Tab(1)->Curves[0].ColorNo, 4);
}

TEST_F(ModifyPlotGui, ColourBandLayout) {
  PlotCurve& c = Plots().Tab(1)->Curves[0];
  c.PlotType = static_cast<uint8_t>(PlotKind::BandedPlot);
  // A colour-band curve keeps its settings in its Y array, counted from 1 in the dialog's terms
  // and from 0 here. The array needs room for the highest index set below, 14.
  c.Y.assign(20, 0.0);
  c.Y[11] = 4;   // band setting 12: gradient arrows every 4 cells
  c.Y[13] = 60;  // arrow length
  c.Y[14] = 4;   // arrow head
  TModifyPlotDlg dlg;
  ASSERT_TRUE(dlg.Model().Open(Plots()));
  dlg.Activate();
  dlg.show();
  EXPECT_FALSE(dlg.PlotOptions->isVisible());
  EXPECT_TRUE(dlg.BandGroup->isVisible());
  EXPECT_TRUE(dlg.GradientCB->isChecked());
  EXPECT_TRUE(dlg.GradientBox->isVisible());
  EXPECT_EQ(dlg.PlotListBox->item(0)->text(), "Contour plot of Parametric table");
  ShowAndSaveScreenshot(&dlg, "modify_plot_colour_bands");
  // Unticking acts on the plot's own curve before OK: the arrow spacing turns negative, which
  // stands for "no arrows", and the gradient box disappears. Cancel must then bring the 4 back.
  QTest::mouseClick(dlg.GradientCB, Qt::LeftButton);
  EXPECT_LT(Plots().Tab(1)->Curves[0].Y[11], 0);
  EXPECT_FALSE(dlg.GradientBox->isVisible());
  dlg.reject();
  EXPECT_EQ(Plots().Tab(1)->Curves[0].Y[11], 4);
}

TEST_F(ModifyPlotGui, AutomaticDataAndErrorBarDialogs) {
  AutoDataModel a;
  a.TN = kTableParametric;
  a.FromRowI = 1;
  a.ToRowI = 10;
  a.AxisVar = {Plots().Tab(1)->Curves[0].AxisVar[0], Plots().Tab(1)->Curves[0].AxisVar[1]};
  a.AxisName = Plots().Tab(1)->Curves[0].AxisName;
  // The model is activated before the dialog is built on it, so that the lists can already show
  // the curve's variables; the check on "P" below depends on that.
  a.Activate();
  TAutoDataDlg auto_(a);
  auto_.show();
  EXPECT_EQ(auto_.windowTitle(), "Modify Automatic Plot Data");
  EXPECT_EQ(auto_.ListBoxY->currentItem()->text(), "P");
  ShowAndSaveScreenshot(&auto_, "modify_plot_automatic_data");
  // The Y list follows the table's columns T, P, Q, so row 2 is Q. After OK the name arrives in
  // AxisName[1], the Y entry; entry 0 is X.
  auto_.ListBoxY->setCurrentRow(2);
  QTest::mouseClick(auto_.OKBtn, Qt::LeftButton);
  EXPECT_EQ(auto_.result(), QDialog::Accepted);
  EXPECT_EQ(a.AxisName[1], "Q");

  ErrorBarModel e;
  // The model works on the plot's curve through this pointer, so what OK stores can be read back
  // from e.Curve. Axis 2 is Y: the title names P and the result lands in Uncertainty[1].
  e.Curve = &Plots().Tab(1)->Curves[0];
  e.Axis = 2;
  e.Activate();
  // The dialog is as wide as the program shows it: its own width, or its
  // title's where that is wider.
  InstallDialogTitleWidths();
  TErrorBarDlg bars(e);
  bars.show();
  EXPECT_EQ(bars.width(), std::max(274, TitleBarWidth(bars.windowTitle())));
  EXPECT_EQ(bars.windowTitle(), "Specify Error Bar Information for P");
  ShowAndSaveScreenshot(&bars, "modify_plot_error_bars");
  // This click ends the "identical" state and brings up the second side. The dialog then needs 548
  // pixels, twice the 274 of a single side.
  QTest::mouseClick(bars.IdenticalCB, Qt::LeftButton);
  EXPECT_EQ(bars.width(), 548);
  EXPECT_TRUE(bars.Side[1].Group->isVisible());
  ShowAndSaveScreenshot(&bars, "modify_plot_error_bars_both");
  bars.Side[0].RelativeRB->setChecked(true);
  // Text that is not a number is refused and the dialog stays open. With 0.1 as the relative error
  // the first point gets 0.1 × 4 = 0.4, since P is 4 in row 1.
  bars.Side[0].RelEdit->setText("x");
  QTest::mouseClick(bars.OKBtn, Qt::LeftButton);
  EXPECT_FALSE(bars.result() == QDialog::Accepted);
  bars.Side[0].RelEdit->setText("0.1");
  QTest::mouseClick(bars.OKBtn, Qt::LeftButton);
  EXPECT_EQ(bars.result(), QDialog::Accepted);
  ASSERT_TRUE(e.Curve->Uncertainty[1].has_value());
  EXPECT_DOUBLE_EQ((*e.Curve->Uncertainty[1])[0], 0.4);
}

TEST_F(ModifyPlotGui, PlotsMenuAndDoubleClickOpenTheDialog) {
  frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(1000, 720);
  auto* equations = new EquationsStandIn;
  editor.Attach(equations);
  frame->AddChildWindow(equations, kSlotEquations);
  TPlotForm* form = AttachPlotWindow(frame.get());
  InstallPlotDialogHost(frame.get());
  frame->show();
  form->Sync();
  ChildWindows().ShowChild(kSlotPlot);
  // The update refreshes the enabled state of the menu actions now that a plot is shown; the next
  // line depends on it.
  frame->UpdateNow();
  ASSERT_TRUE(frame->Action("ModifyPlot")->isEnabled());
  // The callback has to be in place before the action is triggered: trigger() returns after the
  // modal dialog has closed, so the test body cannot click in it.
  WhenModal([](QWidget* w) {
    auto* d = qobject_cast<TModifyPlotDlg*>(w);
    ASSERT_NE(d, nullptr);
    d->ColorBox->setCurrentIndex(2);
    SaveScreenshot(d, "modify_plot_from_menu");
    QTest::mouseClick(d->OKBtn, Qt::LeftButton);
  });
  frame->Action("ModifyPlot")->trigger();
  EXPECT_EQ(Plots().Tab(1)->Curves[0].ColorNo, 2);
  // The Plot window's Undo reverts the dialog.
  Plots().DoUndo();
  EXPECT_EQ(Plots().Tab(1)->Curves[0].ColorNo, 0);

  // The host the Plot window asks on a double click on the plot (the
  // window's own tests check that a double click asks it).
  bool opened = false;
  WhenModal([&opened](QWidget* w) {
    opened = qobject_cast<TModifyPlotDlg*>(w) != nullptr;
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
  });
  // The callback cancels the dialog, so the host reports false, although the dialog did open.
  EXPECT_FALSE(PlotDialogs().ModifyPlot(Plots()));
  EXPECT_TRUE(opened);
  // A 3-D tab of point sets opens its own dialog.
  Plots().Tab(1)->Curves[0].PlotType = static_cast<uint8_t>(PlotKind::Plot3D);
  bool opened3D = false;
  WhenModal([&opened3D](QWidget* w) {
    opened3D = qobject_cast<TModify3DDlg*>(w) != nullptr;
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
  });
  // Changing the curve's plot type is enough to make the tab count as 3-D, so the same host call
  // now leads to the other dialog class.
  PlotDialogs().ModifyPlot(Plots());
  EXPECT_TRUE(opened3D);
}

}  // namespace
}  // namespace zor
