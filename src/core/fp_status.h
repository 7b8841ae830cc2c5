// The floating-point status belongs to the arithmetic that runs, not to the
// screen. The equation guard clears the exception flags, evaluates an
// equation and reads the flags; the cancel poll, a warning, a progress step
// or a question can run window code in the middle of that evaluation, and a
// flag such code raises must not be blamed on the equation. Every call that
// hands control to the screen (the host services of core/host.h) holds a
// FloatingPointStatusScope: the flags, rounding and traps in force before
// the call are in force after it, whatever the call did to them.
#pragma once
#include <cfenv>

namespace zor {

class FloatingPointStatusScope {
 public:
  FloatingPointStatusScope() { std::fegetenv(&saved_); }
  ~FloatingPointStatusScope() { std::fesetenv(&saved_); }
  FloatingPointStatusScope(const FloatingPointStatusScope&) = delete;
  FloatingPointStatusScope& operator=(const FloatingPointStatusScope&) = delete;

 private:
  std::fenv_t saved_;
};

}  // namespace zor
