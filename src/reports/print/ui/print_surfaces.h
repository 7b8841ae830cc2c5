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
class QPageLayout;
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
  // A surface whose painter outlives the job (a PdfJobBook's): a job that
  // finds it painting already starts on a new page of the device, and the
  // end of the job leaves it painting.
  QtPrintSurface(QPagedPaintDevice* device, QPainter& lasting);
  // The device-specific start (title, copies); false when it cannot start.
  virtual bool Prepare(const std::string& title, int copies) = 0;
  QPagedPaintDevice* device_;

 private:
  QPainter ownPainter_;
  QPainter* painter_ = &ownPainter_;
  bool lasting_ = false;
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

// Several jobs into one PDF file, one after the other, as a printer gives
// them: each job's pages follow the pages of the jobs before it. The pages
// are made in memory and the file written whole by Finish (replacing what is
// at path; a link there is followed only with followLink).
//
//   PdfJobBook book("/tmp/run.pdf", true);
//   { auto s = book.NextJob(PdfJobBook::DefaultLayout()); LinePrinter lp(*s); ... }
//   { auto s = book.NextJob(layout); ... }          // starts on a new page
//   book.Finish();
class PdfJobBook {
 public:
  PdfJobBook(const QString& path, bool followLink);
  ~PdfJobBook();
  // Letter paper, quarter-inch margins, portrait.
  static QPageLayout DefaultLayout();
  // The surface of the next job (its pages laid out with layout); it lives
  // no longer than the book.
  std::unique_ptr<QtPrintSurface> NextJob(const QPageLayout& layout);
  const QString& Path() const { return path_; }
  // Pages emitted so far by every job.
  int Pages() const { return pages_; }
  // Writes the file (nothing when no job started); false, with the error
  // state set (message 105), when it cannot be written. Later jobs are
  // refused.
  bool Finish();

 private:
  class JobSurface;
  QByteArray bytes_;
  std::unique_ptr<QBuffer> buffer_;
  std::unique_ptr<QPdfWriter> pdf_;
  QPainter painter_;
  QString path_;
  bool followLink_ = true;
  bool finished_ = false;
  int pages_ = 0;
};

// The file of one job on a printer that prints into a file (the system has
// no printer, or the user chose a file in the printer dialog): asked for in
// a save dialog (suggesting the last one chosen) and set on the printer for
// this job only. The printer forgets it when the job is over, so that no
// later job (a macro's, a window's Print Selection) writes over the file a
// job before it made. A printer that prints on paper is left as it is.
//
//   PrinterJobFile file(SharedPrinter());
//   if (file.Cancelled()) return;
//   QtPrinterSurface surface(SharedPrinter()); ...
class PrinterJobFile {
 public:
  explicit PrinterJobFile(QPrinter& printer);
  ~PrinterJobFile();
  PrinterJobFile(const PrinterJobFile&) = delete;
  PrinterJobFile& operator=(const PrinterJobFile&) = delete;
  // True when the printer prints into a file and no file was chosen.
  bool Cancelled() const { return cancelled_; }
  // The chosen file ("" for a printer that prints on paper).
  const std::string& File() const { return file_; }

 private:
  QPrinter& printer_;
  std::string file_;
  bool cancelled_ = false;
};

// The surface of a print made on a document's behalf (a Diagram button) on
// printer. A printer that prints into a file (the one PrinterJobFile set for
// this job) writes that file only as the document may write it: judged by the
// write gateway for the document at documentPath (DocumentWriteTarget, which
// asks in the window) and written exactly where it lands, never through a
// link. nullptr when refused (the error state says why).
std::unique_ptr<PrintSurface> DocumentPrintSurface(QPrinter& printer, const std::string& documentPath);

// A printer (not owned): a CUPS printer, a PDF-file printer or the printer
// of a print preview.
// The job's number of copies is its own: the printer's (Print Setup's) is
// back when the job closes.
class QtPrinterSurface : public QtPrintSurface {
 public:
  explicit QtPrinterSurface(QPrinter& printer);
  ~QtPrinterSurface() override;
  void Close() override;

 protected:
  bool Prepare(const std::string& title, int copies) override;

 private:
  QPrinter& printer_;
  int heldCopies_ = 0;  // the printer's copies while a job holds its own; 0 none
};

// The program's printer, chosen by Print Setup (the system's default printer
// until then; a PDF file when the system has no printer).
QPrinter& SharedPrinter();
// The open document's name with ".pdf", beside it; "" for an untitled one.
std::string DocumentPdfFileName();
// Readies the shared printer for the system's print dialog: the job named
// by the document's file name, and a PDF printer's file proposed beside the
// document.
void PrepareSharedPrinterDialog();
// Selects the printer of that name; false when there is none.
bool SelectPrinterByName(const QString& name);
// The name shown for the shared printer ("PDF file" when it writes a file).
QString SharedPrinterName();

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
