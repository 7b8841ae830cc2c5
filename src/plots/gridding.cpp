/*
 * Turns X-Y-Z samples into values on a square grid and packs the result into plot curves.
 * MergeCoincidentPoints and ThinScatteredPoints reduce a sample set in place, one of three
 * gridders fills a ZGrid, and TraceContourLevel, BuildBandedCurve or BuildSurfaceCurve reads that
 * grid; BuildPointsCurve works from the samples directly. A ZGrid has to be sized with Resize
 * before gridding, since the gridders write by index and two of them take a non-empty C as the
 * request for colour. Merging belongs before GridByRadialBasis, which solves one equation per
 * sample and leaves the sample coordinates normalised. An outcome other than Done can leave a
 * partly filled grid.
 */
#include "plots/gridding.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

#include "core/host.h"
#include "core/values.h"
#include "solver/least_squares.h"
#include "solver/numerics.h"

namespace zor {

namespace {

// The largest radial basis system: thinning leaves at most 100 x 100 points,
// and unthinned data stay below that threshold.
constexpr long long kMaxRbfPoints = (kMaxGridIntervals + 1) * (kMaxGridIntervals + 1);

// Progress in percent; true when the user asked to stop.
bool Report(ProgressHost* p, double percent) {
  // Without a host the loops run silently and cannot be stopped.
  if (p == nullptr) return false;
  p->ShowProgress("", std::clamp(percent, 0.0, 100.0) / 100.0);
  return p->AbortRequested();
}

// Ties go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double v) { return std::nearbyint(v); }

// s is already a squared distance, so the callers pass dx * dx + dy * dy without taking a root.
// With sigma 0 this is the plain distance.
double Multiquadric(double sigma, double s) { return std::sqrt(sigma + s); }

// Crout's decomposition with implicit partial pivoting of the n x n matrix a
// (row major). The updates run row-wise over contiguous memory, but each
// element receives exactly the subtractions of Crout's sums in the same
// order, so the factors are those of the column-by-column form.
GridOutcome LUDecompose(std::vector<double>& a, int n, std::vector<int>& index, ProgressHost* progress) {
  const size_t N = static_cast<size_t>(n);
  // Reciprocal of each row's largest magnitude. It only weighs the pivot candidates; the matrix
  // itself is not scaled.
  std::vector<double> vv(N);
  for (int i = 0; i < n; ++i) {
    double big = 0;
    const double* row = &a[static_cast<size_t>(i) * N];
    for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(row[j]));
    // Also keeps the reciprocal below from dividing by zero. A row of nothing but NaN ends here
    // too, because std::max keeps big when the comparison fails.
    if (big == 0) return GridOutcome::Singular;
    vv[static_cast<size_t>(i)] = 1.0 / big;
    if (i % 10 == 0 && Report(progress, RoundHalfEven(20.0 / n * i))) return GridOutcome::Aborted;
  }
  index.assign(N, 0);
  for (int j = 0; j < n; ++j) {
    // Column j is up to date (all subtractions k < j done): choose the pivot,
    // a later row winning a tie.
    double big = 0;
    int imax = j;
    for (int i = j; i < n; ++i) {
      // Candidates are compared relative to their row's scale. For rows (1, 100) and (0.5, 0.5)
      // the first column gives 0.01 and 1, so the second row is chosen although its element is
      // smaller.
      const double dum = vv[static_cast<size_t>(i)] * std::fabs(a[static_cast<size_t>(i) * N + static_cast<size_t>(j)]);
      if (dum >= big) {
        big = dum;
        imax = i;
      }
    }
    if (imax != j) {
      // Whole rows are exchanged, including the multipliers already stored left of column j, so
      // the factors stay consistent with the recorded swaps.
      std::swap_ranges(a.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(imax) * N),
                       a.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(imax) * N + N),
                       a.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(j) * N));
      // Only the row moved down needs its scale: row j is finished as a pivot candidate and its
      // entry is not read again.
      vv[static_cast<size_t>(imax)] = vv[static_cast<size_t>(j)];
    }
    // Records the swap made at step j, not a final permutation. LUBackSubstitute has to replay
    // these swaps in the same order.
    index[static_cast<size_t>(j)] = imax;
    double& pivot = a[static_cast<size_t>(j) * N + static_cast<size_t>(j)];
    // Coincident points are merged before the system is built; a pivot of
    // exactly 0 can still come from a nearly singular system.
    if (pivot == 0) pivot = 1e-20;
    if (j != n - 1) {
      const double dum = 1.0 / pivot;
      const double* urow = &a[static_cast<size_t>(j) * N];
      for (int i = j + 1; i < n; ++i) {
        double* row = &a[static_cast<size_t>(i) * N];
        row[j] *= dum;
        // The multiplier stays in place below the diagonal as an element of L, whose unit diagonal
        // is implied. U occupies the diagonal and above.
        const double l = row[j];
        // Row i's later entries lose l * U(j, k): Crout's next term of each sum.
        for (int k = j + 1; k < n; ++k) row[k] -= l * urow[k];
      }
    }
    // Decomposition covers 20 to 90 percent, following the 20 percent of the scaling pass.
    if (j % 10 == 0 && Report(progress, RoundHalfEven(70.0 / n * j) + 20)) return GridOutcome::Aborted;
  }
  return GridOutcome::Done;
}

// Forward and backward substitution with the row index of the decomposition.
GridOutcome LUBackSubstitute(const std::vector<double>& a, int n, const std::vector<int>& index,
                             std::vector<double>& b, ProgressHost* progress) {
  const size_t N = static_cast<size_t>(n);
  // Row of the first non-zero right-hand value, -1 until one is found. Products with leading zeros
  // are skipped.
  int ii = -1;
  for (int i = 0; i < n; ++i) {
    // Replays swap i on b while substituting: the value from row ip is taken for position i, and
    // the old b[i] moves to ip to be used later.
    const size_t ip = static_cast<size_t>(index[static_cast<size_t>(i)]);
    double sum = b[ip];
    b[ip] = b[static_cast<size_t>(i)];
    if (ii >= 0) {
      const double* row = &a[static_cast<size_t>(i) * N];
      for (int j = ii; j < i; ++j) sum -= row[j] * b[static_cast<size_t>(j)];
    } else if (sum != 0) {
      ii = i;
    }
    b[static_cast<size_t>(i)] = sum;
  }
  // Runs upwards from the last row, since row i needs the finished solutions of the rows after it.
  // b ends up holding the solution.
  for (int i = n - 1; i >= 0; --i) {
    const double* row = &a[static_cast<size_t>(i) * N];
    double sum = b[static_cast<size_t>(i)];
    for (int j = i + 1; j < n; ++j) sum -= row[j] * b[static_cast<size_t>(j)];
    // The diagonal cannot be exactly 0 here, as LUDecompose replaces such a pivot by 1e-20.
    b[static_cast<size_t>(i)] = sum / row[i];
    if (i % 10 == 0 && Report(progress, (5 * n + 1 - i) / n + 90)) return GridOutcome::Aborted;
  }
  return GridOutcome::Done;
}

}  // namespace

// n intervals have n + 1 nodes per side, so 100 intervals give 10201 values. Old contents are
// zeroed, and C stays empty without colour, which the gridders read as "no colour wanted".
void ZGrid::Resize(int n, bool withColor) {
  N = n;
  const size_t nodes = static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1);
  Z.assign(nodes, 0.0);
  C.assign(withColor ? nodes : 0, 0.0);
}

int MergeCoincidentPoints(SamplePoints& s) {
  const size_t n = s.X.size();
  if (n < 2) return 0;
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  // Sorting indices brings equal places together while the samples stay in data order. Places must
  // match exactly; there is no tolerance.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return s.X[a] != s.X[b] ? s.X[a] < s.X[b] : s.Y[a] < s.Y[b];
  });
  // Each group of equal places: the first (in data order) takes the means.
  std::vector<bool> drop(n, false);
  int merged = 0;
  for (size_t g = 0; g < n;) {
    size_t e = g + 1;
    while (e < n && s.X[order[e]] == s.X[order[g]] && s.Y[order[e]] == s.Y[order[g]]) ++e;
    if (e - g > 1) {
      // The smallest index is the point that comes first in the data. Three coincident points with
      // Z 1, 2 and 6 leave that one with Z 3 and add 2 to merged.
      const size_t keep = *std::min_element(order.begin() + static_cast<std::ptrdiff_t>(g),
                                            order.begin() + static_cast<std::ptrdiff_t>(e));
      double z = 0, c = 0;
      for (size_t k = g; k < e; ++k) {
        z += s.Z[order[k]];
        if (s.HasColor()) c += s.C[order[k]];
        if (order[k] != keep) drop[order[k]] = true;
      }
      const double count = static_cast<double>(e - g);
      s.Z[keep] = z / count;
      if (s.HasColor()) s.C[keep] = c / count;
      merged += static_cast<int>(e - g - 1);
    }
    g = e;
  }
  if (merged == 0) return 0;
  SamplePoints out;
  // Copying in data order keeps the survivors in their original sequence.
  for (size_t k = 0; k < n; ++k) {
    if (drop[k]) continue;
    out.X.push_back(s.X[k]);
    out.Y.push_back(s.Y[k]);
    out.Z.push_back(s.Z[k]);
    if (s.HasColor()) out.C.push_back(s.C[k]);
  }
  s = std::move(out);
  return merged;
}

bool ThinScatteredPoints(SamplePoints& s, const GridRect& r, int nGrid) {
  const int t = std::min(nGrid, kMaxGridIntervals);
  // With nGrid 30 thinning starts at 894 samples; fewer are left untouched and count as success,
  // even below kMinContourSamples.
  if (t < 1 || s.Count() < t * t - 6) return true;
  std::vector<int> cell(static_cast<size_t>(t) * static_cast<size_t>(t), -1);
  auto cellOf = [t](double v, double lo, double hi) {
    if (v == hi) return t;  // on the upper limit: the last cell
    // Cells count from 1: with t = 10 over 0..1, 0.25 gives trunc(2.5) + 1 = 3. Truncation goes
    // towards zero, so a value less than one cell below lo also lands in cell 1.
    return static_cast<int>(std::trunc((v - lo) / (hi - lo) * t)) + 1;
  };
  for (int p = 0; p < s.Count(); ++p) {
    const size_t pi = static_cast<size_t>(p);
    const double fa = (s.X[pi] - r.XMin) / (r.XMax - r.XMin) * t, fb = (s.Y[pi] - r.YMin) / (r.YMax - r.YMin) * t;
    // Tested before cellOf converts to int, because converting NaN or a value beyond the range of
    // int is undefined. The negated form is what makes NaN fail.
    if (!(fa > -1 && fa <= t) || !(fb > -1 && fb <= t)) continue;  // far outside, or not a number
    const int a = cellOf(s.X[pi], r.XMin, r.XMax), b = cellOf(s.Y[pi], r.YMin, r.YMax);
    // A value just under the upper limit can round up to t + 1, which would index past the table.
    if (a < 1 || a > t || b < 1 || b > t) continue;
    int& slot = cell[static_cast<size_t>(a - 1) * static_cast<size_t>(t) + static_cast<size_t>(b - 1)];
    // The first sample in data order keeps the cell; later ones are discarded, not averaged.
    if (slot < 0) slot = p;
  }
  SamplePoints out;
  for (int p : cell) {
    if (p < 0) continue;
    const size_t pi = static_cast<size_t>(p);
    out.X.push_back(s.X[pi]);
    out.Y.push_back(s.Y[pi]);
    out.Z.push_back(s.Z[pi]);
    if (s.HasColor()) out.C.push_back(s.C[pi]);
  }
  // The samples are replaced even when the answer is false, so the caller cannot fall back on the
  // unthinned set.
  s = std::move(out);
  return s.Count() >= kMinContourSamples;
}

void NormaliseColors(std::vector<double>& c, double lo, double hi) {
  // Equal, reversed or NaN limits fail lo < hi and give 0.5. Values are not clamped: over 10..20 a
  // value of 25 becomes 1.5.
  for (double& v : c) v = lo < hi ? (v - lo) / (hi - lo) : 0.5;
}

// Solves phi * w = Z, where phi holds the multiquadric of each pair of samples, then forms each
// node value as the sum of the weights times the multiquadric of its distance to each sample. The
// rectangle must have non-zero width and height, and grid.N must be at least 1.
GridOutcome GridByRadialBasis(SamplePoints& s, const GridRect& r, double sigma, ZGrid& grid, ProgressHost* progress,
                              std::string* failedSize) {
  const int n = s.Count();
  const bool color = !grid.C.empty();
  if (n < 1) return GridOutcome::Singular;
  const std::string size = std::to_string(n) + " x " + std::to_string(n);
  if (n > kMaxRbfPoints) {
    if (failedSize) *failedSize = size;
    return GridOutcome::NoMemory;
  }
  std::vector<double> a, w, wc;
  try {
    // The matrix grows with the square of the sample count: 10201 points take about 832 MB. Failed
    // allocation is therefore an ordinary outcome, reported before the samples are changed.
    a.resize(static_cast<size_t>(n) * static_cast<size_t>(n));
    w.resize(static_cast<size_t>(n));
    if (color) wc.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    if (failedSize) *failedSize = size;
    return GridOutcome::NoMemory;
  }
  // Scaling both axes to the rectangle makes distances, and with them sigma, independent of the
  // data units. From here on s no longer matches r, even if a later step fails.
  const double xr = r.XMax - r.XMin, yr = r.YMax - r.YMin;
  for (int i = 0; i < n; ++i) {
    s.X[static_cast<size_t>(i)] = (s.X[static_cast<size_t>(i)] - r.XMin) / xr;
    s.Y[static_cast<size_t>(i)] = (s.Y[static_cast<size_t>(i)] - r.YMin) / yr;
  }
  const size_t N = static_cast<size_t>(n);
  for (size_t i = 0; i < N; ++i)
    for (size_t j = i; j < N; ++j) {
      const double dx = s.X[i] - s.X[j], dy = s.Y[i] - s.Y[j];
      a[i * N + j] = a[j * N + i] = Multiquadric(sigma, dx * dx + dy * dy);
    }
  for (size_t i = 0; i < N; ++i) {
    // w starts as the right-hand side and is turned into the weights in place. Colour without
    // sample colours uses 0.5 throughout.
    w[i] = s.Z[i];
    if (color) wc[i] = s.HasColor() ? s.C[i] : 0.5;
  }
  std::vector<int> index;
  GridOutcome o = LUDecompose(a, n, index, progress);
  if (o != GridOutcome::Done) return o;
  if ((o = LUBackSubstitute(a, n, index, w, progress)) != GridOutcome::Done) return o;
  // The factors depend only on the sample places, so the colour weights reuse them and cost one
  // more substitution.
  if (color && (o = LUBackSubstitute(a, n, index, wc, progress)) != GridOutcome::Done) return o;
  // Evaluation needs only the weights, so the large matrix is released first.
  a.clear();
  a.shrink_to_fit();
  const int g = grid.N;
  for (int i = 0; i <= g; ++i) {
    const double u = static_cast<double>(i) / g;
    for (int j = 0; j <= g; ++j) {
      const double v = static_cast<double>(j) / g;
      double z = 0, c = 0;
      // Each node sums over all samples: 10000 samples on 100 intervals take about 102 million
      // terms.
      for (size_t k = 0; k < N; ++k) {
        const double dx = s.X[k] - u, dy = s.Y[k] - v;
        const double phi = Multiquadric(sigma, dx * dx + dy * dy);
        z += w[k] * phi;
        if (color) c += wc[k] * phi;
      }
      grid.Z[grid.Index(i, j)] = z;
      if (color) grid.C[grid.Index(i, j)] = c;
    }
    if (Report(progress, RoundHalfEven(5.0 * i / g) + 95)) return GridOutcome::Aborted;
  }
  return GridOutcome::Done;
}

namespace {

// The weighted least-squares quadratic through the chosen points at (u, v);
// false when its normal equations are singular.
bool FitBiquadratic(const std::vector<FitReal>& x, const std::vector<FitReal>& y, const std::vector<FitReal>& f,
                    const std::vector<FitReal>& d, double u, double v, double& value) {
  // Exponents of x and y for the terms 1, x, y, x^2, y^2, xy. The evaluation of c at the end
  // relies on this order.
  static constexpr int kPow[6][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {0, 2}, {1, 1}};
  auto term = [](int t, FitReal px, FitReal py) {
    FitReal r = 1;
    for (int k = 0; k < kPow[t][0]; ++k) r *= px;
    for (int k = 0; k < kPow[t][1]; ++k) r *= py;
    return r;
  };
  FitMatrix a(6);
  std::vector<FitReal> rhs(6, 0), c;
  for (size_t k = 0; k < x.size(); ++k) {
    FitReal t[6];
    for (int p = 0; p < 6; ++p) t[p] = term(p, x[k], y[k]);
    for (int p = 0; p < 6; ++p) {
      // Builds the normal equations with weight 1/d. The caller passes squared distance plus 1, so
      // a sample on the node weighs 1 and one a unit away weighs 1/2.
      for (int q = 0; q < 6; ++q) a(p, q) += t[p] * t[q] / d[k];
      rhs[static_cast<size_t>(p)] += f[k] * t[p] / d[k];
    }
  }
  if (!GaussJordan(kFitPolynomial, a, 6, c, rhs, false)) return false;
  value = static_cast<double>(c[0] + c[1] * u + c[2] * v + c[3] * u * u + c[4] * v * v + c[5] * u * v);
  return true;
}

}  // namespace

GridOutcome GridByBiquadratic(const SamplePoints& s, const GridRect& r, ZGrid& grid, ProgressHost* progress) {
  const int g = grid.N;
  const bool color = !grid.C.empty();
  std::vector<double> xs, ys, zs, cs;
  for (int k = 0; k < s.Count(); ++k) {
    const size_t ki = static_cast<size_t>(k);
    const double u = (s.X[ki] - r.XMin) / (r.XMax - r.XMin), v = (s.Y[ki] - r.YMin) / (r.YMax - r.YMin);
    // Written so that NaN coordinates fail as well as points outside the rectangle.
    if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) continue;
    xs.push_back(u);
    ys.push_back(v);
    zs.push_back(s.Z[ki]);
    cs.push_back(color && s.HasColor() ? s.C[ki] : 0.5);
  }
  const int n = static_cast<int>(xs.size());
  // 10 intervals use 25 samples and 100 use 150, or as many as there are. The quadratic has six
  // coefficients, so fewer than six samples cannot determine it.
  const int m = std::min(std::max(25, g * 3 / 2), n);
  if (m < 6) return GridOutcome::Singular;
  std::vector<double> dist(static_cast<size_t>(n));
  std::vector<int> idx(static_cast<size_t>(n));
  std::vector<FitReal> px(static_cast<size_t>(m)), py(px), pz(px), pc(px), pd(px);
  for (int i = 0; i <= g; ++i) {
    if (Report(progress, RoundHalfEven(i * 100.0 / g))) return GridOutcome::Aborted;
    const double u = static_cast<double>(i) / g;
    for (int j = 0; j <= g; ++j) {
      const double v = static_cast<double>(j) / g;
      for (int k = 0; k < n; ++k) {
        const size_t ki = static_cast<size_t>(k);
        // The 1 keeps the weight finite when a sample sits on the node and does not change the
        // order by distance.
        dist[ki] = (u - xs[ki]) * (u - xs[ki]) + (v - ys[ki]) * (v - ys[ki]) + 1;
        idx[ki] = k;
      }
      // Afterwards dist[k] is the k-th smallest distance and idx[k] its sample. Both arrays are
      // rearranged, so they are refilled for each node.
      HeapSortIndexed(n, dist.data(), idx.data());
      for (int k = 0; k < m; ++k) {
        const size_t ki = static_cast<size_t>(k), src = static_cast<size_t>(idx[ki]);
        px[ki] = xs[src];
        py[ki] = ys[src];
        pz[ki] = zs[src];
        pc[ki] = cs[src];
        pd[ki] = dist[ki];
      }
      double value = 0;
      // One node without a solution ends the whole gridding.
      if (!FitBiquadratic(px, py, pz, pd, u, v, value)) return GridOutcome::Singular;
      grid.Z[grid.Index(i, j)] = value;
      if (color) {
        if (!FitBiquadratic(px, py, pc, pd, u, v, value)) return GridOutcome::Singular;
        grid.C[grid.Index(i, j)] = value;
      }
    }
  }
  return GridOutcome::Done;
}

int ContourLevelCount(double first, double last, double interval) {
  if (interval == 0) return 0;
  // 0 to 1 by 0.25 gives 5. The absolute value makes reversed limits give a positive count too.
  const double n = std::fabs(std::nearbyint((last - first) / interval + 1));
  // Limited before the conversion, since a tiny interval could exceed the range of int.
  return n > 1e6 ? 1000000 : static_cast<int>(n);
}

std::vector<double> ContourLevels(double first, double last, double interval) {
  std::vector<double> out;
  const int n = ContourLevelCount(first, last, interval);
  if (interval <= 0) return out;
  // A level further than a rounding error beyond the last is not made.
  const double slack = interval * 1e-9;
  for (int k = 0; k < n; ++k) {
    const double level = first + k * interval;
    // The count is rounded, so it can be one too high: 0 to 0.8 by 0.3 counts 4, and the level 0.9
    // is cut here. With first above last not even the first level passes.
    if (level > last + slack) break;
    out.push_back(level);
  }
  return out;
}

namespace {

// The distinct values of v (sorted), merging values closer than tol.
std::vector<double> DistinctValues(std::vector<double> v, double tol) {
  std::sort(v.begin(), v.end());
  std::vector<double> out;
  for (double x : v)
    if (out.empty() || x - out.back() > tol) out.push_back(x);
  return out;
}

// The index of the value of `values` within tol of x, else -1.
int IndexOfValue(const std::vector<double>& values, double x, double tol) {
  // Finds the first value not below x - tol; the next test then rejects it if it lies above x +
  // tol.
  const auto it = std::lower_bound(values.begin(), values.end(), x - tol);
  if (it == values.end() || *it - x > tol) return -1;
  return static_cast<int>(it - values.begin());
}

// The cell of the sorted `at` that holds x, and the fraction across it;
// false when x lies outside at.front() .. at.back().
bool CellOf(const std::vector<double>& at, double x, size_t& cell, double& f) {
  const double span = at.back() - at.front();
  // Node positions come from a division and can miss the end values by a rounding error, which
  // must not turn edge nodes into kNotSet.
  const double tol = 1e-9 * span;
  if (x < at.front() - tol || x > at.back() + tol) return false;
  x = std::clamp(x, at.front(), at.back());
  cell = static_cast<size_t>(std::upper_bound(at.begin(), at.end(), x) - at.begin());
  // upper_bound points past the cell's lower value, hence the - 1. For values 0, 1, 3, x = 1 gives
  // cell 1 with f 0, while x = 3 is pulled back to cell 1 with f 1. At least two values are
  // required.
  cell = std::clamp<size_t>(cell == 0 ? 0 : cell - 1, 0, at.size() - 2);
  f = (x - at[cell]) / (at[cell + 1] - at[cell]);
  return true;
}

}  // namespace

bool GridFromRectangularSamples(const SamplePoints& s, const GridRect& r, ZGrid& grid) {
  const int n = s.Count();
  if (n < 4 || grid.N < 1) return false;
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(s.X[static_cast<size_t>(k)]) || !std::isfinite(s.Y[static_cast<size_t>(k)]) ||
        !std::isfinite(s.Z[static_cast<size_t>(k)]))
      return false;
  const auto [xLo, xHi] = std::minmax_element(s.X.begin(), s.X.end());
  const auto [yLo, yHi] = std::minmax_element(s.Y.begin(), s.Y.end());
  const double xTol = 1e-9 * (*xHi - *xLo), yTol = 1e-9 * (*yHi - *yLo);
  const std::vector<double> xs = DistinctValues(s.X, xTol), ys = DistinctValues(s.Y, yTol);
  const size_t nx = xs.size(), ny = ys.size();
  // A matching product alone does not prove a full grid. Together with the duplicate test below it
  // does: n samples in n different places leave none empty.
  if (nx < 2 || ny < 2 || nx * ny != static_cast<size_t>(n)) return false;
  std::vector<double> z(nx * ny, 0.0);
  std::vector<bool> seen(nx * ny, false);
  for (int k = 0; k < n; ++k) {
    const int i = IndexOfValue(xs, s.X[static_cast<size_t>(k)], xTol);
    const int j = IndexOfValue(ys, s.Y[static_cast<size_t>(k)], yTol);
    if (i < 0 || j < 0) return false;
    const size_t at = static_cast<size_t>(i) * ny + static_cast<size_t>(j);
    if (seen[at]) return false;
    seen[at] = true;
    z[at] = s.Z[static_cast<size_t>(k)];
  }
  const int N = grid.N;
  // The grid is written only from here on, after the last check that can answer false. Only Z is
  // filled; C is left alone.
  for (int i = 0; i <= N; ++i) {
    const double x = r.XMin + static_cast<double>(i) / N * (r.XMax - r.XMin);
    size_t ci = 0;
    double fx = 0;
    const bool inX = CellOf(xs, x, ci, fx);
    for (int j = 0; j <= N; ++j) {
      const double y = r.YMin + static_cast<double>(j) / N * (r.YMax - r.YMin);
      size_t cj = 0;
      double fy = 0;
      double& node = grid.Z[grid.Index(i, j)];
      if (!inX || !CellOf(ys, y, cj, fy)) {
        node = kNotSet;
        continue;
      }
      auto at = [&](size_t a, size_t b) { return z[a * ny + b]; };
      // Bilinear blend of the cell's four corners. A node on a sample has fractions 0 or 1 and
      // takes that sample's value.
      node = (1 - fx) * ((1 - fy) * at(ci, cj) + fy * at(ci, cj + 1)) +
             fx * ((1 - fy) * at(ci + 1, cj) + fy * at(ci + 1, cj + 1));
    }
  }
  return true;
}

void TraceContourLevel(const ZGrid& g, const GridRect& r, double level, std::vector<double>& xs,
                       std::vector<double>& ys) {
  xs.clear();
  ys.clear();
  const int n = g.N;
  if (n < 1) return;
  // Upper limit on the points of one level: 20403 for 100 intervals, or 10201 whole segments. Once
  // it is reached, further segments are not added.
  const size_t room = 2 * static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1) + 1;
  struct Corner {
    double x, y, z;
  };
  auto cross = [&](const Corner& p, const Corner& q) {
    double t;
    // An edge with equal ends has no slope to divide by, so one of its ends is taken.
    if (p.z == q.z)
      t = level <= q.z ? 0 : 1;
    else
      t = std::clamp((level - p.z) / (q.z - p.z), 0.0, 1.0);
    xs.push_back(p.x + t * (q.x - p.x));
    ys.push_back(p.y + t * (q.y - p.y));
  };
  auto xAt = [&](int i) { return r.XMin + static_cast<double>(i) / n * (r.XMax - r.XMin); };
  auto yAt = [&](int j) { return r.YMin + static_cast<double>(j) / n * (r.YMax - r.YMin); };
  auto node = [&](int i, int j) { return Corner{xAt(i), yAt(j), g.At(i, j)}; };
  auto triangle = [&](Corner a, Corner b, Corner c) {
    // Three exchanges sort the corners by height, a lowest and c highest. Edge a-c then spans the
    // triangle's full range.
    if (b.z < a.z) std::swap(a, b);
    if (c.z < a.z) std::swap(a, c);
    if (!(b.z <= c.z)) std::swap(b, c);
    // One unset corner discards the triangle, so no contour is interpolated towards kNotSet.
    if (a.z >= kNotSet || b.z >= kNotSet || c.z >= kNotSet) return;
    if (level > c.z || level < a.z || xs.size() + 2 > room) return;
    // A level within the triangle crosses a-c, and b decides the other edge. For heights 0, 2, 4,
    // level 1 cuts a-c at 1/4 and a-b at 1/2; level 3 cuts a-c at 3/4 and b-c at 1/2.
    cross(a, c);
    if (level < b.z)
      cross(a, b);
    else
      cross(b, c);
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Both triangles share the diagonal from (i, j) to (i + 1, j + 1), so their segments meet on
      // it.
      triangle(node(i, j), node(i + 1, j + 1), node(i + 1, j));
      triangle(node(i, j), node(i + 1, j + 1), node(i, j + 1));
    }
}

void BuildBandedCurve(PlotCurve& c, const ZGrid& g, const GridRect& r, const BandedSettings& b, bool keep) {
  const size_t nodes = static_cast<size_t>(g.N + 1) * static_cast<size_t>(g.N + 1);
  const size_t npts = nodes + 3;
  // Copied before c.Y is overwritten. Without keep it is empty, and held then answers its fallback
  // each time.
  const std::vector<double> old = keep ? c.Y : std::vector<double>{};
  auto held = [&](size_t i, double fallback) { return i < old.size() ? old[i] : fallback; };
  c.X.assign(npts, 0.0);
  // The settings reach index 15, but one interval gives only 7 points. The extra room makes the
  // writes valid, and the final resize cuts Y back to the length of X.
  c.Y.assign(std::max<size_t>(npts, 25), 0.0);
  c.X[0] = g.N;
  c.X[1] = r.XMin;
  c.X[2] = r.XMax;
  std::copy(g.Z.begin(), g.Z.begin() + static_cast<std::ptrdiff_t>(nodes), c.X.begin() + 3);
  c.Y[0] = g.N;
  c.Y[1] = r.YMin;
  c.Y[2] = r.YMax;
  c.Y[3] = b.First;
  c.Y[4] = b.Last;
  c.Y[5] = b.Interval;
  c.Y[6] = held(6, 1);
  for (size_t k = 0; k < 4; ++k) c.Y[7 + k] = b.AxisVar[k];
  // The sign of element 11 says whether gradient is on and its size is kept apart from that: a
  // held -8 becomes 8 when gradient is switched on. A held 0 falls back to 5.
  const double magnitude = keep && held(11, 0) != 0 ? std::fabs(held(11, 5)) : 5;
  c.Y[11] = b.Gradient ? magnitude : -magnitude;
  const double defaults[4] = {10, 60, 3, 1};
  for (size_t k = 0; k < 4; ++k) c.Y[12 + k] = held(12 + k, defaults[k]);
  // NPts has 16 bits; 100 intervals give 10204, well inside the limit of 32767.
  c.NPts = static_cast<int16_t>(npts);
  c.Y.resize(npts);
}

namespace {

// The 20 leading elements of a 3-D curve's arrays.
void Lead3D(PlotCurve& c, int n, const GridRect& r, const Surface3DSettings& s, size_t npts) {
  // Zeroing first leaves elements 11 to 19 at 0. npts must count the 20 leading elements, and the
  // callers append their data from index 20.
  c.X.assign(npts, 0.0);
  c.Y.assign(npts, 0.0);
  c.X[0] = n;
  c.Y[0] = n;
  c.X[1] = r.XMin;
  c.Y[1] = r.YMin;
  c.X[2] = r.XMax;
  c.Y[2] = r.YMax;
  c.X[3] = s.ZMin;
  c.Y[3] = s.ZMax;
  c.X[4] = s.Legend ? 1 : 0;
  c.Y[4] = s.ZInterval;
  const double camera[3] = {3, 4, 8};
  for (size_t k = 0; k < 3; ++k) {
    c.X[5 + k] = camera[k];
    c.Y[5 + k] = 1;
  }
  c.X[8] = c.Y[8] = -1;
  c.X[9] = c.Y[9] = 1;
  c.X[10] = s.ColorLo;
  c.Y[10] = s.ColorHi;
  c.NPts = static_cast<int16_t>(npts);
}

}  // namespace

void BuildSurfaceCurve(PlotCurve& c, const ZGrid& g, const GridRect& r, const Surface3DSettings& s) {
  const size_t nodes = static_cast<size_t>(g.N + 1) * static_cast<size_t>(g.N + 1);
  Lead3D(c, g.N, r, s, nodes + 20);
  const double range = s.ZMax - s.ZMin;
  for (size_t k = 0; k < nodes; ++k) {
    // A flat Z range puts the surface at mid-height instead of dividing by zero. Heights outside
    // ZMin..ZMax are not clamped.
    const double h = range != 0 ? (g.Z[k] - s.ZMin) / range : 0.5;
    c.X[20 + k] = h;
    // Nodes without a colour value fall back to the height.
    c.Y[20 + k] = s.OwnColor && k < g.C.size() ? g.C[k] : h;
  }
}

void BuildPointsCurve(PlotCurve& c, const SamplePoints& p, const Box3D& box, const Surface3DSettings& z) {
  // Maps lo..hi to -1..1: 7.5 over 5..10 gives 0. An empty range also gives 0, so that axis
  // excludes no finite value.
  auto scale = [](double v, double lo, double hi) { return hi != lo ? 2 * (v - lo) / (hi - lo) - 1 : 0.0; };
  auto inside = [](double v) { return v >= -1 && v <= 1; };
  std::vector<double> sx, sy, sz;
  for (int k = 0; k < p.Count(); ++k) {
    const size_t ki = static_cast<size_t>(k);
    const double x = scale(p.X[ki], box.XMin, box.XMax), y = scale(p.Y[ki], box.YMin, box.YMax),
                 w = scale(p.Z[ki], box.ZMin, box.ZMax);
    // Samples outside the box are dropped, not moved to its edge; NaN fails the comparisons as
    // well.
    if (!inside(x) || !inside(y) || !inside(w)) continue;
    sx.push_back(x);
    sy.push_back(y);
    sz.push_back(w);
  }
  const size_t m = sx.size();
  GridRect r{box.XMin, box.XMax, box.YMin, box.YMax};
  Lead3D(c, 2, r, z, 20 + 2 * m);
  for (size_t k = 0; k < m; ++k) {
    c.X[20 + k] = sx[k];
    c.Y[20 + k] = sy[k];
    // X carries two runs, the x values and then the z values: with 3 points they fill 20..22 and
    // 23..25. The second half of Y keeps the zeros from Lead3D.
    c.X[20 + m + k] = sz[k];
  }
}

}  // namespace zor
