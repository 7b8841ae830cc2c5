// The Calculate menu: Check/Format, Solve Table, Min/Max and Uncertainty
// Propagation (and their table forms, with the analyses' dialogs), the
// guess and limit resets, the unit warnings after table runs, and the rules
// that enable the items. Solve and Check Units are in shell/solve_command.h;
// Purge Unused Variables, which rests on Check/Format, in shell/purge.h.
//
// How to use it:
//   RegisterCalculateCommands(Commands());   // the program, at start-up
//   Commands().Run("CheckFormat");           // a menu, the tool bar, a macro
//   CheckFormat1Click();                     // the Diagram's buttons
#pragma once
#include <string>

namespace zor {

class CommandRegistry;
struct UncertaintyChoice;

// The gate of every calculation command: while a calculation runs it only
// sets error 58 (which stops that calculation) and answers true.
bool CalculationRunning();
// A macro plays: in the Macro window, or from the command line or a
// Diagram button.
bool MacroPlaying();
// A Parametric table exists (the table commands need one).
bool ParametricTableExists();

// The result windows go after a change of the equations or the settings:
// the Debug window is released and, with the option HideSolution, the
// solution is no longer available and the Solution, Residuals, Arrays,
// Formatted Equations and Computational Flow windows close.
void CloseResultWindows();
// Every Parametric column takes its variable's name as title, or "??" (and
// the fifth event sound) when its variable is not in the compiled equations.
void TitleParametricColumns();

// Compiles the equations without solving them and reports the check (the
// summary is left out while Purge runs); afterwards every Parametric column
// takes its variable's name as title, or "??" (with the fifth event sound)
// when its variable is gone from the equations.
void CheckFormat1Click();
void SolveTable1Click();
void MinMax1Click();
void MinMaxTable1Click();
void UncertaintyPropagation1Click();
void UncertaintyPropagationTable1Click();
// Update Guesses asks message 241 unless a macro plays; Reset Guesses asks
// message 242 unless a macro plays; Reset Limits asks message 242 unless a
// macro from the command line or a Diagram button plays.
void UpdateGuesses1Click();
void ResetGuesses1Click();
void ResetLimits1Click();
// Shows the Computational Flow window in front.
void InformationFlow1Click();

// Unit warnings after table runs (only with AutoCheckUnits, no error
// pending and a solution available): whether a unit check of the routines
// in use, the Main block and the subprograms and modules in use finds a
// problem; and whether variables got units that the program chose, with
// text "Check the units for: " and up to five names, at most limit
// characters.
bool HasUnitErrors();
bool HasAutoSetUnits(std::string& text, int limit);
// The warning a table run gives: message 463 when a unit problem exists,
// else message 456 when units were chosen by the program; nothing else.
void WarnAboutTableRunUnits();

// The UNCERTAINTY macro line of a choice: "UNCERTAINTY " then the
// calculated names, then name=R|A + uncertainty of each measured variable,
// separated by ", ".
std::string UncertaintyMacroLine(const UncertaintyChoice& choice);

// Adds the Calculate menu's commands (and Purge Unused Variables) to a
// registry: CheckFormat, SolveTable, MinMax, MinMaxTable, Uncertainty,
// UncertaintyTable, UpdateGuesses, ResetGuesses, ResetLimits, PurgeUnused.
void RegisterCalculateCommands(CommandRegistry& registry);

}  // namespace zor
