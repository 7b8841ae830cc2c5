// Calls among user routines (functions, procedures, modules, subprograms)
// met while a text compiles. A routine's parameters and a block's variables
// live in one record each, so a routine that reaches itself through other
// routines would overwrite its own values and call on without end: every
// cycle of calls is refused, of whatever kinds of routines it is made.
#pragma once
#include <string>

namespace zor {

// Forgets the calls noted (a new compile pass of a document).
void ForgetRoutineCalls();
// Notes a call of the routine or block named calleeUC (upper case) from the
// routine or block being compiled, with the statement that makes it; a call
// from the main equations is no part of a cycle and is not noted.
void NoteRoutineCall(const std::string& calleeUC);
// Whether the calls noted go round a cycle; when they do, the statement
// positions and line are those of a call on the cycle.
bool FindRoutineCallCycle();

// For its lifetime, the calls noted are placed at the statement being
// compiled when it was made (the $INCLUDE of a library in the main text):
// the positions inside a library's own text mean nothing in the main text.
// Nested, the outermost one holds.
class LibraryCallSite {
 public:
  LibraryCallSite();
  ~LibraryCallSite();
  LibraryCallSite(const LibraryCallSite&) = delete;
  LibraryCallSite& operator=(const LibraryCallSite&) = delete;

 private:
  bool owner_ = false;
};

}  // namespace zor
