// Libraries of every routine kind named by $INCLUDE, Load Library and the
// start-up scan: a compile starts from the document's text and the libraries
// it names, however often it is compiled; two definitions of one name are
// settled by one rule; an error in a library's text names its file and line.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/userlib/library_scan.h"
#include "app/userlib/outside_loader.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/paths.h"
#include "documents/doc_io.h"
#include "documents/doc_binary.h"
#include "documents/doc_model.h"
#include "equations/routines.h"
#include "equations/routine_params.h"
#include "shell/library_commands.h"
#include "app/userlib/recording_alerts_test_support.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

using testing_support::RecordingAlerts;

// One routine of each kind.
constexpr const char* kRoutines =
    "FUNCTION Sq(x)\r\n"
    "  Sq := x*x + 0.1\r\n"
    "END\r\n"
    "PROCEDURE Circ(d : A)\r\n"
    "  A := pi*d^2/4\r\n"
    "END\r\n"
    "MODULE Lin(a : b)\r\n"
    "  b = 3*a + 1/7\r\n"
    "END\r\n"
    "SUBPROGRAM Root2(c : s)\r\n"
    "  s^2 = c\r\n"
    "END\r\n";

// The main program that calls them.
constexpr const char* kCalls =
    "y = Sq(3)\r\n"
    "CALL Circ(1 : A1)\r\n"
    "CALL Lin(2 : z)\r\n"
    "CALL Root2(5 : r)\r\n"
    "w = y + A1 + z + r\r\n";

constexpr const char* kNames[] = {"y", "A1", "z", "r", "w"};

class IncludedLibraryTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zor_inclib_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    heldConfig_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    EquationTextTest::SetUp();
    InstallAlertHost(&recorded);
  }
  void TearDown() override {
    UnloadUserLibraries();
    InstallAlertHost(nullptr);
    EquationTextTest::TearDown();
    if (heldConfig_.empty()) {
      ::unsetenv("XDG_CONFIG_HOME");
    } else {
      ::setenv("XDG_CONFIG_HOME", heldConfig_.c_str(), 1);
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = root_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // The library as Save As "Library file" writes it.
  std::string WriteSavedLibrary(const std::string& name, const std::string& text) {
    DocumentData d;
    TakeDefaultSettings(d);
    d.Equations = text;
    const std::vector<uint8_t> bytes = EncodeDocumentBytes(d, DocumentForm::Library, false);
    const fs::path p = root_ / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  std::vector<double> Values() {
    std::vector<double> v;
    for (const char* n : kNames) v.push_back(Value(n));
    return v;
  }

  RecordingAlerts recorded;
  fs::path root_;
  std::string heldConfig_;
};

TEST_F(IncludedLibraryTest, EveryCompileStartsFromTheTextAndTheLibrariesItNames) {
  // The same routines written in the document.
  ASSERT_EQ(Solve(std::string(kRoutines) + kCalls), 0) << recorded.All();
  const std::vector<double> expected = Values();
  EXPECT_NEAR(expected[3], std::sqrt(5.0), 1e-5);

  const std::string base = Write("base.lib", kRoutines);
  Write("a.lib", "$INCLUDE " + base + "\r\nFUNCTION FromA(x)\r\n  FromA := x\r\nEND\r\n");
  Write("b.lib", "$INCLUDE " + base + "\r\nFUNCTION FromB(x)\r\n  FromB := x\r\nEND\r\n");
  Write("sub/routines.txt", kRoutines);
  WriteSavedLibrary("saved.lib", kRoutines);
  const struct {
    const char* what;
    std::string head;
  } cases[] = {
      {"once", "$INCLUDE base.lib\r\n"},
      {"twice", "$INCLUDE base.lib\r\n$INCLUDE base.lib\r\n"},
      {"diamond", "$INCLUDE a.lib\r\n$INCLUDE b.lib\r\n"},
      {"saved by the program", "$INCLUDE saved.lib\r\n"},
      {"text file", "$INCLUDE sub/routines.txt\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EquationTextTest::SetUp();
    InstallAlertHost(&recorded);
    AddSearchDirectory(root_.string());
    const std::string doc = c.head + kCalls;
    // Opening compiles the document; then it is solved three times.
    EXPECT_EQ(Compile(doc), 0) << recorded.All();
    for (int run = 1; run <= 3; ++run) {
      ASSERT_EQ(Solve(doc), 0) << "run " << run << ": " << recorded.All();
      const std::vector<double> got = Values();
      for (size_t k = 0; k < got.size(); ++k) EXPECT_DOUBLE_EQ(got[k], expected[k]) << kNames[k];
    }
    EXPECT_TRUE(recorded.texts.empty()) << recorded.All();
    recorded.texts.clear();
    // Without the $INCLUDE nothing of the library is left.
    EXPECT_NE(Solve(kCalls), 0);
    // The document's own definitions take the freed names.
    ASSERT_EQ(Solve(std::string(kRoutines) + kCalls), 0) << recorded.All();
    EXPECT_DOUBLE_EQ(Value("w"), expected[4]);
    recorded.texts.clear();
  }
}

TEST_F(IncludedLibraryTest, LibraryRoutinesCallOnesDefinedLaterOrEarlierInOneOrTwoLibraries) {
  // FF calls GG, MM calls NN: each pair written in the document, then in
  // one library in both orders, then split over two libraries included in
  // both orders.
  const std::string callee =
      "FUNCTION GG(a)\r\n  GG := 2*a + 1/3\r\nEND\r\nMODULE NN(a : b)\r\n  b = a/7\r\nEND\r\n";
  const std::string caller =
      "FUNCTION FF(a)\r\n  FF := GG(a) + 1\r\nEND\r\nMODULE MM(a : b)\r\n  CALL NN(a : c)\r\n  b = c + 1\r\nEND\r\n";
  const std::string calls = "y = FF(2)\r\nCALL MM(3 : z)\r\n";
  ASSERT_EQ(Solve(callee + caller + calls), 0) << recorded.All();
  const double y = Value("y"), z = Value("z");
  EXPECT_DOUBLE_EQ(y, 2 * 2 + 1.0 / 3 + 1);
  AddSearchDirectory(root_.string());
  Write("forward.lib", caller + callee);
  Write("backward.lib", callee + caller);
  Write("caller.lib", caller);
  Write("callee.lib", callee);
  const char* heads[] = {"$INCLUDE forward.lib\r\n", "$INCLUDE backward.lib\r\n",
                         "$INCLUDE caller.lib\r\n$INCLUDE callee.lib\r\n",
                         "$INCLUDE callee.lib\r\n$INCLUDE caller.lib\r\n"};
  for (const char* head : heads) {
    SCOPED_TRACE(head);
    recorded.texts.clear();
    const std::string doc = head + calls;
    EXPECT_EQ(Compile(doc), 0) << recorded.All();
    for (int run = 1; run <= 2; ++run) {
      ASSERT_EQ(Solve(doc), 0) << "run " << run << ": " << recorded.All();
      EXPECT_DOUBLE_EQ(Value("y"), y);
      EXPECT_DOUBLE_EQ(Value("z"), z);
    }
    EXPECT_TRUE(recorded.texts.empty()) << recorded.All();
  }
  // Two libraries whose functions call each other: refused as recursion.
  Write("f1.lib", "FUNCTION F1(a)\r\n  F1 := F2(a)\r\nEND\r\n");
  Write("f2.lib", "FUNCTION F2(a)\r\n  F2 := F1(a)\r\nEND\r\n");
  recorded.texts.clear();
  EXPECT_NE(Solve("$INCLUDE f1.lib\r\n$INCLUDE f2.lib\r\ny = F1(1)\r\n"), 0);
  EXPECT_TRUE(recorded.Saw("Recursion is not supported")) << recorded.All();
}

TEST_F(IncludedLibraryTest, ASavedLibraryKeepsTheUnitsItsRoutinesWereGiven) {
  AddSearchDirectory(root_.string());
  DocumentData d;
  TakeDefaultSettings(d);
  d.Equations = "PROCEDURE Len(x : L)\r\n  L := x\r\nEND\r\n";
  SavedParInfo units{"LEN", "L", HeldParInfo{"m", "", DecForm{3, 4}, 1, true}, {}};
  SavedParInfo xUnits{"LEN", "x", HeldParInfo{"m", "", DecForm{3, 4}, 1, true}, {}};
  d.RoutineParameters = {EncodeSavedParInfo(units), EncodeSavedParInfo(xUnits)};
  const std::vector<uint8_t> bytes = EncodeDocumentBytes(d, DocumentForm::Library, false);
  std::ofstream(root_ / "len.lib", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::string doc = "$INCLUDE len.lib\r\nx = 3 [m]\r\nCALL Len(x : L)\r\n";
  for (int run = 1; run <= 2; ++run) {
    recorded.texts.clear();
    ASSERT_EQ(Solve(doc), 0) << recorded.All();
    EXPECT_FALSE(recorded.Saw("Units are not specified for parameter")) << recorded.All();
    const FuncProcRec* r = nullptr;
    for (int i = 1; i <= RoutineCount(); ++i)
      if (Routine(i) != nullptr && Routine(i)->UCName == "LEN") r = Routine(i);
    ASSERT_NE(r, nullptr);
    bool found = false;
    for (const ParRec& p : r->Pars)
      if (p.UCName == "L") {
        found = true;
        EXPECT_EQ(p.Units, "m") << "run " << run;
      }
    EXPECT_TRUE(found);
  }
}

TEST_F(IncludedLibraryTest, TextFilesIncludeTextFilesAndQuotedNamesMayHoldBlanks) {
  AddSearchDirectory(root_.string());
  Write("sp ace.lib", kRoutines);
  Write("inner.txt", "u = q + 1\r\n");
  Write("outer.txt", "$INCLUDE inner.txt\r\nq = 2\r\n");
  Write("self.txt", "$INCLUDE self.txt\r\n");
  ASSERT_EQ(Solve("$INCLUDE \"sp ace.lib\" {the routines}\r\n$INCLUDE outer.txt\r\nv = Sq(2)\r\n"), 0)
      << recorded.All();
  EXPECT_DOUBLE_EQ(Value("u"), 3.0);
  EXPECT_DOUBLE_EQ(Value("v"), 4.1);
  recorded.texts.clear();
  EXPECT_NE(Solve("$INCLUDE self.txt\r\nx = 1\r\n"), 0);
  EXPECT_TRUE(recorded.Saw("nested more than 15 deep with $INCLUDE (does a file include itself?)")) << recorded.All();
}

TEST_F(IncludedLibraryTest, TwoDefinitionsOfOneNameFollowOneRule) {
  AddSearchDirectory(root_.string());
  const std::string a = Write("a.lib", "FUNCTION F(x)\r\n  F := x + 1\r\nEND\r\n");
  Write("b.lib", "FUNCTION F(x)\r\n  F := x + 2\r\nEND\r\n");
  // Two libraries: the later takes the place of the earlier after message 42.
  ASSERT_EQ(Solve("$INCLUDE a.lib\r\n$INCLUDE b.lib\r\ny = F(1)\r\n"), 0) << recorded.All();
  EXPECT_DOUBLE_EQ(Value("y"), 3.0);
  EXPECT_TRUE(recorded.Saw("Function F was previously defined in file " + a)) << recorded.All();
  EXPECT_TRUE(recorded.Saw("overwritten with the routine found in " + (root_ / "b.lib").string()));

  // A library the user loaded defines F too: the included F serves each
  // compile (message 42 asked once), and without the $INCLUDE the user's F
  // is back.
  const std::string users = Write("users.lib", "FUNCTION F(x)\r\n  F := x + 10\r\nEND\r\n");
  ASSERT_TRUE(LoadOneLibraryFile(users));
  recorded.texts.clear();
  for (int run = 1; run <= 3; ++run) {
    ASSERT_EQ(Solve("$INCLUDE a.lib\r\ny = F(1)\r\n"), 0) << recorded.All();
    EXPECT_DOUBLE_EQ(Value("y"), 2.0) << "run " << run;
  }
  EXPECT_EQ(std::count_if(recorded.texts.begin(), recorded.texts.end(),
                          [](const std::string& t) { return t.find("was previously defined") != std::string::npos; }),
            1)
      << recorded.All();
  ASSERT_EQ(Solve("y = F(1)\r\n"), 0) << recorded.All();
  EXPECT_DOUBLE_EQ(Value("y"), 11.0);
  UnloadUserLibraries();

  // The document's own F and a library's F: refused whichever comes first,
  // as the same function written twice in one library is.
  Write("twice.lib", "FUNCTION G(x)\r\n  G := x\r\nEND\r\nFUNCTION G(x)\r\n  G := 2*x\r\nEND\r\n");
  const struct {
    const char* doc;
    const char* message;
  } clashes[] = {
      {"FUNCTION F(x)\r\n  F := x\r\nEND\r\n$INCLUDE a.lib\r\ny = F(1)\r\n",
       "F is the name of an existing Function at line 1 of the Equations window;  please use a different name. (library"},
      {"$INCLUDE a.lib\r\nFUNCTION F(x)\r\n  F := x\r\nEND\r\ny = F(1)\r\n",
       "F is the name of an existing Function of library a.lib"},
      {"$INCLUDE twice.lib\r\ny = G(1)\r\n", "twice.lib, line 4)"},
      {"MODULE Lin(a : b)\r\n  b = a\r\nEND\r\n$INCLUDE base2.lib\r\nCALL Lin(1 : z)\r\n",
       "Lin is the name of an existing Module at line 1 of the Equations window"},
      // A function and a module of one name: a call of it would mean either.
      {"MODULE F(x : y)\r\n  y = x\r\nEND\r\n$INCLUDE a.lib\r\ny = F(1)\r\n",
       "F is the name of an existing Module at line 1 of the Equations window;  please use a different name. (library"},
      {"\r\nFUNCTION Lin(x)\r\n  Lin := x\r\nEND\r\n$INCLUDE base2.lib\r\ny = Lin(1)\r\n",
       "Lin is the name of an existing Function at line 2 of the Equations window;  please use a different name. (library"},
      {"$INCLUDE a.lib\r\n$INCLUDE modf.lib\r\ny = F(1)\r\n", "F is the name of an existing Function of library a.lib"},
      {"$INCLUDE modf.lib\r\n$INCLUDE a.lib\r\ny = F(1)\r\n", "F is the name of an existing Module of library modf.lib"},
  };
  Write("modf.lib", "MODULE F(x : y)\r\n  y = x + 2\r\nEND\r\n");
  Write("base2.lib", kRoutines);
  for (const auto& c : clashes) {
    SCOPED_TRACE(c.doc);
    recorded.texts.clear();
    EXPECT_NE(Solve(c.doc), 0);
    EXPECT_TRUE(recorded.Saw(c.message)) << recorded.All();
  }
}

TEST_F(IncludedLibraryTest, AnErrorInALibraryNamesItsFileAndLine) {
  AddSearchDirectory(root_.string());
  const std::string body = "FUNCTION Ok(x)\r\n  Ok := x\r\nEND\r\nFUNCTION Bad(x)\r\n  Bad := x +* 2\r\nEND\r\n";
  const std::string bad = Write("bad.lib", body);
  const std::string saved = WriteSavedLibrary("savedbad.lib", body);
  const std::string place = ", line 5)";
  // By $INCLUDE, in the text form and in the form the program saves.
  for (const std::string& lib : {bad, saved}) {
    recorded.texts.clear();
    EXPECT_NE(Solve("$INCLUDE " + lib + "\r\ny = Ok(1)\r\n"), 0);
    EXPECT_TRUE(recorded.Saw("(library " + lib + place)) << recorded.All();
  }
  // By Load Library: the load fails.
  recorded.texts.clear();
  EXPECT_FALSE(LoadOneLibraryFile(bad));
  EXPECT_TRUE(recorded.Saw("There is a syntax error in this equation. (library " + fs::canonical(bad).string() + place))
      << recorded.All();
  UnloadUserLibraries();
  // By the start-up scan.
  recorded.texts.clear();
  const fs::path userlib = fs::path(UserFolder()) / "USERLIB";
  fs::create_directories(userlib);
  fs::copy_file(bad, userlib / "BAD.LIB");
  UserLibraryFolders folders;
  folders.UserFolder = UserFolder();
  ReadExternals(folders);
  EXPECT_TRUE(recorded.Saw("BAD.LIB" + place)) << recorded.All();
  // A file a library names but nobody finds: the question names the library
  // and the line of its $INCLUDE.
  const std::string missing = Write("missing.lib", "FUNCTION Ok(x)\r\n  Ok := x\r\nEND\r\n\r\n$INCLUDE nothere.lib\r\n");
  recorded.texts.clear();
  LoadOneLibraryFile(missing);
  EXPECT_TRUE(recorded.Saw("File nothere.lib was not found.  Do you want to browse to locate this file? (library " +
                           fs::canonical(missing).string() + place))
      << recorded.All();
}

}  // namespace
}  // namespace zor
