// libFuzzer entry: equation text in, compiled and solved by the engine as
// zor-cli would, within a budget: the stop criteria allow a few iterations
// and two seconds, and the progress host asks to cancel once a second has
// passed, so that no input runs long. Build with -DZOR_FUZZ=ON and clang; the
// same entry runs under tests/fuzz/replay_main.cpp in the ordinary build.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/engine.h"
#include "core/abort.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/options.h"
#include "equations/compile_state.h"
#include "equations/driver.h"

namespace {

constexpr size_t kMaxInput = 8192;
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
  zor::StartEngine(setup);  // a fresh, empty document each time
  g_warnings.items.clear();
  zor::StopCriteria().Iterations = 50;
  zor::StopCriteria().Time = 2;
  zor::ErrorState = 0;
  zor::ResetAbortPolling();
  g_progress.deadline = zor::MonotonicMs() + kBudgetMs;
  g_editor.SetText(std::string(reinterpret_cast<const char*>(data), size));
  zor::CompileOnly = false;
  zor::CompileEquations(false, true);
  zor::ErrorState = 0;
  zor::AbortFlag = false;
  return 0;
}
