// The program's command line: which document to open, which batch run to
// make, whether to start hidden, and which embedded document a distributable
// program opens. Pure functions of the argument list; nothing here touches the
// disk or the engine state.
//
// How to use it:
//   std::vector<std::string> args(argv + 1, argv + argc);
//   StartupSwitches sw = ParseCommandLine(args);
//   if (sw.Batch != BatchState::None) ...        // /SOLVE, /SOLVETABLE, /SOLVEIW_ZOR
//   int doc = DocumentNumberFromCommandLine(args); // 1..100
//
// Arguments come already split by the shell, so a quoted path with blanks is
// one argument; an unquoted one arrives as several and is put back together
// when no argument is a switch. Paths are kept as typed (this system's file
// names are case-sensitive) and are never cut to a length.
#pragma once
#include <string>
#include <vector>

namespace zor {

enum class BatchState : int {
  None = 0,
  Solve = 1,          // /SOLVE: open the document, solve, print the solution, exit
  SolveTable = 2,     // /SOLVETABLE: open the document, run the Solve Table, exit
  SolveEquationsFile = 11,  // /SOLVEIW_ZOR: solve IW_ZOR_Eqns.txt into IW_ZOR_Solution.csv
};

struct StartupSwitches {
  BatchState Batch = BatchState::None;
  bool Hide = false;         // start minimised, no placement file, no start-up box
  bool Splash = true;        // cleared by /NOSPLASH
  bool MacroStart = false;   // a macro file (.ZMF) was named; it runs after start-up
  std::string MacroFileName;
  std::string DocumentFileName;
  // /MULT or /DIAGRAMINPUT: no instance number, no single-instance check.
  bool SkipInstanceCheck = false;
  // The file given with /DIAGRAMINPUT (the next argument, or after "=").
  std::string DiagramInputFileName;
  // /ALLOWWRITE=DIR (or /ALLOWWRITE DIR), repeatable: folders the document's
  // $EXPORT, $SAVELOOKUP, $EXPORTPLOT and PRINT may write into besides its
  // own folder (and, in a batch run, the current folder).
  std::vector<std::string> AllowWriteFolders;
  // What makes the command line unusable, said as the program says it (an
  // unknown switch, two batch switches); empty when it can be run.
  std::string Problem;
};

// The switches of a command line (arguments without the program name).
StartupSwitches ParseCommandLine(const std::vector<std::string>& args);

// The embedded document a distributable program opens: the last argument of
// the form "/" followed by a digit 1..9 gives up to three digits; a value
// above 100 gives 1. Answers 1 when no argument names one.
int DocumentNumberFromCommandLine(const std::vector<std::string>& args);

// The folder of the program's shipped data for an executable started as
// argv0: $ZOR_DATA_DIR when set, else data/ beside the executable's folder
// (bin/../data), else the data folder of the source tree it was built from.
std::string ProgramFolderOfExecutable(const char* argv0);

// The Equations file of a /SOLVEIW_ZOR run, in the batch folder (its solution
// file is kBatchSolutionFileName of core/errors.h).
inline constexpr char kBatchEquationsFileName[] = "IW_ZOR_Eqns.txt";

}  // namespace zor
