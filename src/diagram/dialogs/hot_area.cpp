/*
 * Deletes hot areas together with the windows they open, and edits a hot area's attributes.
 * Windows are known by number, hot areas and window records by position, so a deletion has to
 * renumber whatever refers to a later one. DeleteHotArea notes the names of the windows that links
 * lead to, deletes the window and those inside it, then turns the names back into the new numbers.
 * The dialog model works directly on the stored record, and Activate must succeed before its other
 * methods that use the index are called.
 */
#include "diagram/dialogs/hot_area.h"

#include <algorithm>

#include "core/charsets.h"
#include "core/document_state.h"
#include "core/model.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "equations/vartable.h"

namespace zor {

namespace {

// For these buttons LinkButtonFileName is the target's window number written as text.
bool IsChildLink(const DiagramButtonRec& b) {
  return b.ButtonType == TButtonType::LinkBButton && b.LinkButtonNo == 4;
}

// Removes the buttons for which gone holds; group member lists follow.
template <class P>
void RemoveButtons(DiagramModel& m, P gone) {
  // Maps each old position to the new one, with -1 for a removed button: taking out the first of
  // three gives {-1, 0, 1}.
  std::vector<int> map(m.ButtonList.size(), -1);
  std::vector<DiagramButtonRec> kept;
  for (size_t i = 0; i < m.ButtonList.size(); ++i) {
    if (gone(m.ButtonList[i])) continue;
    map[i] = static_cast<int>(kept.size());
    kept.push_back(std::move(m.ButtonList[i]));
  }
  m.ButtonList.swap(kept);
  for (DiagramObject& o : m.ObjectList) {
    int kind = 0;
    std::vector<int32_t> list;
    for (int32_t v : o.GroupList) {
      if (v == kGroupKindSeparator) {
        ++kind;
      } else if (kind == 2) {
        // Only the third section holds button positions. A member whose button is gone, or was out
        // of range, is left out; the separators are kept so that the later sections still count
        // right.
        if (v < 0 || static_cast<size_t>(v) >= map.size() || map[static_cast<size_t>(v)] < 0) continue;
        v = map[static_cast<size_t>(v)];
      }
      list.push_back(v);
    }
    o.GroupList.swap(list);
  }
}

// Deletes hot area `index`, the hot areas that lie in its window first.
void DeleteWindowTree(DiagramModel& m, int index) {
  for (;;) {
    // Read again each round, because deleting an inner window can change this window's number.
    const int n = HotAreaWindowNo(m, index);
    int inner = -1;
    // Finds a hot area lying in window n. One that itself opens window n is passed over, since it
    // would lead back to the same window without end.
    for (size_t j = 0; j < m.HotAreaList.size() && inner < 0; ++j)
      if (static_cast<int>(j) != index && m.HotAreaList[j].inWindowNo == n &&
          HotAreaWindowNo(m, static_cast<int>(j)) != n)
        inner = static_cast<int>(j);
    if (inner < 0) break;
    DeleteWindowTree(m, inner);
    if (inner < index) --index;
  }
  const int n = HotAreaWindowNo(m, index);
  // Everything on window n goes: text items, objects, every button, check
  // boxes, radio groups, the background; the undo copy is dropped.
  ClearChildWindow(m, n);
  // Closes the gap in the numbering: with window 2 deleted, 3 becomes 2 while 0 and 1 stay.
  auto down = [n](auto& w) {
    if (w > n) --w;
  };
  for (DiagramTextRec& t : m.TextList) down(t.WindowNo);
  for (DiagramObject& o : m.ObjectList) down(o.Rec.WindowNo);
  for (DiagramButtonRec& b : m.ButtonList) down(b.WindowNo);
  for (DiagramCheckBoxRec& c : m.CheckButtonList) down(c.WindowNo);
  for (DiagramRadioGroupRec& r : m.RadioGroupList) down(r.WindowNo);
  for (HotAreaRec& h : m.HotAreaList) down(h.inWindowNo);

  const int form = m.HotAreaList[static_cast<size_t>(index)].Form;
  m.HotAreaList.erase(m.HotAreaList.begin() + index);
  // Several hot areas may use one window record, which goes only with the last of them. Form is a
  // position in HotAreaWindows, so higher ones then drop by one.
  const bool shared = std::any_of(m.HotAreaList.begin(), m.HotAreaList.end(),
                                  [&](const HotAreaRec& h) { return h.Form == form; });
  if (form >= 0 && static_cast<size_t>(form) < m.HotAreaWindows.size() && !shared) {
    m.HotAreaWindows.erase(m.HotAreaWindows.begin() + form);
    for (HotAreaRec& h : m.HotAreaList)
      if (h.Form > form) --h.Form;
  }
  for (HotAreaWindow& w : m.HotAreaWindows) {
    down(w.DiagramWindowNo);
    down(w.InWindowNo);
  }
  MarkDocumentChanged();
}

}  // namespace

int HotAreaWindowNo(const DiagramModel& m, int index) {
  if (index < 0 || static_cast<size_t>(index) >= m.HotAreaList.size()) return -1;
  const int f = m.HotAreaList[static_cast<size_t>(index)].Form;
  if (f >= 0 && static_cast<size_t>(f) < m.HotAreaWindows.size())
    return m.HotAreaWindows[static_cast<size_t>(f)].DiagramWindowNo;
  // Without a window record the number follows from the position: the first hot area opens window
  // 1, since 0 is the main window.
  return index + 1;
}

void DeleteHotArea(DiagramModel& m, int index) {
  if (index < 0 || static_cast<size_t>(index) >= m.HotAreaList.size()) return;
  // Child-window links name their target by window number: hold the
  // target's name across the renumbering (links to the main window, 0, stay).
  auto nameOf = [&](int windowNo) -> std::optional<std::string> {
    for (size_t i = 0; i < m.HotAreaList.size(); ++i)
      if (HotAreaWindowNo(m, static_cast<int>(i)) == windowNo) return m.HotAreaList[i].Name;
    return std::nullopt;
  };
  std::vector<std::optional<std::string>> targets(m.ButtonList.size());
  for (size_t i = 0; i < m.ButtonList.size(); ++i) {
    const DiagramButtonRec& b = m.ButtonList[i];
    if (!IsChildLink(b)) continue;
    const std::optional<int32_t> w = GroupedStrToInt(Trim(b.LinkButtonFileName));
    // Text that is no number, or a number below 1, leaves the button unmarked and untouched. A
    // number that no hot area has gives an empty name, which gets the button removed below.
    if (w && *w >= 1) targets[i] = nameOf(*w).value_or(std::string());
  }
  // The buttons are marked by their target so that removal keeps the pairing.
  for (size_t i = 0; i < m.ButtonList.size(); ++i)
    if (targets[i]) m.ButtonList[i].LinkButtonFileName = "\x01" + *targets[i];

  DeleteWindowTree(m, index);

  auto windowNamed = [&](const std::string& name) {
    for (size_t i = 0; i < m.HotAreaList.size(); ++i)
      if (UpperCase(m.HotAreaList[i].Name) == UpperCase(name)) return HotAreaWindowNo(m, static_cast<int>(i));
    return -1;
  };
  // A link goes when its mark carries no name or when no remaining hot area has that name.
  RemoveButtons(m, [&](const DiagramButtonRec& b) {
    if (!IsChildLink(b) || !StartsWith(b.LinkButtonFileName, "\x01")) return false;
    return b.LinkButtonFileName.size() == 1 || windowNamed(b.LinkButtonFileName.substr(1)) < 0;
  });
  // Every marked link still here has a target, so -1 is never written. If window 2 was deleted, a
  // link "3" to Valve now reads "2".
  for (DiagramButtonRec& b : m.ButtonList)
    if (IsChildLink(b) && StartsWith(b.LinkButtonFileName, "\x01"))
      b.LinkButtonFileName = std::to_string(windowNamed(b.LinkButtonFileName.substr(1)));
}

// ---- The dialog ----

bool HotAreaDialogModel::Activate(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_.HotAreaList.size()) return false;
  index_ = index;
  HotAreaRec& h = m_.HotAreaList[static_cast<size_t>(index)];
  Name = h.Name;
  Enabled = h.Enabled;
  Left = std::to_string(h.theRect.Left);
  Top = std::to_string(h.theRect.Top);
  Width = std::to_string(h.theRect.Right - h.theRect.Left);
  Height = std::to_string(h.theRect.Bottom - h.theRect.Top);
  std::string* boxes[] = {&Left, &Top, &Width, &Height};
  // A bound edge shows its variable's name in place of the number. A variable number outside the
  // table is set to 0 in the record itself, straight away.
  for (int e = 0; e < 4; ++e) {
    int16_t& v = h.VarNo[static_cast<size_t>(e)];
    if (v < 1 || v > MainBlock().NVars()) v = 0;
    if (v > 0) *boxes[e] = MainBlock().Var(v).Name;
  }
  Navigation = h.Form >= 0 && static_cast<size_t>(h.Form) < m_.HotAreaWindows.size() &&
               m_.HotAreaWindows[static_cast<size_t>(h.Form)].GotoDBtnVisible;
  AccessedFrom = h.inWindowNo;
  return true;
}

std::string HotAreaDialogModel::NavigationCaption() const {
  const bool inChild = index_ >= 0 && m_.HotAreaList[static_cast<size_t>(index_)].inWindowNo != 0;
  return inChild ? "Show navigation buttons" : "Show navigation button";
}

// The hot area being edited is left out, so its window cannot be chosen as the place it is reached
// from.
std::vector<WindowChoice> HotAreaDialogModel::Windows() const {
  std::vector<WindowChoice> list{{"Main Diagram Window", 0}};
  for (size_t i = 0; i < m_.HotAreaList.size(); ++i)
    if (static_cast<int>(i) != index_) list.push_back({m_.HotAreaList[i].Name, HotAreaWindowNo(m_, static_cast<int>(i))});
  return list;
}

// Takes effect in the window record at once, without waiting for Ok.
void HotAreaDialogModel::SetNavigation(bool on) {
  Navigation = on;
  const int f = m_.HotAreaList[static_cast<size_t>(index_)].Form;
  if (f < 0 || static_cast<size_t>(f) >= m_.HotAreaWindows.size()) return;
  HotAreaWindow& w = m_.HotAreaWindows[static_cast<size_t>(f)];
  w.GotoDBtnVisible = on;
  if (!on) return;
  SmallRect& r = w.GotoDRect;
  // A button above the window is moved to 20 with its height kept. Bottom is worked out first,
  // while the old Top is still there: -30 to -5 becomes 20 to 45.
  if (r.Top < 0) {
    r.Bottom = static_cast<int16_t>(r.Bottom + 20 - r.Top);
    r.Top = 20;
  }
  if (r.Left < 0) {
    r.Right = static_cast<int16_t>(r.Right + 10 - r.Left);
    r.Left = 10;
  }
}

// entry picks the same edge in the text boxes, the variable numbers and the rectangle: 0 left, 1
// top, 2 width, 3 height. False means the text was refused.
bool HotAreaDialogModel::ReadBox(const std::string& text, int entry) {
  HotAreaRec& h = m_.HotAreaList[static_cast<size_t>(index_)];
  const std::string t = Trim(text);
  if (t.empty()) return false;
  // The minus sign is among these, so a negative number is refused before it is read.
  static const std::string kIllegal = " =+-*/^(){},:;\xC0\r\"";
  for (char c : t)
    if (kIllegal.find(c) != std::string::npos) return false;
  int16_t* fields[] = {&h.theRect.Left, &h.theRect.Top, &h.theRect.Right, &h.theRect.Bottom};
  int16_t& field = *fields[entry];
  // The first character decides: text starting like a number must be one, so 1x is refused and not
  // taken as a variable name.
  if (IsDigit(t[0]) || t[0] == DecimalSeparator) {
    const std::optional<int32_t> v = GroupedStrToInt(t);
    if (!v) return false;
    // A typed number releases the variable that was bound to this edge.
    h.VarNo[static_cast<size_t>(entry)] = 0;
    const int value = std::clamp(*v, -32768, 32767);
    // The rectangle stores edges, not sizes: with Left 10 a width of 50 gives Right 60. The sum is
    // held within 16 bits.
    if (entry == 2) field = static_cast<int16_t>(std::clamp(h.theRect.Left + value, -32768, 32767));
    else if (entry == 3) field = static_cast<int16_t>(std::clamp(h.theRect.Top + value, -32768, 32767));
    else field = static_cast<int16_t>(value);
    return true;
  }
  // The count tells a new variable from one found: only a number above it gets a starting value,
  // and an existing variable keeps its own.
  const int before = MainBlock().NVars();
  SetCurrentBlock(nullptr);
  const int k = FindOrAddVariable(t);
  if (k <= 0) return false;
  h.VarNo[static_cast<size_t>(entry)] = static_cast<int16_t>(k);
  if (k > before) {
    const int caps[] = {screen_.Width - 10, screen_.Height - 10, screen_.Width, screen_.Height};
    MainBlock().Var(k).Value = std::clamp<int>(field, 0, caps[entry]);
  }
  return true;
}

HotAreaField HotAreaDialogModel::Ok() {
  HotAreaRec& h = m_.HotAreaList[static_cast<size_t>(index_)];
  h.Enabled = Enabled;
  h.Name = CutUtf8(Name, 255);
  // Left and Top must be read before Width and Height, which are added to them. The first box
  // refused ends the call, and its field is returned.
  if (!ReadBox(Left, 0)) return HotAreaField::Left;
  if (!ReadBox(Top, 1)) return HotAreaField::Top;
  if (!ReadBox(Width, 2)) return HotAreaField::Width;
  if (!ReadBox(Height, 3)) return HotAreaField::Height;
  HotAreaRec& stored = m_.HotAreaList[static_cast<size_t>(index_)];
  if (stored.Form >= 0 && static_cast<size_t>(stored.Form) < m_.HotAreaWindows.size()) {
    HotAreaWindow& w = m_.HotAreaWindows[static_cast<size_t>(stored.Form)];
    w.Caption = stored.Name;
    // Choosing the hot area's own window is passed over. Otherwise the hot area and its window
    // record both take the new number, so that they agree.
    if (AccessedFrom != stored.inWindowNo && AccessedFrom != w.DiagramWindowNo) {
      stored.inWindowNo = AccessedFrom;
      w.InWindowNo = AccessedFrom;
    }
  }
  MarkDocumentChanged();
  return HotAreaField::None;
}

void HotAreaDialogModel::Delete() { DeleteHotArea(m_, index_); }

}  // namespace zor
