// The plots embedded in the Diagram as pictures (a picture object whose
// DiagPlotWindowNo names a plot tab) follow their plots: the pictures are
// drawn again after each calculation (a solve, a table run) and when the main
// Diagram window becomes active, and the windows repainted.
//
// How to use it (once, with the main Diagram window):
//   InstallDiagramPlotPictureRenewal(mainForm);
#pragma once

namespace zor {

class TDiagramForm;

void InstallDiagramPlotPictureRenewal(TDiagramForm* mainForm);
// Renews every embedded plot picture now and repaints the Diagram windows
// when one was renewed; answers the number renewed.
int RenewDiagramPlotPictures();

}  // namespace zor
