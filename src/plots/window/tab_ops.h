// The Plot window's list of tabs: duplicating (a copy or a zoomed view),
// deleting, moving with renumbering (and the Diagram's plot buttons), the
// tab information dialog's outcome, the window caption, the hit areas of the
// axes, what a double click on the plot means, and the z-order commands.
#pragma once
#include <string>

#include "plots/draw/plot_canvas.h"
#include "plots/model/plot_list.h"
#include "plots/window/plot_window_hosts.h"

namespace zor {

// "Plot Window n" for an empty caption.
std::string PlotWindowCaption(const std::string& userCaption, int currentNo);

// Appends a deep copy of tab `source` (1-based) captioned with " (zoom)" or
// " (copy)"; a copy is recorded as a macro line while recording. Answers the
// new tab's 0-based index (-1 when `source` is out of range). The list's
// current tab is unchanged.
int DuplicateTab(PlotList& plots, int source, bool zoom);

// Deletes tab `number` (1-based) with its Diagram plot buttons. Answers the
// index to show next: the tab now at the deleted one's index, else the last;
// -1 when no tab is left.
int DeleteTab(PlotList& plots, int number);

// Moves the tab at index `from` to index `to`, renumbers every tab and the
// Diagram's plot buttons. False (nothing done) when either is out of range or
// they are equal.
bool MoveTab(PlotList& plots, int from, int to);

// The tab information dialog's fields for the tab at `index`.
PlotTabInfo PlotTabInfoFor(const PlotList& plots, int index);
// Applies the dialog's OK to the tab at `index` (which must be current);
// answers the tab's index afterwards (it moved when the position changed).
int ApplyPlotTabInfo(PlotList& plots, int index, const PlotTabInfo& f);

struct PlotHitAreas {
  CanvasRect ReSize, X1, X2, Y1, Y2;
};
PlotHitAreas MakeHitAreas(const PlotTab& tab);

// What a double click at p asks for.
enum class DblClickAction : uint8_t { None, TextDialog, ObjectMenu, AxisDialog, ModifyPlot, ToggleToolBar };
struct DblClickTarget {
  DblClickAction action = DblClickAction::None;
  int index = -1;         // text or object index
  int axisPosition = -1;  // 0 upper X, 1 lower X, 2 left Y, 3 right Y
};
// Classifies a double click (and selects the text or object hit). The object
// test, as the double click makes it: a line near its body, a polyline inside
// its polygon, anything else within its rectangle.
DblClickTarget ClassifyDoubleClick(PlotTab& tab, CanvasPoint p, bool toolBarVisible, bool polar);

enum class ZOrder : uint8_t { Forward, ToFront, Backward, ToBack };
// On the one selected object, else the one selected text; false when neither.
bool ApplyZOrder(PlotTab& tab, ZOrder z);

}  // namespace zor
