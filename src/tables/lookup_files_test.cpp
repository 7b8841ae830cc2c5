#include "tables/lookup_files.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>

#include "core/binio.h"
#include "core/charsets.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/numformat.h"
#include "core/paths.h"
#include "core/solution_values.h"
#include "tables/table_body.h"
#include "tables/table_commands.h"
#include "tables/table_text.h"
#include "tables/tables_test_support.h"

namespace zor {
namespace {

using testing_tables::Fixture;
using testing_tables::TablesTest;
using LookupFilesTest = TablesTest;

// A small Lookup table with a string column, a gap and a description.
TableRec* MakeSample(const std::string& name = "Sample") {
  ResetStringTable();
  TableRec* t = NewTable(kTableLookup, 3, 3, name);
  t->Columns[0].Title = "T\r[C]";
  t->Columns[0].LForm = DecForm{DecStyle::FixedDecimal, 2};
  t->Columns[1].Title = "P\r[kPa]";
  t->Columns[1].LForm = DecForm{DecStyle::FloatDecimal, 5};
  t->Columns[2].Title = "Fluid";
  t->Columns[2].LForm = DecForm{DecStyle::StrVar, 0};
  t->Columns[2].isStrVar = true;
  double T[] = {25.25, 30.5, 41.75}, P[] = {101.325, 4250, 0.0125};
  const char* F[] = {"water", "R134a", "air"};
  for (int r = 1; r <= 3; ++r) {
    t->SetCell(r, 1, T[r - 1]);
    if (r != 2) t->SetCell(r, 2, P[r - 1]);  // row 2 has a gap
    t->SetStringCell(r, 3, F[r - 1]);
  }
  t->Description = "ten chars!";
  t->PrintDescription = true;
  t->ShowDescriptionHint = false;
  return t;
}

void ExpectSampleValues(const TableView& v) {
  ASSERT_TRUE(v);
  ASSERT_EQ(v.Rows(), 3);
  ASSERT_EQ(v.Columns(), 3);
  EXPECT_EQ(v.ColumnName(1), "T");
  EXPECT_EQ(v.ColumnUnits(1), "C");
  EXPECT_EQ(v.ColumnName(2), "P");
  EXPECT_EQ(v.ColumnUnits(2), "kPa");
  EXPECT_DOUBLE_EQ(v.Cell(3, 1), 41.75);
  EXPECT_DOUBLE_EQ(v.Cell(1, 2), 101.325);
  EXPECT_FALSE(v.IsSet(2, 2));  // the gap stays a gap
  EXPECT_TRUE(v.IsStringColumn(3));
  EXPECT_EQ(StringByIndex(static_cast<int>(v.Cell(2, 3))), "R134a");
}

TEST_F(LookupFilesTest, BinaryLktRoundTripWithDescription) {
  TableRec* t = MakeSample();
  std::vector<uint8_t> b = EncodeLktFile(*t);
  ASSERT_GE(b.size(), 16u);
  EXPECT_EQ(b[0], 6);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 7), "W9.369");
  auto back = DecodeLktFile(b.data(), b.size(), "x.lkt");
  ASSERT_NE(back, nullptr) << ErrorState;
  EXPECT_EQ(back->Description, "ten chars!");
  EXPECT_TRUE(back->PrintDescription);
  EXPECT_FALSE(back->ShowDescriptionHint);
  EXPECT_EQ(back->Columns[0].LForm, (DecForm{DecStyle::FixedDecimal, 2}));
  TableView v;
  v.table = back.get();
  ExpectSampleValues(v);
  // Loaded-file form of the same bytes.
  LookupFileRec rec;
  ASSERT_TRUE(DecodeLktToLookupFile(b.data(), b.size(), rec, "x.lkt"));
  TableView fv;
  fv.file = &rec;
  ExpectSampleValues(fv);
  // An empty description: n = 0, then the flags and 256 bytes; nothing restored.
  t->Description.clear();
  b = EncodeLktFile(*t);
  size_t tail = b.size() - 258 - 4;
  EXPECT_EQ(b[tail] | b[tail + 1] | b[tail + 2] | b[tail + 3], 0);
  back = DecodeLktFile(b.data(), b.size(), "x.lkt");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->ShowDescriptionHint);
  EXPECT_EQ(back->Description, "");
}

// A stored cell holding a NaN pattern is refused by both readers of the
// binary form, naming the file, the row and the column.
TEST_F(LookupFilesTest, NaNCellInBinaryFileIsRefused) {
  TableRec* t = MakeSample();
  t->Columns[1].Data[3] = std::numeric_limits<double>::quiet_NaN();
  const std::vector<uint8_t> b = EncodeLktFile(*t);
  const std::string expected = "A non-numeric value was encountered in row 3, column 2 of the pump.lkt table.";
  ClearError();
  EXPECT_EQ(DecodeLktFile(b.data(), b.size(), "pump.lkt"), nullptr);
  EXPECT_EQ(ErrorState, kMsgNonNumeric);
  EXPECT_EQ(LoadMessage(ErrorState), expected);
  ClearError();
  LookupFileRec rec;
  EXPECT_FALSE(DecodeLktToLookupFile(b.data(), b.size(), rec, "pump.lkt"));
  EXPECT_EQ(LoadMessage(ErrorState), expected);
  ClearError();
}

// Every 10-byte pattern that is not a number of the format is refused in
// a stored cell by both readers, naming the file, the row and the column;
// the infinity and the pseudo-denormal are numbers and are read.
TEST_F(LookupFilesTest, EveryPatternThatIsNotANumberIsRefused) {
  struct Pattern {
    const char* what;
    uint16_t signExp;
    uint64_t mantissa;
    bool number;
  } patterns[] = {
      {"quiet NaN", 0x7FFF, 0xC000000000000000u, false},
      {"negative quiet NaN", 0xFFFF, 0xC000000000000000u, false},
      {"quiet NaN with payload", 0x7FFF, 0xC0000000DEADBEEFu, false},
      {"signalling NaN", 0x7FFF, 0x8000000000000001u, false},
      {"negative signalling NaN", 0xFFFF, 0xBFFFFFFFFFFFFFFFu, false},
      {"pseudo-NaN", 0x7FFF, 0x4000000000000000u, false},
      {"negative pseudo-NaN", 0xFFFF, 0x0000000000000001u, false},
      {"pseudo-infinity", 0x7FFF, 0, false},
      {"negative pseudo-infinity", 0xFFFF, 0, false},
      {"unnormal", 0x3FFF, 0x4000000000000000u, false},
      {"negative unnormal", 0xC001, 0x7FFFFFFFFFFFFFFFu, false},
      {"pseudo-zero", 0x3FFF, 0, false},
      {"infinity", 0x7FFF, 0x8000000000000000u, true},
      {"pseudo-denormal", 0x0000, 0x8000000000000000u, true},
      {"one", 0x3FFF, 0x8000000000000000u, true},
  };
  TableRec* t = MakeSample();
  const double marker = 123456.789;
  t->Columns[1].Data[3] = marker;
  const std::vector<uint8_t> clean = EncodeLktFile(*t);
  const std::array<uint8_t, 10> stored = DoubleToExtended(marker);
  const auto at = std::search(clean.begin(), clean.end(), stored.begin(), stored.end());
  ASSERT_NE(at, clean.end());
  const size_t offset = static_cast<size_t>(at - clean.begin());
  const std::string refused = "A non-numeric value was encountered in row 3, column 2 of the pump.lkt table.";
  for (const Pattern& p : patterns) {
    SCOPED_TRACE(p.what);
    std::vector<uint8_t> b = clean;
    for (int i = 0; i < 8; ++i) b[offset + i] = static_cast<uint8_t>(p.mantissa >> (8 * i));
    b[offset + 8] = static_cast<uint8_t>(p.signExp);
    b[offset + 9] = static_cast<uint8_t>(p.signExp >> 8);
    EXPECT_EQ(IsExtendedNumber(&b[offset]), p.number);
    ClearError();
    std::unique_ptr<TableRec> back = DecodeLktFile(b.data(), b.size(), "pump.lkt");
    EXPECT_EQ(back != nullptr, p.number);
    if (!p.number) EXPECT_EQ(LoadMessage(ErrorState), refused);
    ClearError();
    LookupFileRec rec;
    EXPECT_EQ(DecodeLktToLookupFile(b.data(), b.size(), rec, "pump.lkt"), p.number);
    if (!p.number) EXPECT_EQ(LoadMessage(ErrorState), refused);
    ClearError();
  }
  // Numbers of the format beyond the range of a double (about 1E+421 of
  // either sign) are refused as well: only a stored infinity is infinite.
  for (uint16_t signExp : {uint16_t{0x4577}, uint16_t{0xC577}}) {
    SCOPED_TRACE(signExp);
    std::vector<uint8_t> b = clean;
    for (int i = 0; i < 7; ++i) b[offset + i] = 0;
    b[offset + 7] = 0x80;
    b[offset + 8] = static_cast<uint8_t>(signExp);
    b[offset + 9] = static_cast<uint8_t>(signExp >> 8);
    EXPECT_TRUE(IsExtendedNumber(&b[offset]));
    ClearError();
    EXPECT_EQ(DecodeLktFile(b.data(), b.size(), "pump.lkt"), nullptr);
    EXPECT_EQ(LoadMessage(ErrorState), refused);
    ClearError();
    LookupFileRec rec;
    EXPECT_FALSE(DecodeLktToLookupFile(b.data(), b.size(), rec, "pump.lkt"));
    EXPECT_EQ(LoadMessage(ErrorState), refused);
    ClearError();
  }
}

// The binary form names the letters its texts cannot hold before it writes
// them as '?'; the text forms keep them.
TEST_F(LookupFilesTest, BinaryFormNamesTheLettersItCannotHold) {
  TableRec* t = MakeSample();
  t->SetStringCell(2, 3, "\xCE\x94p-Gas");
  t->Columns[1].Title = "P\r[\xE6\xB8\xA9]";
  CollectingWarningHost warnings;
  InstallWarningHost(&warnings);
  struct Uninstall {
    ~Uninstall() { InstallWarningHost(nullptr); }
  } uninstall;
  for (const auto& [name, said] : {std::pair<const char*, const char*>{"d.lkt", "\xE6\xB8\xA9 \xCE\x94"},
                                   {"d.txt", nullptr}}) {
    SCOPED_TRACE(name);
    warnings.items.clear();
    ASSERT_TRUE(WriteLookupFile(Path(name), kTableLookup));
    LookupFileRec* h = nullptr;
    const int ref = FindLookupTable(Path(name), &h);
    ASSERT_GT(ref, 0) << LoadMessage(ErrorState);
    const TableView v = ViewTable(ref);
    if (said == nullptr) {
      EXPECT_TRUE(warnings.items.empty());
      EXPECT_EQ(StringByIndex(static_cast<int>(v.Cell(2, 3))), "\xCE\x94p-Gas");
      continue;
    }
    ASSERT_EQ(warnings.items.size(), 1u);
    EXPECT_EQ(warnings.items[0], std::string(name) + " cannot store these characters, written as ?: " + said);
    EXPECT_EQ(StringByIndex(static_cast<int>(v.Cell(2, 3))), "?p-Gas");
    EXPECT_DOUBLE_EQ(v.Cell(3, 1), 41.75);
  }
}

TEST_F(LookupFilesTest, WrittenFilesReadBackInEveryForm) {
  MakeSample();
  for (const char* name : {"s.lkt", "s.txt", "s.dat"}) {
    SCOPED_TRACE(name);
    ClearError();
    ASSERT_TRUE(WriteLookupFile(Path(name), kTableLookup));
    LookupFileRec* h = nullptr;
    int ref = FindLookupTable(Path(name), &h);
    ASSERT_GT(ref, 0) << ErrorState << " " << LoadMessage(ErrorState);
    ExpectSampleValues(ViewTable(ref));
  }
  // .CSV: no header line, names line instead; values as shown, texts in
  // double quotes (a comma inside one stays in its field).
  LookupWriteOptions o;
  o.ColumnNames = false;
  ASSERT_TRUE(WriteLookupFile(Path("s.csv"), kTableLookup, o));
  std::string text;
  ASSERT_TRUE(ReadWholeFile(Path("s.csv"), text));
  EXPECT_EQ(text.substr(0, text.find('\r')),
            "25.25," + FormatNumber(101.325, DecForm{DecStyle::FloatDecimal, 5}) + ",\"water\"");
  EXPECT_NE(text.find("30.50,,\"R134a\""), std::string::npos);
}

// An Integral table is written at full precision, whatever the display
// format of its columns (4 significant digits by default).
TEST_F(LookupFilesTest, IntegralTableIsWrittenAtFullPrecision) {
  TableRec* t = NewTable(kTableIntegral, 2, 2, "Main");
  ASSERT_NE(t, nullptr);
  const double y = std::exp(-0.5);
  t->SetCell(1, 1, 0.0);
  t->SetCell(1, 2, 1.0);
  t->SetCell(2, 1, 0.5);
  t->SetCell(2, 2, y);
  for (const char* name : {"i.txt", "i.csv"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteLookupFile(Path(name), kTableIntegral));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(Path(name), text));
    EXPECT_NE(text.find(ExactNumberText(y)), std::string::npos) << text;
  }
}

TEST_F(LookupFilesTest, TextFormIntoTheWindowKeepsFormatsNamesAndUnits) {
  TableRec* t = MakeSample("Pump");
  t->Columns[1].LForm.Style = DecStyle::NoShow;
  ASSERT_TRUE(WriteLookupFile(Path("PUMP.TXT"), kTableLookup));
  NewTable(kTableLookup, 1, 1, "Other");
  // Replacing a table makes the last solution stale, unless the caller keeps it.
  struct CountingSolution : SolutionValuesService {
    std::vector<int> modes;
    void Clear(int mode) override { modes.push_back(mode); }
  } solution;
  InstallSolutionValuesService(&solution);
  EXPECT_EQ(ReadLookupFile(Path("PUMP.TXT"), "", true), 0);
  const int afterKept = static_cast<int>(solution.modes.size());
  const int read = ReadLookupFile(Path("PUMP.TXT"));
  InstallSolutionValuesService(nullptr);
  EXPECT_EQ(afterKept, 0);
  EXPECT_EQ(solution.modes, std::vector<int>{1});
  ASSERT_EQ(read, 0) << LoadMessage(ErrorState);
  // The table named Pump is replaced at its position.
  ASSERT_EQ(TableCount(kTableLookup), 2);
  TableRec* r = TableByID(kTableLookup, 1);
  EXPECT_EQ(r->Name, "PUMP");
  EXPECT_EQ(r->Columns[0].Title, "T\r[C]");
  EXPECT_EQ(r->Columns[0].LForm, (DecForm{DecStyle::FixedDecimal, 2}));
  EXPECT_EQ(r->Columns[1].LForm.Style, DecStyle::Auto);  // N reads back as Auto
  EXPECT_TRUE(r->Columns[2].isStrVar);
  EXPECT_DOUBLE_EQ(r->Cell(3, 1), 41.75);
  EXPECT_FALSE(r->IsSet(2, 2));
  EXPECT_EQ(r->StringCell(1, 3), "water");
  EXPECT_FALSE(r->Modified);
}

// A Lookup table changed in the program (typed, pasted, set by a macro) is
// replaced by the file of its name (letter case ignored) only when the user
// says Yes; No keeps it, current, and the file is not read. A table with
// nothing to lose gives way without a question.
TEST_F(LookupFilesTest, AChangedTableGivesWayToAFileOfItsNameOnlyWhenTheUserAgrees) {
  MakeSample("Pump");
  ASSERT_TRUE(WriteLookupFile(Path("PUMP.TXT"), kTableLookup));
  HeadlessAlertHost alerts;
  InstallAlertHost(&alerts);
  struct Case {
    bool changed;
    int answer;
    bool replaced;
    int questions;
  };
  for (const Case k : {Case{true, kModalNo, false, 1}, Case{true, kModalYes, true, 1}, Case{false, kModalNo, true, 0}}) {
    SCOPED_TRACE(std::to_string(k.changed) + " " + std::to_string(k.answer));
    ResetAllTables();
    ClearError();
    TableRec* mine = NewTable(kTableLookup, 2, 1, "pump");
    if (k.changed) mine->SetCell(1, 1, 7.5);
    NewTable(kTableLookup, 1, 1, "Other");
    alerts.answer = k.answer;
    alerts.count = 0;
    EXPECT_EQ(ReadLookupFile(Path("PUMP.TXT")), 0);
    EXPECT_EQ(ErrorState, 0);
    EXPECT_EQ(alerts.count, k.questions);
    if (k.questions > 0) {
      EXPECT_EQ(alerts.last_kind, kAlertWarningYesNo);
      EXPECT_NE(alerts.last_text.find("Lookup table pump has been modified"), std::string::npos) << alerts.last_text;
    }
    ASSERT_EQ(TableCount(kTableLookup), 2);
    EXPECT_EQ(CurrentTableID(kTableLookup), 1);
    const TableRec* first = TableByID(kTableLookup, 1);
    if (k.replaced) {
      EXPECT_EQ(first->Name, "PUMP");
      EXPECT_EQ(first->ColumnCount(), 3);
      EXPECT_FALSE(first->Modified);
    } else {
      EXPECT_EQ(first->Name, "pump");
      EXPECT_EQ(first->ColumnCount(), 1);
      EXPECT_DOUBLE_EQ(first->Cell(1, 1), 7.5);
    }
  }
  InstallAlertHost(nullptr);
}

TEST_F(LookupFilesTest, HeaderFormWithNegativeCounts) {
  LookupFileRec rec;
  ASSERT_TRUE(LoadExternalLookupFile(rec, Fixture("header_form.txt"), 1)) << LoadMessage(ErrorState);
  EXPECT_EQ(rec.NRows, 5);
  EXPECT_EQ(rec.NColumns, 2);
  EXPECT_EQ(rec.Columns[1].theColumnName, "P");
  EXPECT_EQ(rec.Columns[1].theColumnUnits, "kPa");
  EXPECT_EQ(rec.Columns[0].theDisplay, (DecForm{DecStyle::FixedDecimal, 1}));
  EXPECT_DOUBLE_EQ(rec.Cell(5, 2), 5.5);
  // Into the window: the same file.
  ASSERT_EQ(ReadLookupFile(Fixture("header_form.txt")), 0);
  TableRec* t = CurrentTable(kTableLookup);
  EXPECT_EQ(t->RowCount(), 5);
  EXPECT_EQ(t->ColumnName(2), "P");
  EXPECT_EQ(t->ColumnUnits(2), "kPa");
  EXPECT_DOUBLE_EQ(t->Cell(4, 1), 40);
}

// A line end ends a row: a row short of cells, or whose last cell is empty,
// never takes cells from the next line. An empty field between two TABs or
// list separators is an empty cell; blanks around a value are padding.
TEST_F(LookupFilesTest, TextRowGapsAndSeparators) {
  struct Case { const char* row; double a, b, c; };
  for (Case k : {Case{"1,,3", 1, kNotSet, 3}, Case{"1\t\t3", 1, kNotSet, 3}, Case{"1  2   3", 1, 2, 3},
                 Case{"2\t20\t", 2, 20, kNotSet}, Case{"2,20,", 2, 20, kNotSet}, Case{"2 20", 2, 20, kNotSet},
                 Case{"1 , 2 ,3", 1, 2, 3}, Case{"1, 2, 3", 1, 2, 3}, Case{" 1 \t2\t 3 ", 1, 2, 3},
                 Case{"\t5\t6", kNotSet, 5, 6}}) {
    SCOPED_TRACE(k.row);
    ClearError();
    LookupFileRec rec;
    ASSERT_TRUE(ParseLookupTextToLookupFile(std::string("2 3\r\n") + k.row + "\r\n7 8 9\r\n", rec, "t.txt"));
    EXPECT_EQ(rec.Cell(1, 1), k.a);
    EXPECT_EQ(rec.Cell(1, 2), k.b);
    EXPECT_EQ(rec.Cell(1, 3), k.c);
    EXPECT_EQ(rec.Cell(2, 1), 7);
    EXPECT_EQ(rec.Cell(2, 3), 9);
  }
}

// A column of the text form that holds a quoted text is a column of
// strings: the numbers in it, above the text or below it, are their text.
TEST_F(LookupFilesTest, NumbersInAColumnOfStringsAreTheirText) {
  ResetStringTable();
  InternString("x");
  InternString("hello world");
  LookupFileRec rec;
  ASSERT_TRUE(ParseLookupTextToLookupFile("4 2\r\n2.25 1\r\n10.5 2\r\n'abc' 3\r\n1E-7 4\r\n", rec, "t.txt"));
  ASSERT_TRUE(rec.Columns[0].isStrVar);
  const char* want[] = {"2.25", "10.5", "abc", "1E-7"};
  for (int r = 1; r <= 4; ++r)
    EXPECT_EQ(StringByIndex(static_cast<int>(rec.Cell(r, 1))), want[r - 1]) << r;
  EXPECT_FALSE(rec.Columns[1].isStrVar);
  EXPECT_EQ(rec.Cell(2, 2), 2);
}

TEST_F(LookupFilesTest, CsvAndDatLoadedAndIntoTheWindow) {
  LookupFileRec rec;
  ASSERT_TRUE(LoadExternalLookupFile(rec, Fixture("plain.csv"), 1));
  EXPECT_EQ(rec.NRows, 4);
  EXPECT_EQ(rec.NColumns, 3);
  EXPECT_EQ(rec.Columns[2].theColumnName, "Column3");
  EXPECT_FALSE(rec.IsSet(3, 2));  // an empty field is a gap
  EXPECT_EQ(rec.Cell(4, 3), 12);
  // A loaded .DAT file must begin with the header line.
  LookupFileRec dat;
  ASSERT_TRUE(LoadExternalLookupFile(dat, Fixture("loaded.dat"), 2));
  EXPECT_EQ(dat.NRows, 3);
  EXPECT_EQ(dat.Cell(3, 2), 30);
  // In the window a .DAT file is delimited text: the header line is a row.
  ASSERT_EQ(ReadLookupFile(Fixture("loaded.dat")), 0);
  EXPECT_EQ(CurrentTable(kTableLookup)->RowCount(), 4);
  EXPECT_EQ(CurrentTable(kTableLookup)->Cell(1, 1), 3);
}

// A column heading gives the same name and units in every reader: format
// lines of the text form (into the window and loaded), the heading line of
// delimited text, pasted headings and the export form. A column is then
// found by its name whatever form the table came in.
TEST_F(LookupFilesTest, EveryReaderSplitsAHeadingIntoNameAndUnits) {
  struct Heading {
    const char* text;
    const char* name;
    const char* units;
  };
  const Heading headings[] = {{"PR [-]", "PR", "-"}, {"T[C]", "T", "C"}, {" h  [kJ/kg] ", "h", "kJ/kg"}, {"Fluid", "Fluid", ""}};
  std::string formatLines, csvHeading, pastedHeading, exportColumns;
  for (const Heading& h : headings) {
    formatLines += std::string("A3 ") + h.text + "\r\n";
    csvHeading += (csvHeading.empty() ? "" : ",") + std::string(h.text);
    pastedHeading += (pastedHeading.empty() ? "" : "\t") + std::string(h.text);
    exportColumns += std::string(h.text) + "\r\n0\r\n3\r\n";
  }
  WriteFile("heads.txt", "2 -4\r\n" + formatLines + "1 2 3 4\r\n5 6 7 8\r\n");
  WriteFile("heads.csv", csvHeading + "\r\n1,2,3,4\r\n5,6,7,8\r\n");
  WriteFile("heads.fmt", "READHEADER\r\n");
  const auto expectHeadings = [&](const TableRec* t, const char* reader) {
    SCOPED_TRACE(reader);
    ASSERT_NE(t, nullptr) << LoadMessage(ErrorState);
    ASSERT_EQ(t->ColumnCount(), 4);
    for (int c = 1; c <= 4; ++c) {
      EXPECT_EQ(t->ColumnName(c), headings[c - 1].name);
      EXPECT_EQ(t->ColumnUnits(c), headings[c - 1].units);
      EXPECT_EQ(t->ColumnIndex(headings[c - 1].name), c);
    }
  };

  ASSERT_EQ(ReadLookupFile(Path("heads.txt")), 0);
  expectHeadings(CurrentTable(kTableLookup), "text form into the window");
  ASSERT_EQ(ReadLookupFile(Path("heads.csv"), Path("heads.fmt")), 0);
  expectHeadings(CurrentTable(kTableLookup), "heading line of a .csv file");
  ASSERT_NE(NewTable(kTableLookup, 1, 4, "Pasted"), nullptr);
  PasteTableText(kTableLookup, pastedHeading + "\r\n1\t2\t3\t4", 0, 1, TablePasteOptions{1});
  expectHeadings(CurrentTable(kTableLookup), "pasted headings");
  std::string cells;
  for (int c = 1; c <= 4; ++c) cells += "0 " + ExportNumber(c) + "\r\n";
  const std::string exported = "1 4\r\n" + exportColumns + cells;
  TextCursor cursor(exported);
  expectHeadings(ReadTableSection(cursor, kTableLookup).get(), "export form");

  LookupFileRec rec;
  ASSERT_TRUE(LoadExternalLookupFile(rec, Path("heads.txt"), 1)) << LoadMessage(ErrorState);
  for (int c = 1; c <= 4; ++c) {
    EXPECT_EQ(rec.Columns[c - 1].theColumnName, headings[c - 1].name);
    EXPECT_EQ(rec.Columns[c - 1].theColumnUnits, headings[c - 1].units);
  }
}

TEST_F(LookupFilesTest, CsvUnderDecimalComma) {
  SetDecimalCommaCharsets();
  LookupFileRec rec;
  bool ok = ParseCsvToLookupFile("1,5;2\r\n", rec, "d.csv");
  SetDecimalPointCharsets();
  ASSERT_TRUE(ok);
  EXPECT_DOUBLE_EQ(rec.Cell(1, 1), 1.5);
  EXPECT_DOUBLE_EQ(rec.Cell(1, 2), 2);
}

TEST_F(LookupFilesTest, FormatFileWithFixedColumns) {
  ASSERT_EQ(ReadLookupFile(Fixture("fixed.dat"), Fixture("fixed.fmt")), 0) << LoadMessage(ErrorState);
  TableRec* t = CurrentTable(kTableLookup);
  ASSERT_EQ(t->ColumnCount(), 2);
  EXPECT_EQ(t->RowCount(), 2);
  EXPECT_EQ(t->ColumnName(1), "T");
  EXPECT_EQ(t->ColumnUnits(2), "kPa");
  EXPECT_EQ(t->Columns[0].LForm, (DecForm{DecStyle::FixedDecimal, 2}));
  EXPECT_DOUBLE_EQ(t->Cell(1, 1), 25.0);
  EXPECT_DOUBLE_EQ(t->Cell(2, 2), 4250.0);
  EXPECT_EQ(t->Name, "fixed");
}

// A field of blanks in a column of strings is an empty cell, as an empty
// field of a delimited file is; a field with letters is a text.
TEST_F(LookupFilesTest, FixedColumnsOfBlanksAreEmptyCells) {
  WriteFile("names.fmt", "1-3\tF0\tN\r\n4-8\tS\tName\r\n");
  WriteFile("names.dat", "  1  abc\r\n  2     \r\n  3  xyz\r\n");
  ASSERT_EQ(ReadLookupFile(Path("names.dat"), Path("names.fmt")), 0) << LoadMessage(ErrorState);
  TableRec* t = CurrentTable(kTableLookup);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->RowCount(), 3);
  EXPECT_TRUE(t->IsSet(1, 2));
  EXPECT_FALSE(t->IsSet(2, 2));
  EXPECT_TRUE(t->IsSet(3, 2));
}

TEST_F(LookupFilesTest, BadFormatFilesAreRefused) {
  struct Case { const char* file; int msg; };
  for (Case c : {Case{"bad_noDash.fmt", 669}, Case{"too_many_columns.fmt", 669}, Case{"missing.fmt", 256}}) {
    SCOPED_TRACE(c.file);
    ClearError();
    ReadLookupFile(Fixture("fixed.dat"), Fixture(c.file));
    EXPECT_EQ(ErrorState, c.msg);
    EXPECT_EQ(TableCount(kTableLookup), 0);
  }
  FormatFileSpec spec;
  ClearError();
  ASSERT_FALSE(ParseFormatFile("1-8\tF2\tT\r\nbad line\r\n", "f.fmt", spec));
  EXPECT_EQ(Placeholder[1], "2");
  EXPECT_EQ(Placeholder[3], "bad line");
}

TEST_F(LookupFilesTest, MalformedTextFilesAreRefusedWithAMessage) {
  struct Case { const char* file; int msg; };
  for (Case c : {Case{"huge_rows.txt", 153}, Case{"truncated.txt", 153}, Case{"badvalue.txt", 355},
                 Case{"badquote.txt", 162}, Case{"huge_cols.txt", 153}, Case{"noheader.txt", 370},
                 Case{"quote.csv", 343}, Case{"badvalue.csv", 370}}) {
    SCOPED_TRACE(c.file);
    ClearError();
    LookupFileRec rec;
    EXPECT_FALSE(LoadExternalLookupFile(rec, Fixture(std::string("malformed/") + c.file), 1));
    EXPECT_EQ(ErrorState, c.msg) << LoadMessage(ErrorState);
    EXPECT_EQ(rec.NRows, 0);
    ClearError();
    EXPECT_EQ(FindLookupTable(Fixture(std::string("malformed/") + c.file)), 0);
    EXPECT_NE(ErrorState, 0);
    EXPECT_TRUE(LookupFileList().empty());
  }
}

// Every prefix of valid files, and bytes flipped through them, must give a
// table or a message, never a crash (run under the address sanitizer too).
TEST_F(LookupFilesTest, TruncatedAndCorruptedFilesLoop) {
  TableRec* t = MakeSample();
  t->RowInfo[2].ColorNo = 4;
  std::vector<uint8_t> lkt = EncodeLktFile(*t);
  std::string txt = LookupFileText(*t, ".TXT", LookupWriteOptions{});
  int refused = 0;
  for (size_t n = 0; n < lkt.size(); ++n) {
    ClearError();
    auto back = DecodeLktFile(lkt.data(), n, "t.lkt");
    if (!back) {
      EXPECT_NE(ErrorState, 0) << n;
      // The message names the file whose bytes ran out.
      EXPECT_NE(LoadMessage(ErrorState).find("t.lkt"), std::string::npos) << n << ": " << LoadMessage(ErrorState);
      ++refused;
    }
    ClearError();
    LookupFileRec rec;
    bool ok = DecodeLktToLookupFile(lkt.data(), n, rec, "t.lkt");
    if (!ok) {
      EXPECT_EQ(rec.NRows, 0);
      EXPECT_NE(LoadMessage(ErrorState).find("t.lkt"), std::string::npos) << n << ": " << LoadMessage(ErrorState);
    }
  }
  EXPECT_GT(refused, static_cast<int>(lkt.size()) - 300);  // only the optional tail may be cut
  for (size_t i = 0; i < lkt.size(); ++i) {
    std::vector<uint8_t> bad = lkt;
    bad[i] ^= 0xA5;
    ClearError();
    auto back = DecodeLktFile(bad.data(), bad.size(), "t.lkt");
    if (back) {
      EXPECT_LE(back->RowCount(), 1000);
    }
  }
  for (size_t n = 0; n < txt.size(); ++n) {
    ClearError();
    LookupFileRec rec;
    ParseLookupTextToLookupFile(txt.substr(0, n), rec, "t.txt");
    ParseCsvToLookupFile(txt.substr(0, n), rec, "t.csv");
  }
}

// The lookup text form names its columns with their units whether or not
// column information was asked: read back, the columns are found by name
// and the string column stays one.
TEST_F(LookupFilesTest, TheLookupTextFormReadsBackWithNamesUnitsAndStrings) {
  const TableRec* t = MakeSample();
  for (bool names : {false, true}) {
    SCOPED_TRACE(names ? "with column information" : "without");
    LookupWriteOptions o;
    o.ColumnNames = names;
    const std::string text = LookupFileText(*t, ".TXT", o);
    LookupFileRec rec;
    ASSERT_TRUE(ParseLookupTextToLookupFile(text, rec, "t.txt")) << text;
    ASSERT_EQ(rec.Columns.size(), 3u);
    EXPECT_EQ(rec.ColumnIndex("T"), 1);
    EXPECT_EQ(rec.Columns[0].theColumnUnits, "C");
    EXPECT_EQ(rec.ColumnIndex("P"), 2);
    EXPECT_EQ(rec.Columns[1].theColumnUnits, "kPa");
    EXPECT_TRUE(rec.Columns[2].isStrVar);
    EXPECT_EQ(rec.Columns[0].theData[2], 41.75);
  }
}

TEST_F(LookupFilesTest, FindByNameGivesTabsParametricAndFiles) {
  NewTable(kTableLookup, 1, 1, "Other");
  NewTable(kTableLookup, 1, 1, "Steam");
  MakeSample("unused");
  ASSERT_TRUE(WriteTableAsLookupFile(Path("STEAM.LKT"), *TableByID(kTableLookup, 3)));
  LookupFileRec* h = reinterpret_cast<LookupFileRec*>(1);
  EXPECT_EQ(FindLookupTable("steam", &h), -2);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(FindLookupTable("parametric"), kParametricTableRef);
  ClearError();
  EXPECT_EQ(FindLookupTable("NoSuchTable"), 0);
  EXPECT_EQ(ErrorState, kMsgLookupNotFound);
  EXPECT_EQ(Placeholder[1], "NoSuchTable");
  ClearError();
  // A loaded file is matched by the path a name resolves to, never by its
  // bare name: where the bare name finds no file, it is not the file loaded
  // from another folder.
  int ref = FindLookupTable(Path("STEAM.LKT"), &h);
  ASSERT_GT(ref, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(FindLookupTable("steam.lkt"), 0);
  EXPECT_EQ(ErrorState, kMsgLookupNotFound);
  ClearError();
  // Found through the search folders, the same file is loaded once.
  AddSearchDirectory(Path(""));
  EXPECT_EQ(FindLookupTable("steam.lkt"), ref);
  ClearSearchFolders();
  EXPECT_EQ(LookupFileList().size(), 1u);
  EXPECT_EQ(FindTableColumn("p", h, ref), 2);
  ClearError();
  EXPECT_EQ(FindTableColumn("nope", h, ref), 0);
  EXPECT_EQ(ErrorState, kMsgColumnNotFound);
  ClearError();
  EXPECT_EQ(TableColumnNumber(InternString("#3"), h, ref), 3);
  EXPECT_EQ(TableColumnNumber(InternString("#x"), h, ref), kNotSet);
  EXPECT_EQ(ErrorState, kMsgEvaluationFailed);
  ClearError();
  EXPECT_EQ(FindTableColumn("Column1", nullptr, -1), 1);
  ResetAllTables();
  EXPECT_EQ(FindTableColumn("Column1", nullptr, -1), 0);
  EXPECT_EQ(ErrorState, kMsgNoTable);
  EXPECT_EQ(PropertyKindName(8), "an input ");
}

TEST_F(LookupFilesTest, RefNumbersStayUniqueAcrossResets) {
  MakeSample();
  ASSERT_TRUE(WriteLookupFile(Path("a.lkt"), kTableLookup));
  ASSERT_TRUE(WriteLookupFile(Path("b.lkt"), kTableLookup));
  int ra = FindLookupTable(Path("a.lkt"));
  ResetLookupFiles(false);
  int rb = FindLookupTable(Path("b.lkt"));
  ASSERT_GT(ra, 0);
  ASSERT_GT(rb, 0);
  EXPECT_NE(ra, rb);
  // The old reference never reaches the other file.
  EXPECT_EQ(LookupFileByRef(ra), nullptr);
  ClearError();
  EXPECT_FALSE(ViewTable(ra));
  EXPECT_EQ(ErrorState, kMsgLookupNotFound);
  EXPECT_TRUE(ViewTable(rb));
}

TEST_F(LookupFilesTest, ChangedFileIsReloadedAndVanishedFileKeepsValues) {
  LookupReloadIntervalMs = 0;
  WriteFile("r.txt", "1 1\r\n5\r\n");
  int ref = FindLookupTable(Path("r.txt"));
  ASSERT_GT(ref, 0);
  EXPECT_EQ(ViewTable(ref).Cell(1, 1), 5);
  WriteFile("r.txt", "1 1\r\n7\r\n");
  std::filesystem::last_write_time(Path("r.txt"),
                                   std::filesystem::last_write_time(Path("r.txt")) + std::chrono::seconds(5));
  EXPECT_EQ(ViewTable(ref).Cell(1, 1), 7);
  std::filesystem::remove(Path("r.txt"));
  EXPECT_EQ(ViewTable(ref).Cell(1, 1), 7);
  // The next compile finds the vanished file where its name finds it (its
  // path, or its file name in a search folder) and keeps its values.
  AddSearchDirectory(Path(""));
  for (const std::string& name : {Path("r.txt"), std::string("r.txt"), std::string("R.TXT")}) {
    ClearError();
    LookupFileRec* h = nullptr;
    EXPECT_EQ(FindLookupTable(name, &h), ref) << name;
    EXPECT_EQ(ErrorState, 0) << name;
    EXPECT_EQ(ViewTable(ref).Cell(1, 1), 7) << name;
  }
  ClearError();
  EXPECT_EQ(FindLookupTable("other.txt"), 0);  // a name never loaded is still not found
  EXPECT_EQ(ErrorState, kMsgLookupNotFound);
  ClearError();
  // A reload that fails drops the file; its reference answers nothing.
  WriteFile("r.txt", "1 1\r\nbad\r\n");
  std::filesystem::last_write_time(Path("r.txt"),
                                   std::filesystem::last_write_time(Path("r.txt")) + std::chrono::seconds(10));
  ClearError();
  EXPECT_FALSE(ViewTable(ref));
  EXPECT_EQ(LookupFileByRef(ref), nullptr);
}

TEST_F(LookupFilesTest, AppendAddsLinesAndLktReplaces) {
  MakeSample();
  LookupWriteOptions o;
  o.LookupFormat = false;
  o.ColumnNames = false;
  ASSERT_TRUE(WriteLookupFile(Path("ap.txt"), kTableLookup, o));
  o.Append = true;
  ASSERT_TRUE(WriteLookupFile(Path("ap.txt"), kTableLookup, o));
  std::string text;
  ASSERT_TRUE(ReadWholeFile(Path("ap.txt"), text));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
  ASSERT_TRUE(WriteLookupFile(Path("ap.lkt"), kTableLookup, o));
  auto size1 = std::filesystem::file_size(Path("ap.lkt"));
  ASSERT_TRUE(WriteLookupFile(Path("ap.lkt"), kTableLookup, o));
  EXPECT_EQ(std::filesystem::file_size(Path("ap.lkt")), size1);
  ClearError();
  EXPECT_FALSE(WriteLookupFile(Path("no/such/folder/x.txt"), kTableLookup, o));
  // The "cannot write" message, naming the file and why.
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_NE(StoredMessageText.find("Can not write to "), std::string::npos) << StoredMessageText;
  EXPECT_NE(StoredMessageText.find("x.txt."), std::string::npos) << StoredMessageText;
  EXPECT_NE(StoredMessageText.find("(cannot open the folder"), std::string::npos) << StoredMessageText;
}

TEST_F(LookupFilesTest, ParametricTableWrittenAsLookupFileCarriesUnits) {
  int a = AddVar("T", kNotSet, "C");
  TableRec* p = NewParametricTable(2, {a}, "Table 1");
  p->SetCell(1, 1, 1.5);
  ASSERT_TRUE(WriteLookupFile(Path("par.lkt"), kTableParametric));
  LookupFileRec* h = nullptr;
  int ref = FindLookupTable(Path("par.lkt"), &h);
  ASSERT_GT(ref, 0);
  EXPECT_EQ(h->Columns[0].theColumnName, "T");
  EXPECT_EQ(h->Columns[0].theColumnUnits, "[C]");  // kept with its brackets
  EXPECT_EQ(ViewTable(ref).ColumnUnits(1), "C");
  EXPECT_DOUBLE_EQ(h->Cell(1, 1), 1.5);
}

}  // namespace
}  // namespace zor
