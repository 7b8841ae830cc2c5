#include "solver/sparse_lu.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cfloat>
#include <cmath>
#include <functional>

#include "solver/blocking.h"

namespace zor {

namespace {
// The rounding entry p carries (none when the structure records none).
inline double EntryRounding(const SparseStructure& s, int p) {
  return static_cast<size_t>(p) < s.rounding.size() ? s.rounding[static_cast<size_t>(p)] : 0.0;
}
}  // namespace

namespace {
// The power of two that brings a largest magnitude a into [1/2, 1); 1 for
// zero or a value that is no number.
inline double ScaleOf(double a) {
  if (!(a > 0.0) || !std::isfinite(a)) return 1.0;
  // a = m 2^E with m in [1/2, 1) and E = the biased exponent less 1022:
  // the scale is 2^-E, made from its exponent bits alone.
  const uint64_t bits = std::bit_cast<uint64_t>(a);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const int scaleBiased = 2045 - biased;
  if (biased == 0 || scaleBiased <= 0 || scaleBiased >= 2047) return 1.0;
  return std::bit_cast<double>(static_cast<uint64_t>(scaleBiased) << 52);
}
}  // namespace

void BlockLU::Equilibrate(const SparseStructure& s) {
  const int n = n_;
  std::fill(colScale_.begin(), colScale_.end(), 0.0);
  for (int i = 0; i < n; ++i) {
    const int row = first_ + i;
    double largest = 0.0;
    for (int p = s.ptr[row]; p < s.ptr[row + 1]; ++p) largest = std::max(largest, std::fabs(s.val[p]));
    const double r = ScaleOf(largest);
    rowScale_[i] = r;
    for (int p = s.ptr[row]; p < s.ptr[row + 1]; ++p) {
      const int c = s.col[p] - first_;
      colScale_[c] = std::max(colScale_[c], std::fabs(s.val[p]) * r);
    }
  }
  for (int c = 0; c < n; ++c) colScale_[c] = ScaleOf(colScale_[c]);
}

void BlockLU::Reset(const SparseStructure& s, int first, int last) {
  first_ = first;
  n_ = last - first;
  havePattern_ = false;
  const size_t n = static_cast<size_t>(n_);
  pivCol_.assign(n, -1);
  colStep_.assign(n, -1);
  invPiv_.assign(n, 0.0);
  w_.assign(n, 0.0);
  size_.assign(n, 0.0);
  round_.assign(n, 0.0);
  y_.assign(n, 0.0);
  rowScale_.assign(n, 1.0);
  colScale_.assign(n, 1.0);
  mark_.assign(n, -1);
  pat_.clear();
  pat_.reserve(n);
  heap_.clear();
  heap_.reserve(n);
  size_t nnz = static_cast<size_t>(s.ptr[last] - s.ptr[first]);
  lPtr_.clear();
  lStep_.clear();
  lVal_.clear();
  uPtr_.clear();
  uCol_.clear();
  uVal_.clear();
  lPtr_.reserve(n + 1);
  uPtr_.reserve(n + 1);
  lStep_.reserve(nnz);
  lVal_.reserve(nnz);
  uCol_.reserve(nnz + n);
  uVal_.reserve(nnz + n);
  uRound_.clear();
  uRound_.reserve(nnz + n);
  OrderRows(s);
}

void BlockLU::OrderRows(const SparseStructure& s) {
  const int n = n_;
  order_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order_[i] = i;
  if (n <= 2) return;
  // Symmetric adjacency of the block's pattern (row i ~ column j, i != j).
  deg_.assign(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    const int row = first_ + i;
    for (int p = s.ptr[row]; p < s.ptr[row + 1]; ++p) {
      int c = s.col[p] - first_;
      if (c == i) continue;
      ++deg_[i];
      ++deg_[c];
    }
  }
  adjPtr_.assign(static_cast<size_t>(n) + 1, 0);
  for (int i = 0; i < n; ++i) adjPtr_[i + 1] = adjPtr_[i] + deg_[i];
  adj_.resize(static_cast<size_t>(adjPtr_[n]));
  std::vector<int32_t>& fill = queue_;
  fill.assign(adjPtr_.begin(), adjPtr_.end() - 1);
  for (int i = 0; i < n; ++i) {
    const int row = first_ + i;
    for (int p = s.ptr[row]; p < s.ptr[row + 1]; ++p) {
      int c = s.col[p] - first_;
      if (c == i) continue;
      adj_[fill[i]++] = c;
      adj_[fill[c]++] = i;
    }
  }
  // Duplicate neighbours (an entry in both (i,j) and (j,i)) only count once
  // for the degree used to sort the neighbours.
  std::fill(mark_.begin(), mark_.end(), -1);
  for (int i = 0; i < n; ++i) {
    int d = 0;
    for (int q = adjPtr_[i]; q < adjPtr_[i + 1]; ++q) {
      if (mark_[adj_[q]] != i) {
        mark_[adj_[q]] = i;
        ++d;
      }
    }
    deg_[i] = d;
  }
  std::fill(mark_.begin(), mark_.end(), -1);
  // Breadth-first search from a node of small degree at the far end of its
  // component; neighbours in ascending degree.
  std::vector<int32_t>& q = queue_;
  q.clear();
  // Appends the nodes reached from start to q level by level; answers the
  // index in q where the last level begins.
  auto bfs = [&](int start, int stamp) {
    size_t head = q.size();
    size_t levelStart = head, levelEnd = head + 1;
    q.push_back(start);
    mark_[start] = stamp;
    while (head < q.size()) {
      if (head == levelEnd) {
        levelStart = levelEnd;
        levelEnd = q.size();
      }
      int u = q[head++];
      size_t from = q.size();
      for (int k = adjPtr_[u]; k < adjPtr_[u + 1]; ++k) {
        int w = adj_[k];
        if (mark_[w] == stamp) continue;
        mark_[w] = stamp;
        q.push_back(w);
      }
      std::sort(q.begin() + static_cast<long>(from), q.end(),
                [&](int a, int b) { return deg_[a] < deg_[b] || (deg_[a] == deg_[b] && a < b); });
    }
    return levelStart;
  };
  for (int root = 0; root < n; ++root) {
    if (mark_[root] == -2) continue;
    // A first search from the root finds a node of least degree in the last
    // level (far from the root); the order is the search from there.
    const size_t base = q.size();
    const size_t last = bfs(root, -3 - root);
    int far = q[last];
    for (size_t k = last; k < q.size(); ++k) {
      if (deg_[q[k]] < deg_[far]) far = q[k];
    }
    q.resize(base);
    bfs(far, -2);
  }
  for (int i = 0; i < n; ++i) order_[i] = q[static_cast<size_t>(n - 1 - i)];
  std::fill(mark_.begin(), mark_.end(), -1);
}

void BlockLU::NoteScale(double a) {
  if (a > maxPivot_) maxPivot_ = a;
  if (a < minPivot_) minPivot_ = a;
}

bool BlockLU::Cancelled(double value, double size) const {
  return std::fabs(value) <= cancelledFraction_ * size;
}

bool BlockLU::WithinRounding(double value, double size, double rounding) const {
  const double v = std::fabs(value);
  return v <= roundedFraction_ * size && v <= kRoundingMargin * rounding;
}

double BlockLU::InverseNormEstimate(bool scaled) {
  // Hager's estimate of the 1-norm of the inverse (as refined by Higham): a
  // few solves with J and its transpose.
  const int n = n_;
  if (n == 0) return 0.0;
  std::vector<double>& x = est_;
  std::vector<double>& z = estT_;
  x.assign(static_cast<size_t>(n), 1.0 / n);
  z.assign(static_cast<size_t>(n), 0.0);
  double estimate = 0.0;
  int last = -1;
  for (int k = 0; k < 5; ++k) {
    scaled ? SolveScaled(x.data(), x.data()) : Solve(x.data(), x.data());
    double norm = 0.0;
    for (double v : x) norm += std::fabs(v);
    if (!std::isfinite(norm)) return HUGE_VAL;
    if (k > 0 && norm <= estimate) break;
    estimate = norm;
    for (int i = 0; i < n; ++i) z[i] = x[i] >= 0.0 ? 1.0 : -1.0;
    scaled ? SolveScaledTransposed(z.data(), z.data()) : SolveTransposed(z.data(), z.data());
    int j = 0;
    for (int i = 1; i < n; ++i) {
      if (std::fabs(z[i]) > std::fabs(z[j])) j = i;
    }
    if (j == last) break;
    last = j;
    std::fill(x.begin(), x.end(), 0.0);
    x[j] = 1.0;
  }
  // The alternating vector catches what the unit vectors miss.
  for (int i = 0; i < n; ++i) x[i] = (i % 2 == 0 ? 1.0 : -1.0) * (1.0 + (n > 1 ? static_cast<double>(i) / (n - 1) : 0.0));
  scaled ? SolveScaled(x.data(), x.data()) : Solve(x.data(), x.data());
  double alt = 0.0;
  for (double v : x) alt += std::fabs(v);
  alt *= 2.0 / (3.0 * n);
  if (!std::isfinite(alt)) return HUGE_VAL;
  return std::max(estimate, alt);
}

double BlockLU::ConditionEstimate(const SparseStructure& s) {
  if (!havePattern_ || n_ == 0) return 0.0;
  colSum_.assign(static_cast<size_t>(n_), 0.0);
  for (int i = 0; i < n_; ++i) {
    const int row = first_ + i;
    for (int p = s.ptr[row]; p < s.ptr[row + 1]; ++p) colSum_[s.col[p] - first_] += std::fabs(s.val[p]);
  }
  const double norm = *std::max_element(colSum_.begin(), colSum_.end());
  return norm * InverseNormEstimate(false);
}

double BlockLU::ScaledConditionEstimate(const SparseStructure& s) {
  if (!havePattern_ || n_ == 0) return 0.0;
  colSum_.assign(static_cast<size_t>(n_), 0.0);
  for (int i = 0; i < n_; ++i) {
    const int row = first_ + i;
    for (int p = s.ptr[row]; p < s.ptr[row + 1]; ++p) {
      const int c = s.col[p] - first_;
      colSum_[c] += std::fabs(s.val[p]) * rowScale_[i] * colScale_[c];
    }
  }
  const double norm = *std::max_element(colSum_.begin(), colSum_.end());
  return norm * InverseNormEstimate(true);
}

bool BlockLU::ResolvesItsRounding(const SparseStructure& s) {
  // The matrix is regular when no change of its entries within their
  // rounding can make it singular: when the rounding's norm times the
  // inverse's is below one. Elimination adds a few epsilons of the entries.
  colSum_.assign(static_cast<size_t>(n_), 0.0);
  std::vector<double>& size = estT_;
  size.assign(static_cast<size_t>(n_), 0.0);
  for (int i = 0; i < n_; ++i) {
    const int row = first_ + i;
    for (int p = s.ptr[row]; p < s.ptr[row + 1]; ++p) {
      const int c = s.col[p] - first_;
      const double scale = rowScale_[i] * colScale_[c];
      colSum_[c] += EntryRounding(s, p) * scale;
      size[c] += std::fabs(s.val[p]) * scale;
    }
  }
  double rounding = 0.0;
  for (int c = 0; c < n_; ++c) rounding = std::max(rounding, colSum_[c] + 4.0 * n_ * DBL_EPSILON * size[c]);
  return rounding * InverseNormEstimate(true) < kSingularByRounding;
}

bool BlockLU::Factor(const SparseStructure& s, int& badRow) {
  badRow = -1;
  refusedByRounding_ = false;
  Equilibrate(s);
  if (havePattern_ && Refactor(s)) return true;
  return FactorWithPivoting(s, badRow);
}

bool BlockLU::FactorWithPivoting(const SparseStructure& s, int& badRow) {
  ++fullFactorizations_;
  havePattern_ = false;
  const int n = n_;
  lPtr_.assign(1, 0);
  uPtr_.assign(1, 0);
  lStep_.clear();
  lVal_.clear();
  uCol_.clear();
  uVal_.clear();
  uRound_.clear();
  std::fill(colStep_.begin(), colStep_.end(), -1);
  std::fill(pivCol_.begin(), pivCol_.end(), -1);
  std::fill(mark_.begin(), mark_.end(), -1);
  maxPivot_ = 0;
  minPivot_ = HUGE_VAL;
  const std::greater<int32_t> later;
  int doubtfulRow = -1;
  for (int i = 0; i < n; ++i) {
    pat_.clear();
    heap_.clear();
    auto touch = [&](int c) {
      if (mark_[c] == i) return;
      mark_[c] = i;
      w_[c] = 0.0;
      size_[c] = 0.0;
      round_[c] = 0.0;
      pat_.push_back(c);
      if (colStep_[c] >= 0) {
        heap_.push_back(colStep_[c]);
        std::push_heap(heap_.begin(), heap_.end(), later);
      }
    };
    const int r = order_[i];
    const int row = first_ + r;
    const double rs = rowScale_[r];
    for (int p = s.ptr[row]; p < s.ptr[row + 1]; ++p) {
      int c = s.col[p] - first_;
      touch(c);
      const double scale = rs * colScale_[c];
      const double a = s.val[p] * scale;
      w_[c] += a;
      size_[c] += std::fabs(a);
      round_[c] += EntryRounding(s, p) * scale;
    }
    // Eliminate with the earlier pivot rows, in step order.
    while (!heap_.empty()) {
      std::pop_heap(heap_.begin(), heap_.end(), later);
      int k = heap_.back();
      heap_.pop_back();
      double m = w_[pivCol_[k]] * invPiv_[k];
      // The multiplier carries the rounding of its numerator and of the pivot.
      const double mRound = (round_[pivCol_[k]] + std::fabs(m) * uRound_[uPtr_[k]]) * std::fabs(invPiv_[k]);
      lStep_.push_back(k);
      lVal_.push_back(m);
      for (int q = uPtr_[k] + 1; q < uPtr_[k + 1]; ++q) {
        int j = uCol_[q];
        touch(j);
        w_[j] -= m * uVal_[q];
        size_[j] += std::fabs(m * uVal_[q]);
        round_[j] += std::fabs(m) * uRound_[q] + mRound * std::fabs(uVal_[q]);
      }
    }
    lPtr_.push_back(static_cast<int32_t>(lStep_.size()));
    // Pivot: the matched diagonal when it is not much smaller than the
    // largest candidate, else the largest. Candidates that are only the
    // rounding of a cancellation count as zeros.
    double maxAbs = 0.0, maxDoubtful = 0.0;
    int best = -1, doubtful = -1;
    for (int c : pat_) {
      if (colStep_[c] >= 0 || Cancelled(w_[c], size_[c])) continue;
      double a = std::fabs(w_[c]);
      if (WithinRounding(w_[c], size_[c], round_[c])) {
        if (doubtful < 0 || a > maxDoubtful) {
          maxDoubtful = a;
          doubtful = c;
        }
        continue;
      }
      if (best < 0 || a > maxAbs) {
        maxAbs = a;
        best = c;
      }
    }
    // The column matched to this row is its diagonal.
    if (best >= 0 && mark_[r] == i && colStep_[r] < 0 && !Cancelled(w_[r], size_[r]) &&
        !WithinRounding(w_[r], size_[r], round_[r]) && std::fabs(w_[r]) >= kPreferDiagonal * maxAbs) {
      best = r;
    }
    // Only candidates within their rounding are left: one of them is taken,
    // and the whole matrix is judged when it is factored.
    if (best < 0 && doubtful >= 0) {
      best = doubtful;
      if (doubtfulRow < 0) doubtfulRow = r;
    }
    lastPivot_ = best >= 0 ? std::fabs(w_[best]) : 0.0;
    if (best < 0 || lastPivot_ <= kTinyPivot) {
      for (int c : pat_) w_[c] = 0.0;
      badRow = r;
      return false;
    }
    NoteScale(lastPivot_);
    pivCol_[i] = best;
    colStep_[best] = i;
    invPiv_[i] = 1.0 / w_[best];
    uCol_.push_back(best);
    uVal_.push_back(w_[best]);
    uRound_.push_back(round_[best]);
    for (int c : pat_) {
      if (colStep_[c] < 0) {
        uCol_.push_back(c);
        uVal_.push_back(w_[c]);
        uRound_.push_back(round_[c]);
      }
    }
    uPtr_.push_back(static_cast<int32_t>(uCol_.size()));
    for (int c : pat_) w_[c] = 0.0;
  }
  havePattern_ = true;
  // A pivot within the rounding of its terms: singular when the rounding of
  // the entries could make the matrix so, else a regular, ill-conditioned
  // matrix whose pivots are small differences the arithmetic resolved.
  if (doubtfulRow >= 0 && !ResolvesItsRounding(s)) {
    havePattern_ = false;
    refusedByRounding_ = true;
    badRow = doubtfulRow;
    return false;
  }
  return true;
}

bool BlockLU::Refactor(const SparseStructure& s) {
  const int n = n_;
  maxPivot_ = 0;
  minPivot_ = HUGE_VAL;
  for (int i = 0; i < n; ++i) {
    const int row = first_ + order_[i];
    const double rs = rowScale_[order_[i]];
    for (int p = s.ptr[row]; p < s.ptr[row + 1]; ++p) {
      const int c = s.col[p] - first_;
      const double scale = rs * colScale_[c];
      const double a = s.val[p] * scale;
      w_[c] += a;
      size_[c] += std::fabs(a);
      round_[c] += EntryRounding(s, p) * scale;
    }
    for (int q = lPtr_[i]; q < lPtr_[i + 1]; ++q) {
      int k = lStep_[q];
      double m = w_[pivCol_[k]] * invPiv_[k];
      const double mRound = (round_[pivCol_[k]] + std::fabs(m) * uRound_[uPtr_[k]]) * std::fabs(invPiv_[k]);
      lVal_[q] = m;
      for (int r = uPtr_[k] + 1; r < uPtr_[k + 1]; ++r) {
        w_[uCol_[r]] -= m * uVal_[r];
        size_[uCol_[r]] += std::fabs(m * uVal_[r]);
        round_[uCol_[r]] += std::fabs(m) * uRound_[r] + mRound * std::fabs(uVal_[r]);
      }
    }
    double maxAbs = 0.0;
    for (int q = uPtr_[i]; q < uPtr_[i + 1]; ++q) maxAbs = std::max(maxAbs, std::fabs(w_[uCol_[q]]));
    const double piv = w_[pivCol_[i]];
    const bool ok = std::fabs(piv) > kTinyPivot && std::fabs(piv) >= kReuseThreshold * maxAbs &&
                    !Cancelled(piv, size_[pivCol_[i]]) &&
                    !WithinRounding(piv, size_[pivCol_[i]], round_[pivCol_[i]]);
    if (ok) {
      invPiv_[i] = 1.0 / piv;
      lastPivot_ = std::fabs(piv);
      NoteScale(lastPivot_);
      for (int q = uPtr_[i]; q < uPtr_[i + 1]; ++q) {
        uVal_[q] = w_[uCol_[q]];
        uRound_[q] = round_[uCol_[q]];
      }
    }
    for (int q = lPtr_[i]; q < lPtr_[i + 1]; ++q) {
      const int c = pivCol_[lStep_[q]];
      w_[c] = size_[c] = round_[c] = 0.0;
    }
    for (int q = uPtr_[i]; q < uPtr_[i + 1]; ++q) {
      const int c = uCol_[q];
      w_[c] = size_[c] = round_[c] = 0.0;
    }
    if (!ok) return false;
  }
  return true;
}

void BlockLU::SolveTransposed(const double* r, double* x) {
  // J = Dr^-1 A Dc^-1 with A the scaled matrix that was factored: J^T x = r
  // is A^T (Dr^-1 x) = Dc r.
  const int n = n_;
  scaledIn_.assign(r, r + n);
  for (int j = 0; j < n; ++j) scaledIn_[j] *= colScale_[j];
  SolveScaledTransposed(scaledIn_.data(), x);
  for (int i = 0; i < n; ++i) x[i] *= rowScale_[i];
}

void BlockLU::SolveScaledTransposed(const double* r, double* x) {
  // A = P^T L U: U^T w = r by columns in step order, then L^T v = w in
  // reverse step order; x[order[i]] = v[i].
  const int n = n_;
  std::vector<double>& acc = colSum_;
  acc.assign(r, r + n);
  for (int i = 0; i < n; ++i) {
    const double wi = acc[pivCol_[i]] * invPiv_[i];
    y_[i] = wi;
    for (int q = uPtr_[i] + 1; q < uPtr_[i + 1]; ++q) acc[uCol_[q]] -= uVal_[q] * wi;
  }
  for (int i = n - 1; i >= 0; --i) {
    const double vi = y_[i];
    for (int q = lPtr_[i]; q < lPtr_[i + 1]; ++q) y_[lStep_[q]] -= lVal_[q] * vi;
  }
  for (int i = 0; i < n; ++i) x[order_[i]] = y_[i];
}

void BlockLU::Solve(const double* r, double* x) {
  // J = Dr^-1 A Dc^-1 with A the scaled matrix that was factored: J x = r
  // is A (Dc^-1 x) = Dr r.
  const int n = n_;
  for (int i = 0; i < n; ++i) {
    const int row = order_[i];
    double acc = r[row] * rowScale_[row];
    for (int q = lPtr_[i]; q < lPtr_[i + 1]; ++q) acc -= lVal_[q] * y_[lStep_[q]];
    y_[i] = acc;
  }
  BackSubstitute(x);
  for (int j = 0; j < n; ++j) x[j] *= colScale_[j];
}

void BlockLU::SolveScaled(const double* r, double* x) {
  const int n = n_;
  for (int i = 0; i < n; ++i) {
    double acc = r[order_[i]];
    for (int q = lPtr_[i]; q < lPtr_[i + 1]; ++q) acc -= lVal_[q] * y_[lStep_[q]];
    y_[i] = acc;
  }
  BackSubstitute(x);
}

void BlockLU::BackSubstitute(double* x) {
  for (int i = n_ - 1; i >= 0; --i) {
    double acc = y_[i];
    for (int q = uPtr_[i] + 1; q < uPtr_[i + 1]; ++q) acc -= uVal_[q] * x[uCol_[q]];
    x[pivCol_[i]] = acc * invPiv_[i];
  }
}

}  // namespace zor
