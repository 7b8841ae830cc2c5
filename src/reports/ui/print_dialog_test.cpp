// Printing as a user meets it: jobs written to PDF and read back with
// pdfinfo and pdftotext, the Print dialog's boxes and errors, the print
// preview and the selection dialog, with screenshots of each.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/errors.h"
#include "core/host.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/print_options.h"
#include "documents/doc_model.h"
#include "macros/install.h"
#include "macros/macro_engine.h"
#include "macros/macro_print_commands.h"
#include "reports/print/print_plan.h"
#include "reports/ui/macro_printing.h"
#include "reports/ui/print_dialog.h"
#include "reports/print/ui/print_surfaces.h"
#include "core/ui/screenshot.h"

namespace zor {
namespace {

// Returns the tool's standard output, waiting up to 20 seconds. A missing tool also gives an empty
// string, so the tests look for the tool before they judge its text.
QString RunTool(const QString& tool, const QStringList& args) {
  const QString exe = QStandardPaths::findExecutable(tool);
  if (exe.isEmpty()) return {};
  QProcess p;
  p.start(exe, args);
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the number after the six characters of "Pages:", up to the end of that line; "Pages:   3"
// gives 3. Without the label, as when pdfinfo is missing, the result is -1.
int PdfPages(const QString& pdf) {
  const QString info = RunTool("pdfinfo", {pdf});
  const int at = info.indexOf("Pages:");
  return at < 0 ? -1 : info.mid(at + 6).trimmed().section('\n', 0, 0).toInt();
}

// First and last page are the same number, so one page's text is returned. The layout option keeps
// the header's date and page number on one line, as the header test expects.
QString PdfPageText(const QString& pdf, int page) {
  return RunTool("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
}

// A window whose items print `lines` numbered lines each.
class TextWindow : public PrintableWindow {
 public:
  TextWindow(std::string name, std::vector<std::string> items = {}) : name_(std::move(name)), captions(std::move(items)) {
    // One mark for each caption, all off; the item functions index both vectors with the same
    // number and check no bounds.
    marks.assign(captions.size(), false);
  }
  bool Visible() const override { return visible; }
  int ItemCount() const override { return static_cast<int>(captions.size()); }
  std::string ItemCaption(int i) const override { return captions[static_cast<size_t>(i)]; }
  bool ItemMarked(int i) const override { return marks[static_cast<size_t>(i)]; }
  void SetItemMarked(int i, bool on) override { marks[static_cast<size_t>(i)] = on; }
  // A window without items has no current item, which is -1.
  int CurrentItem() const override { return captions.empty() ? -1 : 0; }
  void Print(LinePrinter& lp, int item, const PrintContext&) override {
    for (int i = 1; i <= lines; ++i) {
      lp.AdvancePrintLines(1);
      lp.DrawText(kPrintFontNormal, lp.LeftMargin(), lp.Y(),
                  name_ + (item >= 0 ? captions[static_cast<size_t>(item)] : "") + " line " + std::to_string(i));
    }
  }
  std::string name_;
  std::vector<std::string> captions;
  std::vector<bool> marks;
  bool visible = false;
  int lines = 3;
};

class PrintingTest : public ::testing::Test {
 protected:
  // Errors, print choices and format settings are global, so each test starts by resetting them.
  // Alerts go to a headless host, which keeps the last text for the tests and opens no message
  // box.
  void SetUp() override {
    ClearError();
    ResetPrintChoices();
    FormatInfo() = DefaultFormatInfo();
    InstallAlertHost(&alerts);
    ASSERT_TRUE(dir.isValid());
  }
  void TearDown() override {
    // The registry was given plain pointers to windows this fixture owns, so they are taken out
    // before the fixture is destroyed.
    for (int w = 1; w <= 13; ++w) RegisterPrintableWindow(w, nullptr);
    InstallAlertHost(nullptr);
    ResetPrintChoices();
    ClearError();
  }
  // The windows are held by unique_ptr, so the registered pointer and the returned reference stay
  // valid when the vector grows.
  TextWindow& Add(int no, const std::string& name, std::vector<std::string> items = {}) {
    windows.push_back(std::make_unique<TextWindow>(name, std::move(items)));
    RegisterPrintableWindow(no, windows.back().get());
    return *windows.back();
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  HeadlessAlertHost alerts;
  QTemporaryDir dir;
  std::vector<std::unique_ptr<TextWindow>> windows;
};

// A job of n numbered lines on a PDF file.
void PrintLinesToPdf(const QString& path, int n, const std::string& range = {}) {
  QtPdfSurface pdf(path);
  LinePrinter lp(pdf);
  lp.SetPageRange(range);
  // A fixed date and time lets the header be matched exactly, whatever the clock says.
  lp.SetHeaderDateTime("12/13/26 03:04:05");
  // A failed assertion leaves this helper but not the calling test, which goes on to its own
  // checks.
  ASSERT_TRUE(lp.BeginPrintJob("pump.zor", 1));
  for (int i = 1; i <= n; ++i) {
    lp.AdvancePrintLines(1);
    lp.DrawText(kPrintFontNormal, lp.LeftMargin(), lp.Y(), "Line " + std::to_string(i));
  }
  lp.EndPrintJob();
}

TEST_F(PrintingTest, ThreePagePdfHasAHeaderOnEachPage) {
  const QString pdf = Path("three.pdf");
  // 130 lines must need exactly three pages, which holds while a page takes from 44 to 64 lines. A
  // change of font, margins or header that leaves this range breaks the count.
  PrintLinesToPdf(pdf, 130);
  // The job has been written by now, so printing is exercised even where the PDF cannot be read
  // back.
  if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "poppler-utils missing";
  ASSERT_EQ(PdfPages(pdf), 3);
  for (int page = 1; page <= 3; ++page) {
    const QString text = PdfPageText(pdf, page);
    EXPECT_TRUE(text.contains("File:pump.zor")) << page;
    EXPECT_TRUE(text.contains(QRegularExpression(QString("12/13/26 03:04:05\\s+Page %1\\n").arg(page))))
        << text.toStdString();
    EXPECT_TRUE(text.contains("ZOR Ver.")) << page;
  }
  EXPECT_TRUE(PdfPageText(pdf, 3).contains("Line 130"));
  QFile::copy(pdf, QString(ZOR_SCREENSHOT_DIR) + "/line_printer_three_pages.pdf");
}

TEST_F(PrintingTest, PageRangeTwoGivesOnePage) {
  const QString pdf = Path("range.pdf");
  // The same 130 lines with the range "2": the single sheet must keep its number from the whole
  // job, so its header says Page 2.
  PrintLinesToPdf(pdf, 130, "2");
  if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "poppler-utils missing";
  ASSERT_EQ(PdfPages(pdf), 1);
  const QString text = PdfPageText(pdf, 1);
  EXPECT_TRUE(text.contains("Page 2"));
  EXPECT_FALSE(text.contains("Page 1"));
  EXPECT_FALSE(text.contains("Line 1\n"));  // page 1's lines are not on the sheet
}

TEST_F(PrintingTest, DialogShowsGrayedBoxesAndPrintsToPdf) {
  TextWindow& par = Add(kPrintParametric, "Table", {"T1", "T2", "T3"});
  // One of three tables is marked, which must show as a grayed box and print T2 alone.
  par.marks = {false, true, false};
  PrintChoices().PrintChoice[kPrintParametric] = 0;
  Add(kPrintEquations, "Equations").visible = true;
  // The second plot has an empty caption and must still be counted, as PLOT2 in the macro line.
  Add(kPrintPlots, "Plot", {"Cycle", "", "Pump"});
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = Path("dialog.pdf");
  printer.setOutputFileName(pdf);

  TPrintDlg dlg;
  dlg.printerForTest = &printer;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_EQ(dlg.CheckBox(kPrintParametric)->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(dlg.CheckBox(kPrintEquations)->checkState(), Qt::Checked);
  EXPECT_EQ(dlg.CheckBox(kPrintPlots)->checkState(), Qt::Checked);
  // No window is registered for the Lookup table or the Solution, so their boxes must be disabled.
  EXPECT_FALSE(dlg.CheckBox(kPrintLookup)->isEnabled());
  EXPECT_FALSE(dlg.CheckBox(kPrintSolution)->isEnabled());
  SaveScreenshot(&dlg, "print_dialog");

  // A click on the Equations box unchecks it; Print prints the rest.
  QTest::mouseClick(dlg.CheckBox(kPrintEquations), Qt::LeftButton, {}, QPoint(8, 8));
  EXPECT_EQ(dlg.CheckBox(kPrintEquations)->checkState(), Qt::Unchecked);
  dlg.PrintButton()->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // PAR2 is the marked table, the three plots follow, and the Equations are missing because their
  // box was just unchecked.
  EXPECT_EQ(dlg.lastMacroLine, "PRINT  PAR2 PLOT1 PLOT2 PLOT3");
  // The unchecked box must also reach the stored choices.
  EXPECT_EQ(PrintChoices().PrintChoice[kPrintEquations], 0);
  EXPECT_EQ(PrintFontNo, 0);
  // A plain return keeps the test counted as passed, since the dialog's own checks have run; what
  // follows just reads the PDF.
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) return;
  const QString text = RunTool("pdftotext", {"-layout", pdf, "-"});
  EXPECT_TRUE(text.contains("TableT2 line 3"));
  EXPECT_FALSE(text.contains("TableT1"));
  EXPECT_TRUE(text.contains("PlotPump line 1"));
}

// A PDF file is proposed for the document that is open: a second document is
// proposed its own name beside it, not the name chosen for the first; the
// first, opened again, is proposed its own name again.
TEST_F(PrintingTest, EachDocumentIsProposedItsOwnPdfName) {
  ScriptedFileDialogHost files;
  // The answer differs from the proposal, as "chosen_pump.pdf" does from "pump.pdf", so a name
  // carried over from an earlier choice would show up in the next proposal.
  files.answer = [](const FileDialogRequest& r) { return JoinPath(r.InitialFolder, "chosen_" + r.InitialFile); };
  InstallFileDialogHost(&files);
  QPrinter& printer = SharedPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString());
  ASSERT_TRUE(QDir(dir.path()).mkpath("a") && QDir(dir.path()).mkpath("b"));
  // The open document is shared by the whole program, so its name is kept here and put back at the
  // end.
  const std::string saved = OpenDocument().FileName;
  struct Proposal {
    std::string doc, folder, file;
  };
  for (const Proposal& p : {Proposal{"a/pump.zor", "a", "pump.pdf"}, Proposal{"b/fan.zor", "b", "fan.pdf"},
                            Proposal{"a/pump.zor", "a", "pump.pdf"}}) {
    OpenDocument().FileName = Path(QString::fromStdString(p.doc)).toStdString();
    // Creating the job file asks for the name, and files.last then holds what was proposed. The
    // object ends with each pass, so each document starts with a new one.
    const PrinterJobFile job(printer);
    EXPECT_EQ(files.last.InitialFolder, Path(QString::fromStdString(p.folder)).toStdString()) << p.doc;
    EXPECT_EQ(files.last.InitialFile, p.file) << p.doc;
  }
  // A file picked in the printer's own dialog stands for its document only.
  OpenDocument().FileName = Path("a/pump.zor").toStdString();
  PrepareSharedPrinterDialog();
  EXPECT_EQ(printer.outputFileName(), Path("a/pump.pdf"));
  printer.setOutputFileName(Path("a/mine.pdf"));
  // Preparing again for the same document must keep the file picked by hand; the next document
  // must get its own name instead.
  PrepareSharedPrinterDialog();
  EXPECT_EQ(printer.outputFileName(), Path("a/mine.pdf"));
  OpenDocument().FileName = Path("b/fan.zor").toStdString();
  PrepareSharedPrinterDialog();
  EXPECT_EQ(printer.outputFileName(), Path("b/fan.pdf"));
  // An untitled document after it is never proposed fan's file, in either
  // dialog: a name of its own in the same folder.
  OpenDocument().FileName.clear();
  {
    const PrinterJobFile job(printer);
    // The untitled document has no folder of its own, so the one of the document before it, b, is
    // proposed.
    EXPECT_EQ(files.last.InitialFolder, Path("b").toStdString());
    EXPECT_EQ(files.last.InitialFile, "Untitled.pdf");
  }
  OpenDocument().FileName = Path("b/fan.zor").toStdString();
  PrepareSharedPrinterDialog();
  EXPECT_EQ(printer.outputFileName(), Path("b/fan.pdf"));
  OpenDocument().FileName.clear();
  PrepareSharedPrinterDialog();
  EXPECT_EQ(printer.outputFileName(), Path("b/Untitled.pdf"));
  OpenDocument().FileName = saved;
  printer.setOutputFileName(QString());
  InstallFileDialogHost(nullptr);
}

// What one print job chooses ends with it: the Print dialog's file and page
// range are that job's, and a macro's PRINT jobs go, all of them, to the
// macro's own file, whatever file the printer was given before.
TEST_F(PrintingTest, NoJobLeavesItsFileOrPageRangeToTheNext) {
  Add(kPrintEquations, "Equations").visible = true;
  windows.back()->lines = 80;  // two pages
  ScriptedFileDialogHost files;
  // Each request gets the same file, so the count of requests is what tells whether a job asked.
  files.answer = [this](const FileDialogRequest&) { return Path("diag.pdf").toStdString(); };
  InstallFileDialogHost(&files);
  QPrinter& printer = SharedPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  // A PDF printer without a file name makes the Print dialog ask for one.
  printer.setOutputFileName(QString());
  {
    TPrintDlg dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.PagesButton()->setChecked(true);
    dlg.PageRangeEdit()->setText("2");
    dlg.PrintButton()->click();
  }
  EXPECT_EQ(files.count, 1);
  // The name chosen for the job must be gone from the shared printer once the job has ended.
  EXPECT_TRUE(printer.outputFileName().isEmpty()) << printer.outputFileName().toStdString();
  QFile diag(Path("diag.pdf"));
  ASSERT_TRUE(diag.open(QIODevice::ReadOnly));
  // The bytes are kept to show later that the macro's jobs did not write to this file.
  const QByteArray printed = diag.readAll();
  diag.close();

  // A file the printer holds all the same (one chosen in the printer's own
  // dialog) is not a macro's either.
  printer.setOutputFileName(Path("diag.pdf"));
  InstallMacroEngine();
  InstallProgramMacroPrinting();
  QFile macro(Path("job.zmf"));
  ASSERT_TRUE(macro.open(QIODevice::WriteOnly));
  // Two jobs in one macro show that the second is added to the macro's file and does not replace
  // the first.
  macro.write("PRINT EQU\nPRINT EQU\n");
  macro.close();
  RunMacro(Path("job.zmf").toStdString());
  EXPECT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  // Still 1: the macro's jobs must not ask for a file.
  EXPECT_EQ(files.count, 1);
  ASSERT_TRUE(diag.open(QIODevice::ReadOnly));
  EXPECT_EQ(diag.readAll(), printed);
  printer.setOutputFileName(QString());
  // The macro print service and the file dialog host are global and must not reach the tests that
  // follow.
  InstallMacroPrintService(nullptr);
  InstallFileDialogHost(nullptr);
  // A job's copies are its own; the printer's (Print Setup's) come back.
  QPrinter setUp(QPrinter::HighResolution);
  setUp.setOutputFormat(QPrinter::PdfFormat);
  setUp.setOutputFileName(Path("copies.pdf"));
  setUp.setCopyCount(2);
  {
    QtPrinterSurface surface(setUp);
    LinePrinter lp(surface);
    ASSERT_TRUE(lp.BeginPrintJob("copies", 3));
    EXPECT_EQ(setUp.copyCount(), 3);
    lp.EndPrintJob();
  }
  EXPECT_EQ(setUp.copyCount(), 2);
  if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "poppler-utils missing";
  EXPECT_EQ(PdfPages(Path("diag.pdf")), 1);
  EXPECT_TRUE(PdfPageText(Path("diag.pdf"), 1).contains("Page 2"));
  // Both jobs, every page of each.
  ASSERT_EQ(PdfPages(Path("job.pdf")), 4);
  EXPECT_TRUE(PdfPageText(Path("job.pdf"), 1).contains("Equations line 1\n"));
  EXPECT_TRUE(PdfPageText(Path("job.pdf"), 3).contains("Equations line 1\n"));
  EXPECT_TRUE(PdfPageText(Path("job.pdf"), 4).contains("Equations line 80"));
}

TEST_F(PrintingTest, BadPageRangeKeepsTheDialogOpenAndPrinterFailureIsReported) {
  Add(kPrintEquations, "Equations").visible = true;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  // The folder does not exist, so the PDF cannot be opened; this brings about a printer failure
  // without a real printer.
  printer.setOutputFileName(Path("no/such/folder/out.pdf"));
  TPrintDlg dlg;
  dlg.printerForTest = &printer;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  dlg.PageRangeEdit()->setText("1a");
  // setText does not count as typing, so Pages is not chosen by itself and the test sets it.
  dlg.PagesButton()->setChecked(true);
  dlg.PrintButton()->click();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(alerts.last_text,
            "Illegal character a was encountered while evaluating the page range.  Use a comma, or space to "
            "separate page numbers and a hyphen to specify a range, e.g. 1,3,6-9.");
  // The alert has been shown, and the error must not stay behind for the next command.
  EXPECT_EQ(ErrorState, 0);

  // With a good range the job gets past the check and fails at the printer, so the second alert
  // must differ from the first.
  dlg.PageRangeEdit()->setText("1");
  dlg.PrintButton()->click();
  EXPECT_EQ(alerts.last_text, "Printer exception encountered.  Please check the printer and try again.");
  EXPECT_TRUE(dlg.lastMacroLine.empty());
  EXPECT_FALSE(QFile::exists(Path("no/such/folder/out.pdf")));
  EXPECT_EQ(PrintFontNo, 0);
}

TEST_F(PrintingTest, PreviewShowsTheJobsPages) {
  // Stays -1 if the preview widget is not found, which differs from a preview with no pages.
  int pages = -1;
  // Its printer button proposes what Print proposes: the document's name
  // beside it.
  ASSERT_TRUE(QDir(dir.path()).mkpath("a"));
  const std::string saved = OpenDocument().FileName;
  OpenDocument().FileName = Path("a/pump.zor").toStdString();
  QString proposed;
  RunPrintPreview(
      nullptr,
      [](QPrinter& printer) {
        QtPrinterSurface surface(printer);
        LinePrinter lp(surface);
        lp.SetHeaderDateTime("12/13/26 03:04:05");
        if (!lp.BeginPrintJob("pump.zor", 1)) return;
        for (int i = 1; i <= 130; ++i) {
          lp.AdvancePrintLines(1);
          lp.DrawText(kPrintFontNormal, lp.LeftMargin(), lp.Y(), "Line " + std::to_string(i));
        }
        lp.EndPrintJob();
      },
      [&pages, &proposed](QWidget& preview) {
        // Read while the preview is open, because its printer belongs to the dialog.
        if (auto* d = qobject_cast<QPrintPreviewDialog*>(&preview)) proposed = d->printer()->outputFileName();
        preview.resize(900, 700);
        auto* view = preview.findChild<QPrintPreviewWidget*>();
        if (view != nullptr) pages = view->pageCount();
        // The preview's own Next page button, as a user would.
        for (QAction* a : preview.findChildren<QAction*>())
          if (a->text().contains("Next page", Qt::CaseInsensitive)) a->trigger();
        // Lets the page change be drawn before the screenshot is taken.
        QApplication::processEvents();
        SaveScreenshot(&preview, "print_preview_page2");
        // Closes the preview, so that RunPrintPreview can return and the checks below can run.
        qobject_cast<QDialog*>(&preview)->reject();
      });
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(proposed, Path("a/pump.pdf"));
  EXPECT_FALSE(QFile::exists(Path("a/pump.pdf")));  // the preview writes nothing
  OpenDocument().FileName = saved;
}

TEST_F(PrintingTest, SelectionDialogTogglesOnceAndCancelRestores) {
  TextWindow& par = Add(kPrintParametric, "Table", {"Pump table", "Cycle table", "Turbine table"});
  par.marks = {true, false, false};
  {
    TPrintSelectDlg sel(kPrintParametric);
    sel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sel));
    EXPECT_EQ(sel.windowTitle(), "Select Parametric Tables to print");
    QListWidget* list = sel.ListBox();
    ASSERT_EQ(list->count(), 3);
    // A click on an item's text toggles it.
    const QRect r1 = list->visualItemRect(list->item(1));
    // 80 pixels from the row's left edge is past the check box, on the text, so ItemClicked does
    // the toggling.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r1.left() + 80, r1.center().y()));
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    // A click on an item's check box toggles it once, not twice.
    const QRect r2 = list->visualItemRect(list->item(2));
    // Half the indicator's width plus 3 pixels lands inside the check box. Qt toggles it and
    // ItemClicked must leave it alone; a second toggle would leave it unchecked.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(r2.left() + list->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 3,
                             r2.center().y()));
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    // Longer than the 100 ms in which ItemClicked takes a click for the end of a check box click,
    // so the next click on the text counts.
    QTest::qWait(150);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r2.left() + 80, r2.center().y()));
    EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
    SaveScreenshot(&sel, "print_select_dialog");
    // By now the second item has been checked too; Cancel must bring back the marks from before
    // the dialog, and one of three gives Grayed.
    sel.CancelBtnClick();
    EXPECT_EQ(sel.cbState, BoxState::Grayed);
    EXPECT_EQ(par.marks, (std::vector<bool>{true, false, false}));
  }
  {
    TPrintSelectDlg sel(kPrintParametric);
    sel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sel));
    // All must mark the two tables that were still off and return Checked.
    sel.AllButtonClick();
    EXPECT_EQ(sel.cbState, BoxState::Checked);
    EXPECT_EQ(par.marks, (std::vector<bool>{true, true, true}));
  }
}

}  // namespace
}  // namespace zor
