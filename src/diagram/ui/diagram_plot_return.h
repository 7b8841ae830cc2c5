// A Diagram plot button's visit to the Plot window: the plot is shown in
// front with a "Return to Diagram" button in the window's bottom-right
// corner; a click on it hides the button, closes the Plot window and brings
// the Diagram window that opened the plot to the front. A new document
// forgets that window and hides the button.
//
// How to use it (the program's Diagram button host):
//   ShowPlotFromDiagram(tab, diagramWindowNo);
#pragma once

class QPushButton;

namespace zor {

// Makes plot tab `tab` (1-based) current and shows the Plot window in front
// with its return button for Diagram window diagramWindowNo (0 the main
// one). False when there is no Plot window or no such tab.
bool ShowPlotFromDiagram(int tab, int diagramWindowNo);
// The Plot window's return button (nullptr until a Diagram showed a plot).
QPushButton* PlotReturnButton();
// The Diagram window the Plot window returns to; -1 when none.
int PlotCallingDiagramWindow();

}  // namespace zor
