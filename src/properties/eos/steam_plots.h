// Points of the property diagrams of water (T-s, T-v, P-v, P-h, h-s) from the
// 1984 formulation, for the property-plot dialog: default values of the
// families of lines, the saturation lines, and the points of one line.
#pragma once
#include <vector>

#include "core/property_object.h"

namespace zor {

class SteamNBS;

// Answers property-plot request `code` (10 x diagram kind + line kind; 1 the
// fluid constants). info holds values 1..10 at indices 0..9. nCode is the
// number of values of a default-values request (out) or the index (1-based)
// of the value of a one-line request (in); n is the number of points. Returns
// false, changing nothing, for a code this fluid does not answer. States are
// computed in the user's units; failures show in the error state of the last
// state call.
bool SteamPlots(SteamNBS& obj, int code, int& nCode, InfoArray& info, int& n, PropertyPlotCurve& curve);

}  // namespace zor
