// The one-variable searches (golden section, quadratic approximations) and
// the line search of the multi-variable methods.
#include <algorithm>
#include <cmath>
#include <utility>

#include "analyses/minmax/minmax_run.h"
#include "core/errors.h"
#include "core/random.h"

namespace zor {

namespace {
constexpr double kGold = 0.61803399;

bool Stopped() { return ErrorState > 0 || AbortFlag; }
}  // namespace

double TransferSign(double a, double b) { return a >= 0 ? std::fabs(b) : -std::fabs(b); }

bool LineStepConverged(const MinMaxRun& run, double t) {
  const double tol = run.rec.Tolerance;
  if (run.n() == 1) return std::fabs(t) <= std::fabs(tol * run.lineGuess);
  for (size_t i = 0; i < run.x0.size(); ++i) {
    const double lim = std::fabs(tol * run.x0[i]);
    if (!(std::fabs(t * run.d[i]) <= lim || lim <= 1e-30)) return false;
  }
  return true;
}

double ToleranceStep(const MinMaxRun& run, int i, double x) {
  // Relative to the value; a value of 0 takes the tolerance of a billionth
  // of the range between the limits, at most of 1 (or of 1 without limits):
  // over a huge range a billionth of it would hide every optimum near 0.
  const double range = run.model.Upper(i) - run.model.Lower(i);
  const double floor = std::isfinite(range) && range > 0 ? std::min(1e-9 * range, 1.0) : 1.0;
  return run.rec.Tolerance * std::max(std::fabs(x), floor);
}

double GoldenSectionSearch(MinMaxRun& run, double a, double b, double /*start*/, double& tmin) {
  // The steps are golden fractions of the interval, and their rounding can
  // carry a point past an end: every trial point is held within [a, b].
  const double lo = std::min(a, b), hi = std::max(a, b);
  auto inside = [&](double t) { return std::clamp(t, lo, hi); };
  // Each new point is placed from the ends of the interval left, never from
  // the point before: a step taken from the previous point carries the
  // rounding of the golden fraction along, and that error grows by the
  // golden ratio at every step, until over a range of many decades the
  // points leave the interval.
  double left = lo, right = hi;
  double h = kGold * (right - left);
  double x1 = inside(right - h);
  double f1 = EvaluateLineObjective(run, x1);
  double x2 = inside(left + h);
  double f2 = EvaluateLineObjective(run, x2);
  double lastX = x2, lastF = f2;
  while (true) {
    if (f2 < f1) {
      left = x1;
      x1 = x2;
      f1 = f2;
      h = kGold * (right - left);
      x2 = inside(std::max(left + h, x1));
      f2 = EvaluateLineObjective(run, x2);
      lastX = x2;
      lastF = f2;
    } else {
      right = x2;
      x2 = x1;
      f2 = f1;
      h = kGold * (right - left);
      x1 = inside(std::min(right - h, x2));
      f1 = EvaluateLineObjective(run, x1);
      lastX = x1;
      lastF = f1;
    }
    // The tolerance is relative to the variable: the bracket is closed in
    // until it is narrower than the tolerance times the best abscissa.
    const double xb = f2 < f1 ? x2 : x1;
    if (Stopped() || !(h >= ToleranceStep(run, 0, xb))) break;
  }
  double bx = lastX, bf = lastF;
  if (f2 < bf) {
    bx = x2;
    bf = f2;
  }
  if (f1 < bf) {
    bx = x1;
    bf = f1;
  }
  tmin = bx;
  EvaluateLineObjective(run, tmin);
  return bf;
}

double QuadraticSearch(MinMaxRun& run, double a, double b, double start, double& tmin, double fa0,
                       double fb0, double fstart) {
  const double a0 = a, b0 = b, tol = run.rec.Tolerance;
  // The point the equations were solved at last: a point solved already
  // is not solved again.
  double last = std::nan("");
  auto E = [&](double t) {
    last = t;
    return EvaluateLineObjective(run, t);
  };
  double x = start, fx = std::isnan(fstart) ? E(x) : fstart;
  double w = x, v = x, fw = fx, fv = fx;
  double e = 0, d = 0;
  // A bracket measured already gives the first parabola: through its best
  // point and both ends, the better end as the second point. The first
  // step is then interpolated rather than a golden section of the bracket.
  if (!std::isnan(fstart) && !std::isnan(fa0) && !std::isnan(fb0) && a < x && x < b) {
    const bool aBetter = fa0 <= fb0;
    w = aBetter ? a : b;
    fw = aBetter ? fa0 : fb0;
    v = aBetter ? b : a;
    fv = aBetter ? fb0 : fa0;
    e = b - a;
  }
  while (true) {
    const double xm = 0.5 * (a + b);
    const double tol1 = tol * std::fabs(x) + 1e-20, tol2 = 2 * tol1;
    if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) break;
    bool golden = true;
    if (std::fabs(e) > tol1) {
      const double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2 * (q - r);
      if (q > 0) p = -p;
      q = std::fabs(q);
      const double etemp = e;
      if (std::fabs(p) < std::fabs(0.5 * q * etemp) && p > q * (a - x) && p < q * (b - x)) {
        d = p / q;
        const double u = x + d;
        if (u - a < tol2 || b - u < tol2) d = TransferSign(xm - x, tol1);
        golden = false;
      }
    }
    if (golden) {
      e = x >= xm ? a - x : b - x;
      d = kGold * e;
    }
    const double u = std::fabs(d) >= tol1 ? x + d : x + TransferSign(d, tol1);
    // A step lost in the rounding of x: the bracket cannot close further.
    if (u == x) break;
    const double fu = E(u);
    if (Stopped()) break;
    if (fu < fx) {
      if (u >= x) a = x;
      else b = x;
      v = w;
      fv = fw;
      w = x;
      fw = fx;
      x = u;
      fx = fu;
    } else {
      if (u < x) a = u;
      else b = u;
      if (fu <= fw || w == x) {
        v = w;
        fv = fw;
        w = u;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
    if (Stopped() || LineStepConverged(run, d)) break;
  }
  double fmin = last == x ? fx : E(x);
  tmin = x;
  // The ends: an optimum at a bound is found even when the parabolas never
  // reach it. Values the caller measured already are taken as they are.
  const double fa = std::isnan(fa0) ? E(a0) : fa0;
  if (fa < fx) {
    fx = fmin = fa;
    tmin = a0;
  }
  const double fb = std::isnan(fb0) ? E(b0) : fb0;
  if (fb < fx) {
    fx = fmin = fb;
    tmin = b0;
  }
  if (last != tmin) E(tmin);
  return fmin;
}

double ClipStepToBounds(const MinMaxRun& run, double a, double b) {
  const double s = a + b;
  for (int i = 0; i < run.n(); ++i) {
    const size_t k = static_cast<size_t>(i);
    const double p = s * run.d[k] + run.x0[k];
    // A base point already outside a bound with no motion along this
    // coordinate cannot be clipped: the step is left alone there.
    if (run.d[k] == 0) continue;
    if (p < run.model.Lower(i)) return (run.model.Lower(i) - run.x0[k]) / run.d[k];
    if (p > run.model.Upper(i)) return (run.model.Upper(i) - run.x0[k]) / run.d[k];
  }
  return s;
}

namespace {

struct Pt {
  double t = 0, f = 0;
};

// Brackets the minimum along the line from a = 0 and b = the unit step;
// answers the ends and the start of the quadratic search.
void BracketMinimum(MinMaxRun& run, Pt& a, Pt& b, Pt& c) {
  a.t = ClipStepToBounds(run, a.t, 0);
  b.t = ClipStepToBounds(run, b.t, 0);
  if (a.t == b.t) b.t = a.t + NextRandom();
  a.f = EvaluateLineObjective(run, a.t);
  b.f = EvaluateLineObjective(run, b.t);
  if (b.f > a.f) std::swap(a, b);
  c.t = ClipStepToBounds(run, 1.618034 * (b.t - a.t), b.t);
  c.f = EvaluateLineObjective(run, c.t);
  while (b.f >= c.f && ErrorState <= 0 && !AbortFlag) {
    const double r = (b.t - a.t) * (b.f - c.f);
    const double q = (b.t - c.t) * (b.f - a.f);
    double den = std::fabs(q - r);
    if (!(den > 1e-20)) den = 1e-20;
    if (q - r < 0) den = -den;
    Pt u;
    u.t = ClipStepToBounds(run, -((b.t - c.t) * q - (b.t - a.t) * r) / (2 * den), b.t);
    const double ulim = ClipStepToBounds(run, 100 * (c.t - b.t), b.t);
    if ((b.t - u.t) * (u.t - c.t) > 0) {
      u.f = EvaluateLineObjective(run, u.t);
      if (u.f < c.f) {
        a = b;
        b = u;
        break;
      }
      if (u.f > b.f) {
        c = u;
        break;
      }
      u.t = ClipStepToBounds(run, 1.618034 * (c.t - b.t), c.t);
      u.f = EvaluateLineObjective(run, u.t);
    } else if ((c.t - u.t) * (u.t - ulim) > 0) {
      u.f = EvaluateLineObjective(run, u.t);
      if (u.f < c.f) {
        b = c;
        c = u;
        u.t = ClipStepToBounds(run, 1.618034 * (c.t - b.t), c.t);
        u.f = EvaluateLineObjective(run, u.t);
      }
    } else if ((u.t - ulim) * (ulim - c.t) >= 0) {
      if (ulim != b.t && ulim != c.t) {
        u.t = ulim;
        u.f = EvaluateLineObjective(run, u.t);
      } else {
        break;  // the bounds allow no further expansion
      }
    } else {
      u.t = ClipStepToBounds(run, 1.618034 * (c.t - b.t), c.t);
      u.f = EvaluateLineObjective(run, u.t);
    }
    a = b;
    b = c;
    c = u;
  }
  if (a.t > b.t) std::swap(a, b);
  if (c.t > b.t) std::swap(c, b);
  if (c.t < a.t) std::swap(c, a);
  // The quadratic search starts from the lowest of the three points, whose
  // value is known: the bracket's inner point, or an end that the bounds
  // stopped the bracket at.
  if (a.f < c.f && a.f <= b.f) c = a;
  else if (b.f < c.f) c = b;
}

}  // namespace

void LineMinimize(MinMaxRun& run, double& fret) {
  double s2 = 0;
  for (double v : run.d) s2 += v * v;
  // No direction, or none that is a number: no line to search.
  if (!(s2 > 0) || !std::isfinite(s2)) {
    fret = run.bestValue + 1;
    return;
  }
  Pt a, b, c;
  a.t = 0;
  b.t = 1 / std::sqrt(s2);
  BracketMinimum(run, a, b, c);
  double tmin = 0;
  fret = QuadraticSearch(run, a.t, b.t, c.t, tmin, a.f, b.f, c.f);
  for (int i = 0; i < run.n(); ++i) {
    const size_t k = static_cast<size_t>(i);
    run.d[k] *= tmin;
    double x = run.x0[k] + run.d[k];
    if (x < run.model.Lower(i)) x = run.model.Lower(i);
    if (x > run.model.Upper(i)) x = run.model.Upper(i);
    run.x0[k] = x;
  }
}

}  // namespace zor
