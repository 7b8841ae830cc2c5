// The Diagram's drawn objects, hot-area frames and grid on any PlotCanvas:
// which objects show, in which order, with which pens and brushes.
#pragma once
#include "diagram/diagram_draw_rules.h"
#include "diagram/diagram_model.h"
#include "plots/draw/plot_canvas.h"

namespace zor {

// Draws every object of window `windowNo` in list order (the first lowest),
// groups, check boxes and radio groups left out; with selectedOnly only the
// selected ones. Each drawn object's AspectRatio and, when turned,
// RotatedRect are written back. The extent, when given, grows by every
// drawn rectangle.
void DrawDiagramObjects(PlotCanvas& c, DiagramModel& m, int windowNo, const DiagramDrawContext& ctx,
                        const DiagramValueFn& values, bool selectedOnly = false, CanvasRect* extent = nullptr);

// Frames the hot areas of window `windowNo` in red (shown while the user
// holds Ctrl+Shift).
void DrawDiagramHotAreas(PlotCanvas& c, const DiagramModel& m, int windowNo);

// A dotted grid over `area` every `spacingX` and `spacingY` pixels; a spacing
// of 0 or less draws no lines in that direction.
void DrawDiagramGrid(PlotCanvas& c, const CanvasRect& area, int spacingX, int spacingY, uint32_t rgb = 0xC0C0C0);

}  // namespace zor
