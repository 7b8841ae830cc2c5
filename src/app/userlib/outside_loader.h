// Loading the files of a user library: routine libraries (shared objects
// with the kinds .DLF, .DLP, .FDL and .DLL, see zor_routines.h) register
// their routines with the evaluator's outside-routine lists; library files
// (.LIB) are compiled into the user-routine table.
//
// Native code runs inside the program, so it is loaded only from places the
// user trusts: the USERLIB folders of the program and of the user folder,
// the additional user-library folder of the user's own preferences file, and
// files the user picks in Load Library. A document's $INCLUDE of a routine
// library elsewhere is refused (and in a batch run always); a macro that a
// document started loads one from elsewhere only when the user says Yes.
//
// How to use it:
//   LoadExternalLibrary("/home/me/lib/MYF.DLF", false, LibraryRequest::Chosen);
//   for (const auto& r : LoadedRoutines()) ...;      // what came from where
//   UnloadLibraryFile("/home/me/lib/MYF.DLF");       // routines gone, module closed
#pragma once
#include <string>
#include <vector>

namespace zor {

// Who asks for a file: it decides the trust rule and the reload question.
enum class LibraryRequest {
  Chosen,   // the user picked the file (Load Library, auto-load): always allowed
  Scan,     // the start-up scan of the user-library folders
  Include,  // a document's $INCLUDE: native code only from trusted folders
  // LOADLIBRARY of a macro that a document started: native code from
  // elsewhere only after a Yes in the window (never in a console run)
  DocumentMacro,
};

// A loaded .LIB file and the help file found beside it ("" none).
struct LibraryFileEntry {
  std::string Path;
  std::string HelpFile;
  // The file's size and a hash of its bytes when it was read: a library
  // changed on disk since is read again by the next load or $INCLUDE.
  std::string Fingerprint;
};
// The .LIB files loaded, each once, in load order.
std::vector<LibraryFileEntry>& LibraryFiles();
// Upper-case file names of the routine DLLs whose named routines were
// registered, each once.
std::vector<std::string>& DllFiles();

// One routine registered from a routine library.
struct LoadedRoutine {
  bool Function = true;  // an outside function; else a procedure
  int Number = 0;        // its number in the evaluator's list
  std::string Name;      // upper case
  std::string FilePath;  // the library file it came from (canonical path)
  std::string HelpFile;  // "" none
  void* Module = nullptr;
  bool OwnsModule = false;  // closing this record's library closes the module
};
const std::vector<LoadedRoutine>& LoadedRoutines();
// What was loaded, and the routine libraries refused, one line each (also
// added to the warnings list as they happen).
const std::vector<std::string>& LibraryLoadLog();

// Folders from which native libraries load without being picked by the user
// (canonical paths of the existing ones).
std::vector<std::string> TrustedLibraryFolders();
// Whether path lies in one of TrustedLibraryFolders().
bool InTrustedLibraryFolder(const std::string& path);

// Loads one file by its extension (.DLL, .DLP, .FDL, .DLF; anything else is
// read as a library file). quiet passes over a library file loaded before;
// otherwise the user is asked whether to load it again. Failures are
// reported by message. Answers whether anything new was registered.
bool LoadExternalLibrary(const std::string& path, bool quiet, LibraryRequest how);

// Registers one outside function or procedure of the shared object path.
// module null: the file itself is the routine's library (.DLF, .DLP, .FDL)
// and is opened here; otherwise it is the open module of a routine DLL and
// routine the listed name. listStyle applies to DLL procedures. Answers
// whether the routine was registered (a name registered before is passed
// over silently).
bool LoadExternalFunction(const std::string& path, bool owner, void* module, const std::string& routine);
bool LoadExternalProcedure(const std::string& path, bool owner, bool listStyle, void* module,
                           const std::string& routine);
// Opens a routine DLL and registers the routines of its name lists. Answers
// the number registered.
int LoadExternalDll(const std::string& path);

// Whether a library file of this path (any case) is loaded.
bool IsLibraryFileLoaded(const std::string& path);

// Takes back everything one file brought: the routines of a routine library
// (its module closed) or the routines and blocks of a library file. Answers
// whether anything was loaded from it.
bool UnloadLibraryFile(const std::string& path);
// Unloads every user library (a fresh engine, tests).
void UnloadUserLibraries();

// The help files of the loaded libraries and routines, sorted, each once;
// also written into the Help menu's list (LibraryHelpFiles).
std::vector<std::string> BuildLibraryHelpList();
// The Help menu's list of the libraries' help files (app/help_files.h shows them).
std::vector<std::string>& LibraryHelpFiles();
// The caption of a help file's menu item: its file name cut before the first
// of .CHM, .HTM, .HLP and .PDF (any case).
std::string LibraryHelpCaption(const std::string& helpFile);

// Start-up step: lets $INCLUDE load routine libraries through this loader.
void InstallUserLibraryLoader();

}  // namespace zor
