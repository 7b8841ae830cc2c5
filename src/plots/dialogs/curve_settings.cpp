#include "plots/dialogs/curve_settings.h"

namespace zor {

std::string MakeCurveLegend(const PlotCurve* curve) {
  if (curve == nullptr) return {};
  return std::to_string(curve->PlotNo) + ".  " + curve->AxisName[1] + " vs " + curve->AxisName[0];
}

}  // namespace zor
