// The Preferences dialog as a model: the fields its eleven pages show, filled
// from the option records in effect (unit system, stop criteria, format
// options, integration steps, preference folders, sounds); the unit buttons,
// which act at once; the checks that keep the dialog open at a bad field;
// OK, which applies every page; Cancel, which puts every record back as it
// was when the dialog opened (a loaded preferences file included); Store
// and Load of .prf files. The Qt dialog (shell/ui/preferences_dialog.h) only
// shows and edits these fields; macros and tests drive the model directly.
//
// How to use it:
//   PreferencesModel m(kPrefsTabStopCrit);   // backups taken, fields filled
//   m.f.Iterations = "500";
//   PrefsFieldError bad;
//   if (!m.Ok(&bad)) ... keep the dialog open at bad.Field (sound played)
//   m.Cancel();                              // or: everything back
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/options.h"
#include "core/prefs.h"

namespace zor {

enum PrefsTab : int {
  kPrefsTabUnitSystem = 0,
  kPrefsTabStopCrit = 1,
  kPrefsTabIntegration = 2,
  kPrefsTabOptions = 3,
  kPrefsTabDisplay = 4,
  kPrefsTabEquations = 5,
  kPrefsTabPrinter = 6,
  kPrefsTabPlots = 7,
  kPrefsTabComplex = 8,
  kPrefsTabDirectories = 9,
  kPrefsTabSounds = 10,
};
inline constexpr int kPrefsTabCount = 11;
// "Unit System", "Stop Crit", ... "Sounds".
const char* PrefsTabCaption(int tab);
// Help context of a tab: 37, 38, 430, 207 + tab for tabs 3..8, 233, else 41.
int PrefsHelpContext(int tab);

// The fields that can hold a value the checks refuse.
enum class PrefsField {
  None, Iterations, ResidTol, VarChangeTol, Time, FixedSteps, Interval, MinSteps, MaxSteps,
  IncreaseTol, ReduceTol, AutoSaveMinutes, TabStops, PlotWidth, PlotHeight, PlotFontSize,
};
struct PrefsFieldError {
  int Tab = -1;
  PrefsField Field = PrefsField::None;
};

// The lists the boxes offer.
const std::vector<std::string>& ScreenFontNames();       // SFontNo 0..7
const std::vector<std::string>& ScreenFontSizeNames();   // SFontSizeNo 0..6
const std::vector<std::string>& PrinterFontNames();      // PFontNo 0..7
const std::vector<std::string>& PrinterFontSizeNames();  // PFontSizeNo 0..6
const std::vector<std::string>& SoundNames();            // 0 none, 1 beep, 2..15 files
const std::vector<std::string>& PlotResolutionNames();   // PlotCopyRes 0..4

// What the controls hold. Numbers the user types are kept as text until OK.
struct PrefsFields {
  // Stop Crit
  std::string Iterations, ResidTol, VarChangeTol, Time;
  int ConditionNumberMaxExp = 7;
  // Integration
  bool FixedStep = false;
  std::string FixedSteps, Interval, MinSteps, MaxSteps, IncreaseTol, ReduceTol;
  bool UseRichardson = false;
  // Options
  bool AllowEqual = true, HideSolution = true, ShowSum = false, UseArrayWindow = true, ShowWarnings = true;
  bool RecentFiles = true, ShowToolBar = true, AutoSave = false;
  std::string AutoSaveMinutes;
  bool AutoCheckUnits = true, AutoSetUnits = true, EnhanceConvergence = true;
  // Display
  int SFontNo = 0, SFontSizeNo = 0;
  int EnteredTableColor = 0, CalculatedTableColor = 1, EnteredTableStyle = 0, CalculatedTableStyle = 0;
  int KeyVarColor = 5, KeyVarStyle = 1;
  bool Subscripts = true, ThousandsSeparator = false;
  // Equations
  int FunctionCase = 0, KeywordCase = 0;
  std::array<int, 2> CommentColor{1, 2}, CommentStyle{0, 0};
  bool WordWrap = true, ShowLineBreaks = true, UniformCase = false;
  std::string TabStops;
  int TabUnit = 0;  // 1 cm, 2 inches, 0 by the unit system
  // Printer
  bool PrintExactly = true;
  int PFontNo = 1, PFontSizeNo = 2, LineSpacing = 0;
  std::array<int, 2> PrintCommentStyle{2, 1}, PrintTableHilite{0, 2};
  bool PrintIndent = false;
  // Plots
  int PlotCopyRes = 0;
  bool CopyInColor = true;
  int BitmapCopy = 2;  // 0 picture, 1 bitmap, 2 both
  int PlotFontNo = 0;
  std::string PlotFontSize;
  bool PlotBold = false, PlotItalic = false;
  int PlotWidthPx = 535, PlotHeightPx = 356;
  std::string PlotWidth, PlotHeight;  // in the plot unit
  int PlotUnit = 0;  // 1 cm, 2 inches, 0 by the unit system
  int MajorTick = 5, MinorTick = 3;
  bool Grid = false;
  int GridColor = 9;
  bool BorderThick = false;
  // Complex
  bool Complex = false, UsingJ = true;
  // Directories: default file folder, additional user library, default macros
  std::array<std::string, 3> Folders;
  // Sounds: error, warning, information, completed, unexpected
  std::array<int, 5> Sounds{9, 4, 11, 12, 3};
};

// The unit page as the unit system shows it.
struct UnitPageLabels {
  bool English = false;
  std::array<std::string, 4> Pressure;      // kPa/psia, bar/atm, Pa, MPa
  std::array<bool, 4> PressureVisible{};
  std::array<std::string, 2> Temperature;   // Celsius/Fahrenheit, Kelvin/Rankine
  std::array<std::string, 2> Basis;         // Mass, Molar
  bool EnergyVisible = true;
};

class PreferencesModel {
 public:
  // Takes the backups of every record and fills the fields; tab is the page
  // shown first. pixelsPerInch and the plot window's scale factors turn tab
  // stops and plot sizes into inches (0: ask the Equations window, 1).
  explicit PreferencesModel(int tab, double pixelsPerInch = 0, double plotScaleX = 1, double plotScaleY = 1);

  PrefsFields f;
  int Tab() const { return tab_; }
  void SetTab(int tab) { tab_ = tab; }
  bool DidLoad() const { return didLoad_; }
  bool RedoEquationFonts() const { return redoEqnFonts_; }
  void TouchEquationFonts() { redoEqnFonts_ = true; }

  // Fills the fields from the records in effect.
  void Fill();

  // ---- Unit System: the buttons change the record in effect at once ----
  void SetUnitSystem(UnitType u);
  void SetTemperatureUnits(TUnitType t);
  void SetPressureUnits(PUnitType p);
  void SetEnergyUnits(EnergyType e);
  void SetTrig(TrigType t);
  void SetSpecific(SpecificType s);
  // Labels of the unit page; for English units a PUnits other than psia or Pa
  // becomes atm, otherwise psia.
  UnitPageLabels FixSIEng();

  // ---- Tab stops ----
  // The stops of a TabWidth array in the tab unit, 2 decimals, blank-separated.
  std::string TabStopsText(const std::array<int32_t, 5>& stops) const;
  // Reads f.TabStops into stops; false on a token that is no number.
  bool ReadTabStops(std::array<int32_t, 5>& stops) const;
  // "cm" or "in" for the tab unit in effect.
  std::string TabUnitName() const;
  // Reads the field, toggles the unit and shows the stops again; false (and
  // nothing toggled) when the field holds no numbers.
  bool ToggleTabUnit();

  // ---- Plot sizes (kept in pixels, shown in inches or cm) ----
  std::string PlotUnitName() const;
  std::string PlotSizeText(int pixels, bool vertical) const;
  // Reads a typed size: false when it is no number or outside 50..32000 pixels.
  bool ReadPlotSize(const std::string& text, bool vertical, int& pixels) const;
  // Leaving a size field: takes the typed value, or answers false (the field
  // stays as typed).
  bool CommitPlotSize(bool vertical);
  // The spin buttons: one pixel per step, 1 (width) or 50 (height) to 32000.
  void StepPlotWidth(int delta);
  void StepPlotHeight(int delta);
  void StepPlotFontSize(int delta);  // 4..128
  // Reads both sizes, then toggles the unit; false when a size is refused.
  bool TogglePlotUnit();

  // ---- OK, Cancel, Store, Load ----
  // Checks the fields the user changed; on the first bad one plays Sounds entry 1, fills
  // error and answers false with nothing applied. Otherwise applies each
  // field the user changed (step "data folder" only when not storing): a
  // field left as filled leaves its record as it was.
  bool Ok(PrefsFieldError* error = nullptr);
  // Every record back as it was when the dialog opened.
  void Cancel();
  // Applies, makes what the user changed in the records the defaults and
  // writes the preferences file at path (core/prefs.h); path becomes the
  // preferences file. False (nothing written) when a check fails or the
  // write fails.
  bool Store(const std::string& path, PrefsFieldError* error = nullptr);
  // Reads a preferences file's options into the records (defaults and in
  // effect) and fills the fields again; its user name, recent files, folders
  // and write folders are taken only when the user says yes to a question
  // naming them. On failure the path and the records stay.
  bool Load(const std::string& path);
  // Store and Load through the file dialog host (the .prf filters).
  bool StoreWithDialog(PrefsFieldError* error = nullptr);
  bool LoadWithDialog();

 private:
  bool Check(PrefsFieldError* error, bool storing);
  void Apply(bool storing);
  double PixelsPerInch() const { return ppi_; }
  int EffectiveUnit(int unit) const;

  int tab_;
  double ppi_, scaleX_, scaleY_;
  bool didLoad_ = false;
  bool redoEqnFonts_ = false;
  bool wasComplex_ = false;
  // The fields as Fill (or the last OK) left them: Apply takes only the
  // fields that differ.
  PrefsFields shown_;
  // The records as the fields were filled from them: what differs from them
  // at Store is what the user changed.
  FormatInfoRec formatShown_;
  UnitInfoRec unitsShown_;
  StopCriteriaRec stopShown_;

  // Backups taken when the dialog opened.
  FormatInfoRec format_, defFormat_;
  UnitInfoRec units_, defUnits_;
  StopCriteriaRec stop_, defStop_;
  DefaultVarArray vars_, defVars_;
  IntegralStepSettingsRec integral_;
  PreferenceItems items_;
  std::string prefsFile_;
  bool mainComplex_ = false, mainArrays_ = false;
  char imaginaryUnit_ = 'i';
};

// Shows the Preferences dialog modally for a model and answers its result
// (kModalOk after a successful OK or Store). The windowed program installs
// the Qt dialog; the headless default shows nothing and answers Cancel.
class PreferencesDialogHost {
 public:
  virtual ~PreferencesDialogHost() = default;
  virtual int Run(PreferencesModel& /*model*/);
  // After a settings command: the main window follows the tool-bar, recent
  // file and AutoSave options and the windows redraw.
  virtual void SettingsApplied() {}
};
PreferencesDialogHost& PreferencesDialogs();
void InstallPreferencesDialogHost(PreferencesDialogHost* h);  // nullptr: headless

}  // namespace zor
