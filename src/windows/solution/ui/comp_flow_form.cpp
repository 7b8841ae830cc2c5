/*
 * Shows the stages of a solution as a tree beside two tables and keeps all three in step with one
 * selection. BuildTree stores the result of BuildFlowTree in tree_ and mirrors it as model items
 * that carry indexes into it; a click hands those indexes to SelectNode, which fills shown_ and
 * then both tables. The indexes and shown_ mean something only for the tree they came from, so
 * ClearTree resets them together. Sorting, the pop-up menus and the name search work on this same
 * selection.
 */
#include "windows/solution/ui/comp_flow_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/child_windows.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/ui/model_signals.h"
#include "core/model_events.h"
#include "equations/report.h"
#include "units/check/unitcheck.h"
#include "windows/equations/find_replace.h"
#include "windows/solution/residuals_listing.h"

namespace zor {

namespace {
// The one window, set by AttachCompFlowWindow. The destructor resets it, so the search target and
// CompFlowForm see null instead of a dead pointer.
TCompFlowForm* g_form = nullptr;
constexpr int kMinimumWidth = 500;
// The roles present on an item tell its kind: a root has the first, a group the first two, an
// equation line all three. The handlers test a missing role with isValid().
constexpr int kRootRole = Qt::UserRole + 1, kGroupRole = Qt::UserRole + 2, kEqnRole = Qt::UserRole + 3;

// Folds the letters a to z only; other bytes pass unchanged, so the result does not depend on the
// locale.
std::string UpperText(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}
// Cuts the text at the first parenthesis and drops the spaces before it: "Block 2 (x)" gives
// "Block 2". Text without a parenthesis loses only its trailing spaces.
std::string BeforeParen(const std::string& s) {
  const size_t p = s.find('(');
  std::string r = p == std::string::npos ? s : s.substr(0, p);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}
}  // namespace

// Creates the widgets, menus and connections once. The tables start hidden and the tree empty;
// showEvent fills the tree.
TCompFlowForm::TCompFlowForm(QWidget* parent) : TGForm(parent) {
  setWindowTitle("Computational Flow");
  setObjectName("CompFlowForm");
  setMinimumWidth(kMinimumWidth);
  resize(720, 420);
  // Four state pictures: a green disc, a red cross, a grey ring, an amber triangle.
  for (int s = 1; s <= 4; ++s) {
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (s) {
      case kFlowSolved: p.setBrush(QColor(40, 160, 60)); p.setPen(Qt::NoPen); p.drawEllipse(2, 2, 10, 10); break;
      case kFlowUnsolved: p.setPen(QPen(Qt::red, 2.5)); p.drawLine(3, 3, 11, 11); p.drawLine(11, 3, 3, 11); break;
      case kFlowNotEvaluated: p.setPen(QPen(Qt::gray, 2)); p.setBrush(Qt::NoBrush); p.drawEllipse(3, 3, 8, 8); break;
      default: {
        p.setBrush(QColor(230, 160, 0));
        p.setPen(Qt::NoPen);
        const QPointF tri[3] = {{7, 1}, {13, 13}, {1, 13}};
        p.drawPolygon(tri, 3);
      }
    }
    // States count from 1, so icons_[0] stays an empty icon; StateIcon clamps its argument and
    // does not return it.
    icons_[s] = QIcon(pm);
  }
  auto* split = new QSplitter(Qt::Horizontal, this);
  treeView_ = new QTreeView(split);
  treeView_->setObjectName("FlowTree");
  treeView_->setHeaderHidden(true);
  treeView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  treeView_->setContextMenuPolicy(Qt::CustomContextMenu);
  treeModel_ = new QStandardItemModel(this);
  treeView_->setModel(treeModel_);
  auto* panel = new QWidget(split);
  auto* v = new QVBoxLayout(panel);
  v->setContentsMargins(4, 0, 0, 0);
  grid_ = new QTableView(panel);
  grid_->setObjectName("Grid");
  gridModel_ = new QStandardItemModel(0, 4, this);
  gridModel_->setHorizontalHeaderLabels({"Variable", "Block", "Value", "Units"});
  grid_->setModel(gridModel_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The header emits sectionClicked, on which sorting rests, only while its sections are
  // clickable.
  grid_->horizontalHeader()->setSectionsClickable(true);
  const int widths[4] = {150, 60, 80, 110};
  for (int c = 0; c < 4; ++c) grid_->setColumnWidth(c, widths[c]);
  // Bold marks the two columns that HeaderClicked can sort by.
  QFont bold = grid_->horizontalHeader()->font();
  bold.setBold(true);
  gridModel_->horizontalHeaderItem(0)->setFont(bold);
  gridModel_->horizontalHeaderItem(1)->setFont(bold);
  grid2_ = new QTableView(panel);
  grid2_->setObjectName("Grid2");
  grid2Model_ = new QStandardItemModel(0, 4, this);
  grid2Model_->setHorizontalHeaderLabels({"Abs. Resid", "Rel. Resid", "# Calls", "Units"});
  grid2_->setModel(grid2Model_);
  grid2_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid2_->verticalHeader()->hide();
  const int widths2[4] = {120, 120, 80, 80};
  for (int c = 0; c < 4; ++c) grid2_->setColumnWidth(c, widths2[c]);
  // ShowEquation puts at most one row here, so the table needs no more height and the variables
  // above get the rest.
  grid2_->setMaximumHeight(60);
  v->addWidget(grid_, 1);
  v->addWidget(grid2_);
  grid_->hide();
  grid2_->hide();
  panel->setMinimumWidth(412);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(split);

  eqnMenu_ = new QMenu(this);
  // The actions of this menu read the selection when triggered, not when the menu opened.
  // ClearTree sets the indexes to -1, so a menu still open after the tree was emptied does
  // nothing.
  locate_ = eqnMenu_->addAction("Locate in Equations Window", this, [this] {
    if (selRoot_ < 0 || selEqn_ < 0) return;
    const FlowLine& l = tree_.roots[selRoot_].groups[selGroup_].lines[selEqn_];
    if (!l.eqn) return;
    if (l.eqn->isDiagramEqn) {
      // The Diagram item that set the equation's variable.
      std::vector<int> vars;
      ClearError();
      if (SelectedBlock() != nullptr && EquationVariableSubset(*SelectedBlock(), *l.eqn, vars) && !vars.empty())
        ChildWindows().LocateInDiagram(SelectedBlock()->Var(vars.back()).Name);
      return;
    }
    ChildWindows().ShowChild(kSlotEquations);
    ChildWindows().BringToFront(kSlotEquations);
    // The stored positions are lowered by one before EditorPlace converts them, and a negative
    // result is raised to 0 before it reaches Select.
    Editor().Select(std::max(0, EditorPlace(l.eqn->SelBeg - 1)), std::max(0, EditorPlace(l.eqn->SelEnd - 1)));
  });
  varInfo_ = eqnMenu_->addAction("Variable Information", this, [this] {
    if (selRoot_ < 0 || selEqn_ < 0) return;
    const FlowLine& l = tree_.roots[selRoot_].groups[selGroup_].lines[selEqn_];
    if (!l.eqn) return;
    std::vector<int> vars;
    ClearError();
    if (!EquationVariableSubset(*SelectedBlock(), *l.eqn, vars)) {
      Alerts().ShowMessage(LoadMessage(kMsgModuleVariableInEquation), kAlertInformation, 0);
      return;
    }
    // Units are checked again only if OpenVariableSubset returns true and checking is on for this
    // equation.
    if (OpenVariableSubset(*SelectedBlock(), vars) && l.eqn->DoCheckUnits) {
      // RecheckEquationUnits is given no block, so the selected block is made current around the
      // call and the earlier one is put back afterwards.
      BlockRec* keep = &CurrentBlock();
      SetCurrentBlock(SelectedBlock());
      RecheckEquationUnits(*l.eqn);
      SetCurrentBlock(keep);
    }
    // Both tables are filled again, since values, units and the verdict may differ now.
    ShowVariables();
    ShowEquation();
  });
  eqnMenu_->addSeparator();
  toggleUnits_ = eqnMenu_->addAction("Disable Unit Checking", this, [this] {
    if (selRoot_ < 0 || selEqn_ < 0) return;
    const FlowLine& l = tree_.roots[selRoot_].groups[selGroup_].lines[selEqn_];
    if (!l.eqn) return;
    ToggleUnitChecking(*l.eqn, false);
    // The Units cell depends on DoCheckUnits, so the residual row is written again.
    ShowEquation();
  });

  gridMenu_ = new QMenu(this);
  // Jumps to the group whose id equals the IFBlock of the variable in gridRow_, the row
  // GridMenuFor recorded. Only groups of the selected root are searched. The range check also
  // covers selRoot_, because shown_ is empty whenever no group is selected.
  selectBlock_ = gridMenu_->addAction("Select ", this, [this] {
    if (gridRow_ < 0 || gridRow_ >= static_cast<int>(shown_.size())) return;
    const int code = SelectedBlock()->Var(shown_[static_cast<size_t>(gridRow_)]).IFBlock;
    const auto& groups = tree_.roots[selRoot_].groups;
    for (size_t g = 0; g < groups.size(); ++g)
      if (groups[g].id == code) {
        SelectNode(selRoot_, static_cast<int>(g));
        treeView_->setFocus();
        return;
      }
  });
  goTable_ = gridMenu_->addAction("Go to Parametric Table", this, [] {
    ChildWindows().ShowChild(kSlotParametric);
    ChildWindows().BringToFront(kSlotParametric);
  });
  locateDiagram_ = gridMenu_->addAction("Locate in Diagram Window", this, [this] {
    BlockRec* b = SelectedBlock();
    if (b == nullptr || gridRow_ < 0 || gridRow_ >= static_cast<int>(shown_.size())) return;
    ChildWindows().LocateInDiagram(b->Var(shown_[static_cast<size_t>(gridRow_)]).Name);
  });
  // Opens the whole list in shown_, in its present sort order, and not just the clicked row.
  gridVarInfo_ = gridMenu_->addAction("Variable Information", this, [this] {
    if (shown_.empty() || SelectedBlock() == nullptr) return;
    OpenVariableSubset(*SelectedBlock(), shown_);
    ShowVariables();
  });

  connect(treeView_, &QTreeView::clicked, this, &TCompFlowForm::OnTreeClicked);
  connect(treeView_, &QWidget::customContextMenuRequested, this, &TCompFlowForm::OnTreeMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this, &TCompFlowForm::OnGridMenu);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TCompFlowForm::HeaderClicked);
  // The tree holds pointers to blocks and equations, so it is dropped as soon as a change is
  // reported. It is rebuilt at once only while the window is shown; otherwise showEvent finds it
  // empty and builds it then.
  auto* notices = new ModelSignals(SolutionEvents(), this);
  connect(notices, &ModelSignals::changed, this, [this] {
    ClearTree();
    if (ShownByProgram()) BuildTree();
  });
}

TCompFlowForm::~TCompFlowForm() {
  if (g_form == this) g_form = nullptr;
}

// The clamp keeps the array index in range: state 0 gives the picture of 1, state 9 that of 4.
QIcon TCompFlowForm::StateIcon(int state) const { return icons_[std::clamp(state, 1, 4)]; }

// Drops the items, the tree, the selection and the listed variables in one go, so that no index
// outlives the data it points into. lastFindGroup_ is kept, and FindVariable checks it against the
// size of the next tree.
void TCompFlowForm::ClearTree() {
  treeModel_->clear();
  tree_ = {};
  selRoot_ = selGroup_ = selEqn_ = -1;
  shown_.clear();
  gridModel_->setRowCount(0);
  grid2Model_->setRowCount(0);
  grid_->hide();
  grid2_->hide();
}

// Adds the model rows in the order of the vectors in tree_, so a row number in the model equals
// the index in tree_. SelectNode relies on this when it goes from indexes back to tree nodes.
void TCompFlowForm::BuildTree() {
  ClearTree();
  sortMode_ = 0;
  tree_ = BuildFlowTree();
  for (size_t r = 0; r < tree_.roots.size(); ++r) {
    const FlowRoot& root = tree_.roots[r];
    auto* ri = new QStandardItem(QString::fromStdString(root.text));
    ri->setData(static_cast<int>(r), kRootRole);
    for (size_t g = 0; g < root.groups.size(); ++g) {
      const FlowGroup& grp = root.groups[g];
      auto* gi = new QStandardItem(StateIcon(grp.state), QString::fromStdString(grp.text));
      gi->setData(static_cast<int>(r), kRootRole);
      gi->setData(static_cast<int>(g), kGroupRole);
      for (size_t e = 0; e < grp.lines.size(); ++e) {
        auto* ei = new QStandardItem(StateIcon(grp.lines[e].state), QString::fromStdString(grp.lines[e].text));
        ei->setData(static_cast<int>(r), kRootRole);
        ei->setData(static_cast<int>(g), kGroupRole);
        ei->setData(static_cast<int>(e), kEqnRole);
        gi->appendRow(ei);
      }
      ri->appendRow(gi);
    }
    treeModel_->appendRow(ri);
  }
  // The first root named MAIN, in any letter case, is opened and made current. Setting the current
  // index does not emit clicked, so no group is selected yet and the tables stay hidden.
  treeView_->collapseAll();
  for (int r = 0; r < treeModel_->rowCount(); ++r)
    if (UpperText(treeModel_->item(r)->text().toStdString()) == "MAIN") {
      treeView_->expand(treeModel_->index(r, 0));
      treeView_->setCurrentIndex(treeModel_->index(r, 0));
      break;
    }
}

// Returns a pointer into tree_, good only until the tree is next cleared or built. It is null when
// nothing or only a root is selected.
const FlowGroup* TCompFlowForm::SelectedGroup() const {
  if (selRoot_ < 0 || selGroup_ < 0) return nullptr;
  return &tree_.roots[static_cast<size_t>(selRoot_)].groups[static_cast<size_t>(selGroup_)];
}

BlockRec* TCompFlowForm::SelectedBlock() const {
  const FlowGroup* g = SelectedGroup();
  return g != nullptr ? g->block : nullptr;
}

// Refills shown_ in its unsorted order: the variables of the selected equation, or else the list
// of the whole group. HeaderClicked uses this to undo a sort.
void TCompFlowForm::NaturalOrder() {
  const FlowGroup* g = SelectedGroup();
  shown_.clear();
  if (g == nullptr) return;
  if (selEqn_ >= 0) {
    CollectEquationVariables(*g->block, g->lines[static_cast<size_t>(selEqn_)].eqn, shown_);
  } else {
    shown_ = g->variables;
  }
}

// The common way to change the selection, used by clicks, the grid menu and the search. The
// indexes are set first, because NaturalOrder and both Show methods read them. Only negative
// values are caught here, so the caller must pass a root, group and line that exist in tree_.
void TCompFlowForm::SelectNode(int root, int group, int equation) {
  selRoot_ = root;
  selGroup_ = group;
  selEqn_ = -1;
  const FlowGroup* g = SelectedGroup();
  // A line without an equation record leaves selEqn_ at -1: the tree still highlights that line,
  // but the grid lists the variables of the whole group. The other methods can therefore use eqn
  // without a null test once selEqn_ is 0 or more.
  if (g != nullptr && equation >= 0 && g->lines[static_cast<size_t>(equation)].eqn != nullptr) selEqn_ = equation;
  sortMode_ = 0;
  NaturalOrder();
  if (g != nullptr) {
    QModelIndex gi = treeModel_->index(group, 0, treeModel_->index(root, 0));
    treeView_->expand(gi);
    treeView_->setCurrentIndex(equation >= 0 ? treeModel_->index(equation, 0, gi) : gi);
  }
  ShowVariables();
  ShowEquation();
}

// Writes one row for each entry of shown_, in the same order. Row i must stay the variable
// shown_[i], because GridMenuFor and FindVariable turn one into the other.
void TCompFlowForm::ShowVariables() {
  gridModel_->setRowCount(0);
  BlockRec* b = SelectedBlock();
  if (b == nullptr || shown_.empty()) {
    grid_->hide();
    return;
  }
  const FlowGroup* g = SelectedGroup();
  for (int v : shown_) {
    const VariableRec& var = b->Var(v);
    QList<QStandardItem*> row;
    row << new QStandardItem(QString::fromStdString(FlowDisplayName(var)));
    auto* src = new QStandardItem(QString::fromStdString(FlowSourceText(var.IFBlock)));
    // The variables the selected block determines.
    if ((var.IFBlock > 0 && var.IFBlock == g->id) || (var.IFBlock == kSourceSingle && g->id == kSourceSingle)) {
      // With group 3 selected, a variable whose IFBlock is 3 gets a bold red cell and one with 2
      // stays plain. The first test takes positive codes only, and kSourceSingle is matched on its
      // own.
      QFont f = src->font();
      f.setBold(true);
      src->setFont(f);
      src->setForeground(Qt::red);
    }
    row << src;
    row << new QStandardItem(QString::fromStdString(FlowValueText(var)));
    row << new QStandardItem(QString::fromStdString(var.Units));
    for (auto* it : row) it->setTextAlignment(Qt::AlignCenter);
    gridModel_->appendRow(row);
  }
  grid_->show();
}

// Fills the single residual row, or hides the table when a group, a root or nothing is selected.
void TCompFlowForm::ShowEquation() {
  grid2Model_->setRowCount(0);
  const FlowGroup* g = SelectedGroup();
  if (g == nullptr || selEqn_ < 0) {
    grid2_->hide();
    return;
  }
  const EquationRec& e = *g->lines[static_cast<size_t>(selEqn_)].eqn;
  QList<QStandardItem*> row;
  row << new QStandardItem(QString::fromStdString(FlowResidualText(e.Res)));
  row << new QStandardItem(QString::fromStdString(FlowResidualText(e.RelRes)));
  // Counts are held to 0 through 999999, and the upper limit is shown as ">>": 1500000 calls, and
  // also exactly 999999, appear that way.
  const int calls = std::clamp(e.CountUse, 0, 999999);
  row << new QStandardItem(calls == 999999 ? QString(">>") : QString::number(calls));
  // X means that checking is off, whatever UnitsOK holds. With checking on, 0 reads OK and every
  // other value a question mark.
  row << new QStandardItem(QString::fromStdString(!e.DoCheckUnits ? " X " : e.UnitsOK == 0 ? "OK " : " ? "));
  for (auto* it : row) it->setTextAlignment(Qt::AlignCenter);
  grid2Model_->appendRow(row);
  grid2_->show();
}

// Repeated clicks on one column go through ascending (1), descending (2) and natural order (0);
// another column starts at 1. SelectNode sets the mode to 0 but keeps lastHeader_, so the first
// click after a new selection sorts ascending in either case. For the last two columns the mode
// also advances, but shown_ is reordered only when it comes back to 0.
void TCompFlowForm::HeaderClicked(int column) {
  if (column == lastHeader_) {
    sortMode_ = (sortMode_ + 1) % 3;
  } else {
    sortMode_ = 1;
  }
  lastHeader_ = column;
  BlockRec* b = SelectedBlock();
  if (b == nullptr) return;
  if (sortMode_ == 0) {
    NaturalOrder();
  } else if (column == 0 || column == 1) {
    const bool up = sortMode_ == 1;
    // The sort is stable and starts from the present order, so sorting by name and then by block
    // leaves the names ordered within each block. Descending swaps the operands instead of
    // negating the result, since equal keys must compare false both ways.
    std::stable_sort(shown_.begin(), shown_.end(), [&](int x, int y) {
      if (column == 0) {
        const std::string a = UpperText(FlowDisplayName(b->Var(x))), c = UpperText(FlowDisplayName(b->Var(y)));
        return up ? a < c : c < a;
      }
      return up ? b->Var(x).IFBlock < b->Var(y).IFBlock : b->Var(y).IFBlock < b->Var(x).IFBlock;
    });
  }
  ShowVariables();
}

// A click on a root clears the selection and so hides both tables. Group and equation nodes go on
// to SelectNode, with -1 as the equation for a group.
void TCompFlowForm::OnTreeClicked(const QModelIndex& index) {
  if (!index.isValid() || !index.data(kGroupRole).isValid()) {
    selRoot_ = selGroup_ = selEqn_ = -1;
    shown_.clear();
    ShowVariables();
    ShowEquation();
    return;
  }
  SelectNode(index.data(kRootRole).toInt(), index.data(kGroupRole).toInt(),
             index.data(kEqnRole).isValid() ? index.data(kEqnRole).toInt() : -1);
}

// The menu and its actions are made once and only adjusted here, so this must run before each
// opening. It returns null unless an equation with a record is selected.
QMenu* TCompFlowForm::EquationMenu() {
  const FlowGroup* g = SelectedGroup();
  if (g == nullptr || selEqn_ < 0) return nullptr;
  const EquationRec* e = g->lines[static_cast<size_t>(selEqn_)].eqn;
  locate_->setText(e->isDiagramEqn ? "Locate in Diagram Window" : "Locate in Equations Window");
  // The Diagram command needs an existing Diagram window; the Equations command is enabled without
  // a test.
  locate_->setEnabled(!e->isDiagramEqn || ChildWindows().Exists(kSlotDiagram));
  varInfo_->setEnabled(true);
  toggleUnits_->setText(e->DoCheckUnits ? "Disable Unit Checking" : "Enable Unit Checking");
  return eqnMenu_;
}

void TCompFlowForm::OnTreeMenu(const QPoint& p) {
  const QModelIndex index = treeView_->indexAt(p);
  if (!index.isValid()) return;
  const QPoint global = treeView_->viewport()->mapToGlobal(p);
  if (index.data(kEqnRole).isValid()) {
    // The node is selected first, because EquationMenu and its actions work on the selection and
    // not on the place of the pointer.
    OnTreeClicked(index);
    if (QMenu* m = EquationMenu()) m->popup(global);
    return;
  }
  QMenu menu;
  if (index.data(kGroupRole).isValid()) {
    QAction* show = menu.addAction("Show Equations", [this, index] { treeView_->expand(index); });
    QAction* hide = menu.addAction("Hide Equations", [this, index] { treeView_->collapse(index); });
    show->setEnabled(!treeView_->isExpanded(index));
    hide->setEnabled(treeView_->isExpanded(index));
  } else {
    menu.addAction("Show All Equations", [this, index] { treeView_->expandRecursively(index); });
    menu.addAction("Hide All Equations", [this, index] {
      // The tree view remembers the open state of child nodes, so the groups are closed before the
      // root. Otherwise their equations would be visible again on reopening it.
      for (int r = 0; r < treeModel_->rowCount(index); ++r) treeView_->collapse(treeModel_->index(r, 0, index));
      treeView_->collapse(index);
    });
  }
  // exec returns only when the menu is closed, so the menu can live on the stack.
  menu.exec(global);
}

// Records the row for the actions, then sets their captions and states for its variable. Null
// comes back for a row outside shown_, and gridRow_ then keeps its old value.
QMenu* TCompFlowForm::GridMenuFor(int row) {
  BlockRec* b = SelectedBlock();
  if (b == nullptr || row < 0 || row >= static_cast<int>(shown_.size())) return nullptr;
  gridRow_ = row;
  const int v = shown_[static_cast<size_t>(row)];
  const int code = b->Var(v).IFBlock;
  goTable_->setEnabled(IsTableRunInput(*b, v) && ChildWindows().Exists(kSlotParametric));
  locateDiagram_->setEnabled(code == kSourceDiagram && ChildWindows().Exists(kSlotDiagram));
  std::string name;
  if (code == kSourceMinMax) name = "MinMax";
  // A group whose id matches replaces the preset name. For a variable with code 2 and a group
  // "Block 2 (x)" the caption becomes "Select Block 2".
  for (const FlowGroup& g : tree_.roots[static_cast<size_t>(selRoot_)].groups)
    if (g.id == code) name = BeforeParen(g.text);
  selectBlock_->setText(QString::fromStdString("Select " + name));
  const bool own = name == BeforeParen(SelectedGroup()->text);
  // The jump is offered only when a group was named, it is not the group already selected, and it
  // is not a MinMax entry.
  selectBlock_->setEnabled(!name.empty() && !own && UpperText(name).find("MINMAX") == std::string::npos);
  gridVarInfo_->setEnabled(true);
  return gridMenu_;
}

void TCompFlowForm::OnGridMenu(const QPoint& p) {
  const QModelIndex index = grid_->indexAt(p);
  // The menu belongs to the Variable and Block columns; the Value and Units columns have none.
  if (!index.isValid() || index.column() > 1) return;
  if (QMenu* m = GridMenuFor(index.row())) m->popup(grid_->viewport()->mapToGlobal(p));
}

// Ignores letter case and stops at the first match, so calling it again with the same name walks
// through the groups that contain the variable. When no later group has it, the start place
// returns to 0, the sound plays and the result is false.
bool TCompFlowForm::FindVariable(const std::string& name) {
  const std::string want = UpperText(name);
  // Groups in tree order, starting after the group of the last match.
  std::vector<std::pair<int, int>> order;
  // Flattens the tree into one list. Roots with 2 and 3 groups give (0,0), (0,1), (1,0), (1,1),
  // (1,2), so a start place of 2 begins at the first group of the second root.
  for (size_t r = 0; r < tree_.roots.size(); ++r)
    for (size_t g = 0; g < tree_.roots[r].groups.size(); ++g) order.emplace_back(static_cast<int>(r), static_cast<int>(g));
  // The tree may have become shorter, or the last match was in its final group; both start again
  // from the top.
  if (lastFindGroup_ >= static_cast<int>(order.size())) lastFindGroup_ = 0;
  for (size_t k = static_cast<size_t>(lastFindGroup_); k < order.size(); ++k) {
    const auto [r, g] = order[k];
    const FlowGroup& grp = tree_.roots[static_cast<size_t>(r)].groups[static_cast<size_t>(g)];
    for (size_t i = 0; i < grp.variables.size(); ++i)
      if (UpperText(grp.block->Var(grp.variables[i]).Name) == want) {
        lastFindGroup_ = static_cast<int>(k) + 1;
        // SelectNode restores the natural order, in which grid row i is grp.variables[i]. It must
        // come before the row is made current, or a sorted grid would highlight another variable.
        SelectNode(r, g);
        grid2_->hide();
        grid_->setCurrentIndex(gridModel_->index(static_cast<int>(i), 0));
        grid_->setFocus();
        return true;
      }
  }
  lastFindGroup_ = 0;
  PlayNotFoundSound();
  return false;
}

void TCompFlowForm::showEvent(QShowEvent* e) {
  TGForm::showEvent(e);
  // Builds only when there is no tree, so a window that comes back with its tree keeps its
  // selection and open nodes.
  if (IsEmpty()) BuildTree();
}

void TCompFlowForm::hideEvent(QHideEvent* e) {
  TGForm::hideEvent(e);
  // Closed (not minimised): emptied, rebuilt from the top when shown again.
  if (!ShownByProgram()) ClearTree();
}

// Ignoring the event keeps the form alive, so g_form stays valid and the same window can be shown
// again.
void TCompFlowForm::closeEvent(QCloseEvent* e) {
  e->ignore();
  ClearTree();
  HideFromMainWindow();
}

namespace {
// Connects the program's text search to this window. There is no caret to move, the search options
// are not used, and the place to continue from is kept in the form as lastFindGroup_.
class FlowSearch : public TextSearchTarget {
 public:
  void StepPastSelectionStart() override {}
  void CaretToTop() override {}
  void Find(const std::string& text, SearchOptions, bool) override {
    if (g_form) g_form->FindVariable(text);
  }
};
FlowSearch g_search;
}  // namespace

// Creates the window and registers the search target on the first call; later calls return the
// same form and ignore main. Without a main window the form gets no MDI frame.
TCompFlowForm* AttachCompFlowWindow(ZorMainWindow* main) {
  if (g_form == nullptr) {
    g_form = new TCompFlowForm;
    g_form->Tag = kSlotCompFlow;
    InstallSearchTarget(kSearchCompFlow, &g_search);
    if (main != nullptr) {
      QMdiSubWindow* sub = main->AddChild(g_form, -1);
      sub->resize(720, 420);
    }
  }
  return g_form;
}

TCompFlowForm* CompFlowForm() { return g_form; }

}  // namespace zor
