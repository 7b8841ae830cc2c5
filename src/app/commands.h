// The program's commands in one registry: an id, the caption and shortcut the
// menus and the tool bar show, the rule that enables it, and its handler. The
// menus, the tool bar and (later) the macro runner all run commands from here,
// so a command behaves the same whichever way it is started.
//
// How to use it:
//   Commands().Add({"Solve", "Solve", "F2", [] { return true; }, Solve1Click});
//   if (Commands().IsEnabled("Solve")) Commands().Run("Solve");
//   RecordMacroLine("Solve");          // a command's macro line, while recording
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zor {

struct CommandSpec {
  std::string Id;        // stable name: "Solve", "CheckUnits", "ShowSolution"
  std::string Caption;   // menu text, "&" before the access key
  std::string Shortcut;  // in QKeySequence's portable text ("F2", "Ctrl+E"); "" none
  std::function<bool()> Enabled;  // empty: always enabled
  std::function<void()> Handler;
  // The command calculates the open document (compiles or solves its
  // equations): it runs in the document's folder (DocumentFolderScope,
  // equations/special_names.h), whatever started it.
  bool Calculates = false;
};

class CommandRegistry {
 public:
  // Adds a command, or replaces the one with the same id.
  void Add(CommandSpec command);
  // Adds a menu slot for a command another subsystem registers later (its
  // caption and shortcut, no handler): nothing when the id is there already.
  // A command without a handler is disabled.
  void Declare(CommandSpec command);
  // A further condition for the command with this id to be enabled; kept
  // when the command is replaced (one per id: a second replaces the first).
  void Require(std::string_view id, std::function<bool()> condition);
  // One rule asked for every command after its own (a distributable program
  // restricts menus, tool buttons and macros by the open document's flags);
  // an empty function removes it.
  void SetGate(std::function<bool(std::string_view id)> gate) { gate_ = std::move(gate); }
  const CommandSpec* Find(std::string_view id) const;
  bool IsEnabled(std::string_view id) const;
  // Runs an enabled command through the engine's command runner
  // (core/command_runner.h), a calculation in the open document's folder;
  // false when the id is unknown or the command is disabled.
  bool Run(std::string_view id) const;
  const std::vector<CommandSpec>& All() const { return commands_; }
  void Clear() {
    commands_.clear();
    conditions_.clear();
    gate_ = nullptr;
  }

 private:
  std::vector<CommandSpec> commands_;
  std::vector<std::pair<std::string, std::function<bool()>>> conditions_;
  std::function<bool(std::string_view)> gate_;
};
CommandRegistry& Commands();

// Ids of the Options menu's commands that windows below the shell run.
inline constexpr char kCmdVariableInfo[] = "VariableInformation";
inline constexpr char kCmdFunctionInfo[] = "FunctionInfo";
inline constexpr char kCmdUnitConversionInfo[] = "UnitConversionInfo";
inline constexpr char kCmdConstants[] = "Constants";
inline constexpr char kCmdDefaultInfo[] = "DefaultInfo";
inline constexpr char kCmdShowDiagramToolBar[] = "ShowDiagramToolBar";
// Builds the main window's Textbook menu anew from the loaded textbook.
inline constexpr char kCmdRebuildTextbookMenu[] = "RebuildTextbookMenu";

// Gives a command's macro line to the macro recorder (core/macro_recorder.h)
// when a macro is being recorded.
void RecordMacroLine(const std::string& line);

}  // namespace zor
