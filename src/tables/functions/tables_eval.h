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

// Adds the token hooks of the functions above and the Lookup targets of
// routine statements (the engine start-up calls it once).
void InstallTableEvaluation();
// Forgets the cached name resolutions (document reset, tests).
void ClearTableEvaluationCaches();

// ---- Lookup targets of routine statements ----
//
// Inside a FUNCTION or PROCEDURE a statement may assign a Lookup table cell,
//   Lookup('Table 1', i, 'x') := value      (Lookup$ for a string column)
// or rename a Lookup table column,
//   LookupColName$('Table 1', 2) := 'name\units'.
// While such a statement is evaluated its target call does not read the
// table: it answers 0, so the statement's residual is minus the right side
// and the value to write is exactly -residual.

// True when statement e of a routine assigns a Lookup cell: its text (less a
// leading "~") begins with "LOOKUP(" or "LOOKUP$(" and its code starts with
// the table call's constants. No string work beyond comparing the first
// characters.
bool IsLookupCellTarget(const EquationRec& e);

// Writes the right side of Lookup-cell statement e (residual g) of routine
// routineNo into the cell. The row and column must each be a single constant
// or variable (error 167 otherwise); a row beyond the table's end grows the
// table (the question of message 168 + 170 is asked once per document, No
// gives error 58) and sets rowsAdded. Answers false with the error state set.
bool AssignLookupCell(EquationRec& e, int routineNo, double g, bool& rowsAdded);

// True when the statement just evaluated, e, had a LookupColName$ target;
// then renames the column to the text of string index -g (its first
// backslash becoming the carriage return between name and units; "???" when
// the index is not a string). The pending target is cleared in every case.
bool AssignPendingColumnName(const EquationRec& e, double g);

// The question before a routine grows a Lookup table is asked once per
// document: the document reset asks again.
void ResetLookupAddRowsQuestion();
bool LookupAddRowsQuestionPending();

}  // namespace zor
