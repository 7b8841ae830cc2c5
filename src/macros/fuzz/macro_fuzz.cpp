// libFuzzer entry: a macro text in, read as the runner reads it without
// running a command: the REPEAT ... UNTIL expansion, the label scan, the
// statement reader (comments, %%n arguments, the statement separator) and
// the IF condition evaluator on every statement. No file, folder or dialog
// command runs. Conditions are compiled and evaluated by the engine within a
// budget (the progress host asks to cancel once a second has passed). Build
// with -DZOR_FUZZ=ON and clang; the same entry runs under
// tests/fuzz/replay_main.cpp in the ordinary build.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/engine.h"
#include "core/abort.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/textutil.h"
#include "macros/macro_engine.h"

namespace {

constexpr size_t kMaxInput = 4096;
constexpr size_t kMaxConditions = 64;
constexpr int64_t kBudgetMs = 1000;

class BudgetProgress : public zor::ProgressHost {
 public:
  bool AbortRequested() override { return zor::MonotonicMs() > deadline; }
  int64_t deadline = 0;
};

zor::TextBufferEditor g_editor;
zor::HeadlessAlertHost g_alerts;
zor::CollectingWarningHost g_warnings;
BudgetProgress g_progress;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  zor::EngineSetup setup;
  setup.Hosts.Alerts = &g_alerts;
  setup.Hosts.Warnings = &g_warnings;
  setup.Hosts.Progress = &g_progress;
  setup.Hosts.Editor = &g_editor;
  zor::StartEngine(setup);
  zor::ErrorState = 0;
  zor::ResetAbortPolling();
  g_progress.deadline = zor::MonotonicMs() + kBudgetMs;

  std::vector<std::string> lines = zor::SplitLinesAtCrOrLf(
      std::string_view(reinterpret_cast<const char*>(data), size), true);
  lines.push_back(" ");
  zor::ExpandRepeatUntil(lines);
  zor::CollectMacroLabels(lines);
  zor::ErrorState = 0;
  const std::vector<std::string> arguments = {"%%1", "2", "'Pump'"};
  size_t conditions = 0;
  for (const std::string& raw : lines) {
    bool noLog = false;
    const std::string line = zor::SubstituteMacroArguments(zor::CutMacroComment(raw, noLog), arguments);
    for (const std::string& statement : zor::SplitMacroLine(zor::Trim(line))) {
      if (conditions >= kMaxConditions) break;
      // The condition of an IF, or the whole statement as one.
      std::string u = zor::UpperCase(zor::TrimLeft(statement));
      if (u.rfind("IF", 0) == 0) u = u.substr(2);
      const size_t then = u.find("THEN ");
      ++conditions;
      zor::EvaluateMacroCondition(then == std::string::npos ? u : u.substr(0, then));
      zor::ErrorState = 0;
      zor::AbortFlag = false;
    }
  }
  return 0;
}
