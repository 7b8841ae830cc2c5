// The MESSAGEDIALOG box: where its buttons stand and what each answers, its
// links and the close key.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "core/host.h"
#include "core/programs.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "macros/ui/macro_message_box.h"

namespace zor {
namespace {

// Stands in for the desktop's opener: notes the addresses it is asked to open.
class FakeBrowser {
 public:
  // The opener's argument is appended after the log's name.
  FakeBrowser() { SetDocumentOpener({"/bin/sh", "-c", "printf '%s\\n' \"$1\" >> \"$0\"", log_.fileName().toStdString()}); }
  // The opener is a program-wide setting, so it is put back here; otherwise later tests would
  // still write to a log in a deleted folder.
  ~FakeBrowser() { SetDocumentOpener({"xdg-open"}); }
  QStringList Opened() const {
    QFile f(log_.fileName());
    // The log exists only once something has been opened, so a failed open means an empty list,
    // not an error.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }

 private:
  // dir_ must be declared before log_, whose initializer asks it for a path; members are built in
  // the order of declaration.
  QTemporaryDir dir_;
  QFile log_{dir_.filePath("opened.txt")};
};

// The visible buttons' captions from left to right.
std::vector<QString> CaptionsLeftToRight(QDialog* d) {
  std::vector<QPushButton*> b;
  for (QPushButton* p : d->findChildren<QPushButton*>())
    if (p->isVisible()) b.push_back(p);
  // findChildren gives no order on the screen, so the buttons are sorted by their x position.
  std::sort(b.begin(), b.end(), [](QPushButton* x, QPushButton* y) { return x->x() < y->x(); });
  std::vector<QString> out;
  for (QPushButton* p : b) out.push_back(p->text());
  return out;
}

// Answers null when no button has the caption. Hidden buttons are searched too, unlike in
// CaptionsLeftToRight.
QPushButton* ButtonCaptioned(QDialog* d, const QString& caption) {
  for (QPushButton* p : d->findChildren<QPushButton*>())
    if (p->text() == caption) return p;
  return nullptr;
}

TEST(MacroMessageBox, ButtonsStandInTheirPlacesAndAnswerTheirNumber) {
  std::vector<QString> seen;
  std::vector<int> lefts;
  // The callback is registered first because ShowMacroMessageBox blocks until the box is answered;
  // the callback has to press a button or a key to let it return.
  WhenModalDialog([&](QDialog* d) {
    seen = CaptionsLeftToRight(d);
    for (const QString& c : seen) lefts.push_back(ButtonCaptioned(d, c)->x());
    SaveScreenshot(d, "macro_message_box");
    ButtonCaptioned(d, "Maybe")->click();
  });
  EXPECT_EQ(ShowMacroMessageBox(nullptr, "Pick one, see https://example.org/pumps.", {"Yes", "No", "Maybe"}), 3);
  // The third caption stands in the middle: captions 1, 2, 3 are "Yes", "No", "Maybe", but from
  // left to right they read 1, 3, 2.
  EXPECT_EQ(seen, (std::vector<QString>{"Yes", "Maybe", "No"}));
  EXPECT_EQ(lefts, (std::vector<int>{34, 282, 510}));

  // A single button stands in the middle; the close key answers 2.
  int middle = 0;
  WhenModalDialog([&](QDialog* d) {
    middle = ButtonCaptioned(d, "Go")->x();
    EXPECT_EQ(CaptionsLeftToRight(d).size(), 1u);
    QTest::keyClick(d, Qt::Key_Escape);
  });
  // "Go" would answer 1, so the 2 can only come from the Escape key.
  EXPECT_EQ(ShowMacroMessageBox(nullptr, "Done", {"Go", "", ""}), 2);
  EXPECT_EQ(middle, 282);
}

TEST(MacroMessageBox, LinksOpenThroughTheLinkRulesAndTheBoxStaysOpen) {
  const QString html = MacroMessageHtml("See https://example.org/a?b=1. Or www.example.com, mail mailto:x@example.org\n"
                                        "<b>not bold</b> file:///bin/sh");
  // The full stop after the address stays outside the link, while the "?b=1" inside it is kept.
  EXPECT_TRUE(html.contains("<a href=\"https://example.org/a?b=1\">https://example.org/a?b=1</a>.")) << html.toStdString();
  EXPECT_TRUE(html.contains("<a href=\"http://www.example.com\">www.example.com</a>,")) << html.toStdString();
  EXPECT_TRUE(html.contains("<a href=\"mailto:x@example.org\">")) << html.toStdString();
  EXPECT_TRUE(html.contains("&lt;b&gt;not bold")) << html.toStdString();

  FakeBrowser browser;
  HeadlessAlertHost alerts;
  InstallAlertHost(&alerts);
  bool stillOpen = false;
  WhenModalDialog([&](QDialog* d) {
    auto* box = dynamic_cast<TMacroMessage*>(d);
    ASSERT_NE(box, nullptr);
    // Emitting the signal stands for a click, without having to find where the link is drawn.
    emit box->aMessage->anchorClicked(QUrl("https://example.org/pumps"));
    emit box->aMessage->anchorClicked(QUrl("file:///bin/sh"));
    // A close that was merely queued would take effect here, before visibility is read.
    QApplication::processEvents();
    stillOpen = d->isVisible();
    ButtonCaptioned(d, "OK")->click();
  });
  EXPECT_EQ(ShowMacroMessageBox(nullptr, "https://example.org/pumps file:///bin/sh", {"OK", "", ""}), 1);
  // alerts is a local object, so it must be uninstalled before the test returns.
  InstallAlertHost(nullptr);
  EXPECT_TRUE(stillOpen);
  // Exactly one entry: the file link was refused before it reached the opener.
  EXPECT_EQ(browser.Opened(), QStringList{"https://example.org/pumps"});
  EXPECT_NE(alerts.last_text.find("This link cannot be opened"), std::string::npos) << alerts.last_text;
  EXPECT_NE(alerts.last_text.find("file:///bin/sh"), std::string::npos);
}

}  // namespace
}  // namespace zor

