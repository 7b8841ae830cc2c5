// Delete Tables (caption, order of deletion, macro lines) and Save Table (the
// settlement of extension, file type and check boxes, and the files written).
#include "tables/delete_save_tables.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/document_state.h"
#include "core/macro_recorder.h"
#include "core/paths.h"
#include "tables/tables_test_support.h"

namespace zor {
namespace {

// Runs the tests with a macro recorder that collects its lines in memory, so a test can compare
// the exact text that a deletion records. The files go to the base fixture's folder, and Read
// brings them back byte for byte.
class DeleteSaveTablesTest : public testing_tables::TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    InstallMacroRecorder(&macro);
  }
  void TearDown() override {
    // The recorder is a member of the fixture, so it is taken out of the program before the
    // fixture goes away.
    InstallMacroRecorder(nullptr);
    TablesTest::TearDown();
  }
  std::string Read(const std::string& name) const {
    // Binary mode keeps the line ends as written; the tests below compare "\r\n" literally.
    std::ifstream f(Path(name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // A Lookup table of 2 rows: T [C] and P [kPa].
  static TableRec* Sample(const std::string& name = "Data") {
    TableRec* t = NewTable(kTableLookup, 2, 2, name);
    // The carriage return parts the name from the unit in a title; in a written header it shows up
    // as a blank, 'T [C]'.
    t->Columns[0].Title = "T\r[C]";
    t->Columns[1].Title = "P\r[kPa]";
    for (int r = 1; r <= 2; ++r) {
      // The cells become 10, 100 in row 1 and 20, 200 in row 2. All four differ, so swapped rows
      // and columns show in the output.
      t->SetCell(r, 1, 10 * r);
      t->SetCell(r, 2, 100 * r);
    }
    return t;
  }
  CollectingMacroRecorder macro;
};

// The two blanks arise because the kind's word ends with one and " table" begins with one. Zero
// takes the plural, as only a count of exactly 1 drops the "s".
TEST_F(DeleteSaveTablesTest, CaptionCountsTheChosenTablesWithTwoBlanksBeforeTable) {
  EXPECT_EQ(DeleteTablesCaption(kTableParametric, 1), "Delete 1 Parametric  table");
  EXPECT_EQ(DeleteTablesCaption(kTableLookup, 0), "Delete 0 Lookup  tables");
  EXPECT_EQ(DeleteTablesCaption(kTableLookup, 3), "Delete 3 Lookup  tables");
  NewTable(kTableLookup, 1, 1, "First");
  NewTable(kTableLookup, 1, 1, "Second");
  EXPECT_EQ(DeleteTablesEntries(kTableLookup), (std::vector<std::string>{"1. First", "2. Second"}));
}

// The order matters because the IDs close up after a deletion. If table 2 went first, L5 would
// move to place 4 and be deleted instead of L4.
TEST_F(DeleteSaveTablesTest, ChosenTablesGoFromTheLastToTheFirst) {
  for (int i = 1; i <= 5; ++i) NewTable(kTableLookup, 2, 2, "L" + std::to_string(i));
  // Starting from table 5 makes the later check for table 1 meaningful: the deletion itself must
  // have changed the selection.
  SelectTable(kTableLookup, 5);
  // Marked as saved first, so that the last check can only pass if the deletion marks a change.
  MarkDocumentSaved();
  EXPECT_EQ(DeleteChosenTables(kTableLookup, {2, 4}), 2);
  EXPECT_EQ(macro.lines, (std::vector<std::string>{"DELETELOOKUP 'L4'", "DELETELOOKUP 'L2'"}));
  ASSERT_EQ(TableCount(kTableLookup), 3);
  EXPECT_EQ(TableByID(kTableLookup, 1)->Name, "L1");
  EXPECT_EQ(TableByID(kTableLookup, 2)->Name, "L3");
  EXPECT_EQ(TableByID(kTableLookup, 3)->Name, "L5");
  EXPECT_EQ(CurrentTableID(kTableLookup), 1);
  EXPECT_FALSE(DocumentSaved());
}

// With no table left, DeleteChosenTables skips SelectTable, since there is no table 1 to select.
// Making a table of the same name afterwards shows that the kind is still usable.
TEST_F(DeleteSaveTablesTest, TheLastParametricTableGoesAndANewOneCanBeMade) {
  const int a = AddVar("a");
  NewParametricTable(3, {a}, "Table 1");
  EXPECT_EQ(DeleteChosenTables(kTableParametric, {1}), 1);
  EXPECT_EQ(TableCount(kTableParametric), 0);
  EXPECT_TRUE(macro.lines.empty());  // Parametric deletions record nothing
  ASSERT_NE(NewParametricTable(2, {a}, "Table 1"), nullptr);
  EXPECT_EQ(TableCount(kTableParametric), 1);
}

TEST_F(DeleteSaveTablesTest, OptionsFollowTheExtensionThenTheTypeThenTheBoxes) {
  // The last three fields are the options expected once the extension, the type and the boxes are
  // settled.
  struct Case {
    const char* file;
    int type;
    SaveTableBoxes boxes;
    bool names, lookup, transpose;
  } cases[] = {
      {"a.txt", kSaveNamesTxt, {false, false, false}, true, false, false},
      {"a.txt", kSaveDataTxt, {true, true, true}, false, false, false},  // 102 set: no transpose
      {"a.txt", kSaveDataTxt, {true, false, true}, false, false, true},
      {"a.TXT", kSaveLookupTxt, {false, false, true}, true, true, false},
      {"a.prn", kSaveDataTxt, {true, false, false}, true, false, false},
      {"a.prn", kSaveDataTxt, {true, true, true}, true, true, false},
      {"a.csv", kSaveDataTxt, {true, true, true}, false, false, true},
      {"a.dat", kSaveDataDat, {true, false, true}, false, false, true},
      {"a.lkt", kSaveLookupLkt, {true, true, true}, false, false, false},
      {"a.txtx", kSaveNamesTxt, {false, false, false}, true, false, false},  // ".TXT" after the cut to 4
      {"noext", kSaveDataTxt, {false, true, false}, false, true, false},
  };
  for (const Case& c : cases) {
    const LookupWriteOptions o = SettleSaveTableOptions(c.file, c.type, c.boxes);
    EXPECT_EQ(o.ColumnNames, c.names) << c.file << " " << c.type;
    EXPECT_EQ(o.LookupFormat, c.lookup) << c.file << " " << c.type;
    EXPECT_EQ(o.Transpose, c.transpose) << c.file << " " << c.type;
    // These three are fixed to false for a saved table, whatever the case asks for.
    EXPECT_FALSE(o.Append);
    EXPECT_FALSE(o.SetCaption);
    EXPECT_FALSE(o.BareStrings);
  }
}

TEST_F(DeleteSaveTablesTest, TypesShowTheirBoxesAndTheLookupFormatHidesTranspose) {
  EXPECT_STREQ(SaveTableFileType(kSaveNamesTxt).text, "Column names+data (*.txt)");
  EXPECT_STREQ(SaveTableFileType(kSaveDataDat).extension, "dat");
  // An index past the last type falls back to type 1 rather than reading beyond the table.
  EXPECT_STREQ(SaveTableFileType(99).extension, "txt");
  // The last three fields tell whether boxes 101, 102 and 103 are shown. The .dat case passes a
  // checked lookup format and still expects box 103, because that type does not show box 102.
  struct Case {
    int type;
    bool lookupChecked;
    bool b101, b102, b103;
  } cases[] = {
      {kSaveDataTxt, false, true, true, true},   {kSaveNamesTxt, false, true, true, true},
      {kSaveLookupTxt, true, true, true, false}, {kSaveDataCsv, false, false, false, true},
      {kSaveDataDat, true, false, false, true},  {kSaveLookupLkt, false, false, false, false},
  };
  for (const Case& c : cases) {
    const SaveTableBoxesShown s = SaveTableBoxesFor(c.type, c.lookupChecked);
    EXPECT_EQ(s.columnNames, c.b101) << c.type;
    EXPECT_EQ(s.lookupFormat, c.b102) << c.type;
    EXPECT_EQ(s.transpose, c.b103) << c.type;
  }
  EXPECT_EQ(InitialSaveTableType(kTableLookup), kSaveLookupLkt);
  EXPECT_EQ(InitialSaveTableType(kTableParametric), kSaveDataTxt);
  EXPECT_EQ(SaveTableTitle(kTableLookup, "Data"), "Save Lookup Table:Data");
  EXPECT_EQ(SaveTableTitle(kTableIntegral, ""), "Save Integral Table");
}

TEST_F(DeleteSaveTablesTest, SavedFilesCarryTheSettledForm) {
  Sample("Other");
  Sample("Data");
  // Table 1 is made current so that SaveChosenTable has to switch to table 2 by itself; the check
  // after the first save relies on this.
  SelectTable(kTableLookup, 1);
  // The folder list outlives a single test, so it is emptied here and again at the end. The folder
  // found below must then come from these saves.
  ClearSearchFolders();
  // .txt of type 4: names and data although box 101 is unchecked; the chosen table is written.
  ASSERT_TRUE(SaveChosenTable(kTableLookup, 2, Path("names.txt"), kSaveNamesTxt, {}));
  EXPECT_EQ(CurrentTableID(kTableLookup), 2);
  EXPECT_EQ(Read("names.txt"), "'T [C]'\t'P [kPa]'\r\n10\t100\r\n20\t200\r\n");
  // .prn of type 1 with box 101: the header too.
  ASSERT_TRUE(SaveChosenTable(kTableLookup, 2, Path("data.prn"), kSaveDataTxt, {true, false, false}));
  EXPECT_EQ(Read("data.prn"), Read("names.txt"));
  // .txt of type 1: data only, transposed when asked.
  ASSERT_TRUE(SaveChosenTable(kTableLookup, 2, Path("t.txt"), kSaveDataTxt, {true, false, true}));
  EXPECT_EQ(Read("t.txt"), "10\t20\r\n100\t200\r\n");
  // .lkt ignores the boxes: the binary form.
  ASSERT_TRUE(SaveChosenTable(kTableLookup, 2, Path("b.lkt"), kSaveLookupLkt, {true, true, true}));
  EXPECT_EQ(Read("b.lkt").substr(1, 6), "W9.369");
  // The list is searched for the resolved form of the folder; if there is none, the plain path is
  // used.
  const std::string folder = ResolvePath(dir_.string()).value_or(dir_.string());
  EXPECT_NE(std::find(SearchFolders().begin(), SearchFolders().end(), folder), SearchFolders().end());
  // A file that cannot be written: false and the error state.
  EXPECT_FALSE(SaveChosenTable(kTableLookup, 2, Path("missing/folder/x.txt"), kSaveDataTxt, {}));
  // SaveChosenTable clears the error state on entry, so an error seen here was raised by this call
  // and not by an earlier save.
  EXPECT_NE(ErrorState, 0);
  ClearSearchFolders();
}

}  // namespace
}  // namespace zor
