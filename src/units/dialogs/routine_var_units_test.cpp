#include "units/dialogs/routine_var_units.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/engine.h"
#include "core/options.h"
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

// Every compile builds a routine's list of variables afresh: what the user
// gave them (units, alternative units, display format) is carried into the
// new list by name, as Main's variables keep theirs; units the unit check set
// automatically are not.
TEST_F(RoutineVarUnitsOfText, UnitsTypedOutliveTheNextCompile) {
  // No units set automatically: what the test reads is what was kept.
  struct AutoUnitsOff {
    bool held = FormatInfo().DoAutoSetUnits;
    AutoUnitsOff() { FormatInfo().DoAutoSetUnits = false; }
    ~AutoUnitsOff() { FormatInfo().DoAutoSetUnits = held; }
  } autoOff;
  const std::string text =
      "PROCEDURE P(a : b)\n"
      "  c := 2*a\n"
      "  b := c + a\n"
      "END\n"
      "CALL P(2 : y)\n";
  ASSERT_EQ(Solve(text), 0);
  const int n = FindRoutineNumber("P");
  ASSERT_GT(n, 0);
  auto statement = [&](const std::string& body) -> const EquationRec* {
    for (const auto& e : Routine(n)->Eqns)
      if (e && e->PEqn.find(body) != std::string::npos) return e.get();
    return nullptr;
  };
  auto par = [&](const std::string& uc) -> ParRec* {
    for (ParRec& p : Routine(n)->Pars)
      if (p.UCName == uc) return &p;
    return nullptr;
  };
  const EquationRec* sum = statement("c+a");
  ASSERT_NE(sum, nullptr);
  {
    RoutineUnitsModel m(n);
    m.AddVariablesOfEquation(*sum);
    ASSERT_GE(m.RowOf("A"), 0);
    m.SetUnits(m.RowOf("A"), "m");
    m.SetUnits(m.RowOf("C"), "m");
    m.Ok();
  }
  ASSERT_NE(par("B"), nullptr);
  par("B")->DisplayF = DecForm{1, 2};
  par("B")->AltUnits = "ft";
  par("B")->SetUnits = true;

  for (int compile = 1; compile <= 2; ++compile) {
    SCOPED_TRACE(compile);
    ASSERT_EQ(Solve(text), 0);
    ASSERT_EQ(FindRoutineNumber("P"), n);
    sum = statement("c+a");
    ASSERT_NE(sum, nullptr);
    RoutineUnitsModel m(n);
    m.AddVariablesOfEquation(*sum);
    EXPECT_EQ(m.Units(m.RowOf("A")), "m");
    EXPECT_EQ(m.Units(m.RowOf("C")), "m");
    ASSERT_NE(par("B"), nullptr);
    EXPECT_EQ(par("B")->DisplayF, (DecForm{1, 2}));
    EXPECT_EQ(par("B")->AltUnits, "ft");
  }

  // Units cleared stay cleared; units set automatically are not carried.
  {
    RoutineUnitsModel m(n);
    m.AddVariablesOfEquation(*sum);
    m.SetUnits(m.RowOf("C"), "");
    m.Ok();
  }
  par("B")->Units = "kg";
  par("B")->AutoSetUnits = true;
  ASSERT_EQ(Solve(text), 0);
  ASSERT_NE(par("C"), nullptr);
  EXPECT_EQ(par("C")->Units, "");
  ASSERT_NE(par("A"), nullptr);
  EXPECT_EQ(par("A")->Units, "m");
  ASSERT_NE(par("B"), nullptr);
  EXPECT_EQ(par("B")->Units, "");
}

}  // namespace
}  // namespace zor
