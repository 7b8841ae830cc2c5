// The group dialog (a group's lock, visibility and name) and the figure
// palette (the pictures of the palette folder, pasted as picture objects) as
// headless models.
//
// How to use it:
//   GroupDialogModel g(TheDiagram());
//   if (g.Activate(groupIndex)) { ... g.Ok() ... }
//   PaletteModel p(PaletteFolder());
//   p.Choose(0);                         // "All files in Palette Folder"
//   p.Files(), p.PasteEnabled()
#pragma once
#include <string>
#include <vector>

#include "diagram/diagram_model.h"

namespace zor {

// The group's hidden and locked state passed to its members, each member
// keeping its own for ungrouping.
void PropagateGroupFlags(DiagramModel& m, int group);

class GroupDialogModel {
 public:
  explicit GroupDialogModel(DiagramModel& m) : m_(m) {}
  std::string Caption() const { return "Group Attributes"; }
  static constexpr int kHelpContext = 364;
  int HelpContext() const { return kHelpContext; }
  bool Activate(int group);
  bool Locked = false, Hide = false;
  std::string Name;
  // false when the name is refused (nothing changed then).
  bool Ok();

 private:
  DiagramModel& m_;
  int group_ = -1;
};

// The palette folder of the program folder ("Userlib/Palette", found
// whatever its letter case); empty when there is none.
std::string PaletteFolder();

class PaletteModel {
 public:
  explicit PaletteModel(const std::string& folder);
  // "All files in Palette Folder", then "..\" and each subfolder.
  const std::vector<std::string>& Choices() const { return choices_; }
  // Lists the pictures of the chosen folder (all folders for entry 0).
  void Choose(int choice);
  const std::vector<std::string>& Files() const { return files_; }
  bool PasteEnabled() const { return !files_.empty(); }
  static constexpr const char* kEmptyText = "No available files";
  int Current = 0;

 private:
  std::vector<std::string> folders_, choices_, files_;
};

}  // namespace zor
