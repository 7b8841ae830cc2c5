/*
 * Exercises the table model through its public functions: each test builds tables, changes them
 * and reads the result back through accessors or record fields. NewTable makes its table current,
 * so functions that take only a kind then act on the table made last. The table lists, ErrorState,
 * the document's saved flag and FormatInfo are shared outside the tests. ID and count expectations
 * therefore rely on starting with empty lists, and error checks clear or preset ErrorState first.
 * Tests that turn ShowSum on turn it off again at their end.
 */
#include "tables/table_model.h"

#include <functional>
#include <vector>

#include "core/document_state.h"
#include "core/handles.h"
#include "core/macro_recorder.h"
#include "core/model_events.h"
#include "core/numformat.h"
#include "core/options.h"
#include "tables/tables_test_support.h"

namespace zor {
namespace {

using testing_tables::TablesTest;
using TableModelTest = TablesTest;

// Kinds 0 and 5 sit just outside the valid range 1..4. The two slot lookups answer 0 for no match,
// so slot 5, which belongs to no table kind, gives 0.
TEST_F(TableModelTest, KindNamesAndWindowSlots) {
  EXPECT_EQ(TableKindName(1), "Parametric Table");
  EXPECT_EQ(TableKindName(4), "Integral Table");
  EXPECT_EQ(TableKindName(0), "?");
  EXPECT_EQ(TableKindName(5), "?");
  EXPECT_EQ(TableKindToWindow(2), 6);
  EXPECT_EQ(TableKindToWindow(5), 0);
  EXPECT_EQ(WindowToTableKind(10), 4);
  EXPECT_EQ(WindowToTableKind(5), 0);
}

// Pins one notice per operation, even where an operation does several things, such as NewTable,
// which both appends a table and makes it current.
TEST_F(TableModelTest, ChangesAreAnnouncedAndOnlyContentChangesMarkTheDocument) {
  std::vector<int64_t> heard;
  // The callback gets the revision number, stored signed so that it compares directly with
  // TableChangeCount().
  ModelEvents::Subscription sub(TableEvents(), [&](uint64_t r) { heard.push_back(static_cast<int64_t>(r)); });
  struct Step {
    const char* what;
    std::function<void()> act;
    bool marksDocument;
  };
  // The steps depend on their order. After the first two, B is current as table 2 and takes the
  // cell and row edits; select makes A current, move puts A behind B, delete then removes B, and
  // reset finds A left to drop.
  const Step steps[] = {
      {"new table", [] { NewTable(kTableLookup, 2, 2, "A"); }, true},
      {"second table", [] { NewTable(kTableLookup, 2, 2, "B"); }, true},
      {"cell", [] { CurrentTable(kTableLookup)->SetCell(1, 1, 4.0); }, true},
      {"rows", [] { CurrentTable(kTableLookup)->InsertDeleteRows(0, 1); }, true},
      {"select", [] { SelectTable(kTableLookup, 1); }, false},
      {"move", [] { MoveTable(kTableLookup, 1, 2); }, true},
      {"delete", [] { DeleteTable(kTableLookup, 1); }, true},
      {"reset", [] { ResetAllTables(); }, false},
  };
  for (const Step& s : steps) {
    const size_t before = heard.size();
    // Resetting the saved flag before every step makes the later check reflect that step alone,
    // not an edit made by an earlier one.
    MarkDocumentSaved();
    s.act();
    EXPECT_EQ(heard.size(), before + 1) << s.what;
    // The number handed to subscribers must already equal the public count, or a listener caching
    // a value under that count would treat it as stale.
    EXPECT_EQ(heard.back(), TableChangeCount()) << s.what;
    EXPECT_EQ(!DocumentSaved(), s.marksDocument) << s.what;
  }
  // Nothing to show changed: no notice.
  const size_t n = heard.size();
  // The reset step left no tables, so ID 1 selects nothing and a second reset has nothing to drop.
  SelectTable(kTableLookup, 1);
  ResetAllTables();
  EXPECT_EQ(heard.size(), n);
}

// An input flag is independent of having a value: an empty Lookup cell counts as input, an empty
// Parametric cell does not.
TEST_F(TableModelTest, NewColumnsStartEmptyWithInputFlagsByKind) {
  int a = AddVar("A");
  TableRec* p = NewParametricTable(3, {a}, "Table 1");
  ASSERT_NE(p, nullptr);
  TableRec* l = NewTable(kTableLookup, 0, 2, "Lookup 1");
  ASSERT_NE(l, nullptr);
  // Data holds NR + 3 entries, counting the unused entry 0, so a table of 0 rows still has 3.
  EXPECT_EQ(l->Columns[0].Data.size(), 3u);  // sum row and spare even with no rows
  EXPECT_EQ(l->ColumnName(2), "Column2");
  EXPECT_FALSE(p->IsInput(1, 1));
  EXPECT_FALSE(p->IsSet(1, 1));
  TableRec* l2 = NewTable(kTableLookup, 2, 1, "Lookup 2");
  EXPECT_TRUE(l2->IsInput(2, 1));
  EXPECT_EQ(l2->ID, 2);
  EXPECT_EQ(CurrentTableID(kTableLookup), 2);
  EXPECT_EQ(p->ColumnName(1), "A");
}

TEST_F(TableModelTest, DeletingRenumbersAndCurrentFollows) {
  for (int i = 1; i <= 3; ++i) NewTable(kTableLookup, 1, 1, "T" + std::to_string(i));
  SelectTable(kTableLookup, 3);
  // T2 and T3 move down to IDs 1 and 2. The current table is followed by identity, so T3 stays
  // current although its ID changed from 3 to 2.
  ASSERT_TRUE(DeleteTable(kTableLookup, 1));
  EXPECT_EQ(TableCount(kTableLookup), 2);
  EXPECT_EQ(TableByID(kTableLookup, 1)->Name, "T2");
  EXPECT_EQ(TableByID(kTableLookup, 2)->ID, 2);
  EXPECT_EQ(CurrentTable(kTableLookup)->Name, "T3");
  // Deleting the current table makes the first current.
  ASSERT_TRUE(DeleteTable(kTableLookup, 2));
  EXPECT_EQ(CurrentTable(kTableLookup)->Name, "T2");
  EXPECT_EQ(ExistingName(kTableLookup, "t2"), 1);
  EXPECT_EQ(ExistingName(kTableLookup, "T3"), 0);
  // Moving a tab.
  NewTable(kTableLookup, 1, 1, "B");
  NewTable(kTableLookup, 1, 1, "C");
  // The order before the move is T2, B, C; taking out position 1 and putting it at 3 gives B, C,
  // T2, with the moved table current.
  ASSERT_TRUE(MoveTable(kTableLookup, 1, 3));
  EXPECT_EQ(TableByID(kTableLookup, 1)->Name, "B");
  EXPECT_EQ(TableByID(kTableLookup, 3)->Name, "T2");
  EXPECT_EQ(CurrentTableID(kTableLookup), 3);
}

TEST_F(TableModelTest, CellIndicesAreBoundsChecked) {
  TableRec* t = NewTable(kTableLookup, 2, 2, "L");
  struct Case { int row, col, msg; };
  // With 2 data rows, row 3 is the writable sum row, so the first bad row is 4, the spare entry.
  // The pair -5,-5 is wrong both ways and must report 169, which fixes that the column is judged
  // before the row.
  for (Case c : {Case{0, 1, 168}, Case{4, 1, 168}, Case{1, 0, 169}, Case{1, 3, 169}, Case{-5, -5, 169}}) {
    ClearError();
    EXPECT_FALSE(t->SetCell(c.row, c.col, 1.0)) << c.row << "," << c.col;
    EXPECT_EQ(ErrorState, c.msg);
    EXPECT_EQ(t->Cell(c.row, c.col), kNotSet);
    EXPECT_FALSE(t->IsSet(c.row, c.col));
  }
  ClearError();
  EXPECT_TRUE(t->SetCell(2, 2, 7.5));
  EXPECT_EQ(t->Cell(2, 2), 7.5);
  EXPECT_TRUE(t->Modified);
  // The sum row is addressable, the spare entry is not.
  EXPECT_TRUE(t->SetCell(3, 1, 1.0));
  EXPECT_FALSE(t->IsSet(3, 1));  // IsSet is for data rows only
}

TEST_F(TableModelTest, InsertAndDeleteRows) {
  TableRec* t = NewTable(kTableLookup, 5, 1, "L");
  // Odd rows are stored as input and even rows as computed, so a flag that failed to move with its
  // value would show.
  for (int r = 1; r <= 5; ++r) t->SetCell(r, 1, r, r % 2 == 1);
  t->RowInfo[4].ColorNo = 3;  // the look of row 4
  // Inserting 3 rows after row 2 makes rows 3..5 new and shifts old rows 3, 4 and 5 to 6, 7 and 8.
  ASSERT_TRUE(t->InsertDeleteRows(2, 3));
  EXPECT_EQ(t->RowCount(), 8);
  for (int r = 3; r <= 5; ++r) {
    EXPECT_FALSE(t->IsSet(r, 1));
    EXPECT_TRUE(t->IsInput(r, 1));
  }
  EXPECT_EQ(t->Cell(6, 1), 3);
  EXPECT_EQ(t->Cell(8, 1), 5);
  EXPECT_FALSE(t->IsInput(7, 1));  // old row 4 keeps its flag
  // Looks belong to grid rows: they stay where they were.
  EXPECT_EQ(t->RowInfo[4].ColorNo, 3);
  EXPECT_EQ(t->RowInfo[7].ColorNo, -1);
  // 8 data rows plus the unused entry 0.
  EXPECT_EQ(t->RowInfo.size(), 9u);
  // Deleting more rows than follow deletes only those.
  TableRec* u = NewTable(kTableLookup, 9, 1, "M");
  for (int r = 1; r <= 9; ++r) u->SetCell(r, 1, r);
  // Only rows 8 and 9 follow row 7, so the request for 5 is cut to 2 and still succeeds.
  ASSERT_TRUE(u->InsertDeleteRows(7, -5));
  EXPECT_EQ(u->RowCount(), 7);
  EXPECT_EQ(u->Cell(7, 1), 7);
  // Refused sizes leave the table alone.
  EXPECT_FALSE(u->InsertDeleteRows(0, kMaxTableRows));
  EXPECT_EQ(u->RowCount(), 7);
}

TEST_F(TableModelTest, ParametricInsertKeepsSumRowBelowLastRun) {
  // ShowSum is a global option; while it is on, the Parametric table carries a sum row that must
  // be kept up to date.
  FormatInfo().ShowSum = true;
  int a = AddVar("A");
  TableRec* t = NewParametricTable(2, {a}, "Table 1");
  t->SetCell(1, 1, 1.0);
  t->SetCell(2, 1, 2.0);
  // Two rows at the top push runs 1 and 2 to rows 3 and 4 and the sum row from 3 to 5, where 1 + 2
  // gives 3.
  ASSERT_TRUE(t->InsertDeleteRows(0, 2));
  EXPECT_FALSE(t->IsSet(1, 1));
  EXPECT_FALSE(t->IsInput(1, 1));
  EXPECT_EQ(t->Cell(3, 1), 1.0);
  EXPECT_EQ(t->Cell(5, 1), 3.0);  // recomputed sum row
  // One header row, 4 data rows and 1 sum row.
  EXPECT_EQ(t->RowCountField, 6);
  EXPECT_EQ(t->LastR, 4);
  FormatInfo().ShowSum = false;
}

TEST_F(TableModelTest, InsertAndDeleteColumns) {
  TableRec* t = NewTable(kTableLookup, 2, 6, "L");
  // Only columns 4 to 6 follow column 3, so asking to delete 5 removes 3.
  ASSERT_TRUE(t->InsertDeleteColumns(3, -5));
  EXPECT_EQ(t->ColumnCount(), 3);
  // The backslash in the given title separates name from units, so the name lookup sees only
  // "Rho".
  ASSERT_TRUE(t->InsertDeleteColumns(0, 1, "Rho\\kg/m^3"));
  EXPECT_EQ(t->ColumnName(1), "Rho");
  EXPECT_EQ(t->ColumnUnits(1), "kg/m^3");
  // The inserted column shifts the others, and Column must be renumbered to stay one more than the
  // vector index.
  EXPECT_EQ(t->Columns[3].Column, 4);
  EXPECT_EQ(t->ColumnName(2), "Column1");
  ClearError();
  // 4 existing columns plus 1500 exceed the Lookup limit, so the call is refused as a whole and
  // the table keeps its 4.
  EXPECT_FALSE(t->InsertDeleteColumns(0, kMaxLookupColumns));
  EXPECT_EQ(ErrorState, kMsgColumnLimit);
  EXPECT_EQ(t->ColumnCount(), 4);
  ASSERT_TRUE(t->DeleteColumn(1));
  EXPECT_EQ(t->ColumnName(1), "Column1");
}

TEST_F(TableModelTest, UndoSwapsWholeColumnsAndRedoes) {
  TableRec* t = NewTable(kTableLookup, 2, 1, "L");
  t->SetCell(1, 1, 1.0);
  t->Columns[0].Equation = "x^2";
  t->Columns[0].AltUnits = "F";
  MakeUndo(kTableLookup);
  // A paste that grows the table and replaces the column.
  t->InsertDeleteRows(2, 3);
  t->SetCell(1, 1, 99.0);
  t->Columns[0].Equation.clear();
  // Undo swaps contents within the same record, so t stays valid and the replaced state becomes
  // the copy that the second call brings back.
  ASSERT_TRUE(Undo(kTableLookup));
  EXPECT_EQ(t->RowCount(), 2);
  EXPECT_EQ(t->Cell(1, 1), 1.0);
  EXPECT_EQ(t->Columns[0].Equation, "x^2");  // whole column records come back
  EXPECT_EQ(t->Columns[0].AltUnits, "F");
  ASSERT_TRUE(Undo(kTableLookup));           // redo
  EXPECT_EQ(t->RowCount(), 5);
  EXPECT_EQ(t->Cell(1, 1), 99.0);
  // Choosing another tab drops the copy.
  NewTable(kTableLookup, 1, 1, "Other");
  EXPECT_FALSE(Undo(kTableLookup));
  // The Arrays and Integral tables keep no copy.
  NewTable(kTableArrays, 1, 1, "Main");
  MakeUndo(kTableArrays);
  EXPECT_FALSE(Undo(kTableArrays));
}

TEST_F(TableModelTest, ParametricUndoGivesVariablesTheColumnFormat) {
  int a = AddVar("A");
  TableRec* t = NewParametricTable(1, {a}, "Table 1");
  t->Columns[0].LForm = DecForm{DecStyle::FixedDecimal, 2};
  MakeUndo(kTableParametric);
  t->Columns[0].LForm = DecForm{DecStyle::FloatDecimal, 5};
  // Undo also pushes the restored column format into the Main variable. Without that, the
  // variable's DisplayF would disagree with its column.
  ASSERT_TRUE(Undo(kTableParametric));
  EXPECT_EQ(MainBlock().Var(a).DisplayF, (DecForm{DecStyle::FixedDecimal, 2}));
}

TEST_F(TableModelTest, GetMyCellModesAndSpecialRows) {
  ResetStringTable();
  TableRec* t = NewTable(kTableLookup, 2, 2, "Steam");
  t->Columns[0].Title = "Temp\r[C]";
  t->Columns[1].isStrVar = true;
  t->Columns[1].LForm.Style = DecStyle::StrVar;
  t->SetStringCell(1, 2, "water");
  t->SetCell(1, 1, 3.0);
  std::string s;
  bool in = false;
  ClearError();
  // Column 2 holds strings and mode 0 asks for a number, hence the mismatch; the next check is the
  // reverse, a numeric column read in mode 1.
  EXPECT_EQ(GetMyCell(kTableLookup, 1, 1, 2, s, in, 0), -999);
  EXPECT_EQ(ErrorState, kMsgFormatMismatch);
  ClearError();
  EXPECT_EQ(GetMyCell(kTableLookup, 1, 1, 1, s, in, 1), -999);
  EXPECT_EQ(ErrorState, kMsgFormatMismatch);
  ClearError();
  GetMyCell(kTableLookup, 1, 1, 2, s, in, 1);
  EXPECT_EQ(s, "water");
  s = "temp";
  // For row -3, s is both input and output: it carries the name to find and comes back
  // upper-cased. The match ignores case and uses only the title's name line, so "temp" finds the
  // column that also has units.
  EXPECT_EQ(GetMyCell(kTableLookup, 1, -3, 0, s, in, 0), 1);
  EXPECT_EQ(s, "TEMP");
  EXPECT_EQ(GetMyCell(kTableLookup, 1, -4, 1, s, in, 2), 1);
  EXPECT_EQ(s, "[C]");
  EXPECT_EQ(GetMyCell(kTableLookup, 1, -2, 1, s, in, 2), -2);
  EXPECT_EQ(s, "Steam");
  s = "kept";
  // An empty cell inside the table clears s, whereas a position outside leaves it as it was. Both
  // return kNotSet, so a caller needs ErrorState to tell them apart.
  EXPECT_EQ(GetMyCell(kTableLookup, 1, 2, 1, s, in, 2), kNotSet);
  EXPECT_EQ(s, "");
  s = "kept";
  EXPECT_EQ(GetMyCell(kTableLookup, 1, 9, 1, s, in, 2), kNotSet);  // out of range
  EXPECT_EQ(s, "kept");
  EXPECT_EQ(ErrorState, kMsgTableRowRange);
}

TEST_F(TableModelTest, GetMyCellInAlternativeUnits) {
  TableRec* t = NewTable(kTableLookup, 1, 2, "L");
  t->Columns[0].Title = "T\r[C]";
  // The surrounding blanks must not keep the unit from being recognised.
  t->Columns[0].AltUnits = " F ";
  t->Columns[0].LForm = DecForm{DecStyle::FixedDecimal, 1};
  t->SetCell(1, 1, 100.0);
  t->SetCell(1, 2, 5.0);
  std::string s;
  bool in = false;
  ClearError();
  // 100 C converts to 100 × 1.8 + 32 = 212, and the text follows the column's one-decimal format.
  EXPECT_DOUBLE_EQ(GetMyCell(kTableLookup, 1, 1, 1, s, in, 3), 212.0);
  EXPECT_EQ(s, "212.0");
  EXPECT_EQ(ErrorState, 0);
  s = "x";
  // The cell holds 5, but its column has no units to convert from, so mode 3 answers not set
  // rather than the raw value.
  EXPECT_EQ(GetMyCell(kTableLookup, 1, 1, 2, s, in, 3), kNotSet);  // no units
  EXPECT_EQ(s, "");
}

TEST_F(TableModelTest, ViewCellReadsWithoutChangingTheTableOrTheErrorState) {
  ResetStringTable();
  const DecForm oneDecimal{DecStyle::FixedDecimal, 1};
  const int temp = AddVar("T", kNotSet, "C");
  // For a Parametric column the view takes alternative units and format from the variable, which
  // is why they are set here and only the show flag is set on the column.
  MainBlock().Var(temp).AltUnits = "F";
  MainBlock().Var(temp).DisplayF = oneDecimal;
  TableRec* p = NewParametricTable(2, {temp}, "Table 1");
  p->Columns[0].ShowAltUnits = true;
  p->SetCell(1, 1, 100.0, true);
  // Zero is a real value, distinct from an empty cell: it must show as 0.0 and convert to 32.0.
  p->SetCell(2, 1, 0.0, false);  // computed by a run
  TableRec* l = NewTable(kTableLookup, 2, 3, "L");
  l->Columns[0].Title = "T\r[C]";
  l->Columns[1].Title = "Ratio";  // no units to convert from
  for (int c : {0, 1}) {
    l->Columns[static_cast<size_t>(c)].AltUnits = "F";
    l->Columns[static_cast<size_t>(c)].ShowAltUnits = true;
    l->Columns[static_cast<size_t>(c)].LForm = oneDecimal;
  }
  l->Columns[2].isStrVar = true;
  l->Columns[2].LForm.Style = DecStyle::StrVar;
  l->SetCell(1, 1, 100.0);
  l->SetCell(1, 2, 5.0);
  l->SetStringCell(1, 3, "water");

  // Presetting an error makes both kinds of interference visible: a view that cleared ErrorState
  // and one that replaced it.
  SetError(kMsgCancelled);  // held by the command that is running
  struct Case {
    const char* what;
    int kind;
    const TableRec* t;
    int row, col;
    std::string text, alt;
    bool input;
    int error;
  };
  // Both tables have 2 data rows, so row 3 is the readable sum row and row 4 is the first outside.
  // An empty Lookup cell still reports input.
  const Case cases[] = {
      {"entered, beside it in alternative units", kTableParametric, p, 1, 1, "100.0", "212.0", true, 0},
      {"computed", kTableParametric, p, 2, 1, "0.0", "32.0", false, 0},
      {"the sum row, not set", kTableParametric, p, 3, 1, "", "", false, 0},
      {"lookup value converted", kTableLookup, l, 1, 1, "100.0", "212.0", true, 0},
      {"no units: no alternative value", kTableLookup, l, 1, 2, "5.0", "", true, 0},
      {"string", kTableLookup, l, 1, 3, "water", "", true, 0},
      {"not set", kTableLookup, l, 2, 1, "", "", true, 0},
      {"row outside", kTableLookup, l, 4, 1, "", "", false, kMsgTableRowRange},
      {"column outside", kTableLookup, l, 1, 4, "", "", false, kMsgTableColRange},
  };
  for (const Case& c : cases) {
    const CellView v = ViewCell(c.kind, *c.t, c.row, c.col);
    EXPECT_EQ(v.Text, c.text) << c.what;
    EXPECT_EQ(v.AltText, c.alt) << c.what;
    EXPECT_EQ(v.Input, c.input) << c.what;
    EXPECT_EQ(v.Error, c.error) << c.what;
    EXPECT_EQ(ErrorState, kMsgCancelled) << c.what;
  }
  EXPECT_TRUE(l->Columns[1].ShowAltUnits);  // reading repairs nothing
}

TEST_F(TableModelTest, SetmyCellClearsRunsAndAdjustsSum) {
  FormatInfo().ShowSum = true;
  int a = AddVar("A"), b = AddVar("B");
  TableRec* t = NewParametricTable(2, {a, b}, "Table 1");
  CollectingMacroRecorder recorder;
  InstallMacroRecorder(&recorder);
  const std::vector<std::string>& lines = recorder.lines;
  MarkDocumentSaved();
  // An entry flag of 0 stores the value as a run would: no input flag and no macro line, though
  // the document still becomes changed.
  SetmyCell(1, 1, -1, 5.0, 1, 2, 0);   // computed by a run
  EXPECT_FALSE(t->IsInput(1, 2));
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(DocumentSaved());       // every edit marks the document changed
  // Typing an input makes the run's earlier results stale, so the computed cell in column 2 of the
  // same row is emptied. This edit records one macro line.
  SetmyCell(1, 1, 1, 2.0, 1, 1, 1);    // typed: clears the run's computed cells
  EXPECT_TRUE(t->IsInput(1, 1));
  EXPECT_FALSE(t->IsSet(1, 2));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Parametric['Table 1',1,1]=", 0), 0u);
  t->SetCell(2, 1, 3.0);
  // SetCell leaves the sum row alone, so it is filled explicitly to 2 + 3 = 5 before the next edit
  // adjusts it.
  t->FillSumAvg(1);
  EXPECT_EQ(t->Cell(3, 1), 5.0);
  // Replacing 3 by 4 in run 2 moves the sum from 5 to 6.
  SetmyCell(1, 1, 1, 4.0, 2, 1, 1);    // sum adjusted
  EXPECT_EQ(t->Cell(3, 1), 6.0);
  ClearError();
  EXPECT_FALSE(SetmyCell(1, 1, 1, 4.0, 7, 1, 1));
  EXPECT_EQ(ErrorState, kMsgTableRowRange);
  ClearError();
  EXPECT_FALSE(SetmyCell(1, 1, 1, 4.0, 1, 3, 1));
  EXPECT_EQ(ErrorState, kMsgTableColRange);
  // The recorder is a local object, so it has to be detached before it goes out of scope.
  InstallMacroRecorder(nullptr);
  MarkDocumentSaved();
  FormatInfo().ShowSum = false;
}

TEST_F(TableModelTest, IntegralTableIsReplacedAndGrown) {
  TableRec* t = MakeIntegralTable("Main", 3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->RowCount(), 21);
  // Dropping the 21 starting rows makes the first appended row number 1.
  t->SetRowCount(0);
  int r = t->AppendRow();
  EXPECT_EQ(r, 1);
  t->SetCell(1, 1, 0.5, false);
  EXPECT_EQ(IntegralTable("MAIN"), t);
  // The name matches ignoring case, so the old table is deleted and the count stays 1. The pointer
  // t dangles from here on; only t2 may be used.
  TableRec* t2 = MakeIntegralTable("main", 2);
  EXPECT_EQ(TableCount(kTableIntegral), 1);
  EXPECT_EQ(t2->ColumnCount(), 2);
  EXPECT_TRUE(ClearIntegralTable("Main"));
  EXPECT_FALSE(ClearIntegralTable("Other"));
}

TEST_F(TableModelTest, ArraysTableFromBlockVariables) {
  for (int i = 0; i <= 4; ++i) AddVar("X[" + std::to_string(i) + "]", i * 10.0, "m");
  // Each element holds i × j, so a value read back shows which element landed in the cell.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) AddVar("T[" + std::to_string(i) + "," + std::to_string(j) + "]", i * j);
  // All in use, as a solve leaves them, but an array the equations no
  // longer use (not referenced by the last compile).
  for (VariableRec& v : MainBlock().Variable) v.InUse = -1;
  // Added after the loop above, so it does not get the in-use mark and must yield no column.
  AddVar("Old[1]", 7);
  TableRec* t = BuildArraysTableForBlock(MainBlock(), "Main");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->MinArrayNumber, 0);
  // The smallest first index is 0 and the largest is 4, giving 5 rows; an element's row is its
  // first index minus the minimum plus 1, so X[4] is in row 5.
  EXPECT_EQ(t->RowCount(), 5);
  int x = t->ColumnIndex("X[i]");
  ASSERT_GT(x, 0);
  EXPECT_EQ(t->Cell(1, x), 0.0);
  EXPECT_EQ(t->Cell(5, x), 40.0);
  EXPECT_EQ(t->ColumnUnits(x), "m");
  int t2 = t->ColumnIndex("T[i,2]");
  ASSERT_GT(t2, 0);
  EXPECT_EQ(t->Cell(4, t2), 6.0);  // T[3,2]: row of index 3 (min index 0)
  EXPECT_FALSE(t->IsSet(1, t2));   // no T[0,2]
  EXPECT_EQ(t->ColumnIndex("Old[i]"), 0);
}

TEST_F(TableModelTest, ArraysSortPutsIndexTwoBeforeTen) {
  TableRec* t = NewTable(kTableArrays, 1, 3, "Main");
  t->Columns[0].Title = "T[i,10]";
  t->Columns[1].Title = "A[i]";
  t->Columns[2].Title = "T[i,2]";
  // Sorting acts on the current Arrays table. Names compare first, which puts A before T; equal
  // names then compare by index as integers, so 2 precedes 10, where text order would reverse
  // them.
  SortArraysColumns();
  EXPECT_EQ(t->ColumnName(1), "A[i]");
  EXPECT_EQ(t->ColumnName(2), "T[i,2]");
  EXPECT_EQ(t->ColumnName(3), "T[i,10]");
  EXPECT_EQ(t->Columns[2].Column, 3);
}

TEST_F(TableModelTest, DuplicateIsLastTabWithSameValues) {
  TableRec* t = NewTable(kTableLookup, 2, 1, "Data");
  t->SetCell(2, 1, 4.0);
  t->Columns[0].Equation = "eq";
  TableRec* d = DuplicateCurrentTable(kTableLookup);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Name, "Data (copy)");
  EXPECT_EQ(d->ID, 2);
  EXPECT_EQ(d->Cell(2, 1), 4.0);
  // The column's Equation is not carried over to the duplicate, although its cell values are.
  EXPECT_EQ(d->Columns[0].Equation, "");
}

}  // namespace
}  // namespace zor
