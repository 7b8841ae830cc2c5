/*
 * Lets the user edit the properties of a Calculate button, and passes those of a movie button
 * through the movie dialog; both work on the caller's ButtonDialogFields. In the Calculate dialog
 * the state lives in model_: ShowModel writes it to the widgets and Collect reads them back. A
 * handler that changes the action or the face runs Collect first, then the change, then ShowModel;
 * without the Collect, ShowModel would overwrite what was typed. The answer kept in result_
 * decides at the end whether the fields are stored.
 */
#include "diagram/ui/diagram_calc_button_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/ui/plain_text.h"
#include "diagram/ui/diagram_buttons.h"
#include "diagram/ui/diagram_control_dialogs.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// Q and S convert between the model's UTF-8 strings and the widgets' QString.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The position in this list is the face number that ChooseFace receives, so the order must not
// change. The Calculate dialog offers only the first three.
const char* const kFaces[] = {"Plain button (no icon)", "Button with standard icon", "Button with picture",
                              "Transparent button"};

// Changes a copy of the widget's own font, so its family, size and weight stay as they are.
void SetUnderlined(QWidget* w, bool on) {
  QFont f = w->font();
  f.setUnderline(on);
  w->setFont(f);
}

// The picture chosen for a button face; "" when cancelled.
QString AskPicture(QWidget* parent) {
  return QFileDialog::getOpenFileName(parent, "Select the picture that will appear on the button", QString(),
                                      "Bitmap files (*.bmp);;JPEG files (*.jpg)");
}

}  // namespace

TCalcButtonDlg::TCalcButtonDlg(const ButtonDialogFields& fields, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Calculate Button Characteristics");
  model_.FillFrom(fields);
  std::vector<std::string> tables;
  for (const auto& t : TableList(kTableParametric)) tables.push_back(t->Name);
  // Turns the current table's number into a list index: 3 gives 2, and both 1 and 0 give 0.
  model_.Activate(tables, std::max(0, CurrentTableID(kTableParametric) - 1));

  auto* grid = new QGridLayout(this);
  captionLabel_ = new TextLabel;
  caption_ = new QLineEdit;
  grid->addWidget(captionLabel_, 0, 0);
  grid->addWidget(caption_, 0, 1, 1, 2);

  auto* actionBox = new QGroupBox("Action");
  auto* actionGrid = new QGridLayout(actionBox);
  for (int a = 0; a < kCalcActionCount; ++a) {
    actions_[a] = new QRadioButton(CalcActionCaption(a));
    actionGrid->addWidget(actions_[a], a, 0);
    // Uses clicked, which setChecked does not emit, so the ShowModel call inside cannot start this
    // handler again. The action number is captured by value because the loop variable is gone by
    // the time of a click.
    connect(actions_[a], &QRadioButton::clicked, this, [this, a] {
      Collect();
      model_.ChooseAction(a);
      ShowModel();
    });
  }
  table_ = new QComboBox;
  table_->setMinimumWidth(160);
  actionGrid->addWidget(table_, 0, 1);
  grid->addWidget(actionBox, 1, 0, 1, 2);

  auto* side = new QVBoxLayout;
  auto* loc = new QGroupBox("Location");
  auto* locForm = new QFormLayout(loc);
  left_ = new QLineEdit;
  top_ = new QLineEdit;
  leftLabel_ = new TextLabel("Left");
  topLabel_ = new TextLabel("Top");
  locForm->addRow(leftLabel_, left_);
  locForm->addRow(topLabel_, top_);
  auto* size = new QGroupBox("Size");
  auto* sizeForm = new QFormLayout(size);
  width_ = new QLineEdit;
  height_ = new QLineEdit;
  sizeForm->addRow("Width", width_);
  sizeForm->addRow("Height", height_);
  auto* nameBox = new QGroupBox("Name");
  auto* nameLay = new QVBoxLayout(nameBox);
  name_ = new QLineEdit;
  nameLay->addWidget(name_);
  hide_ = new QCheckBox("Hide");
  side->addWidget(loc);
  side->addWidget(size);
  side->addWidget(nameBox);
  side->addWidget(hide_);
  grid->addLayout(side, 1, 2, 3, 1);

  skip_ = new QCheckBox("Skip confirmations");
  grid->addWidget(skip_, 2, 0, 1, 2);
  face_ = new QComboBox;
  for (int i = 0; i < 3; ++i) face_->addItem(kFaces[i]);
  grid->addWidget(face_, 3, 0, 1, 2);

  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  buttons->addButton(QDialogButtonBox::Cancel);
  QPushButton* del = buttons->addButton("Delete", QDialogButtonBox::DestructiveRole);
  grid->addWidget(buttons, 4, 0, 1, 3);

  ShowModel();

  // Puts each keystroke into the model first, so NameBound judges the text as it stands. While the
  // name is bound, Left, Top and Hide are underlined.
  connect(name_, &QLineEdit::textChanged, this, [this](const QString& t) {
    model_.NameText = S(t);
    const bool bound = model_.NameBound();
    SetUnderlined(leftLabel_, bound);
    SetUnderlined(topLabel_, bound);
    SetUnderlined(hide_, bound);
  });
  // The activated signal comes only from the user, not from setCurrentIndex in ShowModel. It also
  // comes when the same entry is picked again, so another picture can be chosen.
  connect(face_, &QComboBox::activated, this, [this](int face) {
    Collect();
    QString file;
    int w = 0, h = 0;
    if (face == kFacePicture) {
      file = AskPicture(this);
      if (!file.isEmpty()) ButtonMetrics().ReadPicture(S(file), "", w, h);
    }
    // After a cancelled file question the model gets an empty name and a size of 0 by 0. ShowModel
    // then shows the face the model has settled on.
    model_.ChooseFace(face, S(file), w, h);
    ShowModel();
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    Collect();
    if (!model_.OK()) {
      // When the model refuses, the dialog stays open with the name selected, ready to be typed
      // over.
      name_->selectAll();
      name_->setFocus();
      return;
    }
    result_ = kModalOk;
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] {
    result_ = kModalCancel;
    reject();
  });
  // Delete has its own handler because the button box emits neither accepted nor rejected for a
  // destructive button. It closes through accept as OK does, so only result_ tells the two apart.
  connect(del, &QPushButton::clicked, this, [this] {
    model_.Delete();
    result_ = kButtonDelete;
    accept();
  });
}

void TCalcButtonDlg::ShowModel() {
  captionLabel_->setText(Q(model_.CaptionLabel));
  caption_->setText(Q(model_.CaptionText));
  for (int a = 0; a < kCalcActionCount; ++a) actions_[a]->setChecked(model_.actionButton[static_cast<size_t>(a)]);
  table_->clear();
  for (const std::string& e : model_.TableEntries) table_->addItem(Q(e));
  table_->setCurrentIndex(model_.TableIndex);
  table_->setEnabled(model_.TableEnabled);
  table_->setVisible(model_.TableVisible);
  if (model_.TableVisible && model_.TableBeside >= 0) {
    // The box sits beside the chosen table action.
    auto* grid = static_cast<QGridLayout*>(actions_[0]->parentWidget()->layout());
    // Taken out of its old cell first, so that the layout holds the box once. Action a stands in
    // row a, so a TableBeside of 3 puts the box next to action 3.
    grid->removeWidget(table_);
    grid->addWidget(table_, model_.TableBeside, 1);
  }
  skip_->setEnabled(model_.SkipEnabled);
  skip_->setChecked(model_.SkipChecked);
  left_->setText(Q(model_.LeftText));
  top_->setText(Q(model_.TopText));
  width_->setText(Q(model_.WidthText));
  height_->setText(Q(model_.HeightText));
  // Written only when different, because setText moves the cursor to the end and clears the undo
  // history.
  if (name_->text() != Q(model_.NameText)) name_->setText(Q(model_.NameText));
  hide_->setChecked(model_.HideChecked);
  // The list has three entries, so a larger Face shows as the last one. Only the display is
  // limited; the model keeps its value.
  face_->setCurrentIndex(std::clamp(model_.Face, 0, 2));
}

// Reads back what can be typed or ticked. Action and face are left out, as their handlers give
// them to the model through ChooseAction and ChooseFace.
void TCalcButtonDlg::Collect() {
  // Under any other label the line is not taken as the caption, and CaptionText keeps its value.
  if (model_.CaptionLabel == "Caption:") model_.CaptionText = S(caption_->text());
  // An empty list has the current index -1, which becomes 0.
  model_.TableIndex = std::max(0, table_->currentIndex());
  model_.SkipChecked = skip_->isChecked();
  model_.LeftText = S(left_->text());
  model_.TopText = S(top_->text());
  model_.WidthText = S(width_->text());
  model_.HeightText = S(height_->text());
  model_.NameText = S(name_->text());
  model_.HideChecked = hide_->isChecked();
}

int ExecCalcButtonDialog(QWidget* parent, ButtonDialogFields& f) {
  TCalcButtonDlg dlg(f, parent);
  dlg.exec();
  // After Cancel the caller's fields stay untouched; after OK and Delete they are stored.
  if (dlg.Result() != kModalCancel) dlg.Store(f);
  return dlg.Result();
}

// ---- Movie buttons ---------------------------------------------------------------------

int ExecMovieButtonPropertiesDialog(QWidget* parent, ButtonDialogFields& f) {
  // The dialog's model reads and writes a button: the fields pass through one.
  DiagramButtonRec b = NewDiagramButton(TButtonType::MovieBButton, f.WindowNo);
  b.LinkButtonFileName = f.FileName;
  b.WithSound = f.WithSound;
  b.AutoRepeat = f.AutoRepeat;
  b.LockAspect = f.LockAspect;
  b.ShowButtons = f.ShowButtons;
  b.NativeW = static_cast<int16_t>(f.NativeW);
  b.NativeH = static_cast<int16_t>(f.NativeH);
  b.HoldLeft = f.Left;
  b.HoldTop = f.Top;
  b.Width = f.Width;
  b.Height = f.Height;
  b.VarNo = f.VarNo;
  MovieDialogModel m;
  m.LoadFrom(b);
  // The record carries no such mark, so it is handed to the model separately.
  m.isNew = f.IsNew;
  const DialogAnswer answer = RunMovieDialog(m, parent);
  // Cancel and Delete return before StoreTo, leaving the caller's fields as they came.
  if (answer == DialogAnswer::Cancel) return kModalCancel;
  if (answer == DialogAnswer::Delete) return kButtonDelete;
  m.StoreTo(b);
  // Copies back the same twelve fields that were copied in above. A new field needs a line in both
  // places, or its edit is lost.
  f.FileName = b.LinkButtonFileName;
  f.WithSound = b.WithSound;
  f.AutoRepeat = b.AutoRepeat;
  f.LockAspect = b.LockAspect;
  f.ShowButtons = b.ShowButtons;
  f.NativeW = b.NativeW;
  f.NativeH = b.NativeH;
  f.Left = b.HoldLeft;
  f.Top = b.HoldTop;
  f.Width = b.Width;
  f.Height = b.Height;
  f.VarNo = b.VarNo;
  return kModalOk;
}

}  // namespace zor
