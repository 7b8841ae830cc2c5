// How the plot dialogs read a curve's codes: the default legend of a curve,
// the units text of a property-plot isoline, whether a curve may be drawn as
// a cubic spline, the smoothing code behind the dialog's smoothing controls,
// and the clean-up of the second axes after curves moved or went away.
// Pure routines over the plot records: no windows, no tables.
//
// How to use it
// -------------
//   std::string s = MakeCurveLegend(&tab.Curves[0]);   // "1.  P vs T"
//   if (!CanSmoothIt(c)) c.DoSpline = 0;
//   SmoothingControls sc = SmoothingOf(c.DoSpline);      // what the dialog shows
//   c.DoSpline = DoSplineOf(sc);                          // and back
//   CheckX2Y2Scales(tab);                                 // after deletes and axis moves
#pragma once
#include <string>

#include "plots/model/plot_list.h"

namespace zor {

// The default description of a curve: its number and the names of its
// quantities, or the value of the isoline it shows; empty without a curve.
std::string MakeCurveLegend(const PlotCurve* curve);

// A fitted curve keeps the code of the data it fits less 1000 times the fit
// kind (1 poly, 2 exponential, 3 power, 4 log, 5 user fit).
struct CurveSourceCode {
  int Base = 0;     // the code of the data
  int FitKind = 0;  // 0 when the curve is not a fit
};
CurveSourceCode SplitCurveCode(int tableNo);

// The bracketed units text that follows an isoline's value, by quantity kind
// (1 temperature, 2 pressure, 3 enthalpy, 5 entropy, 6 volume in plot-text
// markup, -6 volume in plain text, 13 and 14 none), in the document's unit
// system, and the number of decimals its values are written with.
struct PlotUnits {
  std::string Text;
  int Digits = 0;
};
PlotUnits PlotUnitText(int kind);

// True when the curve has at least 3 points and its X values run strictly
// one way (the direction of the first two points).
bool CanSmoothIt(const PlotCurve& c);

// The smoothing controls of the dialogs and the curve's DoSpline byte:
// 0 none, 1 cubic spline, 2..9 moving average over (code - 1), 248..255
// polynomial fit of order 256 - code.
struct SmoothingControls {
  bool On = false;
  int Method = 0;  // 0 cubic spline, 1 poly fit, 2 moving average
  int Slider = 1;  // 1..8
};
SmoothingControls SmoothingOf(uint8_t doSpline);
uint8_t DoSplineOf(const SmoothingControls& s);

// After curves moved between axes or were deleted: titles of second axes that
// no curve uses leave the text list, a primary axis without curves hands its
// curves back (every curve to the primary axis, its second axis' shift 0),
// and the first curve is put on the primary axes (swapping the axes of all
// curves when it is not). A tab without curves is left alone.
void CheckX2Y2Scales(PlotTab& tab);

}  // namespace zor
