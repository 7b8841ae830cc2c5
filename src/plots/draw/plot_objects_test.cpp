/*
 * Draws small hand-built object lists onto a recording canvas and checks the recorded operations,
 * their points and their pens, together with the pen widths.
 */
#include "plots/draw/plot_objects.h"

#include <gtest/gtest.h>

namespace zor {
namespace {

using Op = RecordingCanvas::Op;

// Builds an open polyline whose point i is (10i, 5i). Only the low byte of a coordinate is
// written, so x wraps from point 26 on; the 4000 bytes hold up to 500 points.
PlotObject Polyline(int n, bool smooth) {
  PlotObject o;
  o.ObjectType = static_cast<uint8_t>(PlotObjectKind::PolyLine);
  o.NPts = static_cast<int16_t>(n);
  o.SingleArrow = true;
  o.Smooth = smooth;
  o.Points.assign(4000, 0);
  for (int i = 0; i < n; ++i) {
    o.Points[static_cast<size_t>(8 * i)] = static_cast<uint8_t>(10 * i);
    o.Points[static_cast<size_t>(8 * i + 4)] = static_cast<uint8_t>(5 * i);
  }
  return o;
}

TEST(PlotObjects, SmoothPolylineUsesWholeBezierPieces) {
  // With 5 points one piece fits and the last point is unused; 7 points make exactly two pieces.
  for (auto [n, used] : {std::pair{5, 4u}, {7, 7u}}) {
    PlotTab t;
    t.Objects.push_back(Polyline(n, true));
    RecordingCanvas rc;
    DrawPlotObjects({}, rc, t, {});
    ASSERT_EQ(rc.Of(Op::Bezier).size(), 1u);
    EXPECT_EQ(rc.Of(Op::Bezier)[0]->pts.size(), used);
  }
  PlotObject broken = Polyline(400, false);
  // 80 bytes hold 10 points of 8 bytes, which must win over the 400 claimed by NPts.
  broken.Points.resize(80);  // a point block shorter than NPts
  PlotTab t;
  t.Objects.push_back(broken);
  RecordingCanvas rc;
  DrawPlotObjects({}, rc, t, {});
  EXPECT_EQ(rc.Of(Op::Polyline)[0]->pts.size(), 10u);
}

TEST(PlotObjects, LinesColoursWidthsAndPictures) {
  PlotObject line;
  line.ObjectType = static_cast<uint8_t>(PlotObjectKind::Line);
  line.LineNo = 1;
  line.LineColor = 0x0000FF;  // red as documents store it
  line.theRect = {10, 10, 110, 10};
  PlotTab t;
  t.Objects.push_back(line);
  DrawContext bw;
  // Printing without colour switches the drawing to greys.
  bw.Printing = true, bw.PrintColor = false;
  RecordingCanvas rc;
  DrawPlotObjects(bw, rc, t, {});
  ASSERT_EQ(rc.Of(Op::Line).size(), 1u);
  EXPECT_EQ(rc.Of(Op::Line)[0]->pen.rgb, 0x4C4C4Cu);  // grey of red, not black

  // Scale 2 is the last one at which a thin line stays 1 wide; above it the width follows the
  // rounded scale.
  EXPECT_EQ(ObjectPenWidth(1, 2), 1);
  EXPECT_EQ(ObjectPenWidth(1, 6.25), 6);
  EXPECT_EQ(ObjectPenWidth(2, 1), 2);

  PlotTab arrows;
  // Style 0 suppresses the stroke, so the recorded polygons can come only from the arrow heads.
  // SingleArrow is left unset, which asks for both ends.
  line.LineNo = 0, line.ArrowHead = 1, line.Curvature = 8;
  arrows.Objects.push_back(line);
  RecordingCanvas ra;
  DrawPlotObjects({}, ra, arrows, {});
  EXPECT_TRUE(ra.Of(Op::Line).empty());
  EXPECT_EQ(ra.Of(Op::Polygon).size(), 2u);  // heads at both ends

  PlotObject pic;
  pic.ObjectType = static_cast<uint8_t>(PlotObjectKind::Meta);
  pic.theRect = {20, 30, 120, 80};
  pic.Picture = {1, 2, 3};
  PlotTab pt;
  pt.Objects.push_back(pic);
  DrawContext big;
  big.PlotScale = 3;
  RecordingCanvas rp;
  DrawPlotObjects(big, rp, pt, {});
  ASSERT_EQ(rp.Of(Op::Picture).size(), 1u);
  EXPECT_EQ(rp.Of(Op::Picture)[0]->pts[1], (CanvasPoint{20 + 300, 30 + 150}));
  // Drawing at scale 3 must not write the enlarged size back to the object.
  EXPECT_EQ(pt.Objects[0].theRect, (SmallRect{20, 30, 120, 80}));
}

}  // namespace
}  // namespace zor
