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
#include "units/dialogs/variable_format.h"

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
  // The units dialog: the units text chosen, none when cancelled (through
  // the installed EquationsDialogs).
  virtual std::optional<std::string> PickUnits();
  // The Format and Units dialog for the variable, or user-routine parameter
  // or local, of that name whose text holds a position (byte offset), with
  // the selected text in its caption; answers whether one was found and shown
  // (FormatRequestAt, then the installed EquationsDialogs).
  virtual bool VariableInfo(const std::string& name, const std::string& selected, int position);
  // The result windows close after an edit (option HideSolution).
  virtual void HideSolution() {}
};

// The dialogs of other parts that the Equations window's popup opens. The
// windowed program installs its own; the default opens none.
class EquationsDialogs {
 public:
  virtual ~EquationsDialogs() = default;
  // The units list at the mouse pointer: the units text picked, none when
  // cancelled.
  virtual std::optional<std::string> PickUnits() { return std::nullopt; }
  // The Format and Units dialog, modally; false when none was shown.
  virtual bool FormatVariable(const VariableFormatRequest& /*request*/) { return false; }
};
EquationsDialogs& EqDialogs();
void InstallEquationsDialogs(EquationsDialogs* d);  // nullptr: the default

// What the Format and Units dialog opens for `name` at text position
// `position` (byte offset): the first block (Main, then the subprograms in
// use) whose text holds the position and knows the name, else the first user
// routine of the text whose text holds it and has a parameter or local of
// that name; none otherwise. The caption is `selected`, after the block's or
// routine's name and ": " outside Main.
std::optional<VariableFormatRequest> FormatRequestAt(const std::string& name, const std::string& selected,
                                                     int position);

EquationsCommands& EqCommands();
// nullptr puts the headless default back.
void InstallEquationsCommands(EquationsCommands* c);

}  // namespace zor
