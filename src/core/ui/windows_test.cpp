// The screen layer driven as a user would: alerts of every kind, the Warnings
// window, the progress window's Abort and Escape, the Compiling window. Each
// test saves a screenshot under the build folder.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTextDocument>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/abort.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/progress_model.h"
#include "core/run_context.h"
#include "core/work_clock.h"
#include "core/warning_list.h"
#include "core/ui/alert_window.h"
#include "core/ui/compiling_window.h"
#include "core/ui/dialog_titles.h"
#include "core/ui/edit_number.h"
#include "core/ui/fonts.h"
#include "core/ui/gform.h"
#include "core/ui/links.h"
#include "core/ui/on_screen.h"
#include "core/ui/progress_window.h"
#include "core/ui/qt_hosts.h"
#include "core/ui/warnings_window.h"
#include "app/engine.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/report.h"
#include "core/ui/when_modal.h"
#include "core/ui/screenshot.h"

namespace zor {
namespace {

TEST(AlertWindow, EachKindShowsItsTextAndButtonsAndAnswersThePressedOne) {
  struct Case {
    int kind;
    std::vector<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton press;
    int result;
  };
  using B = QMessageBox;
  const Case cases[] = {
      {0, {B::Ok}, B::Ok, 1},
      {1, {B::Ok}, B::Ok, 1},
      {2, {B::Ok, B::Cancel}, B::Cancel, 2},
      {3, {B::Yes, B::No}, B::No, 7},
      {-4, {B::Ok}, B::Ok, 1},
      {5, {B::Yes, B::No}, B::Yes, 6},
      {6, {B::Yes, B::No}, B::Yes, 6},
      {7, {B::Yes, B::No, B::YesToAll}, B::YesToAll, 12},
      {8, {B::Yes, B::No, B::Cancel}, B::Cancel, 2},
      {9, {B::Yes, B::No}, B::No, 7},
  };
  QtAlertHost host;
  for (const Case& c : cases) {
    bool seen = false;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text(), QString("Message of kind %1").arg(c.kind));
      int n = 0;
      for (auto b : c.buttons) {
        EXPECT_NE(box->button(b), nullptr) << c.kind;
        ++n;
      }
      EXPECT_EQ(static_cast<int>(box->buttons().size()), n) << c.kind;
      SaveScreenshot(box, QString("alert_kind_%1").arg(std::abs(c.kind)));
      seen = true;
      QTest::mouseClick(box->button(c.press), Qt::LeftButton);
    });
    EXPECT_EQ(host.ShowMessage("Message of kind " + std::to_string(c.kind), c.kind, 0), c.result);
    EXPECT_TRUE(seen);
  }
}

TEST(AlertWindow, TracebackWindowOffersTracebackAndHelp) {
  QtAlertHost host;
  host.TracebackDepth = [] { return 2; };
  bool traceback = false;
  host.ShowTraceback = [&] { traceback = true; };
  WhenModal([](QWidget* w) {
    auto* a = qobject_cast<TAlert2*>(w);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->HelpBtn->isVisible());
    EXPECT_EQ(a->AlertMemo->toPlainText(), "line one\nline two");
    // Without pending warnings their note takes no room: the text reaches the buttons.
    EXPECT_LT(a->OKBtn->geometry().top() - a->AlertMemo->geometry().bottom(), 20);
    SaveScreenshot(a, "alert_traceback");
    QTest::mouseClick(a->TracebackBtn, Qt::LeftButton);
  });
  EXPECT_EQ(host.ShowMessage("line one||line two", 0, 12), 6);
  EXPECT_TRUE(traceback);
  // Yes/No has no OK button: the standard box even with a traceback.
  WhenModal([](QWidget* w) {
    ASSERT_NE(qobject_cast<QMessageBox*>(w), nullptr);
    QTest::mouseClick(qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes), Qt::LeftButton);
  });
  EXPECT_EQ(host.ShowMessage("question", 6, 0), 6);
}

TEST(WarningsWindow, ListsWarningsLinkedToTheirEquationsAndCapsThem) {
  TextBufferEditor editor;
  editor.SetText("x = 1\ny = x^2 + sqrt(z)\n");
  InstallEditorHost(&editor);
  TAddHelpDlg dlg;
  dlg.SetupForWarnings();
  EquationRec e;
  e.SelBeg = 7;
  e.SelEnd = 25;
  WarningSource src;
  WarningsModel().Source = [&] { return src; };
  WarningsModel().Add("A warning without an equation");
  src.Eqn = &e;
  WarningsModel().Add("Argument of sqrt is negative");
  dlg.show();
  ASSERT_EQ(dlg.windowTitle(), "Warnings");
  EXPECT_TRUE(dlg.WarningCB2->isVisible());
  EXPECT_EQ(dlg.HelpMemo->document()->blockCount(), 2);
  EXPECT_TRUE(dlg.HelpMemo->toPlainText().contains("Argument of sqrt is negative"));
  // Hovering the second line selects its equation in the Equations text.
  EXPECT_EQ(dlg.HoverLine(1), 1);
  EXPECT_EQ(editor.SelStart(), 6);
  EXPECT_EQ(editor.SelEnd(), 24);
  SaveScreenshot(&dlg, "warnings");
  src.Eqn = nullptr;
  for (int i = 0; i < 800; ++i) WarningsModel().Add("w" + std::to_string(i));
  EXPECT_EQ(WarningsModel().Count(), WarningList::kMaxLines + 1);
  EXPECT_EQ(WarningsModel().Lines().back().Text, WarningList::kCapLine);
  WarningsModel().Source = nullptr;
  InstallEditorHost(nullptr);
}

// A solve whose Newton steps pass outside a lookup table: the window greys the
// line of an equation whose final iteration no longer raised it, and keeps
// black the one that holds at the solution, with the note under them.
TEST(WarningsWindow, GreysWhatTheFinalIterationOfASolveNoLongerRaised) {
  StartEngine();
  const std::string table = (QDir::tempPath() + "/zor_warnings_exp.txt").toStdString();
  {
    std::ofstream t(table);
    t << "-1 -2\nF6 x [-]\nF6 y [-]\n";  // y = exp(x) at x = 0, 0.5 ... 5
    for (int i = 0; i <= 10; ++i) t << i * 0.5 << " " << std::exp(i * 0.5) << "\n";
  }
  TextBufferEditor editor;
  editor.SetText("140 = Interpolate('" + table + "','y','x',x=xu)\n200 = Interpolate('" + table +
                 "','y','x',x=xv)\n");
  InstallEditorHost(&editor);
  HeadlessAlertHost alerts;
  InstallAlertHost(&alerts);
  ModelWarningHost warnings;
  InstallWarningHost(&warnings);
  CompileOnly = false;
  CompileEquations(false, true);
  TAddHelpDlg dlg;
  dlg.ShowWarningLines();
  dlg.resize(900, 200);
  dlg.show();
  QApplication::processEvents();
  // One line for each equation (a newer warning of an equation replaces its
  // older one), then the note.
  QTextDocument* doc = dlg.HelpMemo->document();
  ASSERT_EQ(doc->blockCount(), 3) << doc->toPlainText().toStdString();
  auto colour = [&](int line) {
    QTextCursor c(doc->findBlockByNumber(line));
    c.movePosition(QTextCursor::NextCharacter);
    return c.charFormat().foreground().color();
  };
  EXPECT_EQ(colour(0), QColor("silver")) << doc->findBlockByNumber(0).text().toStdString();
  EXPECT_TRUE(doc->findBlockByNumber(1).text().contains("(5.30935)"));
  EXPECT_EQ(colour(1), QColor("black"));
  EXPECT_EQ(doc->findBlockByNumber(2).text(), WarningList::kGrayNote);
  SaveScreenshot(&dlg, "warnings_earlier_iterations");
  InstallWarningHost(nullptr);
  InstallAlertHost(nullptr);
  InstallEditorHost(nullptr);
  WarningsModel().SetupForWarnings();
  std::remove(table.c_str());
}

// A warning longer than the window wraps; a window that keeps the old
// warnings (greyed) scrolls sideways instead.
TEST(WarningsWindow, LongWarningsWrapUnlessOldOnesAreKept) {
  TAddHelpDlg dlg;
  dlg.SetupForWarnings();
  const bool held = WarningsModel().AlwaysDisplay;
  WarningsModel().Add("The value of T_supply_water_inlet is outside the range of the correlation for the "
                      "viscosity of water; the result is extrapolated and may be inaccurate.");
  dlg.resize(320, 240);
  for (const bool keep : {false, true}) {
    WarningsModel().AlwaysDisplay = keep;
    dlg.ShowAsWarnings();
    dlg.show();
    QApplication::processEvents();
    const QTextBlock first = dlg.HelpMemo->document()->firstBlock();
    ASSERT_NE(first.layout(), nullptr);
    EXPECT_EQ(first.layout()->lineCount() > 1, !keep) << keep;
    if (!keep) SaveScreenshot(&dlg, "warnings_wrapped");
  }
  WarningsModel().AlwaysDisplay = held;
  dlg.SetupForWarnings();
  dlg.hide();
}

// Copy, beside the listed warnings, puts them on the clipboard: all of them
// with nothing selected, the selection when there is one. An empty list has
// nothing to copy.
TEST(WarningsWindow, CopyTakesTheListedWarnings) {
  TAddHelpDlg dlg;
  dlg.SetupForWarnings();
  dlg.show();
  QApplication::processEvents();
  EXPECT_FALSE(dlg.CopyB->isEnabled()) << "nothing listed";
  WarningsModel().Add("Argument of sqrt is negative");
  WarningsModel().Add("Maximum number of calls reached");
  dlg.ShowAsWarnings();
  QApplication::processEvents();
  ASSERT_EQ(dlg.HelpMemo->document()->blockCount(), 2);
  EXPECT_TRUE(dlg.CopyB->isEnabled());
  SaveScreenshot(&dlg, "warnings_copy");
  QApplication::clipboard()->setText("before");
  QTest::mouseClick(dlg.CopyB, Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), "Argument of sqrt is negative\nMaximum number of calls reached");
  // A selection made with the mouse: its text only.
  const QRect first = dlg.HelpMemo->cursorRect(QTextCursor(dlg.HelpMemo->document()->firstBlock()));
  const QPoint from = first.center() - QPoint(first.center().x() - 2, 0);
  QTest::mousePress(dlg.HelpMemo->viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(dlg.HelpMemo->viewport(), from + QPoint(60, 0));
  QTest::mouseRelease(dlg.HelpMemo->viewport(), Qt::LeftButton, {}, from + QPoint(60, 0));
  const QString selected = dlg.HelpMemo->textCursor().selectedText();
  ASSERT_FALSE(selected.isEmpty());
  EXPECT_TRUE(dlg.CopyB->isEnabled());
  QTest::mouseClick(dlg.CopyB, Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), selected);
  // A new calculation without warnings: nothing to copy.
  dlg.SetupForWarnings();
  dlg.ShowAsWarnings();
  QApplication::processEvents();
  EXPECT_FALSE(dlg.CopyB->isEnabled());
  dlg.hide();
}

TEST(ProgressWindow, AbortButtonAndEscapeGiveMessage58) {
  QtProgressHost host;
  host.WaitAtEnd = false;
  InstallProgressHost(&host);
  host.Window()->AppearAfterMs = 0;  // up at once, as in a run past its delay
  for (int way = 0; way < 2; ++way) {
    ResetAbortPolling();
    ErrorState = 0;
    host.ShowProgress("Calculation Progress", 0.0);
    TProgressDlg* d = host.Window();
    ASSERT_TRUE(d->isVisible());
    if (way == 0) QTest::mouseClick(d->Abort, Qt::LeftButton);
    else QTest::keyClick(d, Qt::Key_Escape);
    PollAbort();
    EXPECT_EQ(ErrorState, kMsgCancelled) << way;
    EXPECT_EQ(LoadMessage(kMsgCancelled), "Calculations cancelled by user.");
    if (way == 0) SaveScreenshot(d, "progress");
    host.HideProgress();
  }
  ErrorState = 0;
  AbortFlag = false;
  InstallProgressHost(nullptr);
}

// The "Calculations Completed" summary follows a run that ended well only,
// never one that ended in an error or an abort; the time it stays open is
// not counted as calculation time.
TEST(ProgressWindow, TheSummaryFollowsOnlyARunThatEndedWellAndIsNotTimed) {
  QtProgressHost host;
  InstallProgressHost(&host);
  const struct {
    int error;
    bool abort;
    bool summary;
  } cases[] = {{0, false, true}, {kMsgCancelled, false, false}, {0, true, false}, {322, false, false}};
  for (const auto& c : cases) {
    ErrorState = 0;
    AbortFlag = false;
    host.ShowProgress("Calculation Progress", 0.0);
    ErrorState = c.error;
    AbortFlag = c.abort;
    bool sawSummary = false;
    QTimer::singleShot(400, [&] {
      TProgressDlg* d = host.Window();
      sawSummary = d->isVisible() && d->windowTitle() == "Calculations Completed";
      QTest::mouseClick(d->Continue, Qt::LeftButton);
    });
    const uint64_t before = WorkTickCount();
    host.HideProgress();
    const uint64_t spent = WorkTickCount() - before;
    QTest::qWait(1200);  // the timer has fired either way; the window's clock has stopped
    EXPECT_EQ(sawSummary, c.summary) << c.error << " " << c.abort;
    EXPECT_FALSE(host.Window()->isVisible()) << c.error << " " << c.abort;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.error << " " << c.abort;
    EXPECT_LT(spent, 200u) << c.error << " " << c.abort;
  }
  ErrorState = 0;
  AbortFlag = false;
  InstallProgressHost(nullptr);
}

// Counts the times a widget is shown.
class ShowCounter : public QObject {
 public:
  explicit ShowCounter(QWidget* w) { w->installEventFilter(this); }
  int shows = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) ++shows;
    return false;
  }
};

// A search's progress: the caption names it (and the table run), the window
// shows the objective's best value and the calls in place of the block lines,
// and the grid the independent variables with their values and best values
// and the genetic method's generations; outside a search a table's runs
// name the table.
TEST(ProgressWindow, ShowsTheSearchItsVariablesAndTheTableRun) {
  QtProgressHost host;
  host.WaitAtEnd = false;
  InstallProgressHost(&host);
  TProgressDlg* d = host.Window();
  d->AppearAfterMs = 0;
  ErrorState = 0;
  AbortFlag = false;
  int calls = 7;
  std::string objectiveValue = "12.5";
  {
    const ProgressSourceScope table([](ProgressReport& r) { r.tableName = "Table 1"; });
    {
    const ProgressSourceScope search([&](ProgressReport& r) {
      r.minMax = true;
      r.minMaxCaption = MinMaxCaptionText(false, "cost");
      r.objectiveName = "cost";
      r.objectiveValue = objectiveValue;
      r.functionCalls = calls;
      r.generation = 3;
      r.generations = 64;
      r.rows = {{"x", "1.25", "1.5"}, {"y", "2", "2.25"}};
    });
    host.ShowProgress("", 0.0);
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), "Minimization of cost");
    EXPECT_TRUE(d->MinMaxVar->isVisible());
    EXPECT_EQ(d->MinMaxVar->text(), "cost = ");
    EXPECT_EQ(d->MinMaxVal->text(), "12.5 ");
    EXPECT_EQ(d->FuncCallsV->text(), "7 ");
    EXPECT_FALSE(d->BlockL->isVisible());
    EXPECT_FALSE(d->Residual->isVisible());
    ASSERT_TRUE(d->Grid->isVisible());
    ASSERT_EQ(d->Grid->columnCount(), 3);
    ASSERT_EQ(d->Grid->rowCount(), 3);
    EXPECT_EQ(d->Grid->horizontalHeaderItem(2)->text(), "Best value");
    EXPECT_EQ(d->Grid->item(1, 0)->text(), "y");
    EXPECT_EQ(d->Grid->item(1, 2)->text(), "2.25");
    EXPECT_EQ(d->Grid->item(2, 0)->text(), "Generation Number");
    EXPECT_EQ(d->Grid->item(2, 2)->text(), "64");
    // Every caption shows whole in the bold face of the cells.
    QFont bold = d->Grid->font();
    bold.setBold(true);
    EXPECT_GE(d->Grid->columnWidth(0), QFontMetrics(bold).horizontalAdvance("Generation Number"));
    // The objective's name and value stand together in the middle of the
    // window, a longer value too.
    auto expectCentred = [&] {
      const int left = d->MinMaxVar->geometry().left(), right = d->MinMaxVal->geometry().right();
      EXPECT_EQ(d->MinMaxVal->geometry().left(), d->MinMaxVar->geometry().right() + 1);
      EXPECT_NEAR((left + right) / 2.0, d->width() / 2.0, 2.0) << left << ".." << right << " in " << d->width();
      EXPECT_GE(d->MinMaxVal->width(), d->MinMaxVal->sizeHint().width()) << "the value shows whole";
    };
    expectCentred();
    SaveScreenshot(d, "progress_minmax");
    objectiveValue = "-1234567.891";
    d->ForceDraw();
    QApplication::processEvents();
    EXPECT_EQ(d->MinMaxVal->text(), "-1234567.891 ");
    expectCentred();
    calls = 40;
    {
      const ScopedRunContext run;
      ActiveRun().TableRunNumber = 3;
      d->ForceDraw();
      EXPECT_EQ(d->windowTitle(), "Minimization of cost in Run 3");
      EXPECT_EQ(d->FuncCallsV->text(), "40 ");
    }
    host.HideProgress();
    }
    {
      // A search inside a table's runs shown already turns the window to its
      // lines, and they go with it.
      const ScopedRunContext run;
      ActiveRun().TableRunNumber = 4;
      host.ShowProgress("", 0.0);
      EXPECT_TRUE(d->BlockL->isVisible());
      {
        const ProgressSourceScope search([](ProgressReport& r) {
          r.minMax = true;
          r.minMaxCaption = MinMaxCaptionText(true, "gain");
          r.objectiveName = "gain";
          r.rows = {{"z", "1", ""}};
        });
        d->ForceDraw();
        EXPECT_EQ(d->windowTitle(), "Maximization of gain in Run 4");
        EXPECT_TRUE(d->MinMaxVar->isVisible());
        EXPECT_FALSE(d->BlockL->isVisible());
        EXPECT_EQ(d->Grid->rowCount(), 1);
      }
      d->ForceDraw();
      EXPECT_TRUE(d->BlockL->isVisible());
      EXPECT_FALSE(d->Grid->isVisible());
      host.HideProgress();
    }
    // Without the search the table's runs show the table and the block
    // lines, and the table window is shown each run drawn.
    std::vector<std::pair<std::string, int>> shown;
    InstallRunningTableView([&](const std::string& table, int n) { shown.emplace_back(table, n); });
    const ScopedRunContext run;
    ActiveRun().TableRunNumber = 2;
    host.ShowProgress("", 0.0);
    EXPECT_EQ(d->windowTitle(), "Table 1: Run 2");
    ActiveRun().TableRunNumber = 3;
    d->ForceDraw();
    InstallRunningTableView(nullptr);
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, int>>{{"Table 1", 2}, {"Table 1", 3}}));
    SaveScreenshot(d, "progress_table_run");
    EXPECT_TRUE(d->BlockL->isVisible());
    EXPECT_FALSE(d->MinMaxVar->isVisible());
    EXPECT_FALSE(d->Grid->isVisible());
    host.HideProgress();
  }
  // Nothing in force: the plain caption.
  host.ShowProgress("", 0.0);
  EXPECT_EQ(d->windowTitle(), "Calculation Progress");
  host.HideProgress();
  InstallProgressHost(nullptr);
}

// The Ctrl key, as it is at each drawing, chooses whose block and iteration
// the window shows: up, Main's, with the subprogram being solved named above
// them; held, the set being solved, under "Main program". With one set
// there is nothing to name.
TEST(ProgressWindow, TheCtrlKeyChoosesBetweenTheSetBeingSolvedAndMain) {
  class Keys : public KeyStateHost {
   public:
    bool CtrlDown() const override { return ctrl; }
    bool ctrl = false;
  } keys;
  InstallKeyStateHost(&keys);
  QtProgressHost host;
  host.WaitAtEnd = false;
  InstallProgressHost(&host);
  TProgressDlg* d = host.Window();
  d->AppearAfterMs = 0;
  ErrorState = 0;
  AbortFlag = false;
  ResetBlocks();
  auto sub = std::make_unique<BlockRec>();
  sub->Name = "Pump";
  sub->Tag = 1;
  BlockRec& pump = *sub;
  Blocks().blocks.push_back(std::move(sub));
  host.ShowProgress("", 0.0);
  MainBlock().Block = 2;
  MainBlock().Iteration = 5;
  pump.Block = 3;
  pump.Iteration = 9;
  const struct {
    bool ctrl;
    BlockRec* solving;
    const char *subprogram, *block, *iteration;
  } cases[] = {{false, &pump, "Pump", "2   ", "5"},
               {true, &pump, "Main program", "3   ", "9"},
               {true, nullptr, "Main program", "2   ", "5"},
               {false, nullptr, "Main program", "2   ", "5"}};
  for (const auto& c : cases) {
    keys.ctrl = c.ctrl;
    SetCurrentBlock(c.solving);
    d->ForceDraw();
    EXPECT_EQ(d->Subprogram->text().toStdString(), c.subprogram) << c.ctrl << c.block;
    EXPECT_EQ(d->BlockV->text().toStdString(), c.block) << c.ctrl;
    EXPECT_EQ(d->LabelRight->text().toStdString(), c.iteration) << c.ctrl;
  }
  // The values the drawing wrote show whole at once, before the event loop
  // has had a turn.
  for (QLabel* value : {d->BlockV, d->residualV, d->VarChangeV, d->seconds})
    EXPECT_GE(value->width(), value->sizeHint().width()) << value->text().toStdString();
  SetCurrentBlock(&pump);
  keys.ctrl = false;
  d->ForceDraw();
  SaveScreenshot(d, "progress_subprogram");
  SetCurrentBlock(nullptr);
  Blocks().blocks.pop_back();
  d->ForceDraw();
  EXPECT_EQ(d->Subprogram->text(), "");
  host.HideProgress();
  ResetBlocks();
  InstallProgressHost(nullptr);
  InstallKeyStateHost(nullptr);
}

// A macro's runs show no progress window (its clock does not run either),
// and a message that ends a run hides the window with its clock stopped
// for as long as the message shows, where the timer used to bring it back
// behind the message; after a question the window comes back.
TEST(ProgressWindow, StaysAwayDuringMacroRunsAndBehindNoMessage) {
  QtProgressHost host;
  host.WaitAtEnd = false;
  InstallProgressHost(&host);
  QtAlertHost alerts;
  InstallAlertHost(&alerts);
  TProgressDlg* d = host.Window();
  d->AppearAfterMs = 0;
  ShowCounter counter(d);
  ErrorState = 0;
  AbortFlag = false;
  Routes().MacroRunning = true;
  host.ShowProgress("", 0.0);
  host.AbortRequested();
  QTest::qWait(1100);
  EXPECT_EQ(counter.shows, 0);
  EXPECT_FALSE(d->ProgressTimer->isActive());
  host.HideProgress();
  Routes().MacroRunning = false;

  for (const int kind : {kAlertError, kAlertInformationYesNo}) {
    host.ShowProgress("", 0.0);
    ASSERT_TRUE(d->isVisible());
    bool shownDuring = true, timerDuring = true;
    QTimer::singleShot(1300, [&] {
      shownDuring = d->isVisible();
      timerDuring = d->ProgressTimer->isActive();
      if (QWidget* box = QApplication::activeModalWidget(); box != nullptr) box->close();
    });
    alerts.ShowMessage("Calculations cancelled by user.", kind, 0);
    EXPECT_FALSE(shownDuring) << kind;
    EXPECT_FALSE(timerDuring) << kind;
    const bool question = kind != kAlertError;
    EXPECT_EQ(d->isVisible(), question) << kind;
    EXPECT_EQ(d->ProgressTimer->isActive(), question) << kind;
    host.HideProgress();
    EXPECT_FALSE(d->isVisible());
  }
  InstallAlertHost(nullptr);
  InstallProgressHost(nullptr);
}


// A run that ends within its delay never shows the progress window: not
// while it runs (its redraws and polls), nor at its end when the summary
// does not wait for Continue (a macro's run); the busy cursor comes and
// goes all the same. Past the delay the next redraw shows the window.
TEST(ProgressWindow, ARunWithinItsDelayShowsNoWindow) {
  QtProgressHost host;
  host.WaitAtEnd = false;
  InstallProgressHost(&host);
  TProgressDlg* d = host.Window();
  ShowCounter counter(d);
  ErrorState = 0;
  AbortFlag = false;
  d->AppearAfterMs = 1000000;
  host.ShowProgress("Calculation Progress", 0.0);
  EXPECT_NE(QApplication::overrideCursor(), nullptr);
  for (int i = 0; i < 3; ++i) {
    host.ShowProgress("Calculation Progress", 0.5);
    EXPECT_FALSE(host.AbortRequested());
  }
  host.HideProgress();
  EXPECT_EQ(counter.shows, 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  d->AppearAfterMs = 0;
  host.ShowProgress("Calculation Progress", 0.0);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(counter.shows, 1);
  host.HideProgress();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  InstallProgressHost(nullptr);
}

// The Warnings and Compiling windows stand over the main window and go with
// it; a main window made later gets them again, and the compiler no longer
// shows a view that has gone.
TEST(WindowsOverTheMainWindow, ComeAgainAfterTheMainWindowHasGone) {
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time);
    auto main = std::make_unique<ZorMainWindow>();
    main->show();
    ShowWarningsWindow();
    EXPECT_EQ(WarningsWindow().parentWidget(), main.get());
    EXPECT_TRUE(WarningsWindow().isVisible());
    auto* view = new TCompiling(main.get());
    InstallCompilingView(view);
    WarningsWindow().hide();
    main.reset();
    EXPECT_NE(&CompilingViewHost(), static_cast<CompilingView*>(view));
  }
}

// The progress window (and its "Calculations Completed" summary) stands
// centred on the main window each time it appears, wherever it stood before.
// A child window activated inside the main window, however it is activated,
// hears it after an edit left open in another child has ended: what it
// shows includes the edit.
TEST(WindowsOverTheMainWindow, AnOpenEditEndsBeforeAnotherChildHearsItIsActive) {
  class Recorder : public QWidget {
   public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    bool event(QEvent* e) override {
      if (e->type() == QEvent::WindowActivate) log_.push_back("activated");
      return QWidget::event(e);
    }
    std::vector<std::string>& log_;
  };
  class Cell : public QLineEdit {
   public:
    explicit Cell(std::vector<std::string>& log) : log_(log) {}
    void focusOutEvent(QFocusEvent* e) override {
      log_.push_back("stored " + text().toStdString());
      QLineEdit::focusOutEvent(e);
    }
    std::vector<std::string>& log_;
  };
  std::vector<std::string> log;
  ZorMainWindow main;
  auto* cell = new Cell(log);
  auto* plot = new Recorder(log);
  QMdiSubWindow* table = main.Area()->addSubWindow(cell);
  QMdiSubWindow* plots = main.Area()->addSubWindow(plot);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  main.Area()->setActiveSubWindow(table);
  cell->setFocus();
  QTest::keyClicks(cell, "42");
  log.clear();
  main.Area()->setActiveSubWindow(plots);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "stored 42");
  EXPECT_NE(std::find(log.begin(), log.end(), "activated"), log.end());
}

TEST(ProgressWindow, AppearsCentredOnTheMainWindow) {
  ZorMainWindow main;
  main.setGeometry(200, 150, 900, 600);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  TProgressDlg d(&main);
  for (int time = 0; time < 2; ++time) {
    d.move(0, 0);  // where a window manager left it, over the menu bar
    d.show();
    QApplication::processEvents();
    const QPoint centre = d.frameGeometry().center(), want = main.frameGeometry().center();
    EXPECT_LE(std::abs(centre.x() - want.x()), 2) << time;
    EXPECT_LE(std::abs(centre.y() - want.y()), 2) << time;
    d.hide();
  }
}

// A small dialog with a long title is as wide as its title needs, so that a
// window manager draws the title whole ("Change Window Size", not
// "Chang… w Size"); one with a short title keeps its size.
TEST(DialogTitles, ADialogIsWideEnoughForItsTitle) {
  InstallDialogTitleWidths();
  const struct {
    const char* title;
    bool fixed;
  } cases[] = {{"Change Window Size", false}, {"Diagram Grid Information", true}, {"Group Attributes", false}};
  for (const auto& c : cases) {
    TDlgForm d;
    d.setWindowTitle(c.title);
    auto* l = new QVBoxLayout(&d);
    l->addWidget(new QPushButton("OK"));
    if (c.fixed) d.setFixedSize(90, 60);
    d.show();
    QApplication::processEvents();
    EXPECT_GE(d.width(), TitleBarWidth(c.title)) << c.title;
    if (std::string(c.title) == "Change Window Size") SaveScreenshot(&d, "dialog_title_width");
  }
  QDialog small;
  small.setWindowTitle("OK");
  small.resize(400, 100);
  small.show();
  QApplication::processEvents();
  EXPECT_EQ(small.width(), 400);
}

// The title's width adds to what the dialog's layout needs and to the
// minimum the dialog asks for itself, never replaces them: made as small as
// it lets itself be (a window manager giving it its minimum size), a dialog
// with a short title still shows its long label whole, and one that set its
// own minimum keeps it.
TEST(DialogTitles, TheTitleWidthAddsToTheLayoutsAndTheDialogsOwnMinimum) {
  InstallDialogTitleWidths();
  for (const int own : {0, 600}) {
    SCOPED_TRACE(own);
    TDlgForm d;
    d.setWindowTitle("Find");
    auto* l = new QVBoxLayout(&d);
    auto* label = new QLabel("A label much wider than the dialog's short title needs");
    l->addWidget(label);
    if (own > 0) d.setMinimumWidth(own);
    for (int time = 0; time < 2; ++time) {
      d.show();
      QApplication::processEvents();
      d.resize(d.minimumSize());
      QApplication::processEvents();
      EXPECT_GE(label->width(), label->sizeHint().width()) << time;
      EXPECT_GE(d.width(), std::max(own, TitleBarWidth("Find"))) << time;
      d.hide();
    }
  }
}

TEST(CompilingWindow, CountsLinesAndOnlyNonModifierKeysCancel) {
  QtProgressHost host;
  InstallProgressHost(&host);
  TCompiling view;
  CompilingWindowModel& model = CompilingWindow();
  CompilingView* old = &CompilingViewHost();
  InstallCompilingView(&view);
  ResetAbortPolling();
  ErrorState = 0;
  model.AppearAfterMs = 0;  // a compile past its delay
  model.Show();
  ASSERT_TRUE(view.isVisible());
  // A long compile draws the first line, then at most one line per refresh
  // time, and the last line before the window goes.
  for (int line = 1; line <= 20000; ++line) model.Update(line);
  EXPECT_NE(view.LineL->text(), "20000");
  model.Hide();
  EXPECT_EQ(view.LineL->text(), "20000");
  model.RefreshMs = 0;
  model.Show();
  for (int line = 1; line <= 12; ++line) model.Update(line);
  EXPECT_EQ(view.LineL->text(), "12");
  SaveScreenshot(&view, "compiling");
  QTest::keyPress(&view, Qt::Key_Control);
  QTest::keyPress(&view, Qt::Key_Shift);
  model.Update(13);
  EXPECT_EQ(ErrorState, 0);
  QTest::keyClick(&view, Qt::Key_A);
  model.Update(14);
  EXPECT_EQ(ErrorState, kMsgCancelled);
  model.Hide();
  EXPECT_FALSE(view.isVisible());
  model.RefreshMs = 100;
  model.AppearAfterMs = kAppearAfterMs;
  InstallCompilingView(old);
  ErrorState = 0;
  AbortFlag = false;
  InstallProgressHost(nullptr);
}

// A compile that ends within the delay neither shows the Compiling window
// nor polls the screen (a poll lets every window redraw); one that goes on
// past it shows the line it has reached and polls from then on.
TEST(CompilingWindow, ACompileWithinTheDelayShowsNothingAndDoesNotPoll) {
  struct CountingView : CompilingView {
    int shows = 0, lines = 0;
    void ShowCompiling() override { ++shows; }
    void ShowLine(int) override { ++lines; }
  } view;
  struct CountingPolls : ProgressHost {
    int polls = 0;
    bool AbortRequested() override {
      ++polls;
      return false;
    }
  } polls;
  InstallProgressHost(&polls);
  CompilingView* old = &CompilingViewHost();
  InstallCompilingView(&view);
  CompilingWindowModel& model = CompilingWindow();
  ErrorState = 0;
  AbortFlag = false;
  model.AppearAfterMs = 1000000;
  model.Show();
  for (int line = 0; line <= 50; ++line) model.Update(line);
  model.Hide();
  EXPECT_EQ(view.shows, 0);
  EXPECT_EQ(view.lines, 0);
  EXPECT_EQ(polls.polls, 0);

  model.AppearAfterMs = 0;
  model.Show();
  model.Update(7);
  EXPECT_EQ(view.shows, 1);
  EXPECT_EQ(view.lines, 1);
  EXPECT_EQ(polls.polls, 1);
  model.Hide();
  model.AppearAfterMs = kAppearAfterMs;
  InstallCompilingView(old);
  InstallProgressHost(nullptr);
  EXPECT_EQ(ErrorState, 0);
}

TEST(ScreenHelpers, EditNumbersLinksAndChildWindows) {
  QLineEdit edit;
  edit.setText("0");
  double v = 5;
  EXPECT_FALSE(ReadEditNumber(&edit, v, 1, 0, 0));
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(edit.selectedText(), "0");
  edit.setText("0.25");
  EXPECT_TRUE(ReadEditNumber(&edit, v, 65, 0, 1));
  EXPECT_EQ(v, 0.25);

  EXPECT_EQ(ClassifyLink("https://example.org/x"), LinkKind::Web);
  EXPECT_EQ(ClassifyLink("mailto:someone@example.org"), LinkKind::Mail);
  EXPECT_EQ(ClassifyLink("file:///bin/sh"), LinkKind::Refused);
  EXPECT_EQ(ClassifyLink("javascript:alert(1)"), LinkKind::Refused);
  EXPECT_EQ(ClassifyLink("../../etc/passwd"), LinkKind::Refused);

  ZorMainWindow main;
  main.resize(600, 400);
  main.show();
  auto* w = new TGForm;
  main.AddChild(w, 3);
  EXPECT_EQ(WindowTable()[3], w);
  EXPECT_FALSE(w->ShownByProgram());
  w->Frame()->move(10, 2000);
  w->ShowInMainWindow();
  EXPECT_TRUE(w->ShownByProgram());
  EXPECT_TRUE(w->Frame()->isVisible());
  EXPECT_LE(w->Frame()->y(), main.Area()->viewport()->height() - 72);
  w->HideFromMainWindow();
  EXPECT_FALSE(w->ShownByProgram());
  EXPECT_FALSE(w->Frame()->isVisible());
  WindowTable()[3] = nullptr;

  CreateDisplayFonts(0, 1, 96);
  EXPECT_EQ(DisplayFonts().faceName, "MS Sans Serif");
  EXPECT_EQ(DisplayFonts().fonts[0].pixelSize(), 10);
  EXPECT_TRUE(DisplayFonts().fonts[2].italic());
  EXPECT_EQ(TextForFont("abD", 8, 0), QString::fromUtf8("αβΔ"));
}

TEST(OnScreen, WindowsAreMovedAndShrunkIntoTheArea) {
  const QRect area(0, 0, 1280, 1000);
  struct Case {
    QRect in, out;
  } cases[] = {
      {{100, 695, 640, 320}, {100, 680, 640, 320}},    // below the bottom: moved up
      {{-40, 10, 300, 200}, {0, 10, 300, 200}},        // left of the screen
      {{1200, 100, 300, 200}, {980, 100, 300, 200}},   // past the right edge
      {{10, 10, 300, 200}, {10, 10, 300, 200}},        // inside: kept
      {{50, 50, 2000, 1200}, {0, 0, 1280, 1000}},      // larger than the screen
  };
  for (const auto& c : cases) EXPECT_EQ(KeptInside(c.in, area), c.out) << c.in.y();
}

TEST(OnScreen, AToolWindowShownBelowTheScreenOpensInsideIt) {
  KeepWindowsOnScreen(*qApp);
  QWidget owner;
  auto* tool = new QWidget(&owner, Qt::Tool);
  tool->resize(640, 320);
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  tool->move(avail.x() + 20, avail.bottom() - 100);
  tool->show();
  EXPECT_TRUE(avail.contains(tool->frameGeometry())) << tool->frameGeometry().y();
  // A dialog wider than the screen is made to fit.
  QDialog wide;
  wide.resize(avail.width() + 200, 100);
  wide.move(avail.x(), avail.y() + 10);
  wide.show();
  EXPECT_TRUE(avail.contains(wide.frameGeometry())) << wide.frameGeometry().width();
  StopKeepingWindowsOnScreen(*qApp);
}

}  // namespace
}  // namespace zor

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
