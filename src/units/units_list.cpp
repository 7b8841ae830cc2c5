/*
 * Works on a private copy of the shared default-units record: the constructor takes it, the
 * editing methods change it, and Close writes it back. AddNew, Merge, Remove and ClearAll go
 * through Edited, which marks the copy as changed. A successful Load or Save instead clears that
 * mark and sets fileSwitched_, which Close reads to choose what goes back besides the lines.
 */
#include "units/units_list.h"

#include <algorithm>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/textutil.h"
#include "core/write_access.h"

namespace zor {

UnitsListModel::UnitsListModel() {
  const DefaultUnitsListRec& d = DefaultUnitsList();
  items_ = d.Lines;
  fileName_ = d.FileName;
  defaultFile_ = d.DefaultFile;
  inUse_ = d.InUse;
}

int UnitsListModel::IndexOf(std::string_view text) const {
  auto it = std::find(items_.begin(), items_.end(), text);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void UnitsListModel::Edited() {
  changed_ = true;
  exitEnabled_ = true;
}

void UnitsListModel::Paste(int selected) {
  if (selected >= 0 && selected < static_cast<int>(items_.size())) units_ = items_[static_cast<size_t>(selected)];
}

bool UnitsListModel::AddNew(std::string_view answer) {
  std::string text = TrimBlanks(answer);
  if (text.empty() || IndexOf(text) >= 0) return false;
  items_.push_back(std::move(text));
  Edited();
  return true;
}

// IndexOf searches the list as it grows, so a unit met twice goes in once: after " C " has been
// added as "C", a later "C" is found and skipped. Var numbers run from 1 to NVars().
int UnitsListModel::Merge() {
  int added = 0;
  for (const auto& b : Blocks().blocks) {
    if (b == nullptr || !b->inUse) continue;
    for (int k = 1; k <= b->NVars(); ++k) {
      std::string text = TrimBlanks(b->Var(k).Units);
      if (text.empty() || IndexOf(text) >= 0) continue;
      items_.push_back(std::move(text));
      ++added;
    }
  }
  Edited();
  return added;
}

bool UnitsListModel::Remove(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return false;
  items_.erase(items_.begin() + index);
  Edited();
  return true;
}

void UnitsListModel::ClearAll() {
  items_.clear();
  Edited();
}

bool UnitsListModel::Load(const std::string& path) {
  std::vector<std::string> lines;
  // Reads into a local vector, so a failed read leaves items_, the file name and the marks as they
  // were.
  if (bool notAList = false; !ReadUnitsListFile(path, lines, &notAList)) {
    SetPlaceholder(1, path);
    SetError(notAList ? kMsgNotUnitsListFile : kMsgFileNotFound);
    return false;
  }
  items_ = std::move(lines);
  fileName_ = path;
  changed_ = defaultFile_ = false;
  inUse_ = fileSwitched_ = exitEnabled_ = true;
  AddSearchDirectory(FolderPart(path));
  return true;
}

bool UnitsListModel::Save(const std::string& path) {
  if (std::string error; !WriteUnitsListFile(path, items_, &error)) {
    ReportWriteFailure(path, error);
    return false;
  }
  fileName_ = path;
  changed_ = defaultFile_ = false;
  inUse_ = fileSwitched_ = exitEnabled_ = true;
  AddSearchDirectory(FolderPart(path));
  return true;
}

void UnitsListModel::Close(UnitsListClose how) {
  if (how == UnitsListClose::Cancel) return;
  DefaultUnitsListRec& d = DefaultUnitsList();
  d.Lines = items_;
  if (fileSwitched_) {
    // The list now belongs to the file the user chose: only edits made
    // after the load or save count as changes.
    d.FileName = fileName_;
    d.DefaultFile = defaultFile_;
    d.InUse = inUse_;
    d.Changed = changed_;
  } else {
    // The list still belongs to the same file, so a change mark left by an earlier session stays
    // even when this one edited nothing: true || false is true.
    d.Changed = d.Changed || changed_;
  }
}

}  // namespace zor
