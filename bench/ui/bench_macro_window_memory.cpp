// Resident memory of the windowed program while one macro run, played from
// the Macro window, makes and deletes a 100 x 3 Lookup table again and again
// (NEWLOOKUP, DELETELOOKUP): what a deleted table held is to be freed as the
// run goes on, not when it ends. The run starts inside an event of the loop,
// as a click on Play does, and the resident size (VmRSS) is read between its
// statements, at its 50th and at its last cycle.
//
// The counters: kb_per_cycle, the growth from the 50th to the last cycle
// over the cycles between (about 107 KB a cycle when each deleted table's
// window waited for the run's end), and target_kb_per_cycle. Qt runs
// offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <array>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/host.h"
#include "core/model.h"
#include "macros/macro_engine.h"
#include "macros/ui/macro_window.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/program_screen.h"

namespace {

using namespace zor;

// Resident set size of this process in KB (0 when not known).
long ResidentKb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      in >> kb;
      return kb;
    }
    in.ignore(1 << 12, '\n');
  }
  return 0;
}

// The run's screen, which reads the resident size between statements: at
// the 50th cycle and at the last.
class MeasuringScreen : public MacroHost {
 public:
  explicit MeasuringScreen(MacroHost& outer) : outer_(outer) {}
  int ShowMessageBox(const std::string& text, const std::array<std::string, 3>& captions) override {
    return outer_.ShowMessageBox(text, captions);
  }
  void PlayEventSound(int slot) override { outer_.PlayEventSound(slot); }
  void ProcessEvents() override {
    outer_.ProcessEvents();
    const int k = VariableIndexByName(MainBlock(), "N");
    const double n = k > 0 ? MainBlock().Var(k).Value : 0;
    if (n == 50 && atFifty == 0) atFifty = ResidentKb();
    last = ResidentKb();
  }
  void SelectMacroLine(int line) override { outer_.SelectMacroLine(line); }
  void Wait(int milliseconds) override { outer_.Wait(milliseconds); }
  long atFifty = 0, last = 0;

 private:
  MacroHost& outer_;
};

void BM_LookupTablesMadeAndDeletedInTheMacroWindow(benchmark::State& state) {
  const int cycles = static_cast<int>(state.range(0));
  const std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  const std::string path = folder + "/zor_bench_lookup_cycles.zmf";
  std::ofstream(path) << "N = 0\n"
                         "10: NEWLOOKUP 'L' ROWS=100 COLS=3\n"
                         "DELETELOOKUP 'L'\n"
                         "N = N + 1\n"
                         "IF N < "
                      << cycles << " THEN GOTO 10\n"
                                   "DONE = 1\n";
  MacroHost& outer = MacroScreen();
  MeasuringScreen screen(outer);
  InstallMacroHost(&screen);
  double perCycle = 0;
  for (auto _ : state) {
    TMacroWindow* w = OpenMacroWindow(path);
    QApplication::processEvents();
    bool done = false;
    QTimer::singleShot(0, [&] {
      w->PlayBClick();
      done = true;
    });
    while (!done) QApplication::processEvents(QEventLoop::AllEvents, 10);
    w->MacroMemo->document()->setModified(false);
    CloseMacroWindow(w);
    QApplication::processEvents();
    perCycle = static_cast<double>(screen.last - screen.atFifty) / (cycles - 50);
  }
  InstallMacroHost(&outer);
  state.counters["kb_per_cycle"] = perCycle;
  state.counters["target_kb_per_cycle"] = 5;
}
BENCHMARK(BM_LookupTablesMadeAndDeletedInTheMacroWindow)->Arg(250)->Unit(benchmark::kMillisecond)->Iterations(1);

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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
