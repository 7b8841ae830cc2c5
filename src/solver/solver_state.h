// Run-time state shared by the evaluator, the guess checks, the blocking and
// the Newton solver: flags of the last solution, the abort poll, the
// calculation clock, guarded arithmetic and the traceback of evaluations.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/arith.h"
#include "core/run_context.h"
#include "core/numtext.h"  // RoundReal, RealSignOf
#include "equations/compile_state.h"  // ActiveRun().TableRunNumber, CurrentEquation

namespace zor {

struct EquationRec;
struct BlockRec;
struct VariableRec;

// Scale stored in LHS when an equation has no usable scale of its own.
inline constexpr double kNoScaleSentinel = 1.0000000000011;
// Block number of an equation solved by a direct assignment.
inline constexpr int32_t kDirectAssignmentBlock = -32766;
// Most variable references that one equation set may have.
inline constexpr int kMaxVariableReferences = 12000;
// The limit checked by blocking and SolveBlocks; programs that build very large
// sets directly (benchmarks) may raise it.
extern int VariableReferenceLimit;

// Evaluation state.
extern EquationRec* PendingWarningEquation;  // equation that left a warning state
extern int32_t EvaluatingBlockNo;            // -32766 when none
// Solution block of the Main equation whose evaluation stopped with an error
// while the blocks were solved in the current Solve (not above 0: none). Variables determined in
// that block or later are shown grey in the Solution window.
extern int32_t FailedBlockNo;
extern bool UnitSettingsUsed;                // a trigonometric or property call ran
extern bool CalculatorEvaluation;            // the calculator is evaluating
extern int32_t DiagramLoopCounter;           // Loop#
// Value of an operand that stands for the run context (TableRun#, Loop#,
// TableName$, PixelsPerInch#); false for any other token.
bool RunContextOperand(int32_t token, double& value);

// Solution flags.
extern bool BlockConverged;
extern bool SolutionConverged;
extern bool SolutionFailed;
extern bool BoundConflictCheck;   // the Solve and Check commands set it
extern int JacobianDepth;         // > 0 while a Jacobian is filled
extern double StepThreshold;      // absolute/relative difference step switch
extern double LastPivotMagnitude; // magnitude of the last pivot tried
extern int32_t FactoredBlockNo;   // block of the last factorisation
extern EquationRec* WarningEquation;  // equation attached to new warnings

// Every flag above back to its start-up value, the random numbers to their
// start-up seed and the traceback emptied (a fresh engine state).
void ResetSolverState();

// PollAbort of the run-time services, then a pending cancel request becomes
// the error state 58. Answers AbortFlag.
bool PollAbortSolver();

// One pass of a long loop (integration steps, a routine's REPEAT or GOTO
// loop): polls for a cancel request and applies the Time stop criterion.
// True when the loop must stop, the error state then being 58 or 50.
bool LongLoopMustStop();

// The calculation clock: elapsed seconds since the solution (or its
// compilation) started; the Time stop criterion compares with it.
void StartCalculationClock(double alreadyElapsedSeconds = 0.0);
double ElapsedCalculationSeconds();

// Guarded arithmetic (domain errors set the error state, nothing traps);
// SafeExp, GuardedExp and DecimalLog come from core/arith.h.
// x to a whole power n by squaring; never loops more than about 1100 times.
double WholePower(double x, double n);
// Number text for messages (automatic style, given significant digits).
std::string FormatNumberText(double v, int digits = 6);

// Random numbers uniform in [0, 1) for restarts and random starts.
double RandomUniform();
void SeedRandom(uint64_t seed);

// Traceback of evaluations: newest first, at most 200 records.
struct TracebackRec {
  BlockRec* block = nullptr;
  int routineNo = 0;
  int callCount = 0;
  EquationRec* eqn = nullptr;
  bool isExternal = false, isPrivate = false;
};
extern std::vector<TracebackRec> TracebackList;
void UpdateTraceback(BlockRec* block, int routineNo, int callCount, EquationRec* eqn);
void ClearTraceback();

// The variable's name as messages show it (module locals "@n\name").
std::string VariableDisplayName(const VariableRec& v);

// What an evaluation writes in an equation's record (its residual, relative
// residual, scale and the two sides), kept to be put back after looks at
// points other than the one the record belongs to.
struct EquationRecordKept {
  EquationRec* eqn;
  double res, rel, lhs, left, right;
  explicit EquationRecordKept(EquationRec& e);
  void PutBack() const;
};

}  // namespace zor
