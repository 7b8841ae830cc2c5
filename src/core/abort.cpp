#include "core/abort.h"

#include <chrono>

#include "core/errors.h"
#include "core/host.h"
#include "core/run_context.h"

namespace zor {

namespace {
bool g_polled = false;
int64_t g_lastPollMs = 0;
BusyCursorTurns g_cursor;
KeyStateHost g_noKeys;
KeyStateHost* g_keys = &g_noKeys;
}  // namespace

int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void PollAbortAt(int64_t nowMs) {
  if (g_polled) {
    int64_t d = nowMs - g_lastPollMs;
    if (d < 0) d = -d;
    if (d < kAbortPollIntervalMs) return;
  }
  if (Progress().AbortRequested()) AbortFlag = true;
  // The busy cursor takes its turns, except while the Diagram calculates.
  if (!g_polled) g_cursor = {false, nowMs};
  const RunContext& run = ActiveRun();
  if (!run.DiagramButtonSolving && !run.DiagramAnimating && g_cursor.Step(nowMs))
    Progress().ShowBusyCursor(g_cursor.alternative);
  CheckUserAbort();
  g_polled = true;
  g_lastPollMs = nowMs;
}

bool BusyCursorTurns::Step(int64_t nowMs) {
  const int64_t held = nowMs - lastChangeMs;
  if (held <= (alternative ? kAlternativeCursorMs : kHourglassMs)) return false;
  alternative = !alternative;
  lastChangeMs = nowMs;
  return true;
}

void PollAbort() { PollAbortAt(MonotonicMs()); }

void ResetAbortPolling() {
  AbortFlag = false;
  g_polled = false;
  g_lastPollMs = 0;
}

bool InputRequestsAbort(const PolledInput& e) {
  switch (e.kind) {
    case PolledInputKind::KeyDown: return e.key == PolledKey::Escape;
    case PolledInputKind::MouseDown: return e.onAbortButton;
    default: return false;
  }
}

void InstallKeyStateHost(KeyStateHost* h) { g_keys = h ? h : &g_noKeys; }
bool AltKeyDown() { return g_keys->AltDown(); }
bool CtrlKeyDown() { return g_keys->CtrlDown(); }
bool ShiftKeyDown() { return g_keys->ShiftDown(); }

}  // namespace zor
