// The names of the window slots, as the directives and the window table
// pass them to Windows().
#include "core/window_slots.h"

namespace zor {

// The result is never null and points to a string literal, so callers neither free it nor worry
// about its lifetime.
const char* WindowSlotName(int slot) {
  // Indexed directly by slot number, with an unused entry at 0, so the order must match
  // WindowSlot: 9 gives "Plot". Raising kWindowTableSize without adding a name would leave a null
  // pointer in the last entry.
  static constexpr const char* kNames[kWindowTableSize + 1] = {"",
                                                               "Equations",
                                                               "Solution",
                                                               "Residuals",
                                                               "Parametric Table",
                                                               "Formatted Equations",
                                                               "Lookup Table",
                                                               "Diagram",
                                                               "Arrays Table",
                                                               "Plot",
                                                               "Integral Table",
                                                               "",
                                                               "Report",
                                                               "Calculator",
                                                               "Computational Flow"};
  // The range test comes before the indexing, so 0, negative numbers and 15 give "".
  return slot >= 1 && slot <= kWindowTableSize ? kNames[slot] : "";
}

}  // namespace zor
