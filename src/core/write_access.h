// Where a document's own directives ($EXPORT, $SAVELOOKUP, $SAVETABLE,
// $EXPORTPLOT, a routine's PRINT) may write files. A document received from
// someone else must not reach the user's other files: its writes stay inside
// the document's folder and below it, inside folders the user allowed (the
// preferences' always-allowed list, a command line's --allow-write or
// /ALLOWWRITE, a Yes to the window's question). The folder a console or
// batch run starts in is not allowed for that alone: a document run from
// elsewhere names its files relative to its own folder.
// A write anywhere else asks in the window (the answer is remembered for the
// document while it stays open) and is refused elsewhere.
//
// One gateway: the name a write is asked for is resolved once to the file it
// really lands on (WriteDestination: relative names from the command's base
// folder, "..", "." and every link followed to the end), that one string is
// judged, and the same string is what the writer writes. Writers open it
// without following a link at its last step (WriteFileAtomic with FollowLink
// false, WriteLogText), and each of its folders without following a link
// (RememberLinkFreeDestination, core/paths.h), so a link planted after the
// check is replaced or refused, never followed. A name whose links cannot be followed to their
// end (a loop, a chain longer than the system follows) is refused.
//
// Files the user names in a dialog, and reading, are not judged here; a name
// the document proposed that the user took as it stands is the document's
// (Save Diagram Inputs, a table's name: ProposedNameWriteTarget), as is a
// print into the printer's file made on a document's behalf.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zor {

struct WriteAccessRules {
  // Folders allowed by the command line (console and batch runs).
  std::vector<std::string> AllowedFolders;
};
// The rules of this run (set once at start-up by the console front ends).
WriteAccessRules& WriteAccess();

// The most links followed in one name (as many as the system follows).
inline constexpr int kMaxWriteLinks = 40;

// The file that a write to name really lands on, as an absolute path with no
// ".", ".." or link left in it: a relative name is taken from base (the
// working folder when base is empty), its folders matched as
// ResolveForWrite matches them (letter case ignored where the exact name does
// not exist; the file's own name is taken as written), then every link followed, the one at the file itself too; the
// part that does not exist yet is appended as written. nullopt when that
// cannot be finished: more than kMaxWriteLinks links, a link that cannot be
// read, a folder that cannot be looked into.
std::optional<std::string> WriteDestination(std::string_view name, std::string_view base = {});
// The entry that renaming or deleting name changes: its folder resolved as
// WriteDestination resolves it, the last name itself not followed (deleting
// a link deletes the link). nullopt as for WriteDestination.
std::optional<std::string> WriteEntry(std::string_view name, std::string_view base = {});

// The folder that a write to path really lands in (WriteDestination's
// folder); "" when the path cannot be resolved to its end.
std::string WriteLandingFolder(const std::string& path);
// folder itself or a folder below it (both as WriteLandingFolder answers).
bool FolderWithin(const std::string& folder, const std::string& root);
// Whether a write to path lands inside one of the allowed folders: the
// document's folder, the run's folders, the preferences' list and the folders
// allowed for this document in this session. No question is asked.
bool WriteAllowedWithoutAsking(const std::string& path, const std::string& documentPath);

// The gateway of a document's directives. Resolves name once
// (WriteDestination from base), judges where it lands for the document at
// documentPath ("" for an untitled document) and answers the path to write:
// the writer writes exactly that string. Allowed writes pass; otherwise the
// window is asked (AlertHost::AskToAllowWriting) and a Yes allows the folder
// for this document while it stays open. A refusal, or a name that cannot
// be resolved, sets the error state with a message naming the file and
// answers nullopt.
std::optional<std::string> DocumentWriteTarget(std::string_view name, const std::string& documentPath,
                                               std::string_view base = {});
// A save dialog that proposes a name the document gave (a table's name) opens
// in the document's folder with that name alone, never a folder of it; the
// file the user saves in the folder the dialog opened in is the document's
// write: judged as DocumentWriteTarget judges it for documentPath (the
// question names the file it really lands on) and answered as the path to
// write. A file chosen in another folder, or for an untitled document (the
// user's own, which came from no folder), is the user's own, answered as
// chosen (SaveTargetOf: where a link at its name leads). Either answer is
// written exactly, without following a link (FollowLink false). nullopt when
// refused (the error state says why).
std::optional<std::string> ProposedNameWriteTarget(const std::string& chosen, const std::string& dialogFolder,
                                                   const std::string& documentPath);

// A name the user picked in a save dialog, for the document at documentPath.
// A name in the document's folder or below it, as the dialog shows that
// folder (no link followed), may be a link the document brought: it is judged
// as the document's own write (DocumentWriteTarget), and where it lands
// outside the folders the document may write into, the question names the
// file it really lands on and the answer is that file, to be written
// exactly. Any other name, and a name that lands where the document may write
// anyway, is answered as the user typed it. nullopt when refused (the error
// state says why).
std::optional<std::string> ChosenSaveTarget(const std::string& chosen, const std::string& documentPath);

// The gateway of a running macro statement that writes a file: resolved as
// DocumentWriteTarget resolves it; inside a macro a document started
// (ActiveRun().DocumentMacro) judged as that document's directives are, with
// the same question and refusal; the user's own macros write where they name.
std::optional<std::string> MacroWriteTarget(std::string_view name, std::string_view base = {});
// The gateway of a statement that deletes name: the entry itself (WriteEntry;
// a link is deleted, not followed) is judged and answered. Inside a macro a
// document started, an entry outside the folders the document may write into
// without a question (its own, the run's, the preferences') is asked for each
// time ("This document wants to delete ..."): a Yes covers that one change,
// and a Yes given to a write never covers a deletion.
std::optional<std::string> MacroDeleteTarget(std::string_view name, std::string_view base = {});
// The same for a statement that renames from to `to`: both entries judged
// and asked for as one change ("This document wants to rename A to B").
std::optional<std::pair<std::string, std::string>> MacroRenameTargets(std::string_view from, std::string_view to,
                                                                      std::string_view base = {});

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

// What the user sees when a write through the rules of core/paths.h
// (WriteFileAtomic, AppendToFile, RenameEntry, DeleteEntry, WriteLogText) did
// not happen: sets the error state for the file the user named as name, from
// LastWriteRefusal() and the writer's reason why, to WriteFailureText. A
// read-only file gives message 388 and the file's name; a refused append, a
// name too long, a taken name, the running macro's or the open document's
// own file a message naming the file and the reason, nothing written; any
// other failure the "cannot write" message, with the reason when there is one.
// An error already set stands.
void ReportWriteFailure(const std::string& name, const std::string& why);
// The text ReportWriteFailure would set, for writers that show it otherwise
// (an alert of the window, a warning).
std::string WriteFailureText(const std::string& name, const std::string& why);

// Forgets the folders the user allowed for documents (run whenever another
// document is opened; tests call it too).
void ForgetAllowedWriteFolders();

}  // namespace zor
