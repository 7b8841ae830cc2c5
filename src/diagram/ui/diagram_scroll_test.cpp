// A Diagram larger than its window: the scroll bars reach every item in edit
// and run mode, the controls keep their places on the drawing while it
// scrolls, Tab scrolls the next input or button into view; and the colours of
// check boxes and radio groups as documents store them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/child_windows.h"
#include "core/host.h"
#include "core/ui/gform.h"
#include "core/ui/screenshot.h"
#include "diagram/buttons.h"
#include "diagram/diagram_model.h"
#include "diagram/modes.h"
#include "diagram/run_items.h"
#include "diagram/ui/diagram_buttons.h"
#include "diagram/ui/diagram_colors.h"
#include "diagram/ui/diagram_window_test_fixture.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_run.h"
#include "equations/vartable.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"

namespace zor {
namespace {

class DiagramScrollTest : public testing_support::DiagramWindowTest {
 protected:
  void Show() {
    frame->show();
    ChildWindows().ShowChild(kSlotDiagram);
    QApplication::processEvents();
    AttachRunView(main)->Sync();
    Settle();
  }
  // Paints (the extent and the bars follow) and lets the controls follow.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      main->repaint();
      QApplication::processEvents();
    }
  }
  QScrollBar* Bar(Qt::Orientation o) const {
    for (QScrollBar* b : main->findChildren<QScrollBar*>())
      if (b->orientation() == o) return b;
    return nullptr;
  }
  // The client area left beside the shown bars.
  QRect Client() const {
    QScrollBar* h = Bar(Qt::Horizontal);
    QScrollBar* v = Bar(Qt::Vertical);
    return QRect(0, 0, main->width() - (v->isVisible() ? v->width() : 0),
                 main->height() - (h->isVisible() ? h->height() : 0));
  }
};

// Far below and right of a 600 x 350 window: an input, a check box, a radio
// group and a Calculate button.
void FarItems(DiagramModel& m, int x) {
  DiagramTextRec t;
  t.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
  t.VarNo = static_cast<int16_t>(x);
  t.theRect = {20, 20, 9999, 9999};
  t.theText = "1";
  m.TextList.push_back(t);
  t.theRect = {40, 520, 9999, 9999};
  t.theText = "2";
  m.TextList.push_back(t);
  DiagramCheckBoxRec c;
  c.Caption = "Insulated";
  c.HoldLeft = 700;
  c.HoldTop = 40;
  m.CheckButtonList.push_back(c);
  DiagramRadioGroupRec g;
  g.Caption = "Fluid";
  g.HoldLeft = 300;
  g.HoldTop = 420;
  g.Width = 160;
  g.Height = 70;
  g.Items = {"Water", "Air"};
  g.DowhenChecked.assign(2, {});
  g.ItemIndex = 0;
  g.Color = kDiagramWhite;
  m.RadioGroupList.push_back(g);
  DiagramButtonRec b = NewDiagramButton(TButtonType::CalcBButton, 0);
  b.Caption = "Calculate";
  b.HoldLeft = 500;
  b.HoldTop = 640;
  b.Width = 90;
  b.Height = 25;
  m.ButtonList.push_back(b);
}

TEST_F(DiagramScrollTest, EveryItemCanBeScrolledToInBothModes) {
  DiagramModel& m = TheDiagram();
  const int x = FindOrAddVariable("X");
  FarItems(m, x);
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edit mode" : "run mode");
    ShowDiagramToolBars(edit);
    Show();
    main->SetScrollOffset({0, 0});
    Settle();
    QScrollBar* h = Bar(Qt::Horizontal);
    QScrollBar* v = Bar(Qt::Vertical);
    ASSERT_TRUE(h != nullptr && v != nullptr);
    EXPECT_TRUE(v->isVisible());
    EXPECT_TRUE(h->isVisible());
    // Scrolled to the end, the button, the group and the check box sit whole
    // in the window, at their places on the drawing less the scroll.
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    Settle();
    const QPoint s = main->ScrollOffset();
    EXPECT_GT(s.y(), 0);
    EXPECT_GT(s.x(), 0);
    DiagramPushButton* b = DiagramButtonWidget(main, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pos(), QPoint(500, 640) - s);
    EXPECT_TRUE(Client().contains(b->geometry())) << b->geometry().y() << " " << Client().height();
    DiagramRunView* view = AttachRunView(main);
    EXPECT_EQ(view->RadioGroup(0)->pos(), QPoint(300, 420) - s);
    EXPECT_TRUE(Client().contains(view->RadioGroup(0)->geometry()));
    // The check box at the top right: whole in width.
    EXPECT_EQ(view->CheckBox(0)->pos(), QPoint(700, 40) - s);
    EXPECT_LE(view->CheckBox(0)->geometry().right(), Client().right());
    EXPECT_GE(view->CheckBox(0)->x(), 0);
    if (!edit) {
      EXPECT_TRUE(SaveScreenshot(main, "diagram_scrolled_to_the_end"));
    }
  }
}

TEST_F(DiagramScrollTest, TabAndClicksReachItemsOutOfSight) {
  DiagramModel& m = TheDiagram();
  const int x = FindOrAddVariable("X");
  FarItems(m, x);
  ShowDiagramToolBars(false);
  Show();
  DiagramRunView* v = AttachRunView(main);
  // Tab from the first input opens the box over the second, out of sight.
  v->OpenEdit(0);
  ASSERT_TRUE(v->Edit()->isVisible());
  QTest::keyClick(v->Edit(), Qt::Key_Tab);
  Settle();
  EXPECT_EQ(DiagramEdit().Item, 1);
  ASSERT_TRUE(v->Edit()->isVisible());
  EXPECT_GT(main->ScrollOffset().y(), 0);
  EXPECT_TRUE(Client().contains(v->Edit()->geometry())) << v->Edit()->geometry().y();
  // The box stays over its item (Diagram 40, 520) as the window scrolls.
  const QPoint s = main->ScrollOffset();
  EXPECT_LT(std::abs(v->Edit()->x() + s.x() - 40 - m.TextList[1].VarNameWidth), 6);
  EXPECT_LT(std::abs(v->Edit()->y() + s.y() - 520), 6);
  // Then the Calculate button takes the focus and comes into view.
  QTest::keyClick(v->Edit(), Qt::Key_Tab);
  Settle();
  DiagramPushButton* b = DiagramButtonWidget(main, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), b);
  EXPECT_TRUE(Client().contains(b->geometry())) << b->geometry().y();
  // From the button Tab goes round to the first input, at the top again.
  v->TabKey();
  Settle();
  EXPECT_EQ(DiagramEdit().Item, 0);
  EXPECT_TRUE(Client().contains(v->Edit()->geometry())) << v->Edit()->geometry().y();
  EXPECT_LT(main->ScrollOffset().y(), 20);
  v->CommitEdit();
  // A click on the second input in the scrolled window opens the box there.
  main->SetScrollOffset({0, 400});
  Settle();
  QTest::mouseClick(main, Qt::LeftButton, {}, QPoint(45, 525) - main->ScrollOffset());
  EXPECT_EQ(DiagramEdit().Item, 1);
  EXPECT_TRUE(v->Edit()->isVisible());
}

TEST_F(DiagramScrollTest, StoredColoursOfControls) {
  const QPalette pal = QApplication::palette();
  const struct {
    uint32_t stored;
    QColor shown;
  } cases[] = {
      {0, QColor(0, 0, 0)},                                    // black
      {0xFFFFFF, QColor(255, 255, 255)},                       // white
      {0x0000FF, QColor(255, 0, 0)},                           // 0x00BBGGRR: red
      {0x804020, QColor(0x20, 0x40, 0x80)},
      {0x8000000F, pal.color(QPalette::Button)},               // button face
      {0xFF00000F, pal.color(QPalette::Button)},               // the same, newer form
      {0x80000005, pal.color(QPalette::Base)},                 // window background
      {0x80000008, pal.color(QPalette::WindowText)},           // window text
      {0x80000012, pal.color(QPalette::ButtonText)},           // button text
  };
  for (const auto& c : cases) EXPECT_EQ(DiagramQColor(c.stored, pal), c.shown) << std::hex << c.stored;

  // A radio group and a check box in system colours show the palette's.
  DiagramModel& m = TheDiagram();
  DiagramRadioGroupRec g;
  g.Caption = "System";
  g.HoldLeft = g.HoldTop = 20;
  g.Width = 150;
  g.Height = 70;
  g.Items = {"A", "B"};
  g.DowhenChecked.assign(2, {});
  g.Color = 0x8000000F;
  g.FontColor = 0x80000012;
  m.RadioGroupList.push_back(g);
  g.Caption = "Chosen";
  g.HoldLeft = 200;
  g.Color = 0x00FFFF;  // yellow
  g.FontColor = 0xFF0000;  // blue
  m.RadioGroupList.push_back(g);
  DiagramCheckBoxRec c;
  c.Caption = "Box";
  c.HoldLeft = 20;
  c.HoldTop = 120;
  c.FontColor = 0x80000008;
  m.CheckButtonList.push_back(c);
  ShowDiagramToolBars(false);
  Show();
  DiagramRunView* v = AttachRunView(main);
  EXPECT_EQ(v->RadioGroup(0)->palette().color(QPalette::Window), pal.color(QPalette::Button));
  EXPECT_EQ(v->RadioGroup(0)->palette().color(QPalette::WindowText), pal.color(QPalette::ButtonText));
  EXPECT_EQ(v->RadioGroup(1)->palette().color(QPalette::Window), QColor(255, 255, 0));
  EXPECT_EQ(v->RadioGroup(1)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(v->CheckBox(0)->palette().color(QPalette::WindowText), pal.color(QPalette::WindowText));
  EXPECT_TRUE(SaveScreenshot(main, "diagram_control_colours"));
}

}  // namespace
}  // namespace zor
