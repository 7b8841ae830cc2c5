// Copy as LaTeX.
#include "reports/latex/latex_clipboard.h"

namespace zor {

bool CopyEquationsAsLatex(const std::string& equationsUtf8) {
  return CopyEquationsAsLatex(equationsUtf8, LatexOptions{});
}
bool CopyEquationsAsLatex(const std::string&, LatexOptions) { return false; }

}  // namespace zor
