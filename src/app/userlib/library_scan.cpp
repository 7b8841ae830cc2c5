/*
 * Walks the user-library folders at start-up, hands the library files it meets to
 * LoadExternalLibrary, and keeps the manager file in step with what is on disk. ReadExternals
 * drives it: a Scanner first reads the manager lines, then scans the folders recursively, marking
 * the lines it meets and adding new ones, and finally writes the lines back. The scanner's sets of
 * canonical folder paths end link cycles and tell a deleted file from a folder that was never
 * listed. The incompressible catalogue is a separate pass that fills two static lists.
 */
#include "app/userlib/library_scan.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "app/userlib/outside_loader.h"
#include "core/abort.h"
#include "core/binio.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/textutil.h"

namespace zor {

namespace {

constexpr size_t kMaxLineBytes = 1024;
constexpr size_t kMaxFileBytes = size_t{4} << 20;

// Resolves links and relative parts, so that one folder reached by two routes compares equal.
// Empty means the path does not exist or cannot be resolved.
std::string Canonical(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) != nullptr) return buf;
  return {};
}

struct Entry {
  std::string name;
  bool folder = false;
};

// The entries of a folder (symbolic links followed), names beginning with
// '.' left out, sorted by name without regard to case. false when the folder
// cannot be read.
bool ListFolder(const std::string& folder, std::vector<Entry>& out) {
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return false;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    struct stat st{};
    // stat follows links, so a link whose target is gone fails here and is left out.
    if (::stat(JoinPath(folder, name).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      out.push_back({name, true});
    } else if (S_ISREG(st.st_mode)) {
      out.push_back({name, false});
    }
  }
  ::closedir(d);
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    const std::string ua = UpperCase(a.name), ub = UpperCase(b.name);
    // Names equal but for case are ordered by their exact bytes, so the load order does not depend
    // on the order readdir happens to give.
    return ua != ub ? ua < ub : a.name < b.name;
  });
  return true;
}

// One line of the manager file as it was read, with a mark set once the scan meets its file.
struct ManagerLine {
  std::string text;
  bool found = false;
};

// Holds the state of one start-up scan. UseManager must come before the first Scan, because
// Allowed lets everything load until then, and Finish comes last. The folders and the result are
// held by reference and must outlive the scanner.
class Scanner {
 public:
  Scanner(const UserLibraryFolders& folders, StartupLoad& result) : folders_(folders), result_(result) {}

  void UseManager(const std::string& path) {
    managerPath_ = path;
    useManager_ = true;
    for (std::string& l : ReadLibraryManagerLines(path)) lines_.push_back({std::move(l), false});
    // A damaged file is told and kept as it is, for the user to mend: its
    // sound lines still count, but the scan does not write it back.
    if (const int bad = DamagedLibraryManagerLine(path); bad > 0) {
      keepFile_ = true;
      Alert(path + " is damaged: line " + std::to_string(bad) +
                " is not a library file name followed by Y or N.  Its other lines are used and the file is "
                "left as it is.",
            kAlertWarning, true);
    }
  }

  void Scan(const std::string& folder) {
    if (folder.empty() || folders_.SkipFiles) return;
    const std::string here = Canonical(folder);
    // The folder is entered in the set before its subfolders are walked, so a link back to an
    // ancestor resolves to a known path and stops here.
    if (here.empty() || !visited_.insert(here).second) return;
    std::vector<Entry> entries;
    if (!ListFolder(here, entries)) {
      visited_.erase(here);  // not scanned: its lines stay
      return;
    }
    // Recorded only after a successful listing: Dropped takes an unmarked line of a scanned folder
    // to mean that its file was deleted.
    scanned_.insert(here);
    if (!folders_.Distributable) ScanTextbook(here, entries);
    // Runs one pass per extension, so the folder's .DLL files load before its .DLP files whatever
    // their names, and its .LIB files come after all four kinds.
    for (const char* ext : {".DLL", ".DLP", ".DLF", ".FDL"}) ScanKind(here, entries, ext);
    ScanLibraries(here, entries);
    for (const Entry& e : entries)
      if (e.folder) Scan(JoinPath(here, e.name));
  }

  void MarkSystemScanned() { systemScanned_ = true; }

  void Finish() {
    if (!useManager_ || keepFile_) return;
    std::vector<std::string> kept;
    for (const ManagerLine& l : lines_) {
      if (!l.found && Dropped(l.text)) continue;
      kept.push_back(l.text);
    }
    if (!WriteLibraryManagerLines(managerPath_, kept)) {
      // The user hears of a failed write only when the file's folder exists; with no such folder
      // the error is just cleared.
      if (IsDirectory(FolderPart(managerPath_))) Alert(LoadMessage(ErrorState), kAlertError, true);
      ClearError();
    }
  }

 private:
  // Marks the file's line as found; answers whether the file is to load.
  bool Allowed(const std::string& key) {
    if (!useManager_) return true;
    // A line is matched as a whole, path and flag together, without regard to case: the file
    // /u/A.LIB matches "/u/a.lib y" as well as "/u/A.LIB N".
    const std::string uy = UpperCase(key + " Y"), un = UpperCase(key + " N");
    bool no = false, yes = false;
    for (ManagerLine& l : lines_) {
      const std::string u = UpperCase(TrimBlanks(l.text));
      if (u == un) {
        l.found = true;
        no = true;
      } else if (u == uy) {
        l.found = true;
        yes = true;
      }
    }
    // N wins when the file holds both flags for one path. Both lines have been marked as found by
    // now, so neither is dropped.
    if (no) return false;
    // The new line starts out as found; otherwise Finish would take its file for a deleted one and
    // drop the line again.
    if (!yes) lines_.push_back({key + " Y", true});
    return true;
  }

  // A line that was not found goes when its folder was scanned (the file is
  // gone from it) or no longer exists; lines of folders not scanned stay.
  bool Dropped(const std::string& line) const {
    const std::string t = TrimBlanks(line);
    if (t.size() <= 2) return true;
    // The path is what precedes the flag and its blank: "/u/A.LIB Y" gives "/u/A.LIB", whose
    // folder "/u" is then looked up.
    const std::string path = TrimRightBlanks(std::string_view(t).substr(0, t.size() - 2));
    const std::string folderPath = FolderPart(path);
    const std::string folder = Canonical(folderPath);
    if (folder.empty()) {
      // A folder that is gone drops its lines; one that cannot be reached
      // (a removable disk, permissions) keeps them.
      struct stat st{};
      return ::stat(folderPath.c_str(), &st) != 0 && errno == ENOENT;
    }
    return scanned_.count(folder) > 0;
  }

  void ScanTextbook(const std::string& folder, const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
      if (e.folder || UpperCase(FileExtension(e.name)) != ".TXB") continue;
      const std::string path = JoinPath(folder, e.name);
      if (Allowed(path)) {
        result_.TextbookFiles.push_back(path);
        // Each folder with an accepted index overwrites the name, so the folder scanned last
        // decides the menu.
        result_.TextbookFileName = path;
      }
      // Leaves after the first index by sorted name, also when the manager file refused it: with
      // A.TXB set to N, B.TXB beside it is not tried.
      return;  // one per folder
    }
  }

  // The extension must be passed in upper case with its dot, since only the file's side of the
  // comparison is converted.
  void ScanKind(const std::string& folder, const std::vector<Entry>& entries, const char* ext) {
    for (const Entry& e : entries) {
      if (e.folder || UpperCase(FileExtension(e.name)) != ext) continue;
      const std::string path = JoinPath(folder, e.name);
      if (Allowed(path)) LoadExternalLibrary(path, false, LibraryRequest::Scan);
    }
  }

  void ScanLibraries(const std::string& folder, const std::vector<Entry>& entries) {
    // The visited set stops a second scan of the same folder, but not of a different ZOR_SYSTEM
    // folder, such as one below the user's USERLIB; once the program's own has been scanned, the
    // .LIB files of such a folder are passed over here.
    if (systemScanned_ && UpperCase(folder).find("ZOR_SYSTEM") != std::string::npos) return;
    FormatInfoRec& o = FormatInfo();
    const bool heldAllowEqual = o.AllowEqual;
    // Switched on while the .LIB files load and put back afterwards, so the scan leaves the
    // setting as it found it.
    o.AllowEqual = true;
    for (const Entry& e : entries) {
      if (e.folder || UpperCase(FileExtension(e.name)) != ".LIB") continue;
      const std::string path = JoinPath(folder, e.name);
      if (Allowed(path)) LoadExternalLibrary(path, false, LibraryRequest::Scan);
    }
    o.AllowEqual = heldAllowEqual;
  }

  const UserLibraryFolders& folders_;
  StartupLoad& result_;
  bool useManager_ = false;
  bool keepFile_ = false;  // a damaged file: told, and never written back
  bool systemScanned_ = false;
  std::string managerPath_;
  std::vector<ManagerLine> lines_;
  std::set<std::string> visited_, scanned_;
};

// The first category is the fixed "All Data"; scanned folders are appended after it. The list is a
// function-local static, so it is built on first use.
std::vector<std::string>& Categories() {
  static std::vector<std::string> v{"All Data"};
  return v;
}
std::vector<std::string>& Names() {
  static std::vector<std::string> v;
  return v;
}

// "all data" -> "All Data": the first letter and the letter after the first
// blank in upper case, the rest in lower case.
std::string CategoryName(const std::string& folderName) {
  std::string s = LowerCase(folderName);
  if (!s.empty()) s[0] = UpperAscii(s[0]);
  if (size_t b = s.find(' '); b != std::string::npos && b + 1 < s.size()) s[b + 1] = UpperAscii(s[b + 1]);
  return s;
}

void ScanIncompressibleFolder(const std::string& folder) {
  std::vector<Entry> entries;
  if (!ListFolder(folder, entries)) return;
  bool any = false;
  for (const Entry& e : entries) {
    if (e.folder) continue;
    const std::string uc = UpperCase(e.name);
    const size_t at = uc.find(".LKT");
    if (at == std::string::npos) continue;
    // The category is added on the first .LKT file, so a folder without one gives no empty
    // category.
    if (!any) Categories().push_back(CategoryName(FileNamePart(folder)));
    any = true;
    // Cuts the four characters of the extension out wherever they stand: "Water.lkt" gives
    // "Water", and "Glycol.LKT.old" gives "Glycol.old".
    Names().push_back(e.name.substr(0, at) + e.name.substr(at + 4));
  }
}

}  // namespace

std::string LibraryManagerPath(const std::string& userFolder) {
  if (userFolder.empty()) return {};
  // An existing folder is used in the spelling it has on disk; when there is none, the plain
  // joined path stands in, so the caller still gets a path to write to.
  const std::string lib = ResolvePath("USERLIB", userFolder).value_or(JoinPath(userFolder, "USERLIB"));
  return ResolveForWrite(JoinPath(lib, "LibraryManager.txt"));
}

int DamagedLibraryManagerLine(const std::string& path) {
  std::string bytes;
  // A file that cannot be read counts as sound, so a missing file brings no warning.
  if (path.empty() || !ReadWholeFile(path, bytes, kMaxFileBytes)) return 0;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  int lineNo = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    // Splits at LF alone and counts blank lines too, so the number matches the line an editor
    // shows. A CR inside a line, not before its LF, is then caught as a control byte.
    size_t j = bytes.find('\n', i);
    if (j == std::string::npos) j = bytes.size();
    ++lineNo;
    std::string line = bytes.substr(i, j - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    i = j + 1;
    // Compared as unsigned, because bytes of 0x80 and above may be negative as char and would pass
    // for control bytes in accented names.
    for (const char c : line)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return lineNo;
    const std::string t = TrimBlanks(line);
    if (t.empty()) continue;
    const char last = UpperAscii(t.back());
    // The shortest sound line has three characters, such as "a Y". "A.libY" is reported, because
    // the character before its flag is not a blank or tab.
    if (t.size() < 3 || (last != 'Y' && last != 'N') || (t[t.size() - 2] != ' ' && t[t.size() - 2] != '\t'))
      return lineNo;
  }
  return 0;
}

std::vector<std::string> ReadLibraryManagerLines(const std::string& path) {
  std::string bytes;
  if (path.empty() || !ReadWholeFile(path, bytes, kMaxFileBytes)) return {};
  // Without this the three mark bytes would become part of the first path, and that line would
  // match no file.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  const std::string text = IsValidUtf8(bytes) ? bytes : Cp1252ToUtf8(bytes);
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find_first_of("\r\n", i);
    if (j == std::string::npos) j = text.size();
    std::string line = text.substr(i, std::min(j - i, kMaxLineBytes));
    // Blank lines are left out, but the others keep their own spacing; Allowed and Dropped trim a
    // copy when they compare.
    if (!TrimBlanks(line).empty()) lines.push_back(std::move(line));
    i = j + 1;
  }
  return lines;
}

bool WriteLibraryManagerLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  if (!path.empty() && WriteFileAtomic(path, text)) return true;
  SetPlaceholder(1, path);
  SetError(kMsgSaveFailed);
  return false;
}

UserLibraryFolders DefaultUserLibraryFolders() {
  UserLibraryFolders f;
  f.ProgramFolder = ProgramFolder();
  f.UserFolder = UserFolder();
  const auto& prefs = Preferences().Folders;
  if (prefs.size() > 1 && !prefs[1].empty()) {
    const auto found = ResolvePath(prefs[1]);
    if (found && IsDirectory(*found)) {
      // The trusted folders are canonical paths, so the preference's folder is canonicalised for
      // the comparison while the path as found is what gets stored.
      for (const std::string& t : TrustedLibraryFolders())
        if (Canonical(*found) == t) f.ExtraFolder = *found;
    }
  }
  f.SkipFiles = CtrlKeyDown();
  f.Distributable = DistributableMode;
  return f;
}

// Runs the load in a fixed order: manager file, system folder, the program's USERLIB, the user's
// USERLIB, the extra folder. Since the last textbook index wins, one in the user's folders takes
// precedence over one of the program.
StartupLoad ReadExternals(const UserLibraryFolders& folders) {
  StartupLoad result;
  Scanner scanner(folders, result);
  const std::string manager = LibraryManagerPath(folders.UserFolder);
  if (folders.ManagerFileUsable && !manager.empty()) {
    scanner.UseManager(manager);
    result.ManagerInUse = true;
  }
  const bool heldDistributable = DistributableMode;
  // Off while libraries load and restored after the scans. The scanner is not affected, as it
  // reads the copy held in the folders argument.
  DistributableMode = false;
  if (!folders.ProgramFolder.empty()) {
    if (auto sys = ResolvePath("USERLIB/ZOR_SYSTEM", folders.ProgramFolder); sys && IsDirectory(*sys)) {
      scanner.Scan(*sys);
      scanner.MarkSystemScanned();
    }
    // This folder contains ZOR_SYSTEM, which was scanned just above and is passed over now because
    // its canonical path has been visited.
    if (auto lib = ResolvePath("USERLIB", folders.ProgramFolder); lib && IsDirectory(*lib)) scanner.Scan(*lib);
  }
  if (!folders.UserFolder.empty())
    if (auto lib = ResolvePath("USERLIB", folders.UserFolder); lib && IsDirectory(*lib)) scanner.Scan(*lib);
  if (!folders.ExtraFolder.empty() && IsDirectory(folders.ExtraFolder)) scanner.Scan(folders.ExtraFolder);
  DistributableMode = heldDistributable;
  ScanIncompressibleLibrary(folders.ProgramFolder);
  // Gathers the help files of what is loaded, so it has to follow the scans.
  BuildLibraryHelpList();
  // Must follow every scan: it drops lines by what the scans marked and writes the lines they
  // added.
  scanner.Finish();
  ActiveRun().LoadingLibrary = false;
  // The folders of the user's libraries stay in the search list whatever
  // documents come and go.
  MarkUserSearchFolders();
  return result;
}

const std::vector<std::string>& IncompressibleCategories() { return Categories(); }
const std::vector<std::string>& IncompressibleNames() { return Names(); }

void ScanIncompressibleLibrary(const std::string& programFolder) {
  // Both lists are reset before any early return, so a repeated call adds no duplicates and a
  // missing folder leaves just "All Data".
  Names().clear();
  Categories().assign({"All Data"});
  if (programFolder.empty()) return;
  const auto top = ResolvePath("USERLIB/ZOR_SYSTEM/INCOMPRESSIBLE", programFolder);
  if (!top || !IsDirectory(*top)) return;
  // The top folder comes first and its direct subfolders follow in sorted order; deeper levels are
  // not visited.
  ScanIncompressibleFolder(*top);
  std::vector<Entry> entries;
  if (!ListFolder(*top, entries)) return;
  for (const Entry& e : entries)
    if (e.folder) ScanIncompressibleFolder(JoinPath(*top, e.name));
}

}  // namespace zor
