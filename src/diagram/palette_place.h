// Where the edit-mode tool palette of a Diagram window appears: at its stored
// place when the palette there covers no item of the window, otherwise in the
// first corner of the client area where it covers none (top right, bottom
// right, bottom left, top left), otherwise at the top right. A picture that
// fills most of the window counts as background, not as an item.
//
// How to use it (the edit view, when the palette appears):
//   CanvasPoint at = PalettePlace(TheDiagram(), windowNo, clientW, clientH, w, h, stored);
#pragma once
#include <vector>

#include "diagram/diagram_model.h"
#include "plots/draw/plot_canvas.h"

namespace zor {

inline constexpr int kPaletteMargin = 4;  // pixels between a corner and the palette

// The rectangles of the items of window `windowNo` the palette should not
// cover in a client area of clientW x clientH.
std::vector<CanvasRect> PaletteObstacles(const DiagramModel& m, int windowNo, int clientW, int clientH);

CanvasPoint PalettePlaceAmong(const std::vector<CanvasRect>& items, int clientW, int clientH, int w, int h,
                              CanvasPoint stored);
CanvasPoint PalettePlace(const DiagramModel& m, int windowNo, int clientW, int clientH, int w, int h,
                         CanvasPoint stored);

}  // namespace zor
