// The shared line printer of the text windows: a print job on a printer or a
// PDF writer, counted in lines of the print font. A listing calls Advance(1)
// for each new line and draws at Y(); a new page starts when fewer than three
// lines remain. An abort flag stops a listing between lines.
//
// How to use it:
//   QPdfWriter pdf(path);
//   LinePrinter lp;
//   if (!lp.Begin(&pdf, "Solution")) return;     // "Printer initialization failed"
//   lp.SetFont(font);
//   for (...) { lp.Advance(1); lp.Painter().drawText(lp.Left(), lp.Y() + ascent, text); }
//   lp.End();
#pragma once
#include <QFont>
#include <QPainter>
#include <QString>
#include <memory>

class QPagedPaintDevice;

namespace zor {

class LinePrinter {
 public:
  LinePrinter();
  ~LinePrinter();
  // Opens the job on the device; false (after the alert) when it cannot start.
  bool Begin(QPagedPaintDevice* device, const QString& title);
  void End();
  bool Active() const { return painter_ != nullptr; }
  QPainter& Painter() { return *painter_; }

  // The print font: its character width and line height in printer pixels.
  void SetFont(const QFont& font);
  int CharWidth() const { return charWidth_; }
  int LineHeight() const { return lineHeight_; }
  int PixelsPerInch() const { return ppi_; }
  // Margins and page in printer pixels (the device's page rectangle).
  int LeftMargin() const { return left_; }
  int RightMargin() const { return right_; }
  int PageWidth() const { return pageWidth_; }
  int PageHeight() const { return pageHeight_; }

  // The current line: -1 before the first Advance.
  int Line() const { return line_; }
  int Page() const { return page_; }
  // Top of the current line on the page, in printer pixels.
  int Y() const { return top_ + line_ * lineHeight_; }
  // Moves on n lines, starting a new page when fewer than 3 lines remain.
  void Advance(int n);

  void Abort() { aborted_ = true; }
  bool Aborted() const { return aborted_; }

 private:
  QPagedPaintDevice* device_ = nullptr;
  std::unique_ptr<QPainter> painter_;
  int charWidth_ = 8, lineHeight_ = 16, ppi_ = 96;
  int left_ = 0, right_ = 0, top_ = 0, pageWidth_ = 0, pageHeight_ = 0;
  int line_ = -1, page_ = 1;
  bool aborted_ = false;
};

}  // namespace zor
