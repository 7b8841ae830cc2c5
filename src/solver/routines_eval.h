// Run time of user routines for the evaluator: values of routine variables
// (token -3), calls of functions and procedures (code 208, with the call
// cache), calls of subprograms (code 253) and the PRINT statement.
#pragma once
#include <string>

namespace zor {

struct EquationRec;

// Value of variable j of routine routineNo (j < 0: the Main variable -j that
// the routine shares through $COMMON).
double RoutineVariableValue(int routineNo, int j);
// The same for operand token -3 j read by a statement of the routine, with
// cursor the token position just after j: any operand but the statement's
// first (its assignment target) must have a value, else error 37 names it.
double RoutineOperandValue(int routineNo, int j, int cursor);

// Code 208. The value stack is st[1..sp]; its top holds the routine number
// (and, for a procedure, the output index below it), then the inputs. The
// result replaces them. refCursor is the index of the next FuncRefs entry of
// eqn and moves on by one. Answers false when the evaluation must end at once
// (ErrorState is set).
bool CallUserRoutine(EquationRec& eqn, int& refCursor, double* st, int& sp);

// Code 234 (ARRAYELMT) in a statement of routine routineNo: the stack holds
// the sub-code, the array's name (a string index), the subscripts and their
// count plus one. The element's value replaces them.
bool RoutineArrayElement(EquationRec& eqn, int routineNo, double* st, int& sp);

// Statements of routines whose target is a table (a Lookup cell or a
// LookupColName$ column name) rather than a routine variable. The table
// functions install the real targets at start-up; without them such a
// statement assigns nothing.
class RoutineTableTargets {
 public:
  virtual ~RoutineTableTargets() = default;
  // True when statement e (residual g) just renamed a column; the error state
  // tells whether that failed.
  virtual bool AssignColumnName(const EquationRec& /*e*/, double /*g*/) { return false; }
  // True when statement e assigns a Lookup cell.
  virtual bool IsCellTarget(const EquationRec& /*e*/) { return false; }
  // Writes the cell of statement e of routine routineNo; false with the error
  // state set.
  virtual bool AssignCell(EquationRec& /*e*/, int /*routineNo*/, double /*g*/, bool& /*rowsAdded*/) {
    return true;
  }
};
void InstallRoutineTableTargets(RoutineTableTargets* targets);  // nullptr: none

// UncertaintyOf(X, number) as the equation or statement being evaluated
// reads it: a Main variable's uncertainty; a parameter's (of the subprogram
// being solved, or, numbered past kRoutineVariableOffset, of the function
// or procedure being run) is its argument's in the call under way.
double UncertaintyOfOperand(int number);

// Code 253: st[sp] is the output number, below it the inputs; the subprogram
// block eqn.CallBlockNo is solved (or its stored results reused).
bool CallSubprogram(EquationRec& eqn, double* st, int& sp);

// PRINT of routine routineNo: appends one line to file (a name relative to
// folder, the document's folder; empty folder: the current one). mode odd
// appends; an even mode starts the file afresh at the first PRINT of a
// solution. isString[k] marks values that are string indexes.
void RoutinePrint(int routineNo, int mode, const std::string& file, const std::string& folder,
                  const double* values, const bool* isString, int n);

// Code 233 with kind 9 (PRINT) in a statement of routine routineNo: the
// stack holds [9, mode, file, v1 .. vm, m + 2]; the line is written (see
// RoutinePrint, the folder being the document's) and -999 replaces the
// operands. Answers false when the evaluation must end.
bool RoutinePrintStatement(const EquationRec& eqn, int routineNo, double* st, int& sp);
// Whether the operands on top of the stack are those of a PRINT (kind 9).
bool IsPrintOperands(const double* st, int sp);

// Code 198 (CALL ERROR / CALL WARNING) in a statement of routine routineNo:
// the stack holds [target, kind, message, value] or [target, kind, message].
// ERROR sets the error state (100 with the message, XXX replaced by the
// value; 236 without a message; 58 for an empty text) and answers false; a
// WARNING adds its text to the warnings and the routine goes on.
bool RoutineErrorWarning(int routineNo, double* st, int& sp);

// The inputs of the call on top of the value stack st[1..sp]: their first
// slot and count, the callee's name and kind, and the call's reference (its
// counts of values per argument; null when there is none).
struct FunctionRefRec;
struct CallInputSlots {
  int first = 0, count = 0;
  std::string name, kind;
  const FunctionRefRec* ref = nullptr;
};
// Code 208, refCursor being the call's index in eqn's FuncRefs (as
// CallUserRoutine is given it). False when the stack holds no such call.
bool UserRoutineCallInputs(const EquationRec& eqn, int refCursor, const double* st, int sp,
                           CallInputSlots& out);
// Code 253.
bool SubprogramCallInputs(const EquationRec& eqn, const double* st, int sp, CallInputSlots& out);

// Forgets stored subprogram results (new compile).
void ResetSubprogramResults();

// While one lives, a CALL whose inputs are those its own last solve had
// takes that solve's values back into the subprogram, with its equations'
// residuals there, instead of solving again: a subprogram holds only its
// latest call's solution, and this lets each call's be judged without
// solving it again.
class CallSolutionsTakenBack {
 public:
  CallSolutionsTakenBack();
  ~CallSolutionsTakenBack();
  CallSolutionsTakenBack(const CallSolutionsTakenBack&) = delete;
  CallSolutionsTakenBack& operator=(const CallSolutionsTakenBack&) = delete;

 private:
  const bool held_;
};

// Forgets the answers of earlier calls that each routine keeps: the next
// call of every routine runs its statements (and raises their warnings).
void ForgetRoutineCallMemos();

}  // namespace zor
