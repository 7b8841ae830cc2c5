// Help without a browser: the Help Index, a dialog's help button and a
// substance's Fluid Info all show their page in the program's own help
// window, whose links lead on to other pages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/help_files.h"
#include "app/ui/help_window.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/paths.h"
#include "core/programs.h"
#include "core/substances.h"
#include "properties/eos/steam_nbs.h"
#include "core/ui/alert_window.h"
#include "core/ui/gform.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"

namespace zor {
namespace {

class HelpWindowGui : public ::testing::Test {
 protected:
  void SetUp() override {
    held_ = ProgramFolder();
    SetProgramFolder(ZOR_SOURCE_DATA_DIR);
    BuildSubstanceTable({});
    // A substance's page shows the examples its property classes answer:
    // water's are installed as the program installs them.
    InstallWaterClasses();
    InstallAlertHost(&alerts);
    // No desktop: nothing may be handed to a browser.
    qputenv("BROWSER", "/nonexistent/browser");
  }
  void TearDown() override {
    if (THelpWindow* w = HelpWindow()) w->close();
    SetDialogHelpHandler(nullptr);
    InstallAlertHost(nullptr);
    SetProgramFolder(held_);
  }
  QString Shown() const { return HelpWindow()->Browser()->toPlainText(); }
  HeadlessAlertHost alerts;
  std::string held_;
};

TEST_F(HelpWindowGui, IndexDialogHelpAndFluidInfoShowTheirPages) {
  ShowHelpContext(0);
  ASSERT_NE(HelpWindow(), nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(HelpWindow()));
  EXPECT_TRUE(Shown().contains("ZOR solves sets of equations")) << Shown().toStdString();
  EXPECT_EQ(HelpWindow()->windowTitle(), "ZOR Help");
  SaveScreenshot(HelpWindow(), "help_window_index");

  // A link of the page opens the page it names, made from the tables when it is the function list.
  HelpWindow()->Browser()->setSource(QUrl::fromLocalFile(QString::fromStdString(HelpFolder() + "/functions.htm")));
  EXPECT_TRUE(Shown().contains("AVERAGE"));

  // A dialog's help button: the Min/Max dialog's context opens its topic.
  SetDialogHelpHandler([](int context) { ShowHelpContext(context); });
  {
    TDlgForm dlg;
    dlg.HelpContext = 46;
    emit dlg.helpRequested(dlg.HelpContext);
  }
  EXPECT_TRUE(Shown().contains("Min/Max")) << Shown().toStdString();

  // Fluid Info on Steam: the page of that fluid, not the index.
  const int steam = FindSubstance("Steam");
  ASSERT_GT(steam, 0);
  ShowHelpContext(SubstanceTable()[static_cast<size_t>(steam)].HelpContext);
  EXPECT_TRUE(Shown().startsWith("Steam")) << Shown().toStdString();
  EXPECT_TRUE(Shown().contains("Enthalpy(Steam, T=T1, P=P1)"));
  EXPECT_EQ(HelpWindow()->windowTitle(), "ZOR Help - Steam");
  SaveScreenshot(HelpWindow(), "help_window_fluid_info");
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
}

// The Help button of a message box (the plain box, and the error window
// with its Traceback button) shows the page in front of the box, while the
// box is still open and over the main window; the box is then still there
// to be answered.
TEST_F(HelpWindowGui, AMessageBoxsHelpShowsItsPageInFrontOfTheBox) {
  ZorMainWindow main;
  main.resize(700, 500);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  for (const int traceback : {0, 2}) {
    SCOPED_TRACE(traceback);
    QtAlertHost host;
    host.TracebackDepth = [traceback] { return traceback; };
    host.HelpForContext = [](int context) { ShowHelpContext(context); };
    QPointer<QWidget> box, help;
    bool helpInFront = false, boxStillOpen = false;
    WhenModal([&](QWidget* w) {
      box = w;
      QAbstractButton* button = nullptr;
      for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->text().remove('&') == "Help" && b->isVisible()) button = b;
      ASSERT_NE(button, nullptr);
      WhenModal([&](QWidget* shown) {
        help = shown;
        helpInFront = shown != box && shown->objectName() == "HelpWindow" && QTest::qWaitForWindowActive(shown) &&
                      shown->parentWidget() == box;
        boxStillOpen = box != nullptr && box->isVisible();
        SaveScreenshot(shown, "help_over_message_box");
        shown->close();
        // The box is asked again (or still open): it is answered now.
        WhenModal([](QWidget* again) {
          if (auto* m = qobject_cast<QMessageBox*>(again)) {
            m->button(QMessageBox::Ok)->click();
          } else if (auto* d = qobject_cast<QDialog*>(again)) {
            d->done(kModalOk);
          }
        });
      });
      button->click();
    });
    EXPECT_EQ(host.ShowMessage("The equations could not be solved.", kAlertError, 46), kModalOk);
    EXPECT_TRUE(helpInFront) << (help != nullptr ? help->objectName().toStdString() : "no window");
    EXPECT_TRUE(boxStillOpen);
  }
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
}

// A library's help page opens in the program's own window, without a
// browser; a document of another kind goes to the desktop's viewer, and the
// user is told when there is none.
TEST_F(HelpWindowGui, ALibrarysHelpPageShowsInTheHelpWindow) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("libhelp_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "fins.htm") << "<html><body><h1>Fin efficiencies</h1><p>FinEff_rect(L, m)</p></body></html>";
  std::ofstream(dir / "fins.pdf") << "%PDF-1.4\n";
  const std::vector<std::string> heldOpener = DocumentOpener();
  SetDocumentOpener({});
  EXPECT_TRUE(ShowLibraryHelpDocument((dir / "fins.htm").string()));
  ASSERT_NE(HelpWindow(), nullptr);
  EXPECT_TRUE(Shown().contains("FinEff_rect(L, m)")) << Shown().toStdString();
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  EXPECT_FALSE(ShowLibraryHelpDocument((dir / "fins.pdf").string()));
  EXPECT_EQ(alerts.count, 1);
  EXPECT_NE(alerts.last_text.find("fins.pdf"), std::string::npos) << alerts.last_text;
  SetDocumentOpener(heldOpener);
  std::filesystem::remove_all(dir);
}

TEST_F(HelpWindowGui, AMissingPageIsReported) {
  ShowHelpPage(HelpFolder() + "/no_such_page.htm");
  EXPECT_EQ(alerts.count, 1);
  EXPECT_NE(alerts.last_text.find("no_such_page.htm"), std::string::npos) << alerts.last_text;
}

}  // namespace
}  // namespace zor
