// Where the Function Information dialog's help buttons lead, on the screen:
// the program's help pages, the help window (a text, or a library file
// listed and positioned at a routine), a help file of the user library
// handed to the desktop's viewer, and the Property Information dialog of an
// incompressible material with its References.
#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "windows/equations/funcinfo/funcinfo.h"
#include "windows/equations/funcinfo/material_info.h"

class QPushButton;
class QTableWidget;
class QTextBrowser;

namespace zor {

// The help window: a caption and either marked-up lines or a file's text.
class THelpTextDlg : public QDialog {
  Q_OBJECT
 public:
  explicit THelpTextDlg(QWidget* parent = nullptr);
  // Lines with their own weight ("Reference Information for ...").
  void ShowLines(const QString& caption, const std::vector<ReferenceLine>& lines);
  // A text file listed whole, the first line holding `searchFor` (without
  // regard to case) at the top; false when the file cannot be read.
  bool ShowFile(const std::string& path, const std::string& searchFor, bool wrap);
  QTextBrowser* Text() const { return text_; }

 private:
  QTextBrowser* text_;
};

// "Property Information for <material>": one row per property of the
// material's data file with its function and temperature limits.
class TSolidLiquidInfoDlg : public QDialog {
  Q_OBJECT
 public:
  TSolidLiquidInfoDlg(const std::string& folder, const std::string& material, QWidget* parent = nullptr);
  const MaterialInfo& Info() const { return info_; }
  QTableWidget* Grid() const { return grid_; }
  QPushButton* ReferenceBtn() const { return references_; }
  // Reads the file again (each activation) and fills the grid.
  void LoadMaterialInfo();
  void ReferenceBtnClick();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  std::string folder_, material_;
  MaterialInfo info_;
  QTableWidget* grid_;
  QPushButton *done_, *references_, *help_;
};

// Carries out a help request of the dialog (userLib: the user-library
// folder, whose documents may be opened).
void ShowFuncInfoHelp(const FuncInfoHelp& h, const std::string& userLib, QWidget* parent);
// Opens a header link of a picture library: http(s) through the link
// opener, a document of the user library through the desktop's opener.
void OpenPictureLibraryLink(const std::string& link, const std::string& userLib);

}  // namespace zor
