// Find in the Diagram: every item of every Diagram window that shows, moves,
// hides or colours by a variable, each listed once, in a fixed order (text
// items shown by name, text items bound by position, hide or colour, drawn
// objects, check boxes, radio groups, buttons), and the stepping through
// them that wraps after the last.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"

namespace zor {

enum class FoundKind : uint8_t { Text, Object, CheckBox, RadioGroup, Button };
struct FoundItem {
  FoundKind kind = FoundKind::Text;
  int index = 0;     // position in its list of the model
  int windowNo = 0;  // the Diagram window that holds it
  bool operator==(const FoundItem&) const = default;
};

// The items tied to variable varNo, whose upper-case name is `name`;
// varName gives the name of any variable number (empty when none). Empty
// when varNo is 0 (no such variable).
std::vector<FoundItem> FindDiagramItems(const DiagramModel& m, const std::string& name, int varNo,
                                        const std::function<std::string(int)>& varName);

// The list of the last search and the entry shown last.
class DiagramFindList {
 public:
  void Set(std::vector<FoundItem> items) {
    items_ = std::move(items);
    index_ = 0;
  }
  bool Empty() const { return items_.empty(); }
  const std::vector<FoundItem>& Items() const { return items_; }
  // The next entry (the first again after the last); nullptr when empty.
  const FoundItem* Next();
  int Index() const { return index_; }  // 1-based; 0 before the first

 private:
  std::vector<FoundItem> items_;
  int index_ = 0;
};

}  // namespace zor
