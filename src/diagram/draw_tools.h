// The drawing tools of a Diagram window's tool bar (line, polyline, polygon,
// rectangle, ellipse) as states the window feeds with its events: window
// coordinates and event time stamps in milliseconds; the scroll offsets turn
// the finished shape into Diagram coordinates. Built on the plot tools'
// entries (shape_entry.h) with the Diagram's own rules: a new line copies the
// look of the last line of any window, a rectangle or ellipse that of the
// last one of its kind in the window; a rectangle keeps the corners as drawn
// (not normalised); with Shift a rectangle follows its own square rule; a
// repeat mode starts the next shape when one is finished.
#pragma once
#include <memory>

#include "diagram/control_dialogs.h"
#include "diagram/hit_testing.h"
#include "plots/tools/shape_entry.h"

namespace zor {

enum class DiagramTool : uint8_t { Line, PolyLine, Polygon, Rectangle, Ellipse };

class DiagramShapeTool {
 public:
  // Clears the window's selection and takes the undo copy.
  DiagramShapeTool(DiagramWindowRef w, DiagramTool tool, PixelPoint scroll, bool repeat = false);

  DiagramTool Tool() const { return tool_; }
  // Drawing: a shape is under way; Finished / Cancelled: the tool is done
  // (in repeat mode a finished shape starts the next one: Waiting again).
  EntryState State() const;
  bool Repeat() const { return repeat_; }
  // The object whose look the new shape takes.
  const PlotObject& Look() const { return look_; }

  // usable: inside the client area and not on the tool bar.
  void Press(PixelPoint p, bool usable);
  void RightPress();
  void Move(PixelPoint p, bool shift);
  // Answers the new object's index in ObjectList when a shape was finished,
  // else -1. The 501st polyline point shows message 810.
  int Release(PixelPoint p, bool shift, int64_t timeMs);
  // Return: ends a polyline or polygon.
  int Enter();
  // Removes the unfinished shape and ends repeat mode.
  void Escape();

  // What the view draws (window coordinates): the band of a line, rectangle
  // or ellipse from Start() to End(); a polyline's Vertices() and the rubber
  // segment from Anchor() to Pointer().
  PixelPoint Start() const;
  PixelPoint End() const;
  std::vector<PixelPoint> Vertices() const;
  PixelPoint Anchor() const;
  PixelPoint Pointer() const;

 private:
  void Begin();
  int Store();
  PixelPoint BoxCorner(PixelPoint p, bool shift) const;
  DiagramModel& m_;
  int windowNo_;
  DiagramTool tool_;
  PixelPoint scroll_;
  bool repeat_;
  PlotTab scratch_;
  PlotObject look_;
  std::unique_ptr<ShapeEntry> shape_;
  std::unique_ptr<PolylineEntry> poly_;
  bool cancelled_ = false, finished_ = false;
};

// The Diagram's defaults and copies for a new line / rectangle / ellipse.
PlotObject NewDiagramObjectLike(const DiagramModel& m, int windowNo, PlotObjectKind kind);

// The object menu's Add Point and Delete Point on the selected polyline's
// picked point; Add Point on 500 points shows message 810. Answer whether
// the polyline changed.
bool DiagramAddPoint(DiagramWindowRef w);
bool DiagramDeletePoint(DiagramWindowRef w);

// ---- The check box and radio group tools ----
// A drag in the window (window points a to b, scroll offsets `scroll`) places
// the new control: the dialog starts at the dragged rectangle's top-left
// corner in Diagram coordinates; a radio group dragged at least
// kMinControlDrag pixels each way also takes the rectangle's size.
inline constexpr int kMinControlDrag = 10;
CanvasRect ControlDragRect(PixelPoint a, PixelPoint b, PixelPoint scroll);
void PlaceCheckBoxDialog(CheckBoxDialogModel& d, const CanvasRect& r);
void PlaceRadioDialog(RadioDialogModel& d, const CanvasRect& r);

// The first selected check box / radio group of window `windowNo`, else -1:
// the tool then opens its dialog instead of making a new one.
int SelectedCheckBox(const DiagramModel& m, int windowNo);
int SelectedRadioGroup(const DiagramModel& m, int windowNo);

// A new check box from its accepted dialog. Its size comes from the caption
// measured in the regular (not bold, not italic) font of the dialog's size:
// width = caption width + 2 x font size + 25, height = caption height.
DiagramCheckBoxRec NewDiagramCheckBox(const CheckBoxDialogModel& d, int windowNo, int captionWidth, int captionHeight);
// A new radio group from its accepted dialog: the sample's buttons, checked
// button, size and colours; no group, not locked.
DiagramRadioGroupRec NewDiagramRadioGroup(const RadioDialogModel& d, int windowNo);

}  // namespace zor
