/*
 * Holds the working state and actions behind three table dialogs: creating a parametric table or
 * changing its columns, filling a column over a range of runs, and inserting or deleting rows.
 * TableChoice keeps the list of tables to act on, and its entry numbers double as table IDs, so
 * the models loop from 1 to Choice.Tables() and skip what is not chosen. Two models edit the live
 * tables at once and rely on snapshots for Cancel, while the row model calls MakeUndo on opening.
 * Close belongs last: it drops the snapshots and selects the remembered table again.
 */
#include "tables/table_dialogs.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "tables/column_fill.h"
#include "tables/table_view.h"

namespace zor {

namespace {

// Case does not count when names are compared, so "tin" and "TIN" are the same variable.
bool SameName(std::string_view a, std::string_view b) { return UpperCase(a) == UpperCase(b); }

// Every equation of the Main block compiles afresh next time: the columns of
// the tables count as referenced variables.
void RecompileEquationsNextTime() {
  for (auto& e : MainBlock().Equations)
    if (e) PrefixTildeToEquation(*e);
}

void DisposeAllUncertainty(int kind) {
  for (const auto& t : TableList(kind)) DisposeUncertainty(*t);
}

// Compares addresses only and never dereferences p. A snapshot whose table has been deleted
// meanwhile therefore yields null and is skipped by the Cancel methods.
TableRec* FindTable(int kind, const TableRec* p) {
  for (const auto& t : TableList(kind))
    if (t.get() == p) return t.get();
  return nullptr;
}

}  // namespace

// ---- TableChoice -------------------------------------------------------------

void TableChoice::Fill(int kind) {
  // texts_ and states_ grow in step: entry 0 is the "All" line, and entry i stands for the table
  // with ID i. Only the current table starts out chosen; if its ID is out of range, none is.
  kind_ = kind;
  texts_.assign(1, kind == kTableLookup ? "All Lookup Tables" : "All Parametric Tables");
  states_.assign(1, kChoiceAll);
  for (const auto& t : TableList(kind)) {
    texts_.push_back(t->Name);
    states_.push_back(kChoiceOff);
  }
  selected_ = CurrentTableID(kind);
  if (selected_ >= 1 && selected_ < Count()) states_[static_cast<size_t>(selected_)] = kChoiceOn;
}

// Entry 0 turns on all tables and keeps its own state. A plain click leaves just the clicked table
// on, while a shift click flips that one and spares the others, so shift can also end with no
// table chosen.
void TableChoice::Click(int entry, bool shift) {
  if (entry < 0 || entry >= Count()) return;
  selected_ = entry;
  if (entry == 0) {
    if (Count() > 1)
      for (int i = 1; i < Count(); ++i) states_[static_cast<size_t>(i)] = kChoiceOn;
    return;
  }
  int& s = states_[static_cast<size_t>(entry)];
  if (shift) {
    s = s == kChoiceOn ? kChoiceOff : kChoiceOn;
    return;
  }
  for (int i = 1; i < Count(); ++i) states_[static_cast<size_t>(i)] = kChoiceOff;
  s = kChoiceOn;
}

int TableChoice::ChosenCount() const {
  return static_cast<int>(std::count(states_.begin(), states_.end(), kChoiceOn));
}

std::string TableChoice::Summary() const {
  const int n = ChosenCount(), m = Tables();
  if (n == 0) return "none of the tables is selected";
  // A single choice is handled before the "All" case, so a document with one table shows its name
  // rather than "All (1) tables selected". The clicked entry need not be the chosen one: with
  // tables 1 and 2 on, a shift click on 2 turns it off but leaves selected_ at 2, and the loop
  // then finds table 1.
  if (n == 1) {
    if (Chosen(selected_)) return Text(selected_);
    for (int i = 1; i < Count(); ++i)
      if (Chosen(i)) return Text(i);
  }
  if (n == m) return "All (" + std::to_string(m) + ") tables selected";
  return std::to_string(n) + " (of " + std::to_string(m) + ") tables selected";
}

// ---- Offered variables ---------------------------------------------------------

std::vector<VarEntry> OfferedVariables(const BlockRec& main, bool showArrays,
                                       const std::vector<std::string>& realNames) {
  // Holds variable numbers, which start at 1. Sorting these instead of the variables leaves the
  // block untouched and lets each entry keep the number it is later looked up by.
  std::vector<int> order(static_cast<size_t>(main.NVars()));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return CompareVariableNameStrings(main.Var(a).UCName, main.Var(b).UCName) < 0;
  });
  // Only the stem is converted to upper case here, so realNames must already hold upper case names
  // to match.
  auto isReal = [&](std::string_view stem) {
    const std::string u = UpperCase(stem);
    return std::find(realNames.begin(), realNames.end(), u) != realNames.end();
  };
  const bool complexReal = main.doComplex && !realNames.empty();
  std::vector<VarEntry> out;
  for (int k : order) {
    const VariableRec& v = main.Var(k);
    std::string name = v.Name.empty() ? v.UCName : v.Name;
    if (name.empty() || name[0] == '@' || v.InUse == -9) continue;
    if (!showArrays && name.back() == ']') continue;
    // In complex mode a variable listed in realNames is offered once, under its plain name. With
    // "Z" in the list, "Z_I" is dropped and "Z_R" appears as "Z", still carrying the number of
    // Z_R. The size test guarantees a stem of at least one character.
    if (complexReal && name.size() > 2) {
      const std::string tail = UpperCase(name.substr(name.size() - 2));
      const std::string stem = name.substr(0, name.size() - 2);
      if (tail == "_I" && isReal(stem)) continue;
      if (tail == "_R" && isReal(stem)) name = stem;
    }
    out.push_back({name, k, false});
  }
  return out;
}

// ---- Creating tables and snapshots ---------------------------------------------

TableRec* CreateParametricTable(int runs, std::string_view name, const std::vector<int>& varNos) {
  TableRec* t = NewParametricTable(runs, varNos, name);
  if (t == nullptr) return nullptr;
  // The range of runs starts out covering the whole table, from 1 to NR.
  t->FirstR = 1;
  t->LastR = t->NR;
  MarkTablesChanged();
  return t;
}

// Tries the name itself, then "(copy)", then a counter starting at 2: if "Flow" and "Flow(copy)"
// are taken, the result is "Flow(copy)2". The loop has no upper bound and ends at the first free
// name.
std::string UniqueTableName(int kind, std::string_view name) {
  std::string n(name);
  if (ExistingName(kind, n) == 0) return n;
  const std::string copy = n + "(copy)";
  if (ExistingName(kind, copy) == 0) return copy;
  for (int i = 2;; ++i) {
    std::string c = copy + std::to_string(i);
    if (ExistingName(kind, c) == 0) return c;
  }
}

TableSnapshot TakeSnapshot(const TableRec& t) {
  TableSnapshot s;
  // The address serves only as a key for FindTable; the contents to put back are the copied
  // members.
  s.table = &t;
  s.NR = t.NR;
  s.RowCountField = t.RowCountField;
  s.ColCountField = t.ColCountField;
  s.NExtra = t.NExtra;
  s.FirstR = t.FirstR;
  s.LastR = t.LastR;
  s.columns = t.Columns;
  s.rowInfo = t.RowInfo;
  return s;
}

// NR, columns and row info go back first, because the grid counts and column sizes are brought
// into line with them afterwards. The members are copied, not moved, so the snapshot stays usable
// for another restore.
void RestoreSnapshot(TableRec& t, TableSnapshot& s) {
  t.NR = s.NR;
  t.Columns = s.columns;
  t.RowInfo = s.rowInfo;
  t.FirstR = s.FirstR;
  t.LastR = s.LastR;
  t.SyncGridCounts();
  t.EnsureColumnSizes();
  // Display formats also live in the variables of the Main block, so restoring the columns alone
  // would leave the two apart. Columns whose VarNo is outside the block's range are passed over.
  if (t.Kind == kTableParametric) {
    BlockRec& m = MainBlock();
    for (const TDataLink& c : t.Columns)
      if (c.VarNo >= 1 && c.VarNo <= m.NVars()) m.Var(c.VarNo).DisplayF = c.LForm;
  }
  MarkTablesChanged();
}

// ---- NewTableModel ---------------------------------------------------------------

NewTableModel::NewTableModel() {
  ClearError();
  // With no table present the ID is -1, which the range test in Close rejects, so nothing gets
  // selected.
  holdTableID_ = TableCount(kTableParametric) > 0 ? CurrentTableID(kTableParametric) : -1;
}

NewTableModel::~NewTableModel() = default;

// Turns any text into a run count from 1 to 999999: "12.7" gives 12, while "abc", "0" and "-5"
// give 1. The limits are applied before the cast, since converting a double too large for int is
// undefined.
int NewTableModel::ParseRuns(std::string_view text) {
  double v = 0;
  if (!TryParseReal(TrimBlanks(text), v) || std::isnan(v)) return 1;
  if (v < 1) return 1;
  if (v > 999999) return 999999;
  return static_cast<int>(std::trunc(v));
}

std::string NewTableModel::ProposedName() {
  return "Table " + std::to_string(TableCount(kTableParametric) + 1);
}

void NewTableModel::Activate() {
  // TableList has to be empty before FillVarList, which leaves out names already in it.
  // FillTableList then moves the current table's columns out of the full VarList, so swapping
  // these steps would lose entries.
  TableList.clear();
  FillVarList();
  if (!InsertVars) {
    NameText = ProposedName();
    return;
  }
  snapshots_.clear();
  // The zor:: qualifier is needed because the member TableList hides the function of the same
  // name. Activating again replaces the snapshots, so Cancel goes back to the state at the latest
  // activation.
  for (const auto& t : zor::TableList(kTableParametric)) snapshots_.push_back(TakeSnapshot(*t));
  Choice.Fill(kTableParametric);
  FillTableList();
}

void NewTableModel::FillVarList() {
  VarList.clear();
  for (VarEntry& e : OfferedVariables(MainBlock(), ShowArrayVars, RealNames)) {
    bool listed = false;
    for (const VarEntry& t : TableList) listed = listed || SameName(t.name, e.name);
    if (!listed) VarList.push_back(std::move(e));
  }
}

void NewTableModel::FillTableList() {
  TableList.clear();
  const TableRec* t = CurrentTable(kTableParametric);
  if (t == nullptr) return;
  const BlockRec& m = MainBlock();
  for (const TDataLink& c : t->Columns) {
    // A variable is in one list or the other, so a match is taken out of VarList. Columns without
    // a match, such as array elements while ShowArrayVars is off, still get an entry; without it
    // Apply would drop them from the table.
    auto it = std::find_if(VarList.begin(), VarList.end(), [&](const VarEntry& e) { return e.varNo == c.VarNo; });
    if (it != VarList.end()) {
      VarEntry e = *it;
      e.selected = false;
      VarList.erase(it);
      TableList.push_back(std::move(e));
    } else {
      std::string name = c.VarNo >= 1 && c.VarNo <= m.NVars() ? m.Var(c.VarNo).Name : c.Name();
      TableList.push_back({name, c.VarNo, false});
    }
  }
}

void NewTableModel::SetShowArrayVars(bool on) {
  ShowArrayVars = on;
  FillVarList();
}

bool NewTableModel::SelectVar(std::string_view name, bool on) {
  for (VarEntry& e : VarList)
    if (SameName(e.name, name)) {
      e.selected = on;
      // Touching one list clears the selection in the other, whether the entry is switched on or
      // off. Add and Remove are thus not both enabled through these two methods.
      for (VarEntry& t : TableList) t.selected = false;
      return true;
    }
  return false;
}

bool NewTableModel::SelectTableVar(std::string_view name, bool on) {
  for (VarEntry& e : TableList)
    if (SameName(e.name, name)) {
      e.selected = on;
      for (VarEntry& v : VarList) v.selected = false;
      return true;
    }
  return false;
}

void NewTableModel::Add() {
  std::vector<VarEntry> moved;
  for (auto it = VarList.begin(); it != VarList.end();) {
    if (it->selected) {
      moved.push_back(*it);
      it = VarList.erase(it);
    } else {
      ++it;
    }
  }
  // AddAfterColumn counts columns from the left: 0 inserts before the first, 2 inserts as the
  // third, and a negative or too large value appends. Since pos advances with each insertion, the
  // moved variables keep their order from VarList.
  size_t pos = AddAfterColumn >= 0 ? std::min(static_cast<size_t>(AddAfterColumn), TableList.size()) : TableList.size();
  for (VarEntry& e : moved) {
    e.selected = false;
    TableList.insert(TableList.begin() + static_cast<std::ptrdiff_t>(pos++), std::move(e));
  }
}

void NewTableModel::Remove() {
  bool any = false;
  for (auto it = TableList.begin(); it != TableList.end();) {
    if (it->selected) {
      any = true;
      it = TableList.erase(it);
    } else {
      ++it;
    }
  }
  // The removed entries come back in name order with the others.
  if (any) FillVarList();
}

// The target is the index the entry has afterwards, because it is erased before being inserted.
// Moving 0 to 2 in A B C D gives B C A D. A target outside the list is clamped, but a bad source
// is ignored.
void NewTableModel::Reorder(int from, int to) {
  const int n = static_cast<int>(TableList.size());
  if (from < 0 || from >= n) return;
  to = std::clamp(to, 0, n - 1);
  if (to == from) return;
  VarEntry e = TableList[static_cast<size_t>(from)];
  TableList.erase(TableList.begin() + from);
  TableList.insert(TableList.begin() + to, std::move(e));
}

bool NewTableModel::AddEnabled() const {
  return std::any_of(VarList.begin(), VarList.end(), [](const VarEntry& e) { return e.selected; });
}
bool NewTableModel::RemoveEnabled() const {
  return std::any_of(TableList.begin(), TableList.end(), [](const VarEntry& e) { return e.selected; });
}
// When changing existing tables, at least one must be chosen; a new table needs only its columns.
bool NewTableModel::OkEnabled() const {
  return !TableList.empty() && (!InsertVars || Choice.ChosenCount() > 0);
}

void NewTableModel::ChoiceClicked(int entry, bool shift) {
  Choice.Click(entry, shift);
  // The table must become current before the lists are rebuilt, as FillTableList reads the current
  // table. The "All" entry leaves the current table as it is.
  if (entry >= 1 && entry < Choice.Count()) SelectTable(kTableParametric, entry);
  TableList.clear();
  FillVarList();
  FillTableList();
}

// Gives every chosen table the columns of TableList, in that order. Columns already present are
// moved over with their data, new ones are made with NR rows, and those not listed are discarded
// with the old vector.
void NewTableModel::Apply() {
  if (!InsertVars) return;
  applied_ = true;
  const BlockRec& m = MainBlock();
  ModelEvents::Batch batch(TableEvents());
  for (int id = 1; id <= Choice.Tables(); ++id) {
    if (!Choice.Chosen(id)) continue;
    TableRec* t = TableByID(kTableParametric, id);
    if (t == nullptr) continue;
    t->EnsureColumnSizes();
    std::vector<TDataLink> old = std::move(t->Columns);
    // Marks old columns already used, so that a variable occurring twice in the list takes two
    // different columns instead of reading a moved-from one.
    std::vector<bool> taken(old.size(), false);
    std::vector<TDataLink> cols;
    cols.reserve(TableList.size());
    for (size_t k = 0; k < TableList.size(); ++k) {
      const VarEntry& e = TableList[k];
      size_t found = old.size();
      for (size_t j = 0; j < old.size() && found == old.size(); ++j)
        if (!taken[j] && old[j].VarNo == e.varNo) found = j;
      if (found < old.size()) {
        taken[found] = true;
        cols.push_back(std::move(old[found]));
      } else {
        TDataLink c = NewDataLink(t->NR, kTableParametric);
        c.VarNo = e.varNo;
        if (e.varNo >= 1 && e.varNo <= m.NVars()) {
          const VariableRec& v = m.Var(e.varNo);
          c.Title = v.Name;
          c.LForm = v.DisplayF;
          c.isStrVar = v.isStringVar;
        } else {
          c.Title = e.name;
        }
        cols.push_back(std::move(c));
      }
      // Column numbers start at 1 and follow the new position, so moved columns must be renumbered
      // too.
      cols.back().Column = static_cast<int32_t>(k + 1);
      cols.back().Mark = 0;
    }
    t->Columns = std::move(cols);
    t->SyncGridCounts();
    t->EnsureColumnSizes();
    if (t->NExtra > 0)
      for (int c = 1; c <= t->ColumnCount(); ++c) t->FillSumAvg(c);
  }
  MarkTablesChanged();
}

NewTableModel::Focus NewTableModel::Ok() {
  // Uncertainty data of the parametric tables is dropped before either path, even if an empty name
  // then stops the creation.
  DisposeAllUncertainty(kTableParametric);
  if (InsertVars) {
    Apply();
    RecompileEquationsNextTime();
    return Focus::None;
  }
  std::string name = TrimBlanks(NameText);
  if (name.size() > 255) name.resize(255);
  if (name.empty()) {
    ErrorBeep();
    return Focus::Name;
  }
  if (TableList.empty()) return Focus::None;
  name = UniqueTableName(kTableParametric, name);
  const int runs = ParseRuns(RunsText);
  std::vector<int> varNos;
  for (const VarEntry& e : TableList) varNos.push_back(e.varNo);
  TableRec* t = CreateParametricTable(runs, name, varNos);
  if (t == nullptr) return Focus::None;
  created_ = t;
  // Replaces the ID remembered at construction, so Close selects the new table instead of the
  // previous one.
  holdTableID_ = t->ID;
  if (Recorder().Recording()) {
    std::string line = "NewTable '" + name + "'  Runs=" + std::to_string(runs) + " ";
    for (const VarEntry& e : TableList) line += e.name + " ";
    if (line.size() > 255) line.resize(255);
    Recorder().Record(line);
  }
  RecompileEquationsNextTime();
  return Focus::None;
}

// Only Apply changes tables here, so without it there is nothing to put back. Must run before
// Close, which empties the snapshots; a table created by Ok is not removed.
void NewTableModel::Cancel() {
  if (!InsertVars || !applied_) return;
  ModelEvents::Batch batch(TableEvents());
  for (TableSnapshot& s : snapshots_)
    if (TableRec* t = FindTable(kTableParametric, s.table)) RestoreSnapshot(*t, s);
  snapshots_.clear();
}

void NewTableModel::Close() {
  snapshots_.clear();
  if (holdTableID_ >= 1 && holdTableID_ <= TableCount(kTableParametric)) SelectTable(kTableParametric, holdTableID_);
}

// ---- AlterParamModel ---------------------------------------------------------------

AlterParamModel::AlterParamModel() {
  id_ = CurrentTableID(kTableParametric);
  Choice.Fill(kTableParametric);
  // Backups cover all parametric tables, not just the chosen ones, because the choice can change
  // between several fills before Cancel.
  for (const auto& t : TableList(kTableParametric)) backups_.push_back(TakeSnapshot(*t));
}

AlterParamModel::~AlterParamModel() = default;

void AlterParamModel::FillColumns() {
  Columns.clear();
  if (const TableRec* t = CurrentTable(kTableParametric))
    for (const TDataLink& c : t->Columns) Columns.push_back(c.Name());
  Selected = 0;
}

void AlterParamModel::Activate() {
  FillColumns();
  if (const TableRec* t = CurrentTable(kTableParametric)) {
    // A stored range that is unset or reversed is repaired for display: FirstR 0 becomes 1, and a
    // LastR below the first run becomes NR.
    FirstRun = std::max(t->FirstR, 1);
    LastRun = t->LastR >= FirstRun ? t->LastR : t->NR;
  }
  FillFirstValue();
}

void AlterParamModel::FillFirstValue() {
  const TableRec* t = CurrentTable(kTableParametric);
  // Selected counts from 0 but Col and Cell count columns from 1. With no such column the fields
  // keep their values.
  const TDataLink* c = t != nullptr ? t->Col(Selected + 1) : nullptr;
  if (c == nullptr) return;
  // String columns cannot take numeric values, so clearing is the only action left for them.
  if (c->isStrVar) {
    Clear = true;
    SetValuesEnabled = false;
    FirstValue.clear();
    return;
  }
  SetValuesEnabled = true;
  const double v = t->Cell(1, Selected + 1);
  FirstValue = IsNotSet(v) ? std::string() : FormatNumberUngrouped(v, c->LForm);
}

void AlterParamModel::SelectColumn(int entry) {
  if (entry < 0 || entry >= static_cast<int>(Columns.size())) return;
  Selected = entry;
  FillFirstValue();
}

void AlterParamModel::ChoiceClicked(int entry, bool shift) {
  Choice.Click(entry, shift);
  SelectTable(kTableParametric, entry >= 1 ? entry : 1);
  FirstRun = 1;
  if (const TableRec* t = CurrentTable(kTableParametric)) LastRun = t->NR;
  FillColumns();
  FillFirstValue();
}

AlterParamModel::Focus AlterParamModel::FillTable() {
  if (Selected < 0 || Selected >= static_cast<int>(Columns.size())) return Focus::None;
  std::string name = Columns[static_cast<size_t>(Selected)];
  if (name.size() > 30) name.resize(30);
  const bool log = Rule == IncType::LastValuelog;
  // Set before the loop because a later table can fail its checks after earlier ones were filled;
  // Cancel must then still restore those.
  altered_ = true;
  ModelEvents::Batch batch(TableEvents());
  auto fail = [](Focus f) {
    ErrorBeep();
    return f;
  };
  for (int id = 1; id <= Choice.Tables(); ++id) {
    if (!Choice.Chosen(id)) continue;
    TableRec* t = TableByID(kTableParametric, id);
    if (t == nullptr) continue;
    const int first = FirstRun;
    // The last run is clipped per table, which is why the checks sit inside the loop. With runs 3
    // to 10, a table of 8 runs is filled from 3 to 8, and one of 2 runs stops the fill with the
    // focus on the last run.
    const int last = std::min(LastRun, t->NR);
    if (last < first) return fail(Focus::LastRun);
    if (last == first && log) return fail(Focus::LastRun);
    double F = 0, X = 0;
    if (!Clear) {
      bool ok = false;
      F = ParseRealOrInf(TrimBlanks(FirstValue), ok);
      // Logarithmic spacing needs a ratio of last to first value above zero, so neither may be 0
      // and their signs must agree: -1 to -100 passes, -1 to 100 does not.
      if (!ok || (log && F == 0)) return fail(Focus::FirstValue);
      X = ParseRealOrInf(TrimBlanks(IncOrLast), ok);
      if (!ok || (log && X == 0)) return fail(Focus::IncOrLast);
      if (log && (F < 0) != (X < 0)) return fail(Focus::FirstValue);
    }
    t->FirstR = first;
    t->LastR = last;
    int col = 0;
    // The column is looked up by name since its position may differ from table to table. A table
    // without it is skipped, though its FirstR and LastR have already been set.
    for (int c = 1; c <= t->ColumnCount() && col == 0; ++c)
      if (t->Columns[static_cast<size_t>(c - 1)].Name() == name) col = c;
    if (col == 0) continue;
    t->EnsureColumnSizes();
    TDataLink& c = t->Columns[static_cast<size_t>(col - 1)];
    if (Clear) {
      for (int r = first; r <= last; ++r) {
        // ClearTableRun is called only where a constant is taken away; for other cells just the
        // value is blanked.
        if (c.TableConst[r]) {
          c.TableConst[r] = 0;
          t->ClearTableRun(r);
        }
        c.Data[r] = kNotSet;
      }
    } else if (!c.isStrVar) {
      ColumnFill f{Rule, F, X, FillPattern::None, 2};
      // One run alone gets the first value.
      std::vector<double> v = ColumnFillValues(f, first, last);
      for (int r = first; r <= last; ++r) {
        // Data is indexed by run number while the fill values start at 0, so with first = 3 run 3
        // takes v[0]. The cell is stored and flagged as a constant before ClearTableRun is called
        // for that run.
        c.Data[r] = v[static_cast<size_t>(r - first)];
        c.TableConst[r] = 1;
        t->ClearTableRun(r);
      }
    }
    if (t->NExtra > 0)
      for (int k = 1; k <= t->ColumnCount(); ++k) t->FillSumAvg(k);
  }
  MarkTablesChanged();
  return Focus::None;
}

bool AlterParamModel::Ok() {
  // False means FillTable refused a field. Having no column selected counts as done, although
  // nothing is filled.
  const bool done = FillTable() == Focus::None;
  MarkDocumentChanged();
  return done;
}

void AlterParamModel::Cancel() {
  if (!altered_) return;
  ModelEvents::Batch batch(TableEvents());
  for (TableSnapshot& s : backups_)
    if (TableRec* t = FindTable(kTableParametric, s.table)) RestoreSnapshot(*t, s);
}

void AlterParamModel::Close() {
  backups_.clear();
  if (id_ >= 1 && id_ <= TableCount(kTableParametric)) SelectTable(kTableParametric, id_);
}

// ---- InsertRunsModel -------------------------------------------------------------------

InsertRunsModel::InsertRunsModel(int kind) : TN(kind == kTableLookup ? kTableLookup : kTableParametric) {
  Choice.Fill(TN);
  holdTableID_ = CurrentTableID(TN);
}

std::string InsertRunsModel::Caption() const {
  return TN == kTableLookup ? "Insert or Delete Lookup Table Rows" : "Insert or Delete Parametric Table Runs";
}
std::string InsertRunsModel::InsertCaption() const { return TN == kTableLookup ? "Insert Rows" : "Insert Runs"; }
std::string InsertRunsModel::DeleteCaption() const { return TN == kTableLookup ? "Delete Rows" : "Delete Runs"; }
std::string InsertRunsModel::AfterCaption() const { return TN == kTableLookup ? "After row" : "After run"; }
std::string InsertRunsModel::NumberCaption() const { return TN == kTableLookup ? "No. of rows" : "No. of runs"; }

void InsertRunsModel::Open() {
  // Has to come before Ok, so that MakeUndo sees the tables unchanged.
  ClearError();
  MakeUndo(TN);
}

bool InsertRunsModel::Ok() {
  bool changed = false;
  const int count = std::clamp(NRows, 1, 999999);
  ModelEvents::Batch batch(TableEvents());
  for (int id = 1; id <= Choice.Tables(); ++id) {
    if (!Choice.Chosen(id)) continue;
    TableRec* t = TableByID(TN, id);
    if (t == nullptr) continue;
    DisposeUncertainty(*t);
    const int NR = t->NR;
    // Rows after this one are affected; 0 means the top of the table and also serves any other
    // Where value. Deleting 3 at the bottom of 10 rows gives 7, so rows 8 to 10 go.
    int after = 0;
    if (Where == kAtBottom) after = DoInsert ? NR : std::max(NR - count, 0);
    else if (Where == kAfterRow) after = std::clamp(Row, 0, NR);
    // A deletion cannot run past the end: with 10 rows, after 8 and a count of 5, only 2 are
    // removed.
    const int n = DoInsert ? count : std::min(count, NR - after);
    // Removing all rows would leave an empty table, so the user is asked whether to delete the
    // table itself. The loop ends whichever way the question is answered.
    if (!DoInsert && n >= NR) {
      if (Alert(LoadMessage(kMsgDeleteTableQuestion), kAlertWarningOkCancel, true) == kModalOk) {
        DeleteSingleTable(TN, id);
        changed = true;
      }
      break;  // the remaining tables are left alone
    }
    if (n <= 0) continue;
    // InsertDeleteRows takes one signed number, positive to insert and negative to delete, and the
    // recorded macro line uses the same form.
    const int signedCount = DoInsert ? n : -n;
    if (!t->InsertDeleteRows(after, signedCount)) break;
    changed = true;
    if (Recorder().Recording())
      Recorder().Record(std::string(TN == kTableLookup ? "InsertLookupRows '" : "InsertParametricRuns '") + t->Name +
                        "' " + std::to_string(after) + " " + std::to_string(signedCount));
  }
  return changed;
}

// Tables are changed only in Ok, so cancelling needs no restore and just discards the undo data
// made by Open.
void InsertRunsModel::Cancel() { DisposeUndo(TN); }

void InsertRunsModel::Close() {
  // The range test matters because Ok may have deleted a table, leaving the remembered ID above
  // the count.
  if (holdTableID_ >= 1 && holdTableID_ <= TableCount(TN)) SelectTable(TN, holdTableID_);
}

}  // namespace zor
