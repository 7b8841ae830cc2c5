/*
 * Small numerical routines that share no state: a sort that carries indexes, two linear equation
 * solvers, and interpolation and differentiation of a polynomial through given points. The sort
 * and the solvers overwrite the caller's arrays, while the polynomial routines only read theirs.
 * Failures go through SetError, together with false from a solver or kFailedValue from a
 * polynomial routine.
 */
#include "solver/numerics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/errors.h"
#include "solver/evaluator.h"

namespace zor {

namespace {
}  // namespace

// Sorts ascending. Equal keys may change their relative order, and n of 0 or 1 leaves both arrays
// untouched.
void HeapSortIndexed(int n, double* a, int* idx) {
  // Classic heap sort on a[0..n-1], the indexes moving along.
  auto sift = [&](int start, int end) {
    int root = start;
    while (2 * root + 1 <= end) {
      int child = 2 * root + 1;
      if (child + 1 <= end && a[child] < a[child + 1]) ++child;
      if (a[root] < a[child]) {
        std::swap(a[root], a[child]);
        std::swap(idx[root], idx[child]);
        root = child;
      } else {
        return;
      }
    }
  };
  // Entries from n / 2 on have no children and already are heaps; with n = 5 sifting starts at
  // index 1.
  for (int start = n / 2 - 1; start >= 0; --start) sift(start, n - 1);
  for (int end = n - 1; end > 0; --end) {
    std::swap(a[0], a[end]);
    std::swap(idx[0], idx[end]);
    sift(0, end - 1);
  }
}

// LU factorisation with row pivoting, then substitution. On success m holds the factors and b the
// solution; on failure m may be partly factored, but b is still unchanged. pivot and scale are
// work arrays of n entries.
bool SolveDense(int n, double* m, double* b, int* pivot, double* scale) {
  for (int i = 0; i < n; ++i) {
    double big = 0.0;
    for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(m[i * n + j]));
    if (big == 0.0) {
      SetError(kMsgSingular);
      return false;
    }
    // Pivots are compared relative to their row's largest entry, so multiplying an equation by
    // 1000 does not make it the preferred pivot.
    scale[i] = 1.0 / big;
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      double sum = m[i * n + j];
      for (int k = 0; k < i; ++k) sum -= m[i * n + k] * m[k * n + j];
      m[i * n + j] = sum;
    }
    double big = 0.0;
    int imax = j;
    for (int i = j; i < n; ++i) {
      double sum = m[i * n + j];
      for (int k = 0; k < j; ++k) sum -= m[i * n + k] * m[k * n + j];
      m[i * n + j] = sum;
      const double d = scale[i] * std::fabs(sum);
      if (d >= big) {
        big = d;
        imax = i;
      }
    }
    if (j != imax) {
      for (int k = 0; k < n; ++k) std::swap(m[imax * n + k], m[j * n + k]);
      // Row j's factor follows it to imax; scale[j] is not read again, since later columns search
      // below j.
      scale[imax] = scale[j];
    }
    pivot[j] = imax;
    if (m[j * n + j] == 0.0) {
      m[j * n + j] = 1e-20;
      SetError(kMsgDuplicateRow);
      return false;
    }
    if (j != n - 1) {
      const double inv = 1.0 / m[j * n + j];
      for (int i = j + 1; i < n; ++i) m[i * n + j] *= inv;
    }
  }
  // ii marks the first nonzero right-hand side entry, so leading zeros cost no inner loop. The row
  // swaps must be replayed in factorisation order, because pivot[i] is the swap made at step i,
  // not a finished permutation.
  int ii = -1;
  for (int i = 0; i < n; ++i) {
    const int ip = pivot[i];
    double sum = b[ip];
    b[ip] = b[i];
    if (ii >= 0) {
      for (int j = ii; j < i; ++j) sum -= m[i * n + j] * b[j];
    } else if (sum != 0.0) {
      ii = i;
    }
    b[i] = sum;
  }
  for (int i = n - 1; i >= 0; --i) {
    double sum = b[i];
    for (int j = i + 1; j < n; ++j) sum -= m[i * n + j] * b[j];
    b[i] = sum / m[i * n + i];
  }
  return true;
}

// Gauss-Jordan elimination with full pivoting: a becomes its inverse and b the solution. ipiv
// marks the columns already used as pivots.
bool GaussJordan6(double a[6][6], double b[6]) {
  int indxc[6], indxr[6], ipiv[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    double big = 0.0;
    int irow = 0, icol = 0;
    for (int j = 0; j < 6; ++j) {
      if (ipiv[j] == 1) continue;
      for (int k = 0; k < 6; ++k) {
        if (ipiv[k] == 0 && std::fabs(a[j][k]) >= big) {
          big = std::fabs(a[j][k]);
          irow = j;
          icol = k;
        } else if (ipiv[k] > 1) {
          SetError(kMsgSingular);
          return false;
        }
      }
    }
    ++ipiv[icol];
    if (irow != icol) {
      for (int l = 0; l < 6; ++l) std::swap(a[irow][l], a[icol][l]);
      std::swap(b[irow], b[icol]);
    }
    indxr[i] = irow;
    indxc[i] = icol;
    if (a[icol][icol] == 0.0) {
      SetError(kMsgSingular);
      return false;
    }
    const double pivinv = 1.0 / a[icol][icol];
    // Builds the inverse in place: a pivot of 4 leaves 0.25 in this slot after the scaling.
    a[icol][icol] = 1.0;
    for (int l = 0; l < 6; ++l) a[icol][l] *= pivinv;
    b[icol] *= pivinv;
    for (int ll = 0; ll < 6; ++ll) {
      if (ll == icol) continue;
      const double dum = a[ll][icol];
      a[ll][icol] = 0.0;
      for (int l = 0; l < 6; ++l) a[ll][l] -= a[icol][l] * dum;
      b[ll] -= b[icol] * dum;
    }
  }
  // Row swaps during elimination left the inverse's columns permuted; undoing them in reverse
  // order restores it. b needs no such step.
  for (int l = 5; l >= 0; --l)
    if (indxr[l] != indxc[l])
      for (int k = 0; k < 6; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
  return true;
}

// Neville's scheme; n must be 1 to 4, the size of c and d. It starts from the ordinate nearest xq
// and adds one correction per order.
double NevilleInterpolate(const double* x, const double* y, int n, double xq) {
  double c[4], d[4];
  int ns = 0;
  double dif = std::fabs(xq - x[0]);
  for (int i = 0; i < n; ++i) {
    const double dift = std::fabs(xq - x[i]);
    if (dift < dif) {
      ns = i;
      dif = dift;
    }
    c[i] = y[i];
    d[i] = y[i];
  }
  double result = y[ns];
  --ns;
  for (int m = 1; m < n; ++m) {
    for (int i = 0; i < n - m; ++i) {
      const double ho = x[i] - xq, hp = x[i + m] - xq;
      const double den = ho - hp;
      if (den == 0.0) {
        SetError(kMsgEqualX);
        return kFailedValue;
      }
      const double w = (c[i + 1] - d[i]) / den;
      d[i] = hp * w;
      c[i] = ho * w;
    }
    // Keeps the path through the tableau centred on xq. With n = 4 and the nearest point at index
    // 1, the corrections are c[1], d[0], c[0].
    const double dy = (2 * (ns + 1) < n - m) ? c[ns + 1] : d[ns--];
    result += dy;
  }
  return result;
}

double PolynomialDerivative(const double* x, const double* y, int n, double xq) {
  // The Lagrange form differentiated at xq. Every factor is a difference of
  // abscissae or of xq and an abscissa, so rows far from zero and closely
  // spaced (a time series at t = 1E4 s every millisecond) lose nothing to the
  // expansion of the polynomial in powers of x. The weights of the Lagrange
  // derivative sum to zero, so the ordinates enter as differences from the
  // first one, which keeps their common part out of the sum.
  for (int j = 0; j < n; ++j)
    for (int m = j + 1; m < n; ++m)
      if (x[j] == x[m]) {
        SetError(kMsgDivZero);
        return kFailedValue;
      }
  double deriv = 0.0;
  // The term for j = 0 would be zero. For x = 0, 1, 2, y = 0, 1, 4 and xq = 1 the weights are 0
  // and 0.5, giving 4 * 0.5 = 2.
  for (int j = 1; j < n; ++j) {
    double weight = 0.0;
    for (int m = 0; m < n; ++m) {
      if (m == j) continue;
      double term = 1.0 / (x[j] - x[m]);
      for (int k = 0; k < n; ++k)
        if (k != j && k != m) term *= (xq - x[k]) / (x[j] - x[k]);
      weight += term;
    }
    deriv += (y[j] - y[0]) * weight;
  }
  return deriv;
}

}  // namespace zor
