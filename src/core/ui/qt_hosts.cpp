#include "core/ui/qt_hosts.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>

#include "core/abort.h"
#include "core/errors.h"
#include "core/fp_status.h"
#include "core/programs.h"
#include "core/progress_model.h"
#include "core/run_context.h"
#include "core/text_query.h"
#include "core/ui/plain_text.h"
#include "core/unattended.h"
#include "core/ui/alert_window.h"
#include "core/ui/compiling_window.h"
#include "core/ui/gform.h"
#include "core/ui/progress_window.h"
#include "core/ui/unattended_screen.h"

namespace zor {

InputWatcher& InputWatch() {
  static InputWatcher* w = [] {
    auto* x = new InputWatcher();
    if (qApp != nullptr) qApp->installEventFilter(x);
    return x;
  }();
  return *w;
}

void InputWatcher::SetMode(InputWatchMode mode, QPushButton* abortButton) {
  mode_ = mode;
  abort_ = abortButton;
  if (mode == InputWatchMode::Off) requested_ = false;
}

bool InputWatcher::TakeRequest() {
  const bool r = requested_;
  requested_ = false;
  return r;
}

namespace {
PolledKey KeyOf(int k) {
  switch (k) {
    case Qt::Key_Escape: return PolledKey::Escape;
    case Qt::Key_Shift: return PolledKey::Shift;
    case Qt::Key_Control: return PolledKey::Control;
    case Qt::Key_Alt: case Qt::Key_AltGr: return PolledKey::Alt;
    case Qt::Key_Meta: case Qt::Key_Super_L: case Qt::Key_Super_R: return PolledKey::Meta;
    default: return PolledKey::Other;
  }
}
}  // namespace

bool InputWatcher::eventFilter(QObject* o, QEvent* e) {
  if (mode_ == InputWatchMode::Off) return false;
  // A box the run asks a question in (whether to double a search's call
  // limit) takes its own keys and clicks: the run waits for its answer.
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && qobject_cast<TProgressDlg*>(modal) == nullptr) {
    auto* target = qobject_cast<QWidget*>(o);
    if (target != nullptr && (target == modal || modal->isAncestorOf(target))) return false;
  }
  // A key a menu item or tool button carries (F2 for Solve) reaches its
  // action as a shortcut, never as a press: it is dropped, so that no
  // command starts inside the compile or run that is going on.
  if (e->type() == QEvent::Shortcut) return true;
  PolledInput in;
  if (e->type() == QEvent::KeyPress) {
    in.kind = PolledInputKind::KeyDown;
    in.key = KeyOf(static_cast<QKeyEvent*>(e)->key());
  } else if (e->type() == QEvent::MouseButtonPress) {
    in.kind = PolledInputKind::MouseDown;
    in.onAbortButton = abort_ != nullptr && o == abort_ && abort_->isVisible();
  } else {
    return false;
  }
  const bool cancel = mode_ == InputWatchMode::Compiling ? CompilingInputRequestsAbort(in)
                                                         : InputRequestsAbort(in);
  if (cancel) requested_ = true;
  // Presses go nowhere else while work runs (the Abort button's own click
  // would come too late); modifier keys pass for the key-state tests.
  return in.kind == PolledInputKind::KeyDown ? in.key != PolledKey::Shift && in.key != PolledKey::Control &&
                                                   in.key != PolledKey::Alt && in.key != PolledKey::Meta
                                             : cancel;
}

TProgressDlg* QtProgressHost::Window() {
  if (dlg_ == nullptr) {
    dlg_ = new TProgressDlg(MainWindow());
    running_ = false;  // a run shown in a window that is gone shows afresh
  }
  return dlg_;
}

bool QtProgressHost::AbortRequested() {
  FloatingPointStatusScope screen;
  QApplication::processEvents(QEventLoop::AllEvents, 5);
  if (running_ && dlg_ != nullptr) dlg_->Draw();
  return InputWatch().TakeRequest();
}

void QtProgressHost::ShowProgress(std::string_view, double) {
  FloatingPointStatusScope screen;
  TProgressDlg* d = Window();
  if (!running_) {
    running_ = true;
    d->RestartClock();
    // A macro's runs go on without the window (its statements and their
    // messages are the macro's to show).
    d->Quiet = MacroRunningNow();
    d->FormActivate();
    if (d->Quiet) d->ProgressTimer->stop();
    InputWatch().SetMode(InputWatchMode::Progress, d->Abort);
  }
  // Shows the window once the run has gone on for its delay.
  d->Draw();
}

void QtProgressHost::HideProgress() {
  FloatingPointStatusScope screen;
  if (!running_ || dlg_ == nullptr) return;
  running_ = false;
  InputWatch().SetMode(InputWatchMode::Off, nullptr);
  // The end-of-run summary follows a run that ended well only: after an
  // error or an abort the message that follows is the whole answer. A
  // summary that does not wait is not put up in a window that never
  // appeared (a run shorter than its delay): nobody could read it.
  const int waitMs = WaitAtEnd && SummaryWaitsForContinue() ? 10000 : 0;
  if (ErrorState <= 0 && !AbortFlag && (waitMs > 0 || dlg_->isVisible())) dlg_->WaitEvent(waitMs);
  else dlg_->EndRun();
  dlg_->hide();
}

void QtProgressHost::ShowBusyCursor(bool alternative) {
  FloatingPointStatusScope screen;
  // Only a busy cursor in force takes turns.
  const QCursor* c = QApplication::overrideCursor();
  if (c == nullptr || (c->shape() != Qt::WaitCursor && c->shape() != Qt::BusyCursor)) return;
  QApplication::changeOverrideCursor(alternative ? Qt::BusyCursor : Qt::WaitCursor);
}

bool QtKeyStateHost::AltDown() const { return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier; }
bool QtKeyStateHost::CtrlDown() const {
  return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}
bool QtKeyStateHost::ShiftDown() const {
  return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

std::string QtClipboardHost::GetText() { return QGuiApplication::clipboard()->text().toStdString(); }
void QtClipboardHost::SetText(const std::string& t) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(t));
}
void QtClipboardHost::SetPicture(const std::vector<uint8_t>& png) {
  QImage image;
  if (!image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG")) return;
  auto* mime = new QMimeData;
  mime->setData("image/png", QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size())));
  mime->setImageData(image);
  QGuiApplication::clipboard()->setMimeData(mime);
}
std::vector<uint8_t> QtClipboardHost::GetPicture() {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (mime == nullptr) return {};
  QByteArray bytes = mime->data("image/png");
  if (bytes.isEmpty() && mime->hasImage()) {
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    qvariant_cast<QImage>(mime->imageData()).save(&buf, "PNG");
  }
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TCompiling& CompilingWindowView() {
  // The view goes with the main window it belongs to; the next use makes it
  // again over the main window of then.
  static QPointer<TCompiling> w;
  if (w.isNull()) w = new TCompiling(MainWindow());
  return *w;
}

namespace {

// The text query as a one-line input dialog over the active window.
class QtTextQueryHost : public TextQueryHost {
 public:
  bool AskText(const std::string& caption, const std::string& prompt, std::string& text) override {
    FloatingPointStatusScope screen;
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr) parent = MainWindow();
    QInputDialog d(parent);
    d.setObjectName("AskText");
    d.setWindowTitle(QString::fromStdString(caption));
    d.setLabelText(QString::fromStdString(prompt));
    ShowLabelsAsWritten(&d);  // the prompt may come from a document's macro
    d.setTextValue(QString::fromStdString(text));
    if (d.exec() != QDialog::Accepted) return false;
    text = d.textValue().toStdString();
    return true;
  }
};

}  // namespace

namespace {
// Descriptors watched from the event loop (an opener still looking for a
// viewer): each is handed back once, when it can be read.
class QtDescriptorWatchHost : public DescriptorWatchHost {
 public:
  void WatchReadable(int fd, std::function<void()> ready) override {
    auto* n = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
    QObject::connect(n, &QSocketNotifier::activated, n, [n, ready = std::move(ready)] {
      n->setEnabled(false);
      n->deleteLater();
      ready();
    });
  }
};
}  // namespace

void InstallQtHosts() {
  static QtDescriptorWatchHost descriptors;
  InstallDescriptorWatchHost(&descriptors);
  static QtTextQueryHost textQueries;
  InstallTextQueryHost(&textQueries);
  static QtAlertHost alerts;
  static QtProgressHost progress;
  static ModelWarningHost warnings;
  static QtKeyStateHost keys;
  static QtClipboardHost clipboard;
  InstallAlertHost(&alerts);
  InstallProgressHost(&progress);
  InstallWarningHost(&warnings);
  InstallKeyStateHost(&keys);
  InstallClipboardHost(&clipboard);
  InputWatch();
  InstallCompilingView(&CompilingWindowView());
  InstallUnattendedDialogGuard();
}

}  // namespace zor
