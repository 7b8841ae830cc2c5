// The Plot window's drawing tools on the screen: the floating tool bar (text,
// line, rectangle, ellipse, polyline, polygon, align, zoom, close), the entry
// of new objects with the mouse (a rubber band drawn over the plot), the
// private clipboard formats of plot texts and objects, pictures pasted from
// other programs, the vertex commands of a polyline, the tab strip's hints and
// reordering tabs by dragging them.
//
// An entry runs as the active tool of the window's editor: while it runs it
// takes every mouse and key event of the drawing area, so nothing else handles
// the mouse meanwhile, and it draws its rubber band over the plot.
#pragma once
#include <QByteArray>
#include <QFrame>
#include <QIcon>
#include <QPointer>
#include <QSize>
#include <QToolButton>
#include <array>
#include <memory>

#include "plots/tools/shape_entry.h"
#include "plots/window/plot_tool.h"

class QMimeData;
class QPoint;
class QTabBar;

namespace zor {

class PlotEditor;

// What the tools need of the Plot window; the window implements it.
class PlotToolsWindow {
 public:
  virtual ~PlotToolsWindow() = default;
  // The window itself (the tools' parent; its resizes are watched) and its
  // frame in the main window (the window itself when it has none).
  virtual QWidget* Window() = 0;
  virtual QWidget* OuterFrame() = 0;
  virtual QTabBar* TabStrip() const = 0;
  // The drawing area, which holds the tool bar.
  virtual QWidget* DrawingArea() const = 0;
  virtual PlotEditor& Editor() = 0;
  virtual void SetToolBarWidget(QWidget* w) = 0;
  // The tab strip in line with the plot list; a repaint.
  virtual void Sync() = 0;
  virtual void ShowTab(int index) = 0;
  virtual void Redraw() = 0;
  virtual void SetToolButtons(bool movePlotDown, bool zoomDown) = 0;
  // The scroll positions (content minus client coordinates).
  virtual QPoint ScrollPos() const = 0;
};

enum class PlotToolButton { Text = 0, Line, Box, Ellipse, Polyline, Polygon, Align, Zoom, Close };
inline constexpr int kPlotToolCount = 9;

// The 22 x 22 picture of a drawing tool (the Diagram's tool palette shows
// the same pictures for the same tools).
QIcon PlotToolIcon(PlotToolButton t);

// The floating tool bar. A press on its frame goes on to the drawing area,
// whose editor drags the bar.
class PlotToolBar : public QFrame {
  Q_OBJECT
 public:
  explicit PlotToolBar(QWidget* parent);
  QToolButton* Button(PlotToolButton t) const { return buttons_[static_cast<size_t>(t)]; }
  // Releases every tool button but the zoom button.
  void ReleaseTools();

 signals:
  void ToolClicked(int tool);

 private:
  std::array<QToolButton*, kPlotToolCount> buttons_{};
};

class PlotTools;

// The editor's tool while a new object is entered.
class PlotEntryTool : public PlotTool {
 public:
  explicit PlotEntryTool(PlotTools* owner) : owner_(owner) {}
  bool Press(PlotTab& tab, const PlotMouse& m) override;
  bool Move(PlotTab& tab, const PlotMouse& m) override;
  bool Release(PlotTab& tab, const PlotMouse& m) override;
  bool DoubleClick(PlotTab& tab, const PlotMouse& m) override;
  bool Key(PlotTab& tab, const PlotKey& k) override;
  PlotCursor Cursor() const override { return PlotCursor::Cross; }
  void PaintOverlay(PlotCanvas& c) const override;

 private:
  PlotTools* owner_;
};

class PlotTools : public QObject {
  Q_OBJECT
 public:
  explicit PlotTools(PlotToolsWindow* form);
  ~PlotTools() override;

  PlotToolBar* ToolBar() const { return bar_; }
  // Shows or hides the tool bar (edit mode) for the current tab.
  void SetToolBarVisible(bool on);

  // Tool buttons (as clicked).
  void ClickTool(PlotToolButton t);
  // Entries of new objects.
  void BeginShape(PlotObjectKind kind);
  void BeginPolyline(bool open);
  // The text tool waits for the click that places a new text.
  void BeginText();
  bool EntryActive() const { return shape_ != nullptr || poly_ != nullptr || textEntry_; }
  const ShapeEntry* Shape() const { return shape_.get(); }
  const PolylineEntry* Polyline() const { return poly_.get(); }
  void CancelEntry();
  // The zoom button is down: the next rubber band zooms into a new tab.
  bool ZoomRequested() const;
  void ReleaseZoom();

  // Edit commands.
  void Cut();
  // Puts the selected items on the clipboard in the private formats; false
  // when nothing is selected (the caller then copies the plot as a picture).
  bool CopySelection();
  void Paste(bool keepPictureSize);
  void SelectAllTexts();
  // The hint of tab `index` (0-based): empty when it has none.
  QString TabHintAt(int index) const;
  // The object menu's vertex commands.
  void AddPoint();
  void DeletePoint();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  friend class PlotEntryTool;
  void Begin();
  // Ends the entry once it finished or was cancelled.
  void CheckEnd();
  void EndEntry();
  void AfterChange();
  // The click of the text tool: the text dialog for a new text there.
  void PlaceText(const PlotMouse& m);
  // Whether a press on `p` (content coordinates) may start an entry.
  bool Usable(const PlotMouse& m) const;
  PlotToolsWindow* form_;
  PlotToolBar* bar_;
  PlotEntryTool tool_{this};
  std::unique_ptr<ShapeEntry> shape_;
  std::unique_ptr<PolylineEntry> poly_;
  QString lastHint_;
  bool tabDrag_ = false;  // a press on the tab strip is being held
  bool textEntry_ = false;  // the text tool waits for its click
};

// Puts texts and objects on the clipboard: format 770 when there are texts,
// 768 when there are objects.
void WritePrivatePlotClipboard(const PlotClipItems& items);

// A picture on the clipboard from another program: its bytes as a picture
// object keeps them and its size in pixels. An enhanced metafile and SVG are
// kept as given; a raster image is kept as PNG. Empty when there is none.
struct PastedPicture {
  QByteArray Bytes;
  QSize Size;
};
PastedPicture PictureFromMime(const QMimeData* mime);

// The tools of the Plot window (made with it); nullptr before.
PlotTools* PlotWindowTools();
// Makes the tools of the Plot window once (called when the window is made).
PlotTools* AttachPlotTools(PlotToolsWindow* form);

}  // namespace zor
