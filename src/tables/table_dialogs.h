// The headless halves of the Parametric table dialogs: New Parametric Table
// and Insert/Delete Variables (NewTableModel), Alter Values over Parametric
// tables (AlterParamModel), Insert or Delete Runs and Lookup rows
// (InsertRunsModel), and the table choice box they share (TableChoice). The
// Qt dialogs in tables/ui/ only show these; tests and macros drive them the
// same way.
//
// How to use it:
//   NewTableModel m;                      // New Parametric Table
//   m.Activate();                         // lists filled, name proposed
//   m.SelectVar("X"); m.Add();            // X moves to "Variables in table"
//   m.RunsText = "5";
//   if (m.Ok() == NewTableModel::Focus::None) ... the table exists, the dialog closes
//
//   NewTableModel ins;                    // Insert/Delete Variables
//   ins.InsertVars = true;
//   ins.Activate();                       // every Parametric table's snapshot taken
//   ins.Choice.Click(0, false);           // all tables
//   ins.Apply();  ins.Cancel();           // Cancel puts every table back
//
//   InsertRunsModel r(kTableLookup);      // 3 rows after row 2
//   r.Open(); r.NRows = 3; r.Where = kAfterRow; r.Row = 2; r.Ok();
//
// Errors follow the house rule; questions go through the alert host.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"
#include "tables/table_model.h"

namespace zor {

// ---- The table choice box ------------------------------------------------

// States of the entries: 1 a table not chosen, 2 a chosen table, 3 the first
// entry ("All Parametric Tables" / "All Lookup Tables").
inline constexpr int kChoiceOff = 1, kChoiceOn = 2, kChoiceAll = 3;

class TableChoice {
 public:
  // Entries: "All ..." then every tab caption of the kind in tab order; the
  // current table is the one chosen and the selected entry.
  void Fill(int kind);
  int Kind() const { return kind_; }
  int Count() const { return static_cast<int>(texts_.size()); }  // with the first entry
  int Tables() const { return Count() - 1; }
  const std::string& Text(int entry) const { return texts_[static_cast<size_t>(entry)]; }
  int State(int entry) const { return states_[static_cast<size_t>(entry)]; }
  // The list can be used only with two tables or more.
  bool Enabled() const { return Tables() > 1; }
  // A click: the first entry chooses every table; with Shift the entry
  // toggles (the list stays open); otherwise it alone is chosen.
  void Click(int entry, bool shift);
  // The entry shown in the closed box.
  int Selected() const { return selected_; }
  void SetSelected(int entry) { selected_ = entry; }
  // Whether table id (1-based tab position) is chosen.
  bool Chosen(int id) const { return id >= 1 && id < Count() && State(id) == kChoiceOn; }
  int ChosenCount() const;
  // The closed box's text: the chosen table's caption, "n (of m) tables
  // selected", "All (m) tables selected" or "none of the tables is selected".
  std::string Summary() const;

 private:
  int kind_ = kTableParametric;
  int selected_ = 0;
  std::vector<std::string> texts_;
  std::vector<int> states_;
};

// ---- Variables a Parametric table may offer ------------------------------

struct VarEntry {
  std::string name;
  int varNo = 0;          // number in the Main block (1..NVars)
  bool selected = false;
};

// The Main-block variables a table may take as columns, in name order: array
// elements only when showArrays; never "@" names nor variables only the
// calculator or a column equation made (InUse -9). In complex mode, with
// variables declared real (realNames, upper case), a real variable's "_i"
// part is left out and its "_r" part offered under the plain name.
std::vector<VarEntry> OfferedVariables(const BlockRec& main, bool showArrays,
                                       const std::vector<std::string>& realNames);

// ---- New Parametric Table / Insert/Delete Variables ----------------------

// Creates a Parametric table with the given columns and runs 1..runs, named
// as given (no check), as the macro command NEWTABLE does; the document is
// marked changed. nullptr when a variable number is out of range.
TableRec* CreateParametricTable(int runs, std::string_view name, const std::vector<int>& varNos);

// A table name not used by any table of the kind: name itself, else
// name + "(copy)", else name + "(copy)2", "(copy)3", ...
std::string UniqueTableName(int kind, std::string_view name);

// The whole state of a table, for a dialog's Cancel.
struct TableSnapshot {
  const TableRec* table = nullptr;
  int NR = 0, RowCountField = 0, ColCountField = 0, NExtra = 0, FirstR = 1, LastR = 0;
  std::vector<TDataLink> columns;
  std::vector<TRowInfoItem> rowInfo;
};
TableSnapshot TakeSnapshot(const TableRec& t);
// Puts a snapshot back into its table (which must still exist); Parametric
// columns give their variables their display formats back.
void RestoreSnapshot(TableRec& t, TableSnapshot& s);

class NewTableModel {
 public:
  // Set by the opener before Activate.
  bool InsertVars = false;          // false: new table; true: insert/delete variables
  bool TableNameBoxEnabled = true;  // insert mode: the table list may be used
  int AddAfterColumn = -1;          // grid column after which added variables go; -1 the end
  std::vector<std::string> RealNames;  // variables declared real in complex mode (upper case)

  bool ShowArrayVars = true;
  std::string NameText;             // the name box
  std::string RunsText = "10";      // the run box
  std::vector<VarEntry> VarList;    // "Variables in equations"
  std::vector<VarEntry> TableList;  // "Variables in table"
  TableChoice Choice;

  NewTableModel();
  ~NewTableModel();
  NewTableModel(const NewTableModel&) = delete;
  NewTableModel& operator=(const NewTableModel&) = delete;

  // Fills the lists; insert mode takes a snapshot of every Parametric table
  // and lists the current table's columns.
  void Activate();
  void FillVarList();
  void SetShowArrayVars(bool on);
  // Selection helpers (by name, ignoring case; false when not listed).
  bool SelectVar(std::string_view name, bool on = true);
  bool SelectTableVar(std::string_view name, bool on = true);
  // Add: the selected VarList entries go to TableList (at the end, or after
  // AddAfterColumn); Remove: the selected TableList entries go back.
  void Add();
  void Remove();
  // Moves entry `from` of TableList to position `to` (limited to the list).
  void Reorder(int from, int to);
  bool AddEnabled() const;
  bool RemoveEnabled() const;
  bool OkEnabled() const;
  // The table choice changed (insert mode): entry picked by a click.
  void ChoiceClicked(int entry, bool shift);

  // The field to correct when OK keeps the dialog open.
  enum class Focus { None, Name };
  // New table: creates it (the name trimmed, made unique; runs from
  // RunsText); an empty name sounds the error and answers Focus::Name.
  // Insert mode: Apply. Both: equations marked for a fresh compile.
  Focus Ok();
  // Insert mode: the chosen tables get the list's columns (kept by variable).
  void Apply();
  // Insert mode: every table back as it was when the dialog opened.
  void Cancel();
  // The dialog goes: the table current at opening is current again (the new
  // table after a New Table OK).
  void Close();

  // The run box: whole numbers 1..999999, values outside brought to the
  // nearer bound, text that is no number 1.
  static int ParseRuns(std::string_view text);
  // The name proposed for a new table: "Table " + (tables + 1).
  static std::string ProposedName();
  const TableRec* Created() const { return created_; }

 private:
  void FillTableList();
  int holdTableID_ = -1;
  std::vector<TableSnapshot> snapshots_;
  bool applied_ = false;  // Cancel has something to put back
  const TableRec* created_ = nullptr;
};

// ---- Alter Values over Parametric tables -----------------------------------

class AlterParamModel {
 public:
  TableChoice Choice;
  int FirstRun = 1, LastRun = 1;
  std::vector<std::string> Columns;  // titles of the current table's columns
  int Selected = 0;                  // entry of Columns (0-based)
  bool Clear = false;                // "Clear Values" (else "Set Values")
  bool SetValuesEnabled = true;      // false for a string column
  std::string FirstValue, IncOrLast = "1";
  IncType Rule = IncType::LastValue;

  // Creation: backups of every Parametric table, the choice box.
  AlterParamModel();
  ~AlterParamModel();
  AlterParamModel(const AlterParamModel&) = delete;
  AlterParamModel& operator=(const AlterParamModel&) = delete;
  // Activation: the current table's columns, run range and first value.
  void Activate();
  void SelectColumn(int entry);
  void ChoiceClicked(int entry, bool shift);

  enum class Focus { None, LastRun, FirstValue, IncOrLast };
  // Alters the chosen tables; a failed check sounds the error and answers
  // the field to correct (tables already altered stay altered).
  Focus FillTable();
  // OK: FillTable; true when the dialog may close.
  bool Ok();
  // Every Parametric table back as it was when the dialog was made.
  void Cancel();
  void Close();

 private:
  void FillColumns();
  void FillFirstValue();
  int id_ = 0;
  bool altered_ = false;  // Cancel has something to put back
  std::vector<TableSnapshot> backups_;
};

// ---- Insert or delete runs and rows -------------------------------------

inline constexpr int kAtTop = 0, kAtBottom = 1, kAfterRow = 2;

class InsertRunsModel {
 public:
  explicit InsertRunsModel(int kind);
  int TN;                 // 1 Parametric, 2 Lookup
  bool DoInsert = true;
  int Where = kAtTop;
  int Row = 1;            // after this row (kAfterRow)
  int NRows = 1;
  TableChoice Choice;

  std::string Caption() const;        // "Insert or Delete Parametric Table Runs" ...
  std::string InsertCaption() const;  // "Insert Runs" / "Insert Rows"
  std::string DeleteCaption() const;
  std::string AfterCaption() const;   // "After run" / "After row"
  std::string NumberCaption() const;  // "No. of runs" / "No. of rows"
  std::string TopCaption() const { return DoInsert ? "At top" : "From the top"; }
  std::string BottomCaption() const { return DoInsert ? "At bottom" : "From the bottom"; }
  int HelpContext() const { return TN == kTableLookup ? 60 : 54; }

  // Takes the current table's undo copy.
  void Open();
  // Inserts or deletes in every chosen table in list order; a deletion of
  // every row asks message 416 (OK deletes that table, and the remaining
  // tables are left alone). Records a macro line per table. False when
  // nothing changed.
  bool Ok();
  // Drops the undo copy.
  void Cancel();
  // The table current at opening is current again.
  void Close();

 private:
  int holdTableID_ = 0;
};

}  // namespace zor
