// The allowable strings of a string input's drop-down list, typed one a line
// or read from a text file, as a headless model of the strings dialog.
//
// How to use it:
//   StringsDialogModel d;
//   std::string message;
//   if (!d.Begin(item, message)) { Alert(message); return; }   // file gone
//   ... the view shows d.Caption, d.Memo, d.FromFile, d.FileName ...
//   d.Ok(item);                                                 // on OK
#pragma once
#include <string>
#include <vector>

#include "diagram/diagram_model.h"

namespace zor {

// The strings of the memo: one a line, a line in single quotes without
// them, empty lines skipped, each at most 255 characters.
std::vector<std::string> AllowableStrings(const std::string& memo);
// How a chosen strings file is stored: by its bare name when it lies in the
// program folder, else by its path.
std::string StringsFileName(const std::string& path);

class StringsDialogModel {
 public:
  // Fills the dialog from the item: its strings file when it has one (false,
  // with message 374 and the file forgotten, when the file is gone), else its
  // drop-down's strings.
  bool Begin(DiagramTextRec& item, std::string& message);
  std::string Caption;
  std::string Memo;  // lines separated by "\n"
  bool FromFile = false;
  std::string FileName;
  bool MemoReadOnly() const { return FromFile; }
  // "Read strings from file:" checked: the memo is loaded from the file when
  // it is found; unchecked: the memo keeps its lines and is editable.
  void SetFromFile(bool on);
  // A file chosen by Browse.
  void Browsed(const std::string& path);
  // Stores the strings into the item's drop-down and its file link.
  void Ok(DiagramTextRec& item) const;

 private:
  void LoadFile();
  int heldIndex_ = 0;
};

}  // namespace zor
