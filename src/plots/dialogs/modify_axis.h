// The axis dialog without the screen: one axis of the current plot tab at a
// time (limits and interval as numbers or variable names, automatic scaling,
// log scale, grids, zero line, direction, scale factor, number format and the
// labels' font), switching between the axes, OK (which keeps texts and
// objects on their data) and Cancel (which puts back every field the dialog
// stored). The view copies its widgets into the fields before an operation
// and shows them after; the macro command fills the fields after Activate
// and calls Ok.
//
// Axis numbers are those of the plot settings: 0 upper X, 1 lower X, 2 left
// Y, 3 right Y. On a polar plot axis 1 is the circumferential axis (its "Log"
// choice means radians) and axis 2 the radial axis.
//
// The question about a missing scale variable goes through the alert host.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plots/model/plot_list.h"

namespace zor {

// The field an operation refused (the view focuses and selects it).
enum class AxisField : uint8_t { None, Min, Max, Interval, MinorTicks, Size };

// The axis of a ModifyAxis macro word: "X" 1, "Y" 2, "Y2" 3, "X2" 0 (any
// case); -1 for another word.
int AxisNoFromWord(std::string_view word);
// The recorded word of an axis ("X2" for the upper X axis).
std::string AxisWord(int axisNo);

class ModifyAxisModel {
 public:
  // Works on the list's current tab, which must exist while the model is used.
  explicit ModifyAxisModel(PlotList& plots) : plots_(plots) {}

  // Opening: stores the tab, takes the undo copies and the Cancel copy,
  // reads the plot's kind and shows axis `axisNo` (the radial axis on a
  // polar plot). False when there is no 2-D tab to work on.
  bool Activate(int axisNo);
  // Shows the current axis in the fields.
  void SetDefaults();
  // Stores the current axis; the refused field, None when all was taken.
  AxisField Apply();
  // Stores the axis shown and shows `axisNo`. Refused entries keep the axis
  // shown (false), except on a polar plot.
  bool SwitchTo(int axisNo);
  // OK: stores the axis, keeps texts and objects on their data and stores
  // the tab. The refused field, None when the dialog may close.
  AxisField Ok();
  // Cancel: the tab's curves and settings as they were when the dialog opened.
  void Cancel();
  // The ModifyAxis macro line of the current axis (as Apply records it).
  std::string MacroLine() const;

  // The control rules of the scale choice.
  void ChooseLinear();
  void ChooseLog();

  // ---- the dialog's fields
  int AxisNo = 1;
  std::string MinText, MaxText, IntervalText, MinorText = "0", SizeText = "16";
  bool AutoScaling = false, AutoScalingEnabled = true;
  bool Log = false, Ticks239 = false, GridLines = false, ZeroLine = false, Reverse = false;
  bool GridsOrTicks = true;  // true: the count is ticks per division, false: grid lines
  int ScaleBy = 0;
  bool ShowScale = true;
  char StyleLetter = 'F';  // 'A', 'F' or 'E'
  int Digits = 4;
  int FontNo = 0, ColorNo = 0, Angle = 45;
  bool Bold = false, Italic = false, SameFont = false;
  // Polar plots: the circumferential axis's segments and direction.
  int Segments = 12;
  bool Clockwise = false, ZeroAtTop = false;

  // ---- what the view reads
  // The field the last switch or OK refused.
  AxisField LastRefused = AxisField::None;
  bool Polar() const { return polar_; }
  bool BandPlot() const { return band_; }
  bool HasY2Scale() const { return hasY2_; }
  bool HasX2Scale() const { return hasX2_; }
  // Whether the current axis has a curve (the right Y axis may have none).
  bool HasCurve() const { return curve_ >= 0; }
  // The interval edit is shown (not on a log axis, not for the segments).
  bool IntervalShown() const;
  const std::array<double, 2>& HeldMin() const { return holdMin_; }
  const std::array<double, 2>& HeldMax() const { return holdMax_; }
  PlotTab* Tab() { return plots_.CurrentTab(); }

 private:
  // A limit or interval text that is not a number: a scale variable. slot
  // is the index into MinMaxVarNo; word the %%2 of the question.
  bool TakeVariable(const std::string& text, int slot, const char* word);
  void RecordLine() const;

  PlotList& plots_;
  bool polar_ = false, band_ = false, hasY2_ = false, hasX2_ = false, sameScale_ = false;
  int curve_ = -1, cAxis_ = 1;
  std::string shownMin_, shownMax_;
  std::array<double, 2> holdMin_{}, holdMax_{};
  bool suspendRecording_ = false;
  // The Cancel copy.
  PlotSettings backupSettings_;
  std::vector<PlotCurve> backupCurves_;
};

}  // namespace zor
