/*
 * Loads one curve's error-bar settings into two sets of controls, upper and lower, and on OK turns
 * the controls into one bar length per point. Activate must run first, as it builds the list of
 * table kinds that the item numbers in the controls refer to. Kind, tab and column depend on each
 * other in that order, and choosing an earlier one resets or checks the later ones. Ok stores the
 * upper side, then the flag for equal sides, then the lower side if it differs; table values are
 * found through the source row of each point.
 */
#include "plots/dialogs/errorbars.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/values.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// Slot of a side and axis in the curve's four error-bar arrays: the upper
// values of X and Y first, then the lower ones.
size_t Slot(int side, int axis) { return static_cast<size_t>(side * 2 + (axis - 1)); }

// The column of a curve's axis in its source table, as the plot found it.
int SourceColumn(const TableRec& t, const PlotCurve& c, size_t a) {
  // The first matching column wins, and 0 means no match. Arrays tables are matched by column
  // name, the other kinds by variable number.
  for (const TDataLink& d : t.Columns) {
    if (t.Kind == kTableArrays) {
      if (d.Name() == c.AxisName[a]) return d.Column;
    } else if (d.VarNo == c.AxisVar[a]) {
      return d.Column;
    }
  }
  return 0;
}

// A Parametric column shows the variable's present name from the main block; when its number is
// out of range, or for another table kind, the link's own name is used.
std::string ColumnLabel(int kind, const TDataLink& d) {
  if (kind == kTableParametric && d.VarNo >= 1 && d.VarNo <= MainBlock().NVars()) return MainBlock().Var(d.VarNo).Name;
  return d.Name();
}

}  // namespace

std::string ErrorBarModel::Caption() const {
  std::string s = "Specify Error Bar Information for ";
  if (Curve != nullptr && (Axis == 1 || Axis == 2)) s += Curve->AxisName[static_cast<size_t>(Axis - 1)];
  return s;
}

std::vector<std::string> ErrorBarModel::KindCaptions() const {
  std::vector<std::string> out;
  for (int k : kinds_) out.push_back(TableWindowCaption(k));
  return out;
}

// Translates a list item into a table kind. An item outside the list, as when no tables exist,
// gives 0.
int ErrorBarModel::KindOf(int side) const {
  const int item = Side[static_cast<size_t>(side)].KindItem;
  return item >= 0 && item < static_cast<int>(kinds_.size()) ? kinds_[static_cast<size_t>(item)] : 0;
}

std::vector<std::string> ErrorBarModel::Tabs(int side) const {
  std::vector<std::string> out;
  const int kind = KindOf(side);
  for (int id = 1; id <= TableCount(kind); ++id) out.push_back(TableByID(kind, id)->Name);
  return out;
}

std::vector<std::string> ErrorBarModel::Columns(int side) const {
  std::vector<std::string> out;
  const int kind = KindOf(side);
  const SideControls& s = Side[static_cast<size_t>(side)];
  // Without tabs the list comes from the kind's current table. TakeSide picks its table by the
  // same rule, so a column item means the same column in both places.
  const TableRec* t = s.TabsShown ? TableByID(kind, s.TabItem + 1) : CurrentTable(kind);
  if (t != nullptr)
    for (const TDataLink& d : t->Columns) out.push_back(ColumnLabel(kind, d));
  return out;
}

void ErrorBarModel::ChooseTab(int side, int item) {
  SideControls& s = Side[static_cast<size_t>(side)];
  s.TabItem = std::max(item, 0);
  // This also changes which table is current outside the dialog. The column check follows it,
  // because the new table may have fewer columns than the old one.
  if (s.TabsShown && TableByID(KindOf(side), s.TabItem + 1) != nullptr) SelectTable(KindOf(side), s.TabItem + 1);
  if (s.Column >= static_cast<int>(Columns(side).size())) s.Column = 0;
}

void ErrorBarModel::ChooseKind(int side, int item) {
  SideControls& s = Side[static_cast<size_t>(side)];
  s.KindItem = item;
  const int kind = KindOf(side);
  // Arrays tables show no tabs; an Integral window only with two or more.
  s.TabsShown = kind == kTableParametric || kind == kTableLookup || (kind == kTableIntegral && TableCount(kind) >= 2);
  s.TabItem = 0;
  // ChooseTab reads KindItem and TabsShown, so both must be set before this call.
  if (s.TabsShown) ChooseTab(side, 0);
  s.Column = 0;
}

void ErrorBarModel::Activate() {
  kinds_.clear();
  for (int k = 1; k <= 4; ++k)
    if (TableCount(k) > 0) kinds_.push_back(k);
  Refused = 0;
  if (Curve == nullptr) return;
  const PlotCurve& c = *Curve;
  for (int side = 0; side < 2; ++side) {
    SideControls& s = Side[static_cast<size_t>(side)];
    // Clears the side to its defaults, so text left from an earlier curve or axis cannot remain in
    // the edit that is not filled below.
    s = SideControls{};
    const size_t slot = Slot(side, Axis);
    const std::string value = FormatReal(DecForm{DecStyle::FixedDecimal, 4}, c.UncertValueConst[slot]);
    switch (c.ErrorBarButtonNo[slot]) {
      case 2:
        s.Kind = ErrorBarKind::Relative;
        s.RelText = value;
        break;
      case 3:
        s.Kind = ErrorBarKind::Table;
        break;
      case 1:
        s.Kind = ErrorBarKind::Absolute;
        s.AbsText = value;
        break;
      // A button number other than 1, 2 or 3 shows as an absolute value with the default text "0".
      default:
        s.Kind = ErrorBarKind::Absolute;
        break;
    }
    // The curve stores a table kind, the control an item number. With kinds 1 and 3 present, a
    // stored 3 becomes item 1; a kind that no longer has tables falls back to item 0.
    const auto it = std::find(kinds_.begin(), kinds_.end(), c.ErrorBarTableNo[slot]);
    ChooseKind(side, it == kinds_.end() ? 0 : static_cast<int>(it - kinds_.begin()));
    const int kind = KindOf(side);
    const int tabId = c.ErrorBarTableIDNo[slot];
    // Tab and column are restored after the kind, since ChooseKind sets both back to the first
    // item. Stored numbers count from 1, and one out of range leaves the first item chosen.
    if (s.TabsShown && tabId >= 1 && tabId <= TableCount(kind)) ChooseTab(side, tabId - 1);
    const int col = c.ErrorBarColumnNo[slot];
    if (col >= 1 && col <= static_cast<int>(Columns(side).size())) s.Column = col - 1;
  }
  Identical = c.IdenticalUpperandLowerUncertainty;
}

// Collects the rows whose X and Y are both set, within the curve's run range, and accepts them
// only if their count equals NPts. Curve must not be null.
std::vector<int> ErrorBarModel::PointRows() const {
  const PlotCurve& c = *Curve;
  const int n = std::max<int>(c.NPts, 0);
  std::vector<int> rows;
  if (ValidTableKind(c.TableNo)) {
    const TableRec* t = TableByID(c.TableNo, c.PlotTableID);
    if (t == nullptr) t = CurrentTable(c.TableNo);
    const int xc = t != nullptr ? SourceColumn(*t, c, 0) : 0;
    const int yc = t != nullptr ? SourceColumn(*t, c, 1) : 0;
    if (xc > 0 && yc > 0) {
      // Cells of string columns count as set without asking the table.
      auto set = [&](int r, int col) { return t->Col(col)->isStrVar || t->IsSet(r, col); };
      for (int r = std::max<int>(c.FirstRun, 1); r <= c.LastRun && r <= t->RowCount(); ++r)
        if (set(r, xc) && set(r, yc)) rows.push_back(r);
    }
  }
  // Without the source (or when it no longer gives the curve's points) the
  // points are taken as consecutive rows.
  if (static_cast<int>(rows.size()) != n) {
    rows.clear();
    // With FirstRun 3 and five points this gives rows 3 to 7.
    for (int i = 0; i < n; ++i) rows.push_back(i + std::max<int>(c.FirstRun, 1));
  }
  return rows;
}

// Checks one side and writes it into the curve; Ok has made sure that Curve is not null. The bars
// are built in a local vector and moved into the curve after the last check.
bool ErrorBarModel::TakeSide(int side) {
  PlotCurve& c = *Curve;
  SideControls& s = Side[static_cast<size_t>(side)];
  const size_t slot = Slot(side, Axis);
  const size_t a = static_cast<size_t>(Axis - 1);
  const size_t n = static_cast<size_t>(std::max<int>(c.NPts, 0));
  auto& target = side == 0 ? c.Uncertainty[a] : c.MUncertainty[a];
  if (s.Kind != ErrorBarKind::Table) {
    const bool relative = s.Kind == ErrorBarKind::Relative;
    double v = 0;
    if (!TryParseReal(relative ? s.RelText : s.AbsText, v)) {
      // Gives the numbers documented for Refused: the lower side's relative edit is 1 * 2 + 2 = 4.
      Refused = side * 2 + (relative ? 2 : 1);
      ErrorBeep();
      return false;
    }
    c.UncertValueConst[slot] = v;
    const std::vector<double>& data = Axis == 1 ? c.X : c.Y;
    std::vector<double> bars(n, v);
    // A relative value is multiplied by each point's own coordinate and made positive: 0.05 at a
    // value of -200 gives a bar of 10. A point without data gets 0.
    if (relative)
      for (size_t i = 0; i < n; ++i) bars[i] = i < data.size() ? std::fabs(v * data[i]) : 0;
    target = std::move(bars);
    c.ErrorBarButtonNo[slot] = static_cast<int16_t>(s.Kind);
    return true;
  }
  const int kind = KindOf(side);
  // Tab number 0 stands for the kind's current table.
  const int tabId = s.TabsShown ? s.TabItem + 1 : 0;
  c.ErrorBarTableNo[slot] = static_cast<int16_t>(kind);
  c.ErrorBarTableIDNo[slot] = static_cast<int16_t>(tabId);
  const TableRec* t = tabId > 0 ? TableByID(kind, tabId) : CurrentTable(kind);
  if (side == 0) {
    if (tabId > 0 && t != nullptr) SelectTable(kind, tabId);
    // The upper side sets the column for both sides. When the sides differ, TakeSide(1) runs later
    // and replaces the lower number.
    c.ErrorBarColumnNo[Slot(0, Axis)] = c.ErrorBarColumnNo[Slot(1, Axis)] = static_cast<int16_t>(s.Column + 1);
  } else {
    c.ErrorBarColumnNo[slot] = static_cast<int16_t>(s.Column + 1);
  }
  std::vector<double> bars(n, 0.0);
  const int tableRows = t != nullptr ? t->RowCount() : 0;
  // Only the upper side asks about a short table. On No, Refused stays 0, which lets the caller
  // tell this case from a bad number.
  if (side == 0 && tableRows < static_cast<int>(n)) {
    if (Alert(LoadMessage(kMsgTooFewUncertaintiesQuestion), kAlertWarningYesNo, true) != kModalYes) return false;
  }
  if (t != nullptr) {
    const std::vector<int> rows = PointRows();
    const int col = c.ErrorBarColumnNo[slot];
    const int uncCol = col != 0 ? col : c.AxisVar[a];
    for (size_t i = 0; i < n && i < rows.size(); ++i) {
      const int row = rows[i];
      // A row beyond the table's end keeps the 0 the bar started with.
      if (row > tableRows) continue;
      double v = kNotSet;
      if (side == 0 && kind == kTableParametric) {
        // The error state is saved before the cell is read and restored afterwards, so the lookup
        // leaves it as it was.
        SavedErrorState keep;
        std::string text;
        bool input = false;
        // For the upper side of a Parametric table the cell is first requested with the negated
        // column number; the plain cell value is used only when that gives nothing.
        v = GetMyCell(kind, t->ID, row, -uncCol, text, input, 0);
        keep.Restore();
      }
      if (IsNotSet(v)) v = t->Cell(row, col);
      bars[i] = IsNotSet(v) ? 0 : v;
    }
  }
  target = std::move(bars);
  c.ErrorBarButtonNo[slot] = static_cast<int16_t>(ErrorBarKind::Table);
  return true;
}

// The upper side goes first because it writes the column number of both sides. With Identical set,
// the lower bars are not computed here; the flag stored in the curve records that choice.
bool ErrorBarModel::Ok() {
  Refused = 0;
  if (Curve == nullptr) return true;
  if (!TakeSide(0)) return false;
  Curve->IdenticalUpperandLowerUncertainty = Identical;
  if (!Identical && !TakeSide(1)) return false;
  return true;
}

}  // namespace zor
