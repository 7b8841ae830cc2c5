// The line printer's surfaces on Qt: a QPainter on a printer (QPrinter, also
// the one a print preview renders into) or on a PDF file (QPdfWriter). Print
// routines of the windows draw with Painter() and the job's fonts; pages
// outside the page range are drawn into a discarded image, never onto the
// device.
//
// How to use it:
//   QtPdfSurface pdf("/tmp/out.pdf");
//   LinePrinter lp(pdf);
//   if (lp.BeginPrintJob(title, 1)) { ... pdf.Painter().drawText(...); lp.EndPrintJob(); }
//
//   QtPrinterSurface printer(SharedPrinter());   // the printer of Print Setup
#pragma once
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "reports/print/line_printer.h"

class QBuffer;
class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;
class QWidget;

namespace zor {

class QtPrintSurface : public PrintSurface {
 public:
  ~QtPrintSurface() override;
  // Where print routines draw: the device's painter while the page is
  // emitted, a scratch painter for pages outside the range.
  QPainter& Painter();
  const QFont& Font(int fontNo) const;
  QPaintDevice* Device() const;
  // Whether the job prints in colour (else print routines draw black).
  bool Color() const { return color_; }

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

 protected:
  explicit QtPrintSurface(QPagedPaintDevice* device);
  // The device-specific start (title, copies); false when it cannot start.
  virtual bool Prepare(const std::string& title, int copies) = 0;
  QPagedPaintDevice* device_;

 private:
  QPainter painter_;
  QImage scratch_;
  std::unique_ptr<QPainter> scratchPainter_;
  std::array<QFont, kPrintFontCount> fonts_;
  bool shown_ = true, color_ = true;
};

// A PDF file at 300 pixels per inch on Letter paper. The pages are made in
// memory and the file written whole when the job closes (replacing what is
// at path; a link there is followed only with followLink). A file that
// cannot be written sets the error state (message 105).
class QtPdfSurface : public QtPrintSurface {
 public:
  explicit QtPdfSurface(const QString& path, bool followLink = true);
  ~QtPdfSurface() override;
  QPdfWriter& Writer() { return *pdf_; }
  void Close() override;

 protected:
  bool Prepare(const std::string& title, int copies) override;

 private:
  QByteArray bytes_;
  std::unique_ptr<QBuffer> buffer_;
  std::unique_ptr<QPdfWriter> pdf_;
  QString path_;
  bool followLink_ = true;
  bool opened_ = false;
};

// A printer (not owned): a CUPS printer, a PDF-file printer or the printer
// of a print preview.
class QtPrinterSurface : public QtPrintSurface {
 public:
  explicit QtPrinterSurface(QPrinter& printer);

 protected:
  bool Prepare(const std::string& title, int copies) override;

 private:
  QPrinter& printer_;
};

// The program's printer, chosen by Print Setup (the system's default printer
// until then; a PDF file when the system has no printer).
QPrinter& SharedPrinter();
// Selects the printer of that name; false when there is none.
bool SelectPrinterByName(const QString& name);
// The name shown for the shared printer ("PDF file" when it writes a file).
QString SharedPrinterName();
// The surface of a print made on a document's behalf (a Diagram button, a
// macro the document started) on printer. A printer that prints into a file
// (the file the user last printed to stays its name) writes that file only
// as the document may write it: judged by the write gateway for the document
// at documentPath (DocumentWriteTarget, which asks in the window) and written
// exactly where it lands, never through a link. nullptr when refused (the
// error state says why).
std::unique_ptr<PrintSurface> DocumentPrintSurface(QPrinter& printer, const std::string& documentPath);

// The header clock of the program: the system's short date and long time.
void InstallQtHeaderClock();

// Shows a modal print preview whose pages come from running job on the
// preview's printer; closing the preview prints nothing. ready (for tests)
// runs once the preview window is open, before it waits for the user.
void RunPrintPreview(QWidget* parent, const std::function<void(QPrinter&)>& job,
                     const std::function<void(QWidget& preview)>& ready = {});

// The surface of a running job when it draws on Qt (nullptr otherwise).
QtPrintSurface* QtSurfaceOf(LinePrinter& lp);

}  // namespace zor
