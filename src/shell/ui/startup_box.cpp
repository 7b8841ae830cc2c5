/*
 * Runs the start of the program as the user sees it: a box with version and system details, the
 * loading of the user library, and the choice of a textbook. RunStartupBox drives the order: it
 * shows the box, loads through it, waits for a key or the timeout, then opens Preferences if asked
 * and builds the textbook menu. Buttons, keys and the timer all end in Finish, which either ends
 * the current wait or keeps an early answer for WaitEvent. The About command reuses the same box
 * without loading anything.
 */
#include "shell/ui/startup_box.h"

#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include "app/commands.h"
#include "app/preferences_model.h"
#include "core/ui/plain_text.h"
#include "shell/ui/textbook_menu.h"
#include "app/userlib/outside_loader.h"
#include "app/userlib/textbook.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/prefs.h"

namespace zor {

std::string SystemDescription() {
  return (QSysInfo::prettyProductName() + " (" + QSysInfo::kernelType() + " " + QSysInfo::kernelVersion() + ")")
      .toStdString();
}

// Looks up the real user id in the password database, so environment variables have no influence;
// without an entry the name is empty.
std::string LoginUserName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  return {};
}

TAboutBox::TAboutBox(const StartupBoxInfo& info, QWidget* parent) : QDialog(parent) {
  setWindowTitle(" ");
  setObjectName("AboutBox");
  // From the moment it shows (the library loads meanwhile) the box takes the
  // keys: an Enter meant for it never types into the window behind.
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  auto* title = new TextLabel("ZOR", this);
  title->setAlignment(Qt::AlignCenter);
  QFont big = title->font();
  big.setPointSizeF(big.pointSizeF() * 2);
  big.setBold(true);
  title->setFont(big);
  layout->addWidget(title);
  for (const std::string& line : info.SplashLines) {
    auto* splash = new TextLabel(QString::fromStdString(line), this);
    splash->setObjectName("SplashLine");
    splash->setAlignment(Qt::AlignCenter);
    layout->addWidget(splash);
  }
  auto* version = new TextLabel(QString::fromStdString(info.VersionLine), this);
  version->setObjectName("VersionStr");
  version->setAlignment(Qt::AlignCenter);
  layout->addWidget(version);
  auto* user = new TextLabel(QString::fromStdString(info.UserLine), this);
  user->setObjectName("MemoryStr");
  user->setAlignment(Qt::AlignCenter);
  layout->addWidget(user);
  auto* os = new TextLabel(QString::fromStdString(SystemDescription()), this);
  os->setObjectName("OS");
  os->setAlignment(Qt::AlignCenter);
  layout->addWidget(os);
  auto* lv = new TextLabel(QString::fromStdString(info.NewerVersionNotice), this);
  lv->setObjectName("LV");
  lv->setAlignment(Qt::AlignCenter);
  // A hidden label takes no room in the layout, so an empty notice leaves no gap.
  lv->setVisible(!info.NewerVersionNotice.empty());
  layout->addWidget(lv);
  loading_ = new TextLabel("Loading files ... ", this);
  loading_->setObjectName("Loading");
  loading_->setAlignment(Qt::AlignCenter);
  loading_->setVisible(false);
  layout->addWidget(loading_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  setupPrfButton_ = new QPushButton("  &Preferences", this);
  setupPrfButton_->setObjectName("SETUPPRFButton");
  // With autoDefault off, Continue stays the default button even while Preferences has the focus.
  setupPrfButton_->setAutoDefault(false);
  okButton_ = new QPushButton("&Continue", this);
  okButton_->setObjectName("OKButton");
  SetTextToolTip(okButton_, "Start ZOR with default settings");
  okButton_->setDefault(true);
  // Without Preferences, Continue stands alone in the middle.
  setupPrfButton_->setVisible(info.OfferPreferences);
  // Even when left out of the layout the button remains a child of the box, so it has to be hidden
  // as well.
  if (info.OfferPreferences) buttons->addWidget(setupPrfButton_);
  buttons->addWidget(okButton_);
  buttons->addStretch();
  layout->addLayout(buttons);
  setMinimumWidth(420);
  connect(okButton_, &QPushButton::clicked, this, [this] { Finish(StartupKey::Continue); });
  connect(setupPrfButton_, &QPushButton::clicked, this, [this] { Finish(StartupKey::Preferences); });
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { Finish(StartupKey::None); });
}

// Continue gives way to the loading label for the duration of the load. Keys are still accepted
// then, and Finish stores what they answer.
StartupLoad TAboutBox::ReadExternals(const UserLibraryFolders& folders) {
  okButton_->setVisible(false);
  loading_->setVisible(true);
  // Paints the label before the load, which runs on this same thread.
  QApplication::processEvents();
  // The namespace is needed: the bare name would find this member function instead of the free
  // one.
  StartupLoad load = zor::ReadExternals(folders);
  loading_->setVisible(false);
  okButton_->setVisible(true);
  return load;
}

// Blocks until a key, a button or the timeout. Returns None on timeout, and also if the box is
// closed without passing through Finish. An early answer is handed out once and then cleared, so a
// later call waits normally.
StartupKey TAboutBox::WaitEvent(int timeoutMs) {
  // A key pressed while the library loaded has answered already.
  if (answered_) {
    answered_ = false;
    return early_;
  }
  result_ = StartupKey::None;
  // Continue was hidden during a load and may have lost the focus, so it is given back here.
  okButton_->setFocus();
  timer_.start(timeoutMs);
  exec();
  timer_.stop();
  return result_;
}

void TAboutBox::Finish(StartupKey how) {
  result_ = how;
  // The timer runs only inside WaitEvent, so an idle timer means nobody is waiting. The timeout
  // itself also arrives with the single-shot timer already idle; the test for None keeps it from
  // being stored as an early answer.
  if (how != StartupKey::None && !timer_.isActive()) {
    // Not waiting yet (the library still loads): the answer waits for WaitEvent.
    answered_ = true;
    early_ = how;
  }
  // Ends the exec loop of WaitEvent; for an early answer it just hides the box.
  if (isVisible()) done(QDialog::Accepted);
}

// Translates Qt keys to the codes StartupBoxKey expects, letters as capitals whether or not Shift
// is held. Other keys go in as 0.
void TAboutBox::keyPressEvent(QKeyEvent* e) {
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  int key = 0;
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      key = 13;
      break;
    case Qt::Key_Escape:
      key = 27;
      break;
    case Qt::Key_C:
      key = 'C';
      break;
    case Qt::Key_P:
      key = 'P';
      break;
    default:
      break;
  }
  const StartupKey k = StartupBoxKey(key, ctrl);
  if (k != StartupKey::None) Finish(k);
  // The event is not passed on to QDialog, whose Escape handling would reject the box without
  // going through Finish.
  e->accept();
}

void ShowPreferencesFromStartupBox() {
  PreferencesModel model(0);
  if (PreferencesDialogs().Run(model) == kModalOk) PreferencesDialogs().SettingsApplied();
}

// The About command keeps the mainWindow pointer, so the window must outlive the registered
// command. The box details are gathered anew at each run.
void RegisterUserLibraryCommands(CommandRegistry& registry, QWidget* mainWindow) {
  RegisterTextbookCommands(registry, mainWindow);
  registry.Add({"Dialog:About", "&About ZOR", "", {}, [mainWindow] {
                  const std::string data = UserFolder();
                  const bool prefsExist = !data.empty() && IsRegularFile(JoinPath(data, kPreferencesFileName));
                  TAboutBox box(MakeStartupBoxInfo(LoginUserName(), data, prefsExist, DistributableMode), mainWindow);
                  box.show();
                  if (box.WaitEvent() == StartupKey::Preferences) ShowPreferencesFromStartupBox();
                }});
}

// Returns an index into files, or -1 on Cancel. Rows are added in the order of files and not
// sorted, so the row number is the index.
int SelectTextbookFile(QWidget* parent, const std::vector<std::string>& files) {
  QDialog dlg(parent);
  dlg.setObjectName("TSelTXB");
  dlg.setWindowTitle("Select .TXB file");
  auto* layout = new QVBoxLayout(&dlg);
  layout->addWidget(new TextLabel("The following textbook menu (.txb) files are in the USERLIB folder.", &dlg));
  layout->addWidget(new TextLabel("Select the file you wish to automatically load.", &dlg));
  auto* list = new QListWidget(&dlg);
  list->setObjectName("ListBox1");
  for (const std::string& f : files) {
    std::string name = FileNamePart(f);
    // Drops the four characters of the extension, so "fluids.txb" is listed as "fluids"; a name of
    // four characters or fewer stays whole.
    if (name.size() > 4) name.resize(name.size() - 4);
    list->addItem(QString::fromStdString(name));
  }
  // Preselects the last file, so that OK alone picks it.
  if (list->count() > 0) list->setCurrentRow(list->count() - 1);
  layout->addWidget(list);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  layout->addWidget(box);
  QObject::connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
  if (dlg.exec() != QDialog::Accepted) return -1;
  return list->currentRow();
}

void RunStartupBox(QWidget* mainWindow, bool splash) {
  UserLibraryFolders folders = DefaultUserLibraryFolders();
  const std::string data = UserFolder();
  const bool prefsExist = !data.empty() && IsRegularFile(JoinPath(data, kPreferencesFileName));
  const StartupBoxInfo info = MakeStartupBoxInfo(LoginUserName(), data, prefsExist, DistributableMode);
  // Must be set before the load, since both branches below hand folders to ReadExternals.
  folders.ManagerFileUsable = DistributableMode || FolderWritable(data);
  StartupLoad load;
  StartupKey how = StartupKey::None;
  if (splash) {
    TAboutBox box(info, mainWindow);
    box.show();
    QApplication::processEvents();
    load = box.ReadExternals(folders);
    // Without the splash there is no wait either: how stays None and Preferences is not offered.
    how = box.WaitEvent();
    box.hide();
  } else {
    load = ReadExternals(folders);
  }
  if (how == StartupKey::Preferences) ShowPreferencesFromStartupBox();
  // The textbook: the last one found, or the user's pick among several.
  std::string chosen = load.TextbookFileName;
  // The user is asked only when several files were found and no manager is in use. Cancel gives an
  // empty name, which means no textbook rather than the last one found.
  if (!load.ManagerInUse && load.TextbookFiles.size() > 1) {
    const int k = SelectTextbookFile(mainWindow, load.TextbookFiles);
    chosen = k >= 0 ? load.TextbookFiles[static_cast<size_t>(k)] : std::string();
  }
  Textbook().FileName = chosen;
  if (!chosen.empty()) AddSearchDirectory(FolderPart(chosen));
  // Built even when no textbook was chosen, and only after FileName and the search directory are
  // set.
  BuildTextbookMenu(mainWindow);
}

}  // namespace zor
