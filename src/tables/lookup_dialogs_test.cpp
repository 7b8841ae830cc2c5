// The Lookup column dialog's plan and OK, the New Lookup Table name rule and
// the TRACE table built from the trace arrays.
#include "tables/lookup_dialogs.h"

#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/varupkeep.h"
#include "tables/tables_test_support.h"

namespace zor {
namespace {

// Checks the column plan alone, then the whole OK action, table naming and the TRACE table against
// a real table model with a scripted alert host and a collecting macro recorder. Each test builds
// its tables with Table, sets alerts.answer where a question is expected, runs the call, and reads
// back titles, counts, the last alert text or the recorded lines. Table ids are positions in
// creation order, so they shift when an earlier table is deleted. Trace fills the global trace
// arrays, which TearDown clears.
class LookupDialogsTest : public testing_tables::TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    InstallAlertHost(&alerts);
    InstallMacroRecorder(&macro);
  }
  void TearDown() override {
    // The hosts are members of this fixture and were installed by pointer, so they are detached
    // before the fixture is destroyed.
    InstallAlertHost(nullptr);
    InstallMacroRecorder(nullptr);
    ClearTrace();
    TablesTest::TearDown();
  }
  // A Lookup table whose columns are titled C1..Cn.
  static TableRec* Table(const std::string& name, int cols, int rows = 3) {
    TableRec* t = NewTable(kTableLookup, rows, cols, name);
    for (int c = 1; c <= cols; ++c) t->Columns[c - 1].Title = "C" + std::to_string(c);
    return t;
  }
  static std::string Titles(const TableRec* t) {
    std::string s;
    // A space follows each title, the last one included, so expected strings end with a space.
    for (const TDataLink& c : t->Columns) s += c.Title + " ";
    return s;
  }
  HeadlessAlertHost alerts;
  CollectingMacroRecorder macro;
};

TEST_F(LookupDialogsTest, PositionButtonsPlaceTheColumns) {
  struct Case {
    bool insert;
    int where, col, n, nc;
    int pos, count;
  } cases[] = {
      {true, kColumnsAtLeft, 2, 1, 6, 0, 1},
      {true, kColumnsAtRight, 2, 3, 6, 6, 3},
      {true, kColumnsAfter, 4, 2, 6, 4, 2},
      {true, kColumnsAfter, 9, 1, 6, 6, 1},    // after a column past the end: at the right
      {false, kColumnsAfter, 3, 5, 6, 3, -3},  // only the columns after column 3 go
      {false, kColumnsAtRight, 2, 2, 6, 4, -2},
      {false, kColumnsAtRight, 2, 9, 6, 0, -6},
      {false, kColumnsAtLeft, 2, 4, 4, 0, -4},
  };
  for (const Case& c : cases) {
    // The braces fill the request in field order: doInsert, where, col, ncols.
    LookupColumnsRequest r{c.insert, c.where, c.col, c.n};
    const LookupColumnsPlan p = PlanLookupColumns(r, c.nc);
    EXPECT_EQ(p.pos, c.pos) << c.insert << c.where << c.n;
    EXPECT_EQ(p.count, c.count) << c.insert << c.where << c.n;
  }
  // Deleting 4 of 4 leaves 0 columns; deleting after column 3 of 6 is cut to 3 and leaves 3.
  EXPECT_TRUE(PlanLookupColumns({false, kColumnsAtLeft, 2, 4}, 4).DeletesAll(4));
  EXPECT_FALSE(PlanLookupColumns({false, kColumnsAfter, 3, 5}, 6).DeletesAll(6));
}

TEST_F(LookupDialogsTest, DeletingPastTheEndKeepsTheColumnsBeforeThePosition) {
  Table("Lookup 1", 3);
  TableRec* t = Table("Lookup 2", 6);
  // Table 1 is made current first, so the later check shows that the call itself switched to table
  // 2.
  SelectTable(kTableLookup, 1);
  EXPECT_EQ(ApplyLookupColumns(2, {false, kColumnsAfter, 3, 5}), LookupColumnsOutcome::Changed);
  EXPECT_EQ(CurrentTableID(kTableLookup), 2);
  EXPECT_EQ(Titles(t), "C1 C2 C3 ");
  EXPECT_EQ(alerts.count, 0);
  EXPECT_TRUE(macro.lines.empty());  // deletions record nothing
}

TEST_F(LookupDialogsTest, InsertingOneColumnAtTheLeftRecordsItsMacroLine) {
  TableRec* t = Table("Lookup 1", 2);
  // An empty request means the defaults: insert one column at the left, so pos is 0.
  ASSERT_EQ(ApplyLookupColumns(1, {}), LookupColumnsOutcome::Changed);
  EXPECT_EQ(Titles(t), "New 1 C1 C2 ");
  ASSERT_EQ(macro.lines.size(), 1u);
  EXPECT_EQ(macro.lines[0], "InsertLookupColumn 'Lookup 1' 0 'New 1'");
  // Two columns at the right: no macro line.
  ASSERT_EQ(ApplyLookupColumns(1, {true, kColumnsAtRight, 2, 2}), LookupColumnsOutcome::Changed);
  // The table had 3 columns after the first insertion, and 2 more make 5.
  EXPECT_EQ(t->ColumnCount(), 5);
  EXPECT_EQ(macro.lines.size(), 1u);
}

TEST_F(LookupDialogsTest, DeletingEveryColumnAsksBeforeTheTableGoes) {
  Table("Lookup 1", 4);
  Table("Lookup 2", 2);
  alerts.answer = kModalCancel;
  // The plan is pos 0, count -4 on 4 columns, which leaves none and so triggers the question.
  EXPECT_EQ(ApplyLookupColumns(1, {false, kColumnsAtLeft, 2, 4}), LookupColumnsOutcome::Kept);
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgDeleteTableQuestion));
  EXPECT_EQ(TableByID(kTableLookup, 1)->ColumnCount(), 4);
  alerts.answer = kModalOk;
  EXPECT_EQ(ApplyLookupColumns(1, {false, kColumnsAtLeft, 2, 4}), LookupColumnsOutcome::TableDeleted);
  ASSERT_EQ(TableCount(kTableLookup), 1);
  // The second table has moved up to id 1 and become current.
  EXPECT_EQ(CurrentTable(kTableLookup)->Name, "Lookup 2");
  // The only table: it goes, and the kind is left without tables.
  EXPECT_EQ(ApplyLookupColumns(1, {false, kColumnsAtRight, 2, 7}), LookupColumnsOutcome::TableDeleted);
  EXPECT_EQ(TableCount(kTableLookup), 0);
  // Id 1 no longer names a table, so the call fails before it plans anything.
  EXPECT_EQ(ApplyLookupColumns(1, {}), LookupColumnsOutcome::Failed);
}

TEST_F(LookupDialogsTest, TooManyColumnsAreRefusedWithMessage417) {
  // One below the limit plus 2 columns is one too many.
  Table("Lookup 1", kMaxLookupColumns - 1);
  alerts.answer = 0;
  EXPECT_EQ(ApplyLookupColumns(1, {true, kColumnsAtRight, 2, 2}), LookupColumnsOutcome::Failed);
  // The insertion is refused as a whole: not even the one column that would fit is added.
  EXPECT_EQ(TableByID(kTableLookup, 1)->ColumnCount(), kMaxLookupColumns - 1);
  EXPECT_NE(alerts.last_text.find("1500 columns for a Lookup Table"), std::string::npos) << alerts.last_text;
}

TEST_F(LookupDialogsTest, NewLookupTableNamesFillTheFirstGapAndRefuseDuplicates) {
  Table("Lookup 1", 2);
  Table("Lookup 3", 2);
  EXPECT_EQ(ProposeLookupTableName(), "Lookup 2");
  // Blank and empty names are refused, and duplicates are found whatever their letter case.
  for (const char* bad : {"   ", "", "lookup 3", "LOOKUP 1"}) {
    // The error is cleared on each pass, so a code left by the previous name cannot satisfy the
    // check.
    ClearError();
    EXPECT_EQ(NewLookupTable(bad, 20, 2), nullptr) << bad;
    EXPECT_EQ(ErrorState, kMsgBadTableName) << bad;
  }
  EXPECT_EQ(LoadMessage(kMsgBadTableName),
            "The table name provided is either illegal or it duplicates an existing Lookup Table name.");
  ClearError();
  TableRec* t = NewLookupTable("Lookup 2", 9000, 1500);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->NR, 9000);
  EXPECT_EQ(t->ColumnCount(), 1500);
  EXPECT_EQ(CurrentTable(kTableLookup), t);
}

// Traces as the solver leaves them: element 0 = values stored + 1 + block / 10000.
void Trace(const std::vector<int>& vars, const std::vector<std::vector<double>>& values,
           const std::vector<int>& blocks) {
  // StartTrace comes first because the loop writes into the arrays by index.
  StartTrace(vars, 50);
  for (size_t i = 0; i < vars.size(); ++i) {
    auto& a = TraceArrays[i];
    for (size_t j = 0; j < values[i].size(); ++j) a[j + 1] = values[i][j];
    // Four values from block 3 store 5.0003: the next free element is 5 and the fraction holds the
    // block.
    a[0] = static_cast<double>(values[i].size() + 1) + blocks[i] / 10000.0;
  }
}

TEST_F(LookupDialogsTest, TraceTableHoldsTheIterationsOfEachTracedVariable) {
  const int x = AddVar("x"), y = AddVar("Y_2");
  Table("Lookup 1", 2);
  // The headers become 5.0003 and 3.0012, so x has 4 values and Y_2 has 2.
  Trace({x, y}, {{1, 1.5, 1.75, 1.875}, {10, 20}}, {3, 12});
  TableRec* t = BuildTraceTable();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Name, "TRACE");
  EXPECT_EQ(CurrentTable(kTableLookup), t);
  // The longest trace sets the row count, and the iteration column makes 3 columns for 2
  // variables.
  ASSERT_EQ(t->NR, 4);
  ASSERT_EQ(t->ColumnCount(), 3);
  EXPECT_EQ(t->Columns[0].Title, "Iteration");
  EXPECT_EQ(t->Columns[1].Title, "x\rBlk 3");
  EXPECT_EQ(t->Columns[2].Title, "Y_2\rBlk 12");
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(t->Cell(r, 1), r);
  EXPECT_EQ(t->Cell(4, 2), 1.875);
  EXPECT_EQ(t->Cell(2, 3), 20);
  // Unfilled rows must stay unset rather than read as 0, which would look like an iteration value.
  EXPECT_FALSE(t->IsSet(3, 3));  // past y's count
  EXPECT_FALSE(t->IsSet(4, 3));

  // Again (a second solution): one TRACE table, the second solution's values.
  Trace({y}, {{7, 8, 9}}, {1});
  TableRec* again = BuildTraceTable();
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(TableCount(kTableLookup), 2);
  EXPECT_EQ(TableByID(kTableLookup, 1)->Name, "Lookup 1");
  // The old TRACE was deleted before the new one was added, so the new table takes id 2 again.
  EXPECT_EQ(TableByID(kTableLookup, 2), again);
  EXPECT_EQ(again->ColumnCount(), 2);
  EXPECT_EQ(again->Cell(3, 2), 9);

  // Nothing traced: the old table goes and none is made.
  ClearTrace();
  // The old table is removed before the check for traced variables, so a null result still leaves
  // no outdated TRACE behind.
  EXPECT_EQ(BuildTraceTable(), nullptr);
  EXPECT_EQ(TableCount(kTableLookup), 1);
}

}  // namespace
}  // namespace zor
