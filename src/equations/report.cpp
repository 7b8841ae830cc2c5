#include "equations/report.h"

#include "equations/library_context.h"

#include <algorithm>
#include <cstdlib>

#include "core/abort.h"
#include "core/error_place.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/solution_values.h"
#include "core/values.h"
#include "equations/compile_state.h"
#include "equations/services.h"
#include "equations/summary.h"

namespace zor {

ReportSettings& ReportContext() {
  static ReportSettings s;
  return s;
}

CompilingWindowModel& CompilingWindow() {
  static CompilingWindowModel w;
  return w;
}

void CompilingWindowModel::Update(int line) {
  if (RunHidden) return;
  Line = line;
  bool up = appear_.Appeared();
  if (!up && appear_.Due(MonotonicMs(), AppearAfterMs)) {
    CompilingViewHost().ShowCompiling();
    up = true;
  }
  const auto now = std::chrono::steady_clock::now();
  if (up && (shownLine_ < 0 || now - shownAt_ >= std::chrono::milliseconds(RefreshMs))) {
    shownLine_ = line;
    shownAt_ = now;
    CompilingViewHost().ShowLine(line);
    if (ErrorState == 0 && Progress().AbortRequested()) {
      RequestCancel();
      AbortFlag = true;
    }
  }
  if (AbortFlag) {
    ErrorState = kMsgCancelled;
    CurrentBlock().LastEqnHndl = nullptr;
  }
}

std::string EquationErrorText(int error) {
  error = std::abs(error);
  std::string text = (error == kMsgStoredText || error == kMsgStoredWarning) ? StoredMessageText
                                                                           : LoadMessage(error);
  if (ActiveRun().TableRunNumber > 0) {
    std::string prefix = ActiveRun().RunName.empty() ? "Run " : ActiveRun().RunName + ", Run ";
    text = prefix + std::to_string(ActiveRun().TableRunNumber) + ": " + text;
  }
  return text;
}

namespace {
// The program's edits since the compile took the text, in order; each one's
// replacements sorted by place, in the places of the text before it.
struct CompiledTextEditRecord {
  std::vector<std::vector<TextReplacement>> edits;
  // The text the first edit found (the compiled one, as the editor held it)
  // and the text after the last: an Undo that takes the edits back leaves
  // the places of the compiled text as they were.
  std::string before, after;
};
CompiledTextEditRecord& CompiledTextEdits() {
  static CompiledTextEditRecord record;
  return record;
}

int PlaceAfterEdit(const std::vector<TextReplacement>& edit, int p) {
  int shift = 0;
  for (const TextReplacement& r : edit) {
    const int grown = static_cast<int>(r.text.size()) - r.length;
    if (p >= r.start + r.length) {
      shift += grown;
    } else if (p > r.start) {
      return r.start + shift + std::min(p - r.start, static_cast<int>(r.text.size()));
    } else {
      break;
    }
  }
  return p + shift;
}
}  // namespace

void EditCompiledText(const std::vector<TextReplacement>& edits) {
  if (edits.empty()) return;
  EditorHost& ed = Editor();
  const std::string before = ed.Text();
  ed.ReplaceRanges(edits);
  // Refused (protected text) or the same text: the places stand.
  const std::string after = ed.Text();
  if (after == before) return;
  std::vector<TextReplacement> edit = edits;
  std::sort(edit.begin(), edit.end(),
            [](const TextReplacement& a, const TextReplacement& b) { return a.start < b.start; });
  CompiledTextEditRecord& record = CompiledTextEdits();
  if (record.edits.empty()) record.before = before;
  record.edits.push_back(std::move(edit));
  record.after = after;
}

int EditorPlace(int compiledPlace) {
  const CompiledTextEditRecord& record = CompiledTextEdits();
  if (record.edits.empty()) return compiledPlace;
  // Undone: the Equations text is the compiled one again.
  const std::string now = Editor().Text();
  if (now != record.after && now == record.before) return compiledPlace;
  int p = compiledPlace;
  for (const std::vector<TextReplacement>& edit : record.edits) p = PlaceAfterEdit(edit, p);
  return p;
}

void ForgetCompiledTextEdits() { CompiledTextEdits() = {}; }

void SelectPlaceOfError(int error) {
  const TextPlace* p = PlaceOfError(error);
  if (p == nullptr) return;
  const TextPlace place = *p;
  ErrorPlace = {};
  if (ActiveRun().LoadingLibrary || DistributableMode || FromDiagramInput || ActiveRun().DiagramButtonSolving) return;
  const int n = static_cast<int>(Editor().Text().size());
  const int s = EditorPlace(std::max(0, place.start - 1)), e = std::max(s, EditorPlace(place.end - 1));
  Editor().SelectStatement(std::min(s, n), std::min(e, n));
}

void SelectStatementBeingRead() {
  if (ActiveRun().LoadingLibrary || DistributableMode || FromDiagramInput || ActiveRun().DiagramButtonSolving) return;
  const int n = static_cast<int>(Editor().Text().size());
  const int s = EditorPlace(std::max(0, StatementStart - 1)), e = std::max(s, EditorPlace(StatementEnd));
  Editor().SelectStatement(std::min(s, n), std::min(e, n));
}

void ReportEquationError(int& error, int start, int end, int line) {
  ReportSettings& ctx = ReportContext();
  error = std::abs(error);
  if (error == 0) return;
  if (error == kMsgStoredWarning) {
    if (!ctx.ShowWarnings) return;
    const EquationRec* e = ctx.EvaluatedEquation;
    start = e ? e->SelBeg : 0;
    end = e ? e->SelEnd : 0;
    line = e ? e->LineNo : 0;
  }
  // An error about another statement than the equation at hand (the
  // $VarInfo line that gave a variable limits that cross) names that one.
  if (const TextPlace* p = PlaceOfError(error)) {
    start = p->start;
    end = p->end;
    line = p->line;
  }
  ErrorPlace = {};
  if (error == kMsgCancelled) {
    error = 0;
    return;
  }
  std::string text = EquationErrorText(error);
  if (FromDiagramInput && error != kMsgStoredText) text = "Diagram input error: " + text + " " + DiagramStatementShown();
  // A statement of a library is not in the Equations window: the message
  // names the file and its line (counted from 1).
  bool placed = false;
  if (ActiveRun().LoadingLibrary && CurrentLibrary() != nullptr) {
    text += LibraryPlaceText(line >= 0 ? line + 1 : 0);
    placed = true;
    if (error != kMsgStoredWarning) CountLibraryError(text);
  }
  const AlertRoutes& routes = Routes();
  const bool macro = routes.MacroRunning || routes.DiagramMacroRunning;
  if (error == kMsgNoMemory) {
    if (macro) {
      MacroLogLine("Error: " + text);
      return;
    }
    Alert(text, kAlertError, true);
    error = 0;
    return;
  }
  if (ActiveRun().LoadingLibrary || DistributableMode) line = 0;
  if (line > 0 && !FromDiagramInput && !ActiveRun().DiagramButtonSolving) {
    // Select the statement in the Equations text (positions are 1-based).
    int s = EditorPlace(std::max(0, start - 1)), e = std::max(s, EditorPlace(end - 1));
    int n = static_cast<int>(Editor().Text().size());
    Editor().SelectStatement(std::min(s, n), std::min(e, n));
  }
  if (ActiveRun().PurgeVariablesRunning && error == kMsgTooManyVariables) {
    error = 0;
    return;
  }
  if (macro) {
    MacroLogLine("Error: " + text);
    // The error stands for the macro statement to stop with: as told, with
    // the library file and line it names.
    if (placed && error != kMsgStoredWarning && error != kMsgCancelled) {
      StoredMessageText = text;
      error = kMsgStoredText;
    }
    return;
  }
  const int kind =
      (error == kMsgStoredWarning || error == kMsgConstrained || error == kMsgResidualBelowRounding)
          ? kAlertInformation
          : kAlertError;
  Alert(text, kind, error != kMsgStoredWarning);
  error = 0;
}

int CompileErrorsReported = 0;

void ReportCompileError() {
  ++CompileErrorsReported;
  CompilingWindowModel& w = CompilingWindow();
  if (w.ShowIt) w.Hide();
  BlockRec& m = MainBlock();
  for (VariableRec& v : m.Variable)
    if (v.Value == kCleared) v.Value = v.HoldValue;
  if (ErrorState == kMsgEquationCountMismatch) {
    int n = static_cast<int>(Editor().Text().size());
    Editor().SelectStatement(std::clamp(EditorPlace(StatementStart), 0, n),
                             std::clamp(EditorPlace(StatementEnd), 0, n));
    std::string text = CompileStatisticsText(CurrentBlock(), 0) + LoadMessage(kMsgShowDebugQuestion);
    SecondPassNeeded = false;
    int answer = Alert(text, kAlertErrorYesNo, true);
    if (answer == kModalYes) {
      ErrorState = 0;
      DebugWindows().ShowDebugWindow(kDebugModeMissing, &CurrentBlock());
    } else {
      SolutionValues().Clear(1);
      ErrorState = kMsgCancelled;  // shown already
    }
  } else {
    int err = ErrorState;
    ReportEquationError(err, StatementStart, StatementEnd + 1, CompileLineNo);
    ErrorState = err;
  }
  if (CurrentEquation != nullptr) {
    CurrentEquation->PEqn.clear();
    CurrentEquation->HasText = false;
  }
}

}  // namespace zor
