#include "core/work_clock.h"

#include <chrono>

namespace zor {

namespace {
uint64_t SteadyMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
// Milliseconds spent in finished waits, and how many waits are open (a box
// may open another: the outer one counts).
uint64_t g_waitedMs = 0;
int g_openWaits = 0;
uint64_t g_outerWaitStart = 0;
}  // namespace

uint64_t WorkTickCount() {
  const uint64_t now = SteadyMs();
  const uint64_t open = g_openWaits > 0 ? now - g_outerWaitStart : 0;
  return now - g_waitedMs - open;
}

UserWait::UserWait() {
  if (g_openWaits++ == 0) g_outerWaitStart = SteadyMs();
}

UserWait::~UserWait() {
  if (--g_openWaits == 0) g_waitedMs += SteadyMs() - g_outerWaitStart;
}

}  // namespace zor
