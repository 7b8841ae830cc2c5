#include "solver/sparse_lu.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "solver/blocking.h"

namespace zor {

void BlockLU::Reset(const SparseStructure& s, int first, int last) {
  first_ = first;
  n_ = last - first;
  havePattern_ = false;
  const size_t n = static_cast<size_t>(n_);
  pivCol_.assign(n, -1);
  colStep_.assign(n, -1);
  invPiv_.assign(n, 0.0);
  w_.assign(n, 0.0);
  y_.assign(n, 0.0);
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
}

void BlockLU::NoteScale(double a) {
  if (a > maxPivot_) maxPivot_ = a;
  if (a < minPivot_) minPivot_ = a;
}

bool BlockLU::Factor(const SparseStructure& s, int& badRow) {
  badRow = -1;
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
  std::fill(colStep_.begin(), colStep_.end(), -1);
  std::fill(pivCol_.begin(), pivCol_.end(), -1);
  std::fill(mark_.begin(), mark_.end(), -1);
  maxPivot_ = 0;
  minPivot_ = HUGE_VAL;
  const std::greater<int32_t> later;
  for (int i = 0; i < n; ++i) {
    pat_.clear();
    heap_.clear();
    auto touch = [&](int c) {
      if (mark_[c] == i) return;
      mark_[c] = i;
      w_[c] = 0.0;
      pat_.push_back(c);
      if (colStep_[c] >= 0) {
        heap_.push_back(colStep_[c]);
        std::push_heap(heap_.begin(), heap_.end(), later);
      }
    };
    const int row = first_ + i;
    for (int p = s.ptr[row]; p < s.ptr[row + 1]; ++p) {
      int c = s.col[p] - first_;
      touch(c);
      w_[c] += s.val[p];
    }
    // Eliminate with the earlier pivot rows, in step order.
    while (!heap_.empty()) {
      std::pop_heap(heap_.begin(), heap_.end(), later);
      int k = heap_.back();
      heap_.pop_back();
      double m = w_[pivCol_[k]] * invPiv_[k];
      lStep_.push_back(k);
      lVal_.push_back(m);
      for (int q = uPtr_[k] + 1; q < uPtr_[k + 1]; ++q) {
        int j = uCol_[q];
        touch(j);
        w_[j] -= m * uVal_[q];
      }
    }
    lPtr_.push_back(static_cast<int32_t>(lStep_.size()));
    // Pivot: the matched diagonal when it is not much smaller than the
    // largest candidate, else the largest.
    double maxAbs = 0.0;
    int best = -1;
    for (int c : pat_) {
      if (colStep_[c] >= 0) continue;
      double a = std::fabs(w_[c]);
      if (best < 0 || a > maxAbs) {
        maxAbs = a;
        best = c;
      }
    }
    if (best >= 0 && mark_[i] == i && colStep_[i] < 0 &&
        std::fabs(w_[i]) >= kPreferDiagonal * maxAbs) {
      best = i;
    }
    lastPivot_ = best >= 0 ? std::fabs(w_[best]) : 0.0;
    if (best < 0 || lastPivot_ <= kTinyPivot) {
      for (int c : pat_) w_[c] = 0.0;
      badRow = i;
      return false;
    }
    NoteScale(lastPivot_);
    pivCol_[i] = best;
    colStep_[best] = i;
    invPiv_[i] = 1.0 / w_[best];
    uCol_.push_back(best);
    uVal_.push_back(w_[best]);
    for (int c : pat_) {
      if (colStep_[c] < 0) {
        uCol_.push_back(c);
        uVal_.push_back(w_[c]);
      }
    }
    uPtr_.push_back(static_cast<int32_t>(uCol_.size()));
    for (int c : pat_) w_[c] = 0.0;
  }
  havePattern_ = true;
  return true;
}

bool BlockLU::Refactor(const SparseStructure& s) {
  const int n = n_;
  maxPivot_ = 0;
  minPivot_ = HUGE_VAL;
  for (int i = 0; i < n; ++i) {
    const int row = first_ + i;
    for (int p = s.ptr[row]; p < s.ptr[row + 1]; ++p) w_[s.col[p] - first_] += s.val[p];
    for (int q = lPtr_[i]; q < lPtr_[i + 1]; ++q) {
      int k = lStep_[q];
      double m = w_[pivCol_[k]] * invPiv_[k];
      lVal_[q] = m;
      for (int r = uPtr_[k] + 1; r < uPtr_[k + 1]; ++r) w_[uCol_[r]] -= m * uVal_[r];
    }
    double maxAbs = 0.0;
    for (int q = uPtr_[i]; q < uPtr_[i + 1]; ++q) maxAbs = std::max(maxAbs, std::fabs(w_[uCol_[q]]));
    const double piv = w_[pivCol_[i]];
    const bool ok = std::fabs(piv) > kTinyPivot && std::fabs(piv) >= kReuseThreshold * maxAbs;
    if (ok) {
      invPiv_[i] = 1.0 / piv;
      lastPivot_ = std::fabs(piv);
      NoteScale(lastPivot_);
      for (int q = uPtr_[i]; q < uPtr_[i + 1]; ++q) uVal_[q] = w_[uCol_[q]];
    }
    for (int q = lPtr_[i]; q < lPtr_[i + 1]; ++q) w_[pivCol_[lStep_[q]]] = 0.0;
    for (int q = uPtr_[i]; q < uPtr_[i + 1]; ++q) w_[uCol_[q]] = 0.0;
    if (!ok) return false;
  }
  return true;
}

void BlockLU::Solve(const double* r, double* x) {
  const int n = n_;
  for (int i = 0; i < n; ++i) {
    double acc = r[i];
    for (int q = lPtr_[i]; q < lPtr_[i + 1]; ++q) acc -= lVal_[q] * y_[lStep_[q]];
    y_[i] = acc;
  }
  for (int i = n - 1; i >= 0; --i) {
    double acc = y_[i];
    for (int q = uPtr_[i] + 1; q < uPtr_[i + 1]; ++q) acc -= uVal_[q] * x[uCol_[q]];
    x[pivCol_[i]] = acc * invPiv_[i];
  }
}

}  // namespace zor
