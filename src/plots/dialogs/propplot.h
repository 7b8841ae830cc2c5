// The Property Plot dialog without the screen: the substance, the kind of
// thermodynamic diagram (T-s, T-v, P-v, P-h, h-s, T-h, or the psychrometric
// chart of moist air) and the values of the lines, and what OK builds from
// them: a new plot tab with the saturation dome, the isolines asked for, their
// value labels, scaled axes, axis titles and the plot title. Every line comes
// from the substance's property object (PropertyObject::PlotRequest); this
// file turns the answers into curves and texts and knows nothing of how the
// points are computed.
//
// How to use it:
//   PropPlotModel m(&measure);        // measure: the plot fonts' widths
//   m.Activate();                     // fills the list, restores the last run
//   m.ChooseSubstance(i); m.ChooseKind(PropPlotKind::PH); ...
//   m.Second.Text[0] = "1.8";         // the view copies its widgets in
//   if (m.Ok()) ... the new tab is Plots().Tab(m.PlotNumber)
//   else        ... focus m.RefusedBox, the dialog stays open
//   m.Cancel() when the dialog is dismissed (puts a changed reference back).
//
// A macro replays a recorded "PropPlot" line with RunPropPlotMacro.
//
// Boxes are counted from 1: 1..6 the first group, 11..16 the second group;
// Info, InfoQ and InfoS keep value k at index k - 1.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/property_object.h"
#include "plots/model/plot_records.h"

namespace zor {

class TextMeasure;
struct PlotTab;
struct UnitInfoRec;

enum class PropPlotKind : uint8_t { TS = 0, TV = 1, PV = 2, PH = 3, Psy = 4, HS = 5, TH = 6 };

// The settings a property plot leaves for the next opening of the dialog,
// and the show-quality-lines choice.
struct PropPlotMemory {
  int ListIndex = -1;  // -1: nothing plotted yet
  PropPlotKind Kind = PropPlotKind::TS;
  std::array<std::string, 6> FirstTexts, SecondTexts;
  std::array<bool, 6> FirstChecked{}, SecondChecked{};
  bool ConstantH = false;
  bool ShowQualityLines = true;
};
// The remembered settings of the run.
PropPlotMemory& PropPlotSettings();
// Forgets what was plotted (a new unit system makes the old values wrong).
void ForgetPropPlotSettings();

// ---- Numbers, units and axes -------------------------------------------------

// A line value rounded for display: n significant digits below the leading
// decade, to a multiple of 5 above 20 units of that step.
double RoundIsolineValue(int n, double x);

// The units text of a quantity code in the unit system u: 1 temperature,
// 2 pressure, 3 enthalpy, 5 entropy, 6 volume with plot markup, -6 plain
// volume, 7 none, 13 humidity ratio, 14 relative humidity. digits: the
// decimals that go with it (unchanged for code 7).
std::string SUnits(int code, const UnitInfoRec& u, int* digits = nullptr);
// In the unit system in effect.
std::string SUnits(int code, int* digits = nullptr);

// The axis title (axis 1 X, 2 Y) of a diagram whose first curve has the
// request code `code` (negative).
std::string PropertyAxisTitleText(int code, int axis, bool mollier = false);

// Chooses limits, ticks and number format of one axis (1 X, 2 Y) from the
// data of all curves (the psychrometric chart: its saturation line) and
// writes them into every curve.
void ScalePropertyAxis(std::vector<PlotCurve>& curves, int axis, bool psychrometric = false,
                       bool mollier = false);

// The screen coordinate of a data value on an axis (1 X, 2 Y) of the plot
// rectangle r with the curve's limits; -999 for a logarithm of a value <= 0.
int PropertyPlotToScreen(const SmallRect& r, int axis, double v, const PlotCurve& c);

// The text of a line label: " " + number + units + " ", exponents shortened
// (2.5E+05 reads 2.5E5).
std::string IsolineLabelText(double value, int unitCode);

// ---- The dialog --------------------------------------------------------------

// One substance of the list.
struct PropPlotItem {
  std::string Name;
  int Number = 0;  // index of the substance table
};

// Six rows of check box, edit box and units.
struct PropPlotGroup {
  std::array<bool, 6> Checked{};
  std::array<std::string, 6> Text;
  std::string Caption;  // of every row ("P =", "T =", "wb=", "v =", ...)
  std::string Units;
  std::string Title = "[X] Include lines of ";
  bool Visible = true;
};

// The label of one line: data coordinates of its anchor and, when present, a
// second point along the line (inclined label); X2 = kVerticalLabel: vertical.
struct IsolineAnchor {
  double X1 = 9999, Y1 = 9999, X2 = 9999, Y2 = 9999;
  bool None() const { return X1 == 9999 && Y1 == 9999; }
};
inline constexpr double kNoLabelPoint = 9999, kVerticalLabel = 9900;

// Fields a bad entry is refused in (RefusedBox): boxes 1..6 and 11..16, or:
inline constexpr int kPressureBox = 21, kLowTemperatureBox = 22, kHighTemperatureBox = 23;

class PropPlotModel {
 public:
  explicit PropPlotModel(const TextMeasure* measure = nullptr);

  // ---- Opening and the dialog's events ----
  // Fills the list and restores the last run; a macro names the substance.
  void Activate(const std::string& macroSubstance = "");
  // A substance (0-based list index) or a kind was chosen: lays the dialog
  // out and asks the substance for default line values.
  void ChooseSubstance(int index);
  void ChooseKind(PropPlotKind kind);
  // The " h" (true) or " v"/" s" button of the second group.
  void ChooseConstantH(bool h);
  void SetShowQuality(bool on);
  // A click on a group box (1 or 2) at height y of the box: the caption line
  // toggles the group.
  void ClickGroup(int group, int y);
  // Pressing in a line's edit box checks it; leaving it empty unchecks it.
  void PressEdit(int box);
  void LeaveEdit(int box);
  // The reference state of a Helmholtz-library fluid (0 DFT .. 3 IIR); the
  // defaults follow at once, the change stays only if OK is pressed.
  void ChooseReference(int index);
  // What "Fluid Info" shows: a help context (> 0) or a description line.
  struct FluidInfoAnswer {
    int HelpContext = 0;
    std::string Description;
  };
  FluidInfoAnswer FluidInfo() const;
  // OK: checks every entry, then builds the plot. False with RefusedBox set
  // (nothing built) for a bad entry; true otherwise, also when no line was
  // asked for (then no tab is made: PlotNumber is 0).
  bool Ok();
  // Cancel: a reference state chosen in the dialog is put back.
  void Cancel();
  int RefusedBox = 0;

  // ---- The controls ----
  std::vector<PropPlotItem> Items;
  int SubstanceNo = -1, LastSubstanceNo = -1;  // list indexes
  PropPlotKind PropPlotType = PropPlotKind::TS;
  PropPlotGroup First, Second;
  bool KindButtonsVisible = true, THEnabled = true;
  bool VHVisible = false, ConstantH = false;
  std::string VCaption = "v";  // the second button of the h-or-v panel
  bool QualityVisible = true, QualityChecked = true;
  std::string QualityCaption = "Show lines of constant quality";
  bool PsychrometricVisible = false, Mollier = false;
  std::string PressureText, LowTemperatureText, HighTemperatureText, PressureUnits, TemperatureUnits;
  bool ReferenceVisible = false;
  int ReferenceIndex = 0;

  // ---- Working values ----
  InfoArray Info{}, InfoQ{}, InfoS{};
  std::array<int, 20> SIndex{};
  int NTP = 0, NS = 0, NQ = 0;
  int SubTypeID = 0;  // 1 ideal gas, 2 real fluid, 3 moist air
  int PlotNumber = 0;  // the tab made by the last OK (1-based), 0 none
  bool MacroRunning = false;  // set by the macro replay (also the program's macro flags count)

 private:
  struct Answer {
    int N = 0;
    std::vector<double> X, Y;
  };
  struct LineRequest {
    int Code = 0;
    int LineNo = 1, ColorNo = 0;
    uint8_t Spline = 0;
  };
  const TextMeasure& Measure() const;
  int SubstanceNumber() const;
  int SubstanceKind() const;
  void FixReference();
  bool Refuse(int box, const std::string& text);
  bool ReadEntries();
  bool ReadSecondIsolineGroup();
  Answer Request(PropertyObject& obj, int code, int nCode, InfoArray& info);
  bool AddPropertyCurve(Answer& a, int code, int lineNo, double value, int colorNo, uint8_t spline);
  void RequestDiagram(PropertyObject& obj, int& lineCount);
  void RequestPsychrometric(PropertyObject& obj);
  IsolineAnchor FirstGroupAnchor(const Answer& a, int box) const;
  IsolineAnchor SecondGroupAnchor(const Answer& a, int code, int box) const;
  void AddIsolineLabel(int unitCode, int colorNo, double value, const IsolineAnchor& at);
  void MakePropertyAxisTitles();
  void AddPressureNote(double pressure);
  void MakePropertyPlotTitle(const std::string& name);
  void AddLabels();
  std::string MacroLine() const;
  PlotTab* Tab() const;

  const TextMeasure* measure_;
  std::array<uint8_t, 2> logLinear_{};  // the curve template's axes, kept from line to line
  std::array<IsolineAnchor, 6> firstAnchors_, secondAnchors_;
  std::array<IsolineAnchor, 4> qualityAnchors_;
  // A reference state changed in the dialog, to put back on Cancel.
  struct PendingReference {
    int Substance = 0;
    uint8_t Original = 0;
  };
  std::optional<PendingReference> pendingReference_;
};

// ---- Macros ------------------------------------------------------------------

// A recorded "PropPlot" line read back: the settings the dialog's activation
// restores and the substance.
// Whether the property plot's substance list holds the substance of this
// name (brines and the "_MH" twins are left out).
bool PropPlotListsSubstance(const std::string& name);

struct PropPlotMacroRequest {
  std::string Substance;
  PropPlotKind Kind = PropPlotKind::TS;
  std::vector<std::string> FirstTexts, SecondTexts;
  bool QualityLines = false;
  std::string Pressure;  // the psychrometric chart's "P=" text
  bool Mollier = false;
};
// nullopt when the line is not a PropPlot line of this form.
std::optional<PropPlotMacroRequest> ParsePropPlotMacroLine(const std::string& line);
// Writes the remembered settings, opens the dialog's model on the substance
// and presses OK. False with the error state set when the substance is
// unknown or an entry is refused (the field and its text in the message).
bool RunPropPlotMacro(const PropPlotMacroRequest& r, const TextMeasure* measure = nullptr,
                      int* plotNumber = nullptr);

}  // namespace zor
