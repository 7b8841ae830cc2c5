// The Solution window comes up at the same size, its text whole, after a
// Min/Max as after a plain Solve, in the windowed program as a user has it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <string>

#include "analyses/minmax/ui/minmax_dialog_view.h"
#include "app/child_windows.h"
#include "app/commands.h"
#include "core/ui/gform.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "equations/solution_state.h"
#include "shell/ui/windowed_program_test_fixture.h"

namespace zor {
namespace {

// Selects a row with a real mouse click. A selected row is left alone, since another click would
// clear it in a list that toggles. Scrolling comes first because the click lands at viewport
// coordinates, so the row must be in view.
void ClickItem(QListWidget* list, const QString& text) {
  const auto found = list->findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  if (found.front()->isSelected()) return;
  list->scrollToItem(found.front());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
}

class WindowSizes : public testing_support::WindowedProgramTest {
 protected:
  // Measures the frame around the form when it has one, otherwise the form itself; null when there
  // is no form.
  QWidget* SolutionFrame() {
    TGForm* f = screen->Frame().Children().Form(kSlotSolution);
    return f != nullptr && f->Frame() != nullptr ? static_cast<QWidget*>(f->Frame()) : f;
  }
};

TEST_F(WindowSizes, TheSolutionWindowHasItsSizeAfterMinMaxAsAfterSolve) {
  const char* bowl = "y = (x - 3)^2 + 1\n$VarInfo x GUESS=0 LOWER=-10 UPPER=10\n";
  // The bowl alone is one equation in two unknowns, which leaves x free for Min/Max; adding x = 1
  // settles it for the plain Solve, with y = 5.
  SetText((std::string(bowl) + "x = 1\n").c_str());
  ASSERT_TRUE(Commands().Run("Solve")) << alerts.last_text;
  QTest::qWait(50);
  ASSERT_NE(SolutionFrame(), nullptr);
  ASSERT_TRUE(SolutionFrame()->isVisible());
  const QSize solved = SolutionFrame()->size();
  EXPECT_GE(solved.width(), 540);
  EXPECT_GE(solved.height(), 360);
  // Hidden so that the later visibility check proves Min/Max brought the window up again.
  ChildWindows().HideChild(kSlotSolution);
  SetText(bowl);
  // Set up before the action is triggered, because a modal dialog holds up the code that opened
  // it.
  WhenModal([&](QWidget* w) {
    auto* dlg = qobject_cast<TMinMaxDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    ClickItem(dlg->ListBox1, "y");
    ClickItem(dlg->ListBox2, "x");
    QTest::mouseClick(dlg->MinimizeB, Qt::LeftButton);
    QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
  });
  screen->Frame().Action("MinMax")->trigger();
  QTest::qWait(50);
  ASSERT_TRUE(SolutionAvailable()) << alerts.last_text;
  ASSERT_TRUE(SolutionFrame()->isVisible());
  EXPECT_EQ(SolutionFrame()->size(), solved);
  EXPECT_TRUE(SaveScreenshot(&screen->Frame(), "solution_after_minmax"));
}

}  // namespace
}  // namespace zor
