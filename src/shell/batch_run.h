// The batch switches of the windowed program, run without a screen:
//   zor DOC /SOLVE        opens DOC, solves it, prints the solution on
//                         standard output (and copies it to the clipboard)
//   zor /SOLVEIW_ZOR      solves IW_ZOR_Eqns.txt of the batch folder into
//                         IW_ZOR_Solution.csv there (an error: its message is
//                         the file's only line)
//   zor DOC /SOLVETABLE   opens DOC and solves its current Parametric table
//                         as Solve Table does with the choices its dialog
//                         keeps (all runs); the results leave through the
//                         document's $EXPORT, $SAVELOOKUP and $EXPORTPLOT
// No dialog is shown and nothing is saved: messages go to standard error (and
// to the solution file for /SOLVEIW_ZOR), and the exit status tells the
// caller what happened.
//
// How to use it (the program's main, after StartProgram with console hosts):
//   BatchRunSetup setup;
//   setup.Listing = &listing;          // the Solution window's listing
//   setup.Alerts = &consoleAlerts;
//   return RunBatch(ParseCommandLine(args), setup);
#pragma once
#include <cstdio>
#include <string>

#include "app/command_line.h"

namespace zor {

class ConsoleAlertHost;

// The solution as the Solution window copies it, for the batch outputs.
class SolutionListingService {
 public:
  virtual ~SolutionListingService() = default;
  // The listing text of the solution just found, each line ended by eol.
  virtual std::string ListingText(const char* eol) = 0;
};

enum BatchExitStatus : int {
  kBatchSolved = 0,
  kBatchFailed = 1,  // the document could not be opened, or the solve (a run of the table) failed
};

struct BatchRunSetup {
  // Folder of IW_ZOR_Eqns.txt and IW_ZOR_Solution.csv; "" the current folder.
  std::string BatchFolder;
  SolutionListingService* Listing = nullptr;
  // The installed alert host, whose error count tells a reported failure.
  const ConsoleAlertHost* Alerts = nullptr;
  std::FILE* Out = stdout;
  std::FILE* Err = stderr;
  // Load the user library first, as a start of the program does.
  bool LoadUserLibrary = false;
};

// Runs the batch switch of sw (sw.Batch must not be None) and answers the
// exit status.
int RunBatch(const StartupSwitches& sw, const BatchRunSetup& setup);

// After the runs of a table (or a min/max search): the plot pictures of
// $EXPORTPLOT, as a Solve makes them after its solution ($EXPORT,
// $COPYTOLOOKUP and $SAVELOOKUP follow each run within the table run). A
// file that could not be written is shown as an error and leaves error 58.
void ExportPlotsAfterTableRun();

}  // namespace zor
