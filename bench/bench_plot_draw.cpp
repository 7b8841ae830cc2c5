// Redrawing a plot of four curves of 25,000 points onto the abstract canvas:
// the drawing code's own cost (mapping, clipping, ticks, numbers), with a
// canvas that only counts what it is asked to draw. The raster benchmark
// (bench/ui) draws the same tab into a 1600 x 1000 image.
#include <benchmark/benchmark.h>

#include "plot_bench_tab.h"
#include "plots/draw/plot_draw.h"

namespace {

using namespace zor;

// Counts the primitives and measures text as the recording canvas does.
class CountingCanvas : public PlotCanvas {
 public:
  long lines = 0, polylinePoints = 0, other = 0;
  void SetPen(const CanvasPen& pen) override { pen_ = pen; }
  void SetBrush(const CanvasBrush& brush) override { brush_ = brush; }
  void SetFont(const CanvasFont& font) override { font_ = font; }
  void Line(CanvasPoint, CanvasPoint) override { ++lines; }
  void Polyline(const std::vector<CanvasPoint>& pts) override { polylinePoints += static_cast<long>(pts.size()); }
  void Polygon(const std::vector<CanvasPoint>&) override { ++other; }
  void Ellipse(const CanvasRect&) override { ++other; }
  void Rectangle(const CanvasRect&) override { ++other; }
  void RoundRect(const CanvasRect&, int, int) override { ++other; }
  void Bezier(const std::vector<CanvasPoint>&) override { ++other; }
  void Picture(const CanvasRect&, const std::vector<uint8_t>&) override { ++other; }
  void FillRect(const CanvasRect&, uint32_t) override { ++other; }
  void SetClip(std::optional<CanvasRect>) override {}
  void SetEllipticClip(const CanvasRect&) override {}
  void Text(int, int, const std::string&, bool) override { ++other; }
  int TextWidth(const std::string& text) override {
    return static_cast<int>(0.5 * font_.size * font_.scale * static_cast<double>(text.size()) + 0.5);
  }
  int TextHeight(const std::string& text) override {
    return text.empty() ? 0 : static_cast<int>(font_.size * font_.scale + 0.5);
  }
};

void BM_PlotRedrawAbstractCanvas(benchmark::State& state) {
  PlotTab tab = bench::LargeCurveTab();
  CountingCanvas canvas;
  for (auto _ : state) {
    canvas.lines = 0;
    DrawPlot(tab, canvas, PlotDrawOptions{});
  }
  state.counters["lines_drawn"] = static_cast<double>(canvas.lines);
  state.counters["target_ms"] = 16;
}
BENCHMARK(BM_PlotRedrawAbstractCanvas)->Unit(benchmark::kMillisecond);

}  // namespace
