// The Find and Replace dialogs: thin views over the dialog models of
// windows/equations/find_replace.h. One of each lives for the whole run;
// both are shown modally by the Find and Replace commands.
#pragma once
#include "core/ui/gform.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zor {

class TFindDialog : public TDlgForm {
  Q_OBJECT
 public:
  explicit TFindDialog(QWidget* parent = nullptr);
  QLabel* FindWhatLabel = nullptr;
  QLineEdit* FindWhat = nullptr;
  QCheckBox* WholeWord = nullptr;
  QCheckBox* MatchCase = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* CursorPosRB = nullptr;
  QRadioButton* TopRB = nullptr;
  QPushButton* FindNext = nullptr;
  QPushButton* Cancel = nullptr;
  void FindNextClick();

 protected:
  void showEvent(QShowEvent* e) override;
};

class TReplaceDialog : public TDlgForm {
  Q_OBJECT
 public:
  explicit TReplaceDialog(QWidget* parent = nullptr);
  QLineEdit* FindWhat = nullptr;
  QLineEdit* ReplaceWith = nullptr;
  QCheckBox* WholeWord = nullptr;
  QCheckBox* MatchCase = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* CursorPosRB = nullptr;
  QRadioButton* TopRB = nullptr;
  QPushButton* FindNext = nullptr;
  QPushButton* Replace = nullptr;
  QPushButton* ReplaceAll = nullptr;
  QPushButton* Cancel = nullptr;
  void FindNextClick();
  void ReplaceClick();
  void ReplaceAllClick();

 protected:
  void showEvent(QShowEvent* e) override;
};

// The one dialog of each kind (made on first use, parented to `parent`).
TFindDialog* FindDialog(QWidget* parent = nullptr);
TReplaceDialog* ReplaceDialog(QWidget* parent = nullptr);
// Destroys both (the main window closes).
void ReleaseSearchDialogs();

}  // namespace zor
