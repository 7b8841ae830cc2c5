#include "core/ui/line_printer.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>

#include "core/errors.h"

namespace zor {

LinePrinter::LinePrinter() = default;
LinePrinter::~LinePrinter() { End(); }

bool LinePrinter::Begin(QPagedPaintDevice* device, const QString& title) {
  End();
  aborted_ = false;
  line_ = -1;
  page_ = 1;
  device_ = device;
  auto p = std::make_unique<QPainter>();
  if (device == nullptr || !p->begin(device)) {
    Alert("Printer initialization failed", 0, true);
    device_ = nullptr;
    return false;
  }
  (void)title;  // the job title is the device's (QPrinter::setDocName, QPdfWriter::setTitle)
  painter_ = std::move(p);
  ppi_ = device->logicalDpiY();
  // The painter's origin is the printable area's corner; keep a margin of a
  // third of an inch inside it.
  const int margin = ppi_ / 3;
  left_ = margin;
  right_ = margin;
  top_ = margin;
  pageWidth_ = device->width();
  pageHeight_ = device->height();
  SetFont(QFont("Liberation Sans", 10));
  return true;
}

void LinePrinter::End() {
  if (painter_) painter_->end();
  painter_.reset();
  device_ = nullptr;
}

void LinePrinter::SetFont(const QFont& font) {
  if (!painter_) return;
  painter_->setFont(font);
  const QFontMetrics m(font, device_);
  charWidth_ = std::max(1, m.averageCharWidth());
  lineHeight_ = std::max(1, m.height());
}

void LinePrinter::Advance(int n) {
  line_ += n;
  if (!painter_ || aborted_) return;
  const int lines = std::max(4, (pageHeight_ - 2 * top_) / lineHeight_);
  if (lines - line_ < 3) {
    device_->newPage();
    ++page_;
    line_ = 0;
  }
}

}  // namespace zor
