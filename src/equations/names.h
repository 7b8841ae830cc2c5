// Names, subscripts and compile-time index expressions of the equation
// language; statement blanks and the canonical spelling of names.
//
// Positions are 0-based throughout.
#pragma once
#include <string>
#include <string_view>

namespace zor {

// Set while the argument list of a CALL statement or of a function call is
// compiled: a ".." range is accepted in a subscript only then.
extern bool InCallStatementArgs;
extern bool InFunctionCallArgs;

// Byte that stands for a blank that must survive the blank removal (inside a
// subscript or a CONVERT unit argument).
inline constexpr char kMiddleDot = static_cast<char>(183);

// ---- Names and subscripts ------------------------------------------------

// Checks a variable name: error 16 (illegal character), 18 (longer than 30
// characters) or an error of the subscript check. Changes nothing else.
void CheckVariableName(std::string_view name);

// pos is on a "[" of text. Checks the subscript that starts there, replaces its
// expression parts by their values inside text and leaves pos on the closing
// "]". Answers the error state; symbolic is set when the subscript holds a
// name or a special character. A statement X[a..b]=[list] is compiled element
// by element here and answered with -900.
int CheckSubscript(std::string& text, int& pos, bool& symbolic);

// The next item of an array-assignment list; pos is left on its delimiter.
std::string NextListItem(const std::string& text, int& pos);

// ---- Compile-time integer expressions ------------------------------------

// What the index evaluators need from the tables, the constants table and the
// routine compiler; installed by those subsystems (empty: not available).
struct IndexEnvironment {
  int TableRunNo = 0;  // run of the Parametric table being solved, 0 none
  // Value of a named constant (a name ending in "#"); false when unknown.
  bool (*ConstantValueByName)(std::string_view name, double& value) = nullptr;
  // Value of a parameter of the routine being compiled; false when none.
  bool (*RoutineParameterValue)(std::string_view name, double& value) = nullptr;
  // A Parametric-table cell of the variable's column in the current run.
  bool (*TableCellOfVariable)(int varNo, int run, double& value) = nullptr;
};
IndexEnvironment& IndexEnv();
// Set when a compiled value depends on the run of a Parametric table.
extern bool DependsOnTableRun;

// Value of text[first..last] (inclusive) as a subscript or range bound;
// -999 when no value could be formed (the error state tells why).
int EvaluateIndexExpression(std::string_view text, int first, int last);
// A range a..b of array elements whose last index comes before its first
// stands for no element: it is refused as the statement is compiled, with a
// message that quotes the range. True when refused (the error state set).
bool RefuseReversedRange(std::string_view range, long long low, long long high);
// Value of a loop limit (parentheses allowed); -999 on error.
int EvaluateLimitExpression(std::string_view text);
// EvaluateLimitExpression with the rules of loop statements: error 481 is
// cleared; error 227 names the loop variable and answers -1.
int LimitValue(std::string_view text, std::string_view loopVarName);
// Position of the next ListSeparator at or after pos outside parentheses and
// brackets; text.size() when none (found false).
int NextListSeparator(std::string_view text, int pos, bool& found);

// ---- Blanks and spelling ---------------------------------------------------

// Removes the blanks of one statement; error 9 (or 244 for an IF statement)
// when a blank separates two characters of a name.
void RemoveStatementBlanks(std::string& text);
void ProtectSubscriptBlanks(std::string& text);
void ProtectConvertBlanks(std::string& text);
// True when name, found at position p of text, stands alone (delimited by a
// character of delimiters, the text's ends, or ".." before it; not followed
// by "[").
bool IsDelimitedNameAt(std::string_view name, std::string_view text, int p,
                       std::string_view delimiters);

// "  Names ignore letter case: x and X are one variable." when the equation
// text spells the variable named name in other letter case than name; ""
// otherwise. The caller's placeholders and error state are left as they were.
std::string LetterCaseNote(std::string_view equationText, std::string_view name);

// Kinds of names whose spelling FixVariableCase writes back.
enum class NameKind { Function = 1, Variable = 2, OutsideRoutine = 3, Keyword = 4 };
// Rewrites the typed spelling of a name in the Equations editor, searching
// from near text position textPos, as the display options ask.
void FixVariableCase(std::string_view typed, std::string_view canonical, int textPos,
                     NameKind kind);

}  // namespace zor
