/*
 * Shows the unit conversion dialog and keeps its widgets in step with model_, which holds the real
 * state. A click is passed to the model first, and the lists, lines and Copy button are then
 * redrawn from it. ShowUnits refills the unit list for a new dimension and ends with ShowState,
 * which redraws only the selection and results. Signals of the unit list are blocked during both,
 * so that redrawing is not taken for a click.
 */
#include "units/ui/convert_info_dlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/ui/plain_text.h"

namespace zor {

TConvertInfoDlg::TConvertInfoDlg(QWidget* parent)
    : TDlgForm(parent),
      groups_(new QListWidget(this)),
      units_(new QListWidget(this)),
      dlabel_(new TextLabel(this)),
      conv_(new TextLabel(this)),
      inv_(new TextLabel(this)),
      copy_(new QPushButton("Copy", this)) {
  setObjectName("ConvertInfoDlg");
  setWindowTitle("Unit Conversion Information");
  HelpContext = kConvertInfoHelpContext;
  groups_->setObjectName("DimensionBox");
  units_->setObjectName("UnitsBox");
  units_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  groups_->setFixedSize(200, 220);
  units_->setFixedSize(160, 220);
  conv_->setObjectName("ConvValue");
  inv_->setObjectName("ConInvValue");
  dlabel_->setObjectName("DLabel");
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  auto* help = new QPushButton("Help", this);
  copy_->setObjectName("CopyBtn");
  // Keeps Help and Copy from becoming the default button when they get the focus, so Enter still
  // means OK.
  for (QPushButton* b : {help, copy_}) b->setAutoDefault(false);

  auto* grid = new QGridLayout;
  grid->addWidget(new TextLabel("Dimension:", this), 0, 0);
  grid->addWidget(dlabel_, 0, 1);
  grid->addWidget(new TextLabel("Defined Units:", this), 0, 2);
  grid->addWidget(groups_, 1, 0, 1, 2);
  grid->addWidget(units_, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(copy_);
  buttons->addWidget(help);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(conv_);
  layout->addWidget(inv_);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(HelpContext); });
  connect(copy_, &QPushButton::clicked, this, &TConvertInfoDlg::CopyBtnClick);
  // itemClicked is sent only for mouse clicks, so setCurrentRow below does not run this handler.
  connect(groups_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { DimensionBoxClick(groups_->row(item)); });
  // Clicks and arrow keys alike: the model decides which rows stay selected.
  connect(units_, &QListWidget::itemSelectionChanged, this, [this] {
    UnitsBoxClick(units_->currentRow(), (QApplication::keyboardModifiers() & Qt::ControlModifier) != 0);
  });

  // If activation fails the lists stay empty and the caller must test Activated() before showing
  // the dialog.
  activated_ = model_.Activate();
  if (!activated_) return;
  for (const std::string& g : model_.Groups()) groups_->addItem(QString::fromStdString(g));
  groups_->setCurrentRow(model_.GroupIndex());
  ShowUnits();
}

void TConvertInfoDlg::ShowUnits() {
  // Clearing a list with selected rows would otherwise call UnitsBoxClick in the middle of the
  // refill. The second blocker in ShowState nests correctly, as each restores the state it found.
  QSignalBlocker block(units_);
  units_->clear();
  for (const auto& u : model_.Units()) units_->addItem(QString::fromStdString(u.text));
  dlabel_->setText(QString::fromStdString(model_.DimensionText()));
  ShowState();
}

void TConvertInfoDlg::ShowState() {
  QSignalBlocker block(units_);
  const std::vector<bool>& sel = model_.Selected();
  // Overrides what the list widget selected by itself. A row beyond the end of the model's vector
  // counts as not selected.
  for (int i = 0; i < units_->count(); ++i) units_->item(i)->setSelected(i < static_cast<int>(sel.size()) && sel[i]);
  conv_->setText(QString::fromStdString(model_.ConversionLine()));
  inv_->setText(QString::fromStdString(model_.InverseLine()));
  copy_->setEnabled(model_.CopyEnabled());
}

void TConvertInfoDlg::DimensionBoxClick(int row) {
  const int before = model_.GroupIndex();
  model_.ClickGroup(row);
  // Refilled only when the model accepted another group, so clicking the current one keeps the
  // list as it is.
  if (model_.GroupIndex() != before) ShowUnits();
}

void TConvertInfoDlg::UnitsBoxClick(int row, bool ctrl) {
  model_.ClickUnit(row, ctrl);
  ShowState();
}

// Copying also closes the dialog, with the same result as OK.
void TConvertInfoDlg::CopyBtnClick() {
  CopyTextToClipboard(model_.CopyText());
  accept();
}

void OpenUnitConversionInfo(QWidget* parent) {
  TConvertInfoDlg dlg(parent != nullptr ? parent : QApplication::activeWindow());
  // Without usable unit data the user gets the message and the dialog is not opened.
  if (!dlg.Activated()) {
    Alert(LoadMessage(kMsgNoUnitsFile), kAlertError, true);
    return;
  }
  dlg.exec();
}

}  // namespace zor
