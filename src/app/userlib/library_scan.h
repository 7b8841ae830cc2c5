// The start-up load of the user library: the folders USERLIB/ZOR_SYSTEM and
// USERLIB of the program folder, USERLIB of the user folder and the
// additional user-library folder of the preferences are scanned, each with
// its subfolders and the folders its symbolic links lead to (each folder
// once, so a link back to an ancestor ends). Per folder: the first textbook
// index (.TXB), then the routine libraries (.DLL, .DLP, .DLF, .FDL) and the
// library files (.LIB).
//
// LibraryManager.txt (USERLIB of the user folder) says which files load: a
// "<path> N" line keeps its file unloaded, new files get a "<path> Y" line,
// the lines of files deleted from a scanned folder are dropped. Lines of
// folders that were not scanned (Ctrl held, a folder that cannot be read)
// stay as they are.
//
// How to use it:
//   StartupLoad load = ReadExternals(DefaultUserLibraryFolders());
//   if (!load.TextbookFileName.empty()) ...build the textbook menu...
#pragma once
#include <string>
#include <vector>

namespace zor {

struct UserLibraryFolders {
  std::string ProgramFolder;   // holds USERLIB and USERLIB/ZOR_SYSTEM ("" none)
  std::string UserFolder;      // holds USERLIB with LibraryManager.txt ("" none)
  std::string ExtraFolder;     // the additional user-library folder ("" none)
  bool ManagerFileUsable = true;  // false (folder not writable): LibraryManager.txt is not used
  bool SkipFiles = false;      // Ctrl held at start: nothing loads, no line is lost
  bool Distributable = false;  // a distributable program looks for no textbook
};
// The folders of this run: the program and user folders, the extra folder
// of the preferences when it is trusted (outside_loader.h), Ctrl from the
// key-state host.
UserLibraryFolders DefaultUserLibraryFolders();

struct StartupLoad {
  bool ManagerInUse = false;
  // Textbook indexes found (one per folder, in scan order) and the one whose
  // menu is built: the last found. Without the manager file and with more
  // than one found, the user chooses (the start-up box).
  std::vector<std::string> TextbookFiles;
  std::string TextbookFileName;
};

// Runs the start-up load. Failures of single files are reported by message
// and the scan goes on.
StartupLoad ReadExternals(const UserLibraryFolders& folders);

// Where LibraryManager.txt lives for this user folder.
std::string LibraryManagerPath(const std::string& userFolder);

// LibraryManager.txt as the scan keeps it: lines in file order, UTF-8
// (code page 1252 accepted on read).
std::vector<std::string> ReadLibraryManagerLines(const std::string& path);
// The first line (from 1) of LibraryManager.txt that is not a file name
// followed by Y or N, or that holds control bytes; 0 when the file is sound
// or absent.
int DamagedLibraryManagerLine(const std::string& path);
// Writes the lines (UTF-8, CR LF) atomically; false with message 616 set.
bool WriteLibraryManagerLines(const std::string& path, const std::vector<std::string>& lines);

// The incompressible-substance catalogue of USERLIB/ZOR_SYSTEM/INCOMPRESSIBLE
// of the program folder: "All Data" and one category per folder holding
// .LKT files (the folder and its direct subfolders); the material names.
const std::vector<std::string>& IncompressibleCategories();
const std::vector<std::string>& IncompressibleNames();
void ScanIncompressibleLibrary(const std::string& programFolder);

}  // namespace zor
