// The analyses' commands in the program's command registry ("SolveTable",
// "Uncertainties", "UncertaintyTable") and the dialogs they open. The
// windowed program installs Qt dialogs; without them the commands run
// headless: each dialog answers OK with the fields it was opened with.
#pragma once

namespace zor {

class SolveTableDialogModel;
class UncertaintyDialogModel;
class MeasuredGridModel;
class MinMaxDialogModel;

class AnalysesDialogs {
 public:
  virtual ~AnalysesDialogs() = default;
  // Shows the dialog modally; true for OK (the model has run its Ok()).
  virtual bool SolveTable(SolveTableDialogModel& m);
  virtual bool Uncertainty(UncertaintyDialogModel& m);
  virtual bool MinMax(MinMaxDialogModel& m);
};
AnalysesDialogs& AnalysisDialogs();
void InstallAnalysesDialogs(AnalysesDialogs* d);  // nullptr: headless

// Installs the analyses into the Calculate menu's service, registers the
// commands the menu has not registered, and hooks the Diagram animation's
// pacing into the integration's table output (the programs call it once
// after StartEngine).
void InstallAnalysesCommands();

}  // namespace zor
