// "Specify Format and Units" for a variable or routine local of the Solution
// window: number style and digits, units, alternative units and hilite. A
// small form of the full dialog: what it sets goes through the engine's
// ApplyFormatChange, which fills the window's undo list first.
#pragma once
#include "core/ui/gform.h"
#include "windows/solution/solution_window.h"

class QComboBox;
class QSpinBox;
class QLineEdit;

namespace zor {

class TFormatSolnDlg : public TDlgForm {
  Q_OBJECT
 public:
  TFormatSolnDlg(const FormatRequest& request, QWidget* parent = nullptr);
  // Applies what the user changed (OK).
  void Apply();
  QComboBox* StyleBox() const { return style_; }
  QSpinBox* DigitsBox() const { return digits_; }
  QLineEdit* UnitsEdit() const { return units_; }
  QComboBox* HiliteBox() const { return hilite_; }

 private:
  FormatRequest request_;
  QComboBox* style_;
  QSpinBox* digits_;
  QLineEdit* units_;
  QLineEdit* altUnits_;
  QComboBox* hilite_;
  DecForm initialForm_;
  QString initialUnits_, initialAlt_;
  int initialHilite_ = 1;
};

// The format dialog service of the windowed program: opens the dialog modally.
class QtFormatDialogService : public FormatDialogService {
 public:
  bool Open(const FormatRequest& request) override;
  int opened = 0;
};

}  // namespace zor
