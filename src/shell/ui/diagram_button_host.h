// The program's side of a Diagram push button: what a click in run mode asks
// of the shell, the printer, the macro engine and the desktop.
#pragma once

namespace zor {

class MainFrame;

// Installs the host and the buttons' properties dialogs (start-up).
void InstallProgramDiagramButtons(MainFrame* frame);
// Removes them again (the screen's end).
void UninstallProgramDiagramButtons();

// A Calculate button's action: 0 Solve, 1 Solve Table, 2 Min/Max, 3 Min/Max
// Table, 4 Uncertainty Propagation, 5 Uncertainty Table; table 0 all
// Parametric tables; skip the commands' confirmations. A button is clicked
// in run mode only.
void DiagramCalcButtonSolve(int action, int table, bool skipConfirms);

}  // namespace zor
