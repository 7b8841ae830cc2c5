// Puts the edit-mode tool palette of a Diagram window where it covers no item
// (diagram/palette_place.h) and keeps that place in the window's settings. A
// palette the program put in a corner follows that corner when the window is
// resized; one the user dragged stays where it was put while it covers
// nothing.
//
// How to use it (the edit view):
//   PlaceEditPalette(form, toolBar);   // it appears, or the window was resized
//   PaletteMovedByUser(toolBar);       // a drag of the palette starts
#pragma once

class QWidget;

namespace zor {

class TDiagramForm;

void PlaceEditPalette(TDiagramForm* form, QWidget* palette);
void PaletteMovedByUser(QWidget* palette);

}  // namespace zor
