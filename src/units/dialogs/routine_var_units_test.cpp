#include "units/dialogs/routine_var_units.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/engine.h"
#include "core/tokens.h"
#include "equations/routines.h"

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

}  // namespace
}  // namespace zor
