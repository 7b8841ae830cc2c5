/*
 * Builds two modal forms in code and turns what the user set in them into plain values. Each
 * constructor creates and fills its widgets, and the caller runs the dialog and then reads the
 * result through a const getter. The getters read the live widgets and do not check whether the
 * dialog was accepted, so the caller must test that first.
 */
#include "diagram/ui/diagram_edit_dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zor {

// The program's colour table (core/drawing.h, whose other types the Diagram's
// model declares for itself).
uint32_t ColorRGBByIndex(int index);

namespace {

QDialogButtonBox* OkCancel(QDialog* d) {
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return box;
}

}  // namespace

TDGridDlg::TDGridDlg(const GridDialogValues& v, QWidget* parent) : TDlgForm(parent) {
  setWindowTitle("Diagram Grid Information");
  auto* lay = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  spinX_ = new QSpinBox(this);
  spinY_ = new QSpinBox(this);
  // The spacing has no limits of its own.
  for (QSpinBox* s : {spinX_, spinY_}) s->setRange(-32768, 32767);
  // The range must already be set here: a spin box starts at 0 to 99 and would clamp a spacing of
  // 120 to 99.
  spinX_->setValue(v.X);
  spinY_->setValue(v.Y);
  color_ = new QComboBox(this);
  for (int i = 0; i < 16; ++i) {
    QPixmap sw(24, 12);
    const uint32_t c = ColorRGBByIndex(i);  // entry 0 black
    // The table entry holds red in bits 16 to 23, so 0xFF8000 gives 255, 128, 0.
    sw.fill(QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
    color_->addItem(QIcon(sw), QString::number(i));
  }
  // An index outside 0 to 15, such as -1 or 16, falls back to entry 0.
  color_->setCurrentIndex(v.Color >= 0 && v.Color < 16 ? v.Color : 0);
  form->addRow("X-grid spacing", spinX_);
  form->addRow("Y-grid spacing", spinY_);
  form->addRow("Color", color_);
  lay->addLayout(form);
  lay->addWidget(OkCancel(this));
}

GridDialogValues TDGridDlg::Values() const { return {spinX_->value(), spinY_->value(), color_->currentIndex()}; }

TDiagZoomDlg::TDiagZoomDlg(QWidget* parent) : TDlgForm(parent) {
  setWindowTitle("Change Window Size");
  HelpContext = 244;
  auto* lay = new QVBoxLayout(this);
  auto* box = new QGroupBox("Scale Factor", this);
  auto* bl = new QVBoxLayout(box);
  group_ = new QButtonGroup(this);
  const char* names[] = {"50%", "75%", "125%", "150%", "200%", "Fit to Window", "Enter Value"};
  // The button id is later cast to ZoomChoice, so the order of names must match that enum.
  for (int i = 0; i < 7; ++i) {
    auto* rb = new QRadioButton(names[i], box);
    group_->addButton(rb, i);
    bl->addWidget(rb);
  }
  group_->button(static_cast<int>(ZoomChoice::Fit))->setChecked(true);
  spin_ = new QSpinBox(box);
  spin_->setRange(10, 1000);
  spin_->setValue(100);
  spin_->installEventFilter(this);
  bl->addWidget(spin_);
  lay->addWidget(box);
  lay->addWidget(OkCancel(this));
}

bool TDiagZoomDlg::eventFilter(QObject* watched, QEvent* e) {
  // Entering the value box chooses "Enter Value".
  if (watched == spin_ && e->type() == QEvent::FocusIn)
    group_->button(static_cast<int>(ZoomChoice::Value))->setChecked(true);
  return TDlgForm::eventFilter(watched, e);
}

int TDiagZoomDlg::ScaleFactor() const {
  const int id = group_->checkedId();
  // checkedId() is -1 when no button is checked, which counts as Fit.
  return ZoomDialogScale(id < 0 ? ZoomChoice::Fit : static_cast<ZoomChoice>(id), spin_->value());
}

}  // namespace zor
