// The Diagram's drawing tools: the look of new shapes, Shift snapping, the
// rules that end a polyline or close a polygon, the point limit, scrolled
// windows and repeat mode.
#include "diagram/draw_tools.h"

#include "core/message_ids.h"
#include "diagram/edit_test_fixture.h"

namespace zor {
namespace {

using namespace edittest;

class DrawToolsTest : public EditTest {
 protected:
  int Line(PixelPoint from, PixelPoint to, bool shift = false, PixelPoint scroll = {}) {
    DiagramShapeTool t(W(), DiagramTool::Line, scroll);
    t.Press(from, true);
    t.Move(to, shift);
    return t.Release(to, shift, 0);
  }
};

TEST_F(DrawToolsTest, FirstLineLookAndLaterLinesCopyIt) {
  ASSERT_EQ(Line({0, 0}, {50, 50}), 0);
  const PlotObject& o = m.ObjectList[0].Rec;
  EXPECT_EQ(o.ObjectType, static_cast<uint8_t>(PlotObjectKind::Line));
  EXPECT_EQ(o.LineNo, 1);
  EXPECT_EQ(o.LineColor, 0u);
  EXPECT_EQ(o.FillColor, 0xFFFFFFu);
  EXPECT_EQ(o.Curvature, 3);
  EXPECT_TRUE(o.SingleArrow);
  EXPECT_EQ(o.ArrowHead, 0);
  m.ObjectList[0].Rec.LineColor = 0xFF;
  m.ObjectList[0].Rec.ArrowHead = 2;
  m.ObjectList[0].Rec.Angle = 30;
  ASSERT_EQ(Line({0, 0}, {10, 10}), 1);
  EXPECT_EQ(m.ObjectList[1].Rec.LineColor, 0xFFu);
  EXPECT_EQ(m.ObjectList[1].Rec.ArrowHead, 2);
  EXPECT_EQ(m.ObjectList[1].Rec.Angle, 0);
  EXPECT_TRUE(m.Backup.has_value());
}

TEST_F(DrawToolsTest, ShiftSnapsLines) {
  struct Case {
    PixelPoint to;
    SmallRect want;
  };
  for (const Case& c : std::vector<Case>{{{100, 40}, {0, 0, 100, 0}}, {{40, 100}, {0, 0, 0, 100}},
                                         {{100, 60}, {0, 0, 100, 100}}}) {
    m = DiagramModel{};
    Line({0, 0}, c.to, true);
    EXPECT_EQ(m.ObjectList[0].Rec.theRect, c.want);
  }
}

TEST_F(DrawToolsTest, RectangleKeepsItsCornersAndScrollOffsets) {
  DiagramShapeTool t(W(), DiagramTool::Rectangle, {30, 50});
  t.Press({100, 80}, true);
  t.Move({10, 10}, false);
  ASSERT_EQ(t.Release({10, 10}, false, 0), 0);
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, (SmallRect{130, 130, 40, 60}));
  EXPECT_EQ(m.ObjectList[0].Rec.Curvature, 0);
  EXPECT_EQ(t.State(), EntryState::Finished);
}

TEST_F(DrawToolsTest, PolylineEndsAndPolygonCloses) {
  {  // a second release within 100 ms ends an open polyline
    DiagramShapeTool t(W(), DiagramTool::PolyLine, {30, 50});
    t.Press({10, 10}, true);
    EXPECT_EQ(t.Release({10, 10}, false, 1000), -1);
    EXPECT_EQ(t.Release({60, 10}, false, 1500), -1);
    EXPECT_EQ(t.Release({60, 40}, false, 1550), 0);
    EXPECT_EQ(PolyVertices(m.ObjectList[0].Rec),
              (std::vector<CanvasPoint>{{40, 60}, {90, 60}, {90, 90}}));
  }
  {  // a release within 1 pixel of the last point ends it, unadded
    DiagramShapeTool t(W(), DiagramTool::PolyLine, {});
    t.Press({10, 10}, true);
    t.Release({10, 10}, false, 0);
    t.Release({50, 10}, false, 500);
    EXPECT_EQ(t.Release({51, 11}, false, 1000), 1);
    EXPECT_EQ(m.ObjectList[1].Rec.NPts, 2);
  }
  {  // Return ends it
    DiagramShapeTool t(W(), DiagramTool::PolyLine, {});
    t.Press({10, 10}, true);
    t.Release({10, 10}, false, 0);
    t.Release({50, 10}, false, 500);
    EXPECT_EQ(t.Enter(), 2);
  }
  {  // a polygon closes within 3 pixels of its first point, exactly on it
    DiagramShapeTool t(W(), DiagramTool::Polygon, {});
    t.Press({10, 10}, true);
    t.Release({10, 10}, false, 0);
    t.Release({100, 10}, false, 500);
    t.Release({100, 100}, false, 1000);
    EXPECT_EQ(t.Release({12, 13}, false, 1500), 3);
    const auto pts = PolyVertices(m.ObjectList[3].Rec);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts.back(), (CanvasPoint{10, 10}));
    EXPECT_EQ(m.ObjectList[3].Rec.FillColor, 0x00FF00u);
    EXPECT_FALSE(m.ObjectList[3].Rec.SingleArrow);
  }
}

TEST_F(DrawToolsTest, FiveHundredPointsAtMost) {
  DiagramShapeTool t(W(), DiagramTool::PolyLine, {});
  t.Press({0, 0}, true);
  int index = -1;
  for (int i = 0; i < 501 && index < 0; ++i) index = t.Release({(i % 2) * 10, i * 3}, false, i * 1000);
  ASSERT_EQ(index, 0);
  EXPECT_EQ(m.ObjectList[0].Rec.NPts, 500);
  ASSERT_FALSE(alerts.shown.empty());
  EXPECT_EQ(alerts.shown.back(), "A polyline or polygon object has a maximum of 500 points.");
  // Add Point on 500 points warns and adds nothing.
  sel.SelectedObjectNo = 0;
  m.ObjectList[0].Rec.SelectedPt = 3;
  alerts.shown.clear();
  EXPECT_FALSE(DiagramAddPoint(W()));
  EXPECT_EQ(alerts.shown.size(), 1u);
  EXPECT_TRUE(DiagramDeletePoint(W()));
  EXPECT_EQ(m.ObjectList[0].Rec.NPts, 499);
}

TEST_F(DrawToolsTest, EscapeRemovesTheShapeAndEndsRepeat) {
  DiagramShapeTool t(W(), DiagramTool::Line, {}, true);
  t.Press({0, 0}, true);
  EXPECT_EQ(t.Release({20, 20}, false, 0), 0);
  EXPECT_EQ(t.State(), EntryState::Waiting);  // repeat: the next line waits
  EXPECT_TRUE(t.Repeat());
  t.Press({5, 5}, true);
  t.Move({50, 50}, false);
  t.Escape();
  EXPECT_EQ(t.State(), EntryState::Cancelled);
  EXPECT_FALSE(t.Repeat());
  EXPECT_EQ(m.ObjectList.size(), 1u);
  // A right press before the first point cancels a polyline.
  DiagramShapeTool p(W(), DiagramTool::PolyLine, {});
  p.RightPress();
  EXPECT_EQ(p.State(), EntryState::Cancelled);
}

}  // namespace
}  // namespace zor

// The check box and radio group tools: placement from a drag in a scrolled
// window, the selected control that opens its dialog instead, and the
// records made from the accepted dialogs.
namespace zor {
namespace {

TEST(DiagramControlTools, DragPlacesTheDialogInDiagramCoordinates) {
  struct Case {
    PixelPoint a, b, scroll;
    std::string left, top;
    int width, height;  // the radio group's
  };
  for (const Case& c : std::vector<Case>{
           {{10, 10}, {210, 90}, {30, 50}, "40", "60", 200, 80},  // scrolled window
           {{210, 90}, {10, 10}, {0, 0}, "10", "10", 200, 80},    // dragged up and left
           {{40, 40}, {44, 42}, {0, 0}, "40", "40", 457, 100},    // a click keeps the default size
       }) {
    const CanvasRect r = ControlDragRect(c.a, c.b, c.scroll);
    CheckBoxDialogModel cb;
    cb.Caption = "old";
    PlaceCheckBoxDialog(cb, r);
    EXPECT_EQ(cb.Left, c.left);
    EXPECT_EQ(cb.Top, c.top);
    EXPECT_TRUE(cb.isNew);
    EXPECT_EQ(cb.Caption, "");
    RadioDialogModel rd;
    PlaceRadioDialog(rd, r);
    EXPECT_EQ(rd.Left, c.left);
    EXPECT_EQ(rd.Top, c.top);
    EXPECT_EQ(rd.Width, c.width);
    EXPECT_EQ(rd.Height, c.height);
    EXPECT_EQ(rd.Buttons.size(), 3u);
  }
}

TEST(DiagramControlTools, SelectedControlOfTheWindowOnly) {
  DiagramModel m;
  m.CheckButtonList.resize(3);
  m.CheckButtonList[0].Selected = true;
  m.CheckButtonList[0].WindowNo = 1;
  m.CheckButtonList[2].Selected = true;
  EXPECT_EQ(SelectedCheckBox(m, 0), 2);
  EXPECT_EQ(SelectedCheckBox(m, 1), 0);
  EXPECT_EQ(SelectedCheckBox(m, 2), -1);
  m.RadioGroupList.resize(2);
  EXPECT_EQ(SelectedRadioGroup(m, 0), -1);
  m.RadioGroupList[1].Selected = true;
  EXPECT_EQ(SelectedRadioGroup(m, 0), 1);
}

TEST(DiagramControlTools, NewControlsFromTheirDialogs) {
  CheckBoxDialogModel d;
  PlaceCheckBoxDialog(d, ControlDragRect({10, 10}, {20, 20}, {30, 50}));
  d.Caption = "Pump on";
  d.FontSize = 14;
  d.Italic = true;
  d.Checked = {"X = 1"};
  d.Unchecked = {"X = 0"};
  ASSERT_EQ(d.Ok(), DialogField::None);
  const DiagramCheckBoxRec c = NewDiagramCheckBox(d, 2, 60, 17);
  EXPECT_EQ(c.WindowNo, 2);
  EXPECT_EQ(c.HoldLeft, 40);
  EXPECT_EQ(c.HoldTop, 60);
  EXPECT_EQ(c.Width, 60 + 2 * 14 + 25);
  EXPECT_EQ(c.Height, 17);
  EXPECT_EQ(c.FontStyle, 3);  // bold by default, italic chosen
  EXPECT_EQ(c.DoWhenChecked, (std::vector<std::string>{"X = 1"}));
  EXPECT_EQ(c.DowhenNotChecked, (std::vector<std::string>{"X = 0"}));
  EXPECT_EQ(c.inGroup, -1);
  EXPECT_FALSE(c.Locked || c.HoldLocked || c.HoldHidden || c.Selected || c.Checked);

  RadioDialogModel r;
  PlaceRadioDialog(r, ControlDragRect({0, 0}, {300, 120}, {0, 0}));
  r.Caption = "Fluid";
  r.SetButtonCount(4);
  r.SelectButton(2);
  ASSERT_EQ(r.Ok(), DialogField::None);
  const DiagramRadioGroupRec g = NewDiagramRadioGroup(r, 0);
  EXPECT_EQ(g.Items.size(), 4u);
  EXPECT_EQ(g.DowhenChecked.size(), 4u);
  EXPECT_EQ(g.ItemIndex, 2);
  EXPECT_EQ(g.LastButtonChecked, 2);
  EXPECT_EQ(g.Width, 300);
  EXPECT_EQ(g.Height, r.Height);  // the button count sizes the sample anew
  EXPECT_EQ(g.Color, kDiagramWhite);
  EXPECT_EQ(g.inGroup, -1);
  EXPECT_FALSE(g.Locked);
}

}  // namespace
}  // namespace zor
