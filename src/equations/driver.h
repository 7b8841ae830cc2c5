// Where every compilation starts: the compile entries used by the commands,
// and the driver that resets the equation sets, walks the Equations text
// statement by statement, checks what was left open at its end, and starts
// the Solve command driver when a solution is asked for.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/run_context.h"
#include "equations/reader.h"
#include "equations/report.h"
#include "equations/solution_state.h"

namespace zor {

struct BlockRec;
struct EquationRec;

// Compiles the Equations text (twice when the first pass asks for it) and,
// unless CompileOnly is set, solves it; afterwards runs the $DOLAST section.
// Errors are reported here; ErrorState is left as the report left it. Answers
// the report of the last solve it ran (`ran` false when it ran none), with
// `available` saying whether a solution stands at the end (as
// SolutionAvailable() does, equations/solution_state.h).
SolveReport CompileEquations(bool showSummary, bool solve);
// Compiles without solving when the equations are not compiled yet; with the
// flag, registers the Parametric table's columns as referenced variables.
void EnsureCompiled(bool withTableColumns);
// Compiles and solves the $DOLAST statements with every referenced Main
// variable held at its value; the report of that solution, none when the
// compile stopped before it.
std::optional<SolveReport> RecompileForTableRun();
// Sizes the Arrays table between the passes (columns by name pattern, rows by
// array index range).
void SizeArraysTable();
extern int ArraysTableColumns, ArraysTableRows;

// The driver: one pass over the text; the report of the solution it made,
// none when it made none.
std::optional<SolveReport> CompileEquationText(bool showSummary, bool solve);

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

// A call of the routine still being compiled: "Recursion is not supported"
// when the routine's END follows, else the message that the routine has no
// END (the call is then in what would be taken as its body).
void RefuseCallOfOpenRoutine();
// The same for a library text already read (path names it in messages).
void CompileLibraryText(std::string text, const std::string& path);

// Everything of the compilation of one text that a nested compile (a library
// file) changes: the text and the statement positions, the reader, the $IF
// state, the line tables, the compile-only switch, the current block and the
// Compiling window. The compiler works on the live state (compile_state.h);
// a nested compile takes it out in one record and puts it back.
struct CompileRun {
  std::string Text;
  int TextLength = 0;
  int LineNo = 0;
  int StatementStart = 0, StatementEnd = 0;
  int ContinuationCount = 0;
  bool IfActive = true;
  std::vector<std::pair<std::string, bool>> OpenIfDirectives;
  int IfSkipDepth = 0;
  bool InDoLastBlock = false;
  std::vector<int> LineStarts, LineFirst;
  ReaderState Reader;
  bool CompileOnly = false;
  BlockRec* Block = nullptr;
  CompilingWindowModel Window;
};
// Moves the live state into a record and leaves the start state of a text.
CompileRun TakeCompileRun();
// Puts a record back as the live state.
void RestoreCompileRun(CompileRun run);
// CompileText and CompileTextLength from the Equations editor's text (line
// breaks, including vertical tabs, become carriage returns).
void TakeCompileTextFromEditor();


}  // namespace zor
