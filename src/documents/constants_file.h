// The table of named constants (names ending in "#", string constants in
// "#$"), loaded from Constants.txt, looked up by the equations in the unit
// system in effect, changed by the $CONSTANT directive and stored back.
// The table is the list the directive service keeps (ConstantList());
// InstallConstants() routes that service's look-up and change through here
// and lets the equation compiler compile named constants.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/binio.h"

#include "equations/directives.h"

namespace zor {

inline constexpr const char* kConstantsFileName = "Constants.txt";
inline constexpr const char* kConstantsHeaderLine =
    "//Name [tab] Description [tab] SIValue [tab] SIUnits [tab] EngValue [tab], EngUnits";

// Whether the Constants command has a table to show (false when the file was missing).
extern bool ConstantsCommandEnabled;

// Fills the table from folder/Constants.txt. Missing file: the table stays
// empty and the command is disabled (false). A format error (message 491) or a
// bad name (492) stops loading at that line, keeping the entries before it.
bool LoadConstantsFile(const std::string& folder);
// Writes the whole table to folder/Constants.txt (header line, then one line
// per constant, tab-separated).
bool StoreConstantsFile(const std::string& folder);

// A constant's value in the unit system in effect, with its units text (the
// SI pressure and energy units follow the unit settings).
double GetConstantValue(const ConstantRec& rec, std::string& units);
// By name (cut to 30, case ignored); not found: kNotSet, empty units, found false.
double ConstantValueByName(const std::string& name, std::string& units, bool& found);
// The $CONSTANT directive: defines or redefines a constant (errors 492 and
// 326; warning 489 when the value in effect changes).
// Arguments in the order the directive service passes them.
void DefineConstant(const std::string& name, const std::string& description, const std::string& siText,
                    const std::string& siUnits, const std::string& engText, const std::string& engUnits);

// The constants a document's $CONSTANT directives added or changed belong to
// that document: the document reset puts the user's table back as it was
// before the first of them (the table read from the file, with the user's own
// changes in the Constants dialog). Reading the table anew forgets them.
void EndDocumentConstants();

// ---- Stored form (distributable programs) ----
// One constant as 432 bytes: Name string[30], Description string[255], the SI
// and English value texts string[30] each, the two values as extended, the
// two units string[30] each, Changed.
inline constexpr int kStoredConstantSize = 432;
void WriteStoredConstant(ByteWriter& w, const ConstantRec& c);
// A 16-bit count and that many records; false (nothing read) when the count
// is negative or the records are short. String constants get their index in
// the string table from their SI text.
bool ReadStoredConstants(ByteReader& r, std::vector<ConstantRec>& out);
// In a distributable program LoadConstantsFile reads the table stored at
// offset in the program file instead of Constants.txt (offset 0: none).
void SetStoredConstantsSource(const std::string& programFile, int64_t offset);

// Routes the directive service's constant look-up and change through this
// table and installs the named-constant compiler of the equations.
void InstallConstants();

}  // namespace zor
