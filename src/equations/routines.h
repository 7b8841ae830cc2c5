// User functions and procedures: the routine table, the FUNCTION and
// PROCEDURE headers and their END, the statements of a routine body (REPEAT,
// labels, PRINT, IF ... THEN ... ELSE, multi-line IF blocks, GOTO), CALL
// statements of procedures and calls of functions from equations.
//
// Everything is installed by InstallUserRoutines().
#pragma once
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/model.h"
#include "equations/routine_params.h"

namespace zor {

inline constexpr int kMaxRoutines = 750;
// The labels of a routine. Those of its text run from 1 to kMaxTextLabel;
// above them lie the compiler's own: an IF block or a DUPLICATE loop takes
// the pair kMaxTextLabel + 1 + 2n, kMaxTextLabel + 2 + 2n (n = 1 ..
// kMaxLabelPairs), RETURN jumps to kRoutineEndLabel, REPEAT loop k is
// kRepeatLabelBase + k (k = 1 .. kMaxRepeatLabels). No two meet.
inline constexpr int kMaxTextLabel = 30000;
inline constexpr int kRoutineEndLabel = 32766;  // RETURN
inline constexpr int kMaxLabelPairs = (kRoutineEndLabel - kMaxTextLabel - 3) / 2;
inline constexpr int kRepeatLabelBase = 40000;
inline constexpr int kEndStatementLabel = 99999;
inline constexpr int kMaxRepeatLabels = kEndStatementLabel - kRepeatLabelBase - 1;
// Whether a label the compiler gave is a REPEAT loop's head; else, above
// kMaxTextLabel and below kRoutineEndLabel, it is one of an IF block's or
// DUPLICATE loop's pair (odd: the ELSE or the end of the IF line, even: the
// ENDIF).
inline bool IsRepeatLabel(int label) { return label > kRepeatLabelBase && label < kEndStatementLabel; }
inline bool IsLabelPairLabel(int label) { return label > kMaxTextLabel && label < kRoutineEndLabel; }

// The two branches of a routine IF statement.
struct TestInfoRec {
  EquationRec* ThenEqn = nullptr;
  EquationRec* ElseEqn = nullptr;
};

// How the run-time walks one statement of a routine body (indexes into the
// routine's statement list, -1 for the end of the routine).
struct RoutineStmtLink {
  int32_t next = -1;
  int32_t gotoIdx = -1;  // a jump: the statement that carries its label
  int32_t thenIdx = -1, elseIdx = -1;
  uint8_t kind = 0;      // 0 statement, 1 jump, 2 IF test
};

// Saved run of a routine (the call cache).
struct RoutineCacheSlot {
  bool used = false;
  std::vector<double> values;        // Pars values, ParVarNo order
  std::vector<double> commonValues;  // Main values of the $COMMON parameters
};

// One user function or procedure.
struct FuncProcRec {
  std::string Name, UCName;
  std::string HeaderLine;
  std::string CommonText;
  // Statements in order; links resolved at END.
  std::vector<std::unique_ptr<EquationRec>> Eqns;
  std::vector<RoutineStmtLink> Links;
  // Parameters by ParVarNo (entry 0 the function value), then the locals.
  std::vector<ParRec> Pars;
  // $COMMON parameters (ParVarNo = -Main variable number).
  std::vector<ParRec> CommonPars;
  RoutineParameterIndex ParIndex;
  // What the user gave the variables of earlier compiles of the routine, by
  // name: every record made for it starts from this.
  HeldParInfoMap HeldInfo;
  int32_t NPars = 0, NOuts = 0, NInArgs = 0, NOutArgs = 0;
  bool ValueAssigned = false;
  int32_t HeaderStart = 0, HeaderEnd = 0, HeaderLineNo = 0, DefinedAt = -1, EndPos = 0;
  bool FromLibrary = false;
  // Loaded from a library the open document included: it ends with the
  // document, as the document's own routines do.
  bool FromDocumentLibrary = false;
  // Compiled from a library the Equations text names by $INCLUDE: it lasts
  // one compile of the text.
  bool FromIncludedLibrary = false;
  std::string LibraryFile;
  int32_t ColonPos = -1;
  bool HeaderCompiled = false;
  bool isPrivate = false;
  bool HasCommon = false;
  bool CalledThisCompile = false;
  FunctionRefRec FuncRef;  // the declared shape: one entry per parameter value
  int32_t RequiredOuts = 0;
  int32_t MaxCalls = INT_MAX;
  int32_t CallCount = 0;
  bool UseArrayTable = false;
  int32_t DupLabelCount = 0;
  // The Formatted Equations page: drag offsets and selection marks of the
  // header and the END line.
  int32_t HeaderOffsetX = 0, HeaderOffsetY = 0, FooterOffsetX = 0, FooterOffsetY = 0;
  bool FormatHeaderSelected = false, FormatFooterSelected = false;

  // Run-time state.
  int32_t NCalls = 0;
  bool InCall = false, WarningIssued = false, CacheOff = false;
  bool Running = false;  // its statements are being run: a call of it now would recurse
  RoutineCacheSlot CacheSlots[10];
  int32_t CacheSlot = 1;
  int32_t CacheTableRun = -1;
  double AccumulatedTime = 0.0;
  std::vector<std::pair<std::string, int>> PrintFiles;  // file, mode

  bool IsFunction() const { return NOuts == 0; }
};

// Slots 1..RoutineCount() (entry 0 unused; empty slots are nullptr).
std::vector<std::unique_ptr<FuncProcRec>>& RoutineTable();
int RoutineCount();
FuncProcRec* Routine(int slot);
// Slot of the routine of that name (any case), 0 for none.
int FindRoutineNumber(std::string_view name);
// Empties the table (new document, tests).
void DisposeUserRoutines();
// Empties the table for a second compiling pass, which makes the routines
// again: what the user gave their variables waits for them.
void DropRoutinesForSecondPass();
// A routine of the user's libraries (the user library, Load Library) that
// the open document's own routine or included library defines again is put
// aside, not lost. Ending the document drops the document's routines and
// those of the libraries it included and puts the user's back in their
// slots; withLibraries drops every routine (Exit).
void EndDocumentRoutines(bool withLibraries);
// At the start of a compile of the text: the routines of the libraries the
// last compile included go (each compile includes its libraries again), and
// the user's routines they took the place of come back.
void ForgetIncludedLibraryRoutines();

// Message 42, asked when a library defines a routine, module or subprogram
// that another library defined: what is "Function F", "Module M" ...; the
// later definition takes the place of the earlier whatever the answer. No
// asks no more until the document ends; each clash is asked once a document.
void AskRoutineOverwrite(const std::string& what, const std::string& oldFile, const std::string& newFile);

// Compile state shared by the routine, module and DUPLICATE compilers.
struct RoutineCompileState {
  EquationRec* PendingTest = nullptr;  // the IF whose next statement is awaited
  bool IfHasElse = false;
  std::vector<int> RepeatLabelStack;
  int RepeatCounter = 0;
  bool LabelFlag = false;              // labels above 30000 are accepted
  bool OwnJump = false;                // a jump the compiler wrote is compiled
  std::vector<std::pair<int, bool>> IfStack;  // IF number, has ELSE
  int IfCount = 0;
  bool RewritingIf = false;
  std::vector<std::string> DefinitionOrder;
  bool HoldForceRecompile = false;
  bool ForceSetByRoutine = false;  // ForceFullRecompile was set by a header
  // Test records of the routine being compiled, by test equation.
  std::unordered_map<const EquationRec*, TestInfoRec> Tests;
  // Successor set by an IF (nullptr = the end of the routine).
  std::unordered_map<const EquationRec*, EquationRec*> NextOverride;
};
RoutineCompileState& RoutineState();

// ---- compiler entry points (also installed as handlers) ---------------------

void CompileFunctionStatement(std::string& text, bool& handled, int stmtEnd, int stmtStart);
void CompileProcedureStatement(std::string& text, bool& handled, int stmtEnd, int stmtStart);
// A statement of a routine body that no handler took.
void CompileRoutineStatement(std::string& text, int start, int end, int line);
// IF ... THEN / ELSE / ENDIF lines of a routine body.
void RewriteIfStatement(std::string& text, bool& handled);
// CALL name(inputs : outputs).
void CompileCallStatement(std::string& text, int start, int end);
// After the statement of one output of a call in a complex-mode block
// (ComplexCallInputs set): the output is real, so its imaginary part is 0 by
// an equation of its own. Outputs named by one part, and strings, have none.
void CompileRealCallOutput(const std::string& out, int start, int end);
// The statement after an IF links to it.
void LinkPendingIfBranch();
// Binds the jumps of routine slot at its END.
void ResolveRoutineGotos(int slot);
// Message 387 / 755 when a new routine or module name is taken.
void CheckRoutineNameFree(std::string_view name, bool checkRoutines, std::string_view kindForBuiltin);
// Compiles a statement the compiler generated (labels above 30000 allowed).
void CompileGeneratedLine(const std::string& text);
// The number n of the next label pair of the routine being compiled (an IF
// block or a DUPLICATE loop: labels kMaxTextLabel + 1 + 2n and the next);
// 0 with message 1734 when the routine has no pair left.
int NewLabelPair();

// Compile-time check of whether a function or procedure / module is open.
bool RoutineIsOpenNow();

// ---- call arguments -----------------------------------------------------------

inline constexpr char kRoutineRangeMark = static_cast<char>(255);
// Cuts the next argument off text (see the CALL and header compilers); code
// is 0 for a plain argument, the range text index for the first element of a
// range and -1 for a further element taken from pending. maxLen 30 or 255.
std::string NextRoutineArgument(std::vector<std::string>& pending, int maxLen, int& code,
                             std::string& text);
struct CallCounts {
  int inValues = 0, inArgs = 0, outValues = 0, outArgs = 0;
  int endOfInput = -1;  // position after input number n (0-based in text), -1 none
  bool hasColon = false;
};
// Counts the argument list of text from position start (just after "(").
CallCounts CountRoutineArguments(std::string text, int start, int n, FunctionRefRec* ref);
// 0-based position of the first ":" outside quotes and brackets, -1 none.
int FindRoutineOutputColon(std::string_view text);

// Installs every handler of user routines, modules, DUPLICATE and $COMMON.
void InstallUserRoutines();

// The routine table at the start of each compilation of the text (not the
// nested compile of a library), and at its end: the reuse switch comes back
// and a routine left open by an error is closed. doLast: the $DOLAST run.
void ResetRoutinesForCompile(bool doLast);
void EndRoutinesOfCompile();

}  // namespace zor
