// The Curve Fit command's computing side: fits y = f(x) to the points of a
// plot curve by a polynomial, exponential, power or logarithmic form (linear
// least squares, one pass) or by an equation the user types (Levenberg-
// Marquardt within the coefficients' bounds), and reports the coefficients,
// their standard errors and the fit statistics.
//
//   CurveFitInfo().Button = kFitPolynomial; CurveFitInfo().PolyOrder = 2;
//   CurveFit fit;
//   fit.SetPoints(xs, ys);
//   if (fit.Fit()) use(fit.A, fit.StdError, fit.Stats);
//
// A user equation is compiled first into the Main block; its coefficients
// a0..a9 become the Main-block variables a0!..a9!, whose guesses start the
// search and whose limits bound it:
//   CurveFitInfo().Button = kFitUserEquation;
//   if (fit.CheckUserEqn("y = a0*(1-exp(-a1*x))", "x", "y")) fit.Fit();
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "solver/detached_compile.h"
#include "solver/least_squares.h"

namespace zor {

struct EquationRec;

// The settings of the Curve Fit command, kept for the program run.
struct CurveFitInfoRec {
  int Button = kFitPolynomial;  // the fit form
  int PolyOrder = 1;
  bool doLegend = true;     // place the fitted equation on the plot
  bool CopyToClip = false;  // copy the fitted equation to the clipboard
  std::string UserEqn;
  int MaxIt = 100;  // Levenberg-Marquardt iterations
  int Iters = 0;    // used by the last user-equation fit
  double Tol = 1.0E-4;  // relative tolerance of the chi-square
};
CurveFitInfoRec& CurveFitInfo();

// Marks the coefficient names of a user equation: an "a" or "A" followed by
// one digit (or the decimal separator), standing alone between operators or
// the text's ends, gets a "!" after it ("a1*x" -> "a1!*x"; "a1x" stays).
std::string MarkCoefficientNames(const std::string& text, char decimalSeparator);

inline constexpr int kMaxFitCoefficients = 10;

class CurveFit {
 public:
  CurveFit();
  ~CurveFit();
  CurveFit(const CurveFit&) = delete;
  CurveFit& operator=(const CurveFit&) = delete;

  // firstNumber: the number the messages give the first point.
  void SetPoints(std::vector<double> x, std::vector<double> y, int firstNumber = 1);
  int N() const { return static_cast<int>(x_.size()); }

  // Compiles the user equation (CurveFitInfo().UserEqn := text) with xName
  // and yName as the curve's variables. False after a reported failure
  // (compile error, 591, 592, 593, 594).
  bool CheckUserEqn(const std::string& text, const std::string& xName, const std::string& yName);

  // Fits the points by CurveFitInfo()'s form. True when the error state is
  // 0. Messages shown: 5 (bad data for the form); for the user equation 415
  // (no convergence), 596 (a coefficient at its bound) and evaluation errors.
  // A singular system (384) leaves the coefficients as they were.
  bool Fit();

  // The fitted function at x with the current coefficients.
  FitReal YPredicted(FitReal x);

  // Fit state.
  int NPars = 0;
  std::array<int, kMaxFitCoefficients> ROrderA{};  // parameter -> coefficient number, -1 unused
  std::array<int, kMaxFitCoefficients> aVarNo{};   // coefficient number -> Main variable, 0 unused
  int XVarNo = 0, YVarNo = 0;
  std::vector<FitReal> A, StdError;  // by parameter
  FitStatistics Stats;
  FitMatrix MX;  // after the fit the inverse of the (scaled) normal matrix
  // User equation: stopped at the chi-square's minimum to the tolerance asked
  // (its decrease and its gradient both small). Otherwise a message said why
  // the fit stopped, and the coefficients are the best point reached.
  bool Converged = false;

 private:
  bool FitBuiltIn();
  bool FitUserEquation();
  bool LevenbergMarquardtStep(bool final);
  void BuildCurvature(const std::vector<FitReal>& c, FitMatrix& alpha, std::vector<FitReal>& beta,
                      FitReal& chi2);
  bool ClampCoefficient(int k, FitReal& v) const;
  void ComputeStatistics();
  bool NearMinimum();

  std::vector<double> x_, y_;
  int firstNumber_ = 1;
  DetachedEquation userEqn_;
  // Levenberg-Marquardt state of one fit.
  FitReal lambda_ = -1, chi2_ = 0, chi2Acc_ = 0, chi2Floor_ = 0;
  bool fineSteps_ = false;  // derivatives by steps fit for the minimum itself
  FitMatrix alpha_;
  std::vector<FitReal> beta_;
};

}  // namespace zor
