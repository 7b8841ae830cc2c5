// The plot the drawing benchmarks redraw: one X-Y tab of 1600 x 1000 pixels
// holding four solid-line curves of 25,000 points each (a sine, a cosine, a
// slow ramp and a noisy trace), with grid lines and scale numbers on both
// axes.
#pragma once
#include <cmath>
#include <cstdint>

#include "plots/model/plot_list.h"

namespace zor::bench {

inline PlotTab LargeCurveTab(int points = 25000) {
  PlotTab t;
  t.H0 = 80, t.HMax = 1560, t.V0 = 940, t.VMax = 40;
  t.Settings.PlotClipRect = {80, 40, 1560, 940};
  t.Settings.AxisSizeNo = {10, 10, 10, 10};
  t.Settings.MajorTickSize = 5;
  t.Settings.MinorTickSize = 3;
  uint32_t seed = 12345;
  for (int k = 0; k < 4; ++k) {
    PlotCurve c;
    c.NPts = static_cast<int16_t>(points);
    c.X.resize(static_cast<size_t>(points));
    c.Y.resize(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
      const double x = 10.0 * i / (points - 1);
      double y = 0;
      switch (k) {
        case 0: y = std::sin(3 * x); break;
        case 1: y = std::cos(5 * x); break;
        case 2: y = 0.2 * x - 1; break;
        default:
          seed = seed * 1664525u + 1013904223u;
          y = 0.5 * std::sin(x) + 0.3 * ((seed >> 8) / 16777216.0 - 0.5);
      }
      c.X[static_cast<size_t>(i)] = x;
      c.Y[static_cast<size_t>(i)] = y;
    }
    c.MinV = {0, -1.2};
    c.MaxV = {10, 1.2};
    c.Style = {3, 3};
    c.PlotDigits = {3, 3};
    c.GridLines = {k == 0, k == 0};
    c.LineNo = 1;
    c.ColorNo = static_cast<int16_t>(k + 1);
    c.SymbolShowEvery = 1;
    c.PlotNo = static_cast<int16_t>(k + 1);
    t.Curves.push_back(std::move(c));
  }
  return t;
}

}  // namespace zor::bench
