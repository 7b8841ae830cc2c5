#include "units/dialogs/routine_var_units.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/engine.h"
#include "core/tokens.h"
#include "equations/routines.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

class RoutineVarUnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    ResetEngineState();
    ResetBlocks();
    DisposeUserRoutines();
    auto r = std::make_unique<FuncProcRec>();
    r->Name = r->UCName = "P";
    for (const char* n : {"P", "X[1]", "X[2]", "X[3]", "Y"}) {
      ParRec p;
      p.Name = n;
      p.UCName = n;
      r->Pars.push_back(p);
    }
    r->Pars[4].Units = "m";
    r->Pars[4].AutoSetUnits = true;
    RoutineTable().resize(2);
    RoutineTable()[1] = std::move(r);
    VariableRec g;
    g.Name = "g";
    g.UCName = "G";
    g.Units = "m/s^2";
    MainBlock().Variable.push_back(g);
  }
  void TearDown() override {
    DisposeUserRoutines();
    ResetBlocks();
  }
  FuncProcRec& routine() { return *Routine(1); }
};

TEST_F(RoutineVarUnitsTest, TheRowsOfAnEquationSortedByName) {
  EquationRec e;
  // Y := X[2] * g (a $COMMON Main variable), Y again.
  e.PolArray = {tok::RoutineVar, 4, tok::RoutineVar, 2, tok::RoutineVar, -1, tok::Times, tok::RoutineVar, 4,
                tok::EndOfCode};
  RoutineUnitsModel m(1);
  m.AddVariablesOfEquation(e);
  ASSERT_EQ(m.RowCount(), 3);
  EXPECT_EQ(m.Name(0), "g");
  EXPECT_EQ(m.Units(0), "m/s^2");
  EXPECT_EQ(m.Name(1), "X[2]");
  EXPECT_EQ(m.Name(2), "Y");
  EXPECT_EQ(m.MissingRows(), 1);

  EquationRec none;
  none.PolArray = {tok::Const, tok::EndOfCode};
  RoutineUnitsModel empty(1);
  empty.AddVariablesOfEquation(none);
  EXPECT_TRUE(empty.Empty());
}

TEST_F(RoutineVarUnitsTest, UnitsOfAnArrayElementGoToTheWholeArray) {
  RoutineUnitsModel m(1);
  m.AddParameter("X[2]", 2);
  m.AddParameter("Y", 4);
  EXPECT_EQ(m.MissingRows(), 2);  // three grid rows: two short of five
  m.SetUnits(m.RowOf("X[2]"), "kPa");
  m.Ok();
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(routine().Pars[static_cast<size_t>(i)].Units, "kPa");
    EXPECT_TRUE(routine().Pars[static_cast<size_t>(i)].SetUnits);
  }
  // An unchanged row leaves SetUnits and AutoSetUnits as they were.
  EXPECT_EQ(routine().Pars[4].Units, "m");
  EXPECT_FALSE(routine().Pars[4].SetUnits);
  EXPECT_TRUE(routine().Pars[4].AutoSetUnits);
  EXPECT_EQ(routine().Pars[0].Units, "");
}

// A routine compiled from text: the rows of one of its statements come from
// the statement's own code, and the units of one array element reach all.
class RoutineVarUnitsOfText : public testing_support::EquationTextTest {
 protected:
  void TearDown() override {
    EquationTextTest::TearDown();
    DisposeUserRoutines();
  }
};

TEST_F(RoutineVarUnitsOfText, StatementOfACompiledProcedure) {
  ASSERT_EQ(Solve("PROCEDURE P(a : b)\n"
                  "  X[1] := a\n"
                  "  X[2] := 2*a\n"
                  "  X[3] := X[1] + X[2]\n"
                  "  b := X[3]\n"
                  "END\n"
                  "CALL P(2 : y)\n"),
            0);
  EXPECT_NEAR(Value("y"), 6, 1e-6);
  const int n = FindRoutineNumber("P");
  ASSERT_GT(n, 0);
  FuncProcRec& f = *Routine(n);
  const EquationRec* sum = nullptr;
  for (const auto& e : f.Eqns)
    if (e && e->PEqn.find("X[1]+X[2]") != std::string::npos) sum = e.get();
  ASSERT_NE(sum, nullptr);
  RoutineUnitsModel m(n);
  m.AddVariablesOfEquation(*sum);
  ASSERT_EQ(m.RowCount(), 3);
  EXPECT_EQ(m.Name(0), "X[1]");
  EXPECT_EQ(m.Name(2), "X[3]");
  m.SetUnits(m.RowOf("X[2]"), "kPa");
  m.Ok();
  int elements = 0;
  for (const ParRec& p : f.Pars) {
    if (p.UCName.rfind("X[", 0) != 0) continue;
    ++elements;
    EXPECT_EQ(p.Units, "kPa") << p.UCName;
  }
  EXPECT_EQ(elements, 3);
}

}  // namespace
}  // namespace zor
