/*
 * Applies a group's name, lock and visibility to a diagram, and lists the pictures of a palette
 * folder. The group model must be activated with a valid index before Ok, which binds the name
 * first, then writes the group's record, and only then passes the flags on to the members. The
 * palette model reads the folder names once, when it is built, and searches for pictures each time
 * a choice is made, so its file list is empty until the first Choose.
 */
#include "diagram/dialogs/group_palette.h"

#include <algorithm>
#include <filesystem>

#include "core/document_state.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "plots/dialogs/object_props.h"

namespace zor {

namespace {

// The old state must be held before it is overwritten. Plot objects name their flag Hide, not
// Hidden, so they are handled by hand below.
template <class T>
void Take(T& item, bool hidden, bool locked) {
  item.HoldHidden = item.Hidden;
  item.Hidden = hidden;
  item.HoldLocked = item.Locked;
  item.Locked = locked;
}

}  // namespace

void PropagateGroupFlags(DiagramModel& m, int group) {
  if (group < 0 || static_cast<size_t>(group) >= m.ObjectList.size()) return;
  const PlotObject g = m.ObjectList[static_cast<size_t>(group)].Rec;
  int kind = 0;
  // kind counts the separators passed and so tells which list v indexes. In {0, separator, 0} the
  // first 0 is object 0 and the second is text 0.
  for (int32_t v : m.ObjectList[static_cast<size_t>(group)].GroupList) {
    if (v == kGroupKindSeparator) {
      ++kind;
      continue;
    }
    const size_t i = static_cast<size_t>(v);
    switch (kind) {
      case 0:
        // Positions outside the list are skipped, and so is the group itself, whose own held flags
        // would otherwise be overwritten.
        if (v >= 0 && i < m.ObjectList.size() && static_cast<int>(i) != group) {
          PlotObject& o = m.ObjectList[i].Rec;
          o.HoldHidden = o.Hide;
          o.Hide = g.Hide;
          o.HoldLocked = o.Locked;
          o.Locked = g.Locked;
        }
        break;
      case 1:
        if (v >= 0 && i < m.TextList.size()) {
          m.TextList[i].Selected = g.Selected;
          Take(m.TextList[i], g.Hide, g.Locked);
        }
        break;
      case 2:
        if (v >= 0 && i < m.ButtonList.size()) Take(m.ButtonList[i], g.Hide, g.Locked);
        break;
      case 3:
        if (v >= 0 && i < m.CheckButtonList.size()) Take(m.CheckButtonList[i], g.Hide, g.Locked);
        break;
      case 4:
        if (v >= 0 && i < m.RadioGroupList.size()) Take(m.RadioGroupList[i], g.Hide, g.Locked);
        break;
      default: break;
    }
  }
}

bool GroupDialogModel::Activate(int group) {
  if (group < 0 || static_cast<size_t>(group) >= m_.ObjectList.size()) return false;
  group_ = group;
  const PlotObject& g = m_.ObjectList[static_cast<size_t>(group)].Rec;
  Hide = g.Hide;
  Locked = g.Locked;
  // A number outside the variable table is ignored and leaves Name as it was.
  if (g.HideVarNo >= 1 && g.HideVarNo <= MainBlock().NVars())
    Name = NameFromBoundVariable(MainBlock().Var(g.HideVarNo).Name, ".HIDE");
  return true;
}

bool GroupDialogModel::Ok() {
  const std::string name = Trim(CutUtf8(Name, 30));
  DiagramNameBinding b;
  // The name is settled before the record is touched. An empty one skips the binding, so the
  // default numbers of b are stored.
  if (!name.empty() && !BindDiagramName(name, {false, false, true}, b)) return false;
  PlotObject& g = m_.ObjectList[static_cast<size_t>(group_)].Rec;
  g.Locked = Locked;
  g.Hide = Hide;
  g.HideVarNo = static_cast<int16_t>(b.Hide);
  g.VarNo = {static_cast<int16_t>(b.Left), static_cast<int16_t>(b.Top), static_cast<int16_t>(b.Width),
             static_cast<int16_t>(b.Height)};
  if (b.Hide > 0) MainBlock().Var(b.Hide).Guess = 0;
  // Must follow the assignments above, since the flags are read back from the group's record.
  PropagateGroupFlags(m_, group_);
  MarkDocumentChanged();
  return true;
}

// ---- Palette ----

std::string PaletteFolder() {
  const std::optional<std::string> p = ResolvePath("Userlib/Palette", ProgramFolder());
  return p && std::filesystem::is_directory(*p) ? *p : std::string();
}

PaletteModel::PaletteModel(const std::string& folder) {
  namespace fs = std::filesystem;
  choices_.push_back("All files in Palette Folder");
  if (folder.empty()) return;
  // Folders and choices run in parallel: choice i is folder i, with the palette folder itself at
  // 0.
  folders_.push_back(folder);
  std::error_code ec;
  std::vector<std::string> subs;
  // With ec a folder that cannot be opened gives an empty loop instead of an exception.
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (e.is_directory(ec) && !StartsWith(name, ".")) subs.push_back(name);
  }
  std::sort(subs.begin(), subs.end());
  for (const std::string& s : subs) {
    folders_.push_back((fs::path(folder) / s).string());
    choices_.push_back("..\\" + UpperCase(s));
  }
}

void PaletteModel::Choose(int choice) {
  namespace fs = std::filesystem;
  Current = 0;
  files_.clear();
  auto scan = [&](const std::string& dir) {
    std::error_code ec;
    std::vector<std::string> found;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
      if (!e.is_regular_file(ec)) continue;
      const std::string ext = UpperCase(e.path().extension().string());
      if (ext == ".BMP" || ext == ".EMF" || ext == ".JPG" || ext == ".WMF") found.push_back(e.path().string());
    }
    // Sorting is done per folder, so the files stay grouped in the order of the choices. Deeper
    // folders are not entered.
    std::sort(found.begin(), found.end());
    files_.insert(files_.end(), found.begin(), found.end());
  };
  // A negative choice also means all folders, while one past the end leaves the list empty and
  // pasting off.
  if (choice <= 0) {
    for (const std::string& d : folders_) scan(d);
  } else if (static_cast<size_t>(choice) < folders_.size()) {
    scan(folders_[static_cast<size_t>(choice)]);
  }
}

}  // namespace zor
