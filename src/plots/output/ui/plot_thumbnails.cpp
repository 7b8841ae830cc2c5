/*
 * Shows the plots as a scrollable grid of small pictures with a status bar below. Refresh() fills
 * in missing JPEG thumbnails on the tabs, Relayout() derives the columns and the grid's size from
 * the window's width and the slider, and the grid decodes the stored JPEGs each time it paints.
 * Mouse presses go from the grid through IndexAt() to ClickCell(), which updates the selection and
 * may call the installed handler. Cell size and window bounds outlive the window in globals,
 * written on closing and read by the constructor.
 */
#include "plots/output/ui/plot_thumbnails.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/options.h"
#include "core/ui/plain_text.h"
#include "plots/model/plot_list.h"
#include "plots/output/plot_output.h"
#include "plots/output/thumbnails.h"

namespace zor {

namespace {

// A local static is built on first use, so the handler can be set from any start-up code without
// regard to initialization order.
std::function<void(int)>& ShowPlotHandler() {
  static std::function<void(int)> h;
  return h;
}

// Kept between openings of the window.
QRect g_bounds;
int g_cellSize = 250;
// Becomes null by itself when the closed window is deleted, which tells ShowPlotThumbnails() to
// make a new one.
QPointer<TPlotThumbnails> g_window;

QImage ToImage(const PixelBuffer& b) {
  QImage img(b.Width, b.Height, QImage::Format_RGB32);
  for (int y = 0; y < b.Height; ++y)
    for (int x = 0; x < b.Width; ++x) img.setPixel(x, y, 0xFF000000u | b.Rgb(x, y));
  return img;
}

PixelBuffer FromImage(const QImage& in) {
  const QImage img = in.convertToFormat(QImage::Format_RGB32);
  PixelBuffer b = PixelBuffer::Make(img.width(), img.height(), 24);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) b.Set(x, y, img.pixel(x, y) & 0xFFFFFF);
  return b;
}

}  // namespace

// Draws the cells: thumbnails decoded at a reduced scale, fitted and
// resampled when they do not fit, centred on white.
class ThumbnailGrid : public QWidget {
 public:
  explicit ThumbnailGrid(TPlotThumbnails* owner) : QWidget(owner), owner_(owner) {}
  int columns = 1, selected = 0;

  int Cell() const { return owner_->CellSize(); }
  // With 250-pixel cells and 3 columns, the point (600, 300) is column 2, row 1, so index 5. Right
  // of the last column gives -1; an index past the last plot is possible here and is turned away
  // by ClickCell().
  int IndexAt(QPoint p) const {
    const int c = p.x() / Cell(), r = p.y() / Cell();
    if (c >= columns) return -1;
    return c + r * columns;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const int n = Plots().Count(), s = Cell();
    for (int i = 0; i < n; ++i) {
      const PlotTab& t = Plots().Tabs[static_cast<size_t>(i)];
      QRect cell((i % columns) * s, (i / columns) * s, s, s);
      cell.adjust(1, 1, -1, -1);
      // A tab whose thumbnail could not be made leaves its place blank, without a selection frame.
      if (t.ThumbNail.empty()) continue;
      p.fillRect(cell, Qt::white);
      DrawThumbnail(p, t.ThumbNail, cell);
      if (i == selected) {
        p.setPen(QPen(palette().highlight().color(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cell.adjusted(1, 1, -1, -1));
      }
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    const int i = IndexAt(e->position().toPoint());
    owner_->ClickCell(i, e->button() == Qt::RightButton);
  }

 private:
  static void DrawThumbnail(QPainter& p, const std::vector<uint8_t>& jpeg, const QRect& cell) {
    QByteArray bytes(reinterpret_cast<const char*>(jpeg.data()), static_cast<qsizetype>(jpeg.size()));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, "jpeg");
    const QSize full = reader.size();
    if (!full.isValid()) return;
    // The size is known before decoding, so the reader can decode straight to a reduced picture:
    // 1000 x 800 with d = 4 is read as 250 x 200. The lower bound of 1 keeps a very thin picture
    // from vanishing.
    const int d = ThumbnailDecodeDenominator(full.width(), full.height(), cell.width(), cell.height());
    reader.setScaledSize(QSize(std::max(1, full.width() / d), std::max(1, full.height() / d)));
    QImage img = reader.read();
    if (img.isNull()) return;
    if (img.width() > cell.width() || img.height() > cell.height()) {
      // The box starts at 0, 0, so the fitted right and bottom serve as the new width and height.
      const CanvasRect fit = FitRectToBox({0, 0, cell.width(), cell.height()}, img.width(), img.height());
      img = ToImage(ResampleBilinear(FromImage(img), fit.right, fit.bottom));
    }
    p.drawImage(cell.left() + (cell.width() - img.width()) / 2, cell.top() + (cell.height() - img.height()) / 2, img);
  }
  TPlotThumbnails* owner_;
};

TPlotThumbnails::TPlotThumbnails(QWidget* parent) : QWidget(parent, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Display of All Plots");
  auto* scroll = new QScrollArea(this);
  grid_ = new ThumbnailGrid(this);
  scroll->setWidget(grid_);
  scroll->setWidgetResizable(false);
  auto* bar = new QStatusBar(this);
  number_ = new TextLabel(bar);
  info_ = new TextLabel(bar);
  slider_ = new QSlider(Qt::Horizontal, bar);
  slider_->setRange(60, 600);
  slider_->setValue(g_cellSize);
  slider_->setFixedWidth(110);
  number_->setMinimumWidth(90);
  bar->addWidget(number_);
  bar->addWidget(info_, 1);
  bar->addPermanentWidget(slider_);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  lay->addWidget(scroll, 1);
  lay->addWidget(bar);
  // Connected after setValue(), so restoring the saved cell size does not trigger a layout during
  // construction.
  connect(slider_, &QSlider::valueChanged, this, [this](int) { Relayout(); });
  // The first opening has room for two cells each way: with 250-pixel cells, 544 x 564.
  if (g_bounds.isValid()) setGeometry(g_bounds);
  else resize(2 * (g_cellSize + 2) + 40, 2 * (g_cellSize + 2) + 60);
}

TPlotThumbnails::~TPlotThumbnails() = default;

void TPlotThumbnails::SetShowPlotHandler(std::function<void(int)> handler) { ShowPlotHandler() = std::move(handler); }

int TPlotThumbnails::Columns() const { return grid_->columns; }
int TPlotThumbnails::Rows() const { return ThumbnailRows(Plots().Count(), grid_->columns); }

void TPlotThumbnails::Refresh() {
  // Thumbnails are made once per tab, at screen resolution.
  const bool color = FormatInfo().CopyPlotInColor;
  // Thumbnails already present are kept, whatever the colour option is now; one that failed is
  // still empty and is tried again on the next call.
  for (PlotTab& t : Plots().Tabs)
    if (t.ThumbNail.empty()) t.ThumbNail = PlotPictures().Thumbnail(t, color);
  grid_->selected = 0;
  Relayout();
  ShowPlotInfo(0);
}

void TPlotThumbnails::Relayout() {
  const int n = std::max(Plots().Count(), 1);
  const int s = CellSize();
  // The window's width less the room of a vertical scroll bar.
  const int width = this->width() - 24;
  // The column count has to be stored first, because the grid's height is computed from it.
  grid_->columns = ThumbnailColumns(width, s, n);
  grid_->resize(grid_->columns * s, ThumbnailRows(n, grid_->columns) * s);
  grid_->update();
}

void TPlotThumbnails::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Relayout();
}

void TPlotThumbnails::closeEvent(QCloseEvent* e) {
  // Saved here because the window is deleted once it has closed.
  g_bounds = geometry();
  g_cellSize = CellSize();
  QWidget::closeEvent(e);
}

void TPlotThumbnails::ShowPlotInfo(int index) {
  const PlotList& list = Plots();
  if (index < 0 || index >= list.Count()) return;
  number_->setText(QString::fromStdString(ThumbnailNumberText(index + 1)));
  info_->setText(QString::fromStdString(ThumbnailInfoText(
      PlotTabCaption(list, index + 1), list.Tabs[static_cast<size_t>(index)].Settings.Description)));
}

void TPlotThumbnails::ClickCell(int index, bool right) {
  if (index < 0 || index >= Plots().Count()) return;
  ShowPlotInfo(index);
  grid_->selected = index;
  grid_->update();
  // The handler runs last, when the selection and the panel texts already belong to the clicked
  // plot.
  if (right && ShowPlotHandler()) ShowPlotHandler()(index);
}

TPlotThumbnails* ShowPlotThumbnails() {
  if (g_window == nullptr) g_window = new TPlotThumbnails;
  g_window->show();
  g_window->raise();
  g_window->activateWindow();
  // Runs after show(), and also for a window that was already open, so the selection goes back to
  // the first plot.
  g_window->Refresh();
  return g_window;
}

}  // namespace zor
