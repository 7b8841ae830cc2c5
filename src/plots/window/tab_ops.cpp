/*
 * Carries out the tab commands of the Plot window on a PlotList and decides what a double click
 * asks for, leaving dialogs and drawing to the caller. Deleting and moving renumber the tabs so
 * that PlotWindowNo equals index + 1, then tell the Diagram's plot buttons through their host.
 * DuplicateTab and DeleteTab take 1-based numbers, while the functions with an index parameter
 * count from 0. ApplyPlotTabInfo stores the dialog's fields first and then leaves a change of
 * position to MoveTab. ClassifyDoubleClick tries texts and objects before axes and plot, and
 * changes the selection on its way.
 */
#include "plots/window/tab_ops.h"

#include <algorithm>

#include "core/document_state.h"
#include "core/macro_recorder.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "plots/model/plot_section.h"
#include "plots/window/plot_geometry.h"

namespace zor {

std::string PlotWindowCaption(const std::string& userCaption, int currentNo) {
  if (!userCaption.empty()) return userCaption;
  // The number is joined on directly, so the message text must bring its own trailing space.
  return LoadMessage(kMsgPlotWindow) + std::to_string(currentNo);
}

int DuplicateTab(PlotList& plots, int source, bool zoom) {
  const PlotTab* src = plots.Tab(source);
  if (src == nullptr || !RoomForAnotherPlot(plots)) return -1;
  // Copied by value before Duplicate adds a tab, since src may not survive the change to the list.
  // A tab without a caption goes by "Plot n".
  const std::string caption = src->UserCaption.empty() ? "Plot " + std::to_string(source) : src->UserCaption;
  PlotTab* copy = plots.Duplicate(source);
  copy->FirstSelected = -1;
  copy->mx = 0;
  copy->my = 0;
  copy->Settings.UnUsed = false;
  const char* suffix = zoom ? " (zoom)" : " (copy)";
  if (!zoom && Recorder().Recording())
    Recorder().Record("DuplicatePlot '" + caption + "' '" + caption + " (copy)'");
  std::string newCaption = caption + suffix;
  // Either suffix has 7 characters, so a caption of more than 73 loses the end of its suffix.
  if (newCaption.size() > 80) newCaption.resize(80);
  copy->UserCaption = newCaption;
  // The caption is held twice, in the tab and in its settings; both must be set together, as
  // ApplyPlotTabInfo also does.
  copy->Settings.UserCaption = newCaption;
  MarkDocumentChanged();
  return plots.Count() - 1;
}

int DeleteTab(PlotList& plots, int number) {
  // For an unknown number nothing is deleted, and the answer is the current index held within the
  // list, or -1 if it is empty.
  if (plots.Tab(number) == nullptr) return plots.Count() > 0 ? std::clamp(plots.Current, 0, plots.Count() - 1) : -1;
  plots.Dispose(number);
  // The tabs after the deleted one move up a place.
  for (int i = 0; i < plots.Count(); ++i) plots.Tabs[static_cast<size_t>(i)].PlotWindowNo = i + 1;
  PlotButtons().DeletePlotButtons(number);
  MarkDocumentChanged();
  if (plots.Count() == 0) return -1;
  // The tab at index `number` follows (the one after the deleted tab's
  // successor), else the last.
  const int next = number < plots.Count() ? number : plots.Count() - 1;
  plots.Select(next);
  return next;
}

bool MoveTab(PlotList& plots, int from, int to) {
  const int n = plots.Count();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return false;
  std::vector<int> oldNumbers;
  for (int i = 0; i < n; ++i) {
    PlotTab& t = plots.Tabs[static_cast<size_t>(i)];
    // A tab without a number gets its present place before anything moves; afterwards its old
    // place could not be told.
    if (t.PlotWindowNo <= 0) t.PlotWindowNo = i + 1;
  }
  PlotTab moved = std::move(plots.Tabs[static_cast<size_t>(from)]);
  plots.Tabs.erase(plots.Tabs.begin() + from);
  // Because the tab is taken out first, `to` is its final index in both directions: A, B, C with 0
  // to 2 becomes B, C and then B, C, A.
  plots.Tabs.insert(plots.Tabs.begin() + to, std::move(moved));
  for (int i = 0; i < n; ++i) {
    PlotTab& t = plots.Tabs[static_cast<size_t>(i)];
    // Entry i is the former number of the tab now at place i + 1; for B, C, A that is 2, 3, 1. It
    // must be read before the new number overwrites it.
    oldNumbers.push_back(t.PlotWindowNo);
    t.PlotWindowNo = i + 1;
  }
  PlotButtons().RenumberPlotButtons(oldNumbers);
  plots.Current = to;
  MarkDocumentChanged();
  return true;
}

PlotTabInfo PlotTabInfoFor(const PlotList& plots, int index) {
  PlotTabInfo f;
  if (index < 0 || index >= plots.Count()) return f;
  const PlotTab& t = plots.Tabs[static_cast<size_t>(index)];
  f.DialogCaption = "Information for Plot " + std::to_string(index + 1);
  f.FileName = t.UserCaption;
  f.Title = t.UserCaption;
  f.Description = t.Settings.Description;
  f.Position = index + 1;
  f.MaxPosition = plots.Count();
  f.PositionEnabled = plots.Count() > 1;
  f.PrintDescription = t.Settings.PrintDescription;
  f.TabColor = t.Settings.TabColor;
  f.Animate = t.Settings.Animate;
  f.AnimateInterval = t.Settings.AnimateInterval;
  return f;
}

int ApplyPlotTabInfo(PlotList& plots, int index, const PlotTabInfo& f) {
  if (index < 0 || index >= plots.Count()) return index;
  PlotTab& t = plots.Tabs[static_cast<size_t>(index)];
  MarkDocumentChanged();
  t.Settings.TabColor = f.TabColor;
  t.UserCaption = f.Title.substr(0, 80);
  t.Settings.UserCaption = t.UserCaption;
  t.Settings.Description = f.Description;
  t.Settings.PrintDescription = f.PrintDescription;
  t.Settings.Animate = f.Animate;
  t.Settings.AnimateInterval = f.AnimateInterval;
  // A panel position of (0, 0) counts as not yet chosen, so when animation is on the panel starts
  // at the plot's top left corner.
  if (t.Settings.Animate != 0 && t.Settings.AnimatePanelLeft == 0 && t.Settings.AnimatePanelTop == 0) {
    t.Settings.AnimatePanelLeft = t.Settings.PlotClipRect.Left;
    t.Settings.AnimatePanelTop = t.Settings.PlotClipRect.Top;
  }
  const int to = f.Position - 1;
  // The move comes last, since t refers to a slot that may hold another tab afterwards. An
  // unchanged or impossible position leaves the tab in place with the other fields stored.
  if (to != index && to >= 0 && to < plots.Count() && MoveTab(plots, index, to)) return to;
  for (int i = 0; i < plots.Count(); ++i) plots.Tabs[static_cast<size_t>(i)].PlotWindowNo = i + 1;
  return index;
}

PlotHitAreas MakeHitAreas(const PlotTab& t) {
  PlotHitAreas a;
  a.ReSize = {t.HMax - 5, t.V0 - 5, t.HMax + 5, t.V0 + 5};
  a.X1 = {t.H0, t.V0, t.HMax, t.V0 + 25};
  a.X2 = {t.H0, t.VMax - 25, t.HMax, t.VMax};
  a.Y1 = {t.H0 - 40, t.VMax, t.H0, t.V0};
  a.Y2 = {t.HMax, t.VMax, t.HMax + 40, t.V0};
  return a;
}

namespace {

bool DoubleClickOnObject(const PlotObject& o, CanvasPoint p) {
  CanvasRect r = Normalized(ToCanvas(o.theRect));
  // A flat rectangle contains no point, because InRect leaves out the bottom and right edges; 2
  // pixels on either side make it possible to hit.
  if (r.bottom == r.top) {
    r.top -= 2;
    r.bottom += 2;
  }
  if (r.right == r.left) {
    r.left -= 2;
    r.right += 2;
  }
  switch (static_cast<PlotObjectKind>(o.ObjectType)) {
    case PlotObjectKind::Line:
      // The line takes the stored corners, not the normalized ones: sorting them would turn a
      // rising line into the falling diagonal of the same box.
      return LineBodyHit(o.theRect.Left, o.theRect.Top, o.theRect.Right, o.theRect.Bottom, p);
    case PlotObjectKind::PolyLine:
      return InRect(r, p) && PointInPolygon(PolyVertices(o), p);
    default:
      return InRect(r, p);
  }
}

}  // namespace

DblClickTarget ClassifyDoubleClick(PlotTab& tab, CanvasPoint p, bool toolBarVisible, bool polar) {
  DblClickTarget out;
  // A selection that is not under the click is dropped.
  const int nt = SelectedTextCount(tab), no = SelectedObjectCount(tab);
  // With texts and objects selected together the click has no single target, so the action stays
  // None.
  if (nt > 0 && no > 0) return out;
  if (nt == 1 && tab.SelectedTextNo >= 0 && tab.SelectedTextNo < static_cast<int>(tab.Texts.size()) &&
      !InRect(TextHitRect(tab.Texts[static_cast<size_t>(tab.SelectedTextNo)]), p))
    ClearPlotSelection(tab);
  if (no == 1) {
    for (const PlotObject& o : tab.Objects)
      if (o.Selected && !DoubleClickOnObject(o, p)) ClearPlotSelection(tab);
  }
  if (toolBarVisible) {
    for (size_t i = 0; i < tab.Texts.size(); ++i)
      if (InRect(TextHitRect(tab.Texts[i]), p)) {
        ClearPlotSelection(tab);
        tab.Texts[i].Selected = true;
        tab.SelectedTextNo = static_cast<int>(i);
        return {DblClickAction::TextDialog, static_cast<int>(i), -1};
      }
    // Objects are searched from the back of the vector, where the front of the z-order is, so the
    // topmost of overlapping objects is taken.
    for (int i = static_cast<int>(tab.Objects.size()) - 1; i >= 0; --i)
      if (DoubleClickOnObject(tab.Objects[static_cast<size_t>(i)], p)) {
        ClearPlotSelection(tab);
        tab.Objects[static_cast<size_t>(i)].Selected = true;
        return {DblClickAction::ObjectMenu, i, -1};
      }
  }
  const bool is3D = tab.Is3D();
  if (!polar) {
    const PlotHitAreas a = MakeHitAreas(tab);
    if (!is3D && InRect(a.X1, p)) return {DblClickAction::AxisDialog, -1, 1};
    if (InRect(a.Y1, p)) return {DblClickAction::AxisDialog, -1, 2};
    if (InRect(a.X2, p) && tab.X2ScaleExists()) return {DblClickAction::AxisDialog, -1, 0};
    if (InRect(a.Y2, p) && tab.Y2ScaleExists()) return {DblClickAction::AxisDialog, -1, 3};
    if (!is3D && InRect(ToCanvas(tab.Settings.PlotClipRect), p)) return {DblClickAction::ModifyPlot, -1, -1};
  } else {
    // The circle's diameter is the plot's width and it hangs from the top left corner, so the
    // height plays no part. Squared distances are compared, which needs no root.
    const int r = (tab.HMax - tab.H0) / 2;
    const long dx = p.x - (tab.H0 + r), dy = p.y - (tab.VMax + r);
    const long d2 = dx * dx + dy * dy;
    if (d2 <= static_cast<long>(r) * r) return {DblClickAction::ModifyPlot, -1, -1};
    if (d2 <= static_cast<long>(r + 60) * (r + 60)) return {DblClickAction::AxisDialog, -1, 2};
  }
  out.action = DblClickAction::ToggleToolBar;
  return out;
}

namespace {
template <class T>
bool Reorder(std::vector<T>& v, size_t i, ZOrder z) {
  const size_t n = v.size();
  switch (z) {
    case ZOrder::Forward:
      if (i + 1 < n) std::swap(v[i], v[i + 1]);
      break;
    case ZOrder::ToFront:
      // Rotating carries the item to the end and keeps the others in order, where a swap would
      // not: with i = 1, 0, 1, 2, 3 becomes 0, 2, 3, 1.
      std::rotate(v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(i) + 1, v.end());
      break;
    case ZOrder::Backward:
      if (i > 0) std::swap(v[i], v[i - 1]);
      break;
    case ZOrder::ToBack:
      std::rotate(v.begin(), v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(i) + 1);
      break;
  }
  return true;
}
}  // namespace

bool ApplyZOrder(PlotTab& tab, ZOrder z) {
  if (SelectedObjectCount(tab) == 1) {
    for (size_t i = 0; i < tab.Objects.size(); ++i)
      if (tab.Objects[i].Selected) return Reorder(tab.Objects, i, z);
  }
  // Also reached when several objects are selected: with two objects and one text, the text is
  // moved.
  if (SelectedTextCount(tab) == 1) {
    for (size_t i = 0; i < tab.Texts.size(); ++i)
      if (tab.Texts[i].Selected) return Reorder(tab.Texts, i, z);
  }
  return false;
}

}  // namespace zor
