#include "core/prefs.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "core/binio.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/textutil.h"

namespace zor {

std::string PreferencesFileName;
std::string DefaultVarInfoFileName;
bool DistributableMode = false;

namespace {

PreferenceItems g_items;
IntegralStepSettingsRec g_integral;
// The user's own values while the options of a file found beside the work at
// start-up are the defaults: those options last while the program runs, and
// the preferences written at Exit are these.
struct OwnPreferenceValues {
  UnitInfoRec units;
  StopCriteriaRec stop;
  FormatInfoRec format;
  DefaultVarArray vars;
  IntegralStepSettingsRec integral;
  uint32_t highlight = kDefaultHighlightColor;
};
std::optional<OwnPreferenceValues> g_own;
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

  // The items from the user name on are absent from older files.
  p.items.UserName = Preferences().UserName;
  p.items.HighlightColor = Preferences().HighlightColor;
  if (!rd.AtEnd()) {
    const int32_t t = rd.I32();
    if (!rd.ok()) return truncated;
    std::string name;
    if (t > 0) {
      name = rd.ShortString(128);
      if (!rd.ok()) return rd.remaining() == 0 ? truncated : "the user name is damaged";
    }
    rd.U32();     // the stored highlight colour is not used
    rd.Skip(16);  // reserved
    if (!rd.ok()) return truncated;
    p.items.UserName = name;
    p.items.HighlightColor = kDefaultHighlightColor;
  }
  p.items.WriteFolders.clear();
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

bool ReadUnitsListFile(const std::string& path, std::vector<std::string>& lines) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes, 1u << 24)) return false;
  std::vector<std::string> read = SplitLines(TextFromFile(bytes));
  while (!read.empty() && read.back().empty()) read.pop_back();
  lines = std::move(read);
  return true;
}

bool WriteUnitsListFile(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return WriteFileAtomic(ResolveForWrite(path), text);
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

std::vector<uint8_t> EncodePreferences() {
  ByteWriter w;
  w.I32(kPreferencesVersion);
  WriteUnitInfo(w, DefaultUnitInfo());
  WriteStopCriteria(w, DefaultStopCriteria());
  WriteFormatInfo(w, DefaultFormatInfo());
  WriteDefaultVarArray(w, UserDefaultVarInfo());
  const PreferenceItems& it = g_items;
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
  w.Zeros(16);
  std::string writeFolders;
  for (const auto& f : it.WriteFolders) {
    writeFolders += f;
    writeFolders += "\r\n";
  }
  w.I32(static_cast<int32_t>(writeFolders.size()));
  w.Bytes(writeFolders);
  return std::move(w.data());
}

bool WritePreferencesFile(const std::string& fileName) {
  if (DistributableMode) return false;
  // The defaults alone are written: the integration settings in effect are
  // the open document's (the Preferences dialog's Store puts the user's into
  // the defaults first).
  FormatInfoRec& d = DefaultFormatInfo();
  if (d.ConditionNumberMaxExp < 4 || d.ConditionNumberMaxExp > 14) d.ConditionNumberMaxExp = 7;

  // ZOR.PRF, and any bare file name, goes into the user folder.
  std::string path = fileName;
  if (path.empty() || FolderPart(path).empty() ||
      EqualNoCase(FileNamePart(path), kPreferencesFileName)) {
    std::string folder = UserFolder();
    if (folder.empty()) {
      SetPlaceholder(1, "the preferences file");
      ReportIOError(105);
      return false;
    }
    path = JoinPath(folder, path.empty() ? std::string(kPreferencesFileName) : FileNamePart(path));
  } else {
    path = ResolveForWrite(path);
  }

  const std::vector<uint8_t> bytes = EncodePreferences();
  errno = 0;
  if (!WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                               bytes.size()))) {
    ReportIOError(errno ? IOResultFromErrno(errno) : kIOWriteFailed);
    return false;
  }
  return ReadPreferencesFile(path);
}

namespace {

// The user's own preferences file that parses (the user folder's, else the
// program folder's), with what it holds; none when there is none.
struct OwnPreferences {
  std::string path;
  ParsedPreferences parsed;
};
std::optional<OwnPreferences> FindOwnPreferences() {
  for (const std::string& folder : {UserFolder(), ProgramFolder()}) {
    if (folder.empty()) continue;
    const auto path = ResolvePath(JoinPath(folder, kPreferencesFileName));
    std::string bytes;
    if (!path || !IsRegularFile(*path) || !ReadWholeFile(*path, bytes, 1u << 24)) continue;
    OwnPreferences own{*path, {}};
    if (ParsePreferences(bytes, own.parsed).empty()) return own;
  }
  return std::nullopt;
}

std::string OwnPreferencesPath() {
  const auto own = FindOwnPreferences();
  return own ? own->path : std::string();
}

}  // namespace

bool OwnPreferencesCovered() { return g_own.has_value(); }

bool WritePreferencesAtExit() {
  if (g_own) {
    DefaultUnitInfo() = g_own->units;
    DefaultStopCriteria() = g_own->stop;
    DefaultFormatInfo() = g_own->format;
    UserDefaultVarInfo() = g_own->vars;
    g_integral = g_own->integral;
    g_items.HighlightColor = g_own->highlight;
  }
  return WritePreferencesFile(kPreferencesFileName);
}

PreferenceItems OwnPreferenceItems() {
  PreferenceItems own;
  own.Folders.assign(3, std::string());
  if (const auto found = FindOwnPreferences()) KeepTrustedItems(own, found->parsed.items);
  return own;
}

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

  FormatInfoRec& f = p.formatInfo;
  if (p.version < 4) f.Sounds.fill(1);
  if (f.PrintExactly < 3) f.PrintExactly = 4;
  // The angle factor follows the angle unit, whatever an older file stored.
  p.unitInfo.RDConv = p.unitInfo.Trig == TrigType::Degrees ? kDegreesToRadians : 1.0;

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
  // options cover the user's own for this run only; its recent files and
  // user name are never taken.
  if (origin == PreferencesOrigin::Found) {
    if (!g_own)
      g_own = OwnPreferenceValues{DefaultUnitInfo(), DefaultStopCriteria(), DefaultFormatInfo(),
                                  UserDefaultVarInfo(), g_integral,        g_items.HighlightColor};
    p.items.RecentFiles = g_items.RecentFiles;
    p.items.UserName = g_items.UserName;
    KeepTrustedItems(p.items, g_items);
  } else {
    g_own.reset();
  }
  DefaultUnitInfo() = p.unitInfo;
  DefaultStopCriteria() = p.stopCriteria;
  DefaultFormatInfo() = p.formatInfo;
  UserDefaultVarInfo() = p.varInfo;
  g_items = std::move(p.items);
  CopyDefaultsToInEffect();
  CopyFormatToIntegralSettings(DefaultFormatInfo(), g_integral);

  if (origin == PreferencesOrigin::Own) AdoptSystemFolder(g_items);
  PreferencesFileName = path;
  return true;
}

bool LoadStartupPreferences() {
  std::string path = FindPreferencesFile();
  const std::string folder = path.empty() ? std::string() : RealFolderOf(path);
  const bool own = path.empty() || (!folder.empty() && (folder == RealFolder(UserFolder()) ||
                                                        folder == RealFolder(ProgramFolder())));
  if (!own) {
    // A ZOR.PRF lying in the folder the program was started from may have come
    // with a received document: it sets options for this run, never trust.
    // The user's own file (or the factory defaults) is read first, so that
    // its values are the ones kept and written at Exit.
    SetFactoryDefaults();
    CopyFormatToIntegralSettings(DefaultFormatInfo(), g_integral);
    g_items = PreferenceItems{};
    KeepTrustedItems(g_items, OwnPreferenceItems());
    const std::string ownPath = OwnPreferencesPath();
    if (ownPath.empty() || !ReadPreferencesFile(ownPath)) AdoptSystemFolder(g_items);
  }
  if (!path.empty() && ReadPreferencesFile(path, own ? PreferencesOrigin::Own : PreferencesOrigin::Found))
    return true;
  if (!own) return false;  // the user's own values stay
  SetFactoryDefaults();
  CopyFormatToIntegralSettings(DefaultFormatInfo(), g_integral);
  return false;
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
}

bool WriteDefaultVarInfoFile(const std::string& path) {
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
  return true;
}

}  // namespace zor
