// The office commands: the EXCEL. workbook with its cells, ranges, clipboard
// and files, and WORD./MATLAB., which are not available here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/paths.h"
#include "macros/install.h"
#include "macros/macro_engine.h"
#include "macros/office_commands.h"
#include "solver/text_test_fixture.h"
#include "tables/table_commands.h"
#include "tables/table_model.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own and no open workbook. Within a test the workbook lives on
// from one RunText to the next, which several checks below depend on.
class OfficeCommandsTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallMacroEngine();
    ReleaseExcelWorkbook();
    // The process number keeps test programs that run side by side out of each other's folder.
    dir = fs::temp_directory_path() / ("zor_office_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    ReleaseExcelWorkbook();
    SetWorkingFolder("");
    fs::remove_all(dir);
    EquationTextTest::TearDown();
  }
  int RunText(const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the macro file is
    // complete before RunMacro reads it.
    std::ofstream(dir / "t.zmf", std::ios::binary) << text;
    RunMacro((dir / "t.zmf").string());
    return ErrorState;
  }
  // Looks at the active sheet only. An empty cell gives "", while a missing workbook gives a text
  // of its own, so the two cannot be confused.
  std::string Cell(const char* ref) {
    int r = 0, c = 0;
    EXPECT_TRUE(ParseCellReference(ref, r, c)) << ref;
    const OfficeWorkbook* b = ExcelWorkbook();
    if (b == nullptr) return "<no workbook>";
    const auto& cells = b->sheets[b->active].cells;
    const auto it = cells.find({r, c});
    return it == cells.end() ? "" : it->second;
  }
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir;
};

TEST_F(OfficeCommandsTest, ErrorsOfTheExcelCommands) {
  struct {
    const char* macro;
    const char* message;
  } cases[] = {
      {"EXCEL.QUIT", "Unable to Quit EXCEL"},
      {"EXCEL.NEW\nEXCEL.RANGE(A1)", "Illegal EXCEL range A1"},
      {"EXCEL.NEW\nEXCEL.COPY A1:B2", "Illegal EXCEL range A1:B2"},
      {"EXCEL.NEW\nEXCEL.RANGE(A1:ZZZZ9)", "Illegal EXCEL range A1:ZZZZ9"},
      {"EXCEL.NEW\nEXCEL.SHEET", "Illegal EXCEL sheet name "},
      {"EXCEL.NEW\nEXCEL.FROB", "Unrecognized EXCEL command"},
      {"EXCEL.CELL(A1, 2)", "EXCEL has not been started: use EXCEL.NEW or EXCEL.OPEN first."},
      {"EXCEL.OPEN", "Illegal EXCEL filename "},
      {"EXCEL.OPEN(nothing.csv)", "File nothing.csv was not found."},
      {"EXCEL.OPEN(t.zmf)", "EXCEL.OPEN can read CSV files only on this system."},
  };
  for (const auto& c : cases) {
    // Without this, the workbook of the row before would still be open and the QUIT and CELL rows
    // would not fail as expected.
    ReleaseExcelWorkbook();
    EXPECT_EQ(RunText(c.macro), kMsgStoredText) << c.macro;
    EXPECT_EQ(StoredMessageText, c.message) << c.macro;
  }
  // Without the separator CELL does nothing; a cell reference is checked.
  ASSERT_EQ(RunText("EXCEL.NEW\nEXCEL.CELL(A1 2)\nEXCEL.SHOW\nEXCEL.HIDE"), 0);
  EXPECT_TRUE(ExcelWorkbook()->sheets[0].cells.empty());
  // The workbook of the run above is still open, so "1A" gets as far as the reference check and
  // not just to the "has not been started" error.
  EXPECT_EQ(RunText("EXCEL.CELL(1A, 2)"), kMsgStoredText);
}

TEST_F(OfficeCommandsTest, WordAndMatlabAreNotAvailableAndOnErrorCatchesThem) {
  EXPECT_EQ(RunText("WORD.NEW"), kMsgStoredText);
  EXPECT_EQ(StoredMessageText, "WORD automation is not available on this system.");
  EXPECT_EQ(RunText("matlab.Execute(x=1)"), kMsgStoredText);
  EXPECT_EQ(StoredMessageText, "MATLAB automation is not available on this system.");
  // The jump to label 5 skips x=1, so X must not exist afterwards while Y is 2.
  ASSERT_EQ(RunText("ONERROR GOTO 5\nWORD.NEW\nx=1\n5: y=2"), 0);
  EXPECT_EQ(VariableIndexByName(MainBlock(), "X"), 0);
  EXPECT_EQ(Value("Y"), 2);
}

TEST_F(OfficeCommandsTest, CellsRangesClipboardAndCsvFiles) {
  ASSERT_EQ(RunText("n$='Pump'\nEXCEL.NEW\nEXCEL.CELL(B2, 3.5)\nEXCEL.CELL('C2', n$)\nEXCEL.CELL(A3, 'a, b')\n"
                    "EXCEL.COPY(A2:C3)\nEXCEL.FILESAVEAS(out.csv)"),
            0)
      << StoredMessageText;
  EXPECT_EQ(Cell("B2"), "3.5");
  EXPECT_EQ(Cell("C2"), "Pump");
  // A2 is empty, so the copy of A2:C3 starts with a tab, and the row of A3 keeps its two tabs for
  // the empty B3 and C3.
  EXPECT_EQ(Clipboard().GetText(), "\t3.5\tPump\r\na, b\t\t\r\n");
  // Unlike the copy, the file starts at A1: the empty first row is written as two commas, and the
  // value with a comma gets quotes.
  EXPECT_EQ(Read(dir / "out.csv"), ",,\r\n,3.5,Pump\r\n\"a, b\",,\r\n");

  // The file opens again; PASTE puts the clipboard at the selected cell.
  ASSERT_EQ(RunText("EXCEL.QUIT\nEXCEL.OPEN('out.csv')\nEXCEL.SHEET(Second)\nEXCEL.RANGE(D5:D5)\nEXCEL.PASTE"), 0)
      << StoredMessageText;
  EXPECT_EQ(ExcelWorkbook()->sheets.size(), 2u);
  // The key counts from 0, so {1, 2} is C2 of the sheet read back from the file.
  EXPECT_EQ(ExcelWorkbook()->sheets[0].cells.at({1, 2}), "Pump");
  // The clipboard still holds A2:C3 of the first run. Pasted at D5 it fills D5:F6, so B2 moves to
  // E5 and A3 to D6.
  EXPECT_EQ(Cell("E5"), "3.5");
  EXPECT_EQ(Cell("D6"), "a, b");

  // A Parametric table's copy lands cell for cell.
  ASSERT_EQ(RunText("p1=0\np2=0"), 0);
  // Three rows by two columns, with some cells left unset, so the paste at B10 must fill B10:C12
  // and keep the gaps in place.
  TableRec* t = NewParametricTable(3, {VariableIndexByName(MainBlock(), "P1"), VariableIndexByName(MainBlock(), "P2")},
                                   "Table 1");
  ASSERT_NE(t, nullptr);
  t->SetCell(1, 1, 1.5);
  t->SetCell(1, 2, 2);
  t->SetCell(2, 1, 3);
  t->SetCell(3, 2, -4.25);
  Clipboard().SetText(TableCopyText(kTableParametric, {1, 1, 2, 3}, false, false));
  ASSERT_EQ(RunText("EXCEL.SHEET(Sheet1)\nEXCEL.RANGE(B10:B10)\nEXCEL.PASTE"), 0) << StoredMessageText;
  EXPECT_EQ(Cell("B10"), "1.5");
  EXPECT_EQ(Cell("C10"), "2");
  EXPECT_EQ(Cell("B11"), "3");
  // The second row has no value in its second column; the gap must stay empty and not pull a later
  // value up.
  EXPECT_EQ(Cell("C11"), "");
  EXPECT_EQ(Cell("C12"), "-4.25");

  // Nothing but a picture on the clipboard: a log line, no error.
  Clipboard().SetText("");
  ASSERT_EQ(RunText("EXCEL.PASTE\nEXCEL.QUIT"), 0);
  // The log is looked for beside the macro file, in the test's own folder.
  EXPECT_NE(Read(dir / "ZORMacro.log").find("the clipboard holds no text"), std::string::npos);
  EXPECT_EQ(ExcelWorkbook(), nullptr);
}

TEST_F(OfficeCommandsTest, SaveAsXlsxWritesASheetWithTheNumber) {
  const int err = RunText("EXCEL.NEW\nEXCEL.CELL(B2, 3.5)\nEXCEL.CELL(A1, Flow)\nEXCEL.FILESAVEAS(out.xlsx)");
  if (!ExcelWritesXlsx()) {
    EXPECT_EQ(err, kMsgStoredText);
    // A build without the writer must refuse the save and leave no file under the target name.
    EXPECT_FALSE(fs::exists(dir / "out.xlsx"));
    GTEST_SKIP() << "this build has no .xlsx writer";
  }
  ASSERT_EQ(err, 0) << StoredMessageText;
  const std::string list = (dir / "list.txt").string(), sheet = (dir / "sheet1.xml").string();
  const std::string xlsx = (dir / "out.xlsx").string();
  // An .xlsx file is a zip archive, so the unzip command is used to look inside; the test needs it
  // on the machine.
  ASSERT_EQ(std::system(("unzip -l '" + xlsx + "' > '" + list + "'").c_str()), 0);
  EXPECT_NE(Read(list).find("xl/worksheets/sheet1.xml"), std::string::npos) << Read(list);
  ASSERT_EQ(std::system(("unzip -p '" + xlsx + "' xl/worksheets/sheet1.xml > '" + sheet + "'").c_str()), 0);
  // A cell element with no type attribute holds a number. Had 3.5 been written as text, the
  // element would carry a type and this search would fail.
  EXPECT_NE(Read(sheet).find("<c r=\"B2\"><v>3.5</v></c>"), std::string::npos) << Read(sheet);
  // Nothing but the file is left in the folder.
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace zor
