// The Print dialog (TPrintDlg), the selection dialog of one window's items
// (TPrintSelectDlg) and the progress window with its Abort button
// (TPrintProgressDlg), thin views over the models of reports/print/print_plan.h.
//
// How to use it:
//   TPrintDlg dlg(parent);
//   dlg.exec();                    // prints, or previews and stays open
//
//   TPrintSelectDlg sel(kPrintPlots, parent);
//   if (sel.exec() == QDialog::Accepted) state = sel.cbState;
#pragma once
#include <QDialog>
#include <QElapsedTimer>
#include <array>
#include <functional>

#include "core/ui/gform.h"
#include "reports/print/print_plan.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zor {

class TPrintSelectDlg : public TDlgForm {
  Q_OBJECT
 public:
  TPrintSelectDlg(int windowNo, QWidget* parent = nullptr);
  PrintSelectModel& Model() { return model_; }
  QListWidget* ListBox() const { return list_; }
  BoxState cbState = BoxState::Unchecked;

  void OKBtnClick();
  void CancelBtnClick();
  void AllButtonClick();
  void NoneButtonClick();

 protected:
  void reject() override { CancelBtnClick(); }

 private:
  void ItemClicked(QListWidgetItem* item);
  void ItemChanged(QListWidgetItem* item);
  PrintSelectModel model_;
  QListWidget* list_;
  QPushButton *ok_, *cancel_, *all_, *none_;
  QElapsedTimer lastCheck_;
  bool filling_ = false;
};

class TPrintProgressDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TPrintProgressDlg(QWidget* parent = nullptr);
  // Takes the pending events; true once the Abort button was pressed.
  bool Aborted();
  QPushButton* AbortButton() const { return abort_; }

 private:
  QPushButton* abort_;
  bool aborted_ = false;
};

class TPrintDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TPrintDlg(QWidget* parent = nullptr);
  PrintDialogModel& Model() { return model_; }
  QCheckBox* CheckBox(int windowNo) const;
  QLineEdit* PageRangeEdit() const { return pageRange_; }
  QRadioButton* PagesButton() const { return pagesRB_; }
  QPushButton* PrintButton() const { return ok_; }
  QPushButton* PreviewButton() const { return preview_; }

  // Sets the controls from the model (after Activate).
  void FormActivate();
  void OKBtnClick();
  void PreviewButtonClick();
  void UnselectBtnClick();

  // For tests: the printer a Print goes to (the shared printer otherwise),
  // and what a preview runs once its window is open.
  QPrinter* printerForTest = nullptr;
  std::function<void(QWidget& preview)> previewReady;
  std::string lastMacroLine;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void BoxClicked(int windowNo);
  void ShowBoxes();
  void TakeControls();
  // Runs the plan (412 shown when the printer does not start).
  enum class JobResult { Printed, Failed, Cancelled };
  JobResult RunJob(bool previewing);

  PrintDialogModel model_;
  int activeChild_ = 0;
  std::array<QCheckBox*, 11> boxes_{};
  QCheckBox *lineNumbers_, *color_, *pageBreaks_;
  QSpinBox* copies_;
  QLabel* printerName_;
  QRadioButton *allRB_, *pagesRB_;
  QLineEdit* pageRange_;
  QPushButton *ok_, *preview_, *unselect_, *cancel_, *printerButton_;
};

// The main window's Print command: the dialog, modal.
void ShowPrintDialog(QWidget* parent);
// Registers the "Print" command (app/commands.h), the header clock and the
// macros' printer.
void InstallPrintCommands(QWidget* mainWindow);

}  // namespace zor
