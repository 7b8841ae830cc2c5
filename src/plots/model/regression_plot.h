// The plot of a linear regression: the predicted values of the dependent
// column against its actual values (symbols, curve -477) with the diagonal
// line of perfect correlation (curve -478), on axes rounded to round numbers
// over the common range, as a new tab of the document's plots.
#pragma once
#include <string>
#include <vector>

namespace zor {

class TextMeasure;

inline constexpr int kRegressionCurveTable = -477;
inline constexpr int kPerfectCorrelationTable = -478;

struct RegressionPlotInput {
  std::vector<double> Actual, Predicted;
  int FirstRow = 1, LastRow = 0;
  std::string DependentName;
  std::string UnitsText;  // "[units]" or ""
};

// Adds the tab; when replaceTab is the last tab it is deleted first (a second
// Plot right after the first replaces it). Answers the new tab's number, 0
// when the document holds no further plot (said so).
int AddRegressionPlot(const RegressionPlotInput& in, int replaceTab, const TextMeasure& measure);

}  // namespace zor
