// The program's own help window: shows the pages of the Help folder and the
// pages made from the program's tables (functions, substances), follows
// their links, and hands web and mail links to the desktop. Help never
// depends on a browser being registered.
//
// How to use it:
//   ShowHelpPage(HelpPageToShow(context));   // "" (already reported): nothing
//   ShowHelpContext(81);                      // the same, by context
#pragma once
#include <QDialog>
#include <QString>
#include <QTextBrowser>
#include <string>

namespace zor {

class HelpBrowser : public QTextBrowser {
 public:
  explicit HelpBrowser(QWidget* parent = nullptr);
  QVariant loadResource(int type, const QUrl& name) override;
};

class THelpWindow : public QDialog {
 public:
  explicit THelpWindow(QWidget* parent = nullptr);
  // Shows a page: a file of the help folder or a page made from the tables.
  // False (after message 256) when there is no such page.
  bool ShowPage(const std::string& path);
  // Scrolls the page to the heading that names `section` (case ignored; a
  // heading that contains the name counts); answers whether one was found.
  bool ShowSection(const std::string& section);
  HelpBrowser* Browser() const { return browser_; }

 private:
  HelpBrowser* browser_;
};

// The one help window, made on first use (nullptr before).
THelpWindow* HelpWindow();
// Shows a page in the help window (nothing for an empty path), at the
// heading of `section` when it has one; the window comes to the front.
void ShowHelpPage(const std::string& path, const std::string& section = "");
// The page of a help context (message 256 when it is missing), at the
// section of the window or dialog that asked.
void ShowHelpContext(int context);
// A library's help document: a page the help window shows (HTML or plain
// text) is shown there, so that it opens without a browser; another kind
// (PDF, a word processor's file) goes to the desktop's viewer, the user told
// when there is none. False when nothing was shown.
bool ShowLibraryHelpDocument(const std::string& path);

}  // namespace zor
