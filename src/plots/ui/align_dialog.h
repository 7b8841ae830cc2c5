// The "Alignment" dialog of the Plot and Diagram windows: a horizontal and a
// vertical choice over the rules of MakeAlignChoices (Space Equally needs
// three items; one item offers only centring on an axis, which the Diagram
// window does not have).
#pragma once
#include "core/ui/gform.h"
#include "plots/tools/plot_tool_dialogs.h"

class QButtonGroup;
class QRadioButton;

namespace zor {

class TAllignDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TAllignDlg(const AlignChoices& choices, QWidget* parent = nullptr);
  // The checked choices (0 .. 5), the results after OK.
  int HorzAlignChoice() const;
  int VertAlignChoice() const;
  QRadioButton* Button(bool horizontal, int choice) const;

 private:
  QButtonGroup* h_;
  QButtonGroup* v_;
};

}  // namespace zor
