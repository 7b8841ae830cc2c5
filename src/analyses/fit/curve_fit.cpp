#include "analyses/fit/curve_fit.h"

#include <algorithm>
#include <cmath>

#include "core/charsets.h"
#include "core/equation_references.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/report.h"
#include "solver/evaluator.h"
#include "windows/equations/calculator.h"

namespace zor {

CurveFitInfoRec& CurveFitInfo() {
  static CurveFitInfoRec info;
  return info;
}

std::string MarkCoefficientNames(const std::string& text, char decimalSeparator) {
  const std::string delims = " */+-=^()";
  std::string s = Trim(text);
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != 'a' && s[i] != 'A') continue;
    const bool startOk = i == 0 || delims.find(s[i - 1]) != std::string::npos;
    const char d = s[i + 1];
    const bool digitOk = (d >= '0' && d <= '9') || d == decimalSeparator;
    const bool endOk = i + 2 == s.size() || delims.find(s[i + 2]) != std::string::npos;
    if (!startOk || !digitOk || !endOk) continue;
    s.insert(i + 2, "!");
    i += 2;
  }
  return s;
}

CurveFit::CurveFit() {
  ROrderA.fill(-1);
  aVarNo.fill(0);
}

CurveFit::~CurveFit() = default;

void CurveFit::SetPoints(std::vector<double> x, std::vector<double> y, int firstNumber) {
  firstNumber_ = firstNumber;
  x_ = std::move(x);
  y_ = std::move(y);
  y_.resize(x_.size());
}

namespace {


void ShowFitMessage(int id, int kind) { Alert(LoadMessage(id), kind, true); }

}  // namespace

bool CurveFit::CheckUserEqn(const std::string& text, const std::string& xName,
                            const std::string& yName) {
  CurveFitInfo().UserEqn = text;
  ClearError();
  userEqn_ = CompileDetachedEquation(MarkCoefficientNames(text, DecimalSeparator));
  if (userEqn_ == nullptr) return false;

  XVarNo = YVarNo = 0;
  aVarNo.fill(0);
  ROrderA.fill(-1);
  const std::string ux = UpperCase(xName), uy = UpperCase(yName);
  BlockRec& main = MainBlock();
  for (int v : VariableReferences(*userEqn_)) {
    if (v < 1 || v > main.NVars()) continue;
    const std::string& u = main.Var(v).UCName;
    if (u == ux) {
      XVarNo = v;
    } else if (u == uy) {
      YVarNo = v;
    } else if (u.size() == 3 && u[0] == 'A' && u[1] >= '0' && u[1] <= '9' && u[2] == '!') {
      aVarNo[static_cast<size_t>(u[1] - '0')] = v;
    } else {
      SetPlaceholder(1, main.Var(v).Name);
      ShowFitMessage(kMsgUnrecognizedVariable, kAlertError);
      userEqn_.reset();
      return false;
    }
  }
  bool ok = true;
  if (XVarNo == 0) {
    SetPlaceholder(1, xName);
    ShowFitMessage(kMsgIndependentNotUsed, kAlertError);
    ok = false;
  } else if (YVarNo == 0) {
    SetPlaceholder(1, yName);
    SetPlaceholder(2, xName);
    ShowFitMessage(kMsgFitEquationForm, kAlertError);
    ok = false;
  }
  NPars = 0;
  for (int j = 0; j < kMaxFitCoefficients; ++j)
    if (aVarNo[static_cast<size_t>(j)] != 0) ROrderA[static_cast<size_t>(NPars++)] = j;
  if (ok && NPars == 0) {
    ShowFitMessage(kMsgNoFitParameters, kAlertError);
    ok = false;
  }
  if (!ok) userEqn_.reset();
  return ok;
}

FitReal CurveFit::YPredicted(FitReal x) {
  const CurveFitInfoRec& info = CurveFitInfo();
  if (info.Button == kFitUserEquation) {
    if (userEqn_ == nullptr) return 0;
    BlockRec& main = MainBlock();
    main.Var(XVarNo).Value = static_cast<double>(x);
    main.Var(YVarNo).Value = 0;
    ClearError();
    // The residual of y = N/D is multiplied by D when convergence enhancement
    // is on; the fit needs f(x) itself, so the equation is evaluated without it.
    bool& plain = FormatInfo().DontEnhanceConvergence;
    const bool held = plain;
    plain = true;
    const FitReal v = -static_cast<FitReal>(EvaluateEquation(*userEqn_));
    plain = held;
    return v;
  }
  if (info.Button < kFitPolynomial || info.Button > kFitLogarithmic || A.empty()) return 0;
  const int m = info.Button == kFitPolynomial ? info.PolyOrder : 1;
  return FitFormValue(info.Button, m, A, x);
}

bool CurveFit::Fit() {
  ClearError();
  Stats = FitStatistics{};
  Converged = false;
  if (x_.empty()) return false;
  if (!CheckFitDataFinite(x_.data(), y_.data(), N(), firstNumber_)) {
    Alert(LoadMessage(ErrorState), kAlertError, true);
    return false;
  }
  const bool ok = CurveFitInfo().Button == kFitUserEquation ? FitUserEquation() : FitBuiltIn();
  if (!ok) return false;
  ComputeStatistics();
  return ErrorState == 0;
}

bool CurveFit::FitBuiltIn() {
  const CurveFitInfoRec& info = CurveFitInfo();
  const int form = info.Button;
  const int m = form == kFitPolynomial ? info.PolyOrder : 1;
  ROrderA.fill(-1);
  if (!CheckFitData(form, x_.data(), y_.data(), N())) return false;
  FitMatrix mx;
  std::vector<FitReal> design, b;
  BuildFitDesign(form, m, x_.data(), y_.data(), N(), design, b);
  NPars = m + 1;
  for (int i = 0; i < NPars && i < kMaxFitCoefficients; ++i) ROrderA[static_cast<size_t>(i)] = i;
  std::vector<FitReal> a = A;
  if (!SolveLeastSquaresQR(form, std::move(design), N(), NPars, std::move(b), a, mx)) {
    // A singular system is a failed fit: the message says so (not only a sound).
    Alert(std::string(MessageText(kMsgSingular)), kAlertError, false);
    return false;
  }
  A = a;
  A.resize(static_cast<size_t>(NPars));
  MX = mx;
  return true;
}

bool CurveFit::ClampCoefficient(int k, FitReal& v) const {
  const VariableRec& var = MainBlock().Var(aVarNo[static_cast<size_t>(ROrderA[static_cast<size_t>(k)])]);
  if (v <= var.Lower) {
    v = var.Lower;
    return true;
  }
  if (v >= var.Upper) {
    v = var.Upper;
    return true;
  }
  return false;
}

void CurveFit::BuildCurvature(const std::vector<FitReal>& c, FitMatrix& alpha,
                              std::vector<FitReal>& beta, FitReal& chi2) {
  BlockRec& main = MainBlock();
  auto var = [&](int k) -> VariableRec& {
    return main.Var(aVarNo[static_cast<size_t>(ROrderA[static_cast<size_t>(k)])]);
  };
  for (int k = 0; k < NPars; ++k) var(k).Value = static_cast<double>(c[static_cast<size_t>(k)]);
  alpha.Resize(NPars);
  beta.assign(static_cast<size_t>(NPars), 0.0L);
  chi2 = 0;
  std::vector<FitReal> g(static_cast<size_t>(NPars));
  for (int i = 0; i < N() && ErrorState == 0; ++i) {
    const FitReal ymod = YPredicted(x_[static_cast<size_t>(i)]);
    // Derivatives by difference quotients of 0.5 % of each coefficient.
    for (int k = 0; k < NPars; ++k) {
      VariableRec& v = var(k);
      const double held = v.Value;
      FitReal lo, hi;
      if (fineSteps_) {
        // Central differences with the step that balances their truncation
        // against the round-off of double evaluations (cube root of epsilon).
        const double h = 6E-6 * std::max(std::fabs(held), 1E-6);
        lo = held - h;
        hi = held + h;
      } else if (std::fabs(held) > 1E-6) {
        lo = 0.995L * held;
        hi = 1.005L * held;
      } else {
        lo = held - 1E-6L;
        hi = held + 1E-6L;
      }
      ClampCoefficient(k, lo);
      v.Value = static_cast<double>(lo);
      const FitReal ylo = YPredicted(x_[static_cast<size_t>(i)]);
      ClampCoefficient(k, hi);
      v.Value = static_cast<double>(hi);
      const FitReal yhi = YPredicted(x_[static_cast<size_t>(i)]);
      g[static_cast<size_t>(k)] = hi != lo ? (yhi - ylo) / (hi - lo) : 1.0L;
      v.Value = held;
    }
    const FitReal r = y_[static_cast<size_t>(i)] - ymod;
    for (int k = 0; k < NPars; ++k) {
      for (int l = 0; l <= k; ++l) alpha(k, l) += g[static_cast<size_t>(k)] * g[static_cast<size_t>(l)];
      beta[static_cast<size_t>(k)] += r * g[static_cast<size_t>(k)];
    }
    chi2 += r * r;
  }
  for (int k = 0; k < NPars; ++k)
    for (int l = 0; l < k; ++l) alpha(l, k) = alpha(k, l);
}

bool CurveFit::LevenbergMarquardtStep(bool final) {
  if (lambda_ < 0) {
    lambda_ = 0.001L;
    BuildCurvature(A, alpha_, beta_, chi2_);
    chi2Acc_ = chi2_;
    if (ErrorState != 0) return false;
  }
  FitMatrix c = alpha_;
  for (int k = 0; k < NPars; ++k) c(k, k) *= 1 + lambda_;
  std::vector<FitReal> delta;
  if (!final) {
    // A coefficient held at a bound that the step would push further stays
    // where it is, and the others take the step that suits it there: a
    // step computed as if it moved would lead them astray, step after step.
    FitMatrix probe = c;
    if (!GaussJordan(kFitUserEquation, probe, NPars, delta, beta_)) return false;
    std::vector<FitReal> beta = beta_;
    bool held = false;
    for (int k = 0; k < NPars; ++k) {
      FitReal v = A[static_cast<size_t>(k)] + delta[static_cast<size_t>(k)];
      FitReal at = A[static_cast<size_t>(k)];
      if (!ClampCoefficient(k, v) || !ClampCoefficient(k, at) || v != at) continue;
      for (int l = 0; l < NPars; ++l) c(k, l) = c(l, k) = 0;
      c(k, k) = 1;
      beta[static_cast<size_t>(k)] = 0;
      held = true;
    }
    if (held && !GaussJordan(kFitUserEquation, c, NPars, delta, beta)) return false;
  } else if (!GaussJordan(kFitUserEquation, c, NPars, delta, beta_)) {
    return false;
  }
  BlockRec& main = MainBlock();
  if (final) {
    for (int k = 0; k < NPars; ++k) {
      FitReal v = A[static_cast<size_t>(k)];
      if (!ClampCoefficient(k, v)) continue;
      A[static_cast<size_t>(k)] = v;
      VariableRec& var = main.Var(aVarNo[static_cast<size_t>(ROrderA[static_cast<size_t>(k)])]);
      var.Value = static_cast<double>(v);
      SetPlaceholder(1, var.Name.substr(0, 2));
      SetPlaceholder(2, FormatNumber(var.Value, var.DisplayF));
      Alert(LoadMessage(kMsgValueAtBound), kAlertWarning, true);
      break;
    }
    MX = c;
    return true;
  }
  std::vector<FitReal> t(static_cast<size_t>(NPars));
  for (int k = 0; k < NPars; ++k) {
    t[static_cast<size_t>(k)] = A[static_cast<size_t>(k)] + delta[static_cast<size_t>(k)];
    ClampCoefficient(k, t[static_cast<size_t>(k)]);
  }
  FitMatrix trialAlpha;
  std::vector<FitReal> trialBeta;
  BuildCurvature(t, trialAlpha, trialBeta, chi2_);
  if (ErrorState == kMsgCancelled) return false;
  // A trial point where the model cannot be evaluated (an overflow, a
  // logarithm of a negative number) is a step too long: it is rejected like
  // one that raises the chi-square, and a shorter one is tried.
  if (ErrorState != 0 || !std::isfinite(static_cast<double>(chi2_))) {
    ClearError();
    chi2_ = chi2Acc_ * 2 + 1;
  }
  if (chi2_ < chi2Acc_) {
    lambda_ *= 0.1L;
    chi2Acc_ = chi2_;
    alpha_ = trialAlpha;
    beta_ = trialBeta;
    A = t;
  } else {
    lambda_ *= 10;
    chi2_ = chi2Acc_;
  }
  return true;
}

bool CurveFit::NearMinimum() {
  // The decrease a full Gauss-Newton step from here would bring, beta'
  // alpha^-1 beta, is the gradient of the chi-square measured in the scale of
  // the parameters' own uncertainty. A coefficient held at a bound that the
  // gradient pushes outwards is left out of it: its minimum is the bound.
  FitMatrix c = alpha_;
  std::vector<FitReal> beta = beta_;
  for (int k = 0; k < NPars; ++k) {
    FitReal v = A[static_cast<size_t>(k)];
    if (!ClampCoefficient(k, v)) continue;
    const VariableRec& var =
        MainBlock().Var(aVarNo[static_cast<size_t>(ROrderA[static_cast<size_t>(k)])]);
    const bool atLower = v <= var.Lower;
    if (atLower ? beta[static_cast<size_t>(k)] > 0 : beta[static_cast<size_t>(k)] < 0) continue;
    for (int l = 0; l < NPars; ++l) c(k, l) = c(l, k) = 0;
    c(k, k) = 1;
    beta[static_cast<size_t>(k)] = 0;
  }
  std::vector<FitReal> step;
  if (!GaussJordan(kFitUserEquation, c, NPars, step, beta, false)) {
    ClearError();
    return false;
  }
  FitReal predicted = 0;
  for (int k = 0; k < NPars; ++k) predicted += step[static_cast<size_t>(k)] * beta[static_cast<size_t>(k)];
  // Below 1E-14 of the chi-square each parameter is within a few 1E-7 of its
  // own uncertainty from the minimum: the digits a fit can claim, and still
  // above what derivatives of double evaluations resolve.
  return predicted <= 1E-14L * chi2Acc_ + chi2Floor_;
}

bool CurveFit::FitUserEquation() {
  if (userEqn_ == nullptr || NPars == 0) return false;
  CurveFitInfoRec& info = CurveFitInfo();
  BlockRec& main = MainBlock();
  A.assign(static_cast<size_t>(NPars), 0.0L);
  for (int k = 0; k < NPars; ++k)
    A[static_cast<size_t>(k)] = main.Var(aVarNo[static_cast<size_t>(ROrderA[static_cast<size_t>(k)])]).Guess;
  // Residuals near 1E-13 of the values are the round-off of the model's
  // evaluation: a chi-square below that level counts as zero.
  chi2Floor_ = 0;
  for (double v : y_) chi2Floor_ += static_cast<FitReal>(v) * v * 1E-26L;
  fineSteps_ = false;
  lambda_ = -1;
  LevenbergMarquardtStep(false);
  int i = 0, small = 0;
  int stopMessage = 0;
  Converged = false;
  while (ErrorState == 0 && !Converged && stopMessage == 0 && i <= info.MaxIt) {
    ++i;
    const FitReal old = chi2Acc_;
    if (!LevenbergMarquardtStep(false)) break;
    bool stalled = false, smallStep = false;
    if (chi2Acc_ < old) {
      smallStep = old - chi2Acc_ <= info.Tol * chi2Acc_ + chi2Floor_;
      small = smallStep ? std::max(small, 0) + 1 : 0;
    } else {
      --small;
      stalled = small < -2 * NPars;
    }
    if (!fineSteps_) {
      if (smallStep || stalled) {
        // The first derivatives, by differences of 0.5 % of each coefficient,
        // are too coarse to place the minimum itself: near it they are taken
        // with steps fit for double precision, and the search goes on.
        fineSteps_ = true;
        BuildCurvature(A, alpha_, beta_, chi2_);
        if (ErrorState != 0) break;
        chi2Acc_ = chi2_;
        lambda_ = std::min(lambda_, static_cast<FitReal>(0.001L));
        small = 0;
      }
    } else if ((smallStep || chi2Acc_ >= old) && NearMinimum()) {
      // The chi-square no longer falls by more than the tolerance and the
      // step to its minimum would not lower it either.
      Converged = true;
    } else if (stalled) {
      stopMessage = kMsgFitNoFurtherDecrease;
    }
    CheckUserAbort();
  }
  info.Iters = i;
  if (ErrorState == 0 && stopMessage == 0 && !Converged) stopMessage = kMsgTooManyIterations;
  const int stepError = ErrorState;
  for (int k = 0; k < NPars; ++k)
    main.Var(aVarNo[static_cast<size_t>(ROrderA[static_cast<size_t>(k)])]).Value =
        static_cast<double>(A[static_cast<size_t>(k)]);
  ClearError();
  // The standard errors come from the inverse of the curvature itself: the
  // damping grown by the last rejected steps would shrink them.
  lambda_ = 0;
  LevenbergMarquardtStep(true);
  int err = stepError != 0 ? stepError : ErrorState;
  if (err != 0) {
    Converged = false;
    if (err != kMsgCancelled) ReportEquationError(err, -1, -1, 0);
    ClearError();
    return true;
  }
  if (stopMessage != 0) ShowFitMessage(stopMessage, kAlertInformation);
  return true;
}

void CurveFit::ComputeStatistics() {
  const int form = CurveFitInfo().Button;
  Stats = ComputeFitStatistics(form, y_.data(), N(), false, true,
                               [&](int i) { return YPredicted(x_[static_cast<size_t>(i)]); });
  ClearError();
  StdError.assign(static_cast<size_t>(NPars), 0.0L);
  for (int k = 0; k < NPars && k < MX.Size(); ++k) {
    const FitReal spread = (form == kFitExponential || form == kFitPower) && k == 1 ? Stats.RmsLn : Stats.Rms;
    StdError[static_cast<size_t>(k)] = FitSqrt(MX(k, k)) * spread;
  }
}

}  // namespace zor
