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
#include <vector>

namespace zor {

struct CommandSpec {
  std::string Id;        // stable name: "Solve", "CheckUnits", "ShowSolution"
  std::string Caption;   // menu text, "&" before the access key
  std::string Shortcut;  // in QKeySequence's portable text ("F2", "Ctrl+E"); "" none
  std::function<bool()> Enabled;  // empty: always enabled
  std::function<void()> Handler;
};

class CommandRegistry {
 public:
  // Adds a command, or replaces the one with the same id.
  void Add(CommandSpec command);
  const CommandSpec* Find(std::string_view id) const;
  bool IsEnabled(std::string_view id) const;
  // Runs an enabled command through the engine's command runner
  // (core/command_runner.h); false when the id is unknown or the command is
  // disabled.
  bool Run(std::string_view id) const;
  const std::vector<CommandSpec>& All() const { return commands_; }
  void Clear() { commands_.clear(); }

 private:
  std::vector<CommandSpec> commands_;
};
CommandRegistry& Commands();

// Where commands put their macro lines while macro recording is on.
class MacroLineSink {
 public:
  virtual ~MacroLineSink() = default;
  virtual bool Recording() const = 0;
  virtual void AddLine(const std::string& line) = 0;
};
// Collects lines in memory (tests; the macro window takes its place later).
class CollectingMacroLines : public MacroLineSink {
 public:
  bool Recording() const override { return recording; }
  void AddLine(const std::string& line) override { lines.push_back(line); }
  bool recording = false;
  std::vector<std::string> lines;
};
MacroLineSink& MacroLines();
void InstallMacroLineSink(MacroLineSink* sink);  // nullptr: not recording
// Adds a command's line when recording is on.
void RecordMacroLine(const std::string& line);

}  // namespace zor
