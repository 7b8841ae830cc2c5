// The table model: Parametric, Lookup, Arrays and Integral tables.
//
// How to use it
// -------------
// Every table of the document is a `MultipleTableRec` (alias `TableRec`) in
// the list of its kind (1 Parametric, 2 Lookup, 3 Arrays, 4 Integral). The
// tables of a kind are kept in tab order; a table's `ID` is its 1-based
// position and is renumbered when a table is deleted or moved. Exactly one
// table of each kind is current (`CurrentTable(kind)`).
//
//   TableRec* t = NewTable(kTableLookup, /*rows*/ 10, /*cols*/ 2, "Lookup 1");
//   t->SetCell(1, 1, 3.5);                   // bounds-checked, error 168/169
//   double v = t->Cell(1, 1);                // kNotSet for an empty cell
//   if (t->IsSet(2, 1)) ...                  // never interpolate through a gap
//   int c = t->ColumnIndex("Temperature");   // 0 when no column has that name
//   t->AppendRow();                          // grows the table by one row
//
// Cells are doubles; kNotSet (core/values.h) marks an empty cell. A cell of a
// string column (`isStrVar`) holds the index of its text in the string-
// constant table (InternString / StringByIndex of core/handles.h). Every cell
// also has an input flag (`TableConst`): true for an entered value, false for
// one that a run computed.
//
// Column storage: `Data` and `TableConst` are indexed from 1 like the rows:
// entry r (1..NR) is data row r, entry NR+1 the sum row, NR+2 a spare; entry
// 0 is unused. So `Data.size() == NR + 3`. Use the accessors unless you need
// raw speed; the accessors check every index.
//
// Integral tables (filled during integration): `MakeIntegralTable(blockName,
// nCols)` makes (or replaces) the block's table with 21 empty rows; then
// `IntegralTable(blockName)` finds it, `ClearRows()` empties it, and
// `AppendRow()` / `SetCell` fill it. The Parametric table is
// `ParametricTable()` (the current Parametric table, nullptr when none).
//
// Errors follow the house rule: the functions set ErrorState (core/errors.h)
// with a message id and return a sentinel; nothing here shows a window.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"
#include "core/model_events.h"
#include "core/values.h"

namespace zor {

// ---- Kinds ----------------------------------------------------------------

inline constexpr int kTableParametric = 1;
inline constexpr int kTableLookup = 2;
inline constexpr int kTableArrays = 3;
inline constexpr int kTableIntegral = 4;

// "Parametric Table", "Lookup Table", "Arrays Table", "Integral Table"; "?" otherwise.
std::string TableKindName(int kind);
// The window slot of a kind's window (core/window_slots.h); 0 for no kind.
int TableKindToWindow(int kind);
// The table kind of a window slot; 0 for a window that is not a table's.
int WindowToTableKind(int slot);
inline bool ValidTableKind(int kind) { return kind >= 1 && kind <= 4; }

// Largest number of rows and columns a table may take. Counts read from files
// or asked by commands beyond these are refused before anything is allocated.
inline constexpr int kMaxTableRows = 10'000'000;
inline constexpr int kMaxTableColumns = 12000;
inline constexpr int kMaxLookupColumns = 1500;
// Total cells of one table (rows x columns) accepted from a file.
inline constexpr int64_t kMaxTableCells = 50'000'000;

// ---- Records --------------------------------------------------------------

enum class IncType : uint8_t { LastValue = 0, Increment = 1, Multiplier = 2, LastValuelog = 3 };

// The look of one grid row.
struct TRowInfoItem {
  bool Border = false;
  bool Extra = false;
  int16_t ColorNo = -1;  // -1: no colour
  bool operator==(const TRowInfoItem&) const = default;
};

// One column of a table.
struct TDataLink {
  int32_t Column = 0;  // position 1..NC
  // Parametric: variable number in the Main block. Lookup and Arrays: the
  // column number. Integral: variable number in the table's block.
  int32_t VarNo = 0;
  int32_t ColWidth = 90;
  int32_t HoldColWidth = 0;
  std::string shortTitle;
  std::vector<double> Data;         // index 1..NR+2 (see the header comment)
  std::vector<uint8_t> TableConst;  // input flags, indexed like Data
  DecForm LForm{3, 3};
  int32_t Mark = 0;
  int32_t BackColorIndex = 0;
  bool isStrVar = false;
  IncType theIncType = IncType::LastValue;
  double LastIntegralValue = kNotSet;
  std::vector<std::vector<double>> IntegralDataList;  // stored series of old files
  bool Selected = false;
  int32_t VarNoCopy = 0;
  bool RepeatApplyChecked = false;
  int32_t RepeatApplyItemIndex = 0;
  int32_t RepeatApplyRows = 10;
  double FirstValueField = 0.0;
  double IncorLastValueField = 1.0;
  double SumUncertainty = kNotSet;
  int32_t LastSumRow = 0;
  double LastSum = kNotSet;
  int32_t UncertaintyPos = -32760;  // -32760: no uncertainties
  std::vector<double> UncertData;   // indexed like Data when present
  std::string Title;     // name, or name + '\r' + units
  std::string Equation;  // Alter Values setting
  std::array<uint8_t, 40> DataXTRAInts{};
  bool ShowAltUnits = false;
  std::array<uint8_t, 8> DataXTRABools{};
  std::array<uint8_t, 70> DataXTRAEXT{};  // seven stored extended values
  std::string AltUnits;
  // The units the column's numbers are in, as the calculation that filled
  // the table headed them, and the unit system that calculation ran in
  // (UnitSystemKey; "" when no calculation filled the column). Kept in
  // memory only. See HeldColumnUnits.
  std::string FilledUnits;
  std::string FilledSystem;

  // Rows the column holds (its data rows, not counting the sum and spare entries).
  int Rows() const { return Data.size() >= 3 ? static_cast<int>(Data.size()) - 3 : 0; }
  // The title up to its first carriage return.
  std::string Name() const;
  // The title after its first carriage return ("" when none), brackets kept.
  std::string UnitsPart() const;
  // Resizes to `rows` data rows, keeping rows 1..min(old, rows); new cells not
  // set with input flag `newFlag`. The sum and spare entries become not set.
  void ResizeRows(int rows, bool newFlag);
};

// A number as the text a column of strings keeps for it: the shortest text
// that reads back as the same double, in the decimal convention in effect.
std::string CellNumberText(double v);
// Each number among cells becomes the index of its text (CellNumberText)
// among the strings: what a column of numbers keeps when it turns to
// strings. Empty cells stay empty.
void InternNumberCells(std::span<double> cells);
// Makes a column a column of strings. The numbers already in it stay as
// their text (CellNumberText), never as an index into the strings.
void ConvertColumnToStrings(TDataLink& c);
using ColumnRec = TDataLink;

// A column heading as a file or the clipboard writes it, "PR [-]" or
// "T [C]": the name, and the units between the brackets (without them).
// Every reader of column headings (format lines, heading and units lines,
// pasted headings, the export form) splits them here, so that a column is
// found by its name whatever file form it came in. The units begin at the
// first "[" after some name text; a heading without one is all name.
struct ColumnHeading {
  std::string name, units;
  bool hasUnits = false;
};
ColumnHeading SplitColumnHeading(std::string_view heading);
// The Title a Lookup column takes from a heading: the name, or the name, a
// carriage return and the units in brackets.
std::string ColumnTitleFromHeading(std::string_view heading);

// The unit system in effect as a short key (system, temperature, pressure,
// energy, mass or molar, angle): two keys are equal when the same numbers
// carry the same units in both.
std::string UnitSystemKey();
// The units column c's numbers are in while a unit system other than the
// one the calculation that filled them ran in is in effect; nullptr while
// the same one is (or no calculation filled the column). A compile in the
// new system gives the column's variable the new system's units, but the
// numbers stay what they were until the table is filled again: every
// heading, copy, conversion and plot of the column reads its units here.
const std::string* HeldColumnUnits(const TDataLink& c);

// The title of a column up to its first carriage return; "" for null.
std::string GetColumnTitle(const TDataLink* c);
// A new column of `rows` data rows: every value not set, every input flag
// false for a Parametric table and true otherwise, the other fields at their
// defaults (DataXTRAEXT all the not-defined mark).
TDataLink NewDataLink(int rows, int kind);

// One table.
struct MultipleTableRec {
  int32_t ID = 0;      // 1-based position in its kind's list
  int32_t Kind = 0;    // 1..4
  int32_t NR = 0;      // data rows
  // Grid state kept with the table (written to documents).
  int32_t RowCountField = 0;  // grid rows: header + NR + NExtra
  int32_t ColCountField = 0;  // grid columns: NC + 1
  int32_t NExtra = 0;         // 1 while the Parametric sum row is shown
  int32_t LeftCol = 1, TopRow = 1;
  int32_t WH = 0, WW = 0;
  std::string Name;
  std::string Description;
  std::vector<TRowInfoItem> RowInfo;  // entry r for grid row r (index 0 unused)
  int32_t SelRect[4] = {0, 0, 0, 0};  // Left, Top, Right, Bottom
  int32_t ECol = -1, ERow = -1;
  bool PrintSelected = false, HoldPrintSelected = false;
  bool ShowDescriptionHint = true, PrintDescription = false, ShowMTRUncertainty = false;
  int16_t nousenow = 0;
  bool Modified = false;
  std::array<uint8_t, 3> ExtraTableB{};
  int32_t FirstR = 1, LastR = 0;
  double DateTime = 0.0;
  uint32_t TabColor = 0xFF00000F;  // button face
  int16_t FirstRunVarNo = 0, LastRunVarNo = 0;
  int16_t MinArrayNumber = 0, MaxArrayNumber = 0;
  std::array<int32_t, 3> ExtraI{};
  std::string CopyLookupName;  // lookup file the table was read from

  std::vector<TDataLink> Columns;  // in column order; Columns[c-1].Column == c

  // ---- Shape ----
  int RowCount() const { return NR; }
  int ColumnCount() const { return static_cast<int>(Columns.size()); }
  int NC() const { return ColumnCount(); }
  bool ValidRow(int row) const { return row >= 1 && row <= NR; }
  bool ValidColumn(int col) const { return col >= 1 && col <= ColumnCount(); }
  // Column record by 1-based number; nullptr when out of range.
  TDataLink* Col(int col);
  const TDataLink* Col(int col) const;

  // ---- Cells (rows 1..NR; the sum row NR+1 is readable) ----
  // The value; kNotSet when the cell is empty or the index is out of range.
  double Cell(int row, int col) const;
  // Whether the cell holds a value (in range and not the not-set mark).
  bool IsSet(int row, int col) const;
  bool IsInput(int row, int col) const;
  // Stores a value (rows 1..NR+1). Out of range: error 168 (row) or 169
  // (column) with %%2 = the table's name, and false. Marks the table changed.
  bool SetCell(int row, int col, double value, bool isInput = true);
  // SetCell for a string column: stores InternString(text).
  bool SetStringCell(int row, int col, std::string_view text, bool isInput = true);
  // The text of a string cell ("" for an empty cell or a numeric column).
  std::string StringCell(int row, int col) const;
  // Checks an index pair and sets error 168/169 when it is out of range.
  bool CheckCell(int row, int col) const;

  // ---- Columns by name ----
  // First column whose name line equals name ignoring case; 0 when none.
  int ColumnIndex(std::string_view name) const;
  std::string ColumnName(int col) const;   // "" when out of range
  // Units of a column: for Lookup, Arrays and Integral columns the title after
  // its carriage return without enclosing brackets; for a Parametric column
  // the units of its Main-block variable.
  std::string ColumnUnits(int col) const;
  bool IsStringColumn(int col) const;

  // ---- Rows and columns ----
  // Inserts count empty rows after row `after` (0 = top); a negative count
  // deletes -count rows after `after`. New rows are not set, with the input
  // flag true in Lookup tables and false otherwise. Row looks stay with their
  // grid rows (only fitted to the new count). Bounds are checked (false and an error on a bad request).
  bool InsertDeleteRows(int after, int count);
  // Sets the number of data rows, keeping rows 1..min(old, n).
  bool SetRowCount(int n);
  // Appends one empty row; answers its number, 0 on failure.
  int AppendRow();
  // Every cell of every row not set; the row count stays.
  void ClearRows();
  // Empties the given rows (1..NR) and clears their input flags.
  void ClearRowCells(int firstRow, int lastRow);
  // Inserts count columns after column `after` (0 = left); a negative count
  // deletes -count columns after `after`. New Lookup columns are titled
  // "New " + number unless a title is given for a single column. Columns are
  // renumbered afterwards. Bounds are checked.
  bool InsertDeleteColumns(int after, int count, std::string_view title = {});
  bool DeleteColumn(int col);
  // Renumbers Column (and for Lookup and Arrays tables VarNo) by position.
  void Renumber();
  // Parametric: computed (non-input) cells of the run become not set.
  void ClearTableRun(int row);
  // Stores a value the user gives (a paste, a cut, which gives not set): the
  // cell becomes an input, or no input when the value is not set, and a
  // Parametric run whose cell changed loses its computed cells, as after a
  // typed value. Sizes must be ensured; the row and column must be valid.
  void StoreEntry(int row, int col, double value);
  // Parametric sum row of a column: sum of the set values (not set when none).
  void FillSumAvg(int col);
  // Grid row count derived from NR and NExtra; kept in RowCountField.
  void SyncGridCounts();
  // Gives every column arrays of NR + 3 entries (a column built elsewhere with
  // other sizes is fitted, new cells not set), so that rows 1..NR+2 index safely.
  void EnsureColumnSizes();
};
using TableRec = MultipleTableRec;

// The units Main variable varNo's numbers in Parametric table t are in: the
// held units of its column, else the variable's units ("" out of range).
std::string ParametricVariableUnits(const TableRec* t, int varNo);

// ---- The tables of the document ------------------------------------------

// Records a change of the tables' contents: marks the open document changed
// (core/document_state.h) and announces it through TableEvents().
void MarkTablesChanged();
// Change notices of the tables: every change of a table's cells, rows,
// columns or looks, a table added, deleted or moved, another table made
// current, the tables dropped by a document reset. Windows subscribe; work
// that changes many cells may hold the notices in a ModelEvents::Batch.
ModelEvents& TableEvents();
// Counts the changes made to tables (TableEvents().Revision()): a value
// computed from the tables stays valid while the count stays the same.
int64_t TableChangeCount();

// Number of tables of a kind (0 when the kind has none or is invalid).
int TableCount(int kind);
// Table by its ID (1-based position); nullptr when out of range.
TableRec* TableByID(int kind, int id);
// The current table of a kind; nullptr when the kind has no table.
TableRec* CurrentTable(int kind);
int CurrentTableID(int kind);
// Makes table id current (drops the kind's undo copy when it changes).
bool SelectTable(int kind, int id);
// All tables of a kind in tab order.
const std::vector<std::unique_ptr<TableRec>>& TableList(int kind);

// A new table of `rows` rows and `cols` columns appended to the kind's list
// and made current. Lookup columns are titled "Column" + number with
// DefaultLookupFormat; others untitled. Refuses (nullptr, error 405) counts
// outside 0..kMaxTableRows and 1..kMaxTableColumns.
TableRec* NewTable(int kind, int rows, int cols, std::string_view name);
// A Parametric table whose column c belongs to Main-block variable varNos[c-1]:
// title = the variable's name, format = its display format, string flag = its
// string flag. A number outside 1..NVars of the Main block refuses (nullptr,
// event sound, error 405 not set; ErrorState 169 with the column).
TableRec* NewParametricTable(int rows, const std::vector<int>& varNos, std::string_view name);
// Adopts a table built elsewhere (a document or file reader); answers it.
TableRec* AddTable(int kind, std::unique_ptr<TableRec> t);
// Deletes table id of the kind; the others are renumbered. The current table
// stays current (its ID follows); when it was the deleted one the first table
// (the second when id was 1, i.e. the new first) becomes current.
bool DeleteTable(int kind, int id);
void DeleteAllTables(int kind);
// Moves table `from` to position `to` (1-based); it becomes current.
bool MoveTable(int kind, int from, int to);
// Duplicates the current table as the last tab, named name + " (copy)".
TableRec* DuplicateCurrentTable(int kind);
// 1-based position of the first table whose name equals s ignoring case; 0 none.
int ExistingName(int kind, std::string_view s);
// Rows and columns of table id (0 = current); false when there is none.
bool MultipleTableRowsCols(int kind, int id, int& rows, int& cols);

// The caption of the kind's window: the kind's name, set again by every new
// table; a Lookup table saved with its caption asked for names the file.
std::string& TableWindowCaption(int kind);

// Default display format of new Lookup columns (Auto, 3 digits).
extern DecForm DefaultLookupFormat;

// The current Parametric table; nullptr when there is none.
TableRec* ParametricTable();
// The first Integral table whose name equals blockName ignoring case; an
// empty name gives the current Integral table. nullptr when none.
TableRec* IntegralTable(std::string_view blockName = {});
// Makes the Integral table of a block: a table of that name is deleted first;
// the new one has `cols` columns and `rows` rows, all not set, and is current.
TableRec* MakeIntegralTable(std::string_view blockName, int cols, int rows = 21);
// Every cell of the block's Integral table not set; false when there is none.
bool ClearIntegralTable(std::string_view blockName = {});

// Drops every table of every kind and every undo copy (document reset).
void ResetAllTables();

// ---- Cell access by table reference (the operations of the table window) ----

// Reads cell (row, col) of table `id` of `kind` (id out of 1..count: the
// current table). Rows 1..NR+1; -1 name line of the column title into s
// (returns -1); -2 table name (returns -2); -3 finds the column named s
// (upper-cased; returns its number or -1); -4 column units into s (returns
// col). A negative col reads the uncertainty in Parametric tables. Mode 0
// number, 1 string, 2 any text, 3 the value converted to the column's
// alternative units (Lookup, Arrays, Integral: kNotSet and an empty text when
// the column has no units or no alternative units).
// A mode mismatch sets error 247 and returns -999. Row or column outside the
// table: error 168 / 169, kNotSet, s unchanged.
double GetMyCell(int kind, int id, int row, int col, std::string& s, bool& isInput, int mode);
// What a table window shows in one cell. Reading it changes nothing: neither
// the table nor the error state.
struct CellView {
  // The value as the cell shows it: in the column's format (a Parametric
  // column: its variable's), the text of a string column, "±u" added when a
  // Parametric run has an uncertainty; "" when not set.
  std::string Text;
  // The value in the column's alternative units when the column shows them
  // (ShowAltUnits, numeric, value set); "" otherwise or when the value does
  // not convert. A Parametric column whose variable has no alternative units
  // shows the value itself.
  std::string AltText;
  bool Input = false;  // entered (Parametric input cells, every Lookup cell), else computed
  int Error = 0;       // kMsgTableRowRange / kMsgTableColRange outside the table, else 0
};
// Cell (row, col) of table t of `kind`: rows 1..NR, and NR+1 the sum row.
CellView ViewCell(int kind, const TableRec& t, int row, int col);
// A Lookup, Arrays or Integral column shows alternative units only when its
// values convert to them (units and alternative units given, of one kind):
// the flag is dropped otherwise. Called where a column's units or flag are
// set. Parametric columns keep the flag (they show the value unconverted).
void FitAltUnitsFlag(int kind, TDataLink& c);

// Stores one value as the table window does: input flags, run clearing
// (Parametric), the sum row (sumFlag > 0 and ShowSum), Modified, the macro
// line. Out-of-range rows or columns set error 168 / 169 and store nothing.
bool SetmyCell(int kind, int id, int sumFlag, double value, int row, int col, int entryFlag);

// ---- Undo (Parametric and Lookup tables) --------------------------------

// Takes a copy of the current table of the kind (whole column records).
void MakeUndo(int kind);
// Swaps the current table with the copy; a second Undo redoes. Nothing when
// there is no copy, the kind has no undo or the copy belongs to another table.
bool Undo(int kind);
void DisposeUndo(int kind);
bool HasUndo(int kind);

// ---- Arrays table ----------------------------------------------------------

// Sorts the columns of the current Arrays table by array-name order: names up
// to "[" as text; equal names by the index after "[" (a leading "I," dropped)
// as integers.
void SortArraysColumns();
// Position of the Arrays tab named like `name` (ignoring case), 0 when none.
int ArrayTablePosition(std::string_view name);
// The column key of an array element: X[3] -> X[i], T[2,5] -> T[i,5]; "" for
// a name without "[".
std::string ArrayKey(const std::string& name);
// The first index of an array element (its row in the Arrays table), read
// from the name once and kept in ArrayNo; -32766 when it is no integer.
int ArrayFirstIndex(VariableRec& v);
// Rebuilds the Arrays tab of the Main block from its array variables (one
// column per array key, one row per first index). Answers the table, or
// nullptr when the block has no shown arrays (its tab is then deleted).
TableRec* BuildArraysTableForBlock(BlockRec& block, std::string_view tabName);

// One column of an Arrays tab: the array's key (name without the index), its
// units and the looks taken from its first element.
struct ArraysColumn {
  std::string key, units;
  int varNo = 0, pos = 9999, width = 90, back = 0;
  DecForm form;
  std::string alt;
  bool showAlt = false;
};
// Gives the first cols.size() columns of an Arrays tab their titles, formats
// and widths.
void SetArraysColumns(TableRec& t, const std::vector<ArraysColumn>& cols);
// Writes the current values of the block's shown array elements into its tab.
void FillArraysTableValues(BlockRec& block, std::string_view tabName);


// ---- Commands on tables (the engine halves of the table commands) ----------

// Sorts rows a..b of table t by column col (kind 1 or 2 tables; any kind
// works). The stored values are permuted as they are (no conversion); in a
// Parametric table each value takes its input flag with it. allColumns moves
// whole rows; otherwise only column col changes. Not-set cells sort last
// (ascending). The range is kept within 1..NR; fewer than two rows: nothing.
// String columns compare by their texts (byte order, case-sensitive).
bool SortTableRows(TableRec& t, int col, int a, int b, bool ascending, bool allColumns);

// Inserts count rows after row `after` of the current table of kind 1 or 2
// (count < 0 deletes -count rows after `after`). Deleting every row asks
// message 416 ("This action will delete the table.  Continue?"); OK deletes
// the table. False when nothing changed.
bool InsertTableRows(int kind, int count, int after);

// Inserts (count > 0) or deletes (count < 0) columns of the current Lookup
// table after column afterCol. colName: for one inserted column its title
// ('\' stands for the carriage return between name and units); on return
// the new title in single quotes. format: "" or a letter A, E, F, S, T
// optionally followed by one digit. More than 1500 columns: message 417 and 0.
// Answers 1 on success, 0 on failure.
int InsertLookupColumns(int afterCol, int count, std::string& colName, std::string_view format);

// The name the New Lookup Table command proposes: "Lookup " + (count + 1),
// or the first "Lookup n" that no Lookup table has.
std::string ProposeLookupTableName();
// Makes a new Lookup table as the New Lookup Table command does: the title
// trimmed must be non-empty and unused (else message 641, nullptr); rows 1..9000
// (larger counts allowed for programmatic callers up to kMaxTableRows),
// columns 1..1500.
TableRec* NewLookupTable(std::string_view title, int rows, int cols);

// The Clear/Delete command on a selection (grid coordinates: columns 1..NC,
// rows 1..NR; Left, Top, Right, Bottom) of the current table of kind 1 or 2:
// all columns and rows asks message 392/393 and deletes the table; all
// columns and some rows deletes those rows; some columns and all rows
// deletes those columns; otherwise empties the cells. An undo copy is taken
// first. Arrays and Integral tables: error sound, nothing changes.
bool ClearSelection(int kind, int left, int top, int right, int bottom);

// Releases the uncertainty values of every column of t (before rows are
// inserted or deleted, and before table runs).
void DisposeUncertainty(TableRec& t);

}  // namespace zor
