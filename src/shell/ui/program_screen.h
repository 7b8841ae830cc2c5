// The windowed program's screen for StartProgram (shell/program.h): the main
// window with its child windows, dialogs and Qt hosts.
//
// How to use it (the windowed program's main, after the QApplication):
//   WindowedScreen screen(title);
//   ProgramSetup setup;
//   setup.Screen = &screen;
//   StartProgram(setup);
//   screen.Frame().show();
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "analyses/ui/analysis_dialogs.h"
#include "app/child_windows.h"
#include "app/commands.h"
#include "core/ui/qt_file_dialogs.h"
#include "shell/program.h"

namespace zor {

class MainFrame;
class TEquationForm;

// The windowed program: Start() installs the Qt hosts and the dialogs of the
// layers, makes the main frame with the Equations window and attaches the
// other windows (Solution, Residuals, Computational Flow, Debug, Formatted
// Equations, Plot, the tables), in that order. The frame stays hidden for
// the caller to place and show. The screen's end takes back what Start()
// gave the process: the commands are those registered before it again (its
// own held the frame), and the hooks it installed are gone.
class WindowedScreen : public ProgramScreen {
 public:
  explicit WindowedScreen(std::string title);
  ~WindowedScreen() override;
  // The engine's window requests go to the frame's window table.
  void AddHosts(EngineHosts& hosts) override;
  void Start() override;

  // Both made by Start().
  MainFrame& Frame() { return *frame_; }
  TEquationForm& Equations() { return *equations_; }

 private:
  std::string title_;
  WindowTableHost windowRequests_;
  QtFileDialogHost fileDialogs_;
  QtAnalysesDialogs analysesDialogs_;
  std::unique_ptr<MainFrame> frame_;
  TEquationForm* equations_ = nullptr;
  // The command registry as it was before Start().
  std::optional<CommandRegistry> commandsBefore_;
};

// The Qt hosts alone (alerts, progress, warnings, keys, clipboard, the
// compiling view), for programs that make their own windows (the smoke
// program, tests of single windows).
class QtHostScreen : public ProgramScreen {
 public:
  void Start() override;
};

}  // namespace zor
