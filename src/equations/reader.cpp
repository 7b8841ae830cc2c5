#include "equations/reader.h"

#include <algorithm>
#include <fstream>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/unattended.h"
#include "equations/compile_only_scope.h"
#include "equations/compile_state.h"
#include "equations/varinfo_directive.h"
#include "equations/dispatch.h"
#include "equations/driver.h"
#include "equations/library_context.h"
#include "equations/modules.h"
#include "equations/report.h"

namespace zor {

using namespace stmttext;

ReaderState Reader;

void IncludeFileService::ReadPreferences(const std::string& path) {
  // A document's file sets options only, and for that document only: the
  // folders (and so the program's data folder, its units and constants) stay
  // the user's.
  const std::string heldName = PreferencesFileName;
  const PreferenceItems heldItems = Preferences();
  ReadPreferencesFile(path, PreferencesOrigin::Document);
  PreferencesFileName = heldName;
  Preferences() = heldItems;
}

namespace {

IncludeFileService g_defaultIncludeFiles;
IncludedLibraryLoader* g_includedLibraries = nullptr;
IncludeFileService* g_includeFiles = &g_defaultIncludeFiles;

}  // namespace

IncludeFileService& IncludeFiles() { return *g_includeFiles; }

void IncludeFileService::LoadRoutineLibrary(const std::string& path) {
  if (g_includedLibraries != nullptr) g_includedLibraries->LoadNativeLibrary(path);
}

IncludedLibraryLoader* IncludedLibraries() { return g_includedLibraries; }
void InstallIncludedLibraryLoader(IncludedLibraryLoader* loader) { g_includedLibraries = loader; }

void InstallIncludeFileService(IncludeFileService* s) {
  g_includeFiles = s ? s : &g_defaultIncludeFiles;
}

namespace {

// The file dialog of a $INCLUDE file that was not found: the name filled in,
// the filter entry of its extension shown first.
std::string BrowseForIncludedFile(const std::string& name) {
  static const char* const kExtensions[] = {".LIB", ".FDL", ".DLF", ".DLP", ".VAR",
                                            ".PRF", ".UNT", ".DLL", ".ZMF"};
  FileDialogRequest req;
  req.InitialFile = name;
  req.MustExist = true;
  req.Filter =
      "Text files (.TXT)|*.TXT|ZOR Library files (.LIB)|*.LIB|FORTRAN DLLs (.FDL)|*.FDL|"
      "C/Pascal functions (.DLF)|*.DLF|C/Pascal procs (.DLP)|*.DLP|Variable Info files (*.VAR)|*.VAR|"
      "ZOR Preference Files (*.PRF)|*.PRF|Units List Files (*.UNT)|*.UNT|"
      "ZOR DLL Library files (*.DLL)|*.DLL|ZOR Macro files (*.ZMF)|*.ZMF|";
  const std::string ext = UpperCase(FileExtension(name));
  for (int i = 0; i < 9; ++i)
    if (ext == kExtensions[i]) req.FilterIndex = i + 2;
  return FileDialogs().AskForFile(req);
}

bool RoutineOrModuleOpen() {
  StatementHandlers& h = Handlers();
  return (h.RoutineOpen && h.RoutineOpen()) || (h.ModuleOpen && h.ModuleOpen());
}
bool ModuleOpen() { return Handlers().ModuleOpen && Handlers().ModuleOpen(); }

// Reads the lines of a text file; false when it cannot be read. Line ends
// may be CR LF, LF or CR.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
  std::string data;
  if (!ReadWholeFile(path, data, std::size_t{256} << 20)) return false;
  data = TextFromFile(data);
  lines.clear();
  std::string cur;
  for (size_t i = 0; i < data.size(); ++i) {
    char c = data[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return true;
}

// A Diagram-window statement that names a text file of statements.
void DiagramInclude(const std::string& text) {
  Reader.LastDirectiveText = text;
  std::string name = text.size() > 9 ? TrimLeft(text.substr(9)) : std::string();
  auto found = LocateFile(name);
  if (!found) {
    StoredMessageText = LoadMessage(kMsgDiagramInputError);
    SetPlaceholder(1, name + LoadMessage(kMsgInIncludeStatement));
    ErrorState = kMsgFileNotFound;
    ReportCompileError();
    return;
  }
  if (UpperCase(FileExtension(*found)) != ".TXT") {
    StoredMessageText = LoadMessage(kMsgDiagramInputError);
    SetPlaceholder(1, Trim(text));
    ErrorState = kMsgDiagramIncludeTextOnly;
    ReportCompileError();
    return;
  }
  std::vector<std::string> lines;
  if (!ReadTextLines(*found, lines)) {
    ReportIOError(2);
    return;
  }
  for (const std::string& line : lines) {
    if (ErrorState > 0) break;
    CompileStatement(line);
  }
}

// Depth of text files included by text files; a file that includes itself
// would never end.
int g_textIncludeDepth = 0;
constexpr int kMaxTextIncludeNesting = 15;

// Statements of an included text file, handed on one by one.
void IncludeTextFile(const std::string& path) {
  if (g_textIncludeDepth >= kMaxTextIncludeNesting) {
    StoredMessageText = ("Text files are nested more than " + std::to_string(kMaxTextIncludeNesting) +
                         " deep with $INCLUDE (does a file include itself?): " + path)
                            .substr(0, 255);
    ErrorState = kMsgStoredText;
    ReportCompileError();
    Reader.StopReading = true;
    return;
  }
  ++g_textIncludeDepth;
  struct DepthGuard {
    ~DepthGuard() { --g_textIncludeDepth; }
  } depth;
  CompileLineNo += 1;
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) {
    ReportIOError(2);
    Reader.StopReading = true;
    return;
  }
  char fileDecimal = DecimalSeparator;
  size_t next = 0;
  if (!lines.empty()) {
    std::string first = lines[0];
    next = 1;
    if (const TextFormHeader header = ReadTextFormHeader(first); header.separator) {
      fileDecimal = header.separator;
      first.erase(0, header.length);
      // The statements after the header are written in the file's notation
      // as well.
      if (fileDecimal != DecimalSeparator) ConvertDecimalNotation(first, fileDecimal, DecimalSeparator);
    }
    Reader.PendingText = first;
  }
  // A routine or module is closed in the file that opens it: the line (in
  // the file) of the header of one this file opened and has not closed.
  int openedInFile = 0;
  int line = 1;  // the file's line of the statement being handled
  // A library include may run the driver again; this loop only reads.
  while (ErrorState == 0 && !AbortFlag && (next < lines.size() || !Reader.PendingText.empty())) {
    ReadingInclude = true;
    std::string stmt;
    if (!Reader.PendingText.empty()) {
      stmt.swap(Reader.PendingText);
      Reader.StatementFromPending = true;
    } else {
      line = static_cast<int>(next) + 1;
      stmt = lines[next++];
      if (fileDecimal != DecimalSeparator) ConvertDecimalNotation(stmt, fileDecimal, DecimalSeparator);
      Reader.StatementFromPending = false;
    }
    size_t nul = stmt.find('\0');
    if (nul != std::string::npos) stmt.erase(nul);
    if (stmt.empty()) continue;
    // A text file may include others, as the Equations text does.
    if (StartsWith(UpperCase(TrimLeft(stmt)), "$INCLUDE")) {
      CarryOutInclude(stmt);
      if (Reader.StopReading) break;
      continue;
    }
    const bool openBefore = OpenRoutineNow().has_value();
    ProcessEquationStatement(stmt);
    const bool openAfter = OpenRoutineNow().has_value();
    if (!openAfter) openedInFile = 0;
    else if (!openBefore) openedInFile = line;
  }
  ReadingInclude = false;
  Reader.StatementFromPending = false;
  if (openedInFile > 0 && ErrorState == 0 && !AbortFlag && !ActiveRun().LoadingLibrary) {
    SetPlaceholder(1, OpenRoutineNow()->title);
    SetPlaceholder(2, std::to_string(openedInFile));
    SetPlaceholder(3, FileNamePart(path));
    SetError(kMsgRoutineWithoutEndInInclude);
    // Reported here, on the $INCLUDE statement, and the text ends: what
    // follows would be taken as the routine's body.
    ReportCompileError();
    Reader.StopReading = true;
  }
}

}  // namespace

int FindLineEnd(const std::string& text, int pos) {
  if (pos < 1) pos = 1;
  size_t p = static_cast<size_t>(pos - 1) < text.size() ? text.find('\r', static_cast<size_t>(pos - 1))
                                                         : std::string::npos;
  return p == std::string::npos ? static_cast<int>(text.size()) + 1 : static_cast<int>(p) + 1;
}

std::string NextStatement(bool& fromDiagram) {
  ReaderState& r = Reader;
  for (;;) {
    fromDiagram = false;
    FromVarInfoEquation = false;
    if (r.EmitDiagramInputs && !ModuleOpen() && !DiagramInputStatements.empty()) {
      auto entry = DiagramInputStatements.front();
      DiagramInputStatements.erase(DiagramInputStatements.begin());
      fromDiagram = true;
      BlockRec& m = MainBlock();
      if (entry.second >= 1 && entry.second <= m.NVars() && m.Var(entry.second).Value > 0.9) continue;
      return entry.first;
    }
    BlockRec& b = CurrentBlock();
    if (&b != &MainBlock() || r.EmitDiagramInputs) {
      if (r.VarInfoBlock != &b) {
        r.VarInfoBlock = &b;
        r.VarInfoIndex = 0;
      }
      if (b.VarInfoEqnList.size() > r.VarInfoIndex) {
        FromVarInfoEquation = true;
        return b.VarInfoEqnList[r.VarInfoIndex++];
      }
    }
    if (r.ReadPos >= CompileTextLength) return std::string();
    if (!r.EmitDiagramInputs && !RoutineOrModuleOpen() && !DiagramInputStatements.empty()) {
      std::string look = UpperCase(CompileText.substr(static_cast<size_t>(r.ReadPos - 1), 20));
      if (look.find("$IF") != std::string::npos) {
        r.EmitDiagramInputs = true;
        continue;
      }
    }
    int end = FindLineEnd(CompileText, r.ReadPos);
    return CompileText.substr(static_cast<size_t>(r.ReadPos - 1), static_cast<size_t>(end - r.ReadPos));
  }
}

void ProcessEquationStatement(std::string text) {
  text = TrimRight(text);
  if (!IfActive) {
    std::string u = UpperCase(TrimLeft(text));
    if (StartsWith(u, "$IF")) {
      ++IfSkipDepth;
      return;
    }
    if (IfSkipDepth > 0 && StartsWith(u, "$ENDIF")) {
      --IfSkipDepth;
      return;
    }
    if (IfSkipDepth > 0 && StartsWith(u, "$ELSE")) return;
    if (!StartsWith(u, "$ELSE") && !StartsWith(u, "$ENDIF")) {
      ColourStatementRange(StatementStart, StatementEnd, 9);
      Reader.PendingText.clear();
      if (&CurrentBlock() == &MainBlock()) SkippedStatements.push_back(text);
      return;
    }
  }
  if (FromDiagramInput) {
    NoteDiagramStatement(text);
    StatementStart = -1;
    StatementEnd = -1;
    Reader.PendingStart = 0;
    if (UpperCase(text).find("$INCLUDE ") != std::string::npos) {
      DiagramInclude(text);
      return;
    }
  }
  CompileStatement(text);
}

void CarryOutInclude(const std::string& statement) {
  std::string s = TrimLeft(statement);
  std::string name = s.size() > 9 ? s.substr(9) : std::string();
  size_t n0 = name.size();
  name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
  size_t removed = n0 - name.size();
  if (removed != 0 && removed != 2) {
    SetPlaceholder(1, "");
    SetError(kMsgUnmatchedQuote);
    ReportCompileError();
    Reader.StopReading = true;
    return;
  }
  name = TrimLeft(name);
  if (!name.empty() && name.front() == '"' && name.find('"', 1) != std::string::npos) {
    // A name in double quotes (it may hold blanks); what follows is comment.
    name = Trim(name.substr(1, name.find('"', 1) - 1));
  } else {
    size_t brace = name.find('{');
    if (brace != std::string::npos) name.erase(brace);
    name = Trim(name);
  }
  if (!name.empty() && name.back() == '"') {
    size_t q = name.size() >= 2 ? name.rfind('"', name.size() - 2) : std::string::npos;
    name.erase(q == std::string::npos ? name.size() - 1 : q);
    name = Trim(name);
  }
  auto found = LocateFile(name);
  // A file chosen for the name earlier in the command (the text protected,
  // so still naming the old one) is taken without asking again.
  if (const std::string held = found ? std::string() : HeldFileChoice(name); !held.empty()) {
    if ((found = LocateFile(held))) name = held;
  }
  if (!found) {
    SetPlaceholder(1, name);
    SelectStatementBeingRead();  // the question names the $INCLUDE it is about
    // Asked about a library's statement, the question names the library
    // file and its line: the statement is not in the Equations window.
    std::string question = LoadMessage(kMsgBrowseForFile);
    if (ActiveRun().LoadingLibrary) question += LibraryPlaceText(CompileLineNo >= 0 ? CompileLineNo + 1 : 0);
    int answer = Alert(question, kAlertWarningYesNo, true);
    std::string chosen;
    if (answer == kModalYes) chosen = BrowseForIncludedFile(name);
    if (chosen.empty() || !(found = LocateFile(chosen))) {
      // The user's No compiles what stands before the statement; a No nobody
      // gave (a macro's statement) is a document without its file: the
      // compile fails, naming it.
      if (QuestionsAnsweredUnseen()) {
        SetPlaceholder(1, "File " + name);
        int err = kMsgNameNotFound;
        ErrorState = err;
        ReportEquationError(err, StatementStart, StatementEnd + 1, CompileLineNo);
        ErrorState = err;
      }
      Reader.StopReading = true;
      return;
    }
    AddSearchDirectory(FolderPart(*found));
    HoldFileChoice(name, chosen);
    // The name in the Equations text becomes the chosen file: an edit of
    // the text as any other (one undo step, the document changed); the
    // compile reads on in the text it took.
    EditorHost& ed = Editor();
    // Only a statement of the Equations text itself (not one of an included
    // file's) is rewritten, and the name only within the statement: the
    // same name further on (a comment, another statement) stays.
    const bool inEditor = !name.empty() && !ed.ReadOnly() && !ActiveRun().LoadingLibrary && !FromDiagramInput &&
                          !ReadingInclude && StatementStart >= 0;
    if (inEditor) {
      const std::string text = ed.Text();
      const int n = static_cast<int>(text.size());
      const int from = std::clamp(EditorPlace(std::max(0, StatementStart - 1)), 0, n);
      const int to = std::clamp(EditorPlace(StatementEnd), from, n);
      const size_t at = text.substr(0, static_cast<size_t>(to)).find(name, static_cast<size_t>(from));
      if (at != std::string::npos) EditCompiledText({{static_cast<int>(at), static_cast<int>(name.size()), chosen}});
    }
    name = chosen;
  }
  AddSearchDirectory(FolderPart(*found));
  IncludeList.emplace_back("$Include " + name, CompileLineNo);
  const std::string ext = UpperCase(FileExtension(*found));
  IncludeFileService& files = IncludeFiles();
  if (ext == ".ZOR") {
    int err = kMsgIncludeTextOnly;
    ErrorState = kMsgIncludeTextOnly;
    ReportEquationError(err, StatementStart, StatementEnd + 1, CompileLineNo);
    ErrorState = err;
    Reader.StopReading = true;
  } else if (ext == ".VAR") {
    files.ReadVariableInfo(*found);
  } else if (ext == ".DLF" || ext == ".DLP" || ext == ".FDL" || ext == ".DLL") {
    // Loaded (or refused, and told) once a compile: the second pass, or a
    // second $INCLUDE of it, passes it over.
    if (!IncludedByTextThisCompile(*found)) {
      NoteIncludedInThisCompile(*found);
      // Loading the library compiles it; the flag of this compile stays.
      const CompileOnlyScope held(CompileOnly);
      files.LoadRoutineLibrary(*found);
    }
    CompileLineNo += 1;
    ActiveRun().LoadingLibrary = false;
  } else if (ext == ".LIB") {
    // A library the user loaded, or one this pass has included already
    // (named twice, or by two libraries), is passed over. What the first
    // pass included is read again by the second.
    const bool usersLibrary = g_includedLibraries != nullptr && !IncludedByTextThisCompile(*found) &&
                              g_includedLibraries->LibraryFileLoaded(*found);
    const bool loaded = usersLibrary || IncludedInThisCompile(*found);
    if (!loaded) LoadLibraryFile(*found);
  } else if (ext == ".PRF") {
    files.ReadPreferences(*found);
  } else if (ext == ".ZMF") {
    files.OpenMacroFile(*found);
  } else if (ext == ".UNT") {
    files.LoadDefaultUnits(*found);
  } else {
    IncludeTextFile(*found);
  }
}

}  // namespace zor
