// Points of the property diagrams of the Martin-Hou fluids for the
// property-plot dialog.
#pragma once

#include "properties/eos/martinhou.h"
#include "properties/eos/steam_plots.h"  // PropertyPlotCurve

namespace zor {

// Answers property-plot request `code` (10 x diagram kind + line kind: 1x T-s,
// 2x T-v, 3x P-v, 4x P-h, 6x h-s, 88/89 constant enthalpy on T-s; 1 the fluid
// constants) for a Martin-Hou object. info holds values 1..10 at indices
// 0..9; nCode is the number of values of a default-values request (out) or
// the index (1-based) of the value of a one-line request (in); n is the
// number of points stored. Returns false, changing nothing, for a code the
// family does not answer (70..76, 90, 99 and others). States are in the
// user's units; the saturation lines retry a failing point at a lower
// temperature or pressure a bounded number of times.
bool MartinHouPlots(R11& obj, int code, int& nCode, InfoArray& info, int& n, PropertyPlotCurve& curve);

}  // namespace zor
