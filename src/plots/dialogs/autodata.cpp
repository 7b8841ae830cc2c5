/*
 * Finds where an automatically updated curve gets its points: a table kind, one of its tabs, an X
 * and a Y column and a span of rows. Activate turns the curve's stored numbers and names into list
 * positions and spin limits; ChooseKind and ChooseTab then rebuild the rows and column lists from
 * the table chosen. Ok goes the other way: it looks up both columns again in the table, checks
 * their rows for missing values and writes the result into the public fields. TN, TabItem and
 * TabsShown decide between them which table the helpers see, so they must be set before the row
 * limits and lists are filled.
 */
#include "plots/dialogs/autodata.h"

#include <algorithm>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/values.h"

namespace zor {
namespace {

std::string Cut(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

}  // namespace

std::vector<std::string> AutoDataModel::KindCaptions() const {
  std::vector<std::string> out;
  for (int k : kinds_) out.push_back(TableWindowCaption(k));
  return out;
}

std::vector<std::string> AutoDataModel::Tabs() const {
  std::vector<std::string> out;
  for (int id = 1; id <= TableCount(TN); ++id) out.push_back(TableByID(TN, id)->Name);
  return out;
}

TableRec* AutoDataModel::ChosenTable() const {
  if (TabsShown) return TableByID(TN, TabItem + 1);
  return CurrentTable(TN);
}

int AutoDataModel::RowCount() const {
  const TableRec* t = ChosenTable();
  return t != nullptr ? t->RowCount() : 0;
}

// Sets the ranges of the row fields in the table's own numbering. An Arrays table whose first
// index is 0 and that has 5 rows gives first 0..4 and last 1..4; another table of 5 rows gives
// last 1..5. With AllRows on, the chosen rows are then overwritten by the full span.
void AutoDataModel::TakeRowLimits(bool resetLast) {
  const int rows = RowCount();
  if (TN == kTableArrays) {
    const TableRec* t = ChosenTable();
    const int r = t != nullptr ? t->MinArrayNumber : 1;
    offsetRow_ = r;
    FirstMin = r;
    FirstMax = r + rows - 1;
    LastMin = r + 1;
    LastMax = r + rows - 1;
    if (resetLast) SpinLast = LastMax;
  } else {
    offsetRow_ = 1;
    FirstMin = 1;
    FirstMax = 99999;
    LastMin = 1;
    LastMax = rows;
    if (resetLast && AllRows) SpinLast = LastMax;
  }
  if (AllRows) {
    SpinFirst = offsetRow_;
    SpinLast = offsetRow_ + rows - 1;
  }
}

void AutoDataModel::FillLists() {
  columns_.clear();
  xNames_.clear();
  const TableRec* t = ChosenTable();
  if (t != nullptr)
    for (const TDataLink& d : t->Columns) {
      ColumnKey k;
      if (TN == kTableParametric && d.VarNo >= 1 && d.VarNo <= MainBlock().NVars())
        k.Name = MainBlock().Var(d.VarNo).Name;
      else
        k.Name = d.Name();
      // VarNo holds what FindColumn compares later: the column number for a Lookup table, the
      // variable number for the others.
      k.VarNo = TN == kTableLookup ? d.Column : d.VarNo;
      k.Title = d.Name();
      columns_.push_back(k);
      xNames_.push_back(k.Name);
    }
  yNames_ = xNames_;
  const int n = static_cast<int>(xNames_.size());
  if (XItem < 0 || XItem >= n) XItem = 0;
  if (YItem < 0 || YItem >= n) YItem = 0;
}

void AutoDataModel::ChooseTab(int item) {
  TabItem = std::max(item, 0);
  if (TabsShown && TableByID(TN, TabItem + 1) != nullptr) SelectTable(TN, TabItem + 1);
  tabByKind_[static_cast<size_t>(std::clamp(TN, 0, 4))] = TabItem;
  // The names are saved before FillLists replaces the lists, since an item number means nothing in
  // another tab's list.
  const std::string keepX = XItem < static_cast<int>(xNames_.size()) ? xNames_[static_cast<size_t>(XItem)] : "";
  const std::string keepY = YItem < static_cast<int>(yNames_.size()) ? yNames_[static_cast<size_t>(YItem)] : "";
  TakeRowLimits(true);
  FillLists();
  // The columns chosen before stay chosen when the new tab has them.
  for (size_t i = 0; i < xNames_.size(); ++i) {
    if (xNames_[i] == keepX) XItem = static_cast<int>(i);
    if (yNames_[i] == keepY) YItem = static_cast<int>(i);
  }
}

void AutoDataModel::ChooseKind(int item) {
  if (item < 0 || item >= static_cast<int>(kinds_.size())) return;
  // The tab of the kind being left is stored before TN changes, so returning to that kind finds it
  // again.
  if (TabsShown) tabByKind_[static_cast<size_t>(std::clamp(TN, 0, 4))] = TabItem;
  TN = kinds_[static_cast<size_t>(item)];
  KindItem = item;
  TabsShown = TN != kTableIntegral || TableCount(TN) >= 2;
  ChooseTab(tabByKind_[static_cast<size_t>(TN)]);
}

void AutoDataModel::SetAllRows(bool on) {
  AllRows = on;
  TakeRowLimits(false);
}

void AutoDataModel::Activate() {
  doContinue_ = false;
  tabByKind_ = {};
  kinds_.clear();
  for (int k = 1; k <= 4; ++k)
    if (TableCount(k) > 0) kinds_.push_back(k);
  AllRows = DoAllRows;
  const auto it = std::find(kinds_.begin(), kinds_.end(), TN);
  if (it != kinds_.end()) {
    KindItem = static_cast<int>(it - kinds_.begin());
  } else {
    KindItem = 0;
    if (!kinds_.empty()) TN = kinds_[0];
  }
  TabsShown = TN != kTableIntegral || TableCount(TN) >= 2;
  TabItem = TableID >= 1 && TableID <= TableCount(TN) ? TableID - 1 : 0;
  if (TabsShown && TableByID(TN, TabItem + 1) != nullptr) SelectTable(TN, TabItem + 1);
  TakeRowLimits(false);
  // The curve's own rows replace the spin values; when all rows are wanted, the limits are taken
  // once more so that the full span wins.
  SpinFirst = FromRowI;
  SpinLast = ToRowI;
  if (AllRows) TakeRowLimits(false);
  FillLists();
  for (size_t a = 0; a < 2; ++a) {
    int& item = a == 0 ? XItem : YItem;
    // A Lookup curve keeps a list position counted from 1, so 3 selects item 2. The other kinds
    // are searched below, Arrays by title and the rest by variable number, and fall back to the
    // first column.
    item = TN == kTableLookup ? AxisVar[a] - 1 : 0;
    for (size_t i = 0; i < columns_.size(); ++i) {
      const bool match = TN == kTableArrays ? columns_[i].Title == AxisName[a]
                         : TN == kTableLookup ? false
                                              : columns_[i].VarNo == AxisVar[a];
      if (match) item = static_cast<int>(i);
    }
    if (item < 0 || item >= static_cast<int>(columns_.size())) item = 0;
  }
}

int AutoDataModel::FindColumn(const TableRec& t, const ColumnKey& k) const {
  for (const TDataLink& d : t.Columns) {
    if (TN == kTableArrays) {
      if (d.Name() == k.Title) return d.Column;
    } else if (TN == kTableLookup) {
      if (d.Column == k.VarNo) return d.Column;
    } else if (d.VarNo == k.VarNo) {
      return d.Column;
    }
  }
  return 0;
}

// Asks about the first missing cell. Yes sets continueAll, which Ok passes as doContinue_, so the
// Y column is not asked about after a Yes for X. With offsetRow_ 0, row 0 becomes data row 1.
bool AutoDataModel::CheckRows(const TableRec& t, int col, const std::string& name, bool& continueAll) {
  for (int row = SpinFirst; row <= SpinLast; ++row) {
    const int dataRow = row - (offsetRow_ - 1);
    if (!IsNotSet(t.Cell(dataRow, col)) || continueAll) continue;
    SetPlaceholder(1, Cut(std::to_string(dataRow) + " for " + name + LoadMessage(kMsgContinuePlottingQuestion), 120));
    SetPlaceholder(2, "");
    if (Alert(LoadMessage(kMsgMissingRow), kAlertWarningYesNo, true) != kModalYes) return false;
    continueAll = true;
  }
  return true;
}

bool AutoDataModel::Ok() {
  if (KindItem >= 0 && KindItem < static_cast<int>(kinds_.size())) TN = kinds_[static_cast<size_t>(KindItem)];
  FromRowI = SpinFirst;
  ToRowI = SpinLast;
  DoAllRows = AllRows;
  if (TabsShown) TableID = TabItem + 1;
  const int items[2] = {XItem, YItem};
  auto itemText = [&](size_t a) {
    const int i = items[a];
    return i >= 0 && i < static_cast<int>(xNames_.size()) ? xNames_[static_cast<size_t>(i)] : std::string();
  };
  // With several curves selected just the two column names are passed on; the table lookup and the
  // missing value check are skipped.
  if (NSelected > 1) {
    for (size_t a = 0; a < 2; ++a) AxisName[a] = Cut(itemText(a), 30);
    return true;
  }
  TableRec* t = ChosenTable();
  MTRDataPtr = t;
  if (!TabsShown) TableID = t != nullptr ? t->ID : 0;
  for (size_t a = 0; a < 2; ++a) {
    const int i = items[a];
    const bool valid = t != nullptr && i >= 0 && i < static_cast<int>(columns_.size());
    const int col = valid ? FindColumn(*t, columns_[static_cast<size_t>(i)]) : 0;
    if (col == 0) {
      MessageHelpContext = 0;
      Alert(a == 0 ? std::string("Missing data") : "Missing data for " + Cut(itemText(a), 47), kAlertError, true);
      return false;
    }
    const ColumnKey& k = columns_[static_cast<size_t>(i)];
    // Lookup and Arrays store the list position plus 1, which Activate subtracts again for Lookup;
    // Parametric and Integral store the variable number.
    AxisVar[a] = TN == kTableLookup || TN == kTableArrays ? i + 1 : k.VarNo;
    if (!CheckRows(*t, col, TN == kTableParametric || TN == kTableIntegral ? k.Name : k.Title, doContinue_))
      return false;
    AxisName[a] = Cut(itemText(a), 30);
  }
  return true;
}

}  // namespace zor
