// Calls of built-in functions in the equation compiler: the call compiler
// that replaces the default one of equations/compiler.h, the argument scan of
// a call, and the splitting and counting of argument lists (array ranges
// X[1..3] stand for their elements).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace zor {

// Set by a call of NArrayRows or NArrayColumns: the driver sizes the Arrays
// table after the first pass and compiles once more. Cleared by CompileEquations.
extern bool ArrayCountFunctionUsed;
// Set by Random or RandG in the Main equations: a table run compiles anew for
// every run so that every run draws its own value.
extern bool RecompileEachRun;

// Installs the call compilers of this file (and of sumprod.h, strfuncs.h) in
// NameCompilers() (they are its defaults; tests that replaced them put them back).
void InstallFunctionCallCompilers();

// Built-in function calls and PI: the functions with argument compilers of
// their own here, the others through the default CompileBuiltinCall.
bool CompileFunctionCall(std::string& text, int& pos, const std::string& ucName);
// Its test of names without "(": of those it takes PI alone.
bool FunctionCallTakesPlainName(const std::string& ucName);

// What ScanCallArguments learns about a call (0-based positions in the text).
struct CallParseState {
  int ArgCount = 0;
  int ScanPos = 0;
  int OpenPos = 0;
  int ClosePos = -1;
  int BracketPos = -1;
  int SeparatorPos = -1;
  std::string ArgText;
};

// Scans the argument list of the call whose "(" is at openPos. With
// cutStrings a quoted argument is taken out of the text and interned; the
// answer is its string index, -1 when the first argument is a string
// variable, 0 otherwise. With ref, one entry per value is appended (0 for a
// plain value; for a range the range text index then -1 per further element)
// and ranges count element by element. Errors: 1, 3, 162 and those of
// NextCallArgument.
int ScanCallArguments(std::string& text, int openPos, bool cutStrings, FunctionRefRec* ref,
                      CallParseState& st);

// Inside a routine: the first array range X[a..b] of text becomes
// 'index,a,b' with the string index of "X[" + char 2 + "]"; answers whether
// it did.
bool EncodeRoutineArrayRange(std::string& text);

// ---- argument lists -------------------------------------------------------------

inline constexpr char kRangeMark = static_cast<char>(255);

// Cuts the next argument off text (ranges must already carry kRangeMark).
// Answers 0 for a plain argument, the range text index for the first element
// of a range, -1 for an element handed out from list.
int NextCallArgument(std::vector<std::string>& list, std::string& arg, int maxLen,
                     std::string& text);
// Appends the element names of the range argument (mark at markPos) to list.
void ExpandArrayRange(const std::string& arg, int markPos, std::vector<std::string>& list);
// First name of list, removed; "?" when empty.
std::string TakeFirstListedName(std::vector<std::string>& list);
inline void FreeArgumentList(std::vector<std::string>& list) { list.clear(); }
// String index of a range text: ".." kept, first "[" as "_", first "]" as char 11.
int RangeTextIndex(std::string text);
// 1-based position of the first ":" outside quotes and brackets, 0 for none.
int FindOutputColon(std::string_view text);

struct CallCountResult {
  int EndPos = -1;            // position where the list ended
  int InputsWritten = 0, OutputsWritten = 0;
  int InputValues = 0, OutputValues = 0;
  int NthInputEnd = -1;       // where input number n ended (-1 never)
};
// Counts the argument list that begins after position start (0-based) of
// text (a ":" separates inputs from outputs); with ref, entries are
// appended and NIns/NOuts set.
CallCountResult CountCallArguments(std::string text, int start, int n, FunctionRefRec* ref);

}  // namespace zor
