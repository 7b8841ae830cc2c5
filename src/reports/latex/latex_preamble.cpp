// The LaTeX preamble and the expansion of its macros.
#include "reports/latex/latex_preamble.h"

namespace zor {

std::string LatexPropertyMacro(std::string_view) { return {}; }
void WriteLatexPreamble(LatexOut&, const LatexOptions&) {}
void ExpandLatexMacros(std::string&) {}
bool CopyLatexToClipboard(const std::string&) { return false; }

}  // namespace zor
