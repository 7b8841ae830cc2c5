#include "app/commands.h"

#include <optional>

#include "core/command_runner.h"
#include "core/macro_recorder.h"
#include "equations/special_names.h"

namespace zor {

void CommandRegistry::Add(CommandSpec command) {
  for (CommandSpec& c : commands_)
    if (c.Id == command.Id) {
      c = std::move(command);
      return;
    }
  commands_.push_back(std::move(command));
}

void CommandRegistry::Declare(CommandSpec command) {
  if (Find(command.Id) == nullptr) commands_.push_back(std::move(command));
}

void CommandRegistry::Require(std::string_view id, std::function<bool()> condition) {
  for (auto& [name, c] : conditions_)
    if (name == id) {
      c = std::move(condition);
      return;
    }
  conditions_.emplace_back(std::string(id), std::move(condition));
}

const CommandSpec* CommandRegistry::Find(std::string_view id) const {
  for (const CommandSpec& c : commands_)
    if (c.Id == id) return &c;
  return nullptr;
}

bool CommandRegistry::IsEnabled(std::string_view id) const {
  const CommandSpec* c = Find(id);
  if (c == nullptr || !c->Handler || (c->Enabled && !c->Enabled())) return false;
  for (const auto& [name, condition] : conditions_)
    if (name == id && condition && !condition()) return false;
  return !gate_ || gate_(id);
}

bool CommandRegistry::Run(std::string_view id) const {
  if (!IsEnabled(id)) return false;
  const CommandSpec* c = Find(id);
  // The handler may replace the registry's entries; run a copy.
  const std::function<void()> handler = c->Handler;
  // Every way a calculation command starts (menu, tool bar, key, the
  // Diagram's buttons, the table window, a macro, the command socket) meets
  // here: the document's names without a folder are beside it. The folder
  // is the calculation's alone: file dialogs, Open and Save As outside it
  // see the program's own.
  std::optional<DocumentFolderScope> beside;
  if (c->Calculates) beside.emplace();
  RunCommand(c->Id, handler);
  return true;
}

CommandRegistry& Commands() {
  static CommandRegistry r;
  return r;
}

void RecordMacroLine(const std::string& line) {
  if (Recorder().Recording()) Recorder().Record(line);
}

}  // namespace zor
