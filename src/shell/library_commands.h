// The File menu's Load Library command and the loading of one chosen file
// (also the macro line "LoadLib <file>").
#pragma once
#include <string>

namespace zor {

// Asks for a library, routine or property file and loads it. Answers whether
// something was loaded.
bool LoadLibrary1Click();
// Loads one file the user chose: .MHE and .IDG property files into the
// substance table, routine libraries and library files through the loader
// (LoadExternalLibrary, LibraryRequest::Chosen); the library help list is
// rebuilt. A failure is reported and answers false.
bool LoadOneLibraryFile(const std::string& path);

inline constexpr char kLoadLibraryFilter[] =
    "ZOR library files (*.LIB)|*.LIB|Fortran DLL files (*.FDL)|*.FDL|C/Pascal functions (*.DLF)|*.DLF|"
    "C/Pascal procs (*.DLP)|*.DLP|External library (*.DLL)|*.DLL|Real fluid property files (*.MHE)|*.MHE|"
    "Ideal gas property files (*.IDG)|*.IDG|All Types (*.*)|*.*";

}  // namespace zor
