// The textbook menu at the right end of the main menu bar, built from the
// textbook index in use (Textbook().FileName), the problem dialog TIndexDlg
// and the File menu's Load Textbook command.
#pragma once
#include <QDialog>

#include "app/userlib/textbook.h"

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace zor {

class CommandRegistry;

// TIndexDlg: the problems of one menu item under their three headings.
class TIndexDlg : public QDialog {
 public:
  TIndexDlg(const std::string& indexPath, int menuItemNo, QWidget* parent = nullptr);
  TextbookProblemDialogModel& Model() { return model_; }
  QListWidget* List() const { return list_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* HelpButton() const { return help_; }

 private:
  void Refresh();
  TextbookProblemDialogModel model_;
  QListWidget* list_ = nullptr;
  QPushButton *ok_ = nullptr, *help_ = nullptr;
};

// Replaces the textbook menu (and the problem's Help-menu items) by the menu
// of Textbook().FileName; none when it is empty or its file is not usable.
void BuildTextbookMenu(QWidget* mainWindow);
void RemoveTextbookMenu(QWidget* mainWindow);
// A textbook menu item was chosen: the problem dialog, then the document.
void TextbookItemClick(QWidget* mainWindow, int menuItemNo);
// Adds "LoadTextbook" (File menu).
void RegisterTextbookCommands(CommandRegistry& registry, QWidget* mainWindow);

}  // namespace zor
