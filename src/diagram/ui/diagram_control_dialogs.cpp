/*
 * Builds the Qt dialogs for check boxes, radio groups, movie buttons, the animation bar and the
 * saving of frames. A Make function fills the widgets from a model, and its handlers keep a
 * reference to that model, so the model must outlive the dialog. OK copies the fields into the
 * model; where the model has a check of its own, that check then decides, and a refusal keeps the
 * dialog open. Run executes a made dialog, deletes it and turns its result into a DialogAnswer.
 * Several handlers write to the model while the dialog is still open, so its contents count only
 * after an Ok answer.
 */
#include "diagram/ui/diagram_control_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>

#include "core/errors.h"
#include "core/paths.h"
#include "core/ui/gform.h"
#include "core/ui/plain_text.h"

namespace zor {
namespace {

// Must differ from QDialog::Rejected (0) and QDialog::Accepted (1), because Run tells the three
// answers apart by this number alone.
constexpr int kDeleteResult = 3;

// Model strings are taken as UTF-8: fromStdString and toStdString convert from and to that
// encoding.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Splits the memo at line breaks and drops the blank lines at its end, while blank lines in the
// middle stay. For example "a\n\nb\n\n" gives a, an empty line and b. An empty memo splits into
// one empty string, which is dropped too, so the result is an empty vector and not one blank
// statement.
std::vector<std::string> Lines(const QPlainTextEdit* e) {
  std::vector<std::string> out;
  for (const QString& l : e->toPlainText().split('\n')) out.push_back(S(l));
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// Joins with line breaks between the lines and none after the last, so {"a", "b"} becomes "a\nb".
// EditedLines relies on this being the same text the memo was loaded with.
QString Text(const std::vector<std::string>& lines) {
  QStringList l;
  for (const std::string& s : lines) l << Q(s);
  return l.join('\n');
}

// The statement lines a memo holds: those it was loaded with while its text
// is unchanged (the edit's own line splitting would drop trailing blank
// lines), else its lines as edited.
std::vector<std::string> EditedLines(const QPlainTextEdit* e, const std::vector<std::string>& loaded) {
  // With {"a", ""} loaded, the memo holds "a\n". Untouched, it gives back both lines, where Lines
  // would give only "a" and so change the document on a plain OK.
  return e->toPlainText() == Text(loaded) ? loaded : Lines(e);
}

// Red is the lowest byte: 0x00FF8040 gives red 64, green 128 and blue 255. The high byte is not
// read here, and ToTColor leaves it 0.
QColor FromTColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t ToTColor(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16;
}

// A colour box: a button painted in its colour; a click opens the colour
// dialog on it.
class ColorBox : public QPushButton {
 public:
  // The box keeps the colour as the number it was given and converts it only for painting and for
  // the colour dialog. A value nobody picks anew therefore goes back to the model bit for bit,
  // high byte included.
  explicit ColorBox(uint32_t c, QWidget* parent) : QPushButton(parent), color(c) {
    setFixedSize(40, 20);
    Paint();
    connect(this, &QPushButton::clicked, this, [this] {
      const QColor chosen = QColorDialog::getColor(FromTColor(color), this);
      // A cancelled colour dialog returns an invalid colour; the box then keeps its colour and
      // changed is not called.
      if (!chosen.isValid()) return;
      color = ToTColor(chosen);
      Paint();
      // Called after color and the painting are up to date, so a listener can read the new value.
      // An unset function is allowed, as in the check box dialog, which reads color only on OK.
      if (changed) changed();
    });
  }
  // The style sheet takes the colour as the #rrggbb text that name() gives, so Paint has to run
  // again after each change of color.
  void Paint() { setStyleSheet(QString("background-color: %1").arg(FromTColor(color).name())); }
  uint32_t color;
  std::function<void()> changed;
};

// OK, Delete (hidden for a new item), Cancel.
QDialogButtonBox* Buttons(TDlgForm* d, bool isNew, const std::function<bool()>& ok) {
  // The ok function copies the fields into the model and answers whether the dialog may close; on
  // false the dialog stays open with the user's input. It is copied into the connection, so what
  // it captures by reference must live as long as the dialog.
  auto* box = new QDialogButtonBox(d);
  QPushButton* okB = box->addButton(QDialogButtonBox::Ok);
  QPushButton* del = box->addButton("Delete", QDialogButtonBox::DestructiveRole);
  box->addButton(QDialogButtonBox::Cancel);
  del->setVisible(!isNew);
  // OK is tied to the button's own click and not to the box's accepted signal, so accept runs only
  // after ok has agreed.
  QObject::connect(okB, &QPushButton::clicked, d, [d, ok] {
    if (ok()) d->accept();
  });
  // The destructive role makes the box emit neither accepted nor rejected, so Delete needs this
  // connection. It skips ok: the fields are neither read nor checked for an item about to go.
  QObject::connect(del, &QPushButton::clicked, d, [d] { d->done(kDeleteResult); });
  QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return box;
}

// A refused field: the error sound, the field selected and focused.
void Refuse(QLineEdit* e) {
  // Selecting the text after the focus is set lets the user type over the refused value at once.
  ErrorBeep();
  e->setFocus();
  e->selectAll();
}

// Takes ownership of d. The dialog is deleted before the answer is given, so handlers that run on
// its destruction have finished by the time the caller looks at the model. A result other than
// delete or accepted, such as closing the window, counts as Cancel.
DialogAnswer Run(TDlgForm* d) {
  const int r = d->exec();
  delete d;
  if (r == kDeleteResult) return DialogAnswer::Delete;
  return r == QDialog::Accepted ? DialogAnswer::Ok : DialogAnswer::Cancel;
}

// The labels of the fields a name turns into variables are underlined.
void Underline(const std::vector<QLabel*>& labels, bool on) {
  // Works on a copy of each label's font, so size and weight stay and only the underline changes.
  for (QLabel* l : labels) {
    QFont f = l->font();
    f.setUnderline(on);
    l->setFont(f);
  }
}

}  // namespace

// ---- Check box ----------------------------------------------------------------------

TDlgForm* MakeCheckBoxDialog(CheckBoxDialogModel& m, QWidget* parent) {
  // The widgets belong to d, so deleting the dialog frees them. The handlers hold copies of the
  // widget pointers and a reference to m; m itself is written only when OK is pressed.
  auto* d = new TDlgForm(parent);
  d->setWindowTitle("Check Box Characteristics");
  d->HelpContext = 480;
  auto* caption = new QLineEdit(Q(m.Caption), d);
  caption->setMaxLength(255);
  auto* left = new QLineEdit(Q(m.Left), d);
  auto* top = new QLineEdit(Q(m.Top), d);
  auto* size = new QSpinBox(d);
  // The range is set before the value, because setValue clamps to the range in force. A stored
  // size of 50 shows as 44, and OK then stores 44.
  size->setRange(5, 44);
  size->setValue(m.FontSize);
  auto* color = new ColorBox(m.FontColor, d);
  auto* bold = new QCheckBox("Bold", d);
  bold->setChecked(m.Bold);
  auto* italic = new QCheckBox("Italic", d);
  italic->setChecked(m.Italic);
  auto* hide = new QCheckBox("Hide", d);
  hide->setChecked(m.Hide);
  auto* execute = new QCheckBox("Execute ZOR commands when check status is changed", d);
  execute->setChecked(m.ExecuteonChange);
  auto* name = new QLineEdit(Q(m.Name), d);
  name->setMaxLength(20);
  auto* unchecked = new QPlainTextEdit(Text(m.Unchecked), d);
  auto* checked = new QPlainTextEdit(Text(m.Checked), d);
  auto* leftL = new TextLabel("Left", d);
  auto* topL = new TextLabel("Top", d);
  auto* form = new QFormLayout;
  form->addRow("Caption", caption);
  auto* loc = new QHBoxLayout;
  loc->addWidget(leftL);
  loc->addWidget(left);
  loc->addWidget(topL);
  loc->addWidget(top);
  form->addRow("Location", loc);
  auto* font = new QHBoxLayout;
  font->addWidget(size);
  font->addWidget(color);
  font->addWidget(bold);
  font->addWidget(italic);
  form->addRow("Font size", font);
  form->addRow(hide);
  form->addRow(execute);
  form->addRow("Name", name);
  auto* v = new QVBoxLayout(d);
  v->addLayout(form);
  v->addWidget(new TextLabel("Include the following ZOR statements when unchecked", d));
  v->addWidget(unchecked);
  v->addWidget(new TextLabel("Include the following ZOR statements when checked", d));
  v->addWidget(checked);
  // Run once by hand after it is connected, because the name was already in the field and no
  // textChanged will come for it. A name of blanks alone counts as no name.
  auto underline = [=] { Underline({leftL, topL}, !name->text().trimmed().isEmpty()); };
  QObject::connect(name, &QLineEdit::textChanged, d, underline);
  underline();
  // All fields are copied before m.Ok() runs, as it judges the model and not the widgets. A
  // refused OK has thus already overwritten the model, and the next press simply copies the fields
  // again.
  v->addWidget(Buttons(d, m.isNew, [=, &m] {
    m.Caption = S(caption->text());
    m.Left = S(left->text());
    m.Top = S(top->text());
    m.FontSize = size->value();
    m.FontColor = color->color;
    m.Bold = bold->isChecked();
    m.Italic = italic->isChecked();
    m.Hide = hide->isChecked();
    m.ExecuteonChange = execute->isChecked();
    m.Name = S(name->text());
    // m.Unchecked is both the text to compare with and the target. After a refused OK it holds the
    // lines just read, so a second press with the memo untouched gives the same lines.
    m.Unchecked = EditedLines(unchecked, m.Unchecked);
    m.Checked = EditedLines(checked, m.Checked);
    switch (m.Ok()) {
      case DialogField::None: return true;
      case DialogField::Left: Refuse(left); return false;
      case DialogField::Top: Refuse(top); return false;
      case DialogField::Caption: Refuse(caption); return false;
      default: Refuse(name); return false;
    }
  }));
  return d;
}

DialogAnswer RunCheckBoxDialog(CheckBoxDialogModel& m, QWidget* parent) { return Run(MakeCheckBoxDialog(m, parent)); }

// ---- Radio group ----------------------------------------------------------------------

namespace {

// Works on the model while it is open: the button count, columns, captions, statements and preview
// size go into m_ as they change, and the preview is redrawn from it. One memo serves the
// statements of all the buttons, so its text must be stored before another button is shown in it.
class RadioDialog : public TDlgForm {
 public:
  // The widgets are made and loaded first, then laid out, then connected, and at last the preview
  // is filled by the three calls at the end. Rebuild and SizePreview use many of the members, so
  // they may run only when these exist.
  RadioDialog(RadioDialogModel& m, QWidget* parent) : TDlgForm(parent), m_(m) {
    setWindowTitle("Radio Button Characteristics");
    HelpContext = 481;
    caption_ = new QLineEdit(Q(m.Caption), this);
    left_ = new QLineEdit(Q(m.Left), this);
    top_ = new QLineEdit(Q(m.Top), this);
    width_ = new QLineEdit(QString::number(m.Width), this);
    height_ = new QLineEdit(QString::number(m.Height), this);
    size_ = new QSpinBox(this);
    size_->setRange(8, 18);
    size_->setValue(m.FontSize);
    text_ = new ColorBox(m.FontColor, this);
    back_ = new ColorBox(m.BackColor, this);
    bold_ = new QCheckBox("Bold", this);
    bold_->setChecked(m.Bold);
    italic_ = new QCheckBox("Italic", this);
    italic_->setChecked(m.Italic);
    hide_ = new QCheckBox("Hide", this);
    hide_->setChecked(m.Hide);
    execute_ = new QCheckBox("Execute ZOR commands when check status is changed", this);
    execute_->setChecked(m.ExecuteonChange);
    name_ = new QLineEdit(Q(m.Name), this);
    name_->setMaxLength(20);
    buttons_ = new QSpinBox(this);
    buttons_->setRange(2, kMaxRadioButtons);
    buttons_->setValue(static_cast<int>(m.Buttons.size()));
    columns_ = new QSpinBox(this);
    columns_->setRange(1, 8);
    columns_->setValue(m.Columns);
    preview_ = new QGroupBox(Q(m.Caption), this);
    preview_->setObjectName("RadioPreview");
    // The group gives each preview button its index as id, which is how a click finds the entry in
    // m_.Buttons. It also survives Rebuild, which replaces only the buttons in it.
    previewButtons_ = new QButtonGroup(this);
    buttonBox_ = new QGroupBox(this);
    buttonCaption_ = new QLineEdit(this);
    memo_ = new QPlainTextEdit(Text(m.Memo), this);

    auto* form = new QFormLayout;
    form->addRow("Caption", caption_);
    auto* loc = new QHBoxLayout;
    leftL_ = new TextLabel("Left", this);
    topL_ = new TextLabel("Top", this);
    for (QWidget* w : std::initializer_list<QWidget*>{leftL_, left_, topL_, top_, new TextLabel("Width", this), width_,
                                                      new TextLabel("Height", this), height_})
      loc->addWidget(w);
    form->addRow("Location", loc);
    auto* font = new QHBoxLayout;
    colorL_ = new TextLabel("Color", this);
    for (QWidget* w : std::initializer_list<QWidget*>{size_, text_, colorL_, back_, bold_, italic_}) font->addWidget(w);
    form->addRow("Font size", font);
    form->addRow(hide_);
    form->addRow(execute_);
    form->addRow("Name", name_);
    auto* counts = new QHBoxLayout;
    counts->addWidget(new TextLabel("Number of Radio Buttons", this));
    counts->addWidget(buttons_);
    counts->addWidget(new TextLabel("Number of Columns", this));
    counts->addWidget(columns_);
    form->addRow(counts);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(preview_);
    auto* bl = new QFormLayout(buttonBox_);
    bl->addRow("Caption", buttonCaption_);
    bl->addRow(memo_);
    v->addWidget(buttonBox_);
    v->addWidget(Buttons(this, m.isNew, [this] { return Ok(); }));

    // Connected after the fields are loaded. Earlier, the setValue calls above would have run
    // these handlers and changed the model while the dialog was still being built.
    connect(caption_, &QLineEdit::textChanged, this, [this](const QString& t) { preview_->setTitle(t); });
    connect(width_, &QLineEdit::textChanged, this, [this] { SizePreview(); });
    connect(height_, &QLineEdit::textChanged, this, [this] { SizePreview(); });
    connect(buttons_, &QSpinBox::valueChanged, this, [this](int n) {
      // The memo is stored first, so that SetButtonCount works on the statements as edited. The
      // height is then read back from the model, which may have set a new one, and Rebuild comes
      // last because it draws from the new count.
      StoreMemo();
      m_.SetButtonCount(n);
      height_->setText(QString::number(m_.Height));
      Rebuild();
    });
    connect(columns_, &QSpinBox::valueChanged, this, [this](int c) {
      // The same order as for the button count: store the memo, change the model, show its height,
      // redraw.
      StoreMemo();
      m_.SetColumns(c);
      height_->setText(QString::number(m_.Height));
      Rebuild();
    });
    connect(size_, &QSpinBox::valueChanged, this, [this](int s) {
      m_.FontSize = s;
      PreviewFont();
    });
    connect(bold_, &QCheckBox::toggled, this, [this] { PreviewFont(); });
    connect(italic_, &QCheckBox::toggled, this, [this] { PreviewFont(); });
    // A colour box has no signal of its own for a new colour, so the preview hooks in through
    // changed.
    text_->changed = [this] { PreviewFont(); };
    back_->changed = [this] { PreviewFont(); };
    // textEdited comes only from typing. Select fills this field with setText, which does not emit
    // it, so showing another button never writes a caption back.
    connect(buttonCaption_, &QLineEdit::textEdited, this, [this](const QString& t) {
      if (m_.Selected >= 0 && static_cast<size_t>(m_.Selected) < m_.Buttons.size()) {
        m_.Buttons[static_cast<size_t>(m_.Selected)] = S(t);
        // The preview button is renamed in place; a Rebuild at each key would also refill this
        // very field.
        if (QAbstractButton* b = previewButtons_->button(m_.Selected)) b->setText(t);
      }
    });
    // idClicked follows clicks alone. The setChecked in Rebuild does not raise it, so Rebuild
    // calls Select itself.
    connect(previewButtons_, &QButtonGroup::idClicked, this, [this](int i) { Select(i); });
    connect(name_, &QLineEdit::textChanged, this, [this] { Underline({leftL_, topL_, colorL_}, !name_->text().trimmed().isEmpty()); });
    Underline({leftL_, topL_, colorL_}, !m.Name.empty());
    Rebuild();
    SizePreview();
    PreviewFont();
  }

 private:
  // The memo shows the statements of the button m_.LastButtonNo: they go
  // back into the model as edited.
  void StoreMemo() { m_.Memo = EditedLines(memo_, m_.Memo); }
  // Stores the memo before SelectButton and refills it from m_.Memo afterwards; without the first
  // step the setPlainText at the end would discard what was typed. From there on it goes by
  // m_.Selected and not by i, and that must be a valid index into m_.Buttons.
  void Select(int i) {
    StoreMemo();
    m_.SelectButton(i);
    buttonCaption_->setText(Q(m_.Buttons[static_cast<size_t>(m_.Selected)]));
    // Buttons count from 0 in the model and from 1 in the title: Selected 0 reads "Radio Button
    // 1".
    buttonBox_->setTitle(QString("Radio Button %1").arg(m_.Selected + 1));
    memo_->setPlainText(Text(m_.Memo));
  }
  void Rebuild() {
    // buttons() returns a list of its own, so taking buttons out of the group inside the loop does
    // not disturb it.
    for (QAbstractButton* b : previewButtons_->buttons()) {
      previewButtons_->removeButton(b);
      delete b;
    }
    // A widget holds one layout at a time, so the old one must go before a new grid can be
    // installed. On the first call there is none, and deleting null does nothing.
    delete preview_->layout();
    auto* grid = new QGridLayout(preview_);
    const int n = static_cast<int>(m_.Buttons.size());
    // Rounds up, and the buttons run down each column first. Five buttons in 2 columns give (5 +
    // 1) / 2 = 3 rows: 0 to 2 in the first column, 3 and 4 in the second. Four buttons in 3
    // columns give 2 rows and fill only two columns. Columns must be at least 1, as it is the
    // divisor.
    const int rows = (n + m_.Columns - 1) / m_.Columns;
    for (int i = 0; i < n; ++i) {
      auto* r = new QRadioButton(Q(m_.Buttons[static_cast<size_t>(i)]), preview_);
      previewButtons_->addButton(r, i);
      grid->addWidget(r, i % rows, i / rows);
    }
    if (QAbstractButton* b = previewButtons_->button(m_.Selected)) b->setChecked(true);
    Select(m_.Selected);
    SizePreview();
  }
  // Takes a number into the model only when the text parses. With a width of 160 and the text
  // "160x" the conversion fails, the model keeps 160 and the preview keeps its width. Ok calls
  // this too, and that is how the width and height fields reach the model there.
  void SizePreview() {
    bool okW = false, okH = false;
    const int w = width_->text().toInt(&okW), h = height_->text().toInt(&okH);
    if (okW) m_.Width = w;
    if (okH) m_.Height = h;
    preview_->setFixedSize(m_.Width, m_.Height);
  }
  // Font and palette are set on the group box, and its radio buttons inherit them, including those
  // Rebuild adds later.
  void PreviewFont() {
    QFont f = preview_->font();
    f.setPointSize(size_->value());
    f.setBold(bold_->isChecked());
    f.setItalic(italic_->isChecked());
    preview_->setFont(f);
    QPalette p = preview_->palette();
    p.setColor(QPalette::WindowText, FromTColor(text_->color));
    p.setColor(QPalette::Window, FromTColor(back_->color));
    preview_->setPalette(p);
    // Without this a child widget does not fill its background with the Window colour set above.
    preview_->setAutoFillBackground(true);
  }
  // Collects the remaining fields and then lets the model decide. StoreMemo comes first because
  // the shown button's statements may have been typed since the last Select.
  bool Ok() {
    StoreMemo();
    m_.Caption = S(caption_->text());
    m_.Left = S(left_->text());
    m_.Top = S(top_->text());
    m_.FontSize = size_->value();
    m_.FontColor = text_->color;
    m_.BackColor = back_->color;
    m_.Bold = bold_->isChecked();
    m_.Italic = italic_->isChecked();
    m_.Hide = hide_->isChecked();
    m_.ExecuteonChange = execute_->isChecked();
    m_.Name = S(name_->text());
    SizePreview();
    switch (m_.Ok()) {
      case DialogField::None: return true;
      case DialogField::Left: Refuse(left_); return false;
      case DialogField::Top: Refuse(top_); return false;
      default: Refuse(name_); return false;
    }
  }

  // Held by reference: the caller owns the model and reads the result from it after the dialog is
  // gone.
  RadioDialogModel& m_;
  QLineEdit *caption_, *left_, *top_, *width_, *height_, *name_, *buttonCaption_;
  QSpinBox *size_, *buttons_, *columns_;
  ColorBox *text_, *back_;
  QCheckBox *bold_, *italic_, *hide_, *execute_;
  QGroupBox *preview_, *buttonBox_;
  QButtonGroup* previewButtons_;
  QPlainTextEdit* memo_;
  QLabel *leftL_, *topL_, *colorL_;
};

}  // namespace

TDlgForm* MakeRadioDialog(RadioDialogModel& m, QWidget* parent) { return new RadioDialog(m, parent); }
DialogAnswer RunRadioDialog(RadioDialogModel& m, QWidget* parent) { return Run(MakeRadioDialog(m, parent)); }

// ---- Movie button ----------------------------------------------------------------------

TDlgForm* MakeMovieDialog(MovieDialogModel& m, QWidget* parent) {
  // The model works out the sizes here: a handler pulls the fields into it, calls the matching
  // model method and pushes the outcome back to the widgets.
  auto* d = new TDlgForm(parent);
  d->setWindowTitle("Audio-Visual File properties");
  auto* file = new QLineEdit(Q(m.FileName), d);
  auto* browse = new QPushButton("Browse", d);
  auto* sound = new QCheckBox("Include sound", d);
  sound->setChecked(m.WithSound);
  auto* left = new QLineEdit(Q(m.Left), d);
  auto* top = new QLineEdit(Q(m.Top), d);
  auto* width = new QLineEdit(Q(m.Width), d);
  auto* height = new QLineEdit(Q(m.Height), d);
  auto* lock = new QCheckBox("Lock aspect ratio", d);
  lock->setChecked(m.LockAspect);
  lock->setEnabled(m.LockAspectEnabled);
  auto* repeat = new QCheckBox("Auto repeat", d);
  repeat->setChecked(m.AutoRepeat);
  auto* controls = new QCheckBox("Show control buttons", d);
  controls->setChecked(m.ShowButtons);
  auto* v = new QVBoxLayout(d);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(file);
  fileRow->addWidget(browse);
  v->addLayout(fileRow);
  v->addWidget(sound);
  auto* location = new QGroupBox("Location", d);
  auto* lf = new QFormLayout(location);
  lf->addRow("Left", left);
  lf->addRow("Top", top);
  auto* size = new QGroupBox("Size", d);
  auto* sf = new QFormLayout(size);
  sf->addRow("Width", width);
  sf->addRow("Height", height);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(location);
  boxes->addWidget(size);
  v->addLayout(boxes);
  v->addWidget(lock);
  v->addWidget(repeat);
  v->addWidget(controls);
  // Pull and push are a pair. Pull must come before a model call, or the model would work on old
  // numbers, and push after it, so that both sizes and the state of the lock box show what the
  // model now holds.
  auto pull = [=, &m] {
    m.Width = S(width->text());
    m.Height = S(height->text());
    m.LockAspect = lock->isChecked();
  };
  // Neither setText nor setEnabled emits editingFinished or toggled, so a push does not start the
  // size and lock handlers again.
  auto push = [=, &m] {
    width->setText(Q(m.Width));
    height->setText(Q(m.Height));
    lock->setEnabled(m.LockAspectEnabled);
  };
  QObject::connect(file, &QLineEdit::textChanged, d, [=, &m](const QString& t) {
    m.FileName = S(t);
    m.FileNameChanged();
    push();
  });
  QObject::connect(browse, &QPushButton::clicked, d, [=] {
    const QString f = QFileDialog::getOpenFileName(
        d, "Select audio-visual file", QString(),
        "audio-visual files (.avi) (*.avi);;motion picture files (.mpg) (*.mpg);;sound files (*.wav) (*.wav);;"
        "Windows media video (*.wmv) (*.wmv);;all files (*.*) (*)");
    if (f.isEmpty()) return;
    // The directory is added before setText, because setText runs the textChanged handler, and
    // with it FileNameChanged, at once.
    AddSearchDirectory(S(QFileInfo(f).absolutePath()));
    file->setText(f);
  });
  QObject::connect(width, &QLineEdit::editingFinished, d, [=, &m] {
    pull();
    // A false answer sounds the error but does not hold the focus; the push that follows shows the
    // value the model has settled on.
    if (!m.WidthExit()) PlaySound(Routes().Sounds[1]);
    push();
  });
  QObject::connect(height, &QLineEdit::editingFinished, d, [=, &m] {
    pull();
    if (!m.HeightExit()) PlaySound(Routes().Sounds[1]);
    push();
  });
  QObject::connect(lock, &QCheckBox::toggled, d, [=, &m] {
    pull();
    m.LockAspectExit();
    push();
  });
  v->addWidget(Buttons(d, m.isNew, [=, &m] {
    // The sizes are pulled again, so the check sees the text now in the fields even if no
    // editingFinished came before the press.
    pull();
    m.FileName = S(file->text());
    m.WithSound = sound->isChecked();
    m.AutoRepeat = repeat->isChecked();
    m.ShowButtons = controls->isChecked();
    m.Left = S(left->text());
    m.Top = S(top->text());
    // The model checks the item against the size of the screen the dialog is on. With no screen
    // known it uses 1024 by 768.
    const QRect screen = d->screen() != nullptr ? d->screen()->geometry() : QRect(0, 0, 1024, 768);
    const DialogField f = m.Ok(screen.width(), screen.height());
    // The last arm takes whatever is left, so for None it picks height, which is unused because of
    // the return below.
    QLineEdit* bad = f == DialogField::FileName ? file
                     : f == DialogField::Left   ? left
                     : f == DialogField::Top    ? top
                     : f == DialogField::Width  ? width
                                                : height;
    if (f == DialogField::None) return true;
    // Refuse is not used here because a bad file name has a sound different from that of a bad
    // number.
    PlaySound(Routes().Sounds[f == DialogField::FileName ? 5 : 1]);
    bad->setFocus();
    bad->selectAll();
    return false;
  }));
  return d;
}

DialogAnswer RunMovieDialog(MovieDialogModel& m, QWidget* parent) { return Run(MakeMovieDialog(m, parent)); }

// ---- Animation bar ----------------------------------------------------------------------

TDlgForm* MakeAnimationDialog(AnimationDialogModel& m, QWidget* parent) {
  // The two radio buttons share the group box as parent, which makes them exclude each other.
  // TableID is the index into Entries and so into the list, in the order the entries are added.
  auto* d = new TDlgForm(parent);
  d->setWindowTitle("Animation Bar Characteristics");
  auto* action = new QGroupBox("Action", d);
  auto* solve = new QRadioButton("Solve", action);
  auto* table = new QRadioButton("Solve Table", action);
  auto* list = new QComboBox(action);
  for (const std::string& e : m.Entries) list->addItem(Q(e));
  list->setCurrentIndex(m.TableID);
  list->setEnabled(m.ListEnabled);
  auto* grid = new QGridLayout(action);
  grid->addWidget(solve, 0, 0);
  grid->addWidget(table, 1, 0);
  grid->addWidget(list, 1, 1);
  (m.Action == 1 ? table : solve)->setChecked(true);
  list->setVisible(m.ListVisible);
  auto* location = new QGroupBox("Location", d);
  auto* left = new QLineEdit(Q(m.Left), location);
  auto* top = new QLineEdit(Q(m.Top), location);
  auto* lf = new QFormLayout(location);
  lf->addRow("Left", left);
  lf->addRow("Top", top);
  // One connection covers both choices: checking Solve Table unchecks Solve and arrives here with
  // on false, giving action 1. It is made after the initial setChecked, so loading does not call
  // SetAction. The list is shown or hidden only after SetAction, from the model's new state.
  QObject::connect(solve, &QRadioButton::toggled, d, [=, &m](bool on) {
    m.SetAction(on ? 0 : 1);
    list->setVisible(m.ListVisible);
  });
  auto* v = new QVBoxLayout(d);
  v->addWidget(action);
  v->addWidget(location);
  // The false keeps Delete visible, so this dialog is treated as one on an existing bar.
  v->addWidget(Buttons(d, false, [=, &m] {
    m.TableID = list->currentIndex();
    m.Left = S(left->text());
    m.Top = S(top->text());
    m.SetAction(solve->isChecked() ? 0 : 1);
    if (m.Ok()) return true;
    // The model's Ok answers only yes or no here, so Left is the field selected on any refusal,
    // even if Top was the one mistyped.
    Refuse(left);
    return false;
  }));
  return d;
}

DialogAnswer RunAnimationDialog(AnimationDialogModel& m, QWidget* parent) {
  return Run(MakeAnimationDialog(m, parent));
}

// ---- Saving frames ----------------------------------------------------------------------

TDlgForm* MakeSaveMovieDialog(SaveMovieDialogModel& m, QWidget* parent) {
  auto* d = new TDlgForm(parent);
  d->setWindowTitle("Save Diagram Window Animation Files");
  // Comes before the widgets are made, since they are filled from the model's label, directory,
  // frame count and type as Activate leaves them.
  m.Activate();
  auto* label = new TextLabel(Q(m.Label), d);
  label->setWordWrap(true);
  auto* dir = new QLineEdit(Q(m.Directory), d);
  auto* browse = new QPushButton("Browse", d);
  auto* frames = new QSpinBox(d);
  frames->setRange(1, 1000);
  // A frame count of 0 or less shows as 1, the smallest step the box allows.
  frames->setValue(std::max(1, m.NFrames));
  auto* type = new QComboBox(d);
  // The order must match the values of FrameFileType, because the index is cast to and from that
  // type.
  type->addItems({".EMF", ".JPG", ".BMP"});
  type->setCurrentIndex(static_cast<int>(m.Type));
  auto* v = new QVBoxLayout(d);
  v->addWidget(label);
  auto* row = new QHBoxLayout;
  row->addWidget(dir);
  row->addWidget(browse);
  v->addLayout(row);
  auto* every = new QHBoxLayout;
  every->addWidget(new TextLabel("Save every", d));
  every->addWidget(frames);
  every->addWidget(new TextLabel("frames", d));
  every->addWidget(new TextLabel("File Type", d));
  every->addWidget(type);
  v->addLayout(every);
  // The type goes into the model as soon as it is changed, as the label text depends on it, while
  // the directory and frame count wait for OK. Connected after setCurrentIndex, so loading does
  // not count as a change.
  QObject::connect(type, &QComboBox::currentIndexChanged, d, [=, &m](int i) {
    m.TypeChanged(static_cast<FrameFileType>(i));
    label->setText(Q(m.Label));
  });
  QObject::connect(browse, &QPushButton::clicked, d, [=] {
    const QString f = QFileDialog::getExistingDirectory(d, "Save Diagram Window Animation Files");
    if (!f.isEmpty()) dir->setText(f);
  });
  // Closes the model however the dialog ends. Run deletes the dialog before it returns, so Close
  // has run by then, and after OK it runs with the new directory and frame count in place.
  QObject::connect(d, &QObject::destroyed, [&m] { m.Close(); });
  // A plain box without Delete and without a check: the answer is Ok or Cancel, and OK always
  // closes the dialog.
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  QObject::connect(box, &QDialogButtonBox::accepted, d, [=, &m] {
    m.Directory = S(dir->text());
    m.NFrames = frames->value();
    d->accept();
  });
  QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
  v->addWidget(box);
  return d;
}

DialogAnswer RunSaveMovieDialog(SaveMovieDialogModel& m, QWidget* parent) {
  return Run(MakeSaveMovieDialog(m, parent));
}

}  // namespace zor
