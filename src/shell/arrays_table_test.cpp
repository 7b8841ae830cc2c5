// The Arrays table after a Solve: a tab per block that lists its arrays and a
// tab per CALL of a module kept in Main, columns by array key, rows by index.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/child_windows.h"
#include "shell/console_hosts.h"
#include "app/engine.h"
#include "shell/solve_command.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "documents/doc_io.h"
#include "documents/doc_reset.h"
#include "macros/macro_file_commands.h"
#include "tables/table_model.h"
#include "tables/table_view.h"

namespace zor {
namespace {

// Runs equation text through Solve1Click with an in-memory editor and headless alert, warning and
// window hosts, then checks the Arrays tables that the solve leaves in the engine's shared state.
// The fixture owns the hosts and the engine is given pointers to them, so they are installed
// before a solve and taken out before the fixture is destroyed. A test sets the text, solves,
// finds a table by number or by name, and compares its column titles and cells.
class ArraysTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineSetup setup;
    setup.Hosts.Editor = &editor;
    setup.Hosts.Alerts = &alerts;
    setup.Hosts.Warnings = &warnings;
    StartEngine(setup);
    windows.Create(kSlotEquations, "Equations");
    windows.Create(kSlotSolution, "Solution");
    InstallChildWindows(&windows);
  }
  // The hosts are members and are destroyed after this returns, so the installed pointers go to
  // null first and the engine state is reset last.
  void TearDown() override {
    InstallChildWindows(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    InstallWarningHost(nullptr);
    ResetEngineState();
  }
  // A failed assertion here ends this helper and not the calling test, which goes on to its own
  // checks with the failure recorded.
  void Solve(const std::string& text) {
    editor.SetText(text);
    Solve1Click();
    ASSERT_EQ(ErrorState, 0) << text;
  }
  // Titles keep the table's column order, so comparing the result checks the order as well as the
  // names.
  static std::vector<std::string> Titles(const TableRec& t) {
    std::vector<std::string> v;
    for (const TDataLink& c : t.Columns) v.push_back(c.Name());
    return v;
  }

  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  HeadlessChildWindows windows;
};

TEST_F(ArraysTableTest, ASolveLeavesASavedDocumentSaved) {
  // The second text builds an Arrays table, so creating a tab must not mark the document as
  // changed either.
  for (const char* text : {"x = 2\ny = x^2\n", "$ARRAYS ON\nDUPLICATE i=0,4\n X[i] = i^2\nEND\n"}) {
    editor.SetText(text);
    MarkDocumentSaved();  // as after File > Open
    Solve1Click();
    ASSERT_EQ(ErrorState, 0) << text;
    EXPECT_TRUE(DocumentSaved()) << text;
  }
}

// Main's arrays go where the option says after every way a document comes
// in (opened, opened by a macro, a new one): the Arrays table by default,
// the Solution window when the option is off; a document's $Arrays holds
// for that document only.
TEST_F(ArraysTableTest, TheOptionInEffectHoldsAfterEveryDocumentOpens) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const std::string dir = ::testing::TempDir() + "zor_arrays_option_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string plain = dir + "/plain.zor", off = dir + "/off.zor";
  editor.SetText("DUPLICATE i=1,3\n X[i] = i^2\nEND\n");
  ASSERT_TRUE(SaveDocument(plain));
  editor.SetText("$ARRAYS OFF\nDUPLICATE i=1,3\n X[i] = i^2\nEND\n");
  ASSERT_TRUE(SaveDocument(off));
  // The lambdas capture the local paths by reference, so they must run before this test returns.
  const struct {
    const char* how;
    std::function<bool()> open;
  } ways[] = {
      {"open", [&] { return ReadDocumentFile(false, plain); }},
      {"macro open", [&] { return OpenMacroDocument(plain); }},
      {"new", [&] {
         ResetDocument();
         editor.SetText("DUPLICATE i=1,3\n X[i] = i^2\nEND\n");
         return true;
       }},
  };
  for (bool option : {true, false}) {
    // Both settings records get the option, so they agree whichever one a way of opening takes it
    // from.
    DefaultFormatInfo().UseArrayWindow = option;
    FormatInfo().UseArrayWindow = option;
    for (const auto& w : ways) {
      SCOPED_TRACE(std::string(w.how) + (option ? " (Arrays table)" : " (Solution window)"));
      // The document before had $ARRAYS OFF: what it set goes with it.
      ASSERT_TRUE(ReadDocumentFile(false, off));
      Solve1Click();
      ASSERT_EQ(ErrorState, 0);
      // The directive wins even when the option is true. It also leaves the flag false, so with
      // the option on, the check after opening passes only if opening sets the flag again.
      EXPECT_FALSE(MainBlock().UseArrayTable);
      ClearError();
      ASSERT_TRUE(w.open());
      EXPECT_EQ(MainBlock().UseArrayTable, option);
      Solve1Click();
      ASSERT_EQ(ErrorState, 0) << alerts.last_text;
      EXPECT_EQ(TableCount(kTableArrays) == 1, option);
    }
  }
  DefaultFormatInfo().UseArrayWindow = FormatInfo().UseArrayWindow = true;
  std::filesystem::remove_all(dir);
}

TEST_F(ArraysTableTest, OneDimensionalArrayGivesARowPerIndex) {
  Solve("$ARRAYS ON\nDUPLICATE i=0,4\n X[i] = i^2\nEND\n");
  ASSERT_EQ(TableCount(kTableArrays), 1);
  const TableRec& t = *TableByID(kTableArrays, 1);
  EXPECT_EQ(t.Name, "Main");
  // Indexes 0 to 4 give five rows. Cell rows count from 1, so row 5 is index 4 and holds 4^2 = 16.
  EXPECT_EQ(t.NR, 5);
  EXPECT_EQ(t.MinArrayNumber, 0);
  EXPECT_EQ(Titles(t), std::vector<std::string>{"X[i]"});
  EXPECT_EQ(t.Cell(1, 1), 0.0);
  EXPECT_EQ(t.Cell(5, 1), 16.0);
}

TEST_F(ArraysTableTest, SecondIndexGivesAColumnEach) {
  Solve("$ARRAYS ON\nDUPLICATE i=1,3\n T[i,1] = i\n T[i,2] = 10*i\nEND\n");
  const TableRec& t = *TableByID(kTableArrays, 1);
  EXPECT_EQ(Titles(t), (std::vector<std::string>{"T[i,1]", "T[i,2]"}));
  EXPECT_EQ(t.NR, 3);
  // The constant second index goes into the column title and the first one picks the row: row 3 of
  // T[i,2] is i = 3, giving 10*3 = 30.
  EXPECT_EQ(t.Cell(3, 2), 30.0);
}

TEST_F(ArraysTableTest, NewArraysComeAfterTheColumnsThatWereThere) {
  Solve("$ARRAYS ON\nZ[1] = 1\nZ[2] = 2\n");
  Solve("$ARRAYS ON\nZ[1] = 1\nZ[2] = 2\nB[1] = 3\nA[1] = 4\n");
  // Z keeps its place from the first solve although it sorts last. The new arrays follow in name
  // order, A before B, although B is written first.
  EXPECT_EQ(Titles(*TableByID(kTableArrays, 1)), (std::vector<std::string>{"Z[i]", "A[i]", "B[i]"}));
  // The arrays gone, the tab goes; so it does when the arrays are no longer listed.
  Solve("$ARRAYS ON\ny = 1\n");
  EXPECT_EQ(TableCount(kTableArrays), 0);
  // Brings the tab back, so that the solve with $ARRAYS OFF has one to remove.
  Solve("$ARRAYS ON\nZ[1] = 1\n");
  EXPECT_EQ(TableCount(kTableArrays), 1);
  Solve("$ARRAYS OFF\nZ[1] = 1\n");
  EXPECT_EQ(TableCount(kTableArrays), 0);
}

TEST_F(ArraysTableTest, HiddenStyleTakesTheArrayOutOfTheTable) {
  Solve("$ARRAYS ON\nX[1] = 1\nX[2] = 2\nY[1] = 3\n");
  TableRec* t = TableByID(kTableArrays, 1);
  ASSERT_EQ(Titles(*t), (std::vector<std::string>{"X[i]", "Y[i]"}));
  // The selection stays within column 1, so X[i] takes the new style and Y[i] keeps its own.
  const int sel[4] = {1, 1, 1, 2};
  ColumnFormatFields f;
  ASSERT_TRUE(PrepareColumnFormat(kTableArrays, 1, sel, 90, f));
  f.Form.Style = 2;  // hidden
  const ColumnFormatOutcome o = ApplyColumnFormat(kTableArrays, 1, f);
  EXPECT_TRUE(o.ArraysRebuilt);
  ASSERT_EQ(TableCount(kTableArrays), 1);
  // Applying the style rebuilt the arrays, so the table is looked up again instead of being read
  // through t.
  EXPECT_EQ(Titles(*TableByID(kTableArrays, 1)), std::vector<std::string>{"Y[i]"});
}

// After a switch of the unit system the column format dialog shows the
// units the numbers are in; its OK leaves the arrays' units alone unless
// other units are typed.
TEST_F(ArraysTableTest, FormatDialogAfterAUnitSwitchWritesOnlyTypedUnits) {
  UnitInfo().Units = UnitType::SI;
  Solve("$ARRAYS ON\nh[1] = Enthalpy(Water, T=100, P=500)\nh[2] = h[1] + 1\n");
  TableRec* t = TableByID(kTableArrays, 1);
  ASSERT_NE(t, nullptr);
  const int h1 = VariableIndexByName(MainBlock(), "h[1]");
  ASSERT_GT(h1, 0);
  ASSERT_EQ(HeaderInfo(kTableArrays, *t, 1).Units, "kJ/kg");
  const std::string before = MainBlock().Var(h1).Units;
  const bool autoBefore = MainBlock().Var(h1).AutoSetUnits;
  // No solve follows the switch, so the numbers stay as computed in SI and their units must still
  // read kJ/kg.
  UnitInfo().Units = UnitType::Eng;
  const int sel[4] = {1, 1, 1, 1};
  ColumnFormatFields f;
  ASSERT_TRUE(PrepareColumnFormat(kTableArrays, 1, sel, 90, f));
  EXPECT_EQ(f.UnitStr, "kJ/kg");
  // The unit text goes back just as it was prepared, which must change neither the variable's
  // units nor its AutoSetUnits flag.
  ApplyColumnFormat(kTableArrays, 1, f);
  EXPECT_EQ(MainBlock().Var(h1).Units, before);
  EXPECT_EQ(MainBlock().Var(h1).AutoSetUnits, autoBefore);
  EXPECT_EQ(HeaderInfo(kTableArrays, *t, 1).Units, "kJ/kg");
  // Units typed by the user are taken.
  ASSERT_TRUE(PrepareColumnFormat(kTableArrays, 1, sel, 90, f));
  // This text differs from the prepared kJ/kg, so it is stored and the variable's automatic units
  // are turned off.
  f.UnitStr = "J/kg";
  ApplyColumnFormat(kTableArrays, 1, f);
  EXPECT_EQ(MainBlock().Var(h1).Units, "J/kg");
  EXPECT_FALSE(MainBlock().Var(h1).AutoSetUnits);
  UnitInfo().Units = UnitType::SI;
}

TEST_F(ArraysTableTest, ProcedureThatListsItsArraysGetsItsTab) {
  Solve(
      "PROCEDURE P(a : s)\n$ARRAYS ON\nc[1] := a\nc[2] := 2*a\ns := c[1] + c[2]\nEND\n"
      "CALL P(3 : s)\n");
  const int n = ExistingName(kTableArrays, "P");
  // The name must be found before its number is used, as the table pointer is dereferenced without
  // a further check.
  ASSERT_GT(n, 0);
  const TableRec* t = TableByID(kTableArrays, n);
  EXPECT_EQ(Titles(*t), std::vector<std::string>{"c[i]"});
  EXPECT_EQ(t->Cell(1, 1), 3.0);
  EXPECT_EQ(t->Cell(2, 1), 6.0);
}

TEST_F(ArraysTableTest, ModuleKeptInMainGetsATabPerCall) {
  Solve(
      "MODULE M(a : s)\n$ARRAYS ON\nc[1] = a\nc[2] = 2*a\ns = c[1] + c[2]\nEND\n"
      "CALL M(1 : s1)\nCALL M(2 : s2)\n");
  ASSERT_EQ(TableCount(kTableArrays), 2);
  // The tab name is the module name, a backslash and the number of the call: M\1 for the first
  // CALL, M\2 for the second.
  const TableRec* one = TableByID(kTableArrays, ExistingName(kTableArrays, "M\\1"));
  const TableRec* two = TableByID(kTableArrays, ExistingName(kTableArrays, "M\\2"));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  // The description is the call's text without the spaces around the colon.
  EXPECT_EQ(one->Description, "CALL M(1:s1)");
  EXPECT_EQ(two->Description, "CALL M(2:s2)");
  EXPECT_EQ(Titles(*two), std::vector<std::string>{"c[i]"});
  // The second call passes a = 2, so c[2] is 2*2 = 4. The first call's c[2] would be 2, which
  // shows that each tab holds its own call's values.
  EXPECT_EQ(two->Cell(2, 1), 4.0);
}

}  // namespace
}  // namespace zor
