// The Report window over a solved document: an inserted variable with its
// status-bar hint and an embedded plot, typing and protection, the insertion
// dialogs, printing inside a job and to PDF, and links.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QDir>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <cmath>
#include <memory>

#include "app/child_windows.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "documents/doc_io.h"
#include "reports/print/print_plan.h"
#include "shell/program.h"
#include "shell/purge.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/stand_in_windows.h"
#include "core/ui/screenshot.h"
#include "equations/vartable.h"
#include "plots/model/plot_list.h"
#include "plots/output/ui/qt_plot_pictures.h"
#include "reports/print/line_printer.h"
#include "reports/print/ui/print_surfaces.h"
#include "reports/report_model.h"
#include "reports/ui/report_dialogs.h"
#include "reports/ui/report_form.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

// Builds a plot with one curve by hand, in place of a plot made from a solved table. Vertical
// pixels grow downward, so the axis origin V0 = 300 is larger than its end VMax = 60, and both
// match the bottom and top of PlotClipRect.
PlotTab SampleTab() {
  PlotTab t;
  t.Settings.PlotClipRect = {90, 60, 450, 300};
  t.H0 = 90, t.HMax = 450, t.V0 = 300, t.VMax = 60;
  t.Settings.AxisSizeNo = {10, 10, 10, 10};
  t.Settings.AxisFontNo = {1, 1, 1, 1};
  t.Settings.MajorTickSize = 6;
  t.Settings.MinorTickSize = 3;
  PlotCurve c;
  c.NPts = 11;
  // Eleven points, as NPts says, X running from 0 to 10. Y stays within 5 ± 4: about 8.90 at i = 3
  // and 1.02 at i = 8, so the whole curve fits the 0 to 10 axes set below.
  for (int i = 0; i <= 10; ++i) c.X.push_back(i), c.Y.push_back(5 + 4 * std::sin(i * 0.6));
  c.MinV = {0, 0}, c.MaxV = {10, 10}, c.Style = {3, 3}, c.PlotDigits = {3, 3};
  c.LineNo = 1, c.SymbolShowEvery = 1, c.SymbolSize = 7, c.SymbolNo = 3, c.ColorNo = 2, c.PlotNo = 1;
  t.Curves.push_back(c);
  return t;
}

// Runs one form against the global Report and plot list. A test either changes TheReport() and
// calls ShowReport to bring the change into the editor, or works in the editor and calls TakeEdits
// to bring the result back into TheReport() before checking it.
class ReportWindowTest : public testing_support::EquationTextTest {
 protected:
  // The Report and the plot list are globals that outlive a test, so both are emptied before the
  // form is made. The form gets no parent here; AddChild puts it into a subwindow of the main
  // window, and the fixture keeps just a raw pointer to it.
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallQtPlotPictures();
    Plots().DisposeAll();
    TheReport() = ReportDocument{};
    mainWindow = std::make_unique<ZorMainWindow>();
    mainWindow->resize(860, 640);
    form = new TReportForm;
    InstallReportView(form);
    sub = mainWindow->AddChild(form, -1);
    sub->setGeometry(0, 0, 820, 600);
  }
  // Takes the window down first, then uninstalls the view so that no later test reaches this
  // test's form through it, and empties the globals last.
  void TearDown() override {
    mainWindow.reset();
    InstallReportView(nullptr);
    TheReport() = ReportDocument{};
    Plots().DisposeAll();
    EquationTextTest::TearDown();
  }
  // The visible text (the hidden markers are in the editor's text too).
  QString Text() const {
    // Calling this has a side effect: the editor's content is taken into TheReport() first. The
    // text compared is thus the model's, which also tests the way from editor to model.
    form->TakeEdits();
    return QString::fromStdString(RichTextPlain(TheReport().text.paragraphs));
  }
  // The report: a title line, a line with P inserted as type 3, and a plot.
  void Fixture() {
    // P solves to 7 kPa. The ASSERT_ macros leave the function with a plain return, which is why
    // this helper has to return void.
    ASSERT_EQ(Solve("P = 2*3.5 [kPa]\nT_1 = P + 1"), 0) << alerts.last_text;
    const int p = VariableIndexByName(MainBlock(), "P");
    // Units and display format decide the inserted text; the tests look for "P=7.00 [kPa]" letter
    // by letter, so a change here has to be matched there.
    MainBlock().Var(p).Units = "kPa";
    MainBlock().Var(p).DisplayF = DecForm{1, 2};
    Plots().Tabs.push_back(SampleTab());
    RichCharFormat f;
    f.face = "Arial";
    // Sizes are in half points: 20 is 10 pt, and the title's 28 is 14 pt.
    f.halfPoints = 20;
    RichCharFormat bold = f;
    bold.bold = true;
    bold.halfPoints = 28;
    ReportDocument& r = TheReport();
    r.text.paragraphs.resize(3);
    r.text.paragraphs[0].runs.push_back({"Pump test", bold, std::nullopt});
    r.text.paragraphs[1].runs.push_back({"The pressure is ", f, std::nullopt});
    // Type 3 gives name, value and units together. The last argument asks for blanks, which is
    // where the two spaces in "[kPa]  as measured." come from.
    for (RichRun& run : VariableInsertionRuns(3, p, f, true)) r.text.paragraphs[1].runs.push_back(run);
    r.text.paragraphs[1].runs.push_back({"as measured.", f, std::nullopt});
    std::string why;
    // A plot whose picture cannot be made is reported through `why`, so an empty `why` is the sign
    // of success checked below.
    for (RichRun& run : PlotInsertionRuns(1, f, true, why)) r.text.paragraphs[2].runs.push_back(run);
    ASSERT_EQ(why, "");
    // The runs were put into the paragraphs directly, so the Report's variable list has to be
    // rebuilt from them before the editor shows the text.
    RebuildReportVars(r);
    form->ShowReport();
  }
  std::unique_ptr<ZorMainWindow> mainWindow;
  TReportForm* form = nullptr;
  QMdiSubWindow* sub = nullptr;
};

// Two plots with one caption (two psychrometric charts): the plot inserted is
// the one chosen, and every refresh keeps that plot.
TEST_F(ReportWindowTest, TwoPlotsOfOneCaptionKeepThePlotChosen) {
  PlotTab low = SampleTab(), high = SampleTab();
  // Mirrors the curve so that the two pictures differ: a Y of 5 becomes 4, and the range 1.02 to
  // 8.90 becomes 0.10 to 7.98, still inside the axes.
  for (double& y : high.Curves[0].Y) y = 9 - y;
  low.UserCaption = high.UserCaption = "Psychrometric Plot";
  Plots().Tabs.push_back(low);
  Plots().Tabs.push_back(high);
  RichPicture first, second;
  std::string why;
  // Draws both plots up front as references to compare with what the Report shows later.
  ASSERT_TRUE(ReportPlotPicture(1, first, why)) << why;
  ASSERT_TRUE(ReportPlotPicture(2, second, why)) << why;
  // Without a difference between the two pictures the comparison in the loop would pass for either
  // plot.
  ASSERT_NE(first.bytes, second.bytes);
  RichParagraph p;
  // Inserts plot 2 with automatic update on, so that Refresh has to find the plot again from its
  // marker.
  p.runs = PlotInsertionRuns(2, RichCharFormat{}, true, why);
  form->InsertParagraphs({p});
  // The second round checks that the marker still names the right plot after the first refresh has
  // rewritten the insertion.
  for (int refresh = 0; refresh < 2; ++refresh) {
    form->Refresh();
    form->TakeEdits();
    std::vector<std::vector<uint8_t>> shown;
    for (const RichParagraph& para : TheReport().text.paragraphs)
      for (const RichRun& r : para.runs)
        if (r.picture) shown.push_back(r.picture->bytes);
    // Stops unless there is exactly one picture: two would mean the refresh added one instead of
    // replacing it, and none would make shown[0] invalid.
    ASSERT_EQ(shown.size(), 1u);
    // Compares with == inside EXPECT_TRUE so that a failure prints this message and not the bytes
    // of two pictures.
    EXPECT_TRUE(shown[0] == second.bytes) << "refresh " << refresh << " shows the other plot";
  }
  // The marker tells the plots apart by a suffix to the shared caption, here _2 for the second
  // plot.
  EXPECT_EQ(FindReportMarkers(TheReport().text.paragraphs).at(0).caption, "Psychrometric Plot_2");
}

TEST_F(ReportWindowTest, ShowsTheInsertedValueItsHintAndThePlot) {
  Fixture();
  // Fixture leaves the document changed; marking it saved gives the baseline for the check after
  // the window has opened.
  MarkDocumentSaved();
  mainWindow->show();
  form->ShowInMainWindow();
  // Lets the show and activation events run, since these refresh the window and could mark the
  // document changed.
  QApplication::processEvents();
  // Opening the window changes nothing.
  EXPECT_TRUE(DocumentSaved());
  EXPECT_TRUE(Text().contains("The pressure is P=7.00 [kPa]  as measured.")) << Text().toStdString();
  // The caret inside the insertion: its hint.
  QTextCursor c(form->Editor()->document()->findBlockByNumber(1));
  // "The pressure is " has 16 characters, so position 30 lies 14 further on, counted with the
  // hidden marker characters that the editor's text holds before the value.
  c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 30);
  form->Editor()->setTextCursor(c);
  // The hint is worded apart from the text: it has blanks around the equals sign, where the
  // insertion reads "P=7.00 [kPa]".
  EXPECT_EQ(form->StatusText(3), " P = 7.00 [kPa]");
  EXPECT_TRUE(form->StatusText(0).contains("Line:   2"));
  ASSERT_TRUE(SaveScreenshot(mainWindow.get(), "report_window"));

  // A new solution: the window shows the new value.
  ASSERT_EQ(Solve("P = 2*4.5 [kPa]\nT_1 = P + 1"), 0);
  // P is now 2 * 4.5 = 9. The refresh changes the Report's text, so unlike the opening of the
  // window it leaves the document unsaved.
  form->Refresh();
  EXPECT_TRUE(Text().contains("P=9.00 [kPa]")) << Text().toStdString();
  EXPECT_FALSE(DocumentSaved());

  // Typing inside the insertion is refused; typing after it is plain text.
  MarkDocumentSaved();
  // The cursor is made afresh because the refresh has rewritten the insertion. Position 30 is
  // still inside it, as 9.00 is as long as 7.00.
  c = QTextCursor(form->Editor()->document()->findBlockByNumber(1));
  c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 30);
  form->Editor()->setTextCursor(c);
  QTest::keyClicks(form->Editor(), "zz");
  EXPECT_FALSE(Text().contains("zz"));
  // A refused key must not mark the document changed either; this holds only because the document
  // was marked saved after the refresh.
  EXPECT_TRUE(DocumentSaved());
  QTextCursor end(form->Editor()->document()->findBlockByNumber(1));
  end.movePosition(QTextCursor::EndOfBlock);
  form->Editor()->setTextCursor(end);
  QTest::keyClicks(form->Editor(), " OK");
  EXPECT_TRUE(Text().contains("as measured. OK"));
  EXPECT_FALSE(DocumentSaved());
  form->TakeEdits();
  // Both insertions, the variable and the plot, have survived the typing.
  EXPECT_EQ(FindReportMarkers(TheReport().text.paragraphs).size(), 2u);
  // Backspace right after the insertion's suffix removes it whole.
  QTextCursor after(form->Editor()->document()->findBlockByNumber(1));
  // "##99" is the hidden end marker of an insertion. Its four characters are the reason for at + 4
  // below, which puts the caret directly behind it; indexOf gives -1 when it is missing.
  const int at = form->Editor()->document()->findBlockByNumber(1).text().indexOf("##99");
  ASSERT_GE(at, 0);
  after.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, at + 4);
  form->Editor()->setTextCursor(after);
  QTest::keyClick(form->Editor(), Qt::Key_Backspace);
  form->TakeEdits();
  // The marker left is the plot's, in the next paragraph.
  EXPECT_EQ(FindReportMarkers(TheReport().text.paragraphs).size(), 1u);
  EXPECT_EQ(RichTextPlain(TheReport().text.paragraphs).find("P="), std::string::npos);
}

TEST_F(ReportWindowTest, ShowHiddenTextAndInsertionAtTheCaret) {
  ASSERT_EQ(Solve("X = 4"), 0);
  mainWindow->show();
  form->ShowInMainWindow();
  QApplication::processEvents();
  QTest::keyClicks(form->Editor(), "x is ");
  // Inserts at the caret left by the typed text. The caret then has to stand behind the insertion
  // and outside its protection, or the next keys would be refused.
  form->InsertVariable(2, VariableIndexByName(MainBlock(), "X"), true);
  QTest::keyClicks(form->Editor(), "here");
  form->TakeEdits();
  const std::string plain = RichTextPlain(TheReport().text.paragraphs);
  EXPECT_EQ(plain.substr(0, 5), "x is ");
  // The two blanks belong to the insertion and the word was typed after it, so this checks both
  // the blanks and the caret's place.
  EXPECT_NE(plain.find("  here"), std::string::npos) << plain;
  form->ToggleHiddenText();
  EXPECT_TRUE(form->ShowingHidden());
  // The start marker carries the insertion type as two digits, 02 for the type 2 inserted above.
  EXPECT_TRUE(form->Editor()->toPlainText().contains("##02_"));
  form->ToggleHiddenText();
  form->TakeEdits();
  // Switching the hidden text on and off must neither lose nor double the marker when the text is
  // read back from the editor.
  EXPECT_EQ(FindReportMarkers(TheReport().text.paragraphs).size(), 1u);
}

TEST_F(ReportWindowTest, InsertionDialogs) {
  ASSERT_EQ(Solve("A = 1\nB[1] = 2\nB[2] = 3\nC = 4"), 0);
  InsertVariableDlg dlg(form);
  dlg.show();
  QStringList names;
  for (int i = 0; i < dlg.List()->count(); ++i) names << dlg.List()->item(i)->text();
  EXPECT_EQ(names, (QStringList{"A", "B[1]", "B[2]", "C"}));
  dlg.HideArrays()->setChecked(true);
  // Both elements of B are gone, which leaves A and C.
  EXPECT_EQ(dlg.List()->count(), 2);
  dlg.ValueBox->setChecked(false);
  dlg.accept();  // Name and Units: a sound, the dialog stays
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.InsertType, 0);
  dlg.ValueBox->setChecked(true);
  // Row 1 of the shortened list is C, while in the full list it was B[1]. The dialog has to turn
  // the row into a variable number through the list as shown.
  dlg.List()->setCurrentRow(1);
  dlg.accept();
  EXPECT_EQ(dlg.InsertType, 3);
  EXPECT_EQ(dlg.VarNo, VariableIndexByName(MainBlock(), "C"));

  QTextBlockFormat bf;
  // Tab positions are in pixels at 96 to the inch: 96 is 1.00 and 288 is 3.00 in the dialog's
  // list.
  bf.setTabPositions({QTextOption::Tab(96, QTextOption::LeftTab), QTextOption::Tab(288, QTextOption::LeftTab)});
  form->Editor()->textCursor().setBlockFormat(bf);
  SetTabsDlg tabs(form->Editor(), form);
  ASSERT_EQ(tabs.List()->count(), 2);
  EXPECT_EQ(tabs.List()->item(0)->text(), "1.00");
  tabs.Edit()->setText("2.5");
  EXPECT_TRUE(tabs.AddButton()->isEnabled());
  tabs.Add();
  // The new tab is sorted in between 1.00 and 3.00 and keeps the text as typed, without a second
  // decimal.
  EXPECT_EQ(tabs.List()->item(1)->text(), "2.5");
  tabs.ToggleUnits();
  EXPECT_EQ(tabs.UnitsButton()->text(), "cm");
  // The positions are converted with the unit: 1.00 inch becomes 2.54 cm.
  EXPECT_EQ(tabs.List()->item(0)->text(), "2.54");
  tabs.accept();
  EXPECT_EQ(form->Editor()->textCursor().blockFormat().tabPositions().size(), 3);
  // 2.5 inches are 240 pixels. The dialog was accepted while showing cm, so a tolerance of one
  // pixel leaves room for rounding on the way through 6.35 cm.
  EXPECT_NEAR(form->Editor()->textCursor().blockFormat().tabPositions()[1].position, 240, 1);
}

TEST_F(ReportWindowTest, PrintingInsideAJobAndToPdf) {
  ReportDocument& r = TheReport();
  RichCharFormat f;
  f.face = "Arial";
  f.halfPoints = 24;
  for (int k = 1; k <= 90; ++k) {
    r.text.paragraphs.emplace_back();
    r.text.paragraphs.back().runs.push_back({"Report line " + std::to_string(k), f, std::nullopt});
  }
  form->ShowReport();
  // Moves a new job down to the given line, prints the Report there and returns the page numbers
  // before and after it. It uses EXPECT_TRUE since an ASSERT_ macro cannot be used in a function
  // that returns a value.
  auto pagesAfter = [&](int line) {
    QtPdfSurface pdf(QDir::temp().filePath("zor_report_job.pdf"));
    LinePrinter lp(pdf);
    EXPECT_TRUE(lp.BeginPrintJob("Report", 1));
    while (lp.LineNo() < line) lp.AdvancePrintLines(1);
    const int page = lp.PageNo();
    form->PrintInJob(lp);
    lp.EndPrintJob();
    return std::pair<int, int>{page, lp.PageNo()};
  };
  // A short report: after line 3 it stays on that page; after line 30 it
  // starts a new one.
  r.text.paragraphs.resize(2);
  form->ShowReport();
  EXPECT_EQ(pagesAfter(3), (std::pair<int, int>{1, 1}));
  EXPECT_EQ(pagesAfter(30), (std::pair<int, int>{1, 2}));

  for (int k = 3; k <= 90; ++k) {
    r.text.paragraphs.emplace_back();
    r.text.paragraphs.back().runs.push_back({"Report line " + std::to_string(k), f, std::nullopt});
  }
  form->ShowReport();
  const QString path = QDir::temp().filePath("zor_report_two_pages.pdf");
  {
    // The inner block ends the surface's and the printer's life, so that the PDF is complete
    // before pdftotext reads it.
    QtPdfSurface pdf(path);
    LinePrinter lp(pdf);
    ASSERT_TRUE(lp.BeginPrintJob("Report", 1));
    form->PrintInJob(lp);
    EXPECT_EQ(lp.PageNo(), 2);
    lp.EndPrintJob();
  }
  // Skips just the text checks where the tool is not installed; the page counts above have been
  // tested by then.
  if (QProcess::execute("sh", {"-c", "command -v pdftotext >/dev/null"}) != 0) GTEST_SKIP() << "no pdftotext";
  auto page = [&](int n) {
    QProcess p;
    p.start("pdftotext", {"-f", QString::number(n), "-l", QString::number(n), path, "-"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
  };
  EXPECT_TRUE(page(1).contains("Report line 1\n")) << page(1).toStdString();
  EXPECT_TRUE(page(2).contains("Report line 90")) << page(2).toStdString();
  EXPECT_FALSE(page(1).contains("Report line 90"));
  QFile::remove(path);
}

// A window of the Print dialog that prints a few lines of text, or (full)
// fills its page as a large Diagram does, leaving the page at its last line.
class SectionWindow : public PrintableWindow {
 public:
  SectionWindow(std::string name, bool items, bool full) : name_(std::move(name)), items_(items), full_(full) {}
  bool Exists() const override { return true; }
  bool HasContent() const override { return true; }
  // Covers both kinds of window: one printed item by item, with a single marked item, and one
  // without items that prints as a whole.
  int ItemCount() const override { return items_ ? 1 : 0; }
  bool ItemMarked(int) const override { return true; }
  void Print(LinePrinter& lp, int, const PrintContext&) override {
    for (int i = 1; i <= 3; ++i) {
      lp.AdvancePrintLines(1);
      lp.DrawText(kPrintFontNormal, lp.LeftMargin(), lp.Y(), name_ + " line " + std::to_string(i));
    }
    if (full_ && lp.LineNo() < lp.LinesPerPage() - 3) lp.AdvancePrintLines(lp.LinesPerPage() - 3 - lp.LineNo());
  }

 private:
  std::string name_;
  bool items_, full_;
};

// Lets the Print dialog print the real form through PrintInJob. The form is not owned and has to
// live as long as this window is registered.
class ReportPrintingWindow : public PrintableWindow {
 public:
  explicit ReportPrintingWindow(TReportForm* form) : form_(form) {}
  bool HasContent() const override { return true; }
  void Print(LinePrinter& lp, int, const PrintContext&) override { form_->PrintInJob(lp); }

 private:
  TReportForm* form_;
};

// With "Page breaks" every chosen window starts on a page of its own and no
// page is empty (a header alone), whichever windows are chosen: a page break
// before the Report, or after a window that filled its page, is one new page.
TEST_F(ReportWindowTest, PageBreaksGiveEachWindowOnePageAndNoEmptyPage) {
  if (QProcess::execute("sh", {"-c", "command -v pdftotext >/dev/null"}) != 0) GTEST_SKIP() << "no pdftotext";
  RichCharFormat f;
  f.face = "Arial";
  f.halfPoints = 24;
  TheReport().text.paragraphs.resize(1);
  TheReport().text.paragraphs[0].runs.push_back({"Report text", f, std::nullopt});
  form->ShowReport();
  struct Section {
    int windowNo;
    const char* text;  // on its page
    // The registry is given a bare pointer, so this list has to keep the windows alive until they
    // are unregistered at the end.
    std::shared_ptr<PrintableWindow> window;
  };
  // Listed in the order in which the pages are expected, as page i is compared with the i-th
  // window chosen. The Plot fills its page and comes directly before the Report, which gives the
  // case of two page breaks meeting.
  const std::vector<Section> sections = {
      {kPrintDiagram, "Diagram line", std::make_shared<SectionWindow>("Diagram", true, true)},
      {kPrintEquations, "Equations line", std::make_shared<SectionWindow>("Equations", false, false)},
      {kPrintParametric, "Table line", std::make_shared<SectionWindow>("Table", true, false)},
      {kPrintPlots, "Plot line", std::make_shared<SectionWindow>("Plot", true, true)},
      {kPrintReport, "Report text", std::make_shared<ReportPrintingWindow>(form)},
      {kPrintIntegral, "Integral line", std::make_shared<SectionWindow>("Integral", true, false)},
  };
  for (const Section& s : sections) RegisterPrintableWindow(s.windowNo, s.window.get());
  const QString path = QDir::temp().filePath("zor_page_breaks.pdf");
  // Each bit of `set` stands for one section, so the loop runs through all 63 choices of at least
  // one window. For example 5, binary 101, chooses the Diagram and the Table.
  for (unsigned set = 1; set < (1u << sections.size()); ++set) {
    PrintDialogModel print;
    print.pageBreaks = true;
    std::vector<const Section*> chosen;
    std::string names;
    for (size_t i = 0; i < sections.size(); ++i) {
      PrintBox* b = print.Box(sections[i].windowNo);
      ASSERT_NE(b, nullptr);
      // The boxes are enabled by hand, as this test does not call Activate to set them from the
      // program's state.
      b->enabled = true;
      b->state = (set >> i) & 1u ? BoxState::Checked : BoxState::Unchecked;
      if (b->state == BoxState::Checked) {
        chosen.push_back(&sections[i]);
        names += std::string(" ") + sections[i].text;
      }
    }
    SCOPED_TRACE(names);
    {
      QtPdfSurface pdf(path);
      ASSERT_TRUE(print.Print(pdf, {}, nullptr));
    }
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished();
    // pdftotext ends each page with a form feed, so two pages split into three pieces, the last
    // one empty. Just that one piece is dropped; a truly empty last page leaves another behind and
    // still spoils the count.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split('\f');
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    EXPECT_EQ(pages.size(), static_cast<int>(chosen.size()));
    // With a wrong number of pages the index below could run past the list, so the loop goes on to
    // the next choice.
    if (pages.size() != static_cast<int>(chosen.size())) continue;
    for (size_t i = 0; i < chosen.size(); ++i)
      EXPECT_TRUE(pages[static_cast<int>(i)].contains(chosen[i]->text)) << "page " << i + 1 << ":\n"
                                                                        << pages[static_cast<int>(i)].toStdString();
  }
  // Unregisters the windows before `sections` destroys them.
  for (const Section& s : sections) RegisterPrintableWindow(s.windowNo, nullptr);
  QFile::remove(path);
}

TEST_F(ReportWindowTest, ExportThenImportByDroppingTheFile) {
  Fixture();
  const QString path = QDir::temp().filePath("zor_report_export.rtf");
  ASSERT_TRUE(form->ExportFile(path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray rtf = f.readAll();
  // The exported file is for other programs: the markers are left out along with the hidden and
  // protected formatting. The check for "\v" is a plain search, so it also fails on any longer
  // control word that starts that way.
  EXPECT_FALSE(rtf.contains("##"));
  EXPECT_FALSE(rtf.contains("\\v"));
  EXPECT_FALSE(rtf.contains("\\protect"));
  // Puts the caret at the end so that the imported text follows the Report's own.
  form->Editor()->moveCursor(QTextCursor::End);
  QMimeData drop;
  drop.setUrls({QUrl::fromLocalFile(path)});
  // The data holds a file address and no text, so the paste has to open the file itself. The empty
  // format leaves the choice to the editor.
  form->Editor()->PasteFormat(&drop, QString());
  EXPECT_TRUE(Text().endsWith("The pressure is P=7.00 [kPa]  as measured.")) << Text().toStdString();
  EXPECT_EQ(FindReportMarkers(TheReport().text.paragraphs).size(), 2u);  // imported text has none
  QFile::remove(path);
}

TEST_F(ReportWindowTest, LinksOpenOnlyWebAddresses) {
  form->OpenLinkText("file:///bin/sh");
  EXPECT_NE(alerts.last_text.find("This link cannot be opened"), std::string::npos) << alerts.last_text;
}

// The window in the program's main window: its menu command, the Print
// dialog's box and Purge Unused Variables.
class ReportProgramTest : public ::testing::Test {
 protected:
  // The hosts are members of the fixture and are passed by address, so they have to stay alive for
  // as long as the program state uses them.
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
  }
  // The frame goes first, while the hosts are still installed; then the hosts are uninstalled,
  // before the members behind them are destroyed.
  void TearDown() override {
    frame.reset();
    InstallWarningHost(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    TheReport() = ReportDocument{};
    ResetProgramState();
  }
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  std::unique_ptr<MainFrame> frame;
};

TEST_F(ReportProgramTest, MenuPrintDialogAndPurge) {
  frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(900, 620);
  frame->Children().SetForm(kSlotReport, AttachReportWindow(frame.get()));
  frame->show();
  editor.SetText("a = 1\nc = 3\nb = a + 1\n");
  CompileOnly = false;
  CompileEquations(false, true);
  const int b = VariableIndexByName(MainBlock(), "b");
  // Variables are numbered from 1 in the order they appear, so b, the third one in the text, is 3.
  ASSERT_EQ(b, 3);
  // The window has not been shown yet. Inserting has to work all the same and must not bring it
  // up, as the next check makes sure.
  ReportForm()->InsertVariable(3, b, true);
  EXPECT_FALSE(frame->Children().IsShown(kSlotReport));
  ASSERT_NE(frame->Action("ShowReport"), nullptr);
  EXPECT_TRUE(frame->Action("ShowReport")->isEnabled());
  frame->Action("ShowReport")->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(frame->Children().IsShown(kSlotReport));

  PrintDialogModel print;
  print.Activate();
  ASSERT_NE(print.Box(kPrintReport), nullptr);
  EXPECT_TRUE(print.Box(kPrintReport)->enabled);
  EXPECT_EQ(print.Box(kPrintReport)->state, BoxState::Checked);  // the window is shown

  // c goes: b becomes variable 2 and the insertion follows it.
  editor.SetText("a = 1\nb = a + 1\n");
  alerts.answer = 0;
  PurgeUnusedClick();
  EXPECT_EQ(VariableIndexByName(MainBlock(), "b"), 2);
  ReportForm()->TakeEdits();
  const auto markers = FindReportMarkers(TheReport().text.paragraphs);
  ASSERT_EQ(markers.size(), 1u);
  // The marker refers to the variable by number, so the purge has to renumber it from 3 to 2; left
  // as it was, it would point past the remaining variables.
  EXPECT_EQ(markers[0].varNo, 2);
  // The 2 in this text is the value a + 1 and has nothing to do with the variable's new number.
  EXPECT_NE(RichTextPlain(TheReport().text.paragraphs).find("b=2"), std::string::npos);
}

// A document saved with the Report window open and an automatically updated
// plot in it: reading it back shows the window and renews the plot, and the
// document is as unchanged as it was read.
TEST_F(ReportProgramTest, ReadingADocumentWithAReportPlotChangesNothing) {
  // This fixture does not install the plot pictures, and the insertion below needs them.
  InstallQtPlotPictures();
  frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(900, 620);
  frame->Children().SetForm(kSlotReport, AttachReportWindow(frame.get()));
  frame->show();
  editor.SetText("a = 1\n");
  CompileOnly = false;
  CompileEquations(false, true);
  Plots().Tabs.push_back(SampleTab());
  // A lambda called on the spot builds a single paragraph with both kinds of insertion: plot 1,
  // updated automatically, and variable 1, which is a.
  ReportForm()->InsertParagraphs({[] {
    RichParagraph p;
    std::string why;
    p.runs = PlotInsertionRuns(1, RichCharFormat{}, true, why);
    for (RichRun& run : VariableInsertionRuns(3, 1, RichCharFormat{}, true)) p.runs.push_back(run);
    return p;
  }()});
  frame->Action("ShowReport")->trigger();
  QApplication::processEvents();
  // The stored picture is an old one (drawn on another screen, say): the
  // refresh after reading renews it.
  ReportForm()->TakeEdits();
  // Points into the Report's own paragraphs, so it must be used before anything rewrites them,
  // such as the next TakeEdits.
  RichPicture* stored = nullptr;
  for (RichParagraph& p : TheReport().text.paragraphs)
    for (RichRun& r : p.runs)
      if (r.picture) stored = &*r.picture;
  ASSERT_NE(stored, nullptr);
  // A small gray picture is a valid PNG, so it loads normally, yet it cannot be equal to the plot
  // as drawn.
  QImage old(4, 4, QImage::Format_RGB32);
  old.fill(Qt::gray);
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  old.save(&buf, "PNG");
  stored->bytes.assign(png.begin(), png.end());
  // The bytes were replaced through a pointer, which the text cannot notice by itself; it has to
  // be told before it is shown and saved.
  MarkRichTextEdited(TheReport().text);
  ReportForm()->ShowReport();
  // The process number in the name keeps test runs at the same time from sharing a file.
  const std::string path = (QDir::tempPath() + "/zor_report_plot_" + QString::number(QCoreApplication::applicationPid()) +
                            ".zor").toStdString();
  ASSERT_TRUE(SaveDocument(path));
  ASSERT_TRUE(ReadDocumentFile(false, path));
  // Runs the events that reading has left waiting, so that a refresh among them happens before the
  // document is checked.
  QApplication::processEvents();
  ASSERT_TRUE(DocumentSaved());
  ReportForm()->Refresh();  // as the window's activation does
  EXPECT_EQ(FindReportMarkers(TheReport().text.paragraphs).size(), 2u);
  bool renewed = false;
  for (const RichParagraph& p : TheReport().text.paragraphs)
    for (const RichRun& r : p.runs)
      if (r.picture) renewed = r.picture->bytes != std::vector<uint8_t>(png.begin(), png.end());
  EXPECT_TRUE(renewed);
  // Renewing the picture alters the Report's content but must not count as an edit by the user.
  EXPECT_TRUE(DocumentSaved());
  // Activated again and again, shown again: still nothing to save.
  for (int k = 0; k < 3; ++k) {
    ReportForm()->Refresh();
    frame->Action("ShowReport")->trigger();
    QApplication::processEvents();
  }
  EXPECT_TRUE(DocumentSaved());
  QFile::remove(QString::fromStdString(path));
}

}  // namespace
}  // namespace zor
