// A Diagram window on paper and in picture files: printing through the line
// printer (the Print dialog's Diagram entry and its child windows, a Print
// button), and JPEG or bitmap pictures at three times screen resolution.
// Both draw the window anew at their own scale; nothing is read from the
// screen.
//
// How to use it:
//   InstallDiagramPrinting();                       // once, with the window
//   PrintDiagramWindow(lp, windowNo, false);         // at the printer's line
//   MakeDiagramPicture(TheDiagram(), 0, "/a/b.jpg", 90);
#pragma once
#include <QImage>
#include <cstddef>
#include <string>

#include "diagram/diagram_model.h"
#include "plots/draw/plot_canvas.h"

namespace zor {

class LinePrinter;

// The drawing's extent as printing and pictures measure it (the background
// picture, objects, text items, buttons), in the current mode.
CanvasRect MeasureDiagram(DiagramModel& m, int windowNo);

// Prints window windowNo (0 the main window) at the printer's current line,
// fitted and centred; justThisDiagram (a Print button): no new page after a
// drawing too long for the rest of the page. False when the printer has no
// Qt surface.
bool PrintDiagramWindow(LinePrinter& lp, int windowNo, bool justThisDiagram);
// Registers the Diagram with the Print dialog (item 0 the main window, then
// the child windows).
void InstallDiagramPrinting();

struct DiagramPictureOptions {
  int quality = 90;          // JPEG quality in percent
  bool colour = true;        // false: a JPEG is grey (a bitmap keeps its colours)
  bool animating = false;    // an animation runs: screen resolution
  size_t maxPixels = 0;      // 0: no limit but memory's (tests use a small one)
};
// The window drawn into an image of its extent at scale (3, or 1 while an
// animation runs); a null image when even scale 1 does not fit. scaleUsed
// receives the scale drawn at.
QImage RenderDiagramImage(DiagramModel& m, int windowNo, const DiagramPictureOptions& o, int* scaleUsed = nullptr);
// Writes the window to `path` by its full name (".bmp" in any case: a
// bitmap, else JPEG); the current folder is never changed. Shows message 199
// and writes nothing when the picture does not fit in memory; answers
// whether the file was written.
bool MakeDiagramPicture(DiagramModel& m, int windowNo, const std::string& path, const DiagramPictureOptions& o);

}  // namespace zor
