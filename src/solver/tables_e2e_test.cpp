// Table and lookup-file functions end to end: equation text that reads lookup
// files and Lookup tables is compiled, solved and checked against values
// worked by hand from the fixture data (y = x^3, z = 2x + 3y + 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>

#include "core/binio.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/write_access.h"
#include "equations/special_names.h"
#include "equations/directives.h"
#include "equations/funccalls.h"
#include "tables/functions/tablecalls.h"
#include "properties/install.h"
#include "core/substances.h"
#include "tables/functions/tables_eval.h"
#include "solver/text_test_fixture.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class TablesSolve : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    ResetAllTables();
    ResetLookupFiles(false);
    ClearTableEvaluationCaches();
    LookupReloadIntervalMs = 0;
    ClearSearchFolders();
    AddSearchDirectory(std::string(ZOR_TESTDATA_DIR) + "/testdata");
    savedUnits = UnitInfo();
    UnitInfo().TUnits = TUnitType::KR;
    UnitInfo().PUnits = PUnitType::kP;
    UnitInfo().EUnits = EnergyType::kJoule;
    UnitInfo().Specific = SpecificType::Mass;
    tmp = fs::temp_directory_path() / ("zor_tables_e2e_" + std::to_string(::getpid()));
    fs::create_directories(tmp);
  }
  void TearDown() override {
    UnitInfo() = savedUnits;
    InstallFileDialogHost(nullptr);
    ResetAllTables();
    ResetLookupFiles(false);
    std::error_code ec;
    fs::remove_all(tmp, ec);
    EquationTextTest::TearDown();
  }
  void SolveOk(const std::string& text) {
    ASSERT_EQ(Solve(text), 0) << alerts.last_text << "\n" << text;
  }
  // A Lookup table with columns x and y; an empty cell where y is kNotSet.
  TableRec* MakeLookupTable(const char* name, const std::vector<double>& x, const std::vector<double>& y) {
    TableRec* t = NewTable(kTableLookup, static_cast<int>(x.size()), 2, name);
    t->Col(1)->Title = "x";
    t->Col(2)->Title = "y\r[m]";
    for (size_t i = 0; i < x.size(); ++i) {
      t->SetCell(static_cast<int>(i) + 1, 1, x[i]);
      if (!IsNotSet(y[i])) t->SetCell(static_cast<int>(i) + 1, 2, y[i]);
    }
    return t;
  }
  UnitInfoRec savedUnits;
  fs::path tmp;
};

TEST_F(TablesSolve, LookupReadsCellsRowsAndColumnsOfALookupFile) {
  SolveOk(
      "a = Lookup('tab_cubic.txt', 4, 'y')\n"
      "b = Lookup('tab_cubic.txt', 4.5, 2)\n"
      "c = LookupRow('tab_cubic.txt', 'y', 27)\n"
      "d = LookupRow('tab_cubic.txt', 'y', 45.5)\n"
      "e = LookupCol('tab_cubic.txt', 3, 8)\n"
      "n = NLookupRows('tab_cubic.txt')\n"
      "m = NLookupColumns('tab_cubic.txt')\n"
      "f = LookupCellEmpty('tab_cubic.txt', 2, 'x')");
  EXPECT_DOUBLE_EQ(Value("a"), 27.0);
  EXPECT_DOUBLE_EQ(Value("b"), 45.5);  // halfway between rows 4 and 5
  EXPECT_DOUBLE_EQ(Value("c"), 4.0);
  EXPECT_DOUBLE_EQ(Value("d"), 4.5);
  EXPECT_DOUBLE_EQ(Value("e"), 2.0);
  EXPECT_DOUBLE_EQ(Value("n"), 11.0);
  EXPECT_DOUBLE_EQ(Value("m"), 2.0);
  EXPECT_DOUBLE_EQ(Value("f"), 1.0);
}

TEST_F(TablesSolve, InterpolateAndDifferentiateByMethod) {
  // y = x^3 tabulated at x = 0..10. Cubic forms are exact; the linear and
  // quadratic ones use the rows around x = 2.5 (worked by hand).
  SolveOk(
      "i3 = Interpolate('tab_cubic.txt', 'y', 'x', x=2.5)\n"
      "i33 = Interpolate3('tab_cubic.txt', 'y', 'x', x=2.5)\n"
      "i1 = Interpolate1('tab_cubic.txt', 'y', 'x', x=2.5)\n"
      "i2 = Interpolate2('tab_cubic.txt', 'y', 'x', x=2.5)\n"
      "d3 = Differentiate('tab_cubic.txt', 'y', 'x', x=2.5)\n"
      "d1 = Differentiate1('tab_cubic.txt', 'y', 'x', x=2.5)\n"
      "d2 = Differentiate2('tab_cubic.txt', 'y', 'x', x=2.5)\n"
      "xr = Interpolate('tab_cubic.txt', 'y', 'x', y=27)\n"
      "Interpolate('tab_cubic.txt', 'y', 'x', x=xs) = 91.125");
  EXPECT_NEAR(Value("i3"), 15.625, 1e-9);
  EXPECT_NEAR(Value("i33"), 15.625, 1e-9);
  EXPECT_NEAR(Value("i1"), 17.5, 1e-9);
  EXPECT_NEAR(Value("i2"), 16.0, 1e-9);
  EXPECT_NEAR(Value("d3"), 18.75, 1e-9);
  EXPECT_NEAR(Value("d1"), 19.0, 1e-9);
  EXPECT_NEAR(Value("d2"), 19.0, 1e-9);
  EXPECT_NEAR(Value("xr"), 3.0, 1e-9);
  EXPECT_NEAR(Value("xs"), 4.5, 1e-6);  // solved through the table
}

TEST_F(TablesSolve, DerivativesOfFinelySpacedRowsFarFromZero) {
  // Six rows a = a0 + k h, b = a^2 (k = 0..5), asked at A = a0 + 2.5 h, between
  // rows 3 and 4. Every form is exact for these data: the chord of a^2 between
  // rows 3 and 4 has the slope 2A, the quadratic and the cubic reproduce a^2.
  // Forward db/da = 2A; the inverse form da/db (the named value is the answer
  // column's) is 1/(2A).
  struct Case {
    double a0, h;
  };
  const Case cases[] = {{0, 1},     {0, 0.1},  {0, 0.001},  {60, 1},     {60, 0.1},
                        {60, 0.001}, {1e4, 1}, {1e4, 0.1}, {1e4, 0.001}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = (tmp / ("fine" + std::to_string(++n) + ".txt")).string();
    {
      std::ofstream f(path, std::ios::trunc);
      f.precision(17);
      f << "-6 -2\nF3 a [-]\nF3 b [-]\n";
      for (int k = 0; k <= 5; ++k) {
        const double a = c.a0 + k * c.h;
        f << a << '\t' << a * a << '\n';
      }
    }
    const double A = c.a0 + 2.5 * c.h;
    std::string text;
    const char* forms[] = {"Differentiate", "Differentiate2", "Differentiate1"};
    for (int i = 0; i < 3; ++i) {
      text += "f" + std::to_string(i) + " = " + forms[i] + "('" + path + "', 'b', 'a', a=A)\n";
      text += "r" + std::to_string(i) + " = " + forms[i] + "('" + path + "', 'a', 'b', a=A)\n";
    }
    char av[64];
    std::snprintf(av, sizeof av, "%.17g", A);
    SolveOk(text + "A = " + av);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::string(forms[i]) + " a0=" + std::to_string(c.a0) + " h=" + std::to_string(c.h));
      EXPECT_NEAR(Value(("f" + std::to_string(i)).c_str()), 2 * A, 1e-7 * 2 * A);
      EXPECT_NEAR(Value(("r" + std::to_string(i)).c_str()), 1 / (2 * A), 1e-7 / (2 * A));
    }
  }
  // Two rows with one time: the message names the time as written, not as
  // the document's digits round it (100000.001, not 100000).
  const std::string dup = (tmp / "dup.txt").string();
  std::ofstream(dup) << "-5 -2\nF3 a [-]\nF3 b [-]\n100000\t0\n100000.001\t1\n100000.001\t1\n100000.002\t2\n"
                  << "100000.003\t3\n";
  EXPECT_NE(Solve("d = Differentiate('" + dup + "', 'b', 'a', a=100000.0005)"), 0);
  EXPECT_NE(alerts.last_text.find("having a value of 100000.001."), std::string::npos) << alerts.last_text;
}

// A line end ends a row and an empty field is an empty cell; an editor's
// final empty lines are no rows. A function that reads the file by name and
// $OpenLookup read the same table.
TEST_F(TablesSolve, EmptyCellsAndFinalEmptyLinesReadAsTheFileHoldsThem) {
  struct Fixture {
    const char* name;
    const char* text;
    const char* equation;  // F$ stands for the table
    double value;
    int rows;
  };
  const Fixture fixtures[] = {
      {"tabbed.txt", "-4 -3\nF3 x [-]\nF3 y [-]\nF3 z [-]\n1\t10\t100\n2\t20\t\n3\t30\t300\n4\t40\t400\n\n",
       "Interpolate1(F$, 'z', 'x', x=3.5)", 350, 4},
      {"commas.txt", "-4 -3\nF3 x [-]\nF3 y [-]\nF3 z [-]\n1,10,100\n2,,200\n3,30,300\n4,40,400\n",
       "Interpolate1(F$, 'z', 'x', x=2.5)", 250, 4},
      {"ends.csv", "1,1\r\n2,4\r\n3,9\r\n4,16\r\n5,25\r\n6,36\r\n7,49\r\n\r\n",
       "Interpolate(F$, 'Column2', 'Column1', Column1=6.5)", 42.25, 7},
      // The empty rows a spreadsheet exports below its data: separators only.
      {"emptyrows.csv", "1,1\r\n2,4\r\n3,9\r\n4,16\r\n5,25\r\n6,36\r\n7,49\r\n,\r\n,\n",
       "Differentiate(F$, 'Column2', 'Column1', Column1=6.5)", 13, 7},
      {"emptyrows.txt", "-4 -3\nF3 x [-]\nF3 y [-]\nF3 z [-]\n1,10,100\n2,20,\n3,30,300\n4,40,400\n,,\n",
       "Interpolate1(F$, 'z', 'x', x=3.5)", 350, 4},
      // A spreadsheet's quoting: numbers in double quotes are numbers, ""
      // is an empty cell, quotes may first appear in a later row.
      {"quoted.csv", "\"1\",\"10\",\"100\"\n\"2\",\"20\",\"\"\n3,\"30\",300\n\"4\",\"40\",\"400\"\n",
       "Interpolate1(F$, 'Column2', 'Column1', Column1=3.5)", 35, 4},
      {"later.csv", "1,10,100\n2,20,200\n3,\"30\",300\n4,40,400\n", "Interpolate1(F$, 'Column2', 'Column1', Column1=3.5)",
       35, 4},
      // Text in double quotes holds the separator; text without quotes in a
      // column of strings is a string.
      {"names.csv", "1,\"a,b\",100\n2,\"c\",200\n3,d,300\n4,\"e,f,g\",400\n",
       "Interpolate1(F$, 'Column3', 'Column1', Column1=2.5)", 250, 4},
      // An empty field and "" are empty cells in a column of strings too;
      // '' is a text without letters.
      {"emptytexts.csv", "1,\"a\",100\n2,,200\n3,\"\",300\n4,d,400\n5,'',500\n",
       "Interpolate1(F$, 'Column3', 'Column1', Column1=2.5) + 10*LookupCellEmpty(F$, 2, 2) + "
       "100*LookupCellEmpty(F$, 3, 2) + 1000*LookupCellEmpty(F$, 5, 2)", 1250, 5},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    ResetAllTables();
    ResetLookupFiles(false);
    ClearTableEvaluationCaches();
    const std::string path = (tmp / f.name).string();
    std::ofstream(path, std::ios::binary) << f.text;
    auto with = [&](const std::string& table) {
      std::string e = f.equation;
      for (size_t at = e.find("F$"); at != std::string::npos; at = e.find("F$", at + table.size()))
        e.replace(at, 2, table);
      return e;
    };
    SolveOk("$OpenLookup '" + path + "' T$\nn = NLookupRows('" + path + "')\nm = NLookupRows(T$)\nv = " +
            with("'" + path + "'") + "\nw = " + with("T$"));
    EXPECT_DOUBLE_EQ(Value("n"), f.rows);
    EXPECT_DOUBLE_EQ(Value("m"), f.rows);
    EXPECT_NEAR(Value("v"), f.value, 1e-9);
    EXPECT_NEAR(Value("w"), f.value, 1e-9);
    TableView read, loaded;
    read.table = TableByID(kTableLookup, 1);
    for (const auto& file : LookupFileList())
      if (file->theFileName.find(f.name) != std::string::npos) loaded.file = file.get();
    ASSERT_TRUE(read && loaded);
    ASSERT_EQ(read.Rows(), loaded.Rows());
    ASSERT_EQ(read.Columns(), loaded.Columns());
    for (int r = 1; r <= read.Rows(); ++r)
      for (int c = 1; c <= read.Columns(); ++c) {
        EXPECT_EQ(read.IsSet(r, c), loaded.IsSet(r, c)) << "row " << r << " column " << c;
        if (read.IsSet(r, c)) EXPECT_EQ(read.Cell(r, c), loaded.Cell(r, c)) << "row " << r << " column " << c;
      }
  }
}

// A target that no value of the table reaches fails as unsolved; it is never
// put down to rounding with advice to raise the tolerance, which would pass a
// point that does not satisfy the equation.
TEST_F(TablesSolve, ATargetNoValueOfTheTableReachesIsNotPutDownToRounding) {
  const std::string kink = (tmp / "kink.txt").string(), mono = (tmp / "mono.txt").string();
  std::ofstream(kink) << "-5 -2\nF3 x [-]\nF3 y [-]\n0 0\n1 5\n2 9\n3 5\n4 0\n";
  std::ofstream(mono) << "-7 -2\nF3 x [-]\nF3 y [-]\n1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n";
  const std::string texts[] = {"10 = Interpolate1('" + kink + "', 'y', 'x', x=xu)",
                               "7.5 = Lookup('" + mono + "', r, 'y')"};
  for (const std::string& text : texts) {
    const int error = Solve(text);
    EXPECT_NE(error, 0) << text;
    EXPECT_NE(error, kMsgResidualBelowRounding) << text << ": " << alerts.last_text;
    EXPECT_EQ(alerts.last_text.find("raise it"), std::string::npos) << text << ": " << alerts.last_text;
  }
}

TEST_F(TablesSolve, Interpolate2DOnScatteredPlaneData) {
  // z = 2x + 3y + 1 on a 4 x 4 grid: the quadratic fit (default N = -16) is
  // exact for a plane; radial basis functions reproduce a data point.
  SolveOk(
      "z1 = Interpolate2D('tab_plane.txt', 'x', 'y', 'z', x=1.5, y=2.25)\n"
      "z2 = Interpolate2D('tab_plane.txt', 'z', 'x', 'y', y=1, x=2, 10)\n"
      "z3 = Interpolate2D('tab_plane.txt', 'x', 'y', 'z', y=0.5, x=0.5, -10)");
  EXPECT_NEAR(Value("z1"), 10.75, 1e-9);
  EXPECT_NEAR(Value("z2"), 8.0, 1e-9);
  EXPECT_NEAR(Value("z3"), 3.5, 1e-9);
}

TEST_F(TablesSolve, EditingTheFileChangesTheNextSolve) {
  const std::string path = (tmp / "edit.txt").string();
  auto write = [&](double factor) {
    std::ofstream f(path, std::ios::trunc);
    f << "-1 -2\nF3 x [-]\nF3 y [-]\n";
    for (int i = 1; i <= 4; ++i) f << i << ' ' << factor * i << '\n';
  };
  write(10);
  const std::string text = "v = Interpolate('" + path + "', 'y', 'x', x=2.5)\nw = Lookup('" + path + "', 3, 'y')";
  SolveOk(text);
  EXPECT_NEAR(Value("v"), 25.0, 1e-9);
  EXPECT_NEAR(Value("w"), 30.0, 1e-12);
  write(20);
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
  SolveOk(text);
  EXPECT_NEAR(Value("v"), 50.0, 1e-9);
  EXPECT_NEAR(Value("w"), 60.0, 1e-12);
}

TEST_F(TablesSolve, ColumnStatisticsOfFilesAndLookupTables) {
  MakeLookupTable("Runs", {1, 2, 3, 4}, {2, 4, 4, 6});
  SolveOk(
      "s = SumLookup('tab_cubic.txt', 'y')\n"
      "a = AvgLookup('tab_cubic.txt', 'y')\n"
      "lo = MinLookup('tab_cubic.txt', 'y')\n"
      "hi = MaxLookup('tab_cubic.txt', 'y')\n"
      "part = SumLookup('tab_cubic.txt', 'y', 4, 2)\n"
      "sd = StdDevLookup('tab_cubic.txt', 'x')\n"
      "ts = SumLookup('Runs', 'y')\n"
      "tsd = StdDevLookup('Runs', 'y', 1, 4)\n"
      "tmax = MaxLookup('Runs', 2)");
  EXPECT_NEAR(Value("s"), 3025.0, 1e-6 * (1 + 3025.0));
  EXPECT_NEAR(Value("a"), 275.0, 1e-6 * (1 + 275.0));
  EXPECT_NEAR(Value("lo"), 0.0, 1e-6 * (1 + 0.0));
  EXPECT_NEAR(Value("hi"), 1000.0, 1e-6 * (1 + 1000.0));
  EXPECT_NEAR(Value("part"), 36.0, 1e-6 * (1 + 36.0));  // rows 2..4, the range turned round
  EXPECT_NEAR(Value("sd"), std::sqrt(11.0), 1e-12);
  EXPECT_NEAR(Value("ts"), 16.0, 1e-6 * (1 + 16.0));
  EXPECT_NEAR(Value("tsd"), std::sqrt(8.0 / 3.0), 1e-12);
  EXPECT_NEAR(Value("tmax"), 6.0, 1e-6 * (1 + 6.0));
}

TEST_F(TablesSolve, LookupTablesByNameAndByStringVariable) {
  MakeLookupTable("Props", {1, 2, 3}, {10, 20, 30});
  SolveOk(
      "T$ = 'Props'\n"
      "a = Lookup('Props', 2, 'y')\n"
      "b = Lookup(T$, 3, 'y')\n"
      "c = Lookup(2, 'y')\n"
      "C$ = 'y'\n"
      "d = Lookup('Props', 1, C$)\n"
      "e = Interpolate(T$, 'y', 'x', x=1.5)");
  EXPECT_DOUBLE_EQ(Value("a"), 20.0);
  EXPECT_DOUBLE_EQ(Value("b"), 30.0);
  EXPECT_DOUBLE_EQ(Value("c"), 20.0);  // two arguments: the first Lookup table
  EXPECT_DOUBLE_EQ(Value("d"), 10.0);
  EXPECT_NEAR(Value("e"), 15.0, 1e-12);
}

// A column written '#2' is column 2 whatever its name, as the same text in
// a string variable is; '#' followed by anything but a number is an error.
TEST_F(TablesSolve, ALiteralNumberedColumnIsThatColumn) {
  MakeLookupTable("Props", {1, 2, 3}, {10, 20, 30});
  SolveOk(
      "a = Lookup('Props', 2, '#2')\n"
      "C$ = '#2'\n"
      "b = Lookup('Props', 2, C$)\n"
      "c = LookupRow('Props', '#2', 30)\n"
      "d = Interpolate('Props', '#2', '#1', #1=1.5)");
  EXPECT_DOUBLE_EQ(Value("a"), 20.0);
  EXPECT_DOUBLE_EQ(Value("b"), 20.0);
  EXPECT_DOUBLE_EQ(Value("c"), 3.0);
  EXPECT_NEAR(Value("d"), 15.0, 1e-12);
  for (const char* text : {"x = Lookup('Props', 2, '#y')", "x = LookupRow('Props', '#', 30)"}) {
    alerts.last_text.clear();
    Compile(text);
    EXPECT_EQ(alerts.last_text.rfind("Unexpected error while evaluating #", 0), 0u) << text << " | " << alerts.last_text;
  }
}

TEST_F(TablesSolve, StringCellsAreReadAndSearched) {
  TableRec* t = NewTable(kTableLookup, 3, 2, "Names");
  t->Col(1)->Title = "n";
  t->Col(2)->Title = "name";
  t->Col(2)->isStrVar = true;
  // Cells keep their letters, whatever texts of other case the equations
  // hold; the row of a text is found with case ignored.
  const char* names[] = {"alpha", "Beta", "gamma"};
  for (int r = 1; r <= 3; ++r) {
    t->SetCell(r, 1, r * 1.5);
    t->SetStringCell(r, 2, names[r - 1]);
  }
  SolveOk("b$ = 'BETA'\nX$ = Lookup$('Names', 2, 'name')\nr = Lookup$Row('Names', 'name', 'GAMMA')\n"
          "q = Lookup$Row('Names', 'name', b$)");
  EXPECT_EQ(StringByIndex(static_cast<int>(Value("X$"))), "Beta");
  EXPECT_EQ(StringByIndex(static_cast<int>(Value("b$"))), "BETA");
  EXPECT_DOUBLE_EQ(Value("r"), 3.0);
  EXPECT_DOUBLE_EQ(Value("q"), 2.0);
  // A string column read as a number is refused.
  EXPECT_NE(Solve("a = Lookup('Names', 1, 'name')"), 0);
  EXPECT_NE(alerts.last_text.find("Illegal assignment"), std::string::npos) << alerts.last_text;
}

TEST_F(TablesSolve, GapsAreNeverInterpolatedThrough) {
  MakeLookupTable("G", {1, 2, 3, 4, 5}, {10, 20, kNotSet, 40, 50});
  // A fractional row next to the empty cell is an error naming the cell.
  EXPECT_NE(Solve("a = Lookup('G', 2.5, 'y')"), 0);
  EXPECT_NE(alerts.last_text.find("row 3, column 2"), std::string::npos) << alerts.last_text;
  // Beside the gap a value is the bracketing row's own (never extrapolated
  // from the pair on the far side), a slope that of the filled pair before
  // it, with warning 163.
  warnings.items.clear();
  SolveOk("b = Interpolate1('G', 'y', 'x', x=2.5)\nc = Lookup('G', 4.5, 'y')\n"
          "d = Differentiate1('G', 'y', 'x', x=2.5)");
  EXPECT_NEAR(Value("b"), 20.0, 1e-12);
  EXPECT_NEAR(Value("d"), 10.0, 1e-12);
  EXPECT_NEAR(Value("c"), 45.0, 1e-12);
  bool warned = false;
  for (const std::string& w : warnings.items) warned = warned || w.find("are not provided") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_F(TablesSolve, IndexesOutsideTheTableGiveMessages) {
  MakeLookupTable("Small", {1, 2}, {5, 6});
  EXPECT_NE(Solve("a = Lookup('Small', 1, 0)"), 0);
  EXPECT_NE(alerts.last_text.find("Column 0 is outside"), std::string::npos) << alerts.last_text;
  EXPECT_NE(Solve("a = LookupRow('Small', 3, 5)"), 0);
  EXPECT_NE(alerts.last_text.find("does not exist"), std::string::npos) << alerts.last_text;
  // A row beyond the end reads the last row with a warning.
  warnings.items.clear();
  SolveOk("b = Lookup('Small', 7, 'y')");
  EXPECT_DOUBLE_EQ(Value("b"), 6.0);
  ASSERT_FALSE(warnings.items.empty());
  EXPECT_NE(warnings.items.front().find("(7)"), std::string::npos) << warnings.items.front();
  // No Lookup table at all.
  ResetAllTables();
  EXPECT_NE(Solve("c = Lookup(1, 1)"), 0);
  EXPECT_NE(alerts.last_text.find("A Lookup table must exist"), std::string::npos) << alerts.last_text;
}

// A Lookup file that is found but cannot be read gives its own message to
// every function that reads it, the column statistics too (they once fell
// back to the current Lookup table and said that none exists).
TEST_F(TablesSolve, AFileThatFailsToLoadGivesItsLoadError) {
  const std::string bad = (tmp / "bad.lkt").string();
  { std::ofstream(bad) << "2 2\nx y\n"; }
  EXPECT_NE(Solve("x = Lookup('" + bad + "', 1, 1)"), 0);
  const std::string loadError = alerts.last_text.substr(0, alerts.last_text.find('\n'));
  ASSERT_FALSE(loadError.empty());
  ASSERT_EQ(loadError.find("Lookup table must exist"), std::string::npos) << loadError;
  for (const char* f : {"SumLookup", "AvgLookup", "StdDevLookup", "MinLookup", "MaxLookup"}) {
    ResetLookupFiles(false);
    ClearTableEvaluationCaches();
    alerts.last_text.clear();
    EXPECT_NE(Solve(std::string("x = ") + f + "('" + bad + "', 'x')"), 0) << f;
    EXPECT_EQ(alerts.last_text.substr(0, alerts.last_text.find('\n')), loadError) << f;
  }
}

TEST_F(TablesSolve, MalformedCallsGiveTheirMessages) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"x = Interpolate('tab_cubic.txt', 'y', 'x', z=1)",
       "The independent variable in the Interpolate function cannot be Z;  it must be X or Y"},
      {"x = Differentiate('tab_cubic.txt', 'y', 'x', z=1)", "in the Differentiate function cannot be Z"},
      {"x = Interpolate('tab_cubic.txt', 'y', 'x', 2)", "Incorrect format for Interpolate function."},
      {"x = Interpolate('tab_cubic.txt', 2, 'x', x=2)", "A string or string variable containing the name of a column"},
      {"z = Interpolate2D('tab_plane.txt', 'x', 'x', 'z', x=1, y=2)", "Three different column names"},
      {"z = Interpolate2D('tab_plane.txt', 'x', 'y', 'z', x=1, x=2)", "cannot be used for both independent"},
      {"z = Interpolate2D('tab_plane.txt', 'x', 'y', 'z', x=1)", "Interpolate2D function should have 6 or 7"},
      {"z = Interpolate2D('tab_plane.txt', 'x', 'y', 'z', w=1, x=2)", "cannot be W"},
      {"x = SumParametric('T', 'c', 1)", "Wrong number of arguments for SumParametric"},
      {"x = Lookup('tab_cubic.txt', 1, 2, 3)", "The format of the Lookup command is"},
      {"x = LookupCol(1)", "The format of the LookupCol command is"},
      {"x = LookupRow(1, 2, 3, 4)", "The format of the LookupRow command is"},
      {"x = Lookup('tab_cubic.txt', 1, 'nosuch')", "A column with the name NOSUCH was not found."},
      {"x = Lookup('no_such_file.lkt', 1, 1)", "A Lookup table or file with name no_such_file.lkt was not found."},
  };
  for (const Case& c : cases) {
    alerts.last_text.clear();
    Compile(c.text);
    EXPECT_NE(alerts.last_text.find(c.message), std::string::npos) << c.text << " | " << alerts.last_text;
  }
}

TEST_F(TablesSolve, SaveLookupAndOpenLookupRoundTrip) {
  MakeLookupTable("Props", {1, 2, 3}, {10, 20, 35});
  const std::string file = (tmp / "props.lkt").string();
  SolveOk("$SaveLookup 'Props' '" + file + "'\nq = Lookup('Props', 1, 'y')");
  ASSERT_TRUE(fs::exists(file));
  ResetAllTables();
  ResetLookupFiles(false);
  ClearTableEvaluationCaches();
  const std::string text = "$OpenLookup '" + file + "' T$\na = Lookup(T$, 3, 'y')\nb = Interpolate1(T$, 'y', 'x', x=2.5)";
  SolveOk(text);
  EXPECT_DOUBLE_EQ(Value("a"), 35.0);
  EXPECT_NEAR(Value("b"), 27.5, 1e-12);
  EXPECT_EQ(TableCount(kTableLookup), 1);
  // Compiling again with the file unchanged reads nothing new: an edit of
  // the table stays.
  TableByID(kTableLookup, 1)->SetCell(3, 2, 99.0);
  SolveOk(text);
  EXPECT_EQ(TableCount(kTableLookup), 1);
  EXPECT_DOUBLE_EQ(Value("a"), 99.0);
  // A file changed on disk while the table was edited here: the edit stays
  // unless the user lets it go, and the question comes once for each change
  // of the file.
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
  alerts.answer = kModalNo;
  alerts.count = 0;
  SolveOk(text);
  EXPECT_EQ(alerts.count, 1);
  EXPECT_NE(alerts.last_text.find("has been modified"), std::string::npos) << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("a"), 99.0);
  SolveOk(text);
  EXPECT_EQ(alerts.count, 1);
  EXPECT_DOUBLE_EQ(Value("a"), 99.0);
  // Yes reads the changed file again into a fresh table.
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
  alerts.answer = kModalYes;
  SolveOk(text);
  EXPECT_EQ(alerts.count, 2);
  EXPECT_EQ(TableCount(kTableLookup), 1);
  EXPECT_DOUBLE_EQ(Value("a"), 35.0);
  alerts.answer = 0;
  // /RENAME names the table read.
  ResetAllTables();
  SolveOk("$OpenLookup '" + file + "' N$ /RENAME='Renamed'\nb = Lookup('Renamed', 1, 'y')");
  EXPECT_DOUBLE_EQ(Value("b"), 10.0);
  EXPECT_EQ(ExistingName(kTableLookup, "Renamed"), 1);
}

// A stored cell that holds no number stops the solution, naming the file,
// the row and the column; it is never used as 0.
TEST_F(TablesSolve, OpenLookupOfANaNCellIsAnError) {
  TableRec* t = MakeLookupTable("Props", {1, 2, 3}, {10, 20, 35});
  t->Col(1)->Data[3] = std::numeric_limits<double>::quiet_NaN();
  const std::string file = (tmp / "nan.lkt").string();
  const std::vector<uint8_t> bytes = EncodeLktFile(*t);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  ResetAllTables();
  ResetLookupFiles(false);
  ClearTableEvaluationCaches();
  const int error = Solve("$OpenLookup '" + file + "' T$\nv = Lookup(T$, 3, 1)");
  EXPECT_NE(error, 0) << "v = " << Value("v");
  EXPECT_NE(alerts.last_text.find("row 3, column 1"), std::string::npos) << alerts.last_text;
  EXPECT_NE(alerts.last_text.find("nan.lkt"), std::string::npos) << alerts.last_text;
}

// The quiet NaN of the 10-byte format, written into a cell of a file, stops
// a Lookup of the file by name as well as through $OpenLookup.
TEST_F(TablesSolve, LookupOfAFileWhoseCellHoldsTheQuietNaNPatternIsAnError) {
  TableRec* t = MakeLookupTable("Props", {1, 2, 3}, {10, 20, 35});
  const double marker = 987654.321;
  t->Col(1)->Data[3] = marker;
  std::vector<uint8_t> bytes = EncodeLktFile(*t);
  const std::array<uint8_t, 10> stored = DoubleToExtended(marker);
  const auto at = std::search(bytes.begin(), bytes.end(), stored.begin(), stored.end());
  ASSERT_NE(at, bytes.end());
  const uint8_t quietNaN[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F};
  std::copy(std::begin(quietNaN), std::end(quietNaN), at);
  const std::string file = (tmp / "qnan.lkt").string();
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  for (const std::string& text : {"v = Lookup('" + file + "', 3, 1)", "$OpenLookup '" + file + "' T$\nv = Lookup(T$, 3, 1)"}) {
    ResetAllTables();
    ResetLookupFiles(false);
    ClearTableEvaluationCaches();
    EXPECT_NE(Solve(text), 0) << text << ": v = " << Value("v");
    EXPECT_NE(alerts.last_text.find("row 3, column 1"), std::string::npos) << alerts.last_text;
  }
}

TEST_F(TablesSolve, OpenLookupQuestionMarkAsksOnceAndWritesTheFileBack) {
  const std::string file = (tmp / "chosen.txt").string();
  fs::copy_file(std::string(ZOR_TESTDATA_DIR) + "/testdata/tab_cubic.txt", file);
  ScriptedFileDialogHost dialogs;
  dialogs.answer = [&](const FileDialogRequest& r) {
    EXPECT_FALSE(r.Save);
    EXPECT_EQ(r.FilterIndex, 2);  // "?.TXT" selects the text filter
    return file;
  };
  InstallFileDialogHost(&dialogs);
  SolveOk("$OpenLookup ?.TXT T$\na = Lookup(T$, 3, 'y')");
  EXPECT_EQ(dialogs.count, 1);
  EXPECT_DOUBLE_EQ(Value("a"), 8.0);
  EXPECT_EQ(editor.Text(), "$OpenLookup '" + file + "' T$\na = Lookup(T$, 3, 'y')");
  SolveOk(editor.Text());
  EXPECT_EQ(dialogs.count, 1);
  // A file that is not there, and no file chosen: the compilation ends quietly.
  InstallFileDialogHost(nullptr);
  alerts.last_text.clear();
  Solve("$OpenLookup 'missing_file.txt'\nb = 1");
  EXPECT_NE(alerts.last_text.find("File missing_file.txt was not found."), std::string::npos) << alerts.last_text;
  const int kb = VariableIndexByName(MainBlock(), "b");
  EXPECT_TRUE(kb == 0 || MainBlock().Var(kb).Value != 1.0);  // nothing was solved
}

TEST_F(TablesSolve, TableValueReadsTheParametricTable) {
  SolveOk("a = 1\nb = 2");
  const int va = VariableIndexByName(MainBlock(), "a"), vb = VariableIndexByName(MainBlock(), "b");
  TableRec* t = NewParametricTable(3, {va, vb}, "Table 1");
  ASSERT_NE(t, nullptr);
  t->SetCell(2, 2, 7.5);
  t->SetCell(3, 1, 4.0);
  SolveOk("a = 1\nb = 2\nv = TableValue('Table 1', 2, 'b')\nw = TableValue(3, 1)\nB$='b'\nu = TableValue('Table 1', 2, B$)");
  EXPECT_DOUBLE_EQ(Value("v"), 7.5);
  EXPECT_DOUBLE_EQ(Value("w"), 4.0);
  EXPECT_DOUBLE_EQ(Value("u"), 7.5);
  Solve("a = 1\nb = 2\nv = TableValue('Table 1', 1, 'b')");
  EXPECT_NE(alerts.last_text.find("does not have a value"), std::string::npos) << alerts.last_text;
  Solve("a = 1\nb = 2\nv = TableValue('Table 1', 9, 'b')");
  EXPECT_NE(alerts.last_text.find("(9)"), std::string::npos) << alerts.last_text;
}

TEST_F(TablesSolve, ComplexModeReadsTablesWithRealArguments) {
  // With complex numbers on, the table and lookup functions give a real
  // value; an argument with an imaginary part is refused by name.
  SolveOk("a = 1\nb = 2");
  const int va = VariableIndexByName(MainBlock(), "a"), vb = VariableIndexByName(MainBlock(), "b");
  TableRec* t = NewParametricTable(3, {va, vb}, "Table 1");
  ASSERT_NE(t, nullptr);
  t->SetCell(3, 1, 4.0);
  SolveOk("$Complex On i\n"
          "v = Interpolate('tab_cubic.txt', 'y', 'x', x=2.5)\n"
          "d = Differentiate('tab_cubic.txt', 'y', 'x', x=2.5) + v*i\n"
          "w = Lookup('tab_cubic.txt', 4, 'y')\n"
          "r = LookupRow('tab_cubic.txt', 'y', 27)\n"
          "c = LookupCol('tab_cubic.txt', 3, 8)\n"
          "n = 2 + 0*i\n"
          "u = TableValue(n + 1, 1)\n");
  EXPECT_NEAR(Value("v_r"), 15.625, 1e-9);
  EXPECT_EQ(Value("v_i"), 0.0);
  EXPECT_NEAR(Value("d_r"), 18.75, 1e-9);
  EXPECT_NEAR(Value("d_i"), 15.625, 1e-9);
  EXPECT_DOUBLE_EQ(Value("w_r"), 27.0);
  EXPECT_DOUBLE_EQ(Value("r_r"), 4.0);
  EXPECT_DOUBLE_EQ(Value("c_r"), 2.0);
  EXPECT_DOUBLE_EQ(Value("u_r"), 4.0);
  // An unknown inside the call: its imaginary part is held at 0, its real
  // part found as in real mode.
  SolveOk("$Complex On i\nInterpolate('tab_cubic.txt', 'y', 'x', x=xs) = 15.625\n");
  EXPECT_NEAR(Value("xs_r"), 2.5, 1e-9);
  EXPECT_EQ(Value("xs_i"), 0.0);
  const struct {
    const char* equation;
    const char* argument;
    const char* function;
  } refused[] = {
      {"u = Interpolate('tab_cubic.txt', 'y', 'x', x=z)", "z", "Interpolate"},
      {"u = Differentiate2('tab_cubic.txt', 'y', 'x', x=z/2)", "z/2", "Differentiate2"},
      {"u = Lookup('tab_cubic.txt', z, 'y')", "z", "Lookup"},
      {"u = LookupRow('tab_cubic.txt', 'y', z*10)", "z*10", "LookupRow"},
      {"u = LookupCol('tab_cubic.txt', 3, z)", "z", "LookupCol"},
      {"u = TableValue('Table 1', z, 1)", "z", "TableValue"},
  };
  for (const auto& c : refused) {
    EXPECT_NE(Solve(std::string("$Complex On i\nz = 2 + i\n") + c.equation + "\n"), 0) << c.equation;
    EXPECT_NE(alerts.last_text.find(std::string("The argument ") + c.argument + " of " + c.function +
                                    " has the imaginary part "),
              std::string::npos)
        << c.equation << ": " << alerts.last_text;
  }
  FormatInfo().doComplex = false;
  MainBlock().doComplex = false;
}

TEST_F(TablesSolve, TabNamesAndArrayCountsReadTheTablesTheyName) {
  for (const char* name : {"Aa", "Bb", "Cc"}) MakeLookupTable(name, {1, 2, 3}, {1, 2, 3});
  NewTable(kTableParametric, 2, 1, "First");
  NewTable(kTableParametric, 2, 1, "Second");
  ASSERT_TRUE(SelectTable(kTableParametric, 1));
  const std::string names =
      "x = 1\nL1$ = LookupTabName$(1)\nL3$ = LookupTabName$(3)\nL4$ = LookupTabName$(4)\n"
      "T2$ = TableTabName$(2)\nT$ = TableName$\n";
  // Rows by the first index, columns by array name; the counts stand in the
  // first solve, before the Arrays table is built from its solution.
  const std::string arrays =
      "DUPLICATE i=3,7\na[i] = i\nb[i] = a[i]^2\nEND\n"
      "nr = NArrayRows('Main')\nnc = NArrayColumns('0')\nnone = NArrayRows('Nowhere')\n";
  SolveOk("$Arrays On\n" + names + arrays);
  auto text = [&](const char* var) { return StringByIndex(static_cast<int>(Value(var))); };
  EXPECT_EQ(text("L1$"), "Aa");
  EXPECT_EQ(text("L3$"), "Cc");
  EXPECT_EQ(text("L4$"), "");
  EXPECT_EQ(text("T2$"), "Second");
  EXPECT_EQ(text("T$"), "First");
  EXPECT_EQ(Value("nr"), 5);
  EXPECT_EQ(Value("nc"), 2);
  EXPECT_EQ(Value("none"), 0);
  EXPECT_EQ(Value("b[7]"), 49);
  // Without the Arrays table there is nothing to count.
  ResetAllTables();
  SolveOk("$Arrays Off\n" + arrays);
  EXPECT_EQ(Value("nr"), 0);
  EXPECT_EQ(Value("nc"), 0);
  SolveOk("x = 1\nT$ = TableName$\nn = StringLen(T$)");
  EXPECT_EQ(Value("n"), 0) << "no Parametric table";
}

TEST_F(TablesSolve, SaveLookupAsksOnceAndWritesTheChoiceIntoItsOwnLine) {
  MakeLookupTable("Props", {1, 2}, {3, 4});
  const std::string chosen = (tmp / "chosen.txt").string();
  ScriptedFileDialogHost dialogs;
  dialogs.answer = [&](const FileDialogRequest& r) {
    EXPECT_TRUE(r.Save);
    return chosen;
  };
  InstallFileDialogHost(&dialogs);
  SolveOk("x = 1\n$SaveLookup Props ?\ny = 2");
  EXPECT_EQ(dialogs.count, 1);
  EXPECT_TRUE(fs::exists(chosen));
  EXPECT_EQ(editor.Text(), "x = 1\n$SaveLookup Props '" + chosen + "'\ny = 2");
  SolveOk(editor.Text());
  EXPECT_EQ(dialogs.count, 1);
}

// A document's $SaveLookup writes beside the document (the name may climb
// out of its folder only with the user's consent); a name chosen in the
// dialog is the user's own choice.
TEST_F(TablesSolve, SaveLookupWritesBesideTheDocumentOrWhereTheUserChose) {
  MakeLookupTable("Props", {1, 2}, {3, 4});
  fs::create_directories(tmp / "doc");
  struct DocumentNames : SpecialNameService {
    std::string folder;
    std::string Text(const std::string& uc) override {
      if (uc == "ZORFILEDIR$") return folder;
      if (uc == "ZORFILENAME$") return "d.zor";
      return SpecialNameService::Text(uc);
    }
  } names;
  names.folder = (tmp / "doc").string();
  InstallSpecialNameService(&names);
  alerts.write_answer = kModalNo;
  ForgetAllowedWriteFolders();
  const std::string beside = (tmp / "doc" / "props.csv").string();
  SolveOk("$SaveLookup 'Props' '" + beside + "'\nx = 1");
  EXPECT_TRUE(fs::exists(beside));
  EXPECT_EQ(alerts.last_write_question, "");
  // A path built in a string variable that climbs out: asked, refused.
  const std::string out = (tmp / "out.csv").string();
  Solve("f$ = CONCAT$('" + (tmp / "doc").string() + "', '/../out.csv')\n$SaveLookup 'Props' f$\nx = 1");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_NE(alerts.last_write_question.find("Allow writing into " + tmp.string() + " "), std::string::npos)
      << alerts.last_write_question;
  EXPECT_NE(alerts.last_text.find("was not written"), std::string::npos) << alerts.last_text;
  // The dialog's choice is written wherever it is.
  alerts.last_write_question.clear();
  const std::string chosen = (tmp / "chosen.csv").string();
  ScriptedFileDialogHost dialogs;
  dialogs.answer = [&](const FileDialogRequest&) { return chosen; };
  InstallFileDialogHost(&dialogs);
  SolveOk("$SaveLookup Props ?\nx = 1");
  EXPECT_TRUE(fs::exists(chosen));
  EXPECT_EQ(alerts.last_write_question, "");
  InstallSpecialNameService(nullptr);
}

TEST_F(TablesSolve, CopyToLookupFillsAColumn) {
  MakeLookupTable("Out", {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0});
  SolveOk("X[1] = 1\nX[2] = 4\nX[3] = 9\n$CopyToLookup 'Out' 'y' 2 X[1..3]");
  const TableRec* t = TableByID(kTableLookup, 1);
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->Cell(1, 2), 0.0);
  EXPECT_DOUBLE_EQ(t->Cell(2, 2), 1.0);
  EXPECT_DOUBLE_EQ(t->Cell(3, 2), 4.0);
  EXPECT_DOUBLE_EQ(t->Cell(4, 2), 9.0);
  // A table that does not exist: message 354, or made with /T.
  Solve("a = 2\n$CopyToLookup 'Nowhere' 'v' 1 a");
  EXPECT_NE(alerts.last_text.find("NOWHERE was not found"), std::string::npos) << alerts.last_text;
  SolveOk("a = 2\n$CopyToLookup /T 'Fresh' 'v' 1 a");
  const int id = ExistingName(kTableLookup, "Fresh");
  ASSERT_GT(id, 0);
  EXPECT_DOUBLE_EQ(TableByID(kTableLookup, id)->Cell(1, 1), 2.0);
}

// ---- incompressible solids and liquids ----------------------------------------------------

class SolidsSolve : public TablesSolve {
 protected:
  void SetUp() override {
    TablesSolve::SetUp();
    if (SubstanceCount() < 1) BuildSubstanceTable({});
  }
};

TEST_F(SolidsSolve, CopperConductivityComesFromItsTable) {
  SolveOk(
      "k = Conductivity(Copper, T=300)\n"
      "k2 = Conductivity(Copper, T=250)\n"
      "rho = Density(Copper, T=300)\n"
      "c = Cp(Copper, T=350)\n"
      "kSS = Conductivity(Stainless_AISI304, T=300)\n"
      "M = MolarMass(Copper)");
  EXPECT_NEAR(Value("k"), 401.0, 1e-9);  // W/m-K at 300 K
  EXPECT_NEAR(Value("k2"), 407.0, 1e-9);
  EXPECT_NEAR(Value("rho"), 8933.0, 1e-6);
  EXPECT_NEAR(Value("c"), 0.391, 1e-12);
  EXPECT_NEAR(Value("kSS"), 14.9, 1e-9);
  EXPECT_NEAR(Value("M"), 63.546, 1e-9);
}

TEST_F(SolidsSolve, TemperatureOutsideTheTableIsClampedWithAWarning) {
  warnings.items.clear();
  FormatInfo().ShowWarnings = true;
  SolveOk("k = Conductivity(Copper, T=50)");
  EXPECT_NEAR(Value("k"), 482.0, 1e-9);
  bool warned = false;
  for (const std::string& w : warnings.items)
    warned = warned || w.find("The allowable range is 100") != std::string::npos;
  EXPECT_TRUE(warned);
  // A solid with no molar mass cannot answer on a molar basis.
  UnitInfo().Specific = SpecificType::Molar;
  EXPECT_NE(Solve("v = Volume(CarbonSteel, T=300)"), 0);
  EXPECT_NE(alerts.last_text.find("Molarmass is not available"), std::string::npos) << alerts.last_text;
}

}  // namespace
}  // namespace zor
