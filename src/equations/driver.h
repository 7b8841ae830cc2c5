#include "core/run_context.h"
// Where every compilation starts: the compile entries used by the commands,
// and the driver that resets the equation sets, walks the Equations text
// statement by statement, checks what was left open at its end, and starts
// the Solve command driver when a solution is asked for.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zor {

struct BlockRec;
struct EquationRec;

// Compiles the Equations text (twice when the first pass asks for it) and,
// with solve, solves it; afterwards runs the $DOLAST section. Errors are
// reported here; ErrorState is left as the report left it.
void CompileEquations(bool showSummary, bool solve);
// Compiles without solving when the equations are not compiled yet; with the
// flag, registers the Parametric table's columns as referenced variables.
void EnsureCompiled(bool withTableColumns);
// Compiles and solves the $DOLAST statements with every referenced Main
// variable held at its value.
void RecompileForTableRun();
// Sizes the Arrays table between the passes (columns by name pattern, rows by
// array index range).
void SizeArraysTable();
extern int ArraysTableColumns, ArraysTableRows;
// Set by the compiler when NArrayRows / NArrayColumns was compiled.
extern bool SizeArraysTableRequested;

// The driver: one pass over the text.
void CompileEquationText(bool showSummary, bool solve);

// Helpers of the driver.
// Drops the records that must be compiled again (text marked with "~").
void PruneOldEquations(std::vector<std::unique_ptr<EquationRec>>& pool);
// Frees the records of the last compilation that were not taken over.
void DisposeOldEquations();
void PruneVarInfoEquations(BlockRec& block);
void DisposeSumTermList();

// $INCLUDE of a library file: compiles its text in place of the Equations
// text, with ActiveRun().LoadingLibrary and ReadingInclude set, and comes back.
void LoadLibraryFile(const std::string& path);
// CompileText and CompileTextLength from the Equations editor's text (line
// breaks, including vertical tabs, become carriage returns).
void TakeCompileTextFromEditor();


}  // namespace zor
