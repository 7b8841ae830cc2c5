// The Debug window driven offscreen after real solutions: each of the four
// pages (screenshots), clicks on listed variables and equations, the link,
// the pop-up menus, the click delay after activation, and the placement kept
// between openings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/child_windows.h"
#include "core/host.h"
#include "core/model_events.h"
#include "equations/directives.h"
#include "equations/routines.h"
#include "solver/solver_state.h"
#include "solver/text_test_fixture.h"
#include "windows/solution/ui/debug_form.h"
#include "windows/solution/varinfo.h"
#include "core/ui/screenshot.h"

namespace zor {
namespace {

// Takes the place of the Variable Information dialog: it keeps what each caller passed and shows
// nothing, so a click on a variable can be checked without a modal window holding up the test.
class RecordingVarInfo : public VarInfoDialogService {
 public:
  bool Open(const VarInfoCaller& c) override {
    callers.push_back(c);
    // Read during the call, because the dialog gets no block from its caller: this shows which
    // block the Debug window had made current by then.
    block = &CurrentBlock();
    return true;
  }
  std::vector<VarInfoCaller> callers;
  BlockRec* block = nullptr;
};

// Fixture that gives the Debug window headless neighbours. Solve and the editor come from the base
// class; jumps land in that editor, and shown windows are noted in the child window list.
class DebugFormTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallDebugWindow(nullptr);
    InstallWindowHost(&windowTable);
    InstallChildWindows(&children);
    // Only the windows that several tests rely on are made here; the Formatted Equations window is
    // added by the one test that needs it.
    children.Create(kSlotEquations, "Equations");
    children.Create(kSlotCompFlow, "Computational Flow");
    InstallVarInfoDialog(&varInfo);
    // The traceback and the list of equations left out of unit checking are shared by the whole
    // program, so entries from one test would otherwise appear on the pages of the next.
    ClearTraceback();
    NoUnitCheckList().clear();
    FormatInfo().ShowLocal = true;
  }
  void TearDown() override {
    // The form goes first, while the hosts it was opened through are still installed. Deleting
    // null is harmless, so a test that never opened the window, or already deleted it, ends here
    // too.
    delete DebugForm();
    InstallDebugWindowHost(nullptr);
    InstallWindowHost(nullptr);
    InstallChildWindows(nullptr);
    InstallVarInfoDialog(nullptr);
    ClearTraceback();
    EquationTextTest::TearDown();
  }
  // Returns the open window once it will accept clicks: exposed, then active, then past the delay.
  // Clicks made before that would be ignored, apart from those on the link.
  TDebugForm* Shown() {
    TDebugForm* f = DebugForm();
    EXPECT_NE(f, nullptr);
    // EXPECT_NE lets the function go on, so null has to be returned by hand; callers then stop on
    // their own ASSERT_NE.
    if (f == nullptr) return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
    f->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
    QTest::qWait(120);  // clicks count from 100 ms after activation
    return f;
  }
  // Clicks the page line holding text t (left button), at the text.
  void ClickText(TDebugForm* f, const std::string& t, Qt::MouseButton b = Qt::LeftButton) {
    // The text must match in full, and the first match wins. The function returns right after the
    // click because handling events can rebuild the page, and with it the list this loop walks.
    for (const DebugText& x : f->Page().texts)
      if (x.text == t) {
        const int cw = f->Canvas()->ColumnWidth(), lh = f->Canvas()->LineHeight();
        const QPoint at(std::max(x.column, 1) * cw + 2, x.line * lh + lh / 2);
        f->Scroller()->ensureVisible(at.x(), at.y());
        QTest::mouseClick(f->Canvas(), b, {}, at);
        QApplication::processEvents();
        return;
      }
    ADD_FAILURE() << "no text " << t;
  }
  // Triggers the item by its exact label and then closes the menu, so a test that needs the menu
  // again has to right-click again. A failed assertion here leaves only this helper; the test
  // itself continues.
  void Choose(QMenu* m, const QString& text) {
    ASSERT_NE(m, nullptr);
    for (QAction* a : m->actions())
      if (a->text() == text) {
        a->trigger();
        m->close();
        QApplication::processEvents();
        return;
      }
    FAIL() << text.toStdString();
  }
  // Treats the selection as running from its start up to, but not including, its end: 28 to 29
  // gives the one character at offset 28.
  std::string Selected() const {
    const std::string t = editor.Text();
    return t.substr(editor.SelStart(), editor.SelEnd() - editor.SelStart());
  }
  WindowTableHost windowTable;
  HeadlessChildWindows children;
  RecordingVarInfo varInfo;
};

TEST_F(DebugFormTest, MissingEquationsPageJumpsToAVariable) {
  // Five variables in four equations cannot be solved, and the failed solve opens the window
  // without a call from the test.
  EXPECT_NE(Solve("e = 1\nd = e + 1\nc = 2*d\na + b = c\n"), 0);
  TDebugForm* f = Shown();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Mode(), kDebugModeMissing);
  EXPECT_EQ(f->windowTitle(), "Debug");
  EXPECT_EQ(f->size(), QSize(670, 450));
  SaveScreenshot(f, "debug_missing");
  ClickText(f, "b");
  EXPECT_EQ(Selected(), "b");
  // The lines before take 6, 10 and 8 characters, so the b of "a + b = c" is at offset 24 + 4 =
  // 28.
  EXPECT_EQ(editor.SelStart(), static_cast<int>(editor.Text().find("b = c")));
}

TEST_F(DebugFormTest, RedundantEquationClickAndTheLink) {
  // The third equation repeats the second in capitals. Names ignore case, which leaves three
  // equations for two variables.
  EXPECT_NE(Solve("a + b = 3\na - b = 1\nA - B = 1\n"), 0) << alerts.last_text;
  TDebugForm* f = Shown();
  ASSERT_NE(f, nullptr);
  SaveScreenshot(f, "debug_redundant");
  ClickText(f, "A-B=1");
  // The page shows the equation without blanks, the editor as typed. This selection takes in the
  // line break, unlike the one made by the menu's jump in the constrained page's test.
  EXPECT_EQ(Selected(), "A - B = 1\n");
  // Checked before the link is pressed, so that the later check proves the link brought the window
  // up.
  EXPECT_FALSE(children.IsShown(kSlotCompFlow));
  const QRect link = f->Canvas()->LinkRect();
  ASSERT_FALSE(link.isEmpty());
  QTest::mouseClick(f->Canvas(), Qt::LeftButton, {}, link.center());
  EXPECT_TRUE(children.IsShown(kSlotCompFlow));
}

TEST_F(DebugFormTest, ClicksRightAfterActivationDoNothing) {
  EXPECT_NE(Solve("a + b = 3\na - b = 1\nA - B = 1\n"), 0) << alerts.last_text;
  // Shown() is not used here, since it waits until the delay has passed.
  TDebugForm* f = DebugForm();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  // Sent by hand to start the delay afresh just before the click, however long the waits above
  // took.
  QEvent activated(QEvent::WindowActivate);
  QApplication::sendEvent(f, &activated);
  editor.Select(0, 0);
  ClickText(f, "A-B=1");
  EXPECT_EQ(editor.SelEnd(), 0);
  // The link is followed on that first click.
  EXPECT_FALSE(children.IsShown(kSlotCompFlow));
  QTest::mouseClick(f->Canvas(), Qt::LeftButton, {}, f->Canvas()->LinkRect().center());
  EXPECT_TRUE(children.IsShown(kSlotCompFlow));
  // Closing keeps the place and size for the next opening.
  f->setGeometry(40, 70, 500, 300);
  f->close();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(TDebugForm::Placement().size(), QSize(500, 300));
  // With the old form gone, the next opening has to build a new one, which can get its size only
  // from Placement().
  delete f;
  DebugWindows().ShowDebugWindow(kDebugModeMissing, nullptr);
  ASSERT_NE(DebugForm(), nullptr);
  EXPECT_EQ(DebugForm()->size(), QSize(500, 300));
  // The placement outlives the form and the test, so the usual one is put back; the first test
  // expects 670 by 450.
  TDebugForm::Placement() = QRect(30, 60, 670, 450);
}

TEST_F(DebugFormTest, ConstrainedPageOpensVariableInfoAndTheEquationMenu) {
  ASSERT_EQ(Solve("x + y = 3\nx - y = 1\n"), 0) << alerts.last_text;
  BlockRec& m = MainBlock();
  const int kx = VariableIndexByName(m, "x");
  // The solution is x = 2, y = 1. Setting the upper limit to 2 puts x exactly on it.
  m.Var(kx).Upper = m.Var(kx).Value;
  // Equations counts from 0, so this is x - y = 1, the equation right-clicked below. The solve
  // left it satisfied, so the residual is set by hand.
  m.Equations[1]->RelRes = 0.25;
  DebugWindows().ShowDebugWindow(kDebugModeConstrained, &m);
  TDebugForm* f = Shown();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "Constrained Variable Information");
  SaveScreenshot(f, "debug_constrained");
  ClickText(f, "x");
  ASSERT_EQ(varInfo.callers.size(), 1u);
  EXPECT_EQ(varInfo.callers[0].focusVar, kx);
  EXPECT_FALSE(varInfo.callers[0].focusLower);  // it sits on its upper bound
  EXPECT_EQ(varInfo.block, &m);
  ClickText(f, "x-y=1", Qt::RightButton);
  ASSERT_NE(f->OpenMenu(), nullptr);
  EXPECT_EQ(f->OpenMenu()->objectName(), "ConstrainedPopup");
  Choose(f->OpenMenu(), "Jump to Equations Window");
  EXPECT_EQ(Selected(), "x - y = 1");
}

TEST_F(DebugFormTest, CheckUnitsPageAndDisableUnitChecking) {
  ASSERT_EQ(Solve("L1 = 2\nL2 = L1\nt = 3\n"), 0);
  BlockRec& m = MainBlock();
  // L2 = L1 now sets seconds against metres, which is the single problem expected; t = 3 adds
  // none.
  m.Var(VariableIndexByName(m, "L1")).Units = "m";
  m.Var(VariableIndexByName(m, "L2")).Units = "s";
  DebugWindows().ShowDebugWindow(kDebugModeCheckUnits, nullptr);
  TDebugForm* f = Shown();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "Check Units");
  EXPECT_EQ(f->Page().unitProblems, 1);
  SaveScreenshot(f, "debug_check_units");
  // Show Formatted Eqn brings the Formatted Equations window up.
  children.Create(kSlotFormatted, "Formatted Equations");
  ClickText(f, "L2=L1", Qt::RightButton);
  Choose(f->OpenMenu(), "Show Formatted Eqn");
  EXPECT_TRUE(children.IsShown(kSlotFormatted));
  ClickText(f, "L2=L1", Qt::RightButton);
  ASSERT_NE(f->OpenMenu(), nullptr);
  EXPECT_EQ(f->OpenMenu()->objectName(), "UnitCheckPopUp");
  // Help opens the popup's help topic: the item is live.
  bool helpEnabled = false;
  for (QAction* a : f->OpenMenu()->actions())
    if (a->text() == "Help") helpEnabled = a->isEnabled();
  EXPECT_TRUE(helpEnabled);
  Choose(f->OpenMenu(), "Disable Unit Checking");
  EXPECT_EQ(f->Page().unitProblems, 0);
  // The list holds the equation as the page writes it, without blanks.
  EXPECT_EQ(NoUnitCheckList().back(), "L2=L1");
}

// The Check Units page follows a change of the solution's model (a solve,
// a compile, a new unit system): at once while shown, and when shown again
// while hidden.
TEST_F(DebugFormTest, CheckUnitsPageFollowsTheSolution) {
  ASSERT_EQ(Solve("L1 = 2\nL2 = L1\n"), 0);
  BlockRec& m = MainBlock();
  m.Var(VariableIndexByName(m, "L1")).Units = "m";
  m.Var(VariableIndexByName(m, "L2")).Units = "s";
  DebugWindows().ShowDebugWindow(kDebugModeCheckUnits, nullptr);
  TDebugForm* f = Shown();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Page().unitProblems, 1);
  m.Var(VariableIndexByName(m, "L2")).Units = "m";
  // The event only queues the rebuild, so pending events must run before the page is read.
  SolutionEvents().Changed();
  QApplication::processEvents();
  EXPECT_EQ(f->Page().unitProblems, 0);
  f->hide();
  // The mismatch returns while the window is hidden; the count of 1 after show() can then come
  // only from a rebuild made on showing.
  m.Var(VariableIndexByName(m, "L2")).Units = "s";
  SolutionEvents().Changed();
  QApplication::processEvents();
  EXPECT_EQ(f->Page().unitProblems, 0);  // not rebuilt while hidden
  f->show();
  QApplication::processEvents();
  EXPECT_EQ(f->Page().unitProblems, 1);
}

TEST_F(DebugFormTest, KeysScrollALongPage) {
  std::string text;
  // Each of the 80 variables stands in one equation only, so all of them reach the page's list of
  // names used once and make it taller than the window.
  for (int i = 1; i <= 80; ++i) text += "y" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  ASSERT_EQ(Solve(text), 0);
  DebugWindows().ShowDebugWindow(kDebugModeMissing, nullptr);
  TDebugForm* f = Shown();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Page().once.size(), 80u);
  QScrollBar* v = f->Scroller()->verticalScrollBar();
  ASSERT_GT(v->maximum(), 0);
  QTest::keyClick(f, Qt::Key_End);
  EXPECT_EQ(v->value(), v->maximum());
  QTest::keyClick(f, Qt::Key_Home);
  EXPECT_EQ(v->value(), 0);
  QTest::keyClick(f, Qt::Key_PageDown);
  // More than one line height, which tells a page step from a line step.
  EXPECT_GT(v->value(), f->Canvas()->LineHeight());
  QTest::keyClick(f, Qt::Key_Up);
  const int afterUp = v->value();
  QTest::keyClick(f, Qt::Key_Down);
  EXPECT_GT(v->value(), afterUp);
  SaveScreenshot(f, "debug_once_list_scrolled");
}

TEST_F(DebugFormTest, TracebackPageJumpsToTheStatement) {
  ASSERT_EQ(Solve("FUNCTION f(a)\n  f = a*2\nEND\nr = f(2)\n"), 0);
  const int fn = FindRoutineNumber("f");
  ASSERT_GT(fn, 0);
  // The entries are made by hand, as no run failed: the first names a function's statement and has
  // no block, the second an equation of the main block with routine number 0.
  TracebackList.push_back({nullptr, fn, 1, Routine(fn)->Eqns[0].get(), false, false});
  TracebackList.push_back({&MainBlock(), 0, 1, MainBlock().Equations[0].get(), false, false});
  DebugWindows().ShowDebugWindow(kDebugModeTraceback, nullptr);
  TDebugForm* f = Shown();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "Traceback Information");
  SaveScreenshot(f, "debug_traceback");
  ClickText(f, "f");
  // The whole line is selected, with its indent and its line break.
  EXPECT_EQ(Selected(), "  f = a*2\n");
}

}  // namespace
}  // namespace zor
