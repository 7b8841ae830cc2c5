// The Default Variable Information dialog driven offscreen: typing a guess,
// the style and digits menus by mouse, a refused limit, Store and Load
// through scripted file names, OK on a compiled document (screenshots).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/numformat.h"
#include "core/prefs.h"
#include "solver/text_test_fixture.h"
#include "windows/solution/ui/default_varinfo_dlg.h"
#include "core/ui/screenshot.h"

namespace zor {
namespace {

// Answers a file request with whatever name the test has put in answer, so Store and Load run
// without a real file dialog waiting for input.
class ScriptedFiles : public FileDialogHost {
 public:
  std::string AskForFile(const FileDialogRequest&) override { return answer; }
  std::string answer;
};

// Zero-based row of the letter T: 'T' - 'A' is 19. The same number serves as grid row and as index
// into DefaultVarInfo().
constexpr int T = 'T' - 'A';

// Gives the tests reset default tables, scripted file names, a collecting macro recorder and a
// small compiled document. The helpers drive the grid by mouse and keyboard as a user would.
class DVarInfoDlgTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    // The tables outlive the dialog and the test, so they are reset here and again in TearDown.
    // Without that, a guess typed in one test would show up in the next.
    ResetDefaultVarInfo(DefaultVarInfo());
    ResetDefaultVarInfo(UserDefaultVarInfo());
    // The two hosts are members of the fixture and are lent by address, so TearDown has to install
    // null before they are destroyed.
    InstallFileDialogHost(&files);
    InstallMacroRecorder(&recorder);
    // T1 and t_2 begin with T in different case and x does not, so the tests can tell which
    // variables a row for T reaches.
    ASSERT_EQ(Compile("T1 = 2*t_2\nt_2 = 5 + x\nx = 1\n"), 0);
  }
  void TearDown() override {
    InstallFileDialogHost(nullptr);
    InstallMacroRecorder(nullptr);
    ResetDefaultVarInfo(DefaultVarInfo());
    ResetDefaultVarInfo(UserDefaultVarInfo());
    EquationTextTest::TearDown();
  }
  // Clicks a cell, types text and Enter.
  void Type(TDVarInfoDlg& d, int row, int col, const QString& text) {
    QTableView* g = d.Grid();
    const QRect r = g->visualRect(g->model()->index(row, col));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    // The double click opens the cell's editor, which takes the focus and is picked up below as
    // the focus widget. The cell must already be in view, since Type does not scroll.
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // A failed ASSERT leaves this helper, not the calling test, which runs on with the cell
    // unchanged.
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
  }
  void Press(TDVarInfoDlg& d, int row, int col) {
    QTableView* g = d.Grid();
    // The click goes to viewport coordinates, so a row below the visible part has to be scrolled
    // in before its rectangle is taken.
    g->scrollTo(g->model()->index(row, col));
    const QRect r = g->visualRect(g->model()->index(row, col));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
  }
  void Choose(QMenu* m, const QString& text) {
    ASSERT_NE(m, nullptr);
    // The text must match exactly, mnemonic included, as in "&Fixed decimal". A text that no
    // action has ends in FAIL.
    for (QAction* a : m->actions())
      if (a->text() == text) {
        a->trigger();
        m->close();
        QApplication::processEvents();
        return;
      }
    FAIL() << text.toStdString();
  }
  const VariableRec& Var(const char* n) { return MainBlock().Var(VariableIndexByName(MainBlock(), n)); }
  ScriptedFiles files;
  CollectingMacroRecorder recorder;
};

TEST_F(DVarInfoDlgTest, TypingAndMenusThenOkAppliesToTheVariables) {
  TDVarInfoDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_EQ(dlg.Grid()->model()->rowCount(), 26);
  EXPECT_EQ(dlg.Grid()->model()->columnCount(), 7);
  EXPECT_FALSE(dlg.Grid()->model()->flags(dlg.Grid()->model()->index(0, 0)) & Qt::ItemIsSelectable);

  Type(dlg, T, kDefVarGuess, "300");
  EXPECT_EQ(DefaultVarInfo()[T].Guess, 300);
  Type(dlg, T, kDefVarUpper, "INF");
  EXPECT_TRUE(std::isinf(DefaultVarInfo()[T].Upper));

  // The automatic style greys the digits and opens no menu.
  Press(dlg, T, kDefVarDigits);
  EXPECT_EQ(dlg.OpenMenu(), nullptr);
  Press(dlg, T, kDefVarStyle);
  ASSERT_NE(dlg.OpenMenu(), nullptr);
  EXPECT_EQ(dlg.OpenMenu()->objectName(), "StyleMenu");
  Choose(dlg.OpenMenu(), "&Fixed decimal");
  Press(dlg, T, kDefVarDigits);
  ASSERT_NE(dlg.OpenMenu(), nullptr);
  EXPECT_EQ(dlg.OpenMenu()->objectName(), "DigitMenu");
  Choose(dlg.OpenMenu(), "1");
  EXPECT_EQ(DefaultVarInfo()[T].DisplayF, (DecForm{DecStyle::FixedDecimal, 1}));
  Type(dlg, T, kDefVarUnits, "K");
  dlg.Grid()->scrollTo(dlg.Grid()->model()->index(T, 1));
  SaveScreenshot(&dlg, "default_varinfo_dialog");

  QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Var("T1").Guess, 300);
  // The row for T applies to t_2 as well as T1, so the first letter is matched without regard to
  // case, while x keeps its empty units.
  EXPECT_EQ(Var("t_2").Units, "K");
  EXPECT_EQ(Var("x").Units, "");
  ASSERT_EQ(recorder.lines.size(), 1u);
  // DISPLAY=F1 is the fixed decimal style with 1 digit chosen above. The INF typed for the upper
  // limit adds nothing to the line.
  EXPECT_EQ(recorder.lines[0], "DEFVARINFO T  GUESS=300   DISPLAY=F1  UNITS='K'");
}

TEST_F(DVarInfoDlgTest, AWordInLowerIsRefusedAndOkWaits) {
  TDVarInfoDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  Type(dlg, 0, kDefVarLower, "cold");
  EXPECT_TRUE(dlg.Session().Pending());
  // The refused word never reaches the table: the limit is still infinite while the session holds
  // the entry as pending.
  EXPECT_TRUE(std::isinf(DefaultVarInfo()[0].Lower));
  QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);  // refused while pending
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.Grid()->currentIndex(), dlg.Grid()->model()->index(0, kDefVarLower));
  Press(dlg, 3, kDefVarGuess);  // brought back to the bad cell once
  EXPECT_EQ(dlg.Grid()->currentIndex(), dlg.Grid()->model()->index(0, kDefVarLower));
  Type(dlg, 0, kDefVarLower, "0");
  QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(DefaultVarInfo()[0].Lower, 0);
}

TEST_F(DVarInfoDlgTest, StoreThenLoadAndCancel) {
  QTemporaryDir tmp;
  const std::string path = (tmp.path() + "/mine.dvi").toStdString();
  {
    TDVarInfoDlg dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    Type(dlg, T, kDefVarGuess, "300");
    files.answer = path;
    QTest::mouseClick(dlg.StoreButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The size is compared to the byte, so a change to the stored layout shows up here.
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).size(), 1675);
  }
  // Wipes the 300 left by the first dialog, so that the value seen after Load can come only from
  // the file.
  ResetDefaultVarInfo(DefaultVarInfo());
  TDVarInfoDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QTest::mouseClick(dlg.LoadButton(), Qt::LeftButton);
  EXPECT_EQ(DefaultVarInfo()[T].Guess, 300);
  EXPECT_EQ(dlg.Grid()->model()->index(T, kDefVarGuess).data().toString(), "300");
  // Escape ends in reject(), which undoes the Load too: the guess returns to 1, its value when
  // this dialog was opened.
  QTest::keyClick(&dlg, Qt::Key_Escape);
  EXPECT_EQ(DefaultVarInfo()[T].Guess, 1);
}

}  // namespace
}  // namespace zor
