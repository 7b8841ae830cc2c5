// The LaTeX/PDF report dialog on the screen (offscreen, with a screenshot)
// and whole reports run through pdflatex (skipped where pdflatex is not
// installed): a report that compiles, the locked-down run, and a LaTeX error.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHostInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/programs.h"
#include "core/scoped_user_folder.h"
#include "core/ui/screenshot.h"
#include "documents/doc_model.h"
#include "plots/model/plot_list.h"
#include "plots/output/ui/qt_plot_pictures.h"
#include "reports/latex/latex_settings.h"
#include "reports/report_model.h"
#include "reports/ui/latex_dialog.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"
#include "windows/solution/solution_window.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// A plot with one curve, filled in by hand. Pixel rows grow downwards, so V0, the bottom of the
// axis, is 460 and VMax is 60, matching the clip rectangle.
PlotTab SampleTab() {
  PlotTab t;
  t.Settings.PlotClipRect = {90, 60, 690, 460};
  t.H0 = 90, t.HMax = 690, t.V0 = 460, t.VMax = 60;
  t.Settings.AxisSizeNo = {10, 10, 10, 10};
  t.Settings.AxisFontNo = {1, 1, 1, 1};
  t.Settings.MajorTickSize = 6;
  t.Settings.MinorTickSize = 3;
  PlotCurve c;
  // Has to match the loop below, which adds points for i = 0 to 10. The y values are 5 plus or
  // minus at most 4, so they stay inside the 0 to 10 axis.
  c.NPts = 11;
  for (int i = 0; i <= 10; ++i) c.X.push_back(i), c.Y.push_back(5 + 4 * std::sin(i * 0.6));
  c.MinV = {0, 0}, c.MaxV = {10, 10}, c.Style = {3, 3}, c.PlotDigits = {3, 3};
  c.LineNo = 1, c.SymbolShowEvery = 1, c.SymbolSize = 7, c.SymbolNo = 3, c.ColorNo = 2, c.PlotNo = 1;
  t.Curves.push_back(c);
  return t;
}

// Gives an empty string when pdftotext is missing, so callers must test for that before they look
// for words. The "-" argument sends the text to standard output.
QString PdfText(const std::string& pdf) {
  const QString exe = QStandardPaths::findExecutable("pdftotext");
  if (exe.isEmpty()) return {};
  QProcess p;
  p.start(exe, {QString::fromStdString(pdf), "-"});
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The viewer runs apart from the program: its mark may come a moment later.
bool AppearsWithin(const fs::path& p, int ms) {
  // Looks every 50 ms, so a limit of 30000 means up to 600 looks.
  for (int waited = 0; waited < ms; waited += 50) {
    if (fs::exists(p)) return true;
    QThread::msleep(50);
  }
  // Catches a file that came during the last sleep.
  return fs::exists(p);
}

// Tables, plots, report and document name are global to the process, so they are reset both before
// and after each test.
class LatexDialogTest : public testing_support::EquationTextTest {
 protected:
  ScopedUserFolder userFolder{"latex_gui"};
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallQtPlotPictures();
    InstallLatexReportDialog(nullptr);
    for (int k = 1; k <= 4; ++k) DeleteAllTables(k);
    Plots() = PlotList{};
    TheReport() = ReportDocument{};
    fs::remove(LatexSettingsPath());
    // The process id keeps test programs running at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("zor_latex_gui_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The report's files take their names from this one: Pump.tex, Pump.pdf, Pump.log and
    // Pump_P1.jpg, all in dir.
    OpenDocument().FileName = (dir / "Pump.ZOR").string();
    // A viewer that only leaves a mark beside the document it was asked to show.
    SetDocumentOpener({"/bin/sh", "-c", "touch \"$0.viewed\""});
  }
  void TearDown() override {
    // The opener is global as well, so the usual one is put back before the folder goes.
    SetDocumentOpener({"xdg-open"});
    fs::remove(LatexSettingsPath());
    std::error_code ec;  // a late viewer mark must not fail the test
    fs::remove_all(dir, ec);
    OpenDocument().FileName.clear();
    for (int k = 1; k <= 4; ++k) DeleteAllTables(k);
    Plots() = PlotList{};
    TheReport() = ReportDocument{};
    EquationTextTest::TearDown();
  }
  // Equations solved, a Lookup table of 20 columns, two plots and a Report text.
  void MakeDocument(const std::string& reportText) {
    // ASSERT_EQ returns from the function it stands in, which is why this helper must be void.
    ASSERT_EQ(Solve("T_in = 300\nP = 2*T_in\n"), 0);
    SolutionModel().Activate();
    TableRec* t = NewTable(kTableLookup, 3, 20, "Wide");
    for (int c = 1; c <= 20; ++c)
      for (int r = 1; r <= 3; ++r) t->SetCell(r, c, r * c);
    t->HoldPrintSelected = true;
    // Three tables with the first and third chosen, so that a count of chosen tables (2) differs
    // from a count of all (3).
    for (const char* n : {"P1", "P2", "P3"}) NewTable(kTableParametric, 1, 1, n);
    TableByID(kTableParametric, 1)->HoldPrintSelected = true;
    TableByID(kTableParametric, 3)->HoldPrintSelected = true;
    // Only the first plot is chosen; the second is there to show that it gets left out.
    for (int i = 0; i < 2; ++i) {
      Plots().Tabs.push_back(SampleTab());
      Plots().Tabs.back().Settings.HoldPrintSelected = i == 0;
    }
    Plots().Current = 0;
    RichParagraph p;
    p.runs.push_back(RichRun{reportText, {}, {}});
    TheReport().text.paragraphs = {p};
  }
  bool HavePdfLatex() const { return !FindLatexProgram("pdflatex").empty(); }
  // The end of the run's log, to see why LaTeX stopped.
  std::string LogTail() const {
    // A missing log reads as an empty string. From a longer one the last 1500 characters are kept:
    // of 4000, those from 2500 on.
    std::ifstream f(dir / "Pump.log");
    std::string all((std::istreambuf_iterator<char>(f)), {});
    return all.size() > 1500 ? all.substr(all.size() - 1500) : all;
  }
  fs::path dir;
};

TEST_F(LatexDialogTest, DialogShowsCountsInItsBoxes) {
  MakeDocument("Report text");
  TMakeLatexDlg dlg;
  dlg.FormActivate();
  EXPECT_EQ(dlg.FileNameEdit()->text().toStdString(), (dir / "Pump.tex").string());
  // With several items the caption holds the number chosen, 2 of 3 tables here and 1 of 2 plots
  // below; a single item such as the Lookup table gets an X.
  EXPECT_EQ(dlg.Box(kLatexBoxParametric)->title(), "[2] Parametric Tables");
  EXPECT_EQ(dlg.Box(kLatexBoxLookup)->title(), "[X] Lookup Table");
  EXPECT_EQ(dlg.Box(kLatexBoxPlots)->title(), "[1] Plot");
  EXPECT_EQ(dlg.Box(kLatexBoxReport)->title(), "[X] Report");
  // The document has no Arrays table, so there is nothing to choose.
  EXPECT_FALSE(dlg.Box(kLatexBoxArrays)->isEnabled());
  EXPECT_TRUE(ShowAndSaveScreenshot(&dlg, "latex_report_dialog"));

  // With a single Lookup table the click just toggles it. A box that opens the selection dialog
  // would wait in exec for a user.
  dlg.BoxClick(kLatexBoxLookup);
  EXPECT_EQ(dlg.Box(kLatexBoxLookup)->title(), "[ ] Lookup Table");
  // Setting the box from code sends toggled as a click would, and loading_ is false here, so the
  // model's landscape changes run.
  dlg.LandscapeBox()->setChecked(true);
  EXPECT_EQ(dlg.Model().settings.textWidth, "9");
  EXPECT_FALSE(dlg.Model().settings.pageNumbers);
  dlg.CancelBtnClick();
  EXPECT_TRUE(TableByID(kTableLookup, 1)->PrintSelected) << "Cancel restores the choice";
}

TEST_F(LatexDialogTest, E2eReportCompilesToPdf) {
  if (!HavePdfLatex()) GTEST_SKIP() << "pdflatex is not installed";
  // Holds characters with a meaning of their own in LaTeX (%, _ and the backslash), a tab and a
  // Windows line end.
  MakeDocument("Pressure -> 5% higher\twith C:\\temp and a_b\r\nsecond line");
  LatexReportDialogModel m;
  m.Activate();
  // Keeps the TEX and JPG files so that the pictures can be checked below.
  m.settings.deleteWorkFiles = false;
  ASSERT_EQ(m.Create(), LatexReportDialogModel::CreateResult::Close) << LogTail();
  EXPECT_EQ(m.lastExitStatus, 0);
  const std::string pdf = (dir / "Pump.pdf").string();
  ASSERT_TRUE(fs::exists(pdf));
  // For sh -c, the first argument after the script is $0, so an opener given Pump.pdf leaves
  // Pump.pdf.viewed.
  EXPECT_TRUE(AppearsWithin(pdf + ".viewed", 30000));
  // The log goes after a good run even though the work files are kept.
  EXPECT_FALSE(fs::exists(dir / "Pump.log"));
  EXPECT_TRUE(fs::exists(dir / "Pump_P1.jpg"));
  EXPECT_FALSE(fs::exists(dir / "Pump_P2.jpg")) << "plot 2 was not chosen";
  fs::create_directories(ZOR_SCREENSHOT_DIR);
  // Without overwrite_existing, copy_file would fail on a second test run, when the copy is
  // already there.
  fs::copy_file(pdf, fs::path(ZOR_SCREENSHOT_DIR) / "latex_report.pdf", fs::copy_options::overwrite_existing);
  const QString text = PdfText(pdf);
  if (text.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_TRUE(text.contains("Solution")) << text.toStdString();
  EXPECT_TRUE(text.contains("Column1"));
  EXPECT_TRUE(text.contains("Report"));
  EXPECT_TRUE(text.contains("C:\\temp")) << text.toStdString();

  // Again, deleting the work files.
  fs::remove(pdf + ".viewed");
  // The first run's mark was removed above; otherwise the wait below would end at once on the old
  // one.
  m.settings.deleteWorkFiles = true;
  ASSERT_EQ(m.Create(), LatexReportDialogModel::CreateResult::Close);
  EXPECT_TRUE(fs::exists(pdf));
  // The viewer is shown the new file too; wait for it before the folder goes.
  EXPECT_TRUE(AppearsWithin(pdf + ".viewed", 30000));
  EXPECT_FALSE(fs::exists(dir / "Pump.tex"));
  EXPECT_FALSE(fs::exists(dir / "Pump_P1.jpg"));
}

TEST_F(LatexDialogTest, E2eReportTextRunsNoCommands) {
  if (!HavePdfLatex()) GTEST_SKIP() << "pdflatex is not installed";
  // If the report text were run as LaTeX, \input would put the contents of /etc/hostname, normally
  // this name, into the PDF.
  const std::string host = QHostInfo::localHostName().toStdString();
  MakeDocument("\\immediate\\write18{touch PWNED}\\input{/etc/hostname}");
  LatexReportDialogModel m;
  m.Activate();
  ASSERT_EQ(m.Create(), LatexReportDialogModel::CreateResult::Close);
  EXPECT_FALSE(fs::exists(dir / "PWNED"));
  const QString text = PdfText((dir / "Pump.pdf").string());
  // A name of three letters or fewer could turn up in the report's ordinary words by chance.
  if (!text.isEmpty() && host.size() > 3) {
    EXPECT_FALSE(text.contains(QString::fromStdString(host))) << host;
  }

  // The same commands written raw into the document: the run itself refuses them.
  m.extraBodyForTest = "\\immediate\\write18{touch PWNED}";
  // A \write18 that is not carried out is no LaTeX error, so the report still completes; the
  // refused \input below does stop the run.
  ASSERT_EQ(m.Create(), LatexReportDialogModel::CreateResult::Close);
  EXPECT_FALSE(fs::exists(dir / "PWNED"));
  m.extraBodyForTest = "\\input{/etc/hostname}";
  EXPECT_EQ(m.Create(), LatexReportDialogModel::CreateResult::StayOpen);
  EXPECT_FALSE(fs::exists(dir / "PWNED"));
}

TEST_F(LatexDialogTest, E2eLatexErrorKeepsTheLogAndShowsNothing) {
  if (!HavePdfLatex()) GTEST_SKIP() << "pdflatex is not installed";
  MakeDocument("text");
  LatexReportDialogModel m;
  m.Activate();
  // Goes into the document unescaped, unlike the report text, so LaTeX meets an undefined command
  // and fails.
  m.extraBodyForTest = "\\undefinedcommandofthistest";
  // Cleared so that the text checked below can only come from this Create.
  alerts.last_text.clear();
  EXPECT_EQ(m.Create(), LatexReportDialogModel::CreateResult::StayOpen);
  EXPECT_NE(m.lastExitStatus, 0);
  // The alert has to give the log's full path, and the log and TEX file must still be there for
  // the user to open.
  EXPECT_NE(alerts.last_text.find((dir / "Pump.log").string()), std::string::npos) << alerts.last_text;
  EXPECT_TRUE(fs::exists(dir / "Pump.log"));
  EXPECT_TRUE(fs::exists(dir / "Pump.tex"));
  EXPECT_FALSE(fs::exists(dir / "Pump.pdf.viewed"));
}

}  // namespace
}  // namespace zor
