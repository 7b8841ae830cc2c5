/*
 * Builds the Alignment dialog as two columns of six radio buttons, enabled and checked as the
 * given AlignChoices says. A button's id in its group is its choice number, so the results are
 * read straight from the checked ids once the dialog is accepted.
 */
#include "plots/ui/align_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zor {

namespace {

QButtonGroup* ChoiceGroup(QWidget* owner, QHBoxLayout* row, const char* title, const char* const names[6],
                          const std::array<bool, 6>& on, int checked, bool axisShown) {
  auto* g = new QGroupBox(title, owner);
  auto* gl = new QVBoxLayout(g);
  auto* bg = new QButtonGroup(g);
  for (int i = 0; i < 6; ++i) {
    auto* rb = new QRadioButton(names[i], g);
    rb->setEnabled(on[static_cast<size_t>(i)]);
    rb->setChecked(i == checked);
    // The button is hidden but still joins the group, so ids 0 to 5 keep their meaning in both
    // kinds of window.
    if (i == 5 && !axisShown) rb->hide();
    bg->addButton(rb, i);
    gl->addWidget(rb);
  }
  row->addWidget(g);
  return bg;
}

}  // namespace

TAllignDlg::TAllignDlg(const AlignChoices& c, QWidget* parent) : TDlgForm(parent) {
  setWindowTitle("Alignment");
  auto* lay = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  lay->addLayout(row);
  const char* hNames[6] = {"No change", "Left sides", "Right sides", "Centers", "Space Equally", "Center wrt X-axis"};
  const char* vNames[6] = {"No change", "Tops", "Bottoms", "Centers", "Space Equally", "Center wrt Y-axis"};
  h_ = ChoiceGroup(this, row, "Horizontal", hNames, c.Horizontal, c.CheckedH, !c.DiagramWindow);
  v_ = ChoiceGroup(this, row, "Vertical", vNames, c.Vertical, c.CheckedV, !c.DiagramWindow);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  lay->addWidget(box);
}

// checkedId is -1 when no button is checked, which is read as 0, "No change".
int TAllignDlg::HorzAlignChoice() const { return h_->checkedId() < 0 ? 0 : h_->checkedId(); }
int TAllignDlg::VertAlignChoice() const { return v_->checkedId() < 0 ? 0 : v_->checkedId(); }

// Answers null for a choice outside 0 to 5, as the group has no button with that id.
QRadioButton* TAllignDlg::Button(bool horizontal, int choice) const {
  return qobject_cast<QRadioButton*>((horizontal ? h_ : v_)->button(choice));
}

}  // namespace zor
