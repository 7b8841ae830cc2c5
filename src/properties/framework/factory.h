// The property-object factory: turns a substance number into a new property
// object of the substance's class, and swaps the object of a call for one of
// another substance when the name given at run time changes.
//
// Substance numbers: 0 the run-time placeholder (a bare PropertyObject);
// 1..150 the built-in substances; 151..999 entries added to the substance
// table (user .IDG/.MHE files at start-up, NASA species on first use); 1000
// every incompressible solid or liquid (ExternalStrNo says which).
//
// The ideal gases and the two water classes (1984 steam, IAPWS-95) are made
// directly. The other real-fluid, moist-air, brine and solid/liquid classes
// either get a case in the factory's switch when they are added, or install
// their constructors at start-up with RegisterPropertyClass; a substance whose
// class is neither makes no object and leaves error 100 with a message naming
// it.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/property_object.h"

namespace zor {

struct EquationRec;

inline constexpr int kSolidLiquidSubstance = 1000;
inline constexpr int kSubstanceHelpContext = 360;

// Constructor of a property class for a substance number.
using PropertyClassMaker = std::unique_ptr<PropertyObject> (*)(int substanceNo);

// Installs the class of one built-in substance number (2..150, e.g. the steam
// classes for 26, 30, 36, 42 and 77 -- the maker of 77 sets isIce itself).
void RegisterPropertyClass(int substanceNo, PropertyClassMaker maker);
// The class of every incompressible solid or liquid (number 1000).
void RegisterSolidLiquidClass(PropertyClassMaker maker);
// The class of user Martin-Hou fluids (entries 151..999 of kind 2).
void RegisterUserFluidClass(PropertyClassMaker maker);
// Removes every installed class (tests).
void ClearRegisteredPropertyClasses();
// The installed classes, for tests that empty the registry for a while and
// put the program's classes back afterwards.
struct RegisteredPropertyClasses {
  std::vector<PropertyClassMaker> builtin;
  PropertyClassMaker solidLiquid = nullptr, userFluid = nullptr;
};
RegisteredPropertyClasses SaveRegisteredPropertyClasses();
void RestoreRegisteredPropertyClasses(const RegisteredPropertyClasses& saved);

// A new object for a substance number, or nullptr when the number is out of
// range (negative, above 1000) or its class is not available (then error 100
// with a message). Sets SubstanceNo, HelpContext (the entry's below 80, else
// 0) and marks the entry Used.
std::unique_ptr<PropertyObject> CreatePropertyObject(int substanceNo);

// The solid and liquid names (the .LKT tables found at start-up); a name's
// 1-based position is its solid/liquid index.
std::vector<std::string>& SolidLiquidNames();
// 1-based index of a name in SolidLiquidNames (any case), 0 when absent.
int FindSolidLiquid(std::string_view name);

// Looks a substance name up for a call compiled in an equation: the
// substance table, then the solids and liquids, then NASA.DAT (appending the
// species). Answers the substance number (1000 for a solid or liquid, with
// *solidIndex set) or -1 with error 29 (or 375 when the table is full).
int LookupSubstanceForCompile(std::string_view name, int* solidIndex = nullptr);

// Run-time resolution: the substance named by string constant nameIndex
// replaces obj (an object of eqn's chain). On success obj points at the new
// object (the old one is freed) and true is answered; on failure obj is
// unchanged and the error state is set (29, 375 or 353).
bool ResolveSubstanceObject(int nameIndex, EquationRec& eqn, PropertyObject*& obj);

}  // namespace zor
