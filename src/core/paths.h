// Files by name. Stored paths may come from documents written on systems that
// separate folders with '\' and ignore letter case, while names on disk here
// are case-sensitive: every lookup goes through ResolvePath, which accepts
// both separators and matches each component without regard to ASCII case.
// Nothing here changes the process's current folder; a lookup answers the path
// at which the file was found and the caller opens that. Relative names are
// taken from the engine's working folder (SetWorkingFolder: a macro's folder,
// or the one its SETDIRECTORY chose), which is the process's folder until set.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace zor {

// '\' replaced by '/'.
std::string ToForwardSlashes(std::string_view path);
// folder + '/' + name (no doubled separator; folder "" gives name; an absolute
// name is answered as it is).
std::string JoinPath(std::string_view folder, std::string_view name);
// The part after the last '/' or '\'.
std::string FileNamePart(std::string_view path);
// The part before the last '/' or '\' ("" when there is none; "/" for a file
// in the root).
std::string FolderPart(std::string_view path);
// The extension of the file part from its last '.', e.g. ".txt"; "" when the
// file part has none (a leading dot, as in ".profile", is not an extension).
std::string FileExtension(std::string_view path);
// The path without the extension of its file part.
std::string StripExtension(std::string_view path);

// The engine's working folder: the base of relative names. "" (the default)
// stands for the process's current folder, which is never changed.
const std::string& WorkingFolder();
// Sets it (stored as an absolute path; "" goes back to the process's folder).
void SetWorkingFolder(std::string_view folder);
// The working folder as an absolute path (the process's folder when unset).
std::string CurrentFolder();
// While alive, the working folder is folder (left as it is when folder is
// empty); the one in effect before comes back at the end of the scope. A
// document's calculation runs in its own folder this way, so that its names
// without a folder ($Import, $Export, lookup files) are beside it.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(std::string_view folder);
  ~ScopedWorkingFolder();
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

 private:
  std::string held_;
  bool changed_ = false;
};
// The path as an absolute one without "." and ".." parts, a relative name
// taken from the working folder ("" stays "").
std::string AbsolutePath(std::string_view path);

// The existing file or folder that path names, found component by component
// with '\' or '/' as separators and letter case ignored where the exact name
// does not exist (an exact match wins). A relative path is taken from base
// (the working folder when base is empty). nullopt when nothing matches.
std::optional<std::string> ResolvePath(std::string_view path, std::string_view base = {});
// Where to write path: its folder resolved as ResolvePath does (letter case
// ignored where the exact name does not exist) followed by the file part
// exactly as written, whether or not a file of that name in another case
// exists (that is another file, not to be overwritten). A relative path is
// taken from base (the working folder when base is empty).
std::string ResolveForWrite(std::string_view path, std::string_view base = {});
bool IsRegularFile(const std::string& path);
bool IsDirectory(const std::string& path);
// Whether anything (a file, a folder, a device...) is at path, links followed.
bool PathExists(const std::string& path);

// Destinations a write's judge resolved to their end (core/write_access.h):
// no folder of theirs was a link when judged. A write to one opens each of
// its folders without following a link, so that a folder swapped for a link
// while the user is asked fails the write instead of sending the file into
// the link's target. Remembered for the rest of the program run.
void RememberLinkFreeDestination(const std::string& path);
bool IsLinkFreeDestination(const std::string& path);
// The folder opened as a descriptor: with followLinks false each part is
// opened on its own without following a link (-1 with errno ELOOP or
// ENOTDIR where a part is a link). -1 when it cannot be opened. The caller
// closes it.
int OpenFolder(const std::string& folder, bool followLinks);

struct AtomicWriteOptions {
  // A save the user named follows a symbolic link at path (the link stays,
  // its target gets the contents). The program's own auxiliary files
  // (AutoSave copies, backups) pass false: a link at their name is replaced
  // by the new file and what it points to is never touched.
  bool FollowLink = true;
  // A copy of another file (a document's AutoSave copy, its backup) takes
  // that file's permission bits less the umask, new or replacing, so that a
  // private document's copy is private too. Empty: the rule below.
  std::string ModeOf;
  // Called once when about half of the bytes are written (tests stop a save
  // there to look at what an interrupted save leaves).
  std::function<void()> Midway;
  // The program's own copy of a read-only document (its AutoSave backup)
  // takes the document's bits and is still replaced by the next copy.
  bool ReplaceReadOnly = false;
  // A program the user runs (a distributable program): the file gets the
  // rights of a new program, 0777 less the umask, new or replacing.
  bool Executable = false;
};

// Writes data to path through a temporary file in the same folder, renamed
// over the target once it is complete, so that a failure leaves the old file
// intact. An existing target keeps its permission bits, owner and group
// (where the system allows); a new file gets 0666
// less the umask (options.ModeOf overrides both). A target that exists and is not a regular file (a device,
// a FIFO, a folder) is refused. On failure answers false and, when error is
// given, a short description.
bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr,
                     const AtomicWriteOptions& options = {});

// ---- Rules every write keeps ----
// WriteFileAtomic, AppendToFile, RenameEntry and DeleteEntry are the only ways
// the program changes a file the user has. Each keeps the same rules, so no
// writer can lose the user's bytes by forgetting a check:
// - a file whose permission bits give no write to anyone (this system's
//   read-only mark) is never replaced, appended to, deleted or renamed over,
//   whoever runs the program (the system lets its administrator do all that);
//   nor is one the user running the program may not write, or one on a
//   write-protected drive (a rename needs the folder's permission only);
// - a file registered with ScopedProtectedFile (a running macro's own file)
//   is never written;
// - a name longer than the system takes (255 bytes a name, 4095 a path) is
//   refused with that said, before anything is made;
// - an append adds after the old bytes and never changes them: a file it
//   cannot read, one of binary bytes, one whose text it cannot continue, is
//   refused, and a failed write takes back what it added;
// - a rename never replaces an existing entry.
// Why the last of these calls on this thread failed (None after success).
enum class WriteRefusal { None, ReadOnly, Protected, NameTooLong, CannotAppend, TargetExists, Failed };
WriteRefusal LastWriteRefusal();
// Sets it (the writers above; tests).
void SetLastWriteRefusal(WriteRefusal why);

// Whether path (links followed) is a regular file the rules above keep:
// marked read-only, not writable by this user or on a write-protected drive.
bool IsReadOnlyFile(const std::string& path);
// An empty string when name is short enough for the system, else why not.
std::string NameLengthProblem(const std::string& path);

// The one judgement of the rules above, made by every writer before it
// changes the file at path (the writers above make it too): NameTooLong,
// Protected (the running macro's file, the open document's), ReadOnly (as
// IsReadOnlyFile), or
// None. Sets LastWriteRefusal() to the answer and, when refused and why is
// given, *why to the reason as the writers give it (message 388 for a
// read-only file), so that ReportWriteFailure and WriteFailureText
// (core/write_access.h) tell the user why.
WriteRefusal WriteRefusedWhy(const std::string& path, std::string* why = nullptr);
// The same judged of the entry a writer found itself: entry is the entry at
// path's name in the folder opened as dirFd (fstatat without following a
// link), or nullptr before anything is looked at (the name's checks alone).
WriteRefusal WriteRefusedWhy(const std::string& path, int dirFd, const struct stat* entry, std::string* why = nullptr);
// Records a write that did not happen: LastWriteRefusal() why and, when error
// is given, what (followed by the system's text of err when not 0).
// Answers false, for `return FailWrite(...)`.
bool FailWrite(std::string* error, WriteRefusal why, const std::string& what, int err = 0);
// Writes all of bytes to the open file fd, then (with sync) flushes it to the
// disk. A write that fails part way (a full disk) takes back what it added:
// the file is cut back to sizeBefore bytes. Answers 0, or the system's error.
int WriteAllOrTakeBack(int fd, std::string_view bytes, long long sizeBefore, bool sync);
// While alive, no write of the program replaces, appends to, renames over or
// deletes the file at path (the file of a running macro).
class ScopedProtectedFile {
 public:
  explicit ScopedProtectedFile(const std::string& path);
  ~ScopedProtectedFile();
  ScopedProtectedFile(const ScopedProtectedFile&) = delete;
  ScopedProtectedFile& operator=(const ScopedProtectedFile&) = delete;

 private:
  std::string path_;
};
// Whether path names a file registered with ScopedProtectedFile (compared as
// the same file on disk).
bool IsProtectedFile(const std::string& path);

// The open document's own file is written only by saving the document (its
// Save, Save As, a macro's SAVE): any other write, append, rename over or
// deletion of it (a log, an export, a directive of the document itself) is
// refused as Protected. The document code installs where its file name is
// kept; source answers "" for an untitled document.
void InstallOpenDocumentFile(std::string (*source)());
// Whether path names the open document's file (compared as the same file on
// disk), outside a DocumentSaveScope.
bool IsOpenDocumentFile(const std::string& path);
// While alive, the write being made is the save of the document itself: the
// open document's file may be replaced (the other rules still hold).
class DocumentSaveScope {
 public:
  DocumentSaveScope();
  ~DocumentSaveScope();
  DocumentSaveScope(const DocumentSaveScope&) = delete;
  DocumentSaveScope& operator=(const DocumentSaveScope&) = delete;
};

// How text a writer adds to a file is encoded: the program writes its text
// files as UTF-8 and reads either UTF-8 or the older 8-bit text (code page
// 1252). An append continues a file in the encoding it has.
struct AppendOptions {
  // Follows a link at path (the name the user gave); false for a name a
  // write's judge resolved (core/write_access.h).
  bool FollowLink = true;
  // The text added starts on a line of its own ("\r\n" first when the old
  // bytes do not end a line).
  bool OnNewLine = true;
  // Judges the old text (UTF-8 whichever encoding the file has) before
  // anything is added: an empty answer allows the append, any other is the
  // reason it is refused ("it holds 3 columns, the table 5").
  std::function<std::string(std::string_view oldText)> Continues;
};
// Adds text (UTF-8) at the end of path, making the file (as WriteFileAtomic
// makes it) when there is none. The old bytes are never changed. Refused,
// with error telling why and LastWriteRefusal() CannotAppend, when the file
// cannot be read, holds binary bytes, is 8-bit text and text holds letters
// the 8-bit set lacks, or options.Continues refuses it.
bool AppendToFile(const std::string& path, std::string_view text, std::string* error = nullptr,
                  const AppendOptions& options = {});
// Renames the entry from to the entry to (neither followed when a link).
// Never replaces: an existing to is refused (TargetExists), as are a
// read-only or protected to.
bool RenameEntry(const std::string& from, const std::string& to, std::string* error = nullptr);
// Copies the file from to to through WriteFileAtomic; an existing to is
// refused unless replace (and then the rules of WriteFileAtomic hold).
bool CopyFileTo(const std::string& from, const std::string& to, bool replace, std::string* error = nullptr);
// Deletes the entry at path (a link is deleted, not followed); a read-only
// or protected file is refused.
bool DeleteEntry(const std::string& path, std::string* error = nullptr);
// Reads a whole file; false when it cannot be opened or read. Files larger
// than maxBytes are refused.
bool ReadWholeFile(const std::string& path, std::string& out,
                   std::size_t maxBytes = std::size_t{1} << 30);

// Folder of the program's shipped data (read-only). Chosen once: the folder
// given to SetProgramFolder, else $ZOR_DATA_DIR, else ../share/zor or data/
// beside the executable, else the source tree's data folder.
const std::string& ProgramFolder();
void SetProgramFolder(std::string folder);
// The user's folder, $XDG_CONFIG_HOME/zor (default ~/.config/zor), created on
// first use. "" when it cannot be created.
std::string UserFolder();

// ---- Search folders ----

// Adds a folder (leading blanks removed) to the search list when it exists
// and is not in the list yet; stored as the resolved path on disk.
void AddSearchDirectory(std::string_view folder);
const std::vector<std::string>& SearchFolders();
void ClearSearchFolders();
// The user's folders of the list (those of the start-up: the program's and
// the user's libraries, preference folders; and those the user adds himself
// with AddUserSearchDirectory) stay for the whole run. Every other folder was
// added for the open document (its own folder, folders of the files it
// includes, of the files its commands read and write) and goes with it.
void MarkUserSearchFolders();
void AddUserSearchDirectory(std::string_view folder);
// Drops the folders that are not the user's (the document reset calls it).
void EndDocumentSearchFolders();

// Finds a file: an empty name is not found; one pair of enclosing single
// quotes is dropped; "CLIPBOARD" (any case) is found as itself without
// touching the disk; a name with a folder part is tried as given; then, unless
// its file part is empty or begins with '*', the name relative to the working
// folder and the file part in each search folder in order. Answers the path
// to open, or nullopt.
std::optional<std::string> LocateFile(std::string_view name);
// Whether LocateFile finds the file.
bool FileExistsOnPath(std::string_view name);
// The file's modification time as days since 30 December 1899 (local time,
// time of day as fraction); 0 when the file does not exist.
double GetFileDateTime(std::string_view name);

// Puts text on the clipboard through the clipboard service; an empty text
// fails. emptyFirst is kept for callers: the text always replaces what was
// there.
bool CopyTextToClipboard(const std::string& text, bool emptyFirst = true);

}  // namespace zor
