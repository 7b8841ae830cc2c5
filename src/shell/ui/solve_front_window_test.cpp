// After a Solve (F2) the Solution window is in front and active, whatever
// window was active when the key was pressed: each kind of child window the
// solve closes, reopens or leaves alone is tried in turn in the windowed
// program as a user has it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <memory>
#include <string>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/host.h"
#include "core/model.h"
#include "core/ui/gform.h"
#include "core/ui/screenshot.h"
#include "core/window_slots.h"
#include "diagram/diagram_model.h"
#include "equations/solution_state.h"
#include "plots/model/plot_list.h"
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
    "x = 35\n"
    "y = 2*x\n"
    "DUPLICATE i=1,3\n"
    "  A[i] = i*x\n"
    "END\n"
    "$Arrays On\n"
    "$IntegralTable t:0.5, z\n"
    "z = Integral(2, t, 0, 1)\n";

class SolveFrontWindow : public testing_support::WindowedProgramTest {
 protected:
  void SetUp() override {
    WindowedProgramTest::SetUp();
    if (HasFatalFailure()) return;
    SetText(kDocument);
  }
  static void Show(int slot) {
    ChildWindows().ShowChild(slot);
    ChildWindows().BringToFront(slot);
    QApplication::processEvents();
  }
  // F2 as the main window's Solve action runs it, with the window in front
  // still active.
  void PressF2() {
    QAction* solve = screen->Frame().Action("Solve");
    ASSERT_NE(solve, nullptr);
    ASSERT_TRUE(solve->shortcuts().contains(QKeySequence(Qt::Key_F2)));
    solve->trigger();
    // What the windows do once the command has returned (deferred refreshes).
    QTest::qWait(50);
    QApplication::processEvents();
  }
  // The child window drawn on top of the others.
  int TopSlot() {
    const QList<QMdiSubWindow*> order = screen->Frame().Area()->subWindowList(QMdiArea::StackingOrder);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      if ((*it)->isVisible()) return screen->Frame().Children().SlotOf((*it)->widget());
    return 0;
  }
};

TEST_F(SolveFrontWindow, TheSolutionWindowIsInFrontAfterF2WhateverWindowWasActive) {
  ASSERT_TRUE(Commands().Run("Solve"));
  QApplication::processEvents();
  ASSERT_TRUE(SolutionAvailable());
  // A window of every kind exists.
  ASSERT_NE(NewLookupTable("Pump", 3, 2), nullptr);
  ASSERT_NE(NewParametricTable(3, {VariableIndexByName(MainBlock(), "x")}, "Table 1"), nullptr);
  Plots().CreateTab();
  QApplication::processEvents();
  const struct {
    int slot;
    const char* name;
  } kinds[] = {{kSlotLookup, "Lookup"},       {kSlotParametric, "Parametric"}, {kSlotPlot, "Plot"},
               {kSlotDiagram, "Diagram"},     {kSlotFormatted, "Formatted"},   {kSlotArrays, "Arrays"},
               {kSlotIntegral, "Integral"},   {kSlotEquations, "Equations"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(ChildWindows().Exists(k.slot));
    Show(k.slot);
    ASSERT_EQ(ChildWindows().ActiveChild(), k.slot);
    PressF2();
    ASSERT_TRUE(SolutionAvailable()) << alerts.last_text;
    EXPECT_EQ(ChildWindows().ActiveChild(), kSlotSolution);
    EXPECT_EQ(TopSlot(), kSlotSolution);
    // The window that was active is still there for the user, behind (a
    // plot without curves hides itself, whatever the solve does).
    if (k.slot == kSlotLookup || k.slot == kSlotParametric || k.slot == kSlotDiagram)
      EXPECT_TRUE(ChildWindows().IsShown(k.slot));
  }
  EXPECT_TRUE(SaveScreenshot(&screen->Frame(), "solve_front_window"));
}

}  // namespace
}  // namespace zor
