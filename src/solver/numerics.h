// Small dense numerical routines of the table functions: an indexed sort, a
// dense linear solve, a 6 x 6 elimination and the polynomial through up to
// four points. They report failures through the error state.
#pragma once

namespace zor {

// Sorts a[0..n-1] into ascending order by heap sort; idx[0..n-1] makes the
// same moves, so that idx[i] tells where a[i] came from when it held 0..n-1.
void HeapSortIndexed(int n, double* a, int* idx);

// Solves m w = b for the n x n matrix m (row major) by Crout LU decomposition
// with implicit partial pivoting: m receives its factors and b the solution;
// pivot and scale are work arrays of n entries. False with error 384 when a
// row of m is zero, or 301 when a pivot is zero.
bool SolveDense(int n, double* m, double* b, int* pivot, double* scale);

// Solves the 6 x 6 system a c = b by Gauss-Jordan elimination with full
// pivoting: b receives c and a is overwritten. False with error 384 when the
// system is singular.
bool GaussJordan6(double a[6][6], double b[6]);

// The value at xq of the polynomial through the n points x, y (n <= 4), by
// Neville's scheme; error 488 and -999 when two x are equal.
double NevilleInterpolate(const double* x, const double* y, int n, double xq);
// The derivative at xq of the polynomial through the n points x, y (n <= 4);
// error 4 and -999 when two abscissae are equal.
double PolynomialDerivative(const double* x, const double* y, int n, double xq);

}  // namespace zor
