/*
 * Builds the dialog's controls and carries values between them and a model that works on the
 * current plot tab. The first showing opens the model and fills the list. From then on
 * TakeControls copies the controls into the model before an apply, a change of line or OK, and
 * ShowControls copies the model back after the list or the chosen line changes. Closing hands the
 * decision to the model first and refreshes the plot window afterwards.
 */
#include "plots/ui/modify3d_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "core/ui/plain_text.h"
#include "plots/draw/plot_pens.h"
#include "plots/model/plot_list.h"
#include "plots/ui/plot_form.h"

namespace zor {

namespace {

// The colour is packed as red, green, blue from the high byte down, so 0xFF8000 fills the swatch
// with 255, 128, 0.
QIcon ColorIcon(int index) {
  QPixmap pm(28, 12);
  const uint32_t rgb = PlotColorRGB(index);
  pm.fill(QColor((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255));
  QPainter p(&pm);
  p.setPen(Qt::white);
  // An outline one pixel wide covers one pixel more than the given width and height, so 27 by 11
  // frames the 28 by 12 swatch exactly.
  p.drawRect(0, 0, 27, 11);
  return QIcon(pm);
}

// Style 0 stays blank, 2 draws a line three pixels wide and other positive styles one pixel,
// matching the order None, Solid, Thick in LineBox.
QIcon LineIcon(int style) {
  QPixmap pm(40, 12);
  pm.fill(Qt::white);
  if (style > 0) {
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, style == 2 ? 3 : 1));
    p.drawLine(2, 6, 37, 6);
  }
  return QIcon(pm);
}

}  // namespace

TModify3DDlg::TModify3DDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Modify 3D Points Plot");
  auto* main = new QVBoxLayout(this);
  auto* title = new QHBoxLayout;
  title->addWidget(new TextLabel("Title:", this));
  TitleEdit = new QLineEdit(this);
  title->addWidget(TitleEdit);
  main->addLayout(title);

  auto* body = new QHBoxLayout;
  PlotListBox = new QListWidget(this);
  PlotListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  PlotListBox->setMinimumWidth(260);
  body->addWidget(PlotListBox, 1);
  auto* side = new QVBoxLayout;
  ApplyBtn = new QPushButton("Apply", this);
  DeleteBtn = new QPushButton("Delete", this);
  side->addWidget(ApplyBtn);
  side->addWidget(DeleteBtn);
  side->addStretch(1);
  body->addLayout(side);
  main->addLayout(body);

  auto* look = new QHBoxLayout;
  auto* lineGroup = new QGroupBox("Line", this);
  auto* lg = new QVBoxLayout(lineGroup);
  LineBox = new QComboBox(lineGroup);
  const char* lines[] = {"None", "Solid", "Thick"};
  // The position in the list is the value kept in LineNo, so the order of the names must not
  // change.
  for (int i = 0; i < 3; ++i) LineBox->addItem(LineIcon(i), lines[i]);
  lg->addWidget(LineBox);
  look->addWidget(lineGroup);

  auto* symbolGroup = new QGroupBox("Symbol", this);
  auto* sg = new QGridLayout(symbolGroup);
  SymbolBox = new QComboBox(symbolGroup);
  SymbolBox->addItem("None");
  SymbolBox->addItem("\xE2\x97\x8F Points");
  sg->addWidget(SymbolBox, 0, 0, 1, 4);
  SizeTrack = new QSlider(Qt::Horizontal, symbolGroup);
  SizeTrack->setRange(4, 18);
  SizeTrack->setValue(6);
  sg->addWidget(new TextLabel("Size", symbolGroup), 1, 0);
  sg->addWidget(SizeTrack, 1, 1, 1, 3);
  sg->addWidget(new TextLabel("Show every", symbolGroup), 2, 0);
  ShowSymbolEdit = new QLineEdit(symbolGroup);
  ShowSymbolEdit->setMaxLength(3);
  ShowSymbolEdit->setMaximumWidth(40);
  sg->addWidget(ShowSymbolEdit, 2, 1);
  SpinUp = new QToolButton(symbolGroup);
  SpinUp->setArrowType(Qt::UpArrow);
  SpinDown = new QToolButton(symbolGroup);
  SpinDown->setArrowType(Qt::DownArrow);
  auto* spin = new QVBoxLayout;
  spin->setSpacing(0);
  spin->addWidget(SpinUp);
  spin->addWidget(SpinDown);
  sg->addLayout(spin, 2, 2);
  sg->addWidget(new TextLabel("pts", symbolGroup), 2, 3);
  look->addWidget(symbolGroup);

  auto* colorGroup = new QGroupBox("Color", this);
  auto* cg = new QVBoxLayout(colorGroup);
  ColorBox = new QComboBox(colorGroup);
  for (int i = 0; i < 16; ++i) ColorBox->addItem(ColorIcon(i), QString());
  cg->addWidget(ColorBox);
  look->addWidget(colorGroup);
  main->addLayout(look);

  auto* buttons = new QDialogButtonBox(this);
  OKBtn = buttons->addButton(QDialogButtonBox::Ok);
  CancelBtn = buttons->addButton(QDialogButtonBox::Cancel);
  main->addWidget(buttons);
  // accept is virtual, so the click runs this class's own accept; the same holds for reject.
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  // Apply works from the model's fields, so the controls have to be copied in first.
  connect(ApplyBtn, &QPushButton::clicked, this, [this] {
    TakeControls();
    model_.Apply();
    RedrawPlot();
  });
  // The selected rows are collected before anything is deleted, since row numbers shift
  // afterwards; FillList then rebuilds the list from the model.
  connect(DeleteBtn, &QPushButton::clicked, this, [this] {
    std::vector<int> lines;
    for (int i = 0; i < PlotListBox->count(); ++i)
      if (PlotListBox->item(i)->isSelected()) lines.push_back(i);
    model_.Delete(lines);
    FillList();
    RedrawPlot();
  });
  // The controls are handed over while the model still has the former line chosen; only then does
  // the choice change and the new line's values get shown.
  connect(PlotListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (filling_) return;
    TakeControls();
    model_.Choose(PlotListBox->row(item));
    ShowControls();
    RedrawPlot();
  });
  connect(SpinUp, &QToolButton::clicked, this, [this] {
    model_.SpinUp();
    ShowSymbolEdit->setText(QString::fromStdString(model_.ShowEveryText));
  });
  connect(SpinDown, &QToolButton::clicked, this, [this] {
    model_.SpinDown();
    ShowSymbolEdit->setText(QString::fromStdString(model_.ShowEveryText));
  });
  // Typed text reaches the model here and not in TakeControls, which leaves this field out.
  connect(ShowSymbolEdit, &QLineEdit::editingFinished, this,
          [this] { model_.ShowEveryExit(ShowSymbolEdit->text().toStdString()); });
}

void TModify3DDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The opening runs once per showing, not on every activation.
  if (opened_) return;
  opened_ = true;
  model_.Open(Plots());
  setWindowTitle(model_.IsOpen() ? QString::fromStdString(model_.Caption()) : QString("Modify 3D Points Plot"));
  TitleEdit->setText(QString::fromStdString(model_.Title));
  FillList();
}

// A negative Shown means no line is chosen, and the list is then left without a selection.
void TModify3DDlg::FillList() {
  filling_ = true;
  PlotListBox->clear();
  for (const std::string& s : model_.Lines()) PlotListBox->addItem(QString::fromStdString(s));
  if (model_.Shown() >= 0) {
    PlotListBox->setCurrentRow(model_.Shown());
    PlotListBox->item(model_.Shown())->setSelected(true);
  }
  filling_ = false;
  ShowControls();
}

// Clamping keeps the combo boxes on an entry they have: a ColorNo of 20 shows entry 15, and the
// next TakeControls reads back 15. The title is not set here, so a half-typed title survives a
// change of line.
void TModify3DDlg::ShowControls() {
  LineBox->setCurrentIndex(std::clamp(model_.LineNo, 0, 2));
  SymbolBox->setCurrentIndex(std::clamp(model_.SymbolNo, 0, 1));
  ColorBox->setCurrentIndex(std::clamp(model_.ColorNo, 0, 15));
  SizeTrack->setValue(model_.SymbolSize);
  ShowSymbolEdit->setText(QString::fromStdString(model_.ShowEveryText));
}

void TModify3DDlg::TakeControls() {
  model_.LineNo = LineBox->currentIndex();
  model_.SymbolNo = SymbolBox->currentIndex();
  model_.ColorNo = ColorBox->currentIndex();
  model_.SymbolSize = SizeTrack->value();
  model_.Title = TitleEdit->text().toStdString();
}

// The last loop reaches widgets at any depth below the parent, such as the 3-D view that lies over
// the canvas. Without a parent the list is empty.
void TModify3DDlg::RedrawPlot() {
  if (TPlotForm* f = PlotForm()) f->Canvas()->update();
  if (TPlotForm* f = PlotForm()) f->update();
  for (QWidget* w : parentWidget() ? parentWidget()->findChildren<QWidget*>() : QList<QWidget*>()) w->update();
}

// Sync comes before the tab text is set, because Ok may have removed the tab and the strip must
// match the plot list by then.
void TModify3DDlg::accept() {
  TakeControls();
  const auto outcome = model_.Ok();
  if (TPlotForm* f = PlotForm()) {
    f->Sync();
    if (outcome == Modify3DModel::Outcome::LastTabDeleted) f->HideFromMainWindow();
    else if (outcome == Modify3DModel::Outcome::Kept && Plots().Current >= 0) {
      // The tab and the caption show the whole title; the record keeps 80 characters.
      f->setWindowTitle(TitleEdit->text());
      f->TabStrip()->setTabText(Plots().Current, TitleEdit->text());
    }
  }
  QDialog::accept();
}

// Escape and the window's close button arrive here too. The model restores the tab before the
// redraw, so the plot window shows the restored state.
void TModify3DDlg::reject() {
  model_.Cancel();
  RedrawPlot();
  QDialog::reject();
}

}  // namespace zor
