#include "macros/ui/macro_message_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>

#include "core/fp_status.h"
#include "core/host.h"
#include "core/unattended.h"
#include "core/ui/unattended_screen.h"
#include "core/ui/links.h"
#include "macros/macro_dialog_commands.h"
#include "macros/ui/macro_window.h"

namespace zor {

namespace {

constexpr int kBoxWidth = 668, kBoxHeight = 137, kPanelHeight = 53;
constexpr int kPlaces[3] = {34, 282, 510};  // left, middle, right

class QtMacroHost : public MacroHost {
 public:
  explicit QtMacroHost(QWidget* parent) : parent_(parent) {}
  int ShowMessageBox(const std::string& text, const std::array<std::string, 3>& captions) override {
    // Nobody watches the run: the box answers as without a screen.
    if (NobodyToAnswer()) return MacroHost::ShowMessageBox(text, captions);
    FloatingPointStatusScope screen;
    return ShowMacroMessageBox(parent_, text, captions);
  }
  void ProcessEvents() override {
    FloatingPointStatusScope screen;
    QApplication::processEvents();
    // What the run's statements let go of (a table window whose last table
    // went, a menu rebuilt) is freed between statements, not at the run's
    // end: a long run stays flat.
    FreeReleasedObjects();
  }
  void SelectMacroLine(int line) override {
    FloatingPointStatusScope screen;
    if (TMacroWindow* w = MacroWindow()) w->SelectLine(line);
  }
  void Wait(int milliseconds) override {
    FloatingPointStatusScope screen;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds)
      QApplication::processEvents(QEventLoop::AllEvents, std::max(1, milliseconds - static_cast<int>(t.elapsed())));
  }

 private:
  QWidget* parent_;
};

}  // namespace

QString MacroMessageHtml(const std::string& text) {
  // The message is the macro's text shown as written; only web and mail
  // addresses become links (opened through OpenLink, which refuses any other
  // kind). Each run of the text is escaped on its own, so markup in the
  // message, an address's own included, is shown as the characters it is.
  const QString raw = QString::fromStdString(text);
  static const QRegularExpression kAddress(
      QStringLiteral("((?:https?://|www\\.|mailto:)[^\\s<>\"]+)"), QRegularExpression::CaseInsensitiveOption);
  QString out;
  qsizetype from = 0;
  for (auto it = kAddress.globalMatch(raw); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    QString shown = m.captured(1);
    // A sentence's full stop or comma after an address is no part of it.
    QString tail;
    while (!shown.isEmpty() && QStringLiteral(".,;:)!?").contains(shown.back())) {
      tail.prepend(shown.back());
      shown.chop(1);
    }
    QString href = shown;
    if (href.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) href.prepend(QStringLiteral("http://"));
    out += raw.mid(from, m.capturedStart(1) - from).toHtmlEscaped();
    out += QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), shown.toHtmlEscaped()) +
           tail.toHtmlEscaped();
    from = m.capturedEnd(1);
  }
  out += raw.mid(from).toHtmlEscaped();
  out.replace(QStringLiteral("\t"), QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
  out.replace(QStringLiteral("\n"), QStringLiteral("<br>"));
  return out;
}

TMacroMessage::TMacroMessage(QWidget* parent, const std::string& text, const std::array<std::string, 3>& captions)
    : TDlgForm(parent) {
  setWindowTitle(QStringLiteral("Message from Macro"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(kBoxWidth, kBoxHeight);
  aMessage = new QTextBrowser(this);
  aMessage->setObjectName("aMessage");
  aMessage->setOpenLinks(false);
  aMessage->setOpenExternalLinks(false);
  aMessage->setLineWrapMode(QTextEdit::WidgetWidth);
  aMessage->setTabStopDistance(20);
  QFont f = aMessage->font();
  f.setPointSize(10);
  aMessage->setFont(f);
  aMessage->setHtml(MacroMessageHtml(text));
  aMessage->setGeometry(0, 0, kBoxWidth, kBoxHeight - kPanelHeight);
  connect(aMessage, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { RichEditURLClick(url.toString()); });
  auto* panel = new QWidget(this);
  panel->setGeometry(0, kBoxHeight - kPanelHeight, kBoxWidth, kPanelHeight);
  QFont bold = font();
  bold.setBold(true);
  bold.setPixelSize(11);
  // Places left, middle, right; each button answers by its caption's number.
  const std::array<int, 3> places = MacroBoxPlaces(captions);
  for (int p = 0; p < 3; ++p) {
    const int answer = places[static_cast<size_t>(p)];
    if (answer == 0) continue;
    auto* button = new QPushButton(QString::fromStdString(captions[static_cast<size_t>(answer - 1)]), panel);
    button->setObjectName(QStringLiteral("Button%1").arg(answer));
    button->setGeometry(kPlaces[p], (kPanelHeight - 30) / 2, 125, 30);
    button->setFont(bold);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
  }
}

void TMacroMessage::RichEditURLClick(const QString& target) { OpenLink(target); }

int ShowMacroMessageBox(QWidget* parent, const std::string& text, const std::array<std::string, 3>& captions) {
  TMacroMessage box(parent, text, captions);
  const int r = box.exec();
  return r == 1 || r == 3 ? r : 2;
}

void InstallMacroScreen(QWidget* parent) {
  // One screen for the program's life; the engine holds a pointer to it.
  static QtMacroHost* host = nullptr;
  delete host;
  host = new QtMacroHost(parent);
  InstallMacroHost(host);
  InstallMacroWindow(parent);
  InstallUnattendedDialogGuard();
}

}  // namespace zor
