// The Computational Flow window: the tree of the solution's stages (one root
// per equation set, its groups in solution order, their equations) with a
// state picture per node, the variables of the selected group or equation
// with the group that determined each of them, and the residuals of the
// selected equation. Built on its first activation after a solution;
// emptied when closed.
#pragma once
#include <QElapsedTimer>
#include <QIcon>

#include "core/ui/gform.h"
#include "windows/solution/comp_flow.h"

class QMenu;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QTreeView;
class QAction;

namespace zor {

class ZorMainWindow;

class TCompFlowForm : public TGForm {
  Q_OBJECT
 public:
  explicit TCompFlowForm(QWidget* parent = nullptr);
  ~TCompFlowForm() override;

  void BuildTree();
  void ClearTree();
  bool IsEmpty() const { return tree_.empty(); }
  const FlowTree& Tree() const { return tree_; }
  QTreeView* TreeView() const { return treeView_; }
  QTableView* Grid() const { return grid_; }
  QTableView* EquationGrid() const { return grid2_; }
  QStandardItemModel* GridModel() const { return gridModel_; }
  QStandardItemModel* EquationGridModel() const { return grid2Model_; }

  // Selects group g of root r (equation -1) or one of its equations.
  void SelectNode(int root, int group, int equation = -1);
  // A click on the variables grid's header column.
  void HeaderClicked(int column);
  int SortMode() const { return sortMode_; }
  // The grid's pop-up menu for a data row (0-based); null when there is none.
  QMenu* GridMenuFor(int row);
  // The tree's pop-up menu for the selected equation node.
  QMenu* EquationMenu();
  // Finds a variable by name: selects its group and its row.
  bool FindVariable(const std::string& name);
  QIcon StateIcon(int state) const;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  const FlowGroup* SelectedGroup() const;
  BlockRec* SelectedBlock() const;
  void ShowVariables();
  void ShowEquation();
  void NaturalOrder();
  void OnTreeClicked(const QModelIndex& index);
  void OnTreeMenu(const QPoint& p);
  void OnGridMenu(const QPoint& p);

  FlowTree tree_;
  QTreeView* treeView_;
  QStandardItemModel* treeModel_;
  QTableView* grid_;
  QStandardItemModel* gridModel_;
  QTableView* grid2_;
  QStandardItemModel* grid2Model_;
  QMenu* eqnMenu_;
  QMenu* gridMenu_;
  QAction *locate_, *varInfo_, *toggleUnits_;
  QAction *selectBlock_, *goTable_, *locateDiagram_, *gridVarInfo_;
  QIcon icons_[5];
  int selRoot_ = -1, selGroup_ = -1, selEqn_ = -1;
  std::vector<int> shown_;  // variables the grid lists
  int sortMode_ = 0, lastHeader_ = -1;
  int gridRow_ = -1;
  int lastFindGroup_ = 0;
};

TCompFlowForm* AttachCompFlowWindow(ZorMainWindow* main);
TCompFlowForm* CompFlowForm();

}  // namespace zor
