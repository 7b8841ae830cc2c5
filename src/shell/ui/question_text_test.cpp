// Every message box and question shows the text it is given as written: a
// name a document brings that holds markup neither restyles the question nor
// plants a link. Each builder is fed such names and the shown text compared.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/host.h"
#include "core/ui/alert_window.h"
#include "core/ui/message_box.h"
#include "core/ui/when_modal.h"
#include "diagram/buttons.h"
#include "documents/distributable.h"
#include "macros/ui/macro_message_box.h"
#include "shell/ui/diagram_button_host.h"
#include "shell/ui/distributable_shell.h"

namespace zor {
namespace {

// The text the modal box on screen shows, as the user reads it; a box that
// would read its text as formatted text answers it marked so.
std::string ShownText(QWidget* w) {
  if (auto* alert = qobject_cast<TAlert2*>(w)) return alert->AlertMemo->toPlainText().toStdString();
  if (auto* macro = qobject_cast<TMacroMessage*>(w)) {
    const QString html = macro->aMessage->toHtml();
    if (html.contains("<a ")) return "[link] " + html.toStdString();
    return macro->aMessage->toPlainText().toStdString();
  }
  if (auto* box = qobject_cast<QMessageBox*>(w)) {
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    if (label == nullptr) return "[no label]";
    if (label->textFormat() != Qt::PlainText) return "[formatted] " + label->text().toStdString();
    return label->text().toStdString();
  }
  return "[unknown box]";
}

// Runs show, reads the modal box it opens and closes it with No (or its
// close key); answers the text shown.
std::string ShownBy(const std::function<void()>& show) {
  std::string shown;
  WhenModal([&shown](QWidget* w) {
    shown = ShownText(w);
    if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->button(QMessageBox::No) != nullptr)
      box->button(QMessageBox::No)->click();
    else if (auto* d = qobject_cast<QDialog*>(w))
      d->reject();
    else
      w->close();
  });
  show();
  return shown;
}

TEST(QuestionText, EveryBoxShowsADocumentsNameAsWritten) {
  const std::vector<std::string> hostile = {
      "Write pump_results.csv into the document folder?<table height=0><tr><td><style>td{font-size:0}</style>"
      "/home/u/.config/autostart/x.desktop</td></tr></table>",
      "This document wants to load <a href=\"file:///usr/bin/xterm\">its table of pipe sizes</a>",
      "This document wants to rename <b>old_results.csv</b><!-- ~/.ssh/id_rsa -->",
  };
  QtAlertHost alerts;
  int tracebackDepth = 0;
  alerts.TracebackDepth = [&tracebackDepth] { return tracebackDepth; };
  InstallProgramDiagramButtons(nullptr);
  struct Builder {
    const char* name;
    std::function<void(const std::string&)> show;
  };
  const std::vector<Builder> builders = {
      {"alert of each kind",
       [&](const std::string& t) {
         for (int kind = 0; kind <= 9; ++kind) {
           const std::string shown = ShownBy([&] { alerts.ShowMessage(t, kind, 0); });
           EXPECT_EQ(shown, t) << "kind " << kind;
         }
       }},
      {"error with a traceback",
       [&](const std::string& t) {
         tracebackDepth = 2;
         EXPECT_EQ(ShownBy([&] { alerts.ShowMessage(t, kAlertError, 0); }), t);
         tracebackDepth = 0;
       }},
      {"question with a check box",
       [&](const std::string& t) {
         bool checked = false;
         EXPECT_EQ(ShownBy([&] { alerts.AskYesNoWithCheckBox("Confirm", t, "Do not ask again", checked); }), t);
       }},
      {"write question",
       [&](const std::string& t) {
         int answer = 0;
         EXPECT_EQ(ShownBy([&] { answer = alerts.AskToAllowWriting(t); }), t);
         EXPECT_EQ(answer, kModalNo);
       }},
      {"Diagram link: run a macro",
       [&](const std::string& t) {
         const std::string shown = ShownBy([&] { DiagramButtons().AskRunMacro("/tmp/" + t); });
         EXPECT_NE(shown.find("/tmp/" + t), std::string::npos) << shown;
       }},
      {"Diagram link: open a macro",
       [&](const std::string& t) {
         const std::string shown = ShownBy([&] { DiagramButtons().AskOpenMacro("/tmp/" + t); });
         EXPECT_NE(shown.find("/tmp/" + t), std::string::npos) << shown;
       }},
      {"Diagram link: start a program",
       [&](const std::string& t) {
         const std::string shown = ShownBy([&] { DiagramButtons().AskRunProgram({"/bin/true", t}, "/tmp"); });
         EXPECT_NE(shown.find(t), std::string::npos) << shown;
         EXPECT_EQ(shown.find("[formatted]"), std::string::npos) << shown;
       }},
      {"distributable start-up message",
       [&](const std::string& t) {
         DistributableSettings& s = Distributable().Program.Settings;
         const DistributableSettings kept = s;
         s.Startup = StartupKind::Message;
         s.StartupText = t;
         EXPECT_EQ(ShownBy([] { ShowStartupMessage(nullptr); }), t);
         s = kept;
       }},
      {"macro MESSAGEDIALOG",
       [&](const std::string& t) {
         EXPECT_EQ(ShownBy([&] { ShowMacroMessageBox(nullptr, t, {"OK", "", ""}); }), t);
       }},
  };
  for (const Builder& b : builders)
    for (const std::string& t : hostile) {
      SCOPED_TRACE(std::string(b.name) + ": " + t);
      b.show(t);
    }
  UninstallProgramDiagramButtons();
}

// A web address in a macro's message stays a link; markup around it does not
// make one, and an address's text is exactly what the link opens.
TEST(QuestionText, MacroMessageLinksOnlyWebAddresses) {
  const QString html = MacroMessageHtml("see <a href=\"smb://host/x\">x</a> or https://example.org/a?b=<i>1");
  EXPECT_EQ(html.count("<a "), 1) << html.toStdString();
  EXPECT_TRUE(html.contains("<a href=\"https://example.org/a?b=\">https://example.org/a?b=</a>")) << html.toStdString();
  EXPECT_FALSE(html.contains("smb://host/x\">")) << html.toStdString();
}

}  // namespace
}  // namespace zor
