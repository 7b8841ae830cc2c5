/*
 * Runs the modal dialog that creates or edits a plot text item, or formats several selected ones.
 * RunPlotTextDialog sets up a model on its stack and passes it by reference to the dialog and its
 * preview. Settings travel both ways: Show copies the model into the controls, Take copies the
 * controls back, and filling_ is up while Show works so that the signals it raises are not taken
 * for user edits. Text changes travel as a MarkupEdit, read by Selection and put back by SetText,
 * with the selection counted in UTF-8 bytes.
 */
#include "plots/dialogs/ui/plot_text_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/greek_names.h"
#include "core/message_ids.h"
#include "core/ui/fonts.h"
#include "core/ui/plain_text.h"
#include "plots/dialogs/ui/dialog_looks.h"
#include "plots/draw/draw_context.h"
#include "plots/draw/plot_pens.h"
#include "plots/draw/plot_text.h"
#include "plots/model/hot_wire.h"
#include "plots/ui/qpainter_plot_canvas.h"

namespace zor {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A Symbol-font code as the screen shows it.
QString SymbolGlyph(int code) {
  const std::u32string u = SymbolToUnicode(SymbolCodeText(code));
  return QString::fromUcs4(u.data(), static_cast<qsizetype>(u.size()));
}

// The text box keeps its selection when a list or the size box takes the
// focus, so that font, colour and size act on what the user selected.
class MarkupLineEdit : public QLineEdit {
 protected:
  void focusOutEvent(QFocusEvent* e) override {
    // QLineEdit drops its selection on focus loss unless the reason is a window change or a popup.
    // Other reasons are therefore passed on as a popup, while a real window change keeps its own
    // reason.
    QFocusEvent keep(QEvent::FocusOut, e->reason() == Qt::ActiveWindowFocusReason ? e->reason() : Qt::PopupFocusReason);
    QLineEdit::focusOutEvent(&keep);
  }
};

// The preview: the item as the plot would draw it, centred in the box.
class TextPreview : public QWidget {
 public:
  // Holds a reference, not a copy: a repaint always shows the model's present state, and the model
  // must outlive the widget.
  TextPreview(PlotTextDialogModel& m, QWidget* parent) : QWidget(parent), model_(m) {
    setMinimumSize(360, 90);
  }

 protected:
  // Draws in two passes, because the item's size is known only after it has been laid out. The
  // first, at 0,0, serves to get theRect; the second uses a fresh item at the centred position. In
  // a box 360 wide, an item 100 wide gives x = (360 - 100) / 2 - 5 = 125 and is placed at 127. One
  // 400 wide would give -25, so the minimum of 5 applies and its left end stays in view.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    QPainterPlotCanvas canvas(p, true);
    DrawContext ctx;
    TextItemOptions opt = DocumentTextItemOptions();
    opt.TabStripHeight = 0;
    opt.Printing = true;  // no selection frame
    PlotText item = model_.PreviewItem(0, 0);
    DrawPlotTextItem(ctx, canvas, item, &model_.Tab(), opt, false);
    const int w = item.theRect.Right - item.theRect.Left, h = item.theRect.Bottom - item.theRect.Top;
    const int x = std::max(5, (width() - w) / 2 - 5), y = std::max(5, (height() - h) / 2 - 5);
    item = model_.PreviewItem(x + 2, y + 2);
    DrawPlotTextItem(ctx, canvas, item, &model_.Tab(), opt, true);
  }

 private:
  PlotTextDialogModel& model_;
};

// The fill is one pixel smaller on each side, which leaves a white border around the colour. The
// colour value carries red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
QIcon ColourIcon(int index) {
  QPixmap pm(40, 12);
  pm.fill(Qt::white);
  QPainter p(&pm);
  const uint32_t rgb = PlotColorRGB(index);
  p.fillRect(pm.rect().adjusted(1, 1, -1, -1), QColor(static_cast<int>((rgb >> 16) & 0xFF),
                                                      static_cast<int>((rgb >> 8) & 0xFF),
                                                      static_cast<int>(rgb & 0xFF)));
  return QIcon(pm);
}

// The legend sample of a curve: its line and, when it has one, its symbol.
QIcon LegendIcon(const PlotCurve& c, bool points3D) {
  int line = c.LineNo;
  if (points3D && line == 2) line = 3;
  QPixmap pm = LineStylePixmap(line, PlotColorRGB(c.ColorNo), 56, 16);
  QPainter p(&pm);
  int symbol = c.SymbolNo;
  if (points3D && symbol == 1) symbol = 8;
  if (points3D && symbol == 2) symbol = 9;
  if (symbol > 0) {
    QPainterPlotCanvas canvas(p, true);
    DrawContext ctx;
    // The symbol sits at the middle of the 56 by 16 sample. Its size is held to 4 to 12 so that a
    // tiny one can still be seen and a large one fits the height.
    DrawPlotSymbol(ctx, canvas, 28, 8, symbol, c.ColorNo, std::clamp<int>(c.SymbolSize, 4, 12), 0, {0, 0, 56, 16}, 8);
  }
  return QIcon(pm);
}

}  // namespace

// ---- Symbol grid ----

SymbolGridPopup::SymbolGridPopup(int grid, QWidget* parent) : QFrame(parent, Qt::Popup), grid_(grid) {
  setObjectName("SymbolGrid");
  setFrameStyle(QFrame::Box | QFrame::Plain);
  // Without tracking, Qt sends move events only while a button is held, and the hover frame would
  // not follow a free pointer.
  setMouseTracking(true);
  // Six columns by four rows, plus one pixel on each side for the frame. CellAt and paintEvent
  // both subtract or add that same pixel.
  setFixedSize(6 * kCell + 2, 4 * kCell + 2);
  setAttribute(Qt::WA_DeleteOnClose);
}

// Returns 1 to 24, counted row by row from the top left, or 0 outside the cells. A point in column
// 2, row 1 (both from 0) gives 1 * 6 + 2 + 1 = 9.
int SymbolGridPopup::CellAt(QPoint p) const {
  const int col = (p.x() - 1) / kCell, row = (p.y() - 1) / kCell;
  // The tests for less than 1 are needed because integer division rounds toward zero: a point on
  // the left frame line would otherwise land in column 0.
  if (p.x() < 1 || p.y() < 1 || col > 5 || row > 3) return 0;
  return row * 6 + col + 1;
}

void SymbolGridPopup::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  QPainter p(this);
  QFont f = SetupTextFont(0, 1.0, 10, 0);
  f.setPixelSize(13);
  p.setFont(f);
  for (int cell = 1; cell <= 24; ++cell) {
    // The inverse of CellAt: cell 9 gives 8 % 6 = column 2 and 8 / 6 = row 1.
    const QRect r(1 + (cell - 1) % 6 * kCell, 1 + (cell - 1) / 6 * kCell, kCell, kCell);
    p.setPen(QColor(200, 200, 200));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    const int code = SymbolGridCode(grid_, cell);
    if (code != 0) {
      p.drawText(r, Qt::AlignCenter, SymbolGlyph(code));
    } else {
      // The accent cells: a dot, a bar and a hat over a letter.
      p.drawText(r.adjusted(0, 3, 0, 0), Qt::AlignCenter, "a");
      const int cx = r.center().x();
      if (cell == 22) p.drawPoint(cx, r.top() + 4);
      if (cell == 23) p.drawLine(cx - 3, r.top() + 4, cx + 3, r.top() + 4);
      if (cell == 24) {
        p.drawLine(cx - 3, r.top() + 6, cx, r.top() + 3);
        p.drawLine(cx, r.top() + 3, cx + 3, r.top() + 6);
      }
    }
    // Drawn last, so that the blue frame covers the grey one of the same cell.
    if (cell == hover_) {
      p.setPen(QPen(Qt::blue, 1));
      p.drawRect(r.adjusted(0, 0, -1, -1));
    }
  }
}

void SymbolGridPopup::mouseMoveEvent(QMouseEvent* e) {
  const int c = CellAt(e->position().toPoint());
  // Once the pointer has been over a cell, a release outside the cells counts as a dismissal and
  // no longer as the end of the opening click.
  if (c != 0) armed_ = true;
  if (c != hover_) {
    hover_ = c;
    update();
  }
}

// The grid opens on the press of its button, so the release of that same click can arrive here,
// outside the cells. That first release only arms the grid. After that, a release on a cell picks
// it and one elsewhere closes the grid without a choice.
void SymbolGridPopup::mouseReleaseEvent(QMouseEvent* e) {
  const int c = rect().contains(e->position().toPoint()) ? CellAt(e->position().toPoint()) : 0;
  if (c == 0 && !armed_) {
    armed_ = true;  // the release of the click that opened the grid
    return;
  }
  // Closing before the signal takes the popup off the screen before the receiver acts, which may
  // put up an alert. WA_DeleteOnClose defers the deletion to the event loop, so grid_ can still be
  // read on the next line.
  close();
  if (c != 0) emit cellChosen(grid_, c);
}

// ---- The dialog ----

TPlotTextDlg::TPlotTextDlg(PlotTextDialogModel& m, QWidget* parent) : TDlgForm(parent), model_(m) {
  setObjectName("PlotTextDlg");
  HelpContext = 73;
  setWindowTitle(m.Several() ? "Format Selected Text Items" : "Format Text Item");
  auto* top = new QVBoxLayout(this);

  // The text and its markup buttons.
  auto* textRow = new QHBoxLayout;
  TextEdit = new MarkupLineEdit;
  TextEdit->setObjectName("TextEdit");
  // The limit counts QString characters; the UTF-8 text in the model can be longer in bytes.
  TextEdit->setMaxLength(240);
  textRow->addWidget(TextEdit, 1);
  top->addLayout(textRow);
  auto* buttons = new QHBoxLayout;
  auto tool = [&](const QString& text, const char* name) {
    auto* b = new QToolButton;
    b->setText(text);
    b->setObjectName(name);
    // A click must not take the focus, so the text box keeps its cursor and selection for the
    // markup to act on.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(28);
    buttons->addWidget(b);
    return b;
  };
  BoldButton = tool("B", "BoldButton");
  QFont bf = BoldButton->font();
  bf.setBold(true);
  BoldButton->setFont(bf);
  ItalicButton = tool("I", "ItalicButton");
  QFont itf = ItalicButton->font();
  itf.setItalic(true);
  ItalicButton->setFont(itf);
  UnderlineButton = tool("U", "UnderlineButton");
  QFont uf = UnderlineButton->font();
  uf.setUnderline(true);
  UnderlineButton->setFont(uf);
  SuperscriptB = tool(QString("x") + QChar(0x00B2), "SuperscriptB");
  SubscriptB = tool(QString("x") + QChar(0x2082), "SubscriptB");
  NewLineB = tool(QString(QChar(0x21B5)), "NewLineB");
  SymbolB[0] = tool(SymbolGlyph('a') + SymbolGlyph('b') + SymbolGlyph('g'), "SymbolB1");
  SymbolB[1] = tool(SymbolGlyph('D') + SymbolGlyph('W') + SymbolGlyph('S'), "SymbolB2");
  SymbolB[2] = tool(SymbolGlyph(0xA5) + SymbolGlyph(0xB6) + SymbolGlyph(0xAB), "SymbolB3");
  BoldCB = new QCheckBox("Bold");
  ItalicCB = new QCheckBox("Italic");
  UnderlineCB = new QCheckBox("Underline");
  for (QCheckBox* c : {BoldCB, ItalicCB, UnderlineCB}) buttons->addWidget(c);
  buttons->addStretch(1);
  top->addLayout(buttons);

  // Kind of item and its value.
  auto* kindBox = new QGroupBox("Item");
  auto* kl = new QGridLayout(kindBox);
  TextRB = new QRadioButton("Text item");
  VariableRB = new QRadioButton("Variable");
  IntegralRB = new QRadioButton("Integral");
  // The ids are cast straight to TextItemKind in the idClicked handler, so they must match its
  // values.
  auto* kinds = new QButtonGroup(this);
  kinds->addButton(TextRB, 0);
  kinds->addButton(VariableRB, 1);
  kinds->addButton(IntegralRB, 2);
  kl->addWidget(TextRB, 0, 0);
  kl->addWidget(VariableRB, 0, 1);
  kl->addWidget(IntegralRB, 0, 2);
  ValueBox = new QComboBox;
  ValueBox->setObjectName("ValueBox");
  ShowNameCB = new QCheckBox("Show name");
  ShowUnitsCB = new QCheckBox("Show units");
  AutoUpdateCB = new QCheckBox("Auto Update");
  kl->addWidget(ValueBox, 1, 0, 1, 3);
  kl->addWidget(ShowNameCB, 2, 0);
  kl->addWidget(ShowUnitsCB, 2, 1);
  kl->addWidget(AutoUpdateCB, 2, 2);
  top->addWidget(kindBox);

  // Font, size, colour, legend, orientation.
  auto* fmt = new QGroupBox("Format");
  fmt->setObjectName("FormatGroup");
  auto* fl = new QGridLayout(fmt);
  FontBox = new QComboBox;
  FontBox->setObjectName("FontBox");
  for (int i = 0; i <= 7; ++i) FontBox->addItem(FontListName(i));
  SizeLabel = new TextLabel("Size");
  SizeV = new QLineEdit;
  SizeV->setObjectName("SizeV");
  SizeV->setMaximumWidth(50);
  SizeUpDown = new QSpinBox;
  SizeUpDown->setRange(-5, 15);
  ColorBox = new QComboBox;
  ColorBox->setObjectName("ColorBox");
  ColorBox->setIconSize(QSize(40, 12));
  for (int i = 0; i <= 15; ++i) ColorBox->addItem(ColourIcon(i), "");
  LegendBox = new QComboBox;
  LegendBox->setObjectName("LegendBox");
  LegendBox->setIconSize(QSize(56, 16));
  LegendBox->addItem("None");
  // Entry 0 is "None", so entry k stands for curve k, held at Curves[k - 1]. The loop needs at
  // least NPlots curves in the tab.
  for (int k = 1; k <= m.NPlots; ++k)
    LegendBox->addItem(LegendIcon(m.Tab().Curves[static_cast<size_t>(k - 1)], m.is3DPointsPlot), QString::number(k));
  fl->addWidget(new TextLabel("Font"), 0, 0);
  fl->addWidget(FontBox, 0, 1);
  fl->addWidget(SizeLabel, 0, 2);
  fl->addWidget(SizeV, 0, 3);
  fl->addWidget(SizeUpDown, 0, 4);
  fl->addWidget(new TextLabel("Color"), 1, 0);
  fl->addWidget(ColorBox, 1, 1);
  fl->addWidget(new TextLabel("Legend"), 1, 2);
  fl->addWidget(LegendBox, 1, 3, 1, 2);
  HorizontalRB = new QRadioButton("Horizontal");
  VerticalRB = new QRadioButton("Vertical");
  InclinedRB = new QRadioButton("Inclined");
  auto* orient = new QButtonGroup(this);
  orient->addButton(HorizontalRB, kTextHorizontal);
  orient->addButton(VerticalRB, kTextVertical);
  orient->addButton(InclinedRB, kTextInclined);
  AngleSpin = new QSpinBox;
  AngleSpin->setRange(-90, 90);
  AngleSpin->setSuffix(QString(QChar(0x00B0)));
  fl->addWidget(HorizontalRB, 2, 0);
  fl->addWidget(VerticalRB, 2, 1);
  fl->addWidget(InclinedRB, 2, 2);
  fl->addWidget(AngleSpin, 2, 3);
  OpaqueCB = new QCheckBox("Opaque");
  FrameCB = new QCheckBox("Frame");
  fl->addWidget(OpaqueCB, 3, 0);
  fl->addWidget(FrameCB, 3, 1);
  top->addWidget(fmt);

  // Point link and time series.
  LinkGroup = new QGroupBox("Link Text to Data Point in Plot");
  auto* ll = new QHBoxLayout(LinkGroup);
  PlotListBox = new QComboBox;
  PlotListBox->setObjectName("PlotListBox");
  for (const std::string& s : m.CurveList()) PlotListBox->addItem(Q(s));
  // Its range depends on the linked curve and is set in Show.
  PointSpin = new QSpinBox;
  OffsetXSpin = new QSpinBox;
  OffsetYSpin = new QSpinBox;
  OffsetXSpin->setRange(-999, 999);
  OffsetYSpin->setRange(-999, 999);
  ll->addWidget(PlotListBox, 1);
  ll->addWidget(new TextLabel("Point"));
  ll->addWidget(PointSpin);
  ll->addWidget(new TextLabel("dx"));
  ll->addWidget(OffsetXSpin);
  ll->addWidget(new TextLabel("dy"));
  ll->addWidget(OffsetYSpin);
  top->addWidget(LinkGroup);
  TimeGroup = new QGroupBox("Time Series Display");
  auto* tl = new QHBoxLayout(TimeGroup);
  tl->addWidget(new TextLabel("Display if frame #"));
  EqualBox = new QComboBox;
  EqualBox->addItems({" =", ">="});
  FrameSpin = new QSpinBox;
  FrameSpin->setRange(0, 32767);
  tl->addWidget(EqualBox);
  tl->addWidget(FrameSpin);
  tl->addStretch(1);
  top->addWidget(TimeGroup);

  Preview = new TextPreview(m, this);
  Preview->setObjectName("Preview");
  top->addWidget(Preview, 1);

  auto* row = new QHBoxLayout;
  OKBtn = new QPushButton("OK");
  CancelBtn = new QPushButton("Cancel");
  ApplyBtn = new QPushButton("Apply");
  DeleteBtn = new QPushButton("Delete");
  auto* help = new QPushButton("Help");
  row->addWidget(DeleteBtn);
  row->addStretch(1);
  row->addWidget(ApplyBtn);
  row->addWidget(OKBtn);
  row->addWidget(CancelBtn);
  row->addWidget(help);
  top->addLayout(row);
  OKBtn->setDefault(true);

  // Which controls this opening has.
  const bool several = m.Several();
  TextEdit->setVisible(!several);
  for (QToolButton* b : {BoldButton, ItalicButton, UnderlineButton, SuperscriptB, SubscriptB, NewLineB, SymbolB[0],
                         SymbolB[1], SymbolB[2]})
    b->setVisible(!several);
  for (QCheckBox* c : {BoldCB, ItalicCB, UnderlineCB}) c->setVisible(several);
  kindBox->setVisible(!several);
  LegendBox->setEnabled(!several);
  SizeUpDown->setVisible(several);
  SizeLabel->setText(several ? "Inc Size" : "Size");
  SizeV->setReadOnly(several);
  LinkGroup->setVisible(m.PointLinkShown());
  TimeGroup->setVisible(m.TimeSeriesShown());
  ApplyBtn->setVisible(m.isNew);
  DeleteBtn->setVisible(!m.isNew);

  // Handlers.
  connect(TextEdit, &QLineEdit::textEdited, this, [this](const QString& t) {
    model_.Text = t.toStdString();
    model_.TextChanged();
    Show();
  });
  connect(BoldButton, &QToolButton::clicked, this, [this] { Markup('b'); });
  connect(ItalicButton, &QToolButton::clicked, this, [this] { Markup('i'); });
  connect(UnderlineButton, &QToolButton::clicked, this, [this] { Markup('-'); });
  // Shared path of the script and new-line buttons: a plain function turns the present MarkupEdit
  // into a new one. SetText runs before Show, so that Show finds the box already equal to the
  // model and leaves the cursor alone.
  auto edit = [this](MarkupEdit (*act)(MarkupEdit)) {
    const MarkupEdit e = act(Selection());
    model_.Text = e.Text;
    model_.TextChanged();
    SetText(e);
    Show();
  };
  connect(SuperscriptB, &QToolButton::clicked, this, [edit] { edit([](MarkupEdit e) { return WrapScript(e, true); }); });
  connect(SubscriptB, &QToolButton::clicked, this, [edit] { edit([](MarkupEdit e) { return WrapScript(e, false); }); });
  connect(NewLineB, &QToolButton::clicked, this, [edit] { edit(InsertNewLine); });
  // Uses pressed, not clicked: the grid appears while the button is still down, which is the case
  // the armed_ flag handles.
  for (int g = 0; g < 3; ++g) connect(SymbolB[g], &QToolButton::pressed, this, [this, g] { OpenSymbolGrid(g + 1); });
  for (QCheckBox* c : {BoldCB, ItalicCB, UnderlineCB}) connect(c, &QCheckBox::toggled, this, [this] { Take(); });
  connect(kinds, &QButtonGroup::idClicked, this, [this](int id) {
    model_.ChooseKind(static_cast<TextItemKind>(id));
    Show();
  });
  connect(ValueBox, &QComboBox::activated, this, [this](int i) {
    model_.ChooseValue(i);
    Show();
  });
  for (QCheckBox* c : {ShowNameCB, ShowUnitsCB, AutoUpdateCB})
    connect(c, &QCheckBox::toggled, this, [this] {
      // toggled also fires when Show calls setChecked, so the flag is tested before anything runs.
      // Take comes before NameUnitsChanged because the model must hold the new check marks by
      // then.
      if (filling_) return;
      Take();
      model_.NameUnitsChanged();
      Show();
    });
  connect(FontBox, &QComboBox::activated, this, [this](int i) {
    MarkupEdit e = Selection();
    const std::string before = model_.Text;
    model_.ChooseFont(i, e);
    // SetText moves the focus to the text box, so it runs only if the choice altered the text.
    // Otherwise the focus stays where it is. The colour and size handlers follow the same rule.
    if (model_.Text != before) SetText(e);
    Show();
  });
  connect(ColorBox, &QComboBox::activated, this, [this](int i) {
    MarkupEdit e = Selection();
    const std::string before = model_.Text;
    model_.ChooseColor(i, e);
    if (model_.Text != before) SetText(e);
    Show();
  });
  connect(LegendBox, &QComboBox::activated, this, [this](int i) {
    model_.LegendIndex = i;
    // Picking a legend also sets the point link back to entry 0 of the curve list.
    model_.ChooseLink(0);
    Show();
  });
  connect(SizeV, &QLineEdit::editingFinished, this, [this] {
    // editingFinished comes on Enter and on loss of focus. The flag matters here because SetText
    // moves the focus itself and can set this signal off in the middle of an update.
    if (filling_ || model_.Several()) return;
    model_.SizeText = SizeV->text().toStdString();
    MarkupEdit e = Selection();
    const std::string before = model_.Text;
    model_.SizeLeft(e);
    if (model_.Text != before) SetText(e);
    Show();
  });
  connect(SizeUpDown, &QSpinBox::valueChanged, this, [this](int v) {
    // The model gets the box's total value, not the last step: going from 2 to 3 passes 3.
    if (filling_) return;
    model_.StepSize(v);
    Show();
  });
  connect(orient, &QButtonGroup::idClicked, this, [this] {
    Take();
    Show();
  });
  for (QSpinBox* s : {AngleSpin, PointSpin, OffsetXSpin, OffsetYSpin, FrameSpin})
    connect(s, &QSpinBox::valueChanged, this, [this] {
      if (!filling_) Take();
      Preview->update();
    });
  for (QCheckBox* c : {OpaqueCB, FrameCB})
    connect(c, &QCheckBox::toggled, this, [this] {
      if (!filling_) Take();
      Preview->update();
    });
  connect(EqualBox, &QComboBox::activated, this, [this] { Take(); });
  connect(PlotListBox, &QComboBox::activated, this, [this](int i) {
    // Take saves pending entries first; ChooseLink then changes the link, and Show sets the point
    // range for the new curve.
    Take();
    model_.ChooseLink(i);
    Show();
  });
  connect(OKBtn, &QPushButton::clicked, this, &TPlotTextDlg::OkClicked);
  connect(CancelBtn, &QPushButton::clicked, this, &TPlotTextDlg::reject);
  connect(ApplyBtn, &QPushButton::clicked, this, &TPlotTextDlg::ApplyClicked);
  connect(DeleteBtn, &QPushButton::clicked, this, &TPlotTextDlg::DeleteClicked);
  connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(HelpContext); });

  // The controls must be filled before the focus is placed: selectAll needs the text in the box,
  // and ValueBox gets its visibility here.
  Show();
  if (several) {
    SizeUpDown->setFocus();
  } else if (model_.Kind == TextItemKind::Text) {
    TextEdit->setFocus();
    TextEdit->selectAll();
  } else {
    ValueBox->setFocus();
  }
}

// Converts Qt's character positions to byte positions in the UTF-8 string the model uses. In a
// text of two Greek letters and "c", selecting the second letter is start 1, length 1 in the box,
// but SelStart 2, SelLength 2 here. With nothing selected, SelStart is the cursor and SelLength 0.
MarkupEdit TPlotTextDlg::Selection() const {
  const QString t = TextEdit->text();
  int start = TextEdit->hasSelectedText() ? TextEdit->selectionStart() : TextEdit->cursorPosition();
  int length = TextEdit->hasSelectedText() ? static_cast<int>(TextEdit->selectedText().size()) : 0;
  start = std::clamp(start, 0, static_cast<int>(t.size()));
  length = std::clamp(length, 0, static_cast<int>(t.size()) - start);
  MarkupEdit e;
  e.Text = t.toStdString();
  e.SelStart = static_cast<int>(t.left(start).toUtf8().size());
  e.SelLength = static_cast<int>(t.mid(start, length).toUtf8().size());
  return e;
}

// The way back from Selection: byte offsets become character positions by decoding the text before
// the selection and the selection itself. SelStart must not lie beyond the end of e.Text, or
// substr throws.
void TPlotTextDlg::SetText(const MarkupEdit& e) {
  // The old value is kept and put back at the end, so a call made while the flag is already up
  // does not lower it too early.
  const bool held = filling_;
  filling_ = true;
  const QString t = Q(e.Text);
  // setText moves the cursor and clears the undo history, so an unchanged text is left alone.
  if (TextEdit->text() != t) TextEdit->setText(t);
  const int start = static_cast<int>(QString::fromUtf8(e.Text.substr(0, static_cast<size_t>(e.SelStart))).size());
  const int length = static_cast<int>(
      QString::fromUtf8(e.Text.substr(static_cast<size_t>(e.SelStart), static_cast<size_t>(e.SelLength))).size());
  TextEdit->setFocus();
  if (length > 0)
    TextEdit->setSelection(start, length);
  else
    TextEdit->setCursorPosition(start);
  filling_ = held;
}

void TPlotTextDlg::mousePressEvent(QMouseEvent* e) {
  // A click on the background takes the focus from the boxes, which applies
  // a pending size.
  setFocus();
  TDlgForm::mousePressEvent(e);
}

void TPlotTextDlg::Markup(char code) {
  MarkupEdit e = Selection();
  model_.ToggleStyle(code, e);
  // A text item carries its style as markup in the text, so box and selection are refreshed. For a
  // variable or integral the style shows as a pressed button, which Show sets from the model.
  if (!model_.Several() && model_.Kind == TextItemKind::Text) SetText(e);
  Show();
}

void TPlotTextDlg::OpenSymbolGrid(int grid) {
  if (OpenGrid != nullptr) OpenGrid->close();
  OpenGrid = new SymbolGridPopup(grid, this);
  connect(OpenGrid, &SymbolGridPopup::cellChosen, this, &TPlotTextDlg::ActOnCell);
  connect(OpenGrid, &QObject::destroyed, this, [this] { OpenGrid = nullptr; });
  // Grids are numbered 1 to 3, the buttons 0 to 2; the clamp keeps a number outside that range
  // within the array.
  QToolButton* b = SymbolB[std::clamp(grid, 1, 3) - 1];
  // A popup is a window of its own, so the spot below the button's left edge has to be given in
  // screen coordinates.
  OpenGrid->move(b->mapToGlobal(QPoint(0, b->height())));
  OpenGrid->show();
}

void TPlotTextDlg::ActOnCell(int grid, int cell) {
  const SymbolCellResult r = ActOnSymbolCell(Selection(), grid, cell);
  // A non-zero message means the cell could not be applied: the user is told, and model and text
  // box stay as they were.
  if (r.MessageId != 0) {
    SetPlaceholder(1, r.Placeholder);
    Alert(LoadMessage(r.MessageId), kAlertError, false);
    return;
  }
  model_.Text = r.Edit.Text;
  model_.TextChanged();
  SetText(r.Edit);
  Show();
}

// Copies the model into the controls. Handlers call it after a change in the model, since one
// choice can affect several controls. It must run with filling_ up, because setChecked, setValue
// and setRange raise the same signals as the user does.
void TPlotTextDlg::Show() {
  const bool held = filling_;
  filling_ = true;
  const PlotTextDialogModel& m = model_;
  // Writing an equal text would still move the cursor, which would disturb the user at each
  // keystroke.
  if (TextEdit->text().toStdString() != m.Text) TextEdit->setText(Q(m.Text));
  const bool plain = m.Kind == TextItemKind::Text;
  // In an exclusive group setChecked(false) does not clear the checked button; it goes off when
  // another is checked. The group is right because one of the three calls passes true.
  TextRB->setChecked(plain);
  VariableRB->setChecked(m.Kind == TextItemKind::Variable);
  IntegralRB->setChecked(m.Kind == TextItemKind::Integral);
  ValueBox->setVisible(!plain);
  ShowNameCB->setVisible(!plain);
  ShowUnitsCB->setVisible(!plain);
  AutoUpdateCB->setVisible(m.Kind == TextItemKind::Variable);
  // The list is rebuilt on each call because it can change with the kind. The index is set last,
  // as clear() loses it.
  if (!plain) {
    ValueBox->clear();
    for (const std::string& s : m.ValueList()) ValueBox->addItem(Q(s));
    ValueBox->setCurrentIndex(m.ValueIndex);
  }
  ShowNameCB->setChecked(m.ShowName);
  ShowUnitsCB->setChecked(m.ShowUnits);
  AutoUpdateCB->setChecked(m.AutoUpdate);
  // A variable's text cannot be typed over; an integral's can, and its edits reach the model
  // through the textEdited handler.
  TextEdit->setReadOnly(m.Kind == TextItemKind::Variable);
  for (QToolButton* b : {SuperscriptB, SubscriptB, NewLineB}) b->setEnabled(plain);
  for (QToolButton* b : SymbolB) b->setEnabled(plain);
  BoldCB->setChecked(m.BoldCB);
  ItalicCB->setChecked(m.ItalicCB);
  UnderlineCB->setChecked(m.UnderlineCB);
  // setCheckable must come before setChecked, which has no effect on a button that is not
  // checkable. For text items the buttons act as plain push buttons.
  BoldButton->setCheckable(!plain);
  ItalicButton->setCheckable(!plain);
  UnderlineButton->setCheckable(!plain);
  BoldButton->setChecked(!plain && m.BoldOn);
  ItalicButton->setChecked(!plain && m.ItalicOn);
  UnderlineButton->setChecked(!plain && m.UnderlineOn);
  FontBox->setCurrentIndex(m.FontIndex);
  ColorBox->setCurrentIndex(m.ColorIndex);
  LegendBox->setCurrentIndex(std::clamp(m.LegendIndex, 0, LegendBox->count() - 1));
  if (SizeV->text().toStdString() != m.SizeText) SizeV->setText(Q(m.SizeText));
  SizeUpDown->setValue(m.ChgSize);
  HorizontalRB->setChecked(m.Orientation == kTextHorizontal);
  VerticalRB->setChecked(m.Orientation == kTextVertical);
  InclinedRB->setChecked(m.Orientation == kTextInclined);
  InclinedRB->setEnabled(m.InclinedEnabled);
  AngleSpin->setEnabled(m.InclinedEnabled && m.Orientation == kTextInclined);
  AngleSpin->setValue(m.Angle);
  OpaqueCB->setChecked(m.Opaque);
  FrameCB->setChecked(m.Frame);
  PlotListBox->setCurrentIndex(m.LinkCurve);
  // The range goes before the value, because a spin box cuts its value to the range it has. With
  // an old range of 1 to 3, a PointNo of 5 set first would end as 3. Without a linked curve 0 is
  // allowed too.
  PointSpin->setRange(m.LinkCurve > 0 ? 1 : 0, std::max(1, m.PointMax()));
  PointSpin->setValue(m.PointNo);
  PointSpin->setEnabled(m.LinkCurve > 0);
  OffsetXSpin->setEnabled(m.LinkCurve > 0);
  OffsetYSpin->setEnabled(m.LinkCurve > 0);
  OffsetXSpin->setValue(m.OffsetX);
  OffsetYSpin->setValue(m.OffsetY);
  EqualBox->setCurrentIndex(m.FrameEqual ? 0 : 1);
  FrameSpin->setValue(m.FrameNo);
  Preview->update();
  filling_ = held;
}

// Copies the controls into the model, the reverse of Show. Font, colour, legend, value, linked
// curve and size step are missing here because their own handlers pass them on at the moment of
// choice.
void TPlotTextDlg::Take() {
  if (filling_) return;
  PlotTextDialogModel& m = model_;
  // For a variable or integral the text is left as the model has it.
  if (m.Kind == TextItemKind::Text) m.Text = TextEdit->text().toStdString();
  m.ShowName = ShowNameCB->isChecked();
  m.ShowUnits = ShowUnitsCB->isChecked();
  m.AutoUpdate = AutoUpdateCB->isChecked();
  // With several items SizeV is read-only, so there is no typed size to fetch.
  if (!m.Several()) m.SizeText = SizeV->text().toStdString();
  m.Orientation = InclinedRB->isChecked() ? kTextInclined : VerticalRB->isChecked() ? kTextVertical : kTextHorizontal;
  m.Angle = AngleSpin->value();
  m.Opaque = OpaqueCB->isChecked();
  m.Frame = FrameCB->isChecked();
  m.PointNo = PointSpin->value();
  m.OffsetX = OffsetXSpin->value();
  m.OffsetY = OffsetYSpin->value();
  m.FrameNo = FrameSpin->value();
  m.FrameEqual = EqualBox->currentIndex() == 0;
  m.BoldCB = BoldCB->isChecked();
  m.ItalicCB = ItalicCB->isChecked();
  m.UnderlineCB = UnderlineCB->isChecked();
  Preview->update();
}

void TPlotTextDlg::OkClicked() {
  Take();
  // When the model refuses, the dialog stays open with the size selected, ready to be typed again.
  if (!model_.Ok()) {
    SizeV->setFocus();
    SizeV->selectAll();
    return;
  }
  accept();
}

void TPlotTextDlg::ApplyClicked() {
  Take();
  if (!model_.Apply()) {
    SizeV->setFocus();
    SizeV->selectAll();
    return;
  }
  // The dialog stays open after applying, so the controls are loaded again from whatever state the
  // model is now in.
  Show();
  TextEdit->setFocus();
}

void TPlotTextDlg::DeleteClicked() {
  model_.Delete();
  // Ends as accepted, not rejected, so that RunPlotTextDialog marks the document as changed and
  // Cancel is not called on the model.
  accept();
}

// Escape and the window's close button also arrive here through QDialog, so the model is told to
// cancel in those cases as well as for the Cancel button.
void TPlotTextDlg::reject() {
  model_.Cancel();
  TDlgForm::reject();
}

bool RunPlotTextDialog(QWidget* parent, PlotTab& tab, bool isNew, int textIndex, int newLeft, int newTop) {
  PlotTextDialogModel m(tab);
  m.isNew = isNew;
  // A given position counts only if both coordinates are zero or more; 40 and -1 together leave
  // PlaceNew false.
  m.PlaceNew = newLeft >= 0 && newTop >= 0;
  m.NewLeft = newLeft;
  m.NewTop = newTop;
  m.TextItemNo = textIndex;
  // The test for an empty list must stand before Curves[0] is read.
  m.is3DPointsPlot = tab.Is3D() && !tab.Curves.empty() && tab.Curves[0].YScale == 2;
  // Activate needs the fields above, and the dialog's constructor already reads the model through
  // Show, so it has to run between the two. If it fails, no dialog appears and the result is
  // false.
  if (!m.Activate()) return false;
  TPlotTextDlg d(m, parent);
  if (d.exec() != QDialog::Accepted) return false;
  const PlotText* t = m.Item();
  // The item can be null here, for instance after a deletion. The refresh is needed only for an
  // item tied to a data point and not to a legend.
  if (t != nullptr && t->PointNo >= 1 && t->LegendPlotNo < 0) RefreshHotWiredCurves(tab);
  MarkDocumentChanged();
  return true;
}

}  // namespace zor
