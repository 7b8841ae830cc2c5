#include "shell/program.h"

#include "shell/diagram_run_hosts.h"

#include <algorithm>
#include <set>

#include "analyses/install.h"
#include "analyses/minmax/minmax.h"
#include "analyses/solve_table_dialog.h"
#include "macros/install.h"
#include "macros/macro_file_commands.h"
#include "app/commands.h"
#include "diagram/install.h"
#include "plots/model/install.h"
#include "plots/output/plot_output.h"
#include "reports/latex/latex_copy_service.h"
#include "reports/report_model.h"
#include "shell/calculate_commands.h"
#include "shell/file_commands.h"
#include "shell/menu_commands.h"
#include "shell/options_commands.h"
#include "shell/solve_command.h"
#include "windows/equations/shell_commands.h"
#include "windows/solution/varinfo_file.h"

namespace zor {

namespace {

struct ProgramStep {
  const char* name;
  void (*run)();
  // What the step wires can be replaced while the program runs (a command
  // registered again, a test's registry cleared): ResetProgramState puts it
  // back by running the step again.
  bool putBackOnReset = false;
};

// The program's steps after the engine's, in the order they must run; each
// is headless (the screen brings the windows and dialogs afterwards). A new
// subsystem above the engine adds its line here.
const ProgramStep kSteps[] = {
    // Documents read and write their plot section; a reset disposes the plots.
    {"plot-model", InstallPlotModel},
    // Documents read and write their Diagram sections through the Diagram
    // model; the compiler takes its inputs, Purge renumbers its variables.
    {"diagram-model", InstallDiagramModel},
    // The Report travels in the Diagram's objects section; Purge renumbers
    // the variables it inserts.
    {"report-model", InstallReportModel},
    // The Formatted Equations window's Copy as LaTeX goes through the LaTeX writer.
    {"latex-copy", InstallLatexCopyService},
    // $EXPORTPLOT is worked after a solve (the pictures come from the screen).
    {"plot-export", InstallPlotExport},
    // The Diagram animation's pacing of integration rows and the table
    // window's corner solve.
    {"analyses", InstallAnalysesCommands},
    // The Min/Max and uncertainty results in the Solution window; a Min/Max
    // table optimises each run.
    {"min-max", InstallMinMax},
    // $INCLUDE of a .VAR file reads it into the variables.
    {"variable-information-files", InstallVarInfoFileReader},
    // Macro files run through the macro engine's dispatch table; OPEN reads
    // a document as the File menu does.
    {"macros",
     [] {
       InstallMacroEngine();
       MacroDocumentOpener() = [](const std::string& path) { return ReadaFile(path); };
     }},
    // The Equations window's links run the main window's commands.
    {"equations-window-links",
     [] {
       // Installed once for the process, as the other services of the steps.
       static ShellEquationsCommands links;
       InstallEquationsCommands(&links);
     },
     true},
    // The menu commands that need no window; a screen adds its own after.
    {"shell-commands",
     [] {
       CommandRegistry& reg = Commands();
       RegisterShellCommands(reg);
       RegisterFileCommands(reg);
       RegisterCalculateCommands(reg);
       RegisterOptionsCommands(reg);
       RegisterMenuCommands(reg);
     },
     true},
    // The Diagram's controls run the Diagram update; its calculate buttons
    // show the windows asked for after a calculation.
    {"diagram-run", InstallDiagramRunHosts},
};

// The steps run in this process; the start-up runs each at most once.
std::set<std::string>& StepsRun() {
  static std::set<std::string> run;
  return run;
}

// What the program keeps between commands beyond the engine's state, and the
// wiring of the steps run so far that may have been replaced.
void ResetProgramOwnState() {
  SolveTableSettings() = SolveTableOptions{};
  TableRuns() = TableRunChoices{};
  for (const ProgramStep& s : kSteps)
    if (s.putBackOnReset && StepsRun().count(s.name)) s.run();
}

}  // namespace

std::vector<std::string> ProgramStepNames() {
  std::vector<std::string> names;
  for (const ProgramStep& s : kSteps) names.emplace_back(s.name);
  return names;
}

void StartProgram(const ProgramSetup& setup) {
  EngineSetup engine = setup.Engine;
  if (setup.Screen != nullptr) setup.Screen->AddHosts(engine.Hosts);
  StartEngine(engine);
  // Steps run before are put back by the reset below.
  ResetProgramOwnState();
  for (const ProgramStep& s : kSteps) {
    if (StepsRun().count(s.name)) continue;
    if (std::find(setup.LeaveOut.begin(), setup.LeaveOut.end(), s.name) != setup.LeaveOut.end()) continue;
    StepsRun().insert(s.name);
    s.run();
  }
  if (setup.Screen != nullptr) setup.Screen->Start();
}

void ResetProgramState() {
  ResetEngineState();
  ResetProgramOwnState();
}

}  // namespace zor
