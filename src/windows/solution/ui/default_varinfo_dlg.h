// The Default Variable Information dialog: a 26 by 7 grid over the engine's
// session (windows/solution/default_varinfo.h) with the style and digits
// menus and the buttons OK, Cancel, Store and Load.
#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

#include "core/ui/gform.h"
#include "windows/solution/default_varinfo.h"

class QMenu;
class QPushButton;

namespace zor {

class TDVarInfoDlg;

class DefVarTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DefVarTableModel(DefaultVarInfoSession& s) : s_(s) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void Reload();

 private:
  DefaultVarInfoSession& s_;
};

class TDVarInfoDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TDVarInfoDlg(QWidget* parent = nullptr);
  DefaultVarInfoSession& Session() { return session_; }
  QTableView* Grid() const { return grid_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* StoreButton() const { return store_; }
  QPushButton* LoadButton() const { return load_; }
  // The style (column 4) or digits (column 5) menu open now, if any.
  QMenu* OpenMenu() const { return menu_; }
  void OKBtnClick();
  void StoreClick();
  void LoadClick();
  void reject() override;  // Cancel and the close button

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void PopMenu(int row, int col);
  void CommitEdit();
  void GoBackTo(int row, int col);
  DefaultVarInfoSession session_;
  DefVarTableModel* model_;
  QTableView* grid_;
  QPushButton *ok_, *cancel_, *store_, *load_;
  QPointer<QMenu> menu_;
};

// Registers the Options menu's "DefaultInfo" command with this dialog.
void RegisterDefaultVarInfoDialog();

}  // namespace zor
