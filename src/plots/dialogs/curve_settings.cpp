/*
 * Turns the codes stored in a plot curve into the text and control states the dialogs show, and
 * turns smoothing controls back into a code. The legend routine splits the source code into data
 * code and fit kind, lets the data code choose the wording, and takes unit text and mostly also
 * the decimals from the units routine, which reads the document's unit settings. The two smoothing
 * routines are a pair and must agree on every code range. Only the axis clean-up changes its
 * argument; it works on a whole tab.
 */
#include "plots/dialogs/curve_settings.h"

#include <algorithm>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"

namespace zor {
namespace {

std::string Cut(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

std::string Fixed(double v, int digits) { return FormatReal(DecForm{DecStyle::FixedDecimal, static_cast<int16_t>(digits)}, v); }

std::string Automatic(double v, int digits) { return FormatNumber(v, DecForm{DecStyle::Auto, static_cast<int16_t>(digits)}); }

// "T=" and the like: the units decide the decimals.
std::string ValueWithUnits(double v, int kind) {
  const PlotUnits u = PlotUnitText(kind);
  return Fixed(v, u.Digits) + u.Text;
}

bool In(int code, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), code) != set.end(); }

}  // namespace

// Adds 1000 until the code is -500 or higher, counting the steps. For example -1997 becomes -997
// and then 3 with FitKind 2, an exponential fit of data with code 3. Isoline codes such as -90 or
// -478 already lie above the limit and pass through with FitKind 0.
CurveSourceCode SplitCurveCode(int tableNo) {
  CurveSourceCode s{tableNo, 0};
  while (s.Base < -500) {
    s.Base += 1000;
    ++s.FitKind;
  }
  return s;
}

std::string MakeCurveLegend(const PlotCurve* curve) {
  if (curve == nullptr) return {};
  const PlotCurve& c = *curve;
  const CurveSourceCode code = SplitCurveCode(c.TableNo);
  std::string prefix = std::to_string(c.PlotNo) + ".  ";
  static const char* const kFits[] = {"Poly fit of ", "Exp fit of ", "Power fit of ", "Log fit of ", "User fit of "};
  if (code.FitKind >= 1 && code.FitKind <= 5) prefix += kFits[code.FitKind - 1];
  const double v = c.ConstValue;
  std::string s;
  const int b = code.Base;
  // Codes 1 to 4 are the four table kinds. A banded plot returns from inside this branch, so its
  // legend carries neither the curve number nor a fit text.
  if (b >= 1 && b <= 4) {
    if (c.PlotType == static_cast<uint8_t>(PlotKind::BandedPlot)) {
      if (b == 1 && c.ContourVarNo > 0 && c.ContourVarNo <= MainBlock().NVars())
        return Cut("Contour plot of " + MainBlock().Var(c.ContourVarNo).Name, 46);
      static const char* const kKinds[] = {"Parametric ", "Lookup ", "Arrays ", "Integral "};
      return std::string("Contour plot of ") + kKinds[b - 1] + "table";
    }
    s = prefix + c.AxisName[1] + (c.YScale == 2 ? " (Y2)" : "") + " vs " + c.AxisName[0] +
        (c.XScale == 2 ? " (X2)" : "");
  } else if (b == -478) {
    // This code and the next one drop the prefix on purpose of their format: the axis names alone
    // make up the legend.
    s = c.AxisName[0];
  } else if (b == -477) {
    s = Cut(c.AxisName[1] + " vs " + c.AxisName[0], 34);
  } else if (In(b, {-11, -21, -31, -41, -61, -71})) {
    s = prefix + LoadMessage(kMsgSaturatedLiquidLine);
  } else if (In(b, {-12, -22, -32, -42, -62, -72})) {
    s = prefix + LoadMessage(kMsgSaturatedVaporLine);
  } else if (b == -51) {
    s = prefix + LoadMessage(kMsgSaturationLine);
  } else if (In(b, {-13, -23, -63, -73})) {
    // Pressure, and enthalpy further down, take only the unit text from PlotUnitText and choose
    // their own digits; the temperature, entropy and volume lines use the decimals that come with
    // the unit.
    s = prefix + "P=" + Automatic(v, 2) + PlotUnitText(2).Text;
  } else if (In(b, {-33, -43})) {
    s = prefix + "T=" + ValueWithUnits(v, 1);
  } else if (In(b, {-14, -24, -34, -44, -64, -74})) {
    s = prefix + "x=" + Fixed(v, 2);
  } else if (b == -16) {
    s = prefix + "v=" + Fixed(v, 2);
  } else if (In(b, {-26, -36, -46, -76})) {
    s = prefix + "s=" + ValueWithUnits(v, 5);
  } else if (b == -89 || b == -90) {
    s = prefix + "h=" + Automatic(v, 4) + PlotUnitText(3).Text;
  } else if (b == -52) {
    s = prefix + "Rel. Humidity=" + Fixed(v, 2);
  } else if (b == -53) {
    s = prefix + "Wetbulb=" + ValueWithUnits(v, 1);
  } else if (b == -56) {
    // Kind -6 gives volume units in plain text, where kind 6 would put superscript markup into the
    // legend.
    s = prefix + "Volume=" + ValueWithUnits(v, -6);
  } else {
    // An unlisted code still yields the number and any fit text, for example "3.  ".
    s = prefix;
  }
  return Cut(s, 255);
}

PlotUnits PlotUnitText(int kind) {
  const UnitInfoRec& u = UnitInfo();
  const bool eng = u.Units == UnitType::Eng;
  const bool molar = u.Specific == SpecificType::Molar;
  const std::string energy = u.EUnits == EnergyType::kJoule ? "kJ" : "J";
  switch (kind) {
    case 1:
      if (eng) return {u.TUnits == TUnitType::KR ? " [R]" : " [F]", 0};
      return {u.TUnits == TUnitType::KR ? " [K]" : " [C]", 0};
    case 2:
      // In the Eng system the kP setting selects psia, and every other pressure setting selects
      // atm.
      if (eng) return u.PUnits != PUnitType::kP ? PlotUnits{" [atm]", 2} : PlotUnits{" [psia]", 1};
      switch (u.PUnits) {
        case PUnitType::kP: return {" [kPa]", 0};
        case PUnitType::baratm: return {" [bar]", 2};
        case PUnitType::Pa: return {" [Pa]", 0};
        case PUnitType::MPa: return {" [MPa]", 3};
      }
      // Reached only when PUnits holds a value outside the four cases above.
      return {" [kPa]", 0};
    case 3:
      if (eng) return {molar ? " [Btu/lbmol]" : " [Btu/lb\\dm\\]", 0};
      return {" [" + energy + (molar ? "/kmol]" : "/kg]"), 0};
    case 5:
      if (eng) return {molar ? " [Btu/lbmol-R]" : " [Btu/lb\\dm\\-R]", 3};
      return {" [" + energy + (molar ? "/kmol-K]" : "/kg-K]"), 3};
    case 6:
      if (eng) return {molar ? " [ft\\u3\\/lbmol]" : " [ft\\u3\\/lb\\dm\\]", 3};
      return {molar ? " [m\\u3\\/kmol]" : " [m\\u3\\/kg]", 3};
    case -6:
      if (eng) return {molar ? " [ft3/lbmol]" : " [ft3/lbm]", 3};
      return {molar ? " [m3/kmol]" : " [m3/kg]", 3};
    case 13: return {"", 4};
    case 14: return {"", 2};
    default: return {"", 0};
  }
}

bool CanSmoothIt(const PlotCurve& c) {
  // The point count is the smallest of NPts and the two array sizes, with a negative NPts taken as
  // 0, so the loop below cannot index past either array.
  const size_t n = std::min({static_cast<size_t>(std::max<int16_t>(c.NPts, 0)), c.X.size(), c.Y.size()});
  if (n < 3) return false;
  const bool decreasing = c.X[0] > c.X[1];
  for (size_t i = 1; i < n; ++i) {
    if (c.X[i] == c.X[i - 1]) return false;
    // Each step must go the same way as the first. X values 1, 2, 1 fail at the third point,
    // because that step falls while the first one rose.
    if (decreasing != (c.X[i] < c.X[i - 1])) return false;
  }
  return true;
}

SmoothingControls SmoothingOf(uint8_t doSpline) {
  SmoothingControls s;
  s.On = doSpline != 0;
  // Codes 0 and 1 both show the cubic spline method; only On tells them apart.
  if (doSpline <= 1) {
    s.Method = 0;
  } else if (doSpline >= 247) {
    s.Method = 1;
    // 247 would ask for order 9: the slider stops at 8.
    s.Slider = std::clamp(256 - doSpline, 1, 8);
  } else {
    s.Method = 2;
    // Code 4 shows slider 3. Codes 10 to 246 are held at slider 8, so DoSplineOf writes them back
    // as 9.
    s.Slider = std::clamp(doSpline - 1, 1, 8);
  }
  return s;
}

// Inverse of SmoothingOf for codes 0 to 9 and 248 to 255. Switched off gives 0 whatever method and
// slider say, and the slider is clamped first so that the two ranges cannot run into each other.
uint8_t DoSplineOf(const SmoothingControls& s) {
  if (!s.On) return 0;
  const int k = std::clamp(s.Slider, 1, 8);
  switch (s.Method) {
    case 1: return static_cast<uint8_t>(256 - k);
    case 2: return static_cast<uint8_t>(k + 1);
    default: return 1;
  }
}

void CheckX2Y2Scales(PlotTab& tab) {
  if (tab.Curves.empty()) return;
  bool x1 = false, x2 = false, y1 = false, y2 = false;
  for (const PlotCurve& c : tab.Curves) {
    (c.XScale == 2 ? x2 : x1) = true;
    (c.YScale == 2 ? y2 : y1) = true;
  }
  auto dropTitles = [&tab](int which) {
    std::erase_if(tab.Texts, [which](const PlotText& t) { return t.IsAxisTitle == which; });
  };
  // Titles are dropped by the axis use counted above, before any curve is moved. Title number 4
  // belongs to the second X axis and 3 to the second Y axis.
  if (!x2) dropTitles(4);
  if (!y2) dropTitles(3);
  // With no curve on the primary X axis, all of them sit on the second one, so setting every
  // XScale to 1 keeps them on a common axis.
  if (!x1) {
    tab.Settings.ShiftAxis[0] = 0;
    for (PlotCurve& c : tab.Curves) c.XScale = 1;
  }
  if (!y1) {
    tab.Settings.ShiftAxis[3] = 0;
    for (PlotCurve& c : tab.Curves) c.YScale = 1;
  }
  // Still true here only when both X axes are in use, since the step above has dealt with the
  // other case. Flipping every curve, not just the first, keeps curves that shared an axis
  // together.
  if (tab.Curves.front().XScale == 2) {
    tab.Settings.ShiftAxis[0] = 0;
    for (PlotCurve& c : tab.Curves) c.XScale = c.XScale == 2 ? 1 : 2;
  }
  if (tab.Curves.front().YScale == 2) {
    tab.Settings.ShiftAxis[3] = 0;
    for (PlotCurve& c : tab.Curves) c.YScale = c.YScale == 2 ? 1 : 2;
  }
}

}  // namespace zor
