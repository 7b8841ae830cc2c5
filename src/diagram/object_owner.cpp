/*
 * Keeps a copy of the records of a Diagram's objects, in ObjectList order, for the property
 * dialogs to read, and writes the edited set back in Store. Store overwrites the records position
 * by position or, when the count differs, finds out which objects went and removes them with the
 * group links that point at them. It then binds names to Main variables and takes the copy again,
 * so that positions agree for the next dialog.
 */
#include "diagram/object_owner.h"

#include "core/document_state.h"
#include "core/errors.h"
#include "core/model.h"
#include "equations/names.h"
#include "equations/vartable.h"

namespace zor {

DiagramObjectOwner::DiagramObjectOwner(DiagramModel& m, int windowNo, ScreenSize screen)
    : m_(m), window_(windowNo), screen_(screen) {
  records_.reserve(m_.ObjectList.size());
  for (const DiagramObject& o : m_.ObjectList) records_.push_back(o.Rec);
}

std::string DiagramObjectOwner::BoundName(const PlotObject& o, const std::string& firstWord) const {
  const int k = o.VarNo[0];
  // Variable numbers start at 1: the 0 that Store writes to unbind a field gives an empty name
  // here.
  if (k < 1 || k > MainBlock().NVars()) return {};
  return NameFromBoundVariable(MainBlock().Var(k).Name, firstWord);
}

bool DiagramObjectOwner::NameIsValid(const std::string& name) const {
  // The check reports through the error state: keep the caller's.
  const int held = ErrorState;
  // Cleared first, or an error already standing would make a good name look invalid.
  ErrorState = 0;
  CheckVariableName(name);
  const bool ok = ErrorState == 0;
  ErrorState = held;
  return ok;
}

void DiagramObjectOwner::MakeUndoCopy() { MakeBackup(m_, window_); }

void DiagramObjectOwner::DropUndoCopy() { DisposeBackup(m_); }

void RemoveDiagramObjects(DiagramModel& m, const std::vector<bool>& gone) {
  // Old position to new position, -1 for a removed object: with the second of three gone it is {0,
  // -1, 1}.
  std::vector<int> map(m.ObjectList.size(), -1);
  std::vector<DiagramObject> kept;
  for (size_t i = 0; i < m.ObjectList.size(); ++i) {
    if (i < gone.size() && gone[i]) continue;
    map[i] = static_cast<int>(kept.size());
    kept.push_back(std::move(m.ObjectList[i]));
  }
  m.ObjectList.swap(kept);
  auto group = [&](int g) { return g >= 0 && static_cast<size_t>(g) < map.size() ? map[static_cast<size_t>(g)] : -1; };
  for (DiagramObject& o : m.ObjectList) {
    o.InGroup = group(o.InGroup);
    int kind = 0;
    std::vector<int32_t> list;
    // Only the numbers before the first separator are object positions; later sections are copied
    // unchanged. With the map {0, -1, 1}, the list 1, 2, separator, 1 becomes 1, separator, 1.
    for (int32_t v : o.GroupList) {
      if (v == kGroupKindSeparator) {
        ++kind;
      } else if (kind == 0) {
        v = group(v);
        if (v < 0) continue;
      }
      list.push_back(v);
    }
    o.GroupList.swap(list);
  }
  for (auto& t : m.TextList) t.inGroup = group(t.inGroup);
  for (auto& b : m.ButtonList) b.inGroup = group(b.inGroup);
  for (auto& c : m.CheckButtonList) c.inGroup = group(c.inGroup);
  for (auto& r : m.RadioGroupList) r.inGroup = group(r.inGroup);
}

void DiagramObjectOwner::Store(std::vector<PlotObject> objects, int edited, const NameBinding& binding) {
  if (objects.size() == records_.size()) {
    for (size_t i = 0; i < objects.size(); ++i) m_.ObjectList[i].Rec = std::move(objects[i]);
  } else {
    // Delete removed objects and kept the order of the rest.
    std::vector<bool> gone(records_.size(), true);
    // Both lists are walked once in step: records A, B, C against A, C mark only B as gone. A
    // survivor must still compare equal to its old record to be found.
    for (size_t i = 0, j = 0; i < records_.size(); ++i)
      if (j < objects.size() && records_[i] == objects[j]) {
        gone[i] = false;
        ++j;
      }
    RemoveDiagramObjects(m_, gone);
  }
  if (binding.Apply && edited >= 0 && static_cast<size_t>(edited) < m_.ObjectList.size()) {
    PlotObject& o = m_.ObjectList[static_cast<size_t>(edited)].Rec;
    for (const PropertyWord& w : binding.Words) {
      int16_t& link = BoundFieldRef(o, w.Field);
      if (binding.Name.empty()) {
        link = 0;
        continue;
      }
      SetCurrentBlock(nullptr);
      const int k = FindOrAddVariable(DiagramSuffixedName(binding.Name, w.Word));
      link = static_cast<int16_t>(k);
      // The link is overwritten even when no variable was obtained; only the guess and value are
      // skipped.
      if (k < 1) continue;
      VariableRec& v = MainBlock().Var(k);
      if (w.SetGuess) v.Guess = w.Guess;
      if (w.SetValue) v.Value = w.Guess;
    }
  }
  // Deselected before the copy is taken, so that the copy carries no selection either.
  for (DiagramObject& o : m_.ObjectList) o.Rec.Selected = false;
  records_.clear();
  for (const DiagramObject& o : m_.ObjectList) records_.push_back(o.Rec);
  MarkDocumentChanged();
}

}  // namespace zor
