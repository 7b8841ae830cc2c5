// The plot output of the windowed program: the picture service, printing and
// the Plot Thumbnails command.
#pragma once

namespace zor {

// Installs the picture service, the plots' printing and the Plot Thumbnails
// command (once, after the main window and the Plot window exist).
void InstallPlotOutputWindows();

}  // namespace zor
