#include "analyses/fit/curve_fit.h"

#include <algorithm>
#include <cmath>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/numformat.h"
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

void CurveFit::SetPoints(std::vector<double> x, std::vector<double> y) {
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
    return -static_cast<FitReal>(EvaluateEquation(*userEqn_));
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
  std::vector<FitReal> b;
  BuildNormalEquations(form, m, x_.data(), y_.data(), N(), mx, b);
  NPars = m + 1;
  for (int i = 0; i < NPars && i < kMaxFitCoefficients; ++i) ROrderA[static_cast<size_t>(i)] = i;
  std::vector<FitReal> a = A;
  if (!GaussJordan(form, mx, NPars, a, b)) {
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
      if (std::fabs(held) > 1E-6) {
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
  if (ErrorState != 0) return false;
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

bool CurveFit::FitUserEquation() {
  if (userEqn_ == nullptr || NPars == 0) return false;
  CurveFitInfoRec& info = CurveFitInfo();
  BlockRec& main = MainBlock();
  A.assign(static_cast<size_t>(NPars), 0.0L);
  for (int k = 0; k < NPars; ++k)
    A[static_cast<size_t>(k)] = main.Var(aVarNo[static_cast<size_t>(ROrderA[static_cast<size_t>(k)])]).Guess;
  lambda_ = -1;
  LevenbergMarquardtStep(false);
  int i = 0, small = 0;
  bool stopped = false;
  bool settled = false;
  while (ErrorState == 0 && !settled && !stopped && i <= info.MaxIt) {
    ++i;
    const FitReal old = chi2_;
    if (!LevenbergMarquardtStep(false)) break;
    if (chi2_ < old) {
      // A decrease is progress; three small ones in a row mean convergence.
      if (old - chi2_ <= info.Tol * chi2_) {
        if (small >= 2) settled = true;
        else small = std::max(small, 0) + 1;
      } else {
        small = 0;
      }
    } else {
      --small;
      if (small < -2 * NPars) stopped = true;
    }
    CheckUserAbort();
  }
  info.Iters = i;
  Converged = i <= info.MaxIt && ErrorState == 0;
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
    if (err != kMsgCancelled) ReportEquationError(err, -1, -1, 0);
    ClearError();
    return true;
  }
  if (i > info.MaxIt) ShowFitMessage(kMsgTooManyIterations, kAlertInformation);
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
