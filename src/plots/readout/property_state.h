// The state of a substance at a point of a property plot, as the cross-hairs
// read it out: the two plot values are the independent properties named by
// the diagram code, the other properties are asked of the substance's
// property object in the plot's own unit system. Kept apart from the plot
// records: it speaks only of substances, unit settings and numbers.
#pragma once
#include <cstdint>
#include <string>

namespace zor {

// s with the state appended (or, on a psychrometric chart, replaced by the
// chart's read-out). unitSettings: the tab's UnitSettings bits; chartPressure:
// the total pressure of a psychrometric chart. The unit system in effect, the
// conversion switch and the whole error state are as before afterwards.
std::string PropertyStateTextOf(int substance, uint8_t unitSettings, int code, std::string s, double y, double x,
                                double chartPressure);

}  // namespace zor
