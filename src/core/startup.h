// Start-up: runs once per run of the program, before any document is opened
// (after the preferences file has been read). Fixes the separators and
// character sets, gives the Main block its first state, builds the built-in
// function catalogue and the substance table, reads the default variable
// information and the default-units list, and then runs the start-up steps
// that later subsystems registered (units file, property-data caches, routine
// table, ...).
#pragma once
#include <array>
#include <optional>
#include <string>

namespace zor {

struct StartupOptions {
  // The system's decimal separator; '.' or ',' (anything else is reported
  // with message 396 and replaced by ',').
  char SystemDecimalSeparator = '.';
  // The user-library folder; unset: line 1 of the preferences' folder list
  // (read before start-up); "" for none.
  std::optional<std::string> UserLibFolder;
  // Folder of the program's shipped data ("" = ProgramFolder()).
  std::string ProgramFolder;
  // Load no user property files (the Ctrl key held at start-up). Also true
  // when CtrlKeyDown() answers true.
  bool SkipUserFiles = false;
  // Read the default variable information file and the default-units file.
  bool ReadSettingsFiles = true;
};

// The program's version: the one text the start-up box, the page header, the
// console's --version, the document header and picture comments all show.
inline constexpr char kProgramVersion[] = "9.457";

// The program's version as a short text (kProgramVersion), " (build date)"
// and the version read as a number plus 0.0001.
extern std::string VersionText;
extern std::string BuildDateText;
extern double VersionNumber;

// A start-up step of a later subsystem, run at the end of InitializeProgram
// in the order of registration (a step registered twice runs once).
using StartupStep = void (*)();
void RegisterStartupStep(StartupStep step);

// The start-up sequence. Safe to call again (tests): every table is rebuilt.
void InitializeProgram(const StartupOptions& options = {});
// First state of the Main block: in use, in the Equations window, no
// variables, empty name hash, doComplex from the display options in effect.
void InitMainBlock();

// ---- Display fonts: the engine half (the windows create the fonts) ----

struct DisplayFontSpec {
  std::string Face;
  int Height = 0;   // negative: character height in pixels
  int Weight = 400;
  bool Italic = false;
};
// Face of a screen-font option index (0..7; out of range gives index 0).
std::string DisplayFontFace(int sFontNo);
// Points of a size option index (0..6; out of range gives index 0).
int DisplayFontPointsOf(int sFontSizeNo);
// The six display fonts: 0 base, 1 bold, 2 italic (Arial for MS Sans Serif),
// 3 two pixels smaller, 4 Symbol one pixel larger, 5 Symbol two pixels smaller.
std::array<DisplayFontSpec, 6> DisplayFontSpecs(int sFontNo, int sFontSizeNo, int pixelsPerInch);

}  // namespace zor
