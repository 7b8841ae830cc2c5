/*
 * Tests the factory together with the ideal-gas classes it creates: name lookup at run time,
 * replacement of an object in an equation's chain, appended NASA species, user gas files and the
 * errors each path leaves. The state under test is global (substance table, class registry, solid
 * names, units, error state, warnings), so the fixture saves or resets it around each test. Tests
 * build a chain with Chain, swap objects through ResolveSubstanceObject and evaluate properties
 * through Call. Several steps build on earlier ones in the same test, so ErrorState is cleared by
 * hand between expected failures.
 */
#include "properties/framework/factory.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/engine.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/programs.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "properties/framework/idealgas.h"

namespace zor {
namespace {

const std::string kData = std::string(ZOR_TESTDATA_DIR) + "/framework/testdata";

class FactoryTest : public ::testing::Test {
 protected:
  // The order matters: the registered classes and solid names are saved after the engine has
  // started and before both are cleared, so TearDown can put the program's own set back. Units are
  // fixed to absolute temperature and molar basis, which the expected numbers below depend on.
  void SetUp() override {
    StartEngine();
    savedClasses_ = SaveRegisteredPropertyClasses();
    savedSolidLiquids_ = SolidLiquidNames();
    UnitInfo() = UnitInfoRec{};
    UnitInfo().TUnits = TUnitType::KR;
    UnitInfo().Specific = SpecificType::Molar;
    FormatInfo().ShowWarnings = true;
    ErrorState = 0;
    MessageHelpContext = 0;
    InstallWarningHost(&warnings_);
    BuildSubstanceTable({});
    SolidLiquidNames().clear();
    ClearRegisteredPropertyClasses();
  }
  // The warning host is detached first because it points at warnings_, a member that dies with the
  // fixture. Conversion is switched on again since creating an ideal gas leaves it off.
  void TearDown() override {
    InstallWarningHost(nullptr);
    ErrorState = 0;
    PropertyConversionOn = true;
    SolidLiquidNames() = savedSolidLiquids_;
    RestoreRegisteredPropertyClasses(savedClasses_);
  }
  RegisteredPropertyClasses savedClasses_;
  std::vector<std::string> savedSolidLiquids_;
  // Evaluates one property in user units, with the input codes and values given as pairs, such as
  // {{1, 300}, {2, 100}} for T and P. Conversion is turned on for each call because constructing
  // an ideal gas, here or inside the factory, turns it off. VarType entries beyond the pairs given
  // keep their old values; NIndVar says how many count.
  static double Call(PropertyObject& o, double (PropertyObject::*op)(const PropInfoItems&),
                     std::initializer_list<std::pair<int, double>> in) {
    o.NIndVar = static_cast<int>(in.size());
    PropInfoItems p{};
    int i = 0;
    for (auto [code, v] : in) {
      o.VarType[i] = code;
      p[i++] = v;
    }
    PropertyConversionOn = true;
    return (o.*op)(p);
  }
  // An equation whose chain holds objects for the given substances.
  static EquationRec Chain(std::initializer_list<int> subs) {
    // The equation owns the objects, while NextObject holds plain pointers to them. Those pointers
    // stay valid when the equation is returned, because the objects live on the heap and only
    // their owners move.
    EquationRec e;
    for (int n : subs) {
      e.PropFuncs.push_back(CreatePropertyObject(n));
      if (e.PropFuncs.size() > 1) e.PropFuncs[e.PropFuncs.size() - 2]->NextObject = e.PropFuncs.back().get();
    }
    return e;
  }
  CollectingWarningHost warnings_;
};

using PO = PropertyObject;

TEST_F(FactoryTest, ResolvesNamesCaseInsensitivelyAndReplacesTheObject) {
  // The middle object of three is replaced, so both neighbouring links can be checked: the
  // previous object's NextObject must lead to the new one, and the new one must lead to the old
  // third.
  EquationRec e = Chain({0, 0, 0});
  PropertyObject* second = e.PropFuncs[1].get();
  PropertyObject* third = e.PropFuncs[2].get();
  // Call data that the replacement has to carry over; a new object would not have these values by
  // itself.
  second->NIndVar = 2;
  second->VarType = {1, 2, 0};
  second->CodeCharNo = 9;
  PropertyObject* obj = second;
  // Blanks around the name and lower case must not matter. The index of this exact string is what
  // ExternalStrNo is expected to hold afterwards.
  int name = InternString("  co2 ");
  ASSERT_TRUE(ResolveSubstanceObject(name, e, obj));
  EXPECT_EQ(obj->SubstanceNo, 9);
  EXPECT_EQ(obj->ExternalStrNo, name);
  EXPECT_EQ(obj->NIndVar, 2);
  EXPECT_EQ(obj->CodeCharNo, 9);
  EXPECT_EQ(e.PropFuncs[1].get(), obj);
  EXPECT_EQ(e.PropFuncs[0]->NextObject, obj);
  EXPECT_EQ(obj->NextObject, third);
  EXPECT_NE(dynamic_cast<IdealG*>(obj), nullptr);
  EXPECT_TRUE(SubstanceTable()[9].Used);
  // The first object of the chain.
  PropertyObject* first = e.PropFuncs[0].get();
  ASSERT_TRUE(ResolveSubstanceObject(InternString("Air"), e, first));
  EXPECT_EQ(e.PropFuncs[0].get(), first);
  EXPECT_EQ(first->NextObject, obj);
  // An object outside the chain: 353, nothing inserted.
  auto stray = CreatePropertyObject(12);
  PropertyObject* s = stray.get();
  // A failed swap must leave the caller's pointer alone, so s still has to point at the object
  // that stray owns.
  EXPECT_FALSE(ResolveSubstanceObject(InternString("N2"), e, s));
  EXPECT_EQ(ErrorState, kMsgPropertyAllocation);
  EXPECT_EQ(s, stray.get());
}

TEST_F(FactoryTest, UnknownNamesAndUnavailableClasses) {
  EquationRec e = Chain({0});
  PropertyObject* obj = e.PropFuncs[0].get();
  EXPECT_FALSE(ResolveSubstanceObject(InternString("Unobtainium"), e, obj));
  EXPECT_EQ(ErrorState, kMsgNotASubstance);
  EXPECT_EQ(MessageHelpContext, 360);
  EXPECT_EQ(LoadMessage(kMsgNotASubstance), "UNOBTAINIUM is not a recognized substance name.");
  EXPECT_EQ(obj, e.PropFuncs[0].get());
  // DEFER is never found in the table.
  ErrorState = 0;
  EXPECT_FALSE(ResolveSubstanceObject(InternString("DEFER"), e, obj));
  EXPECT_EQ(ErrorState, kMsgNotASubstance);
  // A real fluid whose class is not installed: a clear message, no object.
  ErrorState = 0;
  EXPECT_EQ(CreatePropertyObject(57), nullptr);
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_EQ(StoredMessageText, "The properties of R22 are not available in this version of the program.");
  // Cleared so that the last check proves that numbers out of range give no object and no error,
  // unlike a class that is missing.
  ErrorState = 0;
  EXPECT_EQ(CreatePropertyObject(1001), nullptr);
  EXPECT_EQ(CreatePropertyObject(-1), nullptr);
  EXPECT_EQ(ErrorState, 0);
  // The water classes are registered by their own module; Ice sets isIce.
  RestoreRegisteredPropertyClasses(savedClasses_);
  for (int n : {26, 30, 36, 42, 56, 77}) {
    auto w = CreatePropertyObject(n);
    ASSERT_NE(w, nullptr) << n;
    EXPECT_EQ(w->SubstanceNo, n);
  }
  EXPECT_EQ(ErrorState, 0);
  // An installed class is used; HelpContext only below 80.
  RegisterPropertyClass(57, [](int) { return std::make_unique<PropertyObject>(); });
  auto r22 = CreatePropertyObject(57);
  ASSERT_NE(r22, nullptr);
  EXPECT_EQ(r22->SubstanceNo, 57);
  // The entry gets a help context on purpose: the object must still answer 0, because 94 is not
  // below 80.
  SubstanceTable()[94].HelpContext = 77;
  EXPECT_EQ(CreatePropertyObject(94)->HelpContext, 0);
}

TEST_F(FactoryTest, SolidsAndBrines) {
  SolidLiquidNames() = {"Copper", "Glycerin"};
  RegisterSolidLiquidClass([](int) { return std::make_unique<PropertyObject>(); });
  RegisterPropertyClass(112, [](int) { return std::make_unique<PropertyObject>(); });
  EquationRec e = Chain({0, 0});
  PropertyObject* a = e.PropFuncs[0].get();
  PropertyObject* b = e.PropFuncs[1].get();
  // For a solid or liquid, ExternalStrNo holds the 1-based place in the name list instead of a
  // string index: glycerin is second, so 2.
  ASSERT_TRUE(ResolveSubstanceObject(InternString("glycerin"), e, a));
  EXPECT_EQ(a->SubstanceNo, 1000);
  EXPECT_EQ(a->ExternalStrNo, 2);
  // Resolving to a brine must turn input code 8 into 102 and leave the temperature code 1 beside
  // it as it was.
  b->VarType = {1, 8, 0};
  ASSERT_TRUE(ResolveSubstanceObject(InternString("EG"), e, b));
  EXPECT_EQ(b->VarType[1], 102);
  EXPECT_EQ(b->VarType[0], 1);
  int idx = 0;
  EXPECT_EQ(LookupSubstanceForCompile("copper", &idx), 1000);
  EXPECT_EQ(idx, 1);
}

TEST_F(FactoryTest, NasaSpeciesAreAppendedOnceAndGiveFormationEnthalpy) {
  ASSERT_FALSE(NasaDataFile().empty());
  // SubstanceCount is also the highest number in use, so an appended species lands at before + 1.
  // The second lookup, in lower case, must find that entry and not append another.
  int before = SubstanceCount();
  EquationRec e = Chain({0});
  PropertyObject* obj = e.PropFuncs[0].get();
  ASSERT_TRUE(ResolveSubstanceObject(InternString("OH"), e, obj)) << ErrorState;
  EXPECT_EQ(SubstanceCount(), before + 1);
  EXPECT_EQ(SubstanceTable()[before + 1].Kind, 11);
  EXPECT_EQ(SubstanceTable()[before + 1].Name, "OH");
  ASSERT_TRUE(ResolveSubstanceObject(InternString("oh"), e, obj));
  EXPECT_EQ(SubstanceCount(), before + 1);
  auto* g = dynamic_cast<NASAGAS*>(obj);
  ASSERT_NE(g, nullptr);
  // h(298.15 K) is the enthalpy of formation of the record (J/mol = kJ/kmol).
  double h = Call(*obj, &PO::Enthalpy, {{1, 298.15}});
  EXPECT_NEAR(h, g->theNASARec.H0, 5);
  EXPECT_NEAR(h, 37278.206, 5);  // OH, NASA Glenn 2002
  // At 298.15 K and 101.3 kPa the result must be sRef itself. A reference pressure of 101.325
  // would shift it by 8.314 ln(101.3/101.325), about -0.002, far outside the tolerance.
  EXPECT_NEAR(Call(*obj, &PO::Entropy, {{1, 298.15}, {2, 101.3}}), g->sRef, 1e-9);
  // Phase answers the index of an interned string as a double, hence the cast before the text is
  // looked up.
  EXPECT_EQ(StringByIndex(static_cast<int>(Call(*obj, &PO::Phase, {}))), "ideal gas (NASA)");
  // CO2 from NASA: formation enthalpy -393.51 MJ/kmol; cp near JANAF.
  int co2 = 0;
  {
    int rec = FindNasaGasRecord("CO2");
    ASSERT_GT(rec, 0);
    NASAGAS n(rec);
    double cp, H, S;
    n.Compute(298.15, cp, H, S);
    EXPECT_NEAR(H, -393510, 5);
    EXPECT_NEAR(cp, 37.135, 0.01);
    co2 = rec;
  }
  EXPECT_GT(co2, 0);
  {
    NASAGAS n(co2);
    PropertyObject& o = n;
    for (double T : {250.0, 298.15, 1500.0, 4000.0}) {
      double hh = Call(o, &PO::Enthalpy, {{1, T}});
      double s = Call(o, &PO::Entropy, {{1, T}, {2, 300}});
      // Both inversions must return the temperature that produced h and s, within one part in a
      // million.
      EXPECT_NEAR(Call(o, &PO::Temperature, {{3, hh}}), T, 1e-6 * T);
      EXPECT_NEAR(Call(o, &PO::Temperature, {{2, 300}, {5, s}}), T, 1e-6 * T);
    }
    EXPECT_EQ(ErrorState, 0);
  }
  // Transport properties and critical data of a NASA gas are not available.
  Call(*obj, &PO::Viscosity, {{1, 300}});
  EXPECT_EQ(ErrorState, kMsgPropertyNotAvailable);
  EXPECT_EQ(Placeholder[1], "Viscosity");
  ErrorState = 0;
  Call(*obj, &PO::Tcrit, {});
  EXPECT_EQ(ErrorState, kMsgPropertiesNotAvailable);
  ErrorState = 0;
  // Range warning with both limits written without decimals.
  warnings_.items.clear();
  Call(*obj, &PO::Enthalpy, {{1, 100}});
  ASSERT_FALSE(warnings_.items.empty());
  EXPECT_EQ(warnings_.items[0], "The data for OH are valid for temperatures between  200 and 20000 K");
  // Round trips inside the species' range.
  for (double T : {300.0, 900.0, 2500.0, 5500.0}) {
    double hh = Call(*obj, &PO::Enthalpy, {{1, T}});
    double s = Call(*obj, &PO::Entropy, {{1, T}, {2, 200}});
    EXPECT_NEAR(Call(*obj, &PO::Temperature, {{3, hh}}), T, 1e-6 * T);
    EXPECT_NEAR(Call(*obj, &PO::Temperature, {{2, 200}, {5, s}}), T, 1e-6 * T);
  }
}

TEST_F(FactoryTest, TableFullRefusesNewNasaSpecies) {
  // Filling stops with the count at kMaxSubstances - 1, after which no species can be appended. N2
  // still resolves at the end because it is already in the table and needs no new entry.
  while (SubstanceCount() < kMaxSubstances - 1) {
    SubstanceRec r;
    r.Name = "FILL" + std::to_string(SubstanceCount());
    r.Kind = 1;
    ASSERT_GT(AppendSubstance(r), 0);
  }
  EquationRec e = Chain({0});
  PropertyObject* obj = e.PropFuncs[0].get();
  EXPECT_FALSE(ResolveSubstanceObject(InternString("OH"), e, obj));
  EXPECT_EQ(ErrorState, kMsgTooManySubstances);
  EXPECT_EQ(Placeholder[1], "1000");
  ErrorState = 0;
  EXPECT_TRUE(ResolveSubstanceObject(InternString("N2"), e, obj));
}

TEST_F(FactoryTest, DamagedNasaRecordsAreRejected) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("zor_nasa_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string file = (dir / "NASA.DAT").string();
  // The file holds exactly one record of 497 bytes, so record 1 fails on its content and record 2
  // on the file's length.
  std::vector<unsigned char> rec(497, 0);
  rec[0] = 3;
  std::memcpy(rec.data() + 1, "BAD", 3);
  rec[21] = 7;  // seven ranges
  { std::ofstream(file, std::ios::binary).write(reinterpret_cast<char*>(rec.data()), 497); }
  NASARec r;
  EXPECT_FALSE(ReadNasaRecord(file, 1, r));
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_NE(StoredMessageText.find("is not 1 to 3"), std::string::npos);
  ErrorState = 0;
  EXPECT_FALSE(ReadNasaRecord(file, 2, r));  // beyond the end
  EXPECT_EQ(ErrorState, kMsgStoredText);
  fs::remove_all(dir);
}

TEST_F(FactoryTest, UserIdealGasFiles) {
  // Loading the header only adds a table entry, numbered above 150; the object for it is made by
  // the factory afterwards.
  int n = LoadPropertyFileHeader(kData + "/MYGAS.IDG");
  ASSERT_GT(n, 150) << ErrorState;
  auto o = CreatePropertyObject(n);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_NE(dynamic_cast<JANAFFile*>(o.get()), nullptr);
  // h(T) - hRef = 29 (T - Tref) + 0.5/100 (T^2 - Tref^2)/2.
  const double Tr = 298.15;
  // At Tr both temperature terms vanish and the file's reference value of -1000 remains. At 800 K
  // the sum is -1000 + 14553.65 + 1377.77, about 14931.4.
  EXPECT_NEAR(Call(*o, &PO::Enthalpy, {{1, Tr}}), -1000, 1e-9);
  EXPECT_NEAR(Call(*o, &PO::Enthalpy, {{1, 800}}),
              -1000 + 29 * (800 - Tr) + 0.0025 * (800 * 800 - Tr * Tr), 1e-6);
  // The expected value has no pressure term, so this also checks that 100 kPa is the gas's
  // reference pressure.
  EXPECT_NEAR(Call(*o, &PO::Entropy, {{1, 800}, {2, 100}}),
              200 + 29 * std::log(800 / Tr) + 0.005 * (800 - Tr), 1e-9);
  EXPECT_NEAR(Call(*o, &PO::Viscosity, {{1, 500}}), 1E-6 + 5E-8 * 500, 1e-15);
  EXPECT_DOUBLE_EQ(Call(*o, &PO::Tcrit, {}), 126.2);
  EXPECT_DOUBLE_EQ(Call(*o, &PO::aCentricFactor, {}), 0.04);
  EXPECT_DOUBLE_EQ(Call(*o, &PO::MolarMass, {}), 28.0);
  // The cached record serves the next object (the file is not read again).
  ASSERT_TRUE(SubstanceTable()[n].IdealGasData);
  auto o2 = CreatePropertyObject(n);
  EXPECT_NEAR(Call(*o2, &PO::Enthalpy, {{1, 800}}), Call(*o, &PO::Enthalpy, {{1, 800}}), 1e-9);
  // Out of range: the warning names the gas and the range.
  warnings_.items.clear();
  Call(*o, &PO::Enthalpy, {{1, 2500}});
  ASSERT_EQ(warnings_.items.size(), 1u);
  EXPECT_EQ(warnings_.items[0].rfind("MyGas property correlations may not be accurate for "
                                     "temperatures outside of the range 200<T<2000 K.  This message",
                                     0),
            0u)
      << warnings_.items[0];
}

TEST_F(FactoryTest, BadUserIdealGasFiles) {
  struct Case {
    const char* file;
    int error;
    const char* line;
  };
  // In both cases the header is accepted and gives a number; error 336 is then expected with the
  // failing line in placeholder 2, and no half-read record may stay cached in the table entry.
  for (const Case& c : {Case{"ZEROTN.IDG", 336, "3"}, Case{"SHORT.IDG", 336, "13"}}) {
    ErrorState = 0;
    int n = LoadPropertyFileHeader(kData + "/" + c.file);
    ASSERT_GT(n, 150) << c.file;
    auto o = CreatePropertyObject(n);
    EXPECT_EQ(ErrorState, c.error) << c.file;
    EXPECT_EQ(Placeholder[2], c.line) << c.file;
    EXPECT_FALSE(SubstanceTable()[n].IdealGasData) << c.file;
  }
  ErrorState = 0;
  int n = LoadPropertyFileHeader(kData + "/NOCRIT.IDG");
  auto o = CreatePropertyObject(n);
  EXPECT_EQ(ErrorState, 0);
  Call(*o, &PO::Tcrit, {});
  EXPECT_EQ(ErrorState, kMsgPropertiesNotAvailable);
  ErrorState = 0;
  Call(*o, &PO::aCentricFactor, {});
  EXPECT_EQ(ErrorState, kMsgPropertiesNotAvailable);
  // A file that disappeared after start-up: 355.
  ErrorState = 0;
  // Dropping the cached record forces the next object to read the file again, which now fails
  // because the path leads nowhere.
  SubstanceTable()[n].IdealGasData.reset();
  SubstanceTable()[n].FilePath = kData + "/GONE.IDG";
  auto gone = CreatePropertyObject(n);
  EXPECT_EQ(ErrorState, kMsgReadIOError);
}

TEST_F(FactoryTest, InversionThatCannotConvergeIsReported) {
  auto air = CreatePropertyObject(1);
  // The counter is global and grows over the whole run, so the test compares it with its earlier
  // value.
  int before = IdealGasInversionFailures;
  warnings_.items.clear();
  // The entropy asks for a temperature far above the 5000 K ceiling of the
  // iteration: the last estimate is answered and the failure is reported.
  double T = Call(*air, &PO::Temperature, {{2, 100}, {5, 20}});
  EXPECT_TRUE(T >= 100 && T <= 5000);
  // A search that does not converge is not an error: the caller gets a number, and the counter and
  // the warning tell of the failure.
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(IdealGasInversionFailures, before + 1);
  ASSERT_FALSE(warnings_.items.empty());
  EXPECT_NE(warnings_.items.back().find("could not be found"), std::string::npos);
}

}  // namespace
}  // namespace zor
