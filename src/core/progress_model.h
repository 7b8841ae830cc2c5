// What the Calculation Progress and Compiling windows show, without the
// windows: the end-of-run summary, the elapsed-time text, the 250 ms redraw
// gate, the delay before either appears and which pending input cancels a
// compilation.
#pragma once
#include <cstdint>
#include <string>

#include "core/abort.h"

namespace zor {

struct BlockRec;

// "n equations in m blocks" for the block (equations with no block number
// count as one more block); "1 equation in 1 block " for a single one.
std::string EquationsSummaryText(const BlockRec& b);
// Elapsed milliseconds as tenths of a second with the decimal separator
// before the last digit and " sec": 12345 -> "12.3 sec", 500 -> ".5 sec".
std::string ElapsedSecondsText(int64_t ms);

// Redraws at most every 250 ms unless forced.
class DrawGate {
 public:
  bool ShouldDraw(int64_t nowMs, bool force) {
    if (!force && nowMs - last_ < 250 && last_ - nowMs < 250 && drawn_) return false;
    last_ = nowMs;
    drawn_ = true;
    return true;
  }
  void Reset() { drawn_ = false; }

 private:
  int64_t last_ = 0;
  bool drawn_ = false;
};

// The Calculation Progress and Compiling windows appear only once their run
// has gone on for a tenth of a second: a compile or a calculation that ends
// sooner neither shows nor draws them (showing and drawing a window cost more
// than a short compile or search, and a window up for a few milliseconds is
// only a flicker). Once it has appeared, a window stays up for the run.
inline constexpr int64_t kAppearAfterMs = 100;
class AppearGate {
 public:
  // The start of a run: its window has not appeared.
  void Start(int64_t nowMs) {
    start_ = nowMs;
    appeared_ = false;
  }
  // Whether the window is up at nowMs: from delayMs after the start on.
  bool Due(int64_t nowMs, int64_t delayMs) {
    if (!appeared_) appeared_ = nowMs - start_ >= delayMs || start_ - nowMs >= delayMs;
    return appeared_;
  }
  bool Appeared() const { return appeared_; }

 private:
  int64_t start_ = 0;
  bool appeared_ = false;
};

// A pending press while the Compiling window shows: any key but a modifier,
// or a press on its Abort button, cancels the compilation.
bool CompilingInputRequestsAbort(const PolledInput& e);

}  // namespace zor
