// The texts of the special names that the compiler turns into string
// constants: ZORFILEDIR$, ZORFILENAME$ and ZORPROGRAMDIR$ (the open document's
// folder and file name and the program folder) and DATE$ and TIME$. The
// document's names belong to the document code, which installs the service at
// start-up; routines' PRINT statements use ZORFILEDIR$ as their folder too.
#pragma once
#include <optional>
#include <string>

#include "core/paths.h"

namespace zor {

class SpecialNameService {
 public:
  virtual ~SpecialNameService() = default;
  // Text of a special name by its upper-case name. Headless default: DATE$
  // and TIME$ as the C library writes the local date and time, every file and
  // folder name empty (no document is open).
  virtual std::string Text(const std::string& ucName);
};

// The installed service; never null (the headless default until replaced).
SpecialNameService& SpecialNames();
// nullptr restores the headless default.
void InstallSpecialNameService(SpecialNameService* s);
// The open document's path from ZORFILEDIR$ and ZORFILENAME$; "" when no
// document is open.
std::string OpenDocumentPathOfNames();

// While alive, the working folder (core/paths.h) is the open document's
// folder, so that the names its equations give without a folder ($IMPORT,
// $EXPORT, $INCLUDE, $SAVETABLE, lookup files, what $DOLAST writes) are
// beside the document however its calculation was started; the folder in
// effect before comes back at the end, on every way out. An untitled
// document leaves the working folder as it is. A scope opened inside another
// changes nothing: the calculation stays in the folder it started in.
//
// How to use it: one at the start of each way a calculation begins (a
// calculation command of the registry, a macro's calculation, the compile
// driver, the Diagram's calculate buttons).
//   DocumentFolderScope beside;
//   CompileEquations(false, true);
class DocumentFolderScope {
 public:
  DocumentFolderScope();
  ~DocumentFolderScope();
  DocumentFolderScope(const DocumentFolderScope&) = delete;
  DocumentFolderScope& operator=(const DocumentFolderScope&) = delete;

 private:
  std::optional<ScopedWorkingFolder> folder_;
};

}  // namespace zor
