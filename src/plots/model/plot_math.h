// Numeric helpers of the plots: round axis limits, the logarithm and power of
// logarithmic axes, the interpolating cubic spline, the automatic scale of an
// axis after its data changed, and the integral of a curve.
#pragma once
#include <string>
#include <vector>

#include "plots/model/plot_records.h"

namespace zor {

struct AxisScale {
  double Min = 0, Max = 0, Interval = 0;
  bool TakenAsGiven = false;  // Lo > Hi or fewer than two boundaries
};
// Round limits and a round interval (1, 2 or 5 times a power of ten) for an
// axis of n interval boundaries covering lo..hi.
AxisScale NiceAxisScale(int n, double hi, double lo);

// Decimal logarithm as the axes take it: x <= 0 counts as 1e-9.
double PlotLog10(double x);
// base^exponent for a positive base, else 0.
double PlotPower(double base, double exponent);

// Interpolating cubic spline through (x, y) (Forsythe, Malcolm and Moler).
// Points given with decreasing X are taken in reverse. Fails (false) with
// fewer than two points or two equal neighbouring X.
class CubicSpline {
 public:
  bool Fit(const std::vector<double>& x, const std::vector<double>& y);
  double Value(double x) const;

 private:
  std::vector<double> x_, y_, b_, c_, d_;
};

// Least-squares polynomial through the points, for smoothing a curve: coef[k]
// is the coefficient of x^k. The degree is at most 8 and at most the number
// of points less one; degree 0 gives the mean of y. False (an error set) when
// the points give no fit; the curve is then drawn unsmoothed.
bool FitPolynomialCurve(const std::vector<double>& x, const std::vector<double>& y, int degree,
                        std::vector<double>& coef);
// The polynomial of FitPolynomialCurve at x.
double EvalFitPolynomial(const std::vector<double>& coef, double x);

// The automatic scale of an axis after a refresh: round limits with the
// number of intervals nearest five. A logarithmic axis runs from the decade
// at or below the minimum to the decade at or above the maximum; a minimum of
// exactly a decade starts one decade lower.
struct AutoScale {
  double Min = 0, Max = 0, Interval = 0;
  int MajorTicks = 0;
};
AutoScale AutomaticAxisScale(double lo, double hi, bool logarithmic);

// The integral of a curve over its X values ("?" for a curve without data or
// when the sum overflows), formatted with 4 significant digits.
std::string CurveIntegral(const PlotCurve& c);

}  // namespace zor
