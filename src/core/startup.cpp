/*
 * Brings the engine to its first state in a fixed order: version texts, character sets, Main
 * block, function catalogue, substance table, optional settings files and finally the registered
 * steps. The stages communicate through global state, so a step can read whatever the earlier
 * stages set up. The font functions at the end stand apart from that sequence and turn option
 * indexes into faces, points and pixel heights.
 */
#include "core/startup.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/abort.h"
#include "core/catalogue.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/substances.h"

namespace zor {

std::string VersionText;
std::string BuildDateText;
double VersionNumber = 0.0;

namespace {

// A function-local static is built on the first call, so registration also works from static
// initialisers in other source files.
std::vector<StartupStep>& Steps() {
  static std::vector<StartupStep> steps;
  return steps;
}

void SetVersionTexts() {
  VersionText = kProgramVersion;
  BuildDateText = std::string(" (") + __DATE__ + ")";
  // "1.2.3" reads as 1.2: the number is the leading decimal part of the text.
  VersionNumber = std::strtod(VersionText.c_str(), nullptr) + 0.0001;
}

}  // namespace

void RegisterStartupStep(StartupStep step) {
  auto& s = Steps();
  // Null is dropped here, which lets InitializeProgram call each stored step unchecked.
  if (step != nullptr && std::find(s.begin(), s.end(), step) == s.end()) s.push_back(step);
}

void InitMainBlock() {
  ResetBlocks();
  BlockRec& m = MainBlock();
  m.StartPos = 0;
  m.EndPos = 999999;
  m.isExternal = false;
  m.inUse = true;
  m.inEqnWindow = true;
  m.isPrivate = false;
  m.holdDoComplex = false;
  m.Variable.clear();
  m.VarRefNo.clear();
  m.AlphaVar.clear();
  m.VarNameHash.assign(kBlockHashSlots + 1, 0);
  ResetNameIndex(m);
  m.HoldGuesses.clear();
  m.doComplex = FormatInfo().doComplex;
  // Main's arrays go where the option in effect says, as after a document
  // reset (the Arrays table by default).
  m.UseArrayTable = FormatInfo().UseArrayWindow;
  // Reserving changes capacity only: both lists stay empty, but can grow to kMaxVariables + 1
  // entries without reallocating.
  m.VarRefNo.reserve(kMaxVariables + 1);
  m.AlphaVar.reserve(kMaxVariables + 1);
}

void InitializeProgram(const StartupOptions& options) {
  SetVersionTexts();
  // Separators and character sets (message 396 for an unsupported separator).
  InitCharacterSets(options.SystemDecimalSeparator);
  InitMainBlock();

  const std::string programFolder =
      options.ProgramFolder.empty() ? ProgramFolder() : options.ProgramFolder;
  BuildFunctionCatalogue(programFolder);
  PropertyFileFolders folders;
  if (options.UserLibFolder)
    folders.UserLibFolder = *options.UserLibFolder;
  else if (!Preferences().Folders.empty())
    folders.UserLibFolder = Preferences().Folders.front();
  folders.ProgramFolder = programFolder;
  folders.SkipUserFiles = options.SkipUserFiles || CtrlKeyDown();
  BuildSubstanceTable(folders);

  // Drops an error that was pending before start-up or left by the builds above; reading the
  // settings files is followed by a clear of its own.
  ClearError();
  if (options.ReadSettingsFiles) {
    ReadDefaultVarInfoFile();
    // The default-units list of the unit system in effect, when its file exists.
    DefaultUnitsList() = DefaultUnitsListRec{};
    // When no file is found, the list stays as just emptied, so a repeated call keeps nothing from
    // the earlier one.
    if (std::string du = FindDefaultUnitsFile(programFolder, UnitInfo().Units); !du.empty())
      LoadStandardUnitsFile(du);
    ClearError();
  }
  // The loop walks the live list, so a step must not register another: growing the vector could
  // invalidate the iteration.
  for (StartupStep step : Steps()) step();
}

std::string DisplayFontFace(int sFontNo) {
  static constexpr const char* kFaces[8] = {
      "MS Sans Serif", "Arial", "Times New Roman", "Courier New",
      "MS LineDraw", "Century SchoolBook", "Bookman Old Style", "System"};
  if (sFontNo < 0 || sFontNo > 7) sFontNo = 0;
  return kFaces[sFontNo];
}

int DisplayFontPointsOf(int sFontSizeNo) {
  // Sizes ascend from index 1; index 0, also the fallback, repeats the 10 points of index 2.
  static constexpr int kPoints[7] = {10, 8, 10, 12, 14, 18, 24};
  if (sFontSizeNo < 0 || sFontSizeNo > 6) sFontSizeNo = 0;
  return kPoints[sFontSizeNo];
}

std::array<DisplayFontSpec, 6> DisplayFontSpecs(int sFontNo, int sFontSizeNo, int pixelsPerInch) {
  const std::string face = DisplayFontFace(sFontNo);
  const int points = DisplayFontPointsOf(sFontSizeNo);
  // Converts points to pixels at 72 points per inch, with integer division: 8 points at 96 pixels
  // per inch give 768 / 72 = 10, hence -10.
  const int height = -(points * pixelsPerInch / 72);
  std::array<DisplayFontSpec, 6> f;
  f[0] = {face, height, 400, false};
  f[1] = {face, height, 700, false};
  f[2] = {face == "MS Sans Serif" ? "Arial" : face, height, 400, true};
  // Heights are negative, so adding makes a font smaller: from -10, + 2 gives -8, while the - 1
  // below gives -11.
  f[3] = {face, height + 2, 400, false};
  f[4] = {"Symbol", height - 1, 400, false};
  f[5] = {"Symbol", height + 2, 400, false};
  return f;
}

}  // namespace zor
