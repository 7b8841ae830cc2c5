/*
 * Adds editing to the Diagram windows: one controller per window filters the events of its form,
 * tool bar and tool buttons and turns them into selection, drags, drawing, dialogs and clipboard
 * traffic. A press goes to the active drawing tool, else to a control being placed, else to the
 * mouse tracker, whose answer picks a menu, a dialog or a drag. Edits act on the model from
 * TheDiagram() and mostly end in Changed(), which refreshes buttons, windows, overlay and status
 * text. The Edit menu finds the controller in front through a map keyed by form.
 */
#include "diagram/ui/diagram_edit.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgGenerator>
#include <QToolButton>
#include <map>

#include "app/child_commands.h"
#include "app/edit_menu_rules.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/text_query.h"
#include "core/textutil.h"
#include "core/ui/plain_text.h"
#include "core/window_slots.h"
#include "diagram/clip_streams.h"
#include "diagram/draw/diagram_draw.h"
#include "diagram/editing.h"
#include "diagram/grouping.h"
#include "diagram/ui/diagram_control_dialogs.h"
#include "diagram/ui/diagram_buttons.h"
#include "diagram/ui/diagram_edit_dialogs.h"
#include "diagram/ui/diagram_export.h"
#include "diagram/ui/diagram_find_ui.h"
#include "diagram/ui/diagram_item_dialogs.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_palette_place.h"
#include "equations/save_dialogs.h"
#include "plots/tools/plot_tool_dialogs.h"
#include "plots/ui/align_dialog.h"
#include "plots/ui/plot_tools.h"
#include "plots/ui/qpainter_plot_canvas.h"
#include "reports/print/line_printer.h"

namespace zor {

namespace {

// The controllers of the open Diagram windows (the Edit menu reaches the one
// in front); an entry leaves with its window.
std::map<const TDiagramForm*, DiagramEditController*> g_controllers;  // one per Diagram window
// Set on activation, focus or a press, and cleared when that window's controller goes. The first
// controller made fills it too, so a window that has not been touched yet can still be found.
TDiagramForm* g_current = nullptr;  // the Diagram window worked in last
// May stay empty: Paste then asks nothing and prefers a picture to text.
PasteFormatChooser g_pasteFormat;   // installed by the program

DiagramKeys KeysOf(Qt::KeyboardModifiers m) {
  return {(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0, (m & Qt::AltModifier) != 0};
}

// Red is in the low byte, then green, then blue: 0x00FF8000 gives red 0, green 128, blue 255. The
// top byte is ignored, so it cannot make the colour transparent.
QColor Stored(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Handles four numbers apart share a cursor, since they pull along the same line: Box1 and Box5 on
// one diagonal, Box4 and Box8 sideways. A part not listed here gets the closed hand, the sign of a
// move rather than a resize.
Qt::CursorShape CursorFor(ObjectPart part) {
  switch (part) {
    case ObjectPart::Corner1:
    case ObjectPart::Corner2:
    case ObjectPart::PolyLinePt: return Qt::SizeAllCursor;
    case ObjectPart::Box1:
    case ObjectPart::Box5: return Qt::SizeFDiagCursor;
    case ObjectPart::Box2:
    case ObjectPart::Box6: return Qt::SizeVerCursor;
    case ObjectPart::Box3:
    case ObjectPart::Box7: return Qt::SizeBDiagCursor;
    case ObjectPart::Box4:
    case ObjectPart::Box8: return Qt::SizeHorCursor;
    default: return Qt::ClosedHandCursor;
  }
}

// Answers a reference into the model, so what the callers write (the grid, the tool bar's place)
// goes straight into the document's settings. Do not hold it across a change of HotAreaWindows.
DiagramSettings& SettingsOf(DiagramModel& m, int windowNo) {
  for (HotAreaWindow& w : m.HotAreaWindows)
    if (windowNo != 0 && w.DiagramWindowNo == windowNo) return w.Settings;
  // Window 0, and a number that no hot area window carries, use the model's own settings.
  return m.Settings;
}

// What a double click found, for the item dialogs.
struct DiagramItemRef {
  enum class Kind : uint8_t { None, Group, Text, Object, HotArea, SelectedTexts } kind = Kind::None;
  // Its meaning follows kind: a place in the list of that kind of item, the first selected text
  // for SelectedTexts, and for None the number of the Diagram window itself.
  int index = -1;
};

// The item dialogs of the Diagram open here for the item a double click (or
// a menu's Properties) found; answers whether a dialog opened.
bool OpenItemDialogFor(TDiagramForm* form, const DiagramItemRef& item) {
  const int windowNo = form->DiagramWindowNo();
  bool opened = true;
  switch (item.kind) {
    case DiagramItemRef::Kind::Group: RunGroupDialog(form, item.index); break;
    case DiagramItemRef::Kind::Text: RunTextItemDialog(form, windowNo, item.index); break;
    // The first selected text in item.index is not passed on: -1 stands for the selection as a
    // whole instead of one text.
    case DiagramItemRef::Kind::SelectedTexts: RunTextItemDialog(form, windowNo, -1); break;
    case DiagramItemRef::Kind::HotArea: RunHotAreaDialog(form, item.index); break;
    case DiagramItemRef::Kind::Object:
      opened = OpenDiagramItemDialog(form, {DiagramHitKind::Object, item.index}, false) != ItemDialog::None;
      break;
    case DiagramItemRef::Kind::None: opened = RunChildWindowDialog(form, item.index); break;
  }
  // Runs whatever the answer was, so a dialog that changed something while open and was then
  // cancelled leaves no stale picture on screen.
  RedrawDiagramWindows();
  return opened;
}

// The Edit menu's commands for the Diagram window in front.
class DiagramCommands : public ChildWindowCommands {
 public:
  // Counts afresh on each call, taking just the items whose WindowNo is that of the window in
  // front. With no Diagram window the default answers are returned.
  ChildEditQueries Queries() const override {
    ChildEditQueries q;
    TDiagramForm* f = CurrentDiagramForm();
    if (f == nullptr) return q;
    const DiagramModel& m = TheDiagram();
    const int w = f->DiagramWindowNo();
    for (const DiagramTextRec& t : m.TextList)
      if (t.WindowNo == w) {
        q.diagramHasItems = true;
        q.diagramTexts += t.Selected;
      }
    int nObj = 0;
    bool rich = false;
    for (const DiagramObject& o : m.ObjectList)
      if (o.Rec.WindowNo == w) {
        q.diagramHasItems = true;
        if (o.Rec.Selected) {
          ++nObj;
          // Overwritten by each selected object, so it describes the last one. That is enough
          // because it counts only when nObj is 1: with a line and then a rich text selected, rich
          // is true but nObj is 2, and the answer is false.
          rich = o.Rec.ObjectType == static_cast<uint8_t>(PlotObjectKind::RichText);
        }
      }
    q.diagramObjects = nObj;
    q.singleRichTextSelected = nObj == 1 && rich;
    q.diagramButtons = NButtonsSelected(m, w);
    q.diagramCheckBoxes = NCheckBoxesSelected(m, w);
    q.diagramRadioGroups = NRadioGroupsSelected(m, w);
    for (const DiagramCheckBoxRec& c : m.CheckButtonList) q.diagramHasItems |= c.WindowNo == w;
    for (const DiagramRadioGroupRec& r : m.RadioGroupList) q.diagramHasItems |= r.WindowNo == w;
    q.diagramEditMode = DiagramWindowInEditMode(w);
    // There is one backup to go back to, so undo depends on its presence and on the window being
    // in edit mode.
    q.canUndo = q.diagramEditMode && m.Backup.has_value();
    q.diagramFindCount = static_cast<int>(DiagramFindResults().Items().size());
    q.diagramFindIndex = DiagramFindResults().Index();
    return q;
  }
  // Looked up for each command, because the window in front may change between two of them. It is
  // null when that window has no controller, hence the test in the callers.
  static DiagramEditController* Front() { return DiagramEditing(CurrentDiagramForm()); }
  void Cut() override {
    if (auto* c = Front()) c->Cut();
  }
  // With headers (Ctrl+H) the Diagram window is saved as a picture.
  void Copy(bool withHeaders) override {
    if (auto* c = Front()) withHeaders ? c->SaveWindowPicture() : c->Copy();
  }
  void Paste() override {
    if (auto* c = Front()) c->Paste();
  }
  void Delete() override {
    if (auto* c = Front()) c->Delete();
  }
  void Undo() override {
    if (auto* c = Front()) c->Undo();
  }
  // Redo keeps no state of its own: it makes the same call as Undo, and the result is whatever
  // UndoDiagram then restores.
  void Redo() override { Undo(); }
  void SelectAll() override {
    if (auto* c = Front()) c->SelectAll();
  }
  void Find() override { FindDiagramVariable(); }
  void FindNext() override { FindNextInDiagram(); }
};
DiagramCommands g_commands;  // installed for the Diagram's slot while its main window exists

// Puts the overlay above the window's other child widgets (the buttons among
// them) and the tool bar above the overlay, unless they are there already.
void StackOverlayAndBar(QWidget* form, QWidget* overlay, QWidget* bar) {
  // Qt keeps child widgets in stacking order with the topmost last, so the walk goes backwards and
  // stops once it has the two uppermost widgets.
  QWidget* top = nullptr;
  QWidget* below = nullptr;
  const QObjectList& kids = form->children();
  for (auto it = kids.crbegin(); it != kids.crend() && below == nullptr; ++it) {
    auto* w = qobject_cast<QWidget*>(*it);
    // Menus and dialogs are children of the form as well, but are windows of their own and cover
    // nothing inside it. If they were counted, the menus from BuildMenus could look like the top
    // widget and force a raise at each paint.
    if (w == nullptr || w->isWindow()) continue;
    (top == nullptr ? top : below) = w;
  }
  // This is called from the form's paint event, and a raise causes new painting. With the order
  // button, overlay, bar nothing is done; with overlay, bar, button both are raised once and the
  // next paint finds them in place.
  if (top == bar && below == overlay) return;
  // The overlay goes first so that the bar, raised after it, ends on top.
  overlay->raise();
  bar->raise();
}

}  // namespace

// Paints what the editor leaves to the view over the window: the selection
// frames of texts and controls, the rubber band, a new hot area's frame and
// the shape a drawing tool is making.
class DiagramEditOverlay : public QWidget {
 public:
  DiagramEditOverlay(DiagramEditController* c, QWidget* parent) : QWidget(parent), c_(c) {
    // The overlay covers the whole window. Without this it would take the presses that the form's
    // event filter and the buttons beneath are waiting for.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  // Two kinds of coordinates meet here. Rectangles from the model and from mouse_ are in diagram
  // coordinates and have the scroll offset subtracted; the points of a control being placed and of
  // a drawing tool are already client points and are drawn as they are.
  void paintEvent(QPaintEvent*) override {
    if (!c_->EditMode()) return;
    QPainter p(this);
    const QPoint s = c_->Scroll();
    const DiagramModel& m = TheDiagram();
    const int w = c_->form_->DiagramWindowNo();
    // Draws just outside the item, green for a member of a group and red otherwise. QRect includes
    // both its corners and drawRect adds one more pixel: for an item from 10,20 to 50,40 without
    // scrolling, the lines run at x 9 and 51 and at y 19 and 41.
    auto frame = [&](const CanvasRect& r, bool grouped) {
      p.setPen(QPen(grouped ? Qt::darkGreen : Qt::red, 1));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRect(QPoint(r.left - 1 - s.x(), r.top - 1 - s.y()), QPoint(r.right - s.x(), r.bottom - s.y())));
    };
    // A text whose right edge still holds kUnmeasuredEdge has no real extent yet, so a frame round
    // it would be meaningless.
    for (const DiagramTextRec& t : m.TextList)
      if (t.WindowNo == w && t.Selected && t.theRect.Right != kUnmeasuredEdge) frame(TextRect(t), t.inGroup >= 0);
    for (const DiagramButtonRec& b : m.ButtonList)
      if (b.WindowNo == w && b.Selected) frame(ButtonRect(b), b.inGroup >= 0);
    for (const DiagramCheckBoxRec& cb : m.CheckButtonList)
      if (cb.WindowNo == w && cb.Selected) frame(ControlRect(cb), cb.inGroup >= 0);
    for (const DiagramRadioGroupRec& r : m.RadioGroupList)
      if (r.WindowNo == w && r.Selected) frame(ControlRect(r), r.inGroup >= 0);
    const DiagramDrag d = c_->mouse_.Drag();
    if (d == DiagramDrag::Band || d == DiagramDrag::HotArea) {
      const CanvasRect r = c_->mouse_.Frame();
      p.setPen(QPen(d == DiagramDrag::HotArea ? Qt::blue : Qt::black, 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRect(QPoint(r.left - s.x(), r.top - s.y()), QPoint(r.right - s.x(), r.bottom - s.y())));
    }
    // Unlike the band above, right and bottom are taken here as lying just past the picture, so
    // one is subtracted from each before the inclusive QRect is built.
    if (d == DiagramDrag::Background) {
      const CanvasRect r = c_->mouse_.PictureFrame();
      p.setPen(QPen(Qt::black, 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRect(QPoint(r.left - s.x(), r.top - s.y()), QPoint(r.right - 1 - s.x(), r.bottom - 1 - s.y())));
    }
    // The drag may run up or to the left, which gives corners in the wrong order; normalized()
    // swaps them.
    if (c_->placeDragging_) {
      p.setPen(QPen(Qt::black, 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRect(c_->placeFrom_, c_->placeTo_).normalized());
    }
    // A tool that is chosen but has had no first press is not in the Drawing state and shows
    // nothing.
    if (const DiagramShapeTool* t = c_->tool_.get(); t != nullptr && t->State() == EntryState::Drawing) {
      const PlotObject& look = t->Look();
      p.setPen(QPen(Stored(look.LineColor), 1));
      p.setBrush(Qt::NoBrush);
      const QPoint a(t->Start().x, t->Start().y), b(t->End().x, t->End().y);
      switch (t->Tool()) {
        case DiagramTool::Line: p.drawLine(a, b); break;
        case DiagramTool::Rectangle: p.drawRect(QRect(a, b).normalized()); break;
        case DiagramTool::Ellipse: p.drawEllipse(QRect(a, b).normalized()); break;
        default: {
          // The fixed vertices are joined first, then a line follows the pointer from the last
          // anchor. With no vertex or just one, the loop does not run.
          const std::vector<PixelPoint> v = t->Vertices();
          for (size_t i = 1; i < v.size(); ++i) p.drawLine(v[i - 1].x, v[i - 1].y, v[i].x, v[i].y);
          p.drawLine(t->Anchor().x, t->Anchor().y, t->Pointer().x, t->Pointer().y);
          // The dot marks the first point, the one to click to close the polygon.
          if (t->Tool() == DiagramTool::Polygon) {
            p.setBrush(Qt::black);
            p.drawEllipse(QPoint(t->Start().x, t->Start().y), 3, 3);
          }
        }
      }
    }
  }

 private:
  // Not owned: the controller and the overlay are both children of the form.
  DiagramEditController* c_;
};

// ---- Set-up ----

void InstallPasteFormatChooser(PasteFormatChooser chooser) { g_pasteFormat = std::move(chooser); }

// The form becomes the QObject parent and so owns the controller. The tool bar and the overlay
// have to exist before Changed() can run, since it uses both without a test; entering the
// controller in the map comes last, when it is ready to be found.
DiagramEditController::DiagramEditController(TDiagramForm* form)
    : QObject(form), form_(form), mouse_(TheDiagram(), sel_, form->DiagramWindowNo()) {
  form_->setFocusPolicy(Qt::StrongFocus);
  // Moves with no button down are needed as well, for the cursor over hot areas and for the status
  // text.
  form_->setMouseTracking(true);
  form_->installEventFilter(this);
  overlay_ = new DiagramEditOverlay(this, form_);
  overlay_->setGeometry(form_->rect());
  BuildToolBar();
  BuildMenus();
  g_controllers[form_] = this;
  if (g_current == nullptr) g_current = form_;
  // The Edit menu's commands are installed once, by the main window, whose number is 0. They look
  // up the window in front themselves, so they serve the hot area windows too.
  if (form_->DiagramWindowNo() == 0) InstallChildCommands(kSlotDiagram, &g_commands);
}

// Takes the window out of the map and out of g_current, so that later commands do not reach a dead
// form. The command slot is emptied only while it still holds g_commands; commands installed by
// someone else stay.
DiagramEditController::~DiagramEditController() {
  g_controllers.erase(form_);
  if (g_current == form_) g_current = nullptr;
  if (form_->DiagramWindowNo() == 0 && ChildCommands(kSlotDiagram) == &g_commands)
    InstallChildCommands(kSlotDiagram, nullptr);
}

// May be called again for the same form: the second call returns the controller made by the first.
// The form deletes it, so the caller must not.
DiagramEditController* InstallDiagramEditing(TDiagramForm* form) {
  if (DiagramEditController* c = DiagramEditing(form)) return c;
  // The item dialogs' "Resize window" is this window's zoom dialog.
  SetDiagramResizeHandler([](TDiagramForm* f) {
    // The handler is set again for each new window, which does no harm as it captures nothing and
    // finds the controller from the form it is given.
    if (DiagramEditController* c = DiagramEditing(f)) c->Resize();
  });
  return new DiagramEditController(form);
}

// A form that was not set up, or null, is simply not in the map and gives null.
DiagramEditController* DiagramEditing(const TDiagramForm* form) {
  auto it = g_controllers.find(form);
  return it == g_controllers.end() ? nullptr : it->second;
}

namespace {

// The pictures of the palette's tools: the drawing tools as the Plot
// window shows them, the Diagram's own tools drawn here.
QIcon ToolIcon(DiagramToolButton t) {
  switch (t) {
    case DiagramToolButton::Line: return PlotToolIcon(PlotToolButton::Line);
    case DiagramToolButton::PolyLine: return PlotToolIcon(PlotToolButton::Polyline);
    case DiagramToolButton::Polygon: return PlotToolIcon(PlotToolButton::Polygon);
    case DiagramToolButton::Rectangle: return PlotToolIcon(PlotToolButton::Box);
    case DiagramToolButton::Ellipse: return PlotToolIcon(PlotToolButton::Ellipse);
    case DiagramToolButton::Align: return PlotToolIcon(PlotToolButton::Align);
    case DiagramToolButton::Text: return PlotToolIcon(PlotToolButton::Text);
    default: break;
  }
  // Tools that share an icon with the Plot window have returned by now. The rest are drawn on a
  // transparent 22 by 22 pixmap; a tool without a case below would get an empty icon.
  QPixmap pm(22, 22);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.4));
  switch (t) {
    case DiagramToolButton::Grid:
      p.setPen(QPen(Qt::gray, 1));
      // Gives lines at 4, 11 and 18, three in each direction.
      for (int k = 4; k <= 18; k += 7) {
        p.drawLine(k, 3, k, 19);
        p.drawLine(3, k, 19, k);
      }
      break;
    case DiagramToolButton::Group:
    case DiagramToolButton::Ungroup:
      p.setBrush(QColor(80, 140, 220));
      p.drawRect(4, 4, 8, 7);
      p.setBrush(QColor(240, 180, 60));
      p.drawEllipse(10, 10, 8, 8);
      p.setBrush(Qt::NoBrush);
      // The two icons share the same pair of shapes and differ in the dashed mark: a frame round
      // both for Group, a stroke across them for Ungroup.
      p.setPen(QPen(t == DiagramToolButton::Group ? Qt::darkGreen : Qt::darkRed, 1, Qt::DashLine));
      if (t == DiagramToolButton::Group) {
        p.drawRect(2, 2, 18, 18);
      } else {
        p.drawLine(3, 19, 19, 3);
      }
      break;
    case DiagramToolButton::Palette: {
      p.setBrush(QColor(235, 215, 170));
      p.drawEllipse(2, 4, 18, 14);
      // Colours and places are paired by position, and the loop below counts to four, so both
      // arrays must keep that length.
      const QColor dabs[] = {Qt::red, Qt::blue, QColor(0, 160, 0), QColor(240, 200, 0)};
      const QPoint at[] = {{6, 8}, {11, 7}, {15, 10}, {8, 13}};
      p.setPen(Qt::NoPen);
      for (int k = 0; k < 4; ++k) {
        p.setBrush(dabs[k]);
        p.drawEllipse(at[k], 2, 2);
      }
      break;
    }
    case DiagramToolButton::CheckBox:
      p.setBrush(Qt::white);
      p.drawRect(4, 4, 14, 14);
      p.setPen(QPen(Qt::black, 2));
      p.drawPolyline(QPolygon({QPoint(7, 11), QPoint(10, 15), QPoint(16, 6)}));
      break;
    case DiagramToolButton::RadioGroup:
      p.setBrush(Qt::white);
      p.drawEllipse(3, 3, 8, 8);
      p.drawEllipse(3, 12, 8, 8);
      p.setBrush(Qt::black);
      p.drawEllipse(5, 5, 4, 4);
      p.drawLine(13, 7, 19, 7);
      p.drawLine(13, 16, 19, 16);
      break;
    default: break;
  }
  return QIcon(pm);
}

}  // namespace

// Tries the active frame, then the window worked in last, then the main window. The result can
// still be null, so callers test it.
TDiagramForm* CurrentDiagramForm() {
  // The Diagram window whose frame is active is the one in front, whether or
  // not its activation has reached the window yet.
  for (const auto& [form, controller] : g_controllers) {
    QMdiSubWindow* sub = form->Frame();
    if (sub != nullptr && sub->isVisible() && sub->mdiArea() != nullptr && sub->mdiArea()->activeSubWindow() == sub)
      return const_cast<TDiagramForm*>(form);
  }
  return g_current != nullptr ? g_current : MainDiagramForm();
}

QPoint DiagramEditController::Scroll() const { return form_->ScrollOffset(); }

// Made anew for each use, so that the window number and the edit mode in it are those of the
// moment.
DiagramWindowRef DiagramEditController::Ref() { return {TheDiagram(), sel_, form_->DiagramWindowNo(), EditMode()}; }

// With the window scrolled by 100,40, client point 10,5 is diagram point 110,45. Code that goes
// the other way subtracts Scroll().
CanvasPoint DiagramEditController::ToDiagram(QPoint c) const { return {c.x() + Scroll().x(), c.y() + Scroll().y()}; }

bool DiagramEditController::EditMode() const { return DiagramWindowInEditMode(form_->DiagramWindowNo()); }

// Finds the button by the object name BuildToolBar gave it, "tool" and the number of the enum
// value. A tool without a row in the table there gives null, which the callers do not test for, so
// a row must not be dropped while its button is still asked for here.
QToolButton* DiagramEditController::ToolButton(DiagramToolButton b) const {
  return toolBar_->findChild<QToolButton*>(QString("tool%1").arg(static_cast<int>(b)));
}

void DiagramEditController::BuildToolBar() {
  toolBar_ = new QFrame(form_);
  toolBar_->setFrameShape(QFrame::Panel);
  toolBar_->setFrameShadow(QFrame::Raised);
  toolBar_->setAutoFillBackground(true);
  toolBar_->installEventFilter(this);
  auto* grid = new QGridLayout(toolBar_);
  grid->setContentsMargins(3, 8, 3, 3);
  grid->setSpacing(1);
  struct Def {
    DiagramToolButton b;
    const char* text;
    const char* tip;
    bool checkable;
  };
  // The order of the rows is the order on the bar, two to a line: Align, at index 5, lands in row
  // 2, column 1. A checkable tool can stay down while it works; Group, Ungroup and the two
  // controls just act on a click.
  const Def defs[] = {
      {DiagramToolButton::Line, "Line", "Add/edit line", true},
      {DiagramToolButton::PolyLine, "Poly", "Add/edit polyline.  Terminate with a double-click. ", true},
      {DiagramToolButton::Polygon, "Pgon", "Add/edit polygon.  Terminate by clicking on the first point.  ", true},
      {DiagramToolButton::Rectangle, "Rect", "Add/edit rectangle ", true},
      {DiagramToolButton::Ellipse, "Oval", "Add/edit ellipse", true},
      {DiagramToolButton::Align, "Align", "Align", true},
      {DiagramToolButton::Grid, "Grid", "Show the drawing grid", true},
      {DiagramToolButton::Group, "Grp", "Group", false},
      {DiagramToolButton::Ungroup, "Ungr", "Ungroup", false},
      {DiagramToolButton::Text, "Text", "Add/edit text", true},
      {DiagramToolButton::Palette, "Pal", "Access Palette", true},
      {DiagramToolButton::CheckBox, "Chk", "Add/edit Checkbox", false},
      {DiagramToolButton::RadioGroup, "Radio", "Add/edit Radio Group", false},
  };
  int i = 0;
  for (const Def& d : defs) {
    auto* b = new QToolButton(toolBar_);
    b->setObjectName(QString("tool%1").arg(static_cast<int>(d.b)));
    b->setText(d.text);
    b->setIcon(ToolIcon(d.b));
    b->setIconSize(QSize(18, 18));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SetTextToolTip(b, d.tip);
    b->setCheckable(d.checkable);
    b->setFixedSize(26, 22);
    // The filter is there for the right button, which does not produce a clicked signal; see the
    // repeat mode in eventFilter.
    b->installEventFilter(this);
    grid->addWidget(b, i / 2, i % 2);
    ++i;
    // A copy for the lambda below, which lives as long as the button. The table and d are gone
    // when this method returns, so capturing d by reference would leave it dangling.
    const DiagramToolButton which = d.b;
    // Qt flips a checkable button before it sends clicked. Only the grid wants that new state; the
    // other checkable tools set or clear their button themselves, which is why a second click on
    // an active tool leaves it down.
    connect(b, &QToolButton::clicked, this, [this, which](bool checked) {
      switch (which) {
        case DiagramToolButton::Line: StartTool(DiagramTool::Line); break;
        case DiagramToolButton::PolyLine: StartTool(DiagramTool::PolyLine); break;
        case DiagramToolButton::Polygon: StartTool(DiagramTool::Polygon); break;
        case DiagramToolButton::Rectangle: StartTool(DiagramTool::Rectangle); break;
        case DiagramToolButton::Ellipse: StartTool(DiagramTool::Ellipse); break;
        case DiagramToolButton::Align: Align(); break;
        case DiagramToolButton::Grid: ToggleGrid(checked); break;
        case DiagramToolButton::Group: Group(); break;
        case DiagramToolButton::Ungroup: Ungroup(); break;
        case DiagramToolButton::Text: TextTool(); break;
        case DiagramToolButton::Palette: PaletteTool(); break;
        case DiagramToolButton::CheckBox: StartControlTool(DiagramControlTool::CheckBox); break;
        case DiagramToolButton::RadioGroup: StartControlTool(DiagramControlTool::RadioGroup); break;
      }
    });
  }
  // The push-button tools (Calculate, plot, save, load, help, link, print,
  // movie) follow the drawing tools.
  AddDiagramButtonTools(toolBar_, form_);
  // The bar is sized after its last button is in and before it is placed.
  toolBar_->adjustSize();
  if (EditMode()) PlaceEditPalette(form_, toolBar_);
  toolBar_->setVisible(EditMode());
  UpdateToolbarButtons();
}

// The menus are built once and reused. PrepareObjectMenu finds entries by their text, so a caption
// changed here must be changed there too.
void DiagramEditController::BuildMenus() {
  objectMenu_ = new QMenu(form_);
  auto add = [this](QMenu* menu, const char* text, auto fn) {
    QAction* a = menu->addAction(text);
    connect(a, &QAction::triggered, this, fn);
    return a;
  };
  // By the time the entry is chosen the pointer is over the menu, so the place of the press is
  // used. It is kept in diagram coordinates while DoubleClick wants client ones: 110,45 with a
  // scroll of 100,40 becomes 10,5.
  add(objectMenu_, "Properties", [this] { DoubleClick(QPoint(mouse_.LastClickPt().x, mouse_.LastClickPt().y) - Scroll(), true); });
  objectMenu_->addSeparator();
  add(objectMenu_, "Cut", [this] { Cut(); });
  add(objectMenu_, "Copy", [this] { Copy(); });
  objectMenu_->addSeparator();
  add(objectMenu_, "Move Forward", [this] { ChangeOrder(DrawOrder::Forward); });
  add(objectMenu_, "Move to Front", [this] { ChangeOrder(DrawOrder::ToFront); });
  add(objectMenu_, "Move Backward", [this] { ChangeOrder(DrawOrder::Backward); });
  add(objectMenu_, "Move to Back", [this] { ChangeOrder(DrawOrder::ToBack); });
  objectMenu_->addSeparator();
  add(objectMenu_, "Ungroup", [this] { Ungroup(); });
  objectMenu_->addSeparator();
  add(objectMenu_, "Add Point", [this] {
    if (DiagramAddPoint(Ref())) Changed();
  });
  add(objectMenu_, "Delete Point", [this] {
    if (DiagramDeletePoint(Ref())) Changed();
  });
  objectMenu_->addSeparator();
  // Qt flips the check mark when the entry is chosen, but the mark has no say in the result:
  // PrepareObjectMenu sets it from the state of the picture before the menu is shown again.
  add(objectMenu_, "Flip Horizontal", [this] {
    if (FlipSelectedPicture(Ref(), true)) Changed();
  })->setCheckable(true);
  add(objectMenu_, "Flip Vertical", [this] {
    if (FlipSelectedPicture(Ref(), false)) Changed();
  })->setCheckable(true);
  add(objectMenu_, "Rotate", [this] {
    if (RotateSelectedPicture(Ref())) Changed();
  });
  objectMenu_->addSeparator();
  add(objectMenu_, "Save Diagram...", [this] { SaveWindowPicture(); });
  // The selected object's number is read when the entry is chosen, not when the menu is built.
  // SaveObjectGif turns away a number outside the list.
  add(objectMenu_, "Save Object as GIF...", [this] { SaveObjectGif(sel_.SelectedObjectNo); });
  groupMenu_ = new QMenu(form_);
  add(groupMenu_, "Properties", [this] { DoubleClick(QPoint(mouse_.LastClickPt().x, mouse_.LastClickPt().y) - Scroll(), true); });
  add(groupMenu_, "Cut", [this] { Cut(); });
  add(groupMenu_, "Copy", [this] { Copy(); });
  add(groupMenu_, "Group", [this] { Group(); });
  add(groupMenu_, "Ungroup", [this] { Ungroup(); });
  childMenu_ = new QMenu(form_);
  add(childMenu_, "Properties", [this] {
    // Kind None with the window's number as index is the way to ask for the dialog of the child
    // window itself.
    OpenItemDialogFor(form_, {DiagramItemRef::Kind::None, form_->DiagramWindowNo()});
  });
  add(childMenu_, "Resize window", [this] { Resize(); });
  childMenu_->addSeparator();
  add(childMenu_, "Clear Window", [this] { ClearWindow(); });
  windowMenu_ = new QMenu(form_);
  add(windowMenu_, "Resize window", [this] { Resize(); });
  windowMenu_->addSeparator();
  add(windowMenu_, "Clear Window", [this] { ClearWindow(); });
}

// Must run before the menu pops up. The lookup by caption gives null for a text no entry has, and
// the result is used untested, so the captions here and in BuildMenus have to match exactly.
void DiagramEditController::PrepareObjectMenu(const DiagramMenuState& s) {
  auto act = [](QMenu* m, const char* text) -> QAction* {
    for (QAction* a : m->actions())
      if (a->text() == text) return a;
    return nullptr;
  };
  act(objectMenu_, "Ungroup")->setEnabled(s.Ungroup);
  act(objectMenu_, "Add Point")->setEnabled(s.AddPoint);
  act(objectMenu_, "Delete Point")->setEnabled(s.DeletePoint);
  act(objectMenu_, "Flip Horizontal")->setEnabled(s.FlipH);
  act(objectMenu_, "Flip Horizontal")->setChecked(s.FlipHChecked);
  act(objectMenu_, "Flip Vertical")->setEnabled(s.FlipV);
  act(objectMenu_, "Flip Vertical")->setChecked(s.FlipVChecked);
  act(objectMenu_, "Rotate")->setEnabled(s.Rotate);
  act(groupMenu_, "Group")->setEnabled(s.Group);
  act(groupMenu_, "Ungroup")->setEnabled(s.Ungroup);
}

void DiagramEditController::SaveWindowPicture() {
  FileDialogRequest r;
  r.Save = true;
  r.Title = "Save Diagram Window";
  r.Filter = "JPEG (*.jpg)|*.jpg|Bitmap (*.bmp)|*.bmp";
  r.DefaultExt = "jpg";
  const FileDialogAnswer a = AskSaveDialog(r);
  // An empty path means that the user cancelled, and nothing is written.
  if (a.Path.empty()) return;
  SaveDiagramPictureAs(form_->DiagramWindowNo(), a.Path);
}

void DiagramEditController::SaveObjectGif(int objectIndex) {
  const DiagramModel& m = TheDiagram();
  if (objectIndex < 0 || static_cast<size_t>(objectIndex) >= m.ObjectList.size()) return;
  FileDialogRequest r;
  r.Save = true;
  r.Title = "Save Object as GIF";
  r.Filter = "GIF (*.gif)|*.gif";
  r.DefaultExt = "gif";
  const FileDialogAnswer a = AskSaveDialog(r);
  if (a.Path.empty()) return;
  if (!MakeObjectGif(m, objectIndex, a.Path)) Alert("The picture could not be written to " + a.Path + ".", kAlertError, true);
}

void FindDiagramVariable() {
  std::string name;
  if (!TextQueries().AskText("Find Variables", "Enter the name of the variable that you wish to locate", name)) return;
  FindInDiagram(name);
}

// Enables the buttons that need a selection and shows the stored grid setting on the Grid button,
// so the button is right after an undo as well. setChecked does not send clicked, so ToggleGrid
// and its dialog are not started by this.
void DiagramEditController::UpdateToolbarButtons() {
  const DiagramToolEnablement e = ToolEnablement(CountSelection(TheDiagram(), form_->DiagramWindowNo()));
  ToolButton(DiagramToolButton::Align)->setEnabled(e.Align);
  ToolButton(DiagramToolButton::Group)->setEnabled(e.Group);
  ToolButton(DiagramToolButton::Ungroup)->setEnabled(e.Ungroup);
  ToolButton(DiagramToolButton::Grid)->setChecked(SettingsOf(TheDiagram(), form_->DiagramWindowNo()).DrawGrid);
}

// The common last step of an edit. It refreshes what is shown but does not mark the document as
// changed: where the called editing function does not see to that, the caller has to. The status
// text is renewed only in edit mode and once a move has given pointer_ a place; a negative x means
// there is none.
void DiagramEditController::Changed() {
  UpdateToolbarButtons();
  RedrawDiagramWindows();
  overlay_->update();
  // A change (a dialog's above all) may rename what lies under the pointer.
  // The place is the pointer's last one in the window: the dialog that took
  // the mouse (and sent the window a Leave) leaves the pointer where it was.
  if (EditMode() && pointer_.x() >= 0) form_->SetStatusText(2, StatusAt(pointer_, false));
}

std::string DiagramEditController::StatusAt(QPoint c, bool ctrlShift) {
  DiagramModel& m = TheDiagram();
  const CanvasPoint p = ToDiagram(c);
  // A hot area wins over the items beneath it. Only when the point is in none is the item there
  // described.
  const int hot = InHotArea(m, form_->DiagramWindowNo(), p, ctrlShift);
  return hot >= 0 ? " Active area for child " + m.HotAreaList[static_cast<size_t>(hot)].Name
                  : DescribeItemAt(m, form_->DiagramWindowNo(), p);
}

// ---- Events ----

bool DiagramEditController::eventFilter(QObject* watched, QEvent* e) {
  // Three kinds of objects are watched: the tool bar, its buttons and the form. Returning true
  // keeps the event from its receiver.
  if (watched == toolBar_) {
    // The tool bar is dragged by its own surface.
    auto* me = static_cast<QMouseEvent*>(e);
    if (e->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
      movingToolBar_ = true;
      PaletteMovedByUser(toolBar_);
      // The grab point, in the bar's own coordinates, is kept for the whole drag so that the bar
      // does not jump to put its corner under the pointer.
      toolBarGrab_ = me->position().toPoint();
      UnselectAll(Ref());
      Changed();
      return true;
    }
    if (e->type() == QEvent::MouseMove && movingToolBar_) {
      // With the bar at 20,30, a grab at 5,3 and the pointer now at 15,13 in the bar, the parent
      // point is 35,43 and the new corner is 30,40.
      QPoint to = toolBar_->mapToParent(me->position().toPoint()) - toolBarGrab_;
      // Keeps the bar from leaving the window at the left or the top.
      to = QPoint(std::max(0, to.x()), std::max(0, to.y()));
      toolBar_->move(to);
      // The place goes into the settings of this window, so each window has its own. The fields
      // there are 16 bits wide, hence the casts.
      SmallRect& r = SettingsOf(TheDiagram(), form_->DiagramWindowNo()).ToolBar;
      r = {static_cast<int16_t>(to.x()), static_cast<int16_t>(to.y()), static_cast<int16_t>(to.x() + toolBar_->width()),
           static_cast<int16_t>(to.y() + toolBar_->height())};
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) movingToolBar_ = false;
    return false;
  }
  if (watched != form_) {
    // A right press on the line, polyline or polygon tool starts repeat mode.
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
      // The buttons are told apart by the object names from BuildToolBar. The press is passed on
      // in any case; a left click arrives through the clicked signal instead.
      const QString name = watched->objectName();
      if (name == QString("tool%1").arg(static_cast<int>(DiagramToolButton::Line))) StartTool(DiagramTool::Line, true);
      if (name == QString("tool%1").arg(static_cast<int>(DiagramToolButton::PolyLine)))
        StartTool(DiagramTool::PolyLine, true);
      if (name == QString("tool%1").arg(static_cast<int>(DiagramToolButton::Polygon)))
        StartTool(DiagramTool::Polygon, true);
    }
    return false;
  }
  switch (e->type()) {
    case QEvent::Resize:
      // The overlay is not in a layout and has to follow the form's size by hand, or marks outside
      // its old area would be cut off.
      overlay_->setGeometry(form_->rect());
      if (toolBar_->isVisible()) PlaceEditPalette(form_, toolBar_);
      break;
    case QEvent::Paint:
      // Each paint compares the bar with the current mode, so a switch between edit and run mode
      // takes effect at the window's next repaint without a signal to the controller.
      if (toolBar_->isVisible() != EditMode()) {
        if (EditMode()) PlaceEditPalette(form_, toolBar_);  // where it covers no item
        toolBar_->setVisible(EditMode());
      }
      // The overlay is painted with the window; a raise repaints what it
      // raises, so it happens only when another widget has come on top.
      StackOverlayAndBar(form_, overlay_, toolBar_);
      break;
    case QEvent::WindowActivate:
    case QEvent::FocusIn: g_current = form_; break;
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(e);
      // Nothing is edited while a print job draws the Diagram.
      if (ActivePrintJob() != nullptr) return EditMode();
      g_current = form_;
      // An active drawing tool comes before a control being placed, and both before ordinary
      // selection. Each takes the press whole, so nothing is selected while something is being
      // drawn.
      if (tool_) {
        ToolPress(me);
        return true;
      }
      if (placing_ != DiagramControlTool::None) {
        ControlPress(me);
        return true;
      }
      // Read before the press is handled, so that an edit-mode press is kept from the form even if
      // the handling changes the mode. In run mode the press is kept only when it hit a hot area.
      const bool edit = EditMode();
      MousePress(me);
      return edit || mouse_.HotArea() >= 0;
    }
    case QEvent::MouseMove:
      MouseMove(static_cast<QMouseEvent*>(e));
      return EditMode();
    case QEvent::MouseButtonRelease:
      if (placing_ != DiagramControlTool::None) {
        ControlRelease(static_cast<QMouseEvent*>(e));
        return true;
      }
      // In run mode the release belongs to the form, unless a tool is still active and waits for
      // it.
      if (!EditMode() && !tool_) return false;
      MouseRelease(static_cast<QMouseEvent*>(e));
      return true;
    case QEvent::MouseButtonDblClick: {
      if (tool_ || placing_ != DiagramControlTool::None) {
        // The second press of a double click: the polyline ends at its release.
        return true;
      }
      if (!EditMode()) return false;
      auto* me = static_cast<QMouseEvent*>(e);
      if (me->button() == Qt::LeftButton) DoubleClick(me->position().toPoint(), false);
      return true;
    }
    case QEvent::KeyPress: return KeyPress(static_cast<QKeyEvent*>(e));
    case QEvent::KeyRelease: KeyRelease(static_cast<QKeyEvent*>(e)); break;
    default: break;
  }
  return false;
}

void DiagramEditController::MousePress(QMouseEvent* e) {
  // Window number and size are handed over anew at each press, as the window may have been resized
  // since the last one.
  mouse_.SetWindowNo(form_->DiagramWindowNo());
  mouse_.SetClientSize(form_->width(), form_->height());
  const bool right = e->button() == Qt::RightButton;
  // The tracker decides what the press means and updates its own state; the switch below carries
  // out what needs widgets, such as menus, dialogs and cursors.
  const PressAction a = mouse_.Press(ToDiagram(e->position().toPoint()), right, KeysOf(e->modifiers()),
                                     static_cast<int64_t>(e->timestamp()), EditMode());
  // Without the focus the arrow keys, Delete and Escape would not reach this window.
  if (EditMode()) form_->setFocus(Qt::MouseFocusReason);
  switch (a) {
    case PressAction::ObjectMenu:
    case PressAction::GroupMenu: ShowMenu(a, e->globalPosition().toPoint()); break;
    case PressAction::DoubleClick: DoubleClick(e->position().toPoint(), true); break;
    case PressAction::ControlDialog: EditControl(mouse_.PressedControl()); break;
    case PressAction::OpenHotArea: {
      DiagramModel& m = TheDiagram();
      HotAreaRec& h = m.HotAreaList[static_cast<size_t>(mouse_.HotArea())];
      // Form is the place of the area's window in HotAreaWindows. A negative or outdated number
      // opens nothing.
      if (h.Form >= 0 && static_cast<size_t>(h.Form) < m.HotAreaWindows.size()) {
        HotAreaWindow& win = m.HotAreaWindows[static_cast<size_t>(h.Form)];
        // Notes from which window the area was clicked, before its own window is shown.
        win.InWindowNo = form_->DiagramWindowNo();
        ShowDiagramWindow(win.DiagramWindowNo);
      }
      break;
    }
    case PressAction::Dragging:
      if (mouse_.Drag() == DiagramDrag::Items || mouse_.Drag() == DiagramDrag::Controls)
        form_->setCursor(CursorFor(mouse_.PressedPart()));
      break;
    default: break;
  }
  Changed();
}

// The same order as for a press: the tool, the control being placed, a running drag, and last
// plain hovering. The tool and the placing get client points; the tracker gets diagram points.
void DiagramEditController::MouseMove(QMouseEvent* e) {
  const QPoint c = e->position().toPoint();
  if (tool_) {
    tool_->Move({c.x(), c.y()}, (e->modifiers() & Qt::ShiftModifier) != 0);
    overlay_->update();
    return;
  }
  if (placeDragging_) {
    placeTo_ = c;
    overlay_->update();
    return;
  }
  if (!EditMode()) return;
  const CanvasPoint p = ToDiagram(c);
  if (mouse_.Drag() != DiagramDrag::None) {
    mouse_.Move(p, KeysOf(e->modifiers()), static_cast<int64_t>(e->timestamp()));
    // Dragged items and controls change what the windows draw. The other drags show just a frame,
    // for which the overlay is enough.
    if (mouse_.Drag() == DiagramDrag::Items || mouse_.Drag() == DiagramDrag::Controls) RedrawDiagramWindows();
    overlay_->update();
    return;
  }
  DiagramModel& m = TheDiagram();
  const bool ctrlShift = (e->modifiers() & Qt::ControlModifier) && (e->modifiers() & Qt::ShiftModifier);
  const int hot = InHotArea(m, form_->DiagramWindowNo(), p, ctrlShift);
  form_->setCursor(hot >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  form_->SetStatusText(0, " Cursor: " + std::to_string(p.x) + ", " + std::to_string(p.y));
  // Remembered for Changed(), which names what lies here again after an edit. Moves during a drag
  // do not get this far.
  pointer_ = c;
  form_->SetStatusText(2, StatusAt(c, ctrlShift));
}

void DiagramEditController::MouseRelease(QMouseEvent* e) {
  const QPoint c = e->position().toPoint();
  if (tool_) {
    const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
    // The tool hears about the right button through its press alone. After a release it may go on,
    // as a polyline does between two points, so it is dropped only when it reports Finished or
    // Cancelled.
    if (e->button() == Qt::LeftButton) tool_->Release({c.x(), c.y()}, shift, static_cast<int64_t>(e->timestamp()));
    if (tool_->State() == EntryState::Finished || tool_->State() == EntryState::Cancelled) ToolFinished();
    Changed();
    return;
  }
  // The index of a newly made hot area, or negative when the drag made none.
  const int made = mouse_.Release(ToDiagram(c), KeysOf(e->modifiers()), static_cast<int64_t>(e->timestamp()));
  if (made >= 0) {
    // A new hot area: its window is made now, hidden until the area is clicked.
    const HotAreaRec& h = TheDiagram().HotAreaList[static_cast<size_t>(made)];
    if (h.Form >= 0) HotAreaForm(TheDiagram().HotAreaWindows[static_cast<size_t>(h.Form)].DiagramWindowNo);
  }
  form_->setCursor(Qt::ArrowCursor);
  Changed();
}

// Looks for the dialog to open, from the most specific place outward: a control, a group, a text,
// an object, a hot area with Ctrl and Shift, then the selected texts. If none is found, the window
// itself answers. It also serves a right press and the menus' Properties, marked by
// fromRightClick.
void DiagramEditController::DoubleClick(QPoint client, bool fromRightClick) {
  DiagramWindowRef w = Ref();
  const CanvasPoint p = ToDiagram(client);
  // Asked from the keyboard because a call from a menu entry has no mouse event to take the keys
  // from.
  const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
  const bool ctrlShift = (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier);
  // Check boxes and radio groups lie over the drawing: they answer first.
  if (const DiagramControlHit hit = CheckOrRadioAt(w.m, w.windowNo, p); hit.kind != PSelectType::pNone) {
    EditControl(hit);
    // Set for a true double click alone; calls from a menu or a right press leave it as it was.
    if (!fromRightClick) sel_.IsDblClick = true;
    Changed();
    return;
  }
  DiagramItemRef item;
  // The group is tried before its members, so a double click on a grouped text opens the group's
  // dialog and not the text's.
  if (const int g = GroupAtClick(w, p); g >= 0) {
    item = {DiagramItemRef::Kind::Group, g};
  } else if (!ctrlShift) {
    const DiagramModel& m = w.m;
    // Stops at the first match, so where two texts overlap the one earlier in the list is opened.
    // Objects are tried only when no text was hit.
    for (size_t i = 0; i < m.TextList.size() && item.kind == DiagramItemRef::Kind::None; ++i)
      if (m.TextList[i].WindowNo == w.windowNo && InRect(TextRect(m.TextList[i]), p))
        item = {DiagramItemRef::Kind::Text, static_cast<int>(i)};
    if (item.kind == DiagramItemRef::Kind::None) {
      // The hit test gets a copy of the selection, so whatever it notes there is thrown away and
      // the real selection stays as it is.
      DiagramSelection probe = sel_;
      const int o = OnObject({w.m, probe, w.windowNo, false}, p, false, false);
      if (o >= 0) item = {DiagramItemRef::Kind::Object, o};
    }
  }
  if (item.kind == DiagramItemRef::Kind::None && ctrlShift) {
    const int h = InHotArea(w.m, w.windowNo, p, true);
    if (h >= 0) item = {DiagramItemRef::Kind::HotArea, h};
  }
  // The point hit nothing, but texts are selected: their common dialog opens instead of the
  // window's own commands.
  if (item.kind == DiagramItemRef::Kind::None && NTextSelected(w) > 0 && sel_.FirstSelectedText >= 0)
    item = {DiagramItemRef::Kind::SelectedTexts, sel_.FirstSelectedText};
  if (item.kind != DiagramItemRef::Kind::None) {
    OpenItemDialogFor(form_, item);
    if (!fromRightClick) sel_.IsDblClick = true;
    Changed();
    return;
  }
  if (form_->DiagramWindowNo() != 0) {
    childMenu_->popup(form_->mapToGlobal(client));
    return;
  }
  // The main window: a double click resizes at once; a right click offers
  // the window's commands.
  if (fromRightClick) {
    windowMenu_->popup(form_->mapToGlobal(client));
    return;
  }
  Resize();
}

bool DiagramEditController::KeyPress(QKeyEvent* e) {
  // Keys are ignored while a print job draws.
  if (ActivePrintJob() != nullptr) return true;
  // Escape ends what is going on from the inside out: a control being placed, then a drawing tool,
  // and further down a drag.
  if (placing_ != DiagramControlTool::None && e->key() == Qt::Key_Escape) {
    EndControlTool();
    return true;
  }
  if (tool_) {
    if (e->key() == Qt::Key_Escape) {
      tool_->Escape();
      ToolFinished();
      Changed();
      return true;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      tool_->Enter();
      // Enter does not have to end the tool. If it is still drawing or waiting for a press, it
      // stays active.
      if (tool_->State() != EntryState::Drawing && tool_->State() != EntryState::Waiting) ToolFinished();
      Changed();
      return true;
    }
  }
  if (!EditMode()) return false;
  const Qt::KeyboardModifiers mods = e->modifiers();
  const bool ctrlShift = (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier);
  if (ctrlShift) form_->update();  // the hot areas' frames show
  if (e->key() == Qt::Key_Alt) showCursorXY_ = true;
  if (e->key() == Qt::Key_Escape && mouse_.Drag() != DiagramDrag::None) {
    mouse_.Escape();
    Changed();
    return true;
  }
  int dx = 0, dy = 0;
  switch (e->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    case Qt::Key_Delete:
      // With nothing selected the key is still taken, but no cut is made.
      if (NAllSelected(TheDiagram(), form_->DiagramWindowNo()) > 0) Delete();
      return true;
    default: return false;
  }
  DiagramModel& m = TheDiagram();
  if (ctrlShift) {
    // The hot area under the pointer, or the one nudged a moment ago.
    const qint64 now = static_cast<qint64>(e->timestamp());
    int h = lastHotArea_;
    // The area last moved is kept for 100 ms, because a nudge can push it out from under the
    // pointer. A press 60 ms later moves the same area; one 150 ms later looks under the pointer
    // again. The range is tested since the list may have become shorter.
    if (!(h >= 0 && static_cast<size_t>(h) < m.HotAreaList.size() && std::llabs(now - lastNudgeMs_) < 100)) {
      const QPoint c = form_->mapFromGlobal(QCursor::pos());
      h = InHotArea(m, form_->DiagramWindowNo(), ToDiagram(c), true);
    }
    lastHotArea_ = h;
    lastNudgeMs_ = now;
    if (h >= 0) {
      NudgeHotArea(m, h, dx, dy);
      MarkDocumentChanged();
      form_->update();
    }
    return true;
  }
  NudgeSelection(Ref(), dx, dy, false);
  MarkDocumentChanged();
  Changed();
  return true;
}

void DiagramEditController::KeyRelease(QKeyEvent* e) {
  if (e->key() == Qt::Key_Alt) showCursorXY_ = false;
  // The frames shown while Ctrl and Shift are held have to go again.
  if (e->key() == Qt::Key_Control || e->key() == Qt::Key_Shift) form_->update();
  // A released key ends the run of nudges, so the next one starts from the area under the pointer.
  lastHotArea_ = -1;
  lastNudgeMs_ = 0;
}

void DiagramEditController::ShowMenu(PressAction a, QPoint global) {
  // The entries are set before the menu shows. popup() returns at once, so nothing after it may
  // count on a choice having been made.
  PrepareObjectMenu(mouse_.Menu());
  Changed();
  (a == PressAction::GroupMenu ? groupMenu_ : objectMenu_)->popup(global);
}

// ---- Tools ----

void DiagramEditController::StartTool(DiagramTool tool, bool repeat) {
  if (!EditMode()) return;
  // The old tool is destroyed before the new one is made. With the assignment below alone, the new
  // one would be built while the old one still existed on the same selection.
  tool_.reset();
  const QPoint s = Scroll();
  // The tool gets client points later on, together with the scroll offset given here once, at its
  // start.
  tool_ = std::make_unique<DiagramShapeTool>(Ref(), tool, PixelPoint{s.x(), s.y()}, repeat);
  DiagramToolButton b = DiagramToolButton::Line;
  switch (tool) {
    case DiagramTool::Line: b = DiagramToolButton::Line; break;
    case DiagramTool::PolyLine: b = DiagramToolButton::PolyLine; break;
    case DiagramTool::Polygon: b = DiagramToolButton::Polygon; break;
    case DiagramTool::Rectangle: b = DiagramToolButton::Rectangle; break;
    case DiagramTool::Ellipse: b = DiagramToolButton::Ellipse; break;
  }
  // A right press does not flip the button, and a left click on an active tool has just released
  // it, so it is set here for both.
  ToolButton(b)->setChecked(true);
  form_->setCursor(Qt::CrossCursor);
  // Gives the window the keyboard, so that Escape and Enter reach the tool.
  form_->setFocus(Qt::OtherFocusReason);
  Changed();
}

void DiagramEditController::ToolPress(QMouseEvent* e) {
  const QPoint c = e->position().toPoint();
  // The second argument tells the tool whether the point may be used: inside the window and not on
  // the tool bar. What follows from a bad point is left to the tool.
  if (e->button() == Qt::RightButton) tool_->RightPress();
  else tool_->Press({c.x(), c.y()}, form_->rect().contains(c) && !toolBar_->geometry().contains(c));
  // Only a cancelled tool is dropped at the press. A finished one stays until MouseRelease has
  // handled the button coming up.
  if (tool_->State() == EntryState::Cancelled) ToolFinished();
  overlay_->update();
}

// Also called with no tool active, by the text, palette and control tools, to bring up all five
// shape buttons and restore the arrow.
void DiagramEditController::ToolFinished() {
  tool_.reset();
  for (DiagramToolButton b : {DiagramToolButton::Line, DiagramToolButton::PolyLine, DiagramToolButton::Polygon,
                              DiagramToolButton::Rectangle, DiagramToolButton::Ellipse})
    ToolButton(b)->setChecked(false);
  form_->setCursor(Qt::ArrowCursor);
}

void DiagramEditController::TextTool() {
  if (!EditMode()) return;
  // Ends whatever tool was active first, so that the presses after this one are not taken for the
  // old tool.
  ToolFinished();
  EndControlTool();
  QToolButton* b = ToolButton(DiagramToolButton::Text);
  b->setChecked(true);
  SetFirstSelectedText(Ref());
  AddDiagramTextTo(form_);
  b->setChecked(false);
  Changed();
}

void DiagramEditController::PaletteTool() {
  if (!EditMode()) return;
  ToolFinished();
  EndControlTool();
  QToolButton* b = ToolButton(DiagramToolButton::Palette);
  b->setChecked(true);
  // A true answer leads straight to Paste, which reads the clipboard, so the chosen item arrives
  // the same way as a copied one.
  if (RunPaletteDialog(form_)) Paste();
  b->setChecked(false);
  Changed();
}

// With a control of this kind selected, the tool edits it and does not start placing. Otherwise it
// only arms the window: the next left press starts a frame, and its release opens the dialog for a
// new control.
void DiagramEditController::StartControlTool(DiagramControlTool which) {
  if (!EditMode() || which == DiagramControlTool::None) return;
  ToolFinished();
  EndControlTool();
  DiagramModel& m = TheDiagram();
  const int w = form_->DiagramWindowNo();
  // A selected control of this window: its own dialog.
  if (which == DiagramControlTool::CheckBox) {
    if (const int i = SelectedCheckBox(m, w); i >= 0) {
      EditCheckBox(i);
      return;
    }
  } else if (const int i = SelectedRadioGroup(m, w); i >= 0) {
    EditRadioGroup(i);
    return;
  }
  placing_ = which;
  form_->setCursor(Qt::CrossCursor);
  form_->setFocus(Qt::OtherFocusReason);
}

namespace {
// A check box made from the dialog, sized for its caption in the regular face
// of the chosen size (bold and italic come after): the box the editor selects
// and moves is the box the window shows.
DiagramCheckBoxRec SizedCheckBox(const CheckBoxDialogModel& d, int windowNo, const QFont& base) {
  QFont f = base;
  f.setFamily("Arial");
  f.setPointSize(d.FontSize);
  const QFontMetrics fm(f);
  return NewDiagramCheckBox(d, windowNo, fm.horizontalAdvance(QString::fromStdString(d.Caption)), fm.height());
}
}  // namespace

void DiagramEditController::EditCheckBox(int i) {
  DiagramModel& m = TheDiagram();
  if (i < 0 || i >= static_cast<int>(m.CheckButtonList.size())) return;
  CheckBoxDialogModel d;
  DiagramCheckBoxRec& c = m.CheckButtonList[static_cast<size_t>(i)];
  d.LoadFrom(c);
  const DialogAnswer a = RunCheckBoxDialog(d, form_);
  if (a == DialogAnswer::Ok) {
    // A new caption or font size changes the box's size as it did when made;
    // an OK without such a change keeps the stored size.
    const bool resized = d.Caption != c.Caption || d.FontSize != c.FontSize;
    const DiagramCheckBoxRec sized = SizedCheckBox(d, c.WindowNo, form_->font());
    // Has to come after the comparison above: from here on c holds the dialog's values, and no
    // change would be found.
    d.StoreTo(c);
    if (resized) {
      c.Width = sized.Width;
      c.Height = sized.Height;
    }
  }
  // After this c no longer stands for the edited box, and the boxes behind it have moved down by
  // one index.
  if (a == DialogAnswer::Delete) m.CheckButtonList.erase(m.CheckButtonList.begin() + i);
  if (a != DialogAnswer::Cancel) MarkDocumentChanged();
  RedrawDiagramWindows();
  Changed();
}

// Runs like EditCheckBox, but has no size to measure again. The list is indexed anew after the
// dialog instead of keeping a reference.
void DiagramEditController::EditRadioGroup(int i) {
  DiagramModel& m = TheDiagram();
  if (i < 0 || i >= static_cast<int>(m.RadioGroupList.size())) return;
  RadioDialogModel d;
  d.LoadFrom(m.RadioGroupList[static_cast<size_t>(i)]);
  const DialogAnswer a = RunRadioDialog(d, form_);
  if (a == DialogAnswer::Ok) d.StoreTo(m.RadioGroupList[static_cast<size_t>(i)]);
  if (a == DialogAnswer::Delete) m.RadioGroupList.erase(m.RadioGroupList.begin() + i);
  if (a != DialogAnswer::Cancel) MarkDocumentChanged();
  RedrawDiagramWindows();
  Changed();
}

void DiagramEditController::EditControl(const DiagramControlHit& hit) {
  // A control in a group opens the group's dialog, as a grouped text or object does in
  // DoubleClick.
  if (hit.group >= 0) {
    RunGroupDialog(form_, hit.group);
    RedrawDiagramWindows();
    Changed();
    return;
  }
  switch (hit.kind) {
    case PSelectType::PCB: EditCheckBox(hit.index); break;
    case PSelectType::PRG: EditRadioGroup(hit.index); break;
    case PSelectType::PButton: EditDiagramButton(form_, hit.index); break;
    default: break;
  }
}

void DiagramEditController::ControlPress(QMouseEvent* e) {
  const QPoint c = e->position().toPoint();
  // The right button, or a press off the client area or on the tool bar, cancels.
  if (e->button() != Qt::LeftButton || !form_->rect().contains(c) || toolBar_->geometry().contains(c)) {
    EndControlTool();
    return;
  }
  placeDragging_ = true;
  // Both corners start at the press, so a click without a move gives an empty drag and not one
  // from an earlier place.
  placeFrom_ = placeTo_ = c;
  overlay_->update();
}

void DiagramEditController::ControlRelease(QMouseEvent* e) {
  // Letting go of another button does not end the drag.
  if (!placeDragging_ || e->button() != Qt::LeftButton) return;
  placeTo_ = e->position().toPoint();
  // Copied before EndControlTool sets placing_ back to None. Read afterwards, it would no longer
  // equal CheckBox and a radio group would be made each time.
  const DiagramControlTool which = placing_;
  const QPoint s = Scroll();
  const CanvasRect r = ControlDragRect({placeFrom_.x(), placeFrom_.y()}, {placeTo_.x(), placeTo_.y()}, {s.x(), s.y()});
  // The tool ends before the dialog opens, so the frame and the cross cursor are gone by then, and
  // a cancelled dialog leaves nothing to tidy up.
  EndControlTool();
  DiagramModel& m = TheDiagram();
  const int w = form_->DiagramWindowNo();
  if (!RoomInDiagram(m, 0, 1)) return;
  if (which == DiagramControlTool::CheckBox) {
    CheckBoxDialogModel d;
    PlaceCheckBoxDialog(d, r);
    if (RunCheckBoxDialog(d, form_) == DialogAnswer::Ok) m.CheckButtonList.push_back(SizedCheckBox(d, w, form_->font()));
  } else {
    RadioDialogModel d;
    PlaceRadioDialog(d, r);
    if (RunRadioDialog(d, form_) == DialogAnswer::Ok) m.RadioGroupList.push_back(NewDiagramRadioGroup(d, w));
  }
  RedrawDiagramWindows();
  Changed();
}

void DiagramEditController::EndControlTool() {
  // Lets callers end the tool without asking whether one is active, and leaves the cursor alone
  // when none is.
  if (placing_ == DiagramControlTool::None) return;
  placing_ = DiagramControlTool::None;
  placeDragging_ = false;
  form_->setCursor(Qt::ArrowCursor);
  overlay_->update();
}

void DiagramEditController::Group() {
  if (GroupSelection(Ref(), form_->width(), form_->height()) >= 0) Changed();
}

void DiagramEditController::Ungroup() {
  if (UngroupSelection(Ref(), form_->width(), form_->height())) Changed();
}

void DiagramEditController::Align() {
  DiagramWindowRef w = Ref();
  QToolButton* b = ToolButton(DiagramToolButton::Align);
  const int n = NTextSelected(w) + NObjectItemsSelected(w);
  // Aligning needs two items. Qt has already pressed the button in, so it is let up again here.
  if (n < 2) {
    b->setChecked(false);
    return;
  }
  // Taken before AlignSelection can move anything, or undo would bring back the aligned places.
  TakeUndoCopy(w.m, w.windowNo, form_->width(), form_->height());
  b->setChecked(true);
  TAllignDlg d(MakeAlignChoices(n, false, false, true), form_);
  if (d.exec() == QDialog::Accepted) AlignSelection(Ref(), d.HorzAlignChoice(), d.VertAlignChoice());
  b->setChecked(false);
  UnselectAll(Ref());
  Changed();
}

void DiagramEditController::ToggleGrid(bool on) {
  DiagramSettings& s = SettingsOf(TheDiagram(), form_->DiagramWindowNo());
  // Stored before the dialog: cancelling it keeps the grid on with the old spacing and colour.
  // Switching the grid off asks nothing.
  s.DrawGrid = on;
  if (on) {
    TDGridDlg d(GridDialogStart(s), form_);
    if (d.exec() == QDialog::Accepted) {
      const GridDialogValues v = d.Values();
      s.DiagramGridSpacing = {static_cast<int16_t>(v.X), static_cast<int16_t>(v.Y)};
      s.DiagramGridColorNo = static_cast<int16_t>(v.Color);
    }
  }
  MarkDocumentChanged();
  Changed();
}

void DiagramEditController::Undo() {
  // Starts with the current size, which UndoDiagram may replace with the one to go back to; the
  // window is resized only if it did.
  int w = form_->width(), h = form_->height();
  if (!UndoDiagram(TheDiagram(), form_->DiagramWindowNo(), &w, &h)) return;
  if (w != form_->width() || h != form_->height()) form_->resize(w, h);
  // The lists may have been exchanged, so what was selected before need not fit them any more.
  UnselectAll(Ref());
  Changed();
}

void DiagramEditController::SelectAll() {
  if (SelectAllItems(Ref())) Changed();
}

void DiagramEditController::ClearWindow() {
  const int windowNo = form_->DiagramWindowNo();
  if (!ClearDiagramWindow(TheDiagram(), windowNo)) return;
  // What was selected or picked is gone with the items.
  for (auto& [form, controller] : g_controllers) controller->sel_ = DiagramSelection{};
  // Clearing the main window frees the hot areas and so their windows.
  if (windowNo == 0) DisposeHotAreaForms();
  Changed();
}

void DiagramEditController::ChangeOrder(DrawOrder how) {
  ChangeDrawingOrder(Ref(), how);
  Changed();
}

void DiagramEditController::Resize() {
  TDiagZoomDlg d(form_);
  if (d.exec() != QDialog::Accepted) return;
  // Read after the dialog has closed, so it is Ctrl held while pressing OK that counts. The factor
  // is a percentage: 150 becomes 1.5.
  const bool ctrl = (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
  if (ZoomWindow(TheDiagram(), form_->DiagramWindowNo(), d.ScaleFactor() / 100.0, form_->width(), form_->height(),
                 ctrl))
    Changed();
}

// ---- Clipboard ----

QMimeData* DiagramEditController::SelectionMime(const DiagramClipItems& items) {
  // Offers the selection in several forms: the program's own streams, which Paste prefers, then a
  // bitmap and an SVG for other programs. The caller passes the result to the clipboard, which
  // owns it from then on.
  auto* mime = new QMimeData;
  const DiagramClipStreams streams = EncodeDiagramClipStreams(items);
  // A kind that is absent is not offered at all, so Paste can tell it from one that is present.
  auto put = [&](const char* type, const std::optional<std::vector<uint8_t>>& bytes) {
    if (bytes)
      mime->setData(type, QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
  };
  put(kMimeDiagramItems, streams.Items);
  put(kMimeObjects, streams.Objects);
  put(kMimeDiagramTexts, streams.Texts);
  put(kMimeDiagramButtons, streams.Buttons);
  put(kMimeDiagramVariables, streams.Names);
  // Pictures for other programs: the selection's extent as drawn.
  CanvasRect e{32766, 32766, 0, 0};
  // The extent starts inside out, so the first rectangle replaces it entirely. From 10,20,50,40
  // and 30,5,80,25 it becomes 10,5,80,40, a picture of 71 by 36 pixels. If no object and no
  // measured text is selected it stays inside out, and no picture is made.
  auto grow = [&](CanvasRect r) {
    r = Normalized(r);
    e = {std::min(e.left, r.left), std::min(e.top, r.top), std::max(e.right, r.right), std::max(e.bottom, r.bottom)};
  };
  for (const DiagramObject& o : items.Objects) grow(ToCanvas(o.Rec.theRect));
  for (const DiagramTextRec& t : items.Texts)
    if (t.theRect.Right != kUnmeasuredEdge) grow(TextRect(t));
  if (e.right > e.left && e.bottom > e.top) {
    const QPoint s = Scroll();
    // grab() paints the child widgets too, so the bar is hidden for it and then put back as it
    // was, visible or not.
    const bool bar = toolBar_->isVisible();
    toolBar_->hide();
    const QImage img =
        form_->grab(QRect(e.left - s.x(), e.top - s.y(), e.right - e.left + 1, e.bottom - e.top + 1)).toImage();
    toolBar_->setVisible(bar);
    mime->setImageData(img);
    QByteArray svg;
    QBuffer buf(&svg);
    QSvgGenerator gen;
    gen.setOutputDevice(&buf);
    gen.setSize(QSize(e.right - e.left + 1, e.bottom - e.top + 1));
    {
      // The inner block ends the painter before svg is read: the drawing is complete only once
      // painting has finished.
      QPainter p(&gen);
      // Moves the top left corner of the extent to the origin, since the SVG is just as large as
      // the extent.
      p.translate(-e.left, -e.top);
      QPainterPlotCanvas canvas(p, false);
      DiagramModel copy;
      copy.ObjectList = items.Objects;
      // The objects are drawn from a scratch model as window 0, so the copies must carry that
      // number to be found. The originals keep theirs.
      for (DiagramObject& o : copy.ObjectList) o.Rec.WindowNo = 0;
      DiagramDrawContext ctx;
      ctx.toClip = true;
      DrawDiagramObjects(canvas, copy, 0, ctx, MainBlockValues());
    }
    mime->setData("image/svg+xml", svg);
  }
  return mime;
}

void DiagramEditController::WriteClipboard(bool cut) {
  DiagramWindowRef w = Ref();
  DiagramClipItems items = cut ? CutSelection(w, form_->width(), form_->height()) : CopySelection(w.m, w.windowNo);
  if (items.Empty()) {
    // An empty cut leaves the clipboard as it was.
    if (cut) return;
    // Nothing selected: a picture of the window only.
    const bool bar = toolBar_->isVisible();
    toolBar_->hide();
    auto* mime = new QMimeData;
    mime->setImageData(form_->grab().toImage());
    toolBar_->setVisible(bar);
    QGuiApplication::clipboard()->setMimeData(mime);
    return;
  }
  QGuiApplication::clipboard()->setMimeData(SelectionMime(items));
  Changed();
}

void DiagramEditController::Copy() { WriteClipboard(false); }
void DiagramEditController::Cut() { WriteClipboard(true); }

void DiagramEditController::Delete() {
  // The clipboard stays as it is.
  CutSelection(Ref(), form_->width(), form_->height());
  Changed();
}

// Tries the program's own streams first, then a picture, then text. Where a paste goes ahead, the
// undo copy is taken just before the items are added.
void DiagramEditController::Paste() {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (mime == nullptr) return;
  DiagramWindowRef w = Ref();
  // Read at the start, because the chooser further down may keep the user busy long after the key
  // was let go.
  const bool ctrl = (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
  DiagramClipStreams streams;
  auto take = [&](const char* type, std::optional<std::vector<uint8_t>>& slot) {
    // A format that is missing leaves its slot unset, while one that is present but holds no bytes
    // sets it to an empty vector.
    if (!mime->hasFormat(type)) return;
    const QByteArray b = mime->data(type);
    slot.emplace(b.begin(), b.end());
  };
  take(kMimeDiagramItems, streams.Items);
  take(kMimeObjects, streams.Objects);
  take(kMimeDiagramTexts, streams.Texts);
  take(kMimeDiagramButtons, streams.Buttons);
  take(kMimeDiagramVariables, streams.Names);
  if (streams.Any()) {
    DiagramClipItems items;
    std::string error;
    std::vector<std::string> dropped;
    // Decoding goes into a separate set of items before the undo copy and the paste, so unreadable
    // data leaves both the diagram and the earlier undo copy as they were.
    if (!DecodeDiagramClipStreams(streams, items, error, &dropped)) {
      Alert(error, kAlertError, true);
      return;
    }
    TakeUndoCopy(w.m, w.windowNo, form_->width(), form_->height());
    PasteItems(w, std::move(items));
    Changed();
    if (!dropped.empty()) {
      // The items are pasted; the user learns which links they lost.
      std::string list;
      for (const std::string& name : dropped) list += (list.empty() ? "" : ", ") + name;
      std::string text(MessageText(kMsgPastedLinksDropped));
      ReplaceAll(text, "%%1", list);
      Alert(text, kAlertWarning, true);
    }
    return;
  }
  // Another program's picture or text: the user chooses the format first,
  // and a cancelled choice adds nothing.
  const PastedPicture pic = PictureFromMime(mime);
  // Programs often offer both. Without a chooser the picture wins, and text is taken only when
  // there is no picture.
  bool takePicture = !pic.Bytes.isEmpty();
  bool takeText = !takePicture && mime->hasText();
  if (!takePicture && !takeText) return;
  if (g_pasteFormat) {
    const std::optional<QString> chosen = g_pasteFormat(mime, form_);
    if (!chosen) return;
    // Any answer but "image" asks for the text. If "image" was chosen and there are no picture
    // bytes, text is used when there is some, else nothing is added.
    takePicture = *chosen == "image" && !pic.Bytes.isEmpty();
    takeText = !takePicture && mime->hasText();
  }
  if (takePicture) {
    TakeUndoCopy(w.m, w.windowNo, form_->width(), form_->height());
    std::vector<uint8_t> bytes;
    const QImage img = mime->hasImage() ? qvariant_cast<QImage>(mime->imageData()) : QImage();
    // A metafile on the clipboard is kept as its own bytes, even when a bitmap is offered beside
    // it; only a bitmap without one is wrapped.
    if (!img.isNull() && !mime->hasFormat("image/x-emf") && !mime->hasFormat("image/emf")) {
      // A bitmap is kept as a metafile holding it, as every reader of the
      // document format expects.
      const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
      std::vector<uint32_t> px(static_cast<size_t>(argb.width()) * static_cast<size_t>(argb.height()));
      // Copied row by row to pack the pixels without gaps: with a width of 3, row 2 starts at
      // index 6.
      for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
        std::copy(line, line + argb.width(), px.begin() + static_cast<long>(y) * argb.width());
      }
      bytes = BitmapMetafile(argb.width(), argb.height(), px);
    } else {
      bytes.assign(pic.Bytes.begin(), pic.Bytes.end());
    }
    if (AddPastedPicture(w, std::move(bytes), PastedPictureSize(pic.Size.width(), pic.Size.height(), form_->width(),
                                                                form_->height(), ctrl)) < 0)
      return;
    MarkDocumentChanged();
    Changed();
    return;
  }
  if (takeText) {
    TakeUndoCopy(w.m, w.windowNo, form_->width(), form_->height());
    // A negative answer means that nothing was added, so the document is not marked as changed.
    if (AddPastedText(w, mime->text().toStdString(), form_->width(), form_->height()) < 0) return;
    MarkDocumentChanged();
    Changed();
  }
}

}  // namespace zor
