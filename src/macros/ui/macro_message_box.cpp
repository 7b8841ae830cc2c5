#include "macros/ui/macro_message_box.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/host.h"
#include "macros/macro_dialog_commands.h"

namespace zor {

namespace {

class QtMacroHost : public MacroHost {
 public:
  explicit QtMacroHost(QWidget* parent) : parent_(parent) {}
  int ShowMessageBox(const std::string& text, const std::array<std::string, 3>& captions) override {
    return ShowMacroMessageBox(parent_, text, captions);
  }
  void ProcessEvents() override { QApplication::processEvents(); }
  void Wait(int milliseconds) override {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds)
      QApplication::processEvents(QEventLoop::AllEvents, std::max(1, milliseconds - static_cast<int>(t.elapsed())));
  }

 private:
  QWidget* parent_;
};

}  // namespace

int ShowMacroMessageBox(QWidget* parent, const std::string& text, const std::array<std::string, 3>& captions) {
  QDialog box(parent);
  box.setWindowTitle(QStringLiteral("Message from Macro"));
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  box.resize(668, 137);
  auto* layout = new QVBoxLayout(&box);
  auto* message = new QTextBrowser(&box);
  message->setOpenExternalLinks(true);
  message->setReadOnly(true);
  message->setLineWrapMode(QTextEdit::WidgetWidth);
  message->setTabStopDistance(20);
  // Web addresses become links that open in the system's browser.
  QString html = QString::fromStdString(text).toHtmlEscaped();
  html.replace(QRegularExpression(QStringLiteral("((https?://|www\\.)[^\\s<]+)")),
               QStringLiteral("<a href=\"\\1\">\\1</a>"));
  html.replace(QStringLiteral("\n"), QStringLiteral("<br>"));
  message->setHtml(html);
  layout->addWidget(message, 1);
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  // Places left, middle, right; each button answers by its caption's number.
  const std::array<int, 3> places = MacroBoxPlaces(captions);
  QFont bold = box.font();
  bold.setBold(true);
  for (const int answer : places) {
    row->addStretch(1);
    if (answer == 0) {
      row->addSpacing(125);
      continue;
    }
    auto* button = new QPushButton(QString::fromStdString(captions[static_cast<size_t>(answer - 1)]), &box);
    button->setFixedSize(125, 30);
    button->setFont(bold);
    QObject::connect(button, &QPushButton::clicked, &box, [&box, answer] { box.done(answer); });
    row->addWidget(button);
  }
  row->addStretch(1);
  const int r = box.exec();
  return r == 1 || r == 3 ? r : 2;
}

void InstallMacroScreen(QWidget* parent) {
  // One screen for the program's life; the engine holds a pointer to it.
  static QtMacroHost* host = nullptr;
  delete host;
  host = new QtMacroHost(parent);
  InstallMacroHost(host);
}

}  // namespace zor
