// PRINT item item ... (DIAG, EQU, FOR, SOL, RES, PARn, LOOKn, ARRn, INT,
// PLOTn, each taken by its beginning) prints the windows in one job of the
// line printer; PRINTSETUP [PRINTER 'name'] [ORIENTATION PORTRAIT|LANDSCAPE]
// [COPIES n] chooses the printer. The printer itself is the reports'
// (reports/ come after macros/): they install a MacroPrintService, which
// gives the job's surface, picks printers and draws the Diagram's picture
// for COPY DIAG. Without one, PRINT and PRINTSETUP stop with the macro
// error "printing is not available".
//
// How to use it:
//   RegisterMacroPrintCommands();            // at its places of the dispatch table
//   InstallMacroPrintService(&service);      // the program or the console
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "macros/macro_engine.h"

namespace zor {

class PrintSurface;

inline constexpr const char* kMacroPrintingNotAvailable = "printing is not available";

class MacroPrintService {
 public:
  virtual ~MacroPrintService() = default;
  // Whether there is a printer (or a PDF file) at all.
  virtual bool Available() const { return false; }
  // The surface of one PRINT job; nullptr (reason set) when it cannot start.
  virtual std::unique_ptr<PrintSurface> OpenJobSurface(std::string& reason);
  // PRINTSETUP: the printer whose name, upper-cased, equals upperName becomes
  // current; false when none does (the default printer is then chosen).
  virtual bool SelectPrinter(const std::string& /*upperName*/) { return false; }
  virtual void SetLandscape(bool /*landscape*/) {}
  virtual void SetCopies(int /*copies*/) {}
  // COPY DIAG: the main Diagram window as a PNG picture; false (reason set)
  // when it cannot be made.
  virtual bool DiagramPicture(std::vector<uint8_t>& png, std::string& reason);
  // The file the last job opened writes (a PDF file), "" for a printer.
  virtual std::string JobFile() const { return {}; }
  // The pages of that file the last job printed (first, last), counted over
  // every job of the run; {0, 0} when not known. The jobs of one run go to
  // one file, one after the other, as a printer gives them: the file is
  // written when the run ends (EndRun).
  virtual std::pair<int, int> JobPages() const { return {0, 0}; }
  // The end of a macro run, on every way out: writes the file its jobs
  // printed to (false, with the error state set, when it cannot). The next
  // run's jobs start a file anew.
  virtual bool EndRun() { return true; }
  // The settings PRINTSETUP changes (the printer, its file, orientation and
  // copies), kept: the answer puts them back. A macro a document started
  // changes them for its run only.
  virtual std::function<void()> HoldSettings() { return [] {}; }
};
MacroPrintService& MacroPrinting();
void InstallMacroPrintService(MacroPrintService* service);  // nullptr: the default

void RegisterMacroPrintCommands();
// The upper-case statements.
void MacroPrintCommand(std::string& upper, MacroCommandContext& ctx);
void MacroPrintSetupCommand(std::string& upper, MacroCommandContext& ctx);

}  // namespace zor
