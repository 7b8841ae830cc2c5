// Upkeep of the variable records of all blocks between compilations and
// solutions: copying solved values into guesses, resetting guesses and limits
// to the defaults of each first letter, the reference list of a block, whether
// a Main variable has a value, automatically set units, units texts that name
// a string variable, and the history of traced variables.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace zor {

// Services of the compiler and the evaluator that this upkeep needs; the
// later subsystems install real ones at start-up. The defaults do nothing.
class UpkeepServices {
 public:
  virtual ~UpkeepServices() = default;
  // Compiler: asks for a second compile pass (a Main variable has no value).
  virtual void RequestSecondPass() {}
  // Evaluator: above 0 while a Jacobian is being filled.
  virtual int JacobianDepth() { return 0; }
  // Compiler: the value of parameter (or local variable) name of user routine
  // routineNo, nullopt when the routine has none of that name.
  virtual std::optional<double> RoutineParameterValue(int /*routineNo*/,
                                                      std::string_view /*name*/) {
    return std::nullopt;
  }
  // Compiler: every parameter of a user routine not loaded from a library
  // file loses units that were set automatically.
  virtual void ClearRoutineAutomaticUnits() {}
  // Compiler: frees the text of every equation of routine routineNo (the
  // records stay).
  virtual void DisposeRoutineEquationTexts(int /*routineNo*/) {}
};
UpkeepServices& Upkeep();
// nullptr puts the do-nothing defaults back.
void InstallUpkeepServices(UpkeepServices* s);

// ---- Guesses and limits ----

// Copies values into guesses in the block at position pos of the block list
// (counted from 1, Main is 1), or in every block for pos -1. Values that are
// cleared (-9999), not defined or not set never become guesses.
void UpdateGuesses(int pos);
// UpdateGuesses for each block whose AutoUpdateGuesses is set.
void AutoUpdateGuesses();
// Guess := the default guess of the variable's first letter, for variable n
// of every block of the Equations window that is not external; n outside
// 1..NVars means every variable. Variables whose names do not start with a
// letter (module-call variables, "@...") keep their guesses.
void ResetGuesses(int n);
// Lower and Upper := the defaults of the first letter, LowerVarNo and
// UpperVarNo := 0; same blocks and same rule for n as ResetGuesses.
void ResetLimits(int n);
// Index 0..25 of the default record of a variable name's first letter, -1
// when the name does not start with a letter.
int DefaultVarLetterIndex(std::string_view name);

// ---- References and values ----

// Removes variable k from the current block's reference list; the later
// entries move down and their InUse follows their new positions. Before a
// traced Main variable leaves the list its value is recorded.
void RemoveVariableReference(int k);
// While a batch is open on a block, removals from its reference list leave a
// hole (0) and keep the later positions; the batch's end closes the holes in
// one pass, so that removing many variables costs time in proportion to the
// list. Nothing may read the block's list while its batch is open.
class ReferenceRemovalBatch {
 public:
  explicit ReferenceRemovalBatch(BlockRec& b);
  ~ReferenceRemovalBatch();
  ReferenceRemovalBatch(const ReferenceRemovalBatch&) = delete;
  ReferenceRemovalBatch& operator=(const ReferenceRemovalBatch&) = delete;

 private:
  BlockRec& block_;
  bool holes_ = false;
  ReferenceRemovalBatch* outer_;
  friend void RemoveVariableReference(int k);
};
// Whether Main variable n has a value. A value not set is replaced by -9999
// and answers false; a value of -9999 answers false and asks for a second
// compile pass.
bool MainVariableHasValue(int n);
// As MainVariableHasValue (without asking for a second pass), but a held
// value (HoldValue) also counts.
bool MainVariableHasValueOrHold(int n);

// ---- Units ----

// Every variable of a block that is not external, and every parameter of a
// user routine, loses units that were set automatically.
void ClearAutomaticUnits();
// When units are set automatically (FormatInfo().DoAutoSetUnits) and the name
// of variable varNo of block b contains "[1]": every element of the same
// array whose units are empty, equal to oldUnits or set automatically gets
// newUnits, and its AutoSetUnits takes autoFlag.
void PropagateArrayUnits(int varNo, BlockRec& b, std::string_view newUnits, bool autoFlag,
                         std::string_view oldUnits);
// The units text without its comment parts: the first "\...\" and the first
// "{...}" are removed (an opening mark without its closing mark stays); the
// result is cut to 30 characters.
std::string StripUnitComments(std::string_view units);
// The effective units text: "-" is empty; a text ending in "$" names a string
// variable (of routine routineNo, or of the current block when routineNo is
// 0) whose value indexes the string-constant table; with strip set, the
// comment parts are removed.
std::string ResolveUnitString(std::string_view units, int routineNo, bool strip);

// ---- Trace of variables ----

// Traced Main variable numbers in order; one array per traced variable.
// Element 0 of an array holds the index of the next free element in its
// integer part and the solution block being solved / 10000 in its fraction;
// element 1 holds the guess; recorded values follow from element 2.
extern std::vector<int> TraceVariables;
extern std::vector<std::vector<double>> TraceArrays;
extern int TraceLength;  // capacity: last usable element index
// Starts tracing the given Main variables with room up to element length.
void StartTrace(const std::vector<int>& mainVarNos, int length);
void ClearTrace();
// 1-based position of Main variable k in the trace list, 0 when not traced.
int FindTraceIndex(int k);
// Appends the value of Main variable k to its trace array (only in Main and
// outside Jacobian evaluation; values beyond the capacity are dropped).
void RecordTraceValue(int k);

// Frees the text of every equation of routine routineNo (the records stay).
void DisposeRoutineEquationTexts(int routineNo);

}  // namespace zor
