// Options > Constants driven as a user would: the menu item follows the
// loaded table, the Constants dialog pastes a name into the Equations window,
// Add opens the Add New Constant dialog (Convert, OK) and Store writes the
// file; Cancel takes an addition back. Screenshots of both dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "app/commands.h"
#include "app/engine.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/options.h"
#include "core/ui/gform.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "documents/constants_file.h"
#include "equations/solution_state.h"
#include "shell/program.h"
#include "shell/ui/constants_dialog.h"
#include "shell/ui/main_frame.h"
#include "windows/equations/commands.h"
#include "windows/equations/ui/equations_window.h"

namespace zor {
namespace {

// A main frame with a working Equations window over a scratch table of three constants. Alerts go
// to a headless host, whose last text the tests read, and units start as SI defaults. The table,
// the command flag and the units are global, so TearDown puts them back for the next test.
class ConstantsDialogGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    UnitInfo() = DefaultUnitInfo();
    UnitInfo().Units = UnitType::SI;
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // LoadConstantsFile reads it. Binary mode keeps the line ends exactly as written.
    std::ofstream(folder.filePath("Constants.txt").toStdString(), std::ios::binary)
        << "//Name\tDescription\r\n"
           "g#\tGravitational acceleration\t9.80665\tm/s^2\t?\tft/s^2\r\n"
           "P_atm#\tAtmospheric pressure\t101.325\tkPa\t14.696\tpsia\r\n"
           "c#\tSpeed of light\t299792458\tm/s\t?\tft/s\r\n";
    ASSERT_TRUE(LoadConstantsFile(folder.path().toStdString()));
    frame = std::make_unique<MainFrame>("ZOR", 1280);
    frame->resize(900, 600);
    equations = new TEquationForm;
    frame->AddChildWindow(equations, kSlotEquations);
    equations->InstallInEngine();
    RegisterEquationsWindowCommands(equations);
    RegisterConstantsCommand(Commands());
    frame->show();
    ChildWindows().ShowChild(kSlotEquations);
    QApplication::processEvents();
  }
  void TearDown() override {
    frame.reset();
    ConstantList().clear();
    ConstantsCommandEnabled = false;
    UnitInfo() = DefaultUnitInfo();
    // The alert host is a member of this fixture and must be uninstalled before it is destroyed.
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  // The names in displayed order, so that a comparison also checks the sorting.
  static QStringList Names(const TConstantDlg* dlg) {
    QStringList out;
    for (int r = 0; r < dlg->Grid()->rowCount(); ++r) out << dlg->Grid()->item(r, 0)->text();
    return out;
  }
  QTemporaryDir folder;
  HeadlessAlertHost alerts;
  std::unique_ptr<MainFrame> frame;
  TEquationForm* equations = nullptr;
};

TEST_F(ConstantsDialogGui, TheMenuItemFollowsTheTableAndPasteReachesTheEditor) {
  frame->UpdateNow();
  ASSERT_NE(frame->Action(kCmdConstants), nullptr);
  EXPECT_TRUE(frame->Action(kCmdConstants)->isEnabled());
  equations->Model().Text().SetText("w = 2*");
  // An empty selection at 6, the end of the six characters "w = 2*", is where the pasted name
  // goes.
  equations->Model().Text().Select(6, 6);
  // Set up before the trigger below, which doesn't return until the dialog closes.
  WhenModalDialog([](QDialog* d) {
    auto* dlg = qobject_cast<TConstantDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Constants");
    EXPECT_EQ(dlg->Grid()->horizontalHeaderItem(3)->text(), "Units");
    EXPECT_EQ(Names(dlg), (QStringList{"P_atm#", "g#", "c#"}));  // by description
    EXPECT_TRUE(dlg->Button("PasteBtn")->isVisible());
    EXPECT_FALSE(dlg->Button("StoreBtn")->isVisible());
    EXPECT_EQ(dlg->Grid()->item(0, 3)->text(), "kPa");
    // A header click sorts by that column; a second one reverses.
    QHeaderView* header = dlg->Grid()->horizontalHeader();
    const QPoint nameHeader(header->sectionViewportPosition(0) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeader);
    // Letter case is ignored: by character code "P_atm#" would come first.
    EXPECT_EQ(Names(dlg), (QStringList{"c#", "g#", "P_atm#"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeader);
    // The reversed name order equals the opening order by description, so only the check between
    // the two clicks shows that the first one sorted.
    EXPECT_EQ(Names(dlg), (QStringList{"P_atm#", "g#", "c#"}));
    EXPECT_TRUE(SaveScreenshot(dlg, "constants_dialog"));
    // A double click on a row pastes its name.
    const QRect cell = dlg->Grid()->visualItemRect(dlg->Grid()->item(1, 0));
    // Row 1 holds g# in this order. The click makes it the current row, which is the one
    // PasteBtnClick takes.
    QTest::mouseClick(dlg->Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(dlg->Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    // Without this way out a failed paste would leave the dialog open and the test waiting in it.
    if (dlg->isVisible()) {
      ADD_FAILURE() << "the double click did not paste";
      dlg->Button("DoneBtn")->click();
    }
  });
  frame->Action(kCmdConstants)->trigger();
  // The editor's document and the text model behind it must both have the name.
  EXPECT_EQ(equations->Document()->toPlainText().toStdString(), "w = 2*g#");
  EXPECT_EQ(equations->Model().Text().Str(), "w = 2*g#");

  // Without a Constants.txt the item is disabled.
  ASSERT_TRUE(QFile::remove(folder.filePath("Constants.txt")));
  EXPECT_FALSE(LoadConstantsFile(folder.path().toStdString()));
  frame->UpdateNow();
  EXPECT_FALSE(frame->Action(kCmdConstants)->isEnabled());
}

TEST_F(ConstantsDialogGui, AddConvertStoreAndUseTheNewConstant) {
  // First an addition that Cancel takes back.
  WhenModalDialog([](QDialog* d) {
    auto* dlg = qobject_cast<TConstantDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    // The inner handler has to be in place before the Add click, since AddBtnClick waits in the
    // second dialog's exec.
    WhenModalDialog([](QDialog* n) {
      auto* add = qobject_cast<TNewConstDlg*>(n);
      ASSERT_NE(add, nullptr);
      add->Field("NameEdit")->setText("tmp#");
      add->Field("SIValueEdit")->setText("1");
      add->findChild<QPushButton*>("OKBtn")->click();
    });
    dlg->Button("AddBtn")->click();
    // Three constants from the file and the new one.
    EXPECT_EQ(dlg->Grid()->rowCount(), 4);
    EXPECT_EQ(dlg->Button("DoneBtn")->text(), "Cancel");
    dlg->Button("DoneBtn")->click();
  });
  frame->Action(kCmdConstants)->trigger();
  // The global table is back to the three loaded constants.
  EXPECT_EQ(ConstantList().size(), 3u);

  // Then one converted, stored and used.
  WhenModalDialog([this](QDialog* d) {
    auto* dlg = qobject_cast<TConstantDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    WhenModalDialog([](QDialog* n) {
      auto* add = qobject_cast<TNewConstDlg*>(n);
      ASSERT_NE(add, nullptr);
      EXPECT_EQ(add->windowTitle(), "Add New Constant");
      EXPECT_FALSE(add->ConvertButton()->isEnabled());
      QTest::keyClicks(add->Field("NameEdit"), "g_moon#");
      QTest::keyClicks(add->Field("DescriptionEdit"), "Gravity on the Moon");
      QTest::keyClicks(add->Field("SIValueEdit"), "1.62");
      QTest::keyClicks(add->Field("SIUnitsEdit"), "m/s^2");
      QTest::keyClicks(add->Field("EngUnitsEdit"), "ft/s^2");
      EXPECT_TRUE(add->ConvertButton()->isEnabled());
      add->ConvertButton()->click();
      // 1.62 / 0.3048 = 5.3149606, shown with seven significant digits.
      EXPECT_EQ(add->Field("EngValueEdit")->text(), "5.314961E+00");
      EXPECT_TRUE(SaveScreenshot(add, "constants_new_constant_dialog"));
      add->findChild<QPushButton*>("OKBtn")->click();
    });
    dlg->Button("AddBtn")->click();
    ASSERT_EQ(dlg->Grid()->rowCount(), 4);
    // The new constant comes after rows 0 to 2 and is selected.
    EXPECT_EQ(dlg->Grid()->currentRow(), 3);
    EXPECT_EQ(dlg->Grid()->item(3, 0)->text(), "g_moon#");
    EXPECT_FALSE(dlg->Button("PasteBtn")->isVisible());
    EXPECT_TRUE(dlg->Button("StoreBtn")->isVisible());
    EXPECT_TRUE(SaveScreenshot(dlg, "constants_dialog_after_add"));
    // Store writes the table to the program folder; aim it at the scratch one.
    EXPECT_TRUE(dlg->Model().Store(folder.path().toStdString()));
    // Closes as the Store button does, without the reject path that ends an addition by Cancel.
    dlg->accept();
  });
  frame->Action(kCmdConstants)->trigger();
  // Loading again shows that the fourth constant reached the file and not just the table in
  // memory.
  ASSERT_TRUE(LoadConstantsFile(folder.path().toStdString()));
  ASSERT_EQ(ConstantList().size(), 4u);

  // The new constant in an equation: solved through the window's Solve.
  equations->Model().Text().SetText("W = 80 [kg] * g_moon#\n");
  EqCommands().Run("Solve");
  ASSERT_TRUE(SolutionAvailable()) << alerts.last_text;
  const int k = VariableIndexByName(MainBlock(), "W");
  ASSERT_GT(k, 0);
  // 129.6, from the SI value of the stored constant.
  EXPECT_DOUBLE_EQ(MainBlock().Var(k).Value, 80 * 1.62);
}

// Shown without exec, so the test can press OK twice on the same dialog and look at it in between.
TEST_F(ConstantsDialogGui, NewConstantDialogKeepsItsFieldsOnARefusal) {
  TNewConstDlg add;
  add.show();
  QTest::keyClicks(add.Field("NameEdit"), "bad");  // no "#"
  QTest::keyClicks(add.Field("SIValueEdit"), "1");
  add.findChild<QPushButton*>("OKBtn")->click();
  EXPECT_TRUE(add.isVisible());
  // Only the first 20 characters are compared; the rest of the message may differ.
  EXPECT_EQ(alerts.last_text.substr(0, 20), LoadMessage(kMsgConstantNameForm).substr(0, 20));
  // A string constant needs "#$".
  add.StringChoice()->setChecked(true);
  // Replaces the refused name, while the earlier SI value stays in its field on the other page.
  add.Field("NameEdit")->setText("Who#$");
  QTest::keyClicks(add.Field("StringEdit"), "Neil");
  add.findChild<QPushButton*>("OKBtn")->click();
  EXPECT_EQ(add.result(), QDialog::Accepted);
  EXPECT_EQ(add.Result().Name, "Who#$");
  // A string constant's text arrives in the first element of TextV.
  EXPECT_EQ(add.Result().TextV[0], "Neil");
}

}  // namespace
}  // namespace zor
