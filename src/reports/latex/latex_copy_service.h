// The LaTeX writer's Copy as LaTeX offered to the Formatted Equations window
// (windows/equations/latex_copy.h), installed by the program's start-up.
//
// How to use it:
//   InstallLatexCopyService();   // then LatexCopier() reaches CopyEquationsAsLatex
#pragma once

namespace zor {

void InstallLatexCopyService();

}  // namespace zor
