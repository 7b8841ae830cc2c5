// The Variable Information dialog without its screen: one editing session
// over the guesses, limits, display formats, show kinds, units, display
// units, key marks and comments of the variables of Main, of each subprogram
// and module, and of the parameters and locals of the user routines.
//
// The session owns no model data. It edits the variable and parameter
// records in place, keeps a backup of every record from its opening (so that
// Cancel returns everything, changes made with Apply included) and, on OK,
// renames variables in the Equations text and the Diagram, spreads an array
// row to its elements, records the macro lines and refreshes the windows.
//
// How to use it (the Qt dialog does this; macros and tests do the same):
//   VarInfoSession s({});                 // as the main window opens it
//   s.SelectEntry(0);                     // the block box: Main
//   s.SetEditText(row, kVarInfoLower, "1e5");
//   if (s.Ok()) { ... the dialog closes ... }
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/model.h"
#include "core/text_measure.h"
#include "windows/solution/display_list.h"

namespace zor {

struct ParRec;

// Grid columns.
enum VarInfoColumn : int {
  kVarInfoName = 0, kVarInfoGuess = 1, kVarInfoLower = 2, kVarInfoUpper = 3, kVarInfoStyle = 4,
  kVarInfoDigits = 5, kVarInfoShow = 6, kVarInfoUnits = 7, kVarInfoKey = 8, kVarInfoComment = 9
};

// What the dialog remembers between openings (reset with the document).
struct VarInfoMemory {
  int clientHeight = -1, width = -1;
  bool showArrays = true, showStrings = false;
  bool externalNoticeShown = false;  // the notice on external blocks: once per run
  bool noDisplayUnitsWarning = false;
};
VarInfoMemory& VarInfoState();

// How a caller opens the dialog.
struct VarInfoCaller {
  bool unitsMode = false;      // the units column first (Debug, Residuals, Computational Flow)
  bool fromEquations = false;  // opened from the Equations window: its caret picks the block
  bool fromMinMax = false;     // the min/max dialog's bounds
  // Callers that show a few variables: the block and its variable numbers,
  // which replace its alphabetical list for the time of the session.
  BlockRec* onlyBlock = nullptr;
  std::vector<int> onlyVars;
  // A variable of the current block whose row starts current, on its Lower
  // (focusLower) or Upper column (the Debug window's constrained variables).
  int focusVar = 0;
  bool focusLower = true;
};

// Renames of variables in the Diagram window's statements; the Diagram
// installs its own. Default: there is nothing to rename.
class DiagramRenameService {
 public:
  virtual ~DiagramRenameService() = default;
  // oldName stands alone in a statement: it becomes newName ("X[" to "Z["
  // for an array).
  virtual void RenameVariable(const std::string& /*oldName*/, const std::string& /*newName*/) {}
};
DiagramRenameService& DiagramRenames();
void InstallDiagramRenames(DiagramRenameService* s);  // nullptr: the default

// Opens the dialog modally for a caller (the main window's command, the
// Residuals, Computational Flow and Debug windows, the min/max bounds); the
// windowed program installs its dialog. Default: nothing opens, false.
class VarInfoDialogService {
 public:
  virtual ~VarInfoDialogService() = default;
  // True when the dialog closed with OK.
  virtual bool Open(const VarInfoCaller& /*caller*/) { return false; }
};
VarInfoDialogService& VarInfoDialog();
void InstallVarInfoDialog(VarInfoDialogService* s);  // nullptr: the default

// Whether the main window's Variable Information command has anything to
// show: Main has variables or more than one block exists.
bool VarInfoAvailable();

// The yes/no question with a check box, by message ids: the caption, the
// question (placeholders as set) and the check box's text. checked goes in
// as the box's first state and comes back as its last. Answers kModalYes or
// kModalNo.
int AskYesNoWithCheckBox(int captionNo, int messageNo, int checkBoxNo, bool& checked);

// How a cell is drawn.
struct VarInfoCell {
  enum Align : uint8_t { Left, Centre, Right };
  std::string text;
  uint32_t color = 0;  // 0xRRGGBB
  bool bold = false, underline = false;
  Align align = Left;
  int indent = 0;  // design pixels from the left edge (Left)
};
inline constexpr uint32_t kVarInfoGrey = 0x808080, kVarInfoSilver = 0xC0C0C0,
                          kVarInfoAutoUnits = 0x800080, kVarInfoDisplayUnits = 0x723838,
                          kVarInfoExternalBack = 0xFFFFCE;

class VarInfoSession {
 public:
  explicit VarInfoSession(const VarInfoCaller& caller = {});
  ~VarInfoSession();
  VarInfoSession(const VarInfoSession&) = delete;
  VarInfoSession& operator=(const VarInfoSession&) = delete;

  // ---- The block box ----
  struct Entry {
    std::string caption;
    BlockRec* block = nullptr;  // null for a routine
    int routine = 0;            // routine slot
  };
  const std::vector<Entry>& Entries() const { return entries_; }
  bool BlocksBoxVisible() const { return entries_.size() > 1; }
  int SelectedEntry() const { return selected_; }
  // Shows an entry (rebuilds the listing); an external block tells once
  // per run that its changes are not saved.
  void SelectEntry(int index);
  bool ShowingRoutine() const;
  BlockRec* ShownBlock() const;  // null for a routine
  bool ShowingMain() const;
  int ColumnCount() const;       // 10 for Main, else 8
  bool ExternalBackground() const;
  bool UpdateEnabled() const;
  bool GuessBoxEnabled() const { return !ShowingRoutine(); }

  // ---- Caption boxes and check boxes ----
  bool ShowArrays() const { return showArrays_; }
  void SetShowArrays(bool on);
  bool ShowStrings() const { return showStrings_; }
  void SetShowStrings(bool on);
  bool ShowArraysEnabled() const { return arraysEnabled_ && !arraysLocked_; }
  bool ShowStringsEnabled() const { return stringsEnabled_; }
  bool ShowValue() const { return showValue_; }
  void SetShowValue(bool on) { showValue_ = on; }
  bool DisplayUnits() const { return altUnits_; }  // the units box on "(Units)"
  void SetDisplayUnits(bool on) { altUnits_ = on; }

  // ---- Rows and cells ----
  int Rows() const { return static_cast<int>(rows_.size()); }
  // Variable number (block) or ParVarNo (routine) of a row, 0 when none.
  int RowVariable(int row) const;
  int InitialRow() const { return initialRow_; }
  int InitialColumn() const { return initialCol_; }
  VarInfoCell Cell(int row, int col);
  bool CanSelect(int row, int col) const;
  std::string EditText(int row, int col) const;
  void SetEditText(int row, int col, const std::string& text);
  // The cell whose text could not be read; ErrCol -1 when none.
  int ErrRow() const { return errRow_; }
  int ErrCol() const { return errCol_; }
  // Leaving the bad cell: true when its text became an expression (or there
  // was none); false plays the error sound and the bad cell stays current.
  bool LeaveBadCell();

  // ---- Menus, key marks, dragging, the units list ----
  enum class Menu { None, Style, Digits, Time, Show };
  // The menu a click on the cell opens (columns 4 to 6).
  Menu MenuAt(int row, int col) const;
  // Style items 1 Auto, 2 Fixed, 3 Exponential, 4 Engineering, 5 Time.
  void ChooseStyle(int row, int item);
  void ChooseDigits(int row, int digits);
  // Show kinds 0 hidden, 1 normal, 2 underline, 3 bold, 4 boxed.
  void ChooseShow(int row, int kind);
  void CopyStyleDown(int row);
  void CopyDigitsDown(int row);
  void CopyShowDown(int row);
  // Items checked when the menus open: style item (0 none), digits, show kind.
  int CheckedStyleItem(int row) const;
  int CheckedDigits(int row) const;
  int CheckedShowKind(int row) const;
  void ToggleKey(int row);
  // Drag of column col's value from row `from` to row `to`.
  void FillRows(int col, int from, int to);
  // The unit list's choice for a row.
  void SetUnitsFromList(int row, const std::string& units);

  // ---- Buttons ----
  // Commits every change; true when the dialog closes.
  bool Ok();
  // Commits and stays open; the backups stay those of the opening.
  void Apply();
  // Commits for Print: true when the commit went through.
  bool CommitForPrint();
  // Values of the shown block become its guesses.
  void Update();
  // Every record back as it was at the opening.
  void Cancel();

  // ---- Printing ----
  // The printed listing of the shown block: line 0 the headings and their
  // rule, then one line per listed row, x from leftMargin in printer pixels.
  DisplayList PrintLayout(const TextMeasure& m, int leftMargin, int rightEdge) const;

 private:
  struct Backup {
    BlockRec* block = nullptr;
    int routine = 0;
    std::vector<int> varNos;          // block: the alphabetical list at the opening
    std::vector<VariableRec> vars;    // block: copies in that order
    std::vector<ParRec> pars;         // routine: copies of its list in order
  };
  struct Row {
    int number = 0;           // variable number or ParVarNo
    ParRec* par = nullptr;    // routine rows
    std::string label;        // routine rows: the text of column 0
  };
  void List();
  void ListBlock(BlockRec& b);
  void ListRoutine(int slot);
  VariableRec* RowVar(int row);
  const VariableRec* RowVar(int row) const;
  ParRec* RowPar(int row) const;
  std::vector<int> AlphaList(const BlockRec& b) const;
  std::string ReferenceText(const BlockRec& b, const VariableRec& v, int col) const;
  std::string CheckIfEqn(const BlockRec& b, const VariableRec& v, int col) const;
  void SetLimitFromText(int row, int col, const std::string& text);
  bool IsEqn();
  void SetUnitsOfRow(int row, const std::string& units);
  bool Commit();
  bool CommitBlock(Backup& bk, bool& anyRename);
  void FixAllArrayElmts(BlockRec& b, int varNo, const VariableRec& base, const std::string& oldName,
                        const std::string& newName, bool changeName, bool forceUpdate);
  void FixArrayUnits(BlockRec* b);
  void RecordMacroLines() const;
  void RestoreHash(BlockRec& b, int k, const std::string& fromUC, const std::string& toUC);

  VarInfoCaller caller_;
  BlockRec* holdBlock_ = nullptr;
  std::vector<int16_t> holdAlpha_;  // the reduced block's own list, put back at the end
  std::vector<Entry> entries_;
  std::vector<Backup> backups_;
  int selected_ = 0;
  std::vector<Row> rows_;
  std::vector<std::string> arrayNames_;
  bool showArrays_ = true, showStrings_ = false;
  bool arraysEnabled_ = false, stringsEnabled_ = false, arraysLocked_ = false;
  bool showValue_ = false, altUnits_ = false;
  int errRow_ = 0, errCol_ = -1;
  std::string lastCellText_;
  bool didUpdate_ = false;
  bool doApply_ = false;
  bool stayOpen_ = false;  // the commit keeps the dialog open
  int keyCount_ = 0;
  int initialRow_ = 0, initialCol_ = 1;
  int caretBlock_ = -1;
};

// A name the dialog accepts for a variable: a letter first, no operator or
// separator, and from the first "[" on only digits, argument separators and
// a closing "]".
bool IsLegalVariableName(const std::string& name);

// Renames a variable in a run [start, end) of the Equations text: every
// occurrence of search (any case) that stands alone becomes replacement.
// Comments, string constants, unit brackets and the arguments of CONVERT
// calls are left alone; an array rename (search "X[") checks only the
// character before. Answers the edits to make (positions in text).
std::vector<TextReplacement> RenameEdits(const std::string& text, int start, int end,
                                         const std::string& search, const std::string& replacement,
                                         bool arrayRename);

}  // namespace zor
