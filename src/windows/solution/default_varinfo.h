// The Default Variable Information dialog as a model: the 26 records of
// defaults by first letter (A..Z) that new variables take, edited in a grid of
// seven columns (letter, guess, lower, upper, style, digits, units); OK
// applies the defaults that changed to the existing variables of the current
// block and records DEFVARINFO macro lines; Store writes a .DVI file (or the
// whole preferences file for a .PRF name); Load reads a .DVI file.
//
// The session edits the records in effect (DefaultVarInfo(), the open
// document's) in place and keeps a copy of them from its start, so Cancel
// puts everything back, a Load included. Apply (OK, Store) also gives the
// user's defaults (UserDefaultVarInfo()) the fields the user changed, and
// only those: values the document brought stay the document's.
//
// How to use it:
//   DefaultVarInfoSession s;          // the dialog opens
//   s.SetCellText(19, 1, "300");       // T's guess
//   if (s.Ok()) close();               // applied; false: a bad entry is pending
#pragma once
#include <string>
#include <vector>

#include "core/options.h"

namespace zor {

struct BlockRec;

// Grid columns.
enum DefVarColumn : int {
  kDefVarLetter = 0,
  kDefVarGuess = 1,
  kDefVarLower = 2,
  kDefVarUpper = 3,
  kDefVarStyle = 4,
  kDefVarDigits = 5,
  kDefVarUnits = 6,
};
inline constexpr int kDefVarColumns = 7;

// Bytes of a .DVI file: an 11-byte header then the 26 records.
inline constexpr int kDviFileSize = 11 + kDefaultVarArraySize;  // 1675

// The style letter of a display style: E, F, H or A ("?" for another).
std::string DefVarStyleLetter(uint8_t style);

// Gives the variables of b whose names start with a letter the defaults of
// that letter that differ between now and before: guess, lower, upper, the
// display format (style or digits changed) and units, each on its own.
void ApplyChangedDefaults(BlockRec& b, const DefaultVarArray& now, const DefaultVarArray& before);

// Gives the user's defaults the fields that changed between before and now
// (the dialog's edits of the records in effect), each on its own.
void AdoptChangedDefaults(DefaultVarArray& user, const DefaultVarArray& now, const DefaultVarArray& before);

// One "DEFVARINFO X ..." line for each letter whose record changed, at most
// 255 characters each.
std::vector<std::string> DefVarInfoMacroLines(const DefaultVarArray& now, const DefaultVarArray& before);

// Reads a .DVI file into out: the 11-byte header is skipped, the 26 records
// follow. Every record is checked (numbers, style 0..3, digits 0..9, units of
// at most 30 characters) before out is touched. False with why set when the
// file cannot be read, is too short or holds a record that is not valid.
bool ReadDviFile(const std::string& path, DefaultVarArray& out, std::string& why);

class DefaultVarInfoSession {
 public:
  DefaultVarInfoSession();
  ~DefaultVarInfoSession();
  DefaultVarInfoSession(const DefaultVarInfoSession&) = delete;
  DefaultVarInfoSession& operator=(const DefaultVarInfoSession&) = delete;

  const DefaultVarArray& Records() const;
  const DefaultVarArray& Backup() const { return backup_; }

  // Text drawn in a cell (also offered for editing).
  std::string CellText(int row, int col) const;
  // Only the guess, lower, upper and units columns are selected and typed in.
  static bool Selectable(int col);
  // Stores a typed text. A guess or limit that is not a number stores
  // nothing, marks the cell as pending and answers false.
  bool SetCellText(int row, int col, const std::string& text);
  // The cell whose last entry was refused (row, col); col -1 when none.
  int ErrorRow() const { return errRow_; }
  int ErrorCol() const { return errCol_; }
  bool Pending() const { return errCol_ >= 1; }
  // A click on another cell while an entry is pending: answers the cell to
  // go back to (and plays the error sound) once, then lets clicks through.
  bool RefuseMove(int& row, int& col);

  void SetStyle(int row, uint8_t style);
  void SetDigits(int row, int digits);  // 0..9; others are ignored
  // The digits cell is drawn grey and opens no menu for the automatic style.
  bool DigitsActive(int row) const;

  // Applies the changed defaults to the current block's variables and
  // records the macro lines. False (error sound) while an entry is pending.
  bool Apply();
  // OK: Apply, then the Solution window is told and the document marked
  // changed. True when the dialog closes.
  bool Ok();
  // Cancel or the close button: the records as they were at the start.
  void Cancel();
  bool Closed() const { return closed_; }

  enum class StoreResult { Refused, Cancelled, Failed, PreferencesWritten, Stored };
  // Store: Apply, then ask for a file name through the file-dialog host.
  // A .PRF name writes the preferences file and the dialog stays open; any
  // other writes the .DVI file and closes the dialog (Stored).
  StoreResult Store();
  StoreResult StoreTo(const std::string& path);
  // Load: ask for a .DVI file and read it into the records; a file that
  // cannot be read is reported and changes nothing. True when read.
  bool Load();
  bool LoadFrom(const std::string& path);

  // The file name the Store and Load dialogs start with.
  static std::string& LastFileName();

 private:
  DefaultVarArray backup_;
  int errRow_ = -1, errCol_ = -1;
  bool closed_ = false;
};

// Registers the command "DefaultInfo" with an opener the screen supplies;
// the opener shows the dialog modally. Refused while a calculation runs.
class DefaultVarInfoDialogService {
 public:
  virtual ~DefaultVarInfoDialogService() = default;
  virtual void Open() = 0;
};
void RegisterDefaultVarInfoCommand(DefaultVarInfoDialogService* dialog);

}  // namespace zor
