/*
 * Paints a 3-D tab by the painter's method. Surface cells, grid lines, axes, points and their
 * connecting lines are mapped from data to world coordinates, projected through one camera and
 * collected as primitives with a depth; sorting by that depth lets near ones cover far ones. The
 * axis texts and the small triad skip the sort and go on top. DrawPlot3D runs this scene first,
 * since it fills the background, and then adds the tab's objects, texts and colour legend.
 */
#include "plots/three_d/render3d.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plots/draw/plot_objects.h"
#include "plots/draw/plot_text.h"
#include "plots/model/curve_layouts.h"

namespace zor {

namespace {

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector stays zero instead of being divided by zero; Project relies on this to notice a
// view direction parallel to its up vector.
Vec3 Norm(Vec3 a) {
  const double l = std::sqrt(Dot(a, a));
  return l > 0 ? Vec3{a.x / l, a.y / l, a.z / l} : Vec3{};
}

uint32_t RgbOf(const ColorF& c) {
  auto b = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v * 255), 0L, 255L)); };
  return (b(c.r) << 16) | (b(c.g) << 8) | b(c.b);
}

uint32_t Darker(uint32_t rgb) {
  const uint32_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  return ((r * 3 / 5) << 16) | ((g * 3 / 5) << 8) | (b * 3 / 5);
}

// One primitive waiting for the back-to-front pass.
struct Prim {
  enum Kind : uint8_t { Quad, Segment, Point, Label } kind;
  // Distance along the view direction; a larger one is farther away and painted earlier.
  double depth;
  std::vector<CanvasPoint> pts;
  uint32_t rgb = 0;
  uint32_t outline = 0;
  bool outlined = false;
  int size = 1;
  bool round = false;
  std::string text;
  bool edgeX = false, edgeY = false;  // surface grid lines along X / Y
};

// Pixels per world unit at focal length 1 (orthographic) or per unit of
// width over depth (perspective), as a fraction of the view's smaller side.
constexpr double kFocalScale = 40.0;

}  // namespace

// Builds the camera's right, up and forward axes, takes the point's coordinates along them and
// scales these to pixels. depth is written even when the result is nullopt, so callers must test
// the result. In a 400 by 300 view with focal 10, k is 300 * 10 / 40 = 75 pixels per world unit
// without perspective.
std::optional<CanvasPoint> Camera3D::Project(Vec3 w, double* depth) const {
  Vec3 f = Norm(Sub(target, eye));
  Vec3 r = Norm(Cross(f, {0, 1, 0}));
  // Looking straight along world y leaves no right vector, so another up vector is used.
  if (Dot(r, r) == 0) r = Norm(Cross(f, {0, 0, -1}));
  const Vec3 u = Cross(r, f);
  const Vec3 d = Sub(w, eye);
  const double xc = Dot(d, r), yc = Dot(d, u), zc = Dot(d, f);
  if (depth) *depth = zc;
  const int wpx = viewport.right - viewport.left, hpx = viewport.bottom - viewport.top;
  const double k = std::min(wpx, hpx) * focal / kFocalScale;
  double sx = xc * k, sy = yc * k;
  if (perspective) {
    // Points behind the eye would come out mirrored, and a depth near zero would blow up the
    // division.
    if (zc <= 0.05) return std::nullopt;
    sx /= zc;
    sy /= zc;
  }
  const double px = viewport.left + wpx / 2.0 + sx, py = viewport.top + hpx / 2.0 - sy;
  if (!std::isfinite(px) || !std::isfinite(py)) return std::nullopt;
  return CanvasPoint{PixelRound(px), PixelRound(py)};
}

// The target keeps its default (0, 0, 1), which is where WorldOf puts the data origin.
Camera3D CameraOf(const View3DState& v, const CanvasRect& viewport) {
  Camera3D c;
  c.eye = v.camera;
  c.perspective = v.perspective;
  c.focal = FocalLength(v.focalLength, v.perspective);
  c.viewport = viewport;
  return c;
}

// Height becomes world y, and data y runs against world z. With unit scaling, (1, -1, 0.5) lands
// at (1, 0.5, 2).
Vec3 WorldOf(Vec3 d, const View3DState& v) {
  return {d.x * v.scaling.x, d.z * v.scaling.z, 1 - d.y * v.scaling.y};
}

Render3DStats RenderScene3D(const PlotTab& tab, const View3DState& v, PlotCanvas& c, const CanvasRect& vp,
                            const Render3DOptions& opt) {
  Render3DStats stats;
  c.SetClip(vp);
  c.FillRect(vp, opt.background);
  // This early way out has to lift the clip too.
  if (tab.Curves.empty()) {
    c.SetClip(std::nullopt);
    return stats;
  }
  const PlotCurve& first = tab.Curves[0];
  const Camera3D cam = CameraOf(v, vp);
  std::vector<Prim> prims;
  auto project = [&](Vec3 data, double& depth) { return cam.Project(WorldOf(data, v), &depth); };

  // The surface.
  if (first.YScale != 2 && Surface3DOf(first)) {
    const Range rx = v.samplingX, ry = v.samplingY;
    const double step = SamplingStep(v.resolution);
    // Number of cells along one axis. A span of 2 at step 0.025 gives 80, and the 1e-9 keeps a
    // rounding error from making it 81. An empty or non-finite span gives 0, and then no surface
    // is drawn.
    auto cells = [&](const Range& r) {
      const double span = r.max - r.min;
      if (!(span > 0) || !std::isfinite(span)) return 0;
      return std::clamp(static_cast<int>(std::ceil(span / step - 1e-9)), 1, opt.maxCells);
    };
    const int nx = cells(rx), ny = cells(ry);
    if (nx > 0 && ny > 0) {
      struct Node {
        std::optional<CanvasPoint> p;
        double depth = 0;
        ColorF col;
        bool visible = false;
      };
      std::vector<Node> nodes(static_cast<size_t>((nx + 1) * (ny + 1)));
      for (int i = 0; i <= nx; ++i) {
        for (int j = 0; j <= ny; ++j) {
          // Computed from the index rather than by adding steps, so rounding errors do not build
          // up towards the far end.
          const double x = rx.min + (rx.max - rx.min) * i / nx, y = ry.min + (ry.max - ry.min) * j / ny;
          const SurfaceSample s = SampleSurface(first, x, y, v.colorBar, v.coloring);
          Node& n = nodes[static_cast<size_t>(i * (ny + 1) + j)];
          n.visible = s.node >= 0;
          n.col = s.color;
          if (n.visible) n.p = project({x, y, s.z}, n.depth);
        }
      }
      for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
          // The corners go round the cell, so the polygon does not cross itself. Edge 0-1 runs
          // along X and edge 0-3 along Y, which the painting below depends on.
          const Node* q[4] = {&nodes[static_cast<size_t>(i * (ny + 1) + j)],
                              &nodes[static_cast<size_t>((i + 1) * (ny + 1) + j)],
                              &nodes[static_cast<size_t>((i + 1) * (ny + 1) + j + 1)],
                              &nodes[static_cast<size_t>(i * (ny + 1) + j + 1)]};
          Prim p{Prim::Quad, 0, {}, 0, 0, false, 1, false, {}};
          ColorF sum;
          bool ok = true;
          for (const Node* n : q) {
            // A single corner without a value or a pixel leaves the whole cell out.
            if (!n->visible || !n->p) {
              ok = false;
              break;
            }
            p.pts.push_back(*n->p);
            p.depth += n->depth / 4;
            sum.r += n->col.r / 4;
            sum.g += n->col.g / 4;
            sum.b += n->col.b / 4;
          }
          if (!ok) continue;
          p.rgb = RgbOf(sum);
          p.edgeX = v.gridLinesX;
          p.edgeY = v.gridLinesY;
          p.outline = Darker(p.rgb);
          prims.push_back(std::move(p));
          ++stats.quads;
        }
      }
    }
  }

  // Queues a line under the mean depth of its ends. If either end cannot be projected, the whole
  // line is dropped, not shortened.
  auto segment = [&](Vec3 a, Vec3 b, uint32_t rgb, int width, int* counter) {
    double da = 0, db = 0;
    const auto pa = project(a, da), pb = project(b, db);
    if (!pa || !pb) return;
    Prim p{Prim::Segment, (da + db) / 2, {*pa, *pb}, 0, 0, false, 1, false, {}};
    p.rgb = rgb;
    p.size = width;
    prims.push_back(std::move(p));
    if (counter) ++*counter;
  };

  // The grid planes: YZ at the X position, XZ at the Y position, XY at Z.
  constexpr uint32_t kGridRgb = 0x808080;
  const double ox = GridOrigin(v.gridPosition[0]), oy = GridOrigin(v.gridPosition[1]),
               oz = GridOrigin(v.gridPosition[2]);
  const Range &sx = v.gridSpan[0], &sy = v.gridSpan[1], &sz = v.gridSpan[2];
  // k from 0 to 20 gives 21 positions including both ends; over -1..1, k = 5 is -0.5. A plane has
  // lines in two directions, so up to 42.
  auto step = [](const Range& r, int k) { return r.min + (r.max - r.min) * k / 20.0; };
  for (int k = 0; k <= 20; ++k) {
    if (v.gridX) {
      segment({ox, step(sy, k), sz.min}, {ox, step(sy, k), sz.max}, kGridRgb, 1, &stats.gridLines);
      segment({ox, sy.min, step(sz, k)}, {ox, sy.max, step(sz, k)}, kGridRgb, 1, &stats.gridLines);
    }
    if (v.gridY) {
      segment({step(sx, k), oy, sz.min}, {step(sx, k), oy, sz.max}, kGridRgb, 1, &stats.gridLines);
      segment({sx.min, oy, step(sz, k)}, {sx.max, oy, step(sz, k)}, kGridRgb, 1, &stats.gridLines);
    }
    if (v.gridZ) {
      segment({step(sx, k), sy.min, oz}, {step(sx, k), sy.max, oz}, kGridRgb, 1, &stats.gridLines);
      segment({sx.min, step(sy, k), oz}, {sx.max, step(sy, k), oz}, kGridRgb, 1, &stats.gridLines);
    }
  }

  // The axes of the surface from its lowest corner.
  if (v.axes != 0) {
    // These three are drawn for a non-zero axes value and are not counted in the stats; the value
    // 1 also adds the triad further down.
    segment({-1, -1, -1}, {1, -1, -1}, 0xC00000, 2, nullptr);
    segment({-1, -1, -1}, {-1, 1, -1}, 0x008000, 2, nullptr);
    segment({-1, -1, -1}, {-1, -1, 1}, 0x0000C0, 2, nullptr);
  }

  // The point sets and their lines.
  for (const ScenePointSet& s : BuildPointSets(tab)) {
    if (!s.used) continue;
    for (const Vec3& pt : s.points) {
      double d = 0;
      const auto p = project(pt, d);
      if (!p) continue;
      Prim q{Prim::Point, d, {*p}, 0, 0, false, 1, false, {}};
      q.rgb = s.rgb;
      q.size = std::max(1, s.pointSize);
      q.round = s.round;
      prims.push_back(std::move(q));
      ++stats.points;
    }
    if (s.lines)
      for (size_t i = 1; i < s.lineNodes.size(); ++i)
        segment(s.lineNodes[i - 1], s.lineNodes[i], s.rgb, s.lineWidth, &stats.lineSegments);
  }

  // Back to front.
  std::stable_sort(prims.begin(), prims.end(), [](const Prim& a, const Prim& b) { return a.depth > b.depth; });
  // The stable sort keeps equal depths in the order they were queued, so a point is painted after
  // a surface cell of the same depth.
  for (const Prim& p : prims) {
    switch (p.kind) {
      case Prim::Quad:
        // With both grid directions on, the polygon's own outline draws the grid. Otherwise the
        // pen has the fill colour, and a single direction is added as one extra line.
        c.SetPen({PenKind::Solid, 1, (p.edgeX && p.edgeY) ? p.outline : p.rgb});
        c.SetBrush({BrushKind::Solid, p.rgb});
        c.Polygon(p.pts);
        if (p.edgeX != p.edgeY) {
          c.SetPen({PenKind::Solid, 1, p.outline});
          // Lines along X join nodes of equal y (edges 0-1 and 3-2).
          if (p.edgeX) {
            c.Line(p.pts[0], p.pts[1]);
          } else {
            c.Line(p.pts[0], p.pts[3]);
          }
        }
        break;
      case Prim::Segment:
        c.SetPen({PenKind::Solid, p.size, p.rgb});
        c.Line(p.pts[0], p.pts[1]);
        break;
      case Prim::Point: {
        // Size 6 gives h = 3 and a box 7 wide, centred on the pixel.
        const int h = std::max(1, p.size / 2);
        const CanvasRect r{p.pts[0].x - h, p.pts[0].y - h, p.pts[0].x + h + 1, p.pts[0].y + h + 1};
        if (p.size <= 1) {
          c.FillRect({p.pts[0].x, p.pts[0].y, p.pts[0].x + 1, p.pts[0].y + 1}, p.rgb);
        } else {
          c.SetPen({PenKind::Solid, 1, p.rgb});
          c.SetBrush({BrushKind::Solid, p.rgb});
          if (p.round)
            c.Ellipse(r);
          else
            c.Rectangle(r);
        }
        break;
      }
      case Prim::Label: break;
    }
  }

  // The flat texts on top.
  const SceneTexts t = TextsOf(first, v);
  CanvasFont font;
  font.size = 10;
  c.SetFont(font);
  // Texts of the vertical axis stand left of their point, those of the Y axis
  // right of it and those of the X axis below it, so that the ends that share
  // a corner do not cover each other.
  for (const SceneText* s : {&t.XText1, &t.XText2, &t.YText1, &t.YText2, &t.ZText1, &t.ZText2, &t.XName, &t.YName,
                             &t.ZName}) {
    if (s->text.empty()) continue;
    // TextsOf already gives world positions, so WorldOf must not be applied again.
    const auto p = cam.Project(s->at);
    if (!p) continue;
    const bool zAxis = s == &t.ZText1 || s == &t.ZText2 || s == &t.ZName;
    const bool yAxis = s == &t.YText1 || s == &t.YText2 || s == &t.YName;
    const int w = c.TextWidth(s->text), h = c.TextHeight(s->text);
    if (zAxis)
      c.Text(p->x - w - 4, p->y - h / 2, s->text, false);
    else if (yAxis)
      c.Text(p->x + 4, p->y - h / 2, s->text, false);
    else
      c.Text(p->x - w / 2, p->y + 2, s->text, false);
    ++stats.texts;
  }

  // The axis legend: a small triad in the lower right corner.
  if (v.axes == 1) {
    // Keeps the scene's viewing direction but looks at the origin. Without perspective the eye's
    // distance does not change the size.
    Camera3D legend = cam;
    legend.perspective = false;
    legend.eye = Sub(cam.eye, cam.target);
    legend.target = {0, 0, 0};
    const double half = 25;
    legend.viewport = {vp.right - 70, vp.bottom - 70, vp.right - 10, vp.bottom - 10};
    // In the 60-pixel box this makes k = 60 * 16.67 / 40 = 25 pixels per world unit, 5 short of
    // the box's edge.
    legend.focal = kFocalScale * half / 60;  // one world unit = half the box
    const auto o = legend.Project({0, 0, 0});
    const Vec3 ends[3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};  // data x, y, height
    const char* names[3] = {"X", "Y", "Z"};
    const uint32_t colours[3] = {0xC00000, 0x008000, 0x0000C0};
    for (int i = 0; i < 3 && o; ++i) {
      const auto e = legend.Project(ends[i]);
      if (!e) continue;
      c.SetPen({PenKind::Solid, 1, colours[i]});
      c.Line(*o, *e);
      CanvasFont f;
      f.size = 8;
      f.rgb = colours[i];
      c.SetFont(f);
      c.Text(e->x + 1, e->y - 6, names[i], false);
    }
  }
  // Lifted here so that it does not bind the objects and texts DrawPlot3D adds afterwards.
  c.SetClip(std::nullopt);
  return stats;
}

Render3DStats DrawPlot3D(PlotTab& tab, const View3DState& v, PlotCanvas& c, const CanvasRect& viewport,
                         const DrawContext& ctx, const Render3DOptions& opt) {
  const Render3DStats stats = RenderScene3D(tab, v, c, viewport, opt);
  if (tab.Curves.empty() || (tab.Curves[0].X.empty() && tab.Curves[0].Y.empty())) return stats;
  DrawPlotObjects(ctx, c, tab, ObjectDrawOptions{});
  DrawPlotTexts(ctx, c, tab, TextItemOptions{}, nullptr);
  // Point sets get no colour legend. The texts are handed over so that the legend can move below
  // one in its way.
  if (v.legend && tab.Curves[0].YScale != 2)
    Draw3DLegend(c, tab.Curves[0], v.colorBar, v.coloring, ctx.PlotScale, &tab.Texts);
  return stats;
}

}  // namespace zor
