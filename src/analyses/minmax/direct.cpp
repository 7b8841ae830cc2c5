// DIRECT global search: the box of the free variables' bounds is scaled to
// the unit cube; the search repeatedly picks the potentially optimal
// rectangles (the best for some rate of change of the objective) and
// trisects them along their longest sides. Rectangles live in a store that
// grows as they are made, up to the call budget; rectangles of one size class ("level") are kept in
// a list in ascending order of their centre's value.
#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "analyses/minmax/minmax_run.h"
#include "core/abort.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/numformat.h"
#include "core/values.h"

namespace zor {

namespace {

constexpr int kMaxLevel = 600;

class DirectStore {
 public:
  // Room for up to budget + 1 rectangles (slot 0 is "none"), made as the
  // search takes them: a large call limit that a search never reaches costs
  // no memory and no time.
  DirectStore(int n, int budget) : n_(n), limit_(static_cast<size_t>(budget) + 1) {
    Grow(1);
    anchor_.fill(0);
  }
  double& C(int slot, int i) { return c_[static_cast<size_t>(slot) * n_ + static_cast<size_t>(i)]; }
  int& Len(int slot, int i) { return len_[static_cast<size_t>(slot) * n_ + static_cast<size_t>(i)]; }
  double& F(int slot) { return f_[static_cast<size_t>(slot)]; }
  double& F2(int slot) { return f2_[static_cast<size_t>(slot)]; }
  int& Next(int slot) { return next_[static_cast<size_t>(slot)]; }
  int& Anchor(int level) { return anchor_[static_cast<size_t>(level)]; }
  // One past the last slot taken.
  int EndOfTaken() const { return static_cast<int>(f_.size()); }

  // A new slot, 0 when all budget + 1 are taken; -1 when memory ran out.
  int Take() {
    if (f_.size() > limit_) return 0;
    try {
      Grow(f_.size() + 1);
    } catch (const std::bad_alloc&) {
      return -1;
    }
    return static_cast<int>(f_.size()) - 1;
  }

  int SmallestSide(int slot) {
    int m = Len(slot, 0);
    for (int i = 1; i < static_cast<int>(n_); ++i) m = std::min(m, Len(slot, i));
    return m;
  }
  int Level(int slot) {
    const int first = Len(slot, 0);
    int k = first, p = 1;
    for (int i = 1; i < static_cast<int>(n_); ++i) {
      k = std::min(k, Len(slot, i));
      if (Len(slot, i) == first) ++p;
    }
    return k == first ? k * n_ + n_ - p : k * n_ + p;
  }

  // Files slot into the list of its level: a strictly lower value goes in
  // front of an equal one, an equal value behind.
  void File(int slot) {
    const int level = std::clamp(Level(slot), 0, kMaxLevel);
    int& head = Anchor(level);
    if (head == 0 || F(slot) < F(head)) {
      Next(slot) = head;
      head = slot;
      return;
    }
    int pos = head;
    while (Next(pos) != 0 && F(Next(pos)) <= F(slot)) pos = Next(pos);
    Next(slot) = Next(pos);
    Next(pos) = slot;
  }
  void Unlink(int slot, int level) {
    int& head = Anchor(level);
    if (head == slot) {
      head = Next(slot);
      Next(slot) = 0;
      return;
    }
    for (int pos = head; pos != 0; pos = Next(pos)) {
      if (Next(pos) == slot) {
        Next(pos) = Next(slot);
        Next(slot) = 0;
        return;
      }
    }
  }

 private:
  void Grow(size_t slots) {
    c_.resize(slots * n_, 0.0);
    len_.resize(slots * n_, 0);
    f_.resize(slots, 0.0);
    f2_.resize(slots, 0.0);
    next_.resize(slots, 0);
  }

  size_t n_;
  size_t limit_;
  std::vector<double> c_;
  std::vector<int> len_;
  std::vector<double> f_, f2_;
  std::vector<int> next_;
  std::array<int, kMaxLevel + 1> anchor_{};
};

class Direct {
 public:
  explicit Direct(MinMaxRun& run) : run_(run), n_(run.n()) {}
  int Search();

 private:
  void Fail911(const std::string& why) {
    SetPlaceholder(1, why);
    SetError(kMsgDirectAlgorithmError);
  }
  // Unscales slot's centre, evaluates it; kret 1 for an infeasible centre.
  double Evaluate(int slot, int& kret);
  // Steps d to i of a division of parent (smallest side index m); false
  // when the free list ran out (error 912 set, best point written back).
  bool Divide(int parent, int m);
  void Choose(std::vector<std::pair<int, int>>& S);
  void ReplaceInfeasible();
  void WriteBack();

  MinMaxRun& run_;
  int n_;
  int N_ = 0;
  DirectStore* st_ = nullptr;
  std::vector<double> xs1_, xs2_, x_;
  std::array<double, kMaxLevel + 1> thirds_{}, levels_{};
  double minf_ = 0, fmax_ = 0, eps_ = 1e-4;
  int minpos_ = 1;
  bool noFeasible_ = true, infeasibleSeen_ = false;
  long E_ = 0;
  long cstar_ = 0;
};

double Direct::Evaluate(int slot, int& kret) {
  for (int i = 0; i < n_; ++i)
    x_[static_cast<size_t>(i)] = (st_->C(slot, i) + xs2_[static_cast<size_t>(i)]) * xs1_[static_cast<size_t>(i)];
  const double f = EvaluateObjective(run_, x_);
  kret = 0;
  if (ErrorState > 0 && !run_.rec.StopIfError) {
    kret = 1;
    infeasibleSeen_ = true;
    ClearError();
  }
  return f;
}

bool Direct::Divide(int parent, int m) {
  DirectStore& s = *st_;
  const double delta = thirds_[static_cast<size_t>(std::min(m + 1, kMaxLevel))];
  std::vector<int> I;
  for (int i = 0; i < n_; ++i)
    if (s.Len(parent, i) == m) I.push_back(i);
  // A division whose samples would take the calls past the limit is not
  // begun: the search ends there with its budget spent.
  if (static_cast<int64_t>(run_.rec.CallCount) + 2 * static_cast<int64_t>(I.size()) > N_) {
    WriteBack();
    SetError(kMsgOptimumNotWithinEvaluations);
    return false;
  }
  std::vector<int> slots;
  for (size_t r = 0; r < 2 * I.size(); ++r) {
    const int k = s.Take();
    if (k <= 0) {
      WriteBack();
      SetError(k == 0 ? kMsgOptimumNotWithinEvaluations : kMsgNoMemory);
      return false;
    }
    for (int i = 0; i < n_; ++i) {
      s.C(k, i) = s.C(parent, i);
      s.Len(k, i) = s.Len(parent, i);
    }
    slots.push_back(k);
  }
  for (size_t r = 0; r < I.size(); ++r) {
    s.C(slots[2 * r], I[r]) += delta;
    s.C(slots[2 * r + 1], I[r]) -= delta;
  }
  for (int k : slots) {
    int kret = 0;
    // A cancel seen by a sample ends the division; the search ends at once.
    if (AbortFlag || run_.stopRequested) {
      SetError(kMsgCancelled);
      run_.stopRequested = true;
      return false;
    }
    const double f = Evaluate(k, kret);
    if (kret == 0) {
      s.F(k) = f;
      s.F2(k) = 0;
      noFeasible_ = false;
      fmax_ = std::max(fmax_, f);
    } else {
      s.F2(k) = 2;
      s.F(k) = fmax_;
    }
  }
  for (int k : slots) {
    if (s.F2(k) == 0 && s.F(k) < minf_) {
      minf_ = s.F(k);
      minpos_ = k;
      cstar_ = run_.rec.CallCount;
    }
  }
  // The pair with the best sampled value keeps the largest rectangles.
  std::vector<size_t> order(I.size());
  for (size_t r = 0; r < order.size(); ++r) order[r] = r;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::min(s.F(slots[2 * a]), s.F(slots[2 * a + 1])) < std::min(s.F(slots[2 * b]), s.F(slots[2 * b + 1]));
  });
  for (size_t q = 0; q < order.size(); ++q) {
    const int k = I[order[q]];
    s.Len(parent, k) = m + 1;
    for (size_t later = q; later < order.size(); ++later) {
      s.Len(slots[2 * order[later]], k) = m + 1;
      s.Len(slots[2 * order[later] + 1], k) = m + 1;
    }
  }
  for (size_t r = 0; r < I.size(); ++r) {
    s.File(slots[2 * r]);
    s.File(slots[2 * r + 1]);
  }
  s.File(parent);
  E_ += static_cast<long>(slots.size());
  return true;
}

void Direct::Choose(std::vector<std::pair<int, int>>& S) {
  DirectStore& s = *st_;
  S.clear();
  for (int L = 0; L <= kMaxLevel; ++L)
    if (s.Anchor(L) != 0) S.emplace_back(s.Anchor(L), L);
  const int count = static_cast<int>(S.size());
  for (int j = count - 1; j >= 0; --j) {
    const int sj = S[static_cast<size_t>(j)].first;
    const double fj = s.F(sj), dj = levels_[static_cast<size_t>(S[static_cast<size_t>(j)].second)];
    double lo = 1e20, hi = 0;
    bool drop = false;
    for (int i = 0; i < count && !drop; ++i) {
      const int si = S[static_cast<size_t>(i)].first;
      if (i == j || si == 0 || s.F2(si) > 1) continue;
      const double dd = levels_[static_cast<size_t>(S[static_cast<size_t>(i)].second)] - dj;
      if (dd == 0) continue;
      const double slope = (s.F(si) - fj) / dd;
      if (slope <= 0) drop = true;
      else if (i < j) lo = std::min(lo, slope);
      else hi = std::max(hi, slope);
    }
    // eps is already an absolute margin (1E-4 of the best value, at least
    // 1E-4): scaled by the best value once more it kept large objectives
    // from ever refining around their best rectangle.
    if (!drop) drop = lo < hi || fj - lo * dj > minf_ - eps_;
    if (drop) S[static_cast<size_t>(j)].first = 0;
  }
}

void Direct::ReplaceInfeasible() {
  DirectStore& s = *st_;
  const int used = s.EndOfTaken();
  for (int l = 1; l < used; ++l) {
    PollAbort();
    if (AbortFlag) return;
    if (s.F2(l) <= 0) continue;
    double f = 1e6, f2 = 2;
    for (int k = 1; k < used; ++k) {
      if (s.F2(k) != 0) continue;
      bool inside = true;
      for (int i = 0; i < n_ && inside; ++i) {
        const double side = thirds_[static_cast<size_t>(std::min(s.Len(l, i), kMaxLevel))];
        inside = s.C(k, i) >= s.C(l, i) - side && s.C(k, i) <= s.C(l, i) + side;
      }
      if (inside) {
        f = std::min(f, s.F(k));
        f2 = 1;
      }
    }
    s.F2(l) = f2;
    if (f2 == 1) {
      s.F(l) = f + 1e-6 * std::fabs(f);
      const int level = std::clamp(s.Level(l), 0, kMaxLevel);
      if (s.Anchor(level) != l) {
        s.Unlink(l, level);
        s.File(l);
      }
    } else {
      s.F(l) = fmax_ != f ? std::max(fmax_ + 1, f) : f;
    }
  }
}

void Direct::WriteBack() {
  for (int i = 0; i < n_; ++i) {
    x_[static_cast<size_t>(i)] = run_.bestPoint[static_cast<size_t>(i)];
    run_.model.SetValue(i, x_[static_cast<size_t>(i)]);
  }
}

int Direct::Search() {
  const size_t n = static_cast<size_t>(n_);
  N_ = std::max<int32_t>(run_.callLimit, 0);
  const int T = run_.rec.MaxCallsShort;
  xs1_.assign(n, 0);
  xs2_.assign(n, 0);
  x_.assign(n, 0);
  for (int i = 0; i < n_; ++i) {
    // The search divides the box of the limits: a variable without both
    // limits has no finite side to divide, one whose limits meet or cross
    // has none at all. Each is refused before any evaluation, named.
    const double lower = run_.model.Lower(i), upper = run_.model.Upper(i);
    SetPlaceholder(1, run_.model.FreeName(i));
    if (!(std::fabs(lower) < kNotSet) || !(std::fabs(upper) < kNotSet)) {
      SetError(kMsgDirectNoLimits);
      return -3;
    }
    if (lower == upper) {
      SetError(kMsgDirectNoRange);
      return -3;
    }
    if (lower > upper) {
      SetPlaceholder(2, FormatAuto(lower));
      SetPlaceholder(3, FormatAuto(upper));
      SetError(kMsgDirectLimitsCrossed);
      return -3;
    }
    // Limits far apart enough that their distance overflows leave a side
    // the division cannot cut: every point it would sample is not a number.
    if (!std::isfinite(upper - lower)) {
      SetPlaceholder(2, FormatAuto(lower));
      SetPlaceholder(3, FormatAuto(upper));
      SetError(kMsgDirectRangeTooWide);
      return -3;
    }
  }
  // The start point, the centre of the box and the first division's two
  // points on every side: a call limit below that leaves no room, and
  // nothing is evaluated.
  if (N_ < 2 * n_ + 2) {
    SetPlaceholder(1, std::to_string(2 * n_ + 2));
    SetPlaceholder(2, std::to_string(n_));
    SetPlaceholder(3, std::to_string(N_));
    SetError(kMsgDirectTooFewCalls);
    return -4;
  }
  for (int i = 0; i < n_; ++i) {
    xs1_[static_cast<size_t>(i)] = run_.model.Upper(i) - run_.model.Lower(i);
    xs2_[static_cast<size_t>(i)] = run_.model.Lower(i) / xs1_[static_cast<size_t>(i)];
    x_[static_cast<size_t>(i)] = run_.model.Value(i);
  }
  EvaluateObjective(run_, x_);
  if (ErrorState > 0) run_.bestValue = PenaltyCeiling();

  std::unique_ptr<DirectStore> store;
  try {
    store = std::make_unique<DirectStore>(n_, N_);
  } catch (const std::bad_alloc&) {
    SetError(kMsgNoMemory);
    return -5;
  }
  st_ = store.get();
  DirectStore& s = *st_;
  thirds_[0] = 1;
  for (size_t k = 1; k <= kMaxLevel; ++k) thirds_[k] = thirds_[k - 1] / 3;
  levels_.fill(0);
  double scale = 1;
  for (int i = 1; i <= kMaxLevel / n_; ++i) {
    for (int j = 0; j < n_; ++j)
      levels_[static_cast<size_t>((i - 1) * n_ + j)] = 0.5 * std::sqrt(n_ - j + j / 9.0) / scale;
    scale *= 3;
  }

  const int first = s.Take();  // slot 1
  for (int i = 0; i < n_; ++i) {
    s.C(first, i) = 0.5;
    s.Len(first, i) = 0;
  }
  int kret = 0;
  s.F(first) = Evaluate(first, kret);
  s.F2(first) = kret;
  fmax_ = s.F(first);
  if (kret > 0) {
    s.F(first) = 1e6;
    fmax_ = 1e6;
    noFeasible_ = true;
  } else {
    noFeasible_ = false;
  }
  minf_ = s.F(first);
  minpos_ = first;
  if (!Divide(first, 0)) return 0;
  E_ = 2L * n_ + 1;
  if (noFeasible_) Fail911("No feasible points were found");

  int status = 2;
  std::vector<std::pair<int, int>> S;
  for (int t = 2; t <= T; ++t) {
    PollAbort();
    if (AbortFlag) {
      SetError(kMsgCancelled);
      run_.stopRequested = true;
    }
    if (ErrorState == kMsgCancelled) break;
    // A failed point with "Stop if error occurs" on ends the search here.
    if (ErrorState > 0 && run_.rec.StopIfError) break;
    Choose(S);
    const size_t chosen = S.size();
    for (size_t e = 0; e < chosen; ++e) {
      if (S[e].first == 0) continue;
      const int level = S[e].second;
      for (int pos = s.Next(s.Anchor(level)); pos != 0 && s.F(pos) - s.F(s.Anchor(level)) <= 1e-13;
           pos = s.Next(pos)) {
        if (static_cast<int>(S.size()) >= N_) {
          Fail911("Maximum number of levels has been reached.");
          return -6;
        }
        S.emplace_back(pos, level);
      }
    }
    for (const auto& [parent, level] : S) {
      if (parent == 0) continue;
      PollAbort();
      if (AbortFlag || run_.stopRequested) {
        SetError(kMsgCancelled);
        run_.stopRequested = true;
        return status;
      }
      if (level + 1 >= kMaxLevel) {
        Fail911("Maximum number of levels has been reached.");
        return status;
      }
      const int m = s.SmallestSide(parent);
      s.Unlink(parent, level);
      if (!Divide(parent, m)) return status;
      if (ErrorState > 0 && run_.rec.StopIfError) break;
    }
    if (100 * thirds_[static_cast<size_t>(std::min(s.SmallestSide(minpos_), kMaxLevel))] < run_.rec.Tolerance) {
      status = 4;
      break;
    }
    if (E_ - cstar_ > N_ / 5) {
      status = 4;
      run_.note = "The DIRECT search ended after " + std::to_string(run_.rec.CallCount) +
                  " function calls: its best value had not improved in the last " + std::to_string(N_ / 5) +
                  " (a fifth of the limit), before its best box reached the size the tolerance asks.";
      break;
    }
    if (infeasibleSeen_) ReplaceInfeasible();
    eps_ = std::max(1e-4 * std::fabs(minf_), 1e-4);
    if (E_ > N_ - 5 && !noFeasible_) {
      status = 1;
      SetError(kMsgOptimumNotWithinEvaluations);
      break;
    }
  }
  WriteBack();
  return status;
}

}  // namespace

namespace {

bool Stopped() { return ErrorState > 0 || AbortFlag; }

// Whichever way the search ended with a point that solved (its best box
// small enough for the tolerance, no improvement over a fifth of its calls,
// its iterations done, its calls spent), that point is an optimum only
// where the check of the global searches passes: no neighbour 1, 10 or 100
// tolerances of a variable's range away betters it by more than the
// tolerance, and steps of the tolerance along each variable, along one with
// another following it and along a ridge across kinked variables no longer
// gain. The boxes close in on a point without looking along a ridge that
// several variables must follow at once: the check walks on from it while
// it gains, as long as calls are left. Calls that run out after it moved
// the point by more than the tolerance since its neighbours last passed
// (or before they could be tried) leave the run short, said so.
void CheckBestPoint(MinMaxRun& run) {
  // The division that would have passed the limit was not begun: the calls
  // left are the check's.
  const bool spent = ErrorState == kMsgOptimumNotWithinEvaluations;
  if ((ErrorState > 0 && !spent) || AbortFlag || run.stopRequested || !run.unmet.empty() ||
      !(run.bestValue < PenaltyCeiling()))
    return;
  if (spent) ClearError();
  const double tol = run.rec.Tolerance;
  const auto beyondTolerance = [&](double gain) { return gain > tol * std::max(std::fabs(run.bestValue), tol); };
  const double ended = run.bestValue;
  // The best value at the start of the last round whose neighbours showed
  // none better by more than the tolerance (none once a later round's did).
  double passed = PenaltyCeiling();
  // Each round moves the best point (a neighbour better by more than the
  // tolerance, or a walk of many steps) or ends the check; every round
  // makes calls, so the limit ends it at the latest.
  while (true) {
    const double start = run.bestValue;
    const double gain = ImprovementNearBest(run, false);
    if (Stopped() || run.stopRequested) return;  // a cancel or an error ends the run as anywhere
    // Neighbours that the limit kept from being tried leave the point
    // unchecked (ImprovementNearBest then names the limit).
    if (!run.unmet.empty()) break;
    passed = beyondTolerance(gain) ? PenaltyCeiling() : start;
    if (CallBudgetSpent(run)) break;
    const bool settled = WalkToLocalOptimum(run);
    if (settled && !beyondTolerance(gain)) return;
    if (Stopped() || run.stopRequested) return;
    if (CallBudgetSpent(run)) break;
  }
  // The calls ran out. Steps that had gained no more than the tolerance
  // since the neighbours passed leave a point within the tolerance of the
  // optimum they approached: it stands.
  const bool stands = passed < PenaltyCeiling() && !beyondTolerance(passed - run.bestValue);
  if (stands) return;
  if (spent) {
    run.unmet.clear();
    SetError(kMsgOptimumNotWithinEvaluations);
    return;
  }
  const double gained = ended - run.bestValue;
  std::string text = CallLimitUnmet(run.callLimit);
  if (gained > 0) {
    char more[160];
    std::snprintf(more, sizeof more,
                  "  Steps from the point where the DIRECT search ended had improved it by %.4g when the calls ran "
                  "out.",
                  gained);
    text += more;
  }
  run.unmet = run.note.empty() ? text : run.note + "  " + text;
  run.note.clear();
}

}  // namespace

int DirectSearch(MinMaxRun& run) {
  Direct d(run);
  const int status = d.Search();
  if (status >= 0) CheckBestPoint(run);
  // The other variables hold the last trial solution: solve once more at the
  // best point (failure exits that wrote nothing back leave things as they are).
  if (status != -3 && status != -4 && status != -6 && ErrorState != kMsgDirectAlgorithmError)
    SolveAtBestPoint(run);
  return status;
}

}  // namespace zor
