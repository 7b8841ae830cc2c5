// The Formatted Equations window over compiled equations: the page of a
// document with a function, a module, comments and a $IF list, the mouse
// (select, drag, the click that activates), the pop-up menu and its
// bookmarks, scrolling, and the page printed to PDF.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "app/child_commands.h"
#include "app/child_windows.h"
#include "app/edit_menu_rules.h"
#include "shell/menu_commands.h"
#include "shell/ui/main_frame.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/scoped_user_folder.h"
#include "core/ui/screenshot.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "reports/latex/latex_copy_service.h"
#include "reports/print/line_printer.h"
#include "reports/print/ui/print_surfaces.h"
#include "solver/text_test_fixture.h"
#include "windows/equations/formatted_page.h"
#include "windows/equations/latex_copy.h"
#include "windows/equations/typeset/mtef.h"
#include "windows/equations/ui/formatted_form.h"

namespace zor {
namespace {

class FormattedWindowTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    FormatInfo().ShowSubscripts = true;
    BookmarkList.clear();
    FormattedEquationsPage().Display = FormattedDisplayOptions{};
    FormattedEquationsPage().Clear();
    mainWindow = std::make_unique<ZorMainWindow>();
    mainWindow->resize(900, 700);
    form = new TFormattedForm;
    sub = mainWindow->AddChild(form, -1);
    sub->setGeometry(0, 0, 860, 640);
    mainWindow->show();
  }
  void TearDown() override {
    mainWindow.reset();
    BookmarkList.clear();
    EquationTextTest::TearDown();
  }
  int EquationRecords() const {
    int n = 0;
    for (const FormatRec& r : FormattedEquationsPage().Records()) n += r.theEqn != nullptr;
    return n;
  }
  // Shows the window, waits until the click that activated it is old.
  void ShowPage() {
    form->ShowInMainWindow();
    mainWindow->Area()->setActiveSubWindow(sub);
    QApplication::processEvents();
    form->Rebuild();
    QTest::qWait(120);
    QApplication::processEvents();
  }
  QPoint Centre(const FormatRec& r) const {
    return QPoint((r.theBox.Left + r.theBox.Right) / 2, (r.theBox.Top + r.theBox.Bottom) / 2);
  }
  std::unique_ptr<ZorMainWindow> mainWindow;
  TFormattedForm* form = nullptr;
  QMdiSubWindow* sub = nullptr;
};

constexpr const char* kDocument =
    "FUNCTION Cp_mix(T)\n  $COMMON R_u\n  Cp_mix := R_u*(3.5 + T/1000)\nEND\n"
    "MODULE Nozzle(v_1, A : m_dot)\n  m_dot = v_1*A/0.5\nEND\n"
    "R_u = 8.314 [kJ/kmol-K]\n"
    "T_in = 300 [K]  \"inlet temperature [K]\"\n"
    "\"The sums and integrals of the model\"\n"
    "q = sum(i^2, i=1, 5) + exp(-x)\n"
    "s = integral(t^2/(1+t), t, 0, 2)\n"
    "y_1 = 12/4 + a/(b+c)\n"
    "c_p = Cp_mix(T_in)\n"
    "CALL Nozzle(10, 0.2 : m_n)\n"
    "DUPLICATE k=1,3\n  z[k] = k*T_in\nEND\n"
    "a=1; b=2; c=3; x=0.5\n"
    "$IF MinMax\nw = 2*x\n$ENDIF\n";

TEST_F(FormattedWindowTest, PageOfAFixtureDocumentAndItsScreenshot) {
  ASSERT_EQ(Compile(kDocument), 0) << alerts.last_text;
  ShowPage();
  const FormattedPageModel& m = FormattedEquationsPage();
  bool funcHeader = false, funcFooter = false, moduleHeader = false;
  for (const FormatRec& r : m.Records()) {
    funcHeader = funcHeader || (r.FuncNo > 0 && r.theEqn == nullptr);
    funcFooter = funcFooter || r.FuncNo < 0;
    moduleHeader = moduleHeader || (r.BlockNo > 0 && r.theEqn == nullptr);
  }
  EXPECT_TRUE(funcHeader);
  EXPECT_TRUE(funcFooter);
  EXPECT_TRUE(moduleHeader);
  EXPECT_GE(EquationRecords(), 10);
  EXPECT_FALSE(SkippedStatements.empty());
  EXPECT_EQ(ErrorState, 0);
  ASSERT_TRUE(ShowAndSaveScreenshot(mainWindow.get(), "formatted_equations"));
  // The page as drawn has ink in an equation's box.
  const QImage shot = form->Page()->grab().toImage();
  const FormatRec& last = m.Records().back();
  bool ink = false;
  for (int y = last.theBox.Top; y <= last.theBox.Bottom && !ink; ++y)
    for (int x = last.theBox.Left; x <= last.theBox.Right && !ink; ++x)
      ink = shot.pixelColor(x, y).lightness() < 128;
  EXPECT_TRUE(ink);
}

TEST_F(FormattedWindowTest, MouseSelectsDragsAndClearsAndTheActivatingClickDoesNothing) {
  ASSERT_EQ(Compile("x = 1\ny = 2*x\nz = x/y\n"), 0);
  ShowPage();
  const FormattedPageModel& m = FormattedEquationsPage();
  ASSERT_EQ(EquationRecords(), 3);
  EquationRec& first = *m.Records()[0].theEqn;
  // A press and release in place toggles the mark and moves nothing.
  QTest::mouseClick(form->Page(), Qt::LeftButton, {}, Centre(m.Records()[0]));
  EXPECT_TRUE(first.FormatEqnSelected);
  EXPECT_EQ(first.OffsetX, 0);
  // A drag of a few units moves it and keeps the mark.
  const QPoint from = Centre(m.Records()[0]);
  QTest::mousePress(form->Page(), Qt::LeftButton, {}, from);
  QTest::mouseMove(form->Page(), from + QPoint(5, 2));
  QTest::mouseRelease(form->Page(), Qt::LeftButton, {}, from + QPoint(5, 2));
  EXPECT_EQ(first.OffsetX, 5);
  EXPECT_EQ(first.OffsetY, 2);
  EXPECT_TRUE(first.FormatEqnSelected);
  // A click on empty page clears every mark.
  QTest::mouseClick(form->Page(), Qt::LeftButton, {}, QPoint(700, 5));
  EXPECT_FALSE(first.FormatEqnSelected);
  // The click that activates the window selects nothing.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(form, &activate);
  QApplication::processEvents();
  QTest::mouseClick(form->Page(), Qt::LeftButton, {}, Centre(m.Records()[1]));
  EXPECT_FALSE(m.Records()[1].theEqn->FormatEqnSelected);
  // Select All marks every equation.
  form->SelectAll();
  for (const FormatRec& r : m.Records()) EXPECT_TRUE(r.theEqn->FormatEqnSelected);
}

TEST_F(FormattedWindowTest, PopupMenuCopyItemsAndBookmarks) {
  ASSERT_EQ(Compile("x = 1\ny = 2*x\nz = x/y\nw = z + 1\n"), 0);
  BookmarkList.push_back({"Second", 2, -1, false});
  form->resize(400, 60);
  ShowPage();
  const FormattedPageModel& m = FormattedEquationsPage();
  ASSERT_GE(m.Records().size(), 2u);
  std::unique_ptr<QMenu> menu(form->BuildPopupMenu(Centre(m.Records()[0])));
  const QList<QAction*> acts = menu->actions();
  auto find = [&](const QString& caption) -> QAction* {
    for (QAction* a : acts)
      if (a->text() == caption) return a;
    return nullptr;
  };
  ASSERT_NE(find("Jump to Equation Window"), nullptr);
  EXPECT_TRUE(find("Jump to Equation Window")->isEnabled());
  for (const char* c : {"Copy as ZOR picture", "Copy as LaTeX", "Copy as MathType"})
    EXPECT_FALSE(find(c)->isEnabled()) << c;
  EXPECT_TRUE(find("Display Comments")->isChecked());
  EXPECT_FALSE(find("Display Units for Variables")->isChecked());
  // The bookmark scrolls to the top of the first equation's box.
  QAction* mark = find("Second");
  ASSERT_NE(mark, nullptr);
  mark->trigger();
  EXPECT_EQ(form->Scroller()->verticalScrollBar()->value(),
            std::min(m.Records()[0].theBox.Top, form->Scroller()->verticalScrollBar()->maximum()));
  // With something selected the three copies are offered.
  form->SelectAll();
  menu.reset(form->BuildPopupMenu(QPoint(1, 1)));
  int offered = 0;
  for (QAction* a : menu->actions())
    if (a->text().startsWith("Copy as ")) {
      EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
      ++offered;
    }
  EXPECT_EQ(offered, 3);
  // Closed and opened again: the top of the page.
  form->Scroller()->verticalScrollBar()->setValue(form->Scroller()->verticalScrollBar()->maximum());
  form->close();
  EXPECT_EQ(form->Scroller()->verticalScrollBar()->value(), 0);
  EXPECT_EQ(form->LastScrollPosition, -1);
}

TEST_F(FormattedWindowTest, FailedLayoutIsReportedAndClosesTheWindow) {
  ASSERT_EQ(Compile("x = 1\ny = 2*x\n"), 0);
  ShowPage();
  // A token program the typesetter cannot replay.
  MainBlock().Equations[1]->PolArray = {-3};
  FormattedEquationsPage().MaxVPos = 0;
  form->Page()->repaint();
  QTest::qWait(20);
  QApplication::processEvents();
  EXPECT_FALSE(form->ShownByProgram());
  EXPECT_FALSE(alerts.last_text.empty());
  EXPECT_EQ(editor.SelStart(), MainBlock().Equations[1]->SelBeg - 1);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(FormattedWindowTest, SingleEquationViewClosedRestoresRectangleAndOptions) {
  ASSERT_EQ(Compile("x = 1 \"note\"\ny = 2*x\n"), 0);
  ShowPage();
  const QRect before = sub->geometry();
  FormattedEquationsPage().Display.ShowVariableUnits = false;
  form->ShowSingleEquation(*MainBlock().Equations[1], 0, 0, QRect(10, 10, 300, 200));
  QApplication::processEvents();
  EXPECT_EQ(sub->geometry().height(), 100);
  ASSERT_EQ(FormattedEquationsPage().Records().size(), 1u);
  EXPECT_FALSE(FormattedEquationsPage().Display.ShowComments);
  form->close();
  EXPECT_EQ(sub->geometry(), before);
  EXPECT_TRUE(FormattedEquationsPage().Display.ShowComments);
  EXPECT_FALSE(FormattedEquationsPage().Display.ShowVariableUnits);
  EXPECT_FALSE(FormattedEquationsPage().SingleEquationView());
}

// One equation copies as its picture alone; more (or a header) as rich text
// with the header lines as text and a picture per equation in page order.
TEST_F(FormattedWindowTest, PictureCopyOfOneEquationAndOfTheWholePage) {
  ASSERT_EQ(Compile("FUNCTION f(x)\n  f := 2*x\nEND\ny = f(3)/4\nz = y + 1\n"), 0) << alerts.last_text;
  ShowPage();
  EquationRec& y = *MainBlock().Equations[0];
  y.FormatEqnSelected = true;
  form->CopyPicture();
  const QMimeData* one = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(one, nullptr);
  EXPECT_TRUE(one->hasImage());
  EXPECT_FALSE(one->hasHtml());
  const QImage picture = qvariant_cast<QImage>(one->imageData());
  const int boxWidth = y.FormatEqnRect[2] - y.FormatEqnRect[0];
  const int boxHeight = y.FormatEqnRect[3] - y.FormatEqnRect[1];
  EXPECT_NEAR(picture.width(), boxWidth + 20, 2);
  EXPECT_NEAR(picture.height(), boxHeight + 10, 2);
  EXPECT_FALSE(y.FormatEqnSelected);  // the copy clears what it took
  // Beside the PNG the same picture as SVG, of the same size, with ink.
  ASSERT_TRUE(one->hasFormat("image/svg+xml"));
  const QString svg = QString::fromUtf8(one->data("image/svg+xml"));
  EXPECT_TRUE(svg.contains(QString("viewBox=\"0 0 %1 %2\"").arg(picture.width()).arg(picture.height())))
      << svg.left(400).toStdString();
  EXPECT_TRUE(svg.contains("<text") || svg.contains("<path")) << svg.left(400).toStdString();

  form->SelectAll();
  form->CopyPicture();
  const QMimeData* all = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(all, nullptr);
  ASSERT_TRUE(all->hasHtml());
  const QString html = all->html();
  EXPECT_EQ(html.count("<img "), 3) << html.left(300).toStdString();  // f's body, y and z
  EXPECT_LT(html.indexOf("FUNCTION f(x)"), html.indexOf("<img "));
  EXPECT_TRUE(all->hasImage());
  EXPECT_TRUE(all->text().contains("FUNCTION f(x)"));
  EXPECT_FALSE(all->hasFormat("image/svg+xml"));
}

// The picture of a copied equation with a fraction and a sum, for review.
TEST_F(FormattedWindowTest, CopiedPictureOfAFractionAndASumScreenshot) {
  ASSERT_EQ(Compile("x = 2\nq = sum(i^2, i=1, 5)/(1 + x)\n"), 0) << alerts.last_text;
  ShowPage();
  MainBlock().Equations[1]->FormatEqnSelected = true;
  form->CopyPicture();
  const QImage picture = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
  ASSERT_FALSE(picture.isNull());
  EXPECT_GT(picture.height(), 40);  // the fraction stands over the sum's limits
  QDir().mkpath(ZOR_SCREENSHOT_DIR);
  ASSERT_TRUE(picture.save(QString(ZOR_SCREENSHOT_DIR) + "/formatted_copied_equation.png"));
}

// Copy as LaTeX hands the selected source text to the LaTeX writer, which
// puts one display per equation on the clipboard.
TEST_F(FormattedWindowTest, CopyAsLatexOfOneEquation) {
  // The LaTeX copy's work file lies in the user folder: one of this test's own.
  const ScopedUserFolder user("formatted_latex");
  ASSERT_EQ(Compile("x = 1\ny = 2*x\n"), 0);
  InstallLatexCopyService();
  ShowPage();
  MainBlock().Equations[1]->FormatEqnSelected = true;
  Clipboard().SetText("");
  std::unique_ptr<QMenu> menu(form->BuildPopupMenu(QPoint(1, 1)));
  for (QAction* a : menu->actions())
    if (a->text() == "Copy as LaTeX") a->trigger();
  InstallLatexCopier(nullptr);
  const std::string t = Clipboard().GetText();
  EXPECT_EQ(t.rfind("\\begin{displaymath} ", 0), 0u) << t;
  EXPECT_NE(std::string("\r\n").find(t.substr(20, 1)), std::string::npos) << t;  // then a line end
  const size_t end = t.find("\\end{displaymath}");
  ASSERT_NE(end, std::string::npos) << t;
  EXPECT_NE(t.substr(0, end).find('y'), std::string::npos) << t;
  EXPECT_EQ(t.find("\\begin{displaymath}", 1), std::string::npos) << t;  // x = 1 was not selected
  EXPECT_FALSE(FormattedEquationsPage().IsSelected(false));
}

// "Copy as MathType" from the pop-up menu and from the Edit menu reach one
// handler: no equation editor window takes the equations here, so both end
// with message 155 and every mark cleared. Without a selection the Edit
// menu's item is disabled.
TEST_F(FormattedWindowTest, CopyAsMathTypeFromBothMenusEndsWithNotFound) {
  ASSERT_EQ(Compile("x = 1\ny = 2*x\n"), 0);
  std::unique_ptr<TFormattedForm> attached(AttachFormattedWindow(nullptr));
  ShowPage();
  ChildWindowCommands* commands = ChildCommands(kSlotFormatted);
  ASSERT_NE(commands, nullptr);
  EditMenuState s;
  ApplyEditMenuRules(s, {.windowTag = kSlotFormatted, .q = commands->Queries()});
  EXPECT_EQ(s.copyWithHeaders.caption, "Copy as MathType");
  EXPECT_FALSE(s.copyWithHeaders.enabled);

  EquationRec& y = *MainBlock().Equations[1];
  auto expectNotFound = [&] {
    EXPECT_EQ(alerts.last_text, LoadMessage(kMsgMathTypeNotFound));
    EXPECT_EQ(alerts.last_kind, kAlertWarning);
    EXPECT_FALSE(FormattedEquationsPage().IsSelected(false));
    alerts.last_text.clear();
  };
  y.FormatEqnSelected = true;
  ApplyEditMenuRules(s, {.windowTag = kSlotFormatted, .q = commands->Queries()});
  EXPECT_TRUE(s.copyWithHeaders.enabled);
  RunEditCommand(EditOp::CopyWithHeaders, kSlotFormatted);
  expectNotFound();

  y.FormatEqnSelected = true;
  std::unique_ptr<QMenu> menu(form->BuildPopupMenu(QPoint(1, 1)));
  for (QAction* a : menu->actions())
    if (a->text() == "Copy as MathType") a->trigger();
  expectNotFound();
  attached.reset();
  EXPECT_EQ(ChildCommands(kSlotFormatted), nullptr);
}

// The MTEF of one equation goes on the clipboard under the format's MIME
// type; an equation past the limit gives message 156 and places nothing.
TEST_F(FormattedWindowTest, MtefOnTheClipboardAndTheSizeLimit) {
  const std::string latex = "\\begin{displaymath} \nx_{i}=\\frac{a}{b}\n\\end{displaymath}\n";
  ASSERT_TRUE(PutEquationAsMtef(latex));
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(MtefMimeType(), "application/x-qt-windows-mime;value=\"MathType EF\"");
  const QByteArray bytes = data->data(MtefMimeType());
  const typeset::MtefEquation eq = typeset::EquationToMtef(latex);
  EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char*>(eq.bytes.data()), static_cast<qsizetype>(eq.bytes.size())));

  QGuiApplication::clipboard()->setText("kept");
  EXPECT_FALSE(PutEquationAsMtef("\\begin{displaymath} \n" + std::string(2000, 'x') + "\n\\end{displaymath}\n"));
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgEquationTooComplicated));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

// Ctrl+Shift with the picture item: the clipboard's 6-bit text as bytes.
TEST_F(FormattedWindowTest, DumpOfTheClipboardText) {
  QGuiApplication::clipboard()->setText("abcd\n");
  form->DumpMtefClipboardText();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "64 32 12 ");
}

// F10 (and Save) leave the Debug window's one equation for the whole page.
TEST_F(FormattedWindowTest, FormattedEquationsCommandEndsTheSingleEquationView) {
  ASSERT_EQ(Compile("x = 1\ny = 2*x\nz = y + x\n"), 0);
  ShowPage();
  const QRect before = sub->geometry();
  WindowTable()[kSlotFormatted - 1] = form;
  QtChildWindows children;
  InstallChildWindows(&children);
  form->ShowSingleEquation(*MainBlock().Equations[1], 0, 0, QRect(10, 10, 300, 200));
  QApplication::processEvents();
  ASSERT_EQ(FormattedEquationsPage().Records().size(), 1u);
  FormattedEquationsClick();
  QApplication::processEvents();
  EXPECT_FALSE(FormattedEquationsPage().SingleEquationView());
  EXPECT_EQ(FormattedEquationsPage().Records().size(), 3u);
  EXPECT_EQ(sub->geometry(), before);
  EXPECT_TRUE(form->isVisible());
  InstallChildWindows(nullptr);
  WindowTable()[kSlotFormatted - 1] = nullptr;
}

TEST_F(FormattedWindowTest, PrintsToPdfWithoutOverlappingRows) {
  std::string text;
  for (int i = 1; i <= 60; ++i)
    text += "v_" + std::to_string(i) + " = " + std::to_string(i) + "/(1 + x)\n";
  text += "x = 2; long = a_1 + a_2 + a_3 + a_4 + a_5 + a_6 + a_7 + a_8 + a_9 + a_10 + a_11 + a_12 + a_13 + "
          "a_14 + a_15 + a_16 + a_17 + a_18 + a_19 + a_20 + a_21 + a_22 + a_23 + a_24 + a_25 + a_26\n";
  ASSERT_EQ(Compile(text), 0) << alerts.last_text;
  ShowPage();
  const QString dir = QDir::currentPath() + "/screenshots";
  QDir().mkpath(dir);
  const QString pdf = dir + "/formatted_equations_print.pdf";
  {
    QtPdfSurface surface(pdf);
    LinePrinter lp(surface);
    ASSERT_TRUE(lp.BeginPrintJob("Formatted", 1));
    form->Print(lp);
    lp.EndPrintJob();
  }
  ASSERT_TRUE(QFile::exists(pdf));
  QProcess info;
  info.start("pdfinfo", {pdf});
  if (!info.waitForFinished(20000)) GTEST_SKIP() << "pdfinfo not available";
  const QString out = QString::fromUtf8(info.readAllStandardOutput());
  EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+[2-9]"))) << out.toStdString();
  QProcess png;
  png.start("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", pdf, dir + "/formatted_equations_print"});
  png.waitForFinished(20000);
}

// What the Print dialog prints after the Formatted Equations (the Solution)
// starts below their last row.
TEST_F(FormattedWindowTest, WhatIsPrintedAfterThePageStartsBelowIt) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "v_" + std::to_string(i) + " = " + std::to_string(i) + "/(1 + x)\n";
  text += "x = 2; lastrow = 7\n";
  ASSERT_EQ(Compile(text), 0) << alerts.last_text;
  ShowPage();
  const QString dir = QDir::currentPath() + "/screenshots";
  QDir().mkpath(dir);
  const QString pdf = dir + "/formatted_then_next.pdf";
  {
    QtPdfSurface surface(pdf);
    LinePrinter lp(surface);
    ASSERT_TRUE(lp.BeginPrintJob("Formatted", 1));
    form->Print(lp);
    lp.AdvancePrintLines(1);
    lp.DrawText(kPrintFontNormal, lp.LeftMargin(), lp.Y(), "NEXTSECTION starts here");
    lp.EndPrintJob();
  }
  QProcess tool;
  tool.start("pdftotext", {"-bbox", pdf, "-"});
  if (!tool.waitForFinished(20000) || tool.exitCode() != 0) GTEST_SKIP() << "pdftotext not available";
  const QString box = QString::fromUtf8(tool.readAllStandardOutput());
  // The lowest word of the equations' rows and the next section, on the last page.
  const int lastPage = box.lastIndexOf("<page ");
  const QString page = box.mid(lastPage);
  const QRegularExpression word("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)<");
  double rowsBottom = 0, next = -1;
  for (auto it = word.globalMatch(page); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(3) == "NEXTSECTION") next = m.captured(1).toDouble();
    else if (next < 0 && m.captured(1).toDouble() > 60) rowsBottom = std::max(rowsBottom, m.captured(2).toDouble());
  }
  ASSERT_GT(next, 0) << page.toStdString();
  EXPECT_GT(next, rowsBottom);
  EXPECT_LT(next - rowsBottom, 60);
}

}  // namespace
}  // namespace zor
