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
//   next  16    reserved; the first byte is 1 when the write-folder list
//               follows (a file cut before it is then told from an older one)
//   next  4     w, size of the always-allowed write folders text (absent
//               from older files: none)
//   next  w     the folders, one per line, CR LF after each
// Versions 1 to 4 hold a count and that many string[255] names in place of
// the recent-file text. A file of those versions may end right after the
// recent-file list; one of version 5 that ends there was cut short.
//
// A file is read whole into temporary records and committed only when every
// item was read: a missing, truncated or damaged file is reported and changes
// nothing. Files are written through a temporary file renamed over the old one.
//
// One writer, one rule: Exit and Store write the user's preferences (the
// defaults and the items, as the user set them) onto the user's file as it
// stands on disk at that moment. Only what this copy changed since it read or
// last wrote the file replaces what is there, field by field, so another copy
// that stored meanwhile keeps what it stored; the recent-file lists are
// combined. Exit writes only when something of the user's changed and never
// over a file it could not read; Store replaces such a file and keeps the old
// one beside it (NAME.bak, else the next free NAME.bak1, NAME.bak2...). Where
// the user's file is not there to be read, the changes go onto the user's own
// preferences as start-up found them (the factory settings when the user has
// no file), never onto a found file's options.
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
// The units file a folder must hold to become the folder of the system files.
inline constexpr char kSystemUnitsFileName[] = "UNITS.TXT";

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
  bool operator==(const PreferenceItems&) const = default;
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
// Reading answers false when the file cannot be read, or, with *notAList set,
// when its bytes are not text (lines untouched either way); writing answers false when the file cannot be written (the old file kept),
// with *error, when given, saying why (core/paths.h).
bool ReadUnitsListFile(const std::string& path, std::vector<std::string>& lines, bool* notAList = nullptr);
bool WriteUnitsListFile(const std::string& path, const std::vector<std::string>& lines, std::string* error = nullptr);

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

// Everything a preferences file holds: the four records of defaults and the
// items.
struct PreferenceValues {
  UnitInfoRec Units;
  StopCriteriaRec Stop;
  FormatInfoRec Format;
  DefaultVarArray Vars;
  PreferenceItems Items;
  bool operator==(const PreferenceValues&) const = default;
};
// The user's preferences now: the defaults and Preferences().
PreferenceValues UserPreferenceValues();

// Encodes values (the user's now, without an argument) as a version-5 file.
std::vector<uint8_t> EncodePreferences(const PreferenceValues& v);
std::vector<uint8_t> EncodePreferences();

// What two copies of the program leave in one file: each field this copy
// changed since base (mine differs from base), else other's (the file as it
// stands); the recent-file list is other's without the files this copy
// removed, followed by those it added (the most recent last).
PreferenceValues MergePreferences(const PreferenceValues& base, const PreferenceValues& mine,
                                  const PreferenceValues& other);

// Store: writes the user's preferences (nothing in a distributable program).
// A name without a folder goes into the user folder; a path is written as
// chosen, and becomes PreferencesFileName. The user's own file is written as
// the opening paragraph says (merged); another file gets the user's
// preferences whole; a file that could not be read is kept beside either as
// NAME.bak or the next free NAME.bakN. A defaults ConditionNumberMaxExp
// outside 4..14 becomes 7. The file is read back into
// the defaults and the items; the records in effect stay the open
// document's. Answers true when written and read back; a failure is reported.
bool WritePreferencesFile(const std::string& fileName);

// Exit: writes the user's own file (ZOR.PRF in the user folder) only when
// the user's preferences changed since start-up or the last write, merged
// onto the file on disk; a file there that cannot be read is left as it is
// (said once). Answers true when nothing needed writing or it was written.
bool WritePreferencesAtExit();

// Reads a preferences file's values (as ReadPreferencesFile would commit
// them) without committing or reporting anything; false when it cannot be
// read, with why.
bool ReadPreferenceValues(const std::string& path, PreferenceValues& out, std::string* why = nullptr);

// The values this copy's changes are measured from: taken at start-up and
// after each write of the user's own file. Tests take and forget it to play a
// fresh start.
void TakePreferencesBaseline();
void ForgetPreferencesBaseline();

// Shows, once, why the user's preferences file could not be read at
// start-up (the program then runs on the factory settings); called when the
// program can show messages.
void ReportStartupPreferencesProblem();

// Whose file is read: the user's own, one that was found beside the work
// (see the file's opening paragraph), or one a document includes, whose
// options are that document's alone.
enum class PreferencesOrigin { Own, Found, Document };

// Reads a preferences file into the defaults and the preference items and
// makes the defaults current (every record in effect, the integration
// settings); the user's own file becomes PreferencesFileName. A found file
// keeps the folder list and the write folders in effect and never moves the
// folder of the system files, keeps the recent files and the user name in
// effect, and does not become the preferences file: its options hold for
// this run, and Exit writes only what the user changes on top of them. A
// document's file sets the records in effect and the integration settings
// only: no default, no preference item, not the name of the preferences
// file. On any failure the failure is reported, false is answered and
// nothing changes.
bool ReadPreferencesFile(const std::string& fileName, PreferencesOrigin origin = PreferencesOrigin::Own);

// The folder of the system files (the first preference folder): when it
// exists, holds the units file and differs from the program folder, the
// program folder moves there and the constants, units and default-units files
// are read again from it. Every way the folder list changes (start-up, OK,
// a write's read-back) goes through here.
void AdoptSystemFolder(const PreferenceItems& items);

// Start-up: the factory defaults, then the user's own file, then a file
// found in the current folder (not the user's or the program's folder) as
// found. A user's file that cannot be read is kept for
// ReportStartupPreferencesProblem and left as it is. Takes the baseline.
// Answers true when a file was read.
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
