// The engine half of the table windows: what a grid does to its table that
// does not need a screen. The windows (tables/ui/) call these; tests and
// macros call them the same way.
//
// How to use it
// -------------
//   PendingEdit e;                                  // one per window
//   e.Set(kind, row, col, "1.5");                   // the cell editor's text
//   if (!RegisterEdit(kind, e)) ... e.Err: keep the editor open on e.Text
//
//   ColumnHeader h = HeaderInfo(kind, *CurrentTable(kind), col);
//
//   ColumnFormatFields f;                            // the column properties
//   if (PrepareColumnFormat(kind, col, sel, width, f) &&
//       ColumnFormatDialogs().Run(f) == kColumnFormatOk) ApplyColumnFormat(kind, col, f);
//
//   ReorderColumn(kTableLookup, 1, 3);              // column 1 becomes column 3
//
//   TableWindowSize s = FitTableWindowSize(metrics, proposedW, proposedH);
//
// Errors follow the house rule: ErrorState and a sentinel, nothing shown.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/model.h"
#include "core/text_measure.h"
#include "tables/table_model.h"

namespace zor {

// ---- The pending cell edit ------------------------------------------------

// The text typed into a cell that is not stored yet.
struct PendingEdit {
  int Row = -1, Col = -1;  // -1: none
  std::string Text;        // at most 255 characters
  bool StrVar = false;
  bool Err = false;        // the last commit failed on a bad number
  bool Pending() const { return Row > 0 && Col > 0; }
  // The editor's text for a data cell; ignored for rows beyond the table's
  // data rows (the sum row takes no typing). False when ignored.
  bool Set(int kind, int row, int col, const std::string& text);
  void Clear() {
    Row = Col = -1;
    Text.clear();
    StrVar = false;
  }
};

// Commits a pending edit into the current table of the kind: a string column
// stores the text (leading blanks dropped; empty: not set); a numeric column
// reads the text without blanks (empty: not set) and stores it only when it
// differs from the text the cell shows now, so that leaving a cell unchanged
// never clears its run. A text that is not a number: the error sound, Err
// true, the edit stays pending, false. No pending edit: true.
bool RegisterEdit(int kind, PendingEdit& edit);

// ---- Column headers --------------------------------------------------------

struct ColumnHeader {
  std::string Name;
  std::string Units;     // without brackets
  std::string AltUnits;
  DecForm Form;
  bool ShowAltUnits = false;
  bool AutoUnits = false;  // units set automatically (drawn purple)
};
// The header parts of column col of table t (of kind). The units are those
// the column's numbers are in (HeldColumnUnits) while the unit system
// differs from the one that filled them.
ColumnHeader HeaderInfo(int kind, const TableRec& t, int col);
// Notes, for every column of t, the units its heading gives now and the
// unit system in effect: called when a calculation has filled the table
// (a table run, the Arrays and Integral tables of a solve).
void RecordFilledUnits(int kind, TableRec& t);
// After a unit check: a column filled in this unit system before the check
// suggested units for its variable (a table run compiles, fills and checks
// in that order) takes those units as the ones its numbers are in, as a
// column of declared units has them from the start. Parametric and Arrays
// tables of the Main block.
void NoteSuggestedColumnUnits();
// Converts the numbers of every column of t that holds numbers of another
// unit system (HeldColumnUnits) into the units its heading gives now, as
// far as those units convert, and notes the column as filled in the system
// in effect; true when a column was converted. A table run converts before
// its first run (its inputs are then read in the units they were entered
// in and the rows not run agree with their heading); a document is stored
// so (its table's numbers then carry the document's own units).
bool ConvertHeldNumbers(int kind, TableRec& t);

// Widths of a Parametric table that shows its uncertainties (its
// ShowMTRUncertainty): a column's widest cell text with its "±" uncertainty,
// measured by m (at least 25), is its MaxColWidth; a column narrower than that
// becomes MaxColWidth + 20. Nothing while uncertainties are not shown.
// Answers whether a width changed.
bool SetUncertColWidths(TableRec& t, const TextMeasure& m);

// ---- Column properties -----------------------------------------------------

// What passes between the table and the column properties dialog.
struct ColumnFormatFields {
  int TN = 0;              // table kind
  int ColNo = 0;           // the column; the dialog may change it to move the column
  int BackColorIndex = 0;
  int ColWidth = 90;       // -99: not changed (several columns)
  std::string TitleStr, UnitStr, AltUnitStr;
  DecForm Form, HoldForm;  // HoldForm: the format before a change to hidden
  double V = kNotSet;      // the value of the column's first row
  int SelRect[4] = {0, 0, 0, 0};  // Left, Top, Right, Bottom (grid coordinates)
  bool ShowAltUnits = false;
  bool operator==(const ColumnFormatFields&) const = default;
};
inline constexpr int kColumnFormatOk = 1;
inline constexpr int kColumnFormatCancel = 2;
inline constexpr int kColumnFormatDelete = 6;

// The column properties dialog, installed by the windows. Default: not
// available (the command is disabled) and Run cancels.
class ColumnFormatDialogService {
 public:
  virtual ~ColumnFormatDialogService() = default;
  virtual bool Available() { return false; }
  // Shows the dialog over the fields; answers kColumnFormatOk, ...Delete or
  // anything else for cancel.
  virtual int Run(ColumnFormatFields& /*fields*/) { return kColumnFormatCancel; }
};
ColumnFormatDialogService& ColumnFormatDialogs();
void InstallColumnFormatDialogService(ColumnFormatDialogService* s);  // nullptr: default

// Fills the dialog's fields for column col (false when there is no such
// column). The undo copy is taken and a numeric column shown as strings goes
// back to automatic, as the command does before the dialog opens.
bool PrepareColumnFormat(int kind, int col, const int selRect[4], int gridWidth, ColumnFormatFields& f);
struct ColumnFormatOutcome {
  bool Applied = false;
  bool ArraysRebuilt = false;  // a column was hidden: the Arrays table was built again
  int WidthDelta = 0;          // a single column's width grew by this
};
// Applies the dialog's OK to column col (or to every column of f.SelRect when
// it spans several): format, string/number conversion, colour, width, and by
// kind the variables, titles and units; moves the column when f.ColNo changed.
ColumnFormatOutcome ApplyColumnFormat(int kind, int col, const ColumnFormatFields& f);

// ---- Moving columns ----------------------------------------------------------

// Plot lines that name table columns by number (the plot window installs it).
// Default: there are no plots.
class TablePlotColumnsService {
 public:
  virtual ~TablePlotColumnsService() = default;
  // Every plot line of tables of this kind whose x or y column is a `first`
  // of moves takes the `second`.
  virtual void RenumberColumns(int /*kind*/, const std::vector<std::pair<int, int>>& /*moves*/) {}
};
TablePlotColumnsService& TablePlotColumns();
void InstallTablePlotColumnsService(TablePlotColumnsService* s);  // nullptr: default

// Moves column col of the current table so that it becomes column newCol;
// the chain is renumbered, the Arrays variables' column numbers, the plot
// lines and the equations that use the table by column number follow.
bool ReorderColumn(int kind, int col, int newCol);

// ---- Tables and their blocks -------------------------------------------------

// Deletes table id of kind; an Integral table first gives its column widths
// to the variables of its block (IntegralColWidth). Records the Lookup
// window's macro line when asked.
bool DeleteSingleTable(int kind, int id);

// Rebuilds every tab of the Arrays table from the blocks (a tab per block
// that lists its arrays, a tab per CALL of a module kept in Main). Answers
// whether the Arrays table should be shown (show and the option on).
bool BuildArraysTable(bool show);

// One array element for an Arrays tab: its name ("X[3]"), value, units and
// format, the variable number the column keeps (VarNoCopy), and where the
// element's column number and first index are written back (may be null).
struct ArraysTabElement {
  std::string name;
  double value = kNotSet;
  std::string units;
  DecForm form;
  int varNo = 0;
  int16_t* colNo = nullptr;
  int16_t* arrayNo = nullptr;
};
// Builds (replaces) the Arrays tab tabName from elements: a column per array
// key in the order of the tab it replaces, new keys after them in key order,
// a row per first index.
void BuildArraysTab(const std::string& tabName, const std::string& description, std::vector<ArraysTabElement>& elems);

// The Arrays tabs of the user routines that ask for them, built by the
// routines' subsystem (installed at start-up). Default: none.
class ArraysRoutineTabsService {
 public:
  virtual ~ArraysRoutineTabsService() = default;
  virtual void BuildTabs() {}
};
ArraysRoutineTabsService& ArraysRoutineTabs();
void InstallArraysRoutineTabsService(ArraysRoutineTabsService* s);  // nullptr: default

// ---- Tabs ------------------------------------------------------------------------

// The table half of the tab information dialog.
struct TabInfoFields {
  std::string Title, Description;
  uint32_t Color = 0xFF00000F;
  int Position = 1;        // 1-based
  bool PrintDescription = false;
};
inline constexpr int kTabInfoOk = 1, kTabInfoDuplicate = 4, kTabInfoDelete = 6;
// The dialog's fields for table id.
TabInfoFields TabInfoOf(int kind, int id);
// Applies the dialog's answer to table id: OK renames, describes, colours and
// moves it (any title is taken); Duplicate appends a copy; Delete deletes it
// (the Lookup window's macro line recorded). Whatever the answer, the
// solution is discarded. Answers the ID of the table current afterwards (0
// when none is left).
int ApplyTabInfo(int kind, int id, int result, const TabInfoFields& f);

// ---- Solve Table from the corner arrow ---------------------------------------

// Solve Table over a run range, installed by the analyses. Default: not there.
class TableSolveService {
 public:
  virtual ~TableSolveService() = default;
  virtual bool Available() { return false; }
  // Solves runs first..last of the current Parametric table.
  virtual void SolveRuns(int /*first*/, int /*last*/) {}
};
TableSolveService& TableSolver();
void InstallTableSolveService(TableSolveService* s);  // nullptr: default

// ---- Window sizing -------------------------------------------------------------

// What the size rule needs to know of a table window and its grid.
struct TableGridMetrics {
  std::vector<int> ColWidths;   // every grid column, the row-number column first
  int HeaderRowHeight = 48;
  int DefaultRowHeight = 20;
  int RowCount = 1;             // grid rows, the header row included
  int LeftCol = 1;              // first scrollable column shown
  int FrameHeight = 4;          // F: both frame edges
  int HScrollHeight = 16;       // H
  int VScrollWidth = 16;        // V
  bool GridOnTabs = true;       // E = GridBorder (F when that is negative) when true
  int GridBorder = -1;
  int TabStripHeight = 24;      // TH
  int NonClientHeight = 24;     // window height - window client height
  int GridFrameHeight = 0;      // grid height - grid client height
  bool Widening = false;        // the user is making the window wider
  int MaxHeight = 1 << 30;      // the main window's client height below the window's top
};
struct TableWindowSize {
  int Width = 0, Height = 0;
  bool HScroll = false, VScroll = false;
  int LeftCol = 1;   // LeftCol to use (1 when every column fits)
  bool TopRowToFirst = false;
};
// The window size nearest the proposed one that shows whole columns and rows.
TableWindowSize FitTableWindowSize(const TableGridMetrics& m, int proposedWidth, int proposedHeight);

}  // namespace zor
