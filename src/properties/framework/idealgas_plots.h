// Property-plot requests of ideal gases in the form the plot dialog uses for
// every fluid (the same as the steam classes): info holds values 1..10 at
// indices 0..9, and a line request fills one curve.
#pragma once
#include "core/property_object.h"

namespace zor {

class IdealG;

// Answers request code for an ideal gas (see IdealG::PlotData); false,
// changing nothing, for a code no ideal gas answers.
bool IdealGasPlots(IdealG& obj, int code, int& nCode, InfoArray& info, int& n, PropertyPlotCurve& curve);

}  // namespace zor
