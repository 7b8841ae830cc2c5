// Mouse and key editing of the current plot tab as an explicit state
// machine: a left press decides one drag mode from what lies under the
// pointer (tool bar, animation panel, resize handle, text, object or handle,
// plot edge, the plot with Ctrl or the Move Plot button, else a rubber band);
// moves update that mode; the release applies it. Double clicks and right
// clicks dispatch to the plot dialogs (plot_window_hosts.h). The window draws
// the plot into a cached picture and asks the editor for the drag feedback to
// draw over it (PaintOverlay), so nothing is drawn by inverting pixels.
//
// An active tool (plot_tool.h) gets every event first.
#pragma once
#include <cstdint>

#include "plots/draw/plot_canvas.h"
#include "plots/model/plot_list.h"
#include "plots/window/plot_geometry.h"
#include "plots/window/plot_tool.h"
#include "plots/window/tab_ops.h"

namespace zor {

// What the window tells the editor about itself at each event.
struct PlotEditEnv {
  bool toolBarVisible = true;
  CanvasRect toolBarRect;  // content coordinates
  bool animPanelVisible = false;
  CanvasRect animPanelRect;
  bool movePlotButton = false;  // the Move Plot button is down
  bool zoomButton = false;      // the zoom button is down
  int tabStripHeight = 0;
  int scrollX = 0, scrollY = 0;
  bool animating = false;  // an animation runs (a press stops it)
  bool printing = false;
  // The current tab is shown as a 3-D scene: its view passes on only presses
  // on texts and drawn objects, which select and move them as on a 2-D tab.
  bool scene3D = false;
};

enum class DragMode : uint8_t { None, MoveToolBar, MoveAnimatePanel, Resize, MoveText, MoveObject, AxisEdge, MovePlot, Band };

// What the window does after an event.
struct EditOutcome {
  bool repaint = false;  // the plot changed: draw it again
  bool overlay = false;  // only the drag feedback changed
  bool stored = false;   // the tab was stored
  bool errorSound = false;
  bool stopAnimation = false;
  bool toggleToolBar = false;
  bool panelsMoved = false;      // tool bar or animation panel moved (positions in the tab's settings)
  bool tabsChanged = false;      // tabs were added, deleted or moved: the strip follows the plot list
  bool objectMenu = false;       // open the objects' pop-up menu at menuAt (client coordinates)
  CanvasPoint menuAt;
  int changeTab = 0;             // -1 the previous tab, +1 the next
  bool cutSelection = false;     // Delete: cut the selection
  bool noTabLeft = false;        // a dialog left no plot: hide the window
};

class PlotEditor {
 public:
  explicit PlotEditor(PlotList& plots) : plots_(plots) {}

  void SetActiveTool(PlotTool* tool) { tool_ = tool; }
  PlotTool* ActiveTool() const { return tool_; }

  EditOutcome Press(const PlotMouse& m, const PlotEditEnv& env);
  EditOutcome Move(const PlotMouse& m, const PlotEditEnv& env);
  EditOutcome Release(const PlotMouse& m, const PlotEditEnv& env);
  EditOutcome DoubleClick(const PlotMouse& m, const PlotEditEnv& env);
  EditOutcome Key(const PlotKey& k, const PlotEditEnv& env);

  // The rubber band's zoom: a new tab "<caption> (zoom)" scaled to the band
  // (content coordinates), after the confirmation when the tool bar is
  // hidden. Answers the new tab's index, -1 when nothing was made.
  int ZoomIntoDuplicate(const CanvasRect& band, const PlotEditEnv& env);

  // Drag feedback and selection frames over the plot, in client coordinates.
  void PaintOverlay(PlotCanvas& c, const PlotEditEnv& env) const;

  DragMode Mode() const { return mode_; }
  PlotCursor Cursor() const;
  int ZoomIt() const { return zoomIt_; }
  CanvasRect BandRect() const { return Normalized({bandA_.x, bandA_.y, bandB_.x, bandB_.y}); }
  CanvasRect DragPlotRect() const { return plotRect_; }
  // The kind of item selected last: 0 none, 1 text, 2 line, 3 rectangle,
  // 4 ellipse, 5 picture, 7 polyline.
  int SelectionKind() const { return selectionKind_; }
  bool FirstSelectedIsText() const { return firstIsText_; }
  const ObjectHit& LastObjectHit() const { return objectHit_; }
  // Forgets any drag (a tab change, the window hidden).
  void Reset();

 private:
  PlotTab* Tab() { return plots_.CurrentTab(); }
  void ClearSelection(PlotTab& t);
  void StartUndo(uint8_t what);
  void DragSelected(PlotTab& t, const PlotMouse& m);
  EditOutcome Finish(PlotTab& t, const PlotMouse& m, const PlotEditEnv& env);
  EditOutcome RunDialogs(PlotTab& t, const PlotMouse& m, const PlotEditEnv& env, bool rightClick);

  PlotList& plots_;
  PlotTool* tool_ = nullptr;
  DragMode mode_ = DragMode::None;
  int zoomIt_ = 0, zoomV_ = 0;
  CanvasPoint down_;            // content position of the press, then of the last move
  CanvasRect plotRect_;         // the rectangle a plot move or resize draws
  CanvasRect oldClip_;          // the plot rectangle when a resize began
  CanvasPoint bandA_, bandB_;   // rubber band corners (content)
  ObjectHit objectHit_;
  ObjectPart lastPart_ = ObjectPart::None;
  int selectionKind_ = 0;
  bool firstIsText_ = false;
  bool skipBand_ = false;       // the next empty press starts no band
  long long lastArrowMs_ = -1000000;
  PlotCursor cursor_ = PlotCursor::Arrow;
};

// Deletes the selected texts and objects of the tab (after an undo copy).
void DeleteSelectedItems(PlotTab& tab);

// Whether the zoom asks first (a new document asks again).
bool& ConfirmZoomDuplicate();

}  // namespace zor
