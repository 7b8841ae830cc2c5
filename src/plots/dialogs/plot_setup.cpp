/*
 * Proposes axis scales from table data and turns the choices of the plot setup dialog into curves,
 * axis titles and labels on a plot tab. Activate must come first: it makes the tab of a new plot,
 * or reads the scales of an overlaid one into XSlots and YSlots. The Choose and Set methods then
 * keep columns, options and limit texts in step, with MinMax working out the numbers and Reformat
 * writing them. Ok checks the texts, fills the shared aPlotInfo and calls NewPlotLine for one Y
 * column after another; if a curve fails, it puts the tab back. Cancel removes the tab that
 * Activate made for a new plot.
 */
#include "plots/dialogs/plot_setup.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <cstdlib>
#include <optional>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/greek_names.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/text_measure.h"
#include "core/text_query.h"
#include "core/varupkeep.h"
#include "equations/vartable.h"
#include "plots/model/plot_math.h"
#include "plots/model/plot_section.h"
#include "plots/window/keep_on_data.h"
#include "plots/window/tab_ops.h"

namespace zor {

namespace {

// Style codes handed to NewText for turned texts; level texts pass 0.
constexpr uint8_t kVerticalText = 1, kInclinedText = 2;

bool IsBlank(double v) { return v >= kNotSet; }

// Any letter other than F and E means automatic. LetterOf below goes the other way, from a stored
// style to the dialog's letter.
DecForm FormOf(char letter, int digits) {
  const uint8_t style = letter == 'F' ? DecStyle::FixedDecimal : letter == 'E' ? DecStyle::FloatDecimal : DecStyle::Auto;
  return DecForm{style, static_cast<int16_t>(digits)};
}

char LetterOf(uint8_t style) { return style == 0 ? 'E' : style == 1 ? 'F' : 'A'; }

// A curve's axis style as the dialog's format: 0 exponential, 1 fixed, else automatic.
DecForm CurveForm(const PlotCurve& c, int axis) {
  const uint8_t s = c.Style[static_cast<size_t>(axis)];
  return DecForm{static_cast<uint8_t>(s == 0 ? 0 : s == 1 ? 1 : 3), c.PlotDigits[static_cast<size_t>(axis)]};
}

// Copies a curve's scale on one axis into a slot. The axis counts from 0 here, while the dialog
// methods such as MinMax and ShowStoredSlot count from 1.
PlotScaleSlot SlotOf(const PlotCurve& c, int axis) {
  const size_t a = static_cast<size_t>(axis);
  PlotScaleSlot s;
  s.Exists = true;
  s.Min = c.MinV[a];
  s.Max = c.MaxV[a];
  s.Interval = c.Interval[a];
  s.Ticks = c.MajorTicks[a];
  s.Form = CurveForm(c, axis);
  s.Log = c.LogLinear[a] != 0;
  return s;
}

// Drops whole intervals that hold no data, first at the top and then at the bottom. For 0 to 100
// in 5 steps with data up to 70, the 30 left over is more than one step of 20, so the scale
// becomes 0 to 80 in 4 steps. The step size stays the same throughout, because the limit and the
// count change together.
void TrimEmptySteps(PlotAxisScale& s, double dataMin, double dataMax) {
  bool changed = true;
  while (changed && s.MajorTicks >= 2) {
    changed = false;
    const double step = (s.Max - s.Min) / s.MajorTicks;
    if (s.Max - dataMax > step) {
      s.Max -= step;
      --s.MajorTicks;
      changed = true;
    }
  }
  changed = true;
  while (changed && s.MajorTicks >= 2) {
    changed = false;
    const double step = (s.Max - s.Min) / s.MajorTicks;
    // The bottom is cut just while more than 4 intervals remain, so that trimming leaves enough
    // labelled marks. The top has no such floor and may go down to 1.
    if (s.MajorTicks > 4 && std::fabs(s.Min - dataMin) > step) {
      s.Min += step;
      --s.MajorTicks;
      changed = true;
    }
  }
}

// Tries scales of 4 to 8 marks and keeps the one that the data fills best. For data from 0 to 10,
// 4 marks give 0 to 15 (two thirds full) and 6 marks give 0 to 10 (full), so 6 marks win, with 5
// intervals. On a tie the smaller number of marks stays, because the comparison is strict.
void ChooseNiceScale(PlotAxisScale& s, double dataMin, double dataMax) {
  double best = -1;
  std::optional<NiceScaleResult> chosen;
  for (int n = 4; n <= 8; ++n) {
    const NiceScaleResult r = NiceScale(n, dataMin, dataMax);
    if (r.Failed || r.High == r.Low) continue;
    const double fill = std::fabs((dataMax - dataMin) / (r.High - r.Low));
    // NiceScale centres its span over the data and may leave an end outside, so a candidate has to
    // cover both ends to count.
    if (fill > best && r.Low <= dataMin && r.High >= dataMax) {
      best = fill;
      chosen = r;
    }
  }
  if (chosen) {
    s.Min = chosen->Low;
    s.Max = chosen->High;
    s.MajorTicks = static_cast<int>(std::lround((chosen->High - chosen->Low) / chosen->Interval));
    return;
  }
  // No candidate covered the data: the limits the caller has already put into s are trimmed
  // instead. With fewer than 4 intervals left, the steps are halved and trimmed once more, as the
  // finer steps may leave new empty ones.
  TrimEmptySteps(s, dataMin, dataMax);
  if (s.MajorTicks < 4) {
    s.MajorTicks *= 2;
    TrimEmptySteps(s, dataMin, dataMax);
  }
}

// "\s" + name + "\" for a Greek name with formatted names shown; the first
// "_@" becomes "\n".
std::string FixedVarName(std::string name) {
  if (FormatInfo().ShowSubscripts) {
    bool greek = false;
    // GreekName works on a copy, so a name that is not Greek goes on unchanged.
    std::string coded = name;
    GreekName(coded, -1, greek);
    if (greek) name = "\\s" + coded + "\\";
  }
  if (const size_t p = name.find("_@"); p != std::string::npos) name.replace(p, 2, "\\n");
  return name;
}

// "^" becomes "\u" and "_" "\d"; after such a code the first following blank
// or one of */^-[] gets a "\" before it (the script ends there). Before '-'
// and '^' that is "\n": "\-" would underline and "\^" put an accent, and
// the hyphen of kg/m^3-s would be lost into the script.
std::string ScriptMarkup(const std::string& units) {
  std::string out;
  bool open = false;
  for (char ch : units) {
    // This test comes before the one for "^" below, so that a second "^" first closes the open
    // script and then starts its own.
    if (open && (ch == '-' || ch == '^')) {
      out += "\\n";
      open = false;
    }
    if (ch == '^' || ch == '_') {
      out += ch == '^' ? "\\u" : "\\d";
      open = true;
      continue;
    }
    if (open && (ch == ' ' || std::string_view("*/[]").find(ch) != std::string_view::npos)) {
      out += '\\';
      open = false;
    }
    out += ch;
  }
  return out;
}

// "\s" after the "_" of the first "_" + Symbol infinity ("_¥").
std::string InsertInfinityFontCode(std::string name) {
  // The sign is written as its two UTF-8 bytes. Inserting at p + 1 puts the font code between the
  // underscore and the sign.
  const std::string inf = "_\xC2\xA5";
  if (const size_t p = name.find(inf); p != std::string::npos) name.insert(p + 1, "\\s");
  return name;
}

// Holds a pixel position inside the range of a 16-bit field before the cast, which would otherwise
// be able to overflow for points far outside the plot.
int16_t Clamp16(double v) { return static_cast<int16_t>(std::clamp(v, -32600.0, 32600.0)); }

// The Main block's name of variable k, "" out of range.
std::string MainVarName(int k) {
  // Variables count from 1, so 0 or a negative number gives "" and the callers fall back on the
  // column's own name.
  const BlockRec& b = MainBlock();
  return k >= 1 && k <= b.NVars() ? b.Var(k).Name : std::string();
}

// The block whose variables an Integral table holds: the block named like
// the table (ignoring case); nullptr when there is none.
const BlockRec* IntegralBlockOf(const TableRec* t) {
  if (t == nullptr) return nullptr;
  for (const auto& b : Blocks().blocks)
    if (b && UpperName(b->Name) == UpperName(t->Name)) return b.get();
  return nullptr;
}

}  // namespace

// ---- Scaling ----------------------------------------------------------------------

NiceScaleResult NiceScale(int n, double lo, double hi) {
  // n is the number of marks, so the scale has n - 1 intervals. The low mark is a multiple of the
  // interval, and the interval is 1, 2, 5 or 10 times a power of ten.
  NiceScaleResult r;
  // A reversed range or fewer than two marks cannot be scaled. The limits come back as given, and
  // Failed tells the caller not to use them.
  if (lo > hi || n <= 1) {
    r.Low = lo;
    r.High = hi;
    r.Interval = (hi - lo) / 5;
    r.Failed = true;
    return r;
  }
  // The width is judged relative to the upper end, with 1 standing in for an upper end of 0 to
  // avoid dividing by it.
  const double a = hi == 0 ? 1.0 : std::fabs(hi);
  // Flat data is stretched to zero: 5 to 5 becomes 0 to 5, and 0 to 0 becomes 0 to 1. This also
  // keeps the width above zero, without which the loop that multiplies t by 10 would not end.
  if ((hi - lo) / a <= 5e-6) {
    if (hi < 0) hi = 0;
    if (hi == 0) hi = 1;
    if (hi > 0) lo = 0;
  }
  double i = (hi - lo) / (n - 1);
  // t becomes the leading part of the interval, from 1 up to 10, and is rounded up to the next of
  // 1, 2, 5 and 10. The 1e-4 lets a value such as 2.00001 still count as 2.
  double t = i;
  while (t >= 10) t /= 10;
  while (t < 1) t *= 10;
  double factor = 10;
  for (double f : {1.0, 2.0, 5.0, 10.0})
    if (f >= t - 1e-4) {
      factor = f;
      break;
    }
  i = i * factor / t;
  const double span = (n - 1) * i;
  // c is the index of the low mark that would centre the span over the data, and k is that index
  // rounded down. For 12 to 47 with 5 marks the interval is 10 and the span 40, c is 1.45 and k is
  // 1, which gives 10 to 50.
  const double c = ((lo + hi - span) / i + 1) * 0.5;
  double k = std::trunc(c - 1e-4);
  // trunc goes towards zero, so a negative index needs one more step down.
  if (c < 0) k -= 1;
  r.Low = k * i;
  // Data that fits between 0 and the span starts at 0 even where centring would start higher. The
  // block below does the same from the other side for data that is not positive.
  if (lo >= 0 && hi <= span) r.Low = 0;
  r.High = r.Low + span;
  if (hi <= 0 && span >= -lo) {
    r.Low = -span;
    r.High = 0;
  }
  r.Interval = i;
  return r;
}

PlotStepLimits LinearStepLimits(double dataMin, double dataMax) {
  PlotStepLimits s;
  // The step is a power of ten near the width of the data. Because trunc goes towards zero, widths
  // below 1 start with a step that is too large: for 0.15 it is 1, and since 1/5 is still more
  // than 0.15 it becomes 0.2.
  const double d = dataMax - dataMin;
  double h = std::pow(10.0, std::trunc(PlotLog10(d)));
  if (h / 5 > d)
    h /= 5;
  else if (h / 2 > d)
    h /= 2;
  s.Step = h;
  // trunc moves a negative limit towards zero, so -12 with a step of 10 gives -10, and the loop
  // then takes it down to -20. The upper limit is guarded in the same way.
  s.Min = std::trunc(dataMin / h) * h;
  while (s.Min > dataMin) s.Min -= h;
  s.Max = std::trunc((0.99 * h + dataMax) / h) * h;
  while (s.Max < dataMax) s.Max += h;
  return s;
}

// Returns limits, number of intervals and decimals for an axis. When there is nothing to scale,
// the data limits come back as they are, so that MinMax can recognise an empty column by a minimum
// of kNotSet.
PlotAxisScale ScaleDataRange(double dataMin, double dataMax, bool logarithmic) {
  PlotAxisScale s;
  s.Min = dataMin;
  s.Max = dataMax;
  if (std::fabs(dataMin) >= kNotSet || std::fabs(dataMin - dataMax) < 1e-6) return s;  // no data, flat data
  if (logarithmic) {
    // A logarithm needs a positive number, so a minimum at or below 0 is taken as 1e-6.
    const double lo = dataMin <= 0 ? 1e-6 : dataMin;
    double e = PlotLog10(lo);
    // The first guess is a whole power of ten that may be a decade or more off; the loops below
    // then bring both ends to the decade next to the data. Data from 3 to 400 first gives 1 and
    // 10000 and ends as 1 to 1000.
    s.Min = PlotPower(10, RealSignOf(e) * std::trunc(std::fabs(e) + 0.99) - 1);
    e = PlotLog10(dataMax) + 1;
    s.Max = PlotPower(10, RealSignOf(e) * std::trunc(std::fabs(e) + 0.99));
    while (s.Min > dataMin && s.Min > 1e-99) s.Min /= 10;
    while (s.Min < dataMin / 10) s.Min *= 10;
    while (s.Max > dataMax * 10) s.Max /= 10;
    while (s.Max < dataMax) s.Max *= 10;
    s.Digits = 0;
    return s;
  }
  const double d = dataMax - dataMin;
  // Written as a negated comparison so that a width that is not a number is turned away too. The
  // logarithm below needs a positive finite width.
  if (!(d > 0) || !std::isfinite(d) || d >= kNotSet) return s;  // a span through the infinity mark
  const double f = std::trunc(PlotLog10(d));
  const PlotStepLimits step = LinearStepLimits(dataMin, dataMax);
  s.Min = step.Min;
  s.Max = step.Max;
  if (std::fabs(f) >= 5) {
    s.Digits = 3;
  } else {
    // The decimals come from a fifth of the range: 0 to 10 gives a step of 2, whose logarithm
    // rounds to 0, so 1 decimal; 0 to 1 gives 2 decimals and 0 to 100 gives none.
    const int r = static_cast<int>(RoundHalfEven(PlotLog10((s.Max - s.Min) / 5)));
    s.Digits = r <= 0 ? 1 - r : 0;
  }
  // Runs last, because it falls back on the step limits already placed in s.
  ChooseNiceScale(s, dataMin, dataMax);
  return s;
}

// Looks for the finest division, from 9 parts down to 2, whose part has one significant digit, and
// returns the marks between the parts. An interval of 2 fails at 9, 8, 7 and 6 parts, while 5
// parts of 0.4 succeed, which gives 4 minor ticks. An axis with more than 6 intervals gets 1, to
// avoid crowding.
int MinorTicksFor(double interval, int majorTicks) {
  if (majorTicks > 6) return 1;
  for (int n = 9; n >= 2; --n) {
    char buf[64];
    // Nine significant digits are few enough to hide the rounding error of the division, so 0.4
    // does not turn up with a tail of stray digits.
    std::snprintf(buf, sizeof buf, "%.8E", interval / n);
    std::string t = buf;
    t = t.substr(0, t.find('E'));
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    if (t.size() == 1) return n - 1;
  }
  return 1;
}

std::string ColorNameByIndex(int n) {
  static const char* const kNames[] = {"Blue", "Red",     "Green", "Purple", "Maroon", "Yellow", "Lime",   "Olive",
                                       "Aqua", "Gray",    "Fuchsia", "Navy", "Teal",   "Silver", "ltGray", "White"};
  // Index 1 is the first name; 0 and anything outside 1 to 16 is Black.
  return n >= 1 && n <= 16 ? kNames[n - 1] : "Black";
}

std::string SkipLabelCaption(int skip) {
  std::string s = "String labels will collide unless you skip at least XX between each one";
  s.replace(s.find("XX"), 2, std::to_string(skip));
  return s;
}

bool ParsePlainNumber(const std::string& text, double& value) {
  // Checks the grammar of the whole text before strtod sees it. strtod alone would also take
  // leading blanks, hexadecimal numbers, "inf" and "nan", and would stop quietly at the first bad
  // character.
  size_t i = 0;
  const size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t ed = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++ed;
    if (ed == 0) return false;
  }
  if (i != n) return false;
  // A number too large for a double is refused by the last line, but value has been overwritten by
  // then, so a caller must not use it after false.
  value = std::strtod(text.c_str(), nullptr);
  return std::isfinite(value);
}

int DeletePlots(PlotList& plots, std::vector<int> numbers) {
  // Deletes from the highest number down, so that the numbers still to come keep pointing at the
  // same tabs. Duplicates are removed first, or a repeated number would delete its neighbour as
  // well.
  std::sort(numbers.begin(), numbers.end(), std::greater<>());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  for (int n : numbers) {
    const PlotTab* t = plots.Tab(n);
    if (t == nullptr) continue;
    // The macro line is written before the deletion, because it needs the caption of the tab that
    // is about to go.
    if (Recorder().Recording()) Recorder().Record("DeletePlot '" + t->UserCaption + "'");
    DeleteTab(plots, n);
  }
  MarkDocumentChanged();
  // -1 means that no plot is left to show; otherwise the first tab comes to the front and its
  // index 0 is returned.
  if (plots.Count() == 0) return -1;
  plots.Select(0);
  return 0;
}

// ---- The model ---------------------------------------------------------------------

PlotSetupModel::PlotSetupModel(const TextMeasure* measure) : measure_(measure) {}

const TextMeasure& PlotSetupModel::Measure() const {
  static const FixedPitchMeasure fixed;  // headless text widths, never changed
  return measure_ != nullptr ? *measure_ : fixed;
}

// TableTab is an index from 0 while the table lookup counts from 1. The result may be null, and
// the callers test for it.
TableRec* PlotSetupModel::Table() const { return TableByID(TN, TableTab + 1); }

std::vector<int> PlotSetupModel::TableKinds() const {
  std::vector<int> out;
  for (int k = 1; k <= 4; ++k)
    if (TableCount(k) > 0) out.push_back(k);
  return out;
}

std::vector<std::string> PlotSetupModel::TableTabs() const {
  // The order is that of the table list, so a position here can be used as TableTab.
  std::vector<std::string> out;
  for (const auto& t : TableList(TN)) out.push_back(t->Name);
  return out;
}

std::vector<PlotColumnItem> TableColumnItems(int tableKind, const TableRec* t) {
  std::vector<PlotColumnItem> items;
  // An item keeps its column number because its place in the list is what XItem and YItems hold.
  // Code that needs the column must go through Items[i].Column.
  if (t == nullptr) return items;
  const BlockRec* integralBlock = tableKind == kTableIntegral ? IntegralBlockOf(t) : nullptr;
  for (const TDataLink& c : t->Columns) {
    PlotColumnItem it;
    it.Column = c.Column;
    switch (tableKind) {
      case kTableParametric:
        // The variable's name in the Main block comes first, and the column's own name serves when
        // the variable number is out of range. Whether the column holds strings is decided by the
        // variable in the same way.
        it.Name = MainVarName(c.VarNo);
        if (it.Name.empty()) it.Name = c.Name();
        it.IsString = c.VarNo >= 1 && c.VarNo <= MainBlock().NVars() ? MainBlock().Var(c.VarNo).isStringVar : c.isStrVar;
        break;
      case kTableIntegral:
        // Integral columns number their variables within the block that bears the table's name,
        // not within Main. Without such a block the column's own name is used.
        it.Name = integralBlock != nullptr && c.VarNo >= 1 && c.VarNo <= integralBlock->NVars()
                      ? integralBlock->Var(c.VarNo).Name
                      : c.Name();
        break;
      default:
        it.Name = c.Name();
        it.IsString = c.isStrVar;
        break;
    }
    items.push_back(it);
  }
  return items;
}

void PlotSetupModel::FillItems() { Items = TableColumnItems(TN, Table()); }

void PlotSetupModel::SetRows() {
  const TableRec* t = Table();
  if (t == nullptr) {
    FirstPt = LastPt = SpinFirst = SpinLast = SpinMin = SpinMax = 1;
    return;
  }
  // Moves LastPt up past trailing rows in which all columns are blank, so a table of 10 rows
  // filled down to row 7 proposes 7. It stops at 2, which leaves at least two rows to plot when
  // the table has them.
  auto trim = [&] {
    while (LastPt > 2) {
      bool any = false;
      for (const TDataLink& c : t->Columns)
        if (LastPt < static_cast<int>(c.Data.size()) && c.Data[static_cast<size_t>(LastPt)] < kNotSet) any = true;
      if (any) break;
      --LastPt;
    }
    LastPt = std::max(LastPt, 1);
  };
  switch (TN) {
    case kTableParametric:
      // Starts from the row range kept with the table when that is valid and from all rows
      // otherwise. The spin limits still span the whole table, so the user can go beyond the
      // proposal.
      FirstPt = std::max(1, t->FirstR);
      LastPt = t->LastR >= FirstPt ? std::min(t->LastR, t->NR) : t->NR;
      trim();
      SpinMin = 1;
      SpinMax = std::max(1, t->NR);
      break;
    case kTableArrays:
      // Array rows are shown by their index. With MinArrayNumber 0 and 5 rows the boxes run from 0
      // to 4, and Ok uses Offset to get back to rows 1 to 5.
      FirstPt = t->MinArrayNumber;
      LastPt = t->NR + t->MinArrayNumber - 1;
      SpinMin = FirstPt;
      SpinMax = LastPt;
      break;
    default:
      FirstPt = 1;
      LastPt = t->NR;
      // Here the upper spin limit is the trimmed last row, so blank rows at the end cannot be
      // chosen.
      trim();
      SpinMin = FirstPt;
      SpinMax = std::max(FirstPt, LastPt);
      break;
  }
  SpinFirst = FirstPt;
  SpinLast = LastPt;
}

// A spline needs x values that rise or fall strictly. The direction is taken from the first two
// rows, and each later row must keep to it: 1, 2, 2 and 1, 3, 2 both fail.
bool PlotSetupModel::OktoSmooth(int column) const {
  if (isBarPlot) return false;
  const TableRec* t = TableByID(TN, TableTab + 1);
  if (!ValidTableKind(TN) || t == nullptr || !t->ValidColumn(column)) return true;
  const TDataLink& c = *t->Col(column);
  // Leaves out the table's extra rows, but looks at row 3 at least; the loop then stops at the
  // rows that exist.
  const int last = std::max(3, t->NR - t->NExtra);
  // A row without data counts as kNotSet, so two missing rows in a row are equal and rule out
  // smoothing.
  auto at = [&](int r) { return r < static_cast<int>(c.Data.size()) ? c.Data[static_cast<size_t>(r)] : kNotSet; };
  const bool descending = at(1) > at(2);
  for (int r = 3; r <= last && r <= t->NR; ++r) {
    const double a = at(r - 1), b = at(r);
    if (a == b || (!descending && b < a) || (descending && b > a)) return false;
  }
  return true;
}

void PlotSetupModel::SetErrorBarCB() {
  // Both flags go off first, so each early return below leaves error bars unavailable.
  ErrorBars = false;
  ErrorBarsEnabled = false;
  if (TN != kTableParametric || YItems.empty()) return;
  const TableRec* t = Table();
  if (t == nullptr || !t->ShowMTRUncertainty) return;
  // With several Y columns the first chosen one decides, together with X. It is enough that either
  // of the two has uncertainties.
  const TDataLink* y = t->Col(Items[static_cast<size_t>(YItems.front())].Column);
  if (y == nullptr || y->VarNo <= 0) return;
  const TDataLink* x = XItem >= 0 ? t->Col(Items[static_cast<size_t>(XItem)].Column) : nullptr;
  if ((x != nullptr && x->UncertaintyPos >= 0) || y->UncertaintyPos >= 0) ErrorBars = ErrorBarsEnabled = true;
}

// ---- Showing an axis -------------------------------------------------------------

int PlotSetupModel::ScanIndexForAxis(int axis) const {
  // Returns a column index from 0, which FindColumnRange raises by 1. Outside a macro the dialog's
  // own selection is used instead, hence -1.
  if (!MacroRunning) return -1;
  const int var = aPlotInfo.AxisVar[static_cast<size_t>(axis - 1)];
  const TableRec* t = CurrentTable(TN);
  if (t == nullptr) return axis - 1;
  switch (TN) {
    // For these kinds AxisVar holds a column number. For the others it holds a variable number,
    // which has to be looked up among the columns.
    case kTableLookup:
    case kTableArrays:
      return var - 1;
    default:
      for (const TDataLink& c : t->Columns)
        if (c.VarNo == var) return c.Column - 1;
      return TN == kTableParametric ? axis - 1 : -1;
  }
}

void PlotSetupModel::FindColumnRange(int axis, int col, double& lo, double& hi, bool positiveOnly) const {
  // The limits start the wrong way round. If no value is found, lo stays at kNotSet, which the
  // scaling code and MinMax take as no data.
  lo = kNotSet;
  hi = -kNotSet;
  const TableRec* t = MacroRunning ? CurrentTable(TN) : Table();
  if (t == nullptr) return;
  auto scan = [&](int column) {
    const TDataLink* c = t->Col(column);
    if (c == nullptr) return;
    for (int r = 1; r <= t->NR && r < static_cast<int>(c->Data.size()); ++r) {
      const double v = c->Data[static_cast<size_t>(r)];
      // A logarithmic axis passes positiveOnly, so that a zero or negative value does not pull the
      // proposed minimum out of reach of a logarithm.
      if (IsBlank(v) || (positiveOnly && !(v > 0))) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  };
  if (MacroRunning) {
    scan(col + 1);
  } else if (axis == 1) {
    if (XItem >= 0 && XItem < static_cast<int>(Items.size())) scan(Items[static_cast<size_t>(XItem)].Column);
  } else {
    // The range covers all the chosen Y columns together, since they will share one axis.
    for (int i : YItems) scan(Items[static_cast<size_t>(i)].Column);
  }
}

// Shows the scale of existing curves and locks its fields, because a new curve on that scale has
// to follow it. The axis and the slot both count from 1.
void PlotSetupModel::ShowStoredSlot(int axis, int slot) {
  const size_t a = static_cast<size_t>(axis - 1);
  const PlotScaleSlot& s = axis == 1 ? XSlots[static_cast<size_t>(slot - 1)] : YSlots[static_cast<size_t>(slot - 1)];
  tMinV[a] = s.Min;
  tMaxV[a] = s.Max;
  tIntervalV[a] = s.Interval;
  tTicks[a] = s.Ticks;
  MinText[a] = FormatNumber(s.Min, s.Form);
  MaxText[a] = FormatNumber(s.Max, s.Form);
  IntervalText[a] = FormatNumber(s.Interval, s.Form);
  StyleLetter[a] = LetterOf(s.Form.Style);
  Digits[a] = std::clamp<int>(s.Form.Digits, 0, 9);
  LimitsEnabled[a] = IntervalEnabled[a] = ScalingEnabled[a] = DigitsEnabled[a] = false;
  Log[a] = s.Log;
  IntervalVisible[a] = !s.Log;
  // The radius of a polar plot starts at the centre, whatever minimum the curve had stored.
  if (axis == 2 && isPolarPlot) {
    MinText[a] = "0";
    tMinV[a] = 0;
  }
  NoteShownLimits(axis);
}

// An overlay shares slot 1 with the curves already there. Slot 2 is fixed just when some curve
// uses it; before that the user sets it up as a new scale.
static bool SlotExists(const PlotSetupModel& m, int axis) {
  const int c = m.ScaleSlotChoice[static_cast<size_t>(axis - 1)];
  const bool has2 = axis == 1 ? m.HasX2Scale : m.HasY2Scale;
  return (m.IsOverlay && c == 1) || (c == 2 && has2);
}

// Fills the limits, interval and decimals of one axis. A scale that exists is shown as stored, and
// otherwise one is worked out from the chosen columns. This overwrites the texts, so ChooseY asks
// LimitsTyped first when a column is added.
void PlotSetupModel::MinMax(int axis) {
  const size_t a = static_cast<size_t>(axis - 1);
  const int col = ScanIndexForAxis(axis);
  if (!MacroRunning && SlotExists(*this, axis)) {
    ShowStoredSlot(axis, ScaleSlotChoice[a]);
    return;
  }
  if (!MacroRunning) LimitsEnabled[a] = ScalingEnabled[a] = IntervalEnabled[a] = true;
  double lo = 0, hi = 0;
  // On a polar plot the log flag of the first axis means radians, so non-positive angles must not
  // be left out there.
  FindColumnRange(axis, col, lo, hi, Log[a] && !(axis == 1 && isPolarPlot));
  const PlotAxisScale s = ScaleDataRange(lo, hi, Log[a]);
  tMinV[a] = s.Min;
  tMaxV[a] = s.Max;
  tTicks[a] = s.MajorTicks;
  MajorTicksMacro = s.MajorTicks;
  tIntervalV[a] = s.MajorTicks > 0 ? (s.Max - s.Min) / s.MajorTicks : 0;
  // tMinV keeps the kNotSet value, which stops a later Reformat from writing over the message. Ok
  // then fails to read the message as a number and refuses the field.
  if (std::fabs(s.Min) >= kNotSet) {
    MinText[a] = LoadMessage(kMsgNoDataCaption);
    MaxText[a].clear();
    IntervalText[a].clear();
    NoteShownLimits(axis);
    return;
  }
  // The angle axis is a full turn whatever the data holds: 360 in degrees or "2p" in radians.
  if (axis == 1 && isPolarPlot) {
    MinText[a] = "0";
    MaxText[a] = Log[a] ? "2p" : "360";
    NoteShownLimits(axis);
    return;
  }
  // The decimals are proposed either way, but the user can change them just when the format is not
  // automatic.
  if (StyleLetter[a] != 'A') {
    Digits[a] = s.Digits;
    DigitsEnabled[a] = true;
  } else {
    Digits[a] = s.Digits;
    DigitsEnabled[a] = false;
  }
  Reformat(axis);
}

// Writes the texts from the stored numbers tMinV, tMaxV and tIntervalV, not from what stands in
// the boxes. A hidden interval keeps its old text.
void PlotSetupModel::Reformat(int axis) {
  const size_t a = static_cast<size_t>(axis - 1);
  if (axis == 1 && isPolarPlot) return;
  if (std::fabs(tMinV[a]) >= kNotSet) return;
  const DecForm f = FormOf(StyleLetter[a], Digits[a]);
  MinText[a] = FormatNumber(tMinV[a], f);
  MaxText[a] = FormatNumber(tMaxV[a], f);
  if (IntervalVisible[a]) IntervalText[a] = FormatNumber(tIntervalV[a], f);
  if (axis == 2 && isPolarPlot) {
    MinText[a] = "0";
    tMinV[a] = 0;
  }
  NoteShownLimits(axis);
}

// Remembers the texts as the dialog wrote them. Each method that writes limits ends with this
// call, so that LimitsTyped can tell the user's own entries from proposals; a new one must do the
// same.
void PlotSetupModel::NoteShownLimits(int axis) {
  const size_t a = static_cast<size_t>(axis - 1);
  shownLimits_[a] = {MinText[a], MaxText[a], IntervalText[a]};
}

// True as soon as one of the three texts differs from the last ones noted.
bool PlotSetupModel::LimitsTyped(int axis) const {
  const size_t a = static_cast<size_t>(axis - 1);
  return shownLimits_[a] != std::array<std::string, 3>{MinText[a], MaxText[a], IntervalText[a]};
}

// ---- Events ------------------------------------------------------------------------

void PlotSetupModel::ChooseTableKind(int kind, bool ctrl) {
  if (!ValidTableKind(kind) || TableCount(kind) == 0) return;
  TN = kind;
  // Points can be labelled with their index for Arrays tables alone, so a tick left from that kind
  // is cleared here.
  LabelPointsEnabled = TN == kTableArrays;
  if (!LabelPointsEnabled) LabelPoints = false;
  TableTab = std::clamp(CurrentTableID(TN) - 1, 0, std::max(0, TableCount(TN) - 1));
  ChooseTableTab(TableTab, ctrl);
}

void PlotSetupModel::ChooseTableTab(int index, bool ctrl) {
  if (index < 0 || index >= TableCount(TN)) return;
  TableTab = index;
  // Makes the shown table the current one of its kind. NewPlotLine reads its data from the current
  // table, so the two must agree.
  SelectTable(TN, index + 1);
  // X keeps its position when the table changes, limited to the new number of columns. The Y
  // choice is dropped, and OK stays off until ChooseY gets a column.
  const int holdX = XItem;
  SetRows();
  FillItems();
  XItem = Items.empty() ? -1 : std::clamp(holdX, 0, static_cast<int>(Items.size()) - 1);
  YItems.clear();
  OkEnabled = false;
  ChooseX(XItem, ctrl);
  // With the Y choice just emptied, this shows the no-data message on a free Y scale.
  if (!ctrl) MinMax(2);
}

// The format goes back to automatic, since the letter belonged to the column chosen before. An
// index out of range picks the first column.
void PlotSetupModel::ChooseX(int index, bool ctrl) {
  StyleLetter[0] = 'A';
  DigitsEnabled[0] = false;
  if (Items.empty()) {
    XItem = -1;
    return;
  }
  XItem = index >= 0 && index < static_cast<int>(Items.size()) ? index : 0;
  const PlotColumnItem& it = Items[static_cast<size_t>(XItem)];
  if (it.IsString) {
    AxisLabelsVisible = true;
    // String labels need an X scale of their own: that of a new plot, or an upper scale that no
    // curve uses yet.
    AxisLabelsEnabled = !IsOverlay || (ScaleSlotChoice[0] == 2 && !HasX2Scale);
  } else {
    AxisLabelsVisible = AxisLabelsEnabled = false;
    if (!ctrl) MinMax(1);
  }
  // Depends on the new X column alone. A spline chosen before is switched off when the values do
  // not run in one direction.
  SplineEnabled = OktoSmooth(it.Column);
  if (!SplineEnabled) Spline = false;
  SetErrorBarCB();
}

void PlotSetupModel::ChooseY(const std::vector<int>& selected, bool ctrl) {
  StyleLetter[1] = 'A';
  DigitsEnabled[1] = false;
  YItems.clear();
  bool refused = false;
  for (int i : selected) {
    if (i < 0 || i >= static_cast<int>(Items.size())) continue;
    // A column of strings cannot be a Y axis. It is left out with a sound, and the other chosen
    // columns still count.
    if (Items[static_cast<size_t>(i)].IsString) {
      refused = true;
      continue;
    }
    // A polar plot takes one Y column, the first usable one in the order given.
    if (isPolarPlot && !YItems.empty()) continue;
    YItems.push_back(i);
  }
  // Sorted, so that the curves are made in the order of the columns and not in the order of the
  // clicks.
  std::sort(YItems.begin(), YItems.end());
  if (refused) PlaySound(FormatInfo().Sounds[4]);
  if (YItems.empty()) {
    OkEnabled = false;
    return;
  }
  OkEnabled = true;
  if (!ColorAuto) {
    ColorAuto = true;
    ColorAutoChosen = true;
  }
  // Several curves need symbols that differ, so automatic symbols switch on and the user's symbol
  // is kept in HoldSymbolNo. Going back to a single column restores it.
  if (YItems.size() > 1 && !isBarPlot) {
    if (!SymbolAuto) {
      HoldSymbolNo = SymbolNo;
      SymbolAuto = true;
      SymbolAutoChosen = true;
    }
  } else if (SymbolAuto && YItems.size() == 1) {
    SymbolAuto = false;
    SymbolAutoChosen = false;
    SymbolNo = HoldSymbolNo;
  }
  // Ctrl+click adds a column: the scale then covers every selected column,
  // unless the user typed limits of his own, which stay.
  if (!ctrl || !LimitsTyped(2)) MinMax(2);
  SetErrorBarCB();
}

// For a polar angle this switches between degrees and radians and touches nothing but the text.
void PlotSetupModel::SetLog(int axis, bool log) {
  const size_t a = static_cast<size_t>(axis - 1);
  Log[a] = log;
  if (axis == 1 && isPolarPlot) {
    MaxText[0] = log ? "2p" : "360";
    return;
  }
  // Set before MinMax, because Reformat skips a hidden interval. Decades need no interval.
  IntervalVisible[a] = !log;
  MinMax(axis);
  if (log) {
    StyleLetter[a] = 'A';
    Digits[a] = 3;
    DigitsEnabled[a] = false;
    Reformat(axis);
  }
}

// The values stay and just their texts are written again. Digits are held to 0 through 9.
void PlotSetupModel::SetFormat(int axis, char style, int digits) {
  const size_t a = static_cast<size_t>(axis - 1);
  StyleLetter[a] = style;
  Digits[a] = std::clamp(digits, 0, 9);
  DigitsEnabled[a] = style != 'A';
  Reformat(axis);
}

void PlotSetupModel::ChooseScaleSlot(int axis, int slot, bool ctrl) {
  const size_t a = static_cast<size_t>(axis - 1);
  ScaleSlotChoice[a] = slot;
  if (isPolarPlot) return;
  // A string column has no limits to show. ChooseX is run again because the slot decides whether
  // labels are possible.
  if (axis == 1 && XItem >= 0 && Items[static_cast<size_t>(XItem)].IsString) {
    ChooseX(XItem, ctrl);
    return;
  }
  if (SlotExists(*this, axis)) {
    ShowStoredSlot(axis, slot);
    return;
  }
  // A scale that no curve uses yet starts out free and linear, with limits taken from the data.
  LimitsEnabled[a] = IntervalEnabled[a] = ScalingEnabled[a] = true;
  Log[a] = false;
  IntervalVisible[a] = true;
  if (!ctrl) MinMax(axis);
}

// ---- Opening and closing -------------------------------------------------------------

bool PlotSetupModel::Activate(Mode mode) {
  // Each return of false comes before a tab is created, so a refused opening leaves the plots as
  // they were.
  PlotList& plots = Plots();
  DialogMode = mode;
  IsOverlay = mode == Mode::Overlay;
  isBarPlot = mode == Mode::Bar;
  isPolarPlot = mode == Mode::Polar;
  isNewPlot = !IsOverlay;
  if (IsOverlay) {
    const PlotTab* front = plots.CurrentTab();
    if (front == nullptr) return false;
    // An overlay takes on the type of the plot it is laid over, judged by its first curve.
    isPolarPlot = !front->Curves.empty() && front->Curves[0].PlotType == static_cast<uint8_t>(PlotKind::PolarPlot);
  }
  if (TableKinds().empty()) return false;
  if (!IsOverlay && !RoomForAnotherPlot(plots)) return false;
  doPlotDataWarnings = true;
  // Counted from 1, with 0 for none. Cancel uses it to bring the earlier plot back to the front.
  HoldFrontPlot = plots.CurrentTab() != nullptr ? plots.Current + 1 : 0;
  LabelSize = FormatInfo().AxisSizeNo[1];
  LabelFont = LabelStyle = LabelOrientation = 0;
  IntervalVisible = {!isPolarPlot, true};
  if (IsOverlay) {
    PlotNumber = plots.Current + 1;
    Title = plots.CurrentTab()->UserCaption;
    XScaleBoxVisible = !isPolarPlot;
    ScaleSlotChoice = {1, 1};
  } else {
    // Set before the tab is created, and cleared again by both Ok and Cancel.
    plots.MakePolarPlot = isPolarPlot;
    plots.CreateTab();
    PlotNumber = plots.Count();
    Title = "Plot " + std::to_string(PlotNumber);
    XScaleBoxVisible = false;
  }
  // Taken after CreateTab, since adding a tab may move the others in memory.
  PlotTab& tab = *plots.Tab(PlotNumber);
  // The scales of the existing curves.
  XSlots = {};
  YSlots = {};
  HasX2Scale = HasY2Scale = false;
  // For the first scales the last curve on them gives the values; for the second scales the first
  // curve on them does.
  for (const PlotCurve& c : tab.Curves) {
    if (c.XScale == 2) {
      if (!HasX2Scale) XSlots[1] = SlotOf(c, 0);
      HasX2Scale = true;
    } else {
      XSlots[0] = SlotOf(c, 0);
    }
    if (c.YScale == 2) {
      if (!HasY2Scale) YSlots[1] = SlotOf(c, 1);
      HasY2Scale = true;
    } else {
      YSlots[0] = SlotOf(c, 1);
    }
  }
  // The number the next curve will get. Automatic symbols and colours are counted from it.
  StartPlotNo = static_cast<int>(tab.Curves.size()) + 1;
  // The table.
  TN = tab.Curves.empty() || tab.Curves.back().TableNo <= 0 ? 1 : tab.Curves.back().TableNo;
  // The table kind of the last curve is proposed, unless no table of that kind is left; then the
  // first available kind is used.
  const std::vector<int> kinds = TableKinds();
  if (std::find(kinds.begin(), kinds.end(), TN) == kinds.end()) TN = kinds.front();
  LabelPoints = false;
  LabelPointsEnabled = TN == kTableArrays;
  TableTab = std::clamp(CurrentTableID(TN) - 1, 0, std::max(0, TableCount(TN) - 1));
  SetRows();
  FillItems();
  YItems.clear();
  XItem = Items.empty() ? -1 : 0;
  if (isBarPlot) {
    Spline = false;
    ErrorBars = ErrorBarsEnabled = false;
  }
  if (IsOverlay) {
    SetPlaceholder(1, tab.UserCaption);
    Caption = LoadMessage(kMsgSetupOverlay);
    Description = tab.Settings.Description;
    PrintDescription = tab.Settings.PrintDescription;
    if (!tab.Curves.empty()) {
      const PlotCurve& last = tab.Curves.back();
      XItem = 0;
      const TableRec* t = Table();
      for (size_t i = 0; t != nullptr && i < Items.size(); ++i) {
        const TDataLink* c = t->Col(Items[i].Column);
        // AxisVar means a column number for Lookup and Arrays tables and a variable number for the
        // others, so the last curve's X column is matched in two ways.
        const bool match = TN == kTableLookup || TN == kTableArrays
                               ? static_cast<int>(i) == last.AxisVar[0] - 1
                               : c != nullptr && c->VarNo == last.AxisVar[0];
        if (match) XItem = static_cast<int>(i);
      }
      LineNo = last.LineNo;
      // Proposes the next symbol: 0 to 13 go up by one, 14 starts again at 0, and higher ones,
      // which include the bar styles, are kept. The colour below also moves on by one and starts
      // again after 14.
      SymbolNo = last.SymbolNo <= 13 ? last.SymbolNo + 1 : last.SymbolNo == 14 ? 0 : last.SymbolNo;
      ColorNo = last.ColorNo > 14 ? 0 : last.ColorNo + 1;
      Log = {last.LogLinear[0] != 0, last.LogLinear[1] != 0};
      ScaleSlotChoice[1] = HasY2Scale ? 2 : 1;
      YScaleBoxVisible = !isPolarPlot;
      Grid = {last.GridLines[0], last.GridLines[1]};
    }
    // ChooseX resets the format and may work out limits from the data, so the stored scales are
    // shown after it and have the last word.
    ChooseX(XItem);
    if (XItem >= 0 && !Items[static_cast<size_t>(XItem)].IsString) ShowStoredSlot(1, 1);
    ShowStoredSlot(2, ScaleSlotChoice[1]);
    if (!HasY2Scale && !tab.Curves.empty()) {
      // The last curve's Y limits, its interval from its number of intervals.
      const PlotCurve& last = tab.Curves.back();
      const int ticks = last.MajorTicks[1] > 0 ? last.MajorTicks[1] : 5;
      tIntervalV[1] = (last.MaxV[1] - last.MinV[1]) / ticks;
      IntervalText[1] = FormatNumber(tIntervalV[1], YSlots[0].Form);
    }
  } else {
    Caption = isPolarPlot ? "New Polar Plot Setup" : LoadMessage(kMsgNewPlotSetup);
    YScaleBoxVisible = false;
    // Bars are drawn without a connecting line.
    LineNo = isBarPlot ? 0 : 1;
    BarNo = 1;
    SymbolNo = 0;
    ColorNo = 0;
    Spline = false;
    Log = {false, false};
    StyleLetter = {'A', 'A'};
    // A polar plot gets its grid even where the options turn grid lines off.
    const bool grid = FormatInfo().GridLineNo >= 0 || isPolarPlot;
    Grid = {grid, grid};
    LimitsEnabled = {!isPolarPlot, !isPolarPlot};
    IntervalEnabled = {!isPolarPlot, true};
    ScalingEnabled = {true, true};
    Description.clear();
    PrintDescription = false;
    // Runs after the flags above, because it proposes the X scale with the format and log setting
    // they hold.
    ChooseX(XItem);
    if (isPolarPlot) {
      MinText[0] = "0";
      MaxText[0] = "360";
      MinText[1] = "0";
    }
  }
  // No Y column has been chosen yet; ChooseY switches OK on.
  OkEnabled = false;
  return true;
}

void PlotSetupModel::Cancel() {
  // An overlay has added nothing before OK. After a successful OK this flag is false as well, so a
  // later Cancel leaves the finished plot alone.
  if (!isNewPlot) return;
  PlotList& plots = Plots();
  if (PlotNumber >= 1 && PlotNumber <= plots.Count()) plots.Dispose(PlotNumber);
  // Removing a tab shifts the ones behind it, so their window numbers are given out again from 1.
  for (int i = 0; i < plots.Count(); ++i) plots.Tabs[static_cast<size_t>(i)].PlotWindowNo = i + 1;
  if (HoldFrontPlot > 0 && HoldFrontPlot <= plots.Count()) plots.Select(HoldFrontPlot - 1);
  plots.MakePolarPlot = false;
}

// ---- OK ----------------------------------------------------------------------------

std::string PlotSetupModel::TableWord() const {
  // The table as a macro line names it: Arrays and Integral tables by their number from 1, the
  // others by their name in quotes.
  const TableRec* t = Table();
  switch (TN) {
    case kTableArrays: return "ARR" + std::to_string(TableTab + 1);
    case kTableIntegral: return "INT" + std::to_string(TableTab + 1);
    default: return "'" + (t != nullptr ? t->Name : std::string()) + "'";
  }
}

// Puts the name, number and units of an item's column into the curve. NewPlotLine later finds the
// column again by this number. The axis counts from 0.
void PlotSetupModel::ColumnIdentity(int item, int axis, PlotCurve& c) const {
  const size_t a = static_cast<size_t>(axis);
  const TableRec* t = Table();
  const PlotColumnItem& it = Items[static_cast<size_t>(item)];
  const TDataLink* col = t != nullptr ? t->Col(it.Column) : nullptr;
  c.AxisName[a] = it.Name.substr(0, 30);
  // Cleared first, because the same curve record serves several Y columns in turn and must not
  // keep the units of the one before.
  c.AxisVar[a] = 0;
  c.AxisUnits[a].clear();
  if (col == nullptr) return;
  switch (TN) {
    case kTableParametric:
      c.AxisVar[a] = static_cast<int16_t>(col->VarNo);
      if (col->VarNo >= 1 && col->VarNo <= MainBlock().NVars()) c.AxisUnits[a] = t->ColumnUnits(it.Column);
      break;
    case kTableIntegral: {
      // The units the column's values were worked out in, as the table
      // shows them; a column titled without units takes its variable's.
      c.AxisVar[a] = static_cast<int16_t>(col->VarNo);
      c.AxisUnits[a] = t->ColumnUnits(it.Column);
      const BlockRec* b = IntegralBlockOf(t);
      if (c.AxisUnits[a].empty() && b != nullptr && col->VarNo >= 1 && col->VarNo <= b->NVars())
        c.AxisUnits[a] = b->Var(col->VarNo).Units;
      break;
    }
    default:
      c.AxisVar[a] = static_cast<int16_t>(col->Column);
      c.AxisUnits[a] = col->UnitsPart();
      break;
  }
  // The name above and the units here are both cut to 30 bytes.
  c.AxisUnits[a] = c.AxisUnits[a].substr(0, 30);
}

// A limit or interval field: a variable name (starting with a letter) or a
// number. isVar tells the caller to store the variable in scale slot slotNo.
bool PlotSetupModel::ReadScaleField(int slotNo, std::string& text, const char* word, double& v, bool& isVar) {
  isVar = false;
  // Blanks at both ends are removed from a copy; the caller's text stays as typed.
  std::string s = text;
  s.erase(0, s.find_first_not_of(' '));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // A name: a letter, then letters, digits, "_" or an array index. Other text
  // (such as the "No data." an empty column shows) is read as a number.
  const bool name = !s.empty() && std::isalpha(static_cast<unsigned char>(s[0])) &&
                    std::all_of(s.begin(), s.end(), [](char ch) {
                      return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '[' || ch == ']' ||
                             ch == ',';
                    });
  if (name) {
    int k = VariableIndexByName(MainBlock(), s);
    bool allocate = k > 0;
    // An unknown name is offered to the user as a new variable. If the user declines, the text
    // goes on to the number parser at the end.
    if (k == 0) {
      SetPlaceholder(1, s);
      SetPlaceholder(2, word);
      allocate = Alert(LoadMessage(kMsgAllocateScaleVariable), kAlertWarningYesNo, true) == kModalYes;
      if (allocate) {
        SetCurrentBlock(nullptr);
        k = FindOrAddVariable(s);
        // A new variable has no value yet and is marked as cleared, which the next step turns into
        // a usable limit.
        if (k > 0 && IsBlank(MainBlock().Var(k).Value)) MainBlock().Var(k).Value = kCleared;
      }
    }
    if (allocate && k > 0) {
      double value = MainBlock().Var(k).Value;
      if (IsBlank(value)) value = kCleared;
      // A variable without a value counts as 0.01 for now, so that the curve can be made before
      // the variable is known.
      v = value == kCleared ? 0.01 : value;
      isVar = true;
      (void)slotNo;
      return true;
    }
  }
  return TryParseReal(RemoveDigitGrouping(s), v);
}

// Compares the room the labels need with the width of the plot. With a widest label of 60, a
// character width of 8, 20 rows and 400 pixels, 68 * 20 / 400 is 3.4, so 3 labels are to be
// skipped between two shown. Less than 1 means they all fit.
int PlotSetupModel::FindSkip(int firstRun, int lastRun, const PlotTab& tab) {
  const TextMeasure& m = Measure();
  const int w = m.CharWidth();
  const TableRec* t = Table();
  const TDataLink* col = t != nullptr && XItem >= 0 ? t->Col(Items[static_cast<size_t>(XItem)].Column) : nullptr;
  // A turned label takes about one line across, whatever its length, so the texts are measured
  // just for level labels.
  double footprint = 1.5 * w;
  if (LabelOrientation == 0) {
    int widest = 0;
    for (int r = firstRun; col != nullptr && r <= lastRun; ++r)
      widest = std::max(widest, m.TextWidth(kFontNormal, t->StringCell(r, col->Column)));
    footprint = widest + w;
  }
  const SmallRect& rc = tab.Settings.PlotClipRect;
  const int width = std::max(1, rc.Right - rc.Left);
  const int s = static_cast<int>(footprint * (lastRun - firstRun + 1) / width);
  ProposedSkip = s;
  if (s < 1) return 0;
  // The user may change the number. A negative answer makes Ok stop.
  return AskSkip ? AskSkip(s) : s;
}

bool PlotSetupModel::Ok() {
  // Everything the user can get wrong is checked before the tab is changed. A refusal names its
  // field in RefusedField, so that the dialog can go to it.
  RefusedField = PlotSetupField::None;
  LabelRows.clear();
  ProposedYLabel.clear();
  ClearError();
  PlotList& plots = Plots();
  PlotTab* tab = plots.Tab(PlotNumber);
  const TableRec* table = Table();
  if (tab == nullptr || table == nullptr || YItems.empty() || XItem < 0) {
    RefusedField = PlotSetupField::Curve;
    return false;
  }
  auto refuse = [&](PlotSetupField f) {
    RefusedField = f;
    // The row limit has shown its own message by then, so it makes no extra sound.
    if (f != PlotSetupField::Rows) PlaySound(FormatInfo().Sounds[0]);
    return false;
  };
  const bool overlay = IsOverlay;
  // Turns an array index into a table row: for arrays that start at 0 it is 1, so index 0 becomes
  // row 1. The other kinds show rows directly.
  Offset = TN == kTableArrays ? 1 - table->MinArrayNumber : 0;
  const int rowCount = table->NR;
  // Rows.
  const int first = SpinFirst + Offset;
  if (first < 1 || first > rowCount) return refuse(PlotSetupField::SpinFirst);
  // The curve keeps its first and last rows in 16-bit fields.
  if (SpinLast - SpinFirst > 32766 || std::min(SpinLast, rowCount - Offset) + Offset > kMaxPlotPoints) {
    Alert(LoadMessage(kMsgTooManyPlotPoints), kAlertError, true);
    return refuse(PlotSetupField::Rows);
  }
  if (SpinLast < first - Offset) return refuse(PlotSetupField::SpinLast);
  PlotCurve& c = aPlotInfo;
  // Starts from an empty record, so nothing is carried over from the plot made before.
  c = PlotCurve{};
  c.TableNo = static_cast<int16_t>(TN);
  c.FirstRun = static_cast<int16_t>(first);
  // A last row beyond the table is cut back to the table's end without a message.
  c.LastRun = static_cast<int16_t>(std::min(SpinLast, rowCount - Offset) + Offset);
  // Options.
  c.DoSpline = Spline ? 1 : 0;
  c.CanSmooth = SplineEnabled ? 1 : 0;
  c.HotWire = AutoUpdate;
  c.LineNo = static_cast<int16_t>(LineNo);
  // Bar styles share the symbol field and are told apart by an offset of 16, so bar style 1 is
  // stored as 17.
  c.SymbolNo = static_cast<int16_t>(isBarPlot ? BarNo + 16 : SymbolNo);
  c.ColorNo = static_cast<int16_t>(ColorNo);
  c.SymbolSize = isBarPlot ? 12 : 6;
  c.SymbolShowEvery = 1;
  const bool autoSymbols = SymbolAuto && SymbolAutoChosen && !isBarPlot;
  const bool autoColors = ColorAuto && ColorAutoChosen;
  if (autoSymbols) c.SymbolNo = static_cast<int16_t>(StartPlotNo);
  // Automatic colours run through the sixteen curve colours and start again,
  // so a curve never gets the white of index 16, the plot's background.
  if (autoColors) c.ColorNo = static_cast<int16_t>((StartPlotNo - 1) % 16);
  const bool stringX = Items[static_cast<size_t>(XItem)].IsString;

  // X format and limits.
  std::vector<std::pair<int, int>> scaleVars;  // (slot 1..12, variable)
  auto varOf = [](const std::string& text) { return VariableIndexByName(MainBlock(), text); };
  const int xSlot = ScaleSlotChoice[0];
  // The same rule as SlotExists: an existing scale is copied as a whole, and the texts are not
  // read.
  const bool xExisting = overlay && (xSlot == 1 || (xSlot == 2 && HasX2Scale));
  if (!isPolarPlot) {
    const DecForm f = FormOf(StyleLetter[0], Digits[0]);
    c.Style[0] = f.Style;
    c.PlotDigits[0] = f.Digits;
  }
  // A string axis gets its format and limits in NewPlotLine, which numbers the rows.
  if (!stringX) {
    c.LogLinear[0] = Log[0] ? 1 : 0;
    if (!overlay) c.GridLines[0] = Grid[0];
  }
  if (isPolarPlot) {
    c.MinV[0] = 0;
    // A full turn in radians or degrees. The number of intervals is the number of segments the
    // user chose.
    c.MaxV[0] = Log[0] ? 6.28 : 360;
    c.MajorTicks[0] = static_cast<int16_t>(Segments);
    c.Interval[0] = -999;
  } else if (!stringX && xExisting) {
    const PlotScaleSlot& s = XSlots[static_cast<size_t>(xSlot - 1)];
    c.MinV[0] = s.Min;
    c.MaxV[0] = s.Max;
    c.Interval[0] = s.Interval;
    c.MajorTicks[0] = static_cast<int16_t>(s.Ticks);
    c.LogLinear[0] = s.Log ? 1 : 0;
    c.Style[0] = s.Form.Style;
    c.PlotDigits[0] = s.Form.Digits;
  } else if (!stringX) {
    bool isVar = false;
    // Each scale owns three places in a row for minimum, maximum and interval: upper X has 1 to 3,
    // lower X 4 to 6, left Y 7 to 9 and right Y 10 to 12.
    const int base = xSlot == 2 ? 1 : 4;
    if (!ReadScaleField(base, MinText[0], "minimum", c.MinV[0], isVar)) return refuse(PlotSetupField::MinX);
    // The variable is just noted here. It is written to the tab after all the checks, so that a
    // refusal leaves the settings alone.
    if (isVar) scaleVars.emplace_back(base, varOf(MinText[0]));
    if (!ReadScaleField(base + 1, MaxText[0], "maximum", c.MaxV[0], isVar)) return refuse(PlotSetupField::MaxX);
    if (isVar) scaleVars.emplace_back(base + 1, varOf(MaxText[0]));
    // A logarithmic axis cannot hold 0 or less. This is tested before the order of the limits, so
    // that the cursor goes to the field at fault.
    if (Log[0] && c.MinV[0] <= 0) return refuse(PlotSetupField::MinX);
    if (Log[0] && c.MaxV[0] <= 0) return refuse(PlotSetupField::MaxX);
    if (c.MaxV[0] <= c.MinV[0]) return refuse(PlotSetupField::MaxX);
    if (IntervalVisible[0]) {
      double iv = 0;
      if (!ReadScaleField(base + 2, IntervalText[0], "interval", iv, isVar) || iv <= 0 ||
          (IntervalEnabled[0] && iv > c.MaxV[0] - c.MinV[0])) {
        c.Interval[0] = 0;
        c.MajorTicks[0] = 5;
        return refuse(PlotSetupField::IntervalX);
      }
      if (isVar) scaleVars.emplace_back(base + 2, varOf(IntervalText[0]));
      c.Interval[0] = iv;
      // Rounded to whole intervals: 0 to 10 with an interval of 3 gives 3.
      c.MajorTicks[0] = static_cast<int16_t>(std::lround((c.MaxV[0] - c.MinV[0]) / iv));
    } else {
      c.MajorTicks[0] = static_cast<int16_t>(std::max(1, tTicks[0]));
      c.Interval[0] = (c.MaxV[0] - c.MinV[0]) / c.MajorTicks[0];
    }
  }

  // Y format and limits.
  const int ySlot = ScaleSlotChoice[1];
  const bool yExisting = overlay && (ySlot == 1 || (ySlot == 2 && HasY2Scale));
  if (yExisting) {
    const PlotScaleSlot& s = YSlots[static_cast<size_t>(ySlot - 1)];
    // A polar radius starts at 0 even on a scale copied from an existing curve.
    c.MinV[1] = isPolarPlot ? 0 : s.Min;
    c.MaxV[1] = s.Max;
    c.Interval[1] = s.Interval;
    c.MajorTicks[1] = static_cast<int16_t>(s.Ticks);
    c.LogLinear[1] = s.Log ? 1 : 0;
    c.Style[1] = s.Form.Style;
    c.PlotDigits[1] = s.Form.Digits;
  } else {
    const DecForm f = FormOf(StyleLetter[1], Digits[1]);
    c.Style[1] = f.Style;
    c.PlotDigits[1] = f.Digits;
    c.LogLinear[1] = Log[1] ? 1 : 0;
    c.GridLines[1] = Grid[1];
    bool isVar = false;
    const int base = ySlot == 2 ? 10 : 7;
    if (isPolarPlot) {
      c.MinV[1] = 0;
    } else {
      if (!ReadScaleField(base, MinText[1], "minimum", c.MinV[1], isVar)) return refuse(PlotSetupField::MinY);
      if (isVar) scaleVars.emplace_back(base, varOf(MinText[1]));
    }
    // The order of the limits is tested together with the reading, so a maximum that is not above
    // the minimum is refused like a text that is no number.
    if (!ReadScaleField(base + 1, MaxText[1], "maximum", c.MaxV[1], isVar) || c.MaxV[1] <= c.MinV[1])
      return refuse(PlotSetupField::MaxY);
    if (isVar) scaleVars.emplace_back(base + 1, varOf(MaxText[1]));
    if (Log[1] && !isPolarPlot && c.MinV[1] <= 0) return refuse(PlotSetupField::MinY);
    if (IntervalVisible[1]) {
      double iv = 0;
      if (!ReadScaleField(base + 2, IntervalText[1], "interval", iv, isVar) || iv <= 0 ||
          (IntervalEnabled[1] && iv > c.MaxV[1] - c.MinV[1])) {
        c.Interval[1] = 0;
        c.MajorTicks[1] = 5;
        return refuse(PlotSetupField::IntervalY);
      }
      if (isVar) scaleVars.emplace_back(base + 2, varOf(IntervalText[1]));
      c.Interval[1] = iv;
      c.MajorTicks[1] = static_cast<int16_t>(std::lround((c.MaxV[1] - c.MinV[1]) / iv));
    } else {
      c.MajorTicks[1] = static_cast<int16_t>(std::max(1, tTicks[1]));
      c.Interval[1] = (c.MaxV[1] - c.MinV[1]) / c.MajorTicks[1];
    }
  }
  for (size_t a = 0; a < 2; ++a) c.MinorTicks[a] = static_cast<int16_t>(MinorTicksFor(c.Interval[a], c.MajorTicks[a]));
  c.Ticksat239 = {};
  c.ZeroLine = {};
  // Where the scale choice is hidden, as for a new plot, the curve goes on the first scale.
  c.XScale = static_cast<int16_t>(overlay && XScaleBoxVisible ? xSlot : 1);
  c.YScale = static_cast<int16_t>(overlay && YScaleBoxVisible ? ySlot : 1);
  c.ContourVarNo = 0;
  c.DoUncertainty = {ErrorBars, ErrorBars};

  // The questions come before anything is built: the Y-axis label of several
  // Y columns and the string-label skip.
  std::optional<std::string> yLabel;
  if (!overlay && YItems.size() > 1) {
    std::string names;
    for (size_t k = 0; k < YItems.size(); ++k) names += (k ? ",  " : "") + Items[static_cast<size_t>(YItems[k])].Name;
    ProposedYLabel = names;
    // The proposal goes in and the user's text comes back in the same string. Giving up the
    // question gives up the OK.
    if (!TextQueries().AskText(LoadMessage(kMsgEnterYAxisLabel), "", names)) return refuse(PlotSetupField::Label);
    yLabel = names;
  }
  int skip = 0;
  const bool labels = stringX && AxisLabelsVisible && AxisLabelsEnabled;
  if (labels) {
    skip = FindSkip(c.FirstRun - Offset, c.LastRun - Offset, *tab);
    if (skip < 0) return refuse(PlotSetupField::Skip);
  }

  // Build. A curve that cannot be made puts the tab back as it was.
  const PlotTab before = *tab;
  const bool heldX2 = HasX2Scale, heldY2 = HasY2Scale;
  const std::array<PlotScaleSlot, 2> heldYSlots = YSlots;
  for (const auto& [slot, var] : scaleVars)
    if (var > 0) tab->Settings.MinMaxVarNo[static_cast<size_t>(slot - 1)] = static_cast<int16_t>(var);
  // The first curve of a new plot is recorded as NewPlot, and the further Y columns of the same OK
  // as overlays.
  bool asOverlay = overlay;
  c.PlotNo = static_cast<int16_t>(overlay ? static_cast<int>(tab->Curves.size()) + 1 : 1);
  for (int item : YItems) {
    // X is filled in again for each column, and c is aPlotInfo itself, which is where NewPlotLine
    // reads its input.
    ColumnIdentity(XItem, 0, c);
    ColumnIdentity(item, 1, c);
    if (Recorder().Recording()) {
      std::string line;
      const std::string common = " Table=" + TableWord() + "  X=" + c.AxisName[0] + "  Y=" + c.AxisName[1] +
                                 "  Rows=" + std::to_string(c.FirstRun) + ".." + std::to_string(c.LastRun) +
                                 "  Line=" + std::to_string(c.LineNo) + "  Symbol=" + std::to_string(c.SymbolNo);
      if (!asOverlay)
        line = "NewPlot Name='Plot " + std::to_string(PlotNumber) + "'" + common + "  Color=" + std::to_string(c.ColorNo);
      else
        line = "OverlayPlot Name='" + tab->UserCaption + "'" + common + "  Color=" + ColorNameByIndex(c.ColorNo) +
               (c.YScale == 2 ? "  RIGHT" : "");
      Recorder().Record(line);
    }
    if (!NewPlotLine(PlotNumber)) {
      *plots.Tab(PlotNumber) = before;
      HasX2Scale = heldX2;
      HasY2Scale = heldY2;
      YSlots = heldYSlots;
      RefusedField = PlotSetupField::Curve;
      return false;
    }
    // Fetched again, as the tab may have been replaced or moved while the curve was being made.
    tab = plots.Tab(PlotNumber);
    const PlotCurve& made = tab->Curves.back();
    asOverlay = true;
    if (made.XScale == 2) HasX2Scale = true;
    if (made.YScale == 2) {
      // The right scale now exists: later columns of this OK, and the stored
      // scale of the dialog, follow the curve just made on it.
      if (!HasY2Scale) YSlots[1] = SlotOf(made, 1);
      HasY2Scale = true;
      // The next column is to share the right scale, so its maximum follows the curve just made.
      c.MaxV[1] = made.MaxV[1];
    }
    if (Legend) AddLegend(*tab, made);
    // Numbers follow the curve really made, since NewPlotLine gives the first curve of a tab the
    // number 1 itself.
    c.PlotNo = static_cast<int16_t>(made.PlotNo + 1);
    c.AnimateOrder = c.PlotNo;
    // Colours run from 0 to 15 and then start at 0. Symbols below start again at 1.
    if (autoColors) c.ColorNo = static_cast<int16_t>(c.ColorNo + 1 > 15 ? 0 : c.ColorNo + 1);
    if (autoSymbols) c.SymbolNo = static_cast<int16_t>(c.SymbolNo + 1 > 15 ? 1 : c.SymbolNo + 1);
  }
  // The Y-axis label replaces the Y title (the tab's second text item).
  if (yLabel && tab->Texts.size() >= 2) {
    PlotText& t = tab->Texts[1];
    t.theText = *yLabel;
    const SmallRect& r = tab->Settings.PlotClipRect;
    // Vertical text runs along the height of the plot, so half its measured width is taken off the
    // middle to centre it.
    t.theRect.Top = static_cast<int16_t>((r.Top + r.Bottom) / 2 - Measure().TextWidth(kFontNormal, *yLabel) / 2);
  }
  if (labels) {
    PlotCurve& last = tab->Curves.back();
    last.XScale = 1;
    last.YScale = 1;
    // A label on each skip + 1 rows gets a major tick of the same spacing: with a skip of 2 the
    // major ticks are 3 apart and have 2 minor ones between them.
    if (skip > 0) {
      last.MajorTicks[0] = static_cast<int16_t>(skip + 1);
      last.Interval[0] = skip + 1;
      last.MinorTicks[0] = static_cast<int16_t>(skip);
    }
    AddStringLabels(skip, c.FirstRun, c.LastRun, overlay);
    // The pointer is fetched anew after texts have been added through PlotNumber.
    tab = plots.Tab(PlotNumber);
  }
  MarkDocumentChanged();
  tab->UserCaption = Title.substr(0, 80);
  tab->Settings.UserCaption = tab->UserCaption;
  tab->Settings.Description = Description.substr(0, 255);
  tab->Settings.PrintDescription = PrintDescription;
  plots.Select(PlotNumber - 1);
  // Comes after the curves and titles are in place, because the index labels look for room between
  // the texts already there.
  if (LabelPoints) AddIndexLabels(*tab);
  plots.Freshen(PlotNumber);
  plots.MakePolarPlot = false;
  // From here on the dialog stands for a plot that exists: another OK adds to it, and Cancel does
  // not remove it.
  IsOverlay = true;
  isNewPlot = false;
  return true;
}

void PlotSetupModel::AddLegend(PlotTab& tab, const PlotCurve& c) {
  const FormatInfoRec& f = FormatInfo();
  tab.Texts.push_back(Plots().NewText(-999, FixedVarName(c.AxisName[1]), 0, c.PlotNo, f.AxisFontNo[1],
                                      static_cast<int16_t>(f.AxisSizeNo[1] - 1), 0, 0, false));
  PlotText& t = tab.Texts.back();
  // Each curve's entry stands 18 pixels below the one before, so curve 3 is 54 below the top of
  // the plot. 999 leaves the size to be measured from the text.
  t.theRect = {static_cast<int16_t>(tab.H0 + 30), static_cast<int16_t>(tab.VMax + 18 * c.PlotNo), 999, 999};
  t.myCopyRect = t.theRect;
}

void PlotSetupModel::AddStringLabels(int skip, int firstRun, int lastRun, bool upper) {
  PlotTab& tab = *Plots().Tab(PlotNumber);
  const TableRec* t = Table();
  const TDataLink* col = t != nullptr ? t->Col(Items[static_cast<size_t>(XItem)].Column) : nullptr;
  if (col == nullptr) return;
  const TextMeasure& m = Measure();
  const int w = m.CharWidth(), h = m.TextHeight();
  const SmallRect& r = tab.Settings.PlotClipRect;
  const int n = lastRun - firstRun + 1;
  // The lowest edge any label reaches; the axis title is moved below it at the end.
  int lowest = 0;
  int counter = 0;
  for (int row = firstRun; row <= lastRun; ++row) {
    // The first label falls on row firstRun + skip, then every skip + 1 rows;
    // blank rows count too.
    if (counter != skip) {
      ++counter;
      continue;
    }
    counter = 0;
    const double v = row < static_cast<int>(col->Data.size()) ? col->Data[static_cast<size_t>(row)] : kNotSet;
    if (IsBlank(v)) continue;
    const std::string text = StringByIndex(static_cast<int>(v));
    const int width = m.TextWidth(kFontNormal, text);
    // Moves the text left so that it meets its tick: half the width for level text, half the line
    // height for vertical text, and the whole slanted run for 45 degrees, where the end of the
    // text is at the tick.
    double half = width / 2.0;
    if (LabelOrientation == 1) half = h / 2.0;
    if (LabelOrientation == 2) half = std::cos(std::numbers::pi / 4) * width;
    // Points sit at the ordinals 1..n of the range, on limits 0.5..n + 0.5.
    const int ordinal = row - firstRun + 1;
    // With 4 rows on 400 pixels the first point lies 50 pixels from the left edge and the next
    // ones 100 apart.
    const int left = static_cast<int>(std::lround((r.Right - r.Left) * (ordinal - 0.5) / n + r.Left - half));
    // Overlay labels belong to the upper scale and go above the plot; those of a new plot go below
    // it.
    int top = upper ? r.Top - h * 3 / 4 : r.Bottom + h / 5;
    if (!upper && LabelOrientation == 1) top += h / 4;
    tab.Texts.push_back(Plots().NewText(-999, text, LabelOrientation == 0 ? 0 : LabelOrientation == 1 ? kVerticalText
                                                                                                     : kInclinedText,
                                        0, static_cast<int16_t>(LabelFont), static_cast<int16_t>(LabelSize),
                                        static_cast<int16_t>(LabelStyle), 0, false));
    PlotText& t = tab.Texts.back();
    if (LabelOrientation == 2) t.Angle = 45;
    t.theRect = {static_cast<int16_t>(left), static_cast<int16_t>(top), 999, 999};
    t.myCopyRect = t.theRect;
    // How far down the label reaches: its height when level, its width when vertical, and about
    // 0.71 of its width at 45 degrees.
    const int extent = LabelOrientation == 0 ? h : LabelOrientation == 1 ? width : static_cast<int>(width * 0.7072);
    lowest = std::max(lowest, top + extent);
    LabelRows.push_back(row);
  }
  if (!upper && LabelOrientation != 0 && lowest > 0)
    for (PlotText& t : tab.Texts)
      if (t.IsAxisTitle == 1) {
        const int height = t.theRect.Bottom == 999 ? 0 : t.theRect.Bottom - t.theRect.Top;
        // The title moves down to stay 6 pixels clear of the labels and does not move up. A title
        // of fixed height has its lower edge moved along with it.
        const int top = std::max({static_cast<int>(t.theRect.Top), lowest + 6, w + 4});
        t.theRect.Top = static_cast<int16_t>(top);
        if (height > 0) t.theRect.Bottom = static_cast<int16_t>(top + height);
      }
}

void PlotSetupModel::AddIndexLabels(PlotTab& tab) {
  if (tab.Curves.empty()) return;
  // The labels belong to the curve made last, whose array indices NewPlotLine has left in PointID.
  const PlotCurve& c = tab.Curves.back();
  const TableRec* t = Table();
  const int firstIndex = t != nullptr ? t->MinArrayNumber : 1;
  const FormatInfoRec& f = FormatInfo();
  // Turns a value into a pixel by its share of the axis, using logarithms on both sides for a log
  // axis. The vertical call passes the bottom first and the top last, so larger values come out
  // higher up.
  auto pixel = [&](double v, int axis, int start, int end) -> int16_t {
    const size_t a = static_cast<size_t>(axis);
    double fraction = 0;
    if (c.LogLinear[a] != 0) {
      // A value without a logarithm is sent to 32600, far outside the window, and so is one on an
      // axis of no width.
      if (v <= 0 || c.MinV[a] <= 0 || c.MaxV[a] <= 0) return 32600;
      fraction = (std::log10(v) - std::log10(c.MinV[a])) / (std::log10(c.MaxV[a]) - std::log10(c.MinV[a]));
    } else {
      fraction = (v - c.MinV[a]) / (c.MaxV[a] - c.MinV[a]);
    }
    if (!std::isfinite(fraction)) return 32600;
    return Clamp16(start + std::round(fraction * (end - start)));
  };
  // Where the texts of the tab stand (an isotherm's label of a property plot,
  // the axis titles, the labels placed so far): a text of automatic size
  // takes its measured extent.
  const TextMeasure& m = Measure();
  struct Box {
    int left, top, right, bottom;
    // The comparisons are strict, so boxes that just touch at an edge do not count as overlapping.
    bool Meets(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  };
  auto boxOf = [&m](const PlotText& t) {
    const int w = t.theRect.Right == 999 ? m.TextWidth(kFontNormal, t.theText) : t.theRect.Right - t.theRect.Left;
    const int h = t.theRect.Bottom == 999 ? m.TextHeight() : t.theRect.Bottom - t.theRect.Top;
    return Box{t.theRect.Left, t.theRect.Top, t.theRect.Left + w, t.theRect.Top + h};
  };
  for (int k = 0; k < c.NPts; ++k) {
    // Rows with blanks were left out of the curve, so the index comes from PointID; counting on
    // from the first index serves when there is no entry.
    const int index = k < static_cast<int>(PointID.size()) ? PointID[static_cast<size_t>(k)] : firstIndex + k;
    const std::string label = std::to_string(index);
    const int16_t x = pixel(c.X[static_cast<size_t>(k)], 0, tab.H0, tab.HMax);
    const int16_t y = pixel(c.Y[static_cast<size_t>(k)], 1, tab.V0, tab.VMax);
    // Up and to the right of its point; where that would write over another
    // text ("4" over "-7.8 C" reads "4-7.8 C"), the first free of left,
    // below right and below left.
    const int w = m.TextWidth(kFontNormal, label) * 3 / 4 + 1, h = m.TextHeight() * 3 / 4 + 1;
    const int places[4][2] = {{x + 6, y - 10}, {x - 6 - w, y - 10}, {x + 6, y + 4}, {x - 6 - w, y + 4}};
    // If all four places are taken, the first one, above right, is used all the same.
    int at = 0;
    for (int p = 0; p < 4; ++p) {
      const Box mine{places[p][0], places[p][1], places[p][0] + w, places[p][1] + h};
      // Labels placed for earlier points are in the tab's texts by now, so the labels also keep
      // clear of each other.
      if (std::none_of(tab.Texts.begin(), tab.Texts.end(), [&](const PlotText& o) { return mine.Meets(boxOf(o)); })) {
        at = p;
        break;
      }
    }
    tab.Texts.push_back(Plots().NewText(-999, label, 0, static_cast<int16_t>(-c.PlotNo), f.AxisFontNo[1],
                                        static_cast<int16_t>(tab.Settings.AxisSizeNo[1] * 3 / 4), 0, 0, false));
    PlotText& t = tab.Texts.back();
    // The point is counted from 1 and links the label to its place in the curve.
    t.PointNo = static_cast<int16_t>(k + 1);
    t.theRect = {Clamp16(places[at][0]), Clamp16(places[at][1]), 999, 999};
    t.myCopyRect = t.theRect;
  }
}

// ---- Curve creation ----------------------------------------------------------------

bool PlotSetupModel::NewPlotLine(int plotNumber) {
  // Makes one curve from aPlotInfo and the current table. Each failure returns before the tab is
  // changed, so a false leaves the tab as the caller had it.
  PlotList& plots = Plots();
  PlotTab* tab = plots.Tab(plotNumber);
  if (tab == nullptr) return false;
  const bool firstCurve = tab->Curves.empty();
  // A copy, so the changes made here for string axes and numbering do not reach aPlotInfo. Ok
  // reads them back from the finished curve.
  PlotCurve c = aPlotInfo;
  c.X.clear();
  c.Y.clear();
  if (firstCurve) {
    c.PlotNo = 1;
    c.AnimateOrder = 1;
  } else {
    c.AnimateOrder = static_cast<int16_t>(tab->Curves.back().AnimateOrder + 1);
  }
  c.PlotType = static_cast<uint8_t>(isPolarPlot ? PlotKind::PolarPlot : PlotKind::Both);
  c.PlotTableID = 0;
  c.ContourVarAxisName.clear();
  c.ContourColorVarName.clear();
  c.ContourColorVarNo = -1;
  c.PlotAllRowsinTable = false;
  c.IdenticalUpperandLowerUncertainty = true;
  c.BarOffset = 0;
  c.ExtraB = {};
  c.ConstValue = -999;
  c.ErrorBarButtonNo = {};
  c.ErrorBarTableNo = {};
  c.ErrorBarColumnNo = {};
  c.ErrorBarTableIDNo = {};
  c.Uncertainty = {};
  c.MUncertainty = {};
  // Emptied for each curve, so that the indices fit the curve made last.
  PointID.clear();

  // The columns, in the current table of the kind.
  const TableRec* t = CurrentTable(TN);
  std::array<const TDataLink*, 2> cols{};
  for (size_t a = 0; a < 2; ++a) {
    const TDataLink* found = nullptr;
    if (t != nullptr)
      for (const TDataLink& d : t->Columns)
        if ((TN == kTableLookup ? d.Column : d.VarNo) == c.AxisVar[a]) {
          found = &d;
          break;
        }
    if (found == nullptr) {
      const int var = c.AxisVar[a];
      const std::string name = TN == kTableParametric && var >= 1 && var <= MainBlock().NVars()
                                   ? MainBlock().Var(var).Name
                                   : (TN == kTableParametric ? "AxisVar=" + std::to_string(var) : c.AxisName[a]);
      SetPlaceholder(1, name);
      SetPlaceholder(2, ValidTableKind(TN) ? "the " + TableKindName(TN) : "TN=" + std::to_string(TN));
      SetPlaceholder(3, "named " + TableWindowCaption(ValidTableKind(TN) ? TN : 1));
      Alert(LoadMessage(kMsgColumnNamedNotFound), kAlertWarningOkCancel, true);
      return false;
    }
    cols[a] = found;
  }
  c.PlotTableID = CurrentTableID(TN);
  const int firstRun = c.FirstRun, lastRun = c.LastRun;
  // Counts all rows of the range, blank ones too. The ordinals of a string axis are based on it.
  const int n = lastRun - firstRun + 1;
  for (size_t a = 0; a < 2; ++a) {
    if (cols[a]->isStrVar) {
      StringDataLink[a] = cols[a];
      c.LogLinear[a] = 0;
      c.Style[a] = DecStyle::StrVar;
      // String rows lie at 1 to n, with half a step free at each end, so 4 rows give 0.5 to 4.5. A
      // later curve's string X takes the limits of the first curve instead, because they share the
      // axis.
      if (firstCurve || a == 1) {
        c.MinV[a] = 0.5;
        c.MaxV[a] = n + 0.5;
      } else {
        c.MinV[a] = tab->Curves.front().MinV[a];
        c.MaxV[a] = tab->Curves.front().MaxV[a];
      }
      c.MinorTicks[a] = 0;
      c.Interval[a] = 1;
    } else {
      StringDataLink[a] = nullptr;
    }
  }
  const std::string yName = TN == kTableIntegral ? std::string() : c.AxisName[1];
  const bool uncertain = TN == kTableParametric && c.DoUncertainty[0];
  std::array<std::vector<double>, 2> unc;
  std::array<bool, 2> asked{};
  // A string cell stands for its place in the range. A row past the end of the data counts as
  // blank.
  auto valueAt = [&](size_t a, int row, int ordinal) {
    if (cols[a]->isStrVar) return static_cast<double>(ordinal);
    return row < static_cast<int>(cols[a]->Data.size()) ? cols[a]->Data[static_cast<size_t>(row)] : kNotSet;
  };
  int ordinal = 0;
  for (int row = firstRun; row <= lastRun; ++row) {
    ++ordinal;
    std::array<double, 2> v{valueAt(0, row, ordinal), valueAt(1, row, ordinal)};
    bool blank = false;
    for (size_t a = 0; a < 2; ++a) {
      if (IsBlank(v[a])) {
        blank = true;
        // Asks about the first blank row. After a yes no more questions come until Activate sets
        // the flag again, and a no gives up the curve.
        if (doPlotDataWarnings && !asked[a]) {
          asked[a] = true;
          SetPlaceholder(1, std::to_string(row - Offset) + " for " + yName + LoadMessage(kMsgContinuePlottingQuestion));
          SetPlaceholder(2, "");
          if (Alert(LoadMessage(kMsgMissingRow), kAlertWarningYesNo, true) != kModalYes) return false;
          doPlotDataWarnings = false;
        }
        continue;
      }
      // Ok has checked the limits but not the data, so each value is tested here. One bad row on a
      // log axis refuses the whole curve.
      if (!isPolarPlot && c.LogLinear[a] != 0 && v[a] <= 0) {
        SetPlaceholder(1, std::to_string(row - Offset));
        Alert(LoadMessage(kMsgLogOfNonPositiveInRow), kAlertError, true);
        return false;
      }
    }
    // A row with a blank on either axis is left out as a pair, which keeps X and Y the same
    // length. The indices and uncertainties below are added after this test for the same reason.
    if (blank) continue;
    c.X.push_back(v[0]);
    c.Y.push_back(v[1]);
    if (LabelPoints) PointID.push_back((t != nullptr ? t->MinArrayNumber : 1) + row - 1);
    if (uncertain)
      for (size_t a = 0; a < 2; ++a) {
        const TDataLink* d = cols[a];
        const bool has = d->UncertaintyPos >= 0 && row < static_cast<int>(d->UncertData.size());
        // A missing uncertainty is entered as 0, so the list stays in line with the points.
        unc[a].push_back(has ? d->UncertData[static_cast<size_t>(row)] : 0);
      }
  }
  // Yes to the blank rows may still leave no point at all, and an empty curve is not added.
  if (c.X.empty()) {
    Alert(LoadMessage(kMsgNoDataCaption), kAlertError, true);
    return false;
  }
  c.NPts = static_cast<int16_t>(c.X.size());
  if (uncertain)
    for (size_t a = 0; a < 2; ++a) c.Uncertainty[a] = unc[a];

  // The plot rectangle of a new plot comes from the options.
  if (firstCurve) {
    const FormatInfoRec& f = FormatInfo();
    const int top = f.PlotTop + plots.TabStripHeight;
    // A polar plot takes its width as its height too, so that circles come out round.
    const int height = isPolarPlot ? f.PlotWidth : f.PlotHeight;
    tab->Settings.PlotClipRect = {f.PlotLeft, static_cast<int16_t>(top), static_cast<int16_t>(f.PlotLeft + f.PlotWidth),
                                  static_cast<int16_t>(top + height)};
    tab->H0 = f.PlotLeft;
    tab->HMax = static_cast<int16_t>(f.PlotLeft + f.PlotWidth);
    // Pixels grow downwards: VMax, where the largest value lies, is the top and V0 the bottom.
    tab->VMax = static_cast<int16_t>(top);
    tab->V0 = static_cast<int16_t>(top + height);
  }
  const SmallRect r = tab->Settings.PlotClipRect;
  // Both questions are settled before the curve joins the list; afterwards its own scale would
  // count as already in use.
  const bool newUpperX = c.XScale == 2 && std::none_of(tab->Curves.begin(), tab->Curves.end(),
                                                       [](const PlotCurve& k) { return k.XScale == 2; });
  const bool newRightY = c.YScale == 2 && std::none_of(tab->Curves.begin(), tab->Curves.end(),
                                                       [](const PlotCurve& k) { return k.YScale == 2; });
  tab->Curves.push_back(c);

  const TextMeasure& m = Measure();
  const int w = m.CharWidth(), h = m.TextHeight();
  const FormatInfoRec& f = FormatInfo();
  auto unitsOf = [&](size_t a) -> std::string {
    std::string u;
    switch (TN) {
      case kTableParametric: {
        const int var = c.AxisVar[a];
        const std::string raw = ParametricVariableUnits(Table(), var);
        if (raw.empty()) return {};
        // A "-" marks a variable without dimensions and is kept as it is; other unit texts are
        // resolved first.
        const std::string resolved = raw == "-" ? raw : ResolveUnitString(raw, 0, false);
        u = "[" + resolved + "]";
        break;
      }
      case kTableIntegral:
        u = c.AxisUnits[a].empty() ? "" : "[" + c.AxisUnits[a] + "]";
        break;
      default:
        u = c.AxisUnits[a];
        break;
    }
    return ScriptMarkup(u);
  };
  // A title is added once for each axis: with the first curve, or with the first curve on an upper
  // or right scale. Polar plots have no X title.
  if (!isPolarPlot && (firstCurve || newUpperX)) {
    const std::string name = InsertInfinityFontCode(FixedVarName(c.AxisName[0]));
    const std::string units = unitsOf(0);
    const std::string text = name + "  \\" + units;
    const bool upper = c.XScale == 2;
    tab->Texts.push_back(plots.NewText(-999, units.empty() ? name : text, 0, 0, f.AxisFontNo[1],
                                       static_cast<int16_t>(f.AxisSizeNo[1] * 5 / 4), 0, 0, false));
    PlotText& x = tab->Texts.back();
    // IsAxisTitle tells the titles apart: 1 is the bottom one, 2 left, 3 right and 4 upper.
    x.IsAxisTitle = upper ? 4 : 1;
    const int top = upper ? r.Top - h * 9 / 5 : r.Bottom + h * 6 / 5;
    x.theRect = {static_cast<int16_t>((r.Left + r.Right + 1) / 2 - m.TextWidth(kFontNormal, name) / 2),
                 static_cast<int16_t>(top), 999, 999};
    x.myCopyRect = x.theRect;
    if (upper && top < 30) {
      // An upper title above the window's top moves the whole plot down.
      MovePlot(*tab, 0, 30 - top);
      plots.Freshen(plotNumber);
    }
    if (upper) {
      PlotSettings& s = tab->Settings;
      // The upper axis takes the look of the lower one. The right axis is given that of the left
      // in the same way below.
      s.AxisColorNo[0] = s.AxisColorNo[1];
      s.AxisStyleNo[0] = s.AxisStyleNo[1];
      s.AxisFontNo[0] = s.AxisFontNo[1];
      s.AxisSizeNo[0] = s.AxisSizeNo[1];
    }
  }
  if (firstCurve || newRightY) {
    const std::string name = InsertInfinityFontCode(FixedVarName(c.AxisName[1]));
    const std::string units = unitsOf(1);
    const std::string text = units.empty() ? name : name + "  " + units;
    tab->Texts.push_back(plots.NewText(-999, text, kVerticalText, 0, f.AxisFontNo[2],
                                       static_cast<int16_t>(f.AxisSizeNo[2] * 5 / 4), 0, 0, false));
    PlotText& y = tab->Texts.back();
    y.isPolarLabel = isPolarPlot;
    const DecForm yf{c.Style[1], c.PlotDigits[1]};
    // Estimates the room for the axis numbers from the longest text: with a character width of 8,
    // "100" takes 3 * 8 + 20 = 44 pixels. The wider of the two limits decides how far out the
    // title stands.
    auto labelWidth = [&](double v) { return static_cast<int>(FormatNumber(v, yf).size()) * w + 20; };
    const int L = std::max(labelWidth(c.MaxV[1]), labelWidth(c.MinV[1]));
    int left = 0;
    if (c.YScale == 2) {
      left = r.Right + L - 5;
      y.IsAxisTitle = 3;
      PlotSettings& s = tab->Settings;
      s.AxisColorNo[3] = s.AxisColorNo[2];
      s.AxisStyleNo[3] = s.AxisStyleNo[2];
      s.AxisFontNo[3] = s.AxisFontNo[2];
      s.AxisSizeNo[3] = s.AxisSizeNo[2];
    } else {
      left = r.Left - L - static_cast<int>(std::lround(1.5 * h));
      y.IsAxisTitle = 2;
    }
    // The title is centred on the height of the plot and kept at least 5 pixels from the left
    // edge, even where long numbers would push it out of the window.
    y.theRect = {static_cast<int16_t>(std::max(5, left)),
                 static_cast<int16_t>((r.Top + r.Bottom) / 2 - m.TextWidth(kFontNormal, text) / 2), 999, 999};
    y.myCopyRect = y.theRect;
  }
  return true;
}

}  // namespace zor
