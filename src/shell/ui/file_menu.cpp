/*
 * Fills and runs the File and Help menus, asks for a name when autosave needs one, and checks for
 * a newer program version over the network. RegisterHelpCommands puts the Help items into the
 * command registry, and AttachFileAndHelpMenus, which needs the frame's menus to exist already,
 * connects the two refresh functions to each menu's aboutToShow. The items that vary, such as
 * recent files and library help, are thus made anew on each opening from the preferences and the
 * list of help files. AutoSaveTick and RunUpdateCheck each carry one task through from start to
 * end and block while they wait for the user or the network.
 */
#include "shell/ui/file_menu.h"

#include <QAction>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <unistd.h>
#include <memory>

#include "app/commands.h"
#include "core/ui/plain_text.h"
#include "shell/file_commands.h"
#include "app/help_files.h"
#include "app/ui/help_window.h"
#include "shell/solve_command.h"
#include "shell/ui/main_frame.h"
#include "app/userlib/outside_loader.h"
#include "core/command_runner.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/programs.h"
#include "core/ui/alert_window.h"
#include "core/ui/gform.h"
#include "core/ui/links.h"
#include "documents/doc_model.h"

namespace zor {

namespace {

// The version file's download gives up after this long (the transfer
// time-out of the check).
constexpr int kUpdateTimeoutMs = 5000;
// A version file is one line; anything longer is not one.
constexpr qint64 kMaxVersionFileBytes = 64 * 1024;

// The property marks the items RefreshFileMenu made itself: a recent file carries its index in the
// preferences' list, the separator -1. An item without it is left alone.
constexpr char kRecentFileProperty[] = "zorRecentFile";
constexpr char kLibraryHelpMenuName[] = "LibraryHelpMenu";

bool FolderWritable(const std::string& folder) { return !folder.empty() && ::access(folder.c_str(), W_OK) == 0; }

// Help pages show in the program's own help window, never through a browser
// that may not be registered.
void OpenPage(const std::string& path) { ShowHelpPage(path); }

// Shows the manual; a manual that could not be shown sets `withdrawn`, which
// the item's enabled test reads, so that no later update of the menus offers
// it again in this run.
void ShowManual(MainFrame* frame, const std::shared_ptr<bool>& withdrawn) {
  const std::string manual = ManualToShow();
  if (manual.empty()) return;
  // The callback may outlive the frame, so it holds a guarded pointer, and it shares ownership of
  // the flag with the registry's closures.
  QPointer<MainFrame> f(frame);
  auto noViewer = [f, manual, withdrawn] {
    *withdrawn = true;
    // The path lets the user open the manual with a program of their own.
    SetPlaceholder(1, manual);
    Alert(LoadMessage(kMsgPDFViewerNotFound), kAlertWarning, true);
    if (f)
      if (QAction* a = f->Action("Manual")) a->setEnabled(false);
  };
  ShowInViewer(manual, noViewer);
}

void ShowLibraryHelp(int index) {
  std::string path;
  // Only the Viewer form leaves something to show here; for any other result the path is not used.
  if (LibraryHelpToShow(index, path) != LibraryHelpForm::Viewer) return;
  ShowInViewer(path);
}

}  // namespace

// ---- The AutoSave dialog ----

TAutoSaveDlg::TAutoSaveDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("TAutoSaveDlg");
  setWindowTitle("Message from  AutoSave");
  auto* layout = new QVBoxLayout(this);
  text_ = new TextLabel("Autosave requires that you provide a name for this new file.", this);
  text_->setWordWrap(true);
  layout->addWidget(text_);
  auto* buttons = new QHBoxLayout;
  SaveAsBtn = new QPushButton("Save File As...", this);
  DisableBtn = new QPushButton("Disable Autosave", this);
  SaveAsBtn->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(SaveAsBtn);
  buttons->addWidget(DisableBtn);
  layout->addLayout(buttons);
  // The dialog's result carries the choice: accepted means save under a name, rejected means
  // disable. Escape and the close box also reject, so AutoSaveTick takes them as disabling
  // autosave.
  connect(SaveAsBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(DisableBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns what WriteAutoSaveBackup gives when a backup is due and an empty string on every other
// path.
std::string AutoSaveTick(MainFrame* frame, QTimer& timer) {
  switch (AutoSaveDecision()) {
    case AutoSaveStep::Nothing: return "";
    case AutoSaveStep::WriteBackup: return WriteAutoSaveBackup();
    case AutoSaveStep::AskForName: break;
  }
  // The dialogs below run their own event loops, in which a running timer would tick again and
  // open a second question. The timer starts again only once the document has a name; after a
  // refusal it stays stopped.
  timer.stop();
  for (;;) {
    TAutoSaveDlg dlg(frame);
    if (dlg.exec() != QDialog::Accepted) {
      FileShell().AutoSaveDisabled = true;
      return "";
    }
    SaveAs1Click();
    // A cancelled Save As leaves the name empty, and the loop then asks again; the ways out are a
    // name or the Disable choice.
    if (!OpenDocument().FileName.empty()) {
      timer.start();
      if (frame != nullptr) frame->ScheduleUpdate();
      return "";
    }
  }
}

// ---- Help commands ----

void RegisterHelpCommands(CommandRegistry& reg, MainFrame* frame) {
  reg.Add({"HelpIndex", "&Help Index", "F1", {}, [] { OpenPage(HelpPageToShow(0)); }});
  reg.Add({"HelpIndexWeb", "Help Index (&web)", "", {}, [] {
             const std::string a = WebAddresses().HelpIndex;
             if (!a.empty()) OpenLink(QString::fromStdString(a));
           }});
  reg.Add({"Website", "ZOR &web site", "", {}, [] {
             const std::string a = WebAddresses().Website;
             if (!a.empty()) OpenLink(QString::fromStdString(a));
           }});
  // One flag shared by the item's enabled test and its action, so that a failure found in
  // ShowManual reaches the test at the next menu refresh.
  auto manualWithdrawn = std::make_shared<bool>(false);
  reg.Add({"Manual", "ZOR &Manual (PDF)", "", [manualWithdrawn] { return !*manualWithdrawn && !ManualPath().empty(); },
           [frame, manualWithdrawn] { ShowManual(frame, manualWithdrawn); }});
  reg.Add({"NewFeatures", "&New Features", "", [] { return !NewFeaturesPath().empty(); },
           [] { OpenPage(NewFeaturesPath()); }});
  reg.Add({"InstantUpdate", "ZOR Instant Update", "",
           [] { return !DistributableMode && FolderWritable(UserFolder()); }, [frame] { RunUpdateCheck(frame); }});
}

// ---- The menus ----

void RefreshFileMenu(MainFrame* frame) {
  // While a calculation runs the menu keeps its present items and the calculation's error state is
  // set to cancelled.
  if (Shell().CalculationsRunning) {
    ErrorState = kMsgCancelled;
    return;
  }
  if (QAction* save = frame->Action("Save")) {
    save->setCheckable(true);
    save->setChecked(DocumentSaved());
    const std::string& name = OpenDocument().FileName;
    save->setText(name.empty() ? QString("&Save")
                               : "&" + QString::fromStdString(LoadMessage(kMsgSaveCaption) + FileNamePart(name)));
  }
  QMenu* menu = frame->Menu("&File");
  if (menu == nullptr) return;
  // The separator above the recent files stays; their items are made anew.
  QAction* sep = nullptr;
  // actions() returns a copy of the list, so removing items from the menu inside the loop does not
  // disturb it.
  for (QAction* a : menu->actions()) {
    const QVariant tag = a->property(kRecentFileProperty);
    if (!tag.isValid()) continue;
    if (a->isSeparator()) {
      sep = a;
    } else {
      menu->removeAction(a);
      a->deleteLater();
    }
  }
  const auto& list = Preferences().RecentFiles;
  const auto captions = RecentFileCaptions(list, DefaultFormatInfo().NFileList);
  if (sep == nullptr) {
    sep = menu->addSeparator();
    sep->setProperty(kRecentFileProperty, -1);
  }
  sep->setVisible(!captions.empty());
  for (int n = 0; n < static_cast<int>(captions.size()); ++n) {
    QAction* a = menu->addAction(QString::fromStdString(captions[static_cast<size_t>(n)]));
    // A caption's position need not be its index in the list, so the index is looked up and
    // captured by value for the click.
    const int index = RecentFileIndexOfCaption(list, n);
    a->setProperty(kRecentFileProperty, index);
    QObject::connect(a, &QAction::triggered, frame, [frame, index] {
      RunCommand("OpenRecentFile", [index] { OpenFileItem(index); });
      frame->ScheduleUpdate();
    });
  }
}

void RefreshHelpMenu(MainFrame* frame) {
  if (Shell().CalculationsRunning) {
    ErrorState = kMsgCancelled;
    return;
  }
  const WebAddressList web = WebAddresses();
  const struct {
    const char* id;
    bool shown;
  } optional[] = {{"HelpIndexWeb", !web.HelpIndex.empty()},
                  {"Website", !web.Website.empty()},
                  {"InstantUpdate", !web.UpdateVersion.empty()}};
  for (const auto& o : optional)
    if (QAction* a = frame->Action(o.id)) a->setVisible(o.shown);
  // The registry's tests are asked again at each refresh because their answers change during a
  // run, for instance once the manual has been withdrawn.
  for (const char* id : {"Manual", "NewFeatures", "InstantUpdate"})
    if (QAction* a = frame->Action(id)) a->setEnabled(Commands().IsEnabled(id));
  QMenu* help = frame->Menu("&Help");
  if (help == nullptr) return;
  QMenu* library = help->findChild<QMenu*>(kLibraryHelpMenuName);
  if (library == nullptr) return;
  // clear() also deletes the actions the submenu owns, and their connections with them, so
  // repeated refreshes do not pile up items.
  library->clear();
  const auto& files = LibraryHelpFiles();
  for (int i = 0; i < static_cast<int>(files.size()); ++i) {
    QAction* a = library->addAction(QString::fromStdString(LibraryHelpCaption(files[static_cast<size_t>(i)])));
    QObject::connect(a, &QAction::triggered, frame, [i] { ShowLibraryHelp(i); });
  }
  library->menuAction()->setEnabled(!files.empty());
}

void AttachFileAndHelpMenus(MainFrame* frame) {
  if (QMenu* file = frame->Menu("&File")) {
    QObject::connect(file, &QMenu::aboutToShow, frame, [frame] { RefreshFileMenu(frame); });
  }
  if (QMenu* help = frame->Menu("&Help")) {
    auto* library = new QMenu("Help for External &Libraries", help);
    library->setObjectName(kLibraryHelpMenuName);
    // Just below the new features.
    QAction* before = nullptr;
    // insertMenu puts the submenu before the given action, so the one following NewFeatures is
    // sought. If NewFeatures is last or not in the menu, `before` stays null and the submenu goes
    // to the end.
    const auto actions = help->actions();
    for (int i = 0; i + 1 < actions.size(); ++i)
      if (actions[i] == frame->Action("NewFeatures")) before = actions[i + 1];
    help->insertMenu(before, library);
    QObject::connect(help, &QMenu::aboutToShow, frame, [frame] { RefreshHelpMenu(frame); });
  }
  // Only the windowed alert host has a help hook; with another host, such as a headless one, the
  // cast gives null and the step is skipped.
  if (auto* alerts = dynamic_cast<QtAlertHost*>(&Alerts()))
    alerts->HelpForContext = [](int context) { ShowHelpContext(context); };
  SetDialogHelpHandler([](int context) { ShowHelpContext(context); });
  InstallF1Help();
  // Both menus are filled once now, so that captions and enabled states are right before either is
  // first opened.
  RefreshFileMenu(frame);
  RefreshHelpMenu(frame);
}

// ---- Update check ----

bool FetchVersionFile(const QString& url, const std::string& path, QString& error) {
  QNetworkAccessManager net;
  QNetworkRequest request{QUrl(url)};
  // Redirects are followed except from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(kUpdateTimeoutMs);
  QNetworkReply* reply = net.get(request);
  QEventLoop loop;
  // The request's own time-out starts afresh whenever bytes arrive, so a slow trickle could go on
  // past it. This timer limits the whole download: abort() makes the reply finish with an error,
  // which ends the loop below.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  guard.start(kUpdateTimeoutMs);
  // A reply already finished would never quit the loop, hence the test. User input is held back
  // meanwhile, so no other command can start from a click or key during the wait.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A reply without an HTTP status, as from a file: address, gives 0 here and is judged by its
  // error code alone.
  bool ok = reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300));
  QByteArray body;
  if (ok) {
    // One byte past the limit is asked for to tell a full file from one too long: 65536 bytes
    // pass, while a read that yields 65537 is refused.
    body = reply->read(kMaxVersionFileBytes + 1);
    if (body.size() > kMaxVersionFileBytes) {
      ok = false;
      error = "the version file is too long";
    }
  } else {
    error = reply->errorString();
  }
  reply->deleteLater();
  if (!ok) return false;
  std::string why;
  if (!WriteFileAtomic(path, std::string_view(body.constData(), static_cast<size_t>(body.size())), &why)) {
    error = QString::fromStdString(why);
    return false;
  }
  return true;
}

void RunUpdateCheck(MainFrame* frame) {
  if (DistributableMode) return;
  const WebAddressList web = WebAddresses();
  const std::string path = UpdateVersionFilePath();
  if (web.UpdateVersion.empty() || path.empty()) return;
  // The file of an earlier check goes first, so that a failed download does not leave an old
  // answer in its place.
  if (IsRegularFile(path)) ::unlink(path.c_str());
  QString error;
  if (!FetchVersionFile(QString::fromStdString(web.UpdateVersion), path, error)) {
    ReportUpdateSiteUnreachable();
    return;
  }
  // The update page opens and the main window is asked to close only when AnswerUpdateCheck
  // returns true; otherwise the program carries on as before.
  if (!AnswerUpdateCheck(path, kDocumentProgramVersion)) return;
  if (!web.UpdatePage.empty()) OpenLink(QString::fromStdString(web.UpdatePage));
  if (frame != nullptr) frame->close();
}

}  // namespace zor
