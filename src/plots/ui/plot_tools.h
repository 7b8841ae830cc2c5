// The Plot window's drawing tools on the screen: the floating tool bar (text,
// line, rectangle, ellipse, polyline, polygon, align, zoom, close), the entry
// of new objects with the mouse (a rubber band drawn over the plot), the
// private clipboard formats of plot texts and objects, pictures pasted from
// other programs, the vertex commands of a polyline, the tab strip's hints and
// reordering tabs by dragging them.
//
// The tools watch the plot's drawing area through an event filter: while an
// entry runs they take every mouse and key event of the window, so nothing
// else handles the mouse meanwhile.
#pragma once
#include <QByteArray>
#include <QFrame>
#include <QPointer>
#include <QSize>
#include <QToolButton>
#include <array>
#include <memory>

#include "plots/tools/shape_entry.h"

class QMimeData;

namespace zor {

class TPlotForm;

enum class PlotTool { Text = 0, Line, Box, Ellipse, Polyline, Polygon, Align, Zoom, Close };
inline constexpr int kPlotToolCount = 9;

// The floating tool bar; dragged by its frame.
class PlotToolBar : public QFrame {
  Q_OBJECT
 public:
  explicit PlotToolBar(QWidget* parent);
  QToolButton* Button(PlotTool t) const { return buttons_[static_cast<size_t>(t)]; }
  // Releases every tool button but the zoom button.
  void ReleaseTools();

 signals:
  void ToolClicked(int tool);
  void Moved(QPoint topLeft);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  std::array<QToolButton*, kPlotToolCount> buttons_{};
  QPoint grab_;
  bool dragging_ = false;
};

class PlotEntryOverlay;

class PlotTools : public QObject {
  Q_OBJECT
 public:
  explicit PlotTools(TPlotForm* form);
  ~PlotTools() override;

  PlotToolBar* ToolBar() const { return bar_; }
  // Shows or hides the tool bar (edit mode) for the current tab.
  void SetToolBarVisible(bool on);
  // Brings the tool bar in line with the current tab's settings.
  void SyncToolBar();

  // Tool buttons (as clicked).
  void ClickTool(PlotTool t);
  // Entries of new objects.
  void BeginShape(PlotObjectKind kind);
  void BeginPolyline(bool open);
  bool EntryActive() const { return shape_ != nullptr || poly_ != nullptr; }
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
  bool EntryEvent(QEvent* e);
  void EndEntry();
  void AfterChange();
  bool tabs_dragging() const;
  TPlotForm* form_;
  PlotToolBar* bar_;
  PlotEntryOverlay* overlay_;
  std::unique_ptr<ShapeEntry> shape_;
  std::unique_ptr<PolylineEntry> poly_;
  QString lastHint_;
  bool tabDrag_ = false;  // a press on the tab strip is being held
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
PlotTools* AttachPlotTools(TPlotForm* form);

}  // namespace zor
