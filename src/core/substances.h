// The substance table: every substance name the program knows. The index of
// an entry is its substance number, on which the property-object factory
// switches. Entries 0..150 are built in (fixed numbers); the substances of the
// user's property files (.MHE Martin-Hou fluids, .IDG ideal gases) follow from
// 151 on, and NASA species are appended while compiling. At most 1000 entries.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

// Substance kinds.
inline constexpr int kSubstanceDefer = 0;       // run-time placeholder DEFER
inline constexpr int kSubstanceIdealGas = 1;
inline constexpr int kSubstanceRealFluid = 2;   // own equation of state, user .MHE
inline constexpr int kSubstanceMoistAir = 3;
inline constexpr int kSubstanceHelmholtz = -2;  // Helmholtz-energy library fluid
inline constexpr int kSubstanceNasa = 11;       // NASA species (appended)
inline constexpr int kSubstanceBrine = 102;

inline constexpr int kBuiltinSubstanceLast = 150;  // entries 0..150 are built in
inline constexpr int kMaxSubstances = 1000;        // entries 0..999
inline constexpr int kSpareSubstanceEntries = 10;  // room counted for NASA species

struct SubstanceRec {
  std::string Name;         // as written (at most 30 characters)
  std::string UCName;       // upper case, the key of look-ups
  std::string Description;  // brines only
  int Kind = 0;
  int SortRank = 0;         // position in the alphabetical order of UCName (1 = first)
  std::string FilePath;     // full path of a user property file; "" for built-in entries
  // Coefficients read from a .IDG file once loaded (owned by the property code).
  std::shared_ptr<void> IdealGasData;
  // Built-in entry: help topic; user file: -k names line k of
  // SubstanceDescriptions (0 no description); NASA species: record number.
  int HelpContext = 0;
  uint8_t ReferenceState = 0;  // 0 DFT, 1 NBP, 2 ASH, 3 IIR
  double HReferenceOffset = 0.0;
  double SReferenceOffset = 0.0;
  bool Used = false;
};

// Entries 0..SubstanceCount().
std::vector<SubstanceRec>& SubstanceTable();
// Number of the last entry.
int SubstanceCount();
// Line k of the descriptions of user files is SubstanceDescriptions()[k - 1].
std::vector<std::string>& SubstanceDescriptions();

// Number of the substance named name (any case), searching entries 1 to
// SubstanceCount() in number order; -1 when none. (DEFER, entry 0, is not
// found by name.)
int FindSubstance(std::string_view name);
const SubstanceRec* FindSubstanceRec(std::string_view name);

// Appends an entry (a NASA species): its number, or -1 with error 375 set when
// the table already holds 1000 entries. UCName is filled from Name; SortRank
// becomes the entry's number.
int AppendSubstance(SubstanceRec rec);

// Where the user property files are looked for.
struct PropertyFileFolders {
  std::string UserLibFolder;  // the user-library folder of the preferences ("" none)
  std::string ProgramFolder;  // holds USERLIB and USERLIB/mhe Property Files
  bool SkipUserFiles = false; // load no user files (Ctrl held at start-up)
};

// The property code installs this to drop cached data of a substance number
// when a user file is (re)loaded under that number.
using PropertyCacheInvalidator = void (*)(int substanceNo);
void SetPropertyCacheInvalidator(PropertyCacheInvalidator fn);

// Builds the substance table: the 151 built-in entries, then the user files
// of the folders; sorts the ranks. Error messages of the scan are shown through
// Alert (kind 0) as they occur.
void BuildSubstanceTable(const PropertyFileFolders& folders);
// Counts (countOnly) or loads the user property files of the folders, in the
// order: the user-library folder, ProgramFolder/USERLIB, then
// ProgramFolder/USERLIB/mhe Property Files, each for *.MHE then *.IDG.
// Returns the number of files counted or loaded.
int ScanPropertyFiles(const PropertyFileFolders& folders, bool countOnly);
// Counts or loads the files of one pattern ("*.MHE" or "*.IDG", any case) in
// one folder; count is increased. Shows the error that stops the scan.
void ScanPropertyFolder(std::string_view pattern, bool countOnly, int& count,
                        const std::string& folder);
// Appends one user property file to the table from its header line. Returns
// the new substance number, or -1 with the error state set (375 table full,
// 355 file not readable, 651 name already in the table). Also the engine of
// the Load Library command for a single .MHE or .IDG file.
int LoadPropertyFileHeader(const std::string& path);
// Recomputes SortRank of entries 1..SubstanceCount() (DEFER keeps 0) and
// resets Used.
void SortSubstances();
// Substance numbers 1..SubstanceCount() in SortRank order.
std::vector<int> SubstancesInSortOrder();

}  // namespace zor
