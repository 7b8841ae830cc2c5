// A Min/Max search in the windowed program against the same search in the
// console, on one document: two free variables of an R134a state, water and
// ten array elements of property calls, and a routine that warns at every
// point. Three searches, as a user runs them: Nelder-Mead over the two
// variables (about 280 calls), the variable-metric search over them (about
// 110 calls) and over six variables, the two and four more of the same
// document (about 400 calls). The window's figure is the Calculate menu's
// Min/Max (the dialog answered with the stored settings), with the
// Solution, Arrays, Plot (a hot-wired plot of the arrays), Diagram,
// Computational Flow and Warnings windows open and the progress window in
// use, the windows let redraw afterwards; the console's is the command
// zor-cli minimize runs, with the console's headless hosts. Both compile the
// text, search and leave the solution at the optimum.
//
// The counters: window_us_per_call and console_us_per_call (median of the
// rounds: the time of the command over the calls of its search), the calls
// of each (they start from the values the last search left, so they may
// differ by a few), ratio = window / console per call and target_ratio.
// What the window adds is a cost per command (the Solution window and the
// others drawn with the result), not per call: a search of fewer calls
// shows a larger ratio. Qt runs offscreen; the search polls the screen once
// per 250 ms, and the same document driven through xdotool on Xvfb gave the
// same times within their noise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "analyses/install.h"
#include "analyses/minmax/minmax.h"
#include "analyses/minmax/minmax_rec.h"
#include "app/child_windows.h"
#include "app/commands.h"
#include "core/host.h"
#include "core/model.h"
#include "core/ui/qt_hosts.h"
#include "core/window_slots.h"
#include "plots/model/plot_list.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/program_screen.h"
#include "tables/table_model.h"
#include "windows/equations/ui/equations_window.h"

namespace {

using namespace zor;
using Clock = std::chrono::steady_clock;

// The document: T1 and P1 free, and z1..z4 in the objective, free in the
// six-variable search and set by an equation in the others.
std::string Document(bool sixFree) {
  std::string d =
      "$UnitSystem SI C kPa kJ mass\n"
      "FUNCTION w(x, k)\n"
      "  CALL WARNING('x = XXXF6', x)\n"
      "  w := x*k\n"
      "END\n"
      "h1 = Enthalpy(R134a, T=T1, P=P1)\n"
      "s1 = Entropy(R134a, T=T1, P=P1)\n"
      "v1 = Volume(R134a, T=T1, P=P1)\n"
      "h2 = Enthalpy(Water, T=T1+40, P=P1+100)\n"
      "DUPLICATE i=1,10\n"
      "  TT[i] = T1 + 2*i\n"
      "  hh[i] = Enthalpy(R134a, T=TT[i], P=P1)\n"
      "END\n"
      "g = w(T1, 1)\n"
      "f = (h1 - 286.04)^2 + 1e4*(s1 - 1.05118)^2 + 1e3*(v1 - 0.0806287)^2 + h2/1e6 + "
      "sum(hh[i], i=1,10)/1e6 + 0*g + (z1 - 1)^2 + (z2 - 2)^2 + (z3 - 3)^2 + (z4 - 4)^2\n"
      "$VarInfo T1 GUESS=30 LOWER=10 UPPER=80\n"
      "$VarInfo P1 GUESS=250 LOWER=100 UPPER=600\n";
  for (int k = 1; k <= 4; ++k) {
    const std::string z = "z" + std::to_string(k);
    d += sixFree ? "$VarInfo " + z + " GUESS=0 LOWER=-10 UPPER=10\n" : z + " = " + std::to_string(k) + "\n";
  }
  return d + "$Arrays On\n";
}

struct SearchCase {
  int method;
  bool sixFree;
};
const SearchCase kCases[] = {{kMethodNelderMead, false}, {kMethodVariableMetric, false}, {kMethodVariableMetric, true}};

MinimizeRequest Request(const SearchCase& c) {
  MinimizeRequest q;
  q.objective = "f";
  q.freeVariables = {"T1", "P1"};
  if (c.sixFree) q.freeVariables.insert(q.freeVariables.end(), {"z1", "z2", "z3", "z4"});
  q.method = c.method;
  q.tolerance = 1e-9;
  q.callLimit = 1000;
  return q;
}

double Seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

WindowedScreen* g_screen = nullptr;

// The window's hosts stand while the console's are swapped in.
struct ConsoleHosts {
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  EditorHost* windowEditor = &Editor();
  AlertHost* windowAlerts = &Alerts();
  WarningHost* windowWarnings = &Warnings();
  ProgressHost* windowProgress = &Progress();
  explicit ConsoleHosts(const std::string& text) {
    editor.SetText(text);
    InstallEditorHost(&editor);
    InstallAlertHost(&alerts);
    InstallWarningHost(&warnings);
    InstallProgressHost(nullptr);
  }
  ~ConsoleHosts() {
    InstallEditorHost(windowEditor);
    InstallAlertHost(windowAlerts);
    InstallWarningHost(windowWarnings);
    InstallProgressHost(windowProgress);
  }
};

// A plot of the arrays that follows each solution, as a user keeps one.
void AddArraysPlot() {
  PlotTab tab;
  tab.H0 = 100, tab.HMax = 500, tab.V0 = 400, tab.VMax = 100;
  PlotCurve c;
  c.NPts = 10, c.TableNo = kTableArrays, c.PlotTableID = 1;
  c.AxisName = {"TT[i]", "hh[i]"};
  c.FirstRun = 1, c.LastRun = 10, c.HotWire = true, c.PlotAllRowsinTable = true;
  c.XScale = c.YScale = 1, c.PlotNo = 1, c.MinV = {0, 200}, c.MaxV = {150, 400};
  tab.Curves.push_back(c);
  Plots().Tabs.clear();
  Plots().Tabs.push_back(tab);
}

void BM_MinMaxWindowAgainstConsole(benchmark::State& state) {
  // The document typed into the Equations window and searched once, so that
  // every result window has something to show; then the windows opened.
  QPlainTextEdit* ed = g_screen->Equations().MainEditor();
  const SearchCase& searchCase = kCases[state.range(0)];
  const std::string text = Document(searchCase.sixFree);
  const MinimizeRequest request = Request(searchCase);
  QTextCursor cursor(ed->document());
  cursor.select(QTextCursor::Document);
  cursor.insertText(QString::fromStdString(text));
  QApplication::processEvents();
  HeadlessAlertHost alerts;
  InstallAlertHost(&alerts);
  // The summary of the progress window does not wait for Continue.
  QtProgressHost progress;
  progress.WaitAtEnd = false;
  InstallProgressHost(&progress);
  // The dialog's OK with the settings the request stores.
  InstallAnalysesDialogs(nullptr);
  if (!PrepareMinMax(request)) {
    state.SkipWithError(("the search could not start: " + alerts.last_text).c_str());
    return;
  }
  Commands().Run("MinMax");
  AddArraysPlot();
  for (int slot : {kSlotSolution, kSlotArrays, kSlotPlot, kSlotDiagram, kSlotCompFlow}) ChildWindows().ShowChild(slot);
  Windows().ShowWindow("Warnings");
  QApplication::processEvents();

  std::vector<double> window, console, ratios;
  int windowCalls = 0, consoleCalls = 0;
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) {
      auto a = Clock::now();
      Commands().Run("MinMax");
      QApplication::processEvents();
      const double w = Seconds(a);
      windowCalls = LoadMinMaxRec().CallCount;
      double c = 0;
      {
        ConsoleHosts hosts(text);
        a = Clock::now();
        if (!MinimizeCommand(request)) {
          state.SkipWithError(("the console's search failed: " + hosts.alerts.last_text).c_str());
          return;
        }
        c = Seconds(a);
      }
      consoleCalls = LoadMinMaxRec().CallCount;
      if (windowCalls < 1 || consoleCalls < 1) {
        state.SkipWithError("a search made no calls");
        return;
      }
      // The two start from the values the last search left, so their calls
      // may differ by a few: the ratio is of the times per call.
      window.push_back(w / windowCalls);
      console.push_back(c / consoleCalls);
      ratios.push_back((w / windowCalls) / (c / consoleCalls));
    }
  }
  InstallProgressHost(nullptr);
  InstallAlertHost(nullptr);
  state.counters["window_us_per_call"] = Median(window) * 1e6;
  state.counters["console_us_per_call"] = Median(console) * 1e6;
  state.counters["window_calls"] = windowCalls;
  state.counters["console_calls"] = consoleCalls;
  state.counters["ratio"] = Median(ratios);
  state.counters["target_ratio"] = 1.5;
}
// 0: Nelder-Mead over two variables; 1: variable metric over two; 2: over six.
BENCHMARK(BM_MinMaxWindowAgainstConsole)
    ->ArgName("search")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  WindowedScreen screen("ZOR");
  ProgramSetup setup;
  setup.Screen = &screen;
  StartProgram(setup);
  screen.Frame().resize(1200, 800);
  screen.Frame().show();
  QApplication::processEvents();
  g_screen = &screen;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_screen = nullptr;
  return 0;
}
