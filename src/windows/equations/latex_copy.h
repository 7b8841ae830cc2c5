// What the Formatted Equations window needs of the LaTeX writer, which lives
// in a later layer (reports): the equations' source text turned into LaTeX
// and put on the clipboard. The reports layer installs its writer at the
// program's start-up; with none installed nothing is placed.
//
// How to use it:
//   LatexCopier().CopyAsLatex("x = 1\ny = 2*x\n");   // the Copy as LaTeX command
//   InstallLatexCopier(&writer);                      // reports, at start-up
#pragma once
#include <string>

namespace zor {

class EquationsLatexCopier {
 public:
  virtual ~EquationsLatexCopier() = default;
  // Puts the LaTeX form of the equations (one statement or header per line,
  // UTF-8) on the clipboard; false when nothing was placed.
  virtual bool CopyAsLatex(const std::string& /*equationsUtf8*/) { return false; }
};

// Never null; the default places nothing.
EquationsLatexCopier& LatexCopier();
// nullptr puts the default back.
void InstallLatexCopier(EquationsLatexCopier* copier);

}  // namespace zor
