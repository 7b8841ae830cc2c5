// Least-squares fitting shared by the CurveFit1D procedure of the equations,
// the Curve Fit dialog, the linear regression of table columns and the
// polynomial smoothing of plotted curves: the fit forms, their designs
// solved by Householder QR, a Gauss-Jordan solve with full pivoting that
// also inverts a matrix (its diagonal gives the standard errors), the fitted
// function and the fit statistics, all in extended precision.
#pragma once
#include <string>
#include <vector>

namespace zor {

using FitReal = long double;

enum FitForm : int {
  kFitPolynomial = 1,   // a0 + a1 x + ... + am x^m
  kFitExponential = 2,  // a0 exp(a1 x), fitted on ln y
  kFitPower = 3,        // a0 x^a1, fitted on ln x, ln y
  kFitLogarithmic = 4,  // a0 + a1 ln x
  kFitUserEquation = 5, // an equation typed by the user (Levenberg-Marquardt)
  kFitBivariate = 6,    // a0 + a1 x with the least perpendicular distances
};

// A square matrix of extended values, row by row.
class FitMatrix {
 public:
  explicit FitMatrix(int n = 0) { Resize(n); }
  void Resize(int n) {
    n_ = n;
    a_.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0L);
  }
  int Size() const { return n_; }
  FitReal& operator()(int r, int c) { return a_[static_cast<size_t>(r * n_ + c)]; }
  FitReal operator()(int r, int c) const { return a_[static_cast<size_t>(r * n_ + c)]; }

 private:
  int n_ = 0;
  std::vector<FitReal> a_;
};

// Solves the top-left n x n block of a for the right-hand side b (taken by
// value) by Gauss-Jordan elimination with full pivoting; a becomes its
// inverse and x the solution. For the exponential and power forms x[0] is
// replaced by exp(x[0]). A zero pivot sets error 384 ("Singularity
// encountered."), plays the unexpected-event sound when sound is set and
// answers false with x untouched.
bool GaussJordan(int form, FitMatrix& a, int n, std::vector<FitReal>& x, std::vector<FitReal> b,
                 bool sound = true);

// Least squares of a design of n rows and p columns (row by row) against rhs
// by Householder QR with column pivoting, on columns scaled to unit length:
// the normal equations would square the design's condition number, the
// factorisation keeps it. x gets the p coefficients (for the exponential
// and power forms x[0] becomes exp(x[0])) and inverse the inverse of the
// normal matrix (its diagonal gives the standard errors). A design of lower
// rank than p sets error 384, plays the unexpected-event sound when sound is
// set and answers false with x untouched.
bool SolveLeastSquaresQR(int form, std::vector<FitReal> design, int n, int p,
                         std::vector<FitReal> rhs, std::vector<FitReal>& x, FitMatrix& inverse,
                         bool sound = true);

// The design of the built-in forms 1 to 4 with highest power m: row i holds
// u^0..u^m (u = x or ln x) and rhs[i] y or ln y. The data must have passed
// CheckFitData.
void BuildFitDesign(int form, int m, const double* x, const double* y, int n,
                    std::vector<FitReal>& design, std::vector<FitReal>& rhs);

// x^n for an integer n >= 0 by repeated squaring.
FitReal IntPower(FitReal x, int n);

// The points of a fit must suit its form: the exponential needs every y > 0,
// the power every x > 0 and y > 0, the logarithmic every x > 0. On the first
// failure: error 5 with its message shown at once; answers false.
bool CheckFitData(int form, const double* x, const double* y, int n);

// Every point of a fit must be a number: the first x or y that is NaN or
// infinite sets the error state to a message naming the point (numbered from
// firstNumber) and answers false; nothing is shown.
bool CheckFitDataFinite(const double* x, const double* y, int n, int firstNumber = 1);

// The fitted function of forms 1 to 4 and 6 with coefficients a at x.
FitReal FitFormValue(int form, int m, const std::vector<FitReal>& a, FitReal x);

// Statistics of a fit over n points. rms divides by n (CurveFit1D, the
// regression) or by n - 1 (the Curve Fit dialog). A quantity whose divisor is
// zero (one point with n - 1, all y equal for R2) is marked not defined
// rather than left infinite.
struct FitStatistics {
  FitReal Bias = 0, Rms = 0, RmsLn = 0, R2 = -1;
  bool RmsDefined = true, R2Defined = true;
};
// pred(i) is the fitted value at point i; ln is used for the exponential and
// power forms. R2 is in percent, capped at 100 when cap is set.
template <class Pred>
FitStatistics ComputeFitStatistics(int form, const double* y, int n, bool divideByN, bool cap,
                                   Pred pred);

// CurveFit1D: fits by the type text ("Linear", "Poly1".."Poly8", "Exp",
// "Power", "Log", "Bivariate"; any case) the points inputs[0..n-1] (x) and
// inputs[n..2n-1] (y), nInputs = 2n, and writes as many of the results as
// nOutputs asks for: the c coefficients, rms, bias, R2 and the c standard
// errors. On failure the error state is set (5, 384, 418, 721, 722, 725) and
// nothing is written.
bool FitArraysByType(const std::string& type, double* outputs, int nOutputs, const double* inputs,
                     int nInputs);

// Adds CURVEFIT1D to the built-in outside procedures (a start-up step).
void InstallCurveFit1D();

// ---- template body ----------------------------------------------------------------

FitReal FitLog(FitReal v);
FitReal FitSqrt(FitReal v);

template <class Pred>
FitStatistics ComputeFitStatistics(int form, const double* y, int n, bool divideByN, bool cap,
                                   Pred pred) {
  FitStatistics s;
  const bool logs = form == kFitExponential || form == kFitPower;
  FitReal mean = 0, sumSq = 0, sumSqLn = 0, bias = 0;
  std::vector<FitReal> p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    p[static_cast<size_t>(i)] = pred(i);
    const FitReal d = p[static_cast<size_t>(i)] - y[i];
    bias += d;
    sumSq += d * d;
    if (logs) {
      mean += FitLog(y[i]);
      const FitReal dl = FitLog(p[static_cast<size_t>(i)]) - FitLog(y[i]);
      sumSqLn += dl * dl;
    } else {
      mean += y[i];
    }
  }
  if (n <= 0) {
    s.RmsDefined = s.R2Defined = false;
    return s;
  }
  mean /= n;
  s.Bias = bias / n;
  const int div = divideByN ? n : n - 1;
  if (div > 0) {
    s.Rms = FitSqrt(sumSq / div);
    s.RmsLn = FitSqrt(sumSqLn / div);
  } else {
    s.RmsDefined = false;
  }
  if (form == kFitUserEquation) {
    s.R2Defined = false;
    return s;
  }
  FitReal ssReg = 0, ssTot = 0;
  for (int i = 0; i < n; ++i) {
    const FitReal pi = logs ? FitLog(p[static_cast<size_t>(i)]) : p[static_cast<size_t>(i)];
    const FitReal yi = logs ? FitLog(y[i]) : static_cast<FitReal>(y[i]);
    ssReg += (pi - mean) * (pi - mean);
    ssTot += (yi - mean) * (yi - mean);
  }
  if (ssTot > 0) {
    s.R2 = 100 * ssReg / ssTot;
    if (cap && s.R2 > 100) s.R2 = 100;
  } else {
    s.R2Defined = false;
  }
  return s;
}

}  // namespace zor
