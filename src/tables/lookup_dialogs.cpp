// The engine halves of the Lookup column dialog and the TRACE table.
#include "tables/lookup_dialogs.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/tokens.h"
#include "core/varupkeep.h"
#include "tables/table_view.h"

namespace zor {

// Turns the fields of the column dialog into a change of the current Lookup table, and trace
// arrays into a new table. PlanLookupColumns is pure arithmetic; ApplyLookupColumns selects the
// table, asks before it would lose its last column, edits it, then marks equations through
// ResetLookupEquations and records a macro line. BuildTraceTable replaces the TRACE table from
// TraceVariables and TraceArrays, which must be filled beforehand. Selection is shared state:
// InsertLookupColumns and RecordNewLookup take no table id, so the intended table must already be
// current.
LookupColumnsPlan PlanLookupColumns(const LookupColumnsRequest& r, int nc) {
  LookupColumnsPlan p;
  const int n = std::max(r.ncols, 0);
  p.count = r.doInsert ? n : -n;
  switch (r.where) {
    case kColumnsAtRight: p.pos = r.doInsert ? nc : std::max(nc - n, 0); break;
    case kColumnsAfter: p.pos = std::clamp(r.col, 0, nc); break;
    default: p.pos = 0; break;
  }
  // With 6 columns, deleting 5 after column 3 gives max(-5, 3 - 6) = -3. As pos never exceeds nc,
  // the limit cannot turn a deletion into an insertion.
  if (p.count < 0) p.count = std::max(p.count, p.pos - nc);
  return p;
}

LookupColumnsOutcome ApplyLookupColumns(int tableId, const LookupColumnsRequest& r) {
  if (TableByID(kTableLookup, tableId) == nullptr) return LookupColumnsOutcome::Failed;
  // Choosing the table drops the undo copy of another one: the change cannot be undone.
  SelectTable(kTableLookup, tableId);
  TableRec* t = CurrentTable(kTableLookup);
  const int nc = t->ColumnCount();
  const LookupColumnsPlan p = PlanLookupColumns(r, nc);
  if (p.count == 0) return LookupColumnsOutcome::Changed;
  if (p.DeletesAll(nc)) {
    if (Alert(LoadMessage(kMsgDeleteTableQuestion), kAlertWarningOkCancel, true) != kModalOk)
      return LookupColumnsOutcome::Kept;
    // From here t must not be used. Ids are positions, so id 1 is the first remaining table.
    DeleteSingleTable(kTableLookup, tableId);
    if (TableCount(kTableLookup) > 0) SelectTable(kTableLookup, 1);
    return LookupColumnsOutcome::TableDeleted;
  }
  const std::string caption = t->Name;
  std::string title;
  // The title comes back already quoted, so the macro line adds no quotes around it.
  if (InsertLookupColumns(p.pos, p.count, title, {}) == 0) return LookupColumnsOutcome::Failed;
  ResetLookupEquations();
  if (r.doInsert && p.count == 1 && Recorder().Recording())
    Recorder().Record("InsertLookupColumn '" + caption + "' " + std::to_string(p.pos) + " " + title);
  return LookupColumnsOutcome::Changed;
}

void ResetLookupEquations() {
  for (auto& e : CurrentBlock().Equations) {
    if (!e || !e->HasText || e->PEqn.empty()) continue;
    // Compiled codes are compared, not text, so the word Lookup in a comment does not count.
    const bool uses = std::any_of(e->PolArray.begin(), e->PolArray.end(), [](int32_t code) {
      return code == tok::Lookup || code == tok::LookupCol || code == tok::LookupRow;
    });
    if (uses) PrefixTildeToEquation(*e);
  }
}

TableRec* BuildTraceTable() {
  if (const int old = ExistingName(kTableLookup, kTraceTableName); old > 0) {
    DeleteSingleTable(kTableLookup, old);
    if (TableCount(kTableLookup) > 0) SelectTable(kTableLookup, 1);
  }
  const size_t n = std::min(TraceVariables.size(), TraceArrays.size());
  if (n == 0) return nullptr;
  // Element 0 of a trace array: the index of its next free element (values
  // stored + 1) and, as a fraction, the solution block / 10000.
  auto count = [](const std::vector<double>& a) {
    // The negated test also rejects NaN.
    if (a.empty() || !(a[0] >= 1) || !std::isfinite(a[0])) return 0;
    const double whole = std::floor(a[0]);
    // The minimum is taken as a double, before the cast, so a huge header cannot overflow int. A
    // header of 5.0003 gives 4 values.
    return static_cast<int>(std::min<double>(whole - 1, static_cast<double>(a.size()) - 1));
  };
  int rows = 0;
  for (size_t i = 0; i < n; ++i) rows = std::max(rows, count(TraceArrays[i]));
  if (rows < 1) rows = 1;
  const int cols = static_cast<int>(n) + 1;
  if (cols > kMaxLookupColumns) return nullptr;
  TableRec* t = NewTable(kTableLookup, rows, cols, kTraceTableName);
  if (t == nullptr) return nullptr;
  t->EnsureColumnSizes();
  TDataLink& first = t->Columns[0];
  first.Title = "Iteration";
  for (int r = 1; r <= rows; ++r) first.Data[r] = r;
  const BlockRec& m = MainBlock();
  for (size_t i = 0; i < n; ++i) {
    const std::vector<double>& a = TraceArrays[i];
    TDataLink& c = t->Columns[i + 1];
    const int k = TraceVariables[i];
    const std::string name = k >= 1 && k <= m.NVars() ? m.Var(k).Name : "?";
    // Rounding matters: the fraction of 5.0003 times 10000 may fall just below 3, and truncation
    // would then give block 2.
    const int block = a.empty() ? 0 : static_cast<int>(std::lround((a[0] - std::floor(a[0])) * 10000.0));
    c.Title = name + "\rBlk " + std::to_string(block);
    const int stored = count(a);
    for (int r = 1; r <= stored; ++r) c.Data[r] = a[static_cast<size_t>(r)];
  }
  MarkTablesChanged();
  return t;
}

void RecordNewLookup() {
  const TableRec* t = CurrentTable(kTableLookup);
  if (t == nullptr || !Recorder().Recording()) return;
  Recorder().Record("NewLookup '" + t->Name + "'  Rows=" + std::to_string(t->NR) +
                  "  Cols=" + std::to_string(t->ColumnCount()));
}

}  // namespace zor
