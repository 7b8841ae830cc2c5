/*
 * Paints the drawn objects of a plot tab onto a canvas, reading them without changing them. The
 * main loop goes in list order, so later objects cover earlier ones, and for a drawable kind it
 * sets clip, pen and brush afresh, draws the shape, widens the optional extent, adds arrow heads
 * and finishes with selection handles. Small helpers translate stored colours, line styles, fill
 * styles and packed point bytes on the way. The canvas is left unclipped with a default pen and a
 * white brush.
 */
#include "plots/draw/plot_objects.h"

#include <algorithm>
#include <cmath>

#include "core/model.h"
#include "core/values.h"
#include "plots/draw/plot_pens.h"

namespace zor {

// Swaps the outer bytes and keeps green in place, so stored 0x0000FF becomes 0xFF0000. A value
// with any bit set in the top byte returns 0 before the swap.
uint32_t StoredToRGB(uint32_t c) {
  if (c & 0xFF000000u) return 0;
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

namespace {

BrushKind FillBrush(int fillStyle) {
  switch (fillStyle) {
    case 1: return BrushKind::Solid;
    case 2: return BrushKind::BDiagonal;
    case 3: return BrushKind::FDiagonal;
    case 4: return BrushKind::Cross;
    case 5: return BrushKind::DiagCross;
    case 6: return BrushKind::Vertical;
    case 7: return BrushKind::Horizontal;
    default: return BrushKind::Clear;
  }
}

}  // namespace

// Each point takes 8 bytes, x then y, as little-endian signed 32-bit numbers. The count is the
// smallest of NPts, 500 and the whole points present, so NPts 400 with an 80-byte block gives 10,
// and a negative NPts gives none.
std::vector<CanvasPoint> PlotObjectPoints(const PlotObject& o) {
  std::vector<CanvasPoint> pts;
  const size_t n = std::min<size_t>({static_cast<size_t>(std::max<int>(0, o.NPts)), 500, o.Points.size() / 8});
  auto i32 = [&](size_t at) {
    // The top byte is widened to unsigned before its shift, so that a negative coordinate does not
    // shift into the sign bit of an int.
    const uint32_t v = o.Points[at] | (o.Points[at + 1] << 8) | (o.Points[at + 2] << 16) |
                       (static_cast<uint32_t>(o.Points[at + 3]) << 24);
    return std::clamp(static_cast<int>(static_cast<int32_t>(v)), -kPixelLimit, kPixelLimit);
  };
  for (size_t i = 0; i < n; ++i) pts.push_back({i32(8 * i), i32(8 * i + 4)});
  return pts;
}

// Thin styles take the rounded scale and thick ones twice that, but only above scale 2: at 3 they
// are 3 and 6 wide, at 2 or less 1 and 2. An unlisted style returns the width passed in.
int ObjectPenWidth(int lineNo, double plotScale, int current) {
  switch (lineNo) {
    case 0: case 1: case 3: case 4: case 7: return plotScale > 2 ? PixelRound(plotScale) : 1;
    case 2: case 5: case 6: case 8: return plotScale > 2 ? PixelRound(2 * plotScale) : 2;
    default: return current;
  }
}

// A caller that passes extent must fill it beforehand, because the rectangle is merged into the
// values already there.
void DrawPlotObjects(const DrawContext& ctx, PlotCanvas& c, PlotTab& tab, const ObjectDrawOptions& opt,
                     CanvasRect* extent) {
  const bool gray = ctx.BlackOutput();
  auto color = [&](uint32_t stored) {
    const uint32_t rgb = StoredToRGB(stored);
    return gray ? PlotGrayRGB(rgb) : rgb;
  };
  const auto& clip = tab.Settings.PlotClipRect;
  for (const PlotObject& o : tab.Objects) {
    const auto kind = static_cast<PlotObjectKind>(o.ObjectType);
    // Other kinds are skipped before anything is set, so they affect neither the canvas nor the
    // extent.
    if (kind != PlotObjectKind::Line && kind != PlotObjectKind::Box && kind != PlotObjectKind::Circle &&
        kind != PlotObjectKind::Meta && kind != PlotObjectKind::PolyLine)
      continue;
    if (opt.Animating && o.AnimateSkip) continue;
    // Set for every drawn object, since the one before may have left the zoom clip active.
    if (o.IsZoomPlotObj)
      c.SetClip(CanvasRect{clip.Left, clip.Top, clip.Right, clip.Bottom});
    else
      c.SetClip(std::nullopt);
    const uint32_t line = color(o.LineColor);
    CanvasPen pen;
    pen.rgb = line;
    pen.width = ObjectPenWidth(o.LineNo, ctx.PlotScale, 1);
    c.SetPen(pen);
    c.SetBrush({BrushKind::Clear, line});
    const CanvasRect r{o.theRect.Left, o.theRect.Top, o.theRect.Right, o.theRect.Bottom};
    const CanvasPoint a{r.left, r.top}, b{r.right, r.bottom};
    switch (kind) {
      case PlotObjectKind::Line:
        // Style 0 strokes nothing, yet arrow heads are still drawn further down.
        if (o.LineNo == 1 || o.LineNo == 2) {
          c.Line(a, b);
        } else if (o.LineNo >= 3 && o.LineNo <= 8) {
          CanvasPen dashed = pen;
          // Styles 3 and 5 are dotted, 4 and 6 dashed, 7 and 8 dash-dotted. DrawDottedLine takes
          // the pattern from the canvas pen, so this pen must be set before the call.
          dashed.kind = o.LineNo >= 7 ? PenKind::DashDot : (o.LineNo == 4 || o.LineNo == 6) ? PenKind::Dash : PenKind::Dot;
          c.SetPen(dashed);
          // A fresh state starts the pattern anew at the first end of this line.
          DashState st;
          DrawDottedLine(ctx, c, a, b, st);
          c.SetPen(pen);
        }
        break;
      case PlotObjectKind::Box:
      case PlotObjectKind::Circle: {
        CanvasPen outline = pen;
        // Outlines read the style differently from lines: 4 means no outline here, not dashes.
        outline.kind = o.LineNo == 3 ? PenKind::Dot : o.LineNo == 4 ? PenKind::None : PenKind::Solid;
        if (o.isTransparent) outline.mode = PenMode::Mask;
        c.SetPen(outline);
        c.SetBrush({FillBrush(o.FillStyleNo), color(o.FillColor)});
        if (kind == PlotObjectKind::Box)
          c.RoundRect(r, o.Curvature, o.Curvature);
        else
          c.Ellipse(r);
        break;
      }
      case PlotObjectKind::Meta: {
        // The picture keeps its own size; only the drawn copy is scaled.
        const int w = PixelRound((r.right - r.left) * ctx.PlotScale), h = PixelRound((r.bottom - r.top) * ctx.PlotScale);
        c.Picture({r.left, r.top, r.left + w, r.top + h}, o.Picture);
        break;
      }
      case PlotObjectKind::PolyLine: {
        const std::vector<CanvasPoint> pts = PlotObjectPoints(o);
        // The Bezier count below subtracts 1 from the unsigned size, which would wrap on an empty
        // list.
        if (pts.empty()) break;
        // For a polyline this flag selects an open curve; without it the points form a filled
        // polygon and Smooth is not consulted.
        if (o.SingleArrow) {
          if (o.Smooth) {
            // A Bezier chain needs one start point plus three per piece, so leftover points are
            // dropped: 5 points give 4, 7 give 7.
            const size_t n = 3 * ((pts.size() - 1) / 3) + 1;
            c.Bezier(std::vector<CanvasPoint>(pts.begin(), pts.begin() + static_cast<long>(n)));
            if (opt.EditMode && !ctx.Printing && !ctx.Exporting) {
              CanvasPen dots = pen;
              dots.kind = PenKind::Dot;
              dots.width = std::max(1, PixelRound(ctx.PlotScale));
              c.SetPen(dots);
              // The dotted guide runs through all points, including those the curve had to drop.
              c.Polyline(pts);
              c.SetPen(pen);
            }
          } else {
            c.Polyline(pts);
          }
        } else {
          uint32_t fill = color(o.FillColor);
          // A variable can supply the fill, numbered from 1 and read in the stored colour layout.
          // Edit mode, or a value that is not finite, too large or not set, keeps the object's own
          // colour.
          if (o.FillStyleNo != 0 && !opt.EditMode && o.FillColorVarNo > 0 && o.FillColorVarNo <= MainBlock().NVars()) {
            const double v = MainBlock().Var(o.FillColorVarNo).Value;
            if (std::isfinite(v) && std::fabs(v) < 4.3e9 && v != kNotSet) fill = color(static_cast<uint32_t>(std::llround(v)));
          }
          // Solid areas print white without colour, overriding a variable's colour too; hatched
          // fills keep theirs.
          if (o.FillStyleNo == 1 && ctx.Printing && !ctx.PrintColor) fill = 0xFFFFFF;
          CanvasPen outline = pen;
          if (o.isTransparent) outline.mode = PenMode::Mask;
          c.SetPen(outline);
          c.SetBrush({FillBrush(o.FillStyleNo), fill});
          c.Polygon(pts);
        }
        break;
      }
      default: break;
    }
    if (extent && !ctx.Printing && !ctx.DoingBitmap) {
      // Corners are sorted because a line may run right to left or upwards.
      extent->left = std::min(extent->left, std::min(r.left, r.right));
      extent->top = std::min(extent->top, std::min(r.top, r.bottom));
      extent->right = std::max(extent->right, std::max(r.left, r.right));
      extent->bottom = std::max(extent->bottom, std::max(r.top, r.bottom));
    }
    // The head sits at the second point passed. Without SingleArrow a second call with swapped
    // ends adds one at the start. Curvature, the corner rounding of a box, serves as head size
    // here.
    if (kind == PlotObjectKind::Line && o.ArrowHead != 0) {
      DrawPlotArrowHead(c, a, b, o.Curvature, line, o.ArrowHead, ctx.PlotScale);
      if (!o.SingleArrow) DrawPlotArrowHead(c, b, a, o.Curvature, line, o.ArrowHead, ctx.PlotScale);
    }
    if (o.Selected && !ctx.Printing) {
      auto handle = [&](CanvasPoint p, bool filled, uint32_t rgb) {
        CanvasPen hp;
        hp.rgb = rgb;
        c.SetPen(hp);
        c.SetBrush({filled ? BrushKind::Solid : BrushKind::Clear, rgb});
        c.Rectangle({p.x - 3, p.y - 3, p.x + 3, p.y + 3});
      };
      if (kind == PlotObjectKind::PolyLine) {
        const auto pts = PlotObjectPoints(o);
        // SelectedPt counts from 1, hence the added 1; in edit mode that point's handle is filled
        // and the rest stay hollow.
        for (size_t i = 0; i < pts.size(); ++i)
          handle(pts[i], opt.EditMode && static_cast<int>(i) + 1 == o.SelectedPt, 0);
      } else if (kind == PlotObjectKind::Line) {
        handle(a, true, line);
        handle(b, true, line);
      } else {
        const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
        for (CanvasPoint p : {CanvasPoint{r.left, r.top}, {mx, r.top}, {r.right, r.top}, {r.right, my},
                              {r.right, r.bottom}, {mx, r.bottom}, {r.left, r.bottom}, {r.left, my}})
          handle(p, true, line);
      }
    }
  }
  c.SetClip(std::nullopt);
  c.SetPen(CanvasPen{});
  c.SetBrush({BrushKind::Solid, 0xFFFFFF});
}

}  // namespace zor
