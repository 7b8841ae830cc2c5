// The start-up of the program: the command line, the numbering of copies and
// the placement file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/command_line.h"
#include "app/instances.h"
#include "app/placement.h"
#include "app/userlib/startup_box.h"
#include "core/startup.h"
#include "documents/doc_model.h"
#include "reports/print/line_printer.h"
#include "reports/print/recording_surface.h"
#include "core/errors.h"
#include "core/paths.h"

namespace zor {
namespace {

using Args = std::vector<std::string>;

// One version everywhere: the start-up box, the printed page header, the
// document header and the console's --version show the same text.
TEST(ProgramVersion, TheStartupBoxAndThePageHeaderAgree) {
  InitializeProgram(StartupOptions{});
  EXPECT_EQ(VersionText, kProgramVersion);
  EXPECT_EQ(std::string(kDocumentProgramVersion), VersionText);
  EXPECT_EQ(MakeStartupBoxInfo("", "", true, false).VersionLine, VersionText + "-3D");
  RecordingSurface surface;
  LinePrinter lp(surface);
  ASSERT_TRUE(lp.BeginPrintJob("pump.zor", 1));
  lp.EndPrintJob();
  ASSERT_FALSE(surface.pages.empty());
  bool found = false;
  for (const auto& t : surface.pages[0].texts) found = found || t.text == "ZOR Ver. " + VersionText;
  EXPECT_TRUE(found);
}

TEST(CommandLine, SwitchesDocumentsAndMacros) {
  struct Case {
    Args args;
    BatchState batch;
    bool hide, splash, macro;
    std::string document, macroFile;
  };
  const Case cases[] = {
      // An unquoted path with a blank arrives as two words and is put back as typed.
      {{"my", "doc.txt"}, BatchState::None, false, true, false, "my doc.txt", ""},
      {{"/home/u/Mixed Case.TXT"}, BatchState::None, false, true, false, "/home/u/Mixed Case.TXT", ""},
      {{"doc.txt", "/SOLVE"}, BatchState::Solve, true, true, false, "doc.txt", ""},
      {{"doc.txt", "/solvetable"}, BatchState::SolveTable, false, true, false, "doc.txt", ""},
      // The switch stands as the document until the equations file replaces it.
      {{"/SOLVEIW_ZOR"}, BatchState::SolveEquationsFile, true, true, false, "/SOLVEIW_ZOR", ""},
      // A macro file with a document beside it: the macro starts, the words
      // (no switch among them) are joined as a document the start-up ignores.
      {{"m.zmf", "doc.zor"}, BatchState::None, false, true, true, "m.zmf doc.zor", "m.zmf"},
      {{"run.ZMF", "/HIDE"}, BatchState::None, true, true, true, "", "run.ZMF"},
      {{"a.zor", "/NOSPLASH", "b.zor"}, BatchState::None, false, false, false, "b.zor", ""},
      // Document numbers are no file names, whatever their length.
      {{"/2"}, BatchState::None, false, true, false, "", ""},
      {{"/150", "doc.zor"}, BatchState::None, false, true, false, "doc.zor", ""},
      {{}, BatchState::None, false, true, false, "", ""},
      // Paths that hold a switch's letters or start with a digit are paths.
      {{"/home/u/MULTIPHASE/a.zor"}, BatchState::None, false, true, false, "/home/u/MULTIPHASE/a.zor", ""},
      {{"/2024/run.txt", "/SOLVE"}, BatchState::Solve, true, true, false, "/2024/run.txt", ""},
      // No cut at 255 characters.
      {{std::string(300, 'x') + ".txt", "/SOLVE"}, BatchState::Solve, true, true, false,
       std::string(300, 'x') + ".txt", ""},
  };
  for (const Case& c : cases) {
    const StartupSwitches sw = ParseCommandLine(c.args);
    const std::string at = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(sw.Batch, c.batch) << at;
    EXPECT_EQ(sw.Hide, c.hide) << at;
    EXPECT_EQ(sw.Splash, c.splash) << at;
    EXPECT_EQ(sw.MacroStart, c.macro) << at;
    EXPECT_EQ(sw.DocumentFileName, c.document) << at;
    EXPECT_EQ(sw.MacroFileName, c.macroFile) << at;
    EXPECT_FALSE(sw.SkipInstanceCheck) << at;
  }
}

// A command line that cannot be run says why, naming what was typed; the
// lines that can be run have no problem.
TEST(CommandLine, UnknownSwitchesAndTwoBatchRunsAreRefused) {
  const std::pair<Args, std::string> cases[] = {
      {{"doc.zor", "/BOGUS"}, "/BOGUS is not a switch of the program."},
      {{"doc.zor", "/NO-SPLASH", "/SOLVE"}, "/NO-SPLASH is not a switch of the program."},
      {{"doc.zor", "/SOLV3"}, "/SOLV3 is not a switch of the program."},
      {{"doc.zor", "/SOLVE", "/SOLVETABLE"}, "/SOLVE and /SOLVETABLE cannot be given together: a batch run makes one of them."},
      {{"/solvetable", "doc.zor", "/SOLVEIW_ZOR"},
       "/solvetable and /SOLVEIW_ZOR cannot be given together: a batch run makes one of them."},
      {{"doc.zor", "/SOLVE", "/solve"}, ""},
      {{"/home/u/BOGUS/a.zor", "/SOLVE"}, ""},
      {{"/tmp/doc.zor", "/HIDE", "/NOSPLASH", "/MULT"}, ""},
      {{"/2"}, ""},
      {{"/tmp", "/SOLVE"}, ""},
  };
  for (const auto& [args, problem] : cases) EXPECT_EQ(ParseCommandLine(args).Problem, problem) << args[0];
  // A folder of one level has the form of a switch but is what was typed:
  // the document, which the reader then says is a folder.
  EXPECT_EQ(ParseCommandLine({"/tmp", "/SOLVE"}).DocumentFileName, "/tmp");
}

TEST(CommandLine, DiagramInputAndMultSkipTheInstanceCheckAndAreNeverTheDocument) {
  StartupSwitches sw = ParseCommandLine({"doc.zor", "/DIAGRAMINPUT", "in.txt"});
  EXPECT_TRUE(sw.SkipInstanceCheck);
  EXPECT_EQ(sw.DocumentFileName, "doc.zor");
  EXPECT_EQ(sw.DiagramInputFileName, "in.txt");
  sw = ParseCommandLine({"/diagraminput=/tmp/run 1/in.txt", "doc.zor"});
  EXPECT_EQ(sw.DiagramInputFileName, "/tmp/run 1/in.txt");
  EXPECT_EQ(sw.DocumentFileName, "doc.zor");
  sw = ParseCommandLine({"/DIAGRAMINPUT", "/tmp/in.txt", "/SOLVE"});
  EXPECT_EQ(sw.DiagramInputFileName, "/tmp/in.txt");
  EXPECT_EQ(sw.DocumentFileName, "");
  sw = ParseCommandLine({"/DIAGRAMINPUT", "/SOLVE"});
  EXPECT_EQ(sw.DiagramInputFileName, "");
  EXPECT_EQ(sw.Batch, BatchState::Solve);
  sw = ParseCommandLine({"/DIAGRAMINPUT"});
  EXPECT_TRUE(sw.SkipInstanceCheck);
  EXPECT_EQ(sw.DocumentFileName, "");
  sw = ParseCommandLine({"/MULT", "doc.zor"});
  EXPECT_TRUE(sw.SkipInstanceCheck);
  EXPECT_EQ(sw.DocumentFileName, "doc.zor");
}

TEST(CommandLine, DocumentNumber) {
  struct Case {
    Args args;
    int number;
  };
  const Case cases[] = {
      {{}, 1},           {{"/2"}, 2},           {{"/150"}, 1},      {{"/0"}, 1},
      {{"/100"}, 100},   {{"/1000"}, 100},      {{"/7", "/9"}, 9},  {{"/3x", "/9"}, 3},
      {{"doc.zor", "/12"}, 12}, {{"/SOLVE"}, 1}, {{"/2024/run.zor"}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DocumentNumberFromCommandLine(c.args), c.number) << (c.args.empty() ? "" : c.args.back());
}

class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (std::filesystem::temp_directory_path() / ("zor_app_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Read(const std::string& name) {
    std::ifstream f(JoinPath(dir_, name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(JoinPath(dir_, name), std::ios::binary) << text;
  }
  std::string dir_;
};

class ScriptedQuestion : public MultipleCopyQuestion {
 public:
  MultipleCopyAnswer Ask(int messageId) override {
    asked.push_back(messageId);
    return answer;
  }
  MultipleCopyAnswer answer{true, false};
  std::vector<int> asked;
};

using Instances = FolderTest;

TEST_F(Instances, CopiesAreNumberedAndAskedAboutUnlessTheAnswerFileSaysN) {
  ScriptedQuestion ask;
  InstanceLocks first, second, third, fourth;
  EXPECT_EQ(ApplyStartupSwitches(false, dir_, dir_, first, ask), "ZOR");
  EXPECT_TRUE(ask.asked.empty());
  EXPECT_EQ(ApplyStartupSwitches(false, dir_, dir_, second, ask), "ZOR(2)");
  EXPECT_EQ(ask.asked, std::vector<int>{kMsgAlreadyRunningQuestion});
  EXPECT_EQ(Read(kNoMoreWarningFileName), "Y\r\nY\r\nY\r\n");
  // "Do not show this dialog again": the next copy is numbered without asking.
  ask.answer.NoMoreWarnings = true;
  EXPECT_EQ(ApplyStartupSwitches(false, dir_, dir_, third, ask), "ZOR(3)");
  EXPECT_EQ(Read(kNoMoreWarningFileName), "N\r\nY\r\nY\r\n");
  EXPECT_EQ(ApplyStartupSwitches(false, dir_, dir_, fourth, ask), "ZOR(4)");
  EXPECT_EQ(ask.asked.size(), 2u);
  // A copy that ends frees its number for the next one.
  second.Release();
  InstanceLocks again;
  EXPECT_EQ(ApplyStartupSwitches(false, dir_, dir_, again, ask), "ZOR(2)");
  // /MULT (and the other skips) takes no lock and keeps the plain title.
  InstanceLocks mult;
  EXPECT_EQ(ApplyStartupSwitches(true, dir_, dir_, mult, ask), "ZOR");
  EXPECT_EQ(mult.Claim(dir_), 5);
}

TEST_F(Instances, RefusingEndsTheStartAndFreesTheNumber) {
  ScriptedQuestion ask;
  ask.answer = {false, true};
  InstanceLocks first, second, third;
  EXPECT_EQ(ApplyStartupSwitches(false, dir_, dir_, first, ask), "ZOR");
  EXPECT_EQ(ApplyStartupSwitches(false, dir_, dir_, second, ask), std::nullopt);
  // A refusal writes no answer file.
  EXPECT_FALSE(IsRegularFile(JoinPath(dir_, kNoMoreWarningFileName)));
  ask.answer = {true, false};
  EXPECT_EQ(ApplyStartupSwitches(false, dir_, dir_, third, ask), "ZOR(2)");
}

TEST_F(Instances, AnswerFileLinesAndAllNumbersTaken) {
  Write(kNoMoreWarningFileName, "N");
  EXPECT_FALSE(MultipleCopyWarningDue(dir_));
  Write(kNoMoreWarningFileName, "N \r\n");
  EXPECT_TRUE(MultipleCopyWarningDue(dir_));
  Write(kNoMoreWarningFileName, "Y\r\nkeep me\r\nY\r\nfourth\r\n");
  EXPECT_TRUE(RecordMultipleCopyAnswer(dir_, true));
  EXPECT_EQ(Read(kNoMoreWarningFileName), "N\r\nkeep me\r\nY\r\nfourth\r\n");
  EXPECT_TRUE(MultipleCopyWarningDue(dir_ + "/missing"));

  std::vector<std::unique_ptr<InstanceLocks>> copies;
  for (int n = 1; n <= kMaxInstanceNumber; ++n) {
    copies.push_back(std::make_unique<InstanceLocks>());
    EXPECT_EQ(copies.back()->Claim(dir_), n);
  }
  InstanceLocks eleventh;
  EXPECT_EQ(eleventh.Claim(dir_), 2);
  // No lock file can be made: the copy runs unnumbered.
  InstanceLocks nowhere;
  EXPECT_EQ(nowhere.Claim(dir_ + "/no/such/folder"), 0);
}

using Placement = FolderTest;

TEST_F(Placement, ReadWriteAndTheFilesThatAreIgnored) {
  const std::string path = JoinPath(dir_, kPlacementFileName);
  ASSERT_TRUE(WritePlacementFile(path, {0, 10, 20, 800, 600}));
  EXPECT_EQ(Read(kPlacementFileName), "1\r\n0 10 20 800 600\r\n");
  auto p = ReadPlacementFile(path);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Left, 10);
  EXPECT_EQ(p->Height, 600);
  Write(kPlacementFileName, "1\n1\n  -5\t7 640\n480\n");  // free format
  p = ReadPlacementFile(path);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->State, 1);
  EXPECT_EQ(p->Left, -5);
  for (const char* bad : {"", "1", "1\r\n0 0 0 0 600\r\n", "1\r\n0 0 0 800 -1\r\n", "1\r\n0 0 0 800\r\n",
                          "1\r\nzero 0 0 800 600\r\n", "\x01\x02\x03\n\xff\xfe"}) {
    Write(kPlacementFileName, bad);
    EXPECT_FALSE(ReadPlacementFile(path)) << bad;
  }
  Write(kPlacementFileName, "1\r\n0 0 0 800 600\r\n" + std::string(10000, ' '));
  EXPECT_FALSE(ReadPlacementFile(path));
  EXPECT_FALSE(ReadPlacementFile(dir_ + "/none.ini"));
  std::filesystem::create_directories(dir_ + "/dir.ini");
  EXPECT_FALSE(ReadPlacementFile(dir_ + "/dir.ini"));
}

TEST_F(Placement, ClampedToTheMonitor) {
  const ScreenRect monitor{0, 0, 1280, 1024};
  struct Case {
    WindowPlacement in, out;
  };
  const Case cases[] = {
      {{0, 100, 100, 800, 600}, {0, 100, 100, 800, 600}},
      // A left edge beyond the monitor's right edge: back to its left edge.
      {{0, 1500, 100, 800, 600}, {0, 0, 100, 800, 600}},
      {{0, -300, 100, 800, 600}, {0, 0, 100, 800, 600}},
      // Wider than what is left: the monitor's width from its left edge.
      {{0, 700, 100, 800, 600}, {0, 0, 100, 1280, 600}},
      // Taller than what is left: from the top, the monitor's height less 80.
      {{0, 10, 600, 800, 600}, {0, 10, 0, 800, 944}},
  };
  for (const Case& c : cases) {
    const WindowPlacement p = ClampToMonitor(c.in, monitor);
    EXPECT_EQ(p.Left, c.out.Left) << c.in.Left;
    EXPECT_EQ(p.Top, c.out.Top) << c.in.Left;
    EXPECT_EQ(p.Width, c.out.Width) << c.in.Left;
    EXPECT_EQ(p.Height, c.out.Height) << c.in.Left;
  }
  // A second monitor to the right.
  const WindowPlacement p = ClampToMonitor({0, 5000, 50, 400, 300}, {1280, 0, 1920, 1080});
  EXPECT_EQ(p.Left, 1280);
}

TEST_F(Placement, ExitWritesKeepsOrRemovesTheFile) {
  const std::string path = JoinPath(dir_, kPlacementFileName);
  EXPECT_TRUE(SavePlacementAtExit(path, {0, 1, 2, 300, 400}, false, false));
  EXPECT_EQ(Read(kPlacementFileName), "1\r\n0 1 2 300 400\r\n");
  // /HIDE, batch and macro starts leave the file as it is.
  EXPECT_TRUE(SavePlacementAtExit(path, {0, 9, 9, 9, 9}, false, true));
  EXPECT_TRUE(SavePlacementAtExit(path, {0, 9, 9, 9, 9}, true, true));
  EXPECT_EQ(Read(kPlacementFileName), "1\r\n0 1 2 300 400\r\n");
  // A maximised window leaves no file: the next start uses the designed placement.
  EXPECT_TRUE(SavePlacementAtExit(path, {0, 9, 9, 9, 9}, true, false));
  EXPECT_FALSE(IsRegularFile(path));
  EXPECT_TRUE(SavePlacementAtExit(path, {0, 9, 9, 9, 9}, true, false));
}

}  // namespace
}  // namespace zor
