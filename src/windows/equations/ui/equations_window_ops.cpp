// The Equations window's search, protection and printing, and its commands
// in the command registry.
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QPointer>
#include <cmath>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "reports/print/print_plan.h"
#include "reports/print/ui/print_surfaces.h"
#include "windows/equations/commands.h"
#include "windows/equations/find_replace.h"
#include "windows/equations/print_equations.h"
#include "windows/equations/ui/calculator_window.h"
#include "windows/equations/ui/equations_print.h"
#include "windows/equations/ui/equations_window.h"
#include "windows/equations/ui/password_dialog.h"
#include "windows/equations/ui/search_dialogs.h"

namespace zor {

namespace {

// Protected equations: the editors' background (0xD9F4FF in blue-green-red
// order, a light cream).
const QColor kProtectedTint(0xFF, 0xF4, 0xD9);

class FormSearchTarget : public EquationsSearchTarget {
 public:
  explicit FormSearchTarget(TEquationForm* form) : EquationsSearchTarget(form->Model()), form_(form) {}

 protected:
  void BeforeSearch() override { form_->SyncSelectionFrom(form_->TheEditor()); }
  void Found() override {
    form_->activateWindow();
    form_->TheEditor()->ensureCursorVisible();
  }
  int FirstVisibleLine() override { return form_->TheEditor()->FirstVisibleLine(); }

 private:
  TEquationForm* form_;
};

// Window number of the window in front for the Search commands.
int SearchWindowTag() {
  const int active = ChildWindows().ActiveChild();
  if (active == kSearchResiduals || active == kSearchCompFlow) return active;
  return kSlotEquations;
}

// A copy of the window's text with the formats the screen shows (comment
// colours, highlights, bold parentheses), for formatted printing. Empty lines
// at the end are left out of the copy (the window's text keeps them).
std::unique_ptr<QTextDocument> PrintCopy(QTextDocument* source, int devicePpi, int screenPpi) {
  auto doc = std::unique_ptr<QTextDocument>(source->clone());
  doc->setDefaultFont(source->defaultFont());
  QTextOption opt = source->defaultTextOption();
  const double scale = screenPpi > 0 ? static_cast<double>(devicePpi) / screenPpi : 1.0;
  QList<QTextOption::Tab> tabs = opt.tabs();
  for (QTextOption::Tab& t : tabs) t.position *= scale;
  opt.setTabs(tabs);
  opt.setTabStopDistance(opt.tabStopDistance() * scale);
  opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc->setDefaultTextOption(opt);
  QTextCursor c(doc.get());
  for (QTextBlock b = source->begin(); b.isValid(); b = b.next()) {
    const QTextBlock target = doc->findBlockByNumber(b.blockNumber());
    if (!target.isValid() || b.layout() == nullptr) continue;
    for (const QTextLayout::FormatRange& r : b.layout()->formats()) {
      c.setPosition(target.position() + r.start);
      c.setPosition(target.position() + r.start + r.length, QTextCursor::KeepAnchor);
      c.mergeCharFormat(r.format);
    }
  }
  // Trailing empty lines.
  for (;;) {
    QTextBlock last = doc->lastBlock();
    if (!last.isValid() || last.blockNumber() == 0 || !last.text().trimmed().isEmpty()) break;
    QTextCursor d(doc.get());
    d.setPosition(last.previous().position() + last.previous().length() - 1);
    d.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    d.removeSelectedText();
  }
  return doc;
}

}  // namespace

std::unique_ptr<EquationsSearchTarget> MakeEquationsSearchTarget(TEquationForm* form) {
  return std::make_unique<FormSearchTarget>(form);
}

void TEquationForm::ReadOnlyChanged() { MakeReadOnly(); }

void TEquationForm::MakeReadOnly() {
  const bool on = model_.Text().ReadOnly();
  for (EquationsEditor* ed : {editor_, editor2_}) {
    ed->setReadOnly(on);
    QPalette p = ed->palette();
    p.setColor(QPalette::Base, on ? kProtectedTint : palette().color(QPalette::Active, QPalette::Base));
    ed->setPalette(p);
    ed->viewport()->update();
  }
  UpdateMargins();
}

void TEquationForm::ProtectItClick() {
  ProtectEquations(model_.Text(), this);
}

void TEquationForm::OpenFind(int windowTag) {
  SyncSelectionFrom(TheEditor());
  SearchDialogs().find.OpenFor(windowTag, windowTag == kSlotEquations ? model_.Text().SelectedText() : std::string());
  FindDialog(this)->exec();
  TheEditor()->viewport()->update();
}

void TEquationForm::OpenReplace() {
  SyncSelectionFrom(editor_);
  SearchDialogs().replace.OpenFor(model_.Text().SelectedText());
  ReplaceDialog(this)->exec();
  editor_->viewport()->update();
}

void TEquationForm::FindNextCommand() { zor::FindNextCommand(kSlotEquations); }

void TEquationForm::Print(LinePrinter& lp, bool lineNumbers) {
  QtPrintSurface* surface = QtSurfaceOf(lp);
  if (surface == nullptr) return;
  if (FormatInfo().PrintExactly == 4 && !lineNumbers) {
    // As on screen: the rich text page by page in the print rectangle.
    const int ppi = lp.PrintPPI();
    auto twips = [ppi](int t) { return t * ppi / 1440.0; };
    const QRectF rect(twips(720), twips(1260), lp.PageWidth() - twips(720 + 360),
                      lp.PageHeight() - twips(1260 + 360));
    if (rect.width() <= 0 || rect.height() <= 0) return;
    const int screenPpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    std::unique_ptr<QTextDocument> doc = PrintCopy(Document(), ppi, screenPpi);
    doc->documentLayout()->setPaintDevice(surface->Device());
    doc->setDocumentMargin(0);
    doc->setPageSize(rect.size());
    const int pages = std::max(1, doc->pageCount());
    // The print rectangle is a whole page's: a page that already holds the
    // print of another window is not drawn over.
    if (lp.Y() > rect.top() && !lp.AtPageTop()) lp.NewPrintPage();
    for (int i = 0; i < pages && !lp.Stopped(); ++i) {
      if (i > 0) lp.NewPrintPage();
      QPainter& p = surface->Painter();
      p.save();
      p.translate(rect.left(), rect.top() - i * rect.height());
      doc->drawContents(&p, QRectF(0, i * rect.height(), rect.width(), rect.height()));
      p.restore();
    }
    // Later printing continues on the line below the equations' last one:
    // the print rectangle's top plus the height used on the last page.
    const double used = doc->size().height() - (pages - 1) * rect.height();
    const int line = static_cast<int>(std::ceil((rect.top() + used) / std::max(1, lp.LineHeight())));
    // A full last page is left at its last line: the next line printed
    // starts a new page, and nothing printed after leaves no empty page.
    const int to = std::min(line, lp.LinesPerPage() - 3);
    lp.AdvancePrintLines(std::max(0, to - lp.LineNo()));
    return;
  }
  SyncSelectionFrom(TheEditor());
  JobEquationSurface s(lp, *surface);
  LinePrintSettings settings;
  settings.LineNumbers = lineNumbers;
  settings.ScreenPpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  PrintEquationLines(model_.Text().Str(), s, settings);
}

bool TEquationForm::PrintToPdf(const QString& path, bool lineNumbers) {
  QtPdfSurface pdf(path);
  LinePrinter lp(pdf);
  if (!lp.BeginPrintJob(PrintJobTitle(), 1)) return false;
  Print(lp, lineNumbers);
  lp.EndPrintJob();
  return true;
}

bool TEquationForm::PrintSelection(QtPrintSurface& surface) {
  SyncSelectionFrom(TheEditor());
  LinePrinter lp(surface);
  if (!lp.BeginPrintJob(PrintJobTitle(), 1)) {
    Alert(LoadMessage(kMsgPrinterException), kAlertError, true);
    return false;
  }
  JobEquationSurface s(lp, surface);
  PrintSelectionText(model_.Text().SelectedText(), s);
  lp.EndPrintJob();
  return true;
}

namespace {
// The Equations window in the Print dialog.
class EquationsPrinting : public PrintableWindow {
 public:
  bool Exists() const override { return !form.isNull(); }
  bool Visible() const override { return !form.isNull() && form->ShownByProgram(); }
  bool HasContent() const override { return !form.isNull() && form->Model().Text().Length() > 0; }
  void Print(LinePrinter& lp, int, const PrintContext& context) override {
    if (!form.isNull()) form->Print(lp, context.lineNumbers);
  }
  QPointer<TEquationForm> form;
};
EquationsPrinting g_printing;
}  // namespace

void RegisterEquationsWindowCommands(TEquationForm* form) {
  CommandRegistry& reg = Commands();
  QPointer<TEquationForm> f(form);
  auto exists = [f] { return !f.isNull(); };
  reg.Add({"Find", "&Find", "Ctrl+F", exists, [f] {
             if (f) f->OpenFind(SearchWindowTag());
           }});
  reg.Add({"Replace", "&Replace", "Ctrl+R", exists, [f] {
             if (f) f->OpenReplace();
           }});
  reg.Add({"FindNext", "&Next", "F12", [f] { return !f.isNull() && CanFindNext(SearchWindowTag()); },
           [] { FindNextCommand(SearchWindowTag()); }});
  reg.Add({"Calculator", "Calculator", "Ctrl+Shift+C", {}, [f] { ShowCalculator(f ? f->window() : nullptr); }});
  reg.Add({"Password", "Protected", "", exists, [f] {
             if (f) f->ProtectItClick();
           }});
  reg.Add({"PrintSelection", "Print Selection", "", exists, [f] {
             if (!f) return;
             const PrinterJobFile file(SharedPrinter());
             if (file.Cancelled()) return;
             QtPrinterSurface printer(SharedPrinter());
             f->PrintSelection(printer);
           }});
  g_printing.form = form;
  RegisterPrintableWindow(kPrintEquations, &g_printing);
  // The window's own keys for the search commands; the main window drops
  // those its menus carry.
  const struct {
    const char* id;
    QKeySequence key;
  } keys[] = {{"Find", QKeySequence(Qt::CTRL | Qt::Key_F)},
              {"Replace", QKeySequence(Qt::CTRL | Qt::Key_R)},
              {"FindNext", QKeySequence(Qt::Key_F12)},
              {"FindNext", QKeySequence(Qt::Key_F3)},
              {"Calculator", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}};
  for (const auto& k : keys) {
    auto* a = new QAction(form);
    a->setShortcut(k.key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    const std::string id = k.id;
    QObject::connect(a, &QAction::triggered, form, [id] { Commands().Run(id); });
    form->addAction(a);
  }
}

}  // namespace zor
