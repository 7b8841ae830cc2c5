// The one way a command starts: menu items, macro lines, the socket server and
// the console all run their commands through RunCommand. It clears the error
// state, runs the command and makes sure that nothing the command throws
// escapes it: an exception is reported as an internal error that names the
// command (never as a cancel by the user), and the command counts as failed.
//
// How to use it
// -------------
//   const bool ok = RunCommand("solve", [&] { CompileEquations(false, true); });
//
// ok is false when the command threw or left an error pending (ErrorState > 0,
// which includes an error the command already reported and marked with 58 or
// 100). Errors the command reports itself are not reported again.
#pragma once
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace zor {

// The text reported for an exception that escaped command `name`: "Internal
// error in the <name> command: <what>".
std::string InternalErrorText(std::string_view name, std::string_view what);
// Reports that text as an error (through Alert, so batch and macro routes
// apply) and leaves it pending as the error state.
void ReportCommandException(std::string_view name, std::string_view what);

// Starts a command: clears the error state.
void BeginCommand();
// Whether the command that just ran ended without a pending error.
bool CommandSucceeded();

template <class Command>
bool RunCommand(std::string_view name, Command&& command) {
  BeginCommand();
  try {
    std::forward<Command>(command)();
  } catch (const std::exception& ex) {
    ReportCommandException(name, ex.what());
    return false;
  } catch (...) {
    ReportCommandException(name, "an exception of unknown type");
    return false;
  }
  return CommandSucceeded();
}

}  // namespace zor
