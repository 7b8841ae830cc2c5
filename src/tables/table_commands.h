// The everyday editing commands of the table windows, without a screen:
// copying a selection as tab-separated text, cutting, pasting clipboard text
// at a cell (growing the table on request), the row looks (borders, colours,
// the sum row), clearing rows, inserting and deleting columns, sorting, which
// context menu a right click opens, and the models of the Sort, Paste Special
// and file-read problem dialogs. The table windows (tables/ui/) call these;
// tests and macros call them the same way.
//
// How to use it
// -------------
//   TableGridRect sel{1, 1, 3, 2};                       // columns 1-3, rows 1-2
//   CopyTableSelection(kTableLookup, sel, /*withHeaders*/ true, /*eFormat*/ false);
//   PasteTableText(kTableLookup, Clipboard().GetText(), /*row*/ 3, /*col*/ 1, {});
//   TableMenuState m = ChooseTableMenu(kind, *CurrentTable(kind), col, row, sel, editorOpen);
//
// Coordinates are those of the grid: row 0 is the header row, column 0 the
// row labels; data rows and columns count from 1. Questions go through
// Alert (core/errors.h); the clipboard through Clipboard() (core/host.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/numformat.h"
#include "tables/table_model.h"
#include "tables/table_text.h"

namespace zor {

// A rectangle of grid cells; Left > Right or Top > Bottom (or -1s) is empty.
struct TableGridRect {
  int Left = -1, Top = -1, Right = -1, Bottom = -1;
  bool Empty() const { return Left < 0 || Top < 0 || Right < Left || Bottom < Top; }
  bool operator==(const TableGridRect&) const = default;
};

// ---- Clipboard ---------------------------------------------------------------

// The exponential format of an E-format copy.
inline constexpr DecForm kCopyEForm{DecStyle::FloatDecimal, 11};

// The text a copy of the selection of the current table of kind gives: with
// headers a name line and a units line (each ending in CR LF), then one line
// per selected row (CR LF between lines, none after the last), TAB between
// cells. Columns beyond the table are left out. Digit grouping is off; with
// eFormat every number is written in kCopyEForm.
std::string TableCopyText(int kind, const TableGridRect& sel, bool withHeaders, bool eFormat);
// Copies the selection to the clipboard and records the macro line
// ("Copy LookupTable 'Lookup 1' R1 C1 R2 C3"). False when there is nothing
// to copy.
bool CopyTableSelection(int kind, const TableGridRect& sel, bool withHeaders, bool eFormat);
// Parametric and Lookup tables: the undo copy, an E-format copy without
// headers, then every selected cell empty with its input flag cleared.
bool CutTableSelection(int kind, const TableGridRect& sel);

// How a paste is carried out.
struct TablePasteOptions {
  // 0 normal; 1 the first line holds column names; 2 names, then units.
  int special = 0;
  // While a macro runs, whether the Paste command's /A option was given:
  // more rows are added without asking.
  bool macroAddRows = false;
};
struct TablePasteResult {
  bool done = false;        // reached the end of the text (not stopped by a No)
  int rowsAdded = 0, columnsAdded = 0;
  int cellsStored = 0;
  // The grid's current row after the paste: the first row of the paste (row 1
  // for a special paste that began on the header row); -1: unchanged.
  int currentRow = -1;
};
// Pastes text at (row, col) of the current table of kind 1 or 2 (row 0 with
// a special paste): tab-separated fields (or blank-separated when the text
// holds no TAB and the column is numeric), one row per line. Asks message
// 174 once when the table needs more rows (Lookup tables also more columns;
// a Parametric table drops what lies beyond its last column), message 748
// for text in a numeric column (Yes: string column; No: the paste stops,
// Undo restores). Rows are added at once, all that the text needs. The
// undo copy is taken first; the macro line is recorded.
TablePasteResult PasteTableText(int kind, std::string_view text, int row, int col,
                                const TablePasteOptions& opts = {});

// ---- Rows, columns and clearing ----------------------------------------------

// Clear Rows / Clear Runs: every cell of rows top..bottom empty, input flags
// cleared; the row count stays. No undo copy.
bool ClearTableRows(int kind, int top, int bottom);
// Delete column from the column menu: the selected columns (or column col
// when the selection is not whole columns) are deleted through the Clear
// command; every column asks message 392/393 and deletes the table.
bool DeleteTableColumns(int kind, const TableGridRect& sel, int col);
// Where the Insert/Delete Vars dialog inserts a Parametric column when the
// column menu opened it: after this column (0: leftmost); -1 otherwise. The
// column menu sets it for the time the dialog runs.
int& AddAfterColumn();
// The column and selection the Alter Values dialog works on when a grid
// menu opened it (Kind 0 otherwise); set for the time the dialog runs.
struct AlterValuesTarget {
  int Kind = 0, Column = 0;
  TableGridRect Selection;
};
AlterValuesTarget& MenuAlterValuesTarget();
// Insert Column to the Left / Right in a Lookup table: one untitled column
// after `after` (0: leftmost); on failure the undo copy is put back.
bool InsertLookupColumnAt(int after);

// Insert Rows / Delete Rows from the row menu: what the Insert or Delete
// Runs dialog opens with.
struct InsertRowsRequest {
  int Kind = 0;
  bool DoInsert = true;
  int Row = 1;          // insert or delete after this data row
  int NRows = 1;        // the number of selected rows
  bool AtTop = false, AtBottom = false;
};
// The request for the selection (grid rows; gridRows counts the header row).
InsertRowsRequest MakeInsertRowsRequest(int kind, const TableGridRect& sel, int gridRows, bool insert);
// The Insert or Delete Runs dialog, installed by its window code. Default:
// not available; the row menu then inserts NRows empty rows above the
// selection or deletes the selected rows itself.
class InsertRowsDialogService {
 public:
  virtual ~InsertRowsDialogService() = default;
  virtual bool Available() { return false; }
  virtual void Run(const InsertRowsRequest& /*request*/) {}
};
InsertRowsDialogService& InsertRowsDialogs();
void InstallInsertRowsDialogService(InsertRowsDialogService* s);  // nullptr: default
// What the row menu does without the dialog: the request carried out.
bool ApplyInsertRowsRequest(const InsertRowsRequest& r, const TableGridRect& sel);

// ---- Row looks -----------------------------------------------------------------

// The colours of ColorNo 0..7 are TableBackColor (tables/format_column.h).
// Add / Remove Border: toggles the border of row bottom and, for a
// selection of several rows starting at row 2 or below, of row top - 1.
void ToggleRowBorder(TableRec& t, int top, int bottom);
// Background Color: ColorNo of rows top..bottom (-1 none).
void SetRowsColor(TableRec& t, int top, int bottom, int colorNo);
// Show Sum / Hide Sum: toggles the option for every Parametric table;
// answers the new state.
bool ToggleShowSum();

// ---- Context menus --------------------------------------------------------------

enum class TableMenuKind { None, Cell, Row, Column };
struct TableMenuState {
  TableMenuKind menu = TableMenuKind::None;
  TableGridRect selection;  // the selection after the click
  int changeColumn = 0;     // the column the menu acts on
  int rowInfoRow = 0;
  // Cell and column menus.
  bool alterValues = false;
  bool cutPaste = false;    // Cut and Paste (Parametric and Lookup)
  // Row menu.
  std::string borderCaption = "Add Border";
  bool showSumEnabled = false;
  std::string showSumCaption = "Show Sum";
  bool rowsEnabled = false;  // insert, delete and clear
  std::string insertCaption = "Insert Row(s)", deleteCaption = "Delete Row(s)", clearCaption = "Clear Row(s)";
};
// Which menu a right click at grid cell (col, row) opens and how its items
// read. sel is the selection before the click; gridRows the grid's row count
// (header included); editorOpen whether the cell editor is open.
TableMenuState ChooseTableMenu(int kind, const TableRec& t, int col, int row, const TableGridRect& sel,
                               int gridRows, bool editorOpen);

// ---- Sort dialog -------------------------------------------------------------------

struct SortDialogModel {
  std::string ColumnName;  // the caption
  int TN = 0, Column = 0;
  int Top = 1, Bottom = 1;
  bool Ascending = true;
  bool AllColumns = true;
  // Fills the fields for column col of the current table of kind.
  bool Open(int kind, int col);
  // OK: takes the undo copy and sorts rows Top..Bottom.
  bool Apply() const;
};

// ---- Paste Special dialog ------------------------------------------------------------

struct PasteSpecialModel {
  int StartColumn = 1;
  int Option = 0;  // 0 data from row 1; 1 names and data; 2 names, units and data
  // Pastes the clipboard's text into the current Lookup table as chosen.
  TablePasteResult Apply(bool macroAddRows = false) const;
};

// ---- File-read problem dialog -----------------------------------------------------------

// The separator list of the dialog: 0 Space, 1 Tab, 2 Comma, 3 Semicolon, 4 Any above.
int SeparatorListIndex(uint8_t code);
uint8_t SeparatorCode(int listIndex);
// The dialog's fields and answer.
struct FileRepairModel {
  std::string FileName;
  int SkipRows = 0;        // the spin box
  int ReaderSkip = 0;      // the count the reader skips now
  bool SkipChecked = false;
  int DelimIndex = 1;
  bool ConvertToStrings = false, ReadHeaders = false, ReadUnits = false;
  void Open(const std::string& fileName, const DelimitedReadSettings& current);
  // A change of the skip count checks the box; negative counts become 0.
  void SetSkipRows(int n);
  FileRepairAnswer Ok() const;
  FileRepairAnswer Cancel() const { return {}; }
};
// "Line: n   Col: m" of a byte position of a text (both from 1).
std::string TextPositionLabel(std::string_view text, size_t pos);

}  // namespace zor
