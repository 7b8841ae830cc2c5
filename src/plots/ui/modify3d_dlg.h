// The Modify 3-D plot dialog: a thin view over Modify3DModel for the current
// tab of the plot list. Apply, Delete and list clicks change the tab at once
// (the Plot window redraws); OK keeps the changes, Cancel restores the tab.
#pragma once
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "plots/three_d/modify3d.h"

namespace zor {

class TModify3DDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TModify3DDlg(QWidget* parent = nullptr);
  Modify3DModel& Model() { return model_; }

  QLineEdit* TitleEdit;
  QListWidget* PlotListBox;
  QPushButton *ApplyBtn, *DeleteBtn, *OKBtn, *CancelBtn;
  QComboBox *LineBox, *SymbolBox, *ColorBox;
  QSlider* SizeTrack;
  QLineEdit* ShowSymbolEdit;
  QToolButton *SpinUp, *SpinDown;

  void accept() override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FillList();
  void ShowControls();
  void TakeControls();
  void RedrawPlot();
  Modify3DModel model_;
  bool opened_ = false;
  bool filling_ = false;
};

}  // namespace zor
