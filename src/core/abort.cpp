#include "core/abort.h"

#include <atomic>
#include <chrono>

#include "core/errors.h"
#include "core/fp_status.h"
#include "core/host.h"
#include "core/run_context.h"

namespace zor {

namespace {
bool g_polled = false;
int64_t g_lastPollMs = 0;
BusyCursorTurns g_cursor;
KeyStateHost g_noKeys;
KeyStateHost* g_keys = &g_noKeys;

// The run's cancel requests. Atomic: the console's Ctrl-C handler counts them.
std::atomic<int> g_runDepth{0};
std::atomic<int> g_requests{0};
std::atomic<int> g_taken{0};
std::atomic<bool> g_endRun{false};

void ClearCancelRequests() {
  g_requests.store(0);
  g_taken.store(0);
  g_endRun.store(false);
}
}  // namespace

CancellableRun::CancellableRun() : outermost_(g_runDepth.fetch_add(1) == 0) {
  if (outermost_) ClearCancelRequests();
}

CancellableRun::~CancellableRun() {
  if (g_runDepth.fetch_sub(1) == 1) ClearCancelRequests();
}

bool CancellableRunActive() { return g_runDepth.load() > 0; }

void RequestCancel() {
  if (g_runDepth.load() > 0) g_requests.fetch_add(1);
}

void RequestRunEnd() {
  if (g_runDepth.load() > 0) g_endRun.store(true);
}

bool CancelRequested() { return g_endRun.load() || g_requests.load() > g_taken.load(); }
bool RunEndRequested() { return g_endRun.load(); }
void TakeCancelRequests() { g_taken.store(g_requests.load()); }

int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void PollAbortAt(int64_t nowMs) {
  bool due = true;
  if (g_polled) {
    int64_t d = nowMs - g_lastPollMs;
    if (d < 0) d = -d;
    due = d >= kAbortPollIntervalMs;
  }
  // A request the run holds is seen at once (one atomic read); input is
  // looked at every 250 ms.
  if (!due) {
    if (CancelRequested()) {
      AbortFlag = true;
      CheckUserAbort();
    }
    return;
  }
  // The progress service runs window code (pending events, the progress
  // window's drawing): what it does to the floating-point status stays there.
  FloatingPointStatusScope screen;
  if (Progress().AbortRequested()) {
    RequestCancel();
    AbortFlag = true;
  }
  if (CancelRequested()) AbortFlag = true;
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
