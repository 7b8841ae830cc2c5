// The Plot window's drawing tools on the screen: the tool bar, a line and a
// polygon drawn with mouse events, alignment through the tool bar, the
// clipboard formats, a pasted picture and tabs reordered by dragging.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolTip>
#include <QtTest/QTest>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "app/child_windows.h"
#include "app/commands.h"
#include "app/engine.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "core/host.h"
#include "core/prefs.h"
#include "core/ui/screenshot.h"
#include "core/ui/shown_text_test_support.h"
#include "plots/model/plot_list.h"
#include "plots/tools/plot_clipboard.h"
#include "plots/tools/plot_tool_dialogs.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/plot_tools.h"
#include "plots/window/plot_window_hosts.h"

namespace zor {
namespace {

// Builds a curve of 40 points over one period of a sine. The axis names come in the order x, y,
// and the tab hint test relies on them: it expects "Voltage vs Time".
PlotCurve Wave() {
  PlotCurve c;
  c.AxisName = {"Time", "Voltage"};
  c.NPts = 40;
  for (int i = 0; i < 40; ++i) {
    // Dividing by 39 rather than 40 puts the last of the 40 points exactly on 6.283, the upper end
    // of the x scale set below.
    c.X.push_back(6.283 * i / 39);
    c.Y.push_back(std::sin(c.X.back()));
  }
  c.MinV = {0, -1.5};
  c.MaxV = {6.283, 1.5};
  c.Interval = {1.25, 0.5};
  c.Style = {3, 3};
  c.PlotDigits = {3, 3};
  c.ColorNo = 2, c.LineNo = 3, c.PlotNo = 1;
  return c;
}

// Answers the alignment dialog with fixed choices.
class ScriptedDialogs : public PlotToolDialogs {
 public:
  // H and V are the answers Align hands back. Asked counts its calls and Seen keeps the choices
  // offered last, so a test can check both afterwards.
  int H = 0, V = 0, Asked = 0;
  AlignChoices Seen;
  std::vector<std::pair<int, int>> NewTextsAt;
  // Adds the text to the tab itself and records the corner it was given, so a test can check where
  // the click landed. Left and top are content coordinates; the 999s only fill the rectangle.
  bool NewText(PlotTab& tab, int left, int top) override {
    NewTextsAt.emplace_back(left, top);
    PlotText t;
    t.theText = "New Text";
    t.theRect = {static_cast<int16_t>(left), static_cast<int16_t>(top), 999, 999};
    tab.Texts.push_back(t);
    return true;
  }
  bool Align(const AlignChoices& c, int& h, int& v) override {
    ++Asked;
    Seen = c;
    h = H;
    v = V;
    return true;
  }
};

// Gives each test a real main frame with the Plot window showing the first of two tabs, each
// holding one wave. The helpers send events straight to the drawing area, so tests work in its
// client coordinates and the real mouse pointer does not matter.
class PlotToolsGui : public ::testing::Test {
 protected:
  // The order matters: the alert host goes into the setup before the program starts, and
  // PlotWindowTools() gives nullptr until the Plot window has been attached. The tabs are filled
  // before the window is brought to the front and waited for.
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    Plots().DisposeAll();
    frame = std::make_unique<MainFrame>("ZOR", 1024);
    frame->resize(1000, 720);
    form = AttachPlotWindow(frame.get());
    tools = PlotWindowTools();
    frame->show();
    for (int i = 0; i < 2; ++i) Plots().CreateTab().Curves.push_back(Wave());
    // An empty y axis name leaves the second tab without a hint made from its axes, which TabHints
    // checks.
    Plots().Tabs[1].Curves[0].AxisName = {"x", ""};
    for (PlotTab& t : Plots().Tabs) {
      t.Settings.ToolBar_Left = 600;  // clear of where the tests draw
      t.Settings.ToolBar_Top = 30;
    }
    Plots().Select(0);
    ChildWindows().ShowChild(kSlotPlot);
    ChildWindows().BringToFront(kSlotPlot);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QApplication::processEvents();
  }
  // The scripted dialogs are locals of the test bodies and are gone by now, so they are
  // uninstalled first. The frame goes before the tabs it shows, and the alert host is detached
  // while the member it points to still exists.
  void TearDown() override {
    InstallPlotToolDialogs(nullptr);
    frame.reset();
    Plots().DisposeAll();
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  PlotTab& Tab() { return *Plots().CurrentTab(); }
  // Delivers one left button event synchronously, so its effect can be checked on the next line.
  // As in Qt's own events, a move names no button but reports the left one as held, and a release
  // reports none as held. The time stamp is set by hand because ending a polyline depends on it.
  void Mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = {}, ulong time = 0) {
    QWidget* c = form->Canvas();
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, c->mapToGlobal(at), b, held, mods);
    e.setTimestamp(time);
    QApplication::sendEvent(c, &e);
  }
  // The release comes 1 ms after the press, so clicks given 12000 and 12050 have their releases at
  // 12001 and 12051, 50 ms apart.
  void Click(QPoint at, ulong time) {
    Mouse(QEvent::MouseButtonPress, at, {}, time);
    Mouse(QEvent::MouseButtonRelease, at, {}, time + 1);
  }
  void Key(int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(form->Canvas(), &e);
  }
  HeadlessAlertHost alerts;
  std::unique_ptr<MainFrame> frame;
  TPlotForm* form = nullptr;
  PlotTools* tools = nullptr;
};

TEST_F(PlotToolsGui, ToolBarLinesAndEscape) {
  ASSERT_NE(tools, nullptr);
  tools->SetToolBarVisible(false);
  EXPECT_FALSE(tools->ToolBar()->isVisible());
  ASSERT_TRUE(Commands().Run("Dialog:ShowPlotToolBar"));
  EXPECT_TRUE(Tab().Settings.ShowToolBar);
  EXPECT_TRUE(tools->ToolBar()->isVisible());
  // Stops before the last button, Close. setChecked emits no clicked signal, so the pressed look
  // can be captured without a click on the tool.
  for (int i = 0; i < kPlotToolCount - 1; ++i) {
    tools->ToolBar()->Button(static_cast<PlotToolButton>(i))->setChecked(true);
    SaveScreenshot(tools->ToolBar(), QString("plot_toolbar_tool%1").arg(i));
    tools->ToolBar()->Button(static_cast<PlotToolButton>(i))->setChecked(false);
  }

  // A red line with an arrow head makes the next line red with an arrow head.
  PlotObject red;
  red.ObjectType = static_cast<uint8_t>(PlotObjectKind::Line);
  // Red is the low byte of a colour here.
  red.LineColor = 0x0000FF;
  red.ArrowHead = 1;
  red.LineNo = 3;
  red.theRect = {300, 300, 400, 320};
  Tab().Objects.push_back(red);
  tools->ToolBar()->Button(PlotToolButton::Line)->click();
  ASSERT_TRUE(tools->EntryActive());
  Mouse(QEvent::MouseButtonPress, {100, 200});
  // The pointer moves 100 across and 30 down. With Shift held the line snaps to the horizontal, so
  // its end is expected at (200, 200) and not at (200, 230).
  Mouse(QEvent::MouseMove, {200, 230}, Qt::ShiftModifier);
  Mouse(QEvent::MouseButtonRelease, {200, 230}, Qt::ShiftModifier);
  EXPECT_FALSE(tools->EntryActive());
  ASSERT_EQ(Tab().Objects.size(), 2u);
  EXPECT_EQ(Tab().Objects[1].theRect, (SmallRect{100, 200, 200, 200}));
  EXPECT_EQ(Tab().Objects[1].LineColor, 0x0000FFu);
  EXPECT_EQ(Tab().Objects[1].ArrowHead, 1);
  EXPECT_FALSE(tools->ToolBar()->Button(PlotToolButton::Line)->isChecked());

  // Escape during a rectangle leaves nothing.
  tools->ToolBar()->Button(PlotToolButton::Box)->click();
  // No release follows: the band is still being dragged when Escape arrives, so the object count
  // must stay at 2.
  Mouse(QEvent::MouseButtonPress, {100, 100});
  Mouse(QEvent::MouseMove, {180, 150});
  Key(Qt::Key_Escape);
  EXPECT_FALSE(tools->EntryActive());
  EXPECT_EQ(Tab().Objects.size(), 2u);
  SaveScreenshot(form, "plot_tools_line");

  // With a line clicked first, the line button opens its property dialog.
  struct Host : PlotDialogHost {
    // Starts at -1 so that "never asked" differs from a call for object 0.
    int object = -1;
    bool ObjectProperties(PlotTab&, int i) override {
      object = i;
      return false;
    }
  } host;
  InstallPlotDialogs(&host);
  // The flag and the index must agree: FirstSelected is the 0-based index of the item clicked
  // first, here the line just drawn.
  Tab().Objects[1].Selected = true;
  Tab().FirstSelected = 1;
  tools->ToolBar()->Button(PlotToolButton::Line)->click();
  // Uninstalled at once, since the host is a local of this test.
  InstallPlotDialogs(nullptr);
  EXPECT_EQ(host.object, 1);
  EXPECT_FALSE(tools->EntryActive());
  EXPECT_FALSE(Tab().Objects[1].Selected);

  tools->ToolBar()->Button(PlotToolButton::Close)->click();
  EXPECT_FALSE(Tab().Settings.ShowToolBar);
  EXPECT_FALSE(tools->ToolBar()->isVisible());
}

// The text tool waits for a click and the new text starts there: two texts
// made one after the other do not cover each other; Escape makes none.
TEST_F(PlotToolsGui, NewTextsGoWhereTheUserClicks) {
  ScriptedDialogs dialogs;
  InstallPlotToolDialogs(&dialogs);
  tools->SetToolBarVisible(true);
  const size_t before = Tab().Texts.size();
  // One click of the button serves one text: the placing click ends the entry, so the button is
  // clicked again for the second text.
  for (QPoint at : {QPoint(120, 140), QPoint(300, 260)}) {
    tools->ToolBar()->Button(PlotToolButton::Text)->click();
    EXPECT_TRUE(tools->EntryActive());
    Click(at, 10);
    EXPECT_FALSE(tools->EntryActive());
  }
  // The mouse events use client coordinates while the dialog gets content coordinates, so the
  // scroll position is added before comparing.
  const QPoint sc = form->ScrollPos();
  ASSERT_EQ(dialogs.NewTextsAt.size(), 2u);
  EXPECT_EQ(dialogs.NewTextsAt[0], std::make_pair(120 + sc.x(), 140 + sc.y()));
  EXPECT_EQ(dialogs.NewTextsAt[1], std::make_pair(300 + sc.x(), 260 + sc.y()));
  EXPECT_EQ(Tab().Texts.size(), before + 2);
  EXPECT_FALSE(tools->ToolBar()->Button(PlotToolButton::Text)->isChecked());
  tools->ToolBar()->Button(PlotToolButton::Text)->click();
  Key(Qt::Key_Escape);
  EXPECT_FALSE(tools->EntryActive());
  // After Escape the same click must reach the dialog no more, so the count stays at 2.
  Click({200, 200}, 50);
  EXPECT_EQ(dialogs.NewTextsAt.size(), 2u);
}

TEST_F(PlotToolsGui, PolygonEntryAndAlignment) {
  tools->SetToolBarVisible(true);
  tools->ToolBar()->Button(PlotToolButton::Polygon)->click();
  // The clicks are a second apart so that no two releases count as the quick pair that ends an
  // entry.
  Click({150, 150}, 1000);
  Click({300, 160}, 2000);
  Click({260, 300}, 3000);
  // Moves without a click so that the rubber band reaches from the last corner to the pointer in
  // the screenshot. The tab has no object until the entry ends.
  Mouse(QEvent::MouseMove, {170, 250});
  QApplication::processEvents();
  SaveScreenshot(form, "plot_tools_polygon_entry");
  EXPECT_TRUE(tools->EntryActive());
  EXPECT_TRUE(Tab().Objects.empty());
  // Only 2 pixels off the first corner each way, which is near enough to close the polygon. The
  // closing vertex is stored as a copy of the first, so three corners give four vertices.
  Click({152, 148}, 4000);
  EXPECT_FALSE(tools->EntryActive());
  ASSERT_EQ(Tab().Objects.size(), 1u);
  const std::vector<PixelPoint> v = PolylineVertices(Tab().Objects[0]);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v.back(), v.front());
  EXPECT_FALSE(tools->ToolBar()->Button(PlotToolButton::Polygon)->isChecked());

  // An open polyline ends at two releases within 100 ms.
  tools->ToolBar()->Button(PlotToolButton::Polyline)->click();
  Click({100, 400}, 10000);
  Click({200, 420}, 11000);
  Click({260, 380}, 12000);
  EXPECT_TRUE(tools->EntryActive());
  // The point of the quick click is kept: (300, 400) becomes the fourth vertex.
  Click({300, 400}, 12050);
  EXPECT_FALSE(tools->EntryActive());
  ASSERT_EQ(Tab().Objects.size(), 2u);
  EXPECT_EQ(PolylineVertices(Tab().Objects[1]).size(), 4u);
  // "Add Point" and "Delete Point" (the objects' menu) on a selected vertex.
  Tab().Objects[1].Selected = true;
  // Index 1 holds (200, 420). After AddPoint the count is 5 and index 1 holds (160, 420), 40
  // pixels to the left. The two deletions then take the count from 5 to 3, so a vertex must still
  // be selected after the first one.
  Tab().Objects[1].SelectedPt = 1;
  tools->AddPoint();
  EXPECT_EQ(Tab().Objects[1].NPts, 5);
  EXPECT_EQ(PolylineVertices(Tab().Objects[1])[1], (PixelPoint{160, 420}));
  tools->DeletePoint();
  tools->DeletePoint();
  EXPECT_EQ(Tab().Objects[1].NPts, 3);
  // The polyline is still selected and would be counted among the items to align. Without it the
  // boxes also take indices 1 to 3, after the polygon.
  Tab().Objects.pop_back();

  // Three boxes aligned by their left edges to the one clicked first.
  ScriptedDialogs dialogs;
  dialogs.H = 1;
  InstallPlotToolDialogs(&dialogs);
  for (int i = 0; i < 3; ++i) {
    PlotObject b;
    b.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
    b.LineNo = 1;
    b.FillColor = 0xFFFFFF;
    b.FillStyleNo = 1;
    // The boxes are 60, 80 and 100 wide, so their left edges, right edges and centres are all
    // spaced differently. A common left edge therefore cannot result from aligning by another
    // edge.
    b.theRect = {static_cast<int16_t>(200 + 70 * i), static_cast<int16_t>(330 + 40 * i),
                 static_cast<int16_t>(260 + 90 * i), static_cast<int16_t>(360 + 40 * i)};
    b.Selected = true;
    Tab().Objects.push_back(b);
  }
  // Index 2 is the second box, as the polygon is object 0. Its left edge is 200 + 70 = 270, the
  // value expected of all three.
  Tab().FirstSelected = 2;
  tools->ToolBar()->Button(PlotToolButton::Align)->click();
  EXPECT_EQ(dialogs.Asked, 1);
  EXPECT_EQ(dialogs.Seen.NSelected, 3);
  EXPECT_TRUE(dialogs.Seen.Horizontal[4]);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(Tab().Objects[static_cast<size_t>(i)].theRect.Left, 270) << i;
  EXPECT_EQ(NObjectItemsSelected(Tab()), 0);
  QApplication::processEvents();
  SaveScreenshot(form, "plot_tools_aligned");
}

TEST_F(PlotToolsGui, ClipboardFormatsAndPictures) {
  PlotText t;
  t.theRect = {120, 140, 200, 156};
  t.theText = "Peak";
  t.SizeNo = 4;
  t.Selected = true;
  Tab().Texts.push_back(t);
  ASSERT_TRUE(tools->CopySelection());
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  ASSERT_TRUE(mime->hasFormat(kPlotTextsMime));
  EXPECT_FALSE(mime->hasFormat(kPlotObjectsMime));
  EXPECT_FALSE(mime->hasImage());
  // This copy outlives the clipboard's own data, which is replaced further down; the mime pointer
  // must not be used after that.
  const QByteArray b = mime->data(kPlotTextsMime);
  // The stream is an 8-byte header followed by one fixed-size record for the single text.
  ASSERT_EQ(b.size(), 8 + kPlotTextRecSize);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[4], 0);

  // Pasting into the tab the text came from shifts it by 10 pixels both ways, from (120, 140) to
  // (130, 150), so it does not hide the original. In the other tab it keeps its place.
  tools->Paste(false);
  ASSERT_EQ(Tab().Texts.size(), 2u);
  EXPECT_EQ(Tab().Texts[1].theRect, (SmallRect{130, 150, 210, 166}));
  form->ShowTab(1);
  tools->Paste(false);
  ASSERT_EQ(Tab().Texts.size(), 1u);
  EXPECT_EQ(Tab().Texts[0].theRect, (SmallRect{120, 140, 200, 156}));

  // A malformed stream pastes nothing.
  auto* bad = new QMimeData;
  QByteArray spoiled = b;
  // Byte 0 was 1 in the good stream. The length stays as it was, so the header no longer fits the
  // data and the paste must add nothing.
  spoiled[0] = 5;
  bad->setData(kPlotTextsMime, spoiled);
  QGuiApplication::clipboard()->setMimeData(bad);
  tools->Paste(false);
  EXPECT_EQ(Tab().Texts.size(), 1u);

  // A picture wider than the window is shrunk to fit and placed at (20, 20).
  QImage img(3000, 400, QImage::Format_RGB32);
  img.fill(Qt::darkCyan);
  QGuiApplication::clipboard()->setImage(img);
  tools->Paste(false);
  ASSERT_EQ(Tab().Objects.size(), 1u);
  // A reference into the tab's objects: it ends with the cut below, which empties the list.
  const PlotObject& pic = Tab().Objects[0];
  EXPECT_EQ(pic.ObjectType, static_cast<uint8_t>(PlotObjectKind::Meta));
  EXPECT_EQ(pic.theRect.Left, 20);
  EXPECT_EQ(pic.theRect.Top, 20);
  const int w = form->Canvas()->width();
  // The width equals that of the drawing area, though the picture starts at 20. The height follows
  // in proportion: an area 900 wide would give 400 * 900 / 3000 = 120.
  EXPECT_EQ(pic.theRect.Right - 20, w);
  EXPECT_EQ(pic.theRect.Bottom - 20, static_cast<int>(std::nearbyint(400.0 * w / 3000)));
  QImage back;
  // Only the rectangle is shrunk; the stored bytes still decode to the full 3000 x 400 image.
  EXPECT_TRUE(back.loadFromData(pic.Picture.data(), static_cast<int>(pic.Picture.size())));
  EXPECT_EQ(back.size(), img.size());

  // The objects' pop-up menu cuts to the clipboard as Edit > Cut does.
  Tab().Objects[0].Selected = true;
  QTest::mouseDClick(form->Canvas(), Qt::LeftButton, {}, QPoint(pic.theRect.Left + 5, pic.theRect.Top + 5));
  QApplication::processEvents();
  ASSERT_NE(form->ObjectMenu(), nullptr);
  form->ObjectMenu()->hide();
  // The action is found by its object name and works with the menu already hidden.
  form->ObjectMenu()->findChild<QAction*>("Cut1")->trigger();
  EXPECT_TRUE(Tab().Objects.empty());
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(kPlotObjectsMime));
}

TEST_F(PlotToolsGui, ZoomButtonZoomsTheNextBandIntoANewTab) {
  tools->SetToolBarVisible(true);
  tools->ToolBar()->Button(PlotToolButton::Zoom)->click();
  EXPECT_TRUE(tools->ZoomRequested());
  const int before = Plots().Count();
  Mouse(QEvent::MouseButtonPress, {250, 120});
  Mouse(QEvent::MouseMove, {300, 200});
  Mouse(QEvent::MouseMove, {400, 300});
  Mouse(QEvent::MouseButtonRelease, {400, 300});
  QApplication::processEvents();
  EXPECT_EQ(Plots().Count(), before + 1);
  // Current is 0-based, so the old count is the index of the tab just added at the end, which is
  // now shown.
  EXPECT_EQ(Plots().Current, before);
  // The request lasts for one band only; the button is up again afterwards.
  EXPECT_FALSE(tools->ZoomRequested());
}

TEST_F(PlotToolsGui, TabHints) {
  QTabBar* tabs = form->TabStrip();
  // Sends the tab strip the event Qt sends when the pointer rests on a tab, and returns the tip
  // then on the screen, or an empty string when there is none.
  auto hint = [&](int i) {
    const QPoint at = tabs->tabRect(i).center();
    QHelpEvent e(QEvent::ToolTip, at, tabs->mapToGlobal(at));
    QApplication::sendEvent(tabs, &e);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(hint(0), "Voltage vs Time");
  // Asked directly rather than through hint(), since the tip of the first tab may still be
  // showing.
  EXPECT_EQ(tools->TabHintAt(1), "");  // the first curve has no Y axis name
  // A description takes the place of the axis names, with the blanks around it trimmed.
  Plots().Tabs[1].Settings.Description = " Calibration run ";
  EXPECT_EQ(hint(1), "Calibration run");
  // A description holding markup shows as written.
  Plots().Tabs[1].Settings.Description = "<h1><u>Pump OK</u></h1>";
  EXPECT_EQ(testing_support::ShownByToolTip(hint(1)), "<h1><u>Pump OK</u></h1>");
  // In this mode even a tab with a description has no hint. The flag is global, so it is put back
  // right after the check.
  DistributableMode = true;
  EXPECT_EQ(tools->TabHintAt(1), "");
  DistributableMode = false;
}

TEST_F(PlotToolsGui, TabsMoveByDragging) {
  // Marks the second tab, so the test can tell that its settings moved along with its caption.
  Plots().Tabs[1].Settings.TickWidth = 3;
  Plots().CreateTab().Curves.push_back(Wave());
  form->ShowTab(2);
  QApplication::processEvents();
  QTabBar* tabs = form->TabStrip();
  ASSERT_EQ(tabs->count(), 3);
  // Dropping a tab on itself changes nothing.
  const QPoint third = tabs->tabRect(2).center();
  QTest::mousePress(tabs, Qt::LeftButton, {}, third);
  QTest::mouseRelease(tabs, Qt::LeftButton, {}, third);
  EXPECT_EQ(Plots().Tabs[2].UserCaption, "Plot 3");
  // The second tab dragged onto the first becomes tab 1 with its settings.
  form->ShowTab(1);
  QApplication::processEvents();
  const QPoint from = tabs->tabRect(1).center();
  // Aims a third of a tab's width left of the first tab's centre, so the dragged tab clearly
  // passes the middle of the one it must displace.
  const QPoint to = tabs->tabRect(0).center() - QPoint(tabs->tabRect(0).width() / 3, 0);
  QTest::mousePress(tabs, Qt::LeftButton, {}, from);
  // Moves in ten small steps, as a hand would, so that the tab bar sees a drag and not a single
  // jump.
  for (int i = 1; i <= 10; ++i) QTest::mouseMove(tabs, from + (to - from) * i / 10);
  QTest::mouseRelease(tabs, Qt::LeftButton, {}, to);
  QApplication::processEvents();
  // The tab moves when the tab bar's drop animation ends.
  (void)QTest::qWaitFor([&] { return tabs->tabText(0) == "Plot 2"; }, 10000);
  ASSERT_EQ(tabs->tabText(0), "Plot 2");
  EXPECT_EQ(Plots().Tabs[0].UserCaption, "Plot 2");
  EXPECT_EQ(Plots().Tabs[0].Settings.TickWidth, 3);
  // Window numbers count from 1 and follow the new order, while Current follows the dragged tab
  // from index 1 to 0.
  EXPECT_EQ(Plots().Tabs[0].PlotWindowNo, 1);
  EXPECT_EQ(Plots().Tabs[1].UserCaption, "Plot 1");
  EXPECT_EQ(Plots().Current, 0);
}

}  // namespace
}  // namespace zor
