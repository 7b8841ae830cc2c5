/*
 * Parses edit-box text and tests the number against the bounds its kind selects, giving one false
 * answer for both unreadable and out-of-range input.
 */
#include "core/edit_number.h"

#include "core/numtext.h"

namespace zor {

bool EditNumberInRange(double v, int kind, double lo, double hi) {
  switch (kind) {
    case 1: return v > lo;
    case 2: return v >= lo;
    case 3: case 6: return lo <= v && v <= hi;
    case 4: return v <= hi;
    case 5: return lo < v && v < hi;
    case 65: return lo <= v && v < hi;
    // Kind 0 and unlisted positive kinds ignore both bounds.
    default: return kind >= 0;
  }
}

bool ReadEditNumberText(const std::string& text, int kind, double lo, double hi, double& value) {
  double v = 0;
  const bool parsed = TryParseReal(text.empty() ? std::string(" ") : text, v);
  const bool ok = parsed && kind >= 0 && EditNumberInRange(v, kind, lo, hi);
  value = ok ? v : 0.0;
  return ok;
}

}  // namespace zor
