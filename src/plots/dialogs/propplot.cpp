// The property plot: the dialog's layout rules and defaults, the requests that
// make the lines of each diagram, their curves and labels, the axes, titles
// and the macro line. See propplot.h.
#include "plots/dialogs/propplot.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/macro_recorder.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/solution_values.h"
#include "core/substances.h"
#include "core/text_measure.h"
#include "core/textutil.h"
#include "plots/model/plot_list.h"
#include "plots/model/plot_section.h"
#include "properties/eos/geneos.h"
#include "properties/framework/factory.h"

namespace zor {

namespace {

constexpr uint8_t kHorizontalText = 0, kVerticalText = 1, kInclinedText = 2;
constexpr int kLabelFont = 1, kLabelSize = 11;

// Bits of a tab's UnitSettings: the unit system the plot was drawn in.
namespace PlotUnitBits {
// Powers of two, combined by AddPropertyCurve. SI, Celsius, mass and kPa give 1 + 2 + 4 + 8 + 16 =
// 31. PUnitType::baratm has no bit of its own, so it shows as none of the three pressure bits
// being set.
constexpr uint8_t Defined = 1, SI = 2, C = 4, Mass = 8, kPa = 16, Pa = 32, MPa = 64;
}

// Both tables are indexed by KindIndex and must keep the order of PropPlotKind. The macro parser
// also casts a position in kKindWords back to the kind, so reordering the words would change what
// an existing macro line draws.
constexpr const char* kKindWords[] = {"TS", "TV", "PV", "PH", "PSY", "HS", "TH"};
constexpr const char* kCaptionPrefixes[] = {"T-s: ", "T-v: ", "P-v: ", "P-h: ", "", "h-s: ", "T-h: "};

int KindIndex(PropPlotKind k) { return static_cast<int>(k); }

// Counts the bytes that do not have the form 10xxxxxx, which are the continuation bytes of UTF-8.
// The degree sign takes two bytes but counts once, so text widths estimated from the count are not
// too large.
int CodePoints(std::string_view s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

DecForm Form(uint8_t style, int digits) { return DecForm{style, static_cast<int16_t>(digits)}; }

bool English(const UnitInfoRec& u) { return u.Units == UnitType::Eng; }
bool Molar(const UnitInfoRec& u) { return u.Specific == SpecificType::Molar; }

}  // namespace

// Returned by reference and shared by all models of the run: Ok, SetShowQuality and
// RunPropPlotMacro write through it, and Activate and ChooseSubstance read it.
PropPlotMemory& PropPlotSettings() {
  // What the last property plot of the run chose; the next opening starts there.
  static PropPlotMemory memory;
  return memory;
}

// A negative ListIndex makes Activate ignore the remembered texts, check marks and constant-h
// choice. The remembered kind and the quality-line choice are still taken.
void ForgetPropPlotSettings() { PropPlotSettings().ListIndex = -1; }

// ---- Numbers, units and axes ---------------------------------------------------

double RoundIsolineValue(int n, double x) {
  if (x == 0) return x;
  const double b = std::fabs(x);
  const double c = std::trunc(std::log10(b));
  const double d = std::pow(10.0, c - n);
  // Cuts down to a multiple of d instead of rounding: n = 2 and 1.2345 give d = 0.01 and 1.23. The
  // 1e-6 keeps a quotient that falls just short of a whole number by floating-point error from
  // losing a full step.
  double h = d * std::trunc(b / d + 1e-6);
  // Above 20 the value goes up to a multiple of 5, unless it already is one: 337 becomes 340 and
  // 130 stays 130.
  if (h > 20) h = 5 * std::trunc((h + 4.9) / 5);
  // A nonzero value whose digits were all cut away keeps its magnitude, so it cannot collapse to
  // zero.
  if (h <= 0) h = b;
  return x < 0 ? -h : h;
}

// Gives the unit text for a property code, with a leading blank and brackets, and through digits
// the decimals that suit it. Codes 6 and -6 are both specific volume: 6 carries superscript markup
// for axis titles, -6 is plain. A code without an entry leaves *digits alone, so callers set a
// default first.
std::string SUnits(int code, const UnitInfoRec& u, int* digits) {
  const bool eng = English(u), molar = Molar(u);
  const std::string e = u.EUnits == EnergyType::kJoule ? "kJ" : "J";
  auto set = [&](int d) {
    if (digits) *digits = d;
  };
  switch (code) {
    case 1:
      set(0);
      if (eng) return u.TUnits == TUnitType::CF ? " [\u00B0F]" : " [R]";
      return u.TUnits == TUnitType::CF ? " [\u00B0C]" : " [K]";
    case 2:
      if (eng) {
        // The same enum value stands for atm in English units and for bar in SI.
        if (u.PUnits == PUnitType::baratm) {
          set(2);
          return " [atm]";
        }
        set(1);
        return " [psia]";
      }
      switch (u.PUnits) {
        case PUnitType::baratm: set(2); return " [bar]";
        case PUnitType::Pa: set(0); return " [Pa]";
        case PUnitType::MPa: set(3); return " [MPa]";
        default: set(0); return " [kPa]";
      }
    case 3:
      set(0);
      if (eng) return molar ? " [Btu/lbmol]" : " [Btu/lbm]";
      return " [" + e + (molar ? "/kmol]" : "/kg]");
    case 5:
      if (eng) {
        set(3);
        return molar ? " [Btu/lbmol-R]" : " [Btu/lbm-R]";
      }
      set(u.EUnits == EnergyType::kJoule ? 3 : 0);
      return " [" + e + (molar ? "/kmol-K]" : "/kg-K]");
    case -6:
      set(3);
      if (eng) return molar ? " [ft3/lbmol]" : " [ft3/lbm]";
      return molar ? " [m3/kmol]" : " [m3/kg]";
    case 6:
      set(3);
      if (eng) return molar ? " [ft\\u3\\/lbmol]" : " [ft\\u3\\/lb\\dm\\]";
      return molar ? " [m\\u3\\/kmol]" : " [m\\u3\\/kg]";
    case 13: set(4); return "";
    case 14: set(2); return "";
    default: return "";  // 7: a bare number
  }
}

std::string SUnits(int code, int* digits) { return SUnits(code, UnitInfo(), digits); }

// Picks the title from the TableNo of the first curve, which is the negated request code: -21 is
// one side of the T-v dome and -23 its first isobar. Both have to be listed, because an ideal gas
// has no dome and its first curve is then an isoline.
std::string PropertyAxisTitleText(int code, int axis, bool mollier) {
  const bool x = axis == 1;
  switch (code) {
    case -11: case -13: return x ? "s" + SUnits(5) : "T" + SUnits(1);
    case -21: case -23: return x ? "v" + SUnits(6) : "T" + SUnits(1);
    case -31: case -33: return x ? "v" + SUnits(6) : "P" + SUnits(2);
    case -41: case -43: case -46: return x ? "h" + SUnits(3) : "P" + SUnits(2);
    case -61: case -63: return x ? "s" + SUnits(5) : "h" + SUnits(3);
    case -71: return x ? "h" + SUnits(3) : "T" + SUnits(1);
    // The comparison swaps the axes for Mollier: temperature is on X when mollier is false and on
    // Y when it is true. Code -59 is what RequestPsychrometric writes over -51 for that layout.
    case -51: case -59: return x != mollier ? "T" + SUnits(1) : "Humidity Ratio";
    case -14: case -24: case -34: case -44: return "Quality";
    default: return "";
  }
}

namespace {

// Ticks of a linear axis between lo and hi in steps of `step`.
int ChoosePropertyAxisTicks(double lo, double hi, double step) {
  // The number of steps is scaled by ten until it reaches 10, then the largest count from 9 down
  // to 3 that divides it evenly wins. A range of 0 to 300 in steps of 100 gives 3, then 30, and so
  // 6 intervals of 50. The x > 0 test and the guard bound the loop for a zero or negative range.
  double x = (hi - lo) / step;
  for (int guard = 0; x < 10 && x > 0 && guard < 400; ++guard) x *= 10;
  for (int n = 9; n >= 3; --n)
    if (std::fabs(std::round(x / n) * n - x) < 1e-6) return n;
  return 5;
}

void ChoosePropertyAxisDigits(PlotCurve& last, size_t a, double lo, double hi, double e) {
  // The decimals follow the size of one interval: 50 gives 0, 2 gives 1 and 0.2 gives 2.
  // MajorTicks must therefore be set before this is called.
  const double t = (hi - lo) / std::max<int>(1, last.MajorTicks[a]);
  double c = t > 0 ? std::round(std::log10(t)) : 0;
  if (c <= 0) c -= 1;
  const int d = static_cast<int>(std::max(0.0, -c));
  // e is the power of ten of the range. From 100000 upwards, or down at 1e-5, the axis numbers
  // change to exponential form.
  if (std::fabs(e) < 5) {
    last.PlotDigits[a] = static_cast<int16_t>(d);
    last.Style[a] = DecStyle::FixedDecimal;
  } else {
    const UnitInfoRec& u = UnitInfo();
    last.PlotDigits[a] = u.Units == UnitType::SI && u.EUnits == EnergyType::Joule ? 1 : 0;
    last.Style[a] = DecStyle::FloatDecimal;
  }
}

}  // namespace

// Finds limits, ticks and number format for one axis, using the last curve as the working copy,
// and then gives the result to all curves. Labels are placed with the limits of the last curve and
// titles read the format of the first, so the curves have to agree.
void ScalePropertyAxis(std::vector<PlotCurve>& curves, int axis, bool psychrometric, bool mollier) {
  if (curves.empty()) return;
  const size_t a = axis == 1 ? 0 : 1;
  PlotCurve& last = curves.back();
  double rawMin = 1e60, rawMax = -1e60;
  // On the psychrometric chart just the first curve, the saturation line, sets the limits; the
  // other lines may run beyond them.
  const size_t scanned = psychrometric ? 1 : curves.size();
  for (size_t k = 0; k < scanned; ++k) {
    const std::vector<double>& v = a == 0 ? curves[k].X : curves[k].Y;
    for (double d : v) {
      rawMin = std::min(rawMin, d);
      rawMax = std::max(rawMax, d);
    }
  }
  last.MinV[a] = rawMin;
  last.MaxV[a] = rawMax;
  double lo = rawMin, hi = rawMax;
  // LogLinear 1 means a logarithmic axis. On a linear one a range of zero skips the whole block:
  // the limits stay equal and the tick count stays what it was.
  if (last.LogLinear[a] != 1) {
    const double range = hi - lo;
    if (range > 0) {
      // trunc goes towards zero, so below 1 the power of ten can exceed the range, and the
      // divisions by 5 and 2 correct that. A range of 0.15 gives e = 0 and step 1, which becomes
      // 0.2; a range of 0.3 gives 0.5.
      const double e = std::trunc(std::log10(range));
      double step = std::pow(10.0, e);
      if (step / 5 > range)
        step /= 5;
      else if (step / 2 > range)
        step /= 2;
      // Data from 12 to 230 have step 100 and first get the limits 0 and 300. Truncation moves a
      // negative minimum towards zero, above the data, which is why the loop after it steps down
      // again.
      lo = step * std::trunc(lo / step);
      while (lo > rawMin) lo -= step;
      hi = step * std::trunc((rawMax + 0.99 * step) / step);
      while (hi < rawMax) hi += step;
      last.MajorTicks[a] = static_cast<int16_t>(ChoosePropertyAxisTicks(lo, hi, step));
      ChoosePropertyAxisDigits(last, a, lo, hi, e);
      // Tighten: drop whole intervals the data do not reach.
      for (int pass = 0; pass < 100; ++pass) {
        bool changed = false;
        int n = last.MajorTicks[a];
        // Five intervals are treated as ten half ones, so less of the axis has to be empty before
        // an end can be cut.
        if (n == 5) n = 10;
        // The top end is tested first. Data from 12 to 230 on 0 to 300 with 6 intervals: 230 is
        // below 250, so hi becomes 250 with 5 intervals. The next pass counts them as 10, finds
        // 230 above 225 and stops, leaving 0 to 250 in intervals of 25.
        const double top = lo + (n - 1) * (hi - lo) / n;
        if (rawMax <= top) {
          hi = top;
          if (--n < 5) n *= 2;
          changed = true;
        }
        // Uses the hi and n that the top test may just have changed. Both moved together, so the
        // interval is still the old one, or half of it after a doubling.
        const double bottom = lo + (hi - lo) / n;
        const bool raised = rawMin >= bottom;
        if (raised) {
          lo = bottom;
          // Fewer than five intervals are split in two, so the axis does not run out of ticks: 4
          // becomes 3 and then 6. The limits do not depend on the split.
          if (--n < 5) n *= 2;
          changed = true;
        }
        last.MajorTicks[a] = static_cast<int16_t>(n);
        if (raised) ChoosePropertyAxisDigits(last, a, lo, hi, e);
        if (!changed) break;
      }
      // The temperature axis of the psychrometric chart spans the saturation
      // line exactly.
      const bool temperatureAxis = (a == 0) != mollier;
      if (psychrometric && temperatureAxis) {
        lo = rawMin;
        hi = rawMax;
        last.MajorTicks[a] = static_cast<int16_t>(ChoosePropertyAxisTicks(lo, hi, step));
        ChoosePropertyAxisDigits(last, a, lo, hi, e);
      }
    }
  } else {
    last.MajorTicks[a] = 5;
    last.MinorTicks[a] = 1;
    // A minimum of zero or less has no logarithm. The limits then stay at the raw data, and
    // PropertyPlotToScreen answers -999 for them.
    if (rawMin > 0) {
      const double d = std::log10(rawMin);
      const double s = d >= 1 ? 1 : -1;
      // Starts at a power of ten below the minimum, and the loops further down move it to the
      // decade at or just under the data. A minimum of 30 gives 10, and 0.03 starts at 0.001 and
      // ends at 0.01.
      lo = std::pow(10.0, std::trunc((std::fabs(d) + 0.99) * s) - 1);
      const double d2 = std::log10(rawMax) + 1;
      const double s2 = d2 >= 1 ? 1 : -1;
      hi = std::pow(10.0, std::trunc((std::fabs(d2) + 0.99) * s2));
      while (10 * lo <= rawMin + 1e-9) lo *= 10;
      while (lo > rawMin) lo /= 10;
      while (hi / 10 >= rawMax - 1e-9) hi /= 10;
    }
    last.Style[a] = DecStyle::FloatDecimal;
    last.PlotDigits[a] = 0;
  }
  const int ticks = std::max<int>(1, last.MajorTicks[a]);
  const std::array<uint8_t, 2> style = last.Style;
  const std::array<int16_t, 2> digits = last.PlotDigits;
  // Style and PlotDigits are copied for both axes at once. That works because the last curve keeps
  // what an earlier call chose for the other axis.
  for (PlotCurve& c : curves) {
    c.ContourVarNo = 0;
    c.XScale = 1;
    c.MinV[a] = lo;
    c.MaxV[a] = hi;
    c.MajorTicks[a] = static_cast<int16_t>(ticks);
    c.Interval[a] = (hi - lo) / ticks;
    c.Style = style;
    c.PlotDigits = digits;
  }
}

// Maps a data value to a pixel inside the plot rectangle, where axis 1 is X and another number
// means Y. The answer -999 means there is no position, as for a value of zero or less on a
// logarithmic axis; AddIsolineLabel tests for it and drops the label.
int PropertyPlotToScreen(const SmallRect& r, int axis, double v, const PlotCurve& c) {
  const size_t a = axis == 1 ? 0 : 1;
  const double base = a == 0 ? r.Left : r.Bottom;
  // The Y span is negative because pixels count downwards. With Bottom 400 and Top 100, a value
  // halfway up gives 400 - 150 = 250.
  const double span = a == 0 ? r.Right - r.Left : r.Top - r.Bottom;
  double f = 0;
  if (c.LogLinear[a] == 1) {
    if (v <= 0 || c.MinV[a] <= 0 || c.MaxV[a] <= 0) return -999;
    const double den = std::log10(c.MaxV[a]) - std::log10(c.MinV[a]);
    f = den != 0 ? (std::log10(v) - std::log10(c.MinV[a])) / den : 0;
  } else {
    const double den = c.MaxV[a] - c.MinV[a];
    f = den != 0 ? (v - c.MinV[a]) / den : 0;
  }
  const double s = base + std::round(f * span);
  // Written as a negated comparison so that a NaN also ends here; the cast to int below would be
  // undefined for it. The limits keep the result within 16 bits, the type the text rectangles use.
  if (!(s < 32766)) return 32766;
  if (s < -32766) return -32766;
  return static_cast<int>(s);
}

std::string IsolineLabelText(double value, int unitCode) {
  // Preset because SUnits does not write it for a bare number.
  int digits = 3;
  std::string u = SUnits(unitCode, &digits);
  if (const size_t p = u.find('['); p != std::string::npos) u.erase(p, 1);
  // The degree sign sits directly against the number, while other units keep their blank.
  if (u.rfind(" \u00B0", 0) == 0) u.erase(0, 1);
  if (const size_t p = u.find(']'); p != std::string::npos) u.erase(p, 1);
  std::string number = FormatNumber(value, Form(DecStyle::Auto, digits));
  const double a = std::fabs(value);
  if (a >= 1e5 || (a > 0 && a < 1e-4)) {
    // Large and small values in exponential form with no more mantissa
    // digits than the value needs (four significant digits at most).
    for (int d = 0; d <= 3; ++d) {
      number = FormatReal(Form(DecStyle::FloatDecimal, d), value);
      bool ok = false;
      const double back = ParseRealOrInf(number, ok);
      // The shortest form that reads back within 0.005 percent wins. For 150000 the allowed error
      // is 7.5, so 1.5E+05 passes and a single digit does not. If none passes, the last form
      // stays.
      if (ok && std::fabs(back - value) <= 5e-5 * a) break;
    }
  }
  std::string text = " " + number + u + " ";
  // Shortens the exponent: 1.50E+05 turns into 1.50E5 by dropping the plus sign and the zero, and
  // then one zero ahead of the E goes as well, giving 1.5E5.
  if (const size_t p = text.find("E+0"); p != std::string::npos) {
    text.erase(p + 1, 2);
    if (const size_t z = text.find("0E"); z != std::string::npos) text.erase(z, 1);
  }
  return text;
}

// ---- The dialog ------------------------------------------------------------------

PropPlotModel::PropPlotModel(const TextMeasure* measure) : measure_(measure) {}

// The measure given to the constructor is used through its pointer on each call, so it has to
// outlive the model. With a null pointer the fixed-pitch one takes over.
const TextMeasure& PropPlotModel::Measure() const {
  static const FixedPitchMeasure fixed;  // headless text widths, never changed
  return measure_ != nullptr ? *measure_ : fixed;
}

// SubstanceNo is a position in the sorted list, while the substance table has its own numbering.
// This turns one into the other and gives -1 when nothing is chosen.
int PropPlotModel::SubstanceNumber() const {
  return SubstanceNo >= 0 && SubstanceNo < static_cast<int>(Items.size()) ? Items[static_cast<size_t>(SubstanceNo)].Number
                                                                           : -1;
}

int PropPlotModel::SubstanceKind() const {
  const int m = SubstanceNumber();
  return m >= 0 && m <= SubstanceCount() ? SubstanceTable()[static_cast<size_t>(m)].Kind : 0;
}

// PlotNumber counts from 1, and 0 means that no plot has been made yet, so callers have to handle
// a null result.
PlotTab* PropPlotModel::Tab() const { return PlotNumber > 0 ? Plots().Tab(PlotNumber) : nullptr; }

namespace {

// Whether the substance list of the dialog holds s. Brines take a
// concentration no diagram has; the "_MH" twins repeat a fluid of the list;
// kind 0 is no substance.
bool Listed(const SubstanceRec& s) {
  return s.Kind != 102 && s.Kind != 0 && !s.Name.empty() && UpperCase(s.Name).find("_MH") == std::string::npos;
}

}  // namespace

// Applies the same test as the list in Activate, including the start at table entry 1, so a macro
// is refused for exactly the names the dialog would not offer.
bool PropPlotListsSubstance(const std::string& name) {
  const int i = FindSubstance(name);
  const std::vector<SubstanceRec>& table = SubstanceTable();
  return i >= 1 && i <= SubstanceCount() && i < static_cast<int>(table.size()) &&
         Listed(table[static_cast<size_t>(i)]);
}

// Builds the list, chooses the entry from the macro's name or the remembered run, and fills the
// controls. If the list is empty or the name is not in it, it returns before choosing a substance,
// and the caller detects that by SubstanceNo.
void PropPlotModel::Activate(const std::string& macroSubstance) {
  Items.clear();
  const std::vector<SubstanceRec>& table = SubstanceTable();
  for (int i = 1; i <= SubstanceCount() && i < static_cast<int>(table.size()); ++i) {
    const SubstanceRec& s = table[static_cast<size_t>(i)];
    if (Listed(s)) Items.push_back({s.Name, i});
  }
  // Names are compared without case, and the stable sort keeps table order for names that differ
  // in case alone. The remembered ListIndex is a position in this order.
  std::stable_sort(Items.begin(), Items.end(),
                   [](const PropPlotItem& a, const PropPlotItem& b) { return UpperCase(a.Name) < UpperCase(b.Name); });
  const PropPlotMemory& mem = PropPlotSettings();
  int index = mem.ListIndex >= 0 && mem.ListIndex < static_cast<int>(Items.size()) ? mem.ListIndex : 0;
  if (!macroSubstance.empty()) {
    // A name the list does not hold chooses nothing: the caller refuses it
    // rather than plot another fluid.
    index = -1;
    const std::string want = UpperCase(macroSubstance);
    for (size_t k = 0; k < Items.size(); ++k)
      if (UpperCase(Items[k].Name) == want) index = static_cast<int>(k);
  }
  if (Items.empty() || index < 0) return;
  PropPlotType = mem.Kind;
  if (mem.ListIndex >= 0) ConstantH = mem.ConstantH;
  // Has to come before the remembered entries are put back, because it fills both groups with
  // fresh defaults. An entry that was unchecked in the last run comes up empty, not with its
  // default.
  ChooseSubstance(index);
  if (mem.ListIndex >= 0) {
    for (size_t i = 0; i < 6; ++i) {
      First.Checked[i] = mem.FirstChecked[i];
      First.Text[i] = mem.FirstChecked[i] ? mem.FirstTexts[i] : "";
      Second.Checked[i] = mem.SecondChecked[i];
      Second.Text[i] = mem.SecondChecked[i] ? mem.SecondTexts[i] : "";
    }
    FixReference();
  }
}

// Runs ChooseSubstance again for the same substance, since captions, units and default values
// depend on the kind. That call may also replace the kind when the substance does not allow it.
void PropPlotModel::ChooseKind(PropPlotKind kind) {
  if (kind == PropPlotKind::PH) Second.Visible = true;
  PropPlotType = kind;
  ChooseSubstance(SubstanceNo);
  // VCaption names the alternative to constant h in the second group: v on a T-s diagram and s on
  // a T-v diagram.
  if (kind == PropPlotKind::TS) VCaption = "v";
  if (kind == PropPlotKind::TV) VCaption = "s";
}

void PropPlotModel::ChooseConstantH(bool h) {
  ConstantH = h;
  ChooseSubstance(SubstanceNo);
}

void PropPlotModel::SetShowQuality(bool on) {
  QualityChecked = on;
  PropPlotSettings().ShowQualityLines = on;
}

// Everything the dialog shows is derived here. The substance's kind limits the diagrams and sets
// SubTypeID, then the property object suggests line values for both groups, which are rounded and
// written into the boxes. Entries typed before are overwritten. An index outside the list changes
// nothing.
void PropPlotModel::ChooseSubstance(int index) {
  if (index < 0 || index >= static_cast<int>(Items.size())) return;
  LastSubstanceNo = SubstanceNo;
  SubstanceNo = index;
  const int m = SubstanceNumber();
  const int k = SubstanceKind();
  PropPlotMemory& mem = PropPlotSettings();
  using K = PropPlotKind;
  // Kind 1 has no dome, so it gets no quality lines, and RequestDiagram skips the saturation
  // curves. A psychrometric or T-h diagram left over from another substance falls back to T-s.
  if (k == 1) {
    SubTypeID = 1;
    if (PropPlotType == K::Psy || PropPlotType == K::TH) {
      PropPlotType = K::TS;
      VCaption = "v";
    }
    THEnabled = false;
    QualityVisible = false;
    VHVisible = false;
    Second.Visible = true;
  } else if (k == 2 || k == -2 || k == -3) {
    SubTypeID = 2;
    // T-h is offered for the negative kinds alone, and the choice between v or s and h for kind -2
    // on T-s and T-v.
    THEnabled = k < 0;
    if ((!THEnabled && PropPlotType == K::TH) || PropPlotType == K::Psy) PropPlotType = K::TS;
    QualityVisible = true;
    QualityChecked = mem.ShowQualityLines;
    QualityCaption = "Show lines of constant quality";
    Second.Visible = true;
    VHVisible = k == -2 && (PropPlotType == K::TS || PropPlotType == K::TV);
  } else if (k == 3) {
    PropPlotType = K::Psy;
    SubTypeID = 3;
    VHVisible = false;
    QualityVisible = true;
    // The setter also writes the shared memory, so a fluid chosen afterwards starts with its
    // quality lines on.
    SetShowQuality(true);
    QualityCaption = "Show lines of constant rel. humidity";
    Second.Visible = false;
  }
  // ErrorState is tested after the object is made, so an older error has to be gone first or a
  // good substance would be turned away.
  ClearError();
  FixReference();
  std::unique_ptr<PropertyObject> obj = CreatePropertyObject(m);
  if (ErrorState != 0 || !obj) {
    PlaySound(FormatInfo().Sounds[4]);
    return;
  }
  for (int i = 1; i <= 6; ++i) Info[static_cast<size_t>(i - 1)] = i / 7.0;
  int nCode = NTP;
  int n = 0;
  std::vector<double> x, y;
  // The request code is the kind's position plus one, times ten: T-s asks 10, P-v 30 and
  // psychrometric 50. These ask for suggested values; the codes for the lines themselves are made
  // by adding to the same base.
  obj->PlotRequest((KindIndex(PropPlotType) + 1) * 10, nCode, Info, n, x, y);
  // Clamped because the count is compared with the six boxes of a group.
  NTP = std::clamp(nCode, 0, 6);
  // Temperature is the first group's quantity on these three diagrams, and pressure on the others.
  // ReadEntries and AddLabels make the same split.
  const bool tempFirst = PropPlotType == K::PV || PropPlotType == K::PH || PropPlotType == K::Psy;
  const std::string u1 = SUnits(tempFirst ? 1 : 2);
  const UnitInfoRec& units = UnitInfo();
  PsychrometricVisible = PropPlotType == K::Psy;
  KindButtonsVisible = PropPlotType != K::Psy;
  auto askSecond = [&](int code) {
    int ns = NS;
    obj->PlotRequest(code, ns, InfoS, n, x, y);
    NS = std::clamp(ns, 0, 6);
  };
  switch (PropPlotType) {
    case K::TS:
      First.Caption = "P =";
      if (ConstantH && VHVisible) {
        askSecond(88);
        Second.Caption = "h =";
        Second.Units = SUnits(3);
      } else {
        askSecond(15);
        Second.Caption = "v =";
        Second.Units = SUnits(6);
        if (const size_t p = Second.Units.find("\\u3\\"); p != std::string::npos) Second.Units.replace(p, 4, "^3");
      }
      break;
    case K::TV:
      First.Caption = "P =";
      if (VHVisible && ConstantH) {
        askSecond(88);
        Second.Caption = "h =";
        Second.Units = SUnits(3);
      } else {
        askSecond(25);
        Second.Caption = "s =";
        Second.Units = SUnits(5);
      }
      if (VHVisible) VCaption = "s";
      break;
    case K::PV:
    case K::PH:
      VHVisible = false;
      First.Caption = "T =";
      askSecond(PropPlotType == K::PV ? 35 : 45);
      Second.Caption = "s=";
      Second.Units = SUnits(5);
      break;
    case K::HS:
      First.Caption = "P =";
      // An h-s diagram has no second group. With NS at 0 and the group hidden, ReadEntries does
      // not read it and AddLabels skips it.
      NS = 0;
      Second.Visible = false;
      break;
    case K::TH:
      First.Caption = "P =";
      askSecond(25);
      Second.Caption = "s =";
      Second.Units = SUnits(5);
      break;
    case K::Psy: {
      First.Caption = "wb=";
      Second.Visible = true;
      Second.Caption = "v=";
      Second.Units = SUnits(-6);
      PressureUnits = SUnits(2);
      TemperatureUnits = TrimLeftBlanks(SUnits(1));
      const DecForm one = Form(DecStyle::FixedDecimal, 1);
      // Slots 7, 8 and 9 hold the low temperature, high temperature and pressure. ReadEntries puts
      // the edited values back into the same slots.
      LowTemperatureText = FormatReal(one, Info[7]);
      HighTemperatureText = FormatReal(one, Info[8]);
      PressureText = FormatReal(one, Info[9]);
      static constexpr double kSI[] = {0.8, 0.825, 0.85, 0.875, 0.9, 0.925};      // m3/kg
      static constexpr double kEnglish[] = {13, 13.5, 14, 14.5, 15, 15.5};        // ft3/lbm
      for (size_t j = 0; j < 6; ++j) {
        double v = English(units) ? kEnglish[j] : kSI[j];
        // A volume per kilogram times kilograms per kilomole is a volume per kilomole: 0.85
        // becomes 24.65.
        if (Molar(units)) v *= 29;  // about the molar mass of air
        InfoS[j] = v;
        Second.Text[j] = FormatNumber(v, Form(DecStyle::Auto, 3));
        Second.Checked[j] = true;
      }
      NS = 6;
      break;
    }
  }
  if (PropPlotType != K::Psy) {
    int digits = 3;
    SUnits(PropPlotType == K::TS && !(ConstantH && VHVisible) ? 6 : 5, &digits);
    for (int j = 1; j <= 6; ++j) {
      const size_t s = static_cast<size_t>(j - 1);
      if (j <= NS) {
        // The number and its text are made from the same rounded value, so a box left unedited
        // reads back as the line that was suggested.
        InfoS[s] = RoundIsolineValue(2, InfoS[s]);
        Second.Text[s] = FormatNumber(InfoS[s], Form(DecStyle::Auto, digits));
        Second.Checked[s] = true;
      } else {
        Second.Text[s].clear();
        Second.Checked[s] = false;
      }
    }
  }
  obj.reset();
  First.Units = u1;
  int digits = 0;
  SUnits(tempFirst ? 1 : 2, &digits);
  for (int i = 1; i <= 6; ++i) {
    const size_t s = static_cast<size_t>(i - 1);
    if (i <= NTP) {
      const double v = Info[s];
      // Smaller values keep more digits, and absolute temperature scales keep one more at 100 and
      // above. With n1 = 1 a value of 437 becomes 430, with n1 = 2 it becomes 440.
      int n1 = v >= 100 ? 1 : v >= -100 ? 2 : 3;
      if (units.TUnits == TUnitType::KR) n1 = 2;
      Info[s] = RoundIsolineValue(n1, v);
      First.Text[s] = FormatNumber(Info[s], Form(DecStyle::Auto, digits));
      First.Checked[s] = true;
    } else {
      First.Text[s].clear();
      First.Checked[s] = false;
    }
  }
}

// Acts like a check-all box in the group's title line, so clicks lower than 10 pixels are ignored.
// The first filled box decides: if it is checked, the whole group is cleared, else the filled
// boxes are checked. Blank boxes stay unchecked, and a group of blanks is left alone.
void PropPlotModel::ClickGroup(int group, int y) {
  if (y > 10) return;
  PropPlotGroup& g = group == 1 ? First : Second;
  int first = -1;
  for (int i = 0; i < 6 && first < 0; ++i)
    if (!TrimLeftBlanks(g.Text[static_cast<size_t>(i)]).empty()) first = i;
  if (first < 0) return;
  const bool s = g.Checked[static_cast<size_t>(first)];
  for (size_t i = 0; i < 6; ++i) g.Checked[i] = !TrimLeftBlanks(g.Text[i]).empty() && !s;
  if (g.Title.size() > 2) g.Title[1] = s ? ' ' : 'X';
}

// Entering a box checks it, and LeaveEdit unchecks it again if it was left blank. Boxes are
// numbered 1 to 6 in the first group and 11 to 16 in the second, so box 13 is index 2 of the
// second.
void PropPlotModel::PressEdit(int box) {
  if (box >= 1 && box <= 6) First.Checked[static_cast<size_t>(box - 1)] = true;
  if (box >= 11 && box <= 16) Second.Checked[static_cast<size_t>(box - 11)] = true;
}

void PropPlotModel::LeaveEdit(int box) {
  PropPlotGroup* g = box >= 1 && box <= 6 ? &First : box >= 11 && box <= 16 ? &Second : nullptr;
  if (g == nullptr) return;
  const size_t i = static_cast<size_t>(box <= 6 ? box - 1 : box - 11);
  if (TrimLeftBlanks(g->Text[i]).empty()) g->Checked[i] = false;
}

void PropPlotModel::FixReference() {
  ReferenceVisible = SubstanceKind() == -2;
  if (ReferenceVisible) ReferenceIndex = SubstanceTable()[static_cast<size_t>(SubstanceNumber())].ReferenceState;
}

// Writes the new state into the shared substance table at once, because the default values that
// ChooseSubstance asks for depend on it. The old state is kept in pendingReference_ until Ok
// accepts the change or Cancel takes it back.
void PropPlotModel::ChooseReference(int index) {
  const int m = SubstanceNumber();
  if (m < 1 || index < 0 || index > 3) return;
  SubstanceRec& s = SubstanceTable()[static_cast<size_t>(m)];
  // A second change for the same substance keeps the first saved state; saving again would make
  // Cancel restore an intermediate choice.
  if (!pendingReference_ || pendingReference_->Substance != m) {
    Cancel();  // a change made for another substance goes back first
    pendingReference_ = PendingReference{m, s.ReferenceState};
  }
  s.ReferenceState = static_cast<uint8_t>(index);
  // Comes after the table is changed and before new values are asked for, so that they are not
  // answered from results of the old state.
  InvalidateGenEOSCache();
  ChooseSubstance(SubstanceNo);
}

void PropPlotModel::Cancel() {
  if (!pendingReference_) return;
  const int m = pendingReference_->Substance;
  if (m >= 1 && m <= SubstanceCount()) SubstanceTable()[static_cast<size_t>(m)].ReferenceState = pendingReference_->Original;
  pendingReference_.reset();
  InvalidateGenEOSCache();
}

// The sign of HelpContext tells what it is: positive is a help topic, negative points into the
// descriptions counting from 1, so -3 gives entry 2 of the vector. Zero gives an empty answer.
PropPlotModel::FluidInfoAnswer PropPlotModel::FluidInfo() const {
  FluidInfoAnswer a;
  const int m = SubstanceNumber();
  if (m < 0 || m > SubstanceCount()) return a;
  const int h = SubstanceTable()[static_cast<size_t>(m)].HelpContext;
  if (h > 0) a.HelpContext = h;
  if (h < 0 && -h <= static_cast<int>(SubstanceDescriptions().size()))
    a.Description = SubstanceDescriptions()[static_cast<size_t>(-h - 1)];
  return a;
}

// ---- OK ------------------------------------------------------------------------------

bool PropPlotModel::Refuse(int box, const std::string& text) {
  // Recorded in both cases so the caller can find the refused box. During a macro a message in
  // words replaces the sound, since no one is looking at the box. The result is false in each
  // case, so callers return this call directly.
  RefusedBox = box;
  if (MacroRunning || Routes().MacroRunning || Routes().DiagramMacroRunning) {
    std::string field;
    if (box == kPressureBox) field = "Pressure";
    else if (box == kLowTemperatureBox) field = "Temperature from";
    else if (box == kHighTemperatureBox) field = "Temperature to";
    else {
      const PropPlotGroup& g = box <= 6 ? First : Second;
      field = std::to_string(box <= 6 ? box : box - 10) + " of the " + (box <= 6 ? "first" : "second") +
              " group (" + TrimBlanks(g.Caption) + ")";
    }
    StoredMessageText = "The property plot entry " + field + " is not a number: '" + text + "'";
    SetError(kMsgStoredText);
  } else {
    PlaySound(FormatInfo().Sounds[0]);
  }
  return false;
}

// Reads the checked boxes and packs their numbers into SIndex, while the values stay at their box
// position in InfoS. With boxes 2 and 5 checked, NS is 2 and SIndex starts with 2, 5, so a loop
// over NS has to go through SIndex to find a value.
bool PropPlotModel::ReadSecondIsolineGroup() {
  NS = 0;
  const UnitInfoRec& u = UnitInfo();
  for (int i = 1; i <= 6; ++i) {
    const size_t s = static_cast<size_t>(i - 1);
    const std::string t = TrimBlanks(Second.Text[s]);
    if (!Second.Checked[s] || t.empty()) continue;
    bool ok = false;
    double v = ParseRealOrInf(t, ok);
    if (!ok) return Refuse(10 + i, Second.Text[s]);
    // Molar volumes are kept as typed: 24.65 is above 20, and RoundIsolineValue would push it to
    // 25.
    if (PropPlotType == PropPlotKind::Psy && !Molar(u)) v = RoundIsolineValue(English(u) ? 2 : 3, v);
    InfoS[s] = v;
    SIndex[static_cast<size_t>(NS++)] = i;
  }
  return true;
}

// Stops at the first entry that does not parse and names its box through Refuse. Info may already
// hold the entries read before it, but no plot has been started at that point.
bool PropPlotModel::ReadEntries() {
  for (int i = 1; i <= 6; ++i) {
    const size_t s = static_cast<size_t>(i - 1);
    if (!First.Checked[s]) continue;
    bool ok = false;
    const double v = ParseRealOrInf(TrimBlanks(First.Text[s]), ok);
    if (!ok) return Refuse(i, First.Text[s]);
    Info[s] = v;
  }
  if (PropPlotType == PropPlotKind::Psy) {
    const struct {
      const std::string* text;
      size_t slot;
      int box;
    } fields[] = {{&PressureText, 9, kPressureBox}, {&LowTemperatureText, 7, kLowTemperatureBox},
                  {&HighTemperatureText, 8, kHighTemperatureBox}};
    for (const auto& f : fields) {
      bool ok = false;
      const double v = ParseRealOrInf(TrimBlanks(*f.text), ok);
      if (!ok) return Refuse(f.box, *f.text);
      Info[f.slot] = v;
    }
    // The range has to be positive, so equal temperatures are refused too. The upper box is the
    // one reported.
    if (Info[8] <= Info[7]) return Refuse(kHighTemperatureBox, HighTemperatureText);
  }
  const bool alwaysRead =
      PropPlotType == PropPlotKind::PV || PropPlotType == PropPlotKind::PH || PropPlotType == PropPlotKind::Psy;
  if (Second.Visible || alwaysRead) return ReadSecondIsolineGroup();
  return true;
}

// Cuts the answer to a count that both vectors and kMaxPlotPoints allow. Afterwards X and Y have
// exactly N entries, which the anchor functions rely on when they take N from the size of X.
PropPlotModel::Answer PropPlotModel::Request(PropertyObject& obj, int code, int nCode, InfoArray& info) {
  Answer a;
  obj.PlotRequest(code, nCode, info, a.N, a.X, a.Y);
  a.N = std::clamp(a.N, 0, static_cast<int>(std::min({a.X.size(), a.Y.size(), size_t{kMaxPlotPoints}})));
  a.X.resize(static_cast<size_t>(a.N));
  a.Y.resize(static_cast<size_t>(a.N));
  return a;
}

// Adds one line to the plot, and creates the tab when it is the first. An empty answer adds
// nothing and gives false. The points are moved out of the answer, so a label anchor has to be
// worked out before this call.
bool PropPlotModel::AddPropertyCurve(Answer& a, int code, int lineNo, double value, int colorNo, uint8_t spline) {
  if (a.N < 1) return false;
  PlotList& plots = Plots();
  PlotCurve c;
  // Logarithmic axes by the diagram: T-v lines have a logarithmic v axis,
  // P-v lines two, P-h lines a logarithmic P axis. The quality and constant-s
  // lines of P-v keep the axes of the lines before them.
  static constexpr int kLinear[] = {-11, -12, -13, -14, -16, -89, -51, -52, -53, -56, -59,
                                    -61, -62, -63, -64, -71, -72, -73, -74, -76};
  if ((code <= -21 && code >= -24) || code == -26 || code == -90)
    logLinear_ = {1, 0};
  else if (code <= -31 && code >= -33)
    logLinear_ = {1, 1};
  else if ((code <= -41 && code >= -44) || code == -46)
    logLinear_ = {0, 1};
  else if (std::find(std::begin(kLinear), std::end(kLinear), code) != std::end(kLinear))
    logLinear_ = {0, 0};
  c.LogLinear = logLinear_;
  // The negated request code stays on the curve as its mark; the axis titles are chosen from it.
  c.TableNo = static_cast<int16_t>(code);
  c.SymbolNo = 0;
  c.SymbolSize = 6;
  c.SymbolShowEvery = 1;
  c.HotWire = false;
  c.ColorNo = static_cast<int16_t>(colorNo);
  c.LineNo = static_cast<int16_t>(lineNo);
  c.DoSpline = spline;
  c.FirstRun = 1;
  c.LastRun = c.NPts = static_cast<int16_t>(a.N);
  c.X = std::move(a.X);
  c.Y = std::move(a.Y);
  c.ConstValue = value;
  c.MinorTicks = {1, 1};
  c.XScale = 1;
  c.PlotType = static_cast<uint8_t>(PlotKind::Both);
  PlotTab* tab = Tab();
  if (tab != nullptr && !tab->Curves.empty()) {
    c.YScale = 2;
    c.Style[1] = 2;
    c.PlotNo = static_cast<int16_t>(tab->Curves.back().PlotNo + 1);
    c.AnimateOrder = static_cast<int16_t>(-c.PlotNo);
    tab->Curves.push_back(std::move(c));
  } else {
    c.YScale = 1;
    c.PlotNo = 1;
    c.AnimateOrder = -1;
    // A new tab is the last one, so its number is the count, while Select counts from 0. Once
    // PlotNumber is set, Tab() finds this tab for the lines that follow.
    PlotTab& t = plots.CreateTab();
    PlotNumber = plots.Count();
    t.Curves.push_back(std::move(c));
    t.Settings.AutoAxisScaling = {};
    plots.Select(PlotNumber - 1);
    tab = &t;
  }
  tab->Settings.PlotWindowBackgroundColor = 0;
  PlotSettings& s = tab->Settings;
  s.SubstanceNo = static_cast<int16_t>(SubstanceNumber());
  const UnitInfoRec& u = UnitInfo();
  uint8_t bits = PlotUnitBits::Defined;
  if (u.Units == UnitType::SI) bits |= PlotUnitBits::SI;
  if (u.TUnits == TUnitType::CF) bits |= PlotUnitBits::C;
  if (u.Specific == SpecificType::Mass) bits |= PlotUnitBits::Mass;
  if (u.PUnits == PUnitType::kP) bits |= PlotUnitBits::kPa;
  if (u.PUnits == PUnitType::Pa) bits |= PlotUnitBits::Pa;
  if (u.PUnits == PUnitType::MPa) bits |= PlotUnitBits::MPa;
  s.UnitSettings = bits;
  return true;
}

namespace {

// Point k (from 1) of an answer; false when there is none.
struct Points {
  // References into the answer, not copies, so a Points object must not be used after
  // AddPropertyCurve has moved the vectors out.
  const std::vector<double>& X;
  const std::vector<double>& Y;
  bool Has(int k) const { return k >= 1 && k <= static_cast<int>(X.size()); }
  double x(int k) const { return X[static_cast<size_t>(k - 1)]; }
  double y(int k) const { return Y[static_cast<size_t>(k - 1)]; }
  IsolineAnchor At(int k) const { return Has(k) ? IsolineAnchor{x(k), y(k), kNoLabelPoint, kNoLabelPoint} : IsolineAnchor{}; }
  // The second point gives the direction for a label written along the line. If either is missing
  // there is no label, instead of a read outside the vectors.
  IsolineAnchor Along(int k, int k2) const {
    return Has(k) && Has(k2) ? IsolineAnchor{x(k), y(k), x(k2), y(k2)} : IsolineAnchor{};
  }
};

}  // namespace

IsolineAnchor PropPlotModel::FirstGroupAnchor(const Answer& a, int i) const {
  const Points p{a.X, a.Y};
  const int N = static_cast<int>(a.X.size());
  const int m = N / 2, k6 = (N / 6) * i - N / 12;
  const bool ideal = SubTypeID == 1;
  using K = PropPlotKind;
  switch (PropPlotType) {
    case K::TS:
      if (ideal) return p.Along(m + i, m + i + 1);
      return p.Has(2) ? IsolineAnchor{(p.x(1) + p.x(2)) / 2, p.y(1), kNoLabelPoint, kNoLabelPoint} : IsolineAnchor{};
    case K::TV:
      if (ideal) return p.At(k6);
      // The volume axis is logarithmic, where the middle between two points is the geometric mean:
      // 0.001 and 10 give 0.1. The diagrams with a linear axis use the plain average.
      return p.Has(2) ? IsolineAnchor{std::sqrt(p.x(1) * p.x(2)), p.y(1), kNoLabelPoint, kNoLabelPoint} : IsolineAnchor{};
    case K::PV:
      if (ideal) return p.At(k6);
      return p.Has(18) ? IsolineAnchor{std::sqrt(p.x(17) * p.x(18)), p.y(17), kNoLabelPoint, kNoLabelPoint}
                       : IsolineAnchor{};
    case K::PH:
      if (ideal) return p.Has(m) && p.Has(1) ? IsolineAnchor{p.x(1), p.y(m), kVerticalLabel, kNoLabelPoint} : IsolineAnchor{};
      return p.Has(18) ? IsolineAnchor{(p.x(17) + p.x(18)) / 2, p.y(17), kNoLabelPoint, kNoLabelPoint} : IsolineAnchor{};
    case K::HS:
      if (ideal) return p.At(k6);
      return p.Has(i + 1) ? IsolineAnchor{(p.x(i) + p.x(i + 1)) / 2, p.y(i), kNoLabelPoint, kNoLabelPoint}
                          : IsolineAnchor{};
    case K::TH:
      if (ideal) return p.At(k6);
      return p.Has(2) ? IsolineAnchor{(p.x(1) + p.x(2)) / 2, p.y(1), kNoLabelPoint, kNoLabelPoint} : IsolineAnchor{};
    case K::Psy: {
      const double d = English(UnitInfo()) ? 2.5 : 1.5;
      if (!p.Has(1)) return {};
      // The label is moved towards lower temperature and slightly higher humidity. The answer was
      // already swapped for Mollier, so the two offsets change places with it.
      return Mollier ? IsolineAnchor{p.x(1) + 0.001, p.y(1) - d, kNoLabelPoint, kNoLabelPoint}
                     : IsolineAnchor{p.x(1) - d, p.y(1) + 0.001, kNoLabelPoint, kNoLabelPoint};
    }
  }
  return {};
}

IsolineAnchor PropPlotModel::SecondGroupAnchor(const Answer& a, int code, int j) const {
  const Points p{a.X, a.Y};
  const int N = static_cast<int>(a.X.size());
  const int m = N / 2;
  const bool ideal = SubTypeID == 1;
  switch (code) {
    case 16: return p.Along(5, 6);
    case 89:
      if (N < 3) return {};
      // Puts the label one step past the end by repeating the last difference: y values of 10 and
      // 12 give 14.
      return {p.x(N), 2 * p.y(N) - p.y(N - 1), kNoLabelPoint, kNoLabelPoint};
    case 26: case 76: return p.Along(1, 2);
    case 90: return p.At(1);
    // Starting at point j instead of a fixed one staggers the labels of neighbouring lines.
    case 36: return ideal ? p.Along(m, m + 1) : p.Along(j, j + 1);
    case 46: return ideal ? p.Along(m, m + 1) : p.Along(2, 1);
    case 56: {
      const double dv = English(UnitInfo()) ? 1 : 0.5;
      if (!p.Has(5)) return {};
      return Mollier ? p.Along(N, 5) : IsolineAnchor{p.x(2) + dv, p.y(2), p.x(5) + dv, p.y(5)};
    }
    default: return {};
  }
}

// Asks for the lines in a fixed order: the two dome sides, the first group, the quality lines, the
// second group. The order counts, since the first curve decides the axis titles and some P-v lines
// take over the axis type of the curves before them. lineCount tells Ok whether there is anything
// to plot.
void PropPlotModel::RequestDiagram(PropertyObject& obj, int& lineCount) {
  using K = PropPlotKind;
  const int base = (KindIndex(PropPlotType) + 1) * 10;
  const bool dome = SubstanceKind() != 1;
  // A copy, so that requests which are not about the first group cannot disturb the values read
  // from its boxes.
  InfoArray scratch = Info;
  // The answer is not used; the request is made for what it does inside the object before the
  // lines are asked for.
  if (PropPlotType != K::PH || dome) Request(obj, 1, 0, scratch);
  if (dome) {
    for (int side = 1; side <= 2; ++side) {
      const int code = base + side;
      Answer a = Request(obj, code, 0, scratch);
      AddPropertyCurve(a, -code, 3, 0, 0, code == 41 || code == 61 ? 1 : 0);
    }
    lineCount = 2;
  }
  // The first group.
  for (int i = 1; i <= 6; ++i) {
    const size_t s = static_cast<size_t>(i - 1);
    if (!First.Checked[s]) continue;
    ++lineCount;
    const int code = base + 3;
    Answer a = Request(obj, code, i, Info);
    const IsolineAnchor at = FirstGroupAnchor(a, i);
    bool add = true;
    if (PropPlotType == K::PV) add = a.N > 4;
    if (PropPlotType == K::PH || PropPlotType == K::HS) add = ErrorState == 0;
    if (PropPlotType == K::PH && ErrorState != 0) {
      Alert(LoadMessage(ErrorState), kAlertError, true);
      ClearError();  // shown: the next isotherm starts afresh
    }
    // The anchor is stored at the box position, and just when the curve was really added. A line
    // that is missing keeps the empty anchor from Ok, and so gets no label.
    if (add && AddPropertyCurve(a, -code, 1, Info[s], 0, 0)) firstAnchors_[s] = at;
  }
  // The quality lines.
  if (QualityVisible && QualityChecked) {
    // One row for each kind, in enum order. The zero row belongs to the psychrometric chart, which
    // takes its humidity lines from RequestPsychrometric instead.
    static constexpr double kValues[][4] = {{0.2, 0.4, 0.6, 0.8},  {0.05, 0.1, 0.2, 0.5}, {0.05, 0.1, 0.2, 0.5},
                                            {0.2, 0.4, 0.6, 0.8},  {0, 0, 0, 0},          {0.4, 0.6, 0.8, 0.9},
                                            {0.2, 0.4, 0.6, 0.8}};
    for (int i = 1; i <= 4; ++i) {
      const size_t s = static_cast<size_t>(i - 1);
      InfoQ[s] = kValues[KindIndex(PropPlotType)][s];
      const int code = base + 4;
      Answer a = Request(obj, code, i, InfoQ);
      const Points p{a.X, a.Y};
      const IsolineAnchor at = p.At(a.N - 1);
      if (AddPropertyCurve(a, -code, 1, InfoQ[s], 14, 0)) qualityAnchors_[s] = at;
    }
    NQ = 4;
  }
  // The second group.
  int code = 0;
  switch (PropPlotType) {
    case K::TS: code = VHVisible && ConstantH ? 89 : 16; break;
    case K::TV: code = VHVisible && ConstantH ? 90 : 26; break;
    case K::PV: code = 36; break;
    case K::PH: code = 46; break;
    case K::TH: code = 76; break;
    default: break;
  }
  // The h-s diagram leaves the code at 0 and has no second group.
  if (code == 0) return;
  for (int n = 1; n <= NS; ++n) {
    const int j = SIndex[static_cast<size_t>(n - 1)];
    const size_t s = static_cast<size_t>(j - 1);
    if (PropPlotType == K::TS || PropPlotType == K::TV || PropPlotType == K::TH) InfoS[s] = RoundIsolineValue(2, InfoS[s]);
    Answer a = Request(obj, code, j, InfoS);
    if (PropPlotType != K::PV) ++lineCount;
    if (PropPlotType == K::PV && (ErrorState != 0 || a.N < 5)) continue;
    if (PropPlotType == K::PH && a.N < 3) {
      Second.Checked[s] = false;
      continue;
    }
    const IsolineAnchor at = SecondGroupAnchor(a, code, j);
    if (AddPropertyCurve(a, -code, code == 89 || code == 90 ? 1 : 4, InfoS[s], 12, 0)) {
      // Stored by the running number n, unlike the first group, which uses the box position.
      // AddLabels reads it back in the same way.
      secondAnchors_[static_cast<size_t>(n - 1)] = at;
      if (PropPlotType == K::PV) ++lineCount;
    }
  }
}

// Draws the saturation line, then the volume, wet-bulb and humidity lines. The saturation line has
// to be first: it creates the tab and ScalePropertyAxis takes the chart's limits from it. If it
// fails, no tab exists and Ok reports no plot.
void PropPlotModel::RequestPsychrometric(PropertyObject& obj) {
  // For Mollier the axes change places right after the request, so anchors and curves are worked
  // out in chart coordinates.
  auto swapped = [&](Answer a) {
    if (Mollier) std::swap(a.X, a.Y);
    return a;
  };
  InfoArray scratch = Info;
  Answer sat = swapped(Request(obj, 51, 0, scratch));
  if (!AddPropertyCurve(sat, -51, 3, Info[9], 0, 1)) return;
  MakePropertyAxisTitles();
  AddPressureNote(Info[9]);
  if (Mollier) Tab()->Curves.front().TableNo = -59;
  // The volume lines need the chart's temperatures and pressure beside
  // their own values.
  for (size_t k = 7; k < InfoS.size(); ++k) InfoS[k] = Info[k];
  for (int n = 1; n <= NS; ++n) {
    const int j = SIndex[static_cast<size_t>(n - 1)];
    // An error left by one volume line would otherwise make the test below skip the ones after it.
    ClearError();
    Answer a = swapped(Request(obj, 56, j, InfoS));
    if (ErrorState != 0) continue;
    const IsolineAnchor at = SecondGroupAnchor(a, 56, j);
    if (AddPropertyCurve(a, -56, 1, InfoS[static_cast<size_t>(j - 1)], 3, 1)) secondAnchors_[static_cast<size_t>(n - 1)] = at;
  }
  for (int i = 1; i <= 6; ++i) {
    const size_t s = static_cast<size_t>(i - 1);
    if (!First.Checked[s]) continue;
    ClearError();  // a volume line that failed does not cost the wet-bulb lines
    Answer a = swapped(Request(obj, 53, i, Info));
    const IsolineAnchor at = FirstGroupAnchor(a, i);
    if (AddPropertyCurve(a, -53, 1, Info[s], 12, 0)) firstAnchors_[s] = at;
  }
  NQ = 0;
  if (QualityVisible && QualityChecked) {
    // The humidity travels to the property object in slot 0, which also holds the first wet-bulb
    // value. It is restored because AddLabels still prints that value.
    const double kept = Info[0];
    // Runs for 0.2, 0.4, 0.6 and 0.8. The limit of 0.81 lets the last pass happen even if the
    // repeated addition ends slightly above 0.8.
    for (double rh = 0.2; rh <= 0.81; rh += 0.2) {
      Info[0] = rh;
      Answer a = Request(obj, 52, 0, Info);
      // A line that starts at or above the chart's high temperature is left out.
      if (a.N < 1 || !(a.X[0] < Info[8])) continue;
      // Swapped after the test above, which needs the temperature in X.
      a = swapped(std::move(a));
      const Points p{a.X, a.Y};
      const int N = a.N;
      IsolineAnchor at;
      if (p.Has(N - 1))
        at = {(3 * p.x(N - 1) + p.x(N)) / 4, (3 * p.y(N - 1) + p.y(N)) / 4 + 0.0005, kNoLabelPoint, kNoLabelPoint};
      if (AddPropertyCurve(a, -52, 1, rh, 0, 0)) {
        // Counted by NQ and not by the pass, so a line that was left out makes no gap between
        // values and anchors.
        InfoQ[static_cast<size_t>(NQ)] = rh;
        qualityAnchors_[static_cast<size_t>(NQ)] = at;
        ++NQ;
      }
    }
    Info[0] = kept;
  }
}

// Turns an anchor into a text item on the plot. It maps through the limits of the last curve, so
// both axes have to be scaled first. An anchor that is empty or falls outside the plot rectangle
// gives no label.
void PropPlotModel::AddIsolineLabel(int unitCode, int colorNo, double value, const IsolineAnchor& at) {
  PlotTab* tab = Tab();
  if (tab == nullptr || tab->Curves.empty() || at.None()) return;
  const PlotCurve& c = tab->Curves.back();
  const SmallRect& r = tab->Settings.PlotClipRect;
  const std::string text = IsolineLabelText(value, unitCode);
  int xs = PropertyPlotToScreen(r, 1, at.X1, c);
  if (xs == -999 || xs < r.Left || xs > r.Right) return;
  const int ys = PropertyPlotToScreen(r, 2, at.Y1, c);
  if (ys == -999 || ys < r.Top || ys > r.Bottom) return;
  uint8_t orientation = kHorizontalText;
  int x2s = 0, y2s = 0;
  if (at.X2 == kVerticalLabel) {
    orientation = kVerticalText;
    xs += 8;
  } else if (at.X2 != kNoLabelPoint && at.X2 < c.MaxV[0]) {
    orientation = kInclinedText;
    x2s = PropertyPlotToScreen(r, 1, at.X2, c);
    y2s = PropertyPlotToScreen(r, 2, at.Y2, c);
    // An inclined label needs both ends; without the second there is no angle, and the label is
    // dropped.
    if (x2s == -999 || y2s == -999) return;
  }
  const bool psychrometric = PropPlotType == PropPlotKind::Psy;
  PlotText t = Plots().NewText(-999, text, orientation, 0, kLabelFont, kLabelSize, 0, static_cast<int16_t>(colorNo),
                               !(psychrometric && colorNo == 12));
  const TextMeasure& m = Measure();
  // Equal X positions would divide by zero, so the angle is left as created. Both differences are
  // reversed in sign to suit pixels that count downwards: from (100, 200) to (150, 150) gives -50
  // / -50 = 1, which is 45 degrees for a line that rises.
  if (orientation == kInclinedText && xs != x2s) {
    t.Angle = static_cast<int16_t>(std::lround(std::atan(double(y2s - ys) / double(xs - x2s)) * 180 / std::numbers::pi));
    xs -= kLabelSize / 2;
  }
  if (orientation == kInclinedText) {
    t.theRect = {static_cast<int16_t>(xs - m.TextWidth(kFontNormal, " ") / 2), static_cast<int16_t>(ys), 999, 999};
  } else {
    t.theRect = {static_cast<int16_t>(xs - m.CharWidth() * CodePoints(text) / 3),
                 static_cast<int16_t>(ys - m.TextHeight() / 3), 999, 999};
  }
  t.myCopyRect = t.theRect;
  tab->Texts.push_back(std::move(t));
}

// Adds the X title centred under the plot and the Y title to its left. The Y title's distance
// depends on the number format of the first curve, so for the ordinary diagrams Ok scales the axes
// before calling this.
void PropPlotModel::MakePropertyAxisTitles() {
  PlotTab* tab = Tab();
  if (tab == nullptr || tab->Curves.empty()) return;
  const FormatInfoRec& f = FormatInfo();
  const SmallRect r = tab->Settings.PlotClipRect;
  const PlotCurve& first = tab->Curves.front();
  const TextMeasure& m = Measure();
  const std::string xTitle = PropertyAxisTitleText(first.TableNo, 1, Mollier);
  PlotText x = Plots().NewText(-999, xTitle, kHorizontalText, 0, 1, static_cast<int16_t>(f.AxisSizeNo[1] + 3), 1, 0, false);
  x.IsAxisTitle = 1;
  x.theRect = {static_cast<int16_t>((r.Left + r.Right + 1) / 2 - m.CharWidth() * CodePoints(xTitle) / 2),
               static_cast<int16_t>(r.Bottom + 15 + f.AxisSizeNo[1]), 999, 999};
  x.myCopyRect = x.theRect;
  tab->Texts.push_back(std::move(x));
  const std::string yTitle = PropertyAxisTitleText(first.TableNo, 2, Mollier);
  PlotText y = Plots().NewText(-999, yTitle, kVerticalText, 0, 1, static_cast<int16_t>(f.AxisSizeNo[2] + 3), 1, 0, false);
  y.IsAxisTitle = 2;
  // Clear of the widest Y number: the last point's value in the axis format.
  const DecForm yf = Form(first.Style[1] == 1 ? DecStyle::FixedDecimal : DecStyle::FloatDecimal, first.PlotDigits[1]);
  const double lastY = first.Y.empty() ? 0 : first.Y.back();
  const int w = m.TextWidth(kFontNormal, FormatReal(yf, lastY));
  // Leaves 25 pixels beside the widest number but stays at least 5 from the window's edge: with
  // Left 90 and a number 40 wide it starts at 25.
  y.theRect = {static_cast<int16_t>(std::max(5, r.Left - (w + 25))),
               static_cast<int16_t>((r.Top + r.Bottom) / 2 - m.CharWidth() * CodePoints(yTitle) / 2), 999, 999};
  y.myCopyRect = y.theRect;
  tab->Texts.push_back(std::move(y));
}

void PropPlotModel::AddPressureNote(double pressure) {
  PlotTab* tab = Tab();
  if (tab == nullptr) return;
  const SmallRect r = tab->Settings.PlotClipRect;
  const std::string text = "Pressure = " + FormatReal(Form(DecStyle::FixedDecimal, 1), pressure) + SUnits(2) + "       ";
  PlotText t = Plots().NewText(-999, text, kHorizontalText, 0, 1, 11, 1, 0, false);
  t.Opaque = false;
  if (Mollier)
    t.theRect = {static_cast<int16_t>(r.Right + r.Top - 185), static_cast<int16_t>(r.Bottom - 25), 999, 999};
  else
    t.theRect = {static_cast<int16_t>(r.Left + 10), static_cast<int16_t>(r.Top + 10), 999, 999};
  t.myCopyRect = t.theRect;
  tab->Texts.push_back(std::move(t));
}

void PropPlotModel::MakePropertyPlotTitle(const std::string& name) {
  PlotTab* tab = Tab();
  if (tab == nullptr) return;
  const SmallRect r = tab->Settings.PlotClipRect;
  PlotText t = Plots().NewText(-999, name, kHorizontalText, 0, 1, 14, 1, 0, false);
  t.theRect = {static_cast<int16_t>((r.Left + r.Right + 1) / 2 - Measure().CharWidth() * CodePoints(name) / 2),
               static_cast<int16_t>(r.Top - 20), 999, 999};
  t.myCopyRect = t.theRect;
  tab->Texts.push_back(std::move(t));
  const std::string caption = PropPlotType == PropPlotKind::Psy
                                  ? std::string("Psychrometric Plot")
                                  : kCaptionPrefixes[KindIndex(PropPlotType)] + name;
  tab->UserCaption = caption.substr(0, 80);
  tab->Settings.UserCaption = tab->UserCaption;
}

// Labels are added after all lines exist and both axes are scaled, because their pixel positions
// depend on the final limits. That is why the request functions store anchors instead of making
// the labels themselves.
void PropPlotModel::AddLabels() {
  using K = PropPlotKind;
  const bool psy = PropPlotType == K::Psy;
  const int firstUnits = PropPlotType == K::PV || PropPlotType == K::PH || psy ? 1 : 2;
  const PlotTab* tab = Tab();
  for (size_t s = 0; s < 6; ++s) {
    if (!First.Checked[s]) continue;
    const IsolineAnchor& at = firstAnchors_[s];
    if (psy) {
      const PlotCurve& c = tab->Curves.front();
      // A wet-bulb label whose anchor lies beyond the X limits is passed over.
      if (at.X1 < c.MinV[0] || at.X1 > c.MaxV[0]) continue;
    }
    AddIsolineLabel(firstUnits, psy ? 12 : 0, Info[s], at);
  }
  if (QualityVisible && QualityChecked)
    for (int q = 0; q < NQ && q < 4; ++q)
      AddIsolineLabel(7, psy ? 0 : 14, InfoQ[static_cast<size_t>(q)], qualityAnchors_[static_cast<size_t>(q)]);
  if (!Second.Visible || NS <= 0) return;
  for (int n = 1; n <= NS; ++n) {
    const int j = SIndex[static_cast<size_t>(n - 1)];
    if (SubTypeID == 1 && !Second.Checked[static_cast<size_t>(j - 1)]) continue;
    int code = 7;
    if (psy) {
      // Units are written on one label of the second group, the others being bare numbers. Here it
      // is the middle line, number 3 of 6; on the other diagrams it is the last one.
      if (n == (NS + 1) / 2) code = -6;
    } else if (n == NS) {
      const bool h = VHVisible && ConstantH;
      switch (PropPlotType) {
        case K::TS: code = h ? -3 : -6; break;
        case K::TV: code = h ? -3 : 5; break;
        default: code = 5; break;
      }
    }
    AddIsolineLabel(code, psy ? 3 : 12, InfoS[static_cast<size_t>(j - 1)], secondAnchors_[static_cast<size_t>(n - 1)]);
  }
}

// Writes the line that ParsePropPlotMacroLine reads, for example: PropPlot Water TS 2 100 200 1
// 0.05 DoQLines. A count comes before each group's values. NS comes from the reading of the
// entries, so this belongs after ReadEntries.
std::string PropPlotModel::MacroLine() const {
  const int m = SubstanceNumber();
  std::string name = m >= 0 ? SubstanceTable()[static_cast<size_t>(m)].Name : "";
  std::string line = "PropPlot " + name.substr(0, 39) + " " + kKindWords[KindIndex(PropPlotType)] + " ";
  int count = 0;
  for (bool c : First.Checked) count += c ? 1 : 0;
  line += std::to_string(count) + " ";
  for (size_t i = 0; i < 6; ++i)
    if (First.Checked[i]) line += First.Text[i] + " ";
  line += std::to_string(NS) + " ";
  for (size_t i = 0; i < 6; ++i)
    if (Second.Checked[i]) line += Second.Text[i] + " ";
  const bool psy = PropPlotType == PropPlotKind::Psy;
  if (PropPlotSettings().ShowQualityLines && QualityVisible && !psy) line += "DoQLines";
  if (psy) {
    line += " P=" + PressureText;
    if (Mollier) line += " Mollier";
  }
  return line;
}

// False means the entries were refused or no plot could be started, and the dialog stays open.
// True with PlotNumber 0 means the request was accepted but gave nothing to draw. The steps are
// ordered: read the entries, get the lines, scale the axes, then place titles and labels.
bool PropPlotModel::Ok() {
  RefusedBox = 0;
  PlotNumber = 0;
  ClearError();
  logLinear_ = {};
  // Anchors from an earlier OK of the same model would otherwise put labels where this run has no
  // line.
  firstAnchors_ = {};
  secondAnchors_ = {};
  qualityAnchors_ = {};
  const int m = SubstanceNumber();
  if (m < 0) return false;
  // Every entry is checked before the first line is asked for: a bad one
  // makes no plot.
  if (!ReadEntries()) return false;
  if (!RoomForAnotherPlot(Plots())) return false;
  if (pendingReference_) {
    // The reference state chosen in the dialog now holds: the solution and
    // the last state computed under the old one are stale.
    const SubstanceRec& s = SubstanceTable()[static_cast<size_t>(pendingReference_->Substance)];
    // Changing the state and then changing it back leaves the solution valid, so it is cleared
    // just when the two differ.
    if (s.ReferenceState != pendingReference_->Original) {
      SolutionValues().Clear(1);
      GenEOSResult.fill(999);
    }
    pendingReference_.reset();
  }
  int lineCount = 0;
  {
    std::unique_ptr<PropertyObject> obj = CreatePropertyObject(m);
    if (!obj) return true;
    if (PropPlotType == PropPlotKind::Psy)
      RequestPsychrometric(*obj);
    else
      RequestDiagram(*obj, lineCount);
  }
  PlotTab* tab = Tab();
  const bool psy = PropPlotType == PropPlotKind::Psy;
  // The psychrometric chart does not count lines, so a missing tab is its sign that nothing was
  // drawn.
  if ((!psy && lineCount == 0) || tab == nullptr) {
    PlotNumber = 0;
    return true;
  }
  ScalePropertyAxis(tab->Curves, 1, psy, Mollier);
  ScalePropertyAxis(tab->Curves, 2, psy, Mollier);
  if (!psy) MakePropertyAxisTitles();
  AddLabels();
  MakePropertyPlotTitle(SubstanceTable()[static_cast<size_t>(m)].Name);
  MarkDocumentChanged();
  if (tab->Curves.size() >= 2) tab->Curves[1].Style[1] = 2;
  Plots().Freshen(PlotNumber);
  // Remember the run for the next opening.
  PropPlotMemory& mem = PropPlotSettings();
  for (size_t i = 0; i < 6; ++i) {
    mem.FirstTexts[i] = First.Text[i].substr(0, 30);
    mem.FirstChecked[i] = First.Checked[i];
    mem.SecondTexts[i] = Second.Text[i].substr(0, 30);
    mem.SecondChecked[i] = Second.Checked[i];
  }
  mem.ListIndex = SubstanceNo;
  mem.Kind = PropPlotType;
  // Diagrams without the choice leave the remembered one alone, so it is still there for the next
  // T-s or T-v plot.
  if (VHVisible) mem.ConstantH = ConstantH;
  // A plot made by a running macro is not recorded, or the replay would write its own line again.
  if (Recorder().Recording() && !Routes().MacroRunning) Recorder().Record(MacroLine());
  return true;
}

// ---- Macros ------------------------------------------------------------------------

std::optional<PropPlotMacroRequest> ParsePropPlotMacroLine(const std::string& line) {
  // Splits at blanks, so the substance name has to be a single word. The order is fixed up to the
  // second group: command, substance, kind, then a count and that many values, twice. A line that
  // breaks this gives nullopt.
  std::istringstream in(line);
  std::string word, kind;
  if (!(in >> word) || UpperCase(word) != "PROPPLOT") return std::nullopt;
  PropPlotMacroRequest r;
  if (!(in >> r.Substance >> kind)) return std::nullopt;
  const std::string k = UpperCase(kind);
  bool known = false;
  for (int i = 0; i < 7; ++i)
    if (k == kKindWords[i]) {
      r.Kind = static_cast<PropPlotKind>(i);
      known = true;
    }
  if (!known) return std::nullopt;
  auto readGroup = [&](std::vector<std::string>& texts) {
    int n = 0;
    // More than six values would not fit the boxes of a group, and a negative count is refused
    // with them.
    if (!(in >> n) || n < 0 || n > 6) return false;
    for (int i = 0; i < n; ++i) {
      std::string t;
      if (!(in >> t)) return false;
      texts.push_back(t);
    }
    return true;
  };
  if (!readGroup(r.FirstTexts) || !readGroup(r.SecondTexts)) return std::nullopt;
  // The options may come in any order and case, and unknown words are passed over. The pressure is
  // taken from the word as written, not from its upper-case copy.
  while (in >> word) {
    const std::string u = UpperCase(word);
    if (u == "DOQLINES")
      r.QualityLines = true;
    else if (u.rfind("P=", 0) == 0)
      r.Pressure = word.substr(2);
    else if (u == "MOLLIER")
      r.Mollier = true;
  }
  return r;
}

// Runs a macro line through the dialog's own model: the request is written into the remembered
// settings, Activate loads it from there and Ok draws it. The next opening of the dialog therefore
// starts from the macro's values.
bool RunPropPlotMacro(const PropPlotMacroRequest& r, const TextMeasure* measure, int* plotNumber) {
  if (FindSubstance(r.Substance) < 1) {
    SetPlaceholder(1, r.Substance);
    SetError(kMsgNotASubstance);
    return false;
  }
  if (!PropPlotListsSubstance(r.Substance)) {
    StoredMessageText = r.Substance + " cannot be drawn as a property plot: the property plot's list of "
                        "substances does not hold it.";
    SetError(kMsgStoredText);
    return false;
  }
  PropPlotMemory& mem = PropPlotSettings();
  mem.Kind = r.Kind;
  // Needs to be zero or more so that Activate takes the remembered entries. The position itself
  // does not choose the fluid, since the name passed to Activate does, and a successful plot
  // writes the real one.
  mem.ListIndex = 1;
  for (size_t i = 0; i < 6; ++i) {
    mem.FirstChecked[i] = i < r.FirstTexts.size();
    mem.FirstTexts[i] = mem.FirstChecked[i] ? r.FirstTexts[i] : "";
    mem.SecondChecked[i] = i < r.SecondTexts.size();
    mem.SecondTexts[i] = mem.SecondChecked[i] ? r.SecondTexts[i] : "";
  }
  mem.ShowQualityLines = r.QualityLines || r.Kind == PropPlotKind::Psy;
  PropPlotModel m(measure);
  m.MacroRunning = true;
  m.Activate(r.Substance);
  if (m.SubstanceNo < 0) return false;
  // Tests the model's kind instead of the request's, because ChooseSubstance may have replaced it.
  // The pressure is set here, after Activate, which would have overwritten it with the default.
  if (m.PropPlotType == PropPlotKind::Psy) {
    if (!r.Pressure.empty()) m.PressureText = r.Pressure;
    m.Mollier = r.Mollier;
  }
  if (!m.Ok()) return false;
  // Can be 0 although the result is true, when Ok accepted the entries but no line came back.
  if (plotNumber) *plotNumber = m.PlotNumber;
  return true;
}

}  // namespace zor
