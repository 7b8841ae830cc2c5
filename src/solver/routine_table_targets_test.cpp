// Statements of user functions and procedures that write Lookup tables:
// a Lookup cell as the target (the table grows when the row lies beyond its
// end) and LookupColName$ as the target (renaming a column).
#include <gtest/gtest.h>
#include <string>
#include "core/charsets.h"
#include "core/errors.h"
#include "equations/directives.h"
#include "equations/funccalls.h"
#include "equations/routines.h"
#include "tables/functions/tablecalls.h"
#include "tables/functions/tables_eval.h"
#include "solver/text_test_fixture.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"

namespace zor {
namespace {
class RoutineTableTargets : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    SetDecimalPointCharsets();
    DisposeUserRoutines();
    EquationTextTest::SetUp();
    ResetAllTables();
    ResetLookupFiles(false);
    ClearTableEvaluationCaches();
  }
  // "Table 1": 3 rows, columns x and y, y = 10 x.
  TableRec* MakeTable() {
    TableRec* t = NewTable(kTableLookup, 3, 2, "Table 1");
    t->Col(1)->Title = "x";
    t->Col(2)->Title = "y\r[m]";
    for (int i = 1; i <= 3; ++i) {
      t->SetCell(i, 1, i);
      t->SetCell(i, 2, 10.0 * i);
    }
    return t;
  }
  void TearDown() override {
    ResetAllTables();
    ResetLookupFiles(false);
    EquationTextTest::TearDown();
    DisposeUserRoutines();
  }
};
// A function that writes its table: cells by constant and variable rows,
// columns by name, number, '#n' and string variable; the right side is
// written exactly (a division on the right is no scale of the residual).
TEST_F(RoutineTableTargets, FunctionWritesLookupCells) {
  TableRec* t = MakeTable();
  ASSERT_EQ(Solve("FUNCTION f(a)\n"
                  "  i := 2\n"
                  "  Lookup('Table 1', i, 'x') := a*2\n"
                  "  Lookup('Table 1', 3, 2) := a/4\n"
                  "  c$ := 'y'\n"
                  "  Lookup('Table 1', 1, c$) := 1e-30\n"
                  "  Lookup('Table 1', 1, 1) := Lookup('Table 1', 1, 2) + 0.5\n"
                  "  f := a\n"
                  "END\n"
                  "b = f(3)\n"),
            0)
      << alerts.last_text;
  EXPECT_DOUBLE_EQ(t->Cell(2, 1), 6.0);
  EXPECT_DOUBLE_EQ(t->Cell(3, 2), 0.75);
  EXPECT_EQ(t->Cell(1, 2), 1e-30);
  EXPECT_DOUBLE_EQ(t->Cell(1, 1), 0.5);  // the right side reads the cell just written
  EXPECT_EQ(t->RowCount(), 3);
}

// A condition that begins with Lookup reads the cell; it is no target. In
// the Main program a Lookup on the left is an equation to solve, the table
// is left as it is.
TEST_F(RoutineTableTargets, ConditionsAndMainEquationsReadTheCell) {
  TableRec* t = MakeTable();
  ASSERT_EQ(Solve("FUNCTION f(a)\n"
                  "  IF Lookup('Table 1', a, 2) > 15 THEN f := 1 ELSE f := 2\n"
                  "END\n"
                  "b = f(1)\n"
                  "c = f(2)\n"
                  "Lookup('Table 1', 2, 'y') = z + 1\n"),
            0)
      << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("b"), 2.0);
  EXPECT_DOUBLE_EQ(Value("c"), 1.0);
  EXPECT_NEAR(Value("z"), 19.0, 1e-9);
  EXPECT_DOUBLE_EQ(t->Cell(2, 2), 20.0);
}

// A row beyond the end grows the table after one question per document;
// refusing it cancels the calculation and leaves the table alone.
TEST_F(RoutineTableTargets, RowBeyondTheEndGrowsTheTable) {
  TableRec* t = MakeTable();
  const char* text =
      "FUNCTION f(a)\n"
      "  Lookup('Table 1', a, 'y') := 10*a\n"
      "  f := a\n"
      "END\n"
      "b = f(5)\n";
  ResetLookupAddRowsQuestion();
  alerts.answer = kModalNo;
  // b = f(5) is solved while compiling: the cancel ends the compile there.
  EXPECT_NE(Solve(text), 0);
  EXPECT_TRUE(ErrorState == kMsgCancelled || report.error == kMsgCancelled || AbortFlag);
  EXPECT_FALSE(SolutionAvailable());
  EXPECT_EQ(t->RowCount(), 3);
  EXPECT_TRUE(LookupAddRowsQuestionPending());

  alerts.answer = 0;  // Yes
  const int shown = alerts.count;
  ASSERT_EQ(Solve(text), 0) << alerts.last_text;
  EXPECT_EQ(alerts.count, shown + 1);
  EXPECT_EQ(alerts.last_kind, kAlertWarningYesNo);
  ASSERT_EQ(t->RowCount(), 5);
  EXPECT_FALSE(t->IsSet(4, 2));
  EXPECT_FALSE(t->IsSet(5, 1));
  EXPECT_DOUBLE_EQ(t->Cell(5, 2), 50.0);
  EXPECT_DOUBLE_EQ(t->Cell(3, 2), 30.0);  // old rows kept

  // A second overflow in the same document grows the table without asking.
  const int shown2 = alerts.count;
  ASSERT_EQ(Solve("FUNCTION f(a)\n  Lookup('Table 1', a, 'y') := 10*a\n  f := a\nEND\nb = f(7)\n"), 0);
  EXPECT_EQ(alerts.count, shown2);
  EXPECT_EQ(t->RowCount(), 7);
  EXPECT_DOUBLE_EQ(t->Cell(7, 2), 70.0);
}

TEST_F(RoutineTableTargets, RefusedTargets) {
  struct Case {
    const char* stmt;
    int error;
  } cases[] = {
      {"Lookup('Table 1', 2*i, 1) := a", 167},      // an expression as row
      {"Lookup('Table 1', i, 1+1) := a", 167},      // an expression as column
      {"Lookup('Table 1', 0, 1) := a", 168},        // row before the first
      {"Lookup('Table 1', i, 3) := a", 169},        // no column 3
      {"Lookup('Table 1', i, u) := a", 378},        // u not set
      {"c$ := 'zz'\n Lookup('Table 1', i, c$) := a", 356},
      {"Lookup('Names', 1, 2) := a", 247},          // a number into a string column
      {"Lookup$('Table 1', 1, 2) := 'ab'", 247},    // a string into a numeric column
  };
  for (const Case& c : cases) {
    MakeTable();
    TableRec* n = NewTable(kTableLookup, 2, 2, "Names");
    n->Col(2)->isStrVar = true;
    const std::string text =
        std::string("FUNCTION f(a)\n  i := 2\n  ") + c.stmt + "\n  f := a\nEND\nb = f(3)\n";
    EXPECT_EQ(Solve(text), c.error) << c.stmt << "\n" << alerts.last_text;
    // The error is reported on the routine's statement, not on the call.
    const EquationRec* at = MainBlock().LastEqnHndl;
    ASSERT_NE(at, nullptr) << c.stmt;
    EXPECT_EQ(at->LineNo, c.error == 356 ? 4 : 3) << at->PEqn;
    EXPECT_NE(at->PEqn.find(":="), std::string::npos) << at->PEqn;
    ResetAllTables();
  }
}

// Lookup$ writes a string cell; LookupColName$ renames a column, the first
// backslash separating name and units.
TEST_F(RoutineTableTargets, StringCellsAndColumnNames) {
  TableRec* t = MakeTable();
  TableRec* n = NewTable(kTableLookup, 2, 2, "Names");
  n->Col(1)->Title = "n";
  n->Col(2)->Title = "name";
  n->Col(2)->isStrVar = true;
  ASSERT_EQ(Solve("PROCEDURE p(a : r)\n"
                  "  Lookup$('Names', 2, 'name') := 'gamma'\n"
                  "  LookupColName$('Table 1', 2) := 'P\\kPa'\n"
                  "  s$ := 'Temp'\n"
                  "  LookupColName$('Table 1', 1) := s$\n"
                  "  r := a\n"
                  "END\n"
                  "CALL p(1 : q)\n"
                  "w$ = LookupColName$('Table 1', 2)\n"),
            0)
      << alerts.last_text;
  EXPECT_EQ(n->StringCell(2, 2), "gamma");
  EXPECT_EQ(t->Col(2)->Title, "P\rkPa");
  EXPECT_EQ(t->Col(1)->Title, "Temp");
  EXPECT_EQ(t->ColumnName(2), "P");
  EXPECT_EQ(t->ColumnUnits(2), "kPa");
}

}  // namespace
}  // namespace zor
