/*
 * Shows the library manager's model as a list with check boxes and writes the choices on OK. A
 * tick goes from the list into the model at once, while All and None change the model first and
 * then rebuild the list through Fill. The file is saved only in accept, so Cancel drops the
 * changes with the dialog.
 */
#include "app/userlib/ui/library_manager_dialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/help_window.h"
#include "core/programs.h"

namespace zor {

TLibMangDlg::TLibMangDlg(const std::string& folder, QWidget* parent) : QDialog(parent), model_(folder) {
  setObjectName("TLibMangDlg");
  setWindowTitle("Select Library Files that Load when ZOR Starts");
  setSizeGripEnabled(true);
  // Sizes are given for 96 dots per inch. At 120 the scale is 1.25, so the dialog opens at 925 by
  // 737, the fraction being cut.
  const double scale = logicalDpiX() > 0 ? logicalDpiX() / 96.0 : 1.0;
  resize(static_cast<int>(740 * scale), static_cast<int>(590 * scale));
  setMinimumSize(static_cast<int>(740 * scale), static_cast<int>(174 * scale));
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName("ListBox");
  layout->addWidget(list_);
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  auto* all = new QPushButton("All", this);
  auto* none = new QPushButton("None", this);
  help_ = new QPushButton("&Help", this);
  all->setObjectName("AllButton");
  none->setObjectName("NoneButton");
  ok->setDefault(true);
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addWidget(help_);
  row->addStretch();
  row->addWidget(all);
  row->addWidget(none);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &TLibMangDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(all, &QPushButton::clicked, this, [this] {
    model_.All();
    Fill();
  });
  connect(none, &QPushButton::clicked, this, [this] {
    model_.None();
    Fill();
  });
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    model_.Check(list_->row(item), item->checkState() == Qt::Checked);
  });
  connect(list_, &QListWidget::currentRowChanged, this,
          [this](int row) { help_->setEnabled(!model_.HelpFileOf(row).empty()); });
  connect(help_, &QPushButton::clicked, this, [this] {
    const std::string f = model_.HelpFileOf(list_->currentRow());
    if (!f.empty()) ShowLibraryHelpDocument(f);
  });
  Fill();
  if (list_->count() > 0) list_->setCurrentRow(0);
  // An empty list sets no current row and sends no signal, so the button's state is also set here,
  // with row -1.
  help_->setEnabled(!model_.HelpFileOf(list_->currentRow()).empty());
}

void TLibMangDlg::Fill() {
  // Clearing and refilling would otherwise send itemChanged, whose handler writes to the model
  // while the loop is reading its items.
  const QSignalBlocker block(list_);
  // clear() loses the current row, so it is noted first and put back at the end.
  const int current = list_->currentRow();
  list_->clear();
  for (const LibraryManagerItem& i : model_.Items()) {
    auto* item = new QListWidgetItem(QString::fromStdString(i.Path), list_);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    // setFlags replaces the default flags, so an item without this one is greyed and the user
    // cannot tick it.
    if (i.Enabled) flags |= Qt::ItemIsEnabled;
    item->setFlags(flags);
    item->setCheckState(i.Checked ? Qt::Checked : Qt::Unchecked);
  }
  if (current >= 0 && current < list_->count()) list_->setCurrentRow(current);
}

void TLibMangDlg::accept() {
  // Only a successful save reaches the base accept, so exec() answers Accepted only when the file
  // was written.
  if (model_.Save()) QDialog::accept();
}

bool ShowLibraryManagerDialog(QWidget* parent) {
  TLibMangDlg dlg(LibraryManagerFolder(), parent);
  return dlg.exec() == QDialog::Accepted;
}

}  // namespace zor
