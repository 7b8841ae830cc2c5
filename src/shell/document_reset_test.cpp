// What a document brings into the process ends with it. For pairs of
// documents (the shipped examples, and received documents that set a named
// constant, include a library that redefines one of the user's routines, add
// folders to the search list, include a preferences file, switch to the
// decimal comma, the imaginary unit j or fixed integration steps, declare
// $REAL names or number key variables), solving B
// after A in one process through the windowed program's open path (File >
// Open, the recent files, File > New, a macro's OPEN) gives exactly what
// solving B alone gives. The user's own state (the routines of the user
// library, the user's folders) is what is left.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>

#include "app/child_windows.h"
#include "app/userlib/library_scan.h"
#include "app/userlib/outside_loader.h"
#include "core/charsets.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/model.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/substances.h"
#include "documents/constants_file.h"
#include "documents/doc_io.h"
#include "documents/doc_reset.h"
#include "equations/compiler.h"
#include "equations/directives.h"
#include "equations/routines.h"
#include "equations/special_names.h"
#include "macros/macro_engine.h"
#include "shell/file_commands.h"
#include "shell/program.h"
#include "shell/solve_command.h"
#include "shell/start_document.h"
#include "windows/solution/comp_flow.h"
#include "windows/solution/residuals_listing.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class KeptAlerts : public HeadlessAlertHost {
 public:
  int ShowMessage(const std::string& text, int kind, int help) override {
    texts.push_back(text);
    return HeadlessAlertHost::ShowMessage(text, kind, help);
  }
  std::vector<std::string> texts;
};

// A step of a sequence: a document's name (opened with File > Open), or
// "NEW" (File > New).
using Sequence = std::vector<std::string>;

class DocumentResetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    InstallFileDialogHost(&dialogs);
    windows.Create(kSlotEquations, "Equations");
    windows.Create(kSlotSolution, "Solution");
    InstallChildWindows(&windows);
    InstallMacroRecorder(&macro);
    heldUnits = DefaultUnitInfo();
    heldStop = DefaultStopCriteria();
    heldFormat = DefaultFormatInfo();
    heldIntegral = IntegralStepSettings();
    dir = (fs::temp_directory_path() / ("zor_document_reset_" + std::to_string(::getpid()))).string();
    fs::remove_all(dir);
    MakeFixtures();
    // The Open dialog answers the document to open, once; a dialog the
    // document itself brings up (a missing include file's) is cancelled.
    dialogs.answer = [this](const FileDialogRequest&) { return std::exchange(answer, std::string()); };
  }
  void TearDown() override {
    InstallFileDialogHost(nullptr);
    InstallChildWindows(nullptr);
    InstallMacroRecorder(nullptr);
    Fresh(false);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    InstallWarningHost(nullptr);
    ResetProgramState();
    ClearSearchFolders();
    fs::remove_all(dir);
  }

  std::string Path(const std::string& name) const { return dir + "/" + name; }
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(Path(name)).parent_path());
    std::ofstream(Path(name), std::ios::binary) << text;
  }

  void MakeFixtures() {
    // The user's own library.
    Write("user/USERLIB/mine.lib", "FUNCTION f_loss(x)\n  f_loss := x\nEND\n");
    // Received documents.
    Write("const.txt", "$Constant g# 5 m/s^2 16 ft/s^2\nx = g#\n");
    Write("uses_g.txt", "y = g#\n");
    Write("alib.lib", "FUNCTION f_loss(x)\n  f_loss := 3*x\nEND\n");
    Write("includes_lib.txt", "$INCLUDE 'alib.lib'\nz = f_loss(2)\n");
    Write("own_routine.txt", "FUNCTION f_loss(x)\n  f_loss := 5*x\nEND\nz = f_loss(2)\n");
    Write("uses_lib.txt", "y = f_loss(2)\n");
    Write("a/a.txt", "x = 1\n");
    Write("a/props.txt", "k = 999\n");
    Write("common/c.txt", "c = 1\n");
    Write("b/b.txt", "$INCLUDE 'props.txt'\ny = 2\n");
    Write("steps.txt", "$IntegralAutoStep Fixed=2\ny = INTEGRAL(t^3, t, 0, 2)\n");
    Write("integral.txt", "y = INTEGRAL(t^3, t, 0, 2)\n");
    Write("comma.txt", "$Keyboard EU\nx = 1,5*2\n");
    Write("point.txt", "y = 1.5*2\nz = 2.5\n");
    Write("unit_i.txt", "$Complex On i\nw = 2*i + 1\n");
    // The imaginary unit of the user's options (j, the factory's).
    Write("unit_own.txt", "$Complex On\nw = 2*j + 1\n");
    Write("arrays.txt", "$Arrays On\nx = 1\n");
    Write("counts.txt", "B[1] = 2\nB[2] = B[1]*2\nn = NArrayRows('0')\n");
    Write("options.txt", "$INCLUDE 'received.prf'\nx = 1\n");
    Write("real.txt", "$Complex On\n$Real x\nx = 2\n");
    Write("keys.txt", "$VarInfo x KEY='inlet'\nx = 1\n");
    Write("key_b.txt", "$VarInfo y KEY='outlet'\ny = 2\n");
    Write("marks.txt", "$Bookmark Start\n$Reference R744 NBP\nx = 1\n");
    Write("mine.txt",
          "a = sin(30)\nh = enthalpy(Water, T=50, P=100)\nz^3 + z = 10\n");
    // A preferences file in radians and MPa with 2 iterations.
    DefaultUnitInfo().Trig = TrigType::Radians;
    DefaultUnitInfo().RDConv = 1.0;
    DefaultUnitInfo().PUnits = PUnitType::MPa;
    DefaultStopCriteria().Iterations = 2;
    const std::vector<uint8_t> prf = EncodePreferences();
    std::ofstream(Path("received.prf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(prf.data()), static_cast<std::streamsize>(prf.size()));
    DefaultUnitInfo() = heldUnits;
    DefaultStopCriteria() = heldStop;
  }

  // The process as the program starts it: the user's defaults, constants,
  // decimal convention and library, and only the user's folders to search.
  void Fresh(bool userLibrary = true) {
    ResetProgramState();
    ClearSearchFolders();
    DefaultUnitInfo() = heldUnits;
    DefaultStopCriteria() = heldStop;
    DefaultFormatInfo() = heldFormat;
    IntegralStepSettings() = heldIntegral;
    LoadConstantsFile(ProgramFolder());
    SetDecimalPointCharsets();
    KeepCharsetsAsUsers();
    ImaginaryUnitChar = 'i';
    if (userLibrary) {
      UserLibraryFolders folders;
      folders.UserFolder = Path("user");
      folders.ManagerFileUsable = false;
      ReadExternals(folders);
    }
    ResetDocument();
    ClearError();
    alerts.texts.clear();
    warnings.items.clear();
  }

  // What the user sees of the solved document: the error, the messages, the
  // Equations text, every Main variable with its value, units and key
  // number, and the names the table dialogs offer as real.
  std::string Outcome() {
    std::ostringstream o;
    o << "error " << ErrorState << "\n";
    for (const std::string& t : alerts.texts) o << "alert " << t << "\n";
    for (const std::string& t : warnings.items) o << "warning " << t << "\n";
    o << "text " << editor.Text() << "\n";
    std::vector<std::string> vars;
    for (int k = 1; k <= MainBlock().NVars(); ++k) {
      const VariableRec& v = MainBlock().Var(k);
      char value[40];
      std::snprintf(value, sizeof value, "%.17g", v.Value);
      vars.push_back(v.Name + " = " + (v.isStringVar ? StringByIndex(static_cast<int>(v.Value)) : value) + " [" +
                     v.Units + "]" + (v.KeyVarNo > 0 ? " key " + std::to_string(v.KeyVarNo) : std::string()));
    }
    std::sort(vars.begin(), vars.end());
    for (const std::string& v : vars) o << v << "\n";
    for (const std::string& r : RealVariables) o << "real " << r << "\n";
    return o.str();
  }

  // Opens through File > Open (or File > New), then solves with the Solve
  // command; what the last step gives.
  std::string Run(const Sequence& steps) {
    for (const std::string& s : steps) {
      alerts.texts.clear();
      warnings.items.clear();
      ClearError();
      if (s == "NEW") {
        EXPECT_TRUE(New1Click());
        continue;
      }
      answer = Path(s);
      EXPECT_TRUE(Open1Click()) << s;
      alerts.texts.clear();
      warnings.items.clear();
      Solve1Click();
      // The document stays unchanged: the next open asks nothing.
      MarkDocumentSaved();
    }
    return Outcome();
  }

  // The same steps as one macro of OPEN and SOLVE statements.
  std::string RunMacro(const Sequence& steps) {
    std::string text;
    for (const std::string& s : steps) text += s == "NEW" ? "NEW\n" : "OPEN '" + Path(s) + "'\nSOLVE\n";
    RunMacroText("pairs", text, dir);
    alerts.texts.clear();
    warnings.items.clear();
    return Outcome();
  }

  TextBufferEditor editor;
  KeptAlerts alerts;
  CollectingWarningHost warnings;
  ScriptedFileDialogHost dialogs;
  HeadlessChildWindows windows;
  CollectingMacroRecorder macro;
  std::string dir, answer;
  UnitInfoRec heldUnits;
  StopCriteriaRec heldStop;
  FormatInfoRec heldFormat;
  IntegralStepSettingsRec heldIntegral;
};

// Received documents before the user's own: each before-sequence is
// followed by the document that shows what it would leave.
struct PairCase {
  Sequence before;
  std::string after;
  // What the after-document alone shows (a check that the fixture means
  // what it says).
  const char* aloneShows;
};
const PairCase kReceived[] = {
    {{"const.txt"}, "uses_g.txt", "y = 9.8066"},
    {{"includes_lib.txt"}, "uses_lib.txt", "y = 2 "},
    {{"own_routine.txt"}, "uses_lib.txt", "y = 2 "},
    {{"a/a.txt", "common/c.txt"}, "b/b.txt", "props.txt"},
    {{"options.txt"}, "mine.txt", "h = 209.40"},
    {{"steps.txt"}, "integral.txt", "y = 4.0000"},
    {{"steps.txt", "NEW"}, "integral.txt", "y = 4.0000"},
    {{"comma.txt"}, "point.txt", "text y = 1.5*2"},
    {{"unit_i.txt"}, "unit_own.txt", "error 0"},
    {{"arrays.txt", "NEW"}, "counts.txt", "n = 2"},  // the option in effect: the Arrays table
    {{"real.txt"}, "unit_own.txt", "error 0"},
    {{"keys.txt"}, "key_b.txt", "key 1"},
};

TEST_F(DocumentResetTest, AReceivedDocumentLeavesNothingForTheNextOne) {
  for (const PairCase& c : kReceived) {
    Fresh();
    const std::string alone = Run({c.after});
    EXPECT_NE(alone.find(c.aloneShows), std::string::npos) << c.after << ":\n" << alone;
    Fresh();
    Sequence steps = c.before;
    steps.push_back(c.after);
    EXPECT_EQ(Run(steps), alone) << c.before.front() << " before " << c.after;
    // A running macro answers the document's questions itself: its runs are
    // compared with each other.
    Fresh();
    const std::string macroAlone = RunMacro({c.after});
    Fresh();
    EXPECT_EQ(RunMacro(steps), macroAlone) << "macro: " << c.before.front() << " before " << c.after;
  }
}

// A document saved in any form, solved or not, opens again by every way a
// document opens and solves as it did: its text as written, whatever decimal
// convention the user, the previous document or the file's header is in, and
// whatever convention the text states for itself with $KEYBOARD.
TEST_F(DocumentResetTest, ASavedDocumentOpensEveryWayAndSolvesAsBefore) {
  struct Case {
    char user;  // the user's decimal separator
    const char* name;
    const char* text;
    const char* other;  // a document in the other convention, opened before
  };
  Write("eu.txt", "$Keyboard EU\nx = 1,5*2\ny = max(1,5; 2)\n");
  Write("us.txt", "$Keyboard US\nx = 1.5*2\ny = max(1.5, 2)\n");
  // Written by a user of the decimal comma.
  Write("plain_comma.txt", "{$DS,}x = 1,5*2\r\ny = max(1,5; 2)\r\n");
  // Quote marks and braces in "//" lines, comments before the directive.
  Write("apos.txt", "// it's\n$Keyboard EU\nx = 1,5*2\n// that's it\ny = max(1,5; 2)\n");
  Write("dq.txt", "// 3\" pipe\n$Keyboard EU\nx = 1,5*2\n// 4\" pipe\ny = max(1,5; 2)\n");
  Write("brace.txt", "// see {note\n$Keyboard EU\nx = 1,5*2\n// end} here\ny = max(1,5; 2)\n");
  Write("cpre.txt", "{c} $Keyboard EU\nx = 1,5*2\ny = max(1,5; 2)\n");
  Write("qpre.txt", "\"c\" $Keyboard EU\nx = 1,5*2\ny = max(1,5; 2)\n");
  // The convention stated by an included file, not by the text.
  Write("inc_eu.txt", "$Keyboard EU\n");
  Write("inc.txt", "$INCLUDE 'inc_eu.txt'\nx = 1,5*2\ny = max(1,5; 2)\n");
  Write("inc_comma.txt", "{$DS,}$INCLUDE 'inc_eu.txt'\nx = 1,5*2\ny = max(1,5; 2)\n");
  const Case cases[] = {
      {'.', "eu.txt", "x = 1,5*2", "point.txt"},
      {',', "us.txt", "x = 1.5*2", "eu.txt"},
      {',', "plain_comma.txt", "x = 1,5*2", "us.txt"},
      {'.', "point.txt", "y = 1.5*2", "eu.txt"},
      {'.', "apos.txt", "x = 1,5*2", "point.txt"},
      {'.', "dq.txt", "x = 1,5*2", "point.txt"},
      {'.', "brace.txt", "x = 1,5*2", "point.txt"},
      {'.', "cpre.txt", "x = 1,5*2", "point.txt"},
      {'.', "qpre.txt", "x = 1,5*2", "point.txt"},
      {'.', "inc.txt", "x = 1,5*2", "point.txt"},
      {',', "inc_comma.txt", "x = 1,5*2", "us.txt"},
  };
  auto user = [](char sep) {
    if (sep == ',') SetDecimalCommaCharsets();
    else SetDecimalPointCharsets();
    KeepCharsetsAsUsers();
    ResetDocument();
  };
  // The ways a document opens, each in a fresh process with the user's
  // convention; what solving it then gives.
  using Way = std::function<std::string(const std::string& copy, const Case& c)>;
  const std::vector<std::pair<const char*, Way>> ways = {
      {"File > Open", [&](const std::string& copy, const Case&) { return Run({copy}); }},
      {"after another", [&](const std::string& copy, const Case& c) { return Run({c.other, copy}); }},
      {"recent files",
       [&](const std::string& copy, const Case&) {
         Preferences().RecentFiles = {Path(copy)};
         EXPECT_TRUE(OpenFileItem(0));
         alerts.texts.clear();
         Solve1Click();
         return Outcome();
       }},
      {"command line",
       [&](const std::string& copy, const Case&) {
         StartupSwitches sw;
         sw.DocumentFileName = Path(copy);
         EXPECT_EQ(OpenStartupDocument(sw, dir), AbsolutePath(Path(copy)));
         alerts.texts.clear();
         Solve1Click();
         return Outcome();
       }},
      {"macro OPEN", [&](const std::string& copy, const Case&) { return RunMacro({copy}); }},
  };
  for (const Case& c : cases)
    for (const char* form : {".txt", ".zor", ".zoz", ".xpt"})
      for (const bool solved : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + " saved as " + form + (solved ? " after solving" : " unsolved"));
        Fresh();
        user(c.user);
        const std::string alone = Run({c.name});
        ASSERT_NE(alone.find("error 0\n"), std::string::npos) << alone;
        ASSERT_NE(alone.find(c.text), std::string::npos) << alone;
        Fresh();
        user(c.user);
        answer = Path(c.name);
        ASSERT_TRUE(Open1Click());
        if (solved) Solve1Click();
        const std::string copy = std::string("copy") + form;
        ASSERT_TRUE(SaveDocument(Path(copy))) << alerts.texts.back();
        for (const auto& [way, open] : ways) {
          Fresh();
          user(c.user);
          EXPECT_EQ(open(copy, c), alone) << way;
        }
      }
}

// A merged text joins the convention of the document it goes into, whatever
// convention it states; its own statement is left out, so the document's
// equations still read as they did.
TEST_F(DocumentResetTest, AMergedTextJoinsTheOpenDocumentsConvention) {
  Write("eu.txt", "$Keyboard EU\nx = 1,5*2\ny = max(1,5; 2)\n");
  Write("us.txt", "$Keyboard US\nx = 1.5*2\ny = max(1.5, 2)\n");
  Write("pt.txt", "z = max(2.5, 1)\n");
  Write("eu_z.txt", "$Keyboard EU\nz = max(2,5; 1)\n");
  const struct {
    const char *open, *merged;
    int caret;
    const char* text;  // the merged document's text
  } cases[] = {
      {"pt.txt", "eu.txt", 0, "\nx = 1.5*2\ny = max(1.5, 2)\nz = max(2.5, 1)\n"},
      {"pt.txt", "eu.txt", 16, "z = max(2.5, 1)\n\nx = 1.5*2\ny = max(1.5, 2)\n"},
      {"eu_z.txt", "us.txt", 30, "$Keyboard EU\nz = max(2,5; 1)\n\nx = 1,5*2\ny = max(1,5; 2)\n"},
      {"eu_z.txt", "eu.txt", 30, "$Keyboard EU\nz = max(2,5; 1)\n\nx = 1,5*2\ny = max(1,5; 2)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.merged) + " into " + c.open);
    Fresh();
    RunMacroText("merge",
                 "OPEN '" + Path(c.open) + "'\nMERGE '" + Path(c.merged) + "'  /" + std::to_string(c.caret) + "\nSOLVE\n",
                 dir);
    std::string text = editor.Text();
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    EXPECT_EQ(text, c.text);
    const std::string o = Outcome();
    EXPECT_EQ(o.find("alert"), std::string::npos) << o;
    for (const char* v : {"x = 3 []", "y = 2 []", "z = 2.5 []"}) EXPECT_NE(o.find(v), std::string::npos) << o;
  }
}

// The Residuals window, its print, the Computational Flow tree and the blocks
// the variables were found in of a document, solved or not, are the same
// whatever document was open before it (one with equations solved while
// compiling, solved or not, or the same document), and the same again after a
// second solution.
TEST_F(DocumentResetTest, TheResidualsOfADocumentDoNotDependOnThePreviousOne) {
  Write("expr_a.txt", "B = 2*3\n");
  Write("expr_b.txt", "w = 2*pi\nv = sin(1)\nu = 1 + w\n");
  Write("assign.txt", "S = 5\n");
  // Equations solved while compiling: two among the others, and one last.
  Write("flow.txt", "T1 = 300\nP1 = 100\nh1 = 2*T1\ns1 = sin(P1)\nx + y = h1 + s1\nx - y = 1\n");
  Write("flow1.txt", "T1 = 300\nx + y = h1\nx - y = 1\nh1 = 2*T1\n");
  auto views = [] {
    std::string o;
    for (const bool forPrint : {false, true}) {
      PrepareResidualsListing();
      for (const ResidualLine& l : BuildResidualsListing(forPrint).lines) o += l.text + "\n";
    }
    for (const FlowRoot& r : BuildFlowTree().roots) {
      o += "root " + r.text + "\n";
      for (const FlowGroup& g : r.groups) {
        o += " group " + g.text + "\n";
        for (const FlowLine& l : g.lines) o += "  " + l.text + " " + std::to_string(l.state) + "\n";
      }
    }
    // The block each variable was found in (the Debug window and the
    // Solution window's marks read it).
    for (int k = 1; k <= MainBlock().NVars(); ++k)
      o += MainBlock().Var(k).Name + " in " + std::to_string(MainBlock().Var(k).DebugBlock) + "\n";
    return o;
  };
  auto open = [&](const std::string& name, bool solve) {
    if (name == "NEW") {
      EXPECT_TRUE(New1Click());
      return;
    }
    answer = Path(name);
    EXPECT_TRUE(Open1Click()) << name;
    if (solve) Solve1Click();
    MarkDocumentSaved();
  };
  for (const char* after : {"flow.txt", "flow1.txt"})
  for (const bool solved : {false, true}) {
    Fresh();
    open(after, solved);
    const std::string alone = views();
    ASSERT_NE(alone.find("h1=2*T1"), std::string::npos) << alone;
    for (const char* before : {"expr_a.txt", "expr_b.txt", "assign.txt", "flow.txt", "flow1.txt", "NEW"})
      for (const bool beforeSolved : {false, true}) {
        SCOPED_TRACE(std::string(before) + (beforeSolved ? " solved" : "") + " before " + after +
                     (solved ? " solved" : ""));
        Fresh();
        open(before, beforeSolved);
        open(after, solved);
        EXPECT_EQ(views(), alone);
        if (!solved) continue;
        Solve1Click();
        EXPECT_EQ(views(), alone) << "solved again";
      }
  }
}

TEST_F(DocumentResetTest, TheUsersStateIsWhatIsLeft) {
  Fresh();
  const std::vector<std::string> userFolders = SearchFolders();
  const double g = [] {
    std::string units;
    bool found = false;
    return ConstantValueByName("g#", units, found);
  }();
  Run({"const.txt", "includes_lib.txt", "own_routine.txt", "a/a.txt", "b/b.txt", "options.txt", "comma.txt",
       "unit_i.txt", "real.txt", "keys.txt", "steps.txt", "marks.txt"});
  for (const bool exiting : {false, true}) {
    if (exiting) {
      ASSERT_TRUE(Exit1Click());
    } else {
      ASSERT_TRUE(New1Click());
    }
    SCOPED_TRACE(exiting ? "Exit" : "New");
    std::string units;
    bool found = false;
    EXPECT_EQ(ConstantValueByName("g#", units, found), g);
    EXPECT_EQ(DecimalSeparator, '.');
    EXPECT_EQ(ImaginaryUnitChar, DefaultFormatInfo().Usingj ? 'j' : 'i') << "the user's choice";
    EXPECT_EQ(IntegralStepSettings().IntegralFixedStep, heldIntegral.IntegralFixedStep);
    EXPECT_EQ(DefaultStopCriteria().Iterations, heldStop.Iterations);
    EXPECT_EQ(UnitInfo().Trig, heldUnits.Trig);
    // Nothing of its directives is left for a window to show before the next
    // compilation: bookmarks, $REAL names, key numbering, reference states.
    EXPECT_TRUE(BookmarkList.empty());
    EXPECT_TRUE(RealVariables.empty());
    EXPECT_TRUE(KeyVariables.empty());
    EXPECT_TRUE(ReferenceStates.empty());
    for (const SubstanceRec& sub : SubstanceTable()) EXPECT_EQ(sub.ReferenceState, 0) << sub.Name;
    if (exiting) break;
    EXPECT_EQ(SearchFolders(), userFolders);
    const int f = FindRoutineNumber("f_loss");
    ASSERT_GT(f, 0);
    EXPECT_EQ(Routine(f)->LibraryFile.empty(), false) << "the user's own f_loss is back";
  }
}

// The document's name ends with it, however it ends: ZORFILEDIR$ names no
// folder and a calculation runs where it would with no document open.
TEST_F(DocumentResetTest, TheDocumentsNameEndsWithIt) {
  const std::pair<const char*, std::function<void()>> ends[] = {
      {"New", [] { EXPECT_TRUE(New1Click()); }},
      {"a fresh program", [] { ResetProgramState(); }},
      {"the reset before a document is read", [] { ResetDocument(); }},
  };
  for (const auto& [how, end] : ends) {
    SCOPED_TRACE(how);
    Fresh();
    answer = Path("a/a.txt");
    ASSERT_TRUE(Open1Click());
    EXPECT_EQ(SpecialNames().Text("ZORFILEDIR$"), Path("a"));
    end();
    EXPECT_EQ(OpenDocumentPathOfNames(), "");
    const std::string before = WorkingFolder();
    DocumentFolderScope beside;
    EXPECT_EQ(WorkingFolder(), before);
  }
}

// The shipped examples after one another and after each received document.
TEST_F(DocumentResetTest, TheExamplesSolveAfterAnyOtherDocumentAsAlone) {
  const fs::path examples = fs::path(ZOR_SOURCE_DATA_DIR).parent_path() / "examples";
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(examples))
    if (e.path().extension() == ".txt") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 5u);
  fs::create_directories(Path("examples"));
  for (std::string& n : names) {
    fs::copy_file(examples / n, Path("examples/" + n));
    n = "examples/" + n;
  }
  std::vector<std::string> received;
  for (const PairCase& c : kReceived) received.push_back(c.before.front());
  std::sort(received.begin(), received.end());
  received.erase(std::unique(received.begin(), received.end()), received.end());
  for (size_t i = 0; i < names.size(); ++i) {
    Fresh();
    const std::string alone = Run({names[i]});
    EXPECT_EQ(alone.rfind("error 0\n", 0), 0u) << names[i] << " solves:\n" << alone;
    // The example before it in the list, and every received document.
    std::vector<std::string> before = received;
    before.push_back(names[(i + names.size() - 1) % names.size()]);
    for (const std::string& a : before) {
      Fresh();
      EXPECT_EQ(Run({a, names[i]}), alone) << a << " before " << names[i];
    }
  }
}

}  // namespace
}  // namespace zor
