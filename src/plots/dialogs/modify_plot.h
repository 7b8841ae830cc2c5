// The Modify Plot dialog without the screen: it edits the current tab of the
// plot list in place, so that every applied change shows at once. The
// controls are plain fields; the view copies its widgets into them, calls a
// handler and shows the fields again. Apply stores the controls into the
// curve shown (and the look changes into the other selected curves) and into
// the tab; the list operations delete, reorder and exchange curves; Get Data
// copies curves into new Lookup tables and then finishes as OK does.
//
// How to use it
// -------------
//   ModifyPlotModel m;
//   if (!m.Open(Plots())) return;          // no current tab
//   m.ColorNo = 3; m.Apply();              // the plot changes now
//   m.Click(0, {0, 2});                    // curve 1 shown, curves 1 and 3 selected
//   switch (m.Ok()) { ... }                // or m.Cancel(): the tab as it was
//
// Cancel puts the tab back exactly as it was when the dialog opened. OK
// keeps the tab's undo copies taken at opening, so that the Plot window's
// Undo reverts the whole dialog.
//
// Questions and messages go through the alert host; the error-bar, data
// source and contour dialogs through the hooks below (a hook left empty
// answers Cancel).
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plots/dialogs/autodata.h"
#include "plots/dialogs/errorbars.h"
#include "plots/model/plot_list.h"

namespace zor {

class TextMeasure;

// The unit of the plot size edits that the dialog remembers between
// openings ("in" or "cm"; "cm" at first when the document's units are SI).
std::string& RememberedPlotSizeUnits();

// A band setting of a colour-band curve: element n (from 1) of its Y data.
double BandSetting(const PlotCurve& c, int n);
void SetBandSetting(PlotCurve& c, int n, double v);

// Line styles, symbols (0 none, 1..15 symbols, 16..21 bar fills) and the
// ranges of the sliders.
inline constexpr int kLineStyleCount = 9;
inline constexpr int kSymbolCount = 22;
inline constexpr int kFirstBarFill = 16;
inline constexpr int kDensityMax = 10;

class ModifyPlotModel {
 public:
  enum class Field { None, Width, Height, Left, Top };
  enum class Outcome { StayOpen, Kept, TabDeleted, LastTabDeleted };

  // Screen facts: pixels per inch of the plot rectangle and the Plot
  // window's scale of it on the screen.
  int PixelsPerInch = 96;
  double Fudge = 1.0;
  // Takes the screen facts after Open: the size fields are shown again in
  // their terms, so that they read the same whichever curve is shown.
  void SetScreenScale(int pixelsPerInch, double fudge);
  // Character size for placing titles; a fixed pitch when none.
  const TextMeasure* Measure = nullptr;

  // The dialogs the model opens. Each answers true for OK.
  std::function<bool(ErrorBarModel&)> EditErrorBars;
  std::function<bool(AutoDataModel&)> EditDataSource;
  std::function<bool()> UpdateContours;

  // ---- Opening ----
  bool Open(PlotList& plots);
  bool IsOpen() const { return tab_ != nullptr; }
  PlotTab* Tab() const { return tab_; }
  std::string Caption;

  // ---- The curve list ----
  std::vector<std::string> Items;
  std::vector<bool> Selected;
  int CurrentRow = -1;
  bool Reordered = false;
  int NSelected = 1;
  // A click on row `row` with the rows now selected.
  void Click(int row, const std::vector<int>& selectedRows);
  // A drag in the list dropped row `from` on row `to` (the list changes now,
  // the curves at the next apply).
  void MoveItem(int from, int to);
  void Delete();
  // Copies the selected curves into new Lookup tables, names asked through
  // the text query; answers the outcome of the OK that follows when a table
  // was made, else StayOpen. `made` receives the names of the new tables.
  Outcome GetData(std::vector<std::string>* made = nullptr);

  // ---- The controls of the shown curve ----
  std::string Title;
  int LineNo = 1, SymbolNo = 0, SymbolSize = 6, ShowEvery = 1, ColorNo = 0;
  std::string ShowEveryText = "1";
  bool SymbolSizeEnabled = true;
  bool SmoothingVisible = true;
  bool Smoothing = false;
  int SplineMethod = 0;  // 0 cubic spline, 1 poly fit, 2 moving average
  int SmoothSlider = 1;  // 1..8
  bool SmoothSliderVisible = false;
  bool AutoUpdate = false, AutoUpdateEnabled = false, DataEnabled = false;
  std::array<bool, 2> ErrorBars{}, ErrorBarsEnabled{};  // X, Y
  bool X2 = false, Y2 = false;                           // X2 / Y2 checked
  std::array<bool, 4> AxisButtonsEnabled{};              // X1, X2, Y1, Y2
  bool AxisGroupsEnabled = true;                         // false with several selected
  bool ExchangeVisible = true, ExchangeXYChecked = false;
  bool TimeSequenceVisible = false;
  int Frame = 0;
  bool FrameAtLeast = false;  // ">=" chosen
  bool PlotOptionsVisible = true;
  bool IsPolar = false;

  // ---- The tab's controls ----
  std::string WidthText, HeightText, LeftText, TopText, Units = "in";
  int BorderColorNo = 0, GridColorNo = 0, GridLineNo = 0, MajorTick = 0, MinorTick = 0;
  bool BorderThick = false, WhiteBackground = false;
  bool SideBySide = false, SideBySideVisible = false;

  // ---- Colour-band curves ----
  bool IsBanded = false;
  bool BandedLegend = false, FullSpectrum = false, Gradient = false, ShowContours = false;
  int DensitySlider = 8, LengthSlider = 10, ArrowHeadSlider = 5;
  void SetBandedLegend(bool on);
  void SetFullSpectrum(bool on);
  void SetGradient(bool on);
  void SetDensity(int position);
  void SetLength(int position);
  void SetArrowHead(int position);
  void SetShowContours(bool on);
  void RunUpdateContours();

  // ---- Handlers ----
  // Apply: the controls go into the plot. False when an entry was refused
  // (RefusedField tells which).
  bool Apply();
  void SymbolChanged(int item);
  void SmoothingClicked(bool on);
  void SplineMethodChanged(int item);
  void SmoothSliderChanged(int position);
  void ShowEverySpin(int step);
  void ShowEveryExit(const std::string& text);
  // A click on an error-bar box (axis 1 X, 2 Y) that is now `checked`.
  void ErrorBarClicked(int axis, bool checked);
  void AutoUpdateClicked(bool on);
  // The "Data" button: the automatic plot data dialog for the shown curve.
  void DataClicked();
  // "in" <-> "cm"; false (nothing changes) when an edit is not a number.
  bool SwitchUnits();
  Field RefusedField = Field::None;

  Outcome Ok();
  void Cancel();

  // The macro line OK records.
  std::string MacroLine() const;

 private:
  struct DataChange {
    int CurveId = 0;
    int TableKind = 0, FirstRow = 0, LastRow = 0, TableID = 0;
    std::array<int, 2> NewVar{};
    std::array<std::string, 2> NewName;
    bool NewAllRows = false;
    bool Applied = false;
    // The curve's source before the first change.
    int PrevCode = 0, PrevTableID = 0, PrevFirstRun = 0, PrevLastRun = 0, PrevNPts = 0;
    double PrevConst = 0;
    std::array<int16_t, 2> PrevVar{};
    std::array<std::string, 2> PrevName;
    bool PrevAllRows = false;
  };
  struct AxisSlot {
    std::array<double, 2> Min{}, Max{}, Interval{};
    std::array<int16_t, 2> Digits{};
    std::array<uint8_t, 2> Style{};
  };

  PlotCurve* Current();
  int IndexOfId(int id) const;
  void FillCurveList();
  void ShowCurve();
  void ShowRect();
  void ShowBandSettings(const PlotCurve& c);
  bool ReadAxisSettings(int axis, AxisSlot& slot) const;
  bool StoreCurveSettings(bool ok);
  void ApplyToSelectedCurves(const PlotCurve& before);
  bool StoreRect();
  void ApplyCurveOrder();
  void ExchangeXY();
  void MakeY2AxisTitle(const PlotCurve& c);
  void RecordDataChange(int index, const AutoDataModel& m, bool ownColumns);
  bool FixHotWireUpdate(int index);
  void DropDataChanges();
  bool TableWindowExists(int kind) const;
  std::vector<int> SelectedIndexes() const;
  int CharWidth() const;
  int CharHeight() const;

  PlotList* list_ = nullptr;
  PlotTab* tab_ = nullptr;
  int number_ = 0;
  std::optional<PlotTab> backup_;
  std::vector<int> ids_;    // a stable id per curve, in chain order
  std::vector<int> order_;  // list row -> chain index
  int nextId_ = 1;
  int cur_ = -1;            // chain index of the shown curve
  std::vector<DataChange> changes_;
  bool hasX2_ = false, hasY2_ = false;
  AxisSlot xSlot_, ySlot_;
  bool lastXChange_ = false;
  int nApplied_ = 0;
  bool filling_ = false, inOk_ = false, stayOpen_ = false;
  std::string shownWidth_, shownHeight_, shownLeft_, shownTop_;
};

}  // namespace zor
