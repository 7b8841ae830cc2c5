// The Parametric table dialogs without a screen: the fill rules, the column
// equation's translation, the table choice box, the offered variables, New
// Parametric Table and Insert/Delete Variables, Alter Values over Parametric
// tables, and Insert or Delete Runs and Rows.
#include "tables/table_dialogs.h"

#include <gtest/gtest.h>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/numformat.h"
#include "core/options.h"
#include "tables/column_fill.h"
#include "tables/tables_test_support.h"

namespace zor {
namespace {

using testing_tables::TablesTest;

// Reads rows 1 to NR, so the sum row at NR + 1 stays out. Unset cells come through as kNotSet,
// which lets a whole column be compared with one vector.
std::vector<double> Column(const TableRec& t, int col) {
  std::vector<double> v;
  for (int r = 1; r <= t.NR; ++r) v.push_back(t.Cell(r, col));
  return v;
}

// Each case is a fill, its first and last row, and the values wanted. Both rows count: 10 to 20
// over rows 1..5 has four steps of 2.5. The lone row 3..3 gets the first value.
TEST(ColumnFillTest, RulesAndPatternsGiveTheSpecifiedSeries) {
  using P = FillPattern;
  struct Case {
    ColumnFill f;
    int a, b;
    std::vector<double> want;
  } cases[] = {
      {{IncType::LastValue, 10, 20}, 1, 5, {10, 12.5, 15, 17.5, 20}},
      {{IncType::LastValuelog, 1, 1000}, 1, 4, {1, 10, 100, 1000}},
      {{IncType::Increment, 0, 1, P::Repeat, 3}, 1, 6, {0, 1, 2, 0, 1, 2}},
      {{IncType::Increment, 0, 5, P::Apply, 2}, 1, 6, {0, 0, 5, 5, 10, 10}},
      {{IncType::Multiplier, 1, 2}, 2, 4, {1, 2, 4}},
      {{IncType::Multiplier, 1, 2, P::Repeat, 2}, 1, 4, {1, 2, 1, 2}},
      {{IncType::LastValue, 5, 9}, 3, 3, {5}},
      // A repeated pattern from 0 to 10 over 3 rows keeps its own step even
      // when fewer rows than the pattern are filled.
      {{IncType::LastValue, 0, 10, P::Repeat, 3}, 1, 2, {0, 5}},
      {{IncType::LastValue, 0, 10, P::Repeat, 3}, 1, 7, {0, 5, 10, 0, 5, 10, 0}},
      // Applying a pattern every 3 rows over rows 1..7: two steps from 0 to 10.
      {{IncType::LastValue, 0, 10, P::Apply, 3}, 1, 7, {0, 0, 0, 5, 5, 5, 10}},
      // Fewer rows than one pattern: no step at all, never a division by zero.
      {{IncType::LastValue, 0, 10, P::Apply, 5}, 1, 3, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = ColumnFillValues(c.f, c.a, c.b);
    // Asserted rather than expected, because the loop below indexes want up to the length of got.
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-9) << i;
  }
  // A last row before the first gives an empty series, not an error.
  EXPECT_TRUE(ColumnFillValues({IncType::LastValue, 0, 1}, 5, 4).empty());
  // The row that ends a span holds the last value exactly, in every pattern.
  for (const ColumnFill& f : {ColumnFill{IncType::LastValue, 10, 0}, ColumnFill{IncType::LastValue, 0.1, 0.7},
                              ColumnFill{IncType::LastValuelog, 0.3, 0.7},
                              ColumnFill{IncType::LastValue, 0.1, 0.7, FillPattern::Repeat, 7},
                              ColumnFill{IncType::LastValue, 0.1, 0.7, FillPattern::Apply, 3}}) {
    // 22 rows suit both patterns. With Apply 3 they make seven groups of three and one row more,
    // so row 22 opens the group that holds the last value. With Repeat 7 a cycle ends at row 7,
    // which is v[6], while row 22 starts a new cycle.
    const std::vector<double> v = ColumnFillValues(f, 1, 22);
    // Compared exactly, not with EXPECT_NEAR: adding steps from 0.1 may miss 0.7 by a rounding
    // error, and the end row must not.
    EXPECT_EQ(f.pattern == FillPattern::Repeat ? v[6] : v.back(), f.second);
  }
}

// The arguments are the equation, the table name, the number of columns, the row being worked out
// and the result. A plain #1 in row 4 therefore reads row 4 of column 1.
TEST(ColumnEquationTest, ReferencesBecomeLookupCalls) {
  std::string out;
  ASSERT_TRUE(TranslateColumnEquation("#1 * 2", "L", 3, 4, out));
  EXPECT_EQ(out, "LOOKUP('L',4,1)*2");
  // #R stands for the row being filled. Row 5 with [#R-1] gives the text 5-1, which is left for
  // the later evaluation.
  ASSERT_TRUE(TranslateColumnEquation("#1[#R-1]+#2", "Data", 3, 5, out));
  EXPECT_EQ(out, "LOOKUP('Data',5-1,1)+LOOKUP('Data',5,2)");
  // A row in brackets replaces the current one: row 2 is read although row 1 is filled. Names come
  // out in upper case, while the quoted table name above keeps its case.
  ASSERT_TRUE(TranslateColumnEquation("sin(#3[2])+x", "L", 3, 1, out));
  EXPECT_EQ(out, "SIN(LOOKUP('L',2,3))+X");
  // With three columns, 9 is too high and 0 too low, and a # without digits names no column. The
  // error is cleared before each case so that one failure cannot pass for the next.
  for (const char* bad : {"#9", "#0+1", "#+1", "2*#"}) {
    ClearError();
    EXPECT_FALSE(TranslateColumnEquation(bad, "L", 3, 1, out)) << bad;
    EXPECT_EQ(ErrorState, kMsgBadColumnNumber) << bad;
    // The message is given the number of columns the table has, not the number that was asked for.
    EXPECT_EQ(Placeholder[1], "3");
  }
  ClearError();
}

// Puts a scripted alert host and a collecting macro recorder in place of the real ones, so tests
// can choose the answer to a question and read back the recorded lines.
class TableDialogsTest : public TablesTest {
 protected:
  // The sum row is switched off before a test makes tables, because SyncGridCounts adds a row to
  // the grid for it.
  void SetUp() override {
    TablesTest::SetUp();
    FormatInfo().ShowSum = false;
    InstallAlertHost(&alerts);
    InstallMacroRecorder(&recorder);
  }
  // The hosts are taken out here because alerts and recorder are members of the fixture and die
  // with it; the installed pointers would outlive them. ShowSum is reset since one test turns it
  // on.
  void TearDown() override {
    InstallAlertHost(nullptr);
    InstallMacroRecorder(nullptr);
    FormatInfo().ShowSum = false;
    TablesTest::TearDown();
  }
  static std::vector<std::string> Names(const std::vector<VarEntry>& l) {
    std::vector<std::string> n;
    for (const VarEntry& e : l) n.push_back(e.name);
    return n;
  }
  static std::vector<std::string> Titles(const TableRec& t) {
    std::vector<std::string> n;
    for (const TDataLink& c : t.Columns) n.push_back(c.Name());
    return n;
  }
  HeadlessAlertHost alerts;
  CollectingMacroRecorder recorder;
};

TEST_F(TableDialogsTest, TableChoiceSummaryAndClicks) {
  NewTable(kTableParametric, 3, 1, "T1");
  NewTable(kTableParametric, 3, 1, "T2");
  NewTable(kTableParametric, 3, 1, "T3");
  // Making a table leaves it current, so table 3 is current until this call. Fill takes the
  // current table as the chosen one, hence the summary T2.
  SelectTable(kTableParametric, 2);
  TableChoice c;
  c.Fill(kTableParametric);
  EXPECT_EQ(c.Count(), 4);
  EXPECT_EQ(c.Text(0), "All Parametric Tables");
  EXPECT_EQ(c.State(0), kChoiceAll);
  EXPECT_EQ(c.Summary(), "T2");
  // With Shift the click adds T3 to T2; without it T3 would be chosen alone.
  c.Click(3, true);
  EXPECT_EQ(c.Summary(), "2 (of 3) tables selected");
  c.Click(0, false);
  EXPECT_EQ(c.Summary(), "All (3) tables selected");
  c.Click(1, false);
  EXPECT_EQ(c.Summary(), "T1");
  // Toggling the single chosen entry leaves nothing chosen, a state the box permits and describes
  // in words.
  c.Click(1, true);
  EXPECT_EQ(c.Summary(), "none of the tables is selected");
  EXPECT_EQ(c.ChosenCount(), 0);
}

TEST_F(TableDialogsTest, OfferedVariablesLeaveOutHiddenNamesAndFollowComplexMode) {
  AddVar("Y");
  AddVar("X");
  AddVar("A[1]");
  AddVar("@Hidden");
  const int calc = AddVar("CalcOnly");
  // InUse -9 marks a variable that the equations did not make, so it is left out like the name
  // beginning with @.
  MainBlock().Var(calc).InUse = -9;
  EXPECT_EQ(Names(OfferedVariables(MainBlock(), true, {})), (std::vector<std::string>{"A[1]", "X", "Y"}));
  EXPECT_EQ(Names(OfferedVariables(MainBlock(), false, {})), (std::vector<std::string>{"X", "Y"}));
  ResetBlocks();
  AddVar("P_r");
  AddVar("P_i");
  AddVar("Z_r");
  AddVar("Z_i");
  MainBlock().doComplex = true;
  // P is declared real: P_i is dropped and P_r offered as P. Z is not declared, so both its parts
  // stay, in name order.
  EXPECT_EQ(Names(OfferedVariables(MainBlock(), true, {"P"})), (std::vector<std::string>{"P", "Z_i", "Z_r"}));
}

TEST_F(TableDialogsTest, NewTableTakesTheListRunsAndATrimmedUniqueName) {
  const int x = AddVar("X"), y = AddVar("Y");
  AddVar("Z");
  NewParametricTable(2, {x}, "Table 1");
  NewParametricTable(2, {y}, "Mine");
  // Two tables exist already, which makes the proposed name Table 3.
  NewTableModel m;
  m.Activate();
  EXPECT_EQ(m.NameText, "Table 3");
  // A name is proposed but the table list is still empty.
  EXPECT_FALSE(m.OkEnabled());
  // Y goes in before X to show that the order of adding sets the column order, not the name order.
  m.SelectVar("Y");
  m.Add();
  m.SelectVar("X");
  m.Add();
  EXPECT_EQ(Names(m.TableList), (std::vector<std::string>{"Y", "X"}));
  EXPECT_EQ(Names(m.VarList), (std::vector<std::string>{"Z"}));
  // Blanks alone trim to an empty name, so OK refuses and the table count below stays at 2.
  m.NameText = "   ";
  EXPECT_EQ(m.Ok(), NewTableModel::Focus::Name);
  EXPECT_EQ(TableCount(kTableParametric), 2);
  m.NameText = "  T  ";
  m.RunsText = "5";
  ASSERT_EQ(m.Ok(), NewTableModel::Focus::None);
  m.Close();
  TableRec* t = CurrentTable(kTableParametric);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Name, "T");
  EXPECT_EQ(t->NR, 5);
  EXPECT_EQ(t->FirstR, 1);
  EXPECT_EQ(t->LastR, 5);
  EXPECT_EQ(Titles(*t), (std::vector<std::string>{"Y", "X"}));
  ASSERT_EQ(recorder.lines.size(), 1u);
  // Each variable name is followed by a blank in the recorded line, which explains the one at its
  // end.
  EXPECT_EQ(recorder.lines[0], "NewTable 'T'  Runs=5 Y X ");
  // A name in use gets "(copy)", then a number.
  EXPECT_EQ(UniqueTableName(kTableParametric, "mine"), "mine(copy)");
  // Taking the first copy name forces the counter, which starts at 2. The search ignores case, yet
  // the answer keeps the case of the name passed in.
  NewParametricTable(1, {x}, "Mine(copy)");
  EXPECT_EQ(UniqueTableName(kTableParametric, "MINE"), "MINE(copy)2");
  // The run box.
  for (auto [text, runs] : std::vector<std::pair<const char*, int>>{
           {"5", 5}, {"0", 1}, {"-3", 1}, {"1000000", 999999}, {"abc", 1}, {"", 1}, {"12.7", 12}})
    EXPECT_EQ(NewTableModel::ParseRuns(text), runs) << text;
}

TEST_F(TableDialogsTest, InsertModeListsExistingArrayColumnsAndInsertsAtThePosition) {
  const int a = AddVar("A"), b = AddVar("B"), e = AddVar("E[1]");
  AddVar("C");
  NewParametricTable(3, {a, b, e}, "Table 1");
  NewTableModel m;
  m.InsertVars = true;
  // Hiding array elements affects what is offered, not what the table has: E[1] must stay in the
  // table list, or Apply would drop that column.
  m.ShowArrayVars = false;
  m.AddAfterColumn = 0;  // "Insert Column to the Left" on column 1
  m.Activate();
  EXPECT_EQ(Names(m.TableList), (std::vector<std::string>{"A", "B", "E[1]"}));
  EXPECT_EQ(Names(m.VarList), (std::vector<std::string>{"C"}));
  m.SelectVar("C");
  m.Add();
  // Position 0 lies before the first column, so C comes to the front.
  EXPECT_EQ(Names(m.TableList), (std::vector<std::string>{"C", "A", "B", "E[1]"}));
  m.Cancel();
  m.Close();

  // Cancel without Apply leaves the document as it was.
  MarkDocumentSaved();
  // Making the table marked the document changed, so it is marked saved first; the check at the
  // end then shows the effect of this dialog alone.
  NewTableModel c;
  c.InsertVars = true;
  c.Activate();
  c.Cancel();
  c.Close();
  EXPECT_TRUE(DocumentSaved());

  NewTableModel r;
  r.InsertVars = true;
  r.AddAfterColumn = 3;  // "to the Right" on the last column
  r.Activate();
  r.SelectVar("C");
  r.Add();
  EXPECT_EQ(Names(r.TableList), (std::vector<std::string>{"A", "B", "E[1]", "C"}));
}

// B is column 2 of Table 1 but column 1 of Table 2. Giving both the list B, D shows that data
// follows the variable and not the column position.
TEST_F(TableDialogsTest, ApplyKeepsColumnsByVariableAndCancelRestoresEverything) {
  const int A = AddVar("A"), B = AddVar("B"), C = AddVar("C"), D = AddVar("D");
  TableRec* t1 = NewParametricTable(3, {A, B}, "Table 1");
  TableRec* t2 = NewParametricTable(4, {B, C}, "Table 2");
  TableRec* t3 = NewParametricTable(2, {A}, "Table 3");
  t1->SetCell(1, 1, 1.0);
  t1->SetCell(2, 2, 2.0);
  t2->SetCell(3, 1, 3.0);
  t2->SetCell(4, 2, 4.0);
  // Table 3 is current after its creation; selecting Table 1 makes it both the chosen table and
  // the one Close must return to.
  SelectTable(kTableParametric, 1);
  NewTableModel m;
  m.InsertVars = true;
  m.Activate();
  EXPECT_EQ(m.Choice.Summary(), "Table 1");
  m.Choice.Click(2, true);
  EXPECT_EQ(m.Choice.Summary(), "2 (of 3) tables selected");
  m.SelectTableVar("A");
  m.Remove();
  m.SelectVar("D");
  m.Add();
  ASSERT_EQ(Names(m.TableList), (std::vector<std::string>{"B", "D"}));
  // A variable's display format changes while the dialog is open (the
  // column properties), and Cancel gives it back.
  const DecForm held = MainBlock().Var(B).DisplayF;
  MainBlock().Var(B).DisplayF = {DecStyle::FixedDecimal, 1};
  m.Apply();
  EXPECT_EQ(Titles(*t1), (std::vector<std::string>{"B", "D"}));
  EXPECT_EQ(Titles(*t2), (std::vector<std::string>{"B", "D"}));
  EXPECT_EQ(Titles(*t3), (std::vector<std::string>{"A"}));
  // The value was stored in column 2; it has moved to column 1 along with B.
  EXPECT_EQ(t1->Cell(2, 1), 2.0);
  EXPECT_EQ(t2->Cell(3, 1), 3.0);
  // D is new to the table, so its cells start empty.
  EXPECT_FALSE(t1->IsSet(1, 2));
  EXPECT_EQ(t1->Columns[1].VarNo, D);
  EXPECT_EQ(t2->NR, 4);
  m.Apply();  // twice changes nothing more
  EXPECT_EQ(Titles(*t2), (std::vector<std::string>{"B", "D"}));
  m.Cancel();
  m.Close();
  EXPECT_EQ(Titles(*t1), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(Titles(*t2), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(t1->Cell(1, 1), 1.0);
  EXPECT_EQ(t2->Cell(4, 2), 4.0);
  EXPECT_EQ(t1->ColumnCount(), 2);
  EXPECT_EQ(MainBlock().Var(B).DisplayF, held);
  EXPECT_EQ(CurrentTableID(kTableParametric), 1);
}

TEST_F(TableDialogsTest, CancelRestoresMoreThanAHundredTables) {
  const int A = AddVar("A");
  AddVar("B");
  for (int i = 1; i <= 101; ++i) NewParametricTable(2, {A}, "T" + std::to_string(i));
  NewTableModel m;
  m.InsertVars = true;
  m.Activate();
  m.Choice.Click(0, false);
  m.SelectVar("B");
  m.Add();
  m.Apply();
  EXPECT_EQ(TableByID(kTableParametric, 101)->ColumnCount(), 2);
  m.Cancel();
  // Every table is checked, so a limit on the number of snapshots would show up as a table that
  // keeps two columns.
  for (int i = 1; i <= 101; ++i) EXPECT_EQ(TableByID(kTableParametric, i)->ColumnCount(), 1) << i;
}

// Goes from a linear fill through a logarithmic one to the refusals, each on the values the step
// before left, so the order of the blocks matters.
TEST_F(TableDialogsTest, AlterParametricValuesLinearLogAndRefusals) {
  const int X = AddVar("X"), Y = AddVar("Y");
  TableRec* t = NewParametricTable(5, {X, Y}, "Table 1");
  // Stored as computed, not as input. Changing X makes these results out of date, so the fill has
  // to clear them.
  for (int r = 1; r <= 5; ++r) t->SetCell(r, 2, 100 + r, false);  // computed
  AlterParamModel m;
  m.Activate();
  EXPECT_EQ(m.Columns, (std::vector<std::string>{"X", "Y"}));
  m.FirstRun = 1;
  m.LastRun = 5;
  m.FirstValue = "0";
  m.IncOrLast = "10";
  ASSERT_EQ(m.FillTable(), AlterParamModel::Focus::None);
  // Five runs have four steps: (10 - 0) / 4 = 2.5.
  EXPECT_EQ(Column(*t, 1), (std::vector<double>{0, 2.5, 5, 7.5, 10}));
  for (int r = 1; r <= 5; ++r) {
    EXPECT_TRUE(t->IsInput(r, 1));
    EXPECT_FALSE(t->IsSet(r, 2)) << r;  // the computed cells of the run are cleared
  }
  // From 1 to 1000 over four runs the factor is the cube root of 1000, so run 2 holds 10 and run 4
  // holds 1000.
  m.Rule = IncType::LastValuelog;
  m.LastRun = 4;
  m.FirstValue = "1";
  m.IncOrLast = "1000";
  ASSERT_EQ(m.FillTable(), AlterParamModel::Focus::None);
  EXPECT_NEAR(t->Cell(2, 1), 10, 1e-9);
  EXPECT_NEAR(t->Cell(4, 1), 1000, 1e-9);
  // A logarithmic series cannot start from a negative number, and x1 further down is no number at
  // all; both point to the first value.
  m.FirstValue = "-1";
  EXPECT_EQ(m.FillTable(), AlterParamModel::Focus::FirstValue);
  m.FirstValue = "x1";
  EXPECT_EQ(m.FillTable(), AlterParamModel::Focus::FirstValue);
  m.FirstValue = "1";
  m.IncOrLast = "0";
  EXPECT_EQ(m.FillTable(), AlterParamModel::Focus::IncOrLast);
  // A logarithmic fill needs more than one run. IncOrLast is still 0 here, so the answer LastRun
  // also shows that the run range is checked first.
  m.FirstRun = 3;
  m.LastRun = 3;
  EXPECT_EQ(m.FillTable(), AlterParamModel::Focus::LastRun);
  // A last run before the first is refused under the linear rule too.
  m.LastRun = 2;
  m.Rule = IncType::LastValue;
  m.IncOrLast = "9";
  EXPECT_EQ(m.FillTable(), AlterParamModel::Focus::LastRun);
  // Runs 3 to 3 set run 3 alone.
  m.LastRun = 3;
  m.FirstValue = "5";
  // A single run takes the first value, 5; the 9 given as last value is not used.
  ASSERT_EQ(m.FillTable(), AlterParamModel::Focus::None);
  EXPECT_EQ(t->Cell(3, 1), 5);
  EXPECT_NEAR(t->Cell(2, 1), 10, 1e-9);
  // A last run above the table's runs is lowered; the run range follows.
  m.FirstRun = 1;
  m.LastRun = 50;
  // 50 is lowered to 5, so the last value lands in run 5 and LastR follows.
  ASSERT_EQ(m.FillTable(), AlterParamModel::Focus::None);
  EXPECT_EQ(t->LastR, 5);
  EXPECT_EQ(t->Cell(5, 1), 9);
  // Clear.
  m.Clear = true;
  ASSERT_EQ(m.FillTable(), AlterParamModel::Focus::None);
  EXPECT_FALSE(t->IsSet(1, 1));
  EXPECT_FALSE(t->IsInput(1, 1));
  // Cancel puts every value back.
  m.Cancel();
  m.Close();
  // Run 1 of X was empty when the model was made, so restored means unset here, while the computed
  // Y value 104 returns.
  EXPECT_FALSE(t->IsSet(1, 1));
  EXPECT_EQ(t->Cell(4, 2), 104);
}

TEST_F(TableDialogsTest, AlterParametricValuesOverTwoTablesAndAStringColumn) {
  const int X = AddVar("X"), Y = AddVar("Y"), S = AddVar("S$");
  // Must be set before the table is made, because NewParametricTable copies the flag into the
  // column at that moment.
  MainBlock().Var(S).isStringVar = true;
  TableRec* t1 = NewParametricTable(3, {X, Y, S}, "Table 1");
  TableRec* t2 = NewParametricTable(4, {Y, X}, "Table 2");
  SelectTable(kTableParametric, 1);
  AlterParamModel m;
  m.Activate();
  m.Choice.Click(0, false);
  // Entry 0 is X in the current table, while Table 2 has X as column 2; the column is matched by
  // variable there.
  m.SelectColumn(0);  // X
  m.FirstRun = 1;
  // Table 1 has only three runs and gets 1, 2, 3; Table 2 uses the full range of four.
  m.LastRun = 4;
  m.FirstValue = "1";
  m.IncOrLast = "1";
  m.Rule = IncType::Increment;
  ASSERT_EQ(m.FillTable(), AlterParamModel::Focus::None);
  EXPECT_EQ(Column(*t1, 1), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Column(*t2, 2), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_FALSE(t2->IsSet(1, 1));
  // A string column can only be cleared.
  m.SelectColumn(2);
  // Entry 2 is S$, counted from 0. Choosing it switches the model to clearing.
  EXPECT_TRUE(m.Clear);
  EXPECT_FALSE(m.SetValuesEnabled);
  m.Cancel();
  EXPECT_FALSE(t1->IsSet(1, 1));
  EXPECT_FALSE(t2->IsSet(4, 2));
}

TEST_F(TableDialogsTest, InsertAndDeleteLookupRows) {
  TableRec* t = NewTable(kTableLookup, 5, 1, "L");
  for (int r = 1; r <= 5; ++r) t->SetCell(r, 1, r);
  InsertRunsModel m(kTableLookup);
  EXPECT_EQ(m.Caption(), "Insert or Delete Lookup Table Rows");
  m.Open();
  m.NRows = 3;
  m.Where = kAfterRow;
  m.Row = 2;
  ASSERT_TRUE(m.Ok());
  m.Close();
  ASSERT_EQ(t->NR, 8);
  // Rows 1 and 2 stay, rows 3 to 5 are new, and the old rows 3 to 5 move down to 6 to 8.
  EXPECT_EQ(Column(*t, 1), (std::vector<double>{1, 2, kNotSet, kNotSet, kNotSet, 3, 4, 5}));
  // New Lookup rows count as input even while empty.
  EXPECT_TRUE(t->IsInput(3, 1));
  ASSERT_EQ(recorder.lines.size(), 1u);
  EXPECT_EQ(recorder.lines[0], "InsertLookupRows 'L' 2 3");
  // Undo after OK restores.
  ASSERT_TRUE(Undo(kTableLookup));
  // Open took the copy when the table had five rows.
  EXPECT_EQ(t->NR, 5);

  // Delete 5 after row 7 of 9: rows 8 and 9 go.
  t->SetRowCount(9);
  InsertRunsModel d(kTableLookup);
  d.Open();
  d.DoInsert = false;
  d.NRows = 5;
  d.Where = kAfterRow;
  d.Row = 7;
  ASSERT_TRUE(d.Ok());
  EXPECT_EQ(t->NR, 7);
  // The recorded count is what was deleted, -2, not the 5 asked for, so replaying the line does
  // the same.
  EXPECT_EQ(recorder.lines.back(), "InsertLookupRows 'L' 7 -2");

  // Cancel leaves no undo copy.
  InsertRunsModel c(kTableLookup);
  c.Open();
  EXPECT_TRUE(HasUndo(kTableLookup));
  c.Cancel();
  EXPECT_FALSE(HasUndo(kTableLookup));
}

TEST_F(TableDialogsTest, DeletingEveryRowAsksFirst) {
  NewTable(kTableLookup, 4, 1, "L");
  InsertRunsModel m(kTableLookup);
  m.Open();
  m.DoInsert = false;
  m.NRows = 10;
  m.Where = kAtBottom;
  // First the question is answered with Cancel and nothing may change; then the same model is run
  // again with OK.
  alerts.answer = kModalCancel;
  EXPECT_FALSE(m.Ok());
  EXPECT_EQ(alerts.last_text, "This action will delete the table.  Continue?");
  EXPECT_EQ(CurrentTable(kTableLookup)->NR, 4);
  alerts.answer = kModalOk;
  EXPECT_TRUE(m.Ok());
  EXPECT_EQ(TableCount(kTableLookup), 0);
}

TEST_F(TableDialogsTest, RunsGoIntoThreeParametricTablesKeepingTheSumRow) {
  // Switched on before the tables are made, so that their grid counts include the sum row from the
  // start.
  FormatInfo().ShowSum = true;
  const int X = AddVar("X");
  TableRec* t1 = NewParametricTable(2, {X}, "Table 1");
  TableRec* t2 = NewParametricTable(3, {X}, "Table 2");
  TableRec* t3 = NewParametricTable(1, {X}, "Table 3");
  for (TableRec* t : {t1, t2, t3}) {
    t->SyncGridCounts();
    for (int r = 1; r <= t->NR; ++r) t->SetCell(r, 1, r);
    t->FillSumAvg(1);
  }
  InsertRunsModel m(kTableParametric);
  m.Open();
  m.Choice.Click(0, false);
  m.NRows = 2;
  m.Where = kAtTop;
  ASSERT_TRUE(m.Ok());
  EXPECT_EQ(t1->NR, 4);
  EXPECT_EQ(t2->NR, 5);
  EXPECT_EQ(t3->NR, 3);
  // Two runs went in at the top, so the old run 1 is now run 3.
  EXPECT_EQ(t2->Cell(3, 1), 1);
  EXPECT_EQ(t2->Cell(t2->NR + 1, 1), 6);  // the sum row stays last
  // Five runs, the sum row and the header row make seven.
  EXPECT_EQ(t2->RowCountField, t2->NR + 2);
  ASSERT_EQ(recorder.lines.size(), 3u);
  // At top is recorded as after row 0.
  EXPECT_EQ(recorder.lines[2], "InsertParametricRuns 'Table 3' 0 2");
}

}  // namespace
}  // namespace zor
