/*
 * Registers the Edit, Search, Tables, Plots, Windows, File and Help commands, and carries out
 * those that need more than opening a dialog. The enabled tests read the tables, plots and windows
 * when they are called, so nothing here has to be refreshed after a change; for tables and plots
 * the facts are gathered first and then judged by TablesMenuRules and PlotsMenuRules. Dialogs are
 * reached by name through the same command registry. Many actions first ask PassCalculationGate
 * and do nothing when it refuses. The LaTeX report and the Formatted Equations window share one
 * compile step that keeps the solution already shown.
 */
#include "shell/menu_commands.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/child_windows.h"
#include "app/commands.h"
#include "analyses/minmax/minmax.h"
#include "analyses/uncertainty.h"
#include "app/edit_menu_rules.h"
#include "shell/file_commands.h"
#include "shell/par_file.h"
#include "shell/solve_command.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/model.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/textutil.h"
#include "core/write_access.h"
#include "documents/doc_model.h"
#include "equations/save_dialogs.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/driver.h"
#include "equations/special_names.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"

namespace zor {

namespace {

bool HasTables(int kind) { return TableCount(kind) > 0; }
bool AnyTable() {
  return HasTables(kTableParametric) || HasTables(kTableLookup) || HasTables(kTableArrays) ||
         HasTables(kTableIntegral);
}

// The prefix keeps a dialog apart from the menu command of the same name. RunDialog("About") runs
// "Dialog:About"; without the prefix it would find the menu item "About", whose action is
// RunDialog("About") again, and never end.
std::string DialogId(std::string_view id) { return "Dialog:" + std::string(id); }
bool HasDialog(std::string_view id) { return Commands().Find(DialogId(id)) != nullptr; }
void RunDialog(std::string_view id) { Commands().Run(DialogId(id)); }

// Tabs count from 1 while the list counts from 0, so tab 1 reads list[0]. Tab 0 or one past the
// last table gives an empty name instead of reading outside the list.
std::string TabName(int kind, int tab) {
  const auto& list = TableList(kind);
  if (tab < 1 || tab > static_cast<int>(list.size())) return {};
  return list[static_cast<size_t>(tab - 1)]->Name;
}

int CurrentTab(int kind) { return CurrentTableID(kind); }

void Bring(int slot) {
  ChildWindows().ShowChild(slot);
  ChildWindows().BringToFront(slot);
}

// Plots are counted by the tabs of the plot window, the same tabs that ShowPlotTab selects, so a
// tab number can be checked against this count.
int PlotCount() { return static_cast<int>(ChildWindows().TabCaptions(kSlotPlot).size()); }

// Gathers the facts PlotsMenuRules judges. When the plot slot has no command object, the curve
// type, the 3D points flag and the tool bar flag keep the defaults of PlotsMenuInput.
PlotsMenuInput CurrentPlotsInput() {
  PlotsMenuInput in;
  in.anyTable = AnyTable();
  in.plotCount = PlotCount();
  in.plotActive = ChildWindows().ActiveChild() == kSlotPlot;
  if (ChildWindowCommands* plot = ChildCommands(kSlotPlot)) {
    const ChildEditQueries q = plot->Queries();
    in.firstCurveType = q.plotType;
    in.has3DPoints = q.plotHas3DPoints;
    in.plotToolBarVisible = q.plotToolBarVisible;
  }
  return in;
}

const std::string kParFilter = "Parametric table files (*.par)|*.par";
const std::string kLookupFilter =
    "ZOR Lookup files (*.LKT)|*.LKT|Text Lookup files (*.TXT)|*.TXT|CSV data files (*.CSV)|*.CSV|"
    "DAT data files (*.DAT)|*.DAT|All types (*.*)|*.*";
// Carries the file type chosen in one Open Lookup Table dialog over to the next one.
int g_lookupFilterIndex = 1;

}  // namespace

// Works from its arguments alone. The first assignments follow which tables exist; the
// distributable block comes after them because it must override them. With a parametric table in
// distributable mode, store goes true and then false, while alterValues and saveTable stay true
// because that block leaves them alone. Members not assigned on a path keep their TablesMenuState
// defaults.
TablesMenuState TablesMenuRules(bool parametric, bool lookup, bool arrays, bool integral, bool distributable,
                                bool distributableAllowsLookup) {
  TablesMenuState s;
  s.store = s.alterValues = s.insertDeleteRuns = s.insertDeleteVars = s.deleteParametric = parametric;
  s.lookupRows = s.lookupCols = s.deleteLookup = lookup;
  s.regression = s.saveTable = parametric || lookup || arrays || integral;
  if (distributable) {
    s.newParametric = s.retrieve = s.store = s.deleteParametric = s.insertDeleteVars = s.insertDeleteRuns = false;
    s.newLookup = s.lookupRows = s.lookupCols = s.deleteLookup = s.regression = false;
    s.openLookup = distributableAllowsLookup;
  }
  return s;
}

// Does nothing without a current parametric table or when the dialog is cancelled. The path chosen
// is not written directly: it is first turned into a permitted target, and only that target is
// written.
void StoreParametricTableClick() {
  TableRec* t = CurrentTable(kTableParametric);
  if (t == nullptr) return;
  FileDialogRequest req;
  req.Save = true;
  req.Title = "Store Parametric Table in File";
  req.Filter = kParFilter;
  req.DefaultExt = "PAR";
  // The table's name is the document's: the dialog proposes it beside the
  // document, and a file saved there is judged as the document's write.
  const std::string documentPath = OpenDocumentPathOfNames();
  // A document without a folder, such as one that has no path yet, falls back to the current
  // folder. The same folder is passed to the write check below, so the check knows what the dialog
  // proposed.
  req.InitialFolder = FolderPart(documentPath).empty() ? CurrentFolder() : FolderPart(documentPath);
  // Only the file name part is proposed; the folder is given separately through InitialFolder.
  req.InitialFile = FileNamePart(ProposedParFileName(t->Name));
  const std::string path = AskSaveDialog(req).Path;
  if (path.empty()) return;
  const std::optional<std::string> target = ProposedNameWriteTarget(path, req.InitialFolder, documentPath);
  if (!target) {
    // With kMsgStoredText the wording lies in StoredMessageText; other codes are looked up as
    // messages.
    Alert(ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState), kAlertError, true);
    return;
  }
  // Written exactly where it was judged to land, never through a link.
  AtomicWriteOptions exactly;
  exactly.FollowLink = false;
  StoreParametricTable(*target, *t, t->WH, 0, t->WW, t->WH, exactly);
}

void RetrieveParametricTableClick() {
  FileDialogRequest req;
  req.Title = "Retrieve Parametric Table from File";
  req.Filter = kParFilter;
  req.DefaultExt = "PAR";
  req.MustExist = true;
  const std::string path = FileDialogs().Ask(req).Path;
  if (path.empty()) return;
  if (!RetrieveParametricTable(path)) return;
  // The tab is passed explicitly because 0 would show nothing once two or more parametric tables
  // exist: ShowTableWindow leaves that case to the submenu.
  ShowTableWindow(kTableParametric, CurrentTab(kTableParametric));
}

// Reads the files in order, stops at the first failure and returns how many were read. Of three
// files where the second fails, the first stays loaded, the third is not tried and the answer is
// 1; the lookup window still comes forward for the one that was read.
int OpenLookupFiles(const std::vector<std::string>& files) {
  if (files.empty()) return 0;
  // Only the folder of the first file joins the search path, even if later files lie elsewhere.
  AddSearchDirectory(FolderPart(files.front()));
  MarkDocumentChanged();
  DisposeUndo(kTableLookup);
  // ErrorState is tested after each read, so an error left from earlier work would make the first
  // file look like a failure.
  ClearError();
  int read = 0;
  for (const std::string& f : files) {
    const int code = ReadLookupFile(f);
    if (code != 0 || ErrorState != 0) {
      // I/O failures were reported by the reader; the rest by their message.
      if (ErrorState != 0) Alert(LoadMessage(ErrorState), kAlertError, true);
      ClearError();
      break;
    }
    ++read;
    // Recorded after the read succeeded, one line per file, so the macro holds no file that
    // failed.
    RecordMacroLine("OpenLookup " + f);
  }
  if (read > 0) {
    Bring(kSlotLookup);
    MarkDocumentChanged();
  }
  return read;
}

void OpenLookupTableClick() {
  ChildWindows().StoreLookupState();
  FileDialogRequest req;
  req.Title = "Open Lookup Table";
  req.Filter = kLookupFilter;
  req.FilterIndex = g_lookupFilterIndex;
  req.DefaultExt = "LKT";
  req.MustExist = true;
  req.Multiple = true;
  if (!Preferences().Folders.empty()) req.InitialFolder = Preferences().Folders.front();
  const FileDialogAnswer answer = FileDialogs().Ask(req);
  // Taken before the test for an empty path, so the index follows the dialog's answer even when no
  // file was chosen.
  g_lookupFilterIndex = answer.FilterIndex;
  if (answer.Path.empty()) return;
  // An answer may carry its single file in Path alone; it is then wrapped into a list of one.
  OpenLookupFiles(answer.Paths.empty() ? std::vector<std::string>{answer.Path} : answer.Paths);
}

// Tab 0 stands for the plain menu item and 1 upward for an entry of the submenu. With one table, 0
// and 1 both just bring its window forward; with three, 0 does nothing, 2 selects the second table
// and 4 is refused. Kinds other than kTableLookup are shown in the parametric slot.
void ShowTableWindow(int kind, int tab) {
  const int slot = kind == kTableLookup ? kSlotLookup : kSlotParametric;
  const int count = TableCount(kind);
  if (count == 0) return;
  const bool fromSubmenu = tab > 0 && count > 1;
  if (!fromSubmenu && tab == 0 && count > 1) return;  // the submenu serves
  if (fromSubmenu) {
    if (tab > count) return;
    // The table and the window tab are selected separately, the table by its number from 1 and the
    // tab from 0, so both calls are needed to keep them in step.
    SelectTable(kind, tab);
    ChildWindows().SelectTab(slot, tab - 1);
  }
  Bring(slot);
  // Read after the selection, so the recorded name is that of the table now shown.
  const std::string name = TabName(kind, CurrentTab(kind));
  if (kind == kTableLookup) {
    RecordMacroLine((fromSubmenu ? "ShowWindow LookupTable '" : "Show LookupTable '") + name + "'");
  } else {
    RecordMacroLine("ShowWindow Parametric '" + name + "'");
  }
}

// Tab 0 is the plain menu item and acts only when there is exactly one plot. Unlike
// ShowTableWindow, a tab of 1 with a single plot still counts as a choice: it selects tab index 0
// and records "ShowWindow Plot 1" rather than "Show Plot".
void ShowPlotTab(int tab) {
  const int count = PlotCount();
  if (count == 0) return;
  if (tab == 0) {
    if (count > 1) return;
    Bring(kSlotPlot);
    RecordMacroLine("Show Plot");
    return;
  }
  if (tab > count) return;
  ChildWindows().SelectTab(kSlotPlot, tab - 1);
  Bring(kSlotPlot);
  RecordMacroLine("ShowWindow Plot " + std::to_string(tab));
}

void ResidualsClick(bool ctrlHeld) {
  const int slot = ctrlHeld ? kSlotResiduals : kSlotCompFlow;
  Bring(slot);
  RecordMacroLine(ctrlHeld ? "ShowWindow Residuals" : "ShowWindow CompFlow");
}

// Starts from whether plots and tables exist, then takes items away for 3D plots, so the order of
// the steps matters. A 3D plot loses modifyAxes, and modifyPlot too unless it has 3D points. Only
// while the plot window is active does a 3D plot also lose curveFit.
PlotsMenuState PlotsMenuRules(const PlotsMenuInput& in) {
  PlotsMenuState s;
  s.newPlot = in.anyTable;
  const bool plots = in.plotCount > 0;
  s.overlay = plots && in.anyTable;
  // The submenu depends on the curve type and not on tables, so it can be on while overlay itself
  // is off.
  s.overlaySubmenu = plots && (in.firstCurveType == kPlotContour || in.firstCurveType == kPlotBanded);
  s.modifyPlot = s.modifyAxes = s.deletePlot = s.curveFit = plots;
  if (plots && in.firstCurveType == kPlot3D) {
    s.modifyAxes = false;
    if (!in.has3DPoints) s.modifyPlot = false;
  }
  s.showToolBarCaption = LoadMessage(kMsgShowToolBar);
  // The caption offers to hide the tool bar only when the plot window is active and its bar is
  // visible; otherwise the show caption set above stands.
  if (plots && in.plotActive) {
    if (in.firstCurveType == kPlot3D) s.curveFit = false;
    if (in.plotToolBarVisible) s.showToolBarCaption = LoadMessage(kMsgHideToolBar);
  }
  // Thumbnails need at least two plots.
  s.thumbnails = in.plotCount > 1;
  return s;
}

// The extension is added only when there is none: "job" becomes "job.zmf", while "job.txt" is kept
// as it is.
std::string MacroFileName(std::string_view chosen) {
  std::string name(chosen);
  if (FileExtension(name).empty()) name += ".zmf";
  return name;
}

namespace {

// Compiles the equations when they changed and keeps the solution shown: the
// values of every block by name are put back after the compile ($DOLAST
// forces one), so a window or report made from the solution still has it.
// Returns whether the equations compiled.
bool CompileKeepingSolution() {
  // The revision, the held solution and the solved state must all be read before EnsureCompiled,
  // since the compile may replace what they describe.
  const uint64_t shownAt = SolutionEvents().Revision();
  const SolutionHold heldSolution = HoldSolution();
  const bool solved = SolutionAvailable();
  std::vector<std::unordered_map<std::string, double>> held;
  for (const auto& b : Blocks().blocks) {
    // One map is added for each block, even a null one, so that position i in held still matches
    // block i when the values are put back.
    held.emplace_back();
    if (b)
      for (const VariableRec& v : b->Variable) held.back()[v.Name] = v.Value;
  }
  EnsureCompiled(false);
  // A compile error was reported already (the report may clear the state).
  const bool compiled = ErrorState == 0 && EquationsCompiled;
  // This runs even if the compile failed. Blocks are matched by position and variables by name: if
  // block 0 held x = 2 and the compile reset it, x gets 2 again, while a name that block did not
  // hold before keeps its compiled value. The double bound covers a compile that changed the
  // number of blocks.
  if (solved) {
    const auto& blocks = Blocks().blocks;
    for (size_t i = 0; i < blocks.size() && i < held.size(); ++i)
      if (blocks[i])
        for (VariableRec& v : blocks[i]->Variable)
          if (auto it = held[i].find(v.Name); it != held[i].end()) v.Value = it->second;
  }
  // The solution as a whole is given back only to equations that compiled; the loop above restored
  // just the variable values.
  if (compiled) RestoreSolution(heldSolution);
  if (compiled && solved) {
    // What the Solution window showed of the last analysis stays with it.
    KeepShownUncertaintyResults(shownAt);
    KeepShownMinMaxSummary(shownAt);
  }
  return compiled;
}

}  // namespace

// Returns the path of the backup, or an empty string when the gate refused, the compile failed or
// the document has no file name. An unnamed document still gets its report dialog, only without
// the backup.
std::string CreateLatexReportClick() {
  if (!PassCalculationGate()) return {};
  ClearError();
  std::string backup;
  if (CompileKeepingSolution()) {
    if (!OpenDocument().FileName.empty()) backup = WriteAutoSaveBackup();
    RunDialog("LatexReport");
  }
  // Reached after a failed compile as well, so the equations undo restarts either way.
  ChildWindows().RestartEquationsUndo();
  return backup;
}

// The single equation view is ended and AbortFlag cleared before compiling, so an abort left from
// an earlier run is not still set during this one. The window comes forward only if the equations
// compiled.
void FormattedEquationsClick() {
  ChildWindows().EndSingleEquationView();
  AbortFlag = false;
  if (CompileKeepingSolution()) Bring(kSlotFormatted);
  ChildWindows().RestartEquationsUndo();
  RecordMacroLine("ShowWindow Formatted");
}

void ShowHideToolbarsClick() {
  ChildWindowTable& w = ChildWindows();
  if (!w.Exists(kSlotDiagram)) return;
  // This is the state wanted after the toggle, not the present one. The distributable check below
  // therefore stops only showing; bars that are already visible can still be hidden.
  const bool show = !w.DiagramToolBarsShown();
  // A distributable program never shows the Diagram's tool bars.
  if (show && DistributableMode) return;
  w.ShowDiagramToolBars(show);
}

// Fills the registry from tables of items, then adds the single ones. The callbacks outlive this
// call, so they hold copies of ids, rules and slots and no references to locals. Commands and
// dialogs are looked up when an item is tested or run, so they may be registered after this
// function has returned.
void RegisterMenuCommands(CommandRegistry& reg) {
  // ---- Edit ----
  const struct {
    const char* id;
    const char* caption;
    const char* key;
    EditOp op;
    // Points to the member of EditMenuState that governs the item, so one loop can serve the whole
    // table.
    MenuItemState EditMenuState::*item;
  } edits[] = {
      {"EditUndo", "&Undo", "Ctrl+Z", EditOp::Undo, &EditMenuState::undo},
      {"EditRedo", "Redo", "Ctrl+Shift+Z", EditOp::Redo, &EditMenuState::redo},
      {"EditCut", "Cu&t", "Ctrl+X", EditOp::Cut, &EditMenuState::cut},
      {"EditCopy", "&Copy", "Ctrl+C", EditOp::Copy, &EditMenuState::copy},
      {"EditCopyWithHeaders", "Copy Table with Headers", "Ctrl+H", EditOp::CopyWithHeaders,
       &EditMenuState::copyWithHeaders},
      {"EditPaste", "&Paste", "Ctrl+V", EditOp::Paste, &EditMenuState::paste},
      {"EditDelete", "&Delete", "", EditOp::Delete, &EditMenuState::del},
      {"EditSelectAll", "Select &All", "Ctrl+A", EditOp::SelectAll, &EditMenuState::selectAll},
  };
  for (const auto& e : edits) {
    // Copied out of the entry because the array is gone by the time the callbacks run.
    const EditOp op = e.op;
    auto item = e.item;
    reg.Add({e.id, e.caption, e.key, [item] { return (CurrentEditMenu().*item).enabled; },
             [op] { RunEditCommand(op, ChildWindows().ActiveCommandTag()); }});
  }
  reg.Add({"ArrayEditor", "Array Editor", "Ctrl+Alt+A",
           [] { return CurrentEditMenu().arrayEditor.enabled && HasDialog("ArrayEditor"); },
           [] { RunDialog("ArrayEditor"); }});

  // ---- Search ----
  reg.Add({"SearchFind", "&Find", "Ctrl+F", [] { return CurrentSearchMenu().find; }, [] {
             // The Diagram and macro windows search through their own command objects. Other
             // windows share the registry's "Find" command, and a tag of 0 does nothing.
             const int tag = ChildWindows().ActiveCommandTag();
             if (tag == kSlotDiagram || tag == kMacroWindowTag) {
               if (ChildWindowCommands* c = ChildCommands(tag)) c->Find();
             } else if (tag != 0) {
               Commands().Run("Find");
             }
           }});
  reg.Add({"SearchReplace", "&Replace", "Ctrl+R", [] { return CurrentSearchMenu().replace; }, [] {
             const int tag = ChildWindows().ActiveCommandTag();
             if (tag == kMacroWindowTag) {
               if (ChildWindowCommands* c = ChildCommands(tag)) c->Find();
             } else if (tag == kSlotEquations) {
               Commands().Run("Replace");
             }
           }});
  reg.Add({"SearchNext", "&Next", "F12", [] { return CurrentSearchMenu().next; }, [] {
             const int tag = ChildWindows().ActiveCommandTag();
             if (tag == kSlotDiagram || tag == kMacroWindowTag) {
               if (ChildWindowCommands* c = ChildCommands(tag)) c->FindNext();
             } else if (tag != 0) {
               Commands().Run("FindNext");
             }
           }});

  // ---- Tables ----
  auto tables = [] {
    // The last argument keeps openLookup on in distributable mode, where the other lookup items
    // are switched off.
    return TablesMenuRules(HasTables(kTableParametric), HasTables(kTableLookup), HasTables(kTableArrays),
                           HasTables(kTableIntegral), DistributableMode, true);
  };
  const struct {
    const char* id;
    const char* caption;
    bool TablesMenuState::*rule;
  } tableDialogs[] = {
      {"NewParametricTable", "&New Parametric Table", &TablesMenuState::newParametric},
      {"AlterValues", "&Alter Values", &TablesMenuState::alterValues},
      {"InsertDeleteRuns", "&Insert/Delete Runs", &TablesMenuState::insertDeleteRuns},
      {"InsertDeleteVars", "Insert/Delete &Vars", &TablesMenuState::insertDeleteVars},
      {"DeleteParametricTable", "&Delete Parametric Table", &TablesMenuState::deleteParametric},
      {"NewLookupTable", "New &Lookup Table", &TablesMenuState::newLookup},
      {"InsertDeleteLookupRows", "Insert/Delete Lookup Rows", &TablesMenuState::lookupRows},
      {"InsertDeleteLookupCols", "Insert/Delete Lookup Cols", &TablesMenuState::lookupCols},
      {"DeleteLookupTable", "De&lete Lookup Table", &TablesMenuState::deleteLookup},
      {"SaveTable", "Save Table", &TablesMenuState::saveTable},
      {"LinearRegression", "Linear Regression", &TablesMenuState::regression},
  };
  for (const auto& d : tableDialogs) {
    const std::string id = d.id;
    auto rule = d.rule;
    // The rules are worked out afresh at each test, and an item also stays off while no dialog is
    // registered under its id.
    reg.Add({id, d.caption, "", [id, rule, tables] { return tables().*rule && HasDialog(id); }, [id] {
               if (!PassCalculationGate()) return;
               RunDialog(id);
               // RunDialog reports no result, so the mark does not depend on what was done in the
               // dialog. The three ids named here leave the document's changed state to others.
               if (id != "SaveTable" && id != "LinearRegression" && id != "AlterValues") MarkDocumentChanged();
             }});
  }
  reg.Add({"RetrieveParametricTable", "Retrieve Parametric Table", "", [tables] { return tables().retrieve; },
           [] {
             if (PassCalculationGate()) RetrieveParametricTableClick();
           }});
  reg.Add({"StoreParametricTable", "Store Parametric Table", "", [tables] { return tables().store; }, [] {
             if (PassCalculationGate()) StoreParametricTableClick();
           }});
  reg.Add({"OpenLookupTable", "&Open Lookup Table", "", [tables] { return tables().openLookup; }, [] {
             if (PassCalculationGate()) OpenLookupTableClick();
           }});

  // ---- Plots ----
  const struct {
    const char* id;
    const char* caption;
    std::function<bool(const PlotsMenuState&)> rule;
  } plotDialogs[] = {
      {"NewPlotWindow", "&New Plot Window", [](const PlotsMenuState& s) { return s.newPlot; }},
      {"NewXYPlot", "X-Y Plot", [](const PlotsMenuState& s) { return s.newPlot; }},
      {"NewBarPlot", "Bar Plot", [](const PlotsMenuState& s) { return s.newPlot; }},
      {"NewContourPlot", "X-Y-Z Plot", [](const PlotsMenuState& s) { return s.newPlot; }},
      {"NewPolarPlot", "Polar Plot", [](const PlotsMenuState& s) { return s.newPlot; }},
      {"OverlayPlot", "&Overlay Plot", [](const PlotsMenuState& s) { return s.overlay; }},
      {"OverlayContour", "Overlay contour", [](const PlotsMenuState& s) { return s.overlay; }},
      {"ModifyPlot", "&Modify Plot", [](const PlotsMenuState& s) { return s.modifyPlot; }},
      {"ModifyAxes", "Modify A&xes", [](const PlotsMenuState& s) { return s.modifyAxes; }},
      {"ShowPlotToolBar", "Show &Tool Bar", [](const PlotsMenuState& s) { return s.modifyPlot || s.deletePlot; }},
      {"DeletePlotWindow", "&Delete Plot Window", [](const PlotsMenuState& s) { return s.deletePlot; }},
      {"PropertyPlot", "&Property Plot", [](const PlotsMenuState& s) { return s.propertyPlot; }},
      {"CurveFit", "&Curve Fit", [](const PlotsMenuState& s) { return s.curveFit; }},
      {"PlotThumbnails", "Plot Thumbnails", [](const PlotsMenuState& s) { return s.thumbnails; }},
  };
  for (const auto& d : plotDialogs) {
    const std::string id = d.id;
    auto rule = d.rule;
    // The id itself decides: rfind with position 0 matches only at the start, so "NewXYPlot" skips
    // the calculation gate while "OverlayPlot" must pass it. An item added with an id starting
    // with "New" is therefore ungated too.
    const bool gated = id.rfind("New", 0) != 0 && id != "PlotThumbnails";
    reg.Add({id, d.caption, id == "PlotThumbnails" ? "Ctrl+Alt+P" : "",
             [id, rule] { return rule(PlotsMenuRules(CurrentPlotsInput())) && HasDialog(id); }, [id, gated] {
               if (gated && !PassCalculationGate()) return;
               RunDialog(id);
             }});
  }

  // ---- Windows ----
  auto exists = [](int slot) { return [slot] { return ChildWindows().Exists(slot); }; };
  // The exists helper returns a test bound to one slot, so the item follows whether that window
  // exists at the moment of asking.
  reg.Add({"ShowFormatted", "&Formatted Equations", "F10", exists(kSlotFormatted), FormattedEquationsClick});
  reg.Add({"ShowResiduals", "Residuals", "F11", [] { return ChildWindows().Exists(kSlotCompFlow) ||
                                                           ChildWindows().Exists(kSlotResiduals); },
           [] { ResidualsClick(false); }});
  reg.Add({"ShowResidualsCtrl", "Residuals", "Ctrl+F11", exists(kSlotResiduals), [] { ResidualsClick(true); }});
  // Tab 0 shows the window only when there is a single table; with more, the item stays enabled
  // but the choice belongs to the submenu. The lookup item below works the same way.
  reg.Add({"ShowParametric", "Parametric &Tables", "Ctrl+T", [] { return HasTables(kTableParametric); },
           [] { ShowTableWindow(kTableParametric, 0); }});
  reg.Add({"ShowLookup", "&Lookup Tables", "Ctrl+L", [] { return HasTables(kTableLookup); },
           [] { ShowTableWindow(kTableLookup, 0); }});
  // The Arrays and Integral tables show a solution: offered while one of the
  // current equations stands, as the Solution window is.
  auto solved = [](int slot) { return [slot] { return ChildWindows().Exists(slot) && SolutionAvailable(); }; };
  reg.Add({"ShowArrays", "Arra&ys", "Ctrl+Y", solved(kSlotArrays), [] {
             Bring(kSlotArrays);
             RecordMacroLine("ShowWindow Arrays");
           }});
  reg.Add({"ShowIntegralTable", "&Integral Tables", "Ctrl+I", solved(kSlotIntegral), [] {
             Bring(kSlotIntegral);
             RecordMacroLine("ShowWindow IntegralTable");
           }});
  reg.Add({"ShowPlotWindow", "&Plot Windows", "Ctrl+Alt+1", [] { return PlotCount() > 0; },
           [] { ShowPlotTab(0); }});
  reg.Add({"ShowDiagram", "&Diagram Window", "Ctrl+D", exists(kSlotDiagram), [] {
             RecordMacroLine("ShowWindow Diagram");
             Bring(kSlotDiagram);
           }});
  reg.Add({"ShowReport", "Report Window", "Ctrl+Shift+R", exists(kSlotReport), [] { Bring(kSlotReport); }});
  reg.Add({"ShowMacroWindow", "Macro Window", "Ctrl+M", [] { return HasDialog("MacroWindow"); },
           [] { RunDialog("MacroWindow"); }});
  reg.Add({"ShowDebug", "De&bug Window", "Ctrl+B", exists(kSlotDebug), [] { Bring(kSlotDebug); }});
  // A hidden item of the Windows menu: only its shortcut reaches it.
  reg.Add({kCmdShowHideToolbars, "ShowHideToolbars", "Ctrl+Shift+D", {}, ShowHideToolbarsClick});
  reg.Add({"ShowCalculator", "Calculator", "Ctrl+Shift+C", [] { return Commands().Find("Calculator") != nullptr; },
           [] { Commands().Run("Calculator"); }});

  // ---- File and Help ----
  reg.Add({"FilePrint", "&Print", "Ctrl+P", [] { return Commands().Find("Print") != nullptr; }, [] {
             if (PassCalculationGate()) Commands().Run("Print");
           }});
  reg.Add({"MakeMacro", "Open or Create Macro File", "", [] { return HasDialog("MacroFile"); }, [] {
             if (PassCalculationGate()) RunDialog("MacroFile");
           }});
  // No gate is asked here because CreateLatexReportClick asks it itself; the backup path it
  // returns is not used by the menu.
  reg.Add({"CreateLatexReport", "Create LaTeX/PDF Report", "", [] { return HasDialog("LatexReport"); },
           [] { CreateLatexReportClick(); }});
  reg.Add({"About", "&About ZOR", "", [] { return HasDialog("About"); }, [] { RunDialog("About"); }});
}

}  // namespace zor
