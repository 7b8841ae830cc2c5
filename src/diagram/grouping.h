// Grouping the items of a Diagram window: Group binds the selection into a
// new group object, Ungroup dissolves the first selected group (or splits a
// figure picture into its parts), and the rules that enable the Align, Group
// and Ungroup tools.
#pragma once
#include "diagram/hit_testing.h"

namespace zor {

// Group: a new group object at the end of ObjectList holding the selected
// objects, texts, buttons, check boxes and radio groups of the window (a
// group of one is allowed; a selected group becomes a member). Takes the
// undo copy first. Answers the group's index, -1 when nothing is selected.
int GroupSelection(DiagramWindowRef w, int clientWidth = 0, int clientHeight = 0);

// Ungroup: the first selected object of the window (ObjectList order) that
// is a group or a figure picture is dissolved. A group's members get back
// their own hidden and locked states; a figure's parts join the window.
// Takes the undo copy first. Answers whether anything was dissolved.
bool UngroupSelection(DiagramWindowRef w, int clientWidth = 0, int clientHeight = 0);

// Whether an object is a figure picture (a picture carrying its parts).
bool IsFigurePicture(const DiagramObject& o);

struct DiagramToolEnablement {
  bool Align = false, Group = false, Ungroup = false;
};
// The selection counts the rules read: t texts, o objects, n all kinds, k
// group objects, and whether a selected item is ungrouped; figure: exactly
// one object is selected and it is a figure picture.
struct DiagramSelectionCounts {
  int t = 0, o = 0, n = 0, k = 0;
  bool anyUngrouped = false, figure = false;
};
DiagramSelectionCounts CountSelection(const DiagramModel& m, int windowNo);
DiagramToolEnablement ToolEnablement(const DiagramSelectionCounts& c);

// Whether any selected item of the window belongs to a group.
bool IsInGroup(const DiagramModel& m, int windowNo);

}  // namespace zor
