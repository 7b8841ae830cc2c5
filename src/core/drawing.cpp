/*
 * Turns the small integers stored in documents into fonts, colours and line patterns, and computes
 * the geometry of arrow heads, polar coordinates and polygons. The index lookups keep no state and
 * answer a default for an unknown index. Polygon hit testing works in two steps: UpdatePolyBounds
 * must first store the rectangle, because PointInPolyObject rejects points against it before
 * counting edge crossings. Arrow heads and greys share one rounding helper, so their ties go to
 * the even number.
 */
#include "core/drawing.h"

#include <algorithm>
#include <cmath>

#include "core/values.h"

namespace zor {

namespace {
// Round half to even, as the drawing rules round.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

std::string FontNameByIndex(int index, const std::string& current) {
  switch (index) {
    case 0: case 1: return "Arial";
    case 2: return "Times New Roman";
    case 3: return "Courier New";
    case 4: case 8: return "Symbol";
    case 5: return "Century SchoolBk";
    case 6: return "Bookman Old Style";
    case 7: return "MS Sans Serif";
    default: return current;
  }
}

int FontPointsForSize(int sizeIndex) {
  switch (sizeIndex) {
    case 1: return 8;
    case 3: return 10;
    case 4: return 11;
    case 5: return 12;
    case 6: return 14;
    default: return 9;
  }
}

int FontHeightForSize(int sizeIndex, int pixelsPerInch) {
  // Rounded before the sign is applied, with halves going up in size: 14 points at 96 pixels per
  // inch is 18.67, so -19.
  return -static_cast<int>(std::lround(FontPointsForSize(sizeIndex) * pixelsPerInch / 72.0));
}

int FontStyleCode(bool bold, bool italic, bool underline) {
  return (bold ? 1 : 0) + (italic ? 2 : 0) + (underline ? 4 : 0);
}

// Takes the largest part off first: 5 sets underline and leaves 1, which is bold.
FontStyle FontStyleFlags(int code) {
  FontStyle s;
  if (code >= 4) {
    s.underline = true;
    code -= 4;
  }
  if (code >= 2) {
    s.italic = true;
    code -= 2;
  }
  s.bold = code == 1;
  return s;
}

uint32_t ColorRGBByIndex(int index) {
  static constexpr uint32_t kColors[17] = {0x000000, 0x0000FF, 0xFF0000, 0x008000, 0x800080, 0x800000,
                                           0xFFFF00, 0x00FF00, 0x808000, 0x00FFFF, 0x808080, 0xFF00FF,
                                           0x000080, 0x008080, 0xC0C0C0, 0xFF8040, 0xFFFFFF};
  return index >= 1 && index <= 16 ? kColors[index] : 0x000000;
}

uint32_t GrayOfColor(uint32_t rgb) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // The weights add up to 1, so white stays 255 and a pure grey keeps its value.
  const uint32_t v = static_cast<uint32_t>(RoundEven(0.3 * r + 0.6 * g + 0.1 * b)) & 0xFF;
  return (v << 16) | (v << 8) | v;
}

const std::array<const char*, 16>& CustomColors() {
  static const std::array<const char*, 16> k = {
      "ColorA=000000", "ColorB=FF0000", "ColorC=0000FF", "ColorD=408000",
      "ColorE=800080", "ColorF=004080", "ColorG=00FFFF", "ColorH=00FF00",
      "ColorI=008080", "ColorJ=FFFF80", "ColorK=808080", "ColorL=FF80FF",
      "ColorM=C0C0C0", "ColorN=800000", "ColorO=808040", "ColorP=4080FF"};
  return k;
}

// Styles 0 and 1 get the same answer, a solid thin pen, so the pattern alone does not tell a
// caller that no line is wanted.
LineStylePattern LineStyleSample(int style) {
  LineStylePattern p;
  p.penWidth = (style == 3 || style == 5 || style == 6 || style == 8) ? 2 : 1;
  switch (style) {
    case 2: case 5: p.dashes = {5, 3}; break;           // dots 5 long every 8
    case 4: case 6: p.dashes = {12, 4}; break;          // dashes 12 long every 16
    case 7: case 8: p.dashes = {12, 4, 4, 4}; break;    // 12 and 4 in every 24
    default: break;
  }
  return p;
}

// The head is three line widths long and one width to each side of the line. Horizontal and
// vertical lines are handled first, because the general case divides by the slope and by e - c.
ArrowHeadGeometry ArrowHead(int c, int d, int e, int f, int width, double scale) {
  ArrowHeadGeometry g;
  const int w = width < 1 ? 1 : width;
  const int L = RoundEven(3.0 * w * scale);
  const int H = RoundEven(w * scale);
  g.tip = {c, d};
  g.dotHalfSide = RoundEven(w * scale);
  if (d == f) {
    // The base lies on the side the line comes from: with the tip at 100, the start at 0 and L = 6
    // it is at 94.
    const int dir = e < c ? 1 : -1;  // base lies back towards (e, f)
    const int bx = c - dir * L;
    g.corner1 = {bx, d - H};
    g.corner2 = {bx, d + H};
    g.notch = {(c + bx) / 2, d};
    return g;
  }
  if (c == e) {
    const int dir = f < d ? 1 : -1;
    const int by = d - dir * L;
    g.corner1 = {c - H, by};
    g.corner2 = {c + H, by};
    g.notch = {c, (d + by) / 2};
    return g;
  }
  const double m = static_cast<double>(f - d) / static_cast<double>(e - c);
  const double v = e < c ? 1.0 : -1.0;
  const double Lp = L + 1e-6;
  // Moving Lp along a line of slope m changes x by Lp / sqrt(m * m + 1); v points that step back
  // from the tip.
  const double bx = c - v * std::sqrt(Lp * Lp / (m * m + 1.0));
  const double by = d + m * (bx - c);
  // The corners lie H from the base point at right angles to the line, where the slope is -1/m,
  // hence the opposite signs of t and t / m.
  const double t = H * std::sqrt(1.0 / (1.0 / (m * m) + 1.0));
  g.corner1 = {RoundEven(bx + t), RoundEven(by - t / m)};
  g.corner2 = {RoundEven(bx - t), RoundEven(by + t / m)};
  // 0.49 is 0.7 squared, so the notch lies 0.7 L behind the tip.
  const double nx = c - v * std::sqrt(0.49 * L * L / (m * m + 1.0));
  g.notch = {RoundEven(nx), RoundEven(d + m * (nx - c))};
  return g;
}

void RectToPolar(double& r, double& theta, double x, double y) {
  theta = std::atan2(y, x);
  // atan2 gives -pi for a negative x with y at minus zero; that angle, and those within about 1e-7
  // of it, become positive.
  if (theta + kPi12Digits < 1e-7) theta = std::fabs(theta);
  r = std::sqrt(x * x + y * y);
}

void PolarToRect(double& x, double& y, double theta, double r) {
  x = r * std::cos(theta);
  y = r * std::sin(theta);
}

void UpdatePolyBounds(PolyObject& p) {
  if (p.Pts.size() < 2) return;
  // Started beyond the opposite ends so that the first point replaces all four.
  int l = 32766, t = 32766, r = -32766, b = -32766;
  for (const IntPoint& q : p.Pts) {
    l = std::min(l, q.x);
    r = std::max(r, q.x);
    t = std::min(t, q.y);
    b = std::max(b, q.y);
  }
  p.theRect = {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
               static_cast<int16_t>(b)};
}

namespace {
int Side(IntPoint a, IntPoint b, IntPoint p) {
  // Widened before multiplying, since the product of two coordinate differences can exceed an int.
  const long long cross = static_cast<long long>(b.x - a.x) * (p.y - a.y) -
                          static_cast<long long>(b.y - a.y) * (p.x - a.x);
  // Zero joins the negative side, so an outline passing through a vertex exactly on the ray is
  // counted once, not twice.
  return cross > 0 ? 1 : -1;  // collinear counts as one side
}
// Two segments cross when each has its ends on different sides of the other.
bool Cross(IntPoint a, IntPoint b, IntPoint c, IntPoint d) {
  return Side(a, b, c) != Side(a, b, d) && Side(c, d, a) != Side(c, d, b);
}
}  // namespace

bool PointInPolyObject(IntPoint pt, const PolyObject& p) {
  const SmallRect& r = p.theRect;
  // The left and top borders belong to the object, the right and bottom ones do not.
  if (pt.x < r.Left || pt.x >= r.Right || pt.y < r.Top || pt.y >= r.Bottom) return false;
  const size_t n = p.Pts.size();
  if (n < 2) return false;
  // The ray ends 50 past the right border, a point sure to be outside.
  const IntPoint far{r.Right + 50, pt.y};
  int crossings = 0;
  for (size_t i = 0; i < n; ++i) {
    // The index wraps round, so the last point joins the first without being repeated in the list.
    const IntPoint a = p.Pts[i], b = p.Pts[(i + 1) % n];
    if (Cross(pt, far, a, b)) ++crossings;
  }
  return (crossings & 1) == 1;
}

}  // namespace zor
