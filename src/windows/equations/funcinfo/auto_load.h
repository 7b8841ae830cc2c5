// Auto Load of the Function Information dialog: after the library manager
// saved the user's choices, the files of LibraryManager.txt are loaded or
// unloaded at once — a library file (.LIB) marked "N" takes its routines and
// modules with it, a routine library (.DLF, .DLP, .FDL) its routines and,
// through the record that owns it, its module; a textbook index (.TXB) its
// menu. A file marked "Y" that nothing is loaded from is loaded. ".DLL" lines
// and lines shorter than three characters are passed over (a DLL takes
// effect at the next start).
//
//   AutoLoadResult r = ApplyAutoLoadLines(ReadLibraryManagerLines(path));
//   if (r.TextbookChanged) ...rebuild or remove the textbook menu...
#pragma once
#include <string>
#include <vector>

namespace zor {

struct AutoLoadResult {
  std::vector<std::string> Loaded, Unloaded;  // the files, as their lines name them
  bool TextbookChanged = false;               // Textbook().FileName was set or cleared
};

AutoLoadResult ApplyAutoLoadLines(const std::vector<std::string>& lines);

}  // namespace zor
