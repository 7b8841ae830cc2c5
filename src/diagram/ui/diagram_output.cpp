/*
 * Draws a Diagram window anew for paper and for picture files, always in two passes through
 * PaintDiagram. MeasureDiagram runs the first pass on a throwaway image to learn the extent; the
 * second paints with a transform that brings the extent's corner to the target's origin. Both
 * passes must see the same mode and client size, or the measured extent no longer matches what is
 * drawn. The Print dialog reaches this code through the one registered DiagramPrinting object,
 * which turns list positions into window numbers.
 */
#include "diagram/ui/diagram_output.h"

#include <QFile>
#include <QImageWriter>
#include <algorithm>
#include <climits>
#include <vector>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "diagram/diagram_draw_rules.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_paint.h"
#include "reports/print/line_printer.h"
#include "reports/print/print_plan.h"
#include "reports/print/ui/print_surfaces.h"

namespace zor {
namespace {

// The size of the window's form, which PaintDiagram hands on when it prepares the background
// picture; 600 by 350 stands in when the form does not exist.
QSize ClientOf(int windowNo) {
  TDiagramForm* f = windowNo == 0 ? MainDiagramForm() : HotAreaForm(windowNo);
  return f != nullptr ? f->size() : QSize(600, 350);
}

bool EditMode() { return DiagramToolBarsShown(); }

}  // namespace

CanvasRect MeasureDiagram(DiagramModel& m, int windowNo) {
  // A sizing pass on a scratch image: text items are laid out at screen size.
  QImage scratch(1, 1, QImage::Format_RGB32);
  QPainter p(&scratch);
  DiagramPaintOptions o;
  o.editMode = EditMode();
  o.client = ClientOf(windowNo);
  CanvasRect e = PaintDiagram(p, m, windowNo, o);
  // When nothing was drawn the extent keeps its inverted start values (left INT_MAX, right
  // INT_MIN), and a width computed from them would overflow. An empty rectangle at the origin
  // replaces it.
  if (e.left > e.right) e = {0, 0, 0, 0};
  return e;
}

// ---- Printing ------------------------------------------------------------------

bool PrintDiagramWindow(LinePrinter& lp, int windowNo, bool justThisDiagram) {
  auto* surface = dynamic_cast<QtPrintSurface*>(&lp.Surface());
  if (surface == nullptr) return false;
  DiagramModel& m = TheDiagram();
  const CanvasRect extent = MeasureDiagram(m, windowNo);
  DiagramPrintPage page;
  page.pageWidth = lp.PageWidth();
  page.pageHeight = lp.PageHeight();
  page.marginLeft = lp.LeftMargin();
  page.marginRight = lp.RightMargin();
  page.dpiX = page.dpiY = lp.PrintPPI();
  page.lineHeight = std::max(1, lp.LineHeight());
  page.linesPerPage = lp.LinesPerPage();
  // One line is advanced before the position is read, since the advance can change the line number
  // that the fit depends on. A print job stopped here still answers true: false is kept for a
  // surface that cannot paint.
  lp.AdvancePrintLines(1);
  if (lp.Stopped()) return true;
  page.currentLine = lp.LineNo() - 1;
  const DiagramPrintFit fit = FitDiagramOnPage(extent, page, justThisDiagram);

  QPainter& p = surface->Painter();
  p.save();
  // Qt applies the last transform first: a point is shifted by the extent's corner, scaled, then
  // moved to its place on the page. With extent.left 40, scale 2 and originX 100, x = 50 becomes
  // 10, then 20, then 120.
  p.translate(fit.originX, fit.originY);
  p.scale(fit.outputScale, fit.outputScale);
  p.translate(-extent.left, -extent.top);
  DiagramPaintOptions o;
  o.editMode = EditMode();
  o.printing = true;
  o.raster = false;
  o.printColor = FormatInfo().PrintColor && surface->Color();
  o.client = ClientOf(windowNo);
  o.outputScale = fit.outputScale;
  PaintDiagram(p, m, windowNo, o);
  p.restore();

  if (fit.linesUsed <= page.linesPerPage - 8) {
    lp.AdvancePrintLines(fit.linesUsed);
  } else if (!justThisDiagram && lp.LineNo() < lp.LinesPerPage() - 3) {
    // The page is full: left at its last line, so that the next line
    // printed starts a new page and nothing after the Diagram leaves none
    // empty.
    lp.AdvancePrintLines(lp.LinesPerPage() - 3 - lp.LineNo());
  }
  return true;
}

namespace {

// The Print dialog's view of the Diagram: item 0 the main window, then the
// child windows in their order.
class DiagramPrinting : public PrintableWindow {
 public:
  bool Exists() const override { return MainDiagramForm() != nullptr; }
  bool Visible() const override { return TheDiagram().MainVisible; }
  bool HasContent() const override {
    const DiagramModel& m = TheDiagram();
    return !m.TextList.empty() || !m.ObjectList.empty() || !m.ButtonList.empty() || m.Background.has_value();
  }
  int ItemCount() const override { return 1 + static_cast<int>(TheDiagram().HotAreaWindows.size()); }
  // Item k is the child at index k - 1; one without a caption is called by its position, such as
  // "Diagram 2". Positions out of range get the main window's name.
  std::string ItemCaption(int item) const override {
    const auto& w = TheDiagram().HotAreaWindows;
    if (item <= 0 || static_cast<size_t>(item) > w.size()) return "Diagram Window";
    const std::string& c = w[static_cast<size_t>(item - 1)].Caption;
    return c.empty() ? "Diagram " + std::to_string(item) : c;
  }
  bool ItemMarked(int item) const override {
    if (item == 0) return mainMarked_;
    return item > 0 && static_cast<size_t>(item) < marks_.size() && marks_[static_cast<size_t>(item)];
  }
  // marks_ is indexed by the item number itself, so slot 0 stays unused. It grows on demand with
  // false, and ItemMarked reads a child beyond its end as unmarked.
  void SetItemMarked(int item, bool on) override {
    if (item == 0) mainMarked_ = on;
    if (item <= 0) return;
    if (marks_.size() <= static_cast<size_t>(item)) marks_.resize(static_cast<size_t>(item) + 1, false);
    marks_[static_cast<size_t>(item)] = on;
  }
  int CurrentItem() const override { return 0; }
  // A child's position in the list need not equal its DiagramWindowNo, so the number is looked up.
  // An item out of range prints the main window.
  void Print(LinePrinter& lp, int item, const PrintContext& context) override {
    int windowNo = 0;
    const auto& w = TheDiagram().HotAreaWindows;
    if (item > 0 && static_cast<size_t>(item) <= w.size()) windowNo = w[static_cast<size_t>(item - 1)].DiagramWindowNo;
    PrintDiagramWindow(lp, windowNo, context.justPrintingDiagram);
  }

 private:
  bool mainMarked_ = true;
  std::vector<bool> marks_;
};
// The Print dialog keeps a pointer to it for the life of the program.
DiagramPrinting g_diagramPrinting;

}  // namespace

void InstallDiagramPrinting() { RegisterPrintableWindow(kPrintDiagram, &g_diagramPrinting); }

// ---- Pictures ------------------------------------------------------------------

QImage RenderDiagramImage(DiagramModel& m, int windowNo, const DiagramPictureOptions& o, int* scaleUsed) {
  const CanvasRect extent = MeasureDiagram(m, windowNo);
  int scale = PictureScale(o.animating);
  QImage img;
  // At most two tries: the wanted scale, then 1. If PictureSize gives 3000 by 2400 and maxPixels
  // is 1,000,000, no image is made; at 1000 by 800 the second try succeeds.
  for (;;) {
    const PixelSize size = PictureSize(extent, scale);
    // Each side counts as at least 1, so an empty drawing still gives a valid image, and the
    // product is taken in size_t because it can exceed an int.
    const size_t pixels = static_cast<size_t>(std::max(1, size.width)) * static_cast<size_t>(std::max(1, size.height));
    if (o.maxPixels == 0 || pixels <= o.maxPixels) img = QImage(std::max(1, size.width), std::max(1, size.height), QImage::Format_RGB32);
    if (!img.isNull() || scale == 1) break;
    scale = 1;
  }
  if (img.isNull()) return img;
  if (scaleUsed) *scaleUsed = scale;
  // A new QImage holds undefined pixels, so it must be filled before painting.
  img.fill(Qt::white);
  QPainter p(&img);
  p.scale(scale, scale);
  p.translate(-extent.left, -extent.top);
  DiagramPaintOptions po;
  po.editMode = EditMode();
  po.printing = false;
  // Keeps the editing aids, such as the hot areas' dashed outlines and the rich text frames, out
  // of the picture even in edit mode.
  po.toClip = true;
  po.client = ClientOf(windowNo);
  po.outputScale = scale;
  PaintDiagram(p, m, windowNo, po);
  return img;
}

bool MakeDiagramPicture(DiagramModel& m, int windowNo, const std::string& path, const DiagramPictureOptions& o) {
  QImage img = RenderDiagramImage(m, windowNo, o);
  if (img.isNull()) {
    Alert(LoadMessage(kMsgNoBitmapMemory), kAlertWarning, true);
    return false;
  }
  const bool bitmap = PictureKindFor(path) == DiagramPictureKind::Bitmap;
  // Going through 8-bit grey drops the colours; the way back to RGB32 gives the writer the same
  // pixel format in both cases.
  if (!bitmap && !o.colour) img = img.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
  // Written by the full name: the current folder stays as it is.
  QImageWriter writer(QString::fromStdString(path), bitmap ? "bmp" : "jpeg");
  if (!bitmap) writer.setQuality(o.quality);
  return writer.write(img);
}

}  // namespace zor
