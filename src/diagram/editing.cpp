/*
 * Applies edit commands directly to the item lists of a diagram, picking the items by window
 * number and Selected flag. Items and groups refer to one another by list position, so reordering,
 * copying and pasting each build old-to-new index maps and run RemapLinks over them, while undo
 * rebuilds the links from the groups' own member lists. Cut and the picture commands take the undo
 * copy themselves, after checking that there is something to do and before the first change. The
 * selection indexes in the window reference are list positions too, so commands that move or
 * remove entries reset them afterwards.
 */
#include "diagram/editing.h"

#include <algorithm>
#include <cstdint>
#include <climits>

#include "core/document_state.h"
#include "core/errors.h"
#include "diagram/diagram_codec.h"
#include "diagram/item_lists.h"
#include "plots/tools/plot_tools.h"

namespace zor {

namespace {

bool IsKind(const PlotObject& o, PlotObjectKind k) { return o.ObjectType == static_cast<uint8_t>(k); }

// Fits records that hold WindowNo and Selected directly. Drawn objects keep both inside Rec, so
// they are counted by separate loops.
template <class T>
int CountSelected(const std::vector<T>& v, int windowNo) {
  int n = 0;
  for (const T& x : v)
    if (x.WindowNo == windowNo && x.Selected) ++n;
  return n;
}

// Saturates instead of wrapping: 32760 moved by 10 gives 32767, not a negative place. Callers
// clamp each edge separately, so an item pushed against the limit can lose width or height.
int16_t Sat16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
// v + d held within int (a pasted or stored place may be any number).
int Shifted(int v, int d) {
  // The sum is formed in 64 bits because overflow of an int addition is undefined.
  return static_cast<int>(std::clamp(static_cast<int64_t>(v) + d, static_cast<int64_t>(INT32_MIN),
                                     static_cast<int64_t>(INT32_MAX)));
}

void OffsetText(DiagramTextRec& t, int dx, int dy) {
  t.theRect.Left = Sat16(t.theRect.Left + dx);
  t.theRect.Top = Sat16(t.theRect.Top + dy);
  // An unmeasured edge holds a marker, not a coordinate. Shifting it would turn the marker into an
  // ordinary number and the text would pass for measured.
  if (t.theRect.Right != kUnmeasuredEdge) t.theRect.Right = Sat16(t.theRect.Right + dx);
  if (t.theRect.Bottom != kUnmeasuredEdge) t.theRect.Bottom = Sat16(t.theRect.Bottom + dy);
}

}  // namespace

int NButtonsSelected(const DiagramModel& m, int windowNo) { return CountSelected(m.ButtonList, windowNo); }
int NCheckBoxesSelected(const DiagramModel& m, int windowNo) { return CountSelected(m.CheckButtonList, windowNo); }
int NRadioGroupsSelected(const DiagramModel& m, int windowNo) { return CountSelected(m.RadioGroupList, windowNo); }

// Counting also refreshes the selection index, which ChangeDrawingOrder reads right after the
// call.
int NObjectItemsSelected(DiagramWindowRef w) {
  int n = 0, last = -1;
  for (size_t i = 0; i < w.m.ObjectList.size(); ++i) {
    const PlotObject& o = w.m.ObjectList[i].Rec;
    if (o.WindowNo == w.windowNo && o.Selected) {
      ++n;
      last = static_cast<int>(i);
    }
  }
  int& cur = w.sel.SelectedObjectNo;
  // The range test comes first because the index may date from before entries were removed.
  const bool curOk = cur >= 0 && static_cast<size_t>(cur) < w.m.ObjectList.size() &&
                     w.m.ObjectList[static_cast<size_t>(cur)].Rec.Selected &&
                     w.m.ObjectList[static_cast<size_t>(cur)].Rec.WindowNo == w.windowNo;
  // With objects 2 and 5 selected, an index of 2 stays, while an index of 3 becomes 5.
  if (n == 0) cur = -1;
  else if (n == 1 || !curOk) cur = last;
  return n;
}

// Counts the objects itself because NObjectItemsSelected needs a window reference and may change
// its selection index; this one leaves everything untouched.
int NAllSelected(const DiagramModel& m, int windowNo) {
  int n = CountSelected(m.TextList, windowNo) + NButtonsSelected(m, windowNo) + NCheckBoxesSelected(m, windowNo) +
          NRadioGroupsSelected(m, windowNo);
  for (const DiagramObject& o : m.ObjectList)
    if (o.Rec.WindowNo == windowNo && o.Rec.Selected) ++n;
  return n;
}

bool SelectAllItems(DiagramWindowRef w) {
  // This check runs before any flag is set, so a false answer never leaves a partial selection.
  for (const DiagramObject& o : w.m.ObjectList)
    if (o.Rec.WindowNo == w.windowNo && o.Rec.Selected && IsKind(o.Rec, PlotObjectKind::RichText)) return false;
  for (DiagramTextRec& t : w.m.TextList)
    if (t.WindowNo == w.windowNo) t.Selected = true;
  for (DiagramObject& o : w.m.ObjectList)
    if (o.Rec.WindowNo == w.windowNo) o.Rec.Selected = true;
  for (DiagramButtonRec& b : w.m.ButtonList)
    if (b.WindowNo == w.windowNo) b.Selected = true;
  for (DiagramRadioGroupRec& r : w.m.RadioGroupList)
    if (r.WindowNo == w.windowNo) r.Selected = true;
  for (DiagramCheckBoxRec& c : w.m.CheckButtonList)
    if (c.WindowNo == w.windowNo) c.Selected = true;
  return true;
}

// ---- Undo ----

void TakeUndoCopy(DiagramModel& m, int windowNo, int clientWidth, int clientHeight) {
  // Must come first, since the next lines write into the backup it creates. A size of 0 means
  // unknown, and UndoDiagram then leaves the client size alone.
  MakeBackup(m, windowNo);
  m.Backup->LastClientWidth = clientWidth;
  m.Backup->LastClientHeight = clientHeight;
}

bool UndoDiagram(DiagramModel& m, int windowNo, int* clientWidth, int* clientHeight) {
  if (!m.Backup) return false;
  DiagramBackup& b = *m.Backup;
  // The sizes are swapped, not copied, so that a second call can redo. If the copy was taken at
  // 800 by 600 and the window is now 1000 by 700, the caller gets 800 by 600 and the backup keeps
  // 1000 by 700 for the next call.
  if (windowNo == b.LastWindowNo && clientWidth && clientHeight && b.LastClientWidth > 0 && b.LastClientHeight > 0) {
    std::swap(*clientWidth, b.LastClientWidth);
    std::swap(*clientHeight, b.LastClientHeight);
  }
  RestoreBackup(m);
  // The control lists are not part of the exchange, so after it a button may name a group that is
  // gone or has another position. The links are therefore rebuilt from the restored groups.
  RepairGroupLinks(m);
  return true;
}

// The groups' member lists are the authority: the first pass collects the owner of each item from
// them, the second makes the item's own link agree.
int RepairGroupLinks(DiagramModel& m) {
  // Which group lists each item, by kind.
  std::vector<int> owner[5] = {std::vector<int>(m.ObjectList.size(), -1), std::vector<int>(m.TextList.size(), -1),
                               std::vector<int>(m.ButtonList.size(), -1),
                               std::vector<int>(m.CheckButtonList.size(), -1),
                               std::vector<int>(m.RadioGroupList.size(), -1)};
  for (size_t g = 0; g < m.ObjectList.size(); ++g) {
    const DiagramObject& grp = m.ObjectList[g];
    if (!IsKind(grp.Rec, PlotObjectKind::Group)) continue;
    int kind = 0;
    // One flat list holds the members of all kinds, parted by separators, in the order objects,
    // texts, buttons, check boxes, radio groups. The entries 4, 7, separator, 2 mean objects 4 and
    // 7 and text 2.
    for (int32_t v : grp.GroupList) {
      if (v == kGroupKindSeparator) {
        ++kind;
        continue;
      }
      // Entries out of range, beyond the fifth kind, or naming the group itself are ignored. If
      // two groups list the same item, the later group wins.
      if (kind < 5 && v >= 0 && static_cast<size_t>(v) < owner[kind].size() && static_cast<size_t>(v) != g)
        owner[kind][static_cast<size_t>(v)] = static_cast<int>(g);
    }
  }
  int cleared = 0;
  auto fix = [&](int& link, int want) {
    if (link == want) return;
    // Only a link that loses its group counts. One redirected to another group, or newly set, is
    // corrected without being counted.
    if (link >= 0 && want < 0) ++cleared;
    link = want;
  };
  for (size_t i = 0; i < m.ObjectList.size(); ++i) fix(m.ObjectList[i].InGroup, owner[0][i]);
  for (size_t i = 0; i < m.TextList.size(); ++i) fix(m.TextList[i].inGroup, owner[1][i]);
  for (size_t i = 0; i < m.ButtonList.size(); ++i) fix(m.ButtonList[i].inGroup, owner[2][i]);
  for (size_t i = 0; i < m.CheckButtonList.size(); ++i) fix(m.CheckButtonList[i].inGroup, owner[3][i]);
  for (size_t i = 0; i < m.RadioGroupList.size(); ++i) fix(m.RadioGroupList[i].inGroup, owner[4][i]);
  return cleared;
}

// ---- Keys ----

void NudgeSelection(DiagramWindowRef w, int dx, int dy, bool caretInRichText) {
  DiagramModel& m = w.m;
  for (DiagramButtonRec& b : m.ButtonList)
    if (b.WindowNo == w.windowNo && b.Selected) {
      // Button positions are held in int, unlike the 16-bit places of the other controls, hence
      // the different clamp.
      b.HoldLeft = Shifted(b.HoldLeft, dx), b.HoldTop = Shifted(b.HoldTop, dy);
    }
  auto control = [&](DiagramControlRec& c) {
    if (c.WindowNo != w.windowNo || !c.Selected) return;
    c.HoldLeft = Sat16(c.HoldLeft + dx);
    c.HoldTop = Sat16(c.HoldTop + dy);
  };
  for (DiagramRadioGroupRec& r : m.RadioGroupList) control(r);
  for (DiagramCheckBoxRec& c : m.CheckButtonList) control(c);
  for (DiagramTextRec& t : m.TextList)
    if (t.WindowNo == w.windowNo && t.Selected) OffsetText(t, dx, dy);
  int nObjects = 0;
  for (const DiagramObject& o : m.ObjectList)
    if (o.Rec.WindowNo == w.windowNo && o.Rec.Selected) ++nObjects;
  // Locked objects and groups count here too, so one unlocked object plus one locked one still
  // moves the unlocked one. Controls and texts have already moved by this point.
  if (nObjects == 1 && caretInRichText) return;
  // A group entry is not shifted itself, and its members move only if they are selected too.
  for (DiagramObject& o : m.ObjectList)
    if (o.Rec.WindowNo == w.windowNo && o.Rec.Selected && !o.Rec.Locked && !IsKind(o.Rec, PlotObjectKind::Group))
      OffsetPlotObject(o.Rec, dx, dy);
}

void NudgeHotArea(DiagramModel& m, int index, int dx, int dy) {
  // An index outside the list is ignored, so a caller may pass -1 for no hot area.
  if (index < 0 || static_cast<size_t>(index) >= m.HotAreaList.size()) return;
  SmallRect& r = m.HotAreaList[static_cast<size_t>(index)].theRect;
  r = {Sat16(r.Left + dx), Sat16(r.Top + dy), Sat16(r.Right + dx), Sat16(r.Bottom + dy)};
}

// ---- Drawing order ----

namespace {

// At either end of the list the answer is i itself, which the caller takes as nothing to move. A
// higher index is nearer the front.
int NewIndex(DrawOrder how, int i, int n) {
  switch (how) {
    case DrawOrder::Forward: return i + 1 < n ? i + 1 : i;
    case DrawOrder::ToFront: return n - 1;
    case DrawOrder::Backward: return i > 0 ? i - 1 : i;
    case DrawOrder::ToBack: return 0;
  }
  return i;
}

// The old-to-new map of moving entry `from` to `to` in a list of n.
std::vector<int> MoveMap(int from, int to, int n) {
  // First builds the new-to-old order, then inverts it. Moving 1 to 3 in a list of 4 gives the
  // order 0, 2, 3, 1 and so the map 0, 3, 1, 2. The target counts positions after the removal, so
  // it is the entry's final index.
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  order.erase(order.begin() + from);
  order.insert(order.begin() + to, from);
  std::vector<int> map(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) map[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
  return map;
}

// Must erase and insert exactly as MoveMap does, or the links would be renumbered to the wrong
// entries.
template <class T>
void MoveEntry(std::vector<T>& v, int from, int to) {
  T x = std::move(v[static_cast<size_t>(from)]);
  v.erase(v.begin() + from);
  v.insert(v.begin() + to, std::move(x));
}

}  // namespace

bool ChangeDrawingOrder(DiagramWindowRef w, DrawOrder how) {
  DiagramModel& m = w.m;
  // Identity maps leave links to the other kinds as they are; only the map of the list that
  // changes is replaced below.
  ItemMaps maps = IdentityMaps(m);
  if (NObjectItemsSelected(w) == 1) {
    const int i = w.sel.SelectedObjectNo;
    // Positions run over the whole list, items of other windows included, so one step forward may
    // pass an item that belongs to another window.
    const int n = static_cast<int>(m.ObjectList.size());
    const int to = NewIndex(how, i, n);
    if (to == i) return false;
    maps.k[0] = MoveMap(i, to, n);
    MoveEntry(m.ObjectList, i, to);
    RemapLinks(m.ObjectList, m.TextList, m.ButtonList, m.CheckButtonList, m.RadioGroupList, maps);
    w.sel.SelectedObjectNo = to;
    MarkDocumentChanged();
    return true;
  }
  if (NTextSelected(w) == 1 && w.sel.SelectedText >= 0) {
    const int i = w.sel.SelectedText;
    const int n = static_cast<int>(m.TextList.size());
    const int to = NewIndex(how, i, n);
    if (to == i) return false;
    maps.k[1] = MoveMap(i, to, n);
    MoveEntry(m.TextList, i, to);
    RemapLinks(m.ObjectList, m.TextList, m.ButtonList, m.CheckButtonList, m.RadioGroupList, maps);
    w.sel.SelectedText = to;
    // The alignment anchor is a list position as well and could name a different text after the
    // move, so it is dropped.
    w.sel.FirstSelectedText = -1;
    w.sel.FirstSelected = -1;
    w.sel.FirstSelectedType = PSelectType::pNone;
    MarkDocumentChanged();
    return true;
  }
  return false;
}

// ---- Pictures ----

namespace {

// Gives null unless the index is in range and names a picture object that has picture data. It
// does not check the window or the Selected flag.
PlotObject* SelectedPicture(DiagramWindowRef w) {
  const int i = w.sel.SelectedObjectNo;
  if (i < 0 || static_cast<size_t>(i) >= w.m.ObjectList.size()) return nullptr;
  PlotObject& o = w.m.ObjectList[static_cast<size_t>(i)].Rec;
  if (!IsKind(o, PlotObjectKind::Meta) || o.Picture.empty()) return nullptr;
  return &o;
}

}  // namespace

bool FlipSelectedPicture(DiagramWindowRef w, bool horizontal) {
  if (SelectedPicture(w) == nullptr) return false;
  TakeUndoCopy(w.m, w.windowNo);
  // Looked up again after the undo copy rather than holding a pointer across a call that works on
  // the whole model.
  PlotObject& o = *SelectedPicture(w);
  (horizontal ? o.FlipHoriz : o.FlipVert) = !(horizontal ? o.FlipHoriz : o.FlipVert);
  MarkDocumentChanged();
  return true;
}

bool RotateSelectedPicture(DiagramWindowRef w) {
  if (SelectedPicture(w) == nullptr) return false;
  TakeUndoCopy(w.m, w.windowNo);
  PlotObject& o = *SelectedPicture(w);
  // Keeps a start angle of 0 to 359 in that range: 270 becomes 0 and 315 becomes 45.
  o.Angle = static_cast<int16_t>(o.Angle + 90 >= 360 ? o.Angle + 90 - 360 : o.Angle + 90);
  MarkDocumentChanged();
  return true;
}

// ---- Delete, cut, copy, paste ----

DiagramClipItems CopySelection(const DiagramModel& m, int windowNo) {
  DiagramClipItems c;
  // Items that are not copied keep their empty map entries, which is how RemapLinks can tell that
  // a link leads outside the copy.
  ItemMaps maps = EmptyMaps(m);
  auto take = [&](const auto& list, auto& out, std::vector<int>& map) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].WindowNo == windowNo && list[i].Selected) {
        // Read before the push, so the size is the position the copy is about to take. If texts 3
        // and 8 are selected, entry 3 maps to 0 and entry 8 to 1.
        map[i] = static_cast<int>(out.size());
        out.push_back(list[i]);
        out.back().Selected = false;
      }
  };
  for (size_t i = 0; i < m.ObjectList.size(); ++i) {
    const DiagramObject& o = m.ObjectList[i];
    if (o.Rec.WindowNo != windowNo || !o.Rec.Selected) continue;
    maps.k[0][i] = static_cast<int>(c.Objects.size());
    c.Objects.push_back(o);
    c.Objects.back().Rec.Selected = false;
    c.Objects.back().Rec.SelectedPt = 0;
    // Copies are unlocked, so a pasted object can be moved even when its source was locked.
    c.Objects.back().Rec.Locked = false;
  }
  take(m.TextList, c.Texts, maps.k[1]);
  take(m.ButtonList, c.Buttons, maps.k[2]);
  take(m.CheckButtonList, c.CheckBoxes, maps.k[3]);
  take(m.RadioGroupList, c.RadioGroups, maps.k[4]);
  RemapLinks(c.Objects, c.Texts, c.Buttons, c.CheckBoxes, c.RadioGroups, maps);
  return c;
}

DiagramClipItems CutSelection(DiagramWindowRef w, int clientWidth, int clientHeight) {
  DiagramModel& m = w.m;
  if (NAllSelected(m, w.windowNo) == 0) return {};
  // The order matters: the clip is copied while flags and positions are intact, then the undo copy
  // is taken, and only then are items removed.
  DiagramClipItems c = CopySelection(m, w.windowNo);
  TakeUndoCopy(m, w.windowNo, clientWidth, clientHeight);
  auto gone = [&](const auto& x) { return x.WindowNo == w.windowNo && x.Selected; };
  RemoveItems(m, [&](const DiagramObject& o) { return o.Rec.WindowNo == w.windowNo && o.Rec.Selected; }, gone, gone,
              gone, gone);
  UnselectAll(w);
  // Removal packs the lists, so the old indexes could now name other items.
  w.sel.SelectedObjectNo = -1;
  w.sel.SelectedText = -1;
  MarkDocumentChanged();
  return c;
}

bool RoomInDiagram(const DiagramModel& m, int items, int objects) {
  if (DiagramHasRoomFor(m, items, objects)) return true;
  // The limit is put in place before the message that is to name it is raised.
  SetPlaceholder(1, std::to_string(kMaxDiagramRecords));
  RefuseRequest(kMsgDiagramFull);
  return false;
}

int PasteItems(DiagramWindowRef w, DiagramClipItems items) {
  DiagramModel& m = w.m;
  if (items.Empty()) return 0;
  // Refusing comes before the selection is cleared, so a paste that does not fit leaves the window
  // as it was. Check boxes and radio groups count as objects here, buttons as items.
  if (!RoomInDiagram(m, CountWithEntries(items.Texts) + static_cast<int>(items.Buttons.size()),
                     static_cast<int>(items.Objects.size() + items.CheckBoxes.size() + items.RadioGroups.size())))
    return 0;
  UnselectAll(w);
  ItemMaps maps;
  // The sizes are read before anything is appended. With 12 objects in the model, two pasted ones
  // map to 12 and 13.
  const size_t base[5] = {m.ObjectList.size(), m.TextList.size(), m.ButtonList.size(), m.CheckButtonList.size(),
                          m.RadioGroupList.size()};
  const size_t count[5] = {items.Objects.size(), items.Texts.size(), items.Buttons.size(), items.CheckBoxes.size(),
                           items.RadioGroups.size()};
  for (int k = 0; k < 5; ++k) {
    maps.k[k].resize(count[k]);
    for (size_t i = 0; i < count[k]; ++i) maps.k[k][i] = static_cast<int>(base[k] + i);
  }
  // Runs while the links still count from the start of the clip; afterwards they fit the positions
  // the items get below, provided each list is appended in its order.
  RemapLinks(items.Objects, items.Texts, items.Buttons, items.CheckBoxes, items.RadioGroups, maps);
  const int d = 10;
  int n = 0;
  for (DiagramObject& o : items.Objects) {
    const bool poly = IsKind(o.Rec, PlotObjectKind::PolyLine) || IsKind(o.Rec, PlotObjectKind::PolyBox);
    // The record still carries the number of the window it came from, so this test has to precede
    // the rebinding below.
    const int step = poly ? (o.Rec.WindowNo == w.windowNo ? 5 : 0) : d;
    OffsetPlotObject(o.Rec, step, step);
    if (poly) UpdatePolylineBounds(o.Rec);
    // Parts held inside the object carry their own window number and must follow it into the new
    // window.
    for (DiagramObject& part : o.Members) part.Rec.WindowNo = static_cast<int16_t>(w.windowNo);
    for (DiagramTextRec& t : o.MemberTexts) t.WindowNo = static_cast<int16_t>(w.windowNo);
    o.Rec.WindowNo = static_cast<int16_t>(w.windowNo);
    o.Rec.Selected = true;
    m.ObjectList.push_back(std::move(o));
    ++n;
  }
  for (DiagramTextRec& t : items.Texts) {
    OffsetText(t, d, d);
    t.WindowNo = static_cast<int16_t>(w.windowNo);
    t.Selected = true;
    m.TextList.push_back(std::move(t));
    ++n;
  }
  for (DiagramButtonRec& b : items.Buttons) {
    b.HoldLeft = Shifted(b.HoldLeft, d), b.HoldTop = Shifted(b.HoldTop, d);
    b.WindowNo = w.windowNo;
    b.Selected = true;
    m.ButtonList.push_back(std::move(b));
    ++n;
  }
  auto control = [&](auto& c, auto& list) {
    c.HoldLeft = Sat16(c.HoldLeft + d);
    c.HoldTop = Sat16(c.HoldTop + d);
    c.WindowNo = static_cast<int16_t>(w.windowNo);
    c.Selected = true;
    list.push_back(std::move(c));
    ++n;
  };
  for (DiagramCheckBoxRec& c : items.CheckBoxes) control(c, m.CheckButtonList);
  for (DiagramRadioGroupRec& r : items.RadioGroups) control(r, m.RadioGroupList);
  MarkDocumentChanged();
  return n;
}

// ---- Alignment ----

namespace {

// The index is a position in TextList when text is true, otherwise in ObjectList. It stays valid
// because alignment neither adds nor removes entries.
struct AlignItem {
  bool text = false;
  int index = 0;
};

CanvasRect RectOf(const DiagramModel& m, const AlignItem& it) {
  return it.text ? ToCanvas(m.TextList[static_cast<size_t>(it.index)].theRect)
                 : ToCanvas(m.ObjectList[static_cast<size_t>(it.index)].Rec.theRect);
}

void MoveItem(DiagramModel& m, const AlignItem& it, int dx, int dy) {
  if (it.text) OffsetText(m.TextList[static_cast<size_t>(it.index)], dx, dy);
  else OffsetPlotObject(m.ObjectList[static_cast<size_t>(it.index)].Rec, dx, dy);
}

// Equal spacing along x (horizontal) or y: the item with the smallest start
// goes first, the others follow in steps of (b - a) div (n - 1).
void SpaceEqually(DiagramModel& m, const std::vector<AlignItem>& items, bool horizontal) {
  const int n = static_cast<int>(items.size());
  if (n < 3) return;
  auto lo = [&](const AlignItem& it) {
    const CanvasRect r = RectOf(m, it);
    return horizontal ? r.left : r.top;
  };
  auto hi = [&](const AlignItem& it) {
    const CanvasRect r = RectOf(m, it);
    return horizontal ? r.right : r.bottom;
  };
  // Here b is the start of the item that reaches farthest, which need not be the item with the
  // largest start. For 10 to 30, 40 to 60 and 100 to 120, a is 10, b is 100 and the step is 45, so
  // the starts become 10, 55 and 100.
  int a = INT_MAX, b = 0, far = INT_MIN;
  for (const AlignItem& it : items) {
    a = std::min(a, lo(it));
    if (hi(it) > far) {
      far = hi(it);
      b = lo(it);
    }
  }
  // Whole-number division drops the remainder: a span of 91 over two gaps gives steps of 45, and
  // the last item starts one pixel short of b.
  const int step = (b - a) / (n - 1);
  std::vector<bool> placed(items.size(), false);
  int pos = a;
  // Each round picks the smallest start among the items not yet placed. Those have not moved, so
  // their starts can be read afresh.
  for (int round = 0; round < n; ++round) {
    int best = -1;
    for (size_t i = 0; i < items.size(); ++i) {
      if (placed[i]) continue;
      // Texts come first in the list, so a later object wins only when its
      // start is strictly smaller.
      if (best < 0 || lo(items[i]) < lo(items[static_cast<size_t>(best)])) best = static_cast<int>(i);
    }
    const AlignItem& it = items[static_cast<size_t>(best)];
    const int d = pos - lo(it);
    MoveItem(m, it, horizontal ? d : 0, horizontal ? 0 : d);
    placed[static_cast<size_t>(best)] = true;
    if (it.text) m.TextList[static_cast<size_t>(it.index)].AlignID = 1;
    else m.ObjectList[static_cast<size_t>(it.index)].Rec.AlignID = 1;
    pos += step;
  }
}

}  // namespace

// Works in four stages: collect the items and put reversed edges in order, choose the reference,
// move, then turn reversed lines back. Without a usable reference nothing is moved, yet the first
// and last stages still run.
void AlignSelection(DiagramWindowRef w, int h, int v) {
  DiagramModel& m = w.m;
  std::vector<AlignItem> all, movable;
  for (size_t i = 0; i < m.TextList.size(); ++i) {
    DiagramTextRec& t = m.TextList[i];
    if (t.WindowNo != w.windowNo || !t.Selected) continue;
    t.AlignID = 0;
    all.push_back({true, static_cast<int>(i)});
    movable.push_back(all.back());
  }
  for (size_t i = 0; i < m.ObjectList.size(); ++i) {
    PlotObject& o = m.ObjectList[i].Rec;
    if (o.WindowNo != w.windowNo || !o.Selected || IsKind(o, PlotObjectKind::Group)) continue;
    o.AlignID = 0;
    o.myCopyRect = o.theRect;
    o.NormalizeH = o.NormalizeV = false;
    const bool line = IsKind(o, PlotObjectKind::Line);
    // Comparing edges needs left before right, but a line's direction lies in its order of ends,
    // so lines are flagged for turning back. A line from 80 to 20 is handled as 20 to 80 and,
    // moved by 10, ends as 90 to 30. Other kinds keep the ordered edges.
    if (o.theRect.Right < o.theRect.Left) {
      std::swap(o.theRect.Left, o.theRect.Right);
      if (line) o.NormalizeH = true;
    }
    if (o.theRect.Bottom < o.theRect.Top) {
      std::swap(o.theRect.Top, o.theRect.Bottom);
      if (line) o.NormalizeV = true;
    }
    all.push_back({false, static_cast<int>(i)});
    // A locked object stays out of the edge and centre moves but can still serve as the reference.
    if (!o.Locked) movable.push_back(all.back());
  }
  // The reference: the anchor, else the first selected item of the other kind.
  bool anyText = false, anyObject = false;
  for (const AlignItem& it : all) (it.text ? anyText : anyObject) = true;
  AlignItem ref;
  bool haveRef = w.sel.FirstSelected >= 0 && !all.empty();
  const PSelectType kind = w.sel.FirstSelectedType;
  if (haveRef && kind == PSelectType::PObject && !anyObject) {
    ref = all.front();  // the first selected text
  } else if (haveRef && kind == PSelectType::PText && !anyText) {
    ref = all.front();  // the first selected object (no texts are in the list)
  } else if (haveRef && (kind == PSelectType::PObject || kind == PSelectType::PText)) {
    ref = {kind == PSelectType::PText, w.sel.FirstSelected};
    // An anchor beyond the end of its list is given up rather than replaced by another item.
    haveRef = static_cast<size_t>(ref.index) < (ref.text ? m.TextList.size() : m.ObjectList.size());
  } else {
    haveRef = false;
  }
  if (haveRef) {
    // Taken by value before the loop, so it holds still while items move; the reference itself
    // works out to a shift of 0.
    const CanvasRect r = RectOf(m, ref);
    for (const AlignItem& it : movable) {
      const CanvasRect q = RectOf(m, it);
      int dx = 0, dy = 0;
      if (h == 1) dx = r.left - q.left;
      if (h == 2) dx = r.right - q.right;
      // Each centre is halved on its own. A reference from 10 to 31 has centre 20 and an item from
      // 50 to 60 has 55, so the item moves by -35 to 15 to 25.
      if (h == 3) dx = (r.left + r.right) / 2 - (q.left + q.right) / 2;
      if (v == 1) dy = r.top - q.top;
      if (v == 2) dy = r.bottom - q.bottom;
      if (v == 3) dy = (r.top + r.bottom) / 2 - (q.top + q.bottom) / 2;
      if (dx != 0 || dy != 0) MoveItem(m, it, dx, dy);
    }
    if (h == 4) SpaceEqually(m, all, true);
    if (v == 4) SpaceEqually(m, all, false);
  }
  for (const AlignItem& it : all) {
    if (it.text) continue;
    PlotObject& o = m.ObjectList[static_cast<size_t>(it.index)].Rec;
    // Must follow every move, since RectOf and the spacing expect ordered edges.
    if (o.NormalizeH) std::swap(o.theRect.Left, o.theRect.Right);
    if (o.NormalizeV) std::swap(o.theRect.Top, o.theRect.Bottom);
  }
  MarkDocumentChanged();
}

// ---- The grid and zoom dialogs ----

GridDialogValues GridDialogStart(const DiagramSettings& s) {
  GridDialogValues v;
  const bool unsetX = s.DiagramGridSpacing.X <= 0;
  v.X = unsetX ? 24 : s.DiagramGridSpacing.X;
  v.Y = s.DiagramGridSpacing.Y <= 0 ? 24 : s.DiagramGridSpacing.Y;
  // The colour depends on the horizontal spacing alone: X 0 with Y 16 opens as 24, 16 and colour
  // 9, while X 16 with Y 0 keeps the stored colour.
  v.Color = unsetX ? 9 : s.DiagramGridColorNo;
  return v;
}

// The typed value counts only for the Value choice and is passed on without a range check.
int ZoomDialogScale(ZoomChoice choice, int value) {
  switch (choice) {
    case ZoomChoice::P50: return 50;
    case ZoomChoice::P75: return 75;
    case ZoomChoice::P125: return 125;
    case ZoomChoice::P150: return 150;
    case ZoomChoice::P200: return 200;
    case ZoomChoice::Fit: return -100;
    case ZoomChoice::Value: return value;
  }
  // Reached only by a number outside the enumeration, which is treated as fit.
  return -100;
}

}  // namespace zor
