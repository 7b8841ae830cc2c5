// Qt view of the Linear Regression dialog and its statistics dialog. The
// equation picture draws the model's equation text term by term and keeps a
// hit rectangle per term, so that a click selects the term to exclude.
#pragma once
#include <QRect>
#include <QWidget>
#include <vector>

#include "analyses/fit/regression_dialog.h"
#include "core/ui/gform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace zor {

class RegressionEquationView : public QWidget {
  Q_OBJECT
 public:
  explicit RegressionEquationView(RegressionDialogModel& m, QWidget* parent = nullptr);
  // Hit rectangle of term t (empty after a fit or for a term not shown).
  QRect TermRect(int t) const;
  QSize sizeHint() const override { return {420, 120}; }
 signals:
  void termClicked(int term);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void Layout(QPainter* p);
  RegressionDialogModel& model_;
  std::vector<QRect> rects_;
};

class TLinearRegressionDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TLinearRegressionDlg(RegressionDialogModel& m, QWidget* parent = nullptr);
  QComboBox *WhichTableBox = nullptr, *TableIDBox = nullptr;
  QListWidget *ListBox1 = nullptr, *ListBox2 = nullptr;
  QSpinBox *OrderBox = nullptr, *SpinFirst = nullptr, *SpinLast = nullptr;
  QCheckBox* CrossTermsBox = nullptr;
  RegressionEquationView* Equation = nullptr;
  QPushButton *OKBtn = nullptr, *StatsBtn = nullptr, *ExcludeBtn = nullptr, *CancelBtn = nullptr;
  int LastPlot = -1;

 private:
  void FillTables();
  void FillColumns();
  void SetRows();
  void Refresh();
  void OkClicked();
  void ExcludeClicked();
  void ShowStats();
  RegressionDialogModel& model_;
  bool filling_ = false;
};

// The statistics of a fit: the coefficients with their standard errors in a
// grid (header row first) beside the labels, and a copy of the selected cells.
class TFitStatsDlg : public TDlgForm {
  Q_OBJECT
 public:
  // copy turns the grid's selection (left, top, right, bottom) into the text
  // the clipboard gets when "Copy to Clipboard" is checked.
  using CopyRule = std::string (*)(const std::vector<std::vector<std::string>>& grid, int left, int top,
                                   int right, int bottom);
  TFitStatsDlg(const QString& title, int helpContext, const std::vector<std::string>& labels,
               std::vector<std::vector<std::string>> grid, CopyRule copy, QWidget* parent = nullptr);
  QTableWidget* Grid = nullptr;
  QCheckBox* Clipbox = nullptr;
  QPushButton* OKBtn = nullptr;

 private:
  std::vector<std::vector<std::string>> cells_;
};

// Registers the Tables menu's Linear Regression dialog (windowed program).
void InstallRegressionDialog(QWidget* parent);

}  // namespace zor
