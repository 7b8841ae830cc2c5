// Text rules of the LaTeX writer.
#include "reports/latex/latex_text.h"

namespace zor {

LatexContext MakeLatexContext(char decimalSeparator) {
  LatexContext c;
  c.decimalSeparator = decimalSeparator;
  return c;
}
void TrimLatexLine(std::string&) {}
void LatexPrimes(std::string&, const LatexContext&) {}
void GreekToLatex(std::string&, const LatexContext&, bool) {}
void SuperscriptsToLatex(std::string&, const LatexContext&, bool, char) {}
void SubscriptsToLatex(std::string&, const LatexContext&, bool) {}
void IndicesToLatex(std::string&, const LatexContext&) {}
std::string DecorationToLatex(std::string_view text, std::string_view, std::string_view,
                              const LatexContext&, bool) {
  return std::string(text);
}
void ProtectLatexSpecials(std::string&, bool) {}
void NumberToLatex(std::string&, const LatexContext&, bool) {}
void LatexAring(std::string&, bool) {}
void WrapLatexVariables(std::string&, const LatexContext&) {}
void UnitTextToLatex(std::string&, const LatexContext&, std::size_t) {}
void UnitSubscriptsToLatex(std::string&, std::size_t) {}
std::string_view TextColorName(int) { return "black"; }
std::string_view HighlightColorName(int) { return "white"; }
std::string_view CellColorName(int) { return "white"; }

}  // namespace zor
