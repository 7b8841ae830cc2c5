// Reading a number typed into a dialog's edit box and checking its range.
// The windows wrap this (ReadEditNumber in ui/) and add the sound and focus.
#pragma once
#include <string>

namespace zor {

// Range kinds: 1 v > lo; 2 v >= lo; 3 and 6 lo <= v <= hi; 4 v <= hi;
// 5 lo < v < hi; 65 lo <= v < hi; 0 and others always. A negative kind fails.
bool EditNumberInRange(double v, int kind, double lo, double hi);
// Parses text (empty reads as one blank) and checks it; value is 0 when the
// answer is false.
bool ReadEditNumberText(const std::string& text, int kind, double lo, double hi, double& value);

}  // namespace zor
