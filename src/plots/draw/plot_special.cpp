/*
 * Draws contour segments, banded level plots with gradient arrows and a legend, and polar plots on
 * the canvas held by SpecialPlotDraw. For a banded plot, the grid is unpacked from the curve's
 * data arrays, while the levels and switches come from the Y array of the tab's first curve. Grid
 * cells are split into triangles that BandPainter fills level by level; arrows follow on top and
 * the legend comes last. Polar drawing shares one frame computed from the tab, and the grid must
 * be drawn before the curves because its filled disc covers what lies beneath. The tab must hold
 * at least one curve for banded and polar plots.
 */
#include "plots/draw/plot_special.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/numformat.h"
#include "plots/draw/plot_draw.h"
#include "plots/draw/plot_pens.h"

namespace zor {

namespace {

constexpr double kPi = 3.14159265359;
// Bounds the fill loop and the number of legend boxes when the interval is tiny against the level
// range.
constexpr int kMaxBands = 1000;

// Element k (from 1) of a data array; NaN beyond it.
double Elem(const std::vector<double>& a, size_t k) {
  // Testing k >= 1 first keeps k - 1 from wrapping round. Comparisons with NaN are false, so
  // DrawBandedPlot treats a switch missing from a short array as off.
  return k >= 1 && k <= a.size() ? a[k - 1] : std::nan("");
}

// Joins two neighbouring entries into one 16-bit value, low byte first: entries 0 and 1 for
// element 1, entries 2 and 3 otherwise. Bytes 3 and 0 give 3.
int16_t ZeroLineFlag(const PlotCurve& c, int element) {
  const size_t b = element == 1 ? 0 : 2;
  return static_cast<int16_t>(c.ZeroLine[b] | (c.ZeroLine[b + 1] << 8));
}

}  // namespace

// Whole intervals only: 0 to 10 at 3 gives 3. The sign is dropped, and the cap is applied while
// the value is still a double, so the conversion to int stays in range.
int BandCount(double lmin, double lmax, double dl) {
  if (dl == 0 || !std::isfinite(dl) || !std::isfinite(lmin) || !std::isfinite(lmax)) return 0;
  const double n = std::fabs(std::trunc((lmax - lmin) / dl));
  return static_cast<int>(std::min<double>(n, kMaxBands));
}

// The rainbow runs in three stretches of 85 steps, counted down from red: green rises, then red
// falls, then blue replaces green. For a = 128, bb is 127, so red is 255 - 126 = 129 and green
// stays 255, giving 0x81FF00.
uint32_t BandColorRamp(int a, bool rainbow) {
  a = std::clamp(a, 0, 255);
  uint32_t r, g, b;
  if (rainbow) {
    const int bb = 255 - a;
    if (bb <= 85) {
      r = 255, g = static_cast<uint32_t>(PixelRound(3.0 * bb)), b = 0;
    } else if (bb <= 170) {
      r = static_cast<uint32_t>(255 - PixelRound(3.0 * (bb - 85))), g = 255, b = 0;
    } else {
      r = 0, g = static_cast<uint32_t>(255 - PixelRound(3.0 * (bb - 170))), b = static_cast<uint32_t>(PixelRound(3.0 * (bb - 170)));
    }
  } else {
    r = static_cast<uint32_t>(a), g = 0, b = static_cast<uint32_t>(255 - a);
  }
  return (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
}

// Printing without colour gives greys: with nb = 4, band 0 is 0, band 1 is 1, band 4 is 3 * 254 /
// 4 + 1 = 191 and band 5 is 255.
uint32_t BandColor(const DrawContext& ctx, int band, int nb, bool rainbow) {
  if (ctx.Printing && !ctx.PrintColor) {
    if (band <= 0 || nb <= 0) return 0;
    const uint32_t g = static_cast<uint32_t>(std::min(255, (band - 1) * 254 / nb + 1));
    return (g << 16) | (g << 8) | g;
  }
  // In colour, band 1 of 5 gets ramp value 51 and band 5 gets 255. Band nb + 1 keeps the initial
  // 255, so it shares the colour of band nb.
  int v = 255;
  if (band <= 0) v = 0;
  else if (band <= nb) v = PixelRound(double(band) / nb * 255);
  return BandColorRamp(v, rainbow);
}

// Points are taken in pairs, 0 with 1 and 2 with 3, and an odd last point is left out. No pen is
// set here, so the lines take the one the canvas already has.
void DrawContourSegments(SpecialPlotDraw& d, const PlotCurve& c) {
  // A negative NPts becomes 0 before the cast, which would otherwise turn it into a huge count;
  // the array sizes then limit the reads.
  const size_t n = std::min({static_cast<size_t>(std::max<int>(0, c.NPts)), c.X.size(), c.Y.size()});
  const CanvasRect clip{d.tab.Settings.PlotClipRect.Left, d.tab.Settings.PlotClipRect.Top,
                        d.tab.Settings.PlotClipRect.Right, d.tab.Settings.PlotClipRect.Bottom};
  for (size_t i = 0; i + 1 < n; i += 2) {
    CanvasPoint p{MapToPixel(d.tab, c, 1, c.X[i]), MapToPixel(d.tab, c, 2, c.Y[i])};
    CanvasPoint q{MapToPixel(d.tab, c, 1, c.X[i + 1]), MapToPixel(d.tab, c, 2, c.Y[i + 1])};
    if (d.clipsSegments && !ClipSegment(d.tab, clip, p, q)) continue;
    d.canvas.Line(p, q);
  }
}

namespace {

struct Vertex {
  double x, y, z;
};

// Fills triangles of one curve with the colours of the bands they cross. It keeps references to
// the draw state and the curve, so it must not outlive them.
class BandPainter {
 public:
  BandPainter(SpecialPlotDraw& d, const PlotCurve& c, int nb, bool rainbow)
      : d_(d), c_(c), nb_(nb), rainbow_(rainbow) {}

  void Fill(const std::vector<CanvasPoint>& pts, int band) {
    const uint32_t rgb = BandColor(d_.ctx, band, nb_, rainbow_);
    // The outline takes the fill's colour, so no line of another colour appears between
    // neighbouring pieces.
    CanvasPen pen;
    pen.rgb = rgb;
    d_.canvas.SetPen(pen);
    d_.canvas.SetBrush({BrushKind::Solid, rgb});
    d_.canvas.Polygon(pts);
  }
  CanvasPoint Pixel(double x, double y) const {
    return {MapToPixel(d_.tab, c_, 1, x), MapToPixel(d_.tab, c_, 2, y)};
  }
  // Where level l crosses edge a-b: parameter and pixel.
  std::pair<double, CanvasPoint> Edge(const Vertex& a, const Vertex& b, double l) const {
    double t;
    // The clamp turns a level outside the edge into its nearer end. From z 10 to 30, level 15
    // gives t = 0.25 and level 40 gives 1. A flat edge has no slope to divide by, so it yields a
    // for levels up to its z and b above.
    if (a.z != b.z)
      t = std::clamp((l - a.z) / (b.z - a.z), 0.0, 1.0);
    else
      t = l <= b.z ? 0 : 1;
    return {t, Pixel(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y))};
  }

  void Triangle(std::array<Vertex, 3> v, double lmin, double lmax, double dl) {
    // After sorting, A is lowest and H highest, so a level inside the triangle crosses A-H once
    // and either A-M or M-H once. The loop below climbs the levels and fills the strip between one
    // pair of crossings and the next.
    std::stable_sort(v.begin(), v.end(), [](const Vertex& p, const Vertex& q) { return p.z < q.z; });
    const Vertex &A = v[0], &M = v[1], &H = v[2];
    const std::vector<CanvasPoint> whole{Pixel(A.x, A.y), Pixel(M.x, M.y), Pixel(H.x, H.y)};
    // Triangles wholly below or above the range need no cutting. One whose lowest corner is
    // exactly lmax still counts as the top band, nb.
    if (H.z <= lmin) return Fill(whole, 0);
    if (A.z >= lmax) return Fill(whole, A.z == lmax ? nb_ : nb_ + 1);
    // L never lies above A.z, so the walk along A-H starts at corner A with tp = 0.
    const double L = std::min(A.z, lmin);
    auto [tp, Pp] = Edge(A, H, L);
    bool onAM = L < M.z;
    CanvasPoint Sp = onAM ? Edge(A, M, L).second : Edge(M, H, L).second;
    // The part above lmax is painted first as the whole triangle; the bands then cover it from
    // below and leave only the top showing. Filling it after the loop would hide them.
    if (H.z > lmax) Fill(whole, nb_ + 1);
    const CanvasPoint Mp = Pixel(M.x, M.y);
    for (int k = 0; k <= nb_ + 1; ++k) {
      // Band k ends at lambda, so with lmin = 0 and dl = 10 band 2 covers 10 to 20, and band 0
      // what lies below 0.
      const double lambda = lmin + k * dl;
      auto [tn, Pn] = Edge(A, H, lambda);
      // Skips levels that have not yet risen above A, and further ones once the previous level has
      // reached H.
      if (!(tp < 1 && tn > 0)) continue;
      std::vector<CanvasPoint> poly{Pp};
      if (tp > 0) poly.push_back(Sp);
      CanvasPoint Sn = Pn;
      // The level reaches H, so this piece closes at that corner and takes in M if the previous
      // crossing was still on A-M.
      if (tn == 1) {
        if (onAM) poly.push_back(Mp);
        poly.push_back(Pn);
        onAM = false;
      } else {
        bool nowAM;
        // When the level passes M, the strip bends there and M must become a corner. With corner
        // values 0, 5 and 20 and levels at 0 and 10, the piece is A, M, the point a third along
        // M-H, and the midpoint of A-H.
        if (M.z <= lambda) {
          Sn = Edge(M, H, lambda).second;
          if (onAM) poly.push_back(Mp);
          nowAM = false;
        } else {
          Sn = Edge(A, M, lambda).second;
          nowAM = true;
        }
        poly.push_back(Sn);
        poly.push_back(Pn);
        onAM = nowAM;
      }
      Fill(poly, k);
      // This level's crossings become the lower side of the next piece. Skipped levels leave them
      // unchanged.
      Pp = Pn, tp = tn, Sp = Sn;
    }
  }

 private:
  SpecialPlotDraw& d_;
  const PlotCurve& c_;
  int nb_;
  bool rainbow_;
};

// The grid of a banded curve, read with checked indexes.
struct BandGrid {
  int nx = 0, ny = 0;
  double x2 = 0, x3 = 0, y2 = 0, y3 = 0;
  const std::vector<double>* X = nullptr;
  bool Valid() const { return nx >= 1 && ny >= 1; }
  // Node i runs from 0 to nx and includes both ends: with nx = 4 over 0 to 10, node 1 lies at 2.5.
  // Valid must hold first, since nx is the divisor.
  double Xi(int i) const { return x2 + double(i) / nx * (x3 - x2); }
  double Yj(int j) const { return y2 + double(j) / ny * (y3 - y2); }
  double Z(int i, int j) const { return Elem(*X, 4 + static_cast<size_t>(nx + 1) * i + j); }
};

// Takes the cell counts from element 1 of X and Y, and the ranges from elements 2 and 3. A grid
// that fails a check stays 0 by 0, which Valid reports as unusable.
BandGrid ReadGrid(const PlotCurve& c) {
  BandGrid g;
  g.X = &c.X;
  const double nx = std::nearbyint(Elem(c.X, 1)), ny = std::nearbyint(Elem(c.Y, 1));
  // Written as a negated test so that NaN, from an empty array for instance, is refused too.
  if (!(nx >= 1 && ny >= 1 && nx < 30000 && ny < 30000)) return g;
  // The last Z read must lie inside the array: no reads past it.
  const double last = 4 + (nx + 1) * nx + ny;
  if (last > static_cast<double>(c.X.size())) return g;
  g.nx = static_cast<int>(nx), g.ny = static_cast<int>(ny);
  g.x2 = Elem(c.X, 2), g.x3 = Elem(c.X, 3), g.y2 = Elem(c.Y, 2), g.y3 = Elem(c.Y, 3);
  return g;
}

// The slopes of the plane z = z0 + gx x + gy y through three points, and the
// magnitude of the gradient; all 0 for points on one line.
void TriangleGradient(const Vertex& a, const Vertex& b, const Vertex& c, double& gx, double& gy, double& mag) {
  // D is twice the signed area of the triangle in x and y. For (0,0,0), (1,0,2) and (0,1,3) it is
  // 1, giving gx = 2 and gy = 3.
  const double D = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  if (D == 0 || !std::isfinite(D)) {
    gx = gy = mag = 0;
    return;
  }
  gx = ((b.z - a.z) * (c.y - a.y) - (c.z - a.z) * (b.y - a.y)) / D;
  gy = ((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) / D;
  mag = std::sqrt(gx * gx + gy * gy);
}

// Works in two passes over the same triangles: the first finds the smallest and largest gradient,
// the second scales the arrows between them. Both must use the same step and corners, or lengths
// could leave the range.
void DrawGradientField(SpecialPlotDraw& d, const PlotCurve& c, const BandGrid& g) {
  const double sv = Elem(c.Y, 12);
  if (!std::isfinite(sv) || sv > 1e6) return;
  const int s = static_cast<int>(std::nearbyint(sv));
  if (s < 1) return;
  const double alv = Elem(c.Y, 14), hsv = Elem(c.Y, 15);
  // Unusable or small sizes rise to at least 5 for the arrow length and 2 for the head.
  const int AL = std::max(std::isfinite(alv) ? PixelRound(alv) : 0, 5);
  const int HS = std::max(std::isfinite(hsv) ? PixelRound(hsv) : 0, 2);
  auto tri = [&](int i, int j) {
    return std::array<Vertex, 3>{Vertex{g.Xi(i), g.Yj(j), g.Z(i, j)}, Vertex{g.Xi(i + 1), g.Yj(j + 1), g.Z(i + 1, j + 1)},
                                 Vertex{g.Xi(i + 1), g.Yj(j), g.Z(i + 1, j)}};
  };
  double lo = 1e99, hi = -1e99;
  for (int i = 0; i < g.nx; i += s)
    for (int j = 0; j < g.ny; j += s) {
      auto v = tri(i, j);
      double gx, gy, m;
      TriangleGradient(v[0], v[1], v[2], gx, gy, m);
      if (!std::isfinite(m)) continue;
      lo = std::min(lo, m), hi = std::max(hi, m);
    }
  CanvasPen pen;
  d.canvas.SetPen(pen);
  d.canvas.SetBrush({BrushKind::Solid, 0});
  // The arrows stay inside the plot's frame: a shaft is cut at it, and a head
  // or a dot that would reach past it is left out.
  const SmallRect& frame = d.tab.Settings.PlotClipRect;
  const CanvasRect clip{frame.Left, frame.Top, frame.Right, frame.Bottom};
  auto inside = [&clip](CanvasPoint p) {
    return p.x >= clip.left && p.x <= clip.right && p.y >= clip.top && p.y <= clip.bottom;
  };
  for (int i = 0; i < g.nx; i += s)
    for (int j = 0; j < g.ny; j += s) {
      auto v = tri(i, j);
      double gx, gy, m;
      TriangleGradient(v[0], v[1], v[2], gx, gy, m);
      if (!std::isfinite(m)) continue;
      // The arrow is centred on the pixel box around the triangle, not on its centroid.
      int x0 = 1 << 30, x1 = -(1 << 30), y0 = 1 << 30, y1 = -(1 << 30);
      for (const Vertex& p : v) {
        const int px = MapToPixel(d.tab, c, 1, p.x), py = MapToPixel(d.tab, c, 2, p.y);
        x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
      }
      const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
      // A zero gx would divide by zero; the huge slope instead makes dx practically 0, so the
      // arrow stands upright.
      const double r = gx == 0 ? 1e20 : gy / gx;
      // L runs from 0 at the weakest gradient to 1000 at the strongest. If they are equal it is 0,
      // and dots are drawn instead of arrows.
      const double L = hi == lo ? 0 : RoundSingleEven((m - lo) / (hi - lo) * 1000);
      const double dx = L / std::sqrt(r * r + 1) * (gx >= 0 ? 1 : -1);
      // Pixel y grows downwards, hence the minus sign. With gx = 3, gy = 4 and L = 1000, dx is 600
      // and dy is -800.
      const double dy = -std::sqrt(std::max(0.0, L * L - dx * dx)) * (gy >= 0 ? 1 : -1);
      // This is half the shaft, as it extends to both sides of the centre: AL = 20 and a
      // horizontal L of 1000 give 14 pixels each way at scale 1. The tip lies at the minus end,
      // against the gradient, so it points towards falling values.
      const int px = PixelRound(AL / 1414.0 * dx * d.ctx.PlotScale), py = PixelRound(AL / 1414.0 * dy * d.ctx.PlotScale);
      if (px != 0 || py != 0) {
        const CanvasPoint tip{cx - px, cy - py};
        CanvasPoint a{cx + px, cy + py}, b = tip;
        if (ClipSegment(d.tab, clip, a, b)) d.canvas.Line(a, b);
        // A filled head pointing along the arrow.
        const double len = std::hypot(px, py), ux = -px / len, uy = -py / len;
        const double hs = HS * d.ctx.PlotScale;
        // The head's base lies 2 * hs behind the tip and reaches hs to either side: with hs = 2,
        // it is 4 pixels long and 4 wide.
        const CanvasPoint back{tip.x - PixelRound(ux * 2 * hs), tip.y - PixelRound(uy * 2 * hs)};
        const CanvasPoint left{back.x + PixelRound(-uy * hs), back.y + PixelRound(ux * hs)};
        const CanvasPoint right{back.x - PixelRound(-uy * hs), back.y - PixelRound(ux * hs)};
        if (inside(tip) && inside(left) && inside(right)) d.canvas.Polygon({tip, left, right});
      } else if (inside({cx - HS, cy - HS}) && inside({cx + HS, cy + HS})) {
        d.canvas.Ellipse({cx - HS, cy - HS, cx + HS, cy + HS});
      }
    }
}

// Stacks nb + 2 boxes right of the plot over 95% of its height, from band nb + 1 at the top to
// band 0 at the bottom.
void DrawBandLegend(SpecialPlotDraw& d, int nb, double lmax, double dl, bool rainbow) {
  PlotTab& t = d.tab;
  const double sc = d.ctx.PlotScale;
  const int H = t.V0 - t.VMax;
  const double e = 0.95 * H / (nb + 2);
  // A full set of labels needs 19 scaled pixels per box, so 8 bands need a height of 190 at scale
  // 1.
  const bool all = H >= PixelRound(19 * sc) * (nb + 2);
  const int xl = t.HMax + PixelRound(20 * sc), xr = xl + PixelRound(20 * sc);
  for (int q = nb + 1; q >= 0; --q) {
    const int top = t.VMax + PixelRound(q * e), bottom = top + PixelRound(e);
    const uint32_t rgb = BandColor(d.ctx, nb + 1 - q, nb, rainbow);
    CanvasPen pen;
    pen.rgb = rgb;
    d.canvas.SetPen(pen);
    d.canvas.SetBrush({BrushKind::Solid, rgb});
    d.canvas.Polygon({{xl, top}, {xr, top}, {xr, bottom}, {xl, bottom}});
  }
  CanvasFont f;
  const auto& s = t.Settings;
  f.fontIndex = s.AxisFontNo[2];
  f.size = s.AxisSizeNo[2] > 0 ? s.AxisSizeNo[2] : 10;
  f.scale = sc;
  f.style = s.AxisStyleNo[2];
  f.rgb = PlotColorRGB(d.ctx.OutputColorIndex(s.AxisColorNo[2]));
  d.canvas.SetFont(f);
  // The justification is set on a copy, so the caller's context keeps its own.
  DrawContext ctx = d.ctx;
  SetTextJustify(ctx, 1, 2);
  const DecForm form{DecStyle::Auto, 4};
  const int lx = xr + PixelRound(10 * sc);
  int lastRow = t.VMax;
  for (int i = 1; i <= nb + 1; ++i) {
    // When space is short only the top, middle and bottom boundaries are labelled: i = 1, 5 and 9
    // for 8 bands.
    const bool write = all || i == 1 || i == (nb + 2) / 2 || i == nb + 1;
    if (write) {
      // Each boundary from Lmax directly, so no residue of repeated
      // subtraction shows (a level of 50 never reads 49.98).
      double value = lmax - (i - 1) * dl;
      if (std::fabs(value) < 1e-9 * std::fabs(dl)) value = 0;
      lastRow = t.VMax + PixelRound(i * e);
      OutTextxyP(ctx, d.canvas, lx, lastRow, FormatNumber(value, form), false);
    }
  }
  // Only screen drawing widens the extent. The 30 and 10 are fixed allowances for the text, not
  // measured.
  if (d.extent && !d.ctx.Printing && !d.ctx.DoingBitmap) {
    d.extent->right = std::max(d.extent->right, lx + 30);
    d.extent->bottom = std::max(d.extent->bottom, lastRow + 10);
  }
}

}  // namespace

void DrawBandedPlot(SpecialPlotDraw& d, const PlotCurve& c) {
  const PlotCurve& first = d.tab.Curves.front();
  const BandGrid g = ReadGrid(c);
  if (!g.Valid()) return;
  const double lmin = Elem(first.Y, 4), lmax = Elem(first.Y, 5), dl = Elem(first.Y, 6);
  const double arrowStep = Elem(first.Y, 12);
  const bool arrows = arrowStep > 0;
  // Without arrows the bands are drawn regardless; with arrows they also need element 16 above 0.
  const bool bands = !arrows || Elem(first.Y, 16) > 0;
  const int nb = BandCount(lmin, lmax, dl);
  const bool rainbow = Elem(first.Y, 7) > 0.1;
  if (bands && nb > 0) {
    BandPainter painter(d, c, nb, rainbow);
    for (int i = 0; i < g.nx; ++i)
      for (int j = 0; j < g.ny; ++j) {
        // The cell is cut along the diagonal from (i, j) to (i + 1, j + 1), and both triangles
        // must use it to cover the cell without overlap.
        painter.Triangle({Vertex{g.Xi(i), g.Yj(j), g.Z(i, j)}, Vertex{g.Xi(i + 1), g.Yj(j), g.Z(i + 1, j)},
                          Vertex{g.Xi(i + 1), g.Yj(j + 1), g.Z(i + 1, j + 1)}},
                         lmin, lmax, dl);
        painter.Triangle({Vertex{g.Xi(i), g.Yj(j), g.Z(i, j)}, Vertex{g.Xi(i), g.Yj(j + 1), g.Z(i, j + 1)},
                          Vertex{g.Xi(i + 1), g.Yj(j + 1), g.Z(i + 1, j + 1)}},
                         lmin, lmax, dl);
      }
  }
  if (arrows) DrawGradientField(d, c, g);
  if (bands && nb > 0 && d.tab.Settings.BandedLegend) {
    // The legend lies outside the plot rectangle, so a clip still set to the plot would cut it
    // away.
    if (!d.clipsSegments) d.canvas.SetClip(std::nullopt);
    DrawBandLegend(d, nb, lmax, dl, rainbow);
  }
}

// ---- Polar plots ----

namespace {

struct PolarFrame {
  int R, cx, cy;
  bool degrees;
  int orientation;
};

// The radius comes from the plot's width alone, and the centre lies that far below VMax. H0 = 100
// and HMax = 500 give R = 200 and cx = 300.
PolarFrame Frame(const PlotTab& t) {
  const PlotCurve& f = t.Curves.front();
  const int R = (t.HMax - t.H0) / 2;
  return {R, t.H0 + R, t.VMax + R, f.LogLinear[0] == 0, ZeroLineFlag(f, 1)};
}

// Turns a data angle into a counterclockwise screen angle from the right, in radians. Orientation
// 3 starts at the top and runs clockwise, so 90 degrees lands at the right. DrawPolarGrid holds
// the inverse of this switch for its labels; change both together.
double ScreenAngle(const PolarFrame& p, double theta) {
  if (p.degrees) theta = theta * kPi / 180;
  switch (p.orientation) {
    case 1: return theta + 1.570796326795;
    case 2: return -theta;
    case 3: return -theta + 1.570796326795;
    default: return theta;
  }
}

CanvasPoint PolarToPixel(const PlotTab& t, const PolarFrame& p, double r, double theta) {
  const double maxR = t.Curves.front().MaxV[1];
  const double a = ScreenAngle(p, theta);
  const double x = p.cx + RoundSingleEven(std::cos(a) * p.R * r / maxR);
  const double y = p.cy + RoundSingleEven(std::sin(a) * (-r / maxR) * p.R);
  // Limits the pixel before the cast to int. A result that is not finite, as when maxR is 0,
  // becomes kPixelLimit.
  auto clampPix = [](double v) {
    return std::isfinite(v) ? static_cast<int>(std::clamp<double>(v, -kPixelLimit, kPixelLimit)) : kPixelLimit;
  };
  return {clampPix(x), clampPix(y)};
}

// The index p selects only style and colour; font and size are passed in because the angle labels
// choose theirs separately.
void PolarAxisFont(SpecialPlotDraw& d, int p, int fontIndex, double size, double angle = 0) {
  const auto& s = d.tab.Settings;
  CanvasFont f;
  f.fontIndex = fontIndex;
  f.size = size;
  f.scale = d.ctx.PlotScale;
  f.style = s.AxisStyleNo[static_cast<size_t>(p)];
  f.angle = angle;
  f.rgb = PlotColorRGB(d.ctx.OutputColorIndex(s.AxisColorNo[static_cast<size_t>(p)]));
  d.canvas.SetFont(f);
}

}  // namespace

std::string PolarAngleText(double a, int nLines, bool degrees) {
  if (degrees) {
    DecForm f{DecStyle::FixedDecimal, 0};
    // The small addition lifts a value that rounding left just below a whole degree.
    return FormatReal(f, a * 180 / kPi + 1e-4) + "\xC2\xB0";
  }
  // Here f counts the steps in half a turn and g those up to a. With 12 lines and a at two thirds
  // of pi, f = 6 and g = 4; halving both gives "2p/3". A single line makes f and g 0, which
  // returns before the division by g.
  const int f = nLines / 2;
  const int g = static_cast<int>(std::nearbyint(a * f / kPi));
  if (g == 0) return "0";
  if (g == 1) return "p/" + std::to_string(f);
  if (g == f) return "p";
  if (std::fabs(a / kPi - 1.5) < 0.001) return "3p/2";
  const int h = f / g;
  if (f % g == 0) return "p/" + std::to_string(h);
  const int l = f / 2, m = g / 2;
  // Halving drops remainders, so the ratio is checked again: f = 5 and g = 2 halve to 2 and 1, but
  // 2 * 2 is not 5, and the label stays "2p/5".
  if (m == 0 || l / m != h || f != double(l) / m * g) return std::to_string(g) + "p/" + std::to_string(f);
  return std::to_string(m) + "p/" + std::to_string(l);
}

void DrawPolarGrid(SpecialPlotDraw& d) {
  PlotTab& t = d.tab;
  const auto& s = t.Settings;
  const PlotCurve& first = t.Curves.front();
  const PolarFrame p = Frame(t);
  SetPlotPen(d.ctx, d.canvas, s.BorderPenThick ? 3 : 1, s.BorderColorNo);
  d.canvas.SetBrush({BrushKind::Solid, 0xFFFFFF});
  d.canvas.Ellipse({t.H0, t.VMax, t.H0 + 2 * p.R, t.VMax + 2 * p.R});
  const int gridStyle = s.GridLineNo == 1 ? 16 : 15;
  const int circles = first.MajorTicks[1], lines = std::min<int>(first.MajorTicks[0], 360);
  // The rings need a clear brush, or each would paint over what was drawn inside the border.
  d.canvas.SetBrush({BrushKind::Clear, 0xFFFFFF});
  if (circles >= 2 && first.GridLines[1] && p.R > 0) {
    SetPlotPen(d.ctx, d.canvas, gridStyle, s.GridLineColorNo);
    const int step = p.R / circles;
    // Rings go inwards from the border: R = 200 with 4 circles gives 150, 100 and 50. Testing step
    // > 0 prevents an endless loop when there are more circles than pixels.
    for (int e = p.R - step; step > 0 && e > 0; e -= step)
      d.canvas.Ellipse({p.cx - e, p.cy - e, p.cx + e, p.cy + e});
  }
  if (lines >= 1) {
    const double dt = 6.28318530718 / lines;
    for (int k = 0; k < lines; ++k) {
      const double th = k * dt;
      const CanvasPoint end{p.cx + PixelRound(p.R * std::cos(th)), p.cy - PixelRound(p.R * std::sin(th))};
      if (first.GridLines[0]) {
        SetPlotPen(d.ctx, d.canvas, gridStyle, s.GridLineColorNo);
        d.canvas.Line({p.cx, p.cy}, end);
      }
      // Hiding the labels leaves the radial line, already drawn above.
      if (first.Style[0] == DecStyle::NoShow) continue;
      double a = th;
      switch (p.orientation) {
        case 1: a = th - 1.570796326795; break;
        case 2: a = -th; break;
        case 3: a = 1.570796326795 - th; break;
        default: break;
      }
      // Brings the label angle into one turn. The tolerance lets a tiny negative residue still
      // read as 0 rather than a full turn.
      if (a < -0.001) a += 6.28318530718;
      if (a > 6.28318530718) a -= 6.28318530718;
      const std::string text = PolarAngleText(a, lines, p.degrees);
      PolarAxisFont(d, 1, p.degrees ? s.AxisFontNo[1] : 8, (s.AxisSizeNo[1] > 0 ? s.AxisSizeNo[1] : 10) + 2);
      DrawContext ctx = d.ctx;
      SetTextJustify(ctx, 1, 3);
      const int w = d.canvas.TextWidth(text);
      int x;
      // A label on the vertical axis is centred by half its width. On the left it moves out by up
      // to 1.2 times its width, so 24 pixels for a width of 20 at the far left.
      if (end.x == p.cx) x = end.x - PixelRound(0.5 * w);
      else if (end.x < p.cx) x = end.x - PixelRound(std::fabs(std::cos(th) * w) * 1.2);
      else x = end.x + PixelRound(std::cos(th) * d.ctx.PlotScale * d.stdCharWidth);
      const int y = end.y + PixelRound(d.ctx.PlotScale * d.stdLineHeight / 2) -
                    PixelRound(std::sin(th) * d.ctx.PlotScale * 0.9 * d.stdLineHeight);
      OutTextxyP(ctx, d.canvas, x, y, text, false);
    }
  }
  if (circles >= 1) {
    const double dr = first.MaxV[1] / circles;
    const double b = std::min<double>(s.Angle[2], 89);
    const double br = b * kPi / 180;
    const int L = d.stdLineHeight;
    const int size2 = s.AxisSizeNo[2] > 0 ? s.AxisSizeNo[2] : 10;
    DecForm form;
    const uint8_t st = first.Style[1];
    if (st != DecStyle::NoShow) {
      form.Style = st == 1 ? DecStyle::FixedDecimal : st == 3 ? DecStyle::Auto : DecStyle::FloatDecimal;
      form.Digits = first.PlotDigits[1];
      for (int k = 1; k <= std::min(circles, 1000); ++k) {
        const double value = k * dr;
        const std::string text = FormatNumber(value, form);
        // Turns the numbers square to the radius line, which itself rises at b degrees.
        PolarAxisFont(d, 2, s.AxisFontNo[2], size2, b - 90);
        DrawContext ctx = d.ctx;
        SetTextJustify(ctx, 2, 2);
        const double q = value / first.MaxV[1];
        int tpx = PixelRound(p.R * q - L / 8.0 * q);
        if (k == circles && b == 0) tpx = p.R - L / 2;
        const int x = p.cx + PixelRound(PixelRound(std::cos(br) * (L + size2 - 12) * d.ctx.PlotScale) + std::cos(br) * tpx);
        const int y = p.cy - PixelRound(std::sin(br) * tpx);
        OutTextxyP(ctx, d.canvas, x, y, text, false);
        // PolarMoved, set below, keeps later redraws from placing the title again.
        if (k == circles / 2 && !t.Texts.empty() && t.Texts[0].isPolarLabel && !t.Texts[0].PolarMoved) {
          // The radius axis title goes once along the radius line; the user
          // may move it afterwards.
          PlotText& title = t.Texts[0];
          const int w = d.canvas.TextWidth(text);
          const int tw = d.canvas.TextWidth(title.theText);
          // Centres the title on the middle of the radius: with R = 200 and a width of 60 it
          // starts 70 along and ends at 130.
          const double dd = p.R / 2.0 - tw / 2.0;
          int top = p.cy - PixelRound(std::sin(br) * dd - std::cos(br) * w / 2.0);
          if (b > 88) top -= tw + w / 2;
          // The rectangle holds 16-bit values, so the position is limited before the cast.
          title.theRect = {static_cast<int16_t>(std::clamp(p.cx + PixelRound(std::sin(br) * w / 2.0 + std::cos(br) * dd), -32000, 32000)),
                           static_cast<int16_t>(std::clamp(top, -32000, 32000)), 999, 999};
          title.Orientation = b == 0 ? 0 : b < 89 ? 2 : 1;
          title.Angle = static_cast<int16_t>(b);
          title.PolarMoved = true;
        }
      }
    }
  }
}

// Y holds the radius and X the angle. Output that does not rely on the disc clip leaves out
// segments by the radius of their end point.
void DrawPolarCurve(SpecialPlotDraw& d, const PlotCurve& c) {
  PlotTab& t = d.tab;
  const PolarFrame p = Frame(t);
  const double maxR = t.Curves.front().MaxV[1];
  const size_t n = std::min({static_cast<size_t>(std::max<int>(0, c.NPts)), c.X.size(), c.Y.size()});
  const bool cut = d.clipsSegments || d.ctx.Exporting;
  const CanvasRect disc{p.cx - p.R, p.cy - p.R, p.cx + p.R, p.cy + p.R};
  if (!d.ctx.Exporting) d.canvas.SetEllipticClip(disc);
  if (c.LineNo >= 1 && c.LineNo <= 16 && n > 0) {
    SetPlotPen(d.ctx, d.canvas, c.LineNo, c.ColorNo);
    // One state serves the whole curve, so the dash pattern runs on across its points instead of
    // restarting at each.
    DashState dash;
    const bool solid = c.LineNo == 1 || c.LineNo == 3 || c.LineNo == 15 || c.LineNo == 16;
    for (size_t i = 1; i < n; ++i) {
      // The negated test also drops a NaN radius.
      if (cut && !(c.Y[i] <= maxR)) continue;
      const CanvasPoint a = PolarToPixel(t, p, c.Y[i - 1], c.X[i - 1]), b = PolarToPixel(t, p, c.Y[i], c.X[i]);
      if (solid)
        d.canvas.Line(a, b);
      else
        DrawDottedLine(d.ctx, d.canvas, a, b, dash);
    }
  }
  // An interval below 1 must not enter the loop, since a step of 0 would never end it.
  if (c.SymbolShowEvery >= 1 && c.SymbolNo > 0) {
    const CanvasRect plot{t.Settings.PlotClipRect.Left, t.Settings.PlotClipRect.Top, t.Settings.PlotClipRect.Right,
                          t.Settings.PlotClipRect.Bottom};
    for (size_t i = 0; i < n; i += static_cast<size_t>(c.SymbolShowEvery)) {
      if (d.ctx.Exporting && !(c.Y[i] <= maxR)) continue;
      const CanvasPoint q = PolarToPixel(t, p, c.Y[i], c.X[i]);
      DrawPlotSymbol(d.ctx, d.canvas, q.x, q.y, c.SymbolNo, c.ColorNo, c.SymbolSize, 1, plot, 0);
    }
  }
  // Lifts the disc clip so that later drawing is not confined to the circle.
  d.canvas.SetClip(std::nullopt);
}

}  // namespace zor
