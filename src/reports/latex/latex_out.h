// The output of a LaTeX report: LatexOptions, the settings the writers read
// (filled by the report dialog, or by the Copy as LaTeX command), and
// LatexOut, the line sink they write to. The report driver owns the sink:
// it opens it, has the sections written and closes it. The writers hand it
// UTF-8; every letter beyond ASCII is written as a LaTeX command that stands
// in text and math mode alike (LatexAsciiText), so the file is plain ASCII;
// lines end with a line feed in Text() and with CR LF in the file. Letters
// that have no command are written "?" and listed by Untypeset().
//
// How to use it:
//   LatexOut out("/home/u/report.tex");
//   if (!out.Open(&err)) ...                 // the file cannot be created
//   WriteLatexPreamble(out, options);        // latex_preamble.h
//   WriteLatexEquations(out, context, options, text);
//   out.WriteLine("\\end{document}");
//   if (!out.Close(&err)) ...
// A sink made without a file name keeps the text in memory only (Text()).
#pragma once
#include <string>
#include <string_view>
#include <utility>

namespace zor {

struct LatexOptions {
  // Equations section.
  bool equationNumbers = true;     // "Include line numbers": \begin{equation} with a label
  bool oneEquationPerLine = true;  // statements on one line get their own displays
  bool commentsSeparate = false;   // "Comments on new line"
  bool color = false;              // comments in colour (always on for the clipboard)
  bool clipboard = false;          // Copy as LaTeX: no section heading
  // Colour numbers of ordinary comments and of comments beginning with "!"
  // (the document's display options: FormatInfo().CommentColorNo).
  int commentColor = 1, boldCommentColor = 2;

  // Preamble.
  int fontSize = 10;          // points (10..12)
  bool leftJustify = true;    // fleqn, no indentation of displays
  bool landscape = false;
  bool numberPages = true;
  bool inches = true;         // the margin fields are in inches, else centimetres
  // The margin fields as typed: a field that is not a number writes no line.
  std::string textWidth = "6.5", textHeight = "9", leftMargin = "1.0", topMargin = "1.0";
  std::string title;          // UTF-8; empty: no title block
};

class LatexOut {
 public:
  LatexOut() = default;
  explicit LatexOut(std::string fileName) : fileName_(std::move(fileName)) {}

  const std::string& FileName() const { return fileName_; }
  // Makes ready to create the file (and its folder, one level): false when
  // it cannot be (the name is a folder, the folder cannot be written).
  // Without a file name, always succeeds.
  bool Open(std::string* error = nullptr);
  // Writes text (UTF-8) with no line end.
  void Write(std::string_view text);
  void WriteLine(std::string_view text = {});
  // Writes what was written to the file, replacing an existing file whole
  // (a link at the name is replaced, never followed), and closes it.
  bool Close(std::string* error = nullptr);
  // What the file holds: the text with CR LF line ends.
  std::string FileText() const;
  // Everything written so far.
  const std::string& Text() const { return text_; }
  // The letters written as "?", each once, separated by blanks.
  const std::string& Untypeset() const { return untypeset_; }

 private:
  std::string fileName_;
  std::string text_;
  std::string untypeset_;
  bool open_ = false;
};

}  // namespace zor
