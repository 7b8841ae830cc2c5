// The Find Minimum or Maximum dialog as a user meets it: chosen by mouse and
// keyboard, with a screenshot of each form (one and two degrees of freedom,
// the genetic panels, the table form) and the settings and run it leads to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <cmath>

#include "analyses/install.h"
#include "analyses/minmax/minmax.h"
#include "analyses/ui/analysis_dialogs.h"
#include "app/engine.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/stand_in_windows.h"
#include "app/child_windows.h"
#include "core/ui/when_modal.h"
#include "core/warning_list.h"
#include "windows/solution/solution_analyses.h"
#include "windows/solution/solution_window.h"
#include "windows/solution/ui/solution_form.h"
#include "analyses/minmax/ui/minmax_dialog_view.h"
#include "analyses/solve_table.h"
#include "core/macro_recorder.h"
#include "equations/solution_state.h"
#include "equations/varinfo_directive.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"
#include "core/ui/screenshot.h"
#include "core/ui/shown_text_test_support.h"
#include "core/ui/dialog_titles.h"

namespace zor {
namespace {

// Insists on exactly one exact match, so a missing or doubled name fails here. The click goes to
// the viewport because visualItemRect gives viewport coordinates. A failed ASSERT leaves this
// helper but not the calling test.
void ClickItem(QListWidget* list, const QString& text) {
  const auto found = list->findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  const QRect r = list->visualItemRect(found.front());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// Sends real key presses instead of calling setText, so textEdited fires and the model learns that
// the user typed the value.
void TypeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

// The six-hump camel function, a standard test for optimisers. Within these bounds it has two
// equal global minima of about -1.0316, so the tests check the value of f and not where x and y
// end up.
const char* kCamel =
    "f = (4 - 2.1*x^2 + x^4/3)*x^2 + x*y + (-4 + 4*y^2)*y^2\n"
    "$VarInfo x GUESS=1 LOWER=-3 UPPER=3\n$VarInfo y GUESS=1 LOWER=-2 UPPER=2\n";

class MinMaxDialogTest : public testing_support::EquationTextTest {
 protected:
  // The base fixture comes first; the recorder then catches the macro lines that an accepted
  // dialog writes.
  void SetUp() override {
    EquationTextTest::SetUp();
    ResetAllTables();
    InstallMacroRecorder(&recorder);
  }
  // Undoes SetUp in reverse. The recorder is a member of the fixture, so it must be uninstalled
  // before the fixture is destroyed.
  void TearDown() override {
    InstallMacroRecorder(nullptr);
    ActiveMinMaxLog().Close();
    ResetAllTables();
    EquationTextTest::TearDown();
  }
  // Compiles, applies the variable information and checks the free variables
  // as the command does before it opens the dialog.
  void Prepare(const std::string& text, bool table = false) {
    ASSERT_EQ(Compile(text), 0);
    // Guesses and bounds come from the $VarInfo lines, which need the compiled variables, so this
    // follows Compile.
    ReadVariableInfoComment(1);
    // For a table, the variables that its columns set are counted as well, because they use up
    // degrees of freedom.
    ASSERT_TRUE(CheckFreeVariables(table, table ? CountTableSetVariables(1) : 0)) << alerts.last_text;
  }
  int Var(const char* name) { return VariableIndexByName(MainBlock(), name); }
  CollectingMacroRecorder recorder;
};

TEST_F(MinMaxDialogTest, TwoFreeVariablesChosenByMouseAndKeyboardRunTheVariableMetricSearch) {
  Prepare(kCamel);
  MinMaxDialogModel m;
  // Activate must run before the dialog is built, since the constructor copies the model's fields
  // into the widgets.
  m.Activate(false);
  TMinMaxDlg dlg(m);
  ShowAndSaveScreenshot(&dlg, "minmax_dialog_two_variables");
  EXPECT_EQ(dlg.windowTitle(), "Find Minimum or Maximum");
  // One equation in f, x and y leaves 3 - 1 = 2 degrees of freedom, hence "Select 2".
  EXPECT_EQ(dlg.Select->text(), "Select 2");
  EXPECT_EQ(dlg.Label2->text(), "independent variables");
  EXPECT_EQ(dlg.Algorithm[0]->text(), "Conjugate Directions method");
  EXPECT_EQ(dlg.Algorithm[1]->text(), "Variable Metric method");
  for (int i = 2; i < 5; ++i) EXPECT_TRUE(dlg.Algorithm[i]->isVisible()) << i;
  EXPECT_EQ(dlg.TolV->text(), "1.000E-04");

  // The objective is chosen first, since it decides which variable the second list refuses.
  ClickItem(dlg.ListBox1, "f");
  ClickItem(dlg.ListBox2, "x");
  ClickItem(dlg.ListBox2, "y");
  EXPECT_EQ(dlg.ListBox2->selectedItems().size(), 2);
  // One too many: the earliest other selection (x) gives way; and the
  // objective is refused as a free variable.
  ClickItem(dlg.ListBox2, "f");
  // The click on f removed x to make room, and f was then refused as the objective, so y alone
  // remains.
  ASSERT_EQ(dlg.ListBox2->selectedItems().size(), 1);
  EXPECT_EQ(dlg.ListBox2->selectedItems().front()->text(), "y");
  ClickItem(dlg.ListBox2, "x");
  EXPECT_EQ(dlg.ListBox2->selectedItems().size(), 2);

  QTest::mouseClick(dlg.Algorithm[1], Qt::LeftButton);
  // Chosen to be larger than an unsigned 16-bit number can hold, for the check of the two stored
  // limits below.
  TypeInto(dlg.MaxItV, "70000");
  TypeInto(dlg.TolV, "abc");
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_NE(dlg.result(), QDialog::Accepted);  // the bad tolerance keeps it open
  EXPECT_EQ(m.Rejected, MinMaxDialogModel::Field::Tolerance);
  // The selected text shows that OKBtnClick led the user back to the refused field.
  EXPECT_EQ(dlg.TolV->selectedText(), "abc");
  TypeInto(dlg.TolV, "1E-6");
  // Space presses the button that has the focus, so the second OK goes by keyboard where the first
  // went by mouse.
  dlg.OKBtn->setFocus();
  QTest::keyClick(dlg.OKBtn, Qt::Key_Space);
  ASSERT_EQ(dlg.result(), QDialog::Accepted) << alerts.last_text;

  const MinMaxRec rec = LoadMinMaxRec();
  EXPECT_EQ(rec.ObjectiveVarNo, Var("f"));
  EXPECT_EQ(rec.NFree, 2);
  EXPECT_EQ(rec.MethodNo, kMethodVariableMetric);
  EXPECT_EQ(rec.CallLimit, 70000);
  // The short field stops at 65534 while CallLimit keeps the full 70000.
  EXPECT_EQ(rec.MaxCallsShort, 65534);
  EXPECT_DOUBLE_EQ(rec.Tolerance, 1e-6);
  // Exactly one line: the refused OK recorded nothing.
  ASSERT_EQ(recorder.lines.size(), 1u);
  EXPECT_EQ(recorder.lines[0], "MINIMIZE  /Method=VariableMetric f x y");

  // The run the command makes next reaches the published minimum.
  RunMinMax(0);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_NEAR(MainBlock().Var(Var("f")).Value, -1.0316284534898774, 1e-8);
}

TEST_F(MinMaxDialogTest, OpensLargeEnoughForEveryCaptionAndForm) {
  // The program widens dialogs to their titles: the dialog still opens at
  // least as large as its contents ask, in each form.
  InstallDialogTitleWidths();
  Prepare(kCamel);
  // One method for each form: 2 shows the call limit and tolerance, 3 the genetic sliders.
  for (const int method : {2, 3}) {
    SCOPED_TRACE(method);
    MinMaxDialogModel m;
    m.Activate(false);
    // Set before the dialog is built so that it opens in the form under test, without a click.
    m.Method = method;
    TMinMaxDlg dlg(m);
    dlg.show();
    // Lets the pending show and layout events finish before sizes are read.
    QApplication::processEvents();
    EXPECT_GE(dlg.width(), dlg.minimumSizeHint().width());
    EXPECT_GE(dlg.height(), dlg.minimumSizeHint().height());
    for (QWidget* w : {static_cast<QWidget*>(dlg.MinimizeB), static_cast<QWidget*>(dlg.Algorithm[0]),
                       static_cast<QWidget*>(dlg.MaxItLabel)})
      if (w->isVisible()) EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->metaObject()->className();
  }
}

TEST_F(MinMaxDialogTest, GeneticPanelsSwitchBetweenSlidersAndEdits) {
  Prepare(kCamel);
  MinMaxDialogModel m;
  m.Activate(false);
  TMinMaxDlg dlg(m);
  dlg.show();
  // Algorithm[2] is method 3, the genetic one; with two degrees of freedom it brings up the
  // genetic panels.
  QTest::mouseClick(dlg.Algorithm[2], Qt::LeftButton);
  EXPECT_TRUE(dlg.IndPanel->isVisible());
  EXPECT_FALSE(dlg.MaxItV->isVisible());
  EXPECT_EQ(dlg.IndividualsTB->value(), 5);   // 32 individuals
  EXPECT_EQ(dlg.GenerationsTB->value(), 4);   // 128 generations
  // Clicking the caption turns the slider position into text: position 5 becomes "32" in the edit.
  QTest::mouseClick(dlg.IndPanel, Qt::LeftButton);
  EXPECT_TRUE(dlg.IndEdit->isVisible());
  EXPECT_FALSE(dlg.IndividualsTB->isVisible());
  EXPECT_EQ(dlg.IndEdit->text(), "32");
  TypeInto(dlg.IndEdit, "40");
  // The partial state reaches the model as LogState 2, whose caption is checked next.
  dlg.LogFileCB->setCheckState(Qt::PartiallyChecked);
  EXPECT_EQ(dlg.LogFileCB->text(), "Log best points");
  ShowAndSaveScreenshot(&dlg, "minmax_dialog_genetic");
  // A population of one can never breed: the edit refuses it.
  TypeInto(dlg.IndEdit, "1");
  // Both variables are chosen before OK, so the selection is complete and the population is what
  // gets refused.
  ClickItem(dlg.ListBox2, "x");
  ClickItem(dlg.ListBox2, "y");
  dlg.LogFileCB->setCheckState(Qt::Unchecked);
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_EQ(m.Rejected, MinMaxDialogModel::Field::Individuals);
  TypeInto(dlg.IndEdit, "40");
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  ASSERT_EQ(dlg.result(), QDialog::Accepted) << alerts.last_text;
  EXPECT_EQ(LoadMinMaxRec().Individuals, -40);  // typed: kept negative
  // Generations was left on its slider at position 4, so it is stored as a positive 128, unlike
  // the typed population.
  EXPECT_EQ(LoadMinMaxRec().Generations, 128);
  EXPECT_EQ(recorder.lines.back(), "MINIMIZE  /Method=Genetic f x y");
}

TEST_F(MinMaxDialogTest, OneFreeVariableOffersTheTwoLineSearches) {
  // Stores a method meant for several variables before the model is activated, to see how the
  // one-variable form, which offers two methods, shows it.
  MinMaxRec r = LoadMinMaxRec();
  r.MethodNo = kMethodNelderMead;
  StoreMinMaxRec(r);
  // One equation in f and x leaves one degree of freedom. The guess of 7 lies outside 0 to 5 on
  // purpose; OK should move it to (0 + 5) / 2 = 2.5.
  Prepare("f = (x - 2)^2 + 1\n$VarInfo x GUESS=7 LOWER=0 UPPER=5\n");
  MinMaxDialogModel m;
  m.Activate(false);
  TMinMaxDlg dlg(m);
  ShowAndSaveScreenshot(&dlg, "minmax_dialog_one_variable");
  EXPECT_EQ(dlg.Label2->text(), "independent variable");
  EXPECT_EQ(dlg.Algorithm[0]->text(), "Golden Section search");
  EXPECT_EQ(dlg.Algorithm[1]->text(), "Quadratic Approximations");
  for (int i = 2; i < 5; ++i) EXPECT_FALSE(dlg.Algorithm[i]->isVisible()) << i;
  EXPECT_TRUE(dlg.Algorithm[1]->isChecked());  // a stored 4 shows as 2
  // The first list is not touched: the recorded command below names f, the objective the model
  // opened with.
  ClickItem(dlg.ListBox2, "x");
  QTest::mouseClick(dlg.MaximizeB, Qt::LeftButton);
  QTest::mouseClick(dlg.Algorithm[0], Qt::LeftButton);
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  ASSERT_EQ(dlg.result(), QDialog::Accepted);
  // The guess outside its bounds moved to their middle.
  EXPECT_DOUBLE_EQ(MainBlock().Var(Var("x")).Guess, 2.5);
  EXPECT_EQ(recorder.lines.back(), "MAXIMIZE  /Method=Golden f x");
}

TEST_F(MinMaxDialogTest, MissingBoundsAskAndKeepTheDialogOpen) {
  // No $VarInfo lines here, so neither x nor y has bounds set.
  Prepare("f = (x - 2)^2 + (y - 1)^2\n");
  MinMaxDialogModel m;
  m.Activate(false);
  TMinMaxDlg dlg(m);
  dlg.show();
  ClickItem(dlg.ListBox2, "x");
  ClickItem(dlg.ListBox2, "y");
  // Answers the question about setting bounds with No, so OK is refused and the dialog stays open.
  alerts.answer = kModalNo;
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(alerts.last_text,
            "The lower and upper bounds of each independent variable must be set.  Set bounds?");
  // A refused OK must leave no command in the macro.
  EXPECT_TRUE(recorder.lines.empty());
}

TEST_F(MinMaxDialogTest, TableFormOptimisesEveryRun) {
  // Compiled first because building the table needs the variable indexes. Prepare compiles the
  // same text again later, so the columns still name the same variables.
  ASSERT_EQ(Compile("f = (x - a)^2 + a\n$VarInfo x GUESS=0 LOWER=-10 UPPER=10\n"), 0);
  TableRec* t = NewParametricTable(5, {Var("a"), Var("x"), Var("f")}, "Table 1");
  // Fills column a with 1 to 5, one value for each run.
  for (int r = 1; r <= 5; ++r) t->SetCell(r, 1, r, true);
  // The run range is set before Activate, and the recorded command gives it back as /Rows=1..5.
  TableRuns().FirstRun = 1;
  TableRuns().LastRun = 5;
  // Three variables and one equation leave two degrees of freedom; the table sets a, so only x is
  // left to choose.
  Prepare("f = (x - a)^2 + a\n$VarInfo x GUESS=0 LOWER=-10 UPPER=10\n", true);
  MinMaxDialogModel m;
  m.Activate(true);
  TMinMaxDlg dlg(m);
  ShowAndSaveScreenshot(&dlg, "minmax_dialog_table");
  EXPECT_EQ(dlg.windowTitle(), "Minimize or Maximize Table  Table 1");
  EXPECT_TRUE(dlg.TableGroupBox->isVisible());
  // The column entered in the first run is no candidate.
  EXPECT_TRUE(dlg.ListBox2->findItems("a", Qt::MatchExactly).isEmpty());
  ClickItem(dlg.ListBox2, "x");
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  ASSERT_EQ(dlg.result(), QDialog::Accepted) << alerts.last_text;
  EXPECT_EQ(recorder.lines.back(), "MINIMIZETABLE  /Method=Quadratic /Table='Table 1'  /Rows=1..5  f x");

  // The program's start-up lets Min/Max optimise each run of the table.
  InstallMinMax();
  // The request carries just the table mode; the variables and the method come from the settings
  // that OK stored.
  SolveTableRequest rq;
  rq.MinMaxTableMode = true;
  SolveTable(rq);
  // Both hooks are cleared again so that they do not stay installed for later tests.
  InstallTableRunOptimizer(nullptr);
  InstallSolutionAnalyses(nullptr);
  // (x - a)^2 + a is smallest at x = a, where f = a. Since a equals the run number, run 3 must
  // show 3 in both columns.
  for (int r = 1; r <= 5; ++r) {
    EXPECT_NEAR(t->Cell(r, 2), r, 1e-4) << r;
    EXPECT_NEAR(t->Cell(r, 3), r, 1e-4) << r;
  }
}

// A table's name holding markup shows as written in the table form's labels.
TEST_F(MinMaxDialogTest, TableNamedWithMarkupShowsItsNameAsWritten) {
  // A label that accepted rich text would show this name as a heading reading "Pump OK".
  const char* kName = "<h1><u>Pump OK</u></h1>";
  ASSERT_EQ(Compile("f = (x - a)^2 + a\n$VarInfo x GUESS=0 LOWER=-10 UPPER=10\n"), 0);
  TableRec* t = NewParametricTable(3, {Var("a"), Var("x"), Var("f")}, kName);
  for (int r = 1; r <= 3; ++r) t->SetCell(r, 1, r, true);
  TableRuns().FirstRun = 1;
  TableRuns().LastRun = 3;
  Prepare("f = (x - a)^2 + a\n$VarInfo x GUESS=0 LOWER=-10 UPPER=10\n", true);
  MinMaxDialogModel m;
  m.Activate(true);
  TMinMaxDlg dlg(m);
  ShowAndSaveScreenshot(&dlg, "minmax_dialog_table_markup_name");
  // text() returns the string as it was set, however it is drawn, so this shows that the whole
  // name reached the label. The next check looks at how it is displayed.
  EXPECT_TRUE(dlg.TableIDBox->text().contains(kName));
  EXPECT_EQ(testing_support::ShownAsMarkup(&dlg, kName, "Pump OK"), std::vector<std::string>{});
  // Closes the dialog without running the table; this test is about its labels alone.
  dlg.reject();
}

// The main window's Calculate > Min/Max opens the dialog; its OK runs the
// search and the Solution window shows the optimum under the run's heading.
TEST(MinMaxMenu, CalculateMinMaxOpensTheDialogAndShowsTheOptimum) {
  // These hosts are locals whose addresses the program keeps, so they must stay alive until they
  // are uninstalled at the end of the test.
  PlainTextEditorHost editor;
  HeadlessAlertHost alerts;
  ModelWarningHost warnings;
  ProgramSetup setup;
  setup.Engine.Hosts.Editor = &editor;
  setup.Engine.Hosts.Alerts = &alerts;
  setup.Engine.Hosts.Warnings = &warnings;
  StartProgram(setup);
  QtAnalysesDialogs dialogs;
  InstallAnalysesDialogs(&dialogs);
  EngineSolutionListing listing;
  {
    // The windows live in an inner block, so they are destroyed before the hosts are taken away.
    MainFrame frame("ZOR", 1024);
    frame.resize(900, 620);
    auto* equations = new EquationsStandIn;
    editor.Attach(equations);
    frame.AddChildWindow(equations, kSlotEquations);
    auto* solution = new TSolutionForm;
    frame.AddChildWindow(solution, kSlotSolution);
    frame.show();
    // The equations are entered as text in the window, so the menu command has to compile them
    // itself, with no Prepare call to help.
    equations->EditorWidget()->setPlainText(QString::fromUtf8(kCamel));
    QAction* minmax = frame.Action("MinMax");
    ASSERT_NE(minmax, nullptr);
    EXPECT_TRUE(minmax->isEnabled());
    bool opened = false;
    // Must be set up before trigger, because exec blocks until the dialog closes. A failed ASSERT
    // leaves just the lambda, so opened stays false when another modal window, such as an alert,
    // comes up instead.
    WhenModal([&](QWidget* w) {
      auto* dlg = qobject_cast<TMinMaxDlg*>(w);
      ASSERT_NE(dlg, nullptr);
      opened = true;
      ClickItem(dlg->ListBox1, "f");
      ClickItem(dlg->ListBox2, "x");
      ClickItem(dlg->ListBox2, "y");
      QTest::mouseClick(dlg->Algorithm[4], Qt::LeftButton);  // DIRECT
      QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
    });
    minmax->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(opened) << alerts.last_text;
    EXPECT_TRUE(SolutionAvailable()) << alerts.last_text;
    EXPECT_TRUE(ChildWindows().IsShown(kSlotSolution));
    // The window heads the solution with the run's summary.
    ASSERT_NE(AnalysisResults().MinMax(), nullptr);
    const std::string heading = MinMaxSummaryLine(*AnalysisResults().MinMax());
    // rfind with position 0 looks at the start alone, so a result of 0 means that the heading
    // begins with this text.
    EXPECT_EQ(heading.rfind("Minimization of f(x,y)  ", 0), 0u) << heading;
    EXPECT_NE(heading.find("  DIRECT method"), std::string::npos) << heading;
    const std::string shown = listing.ListingText("\n");
    // The listing rounds the value: -1.03163 is shown as -1.032. The check after this one uses the
    // unrounded variable.
    EXPECT_NE(shown.find("f=-1.032"), std::string::npos) << shown;
    EXPECT_NEAR(MainBlock().Var(VariableIndexByName(MainBlock(), "f")).Value, -1.0316284534898774, 1e-5);
    // The window opens at its own size, the summary line whole in it.
    ASSERT_NE(solution->Frame(), nullptr);
    EXPECT_GE(solution->width(), 540);
    EXPECT_GE(solution->height(), 360);
    ShowAndSaveScreenshot(&frame, "minmax_solution");
  }
  // Removes every pointer to the locals above before they go out of scope, then resets the program
  // for the next test.
  InstallAnalysesDialogs(nullptr);
  InstallWarningHost(nullptr);
  InstallEditorHost(nullptr);
  InstallAlertHost(nullptr);
  ResetProgramState();
}

// A search that fails shows, as the console's status 1, its message: where
// no trial point solves, the Solution window is captioned "Last Iteration
// Values"; where the call limit ends the search short of its tolerance, it
// shows the best point found, captioned so.
TEST(MinMaxMenu, AFailedSearchShowsItsMessageUnderLastIterationValues) {
  struct Case {
    const char* name;
    const char* text;
    const char* calls;  // typed into "Max. function calls"
    const char* message;
    // True where the search ends with usable values, which decides the caption and whether a
    // solution is available.
    bool bestPoint;
  };
  // In the first case A*A would equal -1 - x^2, which is at most -1, so no real A exists at any
  // trial point. The second is Rosenbrock's function, a narrow curved valley. Its minimum at (1,
  // 1) is cut off by x <= 0.8, so the best allowed point is x = 0.8, y = 0.64 with f = 0.2^2 =
  // 0.04, too far to reach in 100 calls.
  const Case cases[] = {
      {"no trial point solves",
       "f = x^2 + y^2 + A\nA*A = -1 - x^2\n$VarInfo x GUESS=1 LOWER=-5 UPPER=5\n$VarInfo y GUESS=1 LOWER=-5 UPPER=5\n",
       "400", "The equations could not be solved at any trial point.", false},
      {"the call limit refused",
       "f = 100*(y - x^2)^2 + (1 - x)^2\n$VarInfo x GUESS=-1.2 LOWER=-2 UPPER=0.8\n"
       "$VarInfo y GUESS=1 LOWER=-2 UPPER=2\n",
       "100",
       "An optimum with the specified tolerance was not found within 100 function calls: the values are those "
       "of the best point found.",
       true},
  };
  // Each case starts and resets the whole program, so the second does not inherit a solution or
  // caption from the first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlainTextEditorHost editor;
    HeadlessAlertHost alerts;
    alerts.answer = kModalNo;  // the question to double the call limit
    ModelWarningHost warnings;
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    QtAnalysesDialogs dialogs;
    InstallAnalysesDialogs(&dialogs);
    {
      MainFrame frame("ZOR", 1024);
      frame.resize(900, 620);
      auto* equations = new EquationsStandIn;
      editor.Attach(equations);
      frame.AddChildWindow(equations, kSlotEquations);
      frame.AddChildWindow(new TSolutionForm, kSlotSolution);
      frame.show();
      equations->EditorWidget()->setPlainText(QString::fromUtf8(c.text));
      WhenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TMinMaxDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        ClickItem(dlg->ListBox1, "f");
        ClickItem(dlg->ListBox2, "x");
        ClickItem(dlg->ListBox2, "y");
        QTest::mouseClick(dlg->Algorithm[0], Qt::LeftButton);  // conjugate directions
        // Typing the limit also sets MaxCallsEdited through textEdited, as it would for a user.
        TypeInto(dlg->MaxItV, c.calls);
        QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
      });
      frame.Action("MinMax")->trigger();
      QApplication::processEvents();
      // Compares just the beginning, so the alert may go on after the expected message.
      EXPECT_EQ(alerts.last_text.rfind(c.message, 0), 0u) << alerts.last_text;
      EXPECT_EQ(alerts.last_kind, kAlertError);
      EXPECT_EQ(SolutionAvailable(), c.bestPoint);
      // The outcome counts as invalid in both cases, even where a best point is available to show.
      EXPECT_FALSE(LastMinMaxOutcome().valid);
      EXPECT_EQ(ChildWindows().Caption(kSlotSolution), c.bestPoint ? kBestPointCaption : "Last Iteration Values");
      if (c.bestPoint) {
        EXPECT_TRUE(ChildWindows().IsShown(kSlotSolution));
        const BlockRec& m = MainBlock();
        // Computes f again from the x and y left in the block. If f came from the best point but x
        // and y from the last trial, the two would not agree.
        const double x = m.Var(VariableIndexByName(m, "x")).Value, y = m.Var(VariableIndexByName(m, "y")).Value;
        EXPECT_DOUBLE_EQ(m.Var(VariableIndexByName(m, "f")).Value, 100 * (y - x * x) * (y - x * x) + (1 - x) * (1 - x));
      }
    }
    // Done in each pass, because the next one installs new hosts at the start of the loop body.
    InstallAnalysesDialogs(nullptr);
    InstallWarningHost(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
}

}  // namespace
}  // namespace zor
