// The X-Y-Z Plot Setup dialog without the screen: which table and columns
// (three columns of scattered points, or a block of a table as "2-D table
// data") make a plot of a third variable over the X-Y plane, the automatic
// limits it proposes, and what OK builds: isometric lines, colour bands, a
// gradient plot, a 3-D surface or 3-D points. The view copies its widgets
// into the fields here before an operation and shows them after.
//
// The macro command NEWCONTOURPLOT and the Modify Plot dialog's "Update
// Contours" use the same model: fill the fields, FormActivate, MinMax,
// OKBtnClick. ReplayContourLine does that for a recorded line.
//
// Axes: 1 X, 2 Y, 3 Z (the contour variable), 4 the colour variable of a 3-D
// surface; arrays of three (the edits) are indexed 0 X, 1 Y, 2 Z.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "core/model.h"
#include "plots/dialogs/plot_setup.h"
#include "plots/gridding.h"
#include "plots/model/plot_list.h"
#include "tables/table_model.h"

namespace zor {

class ProgressHost;
class TextMeasure;

// The choices the dialog keeps between openings while the program runs; the
// table, method and 2-D choice are forgotten with the document.
struct ContourKeptSettings {
  int LastContourSmoothing = 1;
  int LastContourResolution = 25;
  bool LastContourLegend = true;
  bool LastContour2DTable = false;
  int LastContourTable = 0;
  int LastContourXItem = -1, LastContourYItem = -1, LastContourZItem = -1;
  int LastContourMethod = -1;
  int LastContourTableTab = -1;
  bool IsBandedPlot = false, Is3DSurfacePlot = false, Is3DPointsPlot = false;
};
// The one set of kept settings; the first use adds its document reset.
ContourKeptSettings& ContourKept();

enum class ContourKind : uint8_t { Lines, Bands, Gradient, Surface3D, Points3D };

using ContourColumnItem = PlotColumnItem;

// The automatic limits of one axis.
struct ContourAxisScale {
  double Min = kNotSet, Max = -kNotSet;
  int Ticks = 5;
  int Digits = 4;
  DecForm Form{3, 4};
};

// Which field OK refused (the view focuses and selects it).
enum class ContourField : uint8_t {
  None, FirstRow, LastRow, FirstCol, LastCol, MinX, MaxX, MinY, MaxY, MinZ, MaxZ, IntervalZ, Data
};

class ContourSetupModel {
 public:
  enum class Mode : uint8_t { New, Overlay, Update };
  explicit ContourSetupModel(const TextMeasure* measure = nullptr);

  // ---- Opening ----
  // Prepares the controls for a new plot, an overlay on the tab in front or
  // the update of its colour-band curve. False when there is no table, or
  // nothing to overlay or update.
  bool FormActivate(Mode mode = Mode::New);

  // ---- The dialog's events ----
  std::vector<std::string> TableTabs() const;
  void ChooseTableKind(int kind);
  void ChooseTableTab(int index, bool ctrl = false);  // 0-based
  void ChooseX(int item, bool ctrl = false);
  void ChooseY(int item, bool ctrl = false);
  // The Z list: the Z variable, or the colour variable while choosing colour.
  void ChooseZ(int item, bool ctrl = false);
  void ColumnsRBClick(bool ctrl = false);  // "3-column data"
  void TableRBClick(bool ctrl = false);    // "2-D table data"
  void SetKind(ContourKind k);
  // A click on the contour-variable group of a 3-D surface: flips between
  // choosing the Z variable and the colour variable.
  void GroupBox3Click(bool fromUser = true);
  void SetLog(int axis, bool log);  // axis 1 or 2
  void SetFormat(int axis, char style, int digits);
  void SetMethod(int item);
  // A typed limit or interval: axis 1..3, which 0 min, 1 max, 2 interval.
  void EditLimit(int axis, int which, const std::string& text);

  // Shows the automatic limits of an axis (1 X, 2 Y, 3 Z, 4 colour).
  void MinMax(int axis);
  // The automatic limits of the data of one column (-99: every column).
  ContourAxisScale ScaleMinMax(int axis, int column) const;
  void SetRows();

  // ---- OK (the dialog, the macro command, Update Contours) ----
  // Checks the fields, records the macro line, gathers and grids the data and
  // builds the curves. False when something was refused (RefusedField), a
  // message was shown or the user aborted; a plot this OK created is gone then.
  bool OKBtnClick();
  ContourField RefusedField = ContourField::None;
  bool Aborted = false;

  // ---- The controls ----
  Mode DialogMode = Mode::New;
  bool isUpdate = false, isOverlay = false;
  std::string Caption = "X-Y-Z Plot Setup";
  std::vector<int> TableKindItems;  // WhichTableBox: the kinds with tables
  int TN = 1;
  int TableTab = 0;  // 0-based tab of the kind
  bool TableIDBoxVisible = true;
  bool is2D = false;  // "2-D table data" checked
  std::vector<ContourColumnItem> Items;  // the X, Y and Z lists hold the same items
  int XItem = -1, YItem = -1, ZItem = -1;
  int SpinFirst = 1, SpinLast = 1;
  std::string FirstRow2D, LastRow2D, FirstCol2D, LastCol2D;
  std::array<std::string, 3> MinText, MaxText, IntervalText;
  std::array<bool, 3> LimitsEnabled{{true, true, true}};
  std::array<bool, 2> Log{}, Grid{};
  std::array<char, 2> StyleLetter{{'A', 'A'}};
  std::array<int, 2> Digits{{3, 3}};
  std::array<bool, 2> DigitsEnabled{};
  ContourKind Kind = ContourKind::Lines;
  std::array<bool, 5> KindEnabled{{true, true, true, true, true}};
  bool LegendBox = true, LegendVisible = true;
  std::string LegendCaption;
  std::string ZGroupCaption = "Contour Variable";
  bool ZListYellow = false;
  bool GridBoxesVisible = true, IntervalsVisible = true, FormatsVisible = true;
  bool ResolutionVisible = true, SmoothVisible = true, PointsBoxVisible = false, TypeBoxVisible = true;
  int Method = 0;              // 0 radial basis, 1 bi-quadratic
  int ResolutionPosition = 25; // 0..101
  int SmoothPosition = 1;      // 0..5
  int PointColor = 0, PointSymbol = 1, PointLine = 0, PointSize = 8;
  std::string Title, Description;
  bool PrintDescription = false;
  bool OkEnabled = false;

  // ---- The fields behind them ----
  std::array<bool, 3> MinChanged{}, MaxChanged{}, IntChanged{};
  bool ChoosingColor = false;
  int ZAxisValueItemIndex = -1, ZAxisColorItemIndex = -1;
  std::string MinZValueText, MaxZValueText;
  std::array<double, 4> tMinV{{kNotSet, kNotSet, kNotSet, kNotSet}};
  std::array<double, 4> tMaxV{{-kNotSet, -kNotSet, -kNotSet, -kNotSet}};
  int FirstPt = 1, LastPt = 1, Offset = 0, FirstCol = 1, LastCol = 1;
  int MajorTicksMacro = 5;
  int NGridX = 50;
  double Sigma = 0.02;
  double FirstContourV = 0, LastContourV = 1, IntervalContourV = 0.1;
  std::array<int, 4> ContourAxisVar{{0, 0, 0, -1}};
  bool doPlotDataWarnings = true;
  bool MacroRunning = false;
  PlotCurve aPlotInfo;  // the template of the new curve (Update: the curve updated)
  int PlotNumber = 0;   // 1-based tab built, overlaid or updated
  ProgressHost* Progress = nullptr;

 private:
  struct Gathered;
  TableRec* Table() const;
  void FillItems();
  int ColumnOfItem(int item) const;
  int AxisVarOfItem(int item) const;
  void ClearChanged(int axis);
  void ShowZ(int axis);
  bool ReadLimits(PlotCurve& c);
  std::string MacroLine() const;
  bool Gather(PlotCurve& c, Gathered& g);
  void AddTitles(PlotTab& tab, const PlotCurve& c, bool firstCurve);
  void AddContourLabel(PlotTab& tab, const PlotCurve& c, double level);
  const TextMeasure& Measure() const;
  const TextMeasure* measure_;
  bool inActivate_ = false;
  std::string zUnits_, colorUnits_;  // units of the Z and colour columns, for the 3-D titles
};

// Replays a recorded NEWCONTOURPLOT line through a model: fills the fields,
// FormActivate, MinMax and OKBtnClick. False when the line names no known
// table or column, or OK failed.
bool ReplayContourLine(const std::string& line, ProgressHost* progress = nullptr);

// The smallest interval accepted for the range, as message 436 shows it.
std::string SmallestContourInterval(double first, double last, int limit);

}  // namespace zor
