// Redrawing a plot of four curves of 25,000 points into a 1600 x 1000 image,
// as the Plot window renders its picture (the same painter settings), so the
// figure is one redraw while a plot is dragged or resized. Qt runs
// offscreen; fonts are the system's.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "../plot_bench_tab.h"
#include "plots/draw/plot_draw.h"
#include "plots/ui/qpainter_plot_canvas.h"
#include "shell/program.h"

namespace {

using namespace zor;

void BM_PlotRedrawRaster(benchmark::State& state) {
  PlotTab tab = bench::LargeCurveTab();
  QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPlotCanvas canvas(p, true);
    DrawPlot(tab, canvas, PlotDrawOptions{});
  }
  state.counters["target_ms"] = 16;
}
BENCHMARK(BM_PlotRedrawRaster)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  zor::StartProgram();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
