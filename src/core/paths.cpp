/*
 * Turns file names as a user or document spells them into paths on disk, and writes, appends,
 * renames, copies and deletes files with a reason for each refusal. Lookups go through
 * ResolvePath, which accepts backslashes and other letter case; LocateFile adds the search
 * folders. Writers first clear the last refusal, then have the target judged by WriteRefusedWhy,
 * once by name and again when the entry itself is known, and report failures through FailWrite.
 * Folders, search lists and protected files are shared by the process, while the last refusal is
 * kept per thread.
 */
#include "core/paths.h"
#include "core/shipped_data.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/binio.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/host.h"
#include "core/save_target.h"
#include "core/textutil.h"

namespace zor {

namespace fs = std::filesystem;

namespace {

bool IsSep(char c) { return c == '/' || c == '\\'; }

// Follows links, so a link whose target is gone counts as missing, as does a path that cannot be
// examined.
bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// The entry of folder dir whose name equals name ignoring case; "" when none.
std::string MatchInFolder(const std::string& dir, std::string_view name) {
  std::error_code ec;
  // The error code keeps an unreadable or missing folder from throwing; it simply has no match. If
  // several names differ only in case, the first one the directory yields wins, which is why
  // ResolvePath tries the exact spelling before coming here.
  fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec);
  if (ec) return {};
  for (const auto& e : it) {
    std::string n = e.path().filename().string();
    if (EqualNoCase(n, name)) return n;
  }
  return {};
}

std::string g_programFolder;
// A separate flag, because an empty folder is a valid result of the search and must not start it
// again.
bool g_programFolderSet = false;
// The engine's working folder ("" the process's): one per process, as the
// process's own current folder would be.
std::string g_workingFolder;
// The order of this list is the order in which LocateFile searches.
std::vector<std::string> g_searchFolders;
// The entries of g_searchFolders that are the user's.
std::vector<std::string> g_userSearchFolders;

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  // readlink does not end its result with a NUL, so one byte of the buffer is held back for it.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return {};
  buf[n] = '\0';
  return FolderPart(buf);
}

}  // namespace

std::string ToForwardSlashes(std::string_view path) {
  std::string s(path);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// A name that starts with a separator wins over the folder. Otherwise one slash is put between the
// parts: "a\b" and "c\d" give "a/b/c/d", while "/" and "x" give "/x".
std::string JoinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (!name.empty() && IsSep(name.front())) return ToForwardSlashes(name);
  std::string out = ToForwardSlashes(folder);
  if (!IsSep(out.back())) out += '/';
  out += ToForwardSlashes(name);
  return out;
}

std::string FileNamePart(std::string_view path) {
  size_t p = path.find_last_of("/\\");
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string FolderPart(std::string_view path) {
  size_t p = path.find_last_of("/\\");
  if (p == std::string_view::npos) return {};
  // "/x" must give "/" and not "", since an empty folder stands for the current one.
  if (p == 0) return "/";
  return std::string(path.substr(0, p));
}

std::string FileExtension(std::string_view path) {
  std::string file = FileNamePart(path);
  size_t dot = file.find_last_of('.');
  // Only the last component is searched, so "v1.2/data" has no extension. A leading dot belongs to
  // the name: ".profile" has none either, and "a.tar.gz" gives ".gz".
  if (dot == std::string::npos || dot == 0) return {};
  return file.substr(dot);
}

std::string StripExtension(std::string_view path) {
  std::string ext = FileExtension(path);
  // The extension is always the tail of the path, so cutting by length keeps the folder: "a/b.txt"
  // becomes "a/b".
  return std::string(path.substr(0, path.size() - ext.size()));
}

const std::string& WorkingFolder() { return g_workingFolder; }

void SetWorkingFolder(std::string_view folder) {
  if (folder.empty()) {
    g_workingFolder.clear();
    return;
  }
  fs::path p = fs::path(ToForwardSlashes(folder));
  // A relative folder builds on the one in effect: after "/w", setting "sub" gives "/w/sub".
  // Whether the folder exists is not checked here.
  if (p.is_relative()) p = fs::path(CurrentFolder()) / p;
  std::string s = p.lexically_normal().string();
  // Normalizing keeps a trailing slash, which is dropped so that one folder has one spelling. The
  // root is only that slash and stays.
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  g_workingFolder = s;
}

ScopedWorkingFolder::ScopedWorkingFolder(std::string_view folder) : held_(g_workingFolder) {
  // With an empty folder changed_ keeps its initial value, and the destructor then restores
  // nothing unless that flag was set.
  if (folder.empty()) return;
  SetWorkingFolder(folder);
  changed_ = true;
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
  if (changed_) g_workingFolder = held_;
}

std::string CurrentFolder() {
  if (!g_workingFolder.empty()) return g_workingFolder;
  std::error_code ec;
  std::string s = fs::current_path(ec).string();
  return ec ? std::string(".") : s;
}

std::string AbsolutePath(std::string_view path) {
  if (path.empty()) return {};
  // The normalizing is done on the text alone: "a/../b" becomes "b" even if a is a link to
  // somewhere else. The file need not exist.
  const fs::path p = path.front() == '/' ? fs::path(path) : fs::path(JoinPath(CurrentFolder(), path));
  return p.lexically_normal().string();
}

// Finds an existing path although its letter case may be wrong, by walking it one component at a
// time and taking the spelling on disk. With no base or working folder, "Data\Run.TXT" is first
// tried whole; then "Data" is matched to "data" and "Run.TXT" to "run.txt", giving "data/run.txt".
// The result is empty as soon as one component has no match.
std::optional<std::string> ResolvePath(std::string_view pathIn, std::string_view base) {
  std::string path = ToForwardSlashes(pathIn);
  if (path.empty()) return std::nullopt;
  if (base.empty()) base = g_workingFolder;
  std::string cur;  // "" stands for the current folder
  size_t i = 0;
  if (path.front() == '/') {
    cur = "/";
    i = 1;
  } else if (!base.empty()) {
    cur = ToForwardSlashes(base);
  }
  // Whole path as it stands first: the common case costs one stat.
  {
    std::string whole = cur.empty() ? path : (cur == "/" ? path : JoinPath(cur, path));
    if (Exists(whole)) return whole;
  }
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string_view comp(path.data() + i, j - i);
    i = j + 1;
    // Doubled slashes and "." add nothing to the path.
    if (comp.empty() || comp == ".") continue;
    std::string next;
    if (comp == "..") {
      // The ".." is appended rather than cutting off the last component, so the system resolves
      // it; behind a link to a folder the two differ.
      next = cur.empty() ? std::string("..") : JoinPath(cur, "..");
    } else {
      std::string exact = cur.empty() ? std::string(comp) : JoinPath(cur, comp);
      if (Exists(exact)) {
        next = std::move(exact);
      } else {
        std::string m = MatchInFolder(cur, comp);
        if (m.empty()) return std::nullopt;
        next = cur.empty() ? m : JoinPath(cur, m);
      }
    }
    cur = std::move(next);
  }
  // A ".." step is not checked in the loop, so the finished path is checked once here.
  if (cur.empty() || !Exists(cur)) return std::nullopt;
  return cur;
}

std::string ResolveForWrite(std::string_view path, std::string_view base) {
  // The file itself is written under the name given, letter for letter: a
  // file whose name differs only in case is another file here, and matching
  // it would overwrite it. Only the folders are matched as ResolvePath does.
  std::string folder = FolderPart(path);
  std::string file = FileNamePart(path);
  // Without a folder part there is nothing to match, and the name goes straight into the base or
  // working folder.
  if (folder.empty()) return JoinPath(base.empty() ? std::string_view(g_workingFolder) : base, file);
  if (auto f = ResolvePath(folder, base)) return JoinPath(*f, file);
  return ToForwardSlashes(path);
}

bool IsRegularFile(const std::string& path) {
  // stat follows links, so a link to a regular file passes.
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path) { return Exists(path); }

namespace {

std::set<std::string>& LinkFreeDestinations() {
  // Built on first use, so it is ready even if it is needed while other static objects are still
  // being constructed.
  static std::set<std::string> paths;
  return paths;
}

// Closes a descriptor at the end of its scope.
struct FdHolder {
  int fd = -1;
  ~FdHolder() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

// Paths are compared letter for letter, so a destination must be remembered in the very spelling
// the writer will later use; "a/b" and "./a/b" are two entries.
void RememberLinkFreeDestination(const std::string& path) { LinkFreeDestinations().insert(path); }
bool IsLinkFreeDestination(const std::string& path) { return LinkFreeDestinations().count(path) > 0; }

// Returns a descriptor that the caller must close, or -1 with errno set. Without followLinks each
// component is opened from the one before it, because O_NOFOLLOW on a whole path would guard only
// its last component.
int OpenFolder(const std::string& folder, bool followLinks) {
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  const std::string named = folder.empty() ? std::string(".") : folder;
  if (followLinks) return ::open(named.c_str(), flags);
  int fd = ::open(named.front() == '/' ? "/" : ".", flags);
  size_t i = 0;
  while (fd >= 0 && i < named.size()) {
    size_t j = named.find('/', i);
    if (j == std::string::npos) j = named.size();
    const std::string part = named.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    const int next = ::openat(fd, part.c_str(), flags | O_NOFOLLOW);
    // close may overwrite errno, so the error of openat is kept across it; WriteFileAtomic picks
    // its message by it. On failure fd becomes -1, which ends the loop with nothing left open.
    const int err = errno;
    ::close(fd);
    fd = next;
    errno = err;
  }
  return fd;
}

namespace {

thread_local WriteRefusal t_lastRefusal = WriteRefusal::None;
std::vector<std::string>& ProtectedFiles() {
  static std::vector<std::string> files;
  return files;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  // Device and inode identify the file itself, so other spellings, links and hard links all
  // compare equal. A file that does not exist equals nothing, which is why callers compare the
  // text as well.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Read-only means that nobody has a write bit: 0444 is, 0644 is not.
bool ModeIsReadOnly(mode_t mode) { return S_ISREG(mode) && (mode & 0222) == 0; }

// A regular file this run may not write: marked read-only for everyone, or
// one the user running the program has no write permission for, or one on a
// write-protected drive (a rename needs only the folder's permission, so
// the system would let it be replaced).
bool MayNotWrite(int dirFd, const std::string& leaf, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return false;
  // Tested before the access check, because a privileged user passes that check even on a file
  // marked read-only.
  if (ModeIsReadOnly(st.st_mode)) return true;
  // AT_EACCESS asks for the effective user, whose rights the write will use. Other errors, such as
  // an entry that has just vanished, are no refusal.
  return ::faccessat(dirFd, leaf.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS);
}

// Whether the judgement refuses a write to path (entry as WriteRefusedWhy
// takes it); when it does, the refusal and its reason are recorded as
// FailWrite records them.
bool Refused(const std::string& path, int dirFd, const struct stat* entry, std::string* error) {
  std::string why;
  const WriteRefusal r = WriteRefusedWhy(path, dirFd, entry, &why);
  // FailWrite returns false, so its negation is true: the call records the refusal and also
  // completes the answer.
  return r != WriteRefusal::None && !FailWrite(error, r, why);
}

}  // namespace

WriteRefusal LastWriteRefusal() { return t_lastRefusal; }
void SetLastWriteRefusal(WriteRefusal why) { t_lastRefusal = why; }

// The first rule that applies gives the reason. A null entry skips the read-only rule, so a writer
// can ask by name before it opens the folder and again once it has the entry. The thread's last
// refusal is set on every call, to None when nothing objects.
WriteRefusal WriteRefusedWhy(const std::string& path, int dirFd, const struct stat* entry, std::string* why) {
  std::string text;
  WriteRefusal r = WriteRefusal::None;
  if (text = NameLengthProblem(path); !text.empty()) {
    r = WriteRefusal::NameTooLong;
  } else if (IsProtectedFile(path)) {
    r = WriteRefusal::Protected;
    text = "the file is in use by the running macro";
  } else if (IsOpenDocumentFile(path)) {
    r = WriteRefusal::Protected;
    text = "the file is the open document, which only saving the document replaces";
  } else if (entry != nullptr && MayNotWrite(dirFd, dirFd == AT_FDCWD ? path : FileNamePart(path), *entry)) {
    r = WriteRefusal::ReadOnly;
    // Message 388 itself: whatever a writer shows of the reason is what the
    // user is told of a read-only file.
    text = std::string(MessageText(kMsgAccessDenied));
  }
  t_lastRefusal = r;
  if (r != WriteRefusal::None && why) *why = std::move(text);
  return r;
}

WriteRefusal WriteRefusedWhy(const std::string& path, std::string* why) {
  struct stat st;
  // A target that does not exist yet is judged by its name alone.
  const bool found = !path.empty() && ::stat(path.c_str(), &st) == 0;
  return WriteRefusedWhy(path, AT_FDCWD, found ? &st : nullptr, why);
}

// Returns false so that a caller can report and leave in one statement. A nonzero err appends the
// system's text, as in "write failed: No space left on device"; zero leaves the message as it is.
bool FailWrite(std::string* error, WriteRefusal why, const std::string& what, int err) {
  t_lastRefusal = why;
  if (error) *error = err != 0 ? what + ": " + std::strerror(err) : what;
  return false;
}

// Returns 0 or the errno value of the failure. sizeBefore must be the file's length before the
// first of these bytes, since a failed write cuts the file back to it.
int WriteAllOrTakeBack(int fd, std::string_view bytes, long long sizeBefore, bool sync) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  int err = 0;
  while (left > 0 && err == 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing and reports no error would repeat forever, so it counts as a
      // full disk.
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // EINVAL means that this kind of file cannot be synced, not that data was lost.
  if (err == 0 && sync && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
  // What was added in part is taken back: the file is as it was.
  if (err != 0) (void)::ftruncate(fd, static_cast<off_t>(sizeBefore));
  return err;
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && MayNotWrite(AT_FDCWD, path, st);
}

std::string NameLengthProblem(const std::string& path) {
  const std::string leaf = FileNamePart(path);
  // The limit counts bytes, not characters: with a limit of 255, a name of 130 two-byte letters
  // has 260 bytes and is too long.
  if (leaf.size() > NAME_MAX)
    return "the name " + CutUtf8(leaf, 40) + "... is " + std::to_string(leaf.size()) + " bytes long; at most " +
           std::to_string(NAME_MAX) + " are allowed";
  // PATH_MAX includes the closing NUL, so a path of exactly that length is already too long and
  // the message names one less.
  if (path.size() >= PATH_MAX)
    return "the path is " + std::to_string(path.size()) + " bytes long; at most " + std::to_string(PATH_MAX - 1) +
           " are allowed";
  return {};
}

ScopedProtectedFile::ScopedProtectedFile(const std::string& path) : path_(path) {
  // The list may hold a path several times. Each scope adds one entry and removes one, so a file
  // stays protected until the last scope for it ends.
  if (!path_.empty()) ProtectedFiles().push_back(path_);
}

ScopedProtectedFile::~ScopedProtectedFile() {
  if (path_.empty()) return;
  auto& files = ProtectedFiles();
  // Searched from the back, so the newest entry for the path goes first. The iterator is not valid
  // after the erase, hence the break.
  for (auto it = files.end(); it != files.begin();) {
    --it;
    if (*it == path_) {
      files.erase(it);
      break;
    }
  }
}

bool IsProtectedFile(const std::string& path) {
  // Equal text also covers a protected file that does not exist yet; SameFile covers other
  // spellings of one that does.
  for (const std::string& p : ProtectedFiles())
    if (p == path || SameFile(p, path)) return true;
  return false;
}

namespace {
std::string (*g_openDocumentFile)() = nullptr;
// Document saves under way (a save may make a backup copy inside another).
int g_documentSaves = 0;
}  // namespace

void InstallOpenDocumentFile(std::string (*source)()) { g_openDocumentFile = source; }

bool IsOpenDocumentFile(const std::string& path) {
  // While a document save is under way the document's own file may be replaced, so the rule is
  // off. It is also off until a source has been installed.
  if (g_documentSaves > 0 || g_openDocumentFile == nullptr || path.empty()) return false;
  const std::string document = g_openDocumentFile();
  return !document.empty() && (document == path || SameFile(document, path));
}

// A count rather than a flag, so the end of an inner save does not bring the rule back while the
// outer one is still writing.
DocumentSaveScope::DocumentSaveScope() { ++g_documentSaves; }
DocumentSaveScope::~DocumentSaveScope() { --g_documentSaves; }

// Writes a temporary file beside the target, syncs it and renames it over the target, so a reader
// sees either the old content or the new, never a part. The temporary must be in the same folder
// because a rename cannot cross file systems. A failed write, sync, close or rename removes it and
// leaves the target untouched.
bool WriteFileAtomic(const std::string& pathNamed, std::string_view data, std::string* error,
                     const AtomicWriteOptions& options) {
  t_lastRefusal = WriteRefusal::None;
  // A link is resolved before anything else, because the rename would otherwise replace the link
  // and not the file it points to.
  const std::string path = options.FollowLink ? SaveTargetOf(pathNamed) : pathNamed;
  if (Refused(path, AT_FDCWD, nullptr, error)) return false;
  // Everything below happens in the folder opened once: a judged
  // destination's folders are opened without following a link.
  FdHolder folderFd{OpenFolder(FolderPart(path), !IsLinkFreeDestination(path))};
  if (folderFd.fd < 0) {
    const int e = errno;
    return FailWrite(
        error, WriteRefusal::Failed,
        e == ELOOP || e == ENOTDIR ? "a folder on the path was replaced by a link" : "cannot open the folder",
        e == ELOOP ? 0 : e);
  }
  const int dir = folderFd.fd;
  const std::string leaf = FileNamePart(path);
  // A path that ends in a slash has no file name.
  if (leaf.empty()) return FailWrite(error, WriteRefusal::Failed, "not a regular file");
  // What is at the name now, the name itself not followed: a regular file
  // is replaced keeping its mode, a link (of an auxiliary file) is replaced
  // as a new file, anything else is refused.
  struct stat st;
  bool keepMode = false;
  if (::fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISREG(st.st_mode)) keepMode = true;
    else if (!S_ISLNK(st.st_mode))
      return FailWrite(error, WriteRefusal::Failed, "not a regular file");
    // The second judgement has the entry and so can see a read-only file, which the rename itself
    // would not mind.
    if (!options.ReplaceReadOnly && Refused(path, dir, &st, error)) return false;
  }
  // Runs before this call has a temporary of its own, so it cannot take the new one away before it
  // is locked.
  RemoveStaleSaveTemporaries(path, ".tmp");
  // ".name.tmpXXXXXX" beside the target, made new (never an existing entry).
  std::string tmp;
  int fd = -1;
  static unsigned counter = 0;
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // The name needs only to be unlikely to exist, since O_EXCL rejects one that does. The counter
    // changes on each attempt, so a retry within the same second starts from another seed.
    unsigned long long seed = (static_cast<unsigned long long>(::getpid()) << 32) ^
                              static_cast<unsigned long long>(std::time(nullptr)) ^ (++counter * 2654435761ULL) ^
                              static_cast<unsigned long long>(std::clock());
    std::string suffix;
    for (int k = 0; k < 6; ++k) {
      suffix += kLetters[seed % 62];
      seed = seed / 62 + 0x9E3779B97F4A7C15ULL * (k + 1);
    }
    tmp = TemporaryNamePrefix(leaf, ".tmp") + suffix;
    fd = ::openat(dir, tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only a taken name is worth another try; a missing permission, for example, would fail each
    // time.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return FailWrite(error, WriteRefusal::Failed, "cannot create a temporary file", errno);
  // Held while the file is written: a save of the same target at the same
  // time leaves it alone (RemoveStaleSaveTemporaries takes only unlocked ones).
  ::flock(fd, LOCK_EX | LOCK_NB);
  // The mask can be read only by setting it, so it is put back at once. It is needed because
  // fchmod, unlike creating a file, does not apply it.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat source;
  // A given ModeOf file comes first and passes on only its read and write bits: 0775 with mask 022
  // gives 0644. Without one, a replaced file keeps its full mode, with no mask applied.
  if (!options.ModeOf.empty() && ::stat(options.ModeOf.c_str(), &source) == 0 && S_ISREG(source.st_mode)) {
    ::fchmod(fd, source.st_mode & 0666 & ~mask);
  } else if (keepMode) {
    // Owner and group first: a change of owner clears the set-id bits.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    ::fchmod(fd, st.st_mode & 07777);
  } else {
    // The temporary file was made private; give it the usual rights of a new file.
    ::fchmod(fd, 0666 & ~mask);
  }
  // Comes last so that it overrides the mode chosen above; mask 022 gives 0755.
  if (options.Executable) ::fchmod(fd, 0777 & ~mask);
  const char* p = data.data();
  size_t left = data.size();
  // For 10 bytes with a Midway callback, the first write asks for 5, the callback runs once 5 are
  // written, and the rest follows. A single byte has half 0, so the callback runs before it. Empty
  // data skips the loop and with it the callback.
  const size_t half = data.size() / 2;
  bool midwayCalled = !options.Midway;
  while (left > 0) {
    if (!midwayCalled && data.size() - left >= half) {
      midwayCalled = true;
      options.Midway();
    }
    // The first half in one piece when someone waits for the middle.
    const size_t chunk = !midwayCalled ? half - (data.size() - left) : left;
    ssize_t n = ::write(fd, p, chunk == 0 ? left : chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      ::unlinkat(dir, tmp.c_str(), 0);
      return FailWrite(error, WriteRefusal::Failed, "write failed", e);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The data must be on disk before the rename; after a crash the name could otherwise lead to a
  // file whose content never arrived.
  if (::fsync(fd) != 0 && errno != EINVAL) {
    int e = errno;
    ::close(fd);
    ::unlinkat(dir, tmp.c_str(), 0);
    return FailWrite(error, WriteRefusal::Failed, "write failed", e);
  }
  // Some file systems report a failed write only at close. The descriptor is not closed a second
  // time after an error.
  if (::close(fd) != 0) {
    int e = errno;
    ::unlinkat(dir, tmp.c_str(), 0);
    return FailWrite(error, WriteRefusal::Failed, "write failed", e);
  }
  // Both names are relative to the folder opened at the start, so a folder renamed or replaced
  // meanwhile does not redirect the result.
  if (::renameat(dir, tmp.c_str(), dir, leaf.c_str()) != 0) {
    int e = errno;
    ::unlinkat(dir, tmp.c_str(), 0);
    return FailWrite(error, WriteRefusal::Failed, "cannot replace the file", e);
  }
  return true;
}

namespace {

// Bytes no text file holds: NUL and the control characters other than tab,
// line feed, form feed, carriage return and the old end-of-file mark.
bool LooksBinary(std::string_view bytes) {
  // Bytes of 0x80 and above pass, so UTF-8 and 8-bit text both count as text. Plain letters in
  // UTF-16 carry NUL bytes and count as binary.
  for (unsigned char c : bytes)
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A) return true;
  return false;
}

}  // namespace

// Adds to the existing file in place, unlike WriteFileAtomic, so its inode, owner and mode stay.
// The old content is read in full first, because it decides whether the file is text, which
// character set the addition takes and whether a line break is needed. Nothing is written until
// all these checks have passed.
bool AppendToFile(const std::string& pathNamed, std::string_view text, std::string* error,
                  const AppendOptions& options) {
  t_lastRefusal = WriteRefusal::None;
  const std::string path = options.FollowLink ? SaveTargetOf(pathNamed) : pathNamed;
  if (Refused(path, AT_FDCWD, nullptr, error)) return false;
  FdHolder folderFd{OpenFolder(FolderPart(path), !IsLinkFreeDestination(path))};
  if (folderFd.fd < 0) return FailWrite(error, WriteRefusal::Failed, "cannot open the folder", errno);
  const std::string leaf = FileNamePart(path);
  struct stat st;
  if (::fstatat(folderFd.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)) {
    // Nothing there (or a link planted at a judged name, never followed):
    // the file is made new.
    AtomicWriteOptions exactly;
    // The link question is already settled in path; following again could lead to another file
    // than the one judged.
    exactly.FollowLink = false;
    return WriteFileAtomic(path, text, error, exactly);
  }
  if (!S_ISREG(st.st_mode)) return FailWrite(error, WriteRefusal::CannotAppend, "it is not a regular file");
  if (Refused(path, folderFd.fd, &st, error)) return false;
  // The entry may have changed since it was looked at: O_NOFOLLOW fails on a link and O_NONBLOCK
  // keeps a pipe from holding up the open.
  FdHolder file{::openat(folderFd.fd, leaf.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) return FailWrite(error, WriteRefusal::CannotAppend, "it cannot be read", errno);
  // Looks at the opened file itself. From here on st describes that file, and its size is the
  // length to return to if the write fails.
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
    return FailWrite(error, WriteRefusal::CannotAppend, "it is not a regular file");
  // Writing in place would change the content under the other names too.
  if (st.st_nlink > 1) return FailWrite(error, WriteRefusal::CannotAppend, "it has other names (a hard link)");
  // The whole file is held in memory below, so files over 1 GiB are turned away.
  if (st.st_size > (off_t{1} << 30)) return FailWrite(error, WriteRefusal::CannotAppend, "it is too large");
  std::string old(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < old.size()) {
    const ssize_t n = ::pread(file.fd, old.data() + got, old.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailWrite(error, WriteRefusal::CannotAppend, "it cannot be read", errno);
    // The file became shorter while it was read; what was read so far is used.
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  old.resize(got);
  if (LooksBinary(old)) return FailWrite(error, WriteRefusal::CannotAppend, "it holds binary data, not text");
  // Plain ASCII is valid UTF-8 as well, so such a file takes any addition as UTF-8.
  const bool utf8 = IsValidUtf8(old);
  // The callback gets the old text as UTF-8 whatever the file holds, and answers with a reason to
  // refuse or with nothing to go on.
  if (options.Continues) {
    const std::string why = options.Continues(utf8 ? old : Cp1252ToUtf8(old));
    if (!why.empty()) return FailWrite(error, WriteRefusal::CannotAppend, why);
  }
  std::string bytes;
  // An empty file, or one whose last byte is a line feed, gets no extra line break.
  if (options.OnNewLine && !old.empty() && old.back() != '\n') bytes = "\r\n";
  if (utf8) {
    bytes += text;
  } else {
    // An 8-bit file stays 8-bit: the text is added in that set, or not at all.
    const std::string lost = CharactersOutsideCp1252(text);
    // A single character that the set lacks, such as a Greek omega, refuses the whole text, so
    // nothing is replaced silently.
    if (!lost.empty())
      return FailWrite(error, WriteRefusal::CannotAppend, "it is 8-bit text, which cannot hold " + lost);
    bytes += Utf8ToCp1252(text);
  }
  if (const int e = WriteAllOrTakeBack(file.fd, bytes, st.st_size, true); e != 0)
    return FailWrite(error, WriteRefusal::Failed, "write failed", e);
  return true;
}

// Renames without replacing another entry. The exclusive rename of the system is tried first;
// where it is not supported, a regular file goes through a second name and anything else through a
// look at the target followed by a plain rename.
bool RenameEntry(const std::string& from, const std::string& to, std::string* error) {
  t_lastRefusal = WriteRefusal::None;
  // Both ends are judged, since a rename takes away the source as well as making the target.
  for (const std::string* p : {&from, &to})
    if (Refused(*p, AT_FDCWD, nullptr, error)) return false;
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    if (Refused(to, AT_FDCWD, &st, error)) return false;
    // The same entry in another spelling (letter case on a folder that
    // ignores it) is a rename of the name only.
    struct stat sf;
    if (::lstat(from.c_str(), &sf) != 0 || sf.st_dev != st.st_dev || sf.st_ino != st.st_ino)
      return FailWrite(error, WriteRefusal::TargetExists, "a file of that name exists");
  }
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return FailWrite(error, WriteRefusal::TargetExists, "a file of that name exists");
  // EINVAL and ENOSYS mean that the file system or kernel lacks this call, so the code below takes
  // over. Any other error is the real outcome.
  if (errno != EINVAL && errno != ENOSYS) return FailWrite(error, WriteRefusal::Failed, "cannot rename", errno);
#endif
  // A file system without the exclusive rename: a regular file gets its new
  // name as a second name first, which fails when the name is taken.
  if (::lstat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    if (::link(from.c_str(), to.c_str()) != 0)
      return FailWrite(error, errno == EEXIST ? WriteRefusal::TargetExists : WriteRefusal::Failed, "cannot rename",
                       errno);
    ::unlink(from.c_str());
    return true;
  }
  // A folder cannot be given a second name by link, so the target is looked for directly before
  // the rename.
  if (::lstat(to.c_str(), &st) == 0) return FailWrite(error, WriteRefusal::TargetExists, "a file of that name exists");
  if (::rename(from.c_str(), to.c_str()) != 0) return FailWrite(error, WriteRefusal::Failed, "cannot rename", errno);
  return true;
}

bool CopyFileTo(const std::string& from, const std::string& to, bool replace, std::string* error) {
  t_lastRefusal = WriteRefusal::None;
  struct stat st;
  if (!replace && ::lstat(to.c_str(), &st) == 0) {
    // A protected or read-only target is reported as such first, as that reason says more than
    // that the name is taken.
    if (Refused(to, AT_FDCWD, &st, error)) return false;
    return FailWrite(error, WriteRefusal::TargetExists, "a file of that name exists");
  }
  std::string data;
  if (!ReadWholeFile(from, data)) return FailWrite(error, WriteRefusal::Failed, "cannot read " + FileNamePart(from));
  AtomicWriteOptions options;
  options.FollowLink = false;
  // The copy gets the read and write bits of the source under the current mask; WriteFileAtomic
  // passes on no execute bits from it.
  options.ModeOf = from;
  return WriteFileAtomic(to, data, error, options);
}

bool DeleteEntry(const std::string& path, std::string* error) {
  t_lastRefusal = WriteRefusal::None;
  if (Refused(path, AT_FDCWD, nullptr, error)) return false;
  struct stat st;
  // lstat looks at the entry itself, so a link is deleted and not its target. remove also takes a
  // folder, provided it is empty.
  if (::lstat(path.c_str(), &st) != 0) return FailWrite(error, WriteRefusal::Failed, "cannot delete", errno);
  if (Refused(path, AT_FDCWD, &st, error)) return false;
  if (::remove(path.c_str()) != 0) return FailWrite(error, WriteRefusal::Failed, "cannot delete", errno);
  return true;
}

// On failure out is empty and errno tells the cause: EISDIR for a folder, EINVAL for another
// special file, EFBIG for a file over maxBytes.
bool ReadWholeFile(const std::string& path, std::string& out, std::size_t maxBytes) {
  out.clear();
  // Opened without waiting (a FIFO would wait for a writer) and read only
  // when it is a regular file: a device or a pipe never ends.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // Tested before the resize, so the limit also bounds the memory taken. The sign is tested first
  // because a negative size would turn into a huge unsigned one.
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    errno = EFBIG;
    return false;
  }
  // The size is taken once; bytes added to the file after this point are not read.
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.clear();
      return false;
    }
    if (n == 0) break;  // the file shrank while it was read
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  return true;
}

// Searches once and keeps the result, even an empty one. A valid ZOR_DATA_DIR comes first, then
// folders relative to the executable, then the source data folder if one was compiled in. A later
// change of the variable has no effect.
const std::string& ProgramFolder() {
  if (!g_programFolderSet) {
    g_programFolderSet = true;
    std::string found;
    if (const char* env = std::getenv("ZOR_DATA_DIR"); env && *env && IsDirectory(env)) {
      found = env;
    } else {
      std::string exe = ExecutableFolder();
      for (const char* rel : {"../share/zor", "data", "../data"}) {
        std::string cand = exe.empty() ? std::string() : JoinPath(exe, rel);
        if (!cand.empty() && IsDirectory(cand)) {
          found = cand;
          break;
        }
      }
#ifdef ZOR_SOURCE_DATA_DIR
      if (found.empty() && IsDirectory(ZOR_SOURCE_DATA_DIR)) found = ZOR_SOURCE_DATA_DIR;
#endif
    }
    g_programFolder = found;
  }
  return g_programFolder;
}

void SetProgramFolder(std::string folder) {
  g_programFolder = std::move(folder);
  // The flag is set even for an empty folder, so a folder given here, early or late, is not
  // overwritten by the search.
  g_programFolderSet = true;
}

namespace {
std::string g_shippedFolder;
}  // namespace

// Falls back to the program folder until another is set; setting an empty one brings the fallback
// back.
const std::string& ShippedDataFolder() { return g_shippedFolder.empty() ? ProgramFolder() : g_shippedFolder; }
void SetShippedDataFolder(std::string folder) { g_shippedFolder = std::move(folder); }

std::string UserFolder() {
  std::string base;
  // A relative XDG_CONFIG_HOME is ignored, and HOME with ".config" is used instead.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/') {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = JoinPath(h, ".config");
  } else {
    return {};
  }
  std::string dir = JoinPath(base, "zor");
  std::error_code ec;
  // The folder is made on demand. An error is not examined here, since the check below tells
  // whether a usable folder is there.
  fs::create_directories(dir, ec);
  return IsDirectory(dir) ? dir : std::string();
}

namespace {

// The list's spelling of a folder; "" when it does not exist.
std::string SearchFolderKey(std::string_view folder) {
  size_t b = folder.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  folder.remove_prefix(b);
  auto p = ResolvePath(folder);
  if (!p || !IsDirectory(*p)) return {};
  std::error_code ec;
  // One absolute, normalized spelling per folder lets the lists find duplicates by comparing text:
  // "data", "data/" and "./data" give the same key.
  fs::path abs = fs::absolute(*p, ec);
  std::string key = ec ? *p : abs.lexically_normal().string();
  if (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

bool Listed(const std::vector<std::string>& list, const std::string& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

}  // namespace

void AddSearchDirectory(std::string_view folder) {
  const std::string key = SearchFolderKey(folder);
  // A folder already listed keeps its place, so adding it again does not change the search order.
  if (key.empty() || Listed(g_searchFolders, key)) return;
  g_searchFolders.push_back(key);
}

void AddUserSearchDirectory(std::string_view folder) {
  const std::string key = SearchFolderKey(folder);
  if (key.empty()) return;
  // The two lists are checked separately: a folder that a document brought in first becomes the
  // user's too and then survives EndDocumentSearchFolders.
  if (!Listed(g_searchFolders, key)) g_searchFolders.push_back(key);
  if (!Listed(g_userSearchFolders, key)) g_userSearchFolders.push_back(key);
}

void MarkUserSearchFolders() {
  // Whatever is listed at the time of the call becomes the user's, so call this before a document
  // adds its own folders.
  for (const std::string& f : g_searchFolders)
    if (!Listed(g_userSearchFolders, f)) g_userSearchFolders.push_back(f);
}

void EndDocumentSearchFolders() {
  // Drops the folders that are not the user's; the others keep their order.
  std::erase_if(g_searchFolders, [](const std::string& f) { return !Listed(g_userSearchFolders, f); });
}

const std::vector<std::string>& SearchFolders() { return g_searchFolders; }
void ClearSearchFolders() {
  g_searchFolders.clear();
  g_userSearchFolders.clear();
}

// Finds an existing regular file, first as named and then in each search folder in turn. Quotes
// around the name are removed first. The word CLIPBOARD, in any letter case, is passed through as
// a name without looking for a file.
std::optional<std::string> LocateFile(std::string_view nameIn) {
  if (nameIn.empty()) return std::nullopt;
  std::string_view name = UnquoteView(nameIn);
  if (EqualNoCase(name, "CLIPBOARD")) return std::string(name);
  std::string file = FileNamePart(name);
  bool hasFolder = file.size() != name.size();
  if (hasFolder) {
    if (auto p = ResolvePath(name); p && IsRegularFile(*p)) return p;
  }
  // A name that ends in a separator or starts with '*' after its folder names no single file, so
  // the search folders are not tried.
  if (file.empty() || file.front() == '*') return std::nullopt;
  if (!hasFolder) {
    if (auto p = ResolvePath(name); p && IsRegularFile(*p)) return p;
  }
  // A relative name is also tried in each search folder; an absolute one only
  // where it points.
  bool absolute = IsSep(name.front()) || (name.size() > 1 && name[1] == ':');
  // A drive letter such as "C:" counts as absolute too.
  if (absolute) return std::nullopt;
  for (const auto& folder : g_searchFolders) {
    // Folders inside the name are kept: "sub\a.txt" with the search folder /lib finds
    // /lib/sub/a.txt. The first folder that has the file wins.
    if (auto p = ResolvePath(name, folder); p && IsRegularFile(*p)) return p;
  }
  return std::nullopt;
}

bool FileExistsOnPath(std::string_view name) { return LocateFile(name).has_value(); }

// Gives the time of last change as days since 1899-12-30 in local time, with the time of day as
// the fraction. A file that is missing or cannot be examined gives 0.0.
double GetFileDateTime(std::string_view name) {
  auto p = ResolvePath(UnquoteView(name));
  if (!p) return 0.0;
  struct stat st;
  if (::stat(p->c_str(), &st) != 0) return 0.0;
  time_t t = st.st_mtim.tv_sec;
  struct tm local;
  if (!localtime_r(&t, &local)) return 0.0;
  // tm_gmtoff is the offset in force on that date, summer time included. For t = 129600 at one
  // hour ahead, 133200 / 86400 + 25569 = 25570.5417, which is 13:00 on 1970-01-02.
  double secs = static_cast<double>(t) + static_cast<double>(local.tm_gmtoff) +
                static_cast<double>(st.st_mtim.tv_nsec) * 1e-9;
  return secs / 86400.0 + 25569.0;  // 25569 days from 1899-12-30 to 1970-01-01
}

bool CopyTextToClipboard(const std::string& text, bool /*emptyFirst*/) {
  // Empty text is refused and the clipboard keeps what it holds. The second argument has no
  // effect.
  if (text.empty()) return false;
  Clipboard().SetText(text);
  return true;
}

}  // namespace zor
