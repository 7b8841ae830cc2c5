// Curve descriptions and settings shared by the plot dialogs.
#pragma once
#include <string>

#include "plots/model/plot_records.h"

namespace zor {

// The default description of a curve: its number and the names of its
// quantities, or the value of the isoline it shows; empty without a curve.
std::string MakeCurveLegend(const PlotCurve* curve);

}  // namespace zor
