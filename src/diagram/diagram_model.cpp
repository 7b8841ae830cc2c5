/*
 * Holds the operations on the Diagram's lists: visibility, variable bindings, groups, clearing,
 * undo and the compiler's view. Items name each other by list position, so whatever removes
 * entries first builds old-to-new position maps with RemoveWhere and then passes them to
 * RemapGroups, which repairs member lists and group links. Variable numbers are reached through
 * one walker, ForEachReference, which serves both collecting and renumbering. The undo copy holds
 * positions too, so the clearing commands discard it. FillDiagramInputs comes last in the flow,
 * copying the current state into a separate structure that needs no access to the model.
 */
#include "diagram/diagram_model.h"

#include <algorithm>
#include <cmath>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/varupkeep.h"
#include "diagram/movies.h"
#include "equations/names.h"
#include "equations/vartable.h"
#include "plots/window/plot_window_hosts.h"

namespace zor {

// The static is built on the first call and the same object is answered afterwards, so
// ResetDiagram can compare addresses to tell the program's Diagram from a scratch model.
DiagramModel& TheDiagram() {
  // The one Diagram of the program, as there is one open document.
  static DiagramModel m;
  return m;
}

// Counts the entries actually held in each DropDown, not the stored NDropDownStrings; items
// without a drop-down add nothing.
int DiagramModel::CountDropDownStrings() const {
  int n = 0;
  for (const DiagramTextRec& t : TextList)
    if (t.DropDown) n += static_cast<int>(t.DropDown->Items.size());
  return n;
}

// Looks at the text items of all windows, child windows included; an empty list answers false.
bool DiagramModel::HasInput() const {
  return std::any_of(TextList.begin(), TextList.end(), [](const DiagramTextRec& t) {
    return t.TextType == static_cast<uint8_t>(DiagTextType::inputvar);
  });
}

bool DiagramModel::HasInputorOutput() const {
  return std::any_of(TextList.begin(), TextList.end(), [](const DiagramTextRec& t) {
    return t.TextType == static_cast<uint8_t>(DiagTextType::inputvar) ||
           t.TextType == static_cast<uint8_t>(DiagTextType::outputvar);
  });
}

// ---- Visibility ---------------------------------------------------------------

namespace {

// Does not check n itself: both uses in TextItemHidden call MainVariableHasValue first.
double MainValue(int n) { return MainBlock().Var(n).Value; }

}  // namespace

bool TextItemHidden(const DiagramModel& m, const DiagramTextRec& t) {
  // A valid group link settles the matter here, and the item's own hide variable and Hidden flag
  // are not consulted. A link outside ObjectList falls through to the item's own settings.
  if (t.inGroup >= 0 && static_cast<size_t>(t.inGroup) < m.ObjectList.size()) {
    const PlotObject& g = m.ObjectList[static_cast<size_t>(t.inGroup)].Rec;
    // The limits differ: a hide variable of 0.5 leaves a group's text showing, while the same
    // value on an ungrouped text hides it.
    if (MainVariableHasValue(g.HideVarNo)) return MainValue(g.HideVarNo) > 0.99;
    return g.Hide;
  }
  if (MainVariableHasValue(t.HideVarNo)) return MainValue(t.HideVarNo) != 0;
  return t.Hidden;
}

// ---- Bindings -------------------------------------------------------------------

std::string DiagramSuffixedName(const std::string& name, const std::string& suffix) {
  // Trailing blanks go first, so that "X[3]  " is still recognised by its closing bracket and a
  // name of blanks only counts as empty.
  std::string n = name;
  while (!n.empty() && n.back() == ' ') n.pop_back();
  if (n.empty() || n.find('.') != std::string::npos) return {};
  std::string result;
  const size_t open = n.find('[');
  if (n.back() == ']') {
    if (open == std::string::npos) return {};
    // Inserts the suffix at the first bracket: for "X[3]" and ".left", open is 1, giving "X" +
    // ".left" + "[3]".
    result = n.substr(0, open) + suffix + n.substr(open);
  } else {
    result = n + suffix;
  }
  // The cut is made on the finished name, so a long base name loses the end of its suffix or
  // index: 27 characters plus ".left" make 32, and the last two are dropped.
  if (result.size() > 30) result.resize(30);
  return result;
}

bool BindDiagramName(const std::string& name, const DiagramBindRequest& req, DiagramNameBinding& out) {
  out = {};
  // Used only as a test of the name's form; the outcome does not depend on which suffix is tried.
  // Both refusals must come before the first bind, because FindOrAddVariable may add a variable.
  if (DiagramSuffixedName(name, ".left").empty()) return false;
  // The name itself must pass the variable-name check, which reports through
  // the error state: keep the caller's state.
  const int held = ErrorState;
  // Cleared so that an error already pending is not mistaken for a refusal of this name. The
  // caller's value is put back before either return.
  ErrorState = 0;
  CheckVariableName(name);
  const bool refused = ErrorState != 0;
  ErrorState = held;
  if (refused) return false;
  auto bind = [&](const char* suffix) { return FindOrAddVariable(DiagramSuffixedName(name, suffix)); };
  out.Left = bind(".left");
  out.Top = bind(".top");
  out.Hide = bind(".hide");
  if (req.Color) out.Color = bind(".color");
  if (req.Text) out.Text = bind(".text$");
  if (req.Size) {
    out.Width = bind(".width");
    out.Height = bind(".height");
  }
  return true;
}

// ---- Groups ---------------------------------------------------------------------

namespace {

// Walks a group list: f(kind, index) for each member (kinds 0 objects, 1 texts,
// 2 buttons, 3 check boxes, 4 radio groups); f answers whether to keep it.
template <class F>
void WalkMembers(std::vector<int32_t>& list, F f) {
  int kind = 0;
  std::vector<int32_t> kept;
  kept.reserve(list.size());
  for (int32_t v : list) {
    // Separators advance the kind and are always kept, even when a kind loses all its members.
    // Dropping 2 from {2, 88, 5} leaves {88, 5}, so 5 is still read as a text position.
    if (v == kGroupKindSeparator) {
      ++kind;
      kept.push_back(v);
      continue;
    }
    // f receives a copy it may change by reference; RemapGroups uses this to write the new
    // position, and the changed value is what is kept.
    int32_t x = v;
    if (f(kind, x)) kept.push_back(x);
  }
  list.swap(kept);
}

template <class T>
void Follow(T& item, int group, bool hidden, bool locked) {
  item.inGroup = group;
  item.Hidden = hidden;
  item.Locked = locked;
  item.HoldLocked = false;
  item.HoldHidden = false;
}

}  // namespace

// Groups are handled in list order, so an item listed by two groups ends with the link and state
// of the later one. Entries that are not groups, and groups without members, are left untouched.
int ResolveDiagramGroups(DiagramModel& m) {
  int dropped = 0;
  for (size_t g = 0; g < m.ObjectList.size(); ++g) {
    DiagramObject& grp = m.ObjectList[g];
    if (grp.Rec.ObjectType != static_cast<uint8_t>(PlotObjectKind::Group) || grp.GroupList.empty()) continue;
    grp.Rec.theRect = SmallRect{};
    const bool hide = grp.Rec.Hide, locked = grp.Rec.Locked;
    const int gi = static_cast<int>(g);
    std::vector<int32_t> list = grp.GroupList;
    WalkMembers(list, [&](int kind, int32_t i) {
      auto in = [&](size_t n) {
        const bool ok = i >= 0 && static_cast<size_t>(i) < n;
        if (!ok) ++dropped;
        return ok;
      };
      // A negative i becomes a huge k here, which does no harm because in() rejects i before k is
      // used as an index.
      const size_t k = static_cast<size_t>(i);
      switch (kind) {
        case 0:
          if (!in(m.ObjectList.size()) || k == g) return false;
          // Objects are set by hand rather than through Follow, since their flags sit in Rec and
          // their link is spelled InGroup.
          m.ObjectList[k].InGroup = gi;
          m.ObjectList[k].Rec.Hide = hide;
          m.ObjectList[k].Rec.Locked = locked;
          m.ObjectList[k].Rec.HoldLocked = m.ObjectList[k].Rec.HoldHidden = false;
          return true;
        case 1:
          if (!in(m.TextList.size())) return false;
          Follow(m.TextList[k], gi, hide, locked);
          return true;
        case 2:
          if (!in(m.ButtonList.size())) return false;
          Follow(m.ButtonList[k], gi, hide, locked);
          return true;
        case 3:
          if (!in(m.CheckButtonList.size())) return false;
          Follow(m.CheckButtonList[k], gi, hide, locked);
          return true;
        case 4:
          if (!in(m.RadioGroupList.size())) return false;
          Follow(m.RadioGroupList[k], gi, hide, locked);
          return true;
        default: ++dropped; return false;
      }
    });
    m.ObjectList[g].GroupList = std::move(list);
  }
  return dropped;
}

// ---- Clearing -----------------------------------------------------------------------

namespace {

// Removes the entries of one list for which `gone` holds and answers the map
// from old to new positions (-1 removed).
template <class T, class P>
std::vector<int> RemoveWhere(std::vector<T>& v, P gone) {
  // For {A, B, C} with B removed the map is {0, -1, 1}. It keeps the old length, so old positions
  // can be looked up directly after the list has shrunk.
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

// After removals: group lists and group links follow the new positions.
void RemapGroups(DiagramModel& m, const std::vector<int>& objects, const std::vector<int>& texts,
                 const std::vector<int>& buttons, const std::vector<int>& checks,
                 const std::vector<int>& radios) {
  // The order must match the kinds counted by WalkMembers, because kind is the index into this
  // array. A member of a kind above 4 is dropped before the array is read.
  const std::vector<int>* maps[] = {&objects, &texts, &buttons, &checks, &radios};
  // A link to a removed group, or one outside the old list, becomes -1, so the item stands on its
  // own.
  auto newGroup = [&](int g) { return g >= 0 && static_cast<size_t>(g) < objects.size() ? objects[g] : -1; };
  for (DiagramObject& o : m.ObjectList) {
    o.InGroup = newGroup(o.InGroup);
    WalkMembers(o.GroupList, [&](int kind, int32_t& i) {
      if (kind > 4) return false;
      const std::vector<int>& map = *maps[kind];
      // With the map {0, -1, 1}, member 2 becomes 1 and member 1 is dropped from the group.
      if (i < 0 || static_cast<size_t>(i) >= map.size() || map[static_cast<size_t>(i)] < 0) return false;
      i = map[static_cast<size_t>(i)];
      return true;
    });
  }
  for (auto& t : m.TextList) t.inGroup = newGroup(t.inGroup);
  for (auto& b : m.ButtonList) b.inGroup = newGroup(b.inGroup);
  for (auto& c : m.CheckButtonList) c.inGroup = newGroup(c.inGroup);
  for (auto& r : m.RadioGroupList) r.inGroup = newGroup(r.inGroup);
}

void RemoveContents(DiagramModel& m, const std::function<bool(int)>& inWindow, bool controlsToo) {
  auto objects = RemoveWhere(m.ObjectList, [&](const DiagramObject& o) { return inWindow(o.Rec.WindowNo); });
  auto texts = RemoveWhere(m.TextList, [&](const DiagramTextRec& t) { return inWindow(t.WindowNo); });
  // Builds an identity map for a list that is not filtered. An empty map would not do: RemapGroups
  // would find every member of that kind out of range and drop it.
  auto keep = [](auto& v) {
    std::vector<int> map(v.size());
    for (size_t i = 0; i < v.size(); ++i) map[i] = static_cast<int>(i);
    return map;
  };
  std::vector<int> buttons, checks, radios;
  if (controlsToo) {
    buttons = RemoveWhere(m.ButtonList, [&](const DiagramButtonRec& b) { return inWindow(b.WindowNo); });
    checks = RemoveWhere(m.CheckButtonList, [&](const DiagramCheckBoxRec& c) { return inWindow(c.WindowNo); });
    radios = RemoveWhere(m.RadioGroupList, [&](const DiagramRadioGroupRec& r) { return inWindow(r.WindowNo); });
  } else {
    buttons = keep(m.ButtonList);
    checks = keep(m.CheckButtonList);
    radios = keep(m.RadioGroupList);
  }
  // Runs once, after all lists are filtered, since group lists refer to all five kinds and the
  // maps translate from positions before any removal.
  RemapGroups(m, objects, texts, buttons, checks, radios);
}

}  // namespace

void ClearChildWindow(DiagramModel& m, int windowNo) {
  // Keeps the main window's 0 and the negative kReportTextWindow from being cleared through this
  // call.
  if (windowNo < 1) return;
  RemoveContents(m, [&](int w) { return w == windowNo; }, true);
  // The background is kept in the hot area's window record, reached through Form, so areas with a
  // Form outside the list are passed over. Areas sharing one window merely reset it again.
  for (HotAreaRec& h : m.HotAreaList)
    if (h.Form >= 0 && static_cast<size_t>(h.Form) < m.HotAreaWindows.size() &&
        m.HotAreaWindows[static_cast<size_t>(h.Form)].DiagramWindowNo == windowNo)
      m.HotAreaWindows[static_cast<size_t>(h.Form)].Background.reset();
  // The copy's group lists still hold the old positions, also into button and control lists that
  // the backup does not contain, so restoring it would link the wrong items.
  DisposeBackup(m);
}

bool ClearDiagramWindow(DiagramModel& m, int windowNo) {
  if (Alert(LoadMessage(kMsgConfirmDeleteContents), kAlertWarningYesNo, false) != kModalYes) return false;
  if (windowNo > 0) {
    ClearChildWindow(m, windowNo);
    MarkDocumentChanged();
    return true;
  }
  // Every child window's contents go with the hot areas; the main window
  // keeps its own buttons, check boxes and radio groups.
  RemoveContents(m, [](int w) { return w >= 1; }, true);
  // This second pass takes all remaining texts and objects. As no group survives it, the main
  // window's remaining controls all end with inGroup -1.
  RemoveContents(m, [](int) { return true; }, false);
  m.HotAreaList.clear();
  m.HotAreaWindows.clear();
  m.Background.reset();
  DisposeBackup(m);
  MarkDocumentChanged();
  return true;
}

void ResetDiagram(DiagramModel& m) {
  const bool visible = m.MainVisible;
  if (&m == &TheDiagram()) Movies().Reset();  // the player holds a film of the old Diagram
  // Replaces everything, the undo copy included; only MainVisible is carried over, because it
  // tells of the window's state and not of the document.
  m = DiagramModel{};
  m.MainVisible = visible;
}

// ---- Undo -------------------------------------------------------------------------

void MakeBackup(DiagramModel& m, int windowNo) {
  DisposeBackup(m);
  DiagramBackup b;
  // Buttons, check boxes, radio groups and hot areas are not copied, so undo does not bring them
  // back.
  b.TextList = m.TextList;
  b.ObjectList = m.ObjectList;
  b.Background = m.Background;
  b.DiagramOffset = m.DiagramOffset;
  b.LastWindowNo = windowNo;
  m.Backup = std::move(b);
}

void DisposeBackup(DiagramModel& m) { m.Backup.reset(); }

bool RestoreBackup(DiagramModel& m) {
  if (!m.Backup) return false;
  DiagramBackup& b = *m.Backup;
  // Swapping rather than copying keeps the undone state in the backup, which stays in place for
  // the next call. LastWindowNo is not exchanged.
  std::swap(m.TextList, b.TextList);
  std::swap(m.ObjectList, b.ObjectList);
  std::swap(m.Background, b.Background);
  std::swap(m.DiagramOffset, b.DiagramOffset);
  return true;
}

// ---- Variable references -------------------------------------------------------------

namespace {

// Calls f on every variable-number field of the Diagram.
template <class M, class F>
void ForEachReference(M& m, F f) {
  // Generic parameters let the walker serve const and changeable models alike, and f must accept
  // fields of different integer widths, as some are 16 and others 32 bits wide.
  auto text = [&](auto& t) {
    f(t.VarNo);
    f(t.VarNo_Left);
    f(t.VarNo_Top);
    f(t.ColorVarNo);
    f(t.HideVarNo);
  };
  // A std::function because the walk must call itself: a picture's Members are objects that may
  // have members of their own.
  std::function<void(decltype(m.ObjectList[0])&)> object = [&](auto& o) {
    // A separator only divides a picture's objects from its texts, so none of its fields are
    // visited.
    if (o.Rec.ObjectType == static_cast<uint8_t>(PlotObjectKind::TextSeparator)) return;
    f(o.Rec.LineColorVarNo);
    f(o.Rec.FillColorVarNo);
    f(o.Rec.AngleVarNo);
    f(o.Rec.LineVarNo);
    f(o.Rec.TransparentVarNo);
    f(o.Rec.FillStyleVarNo);
    f(o.Rec.HideVarNo);
    for (auto& v : o.Rec.VarNo) f(v);
    for (auto& mem : o.Members) object(mem);
    for (auto& t : o.MemberTexts) text(t);
  };
  for (auto& t : m.TextList) text(t);
  for (auto& o : m.ObjectList) object(o);
  for (auto& b : m.ButtonList) {
    for (auto& v : b.VarNo) f(v);
    f(b.HideVarNo);
    // A Load Inputs button names the variable that receives the file's name.
    if (b.ButtonType == TButtonType::LoadBButton) f(b.LinkButtonNo);
  }
  for (auto& c : m.CheckButtonList) {
    for (auto& v : c.VarNo) f(v);
    f(c.HideVarNo);
  }
  for (auto& r : m.RadioGroupList) {
    for (auto& v : r.VarNo) f(v);
    f(r.HideVarNo);
    f(r.FillColorVarNo);
  }
  for (auto& h : m.HotAreaList)
    for (auto& v : h.VarNo) f(v);
}

}  // namespace

void CollectDiagramReferences(const DiagramModel& m, std::vector<int>& varNos) {
  ForEachReference(m, [&](const auto& v) {
    // Zero and negative fields are skipped. Numbers are appended to what varNos already holds, and
    // a variable used twice appears twice.
    if (v > 0) varNos.push_back(static_cast<int>(v));
  });
}

void RenumberDiagramReferences(DiagramModel& m, const std::vector<int>& map) {
  ForEachReference(m, [&](auto& v) {
    // With map {0, 1, 3, 2} a field holding 2 becomes 3. Zero, negative numbers and numbers beyond
    // the map stay as they are; the cast returns the result to the field's own width.
    if (v > 0 && static_cast<size_t>(v) < map.size()) v = static_cast<std::remove_reference_t<decltype(v)>>(map[v]);
  });
  // The undo copy must follow too, or a later RestoreBackup would bring back old numbers. Its
  // lists are lent to a scratch model so that the same walker applies; that model has no Backup,
  // so the recursion ends after one level.
  if (m.Backup) {
    DiagramModel copy;
    copy.TextList = std::move(m.Backup->TextList);
    copy.ObjectList = std::move(m.Backup->ObjectList);
    RenumberDiagramReferences(copy, map);
    m.Backup->TextList = std::move(copy.TextList);
    m.Backup->ObjectList = std::move(copy.ObjectList);
  }
}

// ---- Plot buttons ----------------------------------------------------------------------

void DeleteDiagramPlotButtons(DiagramModel& m, int number) {
  // Only buttons are removed, so the other four kinds get identity maps, which keep their members
  // and links unchanged in RemapGroups.
  std::vector<int> texts(m.TextList.size()), objects(m.ObjectList.size()), checks(m.CheckButtonList.size()),
      radios(m.RadioGroupList.size());
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = static_cast<int>(i);
  for (size_t i = 0; i < objects.size(); ++i) objects[i] = static_cast<int>(i);
  for (size_t i = 0; i < checks.size(); ++i) checks[i] = static_cast<int>(i);
  for (size_t i = 0; i < radios.size(); ++i) radios[i] = static_cast<int>(i);
  auto buttons = RemoveWhere(m.ButtonList, [&](const DiagramButtonRec& b) {
    return b.ButtonType == TButtonType::PlotBButton && b.Tag == number;
  });
  // After deleting tab 2, a button for tab 3 becomes 2 and one for tab 1 stays. The deleted tab's
  // buttons are already gone, so no two tabs' buttons merge.
  for (DiagramButtonRec& b : m.ButtonList)
    if (b.ButtonType == TButtonType::PlotBButton && b.Tag > number) --b.Tag;
  RemapGroups(m, objects, texts, buttons, checks, radios);
}

void RenumberDiagramPlotButtons(DiagramModel& m, const std::vector<int>& oldNumbers) {
  // Tags are gathered in ButtonList order and written back in that order below, with the same type
  // test, so tags[k] belongs to the k-th plot button.
  std::vector<int> tags;
  for (const DiagramButtonRec& b : m.ButtonList)
    if (b.ButtonType == TButtonType::PlotBButton) tags.push_back(b.Tag);
  RenumberPlotButtonTags(tags, oldNumbers);
  size_t k = 0;
  for (DiagramButtonRec& b : m.ButtonList)
    if (b.ButtonType == TButtonType::PlotBButton) b.Tag = tags[k++];
}

// ---- Compiler inputs ---------------------------------------------------------------------

void FillDiagramInputs(const DiagramModel& m, DiagramInputModel& view) {
  view.IsVisible = m.MainVisible;
  // Every list is emptied first, so one view can be filled repeatedly without piling up old
  // entries.
  view.ButtonList.clear();
  view.CheckButtonList.clear();
  view.RadioGroupList.clear();
  view.TextList.clear();
  view.HotAreaNames.clear();
  view.GroupVisibilityVars.clear();
  // Groups are numbered 1.. in ObjectList order for the view.
  std::vector<int> groupNo(m.ObjectList.size(), 0);
  // For the objects {line, group, line, group}, groupNo becomes {0, 1, 0, 2}, and group n has its
  // hide variable at GroupVisibilityVars[n - 1].
  for (size_t i = 0; i < m.ObjectList.size(); ++i)
    if (m.ObjectList[i].Rec.ObjectType == static_cast<uint8_t>(PlotObjectKind::Group)) {
      view.GroupVisibilityVars.push_back(m.ObjectList[i].Rec.HideVarNo);
      groupNo[i] = static_cast<int>(view.GroupVisibilityVars.size());
    }
  // Turns a position in ObjectList into the view's group number; 0 stands for no group, and also
  // for a link that is out of range or names an object that is not a group.
  auto group = [&](int g) { return g >= 0 && static_cast<size_t>(g) < groupNo.size() ? groupNo[g] : 0; };
  for (const DiagramButtonRec& b : m.ButtonList) {
    DiagramButton v;
    v.ButtonType = b.ButtonType;
    v.LinkButtonNo = b.LinkButtonNo;
    v.LinkButtonFileName = b.LinkButtonFileName;
    v.Caption = b.Caption;
    view.ButtonList.push_back(v);
  }
  for (const DiagramCheckBoxRec& c : m.CheckButtonList) {
    DiagramCheckBox v;
    v.HideVarNo = c.HideVarNo;
    v.Hidden = c.Hidden;
    v.inGroup = group(c.inGroup);
    v.Checked = c.Checked;
    v.CheckedStatements = c.DoWhenChecked;
    v.UncheckedStatements = c.DowhenNotChecked;
    v.UpdateFlag = c.ExecuteonChange;
    view.CheckButtonList.push_back(std::move(v));
  }
  for (const DiagramRadioGroupRec& r : m.RadioGroupList) {
    DiagramRadioGroup v;
    v.HideVarNo = r.HideVarNo;
    v.Hidden = r.Hidden;
    v.inGroup = group(r.inGroup);
    v.ItemIndex = r.ItemIndex;
    v.ItemStatements = r.DowhenChecked;
    v.UpdateFlag = r.ExecuteonChange;
    view.RadioGroupList.push_back(std::move(v));
  }
  for (const DiagramTextRec& t : m.TextList) {
    DiagramTextItem v;
    v.HideVarNo = t.HideVarNo;
    v.Hidden = t.Hidden;
    v.inGroup = group(t.inGroup);
    v.TextType = t.TextType;
    v.VarNo = t.VarNo;
    v.DropDown = t.DropDown.has_value();
    // Choices is filled only when a drop-down exists; DropDown itself tells an empty list from
    // none.
    if (t.DropDown) v.Choices = t.DropDown->Items;
    v.Selected = t.DropDownIndex;
    v.Value = t.Value;
    v.theText = t.theText;
    v.WindowNo = t.WindowNo;
    view.TextList.push_back(std::move(v));
  }
  for (const HotAreaRec& h : m.HotAreaList) view.HotAreaNames.push_back(h.Name);
}

}  // namespace zor
