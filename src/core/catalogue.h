// The catalogue of built-in functions and special names of the equation
// language, and the table of property functions. Both are fixed tables: they
// are valid from program start (no call needed before a look-up);
// BuildFunctionCatalogue only adds the parts that depend on the program
// folder (the help-file paths).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/substances.h"

namespace zor {

// One built-in function or special name.
struct FunctionCatalogueRec {
  std::string Name;     // as shown (mostly upper case)
  std::string UCName;   // upper case, the key of look-ups
  int NArgs = 1;        // 0: used without parentheses; -2: any number (SUM, PRODUCT)
  int HelpContext = 0;  // > 0 help topic; -k: entry k of FunctionHelpFiles; 0 none
  uint8_t Code = 0;     // operator code in the token program; 0 not compiled as a
                        // function call; 1 a library routine compiled as a routine call
  int SubCode = 0;      // selects the function within its code (0: none)
  std::string Template; // usage example ("" for none)
  double Value = 0.0;   // PI: pi; LOOP#: 0; meaningless for the others
  bool HasValue = false;
  // LaTeX form of the name: 1 a command (\sin), 2 upright, 4 Bessel function of
  // the letter after "BESSEL", -4 the part after "_" is a subscript; 0, -1, 3 none.
  int LatexStyle = 2;
  int Category = 0;   // function group 1..15
  int Category2 = 0;  // second group listed by the Function Information dialog, 0 none
};
using FunctionCatalogEntry = FunctionCatalogueRec;

inline constexpr int kFunctionCatalogueSize = 139;

// Slots 1..139 (index 0 is an empty record).
const std::vector<FunctionCatalogueRec>& FunctionCatalogue();
// Slot n (1..139).
const FunctionCatalogueRec& FunctionCatalogueSlot(int slot);

// First-letter index: byte n (0 "A" .. 25 "Z") opens the run of slots of names
// that start with that letter; the run ends before byte n + 1. Byte 26 is 0.
const std::array<uint8_t, 27>& FunctionLetterIndex();

// The compiler's look-up: the slot (1..139) of a built-in function named name
// (any case), searching only the run of its first letter; 0 for none. Names
// that do not start with a letter A..Z are never built-in functions. The
// special names ZORFileDir$, ZORFileName$ and ZORProgramDir$ lie outside the
// letter runs and are not found here. Entries with Code 1 are found; the
// compiler passes over them.
int FindBuiltinFunctionSlot(std::string_view name);
const FunctionCatalogueRec* FindBuiltinFunction(std::string_view name);
// Searches all 139 slots (the check of new routine names): the first slot
// whose name equals name (any case), 0 for none.
int FindCatalogueName(std::string_view name);
// True when a user routine may not take this name: it names a catalogue slot
// whose Code is not 1.
bool IsReservedFunctionName(std::string_view name);

// Caption of a function group (1..14), "All Functions" for 0, "" for 15.
std::string_view FunctionCategoryCaption(int category);

// Help files of the functions whose HelpContext is negative: entry k (1..3)
// is FunctionHelpFiles()[k - 1]. Filled by BuildFunctionCatalogue.
const std::vector<std::string>& FunctionHelpFiles();

// The 18 keys of the UnitSystem function ("SI", "EN", ... "J"), 1-based in
// the order the function numbers them (UnitSystemKeys()[k - 1] is key k).
const std::array<std::string_view, 18>& UnitSystemKeys();

// Builds the catalogue parts that depend on the program data folder.
void BuildFunctionCatalogue(const std::string& programDataFolder);

// ---------------------------------------------------------------------------
// Property functions: Enthalpy(R134a, T=..., P=...) and their kin.

struct PropertyFunctionRec {
  std::string Name;     // as shown
  std::string UCName;   // upper case
  // 0 the substance is the only argument; 1..3 that many state indicators;
  // -1 or -2 the indicators may be left out.
  int NIndicators = 0;
  int HelpContext = 0;
  uint8_t Code = 0;     // property code 209..223
  int SubCode = 0;
  std::string Symbol;   // left side of the example equation; "@" stands for the state index
  // Substance families served: real fluids, ideal gases, brines, moist air,
  // NASA species, incompressible solids and liquids.
  bool RealFluid = false, IdealGas = false, Brine = false, MoistAir = false,
       NasaSpecies = false, Solid = false;
  // False for the solids' functions that read a table column none of the
  // shipped solid tables holds (resistivity, expansion, elastic and strength
  // data, emissivity). They compile and answer wherever a table of the user's
  // holds the column, and otherwise say the data do not exist; the
  // function lists and the help pages leave them out.
  bool Listed = true;
};

inline constexpr int kPropertyFunctionCount = 51;

// Slots 1..51 (index 0 is an empty record).
const std::vector<PropertyFunctionRec>& PropertyFunctionTable();
const PropertyFunctionRec& PropertyFunctionSlot(int slot);
// Slot (1..51) of the property function named name (any case), 0 for none.
int FindPropertyFunctionSlot(std::string_view name);
const PropertyFunctionRec* FindPropertyFunction(std::string_view name);
// Slot of the property function with this code and sub-code, 0 for none.
// (Density and Volume share 214, distinguished by the sub-code.)
int FindPropertyFunctionByCode(int code, int subCode);

}  // namespace zor
