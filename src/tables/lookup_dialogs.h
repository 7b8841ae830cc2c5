// The engine halves of the dialogs that shape Lookup tables: the New Lookup
// Table dialog's name rule, the Insert or Delete Lookup Table Columns dialog
// (where its position buttons put the columns, the question before a table
// loses every column, the macro line), and the Lookup table "TRACE" built
// from the values of traced variables after a solution. The Qt dialogs
// (tables/ui/lookup_dialogs_ui.*) only show these fields and call these
// functions; macros and tests call them the same way.
//
// How to use it
// -------------
//   LookupColumnsRequest r;            // a new dialog: insert 1 column at the left
//   r.doInsert = false; r.where = kColumnsAfter; r.col = 3; r.ncols = 5;
//   ApplyLookupColumns(tableId, r);    // deletes columns 4.. of table tableId
//
//   if (!TraceVariables.empty()) BuildTraceTable();   // the Solve command, after a solution
//
// Errors follow the house rule: ErrorState and a sentinel, nothing shown,
// except the questions and messages the dialogs ask through core/host.h.
#pragma once
#include <string>

#include "tables/table_model.h"

namespace zor {

// ---- Insert or Delete Lookup Table Columns ---------------------------------

// Where the columns go: the position buttons of the dialog.
inline constexpr int kColumnsAtLeft = 0;   // "At left" / "From left"
inline constexpr int kColumnsAtRight = 1;  // "At right" / "From right"
inline constexpr int kColumnsAfter = 2;    // "After column" n

// The dialog's fields; a new dialog starts with these values.
struct LookupColumnsRequest {
  bool doInsert = true;
  int where = kColumnsAtLeft;
  int col = 2;    // the column after which ("After column"), 1..999
  int ncols = 1;  // how many columns, 1..999
};

// The column after which the change happens (0: at the left) and the signed
// count (negative: deletion) for a table of nc columns. A deletion takes only
// columns after the position: the count is raised to pos - nc when smaller.
struct LookupColumnsPlan {
  int pos = 0;
  int count = 0;
  bool DeletesAll(int nc) const { return nc + count <= 0; }
};
LookupColumnsPlan PlanLookupColumns(const LookupColumnsRequest& r, int nc);

// What the dialog's OK did.
enum class LookupColumnsOutcome {
  Changed,       // columns inserted or deleted
  Failed,        // refused (message 417 shown, or no such table)
  TableDeleted,  // every column went: the table was deleted after message 416
  Kept,          // message 416 answered Cancel: nothing changed
};
// The dialog's OK on Lookup table id: the table becomes current, then the
// columns are inserted or deleted. Deleting every column asks message 416
// ("This action will delete the table.  Continue?"); OK deletes the table
// (the first remaining table becomes current; the last one takes its window
// with it). One column inserted through "Insert Columns" records
// "InsertLookupColumn '<tab>' <pos> '<title>'".
LookupColumnsOutcome ApplyLookupColumns(int tableId, const LookupColumnsRequest& r);

// The equations of the current block that call Lookup, LookupCol or LookupRow
// are compiled again at the next compilation, so that they find their table
// and columns afresh.
void ResetLookupEquations();

// ---- The TRACE table ---------------------------------------------------------

// The name of the Lookup table that shows the traced variables.
inline constexpr const char* kTraceTableName = "TRACE";

// Rebuilds the Lookup table "TRACE" from the trace arrays (core/varupkeep.h):
// an older TRACE table is deleted first; the new one is the last tab and
// current. Column 1 "Iteration" holds 1..R; column k+1 the values of traced
// variable k (its guess first, then one value per iteration), titled with
// its name, a carriage return and "Blk " + the block that stored its last
// value; rows past its count stay not set. R is the largest count. Answers
// the table, or nullptr when nothing is traced.
TableRec* BuildTraceTable();

// The macro line after New Lookup Table's dialog made a table.
void RecordNewLookup();

}  // namespace zor
