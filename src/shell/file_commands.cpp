#include "shell/file_commands.h"

#include "app/help_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "app/child_windows.h"
#include "app/commands.h"
#include "app/discard_guard.h"
#include "shell/solve_command.h"
#include "shell/library_commands.h"
#include "core/abort.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/model.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/unattended.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "documents/doc_reset.h"
#include "diagram/diagram_model.h"
#include "plots/animation/animation.h"
#include "plots/model/plot_list.h"
#include "reports/report_model.h"
#include "tables/table_model.h"
#include "equations/directives.h"
#include "equations/compile_only_scope.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/driver.h"
#include "equations/save_dialogs.h"

namespace zor {

const char* const kOpenDialogTitle = "Open ZOR file";
const char* const kOpenDialogFilter =
    "ZOR (*.ZOR)|*.ZOR|Text (*.TXT)|*.TXT|Import (*.XPT)|*.XPT|Library file (*.LIB)|*.LIB|"
    "Compressed ZOR file (*.ZOZ)|*.ZOZ|All types (*.*)|*.*";
const char* const kSaveAsDialogFilter =
    "ZOR file (*.ZOR)|*.ZOR|Backward Compatible ZOR file (<9.370)|*.ZOR|Library file (*.LIB)|*.LIB|"
    "Export file (*.XPT)|*.XPT|Text file (*.TXT)|*.TXT|Compressed ZOR file (*.ZOZ)|*.ZOZ";
const char* const kMergeDialogTitle = "Merge ZOR file at cursor position";
const char* const kMergeDialogFilter =
    "ZOR (*.ZOR)|*.ZOR|Library file (*.lib)|*.LIB|Text (*.TXT)|*.TXT|Import (*.XPT)|*.XPT|All types (*.*)|*.*";

namespace {

// Save As forms, in the order of the filter's entries.
enum SaveForm : int { kFormZor = 1, kFormOldZor = 2, kFormLib = 3, kFormXpt = 4, kFormTxt = 5, kFormZoz = 6 };
constexpr const char* kFormExtensions[] = {"", ".ZOR", ".ZOR", ".LIB", ".XPT", ".TXT", ".ZOZ"};
// The title shown after New.
constexpr char kNewDocumentTitle[] = "ZOR (New)";
// Names of no more than this many characters never enter the recent-file list.
constexpr size_t kShortestRecentName = 3;
constexpr size_t kApplicationTitleLength = 30;

int VisibleRecentFiles() { return std::max<int>(0, DefaultFormatInfo().NFileList); }

bool MacroRunning() { return Routes().MacroRunning || Routes().DiagramMacroRunning; }

bool CalculationRunning() { return CalculationUnderWay(); }

bool FileTime(const std::string& path, struct timespec& t) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return false;
  t = st.st_mtim;
  return true;
}

bool Newer(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// The compile before a save (Save step 1): the equations are compiled without
// solving when they are not; a cancel (error 58) is forgotten. Answers whether
// the save goes on (after an error only when the user says so).
bool CompileBeforeSave() {
  ClearError();
  if (!EquationsCompiled) {
    const CompileOnlyScope compileOnly(true);
    CompileEquations(false, false);
  }
  Shell().CalculationsRunning = false;
  if (ErrorState == kMsgCancelled) ClearError();
  // The compile reports its error itself (and may clear the error state); the
  // equations then count as not compiled.
  if (ErrorState == 0 && EquationsCompiled) return true;
  const bool go = Alert(LoadMessage(kMsgCheckFailedSaveQuestion), kAlertErrorYesNo, true) == kModalYes;
  ClearError();
  return go;
}

// What of this document a text file leaves out, in words ("the tables and
// the plots"); empty when the document has nothing but its equations there.
std::string PartsLeftOutOfText() {
  std::vector<std::string> parts;
  if (TableCount(kTableParametric) > 0 || TableCount(kTableLookup) > 0) parts.push_back("the tables");
  if (Plots().Count() > 0) parts.push_back("the plots");
  const DiagramModel& d = TheDiagram();
  if (!d.TextList.empty() || !d.ObjectList.empty() || !d.ButtonList.empty() || !d.CheckButtonList.empty() ||
      !d.RadioGroupList.empty() || d.Background)
    parts.push_back("the Diagram");
  TheReportView().TakeEdits();
  const auto shown = [](const RichRun& r) { return r.picture || !TrimBlanksTabs(r.text).empty(); };
  for (const RichParagraph& p : TheReport().text.paragraphs)
    if (std::any_of(p.runs.begin(), p.runs.end(), shown)) {
      parts.push_back("the Report");
      break;
    }
  // The settings: a text file opens with the user's defaults, except what
  // its own directives set.
  const std::string text = UpperCase(Editor().Text());
  const auto stated = [&](const char* directive) { return text.find(directive) != std::string::npos; };
  const UnitInfoRec &u = UnitInfo(), &du = DefaultUnitInfo();
  if ((u.Units != du.Units || u.Specific != du.Specific || u.TUnits != du.TUnits || u.PUnits != du.PUnits ||
       u.Trig != du.Trig || u.EUnits != du.EUnits) &&
      !stated("$UNITSYSTEM"))
    parts.push_back("the unit system");
  if (!(StopCriteria() == DefaultStopCriteria()) && !stated("$STOPCRITERIA")) parts.push_back("the stop criteria");
  if (!(DefaultVarInfo() == UserDefaultVarInfo())) parts.push_back("the default variable information");
  if (MainBlock().doComplex && !stated("$COMPLEX")) parts.push_back("complex mode");
  std::string words;
  for (size_t i = 0; i < parts.size(); ++i)
    words += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return words;
}

// The folder a dialog that reads a document starts in: the default file
// folder, else the open document's own folder.
std::string DocumentReadFolder() {
  if (!Preferences().Folders.empty() && !Preferences().Folders.front().empty()) return Preferences().Folders.front();
  return FolderPart(OpenDocument().FileName);
}

// A save by the user into the text form says what the file leaves out of a
// document that has more than equations; OK goes on, Cancel keeps the
// document unsaved (an unattended run answers OK).
bool TextFormMaySave(const std::string& target) {
  if (FormOfFileName(target) != DocumentForm::Text) return true;
  const std::string parts = PartsLeftOutOfText();
  if (parts.empty()) return true;
  // Once agreed for this file, a save of the same parts there asks no more;
  // a part added since asks again.
  const std::string agreement = target + '\n' + parts;
  if (OpenDocument().TextFormAgreed == agreement) return true;
  SetPlaceholder(1, parts);
  SetPlaceholder(2, FileNamePart(target));
  if (Alert(LoadMessage(kMsgTextFileLeavesOut), kAlertWarningOkCancel, false) != kModalOk) return false;
  OpenDocument().TextFormAgreed = agreement;
  return true;
}

}  // namespace

// ---- Rules over values ----

void AddRecentFile(std::vector<std::string>& list, const std::string& name, int limit) {
  RemoveRecentFile(list, name);
  if (name.size() > kShortestRecentName) list.push_back(name);
  const size_t keep = static_cast<size_t>(std::max(0, limit));
  if (list.size() > keep) list.erase(list.begin(), list.begin() + static_cast<long>(list.size() - keep));
}

void AppendRecentFileIfNew(std::vector<std::string>& list, const std::string& name, int limit) {
  if (std::find(list.begin(), list.end(), name) != list.end()) return;
  AddRecentFile(list, name, limit);
}

void RemoveRecentFile(std::vector<std::string>& list, const std::string& name) {
  list.erase(std::remove(list.begin(), list.end(), name), list.end());
}

std::vector<std::string> RecentFileCaptions(const std::vector<std::string>& list, int visible) {
  std::vector<std::string> captions;
  const int n = std::min<int>(static_cast<int>(list.size()), std::max(0, visible));
  for (int i = 0; i < n; ++i) captions.push_back(std::to_string(i + 1) + ". " + list[list.size() - 1 - i]);
  return captions;
}

int RecentFileIndexOfCaption(const std::vector<std::string>& list, int n) {
  if (n < 0 || n >= static_cast<int>(list.size())) return -1;
  return static_cast<int>(list.size()) - 1 - n;
}

std::string ApplicationTitleFor(const std::string& fileName) {
  std::string t = FileNamePart(fileName).substr(0, kApplicationTitleLength);
  if (EndsWithUpper(UpperCase(t), ".ZOR")) t.resize(t.size() - 4);
  return t;
}

std::string MainWindowCaption(const std::string& programTitle, const std::string& fileName, bool complexMode) {
  std::string c = fileName.empty() ? programTitle : programTitle + ":  " + fileName;
  if (complexMode) c += " - " + std::string(MessageText(kMsgComplexModeCaption));
  return c;
}

std::string AutoSaveBackupName(const std::string& fileName) {
  return JoinPath(FolderPart(fileName), "~" + FileNamePart(fileName));
}

int SaveAsFilterIndex(const std::string& fileName, int lastSaveForm) {
  const std::string e = UpperCase(FileExtension(fileName));
  if (e.empty() || e == ".ZOR") return lastSaveForm == kFormOldZor ? kFormOldZor : kFormZor;
  if (e == ".LIB") return kFormLib;
  if (e == ".XPT") return kFormXpt;
  if (e == ".TXT") return kFormTxt;
  if (e == ".ZOZ") return kFormZoz;
  return kFormZor;
}

std::string NameForSaveForm(const std::string& chosen, int form) {
  if (!FileExtension(chosen).empty() || form < kFormZor || form > kFormZoz) return chosen;
  return chosen + kFormExtensions[form];
}

// ---- State ----

// ---- Commands ----

bool FileCommandMayRun() {
  if (!CalculationRunning()) return true;
  ErrorState = kMsgCancelled;
  return false;
}

bool CanClear() { return MayDiscardDocument(); }

bool New1Click() {
  if (!FileCommandMayRun()) return false;
  if (!CanClear()) return false;
  ResetDocument();
  DeleteAutoSaveBackup();
  ChildWindows().ShowChild(kSlotEquations);
  Editor().SetText("");
  ChildWindows().RestartEquationsUndo();
  ChildWindows().BringToFront(kSlotEquations);
  MarkDocumentSaved();
  RecordMacroLine("NEW");
  FileShell().ApplicationTitle = kNewDocumentTitle;
  return true;
}

bool Open1Click() {
  if (!FileCommandMayRun()) return false;
  if (PlotAnimation().Running()) {
    // Open only stops the animation.
    PlotAnimation().Stop();
    return false;
  }
  if (!CanClear()) return false;
  FileDialogRequest r;
  r.Title = kOpenDialogTitle;
  r.Filter = kOpenDialogFilter;
  r.MustExist = true;
  r.HelpContext = kOpenHelpContext;
  r.InitialFolder = DocumentReadFolder();
  const std::string chosen = FileDialogs().AskForFile(r);
  if (chosen.empty()) return false;
  return OpenFileName(chosen);
}

bool ReadaFile(const std::string& fileName) {
  RecordMacroLine(LoadMessage(kMsgOpenCaption) + fileName);
  KeepForeignBackup(fileName);
  // The open document and its backup stay until the new one is read whole.
  if (!ReadDocumentFile(false, fileName)) return false;
  DeleteAutoSaveBackup();
  if (!CtrlKeyDown()) DoDiagramUpdate();
  MarkDocumentSaved();
  AddRecentFile(Preferences().RecentFiles, OpenDocument().FileName, VisibleRecentFiles());
  ChildWindows().RestartEquationsUndo();
  return true;
}

bool OpenFileName(const std::string& fileName) {
  if (!ReadaFile(fileName)) return false;
  ForgetSolution();
  if (!CtrlKeyDown()) {
    ClearError();
    EnsureCompiled(true);
    FixNoUnitCheckInfo();
    // The result windows of the previous document show no solution of this
    // one: they stay closed.
    if (const int active = ChildWindows().ActiveChild();
        active > 0 && active != kSlotSolution && active != kSlotResiduals) {
      ChildWindows().ShowChild(active);
      ChildWindows().BringToFront(active);
    }
  }
  ChildWindows().RestartEquationsUndo();
  return true;
}

bool OpenFileItem(int index) {
  if (!FileCommandMayRun()) return false;
  std::vector<std::string>& list = Preferences().RecentFiles;
  if (index < 0 || index >= static_cast<int>(list.size())) return false;
  if (!CanClear()) return false;
  const std::string entry = list[static_cast<size_t>(index)];
  const auto found = LocateFile(entry);
  if (!found || !IsRegularFile(*found)) {
    SetPlaceholder(1, entry);
    Alert(LoadMessage(kMsgNoLongerExists), kAlertWarning, true);
    RemoveRecentFile(list, entry);
    return false;
  }
  // The same opening as File > Open: the document's reset keeps the user's
  // library routines and blocks, and adds the document's folder to the list.
  if (!OpenFileName(*found)) return false;
  // An entry stored in another spelling (case, separators) gives way to the
  // path the document was read from.
  if (entry != OpenDocument().FileName) RemoveRecentFile(list, entry);
  return true;
}

namespace {

// The window asks before a save writes letters its form cannot store as '?'
// (a run without anyone to ask is told by the save's warning).
bool LettersMaySave(const std::string& name) {
  if (MacroStatementRunning()) return true;
  const std::string lost = LettersTheFormCannotHold(name);
  if (lost.empty()) return true;
  return Alert(FileNamePart(name) + " cannot store these characters, which would be written as ?: " + lost +
                   "\r\nSave anyway?",
               kAlertWarningYesNo, true) == kModalYes;
}

}  // namespace

bool Save1Click() {
  if (!FileCommandMayRun()) return false;
  const std::string name = OpenDocument().FileName;
  if (name.empty()) return SaveAs1Click();
  ChildWindows().EndSingleEquationView();
  if (!TextFormMaySave(name)) return false;
  if (!LettersMaySave(name)) return false;
  if (!CompileBeforeSave()) return false;
  if (!SaveDocument(name, false)) return false;
  FileShell().ApplicationTitle = ApplicationTitleFor(name);
  FileShell().LastSaveForm = kFormZor;
  return true;
}

bool SaveAs1Click() {
  if (!FileCommandMayRun()) return false;
  ChildWindows().EndSingleEquationView();
  OpenDocumentState& doc = OpenDocument();
  FileDialogRequest r;
  r.Save = true;
  r.Filter = kSaveAsDialogFilter;
  r.DefaultExt = "ZOR";
  r.HelpContext = kSaveAsHelpContext;
  r.FilterIndex = SaveAsFilterIndex(doc.FileName, FileShell().LastSaveForm);
  r.InitialFile = FileNamePart(doc.FileName);
  r.InitialFolder = FolderPart(doc.FileName);
  if (doc.FileName.empty() && !Preferences().Folders.empty()) r.InitialFolder = Preferences().Folders.front();
  const FileDialogAnswer a = AskSaveDialog(r);
  if (a.Path.empty()) return false;
  const int form = a.FilterIndex >= kFormZor && a.FilterIndex <= kFormZoz ? a.FilterIndex : kFormZor;
  const std::string target = NameForSaveForm(a.Path, form);
  // The dialog's question was about the name typed: a name made longer here
  // is asked about again.
  FileDialogAnswer made = a;
  made.Path = target;
  made.ExtensionAdded = made.ExtensionAdded || target != a.Path;
  if (!MayReplaceAddedName(made)) return false;
  if (!LettersMaySave(target)) return false;
  AddSearchDirectory(FolderPart(target));
  if (!TextFormMaySave(target)) return false;
  if (!CompileBeforeSave()) return false;
  // The document takes the new name only once it is written there.
  const std::string previous = doc.FileName;
  doc.FileName = target;
  if (!SaveDocument(target, form == kFormOldZor)) {
    doc.FileName = previous;
    return false;
  }
  doc.FileName = target;
  FileShell().LastSaveForm = form == kFormOldZor ? kFormOldZor : kFormZor;
  FileShell().ApplicationTitle = ApplicationTitleFor(target);
  // A backup of the document under its old name is of no use any more.
  if (previous != target) DeleteAutoSaveBackup();
  AppendRecentFileIfNew(Preferences().RecentFiles, target, VisibleRecentFiles());
  return true;
}

bool Merge1Click() {
  // Protected equations take no merged text.
  if (!FileCommandMayRun() || Editor().ReadOnly()) return false;
  FileDialogRequest r;
  r.Title = kMergeDialogTitle;
  r.Filter = kMergeDialogFilter;
  r.MustExist = true;
  r.HelpContext = kOpenHelpContext;
  r.InitialFolder = DocumentReadFolder();
  const std::string chosen = FileDialogs().AskForFile(r);
  if (chosen.empty()) return false;  // cancelled: the document is as it was
  const int caret = Editor().SelectionStart();
  RecordMacroLine(LoadMessage(kMsgMergeCaption) + chosen + "  /" + std::to_string(caret));
  AddSearchDirectory(FolderPart(chosen));
  const bool merged = ReadDocumentFile(true, chosen);
  if (merged) {
    ForgetSolution();
    MarkDocumentChanged();
  }
  return merged;
}

void FixNoUnitCheckInfo() {
  // An entry of the document's list is either an equation's stored text,
  // which the compiler itself honours at every compilation, or (the older
  // form) line numbers separated by blanks. Numbered lines are turned off now
  // and their texts take the numbers' place, so that the next compilation
  // keeps them off too; numbers stop at the first that names no equation.
  auto eligible = [](const BlockRec& b) { return &b == &MainBlock() || (b.inUse && !b.isExternal); };
  std::vector<std::string> kept;
  bool stop = false;
  for (const std::string& entry : NoUnitCheckList()) {
    std::vector<std::string> words;
    std::string word;
    for (char c : entry + " ") {
      if (c == ' ' || c == '\t' || c == '\x01') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    if (words.empty() || !GroupedStrToInt(words.front().substr(0, 10))) {
      kept.push_back(entry);
      continue;
    }
    for (const std::string& w : words) {
      if (stop) break;
      const auto line = GroupedStrToInt(w.substr(0, 10));
      bool found = false;
      // Every equation of that line (an array assignment makes several).
      for (const auto& b : Blocks().blocks)
        if (b && eligible(*b))
          for (const auto& e : b->Equations)
            if (line && e->LineNo == *line) {
              found = true;
              e->DoCheckUnits = false;
              std::string t = e->PEqn;
              if (!t.empty() && t.front() == '~') t.erase(0, 1);
              if (std::find(kept.begin(), kept.end(), t) == kept.end()) kept.push_back(t);
            }
      if (!found) stop = true;
    }
  }
  NoUnitCheckList() = std::move(kept);
  MarkDocumentSaved();
  Editor().Select(0, 0);
}

bool Exit1Click() {
  FileShellState& fs = FileShell();
  fs.Exiting = true;
  // Nothing is asked or reset under a running calculation or macro: the run
  // stops first (ONERROR does not hold it), and Exit goes on after it, with
  // the save question. A macro's own QUIT ends its run itself.
  const bool ownQuit = fs.MacroQuitting && !CalculationRunning();
  if (CalculationRunning() || (CancellableRunActive() && !ownQuit)) {
    RequestRunEnd();
    ErrorState = kMsgCancelled;
    fs.ExitAfterRun = true;
    fs.Exiting = false;
    return false;
  }
  fs.ExitAfterRun = false;
  if (PlotAnimation().Running()) {
    // Exit only stops the animation; a second Exit ends the program.
    PlotAnimation().Stop();
    fs.Exiting = false;
    return false;
  }
  // The document, then every editor whose text has a file of its own (the
  // Macro window): nothing unsaved goes without the user's word.
  if ((!DistributableMode && !CanClear()) || !SeparateFileEditorsMayEndProgram()) {
    fs.Exiting = false;
    return false;
  }
  fs.DidMenuExit = true;
  if (fs.WritePreferencesAtExit && !DistributableMode && !MacroRunning())
    WritePreferencesAtExit();
  ExitPending = true;
  ResetDocument();
  ExitPending = false;
  DeleteAutoSaveBackup();
  return true;
}

// ---- AutoSave ----

AutoSaveStep AutoSaveDecision() {
  if (MacroRunning() || Recorder().Recording() || DistributableMode || Shell().DialogActive ||
      CalculationRunning() || FileShell().AutoSaveDisabled || DocumentSaved())
    return AutoSaveStep::Nothing;
  return OpenDocument().FileName.empty() ? AutoSaveStep::AskForName : AutoSaveStep::WriteBackup;
}

std::string WriteAutoSaveBackup() {
  const std::string& file = OpenDocument().FileName;
  if (file.empty()) return "";
  const std::string backup = AutoSaveBackupName(file);
  const double version = OpenDocument().DocumentVersion;
  const bool oldForm = version > 0 && version <= kOldFormatNumber;
  // A failed write is reported by the writer; the next tick tries again.
  if (!SaveDocument(backup, oldForm, true)) return "";
  FileShell().AutoSaveFileName = backup;
  return backup;
}

void DeleteAutoSaveBackup() {
  std::string& backup = FileShell().AutoSaveFileName;
  if (!backup.empty() && IsRegularFile(backup)) ::unlink(backup.c_str());
  backup.clear();
}

std::string KeepForeignBackup(const std::string& documentPath) {
  const auto doc = ResolvePath(documentPath);
  if (!doc || !IsRegularFile(*doc)) return "";
  const std::string backup = AutoSaveBackupName(*doc);
  if (backup == FileShell().AutoSaveFileName || !IsRegularFile(backup)) return "";
  struct timespec tb{}, td{};
  if (!FileTime(backup, tb) || !FileTime(*doc, td) || !Newer(tb, td)) return "";
  std::string a, b;
  if (ReadWholeFile(backup, a) && ReadWholeFile(*doc, b) && a == b) return "";
  const std::string stem = StripExtension(FileNamePart(*doc));
  const std::string ext = FileExtension(*doc);
  std::string kept;
  for (int n = 1; n < 1000; ++n) {
    const std::string candidate = JoinPath(
        FolderPart(*doc), "~" + stem + ".recovered" + (n > 1 ? std::to_string(n) : std::string()) + ext);
    if (!IsRegularFile(candidate) && !IsDirectory(candidate)) {
      kept = candidate;
      break;
    }
  }
  if (kept.empty() || !RenameEntry(backup, kept)) return "";
  Alert(FileNamePart(backup) + " is newer than " + FileNamePart(*doc) +
            ": it is the AutoSave backup of a run that did not end normally and may hold later work.  It was kept as " +
            kept + ".",
        kAlertWarning, true);
  return kept;
}

void RegisterFileCommands(CommandRegistry& registry) {
  registry.Add({"New", "&New", "Ctrl+N", [] { return !DistributableMode; }, [] { New1Click(); }});
  registry.Add({"Open", "&Open...", "Ctrl+O", [] { return !DistributableMode; }, [] { Open1Click(); }});
  registry.Add({"Save", "&Save", "Ctrl+S", [] { return !DistributableMode; }, [] { Save1Click(); }});
  registry.Add({"SaveAs", "Save &As...", "", [] { return !DistributableMode; }, [] { SaveAs1Click(); }});
  registry.Add({"Merge", "&Merge...", "", [] { return !DistributableMode && !Editor().ReadOnly(); }, [] { Merge1Click(); }});
  registry.Add({"LoadLibrary", "&Load Library...", "", [] { return !DistributableMode; }, [] { LoadLibrary1Click(); }});
  // Making a distributable program needs its setup dialog: the windowed
  // program puts its own command in this one's place; without windows (the
  // console) the item stays disabled.
  registry.Add({"MakeDistributable", "Make &Distributable Program...", "", [] { return false; }, {}});
}

TextbookOpenResult OpenTextbookProblem(const std::string& indexPath, const TextbookProblem& p) {
  if (p.Document == "-") return TextbookOpenResult::HelpOnly;
  if (!CanClear()) return TextbookOpenResult::Kept;
  const std::string doc = TextbookDocumentPath(indexPath, p.Document);
  const auto found = ResolvePath(doc);
  if (!found || !IsRegularFile(*found)) {
    ShowTextbookMessage(kMsgFileNotFound, doc, kAlertWarning);
    return TextbookOpenResult::Missing;
  }
  Textbook().HelpFile = TextbookHelpPath(indexPath, p);
  Textbook().ProblemName = p.Caption;
  AddSearchDirectory(FolderPart(*found));
  if (!ReadaFile(*found)) return TextbookOpenResult::Kept;
  if (!CtrlKeyDown()) {
    ClearError();
    EnsureCompiled(false);
    ClearError();
  }
  return TextbookOpenResult::Opened;
}

bool AnswerUpdateCheck(const std::string& versionFile, const std::string& ownVersion) {
  std::string text;
  if (versionFile.empty() || !ReadWholeFile(versionFile, text, 1 << 16)) return false;
  const std::string firstLine = text.substr(0, text.find('\n'));
  std::string shown;
  switch (JudgeVersionText(firstLine, ownVersion, shown)) {
    case UpdateOffer::Nothing: return false;
    case UpdateOffer::Current:
      SetPlaceholder(1, shown);
      MessageHelpContext = 0;
      Alert(LoadMessage(kMsgVersionCurrent), kAlertInformation, false);
      return false;
    case UpdateOffer::Newer: break;
  }
  SetPlaceholder(1, shown);
  MessageHelpContext = 0;
  if (Alert(LoadMessage(kMsgUpdateExitQuestion), kAlertInformationYesNo, false) != kModalYes) return false;
  if (!DocumentSaved() && !Save1Click()) return false;
  return DocumentSaved();
}

void ReportUpdateSiteUnreachable() {
  MessageHelpContext = 0;
  Alert(LoadMessage(kMsgUpdateSiteUnreachable), kAlertError, true);
}

}  // namespace zor
