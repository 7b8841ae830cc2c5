// The Plot window's engine without a screen: tab list operations, double-click
// dispatch, hit tests and drags, keeping texts and objects on their data, keys
// and the rubber band's selection and zoom.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "plots/window/keep_on_data.h"
#include "plots/window/plot_editor.h"
#include "plots/window/plot_geometry.h"
#include "plots/window/plot_window_hosts.h"
#include "plots/window/tab_ops.h"

namespace zor {
namespace {

// A 400 x 300 plot at (100, 100), X and Y from 0 to 100 with interval 10.
PlotTab MakeTab(const std::string& caption) {
  PlotTab t;
  // Pixel y grows downward, so VMax is the top edge and V0 the bottom. X takes 4 pixels a unit and
  // Y takes 3, which gives most pixel and value pairs below: X 25 lies at pixel 100 + 100 = 200, Y
  // 25 at 400 - 75 = 325.
  t.H0 = 100, t.VMax = 100, t.HMax = 500, t.V0 = 400;
  t.Settings.PlotClipRect = {100, 100, 500, 400};
  t.Settings.ShowToolBar = true;
  t.Settings.AxisSizeNo = {10, 10, 10, 10};
  t.UserCaption = caption;
  PlotCurve c;
  c.NPts = 2;
  c.X = {0, 100};
  c.Y = {0, 100};
  c.MinV = {0, 0};
  c.MaxV = {100, 100};
  c.Interval = {10, 10};
  c.SymbolSize = 6;
  // Scale 1 puts the curve on the lower X and left Y axes. Tests that need an upper X or right Y
  // axis add a second curve with scale 2.
  c.XScale = c.YScale = 1;
  t.Curves.push_back(c);
  return t;
}

PlotText Text(int l, int tp, int r, int b) {
  PlotText x;
  x.theRect = {static_cast<int16_t>(l), static_cast<int16_t>(tp), static_cast<int16_t>(r), static_cast<int16_t>(b)};
  x.SizeNo = 12;
  return x;
}

// The corners are stored as given, without sorting, so for a line (l, tp) and (r, b) are its two
// ends.
PlotObject Object(PlotObjectKind k, int l, int tp, int r, int b) {
  PlotObject o;
  o.ObjectType = static_cast<uint8_t>(k);
  o.theRect = ToSmall({l, tp, r, b});
  return o;
}

// Plot and client coordinates are equal here, so no test depends on scrolling. The button keeps
// the default of PlotMouse unless the test sets it.
PlotMouse At(int x, int y, bool shift = false, bool ctrl = false) {
  PlotMouse m;
  m.x = m.clientX = x;
  m.y = m.clientY = y;
  m.shift = shift;
  m.ctrl = ctrl;
  return m;
}

class PlotWindowTest : public ::testing::Test {
 protected:
  // Each test starts with tabs A, B and C, numbered 1 to 3 as their places demand, and with A
  // (index 0) current.
  void SetUp() override {
    plots.DisposeAll();
    for (const char* c : {"A", "B", "C"}) plots.Tabs.push_back(MakeTab(c));
    for (int i = 0; i < 3; ++i) plots.Tabs[static_cast<size_t>(i)].PlotWindowNo = i + 1;
    plots.Select(0);
  }
  // Tests install pointers to their own local host objects. All four are taken out here so that no
  // later test calls a host that no longer exists.
  void TearDown() override {
    InstallMacroRecorder(nullptr);
    InstallPlotButtons(nullptr);
    InstallPlotDialogs(nullptr);
    InstallAlertHost(nullptr);
  }
  PlotTab& Cur() { return *plots.CurrentTab(); }
  // A press, moves through the points, and a release at the last.
  EditOutcome Drag(std::vector<PlotMouse> path) {
    // The path needs at least one point, since front() and back() are read unchecked. The last
    // point is sent both as a move and as the release. Shift and Ctrl belong to the single points,
    // so a path can change them halfway.
    editor.Press(path.front(), env);
    for (size_t i = 1; i < path.size(); ++i) editor.Move(path[i], env);
    return editor.Release(path.back(), env);
  }
  PlotList plots;
  // Built from plots, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  PlotEditor editor{plots};
  PlotEditEnv env;
};

// ---- tabs

TEST_F(PlotWindowTest, DuplicateRecordsOnlyCopies) {
  CollectingMacroRecorder rec;
  InstallMacroRecorder(&rec);
  plots.Tabs[0].UserCaption = "P";
  // The source is a 1-based number but the answer a 0-based index: with indexes 0 to 2 taken, the
  // copy of tab 1 lands at 3.
  EXPECT_EQ(DuplicateTab(plots, 1, false), 3);
  EXPECT_EQ(plots.Tabs[3].UserCaption, "P (copy)");
  EXPECT_EQ(plots.Tabs[3].PlotWindowNo, 4);
  EXPECT_EQ(DuplicateTab(plots, 1, true), 4);
  EXPECT_EQ(plots.Tabs[4].UserCaption, "P (zoom)");
  // Two duplicates were made, but only the plain copy leaves a macro line; the zoomed view adds
  // none.
  ASSERT_EQ(rec.lines.size(), 1u);
  EXPECT_EQ(rec.lines[0], "DuplicatePlot 'P' 'P (copy)'");
  EXPECT_EQ(DuplicateTab(plots, 9, false), -1);
  // A long caption is cut to 80 characters.
  plots.Tabs[0].UserCaption = std::string(78, 'x');
  // The suffix " (zoom)" has 7 characters, so 78 + 7 = 85 are cut back to 80 and part of the
  // suffix goes.
  DuplicateTab(plots, 1, true);
  EXPECT_EQ(plots.Tabs.back().UserCaption.size(), 80u);
}

TEST_F(PlotWindowTest, DeletingFirstOfThreeShowsFormerThird) {
  struct Buttons : PlotButtonHost {
    void DeletePlotButtons(int n) override { deleted.push_back(n); }
    std::vector<int> deleted;
  } buttons;
  InstallPlotButtons(&buttons);
  // Without A the list is B, C. The deleted number 1 is then used as an index, and index 1 is C,
  // not the neighbour B.
  EXPECT_EQ(DeleteTab(plots, 1), 1);
  EXPECT_EQ(plots.Tabs[static_cast<size_t>(plots.Current)].UserCaption, "C");
  EXPECT_EQ(buttons.deleted, std::vector<int>{1});
  // C was number 3; numbers close up after a deletion so that they equal index + 1.
  EXPECT_EQ(plots.Tabs[1].PlotWindowNo, 2);
  EXPECT_EQ(DeleteTab(plots, 2), 0);  // the last: the tab before it
  EXPECT_EQ(DeleteTab(plots, 1), -1);  // none left
  EXPECT_EQ(plots.Count(), 0);
}

TEST_F(PlotWindowTest, MovingRenumbersTabsAndPlotButtons) {
  struct Buttons : PlotButtonHost {
    void RenumberPlotButtons(const std::vector<int>& old) override { RenumberPlotButtonTags(tags, old); }
    // Each tag is the number of the plot a button opens. Two buttons share plot 2, so the test
    // also shows that all buttons of a plot are changed.
    std::vector<int> tags{2, 1, 3, 2};
  } buttons;
  InstallPlotButtons(&buttons);
  ASSERT_TRUE(MoveTab(plots, 1, 0));
  EXPECT_EQ(plots.Tabs[0].UserCaption, "B");
  EXPECT_EQ(plots.Tabs[1].UserCaption, "A");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plots.Tabs[static_cast<size_t>(i)].PlotWindowNo, i + 1);
  // The host receives the old numbers in the new tab order, {2, 1, 3}: what was 2 is now 1, what
  // was 1 is now 2, and 3 stays. That turns {2, 1, 3, 2} into {1, 2, 3, 1}.
  EXPECT_EQ(buttons.tags, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(plots.Current, 0);
  EXPECT_FALSE(MoveTab(plots, 0, 0));
  EXPECT_FALSE(MoveTab(plots, 0, 3));
}

TEST_F(PlotWindowTest, TabInfoAppliesTitleColourAndPosition) {
  PlotTabInfo f = PlotTabInfoFor(plots, 0);
  EXPECT_EQ(f.DialogCaption, "Information for Plot 1");
  EXPECT_EQ(f.MaxPosition, 3);
  EXPECT_TRUE(f.PositionEnabled);
  f.Title = "Renamed";
  f.TabColor = 0x00FF00;
  // Position counts from 1, so 3 asks for index 2, and the answer is the index where the tab ended
  // up.
  f.Position = 3;
  EXPECT_EQ(ApplyPlotTabInfo(plots, 0, f), 2);
  EXPECT_EQ(plots.Tabs[2].UserCaption, "Renamed");
  EXPECT_EQ(plots.Tabs[2].Settings.TabColor, 0x00FF00u);
  f.Position = 7;  // out of range: ignored
  EXPECT_EQ(ApplyPlotTabInfo(plots, 2, f), 2);
}

TEST_F(PlotWindowTest, CaptionAndZOrder) {
  EXPECT_EQ(PlotWindowCaption("", 3), "Plot Window 3");
  EXPECT_EQ(PlotWindowCaption("Mine", 3), "Mine");
  PlotTab& t = Cur();
  for (int i = 0; i < 3; ++i) {
    t.Objects.push_back(Object(PlotObjectKind::Box, 10 * i, 0, 10 * i + 5, 5));
    // LineNo serves as a name tag here, so the order can be read back after each command.
    t.Objects.back().LineNo = static_cast<int16_t>(i);
  }
  EXPECT_FALSE(ApplyZOrder(t, ZOrder::ToFront));
  t.Objects[0].Selected = true;
  // The end of the vector is the front. The tags run from 0, 1, 2 to 1, 2, 0 (to front), 1, 0, 2
  // (backward), 0, 1, 2 (to back) and 1, 0, 2 (forward). Each step starts from the order the step
  // before left.
  ASSERT_TRUE(ApplyZOrder(t, ZOrder::ToFront));
  EXPECT_EQ(t.Objects[2].LineNo, 0);
  ApplyZOrder(t, ZOrder::Backward);
  EXPECT_EQ(t.Objects[1].LineNo, 0);
  ApplyZOrder(t, ZOrder::ToBack);
  EXPECT_EQ(t.Objects[0].LineNo, 0);
  ApplyZOrder(t, ZOrder::Forward);
  EXPECT_EQ(t.Objects[1].LineNo, 0);
}

// ---- double clicks

TEST_F(PlotWindowTest, DoubleClickTargets) {
  PlotTab& t = Cur();
  struct Case {
    CanvasPoint p;
    DblClickAction action;
    int axis;
  };
  const Case cases[] = {
      {{300, 410}, DblClickAction::AxisDialog, 1},      // below the plot: lower X
      {{80, 250}, DblClickAction::AxisDialog, 2},       // left of it: left Y
      {{300, 90}, DblClickAction::ToggleToolBar, -1},   // upper X area without an upper X axis
      {{520, 250}, DblClickAction::ToggleToolBar, -1},  // right Y area without a right Y axis
      {{300, 250}, DblClickAction::ModifyPlot, -1},
      {{700, 600}, DblClickAction::ToggleToolBar, -1},
  };
  for (const Case& c : cases) {
    const DblClickTarget d = ClassifyDoubleClick(t, c.p, true, false);
    EXPECT_EQ(d.action, c.action) << c.p.x << "," << c.p.y;
    EXPECT_EQ(d.axisPosition, c.axis) << c.p.x << "," << c.p.y;
  }
  PlotCurve second = t.Curves[0];
  // Scale 2 gives the plot an upper X and a right Y axis, so the two points that only toggled the
  // tool bar in the table now open axis dialogs.
  second.XScale = 2;
  second.YScale = 2;
  t.Curves.push_back(second);
  EXPECT_EQ(ClassifyDoubleClick(t, {300, 90}, true, false).axisPosition, 0);
  EXPECT_EQ(ClassifyDoubleClick(t, {520, 250}, true, false).axisPosition, 3);
  // A text under the click wins while the tool bar shows.
  t.Texts.push_back(Text(290, 240, 320, 260));
  EXPECT_EQ(ClassifyDoubleClick(t, {300, 250}, true, false).action, DblClickAction::TextDialog);
  // Same point and same text, but without the tool bar texts and objects are not tried, so the
  // click falls through to the plot itself.
  EXPECT_EQ(ClassifyDoubleClick(t, {300, 250}, false, false).action, DblClickAction::ModifyPlot);
}

TEST_F(PlotWindowTest, DoubleClickOnPolarPlot) {
  PlotTab& t = Cur();  // r = 200, centre (300, 300)
  EXPECT_EQ(ClassifyDoubleClick(t, {300, 450}, true, true).action, DblClickAction::ModifyPlot);
  // 240 pixels below the centre is outside the circle of 200 but inside 200 + 60 = 260, the ring
  // that stands for the axis. The next click, at 270, is past the ring.
  const DblClickTarget ring = ClassifyDoubleClick(t, {300, 540}, true, true);
  EXPECT_EQ(ring.action, DblClickAction::AxisDialog);
  EXPECT_EQ(ring.axisPosition, 2);
  EXPECT_EQ(ClassifyDoubleClick(t, {300, 570}, true, true).action, DblClickAction::ToggleToolBar);
}

TEST_F(PlotWindowTest, DoubleClickOpensDialogsThroughHost) {
  struct Dialogs : PlotDialogHost {
    bool ModifyAxis(PlotTab&, int pos) override {
      axes.push_back(pos);
      return true;
    }
    bool ModifyPlot(PlotList&) override {
      ++plotsOpened;
      return false;
    }
    std::vector<int> axes;
    int plotsOpened = 0;
  } dialogs;
  // The three clicks fall below, left of and inside the plot, so the host must see axis positions
  // 1 and 2 and one request for the plot dialog.
  InstallPlotDialogs(&dialogs);
  editor.DoubleClick(At(300, 410), env);
  editor.DoubleClick(At(80, 250), env);
  editor.DoubleClick(At(300, 250), env);
  EXPECT_EQ(dialogs.axes, (std::vector<int>{1, 2}));
  EXPECT_EQ(dialogs.plotsOpened, 1);
  const EditOutcome o = editor.DoubleClick(At(700, 600), env);
  EXPECT_TRUE(o.toggleToolBar);
  // The outcome only reports the toggle to the window; the tab's own setting, true from MakeTab,
  // must have changed as well.
  EXPECT_FALSE(Cur().Settings.ShowToolBar);
  // A right click during an animation stops it and opens nothing.
  env.animating = true;
  PlotMouse right = At(300, 250);
  right.button = PlotMouseButton::Right;
  EXPECT_TRUE(editor.Press(right, env).stopAnimation);
  EXPECT_EQ(dialogs.plotsOpened, 1);
}

// ---- hit tests

TEST_F(PlotWindowTest, OverlappingTextsSelectTheLaterAndShiftTogglesOff) {
  PlotTab& t = Cur();
  t.Texts.push_back(Text(200, 200, 260, 220));
  t.Texts.push_back(Text(240, 210, 300, 230));
  // The point lies in both texts. InTextRect does more than test: it also selects the text it
  // finds, as the next two lines check.
  EXPECT_EQ(InTextRect(t, {250, 215}, false), 1);
  EXPECT_FALSE(t.Texts[0].Selected);
  EXPECT_TRUE(t.Texts[1].Selected);
  // Edges: right and bottom excluded.
  EXPECT_EQ(InTextRect(t, {300, 215}, false), -1);
  // Shift-click on the only selected text: off, no drag, a redraw.
  const EditOutcome o = editor.Press(At(290, 225, true), env);
  EXPECT_FALSE(t.Texts[1].Selected);
  EXPECT_TRUE(o.repaint);
  EXPECT_EQ(editor.Mode(), DragMode::None);
}

TEST_F(PlotWindowTest, NearVerticalLineMissedBesideItSoundsError) {
  PlotTab& t = Cur();
  t.Objects.push_back(Object(PlotObjectKind::Line, 200, 150, 202, 300));
  ObjectHit h = OnObject(t, {205, 200}, false);  // box widened to 197..205: x 204 inside
  h = OnObject(t, {204, 200}, false);
  // Being inside the widened box is not enough: the line's body is tested as well, and a point
  // that passes the first but fails the second answers -1 with the error sound.
  EXPECT_EQ(h.index, -1);
  EXPECT_TRUE(h.errorSound);
  EXPECT_FALSE(t.Objects[0].Selected);
  h = OnObject(t, {203, 200}, false);
  EXPECT_EQ(h.index, 0);
  EXPECT_EQ(h.part, ObjectPart::Line);
  EXPECT_EQ(OnObject(t, {202, 300}, false).part, ObjectPart::Corner2);
  // A sloped line: within 6 pixels of its y.
  EXPECT_TRUE(LineBodyHit(0, 0, 100, 100, {50, 56}));
  // On this diagonal the line's y at x 50 is 50, so 56 is exactly 6 away and still hits, while 57
  // is 7 away.
  EXPECT_FALSE(LineBodyHit(0, 0, 100, 100, {50, 57}));
}

TEST_F(PlotWindowTest, PolylineVertexDragMovesOnlyThatVertex) {
  PlotTab& t = Cur();
  PlotObject o;
  o.ObjectType = static_cast<uint8_t>(PlotObjectKind::PolyLine);
  o.SingleArrow = true;
  SetPolyVertices(o, {{200, 200}, {300, 200}, {300, 300}});
  // The bounds do not follow the vertices by themselves. They have to be refreshed after a change,
  // since DoubleClickOnObject, for one, tests the rectangle before the polygon.
  RefreshPolyBounds(o);
  t.Objects.push_back(o);
  Drag({At(300, 200), At(310, 195), At(320, 190)});
  std::vector<CanvasPoint> v = PolyVertices(t.Objects[0]);
  EXPECT_EQ(v[0], (CanvasPoint{200, 200}));
  EXPECT_EQ(v[1], (CanvasPoint{320, 190}));  // where the pointer was let go
  EXPECT_EQ(v[2], (CanvasPoint{300, 300}));
  // SelectedPt counts vertices from 1, so 2 is v[1]. The value 0, expected after the next drag,
  // means that no single vertex was caught.
  EXPECT_EQ(t.Objects[0].SelectedPt, 2);
  // A press on the first segment moves every vertex.
  Drag({At(250, 197), At(260, 207)});
  v = PolyVertices(t.Objects[0]);
  EXPECT_EQ(t.Objects[0].SelectedPt, 0);
  EXPECT_EQ(v[0], (CanvasPoint{210, 210}));
  EXPECT_EQ(v[2], (CanvasPoint{310, 310}));
}

TEST_F(PlotWindowTest, HandleDragsAndSnaps) {
  PlotTab& t = Cur();
  t.Objects.push_back(Object(PlotObjectKind::Box, 200, 200, 300, 250));
  // Top-left handle with Shift keeps 2:1.
  Drag({At(200, 200), At(180, 170, true), At(160, 160, true)});
  const SmallRect r = t.Objects[0].theRect;
  EXPECT_EQ(r.Left, 160);
  // With the right edge still at 300 the width becomes 140, so the height must be 70 and the top
  // 180, not the pointer's 160.
  EXPECT_EQ((r.Right - r.Left), 2 * (r.Bottom - r.Top));
  EXPECT_EQ(r.Bottom, 250);
  // Without Shift the edge goes exactly where the pointer was released.
  t.Objects[0] = Object(PlotObjectKind::Box, 200, 200, 300, 250);
  Drag({At(300, 250), At(330, 260), At(341, 273)});
  EXPECT_EQ(t.Objects[0].theRect, ToSmall({200, 200, 341, 273}));
  // Line ends snap around the fixed end.
  struct Snap {
    CanvasPoint q, want;
  };
  // The wanted ends lie on slopes 0, vertical, 1/2, 1 and 2. Except for the vertical, x is kept
  // and y gives way: (40, 15) goes to y 20 for slope 1/2, and (30, -70) to y -60 for slope 2.
  for (const Snap& s : {Snap{{100, 10}, {100, 0}}, Snap{{10, -100}, {0, -100}}, Snap{{40, 15}, {40, 20}},
                        Snap{{40, 40}, {40, 40}}, Snap{{30, -70}, {30, -60}}})
    EXPECT_EQ(SnapLineEnd({0, 0}, s.q), s.want) << s.q.x << "," << s.q.y;
}

// ---- keeping texts and objects on their data

TEST_F(PlotWindowTest, DoublingThePlotDoublesDistancesAndSizes) {
  PlotTab& t = Cur();
  t.Texts.push_back(Text(150, 130, 200, 150));
  t.Curves[0].SymbolSize = 6;
  PlotCurve big = t.Curves[0];
  // The two symbol sizes lie on either side of the limit: 6 doubles freely to 12, while 12 would
  // become 24 and is held at 18.
  big.SymbolSize = 12;
  t.Curves.push_back(big);
  PlotObject locked = Object(PlotObjectKind::Box, 120, 120, 140, 140);
  locked.Locked = true;
  t.Objects.push_back(locked);
  t.Objects.push_back(Object(PlotObjectKind::Box, 120, 120, 140, 140));
  // Drag the resize handle at (500, 400) to (900, 700): twice the width and height.
  Drag({At(500, 400), At(700, 600), At(900, 700)});
  EXPECT_EQ(t.Settings.PlotClipRect, (SmallRect{100, 100, 900, 700}));
  EXPECT_EQ(t.HMax, 900);
  EXPECT_EQ(t.Texts[0].theRect.Left, 200);  // 50 from the left edge becomes 100
  EXPECT_EQ(t.Texts[0].theRect.Top, 160);
  EXPECT_EQ(t.Texts[0].SizeNo, 24);
  EXPECT_EQ(t.Settings.AxisSizeNo[1], 20);
  EXPECT_EQ(t.Curves[0].SymbolSize, 12);
  EXPECT_EQ(t.Curves[1].SymbolSize, 18);  // 24 clamped
  EXPECT_EQ(t.Objects[0].theRect, ToSmall({120, 120, 140, 140}));  // locked: stays
  // Distances are measured from the plot's top left corner at (100, 100): 20 becomes 40 and 40
  // becomes 80, so the box runs from 140 to 180.
  EXPECT_EQ(t.Objects[1].theRect, ToSmall({140, 140, 180, 180}));
  // Moving the plot moves the locked object too.
  Drag({At(150, 600, false, true), At(190, 620, false, true)});
  EXPECT_EQ(t.Objects[0].theRect, ToSmall({160, 140, 180, 160}));
  EXPECT_EQ(t.Settings.PlotClipRect.Left, 140);
}

TEST_F(PlotWindowTest, ResizeWithCtrlKeepsSizes) {
  PlotTab& t = Cur();
  t.Texts.push_back(Text(150, 130, 200, 150));
  Drag({At(500, 400, false, true), At(900, 700, false, true)});
  EXPECT_EQ(t.Texts[0].SizeNo, 12);
  EXPECT_EQ(t.Settings.AxisSizeNo[1], 10);
  // Ctrl spares only the sizes; the text's distance of 50 from the left edge still doubles to 100.
  EXPECT_EQ(t.Texts[0].theRect.Left, 200);
}

TEST_F(PlotWindowTest, ResizeLeavingTextLeftOfWindowShiftsPlotRight) {
  PlotTab& t = Cur();
  t.Texts.push_back(Text(20, 130, 60, 150));  // 80 left of the plot
  Drag({At(500, 400), At(1300, 700)});        // three times as wide
  // The text would lie at 100 - 240 = -140: everything moves right by 140.
  EXPECT_EQ(t.Texts[0].theRect.Left, 0);
  EXPECT_EQ(t.Settings.PlotClipRect.Left, 240);
}

TEST_F(PlotWindowTest, PlotMoveOfOnePixelDownStoresNothingAndStopsAt50) {
  PlotTab& t = Cur();
  EditOutcome o = Drag({At(300, 300, false, true), At(300, 301, false, true)});
  // A drag this small counts as a click that slipped: no undo state is reported and the plot stays
  // where it was.
  EXPECT_FALSE(o.stored);
  EXPECT_EQ(t.Settings.PlotClipRect.Top, 100);
  env.tabStripHeight = 20;
  o = Drag({At(300, 300, false, true), At(0, 300, false, true), At(-200, 300, false, true)});
  EXPECT_TRUE(o.stored);
  // Moving by the full -500 would put the left edge at -400; it is held at 50. H0 describes the
  // same edge as PlotClipRect.Left, so both must agree.
  EXPECT_EQ(t.Settings.PlotClipRect.Left, 50);
  EXPECT_EQ(t.H0, 50);
}

TEST_F(PlotWindowTest, AxisLimitDrags) {
  PlotTab& t = Cur();
  t.Curves[0].LogLinear[0] = 1;
  // A logarithmic axis cannot start at 0. From 1 to 100 it covers two decades, so the middle pixel
  // stands for 10, where a linear axis would give 50.5.
  t.Curves[0].MinV[0] = 1;
  t.Curves[0].MaxV[0] = 100;
  Drag({At(500, 250), At(300, 250)});  // the upper X limit to the middle pixel
  EXPECT_NEAR(t.Curves[0].MaxV[0], 10.0, 1e-6);  // the axes' logarithm is that of the drawing
  Drag({At(300, 400), At(300, 250)});  // the lower Y limit to the middle
  EXPECT_NEAR(t.Curves[0].MinV[1], 50.0, 1e-9);
  struct Held : PlotDialogHost {
    void MapAxisChange(PlotTab&, int axis, const std::array<double, 2>& lo, const std::array<double, 2>&) override {
      calls.push_back({axis, lo[1]});
    }
    std::vector<std::pair<int, double>> calls;
  } dialogs;
  InstallPlotDialogs(&dialogs);
  Drag({At(300, 100), At(300, 175)});  // the upper Y limit down a quarter
  // The drag before left Y running from 50 to 100, so 75 of the 300 pixels down means 100 - 12.5 =
  // 87.5. The steps of this test build on each other.
  EXPECT_NEAR(t.Curves[0].MaxV[1], 50 + 0.75 * 50, 1e-9);
  // The host was installed after the first two drags, so only this one is counted. It reports axis
  // position 2, the left Y axis, and the Y minimum set above.
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].first, 2);
  EXPECT_NEAR(dialogs.calls[0].second, 50.0, 1e-9);
}

TEST_F(PlotWindowTest, PixelValueMapping) {
  const PlotTab& t = Cur();
  PlotCurve c = t.Curves[0];
  EXPECT_DOUBLE_EQ(PixelToValue(t, 1, 300, c), 50);
  EXPECT_DOUBLE_EQ(PixelToValue(t, 2, 100, c), 100);
  EXPECT_EQ(ValueToPixel(t, 1, c, 25), 200);
  EXPECT_EQ(ValueToPixel(t, 2, c, 25), 325);
  // Far values are held at 32600, which still fits the 16-bit fields of a text's rectangle (at
  // most 32767).
  EXPECT_EQ(ValueToPixel(t, 1, c, 1e300), 32600);
  // With equal limits there is no range to divide by; the same 32600 is expected instead of a
  // failure.
  c.MaxV[0] = c.MinV[0];
  EXPECT_EQ(ValueToPixel(t, 1, c, 5), 32600);
}

// ---- keys

TEST_F(PlotWindowTest, HeldArrowSpeedsUpUnlessCtrl) {
  PlotTab& t = Cur();
  t.Texts.push_back(Text(200, 200, 250, 220));
  t.Texts[0].Selected = true;
  PlotKey k;
  k.code = PlotKeyCode::Right;
  k.nowMs = 100000;
  // Time comes in through nowMs, so the speed-up can be tested without waiting. The first press
  // moves 1 pixel; the two repeats, 500 ms apart, move 10 together.
  editor.Key(k, env);
  EXPECT_EQ(t.Texts[0].theRect.Left, 201);
  k.nowMs += 500;
  editor.Key(k, env);
  k.nowMs += 500;
  editor.Key(k, env);
  EXPECT_EQ(t.Texts[0].theRect.Left, 211);
  k.ctrl = true;
  k.nowMs += 500;
  editor.Key(k, env);
  EXPECT_EQ(t.Texts[0].theRect.Left, 212);
  k.ctrl = false;
  // After a pause of 3 seconds the key no longer counts as held, and the step is back to 1 pixel.
  k.nowMs += 3000;
  editor.Key(k, env);
  EXPECT_EQ(t.Texts[0].theRect.Left, 213);
  EXPECT_EQ(t.UndoType, PlotUndo::Texts);
  // The undo holds the tab's one text; the five key presses do not pile up copies.
  EXPECT_EQ(t.UndoTexts.size(), 1u);
}

TEST_F(PlotWindowTest, ArrowsWithNothingSelected) {
  PlotTab& t = Cur();
  PlotKey k;
  k.code = PlotKeyCode::Right;
  EXPECT_EQ(editor.Key(k, env).changeTab, 1);
  k.code = PlotKeyCode::Left;
  EXPECT_EQ(editor.Key(k, env).changeTab, -1);
  k.code = PlotKeyCode::Up;
  k.ctrl = true;
  // With Ctrl the arrows shift an axis instead of changing tabs, so changeTab stays 0 even though
  // there is no upper X axis to shift.
  EXPECT_EQ(editor.Key(k, env).changeTab, 0);
  EXPECT_EQ(t.Settings.ShiftAxis[0], 0);  // no upper X axis
  PlotCurve upper = t.Curves[0];
  upper.XScale = 2;
  t.Curves.push_back(upper);
  editor.Key(k, env);
  // Up is negative, like pixel y. The two Down presses that follow lead from -1 over 0 to 1.
  EXPECT_EQ(t.Settings.ShiftAxis[0], -1);
  k.code = PlotKeyCode::Down;
  editor.Key(k, env);
  editor.Key(k, env);
  EXPECT_EQ(t.Settings.ShiftAxis[0], 1);
  // Esc clears the error state and the abort flag.
  SetError(kMsgCancelled);
  AbortFlag = true;
  k.code = PlotKeyCode::Escape;
  editor.Key(k, env);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_FALSE(AbortFlag);
}

// ---- rubber band and zoom

TEST_F(PlotWindowTest, BandBelow400SquarePixelsDoesNothing) {
  PlotTab& t = Cur();
  t.Texts.push_back(Text(205, 205, 215, 215));
  // 19 x 21 is 399, one short of the limit, though the band encloses the text; 20 x 20 is exactly
  // 400 and counts.
  Drag({At(200, 200), At(219, 221)});
  EXPECT_FALSE(t.Texts[0].Selected);
  Drag({At(200, 200), At(220, 220)});
  EXPECT_TRUE(t.Texts[0].Selected);
  EXPECT_EQ(editor.SelectionKind(), 1);
}

// Stands in for the user: it keeps each question as caption, question and check box text joined by
// "|", and replies with the answer and tick the test has set.
struct ZoomAlerts : HeadlessAlertHost {
  int AskYesNoWithCheckBox(const std::string& caption, const std::string& question, const std::string& box,
                           bool& checked) override {
    asked.push_back(caption + "|" + question + "|" + box);
    checked = tick;
    return answer;
  }
  std::vector<std::string> asked;
  int answer = kModalYes;
  bool tick = false;
};

TEST_F(PlotWindowTest, ZoomWithoutToolBarAsksThenMakesZoomedTab) {
  ZoomAlerts alerts;
  InstallAlertHost(&alerts);
  // This setting outlives a single test, so it is set here instead of relying on its value.
  ConfirmZoomDuplicate() = true;
  env.toolBarVisible = false;
  PlotTab& t = Cur();
  t.Texts.push_back(Text(150, 150, 170, 160));  // at X 12.5: outside the zoom (30 .. 60)
  t.Texts.push_back(Text(260, 180, 280, 190));  // X 40 stays inside
  alerts.answer = kModalNo;
  // Pixels 220 and 340 are X 120 / 4 = 30 and 240 / 4 = 60; pixels 160 and 280 are Y 100 - 60 / 3
  // = 80 and 100 - 180 / 3 = 40. The answer No must leave the tab count alone.
  Drag({At(220, 160), At(340, 280)});  // X 30 .. 60, Y 80 .. 40
  EXPECT_EQ(plots.Count(), 3);
  ASSERT_EQ(alerts.asked.size(), 1u);
  EXPECT_EQ(alerts.asked[0],
            "Confirm creation of new plot window|Create a zoomed view in duplicate plot window?|Do not show this "
            "dialog again");
  alerts.answer = kModalYes;
  alerts.tick = true;
  const EditOutcome o = Drag({At(220, 160), At(340, 280)});
  EXPECT_TRUE(o.tabsChanged);
  ASSERT_EQ(plots.Count(), 4);
  // Unlike DuplicateTab alone, which leaves the current tab as it is, the zoom goes on to show the
  // new tab.
  EXPECT_EQ(plots.Current, 3);
  EXPECT_FALSE(ConfirmZoomDuplicate());
  const PlotTab& z = plots.Tabs[3];
  EXPECT_EQ(z.UserCaption, "A (zoom)");
  EXPECT_DOUBLE_EQ(z.Curves[0].MinV[0], 30);
  EXPECT_DOUBLE_EQ(z.Curves[0].MaxV[0], 60);
  EXPECT_DOUBLE_EQ(z.Curves[0].Interval[0], 5);  // 4 x 10 > 30, 4 x 5 <= 30
  EXPECT_DOUBLE_EQ(z.Curves[0].MinV[1], 40);
  EXPECT_DOUBLE_EQ(z.Curves[0].MaxV[1], 80);
  ASSERT_EQ(z.Texts.size(), 1u);  // the text left of the band is gone from the new tab only
  EXPECT_EQ(plots.Tabs[0].Texts.size(), 2u);
  // The text keeps its place on the data: X 40 is a third of the way from 30 to 60, so its left
  // edge moves from 260 to 100 + 133 = 233.
  EXPECT_EQ(z.Texts[0].theRect.Left, 100 + RoundEven((40.0 - 30) / 30 * 400));
  // Asked once only: the box was ticked.
  Drag({At(220, 160), At(340, 280)});
  EXPECT_EQ(alerts.asked.size(), 2u);
}

TEST_F(PlotWindowTest, ActiveToolTakesEventsFirst) {
  struct Tool : PlotTool {
    bool Press(PlotTab&, const PlotMouse&) override {
      ++presses;
      // True means the tool has used the event, so the editor neither selects the text under the
      // pointer nor starts a drag.
      return true;
    }
    int presses = 0;
  } tool;
  editor.SetActiveTool(&tool);
  Cur().Texts.push_back(Text(200, 200, 250, 220));
  editor.Press(At(210, 210), env);
  EXPECT_EQ(tool.presses, 1);
  EXPECT_FALSE(Cur().Texts[0].Selected);
  EXPECT_EQ(editor.Mode(), DragMode::None);
}

}  // namespace
}  // namespace zor
