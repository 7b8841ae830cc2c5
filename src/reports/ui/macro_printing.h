// The printer of the macros' PRINT, PRINTSETUP and COPY DIAG
// (macros/macro_print_commands.h).
//
// How to use it:
//   InstallProgramMacroPrinting();                      // the windowed program
//   InstallConsoleMacroPrinting("run.pdf", argc, argv);  // zor-cli macro
#pragma once
#include <string>

namespace zor {

// The windowed program: PRINT goes to the printer of Print Setup, PRINTSETUP
// chooses among the system's printers (QPrinterInfo).
void InstallProgramMacroPrinting();
// A run without windows: each PRINT job writes the PDF file pdfPath (a later
// job of the run writes it again). Qt starts offscreen at the first job, and
// the Equations, the Solution, the tables, the plots and the Diagram print
// from the engine's models where no window registered its print routine.
void InstallConsoleMacroPrinting(const std::string& pdfPath, int& argc, char** argv);

}  // namespace zor
