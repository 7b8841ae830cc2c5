// NEWTABLE, ALTERVAL, the cell statements, the row insertions, the save
// commands and the Lookup table commands as statements: hand-written and
// recorded forms, and the failures that stop or are only logged.
#include "equations/solution_state.h"
#include "macros/macro_table_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors.h"
#include "core/handles.h"
#include "core/message_ids.h"
#include "core/numformat.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/unattended.h"
#include "equations/vartable.h"
#include "macros/install.h"
#include "solver/text_test_fixture.h"
#include "core/host.h"
#include "tables/lookup_files.h"
#include "tables/table_commands.h"
#include "tables/table_model.h"

namespace zor {
namespace {

class MacroTableTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallMacroEngine();
    ResetAllTables();
    dir_ = std::filesystem::temp_directory_path() / ("zor_macro_tables_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    held_ = WorkingFolder();
    SetWorkingFolder(dir_.string());
  }
  void TearDown() override {
    SetWorkingFolder(held_);
    std::filesystem::remove_all(dir_);
    ResetAllTables();
    EquationTextTest::TearDown();
  }
  int Run(const std::string& statement) {
    ClearError();
    MacroCommandContext ctx;
    ctx.inRun = false;
    ExecuteMacroCommand(statement, ctx);
    return ErrorState;
  }
  TableRec* Parametric(const std::string& name) {
    const int id = FindTableTab(kTableParametric, name);
    return id >= 1 ? TableByID(kTableParametric, id) : nullptr;
  }
  std::vector<double> Column(const TableRec& t, int col) {
    std::vector<double> out;
    for (int r = 1; r <= t.NR; ++r) out.push_back(t.Cell(r, col));
    return out;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_;
  std::string held_;
};

// A statement that names a table, a plot or a saved table that is not there
// fails saying so: never "Unrecognized command", never silently, and never
// by writing another table.
TEST_F(MacroTableTest, WhatIsMissingIsNamed) {
  ASSERT_EQ(Run("NEWTABLE 'Test' Runs=2 X"), 0) << LoadMessage(ErrorState);
  const struct {
    const char* statement;
    int error;
    const char* message;
  } cases[] = {
      {"PARAMETRIC['NoTable',1,1]=2", kMsgTableMissing, "Parametric table NoTable does not exist."},
      {"LOOKUP['nothere',1,1]=1", kMsgTableMissing, "Lookup table nothere does not exist."},
      {"SAVETABLE 'NoTable' x.csv", kMsgTableMissing, "Parametric table 'NoTable' does not exist."},
      {"SAVELOOK 'nothere' x.csv", kMsgTableMissing, "Lookup table 'nothere' does not exist."},
      {"SAVEARR 'Main' x.csv", kMsgTableMissing, "Arrays table 'Main' does not exist."},
      {"SAVEINT x.csv", kMsgStoredText, "SAVEINT: there is no Integral table to save."},
      {"SAVETABLE 'Test'", kMsgStoredText, "SAVETABLE: no file to write (SAVETABLE 'table' 'file'), so nothing was saved."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.statement), c.error) << c.statement << ": " << LoadMessage(ErrorState);
    EXPECT_EQ(LoadMessage(ErrorState), c.message) << c.statement;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x.csv")) << c.statement;
  }
  // The Arrays tables are named after their blocks: a macro that names the
  // table by its kind writes the current one.
  NewTable(kTableArrays, 2, 1, "Main")->SetCell(1, 1, 5);
  SolveReport solved;  // the table is a solution's
  solved.ran = solved.available = true;
  RecordSolveReport(solved);
  ASSERT_EQ(Run("SAVEARR 'Arrays' arrays.csv"), 0) << LoadMessage(ErrorState);
  EXPECT_EQ(Read("arrays.csv").substr(0, 1), "5") << Read("arrays.csv");
  // Its one argument taken as the table, the statement names no file.
  EXPECT_EQ(Run("SAVEARR 'v2.csv'"), kMsgStoredText);
  EXPECT_EQ(LoadMessage(ErrorState), "SAVEARR: no file to write (SAVEARR 'table' 'file'), so nothing was saved.");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "v2.csv"));
}

TEST_F(MacroTableTest, NewTableAlterValuesAndSaveTable) {
  ASSERT_EQ(Run("NEWTABLE 'Test' Runs=5 X Y"), 0) << LoadMessage(ErrorState);
  TableRec* t = Parametric("TEST");
  ASSERT_NE(t, nullptr);
  // The name as written: its tab and the summary of its runs show it so.
  EXPECT_EQ(t->Name, "Test");
  EXPECT_EQ(t->NR, 5);
  EXPECT_EQ(t->ColumnCount(), 2);
  ASSERT_EQ(Run("ALTERVAL 'Test' X ROWS=1..5 FIRST=0 LAST=10"), 0) << LoadMessage(ErrorState);
  EXPECT_EQ(Column(*t, 1), (std::vector<double>{0, 2.5, 5, 7.5, 10}));
  // Rows beyond the end: the table is named and nothing changes.
  EXPECT_GT(Run("ALTERVAL 'Test' X ROWS=1..7 FIRST=1 INC=1"), 0);
  EXPECT_NE(LoadMessage(ErrorState).find("table 'Test', which has 5 rows"), std::string::npos)
      << LoadMessage(ErrorState);
  EXPECT_EQ(Column(*t, 1), (std::vector<double>{0, 2.5, 5, 7.5, 10}));
  // .TXT writes the names line when asked (/N) and not otherwise; .CSV
  // holds the values alone, /N or not.
  for (const char* form : {"out.csv", "out.txt"}) {
    for (const bool names : {true, false}) {
      SCOPED_TRACE(std::string(form) + (names ? " /N" : ""));
      ASSERT_EQ(Run(std::string("SAVETABLE 'Test' ") + form + (names ? " /N" : "")), 0) << LoadMessage(ErrorState);
      const std::string text = Read(form);
      std::istringstream lines(text);
      std::vector<std::string> xs;
      for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        xs.push_back(line.substr(0, line.find_first_of(",;\t")));
      }
      std::vector<std::string> want = {"0", "2.5", "5", "7.5", "10"};
      if (names && std::string(form) == "out.txt") want.insert(want.begin(), "'X'");
      EXPECT_EQ(xs, want) << text;
    }
  }

  // Each label of the run count, or none.
  for (const char* s : {"NEWTABLE 'A' ROW=3 X", "NEWTABLE 'B' ROWS 3 X", "NEWTABLE 'C' RUN=3 X",
                        "NEWTABLE 'D' RUNS=3 X", "NEWTABLE 'E' 3 X", "NewTable 'F'  Runs=3 X Y "}) {
    ASSERT_EQ(Run(s), 0) << s;
    EXPECT_EQ(TableByID(kTableParametric, TableCount(kTableParametric))->NR, 3) << s;
  }
  // A column made for a variable that the equations do not hold yet is
  // headed in the case the statement writes it.
  {
    ASSERT_EQ(Run("NEWTABLE 'Cased' 2 lowx MixedY"), 0) << LoadMessage(ErrorState);
    const TableRec* c = Parametric("CASED");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ColumnName(1), "lowx");
    EXPECT_EQ(c->ColumnName(2), "MixedY");
  }
  ASSERT_EQ(Run("N = 7.4"), 0);
  ASSERT_EQ(Run("NEWTABLE 'G' N X"), 0);
  EXPECT_EQ(Parametric("G")->NR, 7);
  EXPECT_EQ(Run("NEWTABLE 'H' M X"), kMsgNotDefined);
  EXPECT_EQ(Parametric("H"), nullptr);
  EXPECT_EQ(Run("NEWTABLE"), kMsgNewTableCommandError);
  // A run count past the table maximum is refused, not cut down.
  const int tables = TableCount(kTableParametric);
  EXPECT_EQ(Run("NEWTABLE 'Huge' Runs=1000000000 X"), kMsgStoredText);
  EXPECT_NE(LoadMessage(kMsgStoredText).find("10000000 rows"), std::string::npos) << LoadMessage(kMsgStoredText);
  EXPECT_EQ(Parametric("Huge"), nullptr);
  EXPECT_EQ(TableCount(kTableParametric), tables);
  // A name already in use (in any case) replaces that table at its place.
  const int placeOfC = ExistingName(kTableParametric, "C");
  ASSERT_GT(placeOfC, 0);
  ASSERT_EQ(Run("NEWTABLE 'c' Runs=4 X Y"), 0);
  EXPECT_EQ(TableCount(kTableParametric), tables);
  EXPECT_EQ(ExistingName(kTableParametric, "C"), placeOfC);
  EXPECT_EQ(TableByID(kTableParametric, placeOfC)->NR, 4);
  EXPECT_EQ(TableByID(kTableParametric, placeOfC)->ColumnCount(), 2);
}

TEST_F(MacroTableTest, AlterValuesModes) {
  ASSERT_EQ(Run("NEWTABLE 'T' 5 X Y"), 0);
  TableRec& t = *Parametric("T");
  const double e = kNotSet;
  const struct {
    const char* statement;
    std::vector<double> column;
  } cases[] = {
      {"ALTERVAL 'T' X ROWS=2..4 FIRST=1 MULT=2", {e, 1, 2, 4, e}},
      {"ALTERVALUES 'T' X ROWS=1..5 FIRST=3 INC=-0.5", {3, 2.5, 2, 1.5, 1}},
      {"ALTERVAL 'T' X ROWS=1..5 FIRST=-2 LAST=+2", {-2, -1, 0, 1, 2}},
      {"ALTERVAL 'T' X CLEAR", {e, e, e, e, e}},
      {"ALTERVAL 'T' X 1..5 FIRST 3 INCREMENT 2", {3, 5, 7, 9, 11}},
      {"ALTERVAL 'T' X CLEAR", {e, e, e, e, e}},
      // LAST before ROWS: the step over the full range 1..5.
      {"ALTERVAL 'T' X LAST=10 ROWS=1..3", {1, 3.25, 5.5, e, e}},
      // One row: the first value, no division by zero.
      {"ALTERVAL 'T' X ROWS=2..2 FIRST=4 LAST=9", {1, 4, 5.5, e, e}},
      // The dialog's logarithmic spacing.
      {"AlterValues  'T'  X  Rows=1..3  First=1 Last(log)100", {1, 10, 100, e, e}},
  };
  for (const auto& c : cases) {
    const int err = Run(c.statement);
    ASSERT_EQ(err, 0) << c.statement << ": " << LoadMessage(ErrorState);
    const std::vector<double> got = Column(t, 1);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.column[i], 1e-9) << c.statement << " row " << i + 1;
  }
  // A value that is neither a number nor a variable is named.
  EXPECT_EQ(Run("ALTERVAL 'T' X FIRST=-abc LAST=2"), kMsgStoredText);
  EXPECT_EQ(StoredMessageText, "ALTERVAL: -ABC is neither a number nor a variable in ALTERVAL 'T' X FIRST=-abc LAST=2");
  EXPECT_EQ(Run("ALTERVAL 'T' X ROWS=1..3 FIRST=0 Last(log)100"), kMsgStoredText);
  EXPECT_NEAR(t.Cell(1, 1), 1, 1e-12);  // unchanged
  // A column the table lacks is logged; the macro goes on.
  EXPECT_EQ(Run("ALTERVAL 'T' Z FIRST=1 LAST=2"), 0);
  EXPECT_EQ(StoredMessageText, "Variable Z is not in the Parametric table. ALTERVAL 'T' Z FIRST=1 LAST=2");
  EXPECT_EQ(Run("ALTERVAL 'Nope' X CLEAR"), kMsgAlterValNoTable);
}

// A fill's last row holds LAST exactly, however many rows lie between: a
// value just below a limit of 0 (or just off 650) would be solved as given.
TEST_F(MacroTableTest, AlterValuesEndsOnTheLastValueExactly) {
  ASSERT_EQ(Run("NEWTABLE 'T' 20000 X Y"), 0);
  const TableRec& t = *Parametric("T");
  const struct {
    const char* statement;
    int row;
    double want;
  } cases[] = {
      {"ALTERVAL 'T' X ROWS=1..4 FIRST=10 LAST=0", 4, 0.0},
      {"ALTERVAL 'T' X ROWS=1..20000 FIRST=0 LAST=650", 20000, 650.0},
      {"ALTERVAL 'T' X ROWS=1..20000 FIRST=0.1 LAST=0.7", 20000, 0.7},
      {"ALTERVAL 'T' X ROWS=3..7 FIRST=0.3 Last(log)0.7", 7, 0.7},
      // The increment's rows come from their index: 0.1 added 9 times would
      // not be 0.9.
      {"ALTERVAL 'T' X ROWS=1..10 FIRST=0 INC=0.1", 10, 9 * 0.1},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(c.statement), 0) << c.statement << ": " << LoadMessage(ErrorState);
    EXPECT_EQ(t.Cell(c.row, 1), c.want) << c.statement;
  }
  // The middle of the span is where the straight line puts it.
  EXPECT_NEAR(t.Cell(10000, 1), 0.1 + 0.6 * 9999 / 19999, 1e-15);
}

TEST_F(MacroTableTest, CellStatementsCheckTheNamedTable) {
  // Solved: Y's value stands to be written into a cell.
  ASSERT_EQ(Solve("Y = 4.25\nX = 1"), 0);
  const BlockRec& m = MainBlock();
  TableRec* big = NewParametricTable(10, {VariableIndexByName(m, "Y")}, "Big");
  TableRec* t1 = NewParametricTable(5, {VariableIndexByName(m, "X"), VariableIndexByName(m, "Y")}, "Table 1");
  ASSERT_EQ(Run("Parametric['Table 1',3,X]=2.5"), 0) << LoadMessage(ErrorState);
  EXPECT_EQ(t1->Cell(3, 1), 2.5);
  ASSERT_EQ(Run("Parametric['Table 1',3,2]=Y"), 0) << LoadMessage(ErrorState);
  EXPECT_EQ(t1->Cell(3, 2), 4.25);
  // The 10-row table is current; row 8 of the 5-row table is out of range.
  ASSERT_TRUE(SelectTable(kTableParametric, big->ID));
  EXPECT_EQ(Run("Parametric['Table 1',8,1]=7"), kMsgStoredText);
  EXPECT_EQ(LoadMessage(ErrorState).rfind("The row number (8) is outside the range of the Parametric table", 0), 0u)
      << LoadMessage(ErrorState);
  EXPECT_EQ(Run("Parametric['Table 1',0,1]=7"), kMsgStoredText);
  EXPECT_EQ(Run("Parametric['Table 1',2,3]=7"), kMsgStoredText);
  EXPECT_EQ(LoadMessage(ErrorState), "Column 3 is outside the range of the Parametric table.");
  EXPECT_EQ(Run("Parametric['Table 1',2,Q]=7"), kMsgStoredText);
  EXPECT_EQ(LoadMessage(ErrorState), "Column Q was not found");
  EXPECT_EQ(Run("Parametric['Table 1',2,1]=abc"), 0);  // a name with no variable stores 0
  EXPECT_EQ(t1->Cell(2, 1), 0);
  EXPECT_EQ(Run("Parametric['Table 1',2,1]=1x"), kMsgStoredText);
  for (int r = 6; r <= 10; ++r) EXPECT_FALSE(big->IsSet(r, 1));

  TableRec* l = NewTable(kTableLookup, 3, 2, "L");
  l->Columns[0].Title = "Temp";
  l->Columns[0].isStrVar = true;
  InternString("ABC");
  ASSERT_EQ(Run("Lookup['L',1,'Temp']='abc'"), 0) << LoadMessage(ErrorState);
  // The cell keeps the letters as written, whatever texts of other case the
  // string table holds.
  EXPECT_EQ(StringByIndex(static_cast<int>(l->Cell(1, 1))), "abc");
  // A table no tab has is named as missing.
  EXPECT_EQ(Run("Lookup['Nope',1,1]=2"), kMsgTableMissing);
}

TEST_F(MacroTableTest, RowsAndLookupTables) {
  ASSERT_EQ(Run("NEWTABLE 'Table 1' 4 X"), 0);
  TableRec& t = *Parametric("TABLE 1");
  ASSERT_EQ(Run("ALTERVAL 'Table 1' X FIRST=1 INC=1"), 0);
  ASSERT_EQ(Run("INSERTPARAMETRICRUNS 'Table 1' 0 3"), 0) << LoadMessage(ErrorState);
  EXPECT_EQ(t.NR, 7);
  EXPECT_FALSE(t.IsSet(3, 1));
  EXPECT_EQ(t.Cell(4, 1), 1);
  EXPECT_EQ(Run("INSERTPARAMETRICROW 'Nope' 1"), kMsgTableMissing);
  EXPECT_EQ(LoadMessage(ErrorState), "Parametric table 'Nope' does not exist.");

  ASSERT_EQ(Run("NEWLOOKUP 'Props' ROWS=20 COLS=3"), 0) << LoadMessage(ErrorState);
  const int props = FindTableTab(kTableLookup, "PROPS");
  ASSERT_GE(props, 1);
  TableRec& p = *TableByID(kTableLookup, props);
  EXPECT_EQ(p.NR, 20);
  EXPECT_EQ(p.ColumnCount(), 3);
  EXPECT_EQ(Run("NEWLOOKUP 'Props' ROWS=2 COLS=2"), 0);
  EXPECT_EQ(StoredMessageText, "A Lookup table with name PROPS already exists.  This macro command was skipped.");
  EXPECT_EQ(TableCount(kTableLookup), 1);
  for (int r = 1; r <= 20; ++r) p.SetCell(r, 1, r);
  EXPECT_EQ(Run("INSERTLOOKUPROWS 'Props' 4 -2"), 0);
  EXPECT_EQ(p.NR, 18);
  EXPECT_EQ(p.Cell(5, 1), 7);

  // The column commands work on the table they name; the current one stays.
  ASSERT_EQ(Run("NEWLOOKUP 'Other' ROWS=2 COLS=2"), 0);
  const int other = FindTableTab(kTableLookup, "OTHER");
  ASSERT_TRUE(SelectTable(kTableLookup, other));
  ASSERT_EQ(Run("INSERTLOOKUPCOLUMN 'Props' 0 Temp K"), 0) << LoadMessage(ErrorState);
  EXPECT_EQ(CurrentTableID(kTableLookup), other);
  ASSERT_EQ(p.ColumnCount(), 4);
  EXPECT_EQ(p.Columns[0].Name(), "Temp");
  EXPECT_NE(p.Columns[0].UnitsPart().find('K'), std::string::npos);
  for (int r = 1; r <= p.NR; ++r) p.SetCell(r, 1, 300 + r);
  ASSERT_EQ(Run("CLEARLOOKUPCOL 'Props' 'Temp' 5..10"), 0) << LoadMessage(ErrorState);
  for (int r = 1; r <= p.NR; ++r) EXPECT_EQ(p.IsSet(r, 1), r < 5 || r > 10) << r;
  ASSERT_EQ(Run("CLEAR LOOKUPCOL 'Props' 1"), 0);
  EXPECT_FALSE(p.IsSet(1, 1));
  ASSERT_TRUE(SelectTable(kTableLookup, other));
  ASSERT_EQ(Run("LOOKUPCOLINFO 'Props' 2 Pressure\\kPa F3"), 0) << LoadMessage(ErrorState);
  EXPECT_EQ(p.Columns[1].Name(), "Pressure");
  EXPECT_EQ(p.Columns[1].LForm.Style, DecStyle::FixedDecimal);
  EXPECT_EQ(p.Columns[1].LForm.Digits, 3);
  EXPECT_EQ(Run("LOOKUPCOLINFO 'Props' 9 x F1"), kMsgStoredText);
  EXPECT_EQ(LoadMessage(ErrorState), "Column 9 does not exist");

  // SAVELOOK to .LKT: the binary form, never appended.
  ASSERT_EQ(Run("SAVELOOK 'Props' data.lkt /A /E"), 0) << LoadMessage(ErrorState);
  const std::string once = Read("data.lkt");
  ASSERT_EQ(Run("SAVELOOK 'Props' data.lkt /A /E"), 0);
  EXPECT_EQ(Read("data.lkt"), once);
  ASSERT_EQ(Run("DELETELOOKUP 'Props'"), 0);
  EXPECT_EQ(FindTableTab(kTableLookup, "PROPS"), -1);
  ASSERT_EQ(Run("OPENLOOKUP data.lkt"), 0) << LoadMessage(ErrorState);
  const int back = FindTableTab(kTableLookup, "DATA");
  ASSERT_GE(back, 1);
  EXPECT_EQ(TableByID(kTableLookup, back)->NR, 18);
  // A table changed since it was read stays when a macro reads its file
  // again: nobody is there to agree to losing the change.
  TableByID(kTableLookup, back)->SetCell(1, 1, -5.0);
  {
    const MacroStatementScope statement;
    ASSERT_EQ(Run("OPENLOOKUP data.lkt"), 0) << LoadMessage(ErrorState);
  }
  ASSERT_EQ(FindTableTab(kTableLookup, "DATA"), back);
  EXPECT_DOUBLE_EQ(TableByID(kTableLookup, back)->Cell(1, 1), -5.0);
  // A quoted name keeps its letters: of two files whose names differ only in
  // case the one written is read, and the table is named as it was written.
  std::filesystem::copy_file(dir_ / "data.lkt", dir_ / "Pumps.lkt");
  std::ofstream(dir_ / "PUMPS.LKT") << "not a lookup file";
  ASSERT_EQ(Run("OPENLOOKUP 'Pumps.lkt'"), 0) << LoadMessage(ErrorState);
  const int pumps = FindTableTab(kTableLookup, "PUMPS");
  ASSERT_GE(pumps, 1);
  EXPECT_EQ(TableByID(kTableLookup, pumps)->Name, "Pumps");
  EXPECT_EQ(TableByID(kTableLookup, pumps)->NR, 18);
  // So does a quoted format file: the one written describes the columns,
  // not another whose name differs only in case.
  std::ofstream(dir_ / "Fixed.dat", std::ios::binary) << "title\r\n   25.00 1.013E2\r\n   30.50 4.250E3\r\n";
  std::ofstream(dir_ / "Cols.fmt", std::ios::binary) << "SKIP 1\r\n1-8\tF2\tT\tC\r\n9-16\tE3\tP\tkPa\r\n";
  std::ofstream(dir_ / "COLS.FMT", std::ios::binary) << "not a format line\r\n";
  ASSERT_EQ(Run("OPENLOOKUP 'Fixed.dat' /FORMAT='Cols.fmt'"), 0) << LoadMessage(ErrorState);
  const TableRec* fixed = TableByID(kTableLookup, FindTableTab(kTableLookup, "FIXED"));
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->ColumnUnits(2), "kPa");
  EXPECT_DOUBLE_EQ(fixed->Cell(2, 2), 4250.0);
  EXPECT_EQ(Run("OPENLOOKUP missing.lkt"), kMsgStoredText);
  EXPECT_EQ(LoadMessage(ErrorState), "A Lookup table or file with name MISSING.LKT was not found.");
  EXPECT_EQ(Run("DELETELOOKUP 9"), kMsgTableMissing);

  // A name of three characters writes nothing and is no error.
  EXPECT_EQ(Run("SAVESOL x.t"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.t"));
}

// What SAVELOOK writes, OPENLOOKUP reads back as the same table: every text
// form and the binary one, with and without a column of strings; names and
// units wherever the form carries them, so a lookup by column name works on
// the table read back.
TEST_F(MacroTableTest, SavedLookupTablesReadBack) {
  struct Case {
    const char* file;
    const char* switches;
    bool names;  // the form carries names and units
  };
  const Case cases[] = {
      {"plain.txt", "", false},   {"named.txt", "/N", true},  {"lookup.txt", "/E", true},
      {"both.txt", "/E /N", true}, {"plain.csv", "", false},   {"named.csv", "/N /E", false},
      {"bin.lkt", "", true},
  };
  for (const bool strings : {false, true}) {
    ResetAllTables();
    ASSERT_EQ(Run("NEWLOOKUP 'Props' ROWS=3 COLS=" + std::string(strings ? "3" : "2")), 0) << LoadMessage(ErrorState);
    ASSERT_EQ(Run("LOOKUPCOLINFO 'Props' 1 T\\C F1"), 0) << LoadMessage(ErrorState);
    ASSERT_EQ(Run("LOOKUPCOLINFO 'Props' 2 P\\kPa E3"), 0) << LoadMessage(ErrorState);
    TableRec& p = *TableByID(kTableLookup, FindTableTab(kTableLookup, "PROPS"));
    const double temps[] = {20, 40.5, 60}, pres[] = {2.339, 7.5e3, 1.99e4};
    const char* labels[] = {"cold", "warm, wet", "say \"hi\""};
    for (int r = 1; r <= 3; ++r) {
      p.SetCell(r, 1, temps[r - 1]);
      p.SetCell(r, 2, pres[r - 1]);
    }
    if (strings) {
      ASSERT_EQ(Run("LOOKUPCOLINFO 'Props' 3 Label S0"), 0) << LoadMessage(ErrorState);
      ConvertColumnToStrings(p.Columns[2]);
      for (int r = 1; r <= 3; ++r) ASSERT_TRUE(p.SetStringCell(r, 3, labels[r - 1]));
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.file) + " " + c.switches + (strings ? " with strings" : ""));
      const std::string file = std::string(strings ? "s" : "n") + c.file;
      ASSERT_TRUE(SelectTable(kTableLookup, FindTableTab(kTableLookup, "PROPS")));
      ASSERT_EQ(Run("SAVELOOK 'Props' " + file + " " + c.switches), 0) << LoadMessage(ErrorState);
      ASSERT_EQ(Run("OPENLOOKUP '" + file + "'"), 0) << LoadMessage(ErrorState) << "\n" << Read(file);
      const std::string tab = UpperCase(file.substr(0, file.find('.')));
      const TableRec* b = TableByID(kTableLookup, FindTableTab(kTableLookup, tab));
      ASSERT_NE(b, nullptr) << Read(file);
      ASSERT_EQ(b->NR, 3) << Read(file);
      ASSERT_EQ(b->ColumnCount(), strings ? 3 : 2) << Read(file);
      for (int r = 1; r <= 3; ++r) {
        EXPECT_NEAR(b->Cell(r, 1), temps[r - 1], 0.05) << r;
        EXPECT_NEAR(b->Cell(r, 2), pres[r - 1], pres[r - 1] * 1e-3) << r;
        if (strings) EXPECT_EQ(b->StringCell(r, 3), labels[r - 1]) << r;
      }
      if (c.names) {
        EXPECT_EQ(b->Columns[0].Name(), "T") << Read(file);
        EXPECT_EQ(b->ColumnUnits(1), "C") << Read(file);
        EXPECT_EQ(b->Columns[1].Name(), "P");
        EXPECT_EQ(b->ColumnUnits(2), "kPa");
        if (strings) EXPECT_EQ(b->Columns[2].Name(), "Label");
      }
      // The equations read the same file by its name.
      LookupFileRec rec;
      ASSERT_TRUE(LoadExternalLookupFile(rec, (dir_ / file).string(), 900)) << LoadMessage(ErrorState) << "\n" << Read(file);
      ASSERT_EQ(rec.NRows, 3);
      EXPECT_NEAR(rec.Cell(2, 1), 40.5, 0.05);
      if (c.names) {
        EXPECT_EQ(rec.ColumnIndex("T"), 1);
        EXPECT_EQ(rec.Columns[0].theColumnUnits, "C");
        EXPECT_EQ(rec.ColumnIndex("P"), 2);
      }
      if (strings) {
        ASSERT_TRUE(rec.Columns[2].isStrVar);
        EXPECT_EQ(StringByIndex(static_cast<int>(rec.Cell(2, 3))), labels[1]);
      }
    }
  }
  // Columns found by the names the table was written with, both as a table
  // read by the equations and as the file itself.
  ASSERT_EQ(Solve("$OpenLookup 'sboth.txt'\np = Interpolate1('sboth', 'P', 'T', T=40.5)\n"
                  "q = Interpolate1('snamed.txt', 'P', 'T', T=40.5)"),
            0)
      << LoadMessage(ErrorState);
  EXPECT_NEAR(Value("p"), 7.5e3, 1.0);
  EXPECT_NEAR(Value("q"), 7.5e3, 1.0);
}

TEST_F(MacroTableTest, CopyPutsRangesOnTheClipboard) {
  ASSERT_EQ(Run("NEWTABLE 'Runs' 6 X Y Z"), 0);
  ASSERT_EQ(Run("NEWTABLE 'Other' 2 X"), 0);
  const int runs = FindTableTab(kTableParametric, "RUNS");
  for (const char* col : {"X", "Y", "Z"})
    ASSERT_EQ(Run(std::string("ALTERVAL 'Runs' ") + col + " FIRST=1 INC=1"), 0);
  ASSERT_TRUE(SelectTable(kTableParametric, runs));
  const std::string expected = TableCopyText(kTableParametric, TableGridRect{1, 2, 3, 5}, true, false);
  ASSERT_FALSE(expected.empty());
  for (const char* s : {"COPY /H PARAMETRICTABLE 'Runs' R2 C1 R5 C3", "COPY /H PARAMETRICTABLE 'Runs' R2:R5 C1 C3"}) {
    SelectTable(kTableParametric, FindTableTab(kTableParametric, "OTHER"));
    Clipboard().SetText("");
    ASSERT_EQ(Run(s), 0) << s;
    EXPECT_EQ(Clipboard().GetText(), expected) << s;
  }
  // R0 is row 1 and a last row past the table its last row.
  ASSERT_EQ(Run("COPY PARAMETRICTABLE 'Runs' R0 C2 R99 C2"), 0);
  EXPECT_EQ(Clipboard().GetText(), TableCopyText(kTableParametric, TableGridRect{2, 1, 2, 6}, false, false));

  editor.SetText("a=1\nbb=22\nccc=333\ndddd=4444\ne=5");
  ASSERT_EQ(Run("COPY EQUATIONS L2 C1:L4 C10"), 0);
  EXPECT_EQ(Clipboard().GetText(), "bb=22\nccc=333\ndddd=4444");
  ASSERT_EQ(Run("COPY EQUATIONS L3 C2:L3 C4"), 0);
  EXPECT_EQ(Clipboard().GetText(), "cc=");
  ASSERT_EQ(Run("COPY EQUATIONS"), 0);
  EXPECT_EQ(Clipboard().GetText(), editor.Text());
}

}  // namespace
}  // namespace zor
