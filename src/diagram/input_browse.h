// "Browse for filename" string inputs of the Diagram: in run mode a click in
// the edit box of such an input asks for a file through the file dialog host,
// and the chosen file name becomes the input's string value.
//
// How to use it (the run view, on a press in its edit box):
//   if (BrowsesForFileName(TheDiagram(), DiagramEdit()))
//     BrowseForInputFile(TheDiagram(), DiagramEdit());
#pragma once
#include "core/host.h"
#include "diagram/diagram_model.h"
#include "diagram/run_items.h"

namespace zor {

// The input item the edit box stands for: the one being edited, else the one
// edited last; -1 none.
int BrowsedItem(const DiagramEditBox& box);
// The item is a string input without a string list whose "Browse for
// filename" is checked (SliderShowValue).
bool BrowsesForFileName(const DiagramModel& m, const DiagramEditBox& box);
// The open dialog for item `item`: titled "Enter filename into string
// variable " and the variable's name (66 characters at most), empty name.
FileDialogRequest BrowseRequest(const DiagramModel& m, int item);
// Asks for the file; the chosen name goes into the box and is stored in the
// item and its variable (the box closes). False for Cancel.
bool BrowseForInputFile(DiagramModel& m, DiagramEditBox& box);

}  // namespace zor
