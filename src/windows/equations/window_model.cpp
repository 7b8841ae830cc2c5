/*
 * Carries out the user's actions on the equations text and keeps the undo ring and the state of
 * the last solution in step with it. A command that edits the characters returns at once if the
 * text is read-only; Delete, Cut and Paste then push a snapshot, edit, and end in
 * ProgramChangedText, which marks the compile as stale and ends the solution. Highlight changes
 * mark the document as changed but leave the solution alone. One model at a time is the installed
 * one: the callbacks on its text and g_installed lead program edits and document resets back to
 * it.
 */
#include "windows/equations/window_model.h"

#include <algorithm>

#include "core/document_resets.h"
#include "core/document_state.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/prefs.h"
#include "core/solution_values.h"
#include "core/unitconv.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/compiler.h"
#include "equations/directives.h"
#include "equations/driver.h"
#include "equations/report.h"
#include "equations/routine_params.h"
#include "equations/routines.h"
#include "windows/equations/commands.h"

namespace zor {

namespace {

// COLORREF (blue-green-red) of the preferences to 0xRRGGBB and back.
uint32_t SwapRedBlue(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace

namespace {
// The model whose text is the engine's editor: the document reset empties
// its undo ring.
EquationsWindowModel* g_installed = nullptr;
}  // namespace

// Does nothing while no model is installed, so it may be called before the window's model exists
// or after it has gone.
void RestartInstalledEquationsUndo() {
  if (g_installed != nullptr) g_installed->RestartUndo();
}

// The preference holds blue-green-red: a stored 0x00FFFF becomes 0xFFFF00 here and replaces the
// member's default. When text_ calls onDocumentText the ring is emptied, so Undo cannot bring back
// snapshots taken before that.
EquationsWindowModel::EquationsWindowModel() {
  highlightRgb = SwapRedBlue(Preferences().HighlightColor);
  text_.onDocumentText = [this] { RestartUndo(); };
}

// The two checks are separate because another model may have been installed since: the host is
// withdrawn only if it is still this text, and g_installed is cleared only if it still points
// here. Without the second, the reset handler would call into a destroyed model.
EquationsWindowModel::~EquationsWindowModel() {
  if (installed_ && &Editor() == &text_) InstallEditorHost(nullptr);
  if (g_installed == this) g_installed = nullptr;
}

void EquationsWindowModel::InstallAsEditor() {
  InstallEditorHost(&text_);
  // Program edits made through the editor host (renames of variables) are
  // one undo step each.
  text_.beforeProgramEdit = [this] { TakeSnapshot(text_.LineFromChar(text_.SelMin())); };
  // Text put in by other windows and commands (Function Information's Paste,
  // File > Merge, the Array editor, renames) is an edit as typing is.
  text_.afterProgramEdit = [this] { ProgramChangedText(); };
  installed_ = true;
  g_installed = this;
  // The static makes the registration happen once per run, however many models are installed. The
  // handler captures no model but reads g_installed when it runs, so it follows the model
  // installed last.
  static const bool registered = [] {
    RegisterDocumentReset([] {
      if (g_installed != nullptr) g_installed->RestartUndo();
    });
    return true;
  }();
  (void)registered;
}

// Must run before the text changes. Push also closes an open Undo series, so after a new snapshot
// there is nothing left to redo.
void EquationsWindowModel::TakeSnapshot(int firstVisibleLine) { ring_.Push(text_.Snapshot(firstVisibleLine)); }

// The ring stores the current state only when this step opens a series. With one snapshot A held
// and B on screen, the first Undo pushes B and answers A; Redo then answers B, and a further Redo
// answers none.
std::optional<int> EquationsWindowModel::Undo(int firstVisibleLine) {
  if (text_.ReadOnly()) return std::nullopt;
  const EquationsSnapshot* s = ring_.Undo(text_.Snapshot(firstVisibleLine));
  if (s == nullptr) return std::nullopt;
  // s points into a slot of the ring, which a later Push or Restart overwrites. The copy keeps the
  // first visible line valid until the return.
  const EquationsSnapshot copy = *s;
  text_.Restore(copy);
  text_.MarkUnbalancedParenthesis(text_.LineFromChar(text_.SelEnd()));
  // Stepping back or forth changes the text as an edit does: the compile,
  // the solution and the views of the last solve no longer describe it.
  ProgramChangedText();
  return copy.FirstVisibleLine;
}

// Needs no current state, because the Undo that opened the series has already stored it. At the
// newest snapshot the ring answers null and the text, compile and solution stay as they are.
std::optional<int> EquationsWindowModel::Redo() {
  if (text_.ReadOnly()) return std::nullopt;
  const EquationsSnapshot* s = ring_.Redo();
  if (s == nullptr) return std::nullopt;
  const EquationsSnapshot copy = *s;
  text_.Restore(copy);
  text_.MarkUnbalancedParenthesis(text_.LineFromChar(text_.SelEnd()));
  // Stepping back or forth changes the text as an edit does: the compile,
  // the solution and the views of the last solve no longer describe it.
  ProgramChangedText();
  return copy.FirstVisibleLine;
}

void EquationsWindowModel::RestartUndo() { ring_.Restart(); }

// A calculation that leaves no solution keeps the undo steps, so the user can still step back
// through the edits that led to it.
void EquationsWindowModel::AfterCalculation() {
  if (SolutionAvailable()) RestartUndo();
}

// Call this before the key acts, or the snapshot would already hold its effect. After a snapshot
// at caret 10, a letter typed at 15 takes none and one at 19 does, since the distance must pass 8;
// a Space following a letter takes one at any distance.
void EquationsWindowModel::KeyDown(int key, bool ctrl, int firstVisibleLine) {
  if (typing_.KeyDown(key, text_.SelEnd(), ctrl)) TakeSnapshot(firstVisibleLine);
}

void EquationsWindowModel::KeyUp(int key, bool parenthesis) {
  if (parenthesis || key == kKeyBack || key == kKeyDelete)
    text_.MarkUnbalancedParenthesis(text_.LineFromChar(text_.SelEnd()));
  // The rule hears releases too: the next key-down is compared with the key last pressed or
  // released, which matters when two keys overlap.
  typing_.KeyUp(key);
}

void EquationsWindowModel::UserChangedText() {
  EquationsCompiled = false;
  RecordEquationsEdited();
  HideSolution();
  // Cleared after the call so that the next edit closes the result windows again, and not just the
  // first edit since the window was activated.
  didHide_ = false;
  MarkDocumentChanged();
}

void EquationsWindowModel::ProgramChangedText() {
  // The window's own edits change the text as typing does.
  UserChangedText();
}

void EquationsWindowModel::HideSolution() {
  if (didHide_) return;
  // Set before the calls below, so a HideSolution reached again from within them returns at once.
  didHide_ = true;
  // A change ends the solution whatever the preference: the preference only
  // decides whether the result windows close.
  ForgetSolution();
  EqCommands().HideSolution();
}

void EquationsWindowModel::Delete(int firstVisibleLine) {
  if (text_.ReadOnly()) return;  // protected equations
  TakeSnapshot(firstVisibleLine);
  const int s = text_.SelMin(), e = text_.SelMax();
  if (e > s) text_.Edit(s, e - s, "");
  text_.Select(s, s);
  ProgramChangedText();
}

void EquationsWindowModel::Cut(int firstVisibleLine) {
  if (text_.ReadOnly()) return;  // protected equations
  // Checked before the snapshot: an empty selection costs no undo step and leaves the clipboard's
  // content alone.
  if (text_.SelMax() <= text_.SelMin()) return;
  TakeSnapshot(firstVisibleLine);
  Clipboard().SetText(text_.SelectedText());
  const int s = text_.SelMin();
  text_.Edit(s, text_.SelMax() - s, "");
  text_.Select(s, s);
  ProgramChangedText();
}

// Has no read-only check, as the characters stay the same. With "x=1" and its line break selected
// from 0 to 4, the selection shrinks to 0 to 3 and stays so; a lone line break is kept, since the
// length must exceed 1. The snapshot and the macro line both use the shortened range.
void EquationsWindowModel::Copy(int firstVisibleLine) {
  int s = text_.SelMin(), e = text_.SelMax();
  // A selection that ends with its line break copies without it.
  if (e - s > 1 && text_.Str()[static_cast<size_t>(e - 1)] == '\n') {
    --e;
    text_.Select(s, e);
  }
  TakeSnapshot(firstVisibleLine);
  if (e > s) Clipboard().SetText(text_.SelectedText());
  if (Recorder().Recording()) Recorder().Record(CopyMacroLine(text_, s, e));
}

void EquationsWindowModel::Paste(int firstVisibleLine, bool fromPopup) {
  if (text_.ReadOnly()) return;  // protected equations
  const std::string clip = Clipboard().GetText();
  if (clip.empty()) return;
  int s = text_.SelMin();
  // From the popup, replacing a selection makes two undo steps: the first Undo brings back the
  // text with the selection removed, the second the text with it in place.
  if (fromPopup) {
    TakeSnapshot(firstVisibleLine);
    if (text_.SelMax() > s) text_.Edit(s, text_.SelMax() - s, "");
    text_.Select(s, s);
  }
  TakeSnapshot(firstVisibleLine);
  // Read again because the popup branch may have removed the selection; the length passed to Paste
  // is then 0.
  s = text_.SelMin();
  const int n = text_.Paste(s, text_.SelMax() - s, clip);
  text_.Select(s + n, s + n);
  ProgramChangedText();
}

void EquationsWindowModel::Highlight(const std::function<uint32_t(uint32_t)>& pick) {
  if (text_.ReadOnly()) return;  // protected equations
  const int s = text_.SelMin(), e = text_.SelMax();
  // With nothing selected, a highlight at the caret is removed over one character, s to s + 1. An
  // empty selection outside a highlight asks for no colour.
  if (text_.IsHighlighted(s, e)) {
    text_.RemoveHighlight(s, e > s ? e : s + 1);
  } else if (e > s) {
    highlightRgb = pick ? pick(0xFFFF00) & 0xFFFFFF : highlightRgb;
    Preferences().HighlightColor = SwapRedBlue(highlightRgb);
    text_.AddHighlight(s, e, highlightRgb);
  }
  text_.Select(text_.SelEnd(), text_.SelEnd());
  MarkDocumentChanged();
}

void EquationsWindowModel::ApplyHighlightColour() {
  if (text_.ReadOnly()) return;  // protected equations
  const int s = text_.SelMin(), e = text_.SelMax();
  if (e > s) {
    // White is no highlight: it takes the highlight off.
    if (highlightRgb == 0xFFFFFF) text_.RemoveHighlight(s, e);
    else text_.AddHighlight(s, e, highlightRgb);
    MarkDocumentChanged();
  }
  text_.Select(text_.SelEnd(), text_.SelEnd());
}

bool EquationsWindowModel::SelectionHighlighted() const {
  // shown is a view into sel, so sel has to be a named string that outlives it. Trailing line
  // breaks are left out of the tested range, as they carry no visible highlight.
  const std::string sel = text_.SelectedText();
  const std::string_view shown = WithoutTrailingBreaks(sel);
  return text_.IsHighlighted(text_.SelMin(), text_.SelMin() + static_cast<int>(shown.size()));
}

void EquationsWindowModel::HighlightButton(const std::function<bool(uint32_t&)>& confirm) {
  if (text_.ReadOnly()) return;  // protected equations
  if (SelectionHighlighted() && highlightRgb != 0xFFFFFF) {
    // White for this one application, then the colour again.
    const uint32_t held = highlightRgb;
    // ApplyHighlightColour reads its colour from the member, so white is lent to it for the call.
    // The preference is not written and keeps the user's colour.
    highlightRgb = 0xFFFFFF;
    ApplyHighlightColour();
    highlightRgb = held;
    return;
  }
  // The dialog works on a copy, so a cancel leaves highlightRgb as it was even if rgb has been
  // written to.
  uint32_t rgb = highlightRgb;
  if (!confirm || !confirm(rgb)) return;
  highlightRgb = rgb & 0xFFFFFF;
  Preferences().HighlightColor = SwapRedBlue(highlightRgb);
  ApplyHighlightColour();
}

EquationsWindowModel::PopupState EquationsWindowModel::Popup(bool clipboardHasText) const {
  PopupState p;
  const std::string sel = text_.SelectedText();
  const std::string_view shown = WithoutTrailingBreaks(sel);
  p.hasSelection = !shown.empty();
  p.braceCaption = BraceCommentCaption(shown);
  p.quoteCaption = QuoteCommentCaption(shown);
  p.highlightCaption = p.hasSelection && SelectionHighlighted() ? "Remove Highlight" : "Highlight";
  p.pasteEnabled = clipboardHasText && !DistributableMode;
  // Tests the raw selection, not the trimmed one: with just a line break selected, hasSelection
  // and unitsEnabled are both false.
  p.unitsEnabled = sel.empty();
  p.protectedChecked = text_.ReadOnly();
  // Sorted as a copy, which leaves BookmarkList in its own order; the stable sort keeps bookmarks
  // with equal captions in list order.
  std::vector<BookMarkRec> marks = BookmarkList;
  std::stable_sort(marks.begin(), marks.end(),
                   [](const BookMarkRec& a, const BookMarkRec& b) { return a.Caption < b.Caption; });
  for (const BookMarkRec& b : marks) p.bookmarks.emplace_back(b.Caption, b.LineNo);
  return p;
}

std::optional<int> EquationsWindowModel::BookmarkPosition(int line) const {
  if (line <= 0 || line > text_.LineCount()) return std::nullopt;
  return text_.LineIndex(line - 1);
}

void EquationsWindowModel::UnitsList() {
  if (text_.ReadOnly()) return;  // protected equations
  const std::optional<std::string> units = EqCommands().PickUnits();
  if (!units) return;
  const int s = text_.SelMin();
  const std::string ins = UnitsInsertion(text_.Str(), s, *units);
  const int n = text_.Paste(s, text_.SelMax() - s, ins);
  text_.Select(s + n, s + n);
  ProgramChangedText();
}

void EquationsWindowModel::VariableInfo() {
  std::string sel = text_.SelectedText();
  if (sel.size() > 30) sel.resize(30);
  const std::string name = TrimmedName(sel, true);
  // The tests run left to right: a name that is empty or made of operators alone, such as "+",
  // goes straight to the general command, which also runs when the lookup by name answers false.
  if (name.empty() || name.find_first_not_of("+-*/^<>()= ") == std::string::npos ||
      !EqCommands().VariableInfo(name, std::string(WithoutTrailingBreaks(sel)), text_.SelMin()))
    EqCommands().Run("VariableInformation");
}

LinkRequest EquationsWindowModel::LinkClicked(const std::string& linkText) {
  LinkRequest r = DispatchEquationsLink(linkText, EqCommands());
  // A link may have run a calculation, so the undo ring follows the same rule as after a
  // calculation command.
  if (r.ranCommand) AfterCalculation();
  text_.Select(text_.SelEnd(), text_.SelEnd());
  return r;
}

// Looks for the name in the block holding the caret, then in a user routine holding it, and last
// in block 0. Complex mode shows no hint.
std::string EquationsWindowModel::VariableHint() const {
  if (FormatInfo().doComplex) return {};
  std::string sel = text_.SelectedText();
  if (sel.size() > 255) sel.resize(255);
  const std::string name = TrimmedName(sel);
  if (name.empty()) return {};
  const int caret = text_.SelEnd();
  if (caret < text_.SelMin() || caret > text_.SelMax()) return {};
  // The subprogram or module whose text holds the caret, else Main.
  const BlockRec* block = nullptr;
  const auto& blocks = Blocks().blocks;
  // Starts at 1 because block 0 is the fallback further down. The caret counts from 0 and is
  // raised by one to compare with StartPos and EndPos.
  for (size_t i = 1; i < blocks.size(); ++i) {
    const BlockRec* b = blocks[i].get();
    if (b && b->inUse && !b->isExternal && caret + 1 >= b->StartPos && caret + 1 <= b->EndPos) {
      block = b;
      break;
    }
  }
  if (block == nullptr) {
    // A user function or procedure whose text holds the caret: its
    // parameters and locals.
    for (int slot = 1; slot <= RoutineCount(); ++slot) {
      const FuncProcRec* r = Routine(slot);
      if (r == nullptr || r->FromLibrary || caret + 1 < r->HeaderStart || caret + 1 > r->EndPos) continue;
      bool found = false;
      const int32_t k = FindRoutineParameter(r->ParIndex, name, found);
      // A name the routine does not know ends the search, so a variable of the same name in block
      // 0 is never shown for it.
      if (!found || k < 0 || k >= static_cast<int32_t>(r->Pars.size())) return {};
      const ParRec& p = r->Pars[static_cast<size_t>(k)];
      if (!SolutionAvailable()) return p.Units;
      return p.Name + "=" + FormatNumber(p.Value, p.DisplayF) + " " + p.Units;
    }
  }
  if (block == nullptr && !blocks.empty()) block = blocks[0].get();
  if (block == nullptr) return {};
  const int k = VariableIndexByName(*block, name);
  // This index counts from 1 with 0 for no match, unlike the routine parameter's index above,
  // which counts from 0.
  if (k <= 0 || k > static_cast<int>(block->Variable.size())) return {};
  const VariableRec& v = block->Variable[static_cast<size_t>(k - 1)];
  if (v.InUse == 0) return {};
  if (!SolutionAvailable()) return v.Units;
  return v.Name + "=" + FormatNumber(v.Value, v.DisplayF) + " " + v.Units;
}

StatusState EquationsWindowModel::Status(int line, int column, bool overwrite, int capsLock) const {
  StatusState s;
  const FormatInfoRec& f = FormatInfo();
  s.statusOn = statusOn;
  s.line = line;
  s.column = column;
  s.wordWrap = f.WordWrap;
  s.overwrite = overwrite;
  s.capsLock = capsLock;
  s.unitSystem = UnitSystemCaption();
  s.warningsOn = ReportContext().ShowWarnings;
  s.autoCheckUnits = f.AutoCheckUnits;
  s.doAutoSetUnits = f.DoAutoSetUnits;
  s.complex = f.doComplex;
  s.imaginaryUnit = ImaginaryUnitChar;
  return s;
}

// Panels without a case, such as 1 and 4, just refresh. Panel 3 changes nothing here because the
// overwrite state belongs to the screen, which passes it to Status.
EquationsWindowModel::StatusAction EquationsWindowModel::ClickStatusPanel(int panel) {
  FormatInfoRec& f = FormatInfo();
  switch (panel) {
    case 0: statusOn = !statusOn; return StatusAction::Refresh;
    case 2: f.WordWrap = !f.WordWrap; return StatusAction::WrapChanged;
    case 3: return StatusAction::ToggleOverwrite;
    case 5: EqCommands().Run("UnitSystem"); return StatusAction::Refresh;
    case 6: ReportContext().ShowWarnings = !ReportContext().ShowWarnings; return StatusAction::Refresh;
    case 7: f.AutoCheckUnits = !f.AutoCheckUnits; return StatusAction::Refresh;
    case 8: {
      StepComplexMode(f.doComplex, f.Usingj, ImaginaryUnitChar);
      MainBlock().doComplex = f.doComplex;
      SolutionValues().Clear(1);
      ForgetSolution();
      // Without this, HideSolution would return early if the windows had already been closed since
      // the last activation, and results of the former mode could stay open.
      didHide_ = false;
      HideSolution();
      return StatusAction::Refresh;
    }
    default: return StatusAction::Refresh;
  }
}

}  // namespace zor

namespace zor {

// False means that nothing changed, and the solution is then kept. The read-only test comes first
// so that ToggleComment never touches protected text.
bool EquationsWindowModel::CommentBraces() {
  if (text_.ReadOnly() || !ToggleComment(text_, '{', '}')) return false;
  ProgramChangedText();
  return true;
}

bool EquationsWindowModel::CommentQuotes() {
  if (text_.ReadOnly() || !ToggleComment(text_, '"', '"')) return false;
  ProgramChangedText();
  return true;
}

}  // namespace zor
