// The plots of the document: a list of tabs, each with its settings, its
// chain of curves, its text items and its drawn objects, and a one-level undo
// copy. The Plot window edits the current tab and stores it back; the document
// codec (plot_section.h) reads and writes the whole list.
//
// Tab numbers are 1-based positions in the list (as the file and the Diagram's
// plot buttons count them); the current tab is a 0-based index.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plots/model/plot_records.h"

namespace zor {

// What the undo copy of a tab holds (set bits).
namespace PlotUndo {
inline constexpr uint8_t Texts = 1;
inline constexpr uint8_t Objects = 2;
inline constexpr uint8_t Curves = 4;
}  // namespace PlotUndo

// The system colour of button faces, the colour of a new tab.
inline constexpr uint32_t kButtonFaceColor = 0x8000000F;

struct PlotTab {
  // Plot rectangle in window pixels (a 3-D tab: left, width, height, top of its
  // view in H0, HMax, V0, VMax).
  int16_t H0 = 0, HMax = 0, V0 = 0, VMax = 0;
  PlotSettings Settings;
  PlotSettings UndoSettings;
  int32_t PlotWindowNo = 0;
  std::string UserCaption;
  std::vector<PlotCurve> Curves;  // chain order; the first decides a 3-D tab
  std::vector<PlotText> Texts;
  std::vector<PlotObject> Objects;
  // One-level undo.
  uint8_t UndoType = 0;
  std::vector<PlotText> UndoTexts;
  std::vector<PlotObject> UndoObjects;
  std::optional<std::vector<PlotCurve>> UndoCurves;
  int32_t oldRight = 0, oldBottom = 0;
  int32_t SelectedTextNo = -1, FirstSelected = -1;
  int32_t mx = 0, my = 0;
  // Run time only: the thumbnail JPEG of the tab, made when first needed and
  // dropped when the tab is stored back; never written to the document.
  std::vector<uint8_t> ThumbNail;

  bool Is3D() const { return !Curves.empty() && Curves[0].PlotType == static_cast<uint8_t>(PlotKind::Plot3D); }
  // Whether a curve after the first uses the upper X axis / the right Y axis.
  bool X2ScaleExists() const;
  bool Y2ScaleExists() const;
};

// The 3-D view state the window keeps while a 3-D tab is shown; stored into
// the tab's settings and its first curve's leading array elements.
struct Plot3DView {
  int16_t Left = 0, Top = 0, Width = 0, Height = 0;
  std::array<uint8_t, 8> Switches{};   // grid planes X Y Z, axis scale/name, perspective, axes, grid lines, colour
  std::array<int32_t, 6> TrackBars{};  // grid positions X Y Z, focal length, resolution, colour
  std::array<double, 3> Camera{}, Scaling{};
  std::array<double, 2> SampleMin{}, SampleMax{};  // X, Y
  int32_t mx = 0, my = 0;
};

class PlotList {
 public:
  std::vector<PlotTab> Tabs;
  int Current = -1;  // 0-based, -1 when there is none
  // The window's state that new tabs copy (the engine has no window).
  int TabStripHeight = 0;
  bool MakePolarPlot = false;

  int Count() const { return static_cast<int>(Tabs.size()); }
  PlotTab* Tab(int number);  // 1-based; nullptr out of range
  PlotTab* CurrentTab() { return Current >= 0 && Current < Count() ? &Tabs[static_cast<size_t>(Current)] : nullptr; }

  // A new tab with the display options' settings, captioned "Plot n".
  PlotTab& CreateTab();
  // Stores tab `number` back after an edit: numbers it, drops nothing; the
  // undo settings become the settings. Out of range: nothing.
  void Freshen(int number, const Plot3DView* view = nullptr);
  // Makes the tab at 0-based `index` current (0 when out of range).
  void Select(int index);
  // A deep copy of tab `number` appended as a new tab.
  PlotTab* Duplicate(int number);
  // Deletes tab `number`; tab 0 becomes current when tabs remain.
  void Dispose(int number);
  void DisposeAll();

  // A new text item. windowNo -999: in no list (returned to the caller);
  // 0 or less: the current tab; else tab windowNo. Returns a copy of the item.
  PlotText NewText(int windowNo, const std::string& text, uint8_t orientation, int16_t legendPlotNo, int16_t fontNo,
                   int16_t sizeNo, int16_t styleNo, int16_t colorNo, bool opaque);

  // One-level undo of the current tab.
  void MakeUndo(uint8_t what);
  void ClearUndo();
  void DoUndo();
};

// The document's plots.
PlotList& Plots();

// A tab record with the display options' settings (what a new tab starts with).
PlotTab NewPlotTabRecord(int tabStripHeight, bool polar);

// A 3-D tab's stored view state (reading back what Freshen stored).
Plot3DView Stored3DView(const PlotTab& tab);

}  // namespace zor
