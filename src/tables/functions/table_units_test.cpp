// The unit check of the table functions: each function that reads one column
// of a table gives its result the column's units (a Lookup table's column
// those of its header, a Parametric column those of its variable), so the
// variable it is set to takes them and an equation that keeps them is
// consistent.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/options.h"
#include "solver/text_test_fixture.h"
#include "tables/lookup_files.h"
#include "tables/table_commands.h"
#include "tables/table_model.h"
#include "tables/table_view.h"
#include "units/check/unitcheck.h"

namespace zor {
namespace {

class TableUnitsTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    ResetAllTables();
    held_ = FormatInfo();
    FormatInfo().DoAutoSetUnits = true;
  }
  void TearDown() override {
    FormatInfo() = held_;
    ResetAllTables();
    EquationTextTest::TearDown();
  }
  // A Lookup table "L": age in s, eps in mm.
  void MakeLookupTable() {
    TableRec* t = NewTable(kTableLookup, 5, 2, "L");
    t->Col(1)->Title = "age\r[s]";
    t->Col(2)->Title = "eps\r[mm]";
    const double age[] = {0, 10, 20, 30, 40}, eps[] = {0.05, 0.1, 0.2, 0.35, 0.55};
    for (int r = 1; r <= 5; ++r) {
      t->SetCell(r, 1, age[r - 1]);
      t->SetCell(r, 2, eps[r - 1]);
    }
  }
  // A Parametric table "Table 1" whose one column is the variable d in m.
  void MakeParametricTable() {
    ASSERT_EQ(Compile("d = 1 [m]\n"), 0);
    const int d = VariableIndexByName(MainBlock(), "d");
    ASSERT_GT(d, 0);
    TableRec* p = NewParametricTable(3, {d}, "Table 1");
    ASSERT_NE(p, nullptr);
    for (int r = 1; r <= 3; ++r) p->SetCell(r, 1, r);
  }
  std::string UnitsOf(const char* name) {
    const int k = VariableIndexByName(MainBlock(), name);
    return k > 0 ? MainBlock().Var(k).Units : std::string("?");
  }

  FormatInfoRec held_;
};

TEST_F(TableUnitsTest, EveryTableFunctionGivesItsColumnsUnits) {
  MakeParametricTable();
  MakeLookupTable();
  struct Case {
    const char* eq;
    const char* var;
    const char* units;  // the result's units the variable takes; "" none
  } cases[] = {
      {"y = Interpolate('L', 'eps', 'age', age=12)", "y", "mm"},
      {"y = Interpolate1('L', 'eps', 'age', age=12)", "y", "mm"},
      {"y = Interpolate2('L', 'eps', 'age', age=12)", "y", "mm"},
      {"y = Interpolate3('L', 'eps', 'age', age=12)", "y", "mm"},
      {"y = Interpolate('L', 'eps', 'age', eps=0.15)", "y", "s"},
      {"y = Differentiate('L', 'eps', 'age', age=12)", "y", "mm/s"},
      {"y = Differentiate1('L', 'eps', 'age', age=12)", "y", "mm/s"},
      {"y = Differentiate2('L', 'eps', 'age', age=12)", "y", "mm/s"},
      {"y = Lookup('L', 2, 2)", "y", "mm"},
      {"y = Lookup('L', 2, 'eps')", "y", "mm"},
      {"y = Lookup('L', 2, 1)", "y", "s"},
      {"y = MaxLookup('L', 'eps')", "y", "mm"},
      {"y = MinLookup('L', 'eps')", "y", "mm"},
      {"y = AvgLookup('L', 'eps')", "y", "mm"},
      {"y = StdDevLookup('L', 'eps')", "y", "mm"},
      {"y = AvgParametric('Table 1', 'd')", "y", "m"},
      {"y = MinParametric('Table 1', 'd')", "y", "m"},
      {"y = MaxParametric('Table 1', 'd')", "y", "m"},
      {"y = StdDevParametric('Table 1', 'd')", "y", "m"},
      {"y = TableValue('Table 1', 2, 'd')", "y", "m"},
      // Counts and positions have no units.
      {"y = LookupRow('L', 2, 0.2)", "y", ""},
      {"y = LookupCol('L', 1, 0.05)", "y", ""},
  };
  for (const Case& c : cases) {
    const int held = VariableIndexByName(MainBlock(), c.var);
    if (held > 0) MainBlock().Var(held).Units.clear();
    ASSERT_EQ(Compile(std::string(c.eq) + "\n"), 0) << c.eq << ": " << alerts.last_text;
    EXPECT_EQ(CheckBlockUnits(MainBlock()), 0) << c.eq;
    EXPECT_EQ(UnitsOf(c.var), c.units) << c.eq;
    // The same equation into a variable that already has the column's units
    // is consistent; in units of other dimensions it is not.
    if (*c.units == 0) continue;
    const int k = VariableIndexByName(MainBlock(), c.var);
    MainBlock().Var(k).AutoSetUnits = false;
    EXPECT_EQ(CheckBlockUnits(MainBlock()), 0) << c.eq;
    MainBlock().Var(k).Units = "kg";
    EXPECT_EQ(CheckBlockUnits(MainBlock()), 1) << c.eq;
    MainBlock().Var(k).Units.clear();
  }
}

// The value a table function looks for in a column is in that column's
// units: other dimensions, or the same ones by another factor, are reported
// as the result's are; a value without units is taken as it stands.
TEST_F(TableUnitsTest, TheValueLookedForHasTheSearchedColumnsUnits) {
  MakeLookupTable();
  FormatInfo().DoAutoSetUnits = false;
  struct Case {
    const char* eq;         // T is the value looked for; the last equation sets y
    const char* tUnits;     // the units T is given
    const char* yUnits;     // the result's units, which y is given
    const char* says;       // "" consistent
  } cases[] = {
      {"y = Interpolate('L', 'eps', 'age', age=T)", "s", "mm", ""},
      {"y = Interpolate('L', 'eps', 'age', age=T)", "", "mm", ""},
      {"y = Interpolate1('L', 'eps', 'age', age=12)", "s", "mm", ""},
      {"y = Interpolate1('L', 'eps', 'age', age=T)", "min", "mm", "differ by a factor of 60"},
      {"y = Differentiate('L', 'eps', 'age', age=T)", "m", "mm/s",
       "The argument of Differentiate should be [s] but its units are [m]"},
      {"y = Interpolate('L', 'eps', 'age', eps=T)", "mm", "s", ""},
      {"y = Interpolate('L', 'eps', 'age', eps=T)", "m", "s", "differ by a factor of 1000"},
      {"y = LookupRow('L', 'eps', T)", "m", "", "differ by a factor of 1000"},
      {"y = LookupRow('L', 'eps', T)", "mm", "", ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Compile(std::string("T = 0.2\n") + c.eq + "\n"), 0) << c.eq << ": " << alerts.last_text;
    const int t = VariableIndexByName(MainBlock(), "T");
    const int y = VariableIndexByName(MainBlock(), "y");
    ASSERT_GT(t, 0);
    ASSERT_GT(y, 0);
    MainBlock().Var(t).Units = c.tUnits;
    MainBlock().Var(y).Units = c.yUnits;
    std::string message;
    const int verdict = EquationUnitVerdict(*MainBlock().Equations.back(), 0, message);
    if (*c.says == 0) {
      EXPECT_EQ(verdict, 0) << c.eq << ": " << message;
    } else {
      EXPECT_NE(verdict, 0) << c.eq;
      EXPECT_NE(message.find(c.says), std::string::npos) << c.eq << ": " << message;
    }
  }
}


// An Integral table is made before the unit check gives the integration
// variable and the integrals their automatic units; its columns show and
// every writer saves the units the variables have after the check, as well
// as units declared for them.
TEST_F(TableUnitsTest, TheIntegralTableHasTheUnitsItsVariablesEndWith) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zor_integral_units_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string odes = "v = 3 [m/s] + 2 [m/s^2]*t\nd = Integral(v, t, 0 [s], 10 [s])\n";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"automatic", "$IntegralTable t:5, v, d\n" + odes},
      {"declared", "$IntegralTable t:5, v, d\n$VarInfo t UNITS='s'\n$VarInfo d UNITS='m'\n" + odes},
  };
  const auto read = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAllTables();
    // $SaveTable writes the table while the solve ends, before the check
    // that follows it would give the automatic units.
    const fs::path saved = dir / (std::string(c.name) + ".csv");
    ASSERT_EQ(Solve(c.text + "$SaveTable Integral '" + saved.string() + "'\n"), 0) << alerts.last_text;
    EXPECT_EQ(read(saved).substr(0, 26), "\"t [s]\",\"v [m/s]\",\"d [m]\"\r") << read(saved);
    const TableRec* t = IntegralTable("Main");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->ColumnCount(), 3);
    const char* units[] = {"s", "m/s", "m"};
    for (int col = 1; col <= 3; ++col) {
      EXPECT_EQ(t->ColumnUnits(col), units[col - 1]) << col;
      EXPECT_EQ(HeaderInfo(kTableIntegral, *t, col).Units, units[col - 1]) << col;
    }
    // The file forms ($SaveTable Integral, SAVEINT and the window's Save
    // write through one writer), the copy with its headers.
    for (const char* file : {"i.txt", "i.csv"}) {
      ASSERT_TRUE(WriteLookupFile((dir / file).string(), kTableIntegral)) << file;
      const std::string text = read(dir / file);
      for (const char* heading : {"t [s]", "v [m/s]", "d [m]"})
        EXPECT_NE(text.find(heading), std::string::npos) << file << ": " << text;
    }
    const std::string copy = TableCopyText(kTableIntegral, TableGridRect{1, 1, 3, 1}, true, false);
    EXPECT_EQ(copy.substr(0, copy.find("\r\n", copy.find("\r\n") + 2)), "t\tv\td\r\n[s]\t[m/s]\t[m]") << copy;
  }
  fs::remove_all(dir);
}

// A table outlives the run that made it until a solve makes it again: after
// a compile in which its variables are gone or have other units, its columns
// keep the units their values were worked out in, in the window, the copy
// and the files.
TEST_F(TableUnitsTest, AnIntegralTableKeepsTheUnitsOfItsValues) {
  const std::string odes = "$IntegralTable t:5, v, d\nv = 3 [m/s] + 2 [m/s^2]*t\nd = Integral(v, t, 0 [s], 10 [s])\n";
  for (const char* later : {"t = 1 [kg]\nv = 2 [K]\nd = 3 [W]\n", "a = 1 [kg]\nb = 2 [K]\n"}) {
    SCOPED_TRACE(later);
    ResetBlocks();
    ResetAllTables();
    ASSERT_EQ(Solve(odes), 0) << alerts.last_text;
    ASSERT_EQ(Compile(later), 0) << alerts.last_text;
    const TableRec* t = IntegralTable("Main");
    ASSERT_NE(t, nullptr);
    const char* units[] = {"s", "m/s", "m"};
    for (int col = 1; col <= 3; ++col) {
      EXPECT_EQ(t->ColumnUnits(col), units[col - 1]) << col;
      const ColumnHeader h = HeaderInfo(kTableIntegral, *t, col);
      EXPECT_EQ(h.Name, t->Col(col)->Name()) << col;
      EXPECT_EQ(h.Units, units[col - 1]) << col;
    }
    const std::string copy = TableCopyText(kTableIntegral, TableGridRect{1, 1, 3, 1}, true, false);
    EXPECT_EQ(copy.substr(0, copy.find("\r\n", copy.find("\r\n") + 2)), "t\tv\td\r\n[s]\t[m/s]\t[m]") << copy;
  }
}

}  // namespace
}  // namespace zor
