/*
 * Checks the plot editing tools: creating, constraining, aligning, spacing, copying and reshaping
 * the texts and objects of a PlotTab. Tests build their own tabs or objects through Obj, Txt and
 * Poly, call the tool functions or feed mouse events to ShapeEntry and PolylineEntry, then read
 * back rectangles, vertices and selection flags. Expected values are exact pixels, so a change in
 * rounding or in a threshold shows up here. Within a test the order of steps matters, because
 * later checks often start from the state that earlier ones left.
 */
#include <gtest/gtest.h>

#include <limits>

#include "plots/tools/plot_tool_dialogs.h"
#include "plots/tools/plot_tools.h"
#include "plots/tools/shape_entry.h"

namespace zor {
namespace {

PlotObject Obj(PlotObjectKind k, SmallRect r, bool selected = true, bool locked = false) {
  PlotObject o;
  o.ObjectType = static_cast<uint8_t>(k);
  o.theRect = r;
  o.Selected = selected;
  o.Locked = locked;
  return o;
}

PlotText Txt(SmallRect r, bool selected = true) {
  PlotText t;
  t.theRect = r;
  t.Selected = selected;
  t.theText = "T";
  return t;
}

PlotObject Poly(std::vector<PixelPoint> pts) {
  PlotObject o = NewPolylineObject(true, 1);
  SetPolylineVertices(o, pts);
  UpdatePolylineBounds(o);
  return o;
}

TEST(PlotTools, NewObjectsCopyTheLastOfTheirKindElseDefaults) {
  PlotTab tab;
  tab.PlotWindowNo = 2;
  PlotObject line = NewPlotObjectLike(tab, PlotObjectKind::Line);
  EXPECT_EQ(line.LineNo, 1);
  EXPECT_EQ(line.Curvature, 3);
  EXPECT_TRUE(line.SingleArrow);
  EXPECT_EQ(line.AspectRatio, 1.0f);
  EXPECT_EQ(line.FillColor, kStoredBlack);
  PlotObject box = NewPlotObjectLike(tab, PlotObjectKind::Circle);
  EXPECT_EQ(box.Curvature, 0);
  EXPECT_EQ(box.FillColor, kStoredWhite);
  EXPECT_EQ(box.LineColor, kStoredBlack);

  PlotObject red = Obj(PlotObjectKind::Line, {0, 0, 5, 5}, true);
  red.LineColor = 0x0000FF;
  red.ArrowHead = 1;
  red.IsZoomPlotObj = true;
  PlotObject blue = red;
  blue.LineColor = 0xFF0000;
  // The red line comes later than the blue one, and the box and circle must be skipped in the
  // search. The new line therefore copies red and lands at index 4.
  tab.Objects = {blue, Obj(PlotObjectKind::Box, {}), red, Obj(PlotObjectKind::Circle, {})};
  // Through the drawing tool: a drag makes a red line with the arrow head.
  ShapeEntry e(tab, PlotObjectKind::Line);
  e.Press({10, 10});
  const int at = e.Release({50, 60}, false);
  ASSERT_EQ(at, 4);
  const PlotObject& made = tab.Objects[4];
  EXPECT_EQ(made.LineColor, 0x0000FFu);
  EXPECT_EQ(made.ArrowHead, 1);
  EXPECT_FALSE(made.Selected);
  EXPECT_FALSE(made.IsZoomPlotObj);
  EXPECT_EQ(made.theRect, (SmallRect{10, 10, 50, 60}));
  // Searching only the objects before a given one.
  EXPECT_EQ(NewPlotObjectLike(tab, PlotObjectKind::Line, 1).LineColor, 0xFF0000u);

  EXPECT_EQ(NewPolylineObject(false, 3).FillColor, kStoredGreen);
  EXPECT_EQ(NewPolylineObject(true, 3).FillColor, kStoredWhite);
}

TEST(PlotTools, ShiftConstraints) {
  // Drags and results are offsets from the press point. For {100, 80} the line and polyline rules
  // go to 45 degrees with the longer side, 100, while the box rule makes a square of the shorter,
  // 80; the signs of the drag survive.
  struct Case {
    PixelPoint drag, line, box, poly;
  } cases[] = {
      {{100, 30}, {100, 0}, {30, 30}, {100, 0}},
      {{30, 100}, {0, 100}, {30, 30}, {0, 100}},
      {{100, 80}, {100, 100}, {80, 80}, {100, 100}},
      {{-100, 80}, {-100, 100}, {-80, 80}, {-100, 100}},
      {{100, -60}, {100, -100}, {60, -60}, {100, -100}},
  };
  // A start away from the origin shows that the rules work on the offset from s and not on plain
  // coordinates.
  const PixelPoint s{200, 200};
  for (const Case& c : cases) {
    const PixelPoint end{s.x + c.drag.x, s.y + c.drag.y};
    auto rel = [&](PixelPoint p) { return PixelPoint{p.x - s.x, p.y - s.y}; };
    EXPECT_EQ(rel(ConstrainLineEnd(s, end)), c.line) << c.drag.x << "," << c.drag.y;
    EXPECT_EQ(rel(ConstrainBoxCorner(s, end)), c.box) << c.drag.x << "," << c.drag.y;
    EXPECT_EQ(rel(ConstrainPolylineSegment(s, end)), c.poly) << c.drag.x << "," << c.drag.y;
  }
  // The polyline rule: rise less than half the run is horizontal.
  EXPECT_EQ(ConstrainPolylineSegment({0, 0}, {100, 49}), (PixelPoint{100, 0}));
  // 50 is exactly half the run of 100 and no longer less than it, so the segment turns to 45
  // degrees.
  EXPECT_EQ(ConstrainPolylineSegment({0, 0}, {100, 50}), (PixelPoint{100, 100}));

  PlotTab tab;
  ShapeEntry r(tab, PlotObjectKind::Box);
  r.Press({10, 10});
  r.Move({110, 40}, true);
  EXPECT_EQ(r.End(), (PixelPoint{40, 40}));
  r.Release({110, 40}, true);
  EXPECT_EQ(tab.Objects.at(0).theRect, (SmallRect{10, 10, 40, 40}));
}

TEST(PlotTools, EscapeLeavesNoObject) {
  PlotTab tab;
  ShapeEntry e(tab, PlotObjectKind::Line);
  e.Press({1, 1});
  e.Move({40, 40}, false);
  e.Escape();
  EXPECT_EQ(e.State(), EntryState::Cancelled);
  EXPECT_EQ(e.Release({40, 40}, false), -1);
  EXPECT_TRUE(tab.Objects.empty());

  PolylineEntry p(tab, true);
  p.Press({0, 0}, true);
  p.Release({0, 0}, false, 0);
  // Two vertices would be enough for a figure to be kept, so the empty list below shows that
  // Escape drops them.
  p.Release({50, 0}, false, 500);
  p.Escape();
  EXPECT_TRUE(tab.Objects.empty());
  PolylineEntry q(tab, true);
  q.Press({0, 0}, false);  // on the tool bar
  EXPECT_EQ(q.State(), EntryState::Cancelled);
}

TEST(PlotTools, SelectionCountsAndFirstSelectedText) {
  PlotTab tab;
  tab.Texts = {Txt({}, true), Txt({}, false), Txt({}, true)};
  tab.Objects = {Obj(PlotObjectKind::Box, {}, true)};
  EXPECT_EQ(NTextItemsSelected(tab), 2);
  EXPECT_EQ(NObjectItemsSelected(tab), 1);
  // The second argument is the preferred index: it is answered while that text is still selected,
  // otherwise the last selected text is, or -1 when there is none.
  EXPECT_EQ(FirstSelectedText(tab, 0), 0);  // still selected, more than one
  EXPECT_EQ(FirstSelectedText(tab, 1), 2);  // not selected: the last selected
  tab.Texts[2].Selected = false;
  EXPECT_EQ(FirstSelectedText(tab, 0), 0);
  EXPECT_EQ(FirstSelectedText(tab, 2), 0);
  UnselectAllItems(tab);
  EXPECT_EQ(NTextItemsSelected(tab) + NObjectItemsSelected(tab), 0);
  EXPECT_EQ(FirstSelectedText(tab, 0), -1);
  EXPECT_EQ(SelectAllTextItems(tab, 1), 1);
  EXPECT_EQ(NTextItemsSelected(tab), 3);
}

TEST(PlotTools, AlignLeftKeepsLockedObjectsAndLineDirections) {
  PlotTab tab;
  tab.Texts = {Txt({50, 10, 90, 20})};
  // A line drawn right to left and bottom to top.
  tab.Objects = {Obj(PlotObjectKind::Box, {30, 40, 60, 70}), Obj(PlotObjectKind::Line, {200, 300, 120, 250}),
                 Obj(PlotObjectKind::Box, {80, 5, 100, 9}, true, true),
                 Poly({{100, 100}, {140, 120}})};
  tab.Objects[3].Selected = true;
  // The reference is box 0 with left edge 30. The text shifts by -20 and keeps its width; the line
  // is measured at its smaller x, 120, and shifts by -90; the polyline moves its vertices by -70.
  DoAlign(tab, 1, 0, {PlotItemKind::Object, 0});
  EXPECT_EQ(tab.Texts[0].theRect, (SmallRect{30, 10, 70, 20}));
  EXPECT_EQ(tab.Objects[1].theRect, (SmallRect{110, 300, 30, 250}));  // direction kept
  EXPECT_EQ(tab.Objects[2].theRect, (SmallRect{80, 5, 100, 9}));      // locked
  EXPECT_EQ(PolylineVertices(tab.Objects[3]), (std::vector<PixelPoint>{{30, 100}, {70, 120}}));
  // Right edges, then centres vertically on the reference text.
  DoAlign(tab, 2, 3, {PlotItemKind::Text, 0});
  // The text now spans x 30 to 70 and y 10 to 20, so the target is right edge 70 and centre 15.
  // The box moves by +10 and -40; the line, whose right end is its first point, by -40 and -260.
  EXPECT_EQ(tab.Objects[0].theRect, (SmallRect{40, 0, 70, 30}));
  EXPECT_EQ(tab.Objects[1].theRect, (SmallRect{70, 40, -10, -10}));
  // Centred on the plot rectangle.
  tab.H0 = 100, tab.HMax = 300, tab.VMax = 50, tab.V0 = 250;
  DoAlign(tab, 5, 5, {});
  EXPECT_EQ(tab.Texts[0].theRect, (SmallRect{180, 145, 220, 155}));
}

TEST(PlotTools, AlignmentChoicesAndTheItemClickedFirst) {
  // One item has nothing to align to, so choices 1 to 4 are off and centring on the axis remains.
  // Here that is also the checked horizontal choice, while the vertical one stays at 0.
  AlignChoices one = MakeAlignChoices(1, true, false, false);
  EXPECT_FALSE(one.Horizontal[1] || one.Horizontal[2] || one.Horizontal[3] || one.Horizontal[4]);
  EXPECT_TRUE(one.Horizontal[5]);
  EXPECT_EQ(one.CheckedH, 5);
  EXPECT_EQ(one.CheckedV, 0);
  AlignChoices two = MakeAlignChoices(2, false, false, false);
  EXPECT_TRUE(two.Vertical[3]);
  EXPECT_FALSE(two.Vertical[4]);
  EXPECT_TRUE(MakeAlignChoices(3, false, false, false).Vertical[4]);
  EXPECT_FALSE(MakeAlignChoices(3, false, false, true).Vertical[5]);

  PlotTab tab;
  tab.Texts = {Txt({}, false), Txt({}, true)};
  tab.Objects = {Obj(PlotObjectKind::Box, {}), Obj(PlotObjectKind::Box, {})};
  // FirstSelected is an index into the objects: 1 means object 1 although text 1 is selected too.
  // At -1 the selection is searched, and a text is found ahead of the selected objects.
  tab.FirstSelected = 1;
  EXPECT_EQ(FirstSelectedItem(tab).Kind, PlotItemKind::Object);
  EXPECT_EQ(FirstSelectedItem(tab).Index, 1);
  tab.FirstSelected = -1;
  EXPECT_EQ(FirstSelectedItem(tab).Kind, PlotItemKind::Text);
  EXPECT_EQ(FirstSelectedItem(tab).Index, 1);
}

TEST(PlotTools, DistributeSpacesLeftEdgesEqually) {
  PlotTab tab;
  tab.Texts = {Txt({50, 0, 60, 10})};
  tab.Objects = {Obj(PlotObjectKind::Box, {200, 0, 400, 10}, true, true), Obj(PlotObjectKind::Box, {10, 0, 30, 10})};
  // By left edge the items stand at 10, 50 and 200, whatever their order in the lists. The ends
  // hold, the locked box being one of them, and the middle item goes to 10 + 190 / 2 = 105.
  DoAlign(tab, 4, 0, {PlotItemKind::Text, 0});
  EXPECT_EQ(tab.Objects[1].theRect.Left, 10);
  EXPECT_EQ(tab.Texts[0].theRect, (SmallRect{105, 0, 115, 10}));
  EXPECT_EQ(tab.Objects[0].theRect.Left, 200);
  // Two items and one: no division by zero.
  tab.Texts[0].Selected = false;
  tab.Objects[0].Selected = false;
  DoAlign(tab, 4, 4, {});
  EXPECT_EQ(tab.Objects[1].theRect.Left, 10);
}

TEST(PlotTools, CutCopyAndPasteOffsets) {
  PlotTab tab;
  tab.Texts = {Txt({10, 10, 50, 20}), Txt({0, 0, 5, 5}, false)};
  tab.Objects = {Obj(PlotObjectKind::Box, {1, 1, 9, 9}, true, true), Poly({{0, 0}, {20, 10}})};
  tab.Objects[1].Selected = true;
  // Selected items are copied, here one text of two and both objects. The locked box is included,
  // but its copy comes out unlocked.
  PlotClipItems copy = CopySelectedItems(tab);
  ASSERT_EQ(copy.Texts.size(), 1u);
  ASSERT_EQ(copy.Objects.size(), 2u);
  EXPECT_FALSE(copy.Objects[0].Locked);

  PlotTab other;
  PasteTextItems(other, copy.Texts, false);
  EXPECT_EQ(other.Texts[0].theRect, (SmallRect{10, 10, 50, 20}));
  PasteTextItems(tab, copy.Texts, true);
  EXPECT_EQ(tab.Texts.back().theRect, (SmallRect{20, 20, 60, 30}));
  PasteObjectItems(other, copy.Objects, false, 7);
  EXPECT_EQ(other.Objects[0].theRect, (SmallRect{1, 1, 9, 9}));
  EXPECT_EQ(other.Objects[0].WindowNo, 7);
  // Polylines move by 5 with or without the flag, unlike texts and boxes, which move by 10 when it
  // is set. The bounds must follow the vertices.
  EXPECT_EQ(PolylineVertices(other.Objects[1]), (std::vector<PixelPoint>{{5, 5}, {25, 15}}));
  EXPECT_EQ(other.Objects[1].theRect, (SmallRect{5, 5, 25, 15}));
  PasteObjectItems(tab, copy.Objects, true, 1);
  EXPECT_EQ(tab.Objects[2].theRect, (SmallRect{11, 11, 19, 19}));
  EXPECT_EQ(tab.Objects[3].theRect, (SmallRect{5, 5, 25, 15}));

  PlotClipItems cut = CutSelectedItems(tab);
  EXPECT_EQ(cut.Texts.size(), 1u);
  EXPECT_EQ(cut.Objects.size(), 2u);
  EXPECT_EQ(tab.Texts.size(), 2u);
  EXPECT_EQ(tab.Objects.size(), 2u);
  EXPECT_EQ(NTextItemsSelected(tab) + NObjectItemsSelected(tab), 0);
}

// Vertices read from the clipboard or a document may hold any 32-bit value:
// pasting and aligning move them within the plot's coordinates, never past
// the end of an int.
TEST(PlotTools, MovedVerticesSaturate) {
  constexpr int kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  PlotTab tab;
  // The paste shifts polylines by 5, and kMax + 5 does not fit an int. Results are clamped to the
  // 16-bit range, while the ordinary coordinate 0 simply becomes 5.
  PasteObjectItems(tab, {Poly({{kMax, kMin}, {kMax - 2, 0}})}, true, 1);
  EXPECT_EQ(PolylineVertices(tab.Objects[0]), (std::vector<PixelPoint>{{32767, -32768}, {32767, 5}}));
  EXPECT_EQ(tab.Objects[0].theRect, (SmallRect{32767, -32768, 32767, 5}));

  PlotObject o = Poly({{kMin, kMax}, {0, 0}});
  OffsetPlotObject(o, -10, 10);
  EXPECT_EQ(PolylineVertices(o), (std::vector<PixelPoint>{{-32768, 32767}, {-10, 10}}));
}

TEST(PlotTools, PastedPictureIsShrunkToTheWindowUnlessCtrl) {
  PlotTab tab;
  // The width is the tighter limit: 1200 into 600 gives a factor of 1/2, so the picture becomes
  // 600 by 150, placed at (20, 20).
  PlotObject& a = PastePictureObject(tab, {1, 2, 3}, 1200, 300, 600, 400, false, 3);
  EXPECT_EQ(a.theRect, (SmallRect{20, 20, 620, 170}));
  EXPECT_EQ(a.ObjectType, static_cast<uint8_t>(PlotObjectKind::Meta));
  EXPECT_EQ(a.aMetaSize, 3);
  EXPECT_EQ(a.WindowNo, 3);
  EXPECT_EQ(PastePictureObject(tab, {1}, 1200, 300, 600, 400, true, 3).theRect, (SmallRect{20, 20, 1220, 320}));
  EXPECT_EQ(PastePictureObject(tab, {1}, 100, 50, 600, 400, false, 3).theRect, (SmallRect{20, 20, 120, 70}));
}

TEST(PlotTools, PolylineEntryRules) {
  PlotTab tab;
  tab.PlotWindowNo = 4;
  {  // Two releases within 100 ms end an open polyline.
    PolylineEntry e(tab, true);
    e.Press({10, 10}, true);
    e.Release({10, 10}, false, 1000);
    e.Release({50, 10}, false, 2000);
    e.Release({90, 40}, false, 3000);
    // This comes 50 ms after the previous release. The vertex is added before the entry ends,
    // which is why four are counted below.
    e.Release({91, 90}, false, 3050);
    EXPECT_EQ(e.State(), EntryState::Finished);
    ASSERT_EQ(tab.Objects.size(), 1u);
    EXPECT_EQ(PolylineVertices(tab.Objects[0]).size(), 4u);
    EXPECT_EQ(tab.Objects[0].theRect, (SmallRect{10, 10, 91, 90}));
    EXPECT_EQ(tab.Objects[0].WindowNo, 4);
    EXPECT_TRUE(tab.Objects[0].SingleArrow);
  }
  {  // A polygon ignores quick releases and closes within 3 pixels of its start.
    PolylineEntry e(tab, false);
    e.RightPress();  // before the first press: cancels
    EXPECT_EQ(e.State(), EntryState::Cancelled);
    PolylineEntry g(tab, false);
    g.Press({100, 100}, true);
    g.Release({100, 100}, false, 0);
    g.Release({200, 100}, false, 50);
    g.Release({150, 200}, false, 60);
    g.RightPress();  // ignored now
    EXPECT_EQ(g.State(), EntryState::Drawing);
    // 3 pixels off in both directions is still close enough. The release is stored as a copy of
    // the first vertex, so the figure closes exactly at (100, 100).
    g.Release({103, 97}, false, 70);
    EXPECT_EQ(g.State(), EntryState::Finished);
    const auto v = PolylineVertices(tab.Objects.back());
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v.back(), (PixelPoint{100, 100}));
    EXPECT_FALSE(tab.Objects.back().SingleArrow);
  }
  {  // A polygon ends at a release on its last vertex, or at Enter.
    PolylineEntry g(tab, false);
    g.Press({0, 0}, true);
    g.Release({0, 0}, false, 0);
    g.Release({50, 0}, false, 500);
    // One pixel from (50, 0) in both directions counts as the same vertex: the entry ends and the
    // point is not added.
    g.Release({51, 1}, false, 1000);
    EXPECT_EQ(g.State(), EntryState::Finished);
    EXPECT_EQ(PolylineVertices(tab.Objects.back()).size(), 2u);
    PolylineEntry h(tab, false);
    h.Press({0, 0}, true);
    h.Release({0, 0}, false, 0);
    h.Release({0, 50}, false, 500);
    h.Enter();
    EXPECT_EQ(h.State(), EntryState::Finished);
  }
  {  // Shift: a segment at 45 degrees from the last vertex.
    PolylineEntry e(tab, true);
    e.Press({0, 0}, true);
    e.Release({0, 0}, false, 0);
    e.Move({100, 70}, true);
    EXPECT_EQ(e.Pointer(), (PixelPoint{100, 100}));
  }
  {  // The 501st vertex is refused.
    PolylineEntry e(tab, true);
    e.Press({0, 0}, true);
    // Steps of 3 pixels and 1000 ms keep clear of the two rules that end an open polyline early,
    // so all 500 releases become vertices.
    for (int i = 0; i < 500; ++i) e.Release({i * 3, (i % 2) * 7}, false, 1000LL * i);
    EXPECT_EQ(e.State(), EntryState::Drawing);
    EXPECT_FALSE(e.TooManyPoints());
    e.Release({5000, 5000}, false, 1000000);
    EXPECT_TRUE(e.TooManyPoints());
    EXPECT_EQ(tab.Objects.back().NPts, 500);
  }
}

TEST(PlotTools, AddAndDeletePoints) {
  PlotObject o = Poly({{0, 0}, {100, 50}});
  // Vertex numbers start at 1. The new point is the midpoint of vertices 1 and 2, (50, 25), moved
  // by 10 in both directions, which puts it visibly off the old segment.
  EXPECT_EQ(AddPolylinePoint(o, 1), VertexEdit::Done);
  EXPECT_EQ(PolylineVertices(o), (std::vector<PixelPoint>{{0, 0}, {60, 35}, {100, 50}}));
  PlotObject p = Poly({{0, 0}, {100, 50}});
  EXPECT_EQ(AddPolylinePoint(p, 2), VertexEdit::Done);
  EXPECT_EQ(PolylineVertices(p), (std::vector<PixelPoint>{{0, 0}, {60, 35}, {100, 50}}));
  // Rounding toward zero on negative sums.
  PlotObject neg = Poly({{-1, -1}, {-4, -6}});
  AddPolylinePoint(neg, 1);
  // The sums are -5 and -7; halved toward zero they give -2 and -3, where rounding down would give
  // -3 and -4.
  EXPECT_EQ(PolylineVertices(neg)[1], (PixelPoint{-2 + 10, -3 + 10}));
  PlotObject one = Poly({{5, 5}});
  EXPECT_EQ(AddPolylinePoint(one, 1), VertexEdit::Done);
  EXPECT_EQ(PolylineVertices(one), (std::vector<PixelPoint>{{5, 5}, {15, 15}}));

  PlotTab tab;
  tab.Objects = {o};
  tab.Objects[0].Selected = true;
  tab.Objects[0].SelectedPt = 3;
  VertexMenuState m = PolylineVertexMenu(tab);
  EXPECT_TRUE(m.AddPoint);
  EXPECT_TRUE(m.DeletePoint);
  EXPECT_EQ(DeletePolylinePoint(tab.Objects[0], 3), VertexEdit::Done);
  EXPECT_EQ(tab.Objects[0].NPts, 2);
  EXPECT_EQ(tab.Objects[0].SelectedPt, 2);
  m = PolylineVertexMenu(tab);
  EXPECT_TRUE(m.AddPoint);
  // Two vertices are the least a polyline may keep, so the menu withholds deletion and the call
  // itself refuses as well.
  EXPECT_FALSE(m.DeletePoint);
  EXPECT_EQ(DeletePolylinePoint(tab.Objects[0], 1), VertexEdit::NotApplicable);
  tab.Objects.push_back(Obj(PlotObjectKind::Box, {}));
  EXPECT_FALSE(PolylineVertexMenu(tab).AddPoint);  // two objects selected

  std::vector<PixelPoint> full(500, PixelPoint{1, 1});
  PlotObject big = Poly(full);
  EXPECT_EQ(AddPolylinePoint(big, 1), VertexEdit::TooManyPoints);
  EXPECT_EQ(big.NPts, 500);
}

TEST(PlotTools, TabHints) {
  PlotList list;
  for (int i = 0; i < 3; ++i) list.CreateTab();
  PlotTab& t = list.Tabs[0];
  PlotCurve c;
  c.AxisName = {"T", "P"};
  t.Curves.push_back(c);
  EXPECT_EQ(PlotTabHintText(t, false), "P vs T");
  EXPECT_EQ(PlotTabHintText(t, true), "");
  t.Curves[0].AxisName[0].clear();
  EXPECT_EQ(PlotTabHintText(t, false), "");
  t.Settings.Description = "  pressure drop ";
  EXPECT_EQ(PlotTabHintText(t, false), "pressure drop");
  EXPECT_EQ(PlotTabHintText(list.Tabs[1], false), "");
}

TEST(PlotTools, TemplateRectangleMapsLikeAResizeDrag) {
  PlotTab tab;
  tab.H0 = 100, tab.VMax = 50, tab.HMax = 300, tab.V0 = 250;
  tab.Settings.PlotClipRect = {100, 50, 300, 250};
  tab.Texts = {Txt({150, 100, 190, 110}, false)};
  tab.Texts[0].SizeNo = 3;
  tab.Objects = {Obj(PlotObjectKind::Box, {200, 150, 300, 250}, false),
                 Obj(PlotObjectKind::Box, {0, 0, 10, 10}, false, true)};
  PlotCurve c;
  c.SymbolSize = 6;
  tab.Curves = {c};
  // The rectangle doubles to 400 by 400 with its top left corner fixed. Distances from that corner
  // double, so the text's left edge goes from 150 to 100 + 2 * 50 = 200, and text and symbol sizes
  // double too.
  ApplyPlotTemplateRect(tab, {100, 50, 500, 450}, false);
  EXPECT_EQ(tab.Settings.PlotClipRect, (SmallRect{100, 50, 500, 450}));
  EXPECT_EQ(tab.HMax, 500);
  EXPECT_EQ(tab.V0, 450);
  EXPECT_EQ(tab.Texts[0].theRect.Left, 200);
  EXPECT_EQ(tab.Texts[0].theRect.Top, 150);
  EXPECT_EQ(tab.Texts[0].SizeNo, 6);
  EXPECT_EQ(tab.Objects[0].theRect, (SmallRect{300, 250, 500, 450}));
  EXPECT_EQ(tab.Objects[1].theRect, (SmallRect{0, 0, 10, 10}));  // locked
  EXPECT_EQ(tab.Curves[0].SymbolSize, 12);
  // Mapping back halves the distances, so the left edge returns to 150, while the size keeps the 6
  // reached before.
  ApplyPlotTemplateRect(tab, {100, 50, 300, 250}, true);  // Ctrl: sizes stay
  EXPECT_EQ(tab.Texts[0].SizeNo, 6);
  EXPECT_EQ(tab.Texts[0].theRect.Left, 150);
}

}  // namespace
}  // namespace zor
