#include "tables/table_commands.h"

#include <deque>
#include <functional>

#include "core/charsets.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/numformat.h"
#include "core/options.h"
#include "tables/table_text.h"
#include "tables/tables_test_support.h"

namespace zor {
namespace {

// Alerts answered from a queue (then the kind's default), each one kept.
class QueueAlerts : public AlertHost {
 public:
  int ShowMessage(const std::string& text, int kind, int) override {
    asked.push_back(text);
    if (!answers.empty()) {
      const int a = answers.front();
      answers.pop_front();
      return a;
    }
    return kind == kAlertWarningOkCancel ? kModalOk : kModalYes;
  }
  std::deque<int> answers;
  std::vector<std::string> asked;
};

class TableCommandsTest : public testing_tables::TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    InstallAlertHost(&alerts_);
    InstallClipboardHost(&clip_);
    InstallMacroRecorder(&rec_);
    held_ = FormatInfo();
  }
  void TearDown() override {
    FormatInfo() = held_;
    InstallAlertHost(nullptr);
    InstallClipboardHost(nullptr);
    InstallMacroRecorder(nullptr);
    TablesTest::TearDown();
  }
  // A Lookup table "Lookup 1" of rows x cols holding 10 * row + col.
  TableRec* Lookup(int rows, int cols) {
    TableRec* t = NewTable(kTableLookup, rows, cols, "Lookup 1");
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) t->SetCell(r, c, 10 * r + c);
    return t;
  }
  QueueAlerts alerts_;
  ClipboardHost clip_;
  CollectingMacroRecorder rec_;
  FormatInfoRec held_;
};

TEST_F(TableCommandsTest, CopyGivesTabbedLinesHeadersAndEFormat) {
  TableRec* t = Lookup(3, 3);
  t->Columns[0].Title = "Rho\r[kg/m^3]";
  t->SetCell(1, 2, 1234567.0);
  t->Columns[1].LForm = {DecStyle::FixedDecimal, 0};
  FormatInfo().DoThousandsSeparator = true;
  ASSERT_TRUE(CopyTableSelection(kTableLookup, {1, 1, 3, 2}, false, false));
  EXPECT_EQ(clip_.GetText(), "11\t1234567\t13\r\n21\t22\t23");
  EXPECT_TRUE(FormatInfo().DoThousandsSeparator);  // grouping put back after the copy
  ASSERT_EQ(rec_.lines.size(), 1u);
  EXPECT_EQ(rec_.lines[0], "Copy LookupTable 'Lookup 1' R1 C1 R2 C3");
  // Headers; a selection past the last column is cut to the table.
  EXPECT_EQ(TableCopyText(kTableLookup, {1, 3, 9, 3}, true, false),
            "Rho\tColumn2\tColumn3\r\n[kg/m^3]\t\t\r\n31\t32\t33");
  // E-format: 0.5 exponential with 11 digits, whatever the column shows.
  t->SetCell(1, 1, 0.5);
  t->Columns[0].LForm = {DecStyle::FixedDecimal, 1};
  EXPECT_EQ(TableCopyText(kTableLookup, {1, 1, 1, 1}, false, true), FormatNumber(0.5, kCopyEForm));
  EXPECT_NE(TableCopyText(kTableLookup, {1, 1, 1, 1}, false, true).find("E-01"), std::string::npos);

  // A Parametric column whose variable has no units: empty units field.
  const int a = AddVar("A", kNotSet, "m"), b = AddVar("B");
  NewParametricTable(2, {a, b}, "Table 1");
  EXPECT_EQ(TableCopyText(kTableParametric, {1, 1, 2, 1}, true, false), "A\tB\r\n[m]\t\r\n\t");
}

TEST_F(TableCommandsTest, PasteFieldsBlanksLineEndsAndGrouping) {
  TableRec* t = Lookup(3, 3);
  PasteTableText(kTableLookup, "1 2  3", 1, 1);
  EXPECT_EQ(t->Cell(1, 1), 1);
  EXPECT_EQ(t->Cell(1, 2), 2);
  EXPECT_EQ(t->Cell(1, 3), 3);
  // Bare line feeds paste like CR LF.
  PasteTableText(kTableLookup, "4\t5\n6\t7\n", 2, 1);
  PasteTableText(kTableLookup, "4\t5\r\n6\t7\r\n", 2, 2);
  EXPECT_EQ(t->Cell(3, 1), 6);
  EXPECT_EQ(t->Cell(3, 3), 7);
  EXPECT_EQ(t->Cell(2, 2), 4);
  // Digit grouping under a decimal point.
  PasteTableText(kTableLookup, "1,234", 1, 1);
  EXPECT_EQ(t->Cell(1, 1), 1234);
  // A string column takes the whole text, blanks and all.
  t->Columns[1].isStrVar = true;
  t->Columns[1].LForm.Style = DecStyle::StrVar;
  PasteTableText(kTableLookup, "1 2 3", 1, 2);
  EXPECT_EQ(t->StringCell(1, 2), "1 2 3");
  EXPECT_EQ(t->Cell(1, 3), 3);  // untouched
  // Quoted text keeps its blanks; empty fields empty the cell.
  PasteTableText(kTableLookup, "'a b'\t\r\n", 2, 2);
  EXPECT_EQ(t->StringCell(2, 2), "a b");
  EXPECT_FALSE(t->IsSet(2, 3));
  EXPECT_TRUE(alerts_.asked.empty());
  // Unmatched quotes: the text goes in without them and the paste says so.
  PasteTableText(kTableLookup, "'its", 3, 2);
  EXPECT_EQ(t->StringCell(3, 2), "its");
  ASSERT_EQ(alerts_.asked.size(), 1u);
  EXPECT_NE(alerts_.asked[0].find("quote"), std::string::npos);
  EXPECT_EQ(ErrorState, 0);
  alerts_.asked.clear();
  ASSERT_FALSE(rec_.lines.empty());
  EXPECT_EQ(rec_.lines.back(), "Paste Lookup 'Lookup 1' R3 C2");
}

TEST_F(TableCommandsTest, PasteGrowsRowsOnceAndColumnsOnRequest) {
  TableRec* t = Lookup(5, 2);
  t->RowInfo[4].ColorNo = 3;
  const TablePasteResult r = PasteTableText(kTableLookup, "1\t2\r\n3\t4\r\n5\t6\r\n7\t8\r\n", 3, 1);
  t = CurrentTable(kTableLookup);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(alerts_.asked.size(), 1u);  // message 174, once
  EXPECT_NE(alerts_.asked[0].find("rows"), std::string::npos);
  EXPECT_EQ(t->NR, 6);
  EXPECT_EQ(t->Cell(6, 1), 7);
  EXPECT_EQ(t->Cell(6, 2), 8);
  EXPECT_TRUE(t->IsInput(6, 1));
  EXPECT_EQ(t->RowInfo.size(), 7u);
  EXPECT_EQ(t->RowInfo[4].ColorNo, 3);

  // Extra columns: asked, then added as "Column3".
  alerts_.asked.clear();
  PasteTableText(kTableLookup, "1 2 3\r\n4 5 6", 1, 1);
  t = CurrentTable(kTableLookup);
  EXPECT_EQ(alerts_.asked.size(), 1u);
  ASSERT_EQ(t->NC(), 3);
  EXPECT_EQ(t->Columns[2].Title, "Column3");
  EXPECT_EQ(t->Cell(2, 3), 6);

  // No: the table keeps its size, the rest is dropped.
  alerts_.answers = {kModalNo};
  PasteTableText(kTableLookup, "1\r\n2\r\n3", 5, 1);
  EXPECT_EQ(CurrentTable(kTableLookup)->NR, 6);
  EXPECT_EQ(CurrentTable(kTableLookup)->Cell(6, 1), 2);

  // A large paste grows the table once, by every row it needs.
  std::string big;
  for (int i = 1; i <= 20000; ++i) big += std::to_string(i) + "\n";
  int changes = 0;
  const int64_t before = TableChangeCount();
  const TablePasteResult r2 = PasteTableText(kTableLookup, big, 1, 1);
  changes = static_cast<int>(TableChangeCount() - before);
  EXPECT_EQ(r2.rowsAdded, 20000 - 6);
  EXPECT_EQ(CurrentTable(kTableLookup)->NR, 20000);
  EXPECT_EQ(CurrentTable(kTableLookup)->Cell(20000, 1), 20000);
  EXPECT_LE(changes, 2);
}

TEST_F(TableCommandsTest, ParametricPasteDropsExtraColumnsAndTextAsks748) {
  const int a = AddVar("A"), b = AddVar("B"), c = AddVar("C");
  TableRec* p = NewParametricTable(3, {a, b, c}, "Table 1");
  // The grid's current row goes back to the first row of the paste.
  EXPECT_EQ(PasteTableText(kTableParametric, "1\t2\t3\t4\r\n5\t6\t7\t8", 1, 1).currentRow, 1);
  EXPECT_TRUE(alerts_.asked.empty());
  EXPECT_EQ(p->Cell(1, 3), 3);
  EXPECT_EQ(p->Cell(2, 1), 5);
  EXPECT_TRUE(p->IsInput(2, 1));
  EXPECT_EQ(rec_.lines.back(), "Paste Parametric 'Table 1' R1 C1");
  // A word in a numeric column: No ends the paste, Undo restores.
  const size_t lines = rec_.lines.size();
  alerts_.answers = {kModalNo};
  EXPECT_EQ(PasteTableText(kTableParametric, "9\tword\t9", 2, 1).currentRow, 3);  // left one row down
  ASSERT_TRUE(Undo(kTableParametric));
  alerts_.answers = {kModalNo};
  alerts_.asked.clear();
  PasteTableText(kTableParametric, "9\tword\t9", 3, 1);
  ASSERT_EQ(alerts_.asked.size(), 1u);
  EXPECT_NE(alerts_.asked[0].find("'word'"), std::string::npos);
  EXPECT_NE(alerts_.asked[0].find("row 3 column 2"), std::string::npos);
  p = CurrentTable(kTableParametric);
  EXPECT_EQ(p->Cell(3, 1), 9);
  EXPECT_FALSE(p->IsSet(3, 3));  // the paste stopped
  EXPECT_EQ(rec_.lines.size(), lines);
  ASSERT_TRUE(Undo(kTableParametric));
  EXPECT_FALSE(CurrentTable(kTableParametric)->IsSet(3, 1));
  // Yes turns the column into a string column.
  PasteTableText(kTableParametric, "9\tword\t9", 3, 1);
  p = CurrentTable(kTableParametric);
  EXPECT_TRUE(p->Columns[1].isStrVar);
  EXPECT_EQ(p->StringCell(3, 2), "word");
  EXPECT_EQ(p->Cell(3, 3), 9);
}

// Every writer of a Parametric input cell (typing, Paste, Cut) clears the
// run it changes: the outputs of the old inputs no longer stand beside the
// new ones. Other runs keep theirs.
TEST_F(TableCommandsTest, EveryWriterOfAnInputClearsItsRun) {
  const int a = AddVar("A"), b = AddVar("B"), c = AddVar("C");
  const struct {
    const char* writer;
    std::function<void()> write;
  } writers[] = {
      {"typed", [] { SetmyCell(kTableParametric, 1, 1, 7, 1, 1, 1); }},
      {"paste", [] { PasteTableText(kTableParametric, "7", 1, 1); }},
      {"paste of a blank", [] { PasteTableText(kTableParametric, "\t", 1, 1); }},
      {"cut", [] { CutTableSelection(kTableParametric, {1, 1, 1, 1}); }},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.writer);
    DeleteAllTables(kTableParametric);
    TableRec* t = NewParametricTable(2, {a, b, c}, "Table 1");
    for (int r = 1; r <= 2; ++r) {
      SetmyCell(kTableParametric, 1, 1, r, r, 1, 1);
      // A solved run: its outputs are no inputs.
      t = CurrentTable(kTableParametric);
      t->SetCell(r, 2, 10 * r, false);
      t->SetCell(r, 3, 100 * r, false);
    }
    w.write();
    t = CurrentTable(kTableParametric);
    EXPECT_FALSE(t->IsSet(1, 2));
    EXPECT_FALSE(t->IsSet(1, 3));
    EXPECT_EQ(t->Cell(2, 2), 20);
    EXPECT_EQ(t->Cell(2, 3), 200);
  }
}

// A numeric Lookup column that turns into a column of strings keeps the
// numbers already in it as their full text: those pasted before the text,
// those it held before the paste; they never become indexes into the
// strings. No keeps the column numeric.
TEST_F(TableCommandsTest, AColumnTurnedToStringsKeepsItsNumbersAsText) {
  ResetStringTable();
  InternString("x");
  InternString("hello world");  // string index 2
  TableRec* t = Lookup(4, 2);
  t->SetCell(4, 1, 0.1 + 0.2);
  alerts_.answers = {kModalYes};
  PasteTableText(kTableLookup, "2.25\r\n20.25\r\nabc", 1, 1);
  t = CurrentTable(kTableLookup);
  ASSERT_EQ(alerts_.asked.size(), 1u);
  ASSERT_TRUE(t->Columns[0].isStrVar);
  EXPECT_EQ(t->StringCell(1, 1), "2.25");
  EXPECT_EQ(t->StringCell(2, 1), "20.25");
  EXPECT_EQ(t->StringCell(3, 1), "abc");
  EXPECT_EQ(t->StringCell(4, 1), "0.30000000000000004");
  EXPECT_EQ(t->Cell(1, 2), 12);  // the other column is untouched
  // No: the paste stops, the column and its numbers stay as they were.
  ASSERT_TRUE(Undo(kTableLookup));
  t = CurrentTable(kTableLookup);
  EXPECT_FALSE(t->Columns[0].isStrVar);
  alerts_.answers = {kModalNo};
  PasteTableText(kTableLookup, "10.5\r\nabc", 1, 1);
  t = CurrentTable(kTableLookup);
  EXPECT_FALSE(t->Columns[0].isStrVar);
  EXPECT_EQ(t->Cell(1, 1), 10.5);
  EXPECT_EQ(t->Cell(4, 1), 0.1 + 0.2);
}

TEST_F(TableCommandsTest, PasteSpecialNamesUnitsAndCutUndo) {
  Lookup(2, 3);
  clip_.SetText("Rho\tT\r\nkg/m^3\t[C]\r\n1\t2\r\n3\t4");
  PasteSpecialModel m;
  m.StartColumn = 2;
  m.Option = 2;
  EXPECT_EQ(m.Apply().currentRow, 1);  // began on the header row
  TableRec* t = CurrentTable(kTableLookup);
  EXPECT_EQ(t->Columns[0].Title, "Column1");
  EXPECT_EQ(t->Columns[1].Title, "Rho\r[kg/m^3]");
  EXPECT_EQ(t->Columns[2].Title, "T\r[C]");
  EXPECT_EQ(t->Cell(1, 2), 1);
  EXPECT_EQ(t->Cell(2, 3), 4);

  ASSERT_TRUE(CutTableSelection(kTableLookup, {1, 1, 2, 2}));
  t = CurrentTable(kTableLookup);
  EXPECT_FALSE(t->IsSet(1, 1));
  EXPECT_FALSE(t->IsSet(2, 2));
  EXPECT_EQ(t->Cell(1, 3), 2);
  EXPECT_NE(clip_.GetText().find("E+00"), std::string::npos);
  ASSERT_TRUE(Undo(kTableLookup));
  EXPECT_EQ(CurrentTable(kTableLookup)->Cell(1, 1), 11);
  EXPECT_EQ(CurrentTable(kTableLookup)->Cell(2, 2), 3);
}

TEST_F(TableCommandsTest, ClearRowsColumnsAndInsertedRuns) {
  TableRec* t = Lookup(5, 3);
  ASSERT_TRUE(ClearSelection(kTableLookup, 1, 2, 3, 3));
  t = CurrentTable(kTableLookup);
  ASSERT_EQ(t->NR, 3);
  EXPECT_EQ(t->Cell(1, 1), 11);
  EXPECT_EQ(t->Cell(2, 1), 41);
  EXPECT_EQ(t->Cell(3, 1), 51);
  // Clear Rows keeps the count.
  ClearTableRows(kTableLookup, 2, 3);
  EXPECT_EQ(t->NR, 3);
  EXPECT_FALSE(t->IsSet(3, 3));
  EXPECT_EQ(t->Cell(1, 3), 13);
  // Delete column 2 of 3: the others keep their widths in order.
  t->Columns[0].ColWidth = 70;
  t->Columns[1].ColWidth = 80;
  t->Columns[2].ColWidth = 120;
  ASSERT_TRUE(DeleteTableColumns(kTableLookup, {}, 2));
  t = CurrentTable(kTableLookup);
  ASSERT_EQ(t->NC(), 2);
  EXPECT_EQ(t->Columns[1].Column, 2);
  EXPECT_EQ(t->Columns[0].ColWidth, 70);
  EXPECT_EQ(t->Columns[1].ColWidth, 120);
  EXPECT_EQ(t->Cell(1, 2), 13);

  // The last column of a table of two tabs: that table goes, the first is current.
  NewTable(kTableLookup, 2, 1, "Second");
  ASSERT_EQ(CurrentTableID(kTableLookup), 2);
  DeleteTableColumns(kTableLookup, {1, 1, 1, 2}, 1);
  EXPECT_EQ(TableCount(kTableLookup), 1);
  EXPECT_EQ(CurrentTable(kTableLookup)->Name, "Lookup 1");
  ASSERT_EQ(alerts_.asked.size(), 1u);
  EXPECT_EQ(alerts_.asked[0], LoadMessage(kMsgDeleteLookupTableQuestion));
  alerts_.asked.clear();

  // Every cell of a Parametric table asks 392; OK deletes it.
  const int a = AddVar("A");
  NewParametricTable(2, {a}, "Table 1");
  ClearSelection(kTableParametric, 1, 1, 1, 2);
  ASSERT_EQ(alerts_.asked.size(), 1u);
  EXPECT_EQ(alerts_.asked[0], LoadMessage(kMsgDeleteParametricTableQuestion));
  EXPECT_EQ(TableCount(kTableParametric), 0);
  // Clear in an Arrays table changes nothing.
  NewTable(kTableArrays, 2, 1, "Main")->SetCell(1, 1, 5);
  EXPECT_FALSE(ClearSelection(kTableArrays, 1, 1, 1, 1));
  EXPECT_EQ(CurrentTable(kTableArrays)->Cell(1, 1), 5);

  // Two runs inserted at the top: empty, not input; old run 1 is run 3.
  TableRec* p = NewParametricTable(2, {a}, "Table 2");
  p->SetCell(1, 1, 7, true);
  p->RowInfo.resize(4);
  p->RowInfo[2].ColorNo = 3;
  ASSERT_TRUE(InsertTableRows(kTableParametric, 2, 0));
  p = CurrentTable(kTableParametric);
  EXPECT_FALSE(p->IsSet(1, 1));
  EXPECT_FALSE(p->IsInput(1, 1));
  EXPECT_EQ(p->Cell(3, 1), 7);
  EXPECT_TRUE(p->IsInput(3, 1));
  // The looks stay on their grid rows and follow the row count.
  EXPECT_EQ(p->RowInfo.size(), 5u);
  EXPECT_EQ(p->RowInfo[2].ColorNo, 3);
  EXPECT_EQ(p->RowInfo[4], TRowInfoItem{});
}

TEST_F(TableCommandsTest, BordersColoursSumRowAndMenus) {
  TableRec* t = Lookup(6, 3);
  ToggleRowBorder(*t, 3, 5);
  EXPECT_TRUE(t->RowInfo[5].Border);
  EXPECT_TRUE(t->RowInfo[2].Border);
  TableMenuState m = ChooseTableMenu(kTableLookup, *t, 0, 5, {1, 3, 3, 5}, 7, false);
  EXPECT_EQ(m.menu, TableMenuKind::Row);
  EXPECT_EQ(m.borderCaption, "Remove Border");
  EXPECT_EQ(m.insertCaption, "Insert Rows");
  EXPECT_FALSE(m.showSumEnabled);
  ToggleRowBorder(*t, 3, 5);
  EXPECT_FALSE(t->RowInfo[5].Border);
  EXPECT_FALSE(t->RowInfo[2].Border);
  EXPECT_EQ(ChooseTableMenu(kTableLookup, *t, 0, 5, {1, 3, 3, 5}, 7, false).borderCaption, "Add Border");
  SetRowsColor(*t, 3, 5, 3);
  InsertTableRows(kTableLookup, 1, 1);
  t = CurrentTable(kTableLookup);
  for (int r = 3; r <= 5; ++r) EXPECT_EQ(t->RowInfo[r].ColorNo, 3) << r;
  EXPECT_EQ(t->RowInfo[6].ColorNo, -1);

  // A right click on a header outside the selection selects that column.
  m = ChooseTableMenu(kTableLookup, *t, 2, 0, {1, 1, 1, 1}, 8, false);
  EXPECT_EQ(m.menu, TableMenuKind::Column);
  EXPECT_EQ(m.selection, (TableGridRect{2, 1, 2, 7}));
  EXPECT_TRUE(m.alterValues);
  EXPECT_EQ(ChooseTableMenu(kTableArrays, *t, 2, 0, {}, 8, false).menu, TableMenuKind::None);
  // The cell menu; none over an open editor.
  m = ChooseTableMenu(kTableLookup, *t, 2, 3, {2, 3, 2, 3}, 8, false);
  EXPECT_EQ(m.menu, TableMenuKind::Cell);
  EXPECT_TRUE(m.alterValues);
  EXPECT_EQ(ChooseTableMenu(kTableLookup, *t, 2, 3, {2, 3, 2, 3}, 8, true).menu, TableMenuKind::None);
  m = ChooseTableMenu(kTableArrays, *t, 0, 2, {}, 8, false);
  EXPECT_FALSE(m.rowsEnabled);
  EXPECT_EQ(m.selection.Top, 2);

  // Show Sum adds the last grid row of every Parametric table; Hide Sum removes it.
  FormatInfo().ShowSum = false;
  const int a = AddVar("A");
  TableRec* p = NewParametricTable(3, {a}, "Table 1");
  p->SetCell(1, 1, 2.0);
  p->SetCell(2, 1, 3.0);
  EXPECT_EQ(ChooseTableMenu(kTableParametric, *p, 0, 1, {}, 4, false).showSumCaption, "Show Sum");
  ASSERT_TRUE(ToggleShowSum());
  EXPECT_EQ(p->RowCountField, 5);
  EXPECT_EQ(p->Cell(4, 1), 5);
  EXPECT_EQ(ChooseTableMenu(kTableParametric, *p, 0, 1, {}, 5, false).showSumCaption, "Hide Sum");
  EXPECT_FALSE(ToggleShowSum());
  EXPECT_EQ(p->RowCountField, 4);
}

TEST_F(TableCommandsTest, RowMenuInsertAndDeleteRequests) {
  Lookup(5, 1);
  InsertRowsRequest r = MakeInsertRowsRequest(kTableLookup, {1, 1, 1, 1}, 6, true);
  EXPECT_TRUE(r.DoInsert);
  EXPECT_TRUE(r.AtTop);
  EXPECT_FALSE(r.AtBottom);
  r = MakeInsertRowsRequest(kTableLookup, {1, 3, 1, 5}, 6, false);
  EXPECT_EQ(r.Row, 2);
  EXPECT_EQ(r.NRows, 3);
  EXPECT_TRUE(r.AtBottom);
  // Without the dialog the rows go at once.
  ASSERT_TRUE(ApplyInsertRowsRequest(r, {1, 3, 1, 5}));
  EXPECT_EQ(CurrentTable(kTableLookup)->NR, 2);
  EXPECT_EQ(CurrentTable(kTableLookup)->Cell(2, 1), 21);
  r = MakeInsertRowsRequest(kTableLookup, {1, 2, 1, 2}, 3, true);
  ASSERT_TRUE(ApplyInsertRowsRequest(r, {1, 2, 1, 2}));
  EXPECT_EQ(CurrentTable(kTableLookup)->NR, 3);
  EXPECT_FALSE(CurrentTable(kTableLookup)->IsSet(2, 1));
  EXPECT_EQ(CurrentTable(kTableLookup)->Cell(3, 1), 21);
}

TEST_F(TableCommandsTest, SortDialogAndFileRepairModel) {
  TableRec* t = Lookup(5, 3);
  const double v[] = {3, 1, kNotSet, 2, 5};
  for (int r = 1; r <= 5; ++r) t->SetCell(r, 2, v[r - 1]);
  SortDialogModel s;
  ASSERT_TRUE(s.Open(kTableLookup, 2));
  EXPECT_EQ(s.ColumnName, "Sort Column2 in Lookup 1");
  EXPECT_EQ(s.Bottom, 5);
  EXPECT_TRUE(s.AllColumns);
  s.AllColumns = false;
  s.Ascending = false;
  ASSERT_TRUE(s.Apply());
  t = CurrentTable(kTableLookup);
  const double desc[] = {kNotSet, 5, 3, 2, 1};
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(t->Cell(r, 2), desc[r - 1]) << r;
  EXPECT_EQ(t->Cell(1, 1), 11);
  ASSERT_TRUE(Undo(kTableLookup));
  EXPECT_EQ(CurrentTable(kTableLookup)->Cell(1, 2), 3);

  FileRepairModel f;
  DelimitedReadSettings cur;
  cur.skipLines = 2;
  f.Open("data.txt", cur);
  EXPECT_EQ(f.DelimIndex, 1);  // "Tab"
  FileRepairAnswer a = f.Ok();
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.skipLines, 2);
  EXPECT_FALSE(a.readHeaders);
  EXPECT_FALSE(a.readUnits);
  EXPECT_EQ(a.separator, kSepTab);
  f.DelimIndex = 4;
  f.SetSkipRows(-3);
  EXPECT_TRUE(f.SkipChecked);
  a = f.Ok();
  EXPECT_EQ(a.separator, 1);
  EXPECT_EQ(a.skipLines, 0);
  EXPECT_FALSE(f.Cancel().ok);
  EXPECT_EQ(TextPositionLabel("ab\ncde\n", 5), "Line: 2   Col: 3");
}

}  // namespace
}  // namespace zor
