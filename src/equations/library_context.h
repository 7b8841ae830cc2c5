// The library files whose text is being compiled, innermost last: which
// library a routine or block comes from, which file and line a message about
// a library statement names, and which libraries the current compile of the
// Equations text has included already. Not the reading of library files
// (driver.h) nor the shell's list of loaded libraries (app/userlib).
//
// How to use it:
//   const LibraryCompileScope scope(path, includedByText);  // while its text compiles
//   if (const LibraryInCompile* lib = CurrentLibrary()) ... lib->Path ...
#pragma once
#include <string>
#include <vector>

namespace zor {

struct LibraryInCompile {
  std::string Path;
  // Named by the text being compiled ($INCLUDE, directly or through a
  // library it includes): what it defines lasts one compile of the text.
  bool IncludedByText = false;
};

// The innermost library being compiled; nullptr while the text itself is.
const LibraryInCompile* CurrentLibrary();

// Puts a library on the stack for as long as it lives.
class LibraryCompileScope {
 public:
  LibraryCompileScope(const std::string& path, bool includedByText);
  ~LibraryCompileScope();
  LibraryCompileScope(const LibraryCompileScope&) = delete;
  LibraryCompileScope& operator=(const LibraryCompileScope&) = delete;
};

// The library files the text's $INCLUDE statements compiled in the present
// compile, by their full path: a further $INCLUDE of one of them (the same
// library named twice, or reached through two libraries) is passed over.
// Emptied when a compile of the text begins.
// The first pass's list is emptied for the second, which reads them again.
bool IncludedInThisCompile(const std::string& path);
// Whether the text (or a library it included) included the file in any pass
// of the present compile: what it defines is the text's, not a library the
// user loaded.
bool IncludedByTextThisCompile(const std::string& path);
void NoteIncludedInThisCompile(const std::string& path);
// newCompile: a compile of the text begins (else its second pass does).
void ForgetLibrariesIncluded(bool newCompile);

// Whether two names lead to the same file (names compare without regard to
// case); two empty names are not one file.
bool SameLibraryFile(const std::string& a, const std::string& b);

// Errors reported about library statements so far: a loader compares the
// count before and after a library to learn whether it compiled cleanly.
int LibraryErrorCount();
void CountLibraryError();
// The same, keeping the message as reported (with the file and line): a
// loader that fails names its cause with it.
void CountLibraryError(const std::string& text);
const std::string& LastLibraryErrorText();

// " (library FILE, line N)" for a message about line N of the library being
// compiled; empty while no library is being compiled.
std::string LibraryPlaceText(int line);
// " at line N of the Equations window" for a statement of the open
// document's text that begins at a position (counted from 1): where a name a
// library defines again was defined first.
std::string EquationsWindowPlaceText(int position);

}  // namespace zor
