#include "diagram/run_items.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "analyses/solve_table_dialog.h"
#include "app/child_windows.h"
#include "app/commands.h"
#include "core/document_state.h"
#include "core/abort.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/values.h"
#include "core/window_slots.h"
#include "equations/compile_state.h"
#include "equations/diagram_inputs.h"
#include "equations/special_names.h"
#include "equations/solution_state.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// The one edit box of the Diagram windows, as the windows share it.
DiagramEditBox g_box;
// The clock of the one-second message gate; tests install their own.
std::function<int64_t()> g_clock;
CalcButtonHost g_defaultCalc;
CalcButtonHost* g_calc = &g_defaultCalc;  // the installed host

bool InputItem(const DiagramTextRec& t) { return t.TextType == static_cast<uint8_t>(DiagTextType::inputvar); }

bool ValidMain(int n) { return n >= 1 && n <= MainBlock().NVars(); }

double VarValue(int n) { return ValidMain(n) ? MainBlock().Var(n).Value : 0.0; }

// A limit shown in message 438, by the variable's display format.
std::string LimitText(double x, const VariableRec& v) { return FormatNumberUngrouped(x, v.DisplayF); }

bool GateOpen(DiagramEditBox& box) {
  const int64_t now = DiagramClockMs();
  if (now - box.LastErrorTime <= 1000) return false;
  box.LastErrorTime = now;
  return true;
}

// A refused value: the message (when the gate lets it through), the box
// back open and focused.
void ShowInputError(DiagramEditBox& box, const std::string& text, bool show) {
  if (show) Alert(text, kAlertError, true);
  if (box.Item < 0) box.Item = box.LastItem;
  box.Visible = true;
  box.HasError = true;
}

}  // namespace

DiagramEditBox& DiagramEdit() { return g_box; }

void SetDiagramClock(std::function<int64_t()> clock) { g_clock = std::move(clock); }

int64_t DiagramClockMs() {
  if (g_clock) return g_clock();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void LoadShow(const DiagramModel& m, DiagramEditBox& box, int item, bool editMode) {
  box.Item = item;
  if (item < 0 || static_cast<size_t>(item) >= m.TextList.size()) {
    box.Item = -1;
    box.Visible = false;
    return;
  }
  const DiagramTextRec& t = m.TextList[static_cast<size_t>(item)];
  box.ChangingEdit = true;
  if (t.DropDown && t.DropDownIndex >= 0 && static_cast<size_t>(t.DropDownIndex) < t.DropDown->Items.size()) {
    box.Text = t.DropDown->Items[static_cast<size_t>(t.DropDownIndex)];
    box.ChangingEdit = false;
    return;  // the drop-down is the control; the box stays as it is
  }
  // A number input opens on the value the next calculation takes, as the
  // item shows it.
  box.Text = t.theText;
  if (ValidMain(t.VarNo) && !MainBlock().Var(t.VarNo).isStringVar) {
    const VariableRec& v = MainBlock().Var(t.VarNo);
    box.Text = FormatNumberUngrouped(DiagramInputValue(v), v.DisplayF);
  }
  box.ChangingEdit = false;
  box.Visible = !editMode;
}

bool UnloadHide(DiagramModel& m, DiagramEditBox& box) {
  if (box.Item < 0) return true;
  box.LastItem = box.Item;
  if (static_cast<size_t>(box.Item) >= m.TextList.size()) {
    box.Item = -1;
    box.Visible = false;
    return true;
  }
  DiagramTextRec& t = m.TextList[static_cast<size_t>(box.Item)];
  if (!box.Visible && !t.DropDown) return true;
  if (!InputItem(t)) return true;
  // A drop-down input: the chosen entry is the value; the drop-down's own
  // change handler stores the variable.
  if (t.DropDown) {
    if (t.DropDownIndex >= 0 && static_cast<size_t>(t.DropDownIndex) < t.DropDown->Items.size()) {
      const std::string& s = t.DropDown->Items[static_cast<size_t>(t.DropDownIndex)];
      t.Value = InternString(s);
      t.theText = s;
    }
    return true;
  }
  if (ValidMain(t.VarNo)) {
    VariableRec& v = MainBlock().Var(t.VarNo);
    double value = 0;
    if (v.isStringVar) {
      value = InternString(box.Text);
      v.Guess = value;
    } else {
      bool ok = false;
      value = ParseRealOrInf(Trim(box.Text), ok);
      if (!ok) {
        const bool show = GateOpen(box);
        SetPlaceholder(1, v.Name);
        ShowInputError(box, LoadMessage(kMsgIllegalInput), show);
        return false;
      }
      const bool belowLower = v.Lower != kCleared && value < v.Lower;
      const bool aboveUpper = v.Upper != kCleared && value > v.Upper;
      if (belowLower || aboveUpper) {
        const bool show = GateOpen(box);
        SetPlaceholder(1, v.Name);
        SetPlaceholder(2, LimitText(v.Lower, v));
        SetPlaceholder(3, LimitText(v.Upper, v));
        ShowInputError(box, LoadMessage(kMsgValueBetween), show);
        ForgetSolution();
        return false;
      }
    }
    box.LastErrorTime = DiagramClockMs();
    box.HasError = false;
    t.Value = value;
    v.Value = value;
    t.theText = v.isStringVar ? box.Text : FormatNumberUngrouped(value, v.DisplayF);
    // The right and bottom edges are measured again by the next drawing.
    t.theRect.Right = kUnmeasuredEdge;
    t.theRect.Bottom = kUnmeasuredEdge;
  }
  if (box.HasError) {
    ErrorBeep();
  } else {
    box.LastItem = box.Item;
    box.Item = -1;
    box.Visible = false;
  }
  MarkDocumentChanged();
  ForgetSolution();
  return true;
}

namespace {
// Some result is drawn as current now: a solution stands, a Diagram update
// gave a variable its value directly, or a Solve that failed left the values
// its equations gave directly (an input given from outside aside).
bool SomeResultShownCurrent() {
  if (SolutionAvailable()) return true;
  const bool failed = LastSolveFailed();
  for (const VariableRec& v : MainBlock().Variable) {
    if (DirectValueCurrent(v)) return true;
    if (failed && v.InUse < 0 && ValueStands(v) && !GivenFromOutside(v)) return true;
  }
  return false;
}
}  // namespace

bool InputTyped(const DiagramEditBox& box) {
  if (box.ChangingEdit) return false;
  MarkDocumentChanged();
  // Whatever the results are drawn as, a typed input puts them out of date;
  // a redraw is due only when some were drawn as current.
  if (!SomeResultShownCurrent()) return false;
  ForgetSolution();
  return true;
}

EditBoxGeometry EditBoxPlace(const DiagramTextRec& t, bool runMode, int textWidth, int lineHeight, int spaceWidth,
                             int scrollX, int scrollY) {
  int left = t.theRect.Left, top = t.theRect.Top;
  if (runMode) {
    if (ValidMain(t.VarNo_Left)) left = static_cast<int>(std::lround(VarValue(t.VarNo_Left)));
    if (ValidMain(t.VarNo_Top)) top = static_cast<int>(std::lround(VarValue(t.VarNo_Top)));
  }
  const int w = std::max(textWidth, 5);
  EditBoxGeometry g;
  g.Left = left + t.VarNameWidth - scrollX - 3;
  g.Top = top - scrollY - 3;
  g.Width = (w + 5) + 6 + spaceWidth / 2;
  g.Height = lineHeight + 6;
  return g;
}

int EditBoxWidthAfterKey(int boxWidth, int textWidth, int gWidth) {
  return boxWidth < textWidth + gWidth + 5 ? textWidth + gWidth + 10 : boxWidth;
}

// ---- Tab order ---------------------------------------------------------------

bool TabHidden(const DiagramModel& m, const DiagramTextRec& t) {
  if (t.inGroup >= 0 && static_cast<size_t>(t.inGroup) < m.ObjectList.size()) {
    const PlotObject& g = m.ObjectList[static_cast<size_t>(t.inGroup)].Rec;
    if (g.HideVarNo >= 1) return ValidMain(g.HideVarNo) && VarValue(g.HideVarNo) > 0.99;
    return g.Hide;
  }
  if (t.HideVarNo >= 1 && ValidMain(t.HideVarNo) && VarValue(t.HideVarNo) > 0.99) return true;
  return t.Hidden;
}

TabStop NextTabStop(const DiagramModel& m, int windowNo, TabStop current) {
  std::vector<int> inputs, buttons;
  for (size_t i = 0; i < m.TextList.size(); ++i) {
    const DiagramTextRec& t = m.TextList[i];
    if (t.WindowNo == windowNo && InputItem(t) && !TabHidden(m, t)) inputs.push_back(static_cast<int>(i));
  }
  for (size_t i = 0; i < m.ButtonList.size(); ++i) {
    const DiagramButtonRec& b = m.ButtonList[i];
    if (b.WindowNo == windowNo && b.Visible && !b.Hidden) buttons.push_back(static_cast<int>(i));
  }
  auto firstInput = [&]() -> TabStop {
    if (!inputs.empty()) return {TabStop::Input, inputs.front()};
    if (!buttons.empty()) return {TabStop::Button, buttons.front()};
    return {};
  };
  auto firstButton = [&]() -> TabStop {
    if (!buttons.empty()) return {TabStop::Button, buttons.front()};
    return firstInput();
  };
  if (current.kind == TabStop::Button) {
    for (int b : buttons)
      if (b > current.index) return {TabStop::Button, b};
    return firstInput();
  }
  if (current.kind == TabStop::Input) {
    for (int i : inputs)
      if (i > current.index) return {TabStop::Input, i};
    return firstButton();
  }
  return firstInput();
}

bool DiagramHasInput(const DiagramModel& m, bool windowVisible) {
  if (!windowVisible) return false;
  return m.HasInput() || !m.CheckButtonList.empty() || !m.RadioGroupList.empty();
}

// ---- Calculate buttons ---------------------------------------------------------

void CalcButtonHost::RunCommand(std::string_view id) { Commands().Run(id); }

bool CalcButtonHost::AnimationBarVisible() { return !TheDiagram().Settings.AnimationBarHidden; }

CalcButtonHost& CalcButtons() { return *g_calc; }
void InstallCalcButtonHost(CalcButtonHost* host) { g_calc = host != nullptr ? host : &g_defaultCalc; }

ScopedDiagramTableRun::ScopedDiagramTableRun()
    : dialogSetting_(SolveTableSettings().UseDiagramInput), compileSetting_(UseDiagramInput) {
  SolveTableSettings().UseDiagramInput = true;
  UseDiagramInput = true;
}

ScopedDiagramTableRun::~ScopedDiagramTableRun() {
  SolveTableSettings().UseDiagramInput = dialogSetting_;
  UseDiagramInput = compileSetting_;
}

namespace {

// Message 479 for a run variable out of range; false when the user said No.
bool ConfirmRunReset(const VariableRec& v, int low, int runs, int current) {
  if (!FormatInfo().ShowWarnings) return true;
  SetPlaceholder(1, v.Name);
  SetPlaceholder(2, std::to_string(low));
  SetPlaceholder(3, std::to_string(runs));
  SetPlaceholder(4, std::to_string(current));
  return Alert(LoadMessage(kMsgValueBetweenCurrent), kAlertWarningYesNo, true) != kModalNo;
}

// Tab i (1-based) of the Parametric table window made current.
void SelectTableTab(int i) {
  SelectTable(kTableParametric, i);
  if (ChildWindows().Exists(kSlotParametric)) ChildWindows().SelectTab(kSlotParametric, i - 1);
}

}  // namespace

bool RunCalcButtonTable(bool minMaxTableMode, bool uncertaintyTableMode) {
  ClearError();
  MessageHelpContext = 0;
  AbortFlag = false;
  CalcButtonHost& host = CalcButtons();
  if (!host.CommitTableEdit()) return false;
  if (ChildWindows().Exists(kSlotFormatted)) ChildWindows().CloseChild(kSlotFormatted);
  TableRec* table = CurrentTable(kTableParametric);
  if (table == nullptr) {
    SetError(kMsgSolveTableNoTable);
    return false;
  }
  // Without run variables: the range kept for this table, else every run.
  SolveTableRequest r;
  const RunRange kept = KeptRunRange(*table);
  r.FirstRun = kept.First;
  r.LastRun = kept.Last;
  r.EmptyRunsNotSolved = true;
  const int runs = table->RowCount();
  if (ValidMain(table->FirstRunVarNo)) {
    const VariableRec& v = MainBlock().Var(table->FirstRunVarNo);
    const int first = static_cast<int>(std::lround(v.Value));
    r.FirstRun = first;
    if (first < 1 || first > runs) {
      if (!ConfirmRunReset(v, 1, runs, first)) return false;
      r.FirstRun = 1;
    }
  }
  if (ValidMain(table->LastRunVarNo)) {
    const VariableRec& v = MainBlock().Var(table->LastRunVarNo);
    const int last = static_cast<int>(std::lround(v.Value));
    r.LastRun = last;
    if (last < r.FirstRun || last > runs) {
      if (!ConfirmRunReset(v, r.FirstRun, runs, last)) return false;
      r.LastRun = runs;
    }
  }
  r.MinMaxTableMode = minMaxTableMode;
  r.UncertaintyTableMode = uncertaintyTableMode;
  r.DiagramAnimating = ActiveRun().DiagramAnimating;
  const SolveTableOutcome o = host.RunSolveTable(r);
  if (o.Error != 0 && ErrorState == 0) ErrorState = o.Error;
  if (ErrorState == 0) PlotRefresh().CheckHotWire();
  return true;
}

void DoCalcButtonSolve(int tag, int tableId, bool skipConfirms, bool editMode) {
  // The buttons that run their tables with the stored settings pass the
  // registry by; every button calculates in the document's folder.
  const DocumentFolderScope beside;
  // Escape and Exit stop the button's whole calculation, every table it runs.
  const CancellableRun cancellable;
  ClearError();
  MessageHelpContext = 0;
  AbortFlag = false;
  CalcButtonHost& host = CalcButtons();
  ChildWindowTable& windows = ChildWindows();
  const int front = windows.ActiveChild();
  {
    ScopedRunContext run;
    // With the bar shown the runs animate the Diagram, the bar showing them
    // as running until the button's work ends.
    const AnimatedRunScope animated(host.AnimationBarVisible() && !editMode);
    if (!editMode) {
      ActiveRun().DiagramButtonSolving = true;
      const int tabs = TableCount(kTableParametric);
      auto matches = [&](int i) { return tableId == 0 || tableId == i; };
      // Each matching tab, current in turn, run by the table routine.
      auto runTabs = [&](bool minMax, bool uncertainty) {
        for (int i = 1; i <= tabs && ErrorState == 0; ++i) {
          if (!matches(i)) continue;
          SelectTableTab(i);
          ScopedDiagramTableRun useDiagram;
          RunCalcButtonTable(minMax, uncertainty);
        }
        // Runs left unsolved by the user's Stop or Escape are said to be
        // cancelled, once (a macro that pressed the button says it itself).
        if (ErrorState == kMsgCancelled && cancellable.Outermost())
          Alert(LoadMessage(kMsgCancelled), kAlertInformation, false);
      };
      switch (tag) {
        case 0:
        case 2:
        case 4:
          ActiveRun().SkipCalcConfirms = skipConfirms;
          host.RunCommand(tag == 0 ? "Solve" : tag == 2 ? "MinMax" : "Uncertainty");
          break;
        case 1:
          if (!skipConfirms || tabs == 0) {
            ActiveRun().SkipCalcConfirms = false;
            if (tabs == 0) {
              SetError(kMsgSolveTableNoTable);
              Alert(LoadMessage(kMsgSolveTableNoTable), kAlertError, true);
              return;  // the front window stays as it was
            }
            for (int i = 1; i <= tabs && ErrorState == 0; ++i)
              if (matches(i)) SelectTableTab(i);
            host.RunCommand("SolveTable");
          } else {
            ActiveRun().SkipCalcConfirms = true;
            runTabs(false, false);
          }
          break;
        case 3:
        case 5:
          if (!skipConfirms) {
            ActiveRun().SkipCalcConfirms = false;
            host.RunCommand(tag == 3 ? "MinMaxTable" : "UncertaintyTable");
          } else {
            ActiveRun().SkipCalcConfirms = true;
            runTabs(tag == 3, tag == 5);
          }
          break;
        default:
          break;
      }
    }
  }
  // A failed calculation that showed the Residuals window leaves it in front.
  if (windows.ActiveChild() != kSlotResiduals) {
    windows.BringToFront(front != 0 ? front : kSlotDiagram);
    host.CheckShowWindow();
    host.CheckHideWindow();
  }
}

}  // namespace zor
