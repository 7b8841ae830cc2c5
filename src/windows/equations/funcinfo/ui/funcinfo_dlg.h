// The Function Information dialog (TFuncInfoDlg), a view over FuncInfoModel:
// the category buttons, the substance-family panel, the function list and
// the class or substance list, the routine outline, the independent-property
// boxes, the index, the example line and Paste. The Options menu's Function
// Info command (InstallFunctionInfoCommand) shows it modally.
#pragma once
#include "core/ui/gform.h"
#include "windows/equations/funcinfo/funcinfo.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace zor {

class TFuncInfoDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TFuncInfoDlg(QWidget* parent = nullptr);
  FuncInfoModel& Model() { return model_; }

  // Opens where the last showing left, runs the dialog and remembers the
  // selection for the next showing. Answers true when the example was pasted.
  bool ShowModal();

  QRadioButton* CategoryButton(FuncInfoCategory c) const;
  QRadioButton* FamilyButton(SubstanceFamily f) const;
  QRadioButton* IncompressibleButton() const { return incompressibleRB_; }
  QListWidget* FunctionList() const { return list1_; }
  QListWidget* SecondList() const { return list2_; }
  QTreeWidget* Outline() const { return outline_; }
  QComboBox* IPBox1() const { return ipBox1_; }
  QComboBox* IPBox2() const { return ipBox2_; }
  QGroupBox* IndependentPropBox() const { return ipGroup_; }
  QComboBox* SolidClassBox() const { return solidClass_; }
  QLineEdit* IndexEdit() const { return index_; }
  QLineEdit* ExampleEdit() const { return example_; }
  QPushButton* PasteBtn() const { return paste_; }
  QPushButton* DoneBtn() const { return done_; }

  void PasteClick();

 private:
  void CategoryClick(FuncInfoCategory c);
  void FamilyClick(SubstanceFamily f);
  void IncompressibleClick();
  void List1Click(int row);
  void List2Click(int row);
  void OutlineClick(QTreeWidgetItem* item);
  void IPBoxChange(int box, int index);
  void ShowState();
  void ShowExample();

  FuncInfoModel model_;
  bool updating_ = false;
  QRadioButton *mathRB_, *thermoRB_, *libraryRB_, *outsideRB_;
  QRadioButton *realRB_, *nasaRB_, *brineRB_, *idealRB_, *airRB_, *incompressibleRB_;
  QWidget* familyPanel_;
  QLabel *classLabel_, *indexLabel_;
  QListWidget *list1_, *list2_;
  QTreeWidget* outline_;
  QGroupBox* ipGroup_;
  QComboBox *ipBox1_, *ipBox2_, *solidClass_;
  QLineEdit *index_, *example_;
  QPushButton *paste_, *done_;
};

// Registers the Options menu's Function Info command (Ctrl+Alt+F).
void InstallFunctionInfoCommand();

}  // namespace zor
