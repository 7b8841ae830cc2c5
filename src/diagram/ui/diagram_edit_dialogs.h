// The Diagram's small dialogs of the edit mode: the grid's spacing and
// colour ("Diagram Grid Information") and the scale of the Resize window
// command ("Change Window Size").
#pragma once
#include "core/ui/gform.h"
#include "diagram/editing.h"

class QSpinBox;
class QComboBox;
class QButtonGroup;

namespace zor {

class TDGridDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TDGridDlg(const GridDialogValues& start, QWidget* parent = nullptr);
  GridDialogValues Values() const;
  QSpinBox* SpinX() const { return spinX_; }
  QSpinBox* SpinY() const { return spinY_; }
  QComboBox* ColorBox() const { return color_; }

 private:
  QSpinBox* spinX_;
  QSpinBox* spinY_;
  QComboBox* color_;
};

class TDiagZoomDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TDiagZoomDlg(QWidget* parent = nullptr);
  // The scale factor in per cent after OK (-100: fit to the window).
  int ScaleFactor() const;
  QButtonGroup* Choices() const { return group_; }
  QSpinBox* SpinScale() const { return spin_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QButtonGroup* group_;
  QSpinBox* spin_;
};

}  // namespace zor
