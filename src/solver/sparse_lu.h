// Sparse LU factorisation of one block of the blocked structure, row by row
// with column pivoting (threshold partial pivoting that prefers the matched
// diagonal). The pivot order and the fill pattern found by the first
// factorisation of a block are kept: later factorisations of the same block
// (the following Newton iterations) only redo the arithmetic on that pattern,
// and fall back to a fresh pivoting factorisation when a kept pivot has become
// too small.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace zor {

struct SparseStructure;

class BlockLU {
 public:
  // Works on rows [first, last) of s from now on; forgets any kept pattern and
  // sizes the work storage (the only allocation until the next Reset).
  void Reset(const SparseStructure& s, int first, int last);
  // Factors the block's current values. False when no usable pivot was found
  // in row badRow (0-based within the block).
  bool Factor(const SparseStructure& s, int& badRow);
  // Solves J x = r: r is indexed by row, x by column (both within the block);
  // x may be the same array as r.
  void Solve(const double* r, double* x);
  // Every decision of the factorisation (which pivot, whether a pivot is a
  // zero, whether the matrix resolves its rounding, the pivots' sizes) is
  // taken on the matrix with each row and then each column scaled by a
  // power of two to a largest entry between 1/2 and 1: multiplying an
  // equation, or a variable's units, by some factor changes none of them.

  int Size() const { return n_; }
  // Pivots no larger than this fraction of their terms count as zeros too
  // (0 by default): a point converged to a relative residual r lies within
  // about r of a singular set, where dependent rows leave pivots of that size.
  void SetResidualFloor(double f) {
    residualFloor_ = f;
    TakeThresholds();
  }
  // Entries known to their last few bits (differences over wide steps of
  // residuals at most quadratic in each variable): a pivot counts as a zero
  // only within a few roundings of the terms that made it
  // (kExactCancelled), and neither the iteration's threshold nor the bound
  // on the entries' rounding is consulted.
  void SetExactEntries(bool exact) {
    exactEntries_ = exact;
    TakeThresholds();
  }
  double LastPivot() const { return lastPivot_; }
  double MaxPivot() const { return maxPivot_; }
  double MinPivot() const { return minPivot_; }
  bool HasPattern() const { return havePattern_; }
  // Solves J^T x = r: r is indexed by column, x by row.
  void SolveTransposed(const double* r, double* x);
  // An estimate of the 1-norm condition number of the factored matrix
  // (the matrix's norm times an estimate of its inverse's, by a few solves);
  // 0 without a factorisation.
  double ConditionEstimate(const SparseStructure& s);
  // The same of the matrix as the factorisation scaled it (each row and
  // column by a power of two): what the rounding of each equation, relative
  // to its own size, may do to each variable, whatever the units.
  double ScaledConditionEstimate(const SparseStructure& s);
  int FullFactorizations() const { return fullFactorizations_; }
  // Whether the last Factor refused the matrix as one the rounding of its
  // entries could make singular (rather than for want of any pivot).
  bool RefusedByRounding() const { return refusedByRounding_; }

  static constexpr double kTinyPivot = 1e-20;
  // A candidate pivot is what rounding leaves of a zero (the rows are
  // dependent) when it is no larger than kCancelledPivot of the terms that
  // were added and cancelled to make it (the entries of its row and the
  // products of the elimination, which carry the scale of its row and of its
  // column). A cancellation to kRoundedCancellation of them that is no
  // larger than kRoundingMargin times the rounding those terms carry (the
  // entries' own, SparseStructure::rounding, carried through the
  // elimination) may be such a zero too: that rounding is a bound, the sum
  // of the magnitudes each step may lose, and what dependent rows leave
  // stays well inside it, while a pivot above it is a difference the
  // arithmetic resolved (nearly parallel rows of a regular system). Being a
  // bound it grows with each step of a long elimination, past the true
  // pivots of an ill-conditioned regular matrix; so such a pivot is taken
  // only when no other candidate is left, and decides nothing alone: the
  // factored matrix is then judged as a whole (kSingularByRounding). Entries of a numerical Jacobian are good to
  // about 1E-11 of their size when the residual's terms are of the size of
  // the variable's part in it, and to less when they are larger. A small
  // pivot that no cancellation made (a badly scaled but regular system) is
  // never refused.
  static constexpr double kCancelledPivot = 1e-12;
  static constexpr double kExactCancelled = 8.0 * 2.220446049250313e-16;
  static constexpr double kRoundedCancellation = 1e-4;
  static constexpr double kRoundingMargin = 1.0;
  // Such pivots are taken, and the factored matrix is singular when the
  // norm of its entries' rounding times the norm of its inverse reaches
  // this: a change of the entries within their rounding could then make
  // it singular. Below it the small pivots are what an ill-conditioned
  // but regular matrix has.
  static constexpr double kSingularByRounding = 1.0;
  static constexpr double kPreferDiagonal = 0.1;  // diagonal kept when >= 0.1 of the row's largest
  static constexpr double kReuseThreshold = 1e-3; // kept pivot accepted when >= 1e-3 of its row

 private:
  // The fractions of its terms below which a pivot is a zero, or may be
  // one (kRoundedCancellation), as the settings above ask.
  void TakeThresholds() {
    cancelledFraction_ = exactEntries_ ? kExactCancelled : std::max(kCancelledPivot, residualFloor_);
    roundedFraction_ = exactEntries_ ? 0.0 : kRoundedCancellation;
  }
  bool Cancelled(double value, double size) const;
  bool WithinRounding(double value, double size, double rounding) const;
  // Of the inverse of the scaled matrix, or of J itself.
  double InverseNormEstimate(bool scaled);
  void Equilibrate(const SparseStructure& s);
  void SolveScaled(const double* r, double* x);
  void SolveScaledTransposed(const double* r, double* x);
  // x from the forward pass's y_ by the U factor.
  void BackSubstitute(double* x);
  bool ResolvesItsRounding(const SparseStructure& s);
  bool FactorWithPivoting(const SparseStructure& s, int& badRow);
  bool Refactor(const SparseStructure& s);
  void NoteScale(double a);
  // Reverse Cuthill-McKee order of the block's rows on the symmetric pattern:
  // rows close in the order are close in the graph, which keeps fill small.
  void OrderRows(const SparseStructure& s);

  int first_ = 0, n_ = 0;
  double residualFloor_ = 0.0;
  bool havePattern_ = false;
  bool exactEntries_ = false;
  double cancelledFraction_ = kCancelledPivot;
  double roundedFraction_ = kRoundedCancellation;
  bool refusedByRounding_ = false;
  int fullFactorizations_ = 0;
  double lastPivot_ = 0, maxPivot_ = 0, minPivot_ = 0;
  std::vector<int32_t> order_;  // step -> row (within the block)
  std::vector<int32_t> adjPtr_, adj_, deg_, queue_;
  std::vector<int32_t> pivCol_, colStep_;
  std::vector<double> invPiv_;
  std::vector<int32_t> lPtr_, lStep_;
  std::vector<double> lVal_;
  std::vector<int32_t> uPtr_, uCol_;  // row i: pivot column first, then the rest
  std::vector<double> uVal_;
  std::vector<double> w_, y_;
  std::vector<double> size_;   // by column: sum of the magnitudes that made w_
  std::vector<double> round_;  // by column: the rounding w_ may carry
  std::vector<double> uRound_;  // the rounding of each entry of uVal_
  std::vector<int32_t> mark_, pat_, heap_;
  std::vector<double> est_, estT_, colSum_;  // condition estimates
  std::vector<double> rowScale_, colScale_;   // powers of two, by block row and column
  std::vector<double> scaledIn_;              // the right side of a transposed solve, scaled
};

}  // namespace zor
