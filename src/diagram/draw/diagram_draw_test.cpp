// The Diagram's objects, hot areas and grid as drawn on a recording canvas.
#include "diagram/draw/diagram_draw.h"

#include <gtest/gtest.h>

#include <map>

namespace zor {
namespace {

using Op = RecordingCanvas::Op;

// The map is captured by value, so the returned function stays usable after its argument is gone.
// A number missing from the map yields no value at all, which is a different case from a value of
// 0.
DiagramValueFn Values(std::map<int, double> v) {
  return [v](int n) -> std::optional<double> {
    auto it = v.find(n);
    if (it == v.end()) return std::nullopt;
    return it->second;
  };
}

// Line style 1 gives every object an outline until a test picks another style. The coordinates are
// narrowed to int16_t, so they must fit that range.
DiagramObject Obj(PlotObjectKind kind, int l, int t, int r, int b) {
  DiagramObject o;
  o.Rec.ObjectType = static_cast<uint8_t>(kind);
  o.Rec.theRect = {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
  o.Rec.LineNo = 1;
  return o;
}

// Fills the raw point buffer at its full fixed size and leaves the unused tail zero. Each point
// takes 8 bytes, x and then y, as 32-bit little-endian numbers; point 1 thus lies in bytes 8 to
// 15. NPts tells how many of them count.
void SetPoints(PlotObject& o, const std::vector<CanvasPoint>& pts) {
  o.Points.assign(kPolylinePointBytes, 0);
  o.NPts = static_cast<int16_t>(pts.size());
  auto put = [&](size_t at, int v) {
    for (int i = 0; i < 4; ++i) o.Points[at + i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  };
  for (size_t i = 0; i < pts.size(); ++i) put(8 * i, pts[i].x), put(8 * i + 4, pts[i].y);
}

std::vector<Op> Ops(const RecordingCanvas& c) {
  std::vector<Op> ops;
  for (const auto& it : c.items) ops.push_back(it.op);
  return ops;
}

TEST(DiagramDraw, LineStylesDecideWhatALineAndABoxDraw) {
  DiagramModel m;
  m.ObjectList.push_back(Obj(PlotObjectKind::Line, 0, 0, 100, 0));
  m.ObjectList[0].Rec.ArrowHead = static_cast<uint8_t>(ArrowHeadType::Filled);
  m.ObjectList[0].Rec.SingleArrow = true;
  const DiagramDrawContext edit;

  // Style 0: only the arrow head.
  m.ObjectList[0].Rec.LineNo = 0;
  RecordingCanvas c0;
  DrawDiagramObjects(c0, m, 0, edit, Values({}));
  // Without this check the loop below would pass on an empty recording and prove nothing about the
  // arrow head.
  ASSERT_FALSE(c0.items.empty());
  for (const auto& it : c0.items) EXPECT_NE(it.op, Op::Line);

  // Style 4: a dashed line in pieces.
  m.ObjectList[0].Rec.LineNo = 4;
  // The arrow head has to go here, since the loop below demands that every recorded item is a line
  // piece.
  m.ObjectList[0].Rec.ArrowHead = 0;
  RecordingCanvas c4;
  DrawDiagramObjects(c4, m, 0, edit, Values({}));
  EXPECT_GT(c4.items.size(), 3u);
  for (const auto& it : c4.items) EXPECT_EQ(it.op, Op::Line);

  // Style 9: nothing but the selection marks.
  m.ObjectList[0].Rec.LineNo = 9;
  m.ObjectList[0].Rec.Selected = true;
  RecordingCanvas c9;
  DrawDiagramObjects(c9, m, 0, edit, Values({}));
  EXPECT_EQ(Ops(c9), (std::vector<Op>{Op::Rectangle, Op::Rectangle}));

  // A box with style 4 has no outline.
  DiagramModel boxes;
  boxes.ObjectList.push_back(Obj(PlotObjectKind::Box, 0, 0, 50, 30));
  boxes.ObjectList[0].Rec.LineNo = 4;
  RecordingCanvas cb;
  DrawDiagramObjects(cb, boxes, 0, edit, Values({}));
  // The box is still recorded as one item: its shape goes to the canvas with an empty pen instead
  // of being skipped.
  ASSERT_EQ(cb.items.size(), 1u);
  EXPECT_EQ(cb.items[0].op, Op::RoundRect);
  EXPECT_EQ(cb.items[0].pen.kind, PenKind::None);
}

TEST(DiagramDraw, RunModeHidesMovesAndKeepsGroupMembers) {
  DiagramModel m;
  DiagramObject group = Obj(PlotObjectKind::Group, 0, 0, 0, 0);
  group.Rec.HideVarNo = 1;
  m.ObjectList.push_back(group);
  DiagramObject member = Obj(PlotObjectKind::Box, 10, 10, 40, 40);
  member.Rec.HideVarNo = 2;
  // The group was pushed first, so it has index 0 in ObjectList, and that is the number the member
  // carries.
  member.InGroup = 0;
  m.ObjectList.push_back(member);
  DiagramObject gone = Obj(PlotObjectKind::Circle, 10, 10, 40, 40);
  // The first of the four numbers names the variable that gives the left edge. The circle is 30
  // wide, so a value of 100 puts it at 100 to 130, while -30 puts it at -30 to 0, outside the
  // canvas.
  gone.Rec.VarNo = {3, 0, 0, 0};
  m.ObjectList.push_back(gone);
  DiagramObject other = Obj(PlotObjectKind::Box, 0, 0, 5, 5);
  other.Rec.WindowNo = 2;  // another window's object
  m.ObjectList.push_back(other);

  const DiagramDrawContext run{.editMode = false};
  RecordingCanvas c;
  DrawDiagramObjects(c, m, 0, run, Values({{1, 0}, {2, 1}, {3, -30}}));
  ASSERT_EQ(Ops(c), (std::vector<Op>{Op::RoundRect}));  // the member; the circle moved off entirely
  EXPECT_EQ(c.items[0].pts[0], (CanvasPoint{10, 10}));

  RecordingCanvas moved;
  // Variable 2 is left out this time, so the member's own hide variable has no value, and the
  // member is still expected ahead of the circle.
  DrawDiagramObjects(moved, m, 0, run, Values({{1, 0}, {3, 100}}));
  ASSERT_EQ(moved.items.size(), 2u);
  EXPECT_EQ(moved.items[1].op, Op::Ellipse);
  EXPECT_EQ(moved.items[1].pts[0], (CanvasPoint{100, 10}));
  EXPECT_EQ(moved.items[1].pts[1], (CanvasPoint{130, 40}));
}

TEST(DiagramDraw, TurnedWhiteBoxShowsWhatIsBelowAndStoresItsCorners) {
  DiagramModel m;
  DiagramObject below = Obj(PlotObjectKind::Circle, 0, 0, 100, 100);
  below.Rec.FillStyleNo = 1;
  below.Rec.FillColor = 0x0000FF;  // red, stored as BGR
  m.ObjectList.push_back(below);
  DiagramObject box = Obj(PlotObjectKind::Box, 20, 20, 80, 60);
  box.Rec.FillStyleNo = 1;
  box.Rec.FillColor = kDiagramWhite;
  box.Rec.Angle = 30;
  m.ObjectList.push_back(box);
  RecordingCanvas c;
  DrawDiagramObjects(c, m, 0, DiagramDrawContext{}, Values({}));
  ASSERT_EQ(Ops(c), (std::vector<Op>{Op::Ellipse, Op::Polygon}));
  EXPECT_EQ(c.items[0].brush.rgb, 0xFF0000u);
  // A white fill on a turned box is expected as a clear brush, so the circle beneath stays
  // visible.
  EXPECT_EQ(c.items[1].brush.kind, BrushKind::Clear);
  EXPECT_EQ(c.items[1].pts.size(), 4u);
  const auto& rr = m.ObjectList[1].Rec.RotatedRect;
  EXPECT_EQ(c.items[1].pts[0], (CanvasPoint{rr[0].X, rr[0].Y}));
  EXPECT_NE(rr[0].X, 20);
  // The ratio is height over width of the unturned rectangle: 60 - 20 = 40 over 80 - 20 = 60.
  EXPECT_FLOAT_EQ(m.ObjectList[1].Rec.AspectRatio, 40.0f / 60.0f);
}

TEST(DiagramDraw, SmoothPolylineIsABezierThroughWholeSegments) {
  DiagramModel m;
  DiagramObject p = Obj(PlotObjectKind::PolyLine, 0, 0, 0, 0);
  p.Rec.SingleArrow = true;
  p.Rec.Smooth = true;
  SetPoints(p.Rec, {{0, 0}, {10, 5}, {20, 0}, {30, 5}, {40, 0}, {50, 5}});
  m.ObjectList.push_back(p);
  RecordingCanvas run;
  DrawDiagramObjects(run, m, 0, DiagramDrawContext{.editMode = false}, Values({}));
  ASSERT_EQ(Ops(run), (std::vector<Op>{Op::Bezier}));
  // A Bezier needs one start point and three more for each segment. Six points hold one whole
  // segment, 1 + 3 = 4, and the two left over are not drawn.
  EXPECT_EQ(run.items[0].pts.size(), 4u);
  // In edit mode the dotted control polygon follows through all points.
  RecordingCanvas edit;
  DrawDiagramObjects(edit, m, 0, DiagramDrawContext{}, Values({}));
  ASSERT_EQ(Ops(edit), (std::vector<Op>{Op::Bezier, Op::Polyline}));
  EXPECT_EQ(edit.items[1].pts.size(), 6u);
  EXPECT_EQ(edit.items[1].pen.kind, PenKind::Dot);
}

TEST(DiagramDraw, GridWithNoSpacingDrawsNothingThatWay) {
  RecordingCanvas c;
  DrawDiagramGrid(c, {0, 0, 100, 50}, 0, 25);
  // Both edges of the area get a row when the spacing divides the height evenly, which makes three
  // rows from two gaps.
  EXPECT_EQ(c.items.size(), 3u);  // rows at 0, 25, 50 only
  RecordingCanvas none;
  DrawDiagramGrid(none, {0, 0, 100, 50}, -5, 0);
  EXPECT_TRUE(none.items.empty());
}

TEST(DiagramDraw, HotAreasOfTheWindowAreFramedRed) {
  DiagramModel m;
  HotAreaRec h;
  h.theRect = {5, 6, 50, 60};
  m.HotAreaList.push_back(h);
  // The list already holds its own copy, so this change affects just the second area, and a
  // drawing of window 0 must leave that one out.
  h.inWindowNo = 3;
  m.HotAreaList.push_back(h);
  RecordingCanvas c;
  DrawDiagramHotAreas(c, m, 0);
  ASSERT_EQ(Ops(c), (std::vector<Op>{Op::Rectangle}));
  EXPECT_EQ(c.items[0].pen.rgb, 0xFF0000u);
  EXPECT_EQ(c.items[0].brush.kind, BrushKind::Clear);
}

}  // namespace
}  // namespace zor
