// Which dialog a double click in edit mode opens, given the item the hit test
// found under the pointer (or none) and the window's selection.
//
// How to use it:
//   DiagramHit hit{DiagramHitKind::Object, index};      // from the hit test
//   switch (ChooseItemDialog(TheDiagram(), windowNo, hit, ctrlShift)) { ... }
#pragma once
#include <cstdint>

#include "diagram/diagram_model.h"

namespace zor {

enum class DiagramHitKind : uint8_t { None, Group, Text, Object, HotArea };
struct DiagramHit {
  DiagramHitKind Kind = DiagramHitKind::None;
  int Index = -1;  // in the list of its kind
};

enum class ItemDialog : uint8_t {
  None,
  Group,          // the group dialog for hit.Index
  TextItem,       // the text item dialog for hit.Index
  SelectedTexts,  // the text item dialog for the selected text items
  Line,
  Box,            // rectangles, ellipses, rich text, pictures
  PlotButton,     // a picture that shows a plot
  Polyline,
  HotArea,
  ChildWindowMenu,
  WindowSize
};

// In order: a group; unless Ctrl and Shift are held, a text item, then an
// object of a kind that has a dialog; with Ctrl and Shift a hot area; the
// selected text items; then the child window's menu or, in the main window,
// the window-size dialog. An object of no such kind opens nothing of its
// own, and selected objects away from the pointer open nothing either.
ItemDialog ChooseItemDialog(const DiagramModel& m, int windowNo, const DiagramHit& hit, bool ctrlShift);

}  // namespace zor
