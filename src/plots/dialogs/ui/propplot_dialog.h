// The "Property Plot Information" dialog: a thin view over PropPlotModel
// (plots/dialogs/propplot.h). It copies its widgets into the model before
// every event and shows the model after it; the model decides the layout,
// the defaults and what OK builds.
#pragma once
#include <array>

#include "core/ui/gform.h"
#include "plots/dialogs/propplot.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;

namespace zor {

class TPropPlotDlg : public TDlgForm {
  Q_OBJECT
 public:
  TPropPlotDlg(PropPlotModel& model, QWidget* parent = nullptr);
  ~TPropPlotDlg() override;
  // Shows the model's state in the widgets.
  void Show();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Row {
    QCheckBox* check = nullptr;
    QLineEdit* edit = nullptr;
    QLabel* units = nullptr;
  };
  void Read();
  QGroupBox* MakeGroup(std::array<Row, 6>& rows, int firstTag);
  void OkClicked();
  void FluidInfoClicked();
  Row* RowOfEdit(QObject* o, int* box);

  PropPlotModel& m_;
  bool showing_ = false;
  bool closing_ = false;  // the widgets are going: events no longer reach the model
  QListWidget* list_ = nullptr;
  QGroupBox* kindBox_ = nullptr;
  std::array<QRadioButton*, 7> kinds_{};  // by PropPlotKind (no psychrometric button)
  QGroupBox* group1_ = nullptr;
  QGroupBox* group2_ = nullptr;
  std::array<Row, 6> rows1_, rows2_;
  QCheckBox* quality_ = nullptr;
  QWidget* vhPanel_ = nullptr;
  QRadioButton* constantH_ = nullptr;
  QRadioButton* constantV_ = nullptr;
  QGroupBox* pressureBox_ = nullptr;
  QGroupBox* temperatureBox_ = nullptr;
  QLineEdit* pressure_ = nullptr;
  QLineEdit* tLow_ = nullptr;
  QLineEdit* tHigh_ = nullptr;
  QLabel* pressureUnits_ = nullptr;
  QLabel* tUnits1_ = nullptr;
  QLabel* tUnits2_ = nullptr;
  QCheckBox* mollier_ = nullptr;
  QGroupBox* referenceBox_ = nullptr;
  QComboBox* reference_ = nullptr;
  QPushButton* fluidInfo_ = nullptr;
};

// Opens the dialog for a new property plot and shows the plot on OK; true
// when a plot was made.
bool RunPropertyPlotDialog(QWidget* parent);

}  // namespace zor
