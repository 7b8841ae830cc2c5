// Puts the Diagram model in charge of the document's Diagram sections (the
// Diagram, its string list, its graphic objects with the Report's text):
// opening a document reads them into TheDiagram(), saving writes it back, a
// document reset empties it. Also installs what the lower layers ask of the
// Diagram: the compiler's view of its inputs (DiagramService), the variable
// numbers it holds for Purge, the plot buttons that follow plot tabs and the
// web-form description of distributable programs (WebForms()).
#pragma once

namespace zor {

void InstallDiagramModel();
// Restores the opaque handling of the sections and removes the services (tests).
void UninstallDiagramModel();

}  // namespace zor
