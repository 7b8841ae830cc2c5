// $VARINFO: variable information written in the Equations text. The parser
// records each directive (block name, ":", arguments); after the compile loop
// and before a solution the entries are applied to the variable records.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "core/error_place.h"
#include "core/model.h"

namespace zor {

// The number that puts a new key variable after every key variable of the
// Main block ($VarInfo KEY= and the Format dialog alike).
int NextKeyVariableNumber();
// Applies the recorded entries from number first (1-based) to the last. The
// block current on entry is current again on return. A DISPLAY value it
// cannot read is shown at its $VarInfo line.
void ReadVariableInfoComment(int first);
// Records the entry of a $VarInfo directive with the statement it was read
// from (line 0 when it is not in the Equations text).
void RecordVarInfoEntry(const std::string& entry, const TextPlace& place);
// The $VarInfo statement whose entry last gave variable varNo of block b a
// guess or a limit; nullptr when none did (or it is not in the text).
const TextPlace* VarInfoPlaceOf(const BlockRec& b, int varNo);
// The copy k of block to of variable i of block from (a module variable's
// prefixed copy in the Main program) is answered with the same statement.
void CopyVarInfoPlace(const BlockRec& from, int i, const BlockRec& to, int k);
// Forgets the statements of the entries (with the entries, as a compile
// starts).
void ClearVarInfoPlaces();
// A variable-information file named by $INCLUDE, recorded among the entries
// so that it is applied in its place among them (through the include-file
// service's ApplyVariableInfo); its variable names count as $VarInfo names
// from here on (and from the start when the text itself includes it).
void AddVarInfoFile(const std::string& path);
// The first word of text (ending at a blank or list separator) and the rest
// after that character.
void SplitVarInfoName(const std::string& text, std::string& name, std::string& rest);
// Value of a key, as $VarInfo and the macro statement VARINFO take it: text
// from pos (0-based) up to the first blank or list separator outside single
// quotes, where a comma between two digits belongs to the number ("3,5" is
// read or refused as a whole, never 3 and a stray 5).
std::string VarInfoValueAt(const std::string& text, size_t pos);

// The variables that a $VARINFO or an $INCLUDE'd .VAR file names anywhere in
// the text being compiled
// (found before the compile loop, and added to as directives are read, so
// that included files count from their directive on). Their guesses and
// limits are applied only after the compile loop, so an equation whose one
// unknown is among them is left to the solver rather than solved while
// compiling without them.
void CollectVarInfoNames(const std::string& text);
void NoteVarInfoName(const std::string& args);
bool HasVarInfoUnknown(const EquationRec& e);

// The guess and limits of a Main variable as a run was given them by the
// user (the Min/Max dialogs' Bounds button): a guess or limit that another
// variable gives is held by that variable's name.
struct RunVariableLimits {
  std::string name;
  double guess = 0, lower = 0, upper = 0;
  std::string guessVar, lowerVar, upperVar;  // "" none
};
// The guesses and limits Main variables varNos have now.
std::vector<RunVariableLimits> CurrentVariableLimits(const std::vector<int>& varNos);
// While it lives, the limits it holds stand over the text's $VarInfo lines:
// ReadVariableInfoComment applies them after the entries, so that every
// compile of the run (each table run compiles and reads the entries again)
// keeps what the user set. The limits held before come back when it ends.
//
//   const HeldVariableLimits held(dialog.BoundsEdits);
//   RunMinMaxTable(runs);
class HeldVariableLimits {
 public:
  explicit HeldVariableLimits(std::vector<RunVariableLimits> limits);
  ~HeldVariableLimits();
  HeldVariableLimits(const HeldVariableLimits&) = delete;
  HeldVariableLimits& operator=(const HeldVariableLimits&) = delete;

 private:
  std::vector<RunVariableLimits> before_;
};

// While it lives, a file the user chose for one that could not be found (an
// $INCLUDE's, an $OPENLOOKUP's) stands for that name in every compile of the
// command, so that a command that compiles again asks once, though the text
// (protected) still names the old file. The choices held before come back
// when it ends.
//
//   const HeldFileChoices chosen;
//   CompileForCommand(...); ... CompileForCommand(...);
class HeldFileChoices {
 public:
  HeldFileChoices();
  ~HeldFileChoices();
  HeldFileChoices(const HeldFileChoices&) = delete;
  HeldFileChoices& operator=(const HeldFileChoices&) = delete;

 private:
  std::vector<std::pair<std::string, std::string>> before_;
  bool wasHolding_ = false;
};
// The file chosen for name while a HeldFileChoices lives; "" none.
std::string HeldFileChoice(const std::string& name);
// Keeps the file chosen for name while a HeldFileChoices lives.
void HoldFileChoice(const std::string& name, const std::string& chosen);

}  // namespace zor
