#include "reports/print/ui/print_surfaces.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/write_access.h"
#include "documents/doc_model.h"
#include "reports/print/print_plan.h"
#include "core/host.h"
#include "equations/save_dialogs.h"
#include "core/ui/fonts.h"

namespace zor {

namespace {
constexpr int kSymbolFontIndex = 4;
bool IsSymbolFont(int fontNo) { return fontNo == kPrintFontSymbol || fontNo == kPrintFontSmallSymbol; }
int FontIndex(int fontNo) { return std::clamp(fontNo, 1, kPrintFontCount) - 1; }
}  // namespace

// ---- QPainter surface ----

QtPrintSurface::QtPrintSurface(QPagedPaintDevice* device) : device_(device) {}

QtPrintSurface::QtPrintSurface(QPagedPaintDevice* device, QPainter& lasting)
    : device_(device), painter_(&lasting), lasting_(true) {}

QtPrintSurface::~QtPrintSurface() {
  if (scratchPainter_) scratchPainter_->end();
  if (ownPainter_.isActive()) ownPainter_.end();
}

QPaintDevice* QtPrintSurface::Device() const { return device_; }

bool QtPrintSurface::Open(const std::string& title, int copies) {
  if (device_ == nullptr || !Prepare(title, copies)) return false;
  if (lasting_ && painter_->isActive()) {
    // A later job of the same device: on a page of its own.
    if (!device_->newPage()) return false;
  } else if (!painter_->begin(device_)) {
    return false;
  }
  color_ = FormatInfo().PrintColor;
  shown_ = true;
  // Pages outside the range are drawn here and thrown away.
  scratch_ = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
  scratchPainter_ = std::make_unique<QPainter>(&scratch_);
  painter_->setPen(Qt::black);
  return true;
}

QPainter& QtPrintSurface::Painter() { return shown_ || !scratchPainter_ ? *painter_ : *scratchPainter_; }

const QFont& QtPrintSurface::Font(int fontNo) const { return fonts_[FontIndex(fontNo)]; }

int QtPrintSurface::PageWidth() const { return device_->width(); }
int QtPrintSurface::PageHeight() const { return device_->height(); }
int QtPrintSurface::PixelsPerInch() const { return std::max(device_->logicalDpiX(), device_->logicalDpiY()); }

void QtPrintSurface::SetPrintFonts(const PrintFontSpec& spec) {
  QFont base(InstalledFamily(spec.faceName));
  base.setPixelSize(std::max(1, spec.charHeight));
  QFont small = base;
  // The small font's height is a cell height: about 1.2 character heights.
  small.setPixelSize(std::max(1, static_cast<int>(spec.smallHeight / 1.2 + 0.5)));
  fonts_[0] = base;
  fonts_[1] = base;
  fonts_[1].setBold(true);
  fonts_[2] = base;
  fonts_[2].setItalic(true);
  fonts_[3] = small;
  fonts_[4] = base;
  fonts_[4].setFamily(InstalledFamily("Symbol"));
  fonts_[5] = small;
  fonts_[5].setFamily(InstalledFamily("Symbol"));
  painter_->setFont(fonts_[0]);
}

PrintFontMetrics QtPrintSurface::Metrics(int fontNo) const {
  const QFontMetrics m(Font(fontNo), device_);
  PrintFontMetrics r;
  r.height = m.height();
  r.ascent = m.ascent();
  r.externalLeading = std::max(0, m.leading());
  r.averageCharWidth = m.averageCharWidth();
  return r;
}

int QtPrintSurface::TextWidth(int fontNo, const std::string& utf8) const {
  const QFontMetrics m(Font(fontNo), device_);
  return m.horizontalAdvance(TextForFont(utf8, IsSymbolFont(fontNo) ? kSymbolFontIndex : 0, 0));
}

void QtPrintSurface::DrawText(int fontNo, int x, int y, const std::string& utf8) {
  QPainter& p = Painter();
  p.save();
  p.setFont(Font(fontNo));
  p.setPen(Qt::black);
  const QFontMetrics m(Font(fontNo), device_);
  p.drawText(x, y + m.ascent(), TextForFont(utf8, IsSymbolFont(fontNo) ? kSymbolFontIndex : 0, 0));
  p.restore();
}

void QtPrintSurface::NewSheet() {
  if (painter_->isActive()) device_->newPage();
}

void QtPrintSurface::Close() {
  if (scratchPainter_) scratchPainter_->end();
  scratchPainter_.reset();
  // A lasting painter is ended by its owner.
  if (!lasting_ && painter_->isActive()) painter_->end();
}

// ---- PDF ----

QtPdfSurface::QtPdfSurface(const QString& path, bool followLink)
    : QtPrintSurface(nullptr), buffer_(std::make_unique<QBuffer>(&bytes_)), path_(path), followLink_(followLink) {
  buffer_->open(QIODevice::WriteOnly);
  pdf_ = std::make_unique<QPdfWriter>(buffer_.get());
  device_ = pdf_.get();
  pdf_->setResolution(300);
  pdf_->setPageSize(QPageSize(QPageSize::Letter));
  pdf_->setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
  pdf_->setCreator("ZOR");
}

QtPdfSurface::~QtPdfSurface() { Close(); }

void QtPdfSurface::Close() {
  QtPrintSurface::Close();
  if (!opened_) return;
  opened_ = false;
  AtomicWriteOptions options;
  options.FollowLink = followLink_;
  const std::string path = path_.toStdString();
  std::string why;
  if (!WriteFileAtomic(path, std::string_view(bytes_.constData(), static_cast<size_t>(bytes_.size())), &why,
                       options))
    ReportWriteFailure(path, why);
}

bool QtPdfSurface::Prepare(const std::string& title, int /*copies*/) {
  pdf_->setTitle(QString::fromStdString(title));
  opened_ = true;
  return true;
}

std::unique_ptr<PrintSurface> DocumentPrintSurface(QPrinter& printer, const std::string& documentPath) {
  const std::string file = printer.outputFileName().toStdString();
  if (file.empty()) return std::make_unique<QtPrinterSurface>(printer);
  const std::optional<std::string> target = DocumentWriteTarget(file, documentPath);
  if (!target) return nullptr;
  auto pdf = std::make_unique<QtPdfSurface>(QString::fromStdString(*target), false);
  pdf->Writer().setPageLayout(printer.pageLayout());
  return pdf;
}

// ---- Several jobs into one PDF file ----

class PdfJobBook::JobSurface : public QtPrintSurface {
 public:
  JobSurface(PdfJobBook& book) : QtPrintSurface(book.pdf_.get(), book.painter_), book_(book) {}
  bool Open(const std::string& title, int copies) override {
    if (book_.finished_ || !QtPrintSurface::Open(title, copies)) return false;
    ++book_.pages_;
    return true;
  }
  void NewSheet() override {
    QtPrintSurface::NewSheet();
    ++book_.pages_;
  }

 protected:
  bool Prepare(const std::string& title, int) override {
    // The file's title is its first job's.
    if (book_.pages_ == 0) book_.pdf_->setTitle(QString::fromStdString(title));
    return true;
  }

 private:
  PdfJobBook& book_;
};

PdfJobBook::PdfJobBook(const QString& path, bool followLink)
    : buffer_(std::make_unique<QBuffer>(&bytes_)), path_(path), followLink_(followLink) {
  buffer_->open(QIODevice::WriteOnly);
  pdf_ = std::make_unique<QPdfWriter>(buffer_.get());
  pdf_->setResolution(300);
  pdf_->setPageLayout(DefaultLayout());
  pdf_->setCreator("ZOR");
}

PdfJobBook::~PdfJobBook() {
  if (painter_.isActive()) painter_.end();
}

QPageLayout PdfJobBook::DefaultLayout() {
  return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0.25, 0.25, 0.25, 0.25),
                     QPageLayout::Inch);
}

std::unique_ptr<QtPrintSurface> PdfJobBook::NextJob(const QPageLayout& layout) {
  // Taken by the next page: the first one, or the one the job starts on.
  pdf_->setPageLayout(layout);
  return std::make_unique<JobSurface>(*this);
}

bool PdfJobBook::Finish() {
  if (finished_) return true;
  finished_ = true;
  if (!painter_.isActive()) return true;  // no job started: no file
  painter_.end();
  AtomicWriteOptions options;
  options.FollowLink = followLink_;
  const std::string path = path_.toStdString();
  std::string why;
  if (WriteFileAtomic(path, std::string_view(bytes_.constData(), static_cast<size_t>(bytes_.size())), &why,
                      options))
    return true;
  // An error that stopped the run first keeps its message.
  if (ErrorState == 0) ReportWriteFailure(path, why);
  return false;
}

// ---- The file of one job on a printer that prints into a file ----

namespace {
// The file the last job went to: the next save dialog's suggestion while the
// same document is open.
QString& LastJobFile() {
  static QString file;
  return file;
}
// The document whose name the printer's file was last proposed or chosen for:
// another document gets its own name proposed, never the last one's.
std::string& PdfNameDocument() {
  static std::string doc;
  return doc;
}

// A proposal that stands: in a folder that exists, made for the open document.
bool ProposalStands(const QString& file) {
  return !file.isEmpty() && IsDirectory(FolderPart(file.toStdString())) &&
         PdfNameDocument() == OpenDocument().FileName;
}

// What the open document is proposed when the standing name does not stand:
// its own name beside it; an untitled document, which has no name, a name of
// its own in the standing name's folder, never another document's file.
QString OwnPdfProposal(const QString& standing) {
  if (const std::string own = DocumentPdfFileName(); !own.empty()) return QString::fromStdString(own);
  const std::string folder = standing.isEmpty() ? std::string() : FolderPart(standing.toStdString());
  if (folder.empty() || !IsDirectory(folder)) return {};
  return QString::fromStdString(JoinPath(folder, "Untitled.pdf"));
}
}  // namespace

PrinterJobFile::PrinterJobFile(QPrinter& printer) : printer_(printer) {
  if (printer_.outputFormat() != QPrinter::PdfFormat) return;
  FileDialogRequest r;
  r.Save = true;
  r.Title = "Print to PDF file";
  r.Filter = "PDF files (*.pdf)|*.pdf";
  r.DefaultExt = "pdf";
  QString suggested = printer_.outputFileName().isEmpty() ? LastJobFile() : printer_.outputFileName();
  // A name in no folder that exists, or made for another document, is no
  // proposal: the document's own name beside it is.
  if (!ProposalStands(suggested)) suggested = OwnPdfProposal(suggested);
  if (!suggested.isEmpty()) {
    r.InitialFolder = FolderPart(suggested.toStdString());
    r.InitialFile = FileNamePart(suggested.toStdString());
  }
  FileDialogAnswer a = FileDialogs().Ask(r);
  if (!a.Path.empty() && LowerCase(FileExtension(a.Path)) != ".pdf") {
    a.Path += ".pdf";
    a.ExtensionAdded = true;
  }
  std::string file = MayReplaceAddedName(a) ? a.Path : std::string();
  // The printer writes the file itself: what every writer of the program
  // refuses (core/paths.h) is refused here, the user told why.
  if (std::string why; !file.empty() && WriteRefusedWhy(file, &why) != WriteRefusal::None) {
    Alert(WriteFailureText(file, why), kAlertError, true);
    file.clear();
  }
  // A name in the document's folder is judged as the document's write.
  if (!file.empty()) file = JudgedSaveName(file);
  if (file.empty()) {
    cancelled_ = true;
    return;
  }
  file_ = file;
  LastJobFile() = QString::fromStdString(file);
  PdfNameDocument() = OpenDocument().FileName;
  printer_.setOutputFileName(LastJobFile());
}

PrinterJobFile::~PrinterJobFile() {
  if (!file_.empty()) printer_.setOutputFileName(QString());
}

// ---- Printer ----

QtPrinterSurface::QtPrinterSurface(QPrinter& printer) : QtPrintSurface(&printer), printer_(printer) {}

QtPrinterSurface::~QtPrinterSurface() { Close(); }

void QtPrinterSurface::Close() {
  QtPrintSurface::Close();
  if (heldCopies_ > 0) printer_.setCopyCount(heldCopies_);
  heldCopies_ = 0;
}

bool QtPrinterSurface::Prepare(const std::string& title, int copies) {
  // The job's name is the document's file name: the system's print dialog
  // builds its PDF file's name from it, which a folder would spoil.
  printer_.setDocName(QString::fromStdString(FileNamePart(title)));
  if (heldCopies_ == 0) heldCopies_ = std::max(1, printer_.copyCount());
  printer_.setCopyCount(std::max(1, copies));
  printer_.setColorMode(FormatInfo().PrintColor ? QPrinter::Color : QPrinter::GrayScale);
  return printer_.isValid();
}

std::string DocumentPdfFileName() {
  const std::string& doc = OpenDocument().FileName;
  if (doc.empty()) return {};
  return StripExtension(doc) + ".pdf";
}

void PrepareSharedPrinterDialog() {
  QPrinter& p = SharedPrinter();
  p.setDocName(QString::fromStdString(FileNamePart(PrintJobTitle())));
  // A printer that writes a PDF file proposes the document's name beside it.
  // (An empty name would turn the printer's file off: with nothing to
  // propose, what stands is kept.)
  if (p.outputFormat() == QPrinter::PdfFormat && !ProposalStands(p.outputFileName())) {
    if (const QString own = OwnPdfProposal(p.outputFileName()); !own.isEmpty()) p.setOutputFileName(own);
    PdfNameDocument() = OpenDocument().FileName;
  }
}

QPrinter& SharedPrinter() {
  static QPrinter* printer = [] {
    auto* p = new QPrinter(QPrinter::HighResolution);
    if (QPrinterInfo::availablePrinterNames().isEmpty()) p->setOutputFormat(QPrinter::PdfFormat);
    return p;
  }();
  return *printer;
}

bool SelectPrinterByName(const QString& name) {
  const QPrinterInfo info = QPrinterInfo::printerInfo(name);
  if (info.isNull()) return false;
  SharedPrinter().setOutputFormat(QPrinter::NativeFormat);
  SharedPrinter().setPrinterName(info.printerName());
  return true;
}

QString SharedPrinterName() {
  QPrinter& p = SharedPrinter();
  if (p.outputFormat() == QPrinter::PdfFormat) return QStringLiteral("PDF file");
  return p.printerName();
}

void InstallQtHeaderClock() {
  SetHeaderClock([]() -> std::string {
    const QLocale l = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    return (l.toString(now.date(), QLocale::ShortFormat) + " " + l.toString(now.time(), QLocale::LongFormat))
        .toStdString();
  });
}

void RunPrintPreview(QWidget* parent, const std::function<void(QPrinter&)>& job,
                     const std::function<void(QWidget&)>& ready) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(SharedPrinter().pageLayout().pageSize());
  printer.setPageOrientation(SharedPrinter().pageLayout().orientation());
  printer.setOutputFormat(QPrinter::PdfFormat);  // the preview draws pages itself
  // Its printer button writes a PDF file: it proposes the file that Print
  // proposes (the document's name beside it), not one in the home folder.
  printer.setDocName(QString::fromStdString(FileNamePart(PrintJobTitle())));
  QPrinter& shared = SharedPrinter();
  QString proposal = shared.outputFormat() == QPrinter::PdfFormat && !shared.outputFileName().isEmpty()
                         ? shared.outputFileName()
                         : LastJobFile();
  if (!ProposalStands(proposal)) proposal = OwnPdfProposal(proposal);
  if (!proposal.isEmpty()) printer.setOutputFileName(proposal);
  QPrintPreviewDialog dlg(&printer, parent);
  dlg.setWindowTitle(QStringLiteral("Print Preview"));
  QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&job](QPrinter* p) { job(*p); });
  if (ready) QTimer::singleShot(0, &dlg, [&dlg, ready] { ready(dlg); });
  dlg.exec();
}

QtPrintSurface* QtSurfaceOf(LinePrinter& lp) { return dynamic_cast<QtPrintSurface*>(&lp.Surface()); }

}  // namespace zor
