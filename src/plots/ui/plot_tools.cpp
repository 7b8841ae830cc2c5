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
#include "plots/tools/plot_clipboard.h"
#include "plots/tools/plot_tool_dialogs.h"
#include "plots/ui/plot_form.h"

namespace zor {

namespace {

PlotTools* g_tools = nullptr;

QColor StoredColor(uint32_t c) {
  if (c & 0xFF000000u) return Qt::black;
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

QPoint Q(PixelPoint p) { return {p.x, p.y}; }
PixelPoint P(QPoint p) { return {p.x(), p.y()}; }

// The pictures of the tool buttons, drawn rather than loaded.
QIcon ToolIcon(PlotTool t) {
  QPixmap pm(22, 22);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.6));
  switch (t) {
    case PlotTool::Text: {
      QFont f("Times New Roman");
      f.setPixelSize(17);
      f.setBold(true);
      p.setFont(f);
      p.drawText(pm.rect(), Qt::AlignCenter, "T");
      break;
    }
    case PlotTool::Line: p.drawLine(4, 18, 18, 4); break;
    case PlotTool::Box: p.drawRect(4, 6, 14, 10); break;
    case PlotTool::Ellipse: p.drawEllipse(3, 6, 16, 10); break;
    case PlotTool::Polyline: p.drawPolyline(QPolygon({QPoint(3, 17), QPoint(8, 5), QPoint(13, 14), QPoint(19, 4)})); break;
    case PlotTool::Polygon:
      p.setBrush(QColor(0, 200, 0));
      p.drawPolygon(QPolygon({QPoint(3, 17), QPoint(8, 4), QPoint(19, 8), QPoint(15, 18)}));
      break;
    case PlotTool::Align:
      p.drawLine(4, 3, 4, 19);
      p.fillRect(5, 5, 12, 4, Qt::darkGray);
      p.fillRect(5, 12, 7, 4, Qt::darkGray);
      break;
    case PlotTool::Zoom:
      p.drawEllipse(3, 3, 11, 11);
      p.setPen(QPen(Qt::black, 3));
      p.drawLine(13, 13, 19, 19);
      break;
    case PlotTool::Close:
      p.setPen(QPen(Qt::darkRed, 2));
      p.drawLine(6, 6, 16, 16);
      p.drawLine(16, 6, 6, 16);
      break;
  }
  return QIcon(pm);
}

const char* ToolHint(PlotTool t) {
  switch (t) {
    case PlotTool::Text: return "Add or edit text";
    case PlotTool::Line: return "Add a line";
    case PlotTool::Box: return "Add a rectangle";
    case PlotTool::Ellipse: return "Add an ellipse";
    case PlotTool::Polyline: return "Add polyline.  Terminate with a double-click";
    case PlotTool::Polygon: return "Add polygon.  Terminate by clicking on the first point";
    case PlotTool::Align: return "Align selected items";
    case PlotTool::Zoom: return "Zoom Selection";
    case PlotTool::Close: return "Close the tool bar";
  }
  return "";
}

// The alignment dialog until the Diagram brings its own.
class AlignDialog : public QDialog {
 public:
  explicit AlignDialog(const AlignChoices& c, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Align");
    auto* lay = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    lay->addLayout(row);
    const char* hNames[6] = {"No change", "Left sides", "Right sides", "Centers", "Space Equally", "Center wrt X-axis"};
    const char* vNames[6] = {"No change", "Tops", "Bottoms", "Centers", "Space Equally", "Center wrt Y-axis"};
    h_ = Group(row, "Horizontal", hNames, c.Horizontal, c.CheckedH);
    v_ = Group(row, "Vertical", vNames, c.Vertical, c.CheckedV);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);
  }
  int H() const { return h_->checkedId() < 0 ? 0 : h_->checkedId(); }
  int V() const { return v_->checkedId() < 0 ? 0 : v_->checkedId(); }

 private:
  QButtonGroup* Group(QHBoxLayout* row, const char* title, const char* const names[6], const std::array<bool, 6>& on,
                      int checked) {
    auto* g = new QGroupBox(title, this);
    auto* gl = new QVBoxLayout(g);
    auto* bg = new QButtonGroup(g);
    for (int i = 0; i < 6; ++i) {
      auto* rb = new QRadioButton(names[i], g);
      rb->setEnabled(on[static_cast<size_t>(i)]);
      rb->setChecked(i == checked);
      bg->addButton(rb, i);
      gl->addWidget(rb);
    }
    row->addWidget(g);
    return bg;
  }
  QButtonGroup* h_;
  QButtonGroup* v_;
};

class QtPlotToolDialogs : public PlotToolDialogs {
 public:
  bool Align(const AlignChoices& c, int& h, int& v) override {
    AlignDialog d(c, PlotForm());
    if (d.exec() != QDialog::Accepted) return false;
    h = d.H();
    v = d.V();
    return true;
  }
};
QtPlotToolDialogs g_dialogs;

}  // namespace

// ---- The rubber band ----

class PlotEntryOverlay : public QWidget {
 public:
  PlotEntryOverlay(QWidget* parent, PlotTools* tools) : QWidget(parent), tools_(tools) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (const ShapeEntry* s = tools_->Shape()) {
      if (s->State() != EntryState::Drawing) return;
      const QRect r = QRect(Q(s->Start()), Q(s->End())).normalized();
      if (s->Kind() == PlotObjectKind::Line) {
        p.setPen(QPen(StoredColor(s->Object().LineColor), 1));
        p.drawLine(Q(s->Start()), Q(s->End()));
      } else {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        if (s->Kind() == PlotObjectKind::Circle)
          p.drawEllipse(r);
        else
          p.drawRoundedRect(r, s->Object().Curvature, s->Object().Curvature);
      }
    } else if (const PolylineEntry* e = tools_->Polyline()) {
      if (e->State() != EntryState::Drawing) return;
      p.setRenderHint(QPainter::Antialiasing);
      if (!e->Open()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QRect(Q(e->StartPoint()) - QPoint(3, 3), Q(e->StartPoint()) + QPoint(3, 3)));
      }
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::NoBrush);
      QPolygon poly;
      for (const PixelPoint& v : e->Vertices()) poly << Q(v);
      p.drawPolyline(poly);
      p.setPen(QPen(Qt::black, 1, Qt::DashLine));
      p.drawLine(Q(e->Anchor()), Q(e->Pointer()));
    }
  }

 private:
  PlotTools* tools_;
};

// ---- The tool bar ----

PlotToolBar::PlotToolBar(QWidget* parent) : QFrame(parent) {
  setObjectName("PlotToolBar");
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setAutoFillBackground(true);
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(8, 3, 3, 3);
  lay->setSpacing(1);
  for (int i = 0; i < kPlotToolCount; ++i) {
    const auto t = static_cast<PlotTool>(i);
    auto* b = new QToolButton(this);
    b->setIcon(ToolIcon(t));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(ToolHint(t));
    b->setAutoRaise(true);
    b->setCheckable(t != PlotTool::Close);
    connect(b, &QToolButton::clicked, this, [this, i] { emit ToolClicked(i); });
    buttons_[static_cast<size_t>(i)] = b;
    lay->addWidget(b);
  }
  adjustSize();
}

void PlotToolBar::ReleaseTools() {
  for (int i = 0; i < kPlotToolCount; ++i)
    if (static_cast<PlotTool>(i) != PlotTool::Zoom) buttons_[static_cast<size_t>(i)]->setChecked(false);
}

void PlotToolBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  dragging_ = true;
  grab_ = e->position().toPoint();
}

void PlotToolBar::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  QPoint to = mapToParent(e->position().toPoint() - grab_);
  if (parentWidget() != nullptr) {
    to.setX(std::clamp(to.x(), 0, std::max(0, parentWidget()->width() - width())));
    to.setY(std::clamp(to.y(), 0, std::max(0, parentWidget()->height() - height())));
  }
  move(to);
}

void PlotToolBar::mouseReleaseEvent(QMouseEvent*) {
  if (!dragging_) return;
  dragging_ = false;
  emit Moved(pos());
}

// ---- The tools ----

PlotTools::PlotTools(TPlotForm* form) : QObject(form), form_(form) {
  overlay_ = new PlotEntryOverlay(form, this);
  bar_ = new PlotToolBar(form);
  bar_->hide();
  connect(bar_, &PlotToolBar::ToolClicked, this, [this](int t) { ClickTool(static_cast<PlotTool>(t)); });
  connect(bar_, &PlotToolBar::Moved, this, [](QPoint at) {
    if (PlotTab* t = Plots().CurrentTab()) {
      t->Settings.ToolBar_Left = static_cast<int16_t>(at.x());
      t->Settings.ToolBar_Top = static_cast<int16_t>(at.y());
    }
  });
  form->Canvas()->installEventFilter(this);
  form->installEventFilter(this);
  QTabBar* tabs = form->TabStrip();
  tabs->installEventFilter(this);
  tabs->setMouseTracking(true);
  tabs->setMovable(true);
  // The plot list follows the tabs the user drags along the strip.
  connect(tabs, &QTabBar::tabMoved, this, [this](int from, int to) {
    if (!tabs_dragging()) return;
    MovePlotTab(Plots(), from, to);
  });
  connect(tabs, &QTabBar::currentChanged, this, [this] {
    CancelEntry();
    SyncToolBar();
  });
  Commands().Add({"Dialog:ShowPlotToolBar", "", "", {}, [] {
                    const PlotTab* t = Plots().CurrentTab();
                    if (t != nullptr && PlotWindowTools() != nullptr)
                      PlotWindowTools()->SetToolBarVisible(!t->Settings.ShowToolBar);
                  }});
}

PlotTools::~PlotTools() {
  if (g_tools == this) g_tools = nullptr;
}

bool PlotTools::tabs_dragging() const { return tabDrag_; }

void PlotTools::SyncToolBar() {
  const PlotTab* t = Plots().CurrentTab();
  const bool on = t != nullptr && t->Settings.ShowToolBar && !t->Is3D();
  if (on) {
    QPoint at(t->Settings.ToolBar_Left, t->Settings.ToolBar_Top);
    if (at.x() <= 0 && at.y() <= 0) at = QPoint(8, form_->TabStrip()->height() + 6);
    at.setX(std::clamp(at.x(), 0, std::max(0, form_->width() - bar_->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, form_->height() - bar_->height())));
    bar_->move(at);
    bar_->show();
    bar_->raise();
  } else {
    bar_->hide();
  }
}

void PlotTools::SetToolBarVisible(bool on) {
  PlotTab* t = Plots().CurrentTab();
  if (t == nullptr) return;
  CancelEntry();
  t->Settings.ShowToolBar = on;
  if (!on) UnselectAllItems(*t);
  SyncToolBar();
  form_->Canvas()->update();
}

bool PlotTools::ZoomRequested() const { return bar_->Button(PlotTool::Zoom)->isChecked(); }
void PlotTools::ReleaseZoom() { bar_->Button(PlotTool::Zoom)->setChecked(false); }

void PlotTools::AfterChange() {
  bar_->ReleaseTools();
  form_->Canvas()->update();
}

void PlotTools::ClickTool(PlotTool tool) {
  PlotList& list = Plots();
  PlotTab* tab = list.CurrentTab();
  if (EntryActive()) CancelEntry();
  if (tab == nullptr) {
    bar_->ReleaseTools();
    return;
  }
  const PlotItemRef first = FirstSelectedItem(*tab);
  auto firstObjectOfKind = [&](PlotObjectKind k) -> PlotObject* {
    if (NObjectItemsSelected(*tab) == 0 || first.Kind != PlotItemKind::Object) return nullptr;
    PlotObject& o = tab->Objects[static_cast<size_t>(first.Index)];
    return o.ObjectType == static_cast<uint8_t>(k) ? &o : nullptr;
  };
  switch (tool) {
    case PlotTool::Text: {
      list.MakeUndo(PlotUndo::Texts);
      if (NTextItemsSelected(*tab) == 1)
        for (PlotText& t : tab->Texts) t.Selected = false;
      if (NTextItemsSelected(*tab) == 0) {
        UnselectAllItems(*tab);
        if (ToolDialogs().EditTexts(*tab, true)) MarkDocumentChanged();
      } else {
        if (ToolDialogs().EditTexts(*tab, false)) MarkDocumentChanged();
        UnselectAllItems(*tab);
      }
      AfterChange();
      return;
    }
    case PlotTool::Line:
    case PlotTool::Box:
    case PlotTool::Ellipse: {
      const PlotObjectKind k = tool == PlotTool::Line ? PlotObjectKind::Line
                               : tool == PlotTool::Box ? PlotObjectKind::Box
                                                       : PlotObjectKind::Circle;
      if (PlotObject* o = firstObjectOfKind(k)) {
        const bool changed = k == PlotObjectKind::Line ? ToolDialogs().EditLine(*o) : ToolDialogs().EditBox(*o);
        if (changed) MarkDocumentChanged();
        UnselectAllItems(*tab);
        AfterChange();
        return;
      }
      UnselectAllItems(*tab);
      list.ClearUndo();
      list.MakeUndo(PlotUndo::Objects);
      BeginShape(k);
      return;
    }
    case PlotTool::Polyline:
    case PlotTool::Polygon: {
      list.ClearUndo();
      list.MakeUndo(PlotUndo::Objects);
      if (PlotObject* o = firstObjectOfKind(PlotObjectKind::PolyLine)) {
        if (ToolDialogs().EditPolyline(*o)) MarkDocumentChanged();
        UnselectAllItems(*tab);
        AfterChange();
        return;
      }
      UnselectAllItems(*tab);
      BeginPolyline(tool == PlotTool::Polyline);
      return;
    }
    case PlotTool::Align: {
      if (first.Kind == PlotItemKind::None) {
        AfterChange();
        return;
      }
      list.ClearUndo();
      list.MakeUndo(PlotUndo::Texts | PlotUndo::Objects);
      const int nT = NTextItemsSelected(*tab), nO = NObjectItemsSelected(*tab);
      bool cx = false, cy = false;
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
    case PlotTool::Zoom: return;  // stays down until the next rubber band
    case PlotTool::Close:
      SetToolBarVisible(false);
      AfterChange();
      return;
  }
}

void PlotTools::BeginShape(PlotObjectKind kind) {
  PlotTab* tab = Plots().CurrentTab();
  if (tab == nullptr) return;
  CancelEntry();
  shape_ = std::make_unique<ShapeEntry>(*tab, kind);
  const PlotTool t = kind == PlotObjectKind::Line  ? PlotTool::Line
                     : kind == PlotObjectKind::Box ? PlotTool::Box
                                                   : PlotTool::Ellipse;
  bar_->Button(t)->setChecked(true);
  QWidget* c = form_->Canvas();
  c->setCursor(Qt::CrossCursor);
  c->grabMouse();
  c->grabKeyboard();
  overlay_->setGeometry(c->geometry());
  overlay_->show();
  overlay_->raise();
  bar_->raise();
}

void PlotTools::BeginPolyline(bool open) {
  PlotTab* tab = Plots().CurrentTab();
  if (tab == nullptr) return;
  CancelEntry();
  poly_ = std::make_unique<PolylineEntry>(*tab, open);
  bar_->Button(open ? PlotTool::Polyline : PlotTool::Polygon)->setChecked(true);
  QWidget* c = form_->Canvas();
  c->setCursor(Qt::CrossCursor);
  c->grabMouse();
  c->grabKeyboard();
  overlay_->setGeometry(c->geometry());
  overlay_->show();
  overlay_->raise();
  bar_->raise();
}

void PlotTools::CancelEntry() {
  if (!EntryActive()) return;
  if (shape_) shape_->Escape();
  if (poly_) poly_->Escape();
  EndEntry();
}

void PlotTools::EndEntry() {
  const bool tooMany = poly_ && poly_->TooManyPoints();
  shape_.reset();
  poly_.reset();
  QWidget* c = form_->Canvas();
  c->releaseMouse();
  c->releaseKeyboard();
  c->unsetCursor();
  overlay_->hide();
  AfterChange();
  if (tooMany) Alert(LoadMessage(kMsgTooManyPolyPoints), kAlertWarning, true);
}

bool PlotTools::EntryEvent(QEvent* e) {
  const auto shift = [](const QInputEvent* ev) { return (ev->modifiers() & Qt::ShiftModifier) != 0; };
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* m = static_cast<QMouseEvent*>(e);
      const QPoint at = m->position().toPoint();
      if (m->button() == Qt::RightButton) {
        if (poly_) poly_->RightPress();
        if (shape_ && shape_->State() == EntryState::Waiting) shape_->Escape();
      } else if (m->button() == Qt::LeftButton) {
        const QWidget* c = form_->Canvas();
        const bool usable = c->rect().contains(at) && !(bar_->isVisible() && bar_->geometry().contains(at)) &&
                            !form_->TabStrip()->geometry().contains(at);
        if (shape_) {
          if (usable)
            shape_->Press(P(at));
          else if (shape_->State() == EntryState::Waiting)
            shape_->Escape();
        }
        if (poly_) poly_->Press(P(at), usable);
      }
      break;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (shape_) shape_->Move(P(m->position().toPoint()), shift(m));
      if (poly_) poly_->Move(P(m->position().toPoint()), shift(m));
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() != Qt::LeftButton) break;
      if (shape_) shape_->Release(P(m->position().toPoint()), shift(m));
      if (poly_) poly_->Release(P(m->position().toPoint()), shift(m), static_cast<int64_t>(m->timestamp()));
      break;
    }
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Escape) {
        if (shape_) shape_->Escape();
        if (poly_) poly_->Escape();
      } else if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        if (poly_) poly_->Enter();
      }
      break;
    }
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride: break;
    default: return false;
  }
  const EntryState s = shape_ ? shape_->State() : poly_->State();
  if (s == EntryState::Finished || s == EntryState::Cancelled)
    EndEntry();
  else
    overlay_->update();
  return true;
}

bool PlotTools::eventFilter(QObject* watched, QEvent* e) {
  QTabBar* tabs = form_->TabStrip();
  if (watched == tabs) {
    switch (e->type()) {
      case QEvent::MouseButtonPress: tabDrag_ = true; break;
      case QEvent::MouseButtonRelease:
        if (tabDrag_) {
          tabDrag_ = false;
          QMetaObject::invokeMethod(form_, [f = form_] { f->Sync(); }, Qt::QueuedConnection);
        }
        break;
      case QEvent::MouseMove: {
        if (DistributableMode) break;
        auto* m = static_cast<QMouseEvent*>(e);
        const QString text = TabHintAt(tabs->tabAt(m->position().toPoint()));
        if (!text.isEmpty() && text != lastHint_) QToolTip::showText(m->globalPosition().toPoint(), text, tabs);
        lastHint_ = text;
        break;
      }
      case QEvent::ToolTip: {
        auto* h = static_cast<QHelpEvent*>(e);
        const QString text = TabHintAt(tabs->tabAt(h->pos()));
        if (text.isEmpty())
          QToolTip::hideText();
        else
          QToolTip::showText(h->globalPos(), text, tabs);
        return true;
      }
      default: break;
    }
    return false;
  }
  if (EntryActive() && (watched == form_->Canvas() || watched == form_)) return EntryEvent(e);
  if (watched == form_ && e->type() == QEvent::Show) SyncToolBar();
  if (watched == form_ && e->type() == QEvent::Resize) {
    overlay_->setGeometry(form_->Canvas()->geometry());
    if (bar_->isVisible()) SyncToolBar();
    // With Ctrl held every plot takes the window's size and tool bar.
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
      const QWidget* frame = form_->Frame() != nullptr ? static_cast<QWidget*>(form_->Frame()) : form_;
      for (PlotTab& t : Plots().Tabs) {
        t.Settings.PlotWindowWidth = static_cast<int16_t>(frame->width());
        t.Settings.PlotWindowHeight = static_cast<int16_t>(frame->height());
        t.Settings.ShowToolBar = bar_->isVisible();
        t.Settings.ToolBar_Left = static_cast<int16_t>(bar_->x());
        t.Settings.ToolBar_Top = static_cast<int16_t>(bar_->y());
      }
    }
  }
  return false;
}

QString PlotTools::TabHintAt(int i) const {
  if (i < 0 || i >= Plots().Count()) return {};
  return QString::fromStdString(PlotTabHintText(Plots().Tabs[static_cast<size_t>(i)], DistributableMode));
}

// ---- Clipboard ----

void WritePrivatePlotClipboard(const PlotClipItems& items) {
  const PlotClipboardBlocks b = EncodePlotClipboard(items);
  if (b.Texts.empty() && b.Objects.empty()) return;
  auto* mime = new QMimeData;
  if (!b.Texts.empty())
    mime->setData(kPlotTextsMime,
                  QByteArray(reinterpret_cast<const char*>(b.Texts.data()), static_cast<qsizetype>(b.Texts.size())));
  if (!b.Objects.empty())
    mime->setData(kPlotObjectsMime, QByteArray(reinterpret_cast<const char*>(b.Objects.data()),
                                               static_cast<qsizetype>(b.Objects.size())));
  QGuiApplication::clipboard()->setMimeData(mime);
}

namespace {

int32_t LeI32(const QByteArray& b, int at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return static_cast<int32_t>(v);
}

// An enhanced metafile's size from its header; empty when it is not one.
QSize EmfSize(const QByteArray& b) {
  if (b.size() < 88 || LeI32(b, 0) != 1 || LeI32(b, 40) != 0x464D4520) return {};
  const qint64 w = static_cast<qint64>(LeI32(b, 16)) - LeI32(b, 8) + 1;
  const qint64 h = static_cast<qint64>(LeI32(b, 20)) - LeI32(b, 12) + 1;
  if (w < 1 || h < 1 || w > 32000 || h > 32000) return {};
  return QSize(static_cast<int>(w), static_cast<int>(h));
}

}  // namespace

PastedPicture PictureFromMime(const QMimeData* mime) {
  PastedPicture out;
  if (mime == nullptr) return out;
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
  list.MakeUndo(PlotUndo::Texts | PlotUndo::Objects);
  const PlotClipItems items = CutSelectedItems(*tab);
  if (!items.Empty()) {
    LastCopyTextObjectWindow() = list.Current + 1;
    WritePrivatePlotClipboard(items);
    MarkDocumentChanged();
  }
  form_->Canvas()->update();
}

bool PlotTools::CopySelection() {
  PlotList& list = Plots();
  const PlotTab* tab = list.CurrentTab();
  if (tab == nullptr) return false;
  const PlotClipItems items = CopySelectedItems(*tab);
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
  const bool same = LastCopyTextObjectWindow() == number;
  QClipboard* cb = QGuiApplication::clipboard();
  const QMimeData* mime = cb->mimeData();
  bool changed = false;
  if (mime != nullptr && mime->hasFormat(kPlotTextsMime)) {
    const QByteArray b = mime->data(kPlotTextsMime);
    if (auto texts = DecodePlotClipboardTexts(reinterpret_cast<const uint8_t*>(b.constData()),
                                              static_cast<size_t>(b.size()))) {
      changed = changed || !texts->empty();
      PasteTextItems(*tab, std::move(*texts), same);
    }
  }
  const PastedPicture pic = PictureFromMime(mime);
  if (!pic.Bytes.isEmpty()) {
    const QSize client = form_->Canvas()->size();
    PastePictureObject(*tab, std::vector<uint8_t>(pic.Bytes.begin(), pic.Bytes.end()), pic.Size.width(),
                       pic.Size.height(), client.width(), client.height(), keepPictureSize, number);
    changed = true;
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
  form_->Canvas()->update();
}

void PlotTools::SelectAllTexts() {
  PlotTab* tab = Plots().CurrentTab();
  if (tab == nullptr) return;
  tab->SelectedTextNo = SelectAllTextItems(*tab, tab->SelectedTextNo);
  form_->Canvas()->update();
}

void PlotTools::AddPoint() {
  PlotTab* tab = Plots().CurrentTab();
  if (tab == nullptr) return;
  const VertexMenuState m = PolylineVertexMenu(*tab);
  if (!m.AddPoint) return;
  PlotObject& o = tab->Objects[static_cast<size_t>(m.Object)];
  const VertexEdit r = AddPolylinePoint(o, o.SelectedPt);
  if (r == VertexEdit::TooManyPoints) {
    Alert(LoadMessage(kMsgTooManyPolyPoints), kAlertWarning, true);
  } else if (r == VertexEdit::Done) {
    MarkDocumentChanged();
  }
  form_->Canvas()->update();
}

void PlotTools::DeletePoint() {
  PlotTab* tab = Plots().CurrentTab();
  if (tab == nullptr) return;
  const VertexMenuState m = PolylineVertexMenu(*tab);
  if (!m.DeletePoint) return;
  PlotObject& o = tab->Objects[static_cast<size_t>(m.Object)];
  if (DeletePolylinePoint(o, o.SelectedPt) == VertexEdit::Done) MarkDocumentChanged();
  form_->Canvas()->update();
}

PlotTools* PlotWindowTools() { return g_tools; }

PlotTools* AttachPlotTools(TPlotForm* form) {
  if (g_tools != nullptr || form == nullptr) return g_tools;
  g_tools = new PlotTools(form);
  InstallPlotToolDialogs(&g_dialogs);
  return g_tools;
}

}  // namespace zor
