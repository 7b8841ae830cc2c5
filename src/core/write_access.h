// Where a document's own directives ($EXPORT, $SAVELOOKUP, $SAVETABLE,
// $EXPORTPLOT, a routine's PRINT) may write files. A document received from
// someone else must not reach the user's other files: its writes stay inside
// the document's folder and below it, inside folders the user allowed (the
// preferences' always-allowed list, a command line's --allow-write or
// /ALLOWWRITE, a Yes to the window's question). The folder a console or
// batch run starts in is not allowed for that alone: a document run from
// elsewhere names its files relative to its own folder.
// A write anywhere else asks in the window (the answer is remembered for the
// document for the session) and is refused elsewhere.
//
// Folders are compared as the system resolves them: ".." and symbolic links
// of the existing folders are resolved first, so a path that climbs out of
// an allowed folder, or a link planted in it that points elsewhere, is judged
// by where the write would really land.
//
// Files the user names in a dialog, and reading, are not judged here.
#pragma once
#include <string>
#include <vector>

namespace zor {

struct WriteAccessRules {
  // Folders allowed by the command line (console and batch runs).
  std::vector<std::string> AllowedFolders;
};
// The rules of this run (set once at start-up by the console front ends).
WriteAccessRules& WriteAccess();

// The folder that a write to path really lands in: the existing part of the
// path resolved (links, "." and ".."), the rest appended; a link at the file
// itself is followed as a save follows it. Absolute, no trailing '/'.
std::string WriteLandingFolder(const std::string& path);
// folder itself or a folder below it (both as WriteLandingFolder answers).
bool FolderWithin(const std::string& folder, const std::string& root);
// Whether a write to path lands inside one of the allowed folders: the
// document's folder, the run's folders, the preferences' list and the folders
// allowed for this document in this session. No question is asked.
bool WriteAllowedWithoutAsking(const std::string& path, const std::string& documentPath);

// Judges a write by a directive of the document at documentPath ("" for an
// untitled document) to path (as resolved for writing). While a macro that a
// document started runs (ActiveRun().DocumentMacro), the write is judged for
// that document (DocumentMacroOwner), whichever document is open by then. Allowed writes answer
// true; otherwise the window is asked (AlertHost::AskToAllowWriting) and a
// Yes allows the folder for this document until the program ends. A refusal
// sets the error state with a message naming the file and how to allow it,
// and answers false.
bool DocumentMayWrite(const std::string& path, const std::string& documentPath);

// Judges a file that a running macro statement writes, renames or deletes
// (path as resolved for writing): inside a macro a document started
// (ActiveRun().DocumentMacro) it is judged as that document's directives are
// (DocumentMayWrite), with the same question and refusal; the user's own
// macros write where they name. Every macro command that changes a file
// calls it before touching the file.
bool MacroMayWrite(const std::string& path);

// While one is alive with own set, the writes being judged are the user's
// own (a statement of the user's macro that writes through a directive's
// routine): DocumentMayWrite allows them.
class UsersOwnWrites {
 public:
  explicit UsersOwnWrites(bool own);
  ~UsersOwnWrites();
  UsersOwnWrites(const UsersOwnWrites&) = delete;
  UsersOwnWrites& operator=(const UsersOwnWrites&) = delete;

 private:
  bool own_;
};

// Forgets the folders allowed for documents in this session (tests).
void ForgetAllowedWriteFolders();

}  // namespace zor
