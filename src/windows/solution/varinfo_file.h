// Variable-information files (.VAR): one TAB-separated text line per
// variable with its guess, limits, display format, show word, units, key mark
// and comment, so that tuned guesses and units can be carried from one
// document to another.
//
// Line forms (fields separated by one TAB, lines ended by CR LF, code page
// 1252 on disk):
//   block variable:   NAME or BLOCK/NAME, guess, lower, upper, display code,
//                     show word, units, key flag ("1"/"0") + Main comment
//   routine variable: ROUTINE/NAME, "", "", "", display code, show, units
// An optional first line "//" + the path of the document that wrote it.
#pragma once
#include <string>
#include <vector>

namespace zor {

struct BlockRec;
class VarInfoSession;

// What to write: a block, or (block null) the user routine of a slot.
struct VarInfoFileSource {
  const BlockRec* block = nullptr;
  int routine = 0;
};

// The lines of the sources, sorted ignoring ASCII case, with the "//" header
// first when docPath names a .ZOR document. Empty when no variable line was
// made. Text is UTF-8 (the file form is made by VarInfoFileText).
std::vector<std::string> VarInfoFileLines(const std::vector<VarInfoFileSource>& sources,
                                          const std::string& docPath);
// The file's bytes: code page 1252, CR LF after every line.
std::string VarInfoFileText(const std::vector<std::string>& lines);

// Writes the sources to path, replacing the file atomically. Nothing is
// written when there are no lines (answers true). False with a shown message
// when the file cannot be written.
bool WriteVarInfoFile(const std::string& path, const std::vector<VarInfoFileSource>& sources);

// Reads a variable-information file into the blocks and routines. name is
// looked up through the search folders. allVariables also reads variables
// that the compiled equations do not use; checkHeader asks before reading a
// file written for another document. The current block is the same on
// return. Problems are shown as messages; a missing file also leaves the
// error state set. Answers true when the whole file was read.
bool ReadVarInfoFile(const std::string& name, bool allVariables, bool checkHeader);

// The Variable Information dialog's Save button: asks for the file through
// the file-dialog host and writes the entry shown (with Main shown and more
// than one entry in the block box: every entry). True when a file was
// written; a cancelled dialog writes nothing.
bool SaveVarInfoFileFromDialog(const VarInfoSession& s);
// The dialog's Open button: asks for the file and reads it into the variables
// the equations use. True when a file was read.
bool OpenVarInfoFileFromDialog();

// Makes $INCLUDE of a .VAR file read it (all variables, no header check).
void InstallVarInfoFileReader();

}  // namespace zor
