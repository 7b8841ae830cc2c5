// Draws one 2-D plot tab onto a canvas: the background, the axes with their
// ticks, scale numbers, grid lines and scale notes, every curve (lines,
// smoothing, symbols, bars, error bars), the border and the zero lines. The
// same code draws the screen, the printer page and every picture format; the
// canvas decides where the pixels go.
//
// Some values found while drawing are written back into the tab, as a user
// sees them in the plot dialogs afterwards: an axis interval of 0 becomes a
// fifth of the range, axis limits linked to variables are copied in, a curve
// whose smoothing fails loses it, and side-by-side bars set the major tick
// size to 0 and store each bar curve's offset. Drawn objects, then text
// items, lie on top of the curves.
#pragma once
#include "plots/draw/draw_context.h"
#include "plots/draw/plot_canvas.h"
#include "plots/draw/plot_objects.h"
#include "plots/draw/plot_text.h"
#include "plots/model/plot_list.h"

namespace zor {

struct PlotDrawOptions {
  DrawContext Context;
  // The sample count of a smoothed curve that the caller leaves: 200 on the
  // screen and for copies, 205 when printing (thinning uses one bin more).
  int SampleCount = 200;
  TextItemOptions Texts;
  ObjectDrawOptions Objects;
};

struct PlotDrawResult {
  // Everything drawn, with a margin of 25 pixels round the plot rectangle.
  CanvasRect Extent;
  // A scale note moved the plot down: the window should paint once more.
  bool ForceRedraw = false;
  // Linear axes with an empty range met (each sounds the error beep).
  int EmptyAxes = 0;
};

PlotDrawResult DrawPlot(PlotTab& tab, PlotCanvas& canvas, const PlotDrawOptions& options);

// The pixel of value v on the curve's axis (1 X, 2 Y) of the tab; 32600 when
// the mapping faults, and always within -32600 ... 32600.
int MapToPixel(const PlotTab& tab, const PlotCurve& c, int axis, double v);
// False when point i of curve c lies at zero or below on one of its axes that
// is logarithmic: such a point has no place on the scale, so it is left out
// of the drawing and the lines through it break there.
bool PointOnScale(const PlotCurve& c, size_t i);

// Clips segment p1-p2 against r as copies do: false when neither end lies
// inside r enlarged by one pixel; an end outside is moved onto the plot edge.
bool ClipSegment(const PlotTab& tab, const CanvasRect& r, CanvasPoint& p1, CanvasPoint& p2);

}  // namespace zor
