// A tool of the Plot window that takes the mouse and the keys before the
// window's own editing: entering a new text, line, box or polyline, the zoom
// button, cross-hairs. The window's editor (plot_editor.h) hands each event to
// the active tool first; a tool that answers true has used it and the editor
// does nothing more with it. A tool may draw its own feedback (a line being
// drawn, a rubber band) over the cached picture of the plot.
#pragma once
#include "plots/draw/plot_canvas.h"
#include "plots/model/plot_list.h"

namespace zor {

enum class PlotMouseButton : uint8_t { Left, Right, Middle };

// One mouse event. Content coordinates are client coordinates plus the scroll
// positions (the coordinates texts, objects and the plot rectangle live in).
struct PlotMouse {
  int x = 0, y = 0;              // content coordinates
  int clientX = 0, clientY = 0;  // client coordinates
  PlotMouseButton button = PlotMouseButton::Left;
  bool shift = false, ctrl = false;
  long long timeMs = 0;  // the event's time stamp (double-click timing of the drawing tools)
};

enum class PlotKeyCode : uint8_t { Other, Left, Right, Up, Down, Escape, Delete, Enter };

struct PlotKey {
  PlotKeyCode code = PlotKeyCode::Other;
  bool shift = false, ctrl = false;
  bool autoRepeat = false;
  long long nowMs = 0;  // a monotonic clock in milliseconds (the held-key speed-up reads it)
};

// The cursor shapes the window shows while editing.
enum class PlotCursor : uint8_t { Arrow, Drag, SizeAll, SizeNWSE, SizeNESW, SizeWE, SizeNS, IBeam, Busy, Cross };

class PlotTool {
 public:
  virtual ~PlotTool() = default;
  virtual bool Press(PlotTab& /*tab*/, const PlotMouse& /*m*/) { return false; }
  virtual bool Move(PlotTab& /*tab*/, const PlotMouse& /*m*/) { return false; }
  virtual bool Release(PlotTab& /*tab*/, const PlotMouse& /*m*/) { return false; }
  virtual bool DoubleClick(PlotTab& /*tab*/, const PlotMouse& /*m*/) { return false; }
  virtual bool Key(PlotTab& /*tab*/, const PlotKey& /*k*/) { return false; }
  // The cursor while the tool is active; Arrow leaves it to the editor.
  virtual PlotCursor Cursor() const { return PlotCursor::Arrow; }
  // Feedback drawn over the plot, in client coordinates.
  virtual void PaintOverlay(PlotCanvas& /*c*/) const {}
};

}  // namespace zor
