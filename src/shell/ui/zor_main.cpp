// zor: the windowed program. With a batch switch (/SOLVE, /SOLVETABLE,
// /SOLVEIW_ZOR) it runs without a screen and ends with the batch run's exit
// status (/ALLOWWRITE=DIR, repeatable, lets the document's directives write
// into DIR besides its own folder and the current folder); otherwise it numbers its copy, opens the main window where it was
// left, opens the document named on the command line (or HELLO.TXT) and runs
// until the main window closes.
#include <clocale>
#include <QApplication>
#include <QPlainTextEdit>
#include <QSessionManager>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/instances.h"
#include "app/placement.h"
#include "core/command_runner.h"
#include "core/errors.h"
#include "core/document_state.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/write_access.h"
#include "core/ui/on_screen.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "macros/macro_engine.h"
#include "macros/ui/command_socket.h"
#include "shell/batch_run.h"
#include "shell/console_hosts.h"
#include "shell/distributable_rules.h"
#include "shell/file_commands.h"
#include "shell/program.h"
#include "shell/solve_command.h"
#include "shell/start_document.h"
#include "shell/ui/distributable_shell.h"
#include "shell/ui/key_filter.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/console_picture_screen.h"
#include "shell/ui/program_screen.h"
#include "shell/ui/stand_in_windows.h"
#include "shell/ui/startup_box.h"
#include "shell/ui/warn_mult_copy.h"
#include "windows/equations/ui/equations_window.h"

namespace {

// A batch run: no QApplication, no window, no display needed (plot pictures
// start Qt offscreen when one is made).
int RunBatchProgram(int& argc, char** argv, const zor::StartupSwitches& sw) {
  zor::ConsoleScreen screen;
  zor::ConsolePictureScreen pictures(argc, argv);
  screen.Start(argv[0], &pictures);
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
  // A command line that cannot be run is said, and nothing starts.
  if (!sw.Problem.empty()) {
    std::fprintf(stderr, "%s\n", sw.Problem.c_str());
    return 2;
  }
  zor::Routes().DiagramInputFileName = sw.DiagramInputFileName;
  for (const std::string& folder : sw.AllowWriteFolders) zor::WriteAccess().AllowedFolders.push_back(folder);
  if (sw.Batch != zor::BatchState::None) return RunBatchProgram(argc, argv, sw);

  QApplication app(argc, argv);
  // The application object takes the system's locale for the C library: its
  // number reading and writing (data files, property files, directive values)
  // must keep the point whatever the desktop's language.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("ZOR");
  zor::KeepWindowsOnScreen(app);
  static zor::InstanceLocks locks;
  zor::DialogMultipleCopyQuestion ask;
  const bool altHeld = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
  const auto title = zor::ApplyStartupSwitches(sw.SkipInstanceCheck || altHeld, zor::InstanceLockFolder(),
                                               zor::UserFolder(), locks, ask);
  if (!title) return 0;

  // A program file with documents appended runs them in distributable mode.
  std::string distributableDamage;
  const bool distributable = zor::StartDistributableMode(zor::RunningProgramFile(argv[0]), distributableDamage);
  zor::WindowedScreen screen(distributable ? zor::DistributableTitle() : *title);
  zor::ProgramSetup setup;
  setup.Engine.ProgramFolder = zor::ProgramFolderOfExecutable(argv[0]);
  setup.Engine.ReadPreferences = !distributable;
  setup.Screen = &screen;
  zor::StartProgram(setup);
  zor::MainFrame& frame = screen.Frame();
  zor::TEquationForm* equations = &screen.Equations();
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
  // A preferences file that could not be read: said once, now that the
  // window shows; the program runs on the factory settings.
  zor::ReportStartupPreferencesProblem();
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
  QApplication::processEvents();
  zor::ShowStartupWindows(&frame, equations);
  // The equations are compiled once (and the single unknowns solved) so that
  // the first commands find them ready; Ctrl held at start skips it.
  if (!(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)) {
    zor::ClearError();
    zor::DoDiagramUpdate();
    if (!zor::EquationsCompiled) zor::EnsureCompiled(false);
    zor::ClearError();
  }
  frame.ScheduleUpdate();
  // Other programs of the user drive this copy through its command socket
  // ("ZOR(n)" listens as instance n).
  if (!distributable) {
    int instance = 1;
    if (const size_t open = title->find('('); open != std::string::npos) instance = std::atoi(title->c_str() + open + 1);
    zor::StartCommandSocket(std::max(instance, 1));
  }
  // Last, a macro named on the command line runs; nobody watches it, so its
  // messages go to its log (and a missing file to standard error).
  // It starts from the event loop, so that a QUIT in it closes the program.
  // A distributable program runs none (CommandLineMacroRuns says so).
  // Nobody watches that run; once it has ended, the window is the user's
  // (a macro the user plays later is watched).
  if (zor::CommandLineMacroRuns(sw, distributable)) {
    zor::SetUnattendedMacroErrorSink([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
    QTimer::singleShot(0, &frame, [name = sw.MacroFileName] {
      const zor::UnattendedMacroScope unattended;
      zor::RunMacro(name);
    });
  }
  return app.exec();
}
