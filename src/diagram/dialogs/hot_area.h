// The hot area dialog as a headless model, and the deletion of a hot area
// with its child window and everything on it.
//
// A hot area's child window number is its position in HotAreaList plus one;
// deleting one renumbers every later window and everything that names a
// window: text items, objects, buttons, check boxes, radio groups, hot areas
// and the link buttons that open child windows.
//
// How to use it:
//   HotAreaDialogModel d(TheDiagram(), screen);
//   d.Activate(index);
//   ... the view shows d's fields ...
//   HotAreaField refused = d.Ok();      // None: stored
//   d.Delete();                         // or this, on Delete
#pragma once
#include <string>
#include <vector>

#include "diagram/diagram_model.h"
#include "plots/dialogs/object_props.h"

namespace zor {

// The child window number of hot area `index` (0-based).
int HotAreaWindowNo(const DiagramModel& m, int index);
// Deletes hot area `index` with its child window, the hot areas inside that
// window (recursively) and all their items; link buttons to deleted windows
// go, links to the others follow the renumbering.
void DeleteHotArea(DiagramModel& m, int index);

enum class HotAreaField : uint8_t { None, Left, Top, Width, Height };

struct WindowChoice {
  std::string Name;
  int WindowNo = 0;
};

class HotAreaDialogModel {
 public:
  HotAreaDialogModel(DiagramModel& m, ScreenSize screen) : m_(m), screen_(screen) {}
  bool Activate(int index);
  static constexpr int kHelpContext = 222;
  int HelpContext() const { return kHelpContext; }
  std::string Name;
  bool Enabled = true;
  std::string Left, Top, Width, Height;
  bool Navigation = false;
  std::string NavigationCaption() const;
  // "Main Diagram Window" (0) and every other hot area's window.
  std::vector<WindowChoice> Windows() const;
  int AccessedFrom = 0;  // window number chosen
  // The navigation buttons of the child window, shown or hidden at once.
  void SetNavigation(bool on);
  HotAreaField Ok();
  void Delete();

 private:
  bool ReadBox(const std::string& text, int entry);
  DiagramModel& m_;
  ScreenSize screen_;
  int index_ = -1;
};

}  // namespace zor
