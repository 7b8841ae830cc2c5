#include "core/ui/gform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "core/errors.h"
#include "core/ui/unattended_screen.h"
#include "core/unattended.h"

namespace zor {

namespace {
ZorMainWindow* g_main = nullptr;
}

std::array<TGForm*, kLoopedWindowSlots>& WindowTable() {
  static std::array<TGForm*, kLoopedWindowSlots> t{};
  return t;
}

TGForm::TGForm(QWidget* parent) : QWidget(parent) {
  setWindowTitle("GForm");
  QFont f("Liberation Sans");
  f.setPixelSize(13);
  setFont(f);
}

QMdiSubWindow* TGForm::Frame() const { return floating_ ? nullptr : frame_; }

void TGForm::ShowInMainWindow() {
  QWidget* w = Frame() ? static_cast<QWidget*>(Frame()) : this;
  if (w->isMinimized()) {
    w->showNormal();
  } else if (!shownByProgram_ || !w->isVisible()) {
    w->show();
    if (w != this) show();
  }
  shownByProgram_ = true;
  if (Frame() != nullptr && g_main != nullptr) {
    const QSize client = g_main->Area()->viewport()->size();
    QPoint pos = w->pos();
    pos.setY(std::min(pos.y(), client.height() - 72));
    pos.setX(std::min(pos.x(), client.width() - 96));
    // Never above or left of the client area: the caption stays in reach.
    pos.setY(std::max(pos.y(), 0));
    pos.setX(std::max(pos.x(), 0));
    if (pos != w->pos()) w->move(pos);
  }
  update();
}

void TGForm::HideFromMainWindow() {
  QWidget* w = Frame() ? static_cast<QWidget*>(Frame()) : this;
  w->hide();
  shownByProgram_ = false;
}

void TGForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  shownByProgram_ = true;
}

TGForm::~TGForm() {
  for (TGForm*& entry : WindowTable())
    if (entry == this) entry = nullptr;
}

void TGForm::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  if (!isVisible()) shownByProgram_ = false;
}

void TGForm::Float() {
  if (floating_ || frame_ == nullptr) return;
  for (TGForm* other : WindowTable())
    if (other != nullptr && other != this) other->Dock();
  const int height = frame_->height();
  frame_->setWidget(nullptr);
  setParent(nullptr);
  setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
  floating_ = true;
  frame_->hide();
  resize(width(), height);
  move(80, Tag == 99 ? y() : 70);
  show();
}

void TGForm::Dock() {
  if (!floating_ || frame_ == nullptr) return;
  const int height = this->height();
  floating_ = false;
  setWindowFlags(Qt::Widget);
  frame_->setWidget(this);
  frame_->move(10, 10);
  frame_->resize(frame_->width(), height);
  if (Tag == 99 && g_main != nullptr) {
    const QSize client = g_main->Area()->viewport()->size();
    frame_->resize(client.width() - 4, 86);
    frame_->move(0, client.height() - 86);
  }
  frame_->show();
  show();
}

namespace {
int g_openDialogs = 0;
}  // namespace

int TDlgForm::OpenCount() { return g_openDialogs; }

TDlgForm::~TDlgForm() { --g_openDialogs; }

namespace {
// Installed once by the program's start-up; every dialog asks it.
DialogHelpHandler g_dialogHelp = nullptr;
}  // namespace

void SetDialogHelpHandler(DialogHelpHandler handler) { g_dialogHelp = handler; }

TDlgForm::TDlgForm(QWidget* parent) : QDialog(parent) {
  ++g_openDialogs;
  connect(this, &TDlgForm::helpRequested, this, [](int context) {
    if (g_dialogHelp != nullptr) g_dialogHelp(context);
  });
  setWindowTitle("DlgForm");
  setWindowFlags(windowFlags() | Qt::WindowContextHelpButtonHint | Qt::WindowSystemMenuHint);
  QFont f("DejaVu Sans");
  f.setPixelSize(11);
  setFont(f);
}

bool TDlgForm::event(QEvent* e) {
  if (e->type() == QEvent::EnterWhatsThisMode) {
    emit helpRequested(HelpContext);
    return true;
  }
  return QDialog::event(e);
}

// ---- F1 ----

int SlotHelpContext(int slot) {
  // The windows' own help topics, by slot (the table windows' contexts are
  // those of their table kinds).
  switch (slot) {
    case kSlotEquations: return 2;
    case kSlotSolution: return 3;
    case kSlotResiduals: return 5;
    case kSlotParametric: return 6;
    case kSlotFormatted: return 10;
    case kSlotLookup: return 8;
    case kSlotDiagram: return 9;
    case kSlotArrays: return 4;
    case kSlotPlot: return 7;
    case kSlotIntegral: return 319;
    case kSlotDebug: return 11;
    default: return 0;
  }
}

int HelpContextForWidget(const QWidget* w) {
  for (; w != nullptr; w = w->parentWidget()) {
    if (const auto* d = qobject_cast<const TDlgForm*>(w); d != nullptr && d->HelpContext > 0) return d->HelpContext;
    if (const int own = w->property(kHelpContextProperty).toInt(); own > 0) return own;
    if (const auto* f = qobject_cast<const TGForm*>(w); f != nullptr && f->HelpContext > 0) return f->HelpContext;
    // A frame of the main window's area holds its window as a child.
    if (const auto* sub = qobject_cast<const QMdiSubWindow*>(w); sub != nullptr) {
      if (const auto* f = qobject_cast<const TGForm*>(sub->widget()); f != nullptr && f->HelpContext > 0)
        return f->HelpContext;
    }
    if (const auto* main = qobject_cast<const ZorMainWindow*>(w)) {
      const QMdiSubWindow* front = main->Area()->activeSubWindow();
      const auto* f = front != nullptr ? qobject_cast<const TGForm*>(front->widget()) : nullptr;
      return f != nullptr ? f->HelpContext : 0;
    }
  }
  return 0;
}

namespace {

// Sees F1 before any window or shortcut does: a focused widget whose window
// has a help context claims the key (so that the main window's F1 shortcut
// stays quiet) and opens the page.
class F1HelpFilter : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_F1 || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    const auto* w = qobject_cast<const QWidget*>(watched);
    if (w == nullptr) return false;
    const int context = HelpContextForWidget(w);
    if (context <= 0) return false;
    e->accept();
    if (e->type() == QEvent::KeyPress && !k->isAutoRepeat() && g_dialogHelp != nullptr) g_dialogHelp(context);
    return true;
  }
};

}  // namespace

void InstallF1Help() {
  static F1HelpFilter* filter = nullptr;
  if (filter != nullptr || QCoreApplication::instance() == nullptr) return;
  filter = new F1HelpFilter;
  filter->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

namespace {

class UnattendedDialogGuard : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Show || !NobodyToAnswer()) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog == nullptr || !dialog->isWindow() || dialog->windowModality() == Qt::NonModal) return false;
    const std::string title = dialog->windowTitle().trimmed().toStdString();
    MacroLogLine("Dialog " + (title.empty() ? std::string("without a title") : "\"" + title + "\"") +
                 " closed as cancelled: nobody was there to answer it");
    // After the show: the dialog's own loop, once running, ends at once.
    QPointer<QDialog> held(dialog);
    QTimer::singleShot(0, dialog, [held] {
      if (held) held->reject();
    });
    return false;
  }
};

}  // namespace

namespace {
QList<QPointer<QObject>>& Released() {
  static QList<QPointer<QObject>> list;
  return list;
}
}  // namespace

void ReleaseLater(QObject* o) {
  if (o == nullptr) return;
  o->deleteLater();
  if (MacroRunningNow()) Released().append(QPointer<QObject>(o));
}

void FreeReleasedObjects() {
  QList<QPointer<QObject>> list;
  list.swap(Released());
  // (Deleting an object also drops its pending deleteLater.)
  for (const QPointer<QObject>& o : list) delete o.data();
}

void InstallUnattendedDialogGuard() {
  static UnattendedDialogGuard* guard = nullptr;
  if (guard != nullptr || QCoreApplication::instance() == nullptr) return;
  guard = new UnattendedDialogGuard;
  guard->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(guard);
}

ZorMainWindow::ZorMainWindow(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this)) {
  setCentralWidget(area_);
  setWindowTitle("ZOR");
  g_main = this;
  // A child window that becomes the active one inside the frame (a click on
  // its title bar, its key, the Windows menu) is told so as a window of its
  // own is told by the system, however it was activated: what it shows from
  // the models is brought up to date there (a plot's curves bound to tables).
  // An edit still open in another child (a typed table cell) ends first, as
  // when the focus leaves it, so that what the activated window shows
  // includes it.
  connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    if (w == nullptr || w->widget() == nullptr) return;
    if (QWidget* f = QApplication::focusWidget(); f != nullptr && area_->isAncestorOf(f) && !w->isAncestorOf(f))
      f->clearFocus();
    QEvent activated(QEvent::WindowActivate);
    QApplication::sendEvent(w->widget(), &activated);
  });
}

ZorMainWindow::~ZorMainWindow() {
  if (g_main == this) g_main = nullptr;
}

namespace {

// A click on a frame's close box (or its menu's Close, Ctrl+F4) closes the
// frame. A child window is made once and lives for the whole run, so that
// close only hides it, as HideFromMainWindow does when the program closes
// it: the window hears the close first (its own handling, which hides it),
// and one without handling of its own is hidden here. The window keeps its
// slot, and the command that shows it shows it again. A frame made to be
// freed on close (the Macro window's) closes as usual.
class FrameCloseHides : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Close) return false;
    auto* sub = qobject_cast<QMdiSubWindow*>(watched);
    auto* form = sub != nullptr ? qobject_cast<TGForm*>(sub->widget()) : nullptr;
    if (form == nullptr || sub->testAttribute(Qt::WA_DeleteOnClose)) return false;
    QCloseEvent ask;
    QCoreApplication::sendEvent(form, &ask);
    if (ask.isAccepted()) form->HideFromMainWindow();
    e->ignore();
    return true;
  }
};

}  // namespace

QMdiSubWindow* ZorMainWindow::AddChild(TGForm* w, int slot) {
  // A form that chose its size keeps it inside the frame; the frame would
  // otherwise take its layout's size hint, which for a scrolled page is a
  // small default (the Solution window came up 260 x 210, its text cut).
  const QSize chosen = w->testAttribute(Qt::WA_Resized) ? w->size() : QSize();
  QMdiSubWindow* sub = area_->addSubWindow(w);
  if (chosen.isValid()) sub->resize(chosen.grownBy(sub->contentsMargins()));
  // The frame Qt makes is freed on close, and the window with it.
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->installEventFilter(new FrameCloseHides(sub));
  w->frame_ = sub;
  if (slot >= 0 && slot < kLoopedWindowSlots) WindowTable()[static_cast<size_t>(slot)] = w;
  if (w->HelpContext == 0 && slot >= 0) w->HelpContext = SlotHelpContext(slot + 1);
  // Floating out of the main window is offered with two or more screens.
  if (QGuiApplication::screens().size() >= 2) {
    QAction* a = sub->systemMenu()->addAction("Float / dock");
    connect(a, &QAction::triggered, w, [w] { w->Floating() ? w->Dock() : w->Float(); });
  }
  sub->hide();
  return sub;
}

ZorMainWindow* MainWindow() { return g_main; }

}  // namespace zor
