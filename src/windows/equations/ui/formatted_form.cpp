/*
 * Shows the typeset equations on a scrolling page and passes painting, mouse work, copying and
 * printing on to the one page model that FormattedEquationsPage() returns. DrawFormatEqns serves
 * them all: painting, measuring, selecting, copying and printing differ in the canvas, the
 * PagePass and the clip rectangle they hand it. A mouse event changes the model and then asks for
 * a repaint, so the widget holds no page state of its own. A model change sets stale_, and the
 * page is laid out again by Rebuild, either at once or in showEvent. The menu and print adaptors
 * are static objects that reach the window through g_form, which is set on attaching and cleared
 * by the destructor.
 */
#include "windows/equations/ui/formatted_form.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSvgGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/child_commands.h"
#include "app/child_windows.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/options.h"
#include "core/ui/model_signals.h"
#include "equations/directives.h"
#include "reports/print/line_printer.h"
#include "reports/print/print_plan.h"
#include "reports/print/ui/print_surfaces.h"
#include "windows/equations/formatted_page.h"
#include "windows/equations/selected_text.h"
#include "windows/equations/latex_copy.h"
#include "windows/equations/typeset/mtef.h"
#include "windows/equations/typeset/ui/painter_canvas.h"

namespace zor {

namespace {

// Null until AttachFormattedWindow makes the form and again once that form is destroyed, so the
// adaptors below test it before use.
TFormattedForm* g_form = nullptr;

// The page canvas on a QPainter: the typesetter's Qt canvas, with comment
// colours. The painter can change between printed pages.
class PagePainterCanvas : public PageCanvas {
 public:
  PagePainterCanvas(QPainter& p, double scale) : scale_(scale) { Rebind(p); }
  // The inner canvas is tied to one painter and is therefore built anew. color_ is left alone, so
  // a comment that runs over a page break keeps its colour. The painter must outlive its use here,
  // as just its address is kept.
  void Rebind(QPainter& p) {
    p_ = &p;
    inner_.emplace(p, scale_);
  }
  int TextWidth(std::string_view t, int size, int style) override { return inner_->TextWidth(t, size, style); }
  int TextHeight(std::string_view t, int size, int style) override { return inner_->TextHeight(t, size, style); }
  void Text(int x, int y, std::string_view text, int size, int style, bool blue) override {
    // The inner canvas is not told of color_, so it gets blue text and text with colour 0. Other
    // colours are drawn below with the same font and the same text conversion, which keeps them in
    // step with TextWidth and TextHeight.
    if (blue || color_ == 0) {
      inner_->Text(x, y, text, size, style, blue);
      return;
    }
    const QFont f = inner_->FontFor(size, style);
    p_->setFont(f);
    p_->setPen(QColor::fromRgb(static_cast<QRgb>(0xFF000000u | color_)));
    const QFontMetrics m(f);
    // y is the top of the text while drawText wants the baseline, hence the added ascent. The
    // ascent is measured on the font actually used, so it is not multiplied by scale_ again.
    p_->drawText(QPointF(x * scale_, y * scale_ + m.ascent()), typeset::PainterCanvas::TextFor(text, style));
  }
  void Line(int x1, int y1, int x2, int y2) override { inner_->Line(x1, y1, x2, y2); }
  void Arc(const typeset::Rect& b, int x1, int y1, int x2, int y2) override { inner_->Arc(b, x1, y1, x2, y2); }
  void FilledDot(int cx, int cy, int r) override { inner_->FilledDot(cx, cy, r); }
  void InvertRect(const typeset::Rect& r) override {
    // A selection mark: the colours under it turned over.
    const QPainter::CompositionMode keep = p_->compositionMode();
    // Difference with white turns a channel value c into 255 - c: 200 becomes 55, and a second
    // call on the same rectangle brings back 200. The old mode must be put back, or everything
    // drawn later would be inverted too.
    p_->setCompositionMode(QPainter::CompositionMode_Difference);
    p_->fillRect(QRectF(r.Left * scale_, r.Top * scale_, (r.Right - r.Left) * scale_, (r.Bottom - r.Top) * scale_),
                 Qt::white);
    p_->setCompositionMode(keep);
  }
  // The top byte is dropped so that the test for 0 in Text depends on the colour alone. Setting 0
  // sends text back to the inner canvas.
  void SetTextColor(uint32_t rgb) override { color_ = rgb & 0xFFFFFFu; }

 private:
  QPainter* p_ = nullptr;
  double scale_;
  std::optional<typeset::PainterCanvas> inner_;
  uint32_t color_ = 0;
};

// The Edit commands of the window (Copy, Select All) and its queries.
class FormattedCommands : public ChildWindowCommands {
 public:
  ChildEditQueries Queries() const override {
    ChildEditQueries q;
    q.hasSelection = FormattedEquationsPage().IsSelected(false);
    return q;
  }
  // withHeaders: the Edit menu's "Copy as MathType".
  void Copy(bool withHeaders) override {
    if (g_form == nullptr) return;
    if (withHeaders) g_form->CopyForEquationEditor();
    else g_form->CopyPicture();
  }
  void SelectAll() override {
    if (g_form != nullptr) g_form->SelectAll();
  }
  void GoToBookmark(int line) override {
    if (g_form != nullptr) g_form->GoToBookmark(line);
  }
};
// Registered by address, so it has to outlive the registration; the form's destructor takes the
// registration back.
FormattedCommands g_commands;

// The Print dialog's entry for the window.
class FormattedPrinting : public PrintableWindow {
 public:
  bool Exists() const override { return g_form != nullptr; }
  bool Visible() const override { return g_form != nullptr && g_form->ShownByProgram(); }
  void Print(LinePrinter& lp, int, const PrintContext&) override {
    if (g_form != nullptr) g_form->Print(lp);
  }
};
FormattedPrinting g_printing;

// Page breaks of a printed page through the line printer.
class LinePrinterBreaks : public PageBreaks {
 public:
  LinePrinterBreaks(LinePrinter& lp, QtPrintSurface& surface, PagePainterCanvas& canvas, double scale)
      : lp_(lp), surface_(surface), canvas_(canvas), scale_(scale) {}
  // The printer must start its page first, because the surface may then have another painter for
  // the canvas to follow. The new start is turned into page units and rounded up so that nothing
  // begins above the printer's position: at scale 6.25 a Y of 301 gives 48.16, thus 49.
  int NewPage() override {
    lp_.NewPrintPage();
    canvas_.Rebind(surface_.Painter());
    return static_cast<int>(std::ceil(lp_.Y() / scale_));
  }
  bool Stopped() const override { return lp_.Stopped(); }

 private:
  LinePrinter& lp_;
  QtPrintSurface& surface_;
  PagePainterCanvas& canvas_;
  double scale_;
};

}  // namespace

FormattedPage::FormattedPage(TFormattedForm* form) : QWidget(form), form_(form) {
  setObjectName("FormattedPage");
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  // Move events then come just while a button is held, which is all that dragging needs.
  setMouseTracking(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
}

void FormattedPage::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(e->rect(), Qt::white);
  form_->PaintPage(p, e->rect());
  FormattedPageModel& m = FormattedEquationsPage();
  // Drawn after the page pass so that the outline lies on top of the equations.
  if (m.Dragging()) {
    // The outline of the dragged object where it would go.
    const typeset::Rect r = m.DragOutline();
    p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)));
  }
}

void FormattedPage::keyPressEvent(QKeyEvent* e) {
  // QWidget leaves an unused key ignored, so it travels up through the parents and can still reach
  // the form's own handler.
  if (!form_->ScrollKey(e->key(), e->modifiers())) QWidget::keyPressEvent(e);
}

void FormattedPage::mousePressEvent(QMouseEvent* e) {
  // A refused click returns before MouseDown and so starts no drag; the move and release that
  // follow it find Dragging() false and do nothing.
  if (!form_->ClickAllowed()) return;
  const QPoint pt = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    FormattedEquationsPage().MouseDown({pt.x(), pt.y()});
    update();
  } else if (e->button() == Qt::RightButton) {
    QMenu* menu = form_->BuildPopupMenu(pt);
    // popup() returns at once, so the menu has to live on the heap. Its parent is the form, and
    // without this attribute a menu would remain for every right click until the form is
    // destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(pt));
  }
}

void FormattedPage::mouseMoveEvent(QMouseEvent* e) {
  FormattedPageModel& m = FormattedEquationsPage();
  if (!m.Dragging()) return;
  const QPoint pt = e->position().toPoint();
  m.MouseMove({pt.x(), pt.y()});
  update();
}

void FormattedPage::mouseReleaseEvent(QMouseEvent* e) {
  // Letting go of another button during a drag does not end the drag.
  if (e->button() != Qt::LeftButton) return;
  FormattedPageModel& m = FormattedEquationsPage();
  if (!m.Dragging()) return;
  const QPoint pt = e->position().toPoint();
  m.MouseUp({pt.x(), pt.y()});
  update();
}

TFormattedForm::TFormattedForm(QWidget* parent) : TGForm(parent) {
  setWindowTitle("Formatted Equations");
  setObjectName("FormattedForm");
  resize(600, 400);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("FormattedScroller");
  scroll_->setFocusPolicy(Qt::NoFocus);
  // The page's size is set by Rebuild and PaintPage. A resizable widget would be fitted to the
  // viewport by the scroll area, against those sizes.
  scroll_->setWidgetResizable(false);
  page_ = new FormattedPage(this);
  scroll_->setWidget(page_);
  layout->addWidget(scroll_);
  setFocusProxy(page_);
  // ClickAllowed reads this timer, and elapsed() has no defined value before a start, so it runs
  // from construction and not from the first activation.
  activated_.start();
  // A new compile or solution: the page is laid out again, at once when the
  // window shows, else when it is next shown.
  auto* notices = new ModelSignals(SolutionEvents(), this);
  connect(notices, &ModelSignals::changed, this, [this] {
    // Set even when Rebuild follows, which clears it again; a hidden window keeps it until
    // showEvent.
    stale_ = true;
    FormattedEquationsPage().MaxVPos = 0;
    if (ShownByProgram()) Rebuild();
  });
}

TFormattedForm::~TFormattedForm() {
  // A form that is not the attached one may be destroyed without touching the registrations, which
  // belong to the form in g_form.
  if (g_form == this) {
    g_form = nullptr;
    InstallChildCommands(kSlotFormatted, nullptr);
    RegisterPrintableWindow(kPrintFormatted, nullptr);
  }
}

PagePass TFormattedForm::ScreenPass() const {
  PagePass pass;
  pass.clientWidth = scroll_->viewport()->width();
  // Asks for the keys held at this moment, not those of the last event, so a pass started by a
  // timer or a model change also sees Ctrl and Shift as they are now.
  const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
  pass.ctrlHeld = (mods & Qt::ControlModifier) != 0;
  pass.shiftHeld = (mods & Qt::ShiftModifier) != 0;
  return pass;
}

void TFormattedForm::PaintPage(QPainter& painter, const QRect& clip) {
  FormattedPageModel& m = FormattedEquationsPage();
  PagePainterCanvas canvas(painter, 1.0);
  // The repaint area is widened by 5 at the sides and 64 above and below: a repaint of rows 200 to
  // 300 asks the model for rows 136 to 364. Qt still limits the painting itself to the area being
  // repainted.
  const QRect d = clip.adjusted(-5, -64, 5, 64);
  m.DrawFormatEqns(canvas, ScreenPass(), {d.left(), d.top(), d.right(), d.bottom()});
  // Known only after the pass, as the model works out both extents while drawing. Multiplying
  // before dividing keeps the integer ratio: a position of 960 gives a height of 1000.
  const QSize want(m.MaxXPos() + 25, m.PrintPosition() * 100 / 96);
  if (want.width() > page_->width() || want.height() > page_->height())
    QTimer::singleShot(0, this, [this, want] { page_->resize(want.expandedTo(page_->size())); });
  if (m.LayoutFailed() && !closing_) {
    // Reported once, after the paint, and the window closes.
    closing_ = true;
    QTimer::singleShot(0, this, [this] {
      FormattedEquationsPage().ReportLayoutFailure();
      HideFromMainWindow();
      closing_ = false;
      stale_ = true;
    });
  }
}

void TFormattedForm::Rebuild() {
  // Measuring text needs a painter but no visible output, so the layout pass draws on a one-pixel
  // image.
  QImage probe(1, 1, QImage::Format_ARGB32);
  {
    QPainter p(&probe);
    FormattedPageModel& m = FormattedEquationsPage();
    m.MaxVPos = 0;
    PagePainterCanvas canvas(p, 1.0);
    m.DrawFormatEqns(canvas, ScreenPass(), {0, 0, 0, 0});
    // The 10 added here go beyond the height PaintPage asks for: a position of 960 gives 1010
    // against 1000, so a paint of the same layout does not resize the page again.
    const QSize size(m.MaxXPos() + 25, m.PrintPosition() * 100 / 96 + 10);
    // The page covers at least the viewport, so short pages have no bare area around them and
    // clicks there still reach the page.
    page_->resize(size.expandedTo(scroll_->viewport()->size()));
  }
  page_->update();
  stale_ = false;
}

bool TFormattedForm::ScrollKey(int key, Qt::KeyboardModifiers mods) {
  // Scroll bars hold a value within their range, so the steps below need no checks. A key pressed
  // at the end of the range still counts as handled.
  QScrollBar* v = scroll_->verticalScrollBar();
  QScrollBar* h = scroll_->horizontalScrollBar();
  const int line = 20;
  switch (key) {
    case Qt::Key_Up: v->setValue(v->value() - line); return true;
    case Qt::Key_Down: v->setValue(v->value() + line); return true;
    case Qt::Key_Left: h->setValue(h->value() - line); return true;
    case Qt::Key_Right: h->setValue(h->value() + line); return true;
    case Qt::Key_PageUp: v->setValue(v->value() - v->pageStep()); return true;
    case Qt::Key_PageDown: v->setValue(v->value() + v->pageStep()); return true;
    case Qt::Key_Home:
      v->setValue(v->minimum());
      // Plain Home also returns to the left edge; with Ctrl the horizontal position is kept.
      if (!(mods & Qt::ControlModifier)) h->setValue(h->minimum());
      return true;
    case Qt::Key_End: v->setValue(v->maximum()); return true;
    default: return false;
  }
}

void TFormattedForm::SelectAll() {
  QImage probe(1, 1, QImage::Format_ARGB32);
  {
    QPainter p(&probe);
    PagePainterCanvas canvas(p, 1.0);
    FormattedPageModel& m = FormattedEquationsPage();
    // The flag and the clip up to 32766 make the pass take in objects outside the visible part
    // too. The model is shared with painting, so the flag must be down again before the next
    // paint.
    m.DoSelectAll = true;
    m.DrawFormatEqns(canvas, ScreenPass(), {0, 0, 32766, 32766});
    m.DoSelectAll = false;
    m.MarkAllSelected();
  }
  page_->update();
}

void TFormattedForm::UnselectAll() {
  FormattedEquationsPage().UnselectAll();
  page_->update();
}

void TFormattedForm::CopyPicture() {
  FormattedPageModel& m = FormattedEquationsPage();
  // Every object gets its record, then the selected ones are taken in page
  // order. One equation alone goes to the clipboard as its picture, 20 wider
  // and 10 higher than its box. Several (or headers) go as rich text: the
  // header lines as text, each equation as its picture followed by a blank
  // line; beside it the pieces as one picture and the header lines as text,
  // for programs that take neither.
  QImage probe(1, 1, QImage::Format_ARGB32);
  std::vector<FormattedPageModel::CopyPiece> pieces;
  std::vector<typeset::Rect> boxes;
  {
    QPainter p(&probe);
    PagePainterCanvas canvas(p, 1.0);
    m.DoSelectAll = true;
    m.DrawFormatEqns(canvas, ScreenPass(), {0, 0, 32766, 32766});
    m.DoSelectAll = false;
    pieces = m.TakeSelectedPieces();
    // boxes runs parallel to pieces: boxes[i] is the size of pieces[i]. An equation is measured by
    // drawing it at 0,0 on the probe, a header line by its text width at size 13 and a height of
    // two line units.
    for (const auto& piece : pieces)
      boxes.push_back(piece.eqn != nullptr
                          ? m.DrawEquationAlone(canvas, *piece.eqn, piece.routineNo, piece.blockTag, 0, 0)
                          : typeset::Rect{0, 0, canvas.TextWidth(piece.text, 13, 0), 2 * m.LineUnit()});
  }
  // The marks may go only after the pieces have been taken from them.
  m.UnselectAll();
  page_->update();
  if (pieces.empty()) return;
  auto whiteImage = [](int w, int h) {
    // An image without width or height is null in Qt and cannot be painted on, hence the minimum
    // of 1. The fill is needed because a new QImage starts with undefined pixels.
    QImage image(std::max(1, w), std::max(1, h), QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
  };
  // For equation pieces only, since eqn is dereferenced; both callers test it first. A box of 80
  // by 30 gives an image of 100 by 40 with the equation placed at 5,5.
  auto pictureOf = [&](size_t i) {
    const typeset::Rect& b = boxes[i];
    QImage image = whiteImage(b.Right - b.Left + 20, b.Bottom - b.Top + 10);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    PagePainterCanvas canvas(p, 1.0);
    m.DrawEquationAlone(canvas, *pieces[i].eqn, pieces[i].routineNo, pieces[i].blockTag, 5, 5);
    return image;
  };
  if (pieces.size() == 1 && pieces[0].eqn != nullptr) {
    // The picture as PNG, and beside it as SVG drawn by the same canvas.
    const QImage image = pictureOf(0);
    QByteArray svg;
    {
      // The inner block ends the painter before svg is read, as the generator completes its
      // document when painting ends. The buffer is declared first so that it outlives the
      // generator and the painter.
      QBuffer buffer(&svg);
      buffer.open(QIODevice::WriteOnly);
      QSvgGenerator gen;
      gen.setOutputDevice(&buffer);
      gen.setSize(image.size());
      gen.setViewBox(QRect(QPoint(0, 0), image.size()));
      gen.setTitle("Formatted equation");
      QPainter p(&gen);
      p.setRenderHint(QPainter::Antialiasing);
      PagePainterCanvas canvas(p, 1.0);
      m.DrawEquationAlone(canvas, *pieces[0].eqn, pieces[0].routineNo, pieces[0].blockTag, 5, 5);
    }
    auto* data = new QMimeData;
    data->setImageData(image);
    data->setData("image/svg+xml", svg);
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    return;
  }
  int width = 0, height = 0;
  // The sums must match the steps of y in the drawing loop. Boxes of 80 by 30 and 120 by 40 give
  // an image 140 wide and 40 + 50 = 90 high, with the pieces drawn at y 5 and 45.
  for (const typeset::Rect& b : boxes) {
    width = std::max(width, b.Right - b.Left + 20);
    height += b.Bottom - b.Top + 10;
  }
  QImage all = whiteImage(width, height);
  QString lines, html = "<html><body>";
  {
    QPainter p(&all);
    p.setRenderHint(QPainter::Antialiasing);
    PagePainterCanvas canvas(p, 1.0);
    int y = 5;
    for (size_t i = 0; i < pieces.size(); ++i) {
      const auto& piece = pieces[i];
      if (piece.eqn != nullptr) {
        m.DrawEquationAlone(canvas, *piece.eqn, piece.routineNo, piece.blockTag, 5, y);
        const QImage one = pictureOf(i);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        one.save(&buffer, "PNG");
        // The picture is embedded in the HTML itself, so the pasted text depends on no file.
        html += QString("<p><img width=\"%1\" height=\"%2\" src=\"data:image/png;base64,%3\"></p><p><br></p>")
                    .arg(one.width())
                    .arg(one.height())
                    .arg(QString::fromLatin1(png.toBase64()));
      } else {
        // Header text is drawn in black whatever colour the equation before it left on the canvas.
        canvas.SetTextColor(0);
        canvas.Text(5, y, piece.text, 13, 0, false);
        const QString text = QString::fromStdString(piece.text);
        lines += text + "\n";
        // Escaping keeps characters such as < and & in a header from being read as HTML.
        html += "<p>" + text.toHtmlEscaped() + "</p>";
      }
      y += boxes[i].Bottom - boxes[i].Top + 10;
    }
  }
  html += "</body></html>";
  auto* data = new QMimeData;
  data->setHtml(html);
  data->setImageData(all);
  // A selection of equations alone has no header lines and so offers no plain text at all.
  if (!lines.isEmpty()) data->setText(lines);
  QGuiApplication::clipboard()->setMimeData(data);
}

void TFormattedForm::CopyAsLatex() {
  FormattedPageModel& m = FormattedEquationsPage();
  // Every object gets its record; the selected ones give their source text
  // in page order, one per line.
  QImage probe(1, 1, QImage::Format_ARGB32);
  {
    QPainter p(&probe);
    PagePainterCanvas canvas(p, 1.0);
    m.DoSelectAll = true;
    m.DrawFormatEqns(canvas, ScreenPass(), {0, 0, 32766, 32766});
    m.DoSelectAll = false;
  }
  std::string buffer;
  // The texts are read from the selection, so the marks are cleared only after this loop. Every
  // text ends in a newline, the last one too.
  for (const std::string& text : SelectedSourceTexts(m)) buffer += text + "\n";
  LatexCopier().CopyAsLatex(buffer);
  UnselectAll();
}

void TFormattedForm::CopyForEquationEditor() {
  Alert(LoadMessage(kMsgMathTypeNotFound), kAlertWarning, true);
  UnselectAll();
}

void TFormattedForm::DumpMtefClipboardText() {
  const std::string text = QGuiApplication::clipboard()->text().toStdString();
  // The result replaces the text it was made from, so a second call would work on the output of
  // the first.
  QGuiApplication::clipboard()->setText(QString::fromStdString(typeset::DumpMtefText(text)));
}

QString MtefMimeType() {
  // Qt's name for a registered clipboard format of that name.
  const std::string_view format = typeset::kMtefClipboardFormat;
  return QString("application/x-qt-windows-mime;value=\"%1\"")
      .arg(QLatin1String(format.data(), static_cast<qsizetype>(format.size())));
}

bool PutEquationAsMtef(const std::string& latex) {
  const typeset::MtefEquation eq = typeset::EquationToMtef(latex);
  if (eq.tooLong) {
    Alert(LoadMessage(kMsgEquationTooComplicated), kAlertError, true);
    return false;
  }
  if (eq.unmatchedRight) PlaySound(FormatInfo().Sounds[4]);
  auto* data = new QMimeData;
  // QByteArray copies the given number of bytes, so zero bytes inside the data are kept and the
  // data outlives eq.
  data->setData(MtefMimeType(), QByteArray(reinterpret_cast<const char*>(eq.bytes.data()),
                                           static_cast<qsizetype>(eq.bytes.size())));
  QGuiApplication::clipboard()->setMimeData(data);
  return true;
}

QMenu* TFormattedForm::BuildPopupMenu(QPoint pagePoint) {
  FormattedPageModel& m = FormattedEquationsPage();
  auto* menu = new QMenu(this);
  menu->setObjectName("FormattedPopup");
  EquationRec* target = m.EquationAt({pagePoint.x(), pagePoint.y()});
  QAction* jump = menu->addAction("Jump to Equation Window");
  jump->setEnabled(target != nullptr);
  // The record found on opening is what the action uses, so it must still exist when the item is
  // chosen. With no equation under the point the item is disabled and the null target is not
  // passed on.
  connect(jump, &QAction::triggered, this, [target] { FormattedPageModel::JumpToEquation(target); });
  menu->addSeparator();
  // The check mark shows the flag as the menu opens, while a click turns over the value the model
  // holds at that time. The flag travels as a member pointer copied into the handler, which
  // remains valid after this helper is gone.
  auto toggle = [&](const char* caption, bool FormattedDisplayOptions::*flag) {
    QAction* a = menu->addAction(caption);
    a->setCheckable(true);
    a->setChecked(m.Display.*flag);
    connect(a, &QAction::triggered, this, [this, flag] {
      FormattedDisplayOptions& d = FormattedEquationsPage().Display;
      d.*flag = !(d.*flag);
      Rebuild();
    });
  };
  toggle("Display Comments", &FormattedDisplayOptions::ShowComments);
  toggle("Display Units for Constants", &FormattedDisplayOptions::ShowConstantUnits);
  toggle("Display Units for Variables", &FormattedDisplayOptions::ShowVariableUnits);
  menu->addSeparator();
  const bool selected = m.IsSelected(true);
  QAction* pic = menu->addAction("Copy as ZOR picture");
  pic->setEnabled(selected);
  connect(pic, &QAction::triggered, this, [this] {
    // The keys are read when the item is chosen, not when the menu opens. The item is disabled
    // without a selection, so the diagnostic can be reached only with something selected.
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    if ((mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier)) DumpMtefClipboardText();
    else CopyPicture();
  });
  QAction* latex = menu->addAction("Copy as LaTeX");
  latex->setEnabled(selected);
  connect(latex, &QAction::triggered, this, &TFormattedForm::CopyAsLatex);
  QAction* mtef = menu->addAction("Copy as MathType");
  mtef->setEnabled(selected);
  connect(mtef, &QAction::triggered, this, &TFormattedForm::CopyForEquationEditor);
  if (!BookmarkList.empty()) {
    // Pointers are sorted so that BookmarkList keeps its own order; the stable sort leaves
    // bookmarks with equal captions in list order.
    std::vector<const BookMarkRec*> byCaption;
    for (const BookMarkRec& b : BookmarkList) byCaption.push_back(&b);
    std::stable_sort(byCaption.begin(), byCaption.end(),
                     [](const BookMarkRec* a, const BookMarkRec* b) { return a->Caption < b->Caption; });
    menu->addSeparator();
    for (const BookMarkRec* b : byCaption) {
      // The number is copied so that the action does not depend on the bookmark record once the
      // menu is built.
      const int line = b->LineNo;
      connect(menu->addAction(QString::fromStdString(b->Caption)), &QAction::triggered, this,
              [this, line] { GoToBookmark(line); });
    }
  }
  return menu;
}

void TFormattedForm::GoToBookmark(int lineNo) {
  const int pos = FormattedEquationsPage().BookmarkPosition(lineNo);
  // A negative position means there is no place to go, and the page stays where it is.
  if (pos < 0) return;
  scroll_->verticalScrollBar()->setValue(pos);
  page_->update();
}

void TFormattedForm::JumpToCaretEquation(int caret) {
  scroll_->verticalScrollBar()->setValue(FormattedEquationsPage().PositionForCaret(caret));
}

void TFormattedForm::Print(LinePrinter& lp) { PrintFormattedEquations(lp); }

void PrintFormattedEquations(LinePrinter& lp) {
  auto* surface = dynamic_cast<QtPrintSurface*>(&lp.Surface());
  // The canvas needs a QPainter, so a job on another kind of surface prints nothing here.
  if (surface == nullptr) return;
  // Printer dots for one page unit, with 96 units to the inch: 600 dots per inch give 6.25. The
  // lower limit of 1 keeps the divisions below from dividing by zero.
  const double scale = std::max(1, lp.PrintPPI()) / 96.0;
  PagePainterCanvas canvas(surface->Painter(), scale);
  LinePrinterBreaks breaks(lp, *surface, canvas, scale);
  PagePass pass;
  pass.printing = true;
  pass.breaks = &breaks;
  // The model works in page units, so the printer's values are divided by the scale: at 6.25 a
  // left margin of 300 dots becomes 48.
  pass.startY = static_cast<int>(lp.Y() / scale);
  pass.leftMargin = static_cast<int>(lp.LeftMargin() / scale);
  pass.rightMargin = static_cast<int>(lp.RightMargin() / scale);
  pass.pageWidth = static_cast<int>(lp.PageWidth() / scale);
  // Three printer lines are held back at the bottom: 60 lines of 100 dots at scale 6.25 give 57 *
  // 100 / 6.25 = 912.
  pass.pageBottom = static_cast<int>((lp.LinesPerPage() - 3) * lp.LineHeight() / scale);
  FormattedPageModel& m = FormattedEquationsPage();
  m.DrawFormatEqns(canvas, pass, {0, 0, 0, 0});
  // The line printer goes on below the page.
  const int used = static_cast<int>(std::ceil((m.PrintPosition() * scale - lp.Y()) / std::max(1, lp.LineHeight())));
  if (used > 0 && !lp.Stopped()) lp.AdvancePrintLines(used);
  if (m.LayoutFailed()) m.ReportLayoutFailure();
}

void TFormattedForm::ShowSingleEquation(const EquationRec& e, int routineNo, int blockTag, const QRect& under) {
  FormattedPageModel& m = FormattedEquationsPage();
  QWidget* outer = Frame() != nullptr ? static_cast<QWidget*>(Frame()) : this;
  // The rectangle is saved only on entering the view. A second equation shown while the view is on
  // would otherwise overwrite the user's rectangle with the small one set below.
  if (!m.SingleEquationView()) {
    const QRect g = outer->geometry();
    m.SavedRect[0] = g.left();
    m.SavedRect[1] = g.top();
    m.SavedRect[2] = g.width();
    m.SavedRect[3] = g.height();
  }
  m.BeginSingleEquationView(e, routineNo, blockTag);
  // bottom() is the last row inside the rectangle, so 1 is added: a rectangle with top 100 and
  // height 50 ends at row 149, and the window starts at 150.
  outer->setGeometry(under.left(), under.bottom() + 1, std::max(200, under.width()), 100);
  ShowInMainWindow();
  Rebuild();
}

void TFormattedForm::UndoUnitCheckEqns() {
  FormattedPageModel& m = FormattedEquationsPage();
  // Returns early when the view is off, so closeEvent can call this every time without moving the
  // window.
  if (!m.EndSingleEquationView()) return;
  QWidget* outer = Frame() != nullptr ? static_cast<QWidget*>(Frame()) : this;
  outer->setGeometry(m.SavedRect[0], m.SavedRect[1], m.SavedRect[2], m.SavedRect[3]);
  stale_ = true;
  if (isVisible()) Rebuild();
}

bool TFormattedForm::InFront() const {
  if (const QMdiSubWindow* f = Frame(); f != nullptr && MainWindow() != nullptr)
    return MainWindow()->Area()->activeSubWindow() == f;
  // A form without an MDI frame or main window counts as being in front, so its clicks are not
  // blocked for that reason.
  return true;
}

bool TFormattedForm::ClickAllowed() const { return InFront() && activated_.elapsed() >= 100; }

bool TFormattedForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    activated_.restart();
    FormattedEquationsPage().MaxVPos = 0;
    // A negative value means no position is stored, as at first and after closing, and the page
    // then stays where it is.
    if (LastScrollPosition >= 0) scroll_->verticalScrollBar()->setValue(LastScrollPosition);
    page_->update();
  } else if (e->type() == QEvent::WindowDeactivate) {
    // Stored on leaving so that the next activation can return to the same place.
    if (ShownByProgram()) LastScrollPosition = scroll_->verticalScrollBar()->value();
  }
  return TGForm::event(e);
}

void TFormattedForm::keyPressEvent(QKeyEvent* e) {
  if (!ScrollKey(e->key(), e->modifiers())) TGForm::keyPressEvent(e);
}

void TFormattedForm::showEvent(QShowEvent* e) {
  TGForm::showEvent(e);
  // stale_ starts out true, so the first showing makes the first layout.
  if (stale_) Rebuild();
}

void TFormattedForm::closeEvent(QCloseEvent* e) {
  // The close is refused and the window hidden instead, so the same form can be shown again.
  e->ignore();
  UndoUnitCheckEqns();
  HideFromMainWindow();
  // Reset after the hide, so a position stored by a deactivation during hiding does not survive.
  // The window then opens at the top next time.
  LastScrollPosition = -1;
  scroll_->verticalScrollBar()->setValue(0);
}

TFormattedForm* AttachFormattedWindow(ZorMainWindow* main) {
  // Later calls return the existing form and leave main unused, so the first call decides where
  // the window lives.
  if (g_form == nullptr) {
    g_form = new TFormattedForm;
    g_form->Tag = kSlotFormatted;
    InstallChildCommands(kSlotFormatted, &g_commands);
    RegisterPrintableWindow(kPrintFormatted, &g_printing);
    if (main != nullptr) {
      // AddChild gets one less than the slot number: slot 5 goes in as 4.
      QMdiSubWindow* sub = main->AddChild(g_form, kSlotFormatted - 1);
      sub->setGeometry(30, 45, 600, 400);
    }
  }
  return g_form;
}

TFormattedForm* FormattedForm() { return g_form; }

}  // namespace zor
