// Pictures made from the Diagram for other parts of the program: the whole
// window saved as JPEG or bitmap (the Copy command's picture choice) and one
// drawn object alone as a GIF with a transparent background (the web form of
// a distributable program).
#pragma once
#include <string>

#include "diagram/diagram_model.h"

namespace zor {

// Saves window windowNo under `path` (quality 90): ".jpg" or ".bmp" in any
// case; any other name writes nothing and says why. Answers whether written.
bool SaveDiagramPictureAs(int windowNo, const std::string& path);

// The pixel size of object k's picture: its rectangle's extent; a line with
// an arrow head gets 5 more each way (a length of 0 counts as 1).
struct ObjectPictureSize {
  int width = 0, height = 0;
  bool operator==(const ObjectPictureSize&) const = default;
};
ObjectPictureSize ObjectPictureSizeOf(const PlotObject& o);

// Draws object `index` of the model alone into a GIF of that size whose
// background is transparent and writes it to `path` (by its full name).
// The object, its points and the windows' scroll positions stay as they
// are. False when there is no such object or the file cannot be written.
bool MakeObjectGif(const DiagramModel& m, int index, const std::string& path);

// Renews every embedded plot picture (a picture object whose
// DiagPlotWindowNo names a plot tab) from its plot, hot-wired curves brought
// up to date first, as an enhanced metafile. Answers the number renewed.
int UpdateDiagramPlotPictures(DiagramModel& m);

}  // namespace zor
