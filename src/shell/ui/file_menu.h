// The File and Help menus of the main window on the screen: the recent-file
// items and the Save item's check mark (rebuilt each time the File menu
// opens), the Help menu's items (help pages, manual, new features, library
// help, web pages and the update check), the AutoSave timer's tick with its
// dialog, and the update check's download. The rules live in the engine
// (shell/file_commands.h, app/help_files.h); this file only shows them.
#pragma once
#include <QDialog>
#include <QString>
#include <string>

class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace zor {

class CommandRegistry;
class MainFrame;

// "Message from  AutoSave": asks for a name for an untitled document.
// "Save File As..." closes with Accepted; "Disable Autosave" with Rejected.
class TAutoSaveDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAutoSaveDlg(QWidget* parent = nullptr);
  QPushButton* SaveAsBtn = nullptr;
  QPushButton* DisableBtn = nullptr;

 private:
  QLabel* text_ = nullptr;
};

// Adds the Help menu's commands (HelpIndex, HelpIndexWeb, Website, Manual,
// NewFeatures, InstantUpdate) to a registry; the update check leaves through
// the frame.
void RegisterHelpCommands(CommandRegistry& registry, MainFrame* frame);
// After the menus are made: the File and Help menus follow the program's
// state each time they open, and alerts' Help buttons open the help pages.
void AttachFileAndHelpMenus(MainFrame* frame);
// What opening the menus does (also for tests): recent files, the Save mark
// and the Help items' states.
void RefreshFileMenu(MainFrame* frame);
void RefreshHelpMenu(MainFrame* frame);

// One tick of the AutoSave timer: the backup of a named document, or the
// AutoSave dialog for an untitled one (the timer stops while it is up and
// stays stopped when the user disables AutoSave). Answers the backup's path,
// "" when none was written.
std::string AutoSaveTick(MainFrame* frame, QTimer& timer);

// Downloads the version text at url into path (5 s at most). Answers whether
// it was stored; `error` says why not.
bool FetchVersionFile(const QString& url, const std::string& path, QString& error);
// The update check: download, then the engine's answer; on "leave" the
// update page opens and the program exits.
void RunUpdateCheck(MainFrame* frame);

}  // namespace zor
