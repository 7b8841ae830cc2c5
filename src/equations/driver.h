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

// Services of other parts of the program that the driver calls; empty slots
// are skipped.
struct DriverServices {
  // The Solve command driver (called once per solution).
  std::function<void()> SolveCommand;
  // Diagram-window inputs become statements before the text is read.
  std::function<void()> CollectDiagramInputs;
  // Applies the $VARINFO entries after the text (with the flag true).
  std::function<void(bool)> ReadVariableInfoComment;
  // $INTEGRALTABLE set-up before solving.
  std::function<void()> SetUpIntegralTable;
  // Counts the integration variables of a block (sets NEqnIntegralVars).
  std::function<void(BlockRec&)> CountIntegralVariables;
  // Clears solution values (ClearSolutionValues(2) between passes).
  std::function<void(int)> ClearSolutionValues;
  // Whether a DUPLICATE statement is still open; frees the DUPLICATE records.
  std::function<bool()> DuplicateOpen;
  std::function<void()> DisposeDuplicates;
  // Per-compilation reset of the routine table (pass, whether this is the
  // $DOLAST run) and its clean-up after the text.
  std::function<void(int, bool)> ResetRoutines;
  std::function<void()> DisposeRoutineParameters;
  // Single-unknown equations solved for a command compile with table columns.
  std::function<void(bool)> SolveSingleUnknownEquations;
  // The Parametric table's column variables (names), when the table exists.
  std::function<std::vector<std::string>()> TableColumnNames;
  // The automatic unit check, run after a compilation that ended without an
  // error (it marks each equation's UnitsOK and reports nothing itself).
  std::function<void()> CheckUnitsAfterCompile;
  // Run at the start of every compilation: caches of remembered states that
  // depend on the unit system or the document are dropped here.
  std::vector<std::function<void()>> BeforeCompile;
  // Sorts the referenced-variable list of a block by name.
  std::function<void(BlockRec&)> SortReferencedVariables;
};
DriverServices& DriverHooks();

}  // namespace zor
