/*
 * Runs the setup of contour, banded, 3-D surface and 3-D points plots, from the choice of table
 * columns to the finished curves on a plot tab. FormActivate fills the controls from the
 * remembered settings or from the plot being updated, and the event methods keep lists, limits and
 * captions in step. OKBtnClick then checks the limits, gathers samples, fits a grid where the kind
 * needs one and builds curves, titles and labels. tMinV and tMaxV carry the numeric limits between
 * these steps, with the fourth slot for the colour variable. ReplayContourLine drives the same
 * model from a recorded macro line, calling the events in the order a user would.
 */
#include "plots/dialogs/contour_setup.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "core/document_resets.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/greek_names.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/text_measure.h"
#include "core/textutil.h"
#include "plots/model/plot_math.h"
#include "plots/model/plot_section.h"
#include "plots/three_d/scene3d.h"
#include "tables/table_model.h"

namespace zor {

namespace {

constexpr uint8_t kVerticalText = 1;
// ReadLimits allows this many contour levels, the first number for bands and gradients and the
// second for lines.
constexpr int kBandLevelLimit = 250, kLineLevelLimit = 50;
constexpr int kResolutionMax = 101;

bool IsBlank(double v) { return v >= kNotSet; }

// A letter other than F or E gives the automatic style, so the 'A' set on opening needs no case of
// its own.
DecForm FormOf(char letter, int digits) {
  const uint8_t style = letter == 'F' ? DecStyle::FixedDecimal : letter == 'E' ? DecStyle::FloatDecimal : DecStyle::Auto;
  return DecForm{style, static_cast<int16_t>(digits)};
}

const DecForm kAuto3{DecStyle::Auto, 3};

// A name that starts with a Greek letter name gets the Symbol-font code when
// formatted names are shown; the first "_@" becomes a line break.
std::string FixedVarName(std::string name) {
  if (FormatInfo().ShowSubscripts) {
    bool greek = false;
    std::string coded = name;
    GreekName(coded, -1, greek);
    if (greek) name = "\\s" + name;
  }
  // The two characters backslash and n go into the text as a drawing code, not as a real line
  // break: "T_@in" becomes "T", the code, then "in".
  if (const size_t p = name.find("_@"); p != std::string::npos) name.replace(p, 2, "\\n");
  return name;
}

// Compares without regard to case and returns the first match, or -1 when the name is not in the
// list.
int ListIndexOfName(const std::vector<ContourColumnItem>& items, const std::string& name) {
  for (size_t i = 0; i < items.size(); ++i)
    if (UpperName(items[i].Name) == UpperName(name)) return static_cast<int>(i);
  return -1;
}

// Accepts a decimal number and rounds it, so "12.6" gives 13. The bound of 1e9 keeps the
// conversion inside an int, and writing the test as a negation refuses NaN too. On failure v keeps
// the caller's value.
bool ParseInt(const std::string& text, int& v) {
  double d = 0;
  if (!TryParseReal(RemoveDigitGrouping(text), d) || !(std::fabs(d) < 1e9)) return false;
  v = static_cast<int>(std::lround(d));
  return true;
}

// Blank text and infinite values count as failures. The parser writes straight into v, so a caller
// should not use v after a false answer.
bool ParseNumber(const std::string& text, double& v) {
  const std::string s = TrimBlanks(text);
  return !s.empty() && TryParseReal(RemoveDigitGrouping(s), v) && std::isfinite(v);
}

bool IsGridded(ContourKind k) { return k != ContourKind::Points3D; }
bool Is3DKind(ContourKind k) { return k == ContourKind::Surface3D || k == ContourKind::Points3D; }
bool IsBandKind(ContourKind k) { return k == ContourKind::Bands || k == ContourKind::Gradient; }

}  // namespace

ContourKeptSettings& ContourKept() {
  // The dialog's memory of the last choices lives as long as the program.
  static ContourKeptSettings kept;
  // Whether the document reset that forgets part of it has been added.
  static bool resetAdded = false;
  // The flag is set before the reset is registered, so the reset's own call of ContourKept finds
  // it set and does not register again. The reset forgets the method, the tab and the whole-table
  // choice; the other settings stay as they were.
  if (!resetAdded) {
    resetAdded = true;
    RegisterDocumentReset([] {
      ContourKeptSettings& k = ContourKept();
      k.LastContourMethod = -1;
      k.LastContourTableTab = -1;
      k.LastContour2DTable = false;
    });
  }
  return kept;
}

// The text offered when there are too many levels. A number of levels needs one step fewer, so 0
// to 100 with a limit of 50 gives 100 / 49, about 2.041.
std::string SmallestContourInterval(double first, double last, int limit) {
  return FormatNumber((last - first) / (limit - 1), DecForm{DecStyle::Auto, 4});
}

ContourSetupModel::ContourSetupModel(const TextMeasure* measure) : measure_(measure) {
  aPlotInfo.ContourColorVarNo = -1;
}

const TextMeasure& ContourSetupModel::Measure() const {
  static const FixedPitchMeasure fixed;  // headless text widths, never changed
  return measure_ != nullptr ? *measure_ : fixed;
}

// TableTab counts from 0 and table IDs from 1. The result is null when the kind has no such table,
// and callers test for that.
TableRec* ContourSetupModel::Table() const { return TableByID(TN, TableTab + 1); }

std::vector<std::string> ContourSetupModel::TableTabs() const {
  std::vector<std::string> out;
  for (const auto& t : TableList(TN)) out.push_back(t->Name);
  return out;
}

void ContourSetupModel::FillItems() {
  const TableRec* t = Table();
  Items = TableColumnItems(TN, t);
  if (t == nullptr) return;
  const int n = static_cast<int>(Items.size());
  // Keeps an item that is still in the list, else takes the default position, or -1 when the list
  // is too short. With two columns X and Y can be set, but Z becomes -1 and OK is disabled.
  auto fit = [n](int& item, int fallback) {
    if (item < 0 || item >= n) item = fallback < n ? fallback : -1;
  };
  fit(XItem, 0);
  fit(YItem, 1);
  fit(ZItem, 2);
  OkEnabled = XItem >= 0 && YItem >= 0 && ZItem >= 0;
}

int ContourSetupModel::ColumnOfItem(int item) const {
  return item >= 0 && item < static_cast<int>(Items.size()) ? Items[static_cast<size_t>(item)].Column : 0;
}

// The number a curve keeps for a column: the variable number for the
// Parametric and Integral tables, the column number for the others.
int ContourSetupModel::AxisVarOfItem(int item) const {
  const TableRec* t = Table();
  const TDataLink* c = t != nullptr ? t->Col(ColumnOfItem(item)) : nullptr;
  if (c == nullptr) return 0;
  return TN == kTableParametric || TN == kTableIntegral ? c->VarNo : c->Column;
}

// Sets the row range in the numbers the user sees, and Offset, which added to such a number gives
// the data row. An Arrays table starting at index 0 with 5 rows shows 0 to 4 and has Offset 1, so
// row 0 is data row 1. A Parametric table uses its own first and last run, or runs to its end when
// the last one lies before the first.
void ContourSetupModel::SetRows() {
  const TableRec* t = Table();
  FirstCol = 1;
  LastCol = t != nullptr ? std::max(1, t->NC()) : 1;
  if (t == nullptr) {
    FirstPt = LastPt = 1;
    Offset = 0;
  } else if (TN == kTableParametric) {
    FirstPt = std::max(1, t->FirstR);
    LastPt = t->LastR >= FirstPt ? std::min(t->LastR, t->NR) : t->NR;
    Offset = 0;
  } else if (TN == kTableArrays) {
    FirstPt = t->MinArrayNumber;
    LastPt = t->NR + t->MinArrayNumber - 1;
    Offset = 1 - t->MinArrayNumber;
  } else {
    FirstPt = 1;
    LastPt = t->NR;
    Offset = 0;
  }
  TypeBoxVisible = Kind != ContourKind::Points3D;
  if (is2D) {
    FirstRow2D = std::to_string(FirstPt);
    LastRow2D = std::to_string(LastPt);
    FirstCol2D = "1";
    LastCol2D = std::to_string(LastCol);
  }
  SpinFirst = FirstPt;
  SpinLast = LastPt;
}

// Takes axis 1 to 3. A choice of column replaces the typed limits, so they no longer count as
// edits that MacroLine has to write.
void ContourSetupModel::ClearChanged(int axis) {
  const size_t a = static_cast<size_t>(axis - 1);
  MinChanged[a] = MaxChanged[a] = IntChanged[a] = false;
}

// ---- Scaling ----------------------------------------------------------------------

ContourAxisScale ContourSetupModel::ScaleMinMax(int axis, int column) const {
  // Finds the data range of a column, or of the whole table when column is -99, and rounds it to a
  // scale with ticks. Axes 1 and 2 get rounded limits; axes above 2 keep the exact data range.
  ContourAxisScale s;
  double lo = kNotSet, hi = -kNotSet;
  const TableRec* t = Table();
  auto scan = [&](const TDataLink* c) {
    if (c == nullptr) return;
    // Data rows count from 1. The second test guards against a column that holds fewer values than
    // the table has rows.
    for (int r = 1; r <= t->NR && r < static_cast<int>(c->Data.size()); ++r) {
      const double v = c->Data[static_cast<size_t>(r)];
      if (IsBlank(v)) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  };
  if (t != nullptr) {
    if (column == -99)
      for (const TDataLink& c : t->Columns) scan(&c);
    else
      scan(t->Col(column));
  }
  // No value was found, as lo still has its starting value. Min and Max keep their defaults, and
  // the formats get four digits.
  if (lo >= kNotSet) {
    ChooseDisplayFormat(s.Form, 4, 0);
    s.Digits = 4;
    return s;
  }
  AutoDisplayFormat(s.Form, 4, hi);
  double min = lo, max = hi;
  s.Min = min;
  s.Max = max;
  // A nearly constant column has no usable range. Returning here keeps the logarithm and the
  // divisions below away from a zero range.
  if (std::fabs(max - min) < 1e-6) {
    s.Ticks = 5;
    return s;
  }
  const bool log = (axis == 1 && Log[0]) || (axis == 2 && Log[1]);
  if (log) {
    // Finds whole decades around the data. For 5 to 300 the first guesses are 0.01 and 10000; the
    // loops then move them to 1 and 1000, the nearest powers of ten that enclose the data. A
    // smallest value of zero or less is replaced by 1e-6, since it has no logarithm.
    s.Ticks = 5;
    double dmin = lo <= 0 ? 1e-6 : lo;
    const double lm = std::log10(dmin);
    const double sg = lm >= 1 ? 1 : -1;
    min = std::pow(10.0, std::trunc(std::fabs(lm) + 0.99) * sg - 1);
    const double lM = std::log10(hi) + 1;
    const double sg2 = lM >= 1 ? 1 : -1;
    max = std::pow(10.0, std::trunc(std::fabs(lM) + 0.99) * sg2);
    while (dmin < min && min > 0) min /= 10;
    while (min < dmin / 10 && min != 0) min *= 10;
    while (max > hi * 10) max /= 10;
    while (max < hi) max *= 10;
    s.Min = min;
    s.Max = max;
    s.Digits = 0;
    return s;
  }
  const double range = max - min;
  double step = 0, e = 0;
  if (range >= kNotSet || !(range > 0)) {
    s.Ticks = 5;
    s.Digits = 3;
    return s;
  }
  // The step starts as the power of ten within the range and is halved when the range is under
  // half of it. For data from 2 to 77 the range is 75 and the step 10, which leads to limits 0 and
  // 80, 8 ticks and no decimals.
  e = std::trunc(std::log10(range));
  step = std::pow(10.0, e);
  if (step / 5 > range)
    step /= 5;
  else if (range < step * 0.5)
    step *= 0.5;
  // Truncation goes towards zero, so a negative minimum can land above the data: -3 with step 10
  // gives 0, and the loop below moves it to -10.
  min = std::trunc(min / step) * step;
  while (min > lo) min -= step;
  max = std::trunc((step * 0.99 + max) / step) * step;
  while (max < hi) max += step;
  // The Z axis and the colour variable span exactly the data; the steps computed so far serve just
  // for the tick count and the digits.
  if (axis > 2) {
    min = lo;
    max = hi;
  }
  // The tick count: the largest of 9..3 that divides the span in steps.
  double x = (max - min) / step;
  // Scales the number of steps up to at least 10 so that the divisor search has whole numbers to
  // work on: 8 steps become 80, which 8 divides. The guard ends the loop if x never gets there.
  for (int guard = 0; x > 0 && x < 10 && guard < 400; ++guard) x *= 10;
  int ticks = 5;
  for (int n = 9; n >= 3; --n)
    if (std::fabs(std::nearbyint(x / n) * n - x) < 1e-6) {
      ticks = n;
      break;
    }
  int digits = 3;
  // The digits follow from the size of one tick: a tick of 10 needs none, a tick of 0.1 gives 2.
  if (std::fabs(e) < 5) {
    const double r = std::nearbyint(std::log10((max - min) / ticks));
    digits = r > 0 ? 0 : static_cast<int>(1 - r);
  }
  // Trim steps that hold no data.
  double prevMax = std::nan(""), prevMin = std::nan("");
  // Drops a tick step at either end while the data still fits. Data from 0 to 12 starts as 0 to 20
  // in 10 steps, and the maximum then goes through 18, 16 and 14 to 12 with 6 ticks. A count that
  // falls below 5 is doubled. The previous limits start as NaN, which differs from every number,
  // so the first round is never blocked.
  for (int round = 0; round < 1000; ++round) {
    bool changed = false;
    if (ticks == 5) ticks = 10;
    const double cmax = (ticks - 1) * (max - min) / ticks + min;
    if (cmax >= 0.999999 * hi && cmax != prevMax) {
      prevMax = cmax;
      max = cmax;
      ticks -= 1;
      if (ticks < 5) ticks *= 2;
      changed = true;
    }
    const double cmin = (max - min) / ticks + min;
    if (cmin <= lo && cmin != prevMin) {
      prevMin = cmin;
      min = cmin;
      ticks -= 1;
      if (ticks < 5) ticks *= 2;
      changed = true;
    }
    if (!changed) break;
  }
  // A minimum that is not a whole number needs at least one decimal, or its label would show a
  // different value.
  if (digits == 0 && std::fabs(std::nearbyint(min) - min) >= 0.01) digits = 1;
  s.Min = min;
  s.Max = max;
  s.Ticks = ticks;
  s.Digits = digits;
  return s;
}

// Fills the limit texts for one axis: 1 is X, 2 is Y, 3 is Z and 4 the colour variable. Axes 3 and
// 4 share the third set of text fields but keep separate numbers in tMinV and tMaxV, so showing
// the colour's limits does not lose those of Z.
void ContourSetupModel::MinMax(int axis) {
  const size_t a = static_cast<size_t>(axis - 1);
  int column = 0;
  if (axis == 1) column = ColumnOfItem(XItem);
  else if (axis == 2) column = ColumnOfItem(YItem);
  else column = is2D ? -99 : ColumnOfItem(ZItem);
  const bool overlayPoints = isOverlay && Kind == ContourKind::Points3D && Plots().CurrentTab() != nullptr &&
                             Plots().CurrentTab()->Is3D();
  ContourAxisScale s;
  // While an update is being opened, the limits come from the existing curve, which FormActivate
  // has put into tMinV and tMaxV, and the data is not scanned.
  if (isUpdate && inActivate_) {
    s.Min = tMinV[a];
    s.Max = tMaxV[a];
    s.Digits = 3;
  } else {
    s = ScaleMinMax(axis, column);
    tMinV[a] = s.Min;
    tMaxV[a] = s.Max;
  }
  if (axis <= 2) {
    // Points laid over a 3-D plot must share its box. The first curve holds the box in entries 1
    // to 3 of its X and Y: X[1] and X[2] bound the x axis, Y[1] and Y[2] the y axis, X[3] and Y[3]
    // the z axis. The limit fields are locked for the same reason.
    if (overlayPoints) {
      const PlotCurve& first = Plots().CurrentTab()->Curves[0];
      tMinV[a] = first.X.size() > 2 && first.Y.size() > 2 ? (axis == 1 ? first.X[1] : first.Y[1]) : tMinV[a];
      tMaxV[a] = first.X.size() > 2 && first.Y.size() > 2 ? (axis == 1 ? first.X[2] : first.Y[2]) : tMaxV[a];
      LimitsEnabled[a] = false;
    }
    if (tMinV[a] >= kNotSet) {
      MinText[a] = LoadMessage(kMsgNoDataCaption);
      MaxText[a].clear();
      IntervalText[a].clear();
      return;
    }
    Digits[a] = std::clamp(s.Digits, 0, 9);
    const DecForm f = FormOf(StyleLetter[a], Digits[a]);
    MinText[a] = FormatNumber(tMinV[a], f);
    MaxText[a] = FormatNumber(tMaxV[a], f);
    MajorTicksMacro = s.Ticks;
    // An update shows the interval stored in the curve; otherwise the span is divided by the tick
    // count, with at least 1 as divisor.
    const double interval = isUpdate ? aPlotInfo.Interval[a] : (tMaxV[a] - tMinV[a]) / std::max(1, s.Ticks);
    IntervalText[a] = FormatNumber(interval, f);
    return;
  }
  // Z and the colour variable.
  if (overlayPoints) {
    const PlotCurve& first = Plots().CurrentTab()->Curves[0];
    if (first.X.size() > 3 && first.Y.size() > 3) {
      tMinV[2] = first.X[3];
      tMaxV[2] = first.Y[3];
    }
    LimitsEnabled[2] = false;
  }
  const double lo = tMinV[a], hi = tMaxV[a];
  if (lo >= kNotSet) {
    MinText[2] = LoadMessage(kMsgNoDataCaption);
    MaxText[2].clear();
    IntervalText[2].clear();
    return;
  }
  MinText[2] = FormatNumber(lo, kAuto3);
  MaxText[2] = FormatNumber(hi, kAuto3);
  // An update reads the interval from entry 5 of the banded curve's Y array; otherwise ten steps
  // cover the range.
  const double interval = isUpdate && aPlotInfo.Y.size() > 5 ? aPlotInfo.Y[5] : (hi - lo) / 10;
  IntervalText[2] = FormatNumber(interval, kAuto3);
}

// ---- Events ------------------------------------------------------------------------

void ContourSetupModel::ChooseTableKind(int kind) {
  if (std::find(TableKindItems.begin(), TableKindItems.end(), kind) == TableKindItems.end()) return;
  TN = kind;
  TableTab = std::clamp(CurrentTableID(TN) - 1, 0, std::max(0, TableCount(TN) - 1));
  TableIDBoxVisible = TN != kTableArrays && !(TN == kTableIntegral && TableCount(TN) < 2);
  SetRows();
  FillItems();
  // With the whole table as source the Z range depends on the table itself, so it must be scanned
  // again. The X and Y limits are left as they are here.
  if (is2D) MinMax(3);
}

void ContourSetupModel::ChooseTableTab(int index, bool ctrl) {
  if (index < 0 || index >= TableCount(TN)) return;
  TableTab = index;
  // During a replay the table has been selected by ReplayContourLine before the model opens, so
  // the selection is left alone.
  if (!MacroRunning) SelectTable(TN, index + 1);
  SetRows();
  FillItems();
  if (!ctrl) {
    MinMax(1);
    MinMax(2);
    MinMax(3);
  }
  for (int a = 1; a <= 3; ++a) ClearChanged(a);
  // In whole-table mode X and Y are column and row numbers, so this replaces the limits that
  // MinMax has just taken from the columns.
  if (is2D) TableRBClick(ctrl);
}

// Refuses a text column or an item outside the list: a sound is played, the choice is cleared and
// OK is disabled. With ctrl held the present limits stay.
void ContourSetupModel::ChooseX(int item, bool ctrl) {
  if (item < 0 || item >= static_cast<int>(Items.size()) || Items[static_cast<size_t>(item)].IsString) {
    PlaySound(FormatInfo().Sounds[4]);
    XItem = -1;
    OkEnabled = false;
    return;
  }
  XItem = item;
  OkEnabled = XItem >= 0 && YItem >= 0 && ZItem >= 0;
  if (!ctrl) MinMax(1);
  ClearChanged(1);
}

void ContourSetupModel::ChooseY(int item, bool ctrl) {
  if (item < 0 || item >= static_cast<int>(Items.size()) || Items[static_cast<size_t>(item)].IsString) {
    PlaySound(FormatInfo().Sounds[4]);
    YItem = -1;
    OkEnabled = false;
    return;
  }
  YItem = item;
  OkEnabled = XItem >= 0 && YItem >= 0 && ZItem >= 0;
  if (!ctrl) MinMax(2);
  ClearChanged(2);
}

void ContourSetupModel::ChooseZ(int item, bool ctrl) {
  if (item < 0 || item >= static_cast<int>(Items.size()) || Items[static_cast<size_t>(item)].IsString) {
    PlaySound(FormatInfo().Sounds[4]);
    ZItem = -1;
    OkEnabled = false;
    return;
  }
  ZItem = item;
  OkEnabled = XItem >= 0 && YItem >= 0 && ZItem >= 0;
  // While the list shows the colour variable, the choice is kept as the colour item as well, and
  // the limits are scanned into the fourth slot instead of the third.
  if (ChoosingColor) ZAxisColorItemIndex = item;
  if (!ctrl) MinMax(ChoosingColor ? 4 : 3);
  ClearChanged(3);
}

void ContourSetupModel::ColumnsRBClick(bool ctrl) {
  const bool was2D = is2D;
  ContourKept().LastContour2DTable = false;
  is2D = false;
  // In table mode the X and Y limits were column and row numbers, so they are taken from the
  // chosen columns again.
  if (was2D) {
    MinMax(1);
    MinMax(2);
  }
  if (!ctrl) MinMax(3);
  if (Kind == ContourKind::Surface3D) {
    // GroupBox3Click flips ChoosingColor, so it is set to true first to make sure that the group
    // ends up showing the Z variable.
    ChoosingColor = true;
    GroupBox3Click(false);
  }
}

// Makes the whole table the grid of Z values, with X as the column number and Y as the row number.
// A table of 25 columns and 8 rows gives X from 1 to 25 with interval 2 and Y from 1 to 8 with
// interval 1.
void ContourSetupModel::TableRBClick(bool ctrl) {
  const TableRec* t = Table();
  const int cols = t != nullptr ? std::max(1, t->NC()) : 1, rows = t != nullptr ? std::max(1, t->NR) : 1;
  MinText[0] = "1";
  MaxText[0] = std::to_string(cols);
  IntervalText[0] = std::to_string(std::max(1, cols / 10));
  MinText[1] = "1";
  MaxText[1] = std::to_string(rows);
  IntervalText[1] = std::to_string(std::max(1, rows / 10));
  tMinV[0] = tMinV[1] = 1;
  tMaxV[0] = cols;
  tMaxV[1] = rows;
  // Must be set before MinMax(3) below, which scans all columns in this mode instead of the Z
  // column.
  is2D = true;
  ContourKept().LastContour2DTable = true;
  FirstRow2D = std::to_string(SpinFirst);
  LastRow2D = std::to_string(SpinLast);
  FirstCol2D = std::to_string(FirstCol);
  LastCol2D = std::to_string(LastCol);
  if (!ctrl) MinMax(3);
  ZGroupCaption = "Z-Axis";
  if (Is3DKind(Kind)) {
    LegendBox = false;
    LegendVisible = false;
  } else {
    LegendVisible = true;
  }
}

void ContourSetupModel::SetKind(ContourKind k) {
  ContourKeptSettings& kept = ContourKept();
  // Puts the Z variable back into the shared list while Kind is still the surface, because
  // GroupBox3Click does nothing for another kind.
  if (ChoosingColor && Kind == ContourKind::Surface3D && k != ContourKind::Surface3D) GroupBox3Click(false);
  Kind = k;
  kept.IsBandedPlot = IsBandKind(k);
  kept.Is3DSurfacePlot = k == ContourKind::Surface3D;
  kept.Is3DPointsPlot = k == ContourKind::Points3D;
  PointsBoxVisible = k == ContourKind::Points3D;
  ResolutionVisible = k != ContourKind::Points3D;
  TypeBoxVisible = k != ContourKind::Points3D;
  SmoothVisible = k != ContourKind::Points3D && Method == 0;
  GridBoxesVisible = k == ContourKind::Lines;
  FormatsVisible = !Is3DKind(k);
  IntervalsVisible = !Is3DKind(k);
  ZListYellow = false;
  switch (k) {
    case ContourKind::Lines:
    case ContourKind::Bands:
    case ContourKind::Gradient:
      LegendVisible = true;
      LegendCaption = LoadMessage(k == ContourKind::Lines ? kMsgLabelContours : kMsgIncludeLegend);
      ZGroupCaption = is2D ? "Z-Axis" : "Contour Variable";
      LimitsEnabled[2] = true;
      ChoosingColor = false;
      break;
    case ContourKind::Surface3D:
      LegendVisible = !is2D;
      if (is2D) LegendBox = false;
      LegendCaption = LoadMessage(kMsgIncludeLegend);
      // Saves the limits and the item of Z first, because the flip below copies them back.
      // Starting from true, the flip ends with the Z variable shown, and the colour variable then
      // starts as not chosen.
      MinZValueText = MinText[2];
      MaxZValueText = MaxText[2];
      ZAxisValueItemIndex = ZItem;
      ChoosingColor = true;
      GroupBox3Click(false);
      ContourAxisVar[3] = -1;
      ZAxisColorItemIndex = -1;
      break;
    case ContourKind::Points3D:
      LegendVisible = false;
      LegendBox = false;
      LegendCaption = LoadMessage(kMsgLabelContours);
      ChoosingColor = false;
      ZGroupCaption = "Z-Axis";
      LimitsEnabled[2] = !(isOverlay && Plots().CurrentTab() != nullptr && Plots().CurrentTab()->Is3D());
      // A points plot needs a column for each coordinate, so it leaves the whole-table mode.
      if (is2D) ColumnsRBClick();
      break;
  }
}

// Switches the one list and its limit fields between the Z variable and the colour variable of a
// surface. The side being left is saved and the other one shown, so both choices survive repeated
// switching.
void ContourSetupModel::GroupBox3Click(bool fromUser) {
  if (Kind != ContourKind::Surface3D) return;
  // A whole table has no separate colour column, so switching to the colour is refused; switching
  // back to Z remains possible.
  if (!ChoosingColor && is2D) return;
  ChoosingColor = !ChoosingColor;
  if (ChoosingColor) {
    ZGroupCaption = "[ Color Variable ]";
    ZListYellow = true;
    ZAxisValueItemIndex = ZItem;
    MinZValueText = MinText[2];
    MaxZValueText = MaxText[2];
    ZItem = ZAxisColorItemIndex;
    if (ZItem >= 0) MinMax(4);
    // The colour's range follows from its data and cannot be edited.
    LimitsEnabled[2] = false;
  } else {
    ZGroupCaption = "[ Z-Axis Variable ]";
    ZListYellow = false;
    // A switch made by the program must not turn the item now in the list into a colour choice, so
    // the item is saved just when the user switches.
    if (fromUser) ZAxisColorItemIndex = ZItem;
    if (ZAxisValueItemIndex >= 0) ZItem = ZAxisValueItemIndex;
    if (!MinZValueText.empty() || !MaxZValueText.empty()) {
      MinText[2] = MinZValueText;
      MaxText[2] = MaxZValueText;
    }
    LimitsEnabled[2] = true;
  }
  // A surface without a colour variable is allowed, so an empty list does not block OK while the
  // colour is being chosen.
  OkEnabled = XItem >= 0 && YItem >= 0 && (ZItem >= 0 || ChoosingColor);
}

void ContourSetupModel::SetLog(int axis, bool log) {
  const size_t a = static_cast<size_t>(axis - 1);
  Log[a] = log;
  // Limits on whole decades can span many orders of magnitude, so a logarithmic axis goes back to
  // the automatic number style before it is scaled.
  if (log) StyleLetter[a] = 'A';
  MinMax(axis);
}

void ContourSetupModel::SetFormat(int axis, char style, int digits) {
  const size_t a = static_cast<size_t>(axis - 1);
  StyleLetter[a] = style;
  Digits[a] = std::clamp(digits, 0, 9);
  DigitsEnabled[a] = style != 'A';
  // The texts are made from the stored numbers and not from the present texts, so decimals hidden
  // by a coarse format come back with a finer one.
  if (tMinV[a] < kNotSet) {
    const DecForm f = FormOf(style, Digits[a]);
    MinText[a] = FormatNumber(tMinV[a], f);
    MaxText[a] = FormatNumber(tMaxV[a], f);
  }
}

void ContourSetupModel::SetMethod(int item) {
  // Method 1 is the biquadratic fit and 0 the radial basis fit. The smoothing is passed to the
  // second one alone, so its control is hidden for the other.
  Method = item == 1 ? 1 : 0;
  SmoothVisible = Method == 0 && Kind != ContourKind::Points3D;
}

void ContourSetupModel::EditLimit(int axis, int which, const std::string& text) {
  const size_t a = static_cast<size_t>(axis - 1);
  // The conversion to an unsigned index turns axis 0 into a very large number, so this one test
  // refuses axes below 1 and above 3.
  if (a > 2) return;
  switch (which) {
    case 0:
      MinText[a] = text;
      // The flags make MacroLine write the limit; limits found by scaling are left out, so a
      // replay finds them from its own data.
      MinChanged[a] = true;
      break;
    case 1:
      MaxText[a] = text;
      MaxChanged[a] = true;
      break;
    default:
      IntervalText[a] = text;
      IntChanged[a] = true;
      break;
  }
}

// ---- Opening -----------------------------------------------------------------------

bool ContourSetupModel::FormActivate(Mode mode) {
  // Opens the dialog for a new plot, an update or an overlay. False means that it cannot open:
  // there is no plot to work on, the first curve of an update is not a banded plot, or no table
  // exists.
  PlotList& plots = Plots();
  ContourKeptSettings& k = ContourKept();
  DialogMode = mode;
  isUpdate = mode == Mode::Update;
  isOverlay = mode == Mode::Overlay;
  PlotTab* front = plots.CurrentTab();
  if ((isUpdate || isOverlay) && front == nullptr) return false;
  if (isUpdate) {
    if (front->Curves.empty() || front->Curves[0].PlotType != static_cast<uint8_t>(PlotKind::BandedPlot)) return false;
    aPlotInfo = front->Curves[0];
  }
  TableKindItems.clear();
  for (int kind = 1; kind <= 4; ++kind)
    if (TableCount(kind) > 0) TableKindItems.push_back(kind);
  if (TableKindItems.empty()) return false;

  // From here until the end of this method MinMax takes the limits of an update from the curve
  // instead of from the table. The refusals above come earlier, so the flag is not left on by
  // them.
  inActivate_ = true;
  Kind = ContourKind::Lines;
  k.IsBandedPlot = k.Is3DSurfacePlot = k.Is3DPointsPlot = false;
  doPlotDataWarnings = true;
  ChoosingColor = false;
  KindEnabled = {true, true, true, true, true};
  ResolutionPosition = std::clamp(k.LastContourResolution, 0, kResolutionMax);
  SmoothPosition = std::clamp(k.LastContourSmoothing, 0, 5);
  is2D = false;
  if (isUpdate) {
    const std::vector<double>& y = aPlotInfo.Y;
    // The banded curve keeps its settings in its Y array: -99 in entry 9 means that the whole
    // table was used, and a positive entry 11 means a gradient.
    is2D = k.LastContour2DTable = y.size() > 9 && y[9] == -99;
    Kind = y.size() > 11 && y[11] > 0 ? ContourKind::Gradient : ContourKind::Bands;
    k.IsBandedPlot = true;
    SmoothPosition = std::clamp<int>(aPlotInfo.CanSmooth, 0, 5);
    LegendBox = front->Settings.BandedLegend;
  } else {
    LegendBox = k.LastContourLegend;
    is2D = k.LastContour2DTable;
  }
  // The Parametric table is preferred, then the first kind that has tables; the kind used last
  // replaces both when it still has a table.
  TN = std::find(TableKindItems.begin(), TableKindItems.end(), kTableParametric) != TableKindItems.end()
           ? kTableParametric
           : TableKindItems.front();
  if (k.LastContourTable > 0 &&
      std::find(TableKindItems.begin(), TableKindItems.end(), k.LastContourTable) != TableKindItems.end())
    TN = k.LastContourTable;
  TableIDBoxVisible = TN != kTableArrays && !(TN == kTableIntegral && TableCount(TN) < 2);
  TableTab = MacroRunning ? std::max(0, CurrentTableID(TN) - 1) : 0;
  if (!MacroRunning) SelectTable(TN, TableTab + 1);
  Method = k.LastContourMethod < 0 ? 0 : std::min(k.LastContourMethod, 1);
  SmoothVisible = Method == 0;
  XItem = 0;
  YItem = 1;
  ZItem = 2;
  SetRows();
  FillItems();
  // OKBtnClick writes 999 into entry 20 as a sign that entries 21 to 24 hold the tab and the X, Y
  // and Z items.
  if (isUpdate && aPlotInfo.Y.size() > 24 && aPlotInfo.Y[20] == 999) {
    k.LastContourTableTab = static_cast<int>(std::lround(aPlotInfo.Y[21]));
    k.LastContourXItem = static_cast<int>(std::lround(aPlotInfo.Y[22]));
    k.LastContourYItem = static_cast<int>(std::lround(aPlotInfo.Y[23]));
    k.LastContourZItem = static_cast<int>(std::lround(aPlotInfo.Y[24]));
  }
  const int nItems = static_cast<int>(Items.size());
  auto inList = [nItems](int i) { return i >= 0 && i < nItems; };
  const bool tabOk = k.LastContourTableTab >= 0 && k.LastContourTableTab < TableCount(TN);
  // An update finds its columns by name, so they are found even if their position has changed. A
  // name that is gone gives -1 and OK stays disabled.
  if (isUpdate && !is2D) {
    XItem = ListIndexOfName(Items, aPlotInfo.AxisName[0]);
    YItem = ListIndexOfName(Items, aPlotInfo.AxisName[1]);
    // The last choices are restored when the same kind of table is shown and the tab still exists.
    // The three items are taken together or not at all, so a shorter table keeps the defaults.
    ZItem = ListIndexOfName(Items, aPlotInfo.ContourVarAxisName);
  } else if (k.LastContourTable == TN && tabOk && !MacroRunning) {
    TableTab = k.LastContourTableTab;
    SelectTable(TN, TableTab + 1);
    SetRows();
    FillItems();
    if (inList(k.LastContourXItem) && inList(k.LastContourYItem) && inList(k.LastContourZItem)) {
      XItem = k.LastContourXItem;
      YItem = k.LastContourYItem;
      ZItem = k.LastContourZItem;
    }
  }
  OkEnabled = inList(XItem) && inList(YItem) && inList(ZItem);
  if (isOverlay) {
    // A 3-D plot can take further points and a flat plot further contour lines; the other kinds
    // are locked for an overlay.
    if (front->Is3D()) {
      KindEnabled = {false, false, false, false, true};
      SetKind(ContourKind::Points3D);
      k.LastContourLegend = false;
    } else {
      KindEnabled = {false, false, false, false, false};
      SetKind(ContourKind::Lines);
    }
  } else {
    SetKind(Kind);
  }
  SetRows();
  ZAxisColorItemIndex = -1;
  Caption = "X-Y-Z Plot Setup";
  LimitsEnabled[0] = LimitsEnabled[1] = true;
  IntervalText[0].clear();
  IntervalText[1].clear();
  // Must come before the calls of MinMax below, which read these numbers during an update.
  if (isUpdate) {
    tMinV[0] = aPlotInfo.MinV[0];
    tMaxV[0] = aPlotInfo.MaxV[0];
    tMinV[1] = aPlotInfo.MinV[1];
    tMaxV[1] = aPlotInfo.MaxV[1];
    tMinV[2] = aPlotInfo.Y.size() > 4 ? aPlotInfo.Y[3] : 0;
    tMaxV[2] = aPlotInfo.Y.size() > 4 ? aPlotInfo.Y[4] : 1;
  }
  Log = {false, false};
  StyleLetter = {'A', 'A'};
  Digits = {3, 3};
  DigitsEnabled = {false, false};
  MinMax(1);
  MinMax(2);
  // Replaces the X and Y limits by column and row numbers. Its own Z scan is skipped with true, as
  // MinMax(3) follows anyway.
  if (is2D) TableRBClick(true);
  MinMax(3);
  if (Kind == ContourKind::Lines) {
    const bool grid = FormatInfo().GridLineNo >= 0;
    Grid = {grid, grid};
  } else {
    Grid = {false, false};
  }
  if (isUpdate || isOverlay) {
    Title = front->UserCaption;
    Description = front->Settings.Description;
    PrintDescription = front->Settings.PrintDescription;
  } else {
    Title = "Plot " + std::to_string(plots.Count() + 1);
    Description.clear();
    PrintDescription = false;
  }
  MinChanged = MaxChanged = IntChanged = {};
  inActivate_ = false;
  return true;
}

// ---- OK ----------------------------------------------------------------------------

struct ContourSetupModel::Gathered {
  // The lists of samples run in parallel, one entry per sample. The colour list in s is filled
  // when ownColor is set, that is when the colour is a column other than Z.
  SamplePoints s;
  bool ownColor = false;
  std::string colorName, colorUnits, xUnits, yUnits, zUnits;
};

// The limits and the contour values; false after refusing an edit.
bool ContourSetupModel::ReadLimits(PlotCurve& c) {
  // Remembers the field to return to and plays the sound, so OKBtnClick reports the failure
  // without a second sound.
  auto refuse = [&](ContourField f) {
    RefusedField = f;
    PlaySound(FormatInfo().Sounds[0]);
    return false;
  };
  const ContourField minF[2] = {ContourField::MinX, ContourField::MinY};
  const ContourField maxF[2] = {ContourField::MaxX, ContourField::MaxY};
  for (size_t a = 0; a < 2; ++a) {
    if (!ParseNumber(MinText[a], c.MinV[a])) return refuse(minF[a]);
    // The maximum must lie above the minimum, because later steps divide by their difference.
    if (!ParseNumber(MaxText[a], c.MaxV[a]) || c.MaxV[a] <= c.MinV[a]) return refuse(maxF[a]);
    if (Log[a] && c.MinV[a] <= 0) return refuse(minF[a]);
    if (Log[a] && c.MaxV[a] <= 0) return refuse(maxF[a]);
  }
  if (!ParseNumber(MinText[2], FirstContourV)) return refuse(ContourField::MinZ);
  if (!ParseNumber(MaxText[2], LastContourV) || LastContourV <= FirstContourV) return refuse(ContourField::MaxZ);
  // The 3-D kinds hide the interval fields, so an empty interval is accepted there and becomes a
  // tenth of the range.
  if (IntervalText[2].empty() && Is3DKind(Kind)) {
    IntervalContourV = (LastContourV - FirstContourV) / 10;
  } else if (!ParseNumber(IntervalText[2], IntervalContourV) || IntervalContourV == 0) {
    return refuse(ContourField::IntervalZ);
  }
  // A limit of 0 means that the kind is not checked. A replay skips the check, so a macro is not
  // stopped by the message.
  const int limit = IsBandKind(Kind) ? kBandLevelLimit : Kind == ContourKind::Lines ? kLineLevelLimit : 0;
  if (limit > 0 && !MacroRunning && ContourLevelCount(FirstContourV, LastContourV, IntervalContourV) > limit) {
    SetPlaceholder(1, SmallestContourInterval(FirstContourV, LastContourV, limit));
    Alert(LoadMessage(kMsgIntervalTooSmall), kAlertWarning, true);
    RefusedField = ContourField::IntervalZ;
    return false;
  }
  // The axis intervals; a bad one leaves five steps.
  for (size_t a = 0; a < 2; ++a) {
    const double range = c.MaxV[a] - c.MinV[a];
    double iv = 0;
    if (!ParseNumber(IntervalText[a], iv) || iv <= 0 || iv > range) {
      c.MajorTicks[a] = 5;
      c.Interval[a] = range / 5;
    } else {
      // The tick count is rounded to a whole number within the range of its 16-bit field: a span
      // of 10 with interval 3 gives 3 ticks, while the interval stays 3.
      c.MajorTicks[a] = static_cast<int16_t>(std::clamp<double>(std::nearbyint(range / iv), 1, 32000));
      c.Interval[a] = iv;
    }
  }
  return true;
}

// Writes the choices as KEY=value fields separated by two blanks, the form that ReplayContourLine
// splits again. An empty Z stands for the whole table, and limits appear just when the user has
// edited them.
std::string ContourSetupModel::MacroLine() const {
  const TableRec* t = Table();
  std::string line = "NEWCONTOURPLOT  TABLE='" + (t != nullptr ? t->Name : std::string()) + "'";
  auto name = [&](int item) { return item >= 0 && item < static_cast<int>(Items.size()) ? Items[static_cast<size_t>(item)].Name : ""; };
  line += "  X=" + name(XItem) + "  Y=" + name(YItem) + "  Z=" + (is2D ? std::string() : name(ZItem));
  line += "  TYPE=";
  if (Kind == ContourKind::Lines) line += "Isometric";
  else if (Kind == ContourKind::Bands) line += "ColorBands";
  else if (Kind == ContourKind::Gradient) line += "Gradient";
  else if (Kind == ContourKind::Points3D) line += "3DPoints";
  else line += "3DSurface";
  line += LegendBox ? "  LEGEND=YES" : "  LEGEND=NO";
  line += "  RESOLUTION=" + std::to_string(ResolutionPosition);
  const char* axes = "XYZ";
  for (size_t a = 0; a < 3; ++a) {
    const std::string w(1, axes[a]);
    if (MinChanged[a]) line += "  " + w + "MIN=" + MinText[a];
    if (MaxChanged[a]) line += "  " + w + "MAX=" + MaxText[a];
    if (IntChanged[a]) line += "  " + w + "INT=" + IntervalText[a];
  }
  return line;
}

// Reads the samples from the table into g and thins them; false after a
// message (or a "No" to the missing-data question).
bool ContourSetupModel::Gather(PlotCurve& c, Gathered& g) {
  const TableRec* t = Table();
  if (t == nullptr) return false;
  const bool surface = Kind == ContourKind::Surface3D;
  // Answers whether to go on despite a missing value. One Yes switches the question off until the
  // dialog is opened again. The row is a data row, so Offset is subtracted to name it as the table
  // shows it: with Offset 1, data row 1 is row 0.
  auto askMissing = [&](int row, const std::string& name) {
    if (MacroRunning || !doPlotDataWarnings) return true;
    SetPlaceholder(1, std::to_string(row - Offset) + " for " + name + LoadMessage(kMsgContinuePlottingQuestion));
    SetPlaceholder(2, "");
    if (Alert(LoadMessage(kMsgMissingRow), kAlertWarningYesNo, true) != kModalYes) return false;
    doPlotDataWarnings = false;
    return true;
  };
  auto unitsOf = [&](const TDataLink* col) -> std::string {
    if (col == nullptr) return {};
    // A Parametric column whose variable number lies outside the main block has no units to look
    // up.
    if (TN == kTableParametric && (col->VarNo < 1 || col->VarNo > MainBlock().NVars())) return {};
    return t->ColumnUnits(col->Column);
  };
  if (is2D) {
    // Counted in 64 bits before the table is read, so that a large selection cannot overflow an
    // int.
    const long long n = static_cast<long long>(LastCol - FirstCol + 1) * (c.LastRun - c.FirstRun + 1);
    if (n <= kMinContourSamples - 1) {
      Alert(LoadMessage(kMsgTooLittleContourData), kAlertError, true);
      return false;
    }
    ContourAxisVar[2] = ContourAxisVar[3] = -99;
    const bool logX = c.LogLinear[0] != 0, logY = c.LogLinear[1] != 0;
    for (int col = FirstCol; col <= LastCol; ++col) {
      const TDataLink* d = t->Col(col);
      if (d == nullptr) continue;
      // Spreads the columns evenly between the X limits: column 3 of 1 to 5 lies halfway, at 3 for
      // limits 1 to 5. A logarithmic axis spreads the logarithms instead, so with limits 1 and 100
      // that column lies at 10. OKBtnClick has refused fewer than two columns or rows, so neither
      // divisor is zero.
      const double fx = static_cast<double>(col - FirstCol) / (LastCol - FirstCol);
      const double x = logX ? PlotPower(10, PlotLog10(c.MinV[0]) + fx * (PlotLog10(c.MaxV[0]) - PlotLog10(c.MinV[0])))
                            : c.MinV[0] + fx * (c.MaxV[0] - c.MinV[0]);
      for (int r = c.FirstRun; r <= c.LastRun; ++r) {
        const double v = r < static_cast<int>(d->Data.size()) ? d->Data[static_cast<size_t>(r)] : kNotSet;
        if (IsBlank(v)) {
          if (!askMissing(r, d->Name())) return false;
          continue;
        }
        const double fy = static_cast<double>(r - c.FirstRun) / (c.LastRun - c.FirstRun);
        const double y = logY ? PlotPower(10, PlotLog10(c.MinV[1]) + fy * (PlotLog10(c.MaxV[1]) - PlotLog10(c.MinV[1])))
                              : c.MinV[1] + fy * (c.MaxV[1] - c.MinV[1]);
        g.s.X.push_back(x);
        g.s.Y.push_back(y);
        g.s.Z.push_back(v);
      }
    }
  } else {
    const int colorItem = surface ? ZAxisColorItemIndex : -1;
    g.ownColor = colorItem >= 0 && colorItem != ZItem && colorItem < static_cast<int>(Items.size());
    // An item of -1 leaves its column pointer null, and the loops below pass over it.
    const int items[4] = {XItem, YItem, ZItem, g.ownColor ? colorItem : -1};
    std::array<const TDataLink*, 4> cols{};
    for (size_t k = 0; k < 4; ++k) {
      if (items[k] < 0) continue;
      cols[k] = t->Col(ColumnOfItem(items[k]));
      if (cols[k] == nullptr) {
        SetPlaceholder(1, Items.empty() ? "AxisVar=" + std::to_string(ContourAxisVar[k]) : Items[static_cast<size_t>(std::max(0, items[k]))].Name);
        SetPlaceholder(2, ValidTableKind(TN) ? "the " + TableKindName(TN) : "TN=" + std::to_string(TN));
        SetPlaceholder(3, "named " + t->Name);
        Alert(LoadMessage(kMsgColumnNamedNotFound), kAlertWarningOkCancel, true);
        return false;
      }
    }
    g.xUnits = unitsOf(cols[0]);
    g.yUnits = unitsOf(cols[1]);
    g.zUnits = unitsOf(cols[2]);
    if (g.ownColor) {
      g.colorName = Items[static_cast<size_t>(colorItem)].Name;
      g.colorUnits = unitsOf(cols[3]);
    }
    for (int r = c.FirstRun; r <= c.LastRun; ++r) {
      double v[4] = {0, 0, 0, 0};
      bool blank = false;
      for (size_t k = 0; k < 4; ++k) {
        if (cols[k] == nullptr) continue;
        v[k] = r < static_cast<int>(cols[k]->Data.size()) ? cols[k]->Data[static_cast<size_t>(r)] : kNotSet;
        if (IsBlank(v[k])) {
          // The question is asked for the first blank in a row; further blanks in the same row are
          // passed over. The whole row is then left out, which keeps the sample lists equally
          // long.
          if (!blank && !askMissing(r, Items[static_cast<size_t>(items[k])].Name)) return false;
          blank = true;
        }
      }
      if (blank) continue;
      g.s.X.push_back(v[0]);
      g.s.Y.push_back(v[1]);
      g.s.Z.push_back(v[2]);
      if (g.ownColor) g.s.C.push_back(v[3]);
    }
  }
  // Logarithmic axes of a 3-D plot: the plot is made over the logarithms.
  if (c.PlotType == static_cast<uint8_t>(PlotKind::Plot3D))
    for (size_t k = 0; k < 2; ++k) {
      if (c.LogLinear[k] == 0) continue;
      // The limits change together with the samples, and OKBtnClick builds its grid rectangle from
      // them after this method, so the grid lies in the same logarithmic coordinates.
      c.MinV[k] = PlotLog10(c.MinV[k]);
      c.MaxV[k] = PlotLog10(c.MaxV[k]);
      for (double& v : k == 0 ? g.s.X : g.s.Y) v = PlotLog10(v);
    }
  const GridRect rect{c.MinV[0], c.MaxV[0], c.MinV[1], c.MaxV[1]};
  if (!ThinScatteredPoints(g.s, rect, NGridX) || g.s.Count() == 0) {
    Alert(LoadMessage(kMsgTooLittleContourData), kAlertError, true);
    return false;
  }
  return true;
}

void ContourSetupModel::AddTitles(PlotTab& tab, const PlotCurve& c, bool firstCurve) {
  // An updated plot keeps the titles that it has, including any changes the user made to them.
  if (isUpdate) return;
  PlotList& plots = Plots();
  const FormatInfoRec& f = FormatInfo();
  const TextMeasure& m = Measure();
  const int w = m.CharWidth(), h = m.TextHeight();
  const bool threeD = Is3DKind(Kind);
  const bool firstPoints = Kind == ContourKind::Points3D && firstCurve;
  // A 3-D plot gets its titles when the legend is on or when it is the first points curve.
  const bool titles3D = LegendBox || firstPoints;
  auto withUnits = [&](std::string text, const std::string& units) {
    if (TN == kTableParametric && !units.empty()) text += "  [" + units + "]";
    return text;
  };
  const SmallRect r = tab.Settings.PlotClipRect;
  auto push = [&](const std::string& text, uint8_t orientation, int font, int size, int style, int left, int top) {
    PlotText x = plots.NewText(-999, text, orientation, 0, static_cast<int16_t>(font), static_cast<int16_t>(size),
                               static_cast<int16_t>(style), 0, false);
    x.theRect = {static_cast<int16_t>(left), static_cast<int16_t>(top), 999, 999};
    x.myCopyRect = x.theRect;
    tab.Texts.push_back(x);
    // Returns the position instead of a reference, since adding another text can move the stored
    // ones.
    return tab.Texts.size() - 1;
  };
  const DecForm yf{static_cast<uint8_t>(c.Style[1] == 1 ? 1 : c.Style[1] == 3 ? 3 : 0), c.PlotDigits[1]};
  // Estimates the room for the axis numbers. The wider of the two limits counts, so that the Y
  // title clears the longest label.
  auto labelWidth = [&](double v) { return static_cast<int>(FormatNumber(v, yf).size()) * w + 20; };
  const int L = std::max(labelWidth(c.MaxV[1]), labelWidth(c.MinV[1]));
  if (is2D) {
    if (threeD || isOverlay) return;
    const size_t x = push("Column", 0, f.AxisFontNo[1], f.AxisSizeNo[1], 1,
                          (r.Left + r.Right + 1) / 2 - m.TextWidth(kFontNormal, "Column") / 2, h * 6 / 5 + r.Bottom);
    tab.Texts[x].IsAxisTitle = 1;
    const size_t y = push("Row", kVerticalText, f.AxisFontNo[2], f.AxisSizeNo[2], 1, std::max(5, r.Left - L - 5),
                          (r.Top + r.Bottom) / 2 - m.TextWidth(kFontNormal, "Row") / 2);
    tab.Texts[y].IsAxisTitle = 2;
    return;
  }
  if (threeD && !titles3D) return;
  const std::string xName = FixedVarName(c.AxisName[0]), yName = FixedVarName(c.AxisName[1]);
  if (firstCurve) {
    std::string text = threeD && !isOverlay ? "x-axis: " + MinText[0] + " < " + xName + " < " + MaxText[0] : xName;
    text = withUnits(text, c.AxisUnits[0]);
    const int left = threeD ? 10 : (r.Left + r.Right + 1) / 2 - m.TextWidth(kFontNormal, text) / 2;
    const int top = threeD ? 25 : h * 9 / 5 + r.Bottom;
    const size_t x = push(text, 0, f.AxisFontNo[1], f.AxisSizeNo[1], 0, left, top);
    tab.Texts[x].IsAxisTitle = threeD ? 0 : 1;
  }
  // A curve on the second Y scale gets a title of its own, even when the plot already has curves.
  if (firstCurve || c.YScale == 2) {
    const bool form3D = threeD && !isOverlay;
    std::string text = form3D ? "y-axis: " + MinText[1] + " < " + yName + " < " + MaxText[1] : yName;
    text = withUnits(text, c.AxisUnits[1]);
    int left = c.YScale == 1 ? r.Left - L - static_cast<int>(std::lround(1.5 * h)) : r.Right + L - h;
    left = std::max(5, left);
    int top = (r.Top + r.Bottom) / 2 - m.TextWidth(kFontNormal, text) / 2;
    // The titles of a 3-D plot are stacked at the top left below the X title at 25. With text size
    // 12, Y stands at 40, Z at 55 and the colour at 70.
    if (threeD) {
      left = 10;
      top = f.AxisSizeNo[2] + 28;
    }
    const size_t y = push(text, form3D ? 0 : kVerticalText, f.AxisFontNo[2], f.AxisSizeNo[2], 0, left, top);
    tab.Texts[y].IsAxisTitle = threeD ? 0 : (c.YScale == 2 ? 3 : 2);
  }
  if (threeD && !isOverlay) {
    const std::string z = withUnits("z-axis: " + MinText[2] + " < " + FixedVarName(c.ContourVarAxisName) + " < " + MaxText[2],
                                    zUnits_);
    push(z, 0, f.AxisFontNo[2], f.AxisSizeNo[2], 0, 10, 2 * f.AxisSizeNo[2] + 31);
    // The colour gets a line of its own when it shows a variable other than Z.
    if (!c.ContourColorVarName.empty() && c.ContourColorVarName != c.ContourVarAxisName) {
      const DecForm a4{DecStyle::Auto, 4};
      const std::string col = withUnits("color: " + FormatNumber(tMinV[3], a4) + " < " +
                                            FixedVarName(c.ContourColorVarName) + " < " + FormatNumber(tMaxV[3], a4),
                                        colorUnits_);
      push(col, 0, f.AxisFontNo[2], f.AxisSizeNo[2], 0, 10, 3 * f.AxisSizeNo[2] + 34);
    }
  }
}

void ContourSetupModel::AddContourLabel(PlotTab& tab, const PlotCurve& c, double level) {
  if (!LegendBox || c.NPts < 1) return;
  const FormatInfoRec& f = FormatInfo();
  const size_t mid = static_cast<size_t>(std::max(0, c.NPts / 2 - 1));
  const int size = f.AxisSizeNo[1] - 1;
  const std::string text = FormatNumber(level, kAuto3);
  PlotText t = Plots().NewText(-999, text, 0, 0, f.AxisFontNo[1], static_cast<int16_t>(size), 0, 0, true);
  // The label's room (a width per character and a line height) must lie
  // inside the plot frame: the point of the curve nearest its middle whose
  // label fits is taken, and a label that fits nowhere is moved inside.
  const int w = 7 * static_cast<int>(text.size()) + 4, h = size + 6;
  // Maps a point of the curve to screen positions. V0 is the bottom of the frame and VMax the top,
  // so a larger y gives a smaller vertical position; half the text size then centres the label on
  // the line.
  auto place = [&](size_t k) {
    const double fx = (c.X[k] - c.MinV[0]) / (c.MaxV[0] - c.MinV[0]);
    const double fy = (c.Y[k] - c.MinV[1]) / (c.MaxV[1] - c.MinV[1]);
    return std::pair<int, int>{static_cast<int>(std::lround(fx * (tab.HMax - tab.H0))) + tab.H0,
                               static_cast<int>(std::lround(fy * (tab.VMax - tab.V0))) + tab.V0 - size / 2 - 1};
  };
  auto inside = [&](std::pair<int, int> p) {
    return p.first >= tab.H0 + 2 && p.first + w <= tab.HMax - 2 && p.second >= tab.VMax + 2 && p.second + h <= tab.V0 - 2;
  };
  const size_t count = std::min(static_cast<size_t>(c.NPts), std::min(c.X.size(), c.Y.size()));
  std::pair<int, int> at = place(std::min(mid, count - 1));
  // Searches outwards from the middle, trying the later point before the earlier one at the same
  // distance, and stops at the first place that fits.
  for (size_t d = 0; d < count && !inside(at); ++d) {
    if (mid + d < count && inside(place(mid + d))) at = place(mid + d);
    else if (d <= mid && inside(place(mid - d))) at = place(mid - d);
  }
  // The upper bound is raised to the lower one when the label is larger than the frame, because
  // clamp needs its bounds in order.
  const int left = std::clamp(at.first, tab.H0 + 2, std::max<int>(tab.H0 + 2, tab.HMax - 2 - w));
  const int top = std::clamp(at.second, tab.VMax + 2, std::max<int>(tab.VMax + 2, tab.V0 - 2 - h));
  t.theRect = {static_cast<int16_t>(left), static_cast<int16_t>(top), 999, 999};
  t.myCopyRect = t.theRect;
  tab.Texts.push_back(t);
}

bool ContourSetupModel::OKBtnClick() {
  RefusedField = ContourField::None;
  Aborted = false;
  ClearError();
  PlotList& plots = Plots();
  ContourKeptSettings& kept = ContourKept();
  // Current counts from 0 and the plot numbers from 1.
  if (plots.CurrentTab() != nullptr) plots.Freshen(plots.Current + 1);
  const int holdCurrent = plots.Current;
  const bool creating = !isUpdate && !isOverlay;
  if (creating && !RoomForAnotherPlot(plots)) return false;
  // The new tab is made before the input is checked, so from here on every refusal must go through
  // fail, which removes it again.
  if (creating) {
    plots.CreateTab();
    PlotNumber = plots.Count();
    plots.Select(PlotNumber - 1);
  } else {
    PlotNumber = plots.Current + 1;
    if (plots.Tab(PlotNumber) == nullptr) return false;
  }
  auto fail = [&](ContourField f, bool sound) {
    if (RefusedField == ContourField::None) RefusedField = f;
    if (sound) PlaySound(FormatInfo().Sounds[0]);
    if (creating && plots.Tab(PlotNumber) != nullptr) {
      // Removing the tab shifts the numbers, so the windows are numbered anew and the plot that
      // was in front is selected again. An update or overlay has made no tab and leaves the plot
      // standing.
      plots.Dispose(PlotNumber);
      for (int i = 0; i < plots.Count(); ++i) plots.Tabs[static_cast<size_t>(i)].PlotWindowNo = i + 1;
      if (holdCurrent >= 0 && holdCurrent < plots.Count()) plots.Select(holdCurrent);
      PlotNumber = holdCurrent + 1;
    }
    return false;
  };
  // If the colour variable is in the list, it is stored and the Z variable put back, so that ZItem
  // below means the Z axis.
  if (ChoosingColor && Kind == ContourKind::Surface3D) GroupBox3Click(true);
  const TableRec* t = Table();
  if (t == nullptr || XItem < 0 || YItem < 0 || (ZItem < 0 && !is2D)) return fail(ContourField::Data, true);
  Offset = TN == kTableArrays ? 1 - t->MinArrayNumber : 0;

  // Rows and columns.
  int first = SpinFirst, last = SpinLast;
  if (is2D) {
    int fc = 1, lc = t->NC();
    if (!ParseInt(FirstCol2D, fc)) fc = 1;
    FirstCol = std::max(1, fc);
    // A last column that cannot be read or lies outside the table falls back to the end of the
    // table.
    if (!ParseInt(LastCol2D, lc) || lc < FirstCol || lc > t->NC()) lc = t->NC();
    LastCol = lc;
    if (FirstCol >= LastCol) return fail(ContourField::LastCol, true);
    if (!ParseInt(FirstRow2D, first)) first = SpinFirst;
    if (!ParseInt(LastRow2D, last)) last = SpinLast;
  }
  if (first + Offset < 1 || first + Offset > t->NR) return fail(ContourField::FirstRow, true);
  if (last < first) return fail(ContourField::LastRow, true);
  const int firstRun = first + Offset;
  // A last row beyond the table is cut back. An Arrays table from index 0 with 5 rows has Offset
  // 1, so a last row of 9 becomes 4 and then data row 5.
  const int lastRun = std::min(t->NR - Offset, last) + Offset;
  if (firstRun >= lastRun) return fail(ContourField::LastRow, true);

  // The template curve.
  kept.LastContourLegend = LegendBox;
  // A copy, because the curve on the tab is overwritten further down while its grid lines and Y
  // array are still needed.
  const PlotCurve old = isUpdate && !plots.Tab(PlotNumber)->Curves.empty() ? plots.Tab(PlotNumber)->Curves[0] : PlotCurve{};
  PlotCurve c;
  c.TableNo = static_cast<int16_t>(TN);
  c.PlotTableID = CurrentTableID(TN);
  c.YScale = 1;
  c.XScale = 1;
  c.LineNo = 1;
  c.SymbolShowEvery = 1;
  c.ContourColorVarNo = -1;
  c.IdenticalUpperandLowerUncertainty = true;
  c.FirstRun = static_cast<int16_t>(firstRun);
  c.LastRun = static_cast<int16_t>(lastRun);
  c.AxisName[0] = Items[static_cast<size_t>(XItem)].Name.substr(0, 30);
  c.AxisName[1] = Items[static_cast<size_t>(YItem)].Name.substr(0, 30);
  if (!is2D && ZItem >= 0) c.ContourVarAxisName = Items[static_cast<size_t>(ZItem)].Name.substr(0, 30);
  ContourAxisVar[0] = AxisVarOfItem(XItem);
  ContourAxisVar[1] = AxisVarOfItem(YItem);
  ContourAxisVar[2] = is2D ? -99 : AxisVarOfItem(ZItem);
  c.AxisVar[0] = static_cast<int16_t>(ContourAxisVar[0]);
  c.AxisVar[1] = static_cast<int16_t>(ContourAxisVar[1]);
  c.ContourVarNo = static_cast<int16_t>(ContourAxisVar[2]);
  for (size_t a = 0; a < 2; ++a) {
    const DecForm f = FormOf(StyleLetter[a], Digits[a]);
    c.Style[a] = f.Style;
    c.PlotDigits[a] = f.Digits;
    c.LogLinear[a] = Log[a] ? 1 : 0;
    c.MinorTicks[a] = 1;
  }
  c.GridLines[0] = isUpdate ? old.GridLines[0] : Grid[0];
  c.GridLines[1] = Grid[1];
  if (Kind == ContourKind::Points3D) {
    c.YScale = 2;
    c.ColorNo = static_cast<int16_t>(PointColor);
    c.LineNo = static_cast<int16_t>(PointLine);
    c.SymbolSize = static_cast<int16_t>(PointSize);
    c.SymbolNo = static_cast<int16_t>(PointSymbol);
  }
  if (Kind == ContourKind::Surface3D && !is2D && ZAxisColorItemIndex >= 0) {
    c.ContourColorVarNo = static_cast<int16_t>(ContourAxisVar[3]);
    ContourAxisVar[3] = AxisVarOfItem(ZAxisColorItemIndex);
    c.ContourColorVarName = Items[static_cast<size_t>(ZAxisColorItemIndex)].Name.substr(0, 30);
  }
  // The limits must be read before Gather, which places whole-table samples by them and thins the
  // samples within them.
  if (!ReadLimits(c)) return fail(RefusedField, false);

  // Recorded once the limits are accepted and before the data is read.
  if (Recorder().Recording()) Recorder().Record(MacroLine());

  // Maps the resolution slider from 0..101 to 50..100 grid steps; integer division makes 50 into
  // 74.
  NGridX = ResolutionPosition * 50 / kResolutionMax + 50;
  switch (Kind) {
    case ContourKind::Lines: c.PlotType = static_cast<uint8_t>(PlotKind::ContourPlot); break;
    case ContourKind::Bands:
    case ContourKind::Gradient: c.PlotType = static_cast<uint8_t>(PlotKind::BandedPlot); break;
    default: c.PlotType = static_cast<uint8_t>(PlotKind::Plot3D); break;
  }
  c.AxisUnits = {};
  Gathered g;
  if (!Gather(c, g)) return fail(ContourField::Data, false);
  c.AxisUnits[0] = g.xUnits.substr(0, 30);
  c.AxisUnits[1] = g.yUnits.substr(0, 30);
  zUnits_ = g.zUnits;
  colorUnits_ = g.colorUnits;
  // A 3-D plot of a whole table has no columns to name its axes, so it uses plain letters, and the
  // height serves as the colour too.
  if (is2D && Is3DKind(Kind)) {
    c.AxisName = {"X", "Y"};
    c.ContourVarAxisName = "Z";
    c.ContourColorVarName = "Z";
    ContourAxisVar[2] = 1;
    ContourAxisVar[3] = ContourAxisVar[2];
  }

  // Gridding.
  const GridRect rect{c.MinV[0], c.MaxV[0], c.MinV[1], c.MaxV[1]};
  ZGrid grid;
  kept.LastContourSmoothing = SmoothPosition;
  Sigma = SmoothPosition / 50.0;
  kept.LastContourResolution = ResolutionPosition;
  kept.LastContour2DTable = is2D;
  // A points plot draws the samples themselves and skips the fit.
  if (IsGridded(Kind)) {
    const bool colorGrid = Kind == ContourKind::Surface3D && g.ownColor;
    // tMinV[3] and tMaxV[3] go on from here to the surface settings and to the colour title.
    if (colorGrid) NormaliseColors(g.s.C, tMinV[3], tMaxV[3]);
    grid.Resize(NGridX, colorGrid);
    GridOutcome o;
    std::string size;
    // Contour lines of samples on a rectangular grid (a table of runs over
    // two inputs) follow the samples themselves; a fitted surface would bend
    // them away from the data near the edges.
    if (Kind == ContourKind::Lines && GridFromRectangularSamples(g.s, rect, grid)) {
      o = GridOutcome::Done;
    } else if (Method == 1) {
      o = GridByBiquadratic(g.s, rect, grid, Progress);
    } else {
      MergeCoincidentPoints(g.s);
      o = GridByRadialBasis(g.s, rect, Sigma, grid, Progress, &size);
    }
    // The progress display is taken down before any of the messages below can appear.
    if (Progress != nullptr) Progress->HideProgress();
    switch (o) {
      case GridOutcome::Done: break;
      case GridOutcome::Aborted:
        Aborted = true;
        return fail(ContourField::Data, false);
      case GridOutcome::Singular:
        Alert(LoadMessage(Method == 1 ? kMsgPlotSingularity : kMsgSingular), kAlertError, true);
        return fail(ContourField::Data, false);
      case GridOutcome::NoMemory:
        SetPlaceholder(1, "75 (a matrix of " + size + " values)");
        Alert(LoadMessage(kMsgOutOfMemoryNumber), kAlertWarningOkCancel, true);
        return fail(ContourField::Data, false);
    }
  }

  // The curves.
  PlotTab& tab = *plots.Tab(PlotNumber);
  const bool firstCurve = creating || tab.Curves.empty();
  // The frame is set for a tab without curves; an overlay or update must keep the frame that its
  // curves were drawn in.
  if (creating || (!isUpdate && tab.Curves.empty())) {
    const FormatInfoRec& f = FormatInfo();
    const int top = f.PlotTop + plots.TabStripHeight;
    tab.Settings.PlotClipRect = {f.PlotLeft, static_cast<int16_t>(top), static_cast<int16_t>(f.PlotLeft + f.PlotWidth),
                                 static_cast<int16_t>(top + f.PlotHeight)};
    tab.H0 = f.PlotLeft;
    tab.HMax = static_cast<int16_t>(f.PlotLeft + f.PlotWidth);
    tab.VMax = static_cast<int16_t>(top);
    tab.V0 = static_cast<int16_t>(top + f.PlotHeight);
  }
  c.CanSmooth = static_cast<uint8_t>(Kind == ContourKind::Points3D ? 0 : SmoothPosition);
  // The curves of an overlay continue the numbering, so after curve 4 the new ones are 5, 6 and so
  // on.
  const int basePlotNo = isOverlay && !tab.Curves.empty() ? tab.Curves.back().PlotNo : 0;
  std::vector<PlotCurve> made;
  const Surface3DSettings z3{FirstContourV, LastContourV, IntervalContourV, LegendBox, g.ownColor,
                             g.ownColor ? tMinV[3] : FirstContourV, g.ownColor ? tMaxV[3] : LastContourV};
  std::vector<std::pair<size_t, double>> labels;
  switch (Kind) {
    case ContourKind::Surface3D:
      BuildSurfaceCurve(c, grid, rect, z3);
      made.push_back(c);
      break;
    case ContourKind::Points3D: {
      Box3D box{c.MinV[0], c.MaxV[0], c.MinV[1], c.MaxV[1], FirstContourV, LastContourV};
      BuildPointsCurve(c, g.s, box, z3);
      made.push_back(c);
      break;
    }
    case ContourKind::Bands:
    case ContourKind::Gradient: {
      BandedSettings b{FirstContourV, LastContourV, IntervalContourV, Kind == ContourKind::Gradient, ContourAxisVar};
      // The old Y array, which holds the settings of a banded plot, is handed on to the builder
      // for an update.
      if (isUpdate) c.Y = old.Y;
      BuildBandedCurve(c, grid, rect, b, isUpdate);
      made.push_back(c);
      tab.Settings.BandedLegend = kept.LastContourLegend;
      if (creating && tab.Settings.BandedLegend) {
        // The colour legend stands right of the plot where a new tab's tool
        // bar would go: the bar and the window move past the legend's labels.
        tab.Settings.ToolBar_Left = static_cast<int16_t>(tab.HMax + 120);
        tab.Settings.PlotWindowWidth = static_cast<int16_t>(tab.HMax + 205);
      }
      break;
    }
    case ContourKind::Lines: {
      std::vector<double> xs, ys;
      for (double level : ContourLevels(FirstContourV, LastContourV, IntervalContourV)) {
        TraceContourLevel(grid, rect, level, xs, ys);
        // A level that gives two points or fewer makes no curve, so the number of curves can be
        // below the number of levels.
        if (xs.size() <= 2) continue;
        PlotCurve k = c;
        k.X = xs;
        k.Y = ys;
        k.NPts = static_cast<int16_t>(std::min<size_t>(xs.size(), kMaxPlotPoints));
        k.X.resize(static_cast<size_t>(k.NPts));
        k.Y.resize(static_cast<size_t>(k.NPts));
        made.push_back(std::move(k));
        // Each label remembers its curve by position and its level, since the curves of skipped
        // levels are not in the list.
        labels.emplace_back(made.size() - 1, level);
      }
      break;
    }
  }
  // No level crossed the grid. For a new plot this also removes the empty tab.
  if (made.empty()) return fail(ContourField::Data, false);
  for (size_t i = 0; i < made.size(); ++i) {
    made[i].PlotNo = static_cast<int16_t>(basePlotNo + static_cast<int>(i) + 1);
    made[i].AnimateOrder = made[i].PlotNo;
  }
  // An update replaces the first curve and puts any further new ones right behind it, ahead of the
  // curves already on the plot. An overlay adds at the end.
  if (isUpdate) {
    tab.Curves[0] = made[0];
    tab.Curves.insert(tab.Curves.begin() + 1, made.begin() + 1, made.end());
  } else if (isOverlay) {
    tab.Curves.insert(tab.Curves.end(), made.begin(), made.end());
  } else {
    tab.Curves = made;
  }
  AddTitles(tab, made[0], firstCurve);
  for (const auto& [i, level] : labels) AddContourLabel(tab, made[i], level);

  // The tab.
  tab.UserCaption = Title.substr(0, 80);
  tab.Settings.UserCaption = tab.UserCaption;
  tab.Settings.Description = Description.substr(0, 255);
  tab.Settings.PrintDescription = PrintDescription;
  kept.LastContourTable = TN;
  kept.LastContourXItem = XItem;
  kept.LastContourYItem = YItem;
  kept.LastContourZItem = ZItem;
  kept.LastContourMethod = Method;
  kept.LastContourTableTab = TableTab;
  kept.IsBandedPlot = IsBandKind(Kind);
  kept.Is3DSurfacePlot = Kind == ContourKind::Surface3D;
  kept.Is3DPointsPlot = Kind == ContourKind::Points3D;
  // Leaves the tab and the items in the curve for FormActivate to find on a later update. The size
  // test protects a Y array that is too short for them.
  if (IsBandKind(Kind)) {
    std::vector<double>& y = tab.Curves[0].Y;
    const double marks[5] = {999, static_cast<double>(TableTab), static_cast<double>(XItem), static_cast<double>(YItem),
                             static_cast<double>(ZItem)};
    for (size_t i = 0; i < 5 && 20 + i < y.size(); ++i) y[20 + i] = marks[i];
  }
  MarkDocumentChanged();
  plots.Select(PlotNumber - 1);
  if (Is3DKind(Kind) && !isOverlay) {
    tab.Settings.BandedLegend = false;
    View3DState v;
    v.gridX = v.gridY = v.gridZ = true;
    v.axisScales = v.axisNames = v.perspective = false;
    v.axes = LegendBox ? 1 : 2;
    v.coloring = SurfaceColoring::Rainbow;
    v.gridPosition = {-500, -500, -500};
    v.focalLength = 150;
    v.resolution = 50;
    v.colorBar = 500;
    // The curve of a 3-D plot carries its view: entries 5 to 7 of X hold the camera and those of Y
    // the scaling, entries 8 and 9 the sampling. The surface and points builders must therefore
    // fill at least ten entries.
    v.camera = {made[0].X[5], made[0].X[6], made[0].X[7]};
    v.scaling = {made[0].Y[5], made[0].Y[6], made[0].Y[7]};
    v.samplingX = {made[0].X[8], made[0].X[9]};
    v.samplingY = {made[0].Y[8], made[0].Y[9]};
    Plot3DView stored = StoredViewOf(v, tab);
    stored.Left = 0;
    stored.Top = 0;
    stored.Width = 900;
    stored.Height = 750;
    plots.Freshen(PlotNumber, &stored);
  } else {
    plots.Freshen(PlotNumber);
  }
  // If the dialog stays open, a further OK adds to the plot just made instead of creating another
  // one.
  isOverlay = true;
  return true;
}

// ---- Replay ------------------------------------------------------------------------

bool ReplayContourLine(const std::string& line, ProgressHost* progress) {
  // Fields are separated by two blanks: KEY=value.
  std::vector<std::pair<std::string, std::string>> fields;
  // Splits at two blanks, so single blanks inside a table name survive. The text before the first
  // pair must be the command word, in any case of letters.
  size_t p = line.find("  ");
  if (p == std::string::npos || UpperName(line.substr(0, p)) != "NEWCONTOURPLOT") return false;
  while (p != std::string::npos) {
    const size_t start = p + 2;
    const size_t next = line.find("  ", start);
    const std::string part = line.substr(start, next == std::string::npos ? std::string::npos : next - start);
    const size_t eq = part.find('=');
    // Cuts at the first equals sign, so a value may contain further ones.
    if (eq != std::string::npos) fields.emplace_back(UpperName(part.substr(0, eq)), part.substr(eq + 1));
    p = next;
  }
  auto field = [&](const char* key, std::string& out) {
    for (const auto& [k, v] : fields)
      if (k == key) {
        out = v;
        return true;
      }
    return false;
  };
  std::string table, x, y, z, type, legend, resolution;
  if (!field("TABLE", table)) return false;
  if (table.size() >= 2 && table.front() == '\'' && table.back() == '\'') table = table.substr(1, table.size() - 2);
  int kind = 0, id = 0;
  // The kinds are tried in order and the first that has a table of this name is used.
  for (int k = 1; k <= 4 && kind == 0; ++k)
    if (const int e = ExistingName(k, table); e > 0) {
      kind = k;
      id = e;
    }
  if (kind == 0) return false;
  // Must come before FormActivate, which in a replay opens on the table currently selected for the
  // kind.
  SelectTable(kind, id);
  ContourSetupModel m;
  m.MacroRunning = true;
  m.Progress = progress;
  ContourKept().LastContourTable = kind;
  if (!m.FormActivate(ContourSetupModel::Mode::New)) return false;
  m.ChooseTableKind(kind);
  m.ChooseTableTab(id - 1);
  field("X", x);
  field("Y", y);
  field("Z", z);
  field("TYPE", type);
  // A line without a known kind word (an empty TYPE, as older recordings of a
  // 3-D surface have) builds a 3-D surface.
  const std::string t = UpperName(type);
  m.SetKind(t == "ISOMETRIC"    ? ContourKind::Lines
            : t == "COLORBANDS" ? ContourKind::Bands
            : t == "GRADIENT"   ? ContourKind::Gradient
            : t == "3DPOINTS"   ? ContourKind::Points3D
                                : ContourKind::Surface3D);
  const int xi = ListIndexOfName(m.Items, x), yi = ListIndexOfName(m.Items, y);
  if (xi < 0 || yi < 0) return false;
  m.ChooseX(xi);
  m.ChooseY(yi);
  // An empty Z stands for the whole table, as MacroLine writes it.
  if (z.empty()) {
    m.TableRBClick();
  } else {
    const int zi = ListIndexOfName(m.Items, z);
    if (zi < 0) return false;
    if (m.is2D) m.ColumnsRBClick();
    m.ChooseZ(zi);
  }
  if (field("LEGEND", legend)) m.LegendBox = UpperName(legend) == "YES";
  int res = 0;
  if (field("RESOLUTION", resolution) && ParseInt(resolution, res)) m.ResolutionPosition = std::clamp(res, 0, kResolutionMax);
  const char* axes = "XYZ";
  // The limits come last, because choosing the tab and the columns scales the axes again and would
  // overwrite them. Going through EditLimit also marks them as edited.
  for (int a = 0; a < 3; ++a) {
    const std::string w(1, axes[a]);
    std::string v;
    if (field((w + "MIN").c_str(), v)) m.EditLimit(a + 1, 0, v);
    if (field((w + "MAX").c_str(), v)) m.EditLimit(a + 1, 1, v);
    if (field((w + "INT").c_str(), v)) m.EditLimit(a + 1, 2, v);
  }
  return m.OKBtnClick();
}

}  // namespace zor
