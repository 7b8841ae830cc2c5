// The Options menu: Unit System, Stop Criteria and Preferences open the
// Preferences dialog (app/preferences_model.h) on their page and, after OK,
// compile the equations again in check mode so that the settings take
// effect, keeping the values the Solution window shows; the UNITS and
// StopCrit macro lines; and the menu's other items (Variable Info, Function
// Info, Unit Conversion Info, Constants, Default Info, Show Diagram Tool Bar),
// whose dialogs other subsystems register under fixed ids. An item whose
// command is not registered yet stays disabled.
//
// How to use it:
//   RegisterOptionsCommands(Commands());   // the program, at start-up
//   Commands().Run("UnitSystem");
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "core/options.h"

namespace zor {

class CommandRegistry;

// Ids of the Options items that other subsystems register.

// "UNITS " followed by one word per setting, each with a blank after it:
// "UNITS C kPa MASS DEG KJ ", "UNITS F psia MASS DEG ".
std::string UnitsMacroLine(const UnitInfoRec& u);
// A tolerance in the fixed exponent form of ten characters: sign (blank or
// "-"), d.dE, exponent sign, four digits; " 1.0E-0006".
std::string FixedExponentText(double x);
// "StopCrit  It=250  Time=3600  Res= 1.0E-0006  Var= 1.0E-0009".
std::string StopCritMacroLine(const StopCriteriaRec& s);

// The values of every variable of every block, kept across a compile that
// only applies settings (the compile clears them), with the units the
// values are in where the last unit check gave them (the compile clears
// those too): a value put back is shown in its own units, whatever unit
// system the settings now name, until the next calculation.
class ValueHold {
 public:
  ValueHold();
  void Restore() const;

 private:
  struct Held {
    double value;
    std::string autoUnits;  // "" when the variable's units were not set automatically
  };
  // Block upper-case name -> variable upper-case name -> what it held.
  std::unordered_map<std::string, std::unordered_map<std::string, Held>> values_;
};

// Compiles the equations in check mode after a settings change: the values
// are cleared, the result windows close, and the compile neither solves nor
// reports a summary.
void RecompileForSettings();

void UnitSystem1Click();
void StopCriteria1Click();
void Preferences1Click();

// Adds UnitSystem, StopCriteria and Preferences, and the slots of the items
// other subsystems register (disabled until they do), with the rules that
// disable items in a distributable program.
void RegisterOptionsCommands(CommandRegistry& registry);

}  // namespace zor
