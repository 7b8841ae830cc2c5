// The units list dialog's model: the list of unit texts the user commonly
// types (the default-units list of core/prefs.h), shown so that a unit can be
// picked for the field that opened the dialog, and edited, loaded from and
// saved to units list files (.unt). The model works on a copy of the list;
// closing it any way but Cancel puts the copy back. It shows nothing: the Qt
// view (units/ui/sel_units_dlg.h) asks for answers and file names and passes
// them in.
//
// How to use it:
//   UnitsListModel m;                       // a copy of DefaultUnitsList()
//   m.AddNew("kJ/kg");                      // Add New with the input box's answer
//   m.Remove(2);                            // the selected row
//   m.Paste(m.IndexOf("kPa"));              // Units() = "kPa"
//   m.Close(UnitsListClose::Paste);         // the edits go back to the list
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zor {

// The filter of the Load and Save file dialogs.
inline constexpr char kUnitsListFilter[] =
    "ZOR units files (*.unt)|*.unt|Text files (*.txt)|*.txt|All files (*.*)|*.*";
inline constexpr int kUnitsListHelpContext = 429;

// How the dialog was left: Paste (OK: the picked text goes to the owner's
// field), KeepEdits (Exit or Save: the list's edits are kept, nothing is
// pasted), Cancel (the list stays as it was).
enum class UnitsListClose { Paste, KeepEdits, Cancel };

class UnitsListModel {
 public:
  // Takes a copy of the default-units list (its lines, file name and marks).
  UnitsListModel();

  const std::vector<std::string>& Items() const { return items_; }
  // Index of an exact text, -1 when not listed.
  int IndexOf(std::string_view text) const;
  // The caption: the list's file name.
  const std::string& FileName() const { return fileName_; }
  // Exit is offered once the list was edited, loaded or saved.
  bool ExitEnabled() const { return exitEnabled_; }
  bool Changed() const { return changed_; }
  // The picked text (empty until Paste).
  const std::string& Units() const { return units_; }

  // Paste or a double click: the text of row selected (none when -1 or out
  // of range: the picked text stays empty).
  void Paste(int selected);
  // Add New with the input box's answer: appended, blanks trimmed, when not
  // empty and not already listed (exact text). Answers whether it was added.
  bool AddNew(std::string_view answer);
  // Appends the units of every variable of each equation set in use, in
  // block-list and variable order, each distinct text once. Answers the
  // number of texts added.
  int Merge();
  // Deletes row index; false when there is no such row.
  bool Remove(int index);
  void ClearAll();
  // Load: the file's lines replace the list and it becomes the list's file,
  // no longer the unit system's default file; its folder joins the search
  // folders. A file that cannot be read sets message 105 and changes nothing.
  bool Load(const std::string& path);
  // Save: writes the list to path, which becomes the list's file, as Load.
  // Message 105 when it cannot be written. The view then closes with
  // KeepEdits.
  bool Save(const std::string& path);

  // Leaves the dialog: every way but Cancel copies the list, its file name
  // and marks back into the default-units list (an edited list is marked
  // changed, so that it is written to its file on exit).
  void Close(UnitsListClose how);

 private:
  void Edited();
  std::vector<std::string> items_;
  std::string fileName_;
  std::string units_;
  bool changed_ = false;
  bool defaultFile_ = false;
  bool inUse_ = false;
  bool fileSwitched_ = false;  // loaded or saved under another name
  bool exitEnabled_ = false;
};

}  // namespace zor
