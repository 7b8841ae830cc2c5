// Appending to the compiled form of the equation being compiled: its token
// program, its call records and the "compile again" mark.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"
#include "equations/compile_state.h"

namespace zor {

// Appends a token to PolArray of CurrentEquation (nothing when there is none).
// Inline: the conversion appends several tokens for every operand.
inline void EmitToken(int32_t token) {
  if (CurrentEquation != nullptr) CurrentEquation->PolArray.push_back(token);
}

// A new call record: the name cut to 30 characters, the routine number, no
// arguments yet.
FunctionRefRec NewFunctionRef(int32_t routineNo, std::string_view name);
// Appends one ArgArray entry: 0 or more opens a new actual argument, a
// negative value adds an element to the current one. ArgCount[k-1] holds the
// entries of actual argument k; the entry after the last one holds 9999.
void AddCallArgument(FunctionRefRec& rec, int32_t value);
// Names the array that the current actual argument passes a range of.
void NameCallArgument(FunctionRefRec& rec, const std::string& arrayName);
// The routine number of the reference that the equations of a subprogram's
// CALL carry: it names the block and records the arguments.
inline constexpr int32_t kBlockCallReference = -20;
// What an argument is as the user wrote it: a variable of the caller (a
// name, or an element with constant subscripts), a number (signed, with or
// without units, or a named constant), or an expression (anything else).
// Parentheses around the whole argument do not change it. ucName, when
// given, receives a variable's upper-case name.
enum class WrittenArgument { kVariable, kNumber, kExpression };
WrittenArgument ClassifyWrittenArgument(std::string_view argText, std::string* ucName = nullptr);
// Notes what the current actual argument (one value) is as written: a
// variable of the caller (by its upper-case name), a number, or neither.
// UncertaintyOf of the parameter it is given to reads it.
void NoteArgumentAsWritten(FunctionRefRec& rec, std::string_view argText);
// What the actual argument that holds value k (0-based, in the order the
// values are passed) is as written: the caller's variable's upper-case
// name, "#" for a number, "" for anything else (an expression, an
// element of a range).
std::string ArgumentAsWritten(const FunctionRefRec& rec, int k);
// Whether an argument name of a call record names an array whose range it
// passes (and not a plain argument noted by NoteArgumentAsWritten).
bool NamesArrayRange(const std::string& argName);
// Each noted variable argument renamed by `rename` (given its upper-case
// name): to the variable it returns, "#" for a number, "" for an
// expression (the argument then has no variable of its own).
void RenameArgumentsAsWritten(FunctionRefRec& rec, std::string (*rename)(const std::string& ucName, const void* data),
                              const void* data);
// The caller's variable of a noted plain argument with a prefix put before
// its name (the copy of a module's equation in the Main program).
void PrefixArgumentsAsWritten(FunctionRefRec& rec, const std::string& prefix);
// Append a call record to the user/outside function list, respectively the
// list of built-ins with any number of arguments, of CurrentEquation. Without
// a current equation: error 229 and nullptr.
FunctionRefRec* AppendFunctionRef(FunctionRefRec&& rec);
FunctionRefRec* AppendNArgFunctionRef(FunctionRefRec&& rec);

// Call records of user Function calls whose code 208 the conversion has not
// reached yet; the last element is the most recent (the list works as a stack).
extern std::vector<FunctionRefRec> PendingFunctionRefs;
// At code 208: moves the most recent pending record to the equation's list,
// emits 208 and sets CallsFunction. Error 229 when nothing is pending.
void TakePendingFunctionRef();

// 1-based position of the nearest name delimiter left of the 1-based position
// pos, 0 when none; a position of 1 or less is answered unchanged with error 3.
int FindNameStart(std::string_view text, int pos);

// Marks an equation whose compiled form depends on more than its text: a "~"
// in front of its stored text (cut to 255 characters), so that the next
// compile never takes it over. Marks CurrentEquation when e is nullptr.
void PrefixTildeToEquation(EquationRec* e = nullptr);

}  // namespace zor
