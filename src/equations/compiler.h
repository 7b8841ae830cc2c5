// The equation compiler: one statement of text becomes one EquationRec with a
// postfix token program. The text is rewritten into a canonical working text
// (equations/prepare.h), then one operator-precedence pass converts it; names
// met on the way go to the call compilers (which may rewrite the rest of the
// working text) and the operand compilers.
//
// Working-text codes: 192 unary minus, 193 end mark, 194 continue with the
// next pending text, 195..255 one-character call codes (core/tokens.h).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/model.h"

namespace zor {

struct FunctionCatalogueRec;  // core/catalogue.h

inline constexpr char kPendingTextChar = static_cast<char>(194);
// Error state that drops a statement compiled elsewhere (an array assignment).
inline constexpr int kStatementHandledElsewhere = -900;
// Deepest nesting of parentheses (calls included) an equation may have.
inline constexpr int kMaxNestingDepth = 1000;

// Compile flags set by the callers of CompileEquation.
extern bool DetachedCompile;     // the record is kept outside the block's list
extern bool CommandCompile;      // a macro command's statement
extern bool GeneratedStatement;  // a statement generated for a CALL or module link
// A generated call statement of a complex-mode block: its operands carry
// both their parts, so that the call sees the imaginary parts of its inputs
// (the equation answers the real part; the output's imaginary part has an
// equation of its own).
extern bool ComplexCallInputs;
// ComplexCallInputs set for the statements of one call, as it was after.
class ComplexCallScope {
 public:
  explicit ComplexCallScope(bool on) : held_(ComplexCallInputs) { ComplexCallInputs = on; }
  ~ComplexCallScope() { ComplexCallInputs = held_; }
  ComplexCallScope(const ComplexCallScope&) = delete;
  ComplexCallScope& operator=(const ComplexCallScope&) = delete;

 private:
  bool held_;
};
extern bool CallRangeFlag;       // a call taking lists of values was compiled
extern bool MacroCompile;        // a macro expression
extern bool ForceFullRecompile;  // the driver wants no record taken over
// Set when a $Complex directive of the main program changed its mode during
// a compile's first pass: the second pass takes no record over.
extern bool ComplexModeChangedInFirstPass;

// Records compiled with DetachedCompile set (the last is the newest).
extern std::vector<std::unique_ptr<EquationRec>> DetachedEquations;

// Item 0: the statement as given; then the contents of its string constants
// while they are masked.
extern std::vector<std::string> StringMaskList;
// Pieces of working text read at code 194, first piece first.
extern std::vector<std::string> PendingTexts;
// Shift between positions of the working text and of the statement.
extern int TextShift;

// Compiles one statement into CurrentEquation. stmtStart and lineOffset place
// the statement in the Equations text; condition marks the condition of a
// routine's IF; lineNo is its line. On success the text is left empty.
void CompileEquation(std::string& text, int stmtStart, int lineOffset, bool condition,
                     int lineNo);
// Makes CurrentEquation (or takes over an identical one of the previous
// compile: answer true) and links it.
bool NewEquationRecord(const std::string& text, int lineNo);
// The operator-precedence conversion of the prepared working text.
void ConvertToPostfix(std::string& text);
// Compiles the name that starts at pos; pos is left on its last character.
void CompileNameOperand(std::string& text, int& pos);
// Routine statement steps.
// ownJump: a jump the compiler wrote, which may name its own labels above
// those of the text.
bool CompileGotoStatement(std::string& text, bool ownJump);
void CheckRoutineAssignment(std::string& text);
void CompileStatementLabel(std::string& text, bool condition);

// A compiler offered a name met by the conversion: pos is on the name's first
// character, ucName its upper-case form. Answers whether it took the name (it
// then leaves pos where the scan goes on) or sets an error.
using NameCompiler = std::function<bool(std::string& text, int& pos, const std::string& ucName)>;
// A compiler of built-in calls owned by another subsystem (tables, lookup
// files, integrals): offered every call of a catalogue function whose code and
// sub-code the call compiler does not compile itself, with pos on the name;
// answers false to pass, or true having compiled the call (or set an error).
using CodedCallCompiler = std::function<bool(std::string& text, int& pos,
                                             const std::string& ucName, int code, int sub)>;
// A compiler of CALL statements naming a procedure of another subsystem
// (outside routine libraries): rest is the statement after the keyword with
// blanks outside quotes removed, ucName the called name, start and end its
// text positions. Answers false when it has no procedure of that name.
using ProcedureCallCompiler = std::function<bool(const std::string& rest, const std::string& ucName,
                                                 int start, int end)>;
// Answers whether a compiler may take the name ucName (never empty) where no
// "(" follows it.
using PlainNameTest = bool (*)(const std::string& ucName);
// For a compiler of calls alone: it takes no name without its "(".
bool TakesNoPlainName(const std::string& ucName);
// A compiler of the set. Most names are variables: a name without "(" is
// offered only to the compilers whose test lets it through, and the others,
// which would pass it over, are not called for it. A compiler installed
// without a test is offered every name.
class NameCompilerSlot {
 public:
  NameCompilerSlot() = default;
  NameCompilerSlot(NameCompiler compile) : compile_(std::move(compile)) {}
  NameCompilerSlot(NameCompiler compile, PlainNameTest plainNames)
      : compile_(std::move(compile)), plainNames_(plainNames) {}
  explicit operator bool() const { return static_cast<bool>(compile_); }
  bool operator()(std::string& text, int& pos, const std::string& ucName) const {
    return compile_(text, pos, ucName);
  }
  bool MayTakePlainName(const std::string& ucName) const {
    if (plainNames_ == TakesNoPlainName) return false;  // no call needed to know
    return plainNames_ == nullptr || plainNames_(ucName);
  }

 private:
  NameCompiler compile_;
  PlainNameTest plainNames_ = nullptr;
};
struct NameCompilerSet {
  NameCompilerSlot BuiltinCall, ExternalFunctionCall, PropertyCall, BlockCall, UserFunctionCall,
      NamedConstant, SpecialName;
  std::vector<CodedCallCompiler> OtherCalls;
  ProcedureCallCompiler OutsideProcedureCall;
};
// The compilers in effect; start with the built-in calls and special names of
// this file, the others empty until their subsystems install them.
NameCompilerSet& NameCompilers();
// Built-in functions with a fixed number of arguments, and PI.
bool CompileBuiltinCall(std::string& text, int& pos, const std::string& ucName);
// The same with rec, the catalogue entry of ucName the caller has looked up
// (FindBuiltinFunction).
bool CompileBuiltinCall(std::string& text, int& pos, const std::string& ucName,
                        const FunctionCatalogueRec* rec);
// TableRun#, TableName$, Loop#, PixelsPerInch#, Date$, Time$ and the file
// and folder names of the document (their texts from SpecialNames()).
bool CompileSpecialName(std::string& text, int& pos, const std::string& ucName);
// Its test of names without "(": a special name ends in "#" or "$".
bool SpecialNameTakesPlainName(const std::string& ucName);

// The imaginary unit in complex mode ("i" or "j", set by $Complex).
extern char ImaginaryUnitChar;
// Makes ImaginaryUnitChar the unit the options in effect choose
// (FormatInfo().Usingj).
void SyncImaginaryUnit();

// Routine support installed by the routine compiler.
struct RoutineCompileHooks {
  // Takes over a record compiled inside routine CurrentRoutineNo and links it.
  std::function<EquationRec*(std::unique_ptr<EquationRec>)> AdoptEquation;
  // Sets ValueAssigned of the routine being compiled.
  std::function<void()> MarkValueAssigned;
  // Presets a routine variable that is assigned a constant.
  std::function<void(int parVarNo, double value)> SetLocalValue;
  // Label flag of the IF rewriting and REPEAT compiler.
  std::function<bool()> LabelFlag;
  // Set while a jump the compiler wrote (IF blocks, UNTIL) is compiled.
  std::function<bool()> OwnJump;
};
RoutineCompileHooks& RoutineHooks();

}  // namespace zor
