// Giving a plot tab a new plot rectangle (a plot template's, or the end of a
// resize drag): texts and objects keep their places relative to the plot and
// its data, text and axis label sizes and curve symbols scale with its area.
#pragma once
#include "plots/model/plot_list.h"

namespace zor {

// Maps the tab from its current plot rectangle to `newRect` (left, top, right,
// bottom). With `keepTextSizes` (Ctrl held) text and axis label sizes stay.
// Locked objects stay in place. When a text then lies left of the window, the
// whole plot moves right to bring it to 0.
void ApplyPlotRect(PlotTab& tab, SmallRect newRect, bool keepTextSizes);

// Moves the plot rectangle, every text and every object (locked ones too).
void MovePlotItems(PlotTab& tab, int dx, int dy);

}  // namespace zor
