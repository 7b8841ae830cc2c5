/*
 * Checks the table body by writing tables to bytes and reading them back, and by handing the
 * readers bytes that were cut or altered by hand. Several tests look at the raw counts as well,
 * because a writer and a reader that were wrong in the same way would still agree with each other.
 * Versions on both sides of 9.37 are used where the title field changes size.
 */
#include "tables/table_body.h"

#include "core/handles.h"
#include "core/numformat.h"
#include "tables/tables_test_support.h"

namespace zor {
namespace {

using testing_tables::TablesTest;
using TableBodyTest = TablesTest;

// The version passed here must also be given to Read, since the body does not carry the number
// that governs its layout.
std::vector<uint8_t> Body(const TableRec& t, double ver = 9.4571, bool lookup = false) {
  ByteWriter w;
  WriteTableBody(w, t, TableBodyWriteOptions{lookup, ver});
  return w.data();
}

// Gives null when the body is refused; a body without columns still gives a table, and info tells
// the difference.
std::unique_ptr<TableRec> Read(const std::vector<uint8_t>& b, int kind, double ver = 9.4571,
                               TableBodyInfo* info = nullptr) {
  ByteReader r(b);
  auto t = std::make_unique<TableRec>();
  TableBodyReadOptions o;
  o.kind = kind;
  o.formatVersion = ver;
  if (!ReadTableBody(r, o, *t, info)) return nullptr;
  return t;
}

// 32759 is the last row count stored in 16 bits and 32760 the first that uses the escape, so the
// pair pins the limit from both sides. The value sits in the last row to show that no row is lost.
TEST_F(TableBodyTest, RowCountEscapeForLongTables) {
  for (int rows : {32759, 32760}) {
    TableRec* t = NewTable(kTableIntegral, rows, 1, "Main");
    t->SetCell(rows, 1, 2.5);
    auto b = Body(*t);
    ByteReader r(b);
    EXPECT_EQ(r.I16(), 1);
    int16_t n = r.I16();
    if (rows == 32759) {
      EXPECT_EQ(n, 32759);
    } else {
      EXPECT_EQ(n, -32765);
      EXPECT_EQ(r.I32(), 32760);
    }
    auto back = Read(b, kTableIntegral);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->RowCount(), rows);
    EXPECT_EQ(back->Cell(rows, 1), 2.5);
    EXPECT_EQ(back->Columns[0].VarNo, 32766);
  }
}

TEST_F(TableBodyTest, RowInfoOnlyWhenALookIsSetAndCheckedOnRead) {
  TableRec* t = NewTable(kTableLookup, 3, 1, "L");
  auto plain = Body(*t);
  // The row count starts at byte 2, after the 16-bit column count.
  EXPECT_EQ(ByteReader(plain.data() + 2, 2).I16(), 3);
  t->RowInfo[2].Border = true;
  t->RowInfo[3].ColorNo = 5;
  auto withInfo = Body(*t);
  EXPECT_EQ(ByteReader(withInfo.data() + 2, 2).I16(), -3);
  TableBodyInfo info;
  auto back = Read(withInfo, kTableLookup, 9.4571, &info);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(info.hadRowInfo);
  EXPECT_TRUE(back->RowInfo[2].Border);
  EXPECT_EQ(back->RowInfo[3].ColorNo, 5);
  // A colour of 33 or a border byte of 2 reads back as the plain look.
  withInfo[4 + 4 * 2 + 2] = 33;  // row 3 ColorNo low byte
  // The looks start at byte 4 and take four bytes per row: border, extra and a 16-bit colour. Row
  // 3 therefore has its colour at byte 14, and row 1 its border at byte 4.
  withInfo[4 + 4 * 0] = 2;       // row 1 Border
  back = Read(withInfo, kTableLookup);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->RowInfo[3], (TRowInfoItem{false, false, 0}));
  EXPECT_EQ(back->RowInfo[1], (TRowInfoItem{false, false, 0}));
}

// The two versions cover the 30-byte and the 255-byte title field. The first column uses text,
// width and colour together, which shows that they are separated again in the right order.
TEST_F(TableBodyTest, TitleWidthAndColourMarkers) {
  TableRec* t = NewTable(kTableLookup, 1, 3, "L");
  t->Columns[0].Title = "Short";
  t->Columns[0].ColWidth = 120;
  t->Columns[0].BackColorIndex = 3;
  t->Columns[1].Title = std::string(29, 'x');  // no room for a width in the old form
  t->Columns[1].ColWidth = 200;
  t->Columns[2].ColWidth = 500;                // out of range: 90
  for (double ver : {9.3691, 9.4571}) {
    SCOPED_TRACE(ver);
    auto back = Read(Body(*t, ver), kTableLookup, ver);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Columns[0].Title, "Short");
    EXPECT_EQ(back->Columns[0].ColWidth, 120);
    EXPECT_EQ(back->Columns[0].BackColorIndex, 3);
    EXPECT_EQ(back->Columns[1].Title, std::string(29, 'x'));
    // 29 letters leave one free byte in the old field, too few for the line feed and width, so the
    // default comes back.
    EXPECT_EQ(back->Columns[1].ColWidth, ver < 9.37 ? 90 : 200);
    EXPECT_EQ(back->Columns[2].ColWidth, 90);
  }
}

// The string variable makes the whole body carry the marker, although the first column is numeric.
// Column name and string flag come back through the bound variable.
TEST_F(TableBodyTest, ParametricBodiesCarryVariablesAndStrings) {
  ResetStringTable();
  int a = AddVar("A"), s = AddVar("S$");
  MainBlock().Var(s).isStringVar = true;
  TableRec* p = NewParametricTable(2, {a, s}, "Table 1");
  p->SetCell(1, 1, 4.0);
  p->SetStringCell(2, 2, "hello");
  auto b = Body(*p);
  EXPECT_EQ(ByteReader(b.data(), 2).I16(), -2);  // the string marker
  auto back = Read(b, kTableParametric);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Columns[1].VarNo, s);
  EXPECT_EQ(back->ColumnName(2), "S$");
  EXPECT_TRUE(back->Columns[1].isStrVar);
  EXPECT_EQ(back->StringCell(2, 2), "hello");
  EXPECT_EQ(back->Cell(1, 1), 4.0);
  // Old files: 9.99E98 was the empty mark.
  TableRec* l = NewTable(kTableLookup, 1, 1, "L");
  l->SetCell(1, 1, 9.99e98);
  // The same value is read twice: below 4.72 it means an empty cell, from then on it is an
  // ordinary number.
  EXPECT_FALSE(Read(Body(*l, 4.7), kTableLookup, 4.7)->IsSet(1, 1));
  EXPECT_EQ(Read(Body(*l, 5.0), kTableLookup, 5.0)->Cell(1, 1), 9.99e98);
}

// No columns is a valid body without a table, whereas one column with no rows is refused.
TEST_F(TableBodyTest, EmptyAndZeroRowBodies) {
  std::vector<uint8_t> empty{0, 0};
  TableBodyInfo info;
  auto t = Read(empty, kTableLookup, 9.4571, &info);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(info.empty);
  ClearError();
  std::vector<uint8_t> zeroRows{1, 0, 0, 0};
  EXPECT_EQ(Read(zeroRows, kTableLookup), nullptr);
  EXPECT_EQ(ErrorState, kMsgBodyCorrupt);
}

TEST_F(TableBodyTest, TruncatedOrHostileBodiesAreRefused) {
  ResetStringTable();
  TableRec* t = NewTable(kTableLookup, 4, 2, "L");
  t->Columns[1].isStrVar = true;
  t->Columns[1].LForm.Style = DecStyle::StrVar;
  for (int r = 1; r <= 4; ++r) t->SetStringCell(r, 2, "v" + std::to_string(r));
  auto b = Body(*t);
  // Tries each proper prefix of a good body, so a cut inside the counts, a title, the values or
  // the cell texts must be noticed. Both readers get the same bytes.
  for (size_t n = 0; n < b.size(); ++n) {
    ClearError();
    std::vector<uint8_t> cut(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(Read(cut, kTableLookup), nullptr) << n;
    EXPECT_EQ(ErrorState, kMsgBodyCorrupt) << n;
    ByteReader r(cut);
    LookupFileRec rec;
    EXPECT_FALSE(ReadTableBodyToLookupFile(r, 9.4571, rec)) << n;
  }
  // A row count far beyond the bytes: refused before allocating.
  ByteWriter w;
  // Three columns of two billion rows in eight bytes: the size check has to stop this before the
  // row vectors are made.
  w.I16(3);
  w.I16(-32765);
  w.I32(2'000'000'000);
  ClearError();
  EXPECT_EQ(Read(w.data(), kTableLookup), nullptr);
  EXPECT_EQ(ErrorState, kMsgBodyCorrupt);
}

// The sizes guard the fixed layout: a field added or widened in the encoder changes 899 or 643.
TEST_F(TableBodyTest, MultipleTableRecLayout) {
  TableRec* t = NewTable(kTableLookup, 2, 1, "Named");
  t->Description = "desc";
  t->FirstR = 3;
  t->TabColor = 0x123456;
  ByteWriter w;
  EncodeMultipleTableRec(w, *t);
  EXPECT_EQ(w.size(), 899u);
  ByteWriter w2;
  EncodeMultipleTableRec(w2, *t, true);
  EXPECT_EQ(w2.size(), 643u);
  EXPECT_EQ(w.data()[48], 5);  // Name at offset 48
  TableRec back;
  ByteReader r(w.data());
  ASSERT_TRUE(DecodeMultipleTableRec(r, 899, back));
  EXPECT_EQ(back.Name, "Named");
  EXPECT_EQ(back.Description, "desc");
  EXPECT_EQ(back.FirstR, 3);
  EXPECT_EQ(back.TabColor, 0x123456u);
  // 100 bytes would cover the first fields, yet the record is refused as a whole.
  ByteReader shortR(w.data().data(), 100);
  EXPECT_FALSE(DecodeMultipleTableRec(shortR, 899, back));
}

}  // namespace
}  // namespace zor
