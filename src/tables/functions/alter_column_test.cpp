// Alter Values of one column: the rules and patterns written into a Lookup
// table, rows added after a question, Apply then Cancel, the Parametric
// macro line, and column equations compiled and evaluated with the real
// engine (the errors 802, 804 and 321 included).
#include "tables/functions/alter_column.h"

#include <gtest/gtest.h>

#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "equations/directives.h"
#include "tables/table_dialogs.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// The tables and the macro recorder are global, so each test starts and ends by emptying the
// tables; otherwise one test's Lookup table could be found by the next test's model.
class AlterColumnTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    ResetAllTables();
    FormatInfo().ShowSum = false;
  }
  // The macro line test installs a recorder that is a local variable of its body, so the global
  // pointer to it must be taken away before another test runs.
  void TearDown() override {
    ResetAllTables();
    InstallMacroRecorder(nullptr);
    EquationTextTest::TearDown();
  }
  // A Lookup table "L" of `rows` rows: column 1 holds 1, 2, 3, ...
  TableRec* Lookup(int rows, int cols = 3) {
    // The tests hand AlterColumnModel a table kind and no table, so they rely on the model finding
    // the table made here as the one for kTableLookup.
    TableRec* t = NewTable(kTableLookup, rows, cols, "L");
    for (int r = 1; r <= rows; ++r) t->SetCell(r, 1, r);
    return t;
  }
  // Both ends are included, and a cell without a value comes back as kNotSet, which lets a test
  // compare filled and untouched rows in one list.
  static std::vector<double> Col(const TableRec& t, int col, int from, int to) {
    std::vector<double> v;
    for (int r = from; r <= to; ++r) v.push_back(t.Cell(r, col));
    return v;
  }
};

TEST_F(AlterColumnTest, RulesAndPatternsFillTheRows) {
  TableRec* t = Lookup(6);
  // The wanted values by hand: 10 to 20 over 5 rows is a step of 10/4 = 2.5; 1 to 1000 over 4 rows
  // on the log rule is a factor of 1000^(1/3) = 10; Repeat with 3 rows starts again at 0 in row 4;
  // Apply with 2 rows holds each value for two rows before adding 5.
  struct Case {
    IncType rule;
    bool pattern;
    FillPattern kind;
    int n;
    const char *first, *second;
    int a, b;
    std::vector<double> want;
  } cases[] = {
      {IncType::LastValue, false, FillPattern::None, 10, "10", "20", 1, 5, {10, 12.5, 15, 17.5, 20}},
      {IncType::LastValuelog, false, FillPattern::None, 10, "1", "1000", 1, 4, {1, 10, 100, 1000}},
      {IncType::Increment, true, FillPattern::Repeat, 3, "0", "1", 1, 6, {0, 1, 2, 0, 1, 2}},
      {IncType::Increment, true, FillPattern::Apply, 2, "0", "5", 1, 6, {0, 0, 5, 5, 10, 10}},
  };
  for (const Case& c : cases) {
    // Each case gets a new model but writes into the same column 2, so values of an earlier case
    // may remain below row b; the comparison therefore covers rows a..b alone.
    AlterColumnModel m(kTableLookup, 2);
    m.Rule = c.rule;
    m.PatternChecked = c.pattern;
    m.PatternKind = c.kind;
    m.PatternRows = c.n;
    m.FirstValue = c.first;
    m.IncOrLast = c.second;
    m.FirstRow = c.a;
    m.LastRow = c.b;
    ASSERT_EQ(m.Run(), AlterColumnModel::Focus::None);
    const std::vector<double> got = Col(*t, 2, c.a, c.b);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-9) << c.first << " " << i;
  }
  // The column keeps a pattern's settings, and the next dialog shows them.
  AlterColumnModel again(kTableLookup, 2);
  EXPECT_TRUE(again.PatternChecked);
  EXPECT_EQ(again.PatternKind, FillPattern::Apply);
  EXPECT_EQ(again.PatternRows, 2);
  // Refusals keep the table as it is.
  AlterColumnModel bad(kTableLookup, 3);
  // One model is corrected a field at a time, so each Run gets past the previous refusal and stops
  // at the next: a negative start for the log rule, a text that is no number, then a last row
  // above the first.
  bad.Rule = IncType::LastValuelog;
  bad.FirstValue = "-1";
  bad.IncOrLast = "10";
  EXPECT_EQ(bad.Run(), AlterColumnModel::Focus::FirstValue);
  bad.FirstValue = "1";
  bad.IncOrLast = "ten";
  EXPECT_EQ(bad.Run(), AlterColumnModel::Focus::IncOrLast);
  bad.IncOrLast = "10";
  bad.FirstRow = 4;
  bad.LastRow = 2;
  EXPECT_EQ(bad.Run(), AlterColumnModel::Focus::LastRow);
  EXPECT_FALSE(t->IsSet(1, 3));
}

TEST_F(AlterColumnTest, RowsBeyondTheTableAreAddedAfterAQuestion) {
  TableRec* t = Lookup(10);
  AlterColumnModel m(kTableLookup, 2);
  m.FirstValue = "1";
  m.IncOrLast = "12";
  m.LastRow = 12;
  // The answer is set beforehand because the question is asked inside Run. Rows 11 and 12 are
  // beyond the table's 10, hence "Add 2 rows".
  alerts.answer = kModalNo;
  EXPECT_EQ(m.Run(), AlterColumnModel::Focus::LastRow);
  EXPECT_EQ(alerts.last_text, "Confirmation: Add 2 rows to Lookup Table:L?");
  EXPECT_EQ(m.LastRow, 10);
  EXPECT_EQ(t->NR, 10);
  // The refusal put 10 into LastRow, so 12 has to be entered again before the second try.
  m.LastRow = 12;
  alerts.answer = kModalYes;
  ASSERT_EQ(m.Run(), AlterColumnModel::Focus::None);
  EXPECT_EQ(t->NR, 12);
  // From 1 to 12 over 12 rows the step is 11/11 = 1, so the last added row holds 12.
  EXPECT_EQ(t->Cell(12, 2), 12);
  // Cancel: the table as it was, without the added rows.
  m.Cancel();
  EXPECT_EQ(t->NR, 10);
  EXPECT_FALSE(t->IsSet(1, 2));
}

TEST_F(AlterColumnTest, ApplyTwiceThenCancelAndTheParametricMacroLine) {
  // The variable is put into the Main block by hand, without compiling; as the last one added, its
  // number equals the count after the push.
  const int X = [] {
    VariableRec v;
    v.Name = v.UCName = "X";
    MainBlock().Variable.push_back(v);
    return MainBlock().NVars();
  }();
  TableRec* t = NewParametricTable(5, {X}, "Table 1");
  // A single value in row 2 gives Cancel both things to restore: a cell that had a value and, in
  // row 1, one that had none.
  t->SetCell(2, 1, 7.0);
  CollectingMacroRecorder rec;
  InstallMacroRecorder(&rec);
  AlterColumnModel m(kTableParametric, 1);
  EXPECT_EQ(m.Caption, "X:  Column 1");
  EXPECT_FALSE(m.EquationAllowed);
  m.FirstValue = "0";
  m.IncOrLast = "10";
  ASSERT_EQ(m.Run(), AlterColumnModel::Focus::None);
  // The same model runs again with FirstValue still "0", so an increment of 1 gives row 5 the
  // value 0 + 4*1 = 4.
  m.Rule = IncType::Increment;
  m.IncOrLast = "1";
  ASSERT_EQ(m.Run(), AlterColumnModel::Focus::None);
  EXPECT_EQ(t->Cell(5, 1), 4);
  // Each Run records one line, and the rule decides whether the second field is written as Last or
  // Inc.
  ASSERT_EQ(rec.lines.size(), 2u);
  EXPECT_EQ(rec.lines[0], "AlterValues  'Table 1'  X  Rows=1..5  First=0 Last=10");
  EXPECT_EQ(rec.lines[1], "AlterValues  'Table 1'  X  Rows=1..5  First=0 Inc=1");
  // Cancel goes back past both runs to the state at the model's construction, not just to before
  // the last one.
  m.Cancel();
  EXPECT_EQ(t->Cell(2, 1), 7.0);
  EXPECT_FALSE(t->IsSet(1, 1));
}

TEST_F(AlterColumnTest, ColumnEquationsUseTheTableAndTheSolvedVariables) {
  // Solving first gives k a value, which the second equation below reads.
  ASSERT_EQ(Solve("k = 3"), 0) << alerts.last_text;
  TableRec* t = Lookup(4);
  AlterColumnModel m(kTableLookup, 2);
  ASSERT_TRUE(m.EquationAllowed);
  m.Action = AlterAction::Equation;
  m.FirstRow = 1;
  m.LastRow = 3;
  m.Equation = "#1*2";
  ASSERT_EQ(m.Run(), AlterColumnModel::Focus::None) << alerts.last_text;
  EXPECT_EQ(Col(*t, 2, 1, 4), (std::vector<double>{2, 4, 6, kNotSet}));
  // Columns counts from 0 while the model counts from 1, so column 2 is Columns[1].
  EXPECT_EQ(t->Columns[1].Equation, "#1*2");
  AlterColumnModel above(kTableLookup, 3);
  above.Action = AlterAction::Equation;
  // The equation reads the row above, which row 1 does not have, so the fill starts at row 2: 1 +
  // 3 = 4.
  above.FirstRow = 2;
  above.LastRow = 4;
  above.Equation = "#1[#R-1] + k";
  ASSERT_EQ(above.Run(), AlterColumnModel::Focus::None) << alerts.last_text;
  EXPECT_EQ(Col(*t, 3, 2, 4), (std::vector<double>{4, 5, 6}));

  // An unknown variable: 804, and the variable list is as it was.
  const int nvars = MainBlock().NVars();
  AlterColumnModel e(kTableLookup, 3);
  e.Action = AlterAction::Equation;
  e.Equation = "#1 + nosuch";
  alerts.last_text.clear();
  EXPECT_EQ(e.Run(), AlterColumnModel::Focus::Equation);
  EXPECT_NE(alerts.last_text.find("Variable NOSUCH is not defined"), std::string::npos) << alerts.last_text;
  EXPECT_EQ(MainBlock().NVars(), nvars);
  // A column out of range: 802.
  e.Equation = "#9";
  EXPECT_EQ(e.Run(), AlterColumnModel::Focus::Equation);
  EXPECT_EQ(alerts.last_text, "A column number must follow the # symbol and it must be between 1 and 3.");
  // After the message has been shown, Run must not leave the error standing in the global
  // ErrorState.
  EXPECT_EQ(ErrorState, 0);
}

// The variables New Parametric Table offers after a real compile in complex
// mode: a variable declared real once by its plain name, a complex one by
// both parts.
TEST_F(AlterColumnTest, ComplexModeOffersARealVariableOnce) {
  ASSERT_EQ(Solve("$Complex On i\n$Real X\nX = 2\nZ = 3 + 4*i\n"), 0) << alerts.last_text;
  ASSERT_TRUE(MainBlock().doComplex);
  NewTableModel m;
  m.RealNames = RealVariables;
  m.Activate();
  std::vector<std::string> names;
  for (const VarEntry& e : m.VarList) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"X", "Z_i", "Z_r"}));
  m.SelectVar("X");
  m.Add();
  m.RunsText = "3";
  ASSERT_EQ(m.Ok(), NewTableModel::Focus::None);
  const TableRec* t = CurrentTable(kTableParametric);
  ASSERT_NE(t, nullptr);
  // The plain name picked from the list must lead back to the variable the compiler stored for the
  // real part, X_R.
  EXPECT_EQ(MainBlock().Var(t->Columns[0].VarNo).UCName, "X_R");
}

}  // namespace
}  // namespace zor
