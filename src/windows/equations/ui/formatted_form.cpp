#include "windows/equations/ui/formatted_form.h"

#include <QImage>
#include <QShowEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "app/child_windows.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/ui/model_signals.h"
#include "windows/equations/typeset/typesetter.h"
#include "windows/equations/typeset/ui/painter_canvas.h"

namespace zor {

namespace {

TFormattedForm* g_form = nullptr;

// The heading of a module or subprogram: its header line as written, else
// the kind and the name.
QString BlockHeading(const BlockRec& b) {
  if (!b.HeaderLine.empty()) return QString::fromStdString(b.HeaderLine);
  return QString::fromStdString((b.isSubProgram ? "SUBPROGRAM " : "MODULE ") + b.Name);
}

}  // namespace

FormattedPage::FormattedPage(TFormattedForm* form) : QWidget(form), form_(form) {
  setObjectName("FormattedPage");
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
}

void FormattedPage::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(e->rect(), Qt::white);
  const QSize size = form_->LayOutPage(p, true, e->rect());
  // Font metrics of the screen may differ slightly from those measured
  // off screen: the page grows to what was drawn.
  if (size.width() > width() || size.height() > height()) resize(size.expandedTo(this->size()));
}

void FormattedPage::keyPressEvent(QKeyEvent* e) {
  if (!form_->ScrollKey(e->key(), e->modifiers())) QWidget::keyPressEvent(e);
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
  scroll_->setWidgetResizable(false);
  page_ = new FormattedPage(this);
  scroll_->setWidget(page_);
  layout->addWidget(scroll_);
  setFocusProxy(page_);
  // A new compile or solution: the page is laid out again, at once when the
  // window shows, else when it is next shown.
  auto* notices = new ModelSignals(SolutionEvents(), this);
  connect(notices, &ModelSignals::changed, this, [this] {
    stale_ = true;
    if (ShownByProgram()) Rebuild();
  });
}

TFormattedForm::~TFormattedForm() {
  if (g_form == this) g_form = nullptr;
}

QSize TFormattedForm::LayOutPage(QPainter& painter, bool draw, const QRect& clip) {
  // The layout reports a failure through ErrorState; the page never leaves
  // an error behind for the command that caused the repaint.
  const int savedError = ErrorState;
  typeset::PainterCanvas canvas(painter);
  typeset::Typesetter ts(canvas);
  ts.SetupFonts(kPoints);
  ts.WindowWidth = std::max(200, scroll_->viewport()->width() - 2 * kMargin);
  ts.ResetPage();
  std::vector<Row> rows;
  int y = kMargin, maxX = 0;
  QFont headFont = canvas.FontFor(ts.FontSize, 1);
  const QFontMetrics hm(headFont);
  for (const auto& block : Blocks().blocks) {
    if (!block || block->Equations.empty()) continue;
    if (block->Tag != 0) {
      Row r;
      r.header = BlockHeading(*block);
      y += ts.LineUnit;
      r.box = QRect(kMargin, y, hm.horizontalAdvance(r.header), hm.height());
      if (draw && r.box.intersects(clip)) {
        painter.setFont(headFont);
        painter.setPen(Qt::black);
        painter.drawText(r.box.left(), r.box.top() + hm.ascent(), r.header);
      }
      y = r.box.bottom() + 1 + ts.LineUnit;
      maxX = std::max(maxX, r.box.right());
      rows.push_back(r);
    }
    for (const auto& e : block->Equations) {
      if (!e) continue;
      ErrorState = 0;
      std::optional<typeset::ItemList> items = ts.Layout(*e, 0, 0);
      if (ErrorState != 0 || !items || items->empty()) continue;
      const typeset::Rect b = items->front().Box;
      const int w = b.Right - b.Left, h = b.Bottom - b.Top;
      Row r;
      r.eqn = e.get();
      const int indent = block->Tag != 0 ? ts.IndentIf : 0;
      r.box = QRect(kMargin + indent, y, w, h);
      if (draw && r.box.adjusted(-4, -4, 4, 4).intersects(clip)) {
        int parens = 0;
        ts.Draw(*items, r.box.left() - b.Left, y - b.Top, parens);
      }
      y += h + ts.LineUnit;
      maxX = std::max(maxX, r.box.right());
      rows.push_back(r);
    }
  }
  ErrorState = savedError;
  rows_ = std::move(rows);
  return QSize(maxX + kMargin, y + kMargin);
}

void TFormattedForm::Rebuild() {
  QImage probe(1, 1, QImage::Format_ARGB32);
  QSize size;
  {
    QPainter p(&probe);
    size = LayOutPage(p, false, QRect());
  }
  page_->resize(size.expandedTo(scroll_->viewport()->size()));
  page_->update();
  stale_ = false;
}

bool TFormattedForm::ScrollKey(int key, Qt::KeyboardModifiers mods) {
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
      if (!(mods & Qt::ControlModifier)) h->setValue(h->minimum());
      return true;
    case Qt::Key_End: v->setValue(v->maximum()); return true;
    default: return false;
  }
}

void TFormattedForm::keyPressEvent(QKeyEvent* e) {
  if (!ScrollKey(e->key(), e->modifiers())) TGForm::keyPressEvent(e);
}

void TFormattedForm::showEvent(QShowEvent* e) {
  TGForm::showEvent(e);
  if (stale_) Rebuild();
}

TFormattedForm* AttachFormattedWindow(ZorMainWindow* main) {
  if (g_form == nullptr) {
    g_form = new TFormattedForm;
    g_form->Tag = kSlotFormatted;
    if (main != nullptr) {
      QMdiSubWindow* sub = main->AddChild(g_form, kSlotFormatted - 1);
      sub->setGeometry(30, 45, 600, 400);
    }
  }
  return g_form;
}

TFormattedForm* FormattedForm() { return g_form; }

}  // namespace zor
