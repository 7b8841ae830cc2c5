// zor: the windowed program. With a batch switch (/SOLVE, /SOLVETABLE,
// /SOLVEIW_ZOR) it runs without a screen and ends with the batch run's exit
// status; otherwise it numbers its copy, opens the main window where it was
// left, opens the document named on the command line (or HELLO.TXT) and runs
// until the main window closes.
#include <QApplication>
#include <QPlainTextEdit>
#include <QSessionManager>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "analyses/install.h"
#include "plots/ui/regression_dlg.h"
#include "plots/ui/curve_fit_dlg.h"
#include "analyses/ui/analysis_dialogs.h"
#include "shell/batch_run.h"
#include "app/command_line.h"
#include "shell/console_hosts.h"
#include "shell/distributable_rules.h"
#include "app/engine.h"
#include "app/commands.h"
#include "shell/file_commands.h"
#include "app/instances.h"
#include "app/placement.h"
#include "shell/solve_command.h"
#include "shell/start_document.h"
#include "shell/ui/key_filter.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/stand_in_windows.h"
#include "shell/ui/startup_box.h"
#include "shell/ui/warn_mult_copy.h"
#include "core/command_runner.h"
#include "core/errors.h"
#include "core/document_state.h"
#include "core/paths.h"
#include "core/ui/qt_file_dialogs.h"
#include "core/ui/qt_hosts.h"
#include "windows/solution/ui/varinfo_dlg.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "shell/ui/distributable_shell.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "plots/model/install.h"
#include "plots/output/ui/plot_output_commands.h"
#include "reports/ui/print_dialog.h"
#include "tables/ui/table_dialog_commands.h"
#include "tables/ui/table_form.h"
#include "windows/equations/funcinfo/ui/funcinfo_dlg.h"
#include "windows/equations/shell_commands.h"
#include "windows/equations/ui/equations_window.h"
#include "windows/solution/ui/comp_flow_form.h"
#include "windows/solution/ui/debug_form.h"
#include "windows/equations/ui/formatted_form.h"
#include "plots/ui/plot_form.h"
#include "windows/solution/ui/default_varinfo_dlg.h"
#include "windows/solution/ui/residual_form.h"
#include "windows/solution/ui/solution_form.h"
#include "windows/solution/varinfo_file.h"

namespace {

// A batch run: no QApplication, no window, no display needed.
int RunBatchProgram(const char* argv0, const zor::StartupSwitches& sw) {
  zor::ConsoleScreen screen;
  screen.Start(argv0);
  zor::EngineSolutionListing listing;
  zor::BatchRunSetup batch;
  batch.Listing = &listing;
  batch.Alerts = &screen.alerts;
  batch.LoadUserLibrary = true;
  int status = zor::kBatchFailed;
  try {
    status = zor::RunBatch(sw, batch);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", zor::InternalErrorText("batch run", e.what()).c_str());
  }
  screen.warnings.Flush();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const zor::StartupSwitches sw = zor::ParseCommandLine(args);
  zor::Routes().DiagramInputFileName = sw.DiagramInputFileName;
  if (sw.Batch != zor::BatchState::None) return RunBatchProgram(argv[0], sw);

  QApplication app(argc, argv);
  QApplication::setApplicationName("ZOR");
  static zor::InstanceLocks locks;
  zor::DialogMultipleCopyQuestion ask;
  const bool altHeld = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
  const auto title = zor::ApplyStartupSwitches(sw.SkipInstanceCheck || altHeld, zor::InstanceLockFolder(),
                                               zor::UserFolder(), locks, ask);
  if (!title) return 0;

  zor::WindowTableHost windowRequests;
  // A program file with documents appended runs them in distributable mode.
  std::string distributableDamage;
  const bool distributable = zor::StartDistributableMode(zor::RunningProgramFile(argv[0]), distributableDamage);
  zor::EngineSetup setup;
  setup.ProgramFolder = zor::ProgramFolderOfExecutable(argv[0]);
  setup.ReadPreferences = !distributable;
  setup.Hosts.Windows = &windowRequests;
  zor::StartEngine(setup);
  zor::InstallPlotModel();
  zor::InstallQtHosts();
  zor::RegisterVariableInfoCommands();
  zor::InstallFunctionInfoCommand();
  zor::RegisterDefaultVarInfoDialog();

  static zor::QtFileDialogHost fileDialogs;
  zor::InstallFileDialogHost(&fileDialogs);
  zor::FileShell().WritePreferencesAtExit = true;
  zor::MainFrame frame(distributable ? zor::DistributableTitle() : *title);
  fileDialogs.Parent = &frame;
  auto* equations = new zor::TEquationForm;
  frame.AddChildWindow(equations, zor::kSlotEquations);
  equations->InstallInEngine();
  zor::RegisterEquationsWindowCommands(equations);
  static zor::ShellEquationsCommands equationsCommands;
  zor::InstallEquationsCommands(&equationsCommands);
  frame.Children().SetForm(zor::kSlotSolution, zor::AttachSolutionWindow(&frame));
  zor::InstallSolutionWindowServices();
  frame.Children().SetForm(zor::kSlotResiduals, zor::AttachResidualsWindow(&frame));
  frame.Children().SetForm(zor::kSlotCompFlow, zor::AttachCompFlowWindow(&frame));
  zor::InstallDebugWindow(&frame);
  frame.Children().SetForm(zor::kSlotFormatted, zor::AttachFormattedWindow(&frame));
  zor::RegisterResultWindowCommands(zor::Commands());
  zor::InstallVarInfoFileReader();
  zor::InstallPrintCommands(&frame);
  zor::InstallAnalysesCommands();
  static zor::QtAnalysesDialogs analysesDialogs;
  zor::InstallAnalysesDialogs(&analysesDialogs);
  zor::InstallRegressionDialog(&frame);
  zor::InstallCurveFitDialog(&frame);
  zor::AttachPlotWindow(&frame);  // hidden until a plot is shown
  zor::InstallPlotOutputWindows();
  zor::AttachTableWindows(&frame);
  zor::RegisterLookupDialogCommands(zor::Commands());
  zor::InstallDistributableUi(&frame);
  // The window marks the document changed itself; the menus follow.
  QObject::connect(equations, &zor::TEquationForm::edited, &frame, [&frame] { frame.ScheduleUpdate(); });
  QObject::connect(equations->MainEditor(), &QPlainTextEdit::selectionChanged, &frame,
                   [&frame] { frame.ScheduleUpdate(); });
  zor::ShellKeyFilter keys;
  app.installEventFilter(&keys);
  // Logging off or shutting down goes on only when the document may be
  // discarded (after the save question).
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &frame, [](QSessionManager& session) {
    if (session.allowsInteraction() && !zor::CanClear()) session.cancel();
  });

  const std::string userFolder = zor::UserFolder();
  if (!userFolder.empty()) frame.SetPlacementFile(zor::JoinPath(userFolder, zor::kPlacementFileName));
  frame.SetHiddenStart(sw.Hide);
  if (sw.Hide) {
    frame.showMinimized();
  } else {
    if (!userFolder.empty()) frame.RestorePlacement(zor::JoinPath(userFolder, zor::kPlacementFileName));
    if (frame.windowState() & Qt::WindowMinimized) {
      frame.showMinimized();
    } else {
      frame.show();
    }
  }
  // The user library loads while the start-up box shows (before any document).
  zor::RunStartupBox(&frame, sw.Splash);
  if (distributable) {
    zor::ShowStartupMessage(&frame);
    zor::OpenStartupDistributableDocument(args);
    zor::AfterDistributableDocument(&frame);
  } else {
    zor::OpenStartupDocument(sw, zor::ProgramFolder());
  }
  if (!distributableDamage.empty()) zor::ReportDistributableDamage(distributableDamage);
  if (sw.MacroStart)
    std::fprintf(stderr, "%s: macro files cannot be run by this version; the macro was not run.\n",
                 sw.MacroFileName.c_str());
  QApplication::processEvents();
  frame.FitToClientArea(zor::kSlotEquations);
  zor::ChildWindows().ShowChild(zor::kSlotEquations);
  equations->MainEditor()->setFocus();
  // The equations are compiled once (and the single unknowns solved) so that
  // the first commands find them ready; Ctrl held at start skips it.
  if (!(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)) {
    zor::ClearError();
    zor::CompileOnly = true;
    zor::DoDiagramUpdate();
    if (!zor::EquationsCompiled) zor::EnsureCompiled(false);
    zor::CompileOnly = false;
    zor::ClearError();
  }
  frame.ScheduleUpdate();
  return app.exec();
}
