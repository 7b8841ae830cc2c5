// The New Plot Setup dialog without the screen: which table, X column and Y
// columns make new curves, the automatic axis scales it proposes, and what OK
// builds: a new X-Y, bar or polar plot tab, or further curves on the tab in
// front (an overlay). The dialog's controls are plain fields here; the view
// copies its widgets into them before an operation and shows them after.
//
// The macro interpreter uses the same model without a window: it fills the
// curve template `aPlotInfo`, calls MinMax for both axes and NewPlotLine.
//
// Questions (missing data, a scale variable to allocate, the Y-axis label)
// go through the alert host (core/host.h), so that tests and macro runs
// answer them without blocking.
//
// Axis 1 is X (the circumferential axis of a polar plot), axis 2 is Y (the
// radial axis); arrays of two are indexed 0 for X and 1 for Y. Scale slot 1
// is the lower X / left Y scale, slot 2 the upper X / right Y scale.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/model.h"
#include "plots/model/plot_list.h"
#include "tables/table_model.h"

namespace zor {

class TextMeasure;

// One entry of the X and Y column lists.
struct PlotColumnItem {
  std::string Name;      // the variable's name or the column title's name line
  bool IsString = false;
  int Column = 0;        // 1-based column of the table
};

// The columns of a table as the plot dialogs list them: a Parametric column by
// its variable, an Integral column by its routine variable, others by title.
std::vector<PlotColumnItem> TableColumnItems(int tableKind, const TableRec* t);

// An existing scale of the plot being overlaid (read-only in the dialog).
struct PlotScaleSlot {
  bool Exists = false;
  double Min = 0, Max = 0, Interval = 0;
  int Ticks = 5;
  DecForm Form{3, 3};
  bool Log = false;
};

// The automatic scale of a data range (the scaling rule of the dialog).
struct PlotAxisScale {
  double Min = 0, Max = 0;
  int MajorTicks = 5;
  int Digits = 4;
};
// dataMin = kNotSet means no data: limits stay as given, 4 digits.
PlotAxisScale ScaleDataRange(double dataMin, double dataMax, bool logarithmic);

// The round limits of a linear axis before the nice-scale choice: the data
// range widened to multiples of a step of 1, 2 or 5 times a power of ten.
struct PlotStepLimits {
  double Step = 0, Min = 0, Max = 0;
};
PlotStepLimits LinearStepLimits(double dataMin, double dataMax);

// NiceScale: limits for n labelled points (n - 1 intervals) around lo..hi;
// failed is set when lo > hi or n <= 1.
struct NiceScaleResult {
  double Low = 0, High = 0, Interval = 0;
  bool Failed = false;
};
NiceScaleResult NiceScale(int n, double lo, double hi);

// Minor ticks between two major ticks of an interval: 1 with more than 6
// major intervals, else the divisor n (9..2) that leaves one significant digit.
int MinorTicksFor(double interval, int majorTicks);

// The colour name of a recorded macro line (1 Blue .. 16 White, else Black).
std::string ColorNameByIndex(int n);

// Which field OK refused (the view focuses and selects it).
enum class PlotSetupField : uint8_t {
  None, SpinFirst, SpinLast, MinX, MaxX, IntervalX, MinY, MaxY, IntervalY, Rows, Label, Skip, Curve
};

class PlotSetupModel {
 public:
  enum class Mode : uint8_t { XY, Bar, Polar, Overlay };
  explicit PlotSetupModel(const TextMeasure* measure = nullptr);

  // ---- Opening and closing ----
  // Prepares the dialog: a new plot gets its tab at once (the last tab); an
  // overlay reads the scales of the tab in front. False when an overlay has
  // no tab in front or no table exists.
  bool Activate(Mode mode);
  // Cancel: a new plot's tab is removed and the tab that was in front comes
  // back (none: the plot list is left empty). An overlay changes nothing.
  void Cancel();
  // OK: checks every field, asks the questions, then builds the curves,
  // labels and titles. False (nothing built) when a field is refused; see
  // RefusedField.
  bool Ok();
  PlotSetupField RefusedField = PlotSetupField::None;

  // ---- The dialog's events ----
  // The table kinds offered (kinds 1..4 that have tables), in kind order.
  std::vector<int> TableKinds() const;
  // Tabs of the chosen kind (their names).
  std::vector<std::string> TableTabs() const;
  void ChooseTableKind(int kind, bool ctrl = false);
  void ChooseTableTab(int index, bool ctrl = false);  // 0-based
  void ChooseX(int index, bool ctrl = false);
  // The selected Y items (0-based, in list order). A string column is
  // refused (dropped, error sound).
  void ChooseY(const std::vector<int>& selected, bool ctrl = false);
  void SetLog(int axis, bool log);
  // Style letter 'A', 'F' or 'E' and digits of an axis; reformats the limits.
  void SetFormat(int axis, char style, int digits);
  void ChooseScaleSlot(int axis, int slot, bool ctrl = false);
  // Shows the axis: automatic scale or the stored scale of an existing slot
  // (axis 1 X, 2 Y). Works without activation when aPlotInfo is filled.
  void MinMax(int axis);
  bool OktoSmooth(int column) const;
  void SetErrorBarCB();
  void SetRows();

  // ---- Curve creation (OK and the macro interpreter) ----
  // One curve from aPlotInfo on tab `plotNumber` (1-based); false after a
  // message when it cannot be made (nothing stays on the tab).
  bool NewPlotLine(int plotNumber);

  // ---- The controls ----
  Mode DialogMode = Mode::XY;
  bool isBarPlot = false, IsOverlay = false, isPolarPlot = false, isNewPlot = true;
  int TN = 1;          // table kind
  int TableTab = 0;    // 0-based tab of the kind
  std::vector<PlotColumnItem> Items;  // the X and Y lists hold the same items
  int XItem = -1;
  std::vector<int> YItems;
  int FirstPt = 1, LastPt = 1;
  int SpinFirst = 1, SpinLast = 1, SpinMin = 1, SpinMax = 1;
  int Segments = 12;
  std::array<bool, 2> Log{}, Grid{};
  std::array<char, 2> StyleLetter{{'A', 'A'}};
  std::array<int, 2> Digits{{3, 3}};
  std::array<bool, 2> DigitsEnabled{};
  std::array<std::string, 2> MinText, MaxText, IntervalText;
  std::array<bool, 2> LimitsEnabled{{true, true}};   // minimum/maximum edits
  std::array<bool, 2> IntervalEnabled{{true, true}};
  std::array<bool, 2> IntervalVisible{{true, true}};
  std::array<bool, 2> ScalingEnabled{{true, true}};  // Linear/Log buttons and format panels
  std::array<int, 2> ScaleSlotChoice{{1, 1}};        // 1 or 2
  bool XScaleBoxVisible = false, YScaleBoxVisible = false;
  int LineNo = 1, SymbolNo = 0, ColorNo = 0, BarNo = 1;
  bool SymbolAuto = false, ColorAuto = false;  // the "Auto" entries appended
  bool SymbolAutoChosen = false, ColorAutoChosen = false;
  int HoldSymbolNo = 0;
  bool Spline = false, SplineEnabled = true;
  bool AutoUpdate = false, Legend = false, ErrorBars = false, ErrorBarsEnabled = false;
  bool LabelPoints = false, LabelPointsEnabled = false, PrintDescription = false;
  std::string Title, Description;
  // String labels of a string X column ("Axis Labels").
  bool AxisLabelsVisible = false, AxisLabelsEnabled = false;
  int LabelFont = 0, LabelSize = 12, LabelStyle = 0, LabelOrientation = 0;  // 0 Horz, 1 Vert, 2 45 degrees
  std::string Caption;  // the dialog's title
  bool OkEnabled = false;

  // ---- The fields behind them ----
  std::array<PlotScaleSlot, 2> XSlots, YSlots;  // slot 1 at 0
  bool HasX2Scale = false, HasY2Scale = false;
  int StartPlotNo = 1;
  int HoldFrontPlot = 0;  // 1-based tab in front at opening, 0 none
  int PlotNumber = 0;     // 1-based tab being built or overlaid
  bool doPlotDataWarnings = true;
  int Offset = 0;
  int MajorTicksMacro = 5;
  std::array<double, 2> tMinV{{kNotSet, kNotSet}}, tMaxV{{-kNotSet, -kNotSet}}, tIntervalV{};
  std::array<int, 2> tTicks{{5, 5}};
  PlotCurve aPlotInfo;
  std::array<const TDataLink*, 2> StringDataLink{};
  std::vector<int> PointID;
  // While a macro runs MinMax finds the column from aPlotInfo.AxisVar.
  bool MacroRunning = false;
  // The Y label proposed for several Y columns (tests read it).
  std::string ProposedYLabel;
  // The string-label skip question: answers the skip chosen, -1 for Cancel.
  // Without one the proposal is taken (as if OK).
  std::function<int(int proposed)> AskSkip;
  // The skip proposed for string labels, and the rows that got labels.
  int ProposedSkip = 0;
  std::vector<int> LabelRows;

 private:
  TableRec* Table() const;
  void FillItems();
  int ScanIndexForAxis(int axis) const;
  // The range of the axis's columns; a logarithmic axis takes only their
  // values above zero, the ones it can show.
  void FindColumnRange(int axis, int col, double& lo, double& hi, bool positiveOnly = false) const;
  void ShowAxisText(int axis);
  void ShowStoredSlot(int axis, int slot);
  void Reformat(int axis);
  // The limits the dialog wrote last for an axis, and whether the user has
  // typed others since (those survive a Ctrl+click in the lists).
  void NoteShownLimits(int axis);
  bool LimitsTyped(int axis) const;
  std::array<std::array<std::string, 3>, 2> shownLimits_{};
  bool ReadScaleField(int slotNo, std::string& text, const char* word, double& v, bool& isVar);
  void ColumnIdentity(int item, int axis, PlotCurve& c) const;
  int FindSkip(int firstRun, int lastRun, const PlotTab& tab);
  void AddLegend(PlotTab& tab, const PlotCurve& c);
  // upper: the labels of an overlay, which go above the plot (an overlay
  // offers string labels only on a new upper X scale).
  void AddStringLabels(int skip, int firstRun, int lastRun, bool upper);
  void AddIndexLabels(PlotTab& tab);
  std::string TableWord() const;
  const TextMeasure& Measure() const;
  const TextMeasure* measure_;
};

// Deletes the plot tabs with the given 1-based numbers (any order): the last
// first, recording "DeletePlot '<caption>'" before each, freeing the Diagram's
// plot buttons through DeleteTab. Answers the tab to show next (0-based; -1
// when no tab is left).
int DeletePlots(PlotList& plots, std::vector<int> numbers);

// The string-label skip dialog's caption with its first "XX" replaced.
std::string SkipLabelCaption(int skip);

// The two-number dialog's plain conversion: a decimal point, an optional
// exponent, no grouping, no trailing text. False for anything else.
bool ParsePlainNumber(const std::string& text, double& value);

}  // namespace zor
