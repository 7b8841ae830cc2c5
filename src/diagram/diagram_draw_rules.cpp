/*
 * Turns stored Diagram settings, live variable values and output scales into plain results a
 * drawing routine can use: coded text, pens and brushes, rectangles, pixel sizes. For one object,
 * ResolveObject passes each bound variable through RoundedValue or a raw lookup, takes its styles
 * from the two style tables, and hands its result on to PictureDrawFor for pictures. Whether the
 * object shows at all is a separate question answered by DiagramObjectShown, which ResolveObject
 * does not ask. OutputItemText marks greyed spans with toggle characters that PrintedGreyText
 * later consumes. No state is kept between calls, though PrepareBackground, ConvertNameSuffixCodes
 * and the PlotObject overload of ComputeRotatedRect write into their arguments.
 */
#include "diagram/diagram_draw_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "core/greek_names.h"
#include "core/model.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/varupkeep.h"

namespace zor {
namespace {

// Rounding of the drawing arithmetic: halves to the even neighbour.
int RoundI(double v) { return static_cast<int>(std::nearbyint(v)); }

// Slightly above the true pi, and RotateBitmap relies on that: at 90 degrees the cosine comes out
// a hair below 0, and at 180 the sine does, which triggers the one-pixel shift needed there. With
// a closer pi, a quarter turn of a 4 x 2 picture would read column 4, which does not exist, and
// never column 0.
constexpr double kPi = 3.14159265359;


// The search runs on an upper-cased copy and the position is applied to the original, so upperWord
// must be in capitals and UpperCase must keep the byte count.
void ReplaceFirstAnyCase(std::string& s, std::string_view upperWord, std::string_view with) {
  const size_t at = UpperCase(s).find(upperWord);
  if (at != std::string::npos) s.replace(at, upperWord.size(), with);
}

}  // namespace

// ---- Text codes -------------------------------------------------------------

std::string FormatUnitsCode(std::string_view units, bool formattedNames) {
  std::string s(units);
  if (!formattedNames) return s;
  ReplaceFirstAnyCase(s, "OHM", "\\sW\\");
  ReplaceFirstAnyCase(s, "DELTA", "\\sD\\");
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    // A power is a letter, an optional minus and a run of digits. A letter at the very end has
    // nothing to raise.
    if (!IsLetter(s[i]) || i + 1 >= s.size()) continue;
    size_t j = i + 1;
    if (s[j] == '-') ++j;
    if (j >= s.size() || !IsDigit(s[j])) continue;
    size_t k = j;
    while (k < s.size() && IsDigit(s[k])) ++k;
    // What follows the digits decides: "m2 K" gets its mark, while "R134a" and "m2/s" stay as they
    // are.
    if (k == s.size() || s[k] == ' ' || s[k] == ']' || s[k] == '.') out += '^';
  }
  std::string coded;
  coded.reserve(out.size() + 4);
  for (char c : out) {
    if (c == '^') coded += "\\u";
    else coded += c;
  }
  return coded;
}

std::string FormatUnitsText(std::string_view units) {
  if (units == "-") return {};
  return FormatUnitsCode(ResolveUnitString(units, 0, false), FormatInfo().ShowSubscripts);
}

void ConvertNameSuffixCodes(std::string& s) {
  static constexpr std::pair<std::string_view, std::string_view> kCodes[] = {
      {"_DOT", "\\."},  {"_BAR", "\\_"},   {"_HAT", "\\^"},  {"_TILDE", "\\~"},
      {"|STAR", "*"},   {"_DDOT", "\\:"},  {"|PLUS", "|+"},  {"|MINUS", "|\u2013"}};
  // "_DDOT" does not contain "_DOT", so the earlier entry cannot eat part of the later one.
  for (const auto& [word, code] : kCodes) ReplaceFirstAnyCase(s, word, code);
  PrimeSuffixToQuotes(s, -1);
}

// ---- Style tables -----------------------------------------------------------

DiagramLineStyle LineStyleFor(int n, bool lineObject, double outputScale, int currentWidth) {
  // The double width is twice the rounded single width, not the rounded double: a scale of 1.5
  // gives 2 and 4, not 2 and 3.
  const int w1 = RoundI(outputScale), w2 = 2 * RoundI(outputScale);
  DiagramLineStyle st;
  auto set = [&](PenKind k, int w, DiagramLineDraw d) {
    st.pen.kind = k;
    st.pen.width = w;
    st.line = d;
    st.transparentGaps = d == DiagramLineDraw::Patterned;
  };
  switch (n) {
    case 0: set(PenKind::Solid, w1, DiagramLineDraw::None); break;
    case 1: set(PenKind::Solid, w1, DiagramLineDraw::Straight); break;
    case 2: set(PenKind::Solid, w2, DiagramLineDraw::Straight); break;
    case 3: set(PenKind::Dot, w1, DiagramLineDraw::Patterned); break;
    case 4:
      if (lineObject) set(PenKind::Dash, w1, DiagramLineDraw::Patterned);
      else set(PenKind::None, 1, DiagramLineDraw::Patterned);
      break;
    case 5: set(PenKind::Dot, w2, DiagramLineDraw::Patterned); break;
    case 6: set(PenKind::Dash, w2, DiagramLineDraw::Patterned); break;
    case 7: set(PenKind::DashDot, w1, DiagramLineDraw::Patterned); break;
    case 8: set(PenKind::DashDot, w2, DiagramLineDraw::Patterned); break;
    case 9: set(PenKind::None, 1, DiagramLineDraw::None); break;
    default: set(PenKind::Solid, currentWidth, DiagramLineDraw::Straight); break;
  }
  return st;
}

BrushKind FillStyleFor(int n) {
  switch (n) {
    case 0: return BrushKind::Clear;
    case 2: return BrushKind::BDiagonal;
    case 3: return BrushKind::FDiagonal;
    case 4: return BrushKind::Cross;
    case 5: return BrushKind::DiagCross;
    case 6: return BrushKind::Vertical;
    case 7: return BrushKind::Horizontal;
    default: return BrushKind::Solid;  // 1, and any number outside 0..7
  }
}

// ---- Variables --------------------------------------------------------------

DiagramValueFn MainBlockValues() {
  // Nothing is captured, so the Main block is read at each call and the function sees the values
  // of that moment. Numbers below 1 mean unbound and are turned away before any lookup.
  return [](int n) -> std::optional<double> {
    if (n < 1 || !MainVariableHasValue(n)) return std::nullopt;
    return MainBlock().Var(n).Value;
  };
}

std::optional<int> RoundedValue(std::optional<double> v) {
  if (!v || !std::isfinite(*v)) return std::nullopt;
  const double r = std::nearbyint(*v);
  // The range is checked before the cast because converting a double that does not fit an int is
  // undefined behaviour.
  if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(r);
}

// ---- Visibility -------------------------------------------------------------

bool DiagramObjectShown(const DiagramModel& m, const DiagramObject& o, bool editMode,
                        const DiagramValueFn& values) {
  if (editMode) return true;
  const PlotObject* decides = &o.Rec;
  // An InGroup that is negative or beyond the list leaves the object to its own record.
  if (o.InGroup >= 0 && static_cast<size_t>(o.InGroup) < m.ObjectList.size())
    decides = &m.ObjectList[static_cast<size_t>(o.InGroup)].Rec;
  if (decides->HideVarNo >= 1) {
    // Any usable value overrides Hide in both directions: 0.6 rounds to 1 and hides, 0 shows even
    // with Hide set. A value that is not finite or does not fit an int falls through to Hide.
    if (auto v = RoundedValue(values(decides->HideVarNo))) return *v != 1;
  }
  return !decides->Hide;
}

// ---- Resolved drawing of one object ----------------------------------------

ResolvedObject ResolveObject(const PlotObject& o, const DiagramDrawContext& ctx, const DiagramValueFn& values) {
  ResolvedObject r;
  const bool run = !ctx.editMode;
  const bool isLine = o.ObjectType == static_cast<uint8_t>(PlotObjectKind::Line);
  // Gives nothing in edit mode or for an unbound number, which is what makes every binding below
  // fall back to the stored setting.
  auto value = [&](int varNo) -> std::optional<double> {
    if (!run || varNo < 1) return std::nullopt;
    return values(varNo);
  };
  auto bound = [&](int varNo) { return RoundedValue(value(varNo)); };

  r.lineColor = o.LineColor;
  if (auto v = bound(o.LineColorVarNo)) r.lineColor = static_cast<uint32_t>(*v);
  // Comes after the binding so that monochrome printing also blackens a colour set by a variable.
  if (ctx.printing && !ctx.printColor) r.lineColor = 0;

  r.lineStyleNo = o.LineNo;
  if (auto v = bound(o.LineVarNo)) r.lineStyleNo = *v;
  r.lineStyle = LineStyleFor(r.lineStyleNo, isLine, ctx.outputScale);
  r.lineStyle.pen.rgb = r.lineColor;

  r.rect = {o.theRect.Left, o.theRect.Top, o.theRect.Right, o.theRect.Bottom};
  // Sizes are settled before positions, because the moves below carry the new width and height
  // along. With left 10, a width variable of 40 and a scale of 2, right becomes 90; a left
  // variable of 5 then gives 5 to 85.
  if (run && !isLine) {
    if (auto v = value(o.VarNo[2]); v && *v > 0)
      r.rect.right = r.rect.left + RoundI(*v * ctx.outputScale);
    if (auto v = value(o.VarNo[3]); v && *v > 0)
      r.rect.bottom = r.rect.top + RoundI(*v * ctx.outputScale);
  }
  if (run && !ctx.printing) {
    const int width = r.rect.right - r.rect.left, height = r.rect.bottom - r.rect.top;
    {
      if (auto v = value(o.VarNo[0])) {
        // The test uses the unrounded value: a box 100 wide vanishes at -100 but is still drawn at
        // -99.7. The early return leaves fill, transparency and angle at their defaults, so a
        // caller has to look at `drawn` first.
        if (*v + width <= 0 && !isLine) {
          r.drawn = false;
          return r;
        }
        if (auto left = RoundedValue(v)) {
          r.rect.left = *left;
          r.rect.right = *left + width;
        }
      }
    }
    {
      if (auto v = value(o.VarNo[1])) {
        if (*v + height <= 0 && !isLine) {
          r.drawn = false;
          return r;
        }
        if (auto top = RoundedValue(v)) {
          r.rect.top = *top;
          r.rect.bottom = *top + height;
        }
      }
    }
    // For a line these two variables are end coordinates, not sizes. They are applied last, since
    // moving the start has just shifted the end by the same amount; an unbound end keeps that
    // shift.
    if (isLine) {
      if (auto v = bound(o.VarNo[2])) r.rect.right = *v;
      if (auto v = bound(o.VarNo[3])) r.rect.bottom = *v;
    }
  }

  r.fillStyleNo = o.FillStyleNo;
  if (auto v = bound(o.FillStyleVarNo)) r.fillStyleNo = *v;
  // Normalised here, not just in FillStyleFor, so that a style such as 12 also counts as solid in
  // the monochrome test below.
  if (r.fillStyleNo < 0 || r.fillStyleNo > 7) r.fillStyleNo = 1;
  r.fill.kind = FillStyleFor(r.fillStyleNo);
  if (r.fillStyleNo == 0) {
    r.fill.rgb = kDiagramWhite;
  } else {
    r.fill.rgb = o.FillColor;
    if (auto v = bound(o.FillColorVarNo)) r.fill.rgb = static_cast<uint32_t>(*v);
    if (ctx.printing && !ctx.printColor && r.fillStyleNo == 1) r.fill.rgb = kDiagramWhite;
  }

  r.transparent = o.isTransparent;
  // Compared without rounding, so 0.4 already makes the object transparent.
  if (auto v = value(o.TransparentVarNo)) r.transparent = *v > 0;
  r.angle = o.Angle;
  if (auto v = bound(o.AngleVarNo)) r.angle = *v;
  return r;
}

float DiagramAspectRatio(const CanvasRect& r) {
  // Also covers a rectangle with neither width nor height, which would otherwise give NaN.
  if (r.left == r.right) return std::numeric_limits<float>::infinity();
  return static_cast<float>(r.bottom - r.top) / static_cast<float>(r.right - r.left);
}

// ---- Rotation ---------------------------------------------------------------

std::array<CanvasPoint, 4> ComputeRotatedRect(const CanvasRect& r, int angleDeg) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // The angle is negated because y grows downwards on the screen. For 0,0 to 100,50 turned by 90,
  // the centre is (50, 25) and the top-left corner lands on (25, 75).
  const double d = -angleDeg * kPi / 180, c = std::cos(d), s = std::sin(d);
  const CanvasPoint corners[4] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}};
  std::array<CanvasPoint, 4> out;
  for (int i = 0; i < 4; ++i) {
    const double x = corners[i].x - cx, y = corners[i].y - cy;
    out[size_t(i)] = {RoundI(c * x - s * y + cx), RoundI(s * x + c * y + cy)};
  }
  return out;
}

// Works from the stored rectangle and Angle; values bound to variables play no part.
void ComputeRotatedRect(PlotObject& o) {
  const auto pts = ComputeRotatedRect({o.theRect.Left, o.theRect.Top, o.theRect.Right, o.theRect.Bottom}, o.Angle);
  for (size_t i = 0; i < 4; ++i) {
    o.RotatedRect[i].X = pts[i].x;
    o.RotatedRect[i].Y = pts[i].y;
  }
}

namespace {
// Brings the angle into 0 up to but not including 360, so that equal turns give sines and cosines
// of equal sign, which RotateBitmap tests. Taken directly, -270 would give a cosine just above 0,
// where 90 gives one just below.
double NormalizedAngle(double a) {
  while (a >= 360) a -= 360;
  while (a < 0) a += 360;
  return a;
}
}  // namespace

PixelSize RotatedBitmapSize(int w, int h, double angleDeg) {
  const double a = NormalizedAngle(angleDeg) * kPi / 180, s = std::sin(a), c = std::cos(a);
  // Both branches amount to w|c| + h|s| for the width and w|s| + h|c| for the height; the
  // subtraction serves the quadrants where sine and cosine differ in sign. A 10 x 10 picture at 45
  // degrees gives 14.14, so 14.
  if (s * c >= 0) return {RoundI(std::fabs(w * c + h * s)), RoundI(std::fabs(w * s + h * c))};
  return {RoundI(std::fabs(w * c - h * s)), RoundI(std::fabs(w * s - h * c))};
}

Rgb24Image RotateBitmap(const Rgb24Image& src, double angleDeg, uint8_t background) {
  const double a = NormalizedAngle(angleDeg) * kPi / 180, s = std::sin(a), c = std::cos(a);
  const PixelSize size = RotatedBitmapSize(src.width, src.height, angleDeg);
  Rgb24Image dst(size.width, size.height, background);
  // A source buffer shorter than its dimensions claim yields a plain background of the turned size
  // instead of reading past its end.
  if (src.bytes.size() < size_t(src.width) * size_t(src.height) * 3) return dst;
  for (int y = 0; y < dst.height; ++y) {
    const int fy = y - dst.height / 2;
    for (int x = 0; x < dst.width; ++x) {
      const int fx = x - dst.width / 2;
      // Works backwards from each target pixel to its source, so the result has no holes. The
      // shift by one makes up for a centre that lies right of the middle in even sizes: at 180
      // degrees a width of 4 would read columns 4 to 1, and with the shift reads 3 to 0.
      const int sx = src.width / 2 + RoundI(fx * c - fy * s) - (c < 0 ? 1 : 0);
      const int sy = src.height / 2 + RoundI(fx * s + fy * c) - (s < 0 ? 1 : 0);
      if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) continue;
      const uint8_t* from = &src.bytes[(size_t(sy) * size_t(src.width) + size_t(sx)) * 3];
      std::copy(from, from + 3, &dst.bytes[(size_t(y) * size_t(dst.width) + size_t(x)) * 3]);
    }
  }
  return dst;
}

DiagramPictureDraw PictureDrawFor(const PlotObject& o, const ResolvedObject& r) {
  DiagramPictureDraw d;
  d.rect = r.rect;
  d.flipHoriz = o.FlipHoriz;
  // When a plot picture has only FlipVert set, the flip is dropped and the picture goes on to
  // receive its angle and transparency below.
  d.flipVert = o.FlipVert && (o.DiagPlotWindowNo == 0 || o.FlipHoriz);
  if (d.flipHoriz || d.flipVert) return d;
  d.angle = r.angle;
  d.transparent = r.transparent;
  return d;
}

// ---- Printing and pictures ---------------------------------------------------

DiagramPrintFit FitDiagramOnPage(const CanvasRect& extent, const DiagramPrintPage& page, bool justThisDiagram) {
  DiagramPrintFit f;
  f.outputScale = page.dpiX / 96.0;
  const int printTop = (page.currentLine + 1) * page.lineHeight;
  const double extW = extent.right - extent.left, extH = extent.bottom - extent.top;
  const double usableW = page.pageWidth - page.marginLeft - page.marginRight;
  const double usableH = page.pageHeight - 1.2 * page.dpiY;
  // Ratios of needed to usable space; above 1 means too large. A width of 2000 on 700 usable
  // pixels gives 2.857 and a fit of 0.35. A page without usable space sets no limit.
  const double cw = usableW > 0 ? extW * f.outputScale / usableW : 0;
  const double ch = usableH > 0 ? extH * f.outputScale / usableH : 0;
  if (cw > 1 || ch > 1) {
    f.fit = 1 / std::max(cw, ch);
    f.outputScale *= f.fit;
  }
  f.originX = (page.pageWidth - RoundI(extW * f.outputScale)) / 2;
  f.originY = printTop;
  const int lineHeight = std::max(1, page.lineHeight);
  // A 900 pixel drawing with 16 pixel lines takes 56 + 3 = 59 lines, more than the 52 allowed on a
  // 60-line page.
  f.linesUsed = RoundI(extH * f.outputScale) / lineHeight + 3;
  f.newPageAfter = f.linesUsed > page.linesPerPage - 8 && !justThisDiagram;
  return f;
}

PixelSize PrepareBackground(DiagramPicture& pic, int clientRight, int clientBottom, double outputScale,
                            bool printing) {
  double w = pic.xExt, h = pic.yExt;
  if (pic.mm == 7 || pic.mm == 8) {
    const double scale = outputScale > 0 ? outputScale : 1;
    // This branch writes the extents back, so a later call with the same picture normally takes
    // the positive branch: 500 pixels at scale 1 are stored as 12700, and 12700 / 25.4 is 500
    // again. The clamp keeps the extents within 16 bits.
    if (pic.xExt == 0) {
      w = clientRight - 20;
      h = clientBottom - 20;
      pic.xExt = static_cast<int16_t>(std::clamp(RoundI(w * 25.4 / scale), -32768, 32767));
      pic.yExt = static_cast<int16_t>(std::clamp(RoundI(h * 25.4 / scale), -32768, 32767));
    } else if (pic.xExt < 0) {
      constexpr double kPixelsPerMm = 96 / 25.4;
      w = -100.0 * clientRight * kPixelsPerMm / pic.xExt;
      // The signs cancel when both extents are negative: -400 by -200 gives a height of half the
      // width.
      h = w * pic.yExt / pic.xExt;
    } else {
      const double k = printing ? scale : 1;
      w = RoundI(pic.xExt / 25.4 * k);
      h = RoundI(pic.yExt / 25.4 * k);
    }
  }
  return {std::abs(RoundI(w)), std::abs(RoundI(h))};
}

DiagramPictureKind PictureKindFor(std::string_view fileName) {
  const std::string upper = UpperCase(fileName);
  const size_t slash = upper.find_last_of("/\\");
  const size_t dot = upper.rfind('.');
  // The dot must come after the last slash, otherwise the folder in "dir.bmp/d" would decide the
  // kind.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && upper.substr(dot) == ".BMP")
    return DiagramPictureKind::Bitmap;
  return DiagramPictureKind::Jpeg;
}

int PictureScale(bool animating) { return animating ? 1 : 3; }

PixelSize PictureSize(const CanvasRect& extent, int scale) {
  // The factor is a whole number: scales 1 and 3 give 1.1 and 3.3, which round back to 1 and 3.
  const int k = RoundI(1.1 * scale);
  return {k * (extent.right - extent.left), k * (extent.bottom - extent.top)};
}

CanvasPoint PictureTransform(CanvasPoint p, const CanvasRect& extent, double scale) {
  return {static_cast<int>(std::trunc((p.x - extent.left) * scale)),
          static_cast<int>(std::trunc((p.y - extent.top) * scale))};
}

}  // namespace zor

namespace zor {

std::string OutputItemText(const OutputItemState& s, const std::function<std::string(double)>& format,
                           bool formattedNames) {
  // This short form returns early, so neither the name nor the units are added.
  if (!s.hasValueOrHold) {
    if (s.hold) return std::string(1, kGreyToggle) + format(*s.hold) + kGreyToggle;
    return "????";
  }
  std::string text = "????";
  // Being out of use blanks the value only while the solution is current; an outdated solution
  // still shows its old or held value.
  if (s.inUse || !s.solutionCurrent) {
    if (s.value) text = format(*s.value);
    else if (s.hold) text = format(*s.hold);
  }
  if (!s.solutionCurrent) text = text == "??" ? std::string() : std::string(1, kGreyToggle) + text + kGreyToggle;
  if (s.withUnits && !s.units.empty()) text += " [" + FormatUnitsCode(s.units, formattedNames) + "]";
  if (s.showVar) text = s.name + " = " + text;
  return text;
}

std::string PrintedGreyText(std::string_view s) {
  std::string out;
  bool grey = false;
  for (char c : s) {
    // Toggles are dropped and flip the state; without a closing one, the rest of the text stays
    // greyed.
    if (c == kGreyToggle) grey = !grey;
    else out += grey ? '*' : c;
  }
  return out;
}

std::string IndexAsSubscript(std::string_view s) {
  std::string out(s);
  const size_t eq = out.find('=');
  const size_t open = out.find('[');
  // A bracket after the first "=" belongs to the value side, so "Y = A[3]" is returned unchanged.
  if (open == std::string::npos || (eq != std::string::npos && open > eq)) return out;
  out[open] = '_';
  const size_t close = out.find(']');
  if (close != std::string::npos) out.erase(close, 1);
  return out;
}

}  // namespace zor
