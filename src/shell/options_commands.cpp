/*
 * Carries the unit system, stop criteria and preferences commands, which share one dialog run and
 * differ in the page opened and the macro line recorded. Before the dialog opens, the current
 * solution and every variable's value are held. OK recompiles the equations in check-only mode
 * under the new settings and then puts the held state back, while Cancel goes back through the
 * preferences model. The text helpers turn the unit and stop-criteria records into macro lines.
 */
#include "shell/options_commands.h"

#include <cmath>
#include <cstdio>

#include "shell/calculate_commands.h"
#include "app/child_windows.h"
#include "app/commands.h"
#include "app/preferences_model.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/model_events.h"
#include "core/prefs.h"
#include "core/solution_values.h"
#include "core/textutil.h"
#include "equations/compile_only_scope.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/driver.h"

namespace zor {

// Each word is followed by a blank, so the line ends in one: SI with C, kPa, mass, degrees and kJ
// gives "UNITS C kPa MASS DEG KJ ". A setting that matches no case adds no word.
std::string UnitsMacroLine(const UnitInfoRec& u) {
  std::string line = "UNITS ";
  const auto word = [&](const char* w) {
    line += w;
    line += ' ';
  };
  // The same stored temperature value reads F or C depending on the system, so the system is
  // settled first. The energy word is written outside the English system only.
  const bool english = u.Units == UnitType::Eng;
  if (english) {
    if (u.TUnits == TUnitType::CF) word("F");
    if (u.TUnits == TUnitType::KR) word("R");
    if (u.PUnits == PUnitType::kP) word("psia");
    if (u.PUnits == PUnitType::baratm) word("atm");
  } else {
    if (u.TUnits == TUnitType::CF) word("C");
    if (u.TUnits == TUnitType::KR) word("K");
    static const char* const kPressure[] = {"kPa", "bar", "Pa", "MPa"};
    // The enum value indexes the table, so the table's order must follow the enum's values 0 to 3;
    // a value outside them writes nothing.
    const int p = static_cast<int>(u.PUnits);
    if (p >= 0 && p <= 3) word(kPressure[p]);
  }
  if (u.Specific == SpecificType::Mass) word("MASS");
  if (u.Specific == SpecificType::Molar) word("MOLAR");
  if (u.Trig == TrigType::Degrees) word("DEG");
  if (u.Trig == TrigType::Radians) word("RAD");
  if (!english) {
    if (u.EUnits == EnergyType::Joule) word("J");
    if (u.EUnits == EnergyType::kJoule) word("KJ");
  }
  return line;
}

// One decimal and a four-digit exponent, with a blank in place of a plus sign: 250 gives "
// 2.5E+0002". Zero, infinity and NaN skip the scaling and print a mantissa of 0.0.
std::string FixedExponentText(double x) {
  const char sign = x < 0 ? '-' : ' ';
  double a = std::fabs(x);
  int e = 0;
  double m = 0;
  if (a > 0 && std::isfinite(a)) {
    e = static_cast<int>(std::floor(std::log10(a)));
    m = std::round(a / std::pow(10.0, e) * 10) / 10;
    // Rounding can carry the mantissa to 10: 9.96 has e = 0 and rounds to 10.0, which becomes 1.0
    // with e = 1.
    if (m >= 10) {
      m /= 10;
      ++e;
    } else if (m < 1) {
      m *= 10;
      --e;
    }
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%c%.1fE%c%04d", sign, m, e < 0 ? '-' : '+', std::abs(e));
  return buf;
}

std::string StopCritMacroLine(const StopCriteriaRec& s) {
  return "StopCrit  It=" + std::to_string(s.Iterations) + "  Time=" + std::to_string(s.Time) +
         "  Res=" + FixedExponentText(s.ResidTol) + "  Var=" + FixedExponentText(s.VarChangeTol);
}

// Values are keyed by block and variable name, not by position, so they can be matched again after
// a compile. Units are held only where they were set automatically; an empty string marks the
// rest.
ValueHold::ValueHold() {
  for (const auto& b : Blocks().blocks) {
    if (!b) continue;
    auto& held = values_[b->UCName];
    for (const VariableRec& v : b->Variable) held[v.UCName] = {v.Value, v.AutoSetUnits ? v.Units : std::string()};
  }
}

// Blocks and variables that were not held keep what the compile gave them. A value of 25 held with
// automatic C comes back as 25 in C, even if the check has since set K.
void ValueHold::Restore() const {
  for (const auto& b : Blocks().blocks) {
    if (!b) continue;
    const auto block = values_.find(b->UCName);
    if (block == values_.end()) continue;
    for (VariableRec& v : b->Variable) {
      const auto it = block->second.find(v.UCName);
      if (it == block->second.end()) continue;
      v.Value = it->second.value;
      // Units the check gave in the new system (or none yet) give way to
      // those the value is in; units the user set stay.
      if (!it->second.autoUnits.empty() && (TrimBlanks(v.Units).empty() || v.AutoSetUnits)) {
        v.Units = it->second.autoUnits;
        v.AutoSetUnits = true;
      }
    }
  }
}

void RecompileForSettings() {
  SolutionValues().Clear(1);
  if (ChildWindows().Exists(kSlotFormatted)) ChildWindows().CloseChild(kSlotFormatted);
  CloseResultWindows();
  const CompileOnlyScope compileOnly(true);
  // Cleared before the compile because RunSettingsDialog reads it afterwards to decide whether the
  // held solution may return.
  EquationsCompiled = false;
  ClearError();
  CompileEquations(false, false);
}

namespace {

enum class SettingsRecord { None, Units, StopCriteria };

// The three commands: the dialog on its page; after OK a check compile that
// keeps the values shown; Cancel puts every record back.
void RunSettingsDialog(int tab, SettingsRecord record) {
  if (CalculationRunning()) return;
  PreferencesModel model(tab);
  // Both holds are taken before the dialog runs, since RecompileForSettings clears the solution
  // values.
  const SolutionHold heldSolution = HoldSolution();
  const ValueHold values;
  if (PreferencesDialogs().Run(model) == kModalOk) {
    RecompileForSettings();
    if (record == SettingsRecord::Units) RecordMacroLine(UnitsMacroLine(UnitInfo()));
    if (record == SettingsRecord::StopCriteria) RecordMacroLine(StopCritMacroLine(StopCriteria()));
    values.Restore();
    // The held solution returns only if the equations compiled; otherwise it is forgotten, though
    // the variables keep their restored values.
    if (EquationsCompiled) {
      RestoreSolution(heldSolution);
    } else {
      ForgetSolution();
    }
    SolutionEvents().Changed();
  } else {
    model.Cancel();
  }
  PreferencesDialogs().SettingsApplied();
}

bool NotDistributable() { return !DistributableMode; }

}  // namespace

// The command, not what was changed in the dialog, decides which macro line follows OK.
void UnitSystem1Click() { RunSettingsDialog(kPrefsTabUnitSystem, SettingsRecord::Units); }
void StopCriteria1Click() { RunSettingsDialog(kPrefsTabStopCrit, SettingsRecord::StopCriteria); }
void Preferences1Click() { RunSettingsDialog(kPrefsTabOptions, SettingsRecord::None); }

void RegisterOptionsCommands(CommandRegistry& registry) {
  registry.Declare({kCmdVariableInfo, "&Variable Info", "F9", {}, {}});
  registry.Declare({kCmdFunctionInfo, "&Function Info", "Ctrl+Alt+F", {}, {}});
  registry.Declare({kCmdUnitConversionInfo, "Unit &Conversion Info", "", {}, {}});
  registry.Declare({kCmdConstants, "Co&nstants", "", {}, {}});
  registry.Add({"UnitSystem", "&Unit System", "Ctrl+Alt+U", NotDistributable, UnitSystem1Click});
  registry.Add({"StopCriteria", "&Stop Criteria", "Ctrl+Alt+S", NotDistributable, StopCriteria1Click});
  registry.Declare({kCmdDefaultInfo, "&Default Info", "", {}, {}});
  registry.Declare({kCmdShowDiagramToolBar, "&Show Diagram Tool Bar", "", {}, {}});
  registry.Add({"Preferences", "&Preferences", "", NotDistributable, Preferences1Click});
  // In a distributable program only Variable Info, Function Info and
  // Constants stay; Show Diagram Tool Bar needs the Diagram in front.
  for (const char* id : {kCmdUnitConversionInfo, kCmdDefaultInfo}) registry.Require(id, NotDistributable);
  // The front window is looked up each time the condition is called, not once at registration.
  registry.Require(kCmdShowDiagramToolBar,
                   [] { return NotDistributable() && ChildWindows().ActiveCommandTag() == kSlotDiagram; });
}

}  // namespace zor
