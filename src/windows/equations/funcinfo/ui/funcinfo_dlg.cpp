/*
 * Lets the user pick a function, property, library routine or picture table and paste an example
 * call of it. The constructor only builds the widgets and connects them; what they show comes from
 * model_. A handler first changes the model and then redraws from it, through ShowState for the
 * whole dialog or ShowExample for the example line alone. Redrawing sets off the widgets' own
 * change signals, so ShowState raises updating_ and the handlers of those signals return at once
 * while it is set. ShowModal brackets the whole run with the model's Activate and Deactivate.
 */
#include "windows/equations/funcinfo/ui/funcinfo_dlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QHeaderView>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/child_windows.h"
#include "app/commands.h"
#include "app/commands.h"
#include "app/shell_state.h"
#include "app/userlib/ui/library_manager_dialog.h"
#include "app/userlib/library_scan.h"
#include "core/paths.h"
#include "core/ui/plain_text.h"
#include "windows/equations/funcinfo/auto_load.h"
#include "windows/equations/funcinfo/ui/funcinfo_help.h"

namespace zor {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Clearing and selecting both emit currentRowChanged, so this must run while updating_ is set. A
// selected value outside the list, such as -1, leaves no row selected.
void FillList(QListWidget* list, const std::vector<FuncInfoItem>& items, int selected) {
  list->clear();
  for (const FuncInfoItem& i : items) list->addItem(Q(i.Text));
  if (selected >= 0 && selected < list->count()) {
    list->setCurrentRow(selected);
    list->scrollToItem(list->item(selected));
  }
}

// The index is set even when it is -1, because a combo box selects its first entry by itself as
// soon as one is added.
void FillBox(QComboBox* box, const IPBox& b) {
  box->clear();
  for (const FuncInfoItem& i : b.Items) box->addItem(Q(i.Text));
  box->setCurrentIndex(b.Selected);
  box->setVisible(b.Visible);
  box->setEnabled(b.Enabled);
}

// Adds the nodes depth first, at the top level of the tree when parent is null. The item whose
// Data equals selected is reported through found, which stays untouched when nothing matches, so
// the caller must set it to null first. Data 0 stands for no node and never matches.
void AddNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<FuncInfoNode>& nodes, int selected,
              QTreeWidgetItem** found) {
  for (const FuncInfoNode& n : nodes) {
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, Q(n.Text));
    item->setData(0, Qt::UserRole, n.Data);
    if (n.Data == selected && n.Data != 0) *found = item;
    AddNodes(item, tree, n.Children, selected, found);
  }
}

}  // namespace

// Widgets are created without a parent and become owned by the dialog when their layout or group
// is placed in it. The lists and the picture boxes stay empty here; ShowState fills them once the
// model is active.
TFuncInfoDlg::TFuncInfoDlg(QWidget* parent) : TDlgForm(parent) {
  setWindowTitle("Function Information");
  setObjectName("FuncInfoDlg");
  HelpContext = 36;
  QFont bold = font();
  bold.setBold(true);
  // Child widgets inherit this bold font, so those that should be plain have to switch it off
  // themselves.
  setFont(bold);

  auto* top = new QVBoxLayout(this);
  auto* cats = new QGridLayout;
  // One group holds all seven category buttons, the three picture kinds included, so that checking
  // one unchecks the others wherever they stand in the grid.
  auto* catGroup = new QButtonGroup(this);
  mathRB_ = new QRadioButton("Math and string functions");
  thermoRB_ = new QRadioButton("Thermophysical properties");
  libraryRB_ = new QRadioButton("ZOR library routines");
  outsideRB_ = new QRadioButton("External routines");
  mathRB_->setObjectName("Mathfunctions");
  thermoRB_->setObjectName("ThermoFunctions");
  libraryRB_->setObjectName("Userlibrary");
  outsideRB_->setObjectName("Externalfunctions");
  cats->addWidget(mathRB_, 0, 0);
  cats->addWidget(thermoRB_, 1, 0);
  cats->addWidget(libraryRB_, 0, 1);
  cats->addWidget(outsideRB_, 1, 1);
  for (QRadioButton* b : {mathRB_, thermoRB_, libraryRB_, outsideRB_}) catGroup->addButton(b);
  // The doubled ampersand shows as a single one; alone it would mark a shortcut key.
  const char* const kKinds[] = {"Heat Transfer && Fluid Flow", "Mechanical Design", "User-defined"};
  const char* const kKindNames[] = {"HeatTransferRB", "MachineDesignRB", "UserRB"};
  for (int k = 0; k < 3; ++k) {
    picRB_[k] = new QRadioButton(kKinds[k]);
    picRB_[k]->setObjectName(kKindNames[k]);
    picBox_[k] = new QComboBox;
    picBox_[k]->setObjectName(QString("PicLibBox%1").arg(k + 1));
    catGroup->addButton(picRB_[k]);
    cats->addWidget(picRB_[k], k, 2);
    cats->addWidget(picBox_[k], k, 3);
  }
  top->addLayout(cats);

  familyPanel_ = new QWidget;
  familyPanel_->setObjectName("NASARBGroup");
  auto* fam = new QHBoxLayout(familyPanel_);
  fam->setContentsMargins(0, 0, 0, 0);
  // A group of its own, so that a family button can stay checked together with the category button
  // above it. Incompressible belongs here although it is a category of the model; ShowState checks
  // it along with the thermophysical button.
  auto* famGroup = new QButtonGroup(this);
  realRB_ = new QRadioButton("Real fluids");
  nasaRB_ = new QRadioButton("NASA");
  brineRB_ = new QRadioButton("Brines");
  idealRB_ = new QRadioButton("Ideal gases");
  airRB_ = new QRadioButton("AirH2O");
  incompressibleRB_ = new QRadioButton("Incompressible");
  incompressibleRB_->setObjectName("IncompressibleRB");
  for (QRadioButton* b : {realRB_, nasaRB_, brineRB_, idealRB_, airRB_, incompressibleRB_}) {
    famGroup->addButton(b);
    fam->addWidget(b);
  }
  fam->addStretch();
  top->addWidget(familyPanel_);

  auto* labels = new QHBoxLayout;
  classLabel_ = new TextLabel("Function Classification");
  solidClass_ = new QComboBox;
  solidClass_->setObjectName("SolidLiqIndex");
  labels->addStretch();
  labels->addWidget(classLabel_);
  labels->addWidget(solidClass_);
  top->addLayout(labels);

  auto* lists = new QHBoxLayout;
  list1_ = new QListWidget;
  list1_->setObjectName("ListBox1");
  list2_ = new QListWidget;
  list2_->setObjectName("ListBox2");
  outline_ = new QTreeWidget;
  outline_->setObjectName("Outline1");
  outline_->setHeaderHidden(true);
  lists->addWidget(list1_, 1);
  lists->addWidget(list2_, 1);
  lists->addWidget(outline_, 2);

  picGroup_ = new QGroupBox;
  picGroup_->setObjectName("PicGroup");
  auto* pg = new QHBoxLayout(picGroup_);
  auto* picCol = new QVBoxLayout;
  picImage_ = new TextLabel;
  picImage_->setObjectName("PicLibImage");
  picImage_->setFixedSize(229, 185);  // the 213 x 160 box at (8, 19) and its margins
  picImage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picCol->addWidget(picImage_);
  picScroll_ = new QScrollBar(Qt::Horizontal);
  picScroll_->setObjectName("PicLibScroll");
  picCol->addWidget(picScroll_);
  pg->addLayout(picCol);
  auto* side = new QVBoxLayout;
  for (int i = 0; i < 4; ++i) {
    ids_[i] = new TextLabel;
    ids_[i]->setObjectName(QString("ID%1").arg(i + 1));
    ids_[i]->setWordWrap(true);
    QFont f = ids_[i]->font();
    // Set for each label, since the three after the first would otherwise inherit the dialog's
    // bold font.
    f.setBold(i == 0);
    ids_[i]->setFont(f);
    side->addWidget(ids_[i]);
  }
  ids_[3]->setCursor(Qt::PointingHandCursor);
  subMenu_ = new QComboBox;
  subMenu_->setObjectName("PicLibSubMenuBox");
  side->addWidget(subMenu_);
  side->addStretch();
  auto* picButtons = new QHBoxLayout;
  picInfo_ = new QPushButton("Info");
  picInfo_->setObjectName("HelpPicLib");
  picView_ = new QPushButton("View");
  picView_->setObjectName("BitBtn1");
  picIndex_ = new QPushButton("Index");
  picIndex_->setObjectName("IndexBtn");
  for (QPushButton* b : {picInfo_, picView_, picIndex_}) picButtons->addWidget(b);
  side->addLayout(picButtons);
  pg->addLayout(side, 1);
  lists->addWidget(picGroup_, 4);

  gridGroup_ = new QGroupBox("Values");
  gridGroup_->setObjectName("GridGroup");
  auto* gg = new QVBoxLayout(gridGroup_);
  // The three columns are fixed here; ShowPictureGroup fills exactly three cells in each row and
  // changes only the row count.
  grid_ = new QTableWidget(0, 3);
  grid_->setObjectName("GridList");
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  gg->addWidget(grid_, 1);
  gridHelp_ = new QPushButton("&Help");
  gridHelp_->setObjectName("ListFuncHelp");
  gg->addWidget(gridHelp_, 0, Qt::AlignRight);
  lists->addWidget(gridGroup_, 4);
  top->addLayout(lists, 1);

  auto* ipRow = new QHBoxLayout;
  ipGroup_ = new QGroupBox("Independent Properties");
  ipGroup_->setObjectName("IndependentPropBox");
  auto* ipl = new QHBoxLayout(ipGroup_);
  ipBox1_ = new QComboBox;
  ipBox2_ = new QComboBox;
  ipBox1_->setObjectName("IPBox1");
  ipBox2_->setObjectName("IPBox2");
  ipl->addWidget(ipBox1_);
  ipl->addWidget(ipBox2_);
  ipRow->addWidget(ipGroup_, 1);
  indexLabel_ = new TextLabel("Index");
  index_ = new QLineEdit;
  index_->setObjectName("IndexEdit");
  index_->setMaximumWidth(60);
  ipRow->addStretch(0);
  ipRow->addWidget(indexLabel_);
  ipRow->addWidget(index_);
  top->addLayout(ipRow);

  auto* exRow = new QHBoxLayout;
  exRow->addWidget(new TextLabel("Ex:"));
  example_ = new QLineEdit;
  example_->setObjectName("Example");
  QFont plain = example_->font();
  // Overrides the weight inherited from the dialog, so the example reads as ordinary text.
  plain.setBold(false);
  example_->setFont(plain);
  exRow->addWidget(example_, 1);
  top->addLayout(exRow);

  auto* buttons = new QHBoxLayout;
  paste_ = new QPushButton("Paste");
  paste_->setObjectName("OKBtn");
  // Enter pastes the example as long as no other button has the focus.
  paste_->setDefault(true);
  done_ = new QPushButton("Done");
  done_->setObjectName("CancelBtn");
  help_ = new QPushButton("Function Info");
  help_->setObjectName("HelpBtn");
  view_ = new QPushButton("View Code");
  view_->setObjectName("View");
  fluidInfo_ = new QPushButton("Fluid Info");
  fluidInfo_->setObjectName("FluidInfo");
  buttons->addWidget(help_);
  buttons->addWidget(view_);
  buttons->addWidget(fluidInfo_);
  autoLoad_ = new QPushButton("Auto Load");
  autoLoad_->setObjectName("AutoLoadBtn");
  buttons->addWidget(autoLoad_);
  buttons->addStretch();
  buttons->addWidget(paste_);
  buttons->addWidget(done_);
  top->addLayout(buttons);
  resize(640, 471);

  // The radio buttons use clicked rather than toggled, because the setChecked calls in ShowState
  // do not emit clicked.
  connect(mathRB_, &QRadioButton::clicked, this, [this] { CategoryClick(FuncInfoCategory::Math); });
  connect(thermoRB_, &QRadioButton::clicked, this, [this] { CategoryClick(FuncInfoCategory::Properties); });
  connect(libraryRB_, &QRadioButton::clicked, this, [this] { CategoryClick(FuncInfoCategory::Library); });
  connect(outsideRB_, &QRadioButton::clicked, this, [this] { CategoryClick(FuncInfoCategory::Outside); });
  connect(realRB_, &QRadioButton::clicked, this, [this] { FamilyClick(SubstanceFamily::RealFluids); });
  connect(nasaRB_, &QRadioButton::clicked, this, [this] { FamilyClick(SubstanceFamily::Nasa); });
  connect(brineRB_, &QRadioButton::clicked, this, [this] { FamilyClick(SubstanceFamily::Brines); });
  connect(idealRB_, &QRadioButton::clicked, this, [this] { FamilyClick(SubstanceFamily::IdealGases); });
  connect(airRB_, &QRadioButton::clicked, this, [this] { FamilyClick(SubstanceFamily::MoistAir); });
  connect(incompressibleRB_, &QRadioButton::clicked, this, [this] { IncompressibleClick(); });
  // Unlike clicked, these signals also fire when the program clears or fills the widgets, so their
  // handlers depend on the updating_ check.
  connect(list1_, &QListWidget::currentRowChanged, this, [this](int row) { List1Click(row); });
  connect(list2_, &QListWidget::currentRowChanged, this, [this](int row) { List2Click(row); });
  connect(outline_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OutlineClick(item); });
  connect(ipBox1_, &QComboBox::currentIndexChanged, this, [this](int i) { IPBoxChange(1, i); });
  connect(ipBox2_, &QComboBox::currentIndexChanged, this, [this](int i) { IPBoxChange(2, i); });
  connect(solidClass_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (updating_) return;
    model_.SelectSolidClass(i);
    ShowState();
  });
  // Each change of the text goes to the model without outer spaces. Only the example is redrawn,
  // so the edit field keeps what the user typed, spaces included.
  connect(index_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (updating_) return;
    model_.IndexText = t.trimmed().toStdString();
    model_.SetExample();
    ShowExample();
  });
  connect(paste_, &QPushButton::clicked, this, [this] { PasteClick(); });
  connect(help_, &QPushButton::clicked, this, [this] { HelpClick(); });
  connect(view_, &QPushButton::clicked, this, [this] { ViewClick(); });
  connect(fluidInfo_, &QPushButton::clicked, this, [this] { FluidInfoClick(); });
  connect(autoLoad_, &QPushButton::clicked, this, [this] { AutoLoadClick(); });
  connect(picInfo_, &QPushButton::clicked, this, [this] { HelpClick(); });
  connect(picIndex_, &QPushButton::clicked, this, [this] { HelpClick(true); });
  connect(gridHelp_, &QPushButton::clicked, this, [this] { HelpClick(); });
  connect(picView_, &QPushButton::clicked, this, [this] { ViewClick(); });
  for (int k = 0; k < 3; ++k) {
    connect(picRB_[k], &QRadioButton::clicked, this, [this, k] { PictureKindClick(k + 1); });
    // The signal activated comes only from a choice by the user, and also when the entry already
    // shown is chosen again.
    connect(picBox_[k], &QComboBox::activated, this, [this, k](int index) {
      if (updating_) return;
      // k + 6 is the category of picture kind k + 1, the same rule as kind + 5 in
      // PictureKindClick: k = 1 is kind 2 and category 7. The three picture categories must
      // therefore keep consecutive values in button order. The category is switched before
      // SelectTable, since the index counts the entries of this box.
      if (model_.Category() != static_cast<FuncInfoCategory>(k + 6)) model_.ShowCategory(static_cast<FuncInfoCategory>(k + 6));
      model_.SelectTable(index);
      ShowState();
    });
  }
  connect(subMenu_, &QComboBox::activated, this, [this](int index) {
    if (updating_) return;
    model_.SelectSubMenu(index);
    ShowState();
  });
  // Needs the updating_ check because setRange and setValue in ShowPictureGroup can emit
  // valueChanged as well.
  connect(picScroll_, &QScrollBar::valueChanged, this, [this](int pos) {
    if (updating_) return;
    model_.SetPicturePosition(pos);
    ShowState();
  });
  // Only the example follows a clicked row; a full ShowState would clear the grid and build it
  // again under the user's click.
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) {
    model_.SelectValueRow(row);
    ShowExample();
  });
  // The link's own target is just a fixed word, so the signal's argument is ignored and the
  // destination is taken from the model.
  connect(ids_[3], &QLabel::linkActivated, this, [this](const QString&) {
    OpenPictureLibraryLink(model_.Pictures().IDs[3], model_.UserLibFolder);
  });
  // Closes with the rejected result, which makes ShowModal return false.
  connect(done_, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives null for a value outside the cases, which ShowState tests before it checks the button.
// There is no default case, so a compiler with switch warnings on can point out a category added
// later.
QRadioButton* TFuncInfoDlg::CategoryButton(FuncInfoCategory c) const {
  switch (c) {
    case FuncInfoCategory::Math: return mathRB_;
    case FuncInfoCategory::Properties: return thermoRB_;
    case FuncInfoCategory::Library: return libraryRB_;
    case FuncInfoCategory::Outside: return outsideRB_;
    case FuncInfoCategory::Incompressible: return incompressibleRB_;
    case FuncInfoCategory::HeatTransfer: return picRB_[0];
    case FuncInfoCategory::MachineDesign: return picRB_[1];
    case FuncInfoCategory::UserDefined: return picRB_[2];
  }
  return nullptr;
}

// Incompressible has no entry here because it is a category and not a substance family.
QRadioButton* TFuncInfoDlg::FamilyButton(SubstanceFamily f) const {
  switch (f) {
    case SubstanceFamily::RealFluids: return realRB_;
    case SubstanceFamily::Nasa: return nasaRB_;
    case SubstanceFamily::Brines: return brineRB_;
    case SubstanceFamily::IdealGases: return idealRB_;
    case SubstanceFamily::MoistAir: return airRB_;
  }
  return nullptr;
}

// Returns true only when the dialog was closed by Paste. Activate has to come before the first
// ShowState, which reads everything from the model, and Deactivate follows however the dialog was
// closed.
bool TFuncInfoDlg::ShowModal() {
  model_.Activate();
  // updating_ is not set yet, so if this changes the text, the textChanged handler runs and the
  // model's example is worked out with the index before ShowState shows it.
  index_->setText(Q(model_.IndexText));
  ShowState();
  // The earlier value is put back instead of false, as the flag may already have been set when
  // this dialog opened.
  const bool hold = Shell().DialogActive;
  Shell().DialogActive = true;
  const int r = exec();
  Shell().DialogActive = hold;
  model_.Deactivate();
  return r == QDialog::Accepted;
}

void TFuncInfoDlg::CategoryClick(FuncInfoCategory c) {
  if (updating_) return;
  model_.ShowCategory(c);
  ShowState();
}

void TFuncInfoDlg::FamilyClick(SubstanceFamily f) {
  if (updating_) return;
  // The family buttons share their panel with Incompressible, so a click can arrive while that
  // category is shown. The model then returns to the property functions before it gets the new
  // family.
  if (model_.Category() != FuncInfoCategory::Properties) model_.ShowCategory(FuncInfoCategory::Properties);
  model_.SetFamily(f);
  ShowState();
}

void TFuncInfoDlg::IncompressibleClick() {
  if (updating_) return;
  // Without the material tables (message 817) the dialog stays on the
  // property functions and the button is disabled.
  model_.ShowCategory(FuncInfoCategory::Incompressible);
  // ShowState reads the category back from the model, so when the switch did not take place the
  // check mark returns to the family button.
  ShowState();
}

// A row of -1 means that the list has no current row, which is no choice to pass on.
void TFuncInfoDlg::List1Click(int row) {
  if (updating_ || row < 0) return;
  model_.SelectFunction(row);
  ShowState();
}

void TFuncInfoDlg::List2Click(int row) {
  if (updating_ || row < 0) return;
  // The second list holds classes for the math functions and substances otherwise, matching how
  // ShowState fills it.
  if (model_.Category() == FuncInfoCategory::Math) model_.SelectClass(row);
  else model_.SelectSubstance(row);
  ShowState();
}

// Updates just the controls that depend on the node. ShowState would clear the tree, deleting the
// item this signal is about, and would expand again whatever the user had collapsed. A null item
// selects node 0, which stands for none.
void TFuncInfoDlg::OutlineClick(QTreeWidgetItem* item) {
  if (updating_) return;
  model_.SelectNode(item != nullptr ? item->data(0, Qt::UserRole).toInt() : 0);
  help_->setEnabled(model_.SelectedNode() != 0);
  view_->setEnabled(model_.ViewEnabled());
  ShowExample();
}

// box is 1 or 2, for the left or right property box; an index of -1 is an empty box and is
// ignored. The full redraw refills both boxes, so a choice in one can change what the other
// offers.
void TFuncInfoDlg::IPBoxChange(int box, int index) {
  if (updating_ || index < 0) return;
  model_.SelectIndependent(box, index);
  ShowState();
}

// kind runs from 1 to 3, so the category values are 6 to 8.
void TFuncInfoDlg::PictureKindClick(int kind) {
  if (updating_) return;
  model_.ShowCategory(static_cast<FuncInfoCategory>(kind + 5));
  ShowState();
}

void TFuncInfoDlg::HelpClick(bool index) { ShowFuncInfoHelp(model_.HelpFor(index), model_.UserLibFolder, this); }

void TFuncInfoDlg::ViewClick() { ShowFuncInfoHelp(model_.ViewCode(), model_.UserLibFolder, this); }

void TFuncInfoDlg::FluidInfoClick() { ShowFuncInfoHelp(model_.SubstanceInfo(), model_.UserLibFolder, this); }

void TFuncInfoDlg::AutoLoadClick() {
  // When the library dialog is not confirmed, nothing is read or changed here.
  if (!ShowLibraryManagerDialog(this)) return;
  // The lines are read back from the library manager's file in the user folder, not taken from the
  // dialog itself.
  const AutoLoadResult r = ApplyAutoLoadLines(ReadLibraryManagerLines(LibraryManagerPath(UserFolder())));
  if (r.TextbookChanged) Commands().Run(kCmdRebuildTextbookMenu);
  // The category is shown afresh because loading may have changed which routines exist. Math
  // serves as the fallback when there is no library to show.
  model_.ShowCategory(model_.LibraryAvailable() ? FuncInfoCategory::Library : FuncInfoCategory::Math);
  ShowState();
}

// Takes the text from the edit field rather than the model, so changes typed into the example are
// pasted too. Paste comes before accept, while the model is still active; ShowModal deactivates it
// once exec returns.
void TFuncInfoDlg::PasteClick() {
  model_.Paste(example_->text().toStdString());
  accept();
}

// Replaces whatever is in the field, so edits made by hand are lost with the next selection.
void TFuncInfoDlg::ShowExample() { example_->setText(Q(model_.Example())); }

// Rebuilds the visible state from the model in one pass. updating_ is cleared only on the last
// line, so an early return added in between would leave the handlers that check it dead.
void TFuncInfoDlg::ShowState() {
  updating_ = true;
  const FuncInfoCategory c = model_.Category();
  const bool lists = c == FuncInfoCategory::Math || c == FuncInfoCategory::Properties ||
                     c == FuncInfoCategory::Incompressible;
  // Relies on the enum order: the picture categories must come last, starting with HeatTransfer.
  const bool pictures = c >= FuncInfoCategory::HeatTransfer;
  const bool property = c == FuncInfoCategory::Properties || c == FuncInfoCategory::Incompressible;
  // Incompressible counts as part of the thermophysical properties in the upper group, so that
  // button is checked here and the Incompressible button itself a few lines below.
  if (QRadioButton* b = c == FuncInfoCategory::Incompressible ? thermoRB_ : CategoryButton(c)) b->setChecked(true);
  libraryRB_->setEnabled(model_.LibraryAvailable());
  outsideRB_->setEnabled(model_.OutsideAvailable());
  incompressibleRB_->setEnabled(model_.IncompressibleAvailable());
  familyPanel_->setVisible(property);
  if (c == FuncInfoCategory::Incompressible) incompressibleRB_->setChecked(true);
  else if (QRadioButton* b = FamilyButton(model_.Family())) b->setChecked(true);
  classLabel_->setVisible(c == FuncInfoCategory::Math);
  solidClass_->setVisible(c == FuncInfoCategory::Incompressible);
  if (c == FuncInfoCategory::Incompressible) {
    solidClass_->clear();
    for (const std::string& s : model_.SolidClasses()) solidClass_->addItem(Q(s));
    solidClass_->setCurrentIndex(model_.SelectedSolidClass());
  }
  list1_->setVisible(lists);
  list2_->setVisible(lists);
  // The tree is left for the library and external routines, the two categories with neither lists
  // nor pictures.
  outline_->setVisible(!lists && !pictures);
  for (int k = 0; k < 3; ++k) {
    picRB_[k]->setEnabled(model_.PictureKindAvailable(k + 1));
    picBox_[k]->setVisible(pictures && model_.PicLibKind() == k + 1);
  }
  help_->setVisible(!pictures);
  // Those two categories need a selected node before there is something to explain: Library with
  // node 0 disables the button, while Math leaves it enabled.
  help_->setEnabled((c != FuncInfoCategory::Library && c != FuncInfoCategory::Outside) || model_.SelectedNode() != 0);
  view_->setVisible(c == FuncInfoCategory::Library);
  view_->setEnabled(model_.ViewEnabled());
  fluidInfo_->setVisible(property);
  autoLoad_->setVisible(c == FuncInfoCategory::Library || c == FuncInfoCategory::Outside || pictures);
  fluidInfo_->setText(c == FuncInfoCategory::Incompressible ? "Property Info" : "Fluid Info");
  ShowPictureGroup();
  if (pictures) {
    // The kind's box lists its tables.
  } else if (lists) {
    FillList(list1_, model_.Functions(), model_.SelectedFunction());
    if (c == FuncInfoCategory::Math) FillList(list2_, model_.Classes(), model_.SelectedClass());
    else FillList(list2_, model_.Substances(), model_.SelectedSubstance());
  } else {
    outline_->clear();
    // Starts as null because AddNodes writes it only on a match.
    QTreeWidgetItem* found = nullptr;
    AddNodes(nullptr, outline_, model_.Tree(), model_.SelectedNode(), &found);
    outline_->expandAll();
    if (found != nullptr) outline_->setCurrentItem(found);
  }
  ipGroup_->setVisible(c == FuncInfoCategory::Properties && model_.IndependentGroupVisible());
  // isVisibleTo is used because the first ShowState runs before exec shows the dialog. isVisible
  // would be false then, and the boxes would stay empty.
  if (ipGroup_->isVisibleTo(this)) {
    FillBox(ipBox1_, model_.Box1());
    FillBox(ipBox2_, model_.Box2());
  }
  indexLabel_->setVisible(property);
  index_->setVisible(property);
  ShowExample();
  updating_ = false;
}

// Ends in one of three states: both groups hidden, the value grid, or the picture with its texts.
// It changes combo boxes and the scroll bar, so it must run with updating_ set, as it does from
// ShowState.
void TFuncInfoDlg::ShowPictureGroup() {
  const bool pictures = model_.Category() >= FuncInfoCategory::HeatTransfer;
  const TocEntry* table = pictures ? model_.CurrentTable() : nullptr;
  const bool values = table != nullptr && table->ValueList();
  picGroup_->setVisible(pictures && !values);
  gridGroup_->setVisible(values);
  if (!pictures) return;
  const int kind = model_.PicLibKind();
  // Kinds count from 1 and the array from 0, so a kind outside 1 to 3 would index past the boxes.
  QComboBox* box = picBox_[kind - 1];
  box->clear();
  for (const TocEntry* e : model_.TableNames(kind)) box->addItem(Q(e->Name), e->TypeNo);
  box->setCurrentIndex(model_.SelectedTable());
  if (values) {
    const ValueList& v = model_.Values();
    gridGroup_->setTitle(v.Caption.empty() ? QString("Values") : Q(v.Caption));
    // Removes the cells and the header texts but keeps the table's size, so the row count and the
    // header are set again afterwards.
    grid_->clear();
    grid_->setRowCount(static_cast<int>(v.Rows.size()));
    QStringList header;
    for (const std::string& h : v.Header) header << Q(h);
    grid_->setHorizontalHeaderLabels(header);
    for (int r = 0; r < static_cast<int>(v.Rows.size()); ++r)
      for (int c = 0; c < 3; ++c) grid_->setItem(r, c, new QTableWidgetItem(Q(v.Rows[static_cast<size_t>(r)][static_cast<size_t>(c)])));
    grid_->setColumnWidth(0, 250);
    grid_->setColumnWidth(2, 75);
    // The middle column takes what the outer two leave, less 4, but at least 60: a viewport of 500
    // gives 171, one of 300 would give -29 and gets 60.
    grid_->setColumnWidth(1, std::max(grid_->viewport()->width() - 250 - 75 - 4, 60));
    gridHelp_->setVisible(!v.HelpFile.empty());
    return;
  }
  const PictureLibrary& lib = model_.Pictures();
  for (int i = 0; i < 3; ++i) ids_[i]->setText(Q(lib.IDs[static_cast<size_t>(i)]));
  // The text is escaped so that a character such as < or & shows as itself instead of being read
  // as markup. An empty entry gives an empty label and no link.
  SetProgramRichText(ids_[3],
                     lib.IDs[3].empty() ? QString() : "<a href=\"link\">" + Q(lib.IDs[3]).toHtmlEscaped() + "</a>");
  subMenu_->clear();
  for (const std::string& s : lib.SubMenus) subMenu_->addItem(Q(s));
  subMenu_->setCurrentIndex(model_.SelectedSubMenu());
  subMenu_->setVisible(lib.SubMenuVisible);
  const int max = model_.PictureScrollMax();
  // The range comes before the value, because setValue cuts a position to the current range:
  // position 5 would become 3 while the old maximum of 3 still held.
  picScroll_->setRange(0, max);
  picScroll_->setValue(model_.PicturePosition());
  picScroll_->setVisible(max > 0);
  const PicInfo* p = model_.ShownPicture();
  picGroup_->setTitle(p ? Q(p->Name) : QString());
  picImage_->setVisible(p != nullptr);
  // Cleared before the checks below, so that a missing or unreadable file leaves an empty box and
  // not the picture shown before.
  picImage_->clear();
  if (p == nullptr) return;
  // The picture's name comes from a library file: a device or a pipe is no
  // picture (and would be read without end).
  const std::string file = p->Directory + p->BMP;
  if (!IsRegularFile(file)) return;
  const QImage image = QImageReader(Q(file)).read();
  // Reading gives a null image when the file is in no format Qt can decode, and a null image has
  // no size to fit.
  if (image.isNull()) return;
  const PicRect r = FitPicture(image.width(), image.height());
  // The canvas is as large as the label, so the offset and size worked out by FitPicture place the
  // image inside it. What the image does not cover stays transparent.
  QPixmap canvas(picImage_->size());
  canvas.fill(Qt::transparent);
  {
    // The inner block ends the painter before the canvas is handed to the label; a pixmap should
    // not be copied while it is being painted on.
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(r.X, r.Y, r.W, r.H), image);
  }
  picImage_->setPixmap(canvas);
}

// A new dialog is built for each run of the command, so no widget state carries over. The
// equations window is brought up only after a paste; Done leaves the windows as they were.
void InstallFunctionInfoCommand() {
  Commands().Add({kCmdFunctionInfo, "&Function Info", "Ctrl+Alt+F", {}, [] {
                    TFuncInfoDlg dlg(QApplication::activeWindow());
                    if (dlg.ShowModal()) ChildWindows().ShowChild(kSlotEquations);
                  }});
}

}  // namespace zor
