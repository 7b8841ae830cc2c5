/*
 * Forwards what the Equations window asks for to the shared child window table and the command
 * registry, with windows named by slot number, and adds no state of its own.
 */
#include "windows/equations/shell_commands.h"

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/options.h"
#include "core/window_slots.h"

namespace zor {

bool ShellEquationsCommands::WindowExists(int tag) { return ChildWindows().Exists(tag); }

void ShellEquationsCommands::ShowWindow(int tag) {
  ChildWindows().ShowChild(tag);
  ChildWindows().BringToFront(tag);
}

int ShellEquationsCommands::PlotTabCount() {
  return static_cast<int>(ChildWindows().TabCaptions(kSlotPlot).size());
}

// The caller counts tabs from 1 and the table from 0, so n = 1 selects index 0.
void ShellEquationsCommands::SelectPlotTab(int n) { ChildWindows().SelectTab(kSlotPlot, n - 1); }

void ShellEquationsCommands::Run(std::string_view command) {
  if (Commands().Find(command) != nullptr) {
    Commands().Run(command);
    return;
  }
  EquationsCommands::Run(command);
}

void ShellEquationsCommands::HideSolution() {
  ChildWindowTable& w = ChildWindows();
  // This stands before the test of the option, so the Debug window is released even when
  // HideSolution is off.
  if (w.Exists(kSlotDebug)) w.ReleaseChild(kSlotDebug);
  if (!FormatInfo().HideSolution) return;
  if (!w.Exists(kSlotSolution)) {
    // A run that left no solution still shows its blocks and residuals: they
    // describe equations that are no more.
    for (int slot : {kSlotResiduals, kSlotCompFlow})
      if (w.Exists(slot) && w.IsShown(slot)) w.CloseChild(slot);
    return;
  }
  for (int slot : kResultWindowSlots)
    if (w.Exists(slot) && w.IsShown(slot)) w.CloseChild(slot);
  if (w.IsShown(kSlotDiagram)) w.RedrawDiagram();
}

}  // namespace zor
