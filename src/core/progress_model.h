// What the Calculation Progress and Compiling windows show, without the
// windows: the end-of-run summary, the elapsed-time text, the 250 ms redraw
// gate and which pending input cancels a compilation.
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

// A pending press while the Compiling window shows: any key but a modifier,
// or a press on its Abort button, cancels the compilation.
bool CompilingInputRequestsAbort(const PolledInput& e);

}  // namespace zor
