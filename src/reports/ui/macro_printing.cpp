#include "reports/ui/macro_printing.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdlib>
#include <optional>

#include "core/host.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "core/write_access.h"
#include "diagram/diagram_model.h"
#include "diagram/ui/diagram_output.h"
#include "macros/macro_engine.h"
#include "macros/macro_print_commands.h"
#include "plots/output/ui/plot_printing.h"
#include "reports/print/print_plan.h"
#include "reports/print/ui/print_surfaces.h"
#include "tables/table_model.h"
#include "tables/ui/table_commands_ui.h"
#include "windows/equations/ui/equations_print.h"
#include "windows/equations/ui/formatted_form.h"
#include "windows/solution/solution_window.h"
#include "windows/solution/ui/display_painter.h"
#include "windows/solution/ui/residual_form.h"
#include "windows/solution/ui/solution_form.h"

namespace zor {
namespace {

bool DiagramPng(std::vector<uint8_t>& png, std::string& reason) {
  DiagramPictureOptions o;
  o.animating = true;  // the screen's size, as the window shows it
  const QImage image = RenderDiagramImage(TheDiagram(), 0, o);
  if (image.isNull()) {
    reason = "the picture does not fit in memory";
    return false;
  }
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  if (!image.save(&buf, "PNG")) {
    reason = "the PNG writer failed";
    return false;
  }
  png.assign(bytes.begin(), bytes.end());
  return true;
}

// The PDF file of a macro run's jobs: made by the run's first job that
// prints into a file, each later job's pages after the earlier ones, written
// when the run ends.
class RunPdfFile {
 public:
  // The surface of the next job on the file at path (a new file when the
  // run's file so far is another one).
  std::unique_ptr<PrintSurface> NextJob(const std::string& path, bool followLink, const QPageLayout& layout) {
    if (book_ != nullptr && book_->Path().toStdString() != path) End();
    if (book_ == nullptr) book_ = std::make_unique<PdfJobBook>(QString::fromStdString(path), followLink);
    firstPage_ = book_->Pages() + 1;
    return book_->NextJob(layout);
  }
  std::pair<int, int> LastJobPages() const {
    if (book_ == nullptr || book_->Pages() < firstPage_) return {0, 0};
    return {firstPage_, book_->Pages()};
  }
  bool End() {
    if (book_ == nullptr) return true;
    const bool written = book_->Finish();
    book_.reset();
    return written;
  }

 private:
  std::unique_ptr<PdfJobBook> book_;
  int firstPage_ = 0;
};

class ProgramMacroPrinting : public MacroPrintService {
 public:
  bool Available() const override { return true; }
  std::unique_ptr<PrintSurface> OpenJobSurface(std::string&) override {
    QPrinter& printer = SharedPrinter();
    jobFile_.clear();
    if (printer.outputFormat() != QPrinter::PdfFormat) return std::make_unique<QtPrinterSurface>(printer);
    // Without a printer on the system the job goes to a PDF file of the
    // macro's own, whatever file a print before it went to: the macro file's
    // name with ".pdf" (one name however the macro was started: from its
    // file, the socket or the Macro window holding it), in the macro's
    // working folder, judged as every file a macro writes (a document's
    // macro as that document's directives).
    const std::string macro = RunningMacroFile().empty() ? std::string("ZORMacro") : RunningMacroFile();
    const std::optional<std::string> target = MacroWriteTarget(StripExtension(FileNamePart(macro)) + ".pdf");
    if (!target) return nullptr;
    jobFile_ = *target;
    return file_.NextJob(*target, false, printer.pageLayout());
  }
  std::string JobFile() const override { return jobFile_; }
  std::pair<int, int> JobPages() const override { return jobFile_.empty() ? std::pair{0, 0} : file_.LastJobPages(); }
  bool EndRun() override { return file_.End(); }
  bool SelectPrinter(const std::string& upperName) override {
    for (const QString& name : QPrinterInfo::availablePrinterNames())
      if (name.toUpper().toStdString() == upperName) return SelectPrinterByName(name);
    // No printer of that name: the system's default printer (a PDF file
    // when the system has none).
    const QPrinterInfo fallback = QPrinterInfo::defaultPrinter();
    if (fallback.isNull() || !SelectPrinterByName(fallback.printerName()))
      SharedPrinter().setOutputFormat(QPrinter::PdfFormat);
    return false;
  }
  void SetLandscape(bool landscape) override {
    SharedPrinter().setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  }
  void SetCopies(int copies) override { SharedPrinter().setCopyCount(copies < 1 ? 1 : copies); }
  std::function<void()> HoldSettings() override {
    const QPrinter& p = SharedPrinter();
    const QPrinter::OutputFormat format = p.outputFormat();
    const QString name = p.printerName(), file = p.outputFileName();
    const QPageLayout::Orientation orientation = p.pageLayout().orientation();
    const int copies = p.copyCount();
    return [=] {
      QPrinter& q = SharedPrinter();
      if (format == QPrinter::NativeFormat) {
        q.setOutputFileName(QString());
        q.setOutputFormat(QPrinter::NativeFormat);
        q.setPrinterName(name);
      } else {
        q.setOutputFormat(format);
        q.setOutputFileName(file);
      }
      q.setPageOrientation(orientation);
      q.setCopyCount(copies);
    };
  }
  bool DiagramPicture(std::vector<uint8_t>& png, std::string& reason) override { return DiagramPng(png, reason); }

 private:
  std::string jobFile_;
  RunPdfFile file_;
};

// ---- Print routines of a run without windows ----

class ConsoleEquationsPrinting : public PrintableWindow {
 public:
  bool HasContent() const override { return !Editor().Text().empty(); }
  void Print(LinePrinter& lp, int, const PrintContext& context) override {
    QtPrintSurface* surface = QtSurfaceOf(lp);
    if (surface == nullptr) return;
    JobEquationSurface s(lp, *surface);
    LinePrintSettings settings;
    settings.LineNumbers = context.lineNumbers;
    PrintEquationLines(Editor().Text(), s, settings);
  }
};

class ConsoleFormattedPrinting : public PrintableWindow {
 public:
  bool HasContent() const override { return MainBlock().NEqns() > 0; }
  void Print(LinePrinter& lp, int, const PrintContext&) override { PrintFormattedEquations(lp); }
};

class ConsoleResidualsPrinting : public PrintableWindow {
 public:
  bool HasContent() const override { return MainBlock().CanShowResiduals || MainBlock().NEqns() > 0; }
  void Print(LinePrinter& lp, int, const PrintContext&) override { PrintResidualsListing(lp); }
};

class ConsoleSolutionPrinting : public PrintableWindow {
 public:
  int ItemCount() const override { return static_cast<int>(SolutionModel().Tabs().size()); }
  void Print(LinePrinter& lp, int item, const PrintContext&) override {
    SolutionWindowModel& model = SolutionModel();
    model.Activate();
    PrintSolutionTab(model, lp, item);
  }
};

class ConsoleTablePrinting : public PrintableWindow {
 public:
  explicit ConsoleTablePrinting(int kind) : kind_(kind) {}
  bool Exists() const override { return TableCount(kind_) > 0; }
  int ItemCount() const override { return TableCount(kind_); }
  void Print(LinePrinter& lp, int item, const PrintContext&) override {
    PrintTableOnJob(lp, kind_, item < 0 ? CurrentTableID(kind_) : item + 1);
  }

 private:
  int kind_;
};

// Registered for the life of the process once a console job starts.
ConsoleEquationsPrinting g_equations;
ConsoleFormattedPrinting g_formatted;
ConsoleResidualsPrinting g_residuals;
ConsoleSolutionPrinting g_solution;
ConsoleTablePrinting g_tables[4] = {ConsoleTablePrinting(kTableParametric), ConsoleTablePrinting(kTableLookup),
                                    ConsoleTablePrinting(kTableArrays), ConsoleTablePrinting(kTableIntegral)};

void RegisterConsolePrintRoutines() {
  auto fill = [](int windowNo, PrintableWindow* w) {
    if (PrintableWindowAt(windowNo) == nullptr) RegisterPrintableWindow(windowNo, w);
  };
  fill(kPrintEquations, &g_equations);
  fill(kPrintFormatted, &g_formatted);
  fill(kPrintSolution, &g_solution);
  fill(kPrintResiduals, &g_residuals);
  fill(kPrintParametric, &g_tables[0]);
  fill(kPrintLookup, &g_tables[1]);
  fill(kPrintArrays, &g_tables[2]);
  fill(kPrintIntegral, &g_tables[3]);
  if (PrintableWindowAt(kPrintPlots) == nullptr) InstallPlotPrinting();
  if (PrintableWindowAt(kPrintDiagram) == nullptr) InstallDiagramPrinting();
}

class ConsoleMacroPrinting : public MacroPrintService {
 public:
  std::string path;
  int* argc = nullptr;
  char** argv = nullptr;
  bool landscape = false;

  bool Available() const override { return true; }
  std::unique_ptr<PrintSurface> OpenJobSurface(std::string& reason) override {
    if (!StartQt()) {
      reason = kMacroPrintingNotAvailable;
      return nullptr;
    }
    RegisterConsolePrintRoutines();
    QPageLayout layout = PdfJobBook::DefaultLayout();
    layout.setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return file_.NextJob(path, true, layout);
  }
  // There are no printers: every name leaves the PDF file, the default.
  bool SelectPrinter(const std::string&) override { return false; }
  void SetLandscape(bool on) override { landscape = on; }
  std::string JobFile() const override { return path; }
  std::pair<int, int> JobPages() const override { return file_.LastJobPages(); }
  bool EndRun() override { return file_.End(); }
  bool DiagramPicture(std::vector<uint8_t>& png, std::string& reason) override {
    if (!StartQt()) {
      reason = "Qt could not start";
      return false;
    }
    return DiagramPng(png, reason);
  }

 private:
  bool StartQt() {
    if (QGuiApplication::instance() != nullptr) return true;
    if (argc == nullptr) return false;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Lives until the process ends, as the console's picture service's does.
    static QGuiApplication* app = new QGuiApplication(*argc, argv);
    return app != nullptr;
  }
  RunPdfFile file_;
};

// The installed services live as long as the process.
ProgramMacroPrinting g_program;
ConsoleMacroPrinting g_console;

}  // namespace

void InstallProgramMacroPrinting() { InstallMacroPrintService(&g_program); }

void InstallConsoleMacroPrinting(const std::string& pdfPath, int& argc, char** argv) {
  // The pages' headers carry the date and time, as the window's do.
  InstallQtHeaderClock();
  g_console.path = pdfPath;
  g_console.argc = &argc;
  g_console.argv = argv;
  InstallMacroPrintService(&g_console);
}

}  // namespace zor
