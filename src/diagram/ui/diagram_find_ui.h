// Find and Find Next in the Diagram windows: the items tied to a variable
// are listed (diagram/find.h) and shown one at a time, selected in their
// window, which comes to the front; a child window in run mode goes to edit
// mode so that the selection shows, the main window keeps its mode.
#pragma once
#include <string>

#include "diagram/find.h"

namespace zor {

// Lists the items of variable `name`; a name that is no variable only plays
// sound slot 5. Shows the first item found. Answers the number found.
int FindInDiagram(const std::string& name);
// Shows the next item of the list (wrapping); false with an empty list.
bool FindNextInDiagram();
// The list of the last search.
const DiagramFindList& DiagramFindResults();

}  // namespace zor
