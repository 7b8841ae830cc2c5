#include "diagram/ui/diagram_palette_place.h"

#include <QWidget>
#include <algorithm>

#include "diagram/palette_place.h"
#include "diagram/ui/diagram_form.h"

namespace zor {
namespace {

// Set on a palette that the program put in a corner.
constexpr char kCornered[] = "zorPaletteCornered";

}  // namespace

void PaletteMovedByUser(QWidget* palette) { palette->setProperty(kCornered, false); }

void PlaceEditPalette(TDiagramForm* form, QWidget* palette) {
  DiagramModel& m = TheDiagram();
  const int windowNo = form->DiagramWindowNo();
  DiagramSettings* settings = &m.Settings;
  for (HotAreaWindow& w : m.HotAreaWindows)
    if (windowNo != 0 && w.DiagramWindowNo == windowNo) settings = &w.Settings;
  palette->adjustSize();
  SmallRect& r = settings->ToolBar;
  const bool cornered = palette->property(kCornered).toBool();
  const CanvasPoint stored =
      cornered ? CanvasPoint{-1, -1} : CanvasPoint{std::max<int>(0, r.Left), std::max<int>(0, r.Top)};
  const CanvasPoint at = PalettePlace(m, windowNo, form->width(), form->height(), palette->width(),
                                      palette->height(), stored);
  palette->setProperty(kCornered, !(at == stored));
  palette->move(at.x, at.y);
  r = {static_cast<int16_t>(at.x), static_cast<int16_t>(at.y), static_cast<int16_t>(at.x + palette->width()),
       static_cast<int16_t>(at.y + palette->height())};
}

}  // namespace zor
