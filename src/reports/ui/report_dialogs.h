// The Report window's small dialogs: Insert Variable, Select Plot, Paste
// Special and Set Tab Positions. Each only collects the choice; the window
// acts on it.
#pragma once
#include <QString>
#include <QStringList>

#include "core/ui/gform.h"
#include "reports/report_dialogs_model.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QMimeData;
class QPushButton;
class QTextEdit;

namespace zor {

class InsertVariableDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit InsertVariableDlg(QWidget* parent = nullptr);
  void FillList();
  QListWidget* List() const { return list_; }
  QCheckBox* HideArrays() const { return hideArrays_; }
  QCheckBox *NameBox = nullptr, *ValueBox = nullptr, *UnitsBox = nullptr;
  int VarNo = 0;
  int InsertType = 0;
  // OK: a combination of boxes with no insertion type plays the sound and
  // keeps the dialog open.
  void accept() override;

 private:
  QListWidget* list_;
  QCheckBox* hideArrays_;
};

class SelectPlotDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit SelectPlotDlg(QWidget* parent = nullptr);
  QListWidget* List() const { return list_; }
  QCheckBox* AutoUpdate() const { return auto_; }
  int PlotNo = -1;
  void accept() override;

 private:
  QListWidget* list_;
  QCheckBox* auto_;
};

// The kinds of data a paste can take, as they are listed: each item's data
// is its MIME type ("image" for any picture).
class PasteSpecialDlg : public TDlgForm {
  Q_OBJECT
 public:
  PasteSpecialDlg(const QMimeData* data, QWidget* parent = nullptr);
  QListWidget* List() const { return list_; }
  QString Format;
  void accept() override;

 private:
  QListWidget* list_;
};

class SetTabsDlg : public TDlgForm {
  Q_OBJECT
 public:
  SetTabsDlg(QTextEdit* edit, QWidget* parent = nullptr);
  TabPositionList Tabs;
  QLineEdit* Edit() const { return edit_; }
  QPushButton* UnitsButton() const { return units_; }
  QPushButton* AddButton() const { return add_; }
  QListWidget* List() const { return list_; }
  void Add();
  void ToggleUnits();
  // OK: the listed stops become the paragraph's.
  void accept() override;

 private:
  void Show();
  QTextEdit* rtf_;
  QListWidget* list_;
  QLineEdit* edit_;
  QPushButton *units_, *add_, *remove_;
};

}  // namespace zor
