// The Solve command and the helpers the other commands share: the window
// steps before and after a calculation ($SHOWWINDOW, $HIDEWINDOW), the
// Diagram update after a document is read, Check Units, and the commands that
// show the Equations and Solution windows. All of them work on the window
// table (app/child_windows.h), so they run the same with or without a screen.
//
// How to use it:
//   RegisterShellCommands(Commands());   // the program, at start-up
//   Commands().Run("Solve");             // a menu, the tool bar, a macro
//   Solve1Click();                        // a batch run, the Diagram's buttons
#pragma once
#include "app/shell_state.h"
#include "equations/solution_state.h"

namespace zor {

class CommandRegistry;


// Compiles and solves the Equations text and shows the result windows. A
// second Solve while one runs only sets error 58; a refused Diagram input
// stops it before anything is closed. A failed solve captions the Solution
// window "Last Iteration Values". Answers the report of the solve (nothing
// run when it was refused).
SolveReport Solve1Click();
// Shows the windows (and their tabs) that $SHOWWINDOW named.
void CheckShowWindow();
// Closes the windows that $HIDEWINDOW named.
void CheckHideWindow();
// Recompiles and solves the equations with a single unknown (after a
// document is read), keeping the error state clear. The compile-only flag
// stays set; callers clear it.
void DoDiagramUpdate();
// Check Units: compiles when no solution is current (which checks units) and
// opens the unit-check listing; a current solution is not recompiled.
void CheckUnitsClick();
// Show the Equations / Solution window (and record the macro line).
void Equations1Click();
void Solution1Click();

// Adds the commands of this file to a registry: Solve, CheckUnits,
// ShowEquations, ShowSolution.
void RegisterShellCommands(CommandRegistry& registry);

}  // namespace zor
