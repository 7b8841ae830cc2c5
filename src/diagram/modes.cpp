#include "diagram/modes.h"

#include <algorithm>
#include <cmath>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/warning_list.h"
#include "diagram/controls.h"
#include "equations/diagram_inputs.h"
#include "diagram/run_items.h"
#include "equations/solution_state.h"

namespace zor {
namespace {

bool ValidMain(int n) { return n >= 1 && n <= MainBlock().NVars(); }
bool IsInput(const DiagramTextRec& t) { return t.TextType == static_cast<uint8_t>(DiagTextType::inputvar); }
bool IsOutput(const DiagramTextRec& t) { return t.TextType == static_cast<uint8_t>(DiagTextType::outputvar); }

HotAreaWindow* ChildWindow(DiagramModel& m, int windowNo) {
  for (HotAreaWindow& w : m.HotAreaWindows)
    if (w.DiagramWindowNo == windowNo) return &w;
  return nullptr;
}

// The tool bar kept inside a client area of w x h.
void KeepInside(SmallRect& bar, int w, int h) {
  const int bw = bar.Right - bar.Left, bh = bar.Bottom - bar.Top;
  int left = bar.Left, top = bar.Top;
  if (left + bw >= w) left = w - bw;
  if (top + bh >= h) top = h - bh;
  left = std::max(left, 0);
  top = std::max(top, 0);
  bar = SmallRect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + bw),
                  static_cast<int16_t>(top + bh)};
}

// The text of a drop-down input's variable: its string entry.
std::string StoredEntry(const VariableRec& v) {
  if (!std::isfinite(v.Value) || IsNotSet(v.Value)) return {};
  return StringByIndex(static_cast<int>(std::lround(v.Value)));
}

}  // namespace

bool DiagramWindowEditMode(const DiagramModel& m, int windowNo) {
  // A distributable program runs the Diagram its author designed: no window
  // of it is ever in edit mode, whatever the document stored.
  if (DistributableMode) return false;
  // One mode for the Diagram and its child windows: a child window is
  // designed or run with the window it was opened from, whatever mode a
  // document stored for it.
  (void)windowNo;
  return m.Settings.ToolBarVisible;
}

void ClearDiagramSelection(DiagramModel& m) {
  for (DiagramTextRec& t : m.TextList) t.Selected = false;
  for (DiagramObject& o : m.ObjectList) o.Rec.Selected = false;
}

ModeSwitchResult SwitchMode(DiagramModel& m, int windowNo, DiagramMode to, const ModeSwitchContext& ctx) {
  ModeSwitchResult r;
  ErrorState = 0;
  HotAreaWindow* child = windowNo == 0 ? nullptr : ChildWindow(m, windowNo);
  DiagramSettings& settings = child != nullptr ? child->Settings : m.Settings;
  const bool edit = to == DiagramMode::Edit;
  // The switch is the whole Diagram's, from whichever of its windows.
  m.Settings.ToolBarVisible = edit;
  for (HotAreaWindow& w : m.HotAreaWindows) w.ToolBarVisible = edit;
  if (!edit) {
    DisposeBackup(m);
    r.showMediaPlayer = ctx.movieShowsButtons;
    for (DiagramButtonRec& b : m.ButtonList)
      if (b.GlyphInd == 3) b.Hidden = true;
  } else {
    r.hideMediaPlayer = true;
    if (ctx.animationRunning) {
      SetError(kMsgCancelled);
      r.stoppedCalculation = true;
    }
    KeepInside(settings.ToolBar, ctx.clientWidth, ctx.clientHeight);
    if (child != nullptr) {
      child->ToolBarLeft = settings.ToolBar.Left;
      child->ToolBarTop = settings.ToolBar.Top;
    }
  }
  ClearDiagramSelection(m);
  DiagramEditBox& box = DiagramEdit();
  if (edit) box.Visible = false;
  MarkDocumentChanged();
  return r;
}

void SetAllToolBars(DiagramModel& m, bool on, bool distributable) {
  const bool shown = on && !distributable;
  m.Settings.ToolBarVisible = shown;
  for (HotAreaWindow& w : m.HotAreaWindows) w.ToolBarVisible = shown;
  ClearDiagramSelection(m);
}

void NameItemsByStoredNumbers(DiagramModel& m) {
  for (DiagramTextRec& t : m.TextList)
    if ((IsInput(t) || IsOutput(t)) && ValidMain(t.VarNo)) t.VarName = MainBlock().Var(t.VarNo).Name;
}

int UpdateInputs(DiagramModel& m) {
  DiagramEditBox& box = DiagramEdit();
  UnloadHide(m, box);
  std::vector<std::pair<int, std::string>> noted;
  for (size_t i = 0; i < m.TextList.size(); ++i) {
    DiagramTextRec& t = m.TextList[i];
    if ((!IsInput(t) && !IsOutput(t)) || !ValidMain(t.VarNo)) continue;
    VariableRec& v = MainBlock().Var(t.VarNo);
    if (v.isStringVar) {
      t.Value = v.Value;
    } else if (IsInput(t)) {
      // The value the next calculation takes from the box.
      t.Value = DiagramInputValue(v);
    } else {
      // The value the variable holds (read or typed); the guess only when it
      // holds none, so that a read document keeps its typed inputs.
      if (IsNotSet(v.Value) && std::isfinite(v.Value)) v.Value = v.Guess;
      t.Value = v.Value;
    }
    if (!IsInput(t)) continue;
    t.theText = FormatNumber(t.Value, v.DisplayF);
    if (t.DropDown) {
      std::string entry = StoredEntry(v);
      // Statements after "//" follow the decimal-separator convention in force.
      if (const size_t cut = entry.find("//"); cut != std::string::npos) {
        std::string tail = entry.substr(cut + 2);
        const size_t lead = tail.find_first_not_of(' ');
        std::string statements = lead == std::string::npos ? std::string() : tail.substr(lead);
        ConvertDecimalNotation(statements);
        entry = entry.substr(0, cut + 2) + tail.substr(0, std::min(lead, tail.size())) + statements;
      }
      t.theText = entry;
      const int cur = t.DropDownIndex;
      const bool same = cur >= 0 && static_cast<size_t>(cur) < t.DropDown->Items.size() &&
                        t.DropDown->Items[static_cast<size_t>(cur)] == entry;
      if (!same && !entry.empty()) noted.emplace_back(static_cast<int>(i), entry);
    }
  }
  int changed = 0;
  {
    ScopedRunContext restoring;
    ActiveRun().RestoringDropDowns = true;
    for (const auto& [item, text] : noted) {
      DiagramTextRec& t = m.TextList[static_cast<size_t>(item)];
      const std::vector<std::string>& items = t.DropDown->Items;
      const auto it = std::find(items.begin(), items.end(), text);
      if (it == items.end()) continue;
      // The item's text is the entry shown before, so that leaving it
      // switches back what it switched.
      const int cur = t.DropDownIndex;
      t.theText = cur >= 0 && static_cast<size_t>(cur) < items.size() ? items[static_cast<size_t>(cur)] : "";
      DropDownChanged(m, item, static_cast<int>(it - items.begin()));
      ++changed;
    }
  }
  ForgetSolution();
  DiagramControls().RedrawAll();
  return changed;
}

bool InputUnbound(const DiagramTextRec& t) { return IsInput(t) && t.VarNo == 0 && !t.VarName.empty(); }
bool ItemUnbound(const DiagramTextRec& t) {
  return (IsInput(t) || IsOutput(t)) && t.VarNo == 0 && !t.VarName.empty();
}

bool OutputVariableGone(const VariableRec& v) { return !NothingSolvedYet() && v.InUse == 0; }

std::vector<std::string> NameGoneOutputs(const DiagramModel& m) {
  std::vector<std::string> told;
  const BlockRec& main = MainBlock();
  for (const DiagramTextRec& t : m.TextList) {
    if (!IsOutput(t) || !ValidMain(t.VarNo)) continue;
    const VariableRec& v = main.Var(t.VarNo);
    if (v.InUse != 0) continue;
    const std::string text = "The Diagram output of " + v.Name +
                             " shows no value: the equations no longer have this variable.  The item is kept; bind "
                             "it to a variable in its dialog or delete it.";
    // Once in a calculation's warnings, however many items or compiles.
    const auto& lines = WarningsModel().Lines();
    if (std::any_of(lines.begin(), lines.end(), [&](const WarningLine& l) { return l.Text == text; })) continue;
    if (std::find(told.begin(), told.end(), v.Name) != told.end()) continue;
    told.push_back(v.Name);
    Warnings().AddWarning(text);
  }
  return told;
}

ActivationReport ActivateDiagramWindow(DiagramModel& m, int windowNo) {
  ActivationReport rep;
  BlockRec& main = MainBlock();
  for (DiagramTextRec& t : m.TextList) {
    if (t.WindowNo != windowNo || !IsInput(t)) continue;
    const bool numberValid = ValidMain(t.VarNo);
    const bool sameName = numberValid && (t.VarName.empty() || main.Var(t.VarNo).UCName == UpperCase(t.VarName));
    if (!sameName) {
      const int byName = t.VarName.empty() ? 0 : VariableIndexByName(main, UpperCase(t.VarName));
      if (ValidMain(byName)) {
        t.VarNo = static_cast<int16_t>(byName);
        ++rep.rebound;
      } else {
        if (t.VarName.empty() && numberValid) t.VarName = main.Var(t.VarNo).Name;
        t.VarNo = 0;
        if (!t.VarName.empty()) {
          rep.unbound.push_back(t.VarName);
          SetPlaceholder(1, t.VarName);
          Warnings().AddWarning(LoadMessage(kMsgDiagramInputNotBound));
        }
        t.theText = kUnboundInputText;
        continue;
      }
    }
    const VariableRec& v = main.Var(t.VarNo);
    t.VarName = v.Name;
    if (v.isStringVar) {
      if (std::isfinite(v.Value) && !IsNotSet(v.Value)) t.theText = StringByIndex(static_cast<int>(std::lround(v.Value)));
    } else {
      // The value the next calculation takes from the box, never a value
      // a compilation cleared.
      t.theText = FormatNumber(DiagramInputValue(v), v.DisplayF);
    }
  }
  return rep;
}

}  // namespace zor
