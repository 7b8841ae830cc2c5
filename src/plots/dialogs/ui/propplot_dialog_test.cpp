// The Property Plot dialog as a user drives it: its layout for a real fluid,
// an ideal gas and moist air, and the Plots menu making T-s, P-h and
// psychrometric plots shown in the Plot window. Screenshots of each.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <memory>

#include "app/child_windows.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "core/window_slots.h"
#include "plots/dialogs/ui/plot_dialog_host.h"
#include "plots/dialogs/ui/propplot_dialog.h"
#include "plots/model/plot_list.h"
#include "plots/ui/plot_form.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/stand_in_windows.h"

namespace zor {
namespace {

// Runs the program with test hosts and offers helpers that find the dialog's widgets by their
// captions, since its members are private.
class PropPlotGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    Plots().DisposeAll();
    // The dialog's remembered settings and the error state are global. Resetting them gives each
    // test the default lines, whatever ran before it.
    PropPlotSettings() = PropPlotMemory{};
    ErrorState = 0;
  }
  void TearDown() override {
    // The frame is destroyed while the plots and hosts are still in place; the hosts are
    // uninstalled before the fixture that owns them goes.
    frame.reset();
    Plots().DisposeAll();
    InstallWarningHost(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  // Compares the whole caption and returns null when no button has it.
  static QPushButton* Button(QWidget* d, const QString& text) {
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
  static QRadioButton* Radio(QWidget* d, const QString& text) {
    for (QRadioButton* b : d->findChildren<QRadioButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
  // A failed ASSERT here ends only this helper, not the test that called it.
  static void Pick(QWidget* d, const QString& name) {
    auto* l = d->findChild<QListWidget*>();
    ASSERT_NE(l, nullptr);
    const auto found = l->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // Scrolling comes first, because a click reaches the item only if its rectangle lies inside
    // the visible viewport.
    l->scrollToItem(found[0]);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(found[0]).center());
  }
  PlainTextEditorHost editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  std::unique_ptr<MainFrame> frame;
};

TEST_F(PropPlotGui, DialogForARealFluidAnIdealGasAndMoistAir) {
  const struct {
    const char* substance;
    const char* shot;
    bool mollierShown, referenceShown, kindsShown;
  } cases[] = {{"Steam_IAPWS", "propplot_dialog_steam", false, true, true},
               {"Air", "propplot_dialog_air", false, false, true},
               {"AirH2O", "propplot_dialog_airh2o", true, false, false}};
  for (const auto& c : cases) {
    PropPlotModel m;
    // Activate takes the name of the substance to start with, so the list's current item shows
    // whether the view followed the model.
    m.Activate(c.substance);
    TPropPlotDlg d(m);
    // isVisible is false for each child of a hidden dialog, so the checks below need it shown
    // first.
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.windowTitle(), "Property Plot Information");
    auto* list = d.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentItem()->text(), c.substance);
    // The flag stays false both when the box is hidden and when it is not found.
    bool mollier = false;
    for (QCheckBox* b : d.findChildren<QCheckBox*>())
      if (b->text() == "Mollier format") mollier = b->isVisible();
    EXPECT_EQ(mollier, c.mollierShown) << c.substance;
    bool reference = false, kinds = false;
    for (QGroupBox* g : d.findChildren<QGroupBox*>()) {
      if (g->title() == "Reference") reference = g->isVisible();
      if (g->title() == "Type") kinds = g->isVisible();
    }
    EXPECT_EQ(reference, c.referenceShown) << c.substance;
    EXPECT_EQ(kinds, c.kindsShown) << c.substance;
    ShowAndSaveScreenshot(&d, c.shot);
  }
}

TEST_F(PropPlotGui, PlotsMenuMakesTsPhAndPsychrometricPlots) {
  frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(1000, 720);
  auto* equations = new EquationsStandIn;
  editor.Attach(equations);
  frame->AddChildWindow(equations, kSlotEquations);
  TPlotForm* form = AttachPlotWindow(frame.get());
  RegisterPropertyPlotCommands(frame.get());
  frame->show();
  frame->UpdateNow();
  ASSERT_TRUE(frame->Action("PropertyPlot")->isEnabled());

  // T-s of steam with the default lines.
  WhenModal([](QWidget* w) {
    Pick(w, "Steam_IAPWS");
    QRadioButton* ts = Radio(w, "T - s");
    ASSERT_NE(ts, nullptr);
    ts->click();
    QTest::mouseClick(Button(w, "OK"), Qt::LeftButton);
  });
  frame->Action("PropertyPlot")->trigger();
  ASSERT_EQ(Plots().Count(), 1);
  EXPECT_EQ(Plots().Tab(1)->UserCaption, "T-s: Steam_IAPWS");
  EXPECT_TRUE(ChildWindows().IsShown(kSlotPlot));
  // Tab(1) above counts from 1, while CurrentTab counts from 0, so both mean the first plot.
  EXPECT_EQ(form->CurrentTab(), 0);
  QApplication::processEvents();
  SaveScreenshot(frame.get(), "propplot_ts_steam");

  // P-h of R134a; a bad constant-s entry first keeps the dialog open.
  WhenModal([](QWidget* w) {
    Pick(w, "R134a");
    Radio(w, "P - h")->click();
    QLineEdit* bad = nullptr;
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
      if (e->property("box").toInt() == 12) bad = e;
    ASSERT_NE(bad, nullptr);
    // The default entry is saved so that the second OK can succeed; 1.8 takes its place if the box
    // was empty.
    const QString kept = bad->text();
    bad->setText("abc");
    QTest::mouseClick(Button(w, "OK"), Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    // The refused box comes back with its text selected, and the plot count below shows that the
    // failed OK made nothing.
    EXPECT_EQ(bad->selectedText(), "abc");
    EXPECT_EQ(Plots().Count(), 1);
    bad->setText(kept.isEmpty() ? "1.8" : kept);
    QTest::mouseClick(Button(w, "OK"), Qt::LeftButton);
  });
  frame->Action("PropertyPlot")->trigger();
  ASSERT_EQ(Plots().Count(), 2);
  EXPECT_EQ(Plots().Tab(2)->UserCaption, "P-h: R134a");
  EXPECT_EQ(Plots().Tab(2)->Curves[0].LogLinear[1], 1);
  QApplication::processEvents();
  SaveScreenshot(frame.get(), "propplot_ph_r134a");

  // The psychrometric chart.
  WhenModal([](QWidget* w) {
    // No type is picked for moist air, since the dialog hides the type buttons for it.
    Pick(w, "AirH2O");
    QTest::mouseClick(Button(w, "OK"), Qt::LeftButton);
  });
  frame->Action("PropertyPlot")->trigger();
  ASSERT_EQ(Plots().Count(), 3);
  EXPECT_EQ(Plots().Tab(3)->UserCaption, "Psychrometric Plot");
  EXPECT_EQ(Plots().Tab(3)->Curves[0].TableNo, -51);
  QApplication::processEvents();
  SaveScreenshot(frame.get(), "propplot_psychrometric");
}

}  // namespace
}  // namespace zor
