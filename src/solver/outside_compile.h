// Calls of outside routines from equations: CALL statements of outside
// procedures (routines of loaded libraries and the built-in procedures that
// use the same calling schemes, as ZORREFP6 and JANAF) and calls of outside
// functions inside expressions.
//
// CALL name('text', a, b : y1, y2) becomes one generated equation per output,
//   yk=@OUTSIDECALL('text', a, b, 3, 2, number, k)
// (the word kOutsideCallWord stands where the call stood), whose token program ends in the outside-procedure token with the operands
// [s, a1..an, n + 1, m, number, k] (solver/outside_calls.h). A call without a
// leading string (a quoted text or a string variable) gets ' ' inserted.
//
// An outside function f(a, b) becomes <255>(number, s, a, b, 3): the routine
// number, the string argument (0 when none is written), the values and the
// count of the stacked arguments after the number.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "solver/outside_calls.h"

namespace zor {

// Installs the outside-function name compiler, the compiler of generated
// outside-procedure equations and the evaluator's hook of outside-function
// calls (once, at start-up).
void InstallOutsideCallCompiler();

// The word that names the call in a generated outside-procedure equation's
// text; the windows that show equation texts recognise it.
inline constexpr const char* kOutsideCallWord = "@OUTSIDECALL";

// The CALL statement compiler's branch for outside procedures. rest is the
// statement after the keyword with blanks outside quotes removed, ucName the
// upper-case called name. Answers false when no outside procedure has that
// name; true otherwise, also when an error was set.
bool CompileExternalProcedureCall(const std::string& rest, const std::string& ucName, int start,
                                  int end);

// ---- outside functions ---------------------------------------------------------

// Entry of an outside function: (text buffer of 256 bytes, in: the string
// argument, out: a message or unchanged; mode, 1; the inputs as a linked
// list, null when there are none). Answers the result.
using OutsideFunctionEntry = double (*)(char* text, int32_t* mode, OutsideListNode* inputs);

struct OutsideFunctionRec {
  std::string Name;           // upper case, at most 30 characters
  int Number = 0;             // the routine number the compiler writes
  std::string LibraryFolder;  // current folder while the function runs ("" keeps it)
  void* LibraryHandle = nullptr;  // not owned
  OutsideFunctionEntry Entry = nullptr;
  long Calls = 0;
};

// The loaded outside functions, in load order.
std::vector<std::unique_ptr<OutsideFunctionRec>>& OutsideFunctions();
// Adds a record; its Number becomes its 1-based position unless set.
OutsideFunctionRec& RegisterOutsideFunction(std::unique_ptr<OutsideFunctionRec> rec);
OutsideFunctionRec* FindOutsideFunction(int number);
OutsideFunctionRec* FindOutsideFunctionByName(const std::string& name);
void ClearOutsideFunctions();

// The outside-function token at the top of the stack: [number, s, a1..am,
// m + 1]; leaves the result in number's slot. Answers false when the
// evaluation must end (an error is set).
bool EvaluateOutsideFunction(double* st, int& sp);

}  // namespace zor
