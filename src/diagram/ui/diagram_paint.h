// One pass of drawing a Diagram window on a QPainter: the background
// picture, the drawn objects with their pictures (mirrored, turned,
// transparent) and rich-text blocks, the text items with their markup, the
// window controls, the hot-area frames and the edit-mode grid. The screen,
// the printer and the picture files all draw through it; the caller sets the
// painter's transform (scrolling, print placement, picture scale), the
// drawing itself is in Diagram coordinates.
#pragma once
#include <QPainter>
#include <QSize>

#include "diagram/diagram_model.h"
#include "plots/draw/plot_canvas.h"

namespace zor {

struct DiagramPaintOptions {
  bool editMode = true;
  bool printing = false;
  bool printColor = true;
  bool toClip = false;
  bool raster = true;           // pixels (screen, picture) rather than a printer or PDF
  bool hotAreaFrames = false;   // Ctrl+Shift held
  bool grid = false;            // the edit-mode grid
  bool controls = true;         // buttons, check boxes, radio groups, sliders (pictures and printing;
                                // on the screen their widgets draw themselves)
  bool solutionCurrent = true;  // false: output values greyed (they are also while no solution stands)
  QSize client{600, 350};       // the window's client area (grid, a background without extent)
  double outputScale = 1;       // the font and pen scale of printing and pictures
};

// The drawing's extent (MinMax): every drawn item's rectangle, the
// background picture's place, the window controls' places. Left > right when
// nothing is drawn.
CanvasRect PaintDiagram(QPainter& p, DiagramModel& m, int windowNo, const DiagramPaintOptions& o);

// The background picture of window windowNo (0 the main window) and its
// place; nullptr when it has none.
DiagramPicture* DiagramBackground(DiagramModel& m, int windowNo, DiagramPoint* offset = nullptr);

}  // namespace zor
