#include "core/write_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <filesystem>
#include <map>

#include "core/document_resets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/work_clock.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/save_target.h"

namespace zor {

namespace fs = std::filesystem;

namespace {

// The run's rules: one program run has one command line.
WriteAccessRules g_rules;
// Folders the user allowed in the window, by document: a Yes belongs to the
// document it was given to and lasts while that document stays open; another
// document opened later, even one read from the same name, is asked again.
std::map<std::string, std::vector<std::string>> g_sessionFolders;

std::string WithoutTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The folder resolved as far as it exists (links, "." and ".."), the rest
// appended lexically; absolute.
std::string ResolvedFolder(const std::string& folderIn) {
  std::error_code ec;
  fs::path folder = fs::absolute(folderIn.empty() ? fs::path(".") : fs::path(ToForwardSlashes(folderIn)), ec);
  if (ec) return WithoutTrailingSlash(ToForwardSlashes(folderIn));
  fs::path resolved = fs::weakly_canonical(folder, ec);
  if (ec) resolved = folder.lexically_normal();
  return WithoutTrailingSlash(resolved.string());
}

std::string DocumentKey(const std::string& documentPath) {
  return documentPath.empty() ? std::string() : ResolvedFolder(documentPath);
}

}  // namespace

WriteAccessRules& WriteAccess() { return g_rules; }

namespace {

// The parts of a path between its '/'s, empty ones left out.
std::deque<std::string> PathParts(const std::string& path) {
  std::deque<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) parts.emplace_back(path, i, j - i);
    i = j + 1;
  }
  return parts;
}

std::string ParentOf(const std::string& folder) {
  const size_t slash = folder.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : folder.substr(0, slash);
}

// The name as an absolute path: relative names from base (the working folder
// when empty), matched as a write matches existing files.
std::string AbsoluteWriteName(std::string_view name, std::string_view base) {
  std::string path = ResolveForWrite(name, base);
  if (!path.empty() && path.front() == '/') return path;
  const std::string from = base.empty() ? CurrentFolder() : AbsolutePath(base);
  return path.empty() ? from : JoinPath(from, path);
}

// Walks the absolute path part by part as the system does, following every
// link (at most kMaxWriteLinks in all); with followLast false a link at the
// last part is left as it is. Parts that do not exist are taken as written.
std::optional<std::string> FollowToEnd(const std::string& absolute, bool followLast) {
  std::deque<std::string> todo = PathParts(absolute);
  std::string cur = "/";
  int links = 0;
  while (!todo.empty()) {
    const std::string part = std::move(todo.front());
    todo.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      cur = ParentOf(cur);
      continue;
    }
    const std::string next = cur == "/" ? "/" + part : cur + "/" + part;
    struct stat st;
    if (::lstat(next.c_str(), &st) != 0) {
      // Not there (or below a file): written as named, the write then fails
      // or creates it. Anything else cannot be judged.
      if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
      cur = next;
      continue;
    }
    if (!S_ISLNK(st.st_mode) || (!followLast && todo.empty())) {
      cur = next;
      continue;
    }
    if (++links > kMaxWriteLinks) return std::nullopt;
    std::vector<char> buf(PATH_MAX + 1);
    const ssize_t n = ::readlink(next.c_str(), buf.data(), buf.size() - 1);
    if (n <= 0) return std::nullopt;
    const std::string target(buf.data(), static_cast<size_t>(n));
    if (target.front() == '/') cur = "/";
    std::deque<std::string> more = PathParts(target);
    todo.insert(todo.begin(), more.begin(), more.end());
  }
  return cur;
}

}  // namespace

std::optional<std::string> WriteDestination(std::string_view name, std::string_view base) {
  return FollowToEnd(AbsoluteWriteName(name, base), true);
}

std::optional<std::string> WriteEntry(std::string_view name, std::string_view base) {
  return FollowToEnd(AbsoluteWriteName(name, base), false);
}

std::string WriteLandingFolder(const std::string& path) {
  const std::optional<std::string> target = WriteDestination(path);
  if (!target) return {};
  return *target == "/" ? *target : ParentOf(*target);
}

bool FolderWithin(const std::string& folder, const std::string& root) {
  if (root.empty() || folder.empty()) return false;
  if (root == "/") return folder.front() == '/';
  return folder == root || (folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 &&
                            folder[root.size()] == '/');
}

namespace {

// Whether a write into the resolved folder landing is allowed without asking;
// withSession: the folders a Yes allowed for the document count too.
bool LandingAllowed(const std::string& landing, const std::string& documentPath, bool withSession = true) {
  auto within = [&](const std::string& folder) { return !folder.empty() && FolderWithin(landing, ResolvedFolder(folder)); };
  if (!documentPath.empty() && within(FolderPart(ToForwardSlashes(documentPath)).empty()
                                          ? std::string(".")
                                          : FolderPart(ToForwardSlashes(documentPath))))
    return true;
  for (const std::string& f : g_rules.AllowedFolders)
    if (within(f)) return true;
  for (const std::string& f : Preferences().WriteFolders)
    if (within(f)) return true;
  if (!withSession) return false;
  if (auto it = g_sessionFolders.find(DocumentKey(documentPath)); it != g_sessionFolders.end())
    for (const std::string& f : it->second)
      if (FolderWithin(landing, f)) return true;
  return false;
}

}  // namespace

bool WriteAllowedWithoutAsking(const std::string& path, const std::string& documentPath) {
  return LandingAllowed(WriteLandingFolder(path), documentPath);
}

namespace {
int g_usersOwnWrites = 0;
}  // namespace

UsersOwnWrites::UsersOwnWrites(bool own) : own_(own) {
  if (own_) ++g_usersOwnWrites;
}
UsersOwnWrites::~UsersOwnWrites() {
  if (own_) --g_usersOwnWrites;
}

namespace {

// Judges a write into landing (a resolved folder) shown as path.
bool FolderMayBeWritten(const std::string& path, const std::string& landing, const std::string& documentPath) {
  if (g_usersOwnWrites > 0 || LandingAllowed(landing, documentPath)) return true;
  const std::string question = "This document wants to write " + path + ".  Allow writing into " + landing +
                               " for this document?";
  const int answer = [&] {
    UserWait wait;
    return Alerts().AskToAllowWriting(question);
  }();
  if (answer == kModalYes) {
    static const bool forgottenWithTheDocument = (RegisterDocumentReset(ForgetAllowedWriteFolders), true);
    (void)forgottenWithTheDocument;
    g_sessionFolders[DocumentKey(documentPath)].push_back(landing);
    return true;
  }
  StoredMessageText = path + " was not written: a document writes only in its own folder unless the folder is "
                      "allowed (zor-cli --allow-write DIR, zor /ALLOWWRITE=DIR, or the preferences).";
  SetError(kMsgStoredText);
  return false;
}

void RefuseUnresolved(std::string_view name, std::string_view base) {
  // A name too long for the system (the file's or a folder's) cannot be
  // followed either: said as what it is.
  const std::string absolute = AbsoluteWriteName(name, base);
  std::string why = NameLengthProblem(absolute);
  for (const std::string& part : PathParts(absolute))
    if (why.empty()) why = NameLengthProblem(part);
  if (!why.empty()) {
    SetLastWriteRefusal(WriteRefusal::NameTooLong);
    ReportWriteFailure(std::string(name), why);
    return;
  }
  SetPlaceholder(1, name);
  SetPlaceholder(2, std::to_string(kMaxWriteLinks));
  SetError(kMsgWriteLinksUnresolved);
}

bool MacroJudged() { return ActiveRun().DocumentMacro; }

}  // namespace

std::optional<std::string> DocumentWriteTarget(std::string_view name, const std::string& documentPath,
                                               std::string_view base) {
  const std::optional<std::string> target = WriteDestination(name, base);
  if (!target) {
    RefuseUnresolved(name, base);
    return std::nullopt;
  }
  // Inside a macro a document started, every write is that document's, however
  // many documents the macro has opened since.
  const std::string& judgedFor = MacroJudged() ? ActiveRun().DocumentMacroOwner : documentPath;
  if (!FolderMayBeWritten(*target, ParentOf(*target), judgedFor)) return std::nullopt;
  RememberLinkFreeDestination(*target);
  return target;
}

std::optional<std::string> MacroWriteTarget(std::string_view name, std::string_view base) {
  if (MacroJudged()) return DocumentWriteTarget(name, ActiveRun().DocumentMacroOwner, base);
  const std::optional<std::string> target = WriteDestination(name, base);
  if (!target) RefuseUnresolved(name, base);
  else RememberLinkFreeDestination(*target);
  return target;
}

namespace {

// Judges a change (deleting or renaming) of the entries in a document's macro:
// entries inside the folders the document may always write into pass; any
// other is asked for each time, as what it does, and a Yes covers this
// change only (never a folder, as a write's Yes does).
bool ChangeMayBeMade(const std::vector<std::string>& entries, const std::string& what, const std::string& refused) {
  if (!MacroJudged() || g_usersOwnWrites > 0) return true;
  const std::string& documentPath = ActiveRun().DocumentMacroOwner;
  bool allowed = true;
  for (const std::string& e : entries) allowed = allowed && LandingAllowed(ParentOf(e), documentPath, false);
  if (allowed) return true;
  const int answer = [&] {
    UserWait wait;
    return Alerts().AskToAllowWriting("This document wants to " + what + ".  Allow it?");
  }();
  if (answer == kModalYes) return true;
  StoredMessageText = refused + ": a document deletes and renames files outside its own folder only when the "
                                "user agrees to each change.";
  SetError(kMsgStoredText);
  return false;
}

std::optional<std::string> ChangedEntry(std::string_view name, std::string_view base) {
  const std::optional<std::string> entry = WriteEntry(name, base);
  if (!entry) RefuseUnresolved(name, base);
  return entry;
}

}  // namespace

std::optional<std::string> MacroDeleteTarget(std::string_view name, std::string_view base) {
  const std::optional<std::string> entry = ChangedEntry(name, base);
  if (!entry || !ChangeMayBeMade({*entry}, "delete " + *entry, *entry + " was not deleted")) return std::nullopt;
  return entry;
}

std::optional<std::pair<std::string, std::string>> MacroRenameTargets(std::string_view from, std::string_view to,
                                                                      std::string_view base) {
  const std::optional<std::string> source = ChangedEntry(from, base);
  if (!source) return std::nullopt;
  const std::optional<std::string> target = ChangedEntry(to, base);
  if (!target || !ChangeMayBeMade({*source, *target}, "rename " + *source + " to " + *target,
                                  *source + " was not renamed"))
    return std::nullopt;
  return std::make_pair(*source, *target);
}

std::optional<std::string> ProposedNameWriteTarget(const std::string& chosen, const std::string& dialogFolder,
                                                   const std::string& documentPath) {
  const auto normal = [](const std::string& path) {
    return WithoutTrailingSlash(fs::path(ToForwardSlashes(path)).lexically_normal().string());
  };
  // The user's own file is answered as a save to it lands (a link at its
  // name followed), so that either answer is written exactly as it stands.
  if (chosen.empty()) return chosen;
  if (documentPath.empty() || normal(FolderPart(AbsolutePath(chosen))) != normal(AbsolutePath(dialogFolder)))
    return SaveTargetOf(chosen);
  return DocumentWriteTarget(chosen, documentPath, dialogFolder);
}

std::optional<std::string> ChosenSaveTarget(const std::string& chosen, const std::string& documentPath) {
  if (chosen.empty() || documentPath.empty()) return chosen;
  const auto normal = [](const std::string& path) {
    return WithoutTrailingSlash(fs::path(ToForwardSlashes(path)).lexically_normal().string());
  };
  const std::string documentFolder = FolderPart(AbsolutePath(documentPath));
  const std::string pickedFolder = normal(FolderPart(AbsolutePath(chosen)));
  if (documentFolder.empty() || (!FolderWithin(pickedFolder, normal(documentFolder)) &&
                                 !FolderWithin(pickedFolder, ResolvedFolder(documentFolder))))
    return chosen;
  struct stat st;
  const bool linkAtName = ::lstat(chosen.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  if (!linkAtName && WriteAllowedWithoutAsking(chosen, documentPath)) return chosen;
  return DocumentWriteTarget(chosen, documentPath);
}

void ForgetAllowedWriteFolders() { g_sessionFolders.clear(); }

namespace {

std::string RefusalText(const std::string& name, const std::string& why) {
  switch (LastWriteRefusal()) {
    case WriteRefusal::CannotAppend:
      return "Cannot append to " + name + ": " + why + ".  Nothing was written.";
    case WriteRefusal::NameTooLong:
    case WriteRefusal::Protected:
    case WriteRefusal::TargetExists:
      return "Cannot write " + name + ": " + why + ".  Nothing was written.";
    default:
      return {};
  }
}

}  // namespace

std::string WriteFailureText(const std::string& name, const std::string& why) {
  if (LastWriteRefusal() == WriteRefusal::ReadOnly) return LoadMessage(kMsgAccessDenied) + "  (" + name + ")";
  if (std::string t = RefusalText(name, why); !t.empty()) return t;
  SetPlaceholder(1, name);
  std::string t = LoadMessage(kMsgCannotWrite);
  return why.empty() ? t : t + "  (" + why + ")";
}

void ReportWriteFailure(const std::string& name, const std::string& why) {
  // The first error of a statement stands (SetError keeps it): its text too.
  if (ErrorState > 0) return;
  // A failure without a reason is the "cannot write" message itself.
  if (LastWriteRefusal() != WriteRefusal::ReadOnly && RefusalText(name, why).empty() && why.empty()) {
    SetPlaceholder(1, name);
    SetError(kMsgCannotWrite);
    return;
  }
  StoredMessageText = WriteFailureText(name, why);
  SetError(kMsgStoredText);
}

}  // namespace zor
