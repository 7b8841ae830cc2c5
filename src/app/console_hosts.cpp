/*
 * Gives the engine a text-only front: messages and warnings are printed to a stream, questions get
 * a fixed answer, and Ctrl+C becomes a flag that AbortRequested reads. ConsoleScreen::Start fills
 * in the setup with these hosts before it starts the engine.
 */
#include "app/console_hosts.h"

#include <algorithm>
#include <atomic>
#include <csignal>

#include "app/command_line.h"
#include "app/engine.h"
#include "core/errors.h"

namespace zor {

namespace {
std::atomic<bool> g_interrupted{false};
// Very little is allowed inside a signal handler, so this one just sets the atomic flag.
extern "C" void OnInterrupt(int) { g_interrupted.store(true); }
}  // namespace

int ConsoleAlertHost::ShowMessage(const std::string& text, int kind, int) {
  if (MessageTypeOfKind(kind) == MsgType::Error) errors++;
  std::fprintf(out_, "%s\n", text.c_str());
  // The sign of kind does not matter here. No input is read, so yes/no and confirm kinds are
  // answered No.
  switch (kind < 0 ? -kind : kind) {
    case kAlertErrorYesNo: case kAlertInformationYesNo: case kAlertWarningYesNo:
    case kAlertInformationYesNoAll: case kAlertInformationYesNoCancel: case kAlertConfirm:
      return kModalNo;
    default: return kModalOk;
  }
}

void ConsoleWarningHost::AddWarning(const std::string& text) {
  if (std::find(items_.begin(), items_.end(), text) == items_.end()) items_.push_back(text);
}

void ConsoleWarningHost::Flush() {
  for (const auto& t : items_) std::fprintf(out_, "Warning: %s\n", t.c_str());
  items_.clear();
}

ConsoleProgressHost::ConsoleProgressHost() {
  static const bool installed = [] {
    std::signal(SIGINT, OnInterrupt);
    return true;
  }();
  (void)installed;
}

// Reading clears the flag: one interrupt aborts once, and several before a poll count as one.
bool ConsoleProgressHost::AbortRequested() { return g_interrupted.exchange(false); }

void ConsoleScreen::Start(const char* argv0) {
  EngineSetup setup;
  setup.ProgramFolder = ProgramFolderOfExecutable(argv0);
  setup.ReadPreferences = true;
  setup.Hosts.Alerts = &alerts;
  setup.Hosts.Warnings = &warnings;
  setup.Hosts.Progress = &progress;
  setup.Hosts.Editor = &editor;
  StartEngine(setup);
}

}  // namespace zor
