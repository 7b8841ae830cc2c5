// The library manager: which files of the user library load at start-up,
// as a check list over LibraryManager.txt (the Qt dialog TLibMangDlg shows
// it). Lines of the program's own system data (paths holding "ZOR_SYSTEM")
// are always checked and cannot be changed. The file is written sorted.
//
// How to use it:
//   LibraryManagerModel m(LibraryManagerFolder());
//   m.None();
//   if (!m.Save()) ...;          // message 616 shown
#pragma once
#include <string>
#include <vector>

namespace zor {

// The folder of LibraryManager.txt: USERLIB of the user folder.
std::string LibraryManagerFolder();

struct LibraryManagerItem {
  std::string Path;
  bool Checked = false;
  bool Enabled = true;  // false for the system data: always checked
};

class LibraryManagerModel {
 public:
  explicit LibraryManagerModel(std::string folder);
  std::vector<LibraryManagerItem>& Items() { return items_; }
  void All();
  void None();
  void Check(int index, bool on);
  // The help file of an item: its path with .CHM, .HLP, .PDF, .HTM or .TXT
  // in place of its extension, the first that exists; "" none.
  std::string HelpFileOf(int index) const;
  // Writes the file; a failure shows message 616 and answers false.
  bool Save();

 private:
  std::string folder_;
  std::vector<LibraryManagerItem> items_;
};

}  // namespace zor
