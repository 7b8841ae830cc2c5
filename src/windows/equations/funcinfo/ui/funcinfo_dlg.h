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
class QScrollBar;
class QTableWidget;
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
  QPushButton* HelpBtn() const { return help_; }
  QPushButton* ViewBtn() const { return view_; }
  QPushButton* FluidInfoBtn() const { return fluidInfo_; }
  QPushButton* AutoLoadBtn() const { return autoLoad_; }
  // The picture-library kinds 1..3: their boxes, the picture group and the
  // value grid.
  QComboBox* PicLibBox(int kind) const { return kind >= 1 && kind <= 3 ? picBox_[kind - 1] : nullptr; }
  QGroupBox* PicGroup() const { return picGroup_; }
  QLabel* PicLibImage() const { return picImage_; }
  QScrollBar* PicLibScroll() const { return picScroll_; }
  QComboBox* PicLibSubMenuBox() const { return subMenu_; }
  QLabel* HeaderLine(int i) const { return i >= 0 && i < 4 ? ids_[i] : nullptr; }
  QGroupBox* GridGroup() const { return gridGroup_; }
  QTableWidget* GridList() const { return grid_; }

  void PasteClick();
  // The buttons' requests, carried out (tests call them).
  void HelpClick(bool index = false);
  void ViewClick();
  void FluidInfoClick();
  // The library manager, then the files it marks loaded or unloaded at once.
  void AutoLoadClick();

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
  void ShowPictureGroup();
  void PictureKindClick(int kind);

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
  QPushButton *paste_, *done_, *help_, *view_, *fluidInfo_, *autoLoad_;
  QRadioButton* picRB_[3];
  QComboBox* picBox_[3];
  QGroupBox *picGroup_, *gridGroup_;
  QLabel* picImage_;
  QLabel* ids_[4];
  QScrollBar* picScroll_;
  QComboBox* subMenu_;
  QPushButton *picInfo_, *picView_, *picIndex_, *gridHelp_;
  QTableWidget* grid_;
};

// Registers the Options menu's Function Info command (Ctrl+Alt+F).
void InstallFunctionInfoCommand();

}  // namespace zor
