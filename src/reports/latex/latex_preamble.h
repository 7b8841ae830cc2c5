// The preamble of a LaTeX report file (document class, packages, colours,
// page geometry, the report's macros and one macro per property function) and
// the expansion of those macros into plain LaTeX for text that goes without a
// preamble (Copy as LaTeX).
//
// How to use it:
//   WriteLatexPreamble(out, options);   // first, into a report file
//   ExpandLatexMacros(line);            // one line, in place
//   CopyLatexToClipboard(fileName);     // clipboard mode: expand, copy, delete
#pragma once
#include <string>
#include <string_view>

#include "reports/latex/latex_out.h"

namespace zor {

// The LaTeX macro of a property function ("\enthalpy", "\tsat", "\phase")
// from its name; empty for a name that is no property function.
std::string LatexPropertyMacro(std::string_view propertyName);

// Writes the preamble up to and including "\begin{document}" and the title.
void WriteLatexPreamble(LatexOut& out, const LatexOptions& o);
// Replaces the report macros (\abs, \F, \K, \KS, \SC, \V, \I, the property
// macros, \color) of one line by plain LaTeX, in place.
void ExpandLatexMacros(std::string& line);
// Expands every line of the file, writes it back, puts its text (lines joined
// by CR LF) on the clipboard and deletes the file. False when the file cannot
// be read or the clipboard refuses the text.
bool CopyLatexToClipboard(const std::string& fileName);

}  // namespace zor
