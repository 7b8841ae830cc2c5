// The Formatted Equations window over compiled equations: the page's rows,
// the refresh after a compile, keyboard scrolling and a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "app/child_windows.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/ui/screenshot.h"
#include "solver/text_test_fixture.h"
#include "windows/equations/ui/formatted_form.h"

namespace zor {
namespace {

class FormattedWindowTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    FormatInfo().ShowSubscripts = true;
    mainWindow = std::make_unique<ZorMainWindow>();
    mainWindow->resize(760, 560);
    form = new TFormattedForm;
    mainWindow->AddChild(form, -1)->setGeometry(0, 0, 700, 500);
    mainWindow->show();
  }
  void TearDown() override {
    mainWindow.reset();
    EquationTextTest::TearDown();
  }
  int EquationRows() const {
    int n = 0;
    for (const auto& r : form->Rows()) n += r.eqn != nullptr;
    return n;
  }
  std::unique_ptr<ZorMainWindow> mainWindow;
  TFormattedForm* form = nullptr;
};

constexpr const char* kDocument =
    "SUBPROGRAM Twice(a : b)\n  b = 2*a/(1+a)\nEND\n"
    "T_in = 300 [K]\n"
    "y_1 = 12/4 + a/b/c\n"
    "z = sin(x)^2 + (a+b)^2\n"
    "alpha_dot = sqrt(x/(a+b)) + abs(c)\n"
    "q = sum(i^2, i=1, 5) + exp(-x)\n"
    "s = integral(t^2/(1+t), t, 0, 2)\n"
    "a=1; b=2; c=3; x=0.5\n";

TEST_F(FormattedWindowTest, PageShowsEveryEquationInOrderAndScrollsByKeys) {
  ASSERT_EQ(Compile(kDocument), 0);
  form->ShowInMainWindow();
  QApplication::processEvents();
  int compiled = 0;
  for (const auto& b : Blocks().blocks) compiled += b ? b->NEqns() : 0;
  ASSERT_GE(MainBlock().NEqns(), 10);
  // Every Main equation and the subprogram's one, under its header.
  EXPECT_EQ(EquationRows(), compiled);
  EXPECT_GT(compiled, MainBlock().NEqns());
  bool header = false;
  int lastBottom = 0;
  for (const auto& r : form->Rows()) {
    if (!r.eqn) header = header || r.header.contains("Twice");
    EXPECT_GT(r.box.top(), lastBottom) << "rows overlap";
    EXPECT_GT(r.box.width(), 0);
    lastBottom = r.box.bottom();
  }
  EXPECT_TRUE(header);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_GE(form->Page()->height(), lastBottom);

  // The screenshot: the page as drawn has ink in its lower rows too.
  ASSERT_TRUE(ShowAndSaveScreenshot(mainWindow.get(), "formatted_equations"));
  const QImage shot = form->Page()->grab().toImage();
  const QRect row = form->Rows()[3].box;
  bool ink = false;
  for (int y = row.top(); y <= row.bottom() && !ink; ++y)
    for (int x = row.left(); x <= row.right() && !ink; ++x)
      ink = shot.pixelColor(x, y).lightness() < 128;
  EXPECT_TRUE(ink);

  // Scrolling by keys: Page Down moves a page, End to the bottom, Home back.
  form->resize(400, 150);
  QApplication::processEvents();
  QScrollBar* v = form->Scroller()->verticalScrollBar();
  ASSERT_GT(v->maximum(), 0);
  form->Page()->setFocus();
  QTest::keyClick(form->Page(), Qt::Key_PageDown);
  EXPECT_EQ(v->value(), std::min(v->pageStep(), v->maximum()));
  QTest::keyClick(form->Page(), Qt::Key_Down);
  EXPECT_GT(v->value(), 0);
  QTest::keyClick(form->Page(), Qt::Key_End);
  EXPECT_EQ(v->value(), v->maximum());
  QTest::keyClick(form->Page(), Qt::Key_Home);
  EXPECT_EQ(v->value(), 0);
  EXPECT_FALSE(form->ScrollKey(Qt::Key_A));
}

TEST_F(FormattedWindowTest, CompileRefreshesShownPageAndHiddenPageOnShow) {
  ASSERT_EQ(Compile("x = 1\ny = 2*x\n"), 0);
  form->ShowInMainWindow();
  QApplication::processEvents();
  EXPECT_EQ(EquationRows(), 2);
  // Shown: the next compile lays the page out again at once.
  ASSERT_EQ(Compile("x = 1\ny = 2*x\nz = x/y\n"), 0);
  EXPECT_EQ(EquationRows(), 3);
  // Hidden: the page follows when the window shows again.
  form->HideFromMainWindow();
  ASSERT_EQ(Compile("x = 1\n"), 0);
  form->ShowInMainWindow();
  QApplication::processEvents();
  EXPECT_EQ(EquationRows(), 1);
  // Nothing compiled: an empty page, no error.
  ASSERT_EQ(Compile(""), 0);
  EXPECT_EQ(EquationRows(), 0);
  EXPECT_EQ(ErrorState, 0);
}

}  // namespace
}  // namespace zor
