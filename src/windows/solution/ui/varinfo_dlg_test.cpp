// The Variable Information dialog driven offscreen after a real solution:
// the grid of Main, a subprogram and a routine (screenshots), the style menu,
// typing into cells, OK and Cancel, printing to PDF, and the yes/no question
// with its check box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/commands.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/ui/alert_window.h"
#include "core/ui/gform.h"
#include "solver/text_test_fixture.h"
#include "windows/solution/ui/varinfo_dlg.h"
#include "core/ui/when_modal.h"
#include "core/ui/screenshot.h"

namespace zor {
namespace {

// Solving this gives the block box three entries (Main, SP and ff) and values that can be checked
// by hand: ff(3) = 3*2 + 1 = 7, so r^2 = 9 + 7 = 16, and the call with x = 2 gives kk = 1 and q =
// 4 + 1 = 5. X brings an array and T a variable with units.
const char* kDocument =
    "FUNCTION ff(a)\n  bb = a*2\n  ff = bb + 1\nEND\n"
    "SUBPROGRAM sp(x : y)\n  y = x^2 + kk\n  kk*2 = x\nEND\n"
    "CALL sp(2 : q)\nz = ff(3)\nT = 300 [K]\nX[1..3] = [1, 2, 3]\nr^2 = 9 + z\n";

class VarInfoDlgTest : public testing_support::EquationTextTest {
 protected:
  // The remembered dialog state is one static object for the whole process, so it is replaced by a
  // fresh one here. Otherwise a check box left on by one test would change the rows that the next
  // one sees.
  void SetUp() override {
    EquationTextTest::SetUp();
    VarInfoState() = VarInfoMemory{};
    ASSERT_EQ(Solve(kDocument), 0) << alerts.last_text;
  }
  // Finds the first row whose name cell is exactly this text, case included, and returns -1 when
  // there is none. The tests look rows up this way because row numbers depend on the listing order
  // and on the two check boxes.
  int RowOf(TVarInfoDlg& d, const std::string& name) {
    for (int r = 0; r < d.Session().Rows(); ++r)
      if (d.Session().Cell(r, kVarInfoName).text == name) return r;
    return -1;
  }
};

TEST_F(VarInfoDlgTest, ShowsMainASubprogramAndARoutineAndTypesIntoCells) {
  TVarInfoDlg dlg({});
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_EQ(TDlgForm::OpenCount(), 1);
  EXPECT_TRUE(dlg.BlocksBox()->isVisible());
  EXPECT_EQ(dlg.BlocksBox()->count(), 3);  // Main, Subprogram SP, Function ff
  // Main has ten columns. The other entries below have eight, without the key and comment columns.
  EXPECT_EQ(dlg.Grid()->model()->columnCount(), 10);
  const int r = RowOf(dlg, "r");
  ASSERT_GE(r, 0);
  // Typing a lower limit into the grid.
  QAbstractItemModel* m = dlg.Grid()->model();
  ASSERT_TRUE(m->flags(m->index(r, kVarInfoLower)) & Qt::ItemIsEditable);
  EXPECT_FALSE(m->flags(m->index(r, kVarInfoStyle)) & Qt::ItemIsEditable);
  m->setData(m->index(r, kVarInfoLower), "0", Qt::EditRole);
  // Limits are shown exponential with four digits whatever was typed, so "0" comes back in that
  // form.
  EXPECT_EQ(m->data(m->index(r, kVarInfoLower), Qt::DisplayRole).toString(), "0.0000E+00");
  // A click on the style cell opens the style menu on it.
  const QRect cell = dlg.Grid()->visualRect(m->index(r, kVarInfoStyle));
  QTest::mouseClick(dlg.Grid()->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_NE(dlg.LastMenu(), nullptr);
  EXPECT_EQ(dlg.LastMenu()->objectName(), "StyleMenu");
  dlg.LastMenu()->actions()[1]->trigger();  // Fixed decimal
  dlg.LastMenu()->close();
  // A right click on a units cell opens the units list; its pick is the units.
  SetVarInfoUnitsListOpener([](QWidget*, QPoint, const std::string&) -> std::optional<std::string> { return "kPa"; });
  QTest::mouseClick(dlg.Grid()->viewport(), Qt::RightButton, {},
                    dlg.Grid()->visualRect(m->index(r, kVarInfoUnits)).center());
  // The opener is global, so it is put back as soon as the click has used it.
  SetVarInfoUnitsListOpener(nullptr);
  EXPECT_EQ(m->data(m->index(r, kVarInfoUnits), Qt::DisplayRole).toString(), "kPa");
  dlg.Grid()->setFocus();
  dlg.Grid()->setCurrentIndex(m->index(r, kVarInfoLower));
  QApplication::processEvents();
  SaveScreenshot(&dlg, "varinfo_main");

  dlg.BlocksBoxChange(1);
  EXPECT_EQ(dlg.Grid()->model()->columnCount(), 8);
  EXPECT_EQ(dlg.Session().Cell(0, kVarInfoName).text, "kk");
  QApplication::processEvents();
  SaveScreenshot(&dlg, "varinfo_subprogram");
  dlg.BlocksBoxChange(2);
  // Entries for functions and procedures have no block behind them. Guess and limit cells
  // therefore show fixed text instead of numbers.
  EXPECT_TRUE(dlg.Session().ShowingRoutine());
  EXPECT_EQ(dlg.Session().Cell(0, kVarInfoGuess).text, "not appl.");
  QApplication::processEvents();
  SaveScreenshot(&dlg, "varinfo_routine");

  // OK commits the limit typed above.
  dlg.OKBtnClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // The routine is still the shown entry at this point, yet Main's edits are kept: they went
  // straight into Main's records when made, and OK walks the backups of every listed block.
  const int k = VariableIndexByName(MainBlock(), "r");
  EXPECT_EQ(MainBlock().Var(k).Lower, 0.0);
  EXPECT_EQ(MainBlock().Var(k).DisplayF.Style, 1);
  EXPECT_EQ(MainBlock().Var(k).Units, "kPa");
}

// File dialogs answered with a scripted name.
class ScriptedFiles : public FileDialogHost {
 public:
  // Each request is stored so that the test can check what was asked for. An empty answer plays
  // the part of a cancelled dialog.
  std::string AskForFile(const FileDialogRequest& r) override {
    requests.push_back(r);
    return answer;
  }
  std::string answer;
  std::vector<FileDialogRequest> requests;
};

TEST_F(VarInfoDlgTest, SaveAndOpenButtonsCarryAVariableInformationFile) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("guesses.VAR").toStdString();
  ScriptedFiles files;
  // The host is installed by address and lives on this test's stack, which is why it is taken out
  // again on the last line.
  InstallFileDialogHost(&files);
  TVarInfoDlg dlg({});
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  const int r = RowOf(dlg, "r");
  ASSERT_GE(r, 0);
  QAbstractItemModel* m = dlg.Grid()->model();
  m->setData(m->index(r, kVarInfoUnits), "kPa", Qt::EditRole);
  m->setData(m->index(r, kVarInfoGuess), "4.5", Qt::EditRole);
  // After this OK the values stay in the records, so the next dialog starts from them and writes
  // them to the file.
  dlg.OKBtnClick();

  // Save with Main shown writes every entry of the block box.
  TVarInfoDlg save({});
  files.answer = path;
  save.findChild<QPushButton*>("SaveVarInfoFile")->click();
  ASSERT_EQ(files.requests.size(), 1u);
  EXPECT_TRUE(files.requests[0].Save);
  EXPECT_EQ(files.requests[0].DefaultExt, "VAR");
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(f.readAll());
  EXPECT_TRUE(text.contains("\nR\t4.5")) << text.toStdString();
  EXPECT_TRUE(text.contains("SP/KK\t"));
  // A routine's variable has neither guess nor limits, so its fields after the name are empty.
  EXPECT_TRUE(text.contains("FF/BB\t\t\t\t"));
  save.CancelBtnClick();

  // Open reads it back into the grid; a cancelled dialog changes nothing.
  const int k = VariableIndexByName(MainBlock(), "r");
  // The units change before the third dialog is built. Its backup therefore holds "m", the value
  // that Cancel has to bring back at the end.
  MainBlock().Var(k).Units = "m";
  TVarInfoDlg open({});
  open.show();
  files.answer.clear();
  open.findChild<QPushButton*>("OpenVarInfoFile")->click();
  EXPECT_EQ(MainBlock().Var(k).Units, "m");
  files.answer = path;
  open.findChild<QPushButton*>("OpenVarInfoFile")->click();
  // Opening the file writes into the variable record at once, before any OK.
  EXPECT_EQ(MainBlock().Var(k).Units, "kPa");
  EXPECT_EQ(open.Grid()->model()->data(open.Grid()->model()->index(RowOf(open, "r"), kVarInfoUnits), Qt::DisplayRole)
                .toString(),
            "kPa");
  open.CancelBtnClick();  // Cancel returns what the file brought
  EXPECT_EQ(MainBlock().Var(k).Units, "m");
  InstallFileDialogHost(nullptr);
}

TEST_F(VarInfoDlgTest, TypingKeysAndDraggingTheHandleFillRowsBelow) {
  TVarInfoDlg dlg({});
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QTableView* grid = dlg.Grid();
  QAbstractItemModel* m = grid->model();
  const int q = RowOf(dlg, "q");
  ASSERT_GE(q, 0);
  // The drag below ends two rows under q, so rows q+1 and q+2 must exist.
  ASSERT_GE(dlg.Session().Rows(), q + 3);
  grid->setFocus();
  grid->setCurrentIndex(m->index(q, kVarInfoGuess));
  QTest::keyClick(grid, Qt::Key_1);  // the first key opens the cell editor with it
  auto* editor = grid->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_2);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the editor hands its text over
  EXPECT_EQ(m->data(m->index(q, kVarInfoGuess), Qt::DisplayRole).toString(), "12");
  // Right from the upper limit goes to the units, left comes back.
  grid->setCurrentIndex(m->index(q, kVarInfoUpper));
  QTest::keyClick(grid, Qt::Key_Right);
  // The style, digits and show columns lie between upper limit and units. Their cells cannot be
  // selected, so the arrow key steps over them.
  EXPECT_EQ(grid->currentIndex().column(), kVarInfoUnits);
  QTest::keyClick(grid, Qt::Key_Left);
  EXPECT_EQ(grid->currentIndex().column(), kVarInfoUpper);
  // The handle of the current guess cell dragged two rows down.
  grid->setCurrentIndex(m->index(q, kVarInfoGuess));
  const QRect from = grid->visualRect(m->index(q, kVarInfoGuess));
  // The handle is in the lower right corner of the current cell. Two pixels inwards keeps the
  // press within the cell.
  const QPoint handle(from.right() - 2, from.bottom() - 2);
  const QPoint target = grid->visualRect(m->index(q + 2, kVarInfoGuess)).center();
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, handle);
  // For a move event button() is none, while buttons() must still carry the held left button for
  // the move to count as a drag.
  QMouseEvent move(QEvent::MouseMove, target, grid->viewport()->mapToGlobal(target), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(grid->viewport(), &move);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, target);
  // The source row is left out: the fill starts one row below it.
  for (int r = q + 1; r <= q + 2; ++r) {
    const int k = dlg.Session().RowVariable(r);
    EXPECT_EQ(MainBlock().Var(k).Guess, 12.0) << r;
  }
  dlg.CancelBtnClick();
}

TEST_F(VarInfoDlgTest, CancelReturnsEveryRecordAndTheCommandOpensTheDialog) {
  // The limit is read before the dialog opens, as the value that Cancel must restore.
  const int k = VariableIndexByName(MainBlock(), "r");
  const double lower = MainBlock().Var(k).Lower;
  RegisterVariableInfoCommands();
  ASSERT_TRUE(Commands().IsEnabled("VariableInformation"));
  bool sawDialog = false;
  // The callback has to be set up before the command runs, because Run returns only after the
  // modal dialog has closed, and it is the callback that closes it.
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TVarInfoDlg*>(w);
    ASSERT_NE(d, nullptr);
    sawDialog = true;
    // This writes -5 into the record itself, so the check after the dialog shows that Cancel undid
    // a real change.
    d->Session().SetEditText(RowOf(*d, "r"), kVarInfoLower, "-5");
    d->findChild<QPushButton*>("CancelBtn")->click();
  });
  Commands().Run("VariableInformation");
  EXPECT_TRUE(sawDialog);
  EXPECT_EQ(MainBlock().Var(k).Lower, lower);
  EXPECT_EQ(TDlgForm::OpenCount(), 0);
  // Takes the dialog off the engine again, since the registration above installed it globally.
  InstallVarInfoDialog(nullptr);
}

TEST_F(VarInfoDlgTest, PrintsTheShownBlockToPdf) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
  QTemporaryDir tmp;
  const QString pdf = tmp.filePath("varinfo.pdf");
  TVarInfoDlg dlg({});
  ASSERT_TRUE(dlg.PrintToPdf(pdf));
  QProcess p;
  // With -layout the columns of one printed row stay on one text line. The pattern for T depends
  // on that, as its dot does not match a line break.
  p.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(10000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains("Variable")) << text.toStdString();
  EXPECT_TRUE(text.contains("Guess"));
  EXPECT_TRUE(text.contains("Comment"));
  EXPECT_TRUE(text.contains("X[1]"));
  EXPECT_TRUE(QRegularExpression("T +300 .*K").match(text).hasMatch()) << text.toStdString();
}

// This test needs no solved document, only an alert host and the three placeholders: variable,
// units and display units.
TEST(YesNoWithCheckBox, TheBoxStateComesBackWithEitherAnswer) {
  QtAlertHost host;
  InstallAlertHost(&host);
  SetPlaceholder(1, "T");
  SetPlaceholder(2, "K");
  SetPlaceholder(3, "m");
  WhenModal([](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Correct display units");
    EXPECT_TRUE(box->text().startsWith("The units for variable T are K."));
    ASSERT_NE(box->checkBox(), nullptr);
    EXPECT_EQ(box->checkBox()->text(), "Do not show this dialog again");
    EXPECT_FALSE(box->checkBox()->isChecked());
    box->checkBox()->setChecked(true);
    SaveScreenshot(box, "varinfo_yes_no_check");
    box->button(QMessageBox::No)->click();
  });
  // The flag goes in as false, so the box starts unchecked. It must come back true although the
  // answer is No.
  bool checked = false;
  EXPECT_EQ(AskYesNoWithCheckBox(kMsgCorrectDisplayUnits, kMsgDisplayUnitsMismatch, kMsgDoNotShowAgain, checked),
            kModalNo);
  EXPECT_TRUE(checked);
  InstallAlertHost(nullptr);
}

}  // namespace
}  // namespace zor
