// The start-up box: the program's version, the user and the system, shown
// while the user library loads; it waits at most 7 seconds for Continue
// (Enter, Escape, C) or Preferences (P), keys that do nothing while Ctrl is
// held. Several textbook indexes found without the library manager file are
// offered in TSelTXB afterwards.
#pragma once
#include <QDialog>
#include <QTimer>

#include "app/userlib/library_scan.h"
#include "app/userlib/startup_box.h"

class QLabel;
class QPushButton;

namespace zor {

class CommandRegistry;

class TAboutBox : public QDialog {
 public:
  explicit TAboutBox(const StartupBoxInfo& info, QWidget* parent = nullptr);
  // Runs the start-up load with "Loading files ... " shown.
  StartupLoad ReadExternals(const UserLibraryFolders& folders);
  // Waits for the user or timeoutMs; answers what ended the wait (None:
  // the time ran out).
  StartupKey WaitEvent(int timeoutMs = 7000);

  QPushButton* ContinueButton() const { return okButton_; }
  QPushButton* PreferencesButton() const { return setupPrfButton_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Finish(StartupKey how);
  bool answered_ = false;  // a key or button ended the box, also while it loaded
  StartupKey early_ = StartupKey::None;
  QLabel* loading_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* setupPrfButton_ = nullptr;
  QTimer timer_;
  StartupKey result_ = StartupKey::None;
};

// The system line: the operating system's name and version.
std::string SystemDescription();
// The name of the user running the program ("" unknown).
std::string LoginUserName();

// The whole start-up of the user library for the main window: the box (in
// the splash case), the load, the wait and the textbook choice; builds the
// textbook menu and the library help list.
void RunStartupBox(QWidget* mainWindow, bool splash);
// Opens the Preferences dialog on its first tab (the box's Preferences).
void ShowPreferencesFromStartupBox();

// Adds Load Textbook (File menu) and the About box ("Dialog:About": the
// same box without the load).
void RegisterUserLibraryCommands(CommandRegistry& registry, QWidget* mainWindow);

// TSelTXB: picks one of several textbook indexes; answers its index, -1 for
// Cancel.
int SelectTextbookFile(QWidget* parent, const std::vector<std::string>& files);

}  // namespace zor
