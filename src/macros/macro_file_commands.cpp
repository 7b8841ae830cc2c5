#include "macros/macro_file_commands.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/discard_guard.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numtext.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/textutil.h"
#include "core/varupkeep.h"
#include "core/write_access.h"
#include "documents/doc_io.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/vartable.h"
#include "macros/macro_arguments.h"

namespace zor {

namespace fs = std::filesystem;

namespace {

bool HasHead(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// The names GETFIRSTFILE$ found and the position of the last one handed out;
// kept from one run to the next until the program ends, as GETNEXTFILE$ may
// follow in a later run.
struct FileListState {
  std::optional<std::vector<std::string>> names;
  size_t index = 0;
};
FileListState& FileList() {
  static FileListState state;
  return state;
}

// A string variable of the Main block put in place of a name ending in "$".
std::string ResolveDollarName(const std::string& name) {
  std::string value;
  if (!name.empty() && name.back() == '$' && MainStringVariable(name, value)) return value;
  return name;
}

// A file name of a statement as written: quoted, it keeps its letters (on a
// file system where case matters they are the name); unquoted, it is read
// in upper case as the statement is, or names a Main string variable.
std::string FileNameArgument(const std::string& written) {
  if (!written.empty() && written[0] == '\'') return written;
  return ResolveDollarName(UpperCase(written));
}

// Gives Main variable k a value set by a macro (the assignment's marks).
void SetByMacro(int k, double value, bool joinsAssigned) {
  VariableRec& v = MainBlock().Var(k);
  const double before = v.Value;
  v.Value = value;
  v.HoldValue = value;
  v.InUse = -4;
  RemoveVariableReference(k);
  if (joinsAssigned) NoteMacroAssignedVariable(v.UCName);
  NoteMacroWrite(k, before);
}

}  // namespace

std::function<bool(const std::string&)>& MacroDocumentOpener() {
  // Set once by the program at start-up; the headless default reads alone.
  static std::function<bool(const std::string&)> open = [](const std::string& p) {
    return ReadDocumentFile(false, p);
  };
  return open;
}

bool OpenMacroDocument(const std::string& path) {
  // The document open now goes only as the user agrees (its own changes
  // aside); a refusal is the statement's error.
  if (!MayDiscardDocument()) {
    if (ErrorState == 0)
      SetMacroError("The open document has unsaved changes: it was kept, and " + path + " was not opened.");
    return false;
  }
  // Named from the folder the name was given in, before that folder changes.
  const std::string absolute = AbsolutePath(path);
  ScopedWorkingFolder beside(FolderPart(absolute));
  return MacroDocumentOpener()(absolute);
}

std::function<void(int)>& MacroStoredDocumentOpener() {
  // Set once by the program's screen, which holds the stored documents' menu.
  static std::function<void(int)> open;
  return open;
}

void MacroOpenCommand(std::string& statement, MacroCommandContext& ctx) {
  if (!HasHead(UpperCase(statement), "OPEN ")) return;
  // The values the macro gave go over into the document it opens, unless
  // that document has variables of the same names.
  std::vector<VariableRec> saved;
  BlockRec& before = MainBlock();
  for (const std::string& name : MacroAssignedVariables()) {
    const int k = VariableIndexByName(before, name);
    if (k > 0) saved.push_back(before.Var(k));
  }
  ClearMacroAssignedVariables();
  ctx.handled = true;
  const std::string name = ResolveMacroString(TrimLeft(statement.substr(5)));
  const std::optional<std::string> path = LocateFile(name);
  if (!path) {
    SetPlaceholder(1, name);
    SetError(kMsgFileNotFound);
    return;
  }
  LogMacroStatement("Opening " + name, ctx);
  if (!OpenMacroDocument(*path)) {
    if (ErrorState == 0) {
      SetPlaceholder(1, name);
      SetError(kMsgFileNotFound);
    }
    return;
  }
  // Nothing of the new document is solved yet: a failure of the last
  // document's Solve is not this one's.
  ClearSolveReport();
  SetCurrentBlock(nullptr);
  // The opening compiled the new document: a variable it names but gives no
  // value of its own takes the macro's value, as if the macro had set it
  // after OPEN; one its equations set keeps the document's value.
  bool carried = false;
  for (const VariableRec& v : saved) {
    int k = VariableIndexByName(MainBlock(), v.UCName);
    if (k > 0 && MainBlock().Var(k).InUse < 0) continue;
    if (k <= 0) {
      k = FindOrAddVariable(v.Name);
      if (k <= 0) return;
      // The record comes whole; the reference the look-up registered goes
      // (left in the list, its renumbering would take the macro's mark).
      MainBlock().Var(k) = v;
      RemoveVariableReference(k);
      NoteMacroAssignedVariable(v.UCName);
    } else {
      SetByMacro(k, v.Value, true);
    }
    carried = true;
  }
  // What the opening compiled did not know these values.
  if (carried) EquationsCompiled = false;
}

void MacroLoadCommand(std::string& statement, MacroCommandContext& ctx) {
  const std::string u = UpperCase(statement);
  if (!HasHead(u, "LOAD") || u.size() < 5 || (u[4] != ' ' && u[4] != '#')) return;
  const std::string rest = TrimLeft(statement.substr(4));
  if (rest.empty() || rest[0] != '#') return;
  ctx.handled = true;
  const std::optional<int32_t> n = GroupedStrToInt(rest.substr(1));
  if (!n) {
    MacroScreen().PlayEventSound(5);
    return;
  }
  if (DistributableMode) {
    if (!MayDiscardDocument()) return;
    ClearMacroAssignedVariables();
    if (MacroStoredDocumentOpener()) MacroStoredDocumentOpener()(*n);
    return;
  }
  Alert(Trim(statement) + " will load distributable file " + std::to_string(*n) +
            " when running a distributable program.",
        kAlertWarning, false);
}

namespace {

// The reason a write refused, as it follows the file's name in the log.
std::string WithReason(const std::string& why) { return why.empty() ? std::string() : ": " + why; }

}  // namespace

void MacroDeleteCommand(std::string& statement, MacroCommandContext& ctx) {
  const std::string u = UpperCase(statement);
  if (!HasHead(u, "DELETE ")) return;
  ctx.handled = true;
  std::string name = FileNameArgument(Trim(statement.substr(7)));
  StripQuotesA(name);
  // A name with unmatched quotes is no name: nothing is deleted under it.
  if (ErrorState > 0) return;
  const std::optional<std::string> path = LocateFile(name);
  if (!path) {
    LogMacroStatement("Unable to delete file " + name + " because it was not found", ctx);
    return;
  }
  // The entry removed is the one judged (a link is removed, not followed).
  const std::optional<std::string> entry = MacroDeleteTarget(*path);
  if (!entry) return;
  // A read-only file, the running macro's own or the open document stays
  // (core/paths.h); the log says why.
  std::string why;
  if (DeleteEntry(*entry, &why)) LogMacroStatement("Deleted file" + name, ctx);
  else LogMacroStatement("Unable to delete file " + name + WithReason(why), ctx);
}

void MacroRenameCommand(std::string& statement, MacroCommandContext& ctx) {
  if (!HasHead(UpperCase(statement.substr(0, 7)), "RENAME ")) return;
  ctx.handled = true;
  // Quoted names keep their letters: the new file is made under the letters given.
  const std::string args = TrimLeft(statement.substr(7));
  std::string oldName, rest;
  if (!args.empty() && args[0] == '\'') {
    const size_t close = args.find('\'', 1);
    if (close == std::string::npos) {
      LogMacroStatement("Syntax error in Rename Macro command", ctx);
      return;
    }
    oldName = args.substr(1, close - 1);
    rest = args.substr(close + 1);
  } else {
    const size_t blank = args.find(' ');
    oldName = blank == std::string::npos ? std::string() : FileNameArgument(args.substr(0, blank));
    rest = blank == std::string::npos ? std::string() : args.substr(blank + 1);
  }
  const std::optional<std::string> from = LocateFile(oldName);
  if (!from) {
    LogMacroStatement("Unable to rename file " + oldName + " because it was not found", ctx);
    return;
  }
  std::string newName = FileNameArgument(Trim(rest));
  if (newName.size() >= 2 && newName.front() == '\'' && newName.back() == '\'')
    newName = newName.substr(1, newName.size() - 2);
  newName = ResolveDollarName(newName);
  std::optional<std::pair<std::string, std::string>> entries;
  if (!newName.empty() && !(entries = MacroRenameTargets(*from, newName))) return;
  // An existing file of the new name is kept: the rename does not happen.
  std::string why;
  if (!newName.empty() && RenameEntry(entries->first, entries->second, &why))
    LogMacroStatement("File " + oldName + " has been renamed to " + newName, ctx);
  else
    LogMacroStatement("Unable to rename file " + oldName + WithReason(why), ctx);
}

void MacroGetDirectoryCommand(std::string& statement, MacroCommandContext& ctx) {
  if (UpperCase(statement).find("GETDIRECTORY") == std::string::npos) return;
  ctx.handled = true;
  LogMacroStatement(statement, ctx);
  const size_t eq = statement.find('=');
  const std::string target = eq == std::string::npos ? std::string() : Trim(statement.substr(0, eq));
  if (target.find('$') == std::string::npos) {
    SetMacroError("Syntax error in the GetDirectory macro command");
    return;
  }
  SetCurrentBlock(nullptr);
  const int k = FindOrAddVariable(target);
  if (k <= 0) return;
  const std::string folder = CurrentFolder();
  SetByMacro(k, InternString(folder), true);
  AddSearchDirectory(folder);
  LogMacroStatement("Directory set to " + folder, ctx);
}

void MacroSetDirectoryCommand(std::string& statement, MacroCommandContext& ctx) {
  if (!HasHead(UpperCase(statement), "SETDIRECTORY(")) return;
  ctx.handled = true;
  LogMacroStatement(statement, ctx);
  std::string folder = Trim(statement.substr(12));
  if (folder.size() < 2 || folder.front() != '(' || folder.back() != ')') {
    SetMacroError("Syntax error in the SetDirectory macro command");
    return;
  }
  folder = Trim(folder.substr(1, folder.size() - 2));
  const size_t dollar = folder.find('$');
  if (dollar != std::string::npos && dollar + 1 == folder.size()) folder = ResolveDollarName(folder);
  if (folder.empty()) folder = ProgramFolder();
  if (!folder.empty() && folder[0] == '\'') {
    StripQuotesA(folder);
    if (ErrorState > 0) return;
  }
  const std::optional<std::string> found = ResolvePath(folder);
  if (found && IsDirectory(*found)) {
    SetWorkingFolder(*found);
    LogMacroStatement("Directory set to " + folder, ctx);
    AddSearchDirectory(CurrentFolder());
    return;
  }
  MacroScreen().PlayEventSound(5);
  if (ctx.inRun) SetMacroError("Attempt to set the directory to " + folder + " failed");
}

bool MatchesFilePattern(const std::string& name, const std::string& pattern) {
  // Iterative match with one back-tracking point for the last '*'.
  size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || UpperAscii(pattern[p]) == UpperAscii(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void MacroGetFirstFileCommand(std::string& statement, MacroCommandContext& ctx) {
  const std::string u = UpperCase(statement);
  const size_t at = u.find("GETFIRSTFILE$(");
  if (at == std::string::npos) return;
  const size_t open = at + 14;
  const size_t close = statement.find(')', open);
  if (close == std::string::npos) {
    ctx.handled = true;
    SetPlaceholder(1, "GetFirstFile$");
    SetError(kMsgMacroCommandSyntax);
    return;
  }
  std::string pattern = Trim(statement.substr(open, close - open));
  std::erase(pattern, '\'');
  pattern = ResolveDollarName(pattern);
  const std::string filePattern = FileNamePart(pattern);
  const std::string folder = CurrentFolder();
  FileListState& list = FileList();
  list.names.emplace();
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    std::error_code ek;
    if (!e.is_regular_file(ek)) continue;
    const std::string n = e.path().filename().string();
    if (MatchesFilePattern(n, filePattern)) list.names->push_back(JoinPath(folder, n));
  }
  // The order of the folder listing is not defined here: by name.
  std::sort(list.names->begin(), list.names->end());
  if (list.names->empty()) {
    ctx.handled = true;
    SetPlaceholder(1, "A file having a file name extension of " + pattern);
    SetError(kMsgNameNotFound);
    return;
  }
  list.index = 1;
  statement = statement.substr(0, at) + "'" + list.names->front() + "'";
}

void MacroGetNextFileCommand(std::string& statement, MacroCommandContext& ctx) {
  const size_t at = UpperCase(statement).find("GETNEXTFILE$");
  if (at == std::string::npos) return;
  FileListState& list = FileList();
  if (!list.names) {
    ctx.handled = true;
    SetError(kMsgGetNextFileFirst);
    return;
  }
  ++list.index;
  const std::string before = statement.substr(0, at);
  if (list.index > list.names->size()) statement = before + " ''";
  else statement = before + " '" + (*list.names)[list.index - 1] + "'";
}

void ForgetMacroFileList() { FileList() = FileListState{}; }

void RegisterMacroFileCommands() {
  RegisterMacroCommand(1, MacroOpenCommand);
  RegisterMacroCommand(52, MacroDeleteCommand);
  RegisterMacroCommand(53, MacroRenameCommand);
  RegisterMacroCommand(54, MacroGetDirectoryCommand);
  RegisterMacroCommand(55, MacroGetFirstFileCommand);
  RegisterMacroCommand(56, MacroGetNextFileCommand);
  RegisterMacroCommand(58, MacroSetDirectoryCommand);
  RegisterMacroCommand(63, MacroLoadCommand);
}

}  // namespace zor
