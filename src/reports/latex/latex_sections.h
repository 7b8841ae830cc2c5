// What the section writers of the LaTeX report share: the report's choices
// that they read, and small text helpers. The writers write UTF-8
// into the report's LatexOut (latex_out.h); texts of the model (UTF-8) are
// converted as they are read.
#pragma once
#include <string>
#include <string_view>

#include "reports/latex/latex_out.h"
#include "reports/latex/latex_text.h"

namespace zor {

struct LatexSectionOptions {
  bool color = false;       // the report uses colours
  int solutionColumns = 2;  // entries per row of the solution tables (1..8)
  std::string latexFileName;  // the .tex file being written (full path)
  std::string pictureFolder;  // where the pictures are written ("" beside the .tex file)
  std::string plotWidth = "5.0", plotUnit = "in";
  std::string diagramWidth = "5.0", diagramUnit = "in";
  int jpegQuality = 75;
};


// A plot's or table's description (UTF-8) in text mode,
// printed as it stands (LatexEscapeText); with newlines each CR LF becomes
// " \newline ".
std::string LatexDescriptionText(std::string_view text, bool newlines);
// A name (UTF-8) in a heading (text mode), at most 255
// characters of it: printed as it stands (LatexEscapeText) but for "_sub"
// words, whose part after "_" is set as a subscript.
std::string LatexHeadingText(std::string_view text, const LatexContext& cx);

}  // namespace zor
