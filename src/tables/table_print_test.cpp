/*
 * Checks what PrintTableBands draws by running it on a fake page with fixed character and line
 * sizes and looking through the recorded items. Because a character is 10 pixels wide, each test
 * can work out page widths by hand and predict how many bands come out. The recorder notes its
 * current line with every item, so texts can be matched to a row by line number alone. The fixture
 * puts the shared format settings back after each test, since one test switches the sum row on.
 */
#include "tables/table_print.h"

#include "core/options.h"
#include "tables/tables_test_support.h"

namespace zor {
namespace {

// Every character 10 pixels wide, lines 20 high; what is drawn is kept.
class RecordingTarget : public TablePrintTarget {
 public:
  // One drawing call with the line it was made on. For 'H' and 'F' items w is x2 - x1, for 'V' it
  // is 0; y positions and pen widths are dropped, so tests can't check them.
  struct Item {
    char what;  // 'T' text, 'H' line, 'V' line, 'F' fill
    int line, style, x, w;
    uint32_t rgb;
    std::string text;
  };
  int CharWidth() const override { return 10; }
  int LineHeight() const override { return 20; }
  int LeftMargin() const override { return 50; }
  int RightMargin() const override { return 50; }
  int PageWidth() const override { return pageWidth; }
  int TextWidth(int, const std::string& s) const override { return 10 * static_cast<int>(s.size()); }
  int LineNo() const override { return line; }
  void Advance(int n) override { line += n; }
  void Text(int style, int x, int w, Align, uint32_t rgb, bool, const std::string& s) override {
    items.push_back({'T', line, style, x, w, rgb, s});
  }
  void HLine(int x1, int x2, int, int) override { items.push_back({'H', line, 0, x1, x2 - x1, 0, {}}); }
  void VLine(int x, int, int, int) override { items.push_back({'V', line, 0, x, 0, 0, {}}); }
  void Fill(int x1, int, int x2, int, uint32_t rgb) override { items.push_back({'F', line, 0, x1, x2 - x1, rgb, {}}); }
  // Matches whole texts, not parts of them, which is why cell values are looked up with their
  // trailing blank, as in "306 ".
  int Count(const std::string& text) const {
    int n = 0;
    for (const Item& i : items) n += i.what == 'T' && i.text == text;
    return n;
  }
  // Answers the first match, as a pointer into items: drawing anything more on the same target can
  // move the vector and leave it dangling.
  const Item* Find(const std::string& text) const {
    for (const Item& i : items)
      if (i.what == 'T' && i.text == text) return &i;
    return nullptr;
  }
  int pageWidth = 1000;
  int line = 0;
  std::vector<Item> items;
};

class TablePrintTest : public testing_tables::TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    // Taken after the base set-up and put back before the base tear-down, so a changed ShowSum
    // does not reach the next test.
    held_ = FormatInfo();
  }
  void TearDown() override {
    FormatInfo() = held_;
    TablesTest::TearDown();
  }
  FormatInfoRec held_;
};

// A job stopped (the user cancelled) ends the rows at once.
TEST_F(TablePrintTest, AStoppedJobEndsTheRows) {
  struct Stopping : RecordingTarget {
    bool Aborted() const override { return line > 40; }
  } out;
  TableRec* t = NewTable(kTableLookup, 5000, 2, "Long");
  for (int r = 1; r <= 5000; ++r) t->SetCell(r, 1, r);
  PrintTableBands(out, kTableLookup, t->ID, nullptr);
  EXPECT_LT(out.line, 50);
  EXPECT_EQ(out.Count("Row 100"), 0);
}

TEST_F(TablePrintTest, BandsTitlesAndSelection) {
  TableRec* t = NewTable(kTableLookup, 3, 6, "Lookup 1");
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 6; ++c) t->SetCell(r, c, 100 * r + c);
  t->Description = "Forty characters of description text....";
  t->PrintDescription = true;
  // Label 10 * ("Run " + 1 digit) + 2 gaps = 130; columns "Column1" 70 + gap 40.
  RecordingTarget wide;
  wide.pageWidth = 1000;
  EXPECT_EQ(PrintTableBands(wide, kTableLookup, 1, nullptr), 1);
  EXPECT_EQ(wide.Count("Lookup Table: Lookup 1"), 1);
  EXPECT_EQ(wide.Count(t->Description), 1);
  EXPECT_EQ(wide.Count("Row 3"), 1);
  EXPECT_EQ(wide.Count("306 "), 1);

  RecordingTarget narrow;
  // 450 pixels in all: margins 100, label 130, and 220 for two columns of 110. Six columns
  // therefore need three bands, and the title and description are repeated in each, while a column
  // name such as "Column6" appears once.
  narrow.pageWidth = 50 + 50 + 130 + 2 * 110;  // two columns a band
  EXPECT_EQ(PrintTableBands(narrow, kTableLookup, 1, nullptr), 3);
  EXPECT_EQ(narrow.Count("Lookup Table: Lookup 1"), 3);
  EXPECT_EQ(narrow.Count(t->Description), 3);
  EXPECT_EQ(narrow.Count("Column6"), 1);
  // A column wider than the page is printed alone.
  t->Columns[2].Title = std::string(60, 'W');
  // Columns[2] is the third column, and its 60 characters take 600 pixels, more than the 450 of
  // the page. The bands become columns 1-2, 3, 4-5 and 6, so four.
  RecordingTarget alone;
  alone.pageWidth = narrow.pageWidth;
  EXPECT_EQ(PrintTableBands(alone, kTableLookup, 1, nullptr), 4);

  // Print Selection stops at the last column.
  RecordingTarget sel;
  // Columns 5 to 40 and rows 2 to 3. With six columns the right edge is cut to 6, so "206 " is
  // printed, and neither column 4 nor row 1 is. The ID 0 passed below picks the current table.
  const TableGridRect r{5, 2, 40, 3};
  EXPECT_EQ(PrintTableBands(sel, kTableLookup, 0, &r), 1);
  EXPECT_EQ(sel.Count("Column4"), 0);
  EXPECT_EQ(sel.Count("206 "), 1);
  EXPECT_EQ(sel.Count("Row 1"), 0);
  EXPECT_EQ(sel.Count("Row 3"), 1);
}

// A band whose heading would end a page starts on the next one, with rows
// under it.
TEST_F(TablePrintTest, ABandHeadingNeverEndsAPage) {
  struct Paged : RecordingTarget {
    int LinesLeftOnPage() const override { return 30 - line % 30; }
  } out;
  out.pageWidth = 50 + 50 + 140 + 2 * 110;  // two columns a band (two-digit row labels)
  TableRec* t = NewTable(kTableLookup, 20, 4, "Tall");
  for (int r = 1; r <= 20; ++r)
    for (int c = 1; c <= 4; ++c) t->SetCell(r, c, 100 * r + c);
  ASSERT_EQ(PrintTableBands(out, kTableLookup, t->ID, nullptr), 2);
  std::vector<int> titles, firstRows;
  for (const auto& i : out.items) {
    if (i.what == 'T' && i.text == "Lookup Table: Tall") titles.push_back(i.line);
    if (i.what == 'T' && i.text == "Row 1") firstRows.push_back(i.line);
  }
  ASSERT_EQ(titles.size(), 2u);
  ASSERT_EQ(firstRows.size(), 2u);
  for (size_t b = 0; b < 2; ++b) {
    EXPECT_EQ(titles[b] / 30, firstRows[b] / 30) << "band " << b + 1 << " heading and its first row on one page";
    // The first row sits at position 26 or higher up the page, leaving at least three more lines
    // for rows below it.
    EXPECT_LT(firstRows[b] % 30, 30 - 3);
  }
  EXPECT_EQ(titles[1] / 30, 1);
}

TEST_F(TablePrintTest, SumRowBordersColoursAndDescriptionSplit) {
  FormatInfo().ShowSum = true;
  const int a = AddVar("A", kNotSet, "kg");
  TableRec* p = NewParametricTable(3, {a}, "Table 1");
  // Row 3 stays not set, so the expected total is 1 + 2 = 3.
  p->SetCell(1, 1, 1.0);
  p->SetCell(2, 1, 2.0);
  p->FillSumAvg(1);
  p->RowInfo.assign(5, TRowInfoItem{});
  // RowInfo is indexed by row number. Rows 1 and 2 carry the same last value and differ in the
  // first flag, so the single fill expected on the line of "Run 1" shows that this flag decides.
  p->RowInfo[1] = {true, false, 3};
  p->RowInfo[2] = {false, false, 3};
  RecordingTarget out;
  PrintTableBands(out, kTableParametric, 1, nullptr);
  const RecordingTarget::Item* sum = out.Find("Sum");
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->style, kPrintStyleBold);
  // The total is found as the other text on the line of "Sum", which works because the table has
  // one column. Just its first character is compared, so the number format doesn't matter.
  const RecordingTarget::Item* total = nullptr;
  for (const auto& i : out.items)
    if (i.what == 'T' && i.line == sum->line && &i != sum) total = &i;
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->text.substr(0, 1), "3");
  EXPECT_EQ(total->style, kPrintStyleBold);
  EXPECT_EQ(out.Count("[kg]"), 1);
  int fills = 0;
  for (const auto& i : out.items)
    if (i.what == 'F') {
      ++fills;
      EXPECT_EQ(i.rgb, 0xFFFF00u);
      EXPECT_EQ(i.line, out.Find("Run 1")->line);
    }
  EXPECT_EQ(fills, 1);

  // A long description: at most three lines, broken at or after character 50.
  std::string d;
  for (int i = 0; i < 40; ++i) d += "word+";
  RecordingTarget m;
  // The text is 200 characters, 2000 pixels against a limit of 600. Joining the three lines must
  // give it back unchanged, so splitting may not drop or add a character.
  const auto lines = SplitPrintedDescription(d, 600, m);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_GE(lines[0].size(), 50u);
  EXPECT_EQ(lines[0].back(), '+');
  EXPECT_EQ(lines[0] + lines[1] + lines[2], d);
}

TEST_F(TablePrintTest, PrintingAnotherTableLeavesTheCurrentOneAlone) {
  TableRec* first = NewTable(kTableLookup, 2, 2, "First");
  first->SetCell(1, 1, 5);
  first->Columns[0].ColWidth = 123;
  TableRec* second = NewTable(kTableLookup, 4, 1, "Second");
  second->Columns[0].ColWidth = 77;
  // NewTable left the second table current. Printing table 1 by its ID must neither switch to it
  // nor store the measured widths in either table's ColWidth.
  ASSERT_EQ(CurrentTableID(kTableLookup), 2);
  RecordingTarget out;
  PrintTableBands(out, kTableLookup, 1, nullptr);
  EXPECT_EQ(out.Count("Lookup Table: First"), 1);
  EXPECT_EQ(out.Count("5 "), 1);
  EXPECT_EQ(CurrentTableID(kTableLookup), 2);
  EXPECT_EQ(first->Columns[0].ColWidth, 123);
  EXPECT_EQ(second->Columns[0].ColWidth, 77);
}

}  // namespace
}  // namespace zor
