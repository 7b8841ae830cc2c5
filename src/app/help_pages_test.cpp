// The help the program asks for exists: every help context named in the
// sources opens a page of the Help folder or one made from the program's
// tables (functions, property functions, substances), never silently the
// index; the pages link only to pages that exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/help_files.h"
#include "core/catalogue.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/substances.h"
#include "properties/eos/steam_nbs.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class HelpPages : public ::testing::Test {
 protected:
  void SetUp() override {
    held_ = ProgramFolder();
    SetProgramFolder(ZOR_SOURCE_DATA_DIR);
    BuildSubstanceTable({});
    // A substance's page shows the examples its property classes answer:
    // water's are installed as the program installs them.
    InstallWaterClasses();
  }
  void TearDown() override { SetProgramFolder(held_); }
  std::string held_;
};

std::string Read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The help contexts the sources set: "HelpContext = 46", "MessageHelpContext =
// t ? 186 : 183", "constexpr int kHelpIntegral = 107" and their kin.
std::set<int> ContextsInSources() {
  std::set<int> out;
  const std::regex assign(R"((?:HelpContext|kHelp\w*|kTopic\w*|\w*HelpContext\w*)\s*=\s*([^;{]*);)");
  const std::regex number(R"((?:^|[^\w.])(\d+)(?![\w.]))");
  const fs::path src = fs::path(ZOR_SOURCE_DATA_DIR) / ".." / "src";
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file() || name.find("_test") != std::string::npos || e.path().string().find("/fuzz/") != std::string::npos)
      continue;
    if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
    const std::string text = Read(e.path());
    for (std::sregex_iterator m(text.begin(), text.end(), assign), end; m != end; ++m) {
      std::string rhs = (*m)[1].str();
      // "t ? 186 : 183": the choices; a plain number; anything else names
      // other values (help[sub], r.help) whose numbers are found elsewhere.
      if (const size_t q = rhs.find('?'); q != std::string::npos)
        rhs.erase(0, q + 1);
      else if (rhs.find_first_not_of("0123456789 ") != std::string::npos)
        continue;
      for (std::sregex_iterator n(rhs.begin(), rhs.end(), number), end2; n != end2; ++n)
        if (const int v = std::stoi((*n)[1].str()); v > 0) out.insert(v);
    }
  }
  return out;
}

TEST_F(HelpPages, EveryContextTheProgramAsksForHasItsOwnPage) {
  const std::set<int> contexts = ContextsInSources();
  ASSERT_GT(contexts.size(), 40u);  // the scan found the program's contexts
  const std::string index = HelpPageFor(0);
  ASSERT_FALSE(index.empty());
  for (int c : contexts) {
    if (c == kMainWindowHelpContext) continue;
    const std::string page = HelpPageFor(c);
    EXPECT_FALSE(page.empty()) << "context " << c;
    EXPECT_NE(page, index) << "context " << c << " falls back on the index";
  }
  // The tables' own topics: every built-in function, property function and
  // built-in substance with a topic.
  for (int i = 1; i <= kFunctionCatalogueSize; ++i) {
    const int c = FunctionCatalogueSlot(i).HelpContext;
    if (c > 0) {
      EXPECT_NE(HelpPageFor(c), index) << FunctionCatalogueSlot(i).Name;
    }
  }
  for (int i = 1; i <= kPropertyFunctionCount; ++i)
    EXPECT_NE(HelpPageFor(PropertyFunctionSlot(i).HelpContext), index) << PropertyFunctionSlot(i).Name;
  for (const SubstanceRec& s : SubstanceTable())
    if (s.HelpContext > 0) {
      EXPECT_NE(HelpPageFor(s.HelpContext), index) << s.Name;
    }
}

TEST_F(HelpPages, LinksOfEveryPageLeadToPagesThatExist) {
  const std::regex href(R"re(href="([^"#]+)")re");
  std::set<std::string> pages = {"index.htm", kFunctionListPage};
  for (const auto& e : fs::directory_iterator(HelpFolder()))
    if (e.path().extension() == ".htm") pages.insert(e.path().filename().string());
  for (int c : MappedHelpContexts()) pages.insert(FileNamePart(HelpPageFor(c)));
  for (const std::string& p : pages) {
    std::string html;
    if (!GeneratedHelpPage(p, html)) html = Read(fs::path(HelpFolder()) / p);
    ASSERT_FALSE(html.empty()) << p;
    for (std::sregex_iterator m(html.begin(), html.end(), href), end; m != end; ++m) {
      const std::string target = (*m)[1].str();
      if (target.rfind("http", 0) == 0 || target.rfind("mailto:", 0) == 0) continue;
      std::string made;
      EXPECT_TRUE(GeneratedHelpPage(target, made) || fs::exists(fs::path(HelpFolder()) / target))
          << p << " links to " << target;
    }
  }
}

// The shipped pages are also read outside the program (in a browser, and as
// the PDF manual), where the pages the program makes do not exist: their
// links lead only to shipped pages or to web addresses.
TEST_F(HelpPages, LinksOfTheShippedPagesWorkOutsideTheProgram) {
  const std::regex href(R"re(href="([^"#]+)")re");
  for (const auto& e : fs::directory_iterator(HelpFolder())) {
    if (e.path().extension() != ".htm") continue;
    const std::string html = Read(e.path());
    for (std::sregex_iterator m(html.begin(), html.end(), href), end; m != end; ++m) {
      const std::string target = (*m)[1].str();
      if (target.rfind("http", 0) == 0 || target.rfind("mailto:", 0) == 0) continue;
      EXPECT_TRUE(fs::exists(fs::path(HelpFolder()) / target))
          << e.path().filename() << " links to " << target << ", which only the program makes";
    }
  }
}

TEST_F(HelpPages, SubstanceAndFunctionPagesComeFromTheTables) {
  const int steam = FindSubstance("Steam");
  ASSERT_GT(steam, 0);
  std::string html;
  ASSERT_TRUE(GeneratedHelpPage(HelpPageFor(SubstanceTable()[static_cast<size_t>(steam)].HelpContext), html));
  EXPECT_NE(html.find("<h1>Steam</h1>"), std::string::npos);
  EXPECT_NE(html.find("h1 = Enthalpy(Steam, T=T1, P=P1)"), std::string::npos) << html;
  EXPECT_NE(html.find("T1 = Temperature(Steam, P=P1, h=h1)"), std::string::npos) << html;
  const int air = FindSubstance("Air");
  ASSERT_TRUE(GeneratedHelpPage(HelpPageFor(SubstanceTable()[static_cast<size_t>(air)].HelpContext), html));
  EXPECT_NE(html.find("ideal gas"), std::string::npos);
  EXPECT_EQ(html.find("Quality"), std::string::npos);  // an ideal gas has no quality
  // Air holds no critical point: T_crit is named as refusing it, with no
  // example, while Steam's page shows one. Asking the substance leaves a
  // pending error and the substance's Used mark as they were.
  EXPECT_EQ(html.find("T_crit(Air)"), std::string::npos) << html;
  EXPECT_NE(html.find("no data of Air for"), std::string::npos) << html;
  EXPECT_NE(html.find(">T_crit</a>"), std::string::npos) << html;
  SubstanceTable()[static_cast<size_t>(air)].Used = false;
  SetPlaceholder(1, "kept");
  ErrorState = kMsgPropertyNotAvailable;
  ASSERT_TRUE(GeneratedHelpPage(HelpPageFor(SubstanceTable()[static_cast<size_t>(air)].HelpContext), html));
  EXPECT_EQ(ErrorState, kMsgPropertyNotAvailable);
  EXPECT_EQ(Placeholder[1], "kept");
  EXPECT_FALSE(SubstanceTable()[static_cast<size_t>(air)].Used);
  ClearError();
  ASSERT_TRUE(GeneratedHelpPage(HelpPageFor(SubstanceTable()[static_cast<size_t>(steam)].HelpContext), html));
  EXPECT_NE(html.find("TC1 = T_crit(Steam)"), std::string::npos) << html;
  ASSERT_TRUE(GeneratedHelpPage(kFunctionListPage, html));
  EXPECT_NE(html.find(">AVERAGE<"), std::string::npos);
  EXPECT_NE(html.find(">Enthalpy<"), std::string::npos);
  EXPECT_FALSE(GeneratedHelpPage("function_1999.htm", html));
  EXPECT_FALSE(GeneratedHelpPage("substance_9.htm", html));
}

// F1 in a window or dialog opens a page that names it: every line of the
// context map that names a window leads to a page holding that name, and
// every dialog that sets its own help context is named in the map.
TEST_F(HelpPages, EveryDialogsContextOpensAPageNamingIt) {
  std::map<int, std::string> named;
  std::istringstream map(Read(fs::path(HelpFolder()) / kHelpContextsFile));
  std::string line;
  while (std::getline(map, line)) {
    std::istringstream fields(line);
    int number = 0;
    std::string page, name;
    if (line.rfind("//", 0) == 0 || !(fields >> number >> page)) continue;
    std::getline(fields >> std::ws, name);
    if (name.empty()) continue;
    named[number] = name;
    std::string html;
    if (!GeneratedHelpPage(page, html)) html = Read(fs::path(HelpFolder()) / page);
    ASSERT_FALSE(html.empty()) << "context " << number << " opens " << page << ", which is missing";
    EXPECT_NE(html.find(name), std::string::npos) << page << " does not name " << name << " (context " << number << ")";
  }
  ASSERT_GT(named.size(), 50u);
  // The contexts the windows and dialogs set: "HelpContext = 52;", "HelpContext = m.x ? 65 : 226;"
  // and the named constants the dialogs set it from.
  const std::regex assign(R"((?:^|[^\w])(?:HelpContext|k\w*HelpContext)\s*=\s*([^;{]*);)");
  const std::regex number(R"((?:^|[^\w.])(\d+)(?![\w.]))");
  for (const auto& e : fs::recursive_directory_iterator(fs::path(ZOR_SOURCE_DATA_DIR) / ".." / "src")) {
    const std::string file = e.path().filename().string();
    const std::string folder = e.path().parent_path().filename().string();
    if (!e.is_regular_file() || file.find("_test") != std::string::npos || (folder != "ui" && folder != "dialogs")) continue;
    if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
    const std::string text = Read(e.path());
    for (std::sregex_iterator m(text.begin(), text.end(), assign), end; m != end; ++m) {
      std::string rhs = (*m)[1].str();
      if (const size_t q = rhs.find('?'); q != std::string::npos) rhs.erase(0, q + 1);
      else if (rhs.find_first_not_of("0123456789 ") != std::string::npos) continue;
      for (std::sregex_iterator n(rhs.begin(), rhs.end(), number), end2; n != end2; ++n) {
        const int c = std::stoi((*n)[1].str());
        if (c > 0 && c != kMainWindowHelpContext && c < 1000)
          EXPECT_TRUE(named.count(c)) << file << " sets help context " << c << ", which the map does not name";
      }
    }
  }
}

// Every page of the Help folder is reached from the index by following
// links, and the Help menu's New Features item has its page.
TEST_F(HelpPages, EveryPageIsReachedFromTheIndex) {
  const std::regex href(R"re(href="([^"#:]+\.htm)")re");
  std::set<std::string> reached = {kHelpIndexPage};
  std::vector<std::string> todo = {kHelpIndexPage};
  while (!todo.empty()) {
    const std::string p = todo.back();
    todo.pop_back();
    std::string html;
    if (!GeneratedHelpPage(p, html)) html = Read(fs::path(HelpFolder()) / p);
    for (std::sregex_iterator m(html.begin(), html.end(), href), end; m != end; ++m)
      if (reached.insert((*m)[1].str()).second) todo.push_back((*m)[1].str());
  }
  for (const auto& e : fs::directory_iterator(HelpFolder()))
    if (e.path().extension() == ".htm")
      EXPECT_TRUE(reached.count(e.path().filename().string())) << e.path().filename() << " is not reached from the index";
  EXPECT_FALSE(NewFeaturesPath().empty());
}

}  // namespace
}  // namespace zor
