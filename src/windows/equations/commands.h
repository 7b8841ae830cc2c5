// What the Equations window asks of the rest of the program: showing the
// other windows, the calculation commands and the dialogs of other parts. The application shell installs its implementation; until
// then a headless default answers (no other windows exist, Solve compiles and
// solves, documents are read in place after the question about unsaved
// changes, dialogs answer nothing).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/window_slots.h"

namespace zor {

class EquationsCommands {
 public:
  virtual ~EquationsCommands() = default;
  virtual bool WindowExists(int /*slot*/) { return false; }
  // Shows the window and brings it to the front.
  virtual void ShowWindow(int /*slot*/) {}
  virtual int PlotTabCount() { return 0; }
  virtual void SelectPlotTab(int /*n*/) {}
  // A main-window command by name: "Solve", "SolveTable", "MinMax",
  // "MinMaxTable", "Calculator", "UnitSystem", "VariableInformation".
  virtual void Run(std::string_view command);
  // Opens a document as File Open does, asking first about unsaved changes.
  virtual void OpenDocument(const std::string& path);
  // The units dialog: the units text chosen, none when cancelled.
  virtual std::optional<std::string> PickUnits() { return std::nullopt; }
  // The Format and Units dialog for a variable of the equations at a text
  // position (byte offset); answers whether one was found and shown.
  virtual bool VariableInfo(const std::string& /*name*/, int /*position*/) { return false; }
  // The result windows close after an edit (option HideSolution).
  virtual void HideSolution() {}
};

EquationsCommands& EqCommands();
// nullptr puts the headless default back.
void InstallEquationsCommands(EquationsCommands* c);

}  // namespace zor
