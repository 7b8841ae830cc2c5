// Cancelling long work. Everything runs on one thread, so long loops call
// PollAbort often; it asks the progress service whether the user pressed
// Escape or the Abort button (at most once every 250 ms, so the call costs one
// clock read almost always), sets AbortFlag, and CheckUserAbort turns the flag
// into message 58. The flag stays set until the next command clears it.
//
// What the user asked for is kept apart from the flag: a cancel request
// (Escape, the Abort button, the Macro window's Stop, Ctrl-C in the console,
// Exit while work runs) belongs to the outermost run (CancellableRun), which
// starts without one and leaves none behind. The commands inside a run clear
// AbortFlag as they start; a request they did not see stands, and the next
// poll raises the flag again, so no inner command can lose it.
#pragma once
#include <cstdint>

namespace zor {

inline constexpr int64_t kAbortPollIntervalMs = 250;

// Polls for a cancel request unless the last poll was less than 250 ms ago.
void PollAbort();
// The same with the time given (milliseconds of a monotonic clock); for tests
// and for callers that already hold the time.
void PollAbortAt(int64_t nowMs);
// Milliseconds of the monotonic clock that PollAbort uses.
int64_t MonotonicMs();
// Start of a command or of the run: AbortFlag cleared, the next poll looks at
// input at once, and the busy cursor starts as the hourglass. A cancel request
// of the run in progress stands.
void ResetAbortPolling();

// A run the user may stop: a macro, a Solve, a table run, Min/Max, an
// uncertainty run, a Diagram button's calculation, a console command. Runs
// nest; the outermost one clears the requests as it starts and as it ends.
class CancellableRun {
 public:
  CancellableRun();
  ~CancellableRun();
  CancellableRun(const CancellableRun&) = delete;
  CancellableRun& operator=(const CancellableRun&) = delete;
  // No run encloses this one: it reports the user's cancel itself.
  bool Outermost() const { return outermost_; }

 private:
  bool outermost_;
};
bool CancellableRunActive();
// The user asks to stop the run (Escape, Abort, Stop, Ctrl-C). Nothing
// happens outside a run. Safe in a signal handler.
void RequestCancel();
// Exit while a run goes on: the run ends, and a macro's ONERROR does not
// take it.
void RequestRunEnd();
// A request that nobody took (ONERROR takes one, see TakeCancelRequests).
bool CancelRequested();
bool RunEndRequested();
// A macro's ONERROR went on after the cancel: the requests so far are taken;
// a later one stands again. A request to end the run is never taken.
void TakeCancelRequests();

// The busy cursor of a long run: the hourglass for 5 s, then the alternative
// busy cursor for 1 s, in turn. A poll steps it; a Diagram calculation keeps
// the cursor as it is.
inline constexpr int64_t kHourglassMs = 5000;
inline constexpr int64_t kAlternativeCursorMs = 1000;
struct BusyCursorTurns {
  bool alternative = false;  // the alternative cursor shows
  int64_t lastChangeMs = 0;
  // Answers whether the cursor changes at nowMs (then `alternative` tells to what).
  bool Step(int64_t nowMs);
};

// One input event that the progress service takes from the queue while work
// runs. The windowed program classifies each pending key or mouse press with
// InputRequestsAbort; a held modifier key (its auto-repeated key-downs
// included) is never a cancel request, and it must not hide an Escape press
// queued behind it: the service examines every pending press, not only the
// first.
enum class PolledInputKind { KeyDown, MouseDown, Other };
enum class PolledKey { Escape, Shift, Control, Alt, Meta, Other };
struct PolledInput {
  PolledInputKind kind = PolledInputKind::Other;
  PolledKey key = PolledKey::Other;
  bool onAbortButton = false;  // mouse press inside the visible progress window's Abort button
};
bool InputRequestsAbort(const PolledInput& e);

// Modifier keys held down now (commands whose meaning changes while one is
// held). Answered by the installed key-state service; headless: none held.
class KeyStateHost {
 public:
  virtual ~KeyStateHost() = default;
  virtual bool AltDown() const { return false; }
  virtual bool CtrlDown() const { return false; }
  virtual bool ShiftDown() const { return false; }
};
void InstallKeyStateHost(KeyStateHost* h);  // nullptr: headless default
bool AltKeyDown();
bool CtrlKeyDown();
bool ShiftKeyDown();

}  // namespace zor
