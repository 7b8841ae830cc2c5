// PRINT and PRINTSETUP as statements: one job over the windows' print
// routines (recorded here), message 367, the items that print nothing, and
// the printer choices handed to the service.
#include "macros/macro_print_commands.h"

#include <gtest/gtest.h>

#include <map>

#include "core/abort.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "equations/solution_state.h"
#include "macros/install.h"
#include "plots/model/plot_list.h"
#include "reports/print/print_plan.h"
#include "reports/print/recording_surface.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// A window that writes "#<name> <item>" on the job's current line.
class RecordingWindow : public PrintableWindow {
 public:
  // The name is the one each Printed() entry starts with, so an expected text such as "PAR 1"
  // tells which window printed and with which item.
  explicit RecordingWindow(std::string name) : name_(std::move(name)) {}
  void Print(LinePrinter& lp, int item, const PrintContext&) override {
    // The leading # marks a window's own text, and Printed() keeps only texts that start with it.
    lp.DrawText(kPrintFontNormal, lp.LeftMargin(), lp.Y(), "#" + name_ + " " + std::to_string(item));
  }

 private:
  std::string name_;
};

// A print service without a printer: it keeps what the commands hand to it, so a test can read the
// job and the settings after the statement has ended.
class RecordingPrinter : public MacroPrintService {
 public:
  // The job's surface hands what it recorded back when the command drops it.
  struct Kept : RecordingSurface {
    // Must be set before the surface is destroyed, since the destructor writes through it
    // unchecked.
    RecordingSurface* into = nullptr;
    // The command owns the surface and destroys it, so the recording is copied out at the last
    // moment. The cast copies the RecordingSurface part alone, without the pointer.
    ~Kept() override { *into = static_cast<const RecordingSurface&>(*this); }
  };
  bool Available() const override { return true; }
  // Each call counts as one job. The recording reaches last when the surface is destroyed and
  // replaces the job before it, so the tests read it after Run has returned.
  std::unique_ptr<PrintSurface> OpenJobSurface(std::string&) override {
    ++jobs;
    auto s = std::make_unique<Kept>();
    s->into = &last;
    return s;
  }
  bool SelectPrinter(const std::string& upperName) override {
    printer = upperName;
    // False reports that no printer has this name, so these tests also go through the no-match
    // path.
    return false;
  }
  void SetLandscape(bool on) override { landscape = on; }
  void SetCopies(int n) override { copies = n; }

  // The texts the job drew, in order, without the page header.
  std::vector<std::string> Printed() const {
    std::vector<std::string> out;
    for (const auto& page : last.pages)
      for (const auto& t : page.texts)
        if (t.text.rfind('#', 0) == 0) out.push_back(t.text.substr(1));
    return out;
  }
  RecordingSurface last;
  int jobs = 0, copies = 0;
  std::string printer;
  bool landscape = false;
};

class MacroPrintTest : public testing_support::EquationTextTest {
 protected:
  // Tables and plots outlive a single test, so they are emptied here as well as in TearDown:
  // statements such as PAR2 or PLOT2 depend on how many exist.
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallMacroEngine();
    // The registry gets pointers into windows_. A std::map does not move its elements, so they
    // hold until TearDown withdraws them.
    for (auto& [no, w] : windows_) RegisterPrintableWindow(no, &w);
    InstallMacroPrintService(&printer_);
    for (int kind : {kTableParametric, kTableLookup, kTableIntegral}) DeleteAllTables(kind);
    Plots().DisposeAll();
  }
  void TearDown() override {
    for (auto& [no, w] : windows_) RegisterPrintableWindow(no, nullptr);
    InstallMacroPrintService(nullptr);
    for (int kind : {kTableParametric, kTableLookup, kTableIntegral}) DeleteAllTables(kind);
    Plots().DisposeAll();
    EquationTextTest::TearDown();
  }
  // Clears the error left by the statement before, so the returned number belongs to this
  // statement alone; 0 means it succeeded.
  int Run(const std::string& statement) {
    ClearError();
    MacroCommandContext ctx;
    ctx.inRun = false;
    ExecuteMacroCommand(statement, ctx);
    return ErrorState;
  }
  std::map<int, RecordingWindow> windows_ = {
      {kPrintEquations, RecordingWindow("EQU")},    {kPrintSolution, RecordingWindow("SOL")},
      {kPrintParametric, RecordingWindow("PAR")},   {kPrintLookup, RecordingWindow("LOOK")},
      {kPrintIntegral, RecordingWindow("INT")},     {kPrintPlots, RecordingWindow("PLOT")},
      {kPrintDiagram, RecordingWindow("DIAG")},
  };
  RecordingPrinter printer_;
};

TEST_F(MacroPrintTest, WithoutAPrinterPrintAndPrintSetupStopWithTheMacroError) {
  // Puts back the default service, whose Available() answers false.
  InstallMacroPrintService(nullptr);
  for (const char* statement : {"PRINT EQU", "PRINTSETUP COPIES=2"}) {
    EXPECT_EQ(Run(statement), kMsgStoredText) << statement;
    EXPECT_EQ(StoredMessageText, kMacroPrintingNotAvailable) << statement;
  }
}

TEST_F(MacroPrintTest, SolutionBeforeAnySolutionStopsWith367AfterTheEquationsAndEndsTheJob) {
  // The text is set but not solved, so there is no solution for SOL to print.
  editor.SetText("x = 2\n");
  EXPECT_EQ(Run("PRINT EQU SOL DIAG"), kMsgPrintFailed);
  EXPECT_EQ(LastMacroDispatchEntry(), 17);
  EXPECT_EQ(LoadMessage(kMsgPrintFailed),
            "Error encountered while attempting to print the Solution.  Perhaps the Solution does not exist.");
  // EQU was drawn before SOL failed and stays in the job; DIAG after it is never reached.
  EXPECT_EQ(printer_.Printed(), (std::vector<std::string>{"EQU -1"}));
  EXPECT_TRUE(printer_.last.opened);
  // The job is closed although the statement failed.
  EXPECT_TRUE(printer_.last.closed);
}

TEST_F(MacroPrintTest, ItemsPrintInTheirOrderInOneJob) {
  ASSERT_EQ(Solve("x = 2\n"), 0);
  // Two tables and two plots, so that PAR2 and PLOT2 can be told from the first of their kind.
  NewTable(kTableParametric, 3, 2, "Runs");
  NewTable(kTableParametric, 3, 2, "More");
  NewLookupTable("L", 2, 2);
  Plots().CreateTab();
  Plots().CreateTab();
  ASSERT_EQ(Run("PRINT SOL PAR2 LOOK1 PLOT2 DIAG Res"), 0);
  EXPECT_EQ(printer_.jobs, 1);
  // Statements count from 1 and items from 0: PAR2 arrives as item 1, LOOK1 as item 0. Res adds no
  // entry and causes no error.
  EXPECT_EQ(printer_.Printed(),
            (std::vector<std::string>{"SOL 0", "PAR 1", "LOOK 0", "PLOT 1", "DIAG 0"}));
  EXPECT_EQ(CurrentTableID(kTableParametric), 2);
}

// A window with many lines, as a long table prints: a line each, stopping
// when the job is stopped.
class LongWindow : public PrintableWindow {
 public:
  void Print(LinePrinter& lp, int, const PrintContext&) override {
    // The upper limit ends the loop even if the job is never stopped, so a broken cancel fails the
    // test instead of hanging it.
    for (lines = 0; lines < 100000 && !lp.Stopped(); ++lines) {
      lp.AdvancePrintLines(1);
      lp.DrawText(kPrintFontNormal, lp.LeftMargin(), lp.Y(), "#row");
    }
  }
  int lines = 0;
};

class CancellingProgress : public ProgressHost {
 public:
  // The request stands from the first poll on.
  bool AbortRequested() override { return true; }
};

// A cancel request (Ctrl-C at the console) stops the job at the next page
// and the macro with it.
TEST_F(MacroPrintTest, ACancelStopsALongPrintAtTheNextPage) {
  NewTable(kTableParametric, 3, 2, "Runs");
  LongWindow long_;
  RegisterPrintableWindow(kPrintParametric, &long_);
  CancellingProgress cancel;
  ProgressHost& held = Progress();
  InstallProgressHost(&cancel);
  ResetAbortPolling();
  // The error is kept in a local and checked after the shared state has been put back.
  const int error = Run("PRINT PAR1");
  InstallProgressHost(&held);
  // long_ ends with this test, so the registry must not keep its address.
  RegisterPrintableWindow(kPrintParametric, &windows_.at(kPrintParametric));
  // The flag is global and, left set, would carry the cancel into later tests.
  AbortFlag = false;
  EXPECT_EQ(error, kMsgCancelled);
  EXPECT_LT(long_.lines, 200);
  EXPECT_LE(printer_.last.pages.size(), 2u);
}

TEST_F(MacroPrintTest, ItemsThatPrintNothing) {
  NewTable(kTableParametric, 3, 2, "Runs");
  Plots().CreateTab();
  const struct {
    const char* statement;
    int error;
  } cases[] = {
      {"PRINT PLOT0", 0},           // no such plot: nothing, no error
      {"PRINT PLOT2", 0},
      {"PRINT PAR2 EQU", 0},        // a bad table number ends the command quietly
      {"PRINT PARX EQU", kMsgStoredText},  // no table number: says so
      {"PRINT LOOK1", kMsgPrintFailed},  // no Lookup table at all
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.statement), c.error) << c.statement;
    // last is kept from case to case; it shows the current case because each statement opens a job
    // of its own, even when nothing is printed.
    EXPECT_TRUE(printer_.Printed().empty()) << c.statement;
    EXPECT_TRUE(printer_.last.closed) << c.statement;
  }
}

TEST_F(MacroPrintTest, IntPrintsTheIntegralTablesChosenForPrintingOnce) {
  NewTable(kTableIntegral, 2, 2, "I1");
  NewTable(kTableIntegral, 2, 2, "I2");
  NewTable(kTableIntegral, 2, 2, "I3");
  // Tables 1 and 3 are chosen and 2 is left out, so the expected items are 0 and 2; the second Int
  // must not print them again.
  TableByID(kTableIntegral, 1)->PrintSelected = true;
  TableByID(kTableIntegral, 3)->PrintSelected = true;
  SolveReport solved;  // the tables are a solution's
  solved.ran = solved.available = true;
  RecordSolveReport(solved);
  // The Print dialog records one " Int" per table it printed.
  ASSERT_EQ(Run("PRINT  Equ Int Int"), 0);
  EXPECT_EQ(printer_.Printed(), (std::vector<std::string>{"EQU -1", "INT 0", "INT 2"}));
  TableByID(kTableIntegral, 1)->PrintSelected = false;
  TableByID(kTableIntegral, 3)->PrintSelected = false;
  SelectTable(kTableIntegral, 2);
  ASSERT_EQ(Run("PRINT INT"), 0);
  // With no table chosen, INT prints the current one: table 2, item 1.
  EXPECT_EQ(printer_.Printed(), (std::vector<std::string>{"INT 1"}));
}

TEST_F(MacroPrintTest, PrintSetupHandsThePrinterOrientationAndCopiesToTheService) {
  ASSERT_EQ(Run("PRINTSETUP  PRINTER='HP LaserJet on LPT1'  ORIENTATION=LANDSCAPE  COPIES=3"), 0);
  EXPECT_EQ(LastMacroDispatchEntry(), 25);
  // The name arrives in upper case and without " on LPT1".
  EXPECT_EQ(printer_.printer, "HP LASERJET");
  EXPECT_TRUE(printer_.landscape);
  EXPECT_EQ(printer_.copies, 3);
  // The service finds no such printer, yet the statement succeeds and still applies the
  // orientation. Keys are accepted without "=" too.
  ASSERT_EQ(Run("PRINTSETUP PRINTER 'No such printer' ORIENTATION PORTRAIT"), 0);
  EXPECT_EQ(printer_.printer, "NO SUCH PRINTER");
  EXPECT_FALSE(printer_.landscape);
}

}  // namespace
}  // namespace zor
