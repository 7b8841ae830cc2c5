// Engine halves of the table commands: sorting, inserting and deleting rows
// and Lookup columns, new Lookup tables and clearing a selection.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/errors.h"
#include "core/handles.h"
#include "core/numformat.h"
#include "core/textutil.h"
#include "tables/table_model.h"

namespace zor {

namespace {

const std::string& CellText(double v) {
  static const std::string unknown = "??";
  if (!(v >= 1 && v <= StringTableCount())) return unknown;
  return StringByIndex(static_cast<int>(std::lround(v)));
}

}  // namespace

// Sorts row positions first and moves the values afterwards, so the key column stays unchanged
// while it is compared and other columns can follow the same order. The range is cut to the table,
// and fewer than two rows count as success with nothing changed. With rows 2 to 4 holding 4, 2, 3,
// idx goes from 2, 3, 4 to 3, 4, 2.
bool SortTableRows(TableRec& t, int col, int a, int b, bool ascending, bool allColumns) {
  if (!t.CheckCell(1, col) && t.NR > 0) return false;
  a = std::max(a, 1);
  b = std::min(b, t.NR);
  const int n = b - a + 1;
  if (n < 2) return true;
  t.EnsureColumnSizes();
  TDataLink& key = t.Columns[col - 1];
  // 32-bit positions: any number of rows.
  std::vector<int> idx(static_cast<size_t>(n));
  std::iota(idx.begin(), idx.end(), a);
  auto less = [&](int x, int y) {
    double vx = key.Data[x], vy = key.Data[y];
    if (key.isStrVar) {
      bool sx = IsNotSet(vx), sy = IsNotSet(vy);
      if (sx != sy) return sy;  // empty cells last
      return CellText(vx) < CellText(vy);
    }
    return vx < vy;  // the not-set mark is the largest value
  };
  std::stable_sort(idx.begin(), idx.end(), less);
  // Reversing the whole order puts empty cells first in a descending sort and also turns round
  // rows with equal keys.
  if (!ascending) std::reverse(idx.begin(), idx.end());
  const bool flags = t.Kind == kTableParametric;
  // Values are copied out through idx before any is written back, since source and target rows
  // overlap. Input flags are written back only in a Parametric table.
  auto permute = [&](TDataLink& c) {
    std::vector<double> v(static_cast<size_t>(n));
    std::vector<uint8_t> f(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      v[i] = c.Data[idx[i]];
      f[i] = c.TableConst[idx[i]];
    }
    for (int i = 0; i < n; ++i) {
      c.Data[a + i] = v[i];
      if (flags) c.TableConst[a + i] = f[i];
    }
  };
  if (allColumns) {
    for (TDataLink& c : t.Columns) permute(c);
  } else {
    permute(key);
  }
  if (t.Kind == kTableLookup) t.Modified = true;
  MarkTablesChanged();
  return true;
}

bool InsertTableRows(int kind, int count, int after) {
  if (kind != kTableParametric && kind != kTableLookup) return false;
  TableRec* t = CurrentTable(kind);
  if (!t || count == 0) return false;
  after = std::clamp(after, 0, t->NR);
  // A deletion is limited to the rows below after: with 7 rows, after 0 and count -10 it becomes
  // -7. That would leave no rows, so the user is asked about deleting the table instead.
  if (count < 0) count = std::max(count, after - t->NR);
  if (t->NR + count <= 0) {
    if (Alert(LoadMessage(kMsgDeleteTableQuestion), kAlertWarningOkCancel, true) == kModalOk)
      DeleteTable(kind, t->ID);
    // False comes back even when the user agreed and the table is gone.
    return false;
  }
  return t->InsertDeleteRows(after, count);
}

// Answers 1 for success and 0 for failure; a negative count deletes columns. colName serves as the
// title only when exactly one column is inserted, and then receives the stored title in quotes.
int InsertLookupColumns(int afterCol, int count, std::string& colName, std::string_view format) {
  TableRec* t = CurrentTable(kTableLookup);
  if (!t) {
    SetPlaceholder(1, "Lookup");
    SetError(kMsgNoTable);
    return 0;
  }
  const int nc = t->ColumnCount();
  if (nc + count > kMaxLookupColumns) {
    SetPlaceholder(1, std::to_string(kMaxLookupColumns));
    SetPlaceholder(2, "for a Lookup Table");
    std::string text = LoadMessage(kMsgColumnLimit);
    // A running macro gets the message in its log, not in a dialog.
    if (Routes().MacroRunning) MacroLogLine("Error: " + text);
    else Alert(text, kAlertError, true);
    return 0;
  }
  if (count == 0) return 1;
  afterCol = std::clamp(afterCol, 0, nc);
  std::string title = count == 1 ? colName : std::string();
  if (!t->InsertDeleteColumns(afterCol, count, title)) return 0;
  if (count > 0) {
    DecForm f{DecStyle::Auto, 3};
    bool str = false;
    if (!format.empty()) {
      switch (std::toupper(static_cast<unsigned char>(format[0]))) {
        case 'A': f.Style = DecStyle::Auto; break;
        case 'E': f.Style = DecStyle::FloatDecimal; break;
        case 'F': f.Style = DecStyle::FixedDecimal; break;
        case 'S': f.Style = DecStyle::StrVar; str = true; break;
        case 'T': f.Style = DecStyle::TimeForm; break;
        default: break;
      }
      // Digits after the letter replace the default of 3, so "F2" means fixed decimals with 2
      // digits. An unknown letter keeps the automatic style.
      f.Digits = static_cast<int16_t>(FormatDigitsOr(std::string_view(format).substr(1), f.Digits));
    }
    for (int i = afterCol + 1; i <= afterCol + count; ++i) {
      TDataLink& c = t->Columns[i - 1];
      c.LForm = f;
      c.isStrVar = str;
    }
    if (count == 1) {
      // Index afterCol is the first new column, because Columns counts from 0. The carriage return
      // between name and units is shown as a backslash.
      std::string shown = t->Columns[afterCol].Title;
      std::replace(shown.begin(), shown.end(), '\r', '\\');
      colName = "'" + shown + "'";
    }
  }
  return 1;
}

std::string ProposeLookupTableName() {
  std::string name = "Lookup " + std::to_string(TableCount(kTableLookup) + 1);
  // The count plus one may be taken once tables have been deleted or renamed; then the lowest free
  // number is searched. With "Lookup 1" and "Lookup 3" the first try is 3, then 1, then 2.
  for (int n = 1; ExistingName(kTableLookup, name) != 0; ++n) name = "Lookup " + std::to_string(n);
  return name;
}

TableRec* NewLookupTable(std::string_view title, int rows, int cols) {
  std::string name = TrimBlanks(title);
  if (name.empty() || ExistingName(kTableLookup, name) != 0) {
    SetPlaceholder(1, "Lookup Table");
    SetError(kMsgBadTableName);
    return nullptr;
  }
  if (rows < 1 || cols < 1 || cols > kMaxLookupColumns) {
    SetError(kMsgTableNoMemory);
    return nullptr;
  }
  return NewTable(kTableLookup, rows, cols, std::string(title));
}

// The shape of the selection picks the action: the whole table is deleted after a question, full
// rows or full columns are removed, and a smaller block is only emptied.
bool ClearSelection(int kind, int L, int T, int R, int B) {
  if (kind != kTableParametric && kind != kTableLookup) {
    ErrorBeep();
    return false;
  }
  TableRec* t = CurrentTable(kind);
  if (!t) return false;
  // Must come before the first change, so that Undo finds the old contents.
  MakeUndo(kind);
  const int C = t->ColumnCount(), W = t->NR;
  L = std::max(L, 1);
  R = std::min(R, C);
  const bool allCols = L <= 1 && R >= C;
  const bool allRows = T <= 1 && B >= W;
  if (allCols && allRows) {
    const int question =
        kind == kTableParametric ? kMsgDeleteParametricTableQuestion : kMsgDeleteLookupTableQuestion;
    if (Alert(LoadMessage(question), kAlertWarningOkCancel, true) == kModalOk) {
      DeleteTable(kind, t->ID);
      MarkTablesChanged();
      return true;
    }
    return false;
  }
  if (allCols) {
    T = std::max(T, 1);
    B = std::min(B, W);
    if (B < T) return false;
    // Rows 2 to 3 become after 1, count -2.
    bool ok = t->InsertDeleteRows(T - 1, -(B - T + 1));
    if (kind == kTableParametric) t->LastR = t->NR;
    return ok;
  }
  if (allRows) {
    // Right to left, because deleting a column renumbers those to its right.
    for (int c = R; c >= L; --c) t->DeleteColumn(c);
    if (t->ColumnCount() == 0) DeleteTable(kind, t->ID);
    return true;
  }
  T = std::max(T, 1);
  B = std::min(B, W);
  t->EnsureColumnSizes();
  for (int c = L; c <= R; ++c)
    for (int r = T; r <= B; ++r) {
      t->Columns[c - 1].Data[r] = kNotSet;
      t->Columns[c - 1].TableConst[r] = 0;
    }
  if (kind == kTableLookup) t->Modified = true;
  MarkTablesChanged();
  return true;
}

void DisposeUncertainty(TableRec& t) {
  for (TDataLink& c : t.Columns) {
    c.UncertData.clear();
    c.UncertaintyPos = -32760;
  }
}

}  // namespace zor
