/*
 * Turns a pixel of a plot tab into the status text of the cross-hairs. SetupCrossHairs condenses
 * the axes into pixel-to-value scales through SetDForm, and CoordInfo applies them to a point. The
 * scales are a snapshot of curve limits, plot rectangle and reverse flags, so they have to be
 * built again when one of these changes. Polar tabs take angle and radius from the circle instead,
 * while colour-band and property plots append Z or the substance's state to the axis text.
 */
#include "plots/readout/readout.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/numformat.h"
#include "core/unitconv.h"
#include "core/values.h"
#include "plots/model/curve_layouts.h"
#include "plots/readout/property_state.h"

namespace zor {

namespace {

constexpr double kPi = kPi12Digits;

bool IsKind(const PlotCurve& c, PlotKind k) { return c.PlotType == static_cast<uint8_t>(k); }

// A value of zero or below counts as 1e-9, so its logarithm is -9 instead of minus infinity or NaN
// and the scale stays finite.
double Log10Safe(double v) { return std::log10(v > 0 ? v : 1e-9); }

DecForm Form(uint8_t style, int digits) {
  DecForm f;
  f.Style = style;
  f.Digits = static_cast<int16_t>(digits);
  return f;
}

// On a logarithmic axis the pixel is scaled in log10 space and only the result is raised back.
// With limits 1 to 1000 over 300 pixels, 150 pixels up give 1.5 and so 31.62.
double AxisValue(const AxisReadout& a, int pixelsFromOrigin) {
  const double v = pixelsFromOrigin * a.ScaleFactor + a.ScaleOffset;
  return a.IsLinear ? v : std::pow(10.0, v);
}

std::string Auto4(double v) { return FormatNumber(v, Form(DecStyle::Auto, 4)); }

}  // namespace

void SetDForm(const PlotTab& tab, const PlotCurve& c, int position, int axis, CrossHairsReadout& r) {
  if (position < 0 || position > 3 || axis < 1 || axis > 2) return;
  AxisReadout& a = r.Axis[static_cast<size_t>(position)];
  const size_t k = static_cast<size_t>(axis - 1);
  // Canvas y grows downward, so VMax - V0 is negative; CoordInfo's y distance from V0 is negative
  // too inside the plot, and the signs cancel in AxisValue.
  const double extent = axis == 1 ? tab.HMax - tab.H0 : tab.VMax - tab.V0;
  const bool reverse = tab.Settings.ReverseScale[static_cast<size_t>(position)];
  const double lo = c.MinV[k], hi = c.MaxV[k];
  if (c.LogLinear[k] == 0) {
    a.IsLinear = true;
    a.ScaleFactor = extent != 0 ? (hi - lo) / extent : 0;
    a.ScaleOffset = lo;
    ChooseDisplayFormat(a.Form, 5, hi);
    if (reverse) {
      // A reversed axis starts from hi and falls: 0 to 100 over 500 pixels becomes 100 less 0.2
      // per pixel.
      a.ScaleFactor = -a.ScaleFactor;
      a.ScaleOffset = hi;
    }
  } else {
    a.IsLinear = false;
    a.ScaleFactor = extent != 0 ? (Log10Safe(hi) - Log10Safe(lo)) / extent : 0;
    a.ScaleOffset = Log10Safe(lo);
    if (reverse) {
      a.ScaleFactor = -a.ScaleFactor;
      a.ScaleOffset = Log10Safe(hi);
    }
    a.Form = Form(DecStyle::Auto, 4);
  }
}

CrossHairsReadout SetupCrossHairs(const PlotTab& tab) {
  CrossHairsReadout r;
  if (tab.Curves.empty()) return r;
  const PlotCurve& first = tab.Curves[0];
  // The lower X and left Y scales come from the first curve whatever its own XScale and YScale
  // say, so the loops below start at 1.
  SetDForm(tab, first, 1, 1, r);
  SetDForm(tab, first, 2, 2, r);
  for (size_t i = 1; i < tab.Curves.size(); ++i) {
    if (tab.Curves[i].XScale == 2) {
      r.HasDoubleX = true;
      SetDForm(tab, tab.Curves[i], 0, 1, r);
      break;
    }
  }
  for (size_t i = 1; i < tab.Curves.size(); ++i) {
    if (tab.Curves[i].YScale == 2) {
      r.HasDoubleY = true;
      SetDForm(tab, tab.Curves[i], 3, 2, r);
      // A right axis that repeats the left one adds nothing.
      if (r.Axis[3].ScaleFactor == r.Axis[2].ScaleFactor && r.Axis[3].ScaleOffset == r.Axis[2].ScaleOffset)
        r.HasDoubleY = false;
      break;
    }
  }
  return r;
}

CanvasPoint ClampToPlotArea(const PlotTab& tab, CanvasPoint p, int scrollX, int scrollY) {
  const int left = tab.H0 - scrollX, right = tab.HMax - scrollX;
  const int top = tab.VMax - scrollY, bottom = tab.V0 - scrollY;
  if (p.x < left) p.x = left;
  if (p.x > right) p.x = right;
  if (p.y < top) p.y = top;
  if (p.y > bottom) p.y = bottom;
  return p;
}

std::optional<PolarValue> PolarPointValues(const PlotTab& tab, CanvasPoint p) {
  if (tab.Curves.empty()) return std::nullopt;
  const PlotCurve& c = tab.Curves[0];
  // The circle's radius comes from the width alone and its top touches VMax, so the centre is (H0
  // + r0, VMax + r0).
  const int r0 = (tab.HMax - tab.H0) / 2;
  if (r0 <= 0) return std::nullopt;
  const double dx = p.x - (tab.H0 + r0), dy = (tab.VMax + r0) - p.y;
  const double d2 = dx * dx + dy * dy, r2 = static_cast<double>(r0) * r0;
  if (d2 > r2) return std::nullopt;
  // The angle in (-pi, pi], -pi read as +pi.
  double theta = std::atan2(dy, dx);
  if (theta <= -kPi) theta = kPi;
  // The angle so far runs counterclockwise from the right. Code 1 moves zero to the top, 2 runs
  // clockwise from the right, other codes clockwise from the top: a point straight up reads pi/2,
  // 0, 3pi/2 and 0 for codes 0 to 3.
  switch (c.ZeroLine[0]) {
    case 0: break;
    case 1: theta -= kPi / 2; break;
    case 2: theta = -theta; break;
    default: theta = kPi / 2 - theta; break;
  }
  // The small tolerance keeps an angle that rounding put just below zero from jumping to nearly 2
  // pi.
  if (theta < -0.001) theta += 2 * kPi;
  if (theta > 2 * kPi) theta -= 2 * kPi;
  return PolarValue{theta, c.MaxV[1] * std::sqrt(d2 / r2)};
}

double BandedZAt(const PlotCurve& c, double x, double y) {
  const auto g = BandedGridOf(c);
  if (!g || !(g->X1 != g->X0) || !(g->Y1 != g->Y0)) return kNotSet;
  const double hx = (g->X1 - g->X0) / g->nx, hy = (g->Y1 - g->Y0) / g->ny;
  const double fi = std::nearbyint((x - g->X0) / (g->X1 - g->X0) * g->nx);
  const double fj = std::nearbyint((y - g->Y0) / (g->Y1 - g->Y0) * g->ny);
  if (!std::isfinite(fi) || !std::isfinite(fj)) return kNotSet;
  // The nearest node, kept on the grid when the point lies just outside it.
  const int i = static_cast<int>(std::clamp(fi, 0.0, static_cast<double>(g->nx)));
  const int j = static_cast<int>(std::clamp(fj, 0.0, static_cast<double>(g->ny)));
  const double xn = g->X0 + i * hx, yn = g->Y0 + j * hy;
  // The neighbour on the pointer's side, or the inner one at an edge.
  int i1 = x <= xn ? i - 1 : i + 1;
  // At node 0 there is no neighbour further out, so the inner one serves and the plane is extended
  // past the edge.
  if (i1 < 0) i1 = i + 1;
  if (i1 > g->nx) i1 = i - 1;
  int j1 = y <= yn ? j - 1 : j + 1;
  if (j1 < 0) j1 = j + 1;
  if (j1 > g->ny) j1 = j - 1;
  if (i1 < 0 || j1 < 0) return kNotSet;  // a grid of one node has no plane
  const double x1 = g->X0 + i1 * hx, y2 = g->Y0 + j1 * hy;
  const auto z0 = BandedZ(c, *g, i, j), z1 = BandedZ(c, *g, i1, j), z2 = BandedZ(c, *g, i1, j1);
  if (!z0 || !z1 || !z2) return kNotSet;
  // The plane through the three nodes, its weights taken directly.
  const double s2 = (y - yn) / (y2 - yn);
  const double s1 = (x - xn) / (x1 - xn) - s2;
  const double z = (1 - s1 - s2) * *z0 + s1 * *z1 + s2 * *z2;
  return std::isfinite(z) ? z : kNotSet;
}

// A code without a case returns the labels as they came in, so the X1= and Y1= set by CoordInfo
// survive there and are replaced for the codes listed.
AxisLabels PropertyAxisLabel(int code, AxisLabels l) {
  const auto units = [](Qty q) { return " " + PropertyUnitsText(q); };
  switch (code) {
    case -11: case -13:
      l.X = "s="; l.Y = "T="; l.XUnits = units(Qty::Entropy); l.YUnits = units(Qty::Temperature); break;
    case -21: case -23:
      l.X = "v="; l.Y = "T="; l.XUnits = units(Qty::SpecificVolume); l.YUnits = units(Qty::Temperature); break;
    case -31: case -33:
      l.X = "v="; l.Y = "P="; l.XUnits = units(Qty::SpecificVolume); l.YUnits = units(Qty::Pressure); break;
    case -41: case -43: case -46:
      l.X = "h="; l.Y = "P="; l.XUnits = units(Qty::Enthalpy); l.YUnits = units(Qty::Pressure); break;
    case -51:
      l.X = "T="; l.Y = "w="; l.XUnits = units(Qty::Temperature); l.YUnits = " "; break;
    case -61: case -63:
      l.X = "s="; l.Y = "h="; l.XUnits = units(Qty::Entropy); l.YUnits = units(Qty::Enthalpy); break;
    case -71:
      l.X = "h="; l.Y = "T="; l.XUnits = units(Qty::Enthalpy); l.YUnits = units(Qty::Temperature); break;
    default: break;
  }
  return l;
}

void PropertyStateText(const PlotTab& tab, int code, std::string& s, double y, double x) {
  const int substance = CheckedSubstanceNo(tab.Settings);
  if (substance <= 0 || tab.Curves.empty()) return;
  s = PropertyStateTextOf(substance, tab.Settings.UnitSettings, code, s, y, x, tab.Curves[0].ConstValue);
}

std::string CoordInfo(const PlotTab& tab, const CrossHairsReadout& r, CanvasPoint p) {
  if (tab.Curves.empty()) return "";
  const PlotCurve& first = tab.Curves[0];
  if (IsKind(first, PlotKind::PolarPlot)) {
    const auto pv = PolarPointValues(tab, p);
    if (!pv) return "";
    DecForm angle = Form(DecStyle::FixedDecimal, 2);
    DecForm radius = r.Axis[2].Form;
    std::string s;
    // Here the flag picks the angle's unit, not a logarithmic scale: nonzero gives multiples of pi
    // with two decimals, zero gives whole degrees.
    if (first.LogLinear[0] != 0) {
      radius = Form(DecStyle::Auto, 4);
      s = "Angle=" + FormatReal(angle, pv->Theta / kPi) + "*pi";
    } else {
      angle.Digits = 0;
      s = "Angle=" + FormatReal(angle, pv->Theta * 180 / kPi) + "\xC2\xB0";
    }
    return s + "   R=" + FormatNumber(pv->R, radius);
  }
  const int dx = p.x - tab.H0, dy = p.y - tab.V0;
  const double x = AxisValue(r.Axis[1], dx), y = AxisValue(r.Axis[2], dy);
  AxisLabels l;
  if (r.HasDoubleX) l.X = "X1=";
  if (r.HasDoubleY) l.Y = "Y1=";
  if (first.TableNo < 0) l = PropertyAxisLabel(first.TableNo, l);
  std::string s;
  if (!r.HasDoubleX) {
    s = l.X + FormatNumber(x, r.Axis[1].Form) + l.XUnits + "   " + l.Y + FormatNumber(y, r.Axis[2].Form) + l.YUnits;
  } else {
    const double x2 = AxisValue(r.Axis[0], dx);
    s = l.X + FormatNumber(x, r.Axis[1].Form) + l.XUnits + "   X2=" + FormatNumber(x2, r.Axis[0].Form) + "    " +
        l.Y + FormatNumber(y, r.Axis[2].Form) + l.YUnits;
  }
  if (r.HasDoubleY) s += "   Y2=" + FormatNumber(AxisValue(r.Axis[3], dy), r.Axis[3].Form) + l.YUnits;
  if (IsKind(first, PlotKind::BandedPlot)) {
    const double z = BandedZAt(first, x, y);
    // Without a Z the whole text is dropped, axis values included, and the status panel is
    // cleared.
    if (IsNotSet(z)) return "";
    s += "   Z=" + Auto4(z);
  }
  // The state goes last because a psychrometric chart replaces the text built so far.
  if (tab.Settings.SubstanceNo > 0 && first.TableNo < 0) PropertyStateText(tab, first.TableNo, s, y, x);
  if (s.size() > 255) s.resize(255);
  return s;
}

}  // namespace zor
