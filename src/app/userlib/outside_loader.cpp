/*
 * Loads and unloads user libraries of two sorts: native modules opened with dlopen, whose exports
 * are registered as outside functions and procedures, and .LIB files, whose text is compiled into
 * the routine table and block list. LoadExternalLibrary is the common entry: it resolves the path,
 * applies the rules for requests made by a document, and branches on the extension. What was
 * loaded is kept in one static state under its canonical path, and UnloadLibraryFile uses that
 * path to take everything back. Libraries a document brought in are listed apart and unloaded by
 * the reset callback that InstallUserLibraryLoader registers.
 */
#include "app/userlib/outside_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

#include "core/document_resets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/warning_list.h"
#include "documents/doc_binary.h"
#include "documents/doc_io.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/library_context.h"
#include "equations/reader.h"
#include "equations/routines.h"
#include "solver/outside_calls.h"
#include "solver/outside_compile.h"

namespace zor {

namespace {

constexpr size_t kMaxRoutineName = 30;
constexpr size_t kNameListSize = 5001;

// The one record of what is loaded in this process. Routines and library files carry their full
// path, while dllFiles holds bare upper-case file names.
struct LoaderState {
  std::vector<LibraryFileEntry> libraryFiles;
  std::vector<std::string> dllFiles;
  std::vector<LoadedRoutine> routines;
  // Routine numbers are handed out once per run, also when a registration
  // fails after the number was taken.
  int lastFunctionNumber = 0;
  int lastProcedureNumber = 0;
  std::vector<std::string> log;  // what was loaded and what was refused
};
LoaderState& State() {
  static LoaderState s;
  return s;
}

// Loaded files are recorded under this form, so a library reached through a link is recognised as
// the same one. Empty when the path cannot be resolved.
std::string Canonical(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) != nullptr) return buf;
  return {};
}

// The existing file among stem + each extension (letter case of the file on
// disk ignored); "" none.
std::string FirstExisting(const std::string& stem, std::initializer_list<const char*> exts) {
  for (const char* e : exts)
    if (auto p = ResolvePath(stem + e); p && IsRegularFile(*p)) return *p;
  return {};
}

// Takes the larger of the last number given out and the highest one registered, then adds one:
// with 4 given out last and 7 registered, the answer is 8. A number is not used again after an
// unload, which matters because UnloadLibraryFile removes records by number.
int NextNumber(bool function) {
  int& last = function ? State().lastFunctionNumber : State().lastProcedureNumber;
  int highest = last;
  if (function) {
    for (const auto& r : OutsideFunctions()) highest = std::max(highest, r->Number);
  } else {
    for (const auto& r : OutsideRoutines()) highest = std::max(highest, r->Number);
  }
  last = highest + 1;
  return last;
}

void ReportLoadFailure(const std::string& path) {
  // dlerror describes the latest failure and clears it when read, so it is fetched before anything
  // else can call into the loader.
  const char* why = ::dlerror();
  SetPlaceholder(1, why != nullptr ? std::string(why) : std::string("0"));
  SetPlaceholder(2, UpperCase(FileNamePart(path)));
  Alert(LoadMessage(kMsgUnexpectedReadError), kAlertError, true);
  ClearError();
}

void ReportMissingExport(int msg, const std::string& name) {
  SetPlaceholder(1, name);
  Alert(LoadMessage(msg), kAlertError, true);
  ClearError();
}

void NoteLoaded(const std::string& what) {
  State().log.push_back(what);
  WarningsModel().Add(what);
}

// Keeps empty pieces: "a,,b" gives three, and an empty string gives one. NameList drops them
// afterwards.
std::vector<std::string> SplitAtCommas(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (true) {
    const size_t j = s.find(',', i);
    out.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return out;
}

void* OpenModule(const std::string& canonical) {
  ::dlerror();
  // RTLD_NOW makes a module with unresolved symbols fail here, where it can be reported, and not
  // at the first call of a routine. RTLD_LOCAL keeps its symbols from satisfying those of modules
  // loaded later.
  return ::dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* Export(void* module, const std::string& name) {
  ::dlerror();
  return ::dlsym(module, name.c_str());
}

// The name a routine is registered under: cut to 30 characters, upper case,
// before its first '.'.
std::string RoutineKey(const std::string& name) {
  // The dot is looked for before the cut to the final length: "pump.dlf" gives "PUMP". A name that
  // begins with a dot gives an empty key, which RegisterRoutine refuses.
  std::string key = UpperCase(name.substr(0, std::min(name.size(), size_t{255})));
  if (size_t dot = key.find('.'); dot != std::string::npos) key.erase(dot);
  return key.substr(0, kMaxRoutineName);
}

// The name of the export a file's routine has: the upper-case file name
// without its extension, else the name as the file spells it.
void* FileExport(void* module, const std::string& file) {
  const std::string stem = StripExtension(file);
  if (void* p = Export(module, UpperCase(stem))) return p;
  return Export(module, stem);
}

// Help candidates of a routine by kind.
std::string RoutineHelpFile(const std::string& folder, const std::string& stem, bool function, bool fromDll) {
  // The order of the extensions decides which help file wins when several exist, and it differs by
  // kind: with both .HTM and .PDF present, a .DLF function gets the .HTM and a DLL function the
  // .PDF.
  const std::string base = JoinPath(folder, stem);
  if (function && !fromDll) return FirstExisting(base, {".CHM", ".HTM", ".PDF", ".HLP"});
  if (function) return FirstExisting(base, {".CHM", ".HLP", ".PDF", ".HTM"});
  return FirstExisting(base, {".CHM", ".HTM", ".HLP"});
}

// Registers one routine and answers whether it did. A null module means the file itself is the
// routine: it is opened here and the export is named after the file. Otherwise the module is
// already open and the routine argument names the export. The record for the solver and the entry
// in the loader's own list carry the same number, which ties them together for unloading.
bool RegisterRoutine(const std::string& path, bool function, bool owner, bool listStyle, void* module,
                     const std::string& routine) {
  const bool fromFile = module == nullptr;
  const std::string file = FileNamePart(path);
  const std::string folder = FolderPart(path);
  const std::string ext = UpperCase(FileExtension(file));
  const std::string key = RoutineKey(routine.empty() ? file : routine);
  if (key.empty()) return false;
  // The first registration of a name wins. Testing before the module is opened means that a
  // duplicate leaves nothing to close. Functions and procedures are looked up separately, so one
  // name may exist as both.
  if (function ? FindOutsideFunctionByName(key) != nullptr : FindOutsideRoutineByName(key) != nullptr)
    return false;
  if (!function && fromFile && ext != ".DLP" && ext != ".FDL") return false;
  const int number = NextNumber(function);

  bool opened = false;
  if (fromFile) {
    module = OpenModule(path);
    if (module == nullptr) {
      ReportLoadFailure(path);
      return false;
    }
    opened = true;
  }
  // A file's extension sets the calling style, array for .FDL and list for .DLP; for a DLL the
  // caller sets it by the name list the routine came from.
  const bool arrayStyle = fromFile ? ext == ".FDL" : !listStyle;
  void* entry = fromFile ? FileExport(module, file) : Export(module, routine);
  if (entry == nullptr && (function || !arrayStyle)) {
    ReportMissingExport(function ? kMsgFunctionNotFound : kMsgProcedureNotFound,
                        fromFile ? key : routine.substr(0, 255));
    // Closes only a module opened in this call; one that was passed in still serves the DLL's
    // other routines and is left to LoadExternalDll.
    if (opened) ::dlclose(module);
    return false;
  }
  if (!fromFile) {
    // Kept as a bare upper-case name, the form UnloadLibraryFile compares with when it decides
    // whether any routine of the DLL is left.
    const std::string dll = UpperCase(file);
    auto& dlls = State().dllFiles;
    if (std::find(dlls.begin(), dlls.end(), dll) == dlls.end()) dlls.push_back(dll);
  }

  LoadedRoutine info;
  info.Function = function;
  info.Number = number;
  info.Name = key;
  info.FilePath = path;
  // Routines of a DLL share the help file named after the DLL, while a single-routine file looks
  // for one under the routine's registered name.
  info.HelpFile = RoutineHelpFile(folder, fromFile ? key : StripExtension(file), function, !fromFile);
  info.Module = module;
  // Exactly one entry per module should carry this flag, since unloading closes the module once
  // for each entry that has it.
  info.OwnsModule = owner;
  if (function) {
    auto rec = std::make_unique<OutsideFunctionRec>();
    rec->Name = key;
    rec->Number = number;
    rec->LibraryFolder = folder;
    rec->LibraryHandle = module;
    rec->Entry = reinterpret_cast<OutsideFunctionEntry>(entry);
    RegisterOutsideFunction(std::move(rec));
  } else {
    auto rec = std::make_unique<OutsideRoutineRec>();
    rec->Name = key;
    rec->Number = number;
    rec->LibraryFolder = folder;
    rec->LibraryHandle = module;
    rec->ArrayStyle = arrayStyle;
    if (arrayStyle) {
      rec->ArrayEntry = reinterpret_cast<OutsideArrayEntry>(entry);
    } else {
      rec->ListEntry = reinterpret_cast<OutsideListEntry>(entry);
    }
    RegisterOutsideRoutine(std::move(rec));
  }
  State().routines.push_back(std::move(info));
  return true;
}

// The names a DLL's list export writes, split at the commas; empty pieces
// dropped. A routine that throws lists nothing.
std::vector<std::string> NameList(void* module, const char* exportName) {
  void* p = Export(module, exportName);
  if (p == nullptr) return {};
  // The buffer starts zeroed, so an export that writes nothing gives an empty list.
  std::unique_ptr<char[]> buf(new char[kNameListSize]());
  try {
    reinterpret_cast<void (*)(char*)>(p)(buf.get());
  } catch (...) {
    return {};
  }
  buf[kNameListSize - 1] = '\0';
  std::vector<std::string> names;
  for (const std::string& piece : SplitAtCommas(buf.get()))
    if (!piece.empty()) names.push_back(piece.substr(0, 255));
  return names;
}

// ---- library files (.LIB) ----------------------------------------------------------

bool ReadLibraryText(const std::string& path, std::string& text) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes, std::size_t{64} << 20)) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  if (LooksLikeLibrary(p, bytes.size())) {
    DocumentData d;
    std::string reason;
    if (!DecodeDocumentBytes(p, bytes.size(), ".LIB", d, reason)) {
      StoredMessageText = (FileNamePart(path) + ": " + reason).substr(0, 255);
      SetError(kMsgStoredText);
      return false;
    }
    text = d.Equations;
    // What the user gave the routines' variables (units, formats) is theirs
    // in the library as it was in the document it was saved from.
    TakeRoutineParInfo(d.RoutineParameters, true);
    return true;
  }
  text = TextFromFile(bytes);
  return true;
}

// Size and hash of the file's bytes; empty when it cannot be read.
std::string LibraryFingerprint(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes, std::size_t{64} << 20)) return {};
  return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
}

// The pointer leads into the vector of library files, so it must not be kept across anything that
// adds or removes an entry.
LibraryFileEntry* LoadedLibraryEntry(const std::string& path) {
  const std::string uc = UpperCase(path);
  for (LibraryFileEntry& e : State().libraryFiles)
    if (UpperCase(e.Path) == uc) return &e;
  return nullptr;
}

// Whether the user's loaded library file no longer holds what was read.
bool ChangedSinceLoaded(const std::string& path) {
  const LibraryFileEntry* e = LoadedLibraryEntry(path);
  // A library without an entry or fingerprint counts as unchanged, and so does one that cannot be
  // read now: without new contents there is nothing to reload.
  if (e == nullptr || e->Fingerprint.empty()) return false;
  const std::string now = LibraryFingerprint(path);
  return !now.empty() && now != e->Fingerprint;
}

// Compiles a .LIB file and marks everything it added with the file's path, which is how unloading
// finds it later. The compile reports no list of its additions, so they are found by comparing the
// routines and blocks before and after. The answer is true only when the compile added no errors.
bool LoadLibraryFileNow(const std::string& path, bool quiet) {
  const bool loaded = IsLibraryFileLoaded(path);
  // A quiet load (a macro's LOADLIBRARY, an auto-load) of a library loaded
  // before reads it again only when the file has changed since.
  if (loaded && quiet && !ChangedSinceLoaded(path)) return false;
  if (loaded && Alert("Library file " + FileNamePart(path) + " has been previously loaded.  Reload?",
                      kAlertWarningOkCancel, false) != kModalOk)
    return false;
  const std::string help = FirstExisting(StripExtension(path), {".CHM", ".HTM", ".PDF", ".HLP"});
  std::string text;
  // Taken before the text is read. If the file changes in between, the stored value is the older
  // one and the next check sees a change; the other order could hide that change.
  const std::string fingerprint = LibraryFingerprint(path);
  if (!ReadLibraryText(path, text)) {
    if (ErrorState == 0) {
      SetPlaceholder(1, path);
      SetError(kMsgFileNotFound);
    }
    Alert(LoadMessage(ErrorState), kAlertError, true);
    ClearError();
    return false;
  }
  const size_t blocksBefore = Blocks().blocks.size();
  std::set<const FuncProcRec*> routinesBefore;
  // Routine numbers run from 1. The pointers are remembered, not the count, because a new routine
  // may fill an emptied slot in the middle of the table.
  for (int i = 1; i <= RoutineCount(); ++i) routinesBefore.insert(Routine(i));
  const int errorsBefore = LibraryErrorCount();
  CompileLibraryText(std::move(text), path);
  ClearError();
  // Its errors were reported, naming the file and line: it is not loaded
  // cleanly (what it did define stays listed under it, so that unloading
  // it takes that back).
  const bool clean = LibraryErrorCount() == errorsBefore;
  // A reload renews the fingerprint of the existing entry, so each path stays listed once.
  if (LibraryFileEntry* e = LoadedLibraryEntry(path))
    e->Fingerprint = fingerprint;
  else
    State().libraryFiles.push_back({path, help, fingerprint});
  for (int i = 1; i <= RoutineCount(); ++i) {
    FuncProcRec* r = Routine(i);
    // Routines that were there before the compile keep the file they are listed under.
    if (r == nullptr || !r->FromLibrary || routinesBefore.count(r) > 0) continue;
    r->LibraryFile = path;
  }
  // The blocks the library added; those of the open document stay its own.
  auto& blocks = Blocks().blocks;
  // New blocks stand at the end of the list: with 3 blocks before, marking starts at index 3.
  // Index 0 is left out even when the list was empty, as it is when unloading.
  for (size_t b = std::max<size_t>(blocksBefore, 1); b < blocks.size(); ++b) {
    BlockRec* block = blocks[b].get();
    if (block == nullptr) continue;
    block->isExternal = true;
    block->JCProcessed = false;
    block->StartPos = block->EndPos = -1;
    block->inFileName = path;
  }
  return clean;
}

// The libraries the open document's $INCLUDE or macro loaded (not loaded
// before by the user): they are unloaded when the document ends.
std::vector<std::string>& DocumentLibraries() {
  static std::vector<std::string> paths;
  return paths;
}

bool IsNativeKind(const std::string& ext) {
  return ext == ".DLL" || ext == ".DLP" || ext == ".FDL" || ext == ".DLF";
}

// The hooks through which the equation compiler reaches libraries named by $INCLUDE. Native ones
// go through LoadExternalLibrary as an Include request, so the folder and batch rules apply to
// them.
struct IncludeLoader : IncludedLibraryLoader {
  void LoadNativeLibrary(const std::string& path) override {
    LoadExternalLibrary(path, true, LibraryRequest::Include);
  }
  // A library the user loaded stands for the $INCLUDE of its file while the
  // file still holds what was loaded; a changed file is read as it is now.
  bool LibraryFileLoaded(const std::string& path) override {
    const std::string c = Canonical(path);
    // Libraries are recorded under canonical paths, so the lookup uses that form and falls back to
    // the given path when it cannot be resolved.
    const std::string p = c.empty() ? path : c;
    return IsLibraryFileLoaded(p) && !ChangedSinceLoaded(p);
  }
  bool ReadLibraryFile(const std::string& path, std::string& text) override {
    // Unlike LoadLibraryFileNow, a failure is not shown here; the error stays set for the caller.
    if (ReadLibraryText(path, text)) return true;
    if (ErrorState == 0) {
      SetPlaceholder(1, path);
      SetError(kMsgFileNotFound);
    }
    return false;
  }
};

}  // namespace

std::vector<LibraryFileEntry>& LibraryFiles() { return State().libraryFiles; }
std::vector<std::string>& DllFiles() { return State().dllFiles; }
const std::vector<LoadedRoutine>& LoadedRoutines() { return State().routines; }
const std::vector<std::string>& LibraryLoadLog() { return State().log; }

// Builds the list afresh on each call from the program, user and preference folders. Its entries
// are existing folders in canonical form without duplicates, which the plain string comparisons of
// the callers depend on.
std::vector<std::string> TrustedLibraryFolders() {
  std::vector<std::string> out;
  auto add = [&](const std::string& folder) {
    if (folder.empty()) return;
    const auto found = ResolvePath(folder);
    if (!found || !IsDirectory(*found)) return;
    const std::string c = Canonical(*found);
    if (!c.empty() && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  };
  add(JoinPath(ProgramFolder(), "USERLIB"));
  const std::string user = UserFolder();
  if (!user.empty()) add(JoinPath(user, "USERLIB"));
  // The extra folder of the preferences: the folder list is always the
  // user's own (a preferences file found beside a document never sets it).
  const auto& folders = Preferences().Folders;
  if (folders.size() > 1 && !folders[1].empty()) add(folders[1]);
  return out;
}

bool InTrustedLibraryFolder(const std::string& path) {
  // Links are resolved first, so a link inside a trusted folder that leads elsewhere is judged by
  // its target.
  const std::string c = Canonical(path);
  if (c.empty()) return false;
  // The character after the prefix must be a slash. With the folder /u/USERLIB, 10 characters
  // long, /u/USERLIB/a.dll passes, while /u/USERLIB2/a.dll has a '2' at index 10 and fails.
  for (const std::string& folder : TrustedLibraryFolders())
    if (c.size() > folder.size() && c.compare(0, folder.size(), folder) == 0 && c[folder.size()] == '/') return true;
  return false;
}

// The single entry for loading any kind of library; true means that something was loaded. The
// document rules come before any module is opened, because opening one already runs its
// initialisers.
bool LoadExternalLibrary(const std::string& given, bool quiet, LibraryRequest how) {
  const auto found = ResolvePath(given);
  const std::string path = found ? Canonical(*found) : std::string();
  if (path.empty() || !IsRegularFile(path)) {
    SetPlaceholder(1, given);
    Alert(LoadMessage(kMsgFileNotFound), kAlertError, true);
    ClearError();
    return false;
  }
  AddSearchDirectory(FolderPart(path));
  const std::string ext = UpperCase(FileExtension(path));
  if (IsNativeKind(ext) && how == LibraryRequest::Include) {
    // An $INCLUDE is never offered to the user as a question: a batch run refuses it even from a
    // trusted folder, and an interactive run refuses it from any other folder.
    const bool batch = Routes().BatchMode != 0;
    if (batch || !InTrustedLibraryFolder(path)) {
      std::string text = "The routine library " + path + " was not loaded: ";
      text += batch ? "a batch run loads no routine library named by $INCLUDE."
                    : "a document may load routine libraries only from the user-library folders "
                      "(USERLIB of the program or of the user folder).";
      State().log.push_back(text);
      Alert(text, kAlertWarning, true);
      return false;
    }
  }
  if (IsNativeKind(ext) && how == LibraryRequest::DocumentMacro && !InTrustedLibraryFolder(path)) {
    const std::string question = "This document's macro wants to load the routine library " + path +
                                 ", whose code would run inside the program.  Load it?";
    // A macro may load from another folder if the user says yes. In a batch run the question is
    // not asked and the load is refused. The refusal is left as an error for the caller, where an
    // $INCLUDE shows its own message.
    if (Routes().BatchMode != 0 || Alerts().AskToAllowWriting(question) != kModalYes) {
      StoredMessageText = "The routine library " + path +
                          " was not loaded: a document's macro loads routine libraries only from the user-library "
                          "folders unless the user agrees.";
      State().log.push_back(StoredMessageText);
      SetError(kMsgStoredText);
      return false;
    }
  }
  // What a document's $INCLUDE or its macro loads is the document's: its
  // routines go when the document ends; the user's stay.
  const bool documents = how == LibraryRequest::Include || how == LibraryRequest::DocumentMacro;
  // Asked before the load, because afterwards the file would count as loaded in either case. A
  // library the user had already loaded is then not listed as the document's and survives the
  // document's end.
  const bool loadedBefore = IsLibraryFileLoaded(path);
  ScopedRunContext run;
  if (documents) ActiveRun().LoadingDocumentLibrary = true;
  bool any = false;
  if (ext == ".DLL") {
    any = LoadExternalDll(path) > 0;
  } else if (ext == ".DLP" || ext == ".FDL") {
    // The third argument selects the list calling style, so .DLP gets it and .FDL gets the array
    // style.
    any = LoadExternalProcedure(path, true, ext == ".DLP", nullptr, "");
  } else if (ext == ".DLF") {
    any = LoadExternalFunction(path, true, nullptr, "");
  } else {
    const bool held = ActiveRun().LoadingLibrary;
    any = LoadLibraryFileNow(path, quiet);
    ActiveRun().LoadingLibrary = held;
  }
  if (any) NoteLoaded("Library " + path + " was loaded.");
  if (any && documents && !loadedBefore) DocumentLibraries().push_back(path);
  return any;
}

bool LoadExternalFunction(const std::string& path, bool owner, void* module, const std::string& routine) {
  return RegisterRoutine(path, true, owner, true, module, routine);
}

bool LoadExternalProcedure(const std::string& path, bool owner, bool listStyle, void* module,
                           const std::string& routine) {
  return RegisterRoutine(path, false, owner, listStyle, module, routine);
}

// Opens the DLL once and registers the routines its three name lists announce, answering how many
// succeeded. A DLL that cannot be opened gives 0 without a message.
int LoadExternalDll(const std::string& path) {
  void* module = OpenModule(path);
  if (module == nullptr) return 0;
  int registered = 0;
  // The first routine registered owns the module.
  const std::array<const char*, 3> lists = {"DLFNames", "DLPNames", "FDLNames"};
  for (size_t k = 0; k < lists.size(); ++k) {
    for (const std::string& name : NameList(module, lists[k])) {
      // Stays true until a registration succeeds. If the first name is refused as a duplicate, the
      // second is offered the ownership, so the module has an owner as soon as one routine is in.
      const bool owner = registered == 0;
      // The position in the list array sets the kind: 0 functions, 1 list-style procedures, 2
      // array-style procedures.
      const bool ok = k == 0 ? LoadExternalFunction(path, owner, module, name)
                             : LoadExternalProcedure(path, owner, k == 1, module, name);
      if (ok) ++registered;
    }
  }
  // With nothing registered no entry owns the module, so it has to be closed here.
  if (registered == 0) ::dlclose(module);
  return registered;
}

// Looks in three places, because a library compiled through $INCLUDE may have left routines or
// blocks without an entry in the file list. Native modules are not looked up here; for them the
// name test in RegisterRoutine refuses a second load.
bool IsLibraryFileLoaded(const std::string& path) {
  const std::string uc = UpperCase(path);
  for (const LibraryFileEntry& e : State().libraryFiles)
    if (UpperCase(e.Path) == uc) return true;
  for (int i = 1; i <= RoutineCount(); ++i)
    if (const FuncProcRec* r = Routine(i); r != nullptr && r->FromLibrary && UpperCase(r->LibraryFile) == uc)
      return true;
  const auto& blocks = Blocks().blocks;
  for (size_t b = 1; b < blocks.size(); ++b)
    if (blocks[b] && UpperCase(blocks[b]->inFileName) == uc) return true;
  return false;
}

// Takes back everything recorded under one path: outside routines, their module, the file entry,
// compiled routines and blocks. Answers whether anything was found, so calling it for a path that
// is not loaded does no harm to the libraries that are.
bool UnloadLibraryFile(const std::string& given) {
  const std::string c = Canonical(given);
  // A file deleted since it was loaded no longer resolves, so the given path is compared as it
  // stands.
  const std::string uc = UpperCase(c.empty() ? given : c);
  bool any = false;
  auto& routines = State().routines;
  // Modules are gathered and closed only after the loop, when the records whose entry pointers
  // lead into them are gone.
  std::vector<void*> toClose;
  for (auto it = routines.begin(); it != routines.end();) {
    if (UpperCase(it->FilePath) != uc) {
      ++it;
      continue;
    }
    any = true;
    if (it->Function) {
      auto& list = OutsideFunctions();
      list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& r) { return r->Number == it->Number; }),
                 list.end());
    } else {
      auto& list = OutsideRoutines();
      list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& r) { return r->Number == it->Number; }),
                 list.end());
    }
    if (it->OwnsModule && it->Module != nullptr) toClose.push_back(it->Module);
    it = routines.erase(it);
  }
  // A DLL's file name leaves DllFiles when none of its routines is left.
  auto& dlls = State().dllFiles;
  dlls.erase(std::remove_if(dlls.begin(), dlls.end(),
                            [&](const std::string& d) {
                              return std::none_of(routines.begin(), routines.end(), [&](const LoadedRoutine& r) {
                                return UpperCase(FileNamePart(r.FilePath)) == d;
                              });
                            }),
             dlls.end());
  // A module whose owner goes is closed; the other routines of the same
  // module went with it (they share its FilePath).
  for (void* m : toClose) ::dlclose(m);

  auto& files = State().libraryFiles;
  const size_t before = files.size();
  files.erase(std::remove_if(files.begin(), files.end(),
                             [&](const LibraryFileEntry& e) { return UpperCase(e.Path) == uc; }),
              files.end());
  if (files.size() != before) any = true;
  auto& table = RoutineTable();
  for (size_t i = 1; i < table.size(); ++i)
    if (table[i] && table[i]->FromLibrary && UpperCase(table[i]->LibraryFile) == uc) {
      // The slot is emptied, not erased, because erasing would shift the numbers of all later
      // routines.
      table[i].reset();
      any = true;
    }
  // Slots stay numbered; the emptied ones are dropped from the end of the table.
  while (table.size() > 1 && !table.back()) table.pop_back();
  auto& blocks = Blocks().blocks;
  // Goes from the end to the front, so an erased block does not shift those still to be looked at.
  for (size_t b = blocks.size(); b-- > 1;)
    if (blocks[b] && blocks[b]->isExternal && UpperCase(blocks[b]->inFileName) == uc) {
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(b));
      any = true;
    }
  // Each Tag equals the block's index: when block 2 of 1 to 3 goes, the former block 3 moves to
  // index 2 and gets Tag 2.
  for (size_t b = 1; b < blocks.size(); ++b) blocks[b]->Tag = static_cast<int16_t>(b);
  // The current block may be one that was just destroyed, so the pointer is cleared.
  SetCurrentBlock(nullptr);
  // Compiled calls may name what is gone.
  if (any) EquationsCompiled = false;
  return any;
}

void UnloadUserLibraries() {
  std::vector<std::string> paths;
  for (const LoadedRoutine& r : State().routines) paths.push_back(r.FilePath);
  for (const LibraryFileEntry& e : State().libraryFiles) paths.push_back(e.Path);
  // Works on copied paths, because each unload erases from the lists they were gathered from. A
  // DLL's path occurs once per routine; the repeats find nothing left.
  for (const std::string& p : paths) UnloadLibraryFile(p);
  // The number counters are not reset, so routines loaded later still get numbers not used before
  // in this run.
  State().routines.clear();
  State().libraryFiles.clear();
  State().dllFiles.clear();
  State().log.clear();
}

std::vector<std::string>& LibraryHelpFiles() {
  static std::vector<std::string> files;
  return files;
}

std::vector<std::string> BuildLibraryHelpList() {
  std::vector<std::string> list;
  auto add = [&](const std::string& f) {
    // Skips the empty names of libraries without a help file, along with anything too short to
    // hold a name and extension.
    if (f.size() <= 3) return;
    // Several routines of one DLL share its help file, which should appear once in the list.
    if (std::none_of(list.begin(), list.end(), [&](const std::string& x) { return UpperCase(x) == UpperCase(f); }))
      list.push_back(f);
  };
  for (const LibraryFileEntry& e : State().libraryFiles) add(e.HelpFile);
  for (const LoadedRoutine& r : State().routines) add(r.HelpFile);
  std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) { return UpperCase(a) < UpperCase(b); });
  LibraryHelpFiles() = list;
  return list;
}

std::string LibraryHelpCaption(const std::string& helpFile) {
  const std::string name = FileNamePart(helpFile);
  const std::string uc = UpperCase(name);
  // The name is cut at the extension in its own spelling: "Pumps.chm" gives "Pumps". A name with
  // none of these extensions, such as "Pumps.txt", is returned whole.
  for (const char* ext : {".CHM", ".HTM", ".HLP", ".PDF"})
    if (size_t at = uc.find(ext); at != std::string::npos) return name.substr(0, at);
  return name;
}

void InstallUserLibraryLoader() {
  // Static because the address is handed over and used after this function has returned.
  static IncludeLoader loader;
  InstallIncludedLibraryLoader(&loader);
  RegisterDocumentReset([] {
    std::vector<std::string> paths;
    // The swap empties the shared list before unloading starts, so the next document begins with
    // none and a later reset does not unload these paths again.
    paths.swap(DocumentLibraries());
    for (const std::string& p : paths) UnloadLibraryFile(p);
  });
}

}  // namespace zor
