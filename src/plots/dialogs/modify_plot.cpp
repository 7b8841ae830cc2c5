/*
 * Holds the working state of a dialog that edits one plot tab in place. Open copies the tab and
 * fills plain fields from its current curve; the controls change those fields, and
 * StoreCurveSettings writes them back to the curve and the tab before another curve is shown or
 * the dialog ends. List rows reach curves through order_, while ids_ gives each curve a number
 * that survives reordering and deletion. New data sources wait in changes_ until FixHotWireUpdate
 * reads their points or DropDataChanges takes them back. Ok settles the edits and Cancel puts the
 * copy back, and a null tab_ means that no tab is open.
 */
#include "plots/dialogs/modify_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/commands.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/greek_names.h"
#include "core/message_ids.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/text_measure.h"
#include "core/text_query.h"
#include "core/textutil.h"
#include "core/values.h"
#include "core/varupkeep.h"
#include "plots/dialogs/curve_settings.h"
#include "plots/draw/plot_canvas.h"
#include "plots/window/keep_on_data.h"
#include "plots/window/plot_geometry.h"
#include "tables/table_model.h"

namespace zor {
namespace {

constexpr uint8_t kHorizontalText = 0, kVerticalText = 1;
// A right Y axis title stands this far right of the plot rectangle.
constexpr int kY2TitleOffset = 55;
// The smallest plot width and height, in inches.
constexpr double kMinPlotInches = 0.5;

// Plot coordinates and row numbers are stored in 16 bits, so a value out of range stops at the
// limit instead of wrapping: 40000 becomes 32767.
int16_t Sat16(long v) { return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767)); }

bool IsBandedCurve(const PlotCurve& c) { return c.PlotType == static_cast<uint8_t>(PlotKind::BandedPlot); }

std::string FixedText(double v, int decimals) {
  return FormatReal(DecForm{DecStyle::FixedDecimal, static_cast<int16_t>(decimals)}, v);
}

// The right Y axis title's name: Greek names in the Symbol font, the first
// "_@" a line break.
std::string AxisTitleMarkup(std::string name) {
  if (FormatInfo().ShowSubscripts) {
    bool greek = false;
    // GreekName works on a copy, so a name that is not Greek keeps its spelling.
    std::string coded = name;
    GreekName(coded, -1, greek);
    if (greek) name = "\\s" + coded + "\\";
  }
  // The replacement is a backslash followed by the letter n, two characters of markup and not a
  // newline character, so the name keeps its length.
  if (const size_t p = name.find("_@"); p != std::string::npos) name.replace(p, 2, "\\n");
  return name;
}

// Both axes of a curve trade places in full: points, error bars, limits, names and number formats.
// A per-axis field left out here would stay with the wrong axis after an exchange. A second call
// brings the values back, except for a number style overwritten by the NoShow rule below.
void SwapAxes(PlotCurve& c) {
  std::swap(c.X, c.Y);
  std::swap(c.Uncertainty[0], c.Uncertainty[1]);
  std::swap(c.MUncertainty[0], c.MUncertainty[1]);
  std::swap(c.DoUncertainty[0], c.DoUncertainty[1]);
  // The error bar arrays hold four entries, with 0 and 2 for X and 1 and 3 for Y. The loop
  // therefore swaps 0 with 1, then 2 with 3.
  for (size_t side = 0; side < 2; ++side) {
    const size_t a = side * 2, b = side * 2 + 1;
    std::swap(c.ErrorBarButtonNo[a], c.ErrorBarButtonNo[b]);
    std::swap(c.ErrorBarTableNo[a], c.ErrorBarTableNo[b]);
    std::swap(c.ErrorBarColumnNo[a], c.ErrorBarColumnNo[b]);
    std::swap(c.ErrorBarTableIDNo[a], c.ErrorBarTableIDNo[b]);
    std::swap(c.UncertValueConst[a], c.UncertValueConst[b]);
  }
  std::swap(c.LogLinear[0], c.LogLinear[1]);
  std::swap(c.GridLines[0], c.GridLines[1]);
  std::swap(c.MinV[0], c.MinV[1]);
  std::swap(c.MaxV[0], c.MaxV[1]);
  std::swap(c.Interval[0], c.Interval[1]);
  std::swap(c.AxisVar[0], c.AxisVar[1]);
  std::swap(c.AxisName[0], c.AxisName[1]);
  std::swap(c.AxisUnits[0], c.AxisUnits[1]);
  std::swap(c.PlotDigits[0], c.PlotDigits[1]);
  std::swap(c.Style[0], c.Style[1]);
  // An axis without numbers keeps the other without numbers as well.
  if (c.Style[0] == DecStyle::NoShow) c.Style[1] = DecStyle::NoShow;
  std::swap(c.MajorTicks[0], c.MajorTicks[1]);
  std::swap(c.MinorTicks[0], c.MinorTicks[1]);
  std::swap(c.ZeroLine[0], c.ZeroLine[1]);
}

// Clears the error bars of each axis that has uncertainty values on either side. Both table
// entries of the axis go together: for Y, a is 1 and entries 1 and 3 become 0.
void DropErrorBars(PlotCurve& c) {
  for (size_t a = 0; a < 2; ++a) {
    if (!c.Uncertainty[a] && !c.MUncertainty[a]) continue;
    c.Uncertainty[a].reset();
    c.MUncertainty[a].reset();
    c.DoUncertainty[a] = false;
    c.ErrorBarButtonNo[a] = 0;
    if (c.ErrorBarTableNo[a] != 0) {
      c.ErrorBarTableNo[a] = 0;
      c.ErrorBarTableNo[a + 2] = 0;
    }
  }
}

}  // namespace

// The static is set at the first call, so a later change of the unit system does not alter it. Ok
// writes the user's choice through the returned reference, and Cancel leaves it alone.
std::string& RememberedPlotSizeUnits() {
  // The dialog's unit choice lives for the program's run, like the user's
  // other last choices of the plot dialogs.
  static std::string units = UnitInfo().Units == UnitType::SI ? "cm" : "in";
  return units;
}

// A colour-band curve keeps its settings in its Y values, counted from 1, so setting 12 is Y[11].
// A setting past the end of a short vector reads as 0.
double BandSetting(const PlotCurve& c, int n) {
  return n >= 1 && static_cast<size_t>(n) <= c.Y.size() ? c.Y[static_cast<size_t>(n - 1)] : 0.0;
}

// Writing a setting that the curve has no room for does nothing; the vector is never made longer
// here.
void SetBandSetting(PlotCurve& c, int n, double v) {
  if (n >= 1 && static_cast<size_t>(n) <= c.Y.size()) c.Y[static_cast<size_t>(n - 1)] = v;
}

// ---- Opening ------------------------------------------------------------------

bool ModifyPlotModel::Open(PlotList& plots) {
  list_ = &plots;
  // Everything from an earlier run is cleared before the tab is looked up, so a failed Open leaves
  // tab_ null and the other methods find no open tab.
  tab_ = nullptr;
  backup_.reset();
  changes_.clear();
  const int number = plots.Current + 1;
  if (plots.Tab(number) == nullptr) return false;
  number_ = number;
  // The copy for Cancel must be taken before the tab is refreshed or changed in any way.
  backup_ = *plots.Tab(number);
  plots.Freshen(number);
  tab_ = plots.Tab(number);
  Units = RememberedPlotSizeUnits();
  IsPolar = !tab_->Curves.empty() && tab_->Curves[0].PlotType == static_cast<uint8_t>(PlotKind::PolarPlot);
  tab_->oldRight = tab_->Settings.PlotClipRect.Right;
  tab_->oldBottom = tab_->Settings.PlotClipRect.Bottom;
  plots.ClearUndo();
  MajorTick = tab_->Settings.MajorTickSize;
  MinorTick = tab_->Settings.MinorTickSize;
  TimeSequenceVisible = tab_->Settings.Animate != 0;
  SideBySideVisible = false;
  // The axis slots must be read before the curve list is filled, because ShowCurve uses hasX2_ and
  // hasY2_ to decide which axis buttons are enabled.
  hasX2_ = ReadAxisSettings(1, xSlot_);
  hasY2_ = ReadAxisSettings(2, ySlot_);
  ids_.clear();
  // Ids come from a counter that is not reset here, so a curve opened now does not share an id
  // with one from an earlier Open of the same model.
  for (size_t i = 0; i < tab_->Curves.size(); ++i) ids_.push_back(nextId_++);
  // While filling_ is set, a slider that reports its new position does not write to the curve.
  filling_ = true;
  FillCurveList();
  filling_ = false;
  // The state Cancel and the Plot window's Undo go back to.
  for (PlotText& t : tab_->Texts) t.MarkIt = 0;
  // The undo copy is made after the text marks are cleared and before the user can change
  // anything, so it holds the tab as the dialog found it.
  plots.ClearUndo();
  plots.MakeUndo(PlotUndo::Texts | PlotUndo::Objects | PlotUndo::Curves);
  Title = tab_->UserCaption;
  {
    SavedErrorState keep;
    SetPlaceholder(1, std::to_string(number));
    Caption = LoadMessage(kMsgModifyPlot) + ": " + tab_->UserCaption;
    keep.Restore();
  }
  NSelected = 1;
  // Symbol numbers from kFirstBarFill on are bar fills, which offer side-by-side bars in place of
  // smoothing. SymbolChanged applies the same rule when the user picks a symbol.
  if (const PlotCurve* c = Current(); c != nullptr && c->SymbolNo >= kFirstBarFill) {
    SmoothingVisible = false;
    SideBySideVisible = true;
    SideBySide = tab_->Settings.SidebySideBars;
  }
  return true;
}

// Slot 0 takes the limits and number format of the first curve, and slot 1 those of the last later
// curve on the second scale. With scales 1, 2, 1, 2 the slots come from curves 0 and 3. The result
// tells whether such a later curve exists; without one, slot 1 keeps its old contents.
bool ModifyPlotModel::ReadAxisSettings(int axis, AxisSlot& slot) const {
  const size_t a = static_cast<size_t>(axis - 1);
  bool second = false;
  for (size_t i = 0; i < tab_->Curves.size(); ++i) {
    const PlotCurve& c = tab_->Curves[i];
    const bool onSecond = (axis == 1 ? c.XScale : c.YScale) == 2;
    size_t s = 2;
    if (i == 0) s = 0;
    else if (onSecond) s = 1;
    if (s == 2) continue;
    if (s == 1) second = true;
    slot.Min[s] = c.MinV[a];
    slot.Max[s] = c.MaxV[a];
    slot.Interval[s] = c.Interval[a];
    slot.Digits[s] = c.PlotDigits[a];
    slot.Style[s] = c.Style[a];
  }
  return second;
}

// The pointer leads into the tab's curve vector, so it must not be kept across a reorder or a
// delete. It is null when no tab is open or the plot has no curves.
PlotCurve* ModifyPlotModel::Current() {
  if (tab_ == nullptr || cur_ < 0 || cur_ >= static_cast<int>(tab_->Curves.size())) return nullptr;
  return &tab_->Curves[static_cast<size_t>(cur_)];
}

// Returns -1 for an id whose curve has been deleted.
int ModifyPlotModel::IndexOfId(int id) const {
  const auto it = std::find(ids_.begin(), ids_.end(), id);
  return it == ids_.end() ? -1 : static_cast<int>(it - ids_.begin());
}

bool ModifyPlotModel::TableWindowExists(int kind) const { return ValidTableKind(kind) && TableCount(kind) > 0; }

// Without a Measure object a character counts as 7 wide and 16 high, which lets texts be placed
// with no screen at hand.
int ModifyPlotModel::CharWidth() const { return Measure != nullptr ? Measure->CharWidth() : 7; }
int ModifyPlotModel::CharHeight() const { return Measure != nullptr ? Measure->TextHeight() : 16; }

// Turns selected rows into curve indexes. The two differ after MoveItem until ApplyCurveOrder has
// run.
std::vector<int> ModifyPlotModel::SelectedIndexes() const {
  std::vector<int> out;
  for (size_t r = 0; r < Selected.size() && r < order_.size(); ++r)
    if (Selected[r]) out.push_back(order_[r]);
  return out;
}

// Rebuilds the list from the curves as they are stored, so a row order not yet applied is lost.
// Curves are renumbered from 1, and the last one becomes the current and only selected curve.
void ModifyPlotModel::FillCurveList() {
  Items.clear();
  order_.clear();
  const size_t n = tab_->Curves.size();
  bool sameY = true;
  for (size_t i = 0; i < n; ++i) {
    PlotCurve& c = tab_->Curves[i];
    c.PlotNo = static_cast<int16_t>(i + 1);
    Items.push_back(MakeCurveLegend(&c));
    order_.push_back(static_cast<int>(i));
    // Exchanging the axes is offered only if all curves share the first curve's Y limits, which
    // means a single Y range can become the X range.
    if (c.MinV[1] != tab_->Curves[0].MinV[1] || c.MaxV[1] != tab_->Curves[0].MaxV[1]) sameY = false;
  }
  ExchangeVisible = sameY && n > 0 && !IsBandedCurve(tab_->Curves[0]);
  ExchangeXYChecked = false;
  // With no curves this gives -1, which Current answers with null.
  cur_ = static_cast<int>(n) - 1;
  CurrentRow = cur_;
  Selected.assign(n, false);
  if (cur_ >= 0) Selected[static_cast<size_t>(cur_)] = true;
  NSelected = cur_ >= 0 ? 1 : 0;
  AxisGroupsEnabled = true;
  ErrorBars = {};
  ErrorBarsEnabled = {};
  Reordered = false;
  ShowCurve();
}

// The size texts depend on the scale, so they are written anew. A size typed but not yet applied
// is replaced.
void ModifyPlotModel::SetScreenScale(int pixelsPerInch, double fudge) {
  PixelsPerInch = pixelsPerInch;
  Fudge = fudge;
  if (tab_ != nullptr) ShowRect();
}

// Turns pixels into the shown unit: a plot 480 pixels wide at 96 pixels per inch with Fudge 1
// shows 5 inches or 12.7 cm. Width and height are divided by Fudge, left and top are not, and
// StoreRect has to reverse exactly this.
void ModifyPlotModel::ShowRect() {
  const SmallRect& r = tab_->Settings.PlotClipRect;
  const double unit = Units == "cm" ? 2.54 : 1.0;
  const int decimals = Units == "cm" ? 1 : 2;
  const double ppi = PixelsPerInch;
  WidthText = FixedText((r.Right - r.Left) / (ppi * Fudge) * unit, decimals);
  HeightText = FixedText((r.Bottom - r.Top) / (ppi * Fudge) * unit, decimals);
  LeftText = FixedText(r.Left / ppi * unit, decimals);
  TopText = FixedText(tab_->VMax / ppi * unit, decimals);
  // These copies are what StoreRect compares with to find the fields the user has edited, so they
  // must be set whenever the texts are.
  shownWidth_ = WidthText;
  shownHeight_ = HeightText;
  shownLeft_ = LeftText;
  shownTop_ = TopText;
}

void ModifyPlotModel::ShowBandSettings(const PlotCurve& c) {
  BandedLegend = tab_->Settings.BandedLegend;
  FullSpectrum = BandSetting(c, 7) > 0;
  // Setting 12 carries two things: its sign says whether the gradient is on, and its size gives
  // the density.
  const double s12 = BandSetting(c, 12);
  Gradient = s12 > 0;
  // The slider runs against the stored value: 1 is shown at kDensityMax and kDensityMax at 1. A
  // missing setting reads as 0 and would land one step too high, which the clamp prevents.
  DensitySlider = std::clamp(kDensityMax - static_cast<int>(std::lround(std::fabs(s12))) + 1, 1, kDensityMax);
  // A missing setting reads as 0 and shows at the low end, 10 here and 2 for the arrow head.
  LengthSlider = std::clamp(static_cast<int>(std::lround(BandSetting(c, 14))), 10, 140);
  ArrowHeadSlider = std::clamp(static_cast<int>(std::lround(BandSetting(c, 15))), 2, 5);
  ShowContours = std::lround(BandSetting(c, 16)) != 0;
}

// SetPlotLineInfo: the controls show the current curve.
void ModifyPlotModel::ShowCurve() {
  // The old flag is put back at each exit, because Open calls this with filling_ already set and
  // it must stay set for the caller.
  const bool wasFilling = filling_;
  filling_ = true;
  // The exchange box starts unchecked for each shown curve, and its count and last stored state
  // start again with it. Otherwise the next store would see a change that the user did not make.
  nApplied_ = 0;
  ExchangeXYChecked = false;
  lastXChange_ = false;
  ShowRect();
  const PlotSettings& s = tab_->Settings;
  BorderColorNo = s.BorderColorNo;
  WhiteBackground = s.PlotWindowBackgroundColor == 1;
  GridColorNo = s.GridLineColorNo;
  GridLineNo = s.GridLineNo == 0 || s.GridLineNo == 1 ? s.GridLineNo : 0;
  BorderThick = s.BorderPenThick;
  PlotCurve* cp = Current();
  if (cp == nullptr) {
    filling_ = wasFilling;
    return;
  }
  const PlotCurve& c = *cp;
  if (TimeSequenceVisible) {
    // The size of AnimateOrder is the frame and its sign the mode: 3 shows frame 3 alone, -3 shows
    // frame 3 with FrameAtLeast set. Frame 0 has no sign and also sets FrameAtLeast.
    Frame = std::abs(c.AnimateOrder);
    FrameAtLeast = !(Frame > 0 && c.AnimateOrder > 0);
  }
  IsBanded = IsBandedCurve(c);
  PlotOptionsVisible = !IsBanded;
  if (IsBanded) {
    ExchangeVisible = false;
    ShowBandSettings(c);
  }
  // Automatic update and the axes.
  AutoUpdate = false;
  AutoUpdateEnabled = DataEnabled = false;
  X2 = c.XScale == 2;
  Y2 = c.YScale == 2;
  AxisButtonsEnabled = {};
  if (!IsBanded && ValidTableKind(c.TableNo)) {
    if (TableWindowExists(c.TableNo)) {
      AutoUpdateEnabled = true;
      AutoUpdate = c.HotWire;
      DataEnabled = c.HotWire;
      // The right Y axis is offered as soon as there are two curves, because StoreCurveSettings
      // can create it. A second X axis can be chosen only if the plot already has one.
      AxisButtonsEnabled = {true, hasX2_, true, hasY2_ || tab_->Curves.size() > 1};
    } else {
      // Clearing the buttons' state does not move the curve to the first axes: the buttons are
      // disabled here, and StoreCurveSettings then skips its axis part.
      X2 = Y2 = false;
    }
  }
  LineNo = c.LineNo;
  // The colour list shows what the drawing uses: an index past white draws
  // black.
  ColorNo = c.ColorNo >= 0 && c.ColorNo <= 16 ? c.ColorNo : 0;
  // The controls accept only these ranges. The next store writes the limited value back to the
  // curve.
  SymbolSize = std::clamp<int>(c.SymbolSize, 4, 18);
  ShowEvery = std::max<int>(c.SymbolShowEvery, 1);
  ShowEveryText = std::to_string(ShowEvery);
  const SmoothingControls sm = SmoothingOf(c.DoSpline);
  Smoothing = sm.On;
  SplineMethod = sm.Method;
  SmoothSlider = sm.Slider;
  SmoothSliderVisible = sm.Method != 0;
  SymbolNo = std::clamp<int>(c.SymbolNo, 0, kSymbolCount - 1);
  SymbolSizeEnabled = SymbolNo != 0;
  // Error bars: offered for table curves only.
  ErrorBars = {};
  ErrorBarsEnabled = {};
  if (ValidTableKind(c.TableNo))
    for (size_t a = 0; a < 2; ++a) {
      // A positive button number means error bars were chosen, even if no values are held for them
      // yet.
      ErrorBars[a] = c.DoUncertainty[a] || c.ErrorBarButtonNo[a] > 0;
      ErrorBarsEnabled[a] = true;
    }
  filling_ = wasFilling;
}

// ---- The list -----------------------------------------------------------------

void ModifyPlotModel::Click(int row, const std::vector<int>& selectedRows) {
  if (tab_ == nullptr) return;
  // The curve shown so far must be stored while cur_ and Selected still describe it. Data changes
  // not applied by that store are then taken back.
  StoreCurveSettings(false);
  DropDataChanges();
  Selected.assign(Items.size(), false);
  for (int r : selectedRows)
    if (r >= 0 && r < static_cast<int>(Selected.size())) Selected[static_cast<size_t>(r)] = true;
  if (row >= 0 && row < static_cast<int>(order_.size())) {
    CurrentRow = row;
    cur_ = order_[static_cast<size_t>(row)];
  }
  ShowCurve();
  NSelected = static_cast<int>(std::count(Selected.begin(), Selected.end(), true));
  // Several curves cannot share one set of axis or error bar choices, so these are switched off.
  // This must follow ShowCurve, which enables them for the current curve.
  AxisGroupsEnabled = NSelected < 2;
  if (!AxisGroupsEnabled) {
    ErrorBarsEnabled = {};
    AxisButtonsEnabled = {};
  }
}

// Only the list and order_ change here; the curves stay in place until ApplyCurveOrder. Moving row
// 0 to row 2 turns the order 0, 1, 2 into 1, 2, 0, so the given target is the row's final
// position.
void ModifyPlotModel::MoveItem(int from, int to) {
  const int n = static_cast<int>(Items.size());
  if (from < 0 || from >= n) return;
  to = std::clamp(to, 0, n - 1);
  if (from == to) return;
  // Click stores the curve shown before and may apply an earlier reorder on the way. Row numbers
  // still mean the same curves afterwards, because the curves then take the order of the rows.
  if (from != CurrentRow) Click(from, {from});
  const std::string item = Items[static_cast<size_t>(from)];
  const int chain = order_[static_cast<size_t>(from)];
  Items.erase(Items.begin() + from);
  order_.erase(order_.begin() + from);
  Items.insert(Items.begin() + to, item);
  order_.insert(order_.begin() + to, chain);
  Selected.assign(Items.size(), false);
  Selected[static_cast<size_t>(to)] = true;
  NSelected = 1;
  CurrentRow = to;
  Reordered = true;
}

// The chain takes the list's order; legends follow their curves' numbers.
void ModifyPlotModel::ApplyCurveOrder() {
  if (!Reordered || tab_ == nullptr) return;
  std::vector<PlotCurve> curves;
  std::vector<int> ids;
  std::vector<int16_t> oldNo;
  // Each curve is moved out of the old vector, so order_ must name every curve exactly once.
  for (int chain : order_) {
    curves.push_back(std::move(tab_->Curves[static_cast<size_t>(chain)]));
    ids.push_back(ids_[static_cast<size_t>(chain)]);
  }
  // The id of the current curve is noted before ids_ is replaced, since its index changes with the
  // order.
  const int currentId = cur_ >= 0 ? ids_[static_cast<size_t>(cur_)] : -1;
  for (PlotText& t : tab_->Texts) t.MarkIt = 0;
  for (size_t i = 0; i < curves.size(); ++i) {
    const int16_t was = curves[i].PlotNo;
    const int16_t now = static_cast<int16_t>(i + 1);
    curves[i].PlotNo = now;
    // The mark stops a legend from being renumbered twice. When curves 1 and 2 change places, the
    // legend of curve 2 gets number 1 first; without the mark, the next round would take it for
    // curve 1 and turn it back to 2.
    for (PlotText& t : tab_->Texts)
      if (t.MarkIt == 0 && t.LegendPlotNo == was) {
        t.LegendPlotNo = now;
        t.MarkIt = 1;
      }
  }
  for (PlotText& t : tab_->Texts) t.MarkIt = 0;
  tab_->Curves = std::move(curves);
  ids_ = std::move(ids);
  cur_ = IndexOfId(currentId);
  const std::vector<bool> sel = Selected;
  order_.clear();
  Items.clear();
  for (size_t i = 0; i < tab_->Curves.size(); ++i) {
    order_.push_back(static_cast<int>(i));
    Items.push_back(MakeCurveLegend(&tab_->Curves[i]));
  }
  Selected = sel;
  CurrentRow = cur_;
  Reordered = false;
}

void ModifyPlotModel::Delete() {
  if (tab_ == nullptr || tab_->Curves.empty()) return;
  // After this, rows and curve indexes agree and PlotNo matches the position, which the numbering
  // of the texts below relies on.
  ApplyCurveOrder();
  DropDataChanges();
  // The grid lines are kept with the first curve. If that one is deleted, its choice is handed to
  // the curve that becomes first.
  const std::array<bool, 2> grid = tab_->Curves.front().GridLines;
  std::vector<int> rows;
  for (size_t r = 0; r < Selected.size(); ++r)
    if (Selected[r]) rows.push_back(static_cast<int>(r));
  // Rows are deleted from the bottom up, so each deletion leaves the indexes of the rows still to
  // come unchanged.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const int index = order_[static_cast<size_t>(*it)];
    const int n = index + 1;
    // Texts refer to a curve by its number, as a negative VarNo or as a LegendPlotNo of either
    // sign. Those of the deleted curve go with it.
    std::erase_if(tab_->Texts, [n](const PlotText& t) { return t.VarNo == -n || std::abs(t.LegendPlotNo) == n; });
    for (PlotText& t : tab_->Texts) {
      // References to later curves move one closer to zero. After curve 2 is deleted, VarNo -3
      // becomes -2, and LegendPlotNo 3 and -3 become 2 and -2.
      if (t.VarNo < -n) ++t.VarNo;
      if (t.LegendPlotNo > n) --t.LegendPlotNo;
      else if (t.LegendPlotNo < -n) ++t.LegendPlotNo;
    }
    tab_->Curves.erase(tab_->Curves.begin() + index);
    ids_.erase(ids_.begin() + index);
    // The curves behind take the next lower numbers.
    for (size_t i = static_cast<size_t>(index); i < tab_->Curves.size(); ++i) tab_->Curves[i].PlotNo = static_cast<int16_t>(i + 1);
  }
  CheckX2Y2Scales(*tab_);
  // The deleted curve may have been the one that supplied an axis slot or the only one on a second
  // axis.
  hasX2_ = ReadAxisSettings(1, xSlot_);
  hasY2_ = ReadAxisSettings(2, ySlot_);
  FillCurveList();
  if (!tab_->Curves.empty()) tab_->Curves.front().GridLines = grid;
}

// ---- Applying ------------------------------------------------------------------

bool ModifyPlotModel::Apply() {
  // Forgets the field refused by an earlier attempt, so RefusedField afterwards describes this
  // one.
  RefusedField = Field::None;
  return StoreCurveSettings(false);
}

// Stores the edited size and position, and stops at the first value it refuses, with that field
// named in RefusedField. Edits made before the refusal stay in the tab, and the shown texts stay
// as typed.
bool ModifyPlotModel::StoreRect() {
  PlotSettings& s = tab_->Settings;
  const double unit = Units == "cm" ? 2.54 : 1.0;
  const double ppi = PixelsPerInch;
  auto read = [&](const std::string& text, Field f, double& v) {
    if (!TryParseReal(text, v)) {
      RefusedField = f;
      ErrorBeep();
      return false;
    }
    v /= unit;
    return true;
  };
  // Only an edited value is taken: a value shown rounded would otherwise
  // move the plot by a pixel at each apply.
  if (WidthText != shownWidth_) {
    double w = 0;
    if (!read(WidthText, Field::Width, w)) return false;
    // Undoes the division by Fudge in ShowRect. With Fudge 1 and 96 pixels per inch, 12.7 cm
    // becomes 5 inches and then 480 pixels. The smallest size is tested on the scaled value.
    w *= Fudge;
    if (w < kMinPlotInches) {
      RefusedField = Field::Width;
      ErrorBeep();
      return false;
    }
    // The rectangle before the change must be caught first, since MapPlotText and MapObjects need
    // it beside the new one to carry texts and objects along.
    const CanvasRect old = ToCanvas(s.PlotClipRect);
    tab_->oldRight = s.PlotClipRect.Right;
    tab_->oldBottom = s.PlotClipRect.Bottom;
    s.PlotClipRect.Right = Sat16(s.PlotClipRect.Left + std::lround(ppi * w));
    tab_->HMax = s.PlotClipRect.Right;
    MapPlotText(*tab_, old, false);
    MapObjects(*tab_, old);
  }
  if (HeightText != shownHeight_) {
    double h = 0;
    if (!read(HeightText, Field::Height, h)) return false;
    h *= Fudge;
    if (h < kMinPlotInches) {
      RefusedField = Field::Height;
      ErrorBeep();
      return false;
    }
    const CanvasRect old = ToCanvas(s.PlotClipRect);
    tab_->oldRight = s.PlotClipRect.Right;
    tab_->oldBottom = s.PlotClipRect.Bottom;
    s.PlotClipRect.Bottom = Sat16(s.PlotClipRect.Top + std::lround(ppi * h));
    tab_->V0 = s.PlotClipRect.Bottom;
    MapPlotText(*tab_, old, false);
    MapObjects(*tab_, old);
  }
  // Left and top only give distances, so that one MovePlot call shifts the plot in both
  // directions.
  int dx = 0, dy = 0;
  if (LeftText != shownLeft_) {
    double l = 0;
    if (!read(LeftText, Field::Left, l)) return false;
    const int left = static_cast<int>(std::lround(ppi * l));
    dx = left - s.PlotClipRect.Left;
  }
  if (TopText != shownTop_) {
    double t = 0;
    if (!read(TopText, Field::Top, t)) return false;
    const int top = static_cast<int>(std::lround(ppi * t));
    dy = top - tab_->VMax;
  }
  if (dx != 0 || dy != 0) MovePlot(*tab_, dx, dy);
  // H0, HMax, VMax and V0 repeat the left, right, top and bottom edges of the rectangle. VMax is
  // the smaller number, because pixels count downwards.
  tab_->H0 = s.PlotClipRect.Left;
  tab_->HMax = s.PlotClipRect.Right;
  tab_->VMax = s.PlotClipRect.Top;
  tab_->V0 = s.PlotClipRect.Bottom;
  tab_->oldRight = s.PlotClipRect.Right;
  tab_->oldBottom = s.PlotClipRect.Bottom;
  return true;
}

// Writes all fields back in a fixed order: list order, axes, look, data source, tab settings,
// rectangle, exchange, then the other selected curves. The argument ok is true only when the
// dialog is ending. A refused size returns false before the last two steps, and a plot without
// curves has nothing to store.
bool ModifyPlotModel::StoreCurveSettings(bool ok) {
  if (tab_ == nullptr) return true;
  ApplyCurveOrder();
  PlotCurve* cp = Current();
  if (cp == nullptr) return true;
  // The old state lets ApplyToSelectedCurves find which settings the user has changed.
  const PlotCurve before = *cp;
  PlotCurve& c = *cp;
  // The axes.
  if (AxisGroupsEnabled && !IsBanded && AxisButtonsEnabled[0]) {
    if (hasX2_) {
      // Moving the curve to the other axis means taking over that axis's limits and format, so all
      // curves on one axis keep the same scale.
      const size_t s = X2 ? 1 : 0;
      c.XScale = X2 ? 2 : 1;
      c.MinV[0] = xSlot_.Min[s];
      c.MaxV[0] = xSlot_.Max[s];
      c.Interval[0] = xSlot_.Interval[s];
      c.PlotDigits[0] = xSlot_.Digits[s];
      c.Style[0] = xSlot_.Style[s];
    }
    if (hasY2_) {
      const size_t s = Y2 ? 1 : 0;
      c.YScale = Y2 ? 2 : 1;
      c.MinV[1] = ySlot_.Min[s];
      c.MaxV[1] = ySlot_.Max[s];
      c.Interval[1] = ySlot_.Interval[s];
      c.PlotDigits[1] = ySlot_.Digits[s];
      c.Style[1] = ySlot_.Style[s];
    } else if (Y2) {
      // The plot gets its first right Y axis here. The curve keeps its own limits, which start the
      // new axis, and the slots are read again so that later switches find them.
      c.YScale = 2;
      c.Style[1] = c.Style[0];
      MakeY2AxisTitle(c);
      tab_->Settings.AutoAxisScaling[3] = true;
      hasY2_ = ReadAxisSettings(2, ySlot_);
    }
  }
  // The look.
  if (!IsBanded) {
    c.LineNo = static_cast<int16_t>(LineNo);
    c.SymbolNo = static_cast<int16_t>(SymbolNo);
    c.ColorNo = static_cast<int16_t>(ColorNo);
    c.SymbolSize = static_cast<int16_t>(SymbolSize);
    c.SymbolShowEvery = static_cast<int16_t>(ShowEvery);
    // A DoSpline of 0 means no smoothing. This is also stored when the smoothing controls are
    // hidden, as they are for bar fills.
    c.DoSpline = SmoothingVisible && Smoothing ? DoSplineOf({true, SplineMethod, SmoothSlider}) : 0;
  }
  if (SideBySideVisible) tab_->Settings.SidebySideBars = SideBySide;
  if (!IsBanded) {
    c.HotWire = AutoUpdate;
    // Any new data source of this curve is read here. If its columns are not found, HotWire and
    // AutoUpdate are switched off again.
    FixHotWireUpdate(cur_);
  }
  if (TimeSequenceVisible) c.AnimateOrder = static_cast<int16_t>(FrameAtLeast ? -Frame : Frame);
  for (size_t a = 0; a < 2; ++a) {
    if (!ErrorBarsEnabled[a]) continue;
    if (!ErrorBars[a]) c.DoUncertainty[a] = false;
    else if (c.Uncertainty[a]) c.DoUncertainty[a] = true;
  }
  // The tab.
  PlotSettings& s = tab_->Settings;
  s.PlotWindowBackgroundColor = WhiteBackground ? 1 : 0;
  s.BorderColorNo = static_cast<int16_t>(BorderColorNo);
  s.GridLineColorNo = static_cast<int16_t>(GridColorNo);
  // Every stored value but 1 draws the first grid style, which the box
  // shows as 0: such a value stays as stored while the box shows it.
  if (GridLineNo != 0 || s.GridLineNo == 1) s.GridLineNo = static_cast<int16_t>(GridLineNo);
  s.BorderPenThick = BorderThick;
  s.MajorTickSize = static_cast<int16_t>(MajorTick);
  s.MinorTickSize = static_cast<int16_t>(MinorTick);
  if (!StoreRect()) return false;
  ShowRect();
  // The axes are exchanged when the box differs from its state at the last store, so repeated
  // applies do not flip them back and forth. When the dialog is ending and an exchange was already
  // counted for this curve, only the new box state is recorded.
  if (ExchangeVisible && ExchangeXYChecked != lastXChange_) {
    if (!(ok && nApplied_ != 0)) ExchangeXY();
    ++nApplied_;
    lastXChange_ = ExchangeXYChecked;
  }
  ApplyToSelectedCurves(before);
  // The list shows the curves as they now are.
  for (size_t i = 0; i < tab_->Curves.size() && i < Items.size(); ++i)
    Items[i] = MakeCurveLegend(&tab_->Curves[static_cast<size_t>(order_[i])]);
  return true;
}

// Copies only what has changed to the other selected curves. If the user picks a new colour, they
// all take it but keep their own symbol sizes and line types.
void ModifyPlotModel::ApplyToSelectedCurves(const PlotCurve& before) {
  if (NSelected < 2) return;
  const PlotCurve& c = tab_->Curves[static_cast<size_t>(cur_)];
  for (int index : SelectedIndexes()) {
    if (index == cur_) continue;
    PlotCurve& o = tab_->Curves[static_cast<size_t>(index)];
    if (c.SymbolSize != before.SymbolSize) o.SymbolSize = c.SymbolSize;
    if (c.SymbolShowEvery != before.SymbolShowEvery) o.SymbolShowEvery = c.SymbolShowEvery;
    if (c.ColorNo != before.ColorNo) o.ColorNo = c.ColorNo;
    if (c.SymbolNo != before.SymbolNo) o.SymbolNo = c.SymbolNo;
    if (c.LineNo != before.LineNo) o.LineNo = c.LineNo;
    // Smoothing of value 1 goes only to curves that can be smoothed; the others get 0.
    if (c.DoSpline != before.DoSpline) o.DoSpline = c.DoSpline == 1 && !CanSmoothIt(o) ? 0 : c.DoSpline;
    // Automatic update can be switched off anywhere, but on only for a curve whose kind of table
    // exists.
    if (c.HotWire != before.HotWire && (!c.HotWire || TableWindowExists(o.TableNo))) o.HotWire = c.HotWire;
    if (TimeSequenceVisible && c.AnimateOrder != before.AnimateOrder) {
      const int frame = std::abs(c.AnimateOrder);
      o.AnimateOrder = static_cast<int16_t>(c.AnimateOrder < 0 ? -frame : frame);
    }
  }
}

void ModifyPlotModel::ExchangeXY() {
  for (PlotCurve& c : tab_->Curves) SwapAxes(c);
  std::vector<PlotText>& texts = tab_->Texts;
  // The first two texts trade their words only, so each place keeps its position and direction.
  if (texts.size() >= 2) std::swap(texts[0].theText, texts[1].theText);
  const double w = tab_->HMax - tab_->H0, h = tab_->V0 - tab_->VMax;
  if (w <= 0 || h <= 0) return;
  // A text inside the plot is mirrored about the diagonal by its centre and
  // turns between horizontal and vertical, so that a second exchange puts it
  // back where it was.
  for (size_t i = 2; i < texts.size(); ++i) {
    PlotText& t = texts[i];
    const long len = static_cast<long>(t.theText.size());
    // The extent is estimated from the character size, scaled by SizeNo / 16. Ten characters at 7
    // by 16 and SizeNo 16 give 70 along the text and 16 across it.
    const long along = CharWidth() * len * t.SizeNo / 16, across = CharHeight() * t.SizeNo / 16;
    const bool vertical = t.Orientation == kVerticalText;
    const double w0 = vertical ? across : along, h0 = vertical ? along : across;
    const double cx = t.theRect.Left + w0 / 2, cy = t.theRect.Top + h0 / 2;
    if (!(cx > tab_->H0 && cx < tab_->HMax && cy > tab_->VMax && cy < tab_->V0)) continue;
    // The centre is taken as fractions from the left and top edges. A text at 0.25 and 0.1 moves
    // to 0.9 and 0.75, and the same step applied again leads back to 0.25 and 0.1.
    const double u = (cx - tab_->H0) / w, v = (cy - tab_->VMax) / h;
    const double nx = (1 - v) * w + tab_->H0, ny = (1 - u) * h + tab_->VMax;
    t.Orientation = vertical ? kHorizontalText : kVerticalText;
    // Turning the text swaps its width and height, so half the old height is taken off to the left
    // and half the old width off the top.
    t.theRect.Left = Sat16(std::lround(nx - h0 / 2));
    t.theRect.Top = Sat16(std::lround(ny - w0 / 2));
  }
}

// A plot has at most one right axis title, known by IsAxisTitle 3, so a second curve put on that
// axis finds the title already there.
void ModifyPlotModel::MakeY2AxisTitle(const PlotCurve& c) {
  for (const PlotText& t : tab_->Texts)
    if (t.IsAxisTitle == 3) return;
  std::string text = AxisTitleMarkup(c.AxisName[1]) + "  ";
  // Units are added only for variables of the parametric table and only if the variable number is
  // valid. A table id out of range passes a null table on.
  if (c.TableNo == kTableParametric && c.AxisVar[1] >= 1 && c.AxisVar[1] <= MainBlock().NVars()) {
    const TableRec* t = c.PlotTableID >= 1 && c.PlotTableID <= TableCount(kTableParametric)
                            ? TableByID(kTableParametric, c.PlotTableID)
                            : nullptr;
    const std::string units = ParametricVariableUnits(t, c.AxisVar[1]);
    // A lone dash is kept as it stands and gives [-]; other units are resolved first.
    if (!units.empty()) text += "[" + (units == "-" ? units : ResolveUnitString(units, 0, false)) + "]";
  }
  PlotSettings& s = tab_->Settings;
  // Entry 3 holds the right Y axis, which starts with the look of entry 2.
  s.AxisSizeNo[3] = s.AxisSizeNo[2];
  s.AxisStyleNo[3] = s.AxisStyleNo[2];
  s.AxisColorNo[3] = s.AxisColorNo[2];
  s.AxisFontNo[3] = s.AxisFontNo[2];
  const FormatInfoRec& f = FormatInfo();
  list_->NewText(number_, text, kVerticalText, 0, f.AxisFontNo[2], static_cast<int16_t>(f.AxisSizeNo[2] * 5 / 4), 1, 0,
                 false);
  // The text just made is expected at the end of the list, and it gets its place and its mark
  // there.
  PlotText& t = tab_->Texts.back();
  t.theRect.Left = Sat16(tab_->HMax + kY2TitleOffset);
  // The title runs vertically, so half its display width is taken off the middle of the plot
  // height. With edges at 100 and 400 and a width of 100 it starts at 200.
  t.theRect.Top = Sat16((tab_->V0 + tab_->VMax) / 2 - NameDisplayWidth(text, CharWidth()) / 2);
  t.theRect.Right = 999;
  t.theRect.Bottom = 999;
  t.IsAxisTitle = 3;
}

// ---- Controls that act at once --------------------------------------------------

void ModifyPlotModel::SymbolChanged(int item) {
  SymbolNo = std::clamp(item, 0, kSymbolCount - 1);
  SymbolSizeEnabled = SymbolNo != 0;
  SmoothingVisible = true;
  SideBySideVisible = false;
  // Bars have neither a line nor smoothing. Both are cleared before the store, so the curve is
  // saved without them.
  if (SymbolNo >= kFirstBarFill) {
    LineNo = 0;
    SmoothingVisible = false;
    Smoothing = false;
    SideBySideVisible = true;
    SideBySide = tab_ != nullptr && tab_->Settings.SidebySideBars;
  }
  StoreCurveSettings(false);
}

// Only the controls change here; the curve follows at the next store.
void ModifyPlotModel::SmoothingClicked(bool on) {
  Smoothing = on;
  SmoothSliderVisible = on && SplineMethod != 0;
}

void ModifyPlotModel::SplineMethodChanged(int item) {
  SplineMethod = std::clamp(item, 0, 2);
  SmoothSliderVisible = SplineMethod != 0;
  StoreCurveSettings(false);
}

void ModifyPlotModel::SmoothSliderChanged(int position) {
  SmoothSlider = std::clamp(position, 1, 8);
  // ShowCurve moves the slider to match the curve, and that must not be stored as an edit.
  if (filling_) return;
  if (PlotCurve* c = Current(); c != nullptr && Smoothing)
    c->DoSpline = DoSplineOf({true, SplineMethod, SmoothSlider});
  StoreCurveSettings(false);
}

void ModifyPlotModel::ShowEverySpin(int step) {
  const PlotCurve* c = Current();
  // The step is at most one less than the number of points and at least 1: with 10 points it can
  // reach 9, with none or one it stays at 1.
  const int most = c != nullptr ? std::max(c->NPts - 1, 1) : 1;
  ShowEvery = std::clamp(ShowEvery + step, 1, most);
  ShowEveryText = std::to_string(ShowEvery);
}

void ModifyPlotModel::ShowEveryExit(const std::string& text) {
  const std::string t = TrimBlanks(text);
  if (t.empty()) return;
  // A leading number is enough, so "12abc" gives 12. A blank text or one without a number leaves
  // the old value.
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (end == t.c_str()) return;
  const PlotCurve* c = Current();
  const long most = c != nullptr ? std::max(c->NPts - 1, 1) : 1;
  ShowEvery = static_cast<int>(std::clamp<long>(v, 1, most));
}

void ModifyPlotModel::ErrorBarClicked(int axis, bool checked) {
  PlotCurve* c = Current();
  if (c == nullptr || (axis != 1 && axis != 2)) return;
  const size_t a = static_cast<size_t>(axis - 1);
  ErrorBars[a] = checked;
  int16_t& kind = c->ErrorBarButtonNo[a];
  // Unchecking makes the number negative instead of clearing it, so checking the box again brings
  // back the same kind: 2 becomes -2 and then 2 again.
  kind = static_cast<int16_t>(checked ? std::abs(kind) : -std::abs(kind));
  // When called from Ok, the state is settled and no editor may open. An unchecked or disabled
  // axis loses its values and its kind.
  if (inOk_) {
    if (!ErrorBarsEnabled[a] || !checked) {
      c->Uncertainty[a].reset();
      c->MUncertainty[a].reset();
      c->DoUncertainty[a] = false;
      kind = 0;
    }
    return;
  }
  if (!checked) return;
  // Values that came without a chosen kind are simply shown again, so the editor is not needed.
  if (c->Uncertainty[a] && kind <= 0) return;
  ErrorBarModel m;
  m.Curve = c;
  m.Axis = axis;
  m.Activate();
  if (EditErrorBars) EditErrorBars(m);
}

void ModifyPlotModel::AutoUpdateClicked(bool on) {
  AutoUpdate = on;
  DataEnabled = on;
}

// ---- Data sources ------------------------------------------------------------------

void ModifyPlotModel::DataClicked() {
  PlotCurve* cp = Current();
  if (cp == nullptr) return;
  const PlotCurve& c = *cp;
  AutoDataModel m;
  m.TN = c.TableNo;
  // Array rows are shown with the table's own numbering. If MinArrayNumber is 0 the shift is -1
  // and the curve's row 1 appears as 0; RecordDataChange takes the shift off again.
  const int firstRow = c.TableNo == kTableArrays && CurrentTable(kTableArrays) != nullptr
                           ? CurrentTable(kTableArrays)->MinArrayNumber - 1
                           : 0;
  m.FromRowI = c.FirstRun + firstRow;
  m.ToRowI = c.LastRun + firstRow;
  m.DoAllRows = c.PlotAllRowsinTable;
  m.NSelected = NSelected;
  // An id outside the existing tables becomes 0, which FixHotWireUpdate reads as the current table
  // of that kind.
  m.TableID = c.PlotTableID >= 1 && c.PlotTableID <= TableCount(c.TableNo) ? c.PlotTableID : 0;
  m.MTRDataPtr = m.TableID > 0 ? TableByID(c.TableNo, m.TableID) : nullptr;
  m.AxisVar = {c.AxisVar[0], c.AxisVar[1]};
  m.AxisName = c.AxisName;
  m.Activate();
  if (!EditDataSource || !EditDataSource(m)) return;
  // The other selected curves of the same table follow; they are told by the
  // source the shown curve had before the change.
  const int16_t kind = c.TableNo;
  // The old table id must be saved now, because RecordDataChange overwrites it in the curve that c
  // refers to.
  const int32_t tableId = c.PlotTableID;
  // The shown curve's new points are read at the next store, while the other selected curves are
  // read at once below.
  RecordDataChange(cur_, m, false);
  if (NSelected < 2) return;
  for (int index : SelectedIndexes()) {
    if (index == cur_) continue;
    const PlotCurve& o = tab_->Curves[static_cast<size_t>(index)];
    if (o.TableNo != kind || o.PlotTableID != tableId) continue;
    // These curves take the new table and rows but keep their own columns.
    RecordDataChange(index, m, true);
    FixHotWireUpdate(index);
  }
}

void ModifyPlotModel::RecordDataChange(int index, const AutoDataModel& m, bool ownColumns) {
  PlotCurve& c = tab_->Curves[static_cast<size_t>(index)];
  const int id = ids_[static_cast<size_t>(index)];
  auto it = std::find_if(changes_.begin(), changes_.end(), [id](const DataChange& d) { return d.CurveId == id; });
  // The previous values are saved only when the curve's record is first made, so after several
  // changes in a row DropDataChanges still goes back to the state before the first.
  if (it == changes_.end()) {
    DataChange d;
    d.CurveId = id;
    d.PrevCode = c.TableNo;
    d.PrevTableID = c.PlotTableID;
    d.PrevFirstRun = c.FirstRun;
    d.PrevLastRun = c.LastRun;
    d.PrevNPts = c.NPts;
    d.PrevConst = c.ConstValue;
    d.PrevVar = c.AxisVar;
    d.PrevName = c.AxisName;
    d.PrevAllRows = c.PlotAllRowsinTable;
    changes_.push_back(d);
    it = changes_.end() - 1;
  }
  DataChange& d = *it;
  d.TableKind = m.TN;
  int shift = 0;
  if (m.TN == kTableArrays) {
    const TableRec* t = m.MTRDataPtr != nullptr ? m.MTRDataPtr : CurrentTable(kTableArrays);
    shift = t != nullptr ? t->MinArrayNumber - 1 : 0;
  }
  d.FirstRow = m.FromRowI - shift;
  d.LastRow = m.ToRowI - shift;
  d.TableID = m.TableID;
  d.NewAllRows = m.DoAllRows;
  if (ownColumns) {
    d.NewVar = {c.AxisVar[0], c.AxisVar[1]};
    d.NewName = c.AxisName;
  } else {
    d.NewVar = m.AxisVar;
    d.NewName = m.AxisName;
  }
  d.Applied = false;
  // The curve carries the new range and table id from now on, though its points stay the old ones
  // until FixHotWireUpdate reads them.
  c.FirstRun = Sat16(d.FirstRow);
  c.LastRun = Sat16(d.LastRow);
  c.PlotAllRowsinTable = d.NewAllRows;
  c.PlotTableID = d.TableID;
}

// Reads the points of a recorded data change into the curve. A false result means that a column
// was not found; a curve without a record, or a table kind without tables, returns true with the
// points unchanged.
bool ModifyPlotModel::FixHotWireUpdate(int index) {
  if (index < 0 || index >= static_cast<int>(tab_->Curves.size())) return true;
  const int id = ids_[static_cast<size_t>(index)];
  PlotCurve& c = tab_->Curves[static_cast<size_t>(index)];
  const PlotCurve* first = Current();
  for (DataChange& d : changes_) {
    if (d.CurveId != id) continue;
    if (!(NSelected < 2 || index == cur_ || (first != nullptr && first->TableNo == d.TableKind))) continue;
    d.Applied = true;
    if (!TableWindowExists(d.TableKind)) return true;
    // An id below 1, or one whose table is not found, falls back to the current table of that
    // kind.
    const TableRec* t = d.TableID >= 1 ? TableByID(d.TableKind, d.TableID) : CurrentTable(d.TableKind);
    if (t == nullptr) t = CurrentTable(d.TableKind);
    std::array<int, 2> cols{};
    for (size_t a = 0; a < 2; ++a)
      for (const TDataLink& l : t->Columns) {
        // Array table columns are matched by name and those of other tables by variable number.
        // The first match counts, and a column left at 0 was not found.
        const bool match = d.TableKind == kTableArrays ? TrimBlanks(l.Name()) == d.NewName[a] : l.VarNo == d.NewVar[a];
        if (match) {
          cols[a] = l.Column;
          break;
        }
      }
    if (cols[0] == 0 || cols[1] == 0) {
      Alert(LoadMessage(kMsgPlotDataMissing), kAlertWarning, true);
      c.HotWire = false;
      if (index == cur_) AutoUpdate = false;
      // This flag keeps the dialog open in Ok even though the rest was stored.
      stayOpen_ = true;
      return false;
    }
    c.TableNo = static_cast<int16_t>(d.TableKind);
    c.FirstRun = Sat16(d.FirstRow);
    c.LastRun = Sat16(d.LastRow);
    c.PlotAllRowsinTable = d.NewAllRows;
    if (d.TableKind != kTableArrays) c.PlotTableID = d.TableID;
    c.AxisVar = {static_cast<int16_t>(d.NewVar[0]), static_cast<int16_t>(d.NewVar[1])};
    c.AxisName = d.NewName;
    std::vector<double> x, y;
    // Rows are held within the table: 0 to 50 in a table of 20 rows reads 1 to 20. A row with
    // either value unset is left out whole, so X and Y stay paired.
    for (int r = std::max(d.FirstRow, 1); r <= d.LastRow && r <= t->RowCount(); ++r) {
      const double xv = t->Cell(r, cols[0]), yv = t->Cell(r, cols[1]);
      if (IsNotSet(xv) || IsNotSet(yv)) continue;
      x.push_back(xv);
      y.push_back(yv);
    }
    const int n = static_cast<int>(std::min<size_t>(x.size(), kMaxPlotPoints));
    x.resize(static_cast<size_t>(n));
    y.resize(static_cast<size_t>(n));
    // Error bar values belong to points by position and no longer fit when the count or the rows
    // change. The test must come before NPts is overwritten.
    if (n != c.NPts || d.FirstRow != d.PrevFirstRun || d.LastRow != d.PrevLastRun) DropErrorBars(c);
    c.NPts = static_cast<int16_t>(n);
    c.X = std::move(x);
    c.Y = std::move(y);
  }
  return true;
}

// Puts back the source fields of changes whose points were not read yet; the points themselves
// need no restoring. Applied changes stay, and their records go too, so only Cancel can take those
// back.
void ModifyPlotModel::DropDataChanges() {
  for (const DataChange& d : changes_) {
    if (d.Applied) continue;
    const int index = IndexOfId(d.CurveId);
    if (index < 0) continue;
    PlotCurve& c = tab_->Curves[static_cast<size_t>(index)];
    c.FirstRun = Sat16(d.PrevFirstRun);
    c.LastRun = Sat16(d.PrevLastRun);
    c.PlotAllRowsinTable = d.PrevAllRows;
    c.TableNo = Sat16(d.PrevCode);
    c.ConstValue = d.PrevConst;
    c.PlotTableID = d.PrevTableID;
    c.NPts = Sat16(d.PrevNPts);
    c.AxisVar = d.PrevVar;
    c.AxisName = d.PrevName;
  }
  changes_.clear();
}

// ---- Units of the plot size ---------------------------------------------------------

bool ModifyPlotModel::SwitchUnits() {
  std::array<std::string*, 4> edits{&WidthText, &HeightText, &LeftText, &TopText};
  const Field fields[4] = {Field::Width, Field::Height, Field::Left, Field::Top};
  std::array<double, 4> v{};
  // All four texts must parse before any is converted, so a refusal leaves both the texts and the
  // unit as they were.
  for (size_t i = 0; i < 4; ++i)
    if (!TryParseReal(*edits[i], v[i])) {
      RefusedField = fields[i];
      ErrorBeep();
      return false;
    }
  const bool toCm = Units != "cm";
  const std::array<std::string*, 4> shown{&shownWidth_, &shownHeight_, &shownLeft_, &shownTop_};
  for (size_t i = 0; i < 4; ++i) {
    // Whether a field was edited must be known before its text is rewritten. An edited 5 inches
    // becomes 12.7 cm and still counts as edited.
    const bool edited = *edits[i] != *shown[i];
    *edits[i] = FixedText(toCm ? v[i] * 2.54 : v[i] / 2.54, 2);
    // An unedited value stays unedited in the other unit.
    if (!edited) *shown[i] = *edits[i];
  }
  Units = toCm ? "cm" : "in";
  return true;
}

// ---- Colour-band curves -------------------------------------------------------------

void ModifyPlotModel::SetBandedLegend(bool on) {
  // The colour-band controls write to the tab or curve at once, since StoreCurveSettings skips
  // these settings. Cancel still undoes them through the copy.
  BandedLegend = on;
  if (tab_ != nullptr) tab_->Settings.BandedLegend = on;
}

void ModifyPlotModel::SetFullSpectrum(bool on) {
  FullSpectrum = on;
  if (PlotCurve* c = Current()) SetBandSetting(*c, 7, on ? 1 : 0);
}

void ModifyPlotModel::SetGradient(bool on) {
  Gradient = on;
  PlotCurve* c = Current();
  if (c == nullptr) return;
  // Only the sign of setting 12 changes, so the density survives: 3 becomes -3 when the gradient
  // is switched off and 3 again when it is switched on.
  const double s12 = std::fabs(BandSetting(*c, 12));
  if (on) {
    ShowBandSettings(*c);
    // ShowBandSettings has just read the flag from the old sign, so it is set once more.
    Gradient = true;
    SetBandSetting(*c, 12, s12);
  } else {
    SetBandSetting(*c, 12, -s12);
  }
}

void ModifyPlotModel::SetDensity(int position) {
  DensitySlider = std::clamp(position, 1, kDensityMax);
  // Reverses the formula in ShowBandSettings: position 1 stores kDensityMax. The stored value is
  // positive, which also means that the gradient is on.
  if (PlotCurve* c = Current()) SetBandSetting(*c, 12, kDensityMax - DensitySlider + 1);
}

void ModifyPlotModel::SetLength(int position) {
  LengthSlider = std::clamp(position, 10, 140);
  if (PlotCurve* c = Current()) SetBandSetting(*c, 14, LengthSlider);
}

void ModifyPlotModel::SetArrowHead(int position) {
  ArrowHeadSlider = std::clamp(position, 2, 5);
  if (PlotCurve* c = Current()) SetBandSetting(*c, 15, ArrowHeadSlider);
}

void ModifyPlotModel::SetShowContours(bool on) {
  ShowContours = on;
  if (PlotCurve* c = Current()) SetBandSetting(*c, 16, on ? 1 : 0);
}

void ModifyPlotModel::RunUpdateContours() {
  // With no callback set, or when it returns false, the controls stay as they are.
  if (!UpdateContours || !UpdateContours()) return;
  if (const PlotCurve* c = Current()) {
    Gradient = BandSetting(*c, 12) > 0;
    FullSpectrum = BandSetting(*c, 7) > 0;
  }
}

// ---- Get Data, OK and Cancel ------------------------------------------------------

ModifyPlotModel::Outcome ModifyPlotModel::GetData(std::vector<std::string>* made) {
  if (tab_ == nullptr) return Outcome::StayOpen;
  ApplyCurveOrder();
  int count = 0;
  // Selected curves are taken from the bottom of the list up, each with its own question for a
  // name. A cancelled, blank or existing name skips that curve only.
  for (int r = static_cast<int>(Selected.size()) - 1; r >= 0; --r) {
    if (!Selected[static_cast<size_t>(r)]) continue;
    const PlotCurve& c = tab_->Curves[static_cast<size_t>(order_[static_cast<size_t>(r)])];
    std::string name;
    if (!TextQueries().AskText("Lookup Table name for the plot data", "Lookup Table Name: ", name)) continue;
    name = TrimLeftBlanks(name);
    if (name.empty()) continue;
    if (ExistingName(kTableLookup, name) > 0) {
      ErrorBeep();
      continue;
    }
    // The new table has at least one row, even for a curve without points.
    const int n = std::max<int>(c.NPts, 1);
    // If the table cannot be made, the lookup table that was current before is selected again.
    const int keep = CurrentTableID(kTableLookup);
    TableRec* t = NewLookupTable(name, n, 2);
    if (t == nullptr) {
      ClearError();
      if (keep > 0) SelectTable(kTableLookup, keep);
      continue;
    }
    t->Columns[0].Title = TrimBlanks(c.AxisName[0]).empty() ? "X" : c.AxisName[0];
    t->Columns[1].Title = TrimBlanks(c.AxisName[1]).empty() ? "Y" : c.AxisName[1];
    for (int i = 0; i < c.NPts; ++i) {
      const size_t k = static_cast<size_t>(i);
      // A point missing from a shorter X or Y vector is not written to its cell.
      if (k < c.X.size()) t->SetCell(i + 1, 1, c.X[k]);
      if (k < c.Y.size()) t->SetCell(i + 1, 2, c.Y[k]);
    }
    MarkTablesChanged();
    ++count;
    if (made != nullptr) made->push_back(name);
  }
  if (count == 0) return Outcome::StayOpen;
  // The dialog ends as OK ends it: deleted curves and texts, the undo copy
  // and pending settings are settled the same way.
  return Ok();
}

// Takes the size texts as shown, so the line reads like ModifyPlot Name='A' Width=5.00 in
// Height=3.00 in. Ok calls it after the store, when ShowRect has written the final sizes.
std::string ModifyPlotModel::MacroLine() const {
  const std::string name = tab_ != nullptr ? tab_->UserCaption : Title;
  return "ModifyPlot Name='" + name + "' Width=" + WidthText + " " + Units + " Height=" + HeightText + " " + Units;
}

ModifyPlotModel::Outcome ModifyPlotModel::Ok() {
  if (tab_ == nullptr) return Outcome::Kept;
  RefusedField = Field::None;
  stayOpen_ = false;
  // Set while the error bars are settled so that ErrorBarClicked opens no editor, and cleared
  // before either way out.
  inOk_ = true;
  const bool stored = StoreCurveSettings(true);
  if (stored && !stayOpen_)
    for (int axis = 1; axis <= 2; ++axis)
      if (AxisGroupsEnabled) ErrorBarClicked(axis, ErrorBars[static_cast<size_t>(axis - 1)]);
  inOk_ = false;
  if (!stored || stayOpen_) return Outcome::StayOpen;
  // The applied data changes are final now, so there is nothing left to take back.
  changes_.clear();
  tab_->UndoType |= PlotUndo::Texts | PlotUndo::Objects | PlotUndo::Curves;
  MarkDocumentChanged();
  Outcome out = Outcome::Kept;
  // A plot without curves is removed. Its pointer and copy are dropped with it, and if other tabs
  // remain, the first one is selected and its caption loaded, so the lines below do not give it
  // the deleted plot's title.
  if (tab_->Curves.empty()) {
    list_->Freshen(number_);
    list_->Dispose(number_);
    tab_ = nullptr;
    backup_.reset();
    if (list_->Count() == 0) return Outcome::LastTabDeleted;
    list_->Select(0);
    number_ = 1;
    tab_ = list_->Tab(1);
    Title = tab_->UserCaption;
    out = Outcome::TabDeleted;
  }
  tab_->UserCaption = Title.size() > 80 ? Title.substr(0, 80) : Title;
  tab_->Settings.UserCaption = tab_->UserCaption;
  CheckX2Y2Scales(*tab_);
  // Storing the tab must not drop the window settings the Undo goes back to.
  const PlotSettings undoSettings = tab_->UndoSettings;
  list_->Freshen(number_);
  if (out == Outcome::Kept) tab_->UndoSettings = undoSettings;
  RememberedPlotSizeUnits() = Units;
  if (out == Outcome::Kept) {
    RecordMacroLine(MacroLine());
    // This covers all curves, whereas ErrorBarClicked above settled only the current one. Values
    // that are neither drawn nor have a chosen kind are discarded.
    for (PlotCurve& c : tab_->Curves)
      for (size_t a = 0; a < 2; ++a)
        if (c.Uncertainty[a] && c.ErrorBarButtonNo[a] < 1 && !c.DoUncertainty[a]) {
          c.Uncertainty[a].reset();
          c.MUncertainty[a].reset();
          c.ErrorBarButtonNo[a] = -9999;
        }
  }
  backup_.reset();
  tab_ = nullptr;
  return out;
}

void ModifyPlotModel::Cancel() {
  // The whole tab goes back at once, including band settings and data already applied. After Ok
  // both pointers are empty, so a late call changes nothing.
  if (tab_ != nullptr && backup_) *tab_ = *backup_;
  changes_.clear();
  backup_.reset();
  tab_ = nullptr;
}

}  // namespace zor
