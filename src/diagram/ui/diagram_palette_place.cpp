#include "diagram/ui/diagram_palette_place.h"

#include <QGridLayout>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "diagram/palette_place.h"
#include "diagram/ui/diagram_form.h"

namespace zor {
namespace {

// Set on a palette that the program put in a corner.
constexpr char kCornered[] = "zorPaletteCornered";

// Lays the palette's tools out in as few columns (two at least) as let the
// whole palette stand in a client area clientH pixels high, so that no tool
// is cut off in a small window.
void FitPaletteColumns(QWidget* palette, int clientH) {
  auto* grid = qobject_cast<QGridLayout*>(palette->layout());
  if (grid == nullptr || grid->count() == 0) return;
  std::vector<QWidget*> tools;
  for (int i = 0; i < grid->count(); ++i)
    if (QWidget* w = grid->itemAt(i)->widget()) tools.push_back(w);
  if (tools.empty()) return;
  const int n = static_cast<int>(tools.size());
  const QMargins margins = grid->contentsMargins();
  // A tool not laid out yet has no height of its own: its size hint serves.
  const int toolH = std::max(tools.front()->height(), tools.front()->sizeHint().height());
  const int pitch = toolH + std::max(0, grid->verticalSpacing());
  const int room = clientH - 2 * kPaletteMargin - margins.top() - margins.bottom() - 2 * palette->contentsMargins().top();
  const int rows = std::max(1, (room + std::max(0, grid->verticalSpacing())) / std::max(1, pitch));
  const int columns = std::max(2, (n + rows - 1) / rows);
  int row = 0, column = 0, span = 0, spanColumns = 0;
  grid->getItemPosition(std::min(n, columns) - 1, &row, &column, &span, &spanColumns);
  const bool laidSo = column == std::min(n, columns) - 1 && (n <= columns || [&] {
    grid->getItemPosition(columns, &row, &column, &span, &spanColumns);
    return row == 1 && column == 0;
  }());
  if (laidSo) return;
  // A fresh grid: a used one keeps the rows and columns it once had.
  auto* fresh = new QGridLayout;
  fresh->setContentsMargins(margins);
  fresh->setHorizontalSpacing(grid->horizontalSpacing());
  fresh->setVerticalSpacing(grid->verticalSpacing());
  delete grid;
  for (int i = 0; i < n; ++i) fresh->addWidget(tools[static_cast<size_t>(i)], i / columns, i % columns);
  palette->setLayout(fresh);
}

}  // namespace

void PaletteMovedByUser(QWidget* palette) { palette->setProperty(kCornered, false); }

void PlaceEditPalette(TDiagramForm* form, QWidget* palette) {
  DiagramModel& m = TheDiagram();
  const int windowNo = form->DiagramWindowNo();
  DiagramSettings* settings = &m.Settings;
  for (HotAreaWindow& w : m.HotAreaWindows)
    if (windowNo != 0 && w.DiagramWindowNo == windowNo) settings = &w.Settings;
  FitPaletteColumns(palette, form->height());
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
