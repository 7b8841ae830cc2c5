/*
 * Joins selected items into group objects, dissolves groups and figure pictures, and works out
 * which of these commands apply. A group is an entry of ObjectList whose GroupList holds member
 * indices, kind by kind, while each member holds the group's index; the two sides have to agree.
 * GroupSelection stores the members' hidden and locked states and UngroupSelection puts them back.
 * Both take the undo copy after their last refusal and before their first change to the model.
 */
#include "diagram/grouping.h"

#include "core/document_state.h"
#include "diagram/diagram_codec.h"
#include "diagram/editing.h"
#include "diagram/item_lists.h"

namespace zor {

namespace {

bool IsKind(const PlotObject& o, PlotObjectKind k) { return o.ObjectType == static_cast<uint8_t>(k); }

// Serves texts, buttons, check boxes and radio groups, which share these field names. Drawn
// objects use Hide and InGroup, so UngroupSelection restores them itself.
template <class T>
void Restore(T& item) {
  item.Hidden = item.HoldHidden;
  item.Locked = item.HoldLocked;
  item.inGroup = -1;
}

}  // namespace

// A Meta object without members is a plain picture and cannot be taken apart.
bool IsFigurePicture(const DiagramObject& o) { return IsKind(o.Rec, PlotObjectKind::Meta) && !o.Members.empty(); }

int GroupSelection(DiagramWindowRef w, int clientWidth, int clientHeight) {
  DiagramModel& m = w.m;
  if (NAllSelected(m, w.windowNo) == 0) return -1;
  // The group is one more object in the list; its members stay where they are.
  if (!RoomInDiagram(m, 0, 1)) return -1;
  TakeUndoCopy(m, w.windowNo, clientWidth, clientHeight);
  DiagramObject g;
  g.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Group);
  g.Rec.WindowNo = static_cast<int16_t>(w.windowNo);
  g.Rec.AspectRatio = 1.0f;
  g.Rec.HasMembers = true;
  // The index the group will have once it is appended. It stays right because nothing else is
  // added to ObjectList before that.
  const int gi = static_cast<int>(m.ObjectList.size());
  for (size_t i = 0; i < m.ObjectList.size(); ++i) {
    DiagramObject& o = m.ObjectList[i];
    if (o.Rec.WindowNo != w.windowNo || !o.Rec.Selected) continue;
    // A member of a selected group joins through its group.
    if (o.InGroup >= 0 && static_cast<size_t>(o.InGroup) < m.ObjectList.size() &&
        m.ObjectList[static_cast<size_t>(o.InGroup)].Rec.Selected)
      continue;
    g.GroupList.push_back(static_cast<int32_t>(i));
    o.InGroup = gi;
  }
  // Written even when no object was selected: UngroupSelection counts separators to know which
  // list an index belongs to.
  g.GroupList.push_back(kGroupKindSeparator);
  auto add = [&](auto& list) {
    for (size_t i = 0; i < list.size(); ++i) {
      auto& x = list[i];
      if (x.WindowNo != w.windowNo || !x.Selected) continue;
      if (x.inGroup >= 0 && static_cast<size_t>(x.inGroup) < m.ObjectList.size() &&
          m.ObjectList[static_cast<size_t>(x.inGroup)].Rec.Selected)
        continue;
      g.GroupList.push_back(static_cast<int32_t>(i));
      // Saved before the group can change them; Restore copies these values back.
      x.HoldHidden = x.Hidden;
      x.HoldLocked = x.Locked;
      x.inGroup = gi;
    }
    g.GroupList.push_back(kGroupKindSeparator);
  };
  // The order of these four calls fixes the kinds 1 to 4, and the switch in UngroupSelection
  // relies on it.
  add(m.TextList);
  add(m.ButtonList);
  add(m.CheckButtonList);
  add(m.RadioGroupList);
  // Objects keep their own states for Ungroup as the other kinds do.
  int kind = 0;
  for (int32_t v : g.GroupList) {
    if (v == kGroupKindSeparator) {
      ++kind;
      continue;
    }
    // Object indices stand before the first separator, where kind is still 0; the states of the
    // other kinds were already saved in add.
    if (kind == 0) {
      PlotObject& o = m.ObjectList[static_cast<size_t>(v)].Rec;
      o.HoldHidden = o.Hide;
      o.HoldLocked = o.Locked;
    }
  }
  // The new group stays selected, so an Ungroup straight afterwards finds it.
  g.Rec.Selected = true;
  m.ObjectList.push_back(std::move(g));
  MarkDocumentChanged();
  return gi;
}

bool UngroupSelection(DiagramWindowRef w, int clientWidth, int clientHeight) {
  DiagramModel& m = w.m;
  int found = -1;
  // Stops at the first match, so with several groups selected one call dissolves only the one that
  // comes first in the list.
  for (size_t i = 0; i < m.ObjectList.size() && found < 0; ++i) {
    const DiagramObject& o = m.ObjectList[i];
    if (o.Rec.WindowNo == w.windowNo && o.Rec.Selected &&
        ((IsKind(o.Rec, PlotObjectKind::Group) && !o.GroupList.empty()) || IsFigurePicture(o)))
      found = static_cast<int>(i);
  }
  if (found < 0) return false;
  if (const DiagramObject& f = m.ObjectList[static_cast<size_t>(found)]; IsFigurePicture(f)) {
    // The figure's parts and texts come out into the lists in its place.
    int parts = 0;
    for (const DiagramObject& p : f.Members) {
      if (IsKind(p.Rec, PlotObjectKind::TextSeparator)) break;
      ++parts;
    }
    // The figure itself leaves the list, so two parts need room for just one more object.
    // Dissolving a group adds nothing and needs no such check.
    if (!RoomInDiagram(m, CountWithEntries(f.MemberTexts), parts - 1)) return false;
  }
  // Has to come before the figure's parts are moved out below, or the copy would hold an emptied
  // figure.
  TakeUndoCopy(m, w.windowNo, clientWidth, clientHeight);
  DiagramObject& grp = m.ObjectList[static_cast<size_t>(found)];
  if (IsKind(grp.Rec, PlotObjectKind::Group)) {
    int kind = 0;
    for (int32_t v : grp.GroupList) {
      if (v == kGroupKindSeparator) {
        ++kind;
        continue;
      }
      if (v < 0) continue;
      const size_t i = static_cast<size_t>(v);
      switch (kind) {
        case 0:
          // An index beyond the list is passed over, here and in the other cases, instead of being
          // read.
          if (i < m.ObjectList.size()) {
            PlotObject& o = m.ObjectList[i].Rec;
            o.Hide = o.HoldHidden;
            o.Locked = o.HoldLocked;
            m.ObjectList[i].InGroup = -1;
          }
          break;
        case 1:
          if (i < m.TextList.size()) Restore(m.TextList[i]);
          break;
        case 2:
          if (i < m.ButtonList.size()) Restore(m.ButtonList[i]);
          break;
        case 3:
          if (i < m.CheckButtonList.size()) Restore(m.CheckButtonList[i]);
          break;
        case 4:
          if (i < m.RadioGroupList.size()) Restore(m.RadioGroupList[i]);
          break;
        default: break;
      }
    }
  } else {
    // A figure's parts: drawn objects up to the separator, then its texts.
    std::vector<DiagramObject> parts = std::move(grp.Members);
    // Both lists are moved into locals first because push_back on ObjectList may reallocate it and
    // leave grp dangling; grp is not used after this line.
    std::vector<DiagramTextRec> texts = std::move(grp.MemberTexts);
    for (DiagramObject& p : parts) {
      if (IsKind(p.Rec, PlotObjectKind::TextSeparator)) break;
      p.Rec.WindowNo = static_cast<int16_t>(w.windowNo);
      p.InGroup = -1;
      m.ObjectList.push_back(std::move(p));
    }
    for (DiagramTextRec& t : texts) {
      t.WindowNo = static_cast<int16_t>(w.windowNo);
      t.inGroup = -1;
      m.TextList.push_back(std::move(t));
    }
  }
  // The group or figure is picked out by its address, so an equal object elsewhere stays. Removal
  // comes last because it shifts the later objects, while found and the member indices above still
  // count in the old order; parts appended at the end do not disturb them.
  RemoveItems(
      m, [&](const DiagramObject& o) { return &o == &m.ObjectList[static_cast<size_t>(found)]; },
      [](const DiagramTextRec&) { return false; }, [](const DiagramButtonRec&) { return false; },
      [](const DiagramCheckBoxRec&) { return false; }, [](const DiagramRadioGroupRec&) { return false; });
  // The old number could now name a different object or none.
  w.sel.SelectedObjectNo = -1;
  MarkDocumentChanged();
  return true;
}

DiagramSelectionCounts CountSelection(const DiagramModel& m, int windowNo) {
  DiagramSelectionCounts c;
  auto other = [&](const auto& list) {
    for (const auto& x : list)
      if (x.WindowNo == windowNo && x.Selected) {
        ++c.n;
        if (x.inGroup < 0) c.anyUngrouped = true;
      }
  };
  for (const DiagramTextRec& t : m.TextList)
    if (t.WindowNo == windowNo && t.Selected) {
      ++c.t;
      if (t.inGroup < 0) c.anyUngrouped = true;
    }
  // Starts the total with the texts; objects and controls are added to it below, so this has to
  // come before them.
  c.n = c.t;
  int lastObject = -1;
  for (size_t i = 0; i < m.ObjectList.size(); ++i) {
    const DiagramObject& o = m.ObjectList[i];
    if (o.Rec.WindowNo != windowNo || !o.Rec.Selected) continue;
    ++c.o;
    ++c.n;
    lastObject = static_cast<int>(i);
    // A group never sets anyUngrouped. One top-level group selected with its members therefore
    // gives k = 1 without the flag, which is the case where Ungroup is offered.
    if (IsKind(o.Rec, PlotObjectKind::Group)) {
      ++c.k;
      // A selected group counts as grouped only when it is itself a member.
      if (o.InGroup < 0) continue;
    } else if (o.InGroup < 0) {
      c.anyUngrouped = true;
    }
  }
  other(m.ButtonList);
  other(m.CheckButtonList);
  other(m.RadioGroupList);
  // lastObject is used as an index only when exactly one object was counted, so its starting value
  // of -1 is never used.
  c.figure = c.o == 1 && IsFigurePicture(m.ObjectList[static_cast<size_t>(lastObject)]);
  return c;
}

DiagramToolEnablement ToolEnablement(const DiagramSelectionCounts& c) {
  DiagramToolEnablement e;
  // Buttons, check boxes and radio groups do not count here: three selected controls can be
  // grouped but not aligned.
  e.Align = c.t + c.o > 1 && c.anyUngrouped;
  // A single item can only be ungrouped, and only when it is a figure picture.
  if (c.n <= 1) {
    e.Ungroup = c.figure;
    return e;
  }
  // Without a selected group object the items can be grouped. One group with an ungrouped item, or
  // two groups, allows neither command.
  if (c.k == 0) {
    e.Group = true;
  } else if (c.k == 1 && !c.anyUngrouped) {
    e.Ungroup = true;
  }
  return e;
}

// True for a selected member and also for a selected group object that belongs to no other group.
bool IsInGroup(const DiagramModel& m, int windowNo) {
  auto any = [&](const auto& list) {
    for (const auto& x : list)
      if (x.WindowNo == windowNo && x.Selected && x.inGroup >= 0) return true;
    return false;
  };
  for (const DiagramObject& o : m.ObjectList)
    if (o.Rec.WindowNo == windowNo && o.Rec.Selected && (o.InGroup >= 0 || IsKind(o.Rec, PlotObjectKind::Group)))
      return true;
  return any(m.TextList) || any(m.ButtonList) || any(m.CheckButtonList) || any(m.RadioGroupList);
}

}  // namespace zor
