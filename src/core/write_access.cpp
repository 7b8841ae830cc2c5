#include "core/write_access.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>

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
// Folders the user allowed in the window, by document: a Yes lasts for the
// program's run and belongs to the document it was given to.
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

std::string WriteLandingFolder(const std::string& path) {
  // A link at the file's name is followed by the save (SaveTargetOf): the
  // write lands where the link finally points.
  const std::string target = SaveTargetOf(ToForwardSlashes(path));
  return ResolvedFolder(FolderPart(target));
}

bool FolderWithin(const std::string& folder, const std::string& root) {
  if (root.empty() || folder.empty()) return false;
  if (root == "/") return folder.front() == '/';
  return folder == root || (folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 &&
                            folder[root.size()] == '/');
}

bool WriteAllowedWithoutAsking(const std::string& path, const std::string& documentPath) {
  const std::string landing = WriteLandingFolder(path);
  auto within = [&](const std::string& folder) { return !folder.empty() && FolderWithin(landing, ResolvedFolder(folder)); };
  if (!documentPath.empty() && within(FolderPart(ToForwardSlashes(documentPath)).empty()
                                          ? std::string(".")
                                          : FolderPart(ToForwardSlashes(documentPath))))
    return true;
  for (const std::string& f : g_rules.AllowedFolders)
    if (within(f)) return true;
  for (const std::string& f : Preferences().WriteFolders)
    if (within(f)) return true;
  if (auto it = g_sessionFolders.find(DocumentKey(documentPath)); it != g_sessionFolders.end())
    for (const std::string& f : it->second)
      if (FolderWithin(landing, f)) return true;
  return false;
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

bool DocumentMayWrite(const std::string& path, const std::string& documentPathIn) {
  // Inside a macro a document started, every write is that document's, however
  // many documents the macro has opened since.
  const std::string documentPath = ActiveRun().DocumentMacro ? ActiveRun().DocumentMacroOwner : documentPathIn;
  if (g_usersOwnWrites > 0 || WriteAllowedWithoutAsking(path, documentPath)) return true;
  const std::string landing = WriteLandingFolder(path);
  const std::string question = "This document wants to write " + path + ".  Allow writing into " + landing +
                               " for this document?";
  const int answer = [&] {
    UserWait wait;
    return Alerts().AskToAllowWriting(question);
  }();
  if (answer == kModalYes) {
    g_sessionFolders[DocumentKey(documentPath)].push_back(landing);
    return true;
  }
  StoredMessageText = path + " was not written: a document writes only in its own folder unless the folder is "
                      "allowed (zor-cli --allow-write DIR, zor /ALLOWWRITE=DIR, or the preferences).";
  SetError(kMsgStoredText);
  return false;
}

bool MacroMayWrite(const std::string& path) {
  if (!ActiveRun().DocumentMacro) return true;
  return DocumentMayWrite(path, ActiveRun().DocumentMacroOwner);
}

void ForgetAllowedWriteFolders() { g_sessionFolders.clear(); }

}  // namespace zor
