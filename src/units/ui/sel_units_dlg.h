// The units list dialog (TSelUnitsDlg): picks a unit text for the field that
// opened it and edits the list of common unit texts (UnitsListModel). The
// dialogs that own a unit field open it through PickUnitsFromList.
#pragma once
#include <optional>
#include <string>

#include "core/ui/gform.h"
#include "units/units_list.h"

class QListWidget;
class QPoint;
class QPushButton;

namespace zor {

class TSelUnitsDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TSelUnitsDlg(QWidget* parent = nullptr);
  UnitsListModel& Model() { return model_; }
  // How the dialog was left (valid after exec).
  UnitsListClose Outcome() const { return outcome_; }
  // The widgets, for tests that press them.
  QListWidget* List() const { return list_; }
  QPushButton* Button(const QString& objectName) const;

  void PasteBClick();
  void IncludeBtnClick();
  void MergeBClick();
  void ExcludeBtnClick();
  void ClearBClick();
  void LoadClick();
  void SaveBClick();
  void ExitBClick();

 protected:
  void done(int r) override;

 private:
  void Refill(int select = -1);
  UnitsListModel model_;
  UnitsListClose outcome_ = UnitsListClose::Cancel;
  QListWidget* list_;
  QPushButton* exit_;
};

// Shows the units list modally beside owner: to its right, dy pixels lower,
// or to its left when it would leave the screen. Answers the picked text when
// the user pasted one (it may be empty: Paste with no row selected), nullopt
// for Cancel, Exit and Save. A null owner centres the dialog.
std::optional<std::string> PickUnitsFromList(QWidget* owner, int dy = 0);
// The same, opened at a screen point (the mouse pointer): its left edge at
// the point and its middle at the point's height (its top at least 10), kept
// on the screen: moved up when it would reach below it, to the point's left
// when it would reach past its right edge.
std::optional<std::string> PickUnitsAt(const QPoint& at, QWidget* owner = nullptr);

}  // namespace zor
