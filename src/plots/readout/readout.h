// The coordinate read-out of the cross-hairs: what the pointer's pixel means
// on each axis of a 2-D tab, the polar angle and radius, the interpolated Z of
// a colour-band plot, and on property plots and psychrometric charts the
// state of the plotted substance at the point. The text is built here; the
// window only draws the cross and shows the text in its status bar.
//
// Axis positions are those of the tab settings: 0 upper X, 1 lower X, 2 left
// Y, 3 right Y.
#pragma once
#include <array>
#include <optional>
#include <string>

#include "core/model.h"
#include "plots/draw/plot_canvas.h"
#include "plots/model/plot_list.h"

namespace zor {

struct AxisReadout {
  double ScaleFactor = 0;  // value (or its log10) per pixel
  double ScaleOffset = 0;  // value (or its log10) at the axis origin pixel
  bool IsLinear = true;
  DecForm Form;
};

struct CrossHairsReadout {
  std::array<AxisReadout, 4> Axis{};
  bool HasDoubleX = false, HasDoubleY = false;
};

// One axis position from one curve (axis 1 X, 2 Y).
void SetDForm(const PlotTab& tab, const PlotCurve& c, int position, int axis, CrossHairsReadout& r);
// The read-out of the tab as the cross-hairs start; an empty tab reads nothing.
CrossHairsReadout SetupCrossHairs(const PlotTab& tab);

// The point moved into the plot rectangle (less the scroll position).
CanvasPoint ClampToPlotArea(const PlotTab& tab, CanvasPoint p, int scrollX = 0, int scrollY = 0);

// Angle (radians, 0..2pi) and radius of a content point on a polar tab;
// nullopt outside the plot circle.
struct PolarValue {
  double Theta = 0, R = 0;
};
std::optional<PolarValue> PolarPointValues(const PlotTab& tab, CanvasPoint p);

// Z of a colour-band curve at (x, y) from the plane through the nearest node
// and two neighbours; kNotSet when the curve holds no usable grid.
double BandedZAt(const PlotCurve& c, double x, double y);

// Labels and units texts of the two axes of a property plot (by the first
// curve's TableNo code).
struct AxisLabels {
  std::string X = "X=", Y = "Y=", XUnits, YUnits;
};
AxisLabels PropertyAxisLabel(int code, AxisLabels labels);

// The property state at plot values (x, y) appended to (or, on a
// psychrometric chart, replacing) s. The unit system in effect, the
// conversion switch and the whole error state are as before afterwards.
void PropertyStateText(const PlotTab& tab, int code, std::string& s, double y, double x);

// The read-out of content point p (client point plus the scroll position);
// "" clears the status panel.
std::string CoordInfo(const PlotTab& tab, const CrossHairsReadout& r, CanvasPoint p);

}  // namespace zor
