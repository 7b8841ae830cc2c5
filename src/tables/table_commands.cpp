// The table windows' editing commands without a screen (see the header).
#include "tables/table_commands.h"

#include <algorithm>
#include <cmath>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/textutil.h"

namespace zor {

namespace {

// Digit grouping off for the life of the object.
class NoGrouping {
 public:
  // The setting is global, so it must come back on every way out of the scope; the destructor sees
  // to that even after an early return.
  NoGrouping() : held_(FormatInfo().DoThousandsSeparator) { FormatInfo().DoThousandsSeparator = false; }
  ~NoGrouping() { FormatInfo().DoThousandsSeparator = held_; }
  NoGrouping(const NoGrouping&) = delete;
  NoGrouping& operator=(const NoGrouping&) = delete;

 private:
  bool held_;
};

// The words end with an opening quote; the caller adds the table name and the closing quote.
const char* CopyWord(int kind) {
  switch (kind) {
    case kTableParametric: return "ParametricTable '";
    case kTableLookup: return "LookupTable '";
    case kTableArrays: return "ArrayTable '";
    default: return "IntegralTable '";
  }
}

// The selection limited to the table's columns and grid rows.
TableGridRect Limited(const TableRec& t, TableGridRect s) {
  // Extra rows below the data, such as the sum rows, stay selectable. A selection wholly outside
  // the table can come out with Right below Left, so callers test Empty again on the result.
  if (s.Empty()) return s;
  s.Left = std::max(s.Left, 1);
  s.Top = std::max(s.Top, 1);
  s.Right = std::min(s.Right, t.NC());
  s.Bottom = std::min(s.Bottom, t.NR + t.NExtra);
  return s;
}

// The text of one cell as a copy writes it.
std::string CopyCell(int kind, const TableRec& t, int row, int col, bool eFormat) {
  // col must already be limited to the table. Numbers take the E format when asked for; strings
  // and unset cells go through the displayed text.
  const TDataLink& c = t.Columns[static_cast<size_t>(col - 1)];
  const double v = static_cast<size_t>(row) < c.Data.size() ? c.Data[static_cast<size_t>(row)] : kNotSet;
  if (eFormat && !c.isStrVar && !IsNotSet(v)) return FormatNumber(v, kCopyEForm);
  std::string s = ViewCell(kind, t, row, col).Text;
  // The display words for a cell without a value become an empty field, which PasteTableText
  // stores as unset again.
  if (s == "not defined" || (c.isStrVar && s == "??")) s.clear();
  return s;
}

// Gives the units in brackets, or an empty text so that the heading line keeps its TAB count. A
// Parametric column whose variable number is out of range has none.
std::string UnitsField(int kind, const TableRec& t, const TDataLink& c) {
  if (kind == kTableParametric) {
    BlockRec& m = MainBlock();
    if (c.VarNo < 1 || c.VarNo > m.NVars()) return {};
    const std::string units = t.ColumnUnits(c.Column);
    return units.empty() ? std::string() : "[" + units + "]";
  }
  if (kind == kTableIntegral) {
    const std::string u = t.ColumnUnits(c.Column);
    return u.empty() ? std::string() : "[" + u + "]";
  }
  return c.UnitsPart();
}

// ---- Paste fields ----

// Reads the fields of a clipboard text one by one.
class FieldScanner {
 public:
  // The text is only viewed, so it must outlive the scanner. One TAB anywhere in it switches off
  // blanks as separators for all lines.
  explicit FieldScanner(std::string_view text) : text_(text), tabs_(text.find('\t') != std::string_view::npos) {}
  enum End { kSeparator, kRowEnd, kTextEnd };
  bool AtEnd() const { return pos_ >= text_.size(); }
  // The next field; blanks end it only when the text has no TAB and the
  // target column is numeric.
  std::string Next(bool blanksSeparate, End& end) {
    // With a numeric target "1 2  3" gives three fields; with a string target the same line is one
    // field.
    const bool blanks = !tabs_ && blanksSeparate;
    std::string f;
    bool inQuote = false;
    end = kTextEnd;
    while (pos_ < text_.size()) {
      const char ch = text_[pos_++];
      // Tested before the quotes, so a line feed ends the row even inside an open quote and a
      // stray quote cannot swallow later rows.
      if (ch == '\n') {
        end = kRowEnd;
        break;
      }
      // The quote stays in the field for Clean to judge. It protects blanks only: a TAB ends the
      // field even between quotes.
      if (ch == '\'') inQuote = !inQuote;
      if (ch == '\t' || (blanks && ch == ' ' && !inQuote)) {
        end = kSeparator;
        // A run of blanks counts as one separator, while two TABs in a row give an empty field
        // between them.
        if (blanks)
          while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        break;
      }
      f += ch;
    }
    if (end == kRowEnd && !f.empty() && f.back() == '\r') f.pop_back();
    return Clean(f);
  }
  // Skips to the start of the next line; false at the end of the text.
  void SkipRow() {
    // Without a further line feed the position moves to the end, so AtEnd turns true and the
    // caller stops.
    const size_t n = text_.find('\n', pos_);
    pos_ = n == std::string_view::npos ? text_.size() : n + 1;
  }
  // Lines from the current position to the end (a last line without text
  // after the final line feed does not count).
  int LinesLeft() const {
    // "3\n4\n" counts as 2 lines and "3\n4" as 2 as well. PasteTableText sizes the table by this
    // number, so a final line feed must not add a row.
    if (pos_ >= text_.size()) return 0;
    int n = 1;
    for (size_t i = pos_; i < text_.size(); ++i)
      if (text_[i] == '\n' && i + 1 < text_.size()) ++n;
    return n;
  }

 private:
  static std::string Clean(std::string f) {
    // Only a field that starts with a quote loses its quotes; "it's" stays as it is. Any number of
    // them other than two sets the error, yet the field is still pasted, and PasteTableText
    // reports it at the end.
    if (!f.empty() && f.front() == '\'') {
      const auto quotes = std::count(f.begin(), f.end(), '\'');
      if (quotes != 0 && quotes != 2 && ErrorState == 0) {
        SetPlaceholder(1, f);
        SetError(kMsgUnmatchedQuote);
      }
      f.erase(std::remove(f.begin(), f.end(), '\''), f.end());
    }
    size_t a = 0, b = f.size();
    // Control characters count as blanks. The cast keeps bytes above 127 from looking negative,
    // which would strip UTF-8 letters.
    auto blank = [](char ch) { return static_cast<unsigned char>(ch) <= ' '; };
    while (a < b && blank(f[a])) ++a;
    while (b > a && blank(f[b - 1])) --b;
    f = f.substr(a, b - a);
    if (f.size() > 255) f.resize(255);
    return f;
  }

  std::string_view text_;
  bool tabs_;
  size_t pos_ = 0;
};

bool AskAdd(const char* what, bool macroAddRows) {
  // A running macro gets its answer from the caller, so no dialog stops it.
  if (Routes().MacroRunning) return macroAddRows;
  SetPlaceholder(1, what);
  return Alert(LoadMessage(kMsgClipboardTooLarge), kAlertInformationYesNo, false) == kModalYes;
}

}  // namespace

// ---- Clipboard ---------------------------------------------------------------

std::string TableCopyText(int kind, const TableGridRect& selIn, bool withHeaders, bool eFormat) {
  // Returns an empty text when there is no table or nothing of the selection lies inside it.
  const TableRec* t = CurrentTable(kind);
  if (t == nullptr) return {};
  const TableGridRect sel = Limited(*t, selIn);
  if (sel.Empty()) return {};
  const NoGrouping noGrouping;
  std::string out;
  // Two lines are written, names and then units, the shape PasteTableText reads back with special
  // 2.
  if (withHeaders) {
    for (int c = sel.Left; c <= sel.Right; ++c) {
      const TDataLink& col = t->Columns[static_cast<size_t>(c - 1)];
      if (c > sel.Left) out += '\t';
      out += kind == kTableParametric ? col.Title : col.Name();
    }
    out += "\r\n";
    for (int c = sel.Left; c <= sel.Right; ++c) {
      if (c > sel.Left) out += '\t';
      out += UnitsField(kind, *t, t->Columns[static_cast<size_t>(c - 1)]);
    }
    out += "\r\n";
  }
  for (int r = sel.Top; r <= sel.Bottom; ++r) {
    // The line break goes between rows, not after the last, so the text ends with the last cell.
    if (r > sel.Top) out += "\r\n";
    for (int c = sel.Left; c <= sel.Right; ++c) {
      if (c > sel.Left) out += '\t';
      out += CopyCell(kind, *t, r, c, eFormat);
    }
  }
  return out;
}

// Returns false before the recorder or the clipboard is touched when there is nothing to copy. The
// recorded line names the limited selection, not the one passed in.
bool CopyTableSelection(int kind, const TableGridRect& selIn, bool withHeaders, bool eFormat) {
  const TableRec* t = CurrentTable(kind);
  if (t == nullptr) return false;
  const TableGridRect sel = Limited(*t, selIn);
  if (sel.Empty()) return false;
  if (Recorder().Recording())
    Recorder().Record(std::string("Copy ") + CopyWord(kind) + t->Name + "' R" + std::to_string(sel.Top) + " C" +
                      std::to_string(sel.Left) + " R" + std::to_string(sel.Bottom) + " C" +
                      std::to_string(sel.Right));
  Clipboard().SetText(TableCopyText(kind, sel, withHeaders, eFormat));
  return true;
}

// The order matters: undo copy first, then the clipboard, and the cells are cleared only once the
// copy has succeeded.
bool CutTableSelection(int kind, const TableGridRect& selIn) {
  if (kind != kTableParametric && kind != kTableLookup) return false;
  TableRec* t = CurrentTable(kind);
  if (t == nullptr) return false;
  MakeUndo(kind);
  // Looked up again so that no pointer from before MakeUndo is used.
  t = CurrentTable(kind);
  if (!CopyTableSelection(kind, selIn, false, true)) return false;
  const TableGridRect sel = Limited(*t, selIn);
  // Sum rows are copied along with the rest but not cleared; they are computed again below.
  const int bottom = std::min(sel.Bottom, t->NR);
  t->EnsureColumnSizes();
  for (int c = sel.Left; c <= sel.Right; ++c)
    for (int r = sel.Top; r <= bottom; ++r) t->StoreEntry(r, c, kNotSet);
  if (kind == kTableParametric && t->NExtra > 0)
    for (int c = sel.Left; c <= sel.Right; ++c) t->FillSumAvg(c);
  if (kind == kTableLookup) t->Modified = true;
  MarkTablesChanged();
  return true;
}

// Walks the text field by field with a target cell (r, c). Row 0 stands for the headings, where
// fields change titles instead of cells. Rows and columns are added on the way when allowed. Cells
// stored before a stop or a refusal stay, and done remains false only when the paste did not start
// or was stopped at a non-numeric field.
TablePasteResult PasteTableText(int kind, std::string_view text, int row, int col, const TablePasteOptions& opts) {
  TablePasteResult res;
  if (kind != kTableParametric && kind != kTableLookup) return res;
  TableRec* t = CurrentTable(kind);
  if (t == nullptr) return res;
  MakeUndo(kind);
  t = CurrentTable(kind);
  t->EnsureColumnSizes();
  const int firstCol = std::max(col, 1);
  // With headings the row argument is ignored: the paste starts at row 0 and the data always goes
  // to row 1.
  const int firstRow = opts.special >= 1 ? 0 : std::max(row, 1);
  auto macroLine = [&] {
    if (Recorder().Recording())
      Recorder().Record(std::string("Paste ") + (kind == kTableParametric ? "Parametric '" : "Lookup '") + t->Name +
                        "' R" + std::to_string(firstRow) + " C" + std::to_string(firstCol));
  };
  // Needed on both ways out of the loop, since cells may have changed even when the user stops.
  // Added runs extend LastR to the new last row, and the sums follow the new values.
  auto finish = [&] {
    if (kind == kTableParametric) {
      if (res.rowsAdded > 0) t->LastR = t->NR;
      if (t->NExtra > 0)
        for (int c = 1; c <= t->NC(); ++c) t->FillSumAvg(c);
    }
    if (kind == kTableLookup) t->Modified = true;
    t->SyncGridCounts();
    MarkTablesChanged();
    // A field with unmatched quotes was pasted without them; say so once.
    if (ErrorState == kMsgUnmatchedQuote) {
      Alert(LoadMessage(ErrorState), kAlertError, true);
      ClearError();
    }
  };
  // Nothing to paste, or no such column, still counts as done and is still recorded.
  if (text.empty() || t->Col(firstCol) == nullptr) {
    macroLine();
    res.done = true;
    return res;
  }
  const ModelEvents::Batch batch(TableEvents());
  FieldScanner scan(text);
  int r = firstRow, c = firstCol, headerLines = 0;
  // Each question is put once per paste and its answer kept, so a long text does not ask again for
  // each row.
  bool rowsAnswered = false, rowsYes = false, colsAnswered = false, colsYes = false;
  while (true) {
    // Fetched anew for each field, because adding a column can move the Columns vector and leave
    // an old pointer dangling.
    TDataLink* k = t->Col(c);
    FieldScanner::End end;
    const std::string f = scan.Next(k == nullptr || !k->isStrVar, end);
    bool stop = false;
    if (r >= 1 && r > t->NR) {
      // More rows: asked once; all the rows the text still holds are added at once.
      if (!rowsAnswered) {
        rowsAnswered = true;
        rowsYes = AskAdd("rows", opts.macroAddRows);
      }
      // Refusing more rows ends the paste normally: the cells that fitted stay.
      if (!rowsYes) break;
      // If the field ended its row, the lines left are all new rows; otherwise the rest of the
      // current line is among them and is taken off. With 5 rows, r = 6 and "1\n2\n3", two lines
      // remain after the first field, so need is 1 + 2 = 3.
      const int need = r - t->NR + std::max(scan.LinesLeft() - (end == FieldScanner::kRowEnd ? 0 : 1), 0);
      // Added in 64 bits, so a huge text cannot overflow before the limit is tested.
      const int64_t want = static_cast<int64_t>(t->NR) + need;
      if (want > kMaxTableRows || !t->SetRowCount(static_cast<int>(want))) {
        SetError(kMsgTableNoMemory);
        Alert(LoadMessage(ErrorState), kAlertError, true);
        break;
      }
      // SetRowCount gives new Lookup rows the input flag, Parametric rows none.
      res.rowsAdded += need;
      // The column is looked up again now that the table has been resized.
      k = t->Col(c);
    }
    if (k != nullptr) {
      if (r == 0) {
        if (headerLines == 0) {
          k->Title = kind == kTableLookup ? ColumnTitleFromHeading(f) : f;
        } else if (!f.empty()) {
          std::string u = f;
          if (!u.empty() && u.front() == '[') u.erase(0, 1);
          if (!u.empty() && u.back() == ']') u.pop_back();
          if (u.size() > 30) u.resize(30);
          k->Title = k->Name() + "\r[" + u + "]";
        }
      } else if (k->isStrVar) {
        t->StoreEntry(r, c, f.empty() ? kNotSet : InternString(f));
        ++res.cellsStored;
      } else if (f.empty()) {
        t->StoreEntry(r, c, kNotSet);
        ++res.cellsStored;
      } else {
        double v = 0;
        // A grouping mark that groups nothing ("2.5" under the decimal
        // comma) makes the cell no number: it is never dropped to give 25.
        const bool ok = TryParseReal(f, v);
        if (ok) {
          t->StoreEntry(r, c, v);
          ++res.cellsStored;
        } else {
          // The cell is emptied before the question, so answering No leaves it unset and not with
          // its former value. Yes turns the column into strings and keeps the text.
          t->StoreEntry(r, c, kNotSet);
          SetPlaceholder(1, "'" + f + "'");
          SetPlaceholder(2, "row " + std::to_string(r) + " column " + std::to_string(c));
          if (Alert(LoadMessage(kMsgPasteNonNumeric), kAlertWarningYesNo, true) != kModalYes) {
            stop = true;
          } else {
            ConvertColumnToStrings(*k);
            t->StoreEntry(r, c, InternString(f));
            ++res.cellsStored;
          }
        }
      }
    }
    if (stop) {
      // The cells pasted so far stay; Undo takes them back. The grid's
      // current row stays where the paste moved it: one row down.
      finish();
      // Pasting at row 3 of a 10-row table leaves the grid on row 4. No macro line is recorded on
      // this way out.
      res.currentRow = firstRow + 1 <= t->NR ? firstRow + 1 : std::max(firstRow, 1);
      return res;
    }
    auto nextRow = [&] {
      if (r == 0) {
        ++headerLines;
        // With special 2 the first heading line leads to a second one, the units; after that, or
        // with special 1, the data starts at row 1.
        r = opts.special == 2 && headerLines == 1 ? 0 : 1;
      } else {
        ++r;
      }
      c = firstCol;
    };
    // A final line feed leaves the scanner at the end, so the paste stops here and does not ask
    // for one more row.
    if (end == FieldScanner::kTextEnd || scan.AtEnd()) break;
    if (end == FieldScanner::kSeparator) {
      if (c + 1 > t->NC()) {
        bool add = false;
        if (kind == kTableLookup) {
          if (!colsAnswered) {
            colsAnswered = true;
            // The limit is tested before asking, so no question appears when the table has no room
            // for another column.
            colsYes = t->NC() + 1 <= kMaxLookupColumns && AskAdd("columns", opts.macroAddRows);
          }
          add = colsYes && t->NC() + 1 <= kMaxLookupColumns;
        }
        if (add) {
          // The new column has cells for all present rows. When it is added during the heading
          // line, the next field replaces this title.
          TDataLink n = NewDataLink(t->NR, kTableLookup);
          n.Column = t->NC() + 1;
          n.VarNo = n.Column;
          n.LForm = DefaultLookupFormat;
          n.Title = "Column" + std::to_string(n.Column);
          t->Columns.push_back(std::move(n));
          ++res.columnsAdded;
          ++c;
        } else {
          // The fields that have no column are dropped and the paste goes on with the next line.
          scan.SkipRow();
          if (scan.AtEnd()) break;
          nextRow();
        }
      } else {
        ++c;
      }
    } else {
      nextRow();
    }
  }
  finish();
  macroLine();
  res.done = true;
  res.currentRow = std::max(firstRow, 1);
  return res;
}

// ---- Rows, columns and clearing ----------------------------------------------

bool ClearTableRows(int kind, int top, int bottom) {
  TableRec* t = CurrentTable(kind);
  if (t == nullptr || (kind != kTableParametric && kind != kTableLookup)) return false;
  // The range is held to the data rows, so sum rows cannot be cleared by hand; they are filled
  // again below.
  t->ClearRowCells(std::max(top, 1), std::min(bottom, t->NR));
  if (kind == kTableParametric && t->NExtra > 0)
    for (int c = 1; c <= t->NC(); ++c) t->FillSumAvg(c);
  if (kind == kTableLookup) t->Modified = true;
  MarkTablesChanged();
  return true;
}

// A selection counts only if it covers all rows and contains the clicked column. With columns 2 to
// 4 fully selected, col 3 takes all three, while col 5 takes only column 5.
bool DeleteTableColumns(int kind, const TableGridRect& sel, int col) {
  TableRec* t = CurrentTable(kind);
  if (t == nullptr) return false;
  int left = sel.Left, right = sel.Right;
  const bool whole = !sel.Empty() && sel.Top <= 1 && sel.Bottom >= t->NR;
  if (!whole || col < left || col > right) left = right = col;
  if (!t->ValidColumn(left)) return false;
  // The range runs over the full grid height, sum rows included, so that whole columns are handed
  // on.
  return ClearSelection(kind, left, 1, right, t->NR + t->NExtra);
}

AlterValuesTarget& MenuAlterValuesTarget() {
  // One object for the whole program, handed out by reference, so what one caller stores the next
  // one sees.
  static AlterValuesTarget target;
  return target;
}

int& AddAfterColumn() {
  static int after = -1;
  return after;
}

// The undo copy is made before the insertion, so a failed attempt can be taken back with Undo and
// leave the table as before.
bool InsertLookupColumnAt(int after) {
  if (CurrentTable(kTableLookup) == nullptr) return false;
  MakeUndo(kTableLookup);
  std::string name;
  if (InsertLookupColumns(after, 1, name, "") == 1) {
    MarkTablesChanged();
    return true;
  }
  Undo(kTableLookup);
  return false;
}

namespace {
InsertRowsDialogService g_noInsertRowsDialog;
// Points to a do-nothing default at first, so InsertRowsDialogs has a valid object to return even
// before anything is installed.
InsertRowsDialogService* g_insertRowsDialog = &g_noInsertRowsDialog;
}  // namespace

InsertRowsDialogService& InsertRowsDialogs() { return *g_insertRowsDialog; }
void InstallInsertRowsDialogService(InsertRowsDialogService* s) {
  // Passing null brings the default back. The pointer is not owned: the installed service must
  // live until it is replaced.
  g_insertRowsDialog = s != nullptr ? s : &g_noInsertRowsDialog;
}

// For rows 4 to 6, an insertion gives Row 4 and a deletion Row 3, the row above, both with NRows
// 3. An inverted selection still asks for one row.
InsertRowsRequest MakeInsertRowsRequest(int kind, const TableGridRect& sel, int gridRows, bool insert) {
  InsertRowsRequest r;
  r.Kind = kind;
  r.DoInsert = insert;
  r.Row = sel.Top;
  r.NRows = std::max(sel.Bottom - sel.Top + 1, 1);
  if (!insert && r.Row > 1) --r.Row;
  r.AtTop = r.Row <= 0 || (sel.Top == 1 && sel.Bottom == 1);
  const bool sum = kind == kTableParametric && FormatInfo().ShowSum;
  // With 11 grid rows the bottom is reached at row 10, or at row 9 when a Parametric table shows
  // its sum.
  r.AtBottom = sel.Bottom >= (sum ? gridRows - 2 : gridRows - 1);
  return r;
}

// Count and place come from sel. A positive count inserts and a negative one deletes, in both
// cases after the row above the selection.
bool ApplyInsertRowsRequest(const InsertRowsRequest& r, const TableGridRect& sel) {
  TableRec* t = CurrentTable(r.Kind);
  if (t == nullptr || sel.Empty()) return false;
  if (r.Kind == kTableParametric) DisposeUncertainty(*t);
  MakeUndo(r.Kind);
  // The part below the last row does not count: rows 4 to 12 of a 10-row table give 7. A table
  // without rows is treated as having one, so a first row can still be inserted.
  const int n = std::min(sel.Bottom, std::max(t->NR, 1)) - sel.Top + 1;
  if (n <= 0) return false;
  return InsertTableRows(r.Kind, r.DoInsert ? n : -n, sel.Top - 1);
}

// ---- Row looks ------------------------------------------------------------------

namespace {
// Grows RowInfo when needed, so the pointer holds only until the next call; callers should not
// keep two at once.
TRowInfoItem* Look(TableRec& t, int row) {
  if (row < 1) return nullptr;
  if (static_cast<size_t>(row) >= t.RowInfo.size()) t.RowInfo.resize(static_cast<size_t>(row) + 1);
  return &t.RowInfo[static_cast<size_t>(row)];
}
}  // namespace

// A border belongs to the row above it, so framing a block takes two rows: for rows 3 to 5, row 5
// and row 2 are switched. A single row switches only its own, and a block from row 1 has no row
// above.
void ToggleRowBorder(TableRec& t, int top, int bottom) {
  if (TRowInfoItem* b = Look(t, bottom)) b->Border = !b->Border;
  if (bottom != top && top >= 2)
    if (TRowInfoItem* a = Look(t, top - 1)) a->Border = !a->Border;
  MarkTablesChanged();
}

void SetRowsColor(TableRec& t, int top, int bottom, int colorNo) {
  // Numbers outside 0 to 7 become -1, the value that HasRowInfo in the table body treats as no
  // colour.
  for (int r = std::max(top, 1); r <= bottom; ++r)
    if (TRowInfoItem* l = Look(t, r)) l->ColorNo = static_cast<int16_t>(colorNo >= 0 && colorNo <= 7 ? colorNo : -1);
  MarkTablesChanged();
}

// The setting is global, so every Parametric table is brought into line, not just the current one.
// Sizes and counts are settled before the sums are filled.
bool ToggleShowSum() {
  FormatInfo().ShowSum = !FormatInfo().ShowSum;
  for (const auto& t : TableList(kTableParametric)) {
    t->EnsureColumnSizes();
    t->SyncGridCounts();
    if (FormatInfo().ShowSum)
      for (int c = 1; c <= t->NC(); ++c) t->FillSumAvg(c);
  }
  MarkTablesChanged();
  return FormatInfo().ShowSum;
}

// ---- Context menus ------------------------------------------------------------------

TableMenuState ChooseTableMenu(int kind, const TableRec& t, int col, int row, const TableGridRect& sel,
                               int gridRows, bool editorOpen) {
  // Three areas are told apart: the heading row, the cells and the row-number column. A click
  // outside the selection in the heading row or the row numbers moves the selection there. An
  // early return without setting menu means no menu is shown.
  TableMenuState m;
  m.selection = sel;
  m.changeColumn = col;
  const bool editable = kind == kTableParametric || kind == kTableLookup;
  m.cutPaste = editable;
  const bool colInSel = !sel.Empty() && col >= sel.Left && col <= sel.Right;
  const bool rowInSel = !sel.Empty() && row >= sel.Top && row <= sel.Bottom;
  if (row == 0 && col > 0) {
    // Inside the selection its columns are kept; outside, the clicked column replaces them. Either
    // way all rows below the heading are selected.
    if (!colInSel) m.selection.Left = m.selection.Right = col;
    m.selection.Top = 1;
    m.selection.Bottom = gridRows - 1;
    if (!editable) return m;
    m.menu = TableMenuKind::Column;
    m.alterValues = m.selection.Left == m.selection.Right && t.ValidColumn(col);
    return m;
  }
  if (col > 0) {
    const bool single = !sel.Empty() && sel.Left == sel.Right && sel.Top == sel.Bottom;
    // With the cell editor open on the one selected cell, no table menu is given.
    if (single && editorOpen) return m;
    m.menu = TableMenuKind::Cell;
    m.alterValues = !sel.Empty() && sel.Left == sel.Right && sel.Top >= 1 && editable && t.ValidColumn(col) &&
                    !t.Columns[static_cast<size_t>(col - 1)].isStrVar;
    return m;
  }
  // The row-number column.
  if (!rowInSel) {
    // Only the rows move to the clicked one; the selected columns stay unless nothing was
    // selected.
    m.selection.Top = m.selection.Bottom = row;
    if (sel.Empty()) {
      m.selection.Left = 1;
      m.selection.Right = t.NC();
    }
  }
  // The corner above the row numbers has no row to act on.
  if (m.selection.Bottom < 1) return m;
  m.menu = TableMenuKind::Row;
  const int b = m.selection.Bottom;
  // Judged by the bottom row, whose border ToggleRowBorder switches, so the caption matches what
  // the command will do.
  const bool border = b >= 1 && static_cast<size_t>(b) < t.RowInfo.size() && t.RowInfo[static_cast<size_t>(b)].Border;
  m.borderCaption = border ? "Remove Border" : "Add Border";
  m.showSumEnabled = kind == kTableParametric;
  m.showSumCaption = kind == kTableParametric && FormatInfo().ShowSum ? "Hide Sum" : "Show Sum";
  m.rowsEnabled = editable;
  if (kind == kTableParametric) {
    m.insertCaption = "Insert Runs";
    m.deleteCaption = "Delete Runs";
    m.clearCaption = "Clear Runs";
  } else if (kind == kTableLookup) {
    m.insertCaption = "Insert Rows";
    m.deleteCaption = "Delete Rows";
    m.clearCaption = "Clear Rows";
  }
  m.rowInfoRow = row;
  return m;
}

// ---- Sort dialog -------------------------------------------------------------------

bool SortDialogModel::Open(int kind, int col) {
  // Checked before anything is set, so a refused Open leaves the model as it was.
  const TableRec* t = CurrentTable(kind);
  if (t == nullptr || !t->ValidColumn(col)) return false;
  TN = kind;
  Column = col;
  ColumnName = "Sort " + t->Columns[static_cast<size_t>(col - 1)].Name() + " in " + t->Name;
  Top = 1;
  Bottom = t->NR;
  Ascending = true;
  AllColumns = true;
  return true;
}

bool SortDialogModel::Apply() const {
  // Fewer than two rows are already in order: this succeeds without making an undo copy.
  if (Bottom - Top + 1 < 2) return true;
  if (CurrentTable(TN) == nullptr) return false;
  MakeUndo(TN);
  TableRec* t = CurrentTable(TN);
  if (t == nullptr || !t->ValidColumn(Column)) return false;
  const bool ok = SortTableRows(*t, Column, Top, Bottom, Ascending, AllColumns);
  // Sorting part of the columns or rows goes through the same refresh, so the sums match the table
  // in each case.
  if (TN == kTableParametric && t->NExtra > 0)
    for (int c = 1; c <= t->NC(); ++c) t->FillSumAvg(c);
  return ok;
}

// ---- Paste Special ------------------------------------------------------------------

TablePasteResult PasteSpecialModel::Apply(bool macroAddRows) const {
  TablePasteOptions o;
  // Options outside 0 to 2 are pulled to the nearest. The paste goes to the Lookup table from row
  // 1; 0 brings data only, 1 one heading line, 2 names and units.
  o.special = std::clamp(Option, 0, 2);
  o.macroAddRows = macroAddRows;
  return PasteTableText(kTableLookup, Clipboard().GetText(), 1, std::max(StartColumn, 1), o);
}

// ---- File-read problem dialog ----------------------------------------------------------

int SeparatorListIndex(uint8_t code) {
  // The inverse of SeparatorCode: the numbers here must follow the order of its table. Unknown
  // codes show as the last entry.
  switch (code) {
    case kSepBlank: return 0;
    case kSepTab: return 1;
    case kSepComma: return 2;
    case kSepSemicolon: return 3;
    default: return 4;
  }
}

uint8_t SeparatorCode(int listIndex) {
  // The position in this table is the list index, so a new separator has to be added in both
  // functions. An index outside the list gives kSepAny.
  static const uint8_t codes[] = {kSepBlank, kSepTab, kSepComma, kSepSemicolon, kSepAny};
  return listIndex >= 0 && listIndex <= 4 ? codes[listIndex] : kSepAny;
}

void FileRepairModel::Open(const std::string& fileName, const DelimitedReadSettings& current) {
  FileName = fileName;
  SkipRows = 0;
  // Kept apart from SkipRows, so that Ok can return the reader's own value as long as the user has
  // not set one.
  ReaderSkip = current.skipLines;
  SkipChecked = false;
  // The dialog opens showing Tab: the reader's first guess.
  DelimIndex = SeparatorListIndex(kSepTab);
  ConvertToStrings = ReadHeaders = ReadUnits = false;
}

void FileRepairModel::SetSkipRows(int n) {
  SkipRows = std::max(n, 0);
  // Marks the number as chosen, so an explicit 0 differs from leaving the field alone.
  SkipChecked = true;
}

FileRepairAnswer FileRepairModel::Ok() const {
  FileRepairAnswer a;
  a.ok = true;
  // With a reader value of 2, an untouched dialog answers 2, and SetSkipRows(0) makes it answer 0.
  a.skipLines = SkipChecked ? SkipRows : ReaderSkip;
  a.separator = SeparatorCode(DelimIndex);
  a.readHeaders = ReadHeaders;
  a.readUnits = ReadUnits;
  a.convertToStrings = ConvertToStrings;
  return a;
}

std::string TextPositionLabel(std::string_view text, size_t pos) {
  pos = std::min(pos, text.size());
  int line = 1;
  size_t start = 0;
  for (size_t i = 0; i < pos; ++i)
    if (text[i] == '\n') {
      ++line;
      start = i + 1;
    }
  return "Line: " + std::to_string(line) + "   Col: " + std::to_string(pos - start + 1);
}

}  // namespace zor
