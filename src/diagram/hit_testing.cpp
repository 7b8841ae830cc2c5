/*
 * Finds what lies under a point or inside a band and records it in the window's DiagramSelection
 * and in the items' Selected flags. The geometry tests answer for single shapes, and OnObject,
 * TextHitTest, GroupAtClick and SelectInBand run them over the lists of DiagramModel.
 * OutermostGroup climbs the InGroup links upward while SetGroupSelected follows GroupList
 * downward, so both must agree for a click on a member to select its whole group. UnselectAll also
 * drops the anchor, so code that clears must do so before it selects and then set the anchor anew.
 * Links and selection fields are list positions.
 */
#include "diagram/hit_testing.h"

#include <algorithm>
#include <cstdlib>

#include "core/errors.h"

namespace zor {

namespace {

bool IsKind(const PlotObject& o, PlotObjectKind k) { return o.ObjectType == static_cast<uint8_t>(k); }

// Half-open like the other rectangles: a handle at 100 takes 97 to 102, and 103 already belongs to
// the body.
CanvasRect HandleSquare(int x, int y) { return {x - 3, y - 3, x + 3, y + 3}; }

// Group links name positions in ObjectList; anything else names no group.
bool IsGroupAt(const DiagramModel& m, int g) {
  return g >= 0 && static_cast<size_t>(g) < m.ObjectList.size() &&
         IsKind(m.ObjectList[static_cast<size_t>(g)].Rec, PlotObjectKind::Group);
}

}  // namespace

CanvasRect TextRect(const DiagramTextRec& t) { return Normalized(ToCanvas(t.theRect)); }
CanvasRect ButtonRect(const DiagramButtonRec& b) { return {b.HoldLeft, b.HoldTop, b.HoldLeft + b.Width, b.HoldTop + b.Height}; }
CanvasRect ControlRect(const DiagramControlRec& c) {
  return {c.HoldLeft, c.HoldTop, c.HoldLeft + c.Width, c.HoldTop + c.Height};
}

// Only r is put in order here. A band with its edges reversed holds nothing, so SelectInBand
// normalizes it first.
bool RectInsideRect(CanvasRect r, const CanvasRect& band) {
  r = Normalized(r);
  return r.left >= band.left && r.right <= band.right && r.top >= band.top && r.bottom <= band.bottom;
}

bool DiagramLineHit(int x1, int y1, int x2, int y2, CanvasPoint p, bool* soundMiss) {
  if (soundMiss) *soundMiss = false;
  CanvasRect box = Normalized({x1, y1, x2, y2});
  // The box is grown so that the bands below decide: a thin line's box by 7
  // sideways (a nearly vertical miss beside it is then heard), a flat line's
  // by 7 up and down (the 6-pixel band of a horizontal line reaches past it).
  if (box.right - box.left < 6) {
    box.left -= 7;
    box.right += 7;
  }
  if (box.bottom - box.top < 6) {
    box.top -= 7;
    box.bottom += 7;
  }
  // A horizontal line at y 50 has a box from 43 to 57: 56 is tested further, 57 is out.
  if (!InRect(box, p)) return false;
  // Up to 3 pixels of slant counts as vertical and is measured from x1 alone. The branch also
  // keeps the division below from dividing by 0. For a line at x 50, 53 hits and 54 is a heard
  // miss.
  if (std::abs(x2 - x1) <= 3) {
    if (std::abs(p.x - x1) <= 3) return true;
    if (soundMiss) *soundMiss = true;
    return false;
  }
  // Interpolates the line's height at p.x in integers, so the distance is vertical, not at right
  // angles to the line. From (10, 10) to (90, 60), x 50 gives 10 + 40 * 50 / 80 = 35, and y 29 to
  // 41 hit.
  const int y = y1 + (p.x - x1) * (y2 - y1) / (x2 - x1);
  return std::abs(y - p.y) <= 6;
}

bool InEllipse(const CanvasRect& r, CanvasPoint p) {
  if (!InRect(r, p)) return false;
  const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
  if (rx <= 0 || ry <= 0) return false;
  // Measures from the pixel's centre, hence the 0.5, scaled so that the outline lies at distance
  // 1. In a 100 by 60 box, (8, 8) gives -0.83 and -0.72, whose squares add up to 1.20: outside.
  const double dx = (p.x + 0.5 - (r.left + rx)) / rx, dy = (p.y + 0.5 - (r.top + ry)) / ry;
  return dx * dx + dy * dy <= 1.0;
}

bool InRoundRect(const CanvasRect& r, int corner, CanvasPoint p) {
  if (!InRect(r, p)) return false;
  const int w = r.right - r.left, h = r.bottom - r.top;
  // A corner size beyond the sides is cut to them, which makes the shape a full ellipse; a
  // negative one becomes 0 and leaves a plain rectangle.
  const int cw = std::min(std::max(corner, 0), w), ch = std::min(std::max(corner, 0), h);
  if (cw < 2 || ch < 2) return true;
  // Only the four corner boxes of size cw/2 x ch/2 can be outside.
  const int hx = cw / 2, hy = ch / 2;
  // The top-left of the cw by ch ellipse that rounds the corner nearest p. A point in the middle
  // stretch of either axis is inside at once. With size 40 in a 100 square, (90, 5) picks the
  // ellipse box at (60, 0).
  int cx = 0, cy = 0;
  if (p.x < r.left + hx) cx = r.left;
  else if (p.x >= r.right - hx) cx = r.right - cw;
  else return true;
  if (p.y < r.top + hy) cy = r.top;
  else if (p.y >= r.bottom - hy) cy = r.bottom - ch;
  else return true;
  return InEllipse({cx, cy, cx + cw, cy + ch}, p);
}

// Expects an item's own InGroup and climbs until a group has no valid parent. A link of -1, or one
// to an object that is no group, answers -1, so callers test for >= 0.
int OutermostGroup(const DiagramModel& m, int group) {
  // A chain of groups is at most as long as the object list.
  for (size_t guard = 0; guard <= m.ObjectList.size() && IsGroupAt(m, group); ++guard) {
    const int up = m.ObjectList[static_cast<size_t>(group)].InGroup;
    if (!IsGroupAt(m, up) || up == group) return group;
    group = up;
  }
  return IsGroupAt(m, group) ? group : -1;
}

// Leaves SelectedObjectNo, ObjectID and SelectedText alone, so a hit recorded before the call
// survives it.
void UnselectAll(DiagramWindowRef w) {
  for (DiagramObject& o : w.m.ObjectList) {
    o.Rec.Selected = false;
    if (o.Rec.SelectedPt > 0) o.Rec.SelectedPt = 0;
  }
  for (DiagramTextRec& t : w.m.TextList)
    if (t.WindowNo == w.windowNo) t.Selected = false;
  for (DiagramButtonRec& b : w.m.ButtonList)
    if (b.WindowNo == w.windowNo) b.Selected = false;
  for (DiagramCheckBoxRec& c : w.m.CheckButtonList)
    if (c.WindowNo == w.windowNo) c.Selected = false;
  for (DiagramRadioGroupRec& r : w.m.RadioGroupList)
    if (r.WindowNo == w.windowNo) r.Selected = false;
  w.sel.FirstSelectedText = -1;
  w.sel.IsDblClick = false;
  w.sel.FirstSelected = -1;
  w.sel.FirstSelectedType = PSelectType::pNone;
}

// The case for each kind sets part, and the first part other than None ends the walk. Handles are
// tried before the body because they overlap it. A click that hits nothing clears no selection.
int OnObject(DiagramWindowRef w, CanvasPoint p, bool clear, bool shift, DiagramObjectHitInfo* info) {
  DiagramModel& m = w.m;
  w.sel.SelectedObjectNo = -1;
  w.sel.ObjectID = ObjectPart::None;
  if (info) *info = {};
  auto clearOthers = [&] {
    if (clear) UnselectAll(w);
  };
  int found = -1;
  for (size_t k = m.ObjectList.size(); k-- > 0 && found < 0;) {
    PlotObject& o = m.ObjectList[k].Rec;
    if (o.WindowNo != w.windowNo) continue;
    const auto kind = static_cast<PlotObjectKind>(o.ObjectType);
    ObjectPart part = ObjectPart::None;
    bool handle = false;
    switch (kind) {
      case PlotObjectKind::Line: {
        const SmallRect& r = o.theRect;
        if (InRect(HandleSquare(r.Left, r.Top), p)) part = ObjectPart::Corner1, handle = true;
        else if (InRect(HandleSquare(r.Right, r.Bottom), p)) part = ObjectPart::Corner2, handle = true;
        else {
          // A near miss is heard but does not end the search: an object earlier in the list may
          // still be the answer.
          bool miss = false;
          if (DiagramLineHit(r.Left, r.Top, r.Right, r.Bottom, p, &miss)) part = ObjectPart::Line;
          else if (miss) {
            if (info) info->soundMiss = true;
            PlaySound(Routes().Sounds[2]);
          }
        }
        break;
      }
      case PlotObjectKind::Box:
      case PlotObjectKind::Circle:
      case PlotObjectKind::Meta:
      case PlotObjectKind::RichText: {
        CanvasRect r = Normalized(ToCanvas(o.theRect));
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        // A turned shape is tested by its first four stored corners and offers no handles;
        // RichText uses its upright rectangle whatever its Angle.
        if (o.Angle != 0 && kind != PlotObjectKind::RichText) {
          std::vector<CanvasPoint> poly;
          for (int i = 0; i < 4; ++i) poly.push_back({o.RotatedRect[static_cast<size_t>(i)].X, o.RotatedRect[static_cast<size_t>(i)].Y});
          if (PointInPolygon(poly, p)) part = ObjectPart::Box;
          break;
        }
        // The handles use the rectangle as stored, not the normalized one, so Box1 stays at
        // Left/Top even when Left exceeds Right.
        const SmallRect& s = o.theRect;
        const int mx = (s.Left + s.Right) / 2, my = (s.Top + s.Bottom) / 2;
        // Clockwise from Left/Top. The position is added to Box1, so this order must match the
        // enumerators: i = 3 is the right middle, Box4.
        const CanvasPoint hs[8] = {{s.Left, s.Top},  {mx, s.Top},      {s.Right, s.Top}, {s.Right, my},
                                   {s.Right, s.Bottom}, {mx, s.Bottom}, {s.Left, s.Bottom}, {s.Left, my}};
        for (int i = 0; i < 8 && part == ObjectPart::None; ++i)
          if (InRect(HandleSquare(hs[i].x, hs[i].y), p)) {
            part = static_cast<ObjectPart>(static_cast<int>(ObjectPart::Box1) + i);
            handle = true;
          }
        if (part != ObjectPart::None) break;
        if (kind == PlotObjectKind::Box && InRoundRect(r, o.Curvature, p)) part = ObjectPart::Box;
        else if (kind == PlotObjectKind::Circle && InEllipse(r, p)) part = ObjectPart::Circle;
        else if (kind == PlotObjectKind::Meta && InRect(r, p)) part = ObjectPart::Meta;
        else if (kind == PlotObjectKind::RichText && InRect(r, p)) part = ObjectPart::RTF;
        break;
      }
      case PlotObjectKind::PolyLine:
      case PlotObjectKind::PolyBox: {
        RefreshPolyBounds(o);
        // Reset before the early exit below, so a figure passed over keeps no old vertex. A hit
        // then stores 0 for the figure as a whole or the vertex number counted from 1.
        o.SelectedPt = -1;
        const std::vector<CanvasPoint> pts = PolyVertices(o);
        CanvasRect r = Normalized(ToCanvas(o.theRect));
        r = {r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
        if (!InRect(r, p)) break;
        for (size_t i = 0; i < pts.size(); ++i)
          if (InRect(HandleSquare(pts[i].x, pts[i].y), p)) {
            // Must come before the vertex is marked: UnselectAll would wipe both Selected and a
            // positive SelectedPt.
            clearOthers();
            part = ObjectPart::PolyLinePt;
            o.SelectedPt = static_cast<int16_t>(i + 1);
            o.Selected = true;
            handle = true;
            break;
          }
        if (part == ObjectPart::None) {
          bool hit = false;
          // A PolyLine with SingleArrow set is hit along its segments only; the others count as
          // filled. No miss flag is passed, so a near miss here is silent.
          if (kind == PlotObjectKind::PolyLine && o.SingleArrow) {
            for (size_t i = 1; i < pts.size() && !hit; ++i)
              hit = DiagramLineHit(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, p);
          } else {
            hit = PointInPolygon(pts, p);
          }
          if (hit) {
            if (clear && !o.Selected && !shift) UnselectAll(w);
            part = ObjectPart::PolyLinePt;
            o.SelectedPt = 0;
            o.Selected = true;
          }
        }
        // Inside a group no single vertex can be picked; the figure answers as a whole.
        if (m.ObjectList[k].InGroup >= 0) o.SelectedPt = 0;
        break;
      }
      default: break;
    }
    if (part == ObjectPart::None) continue;
    // The poly cases have already cleared the others. Clearing again after a vertex hit would undo
    // the selection just made.
    const bool poly = kind == PlotObjectKind::PolyLine || kind == PlotObjectKind::PolyBox;
    if (!poly) {
      if (handle) clearOthers();
      else if (clear && !o.Selected && !shift) UnselectAll(w);
    }
    found = static_cast<int>(k);
    w.sel.ObjectID = part;
  }
  // Only the index climbs to the group; ObjectID keeps the part of the member that was hit.
  if (found >= 0 && w.editMode) {
    const int g = OutermostGroup(m, m.ObjectList[static_cast<size_t>(found)].InGroup);
    if (g >= 0) found = g;
  }
  w.sel.SelectedObjectNo = found;
  return found;
}

int InHotArea(const DiagramModel& m, int windowNo, CanvasPoint p, bool ctrlShift, bool printing) {
  if (printing) return -1;
  // Where areas overlap the earliest in the list wins, the reverse of the object walk.
  for (size_t i = 0; i < m.HotAreaList.size(); ++i) {
    const HotAreaRec& h = m.HotAreaList[i];
    if (h.inWindowNo != windowNo || (!h.Enabled && !ctrlShift)) continue;
    if (InRect(Normalized(ToCanvas(h.theRect)), p)) return static_cast<int>(i);
  }
  return -1;
}

void SelectGroup(DiagramModel& m, int g) { SetGroupSelected(m, g, true); }

void SetGroupSelected(DiagramModel& m, int g, bool on) {
  // Nested groups are walked with a stack; a malformed cycle stops at the
  // already selected group.
  std::vector<int> todo{g};
  // Visits are marked here and not by the Selected flag, so a group that is already selected is
  // still opened and its members set.
  std::vector<bool> seen(m.ObjectList.size(), false);
  while (!todo.empty()) {
    const int cur = todo.back();
    todo.pop_back();
    if (cur < 0 || static_cast<size_t>(cur) >= m.ObjectList.size() || seen[static_cast<size_t>(cur)]) continue;
    seen[static_cast<size_t>(cur)] = true;
    DiagramObject& grp = m.ObjectList[static_cast<size_t>(cur)];
    grp.Rec.Selected = on;
    if (!IsKind(grp.Rec, PlotObjectKind::Group)) continue;
    int kind = 0;
    // GroupList is one run of positions cut into kinds by separators: objects, texts, buttons,
    // check boxes, radio groups. With S as the separator, 0 3 S S 2 means objects 0 and 3, no text
    // and button 2. Positions past the end of a list are skipped.
    for (int32_t v : grp.GroupList) {
      if (v == kGroupKindSeparator) {
        ++kind;
        continue;
      }
      if (v < 0) continue;
      const size_t i = static_cast<size_t>(v);
      switch (kind) {
        case 0:
          if (i < m.ObjectList.size()) todo.push_back(v);
          break;
        case 1:
          if (i < m.TextList.size()) m.TextList[i].Selected = on;
          break;
        case 2:
          if (i < m.ButtonList.size()) m.ButtonList[i].Selected = on;
          break;
        case 3:
          if (i < m.CheckButtonList.size()) m.CheckButtonList[i].Selected = on;
          break;
        case 4:
          if (i < m.RadioGroupList.size()) m.RadioGroupList[i].Selected = on;
          break;
        default: break;
      }
    }
  }
}

int NTextSelected(DiagramWindowRef w) {
  int n = 0, last = -1;
  for (size_t i = 0; i < w.m.TextList.size(); ++i)
    if (w.m.TextList[i].WindowNo == w.windowNo && w.m.TextList[i].Selected) {
      ++n;
      last = static_cast<int>(i);
    }
  // With none or several selected, the earlier SelectedText stays.
  if (n == 1) w.sel.SelectedText = last;
  return n;
}

void SetFirstSelectedText(DiagramWindowRef w) {
  DiagramSelection& s = w.sel;
  const auto& tl = w.m.TextList;
  const bool stillSelected = s.FirstSelectedText >= 0 && static_cast<size_t>(s.FirstSelectedText) < tl.size() &&
                             tl[static_cast<size_t>(s.FirstSelectedText)].Selected;
  // NTextSelected stands first so that it runs on every call; behind the || its update of
  // SelectedText would be skipped whenever the anchor is lost.
  if (NTextSelected(w) == 0 || !stillSelected) {
    s.FirstSelectedText = -1;
    if (s.FirstSelectedType == PSelectType::PText) s.FirstSelected = -1;
  }
  if (s.FirstSelectedText >= 0) return;
  for (size_t i = tl.size(); i-- > 0;)
    if (tl[i].WindowNo == w.windowNo && tl[i].Selected) {
      s.FirstSelectedText = static_cast<int>(i);
      s.FirstSelectedType = PSelectType::PText;
      s.FirstSelected = static_cast<int>(i);
      return;
    }
}

namespace {

// Whether a text item answers a run-mode click: a laid-out, shown input.
bool RunModeClickable(const DiagramModel& m, const DiagramTextRec& t) {
  if (t.theRect.Right == kUnmeasuredEdge || t.theRect.Bottom == kUnmeasuredEdge) return false;
  if (t.TextType != static_cast<uint8_t>(DiagTextType::inputvar)) return false;
  return !TextItemHidden(m, t);
}

}  // namespace

int TextHitTest(DiagramWindowRef w, CanvasPoint p, bool shift, bool ctrl) {
  DiagramModel& m = w.m;
  w.sel.SelectedText = -1;
  for (size_t k = m.TextList.size(); k-- > 0;) {
    DiagramTextRec& t = m.TextList[k];
    if (t.WindowNo != w.windowNo) continue;
    if (!w.editMode && !RunModeClickable(m, t)) continue;
    if (!InRect(TextRect(t), p)) continue;
    const int i = static_cast<int>(k);
    // An existing anchor is kept, so Shift and Ctrl clicks extend the selection from the item it
    // began with.
    if (w.sel.FirstSelectedType == PSelectType::pNone) {
      w.sel.FirstSelectedType = PSelectType::PText;
      w.sel.FirstSelected = i;
    }
    w.sel.SelectedText = i;
    if (!w.editMode) return i;
    if (ctrl) {
      t.Selected = !t.Selected;
    } else {
      // Pressing an item that is already selected keeps the rest. Otherwise UnselectAll has just
      // dropped the anchor, so it is set again.
      if (!t.Selected && !shift) {
        UnselectAll(w);
        w.sel.FirstSelectedType = PSelectType::PText;
        w.sel.FirstSelected = i;
        w.sel.SelectedText = i;
      }
      t.Selected = true;
    }
    // Without the Selected check, a Ctrl click that turns the item off would have SelectGroup turn
    // it on again.
    const int g = OutermostGroup(m, t.inGroup);
    if (g >= 0 && t.Selected) SelectGroup(m, g);
    // Comes last because the click may have turned off the anchoring text.
    SetFirstSelectedText(w);
    return i;
  }
  return -1;
}

int GroupAtClick(DiagramWindowRef w, CanvasPoint p) {
  DiagramModel& m = w.m;
  for (size_t k = 0; k < m.ObjectList.size(); ++k) {
    const DiagramObject& o = m.ObjectList[k];
    if (o.Rec.WindowNo != w.windowNo || o.InGroup < 0) continue;
    CanvasRect r = Normalized(ToCanvas(o.Rec.theRect));
    // A flat line's rectangle has no height and would hold no point. At y 50 the grown one takes
    // rows 49 and 50.
    if (IsKind(o.Rec, PlotObjectKind::Line) && r.top == r.bottom) {
      --r.top;
      ++r.bottom;
    }
    if (!InRect(r, p)) continue;
    // For a selected member its rectangle is enough; any other must be the top-most hit at p.
    bool hit = o.Rec.Selected;
    if (!hit) {
      // The probe gets a copy of the selection state, so the window's last hit stays. With
      // editMode off, OnObject answers the member's own index, which can be compared with k,
      // instead of its group's.
      DiagramSelection scratch = w.sel;
      DiagramWindowRef probe{m, scratch, w.windowNo, false};
      hit = OnObject(probe, p, false, false) == static_cast<int>(k);
    }
    if (hit) return OutermostGroup(m, o.InGroup);
  }
  for (const DiagramTextRec& t : m.TextList)
    if (t.WindowNo == w.windowNo && t.inGroup >= 0 && InRect(TextRect(t), p)) return OutermostGroup(m, t.inGroup);
  return -1;
}

// Adds to the selection and clears nothing, so a fresh one needs UnselectAll first.
int SelectInBand(DiagramWindowRef w, CanvasRect band) {
  DiagramModel& m = w.m;
  band = Normalized(band);
  int n = 0;
  auto anchor = [&](PSelectType type, int i) {
    ++n;
    if (w.sel.FirstSelectedType == PSelectType::pNone) {
      w.sel.FirstSelectedType = type;
      w.sel.FirstSelected = i;
    }
  };
  // Selecting these groups at the end also reaches members outside the band, which are not counted
  // in n.
  std::vector<int> groups;
  for (size_t i = 0; i < m.TextList.size(); ++i) {
    DiagramTextRec& t = m.TextList[i];
    if (t.WindowNo != w.windowNo || !RectInsideRect(TextRect(t), band)) continue;
    t.Selected = true;
    anchor(PSelectType::PText, static_cast<int>(i));
    if (t.inGroup >= 0) groups.push_back(OutermostGroup(m, t.inGroup));
  }
  for (size_t i = 0; i < m.ObjectList.size(); ++i) {
    DiagramObject& o = m.ObjectList[i];
    // Group objects are not tested themselves; they become selected through a member inside the
    // band.
    if (o.Rec.WindowNo != w.windowNo || IsKind(o.Rec, PlotObjectKind::Group)) continue;
    if (!RectInsideRect(ToCanvas(o.Rec.theRect), band)) continue;
    o.Rec.Selected = true;
    anchor(PSelectType::PObject, static_cast<int>(i));
    if (o.InGroup >= 0) groups.push_back(OutermostGroup(m, o.InGroup));
  }
  for (size_t i = 0; i < m.ButtonList.size(); ++i) {
    DiagramButtonRec& b = m.ButtonList[i];
    if (b.WindowNo != w.windowNo || !RectInsideRect(ButtonRect(b), band)) continue;
    b.Selected = true;
    anchor(PSelectType::PButton, static_cast<int>(i));
  }
  for (size_t i = 0; i < m.CheckButtonList.size(); ++i) {
    DiagramCheckBoxRec& c = m.CheckButtonList[i];
    if (c.WindowNo != w.windowNo || !RectInsideRect(ControlRect(c), band)) continue;
    c.Selected = true;
    anchor(PSelectType::PCB, static_cast<int>(i));
  }
  for (size_t i = 0; i < m.RadioGroupList.size(); ++i) {
    DiagramRadioGroupRec& r = m.RadioGroupList[i];
    if (r.WindowNo != w.windowNo || !RectInsideRect(ControlRect(r), band)) continue;
    r.Selected = true;
    anchor(PSelectType::PRG, static_cast<int>(i));
  }
  for (int g : groups)
    if (g >= 0) SelectGroup(m, g);
  return n;
}

}  // namespace zor
