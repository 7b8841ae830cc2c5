// Values in and out of the equations by directive: $IMPORT / $IMPORTTEXT set
// variables from a text file or the clipboard while compiling; $EXPORT /
// $EXPORTTEXT write variables to a text file or the clipboard after a
// solution. Both read array ranges such as X[1..5] or A[1..3,2..4] in their
// lists of variables.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "core/error_place.h"

namespace zor {

// ---- Array ranges ----
// Reads a range text (the part of a name after its "["): one to three
// dimensions, each low..high or a single index, closed by "]". dims is the
// number of dimensions read. Errors 3 and 265 through the error state.
void ParseArrayRange(const std::string& text, int& dims, std::array<int, 3>& lo, std::array<int, 3>& hi);
// One bound: a number, a named constant (name ending in "#") or a variable of
// the current block whose value is known at compile time. Error 265.
int ParseRangeBound(const std::string& text);
// Value of a named constant rounded to an integer; 32766 when there is none.
int RoundedConstantValue(const std::string& name);
// The element names of a range item "NAME[range]" in row-major order (the
// last index runs fastest); the suffix (for example ":F3") is appended to
// each. Errors 3 (no "["), 266 (more than three dimensions) and those of
// ParseArrayRange; empty on error.
std::vector<std::string> ExpandArrayRange(const std::string& item, const std::string& suffix = "");

// ---- $IMPORT ----
// Carries out an import: args is the argument text as written (source, then
// optionally /SKIPLINE=n, then the variables). fromMacro marks the imported
// Main variables as set from outside; textMode ($IMPORTTEXT) gives each
// variable a whole line as a string.
void ExecuteImport(const std::string& args, bool fromMacro, bool textMode);

// ---- $EXPORT ----
// The runs of the Solve Table being run, in the order they go (a backwards
// table starts at its last row): set by the table-run driver when the runs
// start; read by /F (only the run that ends the sequence exports) and the
// append rule (the first run that exports starts the file anew, the others
// add a line each).
struct TableRunRange {
  int FirstRun = 1;
  int LastRun = 1;
  bool Exported = false;  // a run of this sequence has exported already
};
TableRunRange& ExportTableRuns();
// Carries out recorded $EXPORT entries (origin, '\x01', argument text in upper
// case). run: the table run (1..), 0 for a plain solution, -1 for a macro
// line. Messages 162, 566, 105 and 414 end the call with the error state set;
// 564, 266 and 3 are left in the error state while the call goes on.
void ExecuteExport(int run, const std::vector<std::string>& entries, const std::vector<TextPlace>* places = nullptr);

}  // namespace zor
