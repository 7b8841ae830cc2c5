// The Equations section of a LaTeX report.
#include "reports/latex/latex_equations.h"

namespace zor {

void WriteLatexEquations(LatexOut& out, const LatexContext& c, const LatexOptions& o,
                         const std::string& equationsUtf8) {
  LatexEquationsSection s(out, c, o);
  s.Write(equationsUtf8);
}

void LatexEquationsSection::Write(const std::string&) {}
void LatexEquationsSection::EquationToLatex(std::string) {}
void LatexEquationsSection::EndStatement() {}
void LatexEquationsSection::ReadLatexComment(const std::string&, std::size_t&) {}

}  // namespace zor
