// Geometry of mouse editing on a 2-D plot tab: hit tests of text items and
// drawn objects (with their handles), the selection they make, the drag and
// snap rules of object handles, the mapping between axis values and pixels,
// band selection and the zoomed copy of a plot. Everything works on content
// coordinates (client coordinates plus the scroll positions).
#pragma once
#include <vector>

#include "plots/draw/plot_canvas.h"
#include "plots/model/plot_list.h"

namespace zor {

// The part of a drawn object under the pointer.
enum class ObjectPart : uint8_t {
  None, Line, Corner1, Corner2, Box, Box1, Box2, Box3, Box4, Box5, Box6, Box7, Box8, Circle, Meta, RTF, PolyLinePt
};

// Nearest integer, halves to the even neighbour.
int RoundEven(double v);
CanvasRect Normalized(CanvasRect r);
// Half-open: left <= x < right, top <= y < bottom.
bool InRect(const CanvasRect& r, CanvasPoint p);
CanvasRect ToCanvas(const SmallRect& r);
SmallRect ToSmall(const CanvasRect& r);

// Selection of a tab's items.
void ClearPlotSelection(PlotTab& tab);
int SelectedTextCount(const PlotTab& tab);
int SelectedObjectCount(const PlotTab& tab);

// The rectangle a text item is hit in: normalised, an upside-down one moved
// down by its size.
CanvasRect TextHitRect(const PlotText& t);
// Hit test and selection of text items: every item is visited; with Shift a
// hit item toggles, else an unselected hit clears the selection first and the
// item is selected. Returns the last index hit, -1 for none.
int InTextRect(PlotTab& tab, CanvasPoint p, bool shift);

struct ObjectHit {
  int index = -1;
  ObjectPart part = ObjectPart::None;
  bool selected = false;    // the object is selected after the press
  bool errorSound = false;  // a near-vertical line was missed beside its end
};
// Hit test and selection of drawn objects, top-most first.
ObjectHit OnObject(PlotTab& tab, CanvasPoint p, bool shift);

// Whether p hits the body of the line (x1, y1)-(x2, y2): inside its box
// (widened when thin or flat) and near the line. nearVerticalMiss is set when
// the ends lie less than 4 pixels apart in x and p is 4 or more to the side.
bool LineBodyHit(int x1, int y1, int x2, int y2, CanvasPoint p, bool* nearVerticalMiss = nullptr);

// Polyline vertices (from the object's point block) and writing them back.
std::vector<CanvasPoint> PolyVertices(const PlotObject& o);
void SetPolyVertices(PlotObject& o, const std::vector<CanvasPoint>& pts);
// The bounding rectangle from the vertices (nothing holds a polyline without vertices).
void RefreshPolyBounds(PlotObject& o);
bool PointInPolygon(const std::vector<CanvasPoint>& pts, CanvasPoint p);

// A line end dragged with Shift: horizontal, vertical, or at slope 1/2, 1 or 2
// around the fixed end, toward the pointer.
CanvasPoint SnapLineEnd(CanvasPoint fixed, CanvasPoint q);
// One handle step of the first selected object toward pointer position q
// (content coordinates); the object's myCopyRect holds the rectangle before
// the step.
void DragObjectHandle(PlotObject& o, ObjectPart part, CanvasPoint q, bool shift);
// Moves an object (its rectangle and any vertices) by (dx, dy); clampTopLeft
// keeps its left and top at 0 or more, the size unchanged.
void MoveObjectBy(PlotObject& o, int dx, int dy, bool clampTopLeft);

// Axis value at pixel p of axis 1 (X) or 2 (Y), from curve c's limits; the
// tab's first curve tells whether the axis is logarithmic.
double PixelToValue(const PlotTab& tab, int axis, int p, const PlotCurve& c);
// Pixel of value v on curve c's axis; clamped to -32600 ... 32600, 32600 when
// the mapping fails.
int ValueToPixel(const PlotTab& tab, int axis, const PlotCurve& c, double v);

// Whether p lies in the plot area: the circle of a polar plot, else the plot
// rectangle (half-open).
bool InPlotArea(const PlotTab& tab, CanvasPoint p, bool polar);

// Selects every text and object lying wholly inside the band (edges may
// touch). Answers the first item selected: index and whether it is a text;
// index -1 when nothing was.
struct BandResult {
  int first = -1;
  bool firstIsText = false;
};
BandResult SelectInBand(PlotTab& tab, const CanvasRect& band);

// The band that is too small to act on (less than 400 square pixels).
bool BandTooSmall(const CanvasRect& band);

// Rescales a freshly duplicated tab to the band: each curve's limits from the
// band through the old first curve's mapping (intervals halved while four
// would not fill the range); unless polar, objects and texts are carried into
// the new scales and texts that fall outside the plot are removed.
void ZoomTabToBand(PlotTab& tab, const PlotCurve& oldFirst, const CanvasRect& band);

}  // namespace zor
