#include "app/commands.h"

#include "core/command_runner.h"
#include "core/macro_recorder.h"

namespace zor {

void CommandRegistry::Add(CommandSpec command) {
  for (CommandSpec& c : commands_)
    if (c.Id == command.Id) {
      c = std::move(command);
      return;
    }
  commands_.push_back(std::move(command));
}

const CommandSpec* CommandRegistry::Find(std::string_view id) const {
  for (const CommandSpec& c : commands_)
    if (c.Id == id) return &c;
  return nullptr;
}

bool CommandRegistry::IsEnabled(std::string_view id) const {
  const CommandSpec* c = Find(id);
  return c != nullptr && (!c->Enabled || c->Enabled());
}

bool CommandRegistry::Run(std::string_view id) const {
  const CommandSpec* c = Find(id);
  if (c == nullptr || !c->Handler || (c->Enabled && !c->Enabled())) return false;
  // The handler may replace the registry's entries; run a copy.
  const std::function<void()> handler = c->Handler;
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
