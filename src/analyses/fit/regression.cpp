/*
 * Fits one table column by least squares to a constant plus coefficients times powers of other
 * columns. The fields are shared state, so calls need an order: set the columns, call
 * MakeEqn(false) to lay out the terms in IVPower, mark exclusions, then call Fit. Fit builds a
 * design matrix through TermValue and Value, solves it and scores the result with YPredicted;
 * MakeEqn(true) then writes the fitted numbers into Buffer. Cell errors travel through ErrorState.
 */
#include "analyses/fit/regression.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/values.h"
#include "tables/table_model.h"

namespace zor {

LinearRegression::LinearRegression(const MultipleTableRec& table) : table_(table) {
  // The offset turns a caller's row number into a table row and must be set before FirstRow and
  // LastRow are used. Ten rows with lowest array number 3 give offset -2, so rows run from 3 to
  // 12.
  if (table.Kind == kTableArrays) offset_ = 1 - std::max<int>(table.MinArrayNumber, 0);
  FirstPt = FirstRow();
  LastPt = LastRow();
  if (table.Kind == kTableParametric && table.LastR >= table.FirstR && table.LastR > 0) {
    FirstPt = std::max(1, static_cast<int>(table.FirstR));
    LastPt = std::min(table.RowCount(), static_cast<int>(table.LastR));
  }
  Exclude.fill(false);
}

std::vector<std::string> LinearRegression::ColumnNames() const {
  std::vector<std::string> names;
  for (int c = 1; c <= table_.ColumnCount(); ++c) {
    const TDataLink* col = table_.Col(c);
    if (table_.Kind == kTableParametric && col->VarNo >= 1 && col->VarNo <= MainBlock().NVars())
      names.push_back(MainBlock().Var(col->VarNo).Name);
    else
      names.push_back(col->Name());
  }
  return names;
}

int LinearRegression::FirstRow() const { return 1 - offset_; }
int LinearRegression::LastRow() const { return table_.RowCount() - offset_; }

std::string LinearRegression::CoefText(int t, bool useCoef) const {
  std::string s = useCoef ? FormatNumber(static_cast<double>(A[static_cast<size_t>(t)]),
                                         DecForm{DecStyle::FloatDecimal, 7})
                          : "a" + std::to_string(t);
  if (t > 0 && (s.empty() || s[0] != '-')) s = "+" + s;
  return s;
}

void LinearRegression::AddTerm(bool useCoef, const std::vector<std::pair<int, int>>& powers) {
  // The index stops at 101 and further terms reuse that slot, which keeps the arrays in bounds;
  // Fit refuses a count that has reached it.
  if (NCoef < kRegressionMaxTerm) ++NCoef;
  const size_t t = static_cast<size_t>(NCoef);
  IVPower[t].fill(0);
  // The index has already advanced, so later terms keep their numbers: with a2 excluded, a3 is
  // still a3. The zeroed exponents do not affect YPredicted, because Fit gave the term coefficient
  // 0.
  if (useCoef && Exclude[t]) return;
  const std::vector<std::string> names = ColumnNames();
  Buffer += CoefText(NCoef, useCoef);
  for (const auto& [j, p] : powers) {
    IVPower[t][static_cast<size_t>(j)] = p;
    const int pos = IndepVar[static_cast<size_t>(j - 1)];
    Buffer += "*" + (pos >= 0 && pos < static_cast<int>(names.size()) ? names[static_cast<size_t>(pos)] : "?");
    if (p > 1) Buffer += "^" + std::to_string(p);
  }
}

void LinearRegression::MakeEqn(bool useCoef) {
  if (!useCoef) didFit = false;
  if (static_cast<int>(IndepVar.size()) > kRegressionMaxIndependents) IndepVar.resize(kRegressionMaxIndependents);
  nInd_ = static_cast<int>(IndepVar.size());
  PolyOrder = std::clamp(PolyOrder, 0, kRegressionMaxOrder);
  const std::vector<std::string> names = ColumnNames();
  const std::string dep = DepVar >= 0 && DepVar < static_cast<int>(names.size()) ? names[static_cast<size_t>(DepVar)] : "?";
  Buffer = dep + "=" + CoefText(0, useCoef);
  NCoef = 0;
  IVPower[0].fill(0);
  for (int p = 1; p <= nInd_; ++p)
    for (int i = 1; i <= PolyOrder; ++i) AddTerm(useCoef, {{p, i}});
  // Each pair of columns adds (PolyOrder - 1) squared terms, so order 1 adds none. Three columns
  // at order 3 give 9 power terms and 12 cross terms, making NCoef 21.
  if (doCrossTerms)
    for (int p = 1; p <= nInd_; ++p)
      for (int q = p + 1; q <= nInd_; ++q)
        for (int i = 1; i <= PolyOrder - 1; ++i)
          for (int j = 1; j <= PolyOrder - 1; ++j) AddTerm(useCoef, {{p, i}, {q, j}});
  // A rebuilt layout may give a term number to a different product, so old exclusions cannot carry
  // over.
  if (!useCoef) Exclude.fill(false);
}

FitReal LinearRegression::Value(int indicator, int row) const {
  const int pos = indicator == 0 ? DepVar
                  : indicator <= nInd_ ? IndepVar[static_cast<size_t>(indicator - 1)]
                                       : -1;
  const int col = pos + 1;
  if (!table_.ValidColumn(col)) return -999;
  const double v = table_.Cell(row + offset_, col);
  if (IsNotSet(v)) {
    SetPlaceholder(1, std::to_string(row) + ", column " + std::to_string(col));
    SetPlaceholder(2, "");
    SetError(kMsgMissingRow);
  } else if (!std::isfinite(v) && ErrorState <= 0) {
    StoredMessageText = "The value in row " + std::to_string(row) + ", column " + std::to_string(col) +
                        " is not a finite number.";
    SetError(kMsgStoredText);
  }
  return v;
}

FitReal LinearRegression::TermValue(int term, int row) const {
  FitReal v = 1;
  for (int j = 1; j <= nInd_; ++j) {
    const int p = IVPower[static_cast<size_t>(term)][static_cast<size_t>(j)];
    // Skipping zero exponents lets the constant term give 1 without reading a cell. Exponents 2
    // and 1 on values 3 and 5 give 45.
    if (p <= 0) continue;
    v *= IntPower(Value(j, row), p);
    if (ErrorState > 0) return -999;
  }
  return v;
}

FitReal LinearRegression::YPredicted(int row) const {
  FitReal y = A[0];
  for (int t = 1; t <= NCoef; ++t) y += A[static_cast<size_t>(t)] * TermValue(t, row);
  return y;
}

bool LinearRegression::Fit() {
  ClearError();
  if (NCoef >= kRegressionMaxTerm) {
    SetPlaceholder(1, "100");
    Alert(LoadMessage(kMsgTooManyCoefficients), kAlertError, true);
    return false;
  }
  if (FirstPt < FirstRow() || FirstPt > LastPt - 2 || LastPt > LastRow()) return false;
  // Maps compact matrix columns back to term numbers. With NCoef 3 and term 1 excluded it holds 0,
  // 2, 3, so x[1] below belongs to A[2].
  std::vector<int> active;
  for (int t = 0; t <= NCoef; ++t)
    if (!Exclude[static_cast<size_t>(t)]) active.push_back(t);
  const int a = static_cast<int>(active.size());
  const int n = LastPt - FirstPt + 1;
  if (n < a) {
    SetPlaceholder(1, std::to_string(a));
    SetPlaceholder(2, std::to_string(n));
    Alert(LoadMessage(kMsgTooFewFitPoints), kAlertError, true);
    return false;
  }
  FitMatrix mx;
  std::vector<FitReal> design(static_cast<size_t>(n) * static_cast<size_t>(a));
  std::vector<FitReal> b(static_cast<size_t>(n));
  for (int k = FirstPt; k <= LastPt && ErrorState == 0; ++k) {
    const size_t row = static_cast<size_t>(k - FirstPt);
    for (int r = 0; r < a; ++r)
      design[row * static_cast<size_t>(a) + static_cast<size_t>(r)] = TermValue(active[static_cast<size_t>(r)], k);
    b[row] = Value(0, k);
  }
  if (ErrorState > 0) {
    Alert(LoadMessage(ErrorState), kAlertError, true);
    return false;
  }
  std::vector<FitReal> x;
  if (!SolveLeastSquaresQR(kFitPolynomial, std::move(design), n, a, std::move(b), x, mx, false)) {
    Alert(LoadMessage(kMsgSingular), kAlertError, true);
    return false;
  }
  // Clearing first leaves excluded terms at 0, so YPredicted can sum all terms without looking at
  // Exclude.
  A.fill(0);
  for (int r = 0; r < a; ++r) A[static_cast<size_t>(active[static_cast<size_t>(r)])] = x[static_cast<size_t>(r)];
  FitReal bias = 0, sq = 0, mean = 0;
  std::vector<FitReal> p(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  for (int k = FirstPt; k <= LastPt; ++k) {
    const size_t i = static_cast<size_t>(k - FirstPt);
    p[i] = YPredicted(k);
    // Read from the table again because b was handed over to the solver.
    y[i] = Value(0, k);
    bias += p[i] - y[i];
    sq += (p[i] - y[i]) * (p[i] - y[i]);
    mean += y[i];
  }
  mean /= n;
  Bias = bias / n;
  RMS = std::sqrt(sq / n);
  FitReal ssReg = 0, ssTot = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    ssReg += (p[i] - mean) * (p[i] - mean);
    ssTot += (y[i] - mean) * (y[i] - mean);
  }
  // All y equal: R2 has no meaning (the dialog shows "not defined").
  R2Defined = ssTot > 0;
  // A percentage: actual values 1, 2, 3 with predictions 1.5, 2, 2.5 give 0.5 / 2, or 25.
  R2 = R2Defined ? 100 * ssReg / ssTot : 0;
  StdError.fill(kRegressionNotSet);
  for (int r = 0; r < a; ++r) {
    const FitReal d = mx(r, r);
    // Excluded terms and negative diagonal entries keep the not-set mark.
    if (d >= 0) StdError[static_cast<size_t>(active[static_cast<size_t>(r)])] = std::sqrt(d) * RMS;
  }
  ClearError();
  didFit = true;
  return true;
}

namespace {

// Scales the span, counted in steps of s, by ten until it reaches 10, then takes the largest count
// from 9 down to 3 that divides it evenly. Six steps become 60, which 9, 8 and 7 do not divide, so
// the result is 6; 11 steps fit none and give 5. The guard ends the scaling for a zero span.
int ChooseTickCount(double lo, double hi, double s) {
  double x = (hi - lo) / s;
  for (int guard = 0; x < 10 && guard < 40; ++guard) x *= 10;
  for (int n = 9; n >= 3; --n)
    if (std::fabs(std::round(x / n) * n - x) < 1E-6) return n;
  return 5;
}

}  // namespace

RegressionAxes RoundRegressionAxes(double lo, double hi) {
  RegressionAxes r{lo, hi, 5};
  if (IsNotSet(std::fabs(lo)) || std::fabs(hi - lo) < 1E-6) return r;
  const double d = hi - lo;
  if (!(d > 0) || IsNotSet(d)) return r;
  // Truncation is toward zero, so below 1 the step can exceed the span and is cut down: a span of
  // 0.03 starts at 0.1 and becomes 0.05.
  double s = std::pow(10.0, std::trunc(std::log10(d)));
  if (d < s / 5) s /= 5;
  else if (d < s / 2) s /= 2;
  const double dataLo = lo, dataHi = hi;
  // For a negative bound trunc lands inside the data and the loop steps back out: -3 with step 10
  // gives 0, then -10.
  double nlo = std::trunc(lo / s) * s;
  while (nlo > dataLo) nlo -= s;
  double nhi = std::trunc((hi + 0.99 * s) / s) * s;
  while (nhi < dataHi) nhi += s;
  int n = ChooseTickCount(nlo, nhi, s);
  // Trim whole intervals that hold no data.
  for (bool changed = true; changed;) {
    changed = false;
    // Splitting 5 intervals into 10 lets trimming continue in finer pieces. Data from 1 to 21
    // starts as 0 to 30 in 6 intervals, and the empty top one, 25 to 30, goes first.
    if (n == 5) n = 10;
    double t = nlo + (n - 1) * (nhi - nlo) / n;
    if (dataHi <= t * (1 + 1E-12) && n > 1) {
      nhi = t;
      --n;
      changed = true;
      if (n < 5) n *= 2;
    }
    t = nlo + (nhi - nlo) / n;
    if (dataLo >= t * (1 - 1E-12) && n > 1) {
      nlo = t;
      --n;
      changed = true;
      if (n < 5) n *= 2;
    }
  }
  n = ChooseTickCount(nlo, nhi, s);
  r.Min = nlo;
  r.Max = nhi;
  r.MajorTicks = n;
  return r;
}

std::string RegressionCellText(FitReal v) {
  if (IsNotSet(static_cast<double>(v))) return "  *****";
  return "  " + FormatNumber(static_cast<double>(v), DecForm{DecStyle::FloatDecimal, 6});
}

}  // namespace zor
