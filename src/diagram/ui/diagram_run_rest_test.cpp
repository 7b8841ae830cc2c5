// A Diagram window on the screen, the rest of run mode: drop-downs in edit
// mode (Ctrl hands the press to the window's own mouse handling), the browse
// dialog of "Browse for filename" inputs, the child window's Up and Main
// buttons clear of the window's corner, and the edit-mode tool palette clear
// of the items (screenshots of each).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/ui/screenshot.h"
#include "diagram/diagram_model.h"
#include "diagram/run_items.h"
#include "documents/doc_io.h"
#include "diagram/ui/diagram_edit.h"
#include "diagram/ui/diagram_window_test_fixture.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_run.h"
#include "equations/vartable.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"

namespace zor {
namespace {

class DiagramRunRestTest : public testing_support::DiagramWindowTest {
 protected:
  void SetUp() override {
    DiagramWindowTest::SetUp();
    InstallFileDialogHost(&files);
  }
  void TearDown() override {
    InstallFileDialogHost(nullptr);
    DiagramWindowTest::TearDown();
  }
  int Var(const char* name, double value, bool isString = false) {
    const int k = FindOrAddVariable(name);
    MainBlock().Var(k).Value = value;
    MainBlock().Var(k).isStringVar = isString;
    return k;
  }
  DiagramTextRec& Input(int k, SmallRect r, const std::string& text) {
    DiagramTextRec t;
    t.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
    t.VarNo = static_cast<int16_t>(k);
    t.theRect = r;
    t.theText = text;
    TheDiagram().TextList.push_back(t);
    return TheDiagram().TextList.back();
  }
  ScriptedFileDialogHost files;
};

// The sample document opened and solved as the menu's Solve does it, with
// its Diagram window shown: the Diagram's inputs take part and nothing is
// reported.
TEST_F(DiagramRunRestTest, TheSampleDocumentSolvesFromTheWindow) {
  const std::string file = std::string(__FILE__);
  ASSERT_TRUE(ReadDocumentFile(false, file.substr(0, file.rfind("/ui/")) + "/testdata/diagram.zor"));
  Show();
  ASSERT_TRUE(TheDiagram().MainVisible);
  const int shown = alerts.count;
  ASSERT_TRUE(Commands().Run("Solve"));
  EXPECT_EQ(alerts.count, shown) << alerts.last_text;
  BlockRec& b = MainBlock();
  const int x = VariableIndexByName(b, "x"), y = VariableIndexByName(b, "y");
  ASSERT_GT(x, 0);
  ASSERT_GT(y, 0);
  EXPECT_NE(b.Var(x).Value, 3);  // the slider's value, not the equations' own
  EXPECT_DOUBLE_EQ(b.Var(y).Value, 4 * b.Var(x).Value + 1);
}

TEST_F(DiagramRunRestTest, DropDownInEditModeSelectsAndCtrlDragsTheItem) {
  DiagramModel& m = TheDiagram();
  m.Settings.ToolBarVisible = true;  // edit mode
  const int f = Var("Fluid$", InternString("Water"), true);
  DiagramTextRec& dd = Input(f, {20, 90, 200, 112}, "Water");
  dd.DropDown = DiagramDropDown{{"Water", "Air", "R134a"}};
  dd.DropDownIndex = 0;
  Show();
  QComboBox* combo = AttachRunView(main)->DropDown(0);
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(combo->isEnabled());
  const QPoint c = combo->rect().center();

  // A plain press toggles the item's selection; the list stays closed.
  QTest::mouseClick(combo, Qt::LeftButton, {}, c);
  EXPECT_TRUE(m.TextList[0].Selected);
  EXPECT_FALSE(combo->view()->isVisible());
  QTest::mouseClick(combo, Qt::LeftButton, {}, c + QPoint(20, 0), 600);  // not a double click
  EXPECT_FALSE(m.TextList[0].Selected);

  // Ctrl: the press, the moves and the release are the window's, which
  // selects the item and drags it (moves count after the drag delay).
  auto send = [combo](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons, int ms) {
    QMouseEvent e(type, QPointF(at), combo->mapToGlobal(QPointF(at)), button, buttons, Qt::ControlModifier);
    e.setTimestamp(static_cast<quint64>(ms));
    QApplication::sendEvent(combo, &e);
  };
  send(QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton, 100000);
  EXPECT_TRUE(m.TextList[0].Selected);
  for (int step = 1; step <= 4; ++step)
    send(QEvent::MouseMove, c + QPoint(10 * step, 8 * step), Qt::NoButton, Qt::LeftButton, 101000 + step);
  send(QEvent::MouseButtonRelease, c + QPoint(40, 32), Qt::LeftButton, Qt::NoButton, 102000);
  QApplication::processEvents();
  EXPECT_EQ(m.TextList[0].theRect.Left, 60);
  EXPECT_EQ(m.TextList[0].theRect.Top, 122);
  EXPECT_FALSE(combo->view()->isVisible());
  AttachRunView(main)->Sync();
  // The selection frame encloses the whole control, its right edge drawn
  // clear of it.
  main->repaint();
  AttachRunView(main)->Sync();
  const SmallRect& r = m.TextList[0].theRect;
  const QRect frame(QPoint(r.Left - 2, r.Top - 2), QPoint(r.Right + 2, r.Bottom + 2));
  EXPECT_TRUE(frame.contains(combo->geometry())) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                                 << frame.height();
  const QImage shot = main->grab().toImage();
  int red = 0;
  for (int y = combo->geometry().top(); y <= combo->geometry().bottom(); ++y) {
    const QColor px = shot.pixelColor(frame.right(), y);
    if (px.red() > 200 && px.green() < 80) ++red;
  }
  EXPECT_GT(red, 3);
  EXPECT_TRUE(SaveScreenshot(main, "diagram_dropdown_edit_mode"));
}

TEST_F(DiagramRunRestTest, BrowseForFilenameInputAsksForTheFile) {
  TheDiagram().Settings.ToolBarVisible = false;  // run mode
  const int f = Var("DataFile$", InternString("none"), true);
  Input(f, {20, 20, 9999, 9999}, "none").SliderShowValue = true;
  Show();
  DiagramRunView* v = AttachRunView(main);
  QTest::mouseClick(main, Qt::LeftButton, {}, QPoint(25, 25));
  ASSERT_TRUE(v->Edit()->isVisible());
  EXPECT_EQ(files.count, 0);  // opening the box asks nothing yet

  files.answer = [](const FileDialogRequest&) { return std::string("/work/data/pump_curve.txt"); };
  QTest::mouseClick(v->Edit(), Qt::LeftButton);
  EXPECT_EQ(files.count, 1);
  EXPECT_EQ(files.last.Title, "Enter filename into string variable DataFile$");
  EXPECT_EQ(StringByIndex(static_cast<int>(MainBlock().Var(f).Value)), "/work/data/pump_curve.txt");
  EXPECT_FALSE(v->Edit()->isVisible());
  main->update();
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(main, "diagram_browse_filename_input"));
}

TEST_F(DiagramRunRestTest, ChildButtonsAndEditPaletteKeepClearOfCornerAndItems) {
  DiagramModel& m = TheDiagram();
  HotAreaWindow w;
  w.DiagramWindowNo = 1;
  w.Caption = "Pump";
  m.HotAreaWindows.push_back(w);
  HotAreaRec h;
  h.Name = "Pump";
  h.Form = 0;
  m.HotAreaList.push_back(h);
  // An item at the top, where the palette first appears.
  DiagramTextRec t;
  t.theRect = {10, 10, 460, 40};
  t.theText = "Pump station";
  m.TextList.push_back(t);
  m.Settings.ToolBarVisible = true;
  Show();
  DiagramEditController* edit = DiagramEditing(main);
  ASSERT_NE(edit, nullptr);
  QFrame* palette = edit->ToolBar();
  ASSERT_TRUE(palette->isVisible());
  EXPECT_FALSE(palette->geometry().intersects(QRect(10, 10, 450, 30)));
  EXPECT_EQ(palette->geometry().right() + 1, main->width() - 4);  // at the right edge
  EXPECT_TRUE(SaveScreenshot(main, "diagram_edit_palette_placed"));

  m.Settings.ToolBarVisible = false;
  TDiagramForm* child = ShowDiagramWindow(1);
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  DiagramRunView* v = AttachRunView(child);
  v->Sync();
  QPushButton* home = v->HomeButton();
  QPushButton* up = v->UpButton();
  ASSERT_NE(home, nullptr);
  ASSERT_NE(up, nullptr);
  // Clear of the corner, and of each other.
  EXPECT_EQ(child->width() - (home->geometry().right() + 1), 8);
  EXPECT_EQ(child->height() - (home->geometry().bottom() + 1), 8);
  EXPECT_EQ(home->geometry().left() - (up->geometry().right() + 1), 6);
  EXPECT_EQ(up->geometry().top(), home->geometry().top());
  EXPECT_TRUE(SaveScreenshot(child, "diagram_child_buttons_margin"));
}

}  // namespace
}  // namespace zor
