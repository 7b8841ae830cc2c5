/*
 * Lays live Qt widgets (combo boxes, sliders, check boxes, radio groups, navigation buttons and
 * one edit line) over the drawing of a Diagram window and keeps them in step with the diagram
 * model. The model is the source: Sync reads it and creates, updates, places or drops the widgets,
 * while user actions write to the model first and then ask for a new sync. SyncRunViews posts that
 * sync, so several requests in one event end in one pass over the views. The event filter carries
 * Tab, mouse presses, drags and window events to the view. The text being edited lives in one
 * DiagramEdit record shared by the views, so it is committed before focus or mode moves on.
 */
#include "diagram/ui/diagram_run.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <cmath>
#include <vector>

#include "analyses/solve_table.h"
#include "app/commands.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/ui/fonts.h"
#include "core/model.h"
#include "core/prefs.h"
#include "core/ui/plain_text.h"
#include "diagram/controls.h"
#include "diagram/input_browse.h"
#include "diagram/modes.h"
#include "diagram/movies.h"
#include "diagram/ui/diagram_buttons.h"
#include "diagram/ui/diagram_colors.h"
#include "diagram/ui/diagram_dropdown_mouse.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_rich_items.h"
#include "diagram/ui/diagram_scroll.h"
#include "equations/diagram_inputs.h"

namespace zor {
namespace {

// The run views of the Diagram windows, as long as their windows live.
std::vector<QPointer<DiagramRunView>> g_views;
// A sync of every view is pending (posted once per event).
bool g_syncPending = false;

// TabKey takes a widget carrying this property as a button stop, with the property's integer value
// as the button index handed to NextTabStop.
const char* kButtonProperty = "zorDiagramButton";

QColor FromTColor(uint32_t c) { return DiagramQColor(c, QApplication::palette()); }

// Variable numbers are 1-based, so 0 is refused here; Sync asks this before it reads the variable
// behind a slider.
bool ValidMain(int n) { return n >= 1 && n <= MainBlock().NVars(); }

bool IsInput(const DiagramTextRec& t) { return t.TextType == static_cast<uint8_t>(DiagTextType::inputvar); }

// A FontSize of 0 or less keeps the size of base. FontStyle is a set of bits, 1 bold, 2 italic and
// 4 underline, so 5 gives bold underlined text.
QFont ControlFont(const QFont& base, const DiagramControlRec& c) {
  QFont f = base;
  if (c.FontSize > 0) f.setPointSize(c.FontSize);
  f.setBold((c.FontStyle & 1) != 0);
  f.setItalic((c.FontStyle & 2) != 0);
  f.setUnderline((c.FontStyle & 4) != 0);
  return f;
}

// Draws one formatted entry as runs from (x, baseline).
int DrawRuns(QPainter& p, const QFont& base, int x, int baseline, const std::string& entry) {
  // Qt reports a point size of -1 for a font that was set in pixels; 9 stands in then, so the runs
  // still get a usable size.
  const double px = base.pointSizeF() > 0 ? base.pointSizeF() : 9;
  EntryRunOptions o;
  o.size = px;
  const int start = x;
  for (const EntryRun& r : FormattedEntryRuns(entry, o)) {
    QFont f = base;
    f.setPointSizeF(std::max(4.0, r.size));
    p.setFont(f);
    const QFontMetrics fm(f);
    const QString text = QString::fromStdString(r.text);
    // The rise is scaled from the run's own size to pixels by the font height: rise 4 at size 8 in
    // a font 16 pixels high lifts the text 8 pixels. The y axis points down, hence the
    // subtraction, and the lower bound of 1 keeps a zero size from dividing.
    const int y = baseline - static_cast<int>(std::lround(r.rise * fm.height() / std::max(1.0, r.size)));
    p.drawText(x, y, text);
    const int w = fm.horizontalAdvance(text);
    const int top = y - fm.ascent();
    const int mid = x + w / 2;
    // Dots grow with the text but never vanish: size 4 gives 0.5, rounded to 1, and size 12 gives
    // 1.5, rounded to 2.
    const int rad = std::max(1, static_cast<int>(std::lround(r.size / 8)));
    switch (r.accent) {
      case AccentKind::Bar: p.drawLine(x, top + 1, x + w, top + 1); break;
      case AccentKind::Hat:
        p.drawLine(mid - 3, top + 3, mid, top);
        p.drawLine(mid, top, mid + 3, top + 3);
        break;
      case AccentKind::Tilde: p.drawText(mid - fm.horizontalAdvance('~') / 2, top + fm.ascent() / 2, "~"); break;
      // The brush takes the pen's colour so that the dot comes out filled; the ellipse's outline
      // alone would leave it hollow.
      case AccentKind::Dot: p.setBrush(p.pen().color()); p.drawEllipse(QPoint(mid, top + rad), rad, rad); break;
      case AccentKind::DoubleDot:
        p.setBrush(p.pen().color());
        p.drawEllipse(QPoint(mid - 2 * rad, top + rad), rad, rad);
        p.drawEllipse(QPoint(mid + 2 * rad, top + rad), rad, rad);
        break;
      case AccentKind::None: break;
    }
    x += w;
  }
  p.setFont(base);
  return x - start + 2;
}

// A combo box whose closed face draws the chosen entry as runs too.
class EntryCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // Set again from the item on each sync. Both the closed box and the drop-down rows read it, so
  // the two faces of one list switch together.
  bool formatted = false;

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (!formatted) return QComboBox::paintEvent(e);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The style draws the frame and arrow here; with the text emptied it has no plain caption to
    // put under the runs drawn below.
    opt.currentText.clear();
    QPainter p(this);
    style()->drawComplexControl(QStyle::CC_ComboBox, &opt, &p, this);
    p.setPen(palette().text().color());
    const QFontMetrics fm(font());
    // This baseline centres the line in the box: with height 24, ascent 12 and descent 4 it is 16,
    // so the text fills 4 to 20.
    DrawRuns(p, font(), 4, (height() + fm.ascent() - fm.descent()) / 2, currentText().toStdString());
  }
};

// The drop-down entries of a "Format display" list, drawn as runs; the
// entries of any other list read as the closed box shows them ("alpha", not
// a Greek letter).
class EntryDelegate : public QStyledItemDelegate {
 public:
  // The combo is also the delegate's parent and deletes it, so combo_ needs no check for a combo
  // that has gone.
  explicit EntryDelegate(EntryCombo* combo) : QStyledItemDelegate(combo), combo_(combo) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!combo_->formatted) return QStyledItemDelegate::paint(p, option, index);
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    // DrawRuns changes the font and may change the brush, and the view paints its other rows with
    // the same painter, so its state is put back afterwards.
    p->save();
    if (o.state & QStyle::State_Selected) p->fillRect(o.rect, o.palette.highlight());
    else p->fillRect(o.rect, o.palette.base());
    p->setPen(o.state & QStyle::State_Selected ? o.palette.highlightedText().color() : o.palette.text().color());
    const QFontMetrics fm(o.font);
    DrawRuns(*p, o.font, o.rect.left() + 2, o.rect.top() + 2 + fm.ascent(), index.data().toString().toStdString());
    p->restore();
  }

 private:
  EntryCombo* combo_;
};

// Takes the first action with this object name below a top-level widget, at whatever depth;
// nullptr when there is none, which the caller has to test.
QAction* FindAction(const char* id) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (QAction* a = w->findChild<QAction*>(id)) return a;
  return nullptr;
}

// The caption of Options > Show/Hide Diagram Tool Bar follows the mode.
void UpdateModeCaption(bool editMode) {
  const char* caption = editMode ? "&Hide Diagram Tool Bar" : "&Show Diagram Tool Bar";
  // The registered entry is read-only here, so a copy gets the new caption and is added again
  // under the same id with its handler. A command without a handler is left alone. The menu's
  // action holds its own text and is changed separately below.
  if (const CommandSpec* c = Commands().Find(kCmdShowDiagramToolBar); c != nullptr && c->Handler) {
    CommandSpec spec = *c;
    spec.Caption = caption;
    Commands().Add(spec);
  }
  if (QAction* a = FindAction(kCmdShowDiagramToolBar)) a->setText(caption);
}

// The active window of the main form's MDI area counts when it is a Diagram. With some other
// window active, or no area to ask, the main Diagram is the answer; nullptr means there is no main
// Diagram at all.
TDiagramForm* FrontDiagramForm() {
  TDiagramForm* main = MainDiagramForm();
  if (main == nullptr) return nullptr;
  if (QMdiSubWindow* sub = main->Frame())
    if (QMdiArea* area = sub->mdiArea())
      if (QMdiSubWindow* active = area->activeSubWindow())
        if (auto* f = qobject_cast<TDiagramForm*>(active->widget())) return f;
  return main;
}

}  // namespace

// The form is the parent of both the view and the edit line, so they go when it goes. Filtering
// the form itself brings its presses, resizes, shows and hides to eventFilter.
DiagramRunView::DiagramRunView(TDiagramForm* form) : QObject(form), form_(form) {
  edit_ = new QLineEdit(form);
  edit_->setObjectName("DiagramEditBox");
  edit_->setFrame(true);
  edit_->hide();
  Filter(edit_);
  form->installEventFilter(this);
  // Qt sends textEdited for the user's typing and not for setText, so filling the line in OpenEdit
  // doesn't come through here. The shared record follows each change, which lets the text be
  // measured and committed from it.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    DiagramEditBox& box = DiagramEdit();
    box.Text = text.toStdString();
    if (InputTyped(box)) RedrawDiagramWindows();
    const QFontMetrics fm(edit_->font());
    edit_->resize(EditBoxWidthAfterKey(edit_->width(), fm.horizontalAdvance(text), fm.horizontalAdvance('G')),
                  edit_->height());
  });
  connect(edit_, &QLineEdit::returnPressed, this, [this] { CommitEdit(); });
  // The controls and the open edit box keep their places on the drawing.
  if (auto* bars = form->findChild<DiagramScrollBars*>(QString(), Qt::FindDirectChildrenOnly))
    connect(bars, &DiagramScrollBars::Scrolled, this, [this] {
      // Sync moves the controls but leaves an open edit line where it is, so PlaceEdit has to
      // follow it.
      Sync();
      SyncDiagramButtons(form_);
      if (edit_->isVisible()) PlaceEdit();
    });
  // The list holds guarded pointers and drops no entries; a destroyed view leaves a null one,
  // which is why the loops over g_views test isNull.
  g_views.emplace_back(this);
}

int DiagramRunView::WindowNo() const { return form_->DiagramWindowNo(); }

// The mode is asked for on each call and not kept in the view, so after a switch in one window the
// other views see the new mode without being told.
bool DiagramRunView::RunMode() const { return !DiagramWindowInEditMode(WindowNo()); }

// Calling this again for the same widget is harmless: Qt moves an installed filter to the front of
// the line and doesn't add it twice. TabKey relies on that.
void DiagramRunView::Filter(QWidget* w) { w->installEventFilter(this); }

// The key is the item's index in TextList. The result is nullptr both for an index without a
// control and for a control that was destroyed meanwhile.
QComboBox* DiagramRunView::DropDown(int item) const {
  auto it = combos_.find(item);
  return it == combos_.end() ? nullptr : it->second.data();
}
QSlider* DiagramRunView::Slider(int item) const {
  auto it = sliders_.find(item);
  return it == sliders_.end() ? nullptr : it->second.data();
}
// Check boxes and radio groups are keyed by their index in their own model lists, not in TextList,
// so the same number can stand in several maps.
QCheckBox* DiagramRunView::CheckBox(int index) const {
  auto it = checks_.find(index);
  return it == checks_.end() ? nullptr : it->second.data();
}
QGroupBox* DiagramRunView::RadioGroup(int index) const {
  auto it = radios_.find(index);
  return it == radios_.end() ? nullptr : it->second.data();
}

// Brings the widgets of this window in line with the model and can be run at any time. Controls
// still wanted are collected in new maps, reusing the widget already held under the same index;
// what is left in the old maps alone is deleted at the end. Model values are set with signals
// blocked, so a sync isn't taken for user input.
void DiagramRunView::Sync() {
  DiagramModel& m = TheDiagram();
  const int win = WindowNo();
  const bool run = RunMode();
  const QFontMetrics fm(form_->font());
  const QPoint scroll = form_->ScrollOffset();
  std::map<int, QPointer<QSlider>> sliders;
  std::map<int, QPointer<QComboBox>> combos;
  std::map<int, QPointer<QCheckBox>> checks;
  std::map<int, QPointer<QGroupBox>> radios;
  for (size_t k = 0; k < m.TextList.size(); ++k) {
    const int i = static_cast<int>(k);
    DiagramTextRec& t = m.TextList[k];
    if (t.WindowNo != win || !IsInput(t)) continue;
    // In edit mode hidden items are shown too, so that they can be selected and changed; hiding
    // takes effect in run mode.
    const bool shown = !run || !TextItemHidden(m, t);
    if (t.DropDown) {
      QPointer<QComboBox> c = DropDown(i);
      if (c.isNull()) {
        auto* combo = new EntryCombo(form_);
        combo->setObjectName(QString("DiagramDropDown%1").arg(i));
        combo->setItemDelegate(new EntryDelegate(combo));
        Filter(combo);
        // Qt sends activated for a choice made by the user, not for setCurrentIndex. The handler
        // keeps the item's index, not a reference into TextList, which could go stale when the
        // list changes.
        connect(combo, &QComboBox::activated, this, [this, i](int index) {
          if (!RunMode()) return;
          DropDownChanged(TheDiagram(), i, index);
          SyncRunViews();
        });
        c = combo;
      }
      static_cast<EntryCombo*>(c.data())->formatted = t.Justification > 0;
      {
        const QSignalBlocker block(c);
        // An entry lists its caption: the statements after "//" are what
        // choosing it runs, not what the list shows.
        QStringList items;
        for (const std::string& e : t.DropDown->Items) items << QString::fromStdString(DropDownCaption(e));
        QStringList now;
        for (int r = 0; r < c->count(); ++r) now << c->itemText(r);
        // The rows are rebuilt when a caption differs from the model and otherwise left alone, so
        // an ordinary sync doesn't disturb the list.
        if (now != items) {
          c->clear();
          c->addItems(items);
        }
        // This must come after the refill, because a combo that was empty makes its first added
        // row current by itself.
        c->setCurrentIndex(t.DropDownIndex);
      }
      // The item's own font, the one its drawing measures the entries in (the
      // frame drawn for the control has room for the widest entry in it).
      const QFont itemFont = SetupTextFont(t.FontNo, 1, t.SizeNo > 0 ? t.SizeNo : 10, t.StyleNo);
      if (c->font() != itemFont) c->setFont(itemFont);
      const QFontMetrics itemMetrics(itemFont);
      int widest = 0;
      for (const std::string& e : t.DropDown->Items)
        widest = std::max(widest, itemMetrics.horizontalAdvance(QString::fromStdString(DropDownCaption(e))));
      QPalette pal = c->palette();
      pal.setColor(QPalette::Text, FromTColor(t.TextColor));
      pal.setColor(QPalette::ButtonText, FromTColor(t.TextColor));
      pal.setColor(QPalette::Base, FromTColor(t.FillColor));
      c->setPalette(pal);
      // The control lies on the frame the drawing measured for it (the
      // selection frame then encloses it); before the first drawing it takes
      // its entries' width.
      QRect at(t.theRect.Left + t.VarNameWidth, t.theRect.Top, std::max(kDropDownMinWidth, widest + 28), kDropDownHeight);
      // The measured edges count when both are known and leave at least the minimum size. They lie
      // one past the frame while QRect's far edges are inclusive, hence the -1: Left 100,
      // VarNameWidth 40 and Right 240 give x from 140 to 239, a width of 100.
      if (t.theRect.Right != kUnmeasuredEdge && t.theRect.Bottom != kUnmeasuredEdge &&
          t.theRect.Right - at.left() >= kDropDownMinWidth && t.theRect.Bottom - at.top() >= kDropDownHeight)
        at.setCoords(at.left(), at.top(), t.theRect.Right - 1, t.theRect.Bottom - 1);
      // Item rectangles are in Diagram coordinates; taking off the scroll offset gives the place
      // in the window.
      c->setGeometry(at.translated(-scroll));
      // Enabled in edit mode too: its presses select and drag the item there.
      c->setFocusPolicy(run ? Qt::StrongFocus : Qt::NoFocus);
      c->setVisible(shown);
      combos[i] = c;
    } else if (t.Slider) {
      QPointer<QSlider> s = Slider(i);
      if (s.isNull()) {
        auto* slider = new QSlider(Qt::Horizontal, form_);
        slider->setObjectName(QString("DiagramSlider%1").arg(i));
        // The range is set before valueChanged is connected, so the adjustment of the starting
        // value can't reach the model as a move.
        slider->setRange(kSliderMin, kSliderMax);
        slider->setSingleStep(1);
        slider->setTickPosition(QSlider::NoTicks);
        Filter(slider);
        // During a drag each step updates the variable, the hint and this window, but the wider
        // update waits for the release. That keeps the drag light, and sliderReleased then does
        // the update once.
        connect(slider, &QSlider::valueChanged, this, [this, i, slider](int pos) {
          const std::string hint = SliderMoved(TheDiagram(), i, pos);
          SetTextToolTip(slider, QString::fromStdString(hint));
          if (!hint.empty() && slider->isSliderDown())
            ShowTextToolTip(slider->mapToGlobal(QPoint(slider->width() / 2, -20)), QString::fromStdString(hint), slider);
          form_->update();
          // A key or a click on the track moves it in one step, with no
          // release to follow: the input has changed as after a drag.
          if (!slider->isSliderDown()) {
            UpdateAfterDiagramInput();
            DiagramControls().RedrawAll();
          }
        });
        connect(slider, &QSlider::sliderReleased, this, [] {
          UpdateAfterDiagramInput();
          DiagramControls().RedrawAll();
        });
        s = slider;
      }
      double lower = 0, upper = 0;
      {
        // Without the blocker setValue would run the valueChanged handler, which would write the
        // slider's rounded position back over the exact value of the variable and start an update
        // from within the sync.
        const QSignalBlocker block(s);
        // When there are no usable limits or the variable number is out of range, the slider keeps
        // the position it has.
        if (SliderLimits(m, i, lower, upper) && ValidMain(t.VarNo))
          // The value the next calculation takes, also while a compilation
          // holds the variable cleared.
          s->setValue(SliderPosition(DiagramInputValue(MainBlock().Var(t.VarNo)), lower, upper));
      }
      // The slider lies below the item's text line: with Top 50 and a font height of 16 it starts
      // at 68. A width of 0 or less means 100 pixels.
      s->setGeometry(t.theRect.Left - scroll.x(), t.theRect.Top + fm.height() + 2 - scroll.y(),
                     t.Slider->Width > 0 ? t.Slider->Width : 100, 22);
      s->setEnabled(run);
      s->setVisible(shown);
      sliders[i] = s;
    }
  }
  for (size_t k = 0; k < m.CheckButtonList.size(); ++k) {
    const int i = static_cast<int>(k);
    const DiagramCheckBoxRec& c = m.CheckButtonList[k];
    if (c.WindowNo != win) continue;
    QPointer<QCheckBox> b = CheckBox(i);
    if (b.isNull()) {
      auto* box = new QCheckBox(form_);
      box->setObjectName(QString("DiagramCheckBox%1").arg(i));
      Filter(box);
      // The handler passes on the mode at the time of the click, not the one in force when the box
      // was made.
      connect(box, &QCheckBox::clicked, this, [this, i] {
        CheckBoxClicked(TheDiagram(), i, !RunMode());
        SyncRunViews();
      });
      b = box;
    }
    b->setText(QString::fromStdString(c.Caption));
    b->setFont(ControlFont(form_->font(), c));
    QPalette pal = b->palette();
    pal.setColor(QPalette::WindowText, FromTColor(c.FontColor));
    b->setPalette(pal);
    {
      const QSignalBlocker block(b);
      b->setChecked(c.Checked);
    }
    // The size depends on caption and font, so this comes after both are set; the model gives just
    // the top left corner.
    b->adjustSize();
    b->move(c.HoldLeft - scroll.x(), c.HoldTop - scroll.y());
    // In edit mode the window's editor takes the mouse: the box is selected,
    // dragged and opened there, never ticked.
    b->setAttribute(Qt::WA_TransparentForMouseEvents, !run);
    b->setVisible(!run || !DiagramControlHidden(c));
    checks[i] = b;
  }
  for (size_t k = 0; k < m.RadioGroupList.size(); ++k) {
    const int i = static_cast<int>(k);
    const DiagramRadioGroupRec& g = m.RadioGroupList[k];
    if (g.WindowNo != win) continue;
    QPointer<QGroupBox> box = RadioGroup(i);
    const int n = std::min<int>(static_cast<int>(g.Items.size()), kMaxRadioButtons);
    // A group whose number of buttons no longer fits is made anew. Its index stays in the new map,
    // so the clean-up below passes over it, and the old box has to be deleted here.
    if (!box.isNull() && box->findChildren<QRadioButton*>().size() != n) {
      box->deleteLater();
      box = nullptr;
    }
    if (box.isNull()) {
      auto* group = new QGroupBox(form_);
      group->setObjectName(QString("DiagramRadioGroup%1").arg(i));
      auto* grid = new QGridLayout(group);
      auto* buttons = new QButtonGroup(group);
      buttons->setExclusive(true);
      const int cols = std::max<int>(1, g.Columns);
      // Rows are rounded up and the buttons fill column by column: 5 items in 2 columns give 3
      // rows, and button 3 lands in row 0 of column 1. With no items rows can be 0, but then the
      // loop that divides by it doesn't run.
      const int rows = (n + cols - 1) / cols;
      for (int b = 0; b < n; ++b) {
        auto* r = new QRadioButton(group);
        Filter(r);
        // The id is the item's index, which idClicked hands back to RadioGroupClicked.
        buttons->addButton(r, b);
        grid->addWidget(r, b % rows, b / rows);
      }
      connect(buttons, &QButtonGroup::idClicked, this, [this, i](int b) {
        RadioGroupClicked(TheDiagram(), i, b, !RunMode());
        SyncRunViews();
      });
      Filter(group);
      box = group;
    }
    box->setTitle(QString::fromStdString(g.Caption));
    box->setFont(ControlFont(form_->font(), g));
    QPalette pal = box->palette();
    pal.setColor(QPalette::WindowText, FromTColor(g.FontColor));
    pal.setColor(QPalette::Window, FromTColor(g.Color));
    box->setPalette(pal);
    box->setAutoFillBackground(true);
    // The buttons come back in the order they were made, so position b belongs to item b.
    const QList<QRadioButton*> buttons = box->findChildren<QRadioButton*>();
    for (int b = 0; b < buttons.size() && b < n; ++b) {
      const QSignalBlocker block(buttons[b]);
      buttons[b]->setText(QString::fromStdString(g.Items[static_cast<size_t>(b)]));
      buttons[b]->setAutoExclusive(false);
      buttons[b]->setChecked(b == g.ItemIndex);
      buttons[b]->setAutoExclusive(true);
    }
    box->setGeometry(g.HoldLeft - scroll.x(), g.HoldTop - scroll.y(), g.Width > 0 ? g.Width : 150,
                     g.Height > 0 ? g.Height : 80);
    box->setAttribute(Qt::WA_TransparentForMouseEvents, !run);  // as for check boxes
    box->setVisible(!run || !DiagramControlHidden(g));
    radios[i] = box;
  }
  // Controls of items that are gone.
  auto drop = [](auto& old, const auto& kept) {
    // deleteLater leaves a control alive until control returns to the event loop, so one whose
    // event is still being handled isn't destroyed under it.
    for (auto& [i, w] : old)
      if (!kept.count(i) && !w.isNull()) w->deleteLater();
  };
  drop(sliders_, sliders);
  drop(combos_, combos);
  drop(checks_, checks);
  drop(radios_, radios);
  // The old maps are replaced after the clean-up, which needs them to find the controls without an
  // item.
  sliders_ = std::move(sliders);
  combos_ = std::move(combos);
  checks_ = std::move(checks);
  radios_ = std::move(radios);
  if (!run && edit_->isVisible()) edit_->hide();
  SyncNavigation();
  SyncRichTextItems(form_);
}

// ---- The in-place edit box ---------------------------------------------------

void DiagramRunView::PlaceEdit() {
  // The record is shared and its item number may be -1 or point past the end of a shortened list;
  // the edit line then stays where it is. The width comes from the record's text, not the line's,
  // so OpenEdit can place the line before filling it.
  const DiagramEditBox& box = DiagramEdit();
  const DiagramModel& m = TheDiagram();
  if (box.Item < 0 || static_cast<size_t>(box.Item) >= m.TextList.size()) return;
  const DiagramTextRec& t = m.TextList[static_cast<size_t>(box.Item)];
  const QFontMetrics fm(edit_->font());
  const QPoint scroll = form_->ScrollOffset();
  const EditBoxGeometry g = EditBoxPlace(t, RunMode(), fm.horizontalAdvance(QString::fromStdString(box.Text)),
                                         fm.height(), fm.horizontalAdvance(' '), scroll.x(), scroll.y());
  edit_->setGeometry(g.Left, g.Top, std::max(g.Width, 40), std::max(g.Height, fm.height() + 8));
}

void DiagramRunView::OpenEdit(int item) {
  DiagramEditBox& box = DiagramEdit();
  // LoadShow fills the record from the item and decides whether a box opens at all. The Tab
  // position is noted either way, so the next Tab goes on from this item even when nothing was
  // shown.
  LoadShow(TheDiagram(), box, item, !RunMode());
  focus_ = {TabStop::Input, item};
  if (!box.Visible) return;
  PlaceEdit();
  edit_->setText(QString::fromStdString(box.Text));
  edit_->show();
  edit_->raise();
  edit_->setFocus();
  edit_->selectAll();
}

// True means there was nothing to commit or UnloadHide took the value; callers stop what they were
// doing on false. The record is shared but the edit line belongs to this view, so its text is
// taken over just while it is visible here.
bool DiagramRunView::CommitEdit() {
  DiagramEditBox& box = DiagramEdit();
  if (box.Item < 0) return true;
  if (edit_->isVisible()) box.Text = edit_->text().toStdString();
  const bool ok = UnloadHide(TheDiagram(), box);
  if (!ok || box.Visible) {
    // Refused: the box stays open over its item with the text selected.
    PlaceEdit();
    edit_->show();
    edit_->setFocus();
    edit_->selectAll();
    return ok;
  }
  edit_->hide();
  form_->setFocus();
  RedrawDiagramWindows();
  return true;
}

// Gives the TextList index of the input under a window point, or -1. Where two overlap the earlier
// one in the list wins. Drop-downs are passed over because their own widget takes the mouse.
int DiagramRunView::InputAt(const QPoint& client) const {
  const QPoint p = client + form_->ScrollOffset();  // Diagram coordinates
  const DiagramModel& m = TheDiagram();
  const QFontMetrics fm(form_->font());
  for (size_t k = 0; k < m.TextList.size(); ++k) {
    const DiagramTextRec& t = m.TextList[k];
    if (t.WindowNo != WindowNo() || !IsInput(t) || t.DropDown || TextItemHidden(m, t)) continue;
    // The target spans name, value and units, with a short value counted as 20 pixels so that an
    // empty one can still be hit: name 40, value 5 and units 25 give 85, and 6 more for the
    // margin.
    const int w = std::max(fm.horizontalAdvance(QString::fromStdString(t.theText)), 20) + t.VarNameWidth + t.UnitsWidth;
    if (QRect(t.theRect.Left, t.theRect.Top, w + 6, fm.height() + 4).contains(p)) return static_cast<int>(k);
  }
  return -1;
}

// ---- Tab ---------------------------------------------------------------------

void DiagramRunView::TabKey() {
  // The remembered stop is just the starting guess. The focused button, the open box and then a
  // focused combo or slider replace it in turn, so Tab continues from where a mouse click has put
  // the focus.
  TabStop current = focus_;
  const DiagramEditBox& box = DiagramEdit();
  QWidget* focused = QApplication::focusWidget();
  auto* focusedButton = qobject_cast<DiagramPushButton*>(focused);
  if (focused != nullptr && focused->property(kButtonProperty).isValid())
    current = {TabStop::Button, focused->property(kButtonProperty).toInt()};
  else if (focusedButton != nullptr && focusedButton->parentWidget() == form_)
    current = {TabStop::Button, focusedButton->Index()};
  else if (box.Item >= 0 && box.Visible)
    current = {TabStop::Input, box.Item};
  for (auto& [i, c] : combos_)
    if (c == focused) current = {TabStop::Input, i};
  for (auto& [i, s] : sliders_)
    if (s == focused) current = {TabStop::Input, i};
  // A refused value keeps the user in the box, and the Tab goes nowhere. For a combo or slider
  // with no box open the commit is true at once.
  if (current.kind == TabStop::Input && !CommitEdit()) return;
  const TabStop next = NextTabStop(TheDiagram(), WindowNo(), current);
  focus_ = next;
  // Stays null when the next stop has no widget or its edit box didn't open; nothing is scrolled
  // then.
  QWidget* target = nullptr;
  if (next.kind == TabStop::Input) {
    // An input with its own control just takes the focus; one without gets the edit line opened
    // over it.
    if (QComboBox* c = DropDown(next.index)) target = c;
    else if (QSlider* s = Slider(next.index)) target = s;
    if (target != nullptr) target->setFocus();
    else {
      OpenEdit(next.index);
      if (edit_->isVisible()) target = edit_;
    }
  } else if (next.kind == TabStop::Button) {
    for (QWidget* w : form_->findChildren<QWidget*>())
      if (w->property(kButtonProperty).isValid() && w->property(kButtonProperty).toInt() == next.index) {
        target = w;
        break;
      }
    if (target == nullptr && (target = DiagramButtonWidget(form_, next.index)) != nullptr)
      Filter(target);  // its Tab comes here too
    if (target != nullptr) target->setFocus();
  }
  // A stop out of sight is scrolled into view.
  if (target != nullptr && !target->isHidden())
    if (auto* bars = form_->findChild<DiagramScrollBars*>(QString(), Qt::FindDirectChildrenOnly))
      bars->EnsureVisible(target->geometry().translated(form_->ScrollOffset()));
}

// ---- Modes ---------------------------------------------------------------------

void DiagramRunView::ToggleMode() {
  DiagramModel& m = TheDiagram();
  // Names the mode being entered: in run mode now, so edit mode next.
  const bool toEdit = RunMode();
  if (!toEdit) {
    // Leaving run mode: nothing to commit. Entering run mode: the box is closed.
  } else {
    // The typed value is taken while run mode still holds. The result isn't tested: a refused
    // value doesn't hold back the switch, and the loop below hides the box.
    CommitEdit();
  }
  // The context is gathered before the switch and so describes the window and the running tables
  // as they were in the old mode.
  ModeSwitchContext ctx;
  ctx.clientWidth = form_->width();
  ctx.clientHeight = form_->height();
  ctx.animationRunning = TableRunsBusy();
  ctx.movieShowsButtons = Movies().ShowsButtons(m);
  // The model must change mode before the steps below, since the rich-text items and the views
  // read the mode from it when they lay themselves out.
  SwitchMode(m, WindowNo(), toEdit ? DiagramMode::Edit : DiagramMode::Run, ctx);
  // The media player and the rich-text items follow the new mode.
  Movies().ModeSwitched(m, toEdit);
  // Every window of the Diagram changed mode, not only this one.
  for (TDiagramForm* f : OpenDiagramForms()) SwitchRichTextItems(f, toEdit);
  if (toEdit)
    for (const QPointer<DiagramRunView>& v : g_views)
      if (!v.isNull()) v->Edit()->hide();
  UpdateModeCaption(toEdit);
  SyncRunViews();
  RedrawDiagramWindows();
}

// ---- Child window navigation -------------------------------------------------------

void DiagramRunView::SyncNavigation() {
  // The main window (number 0) has no navigation buttons, nor has a child window without a
  // HotAreaWindows record. The buttons are made the first time a record is found and reused after
  // that.
  const int win = WindowNo();
  if (win == 0) return;
  HotAreaWindow* hw = nullptr;
  for (HotAreaWindow& w : TheDiagram().HotAreaWindows)
    if (w.DiagramWindowNo == win) hw = &w;
  if (hw == nullptr) return;
  if (home_ == nullptr) {
    home_ = new QPushButton(form_);
    home_->setObjectName("DiagramHomeButton");
    up_ = new QPushButton(form_);
    up_->setObjectName("DiagramUpButton");
    for (QPushButton* b : {home_, up_}) {
      Filter(b);
      connect(b, &QPushButton::clicked, this, [this, b] {
        // In edit mode a press on these buttons renames or drags them and is stopped in
        // eventFilter; the test here also covers a click made from the keyboard.
        if (RunMode()) NavigationPressed(b, b == home_);
      });
    }
  }
  for (QPushButton* b : {home_, up_}) b->setProperty(kFixedOnWindow, true);
  home_->setText(QString::fromStdString(hw->GotoCaption));
  up_->setText(QString::fromStdString(hw->UpCaption));
  const QFontMetrics fm(home_->font());
  const int h = 25;
  // A caption 60 pixels wide gives a button of 76, one of 30 pixels the least width of 50.
  const int hwid = std::max(50, fm.horizontalAdvance(home_->text()) + 16);
  const int uwid = std::max(50, fm.horizontalAdvance(up_->text()) + 16);
  const SmallRect& gr = hw->GotoDRect;
  const SmallRect& ur = hw->UpaLevelRect;
  // A button never dragged sits at the bottom right, clear of the window's
  // edges and of the other button; a dragged one stays.
  const int margin = 8, gap = 6;
  const int bottom = form_->height() - h - margin;
  // A Left of 0 means never dragged, which is why the end of a drag stores at least 1. In a form
  // 500 wide with buttons of 60 and 50, Home starts at 432 and Up at 376, ending 6 pixels short of
  // Home.
  if (gr.Left != 0) home_->setGeometry(gr.Left, gr.Top, std::max<int>(hwid, gr.Right - gr.Left), h);
  else home_->setGeometry(form_->width() - hwid - margin, bottom, hwid, h);
  if (ur.Left != 0) up_->setGeometry(ur.Left, ur.Top, std::max<int>(uwid, ur.Right - ur.Left), h);
  else up_->setGeometry(form_->width() - margin - hwid - gap - uwid, bottom, uwid, h);
  home_->setVisible(hw->GotoDBtnVisible);
  // Up leads to another child window: a window opened from the main window
  // has none to lead to.
  up_->setVisible(hw->GotoDBtnVisible && hw->InWindowNo != 0);
  home_->raise();
  up_->raise();
}

void DiagramRunView::NavigationPressed(QPushButton* b, bool home) {
  (void)b;
  // Home leads to window 0. Up looks for the hot area whose Form, an index into HotAreaWindows,
  // opens this window, and leads to the window that area lies in; with several such areas the last
  // one counts, and with none the target stays 0.
  const DiagramModel& m = TheDiagram();
  int target = 0;
  if (!home) {
    for (const HotAreaRec& h : m.HotAreaList)
      if (h.Form >= 0 && static_cast<size_t>(h.Form) < m.HotAreaWindows.size() &&
          m.HotAreaWindows[static_cast<size_t>(h.Form)].DiagramWindowNo == WindowNo())
        target = h.inWindowNo;
  }
  // The main window stands in when the target is this very window or can't be shown. The other
  // window is brought up before this one is hidden, and hiding it commits an open edit through the
  // Hide event.
  if (target == WindowNo() || ShowDiagramWindow(target) == nullptr) ShowDiagramWindow(0);
  form_->HideFromMainWindow();
}

bool DiagramRunView::eventFilter(QObject* watched, QEvent* e) {
  // Returning true stops an event here, so the watched widget never sees it; what breaks out of
  // the switch goes on as usual. Drop-downs are asked first, because their presses mean different
  // things in the two modes.
  const bool run = RunMode();
  for (auto& [i, c] : combos_)
    if (c == watched && DropDownMouseEvent(form_, c, i, e, run)) return true;
  switch (e->type()) {
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      // Taken before Qt's own focus handling, which would follow the order of the widgets and not
      // the stops of the Diagram.
      if (run && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)) {
        TabKey();
        return true;
      }
      if (watched == edit_ && k->key() == Qt::Key_Escape) {
        edit_->hide();
        return true;
      }
      break;
    }
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(e);
      // A "Browse for filename" input: a press in its box asks for the file.
      if (watched == edit_ && run && BrowsesForFileName(TheDiagram(), DiagramEdit())) {
        if (BrowseForInputFile(TheDiagram(), DiagramEdit())) {
          edit_->hide();
          form_->setFocus();
          RedrawDiagramWindows();
        }
        // The press is used up whether or not a file was taken, so it doesn't also move the caret
        // in the box.
        return true;
      }
      if (watched == form_ && run && me->button() == Qt::LeftButton) {
        const int i = InputAt(me->position().toPoint());
        if (i >= 0) {
          // Moving to another input commits the open one first; if its value is refused, the press
          // is dropped and the box stays open. A press on the item already open skips the commit.
          if (DiagramEdit().Item != i && !CommitEdit()) return true;
          OpenEdit(i);
          return true;
        }
        // A press beside the inputs closes the open box and then still reaches the form.
        if (DiagramEdit().Item >= 0) CommitEdit();
      }
      auto* nav = qobject_cast<QPushButton*>(watched);
      if (nav != nullptr && (nav == home_ || nav == up_) && !run) {
        // In edit mode a right press asks for a new caption, stores it in the window's record and
        // lays the buttons out again to fit. With DistributableMode set it starts a drag like the
        // other buttons.
        if (me->button() == Qt::RightButton && !DistributableMode) {
          const bool isHome = nav == home_;
          bool ok = false;
          const QString caption = QInputDialog::getText(
              form_, QString::fromStdString(LoadMessage(isHome ? kMsgEnterHomeCaption : kMsgEnterUpLevelCaption)),
              QString::fromStdString(LoadMessage(kMsgCaptionLabel)), QLineEdit::Normal, nav->text(), &ok);
          if (ok) {
            for (HotAreaWindow& w : TheDiagram().HotAreaWindows)
              if (w.DiagramWindowNo == WindowNo()) (isHome ? w.GotoCaption : w.UpCaption) = caption.toStdString();
            SyncNavigation();
          }
          return true;
        }
        // The press is kept from the button, which therefore neither goes down nor sends a click
        // at the end of the drag.
        dragging_ = nav;
        dragStart_ = me->globalPosition().toPoint();
        return true;
      }
      break;
    }
    case QEvent::MouseMove:
      if (dragging_ != nullptr && watched == dragging_) {
        auto* me = static_cast<QMouseEvent*>(e);
        // Screen coordinates are used because the button moves under the pointer, which would
        // upset positions relative to it. Each move adds the step since the last one and starts
        // again from there.
        const QPoint now = me->globalPosition().toPoint();
        dragging_->move(dragging_->pos() + now - dragStart_);
        dragStart_ = now;
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (dragging_ != nullptr && watched == dragging_) {
        const QRect r = dragging_->geometry();
        // Left is kept at 1 or more, since 0 would read as never dragged and send the button back
        // to the corner. The far edges are stored one past the button: left 0 with width 60
        // becomes 1 to 61.
        const SmallRect place{static_cast<int16_t>(std::max(1, r.left())), static_cast<int16_t>(r.top()),
                              static_cast<int16_t>(std::max(1, r.left()) + r.width()),
                              static_cast<int16_t>(r.bottom() + 1)};
        for (HotAreaWindow& w : TheDiagram().HotAreaWindows)
          if (w.DiagramWindowNo == WindowNo()) (dragging_ == home_ ? w.GotoDRect : w.UpaLevelRect) = place;
        dragging_ = nullptr;
        form_->update();
        return true;
      }
      break;
    case QEvent::FocusIn:
      for (auto& [i, c] : combos_)
        if (c == watched && static_cast<size_t>(i) < TheDiagram().TextList.size()) {
          // The entries may have changed since the list was filled, so they are read again as the
          // combo gets the focus, and the views follow when they differ.
          if (RefreshDropDownEntries(TheDiagram().TextList[static_cast<size_t>(i)])) SyncRunViews();
        }
      break;
    case QEvent::Resize:
      // Buttons that were never dragged are placed from the form's size and have to move with its
      // corner.
      if (watched == form_) SyncNavigation();
      break;
    case QEvent::Show:
      if (watched == form_) {
        // The window is activated in the model before the sync, so the controls are set from the
        // state this leaves behind.
        const ActivationReport r = ActivateDiagramWindow(TheDiagram(), WindowNo());
        (void)r;
        Sync();
      }
      break;
    case QEvent::Hide:
      // A window may be hidden with its box still open; committing here keeps the typed value from
      // being left behind in the shared record.
      if (watched == form_) CommitEdit();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, e);
}

// ---- The program's views ------------------------------------------------------------

DiagramRunView* AttachRunView(TDiagramForm* form) {
  // A form has one view, found again as its direct child, so repeated calls don't add a second
  // event filter or a second edit line.
  if (auto* v = form->findChild<DiagramRunView*>(QString(), Qt::FindDirectChildrenOnly)) return v;
  return new DiagramRunView(form);
}

void SyncRunViews() {
  if (g_syncPending) return;
  g_syncPending = true;
  // After the event being handled: a control may be the one that asked.
  QTimer::singleShot(0, [] {
    // Cleared before the work starts, so a request made during these syncs posts another round and
    // isn't lost.
    g_syncPending = false;
    // Whatever showed or hid the tool bars (the mode switch, Ctrl+Shift+D),
    // the Options menu names what its item will do next.
    UpdateModeCaption(TheDiagram().Settings.ToolBarVisible);
    for (const QPointer<DiagramRunView>& v : g_views)
      if (!v.isNull()) v->Sync();
  });
}

bool CommitDiagramEditBox() {
  bool ok = true;
  // A refusal doesn't end the loop: the remaining views still commit, and the result is false if
  // one of them refused.
  for (const QPointer<DiagramRunView>& v : g_views)
    if (!v.isNull() && !v->CommitEdit()) ok = false;
  return ok;
}

void RegisterDiagramModeCommand() {
  CommandSpec spec;
  spec.Id = kCmdShowDiagramToolBar;
  spec.Caption = TheDiagram().Settings.ToolBarVisible ? "&Hide Diagram Tool Bar" : "&Show Diagram Tool Bar";
  // The window is looked up when the command runs, not when it is registered, so the switch starts
  // from the Diagram in front at that moment. Without a main Diagram the command does nothing.
  spec.Handler = [] {
    if (TDiagramForm* f = FrontDiagramForm()) AttachRunView(f)->ToggleMode();
  };
  Commands().Add(spec);
}

}  // namespace zor
