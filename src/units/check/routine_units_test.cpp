#include "units/check/routine_units.h"

#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "core/model.h"
#include "core/options.h"
#include "equations/compile_state.h"
#include "equations/reuse.h"
#include "equations/routines.h"
#include "solver/text_test_fixture.h"
#include "units/check/unitcheck.h"
#include "units/unitexpr.h"

namespace zor {
namespace {

// Solves equation text with user functions, then checks the units of the
// Main equations the way the Debug window does.
class RoutineUnitsTest : public testing_support::EquationTextTest {
 protected:
  static void SetUpTestSuite() { ReadUnitsFile(ZOR_SOURCE_DATA_DIR); }
  void SetUp() override {
    EquationTextTest::SetUp();
    DisposeUserRoutines();
    savedFormat = FormatInfo();
    FormatInfo().DoAutoSetUnits = false;
  }
  void TearDown() override {
    FormatInfo() = savedFormat;
    DisposeUserRoutines();
    ClearError();
    EquationTextTest::TearDown();
  }
  void SetUnits(const char* name, const char* units) {
    int k = VariableIndexByName(MainBlock(), name);
    ASSERT_GT(k, 0) << name;
    MainBlock().Var(k).Units = units;
  }
  // Checks the Main equation whose text (less a leading "~") starts with
  // start; answers the error state and leaves the message in
  // StoredMessageText.
  int CheckEquation(const std::string& start) {
    for (auto& e : MainBlock().Equations) {
      if (!e) continue;
      const std::string text = !e->PEqn.empty() && e->PEqn[0] == '~' ? e->PEqn.substr(1) : e->PEqn;
      if (text.rfind(start, 0) == 0) {
        ClearError();
        StoredMessageText.clear();
        CheckUnits(e.get(), 0, 0, false);
        return ErrorState;
      }
    }
    std::string all;
    for (auto& e : MainBlock().Equations)
      if (e) all += "[" + e->PEqn + "]";
    ADD_FAILURE() << "no equation " << start << " among " << all;
    return -1;
  }
  FuncProcRec* F() { return Routine(FindRoutineNumber("F")); }
  FormatInfoRec savedFormat;
};

constexpr const char* kFunctionText =
    "FUNCTION F(L)\n"
    "  F := 2*L  \"[m]\"\n"
    "END\n"
    "x = 3\n"
    "y = F(x)\n";

TEST_F(RoutineUnitsTest, ParameterUnitsAgainstCallingUnits) {
  ASSERT_EQ(Solve(kFunctionText), 0) << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("y"), 6.0);
  ASSERT_NE(F(), nullptr);
  // The units comment of the assignment gave the function value its units.
  EXPECT_EQ(F()->Pars[0].Units, "m");
  F()->Pars[1].Units = "m";  // as the routine's variable information sets them

  SetUnits("y", "m");
  SetUnits("x", "m");
  EXPECT_EQ(CheckEquation("y"), 0) << StoredMessageText;

  SetUnits("x", "kg");
  EXPECT_EQ(CheckEquation("y"), 100);
  EXPECT_EQ(StoredMessageText,
            "The units of parameter L in Function F are m but the units provided in the calling "
            "program are kg.");

  SetUnits("x", "ft");
  EXPECT_EQ(CheckEquation("y"), 100);
  EXPECT_EQ(Placeholder[1], "parameter L in Function F [m]");
  EXPECT_EQ(Placeholder[2], "the units provided to this Function [ft]");

  F()->Pars[1].Units = "";
  SetUnits("x", "kg");
  EXPECT_EQ(CheckEquation("y"), 100);
  EXPECT_NE(StoredMessageText.find("Units are not specified for parameter L in Function F"),
            std::string::npos)
      << StoredMessageText;

  // The result's units meet the left side at the equal sign.
  F()->Pars[1].Units = "m";
  SetUnits("x", "m");
  SetUnits("y", "s");
  EXPECT_EQ(CheckEquation("y"), 100);
}

// A procedure's parameter is named as a procedure's, not a function's.
TEST_F(RoutineUnitsTest, ProcedureParameterIsNamedAsTheProcedures) {
  ASSERT_EQ(Solve("PROCEDURE vhead(V : h)\n  h := V^2/2\nEND\nx = 3\nCALL vhead(x : y)\n"), 0)
      << alerts.last_text;
  FuncProcRec* p = Routine(FindRoutineNumber("vhead"));
  ASSERT_NE(p, nullptr);
  ASSERT_GT(p->Pars.size(), 1u);
  p->Pars[1].Units = "m/s";
  SetUnits("x", "kg");
  SetUnits("y", "m^2/s^2");
  EXPECT_EQ(CheckEquation("y"), 100);
  EXPECT_NE(StoredMessageText.find("parameter V in Procedure vhead"), std::string::npos) << StoredMessageText;
  SetUnits("x", "ft/s");
  EXPECT_EQ(CheckEquation("y"), 100);
  EXPECT_EQ(Placeholder[1], "parameter V in Procedure vhead [m/s]");
  EXPECT_EQ(Placeholder[2], "the units provided to this Procedure [ft/s]");
}

TEST_F(RoutineUnitsTest, ConstantAssignmentGivesRoutineVariableUnits) {
  ASSERT_EQ(Solve("FUNCTION G(a)\n  c := 2 [m]\n  G := a*c\nEND\nz = G(4)\n"), 0)
      << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("z"), 8.0);
  FuncProcRec* g = Routine(FindRoutineNumber("G"));
  ASSERT_NE(g, nullptr);
  bool found = false;
  int k = FindRoutineParameter(g->ParIndex, "C", found);
  ASSERT_TRUE(found);
  EXPECT_EQ(g->Pars[static_cast<std::size_t>(k)].Units, "m");
  EXPECT_FALSE(g->Pars[static_cast<std::size_t>(k)].AutoSetUnits);
}

TEST_F(RoutineUnitsTest, ServicesReadTheRoutineTable) {
  ASSERT_EQ(Solve(kFunctionText), 0) << alerts.last_text;
  RoutineUnitServices s;
  const int rn = FindRoutineNumber("F");
  ASSERT_GT(rn, 0);
  EXPECT_EQ(s.RoutineCount(), RoutineCount());
  UnitCheckRoutine r;
  ASSERT_TRUE(s.Routine(rn, r));
  EXPECT_EQ(r.UCName, "F");
  EXPECT_EQ(r.NIns, 1);
  EXPECT_EQ(r.NOuts, 0);
  EXPECT_TRUE(r.InCall);
  ASSERT_GE(r.Params.size(), 2u);
  EXPECT_EQ(r.Params[1].Name, "L");
  EXPECT_FALSE(s.Routine(RoutineCount() + 1, r));
  EXPECT_FALSE(s.Routine(0, r));

  // Parameter numbers are those of the routine-variable operand.
  UnitCheckParam p;
  ASSERT_TRUE(s.RoutineParameter(rn, 1, p));
  EXPECT_EQ(p.Name, "L");
  EXPECT_FALSE(s.RoutineParameter(rn, static_cast<int>(F()->Pars.size()), p));
  EXPECT_FALSE(s.RoutineParameter(rn, -1, p));

  // Automatic units reach the parameter; unknown names change nothing.
  EXPECT_TRUE(s.SetRoutineParameterUnits(rn, "l", "kPa"));
  EXPECT_EQ(F()->Pars[1].Units, "kPa");
  EXPECT_TRUE(F()->Pars[1].AutoSetUnits);
  EXPECT_FALSE(s.SetRoutineParameterUnits(rn, "nothere", "m"));
  EXPECT_EQ(ErrorState, 0);

  // An array element is made once, then found again.
  const std::size_t before = F()->Pars.size();
  ASSERT_TRUE(s.RoutineArrayElement(rn, "Q[2]", p));
  EXPECT_EQ(p.Name, "Q[2]");
  EXPECT_EQ(F()->Pars.size(), before + 1);
  F()->Pars.back().Units = "J";
  ASSERT_TRUE(s.RoutineArrayElement(rn, "Q[2]", p));
  EXPECT_EQ(p.Units, "J");
  EXPECT_EQ(F()->Pars.size(), before + 1);
}

}  // namespace
}  // namespace zor
