// The shared data model: equation sets (blocks), their variables and their
// compiled equations. Records are plain structs held by owning containers; the
// document codecs write them field by field in their stored layout.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/values.h"

namespace zor {

class PropertyObject;
struct SparseStructure;  // defined by the solver

inline constexpr int kMaxNameLength = 30;       // VariableString / UnitString
inline constexpr int kBlockHashSlots = 16000;   // slots 1..16000 of a block's name hash
inline constexpr int kMaxVariables = 12000;     // variables of one block

enum class RealImagType : uint8_t { realPart = 0, imagPart = 1, realOnly = 2 };

// Display format: a style and a number of digits.
struct DecForm {
  uint8_t Style = 0;
  int16_t Digits = 3;
  bool operator==(const DecForm&) const = default;
};

struct VariableRec {
  std::string Name;      // as spelled at its first reference in this compile
  std::string UCName;    // upper-case copy, the key of every look-up
  double Value = kNotSet;
  double Guess = 1.0;
  double Lower = kOpenLower;
  double Upper = kOpenUpper;
  bool DidJCCalc = false;
  // 0 not referenced in this compile; > 0 position in the reference list;
  // < 0 not an unknown (-1 set by a direct assignment, -2 same in a table run,
  // -3 integration variable, -4 set by a macro, -9 column placeholder).
  int16_t InUse = 0;
  DecForm DisplayF;
  std::string Units;
  int16_t GuessVarNo = 0, LowerVarNo = 0, UpperVarNo = 0;
  int16_t KeyVarNo = 0;
  int16_t ArrayNo = -32766;
  int16_t ColNo = 0;
  int16_t Show = 1;
  int16_t DebugUse = 0, DebugBlock = 0;
  bool isStringVar = false;
  bool AutoSetUnits = false;
  int16_t CommonVarNo = 0;
  int32_t SolnRect[4] = {0, 0, 0, 0};
  double Uncertainty = kNotSet;
  bool RelativeUC = false;
  bool showedWarning = false;
  int16_t UncertaintyPos = -32760;
  int16_t UCXTra = 0;
  RealImagType EType = RealImagType::realPart;
  int16_t PVarNo = 0;
  double HoldValue = kNotSet;
  int16_t IntegralColWidth = 0;
  int16_t Extra = 0;
  bool inStatus = false;
  int16_t IFBlock = 0, IFXTRA = 0, IFVarNo = 0;
  std::string AltUnits;
  int32_t VariableRecInteger[10] = {};
  bool ShowAltUnits[4] = {};
  bool VariableRecBoolean[6] = {};
  double VariableRecExtended[4] = {kUndefined, kUndefined, kUndefined, kUndefined};
};

// One call of a user Function, an outside routine, a CALL statement, or a
// built-in function with any number of arguments.
struct FunctionRefRec {
  std::string FuncName;
  int32_t theFuncNo = 0;
  int32_t NIns = 0, NOuts = 0;
  std::vector<int32_t> ArgArray;  // NArgs = ArgArray.size()
  int32_t NActualArgs = 0;
  std::vector<int16_t> ArgCount;  // per actual argument, then 9999
  // Per actual argument: the caller's array name when it passes a range of
  // an array (A for A[1..3]), else empty; messages name the array by it.
  std::vector<std::string> ArgName;
};

// One SUM(term, i=low,high) or PRODUCT call as written: kept for the layout of
// the formatted equations.
struct SumProdInfoRec {
  std::string Term;     // the term text
  std::string FirstS;   // lower bound text
  std::string LastS;    // upper bound text
  std::string Index;    // index name, lower case
};

// One Integral(...) call of an equation: the integration variable, the
// integral accumulated over accepted steps and the step-control state. Made
// by the compiler (first call of an equation ID 88881, then one more each).
struct IntegralRec {
  int32_t ID = 88881;
  int32_t VarNo = 0;        // integration variable
  int32_t Column = 0;       // table-based form: Parametric column (0 none)
  double PrevIntegrand = 0.0, Integrand = 0.0;
  double Step = 1.0;        // x - SavedX at the last evaluation
  double Sum = 0.0;         // integral over the accepted steps
  bool TableBased = false;  // Integral(f, x): along the runs of a table
  bool AutoStep = false;    // the step is chosen automatically
  bool NoStepArgument = false;  // written with four arguments (no step)
  int32_t InfoIndex = 0;    // entry of the variable in IntegralInfo (1-based)
  int32_t Slot = 0;         // integration variables counted when compiled
  int32_t Steps = 0;        // accepted steps
  double Change = 0.0, SumBefore = 0.0, FullArea = 0.0, HalfAreas = 0.0;
  int32_t Phase = 0;        // step-control phase 0..4
  int32_t Order = 0;        // rank among the integrals over the same variable
  int32_t Evaluations = 0;  // evaluations since the last accepted step
  int32_t VaryCounter = 0;  // steps since the last step-size decision
  double SavedX = 0.0;      // the variable's value at the last accepted step
};

// One integration variable of an equation set (at most 15 per set).
struct IntegralInfoRec {
  int32_t VarNo = 0;
  int32_t FirstBlock = 32766, LastBlock = 0;  // solution blocks that depend on it
  bool Auto = false;      // automatic step
  bool Halved = false;    // the current step is being redone in halves
  double X = 0.0, PrevX = 0.0;
  double H = 0.0;         // step (signed)
  double Lower = 0.0, Upper = 0.0;
  double Fraction = 0.0;  // automatic step as a fraction of Upper - Lower
  double Step = 0.0;      // step given when compiled (fraction, or -999: from the call)
  double Step2 = 0.0;     // second step value (cleared for a five-argument call)
  bool InSubprogram = false;
  // Integral table: column variables (the integration variable first), the
  // output interval (0: a row per step), rows written.
  std::vector<int16_t> Columns;
  double Interval = 0.0;
  int32_t Rows = 0;
  bool TablePrepared = false;
  bool Repeat = false;    // a step is being repeated
  int32_t NIntegrals = 0; // integrals over the variable
  double LastLower = kNotSet, LastUpper = kNotSet;
  bool EveryStep = false;
  int32_t Capacity = 0;   // rows the Integral table was sized for
  std::vector<double> LastValues;  // per column: the value written or seen last
  bool TableFailed = false;        // the table could not grow: nothing more is written
  int NColumns() const { return static_cast<int>(Columns.size()); }
};
inline constexpr int kMaxIntegrationVariables = 15;

struct LoopEqnRec;

// One compiled equation: the text, a postfix token program, its constants.
struct EquationRec {
  std::string PEqn;                       // statement text; leading "~": compile again next time
  bool HasText = true;                    // false once released after a failed compile
  std::vector<double> ConArray;           // numeric constants, in order of their -1 tokens
  std::vector<int32_t> ConUnitsArray;     // string index of each constant's unit text, 0 none
  std::vector<int32_t> StrArray;          // string indexes, in order of their -5 tokens
  std::vector<int32_t> PolArray;          // the token program
  std::vector<std::unique_ptr<PropertyObject>> PropFuncs;  // property objects in call order
  std::vector<FunctionRefRec> FuncRefs;      // user/outside function calls and CALLs
  std::vector<FunctionRefRec> NArgFuncRefs;  // built-ins with any number of arguments
  double Res = kNotSet;
  double LHS = 0.0;
  double RelRes = kNotSet;
  // The values of the two sides at the equal sign in the last evaluation.
  double LeftSide = 0.0, RightSide = 0.0;
  // Inside a routine: the parameter number of the array element with computed
  // subscripts that is the statement's assignment target (-1 none; see
  // RoutineArrayElement), kept from the first run of the statement.
  int32_t FirstDPar = -1;
  bool Skip = false;
  int32_t SelBeg = 0, SelEnd = 0;
  int32_t LineNo = 0;
  int32_t Block = 0;  // solution block; -32766 for a direct assignment
  int16_t UnitsOK = 0;
  bool DoCheckUnits = true;
  int32_t EqnLabel = 0;
  bool IsLoopEqn = false;  // made by unrolling a DUPLICATE block
  // On the first copy of an unrolled statement: the statement as written
  // and its loops, which the formatted equations show in place of the
  // copies; the later copies then carry LoopShownByFirst.
  std::unique_ptr<LoopEqnRec> LoopEqnInfo;
  bool LoopShownByFirst = false;
  bool EHide = false;
  bool isDiagramEqn = false;
  bool OneUnknown = true;
  int32_t CallBlockNo = 0;
  RealImagType EType = RealImagType::realPart;
  bool RealonLeft = false, ImagonLeft = false;
  bool CallsFunction = false;
  bool isVarInfoEqn = false;
  int32_t IterationNo = 0;
  int32_t DuplicateInd = 0;
  bool DoWarning = true;
  bool UsesTableRunNo = false;
  int32_t CountUse = 0, CountUseWarning = 0;
  // Array assignment X[1..3]=[...]: 1 on the first element equation (which
  // carries the statement's display text), 2 on the others, 0 otherwise.
  uint8_t isArrayAssignment = 0;
  std::string ArrayAssignmentEqn;
  // Indexes into ConArray of the constants that stand for a string variable
  // of the equation's set (36001 + its number, a table name given by a string
  // variable). The copies of a module's equations renumber exactly these.
  std::vector<int32_t> StringVarConstants;
  // SUM and PRODUCT calls of the index form, in the order compiled.
  std::vector<SumProdInfoRec> SumProdInfos;
  // Property calls during one evaluation: index in PropFuncs of the object
  // expected next (every evaluation starts it at the first object).
  int32_t PropCursor = 0;
  // Integral(...) calls of the equation in the order compiled (IDs 88881 up).
  std::vector<IntegralRec> Integrals;
  // The Formatted Equations page: the user's drag offset, the rectangle
  // (left, top, right, bottom) where the equation was last drawn, and its
  // selection mark.
  int16_t OffsetX = 0, OffsetY = 0;
  int32_t FormatEqnRect[4] = {0, 0, 0, 0};
  bool FormatEqnSelected = false;

  EquationRec();
  ~EquationRec();
  EquationRec(EquationRec&&) noexcept;
  EquationRec& operator=(EquationRec&&) noexcept;
  int32_t NCons() const { return static_cast<int32_t>(ConArray.size()); }
  int32_t NStrs() const { return static_cast<int32_t>(StrArray.size()); }
  int32_t NPols() const { return static_cast<int32_t>(PolArray.size()); }
};

// One equation set: the Main program, a module or a subprogram.
struct BlockRec {
  std::string Name, UCName;
  bool isExternal = false, inUse = false, HasColon = false, AppendtoMain = false;
  // A library block that came with a library the open document included.
  bool isDocumentLibrary = false;
  bool isSubProgram = false, isPrivate = false, holdDoComplex = false;
  int16_t Tag = 0;  // 0 Main; > 0 modules and subprograms
  int16_t CalledBy = 0;
  int16_t NIns = 0, NOuts = 0;
  int32_t StartPos = 0, EndPos = 0;
  std::vector<double> HoldGuesses;
  std::string inFileName, HeaderLine;
  // The Formatted Equations page: drag offsets and selection marks of the
  // header and the END line of a module or subprogram.
  int16_t HeaderOffsetX = 0, HeaderOffsetY = 0, FooterOffsetX = 0, FooterOffsetY = 0;
  bool FormatHeaderSelected = false, FormatFooterSelected = false;

  // Equations in text order.
  std::vector<std::unique_ptr<EquationRec>> Equations;
  EquationRec* LastEqnHndl = nullptr;  // equation of the last error or evaluation

  // Variables, numbered from 1: Variable[k - 1] is variable k.
  std::vector<VariableRec> Variable;
  // Name hash: slots 1..16000 (slot 0 unused): 0 empty, k variable, -1 tombstone.
  std::vector<int32_t> VarNameHash = std::vector<int32_t>(kBlockHashSlots + 1, 0);
  // Side index of the name hash for look-ups (VarNameHash stays as it is):
  // upper-case name -> variable number and its slot, and for each slot the
  // next slot that is not live (a disjoint-set forest over the probe
  // order), so that a look-up or an insertion needs no walk along the
  // probe sequence. A cache: entries are checked against VarNameHash and
  // Variable on use; variables appended behind it are taken in, and code
  // that replaces the variables or clears the hash calls ResetNameIndex.
  struct NameIndexRec {
    struct Entry { int32_t k, slot; };
    // Hash of an upper-case name in which the elements of one array that
    // differ only in their last subscript (a number) get consecutive codes,
    // so that look-ups of neighbouring elements read neighbouring buckets.
    // (Not noexcept: the map then keeps each entry's code beside it and
    // never hashes a stored name again.)
    struct NameHash {
      size_t operator()(const std::string& uc) const;
    };
    std::unordered_map<std::string, Entry, NameHash> byName;
    std::vector<int32_t> nextFree;      // empty: to be built from VarNameHash
    int32_t freeSlots = 0;              // slots not live, when nextFree is built
    int32_t covered = 0;                // variables 1..covered are in byName
  };
  mutable NameIndexRec NameIndex;
  std::vector<int16_t> VarRefNo;  // variables referenced by this compile, in order
  std::vector<int16_t> AlphaVar;

  std::vector<int16_t> VarNoIns, VarNoOuts;
  int32_t Blocks = 0;  // number of solution blocks
  bool CanShowResiduals = false, HasError = false, inEqnWindow = false;
  int32_t Iteration = 0;
  double MaxRes = 0.0, MaxChange = 0.0;
  int32_t Block = 0;  // solution block being solved
  bool doComplex = false;
  bool AutoUpdateGuesses = false;

  // Solver state: structure of the blocked equations and the Newton iteration.
  int32_t FirstBlock = 0;            // blocks numbered below this are passed over
  std::vector<int32_t> StartElem;    // entry 0 is 0, entry k the last row of block k
  bool JCProcessed = false;          // the set has been blocked
  int32_t RowStart = 0, RowStop = 0, N = 0;  // rows of the block being solved
  double LastMaxRes = 0.0;
  int32_t MaxChangeVarNo = 0;
  int16_t CallNo = 0;                // calls of a subprogram in this solution
  std::shared_ptr<SparseStructure> Sparse;  // blocked incidence structure (solver)

  // Upper-case array name (the text before "[") -> number of its first element
  // variable, so that a new element finds its siblings without a scan. A
  // cache: every entry is checked against the variable it names before use.
  std::unordered_map<std::string, int32_t> ArrayBaseIndex;
  std::unordered_map<std::string, int32_t> ArrayTemplateIndex;  // base -> variable BASE[i]
  int32_t ArrayIndexCovered = 0;  // variables 1..this are in the two indexes

  // Compile state of the set.
  int32_t NEqnIntegralVars = 0;          // variables used for integration
  std::vector<std::string> VarInfoEqnList;  // equations of guesses/limits given as expressions
  int32_t NCalls = 0, Occurence = 0;
  double AccumulatedTime = 0.0;

  // $INTEGRALTABLE argument text of the set (upper case), "" when none.
  std::string IntegralTableS;
  // $ARRAYS ON / OFF: the set's arrays are listed in the Arrays table.
  bool UseArrayTable = false;
  // A module kept in Main: the text of each of its CALL statements in this
  // compile, in order (entry n - 1 for the n-th call).
  std::vector<std::string> CallStatementList;
  // Integration variables of the set: entries 1..NEqnIntegralVars are in use
  // (IntegralInfo[k - 1] is entry k); IntegralOrder gives the order in which
  // they are stepped.
  std::vector<IntegralInfoRec> IntegralInfo;
  std::vector<int32_t> IntegralOrder;

  int NVars() const { return static_cast<int>(Variable.size()); }
  int NEqns() const { return static_cast<int>(Equations.size()); }
  VariableRec& Var(int k) { return Variable[k - 1]; }
  const VariableRec& Var(int k) const { return Variable[k - 1]; }
};

// One DUPLICATE level of an unrolled statement, from the outermost inwards.
struct LoopIndexRec {
  std::string LoopVar, LowLoopS, HighLoopS;  // as the DUPLICATE line writes them
  bool didInsert = false;  // the statement names this level's loop variable
};
// The loop an unrolled statement came from: the statement compiled once
// more with its loop variables as written, apart from every equation set;
// Names holds the variables its tokens number (none of them registered).
struct LoopEqnRec {
  std::unique_ptr<EquationRec> LoopEqn;
  std::unique_ptr<BlockRec> Names;
  std::vector<LoopIndexRec> LoopIndexInfo;
};

// The list of equation sets: entry 0 is Main, then modules and subprograms by Tag.
struct BlockList {
  std::vector<std::unique_ptr<BlockRec>> blocks;
};
BlockList& Blocks();
BlockRec& MainBlock();
BlockRec& CurrentBlock();
void SetCurrentBlock(BlockRec* b);  // nullptr: back to Main
// Empties the list and makes a fresh Main block.
void ResetBlocks();

class ModelEvents;
// Change notices of the Main block's variables and the solution (what the
// Solution window shows): announced when a compile or a solve ends, when the
// blocks are reset and when a document is read or reset. Include
// core/model_events.h to use it.
ModelEvents& SolutionEvents();

// Upper-case copy of a name (ASCII letters), cut to 30 characters.
std::string UpperName(std::string_view name);

// Name hash of the block table: the slot (1..16000) that holds the variable of
// this upper-case name, or the first empty slot of its probe sequence.
int VariableHashSlot(const BlockRec& b, std::string_view ucName);
// Start value of the hash for a name (before the modulus); exposed for tests.
int32_t BlockNameHashValue(std::string_view ucName);
// The variable of this upper-case name in the name hash, 0 none, with slot
// set as VariableHashSlot sets it (the variable's slot, or where the name
// goes in), through the side index of the block.
int LookupVariableName(const BlockRec& b, const std::string& ucName, int& slot);
// Records in the side index that variable k was stored in slot of the name
// hash (after VarNameHash[slot] = k).
void NoteVariableHashed(const BlockRec& b, int k, int slot);
// Empties the side index: for code that replaces the variables of a block or
// clears its name hash.
void ResetNameIndex(const BlockRec& b);
// Number of the variable of that name (any case) in the current block, 0 none.
// Puts "~" in front of the equation's text (the mark of text that must be
// compiled again) unless it is already there; the whole at most 255 characters.
// Equations without text are left alone.
void PrefixTildeToEquation(EquationRec& eqn);

int VariableIndexByName(std::string_view name);
int VariableIndexByName(const BlockRec& b, std::string_view name);

}  // namespace zor
