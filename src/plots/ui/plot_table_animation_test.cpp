// An animated Solve Table run over five runs with the Plot window showing a
// hot-wired curve of the table: at every run the curve takes the new row and
// the red marker sits on the point of the run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtTest/QTest>
#include <memory>

#include "analyses/solve_table.h"
#include "app/child_windows.h"
#include "shell/ui/main_frame.h"
#include "core/ui/screenshot.h"
#include "plots/draw/plot_draw.h"
#include "plots/model/plot_list.h"
#include "plots/ui/animation_panel.h"
#include "plots/ui/plot_form.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"
#include "shell/program.h"

namespace zor {
namespace {

// The Diagram side of an animation: records where the markers were at each
// run and keeps a picture of run 3.
class MarkerWatcher : public AnimationHost {
 public:
  bool StopDown() override { return false; }
  bool Loop() override { return false; }
  // Seven is returned on each query, and together with Loop and StopDown answering false nothing
  // in this host asks the run to repeat or to stop early.
  int Interval() override { return 7; }  // every run drawn
  // Text and markers are pushed once per call, so both vectors share an index. A missing overlay
  // adds an empty list instead of skipping the run, which makes the size check in the test fail
  // for exactly that run.
  void ShowRunText(const std::string& text) override {
    runs.push_back(text);
    RunMarkerOverlay* m = RunMarkersOf(form);
    markers.push_back(m != nullptr ? m->Markers() : std::vector<CanvasPoint>{});
    if (text == "Run 3") {
      EXPECT_TRUE(SaveScreenshot(form, "plot_table_animation_run3"));
    }
  }
  // Not owned, and it must be set before the run starts, because ShowRunText hands it to
  // RunMarkersOf.
  TPlotForm* form = nullptr;
  std::vector<std::string> runs;
  std::vector<std::vector<CanvasPoint>> markers;

};

class PlotTableAnimation : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    StartProgram();
    EquationTextTest::SetUp();
    ResetAllTables();
    TableRuns() = TableRunChoices{};
    Plots().DisposeAll();
  }
  // The window goes first, while the plots it shows still exist. The installed host is a local of
  // the test body and is already gone here, so its pointer has to be cleared, also after an ASSERT
  // that left the test early.
  void TearDown() override {
    frame.reset();
    Plots().DisposeAll();
    InstallAnimationHost(nullptr);
    ResetAllTables();
    EquationTextTest::TearDown();
  }
  std::unique_ptr<MainFrame> frame;
};

TEST_F(PlotTableAnimation, MarkerSitsOnTheRunsPoint) {
  ASSERT_EQ(Compile("y = x^2"), 0);
  TableRec* t = NewParametricTable(5, {VariableIndexByName(MainBlock(), "x"), VariableIndexByName(MainBlock(), "y")},
                                   "Table 1");
  // Column 1 holds x = 1 to 5, so solving y = x^2 must give 1, 4, 9, 16 and 25.
  for (int r = 1; r <= 5; ++r) t->SetCell(r, 1, r, true);

  frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(1000, 720);
  TPlotForm* form = AttachPlotWindow(frame.get());
  frame->show();
  PlotTab& tab = Plots().CreateTab();
  PlotCurve c;
  c.TableNo = 1;
  c.PlotTableID = t->ID;
  c.HotWire = true;
  c.AxisVar = {static_cast<int16_t>(VariableIndexByName(MainBlock(), "x")),
               static_cast<int16_t>(VariableIndexByName(MainBlock(), "y"))};
  c.FirstRun = 1;
  c.LastRun = 5;
  c.AxisName = {"x", "y"};
  c.NPts = 5;
  c.X = {1, 2, 3, 4, 5};
  // The zeros differ from all five solved values, so a correct Y afterwards can only come from the
  // run.
  c.Y = {0, 0, 0, 0, 0};
  c.MinV = {0, 0};
  // The axes run to 6 and 30, which keeps even the last point (5, 25) inside the plot.
  c.MaxV = {6, 30};
  c.Interval = {1, 5};
  c.Style = {3, 3};
  c.PlotDigits = {3, 3};
  c.ColorNo = 4, c.LineNo = 1, c.SymbolNo = 1, c.SymbolSize = 6, c.PlotNo = 1;
  tab.Curves.push_back(c);
  Plots().Select(0);
  ChildWindows().ShowChild(kSlotPlot);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  form->ShowTab(0);
  QApplication::processEvents();

  MarkerWatcher watcher;
  watcher.form = form;
  InstallAnimationHost(&watcher);
  SolveTableRequest rq;
  rq.DiagramAnimating = true;
  SolveTable(rq);
  ASSERT_EQ(watcher.runs.size(), 5u);
  const PlotTab& shown = Plots().Tabs[0];
  // Run 3, for example, is read from markers[2] and must sit on the pixel of (3, 9). The size is
  // asserted first because m[0] needs an element.
  for (int run = 1; run <= 5; ++run) {
    const auto& m = watcher.markers[static_cast<size_t>(run - 1)];
    ASSERT_EQ(m.size(), 1u) << run;
    EXPECT_EQ(m[0].x, MapToPixel(shown, shown.Curves[0], 1, run)) << run;
    EXPECT_EQ(m[0].y, MapToPixel(shown, shown.Curves[0], 2, run * run)) << run;
  }
  // Index 4 is run 5.
  EXPECT_DOUBLE_EQ(shown.Curves[0].Y[4], 25);
}

}  // namespace
}  // namespace zor
