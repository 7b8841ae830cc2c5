// Min/Max and Uncertainty Propagation from the Calculate menu as a new user
// meets them, on a Rankine cycle with a turbine efficiency: the dialogs are
// answered by mouse, the real progress window runs, and the Solution window
// shows the results. Screenshots of the Min/Max and the uncertainty results.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <cmath>
#include <string>

#include "analyses/install.h"
#include "analyses/minmax/minmax.h"
#include "analyses/minmax/minmax_rec.h"
#include "analyses/minmax/ui/minmax_dialog_view.h"
#include "analyses/ui/analysis_dialogs.h"
#include "app/child_windows.h"
#include "core/host.h"
#include "core/model.h"
#include "core/text_measure.h"
#include "core/ui/progress_window.h"
#include "core/ui/qt_hosts.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "core/warning_list.h"
#include "equations/solution_state.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/stand_in_windows.h"
#include "windows/solution/solution_analyses.h"
#include "windows/solution/solution_window.h"
#include "windows/solution/ui/solution_form.h"

namespace zor {
namespace {

// Problem A: a Rankine cycle with a turbine efficiency of 0.85 (10 kPa and
// 8000 kPa, 500 C, 20 kg/s). The high pressure is given by kHighPressure.
const char* kRankine =
    "$UnitSystem SI C kPa kJ mass\n"
    "P_lo = 10 [kPa]\nT_3 = 500 [C]\neta_t = 0.85\nm_dot = 20 [kg/s]\n"
    "h_1 = Enthalpy(Steam_IAPWS, P=P_lo, x=0)\nv_1 = Volume(Steam_IAPWS, P=P_lo, x=0)\n"
    "w_p = v_1*(P_hi - P_lo)*convert(m^3-kPa/kg, kJ/kg)\nh_2 = h_1 + w_p\n"
    "h_3 = Enthalpy(Steam_IAPWS, T=T_3, P=P_hi)\ns_3 = Entropy(Steam_IAPWS, T=T_3, P=P_hi)\n"
    "h_4s = Enthalpy(Steam_IAPWS, P=P_lo, s=s_3)\nh_4 = h_3 - eta_t*(h_3 - h_4s)\n"
    "W_net = m_dot*((h_3 - h_4) - w_p)\nQ_in = m_dot*(h_3 - h_2)\neta_th = W_net/Q_in\n";
const char* kHighPressure = "P_hi = 8000 [kPa]\n";

void ClickItem(QListWidget* list, const QString& text) {
  const auto found = list->findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  if (found.front()->isSelected()) return;  // chosen already (kept from an earlier run)
  list->scrollToItem(found.front());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
}

// Watches the progress window and answers its end-of-run Continue, counting
// how often it asked.
class ContinueClicker {
 public:
  ContinueClicker() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::allWidgets()) {
        auto* p = qobject_cast<TProgressDlg*>(w);
        if (p == nullptr || !p->isVisible() || !p->Continue->isVisible() || p->HitContinue) continue;
        // One end of a run (its end time) may see more than one click.
        if (p->EndTick != lastEnd_) ++asked;
        lastEnd_ = p->EndTick;
        summary += p->windowTitle().toStdString() + ": " + p->Summary->text().toStdString() + "; ";
        elapsed = p->seconds->text().toStdString();
        objective = (p->MinMaxVar->text() + p->MinMaxVal->text()).toStdString();
        // The summary carries the count: the running function-call line goes.
        callLineShown = callLineShown || p->FuncCallsV->isVisible();
        if (p->Grid->rowCount() > 0 && p->Grid->columnCount() == 3)
          firstRow = (p->Grid->item(0, 0)->text() + "|" + p->Grid->item(0, 1)->text() + "|" +
                      p->Grid->item(0, 2)->text()).toStdString();
        SaveScreenshot(p, "minmax_progress_done");
        QTest::mouseClick(p->Continue, Qt::LeftButton);
      }
    });
    timer_.start(5);
  }
  int asked = 0;
  bool callLineShown = false;
  std::string summary, elapsed, objective, firstRow;

 private:
  QTimer timer_;
  int64_t lastEnd_ = -1;
};

class AnalysesSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    InstallProgressHost(&progress);
    InstallAnalysesDialogs(&dialogs);
    frame = std::make_unique<MainFrame>("ZOR", 1024);
    frame->resize(1000, 700);
    equations = new EquationsStandIn;
    editor.Attach(equations);
    frame->AddChildWindow(equations, kSlotEquations);
    solution = new TSolutionForm;
    frame->AddChildWindow(solution, kSlotSolution);
    frame->show();
  }
  void TearDown() override {
    frame.reset();
    InstallAnalysesDialogs(nullptr);
    InstallProgressHost(nullptr);
    InstallWarningHost(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  VariableRec& Var(const char* name) { return MainBlock().Var(VariableIndexByName(MainBlock(), name)); }

  PlainTextEditorHost editor;
  HeadlessAlertHost alerts;
  ModelWarningHost warnings;
  QtProgressHost progress;
  QtAnalysesDialogs dialogs;
  EngineSolutionListing listing;
  std::unique_ptr<MainFrame> frame;
  EquationsStandIn* equations = nullptr;
  TSolutionForm* solution = nullptr;
};

TEST_F(AnalysesSession, MinMaxOnTheRankineCycleAsksToContinueOnceAtTheEnd) {
  constexpr int kReadingMs = 800;
  equations->EditorWidget()->setPlainText(QString::fromUtf8(kRankine));
  frame->Action("CheckFormat")->trigger();
  QApplication::processEvents();
  ASSERT_GT(VariableIndexByName(MainBlock(), "P_hi"), 0) << alerts.last_text;
  VariableRec& p = Var("P_hi");
  p.Guess = 10000;
  p.Lower = 8000;
  p.Upper = 20000;

  ContinueClicker clicker;
  bool opened = false;
  WhenModal([&](QWidget* w) {
    auto* dlg = qobject_cast<TMinMaxDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    opened = true;
    ClickItem(dlg->ListBox1, "W_net");
    ClickItem(dlg->ListBox2, "P_hi");
    QTest::mouseClick(dlg->MaximizeB, Qt::LeftButton);
    QTest::qWait(kReadingMs);  // the user reads the dialog
    QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
  });
  QElapsedTimer wall;
  wall.start();
  frame->Action("MinMax")->trigger();
  QApplication::processEvents();
  const int64_t wallMs = wall.elapsed();
  ASSERT_TRUE(opened) << alerts.last_text;
  ASSERT_TRUE(SolutionAvailable()) << alerts.last_text;

  // One end-of-run summary for the whole search, timed by the search.
  EXPECT_EQ(clicker.asked, 1) << clicker.summary;
  EXPECT_FALSE(clicker.callLineShown);
  EXPECT_NE(clicker.summary.find("equations in"), std::string::npos) << clicker.summary;
  // The summary counts the objective evaluations of the whole search.
  const std::string calls = " - " + std::to_string(LoadMinMaxRec().CallCount) + " iterations; ";
  EXPECT_GT(LoadMinMaxRec().CallCount, 1);
  EXPECT_NE(clicker.summary.find(calls), std::string::npos) << clicker.summary << " / expected" << calls;
  // The window shows the objective's best value and the independent
  // variable with its value and best value.
  EXPECT_EQ(clicker.objective.rfind("W_net = ", 0), 0u) << clicker.objective;
  EXPECT_GT(clicker.objective.size(), 9u) << clicker.objective;
  EXPECT_EQ(clicker.firstRow.rfind("P_hi|", 0), 0u) << clicker.firstRow;
  EXPECT_NE(clicker.firstRow.back(), '|') << clicker.firstRow;
  const double shownSeconds = std::atof(clicker.elapsed.c_str());
  EXPECT_LE(shownSeconds, wall.elapsed() / 1000.0 + 0.2) << clicker.elapsed;

  // The optimum lies inside the bounds: above it the wetter turbine exit
  // costs more work than the higher pressure gains.
  EXPECT_NEAR(p.Value, 14436, 300);
  EXPECT_NEAR(Var("W_net").Value, 21822, 5);
  ASSERT_NE(AnalysisResults().MinMax(), nullptr);
  EXPECT_EQ(MinMaxSummaryLine(*AnalysisResults().MinMax()).rfind("Maximization of W_net(P_hi)", 0), 0u);
  EXPECT_TRUE(ChildWindows().IsShown(kSlotSolution));
  // The Solution window times the whole search as it times a Solve, from
  // its compile to its end, without the time the dialog was open or the
  // summary waited.
  FixedPitchMeasure measure;
  PageOptions page;
  page.measure = &measure;
  std::string timeLine;
  for (const DisplayOp& op : SolutionModel().Layout(page).ops)
    if (op.kind == DisplayOp::Text && op.text.rfind("Calculation time = ", 0) == 0) timeLine = op.text;
  ASSERT_FALSE(timeLine.empty());
  EXPECT_EQ(timeLine.substr(timeLine.size() - 5), " sec.") << timeLine;
  const double timed = std::atof(timeLine.c_str() + std::string("Calculation time = ").size());
  EXPECT_GE(timed + 0.1, shownSeconds) << timeLine << " and the search " << clicker.elapsed;
  EXPECT_LE(timed, (wallMs - kReadingMs) / 1000.0 + 0.05) << timeLine << " of " << wallMs << " ms";
  solution->Frame()->setGeometry(10, 10, 700, 560);
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(frame.get(), "minmax_rankine_solution"));
}

// A search that ends within the progress window's delay, its summary not
// waiting for Continue (as in a macro's run): the window never shows, and
// the Solution window shows the optimum with Windows > Solution enabled. An
// edit before the next Min/Max is compiled: the optimum moves with it.
TEST_F(AnalysesSession, AShortMinMaxShowsNoProgressWindowAndTheOptimum) {
  progress.WaitAtEnd = false;
  TProgressDlg* window = progress.Window();
  window->AppearAfterMs = 1000000;
  int shows = 0;
  struct ShowCounter : QObject {
    int& n;
    explicit ShowCounter(int& count) : n(count) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Show) ++n;
      return false;
    }
  } counter(shows);
  window->installEventFilter(&counter);
  WhenModal([&](QWidget* w) {
    auto* dlg = qobject_cast<TMinMaxDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    ClickItem(dlg->ListBox1, "y");
    ClickItem(dlg->ListBox2, "x");
    QTest::mouseClick(dlg->MinimizeB, Qt::LeftButton);
    QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
  });
  const char* text = "y = (x - a)^2 + 1\na = %d\n$VarInfo x GUESS=0 LOWER=-10 UPPER=10\n";
  equations->EditorWidget()->setPlainText(QString::asprintf(text, 3));
  frame->Action("MinMax")->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(SolutionAvailable()) << alerts.last_text;
  EXPECT_NEAR(Var("x").Value, 3, 1e-3);
  EXPECT_NEAR(Var("y").Value, 1, 1e-6);
  EXPECT_TRUE(ChildWindows().IsShown(kSlotSolution));
  EXPECT_TRUE(frame->Action("ShowSolution")->isEnabled());
  EXPECT_EQ(shows, 0);
  EXPECT_FALSE(window->isVisible());

  equations->EditorWidget()->setPlainText(QString::asprintf(text, 5));
  WhenModal([&](QWidget* w) {
    auto* dlg = qobject_cast<TMinMaxDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
  });
  frame->Action("MinMax")->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(SolutionAvailable()) << alerts.last_text;
  EXPECT_NEAR(Var("x").Value, 5, 1e-3);
  EXPECT_TRUE(ChildWindows().IsShown(kSlotSolution));
  EXPECT_EQ(shows, 0);
  window->removeEventFilter(&counter);
}

TEST_F(AnalysesSession, UncertaintyPropagationShowsThePlusMinusListing) {
  equations->EditorWidget()->setPlainText(QString::fromUtf8(std::string(kRankine) + kHighPressure));
  frame->Action("CheckFormat")->trigger();
  QApplication::processEvents();
  ASSERT_GT(VariableIndexByName(MainBlock(), "eta_t"), 0) << alerts.last_text;
  Uncertainties() = UncertaintyLists{};  // no choice kept from an earlier propagation
  Var("eta_t").Uncertainty = 0.02;
  Var("P_hi").Uncertainty = 100;
  Var("T_3").Uncertainty = 5;

  ContinueClicker clicker;
  bool opened = false;
  WhenModal([&](QWidget* w) {
    auto* dlg = qobject_cast<TUncert*>(w);
    ASSERT_NE(dlg, nullptr);
    opened = true;
    ClickItem(dlg->ListBox1, "W_net");
    ClickItem(dlg->ListBox1, "eta_th");
    for (const char* m : {"eta_t", "P_hi", "T_3"}) ClickItem(dlg->ListBox2, m);
    SaveScreenshot(dlg, "uncertainty_rankine_dialog");
    QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
  });
  frame->Action("Uncertainty")->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(opened) << alerts.last_text;
  ASSERT_TRUE(SolutionAvailable()) << alerts.last_text;

  const UncertaintyResultsView* u = AnalysisResults().Uncertainty();
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->calculated.size(), 2u);
  EXPECT_EQ(u->measured.size(), 3u);
  EXPECT_NEAR(Var("W_net").Uncertainty, 523, 15);
  const std::string shown = listing.ListingText("\n");
  EXPECT_NE(shown.find("W_net=21"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\u00B1"), std::string::npos) << shown;
  ASSERT_TRUE(ChildWindows().IsShown(kSlotSolution));
  ASSERT_GE(solution->TabBar()->count(), 2);
  EXPECT_EQ(solution->TabBar()->tabText(0).toStdString(), "Uncertainty Results");
  solution->Frame()->setGeometry(10, 10, 760, 600);
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(frame.get(), "uncertainty_rankine_results"));

  // The next solve lists the plain solution again.
  frame->Action("Solve")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(AnalysisResults().Uncertainty(), nullptr);
}

}  // namespace
}  // namespace zor
