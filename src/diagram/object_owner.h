// The owner of the drawn objects' property dialogs (plots/dialogs/
// object_props.h) for a Diagram window: the dialogs edit the selected objects
// of that window, may hide, turn and flip them, and a name binds the edited
// object's fields to Main variables through the name's words. The Diagram's
// one-level undo copy is taken when a dialog opens; Cancel drops it, OK keeps
// it so that Undo reverts the dialog's work.
//
// How to use it:
//   DiagramObjectOwner owner(TheDiagram(), windowNo, ScreenOf(widget));
//   LineDialogModel m(owner);
//   if (m.Activate()) { ... m.Ok() ... }
#pragma once
#include <vector>

#include "diagram/diagram_model.h"
#include "plots/dialogs/object_props.h"

namespace zor {

class DiagramObjectOwner : public ObjectDialogOwner {
 public:
  DiagramObjectOwner(DiagramModel& m, int windowNo, ScreenSize screen);
  const std::vector<PlotObject>& Objects() const override { return records_; }
  bool InWindow(const PlotObject& o) const override { return o.WindowNo == window_; }
  ScreenSize Screen() const override { return screen_; }
  bool NamesApply() const override { return true; }
  bool HideApplies() const override { return true; }
  bool AngleApplies() const override { return true; }
  bool FlipsApply() const override { return true; }
  bool RichTextApplies() const override { return true; }
  std::string BoundName(const PlotObject& o, const std::string& firstWord) const override;
  bool NameIsValid(const std::string& name) const override;
  void MakeUndoCopy() override;
  void DropUndoCopy() override;
  void Store(std::vector<PlotObject> objects, int edited, const NameBinding& binding) override;

 private:
  DiagramModel& m_;
  int window_;
  ScreenSize screen_;
  std::vector<PlotObject> records_;
};

// Removes the objects at the marked positions of ObjectList; group member
// lists and group links follow the new positions.
void RemoveDiagramObjects(DiagramModel& m, const std::vector<bool>& gone);

}  // namespace zor
