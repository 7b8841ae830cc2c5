// The searches over several free variables (conjugate directions, variable
// metric, Nelder-Mead simplex) and the choice of the engine for a run.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <cmath>
#include <vector>

#include "analyses/minmax/minmax_run.h"
#include "core/abort.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/random.h"
#include "core/run_context.h"

namespace zor {

namespace {

using Vec = std::vector<double>;

bool Stopped() { return ErrorState > 0 || AbortFlag; }

// A start value of exactly 0 is replaced by a point inside the bounds.
double StartValue(const MinMaxRun& run, int i) {
  const double v = run.model.Value(i);
  const double lo = run.model.Lower(i), hi = run.model.Upper(i);
  if (v == 0 && std::isfinite(lo) && std::isfinite(hi)) return 0.34 * lo + 0.66 * hi;
  return v;
}

double Clamp(const MinMaxRun& run, int i, double v) {
  if (v < run.model.Lower(i)) v = run.model.Lower(i);
  if (v > run.model.Upper(i)) v = run.model.Upper(i);
  return v;
}

}  // namespace

// The engines end with the equations solved at the best point; a cancel
// does not stop this last solution.
void SolveAtBestPoint(MinMaxRun& run) {
  if (run.bestValue >= PenaltyCeiling()) return;  // no point ever solved
  for (int i = 0; i < run.n(); ++i) run.model.SetValue(i, run.bestPoint[static_cast<size_t>(i)]);
  // The error that ended the search (a cancel, the call limit, a failed
  // point with "Stop if error occurs") stays for the caller; the solution at
  // the best point is made regardless.
  const bool abort = AbortFlag;
  const int error = ErrorState;
  const std::string stored = StoredMessageText;
  AbortFlag = false;
  ClearError();
  const Vec best = run.bestPoint;
  {
    const ResolvingBestScope again(run);
    EvaluateObjective(run, best);
  }
  if (ErrorState <= 0) {
    ErrorState = error;
    StoredMessageText = stored;
  }
  AbortFlag = abort;
}

void ConjugateDirectionSearch(MinMaxRun& run) {
  const int n = run.n();
  const size_t N = static_cast<size_t>(n);
  run.x0.assign(N, 0);
  for (int i = 0; i < n; ++i) run.x0[static_cast<size_t>(i)] = StartValue(run, i);
  std::vector<Vec> dirs(N, Vec(N, 0));
  auto reset = [&] {
    for (size_t k = 0; k < N; ++k) {
      std::fill(dirs[k].begin(), dirs[k].end(), 0.0);
      dirs[k][k] = 1;
    }
  };
  reset();
  run.d = dirs[N - 1];
  double fret = EvaluateLineObjective(run, 0);
  int counter = 0;
  while (!Stopped() && !RaiseCallLimit(run)) {
    if (++counter > n + 1) {
      counter = 1;
      reset();
    }
    const Vec p = run.x0;
    const double fstart = fret;
    for (size_t k = 0; k < N && !Stopped(); ++k) {
      run.d = dirs[N - 1 - k];
      LineMinimize(run, fret);
    }
    if (Stopped()) break;
    run.d = dirs[N - 1];
    LineMinimize(run, fret);
    Vec step(N);
    double sum = 0;
    for (size_t i = 0; i < N; ++i) {
      step[i] = run.x0[i] - p[i];
      sum += step[i] * step[i];
    }
    const double norm = sum == 0 ? 1.0 : std::sqrt(sum);
    for (double& v : step) v /= norm;
    for (size_t k = 0; k + 1 < N; ++k) dirs[k] = dirs[k + 1];
    dirs[N - 1] = step;
    // The whole iteration's move is tested, coordinate by coordinate: the
    // last line search alone can be short in a curved valley while the
    // iteration still moves the point a long way.
    run.d = step;
    // With no trial point solved there is no valley to follow: the penalties
    // alone would move the point about until the call limit. An iteration
    // that gains nothing beyond the rounding of the objective has arrived
    // too, whatever its steps: about an optimum where a variable is 0 the
    // steps, relative to that value, could never be small enough.
    const bool noGain = !(fret < fstart - 1e-10 * std::fabs(fstart));
    if (LineStepConverged(run, norm) || noGain || run.bestValue >= PenaltyCeiling()) {
      fret = EvaluateObjective(run, run.x0);
      break;
    }
  }
  SolveAtBestPoint(run);
}

namespace {

double PerturbedValue(const MinMaxRun& run, int i, double v, double h) {
  const double t = std::fabs(v) <= 1e-10 ? h : (1 + h) * v;
  if (t < run.model.Lower(i)) return run.model.Lower(i) + 1e-20;
  if (t > run.model.Upper(i)) return run.model.Upper(i) - 1e-20;
  return t;
}

// Differences of the objective at x0; the solves count as calls but give no
// best point or log line. Central differences take two solves per variable;
// forward ones take one from f0, the value at x0, and serve while the search
// is far from the optimum, where their error of half a step's curvature
// does not matter. A side whose solution failed gives no value: the
// difference is taken on the other side, and a variable with neither gets
// no slope, so that a failed solve never steers the search (its objective
// is whatever the failed iteration left, NaN included). The call limit
// holds here as at every other solve of the search.
void NumericalGradient(MinMaxRun& run, Vec& g, bool central, double f0) {
  const int n = run.n();
  for (int i = 0; i < n; ++i) run.model.SetValue(i, Clamp(run, i, run.x0[static_cast<size_t>(i)]));
  const double nan = std::nan("");
  auto solveAt = [&](int i, double x) {
    run.model.SetValue(i, x);
    run.trialFailed = false;
    if (ErrorState <= 0 && run.model.HasUnknowns()) SolveAtTrialPoint(run);
    if (ErrorState > 0 || run.trialFailed || run.model.ResidualsTooLarge()) return nan;
    const double f = run.sign * run.model.Objective();
    return std::isfinite(f) && std::fabs(f) < PenaltyCeiling() ? f : nan;
  };
  const bool haveF0 = std::isfinite(f0) && std::fabs(f0) < PenaltyCeiling();
  auto slope = [](double fa, double xa, double fb, double xb) {
    return std::isfinite(fa) && std::isfinite(fb) && xa != xb ? (fa - fb) / (xa - xb) : std::nan("");
  };
  for (int i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    g[k] = 0;
    if (RaiseCallLimit(run) || AbortFlag) continue;
    const double v = run.model.Value(i);
    const double f00 = haveF0 ? f0 : nan;
    double s = nan;
    if (central) {
      const double x1 = PerturbedValue(run, i, v, -1e-4);
      const double f1 = solveAt(i, x1);
      const double x2 = PerturbedValue(run, i, v, 1e-4);
      const double f2 = !RaiseCallLimit(run) ? solveAt(i, x2) : nan;
      s = slope(f1, x1, f2, x2);
      if (std::isnan(s)) s = slope(f1, x1, f00, v);
      if (std::isnan(s)) s = slope(f2, x2, f00, v);
    } else {
      // Forward, or backward where the upper limit is in the way or the
      // forward point fails.
      double x1 = PerturbedValue(run, i, v, 1e-4);
      if (x1 <= v) x1 = PerturbedValue(run, i, v, -1e-4);
      s = slope(solveAt(i, x1), x1, f00, v);
      const double x2 = PerturbedValue(run, i, v, -1e-4);
      if (std::isnan(s) && haveF0 && x2 != x1 && x2 != v && !RaiseCallLimit(run)) s = slope(solveAt(i, x2), x2, f00, v);
    }
    g[k] = std::isfinite(s) ? s : 0.0;
    run.model.SetValue(i, v);
  }
  // The solves left the failures of their own points behind: they are no
  // trial points of the search.
  run.trialFailed = false;
}

}  // namespace

void VariableMetricSearch(MinMaxRun& run) {
  const int n = run.n();
  const size_t N = static_cast<size_t>(n);
  std::vector<Vec> H(N, Vec(N, 0));
  run.x0.assign(N, 0);
  for (int i = 0; i < n; ++i) run.x0[static_cast<size_t>(i)] = StartValue(run, i);
  double fp = EvaluateObjective(run, run.x0);
  Vec g(N), dg(N), hdg(N), u(N);
  // Forward differences while the search is far from the optimum; central
  // ones (twice the solves, no error of the curvature) once it closes in.
  bool central = false;
  NumericalGradient(run, g, central, fp);
  int counter = 0;
  // The metric starts from the variables' own scales: with values of very
  // different sizes a plain steepest descent crawls along the larger ones.
  auto resetH = [&] {
    for (size_t i = 0; i < N; ++i) {
      const double s = std::fabs(run.x0[i]) > 1e-10 ? std::fabs(run.x0[i]) : 1.0;
      for (size_t j = 0; j < N; ++j) H[i][j] = i == j ? s * s : 0.0;
    }
    counter = 0;
  };
  resetH();
  // A variable at a limit whose gradient points out of the box is held
  // there: the gradient, its changes and the direction are projected onto
  // the other variables, so that the search goes on along them instead of
  // stalling against the limit. A line search that the limit cut short
  // leaves the variable at the limit up to the rounding of the step: it is
  // put on the limit.
  std::vector<bool> held(N, false);
  auto holdAtLimits = [&] {
    bool changed = false;
    for (size_t i = 0; i < N; ++i) {
      const int k = static_cast<int>(i);
      const double lo = run.model.Lower(k), hi = run.model.Upper(k);
      auto near = [&](double b) {
        return std::isfinite(b) && std::fabs(run.x0[i] - b) <= 1e-10 * std::max(1.0, std::fabs(b));
      };
      if (g[i] > 0 && near(lo)) run.x0[i] = lo;
      if (g[i] < 0 && near(hi)) run.x0[i] = hi;
      const bool h = (run.x0[i] <= lo && g[i] > 0) || (run.x0[i] >= hi && g[i] < 0);
      if (h != held[i]) changed = true;
      held[i] = h;
    }
    return changed;
  };
  auto heldGradient = [&](const Vec& v) {
    Vec p = v;
    for (size_t i = 0; i < N; ++i)
      if (held[i]) p[i] = 0;
    return p;
  };
  // d = -H g over the free variables; steepest descent when that is no descent.
  auto direction = [&] {
    const Vec gp = heldGradient(g);
    double slope = 0;
    for (size_t i = 0; i < N; ++i) {
      double s = 0;
      for (size_t j = 0; j < N; ++j) s += H[i][j] * gp[j];
      run.d[i] = held[i] ? 0.0 : -s;
      slope += run.d[i] * gp[i];
    }
    if (!(slope < 0)) {
      resetH();
      for (size_t i = 0; i < N; ++i) run.d[i] = -H[i][i] * gp[i];
    }
  };
  run.d.assign(N, 0);
  holdAtLimits();
  direction();
  bool restarted = false;
  while (!Stopped()) {
    // Every variable held at a limit that the gradient pushes it against:
    // no direction is left, and the point is the search's answer (the
    // optimality check then tries the steps into the range).
    if (std::all_of(run.d.begin(), run.d.end(), [](double v) { return v == 0; })) break;
    if (RaiseCallLimit(run)) break;
    ++counter;
    double fret = 0;
    LineMinimize(run, fret);
    if (Stopped()) break;
    // A step far within the tolerance of the variables (its square, relative
    // to each value) ends the search as no progress of the objective does:
    // near an optimum whose value is 0 the objective's relative change stays
    // large however close the steps get. Steps of the tolerance itself are
    // too coarse for that: along a curved valley they still gain.
    const double fine = run.rec.Tolerance * run.rec.Tolerance;
    bool stepConverged = fine > 0;
    for (size_t i = 0; i < N && stepConverged; ++i)
      stepConverged = std::fabs(run.d[i]) <= fine * std::max(std::fabs(run.x0[i]), 1e-10);
    if (stepConverged || 2 * std::fabs(fret - fp) <= 1e-7 * (std::fabs(fret) + std::fabs(fp) + 1e-15)) {
      // No progress along this direction: once more along the steepest
      // descent of the free variables, with central differences, before
      // the search ends, since a stale metric, a forward difference or a
      // limit just reached can stop it short.
      if (restarted && central) break;
      restarted = true;
      central = true;
      fp = fret;
      NumericalGradient(run, g, central, fret);
      holdAtLimits();
      resetH();
      const Vec gp = heldGradient(g);
      bool any = false;
      for (size_t i = 0; i < N; ++i) {
        run.d[i] = -H[i][i] * gp[i];
        any = any || run.d[i] != 0;
      }
      if (!any) break;
      continue;
    }
    restarted = false;
    // Close to the optimum the steps gain little: the gradient's error of
    // half a step's curvature would steer them.
    if (2 * std::fabs(fret - fp) <= 1e-4 * (std::fabs(fret) + std::fabs(fp) + 1e-15)) central = true;
    dg = g;
    NumericalGradient(run, g, central, fret);
    if (holdAtLimits()) {
      // The set of variables held at their limits changed: the metric
      // learnt over the old set no longer applies.
      resetH();
      fp = fret;
      direction();
      continue;
    }
    for (size_t i = 0; i < N; ++i) dg[i] = held[i] ? 0.0 : g[i] - dg[i];
    double fac = 0, fae = 0;
    for (size_t i = 0; i < N; ++i) {
      hdg[i] = 0;
      for (size_t j = 0; j < N; ++j) hdg[i] += H[i][j] * dg[j];
    }
    for (size_t i = 0; i < N; ++i) {
      fac += dg[i] * run.d[i];
      fae += dg[i] * hdg[i];
    }
    if (std::fabs(fac) < 1e-30) {
      fac = 1e-6;
      counter = n + 1;
    }
    fac = 1 / fac;
    if (std::fabs(fae) < 1e-30) {
      fae = 1e-6;
      counter = n + 1;
    }
    const double fad = 1 / fae;
    for (size_t i = 0; i < N; ++i) u[i] = fac * run.d[i] - fad * hdg[i];
    if (counter > n && fret < fp) {
      resetH();
    } else {
      for (size_t i = 0; i < N; ++i)
        for (size_t j = 0; j < N; ++j)
          H[i][j] += fac * run.d[i] * run.d[j] - fad * hdg[i] * hdg[j] + fae * u[i] * u[j];
    }
    fp = fret;
    direction();
  }
  SolveAtBestPoint(run);
}

// ---- Nelder-Mead ----

namespace {

struct Simplex {
  std::vector<Vec> V;
  Vec f;
  size_t lo = 0, hi = 0, sb = 0, sw = 0;
  Vec C, R;
  double fR = 0;
};

bool ClampToBoundsChanged(const MinMaxRun& run, Vec& p) {
  bool changed = false;
  for (int i = 0; i < run.n(); ++i) {
    double& v = p[static_cast<size_t>(i)];
    const double c = Clamp(run, i, v);
    if (c != v) {
      v = c;
      changed = true;
    }
  }
  return changed;
}

void RankSimplex(Simplex& s) {
  const size_t m = s.f.size();
  s.lo = s.hi = 0;
  for (size_t k = 1; k < m; ++k) {
    if (s.f[k] < s.f[s.lo]) s.lo = k;
    if (s.f[k] > s.f[s.hi]) s.hi = k;
  }
  s.sb = s.hi;
  s.sw = s.lo;
  for (size_t k = 0; k < m; ++k) {
    if (k != s.lo && s.f[k] < s.f[s.sb]) s.sb = k;
    if (k != s.hi && s.f[k] > s.f[s.sw]) s.sw = k;
  }
}

// The step from `from` through `base` to p = 2 base - from, shortened along
// that line to the last point within the box where the full step would
// leave it: p = base + s (base - from) with the largest s <= 1 that keeps
// every coordinate within its limits. base lies within the box (a mean of
// points within it, or one of them), so s >= 0 always exists; the clamped
// coordinates alone would put the point off the line (a corner of the box
// the simplex never came near).
void ShortenStep(const MinMaxRun& run, Vec& p, const Vec& base, const Vec& from) {
  if (!ClampToBoundsChanged(run, p)) return;
  double s = 1;
  for (size_t j = 0; j < p.size(); ++j) {
    const double step = base[j] - from[j];
    if (step == 0) continue;
    const int i = static_cast<int>(j);
    const double room = (step > 0 ? run.model.Upper(i) : run.model.Lower(i)) - base[j];
    s = std::min(s, std::max(0.0, room / step));
  }
  for (size_t j = 0; j < p.size(); ++j) p[j] = Clamp(run, static_cast<int>(j), base[j] + s * (base[j] - from[j]));
}

void ReflectWorstVertex(MinMaxRun& run, Simplex& s) {
  const size_t n = static_cast<size_t>(run.n());
  s.C.assign(n, 0);
  for (size_t j = 0; j < n; ++j) {
    double sum = 0;
    for (const Vec& v : s.V) sum += v[j];
    s.C[j] = (sum - s.V[s.hi][j]) / static_cast<double>(n);
  }
  s.R.assign(n, 0);
  for (size_t j = 0; j < n; ++j) s.R[j] = 2 * s.C[j] - s.V[s.hi][j];
  ShortenStep(run, s.R, s.C, s.V[s.hi]);
  s.fR = EvaluateObjective(run, s.R);
}

void NelderMeadStep(MinMaxRun& run, Simplex& s) {
  auto replaceByReflection = [&] {
    s.V[s.hi] = s.R;
    s.f[s.hi] = s.fR;
  };
  if (s.fR < s.f[s.sw]) {
    if (s.fR > s.f[s.sb]) {
      replaceByReflection();
      return;
    }
    // Each further point of the step is tried only within the call limit.
    if (CallBudgetSpent(run)) {
      replaceByReflection();
      return;
    }
    Vec E(s.R.size());
    for (size_t j = 0; j < E.size(); ++j) E[j] = 2 * s.R[j] - s.C[j];
    ShortenStep(run, E, s.R, s.C);
    const double fE = EvaluateObjective(run, E);
    if (fE < s.f[s.sb]) {
      s.V[s.hi] = E;
      s.f[s.hi] = fE;
    } else {
      replaceByReflection();
    }
    return;
  }
  if (s.fR < s.f[s.hi]) replaceByReflection();
  if (CallBudgetSpent(run)) return;
  Vec K(s.R.size());
  for (size_t j = 0; j < K.size(); ++j) K[j] = (s.V[s.hi][j] + s.C[j]) / 2;
  const double fK = EvaluateObjective(run, K);
  if (fK < s.f[s.hi]) {
    s.V[s.hi] = K;
    s.f[s.hi] = fK;
    return;
  }
  for (size_t k = 0; k < s.V.size() && !CallBudgetSpent(run); ++k) {
    if (k == s.lo) continue;
    for (size_t j = 0; j < K.size(); ++j) s.V[k][j] = (s.V[k][j] + s.V[s.lo][j]) / 2;
    s.f[k] = EvaluateObjective(run, s.V[k]);
  }
}

}  // namespace

void NelderMeadSearch(MinMaxRun& run) {
  const int n = run.n();
  const size_t N = static_cast<size_t>(n);
  Simplex s;
  s.V.assign(N + 1, Vec(N, 0));
  s.f.assign(N + 1, 0);
  for (int i = 0; i < n; ++i) s.V[0][static_cast<size_t>(i)] = run.model.Value(i);
  for (size_t k = 1; k <= N; ++k)
    for (int i = 0; i < n; ++i) {
      const double lo = run.model.Lower(i), hi = run.model.Upper(i);
      const double r = NextRandom();
      // An open bound gives no box to draw from: the vertex then lies
      // within the size of the start value around it.
      double v;
      if (std::isfinite(lo) && std::isfinite(hi)) {
        v = lo + r * (hi - lo);
      } else {
        const double v0 = s.V[0][static_cast<size_t>(i)];
        v = v0 + (2 * r - 1) * std::max(1.0, std::fabs(v0));
      }
      s.V[k][static_cast<size_t>(i)] = v;
    }
  for (size_t k = 0; k <= N; ++k) s.f[k] = EvaluateObjective(run, s.V[k]);
  RankSimplex(s);
  const double tol = run.rec.Tolerance;
  // The spread of the values is measured against the values the simplex
  // holds now: against the worst start value a wide first simplex would
  // stop the search long before the optimum. The vertices must agree too:
  // in a flat valley the values agree long before the simplex has closed in
  // on the optimum.
  auto spreadAboveTolerance = [&] {
    const double scale = std::max({std::fabs(s.f[s.lo]), std::fabs(s.f[s.hi]), tol});
    if (s.f[s.hi] > s.f[s.lo] + tol * scale) return true;
    for (int i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(i);
      const double lo = run.model.Lower(i), hi = run.model.Upper(i);
      const double floor = std::isfinite(hi - lo) ? tol * (hi - lo) : tol;
      const double lim = tol * std::max(std::fabs(s.V[s.lo][k]), floor);
      for (const Vec& v : s.V)
        if (std::fabs(v[k] - s.V[s.lo][k]) > lim) return true;
    }
    return false;
  };
  // A simplex that shrank onto a limit or a ridge can settle short of the
  // optimum: once it has converged it is drawn again around the best point,
  // and the search ends only when that fresh start finds nothing better.
  // A simplex whose vertices all lie on one point (shrunk onto a corner of
  // the limits) has nothing left to reflect: its evaluations are all the
  // point solved already.
  auto collapsed = [&] {
    for (const Vec& v : s.V)
      if (v != s.V[0]) return false;
    return true;
  };
  int restarts = 0;
  double settled = PenaltyCeiling();
  while (true) {
    // At least 5 steps per variable before the spread may end the search;
    // the call limit and a collapsed simplex end it in any case.
    for (int steps = 0; !CallBudgetSpent(run) && !collapsed() && (spreadAboveTolerance() || steps < 5 * n);
         ++steps) {
      if (ErrorState > 0 && !run.rec.StopIfError) ClearError();
      ReflectWorstVertex(run, s);
      NelderMeadStep(run, s);
      RankSimplex(s);
      if (ErrorState > 0 && run.rec.StopIfError) break;
      PollAbort();
      if (AbortFlag || run.stopRequested) break;  // the best point found is kept
    }
    // Passing the call limit is no failure of a point: it is reported below.
    if (ErrorState == kMsgCallLimitReached) ClearError();
    if (ErrorState > 0 || AbortFlag || run.stopRequested) break;
    const double best = s.f[s.lo];
    const bool improved = best < settled - tol * std::max(std::fabs(settled), tol);
    if (CallBudgetSpent(run)) {
      // The limit ended the search: its best point is not shown to be an
      // optimum within the tolerance, and it says so.
      run.unmet = CallLimitUnmet(run.callLimit);
      break;
    }
    // A fresh simplex that the calls left cannot pay for is not drawn: the
    // optimality check that follows keeps to the limit as well.
    if ((!improved && restarts > 0) || ++restarts > 20 || run.rec.CallCount + n > run.callLimit) break;
    settled = std::min(settled, best);
    const Vec b = s.V[s.lo];
    for (size_t k = 0; k <= N; ++k) {
      s.V[k] = b;
      if (k == 0) continue;
      const int i = static_cast<int>(k - 1);
      const double lo = run.model.Lower(i), hi = run.model.Upper(i);
      double h = 0.05 * std::max(std::fabs(b[k - 1]), 1e-3);
      if (std::isfinite(lo) && std::isfinite(hi)) h = 0.05 * (hi - lo);
      // Step inward from a limit.
      s.V[k][k - 1] = b[k - 1] + h <= hi ? b[k - 1] + h : b[k - 1] - h;
      s.V[k][k - 1] = Clamp(run, i, s.V[k][k - 1]);
      s.f[k] = EvaluateObjective(run, s.V[k]);
    }
    s.f[0] = best;
    RankSimplex(s);
  }
  SolveAtBestPoint(run);
}

// ---- The engine of a run ----

namespace {

// Whether y beats the best value f0 by more than the solutions' rounding.
bool Beats(double y, double f0) { return y < f0 - 1e-10 * std::fabs(f0); }
// The square root of the rounding of a double.
constexpr double kSqrtRounding = 1.4901161193847656e-08;

// The least value along free variable j from p, sought closely: p and its
// neighbours a tolerance step of j away, a bracket doubled downhill (at most
// a thousand steps away), then golden sections of the bracket until it is
// narrower than the rounding of j's value lets the objective tell. p moves
// to the least point found. The search ends as soon as a point beats f0 by
// more than the rounding, or once the bracket shows that no point in it can
// (the section taken as convex there, as about a valley's floor or a
// ridge). fp: the value at p, NaN when not known yet (then measured and
// kept). Answers the least value; inf when none solved.
double MinimumAlong(MinMaxRun& run, Vec& p, int j, double f0, double& fp, const std::function<bool()>& out) {
  const size_t k = static_cast<size_t>(j);
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double kGoldenPart = 0.3819660112501051;
  bool beat = false;
  double beatX = p[k], beatY = inf;
  auto at = [&](double x) {
    if (beat || out()) return inf;
    Vec q = p;
    q[k] = x;
    const double y = EvaluateObjective(run, q);
    if (run.trialFailed || ErrorState > 0) return inf;
    if (Beats(y, f0)) {
      beat = true;
      beatX = x;
      beatY = y;
    }
    return y;
  };
  const double x0 = p[k];
  const double h = ToleranceStep(run, j, x0);
  const double floor = std::max(kSqrtRounding * std::fabs(x0), 1e-4 * h);
  if (std::isnan(fp)) fp = at(x0);
  double m = x0, fm = fp;
  double a = Clamp(run, j, x0 - h), b = Clamp(run, j, x0 + h);
  double fa = a == m ? fm : at(a), fb = b == m ? fm : at(b);
  if (!beat && (fa < fm || fb < fm)) {
    // Downhill until the objective rises again: (back, m, ahead) brackets.
    const double dir = fa < fb ? -1.0 : 1.0;
    double back = m, fback = fm;
    m = dir < 0 ? a : b;
    fm = dir < 0 ? fa : fb;
    double ahead = m, fahead = fm;
    for (double step = 2 * h; step <= 1024 * h && !beat && !out(); step *= 2) {
      const double x = Clamp(run, j, m + dir * step);
      if (x == m) break;  // at a limit: the least point found is there
      const double y = at(x);
      if (y >= fm) {
        ahead = x;
        fahead = y;
        break;
      }
      back = m;
      fback = fm;
      m = x;
      fm = y;
    }
    if (ahead == m) {
      // No rise found: the bracket is one-sided.
      ahead = m;
      fahead = fm;
    }
    a = dir < 0 ? ahead : back;
    fa = dir < 0 ? fahead : fback;
    b = dir < 0 ? back : ahead;
    fb = dir < 0 ? fback : fahead;
  }
  while (!beat && !out() && b - a > floor && a < m && m < b) {
    if (std::isfinite(fa) && std::isfinite(fb)) {
      // On a convex section each side lies above the chord of the other
      // side produced: the least value within the bracket is no lower.
      const double right = (fb - fm) / (b - m), left = (fm - fa) / (m - a);
      const double bound = std::min(fm - right * (m - a), fm + left * (b - m));
      if (!Beats(bound, f0)) break;
    }
    const bool leftLarger = m - a > b - m;
    const double x = leftLarger ? m - kGoldenPart * (m - a) : m + kGoldenPart * (b - m);
    if (x == m) break;
    const double y = at(x);
    if (y < fm) {
      if (x < m) {
        b = m;
        fb = fm;
      } else {
        a = m;
        fa = fm;
      }
      m = x;
      fm = y;
    } else if (x < m) {
      a = x;
      fa = y;
    } else {
      b = x;
      fb = y;
    }
  }
  if (beat) {
    p[k] = beatX;
    return beatY;
  }
  p[k] = m;
  return fm;
}

// Steps from the best point along free variable i, each way in turn, the
// first step h, doubling while gains(p, f0) says the point p beat the best
// value f0 it started from. Answers whether a step was taken (the other way
// is then not tried: it can only be worse), counting the steps in moves.
bool StepAlongWhileGaining(MinMaxRun& run, int i, double h0, int& moves, int maxMoves,
                           const std::function<bool()>& out,
                           const std::function<bool(const Vec&, double)>& gains) {
  const size_t k = static_cast<size_t>(i);
  for (const double sign : {-1.0, 1.0}) {
    double h = h0;
    bool took = false;
    while (!out() && moves < maxMoves) {
      Vec p = run.bestPoint;
      p[k] = Clamp(run, i, p[k] + sign * h);
      if (p[k] == run.bestPoint[k]) break;
      if (!gains(p, run.bestValue)) break;
      took = true;
      ++moves;
      h *= 2;
    }
    if (took) return true;
  }
  return false;
}

// On a ridge (a kink of the objective that the optimum lies along, across
// no single variable) no step along one variable improves, though a step
// along one with another following it does: each variable is stepped by its
// tolerance, doubling while that gains, and each other variable then sought
// closely for its least value. The probe spends only the calls left; answers
// whether it moved the best point, counting its moves.
bool RidgeStepImproves(MinMaxRun& run, int& moves, int maxMoves, const std::function<bool()>& out) {
  const int n = run.n();
  for (int i = 0; i < n && !out() && moves < maxMoves; ++i) {
    // Each other variable in turn follows to its least value.
    const auto followed = [&](const Vec& p, double f0) {
      double fp = std::numeric_limits<double>::quiet_NaN();
      for (int j = 0; j < n && !out(); ++j) {
        if (j == i) continue;
        Vec q = p;
        if (Beats(MinimumAlong(run, q, j, f0, fp, out), f0)) return true;
      }
      return false;
    };
    if (StepAlongWhileGaining(run, i, ToleranceStep(run, i, run.bestPoint[static_cast<size_t>(i)]), moves, maxMoves,
                              out, followed))
      return true;
  }
  return false;
}

// The step of the optimality check along free variable i at value x: the
// tolerance, but never below the square root of the rounding, since a gain
// that Beats counts needs at least that step (a finer tolerance would make
// every point look like an optimum).
double CheckStep(const MinMaxRun& run, int i, double x) {
  const double tolStep = ToleranceStep(run, i, x);
  return std::max(tolStep, tolStep / run.rec.Tolerance * kSqrtRounding);
}

// Points the check solved from the best point, with their values: the kink
// probe reads the steps along each variable from them instead of solving
// them again.
struct KnownValues {
  std::vector<Vec> x;
  Vec f;
  void Add(const Vec& p, double y) {
    x.push_back(p);
    f.push_back(y);
  }
  const double* Find(const Vec& p) const {
    for (size_t k = 0; k < x.size(); ++k)
      if (x[k] == p) return &f[k];
    return nullptr;
  }
};

double Dot(const Vec& a, const Vec& b) {
  double s = 0;
  for (size_t j = 0; j < a.size(); ++j) s += a[j] * b[j];
  return s;
}

// The weights v (summing to 1) of the points S of P whose combination lies
// nearest the origin within their affine hull; false when the points are
// affinely dependent to the rounding.
bool AffineNearest(const std::vector<Vec>& P, const std::vector<size_t>& S, Vec& v) {
  const size_t s = S.size(), m = s + 1;
  // [P_S'P_S 1; 1' 0] [v; l] = [0; 1]
  std::vector<Vec> A(m, Vec(m + 1, 0.0));
  double scale = 0;
  for (size_t a = 0; a < s; ++a) {
    for (size_t b = 0; b < s; ++b) A[a][b] = Dot(P[S[a]], P[S[b]]);
    scale = std::max(scale, A[a][a]);
    A[a][s] = 1;
    A[s][a] = 1;
  }
  A[s][m] = 1;
  for (size_t c = 0; c < m; ++c) {
    size_t piv = c;
    for (size_t r = c + 1; r < m; ++r)
      if (std::fabs(A[r][c]) > std::fabs(A[piv][c])) piv = r;
    if (!(std::fabs(A[piv][c]) > 1e-13 * std::max(scale, 1e-300))) return false;
    std::swap(A[c], A[piv]);
    for (size_t r = 0; r < m; ++r) {
      if (r == c || A[r][c] == 0) continue;
      const double q = A[r][c] / A[c][c];
      for (size_t k = c; k <= m; ++k) A[r][k] -= q * A[c][k];
    }
  }
  v.assign(s, 0);
  for (size_t a = 0; a < s; ++a) v[a] = A[a][m] / A[a][a];
  return true;
}

// The point nearest the origin in the convex hull of the points P, by
// Wolfe's algorithm: a corral of the points, its nearest point, and the
// point of P farthest towards the origin from it added until none is.
Vec NearestInHull(const std::vector<Vec>& P) {
  size_t first = 0;
  double scale = 0;
  for (size_t j = 0; j < P.size(); ++j) {
    scale = std::max(scale, Dot(P[j], P[j]));
    if (Dot(P[j], P[j]) < Dot(P[first], P[first])) first = j;
  }
  std::vector<size_t> S{first};
  Vec w{1.0};
  Vec x = P[first];
  auto combine = [&] {
    std::fill(x.begin(), x.end(), 0.0);
    for (size_t a = 0; a < S.size(); ++a)
      for (size_t j = 0; j < x.size(); ++j) x[j] += w[a] * P[S[a]][j];
  };
  for (int major = 0; major < 100; ++major) {
    size_t far = 0;
    for (size_t j = 1; j < P.size(); ++j)
      if (Dot(x, P[j]) < Dot(x, P[far])) far = j;
    if (Dot(x, x) - Dot(x, P[far]) <= 1e-12 * scale) break;
    if (std::find(S.begin(), S.end(), far) != S.end()) break;  // the rounding: no further progress
    S.push_back(far);
    w.push_back(0);
    for (int minor = 0; minor < 100; ++minor) {
      Vec v;
      if (!AffineNearest(P, S, v)) return x;
      if (std::all_of(v.begin(), v.end(), [](double c) { return c > 1e-14; })) {
        w = v;
        break;
      }
      // Towards the affine point as far as the weights stay at or above 0;
      // the points whose weight reaches 0 leave the corral.
      double theta = 1;
      for (size_t a = 0; a < S.size(); ++a)
        if (v[a] <= 1e-14 && w[a] - v[a] > 0) theta = std::min(theta, w[a] / (w[a] - v[a]));
      for (size_t a = 0; a < S.size(); ++a) w[a] += theta * (v[a] - w[a]);
      size_t keep = 0;
      for (size_t a = 0; a < S.size(); ++a) {
        if (w[a] <= 1e-14) continue;
        S[keep] = S[a];
        w[keep] = w[a];
        ++keep;
      }
      if (keep == 0) {
        S.assign(1, far);
        w.assign(1, 1.0);
        break;
      }
      S.resize(keep);
      w.resize(keep);
    }
    double sum = 0;
    for (const double c : w) sum += c;
    for (double& c : w) c /= sum;
    combine();
  }
  return x;
}

// Steps of t d from the best point, t doubling from t0 while each gains on
// the best value it started from; answers whether one was taken.
bool WalkWhileGaining(MinMaxRun& run, const Vec& d, double t0, int& moves, int maxMoves,
                      const std::function<bool()>& out) {
  bool took = false;
  for (double t = t0; !out() && moves < maxMoves; t *= 2) {
    Vec p = run.bestPoint;
    for (int j = 0; j < run.n(); ++j) {
      const size_t k = static_cast<size_t>(j);
      p[k] = Clamp(run, j, p[k] + t * d[k]);
    }
    if (p == run.bestPoint) break;
    const double f0 = run.bestValue;
    const double y = EvaluateObjective(run, p);
    if (run.trialFailed || ErrorState > 0 || !Beats(y, f0)) break;
    took = true;
    ++moves;
  }
  return took;
}

// A ridge along which two or more other variables must follow a step at
// once: no step along one variable, nor along one with another following,
// improves, though the objective falls along the ridge. Such a ridge is a
// kink of the objective across each of those variables: a step of the
// check's size each way raises it, and twice the step raises it about
// twice as much, where about a smooth minimum it would rise four times as
// much. Over the kinked variables alone, the way down along the ridge is
// found as the steepest descent of a polyhedral function: the gradients
// measured just beyond the best point along the way tried last (each a
// side of a kink) gather, and the next way tried is against the least
// combination of them; when no combination is left, the point is an
// optimum across the kinks. A way that gains is walked while it gains and
// kept (dir) for the next check: along a ridge it gains again. Smooth
// objectives pay one solution per variable whose steps both rose (a few
// more where a value about 0 needs a larger step to show anything); known
// holds the steps the check took already. Answers whether it moved the best
// point, counting its moves; it spends only the calls left.
bool KinkRidgeStepImproves(MinMaxRun& run, const KnownValues& known, Vec& dir, int& moves, int maxMoves,
                           const std::function<bool()>& out) {
  const int n = run.n();
  const Vec b = run.bestPoint;
  const double f0 = run.bestValue;
  bool failed = false;
  auto value = [&](const Vec& p) {
    if (const double* f = known.Find(p)) return *f;
    const double y = EvaluateObjective(run, p);
    if (run.trialFailed || ErrorState > 0) failed = true;
    return y;
  };
  // Any point solved on the way that beats the best value moves it (the
  // kinks' own places, below, beat it by design and are gathered first).
  double reached = f0;
  auto moved = [&] {
    if (!Beats(run.bestValue, reached)) return false;
    ++moves;
    return true;
  };
  if (!dir.empty() && !out()) {
    const Vec kept = dir;
    dir.clear();
    if (WalkWhileGaining(run, kept, 1, moves, maxMoves, out)) {
      dir = kept;
      return true;
    }
    if (moved()) return true;
  }
  // The point d from the best point, within the limits.
  auto at = [&](const Vec& d) {
    Vec p = b;
    for (int j = 0; j < n; ++j) {
      const size_t k = static_cast<size_t>(j);
      p[k] = Clamp(run, j, b[k] + d[k]);
    }
    return p;
  };
  // The kinked variables, with their check steps and the slopes across in
  // units of them. A variable at a limit has one side: its steps into the
  // range serve.
  std::vector<int> K;
  Vec h, slope, w;
  std::vector<bool> down, upward;  // whether the limits leave room either way
  struct Maybe {
    int i;
    double h, slope, w;
    bool down, upward;
  };
  std::vector<Maybe> maybe;  // variables whose both steps rose, but not as a lone kink
  Vec toKinks(static_cast<size_t>(n), 0.0);
  int onto = 0;
  for (int i = 0; i < n && !out(); ++i) {
    const size_t k = static_cast<size_t>(i);
    double hi = CheckStep(run, i, b[k]);
    // The point s steps along i from the best point; false beyond a limit.
    auto along = [&](double s, Vec& p) {
      p = b;
      p[k] = b[k] + s * hi;
      return p[k] != b[k] && Clamp(run, i, p[k]) == p[k];
    };
    Vec lo, up, twice, other;
    bool hasLo = false, hasUp = false;
    double flo = 0, fup = 0;
    // A value about 0 (within the limits) takes a step of the tolerance
    // relative to it, or of a small part of its range, which may move the
    // objective by little more than its rounding: such a step grows until
    // the objective shows it clearly.
    const double range = run.model.Upper(i) - run.model.Lower(i);
    const bool nearZero = ToleranceStep(run, i, b[k]) > run.rec.Tolerance * std::fabs(b[k]) ||
                          (std::isfinite(range) && std::fabs(b[k]) < 1e-3 * range);
    const double clear = 1e-7 * std::fabs(f0);
    for (int grown = 0;; ++grown, hi *= 4) {
      hasLo = along(-1, lo);
      hasUp = along(1, up);
      if (!hasLo && !hasUp) break;
      flo = hasLo ? value(lo) : 0.0;
      if (failed || out()) return moved();
      if (moved()) return true;
      fup = hasUp ? value(up) : 0.0;
      if (failed || out()) return moved();
      if (moved()) return true;
      const bool flat = !(flo > f0 + clear) && !(fup > f0 + clear);
      if (!nearZero || !hasLo || !hasUp || !flat || grown == 16) break;
    }
    if (!hasLo && !hasUp) continue;
    if ((hasLo && !Beats(f0, flo)) || (hasUp && !Beats(f0, fup))) continue;
    // Twice the step on the side that rose more: the best point may lie
    // short of the kink by less than a step, and the step on the other side
    // then crosses it part of the way. About a smooth minimum that side
    // rises three to four times as much at twice the step.
    const double sign = !hasLo || (hasUp && fup >= flo) ? 1.0 : -1.0;
    const double f1 = sign > 0 ? fup : flo;
    if (!along(2 * sign, twice)) continue;
    const double f2 = value(twice);
    if (moved()) return true;
    if (failed || out()) return false;
    // Slope across and the unit in which the kink rises by 1.
    const double rise = hasLo && hasUp ? (fup + flo) / 2 - f0 : f1 - f0;
    const double across = (hasLo && hasUp ? (fup - flo) / 2 : sign * (f1 - f0)) / hi;
    if (!(f2 - f0 < 2.5 * (f1 - f0))) {
      // Rising more than that at twice the step: a smooth minimum, or a
      // kink with a second one within two steps (where several kinks meet,
      // as at the corners of a fit of least absolute deviations). Such a
      // variable joins the way along the ridge when the kinked ones alone
      // find none.
      maybe.push_back({i, hi, across, hi / rise, hasLo, hasUp});
      continue;
    }
    K.push_back(i);
    h.push_back(hi);
    down.push_back(hasLo);
    upward.push_back(hasUp);
    slope.push_back(across);
    w.push_back(hi / rise);
    // The kink itself, where the lines through the steps on either side
    // meet: a best point off it by less than a step lies short of the
    // ridge's floor, which the steps of the check pass over.
    if (!hasLo || !hasUp || !along(-2 * sign, other)) continue;
    const double fo = sign > 0 ? flo : fup;
    const double f2o = value(other);
    if (moved()) return true;
    if (failed || out()) return false;
    const double m1 = (f2 - f1) * sign, c1 = f1 - m1 * sign;
    const double m2 = -(f2o - fo) * sign, c2 = fo + m2 * sign;
    if (!(m1 != m2)) continue;
    const double t = (c2 - c1) / (m1 - m2);
    Vec p;
    if (!(std::fabs(t) < 1) || !along(t, p)) continue;
    const double fk = value(p);
    if (failed || out()) break;
    if (Beats(fk, f0)) {
      toKinks[k] = p[k] - b[k];
      ++onto;
      reached = std::min(reached, run.bestValue);
    }
  }
  // The places of the kinks each variable found, taken together: each
  // variable's own puts the point onto its kink without moving the others
  // off theirs. The best of them all is the best point.
  if (reached < f0) {
    if (onto > 1 && !out() && !failed) value(at(toKinks));
    ++moves;
    return true;
  }
  if (failed || out()) return false;
  // The kinked variables first; where they find no way down (or are fewer
  // than two), once more with the others whose both steps rose, when one of
  // them has a kink with room on both sides.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      // Only about a kink with room on both sides: a variable against its
      // limit rises like a kink on its one side about a smooth optimum too.
      bool twoSided = false;
      for (size_t a = 0; a < K.size(); ++a) twoSided = twoSided || (down[a] && upward[a]);
      if (maybe.empty() || !twoSided || failed || out()) break;
      for (const Maybe& v : maybe) {
        K.push_back(v.i);
        h.push_back(v.h);
        slope.push_back(v.slope);
        w.push_back(v.w);
        down.push_back(v.down);
        upward.push_back(v.upward);
      }
    }
    if (K.size() < 2) continue;
    const size_t m = K.size();
    // The way u over the kinked variables, in units in which each kink rises
    // alike (a step of a variable near 0 is tiny beside the others'), as a
    // step from the best point whose largest part is one check step.
    auto step = [&](const Vec& u) {
      double t = std::numeric_limits<double>::infinity();
      for (size_t a = 0; a < m; ++a)
        if (u[a] != 0) t = std::min(t, h[a] / std::fabs(u[a] * w[a]));
      Vec d(static_cast<size_t>(n), 0.0);
      if (!std::isfinite(t)) return d;
      for (size_t a = 0; a < m; ++a) d[static_cast<size_t>(K[a])] = t * u[a] * w[a];
      return d;
    };
    // The first way tried is against the slopes across the kinks.
    std::vector<Vec> gradients;
    Vec g(m);
    for (size_t a = 0; a < m; ++a) g[a] = slope[a] * w[a];
    for (size_t iter = 0; iter < 3 * m + 3 && !out(); ++iter) {
      // A variable at a limit takes no part of the way out of the range.
      Vec u(m);
      for (size_t a = 0; a < m; ++a) {
        u[a] = -g[a];
        if ((u[a] < 0 && !down[a]) || (u[a] > 0 && !upward[a])) u[a] = 0;
      }
      const Vec d = step(u);
      // What the way would gain at its first step: none beyond the rounding
      // and the point is an optimum across the kinks.
      double fall = 0;
      for (size_t a = 0; a < m; ++a) fall -= g[a] / w[a] * d[static_cast<size_t>(K[a])];
      if (!(fall > 1e-10 * std::fabs(f0))) break;
      const Vec q = at(d);
      if (q == b) break;
      const double fq = value(q);
      if (failed || out()) return moved();
      if (Beats(fq, f0)) {
        ++moves;
        WalkWhileGaining(run, d, 2, moves, maxMoves, out);
        dir = d;
        return true;
      }
      // The gradient just beyond the best point along that way: a side of
      // the kinks that the way crossed. It is taken a little aside of the
      // point tried, by fractions of the step that follow no pattern, since
      // that point can lie on a kink (one the way ran along), where
      // differences are no gradient; its differences, far within that aside
      // step (but some thousand units in the last place of each value), keep
      // clear of the kinks. rho: the step's scale along each variable.
      double largest = 0;
      for (const double c : u) largest = std::max(largest, std::fabs(c));
      double t = std::numeric_limits<double>::infinity();
      for (size_t a = 0; a < m; ++a)
        if (u[a] != 0) t = std::min(t, h[a] / std::fabs(u[a] * w[a]));
      Vec dc = d, rho(m);
      for (size_t a = 0; a < m; ++a) {
        rho[a] = t * largest * w[a];
        const double r = static_cast<double>(a + 1 + iter * m) * 0.6180339887498949;
        dc[static_cast<size_t>(K[a])] += 1e-2 * rho[a] * (r - std::floor(r) - 0.5);
      }
      const Vec qc = at(dc);
      const double fc = value(qc);
      if (moved()) return true;
      if (failed || out()) return false;
      Vec gq(m);
      for (size_t a = 0; a < m && !out() && !failed; ++a) {
        const int i = K[a];
        const size_t k = static_cast<size_t>(i);
        const double eta = std::max(1e-5 * rho[a], 1e3 * std::numeric_limits<double>::epsilon() * std::fabs(qc[k]));
        Vec r = qc;
        r[k] = Clamp(run, i, qc[k] + eta);
        if (r[k] == qc[k]) r[k] = Clamp(run, i, qc[k] - eta);
        gq[a] = 0;
        if (r[k] == qc[k]) continue;
        const double fr = value(r);
        if (moved()) return true;
        gq[a] = (fr - fc) / (r[k] - qc[k]) * w[a];
      }
      if (failed || out()) return moved();
      gradients.push_back(gq);
      const Vec next = NearestInHull(gradients);
      // The gradient gathered moved the nearest combination no further than
      // the rounding of the differences does: it was a side known already,
      // and the way tried stepped past the end of the ridge.
      Vec change = next;
      for (size_t a = 0; a < m; ++a) change[a] -= g[a];
      if (gradients.size() > 1 && !(std::sqrt(Dot(change, change)) > 1e-6 * std::sqrt(Dot(g, g)))) break;
      g = next;
    }
  }
  return false;
}

}  // namespace

double ImprovementNearBest(MinMaxRun& run, bool scaled) {
  const int n = run.n();
  const double tol = std::max(run.rec.Tolerance, 1e-9);
  const Vec base = run.bestPoint;
  // Minimisation form: the genetic fitness is maximised.
  const double best = scaled ? -run.bestValue : run.bestValue;
  double gain = 0;
  // Per variable, the steepest fall seen along it (per unit of its value)
  // and the step that showed it, and the longest step solved either way with
  // its value.
  Vec fall(static_cast<size_t>(n), 0.0), fallStep(static_cast<size_t>(n), 0.0);
  Vec below(static_cast<size_t>(n), 0.0), belowY(static_cast<size_t>(n), 0.0);
  Vec above(static_cast<size_t>(n), 0.0), aboveY(static_cast<size_t>(n), 0.0);
  for (int i = 0; i < n && ErrorState <= 0 && !AbortFlag; ++i) {
    const double lo = run.model.Lower(i), hi = run.model.Upper(i);
    if (!(hi > lo) || !std::isfinite(hi - lo)) continue;
    for (const double m : {1.0, 10.0, 100.0})
      for (const double sign : {-1.0, 1.0}) {
        // The check stops at the call limit too: the search then has not
        // shown its best point to be an optimum, and says so.
        if (CallBudgetSpent(run)) {
          if (run.unmet.empty()) run.unmet = CallLimitUnmet(run.callLimit);
          return gain;
        }
        Vec v = base;
        const size_t k = static_cast<size_t>(i);
        v[k] = std::clamp(base[k] + sign * m * tol * (hi - lo), lo, hi);
        if (v[k] == base[k]) continue;
        double y;
        if (scaled) {
          for (int j = 0; j < n; ++j) {
            const size_t q = static_cast<size_t>(j);
            const double l = run.model.Lower(j), h = run.model.Upper(j);
            v[q] = h > l ? (v[q] - l) / (h - l) : 0.0;
          }
          y = -EvaluateScaledObjective(run, v);
        } else {
          y = EvaluateObjective(run, v);
        }
        if (!run.trialFailed && ErrorState <= 0) {
          gain = std::max(gain, best - y);
          const double step = v[k] - base[k];
          if (!scaled && Beats(y, best) && (best - y) / std::fabs(step) > std::fabs(fall[k])) {
            fall[k] = (best - y) / step;
            fallStep[k] = step;
          }
          if (step < below[k]) {
            below[k] = step;
            belowY[k] = y;
          } else if (step > above[k]) {
            above[k] = step;
            aboveY[k] = y;
          }
        }
      }
  }
  // A neighbour that gains less than the tolerance may still lie on a slope
  // that goes on a long way: a gentle fall adds up to more than the
  // tolerance over the way to the limit or to the valley's floor. The
  // neighbours on both sides give the parabola along the variable (a single
  // side, or a parabola open downwards, the straight fall); along each
  // variable where it falls by more than the tolerance within the limits,
  // the best point is walked by steps doubling from the neighbour's while
  // they gain, both ways in turn, until its step gains no more either way.
  if (!scaled && ErrorState <= 0 && !AbortFlag) {
    auto out = [&] { return ErrorState > 0 || AbortFlag || run.stopRequested || CallBudgetSpent(run); };
    const double margin = tol * std::max(std::fabs(best), tol);
    for (int i = 0; i < n && !out(); ++i) {
      const size_t k = static_cast<size_t>(i);
      if (fall[k] == 0) continue;
      double slope = fall[k], curve = 0;
      if (below[k] < 0 && above[k] > 0) {
        const double left = (best - belowY[k]) / -below[k], right = (aboveY[k] - best) / above[k];
        curve = (right - left) / (above[k] - below[k]);
        slope = -(right - curve * above[k]);  // the fall per unit up at the base
      }
      const double room = slope > 0 ? run.model.Upper(i) - base[k] : base[k] - run.model.Lower(i);
      const double way = curve > 0 ? std::min(std::fabs(slope) / (2 * curve), room) : room;
      const double drop = std::fabs(slope) * way - std::max(curve, 0.0) * way * way;
      if (!(drop > margin)) continue;
      const auto better = [&](const Vec& p, double f0) {
        const double y = EvaluateObjective(run, p);
        return !run.trialFailed && ErrorState <= 0 && Beats(y, f0);
      };
      int moves = 0;
      while (!out() && StepAlongWhileGaining(run, i, std::fabs(fallStep[k]), moves, 400, out, better)) {
      }
    }
  }
  // Along a ridge no single variable's step gains, though a step along one
  // with another following it does: such steps are walked from the best
  // point while they gain (within the calls left). A best point they leave
  // where they no longer gain passes; one they were still improving when
  // the calls or the rounds ran out falls short by what their last round
  // gained.
  if (!scaled && gain == 0 && n > 1 && ErrorState <= 0 && !AbortFlag) {
    auto out = [&] { return ErrorState > 0 || AbortFlag || CallBudgetSpent(run); };
    bool settled = false;
    double lastGain = 0;
    Vec ridgeWay;
    for (int round = 0; round < 20 && !out(); ++round) {
      const double before = run.bestValue;
      int moves = 0;
      if (!KinkRidgeStepImproves(run, KnownValues(), ridgeWay, moves, 8, out) &&
          (out() || !RidgeStepImproves(run, moves, 8, out))) {
        settled = !out();
        break;
      }
      lastGain = before - run.bestValue;
    }
    if (!settled) gain = lastGain;
  }
  return gain;
}

namespace {

void AskDoubleCallLimit(MinMaxRun& run) {
  // A calculate button without confirmations keeps the stored call limit.
  // A search none of whose trial points solved has nothing to go on from:
  // more calls are not offered, and it ends as one with none found.
  const bool anySolved = run.bestValue < PenaltyCeiling();
  const bool yes = !anySolved || ActiveRun().SkipCalcConfirms ? false
                   : run.askDouble != nullptr
                       ? run.askDouble()
                       : Alert(LoadMessage(kMsgOptimumNotFound), kAlertInformationYesNo, false) == kModalYes;
  if (yes) {
    run.stopRequested = false;
    run.callLimit = std::max<int32_t>(1, run.callLimit * 2);
    run.rec.CallLimit = run.callLimit;
  } else {
    run.stopRequested = true;
    run.callLimitRefused = true;
    ClearError();
    run.unmet = CallLimitUnmet(run.callLimit);
  }
}

}  // namespace

namespace {

// The genetic search with the settings' population, generations and
// mutation rate, its tolerance check, then one solution at the fittest point.
void SearchGenetic(MinMaxRun& run) {
  const MinMaxRec& r = run.rec;
  run.bestValue = -PenaltyCeiling();
  std::array<double, 12> ctrl;
  ctrl.fill(-1);
  ctrl[0] = std::abs(r.Individuals);
  ctrl[1] = std::abs(r.Generations);
  ctrl[7] = r.MutationStep > 0 ? std::fabs(0.7 * r.MutationStep / 8) : std::fabs(r.MaxMutationRate);
  const int n = run.n();
  auto scaled = [&](int i, double v) {
    const double lo = run.model.Lower(i), hi = run.model.Upper(i);
    return hi > lo ? (v - lo) / (hi - lo) : 0.0;
  };
  std::vector<double> u(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) u[static_cast<size_t>(i)] = scaled(i, run.model.Value(i));
  double f = 0;
  run.engineStatus = GeneticSearch(run, ctrl, u, f);
  if (run.engineStatus != 0 || !(run.bestValue > -PenaltyCeiling())) return;
  const bool cut = !run.unmet.empty();
  for (int i = 0; i < n; ++i) u[static_cast<size_t>(i)] = scaled(i, run.bestPoint[static_cast<size_t>(i)]);
  const bool abort = AbortFlag;
  AbortFlag = false;
  if (!abort && ErrorState <= 0 && !cut) {
    // Nothing in the genetic search tests that its fittest point is an
    // optimum within the tolerance: its neighbours are tried.
    // The check works in minimisation form over the variables' own values,
    // as after the other searches: the fitness is the objective negated.
    auto flip = [&] {
      run.sign = -run.sign;
      run.bestValue = -run.bestValue;
      run.solvedAt.clear();
    };
    flip();
    const double tol = run.rec.Tolerance;
    const auto beyondTolerance = [&](double gain) { return gain > tol * std::max(std::fabs(run.bestValue), tol); };
    // The neighbours first: one better by more than the tolerance shows
    // that the population had not settled. Otherwise the steps of the local
    // searches' check are walked from the best point while they gain (a
    // neighbour that gained less than the tolerance is where they start,
    // not where they end), and the neighbours are tried again wherever the
    // walk ends far away. Calls that run out while the steps still gained
    // more than the tolerance since the neighbours last passed leave the
    // search short, said so.
    const double fittest = run.bestValue;
    double passed = PenaltyCeiling();
    bool settled = false;
    while (run.unmet.empty() && !Stopped() && !run.stopRequested) {
      const double start = run.bestValue;
      const double gain = ImprovementNearBest(run, false);
      // Neighbours that the calls left no room for after a walk: the
      // point stands or falls by what the walk gained since they passed.
      if (!run.unmet.empty() && passed < PenaltyCeiling()) run.unmet.clear();
      if (!run.unmet.empty() || Stopped() || run.stopRequested || CallBudgetSpent(run)) break;
      if (beyondTolerance(gain)) {
        char text[300];
        std::snprintf(text, sizeof text,
                      "The genetic search did not meet the specified tolerance: a point next to the fittest one "
                      "found is better by %.4g.  More individuals or generations may reach the optimum.",
                      gain);
        run.unmet = text;
        break;
      }
      passed = start;
      if (CallBudgetSpent(run)) break;
      if (WalkToLocalOptimum(run)) {
        settled = true;
        break;
      }
      if (Stopped() || run.stopRequested || CallBudgetSpent(run)) break;
    }
    // A step that the limit kept from being solved ends the walk: the rule
    // below judges the point, not the limit's error.
    if (ErrorState == kMsgCallLimitReached) ClearError();
    if (!settled && run.unmet.empty() && !Stopped() && !run.stopRequested && passed < PenaltyCeiling() &&
        beyondTolerance(passed - run.bestValue)) {
      char text[300];
      std::snprintf(text, sizeof text,
                    "  Steps from the fittest point of the genetic search had improved it by %.4g when the calls "
                    "ran out.",
                    fittest - run.bestValue);
      run.unmet = CallLimitUnmet(run.callLimit) + text;
    }
    flip();
    for (int i = 0; i < n; ++i) u[static_cast<size_t>(i)] = scaled(i, run.bestPoint[static_cast<size_t>(i)]);
  }
  // The fittest point was solved and counted already: a check that spent
  // the calls still leaves the solution at it.
  std::optional<ResolvingBestScope> again;
  if (run.rec.CallCount >= run.callLimit) again.emplace(run);
  EvaluateScaledObjective(run, u);
  if (run.trialFailed) {
    FormatInfoRec& fi = FormatInfo();
    const bool held = fi.ShowWarnings;
    fi.ShowWarnings = true;
    EvaluateScaledObjective(run, u);
    fi.ShowWarnings = held;
  }
  AbortFlag = abort;
}

}  // namespace

namespace {

// The optimality check of the local searches: from the best point a step of
// the tolerance is tried both ways along each free variable (within its
// limits). A step that improves the objective is taken, and steps of twice
// the length follow along that way while they improve; the check starts
// again from the point reached.
enum class Check { Optimum, MovedFar, Interrupted };

Check StepsFromBestImprove(MinMaxRun& run, int maxMoves) {
  const int n = run.n();
  int moves = 0;
  const std::function<bool()> out = [&] { return Stopped() || run.stopRequested || CallBudgetSpent(run); };
  // The way along a ridge that gained last: tried first at the next round.
  Vec ridgeWay;
  while (true) {
    bool improved = false;
    KnownValues known;
    for (int i = 0; i < n && !out(); ++i) {
      const double h = CheckStep(run, i, run.bestPoint[static_cast<size_t>(i)]);
      // EvaluateObjective keeps a point that is better at all; only a gain
      // above the rounding counts as a move.
      const auto better = [&](const Vec& p, double f0) {
        const double y = EvaluateObjective(run, p);
        const bool solved = !run.trialFailed && ErrorState <= 0;
        if (solved) known.Add(p, y);
        return solved && Beats(y, f0);
      };
      if (StepAlongWhileGaining(run, i, h, moves, maxMoves, out, better)) improved = true;
    }
    if (out()) return Check::Interrupted;
    if (!improved) {
      // A ridge probe that the call limit cut short has not shown the point
      // to be an optimum: the search ends at the limit as it would anywhere.
      improved = n > 1 && KinkRidgeStepImproves(run, known, ridgeWay, moves, maxMoves, out);
      if (out()) return Check::Interrupted;
      if (!improved) improved = n > 1 && RidgeStepImproves(run, moves, maxMoves, out);
      if (out()) return Check::Interrupted;
      if (!improved) return Check::Optimum;
    }
    if (moves >= maxMoves) return Check::MovedFar;
  }
}

}  // namespace

bool WalkToLocalOptimum(MinMaxRun& run) { return StepsFromBestImprove(run, 200) == Check::Optimum; }

namespace {

// Why a local search stopped short of an optimum within the tolerance.
std::string StoppedShort() {
  return "The search stopped short of an optimum within the specified tolerance: a step of the tolerance "
         "from the best point found still improves the objective.  The values are those of the best point "
         "found.";
}

// The local engine of the method, started from the free variables' values.
void RunLocalEngine(MinMaxRun& run) {
  switch (run.rec.MethodNo) {
    case kMethodNelderMead: NelderMeadSearch(run); break;
    case kMethodVariableMetric: VariableMetricSearch(run); break;
    default: ConjugateDirectionSearch(run); break;
  }
}

// After a local search that claims its optimum: the optimality check, and
// while it moves the best point, the engine again from there. The call
// limit met here ends the search as it ends the engine's (error 65, or for
// Nelder-Mead the message that the optimum was not found).
void CheckLocalOptimum(MinMaxRun& run, bool rerun) {
  const int n = run.n();
  constexpr int kRounds = 8;
  const int32_t calls = run.rec.CallCount;
  // Along a ridge the engine started again from the point the steps reached
  // stays there: the steps then walk on by themselves.
  bool engineMoves = true;
  for (int round = 0;; ++round) {
    if (ErrorState > 0 || AbortFlag || run.stopRequested || !run.unmet.empty()) return;
    if (run.bestValue >= PenaltyCeiling()) return;  // no point solved: the driver says so
    const Check c = StepsFromBestImprove(run, rerun && engineMoves ? 4 * n : 200);
    if (c == Check::Optimum) break;
    if (ErrorState > 0 || AbortFlag || run.stopRequested) break;
    if (CallBudgetSpent(run)) {
      if (run.rec.MethodNo == kMethodNelderMead && n > 1) {
        run.unmet = CallLimitUnmet(run.callLimit);
        break;
      }
      // A doubled limit starts the engine again from the best point.
      for (int i = 0; i < n; ++i) run.model.SetValue(i, run.bestPoint[static_cast<size_t>(i)]);
      SetError(kMsgCallLimitReached);
      return;
    }
    if (!rerun || round == kRounds) {
      run.unmet = StoppedShort();
      break;
    }
    // The steps moved the best point a long way: the engine goes on from there.
    for (int i = 0; i < n; ++i) run.model.SetValue(i, run.bestPoint[static_cast<size_t>(i)]);
    const double before = run.bestValue;
    RunLocalEngine(run);
    if (ErrorState > 0 || AbortFlag || run.stopRequested) return;  // the engine ended solved at its best
    engineMoves = Beats(run.bestValue, before);
  }
  // The engine ended solved at its best point; the steps moved away from it.
  if (run.rec.CallCount != calls) SolveAtBestPoint(run);
}

}  // namespace

void SearchOptimum(MinMaxRun& run) {
  const int n = run.n();
  if (n < 1) return;
  // Below a few units in the last place no step can resolve the tolerance:
  // the searches would close in on a point they can no longer move from.
  if (!(run.rec.Tolerance >= kFinestTolerance)) run.rec.Tolerance = kFinestTolerance;
  if (n == 1) {
    // The quadratic approximations start from the guess and both limits:
    // a call limit below those three is refused before anything is solved.
    if (run.rec.MethodNo == kMethodVariableMetric && run.callLimit < 3) {
      SetPlaceholder(1, std::to_string(run.callLimit));
      SetError(kMsgQuadraticTooFewCalls);
      return;
    }
    const double G = run.model.Guess(0);
    run.lineGuess = G;
    EvaluateLineObjective(run, G);
    // The limits as that solution left them (a limit given by a variable
    // the equations compute); the guess stays the best point so far when it
    // lies within them and solved.
    double L = run.model.Lower(0), U = run.model.Upper(0);
    if (!(G >= L && G <= U)) run.ResetBest();
    do {
      ClearError();
      run.stopRequested = false;
      double tmin = G;
      if (run.rec.MethodNo == kMethodVariableMetric) {
        EvaluateLineObjective(run, L);
        if (ErrorState != 0) {
          const bool hard = ErrorState > 0;
          L += 0.001 * (U - L);
          if (hard) return;
        }
        EvaluateLineObjective(run, U);
        if (ErrorState != 0) {
          const bool hard = ErrorState > 0;
          U -= 0.001 * (U - L);
          if (hard) return;
        }
        EvaluateLineObjective(run, G);
        QuadraticSearch(run, L, U, G, tmin);
      } else {
        GoldenSectionSearch(run, L, U, G, tmin);
      }
      // The point found is checked: no step of the tolerance improves it.
      CheckLocalOptimum(run, false);
      if (ErrorState == kMsgCallLimitReached) AskDoubleCallLimit(run);
    } while (ErrorState == kMsgCallLimitReached && !run.stopRequested);
    // A search ended by an error, a cancel or a refused doubling made its
    // last evaluation without solving: the equations are solved at the best
    // point so that the other variables agree with it.
    if ((ErrorState != 0 || run.stopRequested || AbortFlag) && run.bestValue < PenaltyCeiling()) {
      const bool abort = AbortFlag;
      const int error = ErrorState;
      const std::string stored = StoredMessageText;
      AbortFlag = false;
      ClearError();
      const double best = run.bestValue;
      {
        const ResolvingBestScope again(run);
        EvaluateSingleObjective(run, run.bestPoint[0]);
      }
      run.bestValue = std::min(run.bestValue, best);
      if (ErrorState <= 0) {
        ErrorState = error;
        StoredMessageText = stored;
      }
      AbortFlag = abort;
    }
    run.model.SetValue(0, run.bestPoint[0]);
    return;
  }
  // Nelder-Mead's first simplex and variable metric's first gradient (the
  // start point and a step along each variable) are made whole or not at
  // all: a limit below them is refused before anything is solved.
  if ((run.rec.MethodNo == kMethodNelderMead || run.rec.MethodNo == kMethodVariableMetric) &&
      run.callLimit < n + 1) {
    SetPlaceholder(1, std::to_string(n + 1));
    SetPlaceholder(2, std::to_string(n));
    SetPlaceholder(3, std::to_string(run.callLimit));
    SetError(run.rec.MethodNo == kMethodNelderMead ? kMsgNelderMeadTooFewCalls : kMsgVariableMetricTooFewCalls);
    return;
  }
  do {
    ClearError();
    run.stopRequested = false;
    switch (run.rec.MethodNo) {
      case kMethodDirect:
        run.engineStatus = DirectSearch(run);
        // Its budget spent, DIRECT still shows the best point it solved,
        // as any search that the call limit ends.
        // With no point solved its budget was spent on failures: the
        // error goes, and the search ends as any whose every point failed.
        if (ErrorState == kMsgOptimumNotWithinEvaluations) {
          if (run.bestValue < PenaltyCeiling())
            run.unmet = LoadMessage(kMsgOptimumNotWithinEvaluations) + "  The values are those of the best point found.";
          ClearError();
        }
        break;
      case kMethodGenetic: SearchGenetic(run); break;
      default:
        RunLocalEngine(run);
        CheckLocalOptimum(run, true);
        break;
    }
    if (ErrorState == kMsgCallLimitReached) AskDoubleCallLimit(run);
  } while (ErrorState == kMsgCallLimitReached && !run.stopRequested);
}

}  // namespace zor
