// The Variable Information dialog: a grid over the engine's session
// (windows/solution/varinfo.h) with the caption panel (Guess/Value and
// Units/(Units) boxes, the block box, the two check boxes) and the buttons
// OK, Apply, Print, Update and Cancel.
#pragma once
#include <QAbstractTableModel>
#include <QMenu>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <optional>
#include <string>
#include <vector>

#include "core/ui/gform.h"
#include "windows/solution/varinfo.h"

class QCheckBox;
class QComboBox;
class QLabel;

class QPushButton;

namespace zor {

class LinePrinter;

// The units list opened by a right click on a units cell: the units chosen,
// none when cancelled. Default: the program's units list (TSelUnitsDlg);
// nullptr puts it back (tests install their own).
using UnitsListOpener = std::optional<std::string> (*)(QWidget* parent, QPoint topLeft, const std::string& current);
void SetVarInfoUnitsListOpener(UnitsListOpener opener);
UnitsListOpener VarInfoUnitsListOpener();

class TVarInfoDlg;

class VarInfoTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit VarInfoTableModel(TVarInfoDlg* dlg);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void Reload();

 private:
  TVarInfoDlg* dlg_;
};

class VarInfoDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit VarInfoDelegate(TVarInfoDlg* dlg);
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  TVarInfoDlg* dlg_;
};

class TVarInfoDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TVarInfoDlg(const VarInfoCaller& caller, QWidget* parent = nullptr);
  ~TVarInfoDlg() override;
  VarInfoSession& Session() { return session_; }
  QTableView* Grid() const { return grid_; }
  QComboBox* BlocksBox() const { return blocksBox_; }
  QCheckBox* ShowArrayElmtsCB() const { return arraysCB_; }
  QCheckBox* ShowStringVarsCB() const { return stringsCB_; }

  // The buttons' handlers (also for tests and macros).
  void OKBtnClick();
  void ApplyBtnClick();
  void UpdateBtnClick();
  void CancelBtnClick();
  // Save and Open of a variable-information file (.VAR).
  void SaveVarInfoFileClick();
  void OpenVarInfoFileClick();
  // Commits, then prints the shown block on the program's printer; closes
  // with OK when the commit went through.
  void PrintBtnClick();
  // The listing of the shown block in a print job.
  void PrintListing(LinePrinter& lp);
  bool PrintToPdf(const QString& path);
  void BlocksBoxChange(int index);
  // Opens the menu of a style, digits or show cell, or toggles a key mark.
  void CellClicked(int row, int col, QPoint globalPos);
  QMenu* LastMenu() const { return lastMenu_; }
  void Refresh();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void reject() override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class VarInfoTableModel;
  friend class VarInfoDelegate;
  void SetSize();
  void ShowMenu(VarInfoSession::Menu m, int row, QPoint at);
  bool OnDragHandle(const QModelIndex& idx, QPoint pos) const;
  void CurrentChanged(const QModelIndex& now, const QModelIndex& before);

  VarInfoSession session_;
  VarInfoTableModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QComboBox* guessBox_ = nullptr;
  QComboBox* unitsBox_ = nullptr;
  QComboBox* blocksBox_ = nullptr;
  QCheckBox* arraysCB_ = nullptr;
  QCheckBox* stringsCB_ = nullptr;
  std::vector<QWidget*> captions_;  // by column, none over the digits and show columns
  QLabel* keyLabel_ = nullptr;
  QLabel* commentLabel_ = nullptr;
  QPushButton* updateBtn_ = nullptr;
  QPointer<QMenu> lastMenu_;
  bool dragging_ = false;
  int dragCol_ = 0, dragFrom_ = 0, dragTo_ = -1;
  bool returning_ = false;
  bool closed_ = false;
};

// Registers the command "VariableInformation" (the main window's and the
// Equations window's Variable Information) and installs the dialog as the
// engine's opener.
void RegisterVariableInfoCommands();

}  // namespace zor
