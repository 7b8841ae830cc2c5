// The models behind the Constants dialog and the Add New Constant dialog.
// The Constants dialog shows the constants table (documents/constants_file.h)
// as a grid of name, description, value and units in the unit system in
// effect; Paste puts a constant's name into the Equations editor at its caret,
// Add appends a constant made in the Add New Constant dialog, Store writes the
// table to Constants.txt and Done throws away what was added since opening.
//
// How to use it (shell/ui/constants_dialog.h does this; tests drive it):
//   ConstantsDialogModel m;                 // the dialog opens: a backup is kept
//   m.SortBy(kConstantValueColumn);         // header click
//   m.Paste(row);                           // or m.Add(rec); m.Store(folder); or m.Done();
//   NewConstantModel n; n.name = "g_moon#"; n.siValue = "1.62"; n.siUnits = "m/s^2";
//   n.engUnits = "ft/s^2"; if (auto rec = n.Accept()) m.Add(*rec);
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "equations/directives.h"

namespace zor {

inline constexpr int kConstantsHelpContext = 306;
// Grid columns, in the order the dialog shows them.
inline constexpr int kConstantNameColumn = 0;
inline constexpr int kConstantDescriptionColumn = 1;
inline constexpr int kConstantValueColumn = 2;
inline constexpr int kConstantUnitsColumn = 3;

// The four cells of one constant as the grid shows them.
struct ConstantCells {
  std::string name, description, value, units;
};
ConstantCells CellsOf(const ConstantRec& rec);

class ConstantsDialogModel {
 public:
  // The dialog opening: clears Changed in every entry and keeps a copy of
  // the table for Done.
  ConstantsDialogModel();

  int RowCount() const;
  ConstantCells Row(int row) const;
  // A header click: sorts the table by that column; the same column again
  // reverses the direction, another column sorts ascending.
  void SortBy(int column);
  int SortColumn() const { return sortColumn_; }
  bool Ascending() const { return ascending_; }

  // Paste is offered until a constant is added; Store only after.
  bool PasteShown() const { return !added_; }
  bool StoreShown() const { return added_; }
  // "Done", or "Cancel" once something was added.
  std::string DoneCaption() const { return added_ ? "Cancel" : "Done"; }
  // Add and Store are refused in a distributable program.
  bool AddEnabled() const;

  // Paste (or a double click): the backup is dropped and the name of the
  // constant of that row goes to the clipboard and into the Equations editor
  // at its caret (replacing a selection). False for a row out of range.
  bool Paste(int row);
  // Appends a constant made by the Add New Constant dialog; its row.
  int Add(ConstantRec rec);
  // Drops the backup and writes the whole table to folder/Constants.txt.
  bool Store(const std::string& folder);
  // Done or Cancel (also closing the window): the table as it was when the
  // dialog opened.
  void Done();

 private:
  std::vector<ConstantRec> backup_;
  bool keepBackup_ = true;
  bool added_ = false;
  int sortColumn_ = kConstantDescriptionColumn;
  bool ascending_ = true;
};

// The Add New Constant dialog's fields and its Convert and OK buttons.
class NewConstantModel {
 public:
  // Which field a refusal points at (the view focuses or selects it).
  enum class Field { None, Name, SIValue, EnglishValue, SIUnits, EnglishUnits };

  std::string name, description;
  bool isString = false;
  std::string siValue, siUnits, engValue, engUnits;  // a value
  std::string text;                                   // a string

  // Convert is offered while exactly one of the two value fields holds text.
  bool ConvertEnabled() const;
  // Reads the four value fields (trimmed) and fills the empty value from the
  // other one through the unit conversion; with both given, checks that they
  // agree (message 494 asks whether to accept them). False, with the field
  // to focus in `focus`, after a message: a value that does not parse
  // (message 2), units given on one side only (495), a failed conversion, or
  // No to the question. The fields hold the texts written on success.
  bool Convert();
  // OK: the new constant, or nothing when the dialog stays open after a
  // message (492 for a bad name, 493 for a name in use, the conversion's).
  std::optional<ConstantRec> Accept();
  Field Focus() const { return focus_; }

 private:
  Field focus_ = Field::None;
  double si_ = 0, eng_ = 0;
};

}  // namespace zor
