// Qt view of the Curve Fit dialog ("Curve Fit Plotted Data") and its guess
// dialog ("Guess values"); the statistics use the fits' common dialog.
#pragma once
#include <QWidget>

#include "core/ui/gform.h"
#include "plots/curve_fit_dialog.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace zor {

// Draws an equation with the drawing codes: "\u" superscript, "\d"
// subscript, "\" followed by anything else ends the innermost script.
class FitEquationView : public QWidget {
  Q_OBJECT
 public:
  explicit FitEquationView(QWidget* parent = nullptr);
  void SetText(const std::string& text, const QColor& colour);
  QSize sizeHint() const override { return {360, 60}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::string text_;
  QColor colour_ = Qt::blue;
};

class TCurveFitDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TCurveFitDlg(CurveFitDialogModel& m, QWidget* parent = nullptr);
  QListWidget* ListBox = nullptr;
  QLineEdit *XName = nullptr, *YName = nullptr;
  QRadioButton *PolyB = nullptr, *ExpoB = nullptr, *PowerB = nullptr, *LogB = nullptr, *UserB = nullptr;
  QSpinBox* OrderBox = nullptr;
  FitEquationView* PaintEqn = nullptr;
  QPlainTextEdit* UserEqn = nullptr;
  QSpinBox *SpinFirst = nullptr, *SpinLast = nullptr;
  QCheckBox *LegendBox = nullptr, *CopyBox = nullptr;
  QPushButton *OKBtn = nullptr, *StatsBtn = nullptr, *RetryBtn = nullptr, *CancelBtn = nullptr;

 private:
  void SetFit();
  void SetPlot();
  void ShowEquation();
  void ShowUserEditor(bool on);
  void OkClicked();
  void CopyIfAsked();
  CurveFitDialogModel& model_;
  bool filling_ = false;
};

class TcfGuessDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TcfGuessDlg(CurveFitDialogModel& m, QWidget* parent = nullptr);
  QTableWidget* Grid = nullptr;
  QLineEdit *MaxIt = nullptr, *Tol = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

 private:
  CurveFitDialogModel& model_;
};

// Registers the Plots menu's Curve Fit dialog (windowed program).
void InstallCurveFitDialog(QWidget* parent);

}  // namespace zor
