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
