// A child window closed with its close box (x) is only hidden: the command
// that shows it shows it again and its Windows menu item stays offered. A
// click on a frame's close box closes the MDI frame (QMdiSubWindow::close);
// each window is closed that way in turn in the windowed program, then
// brought back by its own command, and the Solution window by a new solve.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextCursor>
#include <memory>
#include <string>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/host.h"
#include "core/model.h"
#include "core/ui/gform.h"
#include "core/window_slots.h"
#include "diagram/diagram_model.h"
#include "equations/solution_state.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/program_screen.h"
#include "shell/ui/windowed_program_test_fixture.h"
#include "tables/table_model.h"
#include "windows/equations/ui/equations_window.h"

namespace zor {
namespace {

// Arrays for the Arrays table, an integral for the Integral table.
const char* kDocument =
    "x = 2\n"
    "y = x^2\n"
    "DUPLICATE i=1,3\n"
    "  A[i] = i*x\n"
    "END\n"
    "$Arrays On\n"
    "$IntegralTable t:0.5, z\n"
    "z = Integral(2, t, 0, 1)\n";

class ClosedWindowsReopen : public testing_support::WindowedProgramTest {
 protected:
  void SetUp() override {
    WindowedProgramTest::SetUp();
    if (HasFatalFailure()) return;
    SetText(kDocument);
  }
  void SetText(const char* text) {
    WindowedProgramTest::SetText(text);
    Settle();
  }
  static void Settle() {
    QTest::qWait(50);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  // The main window's action as the user reaches it (menu item or key): a
  // disabled action does nothing.
  void Trigger(const char* id) {
    screen->Frame().UpdateNow();
    QAction* a = screen->Frame().Action(id);
    ASSERT_NE(a, nullptr) << id;
    EXPECT_TRUE(a->isEnabled()) << id << " is not offered";
    a->trigger();
    Settle();
  }
  bool Offered(const char* id) {
    screen->Frame().UpdateNow();
    QAction* a = screen->Frame().Action(id);
    return a != nullptr && a->isEnabled();
  }
  // What a click on the window's close box does.
  void CloseBox(int slot) {
    TGForm* f = screen->Frame().Children().Form(slot);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->Frame(), nullptr);
    f->Frame()->close();
    Settle();
  }
  bool Visible(int slot) {
    TGForm* f = screen->Frame().Children().Form(slot);
    return f != nullptr && ChildWindows().IsShown(slot) && f->Frame() != nullptr && f->Frame()->isVisible();
  }
};

TEST_F(ClosedWindowsReopen, EveryWindowClosedByItsCloseBoxComesBackByItsCommand) {
  Trigger("Solve");
  ASSERT_TRUE(SolutionAvailable()) << alerts.last_text;
  ASSERT_NE(NewLookupTable("Pump", 3, 2), nullptr);
  ASSERT_NE(NewParametricTable(3, {VariableIndexByName(MainBlock(), "x")}, "Table 1"), nullptr);
  Settle();
  // (A Plot window without curves hides itself whatever is asked of it.)
  const struct {
    int slot;
    const char* command;
  } kinds[] = {{kSlotSolution, "ShowSolution"},     {kSlotArrays, "ShowArrays"},
               {kSlotIntegral, "ShowIntegralTable"}, {kSlotParametric, "ShowParametric"},
               {kSlotLookup, "ShowLookup"},         {kSlotFormatted, "ShowFormatted"},
               {kSlotDiagram, "ShowDiagram"},       {kSlotReport, "ShowReport"},
               {kSlotEquations, "ShowEquations"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.command);
    ASSERT_TRUE(ChildWindows().Exists(k.slot));
    Trigger(k.command);
    ASSERT_TRUE(Visible(k.slot));
    QPointer<TGForm> form(screen->Frame().Children().Form(k.slot));
    CloseBox(k.slot);
    // Hidden, not gone: the same window, still in its slot.
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(Visible(k.slot));
    EXPECT_EQ(screen->Frame().Children().Form(k.slot), form.data());
    EXPECT_TRUE(Offered(k.command));
    Trigger(k.command);
    EXPECT_TRUE(Visible(k.slot));
    // A second close and show go the same way.
    CloseBox(k.slot);
    Trigger(k.command);
    EXPECT_TRUE(Visible(k.slot));
  }
}

TEST_F(ClosedWindowsReopen, ASolveAfterTheSolutionWindowWasClosedShowsItAgain) {
  Trigger("Solve");
  ASSERT_TRUE(Visible(kSlotSolution)) << alerts.last_text;
  CloseBox(kSlotSolution);
  EXPECT_FALSE(Visible(kSlotSolution));
  // F2 again, on the same text and on an edited one.
  Trigger("Solve");
  EXPECT_TRUE(Visible(kSlotSolution)) << alerts.last_text;
  EXPECT_TRUE(Offered("ShowSolution"));
  CloseBox(kSlotSolution);
  SetText("x = 3\ny = x^2\n");
  Trigger("Solve");
  EXPECT_TRUE(Visible(kSlotSolution)) << alerts.last_text;
  EXPECT_TRUE(Offered("ShowSolution"));
  // Closed with the Windows menu's close (Ctrl+F4) it comes back the same way.
  ChildWindows().BringToFront(kSlotSolution);
  ChildWindows().CloseChild(kSlotSolution);
  Settle();
  EXPECT_FALSE(Visible(kSlotSolution));
  Trigger("Solve");
  EXPECT_TRUE(Visible(kSlotSolution));
}

}  // namespace
}  // namespace zor
