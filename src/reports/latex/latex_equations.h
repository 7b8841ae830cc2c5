// The Equations section of a LaTeX report: the equations text is cut into
// statements and comments, each statement is translated by the text rules
// (latex_text.h) and the construct rules (latex_constructs.h) and written
// with its display environment, label and indentation.
//
// How to use it:
//   WriteLatexEquations(out, context, options, Editor().Text());
// or, for one line at a time (tests, previews):
//   LatexEquationsSection s(out, context, options);
//   s.EquationToLatex(lineUtf8);
#pragma once
#include <deque>
#include <string>

#include "reports/latex/latex_constructs.h"
#include "reports/latex/latex_out.h"
#include "reports/latex/latex_text.h"

namespace zor {

// Writes "\subsection*{Equations}" (not in clipboard mode) and the
// translation of every statement and comment of equationsUtf8.
void WriteLatexEquations(LatexOut& out, const LatexContext& c, const LatexOptions& o,
                         const std::string& equationsUtf8);

// Writes a directive line ($...) of the equations in a verbatim environment,
// or in \texttt{} when it would end that environment; no line end follows.
void WriteLatexDirective(LatexOut& out, const std::string& directive);

// The state of one Equations section.
class LatexEquationsSection {
 public:
  LatexEquationsSection(LatexOut& out, const LatexContext& c, const LatexOptions& o)
      : out_(out), c_(c), o_(o) {}
  // Reads a whole equations text (UTF-8) and writes it.
  void Write(const std::string& text);
  // Translates one statement, or one comment when it begins with a double
  // quote (UTF-8), and writes it.
  void EquationToLatex(std::string line);

 private:
  void EndStatement();
  void ReadLatexComment(const std::string& text, std::size_t& pos);

  LatexOut& out_;
  const LatexContext& c_;
  const LatexOptions& o_;
  int equationCount_ = 0;
  std::string statement_, comment_, attachedComment_;
  LatexNesting nesting_;
  std::deque<std::string> strings_;
  bool continued_ = false;
  bool continuationIndent_ = false;
};

}  // namespace zor
