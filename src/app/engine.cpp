#include "app/engine.h"
#include "core/shipped_data.h"

#include <algorithm>
#include <functional>
#include <set>

#include "app/shell_state.h"
#include "app/variable_references.h"
#include "app/userlib/outside_loader.h"
#include "core/abort.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/startup.h"
#include "core/warning_list.h"
#include "documents/constants_file.h"
#include "documents/doc_reset.h"
#include "documents/install.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/directives.h"
#include "equations/integral_compile.h"
#include "equations/propcalls.h"
#include "equations/routines.h"
#include "properties/eos/martinhou.h"
#include "properties/eos/steam_nbs.h"
#include "properties/fluids/group1.h"
#include "properties/fluids/group2.h"
#include "properties/fluids/group3.h"
#include "properties/framework/outside_lib.h"
#include "properties/framework/solidliquid.h"
#include "properties/install.h"
#include "properties/moistair/moistair.h"
#include "equations/reuse.h"
#include "solver/evaluator.h"
#include "solver/install.h"
#include "solver/mathfuncs.h"
#include "solver/routines_eval.h"
#include "solver/specialfuncs.h"
#include "solver/integrals.h"
#include "solver/least_squares.h"
#include "solver/outside_calls.h"
#include "solver/outside_compile.h"
#include "solver/solver_state.h"
#include "tables/functions/integral_output.h"
#include "tables/functions/parametric_service.h"
#include "tables/functions/routine_arrays.h"
#include "tables/functions/tablecalls.h"
#include "tables/functions/tables_eval.h"
#include "units/check/routine_units.h"
#include "units/check/unitcheck.h"
#include "units/unitlib.h"

namespace zor {

namespace {

struct EngineStep {
  const char* name;
  void (*run)();
};

// The start-up, in the order the steps must run. Where the order matters the
// comment says why; a new subsystem adds its line here.
const EngineStep kSteps[] = {
    // Separators, character sets, the Main block, the function catalogue, the
    // substance table, default variable information and units.
    {"program", [] {
       StartupOptions opts;
       opts.ProgramFolder = ProgramFolder();
       InitializeProgram(opts);
     }},
    // Read when a unit is first looked up.
    {"units-file", [] { DeferUnitsFile(ProgramFolder()); }},
    {"solver", InstallSolverService},
    // Random values differ from one run of the program to the next.
    {"random-seed", SeedRandomValuesFromClock},
    // Properties: the factory, the call compiler, then the classes of each
    // family registered with the factory.
    {"property-factory", InstallPropertyServices},
    {"property-calls", InstallPropertyCallCompiler},
    {"water", InstallWaterClasses},
    {"helmholtz-fluids-1", InstallHelmholtzFluidsGroup1},
    {"helmholtz-fluids-2", InstallHelmholtzFluidsGroup2},
    {"helmholtz-fluids-3", InstallHelmholtzFluidsGroup3},
    {"martin-hou", InstallMartinHouFluids},
    {"moist-air-brines", InstallMoistAirAndBrines},
    {"outside-library", InstallOutsideLibrary},
    {"outside-procedures", InstallOutsideProcedureHook},
    {"curve-fit-procedure", InstallCurveFit1D},
    {"directives", InstallDirectives},
    // Table functions before integrals: both answer the two-argument token,
    // and the table functions are asked first.
    {"table-functions", InstallTableFunctions},
    {"table-evaluation", InstallTableEvaluation},
    {"solid-liquid", InstallSolidLiquidClass},
    {"outside-calls", InstallOutsideCallCompiler},
    {"routines", InstallUserRoutines},
    {"routine-units", InstallRoutineUnitChecks},
    {"integral-compiler", InstallIntegralCompiler},
    {"integral-solver", InstallIntegralSolver},
    {"integral-table", InstallIntegralTableOutput},
    {"parametric-table", InstallParametricTableModelService},
    {"routine-arrays", InstallRoutineArraysTabs},
    {"unit-check", InstallUnitCheck},
    {"constants", InstallConstants},
    {"documents", InstallDocuments},
    // Purge Unused Variables renumbers the table columns' variables.
    {"variable-references", InstallTableVariableReferences},
    // $INCLUDE of routine libraries goes through the user-library loader.
    {"user-library-loader", InstallUserLibraryLoader},
};

std::set<std::string>& StepsRun() {
  static std::set<std::string> run;
  return run;
}

void InstallHosts(const EngineHosts& h) {
  InstallAlertHost(h.Alerts);
  InstallWarningHost(h.Warnings);
  InstallProgressHost(h.Progress);
  InstallEditorHost(h.Editor);
  InstallWindowHost(h.Windows);
  InstallClipboardHost(h.Clipboard);
  InstallKeyStateHost(h.Keys);
}

}  // namespace

std::vector<std::string> EngineStepNames() {
  std::vector<std::string> names;
  for (const EngineStep& s : kSteps) names.emplace_back(s.name);
  return names;
}

void StartEngine(const EngineSetup& setup) {
  InstallHosts(setup.Hosts);
  const bool first = StepsRun().empty();
  if (first) {
    SetProgramFolder(setup.ProgramFolder.empty() ? std::string(ZOR_SOURCE_DATA_DIR) : setup.ProgramFolder);
    SetShippedDataFolder(ProgramFolder());
    if (setup.ReadPreferences) LoadStartupPreferences();
    SyncImaginaryUnit();
  }
  for (const EngineStep& s : kSteps) {
    if (StepsRun().count(s.name)) continue;
    if (std::find(setup.LeaveOut.begin(), setup.LeaveOut.end(), s.name) != setup.LeaveOut.end()) continue;
    StepsRun().insert(s.name);
    s.run();
  }
  // The folders the start-up put in the search list are the user's.
  if (first) MarkUserSearchFolders();
  if (!first) ResetEngineState();
}

void ResetEngineState() {
  ClearError();
  Shell() = ShellState{};
  FileShell() = FileShellState{};
  AbortFlag = false;
  ResetAbortPolling();
  ResetRunContext();
  ResetCompileState();
  // A fresh program names its files from the process's own folder: no
  // macro's folder or SETDIRECTORY of an earlier run is left in effect.
  SetWorkingFolder("");
  // The unit the options choose; the status bar's complex-mode cycle and
  // $COMPLEX change it.
  SyncImaginaryUnit();
  // A fresh program has no library routines or blocks either.
  ExitPending = true;
  UnloadUserLibraries();
  ResetDocument();
  ExitPending = false;
  ResetSolverState();
  ClearRandomCache();
  ClearRandomValueCache();
  ClearRandomValueMemory();
  ResetSubprogramResults();
  ClearTableEvaluationCaches();
  ClearEquationPool();
  ForgetFailedCompiles();
  WarningsModel().SetupForWarnings();
  ClearError();
}

}  // namespace zor
