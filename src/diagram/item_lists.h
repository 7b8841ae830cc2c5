// Keeping the group links of the Diagram's item lists right when entries
// move, leave or arrive: a group's member list and each member's group link
// hold positions, so every reordering, removal or copy renumbers them.
#pragma once
#include <functional>
#include <vector>

#include "diagram/diagram_model.h"

namespace zor {

// Old position to new position (-1: gone) for the five member kinds: objects,
// texts, buttons, check boxes, radio groups.
struct ItemMaps {
  std::vector<int> k[5];
};
ItemMaps IdentityMaps(const DiagramModel& m);
// Every entry maps to -1 (nothing kept yet).
ItemMaps EmptyMaps(const DiagramModel& m);

// Renumbers group lists and group links of lists already rearranged by
// `maps`: members that are gone leave their group lists; links to a gone
// group are cleared.
void RemapLinks(std::vector<DiagramObject>& objects, std::vector<DiagramTextRec>& texts,
                std::vector<DiagramButtonRec>& buttons, std::vector<DiagramCheckBoxRec>& checkBoxes,
                std::vector<DiagramRadioGroupRec>& radioGroups, const ItemMaps& maps);

// Removes the entries each predicate marks and renumbers the links.
void RemoveItems(DiagramModel& m, const std::function<bool(const DiagramObject&)>& object,
                 const std::function<bool(const DiagramTextRec&)>& text,
                 const std::function<bool(const DiagramButtonRec&)>& button,
                 const std::function<bool(const DiagramCheckBoxRec&)>& checkBox,
                 const std::function<bool(const DiagramRadioGroupRec&)>& radioGroup);

}  // namespace zor
