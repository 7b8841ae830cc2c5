// The line-printing surface of the equations (windows/equations/
// print_equations.h) over a running job of the shared line printer
// (reports/print/line_printer.h) on Qt: the equations' own fonts and colours drawn
// with the surface's painter.
#pragma once
#include <QFont>
#include <QPainter>

#include "reports/print/line_printer.h"
#include "reports/print/ui/print_surfaces.h"
#include "windows/equations/print_equations.h"

namespace zor {

// The equations' line printing on a running job: their own fonts and colours
// drawn with the device's painter at the job's current line.
class JobEquationSurface : public EquationPrintSurface {
 public:
  JobEquationSurface(LinePrinter& lp, QtPrintSurface& surface) : lp_(lp), surface_(surface) {}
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
  QtPrintSurface& surface_;
};

}  // namespace zor
