// Evaluation of the equation functions that read tables and lookup files:
// Lookup, Lookup$, LookupCellEmpty (code 244), LookupCol (245), LookupRow and
// Lookup$Row (246), Interpolate and Differentiate (241), Interpolate2D (242),
// the column statistics (243), TableValue (252), NLookupRows, NLookupColumns,
// LookupTabName$, TableTabName$ (247) and LookupColName$ (249).
//
// Tables are reached by the reference compiled into the equation (tab -k,
// -1501 Parametric, RefNo of a loaded file, or 36001 + a string variable that
// names the table). Names met at run time (a table or column given by a
// string) are resolved once and kept in small caches checked against the
// table model's change count and the loaded file's record, so that repeated
// evaluations do no name look-ups and allocate nothing.
#pragma once
#include <cstdint>

namespace zor {

struct EquationRec;

// Adds the token hooks of the functions above. Idempotent.
void InstallTableEvaluation();
// Forgets the cached name resolutions (document reset, tests).
void ClearTableEvaluationCaches();

// One-dimensional interpolation in a table column (exposed for tests): the
// Neville interpolation / polynomial derivative through the n points x, y
// (n <= 4) at xq. Errors 488 (equal x) and 4 (zero derivative) as the
// functions set them.
double NevilleInterpolate(const double* x, const double* y, int n, double xq);
double PolynomialDerivative(const double* x, const double* y, int n, double xq);

}  // namespace zor
