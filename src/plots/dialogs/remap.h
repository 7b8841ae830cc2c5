// Keeping plot texts and drawn objects on their data after the limits of one
// axis changed (the axis dialog's OK, an axis-limit drag): each item inside
// the plot is taken back to a data value with the limits held from before the
// change and forward to a pixel with the first curve's new limits, along that
// axis only. The resize mapping of the plot rectangle is keep_on_data.h.
//
// Axis numbers are those of the plot settings: 0 upper X, 1 lower X, 2 left
// Y, 3 right Y. The held limits are the first curve's (index 0 X, 1 Y).
#pragma once
#include <array>

#include "plots/model/plot_list.h"

namespace zor {

// Pixel of value v on coordinate k (1 X, 2 Y; larger counts as 2) between
// min and max, over the tab's plot rectangle; logarithmic when the first
// curve's coordinate is (never on a polar plot); 0 for a log scale whose
// minimum is not positive; clamped to -32600 ... 32600.
int AxisValueToPixel(const PlotTab& tab, int k, double v, double min, double max);
// Value at pixel p on coordinate k between min and max; 1 for a log scale
// whose minimum is not positive.
double AxisPixelToValue(const PlotTab& tab, int k, int p, double min, double max);

// Texts whose top-left corner lies in the plot rectangle (edges included)
// follow the axis; on a polar plot only the polar label is let go to be
// placed anew. Nothing moves when the axis's limits did not change.
void RemapTextsToScale(PlotTab& tab, int axisNo, const std::array<double, 2>& heldMin,
                       const std::array<double, 2>& heldMax);
// Objects that are not locked and have a corner in the plot rectangle
// stretch with the axis; polylines map every point. The upper X axis moves
// no object.
void RemapObjectsToScale(PlotTab& tab, int axisNo, const std::array<double, 2>& heldMin,
                         const std::array<double, 2>& heldMax);

}  // namespace zor
