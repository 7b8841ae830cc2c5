// TLibMangDlg, "Select Library Files that Load when ZOR Starts": the library
// manager's check list (app/userlib/library_manager.h). The Function
// Information dialog's Auto Load opens it.
#pragma once
#include <QDialog>

#include "app/userlib/library_manager.h"

class QListWidget;
class QPushButton;

namespace zor {

class TLibMangDlg : public QDialog {
 public:
  explicit TLibMangDlg(const std::string& folder, QWidget* parent = nullptr);
  LibraryManagerModel& Model() { return model_; }
  QListWidget* List() const { return list_; }
  QPushButton* HelpButton() const { return help_; }
  // OK: writes the file (message 616 on failure keeps the dialog open).
  void accept() override;

 private:
  void Fill();
  LibraryManagerModel model_;
  QListWidget* list_ = nullptr;
  QPushButton* help_ = nullptr;
};

// Shows the dialog for LibraryManager.txt of the user library; answers true
// when the choices were saved.
bool ShowLibraryManagerDialog(QWidget* parent);

}  // namespace zor
