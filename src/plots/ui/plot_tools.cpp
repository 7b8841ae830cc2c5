/*
 * Drives the plot window's tool bar, the mouse entry of texts, shapes and polylines, the tab strip
 * and the clipboard commands. A button click reaches ClickTool, which either edits the selected
 * items or begins an entry. An entry makes tool_ the editor's active tool; its mouse and key
 * events feed the running shape or polyline, and CheckEnd calls EndEntry once that is finished or
 * cancelled. The entry state is textEntry_, shape_ and poly_, and each Begin method cancels a
 * running entry before it sets one of them. Commands look up the current tab anew and do nothing
 * without one.
 */
#include "plots/ui/plot_tools.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QTabBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "app/commands.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/prefs.h"
#include "core/ui/plain_text.h"
#include "plots/tools/plot_clipboard.h"
#include "plots/tools/plot_tool_dialogs.h"
#include "plots/window/plot_editor.h"
#include "plots/window/plot_window_hosts.h"
#include "plots/window/tab_ops.h"

namespace zor {

namespace {

// Set by AttachPlotTools and cleared by the destructor, so it is null whenever no PlotTools
// exists.
PlotTools* g_tools = nullptr;

// Red is the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue. A value with any bit set in
// the top byte is not read as a colour and becomes black.
QColor StoredColor(uint32_t c) {
  if (c & 0xFF000000u) return Qt::black;
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

const char* ToolHint(PlotToolButton t) {
  switch (t) {
    case PlotToolButton::Text: return "Add or edit text";
    case PlotToolButton::Line: return "Add a line";
    case PlotToolButton::Box: return "Add a rectangle";
    case PlotToolButton::Ellipse: return "Add an ellipse";
    case PlotToolButton::Polyline: return "Add polyline.  Terminate with a double-click";
    case PlotToolButton::Polygon: return "Add polygon.  Terminate by clicking on the first point";
    case PlotToolButton::Align: return "Align selected items";
    case PlotToolButton::Zoom: return "Zoom Selection";
    case PlotToolButton::Close: return "Close the tool bar";
  }
  return "";
}

}  // namespace

// The pictures of the tool buttons, drawn rather than loaded.
QIcon PlotToolIcon(PlotToolButton t) {
  // The pixmap has the 22 by 22 size that the tool bar sets as icon size, so the coordinates below
  // are button pixels.
  QPixmap pm(22, 22);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.6));
  switch (t) {
    case PlotToolButton::Text: {
      QFont f("Times New Roman");
      f.setPixelSize(17);
      f.setBold(true);
      p.setFont(f);
      p.drawText(pm.rect(), Qt::AlignCenter, "T");
      break;
    }
    case PlotToolButton::Line: p.drawLine(4, 18, 18, 4); break;
    case PlotToolButton::Box: p.drawRect(4, 6, 14, 10); break;
    case PlotToolButton::Ellipse: p.drawEllipse(3, 6, 16, 10); break;
    case PlotToolButton::Polyline: p.drawPolyline(QPolygon({QPoint(3, 17), QPoint(8, 5), QPoint(13, 14), QPoint(19, 4)})); break;
    case PlotToolButton::Polygon:
      p.setBrush(QColor(0, 200, 0));
      p.drawPolygon(QPolygon({QPoint(3, 17), QPoint(8, 4), QPoint(19, 8), QPoint(15, 18)}));
      break;
    case PlotToolButton::Align:
      p.drawLine(4, 3, 4, 19);
      p.fillRect(5, 5, 12, 4, Qt::darkGray);
      p.fillRect(5, 12, 7, 4, Qt::darkGray);
      break;
    case PlotToolButton::Zoom:
      p.drawEllipse(3, 3, 11, 11);
      p.setPen(QPen(Qt::black, 3));
      p.drawLine(13, 13, 19, 19);
      break;
    case PlotToolButton::Close:
      p.setPen(QPen(Qt::darkRed, 2));
      p.drawLine(6, 6, 16, 16);
      p.drawLine(16, 6, 6, 16);
      break;
  }
  return QIcon(pm);
}

// ---- The tool bar ----

PlotToolBar::PlotToolBar(QWidget* parent) : QFrame(parent) {
  setObjectName("PlotToolBar");
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(2);
  setAutoFillBackground(true);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(3, 8, 3, 3);
  lay->setSpacing(1);
  // The enum value doubles as the index into buttons_ and as the argument of ToolClicked, which
  // the receiver casts back. The values must therefore run from 0 to kPlotToolCount - 1 without
  // gaps.
  for (int i = 0; i < kPlotToolCount; ++i) {
    const auto t = static_cast<PlotToolButton>(i);
    auto* b = new QToolButton(this);
    b->setIcon(PlotToolIcon(t));
    b->setIconSize(QSize(22, 22));
    SetTextToolTip(b, ToolHint(t));
    b->setAutoRaise(true);
    // Close has no down state to show, since its click hides the bar.
    b->setCheckable(t != PlotToolButton::Close);
    connect(b, &QToolButton::clicked, this, [this, i] { emit ToolClicked(i); });
    buttons_[static_cast<size_t>(i)] = b;
    lay->addWidget(b);
  }
  adjustSize();
}

// Zoom is spared because its down state is itself the zoom request and has to outlast other
// changes; ReleaseZoom lifts it. setChecked does not emit clicked, so no tool is started from
// here.
void PlotToolBar::ReleaseTools() {
  for (int i = 0; i < kPlotToolCount; ++i)
    if (static_cast<PlotToolButton>(i) != PlotToolButton::Zoom) buttons_[static_cast<size_t>(i)]->setChecked(false);
}

// ---- The entry tool ----

bool PlotEntryTool::Press(PlotTab&, const PlotMouse& m) {
  if (owner_->textEntry_) {
    if (m.button == PlotMouseButton::Left && owner_->Usable(m)) owner_->PlaceText(m);
    else owner_->CancelEntry();
    // Leaving here keeps CheckEnd out of it: PlaceText and CancelEntry have ended the entry
    // already, and CheckEnd would end it a second time because it finds neither shape nor
    // polyline.
    return true;
  }
  const PixelPoint p{m.x, m.y};
  // A press with another button, or on an unusable spot, gives up a shape that is still waiting
  // for its first point. Once drawing has begun such a press is ignored.
  if (ShapeEntry* s = owner_->shape_.get()) {
    if (m.button == PlotMouseButton::Left && owner_->Usable(m))
      s->Press(p);
    else if (s->State() == EntryState::Waiting)
      s->Escape();
  }
  // A right press is passed on wherever it falls. A left press is passed on too, with the result
  // of Usable beside it, so the polyline itself decides what to do with a press outside.
  if (PolylineEntry* e = owner_->poly_.get()) {
    if (m.button == PlotMouseButton::Right)
      e->RightPress();
    else if (m.button == PlotMouseButton::Left)
      e->Press(p, owner_->Usable(m));
  }
  owner_->CheckEnd();
  return true;
}

bool PlotEntryTool::Move(PlotTab&, const PlotMouse& m) {
  if (ShapeEntry* s = owner_->shape_.get()) s->Move({m.x, m.y}, m.shift);
  if (PolylineEntry* e = owner_->poly_.get()) e->Move({m.x, m.y}, m.shift);
  return true;
}

// Usable is not asked here, so a drag that ends over the tool bar or outside the drawing area
// still reaches the entry.
bool PlotEntryTool::Release(PlotTab&, const PlotMouse& m) {
  if (m.button != PlotMouseButton::Left) return true;
  if (ShapeEntry* s = owner_->shape_.get()) s->Release({m.x, m.y}, m.shift);
  if (PolylineEntry* e = owner_->poly_.get()) e->Release({m.x, m.y}, m.shift, m.timeMs);
  owner_->CheckEnd();
  return true;
}

// The second press of a double click: its release ends an open polyline.
bool PlotEntryTool::DoubleClick(PlotTab&, const PlotMouse&) { return true; }

bool PlotEntryTool::Key(PlotTab&, const PlotKey& k) {
  // Text entry has no object to send Escape to, and CheckEnd returns at once while textEntry_ is
  // set, so it is cancelled directly.
  if (k.code == PlotKeyCode::Escape && owner_->textEntry_) {
    owner_->CancelEntry();
    return true;
  }
  if (k.code == PlotKeyCode::Escape) {
    if (owner_->shape_) owner_->shape_->Escape();
    if (owner_->poly_) owner_->poly_->Escape();
  } else if (k.code == PlotKeyCode::Enter && owner_->poly_) {
    owner_->poly_->Enter();
  }
  owner_->CheckEnd();
  return true;
}

// Entry points are shifted by the scroll position before drawing: with a horizontal scroll of 40,
// a point at x = 150 is painted at 110.
void PlotEntryTool::PaintOverlay(PlotCanvas& c) const {
  const QPoint sc = owner_->form_->ScrollPos();
  auto cp = [&](PixelPoint p) { return CanvasPoint{p.x - sc.x(), p.y - sc.y()}; };
  if (const ShapeEntry* s = owner_->Shape()) {
    if (s->State() != EntryState::Drawing) return;
    const CanvasPoint a = cp(s->Start()), b = cp(s->End());
    if (s->Kind() == PlotObjectKind::Line) {
      // A line is previewed in its own colour. rgb() puts red in the high byte, so a stored
      // 0x0000FF becomes 0xFF0000 for the pen, and the mask removes the alpha byte.
      c.SetPen({PenKind::Solid, 1, StoredColor(s->Object().LineColor).rgb() & 0xFFFFFFu});
      c.Line(a, b);
      return;
    }
    c.SetPen({PenKind::Dot, 1, 0});
    c.SetBrush({BrushKind::Clear, 0});
    // Sorting the corners allows a drag in any direction, and the added 1 takes in the last pixel.
    // A drag from (50, 40) to (20, 60) gives the rectangle 20, 40, 51, 61.
    const CanvasRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
    if (s->Kind() == PlotObjectKind::Circle)
      c.Ellipse(r);
    else
      c.RoundRect(r, s->Object().Curvature, s->Object().Curvature);
  } else if (const PolylineEntry* e = owner_->Polyline()) {
    if (e->State() != EntryState::Drawing) return;
    // Only a polygon gets a dot on its start point, as that is the point the user must click to
    // close it.
    if (!e->Open()) {
      const CanvasPoint s = cp(e->StartPoint());
      c.SetPen({PenKind::Solid, 1, 0});
      c.SetBrush({BrushKind::Solid, 0});
      c.Ellipse({s.x - 3, s.y - 3, s.x + 4, s.y + 4});
    }
    c.SetPen({PenKind::Solid, 1, 0});
    std::vector<CanvasPoint> pts;
    for (const PixelPoint& v : e->Vertices()) pts.push_back(cp(v));
    // With a single vertex there is no fixed segment yet, and only the dashed line to the pointer
    // is drawn.
    if (pts.size() > 1) c.Polyline(pts);
    c.SetPen({PenKind::Dash, 1, 0});
    c.Line(cp(e->Anchor()), cp(e->Pointer()));
  }
}

// ---- The tools ----

PlotTools::PlotTools(PlotToolsWindow* form) : QObject(form->Window()), form_(form) {
  // The bar is a child of the drawing area, so its geometry is in the same coordinates as the
  // mouse positions that Usable compares it with.
  bar_ = new PlotToolBar(form->DrawingArea());
  form->SetToolBarWidget(bar_);
  connect(bar_, &PlotToolBar::ToolClicked, this, [this](int t) { ClickTool(static_cast<PlotToolButton>(t)); });
  form->Window()->installEventFilter(this);
  QTabBar* tabs = form->TabStrip();
  tabs->installEventFilter(this);
  // Without tracking, Qt sends moves only while a button is held, and the hints in eventFilter
  // would not appear on hovering.
  tabs->setMouseTracking(true);
  tabs->setMovable(true);
  // The plot list follows the tab the user drags along the strip.
  connect(tabs, &QTabBar::tabMoved, this, [this](int from, int to) {
    // Qt also emits tabMoved when code moves a tab. The flag limits the list change to moves made
    // between a mouse press and its release.
    if (tabDrag_) MoveTab(Plots(), from, to);
  });
  // An entry is built for the tab that was current when it began, so it cannot go on after a
  // switch.
  connect(tabs, &QTabBar::currentChanged, this, [this] {
    CancelEntry();
    ReleaseZoom();
  });
  // The action captures nothing and finds the tools when it runs, so it does no harm if it is
  // called after this object is gone.
  Commands().Add({"Dialog:ShowPlotToolBar", "", "", {}, [] {
                    const PlotTab* t = Plots().CurrentTab();
                    if (t != nullptr && PlotWindowTools() != nullptr)
                      PlotWindowTools()->SetToolBarVisible(!t->Settings.ShowToolBar);
                  }});
}

// The editor may still point at tool_, which is a member and dies with this object. Another active
// tool is left in place.
PlotTools::~PlotTools() {
  if (form_->Editor().ActiveTool() == &tool_) form_->Editor().SetActiveTool(nullptr);
  if (g_tools == this) g_tools = nullptr;
}

// The choice is stored in the current tab's settings, and the bar widget itself is not touched
// here; Sync is called after the change to act on it. Hiding the bar also drops the selection.
void PlotTools::SetToolBarVisible(bool on) {
  PlotTab* t = Plots().CurrentTab();
  if (t == nullptr) return;
  CancelEntry();
  t->Settings.ShowToolBar = on;
  if (!on) UnselectAllItems(*t);
  form_->Sync();
}

bool PlotTools::ZoomRequested() const { return bar_->Button(PlotToolButton::Zoom)->isChecked(); }

void PlotTools::ReleaseZoom() {
  bar_->Button(PlotToolButton::Zoom)->setChecked(false);
  form_->SetToolButtons(false, false);
}

void PlotTools::AfterChange() {
  bar_->ReleaseTools();
  form_->Redraw();
}

// The bar lies over the drawing area, so a point can be inside the area and still be unusable. A
// hidden bar blocks nothing.
bool PlotTools::Usable(const PlotMouse& m) const {
  const QWidget* c = form_->DrawingArea();
  if (!c->rect().contains(m.x, m.y)) return false;
  return !(bar_->isVisible() && bar_->geometry().contains(m.x, m.y));
}

void PlotTools::ClickTool(PlotToolButton tool) {
  PlotList& list = Plots();
  PlotTab* tab = list.CurrentTab();
  // Cancelling also releases the button just clicked, through EndEntry and AfterChange. That is
  // why the Begin methods and the text branch check their button again.
  if (EntryActive()) CancelEntry();
  // Qt has already put the clicked button down, so it must be released even though there is
  // nothing to work on.
  if (tab == nullptr) {
    bar_->ReleaseTools();
    return;
  }
  // The item clicked first, as the window's editor remembers it.
  PlotItemRef first = FirstSelectedItem(*tab);
  // The remembered index can be out of date, so it counts only if it is in range and that text is
  // still selected. Otherwise the result of FirstSelectedItem stands.
  const int f = tab->FirstSelected;
  if (form_->Editor().FirstSelectedIsText() && f >= 0 && f < static_cast<int>(tab->Texts.size()) &&
      tab->Texts[static_cast<size_t>(f)].Selected)
    first = {PlotItemKind::Text, f};
  // The selected object of kind k clicked first: its index, else -1.
  auto firstObjectOfKind = [&](PlotObjectKind k) {
    // The kind of the first item is tested before its index is used, since a text's index would
    // point at an unrelated object.
    if (NObjectItemsSelected(*tab) == 0 || first.Kind != PlotItemKind::Object) return -1;
    const PlotObject& o = tab->Objects[static_cast<size_t>(first.Index)];
    return o.ObjectType == static_cast<uint8_t>(k) ? first.Index : -1;
  };
  switch (tool) {
    case PlotToolButton::Text: {
      list.MakeUndo(PlotUndo::Texts);
      // A single selected text is deselected, which makes the count zero and leads into BeginText.
      // With three selected the count stays 3 and FormatText opens.
      if (NTextItemsSelected(*tab) == 1)
        for (PlotText& t : tab->Texts) t.Selected = false;
      if (NTextItemsSelected(*tab) == 0) {
        // The new text goes where the user clicks next.
        UnselectAllItems(*tab);
        BeginText();
        return;
      } else {
        bar_->Button(PlotToolButton::Text)->setChecked(true);
        if (PlotDialogs().FormatText(*tab, FirstSelectedText(*tab, tab->SelectedTextNo))) MarkDocumentChanged();
        // The current tab is fetched again after the dialog instead of relying on the pointer from
        // before it. The other dialog branches do the same.
        if ((tab = list.CurrentTab()) != nullptr) UnselectAllItems(*tab);
      }
      AfterChange();
      return;
    }
    case PlotToolButton::Line:
    case PlotToolButton::Box:
    case PlotToolButton::Ellipse: {
      const PlotObjectKind k = tool == PlotToolButton::Line ? PlotObjectKind::Line
                               : tool == PlotToolButton::Box ? PlotObjectKind::Box
                                                       : PlotObjectKind::Circle;
      // If the object clicked first is of this button's kind, the click edits it and no new shape
      // is begun.
      if (const int at = firstObjectOfKind(k); at >= 0) {
        if (PlotDialogs().ObjectProperties(*tab, at)) MarkDocumentChanged();
        if ((tab = list.CurrentTab()) != nullptr) UnselectAllItems(*tab);
        AfterChange();
        return;
      }
      UnselectAllItems(*tab);
      // The undo step is made before the entry starts, so it comes ahead of the new shape.
      list.ClearUndo();
      list.MakeUndo(PlotUndo::Objects);
      BeginShape(k);
      return;
    }
    case PlotToolButton::Polyline:
    case PlotToolButton::Polygon: {
      list.ClearUndo();
      list.MakeUndo(PlotUndo::Objects);
      // Open and closed polylines share one object kind, so either of the two buttons edits either
      // sort.
      if (const int at = firstObjectOfKind(PlotObjectKind::PolyLine); at >= 0) {
        if (PlotDialogs().ObjectProperties(*tab, at)) MarkDocumentChanged();
        if ((tab = list.CurrentTab()) != nullptr) UnselectAllItems(*tab);
        AfterChange();
        return;
      }
      UnselectAllItems(*tab);
      BeginPolyline(tool == PlotToolButton::Polyline);
      return;
    }
    case PlotToolButton::Align: {
      if (first.Kind == PlotItemKind::None) {
        AfterChange();
        return;
      }
      list.ClearUndo();
      list.MakeUndo(PlotUndo::Texts | PlotUndo::Objects);
      const int nT = NTextItemsSelected(*tab), nO = NObjectItemsSelected(*tab);
      bool cx = false, cy = false;
      // The two flags can be set only for one text alone: Orientation 0 sets cx, any other value
      // sets cy. For every other selection both stay false.
      if (nT == 1 && nO == 0) {
        const PlotText& t = tab->Texts[static_cast<size_t>(FirstSelectedText(*tab, -1))];
        (t.Orientation == 0 ? cx : cy) = true;
      }
      int h = 0, v = 0;
      if (ToolDialogs().Align(MakeAlignChoices(nT + nO, cx, cy, false), h, v)) {
        DoAlign(*tab, h, v, first);
        MarkDocumentChanged();
      }
      UnselectAllItems(*tab);
      AfterChange();
      return;
    }
    case PlotToolButton::Zoom:
      // Stays down until the next rubber band has zoomed into a new tab.
      form_->SetToolButtons(false, bar_->Button(PlotToolButton::Zoom)->isChecked());
      return;
    case PlotToolButton::Close:
      SetToolBarVisible(false);
      AfterChange();
      return;
  }
}

// Last step of each Begin method. The focus is moved to the drawing area so that Escape and Enter
// go there and not to the button just clicked.
void PlotTools::Begin() {
  form_->Editor().SetActiveTool(&tool_);
  form_->DrawingArea()->setCursor(Qt::CrossCursor);
  form_->DrawingArea()->setFocus();
}

void PlotTools::BeginShape(PlotObjectKind kind) {
  PlotTab* tab = Plots().CurrentTab();
  if (tab == nullptr) return;
  // This has to come before the assignment and the setChecked below, because ending an entry
  // resets shape_ and releases the buttons.
  CancelEntry();
  shape_ = std::make_unique<ShapeEntry>(*tab, kind);
  const PlotToolButton t = kind == PlotObjectKind::Line  ? PlotToolButton::Line
                     : kind == PlotObjectKind::Box ? PlotToolButton::Box
                                                   : PlotToolButton::Ellipse;
  bar_->Button(t)->setChecked(true);
  Begin();
}

void PlotTools::BeginText() {
  if (Plots().CurrentTab() == nullptr) return;
  CancelEntry();
  textEntry_ = true;
  bar_->Button(PlotToolButton::Text)->setChecked(true);
  Begin();
}

// The entry ends before the dialog opens, so the cross cursor and the active tool are gone while
// the user types. Only an accepted text marks the document as changed.
void PlotTools::PlaceText(const PlotMouse& m) {
  textEntry_ = false;
  EndEntry();
  PlotTab* tab = Plots().CurrentTab();
  if (tab == nullptr) return;
  if (ToolDialogs().NewText(*tab, m.x, m.y)) MarkDocumentChanged();
  AfterChange();
}

void PlotTools::BeginPolyline(bool open) {
  PlotTab* tab = Plots().CurrentTab();
  if (tab == nullptr) return;
  CancelEntry();
  poly_ = std::make_unique<PolylineEntry>(*tab, open);
  bar_->Button(open ? PlotToolButton::Polyline : PlotToolButton::Polygon)->setChecked(true);
  Begin();
}

// May be called with no entry running. The shape or polyline gets its Escape while it still
// exists, and only then does EndEntry destroy it.
void PlotTools::CancelEntry() {
  if (!EntryActive()) return;
  textEntry_ = false;
  if (shape_) shape_->Escape();
  if (poly_) poly_->Escape();
  EndEntry();
}

void PlotTools::CheckEnd() {
  if (textEntry_) return;  // only its click or Escape ends it
  // Having neither a shape nor a polyline counts as cancelled, so a tool left without an entry is
  // removed as well.
  const EntryState s = shape_ ? shape_->State() : (poly_ ? poly_->State() : EntryState::Cancelled);
  if (s == EntryState::Finished || s == EntryState::Cancelled) EndEntry();
}

// The point count is asked before poly_ is destroyed, and the warning comes last, when cursor,
// buttons and picture are back to normal. textEntry_ is not cleared here; the callers that end a
// text entry do that first.
void PlotTools::EndEntry() {
  const bool tooMany = poly_ && poly_->TooManyPoints();
  shape_.reset();
  poly_.reset();
  if (form_->Editor().ActiveTool() == &tool_) form_->Editor().SetActiveTool(nullptr);
  form_->DrawingArea()->unsetCursor();
  AfterChange();
  if (tooMany) Alert(LoadMessage(kMsgTooManyPolyPoints), kAlertWarning, true);
}

bool PlotTools::eventFilter(QObject* watched, QEvent* e) {
  QTabBar* tabs = form_->TabStrip();
  if (watched == tabs) {
    switch (e->type()) {
      case QEvent::MouseButtonPress: tabDrag_ = true; break;
      case QEvent::MouseButtonRelease:
        if (tabDrag_) {
          // The filter sees the release before the tab bar does. Queuing ShowTab lets the bar
          // finish its drag first, and Plots().Current is read only when the call runs. With the
          // window as context, Qt drops the call if the window is destroyed.
          tabDrag_ = false;
          QMetaObject::invokeMethod(
              form_->Window(), [f = form_] { f->ShowTab(Plots().Current); }, Qt::QueuedConnection);
        }
        break;
      case QEvent::MouseMove: {
        if (DistributableMode) break;
        auto* m = static_cast<QMouseEvent*>(e);
        const QString text = TabHintAt(tabs->tabAt(m->position().toPoint()));
        // The hint is shown only when it differs from the last one, so moving within a tab does
        // not show it again. Off the tabs the text is empty and is remembered as such, so coming
        // back to the same tab shows it anew.
        if (!text.isEmpty() && text != lastHint_) ShowTextToolTip(m->globalPosition().toPoint(), text, tabs);
        lastHint_ = text;
        break;
      }
      case QEvent::ToolTip: {
        auto* h = static_cast<QHelpEvent*>(e);
        const QString text = TabHintAt(tabs->tabAt(h->pos()));
        if (text.isEmpty())
          QToolTip::hideText();
        else
          ShowTextToolTip(h->globalPos(), text, tabs);
        // Returning true ends the event here; the other tab strip events go on to the bar, which
        // needs them for selecting and dragging.
        return true;
      }
      default: break;
    }
    return false;
  }
  // With Ctrl held every plot takes the window's size and tool bar.
  if (watched == form_->Window() && e->type() == QEvent::Resize &&
      (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)) {
    const QWidget* frame = form_->OuterFrame();
    for (PlotTab& t : Plots().Tabs) {
      t.Settings.PlotWindowWidth = static_cast<int16_t>(frame->width());
      t.Settings.PlotWindowHeight = static_cast<int16_t>(frame->height());
      t.Settings.ShowToolBar = bar_->isVisible();
      t.Settings.ToolBar_Left = static_cast<int16_t>(bar_->x());
      t.Settings.ToolBar_Top = static_cast<int16_t>(bar_->y());
    }
  }
  return false;
}

QString PlotTools::TabHintAt(int i) const {
  // tabAt returns -1 beside the tabs, which gives an empty hint here.
  if (i < 0 || i >= Plots().Count()) return {};
  return QString::fromStdString(PlotTabHintText(Plots().Tabs[static_cast<size_t>(i)], DistributableMode));
}

// ---- Clipboard ----

void WritePrivatePlotClipboard(const PlotClipItems& items) {
  const PlotClipboardBlocks b = EncodePlotClipboard(items);
  // With nothing to write the clipboard keeps its present content.
  if (b.Texts.empty() && b.Objects.empty()) return;
  auto* mime = new QMimeData;
  if (!b.Texts.empty())
    mime->setData(kPlotTextsMime,
                  QByteArray(reinterpret_cast<const char*>(b.Texts.data()), static_cast<qsizetype>(b.Texts.size())));
  if (!b.Objects.empty())
    mime->setData(kPlotObjectsMime, QByteArray(reinterpret_cast<const char*>(b.Objects.data()),
                                               static_cast<qsizetype>(b.Objects.size())));
  // The clipboard takes ownership of mime, so it is not deleted here. Its previous content is
  // replaced as a whole, which is why texts and objects travel in one QMimeData.
  QGuiApplication::clipboard()->setMimeData(mime);
}

namespace {

// Lowest byte first: the bytes 10 02 00 00 (hex) give 0x210, or 528. The cast to uint8_t stops
// bytes above 0x7F from being sign-extended into the higher ones. The caller must make sure that
// at + 3 is within the array.
int32_t LeI32(const QByteArray& b, int at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return static_cast<int32_t>(v);
}

// An enhanced metafile's size from its header; empty when it is not one.
QSize EmfSize(const QByteArray& b) {
  // The length is tested first, so the reads that follow, up to byte 43, stay inside the data.
  if (b.size() < 88 || LeI32(b, 0) != 1 || LeI32(b, 40) != 0x464D4520) return {};
  // Both edges belong to the picture: left 0 and right 99 make a width of 100. The 64-bit type
  // keeps extreme edge values from overflowing in the subtraction.
  const qint64 w = static_cast<qint64>(LeI32(b, 16)) - LeI32(b, 8) + 1;
  const qint64 h = static_cast<qint64>(LeI32(b, 20)) - LeI32(b, 12) + 1;
  if (w < 1 || h < 1 || w > 32000 || h > 32000) return {};
  return QSize(static_cast<int>(w), static_cast<int>(h));
}

}  // namespace

PastedPicture PictureFromMime(const QMimeData* mime) {
  PastedPicture out;
  if (mime == nullptr) return out;
  // Formats are tried in the order metafile, SVG, raster, and one that turns out invalid falls
  // through to the next. Empty Bytes in the result mean that no picture was found.
  for (const char* f : {"image/x-emf", "image/emf"}) {
    if (!mime->hasFormat(f)) continue;
    const QByteArray b = mime->data(f);
    const QSize s = EmfSize(b);
    if (s.isValid()) return {b, s};
  }
  if (mime->hasFormat("image/svg+xml")) {
    const QByteArray b = mime->data("image/svg+xml");
    QSvgRenderer r(b);
    if (r.isValid() && !r.defaultSize().isEmpty()) return {b, r.defaultSize()};
  }
  if (mime->hasImage()) {
    const QImage img = qvariant_cast<QImage>(mime->imageData());
    if (img.isNull()) return out;
    // Raster pictures are kept as PNG bytes, which the plot draws as they are.
    QBuffer buf(&out.Bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    out.Size = img.size();
  }
  return out;
}

void PlotTools::Cut() {
  PlotList& list = Plots();
  PlotTab* tab = list.CurrentTab();
  if (tab == nullptr) return;
  // The undo step must come before the items are taken out of the tab.
  list.MakeUndo(PlotUndo::Texts | PlotUndo::Objects);
  const PlotClipItems items = CutSelectedItems(*tab);
  if (!items.Empty()) {
    // Plots are numbered from 1 here, so the tab at index 2 is stored as 3. Paste compares this
    // number with its own tab's.
    LastCopyTextObjectWindow() = list.Current + 1;
    WritePrivatePlotClipboard(items);
    MarkDocumentChanged();
  }
  form_->Redraw();
}

bool PlotTools::CopySelection() {
  PlotList& list = Plots();
  const PlotTab* tab = list.CurrentTab();
  if (tab == nullptr) return false;
  const PlotClipItems items = CopySelectedItems(*tab);
  // An empty selection leaves both the clipboard and the remembered plot number alone, and false
  // tells the caller that nothing was copied.
  if (items.Empty()) return false;
  LastCopyTextObjectWindow() = list.Current + 1;
  WritePrivatePlotClipboard(items);
  return true;
}

void PlotTools::Paste(bool keepPictureSize) {
  PlotList& list = Plots();
  PlotTab* tab = list.CurrentTab();
  if (tab == nullptr) return;
  const int number = list.Current + 1;
  // True when the last cut or copy was made in this very plot; the paste functions receive it for
  // texts and objects.
  const bool same = LastCopyTextObjectWindow() == number;
  QClipboard* cb = QGuiApplication::clipboard();
  const QMimeData* mime = cb->mimeData();
  bool changed = false;
  if (mime != nullptr && mime->hasFormat(kPlotTextsMime)) {
    const QByteArray b = mime->data(kPlotTextsMime);
    if (auto texts = DecodePlotClipboardTexts(reinterpret_cast<const uint8_t*>(b.constData()),
                                              static_cast<size_t>(b.size()))) {
      // This is read before the next line moves the texts away. Data that cannot be decoded gives
      // no value and is skipped.
      changed = changed || !texts->empty();
      PasteTextItems(*tab, std::move(*texts), same);
    }
  }
  const PastedPicture pic = PictureFromMime(mime);
  // A picture takes precedence over copied plot objects, whereas texts have been pasted before
  // either of them.
  if (!pic.Bytes.isEmpty()) {
    const QSize client = form_->DrawingArea()->size();
    PastePictureObject(*tab, std::vector<uint8_t>(pic.Bytes.begin(), pic.Bytes.end()), pic.Size.width(),
                       pic.Size.height(), client.width(), client.height(), keepPictureSize, number);
    changed = true;
    // pic holds its own bytes, but mime belongs to the clipboard and must not be used after this
    // call. A second paste will not find the picture again.
    cb->clear();
  } else if (mime != nullptr && mime->hasFormat(kPlotObjectsMime)) {
    const QByteArray b = mime->data(kPlotObjectsMime);
    if (auto objects = DecodePlotClipboardObjects(reinterpret_cast<const uint8_t*>(b.constData()),
                                                  static_cast<size_t>(b.size()))) {
      changed = changed || !objects->empty();
      PasteObjectItems(*tab, std::move(*objects), same, number);
    }
  }
  if (changed) MarkDocumentChanged();
  UnselectAllItems(*tab);
  form_->Redraw();
}

void PlotTools::SelectAllTexts() {
  PlotTab* tab = Plots().CurrentTab();
  if (tab == nullptr) return;
  tab->SelectedTextNo = SelectAllTextItems(*tab, tab->SelectedTextNo);
  form_->Redraw();
}

void PlotTools::AddPoint() {
  PlotTab* tab = Plots().CurrentTab();
  if (tab == nullptr) return;
  const VertexMenuState m = PolylineVertexMenu(*tab);
  // The object index is used only after this check, so that it refers to a polyline that can take
  // a point.
  if (!m.AddPoint) return;
  PlotObject& o = tab->Objects[static_cast<size_t>(m.Object)];
  const VertexEdit r = AddPolylinePoint(o, o.SelectedPt);
  // Only Done marks the document as changed; at the point limit the user is warned, and any other
  // result just redraws.
  if (r == VertexEdit::TooManyPoints) {
    Alert(LoadMessage(kMsgTooManyPolyPoints), kAlertWarning, true);
  } else if (r == VertexEdit::Done) {
    MarkDocumentChanged();
  }
  form_->Redraw();
}

void PlotTools::DeletePoint() {
  PlotTab* tab = Plots().CurrentTab();
  if (tab == nullptr) return;
  const VertexMenuState m = PolylineVertexMenu(*tab);
  if (!m.DeletePoint) return;
  PlotObject& o = tab->Objects[static_cast<size_t>(m.Object)];
  // A refused deletion leaves the document unmarked.
  if (DeletePolylinePoint(o, o.SelectedPt) == VertexEdit::Done) MarkDocumentChanged();
  form_->Redraw();
}

PlotTools* PlotWindowTools() { return g_tools; }

// The first form wins: later calls return the existing tools and ignore their argument. A null
// form creates nothing. The new object is a child of the form's window, which deletes it.
PlotTools* AttachPlotTools(PlotToolsWindow* form) {
  if (g_tools != nullptr || form == nullptr) return g_tools;
  g_tools = new PlotTools(form);
  return g_tools;
}

}  // namespace zor
