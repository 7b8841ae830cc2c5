// Pens by line-style number, plot symbols and bars, text output with
// justification, and dashed lines whose pattern runs on from one segment to
// the next; every width and size is multiplied by the output scale.
#pragma once
#include <string>

#include "plots/draw/draw_context.h"
#include "plots/draw/plot_canvas.h"

namespace zor {

// RGB (0xRRGGBB) of a colour index.
uint32_t PlotColorRGB(int colorIndex);

// Grey of the same brightness of an RGB colour (black-and-white output of
// drawn objects).
uint32_t PlotGrayRGB(uint32_t rgb);
// An arrow head of the given kind (1 filled, 2 open, 3 dot, 4 stick) at tip,
// for a line coming from `from`, in colour rgb.
void DrawPlotArrowHead(PlotCanvas& c, CanvasPoint from, CanvasPoint tip, int size, uint32_t rgb, int kind,
                       double plotScale);

// Pen widths of SetPlotPen at the context's scale.
int BasePenWidth(double plotScale);
int ThickPenWidth(double plotScale);

// Line styles: 1 thin solid, 2 thin dotted, 3 thick solid, 4 thin dashed,
// 5 thick dotted, 6 thick dashed, 7 thin dash-dot, 8 thick dash-dot, 15 thin
// grid solid, 16 grid dotted; 0 and 9..14 keep the pen's kind.
void SetPlotPen(const DrawContext& ctx, PlotCanvas& c, int style, int colorIndex);

// The symbol number after wrapping (above 21, except 99, less 21 until <= 21).
int WrapSymbolNumber(int symbol);
// Half size of a symbol of the given size in pixels.
int SymbolHalfSize(int size, double plotScale);
// Half width of a bar: from a positive size and the number of bars across
// the plot rectangle, or the absolute value of a size of 0 or less.
int BarHalfWidth(int size, int nBars, const CanvasRect& plot);
// One symbol centred at (x, y). Bars (16..21) run from y to baseY clamped
// into the plot rectangle; nBars <= 0 draws the legend sample (the rectangle).
void DrawPlotSymbol(const DrawContext& ctx, PlotCanvas& c, int x, int y, int symbol, int colorIndex, int size,
                    int nBars, const CanvasRect& plot, int baseY);

// Writes text at (x, y) with the context's justification: the width counts 4
// more than the text measures.
void SetTextJustify(DrawContext& ctx, int h, int v);
void OutTextxyP(const DrawContext& ctx, PlotCanvas& c, int x, int y, const std::string& text, bool opaque);

// The pattern state a polyline keeps between its segments; a new line starts
// from the default.
struct DashState {
  bool lastDash = false;  // dash-dot: the next piece is the long dash
  bool inDash = false;    // the carried length is ink (else gap)
  double carried = 0;     // what the previous segment left of its piece
};
// Draws p1..p2 as ink pieces and gaps in the pattern of the canvas pen's kind.
void DrawDottedLine(const DrawContext& ctx, PlotCanvas& c, CanvasPoint p1, CanvasPoint p2, DashState& st);

}  // namespace zor
