#include "core/ui/gform.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <algorithm>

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

ZorMainWindow::ZorMainWindow(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this)) {
  setCentralWidget(area_);
  setWindowTitle("ZOR");
  g_main = this;
}

ZorMainWindow::~ZorMainWindow() {
  if (g_main == this) g_main = nullptr;
}

QMdiSubWindow* ZorMainWindow::AddChild(TGForm* w, int slot) {
  QMdiSubWindow* sub = area_->addSubWindow(w);
  w->frame_ = sub;
  if (slot >= 0 && slot < kLoopedWindowSlots) WindowTable()[static_cast<size_t>(slot)] = w;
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
