/*
 * Shows help pages either in one shared window that is made on first use and kept after closing,
 * or in a temporary modal window when a modal dialog is active. A request checks that the page
 * exists, sets it as the browser's source, and only then shows the window and scrolls to a
 * section. A page may be generated in memory or be a file on disk, and the generated one wins.
 * Links clicked in a page go through the same existence test, while web and mail links leave the
 * program.
 */
#include "app/ui/help_window.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

#include "app/help_files.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/programs.h"
#include "core/textutil.h"
#include "core/ui/links.h"

namespace zor {

namespace {

// The help window lives as long as the program once opened (one window
// for every help request, like the platform's help viewer).
QPointer<THelpWindow> g_window;

bool IsPageLink(const QUrl& url) { return url.isLocalFile() || url.scheme().isEmpty(); }

}  // namespace

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  setObjectName("HelpBrowser");
  // The browser must not follow links itself; the handler below decides where each one goes.
  setOpenLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
    if (link.scheme() == "http" || link.scheme() == "https" || link.scheme() == "mailto") {
      OpenLink(link.toString());
      return;
    }
    const QUrl target = source().resolved(link);
    if (IsPageLink(target)) {
      std::string html;
      const std::string path = target.toLocalFile().toStdString();
      // Tested before setSource, so a dead link leaves the current page in place.
      if (!GeneratedHelpPage(path, html) && !IsRegularFile(path)) {
        SetPlaceholder(1, path);
        Alert(LoadMessage(kMsgNameNotFound), kAlertWarning, true);
        return;
      }
      setSource(target);
      return;
    }
    OpenLink(link.toString());
  });
}

// Called by the browser while setSource runs. Generated HTML is supplied here without any file on
// disk; other resources, such as images, take the normal route.
QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  if (type == QTextDocument::HtmlResource && name.isLocalFile()) {
    std::string html;
    if (GeneratedHelpPage(name.toLocalFile().toStdString(), html)) return QString::fromStdString(html);
  }
  return QTextBrowser::loadResource(type, name);
}

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent), browser_(new HelpBrowser) {
  setObjectName("HelpWindow");
  setWindowTitle("ZOR Help");
  setModal(false);
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* back = new QPushButton("Back");
  auto* index = new QPushButton("Index");
  auto* functions = new QPushButton("Functions");
  auto* done = new QPushButton("Done");
  back->setObjectName("HelpBack");
  row->addWidget(back);
  row->addWidget(index);
  row->addWidget(functions);
  row->addStretch();
  row->addWidget(done);
  v->addLayout(row);
  v->addWidget(browser_, 1);
  connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  // This signal only reports changes, so the button is disabled by hand below for the time before
  // any page is shown.
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  connect(index, &QPushButton::clicked, this, [this] { ShowPage(HelpPageToShow(0)); });
  connect(functions, &QPushButton::clicked, this,
          [this] { ShowPage(JoinPath(HelpFolder(), kFunctionListPage)); });
  connect(done, &QPushButton::clicked, this, &QDialog::close);
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = browser_->documentTitle();
    // A page titled "Steam" gives "ZOR Help - Steam"; an untitled page or one titled "ZOR Help"
    // gives the bare name.
    setWindowTitle(title.isEmpty() || title == "ZOR Help" ? QString("ZOR Help") : "ZOR Help - " + title);
  });
  back->setEnabled(false);
  resize(720, 560);
}

bool THelpWindow::ShowPage(const std::string& path) {
  if (path.empty()) return false;
  // Filled only to learn whether the page can be generated; loadResource makes the text again for
  // display.
  std::string html;
  if (!GeneratedHelpPage(path, html) && !IsRegularFile(path)) {
    SetPlaceholder(1, path);
    Alert(LoadMessage(kMsgNameNotFound), kAlertWarning, true);
    return false;
  }
  browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
  return true;
}

bool THelpWindow::ShowSection(const std::string& section) {
  if (section.empty()) return false;
  const QString want = QString::fromStdString(section);
  QTextDocument* doc = browser_->document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    // Body text has heading level 0. The first matching heading wins, even if a later one fits
    // exactly.
    if (b.blockFormat().headingLevel() <= 0 || !b.text().contains(want, Qt::CaseInsensitive)) continue;
    // The heading at the top of the view.
    browser_->setTextCursor(QTextCursor(b));
    // Moving the cursor only scrolls until it is visible, so the bar is set to the heading's top
    // edge.
    const QRectF r = doc->documentLayout()->blockBoundingRect(b);
    browser_->verticalScrollBar()->setValue(static_cast<int>(r.top()));
    return true;
  }
  return false;
}

// Stays null after help shown only over modal dialogs, since those windows are never stored here.
THelpWindow* HelpWindow() { return g_window.data(); }

void ShowHelpPage(const std::string& path, const std::string& section) {
  if (path.empty()) return;
  // Asked from a modal dialog, the help shows modally over it: a window
  // beside it would not take the mouse or the keys.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    // Lives on the stack: exec blocks until the user closes it, and the shared window is
    // untouched.
    THelpWindow over(modal);
    over.setModal(true);
    if (!over.ShowPage(path)) return;
    over.show();  // laid out, so that the section can be reached
    over.ShowSection(section);
    over.raise();
    over.activateWindow();
    over.exec();
    return;
  }
  if (g_window.isNull()) g_window = new THelpWindow;
  // On a missing page an already open window keeps its old page and is not raised.
  if (!g_window->ShowPage(path)) return;
  g_window->show();
  g_window->ShowSection(section);
  g_window->raise();
  g_window->activateWindow();
}

void ShowHelpContext(int context) { ShowHelpPage(HelpPageToShow(context), HelpSectionFor(context)); }

bool ShowLibraryHelpDocument(const std::string& path) {
  const std::string ext = UpperCase(FileExtension(path));
  if (ext != ".HTM" && ext != ".HTML" && ext != ".TXT") return ShowInViewer(path);
  // Checked here because ShowHelpPage returns nothing, and the caller needs false for a missing
  // file.
  if (!IsRegularFile(path)) {
    SetPlaceholder(1, path);
    Alert(LoadMessage(kMsgNameNotFound), kAlertWarning, true);
    return false;
  }
  ShowHelpPage(path);
  return true;
}

}  // namespace zor
