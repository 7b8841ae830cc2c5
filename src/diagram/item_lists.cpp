/*
 * Renumbers the positions that tie groups and their members together after the item lists change.
 * Each list yields a map from old to new position, and the links are then translated through all
 * five maps. The maps share one kind order: objects, texts, buttons, check boxes, radio groups.
 */
#include "diagram/item_lists.h"

namespace zor {

namespace {

std::vector<int> Identity(size_t n) {
  std::vector<int> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<int>(i);
  return v;
}

// A link of -1 (no group) or one past the map's end also gives -1, so callers need no check of
// their own.
int MapOf(const std::vector<int>& map, int i) {
  return i >= 0 && static_cast<size_t>(i) < map.size() ? map[static_cast<size_t>(i)] : -1;
}

// Keeps the order of the survivors: with entry 1 of four gone, the map is 0, -1, 1, 2.
template <class T, class P>
std::vector<int> Pack(std::vector<T>& v, const P& gone) {
  std::vector<int> map(v.size(), -1);
  std::vector<T> kept;
  for (size_t i = 0; i < v.size(); ++i) {
    if (gone(v[i])) continue;
    map[i] = static_cast<int>(kept.size());
    kept.push_back(std::move(v[i]));
  }
  v.swap(kept);
  return map;
}

}  // namespace

ItemMaps IdentityMaps(const DiagramModel& m) {
  ItemMaps r;
  r.k[0] = Identity(m.ObjectList.size());
  r.k[1] = Identity(m.TextList.size());
  r.k[2] = Identity(m.ButtonList.size());
  r.k[3] = Identity(m.CheckButtonList.size());
  r.k[4] = Identity(m.RadioGroupList.size());
  return r;
}

ItemMaps EmptyMaps(const DiagramModel& m) {
  ItemMaps r;
  r.k[0].assign(m.ObjectList.size(), -1);
  r.k[1].assign(m.TextList.size(), -1);
  r.k[2].assign(m.ButtonList.size(), -1);
  r.k[3].assign(m.CheckButtonList.size(), -1);
  r.k[4].assign(m.RadioGroupList.size(), -1);
  return r;
}

void RemapLinks(std::vector<DiagramObject>& objects, std::vector<DiagramTextRec>& texts,
                std::vector<DiagramButtonRec>& buttons, std::vector<DiagramCheckBoxRec>& checkBoxes,
                std::vector<DiagramRadioGroupRec>& radioGroups, const ItemMaps& maps) {
  // The entries already stand at their new places, but the links in them are still old positions;
  // a second pass with the same maps would shift them again.
  for (DiagramObject& o : objects) {
    o.InGroup = MapOf(maps.k[0], o.InGroup);
    if (o.Rec.ObjectType != static_cast<uint8_t>(PlotObjectKind::Group)) continue;
    std::vector<int32_t> list;
    int kind = 0;
    for (int32_t v : o.GroupList) {
      // Separators stay even when a kind has lost its members, because their count alone tells
      // which list a later number indexes.
      if (v == kGroupKindSeparator) {
        ++kind;
        list.push_back(v);
        continue;
      }
      const int n = kind < 5 ? MapOf(maps.k[kind], v) : -1;
      if (n >= 0) list.push_back(n);
    }
    o.GroupList.swap(list);
  }
  for (DiagramTextRec& t : texts) t.inGroup = MapOf(maps.k[0], t.inGroup);
  for (DiagramButtonRec& b : buttons) b.inGroup = MapOf(maps.k[0], b.inGroup);
  for (DiagramCheckBoxRec& c : checkBoxes) c.inGroup = MapOf(maps.k[0], c.inGroup);
  for (DiagramRadioGroupRec& r : radioGroups) r.inGroup = MapOf(maps.k[0], r.inGroup);
}

void RemoveItems(DiagramModel& m, const std::function<bool(const DiagramObject&)>& object,
                 const std::function<bool(const DiagramTextRec&)>& text,
                 const std::function<bool(const DiagramButtonRec&)>& button,
                 const std::function<bool(const DiagramCheckBoxRec&)>& checkBox,
                 const std::function<bool(const DiagramRadioGroupRec&)>& radioGroup) {
  // Links are translated only once all five maps exist, since a group list can name members of
  // each kind. Later predicates therefore see old inGroup values beside an already packed
  // ObjectList.
  ItemMaps maps;
  maps.k[0] = Pack(m.ObjectList, object);
  maps.k[1] = Pack(m.TextList, text);
  maps.k[2] = Pack(m.ButtonList, button);
  maps.k[3] = Pack(m.CheckButtonList, checkBox);
  maps.k[4] = Pack(m.RadioGroupList, radioGroup);
  RemapLinks(m.ObjectList, m.TextList, m.ButtonList, m.CheckButtonList, m.RadioGroupList, maps);
}

}  // namespace zor
