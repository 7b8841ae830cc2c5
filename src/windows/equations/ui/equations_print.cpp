#include "windows/equations/ui/equations_print.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPdfWriter>

#include "core/print_options.h"

namespace zor {

PagedDeviceSurface::PagedDeviceSurface(QPagedPaintDevice* device) : device_(device) {}

PagedDeviceSurface::~PagedDeviceSurface() { Close(); }

bool PagedDeviceSurface::Open(const std::string& title, int) {
  if (device_ == nullptr) return false;
  if (auto* pdf = dynamic_cast<QPdfWriter*>(device_)) pdf->setTitle(QString::fromStdString(title));
  if (!painter_.begin(device_)) return false;
  shown_ = true;
  return true;
}

int PagedDeviceSurface::PageWidth() const { return device_ ? device_->width() : 0; }
int PagedDeviceSurface::PageHeight() const { return device_ ? device_->height() : 0; }
int PagedDeviceSurface::PixelsPerInch() const { return device_ ? device_->logicalDpiY() : 96; }

void PagedDeviceSurface::SetPrintFonts(const PrintFontSpec& spec) {
  const QString face = QString::fromStdString(spec.faceName);
  for (int k = 1; k <= kPrintFontCount; ++k) {
    QFont f(k == kPrintFontSymbol || k == kPrintFontSmallSymbol ? QString("Symbol") : face);
    const bool small = k == kPrintFontSmall || k == kPrintFontSmallSymbol;
    f.setPixelSize(std::max(1, small ? spec.smallHeight : spec.charHeight));
    f.setBold(k == kPrintFontBold);
    f.setItalic(k == kPrintFontItalic);
    fonts_[static_cast<size_t>(k)] = f;
  }
}

const QFont& PagedDeviceSurface::Font(int fontNo) const {
  return fonts_[static_cast<size_t>(fontNo >= 1 && fontNo <= kPrintFontCount ? fontNo : 1)];
}

PrintFontMetrics PagedDeviceSurface::Metrics(int fontNo) const {
  const QFontMetrics m(Font(fontNo), device_);
  PrintFontMetrics r;
  r.height = m.height();
  r.ascent = m.ascent();
  r.externalLeading = m.leading();
  r.averageCharWidth = m.averageCharWidth();
  return r;
}

int PagedDeviceSurface::TextWidth(int fontNo, const std::string& utf8) const {
  return QFontMetrics(Font(fontNo), device_).horizontalAdvance(QString::fromStdString(utf8));
}

void PagedDeviceSurface::DrawText(int fontNo, int x, int y, const std::string& utf8) {
  if (!shown_ || !painter_.isActive()) return;
  const QFont& f = Font(fontNo);
  painter_.setFont(f);
  painter_.setPen(Qt::black);
  painter_.drawText(x, y + QFontMetrics(f, device_).ascent(), QString::fromStdString(utf8));
}

void PagedDeviceSurface::NewSheet() {
  if (device_ != nullptr && painter_.isActive()) device_->newPage();
}

void PagedDeviceSurface::Close() {
  if (painter_.isActive()) painter_.end();
}

QFont JobEquationSurface::QtFont(const EquationPrintFont& f) const {
  QFont q(QString::fromStdString(f.Face));
  q.setPixelSize(std::max(1, static_cast<int>(std::lround(f.Points * lp_.PrintPPI() / 72.0))));
  q.setBold(f.Bold);
  q.setItalic(f.Italic);
  q.setUnderline(f.Underline);
  return q;
}

int JobEquationSurface::TextWidth(std::string_view text, const EquationPrintFont& font) {
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return QFontMetrics(QtFont(font), surface_.Device()).horizontalAdvance(s);
}

void JobEquationSurface::DrawText(int x, std::string_view text, const EquationPrintFont& font) {
  if (!surface_.PageShown() || !lp_.PageInRange()) return;
  QPainter& p = surface_.Painter();
  if (!p.isActive()) return;
  const QFont f = QtFont(font);
  p.setFont(f);
  p.setPen(QColor((font.Rgb >> 16) & 0xFF, (font.Rgb >> 8) & 0xFF, font.Rgb & 0xFF));
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  p.drawText(x, lp_.Y() + QFontMetrics(f, surface_.Device()).ascent(), s);
}

}  // namespace zor
