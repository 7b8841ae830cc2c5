// Variable-information files over real compilations: what the writer puts in
// each line, that reading a file back restores every field, the decimal
// separator of another locale, what is skipped, Ctrl, the header question
// and the handling of broken files.
#include "shell/program.h"
#include "windows/solution/varinfo_file.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <fstream>

#include "core/abort.h"
#include "core/binio.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/numformat.h"
#include "core/paths.h"
#include "documents/doc_model.h"
#include "equations/routines.h"
#include "equations/vartable.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

// Keeps the text of every message and plays back queued answers in order. With the queue empty it
// answers OK, which the reader does not take as Yes.
class Answers : public HeadlessAlertHost {
 public:
  int ShowMessage(const std::string& text, int kind, int help) override {
    texts.push_back(text);
    HeadlessAlertHost::ShowMessage(text, kind, help);
    if (answers.empty()) return kModalOk;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  std::deque<int> answers;
  std::vector<std::string> texts;
};

class CtrlHeld : public KeyStateHost {
 public:
  bool CtrlDown() const override { return true; }
};

// Gives one source of each kind: Main, the block SUB made by the CALL, and the function TWICE with
// its local b. name$ adds a string variable.
constexpr char kEquations[] =
    "FUNCTION twice(a)\n  b = 2*a\n  twice = b\nEND\n"
    "SUBPROGRAM SUB(u : x)\n  x = u + 1\nEND\n"
    "T1 = 300\nCALL SUB(T1 : y)\nz = twice(y)\nname$ = 'abc'\n";

class VarInfoFile : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallAlertHost(&ask);
    VariableComments.clear();
    // The order here is the one TearDown uses to put them back; the separators are globals and
    // would otherwise leak into later tests.
    heldSeparators = {DecimalSeparator, ListSeparator, DigitGroupingChar};
    OpenDocument().FileName.clear();
    // The process id keeps test programs that run at the same time out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("zor_varfile_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // The Ctrl test installs a host that lives on its own stack and is gone by now, so the pointer
    // is dropped here.
    InstallKeyStateHost(nullptr);
    DecimalSeparator = heldSeparators[0];
    ListSeparator = heldSeparators[1];
    DigitGroupingChar = heldSeparators[2];
    OpenDocument().FileName.clear();
    std::filesystem::remove_all(dir);
    EquationTextTest::TearDown();
  }
  VariableRec& Var(BlockRec& b, const char* name) {
    const int k = VariableIndexByName(b, name);
    EXPECT_GT(k, 0) << name;
    // A missing name is recorded as a failure and variable 1 stands in, so the test goes on
    // without using index 0.
    return b.Var(k > 0 ? k : 1);
  }
  VariableRec& Var(const char* name) { return Var(MainBlock(), name); }
  BlockRec& Sub() {
    for (auto& b : Blocks().blocks)
      if (b->UCName == "SUB") return *b;
    ADD_FAILURE() << "no SUB";
    return MainBlock();
  }
  int RoutineSlot() {
    for (int s = 1; s <= RoutineCount(); ++s)
      if (Routine(s) != nullptr && Routine(s)->UCName == "TWICE") return s;
    return 0;
  }
  std::vector<VarInfoFileSource> All() { return {{&MainBlock(), 0}, {&Sub(), 0}, {nullptr, RoutineSlot()}}; }
  std::string Path(const char* name) const { return (dir / name).string(); }
  static std::string Slurp(const std::string& p) {
    std::string s;
    ReadWholeFile(p, s);
    return s;
  }
  static void Put(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string Find(const std::vector<std::string>& lines, const std::string& name) {
    for (const auto& l : lines)
      if (l.substr(0, l.find('\t')) == name) return l;
    return "";
  }
  Answers ask;
  std::array<char, 3> heldSeparators{};
  std::filesystem::path dir;
};

TEST_F(VarInfoFile, WritesSortedTabLinesOfBlocksRoutinesAndTheHeaderOfASavedDocument) {
  ASSERT_EQ(Solve(kEquations), 0);
  VariableRec& t1 = Var("T1");
  t1.DisplayF = DecForm{3, 3};
  t1.Units = "K";
  t1.KeyVarNo = static_cast<int16_t>(VariableIndexByName(MainBlock(), "T1"));
  // Comments are indexed by variable number, which starts at 1, so the list needs one place more
  // than there are variables.
  VariableComments.resize(MainBlock().NVars() + 1);
  VariableComments[t1.KeyVarNo] = "inlet";
  Var("z").DisplayF = DecForm{1, 12};
  // An '@' name is placed in Main so that the check for such lines below has something to catch.
  const int aux = FindOrAddVariable("@1_X");
  MainBlock().AlphaVar.push_back(static_cast<int16_t>(aux));

  std::vector<std::string> lines = VarInfoFileLines(All(), "");
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].substr(0, 2), "//");  // untitled: no header
  // Lowers both lines in full before comparing, the same ASCII folding that LessIgnoringCase
  // applies.
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string a = lines[i - 1], b = lines[i];
    for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_LE(a, b) << "order at line " << i;
  }
  for (const auto& l : lines) EXPECT_NE(l[0], '@');
  // Style 3 with 3 digits reads "A3", the untouched show word is 1, and the key flag runs straight
  // into the comment as "1inlet".
  EXPECT_EQ(Find(lines, "T1"), "T1\t" + FormatNumber(Var("T1").Guess, DecForm{0, 6}) + "\t-infinity\tinfinity\tA3\t1\tK\t1inlet");
  EXPECT_NE(Find(lines, "SUB/X"), "");
  EXPECT_EQ(Find(lines, "SUB/X").back(), '0');  // no comment outside Main
  // "TWICE/B" is seven characters and the four TABs make eleven: three empty number fields before
  // the display code.
  EXPECT_EQ(Find(lines, "TWICE/B").substr(0, 11), "TWICE/B\t\t\t\t");
  EXPECT_EQ(Find(lines, "NAME$").substr(0, 10), "NAME$\tabc\t");
  // Ten digits and more are written whole; the first digit alone is still
  // the older one-digit reading.
  EXPECT_NE(Find(lines, "Z").find("\tF12\t"), std::string::npos);

  OpenDocument().FileName = "/home/u/pump.zor";
  lines = VarInfoFileLines(All(), OpenDocument().FileName);
  // Three slashes: the two of the header mark and the one that begins the path.
  EXPECT_EQ(lines[0], "///home/u/pump.zor");
  EXPECT_NE(VarInfoFileLines(All(), "/home/u/pump.txt")[0].substr(0, 2), "//");
  ASSERT_TRUE(WriteVarInfoFile(Path("a.VAR"), All()));
  const std::string bytes = Slurp(Path("a.VAR"));
  // The header is 2 + 16 characters, and CR LF makes 20.
  EXPECT_EQ(bytes.substr(0, 20), "///home/u/pump.zor\r\n");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST_F(VarInfoFile, ReadingBackRestoresEveryFieldAndUnselects) {
  ASSERT_EQ(Solve(kEquations), 0);
  const int kT1 = VariableIndexByName(MainBlock(), "T1");
  VariableRec& t1 = Var("T1");
  t1.Guess = 310.5;
  t1.Lower = 200;
  t1.Upper = kOpenUpper;
  t1.DisplayF = DecForm{1, 12};
  t1.Show = -3;  // selected
  t1.Units = "K";
  t1.KeyVarNo = static_cast<int16_t>(kT1);
  VariableComments.resize(MainBlock().NVars() + 1);
  // The Greek letter has no place in code page 1252, so VarInfoFileText must leave the file in
  // UTF-8 and the reader must recognise it as such.
  VariableComments[kT1] = "inlet \xCE\x94p";  // a letter the 8-bit set lacks
  Var(Sub(), "X").Guess = 7.25;
  Var(Sub(), "X").Units = "kPa";
  Routine(RoutineSlot())->Pars[0].Units = "m";
  Var("name$").Value = InternString("a b");
  ASSERT_TRUE(WriteVarInfoFile(Path("b.VAR"), All()));
  EXPECT_NE(Slurp(Path("b.VAR")).find("\ta b\t"), std::string::npos);

  ASSERT_EQ(Solve(kEquations), 0);  // a fresh compile of the same equations
  VariableComments.clear();
  // The record is replaced by a default one to prove that the fields come from the file. The names
  // are kept for the lookup, and InUse because the read below passes allVariables as false, which
  // skips variables with InUse 0.
  const int16_t inUse = Var("T1").InUse;
  VariableRec fresh;
  fresh.Name = Var("T1").Name;
  fresh.UCName = Var("T1").UCName;
  Var("T1") = fresh;
  Var("T1").InUse = inUse;
  Routine(RoutineSlot())->Pars[0].Units.clear();
  Var("name$").Value = InternString("zzz");
  ASSERT_TRUE(ReadVarInfoFile(Path("b.VAR"), false, false));
  EXPECT_DOUBLE_EQ(Var("T1").Guess, 310.5);
  EXPECT_DOUBLE_EQ(Var("T1").Lower, 200);
  EXPECT_EQ(Var("T1").Upper, kOpenUpper);
  EXPECT_EQ(Var("T1").Lower > kOpenLower, true);
  EXPECT_EQ(Var("T1").DisplayF, (DecForm{1, 12}));
  // Written as -3; ShowWord drops the sign on reading.
  EXPECT_EQ(Var("T1").Show, 3);
  EXPECT_EQ(Var("T1").Units, "K");
  EXPECT_EQ(Var("T1").KeyVarNo, kT1);
  ASSERT_GT(VariableComments.size(), static_cast<size_t>(kT1));
  EXPECT_EQ(VariableComments[kT1], "inlet \xCE\x94p");
  EXPECT_DOUBLE_EQ(Var(Sub(), "X").Guess, 7.25);
  EXPECT_EQ(Var(Sub(), "X").Units, "kPa");
  EXPECT_EQ(Routine(RoutineSlot())->Pars[0].Units, "m");
  EXPECT_EQ(StringByIndex(static_cast<int>(Var("name$").Value)), "a b");
  // The reader moved to SUB for its lines, so this shows that the current block was put back.
  EXPECT_EQ(&CurrentBlock(), &MainBlock());
  EXPECT_TRUE(ask.texts.empty());
}

TEST_F(VarInfoFile, ReadsFilesOfTheOtherDecimalSeparator) {
  ASSERT_EQ(Compile("x[1,2] = 1\ny = 2\n"), 0);
  // The first number, "1,5E+00", makes this a comma file, so "X[1;2]" is looked up as "X[1,2]" and
  // "2,5E+01" reads as 25. The second line mixes both separators, which works because ReadNumber
  // converts each field by itself. The first line ends in a bare LF.
  Put(Path("comma.VAR"), "X[1;2]\t1,5E+00\t-infinity\t2,5E+01\tA3\t1\t\t0\nY\t2.0E+00\t-1,0E+00\tinfinity\tA3\t1\t\t0\r\n");
  ASSERT_TRUE(ReadVarInfoFile(Path("comma.VAR"), true, false));
  EXPECT_DOUBLE_EQ(Var("X[1,2]").Guess, 1.5);
  EXPECT_DOUBLE_EQ(Var("X[1,2]").Upper, 25);
  EXPECT_DOUBLE_EQ(Var("Y").Guess, 2);
  EXPECT_DOUBLE_EQ(Var("Y").Lower, -1);

  // The converse: a decimal-point file read under decimal commas.
  ASSERT_EQ(Compile("y = 1\n"), 0);
  DecimalSeparator = ',';
  ListSeparator = ';';
  DigitGroupingChar = '.';
  // Added by hand after the separators change, so its name has the form the reader makes from
  // "X[1,2]" under decimal commas.
  FindOrAddVariable("X[1;2]");
  Put(Path("point.VAR"), "X[1,2]\t2.5E+00\t-infinity\tinfinity\tA3\t1\t\t0\r\n");
  ASSERT_TRUE(ReadVarInfoFile(Path("point.VAR"), true, false));
  const int k = VariableIndexByName(MainBlock(), "X[1;2]");
  ASSERT_GT(k, 0);
  EXPECT_DOUBLE_EQ(MainBlock().Var(k).Guess, 2.5);
}

TEST_F(VarInfoFile, SkipsUnknownNamesHonoursInUseAndCtrl) {
  ASSERT_EQ(Compile("y = 2*x\nx = 3\n"), 0);
  VariableRec& y = Var("y");
  const int kx = VariableIndexByName(MainBlock(), "X");
  y.GuessVarNo = static_cast<int16_t>(kx);
  y.LowerVarNo = static_cast<int16_t>(kx);
  y.InUse = 0;
  // "NOPE" is neither block nor routine and "MISSING" is no variable; both lines are passed over
  // without a message, and the Y line after them is still reached.
  Put(Path("c.VAR"),
      "NOPE/Q\t1E+00\t-infinity\tinfinity\tA3\t1\t\t0\r\nMISSING\t1E+00\t-infinity\tinfinity\tA3\t1\t\t0\r\n"
      "Y\t4E+00\t-infinity\tinfinity\tA3\t1\t\t0\r\n");
  ASSERT_TRUE(ReadVarInfoFile(Path("c.VAR"), false, false));
  EXPECT_NE(Var("y").Guess, 4);  // not in use: the dialog leaves it alone
  ASSERT_TRUE(ReadVarInfoFile(Path("c.VAR"), true, false));
  EXPECT_DOUBLE_EQ(Var("y").Guess, 4);
  EXPECT_EQ(Var("y").GuessVarNo, kx);  // ties stay without Ctrl
  CtrlHeld ctrl;
  InstallKeyStateHost(&ctrl);
  ASSERT_TRUE(ReadVarInfoFile(Path("c.VAR"), true, false));
  EXPECT_EQ(Var("y").GuessVarNo, 0);
  EXPECT_EQ(Var("y").LowerVarNo, 0);
  EXPECT_TRUE(ask.texts.empty());
}

TEST_F(VarInfoFile, BrokenFilesGetAMessageAndChangeNothingUnfinished) {
  ASSERT_EQ(Compile("a = 1\nb = 2\nc = 3\n"), 0);
  // Taken before the read, to show that B's valid guess of 6 is not stored when its lower limit
  // fails.
  const double bGuess = Var("b").Guess;
  Put(Path("bad.VAR"),
      "A\t5E+00\t1E+00\tinfinity\tF2\t1\tm\t0\r\nB\t6E+00\tpotato\tinfinity\tF2\t1\tm\t0\r\n"
      "C\t7E+00\t-infinity\tinfinity\tF2\t1\tm\t0\r\n");
  EXPECT_FALSE(ReadVarInfoFile(Path("bad.VAR"), true, false));
  EXPECT_DOUBLE_EQ(Var("a").Guess, 5);           // before the bad line: applied
  EXPECT_DOUBLE_EQ(Var("b").Guess, bGuess);      // the bad line: untouched
  EXPECT_NE(Var("b").Units, "m");
  EXPECT_NE(Var("c").Guess, 7);                  // after it: not read
  ASSERT_EQ(ask.texts.size(), 1u);
  EXPECT_NE(ask.texts[0].find("bad.VAR"), std::string::npos);
  EXPECT_NE(ask.texts[0].find("2"), std::string::npos);

  // Truncated lines, binary junk and a first line without a TAB.
  for (const std::string& junk : {std::string("A\t"), std::string("A\t5E+00\t1E+00"), std::string("\xff\xfe\x00\x01", 4),
                                 std::string("no tab here\r\nA\t9E+00\t-infinity\tinfinity\tA3\t1\t\t0\r\n")}) {
    Put(Path("junk.VAR"), junk);
    // The answer is not checked because it differs: the two truncated lines fail for want of a TAB
    // after a number, while the other two texts end the reading at once and count as read.
    ReadVarInfoFile(Path("junk.VAR"), true, false);
    // The 9 stands behind a line without a TAB, where reading has already stopped.
    EXPECT_NE(Var("a").Guess, 9);
    EXPECT_EQ(&CurrentBlock(), &MainBlock());
  }

  // The truncated lines above left messages of their own, so the list is emptied before the single
  // message of the missing file is counted.
  ask.texts.clear();
  ClearError();
  EXPECT_FALSE(ReadVarInfoFile(Path("x.VAR"), true, false));
  EXPECT_EQ(ErrorState, kMsgFileNotFound);
  ASSERT_EQ(ask.texts.size(), 1u);
  EXPECT_NE(ask.texts[0].find("x.VAR was not found"), std::string::npos);
  ClearError();
}

TEST_F(VarInfoFile, HeaderOfAnotherDocumentAsksAndNoChangesNothing) {
  ASSERT_EQ(Compile("a = 1\n"), 0);
  OpenDocument().FileName = "/w/mine.ZOR";
  const std::string body = "A\t5E+00\t-infinity\tinfinity\tA3\t1\t\t0\r\n";
  Put(Path("h.VAR"), "//C:\\old\\other.zor\r\n" + body);
  // One No is queued for the first read. The reader then returns at the header, so the A line
  // behind it is not applied.
  ask.answers = {kModalNo};
  EXPECT_FALSE(ReadVarInfoFile(Path("h.VAR"), true, true));
  EXPECT_NE(Var("a").Guess, 5);
  ASSERT_EQ(ask.texts.size(), 1u);
  EXPECT_NE(ask.texts[0].find("C:\\old\\other.zor"), std::string::npos);
  // The same name in another folder (either slash) is this document.
  Put(Path("h.VAR"), "//C:\\elsewhere\\MINE.zor\r\n" + body);
  EXPECT_TRUE(ReadVarInfoFile(Path("h.VAR"), true, true));
  EXPECT_DOUBLE_EQ(Var("a").Guess, 5);
  // Still one text, so the second read put no question: only the file names are compared, without
  // regard to case.
  EXPECT_EQ(ask.texts.size(), 1u);
}

// $INCLUDE as the program reads it: the .VAR reader is a step of its start-up.
class ProgramVarInfoFile : public VarInfoFile {
 protected:
  void SetUp() override {
    // Start-up runs first, so that the alert host and the cleared state of the fixture are set
    // after it and hold for the test.
    StartProgram();
    VarInfoFile::SetUp();
  }
};

// The file acts as $VarInfo lines do: it is read into the variables where
// those are applied, before a solution (a compile alone applies neither).
TEST_F(ProgramVarInfoFile, IncludeOfAVarFileReadsEveryVariable) {
  // The units serve as the mark that the file was read: the equations give y none, so "kg" can
  // come from this line alone. The decimal comma also passes through the separator handling.
  Put(Path("g.VAR"), "Y\t4,25E+00\t0E+00\tinfinity\tA3\t1\tkg\t0\r\n");
  const std::string text = "y = 2*x\nx = 3\n$INCLUDE " + Path("g.VAR") + "\n";
  // After the compile y still has no units; the solve that follows applies the file.
  ASSERT_EQ(Compile(text), 0);
  EXPECT_EQ(Var("y").Units, "");
  ASSERT_EQ(Solve(text), 0);
  EXPECT_EQ(Var("y").Units, "kg");
}

}  // namespace
}  // namespace zor
