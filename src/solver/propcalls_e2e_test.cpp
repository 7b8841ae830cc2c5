// Property function calls end to end: compiled from equation text, evaluated
// by the solver, checked against published property values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/abort.h"
#include "core/catalogue.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/property_object.h"
#include "core/substances.h"
#include "core/tokens.h"
#include "equations/compile_state.h"
#include "equations/dispatch.h"
#include "equations/driver.h"
#include "equations/propcalls.h"
#include "solver/solve_driver.h"
#include "properties/install.h"
#include "solver/evaluator.h"
#include "solver/install.h"
#include "solver/solver_state.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

class PropCalls : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    savedUnits = UnitInfo();
    UnitInfo().TUnits = TUnitType::KR;  // temperatures in K
    UnitInfo().PUnits = PUnitType::kP;
    UnitInfo().EUnits = EnergyType::kJoule;
    UnitInfo().Specific = SpecificType::Mass;
    if (SubstanceCount() < 1) BuildSubstanceTable({});
  }
  void TearDown() override {
    UnitInfo() = savedUnits;
    EquationTextTest::TearDown();
  }
  // The n-th compiled equation (1-based) that holds property calls.
  EquationRec* Equation(int n) {
    for (auto& e : MainBlock().Equations)
      if (e && !e->PropFuncs.empty() && --n == 0) return e.get();
    return nullptr;
  }
  UnitInfoRec savedUnits;
};

TEST_F(PropCalls, IdealGasValuesMatchPublishedTables) {
  // Air: h(300 K) = 300.43 kJ/kg, s(300 K, 1 atm) = 5.70160 kJ/kg-K (the
  // reference state of the air tables); N2: cp(300 K) = 1.041 kJ/kg-K.
  ASSERT_EQ(Solve("h=Enthalpy(Air,T=300)\n"
                  "s=Entropy(Air,T=300,P=101.325)\n"
                  "cp=Cp(N2,T=300)\n"
                  "M=MolarMass(Air)\n"
                  "v=Volume(Air,T=300,P=100)\n"
                  "rho=Density(Air,T=300,P=100)"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("h"), 300.430, 5e-4);
  EXPECT_NEAR(Value("s"), 5.70160, 5e-5);
  EXPECT_NEAR(Value("cp"), 1.040, 5e-3);
  EXPECT_NEAR(Value("M"), 28.97, 0.01);
  EXPECT_NEAR(Value("v"), 8.31446 / 28.9669 * 300 / 100, 1e-3);
  EXPECT_NEAR(Value("rho") * Value("v"), 1.0, 1e-12);
}

TEST_F(PropCalls, CallCompilesToThePlainFormWithOneObject) {
  ASSERT_EQ(Compile("s=entropy(air,P=100,T=300)"), 0) << alerts.last_text;
  EXPECT_EQ(alerts.last_text, "");
  EquationRec* e = Equation(1);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->PropFuncs.size(), 1u);
  const PropertyObject& o = *e->PropFuncs[0];
  EXPECT_EQ(std::abs(o.CodeCharNo), tok::PropEntropy);
  EXPECT_EQ(o.SubstanceNo, 1);  // Air
  EXPECT_EQ(o.NIndVar, 2);
  EXPECT_EQ(o.VarType[0], 2);  // in the order written: P, then T
  EXPECT_EQ(o.VarType[1], 1);
  EXPECT_EQ(o.ExternalStrNo, InternString("Air"));
  // The token program holds the property code.
  EXPECT_NE(std::find(e->PolArray.begin(), e->PolArray.end(), tok::PropEntropy),
            e->PolArray.end());

  // Constants take the substance only; the string variable form makes the
  // run-time placeholder object.
  ASSERT_EQ(Compile("M=MolarMass(Air)\nh=Enthalpy(F$,T=300)"), 0) << alerts.last_text;
  EquationRec* m = Equation(1);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->PropFuncs.size(), 1u);
  EXPECT_EQ(std::abs(m->PropFuncs[0]->CodeCharNo), tok::PropConstant);
  EXPECT_EQ(m->PropFuncs[0]->NIndVar, 0);
  EquationRec* d = Equation(2);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->PropFuncs.size(), 1u);
  EXPECT_EQ(d->PropFuncs[0]->SubstanceNo, 0);
  EXPECT_EQ(d->PropFuncs[0]->ExternalStrNo, 0);
}

TEST_F(PropCalls, BadCallsGiveTheirMessages) {
  struct Case {
    const char* text;
    int error;
  } cases[] = {
      {"h=Enthalpy(Xyzzy,T=300)", 29},         // no such substance
      {"h=Enthalpy(Air,T=300,R=0.5)", 28},     // R only for moist air
      {"h=Enthalpy(Air,T=300,C=5)", 28},       // C only for brines
      {"h=Enthalpy(Air,T=1,P=2,V=3,X=4)", 28}, // a fourth indicator
      {"h=Enthalpy(Air,TT=300)", 28},          // not one letter
      {"h=Enthalpy(Air,Q=300)", 28},           // not an indicator
      {"h=Enthalpy(Air)", 27},                 // indicators required
      {"h=Enthalpy(Air,300)", 27},             // value without indicator
      {"M=MolarMass(Air,T=300)", 27},          // constants take no indicators
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResetBlocks();
    Compile(c.text);
    std::string head(MessageText(c.error).substr(0, 25));
    if (c.error == 29) head = " is not a recognized substance";
    EXPECT_NE(alerts.last_text.find(head), std::string::npos) << alerts.last_text;
  }
  // What only the property class can know is reported when the call runs.
  EXPECT_NE(Solve("x=Quality(Air,T=300,P=100)"), 0);
  EXPECT_NE(alerts.last_text.find("Quality"), std::string::npos) << alerts.last_text;
  ResetBlocks();
  Compile("h=Enthalpy(Xyzzy,T=300)");
  EXPECT_NE(alerts.last_text.find("Xyzzy is not a recognized substance name."), std::string::npos)
      << alerts.last_text;
}

TEST_F(PropCalls, SolvesForTemperatureFromEnthalpy) {
  // Guess near the answer: the first compile makes the variable, whose guess
  // the next compile keeps.
  ASSERT_EQ(Compile("Enthalpy(Air,T=T1)=400[kJ/kg]"), 0) << alerts.last_text;
  int k = VariableIndexByName(MainBlock(), "T1");
  ASSERT_GT(k, 0);
  MainBlock().Var(k).Guess = MainBlock().Var(k).Value = 350;
  MainBlock().Var(k).Lower = 100;
  ASSERT_EQ(Solve("Enthalpy(Air,T=T1)=400[kJ/kg]\nh=Enthalpy(Air,T=T1)"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("h"), 400.0, 1e-3);
  EXPECT_NEAR(Value("T1"), 398.75, 0.05);  // air tables: h(400 K) = 400.98 kJ/kg
}

// A trial value that leaves a fluid's range on the way to a root inside it
// (or at which the property call fails to converge) shortens the step: the
// solve finds the root or, where the steps cannot get there, says to set
// guesses or limits; the property call's own error is never the answer. A
// guess outside the range is named as the guess; a call whose given values
// are outside it keeps its own error.
TEST_F(PropCalls, TrialValuesOutsideAFluidsRangeShortenTheStep) {
  struct Case {
    const char* text;
    const char* var;  // the unknown whose guess is set
    double guess;
    double T;          // the root, K (0: no root from this guess)
    const char* says;  // where there is no root
    const char* orSays = nullptr;  // the other refusal the path may end in
  } const cases[] = {
      // IAPWS-95: Psat(638.9 K) = 20 MPa. From 600 K the first steps go
      // above the critical temperature, where water has no saturation
      // pressure.
      {"P_sat(Steam_IAPWS,T=T)=20000 [kPa]", "T", 600, 638.90, ""},
      // From a guess 0.6 K below the critical temperature the point beside
      // the guess (0.1 % above it) is past it.
      {"P_sat(Steam_IAPWS,T=T)=20000 [kPa]", "T", 646.5, 638.90, ""},
      // From 673 K and 400 K (above R134a's range, where a direct call only
      // warns) to the vapour of s = 1 kJ/kg-K at 200 kPa, 283.002 K: the
      // left side is not the unknown alone, and its value (1) is no
      // candidate root.
      {"Entropy(R134a,T=T,P=200)=1.0", "T", 673, 283.002, ""},
      {"Entropy(R134a,T=T,P=200)=1.0", "T", 400, 283.002, ""},
      // Two unknowns solved together: the Newton update is shortened alike.
      {"P_sat(Steam_IAPWS,T=T)=P\nP=20000 [kPa]+0*T+0.001*(T-638.9)", "T", 600, 638.90, ""},
      // From P's default guess of 1 kPa the first update takes T to 5E7 K,
      // and the iteration ends in subcooled liquid below 273 K, where the
      // updates go to negative temperatures and the halving meets points
      // at which the volume does not converge: the steps held back to the
      // last are the cause. Where the path ends in that liquid depends on
      // the last digits of its densities; it is refused either way, and
      // never as the property's own error.
      {"Volume(Steam_IAPWS,T=T,P=P)=0.01 [m^3/kg]\nP=20000 [kPa]+0.001*T", "T", 700, 0,
       "kept leaving the range in which the equations can be evaluated (T=",
       "equations are constrained and could not be solved"},
      // Guesses above the critical point, where the first evaluation fails:
      // R134a (374.21 K), water (647.096 K, 22064 kPa); alone and in a block.
      {"P_sat(R134a,T=T)=4000 [kPa]", "T", 380, 0, "guess values from which the solution starts (T=380)"},
      {"P_sat(Steam_IAPWS,T=T)=20000 [kPa]", "T", 700, 0, "(T=700)"},
      {"T_sat(Steam_IAPWS,P=P)=600 [K]", "P", 30000, 0, "(P=30000)"},
      {"P_sat(R134a,T=T)=P\nP=4000 [kPa]+0.001*(T-350)", "T", 380, 0, "(T=380, P="},
      // A guess 0.03 K above the critical temperature is named with all its
      // digits, not rounded to a value inside the range.
      {"P_sat(R134a,T=T)=4000 [kPa]", "T", 374.24, 0, "(T=374.24)"},
      // The points looked at to find the range (here 190 K, where the
      // enthalpy at 465.5 K is past the range and warns) warn of nothing.
      {"P_sat(R134a,T=T)+0*Enthalpy(R134a,T=2.45*T,P=100)=4000 [kPa]", "T", 380, 0, "(T=380)"},
      // The call's given temperature is outside the range, whatever x: its
      // own error, as a direct call gives it.
      {"P_sat(R134a,T=380)=x*4000 [kPa]", "x", 1, 0, "above the critical point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    warnings.items.clear();
    ASSERT_EQ(Compile(c.text), 0) << alerts.last_text;
    const int k = VariableIndexByName(MainBlock(), c.var);
    ASSERT_GT(k, 0);
    MainBlock().Var(k).Guess = MainBlock().Var(k).Value = c.guess;
    const int err = Solve(c.text);
    if (c.T > 0) {
      ASSERT_EQ(err, 0) << alerts.last_text;
      EXPECT_NEAR(Value("T"), c.T, 0.01);
    } else {
      EXPECT_NE(err, 0);
      const bool other = c.orSays != nullptr && alerts.last_text.find(c.orSays) != std::string::npos;
      if (other) continue;
      EXPECT_NE(alerts.last_text.find(c.says), std::string::npos) << alerts.last_text;
      if (c.says[0] == '(') {
        // The unknown is left where the failure left it, at its guess.
        EXPECT_EQ(Value(c.var), c.guess);
        EXPECT_FALSE(HasWarning("out of range")) << warnings.items.size();
      }
      EXPECT_EQ(alerts.last_text.find("did not converge to tolerance"), std::string::npos) << alerts.last_text;
      if (c.var[0] != 'x') {
        EXPECT_NE(alerts.last_text.find("Set guess values"), std::string::npos) << alerts.last_text;
        // The property's own reason is quoted.
        EXPECT_NE(alerts.last_text.find(c.says[0] == 'k' ? "Steam_IAPWS" : "critical point"), std::string::npos)
            << alerts.last_text;
      }
    }
  }
}

// A block that fails at its guesses keeps the equations' records as the
// failure left them: the points looked at to find the range (here T = 190 K,
// P = 1500 kPa, where both equations evaluate) leave no residuals behind,
// neither of the equation that failed nor of the one the start never reached.
TEST_F(PropCalls, ABlockFailingAtItsGuessesKeepsItsRecords) {
  const char* text = "P_sat(R134a,T=T)=P\nP=4000 [kPa]+0.001*(T-350)\n";
  ASSERT_EQ(Compile(text), 0) << alerts.last_text;
  for (const auto& [name, guess] : {std::pair{"T", 380.0}, std::pair{"P", 3000.0}}) {
    const int k = VariableIndexByName(MainBlock(), name);
    ASSERT_GT(k, 0);
    MainBlock().Var(k).Guess = MainBlock().Var(k).Value = guess;
  }
  ASSERT_NE(Solve(text), 0);
  ASSERT_NE(alerts.last_text.find("(T=380, P=3000)"), std::string::npos) << alerts.last_text;
  EXPECT_EQ(Value("T"), 380);
  EXPECT_EQ(Value("P"), 3000);
  for (const auto& e : MainBlock().Equations) {
    if (!e) continue;
    SCOPED_TRACE(e->PEqn);
    EXPECT_EQ(e->RelRes, kNotSet);
    EXPECT_EQ(e->LeftSide, 0.0);
    EXPECT_EQ(e->RightSide, 0.0);
  }
}

TEST_F(PropCalls, SubstanceFromStringVariable) {
  ASSERT_EQ(Solve("F$='Air'\nh=Enthalpy(F$,T=300)"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("h"), 300.430, 5e-4);
  EquationRec* e = Equation(1);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->PropFuncs.size(), 1u);
  EXPECT_EQ(e->PropFuncs[0]->SubstanceNo, 1);  // the placeholder became Air
  // Another evaluation with the same name keeps the object.
  PropertyObject* first = e->PropFuncs[0].get();
  EvaluateEquation(*e);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(e->PropFuncs[0].get(), first);

  ASSERT_EQ(Solve("F$='N2'\nh=Enthalpy(F$,T=300)"), 0) << alerts.last_text;
  double hAir = 300.430;
  EXPECT_GT(std::fabs(Value("h") - hAir), 1.0);  // N2 has its own reference

  // A name that is no substance fails at run time with its message.
  EXPECT_NE(Solve("F$='Xyzzy'\nh=Enthalpy(F$,T=300)"), 0);
  EXPECT_NE(alerts.last_text.find("is not a recognized substance name"), std::string::npos)
      << alerts.last_text;
}

TEST_F(PropCalls, CompiledObjectsAreReusedAcrossEvaluations) {
  ASSERT_EQ(Solve("h=Enthalpy(Air,T=300)+Enthalpy(N2,T=300)\nha=Enthalpy(Air,T=300)\n"
                  "hn=Enthalpy(N2,T=300)"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("h"), Value("ha") + Value("hn"), 1e-9);
  EquationRec* e = Equation(1);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->PropFuncs.size(), 2u);
  std::vector<PropertyObject*> objs{e->PropFuncs[0].get(), e->PropFuncs[1].get()};
  EXPECT_EQ(objs[0]->SubstanceNo, 1);
  EXPECT_EQ(objs[1]->NextObject, nullptr);
  EXPECT_EQ(objs[0]->NextObject, objs[1]);
  const int before = e->CountUse;
  double r1 = EvaluateEquation(*e);
  double r2 = EvaluateEquation(*e);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(r1, r2);
  EXPECT_EQ(e->CountUse, before + 2);
  EXPECT_EQ(e->PropFuncs[0].get(), objs[0]);
  EXPECT_EQ(e->PropFuncs[1].get(), objs[1]);
  // Each object answers its own call: both marked used in the last evaluation.
  EXPECT_EQ(objs[0]->CodeCharNo, -tok::PropEnthalpy);
  EXPECT_EQ(objs[1]->CodeCharNo, -tok::PropEnthalpy);
}

TEST_F(PropCalls, NestedCallsKeepTheirObjects) {
  // The inner call is met first by the evaluator but was compiled second.
  ASSERT_EQ(Solve("x=Enthalpy(Air,T=300+Enthalpy(N2,T=300)/1000)\n"
                  "hn=Enthalpy(N2,T=300)\ny=Enthalpy(Air,T=300+hn/1000)"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("x"), Value("y"), 1e-9);
  EquationRec* e = Equation(1);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->PropFuncs.size(), 2u);
  PropertyObject* a = e->PropFuncs[0].get();
  PropertyObject* b = e->PropFuncs[1].get();
  // No object was swapped for another substance while solving.
  const int air = a->SubstanceNo, n2 = b->SubstanceNo;
  EXPECT_EQ(air, 1);
  EXPECT_EQ(n2, FindSubstance("N2"));
  EvaluateEquation(*e);
  EvaluateEquation(*e);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(e->PropFuncs[0].get(), a);
  EXPECT_EQ(e->PropFuncs[1].get(), b);
  EXPECT_EQ(a->SubstanceNo, air);
  EXPECT_EQ(b->SubstanceNo, n2);
}

TEST_F(PropCalls, NamesInsideAndAfterCallsAreRecased) {
  // The rewritten call is shorter than the typed one: the names in and after
  // it are still found in the Equations text.
  const bool saved = FormatInfo().SameCase;
  FormatInfo().SameCase = true;
  EXPECT_EQ(Solve("Temp1=300\nhh=enthalpy(air,T=temp1)+ENTHALPY(n2,T=TEMP1)+"
                  "Entropy(f$,T=temp1,P=100)\nf$='Air'"),
            0)
      << alerts.last_text;
  FormatInfo().SameCase = saved;
  EXPECT_EQ(editor.Text(),
            "Temp1=300\nhh=enthalpy(air,T=Temp1)+ENTHALPY(n2,T=Temp1)+"
            "Entropy(f$,T=Temp1,P=100)\nf$='Air'");
}

TEST_F(PropCalls, WaterAndSteam) {
  UnitInfo().TUnits = TUnitType::CF;  // C, kPa
  ASSERT_EQ(Solve("h=Enthalpy(Steam_IAPWS,T=300,P=1000)\n"
                  "h84=Enthalpy(Steam,T=300,P=1000)\n"
                  "Ts=T_sat(Steam_IAPWS,P=101.325)\n"
                  "ps=P_sat(Steam_IAPWS,T=100)\n"
                  "x=isIdealGas(Steam)"),
            0)
      << alerts.last_text;
  // IAPWS-95 at 300 C, 1 MPa: 3051.6 kJ/kg; normal boiling point 99.974 C.
  EXPECT_NEAR(Value("h"), 3051.6, 0.1);
  EXPECT_NEAR(Value("h84"), 3051.6, 1.5);
  EXPECT_NEAR(Value("Ts"), 99.974, 0.002);
  EXPECT_NEAR(Value("ps"), 101.418, 0.005);
  EXPECT_EQ(Value("x"), 0.0);
}

TEST_F(PropCalls, StringResults) {
  UnitInfo().TUnits = TUnitType::CF;
  ASSERT_EQ(Solve("A$=FluidType$(Air)\nB$=FluidType$(Steam)\nP$=Phase$(Steam_IAPWS,T=300,P=1000)"),
            0)
      << alerts.last_text;
  auto text = [&](const char* n) { return StringByIndex(static_cast<int>(Value(n))); };
  EXPECT_EQ(text("A$"), "Ideal");
  EXPECT_EQ(text("B$"), "Real");
  EXPECT_EQ(text("P$"), "superheated");
}

// A simple ideal Rankine cycle (boiler 3 MPa and 350 C, condenser 75 kPa)
// against the steam-table solution of the textbook example: h1 = 384.44,
// v1 = 0.001037, w_pump = 3.03, h3 = 3116.1, s3 = 6.7450, x4 = 0.8861,
// h4 = 2403.0 kJ/kg and a thermal efficiency of 26.0 %.
TEST_F(PropCalls, RankineCycleWithIapws95) {
  UnitInfo().TUnits = TUnitType::CF;
  ASSERT_EQ(Solve("P_cond = 75\nP_boil = 3000\nT3 = 350\n"
                  "h1 = Enthalpy(Steam_IAPWS, P=P_cond, x=0)\n"
                  "v1 = Volume(Steam_IAPWS, P=P_cond, x=0)\n"
                  "w_pump = v1*(P_boil - P_cond)\nh2 = h1 + w_pump\n"
                  "h3 = Enthalpy(Steam_IAPWS, T=T3, P=P_boil)\n"
                  "s3 = Entropy(Steam_IAPWS, T=T3, P=P_boil)\n"
                  "h4 = Enthalpy(Steam_IAPWS, P=P_cond, s=s3)\n"
                  "x4 = Quality(Steam_IAPWS, P=P_cond, s=s3)\n"
                  "eta = (h3 - h4 - w_pump)/(h3 - h2)"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("h1"), 384.44, 0.02);
  EXPECT_NEAR(Value("v1"), 0.001037, 1e-6);
  EXPECT_NEAR(Value("w_pump"), 3.03, 0.01);
  EXPECT_NEAR(Value("h3"), 3116.1, 0.2);
  EXPECT_NEAR(Value("s3"), 6.7450, 0.0005);
  EXPECT_NEAR(Value("x4"), 0.8861, 0.0005);
  EXPECT_NEAR(Value("h4"), 2403.0, 0.5);
  EXPECT_NEAR(Value("eta"), 0.260, 0.001);
}

}  // namespace
}  // namespace zor

