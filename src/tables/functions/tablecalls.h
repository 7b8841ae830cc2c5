// Equation functions that read tables and lookup files, compile side: the
// table and column arguments of Lookup, LookupCol, LookupRow, Interpolate,
// Differentiate, Interpolate2D, TableValue and the column statistics are
// turned into numbers while the equation is compiled, so that the evaluator
// never looks a table up by name:
//
//   table  -k   tab k of the Lookup tables     -1501  the Parametric table
//          n>0  the loaded lookup file of RefNo n (unique for the whole run)
//          36001 + v  the name is the value of string variable v
//   column '#n' (a string constant: column n, resolved now), a quoted name
//          (resolved at run time), or a string variable's text; TableValue and
//          the statistics take 32766 + string index / 65532 + variable number.
//
// The directives that read and write lookup files ($OPENLOOKUP, $SAVELOOKUP,
// $SAVETABLE, $COPYTOLOOKUP) are carried out here too.
#pragma once
#include <string>

namespace zor {

// Pushes the table-call compiler and installs the lookup directives (the
// engine start-up calls it once).
void InstallTableFunctions();

// The coded-call compiler of this file (codes 241 to 246 and 252); answers
// false for any other code. Exposed for tests.
bool CompileTableCall(std::string& text, int& pos, const std::string& ucName, int code, int sub);

// ---- Lookup directives ----

// $OPENLOOKUP with its argument text as written (called by the directive parser).
void ExecuteOpenLookup(const std::string& args);
// Works SaveLookupList after a solution (run number, 0 for a plain solution).
void ExecuteSaveLookup(int runNo);
// Works CopyToLookupList after a solution.
void ExecuteCopyToLookup(int runNo);
// A "?" in $OPENLOOKUP or $SAVELOOKUP, and a file that $OPENLOOKUP does not
// find, ask for the file through the file-dialog host (core/host.h); headless
// runs answer Cancel.

}  // namespace zor
