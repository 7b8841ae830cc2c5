/*
 * Defines the globals that the parts of one compilation share and puts them back to their start-up
 * values. Two small services sit on top: timing, from the driver's start tick to the last end
 * tick, and naming the Diagram statement an error report should show. The latter needs
 * NoteDiagramStatement called before the statement is compiled, since it works by comparing the
 * current equation before and after.
 */
#include "equations/compile_state.h"

#include "core/model.h"
#include "core/run_context.h"
#include "core/work_clock.h"
#include "equations/solution_state.h"

namespace zor {

int CompilePass = 1;
// ResetCompileState leaves this count alone, so a serial noted before a reset is not mistaken for
// that of a later run.
uint64_t CompileRunSerial = 0;
bool SecondPassNeeded = false;
bool CompileOnly = false;
bool EquationsCompiled = false;

bool DoLastPresent = false;
bool InDoLastBlock = false;
bool InDoLastRun = false;
std::vector<DoLastStatement> DoLastStatements;
bool DoLastKeepsClock = false;

std::string CompileText;
int CompileTextLength = 1;
int StatementStart = 0;
int StatementEnd = 0;
int CompileLineNo = 0;
int ContinuationCount = 0;
uint64_t CompileStartTick = 0;
uint64_t CompileEndTick = 0;
uint64_t CalculationEndTick = 0;

// Start 1000 and end 1250 give 250; after a new start at 2000 the old end lies before it, and the
// result is 0 until a new end is noted.
uint64_t LastCalculationMs() {
  return CalculationEndTick >= CompileStartTick && CompileStartTick > 0 ? CalculationEndTick - CompileStartTick : 0;
}

// With nested timed scopes the outer one goes last, and its tick is the one that stays.
CalculationEndScope::~CalculationEndScope() {
  if (timed_) CalculationEndTick = WorkTickCount();
}

bool ReadingInclude = false;
bool FromDiagramInput = false;
bool FromVarInfoEquation = false;
bool AnimationLoop = false;
int LoopCounter = 0;

EquationRec* CurrentEquation = nullptr;

namespace {
std::string g_diagramStatement;
// Held only to be compared with CurrentEquation, never followed.
const EquationRec* g_equationBeforeStatement = nullptr;
}  // namespace

void NoteDiagramStatement(const std::string& text) {
  g_diagramStatement = text;
  g_equationBeforeStatement = CurrentEquation;
}

std::string DiagramStatementShown() {
  if (CurrentEquation != nullptr && CurrentEquation != g_equationBeforeStatement) return CurrentEquation->PEqn;
  return g_diagramStatement;
}

int CurrentRoutineNo = 0;
int CurrentModuleNo = 0;

int32_t DegreesOfFreedom = 0;

std::string CommentUnits;
int CommentUnitsLine = 0;

std::vector<std::pair<std::string, int>> DiagramInputStatements;
int DiagramSetCount = 0;
bool UseDiagramInput = false;

bool IfActive = true;
std::vector<std::pair<std::string, bool>> OpenIfDirectives;
int IfSkipDepth = 0;
std::vector<std::string> SkippedStatements;
std::vector<std::pair<std::string, int>> IncludeList;

std::vector<int> LineStarts;

void ResetCompileState() {
  ResetRunContext();
  CompilePass = 1;
  SecondPassNeeded = CompileOnly = EquationsCompiled = false;
  ClearSolveReport();
  DoLastPresent = InDoLastBlock = InDoLastRun = false;
  DoLastStatements.clear();
  DoLastKeepsClock = false;
  CompileText.clear();
  CompileTextLength = 1;
  StatementStart = StatementEnd = CompileLineNo = ContinuationCount = 0;
  CompileStartTick = CompileEndTick = CalculationEndTick = 0;
  ReadingInclude = FromDiagramInput = FromVarInfoEquation = false;
  AnimationLoop = false;
  LoopCounter = 0;
  CurrentEquation = nullptr;
  // Must come after CurrentEquation is cleared, because the call stores that pointer as the
  // equation before the statement.
  NoteDiagramStatement(std::string());
  CurrentRoutineNo = CurrentModuleNo = 0;
  DegreesOfFreedom = 0;
  CommentUnits.clear();
  CommentUnitsLine = 0;
  // Filled ahead of a compilation, so a reset belongs before the filling, not after it.
  DiagramInputStatements.clear();
  DiagramSetCount = 0;
  UseDiagramInput = false;
  IfActive = true;
  OpenIfDirectives.clear();
  IfSkipDepth = 0;
  SkippedStatements.clear();
  IncludeList.clear();
  LineStarts.clear();
}

}  // namespace zor
