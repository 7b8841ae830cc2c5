/*
 * Turns plot styles, symbols, arrow heads, justified text and dash patterns into basic canvas
 * calls, with the rounding and pen widths they need. The canvas pen and brush are shared state:
 * SetPlotPen leaves its pen in place for the strokes that follow, DrawPlotSymbol restores the
 * brush but not the pen, and DrawPlotArrowHead restores both. DrawDottedLine takes its pattern
 * from the current pen, and its DashState must be handed on from segment to segment for the
 * pattern to run round corners.
 */
#include "plots/draw/plot_pens.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/drawing.h"

namespace zor {

// Narrowing to float comes first and can create a tie: 2.50000001 becomes 2.5 and then 2, while
// 3.5 becomes 4.
double RoundSingleEven(double v) {
  const float f = static_cast<float>(v);
  return std::nearbyint(static_cast<double>(f));  // the default mode: halves to even
}

// Not-a-number and infinity give 0, and so does a value too large for a float, such as 1e39. Other
// large values, such as 1e30, stop at kPixelLimit; the limits are applied before the cast so that
// the result fits an int.
int SafeRound(double v) {
  if (!std::isfinite(v)) return 0;
  const float f = static_cast<float>(v);
  if (!std::isfinite(f)) return 0;
  const double r = std::nearbyint(static_cast<double>(f));
  if (r > kPixelLimit) return kPixelLimit;
  if (r < -kPixelLimit) return -kPixelLimit;
  return static_cast<int>(r);
}

uint32_t PlotColorRGB(int colorIndex) { return ColorRGBByIndex(colorIndex); }

uint32_t PlotGrayRGB(uint32_t rgb) { return GrayOfColor(rgb); }

// Width and mode come from the pen already on the canvas; colour and solid kind are set here so
// that a dashed line still gets a clean outline. An unknown kind draws nothing.
void DrawPlotArrowHead(PlotCanvas& c, CanvasPoint from, CanvasPoint tip, int size, uint32_t rgb, int kind,
                       double plotScale) {
  const ArrowHeadGeometry g = ArrowHead(tip.x, tip.y, from.x, from.y, size, plotScale);
  const CanvasPoint t{g.tip.x, g.tip.y}, c1{g.corner1.x, g.corner1.y}, c2{g.corner2.x, g.corner2.y},
      n{g.notch.x, g.notch.y};
  const CanvasPen savedPen = c.Pen();
  const CanvasBrush savedBrush = c.Brush();
  CanvasPen pen = savedPen;
  pen.rgb = rgb;
  pen.kind = PenKind::Solid;
  c.SetPen(pen);
  switch (kind) {
    case 1: c.SetBrush({BrushKind::Solid, rgb}); c.Polygon({t, c1, c2}); break;
    // White inside with the outline in the line's colour, giving a hollow head that hides the line
    // beneath.
    case 2: c.SetBrush({BrushKind::Solid, 0xFFFFFF}); c.Polygon({t, c1, c2}); break;
    case 3: {
      const int h = g.dotHalfSide;
      c.SetBrush({BrushKind::Solid, rgb});
      c.Ellipse({t.x - h, t.y - h, t.x + h, t.y + h});
      break;
    }
    case 4: c.SetBrush({BrushKind::Solid, rgb}); c.Polygon({t, c1, n, c2}); break;
    default: break;
  }
  c.SetPen(savedPen);
  c.SetBrush(savedBrush);
}

// Truncates and takes one off, with a minimum of 1: scale 6.25 gives 5, where ObjectPenWidth gives
// 6.
int BasePenWidth(double plotScale) {
  const int w = static_cast<int>(std::trunc(static_cast<float>(plotScale))) - 1;
  return w < 1 ? 1 : w;
}

// Doubles before truncating, so scale 6.25 goes from 12.5 to 12 to 11; the minimum is 2.
int ThickPenWidth(double plotScale) {
  const int w = static_cast<int>(std::trunc(static_cast<float>(2 * plotScale))) - 1;
  return w < 2 ? 2 : w;
}

// Starts from the current pen, so a style not listed keeps the kind already set and changes just
// colour, mode and width. The mode goes back to Copy in case an earlier pen used another.
void SetPlotPen(const DrawContext& ctx, PlotCanvas& c, int style, int colorIndex) {
  const int color = ctx.OutputColorIndex(colorIndex);
  CanvasPen pen = c.Pen();
  pen.rgb = ColorRGBByIndex(color);
  pen.mode = PenMode::Copy;
  const int w = BasePenWidth(ctx.PlotScale), thick = ThickPenWidth(ctx.PlotScale);
  bool whiteBrush = false;
  switch (style) {
    case 1: pen.kind = PenKind::Solid; pen.width = w; break;
    case 2: pen.kind = PenKind::Dot; pen.width = w; whiteBrush = true; break;
    case 3: pen.kind = PenKind::Solid; pen.width = thick; break;
    case 4: pen.kind = PenKind::Dash; pen.width = w; whiteBrush = true; break;
    case 5: pen.kind = PenKind::Dot; pen.width = thick; whiteBrush = true; break;
    case 6: pen.kind = PenKind::Dash; pen.width = thick; whiteBrush = true; break;
    case 7: pen.kind = PenKind::DashDot; pen.width = w; whiteBrush = true; break;
    case 8: pen.kind = PenKind::DashDot; pen.width = thick; whiteBrush = true; break;
    case 15: {
      pen.kind = PenKind::Solid;
      const bool colored = ctx.PrintColor && color != 0;
      // Coloured output gets twice the width of the rest: at scale 6 that is 4 against 2.
      pen.width = static_cast<int>(std::trunc(ctx.PlotScale / (colored ? 1.5 : 3.0)));
      break;
    }
    case 16:
      pen.kind = PenKind::Dot;
      pen.width = static_cast<int>(std::trunc(ctx.PlotScale / 1.5));
      whiteBrush = true;
      break;
    default: pen.width = w; break;
  }
  c.SetPen(pen);
  if (whiteBrush) c.SetBrush(CanvasBrush{BrushKind::Solid, 0xFFFFFF});
}

// Numbers above 21 start over, so 22 becomes 1 and 43 becomes 1. 99 must be caught first, as it
// would otherwise wrap to 15. Zero and negative numbers pass through, and DrawPlotSymbol draws no
// shape for them.
int WrapSymbolNumber(int symbol) {
  if (symbol == 99) return symbol;
  while (symbol > 21) symbol -= 21;
  return symbol;
}

// The halving is an integer division, so sizes 4 and 5 give the same symbol.
int SymbolHalfSize(int size, double plotScale) { return PixelRound((size / 2) * plotScale); }

// A size of zero or less is itself the half width, with its sign dropped. A positive size is a
// share of the bar's slot in eighteenths: in a plot 720 wide with 10 bars, size 9 gives 18, a bar
// 36 wide in a slot of 72. At size 18 neighbours touch.
int BarHalfWidth(int size, int nBars, const CanvasRect& plot) {
  if (size <= 0) return std::abs(size);
  if (nBars <= 0) return 0;
  return PixelRound(size / 18.0 * (plot.right - plot.left) / (2.0 * nBars));
}

namespace {

// Closed outlines within r of the centre, with y growing downwards. Shapes 4 and 6 cross
// themselves at the centre, making two triangles joined at a point. Triangles repeat their last
// point to keep five entries like the others.
std::vector<CanvasPoint> SymbolShape(int shape, int x, int y, int r) {
  switch (shape) {
    case 2: return {{x - r, y - r}, {x + r, y - r}, {x + r, y + r}, {x - r, y + r}, {x - r, y - r}};
    case 3: return {{x, y - r}, {x - r, y + r}, {x + r, y + r}, {x, y - r}, {x, y - r}};
    case 4: return {{x - r, y + r}, {x + r, y - r}, {x + r, y + r}, {x - r, y - r}, {x - r, y + r}};
    case 5: return {{x, y + r}, {x - r, y - r}, {x + r, y - r}, {x, y + r}, {x, y + r}};
    case 6: return {{x - r, y - r}, {x + r, y + r}, {x - r, y + r}, {x + r, y - r}, {x - r, y - r}};
    case 7: return {{x, y + r}, {x - r, y}, {x, y - r}, {x + r, y}, {x, y + r}};
    default: return {};
  }
}

void DrawShape(PlotCanvas& c, int shape, int x, int y, int r) {
  if (shape == 1)
    c.Ellipse({x - r, y + 1 - r, x + r, y + 1 + r});
  else
    c.Polygon(SymbolShape(shape, x, y, r));
}

}  // namespace

// Numbers 1 to 7 are white shapes with a coloured outline, 8 to 14 the same shapes filled with
// colour, 15 a cross and 16 to 21 bars that differ in brush.
void DrawPlotSymbol(const DrawContext& ctx, PlotCanvas& c, int x, int y, int symbol, int colorIndex, int size,
                    int nBars, const CanvasRect& plot, int baseY) {
  const int r = SymbolHalfSize(size, ctx.PlotScale);
  symbol = WrapSymbolNumber(symbol);
  const int color = ctx.OutputColorIndex(colorIndex);
  const uint32_t rgb = ColorRGBByIndex(color);
  SetPlotPen(ctx, c, 1, color);
  const CanvasBrush saved = c.Brush();
  if (symbol >= 1 && symbol <= 7) {
    c.SetBrush({BrushKind::Solid, 0xFFFFFF});
    // The white filling covers the curve running through the symbol.
    DrawShape(c, symbol, x, y, r);
  } else if (symbol == 11 || symbol == 13) {
    c.SetBrush({BrushKind::Solid, rgb});
    // These are the self-crossing shapes 4 and 6, drawn without the white rim the other filled
    // ones get.
    DrawShape(c, symbol - 7, x, y, r);
  } else if (symbol >= 8 && symbol <= 14) {
    CanvasPen pen = c.Pen();
    const CanvasPen own = pen;
    pen.rgb = 0xFFFFFF;
    c.SetPen(pen);
    c.SetBrush({BrushKind::Solid, 0xFFFFFF});
    // A slightly larger white copy goes down first and leaves a rim around the coloured one; the
    // reverse order would cover the symbol.
    DrawShape(c, symbol - 7, x, y, r + PixelRound(ctx.PlotScale));
    c.SetPen(own);
    c.SetBrush({BrushKind::Solid, rgb});
    DrawShape(c, symbol - 7, x, y, r);
  } else if (symbol == 15) {
    c.Line({x - r, y - r}, {x + r + 1, y + r + 1});
    c.Line({x + r, y - r}, {x - r - 1, y + r + 1});
  } else if (symbol >= 16 && symbol <= 21) {
    static constexpr BrushKind kBarBrush[6] = {BrushKind::Solid,     BrushKind::DiagCross, BrushKind::BDiagonal,
                                               BrushKind::FDiagonal, BrushKind::Cross,     BrushKind::Clear};
    c.SetBrush({kBarBrush[symbol - 16], rgb});
    // Without a bar count the symbol fills the whole plot area, kept one unit inside its top and
    // bottom edges.
    if (nBars <= 0) {
      c.Polygon({{plot.left, plot.top + 1}, {plot.right, plot.top + 1}, {plot.right, plot.bottom - 1},
                 {plot.left, plot.bottom - 1}});
    } else {
      const int h = BarHalfWidth(size, nBars, plot);
      // The base is held within the plot, so a bar whose base value is off the scale ends at the
      // plot's edge.
      int b = baseY;
      if (b < plot.top) b = plot.top;
      if (b > plot.bottom) b = plot.bottom;
      c.Polygon({{x - h, y}, {x + h, y}, {x + h, b}, {x - h, b}});
    }
  } else if (symbol == 99) {
    CanvasPen pen = c.Pen();
    pen.rgb = ColorRGBByIndex(ctx.OutputColorIndex(2));
    c.SetPen(pen);
    c.SetBrush({BrushKind::Solid, pen.rgb});
    // This dot has a fixed radius of 4, whatever the size and scale.
    c.Ellipse({x - 4, y + 1 - 4, x + 4, y + 1 + 4});
  }
  c.SetBrush(saved);
}

void SetTextJustify(DrawContext& ctx, int h, int v) {
  ctx.TextJustifyH = h;
  ctx.TextJustifyV = v;
}

// 2 centres and 3 aligns to the far edge; other values leave the text starting at x, y. The width
// includes 4 extra units, so a text 40 wide moves left by 22 or 44.
void OutTextxyP(const DrawContext& ctx, PlotCanvas& c, int x, int y, const std::string& text, bool opaque) {
  const int w = c.TextWidth(text) + 4, h = c.TextHeight(text);
  if (ctx.TextJustifyH == 2) x -= w / 2;
  if (ctx.TextJustifyH == 3) x -= w;
  if (ctx.TextJustifyV == 2) y -= h / 2;
  if (ctx.TextJustifyV == 3) y -= h;
  c.Text(x, y, text, opaque);
}

// Strokes one segment of a broken line and stores in st how much of the unfinished dash or gap is
// left. With a dotted pen at scale 1 a segment of 20 gets ink at 0-5, 8-13 and 16-20 with 1
// carried over; the next segment inks 1, skips 3 and goes on at 4. A segment of no length leaves
// st as it was.
void DrawDottedLine(const DrawContext& ctx, PlotCanvas& c, CanvasPoint p1, CanvasPoint p2, DashState& st) {
  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  const double len = std::hypot(dx, dy);
  if (len == 0) return;
  const double s = ctx.PlotScale;
  const CanvasPen own = c.Pen();
  const PenKind kind = own.kind;
  double gap, ink;
  if (kind == PenKind::Dot) {
    ink = PixelRound(5 * s);
    gap = PixelRound(3 * s);
  } else {
    ink = PixelRound(12 * s);
    gap = PixelRound(4 * s);
  }
  const double shortInk = PixelRound(4 * s);
  if (ink + gap <= 0) return;  // a pattern of no length would never advance
  // The pieces are cut here, so they are stroked solid; the caller's pen returns at the end and
  // still names the pattern for the next segment.
  CanvasPen solid = own;
  solid.kind = PenKind::Solid;
  c.SetPen(solid);
  const double a = std::atan2(dy, dx), ca = std::cos(a), sa = std::sin(a);
  auto at = [&](double d) {
    // Returning the end point itself keeps rounding from missing the corner where the next segment
    // starts.
    if (d >= len) return p2;
    return CanvasPoint{p1.x + PixelRound(ca * d), p1.y + PixelRound(sa * d)};
  };
  double pos = 0;
  bool done = false;
  // Finishes what the previous segment left over. If that uses up this segment too, the main loop
  // is skipped and the remainder stays in st.
  if (st.carried > 1e-6) {
    if (st.inDash) {
      if (st.carried >= len) {
        c.Line(p1, p2);
        st.carried -= len;
        if (st.carried <= 1e-6) st.carried = gap, st.inDash = false;  // the gap comes next
        done = true;
      } else {
        c.Line(p1, at(st.carried));
        pos = st.carried;
        // The gap itself reaches past the end, so its rest is carried and nothing more is drawn
        // here.
        if (pos + gap >= len) {
          st.carried = pos + gap - len;
          st.inDash = false;
          done = true;
        } else {
          pos += gap;
        }
      }
    } else if (st.carried >= len) {
      st.carried -= len;
      done = true;
    } else {
      pos = st.carried;
    }
    if (!done) st.carried = 0;
  } else {
    st.carried = 0;
  }
  while (!done) {
    double piece = ink;
    if (kind == PenKind::DashDot) {
      // Dash-dot alternates long and short pieces. The flag flips when a piece starts, so one
      // continued round a corner does not flip it again, and keeping it in st carries the
      // alternation on.
      piece = st.lastDash ? ink : shortInk;
      st.lastDash = !st.lastDash;
    }
    const double end = pos + piece;
    if (end >= len) {
      c.Line(at(pos), p2);
      st.carried = end - len;
      st.inDash = true;
      // A dash ending exactly at the corner leaves a full gap to carry, otherwise the next segment
      // would begin with ink and join the two dashes.
      if (st.carried <= 1e-6) st.carried = gap, st.inDash = false;
      break;
    }
    c.Line(at(pos), at(end));
    pos = end;
    if (pos + gap >= len) {
      st.carried = pos + gap - len;
      st.inDash = false;
      break;
    }
    pos += gap;
  }
  c.SetPen(own);
}

}  // namespace zor
