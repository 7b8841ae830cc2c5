// Puts the plot list in charge of the document's plot section: opening a
// document reads the section into Plots(), saving writes Plots() back, and a
// document reset empties the list.
#pragma once

namespace zor {

void InstallPlotModel();
// Restores the opaque handling of the plot section (tests).
void UninstallPlotModel();

}  // namespace zor
