// The Solution window's engine half: its tabs (Main, routines, subprograms
// and modules, Key Variables, Uncertainty Results), the page layout of the
// selected tab as a display list, selection and hit-testing of the drawn
// variables, the undo of the last format change, reordering key variables,
// and the three ways a solution leaves the window: text for the clipboard,
// the saved text file of macros and DDE, and the batch file.
//
// The window owns no model data: it reads the blocks, variables and routines
// after a solution and writes only their display state (selection, drawn
// rectangles, formats restored by undo, key-variable order).
//
// How to use it (the Qt view does this; tests do the same headless):
//   SolutionWindowModel& w = SolutionModel();
//   w.Activate();                               // after a Solve: tabs and key list
//   PageOptions o; o.measure = &metrics; o.widthColumns = 80;
//   DisplayList page = w.Layout(o);             // paint page.ops
//   w.Click(x, y);                              // page coordinates
#pragma once
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/model.h"
#include "core/text_measure.h"
#include "windows/solution/display_list.h"

namespace zor {

struct FuncProcRec;
struct ParRec;

// Object numbers of the tabs.
inline constexpr int kMainTabObject = 0;          // "Main" (or "Solution" beside uncertainty results)
inline constexpr int kKeyVariablesTabObject = 991;
inline constexpr int kUncertaintyTabObject = 999;
inline constexpr int kMaxKeyVariables = 500;
inline constexpr int kMaxSolutionTabs = 750;

struct SolutionTab {
  std::string caption;
  int object = 0;  // 0 Main, -n routine n, j block j of the block list, 991, 999
};

// One undo entry of the last format change: the values a variable or a
// routine local had before it (exchanged back and forth by Undo).
struct SolutionBackup {
  BlockRec* block = nullptr;  // null for a routine local
  int itemNo = 0;     // variable number; for a local its index in the routine's list
  int routineNo = 0;  // 0 for a block variable
  int16_t show = 1;
  DecForm displayF;
  std::string units;
  int16_t keyVarNo = 0;
  bool autoSetUnits = false;
  std::string altUnits;
};

// What the format dialog is opened for.
struct FormatRequest {
  int block = 0;     // position of the variable's block in the block list
  int varNo = 0;     // variable number; 0 for a routine local
  int routine = 0;   // routine number of a local
  int local = -1;    // index of the local in the routine's list
  std::string caption;  // empty: the dialog's own
};

enum class PageTarget { Screen, Print, Copy };

struct PageOptions {
  const TextMeasure* measure = nullptr;  // required
  int widthColumns = 80;                 // usable width in character columns
  PageTarget target = PageTarget::Screen;
  bool color = true;          // false: everything black (Shift held, black-and-white print)
  int topMargin = 10;
  int lineHeight = 0;         // printing: the printer's line height (0: from the text height)
  int leftMargin = 0;         // printing: the left margin in printer pixels
  double scale = 1.0;         // printing: printer pixels per inch / 96
  int clipRight = INT_MAX;    // right edge of the drawing area (key comments wrap there)
  int visibleTop = INT_MIN, visibleBottom = INT_MAX;  // screen: the visible page rows
  bool selectAll = false;     // mark every drawn variable selected
};

class SolutionWindowModel {
 public:
  // ---- Tabs ----
  // Rebuilds the tabs and the key-variable list (after every Solve, after a
  // format change and when the window is activated).
  void Activate();
  // Back to a window that has shown nothing (the document was emptied).
  void ForgetDocument() { *this = SolutionWindowModel{}; }
  // Back from another window: the uncertainty flag is restored.
  void Deactivate();
  const std::vector<SolutionTab>& Tabs() const { return tabs_; }
  int SelectedTab() const { return selected_; }  // -1: none
  void SelectTab(int index);
  std::string SelectedCaption() const;            // "Main" when none
  int SelectedObject() const;
  // The tab strip shows when local variables are shown or uncertainty results exist.
  bool TabStripVisible() const;
  bool ShowingUncertainty() const { return showUncertainty_; }
  // Whether there is anything to show.
  bool VarinSolution() const;

  // ---- Page ----
  DisplayList Layout(const PageOptions& o);
  // Results of the last layout.
  PageRect WarningBox() const { return warningBox_; }
  PageRect ArraysBox() const { return arraysBox_; }
  // The Check Units button: shown, and where (page pixels, the line's centre).
  bool CheckUnitsButtonShown() const { return checkUnitsShown_; }
  int CheckUnitsButtonX() const { return checkUnitsX_; }
  int CheckUnitsButtonY() const { return checkUnitsY_; }
  int LastColumnCount() const { return lastNCols_; }
  bool HasSuperscripts() const { return hasSuperscripts_; }

  // ---- Mouse and keys (page coordinates) ----
  enum class ClickResult { Selected, Unselected, Warnings, Arrays, Nothing };
  // A left click: toggles the variable under the point, or reports a click
  // on the warnings or arrays note, or clears the selection.
  ClickResult Click(int x, int y);
  // The format dialog target of a double or right click at the point (the
  // item under it is marked selected); nullopt: none (on the Key Variables
  // tab popupMenu then asks for the comment menu).
  std::optional<FormatRequest> FormatTargetAt(int x, int y, bool* popupMenu = nullptr);
  // Enter: the last selected variable, else the first selected one.
  std::optional<FormatRequest> FormatTargetOfSelection() const;
  void Unselect();
  bool AnySelected() const;
  int LastSelVarNo() const { return lastSelVarNo_; }
  int LastHitVarNo() const { return lastHitVarNo_; }

  // ---- Undo of the last format change ----
  std::vector<SolutionBackup>& Backups() { return backups_; }
  // Exchanges the saved values with the current ones (a second undo redoes).
  void Undo();
  bool CanUndo() const { return !backups_.empty(); }

  // ---- Key variables ----
  // Moves key variable varNo to the place at page y (a drag on the Key
  // Variables tab) and renumbers KeyVarNo 1, 2, ... Answers whether it moved.
  bool DropKeyVariable(int varNo, int y);
  bool underlineKeyComments = false;

  // ---- Output ----
  // The text of the selected tab (or of the selected variables) as the copy
  // puts it on the clipboard: CR LF lines.
  std::string CopyText();
  // The Main block's variables as a batch run prints them: the Main tab's
  // heading and lines, with the array elements among them wherever the
  // window shows those.
  std::string MainListingText();

  // The window's state back to a fresh start (new document, tests).
  void Reset();

 private:
  struct Page;
  friend struct Page;
  bool ShowLocal() const;
  // Lists the variables of block b. The listing writes into b: the rectangle
  // of each drawn variable (SolnRect, which the clicks test), the marks of
  // Select All, and the partner link of an imaginary part whose real part is
  // not in use.
  void ListBlockVariables(Page& pg, BlockRec& b, int blockIndex, int callNo, bool& listed);
  void ListRoutineLocals(Page& pg, int routineNo);
  void ListSubprogramTab(Page& pg, int blockIndex);
  void ListUncertaintyTable(Page& pg);
  void Notes(Page& pg);
  bool HitBlockVariables(BlockRec& b, int x, int y);
  bool HitKeyVariables(int x, int y);
  bool HitRoutineLocals(int routineNo, int x, int y);

  std::vector<SolutionTab> tabs_;
  int selected_ = -1;
  bool holdDoingUncertainty_ = false;
  bool showUncertainty_ = false;
  bool hasSuperscripts_ = false;
  int lastNCols_ = 0;
  PageRect warningBox_, arraysBox_;
  bool checkUnitsShown_ = false;
  int checkUnitsX_ = 0, checkUnitsY_ = 0;
  int lastSelVarNo_ = 0, lastActiveBlockTag_ = 0, lastHitVarNo_ = 0;
  int lastHitRoutine_ = 0, lastHitLocal_ = -1;
  int lastLineHeight_ = 16;
  std::vector<SolutionBackup> backups_;
};

// The one Solution window of the program.
SolutionWindowModel& SolutionModel();

// ---- Key variables (shared with the Variable Information dialog) ----
// Main variable numbers in display order (at most 500).
const std::vector<int>& KeyVariableList();
// Rebuilds the list from the Main variables with KeyVarNo > 0 (alphabetical,
// the first 500, sorted by KeyVarNo) and renumbers them 1, 2, ...
void RebuildKeyVariableList();

// The variables of a block in the window's alphabetical order (its AlphaVar
// list, or every variable in use sorted by name when the list is empty).
std::vector<int> ListingOrder(const BlockRec& b);

// "[units]" as the window shows them: "" for none, "[-]" for "-", units that
// name a string variable resolved; at most 30 characters.
std::string BracketedUnits(std::string_view units, int routineNo = 0);

// The texts of the page's top lines and notes.
std::string HeaderSettingsLine(bool complexMain);
std::string MinMaxSummaryLine(const struct MinMaxSummary& mm);
// "Calculation time = 2.3 sec." of an elapsed time in milliseconds.
std::string CalculationTimeText(uint64_t ms);
// Message 460 / 461 / 459 texts for a count of unit problems.
std::string UnitProblemsText(int count, const std::string& where = {});

// A complex variable's value text: real and imaginary parts in rectangular
// form ("3 + 2 i") or polar (style 1 degrees: "magnitude<angle°", style 2).
std::string ComplexValueText(const VariableRec& re, const VariableRec* im, int style);

// Splits "@block\call.name": answers false for a name without "@".
bool SplitCallVariableName(std::string_view name, int& block, int& call);

// Writes the Main variables to a text file (macros, DDE): one
// "name=value [units]" line each and an empty last line; append adds to an
// existing file. A file that cannot be written sets message 105 and answers
// false. fileName is a path the write gateway resolved, or the program's own
// listing beside a document: a link at it is replaced, never followed.
bool SaveSolution(const std::string& fileName, bool append);

// The Copy command without its picture: in batch mode the file
// IW_ZOR_Solution.csv, otherwise the text on the clipboard (unless the caller
// puts it there itself); then the selection is cleared and, while macros are
// recorded, "COPY SolutionWindow" is recorded. Answers the text.
std::string CopySolution(bool putTextOnClipboard = true);

// The batch output: the copy text of the Main tab with one more line end,
// and the file IW_ZOR_Solution.csv written with it into folder.
std::string BatchSolutionText();
bool WriteBatchSolutionFile(const std::string& folder);
inline constexpr const char* kBatchSolutionFile = kBatchSolutionFileName;  // core/errors.h

// ---- Services the window asks of others ----

// The format dialog ("Specify Format and Units"): shown modally for a
// variable or routine local; true when a change was applied. The windowed
// program installs its dialog; the default opens nothing.
class FormatDialogService {
 public:
  virtual ~FormatDialogService() = default;
  virtual bool Open(const FormatRequest& /*request*/) { return false; }
};
FormatDialogService& FormatDialog();
void InstallFormatDialog(FormatDialogService* s);  // nullptr: the default

// The format change the dialog applies to its variable and every selected
// variable (or, for a local, every selected local of its routine): the undo
// list is filled first. Fields left empty keep their values.
struct FormatChange {
  std::optional<DecForm> displayF;
  std::optional<std::string> units;
  std::optional<std::string> altUnits;
  std::optional<int> hilite;
  std::optional<int> textColor, background, complexStyle;
};
void ApplyFormatChange(const FormatRequest& r, const FormatChange& c);

}  // namespace zor
