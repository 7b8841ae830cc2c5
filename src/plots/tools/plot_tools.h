// The editing tools of a plot tab that need no window: new drawn objects and
// their defaults, the Shift constraints of the drawing tools, selection
// counting, alignment, cut and paste of texts and objects, pasted pictures,
// polyline vertices, the tab strip's hint and moving a tab.
//
// Coordinates are pixels of the plot's content area (the window's client
// coordinates plus its scroll positions), as the records store them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plots/model/plot_list.h"

namespace zor {

struct PixelPoint {
  int x = 0, y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// Stored colours are 0x00BBGGRR.
inline constexpr uint32_t kStoredBlack = 0x000000;
inline constexpr uint32_t kStoredWhite = 0xFFFFFF;
inline constexpr uint32_t kStoredGreen = 0x00FF00;
inline constexpr int kMaxPolylinePoints = 500;

// ---- New objects ----

// A new line, rectangle or ellipse for `tab`: a copy of the last object of the
// same kind among the first `before` objects of the tab (all of them when
// `before` is beyond the list), else the defaults of its kind. The copy is not
// selected and never a zoom object.
PlotObject NewPlotObjectLike(const PlotTab& tab, PlotObjectKind kind, size_t before = SIZE_MAX);
// A new, empty polyline (open) or polygon (closed) for tab number windowNo.
PlotObject NewPolylineObject(bool open, int windowNo);

// ---- Shift constraints ----

// A line from `start`: horizontal when |dx| > 2|dy|, vertical when
// |dy| > 2|dx|, else at 45 degrees with the end's x kept.
PixelPoint ConstrainLineEnd(PixelPoint start, PixelPoint end);
// A rectangle or ellipse from `press`: square, its side the shorter drag.
PixelPoint ConstrainBoxCorner(PixelPoint press, PixelPoint corner);
// A polyline segment from `last`: horizontal when 2|dy| < |dx|, vertical when
// 2|dx| < |dy|, else at 45 degrees.
PixelPoint ConstrainPolylineSegment(PixelPoint last, PixelPoint p);

// ---- Selection ----

enum class PlotItemKind : uint8_t { None, Text, Object };
// The item clicked first (the reference of alignment).
struct PlotItemRef {
  PlotItemKind Kind = PlotItemKind::None;
  int Index = -1;
};

int NTextItemsSelected(const PlotTab& tab);
int NObjectItemsSelected(const PlotTab& tab);
// Keeps `firstText` when it is still selected and more than one text is
// selected; otherwise the last selected text in list order (-1: none).
int FirstSelectedText(const PlotTab& tab, int firstText);
// The item that alignment and the tool buttons take as clicked first: the
// object at the tab's FirstSelected when it is selected, else the first
// selected text, else the first selected object.
PlotItemRef FirstSelectedItem(const PlotTab& tab);
// Clears every selection of the tab.
void UnselectAllItems(PlotTab& tab);
// Selects every text item; answers FirstSelectedText of the result.
int SelectAllTextItems(PlotTab& tab, int firstText);

// ---- Alignment ----

// Horizontal and vertical modes: 0 none, 1 left/top edges, 2 right/bottom
// edges, 3 centres (all to the reference item's), 4 distributed in equal
// steps, 5 centred on the plot rectangle. Locked objects are only moved when
// distributing. Lines keep their direction; polylines move with their points.
void DoAlign(PlotTab& tab, int hMode, int vMode, PlotItemRef reference);

// Moves an object by (dx, dy): its rectangle and, for a polyline, its points.
void OffsetPlotObject(PlotObject& o, int dx, int dy);

// ---- Cut, copy and paste ----

struct PlotClipItems {
  std::vector<PlotText> Texts;
  std::vector<PlotObject> Objects;
  bool Empty() const { return Texts.empty() && Objects.empty(); }
};

// Copies of the selected texts and objects (objects unlocked, unselected).
PlotClipItems CopySelectedItems(const PlotTab& tab);
// Takes the selected texts and objects out of the tab (its lists packed) and
// clears what remains selected.
PlotClipItems CutSelectedItems(PlotTab& tab);

// The tab whose items were copied last (0: none); paste into the same tab
// moves the copies so that they do not hide the originals.
int& LastCopyTextObjectWindow();

// Appends pasted texts, 10 pixels right and down when `sameTab`.
void PasteTextItems(PlotTab& tab, std::vector<PlotText> texts, bool sameTab);
// Appends pasted objects for tab `windowNo`: 10 pixels right and down when
// `sameTab`; polylines always 5 pixels, their bounds taken from the points.
void PasteObjectItems(PlotTab& tab, std::vector<PlotObject> objects, bool sameTab, int windowNo);

// A picture from another program as a new picture object at (20, 20), shrunk
// to the client area unless `keepSize` (Ctrl held). `bytes` are what the
// object keeps; width and height its pixel size.
PlotObject& PastePictureObject(PlotTab& tab, std::vector<uint8_t> bytes, int width, int height, int clientWidth,
                               int clientHeight, bool keepSize, int windowNo);

// ---- Polylines ----

// The vertices of a polyline object (NPts of them, at most 500).
std::vector<PixelPoint> PolylineVertices(const PlotObject& o);
// Stores vertices into the object's point block and NPts (at most 500).
void SetPolylineVertices(PlotObject& o, const std::vector<PixelPoint>& pts);
// The bounding rectangle of the vertices (unchanged with fewer than two).
void UpdatePolylineBounds(PlotObject& o);

enum class VertexEdit : uint8_t { Done, TooManyPoints, NotApplicable };
// Inserts a vertex next to vertex k (1-based, SelectedPt): after vertex 1 or
// before vertex k > 1, at the middle of the segment plus 10 pixels right and
// down; a polyline of one vertex gets one 10 pixels right and down of it.
VertexEdit AddPolylinePoint(PlotObject& o, int k);
// Deletes vertex k (1-based); refused at 2 vertices or fewer.
VertexEdit DeletePolylinePoint(PlotObject& o, int k);
// What the object menu's vertex items offer for the tab's selection.
struct VertexMenuState {
  bool AddPoint = false, DeletePoint = false;
  int Object = -1;  // the selected polyline's index
};
VertexMenuState PolylineVertexMenu(const PlotTab& tab);

// ---- Tab strip ----

// The hint of a tab: its description, else "Y vs X" from the first curve's
// axis names (nothing when either is empty, or for a 3-D tab). Nothing in
// distributable mode.
std::string PlotTabHintText(const PlotTab& tab, bool distributable);

// ---- Plot rectangle ----

// Gives the tab a new plot rectangle (a plot template's) exactly as a resize
// drag to it would: texts, objects and symbols follow; with `keepTextSizes`
// (Ctrl held) text and axis label sizes stay.
void ApplyPlotTemplateRect(PlotTab& tab, SmallRect newRect, bool keepTextSizes);

}  // namespace zor
