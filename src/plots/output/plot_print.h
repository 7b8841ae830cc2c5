// Placing a plot on a printed page: the scale (the plot fills the printable
// width, but is never printed larger than 0.95 of its size at the window's
// pixels per inch), the centring and the up to three lines of the tab's
// description printed above the plot.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "plots/draw/plot_canvas.h"
#include "plots/model/plot_list.h"

namespace zor {

struct PrintPage {
  int Width = 0, Height = 0;      // printer pixels
  int PixelsPerInch = 300;
  int LeftMargin = 0, RightMargin = 0;
  int LineHeight = 1;
};

// The extent of a tab on the window as printing measures it: the plot
// rectangle with every text item and object, items beyond the window's size
// (never measured) left out.
CanvasRect PrintExtent(const PlotTab& tab, int screenWidth, int screenHeight);
// Printer pixels per window pixel.
double PlotPrintScale(const CanvasRect& extent, const PrintPage& page, double windowDpi);
// The left of the plot on the page, centred: with w = round(extent width x
// scale) and the left the placing transformation gives.
int PlotPrintLeft(const PrintPage& page, int transformedLeft, int w);
// Lines the plot and its description take (AdvancePrintLines n).
int PlotPrintLines(int printedHeight, const PrintPage& page, bool withDescription);

// The description broken into at most three lines no wider than `width` as
// `measure` tells (the line that crosses the width keeps its last word).
std::vector<std::string> DescriptionPrintLines(const std::string& text, int width, int pageWidth,
                                               const std::function<int(const std::string&)>& measure);

}  // namespace zor
