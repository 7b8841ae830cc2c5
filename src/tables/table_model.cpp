/*
 * Keeps the document's tables in one list per kind and does the cell, row and column work on them.
 * A table's ID is its 1-based place in its list, so it changes when tables are deleted or moved.
 * Each column owns its values and input flags, with the sum at row NR + 1, so a change of size
 * goes through every column and is followed by SyncGridCounts and MarkTablesChanged. Parametric
 * and Lookup tables have one undo copy per kind, valid for the table it was taken from. Arrays
 * tables are rebuilt from a block's variables.
 */
#include "tables/table_model.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/binio.h"
#include "core/charsets.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/macro_recorder.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/varupkeep.h"
#include "core/window_slots.h"
#include "units/unitexpr.h"

namespace zor {

// ---- Kinds ----------------------------------------------------------------

std::string TableKindName(int kind) {
  switch (kind) {
    case 1: return "Parametric Table";
    case 2: return "Lookup Table";
    case 3: return "Arrays Table";
    case 4: return "Integral Table";
    default: return "?";
  }
}

int TableKindToWindow(int kind) {
  switch (kind) {
    case kTableParametric: return kSlotParametric;
    case kTableLookup: return kSlotLookup;
    case kTableArrays: return kSlotArrays;
    case kTableIntegral: return kSlotIntegral;
    default: return 0;
  }
}

// The inverse of TableKindToWindow; a slot that shows no table gives 0.
int WindowToTableKind(int slot) {
  switch (slot) {
    case kSlotParametric: return kTableParametric;
    case kSlotLookup: return kTableLookup;
    case kSlotArrays: return kTableArrays;
    case kSlotIntegral: return kTableIntegral;
    default: return 0;
  }
}

// Copied into each column when MakeTable builds a Lookup table, so a change affects tables made
// afterwards. Columns inserted by InsertDeleteColumns do not read it.
DecForm DefaultLookupFormat{DecStyle::Auto, 3};

// ---- Columns --------------------------------------------------------------

std::string TDataLink::Name() const {
  // A title holds the name, a carriage return and the units: for "P\r[kPa]" Name gives "P" and
  // UnitsPart gives "[kPa]", brackets included.
  size_t p = Title.find('\r');
  return p == std::string::npos ? Title : Title.substr(0, p);
}

std::string TDataLink::UnitsPart() const {
  size_t p = Title.find('\r');
  return p == std::string::npos ? std::string() : Title.substr(p + 1);
}

// "T [C]" gives name T and units C. Text without a bracket, or with nothing before it, is taken
// whole as the name. "T []" still sets hasUnits, with empty units.
ColumnHeading SplitColumnHeading(std::string_view heading) {
  ColumnHeading h;
  const std::string text = TrimBlanksTabs(heading);
  const size_t lb = text.find('[');
  const std::string name = lb == std::string::npos ? text : TrimBlanksTabs(text.substr(0, lb));
  if (lb == std::string::npos || name.empty()) {
    h.name = text;
    return h;
  }
  const size_t rb = text.find(']', lb);
  h.name = name;
  // When the closing bracket is missing, everything after the opening one is the units; otherwise
  // the text between the two.
  h.units = TrimBlanksTabs(text.substr(lb + 1, rb == std::string::npos ? std::string::npos : rb - lb - 1));
  h.hasUnits = true;
  return h;
}

// Turns typed text into the stored form that Name and UnitsPart split again: "T [C]" becomes
// "T\r[C]".
std::string ColumnTitleFromHeading(std::string_view heading) {
  const ColumnHeading h = SplitColumnHeading(heading);
  return h.hasUnits ? h.name + "\r[" + h.units + "]" : h.name;
}

void TDataLink::ResizeRows(int rows, bool newFlag) {
  if (rows < 0) rows = 0;
  int old = Rows();
  // Index 0 is unused so that rows count from 1; rows + 1 holds the sum and rows + 2 is spare.
  size_t n = static_cast<size_t>(rows) + 3;
  Data.resize(n, kNotSet);
  TableConst.resize(n, newFlag ? 1 : 0);
  // Resizing alone is not enough when a column grows: going from 5 to 7 rows turns the old sum
  // slot 6 and spare slot 7 into rows, and their old contents must go.
  for (int r = old + 1; r <= rows; ++r) {
    Data[r] = kNotSet;
    TableConst[r] = newFlag ? 1 : 0;
  }
  // When a column shrinks, these two slots still hold values of rows that were cut off.
  Data[rows + 1] = kNotSet;
  Data[rows + 2] = kNotSet;
  TableConst[rows + 1] = 0;
  TableConst[rows + 2] = 0;
  // An empty UncertData means the column has no uncertainties, so it is left empty.
  if (!UncertData.empty()) UncertData.resize(n, kNotSet);
}

// Joins the six unit settings into one text to compare. The blank after each number keeps 1
// followed by 12 apart from 11 followed by 2.
std::string UnitSystemKey() {
  const UnitInfoRec& u = UnitInfo();
  std::string key;
  for (int part : {static_cast<int>(u.Units), static_cast<int>(u.TUnits), static_cast<int>(u.PUnits),
                   static_cast<int>(u.EUnits), static_cast<int>(u.Specific), static_cast<int>(u.Trig)})
    key += std::to_string(part) + ' ';
  return key;
}

// Answers the units the column was filled in when the unit system has changed since, and nullptr
// when none was recorded or it is still the same. The pointer leads into the column, so it must
// not be kept beyond a change to it.
const std::string* HeldColumnUnits(const TDataLink& c) {
  if (c.FilledSystem.empty() || c.FilledSystem == UnitSystemKey()) return nullptr;
  return &c.FilledUnits;
}

// t may be null. The first column with the variable decides: its held units win, otherwise the
// break leads to the variable's own units. A variable number outside the block gives empty text.
std::string ParametricVariableUnits(const TableRec* t, int varNo) {
  const BlockRec& m = MainBlock();
  if (varNo < 1 || varNo > m.NVars()) return std::string();
  if (t != nullptr)
    for (const TDataLink& c : t->Columns)
      if (c.VarNo == varNo) {
        if (const std::string* held = HeldColumnUnits(c)) return *held;
        break;
      }
  return m.Var(varNo).Units;
}

std::string GetColumnTitle(const TDataLink* c) { return c ? c->Name() : std::string(); }

// Parametric cells start as not input, those of other kinds as input. A negative row count is
// treated as 0, which still leaves the three extra slots.
TDataLink NewDataLink(int rows, int kind) {
  TDataLink c;
  if (rows < 0) rows = 0;
  c.Data.assign(static_cast<size_t>(rows) + 3, kNotSet);
  c.TableConst.assign(static_cast<size_t>(rows) + 3, kind == kTableParametric ? 0 : 1);
  auto und = DoubleToExtended(kUndefined);
  // The values lie end to end at 10 bytes each, hence the step; each of the seven starts as
  // undefined.
  for (int i = 0; i < 7; ++i) std::copy(und.begin(), und.end(), c.DataXTRAEXT.begin() + i * 10);
  return c;
}

// ---- Table cells ----------------------------------------------------------

TDataLink* MultipleTableRec::Col(int col) {
  // Column numbers start at 1, the vector at 0. The pointer goes stale as soon as columns are
  // inserted or deleted.
  return ValidColumn(col) ? &Columns[col - 1] : nullptr;
}
const TDataLink* MultipleTableRec::Col(int col) const {
  return ValidColumn(col) ? &Columns[col - 1] : nullptr;
}

// Const readers cannot call EnsureColumnSizes, so they use this to stay inside a column whose
// arrays do not yet match NR.
static bool CellInStore(const TDataLink& c, int row) {
  return row >= 1 && static_cast<size_t>(row) < c.Data.size();
}

// Row NR + 1 is allowed because it holds the sum. Any other place outside the table reads as not
// set, without raising an error.
double MultipleTableRec::Cell(int row, int col) const {
  const TDataLink* c = Col(col);
  if (!c || row < 1 || row > NR + 1 || !CellInStore(*c, row)) return kNotSet;
  return c->Data[row];
}

bool MultipleTableRec::IsSet(int row, int col) const {
  if (!ValidRow(row)) return false;
  return !IsNotSet(Cell(row, col));
}

bool MultipleTableRec::IsInput(int row, int col) const {
  const TDataLink* c = Col(col);
  if (!c || row < 1 || row > NR + 1 || static_cast<size_t>(row) >= c->TableConst.size())
    return false;
  return c->TableConst[row] != 0;
}

// The column is tested first, which lets a caller raise the column message by passing row 1. Row
// NR + 1 passes, as the sum lives there.
bool MultipleTableRec::CheckCell(int row, int col) const {
  if (!ValidColumn(col)) {
    SetPlaceholder(1, std::to_string(col));
    SetPlaceholder(2, Name);
    SetError(kMsgTableColRange);
    return false;
  }
  if (row < 1 || row > NR + 1) {
    SetPlaceholder(1, std::to_string(row));
    SetPlaceholder(2, Name);
    SetError(kMsgTableRowRange);
    return false;
  }
  return true;
}

// Nothing is stored when the place is outside the table. The sizes are fitted before the arrays
// are indexed. The sum is not worked out again here; that takes a call of FillSumAvg.
bool MultipleTableRec::SetCell(int row, int col, double value, bool isInput) {
  if (!CheckCell(row, col)) return false;
  EnsureColumnSizes();
  TDataLink& c = Columns[col - 1];
  c.Data[row] = value;
  c.TableConst[row] = isInput ? 1 : 0;
  if (Kind == kTableLookup) Modified = true;
  MarkTablesChanged();
  return true;
}

bool MultipleTableRec::SetStringCell(int row, int col, std::string_view text, bool isInput) {
  if (!CheckCell(row, col)) return false;
  // A string cell stores the string's number in the string table as its value. Numbers start at 1,
  // so 0 or less means the text could not be stored and the cell stays as it is.
  int idx = InternString(text);
  if (idx <= 0) return false;
  return SetCell(row, col, static_cast<double>(idx), isInput);
}

std::string MultipleTableRec::StringCell(int row, int col) const {
  const TDataLink* c = Col(col);
  if (!c || !c->isStrVar || !IsSet(row, col)) return std::string();
  double v = Cell(row, col);
  // Written as a negated range so that a NaN, which fails both comparisons, is turned away as
  // well.
  if (!(v >= 1 && v <= StringTableCount())) return std::string();
  return StringByIndex(static_cast<int>(std::lround(v)));
}

// Compares names without units and ignoring case. The first match wins, and 0 means there is none,
// since columns start at 1.
int MultipleTableRec::ColumnIndex(std::string_view name) const {
  std::string want = UpperCase(name);
  for (size_t i = 0; i < Columns.size(); ++i)
    if (UpperCase(Columns[i].Name()) == want) return static_cast<int>(i) + 1;
  return 0;
}

std::string MultipleTableRec::ColumnName(int col) const {
  const TDataLink* c = Col(col);
  return c ? c->Name() : std::string();
}

std::string MultipleTableRec::ColumnUnits(int col) const {
  const TDataLink* c = Col(col);
  if (!c) return std::string();
  // Held units come first: the values still stand in those, whatever the variable's units are now.
  if (const std::string* held = HeldColumnUnits(*c)) return *held;
  if (Kind == kTableParametric) {
    BlockRec& m = MainBlock();
    if (c->VarNo >= 1 && c->VarNo <= m.NVars()) return m.Var(c->VarNo).Units;
    // A Parametric column whose variable number is not in the Main block shows a question mark
    // instead of units.
    return "?";
  }
  // An Integral column's title holds the units its values were worked out
  // in (the units check of the run that made the table gives them).
  std::string u = c->UnitsPart();
  size_t a = u.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  u = u.substr(a);
  while (!u.empty() && u.back() == ' ') u.pop_back();
  // Takes the brackets off, also when the closing one is missing: both "[kPa]" and "[kPa" give
  // kPa.
  if (u.size() >= 2 && u.front() == '[' && u.back() == ']') u = u.substr(1, u.size() - 2);
  else if (!u.empty() && u.front() == '[') u = u.substr(1);
  return u;
}

bool MultipleTableRec::IsStringColumn(int col) const {
  const TDataLink* c = Col(col);
  return c && c->isStrVar;
}

// Must run after a change of NR, of the columns or of the ShowSum option. Five runs with the sum
// shown give NExtra 1 and RowCountField 7: the runs, the sum and the header row. The column count
// has one extra in the same way.
void MultipleTableRec::SyncGridCounts() {
  NExtra = (Kind == kTableParametric && FormatInfo().ShowSum) ? 1 : 0;
  RowCountField = NR + NExtra + 1;
  ColCountField = ColumnCount() + 1;
  // Row looks: entry r for grid row r, entry 0 (the header row) unused.
  RowInfo.resize(static_cast<size_t>(RowCountField));
}

// Brings the arrays of every column to NR + 3 entries and keeps what they hold. After this call
// rows 1 to NR + 1 can be indexed without a further test, which the writers below rely on.
void MultipleTableRec::EnsureColumnSizes() {
  const size_t n = static_cast<size_t>(std::max(NR, 0)) + 3;
  for (TDataLink& c : Columns) {
    if (c.Data.size() != n) c.Data.resize(n, kNotSet);
    if (c.TableConst.size() != n) c.TableConst.resize(n, Kind == kTableParametric ? 0 : 1);
    if (!c.UncertData.empty() && c.UncertData.size() != n) c.UncertData.resize(n, kNotSet);
  }
}

void MultipleTableRec::Renumber() {
  for (size_t i = 0; i < Columns.size(); ++i) {
    Columns[i].Column = static_cast<int32_t>(i) + 1;
    // For these kinds the variable number is simply the column's place. In a Parametric table it
    // names a Main-block variable and must survive renumbering.
    if (Kind == kTableLookup || Kind == kTableArrays) Columns[i].VarNo = Columns[i].Column;
  }
}

// Takes 64 bits so that a caller can add a count to NR and have the sum checked before it is
// narrowed to int.
static bool RowRequestRefused(int64_t rows) {
  if (rows < 0 || rows > kMaxTableRows) {
    SetError(kMsgTableNoMemory);
    return true;
  }
  return false;
}

bool MultipleTableRec::InsertDeleteRows(int after, int count) {
  int L = std::clamp(after, 0, NR);
  // Cuts a deletion down to the rows there are: with 9 rows, after 7 and count -5, max(-5, 7 - 9)
  // gives -2, so rows 8 and 9 go.
  if (count < 0) count = std::max(count, L - NR);  // at most the rows after L
  if (count == 0) return true;
  int64_t newNR = static_cast<int64_t>(NR) + count;
  if (RowRequestRefused(newNR)) return false;
  int n2 = static_cast<int>(newNR);
  bool newFlag = Kind == kTableLookup;
  for (TDataLink& c : Columns) {
    std::vector<double> d(static_cast<size_t>(n2) + 3, kNotSet);
    std::vector<uint8_t> f(static_cast<size_t>(n2) + 3, 0);
    // Finds the old row for each new one. Inserting 3 after row 2 leaves rows 3 to 5 empty and row
    // 6 takes old row 3. Deleting 2 after row 1 makes row 2 take old row 4, since count is
    // negative.
    for (int r = 1; r <= n2; ++r) {
      int src;
      if (r <= L) src = r;
      else if (count > 0 && r <= L + count) { f[r] = newFlag ? 1 : 0; continue; }
      else src = r - count;
      if (src >= 1 && static_cast<size_t>(src) < c.Data.size()) {
        d[r] = c.Data[src];
        f[r] = c.TableConst[src];
      }
    }
    c.Data.swap(d);
    c.TableConst.swap(f);
    // Uncertainties are emptied, not moved with their rows.
    if (!c.UncertData.empty()) c.UncertData.assign(c.Data.size(), kNotSet);
  }
  // Row looks belong to grid rows, not to data: they stay where they are
  // and are only fitted to the new row count (SyncGridCounts).
  NR = n2;
  if (Kind == kTableParametric) LastR = NR;
  SyncGridCounts();
  // The rebuilt arrays leave the sum slot unset, so a shown sum is worked out anew. SyncGridCounts
  // must come first, because it sets NExtra.
  if (NExtra > 0)
    for (int c = 1; c <= ColumnCount(); ++c) FillSumAvg(c);
  if (Kind == kTableLookup) Modified = true;
  MarkTablesChanged();
  return true;
}

// Adds or removes rows at the end. New rows count as input except in a Parametric table.
// ResizeRows empties the sum slot, so a shown sum has to be filled again afterwards.
bool MultipleTableRec::SetRowCount(int n) {
  if (RowRequestRefused(n)) return false;
  bool newFlag = Kind != kTableParametric;
  for (TDataLink& c : Columns) c.ResizeRows(n, newFlag);
  NR = n;
  if (Kind == kTableParametric) LastR = NR;
  SyncGridCounts();
  MarkTablesChanged();
  return true;
}

// Answers the number of the new row, or 0 when the table may not grow; rows start at 1, so the two
// cannot be confused.
int MultipleTableRec::AppendRow() {
  if (!SetRowCount(NR + 1)) return 0;
  return NR;
}

// Empties every value, the sum included, but keeps the number of rows and the input flags.
void MultipleTableRec::ClearRows() {
  for (TDataLink& c : Columns) {
    std::fill(c.Data.begin(), c.Data.end(), kNotSet);
    if (!c.UncertData.empty()) std::fill(c.UncertData.begin(), c.UncertData.end(), kNotSet);
  }
  MarkTablesChanged();
}

void MultipleTableRec::ClearRowCells(int firstRow, int lastRow) {
  // The range is limited to the data rows, so the sum slot is not touched; a range that ends up
  // reversed clears nothing. Unlike ClearRows this also drops the input flags.
  firstRow = std::max(firstRow, 1);
  lastRow = std::min(lastRow, NR);
  EnsureColumnSizes();
  for (TDataLink& c : Columns)
    for (int r = firstRow; r <= lastRow; ++r) {
      c.Data[r] = kNotSet;
      c.TableConst[r] = 0;
    }
  if (Kind == kTableLookup) Modified = true;
  MarkTablesChanged();
}

bool MultipleTableRec::InsertDeleteColumns(int after, int count, std::string_view title) {
  int nc = ColumnCount();
  int L = std::clamp(after, 0, nc);
  // At most the columns after L can go; with 4 columns, after 3 and count -5, this leaves -1.
  if (count < 0) count = std::max(count, L - nc);
  if (count == 0) return true;
  int64_t newNC = static_cast<int64_t>(nc) + count;
  int64_t limit = Kind == kTableLookup ? kMaxLookupColumns : kMaxTableColumns;
  if (newNC > limit) {
    SetPlaceholder(1, std::to_string(limit));
    SetPlaceholder(2, Kind == kTableLookup ? "for a Lookup Table" : "");
    SetError(kMsgColumnLimit);
    return false;
  }
  if (count < 0) {
    // count is negative here, so L - count lies beyond L: L = 2 and count = -1 erase index 2,
    // which is column 3.
    Columns.erase(Columns.begin() + L, Columns.begin() + L - count);
  } else {
    std::vector<TDataLink> add;
    add.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
      TDataLink c = NewDataLink(NR, Kind);
      int pos = L + i;
      // A given title serves a single new column only. A backslash in it stands for the carriage
      // return between name and units. Otherwise names follow the place: two columns after column
      // 3 become New 4 and New 5.
      if (count == 1 && !title.empty()) {
        std::string t(title);
        std::replace(t.begin(), t.end(), '\\', '\r');
        c.Title = t;
      } else {
        c.Title = "New " + std::to_string(pos);
      }
      c.LForm = DecForm{DecStyle::Auto, 3};
      c.ColWidth = 90;
      add.push_back(std::move(c));
    }
    Columns.insert(Columns.begin() + L, std::make_move_iterator(add.begin()),
                   std::make_move_iterator(add.end()));
  }
  // Places have shifted, so the columns are numbered before the grid counts are taken. Column
  // pointers and references obtained earlier are no longer valid.
  Renumber();
  SyncGridCounts();
  if (Kind == kTableLookup) Modified = true;
  MarkTablesChanged();
  return true;
}

bool MultipleTableRec::DeleteColumn(int col) {
  if (!ValidColumn(col)) {
    // Called just to raise the column error: row 1 is within range for any table, so the column is
    // what fails.
    CheckCell(1, col);
    return false;
  }
  return InsertDeleteColumns(col - 1, -1);
}

// Drops the results of one run and keeps its inputs. The sums of all columns are emptied as well
// when shown, because they included the dropped values.
void MultipleTableRec::ClearTableRun(int row) {
  if (Kind != kTableParametric || !ValidRow(row)) return;
  EnsureColumnSizes();
  for (TDataLink& c : Columns) {
    if (!c.TableConst[row]) c.Data[row] = kNotSet;
    if (NExtra > 0) c.Data[NR + 1] = kNotSet;
  }
  MarkTablesChanged();
}

// Does not check row or column and does not fit the arrays; the caller must have done both.
// Storing an unset value turns the cell back into one that is no input.
void MultipleTableRec::StoreEntry(int row, int col, double value) {
  TDataLink& c = Columns[static_cast<size_t>(col - 1)];
  const size_t r = static_cast<size_t>(row);
  const bool changed = c.Data[r] != value;
  c.Data[r] = value;
  // The flag has to be set before ClearTableRun, which would otherwise wipe the value just stored
  // as if it were a result.
  c.TableConst[r] = IsNotSet(value) ? 0 : 1;
  if (changed) ClearTableRun(row);
}

void MultipleTableRec::FillSumAvg(int col) {
  TDataLink* c = Col(col);
  if (!c) return;
  EnsureColumnSizes();
  double sum = kNotSet;
  if (c->isStrVar) {
    // The slot of a string column is read as a string number, so a blank string stands in for the
    // sum.
    int idx = InternString(" ");
    sum = idx > 0 ? idx : kNotSet;
  } else {
    // Tells a column without values from one whose values add up to 0: the first keeps its sum
    // unset.
    bool any = false;
    double s = 0;
    for (int r = 1; r <= NR; ++r)
      if (!IsNotSet(c->Data[r])) {
        s += c->Data[r];
        any = true;
      }
    if (any) sum = s;
  }
  c->Data[NR + 1] = sum;
  c->TableConst[NR + 1] = 0;
  // The uncertainties combine as the root of the sum of squares: 3 and 4 give 5. Without
  // uncertainties the result is 0.
  double u2 = 0;
  if (ShowMTRUncertainty && c->UncertaintyPos >= 0 && !c->UncertData.empty())
    for (int r = 1; r <= NR && static_cast<size_t>(r) < c->UncertData.size(); ++r)
      if (!IsNotSet(c->Data[r]) && !IsNotSet(c->UncertData[r]))
        u2 += c->UncertData[r] * c->UncertData[r];
  c->SumUncertainty = std::sqrt(u2);
}

// ---- Registry -----------------------------------------------------------

namespace {

// The table is recognised by owner, its address, because IDs change when other tables are deleted
// or moved.
struct UndoCopy {
  bool present = false;
  int tableID = 0;
  const TableRec* owner = nullptr;
  int NR = -1;
  int RowCount = 0;
  std::vector<TDataLink> columns;
};

// The place in list gives the ID. Tables are held by unique_ptr, so a TableRec pointer stays good
// while the list grows or is reordered, until that table is deleted. current is 0 while the list
// is empty.
struct KindState {
  std::vector<std::unique_ptr<TableRec>> list;
  int current = 0;  // ID of the current table
  UndoCopy undo;
};

// Indexed by the kind itself; kinds start at 1, so entry 0 is not used.
KindState g_kinds[5];

KindState* Kind(int kind) { return ValidTableKind(kind) ? &g_kinds[kind] : nullptr; }

// Must follow each change to the order or length of the list, since TableByID takes the ID as the
// place.
void Renumber(KindState& k) {
  for (size_t i = 0; i < k.list.size(); ++i) k.list[i]->ID = static_cast<int32_t>(i) + 1;
}

}  // namespace

ModelEvents& TableEvents() {
  // A local static is built on first use, so callers do not depend on the order in which other
  // statics are set up.
  static ModelEvents events;
  return events;
}

// Marks the document as changed and also tells the listeners. Where just the view changes, as in
// SelectTable, the event alone is fired.
void MarkTablesChanged() {
  MarkDocumentChanged();
  TableEvents().Changed();
}

int64_t TableChangeCount() { return static_cast<int64_t>(TableEvents().Revision()); }

int TableCount(int kind) {
  KindState* k = Kind(kind);
  return k ? static_cast<int>(k->list.size()) : 0;
}

TableRec* TableByID(int kind, int id) {
  KindState* k = Kind(kind);
  if (!k || id < 1 || id > static_cast<int>(k->list.size())) return nullptr;
  return k->list[id - 1].get();
}

TableRec* CurrentTable(int kind) {
  KindState* k = Kind(kind);
  if (!k || k->list.empty()) return nullptr;
  // A current number outside the list falls back to the first table, so a list that is not empty
  // always yields one.
  if (k->current < 1 || k->current > static_cast<int>(k->list.size())) k->current = 1;
  return k->list[k->current - 1].get();
}

int CurrentTableID(int kind) {
  TableRec* t = CurrentTable(kind);
  return t ? t->ID : 0;
}

bool SelectTable(int kind, int id) {
  KindState* k = Kind(kind);
  if (!k || id < 1 || id > static_cast<int>(k->list.size())) return false;
  // The undo copy belongs to the table that was current, so it is dropped on a real change;
  // selecting the current table again keeps it.
  if (k->current != id) {
    DisposeUndo(kind);
    k->current = id;
    TableEvents().Changed();  // what the table window shows, not the document
  }
  return true;
}

const std::vector<std::unique_ptr<TableRec>>& TableList(int kind) {
  // Gives an invalid kind something that outlives the call to refer to.
  static const std::vector<std::unique_ptr<TableRec>> empty;
  KindState* k = Kind(kind);
  return k ? k->list : empty;
}

// The caller may assign to the answer. An empty caption turns back into the kind's name on the
// next call. For an invalid kind a shared scratch string is returned and wiped each time, so
// writing to it has no lasting effect.
std::string& TableWindowCaption(int kind) {
  static std::array<std::string, 5> captions;
  static std::string none;
  if (!ValidTableKind(kind)) return none = std::string();
  std::string& c = captions[static_cast<size_t>(kind)];
  if (c.empty()) c = TableKindName(kind);
  return c;
}

// Takes ownership and makes the table current. The returned pointer is valid until the table is
// deleted. nullptr means an invalid kind or no table.
TableRec* AddTable(int kind, std::unique_ptr<TableRec> t) {
  KindState* k = Kind(kind);
  if (!k || !t) return nullptr;
  TableWindowCaption(kind) = TableKindName(kind);
  if (kind != kTableArrays) DisposeUndo(kind);
  t->Kind = kind;
  t->Renumber();
  // A last run that was not set is taken as the whole table.
  if (t->LastR <= 0) t->LastR = t->NR;
  t->SyncGridCounts();
  k->list.push_back(std::move(t));
  Renumber(*k);
  k->current = static_cast<int>(k->list.size());
  MarkTablesChanged();
  return k->list.back().get();
}

static std::unique_ptr<TableRec> MakeTable(int kind, int rows, int cols, std::string_view name) {
  if (!ValidTableKind(kind) || rows < 0 || rows > kMaxTableRows || cols < 0 ||
      cols > kMaxTableColumns ||
      static_cast<int64_t>(rows) * std::max(cols, 1) > kMaxTableCells) {
    SetError(kMsgTableNoMemory);
    return nullptr;
  }
  auto t = std::make_unique<TableRec>();
  t->Kind = kind;
  t->NR = rows;
  t->Name = std::string(name);
  t->FirstR = 1;
  t->LastR = rows;
  t->Columns.reserve(static_cast<size_t>(cols));
  for (int i = 1; i <= cols; ++i) {
    TDataLink c = NewDataLink(rows, kind);
    c.Column = i;
    c.VarNo = i;
    if (kind == kTableLookup) {
      c.Title = "Column" + std::to_string(i);
      c.LForm = DefaultLookupFormat;
    }
    t->Columns.push_back(std::move(c));
  }
  return t;
}

TableRec* NewTable(int kind, int rows, int cols, std::string_view name) {
  auto t = MakeTable(kind, rows, cols, name);
  if (!t) return nullptr;
  return AddTable(kind, std::move(t));
}

TableRec* NewParametricTable(int rows, const std::vector<int>& varNos, std::string_view name) {
  BlockRec& m = MainBlock();
  // All numbers are checked before anything is built, so a refusal leaves the tables as they were.
  for (size_t i = 0; i < varNos.size(); ++i)
    if (varNos[i] < 1 || varNos[i] > m.NVars()) {
      ErrorBeep();
      SetPlaceholder(1, std::to_string(i + 1));
      SetPlaceholder(2, "Parametric");
      SetError(kMsgTableColRange);
      return nullptr;
    }
  auto t = MakeTable(kTableParametric, rows, static_cast<int>(varNos.size()), name);
  if (!t) return nullptr;
  for (size_t i = 0; i < varNos.size(); ++i) {
    TDataLink& c = t->Columns[i];
    const VariableRec& v = m.Var(varNos[i]);
    c.VarNo = varNos[i];
    // Name, format and string flag are copies taken at creation; VarNo remains the link to the
    // variable.
    c.Title = v.Name;
    c.LForm = v.DisplayF;
    c.isStrVar = v.isStringVar;
  }
  TableRec* r = AddTable(kTableParametric, std::move(t));
  for (size_t i = 0; i < varNos.size(); ++i) r->Columns[i].VarNo = varNos[i];
  return r;
}

bool DeleteTable(int kind, int id) {
  KindState* k = Kind(kind);
  if (!k || id < 1 || id > static_cast<int>(k->list.size())) return false;
  // Must come before the erase: the owner is compared with a table that is about to be destroyed.
  if (k->undo.present && k->undo.owner == k->list[id - 1].get()) DisposeUndo(kind);
  int cur = k->current;
  k->list.erase(k->list.begin() + (id - 1));
  Renumber(*k);
  if (k->list.empty()) {
    k->current = 0;
  } else if (cur == id) {
    // The current table itself was deleted, so the first one takes over.
    k->current = 1;
    DisposeUndo(kind);
  } else if (cur > id) {
    // Keeps the same table current: with table 4 current, deleting table 2 moves it to place 3.
    k->current = cur - 1;
  }
  MarkTablesChanged();
  return true;
}

void DeleteAllTables(int kind) {
  KindState* k = Kind(kind);
  if (!k) return;
  DisposeUndo(kind);
  const bool had = !k->list.empty();
  k->list.clear();
  k->current = 0;
  if (had) TableEvents().Changed();  // a reset: the document is not marked changed
}

bool MoveTable(int kind, int from, int to) {
  KindState* k = Kind(kind);
  int n = TableCount(kind);
  if (!k || from < 1 || from > n || to < 1 || to > n) return false;
  auto t = std::move(k->list[from - 1]);
  k->list.erase(k->list.begin() + (from - 1));
  // to is the place in the finished list, as the table has already been taken out: moving 1 to 3
  // in A, B, C gives B, C, A. The moved table becomes current.
  k->list.insert(k->list.begin() + (to - 1), std::move(t));
  Renumber(*k);
  k->current = to;
  MarkTablesChanged();
  return true;
}

TableRec* DuplicateCurrentTable(int kind) {
  TableRec* cur = CurrentTable(kind);
  if (!cur) return nullptr;
  // Columns are held by value, so this copies all the data; changing the new table leaves the
  // original alone.
  auto t = std::make_unique<TableRec>(*cur);
  t->Name = cur->Name + " (copy)";
  for (TDataLink& c : t->Columns) {
    c.Equation.clear();
    c.AltUnits.clear();
    c.ShowAltUnits = false;
    c.UncertData.clear();
    // A negative position means no uncertainty; FillSumAvg and CellText test for 0 or more.
    c.UncertaintyPos = -32760;
  }
  t->FirstR = 1;
  t->LastR = t->NR;
  t->Modified = false;
  return AddTable(kind, std::move(t));
}

// The answer is also the table's ID. Case is ignored, the first match wins, and 0 means the name
// is free.
int ExistingName(int kind, std::string_view s) {
  std::string want = UpperCase(s);
  const auto& l = TableList(kind);
  for (size_t i = 0; i < l.size(); ++i)
    if (UpperCase(l[i]->Name) == want) return static_cast<int>(i) + 1;
  return 0;
}

bool MultipleTableRowsCols(int kind, int id, int& rows, int& cols) {
  // Only 0 stands for the current table here; an unknown ID fails with 0 rows and columns, whereas
  // ChooseTable would fall back to the current one.
  TableRec* t = id == 0 ? CurrentTable(kind) : TableByID(kind, id);
  if (!t) {
    rows = cols = 0;
    return false;
  }
  rows = t->NR;
  cols = t->ColumnCount();
  return true;
}

TableRec* ParametricTable() { return CurrentTable(kTableParametric); }

TableRec* IntegralTable(std::string_view blockName) {
  if (blockName.empty()) return CurrentTable(kTableIntegral);
  int n = ExistingName(kTableIntegral, blockName);
  return n ? TableByID(kTableIntegral, n) : nullptr;
}

// A table of the same name is deleted first, so pointers to it become invalid even when the new
// one is then refused for its size.
TableRec* MakeIntegralTable(std::string_view blockName, int cols, int rows) {
  int n = ExistingName(kTableIntegral, blockName);
  if (n) DeleteTable(kTableIntegral, n);
  return NewTable(kTableIntegral, rows, cols, blockName);
}

bool ClearIntegralTable(std::string_view blockName) {
  TableRec* t = IntegralTable(blockName);
  if (!t) return false;
  t->ClearRows();
  return true;
}

void ResetAllTables() {
  for (int k = 1; k <= 4; ++k) DeleteAllTables(k);
}

// ---- Cell access by reference -----------------------------------------------

namespace {

// The format the cells of column c show their values in: a Parametric column
// takes its variable's display format.
DecForm CellForm(int kind, const TDataLink& c) {
  if (kind == kTableParametric) {
    const BlockRec& m = MainBlock();
    if (c.VarNo >= 1 && c.VarNo <= m.NVars()) return m.Var(c.VarNo).DisplayF;
  }
  return c.LForm;
}

// Value v of a cell of column c in the column's alternative units. A
// Parametric column converts from its variable's units to the variable's
// alternative units and keeps v when either is missing or the conversion
// fails; the other kinds convert from the units of the title to the column's
// alternative units and answer nothing then.
std::optional<double> AltUnitsValue(int kind, const TDataLink& c, double v) {
  if (kind == kTableParametric) {
    const BlockRec& m = MainBlock();
    if (c.VarNo < 1 || c.VarNo > m.NVars()) return v;
    const VariableRec& var = m.Var(c.VarNo);
    // Values filled under another unit system are still in the held units, so the conversion has
    // to start from those.
    const std::string* held = HeldColumnUnits(c);
    const std::string& from = held != nullptr ? *held : var.Units;
    if (from.empty() || var.AltUnits.empty()) return v;
    return TryConvertValue(from, var.AltUnits, v).value_or(v);
  }
  std::string u = c.UnitsPart();
  if (u.size() >= 2 && u.front() == '[' && u.back() == ']') u = u.substr(1, u.size() - 2);
  // A lone dash counts as no units, and the function then answers nothing.
  const std::string from = u == "-" ? std::string() : ResolveUnitString(u, 0, true);
  std::string to = c.AltUnits;
  while (!to.empty() && to.back() == ' ') to.pop_back();
  while (!to.empty() && to.front() == ' ') to.erase(0, 1);
  if (from.empty() || to.empty()) return std::nullopt;
  return TryConvertValue(from, to, v);
}

// The text of value v in cell (row) of column c: the string of a string
// column, v in form otherwise, "" when not set. A Parametric cell adds
// "±u" when its run has an uncertainty (u answers it, kNotSet when none).
std::string CellText(int kind, const TableRec& t, const TDataLink& c, int row, double v, DecForm form, double& u) {
  u = kNotSet;
  // form is a copy, so the style changes for this cell and not for the column.
  if (c.isStrVar && !IsNotSet(v)) form.Style = DecStyle::StrVar;
  // The ratio also catches values a rounding away from kNotSet, which an exact comparison would
  // print as a huge number.
  if (v / kNotSet > 0.99999) return {};
  std::string s = FormatNumber(v, form);
  if (kind == kTableParametric && !s.empty()) {
    if (c.UncertaintyPos >= 0 && !c.UncertData.empty()) {
      // The sum row has its own uncertainty, worked out by FillSumAvg; UncertData is read for the
      // runs.
      if (row == t.NR + 1) u = c.SumUncertainty;
      else if (static_cast<size_t>(row) < c.UncertData.size()) u = c.UncertData[static_cast<size_t>(row)];
    }
    if (!IsNotSet(u)) s += "\xC2\xB1" + FormatNumber(u, form);
  }
  return s;
}

}  // namespace

// An ID outside the list, 0 included, means the current table. The sizes are fitted here so that
// callers may index rows 1 to NR + 1 directly.
static TableRec* ChooseTable(int kind, int id) {
  TableRec* t = (id >= 1 && id <= TableCount(kind)) ? TableByID(kind, id) : nullptr;
  if (!t) t = CurrentTable(kind);
  if (t) t->EnsureColumnSizes();
  return t;
}

double GetMyCell(int kind, int id, int row, int col, std::string& s, bool& isInput, int mode) {
  TableRec* t = ChooseTable(kind, id);
  isInput = false;
  if (!t || t->ColumnCount() == 0) return kNotSet;
  // Negative rows are questions about the table instead of cells. Row -3 looks up the column named
  // in s and answers its number or -1; -2 gives the table's name, -1 the column's name and -4 its
  // units.
  if (row == -3) {
    s = UpperCase(s);
    int c = t->ColumnIndex(s);
    return c > 0 ? c : -1;
  }
  // A negative column asks for the uncertainty of the cell: -2 means the one in column 2.
  bool uncertainty = col < 0;
  if (col < 0) col = -col;
  if (row == -2) {
    if (!t->ValidColumn(col)) return kNotSet;
    s = t->Name;
    return -2;
  }
  if (!t->ValidColumn(col)) {
    t->CheckCell(1, col);
    return kNotSet;
  }
  const TDataLink& c = t->Columns[col - 1];
  if (row == -1) {
    s = c.Name();
    return -1;
  }
  if (row == -4) {
    if (kind == kTableParametric || kind == kTableLookup) {
      if (kind == kTableLookup) {
        // Lookup units are cut from the title with their brackets; a Parametric column goes
        // through ColumnUnits, which knows about held units.
        size_t p = c.Title.find('[');
        s = p == std::string::npos ? std::string() : c.Title.substr(p);
      } else {
        s = t->ColumnUnits(col);
      }
    } else {
      s.clear();
    }
    return col;
  }
  if (row < 1 || row > t->NR + 1) {
    t->CheckCell(row, col);
    return kNotSet;
  }
  double v = c.Data[row];
  const DecForm form = CellForm(kind, c);
  isInput = kind == kTableParametric ? c.TableConst[row] != 0 : kind == kTableLookup;
  // Mode 1 wants a string and mode 0 a number; a column of the other sort is a format error. Mode
  // 3 answers in the alternative units.
  if (mode == 1) {
    if (!c.isStrVar) {
      SetError(kMsgFormatMismatch);
      return kPropertyFailed;
    }
    // A value that is no valid string number is replaced by 1, so the formatting below gets an
    // entry within the table.
    if (!IsNotSet(v) && (v < 1 || v > StringTableCount())) v = 1;
  } else if (mode == 0 && c.isStrVar) {
    SetError(kMsgFormatMismatch);
    return kPropertyFailed;
  }
  if (mode == 3 && !IsNotSet(v) && !c.isStrVar) {
    const std::optional<double> alt = AltUnitsValue(kind, c, v);
    if (!alt) {
      s.clear();
      return kNotSet;
    }
    v = *alt;
  }
  double u = kNotSet;
  s = CellText(kind, *t, c, row, v, form, u);
  if (uncertainty && kind == kTableParametric && !s.empty()) return u;
  return v;
}

// Works on a const table and hands a range error back in Error instead of raising it. The
// alternative text comes in addition to the normal one, not in its place as in mode 3 of
// GetMyCell.
CellView ViewCell(int kind, const TableRec& t, int row, int col) {
  CellView out;
  if (!t.ValidColumn(col)) {
    out.Error = kMsgTableColRange;
    return out;
  }
  if (row < 1 || row > t.NR + 1) {
    out.Error = kMsgTableRowRange;
    return out;
  }
  const TDataLink& c = t.Columns[static_cast<size_t>(col - 1)];
  const double v = t.Cell(row, col);
  const DecForm form = CellForm(kind, c);
  out.Input = kind == kTableParametric ? t.IsInput(row, col) : kind == kTableLookup;
  double u = kNotSet;
  out.Text = CellText(kind, t, c, row, v, form, u);
  if (c.ShowAltUnits && !c.isStrVar && !IsNotSet(v)) {
    if (const std::optional<double> alt = AltUnitsValue(kind, c, v)) out.AltText = CellText(kind, t, c, row, *alt, form, u);
  }
  return out;
}

void FitAltUnitsFlag(int kind, TDataLink& c) {
  // Tries the conversion with the value 1 and switches the display off when there is no answer.
  // Parametric columns are left out because AltUnitsValue falls back to the plain value for them.
  if (c.ShowAltUnits && kind != kTableParametric && !AltUnitsValue(kind, c, 1.0)) c.ShowAltUnits = false;
}

bool SetmyCell(int kind, int id, int sumFlag, double value, int row, int col, int entryFlag) {
  TableRec* t = ChooseTable(kind, id);
  if (!t) return false;
  if (!t->ValidColumn(col)) {
    t->CheckCell(row, col);  // error 169: nothing is stored
    return false;
  }
  if (row < 1 || row > t->NR + 1) {
    t->CheckCell(row, col);
    return false;
  }
  TDataLink& c = t->Columns[col - 1];
  double old = c.Data[row];
  c.Data[row] = value;
  // Storing the value that is already there ends here: flags, sum, change mark and macro line are
  // left alone.
  if (old == value) return true;
  // The sum as it stood before the run is cleared (clearing empties it).
  const bool sumShown = sumFlag > 0 && kind == kTableParametric && FormatInfo().ShowSum &&
                        row <= t->NR && c.Data.size() > static_cast<size_t>(t->NR) + 1;
  const double oldSum = sumShown ? c.Data[t->NR + 1] : kNotSet;
  if (kind != kTableParametric) {
    c.TableConst[row] = 1;
  } else {
    if (entryFlag != 0) c.TableConst[row] = value <= 4.995e307 ? 1 : 0;
    // The input flag is set just before, since ClearTableRun empties the cells of the run that are
    // not input.
    if ((entryFlag > 0 && value <= 4.995e307) || value > 9.98001e307) t->ClearTableRun(row);
  }
  if (sumShown) {
    // Adjusts the sum without reading the column: a sum of 10 with 3 replaced by 5 becomes 12.
    // This must follow ClearTableRun, which empties the slot. If the old value, the new one or the
    // old sum is unset, the sum is left unset.
    double& sum = c.Data[t->NR + 1];
    if (!IsNotSet(old) && !IsNotSet(value) && !IsNotSet(oldSum)) sum = oldSum - old + value;
    else sum = kNotSet;
  }
  if (kind == kTableLookup) t->Modified = true;
  MarkTablesChanged();
  // A Lookup cell is recorded on every change, a Parametric one only for a positive entryFlag.
  if (Recorder().Recording() && (kind == kTableLookup || (kind == kTableParametric && entryFlag > 0))) {
    DecForm form = c.LForm;
    if (kind == kTableParametric) {
      BlockRec& m = MainBlock();
      if (c.VarNo >= 1 && c.VarNo <= m.NVars()) form = m.Var(c.VarNo).DisplayF;
    }
    std::string sep(1, ListSeparator);
    std::string line = std::string(kind == kTableLookup ? "Lookup['" : "Parametric['") + t->Name +
                       "'" + sep + std::to_string(row) + sep + std::to_string(col) +
                       "]=" + FormatNumber(value, form);
    if (line.size() > 255) line.resize(255);
    Recorder().Record(line);
  }
  return true;
}

// ---- Undo -----------------------------------------------------------------

void DisposeUndo(int kind) {
  KindState* k = Kind(kind);
  if (!k) return;
  k->undo = UndoCopy{};
}

bool HasUndo(int kind) {
  KindState* k = Kind(kind);
  return k && k->undo.present;
}

// Call this before changing the current table; an earlier copy of that kind is dropped even if
// there is no table to copy.
void MakeUndo(int kind) {
  if (kind != kTableParametric && kind != kTableLookup) return;
  KindState* k = Kind(kind);
  DisposeUndo(kind);
  TableRec* t = CurrentTable(kind);
  if (!t) return;
  UndoCopy u;
  u.present = true;
  u.owner = t;
  u.tableID = t->ID;
  u.NR = t->NR;
  u.RowCount = t->RowCountField;
  // Whole column records: values, input flags and every setting of the column.
  u.columns = t->Columns;
  k->undo = std::move(u);
}

bool Undo(int kind) {
  if (kind != kTableParametric && kind != kTableLookup) return false;
  KindState* k = Kind(kind);
  TableRec* t = CurrentTable(kind);
  // Works just for the table the copy was taken from, and only while that is the current one.
  if (!k->undo.present || !t || k->undo.owner != t) return false;
  // Swapping puts the present state into the copy, so a second Undo brings it back.
  std::swap(k->undo.NR, t->NR);
  std::swap(k->undo.columns, t->Columns);
  if (kind == kTableParametric) {
    // The restored table may have fewer runs than the range reached; a range that ends up below 1
    // becomes the whole table.
    t->LastR = std::min(t->LastR, t->NR);
    if (t->LastR < 1) t->LastR = t->NR;
    // CellForm shows Parametric cells in the variable's format, so restoring the columns has to
    // hand their formats back to the variables.
    BlockRec& m = MainBlock();
    for (const TDataLink& c : t->Columns)
      if (c.VarNo >= 1 && c.VarNo <= m.NVars()) m.Var(c.VarNo).DisplayF = c.LForm;
  }
  t->SyncGridCounts();
  if (kind == kTableLookup) t->Modified = true;
  MarkTablesChanged();
  return true;
}

// ---- Arrays table -------------------------------------------------------

void SortArraysColumns() {
  TableRec* t = CurrentTable(kTableArrays);
  if (!t) return;
  // A stable sort, so columns whose titles compare as equal keep their order.
  std::stable_sort(t->Columns.begin(), t->Columns.end(), [](const TDataLink& a, const TDataLink& b) {
    return CompareVariableNameStrings(UpperCase(a.Title), UpperCase(b.Title)) < 0;
  });
  t->Renumber();
  // Re-point the Main block's array elements at their columns.
  BlockRec& m = MainBlock();
  for (int i = 1; i <= m.NVars(); ++i) {
    VariableRec& v = m.Var(i);
    if (v.Name.empty() || v.Name[0] == '@' || v.ColNo <= 0) continue;
    size_t lb = v.Name.find('[');
    if (lb == std::string::npos) continue;
    // The first index ends at the closing bracket or at a list separator: with a comma, A[3,2] has
    // the index 3.
    size_t end = v.Name.find_first_of(std::string("]") + ListSeparator, lb);
    if (end == std::string::npos) end = v.Name.size();
    // -32766 means the index has not been worked out yet; it is read from the name once and kept.
    if (v.ArrayNo == -32766) {
      int n = 0;
      bool ok = false;
      TryParseInteger(v.Name.substr(lb + 1, end - lb - 1), n, ok);
      if (ok) v.ArrayNo = static_cast<int16_t>(n);
    }
    std::string key = UpperCase(v.Name.substr(0, lb + 1) + "i" + v.Name.substr(end));
    // Column keys are cut to 30 characters when the table is built, so the key looked for must be
    // cut the same way.
    if (key.size() > 30) key.resize(30);
    // Cleared first, so an element without a matching column ends up with none.
    v.ColNo = 0;
    for (const TDataLink& c : t->Columns) {
      std::string title = UpperCase(c.Name());
      size_t rb = title.find(']');
      if (rb != std::string::npos) title.resize(rb + 1);
      if (title == key) {
        v.ColNo = static_cast<int16_t>(c.Column);
        break;
      }
    }
  }
}

int ArrayTablePosition(std::string_view name) { return ExistingName(kTableArrays, name); }

// Elements that differ in their first index alone share a key and thus a column: with a comma as
// separator, A[3,2] and A[4,2] both give A[i,2]. A name without a bracket gives empty text.
std::string ArrayKey(const std::string& name) {
  size_t lb = name.find('[');
  if (lb == std::string::npos) return std::string();
  size_t end = name.find_first_of(std::string("]") + ListSeparator, lb + 1);
  if (end == std::string::npos) end = name.size();
  return name.substr(0, lb + 1) + "i" + name.substr(end);
}

// The name must contain an opening bracket. The index is kept in ArrayNo after the first call;
// -32766 is answered when the text there is no whole number.
int ArrayFirstIndex(VariableRec& v) {
  size_t lb = v.Name.find('[');
  size_t end = v.Name.find_first_of(std::string("]") + ListSeparator, lb + 1);
  if (end == std::string::npos) end = v.Name.size();
  if (v.ArrayNo == -32766) {
    int n = 0;
    bool ok = false;
    TryParseInteger(v.Name.substr(lb + 1, end - lb - 1), n, ok);
    if (!ok) return -32766;
    v.ArrayNo = static_cast<int16_t>(n);
  }
  return v.ArrayNo;
}

void SetArraysColumns(TableRec& t, const std::vector<ArraysColumn>& cols) {
  // Pairs entries and columns by place and stops at the shorter of the two.
  for (size_t i = 0; i < cols.size() && i < t.Columns.size(); ++i) {
    TDataLink& c = t.Columns[i];
    const ArraysColumn& k = cols[i];
    c.Title = k.units.empty() ? k.key : k.key + "\r[" + k.units + "]";
    c.VarNo = static_cast<int32_t>(i) + 1;
    c.VarNoCopy = k.varNo;
    c.isStrVar = k.form.Style == DecStyle::StrVar;
    c.LForm = k.form;
    c.BackColorIndex = k.back;
    // Widths outside 20 to 240 are replaced by 90.
    c.ColWidth = (k.width < 20 || k.width > 240) ? 90 : k.width;
    c.AltUnits = k.alt;
    c.ShowAltUnits = k.showAlt;
    // Comes last because the trial conversion needs the title's units and the alternative units
    // set above.
    FitAltUnitsFlag(kTableArrays, c);
  }
}

TableRec* BuildArraysTableForBlock(BlockRec& block, std::string_view tabName) {
  using Collected = ArraysColumn;
  std::vector<Collected> cols;
  // Start the wrong way round so that the first element found sets both bounds.
  int lo = 32766, hi = -32766;
  TableRec* old = nullptr;
  if (int n = ArrayTablePosition(tabName)) old = TableByID(kTableArrays, n);
  std::vector<int> order;
  if (!block.AlphaVar.empty()) {
    for (int16_t a : block.AlphaVar) order.push_back(a);
  } else {
    for (int i = 1; i <= block.NVars(); ++i) order.push_back(i);
  }
  for (int vn : order) {
    if (vn < 1 || vn > block.NVars()) continue;
    VariableRec& v = block.Var(vn);
    if (v.Name.empty() || v.Name[0] == '@') continue;
    // Only the arrays of the current equations get a column: an element
    // that the text no longer uses keeps none.
    if (v.Name.find('[') == std::string::npos || v.Show <= 0 || v.InUse == 0 || v.InUse == -9) {
      v.ColNo = 0;
      continue;
    }
    int idx = ArrayFirstIndex(v);
    if (idx == -32766) {
      v.ColNo = 0;
      continue;
    }
    lo = std::min(lo, idx);
    hi = std::max(hi, idx);
    std::string key = ArrayKey(v.Name);
    std::string ukey = UpperCase(key);
    // The value cols.size() means no column has this key yet.
    size_t found = cols.size();
    for (size_t i = 0; i < cols.size(); ++i)
      if (UpperCase(cols[i].key) == ukey) found = i;
    if (found == cols.size()) {
      Collected c;
      c.key = key.size() > 30 ? key.substr(0, 30) : key;
      c.units = v.Units;
      c.varNo = vn;
      c.form = v.DisplayF;
      bool strKey = key.find("$[") != std::string::npos || (!key.empty() && key.back() == '$');
      if (strKey) c.form.Style = DecStyle::StrVar;
      // A column the old table already had keeps its format, colour, width, alternative units and
      // place.
      if (old) {
        int oc = 0;
        for (const TDataLink& d : old->Columns)
          if (UpperCase(d.Name()) == ukey) oc = d.Column;
        if (oc) {
          const TDataLink& d = old->Columns[oc - 1];
          c.form = d.LForm;
          // The string style is not carried over to an array whose key is no string name.
          if (c.form.Style == DecStyle::StrVar && !strKey) c.form.Style = DecStyle::Auto;
          c.back = d.BackColorIndex;
          c.width = d.ColWidth;
          c.alt = d.AltUnits;
          c.showAlt = d.ShowAltUnits;
          c.pos = oc;
        }
      }
      cols.push_back(std::move(c));
      found = cols.size() - 1;
    }
    v.ColNo = static_cast<int16_t>(found + 1);  // provisional; fixed after the sort
  }
  // The old table was read up to this point, so it can go only now, and it goes before a new one
  // of the same name is made. With no arrays left there is then no table at all.
  if (old) DeleteTable(kTableArrays, old->ID);
  if (cols.empty()) return nullptr;
  // Sorts by place; when both places are above 9900 the key decides instead.
  std::stable_sort(cols.begin(), cols.end(), [](const Collected& a, const Collected& b) {
    if (a.pos > 9900 && b.pos > 9900) return a.key < b.key;
    return a.pos < b.pos;
  });
  // One row for each index from the lowest to the highest: A[2] and A[5] alone make four rows, two
  // of them empty.
  int rows = hi - lo + 1;
  TableRec* t = NewTable(kTableArrays, rows, static_cast<int>(cols.size()), tabName);
  if (!t) return nullptr;
  t->MinArrayNumber = static_cast<int16_t>(lo);
  SetArraysColumns(*t, cols);
  for (int vn : order) {
    if (vn < 1 || vn > block.NVars()) continue;
    VariableRec& v = block.Var(vn);
    if (v.ColNo <= 0 || v.Name.empty() || v.Name[0] == '@') continue;
    // The sort has moved the columns, so the numbers given while collecting are replaced by the
    // final ones.
    v.ColNo = static_cast<int16_t>(t->ColumnIndex(ArrayKey(v.Name)));
  }
  FillArraysTableValues(block, tabName);
  return t;
}

// Writes the block's present values into the existing table without changing its columns or rows,
// so ColNo and MinArrayNumber must be up to date. Without a table of that name it does nothing.
void FillArraysTableValues(BlockRec& block, std::string_view tabName) {
  int n = ArrayTablePosition(tabName);
  TableRec* t = n ? TableByID(kTableArrays, n) : nullptr;
  if (!t) return;
  t->EnsureColumnSizes();
  for (int vn = 1; vn <= block.NVars(); ++vn) {
    VariableRec& v = block.Var(vn);
    if (v.ColNo <= 0 || v.Name.empty() || v.Name[0] == '@' || v.ArrayNo == -32766) continue;
    if (v.InUse == 0 || v.InUse == -9) continue;
    // The lowest index is row 1: with MinArrayNumber 2, element 4 goes to row 3.
    int row = v.ArrayNo - t->MinArrayNumber + 1;
    int col = v.ColNo;
    if (!t->ValidColumn(col) || !t->ValidRow(row)) continue;  // never past the column
    // A value a compilation cleared is no value: the cell stays empty.
    t->Columns[col - 1].Data[row] = v.Value == kCleared ? kNotSet : v.Value;
    t->Columns[col - 1].TableConst[row] = 0;
  }
}

std::string CellNumberText(double v) { return ExactNumberText(v); }

// Replaces each number by the string-table number of its text. Unset cells stay unset, and a cell
// whose text cannot be stored becomes unset.
void InternNumberCells(std::span<double> cells) {
  for (double& d : cells) {
    if (d == kNotSet) continue;
    const int idx = InternString(CellNumberText(d));
    d = idx > 0 ? idx : kNotSet;
  }
}

void ConvertColumnToStrings(TDataLink& c) {
  // The flag test prevents a second conversion, which would take string numbers for values and
  // turn them into text. The span starts at 1 because slot 0 is no row.
  if (!c.isStrVar && c.Rows() > 0) InternNumberCells(std::span<double>(c.Data).subspan(1, static_cast<size_t>(c.Rows())));
  c.LForm.Style = DecStyle::StrVar;
  c.isStrVar = true;
}

}  // namespace zor
