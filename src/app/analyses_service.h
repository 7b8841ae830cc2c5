// What the Calculate menu needs of the analyses (Solve Table, minimisation
// and maximisation, propagation of uncertainty), which are built after the
// application shell: their dialogs and drivers. The analyses implement it and
// install it at start-up; until then the headless default offers nothing, so
// the menu items that need it stay disabled.
//
// How to use it:
//   class MyAnalyses : public AnalysesService { ... };
//   InstallAnalysesService(&myAnalyses);
//   if (Analyses().Offers(AnalysisCommand::SolveTable)) ...
#pragma once
#include <string>
#include <vector>

#include "core/errors.h"

namespace zor {

enum class AnalysisCommand { SolveTable, MinMax, MinMaxTable, Uncertainty, UncertaintyTable };

// The variables chosen in the uncertainty dialog: names of the calculated
// variables, and Main-block numbers of the measured ones (their uncertainty
// is in their records).
struct UncertaintyChoice {
  std::vector<std::string> Calculated;
  std::vector<int> Measured;
};

class AnalysesService {
 public:
  virtual ~AnalysesService() = default;
  // Whether the command can run at all (its dialogs and drivers exist).
  virtual bool Offers(AnalysisCommand /*command*/) const { return false; }
  // The Solve Table dialog: chooses the tables and runs and runs them.
  // showUnitWarnings: the state of its "show unit warnings" check box.
  virtual int SolveTableDialog(bool& showUnitWarnings) {
    showUnitWarnings = false;
    return kModalCancel;
  }
  // Whether the free variables allow an optimisation (table form: for the
  // runs of the Parametric table); false after its own message.
  virtual bool CheckFreeVariables(bool /*table*/) { return false; }
  // The Min/Max dialog for the table form: on OK the table is run with an
  // optimisation per run; stopOnError is the dialog's choice.
  virtual int MinMaxTableDialog(bool& stopOnError) {
    stopOnError = true;
    return kModalCancel;
  }
  // The uncertainty dialog (table form for the Parametric table runs); on
  // OK the choice is filled.
  virtual int UncertaintyDialog(bool /*table*/, UncertaintyChoice& /*choice*/) { return kModalCancel; }
  // Runs the Parametric table in the mode the run context holds.
  virtual void SolveTable() {}
  // Min/Max of the current equations: compiles, checks the free variables,
  // asks in its dialog and runs; its messages shown.
  virtual void MinMax() {}
};

// The installed service; never null.
AnalysesService& Analyses();
// nullptr restores the default.
void InstallAnalysesService(AnalysesService* s);

}  // namespace zor
