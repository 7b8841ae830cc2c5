/*
 * Shows and edits diagram text items, and the strings of a drop-down, through two dialogs whose
 * settings live in models. Handlers follow one cycle: Take copies the controls into the model, the
 * model acts, and ShowModel writes the model back to the controls. Skipping Take before ShowModel
 * would lose what the user has just typed. While ShowModel runs, filling_ is set, so the signals
 * raised by its own writes are not mistaken for user input. OK hands the checks to the model and
 * moves the focus to a refused field, while RunStringsDialog writes an item back only after its
 * dialog is accepted.
 */
#include "diagram/ui/text_item_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/ui/plain_text.h"
#include "documents/rich_text.h"
#include "documents/ui/rich_text_qt.h"
#include "plots/dialogs/ui/object_dlgs.h"

namespace zor {

namespace {

// Both helpers convert through UTF-8, so Greek letters and symbols survive the trip between the
// controls and the model's std::string fields.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The position in this array is the item's FontNo: ShowModel selects the combo row by that number
// and Take reads it back. Reordering the names would change the font that a stored number selects;
// 0 is "Default" and 2 is "Times New Roman".
const char* const kFonts[8] = {"Default", "Arial", "Times New Roman", "Courier New",
                               "Symbol", "Century SchoolBk", "Bookman Old Style", "MS Sans Serif"};

// The symbol sets of the markup buttons: what each cell shows and inserts.
struct SymbolCell {
  const char* shown;
  std::string inserted;
};
// Sets 1 and 2 are the lower and upper case Greek letters, and any other number gives the useful
// symbols followed by three accent marks. The Latin letter at an index of kLower must stay in step
// with the Greek letter at the same index of both tables: index 2 is g, shown as γ, and inserts
// "\sg\".
std::vector<SymbolCell> SymbolSet(int set) {
  static const char* const kLower = "abgdezhqiklmnxoprstufcyw";
  static const char* const kGreekLower[24] = {"α", "β", "γ", "δ", "ε", "ζ", "η", "θ", "ι", "κ", "λ", "μ",
                                              "ν", "ξ", "ο", "π", "ρ", "σ", "τ", "υ", "φ", "χ", "ψ", "ω"};
  static const char* const kGreekUpper[24] = {"Α", "Β", "Γ", "Δ", "Ε", "Ζ", "Η", "Θ", "Ι", "Κ", "Λ", "Μ",
                                              "Ν", "Ξ", "Ο", "Π", "Ρ", "Σ", "Τ", "Υ", "Φ", "Χ", "Ψ", "Ω"};
  std::vector<SymbolCell> cells;
  if (set == 1 || set == 2) {
    for (int i = 0; i < 24; ++i) {
      // Subtracting 32 turns an ASCII lower case letter into its capital, so g (103) becomes G
      // (71) and the upper case set inserts "\sG\".
      const char c = set == 1 ? kLower[i] : static_cast<char>(kLower[i] - 32);
      cells.push_back({set == 1 ? kGreekLower[i] : kGreekUpper[i], std::string("\\s") + c + "\\"});
    }
    return cells;
  }
  // Symbol-font codes of the useful symbols, as their Latin-1 characters.
  static const struct {
    const char* shown;
    unsigned code;
  } kUseful[21] = {{"±", 0xB1}, {"∞", 0xA5}, {"∏", 0xD5}, {"∑", 0xE5}, {"∫", 0xF2}, {"♦", 0xA8}, {"°", 0xB0},
                   {"∂", 0xB6}, {"•", 0xB7}, {"≠", 0xB9}, {"≈", 0xBB}, {"≤", 0xA3}, {"↔", 0xAB}, {"←", 0xAC},
                   {"↑", 0xAD}, {"→", 0xAE}, {"↓", 0xAF}, {"≥", 0xB3}, {"⇔", 0xDB}, {"⇒", 0xDE}, {"∇", 0xD0}};
  for (int i = 0; i < 21; ++i) {
    const QString ch(QChar(static_cast<char16_t>(kUseful[i].code)));
    // The code is inserted as the character with that number, not as the symbol shown: ∞ has code
    // 0xA5, which is ¥ in Latin-1, so the cell inserts "\s¥\". Index 6, the degree sign, is an
    // ordinary character at the same code and goes in without markup. Moving entries of kUseful
    // means changing that index.
    cells.push_back({kUseful[i].shown, i == 6 ? std::string("°") : "\\s" + ch.toStdString() + "\\"});
  }
  cells.push_back({"ẋ", "\\."});
  cells.push_back({"x̄", "\\_"});
  cells.push_back({"x̂", "\\^"});
  return cells;
}

}  // namespace

// Builds every control once, whatever the kind of item; ShowModel later hides those that do not
// apply. The connections are made after the controls exist, and the model is held by reference, so
// it must outlive the dialog.
TDiagTextDlg::TDiagTextDlg(TextItemDialogModel& m, QWidget* parent) : TDlgForm(parent), model_(m) {
  setWindowTitle(Q(m.Caption()));
  HelpContext = m.HelpContext();
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  top->addLayout(left, 3);
  top->addLayout(right, 2);

  KindGroup = new QGroupBox(this);
  // Two rows of two, so that the kinds read whole in the left column.
  auto* kinds = new QGridLayout(KindGroup);
  TextRB = new QRadioButton("Text");
  InputRB = new QRadioButton("Input variable");
  OutputRB = new QRadioButton("Output variable");
  FormattedRB = new QRadioButton("Formatted text");
  kinds->addWidget(TextRB, 0, 0);
  kinds->addWidget(InputRB, 0, 1);
  kinds->addWidget(FormattedRB, 1, 0);
  kinds->addWidget(OutputRB, 1, 1);
  KindGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  left->addWidget(KindGroup);

  TextLabel = new zor::TextLabel("Text");
  // The labels in BoundLabels are underlined while the Name box holds more than blanks. The Color,
  // Left and Top labels join this one further down.
  BoundLabels.push_back(TextLabel);
  TextEdit = new QLineEdit;
  // The limit counts markup characters too: a subscripted 2 is stored as "\d2\" and uses four of
  // the 255.
  TextEdit->setMaxLength(255);
  TextEdit->setObjectName("TextEdit");
  left->addWidget(TextLabel);
  left->addWidget(TextEdit);
  MarkupButtons = new QWidget;
  auto* mk = new QHBoxLayout(MarkupButtons);
  mk->setContentsMargins(0, 0, 0, 0);
  auto* sub = new QToolButton;
  sub->setText("X\u2093");
  SetTextToolTip(sub, "Subscript");
  auto* sup = new QToolButton;
  sup->setText("X\u207F");
  SetTextToolTip(sup, "Superscript");
  connect(sub, &QToolButton::clicked, this, [this] { WrapSelection("\\d"); });
  connect(sup, &QToolButton::clicked, this, [this] { WrapSelection("\\u"); });
  mk->addWidget(sub);
  mk->addWidget(sup);
  const char* const kSetCaptions[3] = {"αβγ", "ΑΒΓ", "±∞∑"};
  // Set numbers start at 1, as SymbolSet expects, while the captions are indexed from 0.
  for (int set = 1; set <= 3; ++set) {
    auto* b = new QToolButton;
    b->setText(kSetCaptions[set - 1]);
    b->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(b);
    for (const SymbolCell& c : SymbolSet(set)) {
      // The action runs long after this loop has ended and its cells are gone, so the lambda keeps
      // its own copy of the string.
      const std::string ins = c.inserted;
      menu->addAction(QString::fromUtf8(c.shown), this, [this, ins] { InsertMarkup(ins); });
    }
    b->setMenu(menu);
    mk->addWidget(b);
  }
  mk->addStretch();
  left->addWidget(MarkupButtons);

  // This box stands outside the Take and ShowModel cycle: neither touches its text, so it keeps
  // its contents when the kind changes. OkClicked reads it directly for a Formatted item.
  RichEdit = new QTextEdit;
  RichEdit->setPlainText(
      "Enter text here or paste it from another application.\n\nClick OK to move the Formatted Text item into the \n"
      "Diagram window.  The text can be moved, resized, and \nedited directly in the Diagram window when the tool "
      "bar is \nvisible.  Use the right mouse button for formatting options \nsuch as font, size, color, style, "
      "and inserting ZOR \nvariables.\n \n \n ");
  left->addWidget(RichEdit);

  ListLabel = new zor::TextLabel("Select input variable");
  ListBox1 = new QListWidget;
  ListBox1->setObjectName("ListBox1");
  HideArraysCB = new QCheckBox("Hide array variables");
  left->addWidget(ListLabel);
  left->addWidget(ListBox1);
  left->addWidget(HideArraysCB);
  ShowUnitsB = new QCheckBox("Include units");
  ShowVarNameB = new QCheckBox("Include variable name");
  EditStringsBtn = new QPushButton("Edit");
  FormatDisplayCB = new QCheckBox("Format display");
  BrowseFileCB = new QCheckBox("Browse for filename");
  auto* opts = new QGridLayout;
  opts->addWidget(ShowUnitsB, 0, 0);
  opts->addWidget(EditStringsBtn, 0, 1);
  opts->addWidget(FormatDisplayCB, 0, 2);
  opts->addWidget(ShowVarNameB, 1, 0);
  opts->addWidget(BrowseFileCB, 1, 1, 1, 2);
  left->addLayout(opts);
  auto* tabRow = new QHBoxLayout;
  TabLabel = new zor::TextLabel("Tab order");
  TabEdit = new QSpinBox;
  tabRow->addWidget(TabLabel);
  tabRow->addWidget(TabEdit);
  SliderCB = new QCheckBox("Slider input");
  tabRow->addWidget(SliderCB);
  tabRow->addStretch();
  left->addLayout(tabRow);
  SliderGroup = new QGroupBox("Slider Parameters");
  auto* sg = new QGridLayout(SliderGroup);
  MinEdit = new QLineEdit;
  MaxEdit = new QLineEdit;
  SliderWidthSpin = new QSpinBox;
  // The spin box clamps to this range, so a model width of 20 shows as 50, and the next Take
  // stores 50.
  SliderWidthSpin->setRange(50, 200);
  ShowValueCB = new QCheckBox("Show value above slider");
  IntegersCB = new QCheckBox("Integer values only");
  sg->addWidget(new zor::TextLabel("Minimum"), 0, 0);
  sg->addWidget(MinEdit, 0, 1);
  sg->addWidget(new zor::TextLabel("Maximum"), 0, 2);
  sg->addWidget(MaxEdit, 0, 3);
  sg->addWidget(new zor::TextLabel("Width"), 1, 0);
  sg->addWidget(SliderWidthSpin, 1, 1, Qt::AlignLeft);
  sg->addWidget(ShowValueCB, 1, 2);
  sg->addWidget(IntegersCB, 1, 3);
  // The two bounds share the width alike: a number such as -infinity shows
  // whole in either box, whatever the check boxes below them take.
  sg->setColumnStretch(1, 1);
  sg->setColumnStretch(3, 1);
  // Measured in the box's own font, with 12 pixels added for the frame and margins, so that a long
  // number with a three-digit exponent fits.
  MinEdit->setMinimumWidth(MinEdit->fontMetrics().horizontalAdvance("-1.2345E-100") + 12);
  MaxEdit->setMinimumWidth(MinEdit->minimumWidth());
  left->addWidget(SliderGroup);
  left->addStretch(1);

  FontGroup = new QGroupBox("Font");
  auto* fg = new QGridLayout(FontGroup);
  SFontBox = new QComboBox;
  for (const char* f : kFonts) SFontBox->addItem(f);
  SizeV = new QLineEdit("10");
  SizeV->setMaximumWidth(50);
  BoldBox = new QCheckBox("Bold");
  ItalicBox = new QCheckBox("Italic");
  UnderlineBox = new QCheckBox("Underline");
  TextColorBox = new ColourPanel;
  // A right click on the text colour restores the colour dialog's custom colours.
  TextColorBox->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TextColorBox, &QWidget::customContextMenuRequested, this, [] { ColourPanel::RestoreStandardCustomColours(); });
  FillColorBox = new ColourPanel;
  OpaqueBox = new QCheckBox("Background");
  FrameBox = new QCheckBox("Frame text");
  auto* colourLabel = new zor::TextLabel("Color");
  BoundLabels.push_back(colourLabel);
  fg->addWidget(SFontBox, 0, 0, 1, 2);
  fg->addWidget(new zor::TextLabel("Size"), 1, 0);
  fg->addWidget(SizeV, 1, 1);
  fg->addWidget(BoldBox, 2, 0);
  fg->addWidget(ItalicBox, 2, 1);
  fg->addWidget(UnderlineBox, 3, 0);
  fg->addWidget(colourLabel, 4, 0);
  fg->addWidget(TextColorBox, 4, 1);
  fg->addWidget(OpaqueBox, 5, 0);
  fg->addWidget(FillColorBox, 5, 1);
  fg->addWidget(FrameBox, 6, 0);
  right->addWidget(FontGroup);
  OrientationGroup = new QGroupBox("Orientation");
  auto* og = new QHBoxLayout(OrientationGroup);
  HorizontalB = new QRadioButton("Horizontal");
  VerticalB = new QRadioButton("Vertical");
  og->addWidget(HorizontalB);
  og->addWidget(VerticalB);
  right->addWidget(OrientationGroup);
  LocationGroup = new QGroupBox("Location (pixels)");
  auto* lg = new QGridLayout(LocationGroup);
  LeftEdit = new QLineEdit;
  TopEdit = new QLineEdit;
  for (QLineEdit* e : {LeftEdit, TopEdit}) e->setMaxLength(5);
  auto* leftLabel = new zor::TextLabel("Left");
  auto* topLabel = new zor::TextLabel("Top");
  BoundLabels.push_back(leftLabel);
  BoundLabels.push_back(topLabel);
  lg->addWidget(leftLabel, 0, 0);
  lg->addWidget(LeftEdit, 0, 1);
  lg->addWidget(topLabel, 0, 2);
  lg->addWidget(TopEdit, 0, 3);
  right->addWidget(LocationGroup);
  HideB = new QCheckBox("Hide");
  right->addWidget(HideB);
  NameGroup = new QGroupBox("Name");
  auto* ng = new QVBoxLayout(NameGroup);
  NameEdit = new QLineEdit;
  NameEdit->setMaxLength(20);
  NameEdit->setObjectName("NameEdit");
  ng->addWidget(NameEdit);
  right->addWidget(NameGroup);
  right->addStretch();
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton("OK");
  OKBtn->setDefault(true);
  DeleteBtn = new QPushButton("Delete");
  CancelBtn = new QPushButton("Cancel");
  ApplyBtn = new QPushButton("New");
  for (QPushButton* b : {OKBtn, DeleteBtn, ApplyBtn, CancelBtn}) buttons->addWidget(b);
  right->addLayout(buttons);

  connect(OKBtn, &QPushButton::clicked, this, &TDiagTextDlg::OkClicked);
  connect(ApplyBtn, &QPushButton::clicked, this, &TDiagTextDlg::ApplyClicked);
  connect(DeleteBtn, &QPushButton::clicked, this, &TDiagTextDlg::DeleteClicked);
  connect(CancelBtn, &QPushButton::clicked, this, &TDiagTextDlg::reject);
  const std::pair<QRadioButton*, TextItemKind> kindButtons[] = {{TextRB, TextItemKind::Text},
                                                               {InputRB, TextItemKind::Input},
                                                               {OutputRB, TextItemKind::Output},
                                                               {FormattedRB, TextItemKind::Formatted}};
  for (const auto& [button, kind] : kindButtons) {
    // The lambda needs a plain variable to capture, since structured bindings cannot be captured
    // before C++20.
    const TextItemKind k = kind;
    connect(button, &QRadioButton::toggled, this, [this, k](bool on) {
      // Changing the kind toggles two buttons, the old one off and the new one on; only the one
      // going on is acted upon. Take comes before ChooseKind, so that edits made under the old
      // kind reach the model before ShowModel rewrites the controls.
      if (!on || filling_) return;
      Take();
      model_.ChooseKind(k);
      ShowModel();
    });
  }
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
    // A row of -1 means that no row is current, as after the list is cleared, and there would be
    // no item to read.
    if (filling_ || row < 0) return;
    // The variable number travels in the item's user data, because the row is only a position in
    // the current list and need not match the number.
    const int v = ListBox1->item(row)->data(Qt::UserRole).toInt();
    Take();
    if (v == kNewStringVariableEntry) {
      // Asked once the press that chose the entry is handled: the list view
      // still selects the row under the pointer after this signal, and the
      // refilled list has another variable there.
      QTimer::singleShot(0, this, [this] {
        // Cancelling the prompt gives an empty name, which goes to the model like any other
        // answer. A non-empty message is shown as an alert. ShowModel runs either way, which
        // refills the list and selects the model's variable in place of the entry that was
        // clicked.
        const QString answer = QInputDialog::getText(this, "New String Variable", "Enter string variable name");
        const std::string message = model_.NewStringVariable(S(answer));
        if (!message.empty()) Alert(message, 0, true);
        ShowModel();
      });
      return;
    }
    model_.ChooseVariable(v);
    ShowModel();
  });
  // These boxes affect what the dialog shows, so a click is stored and the whole dialog redrawn;
  // ticking Slider input, for instance, brings up the slider parameters. The other check boxes
  // wait for the next Take.
  for (QCheckBox* c : {HideArraysCB, ShowUnitsB, SliderCB}) connect(c, &QCheckBox::toggled, this, [this] {
      if (filling_) return;
      Take();
      ShowModel();
    });
  // This handler does not look at filling_, so a name written by ShowModel underlines the labels
  // just as a typed one does. Blanks alone count as no name.
  connect(NameEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
    for (QLabel* l : BoundLabels) {
      QFont f = l->font();
      f.setUnderline(!t.trimmed().isEmpty());
      l->setFont(f);
    }
  });
  // Picking a fill colour ticks Background as well, so the user need not switch it on separately.
  connect(FillColorBox, &ColourPanel::colourChosen, this, [this] { OpaqueBox->setChecked(true); });
  connect(EditStringsBtn, &QPushButton::clicked, this, [this] {
    Take();
    DiagramTextRec& t = model_.Rec();
    // The record receives the variable now selected, since the strings dialog works on the record
    // and not on the text item model. Variable numbers start at 1; with a number outside 1 to
    // NVars the record keeps the name it had.
    t.VarNo = static_cast<int16_t>(model_.VarNo);
    if (model_.VarNo > 0 && model_.VarNo <= MainBlock().NVars()) t.VarName = MainBlock().Var(model_.VarNo).Name;
    // An item without a drop-down gets an empty one before the dialog opens; an existing one is
    // kept with its strings.
    if (!t.DropDown) t.DropDown = DiagramDropDown{};
    RunStringsDialog(this, t);
  });
  // Lets the model open the same strings dialog by itself, with this window as the parent.
  model_.EditStrings = [this](DiagramTextRec& t) { RunStringsDialog(this, t); };
  // Must come last: ShowModel writes to nearly every control, and the pointers are null until the
  // code above has created them.
  ShowModel();
}

// Relies on ShowModel having set filling_, because clearing the list and setting the row both
// raise currentRowChanged, which would otherwise choose a variable. If the model's variable is not
// among the entries, row stays -1 and nothing is selected.
void TDiagTextDlg::FillList() {
  ListBox1->clear();
  int row = -1;
  for (const VariableEntry& e : model_.Variables()) {
    auto* item = new QListWidgetItem(Q(e.Name));
    item->setData(Qt::UserRole, e.VarNo);
    ListBox1->addItem(item);
    if (e.VarNo == model_.VarNo) row = ListBox1->count() - 1;
  }
  ListBox1->setCurrentRow(row);
}

// Writes the whole model to the controls and decides which of them are visible. Values are written
// to hidden controls as well, because Take reads those back too and would otherwise store stale
// contents.
void TDiagTextDlg::ShowModel() {
  filling_ = true;
  TextItemDialogModel& m = model_;
  const bool multi = m.MultiSelected();
  const TextItemKind k = m.Kind;
  TextRB->setChecked(k == TextItemKind::Text);
  InputRB->setChecked(k == TextItemKind::Input);
  OutputRB->setChecked(k == TextItemKind::Output);
  FormattedRB->setChecked(k == TextItemKind::Formatted);
  OutputRB->setEnabled(m.OutputEnabled());
  FormattedRB->setEnabled(m.FormattedEnabled());
  KindGroup->setVisible(!multi);
  const bool plain = k == TextItemKind::Text, formatted = k == TextItemKind::Formatted;
  // Input and Output items share the list and its options; plain covers Text, and formatted has
  // its own editor.
  const bool variable = !plain && !formatted;
  TextLabel->setVisible(plain && !multi);
  TextEdit->setVisible(plain && !multi);
  MarkupButtons->setVisible(plain && !multi);
  TextEdit->setText(Q(m.Text));
  RichEdit->setVisible(formatted);
  ListLabel->setText(k == TextItemKind::Output ? "Select output variable" : "Select input variable");
  for (QWidget* w : std::initializer_list<QWidget*>{ListLabel, ListBox1, HideArraysCB})
    w->setVisible(variable && !multi);
  HideArraysCB->setChecked(m.HideArrays);
  if (variable) FillList();
  ShowUnitsB->setVisible(variable && !multi && m.UnitsShown());
  ShowUnitsB->setText(Q(m.UnitsCaption()));
  ShowUnitsB->setChecked(m.WithUnits);
  ShowVarNameB->setVisible(variable && !multi);
  ShowVarNameB->setChecked(m.ShowVar);
  EditStringsBtn->setVisible(m.StringEditShown());
  FormatDisplayCB->setVisible(m.StringEditShown());
  FormatDisplayCB->setChecked(m.FormatDisplay);
  BrowseFileCB->setVisible(m.BrowseShown());
  BrowseFileCB->setChecked(m.BrowseFile);
  TabLabel->setVisible(m.TabShown());
  TabEdit->setVisible(m.TabShown());
  // The range is set before the value, because a spin box clamps a value to the range it has at
  // that moment. The upper end is at least 1: with a TabCount of 0 the range is 1 to 1, and the
  // box shows 1.
  TabEdit->setRange(1, std::max(1, m.TabCount()));
  TabEdit->setValue(m.TabPos);
  SliderCB->setVisible(m.SliderShown());
  SliderCB->setChecked(m.Slider);
  SliderGroup->setVisible(m.SliderShown() && m.Slider);
  MinEdit->setText(Q(m.Minimum));
  MaxEdit->setText(Q(m.Maximum));
  SliderWidthSpin->setValue(m.SliderWidth);
  ShowValueCB->setChecked(m.ShowValue);
  IntegersCB->setChecked(m.IntegersOnly);
  FontGroup->setVisible(!formatted);
  SFontBox->setCurrentIndex(m.FontNo);
  SizeV->setText(Q(m.Size));
  BoldBox->setChecked(m.Bold);
  ItalicBox->setChecked(m.Italic);
  UnderlineBox->setChecked(m.Underline);
  TextColorBox->SetColour(m.TextColor);
  FillColorBox->SetColour(m.FillColor);
  OpaqueBox->setChecked(m.Background);
  FrameBox->setChecked(m.Frame);
  // Vertical can be shown only for the Text kind. For other kinds the next line checks Horizontal,
  // and the following Take stores that choice.
  OrientationGroup->setEnabled(plain && !multi);
  (m.Vertical && plain ? VerticalB : HorizontalB)->setChecked(true);
  LocationGroup->setVisible(!multi && !formatted);
  LeftEdit->setText(Q(m.Left));
  TopEdit->setText(Q(m.Top));
  HideB->setChecked(m.Hide);
  NameGroup->setVisible(!multi && !formatted);
  NameEdit->setText(Q(m.Name));
  DeleteBtn->setVisible(m.DeleteShown());
  ApplyBtn->setVisible(m.ApplyShown() && !formatted);
  // Cleared only after the last control has been written, since any earlier write could still set
  // off a handler that calls Take on half-filled controls.
  filling_ = false;
  // The set of visible controls may have changed, so the window is fitted to them again.
  adjustSize();
}

// Copies without checking: numbers such as the size, the bounds and the location stay text until
// the model's Ok judges them. Kind and VarNo are not read here, because their handlers pass them
// to the model through ChooseKind and ChooseVariable.
void TDiagTextDlg::Take() {
  TextItemDialogModel& m = model_;
  m.Text = S(TextEdit->text());
  m.HideArrays = HideArraysCB->isChecked();
  m.WithUnits = ShowUnitsB->isChecked();
  m.ShowVar = ShowVarNameB->isChecked();
  m.FormatDisplay = FormatDisplayCB->isChecked();
  m.BrowseFile = BrowseFileCB->isChecked();
  m.TabPos = TabEdit->value();
  m.Slider = SliderCB->isChecked();
  m.Minimum = S(MinEdit->text());
  m.Maximum = S(MaxEdit->text());
  m.SliderWidth = SliderWidthSpin->value();
  m.ShowValue = ShowValueCB->isChecked();
  m.IntegersOnly = IntegersCB->isChecked();
  m.FontNo = SFontBox->currentIndex();
  m.Size = S(SizeV->text());
  m.Bold = BoldBox->isChecked();
  m.Italic = ItalicBox->isChecked();
  m.Underline = UnderlineBox->isChecked();
  m.TextColor = TextColorBox->Colour();
  m.FillColor = FillColorBox->Colour();
  m.Background = OpaqueBox->isChecked();
  m.Frame = FrameBox->isChecked();
  m.Vertical = VerticalB->isChecked();
  m.Left = S(LeftEdit->text());
  m.Top = S(TopEdit->text());
  m.Hide = HideB->isChecked();
  m.Name = S(NameEdit->text());
}

void TDiagTextDlg::keyPressEvent(QKeyEvent* e) {
  const int k = e->key();
  // Escape and the two Enter keys mean Cancel and the default button in a dialog, so they pass on
  // without a beep.
  if (k != Qt::Key_Escape && k != Qt::Key_Return && k != Qt::Key_Enter) ErrorBeep();
  TDlgForm::keyPressEvent(e);
}

// Sounds a refusal and puts the user in the field at fault, with the text of a line edit selected
// so that typing replaces it. A list only gets the focus, and a null widget gets the sound alone.
void TDiagTextDlg::Refused(QWidget* w, bool unexpected) {
  PlaySound(unexpected ? 5 : 1);
  if (!w) return;
  w->setFocus();
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
}

void TDiagTextDlg::OkClicked() {
  Take();
  if (model_.Kind == TextItemKind::Formatted) {
    // Formatted text skips the model's ordinary Ok: the editor's document is turned into
    // paragraphs, written out as one block and passed on with a starting rectangle.
    std::vector<RichParagraph> paragraphs = RichTextFromDocument(*RichEdit->document());
    RichText block;
    block.paragraphs = std::move(paragraphs);
    const QWidget* form = parentWidget();
    const int w = form ? form->width() : 600, h = form ? form->height() : 350;
    // The block goes from (10, 20) to 20 pixels short of the form's width, and its bottom is the
    // smaller of 200 and the height less 40. A form of 900 by 620 gives right 880 and bottom 200;
    // one 200 high gives bottom 160. Without a parent, 600 by 350 is assumed.
    const int bottom = h - 40 < 200 ? h - 40 : 200;
    if (model_.OkFormatted(WriteRichText(block), {10, 20, static_cast<int16_t>(w - 20), static_cast<int16_t>(bottom)}))
      accept();
    return;
  }
  const TextOkResult r = model_.Ok();
  // The size is reported apart from Field. A refused size with Field at None sounds the refusal,
  // and the dialog still closes.
  if (r.SizeRefused) Refused(SizeV, false);
  switch (r.Field) {
    // Only None closes the dialog. Every other result leaves it open with the user's entries in
    // place, and NoSelection does so without a sound or message.
    case TextField::None: accept(); return;
    case TextField::NoSelection: return;
    case TextField::SelectVariable: Alert("Please select a variable from the list.", 4, true); return;
    case TextField::Variable: Refused(ListBox1, true); return;
    case TextField::Minimum: Refused(MinEdit, true); return;
    case TextField::Maximum: Refused(MaxEdit, true); return;
    case TextField::Left: Refused(LeftEdit, false); return;
    case TextField::Top: Refused(TopEdit, false); return;
    case TextField::Name: Refused(NameEdit, false); return;
  }
}

// Serves the button captioned "New": the item is applied and the dialog stays open. The text is
// then selected, so that typing the next item replaces it.
void TDiagTextDlg::ApplyClicked() {
  Take();
  model_.Apply();
  ShowModel();
  TextEdit->setFocus();
  TextEdit->selectAll();
}

// No Take here, as edits to a deleted item do not matter. It ends with accept, because reject
// would also run the model's Cancel.
void TDiagTextDlg::DeleteClicked() {
  model_.Delete();
  accept();
}

// Escape and closing the window come through here as well as the Cancel button, so the model hears
// of the cancellation in each case.
void TDiagTextDlg::reject() {
  model_.Cancel();
  TDlgForm::reject();
}

// Puts the opening code before the selection and a closing backslash after it: with the 2 of "H2O"
// selected, "\d" gives "H\d2\O". Without a selection nothing happens.
void TDiagTextDlg::WrapSelection(const char* open) {
  if (!TextEdit->hasSelectedText()) return;
  const int start = TextEdit->selectionStart();
  const QString sel = TextEdit->selectedText();
  QString t = TextEdit->text();
  t.replace(start, sel.size(), QString(open) + sel + "\\");
  TextEdit->setText(t);
}

void TDiagTextDlg::InsertMarkup(const std::string& s) {
  // Goes in at the cursor and replaces selected text, if there is any.
  TextEdit->insert(Q(s));
  TextEdit->setFocus();
}

// ---- Strings ----

TGetDiagramStrings::TGetDiagramStrings(StringsDialogModel& m, QWidget* parent) : TDlgForm(parent), model_(m) {
  setWindowTitle(Q(m.Caption));
  setMinimumSize(220, 180);
  auto* v = new QVBoxLayout(this);
  theChoices = new QPlainTextEdit;
  theChoices->setLineWrapMode(QPlainTextEdit::NoWrap);
  v->addWidget(theChoices);
  FileNameEdit = new QLineEdit;
  v->addWidget(FileNameEdit);
  CB1 = new QCheckBox("Read strings from file:");
  v->addWidget(CB1);
  auto* row = new QHBoxLayout;
  OKBtn = new QPushButton("OK");
  Browse = new QPushButton("Browse");
  CancelBtn = new QPushButton("Cancel");
  row->addWidget(OKBtn);
  row->addStretch();
  row->addWidget(Browse);
  row->addStretch();
  row->addWidget(CancelBtn);
  v->addLayout(row);
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    // Only the texts need collecting here, since the check box passes its state to the model on
    // each toggle. The item itself is written later, by RunStringsDialog.
    model_.Memo = S(theChoices->toPlainText());
    model_.FileName = S(FileNameEdit->text());
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(CB1, &QCheckBox::toggled, this, [this](bool on) {
    // Both texts are saved before the switch, because ShowModel then overwrites the two boxes from
    // the model.
    model_.Memo = S(theChoices->toPlainText());
    model_.FileName = S(FileNameEdit->text());
    model_.SetFromFile(on);
    ShowModel();
  });
  connect(Browse, &QPushButton::clicked, this, [this] {
    FileDialogRequest r;
    r.Title = "Read strings from file:";
    r.Filter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
    r.InitialFile = S(FileNameEdit->text());
    const std::string path = FileDialogs().AskForFile(r);
    // An empty path means that no file was chosen; the model and the controls stay as they were.
    if (path.empty()) return;
    model_.Browsed(path);
    ShowModel();
  });
  resize(300, 260);
  ShowModel();
}

void TGetDiagramStrings::ShowModel() {
  // Without the blocker, setChecked could raise toggled, whose handler copies the boxes into the
  // model. On the first display they are still empty and would wipe the strings just loaded.
  const QSignalBlocker block(CB1);
  CB1->setChecked(model_.FromFile);
  FileNameEdit->setText(Q(model_.FileName));
  FileNameEdit->setEnabled(model_.FromFile);
  Browse->setEnabled(model_.FromFile);
  theChoices->setPlainText(Q(model_.Memo));
  theChoices->setReadOnly(model_.MemoReadOnly());
  QPalette p = theChoices->palette();
  // Grey marks strings that come from the file, black those typed in the box.
  p.setColor(QPalette::Text, model_.FromFile ? Qt::gray : Qt::black);
  theChoices->setPalette(p);
}

// The dialog edits a separate model filled by Begin. If Begin fails, its message is shown and no
// dialog opens; after Cancel, Ok is not called on the item.
void RunStringsDialog(QWidget* parent, DiagramTextRec& item) {
  StringsDialogModel m;
  std::string message;
  if (!m.Begin(item, message)) {
    Alert(message, 0, true);
    return;
  }
  TGetDiagramStrings d(m, parent);
  if (d.exec() == QDialog::Accepted) m.Ok(item);
}

}  // namespace zor
