// The Find, Replace, password and Calculator windows driven as a user would,
// and the equations printed to PDF in both modes (read back with poppler's
// tools). Screenshots go under the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <functional>

#include "app/engine.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/options.h"
#include "core/ui/gform.h"
#include "documents/doc_model.h"
#include "reports/print/line_printer.h"
#include "reports/print/ui/print_surfaces.h"
#include "windows/equations/commands.h"
#include "windows/equations/find_replace.h"
#include "windows/equations/ui/calculator_window.h"
#include "windows/equations/ui/equations_window.h"
#include "windows/equations/ui/password_dialog.h"
#include "windows/equations/ui/search_dialogs.h"
#include "core/ui/when_modal.h"

namespace zor {
namespace {

// Tests open a window through the form, a shortcut or a show function, act on its widgets, and
// compare the editor, the alerts or the printed pages with fixed expectations. A modal dialog
// holds up the call that opens it, so its handler goes to WhenModal beforehand, closes the dialog
// itself and leaves what it saw in captured locals that are checked once the call returns. The
// engine, the alert host, the commands and the search state outlive a single test, which is why
// the fixture installs them before it and puts them back after it. The PDF tests write through the
// form or a LinePrinter, then parse what command-line tools print about the file, and skip the
// rest when no output comes back.
QString ShotDir() {
  const QString dir = ZOR_SCREENSHOT_DIR;
  QDir().mkpath(dir);
  return dir;
}

void Shot(QWidget* w, const QString& name) { w->grab().save(ShotDir() + "/" + name + ".png"); }

// Output of a poppler tool, empty when it is not installed.
QString RunTool(const QString& name, const QStringList& args) {
  // Looked up on the PATH first, so a missing tool yields an empty string instead of a failed
  // start. A run that does not finish within 30 seconds yields the same, and callers treat empty
  // output as a reason to skip.
  const QString tool = QStandardPaths::findExecutable(name);
  if (tool.isEmpty()) return QString();
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(30000)) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Holds one main window with the equations form in it. The form is looked at only while main
// lives, and tests reach the text either through the form's model or through the editor widget.
class FindCalcGui : public ::testing::Test {
 protected:
  // The order matters: the engine runs before the document is touched, the alert host is in place
  // before any window can raise a message, and the main window exists before the form is created
  // in it. The last processEvents lets the show and resize events finish before a test sends
  // input.
  void SetUp() override {
    StartEngine();
    OpenDocument().FileName.clear();  // an untitled document
    InstallAlertHost(&alerts);
    InstallEquationsCommands(nullptr);
    main = std::make_unique<ZorMainWindow>();
    main->resize(840, 560);
    form = CreateEquationsWindow(main.get());
    main->show();
    form->ShowInMainWindow();
    form->Frame()->resize(form->width() + 20, 420);
    form->Frame()->move(0, 0);
    ed = form->MainEditor();
    form->EditorFocused(ed);
    QApplication::processEvents();
  }
  void TearDown() override {
    // The calculator is shown with the main window as argument, so it goes first, while that
    // window still exists.
    if (TCalculator* c = CalculatorWindow()) delete c;
    ReleaseSearchDialogs();
    InstallEquationsCommands(nullptr);
    main.reset();
    // A fresh state keeps the search text of one test from turning up in the dialog of the next.
    SearchDialogs() = SearchDialogState();
    InstallEditorHost(nullptr);
    // The host is a member of this fixture and is about to be destroyed, so the global pointer to
    // it must be dropped here.
    InstallAlertHost(nullptr);
    ResetEngineState();
  }
  // Replaces the whole text in the model, not in the widget, and puts the caret at 0 so that
  // searches start from the top.
  void SetText(const std::string& s) {
    form->Model().Text().SetText(s);
    form->Model().Text().Select(0, 0);
    QApplication::processEvents();
  }
  QString SelectedText() const { return ed->textCursor().selectedText(); }

  // Stands in for message boxes: it counts the alerts, keeps the last text and replies with
  // whatever answer a test sets.
  HeadlessAlertHost alerts;
  std::unique_ptr<ZorMainWindow> main;
  // Borrowed pointers: TearDown does not delete them, and they must not be used after main is
  // reset.
  TEquationForm* form = nullptr;
  EquationsEditor* ed = nullptr;
};

TEST_F(FindCalcGui, FindNextTwiceSelectsBothMatchesAndTheTextReachesReplace) {
  SetText("P_1 = 100 [kPa]\nP_2 = 2 * p_1\nT = 300");
  int starts[3] = {-1, -1, -1};
  QString cancelCaption;
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TFindDialog*>(w);
    ASSERT_NE(d, nullptr);
    d->FindWhat->setText("p_1");
    // Three presses for two matches, so the last one shows what happens when the search runs out.
    for (int& s : starts) {
      d->FindNextClick();
      s = ed->textCursor().selectionStart();
    }
    cancelCaption = d->Cancel->text();
    Shot(d, "find_dialog");
    d->Cancel->click();
  });
  form->OpenFind();
  EXPECT_EQ(starts[0], 0);
  // The first line has 15 characters and a line break, so the second starts at 16; "P_2 = 2 * "
  // takes 10 more, which puts p_1 at 26. The match at 0 is the capital P_1, found because case is
  // ignored.
  EXPECT_EQ(starts[1], 26);
  EXPECT_EQ(starts[2], 26);  // nothing more: the second match stays selected
  EXPECT_EQ(SelectedText(), "p_1");
  EXPECT_EQ(cancelCaption, "Done");

  // The Replace dialog opens with that text (the selection is "p_1" too);
  // Replace All with Match case off changes both, one Undo brings them back.
  ed->moveCursor(QTextCursor::Start);
  // Moving the caret dropped the editor's selection, and this hands the new state to the form. The
  // text shown by Replace therefore has to come from the earlier search.
  form->SyncSelectionFrom(ed);
  QString shownFind;
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TReplaceDialog*>(w);
    ASSERT_NE(d, nullptr);
    shownFind = d->FindWhat->text();
    d->ReplaceWith->setText("P_in");
    Shot(d, "replace_dialog");
    d->ReplaceAllClick();
    d->Cancel->click();
  });
  form->OpenReplace();
  EXPECT_EQ(shownFind, "p_1");
  EXPECT_EQ(form->Document()->toPlainText().toStdString(), "P_in = 100 [kPa]\nP_2 = 2 * P_in\nT = 300");
  form->Undo();
  EXPECT_EQ(form->Document()->toPlainText().toStdString(), "P_1 = 100 [kPa]\nP_2 = 2 * p_1\nT = 300");
}

TEST_F(FindCalcGui, FromTheComputationalFlowWindowOnlyTheVariableFieldShows) {
  bool label = false, hidden = false;
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TFindDialog*>(w);
    ASSERT_NE(d, nullptr);
    label = d->FindWhatLabel->text() == "Variable:";
    // Visibility has to be read while the dialog is open, since children of a closed window all
    // report not visible.
    hidden = !d->WholeWord->isVisible() && !d->MatchCase->isVisible() && !d->GroupBox1->isVisible() &&
             d->FindWhat->isVisible();
    d->Cancel->click();
  });
  form->OpenFind(kSearchCompFlow);
  EXPECT_TRUE(label);
  EXPECT_TRUE(hidden);
  // Ctrl+F in the Equations window opens it for the equations, with the
  // selection as the text.
  SetText("alpha = 2");
  QTextCursor c = ed->textCursor();
  c.setPosition(0);
  c.setPosition(5, QTextCursor::KeepAnchor);
  ed->setTextCursor(c);
  // Positions 0 to 5 cover "alpha"; the form is told of the selection explicitly before the
  // shortcut is sent.
  form->SyncSelectionFrom(ed);
  QString shown;
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TFindDialog*>(w);
    ASSERT_NE(d, nullptr);
    shown = d->FindWhat->text();
    d->Cancel->click();
  });
  main->activateWindow();
  ed->setFocus();
  QApplication::processEvents();
  // The key press returns only after the handler has cancelled the dialog, so shown is already
  // filled on the next line.
  QTest::keyClick(ed, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(shown, "alpha");
}

TEST_F(FindCalcGui, ProtectingAsksTwiceThenTintsTheEditorsAndUnprotectingNeedsTheSamePassword) {
  SetText("x = 1");
  std::vector<QString> captions;
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TPassWordDlg*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->PasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d->PasswordEdit->maxLength(), 30);
    // The space is what gets refused. The entry stays in the field and the caption does not
    // change, whereas the accepted "Key9" below empties the field and moves on to the
    // confirmation.
    d->PasswordEdit->setText("a b");
    d->OKBtnClick();  // 731, still asking for the first entry
    captions.push_back(d->windowTitle());
    EXPECT_EQ(d->PasswordEdit->text(), "a b");
    d->PasswordEdit->setText("Key9");
    d->OKBtnClick();
    captions.push_back(d->windowTitle());
    EXPECT_TRUE(d->PasswordEdit->text().isEmpty());
    Shot(d, "password_dialog");
    d->PasswordEdit->setText("Key9");
    d->OKBtnClick();
  });
  form->ProtectItClick();
  EXPECT_EQ(alerts.count, 1);
  SetPlaceholder(1, "");
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgPasswordCharacters));
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[0], "Enter Password (case-sensitive)");
  EXPECT_EQ(captions[1], "Re-enter Password for confirmation");
  EXPECT_TRUE(ed->isReadOnly());
  EXPECT_TRUE(form->SplitEditor()->isReadOnly());
  EXPECT_EQ(ed->palette().color(QPalette::Base), QColor(0xFF, 0xF4, 0xD9));
  Shot(form, "equations_protected");
  // Typing into the read-only editor must leave the model as it was.
  QTest::keyClicks(ed, "y");
  EXPECT_EQ(form->Model().Text().Str(), "x = 1");

  // The password in another case: 732 (No), still protected.
  alerts.answer = kModalNo;
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TPassWordDlg*>(w);
    d->PasswordEdit->setText("key9");
    d->OKBtnClick();
  });
  form->ProtectItClick();
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgPasswordWrongQuestion));
  EXPECT_TRUE(ed->isReadOnly());
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TPassWordDlg*>(w);
    d->PasswordEdit->setText("Key9");
    d->OKBtnClick();
  });
  form->ProtectItClick();
  EXPECT_FALSE(ed->isReadOnly());
  EXPECT_NE(ed->palette().color(QPalette::Base), QColor(0xFF, 0xF4, 0xD9));
}

TEST_F(FindCalcGui, CalculatorAnswersInBlueBoldBelowTheLine) {
  CalculatorOpenings = 0;  // the first opening of a run shows the help text
  TCalculator* calc = ShowCalculator(main.get());
  QApplication::processEvents();
  EXPECT_EQ(calc->windowTitle(), "Calculator");
  EXPECT_TRUE(calc->windowFlags() & Qt::WindowStaysOnTopHint);
  QTextEdit* e = calc->Editor();
  // The caret starts on its own line below the seven lines of help.
  QTextCursor c = e->textCursor();
  // Block numbers count from 0, so seven lines of help occupy 0 to 6 and the caret sits in 7.
  EXPECT_EQ(c.blockNumber(), 7);
  EXPECT_TRUE(c.block().text().isEmpty());
  const int first = c.blockNumber();
  auto enter = [&](const char* line) {
    QTest::keyClicks(e, line);
    QTest::keyClick(e, Qt::Key_Return);
  };
  enter("?2+3");
  // The question is typed in block 7 and Return puts its answer in block 8.
  QTextBlock answer = e->document()->findBlockByNumber(first + 1);
  EXPECT_EQ(answer.text(), "5.000000");
  const QTextCharFormat f = QTextCursor(answer).charFormat();
  QTextCursor in(answer);
  // One step right places the cursor just after the first digit, whose format charFormat then
  // reports.
  in.movePosition(QTextCursor::Right);
  EXPECT_EQ(in.charFormat().foreground().color(), QColor(Qt::blue));
  EXPECT_EQ(in.charFormat().fontWeight(), QFont::Bold);
  enter("x=4");
  enter("?x*2");
  // Here % stands for the previous answer: x*2 gave 8 with x = 4, so this gives 16.
  enter("?%*2");
  const QString text = e->toPlainText();
  EXPECT_TRUE(text.contains("?x*2\n8.000000\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("?%*2\n16.000000\n")) << text.toStdString();
  // What is typed after an answer is black and plain again.
  QTextCursor typed = e->textCursor();
  EXPECT_NE(typed.charFormat().fontWeight(), QFont::Bold);
  Shot(calc, "calculator");
  // An index above 0 means the variable exists in the main block; after the window is closed the
  // same lookup gives 0.
  EXPECT_GT(VariableIndexByName(MainBlock(), "x"), 0);
  enter("CLEAR");
  EXPECT_TRUE(e->toPlainText().isEmpty());
  calc->close();
  EXPECT_EQ(VariableIndexByName(MainBlock(), "x"), 0);
  // EXIT hides the window with its line ended, as any line: typing after
  // the window comes back goes on a line of its own.
  ShowCalculator(main.get());
  QApplication::processEvents();
  enter("?1+1");
  enter("exit");
  EXPECT_FALSE(calc->isVisible());
  EXPECT_TRUE(e->toPlainText().endsWith("2.000000\nexit\n")) << e->toPlainText().toStdString();
  EXPECT_TRUE(e->textCursor().block().text().isEmpty());
}

TEST_F(FindCalcGui, LinePrintingToPdfNumbersLinesAndBreaksPagesAsTheLinePrinterSays) {
  std::string text;
  for (int i = 1; i <= 200; ++i) text += "x_" + std::to_string(i) + " = " + std::to_string(i) + " {line " +
                                         std::to_string(i) + "}\n";
  // These two lines bring the total to 202, the count the probe job below advances through.
  text += "$IFNOT Calculator\ny = sum(x_1, x_2)\n";
  SetText(text);
  const std::string before = form->Model().Text().Str();
  const QString pdf = ShotDir() + "/equations_lines.pdf";
  // True asks for the numbered line listing, false for the formatted look used in the next test.
  ASSERT_TRUE(form->PrintToPdf(pdf, true));
  EXPECT_EQ(form->Model().Text().Str(), before);  // printing changes nothing
  // The pages a job of as many lines takes on the same surface.
  int expectedPages = 0;
  {
    QtPdfSurface probe(ShotDir() + "/equations_probe.pdf");
    LinePrinter lp(probe);
    ASSERT_TRUE(lp.BeginPrintJob("(Untitled)", 1));
    for (int i = 0; i < 202; ++i) lp.AdvancePrintLines(1);
    expectedPages = lp.PageNo();
    lp.EndPrintJob();
  }
  const QString info = RunTool("pdfinfo", {pdf});
  if (info.isEmpty()) GTEST_SKIP() << "poppler-utils are not installed";
  const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
  ASSERT_TRUE(m.hasMatch());
  EXPECT_EQ(m.captured(1).toInt(), expectedPages);
  EXPECT_GT(expectedPages, 1);
  const QString out = RunTool("pdftotext", {"-layout", pdf, "-"});
  // Only white space may stand between the line break and the number, so 17: or 107: cannot match
  // in place of 7:.
  EXPECT_TRUE(out.contains(QRegularExpression("\\n\\s*7:\\s+x_7 = 7 \\{line 7\\}"))) << out.left(800).toStdString();
  EXPECT_TRUE(out.trimmed().startsWith("File:(Untitled)"));
  // Page 2 goes on with the line after the last one of page 1.
  const QStringList pages = out.split('\f');
  ASSERT_GE(pages.size(), 2);
  int lastOnFirst = 0, firstOnSecond = 0;
  // Each match overwrites the one before, leaving the last number on the page. If page 1 ended
  // with 50, page 2 would have to begin with 51.
  for (const QRegularExpressionMatch& x : QRegularExpression("(\\d+):\\s+x_").globalMatch(pages[0]))
    lastOnFirst = x.captured(1).toInt();
  const QRegularExpressionMatch y = QRegularExpression("(\\d+):\\s+x_").match(pages[1]);
  ASSERT_TRUE(y.hasMatch());
  firstOnSecond = y.captured(1).toInt();
  EXPECT_EQ(firstOnSecond, lastOnFirst + 1);
  // Renders page 1 as a picture for viewing; its outcome is not checked.
  RunTool("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, ShotDir() + "/equations_print_lines"});
}

TEST_F(FindCalcGui, FormattedPrintingToPdfKeepsTheTextAndItsTrailingLines) {
  // The three line breaks at the end leave blank lines, which the comparison after printing
  // expects to find untouched.
  SetText("{Ideal gas} P * V = n * R_u * T\n\"!check\" R_u = 8.314 [kJ/kmol-K]\n$TabStops 1 in\nT = 300\n\n\n");
  EqCommands().Run("Solve");
  const std::string before = form->Model().Text().Str();
  const QString pdf = ShotDir() + "/equations_formatted.pdf";
  ASSERT_TRUE(form->PrintToPdf(pdf, false));
  EXPECT_EQ(form->Model().Text().Str(), before);
  const QString out = RunTool("pdftotext", {"-layout", pdf, "-"});
  if (out.isEmpty()) GTEST_SKIP() << "poppler-utils are not installed";
  EXPECT_TRUE(out.contains("P * V = n * R_u * T")) << out.toStdString();
  EXPECT_TRUE(out.contains("R_u = 8.314")) << out.toStdString();
  RunTool("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, ShotDir() + "/equations_print_formatted"});
}

// Printed as on screen, the equations tell the line printer where they end:
// what the Print dialog prints next (the Formatted Equations, the Solution)
// starts below their last line, on the first page and on a later one.
TEST_F(FindCalcGui, WhatIsPrintedAfterTheEquationsStartsBelowThem) {
  for (int lines : {24, 80}) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "x_" + std::to_string(i) + " = " + std::to_string(i) + "*2\n";
    text += "last_equation = 1\n";
    SetText(text);
    const QString pdf = ShotDir() + QString("/equations_then_next_%1.pdf").arg(lines);
    {
      // The inner scope destroys the printer and the surface before pdftotext opens the file.
      QtPdfSurface surface(pdf);
      LinePrinter lp(surface);
      ASSERT_TRUE(lp.BeginPrintJob("sections.zor", 1));
      form->Print(lp, false);
      lp.AdvancePrintLines(1);  // as the Print dialog does between windows
      // Drawn at the printer's current Y, so the marker lands wherever Print left the position,
      // plus one line. It starts with a single unbroken word because the listing is searched word
      // by word.
      lp.DrawText(kPrintFontNormal, lp.LeftMargin(), lp.Y(), "NEXTSECTION starts here");
      lp.EndPrintJob();
    }
    const QString box = RunTool("pdftotext", {"-bbox", pdf, "-"});
    if (box.isEmpty()) GTEST_SKIP() << "poppler-utils are not installed";
    // The page and the vertical extent of a word in the bounding-box listing.
    auto find = [&](const QString& word, int& page, double& top, double& bottom) {
      page = 0;
      int at = 0;
      // The enclosing angle brackets make this match a whole word only. Counting the page tags
      // before it gives a page number starting at 1, and the nearest word tag before it carries
      // its coordinates.
      const int w = box.indexOf(">" + word + "<");
      while ((at = box.indexOf("<page ", at + 1)) >= 0 && at < w) ++page;
      const int open = box.lastIndexOf("<word", w);
      const QString tag = box.mid(open, w - open);
      const QRegularExpression y("yMin=\"([0-9.]+)\".*yMax=\"([0-9.]+)\"");
      const auto m = y.match(tag);
      ASSERT_TRUE(w > 0 && m.hasMatch()) << word.toStdString();
      top = m.captured(1).toDouble(), bottom = m.captured(2).toDouble();
    };
    int pageA = 0, pageB = 0;
    double topA = 0, bottomA = 0, topB = 0, bottomB = 0;
    find("last_equation", pageA, topA, bottomA);
    find("NEXTSECTION", pageB, topB, bottomB);
    // The y values grow downwards, so on one page the marker's top must exceed the bottom of the
    // last equation; a later page also counts as below.
    EXPECT_TRUE(pageB > pageA || topB > bottomA) << lines << " lines: the next section at page " << pageB << " y "
                                                 << topB << ", the equations end at page " << pageA << " y " << bottomA;
    // With 72 points to the inch, 60 allows a gap of a little over four fifths of an inch on the
    // same page.
    EXPECT_TRUE(pageB > pageA || topB - bottomA < 60) << "a gap of " << topB - bottomA << " points";
  }
}

}  // namespace
}  // namespace zor
