// The Function Information model: function classes, property functions with
// their units and independent properties, and the example calls.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <stdexcept>

#include "core/catalogue.h"
#include "core/charsets.h"
#include "core/options.h"
#include "core/paths.h"
#include "equations/routines.h"
#include "solver/outside_calls.h"
#include "solver/outside_compile.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"
#include "solver/text_test_fixture.h"
#include "windows/equations/funcinfo/funcinfo.h"

namespace zor {
namespace {

// Drives a FuncInfoModel the way its window would: a category is shown, a class, family,
// substance, function or tree node is selected, and the lists and example text are read back. The
// fixture saves the global units and separators, resets the remembered selection, and removes the
// routines and files a test added. Tests that need libraries, materials or outside routines put
// them in place before the model is activated, while changes to separators or units are followed
// by a new selection or SetExample, which rebuilds the text.
std::vector<std::string> Texts(const std::vector<FuncInfoItem>& items) {
  std::vector<std::string> t;
  for (const FuncInfoItem& i : items) t.push_back(i.Text);
  return t;
}

// Keeps the order of the box, so comparing the result checks the order of the properties as well
// as which ones are offered.
std::vector<int> Codes(const IPBox& b) {
  std::vector<int> c;
  for (const FuncInfoItem& i : b.Items) c.push_back(i.Object);
  return c;
}

class FuncInfoTest : public testing_support::EquationTextTest {
 protected:
  // Units are set to their defaults because expected texts such as "[kJ/kg]" depend on them. The
  // separators are only saved: the tests count on ',' and '.' being in effect at the start.
  void SetUp() override {
    EquationTextTest::SetUp();
    units_ = UnitInfo();
    UnitInfo() = UnitInfoRec{};
    sep_ = ListSeparator;
    dec_ = DecimalSeparator;
    ResetFuncInfoState();
  }
  void TearDown() override {
    UnitInfo() = units_;
    ListSeparator = sep_;
    DecimalSeparator = dec_;
    // The remembered category and selection outlive a model, so they are reset here too, or they
    // would carry over into the next test.
    ResetFuncInfoState();
    // Only the routines a test added go; the program's own stay.
    std::erase_if(OutsideFunctions(), [](const auto& f) { return f->Name == "MYFUNC"; });
    std::erase_if(OutsideRoutines(), [](const auto& r) {
      return r->Name == "SILENT" || r->Name == "THROWS" || r->Name == "COUNT" || (r->Name == "CURVEFIT1D" && !r->Builtin);
    });
    // scratch_ stays empty unless the test called Scratch(), and then there is no folder to
    // remove.
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_);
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
  // A material file with columns T and the given columns: each a name and
  // its values by row (-1 leaves the cell empty).
  void Material(const std::string& folder, const std::string& name,
                const std::vector<std::pair<std::string, std::vector<double>>>& cols) {
    std::filesystem::create_directories(folder);
    // The row count comes from the first column, so every other column needs at least as many
    // values; they are indexed without a check.
    const int rows = static_cast<int>(cols.empty() ? 1 : cols[0].second.size());
    TableRec* t = NewTable(kTableLookup, rows, static_cast<int>(cols.size()) + 1, name);
    t->Columns[0].Title = "T\rK";
    // The temperatures are 300, 350, 400 and so on, as r starts at 1.
    for (int r = 1; r <= rows; ++r) t->SetCell(r, 1, 250.0 + 50 * r);
    for (size_t c = 0; c < cols.size(); ++c) {
      // Columns is zero-based with T at 0, while SetCell counts from 1: cols[0] has its title in
      // Columns[1] and its values in cell column 2.
      t->Columns[c + 1].Title = cols[c].first;
      for (int r = 1; r <= rows; ++r)
        if (const double v = cols[c].second[static_cast<size_t>(r - 1)]; v != -1) t->SetCell(r, static_cast<int>(c) + 2, v);
    }
    // The string is built from a begin and end pair, so zero bytes in the encoded table are kept.
    const std::vector<uint8_t> b = EncodeLktFile(*t);
    WriteBytes(folder + "/" + name + ".LKT", std::string(b.begin(), b.end()));
  }
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    // Binary mode keeps newline bytes as they are. The stream is a temporary and closes at the end
    // of the statement, so the file is complete when the call returns.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Created on first use. The process id in the name keeps test processes running side by side out
  // of each other's folder.
  std::string Scratch() {
    if (scratch_.empty()) {
      scratch_ = (std::filesystem::temp_directory_path() / ("funcinfo_" + std::to_string(::getpid()))).string();
      std::filesystem::create_directories(scratch_);
    }
    return scratch_;
  }
  UnitInfoRec units_;
  char sep_ = ',', dec_ = '.';
  std::string scratch_;
};

TEST_F(FuncInfoTest, MathFunctionsByClassWithTheirTemplates) {
  FuncInfoModel m;
  m.Activate();
  ASSERT_EQ(m.Classes().size(), 16u);
  EXPECT_EQ(m.Functions().size(), 139u);
  m.SelectClass(6);
  auto economic = Texts(m.Functions());
  // Sorted first, so the test fixes which functions the class holds but not their order.
  std::sort(economic.begin(), economic.end());
  EXPECT_EQ(economic, (std::vector<std::string>{"PWF", "P_1f", "P_2f"}));
  // One function can belong to several classes: ABS has to turn up in both.
  for (int c : {1, 3}) {
    m.SelectClass(c);
    const auto t = Texts(m.Functions());
    EXPECT_NE(std::find(t.begin(), t.end(), "ABS"), t.end()) << c;
  }
  m.SelectClass(0);
  // Set before the selection, since selecting a function builds the example; the separators in the
  // template then come out as ';'.
  ListSeparator = ';';
  for (size_t i = 0; i < m.Functions().size(); ++i)
    if (m.Functions()[i].Text == "AVERAGE") m.SelectFunction(static_cast<int>(i));
  EXPECT_EQ(m.Example(), "x=Average(Value1;Value2;Value3;...)");
  // The next showing reopens the class and the selection.
  m.SelectClass(12);
  m.SelectFunction(3);
  m.Deactivate();
  // A second, separate model: the class and selection can reach it only through state kept outside
  // both.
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
  // This unit text starts with a blank of its own, while the pressure text below does not. The
  // list puts another blank between name and units, which is why "Entropy  [J/kgmol-K]" has two.
  EXPECT_EQ(PropFuncUnits(8), " [J/kgmol-K]");
  // The function list is filled again here, so that its texts pick up the units changed above.
  Property(m, SubstanceFamily::RealFluids, "Water", "Entropy");
  EXPECT_EQ(m.Functions()[static_cast<size_t>(m.SelectedFunction())].Text, "Entropy  [J/kgmol-K]");
  // Back to the defaults first, so that joules and the molar basis do not carry over into the
  // English checks.
  UnitInfo() = UnitInfoRec{};
  UnitInfo().Units = UnitType::Eng;
  // The same pressure setting reads differently by unit system: under English units baratm gives
  // atm and kP gives psia.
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
  // Code 5 is enthalpy, the result itself, and so is missing from the properties it can be
  // computed from.
  EXPECT_EQ(Codes(m.Box1()), (std::vector<int>{1, 2, 3, 4, 6, 7}));
  EXPECT_EQ(Codes(m.Box2()), Codes(m.Box1()));
  EXPECT_EQ(m.Box2().SelectedCode(), 2);

  Property(m, SubstanceFamily::RealFluids, "Water", "Quality");
  const std::vector<int> second = Codes(m.Box2());
  // Pressure, code 2, is not offered in the second box for Quality, so the selection has to rest
  // on another property, here code 5.
  EXPECT_EQ(std::count(second.begin(), second.end(), 2), 0);
  EXPECT_EQ(m.Box2().SelectedCode(), 5);

  Property(m, SubstanceFamily::RealFluids, "Water", "T_sat");
  EXPECT_EQ(Codes(m.Box1()), std::vector<int>{2});
  // With a single possible property there is nothing to choose: the first box is disabled and the
  // second hidden. Enthalpy_vaporization below accepts temperature or pressure, so its box is
  // enabled.
  EXPECT_FALSE(m.Box1().Enabled);
  EXPECT_FALSE(m.Box2().Visible);
  Property(m, SubstanceFamily::RealFluids, "Water", "P_sat");
  EXPECT_EQ(Codes(m.Box1()), std::vector<int>{1});
  Property(m, SubstanceFamily::RealFluids, "Water", "Enthalpy_vaporization");
  EXPECT_EQ(Codes(m.Box1()), (std::vector<int>{1, 2}));
  EXPECT_TRUE(m.Box1().Enabled);

  Property(m, SubstanceFamily::MoistAir, "AirH2O", "Enthalpy");
  // For moist air the first box is fixed to temperature, and the second offers codes 8 to 11 and
  // starts on 9.
  EXPECT_EQ(Codes(m.Box1()), std::vector<int>{1});
  EXPECT_EQ(Codes(m.Box2()), (std::vector<int>{8, 9, 10, 11}));
  EXPECT_EQ(m.Box2().SelectedCode(), 9);

  // The same property in both boxes moves the other box on, from last to first.
  Property(m, SubstanceFamily::RealFluids, "Water", "Enthalpy");
  // Both boxes hold the same six properties. Box 2 is put on row 5, the last; choosing row 5 in
  // box 1 then collides with it, and box 2 wraps round to row 0.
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
  // IndexText is a plain field, so the example changes only once SetExample is called. The index
  // goes to the variables and not to the argument labels: P=P becomes P=P1.
  m.IndexText = "1";
  m.SetExample();
  EXPECT_EQ(m.Example(), "T1=Temperature(Water,P=P1,h=h1)");
  m.IndexText.clear();

  Property(m, SubstanceFamily::Brines, "EG", "Enthalpy");
  EXPECT_EQ(m.Example(), "h=Enthalpy(EG,T=T,C=C,P=P)");
  // A decimal comma alone is enough to turn the list separators into ';', although ListSeparator
  // is still ','.
  DecimalSeparator = ',';
  m.SetExample();
  EXPECT_EQ(m.Example(), "h=Enthalpy(EG;T=T;C=C;P=P)");
  DecimalSeparator = '.';

  ListSeparator = ';';
  Property(m, SubstanceFamily::MoistAir, "AirH2O", "Enthalpy");
  // Compares the last six characters only. The pressure variable is P1 here even though IndexText
  // is empty.
  EXPECT_EQ(m.Example().substr(m.Example().size() - 6), ";P=P1)") << m.Example();
  ListSeparator = ',';

  Property(m, SubstanceFamily::IdealGases, "N2", "Entropy");
  // The choice of independent properties is hidden, yet the example still has to name both
  // temperature and pressure.
  EXPECT_FALSE(m.IndependentGroupVisible());
  EXPECT_EQ(m.Example(), "s=Entropy(N2,T=T,P=P)");
  EXPECT_EQ(QuoteSubstanceName("R-134a"), "'R-134a'");

  // A NASA species with a comma in its name keeps it under ';' separators.
  ListSeparator = ';';
  Property(m, SubstanceFamily::Nasa, "B2H3,db", "Enthalpy");
  EXPECT_EQ(m.Example(), "h=Enthalpy('B2H3,db';T=T)");
  EXPECT_GT(m.Substances().size(), 1000u);  // every species of the data file
  ListSeparator = ',';
}

TEST_F(FuncInfoTest, LibraryRoutinesAndPaste) {
  // Compile returns 0 on success. Both routines start out as part of the equations text and are
  // marked below as coming from a library.
  ASSERT_EQ(Compile("FUNCTION Area(d)\n Area := pi*d^2/4\nEND\nPROCEDURE Flow(a,b:c)\n c := a*b\nEND\nx = Area(2)\n"), 0);
  for (int n = 1; n <= RoutineCount(); ++n)
    if (FuncProcRec* r = Routine(n); r != nullptr) {
      // The marks are set before the model is activated, as the library tree groups routines by
      // their LibraryFile.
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
    // A function's example is the bare call, while a procedure's starts with CALL.
    EXPECT_EQ(m.Example(), n.Text == "Area" ? "Area(d)" : "CALL Flow(a,b:c)") << n.Text;
    EXPECT_TRUE(m.ViewEnabled());
    EXPECT_EQ(m.ViewFileName(), "/lib/pipes.lib");
  }
  editor.SetText("x = 1\n");
  // Position 6 is the end of "x = 1\n", so the paste lands on the empty second line. The loop
  // above ended on Flow, whose example is therefore the one pasted.
  editor.Select(6, 6);
  m.Paste();
  EXPECT_EQ(editor.Text(), "x = 1\nCALL Flow(a,b:c)");
}

TEST_F(FuncInfoTest, IncompressiblePropertiesFromTheMessageTable) {
  const std::vector<IncompressiblePropertyRec> props = IncompressibleProperties();
  ASSERT_EQ(props.size(), 31u);
  // A missing name is recorded as a failure and yields an empty record, so the remaining checks
  // still run.
  auto find = [&](const std::vector<IncompressiblePropertyRec>& v, const std::string& n) {
    for (const IncompressiblePropertyRec& p : v)
      if (p.Name == n) return p;
    ADD_FAILURE() << n;
    return IncompressiblePropertyRec{};
  };
  EXPECT_EQ(find(props, "Conductivity").Units, "W/m-K");
  EXPECT_EQ(find(props, "Enthalpy").Units, "kJ/kg");
  EXPECT_EQ(find(props, "Enthalpy").NArgs, 2);
  // The number in brackets is a row of the column: the freezing point is read from row 2 of
  // CONSTANTS.
  EXPECT_EQ(find(props, "FreezingPt").ColumnName, "CONSTANTS[2]");
  EXPECT_EQ(find(props, "FreezingPt").Units, "C");
  EXPECT_EQ(find(props, "P_sat").Units, "kPa");
  EXPECT_EQ(find(props, "TotalThermalExp").ColumnName, "DELTAL\\L_293");
  // J on the molar basis; English on the molar basis.
  UnitInfo().EUnits = EnergyType::Joule;
  UnitInfo().Specific = SpecificType::Molar;
  const auto molar = IncompressibleProperties();
  EXPECT_EQ(find(molar, "Entropy").Units, "J/kmol-K");
  EXPECT_EQ(find(molar, "Density").Units, "kmol/m3");
  EXPECT_EQ(find(molar, "Viscosity").Units, "Pa-s");
  // Joule and Molar are still set. The molar basis carries over into lbmol, while the choice of
  // joules has no effect under English units.
  UnitInfo().Units = UnitType::Eng;
  EXPECT_EQ(find(IncompressibleProperties(), "Enthalpy").Units, "Btu/lbmol");
}

TEST_F(FuncInfoTest, MaterialSearchReadsTheLookupFiles) {
  const std::string dir = Scratch() + "/constants";
  Material(dir, "Alpha", {{"CONSTANTS", {26.98, 933.5, 0}}});
  // The -999 in row 2 means no value there, so Beta must not be found for CONSTANTS[2]. Alpha,
  // with 933.5 in that row, is.
  Material(dir, "Beta", {{"CONSTANTS", {63.5, -999, 0}}});
  Material(dir, "Delta", {{"k", {200, 210, 220}}, {"CONSTANTS", {1, 2, 3}}});
  Material(dir, "Gamma", {{"CONSTANTS", {1, -1, 3}}});  // row 2 empty
  // Comes after Epsilon by name, and Epsilon ends the search, so Zeta must be left out although
  // its row 2 holds a value.
  Material(dir, "Zeta", {{"CONSTANTS", {1, 2, 3}}});
  // A truncated file is passed over; a file without columns ends the folder.
  std::string alpha;
  ASSERT_TRUE(ReadWholeFile(dir + "/Alpha.LKT", alpha));
  WriteBytes(dir + "/Cut.LKT", alpha.substr(0, 40));
  // Keeps the first 16 bytes of a good file and follows them with four zero bytes, which makes it
  // the file without columns.
  WriteBytes(dir + "/Epsilon.LKT", alpha.substr(0, 16) + std::string(4, '\0'));
  EXPECT_EQ(MaterialsHavingColumn(dir, "CONSTANTS[2]"), (std::vector<std::string>{"Alpha", "Delta"}));
  // The column title is "k", so this also checks that case is ignored.
  EXPECT_EQ(MaterialsHavingColumn(dir, "K"), std::vector<std::string>{"Delta"});
  // Even the truncated file is listed, so this column is not looked for inside the tables; the
  // listing still stops at Epsilon.
  EXPECT_EQ(MaterialsHavingColumn(dir, "FLUIDTYPE$"),
            (std::vector<std::string>{"Alpha", "Beta", "Cut", "Delta"}));
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(MaterialsHavingColumn(dir + "/none", "K").empty());
}

TEST_F(FuncInfoTest, IncompressibleCategoryExamplesAndClasses) {
  const std::string dir = Scratch() + "/INCOMPRESSIBLE";
  Material(dir, "Aluminum", {{"k", {237, 240}}, {"rho", {2702, 2700}}});
  Material(dir, "Engine oil", {{"k", {0.14, 0.13}}});
  Material(dir + "/metals", "Copper", {{"k", {401, 398}}});
  FuncInfoModel m;
  // Set before Activate, which needs the folder to find the material classes.
  m.SolidFolder = dir;
  m.Activate();
  // "All Data" comes first, then the folder itself, then one class for each subfolder, with names
  // shown capitalised whatever their case on disk.
  EXPECT_EQ(m.SolidClasses(), (std::vector<std::string>{"All Data", "Incompressible", "Metals"}));
  ASSERT_TRUE(m.ShowCategory(FuncInfoCategory::Incompressible));
  // The eight functions whose columns none of these tables holds are left
  // out; the others stay, with or without materials.
  EXPECT_EQ(m.Functions().size(), 23u);
  for (const char* absent : {"ElectricalResistivity", "LinearExpCoef", "TotalThermalExp", "YoungsModulus",
                             "PoissonsRatio", "UltimateStress", "YieldStress", "Emissivity"})
    EXPECT_LT(m.FunctionIndex(absent), 0) << absent;
  const int k = m.FunctionIndex("Conductivity");
  ASSERT_GE(k, 0);
  m.SelectFunction(k);
  EXPECT_EQ(m.Functions()[static_cast<size_t>(k)].Text, "Conductivity [W/m-K]");
  // Materials of all classes are merged into one sorted list: Copper, from the metals subfolder,
  // stands between the two from the top folder.
  EXPECT_EQ(Texts(m.Substances()), (std::vector<std::string>{"Aluminum", "Copper", "Engine oil"}));
  EXPECT_EQ(m.Example(), "k=Conductivity(Aluminum, T=T)");
  m.IndexText = "2";
  m.SetExample();
  EXPECT_EQ(m.Example(), "k2=Conductivity(Aluminum, T=T2)");
  m.SelectSubstance(2);
  // The blank in the name is what calls for quotes; Aluminum above has none.
  EXPECT_EQ(m.Example(), "k2=Conductivity('Engine oil', T=T2)");
  m.IndexText.clear();
  m.SelectFunction(m.FunctionIndex("Enthalpy"));
  // The notice takes the place of a material in the list, so a list of one entry need not mean
  // that a material was found. The example is empty in that case.
  EXPECT_EQ(Texts(m.Substances()), std::vector<std::string>{"*** No information for this property ***"});
  EXPECT_EQ(m.Example(), "");
  m.SelectFunction(m.FunctionIndex("FluidType$"));
  // FluidType$ takes the material alone, without a temperature argument.
  EXPECT_EQ(m.Example(), "FT$=FluidType$(Aluminum)");
  ListSeparator = ';';
  m.SelectFunction(m.FunctionIndex("Density"));
  EXPECT_EQ(m.Example(), "rho=Density(Aluminum; T=T)");
  ListSeparator = ',';
  // The class filter searches its own folder only.
  m.SelectFunction(k);
  m.SelectSolidClass(2);
  EXPECT_EQ(Texts(m.Substances()), std::vector<std::string>{"Copper"});
  m.SelectSubstance(0);
  m.Deactivate();
  FuncInfoModel again;
  again.SolidFolder = dir;
  again.Activate();
  EXPECT_EQ(again.Category(), FuncInfoCategory::Incompressible);
  EXPECT_EQ(again.SelectedSolidClass(), 2);
  // Function and material are restored along with the category and class, or this example could
  // not appear without a selection.
  EXPECT_EQ(again.Example(), "k=Conductivity(Copper, T=T)");
  again.Deactivate();
  // A table of any class that holds such a column brings its function back,
  // with the materials that have it.
  Material(dir + "/metals", "Steel", {{"E", {200, 195}}});
  FuncInfoModel withModulus;
  withModulus.SolidFolder = dir;
  withModulus.Activate();
  ASSERT_TRUE(withModulus.ShowCategory(FuncInfoCategory::Incompressible));
  // The class remembered from the previous model is 2, so the search is first widened to all data
  // again.
  withModulus.SelectSolidClass(0);
  // The 23 from before plus YoungsModulus, which the new E column brings in.
  EXPECT_EQ(withModulus.Functions().size(), 24u);
  const int e = withModulus.FunctionIndex("YoungsModulus");
  ASSERT_GE(e, 0);
  withModulus.SelectFunction(e);
  EXPECT_EQ(Texts(withModulus.Substances()), std::vector<std::string>{"Steel"});
  EXPECT_LT(withModulus.FunctionIndex("Emissivity"), 0);
}

TEST_F(FuncInfoTest, MissingMaterialFolderGivesMessage817Once) {
  FuncInfoModel m;
  m.SolidFolder = Scratch() + "/absent";
  m.Activate();
  EXPECT_FALSE(m.IncompressibleAvailable());
  EXPECT_FALSE(m.ShowCategory(FuncInfoCategory::Incompressible));
  EXPECT_EQ(m.Category(), FuncInfoCategory::Properties);
  EXPECT_NE(alerts.last_text.find("Incompressible property tables were not found"), std::string::npos);
  // Cleared so that a second message would show up in the check below.
  alerts.last_text.clear();
  m.ShowCategory(FuncInfoCategory::Incompressible);
  EXPECT_EQ(alerts.last_text, "");
}

// Outside routines that answer in example mode as a library would.
double ExampleFunction(char* text, int32_t* mode, OutsideListNode*) {
  // Mode -1 is the request for an example call; the routine answers by writing into the caller's
  // text buffer, which holds kOutsideTextSize characters.
  if (*mode == -1) std::snprintf(text, kOutsideTextSize, "y=MYFUNC(x,2)");
  return 0;
}
void SilentProcedure(char*, int32_t*, OutsideListNode*, OutsideListNode*) {}
void ThrowingProcedure(char*, int32_t*, int32_t*, int32_t*, double*, int32_t*, double*) {
  throw std::runtime_error("no example");
}
// A global, because the entry is a plain function pointer and cannot carry state of its own.
int g_inputsSeen = 0;
void CountingProcedure(char* text, int32_t*, int32_t* err, int32_t* nIn, double* in, int32_t*, double* out) {
  g_inputsSeen = *nIn;
  // Writes ten values into each array although the routine is registered with two inputs, so the
  // caller has to provide at least ten slots in both.
  for (int i = 0; i < 10; ++i) in[i] = out[i] = 0;  // the ten slots are there
  // In the array style the request for an example arrives as -1 in err, where the function above
  // looks at mode.
  if (*err == -1) std::snprintf(text, kOutsideTextSize, "CALL COUNT(a,b:c)");
}

TEST_F(FuncInfoTest, OutsideRoutinesGiveTheirOwnExamples) {
  auto f = std::make_unique<OutsideFunctionRec>();
  f->Name = "MYFUNC";
  f->LibraryFolder = "/lib/tools.dll";
  f->Entry = ExampleFunction;
  RegisterOutsideFunction(std::move(f));
  // The registry takes ownership, and the returned reference lets each caller set the entry after
  // registration. ArrayStyle has to agree with the entry that is set: ListEntry for false,
  // ArrayEntry for true.
  auto add = [](const char* name, bool array) -> OutsideRoutineRec& {
    auto r = std::make_unique<OutsideRoutineRec>();
    r->Name = name;
    r->ArrayStyle = array;
    r->LibraryFolder = "";
    return RegisterOutsideRoutine(std::move(r));
  };
  add("SILENT", false).ListEntry = SilentProcedure;
  add("THROWS", true).ArrayEntry = ThrowingProcedure;
  OutsideRoutineRec& count = add("COUNT", true);
  count.ArrayEntry = CountingProcedure;
  count.CompiledInputs = 2;
  // Added only when the program has none itself, so the name is never registered twice. The entry
  // throws on purpose: the example for CURVEFIT1D must come from the model without calling the
  // routine.
  if (std::none_of(OutsideRoutines().begin(), OutsideRoutines().end(), [](const auto& r) { return r->Name == "CURVEFIT1D"; }))
    add("CURVEFIT1D", true).ArrayEntry = ThrowingProcedure;

  FuncInfoModel m;
  m.Activate();
  ASSERT_TRUE(m.OutsideAvailable());
  m.ShowCategory(FuncInfoCategory::Outside);
  EXPECT_EQ(m.Example(), " ");
  // Searches the tree depth first and returns 0 when the name is absent, so 0 cannot stand for a
  // node found. The inner function is a std::function because it has to call itself.
  auto number = [&](const std::string& name) {
    std::function<int(const std::vector<FuncInfoNode>&)> walk = [&](const std::vector<FuncInfoNode>& nodes) {
      for (const FuncInfoNode& n : nodes) {
        if (n.Text == name) return n.Data;
        if (int d = walk(n.Children)) return d;
      }
      return 0;
    };
    return walk(m.Tree());
  };
  m.SelectNode(number("MYFUNC"));
  EXPECT_EQ(m.Example(), "y=MYFUNC(x,2)");
  m.SelectNode(number("SILENT"));
  EXPECT_EQ(m.Example(), "no example available");
  m.SelectNode(number("COUNT"));
  EXPECT_EQ(m.Example(), "CALL COUNT(a,b:c)");
  // The routine is told its compiled input count of 2, not the size of the arrays.
  EXPECT_EQ(g_inputsSeen, 2);
  // A routine that fails keeps the example shown and names itself (662
  // without 663 for the array style).
  m.SelectNode(number("THROWS"));
  // Still the example of COUNT, selected just before, so the order of these selections matters.
  EXPECT_EQ(m.Example(), "CALL COUNT(a,b:c)");
  EXPECT_NE(alerts.last_text.find("trying to access THROWS."), std::string::npos) << alerts.last_text;
  EXPECT_EQ(alerts.last_text.find("Check to ensure"), std::string::npos);
  alerts.last_text.clear();
  m.SelectNode(number("CURVEFIT1D"));
  EXPECT_EQ(m.Example().rfind("Call CURVEFIT1D('Linear'", 0), 0u);
  EXPECT_EQ(alerts.last_text, "");
  // The program's own list-style JANAF gives its usage.
  if (const int janaf = number("JANAF"); janaf > 0) {
    m.SelectNode(janaf);
    EXPECT_NE(m.Example().find("JANAF"), std::string::npos) << m.Example();
  }
  ListSeparator = ';';
  // Selected again so that the example is rebuilt; the comma the routine itself wrote is turned
  // into the current separator.
  m.SelectNode(number("MYFUNC"));
  EXPECT_EQ(m.Example(), "y=MYFUNC(x;2)");
}

TEST_F(FuncInfoTest, LibraryModuleGivesACallAndAFileNodeNothing) {
  ASSERT_EQ(Compile("MODULE Pump(a,b: c)\n c = a + b\nEND\nCALL Pump(1,2: z)\n"), 0);
  // Block entries can be null, and the loop starts at 1 as the first block is not a library
  // candidate here.
  auto& blocks = Blocks().blocks;
  for (size_t b = 1; b < blocks.size(); ++b)
    if (blocks[b] && blocks[b]->Name == "Pump") {
      // Flag and file name together make the compiled module count as coming from a library, and
      // both are set before the model is activated.
      blocks[b]->isExternal = true;
      blocks[b]->inFileName = "/lib/pumps.lib";
    }
  FuncInfoModel m;
  m.Activate();
  m.ShowCategory(FuncInfoCategory::Library);
  ASSERT_EQ(m.Tree().size(), 1u);
  ASSERT_EQ(m.Tree()[0].Children.size(), 1u);
  m.SelectNode(m.Tree()[0].Children[0].Data);
  // Built from the module's header, a,b: c, and not from the call in the text, which uses 1,2: z.
  EXPECT_EQ(m.Example(), "CALL Pump(a,b: c)");
  EXPECT_TRUE(m.ViewEnabled());
  m.SelectNode(0);
  EXPECT_EQ(m.Example(), "");
}

}  // namespace
}  // namespace zor
