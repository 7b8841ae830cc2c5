// The LaTeX report's dialog model, settings file, driver and sections
// (headless). The pdflatex runs are in reports/ui/latex_dialog_test.cpp,
// where plots and the Diagram can be drawn.
#include <gtest/gtest.h>

#include <functional>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/binio.h"
#include "core/display_style.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/paths.h"
#include "core/programs.h"
#include "core/scoped_user_folder.h"
#include "core/textutil.h"
#include "documents/doc_model.h"
#include "equations/solution_state.h"
#include "plots/model/plot_list.h"
#include "reports/latex/latex_pictures.h"
#include "reports/latex/latex_report.h"
#include "reports/latex/latex_settings.h"
#include "reports/latex/latex_solution.h"
#include "reports/latex/latex_tables.h"
#include "reports/report_model.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"
#include "windows/solution/solution_fixture.h"

namespace zor {
namespace {

namespace fs = std::filesystem;
using namespace solution_fixture;

// The dialog model and the section writers read document-wide state (tables, plots, the Report,
// the solve report, format settings), so SetUp puts what the tests rely on into a known state and
// TearDown clears much of it again. Tests then add just the records they need, call Activate or a
// section writer, and compare the LaTeX text, the files in dir and what alerts caught.
class LatexReportTest : public ::testing::Test {
 protected:
  // As a member it is built before SetUp and destroyed after TearDown, so both calls of
  // LatexSettingsPath() there happen while it is in place.
  ScopedUserFolder userFolder{"latex"};
  void SetUp() override {
    FreshWindowState();
    InstallAlertHost(&alerts);
    InstallSolutionAnalyses(&analyses);
    // The table kinds are walked by number. A kind numbered above 4 would carry its tables from
    // one test into the next, so these bounds, those in TearDown and those in LatexModuleReport
    // belong together.
    for (int k = 1; k <= 4; ++k) DeleteAllTables(k);
    Plots() = PlotList{};
    TheReport() = ReportDocument{};
    OpenDocument().FileName.clear();
    FormatInfo().ShowSum = false;
    FormatInfo().UseArrayWindow = true;
    // The first number is the highlight style that TwentyColumnsInGroupsOfEight relies on: with 1,
    // entered table values are written in bold.
    FormatInfo().PrintHiliteTable = {1, 0};
    ClearSolveReport();
    fs::remove(LatexSettingsPath());
    // The process id keeps test programs that run at the same time out of each other's folder.
    // Within one process the tests share the name, which is why the folder is emptied first;
    // remove_all does not mind a folder that is not there.
    dir = fs::temp_directory_path() / ("zor_latex_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    cx = MakeLatexContext('.');
  }
  void TearDown() override {
    // The installed hosts are members of this fixture. They have to be taken out before the
    // fixture is destroyed, or the global pointers would refer to dead objects.
    InstallAlertHost(nullptr);
    InstallSolutionAnalyses(nullptr);
    fs::remove(LatexSettingsPath());
    fs::remove_all(dir);
    for (int k = 1; k <= 4; ++k) DeleteAllTables(k);
    Plots() = PlotList{};
    ResetBlocks();
    ClearSolveReport();
  }
  // Makes the document count as solved without running the solver, by recording a report with the
  // three flags set. ForgetSolution is used as its opposite. The Arrays and Integral boxes are
  // enabled only after this.
  void Solved() {
    SolveReport r;
    r.ran = r.available = r.converged = true;
    RecordSolveReport(r);
  }
  // Catches messages instead of showing them: count, last_text and last_kind are what the tests
  // check. The count adds up over a test, so a test that raises several alerts sets it to 0 in
  // between.
  HeadlessAlertHost alerts;
  FakeAnalyses analyses;
  fs::path dir;
  LatexContext cx;
};

// ---- Settings file ----

TEST_F(LatexReportTest, SettingsWrittenByCreateReadBackUnchanged) {
  // The five column counts differ from each other (3, 5, 7, 9, 11), so a value read into a
  // neighbouring field makes the line comparison below fail.
  LatexSettings s;
  s.fileName = "/a/Pump.tex";
  s.title = "Pump test";
  s.diagramWidth = "12";
  s.diagramUnit = "cm";
  s.equations = false;
  s.commentsSeparate = true;
  s.leftJustify = false;
  s.solutionColumns = 3;
  s.arrayColumns = 5;
  s.parametricColumns = 7;
  s.lookupColumns = 9;
  s.integralColumns = 11;
  s.fontSize = 12;
  s.color = true;
  s.pageNumbers = false;
  s.jpegQuality = 90;
  s.marginUnit = "cm";
  s.textWidth = "16.51";
  s.createPdf = false;
  s.showPdf = false;
  ASSERT_TRUE(SaveLatexSettings(s, 2));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(LatexSettingsPath(), bytes));
  EXPECT_NE(bytes.find("\r\n"), std::string::npos);
  EXPECT_EQ(SplitLines(bytes).size(), 15u);

  // The file name has to be set before loading, because the title is taken over only when the
  // stored path matches it. The object named other below shows the opposite: a different path
  // leaves the title empty.
  LatexSettings back;
  back.fileName = "/a/Pump.tex";
  ASSERT_TRUE(LoadLatexSettings(back));
  // Comparing the rendered lines covers each setting that LatexSettingsLines writes. A new field
  // that is not written there would go unnoticed by this check.
  EXPECT_EQ(LatexSettingsLines(back, 2), LatexSettingsLines(s, 2));

  LatexSettings other;
  other.fileName = "/a/Other.tex";
  ASSERT_TRUE(LoadLatexSettings(other));
  EXPECT_EQ(other.title, "") << "the title belongs to the file it was written for";
}

// The title and the report's path come back letter for letter: as 8-bit
// text where the set holds them, else as UTF-8.
TEST_F(LatexReportTest, SettingsKeepEveryLetterOfTitleAndPath) {
  // eightBit tells which form the file is expected in. One letter outside the 8-bit set is enough
  // for UTF-8; the accented letters and the euro sign of the second case still fit the 8-bit form.
  struct Case {
    const char* fileName;
    const char* title;
    bool eightBit;
  };
  // The title with the umlaut is split into two literals because the next letter, f, is a hex
  // digit: written in one piece it would be read as part of the \xBC escape.
  const Case cases[] = {
      {"/a/\xE6\xB8\xA9/report.tex", "\xCE\x94p \xE6\xB8\xA9\xE5\xBA\xA6", false},
      {"/a/caf\xC3\xA9/report.tex", "Pr\xC3\xBC" "fung \xE2\x82\xAC", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    LatexSettings s;
    s.fileName = c.fileName;
    s.title = c.title;
    ASSERT_TRUE(SaveLatexSettings(s, 1));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(LatexSettingsPath(), bytes));
    // The title's UTF-8 bytes can be found in the file only if it was written as UTF-8. In the
    // 8-bit form the u-umlaut is one byte instead of C3 BC, so the search fails and the left side
    // is true, as eightBit is.
    EXPECT_EQ(bytes.find(c.title) == std::string::npos, c.eightBit);
    LatexSettings back;
    back.fileName = c.fileName;
    ASSERT_TRUE(LoadLatexSettings(back));
    EXPECT_EQ(back.title, c.title);
    EXPECT_EQ(LatexSettingsLines(back, 1), LatexSettingsLines(s, 1));
    // Saved again by an editor that marks UTF-8: read the same.
    if (!c.eightBit) {
      std::ofstream(LatexSettingsPath(), std::ios::binary) << "\xEF\xBB\xBF" << bytes;
      LatexSettings marked;
      marked.fileName = c.fileName;
      ASSERT_TRUE(LoadLatexSettings(marked));
      EXPECT_EQ(marked.title, c.title);
    }
  }
}

TEST_F(LatexReportTest, SettingsLandscapeAndShortFile) {
  LatexSettings s;
  std::vector<std::string> lines = LatexSettingsLines(s, 1);
  lines[13] = "in 9 6.5 1.0 1.0 L";
  LatexSettings read;
  ASSERT_TRUE(ReadLatexSettingsLines(lines, read).complete);
  EXPECT_TRUE(read.landscape);
  EXPECT_EQ(read.textWidth, "9") << "read as written, not swapped again";

  // Ten lines: reading stops at line 11; what came before stays.
  lines[8] = "6";
  lines.resize(10);
  LatexSettings partial;
  const LatexSettingsRead r = ReadLatexSettingsLines(lines, partial);
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.linesRead, 10);
  EXPECT_EQ(partial.parametricColumns, 6);
  EXPECT_NE(r.message.find("line 11"), std::string::npos);

  // Opening the dialog over such a file shows why and opens all the same.
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  ASSERT_TRUE(WriteFileAtomic(LatexSettingsPath(), text));
  LatexReportDialogModel m;
  // Activate reads the file just written. A short file does not keep the dialog from opening: the
  // reason goes both to settingsMessage and to an alert, and the values read before the stop are
  // kept.
  m.Activate();
  EXPECT_NE(m.settingsMessage.find("line 11"), std::string::npos);
  EXPECT_EQ(alerts.last_text, m.settingsMessage);
  EXPECT_EQ(m.settings.parametricColumns, 6);

  // A line without its number stops there too.
  lines = LatexSettingsLines(s, 1);
  lines[6] = "1 x";
  EXPECT_EQ(ReadLatexSettingsLines(lines, partial).linesRead, 6);
}

// A number too large for any setting keeps the default and says which
// setting; the rest of the file is read.
TEST_F(LatexReportTest, SettingsNumberPastItsRangeKeepsTheDefault) {
  // 9999999999 is above 2147483647, the largest 32-bit int, and so is the 17-digit number, though
  // both fit in 64 bits. A reader that narrowed them without a check would store some other
  // number. The line with 7 and 3 shows that reading goes on: its second value becomes
  // integralColumns.
  std::vector<std::string> lines = LatexSettingsLines(LatexSettings{}, 1);
  lines[8] = "9999999999";
  lines[9] = "12345678901234567";
  lines[10] = "7 3";
  LatexSettings read;
  // The starting value 3 tells a field that was put back to its default from one that was merely
  // left alone, as long as the default itself is not 3.
  read.parametricColumns = read.lookupColumns = 3;
  const LatexSettingsRead r = ReadLatexSettingsLines(lines, read);
  // A number out of range is a warning and the read still counts as complete, unlike a missing
  // number, which stops the read at its line.
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(read.parametricColumns, LatexSettings{}.parametricColumns);
  EXPECT_EQ(read.lookupColumns, LatexSettings{}.lookupColumns);
  EXPECT_EQ(read.integralColumns, 3);
  ASSERT_EQ(r.warnings.size(), 2u);
  EXPECT_NE(r.warnings[0].find("Parametric columns in line 9"), std::string::npos) << r.warnings[0];

  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  ASSERT_TRUE(WriteFileAtomic(LatexSettingsPath(), text));
  LatexReportDialogModel m;
  m.Activate();
  // Range warnings reach the dialog's message as well. The second of the two is looked for, so a
  // message made of the first warning alone would fail here.
  EXPECT_NE(m.settingsMessage.find("Lookup columns in line 10"), std::string::npos);
}

// ---- Dialog model ----

TEST_F(LatexReportTest, OpeningProposesFileAndTitle) {
  // SetUp cleared the document's file name, so there is nothing to derive a proposal from and the
  // file name stays empty. Activate can be called again on the same model, as below, and then
  // proposes anew: the extension becomes .tex and the bare name becomes the title.
  LatexReportDialogModel m;
  m.Activate();
  EXPECT_EQ(m.settings.fileName, "");
  // Captions are compared letter for letter, including the blank at the end. The character at
  // index 1 matters most, because LatexGroupBox::Chosen reads the choice from it: a blank means
  // not chosen.
  EXPECT_EQ(m.boxes[kLatexBoxSolution].caption, "[ ] Solution ");
  EXPECT_FALSE(m.boxes[kLatexBoxSolution].enabled);
  EXPECT_EQ(m.boxes[kLatexBoxPlots].caption, "[ ] Plots");
  EXPECT_EQ(m.boxes[kLatexBoxLookup].caption, "[ ] Lookup Table");
  EXPECT_FALSE(m.boxes[kLatexBoxReport].enabled);

  OpenDocument().FileName = "/work/p/Pump.ZOR";
  m.Activate();
  EXPECT_EQ(m.settings.fileName, "/work/p/Pump.tex");
  EXPECT_EQ(m.settings.title, "Pump");
}

TEST_F(LatexReportTest, OpeningChoosesKeyVariablesAndCountsTables) {
  AddVar(MainBlock(), "T", 300, "K");
  const int p = AddVar(MainBlock(), "P", 100, "kPa");
  MainBlock().Var(p).KeyVarNo = 1;
  AddBlock("Sub", true);
  Solved();
  // The Solution window's tabs have to exist before the dialog model is activated, since Activate
  // marks them by position and builds the Solution caption from the marks.
  SolutionModel().Activate();
  ASSERT_GT(SolutionModel().Tabs().size(), 1u);

  // HoldPrintSelected is the lasting choice and PrintSelected the one being edited. Activate
  // copies the first into the second, clicks change the second, and Cancel copies it back.
  NewTable(kTableLookup, 2, 2, "L1")->HoldPrintSelected = true;
  for (const char* n : {"P1", "P2", "P3"}) NewTable(kTableParametric, 2, 1, n);
  TableByID(kTableParametric, 1)->HoldPrintSelected = true;
  TableByID(kTableParametric, 3)->HoldPrintSelected = true;

  LatexReportDialogModel m;
  m.Activate();
  const auto& tabs = SolutionModel().Tabs();
  for (size_t i = 0; i < tabs.size(); ++i)
    EXPECT_EQ(m.SolutionTabMarked(static_cast<int>(i)), tabs[i].caption == "Key Variables") << tabs[i].caption;
  EXPECT_EQ(m.boxes[kLatexBoxSolution].caption, "[1] Solution Window");
  EXPECT_EQ(m.boxes[kLatexBoxLookup].caption, "[X] Lookup Table");
  EXPECT_EQ(m.boxes[kLatexBoxParametric].caption, "[2] Parametric Tables");
  // With three tables the click does not toggle anything but answers the window number for the
  // selection dialog. The single Lookup table below is toggled in place, which is answered with 0
  // and a changed caption.
  EXPECT_EQ(m.TableBoxClick(kTableParametric), 4) << "several tables: the selection dialog";
  EXPECT_EQ(m.TableBoxClick(kTableLookup), 0);
  EXPECT_EQ(m.boxes[kLatexBoxLookup].caption, "[ ] Lookup Table");
  m.Cancel();
  // The click above had switched the table off; Cancel brings it back from HoldPrintSelected.
  EXPECT_TRUE(TableByID(kTableLookup, 1)->PrintSelected);
}

// The Arrays and Integral tables hold what the last solve made. While no
// solution stands (the text changed, CLEAR, a solve failed, a document was
// just opened) the report neither offers nor writes them, as it writes no
// Solution then.
TEST_F(LatexReportTest, SolvedTablesOnlyWhileASolutionStands) {
  OpenDocument().FileName = (dir / "Arr.ZOR").string();
  // One row for each table kind that depends on a solution: its box, a column title, the caption
  // expected while the box is grey, and the heading to look for in the .tex file.
  const struct {
    int kind;
    int box;
    const char* title;
    const char* greyed;
    const char* heading;
  } kinds[] = {
      {kTableArrays, kLatexBoxArrays, "B[i]", "[ ] Array Tables", "Arrays Table: Main"},
      {kTableIntegral, kLatexBoxIntegral, "time", "[ ] Integral Tables", "Integral Table: Main"},
  };
  // The solved round comes first, so a .tex file with the heading already lies in the folder when
  // the unsolved round begins. That round passes only if Create really writes the file anew
  // without the table.
  for (const auto& k : kinds) {
    TableRec* a = NewTable(k.kind, 2, 1, "Main");
    a->Col(1)->Title = k.title;
    a->SetCell(1, 1, 5);
    a->HoldPrintSelected = true;
    for (const bool solved : {true, false}) {
      SCOPED_TRACE(std::string(k.heading) + (solved ? " solved" : " not solved"));
      if (solved) Solved();
      else ForgetSolution();
      LatexReportDialogModel m;
      m.Activate();
      // Set after Activate, which loads the settings. Without a PDF the test does not need
      // pdflatex, and Create closes the dialog as soon as the .tex file and the settings are
      // written.
      m.settings.createPdf = false;
      EXPECT_EQ(m.boxes[k.box].enabled, solved);
      if (!solved) EXPECT_EQ(m.boxes[k.box].caption, k.greyed);
      ASSERT_EQ(m.Create(), LatexReportDialogModel::CreateResult::Close);
      std::string tex;
      ASSERT_TRUE(ReadWholeFile((dir / "Arr.tex").string(), tex));
      EXPECT_EQ(tex.find(k.heading) != std::string::npos, solved) << tex;
      if (!solved) {  // a click on the greyed box changes nothing
        // 0 is the answer both for a toggled box and for a grey one that ignored the click, so
        // PrintSelected is checked as well to tell the two apart.
        EXPECT_EQ(m.TableBoxClick(k.kind), 0);
        EXPECT_TRUE(a->PrintSelected);
      }
    }
    EXPECT_TRUE(a->HoldPrintSelected) << "the choice is kept for the next solution";
  }
}

TEST_F(LatexReportTest, MarginUnitsAndLandscape) {
  LatexReportDialogModel m;
  // Text that is no number has to survive the change of units as it is, without stopping the other
  // values from being converted.
  m.settings.topMargin = "abc";
  m.MarginUnitClick();
  EXPECT_EQ(m.settings.marginUnit, "cm");
  // From inches to centimetres: 6.5 * 2.54 = 16.51 and 9 * 2.54 = 22.86. The second click divides
  // again and has to give back 6.5 without trailing digits.
  EXPECT_EQ(m.settings.textWidth, "16.51");
  EXPECT_EQ(m.settings.textHeight, "22.86");
  EXPECT_EQ(m.settings.leftMargin, "2.54");
  EXPECT_EQ(m.settings.topMargin, "abc");
  m.MarginUnitClick();
  EXPECT_EQ(m.settings.textWidth, "6.5");

  // The caller sets the new state first and then reports the click; LandscapeClick does not toggle
  // the flag itself. It exchanges 6.5 and 9 and turns page numbers off.
  m.settings.landscape = true;
  m.LandscapeClick();
  EXPECT_FALSE(m.settings.pageNumbers);
  EXPECT_EQ(m.settings.textWidth, "9");
  EXPECT_EQ(m.settings.textHeight, "6.5");
}

// ---- Create without pdflatex ----

TEST_F(LatexReportTest, CreateWithoutPdfWritesTexAndSettings) {
  OpenDocument().FileName = (dir / "Pump.ZOR").string();
  LatexReportDialogModel m;
  m.Activate();
  m.settings.createPdf = false;
  EXPECT_EQ(m.Create(), LatexReportDialogModel::CreateResult::Close);
  std::string tex;
  ASSERT_TRUE(ReadWholeFile((dir / "Pump.tex").string(), tex));
  EXPECT_NE(tex.find("\\end{document}"), std::string::npos);
  // The settings are kept when Create ends with Close. CreateFailures shows the other side: after
  // StayOpen no settings file is there.
  EXPECT_TRUE(fs::exists(LatexSettingsPath()));
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
}

// The .tex is ASCII: a letter LaTeX has a command for is written as that
// command, one it has none for is named once the report is written, and the
// report is still whole.
TEST_F(LatexReportTest, LettersTheTexCannotHoldAreNamed) {
  OpenDocument().FileName = (dir / "Pump.ZOR").string();
  Editor().SetText("\"Temperatur \xC3\xA4 \xE6\xB8\xA9\xE5\xBA\xA6\"\nx = 5\n");  // ä has a command, 温度 has none
  LatexReportDialogModel m;
  m.Activate();
  m.settings.createPdf = false;
  CollectingWarningHost warnings;
  InstallWarningHost(&warnings);
  EXPECT_EQ(m.Create(), LatexReportDialogModel::CreateResult::Close);
  // The host is a local object, so it is taken out right after Create, before the ASSERT below can
  // leave the test and let the global pointer outlive it.
  InstallWarningHost(nullptr);
  EXPECT_EQ(warnings.items,
            std::vector<std::string>{"Pump.tex: LaTeX cannot typeset these characters, written as ?: \xE6\xB8\xA9 \xE5\xBA\xA6"});
  std::string tex;
  ASSERT_TRUE(ReadWholeFile((dir / "Pump.tex").string(), tex));
  EXPECT_NE(tex.find("\\end{document}"), std::string::npos);
  // The two letters without a command give two question marks, one for a character and not one for
  // each of its three UTF-8 bytes. The umlaut becomes an accent command inside \mbox.
  EXPECT_NE(tex.find("Temperatur \\mbox{\\\"{a}} ??\r\n"), std::string::npos) << tex;
  Editor().SetText("");
}

TEST_F(LatexReportTest, CreateFailures) {
  OpenDocument().FileName = (dir / "Pump.ZOR").string();
  LatexReportDialogModel m;
  m.Activate();
  // The program is looked for after the report is written: Pump.tex exists although Create answers
  // StayOpen. The settings are not saved in that case.
  m.settings.pdfLatexExe = (dir / "no-such-pdflatex").string();
  EXPECT_EQ(m.Create(), LatexReportDialogModel::CreateResult::StayOpen);
  EXPECT_EQ(alerts.last_kind, kAlertWarning);
  EXPECT_NE(alerts.last_text.find("Setup button"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "Pump.tex"));
  EXPECT_FALSE(fs::exists(LatexSettingsPath()));

  // A folder that cannot be made: its name is taken by a file.
  std::ofstream(dir / "taken") << "x";
  // The parent of the target is a plain file, so neither the folder nor x.tex can be created,
  // whatever rights the user has.
  m.settings.fileName = (dir / "taken" / "x.tex").string();
  // The missing program above has already raised an alert; counting starts again so that exactly
  // one message is expected from LatexReport.
  alerts.count = 0;
  EXPECT_FALSE(m.LatexReport());
  EXPECT_EQ(ErrorState, 58);
  EXPECT_EQ(alerts.count, 1);
  EXPECT_NE(alerts.last_text.find("Can not write"), std::string::npos) << alerts.last_text;
  // LatexReport on its own leaves ErrorState at 58 for its caller. Create runs into the same
  // failure but has to clear the state before it returns, or later work would find an old error.
  EXPECT_EQ(m.Create(), LatexReportDialogModel::CreateResult::StayOpen);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(LatexReportTest, PdfLatexRunIsLockedDown) {
  // A file name that begins with a dash would be read by pdflatex as an option; the ./ in front
  // makes it a path. The other arguments keep the run from waiting for input, end it at the first
  // error and turn off commands started from the document.
  const std::vector<std::string> a = PdfLatexArguments("/usr/bin/pdflatex", "-x.tex");
  EXPECT_EQ(a, (std::vector<std::string>{"/usr/bin/pdflatex", "-interaction=nonstopmode", "-halt-on-error",
                                          "-no-shell-escape", "./-x.tex"}));
  EXPECT_EQ(FindLatexProgram("surely-no-such-program-zor"), "");
  EXPECT_NE(FindLatexProgram("sh"), "");

  // A program in the working folder is not found through a relative PATH
  // entry: a document's folder may hold one of that name.
  namespace fs = std::filesystem;
  // This dir hides the fixture's member of the same name. The one made here is removed at the end
  // of the test, the other in TearDown.
  const fs::path dir = fs::temp_directory_path() / ("zor_latex_path_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path fake = dir / "zor-fake-pdflatex";
  std::ofstream(fake) << "#!/bin/sh\n";
  // The file needs the right to be executed. Without it the lookups below would fail for that
  // reason and prove nothing about the PATH entries.
  fs::permissions(fake, fs::perms::owner_all);
  const fs::path heldFolder = fs::current_path();
  // The value is copied into a string because the pointer from getenv may no longer be valid after
  // setenv, and a null pointer must not be given to std::string.
  const std::string heldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  // The program's folder becomes the working folder, so the relative entries below do lead to it.
  // An empty PATH entry also means the working folder, which is why it is tried beside the two dot
  // forms.
  fs::current_path(dir);
  for (const std::string& entry : {".", "", "./"}) {
    ::setenv("PATH", (entry + ":" + heldPath).c_str(), 1);
    EXPECT_EQ(FindLatexProgram("zor-fake-pdflatex"), "") << "PATH entry '" << entry << "'";
  }
  ::setenv("PATH", heldPath.c_str(), 1);
  // The working folder and PATH belong to the whole process and later tests use them, so both are
  // restored, and the folder is left before it is removed.
  fs::current_path(heldFolder);
  EXPECT_EQ(FindLatexProgram(fake.string()), fake.string());  // named with its folder, it is found
  fs::remove_all(dir);
}

// ---- Solution entries ----

TEST_F(LatexReportTest, SolutionEntries) {
  LatexSectionOptions plain, colors;
  colors.color = true;
  const DecForm f{1, 0};
  // The expected text depends on the display style and on the colour option together. Style 1
  // gives plain braces, 2 an underline, 4 a frame. The packed style gives bold on yellow with
  // coloured value and units when colours are on, and just the bold when they are off.
  struct Case {
    const char* name;
    const char* units;
    int show;
    const LatexSectionOptions* o;
    const char* want;
  } cases[] = {
      {"T", "K", 1, &plain, "${T=300 \\rm\\left[K\\right]}$"},
      {"T", "", 1, &plain, "${T=300 \\rm}$"},
      {"T", "K", PackDisplayStyle(2, 1, 3, 0), &colors,
       "\\colorbox{yellow}{$\\bf{T={\\color{red}300} \\rm\\ {\\color{blue} \\left[K\\right]}}$}"},
      {"T", "K", PackDisplayStyle(2, 1, 3, 0), &plain, "$\\bf{T=300 \\rm\\left[K\\right]}$"},
      {"T", "K", 2, &plain, "$\\underline{T=300 \\rm\\left[K\\right]}$"},
      {"T", "K", 4, &plain, "\\fbox{$T=300 \\rm\\left[K\\right]$}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LatexVariableItem(c.name, c.show, false, 0, c.units, f, 300, *c.o, cx), c.want) << c.want;

  // The minus sign has two readings: behind a caret it is the sign of the exponent, as in s^-1,
  // and between units it is a dash put in \mbox, as in kg-K. Empty units give no brackets at all.
  struct UnitCase {
    const char* units;
    const char* want;
  } units[] = {
      {"m^2/s", "\\left[m^{2}/s\\right]"},
      {"kJ/kg*K", "\\left[kJ/kg \\! \\cdot \\!K\\right]"},
      {"ohm", "\\left[\\Omega\\right]"},
      {"s^-1", "\\left[s^{-1}\\right]"},
      {"m^3/kg-K", "\\left[m^{3}/kg \\mbox{-} K\\right]"},
      {"", ""},
  };
  for (const UnitCase& u : units) EXPECT_EQ(LatexUnitsText(u.units, false), u.want) << u.units;

  // A string variable's value is passed as the number of the interned string, and the flag tells
  // LatexVariableItem to look it up. The dollar sign of the name and the underscore of the text
  // both have to be escaped.
  const int sv = InternString("a_b");
  EXPECT_EQ(LatexVariableItem("S$", 1, true, 0, "", DecForm{4, 0}, sv, plain, cx), "${S\\$=\\SC{a\\_b} \\rm}$");
}

TEST_F(LatexReportTest, SolutionTablesRowsModulesKeysAndShares) {
  FormatInfo().ShowLocal = false;
  // Five entries fill two columns as a b, c d and e. A row end follows b and d, while e is closed
  // by the end of the table, with no empty second cell and no row end. The empty tab choice passed
  // below does not matter while ShowLocal is off.
  for (const char* n : {"a", "b", "c", "d", "e"}) AddVar(MainBlock(), n, 1, "", DecForm{1, 0});
  LatexSectionOptions o;
  LatexOut out;
  WriteLatexSolution(out, {}, o, cx);
  const std::string& t = out.Text();
  EXPECT_NE(t.find("\\begin{longtable}{ll}\n"), std::string::npos);
  EXPECT_NE(t.find("\\rm}$ & \n${b=1 \\rm}$ \\\\\n${c=1 \\rm}$ & \n${d=1 \\rm}$ \\\\\n${e=1 \\rm}$\\end{longtable}"),
            std::string::npos)
      << t;

  // A module called twice, key variables with a description, uncertainty shares.
  ResetBlocks();
  FormatInfo().ShowLocal = true;
  BlockRec& mod = AddBlock("Pump", false);
  // The order of this list matters: the number behind the backslash in names such as @1\2.w is the
  // number of the call, and the heading of that call quotes the matching entry.
  mod.CallStatementList = {"CALL Pump(1)", "CALL Pump(2)"};
  AddVar(MainBlock(), "@1\\1.w", 1);
  AddVar(MainBlock(), "@1\\2.w", 2);
  const int tin = AddVar(MainBlock(), "T_in", 300, "K");
  MainBlock().Var(tin).KeyVarNo = 1;
  // Indexed by variable number, counted from 1, so one more entry than there are variables is
  // needed. x and y are added afterwards and have numbers past its end, which the writer has to
  // cope with.
  VariableComments.assign(static_cast<size_t>(MainBlock().NVars()) + 1, "");
  VariableComments[static_cast<size_t>(tin)] = "T_in and more";
  const int x = AddVar(MainBlock(), "x", 2);
  const int y = AddVar(MainBlock(), "y", 4);
  MainBlock().Var(x).Uncertainty = 0.1;
  // y depends on x with the derivative 2.0 and x has the uncertainty 0.1, so its contribution is
  // (2.0 * 0.1)^2 = 0.04. As a share of y's own uncertainty of zero this would be a division by
  // zero; the report is expected to show 0.00 % instead.
  MainBlock().Var(y).Uncertainty = 0;
  analyses.uncertainty = true;
  analyses.u.calculated = {y};
  analyses.u.measured = {x};
  analyses.u.partials = {{2.0}};
  Solved();
  SolutionModel().Activate();
  // Sized after Activate, because the number of tabs is known only then.
  std::vector<bool> all(SolutionModel().Tabs().size(), true);
  LatexOut out2;
  WriteLatexSolution(out2, all, o, cx);
  const std::string& u = out2.Text();
  EXPECT_NE(u.find("\\subsubsection*{Variables in Module Pump:1  (CALL Pump(1))}"), std::string::npos) << u;
  EXPECT_NE(u.find("Variables in Module Pump:2  (CALL Pump(2))}"), std::string::npos);
  EXPECT_NE(u.find(" & \nT$_in$ and more \\\\\n"), std::string::npos) << u;
  EXPECT_NE(u.find("0.00 \\% \\\\"), std::string::npos) << "no share of a zero uncertainty";
  // The heading row says what the first column holds, the value and its
  // uncertainty, as the Solution window does.
  EXPECT_NE(u.find("Variable$\\pm$Uncertainty & "), std::string::npos) << u;
  // Each row gives the value with its uncertainty after a plus-minus sign.
  EXPECT_NE(u.find("${x=2.000\\pm 0.100 \\rm}$ & "), std::string::npos) << u;
  // The stored names of the module variables contain a backslash, which would be escaped to this
  // command if such a name were printed instead of the plain variable name.
  EXPECT_EQ(u.find("textbackslash"), std::string::npos) << u;
}

// ---- Tables ----

TEST_F(LatexReportTest, TwentyColumnsInGroupsOfEight) {
  std::vector<int> vars;
  for (int i = 1; i <= 20; ++i) vars.push_back(AddVar(MainBlock(), "v" + std::to_string(i), i, "m"));
  TableRec* t = NewParametricTable(2, vars, "Runs");
  ASSERT_NE(t, nullptr);
  // Row 1 is filled with entered values. Row 2 gets one value that was not entered and leaves the
  // other columns empty, so bold, normal and blank cells all occur.
  for (int c = 1; c <= 20; ++c) t->SetCell(1, c, c, true);
  t->SetCell(2, 1, 7.5, false);
  // WriteLatexTables goes by PrintSelected, set directly because no dialog is opened here. Writing
  // also makes the choice the lasting one, as the check of HoldPrintSelected at the end shows.
  t->PrintSelected = true;
  FormatInfo().ShowSum = true;
  LatexSectionOptions o;
  LatexOut out;
  WriteLatexTables(out, kTableParametric, 8, o, cx);
  const std::string& s = out.Text();
  EXPECT_NE(s.find("\\subsection*{Parametric Table: Runs}"), std::string::npos) << s;
  // Twenty columns at eight to a group make groups of 8, 8 and 4, so three tables. The third
  // begins with column 17, which is why v17 is looked for behind the Run column below.
  size_t groups = 0;
  for (size_t p = 0; (p = s.find("\\begin{longtable}", p)) != std::string::npos; ++p) ++groups;
  EXPECT_EQ(groups, 3u);
  EXPECT_NE(s.find("\\begin{longtable}{c|cccccccc}"), std::string::npos);
  EXPECT_NE(s.find("\\begin{longtable}{c|cccc}"), std::string::npos);
  EXPECT_NE(s.find("Run & $\\V{v1}$ & "), std::string::npos);
  EXPECT_NE(s.find("Run & $\\V{v17}$"), std::string::npos) << "the Run column in every group";
  EXPECT_NE(s.find(" & $\\rm {\\color{blue} \\left[m\\right] }$ & "), std::string::npos);
  EXPECT_NE(s.find("1 & \\bf 1.000 \\rm & "), std::string::npos) << "entered values bold with style 1";
  EXPECT_NE(s.find("2 & 7.500 &   & "), std::string::npos) << "an empty cell is a blank";
  EXPECT_NE(s.find("Sum &"), std::string::npos);
  EXPECT_TRUE(t->HoldPrintSelected);
}

TEST_F(LatexReportTest, LookupArraysUncertaintyAndEmptyTables) {
  TableRec* l = NewTable(kTableLookup, 1, 1, "L");
  // A column title holds the name, a carriage return and the units in brackets. The writer has to
  // split it there to put the units into their own part of the header.
  l->Col(1)->Title = "Flow\r[kg/s]";
  l->SetCell(1, 1, 2.5);
  LatexSectionOptions colors;
  colors.color = true;
  // The units in a table header are blue with and without the colour option, and neither case
  // draws a coloured box behind a cell.
  for (const LatexSectionOptions& o : {LatexSectionOptions{}, colors}) {
    LatexOut out;
    WriteLatexTableSection(out, *l, 8, o, cx);
    EXPECT_NE(out.Text().find("$\\rm {\\color{blue} \\left[kg/s\\right] }$"), std::string::npos) << out.Text();
    EXPECT_EQ(out.Text().find("\\colorbox"), std::string::npos);
  }

  TableRec* a = NewTable(kTableArrays, 2, 1, "A");
  // Array rows are labelled with the array index and not with the row number. Starting at 0, the
  // two rows are labelled 0 and 1.
  a->MinArrayNumber = 0;
  a->SetCell(1, 1, 1);
  LatexOut arrays;
  WriteLatexTableSection(arrays, *a, 8, {}, cx);
  EXPECT_NE(arrays.Text().find("\n0 & "), std::string::npos) << arrays.Text();
  EXPECT_NE(arrays.Text().find("\n1 & "), std::string::npos);

  const int v = AddVar(MainBlock(), "x", 1);
  TableRec* p = NewParametricTable(1, {v}, "U");
  p->SetCell(1, 1, 2, true);
  p->ShowMTRUncertainty = true;
  p->Col(1)->UncertaintyPos = 0;
  // The four entries are equal, so the expected 0.500 does not depend on which of them belongs to
  // row 1.
  p->Col(1)->UncertData.assign(4, 0.5);
  p->Description = "C:\\data_1 & x^2";
  LatexOut unc;
  WriteLatexTableSection(unc, *p, 8, {}, cx);
  EXPECT_NE(unc.Text().find("${2.000\\pm 0.500}$"), std::string::npos) << unc.Text();
  EXPECT_NE(unc.Text().find("C:\\textbackslash{}data\\_1 \\& x\\^{}2\n\\newline\n"), std::string::npos)
      << unc.Text();

  // An Integral table whose titles were made before the units were known:
  // its header shows the variable's units.
  const int time = AddVar(MainBlock(), "time", 1);
  MainBlock().Var(time).Units = "s";
  TableRec* in = NewTable(kTableIntegral, 1, 1, MainBlock().Name);
  in->Col(1)->Title = "time";
  // The title has no units behind a carriage return, unlike the Lookup column above, so this
  // variable number is the one way to the unit s.
  in->Col(1)->VarNo = time;
  in->SetCell(1, 1, 0.5);
  LatexOut integral;
  WriteLatexTableSection(integral, *in, 8, {}, cx);
  EXPECT_NE(integral.Text().find("\\left[s\\right]"), std::string::npos) << integral.Text();

  TableRec* empty = NewTable(kTableLookup, 1, 1, "E");
  // Without columns there is nothing to tabulate: the heading and the description are still
  // written, but no longtable, which LaTeX could not set without columns.
  empty->DeleteColumn(1);
  empty->Description = "nothing";
  LatexOut none;
  WriteLatexTableSection(none, *empty, 8, {}, cx);
  EXPECT_EQ(none.Text(), "\\subsection*{Lookup Table: E}\nnothing\n\\newline\n");
}

// ---- Document text and files in a compiled report ----

namespace {
// Answers an empty string when the file cannot be read, so it can be used freely in failure
// messages, and a comparison with expected content fails.
std::string FileText(const fs::path& p) {
  std::string s;
  ReadWholeFile(p.string(), s);
  return s;
}
// The text of a PDF, or an empty string when pdftotext is missing or reports an error; callers
// then skip their remaining checks. The paths are put between single quotes for the shell and
// therefore must not contain one.
std::string PdfText(const fs::path& pdf) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) return {};
  const fs::path txt = pdf.string() + ".txt";
  const std::string cmd = "pdftotext -enc UTF-8 '" + pdf.string() + "' '" + txt.string() + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  return FileText(txt);
}
// Moves on by one character after a hit, so overlapping occurrences count too: "aa" is found twice
// in "aaa". The text looked for must not be empty.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}
}  // namespace

// Every kind of text a document carries, written as commands that would read
// a file beside it, empty another and read a backslash made of carets: the
// PDF shows the commands as text and no file changes.
TEST_F(LatexReportTest, E2eDocumentTextIsPrintedNeverRun) {
  if (FindLatexProgram("pdflatex").empty()) GTEST_SKIP() << "pdflatex is not installed";
  OpenDocument().FileName = (dir / "Pump.ZOR").string();
  std::ofstream(dir / "secret.tex") << "SECRETWORDS\n";
  std::ofstream(dir / "notes.txt") << "keep me\n";
  // The carets are TeX's own notation for a character by its hex code: 5c is 92, the backslash.
  // Escaping backslashes alone would therefore not be enough; the carets have to be escaped too.
  const std::string read = "\\input secret ", empty = "\\immediate\\openout9=notes.txt ",
                    caret = "^^5cinput secret ",
                    shell = "\\immediate\\write18{touch ran} \\input{/etc/passwd} ";
  const std::string all = read + empty + caret + shell;

  // Solution: units, a string value written like a name, a key description.
  int first = 0;
  for (const std::string& u : {read, empty, caret, std::string("m^^^5cinput")}) {
    // The four variables get consecutive numbers. The Parametric table further down relies on this
    // when it takes first, first + 1 and first + 2 as its columns.
    const int k = AddVar(MainBlock(), "u" + std::to_string(MainBlock().NVars() + 1), 1, u);
    if (first == 0) first = k;
  }
  const int sv = AddVar(MainBlock(), "S$", InternString("//" + read + caret));
  MainBlock().Var(sv).isStringVar = true;
  Solved();
  // Equations: a units bracket, a comment, a string constant, a directive.
  Editor().SetText("x = 5 [" + read + "]\n\"" + all + "\"\ny$ = '" + all + "'\n$VarInfo x UNITS='" + all + "'\n");
  // Tables: a Lookup column's name and units, a string cell, the table's
  // name and description; a Parametric column with the units above.
  TableRec* l = NewTable(kTableLookup, 1, 1, all);
  l->Col(1)->Title = read + caret + "\r[" + empty + "]";
  l->SetStringCell(1, 1, all);
  l->Description = all;
  l->HoldPrintSelected = true;
  TableRec* p = NewParametricTable(1, {first, first + 1, first + 2}, "P");
  p->SetCell(1, 1, 1, true);
  p->HoldPrintSelected = true;
  // A plot's caption and description (no picture is drawn here).
  Plots().Tabs.emplace_back();
  Plots().Tabs.back().UserCaption = all;
  Plots().Tabs.back().Settings.Description = all;
  Plots().Tabs.back().Settings.PrintDescription = true;
  Plots().Tabs.back().Settings.HoldPrintSelected = true;
  // The Report's text.
  RichParagraph para;
  para.runs.push_back(RichRun{all, {}, {}});
  TheReport().text.paragraphs = {para};

  LatexReportDialogModel m;
  m.Activate();
  // Set after Activate, which proposes a title of its own from the document's name.
  m.settings.title = all;
  m.settings.showPdf = false;
  m.settings.deleteWorkFiles = false;
  const auto result = m.Create();
  // The editor's text is cleared before the ASSERT, which leaves the test when it fails and would
  // otherwise pass the text on to the next one.
  Editor().SetText("");
  ASSERT_EQ(result, LatexReportDialogModel::CreateResult::Close) << FileText(dir / "Pump.log");
  EXPECT_EQ(FileText(dir / "notes.txt"), "keep me\n");
  const std::string text = PdfText(dir / "Pump.pdf");
  if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_EQ(text.find("SECRETWORDS"), std::string::npos) << text;
  // The usual beginning of /etc/passwd. It would show up in the PDF if the \input in shell had
  // been carried out.
  EXPECT_EQ(text.find("root:"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(dir / "ran"));
  // A command started by the document would create the file in the folder pdflatex ran in, so the
  // test's own working folder is checked as well as the document's.
  EXPECT_FALSE(fs::exists("ran"));
  // These are lower limits, not exact numbers. One copy of all contains openout9 once and input
  // three times, so the limits are reached only if the text arrives from many of the places filled
  // above.
  EXPECT_GE(Count(text, "openout9"), 8u) << text;
  EXPECT_GE(Count(text, "input"), 20u) << text;
}

// A landscape report is as many pages as its text: no empty page at its end,
// with page numbers or without.
TEST_F(LatexReportTest, E2eALandscapeReportHasNoEmptyLastPage) {
  if (FindLatexProgram("pdflatex").empty()) GTEST_SKIP() << "pdflatex is not installed";
  OpenDocument().FileName = (dir / "Wide.ZOR").string();
  Editor().SetText("Tank_volume = 2.5\n");
  for (const bool numbers : {false, true}) {
    LatexReportDialogModel m;
    m.Activate();
    m.settings.landscape = true;
    m.LandscapeClick();
    // Has to come after LandscapeClick, which turns page numbers off when landscape is checked and
    // would undo a true set earlier.
    m.settings.pageNumbers = numbers;
    m.settings.showPdf = false;
    ASSERT_EQ(m.Create(), LatexReportDialogModel::CreateResult::Close) << FileText(dir / "Wide.log");
    const std::string text = PdfText(dir / "Wide.pdf");
    if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
    // pdftotext ends a page with a form feed, so one form feed means one page.
    EXPECT_EQ(Count(text, "\f"), 1u) << "page numbers " << numbers << ": " << text;
    EXPECT_NE(text.find("volume = 2.5"), std::string::npos) << text;
  }
  Editor().SetText("");
}

// The letters an engineer types, in every kind of text a report carries:
// each path's text arrives in the PDF letter for letter; a letter LaTeX has
// no command for is named in a warning. pdftotext reads a raised 2 as "2",
// a tilde accent as U+02DC, a caret as U+02C6, an accented letter as the
// letter and a combining accent, and an underscore (a rule) as nothing.
TEST_F(LatexReportTest, E2eEveryLetterReachesThePdf) {
  if (FindLatexProgram("pdflatex").empty()) GTEST_SKIP() << "pdflatex is not installed";
  OpenDocument().FileName = (dir / "Letters.ZOR").string();
  const std::string letters =
      "\u00B5 \u00B2 \u00B3 \u00B1 \u00D7 \u00F7 \u00AC \u00B9 \u03A9 \u0394 \u00B0 \u00E9 \u00FC \u00DF ~ | ^ _ < > & % $ # { } \\";
  // What pdftotext reads back. Besides the changes named above, Omega comes back as the ohm sign
  // U+2126, Delta as the increment sign U+2206 and the degree sign as a small circle U+25E6. The
  // blanks are removed before comparing.
  const std::string printed =
      "\u00B52 3\u00B1\u00D7\u00F7\u00AC1\u2126\u2206\u25E6e\u0301u\u0308\u00DF\u02DC|\u02C6<>&%$#{}\\";
  struct Path {
    const char* tag;                                // what the text is written behind
    std::function<void(const std::string&)> place;  // puts the text where the path takes it
    bool keepsBraces = true;  // in an equation "{ }" is a comment, in a string constant too
  };
  // The lambdas below hold a reference to this string and append their lines to it. The editor
  // gets the finished text once, after the loop that calls them.
  std::string equations;
  const Path paths[] = {
      {"CommentLine", [&](const std::string& t) { equations += "\"" + t + "\"\n"; }},
      {"CommentAfter", [&](const std::string& t) { equations += "x = 5 [m] \"" + t + "\"\n"; }},
      {"StringConst", [&](const std::string& t) { equations += "s$ = '" + t + "'\n"; }, false},
      {"SolutionString", [&](const std::string& t) {
         const int k = AddVar(MainBlock(), "S$", InternString(t));
         MainBlock().Var(k).isStringVar = true;
       }},
      {"ReportText", [&](const std::string& t) {
         RichParagraph para;
         para.runs.push_back(RichRun{t, {}, {}});
         TheReport().text.paragraphs.push_back(para);
       }},
      {"TableName", [&](const std::string& t) {
         TableRec* l = NewTable(kTableLookup, 1, 1, t);
         l->Col(1)->isStrVar = true;
         // Cell text takes a different path than the table's name. It has its own tag and is
         // checked on its own after the loop over paths.
         l->SetStringCell(1, 1, "TableCell " + letters);
         l->HoldPrintSelected = true;
       }},
      {"PlotName", [&](const std::string& t) {
         Plots().Tabs.emplace_back();
         Plots().Tabs.back().UserCaption = t;
         Plots().Tabs.back().Settings.HoldPrintSelected = true;
       }},
  };
  // The Z closes the tag, so the compared text starts at a known place: for CommentLineZ at 11 + 1
  // = 12 characters behind the start of the hit.
  for (const Path& p : paths) p.place(std::string(p.tag) + "Z " + letters);
  // Letters with no command of pdflatex's: named, written as "?".
  equations += "\"Beyond \u6C34\"\n";
  Editor().SetText(equations);
  AddVar(MainBlock(), "Area", 0.25, "m\u00B2");
  Solved();

  LatexReportDialogModel m;
  m.Activate();
  m.settings.title = "Title \u00B1 \u00B5";
  m.settings.showPdf = false;
  m.settings.deleteWorkFiles = false;
  CollectingWarningHost warnings;
  InstallWarningHost(&warnings);
  const auto result = m.Create();
  InstallWarningHost(nullptr);
  Editor().SetText("");
  ASSERT_EQ(result, LatexReportDialogModel::CreateResult::Close) << FileText(dir / "Letters.log");
  EXPECT_EQ(warnings.items,
            std::vector<std::string>{"Letters.tex: LaTeX cannot typeset these characters, written as ?: \u6C34"});
  const std::string tex = FileText(dir / "Letters.tex");
  // The cast matters: where char is signed, bytes from 0x80 up are negative and would pass the
  // comparison without it.
  EXPECT_TRUE(std::all_of(tex.begin(), tex.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
  std::string text = PdfText(dir / "Letters.pdf");
  if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
  // Where pdftotext puts blanks and line breaks depends on the page layout, so they are removed
  // from both sides. The texts searched for below are written without blanks for the same reason.
  std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
  std::string want = printed;
  std::erase(want, ' ');
  for (const Path& p : paths) {
    const size_t at = text.find(std::string(p.tag) + "Z");
    ASSERT_NE(at, std::string::npos) << p.tag << " in " << text;
    std::string path = want;
    if (!p.keepsBraces) std::erase_if(path, [](char c) { return c == '{' || c == '}'; });
    EXPECT_EQ(text.substr(at + std::strlen(p.tag) + 1, path.size()), path) << p.tag;
  }
  EXPECT_NE(text.find("TableCell" + want), std::string::npos) << text;
  EXPECT_NE(text.find("Title\u00B1\u00B5"), std::string::npos) << text;
  EXPECT_NE(text.find("Beyond?"), std::string::npos) << text;
}

// Parametric columns named with a subscript and an array index, and Greek
// letters in the Report's text (as the Report window inserts names).
TEST_F(LatexReportTest, E2eSubscriptedColumnsAndGreekReportText) {
  if (FindLatexProgram("pdflatex").empty()) GTEST_SKIP() << "pdflatex is not installed";
  OpenDocument().FileName = (dir / "Cycle.ZOR").string();
  const int hi = AddVar(MainBlock(), "P_hi", 8000, "kPa");
  const int t1 = AddVar(MainBlock(), "T[1]", 300, "K");
  TableRec* p = NewParametricTable(1, {hi, t1}, "Runs");
  p->SetCell(1, 1, 8000, true);
  p->SetCell(1, 2, 300, false);
  p->HoldPrintSelected = true;
  RichParagraph para;
  para.runs.push_back(RichRun{"\u03B7_th = 0.36, \u0394h and T_\u03B1 of \u03A9", {}, {}});
  TheReport().text.paragraphs = {para};
  LatexReportDialogModel m;
  m.Activate();
  m.settings.showPdf = false;
  m.settings.deleteWorkFiles = false;
  ASSERT_EQ(m.Create(), LatexReportDialogModel::CreateResult::Close) << FileText(dir / "Cycle.log");
  const std::string tex = FileText(dir / "Cycle.tex");
  // The name's part behind the underscore is set as a braced subscript, while the array index in
  // brackets stays as it is.
  EXPECT_NE(tex.find("Run & $P_{hi}$ & $T[1]$ \\\\"), std::string::npos) << tex;
  EXPECT_NE(tex.find("\\ensuremath{\\eta}$_{th}$ = 0.36, \\ensuremath{\\Delta}h and T$_{\\ensuremath{\\alpha}}$ of "
                     "\\ensuremath{\\Omega}"),
            std::string::npos)
      << tex;
  const std::string text = PdfText(dir / "Cycle.pdf");
  if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
  for (const char* greek : {"\u03B7 th", "\u03B1"})
    EXPECT_NE(text.find(greek), std::string::npos) << greek << " in " << text;
  EXPECT_EQ(text.find("?th"), std::string::npos) << text;
}

// Links planted beside the document at the names of the report's files: the
// report replaces them and never writes where they point.
TEST_F(LatexReportTest, E2eReportFilesNeverFollowLinks) {
  if (FindLatexProgram("pdflatex").empty()) GTEST_SKIP() << "pdflatex is not installed";
  OpenDocument().FileName = (dir / "Pump.ZOR").string();
  // Each report file name is a link to its own victim file. If a write went through the link, the
  // text of that victim would change, which the loop further down checks.
  for (const char* ext : {".tex", ".pdf", ".log", ".aux"}) {
    std::ofstream(dir / (std::string("victim") + ext)) << "victim\n";
    fs::create_symlink(dir / (std::string("victim") + ext), dir / (std::string("Pump") + ext));
  }
  LatexReportDialogModel m;
  m.Activate();
  m.settings.deleteWorkFiles = false;
  // "Display PDF document" with no program that can show it: a message names
  // the PDF and the opener tried.
  SetDocumentOpener({"/bin/sh", "-c", "exit 3"});
  alerts.count = 0;
  const auto made = m.Create();
  // Restored before the ASSERT so that a failure here does not leave later tests with the failing
  // opener. Not being able to show the PDF is no reason to keep the dialog open: the result is
  // still Close.
  SetDocumentOpener({"xdg-open"});
  ASSERT_EQ(made, LatexReportDialogModel::CreateResult::Close) << FileText(dir / "Pump.log");
  EXPECT_EQ(alerts.count, 1);
  EXPECT_EQ(alerts.last_kind, kAlertWarning);
  EXPECT_NE(alerts.last_text.find((dir / "Pump.pdf").string()), std::string::npos) << alerts.last_text;
  EXPECT_NE(alerts.last_text.find("/bin/sh found no program"), std::string::npos) << alerts.last_text;
  // is_symlink looks at the name itself and not at what it points to, so this tells a replaced
  // link from one that was written through.
  EXPECT_FALSE(fs::is_symlink(dir / "Pump.tex"));
  EXPECT_FALSE(fs::is_symlink(dir / "Pump.pdf"));
  EXPECT_TRUE(StartsWith(FileText(dir / "Pump.pdf"), "%PDF"));
  // pdflatex ran elsewhere: nothing of its run lands beside the document.
  for (const char* ext : {".tex", ".pdf", ".log", ".aux"})
    EXPECT_EQ(FileText(dir / (std::string("victim") + ext)), "victim\n") << ext;

  // A report that LaTeX stops on leaves its log beside the .tex file, again
  // in place of a link.
  fs::remove(dir / "Pump.log");
  // create_symlink throws when the name is taken, hence the removal before it. Removing a link
  // leaves the file it points to alone, so victim.log keeps its text.
  fs::create_symlink(dir / "victim.log", dir / "Pump.log");
  // Written just before the end of the document. The undefined command is an error, and the run is
  // set to stop at the first one, so pdflatex fails after the rest of the report was read.
  m.extraBodyForTest = "\\undefinedcommandofthistest";
  EXPECT_EQ(m.Create(), LatexReportDialogModel::CreateResult::StayOpen);
  EXPECT_FALSE(fs::is_symlink(dir / "Pump.log"));
  EXPECT_NE(FileText(dir / "Pump.log").find("undefinedcommandofthistest"), std::string::npos);
  EXPECT_EQ(FileText(dir / "victim.log"), "victim\n");
}

// ---- Pictures and Report text ----

TEST_F(LatexReportTest, PictureNames) {
  // The folder and the last extension are cut off. Then dashes, blanks and # are dropped, while
  // dots, braces, %, $, &, ~ and ^ each become an underscore, so My-Report.v2 gives MyReport_v2
  // before the picture's suffix.
  EXPECT_EQ(LatexPlotPictureName("/x/My-Report.v2.tex", 1), "MyReport_v2_P1.jpg");
  EXPECT_EQ(LatexPlotPictureName("/x/My-Report.v2.tex", 3), "MyReport_v2_P3.jpg");
  EXPECT_EQ(LatexDiagramPictureName("/x/My-Report.v2.tex"), "MyReport_v2_D.jpg");
  EXPECT_EQ(LatexPlotPictureName("a b#.tex", 2), "ab_P2.jpg");
  // Characters TeX would read in \includegraphics{}, and a folder separator.
  EXPECT_EQ(LatexPlotPictureName("/x/r{1}%in$&~^.tex", 1), "r_1__in_____P1.jpg");
}

// A curve that follows its table is brought up to date before its picture is
// drawn for the report.
TEST_F(LatexReportTest, PlotPictureFollowsItsTable) {
  TableRec* t = NewTable(kTableLookup, 2, 2, "Data");
  for (int r = 1; r <= 2; ++r) t->SetCell(r, 1, r), t->SetCell(r, 2, 10 * r);
  PlotTab tab;
  tab.H0 = 100, tab.HMax = 500, tab.V0 = 400, tab.VMax = 100;
  PlotCurve c;
  c.NPts = 2, c.TableNo = kTableLookup, c.PlotTableID = 1, c.AxisVar = {1, 2};
  // HotWire marks the curve as following its table. The points stored below are those of the table
  // as it was, 10 and 20, so the picture shows 55 only if they are read again before drawing.
  c.FirstRun = 1, c.LastRun = 2, c.HotWire = true, c.PlotAllRowsinTable = true;
  c.XScale = c.YScale = 1, c.PlotNo = 1, c.MinV = {0, 0}, c.MaxV = {10, 100};
  c.X = {1, 2}, c.Y = {10, 20};
  tab.Curves.push_back(c);
  tab.Settings.PrintSelected = true;
  Plots().Tabs.push_back(tab);
  t->SetCell(2, 2, 55);  // the table changes after the plot was drawn

  class DrawnPoints : public LatexPictureHost {
   public:
    bool WritePlot(int number, const std::string&, int, bool, std::string&) override {
      // Takes a copy of the points at the moment the picture is asked for, which is after any
      // update. Answering false means that no picture was made; the test needs just the points.
      y = Plots().Tab(number)->Curves[0].Y;
      return false;
    }
    std::vector<double> y;
  } pictures;
  InstallLatexPictureHost(&pictures);
  LatexSectionOptions o;
  o.latexFileName = (dir / "r.tex").string();
  std::vector<std::string> files;
  LatexOut out;
  WriteLatexPlots(out, o, cx, files);
  InstallLatexPictureHost(nullptr);
  EXPECT_EQ(pictures.y, (std::vector<double>{10, 55}));
}

TEST_F(LatexReportTest, DiagramWidth) {
  class FakePictures : public LatexPictureHost {
    // The override is private here but is called through the base class, where access is checked,
    // so this does not matter.
    bool WriteDiagram(const std::string& path, int, bool, std::string&) override {
      std::ofstream(path) << "x";
      return true;
    }
  } pictures;
  InstallLatexPictureHost(&pictures);
  LatexSectionOptions o;
  o.latexFileName = (dir / "r.tex").string();
  // A width that is no number falls back to 6 inches. With a readable 12 and the unit cm the value
  // is used as given.
  o.diagramWidth = "wide";
  std::vector<std::string> files;
  LatexOut out;
  EXPECT_EQ(WriteLatexDiagram(out, o, files), "r_D.jpg");
  EXPECT_EQ(out.Text(), "\\begin{center}\n{\\includegraphics[width=6in,keepaspectratio]{r_D.jpg}}\n\\end{center}\n");
  o.diagramWidth = "12";
  o.diagramUnit = "cm";
  LatexOut cm;
  WriteLatexDiagram(cm, o, files);
  EXPECT_NE(cm.Text().find("width=12cm,"), std::string::npos);
  // The names are appended on each call and not checked for duplicates, so writing the same
  // picture twice lists it twice.
  EXPECT_EQ(files, (std::vector<std::string>{"r_D.jpg", "r_D.jpg"}));
  InstallLatexPictureHost(nullptr);
}

TEST_F(LatexReportTest, ReportText) {
  // An underscore starts a subscript when text follows it, as in the eta case, and is written as a
  // plain character at the end, as in d_. U+03C6 becomes \varphi and U+03D5 \phi. The expected
  // text is the result after LatexAsciiText, the step that replaces what has no command by a
  // question mark.
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"a -> b", "a $\\rightarrow$ b"},
      {"5%", "5$\\%$"},
      {"x\ty", "x\\hspace{0.20in}y"},
      {"see ## here", "see $\\#$$\\#$ here"},
      {"C:\\dir", "C:\\textbackslash{}dir"},
      {"p [kPa]", "p [kPa]"},
      {"\u00B1" "1", "\\ensuremath{\\pm}1"},
      {"\u00E5", "{\\aa}"},
      {"\u03B7_th", "\\ensuremath{\\eta}$_{th}$"},
      {"T_\u03C6 \u03D5", "T$_{\\ensuremath{\\varphi}}$ \\ensuremath{\\phi}"},
      {"\u0391\u0394", "\\mbox{A}\\ensuremath{\\Delta}"},
      {"\u4E2D", "?"},
      {"a ~ b | c ^ d_", "a \\~{} b \\textbar{} c \\^{} d\\_"},
      {"line\r\nnext", "line\\newline\nnext"},
  };
  // What the report file holds of it.
  for (const Case& c : cases) EXPECT_EQ(LatexAsciiText(ReportTextToLatex(c.in, cx)), c.want) << c.in;

  LatexOut empty;
  // Empty text and a lone line break both count as no Report: nothing is written, not even a
  // heading.
  WriteLatexReportText(empty, "", cx);
  WriteLatexReportText(empty, "\r\n", cx);
  EXPECT_EQ(empty.Text(), "");
}

// A module called twice, with subscripted names and a caret in its calls:
// each call's Solution tab is in the report with the call written in
// its heading as it stands, and pdflatex makes the PDF.
class LatexModuleReport : public testing_support::EquationTextTest {
 protected:
  ScopedUserFolder userFolder{"latex_module"};
  void SetUp() override {
    FreshWindowState();
    EquationTextTest::SetUp();
    for (int k = 1; k <= 4; ++k) DeleteAllTables(k);
    Plots() = PlotList{};
    TheReport() = ReportDocument{};
    fs::remove(LatexSettingsPath());
    dir = fs::temp_directory_path() / ("zor_latex_module_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    OpenDocument().FileName = (dir / "Exchanger.ZOR").string();
  }
  void TearDown() override {
    OpenDocument().FileName.clear();
    fs::remove(LatexSettingsPath());
    // With an error code remove_all reports a problem without throwing, so the steps below still
    // run.
    std::error_code ec;
    fs::remove_all(dir, ec);
    ResetBlocks();
    ClearSolveReport();
    // The base class is closed last, after this fixture's own state, because its SetUp ran before
    // that state was made.
    EquationTextTest::TearDown();
  }
  fs::path dir;
};

TEST_F(LatexModuleReport, E2eModuleCallHeadingsCompile) {
  if (FindLatexProgram("pdflatex").empty()) GTEST_SKIP() << "pdflatex is not installed";
  // Here the module is really solved, and called twice with different kinds of arguments. The
  // expected headings keep the expression C_h1^2 but drop the comment in braces and the blanks, so
  // the second call reads CounterPass(2,4:Q_2).
  ASSERT_EQ(Solve("MODULE CounterPass(C_c, C_h : Q_dot)\n  Q_dot = C_c*C_h\nEND\n"
                  "CALL CounterPass(C_c1,C_h1^2 : Q_1)\nCALL CounterPass(2, {3} 4 : Q_2)\n"
                  "C_c1 = 2\nC_h1 = 3\n"),
            0)
      << alerts.last_text;
  SolutionModel().Activate();
  LatexReportDialogModel m;
  m.Activate();
  for (size_t t = 0; t < SolutionModel().Tabs().size(); ++t) m.SetSolutionTabMarked(static_cast<int>(t), true);
  // Marking tabs does not touch the caption, and Chosen reads the choice from the caption, so it
  // has to be updated before the check below.
  m.SolutionCaption();
  ASSERT_TRUE(m.boxes[kLatexBoxSolution].Chosen()) << m.boxes[kLatexBoxSolution].caption;
  m.settings.showPdf = false;
  m.settings.deleteWorkFiles = false;
  ASSERT_EQ(m.Create(), LatexReportDialogModel::CreateResult::Close) << FileText(dir / "Exchanger.log");
  // Close alone does not prove that a PDF was made, since it is also the answer when no PDF was
  // asked for. -1 here would mean that pdflatex did not run.
  EXPECT_EQ(m.lastExitStatus, 0);
  const std::string tex = FileText(dir / "Exchanger.tex");
  EXPECT_NE(tex.find("Variables in Module CounterPass:1  (CALL CounterPass(C\\_c1,C\\_h1\\^{}2:Q\\_1))}"),
            std::string::npos)
      << tex;
  EXPECT_NE(tex.find("Variables in Module CounterPass:2  (CALL CounterPass(2,4:Q\\_2))}"),
            std::string::npos)
      << tex;
  const std::string text = PdfText(dir / "Exchanger.pdf");
  if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
  // The underscores are drawn as rules, which the text extraction reads as blanks.
  EXPECT_NE(text.find("Variables in Module CounterPass:1 (CALL CounterPass(C"), std::string::npos) << text;
  // The second call has no underscore before Q, so more of its heading can be compared than of the
  // first one, which is cut off behind the first C.
  EXPECT_NE(text.find("Variables in Module CounterPass:2 (CALL CounterPass(2,4:Q"), std::string::npos) << text;
}

}  // namespace
}  // namespace zor
