// Copy as LaTeX: the equations written in clipboard mode into a work file,
// which CopyLatexToClipboard expands, copies and deletes.
#include "reports/latex/latex_clipboard.h"

#include <filesystem>

#include "core/charsets.h"
#include "core/options.h"
#include "core/paths.h"
#include "reports/latex/latex_equations.h"
#include "reports/latex/latex_preamble.h"

namespace zor {
namespace {

std::string WorkFileName() {
  std::string folder = UserFolder();
  if (folder.empty()) {
    std::error_code ec;
    folder = std::filesystem::temp_directory_path(ec).string();
  }
  return (std::filesystem::path(folder) / "ZORTmp.tex").string();
}

}  // namespace

bool CopyEquationsAsLatex(const std::string& equationsUtf8) {
  LatexOptions o;
  o.equationNumbers = false;  // pasted equations carry no labels of this document
  return CopyEquationsAsLatex(equationsUtf8, o);
}

bool CopyEquationsAsLatex(const std::string& equationsUtf8, LatexOptions options) {
  options.clipboard = true;
  options.color = true;
  options.commentColor = FormatInfo().CommentColorNo[0];
  options.boldCommentColor = FormatInfo().CommentColorNo[1];
  const LatexContext c = MakeLatexContext(DecimalSeparator);
  LatexOut out(WorkFileName());
  if (!out.Open()) return false;
  WriteLatexEquations(out, c, options, equationsUtf8);
  if (!out.Close()) return false;
  return CopyLatexToClipboard(out.FileName());
}

}  // namespace zor
