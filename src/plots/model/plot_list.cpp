/*
 * Holds the document's plot tabs in a single list and carries out the edits that concern whole
 * tabs. A tab starts from the display options, is edited in place while it is current, and is
 * stored back by Freshen, which makes the undo settings equal to the settings. MakeUndo copies
 * parts of the current tab aside and DoUndo swaps them with the live ones. Tabs sit by value in a
 * vector, so a pointer from Tab or CurrentTab must not be used after a tab is added or removed.
 */
#include "plots/model/plot_list.h"

#include <utility>

#include "core/options.h"

namespace zor {

bool PlotTab::X2ScaleExists() const {
  for (size_t i = 1; i < Curves.size(); ++i)
    if (Curves[i].XScale == 2) return true;
  return false;
}

bool PlotTab::Y2ScaleExists() const {
  for (size_t i = 1; i < Curves.size(); ++i)
    if (Curves[i].YScale == 2) return true;
  return false;
}

PlotTab* PlotList::Tab(int number) {
  if (number < 1 || number > Count()) return nullptr;
  return &Tabs[static_cast<size_t>(number - 1)];
}

// Vertical pixels grow downwards, so VMax is the top edge and V0 the bottom: PlotTop 30,
// PlotHeight 300 and a strip of 23 give VMax 53 and V0 353.
PlotTab NewPlotTabRecord(int tabStripHeight, bool polar) {
  const FormatInfoRec& f = FormatInfo();
  PlotTab t;
  t.H0 = f.PlotLeft;
  t.HMax = static_cast<int16_t>(f.PlotWidth + f.PlotLeft);
  t.VMax = static_cast<int16_t>(f.PlotTop + tabStripHeight);
  t.V0 = static_cast<int16_t>(f.PlotHeight + f.PlotTop + tabStripHeight);
  // A polar plot ignores PlotHeight; its bottom coordinate takes the value of the right edge. This
  // must come before the clip rectangle and window height are derived from V0.
  if (polar) t.V0 = t.HMax;
  PlotSettings& s = t.Settings;
  s.PlotClipRect = {t.H0, t.VMax, t.HMax, t.V0};
  s.AxisColorNo = f.AxisColorNo;
  s.AxisStyleNo = f.AxisStyleNo;
  s.AxisFontNo = f.AxisFontNo;
  s.AxisSizeNo = f.AxisSizeNo;
  s.BorderPenThick = f.BorderPenThick;
  s.BorderColorNo = f.BorderColorNo;
  s.GridLineNo = f.GridLineNo;
  s.GridLineColorNo = f.GridLineColorNo;
  s.MajorTickSize = f.MajorTickSize;
  s.MinorTickSize = f.MinorTickSize;
  s.TickWidth = 1;
  s.TabColor = kButtonFaceColor;
  s.BandedLegend = true;
  s.ShowDescriptionHint = true;
  s.ShowToolBar = true;
  s.ToolBar_Left = static_cast<int16_t>(t.HMax + 20);
  s.ToolBar_Top = t.VMax;
  s.PlotWindowWidth = static_cast<int16_t>(t.HMax + 105);
  s.PlotWindowHeight = static_cast<int16_t>(t.V0 + 110);
  t.UndoSettings = s;
  return t;
}

PlotTab& PlotList::CreateTab() {
  PlotTab t = NewPlotTabRecord(TabStripHeight, MakePolarPlot);
  // The current tab's size is read before push_back, which may move the tabs and leave cur
  // dangling. Current itself is not changed; showing the new tab takes a Select.
  if (const PlotTab* cur = CurrentTab()) {
    t.oldRight = cur->HMax;
    t.oldBottom = cur->V0;
  }
  Tabs.push_back(std::move(t));
  PlotTab& added = Tabs.back();
  added.UserCaption = "Plot " + std::to_string(Count());
  added.PlotWindowNo = Count();
  return added;
}

// A 3-D tab takes its geometry and view state from `view`; without one its stored view stays as it
// was.
void PlotList::Freshen(int number, const Plot3DView* view) {
  PlotTab* t = Tab(number);
  if (!t) return;
  t->PlotWindowNo = number;
  t->ThumbNail.clear();
  if (t->UserCaption.size() > 80) t->UserCaption.resize(80);
  if (t->Is3D() && view) {
    t->mx = view->mx;
    t->my = view->my;
    t->H0 = view->Left;
    // For a 3-D tab HMax and V0 carry a width and a height, not edges, and the clip rectangle
    // takes the same four numbers.
    t->VMax = view->Top;
    t->HMax = view->Width;
    t->V0 = view->Height;
    t->Settings.PlotClipRect = {t->H0, t->VMax, t->HMax, t->V0};
    for (size_t i = 0; i < 8; ++i) t->Settings.ExtraB[i] = view->Switches[i];
    for (size_t i = 0; i < 6; ++i) t->Settings.ExtraInt[i] = view->TrackBars[i];
    PlotCurve& c = t->Curves[0];
    // Elements 5 to 7 hold camera (X) and scaling (Y), 8 the sample minimum and 9 the maximum, so
    // shorter arrays are left untouched.
    if (c.X.size() >= 10 && c.Y.size() >= 10) {
      for (size_t i = 0; i < 3; ++i) {
        c.X[5 + i] = view->Camera[i];
        c.Y[5 + i] = view->Scaling[i];
      }
      c.X[8] = view->SampleMin[0];
      c.Y[8] = view->SampleMin[1];
      c.X[9] = view->SampleMax[0];
      c.Y[9] = view->SampleMax[1];
      t->my = 0;
    }
  } else if (!t->Is3D()) {
    t->mx = 0;
    t->my = 0;
  }
  t->UndoSettings = t->Settings;
}

// Must mirror the element positions used by Freshen. When the first curve has fewer than ten
// elements, camera, scaling and sample limits stay zero.
Plot3DView Stored3DView(const PlotTab& t) {
  Plot3DView v;
  v.Left = t.H0;
  v.Top = t.VMax;
  v.Width = t.HMax;
  v.Height = t.V0;
  for (size_t i = 0; i < 8; ++i) v.Switches[i] = t.Settings.ExtraB[i];
  for (size_t i = 0; i < 6; ++i) v.TrackBars[i] = t.Settings.ExtraInt[i];
  v.mx = t.mx;
  v.my = t.my;
  if (!t.Curves.empty() && t.Curves[0].X.size() >= 10 && t.Curves[0].Y.size() >= 10) {
    const PlotCurve& c = t.Curves[0];
    for (size_t i = 0; i < 3; ++i) {
      v.Camera[i] = c.X[5 + i];
      v.Scaling[i] = c.Y[5 + i];
    }
    v.SampleMin = {c.X[8], c.Y[8]};
    v.SampleMax = {c.X[9], c.Y[9]};
  }
  return v;
}

void PlotList::Select(int index) {
  if (Tabs.empty()) {
    Current = -1;
    return;
  }
  // An index out of range falls back to the first tab, so Current is -1 only for an empty list.
  Current = index >= 0 && index < Count() ? index : 0;
  PlotTab& t = Tabs[static_cast<size_t>(Current)];
  t.PlotWindowNo = Current + 1;
  t.UndoSettings = t.Settings;
}

PlotTab* PlotList::Duplicate(int number) {
  PlotTab* t = Tab(number);
  if (!t) return nullptr;
  // Copied to a local first, since growing the vector may invalidate t. The copy starts without
  // undo contents of its own.
  PlotTab copy = *t;
  copy.UndoType = 0;
  copy.UndoTexts.clear();
  copy.UndoObjects.clear();
  copy.UndoCurves.reset();
  Tabs.push_back(std::move(copy));
  Tabs.back().PlotWindowNo = Count();
  return &Tabs.back();
}

void PlotList::Dispose(int number) {
  if (!Tab(number)) return;
  // This clears the undo of the current tab, which need not be the one being deleted.
  if (CurrentTab()) ClearUndo();
  Tabs.erase(Tabs.begin() + (number - 1));
  Current = -1;
  Select(0);
}

void PlotList::DisposeAll() {
  Tabs.clear();
  Current = -1;
}

PlotText PlotList::NewText(int windowNo, const std::string& text, uint8_t orientation, int16_t legendPlotNo,
                           int16_t fontNo, int16_t sizeNo, int16_t styleNo, int16_t colorNo, bool opaque) {
  PlotText t;
  const PlotTab* cur = CurrentTab();
  if (cur && cur->PlotWindowNo > 0) {
    const SmallRect& r = cur->Settings.PlotClipRect;
    t.theRect.Left = static_cast<int16_t>((r.Left + r.Right) / 2 - 25);
    t.theRect.Top = static_cast<int16_t>(r.Top + 15);
  } else {
    t.theRect.Left = 25;
    t.theRect.Top = 50;
  }
  t.theRect.Right = 999;
  t.theRect.Bottom = 999;
  t.myCopyRect = t.theRect;
  t.theText = text;
  t.Orientation = orientation;
  t.LegendPlotNo = legendPlotNo;
  t.FontNo = fontNo;
  t.SizeNo = sizeNo;
  t.StyleNo = styleNo;
  t.ColorNo = colorNo;
  t.Opaque = opaque;
  t.ShowVarName = true;
  t.ShowVarUnits = true;
  // Tested before the "0 or less" case, which -999 would also match. A window number out of range
  // adds the item nowhere but still returns it.
  if (windowNo == -999) return t;
  PlotTab* target = windowNo <= 0 ? CurrentTab() : Tab(windowNo);
  if (target) target->Texts.push_back(t);
  return t;
}

// Texts and objects are appended to their undo lists while curves replace the earlier copy, so
// ClearUndo has to come first if an older undo copy exists.
void PlotList::MakeUndo(uint8_t what) {
  PlotTab* t = CurrentTab();
  if (!t) return;
  if (what & PlotUndo::Texts)
    for (PlotText& x : t->Texts) {
      x.MarkIt = 0;
      t->UndoTexts.push_back(x);
    }
  if (what & PlotUndo::Objects)
    for (const PlotObject& o : t->Objects) t->UndoObjects.push_back(o);
  if (what & PlotUndo::Curves) {
    t->UndoSettings = t->Settings;
    std::vector<PlotCurve> copy = t->Curves;
    // Uncertainty data that is switched off is dropped from the copy only; the live curves keep
    // theirs.
    for (PlotCurve& c : copy)
      for (size_t k = 0; k < 2; ++k)
        if (!c.DoUncertainty[k]) c.Uncertainty[k].reset();
    t->UndoCurves = std::move(copy);
  }
  t->UndoType |= what;
}

void PlotList::ClearUndo() {
  PlotTab* t = CurrentTab();
  if (!t) return;
  t->UndoTexts.clear();
  t->UndoObjects.clear();
  t->UndoCurves.reset();
  t->UndoType = 0;
  // Freshen also sets the undo settings to the present settings and drops the thumbnail.
  Freshen(Current + 1);
}

// Everything is swapped rather than copied and UndoType keeps its bits, so a second call redoes
// what the first undid. Settings travel with the Curves bit.
void PlotList::DoUndo() {
  PlotTab* t = CurrentTab();
  if (!t) return;
  if (t->UndoType & PlotUndo::Texts) std::swap(t->Texts, t->UndoTexts);
  if (t->UndoType & PlotUndo::Objects) std::swap(t->Objects, t->UndoObjects);
  if (t->UndoType & PlotUndo::Curves) {
    std::swap(t->Settings, t->UndoSettings);
    std::vector<PlotCurve> was = std::move(t->Curves);
    t->Curves = t->UndoCurves ? std::move(*t->UndoCurves) : std::vector<PlotCurve>{};
    t->UndoCurves = std::move(was);
  }
  // Selection indexes and flags may not fit the swapped lists, so nothing stays selected.
  for (PlotText& x : t->Texts) x.Selected = false;
  for (PlotObject& o : t->Objects) o.Selected = false;
  t->SelectedTextNo = -1;
  t->FirstSelected = -1;
  // Storing the tab would make the undo settings equal the settings again and
  // lose the swapped copy; only the number is brought up to date here.
  t->PlotWindowNo = Current + 1;
}

PlotList& Plots() {
  static PlotList list;
  return list;
}

}  // namespace zor
