// The X-Y-Z Plot Setup dialog as a user drives it: each of the five kinds,
// the colour variable of a 3-D surface, a refused interval, and the Plots
// menu making contour, band and 3-D plots that the Plot window shows.
// Screenshots of each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QtTest/QTest>
#include <cmath>
#include <memory>

#include "app/child_windows.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "plots/dialogs/ui/contour_setup_dlg.h"
#include "plots/dialogs/ui/plot_dialog_host.h"
#include "plots/model/plot_list.h"
#include "plots/ui/plot_form.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/stand_in_windows.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// Puts the global plot list, tables and kept contour settings into a known state before each test
// and clears them after, because they outlast a single test. The hosts are members, so the program
// can refer to them for as long as a test runs.
class ContourSetupGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    Plots().DisposeAll();
    ResetAllTables();
    ContourKept() = ContourKeptSettings{};
    // A hill with a saddle, sampled at 150 scattered points, and a colour
    // column; columns x, y, z, c.
    TableRec* t = NewTable(kTableLookup, 150, 4, "Hill");
    // Titles are stored from index 0 and table columns count from 1, hence names[c - 1].
    const char* names[4] = {"x", "y", "z", "c"};
    for (int c = 1; c <= 4; ++c) t->Col(c)->Title = names[c - 1];
    for (int r = 1; r <= 150; ++r) {
      // Fractional parts of multiples of these constants scatter the points evenly and give the
      // same table on every run. For r = 1, x is 0.618034 * 4 - 2 = 0.472 and y is 0.7548777 * 4 -
      // 2 = 1.020.
      const double x = std::fmod(r * 0.618034, 1.0) * 4 - 2, y = std::fmod(r * 0.7548777, 1.0) * 4 - 2;
      t->SetCell(r, 1, x);
      t->SetCell(r, 2, y);
      t->SetCell(r, 3, std::exp(-(x * x + y * y) / 2) + 0.1 * x * y);
      t->SetCell(r, 4, x + y);
    }
  }
  void TearDown() override {
    // Destroyed before the plots are disposed, so that no window is left showing a plot that is
    // gone. In a test that makes no frame this does nothing.
    frame.reset();
    Plots().DisposeAll();
    ResetAllTables();
    ContourKept() = ContourKeptSettings{};
    // The hosts die with the fixture right after TearDown, so the installed pointers are cleared
    // first.
    InstallWarningHost(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  // Clicks the entry in the given row, counted from 0. The scroll must come first: the rectangle
  // is in viewport coordinates, and a row out of view could not be hit.
  static void Pick(QListWidget* l, int row) {
    QListWidgetItem* it = l->item(row);
    l->scrollToItem(it);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(it).center());
  }
  PlainTextEditorHost editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  std::unique_ptr<MainFrame> frame;
};

TEST_F(ContourSetupGui, TheFiveKindsAndTheColourVariable) {
  ContourSetupModel m;
  ASSERT_TRUE(m.FormActivate());
  TContourSetupDlg dlg(m);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "X-Y-Z Plot Setup");
  EXPECT_TRUE(dlg.LinesB->isChecked());
  EXPECT_EQ(dlg.LegendBox->text(), "Label contours");
  // The sampled x values lie strictly between -2 and 2, so these texts are rounded limits and not
  // the extremes of the data.
  EXPECT_EQ(dlg.MinXV->text(), "-2");
  EXPECT_EQ(dlg.MaxXV->text(), "2");
  EXPECT_TRUE(dlg.GridX->isVisible());
  ShowAndSaveScreenshot(&dlg, "contour_setup_lines");

  // One check box serves both kinds: its text follows the chosen kind, and the grid boxes leave
  // with the lines.
  dlg.BandsB->click();
  EXPECT_EQ(dlg.LegendBox->text(), "Include legend");
  EXPECT_FALSE(dlg.GridX->isVisible());
  ShowAndSaveScreenshot(&dlg, "contour_setup_bands");
  dlg.GradientRB->click();
  EXPECT_EQ(m.Kind, ContourKind::Gradient);
  ShowAndSaveScreenshot(&dlg, "contour_setup_gradient");

  dlg.Plot3DRB->click();
  EXPECT_EQ(dlg.GroupBox3->title(), "[ Z-Axis Variable ]");
  EXPECT_FALSE(dlg.IntervalVX->isVisible());
  ShowAndSaveScreenshot(&dlg, "contour_setup_surface");
  // A click on the group box chooses the colour variable: yellow list.
  QTest::mouseClick(dlg.GroupBox3, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(dlg.GroupBox3->title(), "[ Color Variable ]");
  EXPECT_TRUE(dlg.ListBoxZ->styleSheet().contains("yellow"));
  // Row 3 is the fourth column, c. While the list chooses the colour variable, the Z limits cannot
  // be edited.
  Pick(dlg.ListBoxZ, 3);
  EXPECT_FALSE(dlg.MinZV->isEnabled());
  ShowAndSaveScreenshot(&dlg, "contour_setup_color_variable");
  // A second click turns the list back to the Z variable: row 2, column z, is current again, while
  // the model keeps row 3 as the colour choice.
  QTest::mouseClick(dlg.GroupBox3, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(dlg.ListBoxZ->currentRow(), 2);
  EXPECT_EQ(m.ZAxisColorItemIndex, 3);

  dlg.Plot3DPtsRB->click();
  EXPECT_TRUE(dlg.PointsBox->isVisible());
  EXPECT_FALSE(dlg.ResolutionBox->isVisible());
  EXPECT_FALSE(dlg.LegendBox->isVisible());
  ShowAndSaveScreenshot(&dlg, "contour_setup_points");

  // Isometric lines with too small an interval: refused with message 436.
  dlg.LinesB->click();
  dlg.IntervalVZ->setText("0.001");
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  // A dialog that has not finished does not report Accepted, so this shows that OK left it open.
  // The refused text is selected, ready to be retyped, and no plot was made.
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_NE(alerts.last_text.find("The interval is too small."), std::string::npos);
  EXPECT_EQ(dlg.IntervalVZ->selectedText(), "0.001");
  EXPECT_EQ(Plots().Count(), 0);
  dlg.IntervalVZ->setText("0.1");
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  // An ASSERT, because the next line reads plot 1, which exists only if OK went through.
  ASSERT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_GT(Plots().Tab(1)->Curves.size(), 5u);
}

TEST_F(ContourSetupGui, PlotsMenuMakesContourBandAndSurfacePlots) {
  frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(1000, 760);
  auto* equations = new EquationsStandIn;
  editor.Attach(equations);
  frame->AddChildWindow(equations, kSlotEquations);
  TPlotForm* form = AttachPlotWindow(frame.get());
  frame->UpdateNow();
  // The command is disabled until its handler is registered. UpdateNow is called again afterwards,
  // before the enabled state is read.
  EXPECT_FALSE(frame->Action("NewContourPlot")->isEnabled());
  RegisterContourPlotCommands(frame.get());
  frame->show();
  frame->UpdateNow();
  ASSERT_TRUE(frame->Action("NewContourPlot")->isEnabled());

  const struct {
    const char* button;
    const char* shot;
    PlotKind kind;
  } plots[] = {{"Isometric Lines", "contour_plot_lines", PlotKind::ContourPlot},
               {"Color Bands", "contour_plot_bands", PlotKind::BandedPlot},
               {"3-D Surface", "contour_plot_surface", PlotKind::Plot3D}};
  int n = 0;
  for (const auto& p : plots) {
    const QString button = p.button;
    // Armed before the trigger, since the trigger does not return until the modal dialog closes.
    // The text is captured by value for that later call, and an ASSERT inside leaves the lambda
    // only, not the test.
    WhenModal([button](QWidget* w) {
      auto* d = qobject_cast<TContourSetupDlg*>(w);
      ASSERT_NE(d, nullptr);
      for (QRadioButton* b : {d->LinesB, d->BandsB, d->GradientRB, d->Plot3DRB, d->Plot3DPtsRB})
        if (b->text() == button) b->click();
      d->LegendBox->setChecked(true);
      QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    });
    frame->Action("NewContourPlot")->trigger();
    ++n;
    ASSERT_EQ(Plots().Count(), n) << p.button;
    // The plot list counts from 1 and the form's tabs from 0, so the third plot is Tab(3) here and
    // CurrentTab() 2 below.
    EXPECT_EQ(Plots().Tab(n)->Curves[0].PlotType, static_cast<uint8_t>(p.kind));
    EXPECT_TRUE(ChildWindows().IsShown(kSlotPlot));
    EXPECT_EQ(form->CurrentTab(), n - 1);
    // Lets pending paint events run before the picture is taken.
    QApplication::processEvents();
    SaveScreenshot(frame.get(), p.shot);
  }
  // An overlay of isometric lines on the colour bands.
  form->ShowTab(1);
  // The form's tab 1 is the second plot, the colour bands, which the plot list calls Tab(2).
  frame->UpdateNow();
  ASSERT_TRUE(frame->Action("OverlayContour")->isEnabled());
  const size_t before = Plots().Tab(2)->Curves.size();
  WhenModal([](QWidget* w) {
    auto* d = qobject_cast<TContourSetupDlg*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->LinesB->isChecked());
    // An overlay on bands starts with lines chosen, and bands cannot be picked.
    EXPECT_FALSE(d->BandsB->isEnabled());
    QTest::mouseClick(d->OKBtn, Qt::LeftButton);
  });
  frame->Action("OverlayContour")->trigger();
  // The overlay adds its curves to the plot already there instead of making a new one.
  EXPECT_GT(Plots().Tab(2)->Curves.size(), before + 3);
  QApplication::processEvents();
  SaveScreenshot(frame.get(), "contour_plot_bands_with_lines");
}

}  // namespace
}  // namespace zor
