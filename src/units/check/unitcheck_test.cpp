#include "units/check/unitcheck.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>
#include <memory>
#include <array>

#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/options.h"
#include "core/property_object.h"
#include "core/tokens.h"
#include "equations/compile_state.h"
#include "units/unitexpr.h"
#include "units/unitlib.h"
#include "core/charsets.h"
#include "equations/compiler.h"
#include "equations/reuse.h"

namespace zor {
namespace {


// Builds equations as the compiler leaves them: token code over the
// variables of the Main block.
class UnitCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ReadUnitsFile(ZOR_SOURCE_DATA_DIR); }
  void SetUp() override {
    ResetBlocks();
    ResetStringTable();
    ClearError();
    UnitSearchFromEnd = false;
    savedUnits = UnitInfo();
    savedFormat = FormatInfo();
    UnitInfo().Trig = TrigType::Radians;
    UnitInfo().RDConv = 1;
    FormatInfo().DoAutoSetUnits = false;
    InstallEditorHost(&editor);
  }
  void TearDown() override {
    UnitInfo() = savedUnits;
    FormatInfo() = savedFormat;
    InstallEditorHost(nullptr);
    InstallUnitCheckServices(nullptr);
    ClearError();
    ResetBlocks();
  }

  int NewVar(const std::string& name, const std::string& units, double value = 1) {
    BlockRec& b = MainBlock();
    VariableRec v;
    v.Name = name;
    v.UCName = UpperName(name);
    v.Units = units;
    v.Value = value;
    v.Guess = value;
    v.InUse = -1;
    b.Variable.push_back(v);
    int k = b.NVars();
    b.VarNameHash[static_cast<std::size_t>(VariableHashSlot(b, v.UCName))] = k;
    return k;
  }

  EquationRec& Eq(std::initializer_list<int32_t> pol, std::initializer_list<double> cons = {},
                  std::initializer_list<std::string> conUnits = {},
                  std::initializer_list<std::string> strs = {}) {
    eqn = EquationRec();
    eqn.PolArray = pol;
    eqn.ConArray = cons;
    for (const auto& u : conUnits) eqn.ConUnitsArray.push_back(u.empty() ? 0 : InternString(u));
    while (eqn.ConUnitsArray.size() < eqn.ConArray.size()) eqn.ConUnitsArray.push_back(0);
    for (const auto& s : strs) eqn.StrArray.push_back(InternString(s) + 216006);
    eqn.LineNo = 1;
    return eqn;
  }

  int Check() {
    ClearError();
    CheckUnits(&eqn, 0, 0, false);
    return ErrorState;
  }

  EquationRec eqn;
  TextBufferEditor editor;
  UnitInfoRec savedUnits;
  FormatInfoRec savedFormat;
};

TEST_F(UnitCheckTest, TemperatureScalesMixedInOneEquation) {
  int dt = NewVar("DT", "K"), tc = NewVar("T_C", "C"), tk = NewVar("T_K", "K");
  Eq({tok::Var, dt, tok::Var, tc, tok::Var, tk, tok::Minus, tok::Equal});
  EXPECT_EQ(Check(), 100);
  EXPECT_EQ(Placeholder[1], "C");
  EXPECT_EQ(Placeholder[2], "K");
  EXPECT_EQ(StoredMessageText.rfind("This equation has variables that involve both C and K", 0), 0u);

  Eq({tok::Var, tk, tok::Var, tc, tok::Equal});
  EXPECT_EQ(Check(), 100);
  EXPECT_EQ(Placeholder[1], "C");
  EXPECT_EQ(Placeholder[2], "K");

  // A specific heat in kJ/kg-K beside a temperature in C.
  int cp = NewVar("cp", "kJ/kg-K"), q = NewVar("q", "kJ/kg");
  Eq({tok::Var, q, tok::Var, cp, tok::Var, tc, tok::Times, tok::Equal});
  EXPECT_EQ(Check(), 100);
  EXPECT_NE(StoredMessageText.find("both C and K"), std::string::npos);
}

TEST_F(UnitCheckTest, LengthsDifferingByAFactor) {
  int l1 = NewVar("L1", "m"), l2 = NewVar("L2", "ft");
  Eq({tok::Var, l1, tok::Var, l2, tok::Equal});
  EXPECT_EQ(Check(), 100);
  EXPECT_EQ(Placeholder[3], "3.281");
  EXPECT_EQ(Placeholder[1], "L1 [m]");
  EXPECT_EQ(Placeholder[2], "L2 [ft]");
  EXPECT_EQ(StoredMessageText,
            "The units of L1 [m] and L2 [ft] differ by a factor of 3.281.");

  // Fix mode writes the factor into the equation's line.
  editor.SetText("x = 2\rL1 = L2\ry = 3");
  eqn.LineNo = 2;
  ClearError();
  CheckUnits(&eqn, 0, 0, true);
  EXPECT_EQ(editor.Text(), "x = 2\rL1 = (L2)*convert(ft,m)\ry = 3");

  // A constant with units counts as a unit carrier.
  int x = NewVar("x", "ft");
  Eq({tok::Var, x, tok::Const, tok::Equal}, {3}, {"m"});
  EXPECT_EQ(Check(), 100);
  EXPECT_NE(StoredMessageText.find("differ by a factor"), std::string::npos);
  // One variable and a plain number: not checked at all.
  Eq({tok::Var, x, tok::Const, tok::Equal}, {1});
  EXPECT_EQ(Check(), 0);
}

TEST_F(UnitCheckTest, SumsAndBareZero) {
  int x = NewVar("x", "m"), y = NewVar("y", "m");
  Eq({tok::Var, x, tok::Var, y, tok::Const, tok::Plus, tok::Equal}, {0});
  EXPECT_EQ(Check(), 0);
  Eq({tok::Var, x, tok::Var, y, tok::Const, tok::Plus, tok::Equal}, {1});
  EXPECT_EQ(Check(), 100);
  EXPECT_EQ(StoredMessageText, "The dimensions of y [m] and 1 [dim] are inconsistent.");
  int a = NewVar("a", "any"), s = NewVar("s", "s");
  Eq({tok::Var, a, tok::Var, s, tok::Equal});
  EXPECT_EQ(Check(), 0);
}

TEST_F(UnitCheckTest, PowersRatiosAndStrings) {
  int x = NewVar("x", "m"), y = NewVar("y", "m^2"), nn = NewVar("n", "s", 2);
  Eq({tok::Var, y, tok::Var, x, tok::Const, tok::Power, tok::Equal}, {2});
  EXPECT_EQ(Check(), 0);
  Eq({tok::Var, y, tok::Var, x, tok::Var, nn, tok::Power, tok::Equal});
  EXPECT_EQ(Check(), 100);
  EXPECT_EQ(StoredMessageText, "The exponent has units of s but it should be [dimensionless].");

  int r = NewVar("R", ""), t1 = NewVar("T1", "C"), t2 = NewVar("T2", "C"), t3 = NewVar("T3", "C");
  Eq({tok::Var, r, tok::Var, t1, tok::Var, t2, tok::Divide, tok::Equal});
  EXPECT_EQ(Check(), kMsgUnitTemperatureRatio);
  EXPECT_EQ(Placeholder[1], "C");
  Eq({tok::Var, r, tok::Var, t1, tok::Var, t3, tok::Minus, tok::Var, t2, tok::Divide, tok::Equal});
  EXPECT_EQ(Check(), 0);

  int sv = NewVar("u$", "");
  MainBlock().Var(sv).isStringVar = true;
  Eq({tok::Var, sv, tok::Var, x, tok::Equal});
  EXPECT_EQ(Check(), 0);
}

TEST_F(UnitCheckTest, AutomaticUnits) {
  FormatInfo().DoAutoSetUnits = true;
  int x = NewVar("x", ""), y = NewVar("y", "kJ/kg");
  Eq({tok::Var, x, tok::Var, y, tok::Equal});
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(MainBlock().Var(x).Units, "kJ/kg");
  EXPECT_TRUE(MainBlock().Var(x).AutoSetUnits);
  // The pump work v*DELTAP is offered as kJ/kg, not m^3-kPa/kg.
  int w = NewVar("w_p", ""), v = NewVar("v", "m^3/kg"), dp = NewVar("DELTAP", "kPa");
  Eq({tok::Var, w, tok::Var, v, tok::Var, dp, tok::Times, tok::Equal});
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(MainBlock().Var(w).Units, "kJ/kg");
}

TEST_F(UnitCheckTest, TrigonometricArguments) {
  int x = NewVar("x", ""), y = NewVar("y", "");
  EquationRec& e = Eq({tok::Var, y, tok::Var, x, tok::Sin, tok::Equal});
  (void)e;
  EXPECT_EQ(Check(), 0);  // radians
  UnitInfo().Trig = TrigType::Degrees;
  UnitInfo().RDConv = kDegreesToRadians;
  EXPECT_EQ(Check(), 100);
  EXPECT_EQ(Placeholder[2], "deg");
  EXPECT_EQ(MessageHelpContext, 182);
  EXPECT_EQ(StoredMessageText, "The argument of sin should be [deg] but its units are [dim].");

  // y = x*sin(30): a bare 30 is reported in degrees mode.
  Eq({tok::Var, y, tok::Var, x, tok::Const, tok::Sin, tok::Times, tok::Equal}, {30});
  EXPECT_EQ(Check(), 100);
  Eq({tok::Var, y, tok::Var, x, tok::Const, tok::Sin, tok::Times, tok::Equal}, {30}, {"deg"});
  EXPECT_EQ(Check(), 0);
  UnitInfo().Trig = TrigType::Radians;
  UnitInfo().RDConv = 1;
  EXPECT_EQ(Check(), 0);
  Eq({tok::Var, y, tok::Var, x, tok::Const, tok::Sin, tok::Times, tok::Equal}, {30});
  EXPECT_EQ(Check(), 0);

  int l = NewVar("L", "m");
  Eq({tok::Var, y, tok::Var, l, tok::Sin, tok::Equal});
  EXPECT_EQ(Check(), 100);
  EXPECT_EQ(MessageHelpContext, 259);
}

TEST_F(UnitCheckTest, BuiltInFunctionRules) {
  int y = NewVar("y", ""), l = NewVar("L", "m");
  Eq({tok::Var, y, tok::Var, l, tok::Exp, tok::Equal});
  EXPECT_EQ(Check(), 100);
  EXPECT_EQ(StoredMessageText, "The argument of Exp should be [dim] but its units are [m].");

  // BesselJ(1, x): selector 11 of the two-argument family.
  Eq({tok::Var, y, tok::Const, tok::Const, tok::Var, l, tok::TwoArg, tok::Equal}, {11, 1});
  EXPECT_EQ(Check(), 100);
  EXPECT_EQ(Placeholder[4], "second");

  // Max(a, b, 3): kind 2, three arguments, count 3.
  int a = NewVar("a", "m"), b = NewVar("b", "s"), z = NewVar("z", "m");
  Eq({tok::Var, z, tok::Const, tok::Var, a, tok::Var, b, tok::Const, tok::Const, tok::NArgFunc, tok::Equal}, {2, 3, 3});
  EXPECT_EQ(Check(), kMsgUnitDimensions);
  EXPECT_EQ(Placeholder[1], "b [s]");
  EXPECT_EQ(Placeholder[2], "3 []");

  // sqrt of an area is a length.
  int area = NewVar("A", "m^2");
  Eq({tok::Var, l, tok::Var, area, tok::Sqrt, tok::Equal});
  EXPECT_EQ(Check(), 0);
}

TEST_F(UnitCheckTest, ConvertAndConvertTemp) {
  int x = NewVar("x", "F"), y = NewVar("y", "C");
  // x = y*Convert(C, F): [factor, from, to].
  // A temperature scale converted by Convert: the message says to use
  // ConvertTemp (not that the conversion failed).
  Eq({tok::Var, x, tok::Var, y, tok::Const, tok::StrConst, tok::StrConst, tok::Convert, tok::Times, tok::Equal}, {1.8}, {}, {"C", "F"});
  EXPECT_EQ(Check(), kMsgUnitConvertTemp);
  EXPECT_EQ(StoredMessageText, LoadMessage(kMsgUnitConvertTemp));
  // The factor of C to F (1.8 up to the 8 digits of 5/9 in the units file).
  double f18 = 0;
  std::string t18;
  ClearError();
  ConversionFactor("C", "F", f18, t18);
  EXPECT_NEAR(f18, 1.8, 1e-7);
  int k = NewVar("k", "K"), r = NewVar("r", "R");
  Eq({tok::Var, r, tok::Var, k, tok::Const, tok::StrConst, tok::StrConst, tok::Convert, tok::Times, tok::Equal}, {1.8}, {}, {"K", "R"});
  EXPECT_EQ(Check(), 0);
  int m = NewVar("m", "m"), f = NewVar("f", "ft");
  Eq({tok::Var, m, tok::Var, f, tok::Const, tok::StrConst, tok::StrConst, tok::Convert, tok::Times, tok::Equal}, {0.3048}, {}, {"ft", "m"});
  EXPECT_EQ(Check(), 0);

  // TK = ConvertTemp(C, K, T): selector 2.
  int tk = NewVar("TK", "K"), tf = NewVar("TF", "F"), tc = NewVar("TC", "C");
  Eq({tok::Var, tk, tok::Const, tok::StrConst, tok::StrConst, tok::Var, tf, tok::ThreeArg, tok::Equal}, {2}, {}, {"C", "K"});
  EXPECT_EQ(Check(), 100);
  EXPECT_EQ(StoredMessageText, "ConvertTemp expects a temperature input with units of [C] but the units are [F].");
  Eq({tok::Var, tk, tok::Const, tok::StrConst, tok::StrConst, tok::Var, tc, tok::ThreeArg, tok::Equal}, {2}, {}, {"C", "K"});
  EXPECT_EQ(Check(), 0);
}

TEST_F(UnitCheckTest, PropertyFunctionArguments) {
  UnitInfo().Units = UnitType::SI;
  UnitInfo().TUnits = TUnitType::CF;
  UnitInfo().PUnits = PUnitType::kP;
  UnitInfo().EUnits = EnergyType::kJoule;
  int h = NewVar("h", "kJ/kg"), t1 = NewVar("T1", "F"), p1 = NewVar("P1", "kPa");
  auto makeEq = [&]() {
    Eq({tok::Var, h, tok::Var, t1, tok::Var, p1, tok::StrConst, tok::PropEnthalpy, tok::Equal}, {}, {}, {"Water"});
    auto obj = std::make_unique<PropertyObject>();
    obj->CodeCharNo = tok::PropEnthalpy;
    obj->NIndVar = 2;
    obj->VarType = {1, 2, 0};
    eqn.PropFuncs.push_back(std::move(obj));
  };
  makeEq();
  EXPECT_EQ(Check(), 100);
  EXPECT_EQ(StoredMessageText,
            "Enthalpy expects a temperature input with units of [C] but the units are [F].");
  EXPECT_LT(eqn.PropFuncs[0]->CodeCharNo, 0);  // marked as checked
  MainBlock().Var(t1).Units = "";
  EXPECT_EQ(Check(), 0);  // made positive again before the walk
  MainBlock().Var(t1).Units = "C";
  EXPECT_EQ(Check(), 0);
  MainBlock().Var(h).Units = "Btu/lbm";
  EXPECT_EQ(Check(), 100);
  EXPECT_NE(StoredMessageText.find("differ by a factor"), std::string::npos);
}

// Each equation's verdict (error and message) checked in order within one
// checking pass, and each checked alone.
using Verdicts = std::vector<std::pair<int, std::string>>;
std::pair<Verdicts, Verdicts> VerdictsInAPassAndAlone(const std::vector<std::unique_ptr<EquationRec>>& eqs) {
  auto verdicts = [&]() {
    Verdicts out;
    for (const auto& e : eqs) {
      ClearError();
      CheckUnits(e.get(), 0, 0, false);
      out.emplace_back(ErrorState, ErrorState > 0 ? LoadMessage(ErrorState) : std::string());
    }
    ClearError();
    return out;
  };
  Verdicts inPass;
  {
    const UnitCheckPassScope pass;
    inPass = verdicts();
  }
  return {inPass, verdicts()};
}

// Within a pass, copies of a line that differ only in a number (i of a
// DUPLICATE) pass as the first did; a number in an exponent, or with other
// units, is checked anew. Each verdict is the one the equation alone gets.
TEST_F(UnitCheckTest, CopiesThatDifferInANumberCheckAsEachAlone) {
  const int y = NewVar("y", "m^2"), x = NewVar("x", "m"), a = NewVar("a", "m"), b = NewVar("b", "m");
  std::vector<std::unique_ptr<EquationRec>> eqs;
  auto add = [&](std::initializer_list<int32_t> pol, std::initializer_list<double> cons,
                 std::initializer_list<std::string> units = {}) {
    Eq(pol, cons, units);
    eqs.push_back(std::make_unique<EquationRec>(std::move(eqn)));
  };
  using namespace tok;
  add({Var, a, Var, b, Const, Times, Equal}, {5});                      // a = b*5
  add({Var, a, Var, b, Const, Times, Equal}, {7});                      // a = b*7
  add({Var, a, Var, b, Const, Times, Equal}, {7}, {"s"});               // a = b*7 [s]
  add({Var, y, Var, x, Const, Power, Equal}, {2});                      // y = x^2
  add({Var, y, Var, x, Const, Power, Equal}, {3});                      // y = x^3
  add({Var, y, Var, x, Const, Const, Times, Power, Equal}, {1, 2});     // y = x^(1*2)
  add({Var, y, Var, x, Const, Const, Times, Power, Equal}, {1, 3});     // y = x^(1*3)
  const auto [inPass, alone] = VerdictsInAPassAndAlone(eqs);
  const int expected[] = {0, 0, 100, 0, 100, 0, 100};
  ASSERT_EQ(alone.size(), std::size(expected));
  for (std::size_t k = 0; k < alone.size(); ++k) {
    EXPECT_EQ(alone[k].first, expected[k]) << "equation " << k << ": " << alone[k].second;
    EXPECT_EQ(inPass[k], alone[k]) << "equation " << k;
  }
}

// Within a pass, a copy of an equation of property calls passes at once when
// an earlier one passed: every verdict and message must be the one a check of
// that equation alone gives, whatever differs between the copies (the units
// of an input, the inputs a call names, the order of two calls' objects).
TEST_F(UnitCheckTest, CopiesOfPropertyCallsCheckAsEachAlone) {
  UnitInfo().Units = UnitType::SI;
  UnitInfo().TUnits = TUnitType::CF;
  UnitInfo().PUnits = PUnitType::kP;
  UnitInfo().EUnits = EnergyType::kJoule;
  const int h = NewVar("h", "kJ/kg"), s = NewVar("s", "kJ/kg-K");
  const int tc = NewVar("TC", "C"), tf = NewVar("TF", "F"), p = NewVar("P", "kPa");
  struct Call {
    int32_t token;
    std::array<int, 3> kinds;
  };
  std::vector<std::unique_ptr<EquationRec>> eqs;
  auto add = [&](std::initializer_list<int32_t> pol, std::initializer_list<Call> calls) {
    Eq(pol, {}, {}, {"Water", "Water"});
    for (const Call& c : calls) {
      auto obj = std::make_unique<PropertyObject>();
      obj->CodeCharNo = c.token;
      obj->NIndVar = c.kinds[2] != 0 ? 3 : c.kinds[1] != 0 ? 2 : 1;
      obj->VarType = c.kinds;
      eqn.PropFuncs.push_back(std::move(obj));
    }
    for (std::size_t k = 1; k < eqn.PropFuncs.size(); ++k)
      eqn.PropFuncs[k - 1]->NextObject = eqn.PropFuncs[k].get();
    eqs.push_back(std::make_unique<EquationRec>(std::move(eqn)));
  };
  using namespace tok;
  const Call hTP{PropEnthalpy, {1, 2, 0}}, hPT{PropEnthalpy, {2, 1, 0}}, sTP{PropEntropy, {1, 2, 0}};
  // h = Enthalpy(Water, T=TC, P=P), twice, then with T in F.
  add({Var, h, Var, tc, Var, p, StrConst, PropEnthalpy, Equal}, {hTP});
  add({Var, h, Var, tc, Var, p, StrConst, PropEnthalpy, Equal}, {hTP});
  add({Var, h, Var, tf, Var, p, StrConst, PropEnthalpy, Equal}, {hTP});
  // The same tokens, the inputs named the other way round (P=TC, T=P).
  add({Var, h, Var, tc, Var, p, StrConst, PropEnthalpy, Equal}, {hPT});
  // s*h = Entropy(...)*Enthalpy(...): the objects in the order of the tokens,
  // then swapped, then with the enthalpy's inputs named the other way round.
  add({Var, s, Var, h, Times, Var, tc, Var, p, StrConst, PropEntropy, Var, tc, Var, p, StrConst, PropEnthalpy,
       Times, Equal}, {sTP, hTP});
  add({Var, s, Var, h, Times, Var, tc, Var, p, StrConst, PropEntropy, Var, tc, Var, p, StrConst, PropEnthalpy,
       Times, Equal}, {hTP, sTP});
  add({Var, s, Var, h, Times, Var, tc, Var, p, StrConst, PropEntropy, Var, tc, Var, p, StrConst, PropEnthalpy,
       Times, Equal}, {hPT, sTP});
  // A property call inside a power is always checked in full.
  add({Var, h, Var, tc, Var, p, StrConst, PropEnthalpy, Var, tc, Power, Equal}, {hTP});
  add({Var, h, Var, tc, Var, p, StrConst, PropEnthalpy, Var, tc, Power, Equal}, {hTP});

  const auto [inPass, alone] = VerdictsInAPassAndAlone(eqs);
  ASSERT_EQ(inPass.size(), alone.size());
  for (std::size_t k = 0; k < alone.size(); ++k) {
    EXPECT_EQ(inPass[k].first, alone[k].first) << "equation " << k;
    EXPECT_EQ(inPass[k].second, alone[k].second) << "equation " << k;
  }
  // The table holds both verdicts.
  EXPECT_EQ(alone[0].first, 0);
  EXPECT_EQ(alone[2].first, 100);
  EXPECT_EQ(alone[3].first, 100);
  EXPECT_EQ(alone[4].first, 0);
  EXPECT_EQ(alone[5].first, 0);
  EXPECT_EQ(alone[6].first, 100);
}

TEST_F(UnitCheckTest, StackLimitsAndStructure) {
  // 121 constants with units: the stack runs out (kept as error 267).
  int x = NewVar("x", "m");
  EquationRec e;
  e.PolArray.push_back(tok::Var);
  e.PolArray.push_back(x);
  for (int i = 0; i < 121; ++i) {
    e.PolArray.push_back(tok::Const);
    e.ConArray.push_back(1);
    e.ConUnitsArray.push_back(InternString("m"));
  }
  ClearError();
  CheckUnits(&e, 0, 0, false);
  EXPECT_EQ(ErrorState, kMsgStackFull);

  // The same with variables: the check ends without a message.
  e.PolArray.clear();
  e.ConArray.clear();
  e.ConUnitsArray.clear();
  for (int i = 0; i < 122; ++i) {
    e.PolArray.push_back(tok::Var);
    e.PolArray.push_back(x);
  }
  ClearError();
  CheckUnits(&e, 0, 0, false);
  EXPECT_EQ(ErrorState, 0);

  // Unbalanced code: message 9.
  int y = NewVar("y", "m");
  Eq({tok::Var, x, tok::Var, y});
  EXPECT_EQ(Check(), kMsgSyntaxMissingOperator);
  // Integrals without their records, TableValue without a table.
  Eq({tok::Var, x, tok::Const, tok::Var, y, tok::Const, tok::Integral, tok::Equal}, {88881, 0});
  EXPECT_EQ(Check(), 331);
  // TableValue's operands: the table, the row and the column.
  struct NoParametricTable : UnitCheckTables {
    int ColumnUnits(const TableColumnQuery& q, int, std::string&, double&) override {
      return q.token == tok::TableValue ? kMsgTableValueNeedsTable : -1;
    }
  } noTable;
  InstallUnitCheckTables(&noTable);
  Eq({tok::Var, x, tok::Const, tok::Const, tok::Const, tok::TableValue, tok::Equal}, {1, 2, 3});
  EXPECT_EQ(Check(), 81);
  // A table of that name missing keeps the message's own names; only the
  // column indicator's message names the function and the table's kind.
  struct MissingTable : UnitCheckTables {
    int ColumnUnits(const TableColumnQuery&, int, std::string&, double&) override {
      SetPlaceholder(1, "Steam");
      SetPlaceholder(2, "Parametric");
      SetError(kMsgTableMissing);
      return kMsgTableMissing;
    }
  } missing;
  InstallUnitCheckTables(&missing);
  Eq({tok::Var, x, tok::Const, tok::Const, tok::Const, tok::TableValue, tok::Equal}, {1, 2, 3});
  EXPECT_EQ(Check(), kMsgTableMissing);
  EXPECT_EQ(LoadMessage(kMsgTableMissing), "Parametric table Steam does not exist.");
  InstallUnitCheckTables(nullptr);
  // Unit texts that do not parse name the variable.
  int bad = NewVar("w", "furlongz");
  Eq({tok::Var, bad, tok::Var, x, tok::Equal});
  EXPECT_EQ(Check(), kMsgUnknownUnit);
  EXPECT_EQ(Placeholder[1], "furlongz appearing in variable w");
  // Equations the check passes over.
  Eq({tok::Var, x, tok::Var, y, tok::Equal});
  eqn.DoCheckUnits = false;
  MainBlock().Var(y).Units = "s";
  EXPECT_EQ(Check(), 0);
}

TEST_F(UnitCheckTest, BlockCheckSetsUnitsOK) {
  int x = NewVar("x", "m"), y = NewVar("y", "s"), z = NewVar("z", "m");
  BlockRec& b = MainBlock();
  auto add = [&](std::initializer_list<int32_t> pol) {
    auto e = std::make_unique<EquationRec>();
    e->PolArray = pol;
    b.Equations.push_back(std::move(e));
  };
  add({tok::Var, x, tok::Var, y, tok::Equal});
  add({tok::Var, x, tok::Var, z, tok::Equal});
  EXPECT_EQ(CheckBlockUnits(b), 1);
  EXPECT_EQ(b.Equations[0]->UnitsOK, 100);
  EXPECT_EQ(b.Equations[1]->UnitsOK, 0);
  EXPECT_EQ(ErrorState, 0);
}

// Copies of one line pass as the first did only when every unit, and every
// value in an exponent, is the same; a copy that gives units is checked.
TEST_F(UnitCheckTest, BlockCheckOfCopiesFollowsEachCopy) {
  int a1 = NewVar("a[1]", "m"), a2 = NewVar("a[2]", "m"), a3 = NewVar("a[3]", "s");
  int b0 = NewVar("b", "m"), y = NewVar("y", "m"), x = NewVar("x", "m");
  int n1 = NewVar("n1", "", 1), n2 = NewVar("n2", "", 2);
  int c1 = NewVar("c[1]", ""), c2 = NewVar("c[2]", ""), p = NewVar("p", "%");
  int d1 = NewVar("d[1]", ""), d2 = NewVar("d[2]", "");
  BlockRec& blk = MainBlock();
  auto add = [&](std::initializer_list<int32_t> pol) {
    auto e = std::make_unique<EquationRec>();
    e->PolArray = pol;
    blk.Equations.push_back(std::move(e));
  };
  add({tok::Var, a1, tok::Var, b0, tok::Equal});
  add({tok::Var, a2, tok::Var, b0, tok::Equal});
  add({tok::Var, a3, tok::Var, b0, tok::Equal});
  add({tok::Var, y, tok::Var, x, tok::Var, n1, tok::Power, tok::Equal});
  add({tok::Var, y, tok::Var, x, tok::Var, n2, tok::Power, tok::Equal});
  add({tok::Var, c1, tok::Var, b0, tok::Equal});
  add({tok::Var, c2, tok::Var, b0, tok::Equal});
  add({tok::Var, d1, tok::Var, p, tok::Equal});
  add({tok::Var, d2, tok::Var, p, tok::Equal});
  FormatInfo().DoAutoSetUnits = true;
  EXPECT_EQ(CheckBlockUnits(blk), 2);
  const int expected[] = {0, 0, 100, 0, 100, 0, 0, 0, 0};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(blk.Equations[static_cast<std::size_t>(k)]->UnitsOK, expected[k]) << k;
  for (int c : {c1, c2}) {
    EXPECT_EQ(blk.Var(c).Units, "m");
    EXPECT_TRUE(blk.Var(c).AutoSetUnits);
  }
  for (int d : {d1, d2}) {
    EXPECT_EQ(blk.Var(d).Units, "%");
    EXPECT_TRUE(blk.Var(d).AutoSetUnits);
  }
}

// Whether EquationUnitVerdict answered for e without checking it: a check
// leaves its own stack, and the probe's stays.
bool VerdictWithoutCheck(EquationRec& e, EquationRec& probe, int& verdict) {
  ClearError();
  CheckUnits(&probe, 0, 0, false);
  const std::string marked = UnitStackEntry(1).text;
  std::string message;
  verdict = EquationUnitVerdict(e, 0, message);
  return !marked.empty() && UnitStackEntry(1).text == marked;
}

// The copies of a line checked in one pass give their variables the units
// and get the verdicts that checking each alone gives, whichever copy came
// first: here the first copy names one variable twice (a + 5 [m] = a) and
// the next two (b + 5 [m] = c), with the same units and operators.
TEST_F(UnitCheckTest, CopiesGiveAutomaticUnitsAsEachAlone) {
  FormatInfo().DoAutoSetUnits = true;
  UnitInfo().Units = UnitType::SI;
  UnitInfo().TUnits = TUnitType::CF;
  UnitInfo().PUnits = PUnitType::kP;
  UnitInfo().EUnits = EnergyType::kJoule;
  BlockRec& blk = MainBlock();
  auto add = [&](std::initializer_list<int32_t> pol, std::initializer_list<double> cons = {},
                 std::initializer_list<std::string> units = {}, std::initializer_list<std::string> strs = {}) {
    Eq(pol, cons, units, strs);
    blk.Equations.push_back(std::make_unique<EquationRec>(std::move(eqn)));
    return blk.Equations.back().get();
  };
  using namespace tok;
  for (int k = 1; k <= 3; ++k) {
    const std::string n = std::to_string(k);
    // a + 5 [m] = a, then b + 5 [m] = c twice.
    if (k == 1) {
      const int a = NewVar("a" + n, "");
      add({Var, a, Const, Plus, Var, a, Equal}, {5}, {"m"});
    } else {
      const int b = NewVar("b" + n, ""), c = NewVar("c" + n, "");
      add({Var, b, Const, Plus, Var, c, Equal}, {5}, {"m"});
    }
    // w = v*dp, then h = w + h0, then x = w/h (no units to give).
    const int w = NewVar("w" + n, ""), v = NewVar("v" + n, "m^3/kg"), dp = NewVar("dp" + n, "kPa");
    const int h = NewVar("h" + n, ""), h0 = NewVar("h0_" + n, "kJ/kg"), x = NewVar("x" + n, "");
    add({Var, w, Var, v, Var, dp, Times, Equal});
    add({Var, h, Var, w, Var, h0, Plus, Equal});
    add({Var, x, Var, w, Var, h, Divide, Equal});
    // s = Entropy(Water, T=T, P=P), as compiled: separators between the arguments.
    const int sv = NewVar("s" + n, ""), t = NewVar("T" + n, "C"), p = NewVar("P" + n, "kPa");
    EquationRec* e = add({Var, sv, Var, t, Var, p, ArgSep, StrConst, ArgSep, PropEntropy, Equal}, {}, {}, {"Water"});
    auto obj = std::make_unique<PropertyObject>();
    obj->CodeCharNo = PropEntropy;
    obj->NIndVar = 2;
    obj->VarType = {1, 2, 0};
    e->PropFuncs.push_back(std::move(obj));
  }
  std::vector<std::string> before;
  for (int v = 1; v <= blk.NVars(); ++v) before.push_back(blk.Var(v).Units);
  CheckBlockUnits(blk);
  std::vector<std::pair<std::string, bool>> inPass;
  std::vector<int> verdictsInPass;
  for (int v = 1; v <= blk.NVars(); ++v) inPass.emplace_back(blk.Var(v).Units, blk.Var(v).AutoSetUnits);
  for (const auto& e : blk.Equations) verdictsInPass.push_back(e->UnitsOK);
  for (int v = 1; v <= blk.NVars(); ++v) {
    blk.Var(v).Units = before[static_cast<std::size_t>(v - 1)];
    blk.Var(v).AutoSetUnits = false;
  }
  for (std::size_t k = 0; k < blk.Equations.size(); ++k) {
    ClearError();
    CheckUnits(blk.Equations[k].get(), 0, 0, false);
    EXPECT_EQ(ErrorState, verdictsInPass[k]) << "equation " << k;
  }
  ClearError();
  for (int v = 1; v <= blk.NVars(); ++v) {
    EXPECT_EQ(blk.Var(v).Units, inPass[static_cast<std::size_t>(v - 1)].first) << blk.Var(v).Name;
    EXPECT_EQ(blk.Var(v).AutoSetUnits, inPass[static_cast<std::size_t>(v - 1)].second) << blk.Var(v).Name;
  }
  // The second copy gave both its variables units, the first its one.
  EXPECT_EQ(inPass[static_cast<std::size_t>(VariableIndexByName("C2") - 1)].first, "m");
  EXPECT_EQ(inPass[static_cast<std::size_t>(VariableIndexByName("W3") - 1)].first, "kJ/kg");
  EXPECT_EQ(inPass[static_cast<std::size_t>(VariableIndexByName("X3") - 1)].first, "");
}

// A copy that takes the units an earlier copy's check gave changes the
// state its variables are keyed by in the pass: the next equation that
// names one of them reads the units it now has. Here w2 takes kJ/kg as w1
// did; w2 + 3 [m] must then fail as w1 + 3 [m] does, not pass as u + 3 [m]
// did while u had no units (which gave u metres).
TEST_F(UnitCheckTest, UnitsTakenFromAnEarlierCopyAreReadByTheNextEquation) {
  FormatInfo().DoAutoSetUnits = true;
  BlockRec& blk = MainBlock();
  auto add = [&](std::initializer_list<int32_t> pol, std::initializer_list<double> cons = {},
                 std::initializer_list<std::string> units = {}) {
    Eq(pol, cons, units);
    blk.Equations.push_back(std::make_unique<EquationRec>(std::move(eqn)));
  };
  using namespace tok;
  const int q0 = NewVar("q0", ""), u = NewVar("u", "");
  add({Var, q0, Var, u, Const, Plus, Equal}, {3}, {"m"});
  for (int k = 1; k <= 2; ++k) {
    const std::string n = std::to_string(k);
    const int w = NewVar("w" + n, ""), v = NewVar("v" + n, "m^3/kg"), dp = NewVar("dp" + n, "kPa");
    const int q = NewVar("q" + n, "");
    add({Var, w, Var, v, Var, dp, Times, Equal});
    add({Var, q, Var, w, Const, Plus, Equal}, {3}, {"m"});
  }
  std::vector<std::string> before;
  for (int v = 1; v <= blk.NVars(); ++v) before.push_back(blk.Var(v).Units);
  CheckBlockUnits(blk);
  std::vector<std::string> inPass;
  std::vector<int> verdictsInPass;
  for (int v = 1; v <= blk.NVars(); ++v) inPass.push_back(blk.Var(v).Units);
  for (const auto& e : blk.Equations) verdictsInPass.push_back(e->UnitsOK);
  EXPECT_EQ(blk.Var(VariableIndexByName("W2")).Units, "kJ/kg");
  EXPECT_NE(verdictsInPass.back(), 0);
  // Each equation alone, in order, from the units as written.
  for (int v = 1; v <= blk.NVars(); ++v) {
    blk.Var(v).Units = before[static_cast<std::size_t>(v - 1)];
    blk.Var(v).AutoSetUnits = false;
  }
  for (std::size_t k = 0; k < blk.Equations.size(); ++k) {
    ClearError();
    CheckUnits(blk.Equations[k].get(), 0, 0, false);
    EXPECT_EQ(ErrorState > 0 ? ErrorState : 0, verdictsInPass[k]) << "equation " << k;
  }
  ClearError();
  for (int v = 1; v <= blk.NVars(); ++v)
    EXPECT_EQ(blk.Var(v).Units, inPass[static_cast<std::size_t>(v - 1)]) << blk.Var(v).Name;
}

// Within a pass, a copy of a line is not walked again when the first copy
// gave its variable units, nor when it looked a variable up and had no units
// to offer it (a ratio of two energies): it passes as the first did.
TEST_F(UnitCheckTest, CopiesThatGiveOrOfferNoUnitsAreNotWalkedAgain) {
  FormatInfo().DoAutoSetUnits = true;
  using namespace tok;
  struct Copy {
    EquationRec eqn;
    int result = 0;
  };
  auto copies = [&](bool ratio) {
    std::vector<Copy> out;
    for (int k = 1; k <= 2; ++k) {
      const std::string n = (ratio ? "r" : "g") + std::to_string(k);
      const int y = NewVar("y" + n, ""), a = NewVar("a" + n, "kJ/kg"), b = NewVar("b" + n, ratio ? "kJ/kg" : "kg");
      Copy c;
      c.eqn.PolArray = {Var, y, Var, a, Var, b, ratio ? Divide : Times, Equal};
      c.result = y;
      out.push_back(std::move(c));
    }
    return out;
  };
  for (const bool ratio : {false, true}) {
    std::vector<Copy> eqs = copies(ratio);
    const UnitCheckPassScope pass;
    ClearError();
    CheckUnits(&eqs[0].eqn, 0, 0, false);
    ASSERT_EQ(ErrorState, 0);
    const std::string first = UnitStackEntry(1).text;
    CheckUnits(&eqs[1].eqn, 0, 0, false);
    EXPECT_EQ(ErrorState, 0);
    EXPECT_EQ(UnitStackEntry(1).text, first) << (ratio ? "ratio" : "units given");
    EXPECT_EQ(MainBlock().Var(eqs[1].result).Units, ratio ? "" : "kJ");
    EXPECT_EQ(MainBlock().Var(eqs[1].result).AutoSetUnits, !ratio);
    EXPECT_EQ(LastUnitCheckChangedState(), !ratio);
  }
}

// After the check of a block, the verdict of every equation is kept, those
// whose check gave variables units and those with property calls among
// them; a variable whose units change has its equations checked again.
TEST_F(UnitCheckTest, VerdictsKeptAfterAutomaticUnits) {
  FormatInfo().DoAutoSetUnits = true;
  UnitInfo().Units = UnitType::SI;
  UnitInfo().TUnits = TUnitType::CF;
  UnitInfo().PUnits = PUnitType::kP;
  UnitInfo().EUnits = EnergyType::kJoule;
  BlockRec& blk = MainBlock();
  const int x = NewVar("x", "m"), y = NewVar("y", ""), z = NewVar("z", "");
  const int s = NewVar("s", ""), t = NewVar("T", "C"), p = NewVar("P", "kPa");
  const int m1 = NewVar("m1", "kg"), m2 = NewVar("m2", "kg");
  using namespace tok;
  auto add = [&](std::initializer_list<int32_t> pol, std::initializer_list<double> cons = {},
                 std::initializer_list<std::string> strs = {}) {
    Eq(pol, cons, {}, strs);
    blk.Equations.push_back(std::make_unique<EquationRec>(std::move(eqn)));
    return blk.Equations.back().get();
  };
  EquationRec* ey = add({Var, y, Var, x, Const, Times, Equal}, {2});  // y = x*2
  EquationRec* ez = add({Var, z, Var, y, Var, x, Plus, Equal});       // z = y + x
  EquationRec* es = add({Var, s, Var, t, Var, p, ArgSep, StrConst, ArgSep, PropEntropy, Equal}, {}, {"Water"});
  auto obj = std::make_unique<PropertyObject>();
  obj->CodeCharNo = PropEntropy;
  obj->NIndVar = 2;
  obj->VarType = {1, 2, 0};
  es->PropFuncs.push_back(std::move(obj));
  EquationRec probe;
  probe.PolArray = {Var, m1, Var, m2, Equal};
  EXPECT_EQ(CheckBlockUnits(blk), 0);
  EXPECT_EQ(blk.Var(y).Units, "m");
  EXPECT_EQ(blk.Var(z).Units, "m");
  EXPECT_EQ(blk.Var(s).Units, "kJ/kg-K");
  for (EquationRec* e : {ey, ez, es}) {
    int verdict = -1;
    EXPECT_TRUE(VerdictWithoutCheck(*e, probe, verdict)) << e->PolArray.size();
    EXPECT_EQ(verdict, 0);
  }
  // x now in s: y = x*2 and z = y + x are checked again; s = Entropy(...) is not.
  blk.Var(x).Units = "s";
  int verdict = -1;
  EXPECT_FALSE(VerdictWithoutCheck(*ey, probe, verdict));
  EXPECT_EQ(verdict, 100);
  EXPECT_FALSE(VerdictWithoutCheck(*ez, probe, verdict));
  EXPECT_EQ(verdict, 100);
  EXPECT_TRUE(VerdictWithoutCheck(*es, probe, verdict));
  EXPECT_EQ(verdict, 0);
  EXPECT_EQ(ErrorState, 0);
}

// A property call's text is its function's name: a variable of that name
// that the equation does not hold takes the automatic units of the sum the
// call stands in, so its units decide the verdict, and the verdict is made
// again rather than kept (the check gives the variable its units again).
TEST_F(UnitCheckTest, AVariableReachedByATermsTextIsCheckedAgain) {
  FormatInfo().DoAutoSetUnits = true;
  UnitInfo().Units = UnitType::SI;
  UnitInfo().TUnits = TUnitType::CF;
  UnitInfo().PUnits = PUnitType::kP;
  UnitInfo().EUnits = EnergyType::kJoule;
  BlockRec& blk = MainBlock();
  const int z = NewVar("z", ""), quality = NewVar("Quality", "");
  const int t = NewVar("T", "C"), p = NewVar("P", "kPa"), d = NewVar("d", "s");
  const int m1 = NewVar("m1", "kg"), m2 = NewVar("m2", "kg");
  using namespace tok;
  // z = Quality(Water, T, P) + d
  Eq({Var, z, Var, t, Var, p, ArgSep, StrConst, ArgSep, PropQuality, Var, d, Plus, Equal}, {}, {}, {"Water"});
  blk.Equations.push_back(std::make_unique<EquationRec>(std::move(eqn)));
  EquationRec* ez = blk.Equations.back().get();
  auto obj = std::make_unique<PropertyObject>();
  obj->CodeCharNo = PropQuality;
  obj->NIndVar = 2;
  obj->VarType = {1, 2, 0};
  ez->PropFuncs.push_back(std::move(obj));
  EquationRec probe;
  probe.PolArray = {Var, m1, Var, m2, Equal};
  EXPECT_EQ(CheckBlockUnits(blk), 0);
  EXPECT_EQ(blk.Var(quality).Units, "s");
  // Another equation gave Quality other automatic units since.
  blk.Var(quality).Units = "kg";
  int verdict = -1;
  EXPECT_FALSE(VerdictWithoutCheck(*ez, probe, verdict));
  EXPECT_EQ(verdict, 0);
  EXPECT_EQ(blk.Var(quality).Units, "s");
  EXPECT_EQ(ErrorState, 0);
}

}  // namespace
}  // namespace zor

// ---- Equations compiled from text ----
namespace zor {
namespace {

class CompiledUnitCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ReadUnitsFile(ZOR_SOURCE_DATA_DIR); }
  void SetUp() override {
    SetDecimalPointCharsets();
    ResetCompileState();
    ResetBlocks();
    ResetStringTable();
    SetFactoryDefaults();
    ClearEquationPool();
    InstallEditorHost(&editor);
    InstallWarningHost(&warnings);
    ClearError();
    CompilePass = 2;
    CurrentEquation = nullptr;
    FormatInfo().DoAutoSetUnits = false;
  }
  void TearDown() override {
    InstallEditorHost(nullptr);
    InstallWarningHost(nullptr);
    CurrentEquation = nullptr;
    ClearError();
    ResetBlocks();
    SetFactoryDefaults();
  }
  // Compiles one statement and gives its variables units.
  EquationRec* Compile(std::string text, std::initializer_list<std::pair<const char*, const char*>> units) {
    ClearError();
    CompileEquation(text, 0, 0, false, 1);
    EXPECT_EQ(ErrorState, 0) << text;
    for (const auto& [name, u] : units) {
      int k = VariableIndexByName(name);
      EXPECT_GT(k, 0) << name;
      if (k > 0) MainBlock().Var(k).Units = u;
    }
    return CurrentEquation;
  }
  int Check(EquationRec* e) {
    ClearError();
    CheckUnits(e, 0, 0, false);
    return ErrorState;
  }
  // The units a check of e offers Main variable x, which has none set;
  // inPass checks inside a pass over the equations, else on its own.
  std::string OfferedUnits(EquationRec* e, int x, bool inPass) {
    MainBlock().Var(x).Units.clear();
    MainBlock().Var(x).AutoSetUnits = false;
    if (inPass) {
      const UnitCheckPassScope pass;
      Check(e);
    } else {
      Check(e);
    }
    return MainBlock().Var(x).Units;
  }
  TextBufferEditor editor;
  CollectingWarningHost warnings;
};

TEST_F(CompiledUnitCheckTest, CelsiusAddedToKelvin) {
  EquationRec* e = Compile("DT = T_C - T_K", {{"DT", "K"}, {"T_C", "C"}, {"T_K", "K"}});
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Check(e), 100);
  EXPECT_EQ(StoredMessageText.rfind("This equation has variables that involve both C and K", 0), 0u);
  e = Compile("T_sum = T_C + T_K", {{"T_sum", "K"}, {"T_C", "C"}, {"T_K", "K"}});
  EXPECT_EQ(Check(e), 100);
  EXPECT_NE(StoredMessageText.find("both C and K"), std::string::npos);
}

TEST_F(CompiledUnitCheckTest, MetresAgainstFeet) {
  EquationRec* e = Compile("L1 = L2", {{"L1", "m"}, {"L2", "ft"}});
  EXPECT_EQ(Check(e), 100);
  EXPECT_EQ(Placeholder[3], "3.281");
  EXPECT_EQ(StoredMessageText, "The units of L1 [m] and L2 [ft] differ by a factor of 3.281.");
  e = Compile("A = L1*L2", {{"A", "m^2"}, {"L1", "m"}, {"L2", "m"}});
  EXPECT_EQ(Check(e), 0);
  e = Compile("v = L1/t + 2 [m/s]", {{"v", "m/s"}, {"L1", "m"}, {"t", "s"}});
  EXPECT_EQ(Check(e), 0);
  e = Compile("v = L1/t + 2 [ft/s]", {{"v", "m/s"}, {"L1", "m"}, {"t", "s"}});
  EXPECT_EQ(Check(e), 100);
  EXPECT_NE(StoredMessageText.find("differ by a factor of 3.281"), std::string::npos);
  // A divisor that is a product keeps its parentheses in the message.
  e = Compile("L1 = V/(A*t)", {{"L1", "ft"}, {"V", "m^3"}, {"A", "m^2"}, {"t", "s"}});
  EXPECT_EQ(Check(e), 100);
  EXPECT_NE(StoredMessageText.find("/(A * t) [(m^3)/(m^2 * s)]"), std::string::npos) << StoredMessageText;
}

// A speed in rpm and a frequency in Hz are one quantity, 60 apart, as
// Convert counts them; rps is a hertz. A pair whose factors agree with the
// angle in radians (omega = 2*pi*f) passes as well.
TEST_F(CompiledUnitCheckTest, RotationRatesAgainstFrequencies) {
  EquationRec* e = Compile("f = N", {{"f", "Hz"}, {"N", "rpm"}});
  EXPECT_EQ(Check(e), 100);
  EXPECT_EQ(StoredMessageText, "The units of f [Hz] and N [rpm] differ by a factor of 60.");
  e = Compile("f = N*Convert(rpm, Hz)", {{"f", "Hz"}, {"N", "rpm"}});
  EXPECT_EQ(Check(e), 0) << StoredMessageText;
  e = Compile("f = n_s", {{"f", "Hz"}, {"n_s", "rps"}});
  EXPECT_EQ(Check(e), 0) << StoredMessageText;
  e = Compile("N = f*Convert(Hz, rpm)", {{"f", "Hz"}, {"N", "rpm"}});
  EXPECT_EQ(Check(e), 0) << StoredMessageText;
  e = Compile("omega = 2*pi*f", {{"omega", "rad/s"}, {"f", "Hz"}});
  EXPECT_EQ(Check(e), 0) << StoredMessageText;
  e = Compile("omega = N*Convert(rpm, rad/s)", {{"omega", "rad/s"}, {"N", "rpm"}});
  EXPECT_EQ(Check(e), 0) << StoredMessageText;
  // A product with a rotation rate against one without the angle (a torque
  // times a speed in rpm against a power) is one quantity with the angle in
  // radians, as Convert takes it: what is left is a factor to convert.
  e = Compile("P = T*N", {{"P", "W"}, {"T", "N-m"}, {"N", "rpm"}});
  EXPECT_EQ(Check(e), 100);
  EXPECT_EQ(Placeholder[3], "9.549") << StoredMessageText;
  EXPECT_NE(StoredMessageText.find("differ by a factor of 9.549"), std::string::npos) << StoredMessageText;
  e = Compile("P = T*N*Convert(N-m*rpm, W)", {{"P", "W"}, {"T", "N-m"}, {"N", "rpm"}});
  EXPECT_EQ(Check(e), 0) << StoredMessageText;
  e = Compile("V = pi*d*N*Convert(rpm, 1/min)", {{"V", "ft/min"}, {"d", "ft"}, {"N", "rpm"}});
  EXPECT_EQ(Check(e), 0) << StoredMessageText;
  // A speed converted to a frequency counts revolutions as cycles whatever
  // multiplies it: the torque's 2*pi is the formula's constant (a pump's
  // pressure rise times its volume per revolution needs none), and the
  // radians of a conversion to rad/s are checked as a torque takes them.
  struct Row {
    const char* text;
    std::initializer_list<std::pair<const char*, const char*>> units;
    int id;
  };
  for (const Row& row : std::initializer_list<Row>{
           {"P = 2*pi*T*N*Convert(rpm, Hz)", {{"P", "W"}, {"T", "N-m"}, {"N", "rpm"}}, 0},
           {"P = T*N*Convert(rpm, Hz)", {{"P", "W"}, {"T", "N-m"}, {"N", "rpm"}}, 0},
           {"P = dp*V_d*N*Convert(rpm, Hz)", {{"P", "W"}, {"dp", "Pa"}, {"V_d", "m^3"}, {"N", "rpm"}}, 0},
           {"P = T*N*Convert(rpm, rad/s)", {{"P", "W"}, {"T", "N-m"}, {"N", "rpm"}}, 0},
           {"P = T*N*Convert(rpm, rad/s)", {{"P", "kW"}, {"T", "N-m"}, {"N", "rpm"}}, 100},
           {"P = T*N*Convert(rpm, Hz)", {{"P", "kW"}, {"T", "N-m"}, {"N", "rpm"}}, 100},
       }) {
    e = Compile(row.text, row.units);
    EXPECT_EQ(Check(e), row.id) << row.text << ": " << StoredMessageText;
  }
  e = Compile("E = T*theta", {{"E", "J"}, {"T", "N-m"}, {"theta", "deg"}});
  EXPECT_EQ(Check(e), 100);
  EXPECT_NE(StoredMessageText.find("differ by a factor of 57.3"), std::string::npos) << StoredMessageText;
  // Other quantities keep their dimensions: a speed is no length.
  e = Compile("L = N", {{"L", "m"}, {"N", "rpm"}});
  EXPECT_EQ(Check(e), 100);
  EXPECT_NE(StoredMessageText.find("dimension"), std::string::npos) << StoredMessageText;
}

// The units a check offers a variable are remembered from pass to pass only
// while the unit library they were read from stays: a unit added in front
// of the list is the one offered in the next pass, as a check outside any
// pass finds.
TEST_F(CompiledUnitCheckTest, OfferedUnitsFollowTheUnitLibraryFromPassToPass) {
  FormatInfo().DoAutoSetUnits = true;
  EquationRec* e = Compile("x = y", {{"y", "kW-kg/kJ"}});
  const int x = VariableIndexByName("x");
  auto offered = [&](bool inPass) { return OfferedUnits(e, x, inPass); };
  EXPECT_EQ(offered(true), "kg/s");
  const std::vector<UnitDefRec> original = UnitList();
  UnitDefRec flow;
  flow.Name = "flo";
  flow.UCName = "FLO";
  flow.Exponents[kDimM] = 1;
  flow.Exponents[kDimT] = -1;
  flow.Group = "Mass flow ";
  std::vector<UnitDefRec> more{flow};
  more.insert(more.end(), original.begin(), original.end());
  SetUnitList(std::move(more));
  EXPECT_EQ(offered(false), "flo");
  EXPECT_EQ(offered(true), "flo");
  SetUnitList(original);
  EXPECT_EQ(offered(true), "kg/s");
}

// A power of a thousand or more is written with the digit grouping the
// options choose: the units offered in a pass follow the option as a check
// outside any pass does.
TEST_F(CompiledUnitCheckTest, OfferedUnitsFollowTheDigitGroupingFromPassToPass) {
  FormatInfo().DoAutoSetUnits = true;
  EquationRec* e = Compile("x = y", {{"y", "m^1000"}});
  const int x = VariableIndexByName("x");
  auto offered = [&](bool inPass) { return OfferedUnits(e, x, inPass); };
  for (bool grouping : {true, false, true}) {
    FormatInfo().DoThousandsSeparator = grouping;
    const std::string alone = offered(false);
    EXPECT_EQ(offered(true), alone) << "grouping " << grouping;
  }
}

// A power raises the whole product a hyphen joins: the square of a torque in
// N-m is in N^2-m^2, and the equivalent torque of two torques is in N-m.
TEST_F(CompiledUnitCheckTest, PowersOfHyphenatedUnits) {
  EquationRec* e = Compile("B = T^2", {{"B", "N^2-m^2"}, {"T", "N-m"}});
  EXPECT_EQ(Check(e), 0) << StoredMessageText;
  e = Compile("B = T^2", {{"B", "N-m^2"}, {"T", "N-m"}});
  EXPECT_EQ(Check(e), 100);
  e = Compile("T_e = sqrt(M^2 + T^2)", {{"T_e", "N-m"}, {"M", "N-m"}, {"T", "N-m"}});
  EXPECT_EQ(Check(e), 0) << StoredMessageText;
  e = Compile("v2 = v^2", {{"v2", "m^2/s^2"}, {"v", "m/s"}});
  EXPECT_EQ(Check(e), 0) << StoredMessageText;
}

TEST_F(CompiledUnitCheckTest, FunctionRules) {
  UnitInfo().Trig = TrigType::Radians;
  UnitInfo().RDConv = 1;
  EquationRec* e = Compile("y = x + sin(L)", {{"y", ""}, {"x", ""}, {"L", "m"}});
  EXPECT_EQ(Check(e), 100);
  EXPECT_EQ(StoredMessageText, "The argument of sin should be [rad] but its units are [m].");
  e = Compile("y = x + sin(a)", {{"y", ""}, {"x", ""}, {"a", "rad"}});
  EXPECT_EQ(Check(e), 0);
  e = Compile("y = exp(L/L0)", {{"y", ""}, {"L", "m"}, {"L0", "ft"}});
  EXPECT_EQ(Check(e), 100);
  EXPECT_EQ(Placeholder[1], "Exp");
  e = Compile("y = ln(L)", {{"y", ""}, {"L", "m"}});
  EXPECT_EQ(Check(e), 100);
  EXPECT_EQ(Placeholder[3], "m");
  e = Compile("z = max(a, b, c)", {{"z", "m"}, {"a", "m"}, {"b", "s"}, {"c", "m"}});
  EXPECT_EQ(Check(e), kMsgUnitDimensions);
  EXPECT_EQ(Placeholder[1], "b [s]");
  e = Compile("r = sqrt(A)", {{"r", "m"}, {"A", "m^2"}});
  EXPECT_EQ(Check(e), 0);
  e = Compile("y = x^2", {{"y", "m^2"}, {"x", "m"}});
  EXPECT_EQ(Check(e), 0);
  e = Compile("y = x^n", {{"y", "m^2"}, {"x", "m"}, {"n", "s"}});
  EXPECT_EQ(Check(e), 100);
  EXPECT_EQ(Placeholder[1], "s");
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// Copies of a line that fail alike share their verdict within a pass only
// where the message is made of units alone: a message that names a term
// (a variable, a number as written, a quotient) is each copy's own. Each
// verdict, its text and its help context are those the equation gets when
// checked alone, in the check after the compile, and as Check Units and the
// console read it.
// A units text whose exponent is no number names the equation to check,
// whichever messages came before it (they leave their own placeholders).
TEST_F(CompiledUnitCheckTest, AnExponentThatIsNoNumberNamesItsEquation) {
  EquationRec* q1 = Compile("q1 = sin(y)", {{"y", "m"}});
  EquationRec* r = Compile("r = exp(y)", {});
  EquationRec* q2 = Compile("q2 = sin(y)", {});
  EquationRec* c = Compile("c = d + 5[(m)^x]", {});
  ASSERT_TRUE(q1 && r && q2 && c);
  auto message = [](EquationRec* e) {
    ClearError();
    CheckUnits(e, 0, 0, false);
    std::string m = ErrorState > 0 ? LoadMessage(ErrorState) : std::string();
    ClearError();
    return m;
  };
  const std::string alone = message(c);
  EXPECT_NE(alone.find("can not be converted into a number"), std::string::npos) << alone;
  EXPECT_NE(alone.find("Please check the equation c=d+5[(m)^x]"), std::string::npos) << alone;
  const UnitCheckPassScope pass;
  for (EquationRec* e : {q1, r, q2}) message(e);
  EXPECT_EQ(message(c), alone);
}

TEST_F(CompiledUnitCheckTest, FailingCopiesShareOnlyMessagesWithoutNames) {
  std::vector<EquationRec*> eqs;
  for (const char* k : {"1", "2", "3"}) {
    const std::string n(k);
    eqs.push_back(Compile("y" + n + " = sin(x" + n + ")", {{("x" + n).c_str(), ""}}));
    eqs.push_back(Compile("L" + n + " = t" + n, {{("L" + n).c_str(), "m"}, {("t" + n).c_str(), "s"}}));
    eqs.push_back(Compile("z" + n + " = 2 [m]*" + n + " + 3 [s]", {}));
    eqs.push_back(Compile("w" + n + " = exp(a" + n + "/b" + n + ")",
                          {{("a" + n).c_str(), "m"}, {("b" + n).c_str(), "ft"}}));
  }
  for (EquationRec* e : eqs) ASSERT_NE(e, nullptr);
  struct Verdict {
    int id = 0;
    std::string message;
    int help = 0;
    bool operator==(const Verdict&) const = default;
  };
  auto check = [&](EquationRec* e, int help) {
    ClearError();
    CheckUnits(e, help, 0, false);
    Verdict v{ErrorState, ErrorState > 0 ? LoadMessage(ErrorState) : std::string(), MessageHelpContext};
    ClearError();
    return v;
  };
  std::vector<Verdict> alone;
  for (EquationRec* e : eqs) alone.push_back(check(e, 259));
  EXPECT_EQ(alone[0].message, "The argument of sin should be [deg] but its units are [dim].");
  EXPECT_EQ(alone[4].message, alone[0].message);
  EXPECT_EQ(alone[1].message, "The dimensions of L1 [m] and t1 [s] are inconsistent.");
  EXPECT_EQ(alone[5].message, "The dimensions of L2 [m] and t2 [s] are inconsistent.");
  EXPECT_NE(alone[2].message.find("2 * 1 [m]"), std::string::npos) << alone[2].message;
  EXPECT_NE(alone[6].message.find("2 * 2 [m]"), std::string::npos) << alone[6].message;
  EXPECT_NE(alone[3].message.find("a1/b1"), std::string::npos) << alone[3].message;
  EXPECT_NE(alone[7].message.find("a2/b2"), std::string::npos) << alone[7].message;
  for (const Verdict& v : alone) EXPECT_EQ(v.id, 100) << v.message;
  // In a pass, with the help contexts of the check after the compile and of
  // Check Units in turn (the first check of each key is made at the other).
  for (const int help : {0, 259}) {
    const UnitCheckPassScope pass;
    for (std::size_t k = 0; k < eqs.size(); ++k) {
      const int other = 259 - help;
      if (k < 4) check(eqs[k], other);
      Verdict v = check(eqs[k], help);
      Verdict expected = check(eqs[k], help);
      EXPECT_EQ(v.message, alone[k].message) << k;
      EXPECT_EQ(v, expected) << k;
    }
  }
  // The check after the compile keeps the verdicts; Check Units reads them.
  FormatInfo().AutoCheckUnits = true;
  EXPECT_EQ(CheckUnitsAfterCompile(), static_cast<int>(eqs.size()));
  {
    const UnitCheckPassScope pass;
    for (std::size_t k = 0; k < eqs.size(); ++k) {
      std::string message;
      EXPECT_EQ(EquationUnitVerdict(*eqs[k], 259, message), 100) << k;
      EXPECT_EQ(message, alone[k].message) << k;
    }
  }
  FormatInfo().AutoCheckUnits = false;
}

TEST_F(CompiledUnitCheckTest, CheckAfterCompileMarksEquations) {
  Compile("L1 = L2", {{"L1", "m"}, {"L2", "ft"}});
  Compile("L3 = L1 + L4", {{"L3", "m"}, {"L4", "m"}});
  Compile("L4 = L1", {{"L4", "m"}});
  ASSERT_EQ(MainBlock().NEqns(), 3);
  FormatInfo().AutoCheckUnits = true;
  SetError(kMsgTableValueRow);  // an error of the compilation is kept
  EXPECT_EQ(CheckUnitsAfterCompile(), 1);
  EXPECT_EQ(ErrorState, kMsgTableValueRow);
  EXPECT_EQ(MainBlock().Equations[0]->UnitsOK, 100);
  EXPECT_EQ(MainBlock().Equations[1]->UnitsOK, 0);
  EXPECT_EQ(MainBlock().Equations[2]->UnitsOK, 0);
  ClearError();
  FormatInfo().AutoCheckUnits = false;
  EXPECT_EQ(CheckUnitsAfterCompile(), 0);
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// Damaged or unexpected token code never makes the check read outside its
// stack or the equation's arrays.
TEST_F(UnitCheckTest, ArbitraryTokenCodeIsSafe) {
  int x = NewVar("x", "m");
  NewVar("y", "C");
  NewVar("s$", "");
  MainBlock().Var(3).isStringVar = true;
  auto obj = std::make_unique<PropertyObject>();
  const int32_t pool[] = {tok::Const, tok::Var, tok::RoutineVar, tok::StrConst, tok::TableRunNo,
                          tok::NamedConst, tok::ImagUnit, tok::ImagVar, tok::EndOfCode, 4, 5, 6, 7,
                          8, 9, 10, 11, 199, 200, 201, 202, 204, 208, 209, 214, 217, 225, 228, 231,
                          233, 234, 235, 238, 241, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252,
                          253};
  uint32_t seed = 12345;
  auto next = [&]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int round = 0; round < 3000; ++round) {
    EquationRec e;
    int len = 1 + static_cast<int>(next() % 24);
    for (int i = 0; i < len; ++i) {
      int32_t t = pool[next() % (sizeof(pool) / sizeof(pool[0]))];
      e.PolArray.push_back(t);
      if (tok::HasArgWord(t)) e.PolArray.push_back(static_cast<int32_t>(next() % 5) - 1);
    }
    int ncons = static_cast<int>(next() % 4);
    for (int i = 0; i < ncons; ++i) {
      e.ConArray.push_back(static_cast<double>(next() % 7) - 1);
      e.ConUnitsArray.push_back(i == 0 ? InternString("m") : 0);
    }
    e.StrArray.push_back(InternString("kg") + 216006);
    auto p = std::make_unique<PropertyObject>();
    p->CodeCharNo = 209;
    p->NIndVar = static_cast<int>(next() % 4);
    p->VarType = {1, 2, 3};
    e.PropFuncs.push_back(std::move(p));
    e.CallBlockNo = static_cast<int32_t>(next() % 3);
    ClearError();
    CheckUnits(&e, 0, static_cast<int>(next() % 2), false);
  }
  (void)x;
  ClearError();
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// A routine table of one function F(L) and a routine with a $-result.
class FakeRoutines : public UnitCheckServices {
 public:
  int RoutineCount() override { return 1; }
  bool Routine(int routineNo, UnitCheckRoutine& out) override {
    if (routineNo != 1) return false;
    out = routine;
    return true;
  }
  UnitCheckRoutine routine;
};

TEST_F(UnitCheckTest, UserFunctionParameters) {
  FakeRoutines fake;
  fake.routine.Name = "F";
  fake.routine.UCName = "F";
  fake.routine.NIns = 1;
  fake.routine.InCall = true;
  fake.routine.Params = {{"F", "m", 1, false, false}, {"L", "m", 1, false, false}};
  InstallUnitCheckServices(&fake);
  int y = NewVar("y", "m"), x = NewVar("x", "ft");
  auto makeEq = [&]() {
    Eq({tok::Var, y, tok::Var, x, tok::Const, tok::UserFunction, tok::Equal}, {1});
    FunctionRefRec ref;
    ref.FuncName = "F";
    ref.NIns = 1;
    ref.NActualArgs = 1;
    ref.ArgCount = {1, 9999};
    eqn.FuncRefs.push_back(ref);
  };
  makeEq();
  EXPECT_EQ(Check(), 100);
  EXPECT_EQ(Placeholder[1], "parameter L in Function F [m]");
  EXPECT_EQ(Placeholder[2], "the units provided to this Function [ft]");
  MainBlock().Var(x).Units = "kg";
  EXPECT_EQ(Check(), 100);
  EXPECT_EQ(StoredMessageText,
            "The units of parameter L in Function F are m but the units provided in the calling "
            "program are kg.");
  fake.routine.Params[1].Units = "ANY";
  EXPECT_EQ(Check(), 0);
  fake.routine.Params[1].Units = "m";
  MainBlock().Var(x).Units = "m";
  EXPECT_EQ(Check(), 0);
  MainBlock().Var(y).Units = "s";  // the result's units reach the equal sign
  EXPECT_EQ(Check(), 100);
  fake.routine.InCall = false;  // never run since compiling: no verdict
  EXPECT_EQ(Check(), 0);
}

TEST_F(UnitCheckTest, SubProgramParametersAndArrayElements) {
  // r = S(a, k, 1): SUBPROGRAM S(x, k : y), the output number on top.
  int a = NewVar("a", "ft"), k = NewVar("k", ""), r = NewVar("r", "s");
  auto sub = std::make_unique<BlockRec>();
  sub->Name = "S";
  sub->Tag = 1;
  sub->isSubProgram = true;
  VariableRec vx;
  vx.Name = "x";
  vx.Units = "m";
  VariableRec vk;
  vk.Name = "k";
  VariableRec vy;
  vy.Name = "y";
  vy.Units = "s";
  sub->Variable = {vx, vk, vy};
  sub->NIns = 2;
  sub->NOuts = 1;
  sub->VarNoIns = {1, 2, 3};  // the inputs, then the outputs
  sub->VarNoOuts = {3};
  Blocks().blocks.push_back(std::move(sub));
  int subNo = static_cast<int>(Blocks().blocks.size()) - 1;
  Eq({tok::Var, r, tok::Var, a, tok::Var, k, tok::Const, tok::CallBlock, tok::Equal}, {1});
  eqn.CallBlockNo = subNo;
  EXPECT_EQ(Check(), 100);
  EXPECT_EQ(Placeholder[1], "parameter x in SubProgram S [m]");
  EXPECT_EQ(&CurrentBlock(), &MainBlock());
  MainBlock().Var(a).Units = "m";
  EXPECT_EQ(Check(), 0);  // the output's units, s, meet r's
  MainBlock().Var(r).Units = "kg";
  EXPECT_NE(Check(), 0);
  EXPECT_NE(StoredMessageText.find("y"), std::string::npos) << StoredMessageText;
  MainBlock().Var(r).Units = "s";
  MainBlock().Var(a).Units = "kg";
  EXPECT_EQ(Check(), 100);
  EXPECT_NE(StoredMessageText.find("parameter x in SubProgram S are m"), std::string::npos);

  // y = X[i] with X[2] in m.
  int y = NewVar("yy", "ft"), i = NewVar("i", "", 2);
  NewVar("X[2]", "m");
  Eq({tok::Var, y, tok::Const, tok::StrConst, tok::Var, i, tok::Const, tok::ArrayElmt, tok::Equal},
     {0, 2}, {}, {"X"});
  EXPECT_EQ(Check(), 100);
  EXPECT_EQ(Placeholder[2], "X[2] [m]");
  MainBlock().Var(i).Value = 3;
  EXPECT_EQ(Check(), 321);
  EXPECT_EQ(Placeholder[1], "X[3]");
}

TEST_F(UnitCheckTest, PropertyResultsWithSelectors) {
  UnitInfo().Units = UnitType::SI;
  UnitInfo().Specific = SpecificType::Mass;
  int rho = NewVar("rho", "kg/m^3"), t = NewVar("T", "C"), p = NewVar("P", "kPa");
  // rho = Density(Water, T=T, P=P): code 214 with selector 2 below the inputs.
  Eq({tok::Var, rho, tok::Const, tok::Var, t, tok::Var, p, tok::StrConst, tok::PropVolume, tok::Equal},
     {2}, {}, {"Water"});
  auto obj = std::make_unique<PropertyObject>();
  obj->CodeCharNo = tok::PropVolume;
  obj->NIndVar = 2;
  obj->VarType = {1, 2, 0};
  eqn.PropFuncs.push_back(std::move(obj));
  EXPECT_EQ(Check(), 0);
  MainBlock().Var(rho).Units = "m^3/kg";
  EXPECT_EQ(Check(), 100);
  EXPECT_NE(StoredMessageText.find("Density [kg/m^3]"), std::string::npos);
  // The pressure in bar against kPa expected.
  MainBlock().Var(rho).Units = "kg/m^3";
  MainBlock().Var(p).Units = "bar";
  EXPECT_EQ(Check(), 100);
  EXPECT_EQ(Placeholder[2], "pressure");
  EXPECT_EQ(Placeholder[3], "kPa");
}

TEST_F(UnitCheckTest, SaturationCallsTakeTheirSelectorOffTheStack) {
  // Ps = P_sat(Water, T=T): code 218 with selector 2; the selector is no input.
  UnitInfo().Units = UnitType::SI;
  int ps = NewVar("Ps", "kPa"), t = NewVar("T", "C");
  Eq({tok::Var, ps, tok::Const, tok::Var, t, tok::StrConst, tok::PropSat, tok::Equal}, {2}, {}, {"Water"});
  auto obj = std::make_unique<PropertyObject>();
  obj->CodeCharNo = tok::PropSat;
  obj->NIndVar = 1;
  obj->VarType = {1, 0, 0};
  eqn.PropFuncs.push_back(std::move(obj));
  EXPECT_EQ(Check(), 0) << StoredMessageText;
}

}  // namespace
}  // namespace zor
namespace zor {
namespace {

// A variable set to a number, a temperature conversion or a number times a
// conversion factor takes the units they name, whatever the sign of the
// number; one set to a number divided by a conversion factor takes none.
TEST_F(CompiledUnitCheckTest, AssignedConstantsGiveUnitsWhateverTheirSign) {
  struct Case {
    const char* text;
    const char* var;
    const char* units;
  } cases[] = {
      {"a = ConvertTemp(C, F, 40)", "a", "F"},   {"b = ConvertTemp(C, F, -40)", "b", "F"},
      {"c = ConvertTemp(F, K, -500)", "c", "K"}, {"d = -3 [m]", "d", "m"},
      {"g = 3*Convert(ft, m)", "g", "m"},         {"h = -3*Convert(ft, m)", "h", "m"},
      {"k = -(-2 [kPa])", "k", "kPa"},
      // Divided by a conversion factor: not in the unit converted to.
      {"n = 3/Convert(ft, m)", "n", ""},         {"p = -3/Convert(ft, m)", "p", ""},
  };
  for (const Case& c : cases) {
    Compile(c.text, {});
    const int k = VariableIndexByName(c.var);
    ASSERT_GT(k, 0) << c.text;
    EXPECT_EQ(MainBlock().Var(k).Units, c.units) << c.text;
  }
}

}  // namespace
}  // namespace zor
