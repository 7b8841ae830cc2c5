// Text items of a plot: the small markup language of their texts (subscripts
// with "_", backslash codes for superscripts, subscripts, new lines, bold,
// italic, underline, font, size and colour changes, the Symbol font and
// accents), variable read-outs, opaque backgrounds, boxes and legend samples.
// The same interpreter measures an item (its rectangle) and draws it.
#pragma once
#include "plots/draw/draw_context.h"
#include "plots/draw/plot_canvas.h"
#include "plots/model/plot_list.h"

namespace zor {

struct TextItemOptions {
  bool ShowSubscripts = true;  // markup on; off: texts are written literally
  char ListSeparator = ',';    // drawn for a second "_" inside a subscript
  int TabStripHeight = 0;      // an item is kept below the window's tab strip
  int StdLineHeight = 16;      // the standard font's line height
  int StdAvgCharWidth = 7;
  bool Printing = false;       // no selection frames
};
// The options of the document and its number convention.
TextItemOptions DocumentTextItemOptions();

// Measures (draw false) or measures and draws one item; `tab` gives the
// curve of a legend sample (nullptr: none).
void DrawPlotTextItem(const DrawContext& ctx, PlotCanvas& c, PlotText& item, const PlotTab* tab,
                      const TextItemOptions& opt, bool draw = true);

// The dotted red selection frame of a text rectangle.
void FrameText(PlotCanvas& c, const SmallRect& rect);

// Every item of the tab whose MarkIt is not negative; widens `extent` by the
// corners of every item.
void DrawPlotTexts(const DrawContext& ctx, PlotCanvas& c, PlotTab& tab, const TextItemOptions& opt,
                   CanvasRect* extent = nullptr);

}  // namespace zor
