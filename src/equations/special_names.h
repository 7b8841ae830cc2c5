// The texts of the special names that the compiler turns into string
// constants: ZORFILEDIR$, ZORFILENAME$ and ZORPROGRAMDIR$ (the open document's
// folder and file name and the program folder) and DATE$ and TIME$. The
// document's names belong to the document code, which installs the service at
// start-up; routines' PRINT statements use ZORFILEDIR$ as their folder too.
#pragma once
#include <string>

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

}  // namespace zor
