// The edit-mode mouse of a Diagram window: presses, drags and their delay,
// handle resizing and snapping, rubber bands, hot areas and zoom.
#include "diagram/mouse_edit.h"

#include "core/message_ids.h"
#include "diagram/edit_test_fixture.h"
#include "diagram/editing.h"

namespace zor {
namespace {

using namespace edittest;

// Each test works on the fixture's m and sel, which outlive the editors made on them. An editor
// holds only references, so what one drag selects or moves is what the next one finds.
class MouseEditTest : public EditTest {
 protected:
  // A press, moves after the drag delay, and a release.
  void Drag(CanvasPoint from, CanvasPoint to, DiagramKeys keys = {}) {
    // A new editor for each drag starts with no drag state, but sel carries over. A test that
    // drags twice must unselect in between if the second press should start with nothing selected.
    DiagramMouseEditor ed(m, sel, 0);
    ed.Press(from, false, keys, 1000);
    // 400 ms after the press, so past kDragDelayMs (250); an earlier move would leave objects and
    // texts where they are.
    ed.Move(to, keys, 1400);
    ed.Release(to, keys, 1450);
  }
};

// The press already answers Dragging, but both later events come within 250 ms (200 and 240), so
// the 20-pixel travel is ignored. The undo copy belongs to the first real movement, not to the
// press, so a plain click does not replace an older copy.
TEST_F(MouseEditTest, AQuickClickMovesNothingAndTakesNoCopy) {
  m.ObjectList = {Box(100, 100, 200, 150)};
  DiagramMouseEditor ed(m, sel, 0);
  EXPECT_EQ(ed.Press({150, 120}, false, {}, 1000), PressAction::Dragging);
  ed.Move({170, 140}, {}, 1200);
  ed.Release({170, 140}, {}, 1240);
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, (SmallRect{100, 100, 200, 150}));
  EXPECT_FALSE(m.Backup.has_value());
  EXPECT_FALSE(ed.MadeBackup());
  // A real drag moves and takes the copy once.
  Drag({150, 120}, {170, 140});
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, (SmallRect{120, 120, 220, 170}));
  ASSERT_TRUE(m.Backup.has_value());
  // The copy holds the rectangle from before the drag; taken any later, undo would restore a moved
  // box.
  EXPECT_EQ(m.Backup->ObjectList[0].Rec.theRect, (SmallRect{100, 100, 200, 150}));
}

TEST_F(MouseEditTest, DraggingTheBackgroundPictureMovesItWithEverythingOnIt) {
  // Assigns into m instead of making another model, because ed keeps a reference to m and is used
  // again after each reset.
  auto reset = [this] {
    m = DiagramModel{};
    DiagramPicture bg;
    bg.mm = 1;  // extents in pixels as they are
    bg.xExt = 200;
    bg.yExt = 100;
    m.Background = bg;
    m.DiagramOffset = {10, 10};
    DiagramTextRec t;
    // The right and bottom edges are a marker, not coordinates. A move must shift only left and
    // top, or the text would no longer count as unmeasured.
    t.theRect = {300, 50, kUnmeasuredEdge, kUnmeasuredEdge};
    m.TextList.push_back(t);
    m.ObjectList = {Box(250, 20, 280, 40)};
    DiagramButtonRec b;
    // Near enough to the edge that the drag of -30 would give -25, which tests the stop at 0.
    b.HoldLeft = 5;
    b.HoldTop = 300;
    m.ButtonList.push_back(b);
  };
  reset();
  DiagramMouseEditor ed(m, sel, 0);
  ed.SetClientSize(600, 350);
  // The picture covers (10, 10) to (210, 110). The press is inside it and clear of the box, the
  // text and the button, so the picture itself is what gets dragged.
  ASSERT_EQ(ed.Press({100, 60}, false, {}, 1000), PressAction::Dragging);
  EXPECT_EQ(ed.Drag(), DiagramDrag::Background);
  ed.Move({70, 80}, {}, 1400);
  // The pointer went 30 left and 20 down, so the rectangle {10, 10, 210, 110} from the press
  // becomes {-20, 30, 180, 130}.
  EXPECT_EQ(ed.PictureFrame(), (CanvasRect{-20, 30, 180, 130}));
  ed.Release({70, 80}, {}, 1450);
  EXPECT_EQ(m.DiagramOffset, (DiagramPoint{-20, 30}));
  EXPECT_EQ(m.TextList[0].theRect, (SmallRect{270, 70, kUnmeasuredEdge, kUnmeasuredEdge}));
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, (SmallRect{220, 40, 250, 60}));
  EXPECT_EQ(m.ButtonList[0].HoldLeft, 0);  // kept at 0 or more
  EXPECT_EQ(m.ButtonList[0].HoldTop, 320);
  ASSERT_TRUE(m.Backup.has_value());
  EXPECT_EQ(m.Backup->DiagramOffset, (DiagramPoint{10, 10}));
  // With Ctrl only the picture moves; a release where it began moves nothing;
  // Shift or a press beside the picture draws a band.
  reset();
  ed.Press({100, 60}, false, {}, 1000);
  // Ctrl is held only at the release, so that is where picture-only is decided. No Move came
  // before it either: the release applies the last (10, 10) by itself.
  ed.Release({110, 70}, {false, true, false}, 1450);
  EXPECT_EQ(m.DiagramOffset, (DiagramPoint{20, 20}));
  EXPECT_EQ(m.TextList[0].theRect.Left, 300);
  reset();
  ed.Press({100, 60}, false, {}, 1000);
  ed.Release({100, 60}, {}, 1450);
  EXPECT_EQ(m.DiagramOffset, (DiagramPoint{10, 10}));
  ed.Press({100, 60}, false, {true, false, false}, 1000);
  EXPECT_EQ(ed.Drag(), DiagramDrag::Band);
  ed.Escape();
  // Right of the picture's edge at 210 and below its bottom at 110, so the press finds nothing to
  // drag and starts a band.
  ed.Press({240, 300}, false, {}, 1000);
  EXPECT_EQ(ed.Drag(), DiagramDrag::Band);
}

TEST_F(MouseEditTest, HandleDragsAndSnapping) {
  struct Case {
    const char* what;
    DiagramObject object;
    CanvasPoint from, to;
    bool shift;
    SmallRect want;
  };
  // The ratio is height over width: 50 / 100. Widening the box to 200 with Shift therefore has to
  // give a height of 100.
  DiagramObject aspect = Box(0, 0, 100, 50);
  aspect.Rec.AspectRatio = 0.5f;
  // In the first case the left edge would land on 260, beyond the right edge at 200; it stops at
  // 199, so the box never turns inside out, while the top still follows to 120. In the Shift line
  // cases the smaller offset either drops to 0 (10 by 3) or is raised to the larger one (10 by 9
  // gives 10, 10).
  const std::vector<Case> cases = {
      {"top-left past the right edge: 1 pixel wide", Box(100, 100, 200, 150), {100, 100}, {260, 120}, false,
       {199, 120, 200, 150}},
      {"line end 10 right, 3 down with Shift: horizontal", Line(0, 0, 50, 0), {50, 0}, {60, 3}, true, {0, 0, 60, 0}},
      {"line end 10 right, 9 down with Shift: 45 degrees", Line(0, 0, 0, 0), {0, 0}, {10, 9}, true,
       {10, 10, 0, 0}},
      {"right-middle with Shift keeps the aspect", aspect, {100, 25}, {200, 25}, true, {0, 0, 200, 100}},
      {"bottom-middle without Shift", Box(0, 0, 100, 50), {50, 50}, {50, 80}, false, {0, 0, 100, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m = DiagramModel{};
    // Without this the anchor of the previous case would still name an object that has been
    // replaced.
    sel = DiagramSelection{};
    m.ObjectList = {c.object};
    Drag(c.from, c.to, {c.shift, false, false});
    EXPECT_EQ(m.ObjectList[0].Rec.theRect, c.want);
  }
}

TEST_F(MouseEditTest, PolylinePointOrWholePolyline) {
  m.ObjectList = {Poly({{10, 10}, {100, 10}, {100, 80}})};
  Drag({100, 10}, {110, 20});  // the point
  EXPECT_EQ(PolyVertices(m.ObjectList[0].Rec), (std::vector<CanvasPoint>{{10, 10}, {110, 20}, {100, 80}}));
  // The point just dragged leaves the polyline selected; clearing that lets the next press choose
  // its part afresh.
  UnselectAll(W());
  // The first segment now runs from (10, 10) to (110, 20), so at x 50 it lies at y 14. The press
  // is 3 pixels above it and still hits; being away from any vertex, it moves all three points by
  // (5, 5).
  Drag({50, 11}, {55, 16});  // a segment: all points
  EXPECT_EQ(PolyVertices(m.ObjectList[0].Rec), (std::vector<CanvasPoint>{{15, 15}, {115, 25}, {105, 85}}));
}

TEST_F(MouseEditTest, RubberBand) {
  m.ObjectList = {Box(10, 10, 50, 50), Box(100, 10, 200, 50)};
  m.TextList = {Text(20, 60, 40, 70)};
  DiagramMouseEditor ed(m, sel, 0);
  ed.Press({0, 0}, false, {}, 0);
  EXPECT_EQ(ed.Drag(), DiagramDrag::Band);
  ed.Move({150, 80}, {}, 500);
  EXPECT_EQ(ed.Frame(), (CanvasRect{0, 0, 150, 80}));
  ed.Release({150, 80}, {}, 600);
  // The half-enclosed box is left out.
  EXPECT_TRUE(m.ObjectList[0].Rec.Selected);
  EXPECT_FALSE(m.ObjectList[1].Rec.Selected);
  EXPECT_TRUE(m.TextList[0].Selected);
  // The band caught a box and a text, and here the text becomes the anchor.
  EXPECT_EQ(sel.FirstSelectedType, PSelectType::PText);
  // Escape: nothing selected.
  ed.Press({0, 0}, false, {}, 1000);
  ed.Move({300, 300}, {}, 1500);
  ed.Escape();
  // The release still arrives after Escape. If the band were still alive, it would enclose both
  // boxes and the text and select them.
  ed.Release({300, 300}, {}, 1600);
  EXPECT_EQ(NAllSelected(m, 0), 0);
}

// Ctrl takes the object out of the selection, so nothing is left to drag and the press answers
// DoneSelection. Index and type of the anchor are cleared together, so no later step works from an
// object that is no longer selected.
TEST_F(MouseEditTest, CtrlClickOnTheOnlySelectedObjectClearsTheAnchor) {
  m.ObjectList = {Box(10, 10, 50, 50)};
  DiagramMouseEditor ed(m, sel, 0);
  ed.Press({20, 20}, false, {}, 0);
  ed.Release({20, 20}, {}, 10);
  EXPECT_EQ(sel.FirstSelectedType, PSelectType::PObject);
  EXPECT_EQ(ed.Press({20, 20}, false, {false, true, false}, 1000), PressAction::DoneSelection);
  EXPECT_FALSE(m.ObjectList[0].Rec.Selected);
  EXPECT_EQ(sel.FirstSelected, -1);
  EXPECT_EQ(sel.FirstSelectedType, PSelectType::pNone);
}

TEST_F(MouseEditTest, RightClicksChooseTheMenus) {
  m.ObjectList = {Poly({{10, 10}, {100, 10}, {100, 80}})};
  DiagramMouseEditor ed(m, sel, 0);
  EXPECT_EQ(ed.Press({100, 10}, true, {}, 0), PressAction::ObjectMenu);
  // The press is on a vertex, where a point can be both added and deleted; flipping is not offered
  // for this polyline.
  EXPECT_TRUE(ed.Menu().AddPoint && ed.Menu().DeletePoint);
  EXPECT_FALSE(ed.Menu().FlipH);
  UnselectAll(W());
  EXPECT_EQ(ed.Press({300, 300}, true, {}, 0), PressAction::DoubleClick);
}

TEST_F(MouseEditTest, ControlsSelectAndMove) {
  DiagramCheckBoxRec c;
  c.HoldLeft = 10, c.HoldTop = 10, c.Width = 80, c.Height = 20;
  DiagramButtonRec b;
  b.HoldLeft = 200, b.HoldTop = 10, b.Width = 60, b.Height = 25;
  m.CheckButtonList = {c};
  m.ButtonList = {b};
  DiagramMouseEditor ed(m, sel, 0);
  ed.Press({20, 15}, false, {}, 0);
  EXPECT_TRUE(m.CheckButtonList[0].Selected);
  // No release came between the two presses; the second simply starts over from its own point and
  // time.
  ed.Press({210, 15}, false, {true, false, false}, 0);  // Shift adds
  EXPECT_TRUE(m.CheckButtonList[0].Selected && m.ButtonList[0].Selected);
  // The travel is (-210, -15). The button would go to (-10, -5) and the check box to (-200, -5);
  // as a button was pressed, both stop at 0.
  ed.Move({0, 0}, {}, 1000);  // far up and left: they stop at 0
  ed.Release({0, 0}, {}, 1000);
  EXPECT_EQ(m.ButtonList[0].HoldLeft, 0);
  EXPECT_EQ(m.ButtonList[0].HoldTop, 0);
  EXPECT_EQ(m.CheckButtonList[0].HoldTop, 0);
  // Both controls now start at (0, 0). The check box is 20 high and the button 25, so y 22 hits
  // only the button.
  ed.Press({30, 22}, false, {false, true, false}, 2000);  // Ctrl toggles off
  EXPECT_FALSE(m.ButtonList[0].Selected);
}

TEST_F(MouseEditTest, HotAreas) {
  names.name = "  Area1";
  // The limit is on the area, not on the sides: 5 x 9 is dropped, while 5 x 10 is exactly 50 and
  // kept.
  EXPECT_EQ(FinishHotArea(m, 0, {0, 0, 5, 9}), -1);  // 45 square pixels
  EXPECT_EQ(FinishHotArea(m, 0, {0, 0, 5, 10}), 0);
  EXPECT_EQ(m.HotAreaList[0].Name, "Area1");
  EXPECT_EQ(names.caption, LoadMessage(kMsgEnterHotAreaName));
  EXPECT_EQ(names.prompt, "Name: ");
  ASSERT_EQ(m.HotAreaWindows.size(), 1u);
  // Window 0 is the one being edited, so the first child window gets number 1.
  EXPECT_EQ(m.HotAreaWindows[0].DiagramWindowNo, 1);
  EXPECT_EQ(m.HotAreaWindows[0].Caption, "Area1");
  // Overlap: No cancels.
  alerts.answers = {kModalNo};
  EXPECT_EQ(FinishHotArea(m, 0, {2, 2, 40, 40}), -1);
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0], "The area you have defined overlaps the area created for Area1.  Continue?");
  // An empty name cancels.
  names.name = "   ";
  // The name is trimmed before it is tested, so blanks count as empty and cancel.
  EXPECT_EQ(FinishHotArea(m, 0, {100, 100, 150, 150}), -1);
  // The same name in other case shares the child window.
  names.name = "area1";
  EXPECT_EQ(FinishHotArea(m, 0, {100, 100, 150, 150}), 1);
  // Two areas can point at one child window, so a Form is not owned by a single area.
  EXPECT_EQ(m.HotAreaList[1].Form, m.HotAreaList[0].Form);
  EXPECT_EQ(m.HotAreaWindows.size(), 1u);
  // Drawn with the mouse: Ctrl+Shift starts a frame.
  names.name = "Area3";
  DiagramMouseEditor ed(m, sel, 0);
  ed.Press({300, 300}, false, {true, true, false}, 0);
  EXPECT_EQ(ed.Drag(), DiagramDrag::HotArea);
  ed.Move({340, 320}, {true, true, false}, 10);
  // Only 20 ms after the press: the drag delay does not hold back a hot-area frame.
  EXPECT_EQ(ed.Release({340, 320}, {true, true, false}, 20), 2);
  EXPECT_EQ(m.HotAreaList[2].theRect, (SmallRect{300, 300, 340, 320}));
}

TEST_F(MouseEditTest, ZoomScalesAndShiftsTheDrawing) {
  m.ObjectList = {Box(50, 40, 150, 90), Line(100, 100, 200, 200)};
  m.ObjectList[1].Rec.Curvature = 8;
  m.TextList = {Text(60, 50, 9999, 9999)};
  m.TextList[0].SizeNo = 8;
  DiagramButtonRec b;
  b.HoldLeft = 300, b.HoldTop = 40, b.Width = 60, b.Height = 20;
  m.ButtonList = {b};
  // The extent starts at (50, 40), so each point becomes ((x - 50) * 2, (y - 40) * 2). The line's
  // (100, 100) goes to (100, 120) and the button's left edge from 300 to 500. The text's 9999
  // edges are left unscaled, and the curvature goes from 8 to 10, not to 16.
  ASSERT_TRUE(ZoomWindow(m, 0, 2.0, 600, 350, false));
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, (SmallRect{0, 0, 200, 100}));
  EXPECT_EQ(m.ObjectList[1].Rec.theRect, (SmallRect{100, 120, 300, 320}));
  EXPECT_EQ(m.ObjectList[1].Rec.Curvature, 10);
  EXPECT_EQ(m.TextList[0].theRect, (SmallRect{20, 20, 9999, 9999}));
  EXPECT_EQ(m.TextList[0].SizeNo, 16);
  EXPECT_EQ(m.ButtonList[0].HoldLeft, 500);
  EXPECT_EQ(m.ButtonList[0].Width, 120);
  const CanvasRect e = DrawingExtent(m, 0);
  EXPECT_EQ(e.left, 0);
  EXPECT_EQ(e.top, 0);
  // Undo gives texts and objects back, not buttons.
  UndoDiagram(m, 0);
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, (SmallRect{50, 40, 150, 90}));
  EXPECT_EQ(m.TextList[0].SizeNo, 8);
  EXPECT_EQ(m.ButtonList[0].HoldLeft, 500);
  // Half size: a size-8 text gets 6.
  ZoomWindow(m, 0, 0.5, 600, 350, false);
  // Plain halving would give 4, so small texts do not shrink in step with the drawing.
  EXPECT_EQ(m.TextList[0].SizeNo, 6);
}

TEST_F(MouseEditTest, ZoomFitAndBackgroundOnly) {
  // An empty drawing gives no extent to fit, and this is found out before the undo copy is taken,
  // so a failed zoom leaves the copy alone.
  EXPECT_FALSE(ZoomWindow(m, 0, -1, 600, 350, false));
  EXPECT_FALSE(m.Backup.has_value());
  m.ObjectList = {Box(0, 0, 100, 50)};
  m.Background = DiagramPicture{8, 400, 200, {}};
  ASSERT_TRUE(ZoomWindow(m, 0, 2.0, 600, 350, true));
  EXPECT_EQ(m.Background->xExt, 800);
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, (SmallRect{0, 0, 100, 50}));
  // Fit: the smaller of (615 - 15) / 100 and (350 - 15) / 50.
  ASSERT_TRUE(ZoomWindow(m, 0, -1, 615, 350, false));
  // The factors are 6 across and 6.7 down; taking the smaller keeps the whole drawing inside the
  // client area.
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, (SmallRect{0, 0, 600, 300}));
}

TEST_F(MouseEditTest, StatusTextNamesTheItem) {
  m.ObjectList = {Box(0, 0, 50, 50), Poly({{100, 100}, {150, 100}, {150, 150}, {100, 100}}, false)};
  m.TextList = {Text(200, 0, 260, 20)};
  EXPECT_EQ(DescribeItemAt(m, 0, {20, 20}), " Rectangle");
  // 10 pixels from both the top and the right edge, so the inside of a closed polyline counts as a
  // hit, not just its outline.
  EXPECT_EQ(DescribeItemAt(m, 0, {140, 110}), " Polygon");
  EXPECT_EQ(DescribeItemAt(m, 0, {210, 5}), " Static text item");
  EXPECT_EQ(DescribeItemAt(m, 0, {400, 400}), "");
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

using namespace edittest;

// Selection flags are set directly on both buttons and the check box, with no anchor in sel; the
// press of each test supplies it. The radio group stays unselected.
class ControlEditTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    DiagramButtonRec b;
    b.Width = 60, b.Height = 20;
    b.HoldLeft = 100, b.HoldTop = 10;
    DiagramButtonRec locked = b;
    locked.HoldLeft = 5, locked.HoldTop = 200;
    locked.Locked = true;
    m.ButtonList = {b, locked};
    DiagramCheckBoxRec c;
    c.HoldLeft = 8, c.HoldTop = 100, c.Width = 80, c.Height = 20;
    m.CheckButtonList = {c};
    DiagramRadioGroupRec r;
    r.HoldLeft = 300, r.HoldTop = 100, r.Width = 100, r.Height = 60;
    m.RadioGroupList = {r};
    for (auto& x : m.ButtonList) x.Selected = true;
    m.CheckButtonList[0].Selected = true;
  }
  void DragControl(CanvasPoint from, CanvasPoint to) {
    DiagramMouseEditor ed(m, sel, 0);
    ed.Press(from, false, {true, false, false}, 0);  // Shift keeps the others selected
    ed.Move(to, {}, 1000);
    ed.Release(to, {}, 1000);
  }
};

// The first drag is -20: the button goes from 100 to 80 and the check box from 8 to 0, not -12.
// The second is -10 and starts from those places, taking the locked button from 5 to -5.
TEST_F(ControlEditTest, DraggingAButtonOrACheckBox) {
  // A button: the locked button stays, the check box stops at 0.
  DragControl({110, 15}, {90, 15});
  EXPECT_EQ(m.ButtonList[0].HoldLeft, 80);
  EXPECT_EQ(m.ButtonList[1].HoldLeft, 5);
  EXPECT_EQ(m.CheckButtonList[0].HoldLeft, 0);
  // A check box: the locked button moves along, nothing stops at 0.
  DragControl({10, 105}, {0, 105});
  EXPECT_EQ(m.ButtonList[1].HoldLeft, -5);
  EXPECT_EQ(m.CheckButtonList[0].HoldLeft, -10);
  EXPECT_EQ(m.ButtonList[0].HoldLeft, 70);
}

TEST_F(ControlEditTest, RadioGroupCornerResizes) {
  DiagramMouseEditor ed(m, sel, 0);
  ed.Press({400 - 3, 160 - 2}, false, {}, 0);
  EXPECT_EQ(ed.Drag(), DiagramDrag::ControlResize);
  ed.Move({410, 170}, {}, 1000);
  ed.Release({410, 170}, {}, 1000);
  // The width grows by the pointer's travel, 410 - 397 = 13, not to the pointer's position, which
  // would give 110. The group therefore does not jump when caught a few pixels off its corner.
  EXPECT_EQ(m.RadioGroupList[0].Width, 113);
  EXPECT_EQ(m.RadioGroupList[0].HoldLeft, 300);
  // The right edge is now at 413, so this press is 19 pixels inside it and drags the whole group.
  ed.Press({400 - 6, 160 - 2}, false, {}, 2000);
  EXPECT_EQ(ed.Drag(), DiagramDrag::Controls);
}

TEST_F(ControlEditTest, RightClickOnAGroupedCheckBoxNamesItsGroup) {
  m.ObjectList = {Obj(PlotObjectKind::Group, 0, 0, 0, 0)};
  m.ObjectList[0].GroupList = {88, 88, 88, 0, 88, 88};
  // The check box belongs to object 0, which is in no further group, so 0 is also the outermost
  // group reported. The kind still names the check box itself.
  m.CheckButtonList[0].inGroup = 0;
  DiagramMouseEditor ed(m, sel, 0);
  EXPECT_EQ(ed.Press({10, 105}, true, {}, 0), PressAction::ControlDialog);
  EXPECT_EQ(ed.PressedControl().kind, PSelectType::PCB);
  EXPECT_EQ(ed.PressedControl().group, 0);
}

TEST_F(ControlEditTest, StatusTextsByKind) {
  struct Case {
    TButtonType type;
    int tag, link;
    const char* file;
    std::string want;
  };
  const std::vector<Case> cases = {
      {TButtonType::PlotBButton, 3, 0, "", " Show plot 3"},
      {TButtonType::LinkBButton, 0, 2, "next.zor", " Run ZOR file next.zor"},
      {TButtonType::LinkBButton, 0, 4, "tour", " Open child window tour"},
      {TButtonType::PrintBButton, 0, 0, "", " Print "},
      {TButtonType::CalcBButton, 0, 0, "", " Solve "},
      {TButtonType::CalcBButton, 1, 0, "", " Solve table 7"},
      {TButtonType::HelpBButton, 0, 0, "help.htm", " Open help file help.htm"},
      {TButtonType::LoadBButton, 0, 0, "", " Load "},
  };
  for (const Case& c : cases) {
    DiagramButtonRec& b = m.ButtonList[0];
    b.ButtonType = c.type;
    b.Tag = c.tag;
    b.LinkButtonNo = c.link;
    b.LinkButtonFileName = c.file;
    // Set for every case, but only the Solve button with Tag 1 shows it; with Tag 0 the text has
    // no table number.
    b.CalcButtonTableID = 7;
    EXPECT_EQ(DescribeItemAt(m, 0, {110, 15}), c.want);
  }
  EXPECT_EQ(DescribeItemAt(m, 0, {10, 105}), " Check box ");
  EXPECT_EQ(DescribeItemAt(m, 0, {310, 110}), " Radio button group ");
}

}  // namespace
}  // namespace zor
