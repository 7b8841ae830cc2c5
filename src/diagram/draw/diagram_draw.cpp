/*
 * Paints one window's Diagram objects, hot areas and grid on a PlotCanvas. DrawDiagramObjects
 * filters the object list and passes the rest to DrawOne in list order, so later objects are
 * painted over earlier ones. DrawOne takes position, colours and style from the resolved object,
 * draws by kind, then adds arrowheads and finally selection marks. Drawing also writes to the
 * model: the aspect ratio and the corners of turned objects are stored back, and the marks read
 * those corners.
 */
#include "diagram/draw/diagram_draw.h"

#include <algorithm>
#include <cmath>

#include "plots/draw/plot_objects.h"
#include "plots/draw/plot_pens.h"

namespace zor {
namespace {

constexpr double kPi = 3.14159265359;

// Widens the extent to take in r; null means that the caller wants none. Both edges enter each
// comparison because r may be reversed: a line from x = 100 to x = 40 still moves the left side to
// 40. The caller sets the starting value, and whatever that covers stays covered.
void Grow(CanvasRect* extent, const CanvasRect& r) {
  if (!extent) return;
  extent->left = std::min({extent->left, r.left, r.right});
  extent->top = std::min({extent->top, r.top, r.bottom});
  extent->right = std::max({extent->right, r.left, r.right});
  extent->bottom = std::max({extent->bottom, r.top, r.bottom});
}

// The outline of an ellipse in `r` turned by angleDeg about its centre.
std::vector<CanvasPoint> TurnedEllipse(const CanvasRect& r, int angleDeg) {
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  const double ax = (r.right - r.left) / 2.0, ay = (r.bottom - r.top) / 2.0;
  // The angle is negated because y grows downward on the canvas, so positive angles turn
  // counterclockwise on screen: at 90 the rightmost point goes to the top.
  const double d = -angleDeg * kPi / 180, cd = std::cos(d), sd = std::sin(d);
  std::vector<CanvasPoint> pts;
  // One point every 5 degrees. The first is not repeated at the end, as Polygon closes the
  // outline.
  constexpr int kSteps = 72;
  for (int i = 0; i < kSteps; ++i) {
    const double t = 2 * kPi * i / kSteps, x = ax * std::cos(t), y = ay * std::sin(t);
    pts.push_back({static_cast<int>(std::lround(cd * x - sd * y + cx)), static_cast<int>(std::lround(sd * x + cd * y + cy))});
  }
  return pts;
}

// Draws a handle reaching 3 units to each side of p, whatever the output scale. It leaves its own
// pen and brush set on the canvas.
void Mark(PlotCanvas& c, CanvasPoint p, bool filled, uint32_t rgb) {
  CanvasPen pen;
  pen.rgb = rgb;
  c.SetPen(pen);
  c.SetBrush({filled ? BrushKind::Solid : BrushKind::Clear, rgb});
  c.Rectangle({p.x - 3, p.y - 3, p.x + 3, p.y + 3});
}

void DrawOne(PlotCanvas& c, DiagramObject& obj, const DiagramDrawContext& ctx, const DiagramValueFn& values,
             CanvasRect* extent) {
  PlotObject& o = obj.Rec;
  const auto kind = static_cast<PlotObjectKind>(o.ObjectType);
  if (kind == PlotObjectKind::CheckBox || kind == PlotObjectKind::RadioGroup || kind == PlotObjectKind::Group) return;
  const ResolvedObject r = ResolveObject(o, ctx, values);
  if (!r.drawn) return;
  const bool run = !ctx.editMode;
  const uint32_t line = StoredToRGB(r.lineColor);
  CanvasPen pen = r.lineStyle.pen;
  pen.rgb = line;
  c.SetPen(pen);
  c.SetBrush({BrushKind::Clear, line});
  Grow(extent, r.rect);
  o.AspectRatio = DiagramAspectRatio(r.rect);
  // The rectangle's corners serve as the line's ends, so the order of left and right, or top and
  // bottom, carries the line's direction.
  const CanvasPoint a{r.rect.left, r.rect.top}, b{r.rect.right, r.rect.bottom};
  DrawContext dc;
  dc.PlotScale = ctx.outputScale;
  dc.Printing = ctx.printing;
  dc.PrintColor = ctx.printColor;

  switch (kind) {
    case PlotObjectKind::Line:
      if (r.lineStyle.line == DiagramLineDraw::Straight) {
        c.Line(a, b);
      } else if (r.lineStyle.line == DiagramLineDraw::Patterned) {
        DashState st;
        DrawDottedLine(dc, c, a, b, st);
      }
      break;
    case PlotObjectKind::Box:
    case PlotObjectKind::Circle: {
      // The canvas already has the pen in its normal mode, so a changed mode takes effect only
      // through another SetPen.
      if (r.transparent) pen.mode = PenMode::Mask;
      c.SetPen(pen);
      CanvasBrush brush = r.fill;
      brush.rgb = StoredToRGB(brush.rgb);
      if (r.angle == 0) {
        c.SetBrush(brush);
        if (kind == PlotObjectKind::Box) {
          const int corner = (o.Curvature == 0 && ctx.toClip) ? 1 : o.Curvature;
          c.RoundRect(r.rect, corner, corner);
        } else {
          c.Ellipse(r.rect);
        }
      } else {
        // A turned shape lets what lies below show through its white parts.
        if (brush.rgb == 0xFFFFFF) brush.kind = BrushKind::Clear;
        c.SetBrush(brush);
        if (kind == PlotObjectKind::Box) {
          const auto q = ComputeRotatedRect(r.rect, r.angle);
          c.Polygon({q.begin(), q.end()});
        } else {
          c.Polygon(TurnedEllipse(r.rect, r.angle));
        }
      }
      // Refreshes the corners kept in the object itself; the selection marks of turned objects are
      // placed from them.
      if (r.angle != 0) ComputeRotatedRect(o);
      break;
    }
    case PlotObjectKind::Meta: {
      const DiagramPictureDraw pd = PictureDrawFor(o, r);
      if (pd.angle != 0) ComputeRotatedRect(o);
      if (ctx.picture) ctx.picture(obj, pd);
      else c.Picture(r.rect, o.Picture);
      break;
    }
    case PlotObjectKind::RichText:
      if (ctx.richText) ctx.richText(obj, r.rect);
      break;
    case PlotObjectKind::PolyLine: {
      // A local copy: the shift below moves what is drawn, not the stored points.
      std::vector<CanvasPoint> pts = PlotObjectPoints(o);
      if (pts.empty()) break;
      // In run mode, variables may set the left and top edges. All points move by the same amount,
      // so the shape is kept: x values 40, 70, 90 with a left variable of 100 shift by 60 to 100,
      // 130, 150. A direction without a variable or a usable value stays put.
      if (run && !ctx.printing) {
        int minX = pts[0].x, minY = pts[0].y;
        for (const auto& p : pts) minX = std::min(minX, p.x), minY = std::min(minY, p.y);
        const auto left = o.VarNo[0] >= 1 ? RoundedValue(values(o.VarNo[0])) : std::nullopt;
        const auto top = o.VarNo[1] >= 1 ? RoundedValue(values(o.VarNo[1])) : std::nullopt;
        for (auto& p : pts) {
          if (left) p.x += *left - minX;
          if (top) p.y += *top - minY;
        }
      }
      // For a polyline this flag means an open course; without it the points form a closed, filled
      // polygon. For a plain line it limits the arrowheads to one.
      if (o.SingleArrow) {
        if (o.Smooth) {
          // A Bezier course needs 3k + 1 points, so surplus ones at the end are left out: 8 points
          // give 3 * (7 / 3) + 1 = 7. The subtraction relies on the check for empty points above,
          // since size_t would wrap.
          const size_t n = 3 * ((pts.size() - 1) / 3) + 1;
          c.Bezier(std::vector<CanvasPoint>(pts.begin(), pts.begin() + static_cast<long>(n)));
          if (ctx.editMode && !ctx.printing) {
            // While editing, a dotted line joins the control points, including any the curve
            // leaves out.
            CanvasPen dots = pen;
            dots.kind = PenKind::Dot;
            dots.width = std::max(1, static_cast<int>(std::lround(ctx.outputScale)));
            c.SetPen(dots);
            c.Polyline(pts);
            c.SetPen(pen);
          }
        } else {
          c.Polyline(pts);
        }
      } else {
        if (r.transparent) pen.mode = PenMode::Mask;
        c.SetPen(pen);
        c.SetBrush({r.fill.kind, StoredToRGB(r.fill.rgb)});
        c.Polygon(pts);
      }
      break;
    }
    default: break;  // rich text is drawn by the window; separators draw nothing
  }

  if (kind == PlotObjectKind::Line && o.ArrowHead != 0) {
    DrawPlotArrowHead(c, a, b, o.Curvature, line, o.ArrowHead, ctx.outputScale);
    // The same call with the ends swapped gives the other end its head.
    if (!o.SingleArrow) DrawPlotArrowHead(c, b, a, o.Curvature, line, o.ArrowHead, ctx.outputScale);
  }

  if (!o.Selected || ctx.printing || ctx.toClip) return;
  const bool grouped = obj.InGroup >= 0;
  const uint32_t green = 0x008000;
  if (kind == PlotObjectKind::Line) {
    Mark(c, a, true, grouped ? green : line);
    Mark(c, b, true, grouped ? green : line);
  } else if (kind == PlotObjectKind::PolyLine) {
    const auto pts = PlotObjectPoints(o);
    // SelectedPt counts from 1, so the point at i = 2 is filled when it is 3. The other marks stay
    // hollow unless the object is in a group, which fills them all.
    for (size_t i = 0; i < pts.size(); ++i)
      Mark(c, pts[i], grouped || (ctx.editMode && static_cast<int>(i) + 1 == o.SelectedPt), grouped ? green : line);
  } else if (o.Angle == 0) {
    const CanvasRect& q = r.rect;
    const int mx = (q.left + q.right) / 2, my = (q.top + q.bottom) / 2;
    for (CanvasPoint p : {CanvasPoint{q.left, q.top}, {mx, q.top}, {q.right, q.top}, {q.right, my},
                          {q.right, q.bottom}, {mx, q.bottom}, {q.left, q.bottom}, {q.left, my}})
      Mark(c, p, true, grouped ? green : 0);
  } else {
    for (size_t i = 0; i < 4; ++i) Mark(c, {o.RotatedRect[i].X, o.RotatedRect[i].Y}, true, grouped ? green : 0);
  }
}

}  // namespace

void DrawDiagramObjects(PlotCanvas& c, DiagramModel& m, int windowNo, const DiagramDrawContext& ctx,
                        const DiagramValueFn& values, bool selectedOnly, CanvasRect* extent) {
  const CanvasPen normal;
  c.SetPen(normal);
  c.SetBrush({BrushKind::Solid, 0xFFFFFF});
  for (DiagramObject& o : m.ObjectList) {
    if (o.Rec.WindowNo != windowNo) continue;
    if (selectedOnly && !o.Rec.Selected) continue;
    if (!DiagramObjectShown(m, o, ctx.editMode, values)) continue;
    DrawOne(c, o, ctx, values, extent);
  }
  // DrawOne leaves the pen and brush of the last object set, so the defaults are put back for
  // whatever is drawn next.
  c.SetPen(normal);
  c.SetBrush({BrushKind::Solid, 0xFFFFFF});
}

void DrawDiagramHotAreas(PlotCanvas& c, const DiagramModel& m, int windowNo) {
  CanvasPen red;
  red.rgb = 0xFF0000;
  c.SetPen(red);
  // The clear brush keeps the Diagram visible inside the outlines.
  c.SetBrush({BrushKind::Clear, 0xFF0000});
  for (const HotAreaRec& h : m.HotAreaList) {
    if (h.inWindowNo != windowNo) continue;
    c.Rectangle({h.theRect.Left, h.theRect.Top, h.theRect.Right, h.theRect.Bottom});
  }
}

void DrawDiagramGrid(PlotCanvas& c, const CanvasRect& area, int spacingX, int spacingY, uint32_t rgb) {
  CanvasPen pen;
  pen.kind = PenKind::Dot;
  pen.rgb = rgb;
  c.SetPen(pen);
  // Lines are counted from the area's own edge, not from 0: a left of 10 with spacing 25 gives 10,
  // 35, 60. Zero or negative spacing drops this direction; without the check the loop would not
  // advance to its end.
  if (spacingX > 0)
    for (int x = area.left; x <= area.right; x += spacingX) c.Line({x, area.top}, {x, area.bottom});
  if (spacingY > 0)
    for (int y = area.top; y <= area.bottom; y += spacingY) c.Line({area.left, y}, {area.right, y});
}

}  // namespace zor
