/*
 * Fits a straight line, polynomial, exponential, power or logarithmic curve to points and reports
 * coefficients, rms, bias, R2 and standard errors. FitArraysByType drives a fit: it parses the
 * type text, checks the points, solves, and turns the solution into outputs. Forms 1 to 4 go
 * through BuildFitDesign and SolveLeastSquaresQR, while the bivariate line has a closed solution
 * and uses GaussJordan just to invert its normal matrix. Both paths leave coefficients and an
 * inverse normal matrix, which the shared statistics step then reads. Failures travel as a false
 * result with the error state already set, so callers simply return.
 */
#include "solver/least_squares.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/errors.h"
#include "core/options.h"
#include "core/textutil.h"
#include "solver/outside_calls.h"

namespace zor {

// Answers 0 for zero, negative or NaN arguments, so a fitted value that drops to 0 or below cannot
// put a NaN or infinity into the logarithmic sums.
FitReal FitLog(FitReal v) { return v > 0 ? std::log(v) : 0.0L; }
FitReal FitSqrt(FitReal v) { return v > 0 ? std::sqrt(v) : 0.0L; }

// Walks the bits of n while b runs through x, x^2, x^4. For n = 5 (binary 101) r picks up x and
// then x^4. With n = 0 the loop is skipped and the result is 1, even for x = 0.
FitReal IntPower(FitReal x, int n) {
  FitReal r = 1;
  FitReal b = x;
  for (int e = n; e > 0; e >>= 1) {
    if (e & 1) r *= b;
    b *= b;
  }
  return r;
}

// Works in place: each pass picks the largest remaining element, moves it to the diagonal by a row
// swap and clears its column, while the inverse grows in the columns already finished.
bool GaussJordan(int form, FitMatrix& a, int n, std::vector<FitReal>& x, std::vector<FitReal> b,
                 bool sound) {
  std::vector<bool> used(static_cast<size_t>(n), false);
  std::vector<int> pivRow(static_cast<size_t>(n)), pivCol(static_cast<size_t>(n));
  int row = 0, col = 0;
  for (int pass = 0; pass < n; ++pass) {
    FitReal big = 0;
    for (int j = 0; j < n; ++j) {
      // After its pass a pivot sits in the row of its column's number.
      if (used[static_cast<size_t>(j)]) continue;
      for (int k = 0; k < n; ++k) {
        if (used[static_cast<size_t>(k)]) continue;
        // The >= lets a zero element be chosen when everything left is zero, so row and col still
        // name an unused position and the zero test below sees it.
        if (std::fabs(a(j, k)) >= big) {
          big = std::fabs(a(j, k));
          row = j;
          col = k;
        }
      }
    }
    used[static_cast<size_t>(col)] = true;
    // Only rows move, never columns, so b ends in the order of the unknowns and needs no sorting
    // afterwards.
    if (row != col) {
      for (int l = 0; l < n; ++l) std::swap(a(row, l), a(col, l));
      std::swap(b[static_cast<size_t>(row)], b[static_cast<size_t>(col)]);
    }
    pivRow[static_cast<size_t>(pass)] = row;
    pivCol[static_cast<size_t>(pass)] = col;
    if (a(col, col) == 0) {
      if (sound) PlaySound(FormatInfo().Sounds[4]);
      SetError(kMsgSingular);
      return false;
    }
    const FitReal p = 1 / a(col, col);
    // The pivot's slot is set to 1 before the row is scaled, so it ends as 1/pivot, the entry of
    // the inverse. The zero stored in the other rows below serves the same purpose.
    a(col, col) = 1;
    for (int l = 0; l < n; ++l) a(col, l) *= p;
    b[static_cast<size_t>(col)] *= p;
    for (int r = 0; r < n; ++r) {
      if (r == col) continue;
      const FitReal d = a(r, col);
      a(r, col) = 0;
      for (int l = 0; l < n; ++l) a(r, l) -= a(col, l) * d;
      b[static_cast<size_t>(r)] -= b[static_cast<size_t>(col)] * d;
    }
  }
  // Row swaps made on the matrix appear as column swaps in its inverse, and must be undone last to
  // first.
  for (int pass = n - 1; pass >= 0; --pass) {
    const int r = pivRow[static_cast<size_t>(pass)], c = pivCol[static_cast<size_t>(pass)];
    if (r == c) continue;
    for (int k = 0; k < n; ++k) std::swap(a(k, r), a(k, c));
  }
  x.resize(std::max<size_t>(x.size(), static_cast<size_t>(n)));
  for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = b[static_cast<size_t>(i)];
  // The solution's first unknown is ln a0 for these forms.
  if (form == kFitExponential || form == kFitPower) x[0] = std::exp(x[0]);
  return true;
}

bool SolveLeastSquaresQR(int form, std::vector<FitReal> design, int n, int p,
                         std::vector<FitReal> rhs, std::vector<FitReal>& x, FitMatrix& inverse,
                         bool sound) {
  auto d = [&](int i, int j) -> FitReal& { return design[static_cast<size_t>(i) * static_cast<size_t>(p) + static_cast<size_t>(j)]; };
  auto singular = [&]() {
    if (sound) PlaySound(FormatInfo().Sounds[4]);
    SetError(kMsgSingular);
    return false;
  };
  // Fewer rows than columns can never give rank p.
  if (n < p || p <= 0) return singular();
  // Columns of unit length: the pivoting and the rank test then compare
  // directions, not the units of the columns.
  std::vector<FitReal> scale(static_cast<size_t>(p));
  for (int j = 0; j < p; ++j) {
    FitReal s = 0;
    for (int i = 0; i < n; ++i) s += d(i, j) * d(i, j);
    // A column of zeros has no direction and would divide by zero. The cast also turns away a sum
    // of squares too large for a double.
    if (s == 0 || !std::isfinite(static_cast<double>(s))) return singular();
    s = std::sqrt(s);
    scale[static_cast<size_t>(j)] = s;
    for (int i = 0; i < n; ++i) d(i, j) /= s;
  }
  // perm[k] is the original number of the column now in position k; scale is swapped along with
  // it.
  std::vector<int> perm(static_cast<size_t>(p));
  for (int j = 0; j < p; ++j) perm[static_cast<size_t>(j)] = j;
  // Below this a remaining column lies in the span of the others, to the
  // precision of the arithmetic.
  const FitReal rankTol = 16 * static_cast<FitReal>(std::max(n, p)) * LDBL_EPSILON;
  for (int k = 0; k < p; ++k) {
    int best = k;
    // If the norms are NaN no comparison succeeds and this -1 remains; its square root is NaN,
    // which the negated rank test then refuses.
    FitReal bestNorm = -1;
    for (int j = k; j < p; ++j) {
      FitReal s = 0;
      for (int i = k; i < n; ++i) s += d(i, j) * d(i, j);
      if (s > bestNorm) {
        bestNorm = s;
        best = j;
      }
    }
    if (best != k) {
      // Whole columns are swapped, including the rows above k, because those already hold finished
      // entries of R.
      for (int i = 0; i < n; ++i) std::swap(d(i, k), d(i, best));
      std::swap(perm[static_cast<size_t>(k)], perm[static_cast<size_t>(best)]);
      std::swap(scale[static_cast<size_t>(k)], scale[static_cast<size_t>(best)]);
    }
    const FitReal alpha = std::sqrt(bestNorm);
    if (!(alpha > rankTol)) return singular();
    // Householder reflection v = column + sign * alpha * e_k, kept below the
    // diagonal with its first entry v0 apart.
    const FitReal sign = d(k, k) >= 0 ? 1 : -1;
    const FitReal v0 = d(k, k) + sign * alpha;
    FitReal vtv = v0 * v0;
    for (int i = k + 1; i < n; ++i) vtv += d(i, k) * d(i, k);
    // The diagonal now belongs to R, and its size exceeds rankTol, so the divisions by d(k, k)
    // further down cannot meet a zero.
    d(k, k) = -sign * alpha;
    // Applies I - 2 v v' / (v'v) to one column given by its accessor. Q itself is never formed.
    auto reflect = [&](auto at) {
      FitReal s = v0 * at(k);
      for (int i = k + 1; i < n; ++i) s += d(i, k) * at(i);
      s *= 2 / vtv;
      at(k) -= s * v0;
      for (int i = k + 1; i < n; ++i) at(i) -= s * d(i, k);
    };
    for (int j = k + 1; j < p; ++j) reflect([&](int i) -> FitReal& { return d(i, j); });
    // The right-hand side takes the same reflections in the same order, which turns it into Q'
    // rhs.
    reflect([&](int i) -> FitReal& { return rhs[static_cast<size_t>(i)]; });
  }
  // R z = (Q' rhs)[0..p-1]; the inverse of R gives (R'R)^-1 = R^-1 R^-T.
  std::vector<FitReal> z(static_cast<size_t>(p));
  for (int k = p - 1; k >= 0; --k) {
    FitReal s = rhs[static_cast<size_t>(k)];
    for (int j = k + 1; j < p; ++j) s -= d(k, j) * z[static_cast<size_t>(j)];
    z[static_cast<size_t>(k)] = s / d(k, k);
  }
  FitMatrix rInv(p);
  for (int c = 0; c < p; ++c) {
    rInv(c, c) = 1 / d(c, c);
    // Each entry follows from row r of R times column c of its inverse being 0, so the column is
    // filled upward from its diagonal.
    for (int r = c - 1; r >= 0; --r) {
      FitReal s = 0;
      for (int j = r + 1; j <= c; ++j) s += d(r, j) * rInv(j, c);
      rInv(r, c) = -s / d(r, r);
    }
  }
  inverse.Resize(p);
  for (int a = 0; a < p; ++a) {
    for (int b = a; b < p; ++b) {
      FitReal s = 0;
      // The sum starts at b because rInv is upper triangular and its entries left of the diagonal
      // are zero.
      for (int k = b; k < p; ++k) s += rInv(a, k) * rInv(b, k);
      // Undoes the unit-length scaling, once for each of the two columns; perm then puts the entry
      // back at the original column numbers, on both sides of the diagonal.
      s /= scale[static_cast<size_t>(a)] * scale[static_cast<size_t>(b)];
      inverse(perm[static_cast<size_t>(a)], perm[static_cast<size_t>(b)]) = s;
      inverse(perm[static_cast<size_t>(b)], perm[static_cast<size_t>(a)]) = s;
    }
  }
  x.resize(std::max<size_t>(x.size(), static_cast<size_t>(p)));
  // z belongs to the scaled and reordered columns, so each value is divided by its scale and
  // stored under its original number.
  for (int k = 0; k < p; ++k)
    x[static_cast<size_t>(perm[static_cast<size_t>(k)])] = z[static_cast<size_t>(k)] / scale[static_cast<size_t>(k)];
  if (form == kFitExponential || form == kFitPower) x[0] = std::exp(x[0]);
  return true;
}

void BuildFitDesign(int form, int m, const double* x, const double* y, int n,
                    std::vector<FitReal>& design, std::vector<FitReal>& rhs) {
  const bool logX = form == kFitPower || form == kFitLogarithmic;
  const bool logY = form == kFitExponential || form == kFitPower;
  const size_t p = static_cast<size_t>(m + 1);
  design.assign(static_cast<size_t>(n) * p, 0.0L);
  rhs.assign(static_cast<size_t>(n), 0.0L);
  for (int i = 0; i < n; ++i) {
    const FitReal u = logX ? std::log(static_cast<FitReal>(x[i])) : x[i];
    rhs[static_cast<size_t>(i)] = logY ? std::log(static_cast<FitReal>(y[i])) : y[i];
    // Powers build up by multiplication: x = 3 with m = 2 gives the row 1, 3, 9.
    FitReal v = 1;
    for (size_t j = 0; j < p; ++j) {
      design[static_cast<size_t>(i) * p + j] = v;
      v *= u;
    }
  }
}

// NaN passes these comparisons, so FitArraysByType runs CheckFitDataFinite first.
bool CheckFitData(int form, const double* x, const double* y, int n) {
  for (int i = 0; i < n; ++i) {
    const bool bad = (form == kFitExponential && y[i] <= 0) ||
                     (form == kFitPower && (x[i] <= 0 || y[i] <= 0)) ||
                     (form == kFitLogarithmic && x[i] <= 0);
    if (!bad) continue;
    SetError(kMsgNegativeBasePower);
    Alert(std::string(MessageText(kMsgNegativeBasePower)), kAlertError, true);
    return false;
  }
  return true;
}

namespace {

std::string PointValueText(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

bool CheckFitDataFinite(const double* x, const double* y, int n, int firstNumber) {
  for (int i = 0; i < n; ++i) {
    if (std::isfinite(x[i]) && std::isfinite(y[i])) continue;
    StoredMessageText = "Point " + std::to_string(firstNumber + i) + " (x = " + PointValueText(x[i]) + ", y = " +
                        PointValueText(y[i]) + ") is not a finite number.";
    SetError(kMsgStoredText);
    return false;
  }
  return true;
}

// Expects a[0] as the solvers leave it, already taken out of its logarithm. The bivariate line
// shares the polynomial branch with m = 1.
FitReal FitFormValue(int form, int m, const std::vector<FitReal>& a, FitReal x) {
  switch (form) {
    case kFitPolynomial:
    case kFitBivariate: {
      FitReal s = a[0];
      for (int k = 1; k <= m; ++k) s += IntPower(x, k) * a[static_cast<size_t>(k)];
      return s;
    }
    case kFitExponential:
      return a[0] * std::exp(a[1] * x);
    case kFitPower:
      return x > 0 ? a[0] * std::exp(a[1] * std::log(x)) : 0.0L;
    case kFitLogarithmic:
      return a[1] * FitLog(x) + a[0];
    default:
      return 0;
  }
}

namespace {

struct FitType {
  int form = 0;
  int order = 1;
};

// The fit form and order of a CurveFit1D type text; error 721 when unknown.
bool ParseFitType(const std::string& text, FitType& t) {
  const std::string u = UpperCase(Trim(text));
  if (u == "LINEAR") {
    t = {kFitPolynomial, 1};
  } else if (u.rfind("POLY", 0) == 0) {
    // The order is the number the text ends with ("Poly3", "Polynomial3").
    size_t k = u.size();
    while (k > 0 && u[k - 1] >= '0' && u[k - 1] <= '9') --k;
    const std::string digits = u.substr(k);
    // The limit of two digits keeps atoi in range. "Poly" gives 0 and "Poly12" gives 12, both
    // refused below, while "Poly03" is order 3.
    const int order = digits.empty() || digits.size() > 2 ? 0 : std::atoi(digits.c_str());
    if (order < 1 || order > 8) {
      SetPlaceholder(1, text);
      SetError(kMsgUnknownFitType);
      return false;
    }
    t = {kFitPolynomial, order};
  } else if (u == "EXP" || u == "EXPONENTIAL") {
    t = {kFitExponential, 1};
  } else if (u == "POWER") {
    t = {kFitPower, 1};
  } else if (u == "LOG" || u == "LOGARITHMIC") {
    t = {kFitLogarithmic, 1};
  } else if (u == "BIVARIATE") {
    t = {kFitBivariate, 1};
  } else {
    SetPlaceholder(1, text);
    SetError(kMsgUnknownFitType);
    return false;
  }
  return true;
}

// The straight line with the least squared perpendicular distances. Of the
// two stationary slopes the minimum has the sign of the covariance; with no
// covariance the line is horizontal (y varies less than x) or vertical, and a
// vertical line cannot be written as y = a0 + a1 x: error 384.
bool FitBivariateLine(const double* x, const double* y, int n, std::vector<FitReal>& a,
                      FitMatrix& mx) {
  FitReal sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int i = 0; i < n; ++i) {
    sx += x[i];
    sy += y[i];
    // The cast makes the product itself extended, not just the sum.
    sxx += static_cast<FitReal>(x[i]) * x[i];
    syy += static_cast<FitReal>(y[i]) * y[i];
    sxy += static_cast<FitReal>(x[i]) * y[i];
  }
  const FitReal xm = sx / n, ym = sy / n;
  const FitReal cov = sxy - n * xm * ym;
  const FitReal varX = sxx - n * xm * xm, varY = syy - n * ym * ym;
  FitReal slope;
  if (cov == 0) {
    if (varY > varX) {
      PlaySound(FormatInfo().Sounds[4]);
      SetError(kMsgSingular);
      return false;
    }
    slope = 0;
  } else {
    // The stationary slopes solve b^2 + 2 bb b - 1 = 0. Their product is -1, so the two lines are
    // perpendicular. With equal variances and a positive covariance bb is 0, the roots are 1 and
    // -1, and the slope is 1.
    const FitReal bb = (varY - varX) / (-cov) / 2;
    const FitReal root = std::sqrt(bb * bb + 1);
    const FitReal b1 = root - bb, b2 = -bb - root;
    slope = (b1 > 0) == (cov > 0) ? b1 : b2;
  }
  a.assign(2, 0.0L);
  a[0] = ym - slope * xm;
  a[1] = slope;
  mx.Resize(2);
  // The normal matrix of a straight line, not yet inverted; the caller does that.
  mx(0, 0) = n;
  mx(0, 1) = mx(1, 0) = sx;
  mx(1, 1) = sxx;
  return true;
}

}  // namespace

bool FitArraysByType(const std::string& type, double* outputs, int nOutputs, const double* inputs,
                     int nInputs) {
  if (nInputs % 2 != 0) {
    SetError(kMsgCurveFitCountMismatch);
    return false;
  }
  const int n = nInputs / 2;
  FitType t;
  if (!ParseFitType(type, t)) return false;
  const int c = t.order + 1;
  // The coefficients are required and the rest optional: a linear fit has c = 2 and accepts 2 to 7
  // outputs.
  if (nOutputs < c || nOutputs > 2 * c + 3) {
    SetPlaceholder(1, std::to_string(c) + " to " + std::to_string(2 * c + 3));
    SetPlaceholder(2, std::to_string(c));
    SetError(kMsgCurveFitOutputs);
    return false;
  }
  const double* x = inputs;
  const double* y = inputs + n;
  if (!CheckFitDataFinite(x, y, n)) return false;
  if (t.form != kFitBivariate && !CheckFitData(t.form, x, y, n)) return false;
  if (n < c) {
    SetPlaceholder(1, std::to_string(c));
    SetPlaceholder(2, std::to_string(n));
    SetError(kMsgTooFewFitPoints);
    return false;
  }
  FitMatrix mx;
  std::vector<FitReal> a, b;
  if (t.form == kFitBivariate) {
    if (!FitBivariateLine(x, y, n, a, mx)) return false;
    std::vector<FitReal> scratch;
    // Only the inverse is wanted here, hence the zero right-hand side and the discarded solution.
    if (!GaussJordan(kFitBivariate, mx, 2, scratch, {0.0L, 0.0L})) return false;
  } else {
    std::vector<FitReal> design;
    BuildFitDesign(t.form, t.order, x, y, n, design, b);
    if (!SolveLeastSquaresQR(t.form, std::move(design), n, c, std::move(b), a, mx)) return false;
  }
  // Compares with the original y, not its logarithm. Since n >= c >= 2 here, the rms is defined.
  const FitStatistics s = ComputeFitStatistics(
      t.form, y, n, true, true, [&](int i) { return FitFormValue(t.form, t.order, a, x[i]); });
  for (int i = 0; i < c; ++i) outputs[i] = static_cast<double>(a[static_cast<size_t>(i)]);
  if (nOutputs >= c + 1) outputs[c] = static_cast<double>(s.Rms);
  if (nOutputs >= c + 2) outputs[c + 1] = static_cast<double>(s.Bias);
  // All y equal: the fit reproduces them, so it explains everything there is.
  if (nOutputs >= c + 3) outputs[c + 2] = s.R2Defined ? static_cast<double>(s.R2) : 100.0;
  const bool logs = t.form == kFitExponential || t.form == kFitPower;
  // Stops when the caller's outputs run out: a linear fit with 6 outputs gets the error of a0 but
  // not of a1.
  for (int i = 0; i < c && nOutputs >= c + 4 + i; ++i) {
    const FitReal spread = logs && i == 1 ? s.RmsLn : s.Rms;
    outputs[c + 3 + i] = static_cast<double>(FitSqrt(mx(i, i)) * spread);
  }
  return true;
}

namespace {

bool CurveFit1DProcedure(const std::string& text, const std::vector<double>& inputs, int nInputs,
                         std::vector<double>& outputs, int nOutputs) {
  return FitArraysByType(text, outputs.data(), nOutputs, inputs.data(), nInputs);
}

}  // namespace

void InstallCurveFit1D() {
  // An existing registration is kept, so a repeated call changes nothing.
  if (FindOutsideRoutineByName("CURVEFIT1D") != nullptr) return;
  auto rec = std::make_unique<OutsideRoutineRec>();
  rec->Name = "CURVEFIT1D";
  rec->ArrayStyle = true;
  rec->Builtin = true;
  rec->BuiltinArray = CurveFit1DProcedure;
  RegisterOutsideRoutine(std::move(rec));
}

}  // namespace zor
