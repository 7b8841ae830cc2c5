// Cancelling long work. Everything runs on one thread, so long loops call
// PollAbort often; it asks the progress service whether the user pressed
// Escape or the Abort button (at most once every 250 ms, so the call costs one
// clock read almost always), sets AbortFlag, and CheckUserAbort turns the flag
// into message 58. The flag stays set until the next command clears it.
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
// input at once, and the busy cursor starts as the hourglass.
void ResetAbortPolling();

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
