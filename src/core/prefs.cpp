#include "core/prefs.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <utility>

#include "core/binio.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/paths.h"
#include "core/textutil.h"

namespace zor {

std::string PreferencesFileName;
std::string DefaultVarInfoFileName;
bool DistributableMode = false;

namespace {

// The first reserved byte of a file that carries the write-folder list: a
// file cut before the list is then told from one written without it.
constexpr uint8_t kWriteFoldersFollowMark = 1;

PreferenceItems g_items;
IntegralStepSettingsRec g_integral;
DefaultUnitsListRec g_defaultUnits;
PreferencesServices g_defaultServices;
PreferencesServices* g_services = &g_defaultServices;

void ReportUnreadFile(const std::string& what, const std::string& path, const std::string& why) {
  Alert("The " + what + " " + path + " was not read: " + why + ". Nothing was changed.", kAlertError, true);
}

// Reads a whole file; on failure reports the I/O error and answers false.
bool ReadFileOrReport(const std::string& path, std::string& bytes) {
  if (!IsRegularFile(path)) {
    ReportIOError(IsDirectory(FolderPart(path)) || FolderPart(path).empty() ? 2 : 3);
    return false;
  }
  errno = 0;
  if (!ReadWholeFile(path, bytes, 1u << 24)) {
    ReportIOError(errno ? IOResultFromErrno(errno) : kIOReadPastEnd);
    return false;
  }
  return true;
}

// Everything a preferences file holds, read before anything is committed.
struct ParsedPreferences {
  int32_t version = 0;
  UnitInfoRec unitInfo;
  StopCriteriaRec stopCriteria;
  FormatInfoRec formatInfo;
  DefaultVarArray varInfo;
  PreferenceItems items;
};

// Answers "" on success, else why the file cannot be used.
std::string ParsePreferences(const std::string& bytes, ParsedPreferences& p) {
  ByteReader rd(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const std::string truncated = "the file is incomplete";
  p.version = rd.I32();
  if (!rd.ok()) return truncated;
  if (p.version < 1 || p.version > kPreferencesVersion) {
    return "it is not a preferences file of a known version (" + std::to_string(p.version) + ")";
  }
  if (rd.remaining() < static_cast<size_t>(kPreferencesFixedSize - 4)) return truncated;
  if (!ReadUnitInfo(rd, p.unitInfo)) return "the unit settings are damaged";
  if (!ReadStopCriteria(rd, p.stopCriteria)) return truncated;
  if (!ReadFormatInfo(rd, p.formatInfo)) return truncated;
  p.formatInfo.ShowLocal = true;
  if (p.version < 2) {
    p.formatInfo.KeyVarColorNo = 5;
    p.formatInfo.KeyVarStyleNo = 1;
  }
  if (!ReadDefaultVarArray(rd, p.varInfo)) {
    return rd.remaining() == 0 ? truncated : "the default variable information is damaged";
  }

  const int32_t nFolders = rd.I32();
  if (!rd.ok()) return truncated;
  if (nFolders < 0 || nFolders > kMaxPreferenceFolders) return "the folder list is damaged";
  p.items.Folders.clear();
  for (int i = 0; i < nFolders; ++i) {
    std::string f = rd.ShortString(255);
    if (!rd.ok()) return rd.remaining() == 0 ? truncated : "the folder list is damaged";
    p.items.Folders.push_back(std::move(f));
  }
  if (p.items.Folders.size() < 2) p.items.Folders.assign(3, std::string());

  p.items.RecentFiles.clear();
  if (p.version > 4) {
    const int32_t size = rd.I32();
    if (!rd.ok()) return truncated;
    if (size < 0) return "the recent-file list is damaged";
    if (static_cast<size_t>(size) > rd.remaining()) return truncated;
    for (auto& line : SplitLines(TextFromFile(rd.Text(static_cast<size_t>(size))))) {
      if (!line.empty()) p.items.RecentFiles.push_back(std::move(line));
    }
  } else {
    const int32_t count = rd.I32();
    if (!rd.ok()) return truncated;
    if (count < 0) return "the recent-file list is damaged";
    if (static_cast<size_t>(count) > rd.remaining() / 256) return truncated;
    for (int i = 0; i < count; ++i) {
      std::string f = rd.ShortString(255);
      if (!rd.ok()) return "the recent-file list is damaged";
      if (!f.empty()) p.items.RecentFiles.push_back(std::move(f));
    }
  }

  // The items from the user name on are absent from files of the older
  // versions; a file of the version written now that ends here was cut.
  p.items.UserName = Preferences().UserName;
  p.items.HighlightColor = Preferences().HighlightColor;
  if (rd.AtEnd() && p.version >= kPreferencesVersion) return truncated;
  bool writeFoldersFollow = false;
  if (!rd.AtEnd()) {
    const int32_t t = rd.I32();
    if (!rd.ok()) return truncated;
    std::string name;
    if (t > 0) {
      name = rd.ShortString(128);
      if (!rd.ok()) return rd.remaining() == 0 ? truncated : "the user name is damaged";
    }
    rd.U32();  // the stored highlight colour is not used
    // Reserved, but for the first byte: set, the write-folder list follows.
    writeFoldersFollow = rd.U8() == kWriteFoldersFollowMark;
    rd.Skip(15);
    if (!rd.ok()) return truncated;
    p.items.UserName = name;
    p.items.HighlightColor = kDefaultHighlightColor;
  }
  p.items.WriteFolders.clear();
  if (rd.AtEnd() && writeFoldersFollow) return truncated;
  if (!rd.AtEnd()) {
    const int32_t size = rd.I32();
    if (!rd.ok()) return truncated;
    if (size < 0) return "the write folder list is damaged";
    if (static_cast<size_t>(size) > rd.remaining()) return truncated;
    for (auto& line : SplitLines(TextFromFile(rd.Text(static_cast<size_t>(size)))))
      if (!line.empty()) p.items.WriteFolders.push_back(std::move(line));
  }
  return {};
}

// The items only the user's own file may set: they decide where the program's
// data comes from, where native code loads from and where documents write.
void KeepTrustedItems(PreferenceItems& into, const PreferenceItems& from) {
  into.Folders = from.Folders;
  if (into.Folders.size() < 2) into.Folders.assign(3, std::string());
  into.WriteFolders = from.WriteFolders;
}

// The folder holding path with every link resolved; "" when it does not exist.
std::string RealFolderOf(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? std::string() : p.parent_path().string();
}

std::string RealFolder(const std::string& folder) {
  if (folder.empty()) return {};
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::canonical(folder, ec);
  return ec ? std::string() : p.string();
}

void CopyFormatToIntegralSettings(const FormatInfoRec& f, IntegralStepSettingsRec& s) {
  s.IntegralMinStep = f.IntegralMinStep;
  s.IntegralMaxStep = f.IntegralMaxStep;
  s.IntegralHalve = f.IntegralHalve;
  s.IntegralDouble = f.IntegralDouble;
  s.IntegralFixedStep = f.IntegralFixedStep;
  s.IntegralCutEveryNSteps = f.IntegralCutEveryNSteps;
}

}  // namespace

// The folder of the system files named by the preferences: when it exists and
// differs from the program folder, the program folder moves there and the
// constants, units and default-units files are read again from it.
void AdoptSystemFolder(const PreferenceItems& items) {
  std::string f = items.Folders.empty() ? std::string() : items.Folders.front();
  while (f.size() > 1 && (f.back() == '\\' || f.back() == '/')) f.pop_back();
  if (f.empty()) return;
  auto resolved = ResolvePath(f);
  if (!resolved || !IsDirectory(*resolved)) return;
  if (*resolved == ProgramFolder()) return;
  // A folder without the units file would leave the program without units
  // and constants: it is not taken.
  const auto units = ResolvePath(JoinPath(*resolved, kSystemUnitsFileName));
  if (!units || !IsRegularFile(*units)) return;
  SetProgramFolder(*resolved);
  g_services->ReloadConstantsFile();
  g_services->ReadUnitsFile(*resolved);
  if (std::string du = FindDefaultUnitsFile(*resolved, UnitInfo().Units); !du.empty())
    LoadStandardUnitsFile(du);
}

PreferenceItems& Preferences() { return g_items; }
IntegralStepSettingsRec& IntegralStepSettings() { return g_integral; }
IntegralStepSettingsRec DefaultIntegralStepSettings() {
  IntegralStepSettingsRec s;
  CopyFormatToIntegralSettings(DefaultFormatInfo(), s);
  return s;
}
DefaultUnitsListRec& DefaultUnitsList() { return g_defaultUnits; }
void InstallPreferencesServices(PreferencesServices* s) {
  g_services = s ? s : &g_defaultServices;
}

std::string DefaultUnitsFileNameFor(UnitType u) {
  return u == UnitType::Eng ? "Eng_DefaultUnits.unt" : "SI_DefaultUnits.unt";
}

bool ReadUnitsListFile(const std::string& path, std::vector<std::string>& lines, bool* notAList) {
  if (notAList) *notAList = false;
  std::string bytes;
  if (!ReadWholeFile(path, bytes, 1u << 24)) return false;
  // A units list is plain text: a control character other than a tab or a
  // line break means some other kind of file, which must not fill the list.
  for (unsigned char c : bytes) {
    if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) {
      if (notAList) *notAList = true;
      return false;
    }
  }
  std::vector<std::string> read = SplitLines(TextFromFile(bytes));
  while (!read.empty() && read.back().empty()) read.pop_back();
  lines = std::move(read);
  return true;
}

bool WriteUnitsListFile(const std::string& path, const std::vector<std::string>& lines, std::string* error) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return WriteFileAtomic(ResolveForWrite(path), text, error);
}

bool LoadDefaultUnitsFile(const std::string& path) {
  if (!ReadUnitsListFile(path, g_defaultUnits.Lines)) return false;
  g_defaultUnits.FileName = path;
  g_defaultUnits.Changed = false;
  return true;
}

bool LoadStandardUnitsFile(const std::string& path) {
  if (!LoadDefaultUnitsFile(path)) return false;
  g_defaultUnits.InUse = true;
  g_defaultUnits.DefaultFile = true;
  return true;
}

std::string FindDefaultUnitsFile(const std::string& folder, UnitType u) {
  const std::string name = DefaultUnitsFileNameFor(u);
  // The user's own edited copy comes before the one shipped with the program.
  for (const std::string& dir : {UserFolder(), folder}) {
    if (dir.empty()) continue;
    if (auto p = ResolvePath(JoinPath(dir, name)); p && IsRegularFile(*p)) return *p;
  }
  return {};
}

void SaveDefaultUnitsFile() {
  DefaultUnitsListRec& d = g_defaultUnits;
  if (!d.InUse || !d.Changed || d.FileName.empty()) return;
  // The unit system's list is kept in the user folder: the program folder
  // may be read-only and is shared by every user.
  std::string path = d.FileName;
  if (d.DefaultFile) {
    const std::string user = UserFolder();
    if (user.empty()) return;
    path = JoinPath(user, FileNamePart(d.FileName));
  }
  if (WriteUnitsListFile(path, d.Lines)) {
    d.FileName = path;
    d.Changed = false;
  }
}

// ---------------------------------------------------------------------------

std::string PreferencesWritePath() {
  std::string folder = UserFolder();
  return folder.empty() ? std::string() : JoinPath(folder, kPreferencesFileName);
}

std::string FindPreferencesFile() {
  if (auto p = ResolvePath(kPreferencesFileName); p && IsRegularFile(*p)) return *p;
  std::string user = UserFolder();
  if (!user.empty()) {
    if (auto p = ResolvePath(JoinPath(user, kPreferencesFileName)); p && IsRegularFile(*p)) return *p;
  }
  if (!ProgramFolder().empty()) {
    if (auto p = ResolvePath(JoinPath(ProgramFolder(), kPreferencesFileName));
        p && IsRegularFile(*p)) {
      return *p;
    }
  }
  return {};
}

PreferenceValues UserPreferenceValues() {
  return {DefaultUnitInfo(), DefaultStopCriteria(), DefaultFormatInfo(), UserDefaultVarInfo(), g_items};
}

std::vector<uint8_t> EncodePreferences(const PreferenceValues& v) {
  ByteWriter w;
  w.I32(kPreferencesVersion);
  WriteUnitInfo(w, v.Units);
  WriteStopCriteria(w, v.Stop);
  WriteFormatInfo(w, v.Format);
  WriteDefaultVarArray(w, v.Vars);
  const PreferenceItems& it = v.Items;
  const int n = std::min<int>(static_cast<int>(it.Folders.size()), kMaxPreferenceFolders);
  w.I32(n);
  for (int i = 0; i < n; ++i) w.ShortString(it.Folders[i], 255);
  std::string recent;
  for (const auto& f : it.RecentFiles) {
    recent += f;
    recent += "\r\n";
  }
  w.I32(static_cast<int32_t>(recent.size()));
  w.Bytes(recent);
  const std::string name = Utf8ToCp1252(it.UserName).substr(0, 128);
  w.I32(static_cast<int32_t>(name.size()));
  if (!name.empty()) w.ShortString(it.UserName, 128);
  w.U32(it.HighlightColor);
  w.U8(kWriteFoldersFollowMark);
  w.Zeros(15);
  std::string writeFolders;
  for (const auto& f : it.WriteFolders) {
    writeFolders += f;
    writeFolders += "\r\n";
  }
  w.I32(static_cast<int32_t>(writeFolders.size()));
  w.Bytes(writeFolders);
  return std::move(w.data());
}

std::vector<uint8_t> EncodePreferences() { return EncodePreferences(UserPreferenceValues()); }

namespace {

// The recent-file list of two copies (the most recent last): the other's
// list without the files this copy removed, then the files this copy added;
// the oldest dropped beyond the longer list or the File menu's eight.
std::vector<std::string> MergeRecentFiles(const std::vector<std::string>& base, const std::vector<std::string>& mine,
                                          const std::vector<std::string>& other) {
  if (mine == base) return other;
  const auto has = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  std::vector<std::string> out;
  for (const auto& f : other)
    if ((has(mine, f) || !has(base, f)) && !has(out, f)) out.push_back(f);
  for (const auto& f : mine)
    if (!has(base, f) && !has(out, f)) out.push_back(f);
  const size_t keep = std::max({mine.size(), other.size(), size_t{8}});
  if (out.size() > keep) out.erase(out.begin(), out.begin() + static_cast<long>(out.size() - keep));
  return out;
}

template <class T>
const T& ChangedOr(const T& base, const T& mine, const T& other) {
  return mine == base ? other : mine;
}

}  // namespace

PreferenceValues MergePreferences(const PreferenceValues& base, const PreferenceValues& mine,
                                  const PreferenceValues& other) {
  PreferenceValues out;
  out.Units = MergeChangedFields(base.Units, mine.Units, other.Units);
  out.Stop = MergeChangedFields(base.Stop, mine.Stop, other.Stop);
  out.Format = MergeChangedFields(base.Format, mine.Format, other.Format);
  out.Vars = MergeChangedFields(base.Vars, mine.Vars, other.Vars);
  const PreferenceItems &b = base.Items, &m = mine.Items, &o = other.Items;
  out.Items.Folders = ChangedOr(b.Folders, m.Folders, o.Folders);
  out.Items.RecentFiles = MergeRecentFiles(b.RecentFiles, m.RecentFiles, o.RecentFiles);
  out.Items.UserName = ChangedOr(b.UserName, m.UserName, o.UserName);
  out.Items.HighlightColor = ChangedOr(b.HighlightColor, m.HighlightColor, o.HighlightColor);
  out.Items.WriteFolders = ChangedOr(b.WriteFolders, m.WriteFolders, o.WriteFolders);
  return out;
}

namespace {

// The user's preferences as this copy last read or wrote the user's own
// file: what the user changed since is what differs from it. None before
// start-up (a process that never read the file writes its values whole).
std::optional<PreferenceValues> g_baseline;
// The user's own preferences as their file held them (the factory settings
// when there is none or it could not be read), taken with the baseline but
// before a file found at start-up sets its options: what a write puts this
// copy's changes onto when the user's file is not there to be read.
std::optional<PreferenceValues> g_own;
// User files that could not be read, each reported once; the start-up's
// report waits until the program can show it.
std::vector<std::string> g_unreadableReported;
std::string g_startupProblem;

// The reader's corrections, the same for every way a file is read.
void Normalize(ParsedPreferences& p) {
  FormatInfoRec& f = p.formatInfo;
  if (p.version < 4) f.Sounds.fill(1);
  if (f.PrintExactly < 3) f.PrintExactly = 4;
  // The angle factor follows the angle unit, whatever an older file stored.
  p.unitInfo.RDConv = p.unitInfo.Trig == TrigType::Degrees ? kDegreesToRadians : 1.0;
}

PreferenceValues ValuesOf(const ParsedPreferences& p) {
  return {p.unitInfo, p.stopCriteria, p.formatInfo, p.varInfo, p.items};
}

enum class FileState { Missing, Read, Unreadable };

// Reads a preferences file without reporting: Missing when nothing is at
// path, Unreadable (with why) when it cannot be read or used.
FileState ReadQuietly(const std::string& path, PreferenceValues& out, std::string& why, std::string* bytesOut = nullptr) {
  if (!PathExists(path)) return FileState::Missing;
  std::string bytes;
  if (!IsRegularFile(path) || !ReadWholeFile(path, bytes, 1u << 24)) {
    why = "it cannot be opened";
    return FileState::Unreadable;
  }
  if (bytesOut != nullptr) *bytesOut = bytes;
  ParsedPreferences p;
  why = bytes.empty() ? "the file is empty" : ParsePreferences(bytes, p);
  if (!why.empty()) return FileState::Unreadable;
  Normalize(p);
  out = ValuesOf(p);
  return FileState::Read;
}

bool SameFilePath(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  // Either may not exist yet (the user's first write): compared by name,
  // with the links of what does exist resolved.
  const auto real = [](const std::string& p) {
    std::error_code e;
    std::filesystem::path r = std::filesystem::weakly_canonical(std::filesystem::absolute(p, e), e);
    return e ? std::filesystem::path() : r;
  };
  const std::filesystem::path ra = real(a);
  return !ra.empty() && ra == real(b);
}

bool Reported(const std::string& path) {
  for (const auto& p : g_unreadableReported)
    if (SameFilePath(p, path)) return true;
  return false;
}

std::string UnreadableText(const std::string& path, const std::string& why) {
  return "The preferences file " + path + " could not be read: " + why +
         ". The program runs on its factory settings and leaves that file as it is; Store in Options > "
         "Preferences replaces it and keeps the old one beside it as " +
         FileNamePart(path) + ".bak (or .bak1, .bak2 and so on when that name is taken).";
}

// The defaults and the items become values (a write's read-back): the
// records in effect stay the open document's.
void CommitDefaults(const PreferenceValues& v) {
  DefaultUnitInfo() = v.Units;
  DefaultStopCriteria() = v.Stop;
  DefaultFormatInfo() = v.Format;
  UserDefaultVarInfo() = v.Vars;
  g_items = v.Items;
  if (g_items.Folders.size() < 3) g_items.Folders.resize(3);
  AdoptSystemFolder(g_items);
}

// Keeps a preferences file that is about to be replaced beside it, as
// NAME.bak or, when that is taken, NAME.bak1, NAME.bak2...: a link to it
// where the file system allows, else a copy of what was read, else the file
// itself moved aside. An empty file holds nothing to keep. A failure is
// reported; answers false then.
bool KeepBeside(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  if (IsRegularFile(path) && std::filesystem::file_size(path, ec) == 0 && !ec) return true;
  std::string backup = path + ".bak";
  const auto taken = [](const std::string& name) {
    std::error_code e;
    return std::filesystem::symlink_status(name, e).type() != std::filesystem::file_type::not_found;
  };
  for (int k = 1; taken(backup) && k <= 999; ++k) backup = path + ".bak" + std::to_string(k);
  if (!taken(backup)) {
    // The old file's own bytes: a link at the name is followed (a hard link
    // to the link itself would show whatever the store writes through it).
    const std::filesystem::path old = std::filesystem::canonical(path, ec);
    if (!ec) std::filesystem::create_hard_link(old, backup, ec);
    if (!ec) return true;
    if (!bytes.empty() && WriteFileAtomic(backup, bytes)) return true;
    ec.clear();
    std::filesystem::rename(path, backup, ec);
    if (!ec) return true;
  }
  SetPlaceholder(1, backup);
  ReportIOError(kIOWriteFailed);
  return false;
}

enum class WriteKind { Store, Exit };

bool WriteUserPreferences(const std::string& fileName, WriteKind kind) {
  if (DistributableMode) return false;
  FormatInfoRec& d = DefaultFormatInfo();
  if (d.ConditionNumberMaxExp < 4 || d.ConditionNumberMaxExp > 14) d.ConditionNumberMaxExp = 7;

  // A bare name goes into the user folder; a path names the file the user
  // chose, whatever its name.
  std::string path = fileName;
  if (path.empty() || FolderPart(path).empty()) {
    std::string folder = UserFolder();
    if (folder.empty()) {
      SetPlaceholder(1, "the preferences file");
      ReportIOError(105);
      return false;
    }
    path = JoinPath(folder, path.empty() ? std::string(kPreferencesFileName) : path);
  } else {
    path = ResolveForWrite(path);
  }
  const bool ownFile = SameFilePath(path, PreferencesWritePath());

  const PreferenceValues mine = UserPreferenceValues();
  if (kind == WriteKind::Exit && g_baseline && mine == *g_baseline) return true;  // nothing of the user's changed

  PreferenceValues onDisk;
  std::string why, oldBytes;
  const FileState state = ReadQuietly(path, onDisk, why, &oldBytes);
  if (state == FileState::Unreadable) {
    if (kind == WriteKind::Exit) {
      // Never written over: the user decides, by storing.
      if (!Reported(path)) {
        g_unreadableReported.push_back(path);
        Alert(UnreadableText(path, why) + " The changes of this session were not written into it.", kAlertWarning,
              true);
      }
      return false;
    }
    // Storing replaces it: the old one is kept beside it, under a name no
    // earlier backup holds.
    if (!KeepBeside(path, oldBytes)) return false;
  }
  // Onto the user's file as it is now: only what this copy changed replaces
  // what is there (another copy may have stored since). Where there is no
  // such file to read, the changes go onto the user's own preferences, never
  // onto the options a file found at start-up brought for the run.
  const PreferenceValues* under = state == FileState::Read ? &onDisk : g_own ? &*g_own : nullptr;
  const PreferenceValues result = ownFile && g_baseline && under ? MergePreferences(*g_baseline, mine, *under) : mine;

  const std::vector<uint8_t> bytes = EncodePreferences(result);
  errno = 0;
  if (!WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    ReportIOError(errno ? IOResultFromErrno(errno) : kIOWriteFailed);
    return false;
  }
  // Read back: the defaults are what the file now holds.
  PreferenceValues written;
  if (ReadQuietly(path, written, why) != FileState::Read) {
    ReportUnreadFile("preferences file", path, why);
    return false;
  }
  CommitDefaults(written);
  if (ownFile) g_baseline = g_own = written;
  if (kind == WriteKind::Store) PreferencesFileName = path;
  return true;
}

}  // namespace

bool ReadPreferenceValues(const std::string& path, PreferenceValues& out, std::string* why) {
  std::string because;
  std::string resolved = path;
  if (auto p = ResolvePath(path)) resolved = *p;
  const FileState state = ReadQuietly(resolved, out, because);
  if (why != nullptr) *why = state == FileState::Missing ? "there is no such file" : because;
  return state == FileState::Read;
}

bool WritePreferencesFile(const std::string& fileName) { return WriteUserPreferences(fileName, WriteKind::Store); }

bool WritePreferencesAtExit() { return WriteUserPreferences(kPreferencesFileName, WriteKind::Exit); }

void TakePreferencesBaseline() { g_baseline = g_own = UserPreferenceValues(); }
void ForgetPreferencesBaseline() {
  g_baseline.reset();
  g_own.reset();
  g_unreadableReported.clear();
  g_startupProblem.clear();
}

void ReportStartupPreferencesProblem() {
  if (g_startupProblem.empty()) return;
  Alert(std::exchange(g_startupProblem, std::string()), kAlertWarning, true);
}

namespace {

// The user's own preferences file: the user folder's, else the program
// folder's; "" when there is none.
std::string OwnPreferencesPath() {
  for (const std::string& folder : {UserFolder(), ProgramFolder()}) {
    if (folder.empty()) continue;
    if (const auto path = ResolvePath(JoinPath(folder, kPreferencesFileName)); path && IsRegularFile(*path))
      return *path;
  }
  return {};
}

}  // namespace

bool ReadPreferencesFile(const std::string& fileName, PreferencesOrigin origin) {
  std::string path = fileName;
  if (auto p = ResolvePath(fileName)) path = *p;
  std::string bytes;
  if (!ReadFileOrReport(path, bytes)) return false;

  ParsedPreferences p;
  std::string why = ParsePreferences(bytes, p);
  if (!why.empty()) {
    ReportUnreadFile("preferences file", path, why);
    return false;
  }
  Normalize(p);

  // A file the document includes sets the open document's records in
  // effect and nothing of the user's: the next document starts from the
  // user's defaults again.
  if (origin == PreferencesOrigin::Document) {
    UnitInfo() = p.unitInfo;
    StopCriteria() = p.stopCriteria;
    FormatInfo() = p.formatInfo;
    DefaultVarInfo() = p.varInfo;
    CopyFormatToIntegralSettings(p.formatInfo, g_integral);
    return true;
  }

  // Commit: the defaults, then the settings in effect. A found file's
  // options hold for this run; its recent files, user name and the trusted
  // items are never taken, and it does not become the preferences file.
  if (origin == PreferencesOrigin::Found) {
    p.items.RecentFiles = g_items.RecentFiles;
    p.items.UserName = g_items.UserName;
    KeepTrustedItems(p.items, g_items);
  }
  DefaultUnitInfo() = p.unitInfo;
  DefaultStopCriteria() = p.stopCriteria;
  DefaultFormatInfo() = p.formatInfo;
  UserDefaultVarInfo() = p.varInfo;
  g_items = std::move(p.items);
  CopyDefaultsToInEffect();
  CopyFormatToIntegralSettings(DefaultFormatInfo(), g_integral);

  if (origin == PreferencesOrigin::Own) {
    AdoptSystemFolder(g_items);
    PreferencesFileName = path;
  }
  return true;
}

bool LoadStartupPreferences() {
  ForgetPreferencesBaseline();
  const std::string path = FindPreferencesFile();
  const std::string folder = path.empty() ? std::string() : RealFolderOf(path);
  const bool own = path.empty() || (!folder.empty() && (folder == RealFolder(UserFolder()) ||
                                                        folder == RealFolder(ProgramFolder())));
  SetFactoryDefaults();
  CopyFormatToIntegralSettings(DefaultFormatInfo(), g_integral);
  g_items = PreferenceItems{};
  g_items.Folders.assign(3, std::string());
  PreferencesFileName = PreferencesWritePath();

  // The user's own file; a ZOR.PRF lying in the folder the program was
  // started from may have come with a received document: it sets options for
  // this run on top of the user's, never trust.
  const std::string ownPath = own ? path : OwnPreferencesPath();
  bool read = false;
  if (!ownPath.empty()) {
    PreferenceValues v;
    std::string why;
    if (ReadQuietly(ownPath, v, why) == FileState::Read) {
      read = ReadPreferencesFile(ownPath, PreferencesOrigin::Own);
    } else {
      // Said once (when the program can show it); the program runs on the
      // factory settings and the file stays as it is.
      g_unreadableReported.push_back(ownPath);
      g_startupProblem = UnreadableText(ownPath, why);
    }
  }
  if (!read) AdoptSystemFolder(g_items);
  // The user's own preferences, before a found file's options hold.
  g_own = UserPreferenceValues();
  if (!own) {
    PreferenceValues v;
    std::string why;
    if (ReadQuietly(path, v, why) == FileState::Read) {
      read = ReadPreferencesFile(path, PreferencesOrigin::Found) || read;
    } else if (g_startupProblem.empty()) {
      g_startupProblem = "The preferences file " + path + " was not read: " + why + ". Nothing was changed.";
    }
  }
  // What the user changes from here on is what Exit writes.
  g_baseline = UserPreferenceValues();
  return read;
}


// ---------------------------------------------------------------------------

void ReadDefaultVarInfoFile() {
  std::string found;
  for (const std::string& folder : {UserFolder(), ProgramFolder()}) {
    if (folder.empty()) continue;
    if (auto p = ResolvePath(JoinPath(folder, kDefaultVarInfoFileName)); p && IsRegularFile(*p)) {
      found = *p;
      break;
    }
  }
  if (found.empty()) {
    DefaultVarInfoFileName = JoinPath(ProgramFolder(), kDefaultVarInfoFileName);
    return;
  }
  DefaultVarInfoFileName = found;
  std::string bytes;
  if (!ReadFileOrReport(found, bytes)) return;
  if (bytes.size() < static_cast<size_t>(kDviHeaderSize + kDefaultVarArraySize)) {
    ReportUnreadFile("default variable information file", found, "the file is incomplete");
    return;
  }
  ByteReader rd(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  rd.Skip(kDviHeaderSize);
  DefaultVarArray a;
  if (!ReadDefaultVarArray(rd, a)) {
    ReportUnreadFile("default variable information file", found, "the file is damaged");
    return;
  }
  UserDefaultVarInfo() = a;
  DefaultVarInfo() = a;
  // The user's own file, read at start-up after the preferences: its values
  // are where the session starts, not a change of it that Exit would write.
  if (g_baseline) g_baseline->Vars = a;
  if (g_own) g_own->Vars = a;
}

bool WriteDefaultVarInfoFile(const std::string& path) {
  // Units are 8-bit text here: a letter they cannot hold is named.
  Cp1252Losses losses;
  ByteWriter w;
  w.ShortString("DVI_1", 10);
  WriteDefaultVarArray(w, DefaultVarInfo());
  errno = 0;
  std::string target = ResolveForWrite(path);
  if (!WriteFileAtomic(target, std::string_view(reinterpret_cast<const char*>(w.data().data()),
                                                 w.size()))) {
    ReportIOError(errno ? IOResultFromErrno(errno) : kIOWriteFailed);
    return false;
  }
  DefaultVarInfoFileName = target;
  if (!losses.Letters().empty())
    Warnings().AddWarning(FileNamePart(target) + " cannot store these characters, written as ?: " + losses.Letters());
  return true;
}

}  // namespace zor
