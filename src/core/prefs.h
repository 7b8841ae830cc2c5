// The preferences file ZOR.PRF, the default variable information file
// ZOR_DFLT.DVI and the default-units list.
//
// ZOR.PRF (binary, little-endian, packed), as written (version 5):
//   0     4     version
//   4     32    UnitInfoRec of defaults
//   36    28    StopCriteriaRec of defaults
//   64    254   FormatInfoRec of defaults
//   318   1664  the 26 DefaultVarInfoRec (A..Z)
//   1982  4     n, number of folders (at most 15)
//   1986  256n  folders, each a string[255]
//   next  4     s, size of the recent-file list text
//   next  s     recent files, one per line, CR LF after each
//   next  4     t, length of the user name
//   next  129   the user name, string[128], only when t > 0
//   next  4     highlight colour of the Equations window
//   next  16    reserved
//   next  4     w, size of the always-allowed write folders text (absent
//               from older files: none)
//   next  w     the folders, one per line, CR LF after each
// Versions 1 to 4 hold a count and that many string[255] names in place of
// the recent-file text. A file may end right after the recent-file list.
//
// A file is read whole into temporary records and committed only when every
// item was read: a missing, truncated or damaged file is reported and changes
// nothing. The file is written only into the user's folder (never into the
// current folder, from which a ZOR.PRF is still read), through a temporary
// file renamed over the old one.
//
// Trust comes only from the user's own file (the user folder's, else the
// program folder's, or one the user picked): the folder list (where the
// program's data files come from, the library folders native code loads
// from) and the write folders. A ZOR.PRF merely found in the current folder
// at start-up sets the options it holds for that run and leaves those items
// as the user's own file has them. A .PRF a document includes sets only the
// open document's records in effect.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/options.h"

namespace zor {

inline constexpr char kPreferencesFileName[] = "ZOR.PRF";
inline constexpr char kDefaultVarInfoFileName[] = "ZOR_DFLT.DVI";
inline constexpr int kPreferencesVersion = 5;
inline constexpr int kMaxPreferenceFolders = 15;
inline constexpr int kDviHeaderSize = 11;
// Size of the fixed part of the file: version and the four records.
inline constexpr int kPreferencesFixedSize =
    4 + kUnitInfoRecSize + kStopCriteriaRecSize + kFormatInfoRecSize + kDefaultVarArraySize;  // 1982
inline constexpr uint32_t kDefaultHighlightColor = 0xFFFF;  // yellow

// Items of the preferences file besides the option records.
struct PreferenceItems {
  // At most 15 folders; the first names the folder of the system files
  // (constants, units, default units).
  std::vector<std::string> Folders;
  std::vector<std::string> RecentFiles;
  std::string UserName;  // at most 128 characters
  uint32_t HighlightColor = kDefaultHighlightColor;
  // Folders a document's directives may always write into (besides its own).
  std::vector<std::string> WriteFolders;
};
PreferenceItems& Preferences();

// Path of the preferences file in effect (the last one read successfully).
extern std::string PreferencesFileName;
// Path of the default variable information file in effect.
extern std::string DefaultVarInfoFileName;
// True while the program runs as a distributable program: preferences are
// never written then.
extern bool DistributableMode;

// The integration step settings in effect, read by the integral stepping and
// set by $INTEGRALAUTOSTEP and the integration settings dialog; the
// preferences file carries the first six through the defaults FormatInfoRec.
struct IntegralStepSettingsRec {
  int32_t IntegralCutEveryNSteps = -1;
  double IntegralMinStep = 0.0005;
  double IntegralMaxStep = 0.02;
  double IntegralHalve = 0.001;
  double IntegralDouble = 0.00001;
  double IntegralFixedStep = -0.004;  // positive: fraction of the interval; negative: variable step
  bool IntegralRichardson = false;
};
IntegralStepSettingsRec& IntegralStepSettings();
// The user's integration settings, which a new document starts from: those
// the defaults FormatInfoRec carries.
IntegralStepSettingsRec DefaultIntegralStepSettings();

// The default-units list: its lines, its file, whether it is in use, whether
// it changed since it was loaded, and whether it comes from the unit system's
// default file (not from a units list file the user opened).
struct DefaultUnitsListRec {
  std::vector<std::string> Lines;
  std::string FileName;
  bool InUse = false;
  bool Changed = false;
  bool DefaultFile = false;
};
DefaultUnitsListRec& DefaultUnitsList();
// "SI_DefaultUnits.unt" or "Eng_DefaultUnits.unt" by the unit system in effect.
std::string DefaultUnitsFileNameFor(UnitType u);
// Loads the list from a text file (CR LF or LF lines; code page 1252 or
// UTF-8); the file name is kept and Changed cleared. False when the file
// cannot be read (the list is then unchanged).
bool LoadDefaultUnitsFile(const std::string& path);
// Loads the unit system's default file: as LoadDefaultUnitsFile, and the list
// is marked in use and as coming from the default file.
bool LoadStandardUnitsFile(const std::string& path);
// The unit system's default-units file: the user folder's copy, else the
// one in `folder`; "" when neither exists.
std::string FindDefaultUnitsFile(const std::string& folder, UnitType u);
// A units list file: one unit text per line, read as UTF-8 or code page 1252
// (empty last lines dropped) and written as UTF-8 with CR LF line ends.
// Reading answers false when the file cannot be read (lines untouched);
// writing answers false when the file cannot be written (the old file kept).
bool ReadUnitsListFile(const std::string& path, std::vector<std::string>& lines);
bool WriteUnitsListFile(const std::string& path, const std::vector<std::string>& lines);

// Services of later subsystems that the preferences reader calls when the
// folder of the system files moves: the constants file and the units file are
// read again from the new folder.
class PreferencesServices {
 public:
  virtual ~PreferencesServices() = default;
  virtual void ReloadConstantsFile() {}
  virtual void ReadUnitsFile(const std::string& /*folder*/) {}
};
void InstallPreferencesServices(PreferencesServices* s);  // nullptr: do nothing

// ---------------------------------------------------------------------------

// Where the preferences file is written: ZOR.PRF in the user folder ("" when
// that folder cannot be made).
std::string PreferencesWritePath();
// The preferences file to read at start-up: ZOR.PRF in the current folder,
// else in the user folder, else in the program folder; "" when there is none.
std::string FindPreferencesFile();

// Encodes the defaults and the preference items as a version-5 file (the
// bytes WritePreferencesFile writes).
std::vector<uint8_t> EncodePreferences();

// Writes the preferences file from the defaults alone (nothing in a
// distributable program): corrects a defaults ConditionNumberMaxExp outside
// 4..14 to 7, writes the file and reads it back so that the defaults become
// the settings in effect. A name without
// a folder is written into the user folder; the path is otherwise used as
// given (a file the user chose). Answers true when written and read back; a
// failure is reported through the alert.
bool WritePreferencesFile(const std::string& fileName);

// Exit's write of the user's preferences file (ZOR.PRF in the user folder):
// while the options of a found file are the defaults, the user's own values
// from before it are written (and made current again), never the found
// file's. Answers as WritePreferencesFile.
bool WritePreferencesAtExit();
// Whether a found file's options cover the user's own now.
bool OwnPreferencesCovered();

// Whose file is read: the user's own, one that was found beside the work
// (see the file's opening paragraph), or one a document includes, whose
// options are that document's alone.
enum class PreferencesOrigin { Own, Found, Document };

// Reads a preferences file into the defaults and the preference items and
// makes the defaults current (every record in effect, the integration
// settings). A found file keeps the folder list and the write folders in
// effect and never moves the folder of the system files, and keeps the recent
// files and the user name in effect; its options last until the user's own
// file is read or written (WritePreferencesAtExit). A document's file sets
// the records in effect and the integration settings only: no default, no
// preference item, not the name of the preferences file. On any failure the
// failure is reported, false is answered and nothing changes.
bool ReadPreferencesFile(const std::string& fileName, PreferencesOrigin origin = PreferencesOrigin::Own);

// The folder list and write folders of the user's own preferences file (the
// user folder's, else the program folder's); three empty folders and no write
// folders when there is none or it cannot be read. Reports nothing.
PreferenceItems OwnPreferenceItems();

// The folder of the system files (the first preference folder): when it
// exists and differs from the program folder, the program folder moves there
// and the constants, units and default-units files are read again from it.
void AdoptSystemFolder(const PreferenceItems& items);

// Start-up: reads the file found by FindPreferencesFile, or sets the factory
// defaults when there is none or it cannot be read. A file found in the
// current folder (not the user's or the program's folder) is read as found:
// the folders and write folders are those of OwnPreferenceItems. Answers true
// when a file was read.
bool LoadStartupPreferences();

// The user's default variable information: what ZOR.PRF and ZOR_DFLT.DVI
// hold, as the user's own acts leave it. Every document starts from it
// (CopyDefaultsToInEffect copies it into DefaultVarInfo(), the open
// document's); a document, its macros and its directives never write it.
DefaultVarArray& UserDefaultVarInfo();

// Reads ZOR_DFLT.DVI (user folder first, then the program folder) over the
// user's default variable information and the one in effect (start-up): an
// 11-byte header, then 26 records. Absent: nothing changes. A short or
// damaged file is reported and changes nothing.
void ReadDefaultVarInfoFile();
// Writes a .DVI file: header "DVI_1" then the 26 records in effect (those the
// default variable information dialog shows).
bool WriteDefaultVarInfoFile(const std::string& path);

// Writes the default-units list to its file when it is in use and changed;
// a failure to write is ignored.
void SaveDefaultUnitsFile();

}  // namespace zor
