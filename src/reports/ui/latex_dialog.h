// "Create LaTeX/PDF Report": a thin view over LatexReportDialogModel
// (reports/latex/latex_report.h). Its group boxes act as check boxes: a
// click on a box toggles it or opens the selection dialog of its items.
//
// How to use it:
//   InstallLatexReportDialog(mainWindow);   // registers "Dialog:LatexReport"
//   TMakeLatexDlg dlg(parent);
//   dlg.FormActivate();
//   dlg.exec();
#pragma once
#include <QPointer>
#include <array>

#include "core/ui/gform.h"
#include "reports/latex/latex_report.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zor {

class TMakeLatexDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TMakeLatexDlg(QWidget* parent = nullptr);
  LatexReportDialogModel& Model() { return model_; }

  // Opening: the model from the document, then the controls from the model.
  void FormActivate();
  // A click on a group box.
  void BoxClick(LatexBox box);
  void CreateBClick();
  void CancelBtnClick();

  QGroupBox* Box(LatexBox b) const { return boxes_[static_cast<size_t>(b)]; }
  QLineEdit* FileNameEdit() const { return fileName_; }
  QCheckBox* LandscapeBox() const { return landscape_; }
  QCheckBox* CreatePdfBox() const { return createPdf_; }

 protected:
  void reject() override { CancelBtnClick(); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ToControls();
  void FromControls();
  void ShowCaptions();
  QPushButton* UnitButton(std::string* unit);

  LatexReportDialogModel model_;
  bool loading_ = false;
  std::array<QGroupBox*, kLatexBoxCount> boxes_{};
  QLineEdit *fileName_, *title_, *plotWidth_, *diagramWidth_, *textWidth_, *textHeight_, *leftMargin_, *topMargin_;
  QCheckBox *lineNumbers_, *onePerLine_, *commentsSeparate_, *landscape_, *color_, *pageNumbers_, *createPdf_,
      *showPdf_, *deleteWork_;
  QRadioButton *left_, *center_;
  QSpinBox *solnCols_, *fontSize_, *jpegQuality_;
  std::array<QSpinBox*, 5> tableCols_{};  // by table kind
  QPushButton *plotUnit_, *diagramUnit_, *marginUnit_;
};

// Registers "Dialog:LatexReport" (shown modally over parent) and the
// Diagram's picture renderer of the report.
void InstallLatexReportDialog(QWidget* parent);

}  // namespace zor
