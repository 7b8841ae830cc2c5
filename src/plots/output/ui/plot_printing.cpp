/*
 * Puts one plot tab on a line printer's page and offers the plot list to the print dialog as
 * markable items. The printing routine measures in page pixels first, reserves that many print
 * lines, and then draws the description and the plot with the surface's own painter. The dialog's
 * adapter keeps no state: it reads and changes the global plot list, asking for tab item + 1 where
 * the dialog counts items from 0.
 */
#include "plots/output/ui/plot_printing.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cmath>

#include "core/options.h"
#include "core/ui/fonts.h"
#include "plots/draw/plot_draw.h"
#include "plots/output/plot_output.h"
#include "plots/output/plot_print.h"
#include "plots/ui/qpainter_plot_canvas.h"
#include "reports/print/print_plan.h"
#include "reports/print/ui/print_surfaces.h"

namespace zor {

bool PrintPlotTab(LinePrinter& lp, PlotTab& tab, double windowDpi) {
  auto* surface = dynamic_cast<QtPrintSurface*>(&lp.Surface());
  if (surface == nullptr) return false;
  QPainter& p = surface->Painter();
  PrintPage page;
  page.Width = lp.PageWidth(), page.Height = lp.PageHeight(), page.PixelsPerInch = lp.PrintPPI();
  page.LeftMargin = lp.LeftMargin(), page.RightMargin = lp.RightMargin(), page.LineHeight = lp.LineHeight();
  QSize screen(1920, 1080);
  if (QGuiApplication::primaryScreen() != nullptr) screen = QGuiApplication::primaryScreen()->size();
  // Zero or less means that the caller has no window resolution, as in Print() below; the tab's
  // own XDotsinInch is then tried before 96.
  if (windowDpi <= 0) windowDpi = tab.Settings.XDotsinInch > 0 ? tab.Settings.XDotsinInch : 96.0;
  const CanvasRect extent = PrintExtent(tab, screen.width(), screen.height());
  const double s = PlotPrintScale(extent, page, windowDpi);
  const int printedHeight = static_cast<int>(std::lround((extent.bottom - extent.top) * s));
  const bool description = tab.Settings.PrintDescription && !tab.Settings.Description.empty();
  const int n = PlotPrintLines(printedHeight, page, description);
  lp.AdvancePrintLines(n);
  // A job stopped during the advance is left before anything is drawn. The answer is still true,
  // because false is kept for a surface without a painter.
  if (lp.Stopped()) return true;
  int top = (lp.LineNo() - n + 2) * page.LineHeight;
  if (description) {
    p.save();
    QFont f(InstalledFamily("Times New Roman"));
    f.setPointSizeF(10);
    p.setFont(f);
    p.setPen(Qt::black);
    const QFontMetrics m(f, p.device());
    auto measure = [&m](const std::string& t) { return m.horizontalAdvance(QString::fromStdString(t)); };
    for (const std::string& line :
         DescriptionPrintLines(tab.Settings.Description, page.Width - 3 * page.LeftMargin, page.Width, measure)) {
      p.drawText(page.LeftMargin, top + m.ascent(), QString::fromStdString(line));
      top += page.LineHeight;
    }
    top += page.LineHeight;
    p.restore();
  }
  // Centred: the transformed left of the plot moves by the centring shift.
  const int m = page.LeftMargin;
  const int transformedLeft = m + m / 2;
  const int w = static_cast<int>(std::lround((extent.right - extent.left) * s));
  const int shift = PlotPrintLeft(page, transformedLeft, w) - transformedLeft;
  p.save();
  p.setClipRect(QRect(0, 0, page.Width, page.Height));
  {
    // The scaled positions go into the tab itself, which is why DrawPlot is given tab and not
    // placed. The block ends the life of placed as soon as the drawing is done.
    ScaledPlotTab placed(tab, s, extent, transformedLeft + shift, top);
    QPainterPlotCanvas canvas(p, false);
    PlotDrawOptions o;
    o.Context.PlotScale = s;
    o.Context.Printing = true;
    // Colour needs both the user's option and a surface that has it.
    o.Context.PrintColor = FormatInfo().PrintColor && surface->Color();
    o.Context.PrintCanvasMode = true;
    o.SampleCount = 205;
    o.Texts = DocumentTextItemOptions();
    o.Texts.TabStripHeight = 0;
    o.Texts.Printing = true;
    DrawPlot(tab, canvas, o);
  }
  p.restore();
  return true;
}

namespace {

class PlotPrinting : public PrintableWindow {
 public:
  bool Exists() const override { return Plots().Count() > 0; }
  int ItemCount() const override { return Plots().Count(); }
  std::string ItemCaption(int item) const override { return PlotTabCaption(Plots(), item + 1); }
  bool ItemMarked(int item) const override {
    // An item without a tab counts as unmarked.
    const PlotTab* t = Plots().Tab(item + 1);
    return t != nullptr && t->Settings.PrintSelected;
  }
  void SetItemMarked(int item, bool on) override {
    if (PlotTab* t = Plots().Tab(item + 1)) t->Settings.PrintSelected = on;
  }
  int CurrentItem() const override { return Plots().Current; }
  void SetCurrentItem(int item) override { Plots().Select(item); }
  void Print(LinePrinter& lp, int item, const PrintContext&) override {
    if (PlotTab* t = Plots().Tab(item + 1)) PrintPlotTab(lp, *t, 0);
  }
};
PlotPrinting g_printing;

}  // namespace

void InstallPlotPrinting() { RegisterPrintableWindow(kPrintPlots, &g_printing); }

}  // namespace zor
