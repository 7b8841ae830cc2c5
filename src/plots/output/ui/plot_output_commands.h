// The plot output of the windowed program: the picture service, the Copy of
// the Plot window, printing and the Plot Thumbnails command.
#pragma once

namespace zor {

// Copies the Plot window's current tab to the clipboard as the options say
// (vector formats, bitmap or both); a warning when it can not.
void CopyCurrentPlot();

// Installs the picture service, the plots' printing and the Plot Thumbnails
// command (once, after the main window and the Plot window exist).
void InstallPlotOutputWindows();

}  // namespace zor
