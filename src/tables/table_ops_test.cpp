/*
 * Checks the table commands against small tables whose results can be worked out by hand. The
 * tests build a table, run a command from table_ops.cpp and read back cells, counts, the error
 * state or the alert text. Commands that take a kind work on the current table, so these tests
 * rely on the table just created being current. Where a question is expected, a headless alert
 * host stands in for the user and its OK lets the deletion go ahead.
 */
#include "core/handles.h"
#include "core/host.h"
#include "core/numformat.h"
#include "tables/table_model.h"
#include "tables/tables_test_support.h"

namespace zor {
namespace {

using testing_tables::TablesTest;
using TableOpsTest = TablesTest;

TEST_F(TableOpsTest, SortOneColumnPutsEmptyCellsLast) {
  TableRec* t = NewTable(kTableLookup, 5, 2, "L");
  const double v[] = {3, 1, kNotSet, 2, 5};
  // Column 2 holds 10 to 50 in row order, which shows whether a sort of column 1 moved it.
  for (int r = 1; r <= 5; ++r) {
    t->SetCell(r, 1, v[r - 1]);
    t->SetCell(r, 2, r * 10);
  }
  ASSERT_TRUE(SortTableRows(*t, 1, 1, 5, true, false));
  const double asc[] = {1, 2, 3, 5, kNotSet};
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(t->Cell(r, 1), asc[r - 1]) << r;
  EXPECT_EQ(t->Cell(1, 2), 10);  // "this column" leaves the others alone
  ASSERT_TRUE(SortTableRows(*t, 1, 1, 5, false, false));
  // Descending is the exact reverse of ascending, so the empty cell leads.
  const double desc[] = {kNotSet, 5, 3, 2, 1};
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(t->Cell(r, 1), desc[r - 1]) << r;
  // Values are moved as stored, to the last bit.
  t->SetCell(1, 1, 0.1 + 0.2);
  // The sum is slightly more than 0.3 as a double, so the exact comparison would fail if the sort
  // rounded or reformatted the value.
  SortTableRows(*t, 1, 1, 5, true, false);
  EXPECT_EQ(t->Cell(1, 1), 0.1 + 0.2);
  EXPECT_EQ(t->Cell(2, 1), 1);
}

TEST_F(TableOpsTest, SortAllColumnsMovesWholeRowsInRange) {
  TableRec* t = NewTable(kTableLookup, 5, 3, "L");
  const double key[] = {9, 4, 2, 3, 0};
  for (int r = 1; r <= 5; ++r) {
    t->SetCell(r, 1, r * 100);
    t->SetCell(r, 2, key[r - 1]);
    t->SetCell(r, 3, r);
  }
  // Keys 4, 2, 3 in rows 2 to 4 give the row order 3, 4, 2, so column 1 reads 300, 400, 200 there.
  // Rows 1 and 5 lie outside the range and keep 9 and 0, although 0 is the smallest key.
  ASSERT_TRUE(SortTableRows(*t, 2, 2, 4, true, true));
  const double k2[] = {9, 2, 3, 4, 0}, c1[] = {100, 300, 400, 200, 500};
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(t->Cell(r, 2), k2[r - 1]) << r;
    EXPECT_EQ(t->Cell(r, 1), c1[r - 1]) << r;
  }
  // Ranges of fewer than two rows, or reaching beyond the table.
  EXPECT_TRUE(SortTableRows(*t, 2, 4, 4, true, true));
  // The end is cut to row 5; keys 4 and 0 are already in descending order.
  EXPECT_TRUE(SortTableRows(*t, 2, 4, 999999, false, true));
  EXPECT_EQ(t->Cell(4, 2), 4);
  ClearError();
  EXPECT_FALSE(SortTableRows(*t, 7, 1, 5, true, true));
  EXPECT_EQ(ErrorState, kMsgTableColRange);
}

TEST_F(TableOpsTest, SortKeepsInputFlagsAndOrdersStrings) {
  int a = AddVar("A");
  TableRec* p = NewParametricTable(3, {a}, "Table 1");
  p->SetCell(1, 1, 3.0, true);
  // The only value that is not an input is also the smallest, so its flag must travel with it from
  // row 2 to row 1.
  p->SetCell(2, 1, 1.0, false);
  p->SetCell(3, 1, 2.0, true);
  SortTableRows(*p, 1, 1, 3, true, true);
  EXPECT_FALSE(p->IsInput(1, 1));
  EXPECT_TRUE(p->IsInput(3, 1));
  ResetStringTable();
  TableRec* s = NewTable(kTableLookup, 4, 1, "S");
  s->Columns[0].isStrVar = true;
  // "beta" is entered before "alpha" to tell sorting by text from sorting by order of entry. Row 3
  // stays empty and must end up in row 4.
  s->SetStringCell(1, 1, "beta");
  s->SetStringCell(2, 1, "alpha");
  s->SetStringCell(4, 1, "gamma");
  SortTableRows(*s, 1, 1, 4, true, true);
  EXPECT_EQ(s->StringCell(1, 1), "alpha");
  EXPECT_EQ(s->StringCell(3, 1), "gamma");
  EXPECT_FALSE(s->IsSet(4, 1));
}

TEST_F(TableOpsTest, InsertRowsAndLookupColumns) {
  HeadlessAlertHost alerts;
  InstallAlertHost(&alerts);
  TableRec* t = NewTable(kTableLookup, 4, 6, "Lookup 1");
  EXPECT_TRUE(InsertTableRows(kTableLookup, 3, 2));
  EXPECT_EQ(t->RowCount(), 7);
  EXPECT_FALSE(InsertTableRows(kTableLookup, -10, 0));  // asks message 416; OK deletes
  EXPECT_EQ(alerts.count, 1);
  EXPECT_EQ(TableCount(kTableLookup), 0);
  // The earlier pointer went with the deleted table, so a new one is needed.
  t = NewTable(kTableLookup, 2, 6, "Lookup 1");
  std::string name;
  // Only columns 4 to 6 follow column 3, so asking for five removes three.
  EXPECT_EQ(InsertLookupColumns(3, -5, name, ""), 1);
  EXPECT_EQ(t->ColumnCount(), 3);
  name.clear();
  EXPECT_EQ(InsertLookupColumns(0, 1, name, ""), 1);
  EXPECT_EQ(name, "'New 1'");
  // The backslash separates the name from the units.
  name = "Rho\\kg/m^3";
  EXPECT_EQ(InsertLookupColumns(4, 1, name, "F2"), 1);
  EXPECT_EQ(t->ColumnName(5), "Rho");
  EXPECT_EQ(t->ColumnUnits(5), "kg/m^3");
  EXPECT_EQ(t->Columns[4].LForm, (DecForm{DecStyle::FixedDecimal, 2}));
  EXPECT_EQ(InsertLookupColumns(0, 1500, name, ""), 0);
  EXPECT_NE(alerts.last_text.find("1500"), std::string::npos);
  // The host is a local object and must be uninstalled before it goes out of scope.
  InstallAlertHost(nullptr);
}

TEST_F(TableOpsTest, NewLookupTableNames) {
  NewTable(kTableLookup, 1, 1, "Lookup 1");
  NewTable(kTableLookup, 1, 1, "Lookup 3");
  // Two tables make "Lookup 3" the first proposal, which is taken, so the search from 1 finds the
  // gap.
  EXPECT_EQ(ProposeLookupTableName(), "Lookup 2");
  ClearError();
  EXPECT_EQ(NewLookupTable("   ", 20, 2), nullptr);
  EXPECT_EQ(ErrorState, kMsgBadTableName);
  ClearError();
  // Differs from an existing name only in case and must still be refused.
  EXPECT_EQ(NewLookupTable("lookup 3", 20, 2), nullptr);
  EXPECT_EQ(ErrorState, kMsgBadTableName);
  ClearError();
  TableRec* t = NewLookupTable("Lookup 2", 20, 2);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->RowCount(), 20);
}

TEST_F(TableOpsTest, ClearSelectionCases) {
  HeadlessAlertHost alerts;
  InstallAlertHost(&alerts);
  TableRec* t = NewTable(kTableLookup, 5, 3, "L");
  for (int r = 1; r <= 5; ++r) t->SetCell(r, 1, r);
  // Rows 2 to 3 across all columns: those rows go.
  ASSERT_TRUE(ClearSelection(kTableLookup, 1, 2, 3, 3));
  EXPECT_EQ(t->RowCount(), 3);
  EXPECT_EQ(t->Cell(2, 1), 4);
  // One whole column: deleted, the others renumbered.
  ASSERT_TRUE(ClearSelection(kTableLookup, 2, 1, 2, 3));
  EXPECT_EQ(t->ColumnCount(), 2);
  EXPECT_EQ(t->Columns[1].Column, 2);
  // Some cells: emptied.
  ASSERT_TRUE(ClearSelection(kTableLookup, 1, 1, 1, 1));
  EXPECT_FALSE(t->IsSet(1, 1));
  EXPECT_TRUE(Undo(kTableLookup));
  EXPECT_EQ(t->Cell(1, 1), 1);
  // Everything: asks message 393, OK deletes the table.
  ASSERT_TRUE(ClearSelection(kTableLookup, 1, 1, 2, 3));
  EXPECT_NE(alerts.last_text.find("Lookup table"), std::string::npos);
  EXPECT_EQ(TableCount(kTableLookup), 0);
  // Arrays tables are not cleared.
  TableRec* a = NewTable(kTableArrays, 1, 1, "Main");
  a->SetCell(1, 1, 2);
  EXPECT_FALSE(ClearSelection(kTableArrays, 1, 1, 1, 1));
  EXPECT_EQ(a->Cell(1, 1), 2);
  InstallAlertHost(nullptr);
}

}  // namespace
}  // namespace zor
