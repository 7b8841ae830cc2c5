// Comparisons of two texts of the string-constant table that ignore letter
// case. The table keeps each text as written ('abc' and 'ABC' are two
// entries), so whatever compares texts ignoring case does it here, on the
// texts, never by their indexes.
#pragma once

namespace zor {

// Entries a and b hold the same letters, case ignored (UpperCaseLetters of
// both). Equal indexes are the same text; an index outside the table equals
// no other index.
bool SameTextIgnoringCase(int a, int b);

// If(A, B, X, Y, Z) for A and B that are texts: Y when the texts are the
// same, case ignored; otherwise X or Z by the order of the indexes, as for
// If (the order of two different texts means nothing).
double IfTextsFunction(double A, double B, double X, double Y, double Z);

}  // namespace zor
