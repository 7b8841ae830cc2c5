// Linear regression of table columns: one dependent column fitted as a
// linear combination of a constant, the powers of up to nine independent
// columns (order 0 to 6) and, on request, the products of powers of two
// columns. Single terms can be excluded from the fit. The model holds what
// the Linear Regression dialog shows; the dialog is a view over it.
//
//   LinearRegression r(table);           // any kind of table
//   r.DepVar = 0; r.IndepVar = {1, 2};   // column positions (0-based)
//   r.PolyOrder = 1;
//   r.MakeEqn(false);                    // terms and the symbolic equation
//   if (r.Fit()) use(r.A, r.StdError, r.R2, r.Buffer);
#pragma once
#include <array>
#include <string>
#include <vector>

#include "solver/least_squares.h"

namespace zor {

struct MultipleTableRec;

inline constexpr int kRegressionMaxIndependents = 9;
inline constexpr int kRegressionMaxTerm = 101;  // term indexes 0..101; a fit needs at most 100
inline constexpr int kRegressionMaxOrder = 6;
// Marks a value that is not set (an excluded term's coefficient or error).
inline constexpr double kRegressionNotSet = 9.99E307;

class LinearRegression {
 public:
  explicit LinearRegression(const MultipleTableRec& table);

  // Choices.
  int PolyOrder = 2;
  bool doCrossTerms = false;
  int DepVar = -1;                // column position, -1 none
  std::vector<int> IndepVar;      // column positions, list order, at most nine used
  int FirstPt = 1, LastPt = 0;    // rows fitted (arrays table: array indexes)

  // Column names in list order.
  std::vector<std::string> ColumnNames() const;
  // The fitted rows' range the table offers: [first, last] (the arrays
  // table's first index for its first row).
  int FirstRow() const;
  int LastRow() const;

  // Builds the terms in their order (constant; powers of each independent;
  // cross terms) and the equation text: with coefficients a0, a1, ... or,
  // with useCoef, the fitted values (excluded terms left out). Without
  // useCoef every exclusion is cleared and the fit is forgotten.
  void MakeEqn(bool useCoef);
  std::string Buffer;  // the equation text
  int NCoef = 0;       // highest term index (stops at 101)
  // Exponent of independent j (1-based) in term t.
  std::array<std::array<int, kRegressionMaxIndependents + 1>, kRegressionMaxTerm + 1> IVPower{};
  std::array<bool, kRegressionMaxTerm + 1> Exclude{};

  // Fits the rows FirstPt..LastPt. False with the message shown: 419 (more
  // than 100 coefficients), 418 (fewer rows than terms), 429 (an empty cell),
  // 384 (singular). A row range outside the table answers false without a
  // message (the dialog plays a sound and focuses the row box).
  bool Fit();
  bool didFit = false;
  std::array<FitReal, kRegressionMaxTerm + 1> A{};
  std::array<FitReal, kRegressionMaxTerm + 1> StdError{};
  FitReal Bias = 0, RMS = 0, R2 = 0;
  bool R2Defined = true;

  // Values of the data: indicator 0 the dependent column, j > 0 the j-th
  // independent; row as FirstPt counts. An empty cell sets error 429.
  FitReal Value(int indicator, int row) const;
  FitReal TermValue(int term, int row) const;
  FitReal YPredicted(int row) const;
  int Offset() const { return offset_; }

 private:
  void AddTerm(bool useCoef, const std::vector<std::pair<int, int>>& powers);
  std::string CoefText(int t, bool useCoef) const;

  const MultipleTableRec& table_;
  int offset_ = 0;
  int nInd_ = 0;
};

// The common range of the predicted-versus-actual plot rounded to round
// numbers and a tick count. dataLo/dataHi the values to show.
struct RegressionAxes {
  double Min = 0, Max = 0;
  int MajorTicks = 5;
};
RegressionAxes RoundRegressionAxes(double lo, double hi);

// The statistics grid's text of a value: "  *****" for a value not set,
// otherwise exponential with seven significant digits.
std::string RegressionCellText(FitReal v);

}  // namespace zor
