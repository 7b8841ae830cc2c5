// The engine half of the table windows: committing typed cells, header parts,
// the column properties' answer, moving columns, deleting tables and the
// whole-cell window size.
#include "tables/table_view.h"

#include <gtest/gtest.h>

#include "core/handles.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/tokens.h"
#include "tables/tables_test_support.h"

namespace zor {
namespace {

using testing_tables::TablesTest;

// Calls the engine functions straight on a model built inside each test, with no window open. A
// test creates its tables and variables, passes a typed edit or a filled field struct to the call,
// then reads the result back from the table, the variables or the returned struct. Where the
// program would show a dialog, the test changes the fields between the call that fills them and
// the call that applies them. The plot service and the ShowSum option outlive a single test, so
// TearDown puts both back.
class TableViewTest : public TablesTest {
 protected:
  void TearDown() override {
    // A test may have installed a service that lives on its own stack and is gone by now, so the
    // pointer is dropped before the base class tears down.
    InstallTablePlotColumnsService(nullptr);
    FormatInfo().ShowSum = false;
    TablesTest::TearDown();
  }
  static std::string Shown(int kind, int row, int col) {
    std::string s;
    bool in = false;
    GetMyCell(kind, 0, row, col, s, in, 2);
    return s;
  }
};

TEST_F(TableViewTest, RegisterEditStoresOnlyChangedTextAndRefusesBadNumbers) {
  const int a = AddVar("A"), b = AddVar("B");
  TableRec* t = NewParametricTable(3, {a, b}, "Table 1");
  ASSERT_NE(t, nullptr);
  // The last argument marks the cell as an input. Row 2 thus holds one input and one computed
  // value, and the computed 7.0 shows whether a commit cleared the run.
  t->SetCell(2, 1, 1.5, true);
  t->SetCell(2, 2, 7.0, false);  // computed by a run
  PendingEdit e;

  // Retyping the cell's own text stores nothing and keeps the run.
  ASSERT_TRUE(e.Set(kTableParametric, 2, 1, " 1.5 "));
  // Blanks are removed before the comparison, so " 1.5 " equals the shown "1.5" and counts as
  // unchanged.
  EXPECT_TRUE(RegisterEdit(kTableParametric, e));
  EXPECT_FALSE(e.Pending());
  EXPECT_EQ(t->Cell(2, 2), 7.0);

  // A new number is an input and clears the run's computed cells.
  ASSERT_TRUE(e.Set(kTableParametric, 2, 1, "2.5"));
  EXPECT_TRUE(RegisterEdit(kTableParametric, e));
  EXPECT_EQ(t->Cell(2, 1), 2.5);
  EXPECT_TRUE(t->IsInput(2, 1));
  EXPECT_FALSE(t->IsSet(2, 2));

  // "1x" stays pending with its text; nothing is stored.
  ASSERT_TRUE(e.Set(kTableParametric, 3, 1, "1x"));
  EXPECT_FALSE(RegisterEdit(kTableParametric, e));
  EXPECT_TRUE(e.Err);
  EXPECT_TRUE(e.Pending());
  EXPECT_EQ(e.Text, "1x");
  EXPECT_FALSE(t->IsSet(3, 1));

  // The sum row takes no typing.
  FormatInfo().ShowSum = true;
  // The table has three rows, so row 4 is the sum row. A refused Set leaves the earlier edit
  // alone, which is why Row is still 3 from the failed "1x".
  EXPECT_FALSE(e.Set(kTableParametric, 4, 1, "5"));
  EXPECT_EQ(e.Row, 3);
}

TEST_F(TableViewTest, RegisterEditInAStringColumnStoresTheText) {
  TableRec* t = NewTable(kTableLookup, 2, 1, "L");
  // The string format alone marks the column here; the test does not set isStrVar.
  t->Columns[0].LForm = {DecStyle::StrVar, 0};
  PendingEdit e;
  ASSERT_TRUE(e.Set(kTableLookup, 1, 1, "  water"));
  EXPECT_TRUE(RegisterEdit(kTableLookup, e));
  EXPECT_EQ(t->StringCell(1, 1), "water");
  ASSERT_TRUE(e.Set(kTableLookup, 1, 1, ""));
  EXPECT_TRUE(RegisterEdit(kTableLookup, e));
  // Empty text clears the cell instead of storing a string of no characters.
  EXPECT_FALSE(t->IsSet(1, 1));
}

// Values shown with their uncertainties widen the columns they do not fit,
// to the widest text plus 20; a wide enough column keeps its width.
TEST_F(TableViewTest, UncertaintiesWidenTheColumnsTheyDoNotFit) {
  const int a = AddVar("A"), b = AddVar("B");
  TableRec* t = NewParametricTable(2, {a, b}, "Table 1");
  ASSERT_NE(t, nullptr);
  for (int r = 1; r <= 2; ++r) {
    t->SetCell(r, 1, 1234.5 * r);
    t->SetCell(r, 2, r);
  }
  t->Columns[0].ColWidth = 40;
  t->Columns[1].ColWidth = 400;
  // UncertData is sized like Data so that each stored cell has an uncertainty to show.
  for (TDataLink& c : t->Columns) {
    c.UncertaintyPos = 1;
    c.UncertData.assign(c.Data.size(), 0.25);
  }
  const FixedPitchMeasure m(8, 14);
  EXPECT_FALSE(SetUncertColWidths(*t, m));  // uncertainties not shown
  t->ShowMTRUncertainty = true;
  const std::string shown = Shown(kTableParametric, 2, 1);
  // The bytes are the UTF-8 form of "±". Without this check the widths below could agree on bare
  // numbers and prove nothing about uncertainties.
  ASSERT_NE(shown.find("\xC2\xB1"), std::string::npos) << shown;
  const int widest = std::max(m.TextWidth(kFontNormal, Shown(kTableParametric, 1, 1)),
                              m.TextWidth(kFontNormal, shown));
  EXPECT_TRUE(SetUncertColWidths(*t, m));
  EXPECT_EQ(t->Columns[0].ColWidth, widest + 20);
  EXPECT_EQ(t->Columns[1].ColWidth, 400);
  // The column is now 20 wider than its widest text, so it is no longer too narrow and a second
  // call must not widen it again.
  EXPECT_FALSE(SetUncertColWidths(*t, m));  // fitted now
}

TEST_F(TableViewTest, HeaderInfoByKind) {
  const int a = AddVar("T", kNotSet, "C");
  // The alternative units are set on the variable, not on the column: a Parametric heading takes
  // its parts from the variable it shows.
  MainBlock().Var(a).AltUnits = "F";
  TableRec* p = NewParametricTable(1, {a}, "P");
  ColumnHeader h = HeaderInfo(kTableParametric, *p, 1);
  EXPECT_EQ(h.Name, "T");
  EXPECT_EQ(h.Units, "C");
  EXPECT_EQ(h.AltUnits, "F");
  TableRec* l = NewTable(kTableLookup, 1, 2, "L");
  // A Lookup column has no variable, so its heading is split from the title: the name before the
  // carriage return, the units inside the brackets.
  l->Columns[0].Title = "P\r[kPa]";
  l->Columns[1].Title = "Q";
  EXPECT_EQ(HeaderInfo(kTableLookup, *l, 1).Units, "kPa");
  EXPECT_EQ(HeaderInfo(kTableLookup, *l, 1).Name, "P");
  EXPECT_EQ(HeaderInfo(kTableLookup, *l, 2).Units, "");
}

TEST_F(TableViewTest, ColumnTurnedStringAndBackKeepsItsValues) {
  TableRec* t = NewTable(kTableLookup, 2, 1, "L");
  t->SetCell(1, 1, 1.5);
  // Left, top, right, bottom. Equal left and right mean a single column, so the answer applies to
  // the column passed in.
  const int sel[4] = {1, 1, 1, 1};
  ColumnFormatFields f;
  ASSERT_TRUE(PrepareColumnFormat(kTableLookup, 1, sel, 90, f));
  f.Form = {DecStyle::StrVar, 0};
  ApplyColumnFormat(kTableLookup, 1, f);
  ASSERT_TRUE(t->Columns[0].isStrVar);
  EXPECT_EQ(t->StringCell(1, 1), "1.5");
  // In a string column the cell's number is an index into the string store, hence the cast before
  // the text is fetched.
  EXPECT_EQ(StringByIndex(static_cast<int>(t->Cell(2, 1))), "");

  ASSERT_TRUE(PrepareColumnFormat(kTableLookup, 1, sel, 90, f));
  f.Form = {DecStyle::Auto, 3};
  ApplyColumnFormat(kTableLookup, 1, f);
  EXPECT_FALSE(t->Columns[0].isStrVar);
  EXPECT_EQ(t->Cell(1, 1), 1.5);
  // Row 2 had no value at the start, so the round trip must leave it not set and not turn it into
  // a number.
  EXPECT_FALSE(t->IsSet(2, 1));
}

TEST_F(TableViewTest, SeveralColumnsTakeTheFormatAndAWidthOnlyWhenEdited) {
  TableRec* t = NewTable(kTableLookup, 2, 3, "L");
  // Widths 71, 72 and 73 differ, so a width copied from one column to the others would show.
  for (auto& c : t->Columns) c.ColWidth = 70 + c.Column;
  const int sel[4] = {1, 1, 3, 2};
  ColumnFormatFields f;
  ASSERT_TRUE(PrepareColumnFormat(kTableLookup, 1, sel, 71, f));
  f.Form = {DecStyle::FixedDecimal, 2};
  f.BackColorIndex = 3;
  f.ColWidth = -99;  // width untouched
  ApplyColumnFormat(kTableLookup, 1, f);
  for (const auto& c : t->Columns) {
    EXPECT_EQ(c.LForm, (DecForm{DecStyle::FixedDecimal, 2}));
    EXPECT_EQ(c.BackColorIndex, 3);
    EXPECT_EQ(c.ColWidth, 70 + c.Column);
  }
  // The same fields are applied again with a real width, which now goes to all three selected
  // columns.
  f.ColWidth = 120;
  ApplyColumnFormat(kTableLookup, 1, f);
  for (const auto& c : t->Columns) EXPECT_EQ(c.ColWidth, 120);
}

TEST_F(TableViewTest, LookupColumnTitleTakesBracketedUnits) {
  TableRec* t = NewTable(kTableLookup, 1, 1, "L");
  const int sel[4] = {1, 1, 1, 1};
  ColumnFormatFields f;
  ASSERT_TRUE(PrepareColumnFormat(kTableLookup, 1, sel, 90, f));
  f.TitleStr = "Pressure";
  f.UnitStr = "kPa";
  f.AltUnitStr = "psia";
  f.ColWidth = 110;
  const ColumnFormatOutcome o = ApplyColumnFormat(kTableLookup, 1, f);
  // Name and units share one string, in the form HeaderInfo splits again; the alternative units
  // have their own field.
  EXPECT_EQ(t->Columns[0].Title, "Pressure\r[kPa]");
  EXPECT_EQ(t->Columns[0].AltUnits, "psia");
  // The width went from the 90 given to PrepareColumnFormat to 110, a growth of 20.
  EXPECT_EQ(o.WidthDelta, 20);
}

TEST_F(TableViewTest, AColumnShowsAlternativeUnitsOnlyWhenItsValuesConvert) {
  struct Case {
    const char* units;
    const char* alt;
    bool shown;
  };
  const Case cases[] = {{"C", "F", true}, {"", "F", false}, {"C", "NoSuchUnit", false}};
  for (const Case& c : cases) {
    // Each case relies on the new table becoming the current one, since both the call and the
    // check work on the current table.
    NewTable(kTableLookup, 1, 1, "L");
    const int sel[4] = {1, 1, 1, 1};
    ColumnFormatFields f;
    ASSERT_TRUE(PrepareColumnFormat(kTableLookup, 1, sel, 90, f));
    f.TitleStr = "T";
    f.UnitStr = c.units;
    f.AltUnitStr = c.alt;
    f.ShowAltUnits = true;
    ApplyColumnFormat(kTableLookup, 1, f);
    EXPECT_EQ(CurrentTable(kTableLookup)->Columns[0].ShowAltUnits, c.shown) << c.units << " -> " << c.alt;
    // Units that do not convert are an ordinary answer here, so trying them must leave no error
    // behind.
    EXPECT_EQ(ErrorState, 0);
  }
  // A Parametric column keeps the choice: it shows the value itself when its
  // variable has no alternative units.
  const int x = AddVar("x");
  NewParametricTable(1, {x}, "Table 1");
  const int sel[4] = {1, 1, 1, 1};
  ColumnFormatFields f;
  ASSERT_TRUE(PrepareColumnFormat(kTableParametric, 1, sel, 90, f));
  f.ShowAltUnits = true;
  ApplyColumnFormat(kTableParametric, 1, f);
  EXPECT_TRUE(ParametricTable()->Columns[0].ShowAltUnits);
}

// Stands in for a plot whose x column is Lookup column 1. The moves all refer to the old numbers,
// so each is compared with xColumn and not with the running newX. With moves 1 to 3 and 3 to 2,
// updating in place would carry the plot on to column 2.
class RecordingPlots : public TablePlotColumnsService {
 public:
  void RenumberColumns(int kind, const std::vector<std::pair<int, int>>& moves) override {
    for (auto [from, to] : moves)
      if (kind == kTableLookup && from == xColumn) newX = to;
  }
  int xColumn = 1, newX = 1;
};

TEST_F(TableViewTest, MovingAColumnRenumbersPlotsAndRecompilesUsers) {
  TableRec* t = NewTable(kTableLookup, 1, 3, "L");
  for (auto& c : t->Columns) c.Title = "C" + std::to_string(c.Column);
  RecordingPlots plots;
  InstallTablePlotColumnsService(&plots);
  auto e = std::make_unique<EquationRec>();
  e->PEqn = "y = Lookup('L', 1, 1)";
  e->PolArray = {tok::Lookup};
  // Ownership passes to the block on the next line; the raw pointer stays usable as long as the
  // block keeps the equation.
  EquationRec* eq = e.get();
  MainBlock().Equations.push_back(std::move(e));

  ASSERT_TRUE(ReorderColumn(kTableLookup, 1, 3));
  ASSERT_EQ(t->NC(), 3);
  // Taking C1 out shifts C2 and C3 one place left, and C1 goes in at the end.
  EXPECT_EQ(t->Columns[0].Title, "C2");
  EXPECT_EQ(t->Columns[1].Title, "C3");
  EXPECT_EQ(t->Columns[2].Title, "C1");
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(t->Columns[static_cast<size_t>(c - 1)].Column, c);
    EXPECT_EQ(t->Columns[static_cast<size_t>(c - 1)].VarNo, c);
  }
  EXPECT_EQ(plots.newX, 3);
  // The equation names its column by number, so it has to be compiled again; the leading '~' is
  // the mark the test looks for.
  EXPECT_EQ(eq->PEqn.front(), '~');
}

TEST_F(TableViewTest, MovingAnArraysColumnMovesItsVariables) {
  const int x = AddVar("X[1]"), y = AddVar("Y[1]");
  TableRec* t = NewTable(kTableArrays, 1, 2, "Main");
  t->Columns[0].Title = "X[i]";
  t->Columns[1].Title = "Y[i]";
  MainBlock().Var(x).ColNo = 1;
  MainBlock().Var(y).ColNo = 2;
  ASSERT_TRUE(ReorderColumn(kTableArrays, 2, 1));
  // Moving Y to the front pushes X back, so the variables of both columns need new numbers, not
  // just those of the moved one.
  EXPECT_EQ(MainBlock().Var(x).ColNo, 2);
  EXPECT_EQ(MainBlock().Var(y).ColNo, 1);
}

TEST_F(TableViewTest, DeletedIntegralTableLeavesItsWidthsWithTheVariables) {
  const int x = AddVar("X");
  // The block gets the same name as the Integral table below, which ties the table to the block
  // whose variables receive the widths.
  MainBlock().Name = "Main";
  MainBlock().UCName = "MAIN";
  TableRec* t = NewTable(kTableIntegral, 2, 1, "Main");
  t->Columns[0].VarNo = x;
  t->Columns[0].ColWidth = 133;
  ASSERT_TRUE(DeleteSingleTable(kTableIntegral, 1));
  EXPECT_EQ(MainBlock().Var(x).IntegralColWidth, 133);
  EXPECT_EQ(TableCount(kTableIntegral), 0);
}

TEST_F(TableViewTest, TabDialogRenamesMovesDuplicatesAndDeletes) {
  for (const char* n : {"A", "B", "C"}) NewTable(kTableLookup, 2, 1, n);
  // Creating the tables leaves the last one current, so the first is selected before it is
  // deleted.
  SelectTable(kTableLookup, 1);
  // Delete the current table 1 of three: the former table 2 is current as ID 1.
  EXPECT_EQ(ApplyTabInfo(kTableLookup, 1, kTabInfoDelete, TabInfoOf(kTableLookup, 1)), 1);
  ASSERT_EQ(TableCount(kTableLookup), 2);
  EXPECT_EQ(CurrentTable(kTableLookup)->Name, "B");
  EXPECT_EQ(CurrentTable(kTableLookup)->ID, 1);
  // OK takes any title, even one in use, and moves the table.
  TabInfoFields f = TabInfoOf(kTableLookup, 1);
  f.Title = "C";
  f.Description = "pump data";
  f.Position = 2;
  // The renamed table moves from 1 to 2 and stays current, so its new ID is the answer.
  EXPECT_EQ(ApplyTabInfo(kTableLookup, 1, kTabInfoOk, f), 2);
  EXPECT_EQ(TableByID(kTableLookup, 2)->Description, "pump data");
  // Both tables are now titled "C". The search ignores case and finds the first, which is the one
  // that was not renamed.
  EXPECT_EQ(ExistingName(kTableLookup, "c"), 1);
  // Duplicate: the last tab, " (copy)", same values and input flags.
  TableRec* src = TableByID(kTableLookup, 2);
  src->SetCell(1, 1, 4.5);
  EXPECT_EQ(ApplyTabInfo(kTableLookup, 2, kTabInfoDuplicate, TabInfoOf(kTableLookup, 2)), 3);
  const TableRec* copy = TableByID(kTableLookup, 3);
  EXPECT_EQ(copy->Name, "C (copy)");
  EXPECT_EQ(copy->Cell(1, 1), 4.5);
  EXPECT_EQ(copy->IsInput(1, 1), src->IsInput(1, 1));
  // Row 2 was not given a value in this test, so the flags are compared for an untouched cell too.
  EXPECT_EQ(copy->IsInput(2, 1), src->IsInput(2, 1));
}

TEST_F(TableViewTest, SavingALookupFileWithItsCaptionNamesTheWindow) {
  NewTable(kTableLookup, 2, 1, "L");
  EXPECT_EQ(TableWindowCaption(kTableLookup), "Lookup Table");
  const std::string file = (dir_ / "pump.txt").string();
  LookupWriteOptions o;
  o.SetCaption = true;
  ASSERT_TRUE(WriteLookupFile(file, kTableLookup, o));
  EXPECT_EQ(TableWindowCaption(kTableLookup), "Lookup Table: " + file);
  NewTable(kTableLookup, 2, 1, "M");
  // The caption follows the current table, and the new one has no file.
  EXPECT_EQ(TableWindowCaption(kTableLookup), "Lookup Table");
}

// Three 90-pixel columns behind a 60-pixel row-number column: F 4, no scroll
// bars inside, 10 rows.
TableGridMetrics ThreeColumns() {
  // GridOnTabs and GridBorder keep their defaults, true and -1, so E falls back to the frame
  // height, 4.
  TableGridMetrics m;
  m.ColWidths = {60, 90, 90, 90};
  m.HeaderRowHeight = 48;
  m.DefaultRowHeight = 20;
  // The header row counts, so 11 means ten data rows.
  m.RowCount = 11;
  m.FrameHeight = 4;
  m.HScrollHeight = 16;
  m.VScrollWidth = 16;
  m.TabStripHeight = 24;
  m.NonClientHeight = 24;
  return m;
}

TEST_F(TableViewTest, WindowSnapsToWholeColumnsAndRows) {
  const TableGridMetrics m = ThreeColumns();
  // Each column takes one pixel more than its width, 91 for 90, which gives 60 + 273 + 4 = 337.
  const int full = 60 + 3 * 91 + 4;  // header, three columns, E
  // Rows also take one pixel more, the header included: 49 + 210 = 259.
  const int allRows = 49 + 10 * 21;
  // In the second case the proposed width is 286. Two columns need 250 and three need 341, so the
  // window drops to 250 and grows by 16 in height for the scroll bar.
  struct Case {
    int w, h;
    int width, height;
    bool hbar, vbar;
  } cases[] = {
      // Room for everything: the window fits the grid exactly.
      {900, 700, full + 4, allRows + 24 + 24, false, false},
      // Between two and three columns: two whole columns and a scroll bar.
      {60 + 2 * 91 + 4 + 40, 700, 60 + 2 * 91 + 4 + 4, allRows + 16 + 24 + 24, true, false},
  };
  for (const Case& c : cases) {
    const TableWindowSize s = FitTableWindowSize(m, c.w, c.h);
    EXPECT_EQ(s.Width, c.width) << c.w;
    EXPECT_EQ(s.Height, c.height) << c.w;
    EXPECT_EQ(s.HScroll, c.hbar) << c.w;
    EXPECT_EQ(s.VScroll, c.vbar) << c.w;
  }
  // Fewer rows than the table has: whole rows and a vertical bar.
  const TableWindowSize s = FitTableWindowSize(m, 900, 24 + 24 + 49 + 5 * 21);
  EXPECT_TRUE(s.VScroll);
  EXPECT_EQ(s.Height, 24 + 24 + 49 + 5 * 21);
  // The vertical bar takes its 16 pixels outside the columns, so all three still fit: 337 + 4 + 16
  // = 357.
  EXPECT_EQ(s.Width, full + 4 + 16);
  // Never taller than the main window allows.
  TableGridMetrics low = m;
  low.MaxHeight = 150;
  // The limit outranks whole rows: 150 less 48 and the 49 of the header leaves 53, which is two
  // rows of 21 and 11 pixels over.
  EXPECT_EQ(FitTableWindowSize(low, 900, 700).Height, 150);
}

}  // namespace
}  // namespace zor
