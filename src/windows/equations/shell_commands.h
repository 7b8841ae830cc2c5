// The Equations window's commands carried to the application shell: windows
// through the window table (app/child_windows.h), commands through the
// command registry (app/commands.h).
#pragma once
#include "windows/equations/commands.h"

namespace zor {

class ShellEquationsCommands : public EquationsCommands {
 public:
  bool WindowExists(int tag) override;
  void ShowWindow(int tag) override;
  int PlotTabCount() override;
  void SelectPlotTab(int n) override;
  // A registered command by its id; "Solve" falls back to the default when
  // the registry has none.
  void Run(std::string_view command) override;
  // After an edit: releases the Debug window and, with the option
  // HideSolution, closes the result windows.
  void HideSolution() override;
};

}  // namespace zor
