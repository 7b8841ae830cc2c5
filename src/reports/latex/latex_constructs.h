// Rewriting steps of the LaTeX equation translator that know the constructs
// of the equation language: string constants, Convert calls, divisions,
// calls of built-in functions, user and outside routines and property
// functions, statement keywords with their block nesting, integrals,
// factorials, derivatives written with a backslash, square roots, absolute
// values and named arguments. Each rewrites one statement (UTF-8,
// with the placeholders of latex_text.h) in place and leaves text that does
// not match untouched. latex_equations.cpp runs them in a fixed order.
#pragma once
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "reports/latex/latex_text.h"

namespace zor {

class LatexOut;

// Block nesting of one Equations section, all zero at its start.
struct LatexNesting {
  int ifDepth = 0, elseCount = 0, repeatDepth = 0, duplicateDepth = 0;
  bool insideRoutine = false;
  bool spaceBeforeNext = false;  // a routine just ended: a gap before the next equation
  // ELSE flag of each nesting level (IF depth + ELSE count, from 1); grows as needed.
  std::vector<bool> elseFlags;

  bool ElseFlag(int level) const;
  void SetElseFlag(int level, bool on);
};

// Every 'quoted' string constant goes to strings; 0x19 takes its place.
void ExtractStringConstants(std::string& text, std::deque<std::string>& strings);
// Each 0x19 becomes \SC{next string, escaped}; strings is emptied.
void StringConstantsToLatex(std::string& text, std::deque<std::string>& strings);
// factorial(n) -> n!, factorial(n+1) -> (n+1)!
void FactorialToLatex(std::string& text, const LatexContext& c);
// Convert(from,to) -> its factor and unit ratio between \left| and \right|.
void ConvertToLatex(std::string& text, const LatexContext& c);
// Divisions become \frac{..}{..} or stay inline (both operands simple).
void DivisionsToFrac(std::string& text, const LatexContext& c);
// One function name: name(args) -> latexName 0x1C(args)0x1D.
void FunctionCallToLatex(std::string& text, std::string_view searchName,
                         std::string_view latexName, const LatexContext& c);
// Built-in functions, user routines and outside routines.
void FunctionNamesToLatex(std::string& text, const LatexContext& c);
// Enthalpy \left(R134a,... -> \enthalpy \left(\F{R134a},...
void PropertyCallsToLatex(std::string& text, const LatexContext& c);
// One keyword to \K{} or \KS{}; true when found.
bool KeywordToLatex(std::string& text, std::string_view keyword, const LatexContext& c);
// All statement keywords, following them in the nesting state.
void KeywordsToLatex(std::string& text, LatexNesting& n, const LatexContext& c);
// Writes the "\I " items that indent line (no line end). continuation: the
// line continues one that ended with '&' (cleared here).
void IndentLatexLine(LatexOut& out, const std::string& line, LatexNesting& n,
                     bool& continuation);
// One integral(...) call becomes \int; true when it converted one.
bool IntegralToLatex(std::string& text, const LatexContext& c);
// "\ " after every list separator.
void ListSeparatorSpacing(std::string& text, const LatexContext& c);
// dy\dx with upright d's and a slash; other backslashes of the text print as
// \backslash.
void DerivativeToLatex(std::string& text);
// The parentheses directly inside the first \sqrt or \abs{ are dropped.
void SqrtToLatex(std::string& text);
void AbsToLatex(std::string& text);
// f(a,x=2) -> f(a,\mbox{x}=2)
void NamedArgumentsToLatex(std::string& text, const LatexContext& c);

}  // namespace zor
