// Numeric markers shared by the whole engine. Values are doubles in memory; the
// file codecs map these markers to and from their stored 10-byte forms.
#pragma once
#include <cmath>
#include <limits>

namespace zor {

// "Not set": an empty table cell, a guess not given, a value not yet computed.
inline constexpr double kNotSet = 9.99e307;
// Open limits.
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();
inline constexpr double kOpenUpper = kInfinity;
inline constexpr double kOpenLower = -kInfinity;
// A value that is not defined (stored as -9.99999E-997).
inline constexpr double kUndefined = -9.99999e-307;
// A guess, value or limit that was cleared.
inline constexpr double kCleared = -9999.0;
// Result of a failed property operation.
inline constexpr double kPropertyFailed = -999.0;

// pi rounded to 12 significant digits. The trigonometric guards, the error
// function and the Bessel reflections use this value (degrees convert with
// kExactDegreesToRadians), so that their results agree with the
// tables and documents computed with it. The long double form is the nearest
// long double to the same decimal (its double rounding equals kPi12Digits).
inline constexpr long double kPi12DigitsLong = 3.14159265359L;
inline constexpr double kPi12Digits = 3.14159265359;

inline bool IsNotSet(double v) { return v >= 9.98e307; }

}  // namespace zor
