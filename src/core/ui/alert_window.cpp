#include "core/ui/alert_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QPointer>
#include <QVBoxLayout>
#include <cstdlib>
#include <vector>

#include "core/errors.h"
#include "core/fp_status.h"
#include "core/ui/gform.h"
#include "core/ui/message_box.h"
#include "core/ui/plain_text.h"
#include "core/ui/progress_window.h"
#include "core/unattended.h"

namespace zor {

AlertKindInfo InfoOfAlertKind(int kind) {
  using B = QMessageBox;
  switch (std::abs(kind)) {
    case kAlertInformation: return {"Information", B::Information, B::Ok};
    case kAlertWarningOkCancel: return {"Warning", B::Warning, B::Ok | B::Cancel};
    case kAlertErrorYesNo: return {"Error", B::Critical, B::Yes | B::No};
    case kAlertWarning: return {"Warning", B::Warning, B::Ok};
    case kAlertInformationYesNo: return {"Information", B::Information, B::Yes | B::No};
    case kAlertWarningYesNo: return {"Warning", B::Warning, B::Yes | B::No};
    case kAlertInformationYesNoAll:
      return {"Information", B::Information, B::Yes | B::No | B::YesToAll};
    case kAlertInformationYesNoCancel:
      return {"Information", B::Information, B::Yes | B::No | B::Cancel};
    case kAlertConfirm: return {"Confirm", B::Question, B::Yes | B::No};
    default: return {"Error", B::Critical, B::Ok};
  }
}

int AlertResultOf(int b) {
  switch (b) {
    case QMessageBox::Ok: return kModalOk;
    case QMessageBox::Cancel: return kModalCancel;
    case QMessageBox::Yes: return kModalYes;
    case QMessageBox::No: return kModalNo;
    case QMessageBox::YesToAll: return kModalYesToAll;
    default: return kModalCancel;
  }
}

TAlert2::TAlert2(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Error");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  AlertMemo = new QPlainTextEdit(this);
  AlertMemo->setReadOnly(true);
  AlertMemo->setFrameShape(QFrame::NoFrame);
  AlertMemo->setBackgroundRole(QPalette::Button);
  AlertMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Warnings = new TextLabel(
      "Warnings occurred that may have contributed to this error.  Select Warnings from the Window "
      "menu to review them.",
      this);
  Warnings->setStyleSheet("color: blue");
  Warnings->setWordWrap(true);
  OKBtn = new QPushButton("OK", this);
  HelpBtn = new QPushButton("Help", this);
  TracebackBtn = new QPushButton("Traceback", this);
  HelpBtn->hide();
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(kModalOk); });
  connect(TracebackBtn, &QPushButton::clicked, this, [this] { done(kModalYes); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(TracebackBtn);
  buttons->addWidget(HelpBtn);
  auto* v = new QVBoxLayout(this);
  v->addWidget(AlertMemo);
  v->addWidget(Warnings);
  v->addLayout(buttons);
  resize(420, 200);
}

void TAlert2::SetText(const std::string& text) {
  QString t = QString::fromStdString(text);
  t.replace("||", "\n");
  AlertMemo->setPlainText(t);
  if (t.contains('\n')) {
    AlertMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    AlertMemo->setFrameShape(QFrame::Box);
  }
  AlertMemo->verticalScrollBar()->setValue(0);
}

void TAlert2::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Warnings->setVisible(HasWarnings && !doShowWarnings);
}

namespace {

// A message a run shows while its progress window is up (Min/Max's question
// whether to double the call limit) is shown with that window set aside: the
// two would stand in the same place, the progress window over the box and
// its buttons, and its clock would go on behind the box. After a question
// the window comes back for the rest of the run; after a message that ends
// the run (an error, a cancel) it stays away, and only a further redraw of
// a run that goes on shows it again.
class ProgressWindowAside {
 public:
  explicit ProgressWindowAside(bool comesBack) : comesBack_(comesBack) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<TProgressDlg*>(w); p != nullptr) {
        held_.push_back({p, p->isVisible()});
        p->SetAside(true);
      }
  }
  ~ProgressWindowAside() {
    for (const auto& [p, wasVisible] : held_) {
      if (p.isNull()) continue;
      p->SetAside(false, comesBack_);
      if (comesBack_ && wasVisible && !p->IsAside()) p->show();
    }
  }
  ProgressWindowAside(const ProgressWindowAside&) = delete;
  ProgressWindowAside& operator=(const ProgressWindowAside&) = delete;

 private:
  bool comesBack_;
  std::vector<std::pair<QPointer<TProgressDlg>, bool>> held_;
};

}  // namespace

int QtAlertHost::ShowMessage(const std::string& text, int kind, int helpContext) {
  // Nobody to answer (a run nobody watches): no box, the answer the program
  // gives without a screen; Alert has written the message to the macro log.
  if (NobodyToAnswer()) return IsQuestionKind(kind) ? UnattendedAnswer(kind) : kModalOk;
  FloatingPointStatusScope screen;
  const ProgressWindowAside aside(IsQuestionKind(kind));
  QWidget* parent = Parent ? Parent : static_cast<QWidget*>(MainWindow());
  const AlertKindInfo info = InfoOfAlertKind(kind);
  const bool hasOk = (info.buttons & QMessageBox::Ok) != 0;
  if (hasOk && TracebackDepth && TracebackDepth() >= 2) {
    TAlert2 dlg(parent);
    dlg.HasWarnings = WarningsPending && WarningsPending();
    dlg.doShowWarnings = AlwaysDisplayWarnings && AlwaysDisplayWarnings();
    // Settled before the first layout, so a hidden note leaves no gap above the buttons.
    dlg.Warnings->setVisible(dlg.HasWarnings && !dlg.doShowWarnings);
    if (helpContext > 0) {
      dlg.HelpBtn->show();
      QObject::connect(dlg.HelpBtn, &QPushButton::clicked, &dlg, [this, helpContext] {
        if (HelpForContext) HelpForContext(helpContext);
      });
    }
    dlg.SetText(text);
    const int r = dlg.exec();
    if (r == kModalYes && ShowTraceback) ShowTraceback();
    return r;
  }
  for (;;) {
    TextMessageBox box(static_cast<QMessageBox::Icon>(info.icon), info.caption, QString::fromStdString(text),
                       static_cast<QMessageBox::StandardButtons>(info.buttons), parent);
    const QAbstractButton* help = helpContext > 0 ? box.addButton(QMessageBox::Help) : nullptr;
    // The help shows while the box is still open, over it: shown after the
    // box had closed it would stand behind the box asked again, and behind
    // the main window that box belongs to.
    QObject::connect(&box, &QMessageBox::buttonClicked, &box, [this, help, helpContext](QAbstractButton* b) {
      if (b == help && HelpForContext) HelpForContext(helpContext);
    });
    const int b = box.exec();
    // Help leaves the question open: it is asked again.
    if (b == QMessageBox::Help) continue;
    if (b == QMessageBox::NoButton) return kModalCancel;
    return AlertResultOf(b);
  }
}

int QtAlertHost::AskYesNoWithCheckBox(const std::string& caption, const std::string& question,
                                      const std::string& checkBoxText, bool& checked) {
  if (NobodyToAnswer()) return kModalNo;
  FloatingPointStatusScope screen;
  QWidget* parent = Parent ? Parent : QApplication::activeModalWidget();
  if (parent == nullptr) parent = MainWindow();
  TextMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(question),
                     QMessageBox::Yes | QMessageBox::No, parent);
  box.setObjectName("YesNoChk");
  auto* cb = new QCheckBox(QString::fromStdString(checkBoxText), &box);
  cb->setChecked(checked);
  box.setCheckBox(cb);
  const int b = box.exec();
  checked = cb->isChecked();
  return b == QMessageBox::Yes ? kModalYes : kModalNo;
}

int QtAlertHost::AskToAllowWriting(const std::string& question) {
  // Nobody to answer: what has not been allowed stays refused.
  if (NobodyToAnswer()) return kModalNo;
  FloatingPointStatusScope screen;
  QWidget* parent = Parent ? Parent : QApplication::activeModalWidget();
  if (parent == nullptr) parent = MainWindow();
  return AskDocumentQuestion(QMessageBox::Warning, "Confirm", "AllowWriting", QString::fromStdString(question), parent)
             ? kModalYes
             : kModalNo;
}

int QtAlertHost::AskToSaveChanges(const std::string& question) {
  if (NobodyToAnswer()) return kModalNone;
  return ShowMessage(question, kAlertInformationYesNoCancel, 0);
}

void QtAlertHost::Beep() {
  FloatingPointStatusScope screen;
  QApplication::beep();
}
void QtAlertHost::PlaySoundFile(const std::string&) { Beep(); }

}  // namespace zor
