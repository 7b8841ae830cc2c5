// The analyses' dialogs as the Calculate menu opens them (Solve Table,
// Min/Max, uncertainty propagation) and the analyses' part of the program
// start-up. The windowed program installs Qt dialogs; without them the
// dialogs run headless: each answers OK with the fields it was opened with.
//
// How to use it (shell/calculate_commands.cpp):
//   SolveTableDialogModel m;
//   m.Activate();
//   if (std::optional<SolveTablePlan> plan = AnalysisDialogs().SolveTable(m)) SolveChosenTables(*plan);
#pragma once
#include <optional>

#include "analyses/solve_table.h"
#include "analyses/solve_table_dialog.h"
#include "analyses/uncertainty.h"

namespace zor {

class MinMaxDialogModel;

class AnalysesDialogs {
 public:
  virtual ~AnalysesDialogs() = default;
  // Each shows its dialog modally (the model has run its Ok() when the
  // dialog ends with OK) and answers what OK asked for; nothing for Cancel.
  virtual std::optional<SolveTablePlan> SolveTable(SolveTableDialogModel& m);
  virtual std::optional<UncertaintyChoice> Uncertainty(UncertaintyDialogModel& m);
  // The table form's runs (MinMaxDialogModel::TableRequest); the single
  // form only asks whether OK was chosen.
  virtual std::optional<SolveTableRequest> MinMax(MinMaxDialogModel& m);
};
AnalysesDialogs& AnalysisDialogs();
void InstallAnalysesDialogs(AnalysesDialogs* d);  // nullptr: headless

// The analyses' start-up (a step of StartProgram): the Diagram animation's
// pacing of the integration's table output and the table window's corner
// solve (Min/Max installs its own part, analyses/minmax/minmax.h).
void InstallAnalysesCommands();

}  // namespace zor
