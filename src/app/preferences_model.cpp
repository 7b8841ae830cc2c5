/*
 * Holds the state behind a tabbed settings dialog and moves it between the texts and flags in f
 * and the program's live settings records. The constructor snapshots the records for Cancel, then
 * Fill turns them into fields and keeps a copy in shown_. Ok and Store run Check and then Apply,
 * in that order because Check turns typed plot sizes into pixels. Apply compares the fields with
 * shown_ so that untouched settings stay as they are. The unit setters write to the records at
 * once, which is why Cancel has to restore them. Load takes settings from a file and fills the
 * fields again.
 */
#include "app/preferences_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/charsets.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/paths.h"
#include "core/solution_values.h"
#include "core/textutil.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/compiler.h"
#include "equations/save_dialogs.h"
#include "equations/services.h"
#include "units/unitlib.h"

namespace zor {

namespace {

constexpr double kCmPerInch = 2.54;
constexpr int kMinPlotPixels = 50;
constexpr int kMaxPlotPixels = 32000;
constexpr int kMinPlotFont = 4;
constexpr int kMaxPlotFont = 128;

std::string Fixed2(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", x);
  return buf;
}

// A number written with a decimal point, nothing else (tab stops).
bool ReadPlainNumber(std::string_view s, double& v) {
  if (s.empty()) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole token has to be used up, so "1.5x" fails. from_chars ignores the locale and knows
  // only the decimal point, so a caller must replace a decimal comma first.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// The range is inclusive, and v is written only on success. Callers choose hi so that the later
// cast to a narrower record field cannot overflow.
bool ReadInteger(const std::string& text, int lo, int hi, int& v) {
  const auto n = GroupedStrToInt(text);
  if (!n || *n < lo || *n > hi) return false;
  v = *n;
  return true;
}

bool ReadReal(const std::string& text, double& v) { return TryParseReal(text, v) && std::isfinite(v); }

// Zero is refused here, unlike in the stop tolerances below.
bool ReadTolerance(const std::string& text, double& v) { return ReadReal(text, v) && v > 0 && v <= 1; }
// A stop tolerance of zero asks for as close as the arithmetic goes.
bool ReadStopTolerance(const std::string& text, double& v) { return ReadReal(text, v) && v >= 0 && v <= 1; }

std::string IntText(long long v) { return std::to_string(v); }

std::string ExpText(double x) { return FormatNumber(x, DecForm{DecStyle::FloatDecimal, 4}); }

std::string AutoText(double x) { return FormatNumber(x, DecForm{DecStyle::Auto, 4}); }

// A fraction of 0.01 gives 100 steps. The sign is dropped because a negative fixed step carries a
// mode and not a direction, and zero is answered separately because it has no reciprocal.
int StepsOf(double fraction, int whenZero) {
  if (fraction == 0) return whenZero;
  return static_cast<int>(std::lround(1.0 / std::fabs(fraction)));
}

}  // namespace

const char* PrefsTabCaption(int tab) {
  static const char* const kCaptions[kPrefsTabCount] = {"Unit System", "Stop Crit", "Integration", "Options",
                                                        "Display",     "Equations", "Printer",     "Plots",
                                                        "Complex",     "Directories", "Sounds"};
  return tab >= 0 && tab < kPrefsTabCount ? kCaptions[tab] : "";
}

int PrefsHelpContext(int tab) {
  if (tab == kPrefsTabUnitSystem) return 37;
  if (tab == kPrefsTabStopCrit) return 38;
  if (tab == kPrefsTabIntegration) return 430;
  // The contexts from Options to Complex run on from the tab number, so a tab inserted between
  // them would shift the help of the ones after it. A tab number matched by none of the tests gets
  // 41.
  if (tab >= kPrefsTabOptions && tab <= kPrefsTabComplex) return 207 + tab;
  if (tab == kPrefsTabDirectories) return 233;
  return 41;
}

// The vector is built on the first call and the same object is returned afterwards, so a caller
// may keep the reference. The other name lists below work the same way.
const std::vector<std::string>& ScreenFontNames() {
  static const std::vector<std::string> v{"MS Sans Serif",    "Arial",             "Times New Roman", "Courier New",
                                          "MS LineDraw",      "Century SchoolBk",  "Bookman Old Style", "System"};
  return v;
}
const std::vector<std::string>& ScreenFontSizeNames() {
  static const std::vector<std::string> v{"Default", "8", "10", "12", "14", "18", "24"};
  return v;
}
const std::vector<std::string>& PrinterFontNames() {
  static const std::vector<std::string> v{"Default",           "Arial",
                                          "Times New Roman",   "Courier New",
                                          "Symbol",            "Century Schoolbook",
                                          "Bookman Old Style", "MS Sans Serif"};
  return v;
}
const std::vector<std::string>& PrinterFontSizeNames() {
  static const std::vector<std::string> v{"Default", "9", "10", "11", "12", "14", "16"};
  return v;
}
// There are sixteen entries, and Fill limits a stored sound number to 0..15. The list and that
// limit have to change together.
const std::vector<std::string>& SoundNames() {
  static const std::vector<std::string> v{
      "none",          "beep",          "chimes (2.wav)",      "uh oh  (3.wav)",    "chord (4.wav)",
      "clicker (5.wav)", "ding (6.wav)", "error (7.wav)",      "exclamation (8.wav)", "da da da (9.wav)",
      "information (10.wav)", "notify (11.wav)", "completed (12.wav)", "tada (13.wav)", "key (14.wav)",
      "pop (15.wav)"};
  return v;
}
// Five entries, matching the 0..4 limit Fill puts on PlotCopyRes.
const std::vector<std::string>& PlotResolutionNames() {
  static const std::vector<std::string> v{"Default", "100 dpi", "300 dpi", "600 dpi", "1200 dpi"};
  return v;
}

// ---- Creating and filling ----

PreferencesModel::PreferencesModel(int tab, double pixelsPerInch, double plotScaleX, double plotScaleY)
    : tab_(std::clamp(tab, 0, kPrefsTabCount - 1)),
      ppi_(pixelsPerInch > 0 ? pixelsPerInch : EquationsWindow().PixelsPerInch()),
      scaleX_(plotScaleX > 0 ? plotScaleX : 1),
      scaleY_(plotScaleY > 0 ? plotScaleY : 1) {
  // Reached when neither the argument nor the equations window gives a positive resolution. The
  // negated test also catches NaN, and a positive value is needed because sizes are converted to
  // inches by dividing by it.
  if (!(ppi_ > 0)) ppi_ = 96;
  // The snapshots have to be taken before Fill, which corrects some values in the live records,
  // such as an autosave time out of range. Cancel can then bring back what was there when the
  // dialog opened.
  format_ = FormatInfo();
  defFormat_ = DefaultFormatInfo();
  units_ = UnitInfo();
  defUnits_ = DefaultUnitInfo();
  stop_ = StopCriteria();
  defStop_ = DefaultStopCriteria();
  vars_ = DefaultVarInfo();
  defVars_ = UserDefaultVarInfo();
  integral_ = IntegralStepSettings();
  items_ = Preferences();
  prefsFile_ = PreferencesFileName;
  mainComplex_ = MainBlock().doComplex;
  mainArrays_ = MainBlock().UseArrayTable;
  imaginaryUnit_ = ImaginaryUnitChar;
  Fill();
}

void PreferencesModel::Fill() {
  FormatInfoRec& fi = FormatInfo();
  const StopCriteriaRec& sc = StopCriteria();
  const IntegralStepSettingsRec& is = IntegralStepSettings();
  // Called for its effect on the pressure unit; the labels it returns are not needed here.
  FixSIEng();
  // Stop Crit
  f.Iterations = IntText(sc.Iterations);
  f.ResidTol = ExpText(sc.ResidTol);
  f.VarChangeTol = ExpText(sc.VarChangeTol);
  f.Time = IntText(sc.Time);
  // The correction goes into the live record as well as the field: a stored 3 becomes 7, while 4
  // and above are kept.
  if (fi.ConditionNumberMaxExp < 4) fi.ConditionNumberMaxExp = 7;
  f.ConditionNumberMaxExp = fi.ConditionNumberMaxExp;
  // Integration
  const int fixed = std::max(2, StepsOf(is.IntegralFixedStep, 2));
  // The page names the counts as $IntegralAutoStep does: the smallest
  // number of steps is one over the largest step (Min=), the largest number
  // one over the smallest step (Max=). A step is reconsidered every
  // Interval steps, at every step for a stored value below 1.
  f.FixedSteps = IntText(fixed);
  // A largest step of 0.02 shows as at least 50 steps, and a smallest step of 0.0005 as at most
  // 2000. These are also the counts shown for a stored zero.
  f.MinSteps = IntText(StepsOf(is.IntegralMaxStep, 50));
  f.MaxSteps = IntText(StepsOf(is.IntegralMinStep, 2000));
  f.IncreaseTol = AutoText(is.IntegralDouble);
  f.ReduceTol = AutoText(is.IntegralHalve);
  f.Interval = IntText(std::max(1, is.IntegralCutEveryNSteps));
  f.UseRichardson = is.IntegralRichardson;
  // The sign of the fixed step selects the mode, so zero and negative values both show the
  // variable step.
  f.FixedStep = is.IntegralFixedStep > 0;
  // Options
  if (fi.AutoSaveMinutes < 0 || fi.AutoSaveMinutes > 999) fi.AutoSaveMinutes = 0;
  f.AllowEqual = fi.AllowEqual;
  f.HideSolution = fi.HideSolution;
  f.ShowSum = fi.ShowSum;
  f.UseArrayWindow = fi.UseArrayWindow;
  f.ShowWarnings = fi.ShowWarnings;
  f.RecentFiles = fi.NFileList > 0;
  // The record holds the opposite of what the page shows, here and for EnhanceConvergence. Apply
  // inverts both again.
  f.ShowToolBar = !fi.HideSpeedbar;
  f.AutoSave = fi.AutoSaveMinutes > 0;
  f.AutoSaveMinutes = IntText(fi.AutoSaveMinutes);
  f.AutoCheckUnits = fi.AutoCheckUnits;
  f.AutoSetUnits = fi.DoAutoSetUnits;
  f.EnhanceConvergence = !fi.DontEnhanceConvergence;
  // Display
  f.SFontNo = fi.SFontNo;
  f.SFontSizeNo = fi.SFontSizeNo;
  f.EnteredTableColor = fi.HiliteTableColorNo[0];
  f.CalculatedTableColor = fi.HiliteTableColorNo[1];
  f.EnteredTableStyle = fi.HiliteTableStyleNo[0];
  f.CalculatedTableStyle = fi.HiliteTableStyleNo[1];
  f.KeyVarColor = fi.KeyVarColorNo;
  f.KeyVarStyle = fi.KeyVarStyleNo;
  f.Subscripts = fi.ShowSubscripts;
  f.ThousandsSeparator = fi.DoThousandsSeparator;
  // Equations
  f.FunctionCase = fi.BoldFunctions;
  f.KeywordCase = fi.BoldKeywords;
  f.CommentColor = {fi.CommentColorNo[0], fi.CommentColorNo[1]};
  f.CommentStyle = {fi.CommentStyleNo[0], fi.CommentStyleNo[1]};
  f.WordWrap = fi.WordWrap;
  f.ShowLineBreaks = fi.ShowLineBreaks;
  f.UniformCase = fi.SameCase;
  // TabStopsText reads f.TabUnit, so the unit has to be set before the stops are turned into text.
  f.TabUnit = fi.TabWidthUnit;
  f.TabStops = TabStopsText(fi.TabWidth);
  // Printer
  f.PrintExactly = fi.PrintExactly == 4;
  f.PFontNo = fi.PFontNo;
  f.PFontSizeNo = fi.PFontSizeNo;
  f.LineSpacing = fi.LineSpaceInd;
  f.PrintCommentStyle = {fi.PrintCommentStyleNo[0], fi.PrintCommentStyleNo[1]};
  f.PrintTableHilite = {fi.PrintHiliteTable[0], fi.PrintHiliteTable[1]};
  f.PrintIndent = fi.PrintIndentEquations;
  // Plots
  f.PlotCopyRes = std::clamp<int>(fi.PlotCopyRes, 0, 4);
  f.CopyInColor = fi.CopyPlotInColor;
  f.BitmapCopy = std::clamp<int>(fi.doBitmapPlotCopy, 0, 2);
  // Element 1 speaks for all axes on the page, for the font, the size and the style alike. When
  // the user changes one of these, Apply fills the whole array with it.
  f.PlotFontNo = fi.AxisFontNo[1];
  f.PlotFontSize = IntText(std::clamp<int>(fi.AxisSizeNo[1], kMinPlotFont, kMaxPlotFont));
  // The style is a bit set: 1 is bold, 2 is italic and 3 is both.
  f.PlotBold = (fi.AxisStyleNo[1] & 1) != 0;
  f.PlotItalic = (fi.AxisStyleNo[1] & 2) != 0;
  f.PlotUnit = fi.PlotWidthUnit;
  // The pixel counts are the real sizes and the texts below only show them. PlotUnit must already
  // be set, because PlotSizeText picks centimetres or inches from it.
  f.PlotWidthPx = std::clamp<int>(fi.PlotWidth, 1, kMaxPlotPixels);
  f.PlotHeightPx = std::clamp<int>(fi.PlotHeight, kMinPlotPixels, kMaxPlotPixels);
  f.PlotWidth = PlotSizeText(f.PlotWidthPx, false);
  f.PlotHeight = PlotSizeText(f.PlotHeightPx, true);
  f.MajorTick = std::clamp<int>(fi.MajorTickSize, -10, 10);
  f.MinorTick = std::clamp<int>(fi.MinorTickSize, -10, 10);
  // A negative number means no grid; Apply writes 0 for on and -1 for off.
  f.Grid = fi.GridLineNo >= 0;
  f.GridColor = fi.GridLineColorNo;
  f.BorderThick = fi.BorderPenThick;
  // Complex
  wasComplex_ = MainBlock().doComplex;
  f.Complex = wasComplex_;
  f.UsingJ = fi.Usingj;
  // Directories
  std::vector<std::string>& folders = Preferences().Folders;
  // Three folders are indexed below, so a shorter list is padded with empty names in the record
  // itself.
  if (folders.size() < 3) folders.resize(3);
  for (size_t i = 0; i < 3; ++i) f.Folders[i] = folders[i];
  // These are switched off before shown_ is copied, so Apply does not take them for changes made
  // by the user.
  if (DistributableMode) {
    f.AutoSave = false;
    f.RecentFiles = false;
  }
  // Sounds
  for (size_t i = 0; i < 5; ++i) f.Sounds[i] = std::clamp<int>(fi.Sounds[i], 0, 15);
  redoEqnFonts_ = false;
  // From here on a field counts as changed when it differs from this copy. The three record copies
  // after it are what Store compares with, and they differ from the constructor's snapshots once a
  // Load has filled the page again.
  shown_ = f;
  formatShown_ = FormatInfo();
  unitsShown_ = UnitInfo();
  stopShown_ = StopCriteria();
}

// ---- Unit System ----

void PreferencesModel::SetUnitSystem(UnitType u) {
  // The change takes effect in the live record at once, before any OK. FixSIEng must follow
  // because a pressure unit valid in SI may have no place in English units.
  UnitInfo().Units = u;
  FixSIEng();
}
void PreferencesModel::SetTemperatureUnits(TUnitType t) { UnitInfo().TUnits = t; }
void PreferencesModel::SetPressureUnits(PUnitType p) { UnitInfo().PUnits = p; }
void PreferencesModel::SetEnergyUnits(EnergyType e) { UnitInfo().EUnits = e; }
void PreferencesModel::SetSpecific(SpecificType s) { UnitInfo().Specific = s; }
void PreferencesModel::SetTrig(TrigType t) {
  UnitInfo().Trig = t;
  // RDConv is the factor that turns an angle in the chosen unit into radians, so it must change
  // together with Trig. Code that switches the angle unit should go through this method.
  UnitInfo().RDConv = t == TrigType::Radians ? 1.0 : kDegreesToRadians;
}

// Makes the pressure unit fit the unit system and returns the captions for the page. Calling it
// again without a change of system alters nothing, so Fill and SetUnitSystem can both use it.
UnitPageLabels PreferencesModel::FixSIEng() {
  UnitInfoRec& u = UnitInfo();
  UnitPageLabels l;
  l.English = u.Units == UnitType::Eng;
  if (l.English) {
    // English units offer two pressures, and the same stored values get other captions: kP reads
    // psia and baratm reads atm. Pa therefore falls back to kP, and any other value to baratm.
    u.PUnits = (u.PUnits == PUnitType::kP || u.PUnits == PUnitType::Pa) ? PUnitType::kP : PUnitType::baratm;
    l.Pressure = {"psia", "atm", "Pa", "MPa"};
    l.PressureVisible = {true, true, false, false};
    l.Temperature = {"Fahrenheit", "Rankine"};
    l.Basis = {"Mass (lb_m)", "Molar (lbmol)"};
    l.EnergyVisible = false;
  } else {
    l.Pressure = {"kPa", "bar", "Pa", "MPa"};
    l.PressureVisible = {true, true, true, true};
    l.Temperature = {"Celsius", "Kelvin"};
    l.Basis = {"Mass (kg)", "Molar (kmol)"};
    l.EnergyVisible = true;
  }
  return l;
}

// ---- Tab stops ----

int PreferencesModel::EffectiveUnit(int unit) const {
  // 1 is centimetres and 2 is inches. Any other stored value follows the unit system, so the name
  // and the numbers shown can change when the user switches between SI and English.
  if (unit == 1 || unit == 2) return unit;
  return UnitInfo().Units == UnitType::SI ? 1 : 2;
}

std::string PreferencesModel::TabUnitName() const { return EffectiveUnit(f.TabUnit) == 1 ? "cm" : "in"; }

// Stops are stored in hundredths of a pixel and end at the first zero. At 96 pixels per inch a
// stop of 9600 is one inch, so it is written as "1.00" or, in centimetres, "2.54".
std::string PreferencesModel::TabStopsText(const std::array<int32_t, 5>& stops) const {
  const bool cm = EffectiveUnit(f.TabUnit) == 1;
  std::string text;
  for (int32_t s : stops) {
    if (s == 0) break;
    double inches = s / (100.0 * PixelsPerInch());
    if (!text.empty()) text += ' ';
    text += Fixed2(cm ? inches * kCmPerInch : inches);
  }
  return text;
}

bool PreferencesModel::ReadTabStops(std::array<int32_t, 5>& stops) const {
  // Typed values are converted to inches first and then to hundredths of a pixel, the reverse of
  // TabStopsText.
  const double factor = EffectiveUnit(f.TabUnit) == 1 ? 1.0 / kCmPerInch : 1.0;
  stops.fill(0);
  const std::string& text = f.TabStops;
  const char listSep = ListSeparator;
  // A comma can be a decimal sign only when it is not also the list separator; otherwise "1,5"
  // would have two readings.
  const bool comma = IsDecimalComma() && listSep != ',';
  size_t pos = 0;
  for (int n = 0; n < 5;) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    size_t end = pos;
    while (end < text.size() && text[end] != ' ' && text[end] != listSep) ++end;
    std::string token = text.substr(pos, end - pos);
    pos = end < text.size() ? end + 1 : end;
    if (token.empty()) {
      // An empty field gets one default stop of 0.394 inch, about a centimetre. At 96 pixels per
      // inch that is stored as 3782. When at least one stop was read, running out of text just
      // ends the list and the remaining stops stay zero.
      if (n == 0) stops[0] = static_cast<int32_t>(std::lround(0.394 * PixelsPerInch() * 100));
      return true;
    }
    if (comma) std::replace(token.begin(), token.end(), ',', '.');
    double v = 0;
    // The first character must be a digit or a point, which keeps out a minus sign that from_chars
    // would accept.
    if (std::string_view("0123456789.").find(token[0]) == std::string_view::npos || !ReadPlainNumber(token, v))
      return false;
    // One centimetre at 96 pixels per inch gives 3779.5, which is stored as 3780.
    const double stored = std::round(v * factor * PixelsPerInch() * 100);
    // The limit lies below the largest 32-bit integer, 2147483647, so the cast that follows cannot
    // overflow. It is tested on the double, before the conversion.
    if (stored > 2e9) return false;
    stops[static_cast<size_t>(n++)] = static_cast<int32_t>(stored);
    if (pos >= text.size()) return true;
  }
  return true;
}

bool PreferencesModel::ToggleTabUnit() {
  std::array<int32_t, 5> stops{};
  // The text is in the old unit and has to be read before the unit changes. If it cannot be read,
  // both unit and text stay as they are.
  if (!ReadTabStops(stops)) return false;
  // A unit that followed the unit system becomes a fixed choice here: shown as centimetres, it
  // turns into 2.
  f.TabUnit = EffectiveUnit(f.TabUnit) == 1 ? 2 : 1;
  f.TabStops = TabStopsText(stops);
  redoEqnFonts_ = true;
  return true;
}

// ---- Plot sizes ----

std::string PreferencesModel::PlotUnitName() const { return EffectiveUnit(f.PlotUnit) == 1 ? "cm" : "in"; }

// At 96 pixels per inch and scale 1, 480 pixels are 5.00 inches or 12.70 centimetres. The scale is
// divided out here and multiplied back in by ReadPlotSize.
std::string PreferencesModel::PlotSizeText(int pixels, bool vertical) const {
  double inches = pixels / PixelsPerInch() / (vertical ? scaleY_ : scaleX_);
  return Fixed2(EffectiveUnit(f.PlotUnit) == 1 ? inches * kCmPerInch : inches);
}

bool PreferencesModel::ReadPlotSize(const std::string& text, bool vertical, int& pixels) const {
  double v = 0;
  if (!ReadReal(text, v)) return false;
  double px = v * PixelsPerInch() * (vertical ? scaleY_ : scaleX_);
  if (EffectiveUnit(f.PlotUnit) == 1) px /= kCmPerInch;
  px = std::round(px);
  // The range is tested after rounding, so 49.6 pixels are accepted as 50. The upper limit of
  // 32000 also lets Apply store the count in a 16-bit field. On failure the caller's pixel count
  // is untouched.
  if (px < kMinPlotPixels || px > kMaxPlotPixels) return false;
  pixels = static_cast<int>(px);
  return true;
}

bool PreferencesModel::CommitPlotSize(bool vertical) {
  int& px = vertical ? f.PlotHeightPx : f.PlotWidthPx;
  std::string& text = vertical ? f.PlotHeight : f.PlotWidth;
  // The text is rounded to two decimals, so reading it back could shift an untouched size: at 300
  // pixels per inch, 500 pixels show as 1.67 inches, which reads as 501. The comparison also keeps
  // a width below 50 pixels that came from the record.
  if (text == PlotSizeText(px, vertical)) return true;  // not typed over
  int read = 0;
  if (!ReadPlotSize(text, vertical, read)) return false;
  px = read;
  return true;
}

void PreferencesModel::StepPlotWidth(int delta) {
  // Steps start from the last committed pixel count, so a typed text that was not committed is
  // replaced. The result is limited to the range instead of being refused.
  f.PlotWidthPx = std::clamp(f.PlotWidthPx + delta, 1, kMaxPlotPixels);
  f.PlotWidth = PlotSizeText(f.PlotWidthPx, false);
}

void PreferencesModel::StepPlotHeight(int delta) {
  f.PlotHeightPx = std::clamp(f.PlotHeightPx + delta, kMinPlotPixels, kMaxPlotPixels);
  f.PlotHeight = PlotSizeText(f.PlotHeightPx, true);
}

void PreferencesModel::StepPlotFontSize(int delta) {
  int size = 0;
  // If the text is not a size in range, the step starts from the record's size, and the clamp
  // below then brings that into range.
  if (!ReadInteger(f.PlotFontSize, kMinPlotFont, kMaxPlotFont, size)) size = FormatInfo().AxisSizeNo[1];
  f.PlotFontSize = IntText(std::clamp(size + delta, kMinPlotFont, kMaxPlotFont));
}

bool PreferencesModel::TogglePlotUnit() {
  // Both texts are in the old unit, so they have to be turned into pixels before the unit changes.
  // If either cannot be read, the unit stays. The new texts come from the pixel counts, so
  // switching back and forth does not move the sizes.
  if (!CommitPlotSize(false) || !CommitPlotSize(true)) return false;
  f.PlotUnit = EffectiveUnit(f.PlotUnit) == 1 ? 2 : 1;
  f.PlotWidth = PlotSizeText(f.PlotWidthPx, false);
  f.PlotHeight = PlotSizeText(f.PlotHeightPx, true);
  return true;
}

// ---- OK ----

// Checks the fields the user changed: one left as filled holds the record's
// own value (a document's may lie outside what the dialog accepts), and
// Apply leaves it alone.
bool PreferencesModel::Check(PrefsFieldError* error, bool /*storing*/) {
  // Reports the first bad field with its tab, so the dialog can go there, and plays the first
  // configured sound. error may be null when the caller needs only the answer.
  const auto fail = [&](int tab, PrefsField field) {
    if (error != nullptr) *error = {tab, field};
    PlaySound(FormatInfo().Sounds[0]);
    return false;
  };
  const PrefsFields& was = shown_;
  int i = 0;
  double x = 0, inc = 0, red = 0;
  if (f.Iterations != was.Iterations && !ReadInteger(f.Iterations, 1, 32760, i))
    return fail(kPrefsTabStopCrit, PrefsField::Iterations);
  if (f.ResidTol != was.ResidTol && !ReadStopTolerance(f.ResidTol, x)) return fail(kPrefsTabStopCrit, PrefsField::ResidTol);
  if (f.VarChangeTol != was.VarChangeTol && !ReadStopTolerance(f.VarChangeTol, x))
    return fail(kPrefsTabStopCrit, PrefsField::VarChangeTol);
  if (f.Time != was.Time && !ReadInteger(f.Time, 1, 2147483647, i)) return fail(kPrefsTabStopCrit, PrefsField::Time);
  if (f.FixedStep) {
    // The count is also checked when the user has just switched to the fixed step, because an
    // unedited text then comes into use.
    if ((f.FixedSteps != was.FixedSteps || !was.FixedStep) && !ReadInteger(f.FixedSteps, 1, 1000000000, i))
      return fail(kPrefsTabIntegration, PrefsField::FixedSteps);
  } else {
    // The variable step fields are checked only in this mode. Apply skips them under a fixed step,
    // so a bad text there does no harm.
    if (f.Interval != was.Interval && !ReadInteger(f.Interval, 1, 32767, i))
      return fail(kPrefsTabIntegration, PrefsField::Interval);
    int least = 0, most = 0;
    if (f.MinSteps != was.MinSteps && !ReadInteger(f.MinSteps, 1, 1000000000, least))
      return fail(kPrefsTabIntegration, PrefsField::MinSteps);
    if (f.MaxSteps != was.MaxSteps && !ReadInteger(f.MaxSteps, 1, 1000000000, most))
      return fail(kPrefsTabIntegration, PrefsField::MaxSteps);
    // More steps at the least than at the most is no range of steps.
    if ((f.MinSteps != was.MinSteps || f.MaxSteps != was.MaxSteps) && ReadInteger(f.MinSteps, 1, 1000000000, least) &&
        ReadInteger(f.MaxSteps, 1, 1000000000, most) && least > most)
      return fail(kPrefsTabIntegration, PrefsField::MaxSteps);
    // Both tolerances are read when either was edited, since they are compared with each other. A
    // reduce value of 0.001 with an increase value of 0.01 fails at the increase field, while
    // equal values pass.
    if (f.ReduceTol != was.ReduceTol || f.IncreaseTol != was.IncreaseTol) {
      if (!ReadTolerance(f.ReduceTol, red)) return fail(kPrefsTabIntegration, PrefsField::ReduceTol);
      if (!ReadTolerance(f.IncreaseTol, inc) || inc > red) return fail(kPrefsTabIntegration, PrefsField::IncreaseTol);
    }
  }
  if (f.AutoSave && (f.AutoSave != was.AutoSave || f.AutoSaveMinutes != was.AutoSaveMinutes) &&
      !ReadInteger(f.AutoSaveMinutes, 1, 999, i))
    return fail(kPrefsTabOptions, PrefsField::AutoSaveMinutes);
  // The parsed stops are thrown away; this only tests the text, and Apply parses it again.
  std::array<int32_t, 5> stops{};
  if (f.TabStops != was.TabStops && !ReadTabStops(stops)) return fail(kPrefsTabEquations, PrefsField::TabStops);
  // More than a check: it stores the typed size in f as pixels. Apply looks only at the pixel
  // counts, so skipping Check would lose a typed plot size.
  if (!CommitPlotSize(false)) return fail(kPrefsTabPlots, PrefsField::PlotWidth);
  if (!CommitPlotSize(true)) return fail(kPrefsTabPlots, PrefsField::PlotHeight);
  if (f.PlotFontSize != was.PlotFontSize && !ReadInteger(f.PlotFontSize, kMinPlotFont, kMaxPlotFont, i))
    return fail(kPrefsTabPlots, PrefsField::PlotFontSize);
  return true;
}

namespace {

// The settings the open document keeps: Apply marks the document changed
// only when one of them changed, so that storing the preferences, or OK with
// nothing touched, leaves a document unchanged.
struct StepSettings {
  int32_t cutEvery;
  double minStep, maxStep, halve, doubleAt, fixedStep;
  bool richardson;
  // The comparison is exact, which works because an untouched setting is never converted to text
  // and back.
  bool operator==(const StepSettings&) const = default;
};

StepSettings StepsOf(const IntegralStepSettingsRec& r) {
  // The values are matched by position. Five of them are doubles, so two swapped here would still
  // compile.
  return {r.IntegralCutEveryNSteps, r.IntegralMinStep, r.IntegralMaxStep, r.IntegralHalve,
          r.IntegralDouble,         r.IntegralFixedStep, r.IntegralRichardson};
}

struct DocumentSettings {
  FormatInfoRec format;
  UnitInfoRec units;
  StopCriteriaRec stop;
  StepSettings steps;
  DefaultVarArray vars;
  bool complex;
  bool arrays;
  char imaginaryUnit;
  bool operator==(const DocumentSettings&) const = default;
};

// The same settings are listed in the opened value in Apply, in the same order. A setting added to
// the struct needs an entry in both places and a snapshot in the constructor.
DocumentSettings DocumentSettingsNow() {
  return {FormatInfo(), UnitInfo(), StopCriteria(), StepsOf(IntegralStepSettings()), DefaultVarInfo(),
          MainBlock().doComplex, MainBlock().UseArrayTable, ImaginaryUnitChar};
}

}  // namespace

// Applies what the user changed in the dialog, field by field: a field left
// as it was filled leaves its record alone, so that OK with nothing touched
// changes nothing (the step counts and tab stops shown are rounded forms of
// the values), and values a document brought stay the document's.
void PreferencesModel::Apply(bool storing) {
  // Check must have passed first. The reads below repeat its parsing and leave the record alone
  // where a text does not parse.
  FormatInfoRec& fi = FormatInfo();
  FormatInfoRec& def = DefaultFormatInfo();
  UnitInfoRec& u = UnitInfo();
  const PrefsFields& was = shown_;
  // The unit system (its buttons acted at once). English units work in kJ:
  // the energy unit is set so when the user chose English or an energy
  // unit in the dialog, and a record filled as English keeps its own.
  if (u.Units == UnitType::Eng && (unitsShown_.Units != UnitType::Eng || u.EUnits != unitsShown_.EUnits))
    u.EUnits = EnergyType::kJoule;
  ForgetSolution();
  DefaultUnitsListRec& du = DefaultUnitsList();
  const std::string standard = DefaultUnitsFileNameFor(u.Units);
  // The standard units are loaded only over a list that has no file name or came from one of the
  // two standard files, and that was not edited. A units file of the user's own stays through a
  // change of unit system.
  const bool fromStandard = du.FileName.empty() || EqualNoCase(FileNamePart(du.FileName), "SI_DefaultUnits.unt") ||
                            EqualNoCase(FileNamePart(du.FileName), "Eng_DefaultUnits.unt");
  if (fromStandard && !du.Changed)
    if (auto path = ResolvePath(JoinPath(ProgramFolder(), standard)); path && IsRegularFile(*path))
      LoadDefaultUnitsFile(*path);
  // Stop criteria and integration.
  StopCriteriaRec& sc = StopCriteria();
  int n = 0;
  double x = 0;
  // The limit of 32760 keeps the value inside the 16-bit field.
  if (f.Iterations != was.Iterations && ReadInteger(f.Iterations, 1, 32760, n)) sc.Iterations = static_cast<int16_t>(n);
  if (f.ResidTol != was.ResidTol && ReadReal(f.ResidTol, x)) sc.ResidTol = x;
  if (f.VarChangeTol != was.VarChangeTol && ReadReal(f.VarChangeTol, x)) sc.VarChangeTol = x;
  if (f.Time != was.Time && ReadInteger(f.Time, 1, 2147483647, n)) sc.Time = n;
  if (f.ConditionNumberMaxExp != was.ConditionNumberMaxExp) fi.ConditionNumberMaxExp = static_cast<int16_t>(f.ConditionNumberMaxExp);
  IntegralStepSettingsRec& is = IntegralStepSettings();
  // A positive fixed step is a fraction of the interval; negative selects the
  // variable step and keeps the fixed one's size.
  if ((f.FixedSteps != was.FixedSteps || (f.FixedStep != was.FixedStep && f.FixedStep)) &&
      ReadInteger(f.FixedSteps, 1, 1000000000, n))
    is.IntegralFixedStep = 1.0 / n;
  // The size is settled above and the sign here: 100 steps are stored as 0.01 for the fixed step
  // and as -0.01 for the variable one. Fill shows 100 in both cases.
  if (f.FixedStep != was.FixedStep || f.FixedSteps != was.FixedSteps)
    is.IntegralFixedStep = f.FixedStep ? std::fabs(is.IntegralFixedStep) : -std::fabs(is.IntegralFixedStep);
  if (!f.FixedStep) {
    if (f.Interval != was.Interval && ReadInteger(f.Interval, 1, 32767, n)) is.IntegralCutEveryNSteps = n;
    // The least number of steps sets the largest step, so 50 is stored as 0.02. The next line does
    // the reverse pairing.
    if (f.MinSteps != was.MinSteps && ReadInteger(f.MinSteps, 1, 1000000000, n)) is.IntegralMaxStep = 1.0 / n;
    if (f.MaxSteps != was.MaxSteps && ReadInteger(f.MaxSteps, 1, 1000000000, n)) is.IntegralMinStep = 1.0 / n;
    if (f.ReduceTol != was.ReduceTol && ReadReal(f.ReduceTol, x)) is.IntegralHalve = x;
    if (f.IncreaseTol != was.IncreaseTol && ReadReal(f.IncreaseTol, x)) is.IntegralDouble = x;
  }
  // The options record's copy follows the user's choice, as the integration
  // directive keeps it, and is otherwise left as it was.
  if (f.UseRichardson != was.UseRichardson) is.IntegralRichardson = fi.RichardsonExtrap = f.UseRichardson;
  // The options record carries the step settings in effect once the user
  // changed one of them.
  if (f.FixedStep != was.FixedStep || f.FixedSteps != was.FixedSteps || f.Interval != was.Interval ||
      f.MinSteps != was.MinSteps || f.MaxSteps != was.MaxSteps || f.ReduceTol != was.ReduceTol ||
      f.IncreaseTol != was.IncreaseTol) {
    fi.IntegralFixedStep = is.IntegralFixedStep;
    fi.IntegralCutEveryNSteps = static_cast<int16_t>(is.IntegralCutEveryNSteps);
    fi.IntegralMinStep = is.IntegralMinStep;
    fi.IntegralMaxStep = is.IntegralMaxStep;
    fi.IntegralHalve = is.IntegralHalve;
    fi.IntegralDouble = is.IntegralDouble;
  }
  // Plots; the axis font, size and style of the page go into all four axes.
  if (f.PlotCopyRes != was.PlotCopyRes) fi.PlotCopyRes = static_cast<int16_t>(f.PlotCopyRes);
  if (f.CopyInColor != was.CopyInColor) fi.CopyPlotInColor = f.CopyInColor;
  if (f.BitmapCopy != was.BitmapCopy) fi.doBitmapPlotCopy = static_cast<uint8_t>(f.BitmapCopy);
  // The limits of 4 and 128 are the ones Check used, so the read succeeds for a text that passed
  // it.
  if (f.PlotFontSize != was.PlotFontSize && ReadInteger(f.PlotFontSize, kMinPlotFont, kMaxPlotFont, n))
    fi.AxisSizeNo.fill(static_cast<int16_t>(n));
  // The two flags share one number, so a change of either writes both: bold and italic together
  // give 3.
  if (f.PlotBold != was.PlotBold || f.PlotItalic != was.PlotItalic)
    fi.AxisStyleNo.fill(static_cast<int16_t>((f.PlotBold ? 1 : 0) + (f.PlotItalic ? 2 : 0)));
  if (f.PlotFontNo != was.PlotFontNo) fi.AxisFontNo.fill(static_cast<int16_t>(f.PlotFontNo));
  if (f.PlotWidthPx != was.PlotWidthPx) fi.PlotWidth = static_cast<int16_t>(f.PlotWidthPx);
  if (f.PlotHeightPx != was.PlotHeightPx) fi.PlotHeight = static_cast<int16_t>(f.PlotHeightPx);
  if (f.PlotUnit != was.PlotUnit) fi.PlotWidthUnit = static_cast<uint8_t>(f.PlotUnit);
  if (f.MajorTick != was.MajorTick) fi.MajorTickSize = static_cast<int16_t>(f.MajorTick);
  if (f.MinorTick != was.MinorTick) fi.MinorTickSize = static_cast<int16_t>(f.MinorTick);
  if (f.Grid != was.Grid) fi.GridLineNo = static_cast<int16_t>(f.Grid ? 0 : -1);
  if (f.GridColor != was.GridColor) fi.GridLineColorNo = static_cast<int16_t>(f.GridColor);
  if (f.BorderThick != was.BorderThick) fi.BorderPenThick = f.BorderThick;
  // Equations and Display.
  // The screen font is the user's rather than the document's: the defaults
  // follow, so that it stays when the next document starts from them.
  if (f.SFontNo != was.SFontNo) def.SFontNo = fi.SFontNo = static_cast<int16_t>(f.SFontNo);
  if (f.SFontSizeNo != was.SFontSizeNo) def.SFontSizeNo = fi.SFontSizeNo = static_cast<int16_t>(f.SFontSizeNo);
  if (f.EnteredTableColor != was.EnteredTableColor) fi.HiliteTableColorNo[0] = static_cast<int16_t>(f.EnteredTableColor);
  if (f.CalculatedTableColor != was.CalculatedTableColor) fi.HiliteTableColorNo[1] = static_cast<int16_t>(f.CalculatedTableColor);
  if (f.EnteredTableStyle != was.EnteredTableStyle) fi.HiliteTableStyleNo[0] = static_cast<int16_t>(f.EnteredTableStyle);
  if (f.CalculatedTableStyle != was.CalculatedTableStyle) fi.HiliteTableStyleNo[1] = static_cast<int16_t>(f.CalculatedTableStyle);
  if (f.KeyVarColor != was.KeyVarColor) fi.KeyVarColorNo = static_cast<int16_t>(f.KeyVarColor);
  if (f.KeyVarStyle != was.KeyVarStyle) fi.KeyVarStyleNo = static_cast<int16_t>(f.KeyVarStyle);
  if (f.Subscripts != was.Subscripts) fi.ShowSubscripts = f.Subscripts;
  if (f.ThousandsSeparator != was.ThousandsSeparator) fi.DoThousandsSeparator = f.ThousandsSeparator;
  if (f.FunctionCase != was.FunctionCase) fi.BoldFunctions = static_cast<uint8_t>(f.FunctionCase);
  if (f.KeywordCase != was.KeywordCase) fi.BoldKeywords = static_cast<uint8_t>(f.KeywordCase);
  for (size_t k = 0; k < 2; ++k) {
    if (f.CommentColor[k] != was.CommentColor[k]) fi.CommentColorNo[k] = static_cast<int16_t>(f.CommentColor[k]);
    if (f.CommentStyle[k] != was.CommentStyle[k]) fi.CommentStyleNo[k] = static_cast<int16_t>(f.CommentStyle[k]);
  }
  if (f.WordWrap != was.WordWrap) fi.WordWrap = f.WordWrap;
  if (f.ShowLineBreaks != was.ShowLineBreaks) fi.ShowLineBreaks = f.ShowLineBreaks;
  if (f.UniformCase != was.UniformCase) fi.SameCase = f.UniformCase;
  if (f.TabUnit != was.TabUnit) fi.TabWidthUnit = static_cast<uint8_t>(f.TabUnit);
  std::array<int32_t, 5> stops{};
  // The stops go into a local array first, because a failed read can leave it partly filled. The
  // record takes the list only when all of it was read.
  if ((f.TabStops != was.TabStops || f.TabUnit != was.TabUnit) && ReadTabStops(stops)) fi.TabWidth = stops;
  // Printer: while "print exactly" is checked the other printer values are
  // hidden and stay.
  if (f.PrintExactly != was.PrintExactly) fi.PrintExactly = f.PrintExactly ? 4 : 3;
  if (!f.PrintExactly) {
    if (f.PFontNo != was.PFontNo) fi.PFontNo = static_cast<int16_t>(f.PFontNo);
    if (f.PFontSizeNo != was.PFontSizeNo) fi.PFontSizeNo = static_cast<int16_t>(f.PFontSizeNo);
    if (f.LineSpacing != was.LineSpacing) fi.LineSpaceInd = static_cast<int16_t>(f.LineSpacing);
    for (size_t k = 0; k < 2; ++k) {
      if (f.PrintCommentStyle[k] != was.PrintCommentStyle[k])
        fi.PrintCommentStyleNo[k] = static_cast<int16_t>(f.PrintCommentStyle[k]);
      if (f.PrintTableHilite[k] != was.PrintTableHilite[k])
        fi.PrintHiliteTable[k] = static_cast<int16_t>(f.PrintTableHilite[k]);
    }
    if (f.PrintIndent != was.PrintIndent) fi.PrintIndentEquations = f.PrintIndent;
  }
  // AutoSave.
  if (f.AutoSave != was.AutoSave || f.AutoSaveMinutes != was.AutoSaveMinutes) {
    if (f.AutoSave && ReadInteger(f.AutoSaveMinutes, 1, 999, n)) {
      fi.AutoSaveMinutes = static_cast<int16_t>(n);
    } else {
      // Zero minutes is the stored form of autosave being off, so the number of minutes is not
      // kept in the record while it is off.
      fi.AutoSaveMinutes = 0;
    }
  }
  // Options.
  const bool sumChanged = f.ShowSum != was.ShowSum && fi.ShowSum != f.ShowSum;
  if (f.AllowEqual != was.AllowEqual) fi.AllowEqual = f.AllowEqual;
  if (f.HideSolution != was.HideSolution) fi.HideSolution = f.HideSolution;
  if (sumChanged) fi.ShowSum = f.ShowSum;
  // The Arrays option the user changes holds for the open document's Main
  // at once, as a $Arrays would.
  if (f.UseArrayWindow != was.UseArrayWindow) MainBlock().UseArrayTable = fi.UseArrayWindow = f.UseArrayWindow;
  if (f.ShowWarnings != was.ShowWarnings) fi.ShowWarnings = f.ShowWarnings;
  if (f.ShowToolBar != was.ShowToolBar) fi.HideSpeedbar = !f.ShowToolBar;
  if (f.AutoCheckUnits != was.AutoCheckUnits) fi.AutoCheckUnits = f.AutoCheckUnits;
  if (f.EnhanceConvergence != was.EnhanceConvergence) fi.DontEnhanceConvergence = !f.EnhanceConvergence;
  // Like sumChanged, this has to be worked out before the record is overwritten, because it looks
  // at the old value. It is true only for a change from on to off.
  const bool autoUnitsOff = f.AutoSetUnits != was.AutoSetUnits && fi.DoAutoSetUnits && !f.AutoSetUnits;
  if (f.AutoSetUnits != was.AutoSetUnits) fi.DoAutoSetUnits = f.AutoSetUnits;
  // Called after the record is updated, so the tables receive the new state of the sum row.
  if (sumChanged) ParametricTables().SumRowChanged(fi.ShowSum);
  if (autoUnitsOff) SolutionValues().Clear(1);
  // The recent-file list belongs to the user rather than the document: the
  // defaults follow too, which the File menu reads.
  if (!DistributableMode && f.RecentFiles != was.RecentFiles)
    def.NFileList = fi.NFileList = static_cast<int16_t>(f.RecentFiles ? 8 : 0);
  // Complex.
  if (f.Complex != was.Complex) {
    // The question comes only when complex numbers go from off to on while angles are in degrees.
    // Answering no keeps degrees but still turns complex numbers on.
    if (f.Complex && !wasComplex_ && u.Trig == TrigType::Degrees &&
        Alert(LoadMessage(kMsgAngleUnitDegrees), kAlertWarningYesNo, true) == kModalYes) {
      // Going through SetTrig updates the conversion factor along with the unit.
      SetTrig(TrigType::Radians);
    }
    fi.doComplex = f.Complex;
    MainBlock().doComplex = f.Complex;
    if (f.Complex) SyncImaginaryUnit();
  }
  if (f.UsingJ != was.UsingJ) {
    fi.Usingj = f.UsingJ;
    SyncImaginaryUnit();
  }
  // Directories and sounds.
  bool systemFolderChanged = false;
  if (!DistributableMode) {
    std::vector<std::string>& folders = Preferences().Folders;
    if (folders.size() < 3) folders.resize(3);
    for (size_t k = 0; k < 3; ++k) {
      // Folders are compared one by one, so changing one leaves the others in the record alone.
      // Only the first sets the flag used further down.
      if (f.Folders[k] == was.Folders[k]) continue;
      folders[k] = f.Folders[k];
      systemFolderChanged = systemFolderChanged || k == 0;
    }
  }
  for (size_t k = 0; k < 5; ++k)
    if (f.Sounds[k] != was.Sounds[k]) fi.Sounds[k] = static_cast<int16_t>(f.Sounds[k]);
  // Comes after the new stops are in the record. The flag is cleared by Fill and not here, so it
  // stays set for a second OK in the same dialog.
  if (redoEqnFonts_) EquationsWindow().ApplyTabStops();
  // OK (not Store): the first folder becomes the folder of the system files
  // (when it holds a units file).
  if (!storing && systemFolderChanged) AdoptSystemFolder(Preferences());
  // The document changed when its settings differ from those the dialog
  // opened with (the unit system's buttons act before this).
  const DocumentSettings opened{format_, units_, stop_, StepsOf(integral_), vars_, mainComplex_, mainArrays_,
                                imaginaryUnit_};
  if (!(DocumentSettingsNow() == opened)) MarkDocumentChanged();
  // What is applied is what the fields now show: a second OK applies only
  // what changed after it.
  shown_ = f;
}

bool PreferencesModel::Ok(PrefsFieldError* error) {
  // A failed check returns before any record is written, so the dialog can stay open on the field
  // named in error.
  if (!Check(error, false)) return false;
  Apply(false);
  // Refreshed so that a later OK in the same dialog judges the step from real to complex by the
  // state now in force.
  wasComplex_ = MainBlock().doComplex;
  return true;
}

void PreferencesModel::Cancel() {
  // Goes back to the state at construction and not to the last Fill, so it also takes back records
  // changed by the unit setters, a Load or an earlier Apply. The records are assigned in place,
  // and references to them stay valid.
  FormatInfo() = format_;
  DefaultFormatInfo() = defFormat_;
  UnitInfo() = units_;
  DefaultUnitInfo() = defUnits_;
  StopCriteria() = stop_;
  DefaultStopCriteria() = defStop_;
  DefaultVarInfo() = vars_;
  UserDefaultVarInfo() = defVars_;
  IntegralStepSettings() = integral_;
  Preferences() = items_;
  PreferencesFileName = prefsFile_;
  MainBlock().doComplex = mainComplex_;
  MainBlock().UseArrayTable = mainArrays_;
  ImaginaryUnitChar = imaginaryUnit_;
}

bool PreferencesModel::Store(const std::string& path, PrefsFieldError* error) {
  if (path.empty() || DistributableMode) return false;
  // Check comes before Apply here as well, so a bad field leaves both the records and the file as
  // they were.
  if (!Check(error, true)) return false;
  Apply(true);
  // The records in effect as the user changed them in the dialog become the
  // defaults: what a document brought into effect and the user left alone
  // stays the document's.
  DefaultFormatInfo() = MergeChangedFields(formatShown_, FormatInfo(), DefaultFormatInfo());
  DefaultUnitInfo() = MergeChangedFields(unitsShown_, UnitInfo(), DefaultUnitInfo());
  DefaultStopCriteria() = MergeChangedFields(stopShown_, StopCriteria(), DefaultStopCriteria());
  // When writing fails, the settings are already applied and merged into the defaults. The answer
  // false then speaks of the file only.
  if (!WritePreferencesFile(path)) return false;
  AddUserSearchDirectory(FolderPart(PreferencesFileName));
  return true;
}

namespace {

// Empty names are skipped, so a list with only its second entry filled reads as that entry alone,
// and a list of blanks reads "none".
std::string ListText(const std::vector<std::string>& v) {
  std::string t;
  for (const auto& s : v) {
    if (s.empty()) continue;
    if (!t.empty()) t += ", ";
    t += s;
  }
  return t.empty() ? "none" : t;
}

}  // namespace

bool PreferencesModel::Load(const std::string& path) {
  if (path.empty() || DistributableMode) return false;
  // Kept so that a failed read can put the previous file name back.
  const std::string held = PreferencesFileName;
  // A loaded file brings settings: its options become the defaults and the
  // records in effect. The user's identity, recent files, folders and write
  // permissions change only when the user says so, named.
  PreferenceValues file;
  // A copy and not a reference: the comparisons below need the user's values as they were before
  // the file is read.
  const PreferenceItems mine = Preferences();
  if (!ReadPreferencesFile(path, PreferencesOrigin::Found) || !ReadPreferenceValues(path, file)) {
    PreferencesFileName = held;
    return false;
  }
  const PreferenceItems& theirs = file.Items;
  std::vector<std::string> named;
  if (theirs.UserName != mine.UserName) named.push_back("the user name \"" + theirs.UserName + "\"");
  if (theirs.RecentFiles != mine.RecentFiles) named.push_back("its recent-file list");
  std::vector<std::string> theirFolders = theirs.Folders, myFolders = mine.Folders;
  // Both lists are padded to three entries, so a file with one folder equals a list holding the
  // same folder and two blanks, and no question is asked for it.
  theirFolders.resize(std::max<size_t>(theirFolders.size(), 3));
  myFolders.resize(std::max<size_t>(myFolders.size(), 3));
  if (theirFolders != myFolders) named.push_back("the data, library and macro folders (" + ListText(theirs.Folders) + ")");
  if (theirs.WriteFolders != mine.WriteFolders)
    named.push_back("the folders documents may always write into (" + ListText(theirs.WriteFolders) + ")");
  if (!named.empty()) {
    std::string text = "The preferences file " + path + " also holds ";
    for (size_t k = 0; k < named.size(); ++k) {
      // Three entries are joined as "a, b and c", and two as "a and b".
      if (k > 0) text += k + 1 == named.size() ? " and " : ", ";
      text += named[k];
    }
    text += ". Take these in place of yours?";
    // One answer covers everything named. A no keeps the user's own values for these items, but
    // the rest of the load goes on and still succeeds.
    if (Alert(text, kAlertConfirm, true) == kModalYes) {
      PreferenceItems& items = Preferences();
      // All four items are assigned even if only one was named; the others are equal already, so
      // nothing unnamed changes.
      items.UserName = theirs.UserName;
      items.RecentFiles = theirs.RecentFiles;
      items.Folders = theirFolders;
      items.WriteFolders = theirs.WriteFolders;
      AdoptSystemFolder(items);
    }
  }
  PreferencesFileName = path;
  AddUserSearchDirectory(FolderPart(path));
  // Takes the loaded values as the new baseline, so the next OK applies only what the user changes
  // after the load.
  Fill();
  didLoad_ = true;
  // Has to come after Fill, which clears the flag. The next Apply then sets the tab stops again
  // even if no field was touched.
  redoEqnFonts_ = true;
  return true;
}

bool PreferencesModel::StoreWithDialog(PrefsFieldError* error) {
  FileDialogRequest r;
  r.Save = true;
  r.Title = "Store ZOR Preferences";
  r.Filter = "ZOR Preference Files (*.prf)|*.prf";
  r.DefaultExt = "prf";
  // The dialog starts from the preferences file in use, or from the default writing place when
  // there is none.
  r.InitialFile = PreferencesFileName.empty() ? PreferencesWritePath() : PreferencesFileName;
  const std::string path = AskSaveDialog(r).Path;
  // An empty path means no file was chosen. False can therefore also mean that the user backed
  // out, and error is then left unset.
  return !path.empty() && Store(path, error);
}

bool PreferencesModel::LoadWithDialog() {
  FileDialogRequest r;
  r.Title = "Load ZOR Preference File";
  r.Filter = "ZOR Preference files (*.prf)|*.prf";
  r.InitialFile = PreferencesFileName;
  r.MustExist = true;
  const std::string path = FileDialogs().AskForFile(r);
  // Nothing is read when the dialog gives no path, so backing out leaves the fields and records
  // alone.
  return !path.empty() && Load(path);
}

// ---- The dialog host ----

namespace {
PreferencesDialogHost g_headlessDialogs;
PreferencesDialogHost* g_dialogs = &g_headlessDialogs;
}  // namespace

// Without an installed dialog the answer is the same as if the user had cancelled, so code that
// asks for the dialog needs no special case.
int PreferencesDialogHost::Run(PreferencesModel& /*model*/) { return kModalCancel; }

PreferencesDialogHost& PreferencesDialogs() { return *g_dialogs; }
// Passing null returns to the built-in host, so the pointer is never null. The host is not owned
// here: it must live until another one is installed.
void InstallPreferencesDialogHost(PreferencesDialogHost* h) { g_dialogs = h ? h : &g_headlessDialogs; }

}  // namespace zor
