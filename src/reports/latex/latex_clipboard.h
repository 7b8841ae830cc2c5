// Copy as LaTeX: equations put on the clipboard as LaTeX, with the report
// macros expanded so that the text needs no preamble.
#pragma once
#include <string>

#include "reports/latex/latex_out.h"

namespace zor {

// Writes the equations in clipboard mode (displaymath, colours on) into a
// temporary file, expands the macros, puts the text on the clipboard host
// and deletes the file. False when the file cannot be written or the
// clipboard refuses the text.
bool CopyEquationsAsLatex(const std::string& equationsUtf8);
// The same with the given options (clipboard and colour are forced on, the
// comment colours are the document's).
bool CopyEquationsAsLatex(const std::string& equationsUtf8, LatexOptions options);

}  // namespace zor
