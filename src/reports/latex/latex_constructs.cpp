// Construct rules of the LaTeX equation translator.
#include "reports/latex/latex_constructs.h"

#include "reports/latex/latex_out.h"

namespace zor {

bool LatexNesting::ElseFlag(int level) const {
  return level >= 1 && static_cast<std::size_t>(level) <= elseFlags.size() && elseFlags[level - 1];
}
void LatexNesting::SetElseFlag(int level, bool on) {
  if (level < 1) return;
  if (elseFlags.size() < static_cast<std::size_t>(level)) elseFlags.resize(level, false);
  elseFlags[level - 1] = on;
}

void ExtractStringConstants(std::string&, std::deque<std::string>&) {}
void StringConstantsToLatex(std::string&, std::deque<std::string>& strings) { strings.clear(); }
void FactorialToLatex(std::string&, const LatexContext&) {}
void ConvertToLatex(std::string&, const LatexContext&) {}
void DivisionsToFrac(std::string&, const LatexContext&) {}
void FunctionCallToLatex(std::string&, std::string_view, std::string_view, const LatexContext&) {}
void FunctionNamesToLatex(std::string&, const LatexContext&) {}
void PropertyCallsToLatex(std::string&, const LatexContext&) {}
bool KeywordToLatex(std::string&, std::string_view, const LatexContext&) { return false; }
void KeywordsToLatex(std::string&, LatexNesting&, const LatexContext&) {}
void IndentLatexLine(LatexOut&, const std::string&, LatexNesting&, bool& continuation) {
  continuation = false;
}
bool IntegralToLatex(std::string&, const LatexContext&) { return false; }
void ListSeparatorSpacing(std::string&, const LatexContext&) {}
void DerivativeToLatex(std::string&) {}
void SqrtToLatex(std::string&) {}
void AbsToLatex(std::string&) {}
void NamedArgumentsToLatex(std::string&, const LatexContext&) {}

}  // namespace zor
