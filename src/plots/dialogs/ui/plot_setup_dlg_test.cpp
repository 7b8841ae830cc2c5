// The New Plot Setup dialog as a user drives it: the four kinds of dialog
// over a Parametric table, OK making the plot, a refused field, Cancel taking
// the new tab back, the small companion dialogs, and the Plots menu opening
// the dialog and showing the new tab in the Plot window. Screenshots of each.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest/QTest>
#include <memory>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "plots/dialogs/ui/plot_setup_dlg.h"
#include "plots/model/plot_list.h"
#include "plots/ui/plot_form.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/stand_in_windows.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// Drives the setup dialogs with real mouse clicks and checks the result in the global plot list.
// Each test starts from a restarted program holding four compiled variables and a ten-row table,
// with the plot list and the tables emptied beforehand because they outlive a single test. Most
// tests activate a PlotSetupModel first, build a dialog over it, click its widgets, and then read
// the tabs and curves back through Plots(). The menu test goes through a whole main frame instead,
// where the dialogs open modally.
class PlotSetupGui : public ::testing::Test {
 protected:
  // The order matters: the hosts go in with StartProgram, the equations are compiled next, and
  // only then can the table be built, since its columns are given as variable numbers.
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    Plots().DisposeAll();
    ResetAllTables();
    editor.SetText("T = 1\nP = 2\nQ = 3\nLabel$ = 'a'\n");
    // The flag is global, so it is raised for this one call and lowered again before anything else
    // runs.
    CompileOnly = true;
    CompileEquations(false, false);
    CompileOnly = false;
    // Whatever error state the compile left behind must not carry over into the test.
    ErrorState = 0;
    auto var = [](const char* n) { return VariableIndexByName(MainBlock(), n); };
    TableRec* t = NewParametricTable(10, {var("T"), var("P"), var("Q"), var("Label$")}, "Table 1");
    // Rows and columns count from 1 here. P runs from 4 to 31 and Q from 0.5 to 50; the axis
    // limits expected in the tests rest on these ends.
    for (int r = 1; r <= 10; ++r) {
      t->SetCell(r, 1, r);
      t->SetCell(r, 2, 3.0 * r + 1);
      t->SetCell(r, 3, 0.5 * r * r);
      t->SetStringCell(r, 4, "case " + std::to_string(r));
    }
  }
  // The frame goes first, while the plots, tables and hosts it may use still exist. The host
  // pointers are then cleared because the host objects are members of this fixture and die with
  // it.
  void TearDown() override {
    frame.reset();
    Plots().DisposeAll();
    ResetAllTables();
    InstallWarningHost(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  // Gives the first row whose text matches exactly, or -1 when there is none.
  static int Row(QListWidget* l, const QString& name) {
    for (int i = 0; i < l->count(); ++i)
      if (l->item(i)->text() == name) return i;
    return -1;
  }
  // The name must be in the list, since a row of -1 yields a null item. Scrolling comes before the
  // click because the item's rectangle is in viewport coordinates, and a row out of view could not
  // be hit.
  static void Pick(QListWidget* l, const QString& name) {
    QListWidgetItem* it = l->item(Row(l, name));
    l->scrollToItem(it);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(it).center());
  }
  PlainTextEditorHost editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  // Stays null except in the menu test, which is the one that needs a main window.
  std::unique_ptr<MainFrame> frame;
};

TEST_F(PlotSetupGui, XYPlotThroughTheDialog) {
  PlotSetupModel m;
  // Activate already adds the new tab, before any dialog exists; OK later fills that tab and
  // Cancel removes it.
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  TPlotSetupDlg dlg(m);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "New Plot Setup");
  EXPECT_FALSE(dlg.OKBtn->isEnabled());
  Pick(dlg.ListBoxY, "P");
  // A plain click adds to the selection in this mode, so P stays chosen and two curves result.
  Pick(dlg.ListBoxY, "Q");
  EXPECT_TRUE(dlg.OKBtn->isEnabled());
  EXPECT_EQ(dlg.ColorBox->currentText(), "Auto");
  EXPECT_EQ(dlg.SymbolBox->currentText(), "Auto");
  EXPECT_EQ(dlg.MaxXV->text(), "10");
  EXPECT_EQ(dlg.MaxYV->text(), "50");  // P up to 31, Q up to 50
  ShowAndSaveScreenshot(&dlg, "plot_setup_xy");
  // X maximum below the minimum: refused, the field selected, nothing built.
  dlg.MinXV->setText("10");
  dlg.MaxXV->setText("5");
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_FALSE(dlg.result() == QDialog::Accepted);
  EXPECT_TRUE(dlg.MaxXV->hasFocus() || QApplication::focusWidget() == dlg.MaxXV);
  EXPECT_EQ(dlg.MaxXV->selectedText(), "5");
  // The tab itself is there since Activate; what a refusal must not leave behind is curves.
  EXPECT_TRUE(Plots().Tab(1)->Curves.empty());
  // The refused dialog is still open, so correcting the limits and clicking OK again is enough.
  dlg.MinXV->setText("0");
  dlg.MaxXV->setText("10");
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  ASSERT_EQ(Plots().Tab(1)->Curves.size(), 2u);
  // The text at index 1 is built from the names of the chosen Y columns, joined by a comma and two
  // spaces.
  EXPECT_EQ(Plots().Tab(1)->Texts[1].theText, "P,  Q");
}

TEST_F(PlotSetupGui, BarPolarAndOverlayDialogs) {
  {
    PlotSetupModel m;
    ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::Bar));
    TPlotSetupDlg dlg(m);
    dlg.show();
    EXPECT_TRUE(dlg.BarBox->isVisible());
    EXPECT_FALSE(dlg.SymbolBox->isVisible());
    EXPECT_EQ(dlg.SymbolBarL->text(), "Bar type");
    Pick(dlg.ListBoxY, "P");
    ShowAndSaveScreenshot(&dlg, "plot_setup_bar");
    QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
    // Cancel gives the tab number back, so the polar plot below becomes tab 1 and the X-Y plot
    // after it tab 2.
    EXPECT_EQ(Plots().Count(), 0);
  }
  {
    PlotSetupModel m;
    ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::Polar));
    TPlotSetupDlg dlg(m);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "New Polar Plot Setup");
    EXPECT_EQ(dlg.XAxisBox->title(), "Circumferential Axis");
    EXPECT_EQ(dlg.YAxisBox->title(), "Radial Axis");
    EXPECT_EQ(dlg.IntervalX->text(), "# Segments");
    EXPECT_EQ(dlg.MaxXV->text(), "360");
    // On a polar plot this button switches the angle to radians: the full turn shown as 360
    // changes its text, and the curve ends up with 6.28.
    dlg.LogX->click();
    EXPECT_EQ(dlg.MaxXV->text(), QString::fromUtf8("2\xCF\x80"));
    EXPECT_EQ(dlg.ListBoxY->selectionMode(), QAbstractItemView::SingleSelection);
    Pick(dlg.ListBoxY, "P");
    ShowAndSaveScreenshot(&dlg, "plot_setup_polar");
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    const PlotCurve& c = Plots().Tab(1)->Curves[0];
    EXPECT_EQ(c.PlotType, static_cast<uint8_t>(PlotKind::PolarPlot));
    // Index 0 of the per-axis arrays is the X axis and index 1 the Y axis.
    EXPECT_DOUBLE_EQ(c.MaxV[0], 6.28);
    EXPECT_EQ(c.MajorTicks[0], 12);
    EXPECT_EQ(c.Interval[0], -999);
  }
  // An X-Y plot with a curve on the right scale, then an overlay on it.
  PlotSetupModel first;
  ASSERT_TRUE(first.Activate(PlotSetupModel::Mode::XY));
  // This plot is only groundwork for the overlay, so the model is driven directly without a
  // dialog.
  first.ChooseY({1});
  ASSERT_TRUE(first.Ok());
  PlotTab& tab = *Plots().Tab(2);
  tab.Curves.push_back(tab.Curves[0]);
  tab.Curves.back().YScale = 2;
  // 77 is not the upper limit of any column (P gives 31, Q 50), so finding it in the dialog proves
  // it came from this curve.
  tab.Curves.back().MaxV[1] = 77;
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::Overlay));
  TPlotSetupDlg dlg(m);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Setup Overlay on Plot 2");
  EXPECT_TRUE(dlg.YScaleBox->isVisible());
  EXPECT_EQ(dlg.YScaleBox->currentText(), " Y2 (right Y-scale)");
  // An overlay joins scales that existing curves already use, so their limits are shown but cannot
  // be edited.
  EXPECT_FALSE(dlg.MaxYV->isEnabled());
  EXPECT_EQ(dlg.MaxYV->text(), "77");
  EXPECT_FALSE(dlg.MinXV->isEnabled());
  Pick(dlg.ListBoxY, "Q");
  ShowAndSaveScreenshot(&dlg, "plot_setup_overlay");
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  ASSERT_EQ(dlg.result(), QDialog::Accepted);
  ASSERT_EQ(tab.Curves.size(), 3u);
  EXPECT_EQ(tab.Curves[2].YScale, 2);
  // Q alone would need only 50; the new curve takes over the 77 of the right scale it joins.
  EXPECT_DOUBLE_EQ(tab.Curves[2].MaxV[1], 77);
}

TEST_F(PlotSetupGui, OpeningTheSymbolListChoosesNoSymbol) {
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  TPlotSetupDlg dlg(m);
  dlg.show();
  // This choice does not survive the picks below: with two Y columns the box goes back to Auto.
  dlg.SymbolBox->setCurrentIndex(3);
  Pick(dlg.ListBoxY, "P");
  Pick(dlg.ListBoxY, "Q");
  ASSERT_EQ(dlg.SymbolBox->currentText(), "Auto");
  // Opening the list is enough to leave Auto for entry 0, and closing it without a choice does not
  // bring Auto back.
  dlg.SymbolBox->showPopup();
  EXPECT_EQ(dlg.SymbolBox->currentIndex(), 0);
  dlg.SymbolBox->hidePopup();
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  ASSERT_EQ(dlg.result(), QDialog::Accepted);
  const PlotTab& tab = *Plots().Tab(1);
  ASSERT_EQ(tab.Curves.size(), 2u);
  EXPECT_EQ(tab.Curves[0].SymbolNo, 0);
  EXPECT_EQ(tab.Curves[1].SymbolNo, 0);  // no automatic symbols any more
  EXPECT_EQ(tab.Curves[1].ColorNo, 1);   // the colours still count
}

// The line list names "None" once: as its text, with an empty sample.
TEST_F(PlotSetupGui, TheLineListSaysNoneOnce) {
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  TPlotSetupDlg dlg(m);
  dlg.show();
  dlg.LineBox->setCurrentIndex(0);
  EXPECT_EQ(dlg.LineBox->currentText(), "None");
  const QImage none = dlg.LineBox->itemIcon(0).pixmap(56, 14).toImage();
  bool drawn = false;
  // Looks for any pixel that is not fully transparent. An empty image has no pixels to visit and
  // so also counts as not drawn.
  for (int y = 0; y < none.height(); ++y)
    for (int x = 0; x < none.width(); ++x) drawn = drawn || qAlpha(none.pixel(x, y)) > 0;
  EXPECT_FALSE(drawn);
  SaveScreenshot(&dlg, "plot_setup_line_none");
}

TEST_F(PlotSetupGui, IntegralTableOffersItsTab) {
  auto var = [](const char* n) { return VariableIndexByName(MainBlock(), n); };
  TableRec* in = MakeIntegralTable("Main", 2, 4);
  ASSERT_NE(in, nullptr);
  // Columns is indexed from 0, while SetCell below counts columns from 1.
  in->Columns[0].VarNo = var("T");
  in->Columns[1].VarNo = var("P");
  // T becomes 0 to 3 and P 5 to 8, which gives the X maximum of 3 and the Y values checked at the
  // end.
  for (int r = 1; r <= 4; ++r) {
    in->SetCell(r, 1, r - 1.0, false);
    in->SetCell(r, 2, 4.0 + r, false);
  }
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  TPlotSetupDlg dlg(m);
  dlg.show();
  ASSERT_EQ(dlg.WhichTableBox->count(), 2);
  dlg.WhichTableBox->setCurrentIndex(1);
  EXPECT_EQ(m.TN, kTableIntegral);
  // One Integral table still shows its tab, as the table window does.
  EXPECT_TRUE(dlg.TableIDBox->isVisible());
  ASSERT_EQ(dlg.TableIDBox->count(), 1);
  EXPECT_EQ(dlg.TableIDBox->currentText(), "Main");
  ASSERT_EQ(dlg.ListBoxX->count(), 2);
  EXPECT_EQ(dlg.ListBoxX->item(0)->text(), "T");
  Pick(dlg.ListBoxY, "P");
  EXPECT_EQ(dlg.MaxXV->text(), "3");
  ShowAndSaveScreenshot(&dlg, "plot_setup_integral");
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  ASSERT_EQ(dlg.result(), QDialog::Accepted);
  ASSERT_EQ(Plots().Tab(1)->Curves.size(), 1u);
  EXPECT_EQ(Plots().Tab(1)->Curves[0].TableNo, kTableIntegral);
  EXPECT_EQ(Plots().Tab(1)->Curves[0].Y, (std::vector<double>{5, 6, 7, 8}));
}

TEST_F(PlotSetupGui, CancelReturnsToTheTabInFront) {
  Plots().CreateTab();
  Plots().CreateTab();
  // Select and Current count from 0, unlike Tab(). The first tab is put in front so that falling
  // back to the last remaining one, index 1, would fail the test.
  Plots().Select(0);
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  EXPECT_EQ(Plots().Count(), 3);
  TPlotSetupDlg dlg(m);
  dlg.show();
  QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
  EXPECT_EQ(Plots().Count(), 2);
  EXPECT_EQ(Plots().Current, 0);
}

TEST_F(PlotSetupGui, SmallDialogs) {
  TSkipStrLabelDlg skip(3);
  EXPECT_EQ(skip.Label1->text(), "String labels will collide unless you skip at least 3 between each one");
  ShowAndSaveScreenshot(&skip, "plot_setup_skip_labels");
  // The suggested 3 is only advice; a smaller skip is accepted.
  skip.SkipEdit->setValue(2);
  QTest::mouseClick(skip.BitBtn1, Qt::LeftButton);
  EXPECT_EQ(skip.Skip, 2);

  TScaleMinMax limits("Grid limits for x (X-axis)", 0, 1);
  limits.show();
  limits.MinEdit->setText("1e-3");
  limits.MaxEdit->setText("1,5");
  ShowAndSaveScreenshot(&limits, "plot_setup_scale_limits");
  QTest::mouseClick(limits.OKBtn, Qt::LeftButton);
  EXPECT_NE(limits.result(), QDialog::Accepted);
  // The minimum is stored before the maximum "1,5" is refused, so the two limits belong together
  // only once the result is Accepted.
  EXPECT_DOUBLE_EQ(limits.MinV, 1e-3);
  EXPECT_EQ(limits.MaxEdit->selectedText(), "1,5");
  limits.MaxEdit->setText("2.5");
  QTest::mouseClick(limits.OKBtn, Qt::LeftButton);
  EXPECT_EQ(limits.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(limits.MaxV, 2.5);

  for (int k = 1; k <= 3; ++k) Plots().CreateTab();
  Plots().Select(1);
  TDeletePlotDlg del;
  ASSERT_EQ(del.PlotListBox->count(), 3);
  EXPECT_EQ(del.PlotListBox->item(1)->text(), " Plot 2");
  EXPECT_TRUE(del.PlotListBox->item(1)->isSelected());
  ShowAndSaveScreenshot(&del, "plot_setup_delete_plot");
  // Adds to the selection: Plot 2 is preselected as the current tab, so Delete removes both. Plot
  // 3 moves up to tab 1 but keeps its caption.
  del.PlotListBox->item(0)->setSelected(true);
  QTest::mouseClick(del.Delete, Qt::LeftButton);
  EXPECT_EQ(Plots().Count(), 1);
  EXPECT_EQ(Plots().Tab(1)->UserCaption, "Plot 3");
  EXPECT_EQ(del.NextTab, 0);
}

TEST_F(PlotSetupGui, PlotsMenuOpensTheDialogAndShowsTheNewTab) {
  frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(1000, 720);
  auto* equations = new EquationsStandIn;
  editor.Attach(equations);
  frame->AddChildWindow(equations, kSlotEquations);
  TPlotForm* form = AttachPlotWindow(frame.get());
  frame->UpdateNow();
  // The action stays disabled until the dialogs are installed. Enabled states are refreshed by
  // UpdateNow, hence the call before each such check.
  EXPECT_FALSE(frame->Action("NewXYPlot")->isEnabled());
  InstallPlotSetupDialogs(frame.get());
  frame->show();
  frame->UpdateNow();
  for (const char* id : {"NewXYPlot", "NewBarPlot", "NewPolarPlot"})
    EXPECT_TRUE(frame->Action(id)->isEnabled()) << id;
  EXPECT_FALSE(frame->Action("OverlayPlot")->isEnabled());  // no plot yet

  // The handler has to be set before the trigger, because the modal dialog opens inside trigger
  // and this handler is what closes it.
  WhenModal([](QWidget* w) {
    auto* d = qobject_cast<TPlotSetupDlg*>(w);
    ASSERT_NE(d, nullptr);
    Pick(d->ListBoxX, "T");
    Pick(d->ListBoxY, "P");
    QTest::mouseClick(d->OKBtn, Qt::LeftButton);
  });
  frame->Action("NewXYPlot")->trigger();
  ASSERT_EQ(Plots().Count(), 1);
  EXPECT_TRUE(ChildWindows().IsShown(kSlotPlot));
  EXPECT_EQ(form->CurrentTab(), 0);
  EXPECT_EQ(form->TabStrip()->count(), 1);
  QApplication::processEvents();
  SaveScreenshot(frame.get(), "plot_setup_new_tab_shown");

  frame->UpdateNow();
  EXPECT_TRUE(frame->Action("OverlayPlot")->isEnabled());
  // The second dialog needs a handler of its own.
  WhenModal([](QWidget* w) {
    auto* d = qobject_cast<TPlotSetupDlg*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Setup Overlay on Plot 1");
    Pick(d->ListBoxY, "Q");
    QTest::mouseClick(d->OKBtn, Qt::LeftButton);
  });
  frame->Action("OverlayPlot")->trigger();
  EXPECT_EQ(Plots().Tab(1)->Curves.size(), 2u);

  // Deleting the only plot closes the Plot window.
  frame->UpdateNow();
  ASSERT_TRUE(frame->Action("DeletePlotWindow")->isEnabled());
  WhenModal([](QWidget* w) {
    auto* d = qobject_cast<TDeletePlotDlg*>(w);
    ASSERT_NE(d, nullptr);
    // Nothing is picked first, because the current tab is already selected when the dialog opens.
    QTest::mouseClick(d->Delete, Qt::LeftButton);
  });
  frame->Action("DeletePlotWindow")->trigger();
  EXPECT_EQ(Plots().Count(), 0);
  // Lets the event loop run briefly, so that the closing of the Plot window can finish before the
  // check.
  QTest::qWait(20);
  EXPECT_FALSE(ChildWindows().IsShown(kSlotPlot));
}

}  // namespace
}  // namespace zor
