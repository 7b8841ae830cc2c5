// Drawn objects of a plot: lines with arrow heads, rounded rectangles,
// ellipses, pictures and polylines (open, smooth or filled), drawn over the
// curves in list order.
#pragma once
#include <vector>

#include "plots/draw/draw_context.h"
#include "plots/draw/plot_canvas.h"
#include "plots/model/plot_list.h"

namespace zor {

struct ObjectDrawOptions {
  bool EditMode = false;  // the drawing tool bar is shown
  bool Animating = false;  // an animation runs: objects marked AnimateSkip are left out
};

// Documents store colours as 0x00BBGGRR; system colours count as black.
uint32_t StoredToRGB(uint32_t c);

// The points of a polyline object (at most 500, cut to its point block).
std::vector<CanvasPoint> PlotObjectPoints(const PlotObject& o);
// Pen width of an object line style at the output scale.
int ObjectPenWidth(int lineNo, double plotScale, int current = 1);

void DrawPlotObjects(const DrawContext& ctx, PlotCanvas& c, PlotTab& tab, const ObjectDrawOptions& opt,
                     CanvasRect* extent = nullptr);

}  // namespace zor
