// The amount of a variable's uncertainty in its own units, as every window,
// report and the UncertaintyOf function show it. Not the propagation itself
// (src/analyses/uncertainty.h).
#pragma once

namespace zor {

// An uncertainty as an amount in the variable's units: a relative one is a
// fraction of the value, and either is a magnitude whatever the value's sign.
inline double UncertaintyAmount(double u, bool relative, double value) {
  const double a = relative ? u * value : u;
  return a < 0 ? -a : a;
}

}  // namespace zor
