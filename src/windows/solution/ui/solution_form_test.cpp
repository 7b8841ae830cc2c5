// The Solution window driven as a user would: clicks, Enter, the right
// button, undo, dragging key variables, the clickable notes, copy, printing
// to PDF (read back with pdftotext) and screenshots of its tabs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/commands.h"
#include "core/host.h"
#include "core/model_events.h"
#include "core/ui/gform.h"
#include "windows/solution/solution_fixture.h"
#include "windows/solution/ui/format_soln_dlg.h"
#include "windows/solution/ui/solution_form.h"
#include "core/ui/when_modal.h"
#include "core/ui/screenshot.h"

namespace zor {
namespace {

using namespace solution_fixture;

// Keeps the requested window names in call order, so a test can compare the whole sequence and
// also see that nothing was asked for.
class RecordingWindowHost : public WindowHost {
 public:
  void ShowWindow(std::string_view name) override { shown.emplace_back(name); }
  std::vector<std::string> shown;
};

class SolutionFormTest : public ::testing::Test {
 protected:
  // The window state is cleared first, so variables or warnings left by an earlier test cannot
  // show up, and both services are in place before the form exists. The fixture has no delete for
  // form: it is handed to the main window.
  void SetUp() override {
    FreshWindowState();
    InstallFormatDialog(&dialogs);
    InstallWindowHost(&windows);
    mainWindow = std::make_unique<ZorMainWindow>();
    mainWindow->resize(760, 520);
    form = new TSolutionForm;
    QMdiSubWindow* sub = mainWindow->AddChild(form, -1);
    sub->resize(620, 420);
    sub->move(0, 0);
  }
  // The window goes first, while the services it may call are still installed. The services are
  // then taken out because they point at members of this fixture, which is about to be destroyed.
  void TearDown() override {
    mainWindow.reset();
    InstallFormatDialog(nullptr);
    InstallWindowHost(nullptr);
    FreshWindowState();
  }
  // Call this after adding the variables: the paint it forces fills in the SolnRect values that
  // Centre reads. A failed ASSERT here leaves only this helper, and the test body carries on.
  void ShowWindow() {
    mainWindow->show();
    form->ShowInMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.get()));
    form->Refresh();
    Repaint();
  }
  // repaint() paints at once instead of queuing an update, so the rectangles are current on
  // return; processEvents then handles whatever the paint or earlier calls left in the queue.
  void Repaint() {
    form->PageView()->viewport()->repaint();
    QApplication::processEvents();
  }
  // SolnRect holds left, top, right and bottom in page coordinates, while mouse events need client
  // coordinates. With a rectangle of 10, 40, 110, 60 and a page scrolled down by 30, the centre
  // (60, 50) becomes the client point (60, 20).
  QPoint Centre(const int32_t r[4]) {
    return QPoint((r[0] + r[2]) / 2, (r[1] + r[3]) / 2) - form->PageView()->PageOffset();
  }
  QWidget* Page() { return form->PageView()->viewport(); }

  QtFormatDialogService dialogs;
  RecordingWindowHost windows;
  std::unique_ptr<ZorMainWindow> mainWindow;
  TSolutionForm* form = nullptr;
  BlockRec& main() { return MainBlock(); }
};

TEST_F(SolutionFormTest, ClicksSelectEnterAndTheRightButtonOpenTheFormatDialogAndUndoSwapsBack) {
  const int a = AddVar(main(), "a", 1, "m");
  const int b = AddVar(main(), "b", 2, "s");
  ShowWindow();
  ASSERT_GT(main().Var(a).SolnRect[2], 0) << "the page was drawn";

  // A click toggles a variable's selection.
  QTest::mouseClick(Page(), Qt::LeftButton, {}, Centre(main().Var(a).SolnRect));
  // The sign of Show carries the selection: negative while selected, positive again after the
  // second click.
  EXPECT_LT(main().Var(a).Show, 0);
  QTest::mouseClick(Page(), Qt::LeftButton, {}, Centre(main().Var(a).SolnRect));
  EXPECT_GT(main().Var(a).Show, 0);

  // Enter without a selection does nothing.
  QTest::keyClick(form->PageView(), Qt::Key_Return);
  EXPECT_EQ(dialogs.opened, 0);

  // Enter with a selection opens the dialog once and clears the selection.
  QTest::mouseClick(Page(), Qt::LeftButton, {}, Centre(main().Var(a).SolnRect));
  ASSERT_LT(main().Var(a).Show, 0);
  // The handler has to be set up before the key press, because keyClick does not return until the
  // modal dialog has closed.
  WhenModalDialog([](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Specify Format and Units");
    d->reject();
  });
  QTest::keyClick(form->PageView(), Qt::Key_Return);
  EXPECT_EQ(dialogs.opened, 1);
  // The selection is gone even though the dialog was rejected, so clearing it does not depend on a
  // change being applied.
  EXPECT_FALSE(form->Model().AnySelected());

  // The right button opens it for the variable under the pointer; OK applies.
  WhenModalDialog([](QDialog* d) {
    auto* dlg = qobject_cast<TFormatSolnDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    dlg->Model().ChooseDigits(1);
    dlg->Model().ChooseHilite(3);  // Bold
    dlg->OKBtnClick();
  });
  // Lays the page out again, so that b's rectangle is current when it becomes the click target.
  Repaint();
  QTest::mouseClick(Page(), Qt::RightButton, {}, Centre(main().Var(b).SolnRect));
  EXPECT_EQ(dialogs.opened, 2);
  EXPECT_EQ(main().Var(b).DisplayF.Digits, 1);
  EXPECT_EQ(main().Var(b).Show, 3);
  EXPECT_EQ(main().Var(a).DisplayF.Digits, 3) << "a was not selected";
  SaveScreenshot(form, "solution_after_format");

  // One undo brings back the old format, a second the changed one.
  form->Undo();
  EXPECT_EQ(main().Var(b).DisplayF.Digits, 3);
  EXPECT_EQ(main().Var(b).Show, 1);
  form->Undo();
  EXPECT_EQ(main().Var(b).DisplayF.Digits, 1);
}

TEST_F(SolutionFormTest, RefreshesItsTabsOnTheEnginesChangeNotice) {
  const int a = AddVar(main(), "a", 1);
  ShowWindow();
  EXPECT_EQ(form->TabBar()->count(), 1);
  // Set behind the form's back and without a Refresh, so the second tab can come only from the
  // change notice.
  main().Var(a).KeyVarNo = 1;  // as a solve with a key variable leaves it
  SolutionEvents().Changed();
  // The form may put its refresh off until the event loop runs, so the queue is worked through
  // before the tabs are counted.
  QApplication::processEvents();
  ASSERT_EQ(form->TabBar()->count(), 2);
  EXPECT_EQ(form->TabBar()->tabText(1), "Key Variables");
}

TEST_F(SolutionFormTest, DraggingTheThirdKeyVariableAboveTheFirstRenumbersThem) {
  const int a = AddVar(main(), "a", 1), b = AddVar(main(), "b", 2), c = AddVar(main(), "c", 3);
  main().Var(a).KeyVarNo = 1;
  main().Var(b).KeyVarNo = 2;
  main().Var(c).KeyVarNo = 3;
  ShowWindow();
  ASSERT_EQ(form->TabBar()->tabText(1), "Key Variables");
  form->SelectTab(1);
  Repaint();
  const QPoint from = Centre(main().Var(c).SolnRect);
  // Two pixels below a's top edge, so the drop counts as above a. The x of from is already a
  // client coordinate; only the y taken from SolnRect still needs the scroll offset removed.
  const QPoint to(from.x(), main().Var(a).SolnRect[1] + 2 - form->PageView()->PageOffset().y());
  QTest::mousePress(Page(), Qt::LeftButton, {}, from);
  // Built by hand so that the left button is reported as held during the move, which is what makes
  // it a drag. A move event itself is caused by no button, hence NoButton beside it.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), Page()->mapToGlobal(QPointF(to)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Page(), &move);
  QTest::mouseRelease(Page(), Qt::LeftButton, {}, to);
  // The order a, b, c becomes c, a, b: the dragged variable takes number 1 and the two it passed
  // each move down by one.
  EXPECT_EQ(main().Var(c).KeyVarNo, 1);
  EXPECT_EQ(main().Var(a).KeyVarNo, 2);
  EXPECT_EQ(main().Var(b).KeyVarNo, 3);
}

TEST_F(SolutionFormTest, TheWarningsAndArraysNotesAskTheWindowHost) {
  AddVar(main(), "a", 1);
  // An array element, together with UseArrayTable below, is what makes the page show its arrays
  // note.
  AddVar(main(), "v[1]", 2);
  main().UseArrayTable = true;
  WarningsModel().Add("a warning");
  ShowWindow();
  const PageRect wb = form->Model().WarningBox();
  const PageRect ab = form->Model().ArraysBox();
  ASSERT_FALSE(wb.Empty());
  ASSERT_FALSE(ab.Empty());
  const QPoint off = form->PageView()->PageOffset();
  // The boxes are in page coordinates, so the scroll offset is taken off. A point 20 right of and
  // 8 below the corner lies inside the note.
  QTest::mouseClick(Page(), Qt::LeftButton, {}, QPoint(wb.left + 20, wb.top + 8) - off);
  QTest::mouseClick(Page(), Qt::LeftButton, {}, QPoint(ab.left + 20, ab.top + 8) - off);
  // Names arrive in click order, and the arrays request carries the block's name after the colon.
  EXPECT_EQ(windows.shown, (std::vector<std::string>{"Warnings", "Arrays:Main"}));
}

TEST_F(SolutionFormTest, TheCheckUnitsButtonRunsTheCheckUnitsCommand) {
  AddVar(main(), "a", 1);
  int runs = 0;
  const CommandSpec* held = Commands().Find("CheckUnits");
  // The command table is shared with other tests, so the entry is copied before it is replaced;
  // the pointer from Find could show the replacement afterwards. When nothing was registered, an
  // entry with empty callbacks is put back instead.
  const CommandSpec before = held != nullptr ? *held : CommandSpec{"CheckUnits", "Check &Units", "F8", {}, {}};
  Commands().Add({"CheckUnits", "Check &Units", "F8", {}, [&runs] { ++runs; }});
  ShowWindow();
  form->CheckUnitsButton()->click();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(windows.shown.empty());
  Commands().Add(before);
}

TEST_F(SolutionFormTest, CopyPutsCrLfTextAnSvgPictureAndAnImageOnTheClipboard) {
  AddVar(main(), "x", 1, "-");
  AddVar(main(), "T_1", 300, "K");
  ShowWindow();
  form->Copy();
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  // T_1 comes before x although it was added later, so the text follows the page's order and not
  // the order of adding. The last line ends in CR LF too.
  EXPECT_EQ(mime->text(), "Variables in Main\r\nT_1=300.000 [K]\r\nx=1.000 [-]\r\n");
  EXPECT_TRUE(mime->hasFormat("image/svg+xml"));
  EXPECT_TRUE(mime->data("image/svg+xml").contains("<svg"));
  EXPECT_TRUE(mime->hasImage());
}

TEST_F(SolutionFormTest, PrintingTheMainTabToPdfStartsWithTheHeaderAndSolution) {
  // Makes v100 to v159 with the values 0 to 59. Finding the last one, v159 = 59.000, in the text
  // shows that the listing was printed to its end.
  for (int i = 0; i < 60; ++i) AddVar(main(), "v" + std::to_string(100 + i), i, "kJ/kg-K");
  ShowWindow();
  QDir().mkpath(ZOR_SCREENSHOT_DIR);
  const QString pdf = QString(ZOR_SCREENSHOT_DIR) + "/solution_main.pdf";
  ASSERT_TRUE(form->PrintToPdf(pdf, 0));
  const QString tool = QStandardPaths::findExecutable("pdftotext");
  // The skip comes after the print call, so printing itself is still tested on a machine without
  // the tool.
  if (tool.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  QProcess p;
  p.start(tool, {"-layout", pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(20000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  // The page header of the line printer, then the tab.
  EXPECT_TRUE(text.trimmed().startsWith("File:(Untitled)")) << text.left(200).toStdString();
  // Only line breaks may stand between the version line of the header and the SOLUTION heading.
  EXPECT_TRUE(text.contains(QRegularExpression("ZOR Ver\\. [^\\n]*\\n+SOLUTION"))) << text.left(300).toStdString();
  EXPECT_TRUE(text.contains("v159 = 59.000 [kJ/kg-K]")) << text.toStdString();
  QProcess info;
  info.start(QStandardPaths::findExecutable("pdfinfo"), {pdf});
  ASSERT_TRUE(info.waitForFinished(20000));
  EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains("Pages:"));
}

// A solution with typeset names and units, a procedure, key variables with
// comments and uncertainty results, for the screenshots of the four kinds of tab.
TEST_F(SolutionFormTest, ScreenshotsOfTheMainKeyVariablesRoutineAndUncertaintyTabs) {
  BlockRec& m = main();
  const int t1 = AddVar(m, "T_1", 298.15, "K");
  const int p1 = AddVar(m, "P_1", 101.325, "kPa");
  AddVar(m, "Theta_dot", 0.25, "rad/s");
  AddVar(m, "x|2", 4, "m^2");
  const int rho = AddVar(m, "rho", 1.1839, "kg/m3");
  AddVar(m, "A[3]", 0.5, "m2");
  AddVar(m, "R", 12.5, "ohm-m");
  AddVar(m, "k", 0.0257, "W/m-K");
  AddVar(m, "nu", 1.5e-5, "m^2/s", DecForm{0, 3});
  const int q = AddVar(m, "Q_dot", 1250, "W");
  m.Var(q).Show = 3;                   // bold
  m.Var(rho).Show = 182;               // underlined on light yellow
  m.Var(AddVar(m, "h_fg", 2257, "kJ/kg")).Show = 4;  // boxed
  m.Var(t1).KeyVarNo = 1;
  m.Var(p1).KeyVarNo = 2;
  m.Var(q).KeyVarNo = 3;
  // One entry more than there are variables, so an index from AddVar can be used as it stands. It
  // has to follow the last AddVar for this block, or the count would be too small.
  VariableComments.assign(static_cast<size_t>(m.NVars() + 1), "");
  VariableComments[static_cast<size_t>(t1)] = "Inlet temperature|measured at the pipe entrance";
  VariableComments[static_cast<size_t>(p1)] = "Atmospheric pressure";
  VariableComments[static_cast<size_t>(q)] = "Heat rate to the water";
  AddProcedure("HeatLoss", {{"h_conv", 12.4}, {"A_s", 2.5}, {"Delta_T", 18}});
  WarningsModel().Add("a warning");
  ShowWindow();
  ASSERT_EQ(form->TabBar()->tabText(0), "Main");
  SaveScreenshot(form, "solution_main");
  // The tabs run Main, HeatLoss, Key Variables, so the routine is at 1 and the key variables are
  // at 2.
  form->SelectTab(1);
  Repaint();
  EXPECT_EQ(form->Model().SelectedCaption(), "HeatLoss");
  SaveScreenshot(form, "solution_routine");
  form->SelectTab(2);
  Repaint();
  EXPECT_EQ(form->Model().SelectedCaption(), "Key Variables");
  SaveScreenshot(form, "solution_key_variables");

  FakeAnalyses fake;
  fake.uncertainty = true;
  m.Var(q).Uncertainty = 40;
  m.Var(t1).Uncertainty = 0.5;
  m.Var(p1).Uncertainty = 0.2;
  fake.u.calculated = {q};
  fake.u.measured = {t1, p1};
  fake.u.uncertaintyVariable = {0, 0};
  // One row for the single calculated variable, with one number for each of the two measured ones,
  // in the order of fake.u.measured.
  fake.u.partials = {{75.0, 30.0}};
  InstallSolutionAnalyses(&fake);
  // Installing the analyses sends no change notice here, so the form is told to rebuild its tabs.
  // The uncertainty tab then takes the first place, ahead of Main.
  form->Refresh();
  Repaint();
  EXPECT_EQ(form->TabBar()->tabText(0), "Uncertainty Results");
  SaveScreenshot(form, "solution_uncertainty");
  // fake is a local object, so it has to be taken out before the test returns.
  InstallSolutionAnalyses(nullptr);
}

}  // namespace
}  // namespace zor
