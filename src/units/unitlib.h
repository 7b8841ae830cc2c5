// The unit library: every unit name the program knows, with its factor to SI
// and the exponents of the nine base dimensions. It is read from the units
// file UNITS.TXT (or, in a distributable program, from a copy stored in the
// program file) and lives for the whole run.
//
// UNITS.TXT is text, one item per line:
//   $Group name (dimension letters)   starts a group; letters L M T D A C N $ I,
//                                     '/' sends the letters after it to the
//                                     denominator, '^' + one digit raises one
//   name factor                       a unit of the current group ("#$" = "$")
// Lines before the first group line and lines beginning with '}' are skipped.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

class ByteReader;
class ByteWriter;

// Base dimensions in their fixed order.
inline constexpr int kUnitDims = 9;
enum UnitDim : int { kDimL = 0, kDimM, kDimT, kDimD, kDimA, kDimC, kDimN, kDimCost, kDimI };
using UnitDims = std::array<double, kUnitDims>;
// The letter of each dimension, in order: "LMTDACN$I".
inline constexpr char kUnitDimLetters[] = "LMTDACN$I";

inline constexpr int kMaxUnitName = 40;
inline constexpr int kStoredUnitDefSize = 190;  // stored form of one unit
inline constexpr char kUnitsFileName[] = "UNITS.TXT";

inline constexpr int kUnitsHelpContext = 182;

struct UnitDefRec {
  std::string Name;     // as written in the file (case kept), at most 40 characters
  std::string UCName;   // upper-case copy, the search key
  double ToSI = 1.0;    // factor from one of this unit to SI base units
  UnitDims Exponents{}; // L M T D A C N $ I
  std::string Group;    // group name, trailing blank kept (e.g. "Length ")
};

// The unit list, in file order.
const std::vector<UnitDefRec>& UnitList();
// A number that changes whenever the list is replaced, read or emptied (a
// deferred file read counts), so that what was worked out from the list can
// tell that it is out of date. Reading it reads no file.
std::uint64_t UnitLibraryGeneration();
// Off: lookups search from the first unit forward (the first definition of a
// name wins); on: from the last unit backward. Off at start-up and after a
// document reset; ConversionFactor toggles it when a conversion fails on its
// dimensions.
extern bool UnitSearchFromEnd;

// Reads the unit library. In a distributable program (DistributableMode of
// core/prefs.h) the list stored in the program file is read (see
// SetStoredUnitListSource); otherwise UNITS.TXT in folder (letter case of the
// name ignored). A missing file changes nothing; a file that cannot be opened
// is reported; a bad line stops the reading with message 344 or 345, keeping
// the units read before it.
void ReadUnitsFile(const std::string& folder);
// Names the folder whose units file ReadUnitsFile reads when the list is
// first needed (UnitList, a lookup, the stored form), so a start that never
// looks a unit up does not read it. Any message of the reading is shown then.
// A list set or read before that (SetUnitList, ReadUnitsText, FreeUnitList,
// ReadUnitsFile) replaces the deferred file.
void DeferUnitsFile(const std::string& folder);
// Reads UNITS.TXT from a text already in memory (the same rules, minus the
// file handling); replaces the list. Answers false when a line stopped the
// reading (the message has been shown).
bool ReadUnitsText(std::string_view text);
// Empties the list.
void FreeUnitList();
// Replaces the list (tests, distributable programs).
void SetUnitList(std::vector<UnitDefRec> units);

// Looks a unit up by name, as written: a unit of exactly that spelling wins
// (H is the henry, h the hour); failing that, the comparison ignores case. Blanks at
// both ends and every '(' and ')' are removed; "" and
// "DIM" answer 1 with no dimensions. A name not found that ends in S is tried
// without it (plurals), searching forward. A name found only by ignoring the
// case of a first letter that is an SI prefix of another meaning there (mW
// against MW, Mg against mg) is read as that prefix on the unit the rest of
// the name finds. Not found: error 346 (347 when the name holds '*') with
// %%1 = the name as written, the message text loaded into
// StoredMessageText, help context 182; answers 1 with no dimensions.
double FindUnitByName(std::string_view name, UnitDims& exponents);

// When the unit name as written is read as one unit while another unit of
// different dimensions also answers to it (in another case, or a second unit
// of the same name), the name it is read as and a name that reaches the other
// one (for "minute", the time "min" and the angle "arcmin"). When the other
// unit has no name of its own, the alternative writes it as a multiple of a
// unit of its group that has one, and says which unit that is (for "ton",
// read as the mass "ton (Mass)": "12000 [Btuh] for ton (Power)"). False when
// the reading is not in doubt or the other unit cannot be reached either way.
bool AmbiguousUnitReading(std::string_view name, std::string& readAs, std::string& alternative);

// ---- Stored form (distributable programs) ----
// 16-bit signed count, then each unit as 190 bytes: Name string[40],
// ToSI extended, 9 extended exponents, Group string[40], two 4-byte link
// slots (written 0, ignored on reading).
void WriteStoredUnitList(ByteWriter& w);
// Reads a stored list into units. Answers false, with a short reason, when the
// count is negative or the records are short or damaged; nothing is read then.
bool ReadStoredUnitList(ByteReader& r, std::vector<UnitDefRec>& units, std::string& reason);
// Where a distributable program keeps its list: the program file and the
// offset of the count (UnitListOffset of the distributable settings).
void SetStoredUnitListSource(const std::string& programFile, int64_t offset);

// Registers the start-up step that reads the units file from the program
// folder (RegisterStartupStep of core/startup.h); the program's start-up code
// calls it before InitializeProgram.
void InstallUnitLibraryStartup();

}  // namespace zor
