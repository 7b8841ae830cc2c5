// Saving and opening a binary document of the size a large study reaches:
// 500 equations (solved, so the variables are stored with their values), a
// Parametric table of 10,000 runs by 10 columns and three plot tabs of four
// 10,000-point curves each. The figures are one SaveDocument and one
// ReadDocumentFile of that document, as the File menu runs them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "documents/doc_io.h"
#include "documents/doc_reset.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/names.h"
#include "plot_bench_tab.h"
#include "plots/model/plot_list.h"
#include "tables/table_model.h"

namespace {

using namespace zor;
namespace fs = std::filesystem;

struct LargeDocument {
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  fs::path dir;
  std::string path;
  size_t bytes = 0;

  LargeDocument() {
    InstallEditorHost(&editor);
    InstallAlertHost(&alerts);
    InstallWarningHost(&warnings);
    ResetDocument();
    dir = fs::temp_directory_path() / ("zor_bench_doc_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    path = (dir / "LARGE.ZOR").string();
    std::string text = "x1 = 1.5\n";
    for (int i = 2; i <= 500; ++i)
      text += "x" + std::to_string(i) + " = x" + std::to_string(i - 1) + " + sin(" + std::to_string(i) +
              ") \"step " + std::to_string(i) + "\"\n";
    editor.SetText(text);
    CompileOnly = false;
    ErrorState = 0;
    CompileEquations(false, true);
    std::vector<int> vars;
    for (int c = 1; c <= 10; ++c) vars.push_back(VariableIndexByName(MainBlock(), "x" + std::to_string(c)));
    TableRec* t = NewParametricTable(10000, vars, "Table 1");
    for (int r = 1; r <= 10000; ++r)
      for (int c = 1; c <= 10; ++c) t->SetCell(r, c, r * 0.001 + c * 1.25, c == 1);
    for (int k = 0; k < 3; ++k) Plots().Tabs.push_back(bench::LargeCurveTab(10000));
    Plots().Current = 0;
  }
  ~LargeDocument() {
    ResetDocument();
    fs::remove_all(dir);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    InstallWarningHost(nullptr);
  }
};

void BM_SaveLargeDocument(benchmark::State& state) {
  LargeDocument d;
  for (auto _ : state)
    if (!SaveDocument(d.path)) state.SkipWithError(d.alerts.last_text.c_str());
  state.counters["file_MB"] = static_cast<double>(fs::file_size(d.path)) / 1e6;
  state.counters["target_ms"] = 50;
}
BENCHMARK(BM_SaveLargeDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenLargeDocument(benchmark::State& state) {
  LargeDocument d;
  if (!SaveDocument(d.path)) {
    state.SkipWithError(d.alerts.last_text.c_str());
    return;
  }
  for (auto _ : state)
    if (!ReadDocumentFile(false, d.path)) state.SkipWithError(d.alerts.last_text.c_str());
  state.counters["file_MB"] = static_cast<double>(fs::file_size(d.path)) / 1e6;
  state.counters["target_ms"] = 50;
}
BENCHMARK(BM_OpenLargeDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
