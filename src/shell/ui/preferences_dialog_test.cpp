// The Preferences dialog over its model, and the Calculate and Options menus
// of the main window. Screenshots of every page and of both menus are saved.
#include <gtest/gtest.h>

#include <QScreen>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QToolBar>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "app/engine.h"
#include "shell/program.h"
#include "app/preferences_model.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/preferences_dialog.h"
#include "core/document_state.h"
#include "core/host.h"
#include "core/options.h"
#include "core/prefs.h"
#include "core/ui/when_modal.h"
#include "core/ui/screenshot.h"
#include "plots/dialogs/propplot.h"

namespace zor {
namespace {

QRadioButton* RadioNamed(QWidget* w, const QString& text) {
  for (QRadioButton* r : w->findChildren<QRadioButton*>())
    if (r->text() == text) return r;
  return nullptr;
}

QMenu* MenuNamed(QMenuBar* bar, const QString& title) {
  for (QAction* a : bar->actions())
    if (a->text() == title) return a->menu();
  return nullptr;
}

class PreferencesDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    SetFactoryDefaults();
  }
  void TearDown() override {
    InstallPreferencesDialogHost(nullptr);
    InstallAlertHost(nullptr);
    SetFactoryDefaults();
    ResetProgramState();
  }
  HeadlessAlertHost alerts;
};

// Every tab shows its whole caption ("Sounds", not "Sou"), also where the
// window is made narrow; where the screen has room the bar shows all the
// tabs, on a narrower one (the test screen is 800 pixels wide) it scrolls
// and the dialog stays on the screen.
TEST_F(PreferencesDialogTest, EveryTabCaptionIsWhole) {
  PreferencesModel model(kPrefsTabUnitSystem, 96);
  TPreferencesDlg dlg(model);
  dlg.resize(600, 440);
  dlg.show();
  QApplication::processEvents();
  QTabBar* bar = dlg.Tabs()->tabBar();
  for (int t = 0; t < bar->count(); ++t)
    EXPECT_GE(bar->tabRect(t).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(t))) << t;
  const int room = dlg.screen()->availableGeometry().width();
  EXPECT_LE(dlg.width(), room);
  if (bar->sizeHint().width() + 40 <= room) {
    EXPECT_GE(bar->width(), bar->sizeHint().width());
    EXPECT_LE(bar->tabRect(bar->count() - 1).right(), bar->width());
  } else {
    EXPECT_TRUE(bar->usesScrollButtons());
  }
}

TEST_F(PreferencesDialogTest, EveryPageShowsTheRecordsInEffect) {
  UnitInfo().Units = UnitType::Eng;
  UnitInfo().PUnits = PUnitType::MPa;
  PreferencesModel model(kPrefsTabUnitSystem, 96);
  TPreferencesDlg dlg(model);
  dlg.show();
  ASSERT_EQ(dlg.Tabs()->count(), kPrefsTabCount);
  // English units: psia and atm only, the stored MPa shown as atm.
  QRadioButton* atm = RadioNamed(&dlg, "atm");
  ASSERT_NE(atm, nullptr);
  EXPECT_TRUE(atm->isChecked());
  EXPECT_NE(RadioNamed(&dlg, "psia"), nullptr);
  for (const char* hidden : {"Pa", "MPa", "J", "kJ"}) {
    ASSERT_NE(RadioNamed(&dlg, hidden), nullptr) << hidden;
    EXPECT_FALSE(RadioNamed(&dlg, hidden)->isVisibleTo(&dlg)) << hidden;
  }
  for (int t = 0; t < kPrefsTabCount; ++t) {
    dlg.Tabs()->setCurrentIndex(t);
    QApplication::processEvents();
    EXPECT_EQ(dlg.HelpContext, PrefsHelpContext(t));
    EXPECT_TRUE(SaveScreenshot(&dlg, QString("preferences_%1_%2").arg(t, 2, 10, QChar('0')).arg(PrefsTabCaption(t)).replace(' ', '_')));
  }
  // The stop criteria sit together at the top left, each box as wide as a
  // number needs, not stretched across the page.
  dlg.Tabs()->setCurrentIndex(kPrefsTabStopCrit);
  QApplication::processEvents();
  QWidget* page = dlg.Tabs()->currentWidget();
  const QList<QLineEdit*> fields = page->findChildren<QLineEdit*>();
  ASSERT_FALSE(fields.isEmpty());
  for (QLineEdit* e : fields) {
    EXPECT_LT(e->width(), page->width() / 3);
    EXPECT_LT(e->mapTo(page, QPoint(0, e->height())).y(), page->height() / 2);
    EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(e->text()) + 4) << e->text().toStdString();
  }
  // Switching to SI acts at once and shows the four pressure units.
  QRadioButton* si = RadioNamed(&dlg, "SI");
  ASSERT_NE(si, nullptr);
  si->setChecked(true);
  EXPECT_EQ(UnitInfo().Units, UnitType::SI);
  dlg.Tabs()->setCurrentIndex(kPrefsTabUnitSystem);
  QApplication::processEvents();
  EXPECT_TRUE(RadioNamed(&dlg, "MPa")->isVisibleTo(&dlg));
  EXPECT_TRUE(SaveScreenshot(&dlg, "preferences_00_Unit_System_SI"));
}

TEST_F(PreferencesDialogTest, OkStaysOpenAtARefusedFieldAndAppliesNothing) {
  PreferencesModel model(kPrefsTabOptions, 96);
  TPreferencesDlg dlg(model);
  dlg.show();
  model.f.Iterations = "0";
  model.f.ShowSum = !FormatInfo().ShowSum;
  dlg.ShowFields();
  const FormatInfoRec before = FormatInfo();
  PropPlotSettings().ListIndex = 3;  // a property plot was drawn before
  dlg.OkClicked();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.Tabs()->currentIndex(), kPrefsTabStopCrit);
  EXPECT_EQ(FormatInfo(), before);
  EXPECT_EQ(PropPlotSettings().ListIndex, 3);
  model.f.Iterations = "300";
  dlg.ShowFields();
  dlg.OkClicked();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(StopCriteria().Iterations, 300);
  // The applied unit system makes the property plot forget its last values.
  EXPECT_EQ(PropPlotSettings().ListIndex, -1);
}

TEST_F(PreferencesDialogTest, TheMenusOfferTheCommandsAndOpeningThemChangesNothing) {
  MainFrame frame("ZOR", 1024);
  frame.resize(800, 500);
  frame.show();
  frame.UpdateNow();
  QMenu* calc = MenuNamed(frame.menuBar(), "&Calculate");
  QMenu* options = MenuNamed(frame.menuBar(), "&Options");
  ASSERT_NE(calc, nullptr);
  ASSERT_NE(options, nullptr);
  QStringList calcItems;
  for (QAction* a : calc->actions())
    if (!a->isSeparator()) calcItems << a->text();
  EXPECT_EQ(calcItems, (QStringList{"Chec&k/Format", "&Solve", "Solve &Table", "&Min/Max", "Min/Ma&x Table",
                                    "&Uncertainty Propagation", "Uncertainty &Propagation Table", "Check &Units",
                                    "Update &Guesses", "&Reset Guesses", "Reset Limits"}));
  EXPECT_TRUE(frame.Action("CheckFormat")->isEnabled());
  EXPECT_FALSE(frame.Action("SolveTable")->isEnabled());
  EXPECT_TRUE(frame.Action("UnitConversionInfo")->isEnabled());  // its dialog is registered
  EXPECT_FALSE(frame.Action("DefaultInfo")->isEnabled());         // not yet
  EXPECT_TRUE(frame.Action("Preferences")->isEnabled());

  MarkDocumentSaved();
  options->popup(frame.mapToGlobal(QPoint(60, 30)));
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(options, "menu_options"));
  options->hide();
  EXPECT_TRUE(DocumentSaved());
  calc->popup(frame.mapToGlobal(QPoint(120, 30)));
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(calc, "menu_calculate"));
  calc->hide();

  // Stop Criteria opens the dialog on its page; Cancel changes nothing.
  const StopCriteriaRec stop = StopCriteria();
  int shownTab = -1;
  WhenModal([&](QWidget* w) {
    auto* dlg = qobject_cast<TPreferencesDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    shownTab = dlg->Tabs()->currentIndex();
    dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  frame.Action("StopCriteria")->trigger();
  EXPECT_EQ(shownTab, kPrefsTabStopCrit);
  EXPECT_EQ(StopCriteria(), stop);

  // Preferences opens on the Options page; OK without the tool bar hides it.
  ASSERT_TRUE(frame.ToolBar()->isVisible());
  WhenModal([&](QWidget* w) {
    auto* dlg = qobject_cast<TPreferencesDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    shownTab = dlg->Tabs()->currentIndex();
    for (QCheckBox* c : dlg->findChildren<QCheckBox*>())
      if (c->text() == "Show tool bar") c->setChecked(false);
    dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  frame.Action("Preferences")->trigger();
  EXPECT_EQ(shownTab, kPrefsTabOptions);
  EXPECT_TRUE(FormatInfo().HideSpeedbar);
  EXPECT_FALSE(frame.ToolBar()->isVisible());
}

}  // namespace
}  // namespace zor
