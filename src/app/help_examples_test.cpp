// The examples on the function pages the program makes from its tables run:
// each property function's page and the pages of a substance of every kind
// show calls that follow the function's own arguments, and each one solves
// once its inputs have values of that substance.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/engine.h"
#include "app/help_files.h"
#include "core/catalogue.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/substances.h"
#include "core/textutil.h"
#include "equations/compile_only_scope.h"
#include "equations/driver.h"
#include "properties/framework/solidliquid.h"

namespace zor {
namespace {

std::string Unescape(std::string s) {
  const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) s.replace(at, std::strlen(from), to);
  return s;
}

// The example calls of a generated page: its <pre> example, or the <code>
// items of a substance page's list.
std::vector<std::string> Examples(const std::string& page) {
  std::string html;
  if (!GeneratedHelpPage(page, html)) return {};
  std::vector<std::string> out;
  const std::regex block(R"(<pre>([^<]*)</pre>|<code>([^<]*=[^<]*\([^<]*\))</code>)");
  for (std::sregex_iterator m(html.begin(), html.end(), block), end; m != end; ++m)
    out.push_back(Unescape((*m)[1].matched ? (*m)[1].str() : (*m)[2].str()));
  return out;
}

// Equations that give the inputs of an example (its "L=name" arguments) the
// values of one state of the substance: real fluids and ideal gases from a
// temperature and pressure through the substance's own functions, the other
// kinds directly.
std::string Inputs(const std::string& example, const std::string& substance, int kind) {
  const std::regex argument(R"(([A-Za-z])=([A-Za-z_]\w*))");
  const std::map<char, std::string> moist = {{'T', "25"}, {'P', "101.3"}, {'R', "0.5"}, {'w', "0.01"}, {'h', "50"}};
  const std::map<char, std::string> brine = {{'T', "20"}, {'C', "30"}, {'P', "200"}};
  const std::map<char, std::string> fromState = {
      {'h', "Enthalpy"}, {'s', "Entropy"}, {'v', "Volume"}, {'u', "IntEnergy"}};
  const bool ideal = kind == kSubstanceIdealGas || kind == kSubstanceNasa;
  std::string text = "$UnitSystem SI C kPa kJ mass deg\nT_0 = " + std::string(substance == "Steam" ? "150" : "25") +
                     "\nP_0 = 100\n";
  std::set<std::string> given;
  for (std::sregex_iterator m(example.begin(), example.end(), argument), end; m != end; ++m) {
    const char letter = (*m)[1].str()[0];
    const std::string name = (*m)[2].str();
    if (!given.insert(name).second) continue;
    std::string value;
    if (kind == kSubstanceMoistAir) {
      value = moist.count(letter) ? moist.at(letter) : "";
    } else if (kind == kSubstanceBrine || kind == 1000) {
      value = brine.count(letter) ? brine.at(letter) : "";
    } else if (letter == 'T') {
      value = "T_0";
    } else if (letter == 'P') {
      value = "P_0";
    } else if (fromState.count(letter)) {
      const bool onlyT = ideal && (letter == 'h' || letter == 'u');
      value = fromState.at(letter) + "(" + substance + ", T=T_0" + (onlyT ? "" : ", P=P_0") + ")";
    }
    if (value.empty()) return "";  // an input this test cannot give
    text += name + " = " + value + "\n";
  }
  return text + example + "\n";
}

class GeneratedExamples : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineSetup setup;
    setup.Hosts.Editor = &editor;
    setup.Hosts.Alerts = &alerts;
    setup.Hosts.Warnings = &warnings;
    StartEngine(setup);
  }
  void TearDown() override { ResetEngineState(); }

  // Solves text; "" when it solved, else what went wrong.
  std::string Solve(const std::string& text) {
    ResetEngineState();
    alerts.last_text.clear();
    editor.SetText(text);
    const CompileOnlyScope solving(false);
    CompileEquations(false, true);
    if (ErrorState > 0 || !alerts.last_text.empty()) {
      const std::string why = alerts.last_text.empty() ? LoadMessage(ErrorState) : alerts.last_text;
      ClearError();
      return why.empty() ? "error" : why;
    }
    return "";
  }

  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
};

TEST_F(GeneratedExamples, EveryPropertyFunctionPageExampleSolves) {
  int checked = 0;
  for (int i = 1; i <= kPropertyFunctionCount; ++i) {
    const PropertyFunctionRec& f = PropertyFunctionSlot(i);
    if (!f.Listed) continue;
    const std::vector<std::string> examples = Examples("property_" + std::to_string(2000 + i) + ".htm");
    ASSERT_EQ(examples.size(), 1u) << f.Name;
    const std::string& ex = examples[0];
    SCOPED_TRACE(ex);
    // The left side is a variable of the result's kind.
    const std::string left = ex.substr(0, ex.find(" = "));
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.back() == '$', f.Name.back() == '$');
    // The substance of the page: the first argument.
    const size_t open = ex.find('('), comma = ex.find_first_of(",)", open);
    const std::string substance = ex.substr(open + 1, comma - open - 1);
    int kind = kSubstanceRealFluid;
    if (substance == "Air") kind = kSubstanceIdealGas;
    else if (substance == "AirH2O") kind = kSubstanceMoistAir;
    else if (substance == "EG") kind = kSubstanceBrine;
    else if (substance == "Aluminum") kind = 1000;
    else if (substance != "Steam") ADD_FAILURE() << "unexpected substance " << substance;
    const std::string text = Inputs(ex, substance, kind);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Solve(text), "") << text;
    ++checked;
  }
  EXPECT_GT(checked, 40);
}

// The solids' functions whose columns no shipped table holds are in no list
// and have no page of their own; F1 on one leads to the solids' section. A
// stored call still compiles: it says the data do not exist, and gives
// the value where a table of the user's holds the column.
TEST_F(GeneratedExamples, SolidFunctionsWithoutShippedDataAreLeftOutYetStillAnswer) {
  std::string list, shipped;
  ASSERT_TRUE(GeneratedHelpPage(kFunctionListPage, list));
  ASSERT_TRUE(ReadWholeFile(JoinPath(HelpFolder(), "properties.htm"), shipped));
  const std::string table = ::testing::TempDir() + "/Beam.txt";
  {
    std::ofstream out(table);
    out << "-1 -9\nF3 T [K]\nF3 rho_e [ohm-m]\nF3 alpha [1/K]\nF3 DELTAL\\L_293 [-]\nF3 E [GPa]\nF3 nu [-]\n"
           "F3 Su [MPa]\nF3 Sy [MPa]\nF3 epsilon [-]\n"
           "300 1e-8 2e-5 0.001 200 0.3 400 250 0.5\n400 2e-8 3e-5 0.003 180 0.3 380 230 0.7\n";
  }
  AddSolidLiquidTable("Beam", table);
  int unlisted = 0;
  for (int i = 1; i <= kPropertyFunctionCount; ++i) {
    const PropertyFunctionRec& f = PropertyFunctionSlot(i);
    if (f.Listed) continue;
    ++unlisted;
    SCOPED_TRACE(f.Name);
    EXPECT_EQ(list.find(">" + f.Name + "<"), std::string::npos);
    EXPECT_EQ(shipped.find(f.Name), std::string::npos);
    std::string page;
    EXPECT_FALSE(GeneratedHelpPage("property_" + std::to_string(f.HelpContext) + ".htm", page));
    EXPECT_EQ(FileNamePart(HelpPageFor(f.HelpContext)), "properties.htm");
    EXPECT_EQ(HelpSectionFor(f.HelpContext), "Incompressible solids and liquids");
    const std::string call = f.Name + "(Aluminum, T=20)";
    const std::string failure = Solve("y = " + call + "\n");
    EXPECT_TRUE(StartsWith(failure, "Data for ") && failure.find(" do not exist for Aluminum") != std::string::npos)
        << failure;
    EXPECT_EQ(Solve("$UnitSystem SI K kPa kJ mass deg\ny = " + f.Name + "(Beam, T=350)\n"), "");
    if (f.Name == "Emissivity") {
      int slot = 0;
      const int y = LookupVariableName(MainBlock(), "Y", slot);
      ASSERT_GT(y, 0);
      EXPECT_NEAR(MainBlock().Var(y).Value, 0.6, 1e-9);  // halfway between the rows
    }
  }
  EXPECT_EQ(unlisted, 8);
  // Where a solid table holds a column the lists do not pass over its
  // function: the listed ones keep their rows.
  EXPECT_NE(shipped.find("<td>Conductivity</td>"), std::string::npos);
  EXPECT_NE(list.find(">FreezingPt<"), std::string::npos);
}

// Every substance with a page of its own: no example is refused as such
// (no data of the substance for that function, a function that does not
// apply to it, a blend's saturation functions, no data at all). Solved at the
// test's one state per kind, the examples of the substances below must all
// solve; another substance's example may fail only because that state lies
// outside its range.
TEST_F(GeneratedExamples, EverySubstancePageExampleSolves) {
  const std::set<std::string> solveAll = {"Steam",  "R134a",    "Air",      "CO2",      "AirH2O", "EG",
                                          "R407C",  "R410A",    "R407C_MH", "R410A_MH", "R404A_MH"};
  const char* refusals[] = {"not available for this substance", "not applicable for this substance", "depends on both",
                            "not available in this version", "Martin-Hou coefficients of"};
  int pages = 0;
  std::set<std::string> seen;
  for (size_t n = 1; n < SubstanceTable().size(); ++n) {
    const SubstanceRec s = SubstanceTable()[n];
    if (s.HelpContext <= 3000 || !s.FilePath.empty()) continue;
    ++pages;
    seen.insert(s.Name);
    const int kind = s.Kind == kSubstanceHelmholtz ? kSubstanceRealFluid : s.Kind;
    for (const std::string& ex : Examples("substance_" + std::to_string(s.HelpContext) + ".htm")) {
      SCOPED_TRACE(ex);
      const std::string text = Inputs(ex, s.Name, kind);
      ASSERT_FALSE(text.empty());
      std::string failure = Solve(text);
      if (solveAll.count(s.Name)) EXPECT_EQ(failure, "") << text;
      // Some fluids' transport data cover only the gas: a second state, hot.
      if (const size_t t = text.find("T_0 = 25\n"); !failure.empty() && t != std::string::npos)
        failure = Solve(std::string(text).replace(t, 9, "T_0 = 300\n"));
      for (const char* r : refusals) EXPECT_EQ(failure.find(r), std::string::npos) << failure << "\n" << text;
    }
  }
  for (const std::string& name : solveAll) EXPECT_TRUE(seen.count(name)) << name;
  EXPECT_GT(pages, 50);
}

// A substance the program holds no data of shows no example, and its page
// says that every function refuses it.
TEST_F(GeneratedExamples, ASubstanceWithoutDataShowsNoExample) {
  const int n = FindSubstance("R423A");
  ASSERT_GT(n, 0);
  const std::string page = "substance_" + std::to_string(SubstanceTable()[static_cast<size_t>(n)].HelpContext) + ".htm";
  EXPECT_TRUE(Examples(page).empty());
  std::string html;
  ASSERT_TRUE(GeneratedHelpPage(page, html));
  EXPECT_NE(html.find("these functions refuse it"), std::string::npos);
}

}  // namespace
}  // namespace zor
