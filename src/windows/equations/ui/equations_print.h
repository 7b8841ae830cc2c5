// Printing the equations on a Qt paged device (a QPrinter or a QPdfWriter)
// through the shared line printer (reports/line_printer.h): a print surface
// over the device's painter, and the line-printing surface of the equations
// (windows/equations/print_equations.h) over a running job.
#pragma once
#include <QFont>
#include <QPainter>
#include <array>
#include <memory>

#include "reports/line_printer.h"
#include "windows/equations/print_equations.h"

class QPagedPaintDevice;

namespace zor {

// A PrintSurface that paints on a paged device.
class PagedDeviceSurface : public PrintSurface {
 public:
  explicit PagedDeviceSurface(QPagedPaintDevice* device);
  ~PagedDeviceSurface() override;
  bool Open(const std::string& title, int copies) override;
  int PageWidth() const override;
  int PageHeight() const override;
  int PixelsPerInch() const override;
  void SetPrintFonts(const PrintFontSpec& spec) override;
  PrintFontMetrics Metrics(int fontNo) const override;
  int TextWidth(int fontNo, const std::string& utf8) const override;
  void DrawText(int fontNo, int x, int y, const std::string& utf8) override;
  void SetPageShown(bool shown) override { shown_ = shown; }
  void NewSheet() override;
  void Close() override;

  QPainter& Painter() { return painter_; }
  QPagedPaintDevice* Device() const { return device_; }
  bool PageShown() const { return shown_; }

 private:
  const QFont& Font(int fontNo) const;
  QPagedPaintDevice* device_;
  QPainter painter_;
  std::array<QFont, 7> fonts_{};
  bool shown_ = true;
};

// The equations' line printing on a running job: their own fonts and colours
// drawn with the device's painter at the job's current line.
class JobEquationSurface : public EquationPrintSurface {
 public:
  JobEquationSurface(LinePrinter& lp, PagedDeviceSurface& surface) : lp_(lp), surface_(surface) {}
  int LeftMargin() override { return lp_.LeftMargin(); }
  int RightMargin() override { return lp_.RightMargin(); }
  int PageWidth() override { return lp_.PageWidth(); }
  int CharWidth() override { return lp_.CharWidth(); }
  int PixelsPerInch() override { return lp_.PrintPPI(); }
  int TextWidth(std::string_view text, const EquationPrintFont& font) override;
  void DrawText(int x, std::string_view text, const EquationPrintFont& font) override;
  void NewLine() override { lp_.AdvancePrintLines(1); }
  bool Aborted() override { return lp_.Stopped(); }

 private:
  QFont QtFont(const EquationPrintFont& f) const;
  LinePrinter& lp_;
  PagedDeviceSurface& surface_;
};

}  // namespace zor
