// The Function Information model: function classes, property functions with
// their units and independent properties, and the example calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/catalogue.h"
#include "core/charsets.h"
#include "core/options.h"
#include "equations/routines.h"
#include "solver/text_test_fixture.h"
#include "windows/equations/funcinfo/funcinfo.h"

namespace zor {
namespace {

std::vector<std::string> Texts(const std::vector<FuncInfoItem>& items) {
  std::vector<std::string> t;
  for (const FuncInfoItem& i : items) t.push_back(i.Text);
  return t;
}

std::vector<int> Codes(const IPBox& b) {
  std::vector<int> c;
  for (const FuncInfoItem& i : b.Items) c.push_back(i.Object);
  return c;
}

class FuncInfoTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    units_ = UnitInfo();
    UnitInfo() = UnitInfoRec{};
    sep_ = ListSeparator;
    dec_ = DecimalSeparator;
  }
  void TearDown() override {
    UnitInfo() = units_;
    ListSeparator = sep_;
    DecimalSeparator = dec_;
    EquationTextTest::TearDown();
  }
  // Opens the property category on a family and a substance and function.
  void Property(FuncInfoModel& m, SubstanceFamily f, const std::string& subst, const std::string& func) {
    m.ShowCategory(FuncInfoCategory::Properties);
    m.SetFamily(f);
    const int s = m.SubstanceIndex(subst);
    ASSERT_GE(s, 0) << subst;
    m.SelectSubstance(s);
    const int k = m.FunctionIndex(func);
    ASSERT_GE(k, 0) << func;
    m.SelectFunction(k);
  }
  UnitInfoRec units_;
  char sep_ = ',', dec_ = '.';
};

TEST_F(FuncInfoTest, MathFunctionsByClassWithTheirTemplates) {
  FuncInfoModel m;
  m.Activate();
  ASSERT_EQ(m.Classes().size(), 16u);
  EXPECT_EQ(m.Functions().size(), 139u);
  m.SelectClass(6);
  auto economic = Texts(m.Functions());
  std::sort(economic.begin(), economic.end());
  EXPECT_EQ(economic, (std::vector<std::string>{"PWF", "P_1f", "P_2f"}));
  for (int c : {1, 3}) {
    m.SelectClass(c);
    const auto t = Texts(m.Functions());
    EXPECT_NE(std::find(t.begin(), t.end(), "ABS"), t.end()) << c;
  }
  m.SelectClass(0);
  ListSeparator = ';';
  for (size_t i = 0; i < m.Functions().size(); ++i)
    if (m.Functions()[i].Text == "AVERAGE") m.SelectFunction(static_cast<int>(i));
  EXPECT_EQ(m.Example(), "x=Average(Value1;Value2;Value3;...)");
  // The next showing reopens the class and the selection.
  m.SelectClass(12);
  m.SelectFunction(3);
  m.Deactivate();
  FuncInfoModel again;
  again.Activate();
  EXPECT_EQ(again.SelectedClass(), 12);
  EXPECT_EQ(again.SelectedFunction(), 3);
}

TEST_F(FuncInfoTest, PropertyFunctionsCarryTheUnitsInEffect) {
  FuncInfoModel m;
  Property(m, SubstanceFamily::RealFluids, "Water", "Enthalpy");
  const auto t = Texts(m.Functions());
  auto has = [&](const std::string& s) { return std::find(t.begin(), t.end(), s) != t.end(); };
  EXPECT_TRUE(has("Enthalpy [kJ/kg]"));
  EXPECT_TRUE(has("Quality [-]"));
  EXPECT_TRUE(has("Pressure [kPa]"));
  EXPECT_TRUE(has("Phase$ "));
  for (const std::string& s : t) EXPECT_EQ(s.find("isIdealGas"), std::string::npos);
  for (const FuncInfoItem& s : m.Substances()) EXPECT_EQ(s.Text.find("_MH"), std::string::npos) << s.Text;

  UnitInfo().EUnits = EnergyType::Joule;
  UnitInfo().Specific = SpecificType::Molar;
  EXPECT_EQ(PropFuncUnits(8), " [J/kgmol-K]");
  Property(m, SubstanceFamily::RealFluids, "Water", "Entropy");
  EXPECT_EQ(m.Functions()[static_cast<size_t>(m.SelectedFunction())].Text, "Entropy  [J/kgmol-K]");
  UnitInfo() = UnitInfoRec{};
  UnitInfo().Units = UnitType::Eng;
  UnitInfo().PUnits = PUnitType::baratm;
  EXPECT_EQ(PropFuncUnits(3), "[atm]");
  UnitInfo().PUnits = PUnitType::kP;
  EXPECT_EQ(PropFuncUnits(3), "[psia]");

  // NASA species list only their functions.
  FuncInfoModel n;
  n.ShowCategory(FuncInfoCategory::Properties);
  n.SetFamily(SubstanceFamily::Nasa);
  for (const FuncInfoItem& f : n.Functions()) EXPECT_TRUE(PropertyFunctionSlot(f.Object).NasaSpecies) << f.Text;
}

TEST_F(FuncInfoTest, IndependentPropertiesFollowFunctionAndFamily) {
  FuncInfoModel m;
  Property(m, SubstanceFamily::RealFluids, "Water", "Enthalpy");
  EXPECT_EQ(Codes(m.Box1()), (std::vector<int>{1, 2, 3, 4, 6, 7}));
  EXPECT_EQ(Codes(m.Box2()), Codes(m.Box1()));
  EXPECT_EQ(m.Box2().SelectedCode(), 2);

  Property(m, SubstanceFamily::RealFluids, "Water", "Quality");
  const std::vector<int> second = Codes(m.Box2());
  EXPECT_EQ(std::count(second.begin(), second.end(), 2), 0);
  EXPECT_EQ(m.Box2().SelectedCode(), 5);

  Property(m, SubstanceFamily::RealFluids, "Water", "T_sat");
  EXPECT_EQ(Codes(m.Box1()), std::vector<int>{2});
  EXPECT_FALSE(m.Box1().Enabled);
  EXPECT_FALSE(m.Box2().Visible);
  Property(m, SubstanceFamily::RealFluids, "Water", "P_sat");
  EXPECT_EQ(Codes(m.Box1()), std::vector<int>{1});
  Property(m, SubstanceFamily::RealFluids, "Water", "Enthalpy_vaporization");
  EXPECT_EQ(Codes(m.Box1()), (std::vector<int>{1, 2}));
  EXPECT_TRUE(m.Box1().Enabled);

  Property(m, SubstanceFamily::MoistAir, "AirH2O", "Enthalpy");
  EXPECT_EQ(Codes(m.Box1()), std::vector<int>{1});
  EXPECT_EQ(Codes(m.Box2()), (std::vector<int>{8, 9, 10, 11}));
  EXPECT_EQ(m.Box2().SelectedCode(), 9);

  // The same property in both boxes moves the other box on, from last to first.
  Property(m, SubstanceFamily::RealFluids, "Water", "Enthalpy");
  m.SelectIndependent(2, 5);
  m.SelectIndependent(1, 5);
  EXPECT_EQ(m.Box2().Selected, 0);
}

TEST_F(FuncInfoTest, PropertyExamples) {
  FuncInfoModel m;
  Property(m, SubstanceFamily::RealFluids, "Water", "Temperature");
  // P and h: pressure is first in box 1, enthalpy is chosen in box 2.
  for (size_t i = 0; i < m.Box2().Items.size(); ++i)
    if (m.Box2().Items[i].Object == 5) m.SelectIndependent(2, static_cast<int>(i));
  m.SelectIndependent(1, 0);
  EXPECT_EQ(m.Example(), "T=Temperature(Water,P=P,h=h)");
  m.IndexText = "1";
  m.SetExample();
  EXPECT_EQ(m.Example(), "T1=Temperature(Water,P=P1,h=h1)");
  m.IndexText.clear();

  Property(m, SubstanceFamily::Brines, "EG", "Enthalpy");
  EXPECT_EQ(m.Example(), "h=Enthalpy(EG,T=T,C=C,P=P)");
  DecimalSeparator = ',';
  m.SetExample();
  EXPECT_EQ(m.Example(), "h=Enthalpy(EG;T=T;C=C;P=P)");
  DecimalSeparator = '.';

  ListSeparator = ';';
  Property(m, SubstanceFamily::MoistAir, "AirH2O", "Enthalpy");
  EXPECT_EQ(m.Example().substr(m.Example().size() - 6), ";P=P1)") << m.Example();
  ListSeparator = ',';

  Property(m, SubstanceFamily::IdealGases, "N2", "Entropy");
  EXPECT_FALSE(m.IndependentGroupVisible());
  EXPECT_EQ(m.Example(), "s=Entropy(N2,T=T,P=P)");
  EXPECT_EQ(QuoteSubstanceName("R-134a"), "'R-134a'");
}

TEST_F(FuncInfoTest, LibraryRoutinesAndPaste) {
  ASSERT_EQ(Compile("FUNCTION Area(d)\n Area := pi*d^2/4\nEND\nPROCEDURE Flow(a,b:c)\n c := a*b\nEND\nx = Area(2)\n"), 0);
  for (int n = 1; n <= RoutineCount(); ++n)
    if (FuncProcRec* r = Routine(n); r != nullptr) {
      r->FromLibrary = true;
      r->LibraryFile = "/lib/pipes.lib";
    }
  FuncInfoModel m;
  m.Activate();
  ASSERT_TRUE(m.LibraryAvailable());
  m.ShowCategory(FuncInfoCategory::Library);
  ASSERT_EQ(m.Tree().size(), 1u);
  EXPECT_EQ(m.Tree()[0].Text, "pipes.lib");
  ASSERT_EQ(m.Tree()[0].Children.size(), 2u);
  for (const FuncInfoNode& n : m.Tree()[0].Children) {
    m.SelectNode(n.Data);
    if (n.Text == "Area") EXPECT_EQ(m.Example(), "Area(d)");
    if (n.Text == "Flow") EXPECT_EQ(m.Example(), "CALL Flow(a,b:c)");
    EXPECT_TRUE(m.ViewEnabled());
    EXPECT_EQ(m.ViewFileName(), "/lib/pipes.lib");
  }
  editor.SetText("x = 1\n");
  editor.Select(6, 6);
  m.Paste();
  EXPECT_EQ(editor.Text(), "x = 1\nCALL Flow(a,b:c)");
}

}  // namespace
}  // namespace zor
