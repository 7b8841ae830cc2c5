// Keeping texts and objects on their data when the plot rectangle is resized
// or moved with the mouse, or an axis limit is dragged; and the arrow-key
// moves of selected items. Coordinates are content pixels.
#pragma once
#include "plots/draw/plot_canvas.h"
#include "plots/model/plot_list.h"

namespace zor {

// Length factor of a resize: sqrt(new area / old area), the old area from the
// tab's oldRight/oldBottom; 1 when either area is not positive.
double ResizeLengthFactor(const PlotTab& tab);
// Texts keep their place relative to the plot rectangle (the tab's
// PlotClipRect, already changed) that was `old`; without Ctrl their sizes and
// the axis sizes scale with the resize.
void MapPlotText(PlotTab& tab, const CanvasRect& old, bool ctrl);
// Objects that are not locked keep their place relative to the plot.
void MapObjects(PlotTab& tab, const CanvasRect& old);
// Symbol sizes scale with the plot, within 4 ... 18.
void RescaleSymbols(PlotTab& tab, const CanvasRect& old);
// Moves the whole plot (rectangle, texts, every object, locked ones too).
void MovePlot(PlotTab& tab, int dx, int dy);
// The limit of an axis edge drag: zoomIt 1/2 lower/upper X, 3/4 lower/upper
// Y; p the content coordinate the edge was dropped at. Every curve.
void ApplyAxisLimitDrag(PlotTab& tab, int zoomIt, int p);
// The plot and its texts' corners (PlotMinMax).
CanvasRect PlotAndTextBounds(const PlotTab& tab);

// The end of a resize drag: the rectangle's lower-right corner goes to
// (right, bottom); texts, objects and symbols follow; a text left of the
// window edge shifts the whole plot right.
void FinishResize(PlotTab& tab, const CanvasRect& oldRect, int right, int bottom, bool ctrl);

// Arrow-key move of the selected items by (dx, dy). Answers the step taken:
// 1 pixel with Ctrl or when the last move (lastMoveMs) was 3 s or more
// before nowMs, else 5.
int ArrowStep(bool ctrl, long long nowMs, long long lastMoveMs);
void MoveSelectedBy(PlotTab& tab, int dx, int dy);

}  // namespace zor
