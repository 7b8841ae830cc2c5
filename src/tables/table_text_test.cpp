/*
 * Checks that tables survive the trip to text and back, and that delimited lookup text lands in
 * the expected cells. Sections are written, read through a cursor and compared cell by cell, and
 * malformed sections must give null together with the error state. The delimited tests read into
 * tables sized beforehand and steer the reader through its settings, the installed alert host and
 * the installed repair dialog. Those installations, the character sets and the error state are
 * shared by the whole program, so tests clear or restore what they change.
 */
#include "tables/table_text.h"

#include "core/charsets.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/unattended.h"
#include "tables/table_body.h"
#include "tables/tables_test_support.h"

namespace zor {
namespace {

using testing_tables::TablesTest;
using TableTextTest = TablesTest;

// With the default width of 20 the mantissa gets 20 - 9 = 11 decimals. The unset mark is written
// with exponent 3998, which no double can hold, so it cannot be mistaken for a stored number.
TEST_F(TableTextTest, ExportNumberLayout) {
  EXPECT_EQ(ExportNumber(1.5), " 1.50000000000E+0000");
  EXPECT_EQ(ExportNumber(-0.00125), "-1.25000000000E-0003");
  EXPECT_EQ(ExportNumber(kNotSet), " 9.99000000000E+3998");
  EXPECT_EQ(ExportNumber(1.5).size(), 20u);
}

TEST_F(TableTextTest, ExportSectionRoundTrips) {
  // Turned on so that FillSumAvg has a sum row to fill below the two data rows. It is turned off
  // again further down, before the Lookup half of the test.
  FormatInfo().ShowSum = true;
  int a = AddVar("A"), b = AddVar("B");
  TableRec* p = NewParametricTable(2, {a, b}, "Table 1");
  p->SetCell(1, 1, 3.25);
  // The last argument stores the value as not entered by the user, and the read-back checks that
  // this flag survives along with the number.
  p->SetCell(2, 2, -7e-5, false);
  p->FillSumAvg(1);
  std::string s = WriteTableSection(p, kTableParametric);
  EXPECT_EQ(s.substr(0, 5), "2 2\r\n");  // the sum row is not written
  TextCursor c(s);
  bool ok = false;
  auto back = ReadTableSection(c, kTableParametric, &ok);
  ASSERT_TRUE(ok) << ErrorState << "\n" << s;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Columns[1].VarNo, b);
  EXPECT_EQ(back->ColumnName(1), "A");
  EXPECT_EQ(back->Cell(1, 1), 3.25);
  EXPECT_TRUE(back->IsInput(1, 1));
  EXPECT_FALSE(back->IsInput(2, 2));
  EXPECT_DOUBLE_EQ(back->Cell(2, 2), -7e-5);
  EXPECT_FALSE(back->IsSet(1, 2));
  FormatInfo().ShowSum = false;

  TableRec* l = NewTable(kTableLookup, 1, 1, "L");
  // The title holds name and units parted by a CR, although lines of the section end in CR LF. The
  // title must come back whole and not be split at its own CR.
  l->Columns[0].Title = "P\r[kPa]";
  l->Columns[0].LForm = DecForm{DecStyle::FixedDecimal, 2};
  l->SetCell(1, 1, 101.325);
  const std::string ls = WriteTableSection(l, kTableLookup);
  TextCursor c2(ls);
  back = ReadTableSection(c2, kTableLookup, &ok);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Columns[0].Title, "P\r[kPa]");
  EXPECT_EQ(back->Columns[0].LForm, l->Columns[0].LForm);
  EXPECT_DOUBLE_EQ(back->Cell(1, 1), 101.325);
  // No window: "0 0".
  const std::string none = WriteTableSection(nullptr, kTableLookup);
  TextCursor c3(none);
  EXPECT_EQ(ReadTableSection(c3, kTableLookup, &ok), nullptr);
  EXPECT_TRUE(ok);
}

// An exponent of 98 also reads as an empty cell. The bad sections are, in order, three rows
// announced with one given, sizes that are not numbers, a size far too large, a 9 in the style
// line and a cell that is no number.
TEST_F(TableTextTest, OldEmptyMarkAndBadSections) {
  TextCursor c("1 1\r\nT\r\n3\r\n3\r\n0  9.99000000000E+0098\r\n");
  auto t = ReadTableSection(c, kTableLookup);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->IsSet(1, 1));
  for (const char* bad : {"3 1\r\nT\r\n3\r\n3\r\n0 1\r\n", "x y\r\n", "99999999 99999\r\n",
                          "1 1\r\nT\r\n9\r\n3\r\n0 1\r\n", "1 1\r\nT\r\n3\r\n3\r\n0 abc\r\n"}) {
    // Cleared on each pass, or the error left by one bad section would let the next one pass the
    // check without being detected.
    ClearError();
    TextCursor cb(bad);
    EXPECT_EQ(ReadTableSection(cb, kTableLookup), nullptr) << bad;
    EXPECT_EQ(ErrorState, kMsgReadLookup) << bad;
  }
}

// Builds a table that belongs to the caller and is not entered in the document's table list.
// Columns are numbered from 1, and NewDataLink sizes each for the given rows.
std::unique_ptr<TableRec> Sized(int rows, int cols) {
  auto t = std::make_unique<TableRec>();
  t->Kind = kTableLookup;
  t->NR = rows;
  for (int i = 1; i <= cols; ++i) {
    TDataLink c = NewDataLink(rows, kTableLookup);
    c.Column = i;
    t->Columns.push_back(std::move(c));
  }
  return t;
}

TEST_F(TableTextTest, DelimitedFieldRules) {
  struct Case { const char* text; uint8_t sep; double v[3]; };
  const Case cases[] = {
      {"1   2\r\n", kSepBlank, {1, 2, kNotSet}},       // runs of blanks count once
      {" 1 2\r\n", kSepBlank, {kNotSet, 1, 2}},       // a leading blank: empty first field
      {" 1 2\r\n", kSepAny, {1, 2, kNotSet}},         // but not under "any"
      {"\"3.5\" 4\r\n", kSepAny, {3.5, 4, kNotSet}},  // quotes dropped, still a number
      {"1\t2\t3\t4\r\n", kSepAny, {1, 2, 3}},         // extra fields dropped
      {"1\n2\n", kSepTab, {1, kNotSet, kNotSet}},     // bare line feeds end rows
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    ClearError();
    // One row by three columns for every case, so a fourth field or a second line has no cell to
    // go to.
    auto t = Sized(1, 3);
    DelimitedReadSettings set;
    set.separator = k.sep;
    ASSERT_TRUE(ReadDelimitedCells(k.text, set, *t, "f.txt"));
    // The unset mark compares equal to itself, so empty cells are checked in the same way as
    // numbers.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(t->Cell(1, c + 1), k.v[c]) << c;
  }
  // With a decimal comma the semicolon separates fields, so "1,5;2,5" is two numbers and not four.
  // The decimal point is restored before the assertion, because a failed ASSERT leaves the
  // function at once.
  SetDecimalCommaCharsets();
  auto t = Sized(1, 2);
  DelimitedReadSettings set;
  bool ok = ReadDelimitedCells("1,5;2,5\r\n", set, *t, "f.txt");
  SetDecimalPointCharsets();
  ASSERT_TRUE(ok);
  EXPECT_DOUBLE_EQ(t->Cell(1, 1), 1.5);
  EXPECT_DOUBLE_EQ(t->Cell(1, 2), 2.5);
}

TEST_F(TableTextTest, NonNumericValuesBecomeStringsOrStop) {
  HeadlessAlertHost alerts;
  InstallAlertHost(&alerts);
  ResetStringTable();
  // Row 1 with strings allowed: silently a string column.
  auto t = Sized(3, 1);
  DelimitedReadSettings set;
  set.allowStrings = true;
  ASSERT_TRUE(ReadDelimitedCells("abc\r\n1\r\n2\r\n", set, *t, "f.txt"));
  EXPECT_TRUE(t->Columns[0].isStrVar);
  // Row 3 of a numeric column asks message 748; Yes makes strings.
  t = Sized(3, 1);
  set = DelimitedReadSettings{};
  // The first value needs 17 digits to be written exactly. It shows that cells already read become
  // strings with their full text and not with a rounded display form.
  ASSERT_TRUE(ReadDelimitedCells("0.30000000000000004\r\n2.25\r\nxyz\r\n", set, *t, "f.txt"));
  EXPECT_EQ(alerts.count, 1);
  EXPECT_NE(alerts.last_text.find("'xyz' in row 3 column 1"), std::string::npos);
  EXPECT_TRUE(t->Columns[0].isStrVar);
  // Values read before stay, as their full text.
  EXPECT_EQ(t->StringCell(1, 1), "0.30000000000000004");
  EXPECT_EQ(t->StringCell(2, 1), "2.25");
  EXPECT_EQ(t->StringCell(3, 1), "xyz");
  // The host gives this answer to every later question in the test, including the one asked inside
  // the macro scope.
  alerts.answer = kModalNo;
  t = Sized(3, 1);
  ClearError();
  EXPECT_FALSE(ReadDelimitedCells("1\r\n2\r\nxyz\r\n", set, *t, "f.txt"));
  EXPECT_EQ(ErrorState, kMsgCancelled);
  // The same No given by a macro's statement (nobody chose it): the read
  // failed, naming the file, and no user cancelled it.
  {
    const MacroStatementScope statement;
    ClearError();
    t = Sized(3, 1);
    EXPECT_FALSE(ReadDelimitedCells("1\r\n2\r\nxyz\r\n", set, *t, "f.txt"));
    EXPECT_EQ(ErrorState, kMsgLookupReadAborted);
  }
  // Row 1 without a repair answer: cancelled, message 749.
  ClearError();
  t = Sized(2, 1);
  EXPECT_FALSE(ReadDelimitedCells("name\r\n1\r\n", set, *t, "f.txt"));
  EXPECT_EQ(ErrorState, kMsgLookupReadAborted);
  // A repair answer that skips the header line reads the file again.
  struct SkipHeader : FileRepairDialog {
    FileRepairAnswer Ask(const std::string&, const DelimitedReadSettings&) override {
      FileRepairAnswer a;
      // The first read meets "a" in row 1 and asks. With this answer the first line becomes the
      // header and "1", "2" the only data row, so the table sized 2 by 1 ends as 1 row by 2
      // columns.
      a.ok = true;
      a.skipLines = 0;
      a.readHeaders = true;
      a.separator = kSepTab;
      return a;
    }
  } repair;
  InstallFileRepairDialog(&repair);
  ClearError();
  t = Sized(2, 1);
  set = DelimitedReadSettings{};
  ASSERT_TRUE(ReadDelimitedCells("a\tb\r\n1\t2\r\n", set, *t, "f.txt")) << ErrorState;
  EXPECT_EQ(set.headerLine, "a\tb");
  EXPECT_EQ(t->ColumnCount(), 2);
  EXPECT_EQ(t->RowCount(), 1);
  EXPECT_EQ(t->Cell(1, 2), 2);
  // Both installed objects are local to this test, so the defaults go back before they are
  // destroyed.
  InstallFileRepairDialog(nullptr);
  InstallAlertHost(nullptr);
}

}  // namespace
}  // namespace zor
