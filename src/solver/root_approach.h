// How an iteration's steps approached its root: at a simple root they shrink
// faster and faster (Newton's and the secant's steps square or nearly square
// their size), at a multiple root by the same factor each time (a half for
// Newton's steps at a double root, 0.62 for the secant's), and doubles
// resolve such a root far less closely than a simple one. The single-unknown
// solver and the Newton blocks judge their roots by this one record.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace zor {

class RootApproach {
 public:
  // A step of the iteration: its size, and the size of the value it moved.
  // A step within a few units in the last place of the value is the
  // rounding's and tells nothing about the root.
  void Step(double size, double value) {
    constexpr double kUlps = 4.0;
    if (!(size > kUlps * DBL_EPSILON * std::fabs(value)) || !std::isfinite(size)) return;
    if (last_ > 0.0) {
      const double q = size / last_;
      fastInRow_ = q < kFast ? fastInRow_ + 1 : 0;
      if (q >= 1.0) {
        // A step that grew right after a steady run (or after the one
        // short step that broke it: a difference Jacobian blurred near a
        // multiple root): the steps have come down to the rounding's noise
        // around a root they approached only steadily. Elsewhere a step
        // that grew (a far stretch of the iteration) leaves the record as
        // it is.
        if (std::max(steady_, setAside_) >= kStepsOfAMultipleRoot) noiseAfterRun_ = true;
        if (setAside_ > 0) steady_ = setAside_;
        setAside_ = 0;
      } else if (q >= kSteadyFactor) {
        ++steady_;
        slowInRow_ = 0;
        setAside_ = 0;
      } else {
        // Shrinking faster than any steady factor: a simple root, once a
        // step after it shrinks as well; the run is set aside till then.
        const bool fast = q < kFast || ++slowInRow_ >= 2;
        if (setAside_ > 0) {
          setAside_ = 0;
        } else if (fast) {
          setAside_ = steady_;
        }
        if (fast) {
          steady_ = 0;
          slowInRow_ = 0;
        }
      }
      // Two steps in a row each far shorter than the one before: the
      // finish of a simple root, whatever noise went before.
      if (fastInRow_ >= 2) noiseAfterRun_ = false;
    }
    last_ = size;
  }

  // Whether the last steps shrank by a steady factor up to where the
  // iteration stopped, or up to the rounding's noise: the root is a
  // multiple one.
  bool Multiple() const { return steady_ >= kStepsOfAMultipleRoot || noiseAfterRun_; }

 private:
  // Newton's steps towards a double root shrink by exactly a half, so a
  // factor a little below it still counts as steady; one step shrinking
  // faster than kFast, or two in a row faster than steady, end a run.
  static constexpr double kSteadyFactor = 0.45;
  static constexpr double kFast = 0.1;
  static constexpr int kStepsOfAMultipleRoot = 4;
  double last_ = 0.0;
  int steady_ = 0;
  // Steps in a row faster than steady, and faster than kFast.
  int slowInRow_ = 0;
  int fastInRow_ = 0;
  // The run of steady steps that the last fast step broke, while no step
  // after it has shrunk.
  int setAside_ = 0;
  // A steady run ended in steps that grew, and no fast finish followed.
  bool noiseAfterRun_ = false;
};

}  // namespace zor
