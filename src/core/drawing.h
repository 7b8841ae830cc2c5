// Fonts, colours, line styles and the small geometry of drawn objects, as
// documents store them (small integers) and as every window draws them. The
// mapping to real fonts and the painting itself live in ui/; what is here has
// no toolkit in it, so plots, the Diagram and reports share one set of rules.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zor {

// Face name of a font index: 0 and 1 Arial, 2 Times New Roman, 3 Courier New,
// 4 and 8 Symbol, 5 Century SchoolBk, 6 Bookman Old Style, 7 MS Sans Serif;
// another index answers `current` unchanged.
std::string FontNameByIndex(int index, const std::string& current = "Arial");
// Points of a size index: 1 8, 3 10, 4 11, 5 12, 6 14, other 9.
int FontPointsForSize(int sizeIndex);
// -(points x pixelsPerInch / 72) rounded: a negative pixel height.
int FontHeightForSize(int sizeIndex, int pixelsPerInch);

struct FontStyle {
  bool bold = false, italic = false, underline = false;
};
int FontStyleCode(bool bold, bool italic, bool underline);
FontStyle FontStyleFlags(int code);

// RGB value 0xRRGGBB of a colour index 1..16 (other indexes black).
uint32_t ColorRGBByIndex(int index);
// Grey of a colour: g = 0.3 R + 0.6 G + 0.1 B rounded half to even.
uint32_t GrayOfColor(uint32_t rgb);
// The colour dialog's 16 custom colours ("ColorA=000000" ...).
const std::array<const char*, 16>& CustomColors();

// Line styles: 0 none, 1 thin solid, 2 thin dotted, 3 thick solid, 4 thin
// dashed, 5 thick dotted, 6 thick dashed, 7 thin dash-dot, 8 thick dash-dot.
struct LineStylePattern {
  int penWidth = 1;
  // Dash pattern in pixels: on, off, on, off ... (empty: solid).
  std::vector<int> dashes;
};
LineStylePattern LineStyleSample(int style);

enum class ArrowHeadType { None = 0, Filled = 1, Open = 2, Simple = 3, Stick = 4 };
struct IntPoint {
  int x = 0, y = 0;
};
// The points of an arrow head at tip (c, d) of a line from (e, f): tip,
// corner, corner and the notch (the Stick form's fourth point), rounded half
// to even.
struct ArrowHeadGeometry {
  IntPoint tip, corner1, corner2, notch;
  int dotHalfSide = 0;  // Simple: the dot's half side
};
ArrowHeadGeometry ArrowHead(int c, int d, int e, int f, int width, double scale);

// Polar conversion: theta in (-pi, pi], -pi reads +pi.
void RectToPolar(double& r, double& theta, double x, double y);
void PolarToRect(double& x, double& y, double theta, double r);

struct SmallRect {
  int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};
// A poly object: its bounding rectangle and its points (at most 500).
struct PolyObject {
  SmallRect theRect;
  std::vector<IntPoint> Pts;
};
inline constexpr int kMaxPolyPoints = 500;
void UpdatePolyBounds(PolyObject& p);
bool PointInPolyObject(IntPoint pt, const PolyObject& p);


}  // namespace zor
